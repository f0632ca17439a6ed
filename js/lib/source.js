'use strict';
// The checks of the arguments, made on the caller's thread before a call is
// made, and the form in which a source goes to an engine: { path, display }
// or { bytes }.
const { fileURLToPath } = require('node:url');
const { isAnyArrayBuffer } = require('node:util').types;

const kIntMin = -2147483648;
const kIntMax = 2147483647;

function describe(v) {
    if (v === null) return 'null';
    if (typeof v === 'object') return (v.constructor && v.constructor.name) || 'object';
    return typeof v;
}

function bytes(view, copy) {
    return { bytes: copy ? new Uint8Array(view) : view };
}

/**
 * A source: a path (string or file: URL), or the PDF's bytes. Bytes are
 * copied here when copy is set (for a worker, which takes over the copy),
 * so that the caller may change its buffer as soon as the call is made; the
 * synchronous calls leave that to the engine, which copies them into the
 * module's file system.
 */
function toSource(src, copy = true) {
    if (typeof src === 'string') {
        // As Node's fs does: no file has such a name, and C would cut it.
        if (src.includes('\0')) throw new TypeError('a path must not contain a NUL character');
        return { path: src, display: src };
    }
    if (src instanceof URL) {
        if (src.protocol !== 'file:') throw new TypeError(`only file: URLs can be read, not ${src.protocol}`);
        const p = fileURLToPath(src);
        return { path: p, display: p };
    }
    if (ArrayBuffer.isView(src)) return bytes(new Uint8Array(src.buffer, src.byteOffset, src.byteLength), copy);
    if (isAnyArrayBuffer(src)) return bytes(new Uint8Array(src), copy);
    throw new TypeError(
        `the PDF must be a path, a file: URL, a Uint8Array, a Buffer or an ArrayBuffer, not ${describe(src)}`);
}

/** A page number as the C function takes it; below 1 the library refuses it. */
function toPageNumber(n) {
    if (typeof n !== 'number' || !Number.isInteger(n)) {
        throw new TypeError(`the page number must be an integer, not ${describe(n)} ${String(n)}`);
    }
    if (n < kIntMin || n > kIntMax) throw new RangeError(`page number ${n} does not fit in a C int`);
    return n;
}

function toTerm(term) {
    if (typeof term !== 'string') throw new TypeError(`the term must be a string, not ${describe(term)}`);
    if (term.includes('\0')) throw new TypeError('the term must not contain a NUL character');
    return term;
}

/** The buffers a worker may take over: a source's own copy. */
function transferOf(source) {
    return source.bytes !== undefined ? [source.bytes.buffer] : [];
}

module.exports = { toSource, toPageNumber, toTerm, transferOf };
