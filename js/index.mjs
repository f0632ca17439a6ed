// The ESM entry point (import ... from "lectern"), over the CommonJS one:
// one implementation, so both see the same pool and the same error classes.
import lectern from './index.js';

export const {
    text, pageText, pageCount, pages, search, open,
    textSync, pageTextSync, pageCountSync, searchSync,
    configure, shutdown, Document,
    LecternError, OpenError, ReadError, NotPdfError, EncryptedError, NoPagesError,
    PageRangeError, WriteError, OutOfMemoryError, OtherError,
} = lectern;
export default lectern;
