'use strict';
/*
 * The page on real screens: real device scale factors (the browser started
 * at that factor, never DevTools emulation) and the browser's own zoom,
 * changed after load and changed again; a frame taller than the largest
 * drawing buffer; the right button and a second pointer during a drag; a
 * press whose release never comes; the grip's room at the first size; the
 * program's code fetched once.  Presses go through the harness's one input
 * path (harness/input.js); what the program stored is read back through
 * the scene model (model.js) against the drawing buffer, and what the
 * screen shows through the browser's screenshot in device pixels.
 * ORBELANZA_WEB_CONFIG names the configuration (tests/web/run runs each in
 * turn).
 */
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');

const h = require('./harness');
const { CONFIG, useBrowser, start, finish, sceneY, addPoint, expectScene, lines, waitLine, PICTURE_MS } = require('./scene');

const browser = useBrowser();

/* The device scale factors a screen has, fractional ones included. */
const FACTORS = [1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 3];

/* The room the page keeps for an overlay scroll bar at the window's right
 * edge (web/page.js), in CSS pixels: WebKitGTK's takes presses 22 pixels
 * from the edge. */
const OVERLAY = 22;

/* ---- presses at device pixels ---------------------------------------------- */

/* Every pointerdown's position as the page got it, from now on (the
 * harness aims at CSS pixels; an engine may round them, and the press is
 * judged where it reached the page). */
async function recordPresses(p) {
	await h.evaluate(p, () => {
		if (!window.pressesSeen)
			window.addEventListener('pointerdown', (e) => window.pressesSeen.push([e.clientX, e.clientY, e.pointerType]), true);
		window.pressesSeen = [];
	});
}
const pressesSeen = (p) => h.evaluate(p, () => window.pressesSeen);

/* The device pixel a position in CSS pixels is in, at ratio.  A position
 * on a pixel's edge (Firefox gives a mouse's so) may be a float's hair
 * below it. */
const devicePixel = (css, ratio) => Math.floor(css * ratio + 1e-3);

/* Presses with the mouse at device pixels of the canvas: for each base
 * scene pixel, every offset (ox, oy) of [0, k] x [0, k] device pixels from
 * its corner, each at its own scene pixel 8 columns apart (farther than a
 * press picks).  Returns the edits the program must have made: each press
 * a point at the scene pixel its device pixel is painted in. */
async function pressDevicePixels(s, bases) {
	const b = await h.canvasBox(s.p);
	const k = Math.max(1, Math.round(b.ratio));
	const dev = { x: Math.round(b.left * b.ratio), y: Math.round(b.top * b.ratio) };
	await recordPresses(s.p);
	let n = 0;
	for (const [c0, r0] of bases) {
		for (let oy = 0; oy <= k; oy++) {
			for (let ox = 0; ox <= k; ox++) {
				const c = c0 + 8 * ox, r = r0 + 8 * oy;
				const x = dev.x + k * c + ox, y = dev.y + k * r + oy;
				await h.clickAt(s.p, (x + 0.5) / b.ratio, (y + 0.5) / b.ratio);
				n++;
			}
		}
	}
	const seen = await h.waitFor(async () => {
		const v = await pressesSeen(s.p);
		return v.length === n ? v : null;
	}, PICTURE_MS, `${n} presses to reach the page`);
	for (const [cx, cy] of seen) {
		const column = Math.floor((devicePixel(cx, b.ratio) - dev.x) / k);
		const row = Math.floor((devicePixel(cy, b.ratio) - dev.y) / k);
		s.edits.push(`add:${column}:${sceneY(s, row)}`);
	}
	return { k, presses: n };
}

/* What the screen shows of the canvas is the drawing buffer at k x k
 * device pixels a pixel: every device pixel the colour of the buffer's
 * pixel it belongs to, over the canvas's rows and columns in the viewport.
 * (The buffer itself is checked against the model by expectScene.) */
