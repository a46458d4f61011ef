'use strict';
/*
 * The one seam between the browser tests and the browsers: launch a
 * configuration, open the page, send real input through the browser's own
 * input events (never synthetic DOM events), read the canvas's pixels, the
 * page's #output and #status, ask which renderer WebGL got, close.
 *
 * Three configurations, the same calls for each:
 *   chromium-swiftshader  Debian's chromium through playwright-core,
 *                         headless, WebGL on SwiftShader (no display)
 *   chromium-llvmpipe     the same chromium with a window on $DISPLAY (the
 *                         run's own Xvfb), WebGL through ANGLE on Mesa's
 *                         llvmpipe
 *   firefox               Debian's firefox-esr through puppeteer-core over
 *                         WebDriver BiDi, with a window on $DISPLAY, WebGL on
 *                         Mesa's llvmpipe (headless Firefox gets no WebGL)
 * No browser is ever downloaded: each runs the system's own executable.
 *
 * Coordinates are canvas pixels: column from the left, row from the top, as
 * the canvas's backing store counts them (the page keeps its CSS size equal
 * to that, so one canvas pixel is one CSS pixel).
 *
 * Where a browser cannot do what a call asks through its driver, the call
 * throws and says so: a case never passes on something it did not do.
 */

const CHROMIUM = process.env.ORBELANZA_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.ORBELANZA_FIREFOX || '/usr/bin/firefox-esr';

/* What each configuration must get from WebGL: a silent fallback (ANGLE on
 * Mesa dropping to SwiftShader without a display, say) fails every test. */
const CONFIGS = {
	'chromium-swiftshader': { engine: 'chromium', display: false, renderer: /SwiftShader/i },
	'chromium-llvmpipe': { engine: 'chromium', display: true, renderer: /llvmpipe/i },
	firefox: { engine: 'firefox', display: true, renderer: /llvmpipe/i },
};

/* Launch timeouts: a browser that does not come up within this fails. */
const LAUNCH_MS = 60000;

async function launchBrowser(name) {
	const config = CONFIGS[name];
	if (!config)
		throw new Error(`unknown configuration ${name}`);
	const env = { ...process.env };
	if (config.display) {
		if (!env.DISPLAY)
			throw new Error(`${name} needs a display: DISPLAY is not set`);
	} else {
		/* Headless must not find a display to fall back on either. */
		delete env.DISPLAY;
	}
	if (config.engine === 'chromium') {
		const { chromium } = require('playwright-core');
		const args = config.display
			? ['--use-angle=gl', '--ignore-gpu-blocklist']
			: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
		return chromium.launch({
			executablePath: CHROMIUM,
			/* headless: false so that Playwright adds no headless flag of
			 * its own; --headless=new above says it for the first. */
			headless: false,
			args: [...args, '--no-first-run', '--disable-extensions'],
			env,
			timeout: LAUNCH_MS,
		});
	}
	const puppeteer = require('puppeteer-core');
	return puppeteer.launch({
		browser: 'firefox',
		protocol: 'webDriverBiDi',
		executablePath: FIREFOX,
		headless: false,
		env,
		timeout: LAUNCH_MS,
		extraPrefsFirefox: {
			/* the real renderer's name, for the fallback check */
			'webgl.sanitize-unmasked-renderer': false,
			'webgl.enable-debug-renderer-info': true,
			/* no first-run pages, no update or telemetry traffic */
			'browser.shell.checkDefaultBrowser': false,
			'datareporting.policy.dataSubmissionEnabled': false,
			'app.update.enabled': false,
		},
	});
}

/* launch(name) -> a browser session of that configuration. */
async function launch(name) {
	const browser = await launchBrowser(name);
	return { name, config: CONFIGS[name], browser };
}

async function close(session) {
	if (session && session.browser)
		await session.browser.close();
}

/* One page of the session at url, waited for until loading ended (running,
 * failed or ended).  Console lines are collected.  options.scale: the
 * device pixel ratio the page is shown at (1 unless given), as a screen of
 * that density would show it (a fraction too: 0.9, 1.25).
 * options.viewport: { width, height } in CSS pixels (1000x800 unless
 * given).  options.touch: a touch screen's page (Chromium: a context with
 * touch, so that the page knows touch as on a phone; Firefox's window takes
 * WebDriver's touch actions as it is).  options.mobile: Chromium only, a
 * phone's page (the viewport meta tag applies, touch input is on); Firefox's
 * driver has no such setting and shows the page in a desktop window of that
 * viewport. */
