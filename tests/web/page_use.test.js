'use strict';
/*
 * The page as people use it, end to end in a real browser: a phone's viewport and a large zoom, device pixel ratios and
 * zooms of every kind, a frame larger than the largest drawing buffer, a
 * strict Content-Security-Policy, the readout of the scene in words, and
 * axe-core's accessibility rules.  Pictures are compared with the scene
 * model (model.js, through scene.js); ORBELANZA_WEB_CONFIG names the
 * configuration of the harness (tests/web/run runs each in turn).
 */
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const h = require('./harness');
const { modelPicture, differences } = require('./model');
const { serve, POLICY } = require('./harness/server');
const { CONFIG, SITE, useBrowser, start, finish, sceneY, addPoint, expectScene, lines, waitLine, PICTURE_MS } = require('./scene');

const W = 480, H = 360; /* the scene's size at start */

const browser = useBrowser();

async function readout(p) {
	return h.evaluate(p, () => document.getElementById('readout').textContent);
}

async function waitReadout(s, text) {
	let last;
	try {
		await h.waitFor(async () => (last = await readout(s.p)) === text, PICTURE_MS, 'the readout');
	} catch {
		assert.equal(last, text, 'the readout');
	}
}

/* Each k x k block of a device-pixel screenshot one colour, and the
 * blocks, one per scene pixel, the model's picture. */
function expectBlocks(shot, k, want, what) {
	const down = { width: want.width, height: want.height, rgb: Buffer.alloc(want.width * want.height * 3) };
	let blurred = 0;
	const where = [];
	for (let r = 0; r < want.height; r++) {
		for (let c = 0; c < want.width; c++) {
			const at = (dc, dr) => ((k * r + dr) * shot.width + k * c + dc) * 3;
			const corner = shot.rgb.subarray(at(0, 0), at(0, 0) + 3);
			let d = 0;
			for (let dr = 0; dr < k; dr++)
				for (let dc = 0; dc < k; dc++)
					for (let i = 0; i < 3; i++)
						d = Math.max(d, Math.abs(shot.rgb[at(dc, dr) + i] - corner[i]));
			if (d > want.tolerance && blurred++ < 8)
				where.push(`(${c},${r}) spread ${d}`);
			down.rgb.set(corner, (r * want.width + c) * 3);
		}
	}
	assert.equal(blurred, 0, `${what}: ${blurred} blocks of ${k}x${k} are not one colour: ${where.join('; ')}`);
	const diff = differences(down, want, want.tolerance);
	assert.equal(diff.count, 0, `${what}: ${diff.count} scene pixels on the screen differ from the model: ${diff.where}`);
}

/* ---- the cases ------------------------------------------------------------ */

