'use strict';
/*
 * The page object: what a test reads of the page, through the engine's
 * evaluate and screenshot only.  The canvas's box and pixels, what the
 * screen shows (screenshots, cut in device pixels), #output, #status, the
 * renderer, the focus, the frame.  Input is input.js's.
 */
const { decodePng, cut } = require('./png');
const { waitFor, rendererFits } = require('./session');

/* fn: a function (sent as its source: it runs in the page, and sees
 * nothing of the test's but arg). */
async function evaluate(p, fn, arg) {
	return p.engine.evaluate(p.page, String(fn), arg);
}

/* A script's text (a library's, say) run in the page as a function body. */
async function runScript(p, text) {
	return p.engine.evaluate(p.page, `() => {\n${text}\n}`);
}

/* The canvas's box on the page, in CSS pixels, its backing store, and the
 * device pixel ratio. */
async function canvasBox(p) {
	return evaluate(p, () => {
		const c = document.getElementById('canvas');
		const r = c.getBoundingClientRect();
		return { left: r.left, top: r.top, width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height, ratio: devicePixelRatio };
	});
}

/* The canvas's pixels: { width, height, rgb } with rgb 3 bytes a pixel, top
 * row first, copied in the page through a 2D canvas (the drawing buffer is
 * kept, so this reads what the page draws). */
async function pixels(p) {
	const r = await evaluate(p, () => {
		const c = document.getElementById('canvas');
		const copy = document.createElement('canvas');
		copy.width = c.width;
		copy.height = c.height;
		const g = copy.getContext('2d', { willReadFrequently: true });
		g.drawImage(c, 0, 0);
		const d = g.getImageData(0, 0, c.width, c.height).data;
		const rgb = new Uint8Array((d.length / 4) * 3);
		for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
			rgb[j] = d[i];
			rgb[j + 1] = d[i + 1];
			rgb[j + 2] = d[i + 2];
		}
		let s = '';
		for (let i = 0; i < rgb.length; i += 0x8000)
			s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
		return { width: c.width, height: c.height, data: btoa(s) };
	});
	return { width: r.width, height: r.height, rgb: Buffer.from(r.data, 'base64') };
}

/* The browser's screenshot of the viewport, decoded: { width, height, rgb }
 * in device pixels. */
async function screenshot(p) {
	return decodePng(await p.engine.screenshot(p.page));
}

/* What the screen shows of a box of the viewport (CSS pixels, as
 * getBoundingClientRect gives them: { x, y, width, height }), in device
 * pixels: the viewport's screenshot cut from the device pixel nearest the
 * box's corner.  The whole viewport is taken, because a capture clipped at
 * a fraction of a CSS pixel is resampled.  Throws when the box is not all
 * in the viewport, or the screenshot is not the viewport's size. */
async function screenshotBox(p, clip) {
	const v = await evaluate(p, () => ({ width: document.documentElement.clientWidth, height: document.documentElement.clientHeight, inner: innerWidth, ratio: devicePixelRatio }));
	if (clip.x < 0 || clip.y < 0 || clip.x + clip.width > v.width + 1e-6 || clip.y + clip.height > v.height + 1e-6)
		throw new Error(`the box (${clip.x}, ${clip.y}) ${clip.width}x${clip.height} is not all in the ${v.width}x${v.height} viewport`);
	const shot = await screenshot(p);
	/* the screen's pixels a CSS pixel: the ratio, and the zoom of an
	 * engine whose zoom the ratio leaves out (WebKit's) */
	v.ratio *= p.engine.zoom ? p.engine.zoom(p.session.browser) : 1;
	/* the viewport in device pixels, with its scroll bar or without
	 * (Chromium's BiDi capture leaves it out), and Firefox drops a
	 * fraction of a pixel */
	const widths = [v.inner, v.width].map((w) => Math.round(w * v.ratio));
	if (!widths.some((w) => Math.abs(shot.width - w) <= 1))
		throw new Error(`${p.session.name}: the screenshot is ${shot.width}x${shot.height}, not the viewport's ${widths.join(' or ')} device pixels wide`);
	return cut(shot, {
		x: Math.round(clip.x * v.ratio),
		y: Math.round(clip.y * v.ratio),
		width: Math.round(clip.width * v.ratio),
		height: Math.round(clip.height * v.ratio),
	});
}

/* What the screen shows of the canvas, in device pixels (at a device pixel
 * ratio of 2, twice the canvas's size each way). */
async function screenshotCanvas(p) {
	const b = await canvasBox(p);
	return screenshotBox(p, { x: b.left, y: b.top, width: b.cssWidth, height: b.cssHeight });
}

/* Takes the program's WebGL context away, as a browser may, through
 * WEBGL_lose_context on that context (a canvas hands its one context back
 * to getContext), and resolves once the canvas has had its
 * webglcontextlost event; restoreContext(p) gives it back.  Throws when the
 * browser offers no such extension or no loss arrives within 5 s. */
async function loseContext(p) {
	const problem = await evaluate(p, () => new Promise((resolve) => {
		const c = document.getElementById('canvas');
		const gl = c.getContext('webgl');
		const ext = gl && gl.getExtension('WEBGL_lose_context');
		if (!ext) {
			resolve(gl ? 'no WEBGL_lose_context on the canvas\'s context' : 'the canvas has no WebGL 1 context');
			return;
		}
		window.orbelanzaLoseContext = ext;
		const timer = setTimeout(() => resolve('no webglcontextlost within 5 s of loseContext'), 5000);
		c.addEventListener('webglcontextlost', () => { clearTimeout(timer); resolve(null); }, { once: true });
		ext.loseContext();
	}));
	if (problem)
		throw new Error(`${p.session.name}: cannot lose the WebGL context: ${problem}`);
}

