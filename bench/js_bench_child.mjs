// One engine on one file, for bench/js_bench.mjs, in a process of its own:
// RUNS extractions (RUNS = 1: the one-process-per-file case), then the
// first and the fastest call in milliseconds, the text's length and the
// process's peak resident size, as one JSON line.
//
//   node js_bench_child.mjs ENGINE FILE RUNS [DEPS_DIR]
// ENGINE: lectern (the package, js/), lectern-bytes (its call without the
// string made of the text), pdf-parse or pdfjs-dist (from DEPS_DIR).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [engine, file, runsArg, deps] = process.argv.slice(2);
const runs = Number(runsArg);
const top = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');

async function extractor() {
    if (engine === 'lectern' || engine === 'lectern-bytes') {
        // The package's textSync, with the library's kept document dropped
        // before each call, so that each call loads the file afresh; or the
        // same call giving the text's UTF-8 bytes, without making a string.
        const { nodeEngine } = createRequire(import.meta.url)(path.join(top, 'js', 'lib', 'node-engine.js'));
        const e = nodeEngine(Infinity);
        const op = engine === 'lectern' ? 'text' : 'textBytes';
        return async () => {
            e.release();
            const r = e.run(op, { path: file, display: file });
            if (!r.ok) throw new Error(r.error.message);
            return r.value;
        };
    }
    const from = (spec) => import(pathToFileURL(createRequire(path.join(deps, 'x.js')).resolve(spec)));
    if (engine === 'pdf-parse') {
        const { PDFParse } = await from('pdf-parse');
        return async () => {
            const parser = new PDFParse({ data: readFileSync(file) });
            try {
                return (await parser.getText()).text;
            } finally {
                await parser.destroy();
            }
        };
    }
    if (engine === 'pdfjs-dist') {
        const pdfjs = await from('pdfjs-dist/legacy/build/pdf.mjs');
        return async () => {
            const doc = await pdfjs.getDocument({ data: new Uint8Array(readFileSync(file)), verbosity: 0 }).promise;
            const pages = [];
            for (let n = 1; n <= doc.numPages; n++) {
                const page = await doc.getPage(n);
                const content = await page.getTextContent();
                pages.push(content.items.map((i) => i.str + (i.hasEOL ? '\n' : '')).join(''));
                page.cleanup();
            }
            await doc.destroy();
            return pages.join('\f');
        };
    }
    throw new Error(`unknown engine ${engine}`);
}

const run = await extractor();
let first = 0;
let best = Infinity;
let chars = 0;
for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const text = await run();
    const ms = performance.now() - t0;
    chars = text.length;
    if (i === 0) first = ms;
    else best = Math.min(best, ms);
}
process.stdout.write(`${JSON.stringify({
    first_ms: first, min_ms: runs > 1 ? best : first, chars, maxrss_kb: process.resourceUsage().maxRSS,
})}\n`);
