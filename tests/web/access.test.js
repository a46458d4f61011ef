'use strict';
/*
 * The page for everyone, end to end in a real browser through real input:
 * the whole task by keyboard alone, with what a screen reader is told at
 * each step; how often the live regions speak during a drag and a resize;
 * each cause the page cannot run for, in words of its own; the controls
 * while the WebGL context is lost; the output's log; focus that shows in
 * forced colours; loading that scrolls nothing and takes no one's focus;
 * End that asks first; the policy; the dark style; axe-core with all its
 * rules.  ORBELANZA_WEB_CONFIG names the configuration (tests/web/run runs
 * each in turn).
 */
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const h = require('./harness');
const { serve } = require('./harness/server');
const { CONFIG, SITE, useBrowser, start, finish, expectScene, lines, waitLine, waitState, PICTURE_MS } = require('./scene');

const browser = useBrowser();

/* ---- what the page says, and to whom -------------------------------------- */

const readout = (p) => h.evaluate(p, () => document.getElementById('readout').textContent);
const announced = (p) => h.evaluate(p, () => document.getElementById('announce').textContent);

/* Waits until #announce says text exactly; fails with what it said. */
async function expectSaid(p, text, what) {
	let last;
	try {
		await h.waitFor(async () => (last = await announced(p)) === text, PICTURE_MS, what);
	} catch {
		assert.equal(last, text, what);
	}
}

/* Every change of what a live region holds, as a screen reader gets it,
 * kept in window.orbelanzaSpoken: the regions whose text changed in one
 * batch of DOM mutations, each once, with the text it then holds (an
 * emptied region says nothing).  A region is live by its aria-live, or by
 * a role that is live unless aria-live says off; the nearest such
 * ancestor decides.  Runs in the page. */
function listenInPage() {
	const ROLES = { status: true, log: true, alert: true };
	const regionOf = (node) => {
		for (let e = node.nodeType === 1 ? node : node.parentElement; e; e = e.parentElement) {
			const live = e.getAttribute('aria-live');
			if (live)
				return live === 'off' ? null : e;
			if (ROLES[e.getAttribute('role')])
				return e;
		}
		return null;
	};
	window.orbelanzaSpoken = [];
	new MutationObserver((records) => {
		const regions = new Set(records.map((r) => regionOf(r.target)).filter(Boolean));
		for (const e of regions)
			if (e.textContent.trim())
				window.orbelanzaSpoken.push({ id: e.id, text: e.textContent });
	}).observe(document.body, { subtree: true, childList: true, characterData: true });
}
/* A fresh page listened to from its first parse on (the listener is in
 * place before the page's own scripts run), checked as start() checks. */
async function startListening(session, url, t) {
	const viewport = { width: 1000, height: 800 };
	const { engine } = session;
	const page = await engine.newPage(session.browser, { viewport });
	const p = { session, engine, page, viewport, get console() { return engine.consoleLines(page); } };
	await engine.addInitScript(page, `() => document.addEventListener('DOMContentLoaded', ${listenInPage})`);
	await engine.goto(page, url);
	await h.waitFor(async () => ['running', 'failed', 'ended'].includes((await h.status(p)).state), 20000, 'the page to load');
	t.diagnostic(`renderer: ${await h.expectRenderer(p)}`);
	assert.equal((await h.status(p)).state, 'running', (await h.status(p)).text);
	const box = await h.canvasBox(p);
	return { p, edits: [], width: box.width, height: box.height };
}
const spoken = (p) => h.evaluate(p, () => window.orbelanzaSpoken.splice(0));

/* The page's own words for a point at scene (x, y) and for the circle of
 * the three points the cases start from. */
const at = (x, y) => `(${x}, ${y})`;
const CIRCLE = 'Circle: centre (240.00, 180.00), radius 100.00 scene pixels.';

/* ---- the keyboard ------------------------------------------------------------ */

