/*
 * The browser tests' reporter (tests/web/report.mjs) on made-up event
 * streams of node's test runner: each case must come out as what it was.
 * Run by tests/readers/run with node's own reporter, judged by node's exit
 * status alone, so that a reporter that loses failures cannot hide its own.
 */
import { test } from 'node:test';
import assert from 'node:assert/strict';
import report from '../web/report.mjs';

const FILE = '/x/tests/web/page.test.js';

/* The events of one case at nesting 1 under the suite "firefox". */
function caseEvents(type, name, extra = {}, details = {}) {
	return [
		{ type: 'test:start', data: { name: 'firefox', nesting: 0, file: FILE } },
		{ type: 'test:start', data: { name, nesting: 1, file: FILE } },
		{ type, data: { name, nesting: 1, file: FILE, details: { type: 'test', ...details }, ...extra } },
	];
}

async function lines(events) {
	let out = '';
	for await (const chunk of report(events))
		out += chunk;
	return out.split('\n').filter((l) => l.startsWith('case '));
}

const CASES = [
	{ what: 'a passed case', events: caseEvents('test:pass', 'clicks add'),
	  want: ['case passed: page.test.js: firefox > clicks add'] },
	{ what: 'a failed case', events: caseEvents('test:fail', 'drag', {}, { error: { cause: new Error('12 pixels differ') } }),
	  want: ['case failed: page.test.js: firefox > drag\tError: 12 pixels differ'] },
	{ what: 'a skipped case, with its reason', events: caseEvents('test:pass', 'keys', { skip: 'no keypad here' }),
	  want: ['case skipped: page.test.js: firefox > keys\tno keypad here'] },
	{ what: 'a skip without a reason', events: caseEvents('test:pass', 'keys', { skip: true }),
	  want: ['case skipped: page.test.js: firefox > keys\tno reason given'] },
	{ what: 'a todo', events: caseEvents('test:pass', 'later', { todo: 'not yet' }),
	  want: ['case skipped: page.test.js: firefox > later\ttodo: not yet'] },
	{ what: 'a case cancelled by its suite', events: caseEvents('test:fail', 'start-up', {}, { error: { failureType: 'cancelledByParent', message: 'test did not finish before its parent and was cancelled' } }),
	  want: ['case failed: page.test.js: firefox > start-up\ttest did not finish before its parent and was cancelled'] },
	{ what: 'a file that did not load', events: [
		{ type: 'test:start', data: { name: FILE, nesting: 0, file: FILE } },
		{ type: 'test:fail', data: { name: FILE, nesting: 0, file: FILE, details: { error: { message: 'test failed' } } } },
	  ], want: ['case failed: page.test.js: the file did not run to its end\ttest failed'] },
	{ what: 'a suite that failed for its cases alone is no case of its own', events: [
		...caseEvents('test:fail', 'drag', {}, { error: { message: 'boom' } }),
		{ type: 'test:fail', data: { name: 'firefox', nesting: 0, file: FILE, details: { type: 'suite', error: { failureType: 'subtestsFailed', message: '1 subtest failed' } } } },
	  ], want: ['case failed: page.test.js: firefox > drag\tboom'] },
	{ what: 'a suite whose hook failed', events: [
		{ type: 'test:start', data: { name: 'firefox', nesting: 0, file: FILE } },
		{ type: 'test:fail', data: { name: 'firefox', nesting: 0, file: FILE, details: { type: 'suite', error: { failureType: 'hookFailed', message: 'no browser' } } } },
	  ], want: ['case failed: page.test.js: firefox\tno browser'] },
	{ what: 'a passed suite and the run\'s totals are no cases', events: [
		...caseEvents('test:pass', 'one'),
		{ type: 'test:pass', data: { name: 'firefox', nesting: 0, file: FILE, details: { type: 'suite' } } },
		{ type: 'test:diagnostic', data: { nesting: 0, message: 'pass 1' } },
	  ], want: ['case passed: page.test.js: firefox > one'] },
	{ what: 'no case at all', events: [], want: [] },
];

for (const c of CASES) {
	test(c.what, async () => {
		assert.deepEqual(await lines(c.events), c.want);
	});
}
