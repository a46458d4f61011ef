'use strict';
/*
 * The browser's console while the page loads and while it is used: it
 * shows the program's standard output, which page.js echoes line by line,
 * and nothing else: no warning or error of the browser's (WebGL's, a
 * request that failed, the policy's), of Emscripten's or of the page's, and
 * no uncaught error.  Each configuration's driver hands over what its
 * browser reports to a page's console (Chromium's own warnings too), as
 * text; a console that shows exactly #output's lines, in order, has none
 * of those.  ORBELANZA_WEB_CONFIG names the harness's configuration
 * (tests/web/run runs each in turn).
 */
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');

const h = require('./harness');
const { CONFIG, useBrowser, start, finish, addPoint, lines, waitLine, waitState, PICTURE_MS } = require('./scene');

const browser = useBrowser();

/* The console's lines once it has caught up with #output (the driver
 * hands the browser's messages over after the fact), and a settle more
 * for anything that comes later; and #output's lines. */
async function consoleAndOutput(s) {
	await h.settle(s.p);
	const output = lines(await h.output(s.p));
	await h.waitFor(async () => s.p.console.length >= output.length, PICTURE_MS,
		       `the console to show #output's ${output.length} lines`)
		.catch(() => {});
	await h.settle(s.p, 500);
	return { console: [...s.p.console], output: lines(await h.output(s.p)) };
}

function expectOnlyOutput(seen, what) {
	const extra = seen.console.filter((line) => !seen.output.includes(line));
	assert.deepEqual(extra, [], `${what}: the console shows more than the program's output`);
	assert.deepEqual(seen.console, seen.output, `${what}: the console is not #output's lines, in order`);
}

/* The whole console, from the document's start, the browser's messages
 * too: where the driver hands it over. */
const NO_CONSOLE = h.lacks('consoleFromStart');

describe(`${CONFIG}: the console`, () => {
	test('at start-up it shows the report and the first reshape line, nothing else', { skip: NO_CONSOLE }, async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		try {
			await waitLine(s, 0, `reshape ${s.width}x${s.height}`);
			const seen = await consoleAndOutput(s);
			assert.ok(seen.output.length >= 20, `#output has the report: ${seen.output.join(' | ')}`);
			expectOnlyOutput(seen, 'at start-up');
		} finally {
			await finish(s);
		}
	});

	test('in use (points added, picked, dragged and deleted, the frame resized, the program ended) it shows the output only', { skip: NO_CONSOLE }, async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		try {
			for (const [column, row] of [[100, 100], [220, 80], [300, 200], [150, 260]])
				await addPoint(s, column, row);
			/* a drag of the second point, then DEL on it, and the button on the last */
			await h.move(s.p, 220, 80);
			await h.down(s.p);
			for (let i = 1; i <= 5; i++)
				await h.move(s.p, 220 + 6 * i, 80 + 4 * i);
			await h.up(s.p);
			const before = lines(await h.output(s.p)).length;
			await h.key(s.p, 'Delete');
			await h.waitFor(async () => lines(await h.output(s.p)).length > before, PICTURE_MS, 'the DEL line');
			/* keys the program ignores */
			await h.key(s.p, 'a');
			await h.key(s.p, 'Shift+Escape');
			await h.clickElement(s.p, '#delete-point');
			await h.waitFor(async () => lines(await h.output(s.p)).length > before + 1, PICTURE_MS, 'the button\'s line');
			await h.dragFrameCorner(s.p, 40, 30);
			await h.waitFor(async () => lines(await h.output(s.p)).some((l, i) => i > 20 && /^reshape /.test(l)),
				PICTURE_MS, 'a reshape line after the resize');
			expectOnlyOutput(await consoleAndOutput(s), 'in use');

			/* ESC on the canvas (the button took the focus) */
			await h.evaluate(s.p, () => document.getElementById('canvas').focus());
			await h.key(s.p, 'Escape');
			const end = await waitState(s, 'ended');
			assert.equal(end.exitStatus, '0');
			expectOnlyOutput(await consoleAndOutput(s), 'after the end');
		} finally {
			await finish(s);
		}
	});
});
