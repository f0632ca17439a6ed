'use strict';
// The CommonJS entry point (require("lectern")); index.mjs is the ESM one.
module.exports = require('./lib/api.js');
