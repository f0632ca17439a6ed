'use strict';
// A worker thread of the pool: one engine, its calls made one at a time in
// the order posted, so that each result and last error stay with the thread
// that made them.
const { parentPort, workerData } = require('node:worker_threads');
const { nodeEngine } = require('./node-engine.js');

// The pool replaces this whole thread when its module has grown too large.
const engine = nodeEngine(Infinity, workerData.wasm);

parentPort.on('message', ({ id, call, args }) => {
    const result = engine[call](...args);
    const transfer = result.ok && result.value instanceof Uint8Array ? [result.value.buffer] : [];
    parentPort.postMessage({ id, result, memory: engine.memory(), docs: engine.openDocuments }, transfer);
});
