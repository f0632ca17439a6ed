// Every function against the native CLI's bytes, on the fixtures, the sample
// and the large documents, from paths and from bytes.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';

import * as lectern from '../index.mjs';
import nodeEngine from '../lib/node-engine.js';
import { documents, native, nativePages } from './helpers.mjs';

// Pages compared one by one: all of a short document, a few of a long one.
function pagesToCompare(count) {
    if (count <= 12) return Array.from({ length: count }, (_, i) => i + 1);
    return [1, 2, Math.ceil(count / 2), count - 1, count];
}

// A word of the text to search for: one from the middle of the text.
function termOf(text) {
    const words = text.split(/\s+/).filter((w) => /^[A-Za-z]{4,}$/.test(w));
    return words.length > 0 ? words[Math.floor(words.length / 2)] : 'the';
}

const engine = nodeEngine.nodeEngine(Infinity);

for (const file of documents()) {
    const name = path.relative(path.dirname(path.dirname(file)), file);
    const all = native('text', file);
    describe(name, () => {
        if (!all.ok) {
            it('fails as the native library does, from a path and from bytes', async () => {
                const bytes = readFileSync(file);
                const want = native('pages', file).message;
                assert.throws(() => lectern.pageCountSync(file), { message: want, function: 'lectern_page_count' });
                await assert.rejects(lectern.text(file), { message: all.message, function: 'lectern_extract_all' });
                await assert.rejects(lectern.pageCount(bytes), { message: want.split(file).join('<bytes>') });
            });
            return;
        }
        const count = nativePages(file);
        const bytes = readFileSync(file);

        it('gives the native bytes of all pages', async () => {
            const raw = engine.run('textBytes', { path: file, display: file });
            assert.ok(raw.ok);
            assert.ok(Buffer.from(raw.value).equals(all.out), 'the module\'s bytes differ from the native build\'s');
            const want = all.out.toString('utf8');
            assert.equal(lectern.textSync(file), want);
            assert.equal(lectern.textSync(bytes), want);
            assert.equal(await lectern.text(pathToFileURL(file)), want);
            assert.equal(await lectern.text(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)), want);
        });

        it('counts the pages', async () => {
            assert.equal(lectern.pageCountSync(file), count);
            assert.equal(await lectern.pageCount(new Uint8Array(bytes)), count);
        });

        it('gives each page as the native library does', async () => {
            const doc = await lectern.open(bytes);
            try {
                assert.equal(doc.pageCount, count);
                for (const n of pagesToCompare(count)) {
                    const want = native('text', file, '--page', String(n)).out.toString('utf8');
                    assert.equal(await lectern.pageText(file, n), want, `page ${n}`);
                    assert.equal(lectern.pageTextSync(bytes, n), want, `page ${n}, sync`);
                    assert.equal(await doc.page(n), want, `page ${n} of the open document`);
                }
                assert.equal(await doc.text(), all.out.toString('utf8'));
            } finally {
                doc.close();
            }
        });

        it('iterates over the pages', async () => {
            const got = [];
            for await (const page of lectern.pages(file)) got.push(page);
            assert.equal(got.length, count);
            for (const n of pagesToCompare(count)) assert.equal(got[n - 1], lectern.pageTextSync(file, n), `page ${n}`);
        });

        it('searches as the native library does', async () => {
            const term = termOf(all.out.toString('utf8'));
            const want = JSON.parse(native('search', file, term).out.toString());
            assert.deepEqual(await lectern.search(file, term), want);
            assert.deepEqual(lectern.searchSync(bytes, term.toUpperCase()), want);
            assert.deepEqual(await lectern.search(bytes, 'zq-no-such-word-qz'), { found: false, pages: [], count: 0 });
        });
    });
}