async function expectScreenIsBuffer(s, k, what) {
	await h.settle(s.p);
	const buffer = await h.pixels(s.p);
	const b = await h.canvasBox(s.p);
	const room = await h.evaluate(s.p, () => [document.documentElement.clientWidth, document.documentElement.clientHeight]);
	const unit = k / b.ratio;
	const columns = Math.min(buffer.width, Math.floor((room[0] - b.left) / unit));
	const rows = Math.min(buffer.height, Math.floor((room[1] - b.top) / unit));
	assert.ok(columns >= 100 && rows >= 100, `${what}: only ${columns}x${rows} of the canvas in the viewport`);
	const shot = await h.screenshotBox(s.p, { x: b.left, y: b.top, width: columns * unit, height: rows * unit });
	assert.deepEqual([shot.width, shot.height], [k * columns, k * rows], `${what}: the canvas's device pixels`);
	let off = 0;
	const where = [];
	for (let y = 0; y < shot.height; y++) {
		for (let x = 0; x < shot.width; x++) {
			const i = (y * shot.width + x) * 3, j = (Math.floor(y / k) * buffer.width + Math.floor(x / k)) * 3;
			const d = Math.abs(shot.rgb[i] - buffer.rgb[j]) + Math.abs(shot.rgb[i + 1] - buffer.rgb[j + 1]) + Math.abs(shot.rgb[i + 2] - buffer.rgb[j + 2]);
			if (d > 6 && off++ < 6)
				where.push(`(${x},${y}) ${shot.rgb.subarray(i, i + 3).join(',')} for ${buffer.rgb.subarray(j, j + 3).join(',')}`);
		}
	}
	assert.equal(off, 0, `${what}: ${off} device pixels on the screen are not their scene pixel's colour: ${where.join('; ')}`);
}

/* ---- the frame and the ratio --------------------------------------------------- */

/* The frame, the page's room, the scene and the program's last reshape. */
async function layout(s) {
	const v = await h.evaluate(s.p, () => {
		const f = document.getElementById('frame'), c = document.getElementById('canvas');
		const fr = f.getBoundingClientRect(), st = document.getElementById('stage').getBoundingClientRect();
		const style = getComputedStyle(f);
		return {
			ratio: devicePixelRatio,
			frameRight: fr.right + parseFloat(style.marginRight),
			stageRight: st.right,
			clientWidth: document.documentElement.clientWidth,
			scrollWidth: document.documentElement.scrollWidth,
			innerWidth,
			canvasCss: c.getBoundingClientRect().width,
			drawnWidth: c.width,
			scene: [Module.sceneWidth, Module.sceneHeight],
		};
	});
	const reshapes = lines(await h.output(s.p)).filter((l) => l.startsWith('reshape '));
	return {...v, lastReshape: reshapes[reshapes.length - 1], reshapes: reshapes.length };
}

/* The frame fits the page's column at this ratio, with the grip in it and
 * clear of an overlay scroll bar at the window's edge; the page does not
 * scroll sideways; the canvas is k / ratio CSS pixels a scene pixel; the
 * program was told the scene's size. */
function expectFits(l, what) {
	const k = Math.max(1, Math.round(l.ratio));
	assert.ok(l.frameRight <= l.stageRight + 0.5, `${what}: the frame (right edge ${l.frameRight}) leaves the page's column (${l.stageRight})`);
	assert.ok(l.frameRight <= l.innerWidth - OVERLAY + 0.5, `${what}: the grip (frame's right edge ${l.frameRight}) is under an overlay scroll bar of the ${l.innerWidth} px window`);
	assert.ok(l.scrollWidth <= l.clientWidth, `${what}: the page scrolls sideways (${l.scrollWidth} > ${l.clientWidth})`);
	assert.ok(Math.abs(l.canvasCss - (l.drawnWidth * k) / l.ratio) < 0.05, `${what}: the canvas is ${l.canvasCss} CSS pixels for ${l.drawnWidth} scene pixels at ratio ${l.ratio}`);
	assert.equal(l.lastReshape, `reshape ${l.scene[0]}x${l.scene[1]}`, `${what}: the last reshape line`);
}

