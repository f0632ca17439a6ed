// The web page in headless Chromium: served by Python's static server, it
// reads fixtures chosen in its file input; the text's SHA-256 must be the
// native CLI's, and the pages its search highlights the native search's.
// A screenshot is left in test-output/.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { chromium } from 'playwright-core';

import { fixture, largeDir, native, sample, top } from './helpers.mjs';

function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
        const r = spawnSync('sh', ['-c', `command -v ${name}`]);
        if (r.status === 0) return r.stdout.toString().trim();
    }
    throw new Error('no Chromium on PATH: install Debian\'s chromium, or set CHROMIUM');
}

// Python's server on a free port of 127.0.0.1, serving the source tree.
function serve() {
    return new Promise((resolve, reject) => {
        const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', top],
            { stdio: ['ignore', 'pipe', 'pipe'] });
        let out = '';
        server.stdout.on('data', (d) => {
            out += d;
            const m = /port (\d+)/.exec(out);
            if (m) resolve({ server, origin: `http://127.0.0.1:${m[1]}` });
        });
        server.on('error', reject);
        server.on('exit', (code) => reject(new Error(`http.server exited (${code}): ${out}`)));
    });
}

const large = largeDir();
const cases = [
    ['the sample', sample, 'form feed'],
    ['a fixture of three pages', fixture('reportlab-std14-flate.pdf'), 'page'],
    ...(large ? [['a large document', path.join(large, 'tex-L.pdf'), 'quiet']] : []),
];

describe('the web page', () => {
    let server;
    let origin;
    let browser;
    let page;
    let profile;
    const requests = [];

    before(async () => {
        ({ server, origin } = await serve());
        profile = mkdtempSync(path.join(tmpdir(), 'lectern-chromium-'));
        browser = await chromium.launchPersistentContext(profile, {
            executablePath: findChromium(),
            headless: true,
            chromiumSandbox: process.getuid?.() !== 0,
            args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'],
        });
        page = browser.pages()[0] || await browser.newPage();
        page.on('request', (r) => requests.push(r.url()));
        await page.goto(`${origin}/web/`);
    });

    after(async () => {
        await browser?.close();
        server?.kill();
        if (profile) rmSync(profile, { recursive: true, force: true });
    });

    for (const [what, file, term] of cases) {
        it(`reads ${what} as the native library does`, async () => {
            await page.setInputFiles('#file', file);
            await page.waitForSelector('#status[data-state="done"]', { timeout: 60000 });
            const want = createHash('sha256').update(native('text', file).out).digest('hex');
            assert.equal(await page.getAttribute('#digest', 'data-sha256'), want);
            const count = Number(native('pages', file).out.toString());
            assert.equal(await page.locator('section.page').count(), count);
            assert.match(await page.textContent('#status'), new RegExp(`${count} pages?, .* extracted in \\d+ ms`));

            await page.fill('#term', term);
            const found = JSON.parse(native('search', file, term).out.toString()).pages;
            await page.waitForFunction((w) => document.getElementById('found').dataset.pages === w, found.join(','));
            const hits = await page.$$eval('section.page.hit', (s) => s.map((e) => Number(e.dataset.page)));
            assert.deepEqual(hits, found);
            await page.fill('#term', '');
        });
    }

    it('shows the library\'s message for a file it cannot read', async () => {
        const file = fixture('reportlab-std14-aes256.pdf');
        await page.setInputFiles('#file', file);
        await page.waitForSelector('#status[data-state="error"]');
        assert.equal(await page.textContent('#status'),
            `${path.basename(file)}: ${native('text', file).message.split(file).join('<bytes>')}`);
    });

    it('asks nothing of any server but its own files', async () => {
        await page.setInputFiles('#file', sample);
        await page.waitForSelector('#status[data-state="done"]');
        await page.fill('#term', 'lectern');
        await page.waitForSelector('section.page.hit');
        const outDir = path.join(top, 'js', 'test-output');
        mkdirSync(outDir, { recursive: true });
        await page.screenshot({ path: path.join(outDir, 'web-page.png'), fullPage: true });
        assert.ok(requests.length > 0);
        for (const url of requests) assert.ok(url.startsWith(`${origin}/`), url);
    });
});