async function type(p, text) {
	for (const ch of String(text))
		await h.key(p, ch);
}
/* Tab (or Shift+Tab) through ids, each in turn having the focus. */
async function tabThrough(p, ids, chord = 'Tab') {
	for (const id of ids) {
		await h.key(p, chord);
		assert.equal(await h.focused(p), id, `${chord} towards ${ids[ids.length - 1]}`);
	}
}
/* With the focus on x: x and y typed over what they held, then Enter. */
async function pressAtTyped(p, x, y) {
	assert.equal(await h.focused(p), 'place-x');
	await h.key(p, 'Control+a');
	await type(p, x);
	await tabThrough(p, ['place-y']);
	await h.key(p, 'Control+a');
	await type(p, y);
	await h.key(p, 'Enter');
	await tabThrough(p, ['place-x'], 'Shift+Tab');
}

/* ---- sessions and servers of a case's own ------------------------------------ */

/* A fresh page under the media features asked ({ 'forced-colors':
 * 'active' }, { 'prefers-color-scheme': 'dark' }), checked to match, handed
 * to body: Chromium emulates them on the page (DevTools), Firefox takes
 * them at launch from its preferences, in a session of the case's own.  An
 * engine with neither way skips the case, saying so. */
async function withMedia(t, features, body) {
	const { engine } = browser.session;
	let session = browser.session;
	if (engine.capabilities.media === 'launch') {
		const prefs = engine.mediaPrefs(features);
		if (!prefs)
			return t.skip(`${CONFIG}: no preference gives ${JSON.stringify(features)}`);
		session = await h.launch(CONFIG, { prefs });
	} else if (engine.capabilities.media !== 'page') {
		return t.skip(`${CONFIG}: the engine emulates no media features`);
	}
	try {
		const s = await start(session, browser.server.url, t);
		if (engine.capabilities.media === 'page')
			await engine.emulateMedia(s.p.page, features);
		const query = Object.entries(features).map(([k, v]) => `(${k}: ${v})`).join(' and ');
		assert.equal(await h.evaluate(s.p, (q) => matchMedia(q).matches, query), true, `the page matches ${query}`);
		await body(s);
		await finish(s);
	} finally {
		if (session !== browser.session)
			await h.close(session);
	}
}

/* A server of the case's own in front of the site: each answer as the
 * site's server gives it, but orbelanza.wasm after delayMs (a slow load),
 * and /host.html, a page of another site's kind that embeds this one in a
 * frame, with a text field that has the focus from the start. */
function serveSlowly(delayMs) {
	const HOST = '<!DOCTYPE html><html lang="en"><title>Host</title><input id="mine" aria-label="mine" autofocus>' +
		'<iframe src="/index.html" title="the program" width="900" height="700"></iframe></html>';
	const server = http.createServer((req, res) => {
		if (req.url === '/host.html') {
			res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(HOST);
			return;
		}
		const forward = () => http.get(new URL(req.url, browser.server.url), (answer) => {
			res.writeHead(answer.statusCode, answer.headers);
			answer.pipe(res);
		});
		if (req.url.endsWith('.wasm'))
			setTimeout(forward, delayMs);
		else
			forward();
	});
	return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
		url: `http://127.0.0.1:${server.address().port}/`,
		close: () => new Promise((r) => {
			server.closeAllConnections();
			server.close(() => r());
		}),
	})));
}

/* A page of session at url with no wait for the program: p as h.open makes
 * it, once the document has loaded. */
async function openNow(session, url, options = {}) {
	const viewport = options.viewport || { width: 1000, height: 800 };
	const { engine } = session;
	const page = await engine.newPage(session.browser, { viewport, mobile: options.mobile });
	const p = { session, engine, page, viewport, get console() { return engine.consoleLines(page); } };
	await engine.goto(page, url);
	return p;
}

/* ---- the cases ------------------------------------------------------------------ */