async function open(session, url, options = {}) {
	const scale = options.scale || 1;
	const viewport = options.viewport || { width: 1000, height: 800 };
	const page = session.config.engine === 'chromium'
		? await session.browser.newPage({ viewport, deviceScaleFactor: scale, ...(options.mobile ? { isMobile: true, hasTouch: true } : { hasTouch: !!options.touch }) })
		: await session.browser.newPage();
	const console = [];
	page.on('console', (m) => console.push(typeof m.text === 'function' ? m.text() : String(m.text)));
	page.on('pageerror', (e) => console.push(`pageerror: ${e && e.message ? e.message : e}`));
	if (session.config.engine !== 'chromium')
		await page.setViewport({ ...viewport, deviceScaleFactor: scale });
	await page.goto(url);
	const p = { session, page, console };
	await waitFor(p, async () => {
		const s = await status(p);
		return s.state === 'running' || s.state === 'failed' || s.state === 'ended';
	}, 20000, 'the page to load');
	return p;
}

async function closePage(p) {
	if (p.cdp)
		await p.cdp.detach().catch(() => {});
	await p.page.close();
}

/* Polls check() every 50 ms until it gives a true value; throws after ms. */
async function waitFor(p, check, ms, what) {
	const end = Date.now() + ms;
	for (;;) {
		const v = await check();
		if (v)
			return v;
		if (Date.now() > end)
			throw new Error(`timed out after ${ms} ms waiting for ${what}`);
		await new Promise((r) => setTimeout(r, 50));
	}
}

async function evaluate(p, fn, arg) {
	return p.page.evaluate(fn, arg);
}

/* The canvas's box on the page, in CSS pixels, and its backing store. */
async function canvasBox(p) {
	return evaluate(p, () => {
		const c = document.getElementById('canvas');
		const r = c.getBoundingClientRect();
		return { left: r.left, top: r.top, width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height };
	});
}

/* The page point for canvas pixel (column, row): a whole CSS pixel whose
 * offset from the canvas's corner lies in [pixel, pixel + 1), so that the
 * page's program counts it as that pixel (the pixel the pointer is in; -1
 * is the one just left of or above the canvas).  Whole, because a browser
 * may hand the page integer mouse coordinates: were the canvas at a
 * fractional offset, only a whole point would come out the same either way.
 * The page puts it at a whole offset (the start-up case checks that), so
 * this is the pixel's own corner. */
function pagePoint(offset, pixel) {
	return Math.ceil(offset + pixel - 1e-6);
}

async function at(p, column, row) {
	const b = await canvasBox(p);
	return { x: pagePoint(b.left, column), y: pagePoint(b.top, row) };
}

async function move(p, column, row) {
	const q = await at(p, column, row);
	await p.page.mouse.move(q.x, q.y);
}

/* button: 'left' | 'middle' | 'right' */
async function down(p, button = 'left') {
	await p.page.mouse.down({ button });
}

async function up(p, button = 'left') {
	await p.page.mouse.up({ button });
}

async function click(p, column, row, button = 'left') {
	await move(p, column, row);
	await down(p, button);
	await up(p, button);
}

/* The keypad's Delete (the keypad's decimal key with Num Lock off): key
 * "Delete" from the key with code "NumpadDecimal", on the keypad (location
 * 3).  Neither driver's key names reach it (their 'NumpadDecimal' is the
 * decimal point, Num Lock on), so it goes one level down, still through the
 * browser's own input: Chromium's DevTools input (what Playwright's
 * keyboard itself sends, with the keypad's code and location), and
 * WebDriver's key value for it, U+E05D, through BiDi's input actions. */
async function keypadDelete(p) {
	if (p.session.config.engine === 'firefox') {
		await p.page.keyboard.press('\uE05D');
		return;
	}
	const cdp = await p.page.context().newCDPSession(p.page);
	const key = { key: 'Delete', code: 'NumpadDecimal', windowsVirtualKeyCode: 46, location: 3, isKeypad: true };
	try {
		await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
		await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
	} finally {
		await cdp.detach();
	}
}

