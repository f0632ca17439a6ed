'use strict';
// LecternError and its subclasses, one per kind of lib/kinds.js.
const { KINDS } = require('./kinds.js');

class LecternError extends Error {
    /**
     * @param {string} message the library's message
     * @param {string} fn the C function that failed, e.g. "lectern_extract_all"
     * @param {string} kind one of the kinds of lib/kinds.js
     */
    constructor(message, fn, kind) {
        super(message);
        this.function = fn;
        this.kind = kind;
    }

    get name() { return this.constructor.name; }
}

class OpenError extends LecternError {}
class ReadError extends LecternError {}
class NotPdfError extends LecternError {}
class EncryptedError extends LecternError {}
class NoPagesError extends LecternError {}
class PageRangeError extends LecternError {}
class WriteError extends LecternError {}
class OutOfMemoryError extends LecternError {}
class OtherError extends LecternError {}

const classes = {
    OpenError, ReadError, NotPdfError, EncryptedError, NoPagesError,
    PageRangeError, WriteError, OutOfMemoryError, OtherError,
};
const byKind = Object.fromEntries(KINDS.map(([kind, name]) => [kind, classes[name]]));

/** The error for a failure reported by an engine: {message, fn, kind}. */
function toError({ message, fn, kind }) {
    const Class = byKind[kind] || OtherError;
    return new Class(message, fn, kind in byKind ? kind : 'other');
}

module.exports = { LecternError, ...classes, byKind, toError };
