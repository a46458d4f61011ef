'use strict';
/*
 * The program in a real browser, end to end: real input events, the
 * canvas's pixels compared with the scene model of the X11 end-to-end tests
 * (model.js), the page's #output and #status read back.  One set of cases
 * for every configuration of the harness; ORBELANZA_WEB_CONFIG names the one
 * this process runs (tests/web/run runs each in turn).
 *
 * Every case opens a fresh page and first checks the renderer WebGL got, so
 * that a configuration that silently fell back to another renderer fails.
 */
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');

const h = require('./harness');
const { modelPicture, differences } = require('./model');
const { serve } = require('./harness/server');
const scene = require('./scene');
const { CONFIG, SITE, useBrowser, PICTURE_MS, finish, sceneY, addPoint, expectUnchanged, lines, waitLine } = scene;

const W = 480, H = 360; /* the scene's size at start */

const browser = useBrowser();

/* ---- the scene as the test drives it ------------------------------------ */

/* A fresh page, its renderer checked, running at 480x360; s.edits is the
 * model's edit list (model.js), s.width and s.height the scene's size.
 * options go to h.open. */
async function start(t, options) {
	const p = await h.open(browser.session, browser.server.url, options);
	const r = await h.expectRenderer(p);
	if (t)
		t.diagnostic(`renderer: ${r}`);
	const st = await h.status(p);
	assert.equal(st.state, 'running', `status: ${st.text}; console: ${p.console.join(' | ')}`);
	return { p, edits: [], width: W, height: H };
}

/* The scenes the cases start from, each a list of [column, row]: most are
 * the first points of one set around the window's middle. */
const AROUND = [[160, 180], [320, 180], [240, 80], [250, 300], [120, 260], [400, 120]];
const POINTS = {
	three: AROUND.slice(0, 3),
	four: AROUND.slice(0, 4),
	six: AROUND,
	/* the first four and one in the bottom-left corner pixel */
	corner: [...AROUND.slice(0, 4), [0, 359]],
	/* five along a rising arc, for the deletions */
	arc: [[100, 100], [200, 110], [300, 140], [380, 220], [250, 300]],
	/* four spread over the window, for the resizes */
	spread: [[100, 200], [300, 100], [400, 250], [200, 320]],
};

/* A fresh page (start) with points added by clicks, and its picture
 * checked once all are in. */
async function startWith(points, t, options) {
	const s = await start(t, options);
	for (const [c, r] of points)
		await addPoint(s, c, r);
	await expectScene(s, `${points.length} points`);
	return s;
}

/* Press at (column, row), picking point index (the model records it), then
 * move through path [[column, row], ...] with the button held, expecting
 * the scene after every step, then release. */
async function drag(s, index, column, row, pathSteps, what) {
	await h.move(s.p, column, row);
	await h.down(s.p);
	s.edits.push(`select:${index}`);
	for (const [c, r] of pathSteps) {
		await h.move(s.p, c, r);
		s.edits.push(`move:${index}:${c}:${sceneY(s, r)}`);
		await expectScene(s, `${what}, at (${c}, ${r})`);
	}
	await h.up(s.p);
}

/* The canvas equals the model's picture of s.edits (scene.js's check):
 * unlike the one for a canvas capped at the drawing buffer, with the
 * model's whole size, as every case here runs well inside the limit. */
const expectScene = (s, what) => scene.expectScene(s, what, undefined, { whole: true });

/* ---- the cases ------------------------------------------------------------ */

