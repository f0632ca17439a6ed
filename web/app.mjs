// The page: reads the chosen PDF with the package's browser entry point (in
// its Web Worker), shows each page's text, searches the pages and shows the
// SHA-256 of the whole text. Nothing is sent anywhere.
import { open } from '../js/browser.mjs';

const $ = (id) => document.getElementById(id);
let doc = null;
let run = 0;

function status(state, message) {
    $('status').dataset.state = state;
    $('status').textContent = message;
}

async function sha256(text) {
    const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

function showPage(n, text) {
    const section = document.createElement('section');
    section.className = 'page';
    section.dataset.page = String(n);
    const h = document.createElement('h2');
    h.textContent = `Page ${n}`;
    const pre = document.createElement('pre');
    pre.textContent = text;
    section.append(h, pre);
    return section;
}

async function read(file) {
    const mine = ++run;
    if (doc !== null) doc.close();
    doc = null;
    $('pages').replaceChildren();
    $('found').value = '';
    $('term').disabled = true;
    $('digest').hidden = true;
    status('working', `Reading ${file.name}…`);
    const t0 = performance.now();
    try {
        const d = await open(file);
        const texts = [];
        for (let n = 1; n <= d.pageCount; n++) texts.push(await d.page(n));
        const all = await d.text();
        const ms = performance.now() - t0;
        if (mine !== run) return d.close();
        doc = d;
        const shown = document.createDocumentFragment();
        texts.forEach((t, i) => shown.append(showPage(i + 1, t)));
        $('pages').replaceChildren(shown);
        const digest = await sha256(all);
        $('digest').textContent = `SHA-256 of the text: ${digest}`;
        $('digest').dataset.sha256 = digest;
        $('digest').hidden = false;
        $('term').disabled = false;
        const pages = d.pageCount === 1 ? '1 page' : `${d.pageCount} pages`;
        status('done', `${file.name}: ${pages}, ${all.length.toLocaleString()} characters, extracted in ${ms.toFixed(0)} ms.`);
        if ($('term').value) find();
    } catch (e) {
        if (mine === run) status('error', `${file.name}: ${e.message}`);
    }
}

async function find() {
    const term = $('term').value;
    const sections = [...$('pages').children];
    if (doc === null) return;
    if (term.trim() === '') {
        sections.forEach((s) => s.classList.remove('hit'));
        $('found').value = '';
        $('found').dataset.pages = '';
        return;
    }
    const { pages } = await doc.search(term);
    if (term !== $('term').value) return;
    const hits = new Set(pages);
    sections.forEach((s) => s.classList.toggle('hit', hits.has(Number(s.dataset.page))));
    $('found').dataset.pages = pages.join(',');
    $('found').value = pages.length === 0 ? 'not found'
        : `on ${pages.length === 1 ? 'page' : 'pages'} ${pages.slice(0, 12).join(', ')}${pages.length > 12 ? ', …' : ''}`;
    const first = sections.find((s) => hits.has(Number(s.dataset.page)));
    if (first) first.scrollIntoView({ block: 'nearest' });
}

$('file').addEventListener('change', () => {
    if ($('file').files.length > 0) read($('file').files[0]);
});
$('term').addEventListener('input', find);
$('find').addEventListener('submit', (e) => {
    e.preventDefault();
    find();
});
const drop = $('drop');
drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    if (e.dataTransfer.files.length > 0) read(e.dataTransfer.files[0]);
});
