// The failures: each kind of the library's messages, the argument checks,
// and paths that are not regular files.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';

import * as lectern from '../index.mjs';
import kinds from '../lib/kinds.js';
import { fixture, native, sample, top } from './helpers.mjs';

// Every message of lectern(3)'s DIAGNOSTICS (with a path or number where it
// has one) and its kind.
const messages = [
    ['cannot open docs/a.pdf', 'open'],
    ['empty input file: a.pdf', 'read'],
    ['read error on /srv/cannot open x.pdf', 'read'],
    ['no PDF objects found \u2014 not a PDF: x', 'not_pdf'],
    ['encrypted PDFs are not supported: page 3 out of range (x).pdf', 'encrypted'],
    ['broken page tree in a.pdf', 'no_pages'],
    ['no pages found in a.pdf', 'no_pages'],
    ['document has no page tree / pages: a.pdf', 'no_pages'],
    ['page number must be >= 1 (got -4)', 'page_range'],
    ['page 4 out of range (document has 3 pages)', 'page_range'],
    ['cannot write out.txt', 'write'],
    ['write error on out.txt', 'write'],
    ['NULL path argument', 'other'],
    ['NULL argument', 'other'],
    ['out of memory', 'out_of_memory'],
    ['internal error', 'other'],
    ['pages 4 out of range (x)', 'other'],
];

describe('the kinds of the messages', () => {
    it('follow each message\'s fixed start', () => {
        for (const [message, kind] of messages) assert.equal(kinds.kindOf(message), kind, message);
    });

    it('each have a subclass of LecternError of their name', () => {
        for (const [kind, name] of kinds.KINDS) {
            const e = new lectern[name]('m', 'f', kind);
            assert.ok(e instanceof lectern.LecternError && e instanceof Error);
            assert.equal(e.name, name);
        }
        assert.equal(kinds.KINDS.length, 9);
    });

    it('cover every message of the manual page', () => {
        const man = readFileSync(path.join(top, 'man', 'lectern.3'), 'utf8');
        const listed = [...man.slice(man.indexOf('.Sh DIAGNOSTICS')).matchAll(/^\.It Li .* Ta Li \w+$/gm)].length;
        assert.equal(listed, messages.length - 1, 'a message was added to lectern(3): give it its kind here');
    });
});

const dir = mkdtempSync(path.join(tmpdir(), 'lectern-js-'));
const write = (name, bytes) => {
    const p = path.join(dir, name);
    writeFileSync(p, bytes);
    return p;
};
const noPages = '%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n' +
    '2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n';
const fifo = path.join(dir, 'fifo.pdf');
execFileSync('mkfifo', [fifo]);

// [what, source, call, C function, kind, class, also from its bytes]
const failures = [
    ['a missing file', path.join(dir, 'missing.pdf'), 'text', 'lectern_extract_all', 'open', 'OpenError', false],
    ['an empty file', write('empty.pdf', ''), 'pageCount', 'lectern_page_count', 'read', 'ReadError', true],
    ['a directory', dir, 'text', 'lectern_extract_all', 'read', 'ReadError', false],
    ['a FIFO without a writer', fifo, 'pageCount', 'lectern_page_count', 'read', 'ReadError', false],
    ['junk', write('junk.pdf', 'junk, not a PDF\n'), 'text', 'lectern_extract_all', 'not_pdf', 'NotPdfError', true],
    ['an encrypted file', fixture('reportlab-std14-aes256.pdf'), 'pageCount', 'lectern_page_count',
        'encrypted', 'EncryptedError', true],
    ['no pages', write('no-pages.pdf', noPages), 'text', 'lectern_extract_all', 'no_pages', 'NoPagesError', true],
    ['no pages, counted', path.join(dir, 'no-pages.pdf'), 'pageCount', 'lectern_page_count',
        'no_pages', 'NoPagesError', true],
];

const sync = { text: lectern.textSync, pageCount: lectern.pageCountSync };
const cliCommand = { text: 'text', pageCount: 'pages' };

