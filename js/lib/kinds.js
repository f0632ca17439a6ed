'use strict';
// The kinds of failure, from the library's messages (lectern(3),
// DIAGNOSTICS). Only each message's fixed start is matched, never the path
// or number in it. Plain CommonJS without require(), so that the browser's
// worker loads the same file as a script.

const KINDS = [
    ['open', 'OpenError', [/^cannot open /]],
    ['read', 'ReadError', [/^read error on /, /^empty input file: /]],
    ['not_pdf', 'NotPdfError', [/^no PDF objects found \u2014 not a PDF: /]],
    ['encrypted', 'EncryptedError', [/^encrypted PDFs are not supported: /]],
    ['no_pages', 'NoPagesError',
        [/^no pages found in /, /^document has no page tree \/ pages: /, /^broken page tree in /]],
    ['page_range', 'PageRangeError', [/^page -?\d+ out of range \(/, /^page number must be >= 1 \(/]],
    ['write', 'WriteError', [/^cannot write /, /^write error on /]],
    ['out_of_memory', 'OutOfMemoryError', [/^out of memory/]],
    ['other', 'OtherError', []],
];

function kindOf(message) {
    for (const [kind, , starts] of KINDS) {
        if (starts.some((re) => re.test(message))) return kind;
    }
    return 'other';
}

module.exports = { KINDS, kindOf };