describe(CONFIG, () => {
	/* The page in less room than 480 CSS pixels: a phone, and a 1000 px
	 * window at 200 % zoom (the same CSS viewport as a 500 px window at a
	 * device pixel ratio of 2, which is how both drivers set it). */
	const ROOMS = [
		{ name: 'a phone, 360x640 at ratio 3', viewport: { width: 360, height: 640 }, scale: 3, mobile: true },
		{ name: '200 % zoom of a 1000x800 window', viewport: { width: 500, height: 400 }, scale: 2 },
	];
	for (const room of ROOMS) {
		test(`${room.name}: no sideways scroll, the frame fits, the reshape line says its size, the grip works`, { skip: h.lacksRatio(room.scale) }, async (t) => {
			const options = { viewport: room.viewport, scale: room.scale, mobile: room.mobile && browser.session.engine.capabilities.mobileEmulation };
			const s = await start(browser.session, browser.server.url, t, options);
			const fit = await h.evaluate(s.p, () => ({
				scroll: document.documentElement.scrollWidth,
				client: document.documentElement.clientWidth,
				frameRight: document.getElementById('frame').getBoundingClientRect().right,
			}));
			assert.ok(fit.scroll <= fit.client, `the page is ${fit.scroll} px wide in a viewport of ${fit.client}`);
			assert.ok(fit.frameRight <= fit.client, `the frame (and its grip) ends at ${fit.frameRight}, past ${fit.client}`);
			assert.ok(s.width < W && s.width > 200, `the first size is ${s.width}x${s.height}`);
			await h.waitFor(async () => lines(await h.output(s.p)).length >= 20, PICTURE_MS, 'the start-up lines');
			const out = lines(await h.output(s.p));
			assert.deepEqual(out.filter((l) => l.startsWith('reshape ')), [`reshape ${s.width}x${s.height}`], 'the reshape lines');
			for (const [c, r] of [[40, 60], [s.width - 40, 100], [s.width >> 1, 300]])
				await addPoint(s, c, r);
			await expectScene(s, 'three points in the smaller frame');
			/* the grip is on the page: dragging it shrinks the scene */
			const from = out.length;
			await h.dragFrameCorner(s.p, -40, -30);
			const b = await h.waitFor(async () => {
				const v = await h.canvasBox(s.p);
				return v.width < s.width && v.height < s.height ? v : null;
			}, PICTURE_MS, 'the canvas to follow the grip');
			await h.settle(s.p, 300);
			const settled = await h.canvasBox(s.p);
			assert.ok(settled.width <= b.width && settled.height <= b.height);
			s.width = settled.width;
			s.height = settled.height;
			await waitLine(s, from, `reshape ${s.width}x${s.height}`);
			await expectScene(s, 'after the grip');
			await finish(s);
		});
	}

	/* Device pixel ratios, and browser zooms (a zoom of z on a screen of
	 * ratio 1 is ratio z with a CSS viewport z times smaller, which is how
	 * both drivers set it).  k is the whole number of device pixels each
	 * scene pixel takes (page.js: the ratio rounded, at least 1). */
	const RATIOS = [
		...[0.9, 1, 1.1, 1.25, 1.5, 2, 2.5, 3].map((r) => ({ name: `ratio ${r}`, scale: r, viewport: { width: 1000, height: 800 } })),
		...[0.9, 1.1, 1.25].map((z) => ({ name: `zoom ${Math.round(z * 100)} %`, scale: z, viewport: { width: Math.round(1000 / z), height: Math.round(800 / z) } })),
	];
	for (const row of RATIOS) {
		test(`${row.name}: whole device pixels per scene pixel, on a whole device pixel, every click under the pointer`, { skip: h.lacksRatio(row.scale) }, async (t) => {
			const s = await start(browser.session, browser.server.url, t, { scale: row.scale, viewport: row.viewport });
			const ratio = await h.evaluate(s.p, () => devicePixelRatio);
			assert.ok(Math.abs(ratio - row.scale) < 1e-3, `the page's ratio is ${ratio}`);
			const k = Math.max(1, Math.round(ratio));
			const b = await h.canvasBox(s.p);
			assert.deepEqual([b.width, b.height], [W, H], 'the scene\'s size');
			const near = (v) => Math.abs(v - Math.round(v)) < 0.02;
			assert.ok(near(b.left * ratio) && near(b.top * ratio), `the canvas starts at device (${b.left * ratio}, ${b.top * ratio})`);
			assert.ok(Math.abs(b.cssWidth * ratio - k * W) < 0.02 && Math.abs(b.cssHeight * ratio - k * H) < 0.02,
				`the canvas is ${b.cssWidth * ratio}x${b.cssHeight * ratio} device pixels, not ${k * W}x${k * H}`);
			/* Clicks at whole CSS pixels (mouse events may carry no
			 * fraction), each well inside one scene pixel's device pixels,
			 * so that no rounding of the page's own moves it to the next;
			 * the point must then be in the scene pixel under the pointer.
			 * Where a scene pixel is a whole number of CSS pixels (k equal
			 * to the ratio) every whole CSS pixel is at the same place in
			 * its scene pixel, a corner, where the page's sums are exact. */
			const left = Math.round(b.left * ratio), top = Math.round(b.top * ratio);
			const under = (css, start) => {
				const at = (css * ratio - start) / k;
				const f = at - Math.floor(at);
				if (f > 0.05 && f < 0.95)
					return Math.floor(at);
				return k === ratio ? Math.round(at) : null;
			};
			const inside = (from, start) => {
				for (let css = from; css < from + 2 * k + 2; css++)
					if (under(css, start) !== null)
						return [css, under(css, start)];
				assert.fail(`no whole CSS pixel inside a scene pixel from ${from} at ratio ${ratio}`);
			};
			const clicks = [];
			for (const [x0, y0] of [[40, 30], [200, 310], [430, 120], [300, 200], [101, 57], [5, 350], [470, 5]]) {
				const [x, c] = inside(Math.round(b.left + x0 * b.cssWidth / W), left);
				const [y, r] = inside(Math.round(b.top + y0 * b.cssHeight / H), top);
				clicks.push([x, y, c, r]);
			}
			for (const [x, y, c, r] of clicks) {
				await h.clickAt(s.p, x, y);
				s.edits.push(`add:${c}:${sceneY(s, r)}`);
			}
			const want = await expectScene(s, `${clicks.length} clicks`);
			await h.settle(s.p);
			const shot = await h.screenshotCanvas(s.p);
			assert.deepEqual([shot.width, shot.height], [k * W, k * H], 'the screenshot of the canvas in device pixels');
			expectBlocks(shot, k, want, 'the screen');
			await finish(s);
		});
	}

	/* At ratio 1: the screen's pixels are the scene's units. */
	test('a frame larger than the largest drawing buffer: one scene unit per pixel, the rest background, clicks under the pointer', { skip: h.lacksRatio(1) }, async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		/* the browser's largest drawing buffer width, found with a canvas of
		 * the test's own: the widest whose drawing buffer is as wide (past
		 * it Chromium gives less, Firefox halves it).  One canvas, its width
		 * changed: WebKit counts every context made, lost or not, and past
		 * 16 takes the oldest, the program's, away for good */
		const limit = await h.evaluate(s.p, () => {
			const c = document.createElement('canvas');
			c.height = 8;
			const gl = c.getContext('webgl');
			const fits = (w) => {
				c.width = w;
				return gl.drawingBufferWidth === w;
			};
			let lo = 1, hi = 1 << 17;
			while (hi - lo > 1) {
				const mid = (lo + hi) >> 1;
				if (fits(mid))
					lo = mid;
				else
					hi = mid;
			}
			gl.getExtension('WEBGL_lose_context').loseContext();
			return lo;
		});
		assert.ok(limit >= 4096 && limit < 1 << 17, `the drawing buffer's limit: ${limit}`);
		const width = limit + 1500, height = 120;
		const from = lines(await h.output(s.p)).length;
		await h.setFrameSize(s.p, width, height);
		await waitLine(s, from, `reshape ${width}x${height}`);
		const b = await h.canvasBox(s.p);
		assert.deepEqual([b.width, b.height, b.cssWidth, b.cssHeight], [limit, height, limit, height], 'the canvas: the drawn part, one CSS pixel per pixel');
		/* The drawn part is the window's left columns, each one scene unit:
		 * the model of a window as wide as the drawn part shows them (no
		 * wider one is needed, nor is one past 16384 columns made). */
		s.width = limit;
		s.height = height;
		for (const [c, r] of [[100, 60], [300, 20], [500, 100]])
			await addPoint(s, c, r);
		await expectScene(s, 'three points, in the canvas');
		/* on the screen, the canvas's first columns: not stretched */
		await h.settle(s.p);
		await expectScene(s, 'three points, on the screen', () => h.screenshotBox(s.p, { x: b.left, y: b.top, width: 640, height }));
		/* past the limit, in the frame: the background */
		await h.evaluate(s.p, (x) => window.scrollTo(x, 0), Math.round(b.left + limit - 200));
		await h.settle(s.p);
		const c = await h.box(s.p, 'canvas');
		const past = await h.screenshotBox(s.p, { x: Math.round(c.right + 10), y: Math.round(c.top), width: 400, height });
		const want = modelPicture(40, 40, []);
		const blank = { width: past.width, height: past.height, rgb: Buffer.alloc(past.rgb.length) };
		for (let i = 0; i < blank.rgb.length; i += 3)
			blank.rgb.set(want.background, i);
		const diff = differences(past, blank, want.tolerance);
		assert.equal(diff.count, 0, `past the limit: ${diff.count} pixels are not the background: ${diff.where}`);
		await finish(s);
	});

	test('under a strict Content-Security-Policy the page runs, resizes and reports nothing blocked', async (t) => {
		const strict = await serve(SITE, { csp: true });
		try {
			const res = await fetch(strict.url);
			assert.equal(res.headers.get('content-security-policy'), POLICY, 'the policy the server sends');
			const s = await start(browser.session, strict.url, t);
			for (const [c, r] of [[140, 180], [340, 180], [240, 80]])
				await addPoint(s, c, r);
			await expectScene(s, 'three points');
			/* the frame's grip, back and forth: the ResizeObserver may give
			 * the browser's loop notice, which is no failure */
			for (const [dx, dy] of [[60, 40], [-90, -70], [30, 30]])
				await h.dragFrameCorner(s.p, dx, dy);
			await h.settle(s.p, 300);
			const b = await h.canvasBox(s.p);
			s.width = b.width;
			s.height = b.height;
			await expectScene(s, `after the resizes, at ${b.width}x${b.height}`);
			assert.equal((await h.status(s.p)).state, 'running');
			const blocked = s.p.console.filter((l) => /Content.Security.Policy|Refused to|violates/i.test(l));
			assert.deepEqual(blocked, [], 'what the policy blocked');
			await finish(s);
		} finally {
			await strict.close();
		}
	});

	test('the readout says the points, the pick and the circle, or why there is none', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		await waitReadout(s, '0 points, none picked. No circle yet: it takes three points.');
		/* three on one line: no circle yet */
		for (const [c, r] of [[100, 300], [200, 300], [300, 300]])
			await addPoint(s, c, r);
		await waitReadout(s, '3 points, none picked. No circle yet: the points lie on one line.');
		await h.key(s.p, 'Delete');
		await h.key(s.p, 'Delete');
		await h.key(s.p, 'Delete');
		await waitReadout(s, '0 points, none picked. No circle yet: it takes three points.');
		/* three on the circle of centre (240, 180) and radius 100 (scene y
		 * up from the bottom: rows 180, 180, 280 are y 180, 180, 80) */
		for (const [c, r] of [[140, 180], [340, 180], [240, 280]])
			await addPoint(s, c, r);
		const circle = 'centre (240.00, 180.00), radius 100.00 scene pixels.';
		await waitReadout(s, `3 points, none picked. Circle: ${circle}`);
		/* pick point 2 and drag it onto the line of the other two: the
		 * last circle stays */
		await h.move(s.p, 240, 280);
		await h.down(s.p);
		await waitReadout(s, `3 points, point 2 picked. Circle: ${circle}`);
		await h.move(s.p, 240, 180);
		await waitReadout(s, `3 points, point 2 picked. The points lie on one line; the last circle stays: ${circle}`);
		await h.up(s.p);
		/* DEL of the pick, then of the last: fewer than three, no circle */
		await h.key(s.p, 'Delete');
		await waitReadout(s, '2 points, none picked. No circle: it takes three points.');
		await finish(s);
	});

	test('axe-core finds no serious or critical violation; the canvas, the log and the readout are named', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		for (const [c, r] of [[140, 180], [340, 180], [240, 280]])
			await addPoint(s, c, r);
		await waitReadout(s, '3 points, none picked. Circle: centre (240.00, 180.00), radius 100.00 scene pixels.');
		const roles = await h.evaluate(s.p, () => {
			const c = document.getElementById('canvas');
			const o = document.getElementById('output');
			const r = document.getElementById('readout');
			const a = document.getElementById('announce');
			return { canvas: [c.getAttribute('role'), c.getAttribute('aria-label')], output: [o.getAttribute('role'), o.getAttribute('aria-live')], readout: r.getAttribute('aria-live'), announce: a.getAttribute('aria-live') };
		});
		assert.ok(roles.canvas[0] && roles.canvas[1], `the canvas's role and name: ${roles.canvas}`);
		/* the output is a log read when asked, not line by line; the
		 * readout follows every step, and #announce says it once settled */
		assert.deepEqual(roles.output, ['log', 'off'], 'the output\'s role');
		assert.equal(roles.readout, null, 'the readout is no live region');
		assert.equal(roles.announce, 'polite', 'the announcements are a live region');
		const source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
		await h.runScript(s.p, source);
		const found = await h.evaluate(s.p, async () => {
			const r = await window.axe.run(document, { resultTypes: ['violations'] });
			return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')).join(', ') }));
		});
		const bad = found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
		assert.deepEqual(bad, [], `axe's serious and critical violations (all: ${JSON.stringify(found)})`);
		await finish(s);
	});
});