describe('failures', () => {
    for (const [what, file, call, fn, kind, cls, fromBytesToo] of failures) {
        it(`${what}: ${cls}, with the native message`, async () => {
            const message = native(cliCommand[call], file).message;
            const want = { message, function: fn, kind, name: cls };
            assert.throws(() => sync[call](file), lectern[cls]);
            assert.throws(() => sync[call](file), want);
            await assert.rejects(lectern[call](file), want);
            if (fromBytesToo) {
                const bytes = readFileSync(file);
                const fromBytes = { ...want, message: message.split(file).join('<bytes>') };
                assert.throws(() => sync[call](bytes), fromBytes);
                await assert.rejects(lectern[call](bytes), fromBytes);
            }
        });
    }

    it('page numbers out of range: PageRangeError, with the native message', async () => {
        for (const n of [0, -1, 3, 2147483647, -2147483648]) {
            // The command refuses a page below 1 itself, as a usage error.
            const message = n > 0 ? native('text', sample, '--page', String(n)).message : null;
            const got = await lectern.pageText(sample, n).then(() => null, (e) => e);
            assert.ok(got instanceof lectern.PageRangeError, `page ${n}`);
            assert.equal(got.kind, 'page_range');
            assert.equal(got.function, 'lectern_extract_page');
            if (n > 0) assert.equal(got.message, message, `page ${n}`);
            else assert.match(got.message, new RegExp(`^page number must be >= 1 \\(got ${n}\\)`));
            assert.throws(() => lectern.pageTextSync(readFileSync(sample), n), { message: got.message });
        }
    });

    it('a document on which no page has text still searches: nothing found', async () => {
        const p = path.join(dir, 'no-pages.pdf');
        assert.deepEqual(await lectern.search(p, 'x'), JSON.parse(native('search', p, 'x').out.toString()));
    });
});

describe('arguments of the wrong type', () => {
    const badSources = [undefined, null, 42, {}, [1, 2], new URL('https://example.org/a.pdf'), Symbol('s'),
        `${sample}\0.pdf`];
    it('a source that is no path and no bytes is a TypeError', async () => {
        for (const src of badSources) {
            assert.throws(() => lectern.textSync(src), TypeError);
            assert.throws(() => lectern.pageCountSync(src), TypeError);
            await assert.rejects(lectern.pageCount(src), TypeError);
            await assert.rejects(lectern.open(src), TypeError);
        }
    });

    it('a page number must be an integer that fits a C int', async () => {
        for (const n of ['1', 1.5, NaN, Infinity, null, undefined, 1n]) {
            await assert.rejects(lectern.pageText(sample, n), TypeError, String(n));
            assert.throws(() => lectern.pageTextSync(sample, n), TypeError);
        }
        for (const n of [2 ** 31, -(2 ** 31) - 1, Number.MAX_SAFE_INTEGER]) {
            await assert.rejects(lectern.pageText(sample, n), RangeError, String(n));
        }
    });

    it('a term must be a string without NUL', async () => {
        for (const term of [undefined, 1, ['a'], 'a\0b']) {
            await assert.rejects(lectern.search(sample, term), TypeError);
            assert.throws(() => lectern.searchSync(sample, term), TypeError);
        }
    });
});

describe('bytes', () => {
    it('are copied when the call is made, and never changed', async () => {
        const bytes = new Uint8Array(readFileSync(sample));
        const before = Buffer.from(bytes);
        const pending = lectern.text(bytes);
        bytes.fill(0);
        assert.equal(await pending, lectern.textSync(sample));
        const again = new Uint8Array(before);
        await lectern.text(again);
        lectern.textSync(again);
        assert.ok(Buffer.from(again).equals(before));
    });

    it('may be any view of a buffer, at any offset', async () => {
        const pdf = readFileSync(sample);
        const big = new Uint8Array(pdf.length + 10);
        big.set(pdf, 7);
        assert.equal(await lectern.text(big.subarray(7, 7 + pdf.length)), lectern.textSync(sample));
        assert.equal(await lectern.text(new DataView(big.buffer, 7, pdf.length)), lectern.textSync(sample));
    });
});

describe('the browser entry point', () => {
    it('declares the same error classes', async () => {
        const browser = await import('../browser.mjs');
        for (const [kind, name] of kinds.KINDS) {
            const e = new browser[name]('m', 'f', kind);
            assert.ok(e instanceof browser.LecternError && e instanceof Error, name);
            assert.equal(e.name, name);
        }
        const declared = Object.keys(browser).filter((k) => k.endsWith('Error') && k !== 'LecternError');
        assert.deepEqual(declared.sort(), kinds.KINDS.map(([, name]) => name).sort());
    });
});
