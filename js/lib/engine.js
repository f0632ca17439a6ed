'use strict';
// One instance of the WebAssembly module and the calls made on it, for one
// thread (the caller's, a worker thread's or a browser's Web Worker). Each
// call's PDF reaches the library through the module's in-memory file system
// under a name of our own; the library's messages then name the caller's
// path, or "<bytes>", instead. Results and failures are plain objects, so
// that a worker can post them as they are:
//   { ok: true, value }  or  { ok: false, error: { message, fn, kind } }
// Plain CommonJS without require(), so that the browser's worker loads the
// same file as a script.

// One-shot calls reuse one name, so that the library's kept document serves
// repeated calls on the same bytes (it compares them before reusing it).
const kInput = '/lectern/input';
const kBytes = '<bytes>';

/**
 * @param {object} o
 * @param {Function} o.factory  the module's factory (dist/lectern-wasm.js)
 * @param {WebAssembly.Module} o.wasm  the module's .wasm, compiled
 * @param {(message: string) => string} o.kindOf
 * @param {(path: string) => ({bytes: Uint8Array} | {message: string})} [o.readPath]
 *   reads a path's bytes, or gives the library's message for why it cannot
 * @param {number} [o.maxMemory]  past this many bytes of module memory, and
 *   with no document open, the instance is dropped after its call and a
 *   fresh one made for the next (a module's memory never shrinks)
 */
function createEngine({ factory, wasm, kindOf, readPath, maxMemory = Infinity }) {
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    const docs = new Map();  // id -> { name, display }
    let nextDoc = 1;
    let m = null;
    let instances = 0;

    function instance() {
        if (m === null) {
            const mod = {
                instantiateWasm(imports, receive) {
                    const made = new WebAssembly.Instance(wasm, imports);
                    receive(made, wasm);
                    return made.exports;
                },
            };
            factory(mod);
            mod.FS.mkdir('/lectern');
            m = mod;
            instances += 1;
        }
        return m;
    }

    function memory() { return m === null ? 0 : m.HEAPU8.length; }

    function failure(message, fn) {
        return { ok: false, error: { message, fn, kind: kindOf(message) } };
    }

    // The calling thread's last error, with our file name replaced.
    function lastError(fn, name, display) {
        const message = readString(m._lectern_last_error()).split(name).join(display);
        return failure(message || `${fn} failed`, fn);
    }

    function readString(p) {
        const heap = m.HEAPU8;
        return decoder.decode(heap.subarray(p, heap.indexOf(0, p)));
    }

    function readBytes(p) {
        const heap = m.HEAPU8;
        return heap.slice(p, heap.indexOf(0, p));
    }

    // Runs f with s as a NUL-terminated string in the module's memory.
    function withString(s, f) {
        const b = encoder.encode(s);
        const p = m._malloc(b.length + 1);
        if (!p) return failure('out of memory', 'malloc');
        m.HEAPU8.set(b, p);
        m.HEAPU8[p + b.length] = 0;
        try { return f(p); } finally { m._free(p); }
    }

    // Writes src's bytes to name; returns the name the messages give it, or
    // the failure of reading a path.
    function place(src, name, fn) {
        if (src.bytes !== undefined) {
            m.FS.writeFile(name, src.bytes);
            return { display: kBytes };
        }
        const got = readPath(src.path);
        if (got.message !== undefined) return { failed: failure(got.message, fn) };
        m.FS.writeFile(name, got.bytes, { canOwn: true });
        return { display: src.display };
    }

    function extractAll(name, display, read) {
        return withString(name, (p) => {
            const t = m._lectern_extract_all(p);
            return t ? { ok: true, value: read(t) } : lastError('lectern_extract_all', name, display);
        });
    }

    // The calls on a file already placed under name.
    const calls = {
        count(name, display) {
            return withString(name, (p) => {
                const n = m._lectern_page_count(p);
                return n < 0 ? lastError('lectern_page_count', name, display) : { ok: true, value: n };
            });
        },
        text(name, display) { return extractAll(name, display, readString); },
        // The text's UTF-8 bytes as the library gives them (for the tests).
        textBytes(name, display) { return extractAll(name, display, readBytes); },
        page(name, display, n) {
            return withString(name, (p) => {
                const t = m._lectern_extract_page(p, n);
                return t ? { ok: true, value: readString(t) } : lastError('lectern_extract_page', name, display);
            });
        },
        search(name, display, term) {
            return withString(name, (p) => withString(term, (q) => {
                // The answer is JSON every time; only the last error, cleared
                // first, tells a failure.
                m._lectern_init();
                const answer = readString(m._lectern_search(p, q));
                if (m.HEAPU8[m._lectern_last_error()] !== 0) return lastError('lectern_search', name, display);
                return { ok: true, value: JSON.parse(answer) };
            }));
        },
    };
    const functionOf = {
        count: 'lectern_page_count', text: 'lectern_extract_all', textBytes: 'lectern_extract_all',
        page: 'lectern_extract_page', search: 'lectern_search',
    };

    function after(result) {
        if (docs.size === 0 && memory() > maxMemory) m = null;
        return result;
    }

    /** A call on a source: op is count, text, textBytes, page or search. */
    function run(op, src, arg) {
        instance();
        const placed = place(src, kInput, functionOf[op]);
        if (placed.failed) return placed.failed;
        try {
            return after(calls[op](kInput, placed.display, arg));
        } finally {
            if (m !== null) m.FS.unlink(kInput);
        }
    }

    /** Opens a document: { ok, value: { id, pages } }. */
    function open(src) {
        instance();
        const id = nextDoc++;
        const name = `/lectern/doc-${id}`;
        const placed = place(src, name, 'lectern_page_count');
        if (placed.failed) return placed.failed;
        const pages = calls.count(name, placed.display);
        if (!pages.ok) {
            m.FS.unlink(name);
            return after(pages);
        }
        docs.set(id, { name, display: placed.display });
        return { ok: true, value: { id, pages: pages.value } };
    }

    /** A call on an open document: op is text, page or search. */
    function runDoc(id, op, arg) {
        const doc = docs.get(id);
        if (doc === undefined) return failure('the document is closed', functionOf[op]);
        return calls[op](doc.name, doc.display, arg);
    }

    function close(id) {
        const doc = docs.get(id);
        if (doc === undefined) return { ok: true, value: false };
        docs.delete(id);
        m.FS.unlink(doc.name);
        return after({ ok: true, value: true });
    }

    // A trap inside the module (which the library's own checks should make
    // impossible) leaves its memory in no known state: the instance and its
    // documents are dropped, and the call fails.
    function guarded(f) {
        return (...args) => {
            try {
                return f(...args);
            } catch (e) {
                m = null;
                docs.clear();
                return failure(`internal error: ${e && e.message}`, 'lectern');
            }
        };
    }

    /** lectern_cleanup(): drops the library's kept document and text. */
    function release() {
        if (m !== null) m._lectern_cleanup();
    }

    return {
        release,
        run: guarded(run), open: guarded(open), runDoc: guarded(runDoc), close: guarded(close), memory,
        get openDocuments() { return docs.size; },
        get instances() { return instances; },
    };
}

module.exports = { createEngine };
