// The Web Worker of the browser entry point (browser.mjs): one engine
// (engine.js), its calls made one at a time in the order posted. A classic
// worker, so that it can load the package's CommonJS files as scripts; each
// of them only sets module.exports.
'use strict';
/* global importScripts */

// In a function: the scripts loaded share the worker's global scope.
(() => {
    function load(url) {
        self.module = { exports: {} };
        importScripts(url);
        return self.module.exports;
    }
    const kinds = load('kinds.js');
    const engines = load('engine.js');
    importScripts('../dist/lectern-wasm.js');
    const factory = self.createLecternModule;
    delete self.module;

    const ready = fetch(new URL('../dist/lectern-wasm.wasm', self.location.href))
        .then((r) => {
            if (!r.ok) throw new Error(`cannot load the WebAssembly module: HTTP ${r.status}`);
            return r.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes))
        .then((wasm) => engines.createEngine({ factory, wasm, kindOf: kinds.kindOf, maxMemory: 256 * 1024 * 1024 }));

    self.onmessage = ({ data: { id, call, args } }) => {
        ready.then((engine) => {
            const result = engine[call](...args);
            self.postMessage({ id, result });
        }, (e) => {
            self.postMessage({ id, result: { ok: false, error: { message: String(e.message || e), fn: 'load', kind: 'other' } } });
        });
    };
})();
