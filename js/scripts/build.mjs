// Builds the WebAssembly module into dist/ with the project's CMake preset
// "wasm" (Debian's emscripten). With --if-missing (npm's prepack) it does
// nothing when both files are there already.
import { existsSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.join(here, '..', '..');
const dist = path.join(here, '..', 'dist');
const outputs = ['lectern-wasm.js', 'lectern-wasm.wasm'].map((f) => path.join(dist, f));

if (process.argv.includes('--if-missing') && outputs.every((f) => existsSync(f))) process.exit(0);

const jobs = process.env.LECTERN_JOBS || '4';
for (const args of [['--preset', 'wasm'], ['--build', '--preset', 'wasm', '-j', jobs]]) {
    const r = spawnSync('cmake', args, { cwd: top, stdio: 'inherit' });
    if (r.error || r.status !== 0) {
        console.error(`cmake ${args.join(' ')} failed${r.error ? `: ${r.error.message}` : ''}` +
            ' (the build needs cmake and emscripten: apt-get install cmake emscripten)');
        process.exit(1);
    }
}
