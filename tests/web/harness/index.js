'use strict';
/*
 * The browser harness, one require for a test file: session.js (the
 * configurations, launch, open, close, a file's browser), input.js (the
 * one input path), page.js (reading the page).
 */
module.exports = {
	...require('./session'),
	...require('./page'),
	...require('./input')
};
