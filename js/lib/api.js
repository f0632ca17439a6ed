'use strict';
// The package's functions: the *Sync ones on the caller's thread, the
// others in the pool of worker threads (lib/pool.js).
const { nodeEngine } = require('./node-engine.js');
const pool = require('./pool.js');
const errors = require('./errors.js');
const { toSource, toPageNumber, toTerm, transferOf } = require('./source.js');

function unwrap(result) {
    if (result.ok) return result.value;
    throw errors.toError(result.error);
}

// The caller's thread has an engine of its own, made at its first
// synchronous call; it is made afresh after a call that left its module
// larger than the pool's limit.
let local = null;
let localLimit = null;
function localEngine() {
    const { maxMemory } = pool.poolStats().settings;
    if (local === null || localLimit !== maxMemory) {
        local = nodeEngine(maxMemory);
        localLimit = maxMemory;
    }
    return local;
}

function runSync(op, src, arg) {
    return unwrap(localEngine().run(op, toSource(src, false), arg));
}

const pageCountSync = (src) => runSync('count', src);
const textSync = (src) => runSync('text', src);
const pageTextSync = (src, n) => runSync('page', src, toPageNumber(n));
const searchSync = (src, term) => runSync('search', src, toTerm(term));

// The arguments are checked, and bytes copied, before the first await, so
// that a wrong argument rejects at once and the caller may reuse its buffer.
function runAsync(op, src, arg) {
    const source = toSource(src);
    return pool.call('run', [op, source, arg], { transfer: transferOf(source) })
        .then(({ result }) => unwrap(result));
}

async function pageCount(src) { return runAsync('count', src); }
async function text(src) { return runAsync('text', src); }
async function pageText(src, n) { return runAsync('page', src, toPageNumber(n)); }
async function search(src, term) { return runAsync('search', src, toTerm(term)); }

// A document not closed by its user is closed when it is collected.
const unclosed = new FinalizationRegistry(({ rec, id }) => {
    pool.call('close', [id], { rec }).catch(() => {});
});

/** An open document: its bytes read once, kept by one worker until close(). */
class Document {
    #rec;
    #id;
    #pages;
    #closed = false;

    constructor(rec, id, pages) {
        this.#rec = rec;
        this.#id = id;
        this.#pages = pages;
        unclosed.register(this, { rec, id }, this);
    }

    /** The number of pages. */
    get pageCount() { return this.#pages; }

    get closed() { return this.#closed; }

    #run(op, arg) {
        if (this.#closed) return Promise.reject(new Error('lectern: the document is closed'));
        return pool.call('runDoc', [this.#id, op, arg], { rec: this.#rec }).then(({ result }) => unwrap(result));
    }

    /** The text of page n (1-based). */
    async page(n) { return this.#run('page', toPageNumber(n)); }

    /** The text of all pages, joined as by text(). */
    async text() { return this.#run('text'); }

    /** The pages containing term: { found, pages, count }. */
    async search(term) { return this.#run('search', toTerm(term)); }

    /** Each page's text in turn. */
    async *[Symbol.asyncIterator]() {
        for (let n = 1; n <= this.#pages; n++) yield await this.page(n);
    }

    /** Releases the document; further calls on it reject. */
    close() {
        if (this.#closed) return;
        this.#closed = true;
        unclosed.unregister(this);
        pool.call('close', [this.#id], { rec: this.#rec }).catch(() => {});
    }
}

async function open(src) {
    const source = toSource(src);
    const { result, rec } = await pool.call('open', [source], { transfer: transferOf(source) });
    const { id, pages } = unwrap(result);
    return new Document(rec, id, pages);
}

/** Each page's text in turn, from one reading of the document. */
async function* pages(src) {
    const doc = await open(src);
    try {
        yield* doc;
    } finally {
        doc.close();
    }
}

module.exports = {
    text, pageText, pageCount, pages, search, open,
    textSync, pageTextSync, pageCountSync, searchSync,
    configure: pool.configure, shutdown: pool.shutdown,
    Document,
    LecternError: errors.LecternError,
    OpenError: errors.OpenError,
    ReadError: errors.ReadError,
    NotPdfError: errors.NotPdfError,
    EncryptedError: errors.EncryptedError,
    NoPagesError: errors.NoPagesError,
    PageRangeError: errors.PageRangeError,
    WriteError: errors.WriteError,
    OutOfMemoryError: errors.OutOfMemoryError,
    OtherError: errors.OtherError,
};