/* key: a name as both drivers spell it ('Delete', 'Escape', 'a', 'F4'),
 * optionally with modifiers first: 'Shift+Escape', 'Control+Alt+F4'; and
 * 'KeypadDelete', the keypad's Delete (keypadDelete). */
async function key(p, chord) {
	if (chord === 'KeypadDelete')
		return keypadDelete(p);
	const parts = chord.split('+');
	let main = parts.pop();
	/* WebDriver BiDi's key names know the space bar only as ' ' */
	if (main === 'Space' && p.session.config.engine === 'firefox')
		main = ' ';
	for (const m of parts)
		await p.page.keyboard.down(m);
	await p.page.keyboard.press(main);
	for (const m of parts.reverse())
		await p.page.keyboard.up(m);
}

/* ---- touch, and the input a browser rarely gets ------------------------ */

/* Fingers on the screen: touchStart(p, id, column, row) puts finger id
 * down at canvas pixel (column, row), touchMove moves it there, touchEnd
 * lifts it.  Chromium (a page opened with options.touch): DevTools' touch
 * input, each call with every finger still down, as a touch screen
 * reports them; Firefox: WebDriver BiDi's touch pointers, one per finger
 * (puppeteer's touchscreen). */
function fingers(p) {
	if (!p.fingers)
		p.fingers = new Map();
	return p.fingers;
}

async function cdpSession(p) {
	if (!p.cdp)
		p.cdp = await p.page.context().newCDPSession(p.page);
	return p.cdp;
}

async function sendTouches(p, type) {
	const cdp = await cdpSession(p);
	const touchPoints = [...fingers(p)].map(([id, f]) => ({ id, x: f.x, y: f.y, radiusX: 1, radiusY: 1, force: 0.5 }));
	await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
}

async function touchStart(p, id, column, row) {
	const q = await at(p, column, row);
	if (fingers(p).has(id))
		throw new Error(`finger ${id} is down already`);
	if (p.session.config.engine === 'firefox') {
		const handle = await p.page.touchscreen.touchStart(q.x, q.y);
		fingers(p).set(id, { ...q, handle });
		return;
	}
	fingers(p).set(id, q);
	await sendTouches(p, 'touchStart');
}

async function touchMove(p, id, column, row) {
	const q = await at(p, column, row);
	const f = fingers(p).get(id);
	if (!f)
		throw new Error(`finger ${id} is not down`);
	f.x = q.x;
	f.y = q.y;
	if (p.session.config.engine === 'firefox') {
		await f.handle.move(q.x, q.y);
		return;
	}
	await sendTouches(p, 'touchMove');
}

async function touchEnd(p, id) {
	const f = fingers(p).get(id);
	if (!f)
		throw new Error(`finger ${id} is not down`);
	fingers(p).delete(id);
	if (p.session.config.engine === 'firefox') {
		await f.handle.end();
		return;
	}
	/* DevTools takes the fingers still down, and lifts the others; with
	 * none left, the end of the touch. */
	await sendTouches(p, fingers(p).size ? 'touchMove' : 'touchEnd');
}

/* The mouse moved to canvas pixel (column, row) with no button down, as
 * the browser reports it when the button went up where the page could
 * not see it: Chromium's DevTools input, a move with no button held; the
 * driver's own mouse still counts its button as down.  Firefox's driver
 * has no such move: a second WebDriver mouse there is a pointer of its own
 * (another pointerId), not the mouse with its button up. */
async function moveUnpressed(p, column, row) {
	if (p.session.config.engine !== 'chromium')
		throw new Error(`${p.session.name}: the driver cannot move the mouse with its button up while it is down`);
	const q = await at(p, column, row);
	const cdp = await cdpSession(p);
	await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: q.x, y: q.y, button: 'none', buttons: 0 });
}

/* Another tab opened over the page (as Ctrl+T does) and brought to the
 * front, then the mouse's button released there, then the tab closed and
 * the page brought back: the page never sees that release.  Chromium
 * opens the tab as a window of its own. */
async function releaseInAnotherTab(p) {
	const other = await p.session.browser.newPage();
	try {
		await other.bringToFront();
		await other.mouse.move(20, 20);
		await other.mouse.up();
	} finally {
		await other.close();
	}
	await p.page.bringToFront();
}

/* A click with the mouse in the middle of the page's element that
 * selector names (a button, say), with the keys of modifiers held
 * ('Shift', ...). */