/* The browser's own zoom, as its keys give it: the window of this run's
 * X server (tests/web/run starts one per configuration with a window, so
 * the browser's is the only one) focused, and the chord sent to it. */
function zoomKeys(s, chord) {
	const cls = s.p.session.config.engine === 'chromium' ? 'chromium' : 'firefox';
	const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--class', cls], { encoding: 'utf8', timeout: 10000 }).trim().split('\n');
	const win = ids[ids.length - 1];
	execFileSync('xdotool', ['windowfocus', '--sync', win], { timeout: 10000 });
	execFileSync('xdotool', ['key', '--window', win, chord], { timeout: 10000 });
}

/* A new ratio by the browser's zoom keys, and the page's answer to it. */
async function changeRatio(s, chord) {
	const before = (await layout(s)).ratio;
	zoomKeys(s, chord);
	await h.waitFor(async () => (await layout(s)).ratio !== before, PICTURE_MS, `the ratio to change from ${before} (${chord})`);
	await h.settle(s.p, 300);
	return layout(s);
}

/* ---- the cases ------------------------------------------------------------------- */

describe(CONFIG, () => {
	for (const factor of FACTORS) {
		test(`at a real device scale factor of ${factor} every press lands in the scene pixel painted under it, each k x k device pixels`, { skip: h.lacksScale(factor) }, async (t) => {
			const session = await h.launch(CONFIG, { scale: factor });
			try {
				const s = await start(session, browser.server.url, t);
				const { k, presses } = await pressDevicePixels(s, [[20, 30], [201, 133]]);
				assert.equal(k, Math.max(1, Math.round(factor)), `factor ${factor}: k`);
				await expectScene(s, `factor ${factor}: ${presses} presses at device pixels, in the drawing buffer`);
				await expectScreenIsBuffer(s, k, `factor ${factor}`);
				await finish(s);
			} finally {
				await h.close(session);
			}
		});
	}

	test('the ratio changed after load, again and again: the frame refits, the program reshapes, presses land under the pointer', { skip: h.lacks('zoomChangesRatio') }, async (t) => {
		/* Zoom comes from the browser's window; BiDi's and DevTools'
		 * emulated ratios change devicePixelRatio but tell the page
		 * nothing (no resolution query changes, no resize), as no screen
		 * does. */
		if (!browser.session.config.display) {
			t.skip('headless Chromium has no window whose keys zoom');
			return;
		}
		const s = await start(browser.session, browser.server.url, t);
		try {
			await zoomCase(s);
		} finally {
			/* the browser keeps a site's zoom for its next pages */
			if (s.p.session.config.display && (await layout(s)).ratio !== 1)
				await changeRatio(s, 'ctrl+0');
		}
		await finish(s);
	});

	async function zoomCase(s) {
		expectFits(await layout(s), 'at load');
		/* zoomed in until a scene pixel is 2 device pixels (150 %): 480
		 * columns no longer fit in a 1000 pixel window; every step is a
		 * change the page follows */
		let l;
		for (let i = 0; i < 6 && !(l && l.ratio >= 1.5); i++) {
			l = await changeRatio(s, 'ctrl+plus');
			expectFits(l, `change ${i + 1} (ratio ${l.ratio})`);
		}
		assert.ok(l.scene[0] < 480, `at ratio ${l.ratio} the scene keeps ${l.scene[0]} columns, which do not fit`);
		s.width = l.scene[0];
		s.height = l.scene[1];
		const zoomedIn = await pressDevicePixels(s, [[30, 40], [150, 101]]);
		/* (What is painted is checked at real scale factors, in the case
		 * above: both engines' capture of a zoomed page is in CSS pixels,
		 * 657 wide for a 1000 pixel window at 150 %, not the screen's.) */
		await expectScene(s, `at ratio ${l.ratio}: ${zoomedIn.presses} presses at device pixels`);
		/* on up to 3 device pixels a scene pixel (250 to 300 %), then back
		 * down below 100 % */
		for (let i = 0; i < 8 && l.ratio < 2.5; i++) {
			l = await changeRatio(s, 'ctrl+plus');
			expectFits(l, `zoomed in to ratio ${l.ratio}`);
		}
		assert.ok(l.ratio >= 2.5, `zoomed in: ratio ${l.ratio}`);
		const wide = l.scene[0];
		/* back to 100 %, then out to 50 % (Chromium: 90, 80, 75, 67, 50;
		 * Firefox: 90, 80, 67, 50) */
		l = await changeRatio(s, 'ctrl+0');
		expectFits(l, `back to ratio ${l.ratio}`);
		for (let i = 0; i < 6 && l.ratio > 0.51; i++) {
			l = await changeRatio(s, 'ctrl+minus');
			expectFits(l, `zoomed out to ratio ${l.ratio}`);
		}
		assert.ok(Math.abs(l.ratio - 0.5) < 0.01, `50 %: ratio ${l.ratio}`);
		assert.equal(l.scene[0], wide, 'zoomed out, the scene keeps its size');
		/* the zooms in narrowed the scene again: the model's window too */
		s.width = l.scene[0];
		s.height = l.scene[1];
		await expectScene(s, `at ratio ${l.ratio}, the zooms' reshapes redrawn`);
		/* (away from the points above: a press near one picks it) */
		const zoomedOut = await pressDevicePixels(s, [[200, 20], [90, 250]]);
		await expectScene(s, `at ratio ${l.ratio}: ${zoomedOut.presses} presses at device pixels`);
	}

	test('a frame taller than the largest drawing buffer: the canvas is its bottom rows, and presses land in them under the pointer', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		/* the largest drawing buffer's height, as the program caps the
		 * canvas at it: the limit the context gives */
		const limit = await h.evaluate(s.p, () => {
			const gl = Module.ctx;
			return Math.min(gl.getParameter(gl.MAX_VIEWPORT_DIMS)[1], gl.getParameter(gl.MAX_RENDERBUFFER_SIZE));
		});
		const width = 300, height = limit + 700;
		const from = lines(await h.output(s.p)).length;
		/* the frame's size as its grip would set it */
		await h.evaluate(s.p, ([w, hh]) => {
			const f = document.getElementById('frame');
			f.style.width = `${w}px`;
			f.style.height = `${hh}px`;
		}, [width, height]);
		await waitLine(s, from, `reshape ${width}x${height}`);
		/* the canvas at the frame's bottom, scrolled into view */
		await h.evaluate(s.p, () => document.getElementById('canvas').scrollIntoView({ block: 'start' }));
		await h.settle(s.p);
		const b = await h.canvasBox(s.p);
		assert.deepEqual([b.width, b.height], [width, limit], 'the canvas: the drawn part');
		/* The drawn part is the window's bottom rows: a window as tall as
		 * the drawn part is their model, with y up from its bottom. */
		s.width = b.width;
		s.height = b.height;
		for (const [c, r] of [[40, 12], [200, 300], [120, 500]])
			await addPoint(s, c, r);
		await expectScene(s, 'three points, in the canvas');
		await finish(s);
	});

	test('orbelanza.wasm is fetched once', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		assert.equal(await h.evaluate(s.p, () => performance.getEntriesByType('resource').filter((e) => /\/orbelanza\.wasm$/.test(e.name)).length), 1,
			'orbelanza.wasm fetched once');
		await finish(s);
	});

	test('the right button does nothing on the canvas: no context menu, and a drag goes on through it', { skip: h.lacks('otherButtons') }, async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		await h.evaluate(s.p, () => {
			window.menus = [];
			/* after the page's own listener (capture, on the window) */
			window.addEventListener('contextmenu', (e) => window.menus.push([e.target.id, e.defaultPrevented]));
		});
		await addPoint(s, 100, 100);
		await h.click(s.p, 300, 200, 'right');
		await expectScene(s, 'a right click beside the point');
		/* a drag of the point, with a right click in the middle of it */
		const st = h.stream(s.p);
		const a = await h.at(s.p, 100, 100), m = await h.at(s.p, 150, 130), e = await h.at(s.p, 220, 160);
		await st.move(a.x, a.y);
		await st.down('left');
		await st.move(m.x, m.y);
		await st.down('right');
		await st.up('right');
		await st.move(e.x, e.y);
		await st.up('left');
		await st.flush();
		s.edits.push('select:0', `move:0:220:${sceneY(s, 160)}`);
		await expectScene(s, 'the point dragged through a right click');
		const menus = await h.evaluate(s.p, () => window.menus);
		assert.ok(menus.length >= 1 && menus.every(([, prevented]) => prevented), `the context menus asked for: ${JSON.stringify(menus)}`);
		assert.equal((await h.status(s.p)).state, 'running', 'the page runs on');
		await finish(s);
	});

	test('a right click during a finger drag adds nothing; a press whose release never comes does not lock the page', { skip: h.lacks('touch', 'otherButtons') }, async (t) => {
		const caps = browser.session.engine.capabilities;
		const s = await start(browser.session, browser.server.url, t, caps.touchEmulation ? { touch: true } : undefined);
		/* a finger picks a point and drags it; the mouse's right button
		 * meanwhile is a second pointer, and does nothing */
		await addPoint(s, 100, 120);
		await h.touchStart(s.p, 1, 100, 120);
		await h.touchMove(s.p, 1, 140, 150);
		await h.click(s.p, 300, 220, 'right');
		await h.touchMove(s.p, 1, 180, 170);
		await h.touchEnd(s.p, 1);
		s.edits.push('select:0', `move:0:180:${sceneY(s, 170)}`);
		await expectScene(s, 'a finger drag with a right click in it');
		await h.stream(s.p).release();

		/* A press whose release never comes (WebKit's driver sends none
		 * after a pen's tap; here a finger that is never lifted, which
		 * every engine's driver gives): it holds the page while it is
		 * fresh, and a mouse press a while later ends it and acts. */
		await h.touchStart(s.p, 2, 300, 60);
		s.edits.push(`add:300:${sceneY(s, 60)}`);
		await expectScene(s, 'the finger\'s press');
		await new Promise((r) => setTimeout(r, 1500));
		await addPoint(s, 60, 300);
		await expectScene(s, 'a mouse press after the finger\'s lost release');
		await h.touchEnd(s.p, 2);
		await h.settle(s.p);
		await expectScene(s, 'the finger\'s late release changes nothing');
		await finish(s);
	});

	for (const viewport of [{ width: 360, height: 640 }, { width: 500, height: 400 }, { width: 420, height: 500 }]) {
		test(`the first size leaves the grip its room in a ${viewport.width}x${viewport.height} window, clear of an overlay scroll bar, and the grip resizes`, { skip: h.lacksViewport(viewport.width) }, async (t) => {
			const s = await start(browser.session, browser.server.url, t, { viewport });
			const l = await layout(s);
			expectFits(l, `${viewport.width}x${viewport.height}`);
			assert.ok(l.scene[0] < 480, `${viewport.width} px wide: the first size ${l.scene[0]} columns`);
			const from = lines(await h.output(s.p)).length;
			await h.dragFrameCorner(s.p, -30, -20);
			await h.waitFor(async () => lines(await h.output(s.p)).slice(from).some((x) => x.startsWith('reshape ')), PICTURE_MS,
				'a reshape from the grip');
			const after = await layout(s);
			assert.ok(after.scene[0] < l.scene[0] && after.scene[1] < l.scene[1], `the grip made ${after.scene} of ${l.scene}`);
			await finish(s);
		});
	}
});
