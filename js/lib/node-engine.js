'use strict';
// The engine of lib/engine.js in Node: the module and its .wasm from dist/,
// and paths read with fs.
const fs = require('node:fs');
const path = require('node:path');
const { createEngine } = require('./engine.js');
const { kindOf } = require('./kinds.js');

const dist = path.join(__dirname, '..', 'dist');
let wasm = null;

// The compiled module may come from the thread that started this one: V8
// then shares its machine code, so that a new worker starts with the
// optimised code at once.
function loadModule(compiled) {
    if (wasm === null) {
        wasm = {
            factory: require(path.join(dist, 'lectern-wasm.js')),
            compiled: compiled || new WebAssembly.Module(fs.readFileSync(path.join(dist, 'lectern-wasm.wasm'))),
        };
    }
    return wasm;
}

// The path is looked at before it is read: what is not a regular file fails
// at once, with the message the native library gives it (it never blocks on
// a FIFO, which is opened without waiting for a writer).
function readPath(p) {
    let fd;
    try {
        fd = fs.openSync(p, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    } catch {
        return { message: `cannot open ${p}` };
    }
    try {
        // A directory, FIFO, socket or device is refused as unreadable, as
        // the native library refuses it.
        if (!fs.fstatSync(fd).isFile()) return { message: `read error on ${p}` };
        return { bytes: fs.readFileSync(fd) };
    } catch {
        return { message: `read error on ${p}` };
    } finally {
        fs.closeSync(fd);
    }
}

function nodeEngine(maxMemory, shared) {
    const { factory, compiled } = loadModule(shared);
    return createEngine({ factory, wasm: compiled, kindOf, readPath, maxMemory });
}

module.exports = { nodeEngine, loadModule, readPath };