async function clickElement(p, selector, modifiers = []) {
	const b = await evaluate(p, (sel) => {
		const e = document.querySelector(sel);
		if (!e)
			return null;
		const r = e.getBoundingClientRect();
		return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
	}, selector);
	if (!b)
		throw new Error(`the page has no ${selector}`);
	for (const m of modifiers)
		await p.page.keyboard.down(m);
	await p.page.mouse.move(Math.round(b.x), Math.round(b.y));
	await p.page.mouse.down();
	await p.page.mouse.up();
	for (const m of [...modifiers].reverse())
		await p.page.keyboard.up(m);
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

/* The bottom-right corner of the frame, dragged by dx, dy with the mouse
 * (the frame is resizable by the user: its resize grip sits there).  A
 * corner outside the viewport (a small window) is scrolled into it first,
 * as a user would, with room left for the drag outwards. */
async function dragFrameCorner(p, dx, dy) {
	const r = await evaluate(p, ([outX, outY]) => {
		const f = document.getElementById('frame');
		let b = f.getBoundingClientRect();
		const sx = Math.max(0, b.right + outX + 4 - document.documentElement.clientWidth);
		const sy = Math.max(0, b.bottom + outY + 4 - document.documentElement.clientHeight);
		if (sx || sy) {
			window.scrollBy(sx, sy);
			b = f.getBoundingClientRect();
		}
		return { right: b.right, bottom: b.bottom };
	}, [Math.max(0, dx), Math.max(0, dy)]);
	const x = r.right - 3, y = r.bottom - 3;
	await p.page.mouse.move(x, y);
	await p.page.mouse.down();
	const steps = 8;
	for (let i = 1; i <= steps; i++)
		await p.page.mouse.move(x + (dx * i) / steps, y + (dy * i) / steps);
	await p.page.mouse.up();
}

/* The one pixel copy: in the page, an image source (a canvas, a decoded
 * image) drawn into a 2D canvas of its size and read back as RGB, 3 bytes a
 * pixel, top row first, base64 for the way back.  Its source text is sent
 * to the page with each call (a page has no functions of ours). */
const COPY_PIXELS = `(source, width, height) => {
	const copy = document.createElement('canvas');
	copy.width = width;
	copy.height = height;
	const g = copy.getContext('2d', { willReadFrequently: true });
	g.drawImage(source, 0, 0);
	const d = g.getImageData(0, 0, width, height).data;
	const rgb = new Uint8Array((d.length / 4) * 3);
	for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
		rgb[j] = d[i];
		rgb[j + 1] = d[i + 1];
		rgb[j + 2] = d[i + 2];
	}
	let s = '';
	for (let i = 0; i < rgb.length; i += 0x8000)
		s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
	return { width, height, data: btoa(s) };
}`;

const fromPage = (r) => ({ width: r.width, height: r.height, rgb: Buffer.from(r.data, 'base64') });

/* The canvas's pixels: { width, height, rgb } with rgb 3 bytes a pixel, top
 * row first, copied through a 2D canvas (the drawing buffer is kept, so
 * this reads what the page shows). */
async function pixels(p) {
	return fromPage(await evaluate(p, (copyText) => {
		const c = document.getElementById('canvas');
		return (0, eval)(copyText)(c, c.width, c.height);
	}, COPY_PIXELS));
}

/* What the screen shows of the canvas, in device pixels: { width, height,
 * rgb } as pixels() gives, cut from the browser's own screenshot of the
 * viewport at the canvas's device pixels (so at a device pixel ratio of 2,
 * twice the canvas's size each way).  The viewport whole, because a clip
 * at a fraction of a CSS pixel (a whole device pixel at a ratio of 1.5) is
 * resampled by the browser's capture; the cut starts at the device pixel
 * nearest the canvas's corner.  Throws when the canvas is not all in the
 * viewport.  The page itself decodes the PNG. */
async function screenshotCanvas(p) {
	const b = await evaluate(p, () => {
		const r = document.getElementById('canvas').getBoundingClientRect();
		const e = document.documentElement;
		return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: innerWidth, height: innerHeight,
			inWidth: e.clientWidth, inHeight: e.clientHeight, ratio: devicePixelRatio };
	});
	if (b.left < 0 || b.top < 0 || b.right > b.inWidth || b.bottom > b.inHeight)
		throw new Error(`the canvas (${b.left}, ${b.top})-(${b.right}, ${b.bottom}) is not all in the ${b.inWidth}x${b.inHeight} viewport`);
	const png = p.session.config.engine === 'chromium'
		? await p.page.screenshot({ scale: 'device', type: 'png' })
		: await p.page.screenshot({ type: 'png' });
	const cut = {
		x: Math.round(b.left * b.ratio), y: Math.round(b.top * b.ratio),
		width: Math.round((b.right - b.left) * b.ratio), height: Math.round((b.bottom - b.top) * b.ratio),
		viewport: Math.round(b.width * b.ratio),
	};
	const r = await evaluate(p, async ([data, copyText, c]) => {
		const img = new Image();
		img.src = `data:image/png;base64,${data}`;
		await img.decode();
		/* the viewport in device pixels (Firefox drops a fraction of one) */
		if (Math.abs(img.naturalWidth - c.viewport) > 1 || img.naturalWidth < c.x + c.width || img.naturalHeight < c.y + c.height)
			return { error: `the screenshot is ${img.naturalWidth}x${img.naturalHeight}: not the viewport's ${c.viewport} device pixels wide, or short of the canvas` };
		const shot = document.createElement('canvas');
		shot.width = c.width;
		shot.height = c.height;
		shot.getContext('2d').drawImage(img, -c.x, -c.y);
		return (0, eval)(copyText)(shot, c.width, c.height);
	}, [Buffer.from(png).toString('base64'), COPY_PIXELS, cut]);
	if (r.error)
		throw new Error(`${p.session.name}: ${r.error}`);
	return fromPage(r);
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
	return p.page.title();
}

