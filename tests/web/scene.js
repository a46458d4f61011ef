'use strict';
/*
 * The scene as a browser test drives it: a fresh page checked to be
 * running on the configuration's renderer, the model's edit list of what
 * the test did, and the checks against the model's picture (model.js);
 * and each test file's browser and server.  Every browser test file uses it.
 */
const assert = require('node:assert/strict');

const h = require('./harness');
const { modelPicture, differences } = require('./model');
const { CONFIG, SITE, useBrowser } = h;

/* How long a picture may take to come right after the input that changes
 * it; a check that something did not change waits h.settle instead. */
const PICTURE_MS = 5000;

/* A fresh page of session at url, its renderer checked, running; s.edits
 * is the model's edit list (model.js), s.width and s.height the scene's
 * size as the canvas has it.  options go to h.open. */
async function start(session, url, t, options) {
	const p = await h.open(session, url, options);
	const r = await h.expectRenderer(p);
	if (t)
		t.diagnostic(`renderer: ${r}`);
	const st = await h.status(p);
	assert.equal(st.state, 'running', `status: ${st.text}; console: ${p.console.join(' | ')}`);
	const box = await h.canvasBox(p);
	return { p, edits: [], width: box.width, height: box.height };
}

async function finish(s) {
	await h.closePage(s.p);
}

/* Scene y of canvas row (the program's y' = height - y). */
const sceneY = (s, row) => s.height - row;

/* A click on free space at (column, row): a new point. */
async function addPoint(s, column, row) {
	await h.click(s.p, column, row);
	s.edits.push(`add:${column}:${sceneY(s, row)}`);
}

/* Polls pictureOf() (the canvas's pixels unless given) until it equals the
 * model's picture of s.edits (no pixel beyond the colour tolerance), the
 * model's cropped to pictureOf's width and height from the top-left corner
 * (the drawn part, where the window is wider than the canvas) unless
 * options.whole says the picture must have the model's whole size; fails
 * with the differences after PICTURE_MS.  Returns the model's answer. */
async function expectScene(s, what, pictureOf = () => h.pixels(s.p), options = {}) {
	const want = modelPicture(s.width, s.height, s.edits);
	const end = Date.now() + PICTURE_MS;
	let diff;
	for (;;) {
		const got = await pictureOf();
		diff = differences(got, options.whole ? want : crop(want, got.width, got.height), want.tolerance);
		if (diff.count === 0)
			return want;
		if (Date.now() > end)
			break;
		await new Promise((r) => setTimeout(r, 50));
	}
	assert.fail(`${what}: ${diff.count} pixels differ from the model: ${diff.where}`);
}

/* The top-left width x height of a picture (the whole one if as large). */
function crop(pic, width, height) {
	if (width >= pic.width && height >= pic.height)
		return pic;
	const w = Math.min(width, pic.width), h = Math.min(height, pic.height);
	const rgb = Buffer.alloc(w * h * 3);
	for (let r = 0; r < h; r++)
		pic.rgb.copy(rgb, r * w * 3, r * pic.width * 3, (r * pic.width + w) * 3);
	return {...pic, width: w, height: h, rgb };
}

/* After h.settle: the picture still equals the model and #output and the
 * status are what they were. */
async function expectUnchanged(s, outputBefore, stateBefore, what) {
	await h.settle(s.p);
	const want = modelPicture(s.width, s.height, s.edits);
	const diff = differences(await h.pixels(s.p), want, want.tolerance);
	assert.equal(diff.count, 0, `${what}: picture changed: ${diff.where}`);
	assert.equal(await h.output(s.p), outputBefore, `${what}: output changed`);
	assert.equal((await h.status(s.p)).state, stateBefore, `${what}: status changed`);
}

const lines = (text) => text.split('\n').filter((l, i, a) => l !== '' || i < a.length - 1);

/* Waits until #output has a line equal to text after the first `from`. */
async function waitLine(s, from, text) {
	return h.waitFor(async () => lines(await h.output(s.p)).slice(from).includes(text), PICTURE_MS, `the line "${text}"`);
}

/* Waits until #status says state; gives { state, exitStatus, text }. */
async function waitState(s, state) {
	return h.waitFor(async () => {
		const v = await h.status(s.p);
		return v.state === state ? v : null;
	}, PICTURE_MS, `the status to say ${state}`);
}

module.exports = {
	CONFIG,
	SITE,
	useBrowser,
	PICTURE_MS,
	start,
	finish,
	sceneY,
	addPoint,
	expectScene,
	expectUnchanged,
	lines,
	waitLine,
	waitState
};
