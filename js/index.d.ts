// Types of the package "lectern" (Node.js): PDF text extraction by the
// lectern library, compiled to WebAssembly.

/**
 * A PDF: a path (string or `file:` URL), or the file's bytes. Bytes are
 * copied when the call is made and never changed; messages call them
 * `<bytes>`.
 */
export type Source = string | URL | Uint8Array | ArrayBuffer | ArrayBufferView;

/** The answer of a search. */
export interface SearchResult {
    /** Whether any page contains the term. */
    found: boolean;
    /** The pages containing the term, 1-based, in order. */
    pages: number[];
    /** The number of pages listed. */
    count: number;
}

/** The kinds of failure, from the library's messages. */
export type ErrorKind =
    | 'open' | 'read' | 'not_pdf' | 'encrypted' | 'no_pages'
    | 'page_range' | 'write' | 'out_of_memory' | 'other';

/** A failure reported by the library: its message, function and kind. */
export class LecternError extends Error {
    constructor(message: string, fn: string, kind: ErrorKind);
    /** The C function that failed, e.g. `"lectern_extract_all"`. */
    readonly function: string;
    readonly kind: ErrorKind;
}
/** "cannot open PATH" */
export class OpenError extends LecternError { readonly kind: 'open'; }
/** "read error on PATH", "empty input file: PATH" */
export class ReadError extends LecternError { readonly kind: 'read'; }
/** "no PDF objects found — not a PDF: PATH" */
export class NotPdfError extends LecternError { readonly kind: 'not_pdf'; }
/** "encrypted PDFs are not supported: PATH" */
export class EncryptedError extends LecternError { readonly kind: 'encrypted'; }
/** "no pages found in PATH" and the other messages of a document without pages */
export class NoPagesError extends LecternError { readonly kind: 'no_pages'; }
/** "page N out of range (...)", "page number must be >= 1 (...)" */
export class PageRangeError extends LecternError { readonly kind: 'page_range'; }
/** A failure to write an output file. */
export class WriteError extends LecternError { readonly kind: 'write'; }
/** "out of memory": the module's memory (at most 2 GiB) ran out. */
export class OutOfMemoryError extends LecternError { readonly kind: 'out_of_memory'; }
/** Any other failure. */
export class OtherError extends LecternError { readonly kind: 'other'; }

/** The text of all pages, joined by form feeds as `lectern_extract_all` joins them. */
export function text(src: Source): Promise<string>;
/** The text of page `n` (1-based). */
export function pageText(src: Source, n: number): Promise<string>;
/** The number of pages. */
export function pageCount(src: Source): Promise<number>;
/** Each page's text in turn, from one reading of the document. */
export function pages(src: Source): AsyncGenerator<string, void, undefined>;
/** The pages containing `term`, ignoring whitespace and ASCII letter case. */
export function search(src: Source, term: string): Promise<SearchResult>;
/** Reads the document once; its calls then reuse it until `close()`. */
export function open(src: Source): Promise<Document>;

/** As `text`, on the caller's thread. */
export function textSync(src: Source): string;
/** As `pageText`, on the caller's thread. */
export function pageTextSync(src: Source, n: number): string;
/** As `pageCount`, on the caller's thread. */
export function pageCountSync(src: Source): number;
/** As `search`, on the caller's thread. */
export function searchSync(src: Source, term: string): SearchResult;

/** An open document, held by one worker thread until closed. */
export class Document implements AsyncIterable<string> {
    private constructor();
    /** The number of pages. */
    readonly pageCount: number;
    /** Whether `close()` was called. */
    readonly closed: boolean;
    /** The text of page `n` (1-based). */
    page(n: number): Promise<string>;
    /** The text of all pages. */
    text(): Promise<string>;
    search(term: string): Promise<SearchResult>;
    /** Each page's text in turn. */
    [Symbol.asyncIterator](): AsyncGenerator<string, void, undefined>;
    /** Releases the document; later calls on it reject. */
    close(): void;
}

export interface Settings {
    /** The most worker threads the asynchronous calls use (default: the CPU count). */
    workers: number;
    /**
     * Module memory in bytes past which a worker is replaced once idle, and
     * the caller's thread's module made afresh (default 256 MiB).
     */
    maxMemory: number;
}
/** Changes the pool's settings; returns them all. */
export function configure(settings?: Partial<Settings>): Settings;
/** Stops the worker threads now; calls still running reject. Later calls start new ones. */
export function shutdown(): Promise<void>;

declare const lectern: {
    text: typeof text; pageText: typeof pageText; pageCount: typeof pageCount;
    pages: typeof pages; search: typeof search; open: typeof open;
    textSync: typeof textSync; pageTextSync: typeof pageTextSync;
    pageCountSync: typeof pageCountSync; searchSync: typeof searchSync;
    configure: typeof configure; shutdown: typeof shutdown; Document: typeof Document;
    LecternError: typeof LecternError; OpenError: typeof OpenError; ReadError: typeof ReadError;
    NotPdfError: typeof NotPdfError; EncryptedError: typeof EncryptedError;
    NoPagesError: typeof NoPagesError; PageRangeError: typeof PageRangeError;
    WriteError: typeof WriteError; OutOfMemoryError: typeof OutOfMemoryError;
    OtherError: typeof OtherError;
};
export default lectern;