/* The renderer WebGL gives a probe canvas of the page's own (the product
 * canvas's context is the program's). */
async function renderer(p) {
	return evaluate(p, () => {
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
}

/* Whether a WebGL renderer's name is the one configuration name must get
 * (CONFIGS[name].renderer): false for any other, a silent fallback
 * (SwiftShader where llvmpipe was asked for, say) or no WebGL at all. */
function rendererFits(name, renderer) {
	const config = CONFIGS[name];
	if (!config || renderer === null || renderer === undefined)
		return false;
	return config.renderer.test(String(renderer));
}

/* Throws unless the page's WebGL renderer is its configuration's; gives the
 * renderer's name. */
async function expectRenderer(p) {
	const r = await renderer(p);
	if (!rendererFits(p.session.name, r))
		throw new Error(`${p.session.name}: WebGL renderer is "${r}", not ${p.session.config.renderer}`);
	return r;
}

/* ---- page state ------------------------------------------------------------ */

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
			key: e.key, code: e.code, location: e.location, prevented: e.defaultPrevented,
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

/* ---- the rest of the page: its own elements, and page coordinates ----- */

/* A real click (move, press, release) at page point (x, y) in CSS pixels
 * from the viewport's corner. */
async function clickAt(p, x, y) {
	await p.page.mouse.move(x, y);
	await p.page.mouse.down();
	await p.page.mouse.up();
}

/* The box of the element with this id, in CSS pixels from the viewport's
 * corner: { left, top, right, bottom, width, height }. */
async function box(p, id) {
	return evaluate(p, (elementId) => {
		const r = document.getElementById(elementId).getBoundingClientRect();
		return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
	}, id);
}

/* Gives the element with this id the focus, then presses chord (as key). */
async function keyOn(p, id, chord) {
	await evaluate(p, (elementId) => document.getElementById(elementId).focus(), id);
	await key(p, chord);
}

/* What the browser's own screenshot shows of the box (x, y, width, height
 * in CSS pixels from the viewport's corner, as getBoundingClientRect
 * gives them: Playwright's clip is the viewport's, puppeteer's the
 * document's), in device pixels, as screenshotCanvas gives it. */
async function screenshotBox(p, clip) {
	const scroll = p.session.config.engine === 'chromium' ? { x: 0, y: 0 } : await scrollPosition(p);
	const png = p.session.config.engine === 'chromium'
		? await p.page.screenshot({ clip, scale: 'device', type: 'png' })
		: await p.page.screenshot({ clip: { ...clip, x: clip.x + scroll.x, y: clip.y + scroll.y }, type: 'png' });
	const r = await evaluate(p, async (data) => {
		const img = new Image();
		img.src = `data:image/png;base64,${data}`;
		await img.decode();
		const copy = document.createElement('canvas');
		copy.width = img.naturalWidth;
		copy.height = img.naturalHeight;
		const g = copy.getContext('2d', { willReadFrequently: true });
		g.drawImage(img, 0, 0);
		const d = g.getImageData(0, 0, copy.width, copy.height).data;
		let s = '';
		for (let i = 0; i < d.length; i += 4)
			s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
		return { width: copy.width, height: copy.height, data: btoa(s) };
	}, Buffer.from(png).toString('base64'));
	return { width: r.width, height: r.height, rgb: Buffer.from(r.data, 'base64') };
}

/* ---- streamed input, for the storm ---------------------------------------- */

/* The storm's keys: each as Chromium's DevTools input spells it (key, code,
 * Windows virtual key code, the text it types) and as WebDriver's key value
 * (what BiDi's input actions take). */
const STREAM_KEYS = {
	a: { key: 'a', code: 'KeyA', vk: 65, text: 'a', bidi: 'a' },
	Z: { key: 'Z', code: 'KeyZ', vk: 90, text: 'Z', bidi: 'Z' },
	1: { key: '1', code: 'Digit1', vk: 49, text: '1', bidi: '1' },
	Space: { key: ' ', code: 'Space', vk: 32, text: ' ', bidi: ' ' },
	Enter: { key: 'Enter', code: 'Enter', vk: 13, text: '\r', bidi: '\uE007' },
	Backspace: { key: 'Backspace', code: 'Backspace', vk: 8, bidi: '\uE003' },
	Escape: { key: 'Escape', code: 'Escape', vk: 27, bidi: '\uE00C' },
	Delete: { key: 'Delete', code: 'Delete', vk: 46, bidi: '\uE017' },
	KeypadDelete: { key: 'Delete', code: 'NumpadDecimal', vk: 46, location: 3, bidi: '\uE05D' },
	ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', vk: 37, bidi: '\uE012' },
	ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', vk: 38, bidi: '\uE013' },
	Home: { key: 'Home', code: 'Home', vk: 36, bidi: '\uE011' },
	End: { key: 'End', code: 'End', vk: 35, bidi: '\uE010' },
	PageDown: { key: 'PageDown', code: 'PageDown', vk: 34, bidi: '\uE00F' },
	Insert: { key: 'Insert', code: 'Insert', vk: 45, bidi: '\uE016' },
	F1: { key: 'F1', code: 'F1', vk: 112, bidi: '\uE031' },
	F4: { key: 'F4', code: 'F4', vk: 115, bidi: '\uE034' },
	F12: { key: 'F12', code: 'F12', vk: 123, bidi: '\uE03C' },
	Shift: { key: 'Shift', code: 'ShiftLeft', vk: 16, location: 1, bidi: '\uE008', bit: 8 },
	Control: { key: 'Control', code: 'ControlLeft', vk: 17, location: 1, bidi: '\uE009', bit: 2 },
	Alt: { key: 'Alt', code: 'AltLeft', vk: 18, location: 1, bidi: '\uE00A', bit: 1 },
};

/* Input for long runs of events: mouse, keys and (Chromium) touch, sent
 * through the browser's own input as the other calls do, but streamed: a
 * call queues its events and returns, and flush() resolves once the
 * browser has taken all of them (and throws what it refused).  Chromium:
 * DevTools input commands, sent without waiting for each (one would take a
 * frame: a mouse move is answered after the next one); the browser keeps
 * their order.  Firefox: BiDi input actions, gathered and performed in one
 * command per flush (or per 200 events), the pointer and the keys as two
 * sources whose ticks interleave.
 *
 * Positions are page CSS pixels and may be fractional: what the page's
 * events then say is the browser's rounding (see pointerRounding).
 * bounds: where the pointer may go.  Chromium sends positions beyond the
 * viewport as a pointer grabbed during a drag reports them; WebDriver
 * refuses any outside the viewport. */
function streamInput(p) {
	const chromium = p.session.config.engine === 'chromium';
	const viewport = { width: 1000, height: 800 };
	let count = 0;
	let buttons = 0; /* the mouse buttons held, as DevTools counts them */
	let modifiers = 0;
	let x = 0, y = 0;
	const BUTTONS = { left: 1, right: 2, middle: 4 };
	const bidiButton = { left: 0, middle: 1, right: 2 };
	/* Chromium */
	let cdp = null;
	let pending = [];
	let failure = null;
	/* Firefox */
	let pointer = [], keys = [];

	function send(method, params) {
		count++;
		const sent = cdp.send(method, params).catch((e) => { failure = failure || e; });
		pending.push(sent);
	}
	function tick(pointerAction, keyAction) {
		count++;
		pointer.push(pointerAction || { type: 'pause' });
		keys.push(keyAction || { type: 'pause' });
		if (pointer.length >= 200)
			return flush();
		return null;
	}
	async function ready() {
		if (chromium && !cdp)
			cdp = await p.page.context().newCDPSession(p.page);
	}
	async function flush() {
		if (chromium) {
			const all = pending;
			pending = [];
			await Promise.all(all);
			if (failure)
				throw new Error(`${p.session.name}: the browser refused input: ${failure.message}`);
			return;
		}
		if (pointer.length === 0)
			return;
		const actions = [
			{ type: 'pointer', id: '__puppeteer_mouse', parameters: { pointerType: 'mouse' }, actions: pointer },
			{ type: 'key', id: '__puppeteer_keyboard', actions: keys },
		];
		pointer = [];
		keys = [];
		await p.page.mainFrame().browsingContext.performActions(actions);
	}
	function mouse(type, button) {
		send('Input.dispatchMouseEvent', { type, x, y, button, buttons, modifiers, clickCount: type === 'mouseMoved' ? 0 : 1 });
	}
	const api = {
		bounds: chromium
			? { left: -400, top: -400, right: viewport.width + 400, bottom: viewport.height + 400 }
			: { left: 0, top: 0, right: viewport.width - 1, bottom: viewport.height - 1 },
		get count() { return count; },
		ready,
		flush,
		move(nx, ny) {
			x = nx;
			y = ny;
			if (chromium)
				return mouse('mouseMoved', buttons & 1 ? 'left' : buttons & 4 ? 'middle' : buttons & 2 ? 'right' : 'none');
			return tick({ type: 'pointerMove', x: nx, y: ny, origin: 'viewport' });
		},
		/* button: 'left' | 'middle' | 'right', at the pointer */
		down(button = 'left') {
			if (chromium) {
				buttons |= BUTTONS[button];
				return mouse('mousePressed', button);
			}
			return tick({ type: 'pointerDown', button: bidiButton[button] });
		},
		up(button = 'left') {
			if (chromium) {
				buttons &= ~BUTTONS[button];
				return mouse('mouseReleased', button);
			}
			return tick({ type: 'pointerUp', button: bidiButton[button] });
		},
		/* chord: names of STREAM_KEYS joined by '+', modifiers first
		 * ('Shift+F4'); pressed in order and released in reverse.
		 * Chromium takes DevTools' keys through its own keyboard handling
		 * first (its shortcuts), and mouse events sent after a key can
		 * reach the page before it: a key waits for everything sent before
		 * it, and everything after it waits for the key. */
		async key(chord) {
			const names = chord.split('+');
			for (const n of names)
				if (!STREAM_KEYS[n])
					throw new Error(`streamInput: no key ${n}`);
			if (chromium)
				await flush();
			const press = async (n, down) => {
				const k = STREAM_KEYS[n];
				if (!chromium)
					return tick(null, { type: down ? 'keyDown' : 'keyUp', value: k.bidi });
				if (k.bit && down)
					modifiers |= k.bit;
				const params = { type: down ? (k.text ? 'keyDown' : 'rawKeyDown') : 'keyUp', key: k.key, code: k.code,
					windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk, modifiers, location: k.location || 0,
					isKeypad: k.location === 3 };
				if (down && k.text && (modifiers & 3) === 0)
					params.text = params.unmodifiedText = k.text;
				else if (down && k.text)
					params.type = 'rawKeyDown';
				if (k.bit && !down)
					modifiers &= ~k.bit;
				return send('Input.dispatchKeyEvent', params);
			};
			for (const n of names)
				await press(n, true);
			for (const n of [...names].reverse())
				await press(n, false);
			if (chromium)
				await flush();
		},
		/* One finger: type 'start' | 'move' | 'end' at (tx, ty).  DevTools
		 * hands touches to the page through a queue of its own, not the
		 * mouse's and the keys': a press sent just after a lift could reach
		 * the page before it (and do nothing, the finger still down), so a
		 * touch waits for everything sent before it, and everything after
		 * the lift waits for the lift. */
		async touch(type, tx, ty) {
			if (!chromium)
				throw new Error(`${p.session.name}: no touch input through WebDriver BiDi here`);
			const cdpType = { start: 'touchStart', move: 'touchMove', end: 'touchEnd' }[type];
			if (type === 'start')
				await flush();
			send('Input.dispatchTouchEvent', { type: cdpType, touchPoints: type === 'end' ? [] : [{ x: tx, y: ty, id: 1 }], modifiers });
			if (type === 'end')
				await flush();
		},
		async close() {
			await flush();
			if (cdp)
				await cdp.detach();
			cdp = null;
		},
	};
	return api;
}

/* How the browser turns a fractional pointer position into the whole CSS
 * pixel its mouse events give the page: the positions of a few moves to
 * fractions of a pixel, as a mousemove listener on the page saw them,
 * matched against the rules browsers use.  Returns the rule's name and a
 * function of the page position; throws when none fits.  The listener is
 * the page's own reading of the events, and is removed afterwards. */
async function pointerRounding(p, input, x0, y0) {
	await evaluate(p, () => {
		window.orbelanzaSeen = [];
		window.orbelanzaSee = (e) => window.orbelanzaSeen.push([e.clientX, e.clientY]);
		window.addEventListener('mousemove', window.orbelanzaSee, true);
	});
	/* Halves with an odd and an even whole part, tell "half up" from
	 * "half even"; every move a change. */
	const sent = [];
	const offsets = [[0.25, 0.5], [4.5, 1.75], [9.5, 6.5], [12.75, 10.499], [16.501, 15.5], [20.125, 21.875]];
	for (const [dx, dy] of offsets) {
		const px = x0 + dx, py = y0 + dy;
		sent.push([px, py]);
		input.move(px, py);
		await input.flush();
		await settle(p, 0);
	}
	const seen = await evaluate(p, () => {
		window.removeEventListener('mousemove', window.orbelanzaSee, true);
		return window.orbelanzaSeen;
	});
	const RULES = {
		floor: Math.floor,
		'half up': (v) => Math.floor(v + 0.5),
		/* Firefox: to its layout unit, a sixtieth of a CSS pixel, first */
		'sixtieths, then half up': (v) => Math.floor(Math.round(v * 60) / 60 + 0.5),
		'half even': (v) => {
			const f = Math.floor(v);
			const d = v - f;
			return d > 0.5 || (d === 0.5 && f % 2 !== 0) ? f + 1 : f;
		},
	};
	const last = (list) => list.slice(-sent.length);
	for (const [name, rule] of Object.entries(RULES)) {
		const want = sent.map(([px, py]) => [rule(px), rule(py)]);
		if (JSON.stringify(last(seen)) === JSON.stringify(want))
			return { name, rule };
	}
	throw new Error(`${p.session.name}: no rounding rule fits the pointer: sent ${JSON.stringify(sent)}, the page saw ${JSON.stringify(seen)}`);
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
			right: b.right, bottom: b.bottom,
			width: Math.round(f.clientWidth - px(s.paddingLeft) - px(s.paddingRight)),
			height: Math.round(f.clientHeight - px(s.paddingTop) - px(s.paddingBottom)),
		};
	});
}

/* What the page offers beyond the canvas, for the storm's event table:
 * { deleteButton, endButton, touch } with the buttons' centres (page CSS
 * pixels) where the page has them, and whether the canvas takes touches
 * for itself (touch-action: none, so that a touch drag on it neither
 * scrolls nor zooms the page). */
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
	CONFIGS, launch, close, open, closePage, waitFor, canvasBox, move, down, up, click, key,
	dragFrameCorner, pixels, screenshotCanvas, loseContext, restoreContext, output, status, title,
	renderer, settle, rendererFits, expectRenderer, devicePixelRatio, recordKeys,
	keysSeen, touchStart, touchMove, touchEnd, moveUnpressed, releaseInAnotherTab, clickElement,
	focused, scrollPosition, evaluate, clickAt, box, keyOn, screenshotBox,
	streamInput, pointerRounding, frameBox, pageFeatures,
};
