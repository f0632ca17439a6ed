'use strict';
// The CommonJS entry point (require("lectern")); index.mjs is the ESM one.
module.exports = require('./lib/api.js');
// So that `import lectern from` and TypeScript's default import see the same object.
module.exports.default = module.exports;
