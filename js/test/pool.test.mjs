// The pool of worker threads: its answers are the synchronous calls', under
// concurrency, with documents held by their worker, and its memory stays
// bounded over many documents.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, describe, it } from 'node:test';

import * as lectern from '../index.mjs';
import nodeEngine from '../lib/node-engine.js';
import pool from '../lib/pool.js';
import { documents, sample } from './helpers.mjs';

const readable = documents().filter((f) => {
    try { lectern.pageCountSync(f); return true; } catch { return false; }
});
const small = documents({ large: false });

after(() => lectern.shutdown());

describe('the pool', () => {
    it('gives the synchronous answers to 16 concurrent calls', async () => {
        lectern.configure({ workers: 4 });
        const calls = Array.from({ length: 16 }, (_, i) => {
            const f = readable[i % readable.length];
            switch (i % 4) {
            case 0: return [lectern.text(f), () => lectern.textSync(f)];
            case 1: return [lectern.pageText(readFileSync(f), 1), () => lectern.pageTextSync(f, 1)];
            case 2: return [lectern.pageCount(f), () => lectern.pageCountSync(f)];
            default: return [lectern.search(f, 'the'), () => lectern.searchSync(f, 'the')];
            }
        });
        const got = await Promise.all(calls.map(([p]) => p));
        calls.forEach(([, serial], i) => assert.deepEqual(got[i], serial(), `call ${i}`));
        assert.ok(pool.poolStats().workers <= 4);
    });

    it('keeps each failure with its call when calls fail and succeed together', async () => {
        const results = await Promise.allSettled(small.flatMap((f) => [lectern.pageCount(f), lectern.pageText(f, 99)]));
        results.forEach((r, i) => {
            const f = small[i >> 1];
            if (r.status === 'fulfilled') assert.equal(r.value, lectern.pageCountSync(f));
            else assert.throws(() => (i & 1 ? lectern.pageTextSync(f, 99) : lectern.pageCountSync(f)), { message: r.reason.message });
        });
    });

    it('keeps open documents on their worker among other calls', async () => {
        lectern.configure({ workers: 2 });
        const docs = await Promise.all(readable.slice(0, 6).map((f) => lectern.open(f)));
        const pages = await Promise.all(docs.map((d, i) => Promise.all([d.page(1), lectern.text(readable[i]), d.page(d.pageCount)])));
        docs.forEach((d, i) => {
            assert.equal(pages[i][0], lectern.pageTextSync(readable[i], 1));
            assert.equal(pages[i][2], lectern.pageTextSync(readable[i], d.pageCount));
            d.close();
        });
        await assert.rejects(docs[0].page(1), /closed/);
    });

    it('replaces a worker whose module grew past the limit, and keeps memory bounded', async () => {
        // Just below what the most demanding document needs, so that the
        // workers that read it are replaced and the others kept.
        const need = readable.map((f) => {
            const e = nodeEngine.nodeEngine(Infinity);
            e.run('text', { path: f, display: f });
            return e.memory();
        });
        const limit = Math.max(...need) - 1;
        lectern.configure({ workers: 2, maxMemory: limit });
        const before = pool.poolStats();
        const doc = await lectern.open(sample);
        const want = readable.map((f) => lectern.textSync(f));
        const rss = [];
        // A few hundred documents in a row, the large ones among them, two
        // at a time.
        for (let i = 0; i < 240; i += 2) {
            const got = await Promise.all([i, i + 1].map((k) => lectern.text(readable[k % readable.length])));
            got.forEach((t, j) => assert.equal(t, want[(i + j) % readable.length]));
            if (i % 40 === 38) rss.push(process.memoryUsage().rss);
        }
        const stats = pool.poolStats();
        assert.ok(stats.replaced > before.replaced, 'no worker was replaced');
        assert.ok(stats.workers <= 2);
        // A document stays readable while its worker waits to be replaced.
        assert.equal(await doc.page(1), lectern.pageTextSync(sample, 1));
        doc.close();
        // After the first rounds, the process grows no more than noise.
        assert.ok(rss[rss.length - 1] < rss[1] + 64 * 1024 * 1024, `rss grew: ${rss.map((r) => r >> 20).join(' ')} MiB`);
        lectern.configure({ maxMemory: 256 * 1024 * 1024 });
    });

    it('makes a thread\'s module afresh once it grew past the limit', () => {
        const sizes = readable.map((f) => {
            const e = nodeEngine.nodeEngine(Infinity);
            e.run('text', { path: f, display: f });
            return e.memory();
        });
        const limit = Math.max(...sizes) - 1;
        const e = nodeEngine.nodeEngine(limit);
        for (const f of [...readable, ...readable]) {
            assert.equal(e.run('text', { path: f, display: f }).value, lectern.textSync(f));
            assert.ok(e.memory() <= limit, f);
        }
        assert.ok(e.instances > 2);
    });

    it('starts again after shutdown', async () => {
        await lectern.shutdown();
        assert.equal(pool.poolStats().workers, 0);
        assert.equal(await lectern.pageCount(sample), lectern.pageCountSync(sample));
    });
});
