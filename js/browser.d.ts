// Types of "lectern/browser" (and of "lectern" where a bundler picks the
// "browser" condition): the asynchronous functions, run in a Web Worker.
// The PDF is given as its bytes.

export type Source = Uint8Array | ArrayBuffer | ArrayBufferView | Blob;

export type { SearchResult, ErrorKind } from './index.js';
export {
    LecternError, OpenError, ReadError, NotPdfError, EncryptedError, NoPagesError,
    PageRangeError, WriteError, OutOfMemoryError, OtherError,
} from './index.js';
import type { SearchResult } from './index.js';

/** The text of all pages, joined by form feeds. */
export function text(src: Source): Promise<string>;
/** The text of page `n` (1-based). */
export function pageText(src: Source, n: number): Promise<string>;
export function pageCount(src: Source): Promise<number>;
/** Each page's text in turn, from one reading of the document. */
export function pages(src: Source): AsyncGenerator<string, void, undefined>;
/** The pages containing `term`, ignoring whitespace and ASCII letter case. */
export function search(src: Source, term: string): Promise<SearchResult>;
/** Reads the document once; its calls then reuse it until `close()`. */
export function open(src: Source): Promise<Document>;
/** Stops the worker; calls still running reject. The next call starts another. */
export function shutdown(reason?: Error): void;

/** An open document, kept by the worker until closed. */
export class Document implements AsyncIterable<string> {
    private constructor();
    readonly pageCount: number;
    readonly closed: boolean;
    page(n: number): Promise<string>;
    text(): Promise<string>;
    search(term: string): Promise<SearchResult>;
    [Symbol.asyncIterator](): AsyncGenerator<string, void, undefined>;
    close(): void;
}