async function restoreContext(p) {
	await evaluate(p, () => window.orbelanzaLoseContext.restoreContext());
}

async function output(p) {
	return evaluate(p, () => document.getElementById('output').textContent);
}

/* { state, exitStatus, text } of #status. */
async function status(p) {
	return evaluate(p, () => {
		const s = document.getElementById('status');
		if (!s)
			return { state: null, exitStatus: null, text: '' };
		return {
			state: s.dataset.state || null,
			exitStatus: s.dataset.exitStatus === undefined ? null : s.dataset.exitStatus,
			text: s.textContent,
		};
	});
}

async function title(p) {
	return evaluate(p, () => document.title);
}

/* The renderer WebGL gives a probe canvas of the page's own (the product
 * canvas's context is the program's). */
async function renderer(p) {
	/* an engine whose WebGL names no renderer says what runs beneath it */
	const beneath = p.engine.rendererBeneath ? ` over ${p.engine.rendererBeneath(p.session.browser)}` : '';
	const name = await evaluate(p, () => {
		const gl = document.createElement('canvas').getContext('webgl');
		if (!gl)
			return null;
		const info = gl.getExtension('WEBGL_debug_renderer_info');
		const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
		const lose = gl.getExtension('WEBGL_lose_context');
		if (lose)
			lose.loseContext();
		return String(name);
	});
	return name === null ? null : name + beneath;
}

/* Throws unless the page's WebGL renderer is its configuration's; gives the
 * renderer's name. */
async function expectRenderer(p) {
	const r = await renderer(p);
	if (!rendererFits(p.session.name, r))
		throw new Error(`${p.session.name}: WebGL renderer is "${r}", not ${p.session.config.renderer}`);
	return r;
}

async function devicePixelRatio(p) {
	return evaluate(p, () => window.devicePixelRatio);
}

/* Records every keydown the page's window sees from now on, as it ended
 * (a listener on the window added after the program's, so it runs last):
 * keysSeen(p) gives them, and forgets them, as { key, code, location,
 * prevented, to }: whether the default was prevented, and the id (or tag
 * name, in lower case) of the element the key was sent to. */
async function recordKeys(p) {
	await evaluate(p, () => {
		window.orbelanzaKeys = [];
		window.addEventListener('keydown', (e) => window.orbelanzaKeys.push({
			key: e.key,
			code: e.code,
			location: e.location,
			prevented: e.defaultPrevented,
			to: e.target.id || e.target.tagName.toLowerCase(),
		}));
	});
}

async function keysSeen(p) {
	return evaluate(p, () => window.orbelanzaKeys.splice(0));
}

/* Lets the page run two animation frames and ms more, for checks that
 * something did not happen. */
async function settle(p, ms = 150) {
	await evaluate(p, () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
	await new Promise((r) => setTimeout(r, ms));
}

/* What has the keyboard's focus: the focused element's id, or its tag
 * name in lower case when it has none ('body'). */
async function focused(p) {
	return evaluate(p, () => {
		const e = document.activeElement;
		return e ? e.id || e.tagName.toLowerCase() : null;
	});
}

/* The page's scroll position, { x, y } in CSS pixels. */
async function scrollPosition(p) {
	return evaluate(p, () => ({ x: window.scrollX, y: window.scrollY }));
}

/* The box of the element with this id, in CSS pixels from the viewport's
 * corner: { left, top, right, bottom, width, height }. */
async function box(p, id) {
	return evaluate(p, (elementId) => {
		const r = document.getElementById(elementId).getBoundingClientRect();
		return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
	}, id);
}

/* The frame's box on the page and its content size (the scene's size the
 * page must follow): { right, bottom, width, height }. */
async function frameBox(p) {
	return evaluate(p, () => {
		const f = document.getElementById('frame');
		const b = f.getBoundingClientRect();
		const s = getComputedStyle(f);
		const px = (v) => parseFloat(v) || 0;
		return {
			right: b.right,
			bottom: b.bottom,
			width: Math.round(f.clientWidth - px(s.paddingLeft) - px(s.paddingRight)),
			height: Math.round(f.clientHeight - px(s.paddingTop) - px(s.paddingBottom)),
		};
	});
}

/* The frame's content size set as its resize grip would set it (CSS
 * pixels), for sizes a drag cannot reach: larger than the viewport. */
async function setFrameSize(p, width, height) {
	await evaluate(p, ([w, h]) => {
		const f = document.getElementById('frame');
		f.style.width = `${w}px`;
		f.style.height = `${h}px`;
	}, [width, height]);
}

/* What the page offers beyond the canvas: { deleteButton, endButton,
 * touch } with the buttons' centres (viewport CSS pixels) where the page
 * has them, and whether the canvas takes touches for itself (touch-action:
 * none, so that a touch drag on it neither scrolls nor zooms the page). */
async function pageFeatures(p) {
	return evaluate(p, () => {
		const centre = (id) => {
			const e = document.getElementById(id);
			if (!e)
				return null;
			const r = e.getBoundingClientRect();
			return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
		};
		const c = document.getElementById('canvas');
		return {
			deleteButton: centre('delete-point'),
			endButton: centre('end'),
			touch: 'ontouchstart' in document.documentElement && getComputedStyle(c).touchAction === 'none',
		};
	});
}

module.exports = {
	evaluate,
	runScript,
	waitFor,
	canvasBox,
	pixels,
	screenshot,
	screenshotBox,
	screenshotCanvas,
	loseContext,
	restoreContext,
	output,
	status,
	title,
	renderer,
	expectRenderer,
	devicePixelRatio,
	recordKeys,
	keysSeen,
	settle,
	focused,
	scrollPosition,
	box,
	frameBox,
	setFrameSize,
	pageFeatures,
};
