'use strict';
/*
 * The scene as a browser test drives it: a fresh page checked to be
 * running on the configuration's renderer, the model's edit list of what
 * the test did, and the checks against the model's picture (model.js);
 * and each test file's browser and server.  Every browser test file uses it.
 */
const { before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const drv = require('./driver');
const { modelPicture, differences } = require('./model');
const { serve } = require('./server');

/* The configuration of driver.js this process runs (tests/web/run names
 * each in turn), and the site it serves: scripts/web's unless
 * ORBELANZA_WEB_SITE names another. */
const CONFIG = process.env.ORBELANZA_WEB_CONFIG;
if (!drv.CONFIGS[CONFIG])
	throw new Error(`ORBELANZA_WEB_CONFIG must be one of ${Object.keys(drv.CONFIGS).join(', ')}`);
const SITE = process.env.ORBELANZA_WEB_SITE || path.join(__dirname, '..', '..', 'build-web', 'site');

/* A test file's browser: the site is served and the configuration's
 * browser launched before the file's cases, and both are ended after them.
 * The object's session and server are there from the first case on. */
function useBrowser() {
	const browser = { session: null, server: null };
	before(async () => {
		browser.server = await serve(SITE);
		browser.session = await drv.launch(CONFIG);
	});
	after(async () => {
		await drv.close(browser.session);
		if (browser.server)
			await browser.server.close();
	});
	return browser;
}

/* How long a picture may take to come right after the input that changes
 * it; a check that something did not change waits drv.settle instead. */
const PICTURE_MS = 5000;

/* A fresh page of session at url, its renderer checked, running; s.edits
 * is the model's edit list (model.js), s.width and s.height the scene's
 * size as the canvas has it.  options go to drv.open. */
async function start(session, url, t, options) {
	const p = await drv.open(session, url, options);
	const r = await drv.renderer(p);
	assert.match(String(r), session.config.renderer, `${session.name}: WebGL renderer is "${r}"`);
	if (t)
		t.diagnostic(`renderer: ${r}`);
	const st = await drv.status(p);
	assert.equal(st.state, 'running', `status: ${st.text}; console: ${p.console.join(' | ')}`);
	const box = await drv.canvasBox(p);
	return { p, edits: [], width: box.width, height: box.height };
}

async function finish(s) {
	await drv.closePage(s.p);
}

/* Scene y of canvas row (the program's y' = height - y). */
const sceneY = (s, row) => s.height - row;

/* A click on free space at (column, row): a new point. */
async function addPoint(s, column, row) {
	await drv.click(s.p, column, row);
	s.edits.push(`add:${column}:${sceneY(s, row)}`);
}

/* Polls pictureOf() (the canvas's pixels unless given) until it equals the
 * model's picture of s.edits (no pixel beyond the colour tolerance), the
 * model's cropped to pictureOf's width and height from the top-left corner
 * (the drawn part, where the window is wider than the canvas); fails with
 * the differences after PICTURE_MS.  Returns the model's answer. */
async function expectScene(s, what, pictureOf = () => drv.pixels(s.p)) {
	const want = modelPicture(s.width, s.height, s.edits);
	const end = Date.now() + PICTURE_MS;
	let diff;
	for (;;) {
		const got = await pictureOf();
		diff = differences(got, crop(want, got.width, got.height), want.tolerance);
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
	return { ...pic, width: w, height: h, rgb };
}

/* After drv.settle: the picture still equals the model and #output and the
 * status are what they were. */
async function expectUnchanged(s, outputBefore, stateBefore, what) {
	await drv.settle(s.p);
	const want = modelPicture(s.width, s.height, s.edits);
	const diff = differences(await drv.pixels(s.p), want, want.tolerance);
	assert.equal(diff.count, 0, `${what}: picture changed: ${diff.where}`);
	assert.equal(await drv.output(s.p), outputBefore, `${what}: output changed`);
	assert.equal((await drv.status(s.p)).state, stateBefore, `${what}: status changed`);
}

const lines = (text) => text.split('\n').filter((l, i, a) => l !== '' || i < a.length - 1);

/* Waits until #output has a line equal to text after the first `from`. */
async function waitLine(s, from, text) {
	return drv.waitFor(s.p, async () => lines(await drv.output(s.p)).slice(from).includes(text), PICTURE_MS, `the line "${text}"`);
}

/* Waits until #status says state; gives { state, exitStatus, text }. */
async function waitState(s, state) {
	return drv.waitFor(s.p, async () => {
		const v = await drv.status(s.p);
		return v.state === state ? v : null;
	}, PICTURE_MS, `the status to say ${state}`);
}

module.exports = { CONFIG, SITE, useBrowser, PICTURE_MS, start, finish, sceneY, addPoint, expectScene, expectUnchanged, lines, waitLine, waitState };
