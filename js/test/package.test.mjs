// The packed tarball, installed with --ignore-scripts into an empty
// directory outside the tree, works with nothing else: from CommonJS and
// ESM, in the pool and on the caller's thread.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { native, sample, top } from './helpers.mjs';

const pkg = path.join(top, 'js');
const work = mkdtempSync(path.join(tmpdir(), 'lectern-pack-'));
after(() => rmSync(work, { recursive: true, force: true }));

describe('the packed package', () => {
    it('holds the module, installs offline and works alone', () => {
        const packed = JSON.parse(execFileSync('npm', ['pack', '--json', '--pack-destination', work], { cwd: pkg }));
        const files = packed[0].files.map((f) => f.path).sort();
        for (const f of ['dist/lectern-wasm.wasm', 'dist/lectern-wasm.js', 'index.js', 'index.mjs', 'index.d.ts',
            'browser.mjs', 'lib/worker.js', 'package.json', 'README.md']) {
            assert.ok(files.includes(f), `${f} is not in the tarball`);
        }
        assert.ok(!files.some((f) => f.startsWith('test/') || f.startsWith('node_modules/')), files.join(' '));

        const app = path.join(work, 'app');
        execFileSync('mkdir', [app]);
        writeFileSync(path.join(app, 'package.json'), '{"name": "app", "private": true}');
        execFileSync('npm', ['install', '--ignore-scripts', '--offline', '--no-audit', '--no-fund',
            path.join(work, packed[0].filename)], { cwd: app, stdio: 'pipe' });
        const pdf = path.join(app, 'sample.pdf');
        writeFileSync(pdf, readFileSync(sample));
        const want = native('text', sample).out.toString('utf8');

        writeFileSync(path.join(app, 'cjs.js'), `const l = require('lectern');
l.text(process.argv[2]).then((t) => process.stdout.write(t + '|' + l.pageCountSync(require('fs').readFileSync(process.argv[2]))));`);
        writeFileSync(path.join(app, 'esm.mjs'), `import { textSync, search } from 'lectern';
process.stdout.write(textSync(process.argv[2]) + '|' + JSON.stringify(await search(process.argv[2], 'form feed')));`);
        // Run from elsewhere, with no build tree or library to be found.
        const env = { PATH: process.env.PATH, HOME: work };
        assert.equal(execFileSync('node', [path.join(app, 'cjs.js'), pdf], { cwd: work, env }).toString(), `${want}|2`);
        assert.equal(execFileSync('node', [path.join(app, 'esm.mjs'), pdf], { cwd: work, env }).toString(),
            `${want}|${JSON.stringify({ found: true, pages: [2], count: 1 })}`);
    });
});