describe(CONFIG, () => {
	test('start-up: the report, the reshape line, the pending error, the title and an empty scene', async (t) => {
		const s = await start(t);
		assert.equal(await h.title(s.p), 'Orbelanza aproximante');
		assert.equal(await h.focused(s.p), 'canvas', 'the canvas has the focus on load');
		const box = await h.canvasBox(s.p);
		assert.deepEqual([box.width, box.height, box.cssWidth, box.cssHeight], [W, H, W, H]);
		/* at a whole CSS pixel, so that a pointer on a pixel is in it */
		assert.ok(Number.isInteger(box.left) && Number.isInteger(box.top), `the canvas is at (${box.left}, ${box.top})`);
		await h.waitFor(async () => lines(await h.output(s.p)).length >= 21, PICTURE_MS, 'the start-up lines');
		await h.settle(s.p);
		const got = lines(await h.output(s.p));
		const labels = ['Vendor:         ', 'Renderer:       ', 'GL_Version:     ', 'GL_Extensions:  ', 'GLU_Version:    ', 'GLU_Extensions: '];
		labels.forEach((l, i) => assert.ok(got[i].startsWith(l), `line ${i + 1}: ${got[i]}`));
		assert.ok(got[2].length > 16, `GL_Version is empty: ${got[2]}`);
		assert.ok(got[4].length > 16, `GLU_Version is empty: ${got[4]}`);
		const names = ['GL_DOUBLEBUFFER', 'GL_STEREO', 'GL_AUX_BUFFERS', 'GL_RED_BITS', 'GL_GREEN_BITS', 'GL_BLUE_BITS', 'GL_ALPHA_BITS',
			'GL_DEPTH_BITS', 'GL_STENCIL_BITS', 'GL_ACCUM_RED_BITS', 'GL_ACCUM_GREEN_BITS', 'GL_ACCUM_BLUE_BITS', 'GL_ACCUM_ALPHA_BITS'];
		names.forEach((n, i) => assert.match(got[6 + i], new RegExp(`^${n}: [0-9]+$`), `line ${7 + i}`));
		/* WebGL knows none of these: they print 0 (and leave the error). */
		for (const i of [0, 1, 2, 9, 10, 11, 12])
			assert.equal(got[6 + i], `${names[i]}: 0`);
		for (const i of [3, 4, 5])
			assert.equal(got[6 + i], `${names[i]}: 8`);
		assert.equal(got[19], 'reshape 480x360');
		/* The first display names what the report left pending, once. */
		assert.deepEqual(got.slice(20), ['GL_INVALID_ENUM']);
		assert.ok((await h.output(s.p)).endsWith('\n'), 'the output ends its last line');
		await expectScene(s, 'the empty scene');
		await finish(s);
	});

	test('clicks add markers, then the circle follows every new point; clicks print nothing', async () => {
		const s = await start();
		await h.settle(s.p);
		const before = await h.output(s.p);
		for (const [c, r] of POINTS.six) {
			await addPoint(s, c, r);
			await expectScene(s, `click ${s.edits.length}`);
		}
		await expectUnchanged(s, before, 'running', 'the clicks');
		await finish(s);
	});

	test('a middle and a right click on nothing add nothing', { skip: h.lacks('otherButtons') }, async () => {
		const s = await startWith(POINTS.six);
		await h.settle(s.p);
		const before = await h.output(s.p);
		await h.click(s.p, 60, 60, 'middle');
		await h.click(s.p, 420, 300, 'right');
		await expectUnchanged(s, before, 'running', 'middle and right clicks');
		await finish(s);
	});

	test('a press within five pixels picks, and the drag moves the point and the circle at every step', async () => {
		const s = await startWith(POINTS.four);
		/* (3, 2) in scene units from point 1 (320, 180): row 180 - 2 */
		await drag(s, 1, 323, 178, [[330, 190], [350, 205], [400, 250], [470, 300], [479, 359]], 'drag of point 1');
		await expectScene(s, 'after the release');
		/* after the release, moving does nothing */
		const out = await h.output(s.p);
		await h.move(s.p, 200, 200);
		await h.move(s.p, 210, 150);
		await expectUnchanged(s, out, 'running', 'motion after the release');
		/* a press six away adds instead of picking: (6, 0) from point 0 */
		await addPoint(s, 166, 180);
		await expectScene(s, 'press at distance 6');
		await finish(s);
	});

	/* DEL, and the keypad's Delete (Num Lock off) as the same command: the
	 * key event the page saw is checked, so that the second really is the
	 * keypad's key. */
	const DELETE_KEYS = [
		{ name: 'DEL', chord: 'Delete', event: { key: 'Delete', code: 'Delete', location: 0 } },
		{ name: 'the keypad\'s Delete', chord: 'KeypadDelete', event: { key: 'Delete', code: 'NumpadDecimal', location: 3 } },
	];
	for (const del of DELETE_KEYS) {
		test(`${del.name} deletes the picked point, then the one that moved into its index, then the last`, async () => {
			const s = await start();
			await h.recordKeys(s.p);
			for (const [c, r] of POINTS.arc)
				await addPoint(s, c, r);
			await expectScene(s, 'five points');
			/* pick point 1 with a press and release on it */
			await h.click(s.p, 200, 110);
			s.edits.push('select:1');
			let from = lines(await h.output(s.p)).length;
			for (let n = 5; n >= 1; n--) {
				await h.key(s.p, del.chord);
				if (n === 5)
					assert.deepEqual((await h.keysSeen(s.p)).map(({ key, code, location }) => ({ key, code, location })), [del.event], `the key ${del.chord} sent`);
				s.edits.push('delete');
				const want = await expectScene(s, `DEL with ${n} points`);
				const index = want.deleted[want.deleted.length - 1];
				await waitLine(s, from, `Borrado el punto ${index}`);
				from = lines(await h.output(s.p)).length;
			}
			assert.deepEqual(modelPicture(W, H, s.edits).deleted, [1, 1, 1, 1, 0]);
			/* DEL with no points: the count stays 0, the scene empty */
			await h.key(s.p, del.chord);
			await h.settle(s.p);
			await expectScene(s, 'DEL on the empty scene');
			await addPoint(s, 240, 180);
			await expectScene(s, 'a point after the empty DEL');
			await finish(s);
		});
	}

	/* Where the focus was before a click on the canvas: the click takes it
	 * (the canvas shows it, and keys then go to it), and DEL deletes. */
	const FOCUS_BEFORE = [
		{ name: 'the page\'s text', selector: '#keys', focus: 'body' },
		{ name: 'the output', selector: '#output', focus: 'output' },
	];
	for (const before of FOCUS_BEFORE) {
		test(`a click on the canvas after one on ${before.name} takes the focus, and DEL then deletes`, async () => {
			const s = await startWith(POINTS.three.slice(0, 2));
			await h.clickElement(s.p, before.selector);
			assert.equal(await h.focused(s.p), before.focus, `the focus after a click on ${before.name}`);
			await h.recordKeys(s.p);
			await addPoint(s, 240, 80);
			await expectScene(s, 'the click on the canvas');
			assert.equal(await h.focused(s.p), 'canvas', 'the focus after the click on the canvas');
			const from = lines(await h.output(s.p)).length;
			await h.key(s.p, 'Delete');
			s.edits.push('delete');
			await expectScene(s, 'DEL after the click');
			await waitLine(s, from, 'Borrado el punto 2');
			assert.deepEqual((await h.keysSeen(s.p)).map(({ to, prevented }) => ({ to, prevented })), [{ to: 'canvas', prevented: true }], 'where the key went');
			await finish(s);
		});
	}

	/* Lines the program writes are shown as text, whatever they hold:
	 * #output holds its blocks of lines (div elements) with text in them,
	 * never markup parsed into elements. */
	test('#output shows a line with markup in it as text, never as elements', async () => {
		const s = await start();
		await h.waitFor(async () => lines(await h.output(s.p)).includes('GL_INVALID_ENUM'), PICTURE_MS, 'the start-up lines');
		const before = await h.output(s.p);
		const LINES = ['<b>bold</b>', '<img src="x" onerror="window.orbelanzaRan = 1">', 'a &amp; b &lt;c&gt; & <', '<script>window.orbelanzaRan = 2</script>', '</pre><p>after</p>'];
		/* through the program's standard output (Emscripten's out) */
		await h.evaluate(s.p, (list) => list.forEach((l) => out(l)), LINES);
		await h.settle(s.p);
		assert.equal(await h.output(s.p), before + LINES.map((l) => `${l}\n`).join(''), 'the text of #output');
		const markup = await h.evaluate(s.p, () => {
			const output = document.getElementById('output');
			return [...output.querySelectorAll('*')].filter((e) => e.parentNode !== output || e.tagName !== 'DIV' ||
										[...e.childNodes].some((n) => n.nodeType !== Node.TEXT_NODE))
				.map((e) => e.outerHTML);
		});
		assert.deepEqual(markup, [], 'elements in #output besides its blocks of text');
		assert.equal(await h.evaluate(s.p, () => window.orbelanzaRan), undefined, 'markup in a line ran');
		await finish(s);
	});

	test('markers partly outside the window at all four edges', async () => {
		const s = await start();
		await addPoint(s, 0, 180); /* x = 0 */
		await addPoint(s, W - 1, 100); /* x = W - 1 */
		await addPoint(s, 240, 0); /* top row: y = H */
		await addPoint(s, 300, H - 1); /* bottom row: y = 1 */
		await expectScene(s, 'points on the edge rows and columns');
		await drag(s, 0, 0, 180, [[-1, 180]], 'to x = -1');
		await drag(s, 1, W - 1, 100, [[W, 100]], 'to x = W');
		await drag(s, 3, 300, H - 1, [[300, H], [300, H + 1]], 'to y = 0, then y = -1');
		await drag(s, 2, 240, 0, [[241, 0]], 'along the top row');
		await expectScene(s, 'all four edges');
		await finish(s);
	});

	/* The canvas's corner pixels are the program's, as the window's are
	 * on the desktop: the frame's resize grip sits in its padding, past
	 * the bottom-right one, and must not cover it. */
	test('a click on each corner pixel of the canvas adds a point there', async () => {
		const s = await start();
		for (const [c, r] of [[0, 0], [W - 1, 0], [0, H - 1], [W - 1, H - 1]]) {
			await addPoint(s, c, r);
			await expectScene(s, `a click on the corner pixel (${c}, ${r})`);
		}
		await finish(s);
	});

	test('500 points fill the scene: a press on nothing then does nothing, DEL makes room', async () => {
		const s = await start();
		for (let i = 0; i < 500; i++)
			await addPoint(s, 40 + 8 * (i % 50), 100 + 8 * Math.floor(i / 50));
		await expectScene(s, '500 points');
		await h.settle(s.p);
		const before = await h.output(s.p);
		await h.click(s.p, 240, 300);
		await h.click(s.p, 100, 40);
		await expectUnchanged(s, before, 'running', 'presses with the scene full');
		const from = lines(before).length;
		await h.key(s.p, 'Delete');
		s.edits.push('delete');
		await expectScene(s, 'DEL at 500');
		await waitLine(s, from, 'Borrado el punto 499');
		await addPoint(s, 240, 300);
		await expectScene(s, 'room for one again');
		await finish(s);
	});

	/* Drags the frame's corner by (dx, dy) and waits for the canvas to
	 * settle at its new size (the drag passes through others), which must
	 * have changed on the sides asked, in the direction asked, and no other;
	 * then expects its reshape line and the scene at that size. */
	async function resizeFrame(s, dx, dy) {
		const from = lines(await h.output(s.p)).length;
		const old = await h.canvasBox(s.p);
		await h.dragFrameCorner(s.p, dx, dy);
		let last = null;
		const box = await h.waitFor(async () => {
			await h.settle(s.p, 100);
			const b = await h.canvasBox(s.p);
			const same = last && b.width === last.width && b.height === last.height;
			last = b;
			return same && (b.width !== old.width) === (dx !== 0) && (b.height !== old.height) === (dy !== 0) ? b : null;
		}, PICTURE_MS, `the canvas to follow the frame (${dx}, ${dy}) from ${old.width}x${old.height}`);
		assert.ok(Math.sign(box.width - old.width) === Math.sign(dx) && Math.sign(box.height - old.height) === Math.sign(dy), `frame drag (${dx}, ${dy}) gave ${box.width}x${box.height}`);
		assert.deepEqual([box.cssWidth, box.cssHeight], [box.width, box.height], 'one canvas pixel per CSS pixel');
		/* the scene keeps its points, so their distance from the bottom */
		s.width = box.width;
		s.height = box.height;
		await waitLine(s, from, `reshape ${box.width}x${box.height}`);
		await expectScene(s, `after the resize to ${box.width}x${box.height}`);
	}

	/* Both sides, then one at a time: each change reaches the program. */
	test('a resize of the frame prints its reshape line and redraws the whole scene', async () => {
		const s = await startWith(POINTS.spread);
		for (const [dx, dy] of [[80, 60], [-160, -120], [60, 0], [0, -50], [-30, 0], [0, 70]])
			await resizeFrame(s, dx, dy);
		/* presses convert with the new height */
		await addPoint(s, 50, 20);
		await expectScene(s, 'a click after the resizes');
		await finish(s);
	});

	test('keys that are not commands do nothing', async () => {
		const s = await startWith(POINTS.three);
		await h.settle(s.p);
		const before = await h.output(s.p);
		const chords = ['a', 'Z', '1', 'Space', 'Enter', 'ArrowLeft', 'ArrowUp', 'Home', 'PageDown', 'Insert', 'Backspace',
			'F1', 'F4', 'F12', 'Shift+F4', 'Shift+Escape', 'Control+Escape', 'Alt+Escape', 'Shift+Alt+F4'];
		for (const chord of chords) {
			await h.key(s.p, chord);
			await expectUnchanged(s, before, 'running', `key ${chord}`);
		}
		/* the page still takes the commands */
		await h.key(s.p, 'Delete');
		s.edits.push('delete');
		await expectScene(s, 'DEL after the other keys');
		await waitLine(s, lines(before).length, 'Borrado el punto 2');
		await finish(s);
	});

	test('on a device pixel ratio of 2 each scene pixel is 2x2 crisp device pixels', { skip: h.lacksRatio(2) }, async () => {
		const s = await start(null, { scale: 2 });
		assert.equal(await h.devicePixelRatio(s.p), 2, 'the page\'s device pixel ratio');
		const box = await h.canvasBox(s.p);
		assert.deepEqual([box.width, box.height, box.cssWidth, box.cssHeight], [W, H, W, H], 'the scene\'s size in pixels and in CSS pixels');
		for (const [c, r] of POINTS.corner)
			await addPoint(s, c, r);
		const want = await expectScene(s, 'five points');
		await h.settle(s.p);
		const shot = await h.screenshotCanvas(s.p);
		assert.deepEqual([shot.width, shot.height], [2 * W, 2 * H], 'the screenshot of the canvas in device pixels');
		/* each 2x2 block one colour (no smoothing between scene pixels), and
		 * the blocks, one per scene pixel, the model's picture */
		const down = { width: W, height: H, rgb: Buffer.alloc(W * H * 3) };
		let blurred = 0;
		const where = [];
		for (let r = 0; r < H; r++) {
			for (let c = 0; c < W; c++) {
				const at = (dc, dr) => ((2 * r + dr) * shot.width + 2 * c + dc) * 3;
				const corner = shot.rgb.subarray(at(0, 0), at(0, 0) + 3);
				let d = 0;
				for (const [dc, dr] of [[1, 0], [0, 1], [1, 1]])
					for (let k = 0; k < 3; k++)
						d = Math.max(d, Math.abs(shot.rgb[at(dc, dr) + k] - corner[k]));
				if (d > want.tolerance && blurred++ < 8)
					where.push(`(${c},${r}) spread ${d}`);
				down.rgb.set(corner, (r * W + c) * 3);
			}
		}
		assert.equal(blurred, 0, `${blurred} blocks of 2x2 are not one colour: ${where.join('; ')}`);
		const diff = differences(down, want, want.tolerance);
		assert.equal(diff.count, 0, `the screen at 2x: ${diff.count} scene pixels differ from the model: ${diff.where}`);
		await finish(s);
	});

	/* The frame the context is lost in: as it starts, or resized to one
	 * wider than high or higher than wide first, with points near the right
	 * and the top edge (a view set up again with its sides swapped would
	 * leave them out). */
	const LOST_FRAMES = [
		{ name: 'at the start size', drag: null },
		{ name: 'after a resize to a wide frame', drag: [200, -160] },
		{ name: 'after a resize to a tall frame', drag: [-200, 60] },
	];
	for (const frame of LOST_FRAMES) {
		test(`a lost WebGL context ${frame.name} is survived: a click meanwhile counts, and the scene is back once it is`, async () => {
			const s = await start();
			if (frame.drag)
				await resizeFrame(s, ...frame.drag);
			const { width: w, height: h } = s;
			for (const [c, r] of [[Math.round(w / 3), Math.round(h / 2)], [w - 4, Math.round(h * 0.6)], [Math.round(w / 2), 3]])
				await addPoint(s, c, r);
			await expectScene(s, `three points at ${w}x${h}`);
			await lostAndRestored(s);
		});
	}

	/* Loses the context, adds a point meanwhile, restores it: the scene
	 * and the status come back, and editing goes on. */
	async function lostAndRestored(s) {
		const running = (await h.status(s.p)).text;
		await h.loseContext(s.p);
		const lost = await h.waitFor(async () => {
			const v = await h.status(s.p);
			return v.text !== running ? v : null;
		}, PICTURE_MS, 'the status to say the context is lost');
		assert.equal(lost.state, 'lost', `while lost: ${lost.text}`);
		assert.match(lost.text, /WebGL context was lost/, 'the status while lost');
		await addPoint(s, Math.round(s.width / 2), Math.round(s.height * 0.83));
		await h.settle(s.p);
		assert.equal((await h.status(s.p)).state, 'lost', `after a click while lost; console: ${s.p.console.join(' | ')}`);
		await h.restoreContext(s.p);
		await expectScene(s, 'after the restore');
		const back = await h.waitFor(async () => {
			const v = await h.status(s.p);
			return v.text === running ? v : null;
		}, PICTURE_MS, 'the status to say it is running again');
		assert.equal(back.state, 'running');
		/* and it goes on as before */
		await addPoint(s, Math.round(s.width / 4), Math.round(s.height * 0.72));
		await expectScene(s, 'a click after the restore');
		const [x0, y0] = s.edits.find((e) => e.startsWith('add:')).split(':').slice(1).map(Number);
		await drag(s, 0, x0, s.height - y0, [[x0 + 10, s.height - y0 + 10]], 'a drag after the restore');
		await finish(s);
	}

	/* A context the browser never gives back: after its 20 s of patience
	 * the page says so and stays failed.  The page keeps the patience to
	 * itself, so this waits it out (bounded). */
	test('a lost WebGL context that never comes back: after 20 s the status says the page failed', async () => {
		const s = await start();
		await addPoint(s, 160, 180);
		await expectScene(s, 'one point');
		const t0 = Date.now();
		await h.loseContext(s.p);
		/* 'lost' at once; then, after the patience, what the page gave
		 * up to */
		const st = await h.waitFor(async () => {
			const v = await h.status(s.p);
			return v.state !== 'running' && v.state !== 'lost' ? v : null;
		}, 30000, 'the status to give up on the context');
		const waited = Date.now() - t0;
		assert.equal(st.state, 'failed', `status: ${st.text}`);
		assert.match(st.text, /^The WebGL context was lost and the browser did not restore it\. Reload the page to start again\.$/);
		assert.ok(waited >= 19000, `gave up after ${waited} ms, before its 20 s`);
		await h.settle(s.p, 300);
		assert.deepEqual(await h.status(s.p), st, 'the status later');
		await finish(s);
	});

	/* A site with a file missing: the page says which, in words, and stays
	 * failed; nothing runs. */
	const MISSING = [
		{ file: 'orbelanza.wasm', text: /^Could not load the program's code, orbelanza\.wasm \(.+\)\. Is it next to this page on the server\?$/},
		{ file: 'orbelanza.js', text: /^Could not load the program, orbelanza\.js\. Is it next to this page on the server\?$/},
	];
	for (const missing of MISSING) {
		test(`without ${missing.file} the status says the page failed to load it`, async () => {
			const broken = await serve(SITE, { hide: [missing.file] });
			try {
				const p = await h.open(browser.session, broken.url);
				await h.expectRenderer(p);
				const st = await h.status(p);
				assert.equal(st.state, 'failed', `status: ${st.text}`);
				assert.match(st.text, missing.text);
				/* it stays so, and nothing ran */
				await h.settle(p, 500);
				assert.deepEqual(await h.status(p), st, 'the status later');
				assert.equal(await h.output(p), '', 'output');
				await h.closePage(p);
			} finally {
				await broken.close();
			}
		});
	}

	test('ESC ends the program with status 0, and input does nothing afterwards', async () => {
		const s = await startWith(POINTS.three);
		await h.key(s.p, 'Escape');
		const st = await h.waitFor(async () => {
			const v = await h.status(s.p);
			return v.state === 'ended' ? v : null;
		}, PICTURE_MS, 'the status to say ended');
		assert.equal(st.exitStatus, '0', `status: ${st.text}`);
		/* What the end leaves (Emscripten's GLUT shrinks the canvas as the
		 * window goes), then clicks, a drag, DEL, ESC and a frame resize:
		 * none may change the canvas, the output or the status. */
		await h.settle(s.p);
		const picture = await h.pixels(s.p);
		const out = await h.output(s.p);
		await h.click(s.p, 400, 300);
		await h.move(s.p, 160, 180);
		await h.down(s.p);
		await h.move(s.p, 100, 100);
		await h.up(s.p);
		await h.key(s.p, 'Delete');
		await h.key(s.p, 'Escape');
		await h.dragFrameCorner(s.p, 40, 30);
		await h.settle(s.p);
		const after = await h.pixels(s.p);
		assert.equal(differences(after, picture, 0).count, 0, 'the canvas changed after the end');
		assert.equal(await h.output(s.p), out, 'output after the end');
		assert.deepEqual(await h.status(s.p), st, 'the status after the end');
		await finish(s);
	});
});
