// The browser entry point: the asynchronous functions of the package, run
// by the WebAssembly module in a Web Worker (lib/browser-worker.js), so that
// the page stays responsive. The PDF is given as bytes (a Uint8Array, an
// ArrayBuffer, or a Blob such as a File); nothing is sent anywhere.

// The error classes of lib/errors.js (which the worker's kinds.js names),
// declared again because a page's module cannot load CommonJS; a test holds
// the two lists equal.
export class LecternError extends Error {
    constructor(message, fn, kind) {
        super(message);
        this.function = fn;
        this.kind = kind;
    }

    get name() { return this.constructor.name; }
}
export class OpenError extends LecternError {}
export class ReadError extends LecternError {}
export class NotPdfError extends LecternError {}
export class EncryptedError extends LecternError {}
export class NoPagesError extends LecternError {}
export class PageRangeError extends LecternError {}
export class WriteError extends LecternError {}
export class OutOfMemoryError extends LecternError {}
export class OtherError extends LecternError {}

const byKind = {
    open: OpenError, read: ReadError, not_pdf: NotPdfError, encrypted: EncryptedError,
    no_pages: NoPagesError, page_range: PageRangeError, write: WriteError,
    out_of_memory: OutOfMemoryError, other: OtherError,
};

let worker = null;
const pending = new Map();
let nextId = 1;

function theWorker() {
    if (worker === null) {
        worker = new Worker(new URL('./lib/browser-worker.js', import.meta.url));
        worker.onmessage = ({ data: { id, result } }) => {
            const job = pending.get(id);
            pending.delete(id);
            if (result.ok) job.resolve(result.value);
            else job.reject(new (byKind[result.error.kind] || OtherError)(result.error.message, result.error.fn, result.error.kind));
        };
        worker.onerror = (e) => {
            e.preventDefault();
            shutdown(new Error(`lectern: the worker failed: ${e.message}`));
        };
    }
    return worker;
}

function call(name, args, transfer = []) {
    return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        theWorker().postMessage({ id, call: name, args }, transfer);
    });
}

/** Stops the worker; calls still running reject. The next call starts another. */
export function shutdown(reason = new Error('lectern: shut down')) {
    if (worker !== null) worker.terminate();
    worker = null;
    for (const job of pending.values()) job.reject(reason);
    pending.clear();
}

function describe(v) {
    if (v === null) return 'null';
    if (typeof v === 'object') return (v.constructor && v.constructor.name) || 'object';
    return typeof v;
}

// The PDF's bytes, copied, so that the worker may take them over.
async function toSource(src) {
    if (typeof Blob !== 'undefined' && src instanceof Blob) return { bytes: new Uint8Array(await src.arrayBuffer()) };
    if (ArrayBuffer.isView(src)) return { bytes: new Uint8Array(new Uint8Array(src.buffer, src.byteOffset, src.byteLength)) };
    if (src instanceof ArrayBuffer) return { bytes: new Uint8Array(src.slice(0)) };
    throw new TypeError(`the PDF must be a Uint8Array, an ArrayBuffer or a Blob, not ${describe(src)}`);
}

function toPageNumber(n) {
    if (typeof n !== 'number' || !Number.isInteger(n)) throw new TypeError(`the page number must be an integer, not ${describe(n)} ${String(n)}`);
    if (n < -2147483648 || n > 2147483647) throw new RangeError(`page number ${n} does not fit in a C int`);
    return n;
}

function toTerm(term) {
    if (typeof term !== 'string') throw new TypeError(`the term must be a string, not ${describe(term)}`);
    if (term.includes('\0')) throw new TypeError('the term must not contain a NUL character');
    return term;
}

async function run(op, src, arg) {
    const source = await toSource(src);
    return call('run', [op, source, arg], [source.bytes.buffer]);
}

export async function text(src) { return run('text', src); }
export async function pageText(src, n) { return run('page', src, toPageNumber(n)); }
export async function pageCount(src) { return run('count', src); }
export async function search(src, term) { return run('search', src, toTerm(term)); }

/** An open document, kept by the worker until close(). */
export class Document {
    #id;
    #pages;
    #closed = false;

    constructor(id, pages) {
        this.#id = id;
        this.#pages = pages;
    }

    get pageCount() { return this.#pages; }

    get closed() { return this.#closed; }

    #run(op, arg) {
        if (this.#closed) return Promise.reject(new Error('lectern: the document is closed'));
        return call('runDoc', [this.#id, op, arg]);
    }

    async page(n) { return this.#run('page', toPageNumber(n)); }

    async text() { return this.#run('text'); }

    async search(term) { return this.#run('search', toTerm(term)); }

    async *[Symbol.asyncIterator]() {
        for (let n = 1; n <= this.#pages; n++) yield await this.page(n);
    }

    close() {
        if (this.#closed) return;
        this.#closed = true;
        call('close', [this.#id]).catch(() => {});
    }
}

export async function open(src) {
    const source = await toSource(src);
    const { id, pages: count } = await call('open', [source], [source.bytes.buffer]);
    return new Document(id, count);
}

export async function* pages(src) {
    const doc = await open(src);
    try {
        yield* doc;
    } finally {
        doc.close();
    }
}
