'use strict';
// The pool of worker threads behind the asynchronous calls. Workers start
// when calls need them, up to the pool's size; an idle worker does not keep
// the process alive. A call on an open document goes to the worker holding
// it; any other goes to an idle worker, or waits for one. A worker whose
// module grew past maxMemory is replaced once it is idle and holds no open
// document, since a module's memory never shrinks.
const os = require('node:os');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { loadModule } = require('./node-engine.js');

const kWorkerFile = path.join(__dirname, 'worker.js');

function defaultSize() {
    return typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
}

const settings = { workers: defaultSize(), maxMemory: 256 * 1024 * 1024 };
const workers = [];  // { worker, busy, docs, pending: Map, retiring }
const queue = [];    // calls waiting for an idle worker
const stats = { started: 0, replaced: 0, peakMemory: 0 };
let nextId = 1;

function spawn() {
    const worker = new Worker(kWorkerFile, { workerData: { wasm: loadModule().compiled } });
    const rec = { worker, busy: 0, docs: 0, pending: new Map(), retiring: false };
    rec.worker.unref();
    rec.worker.on('message', (msg) => settle(rec, msg));
    rec.worker.on('error', (e) => lost(rec, e));
    rec.worker.on('exit', (code) => lost(rec, new Error(`lectern: worker thread exited (code ${code})`)));
    workers.push(rec);
    stats.started += 1;
    return rec;
}

function send(rec, job) {
    const id = nextId++;
    rec.pending.set(id, job);
    if (rec.busy++ === 0) rec.worker.ref();
    rec.worker.postMessage({ id, call: job.call, args: job.args }, job.transfer || []);
}

function settle(rec, { id, result, memory, docs }) {
    const job = rec.pending.get(id);
    if (job === undefined) return;  // an answer that came after shutdown()
    rec.pending.delete(id);
    rec.busy -= 1;
    rec.docs = docs;
    stats.peakMemory = Math.max(stats.peakMemory, memory);
    if (memory > settings.maxMemory) rec.retiring = true;
    job.resolve({ result, rec });
    if (rec.busy === 0) idle(rec);
}

function idle(rec) {
    const surplus = workers.length > settings.workers;
    if ((rec.retiring || surplus) && rec.docs === 0) {
        remove(rec);
        if (rec.retiring) stats.replaced += 1;
        rec.worker.terminate();
    } else {
        rec.worker.unref();
    }
    pump();
}

function remove(rec) {
    const i = workers.indexOf(rec);
    if (i >= 0) workers.splice(i, 1);
}

// A worker that failed or exited: its calls fail, its documents are gone.
function lost(rec, error) {
    if (!workers.includes(rec)) return;
    remove(rec);
    for (const job of rec.pending.values()) job.reject(error);
    rec.pending.clear();
    pump();
}

function pump() {
    while (queue.length > 0) {
        let rec = workers.find((w) => w.busy === 0 && !w.retiring);
        if (rec === undefined && workers.length < settings.workers) rec = spawn();
        if (rec === undefined) return;
        send(rec, queue.shift());
    }
}

/**
 * Runs engine[call](...args) on a worker (on rec when given) and resolves
 * with { result, rec }.
 */
function call(callName, args, { rec, transfer } = {}) {
    return new Promise((resolve, reject) => {
        const job = { call: callName, args, transfer, resolve, reject };
        if (rec !== undefined) {
            if (!workers.includes(rec)) reject(new Error('lectern: the worker holding the document has gone'));
            else send(rec, job);
            return;
        }
        queue.push(job);
        pump();
    });
}

function configure({ workers: n, maxMemory } = {}) {
    if (n !== undefined) {
        if (!Number.isInteger(n) || n < 1) throw new RangeError('workers must be an integer >= 1');
        settings.workers = n;
    }
    if (maxMemory !== undefined) {
        if (typeof maxMemory !== 'number' || !(maxMemory > 0)) throw new RangeError('maxMemory must be a number > 0');
        settings.maxMemory = maxMemory;
    }
    for (const rec of workers.filter((w) => w.busy === 0)) idle(rec);
    return { ...settings };
}

/** Stops every worker; calls still running fail. */
async function shutdown() {
    const all = workers.splice(0);
    await Promise.all(all.map((rec) => {
        for (const job of rec.pending.values()) job.reject(new Error('lectern: the pool was shut down'));
        rec.pending.clear();
        return rec.worker.terminate();
    }));
}

function poolStats() {
    return { ...stats, workers: workers.length, settings: { ...settings } };
}

module.exports = { call, configure, shutdown, poolStats };
