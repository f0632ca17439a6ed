// What the tests share: the project's files, the native CLI to compare with,
// and the table of documents.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const cli = process.env.LECTERN_CLI || path.join(top, 'build', 'lectern');
export const sample = path.join(top, 'samples', 'lectern-sample.pdf');
export const fixture = (name) => path.join(top, 'tests', 'fixtures', name);

if (!existsSync(cli)) throw new Error(`no native CLI at ${cli}: build the project first, or set LECTERN_CLI`);

/** The directory of the large real-producer documents ($LECTERN_BENCH_DIR/large, else ../shared/bench/large), or null. */
export function largeDir() {
    const bench = process.env.LECTERN_BENCH_DIR || path.join(top, '..', 'shared', 'bench');
    const large = path.join(bench, 'large');
    return existsSync(large) ? large : null;
}

const pdfsIn = (dir) => readdirSync(dir).filter((f) => f.endsWith('.pdf')).sort().map((f) => path.join(dir, f));

/** The checked-in fixtures and the sample, then the large documents when present. */
export function documents({ large = true } = {}) {
    const docs = [...pdfsIn(path.join(top, 'tests', 'fixtures')), sample];
    const dir = large ? largeDir() : null;
    return dir ? [...docs, ...pdfsIn(dir)] : docs;
}

/** The native CLI's answer: { ok, out (Buffer), message }. */
export function native(...args) {
    const r = spawnSync(cli, args, { maxBuffer: 1 << 28 });
    const message = r.stderr.toString().replace(/^lectern: /, '').replace(/\n$/, '');
    return { ok: r.status === 0, out: r.stdout, message };
}

export const nativePages = (f) => Number(execFileSync(cli, ['pages', f]).toString());