describe(CONFIG, () => {
	/* Everything by keys, and what a screen reader hears after each step:
	 * three points added by typing their coordinates (the circle through
	 * them), point 0 picked with a press 5 pixels from it, moved, deleted,
	 * a value outside the window refused, and End, asked and confirmed.
	 * The picture follows the model all along. */
	test('the whole task by keyboard alone, each result read out', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		const p = s.p;
		assert.equal(await h.focused(p), 'canvas', 'the canvas has the focus on load');
		await tabThrough(p, ['delete-point', 'end', 'place-x']);
		const POINTS = [[140, 180], [340, 180], [240, 280]];
		const after = ['No circle yet: it takes three points.', 'No circle yet: it takes three points.', CIRCLE];
		for (const [i, [x, y]] of POINTS.entries()) {
			await pressAtTyped(p, x, y);
			s.edits.push(`add:${x}:${y}`);
			await expectSaid(p, `Point ${i} added at ${at(x, y)}. ${i + 1 === 1 ? '1 point' : `${i + 1} points`}, none picked. ${after[i]}`, `after adding point ${i}`);
			await expectScene(s, `point ${i} typed`);
		}
		/* a press 3 + 2 pixels from point 0 picks it (the program's rule) */
		await pressAtTyped(p, 143, 182);
		s.edits.push('select:0');
		await expectSaid(p, `Point 0 picked, at ${at(140, 180)}. 3 points, point 0 picked. ${CIRCLE}`, 'after the pick');
		assert.equal(await readout(p), `3 points, point 0 picked. ${CIRCLE}`, 'the readout after the pick');
		await expectScene(s, 'the pick changes nothing drawn');
		/* the picked point moved to a typed place: (340, 280), the right
		 * angle of a triangle whose hypotenuse is the circle's diameter */
		await h.key(p, 'Control+a');
		await type(p, 340);
		await tabThrough(p, ['place-y']);
		await h.key(p, 'Control+a');
		await type(p, 280);
		await tabThrough(p, ['press-here', 'move-picked']);
		await h.key(p, 'Enter');
		s.edits.push('select:0', 'move:0:340:280');
		await expectScene(s, 'point 0 moved');
		await expectSaid(p, 'Point 0 moved to (340, 280). 3 points, point 0 picked. Circle: centre (290.00, 230.00), radius 70.71 scene pixels.', 'after the move');
		/* Delete point, by keys, as DEL */
		const from = lines(await h.output(p)).length;
		await tabThrough(p, ['press-here', 'place-y', 'place-x', 'end', 'delete-point'], 'Shift+Tab');
		await h.key(p, 'Enter');
		s.edits.push('delete');
		await waitLine(s, from, 'Borrado el punto 0');
		await expectSaid(p, 'Point 0 deleted. 2 points, point 0 picked. No circle: it takes three points.', 'after the deletion');
		await expectScene(s, 'after the deletion');
		/* a place outside the window: refused, said, nothing pressed */
		await tabThrough(p, ['end', 'place-x']);
		await h.key(p, 'Control+a');
		await type(p, 480);
		await h.key(p, 'Enter');
		await expectSaid(p, 'x must be a whole number from 0 to 479.', 'a value past the window');
		assert.equal(await h.focused(p), 'place-x', 'the focus on the field refused');
		assert.equal(await h.evaluate(p, () => document.getElementById('place-x').getAttribute('aria-invalid')), 'true');
		await h.settle(p);
		assert.equal(lines(await h.output(p)).length, from + 1, 'nothing printed by the refused press');
		await expectScene(s, 'after the refused press');
		/* End asks, Keep working goes back, then End for good */
		await tabThrough(p, ['end'], 'Shift+Tab');
		await h.key(p, 'Enter');
		assert.equal(await h.focused(p), 'end-keep', 'End asks, with the focus on the way back');
		assert.equal((await h.status(p)).state, 'running', 'End alone ends nothing');
		await h.key(p, 'Space');
		assert.equal(await h.focused(p), 'end', 'Keep working gives the focus back to End');
		assert.equal((await h.status(p)).state, 'running');
		await h.key(p, 'Enter');
		await tabThrough(p, ['end-confirm']);
		await h.key(p, 'Enter');
		const st = await waitState(s, 'ended');
		assert.equal(st.exitStatus, '0', st.text);
		assert.equal(await h.focused(p), 'start-again', 'the way on after the end');
		await finish(s);
	});

	/* The start-up says one thing, that the program runs (its 21-line
	 * report is in the output, which is no live region); a drag speaks
	 * once, at its release, and a resize not at all: the readout follows
	 * the steps, the live regions do not; the reshape lines go to the
	 * output. */
	test('the live regions: one word at start-up, one a drag of 60 steps, none a resize of 60', { skip: h.lacks('initScript') }, async (t) => {
		const s = await startListening(browser.session, browser.server.url, t);
		const p = s.p;
		const W = s.width, H = s.height;
		await waitLine(s, 0, 'GL_INVALID_ENUM');
		await h.settle(p);
		const started = await spoken(p);
		assert.deepEqual(started.map((r) => r.id), ['status'], `what the start-up said: ${JSON.stringify(started)}`);
		assert.match(started[0].text, /^Running\./);
		assert.ok(lines(await h.output(p)).length >= 21, 'the start-up report is in the output');
		for (const [x, y] of [[140, 180], [340, 180], [240, 280]]) {
			await h.click(p, x, H - y);
			s.edits.push(`add:${x}:${y}`);
			await expectScene(s, `a click at ${at(x, y)}`);
		}
		const clicks = await spoken(p);
		assert.deepEqual(clicks.map((c) => c.id), ['announce', 'announce', 'announce'], `one announcement a click: ${JSON.stringify(clicks)}`);
		/* point 1, from (340, 180) to (340 + 60, 180 - 60) */
		const input = h.stream(p);
		const grab = await h.at(p, 340, H - 180);
		await input.move(grab.x, grab.y);
		await input.down();
		s.edits.push('select:1');
		for (let i = 1; i <= 60; i++) {
			const q = await h.at(p, 340 + i, H - 180 + i);
			await input.move(q.x, q.y);
		}
		await input.flush();
		s.edits.push('move:1:400:120');
		await expectScene(s, 'the drag\'s last step');
		assert.deepEqual(await spoken(p), [], 'what was said during the drag');
		await input.up();
		await input.flush();
		await h.settle(p, 300);
		const drag = await spoken(p);
		assert.equal(drag.length, 1, `the drag's announcements: ${JSON.stringify(drag)}`);
		assert.equal(drag[0].id, 'announce');
		assert.match(drag[0].text, /^Point 1 (moved to|picked, at) \(400, 120\)\. 3 points, point 1 picked\. Circle: /);
		assert.equal(await readout(p), drag[0].text.replace(/^Point 1 [^.]*\. /, ''), 'the readout says the scene announced');
		/* the frame's grip, 60 moves */
		const from = lines(await h.output(p)).length;
		const f = await h.frameBox(p);
		await input.move(f.right - 3, f.bottom - 3);
		await input.down();
		for (let i = 1; i <= 60; i++)
			await input.move(f.right - 3 + i, f.bottom - 3 + Math.round(i / 2));
		await input.up();
		await input.flush();
		await h.waitFor(async () => (await h.frameBox(p)).width > W + 30, PICTURE_MS, 'the frame to grow');
		await h.settle(p, 300);
		const reshapes = lines(await h.output(p)).slice(from).filter((l) => l.startsWith('reshape '));
		assert.ok(reshapes.length >= 2, `the resize's reshape lines: ${reshapes.join(', ')}`);
		assert.deepEqual(await spoken(p), [], `what was said during a resize of ${reshapes.length} reshape lines`);
		await finish(s);
	});

	/* The program runs on while its context is lost: every control still
	 * reaches it.  The output's log is scrolled to its newest line after
	 * the start-up report and after each line since. */
	test('while the WebGL context is lost the controls work; the output stays at its newest line', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		const p = s.p;
		const H = s.height;
		const atBottom = () => h.evaluate(p, () => {
			const o = document.getElementById('output');
			return { over: o.scrollHeight > o.clientHeight, bottom: o.scrollTop + o.clientHeight >= o.scrollHeight - 1 };
		});
		await waitLine(s, 0, 'GL_INVALID_ENUM');
		await h.settle(p);
		assert.deepEqual(await atBottom(), { over: true, bottom: true }, 'the start-up report overflows the log, scrolled to its end');
		for (const [x, y] of [[140, 180], [340, 180]]) {
			await h.click(p, x, H - y);
			s.edits.push(`add:${x}:${y}`);
		}
		await expectScene(s, 'two points');
		await h.loseContext(p);
		await waitState(s, 'lost');
		/* Delete point by a click, the form's press by Enter */
		let from = lines(await h.output(p)).length;
		await h.clickElement(p, '#delete-point');
		s.edits.push('delete');
		await waitLine(s, from, 'Borrado el punto 1');
		await h.settle(p);
		assert.deepEqual(await atBottom(), { over: true, bottom: true }, 'the log after the deletion line');
		await h.clickElement(p, '#place-x');
		await h.key(p, 'Control+a');
		await type(p, 240);
		await h.key(p, 'Tab');
		await h.key(p, 'Control+a');
		await type(p, 280);
		await h.key(p, 'Enter');
		s.edits.push('add:240:280');
		await expectSaid(p, 'Point 1 added at (240, 280). 2 points, none picked. No circle yet: it takes three points.', 'the press while lost');
		assert.equal((await h.status(p)).state, 'lost');
		await h.restoreContext(p);
		await waitState(s, 'running');
		await expectScene(s, 'after the restore');
		from = lines(await h.output(p)).length;
		await h.clickElement(p, '#delete-point');
		await h.clickElement(p, '#delete-point');
		s.edits.push('delete', 'delete');
		await waitLine(s, from, 'Borrado el punto 0');
		await h.settle(p);
		assert.deepEqual(await atBottom(), { over: true, bottom: true }, 'the log after two more lines');
		await expectScene(s, 'both deleted');
		await finish(s);
	});

	/* Each cause the page cannot run for, in its own words, naming what to
	 * do; the page stays failed and the program prints nothing.  WebGL
	 * off is the browser's setting (a session of its own); the policies
	 * are the server's; a file is opened as one (Chromium refuses it the
	 * code; Firefox runs it). */
	const STRICT = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
	const FROM_FILE = /^Could not load the program's code, orbelanza\.wasm: a page opened from a file may not load it\. Serve this folder with a web server/;
	const CAUSES = [
		{ name: 'WebGL switched off', launch: { chromium: { args: ['--disable-webgl'] }, firefox: { prefs: { 'webgl.disabled': true } } }, text: /^This browser gives the page no WebGL: it is switched off, or not supported here, .*Switch WebGL .* on in the browser's settings/},
		{ name: 'a policy without \'wasm-unsafe-eval\'', headers: { 'Content-Security-Policy': "default-src 'self'; script-src 'self'; style-src 'self'" }, text: /^The site's Content-Security-Policy does not let this page run WebAssembly, .* must add 'wasm-unsafe-eval' to the policy's script-src/},
		{ name: 'Trusted Types without the page\'s policy', headers: { 'Content-Security-Policy': `${STRICT}; require-trusted-types-for 'script'; trusted-types other` }, text: /^The site's Content-Security-Policy asks for Trusted Types but does not allow the page's own policy, "orbelanza"\. .* must add orbelanza to the policy's trusted-types/},
		{ name: 'a page opened from a file', file: true, text: { chromium: FROM_FILE, firefox: null } },
	];
	for (const cause of CAUSES) {
		test(`${cause.name}: the status says so, and what to do`, async (t) => {
			const engineName = browser.session.config.engine;
			const launch = cause.launch && cause.launch[engineName];
			if (cause.launch && !launch)
				return t.skip(`${CONFIG}: no way to switch WebGL off for ${engineName}`);
			const session = launch ? await h.launch(CONFIG, launch) : browser.session;
			const server = cause.headers ? await serve(SITE, { headers: cause.headers }) : null;
			try {
				const url = cause.file ? `file://${path.resolve(SITE)}/index.html` : (server || browser.server).url;
				const p = await h.open(session, url);
				const st = await h.status(p);
				/* an engine not known to refuse a file or to run from one
				 * does one or the other, and says which */
				let want = cause.text instanceof RegExp ? cause.text : cause.text[engineName];
				if (want === undefined) {
					want = st.state === 'running' ? null : FROM_FILE;
					t.diagnostic(`${engineName} from a file: ${st.state}`);
				}
				if (want === null) {
					assert.equal(st.state, 'running', `${engineName} runs the page from a file: ${st.text}`);
				} else {
					assert.equal(st.state, 'failed', st.text);
					assert.match(st.text, want);
					await h.settle(p, 300);
					assert.deepEqual(await h.status(p), st, 'the status later');
					assert.equal(await h.output(p), '', 'output');
				}
				await h.closePage(p);
			} finally {
				if (server)
					await server.close();
				if (session !== browser.session)
					await h.close(session);
			}
		});
	}

	/* Whatever goes uncaught while the program runs fails the page, with
	 * its text: a listener that throws on a press, and a promise rejected
	 * on one, both planted on the canvas and set off by a real click. */
	const PLANTED = [
		{ name: 'an error thrown', plant: () => document.getElementById('canvas').addEventListener('pointerdown', () => { throw new Error('planted fault'); }), text: 'The program failed: Error: planted fault. Reload the page to start it again.' },
		{ name: 'a promise rejected', plant: () => document.getElementById('canvas').addEventListener('pointerdown', () => { Promise.reject(new TypeError('planted rejection')); }), text: 'The program failed: TypeError: planted rejection. Reload the page to start it again.' },
	];
	for (const planted of PLANTED) {
		test(`${planted.name} while the program runs puts the page in failed, with its text`, async (t) => {
			const s = await start(browser.session, browser.server.url, t);
			await h.evaluate(s.p, planted.plant);
			await h.click(s.p, 100, 100);
			const st = await waitState(s, 'failed');
			assert.equal(st.text, planted.text);
			await finish(s);
		});
	}

	/* In forced colours the canvas's focus, and each control's, changes
	 * what the screen shows around it: at least a ring of half its
	 * perimeter in pixels.  Focus comes by Tab from the page's text. */
	test('in forced colours focus shows on the canvas and on every control', async (t) => {
		await withMedia(t, { 'forced-colors': 'active' }, async (s) => {
			const p = s.p;
			const RING = ['canvas', 'delete-point', 'end', 'place-x', 'place-y', 'press-here', 'move-picked'];
			const shots = {};
			const around = async (id) => {
				const b = await h.box(p, id === 'canvas' ? 'frame' : id);
				return { x: Math.max(0, Math.floor(b.left) - 8), y: Math.max(0, Math.floor(b.top) - 8), width: Math.ceil(b.width) + 16, height: Math.ceil(b.height) + 16 };
			};
			await h.clickElement(p, 'h1');
			assert.equal(await h.focused(p), 'body');
			await h.settle(p);
			for (const id of RING)
				shots[id] = { clip: await around(id), off: null };
			for (const id of RING)
				shots[id].off = await h.screenshotBox(p, shots[id].clip);
			/* Tab from the heading: the canvas, then the controls in turn */
			await h.key(p, 'Tab');
			for (const id of RING) {
				if (id !== 'canvas')
					await h.key(p, 'Tab');
				assert.equal(await h.focused(p), id, 'Tab order');
				await h.settle(p);
				const on = await h.screenshotBox(p, shots[id].clip);
				const { off, clip } = shots[id];
				let changed = 0;
				for (let i = 0; i < on.rgb.length; i += 3)
					if (Math.abs(on.rgb[i] - off.rgb[i]) + Math.abs(on.rgb[i + 1] - off.rgb[i + 1]) + Math.abs(on.rgb[i + 2] - off.rgb[i + 2]) > 48)
						changed++;
				const ring = clip.width + clip.height - 32;
				assert.ok(changed >= ring, `focus on ${id} changed ${changed} pixels, less than ${ring}`);
			}
		});
	});

	/* Loading moves nothing the user has: a phone held sideways starts at
	 * the top; a slow load does not jump from where the user scrolled
	 * meanwhile (by keys); a page embedding this one keeps its focus, and
	 * what is typed goes on into its field. */
	test('loading scrolls nothing: a 640x360 phone starts at the top, and the canvas has the focus', async (t) => {
		const mobile = browser.session.engine.capabilities.mobileEmulation;
		const s = await start(browser.session, browser.server.url, t, { viewport: { width: 640, height: 360 }, mobile });
		await h.settle(s.p, 300);
		assert.deepEqual(await h.scrollPosition(s.p), { x: 0, y: 0 }, 'scrolled by the load');
		/* The canvas takes the focus only when the document has it (an
		 * automated WebKit window under a bare X server has none): else
		 * it leaves the focus where it is. */
		const hasFocus = await h.evaluate(s.p, () => document.hasFocus());
		assert.equal(await h.focused(s.p), hasFocus ? 'canvas' : 'body', `the focus, the document ${hasFocus ? 'having' : 'not having'} it`);
		await finish(s);
	});

	test('a slow load leaves the page where the user scrolled to meanwhile', async () => {
		const slow = await serveSlowly(1500);
		try {
			const p = await openNow(browser.session, slow.url, { viewport: { width: 1000, height: 400 } });
			assert.equal((await h.status(p)).state, 'loading', 'still loading');
			await h.clickElement(p, 'h1');
			await h.key(p, 'PageDown');
			/* where the (smooth) scroll comes to rest */
			let last = null;
			const scrolled = await h.waitFor(async () => {
				const now = await h.scrollPosition(p);
				const rest = last && now.y > 0 && now.y === last.y ? now : null;
				last = now;
				await new Promise((r) => setTimeout(r, 100));
				return rest;
			}, PICTURE_MS, 'PageDown to scroll');
			assert.equal((await h.status(p)).state, 'loading', 'the scroll came while loading');
			await h.waitFor(async () => (await h.status(p)).state === 'running', 20000, 'the page to run');
			await h.settle(p, 300);
			assert.deepEqual(await h.scrollPosition(p), scrolled, 'the scroll position after the load');
			await h.closePage(p);
		} finally {
			await slow.close();
		}
	});

	test('embedded in a frame, the page takes no focus from its host', async () => {
		const slow = await serveSlowly(800);
		try {
			const p = await openNow(browser.session, `${slow.url}host.html`);
			await h.clickElement(p, '#mine');
			await type(p, 'ab');
			const inFrame = () => h.evaluate(p, () => {
				const d = document.querySelector('iframe').contentDocument;
				const st = d && d.getElementById('status');
				return { state: st ? st.dataset.state : null, focus: d && d.activeElement ? d.activeElement.id || d.activeElement.tagName.toLowerCase() : null };
			});
			assert.equal((await inFrame()).state, 'loading', 'typed while the frame loads');
			await h.waitFor(async () => (await inFrame()).state === 'running', 20000, 'the framed page to run');
			await h.settle(p, 300);
			await type(p, 'cd');
			assert.deepEqual(await h.evaluate(p, () => [document.activeElement.id, document.getElementById('mine').value]), ['mine', 'abcd'], 'the host\'s focus and field');
			assert.equal((await inFrame()).focus, 'body', 'the framed page\'s focus');
			await h.closePage(p);
		} finally {
			await slow.close();
		}
	});

	/* End asks first, by the mouse too; Keep working and ESC there go
	 * back; every control is at least 24 x 24 CSS pixels (WCAG 2.5.8). */
	test('End asks before it ends, Keep working and ESC go back; every target is at least 24 x 24', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		const p = s.p;
		await h.click(p, 200, 150);
		s.edits.push(`add:200:${s.height - 150}`);
		await expectScene(s, 'a point');
		const targets = async () => h.evaluate(p, () => [...document.querySelectorAll('#commands button, #commands input')].filter((e) => e.getClientRects().length).map((e) => { const r = e.getBoundingClientRect(); return [e.id, Math.round(r.width), Math.round(r.height)]; }));
		for (const [id, w, hh] of await targets())
			assert.ok(w >= 24 && hh >= 24, `${id} is ${w} x ${hh}`);
		await h.clickElement(p, '#end');
		assert.equal(await h.focused(p), 'end-keep');
		for (const [id, w, hh] of await targets())
			assert.ok(w >= 24 && hh >= 24, `${id} is ${w} x ${hh} while End asks`);
		/* a second tap where End was lands on the question's text */
		await h.clickElement(p, '#end-question-text');
		await h.settle(p);
		assert.equal((await h.status(p)).state, 'running', 'a second tap on End\'s place');
		await h.clickElement(p, '#end-keep');
		assert.equal(await h.focused(p), 'end', 'Keep working');
		await h.key(p, 'Enter');
		await h.key(p, 'Escape');
		assert.equal(await h.focused(p), 'end', 'ESC on the question');
		assert.equal((await h.status(p)).state, 'running');
		await expectScene(s, 'the point after both ways back');
		await h.clickElement(p, '#end');
		await h.clickElement(p, '#end-confirm');
		const st = await waitState(s, 'ended');
		assert.equal(st.exitStatus, '0');
		await finish(s);
	});

	/* The policy keeps out what a page of the site could be tricked into
	 * running: an inline script and an inline style of a fixture page
	 * served with it do nothing (the page's own files run: the strict
	 * policy's case in page_use.test.js). */
	test('the site\'s policy runs no inline script and applies no inline style', async (t) => {
		const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orbelanza-policy-'));
		const FIXTURE = '<!DOCTYPE html><html lang="en"><title>fixture</title>' +
			'<p id="status" data-state="failed">the fixture\'s script did not run</p>' +
			'<script>document.title = "inline ran"; document.getElementById("status").textContent = "ran";</script>' +
			'<p id="styled" style="color: rgb(255, 0, 0)">styled</p></html>';
		fs.writeFileSync(path.join(dir, 'inline.html'), FIXTURE);
		const strict = await serve(dir, { csp: true });
		try {
			const p = await h.open(browser.session, `${strict.url}inline.html`);
			await h.settle(p);
			assert.equal(await h.title(p), 'fixture', 'the inline script ran');
			assert.equal((await h.status(p)).text, 'the fixture\'s script did not run');
			assert.notEqual(await h.evaluate(p, () => getComputedStyle(document.getElementById('styled')).color), 'rgb(255, 0, 0)', 'the inline style applied');
			t.diagnostic(`policy: ${require('./harness/server').POLICY}`);
			await h.closePage(p);
		} finally {
			await strict.close();
			fs.rmSync(dir, { recursive: true, force: true });
		}
	});

	/* axe-core with every one of its rules, on the page with points, a
	 * pick and End's question open, light and dark; the output's log keeps
	 * its name; the dark page keeps the program's colours in the canvas. */
	const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
	async function axeAll(p) {
		await h.runScript(p, axeSource);
		return h.evaluate(p, async () => {
			const rules = window.axe.getRules().map((r) => r.ruleId);
			const r = await window.axe.run(document, { runOnly: { type: 'rule', values: rules }, resultTypes: ['violations'] });
			/* the output's role and name as axe computes them */
			window.axe.setup(document);
			const o = window.axe.utils.getNodeFromTree(document.getElementById('output'));
			const output = [window.axe.commons.aria.getRole(o), window.axe.commons.text.accessibleTextVirtual(o)];
			window.axe.teardown();
			return {
				rules: rules.length,
				violations: r.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
				output,
			};
		});
	}
	async function scene(s) {
		for (const [x, y] of [[140, 180], [340, 180], [240, 280]]) {
			await h.click(s.p, x, s.height - y);
			s.edits.push(`add:${x}:${y}`);
		}
		await h.click(s.p, 140, s.height - 180);
		s.edits.push('select:0');
		await expectScene(s, 'three points, one picked');
		await h.clickElement(s.p, '#end');
	}
	test('axe-core with all its rules finds nothing; the output is a log named "Standard output"', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		await scene(s);
		const found = await axeAll(s.p);
		assert.ok(found.rules > 80, `axe ran ${found.rules} rules`);
		assert.deepEqual(found.violations, [], 'axe\'s violations');
		assert.deepEqual(found.output, ['log', 'Standard output'], 'the output\'s role and accessible name');
		await finish(s);
	});

	test('dark: the page\'s own parts dark, the canvas in the program\'s colours, axe-core clean', async (t) => {
		await withMedia(t, { 'prefers-color-scheme': 'dark' }, async (s) => {
			await scene(s);
			const colours = await h.evaluate(s.p, () => {
				const lum = (c) => {
					const [r, g, b] = c.match(/[0-9.]+/g).map(Number);
					return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
				};
				const body = getComputedStyle(document.body);
				return { background: lum(body.backgroundColor), text: lum(body.color), output: lum(getComputedStyle(document.getElementById('output')).backgroundColor) };
			});
			assert.ok(colours.background < 0.15 && colours.output < 0.2 && colours.text > 0.7, `the dark page's luminances: ${JSON.stringify(colours)}`);
			await expectScene(s, 'the canvas in the dark page');
			const found = await axeAll(s.p);
			assert.deepEqual(found.violations, [], 'axe\'s violations in the dark');
		});
	});
});
