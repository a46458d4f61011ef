'use strict';
/*
 * The browser tests' sessions: the configurations (a test run's
 * "projects"), and launching, opening and closing them (its "fixtures").
 * input.js sends input, page.js reads the page; the engines' differences
 * live only in engines/NAME.js.
 *
 * The engine interface.  Every engines/NAME.js exports the same:
 *   launch({ display, env, args, prefs, scale, zoom }) -> browser
 *       scale: a REAL device scale factor, as a screen of that density
 *       gives it (chromium --force-device-scale-factor, firefox
 *       layout.css.devPixelsPerPx, webkit GDK_SCALE: whole numbers only);
 *       never emulation.  zoom: the browser's own zoom from its start
 *       (webkit GDK_DPI_SCALE; an engine without one ignores it).
 *   newPage(browser, { viewport: { width, height }, scale, mobile, touch })
 *       -> page.  scale here is an EMULATED ratio, kept for the cases that
 *       were written on it; mobile and touch: a phone's page, a touch
 *       screen's page, where capabilities say the engine has them.
 *   goto(page, url)                  resolves when the document has loaded
 *   evaluate(page, fnSource, arg)    fnSource: a function's source; arg
 *                                    and the result: JSON
 *   performActions(page, sources)    W3C WebDriver action sources as
 *                                    https://w3c.github.io/webdriver/#actions
 *                                    defines them, x and y in CSS pixels of
 *                                    the viewport (origin 'viewport');
 *                                    positions outside the viewport are
 *                                    refused by every engine here
 *   releaseActions(page)
 *   activate(page)                   the page's tab brought to the front
 *   screenshot(page) -> Buffer       PNG of the viewport, device pixels
 *   consoleLines(page) -> [string]   console messages and page errors
 *                                    since newPage (a live array)
 *   addInitScript(page, fnSource)    fnSource runs in each new document
 *                                    before its own scripts
 *   version(browser) -> string
 *   closePage(page), close(browser)
 *   capabilities: { touch, pen, mobileEmulation, touchEmulation,
 *       scaleEmulation, moveUnpressed, collectGarbage, jsHeap, pointer }:
 *       what it can give;
 *       pointer: { mouse, touch, pen }, how each pointer type's positions
 *       reach the page: 'exact', 'device' (rounded or truncated to the
 *       screen's real device pixels), 'css' (to whole CSS pixels), or null
 *       (no such input); input.js aims so that the rounding keeps the
 *       point in the pixel aimed at; a case that needs what an
 *       engine lacks is skipped where that is decided, saying why.
 *       An engine that lacks more says false to it (WebKit: scaleEmulation,
 *       fractionalScale, zoomChangesRatio, otherButtons, initScript, and
 *       minWindowWidth, a number) and why in capabilities.whyNot; lacks,
 *       lacksRatio, lacksScale and lacksViewport below give a case's skip.
 * An engine may add calls of its own where its protocol alone can do
 * something (chromium's moveUnpressed, collectGarbage); the call's comment says
 * why, and capabilities names it.  Media features (forced-colors,
 * prefers-color-scheme): capabilities.media is 'page' where the engine
 * emulates them on a page (emulateMedia(page, { name: value })), 'launch'
 * where its preferences give them at launch (mediaPrefs({ name: value }) ->
 * prefs for launch's options, or null), absent where it has neither.
 */
const path = require('node:path');
const { before, after } = require('node:test');
const { serve } = require('./server');

/* The configurations: the engine, whether it has a window on $DISPLAY,
 * its launch arguments, and the WebGL renderer it must get (a silent
 * fallback, ANGLE on Mesa dropping to SwiftShader without a display,
 * say, fails every test).  scale: a real device scale factor. */
const CONFIGS = {
	'chromium-swiftshader': {
		engine: 'chromium',
		display: false,
		renderer: /SwiftShader/i,
		args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
	},
	'chromium-llvmpipe': {
		engine: 'chromium',
		display: true,
		renderer: /llvmpipe/i,
		args: ['--use-angle=gl', '--ignore-gpu-blocklist'],
	},
	/* headless Firefox gets no WebGL */
	firefox: { engine: 'firefox', display: true, renderer: /llvmpipe/i },
	/* WebKitGTK's MiniBrowser: WebGL says "Apple GPU" whatever runs it,
	 * and the engine adds the GL beneath it (engines/webkit.js); at a real
	 * ratio of 2, and at WebKit's zoom of 150 % (devicePixelRatio 1) */
	webkit: { engine: 'webkit', display: true, renderer: /^Apple GPU over llvmpipe/},
	'webkit-2x': { engine: 'webkit', display: true, scale: 2, renderer: /^Apple GPU over llvmpipe/},
	'webkit-zoom': { engine: 'webkit', display: true, zoom: 1.5, renderer: /^Apple GPU over llvmpipe/},
};

/* Whether a WebGL renderer's name is the one configuration name must get
 * (CONFIGS[name].renderer): false for any other, a silent fallback
 * (SwiftShader where llvmpipe was asked for, say) or no WebGL at all. */
function rendererFits(name, renderer) {
	const config = CONFIGS[name];
	if (!config || renderer === null || renderer === undefined)
		return false;
	return config.renderer.test(String(renderer));
}

const engineOf = (name) => require(path.join(__dirname, 'engines', `${name}.js`));

/* What configuration name's engine can give (its adapter's capabilities),
 * for a test file to decide, before any browser runs, which cases it has. */
const capabilitiesOf = (name) => engineOf(CONFIGS[name].engine).capabilities;

/* launch(name, { scale, args, prefs }) -> a session: { name, config,
 * engine (the adapter), browser }.  options.scale (a real device scale
 * factor) overrides the configuration's; options.args and options.prefs
 * (an engine's launch arguments and preferences) come after its own. */
async function launch(name, options = {}) {
	const config = CONFIGS[name];
	if (!config)
		throw new Error(`unknown configuration ${name}`);
	const env = {...process.env };
	if (config.display) {
		if (!env.DISPLAY)
			throw new Error(`${name} needs a display: DISPLAY is not set`);
	} else {
		/* headless must not find a display to fall back on either */
		delete env.DISPLAY;
	}
	const engine = engineOf(config.engine);
	const browser = await engine.launch({
		display: config.display ? env.DISPLAY : null,
		env,
		args: [...(config.args || []), ...(options.args || [])],
		prefs: {...config.prefs, ...options.prefs },
		scale: options.scale || config.scale,
		zoom: options.zoom || config.zoom,
	});
	/* the real scale factor: what the 'device' pointers round to */
	return { name, config, engine, browser, scale: options.scale || config.scale || 1 };
}

async function close(session) {
	if (session && session.browser)
		await session.engine.close(session.browser);
}

/* Polls check() every 50 ms until it gives a true value; throws after ms. */
async function waitFor(check, ms, what) {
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

/* The page's #status state. */
const STATE = `() => { const s = document.getElementById('status'); return s ? s.dataset.state || null : null; }`;

/* One page of the session at url, waited for until loading ended (running,
 * failed or ended): p = { session, engine, page, console (the console's
 * lines so far) }.  options: viewport ({ width, height } CSS pixels,
 * 1000x800 unless given); scale (an emulated ratio: new cases launch a
 * session with a real one instead); touch (a touch screen's page) and
 * mobile (a phone's page) where the engine emulates them: Firefox shows
 * the page in a desktop window of that viewport, whose touch input is
 * WebDriver's touch actions. */
async function open(session, url, options = {}) {
	const viewport = options.viewport || { width: 1000, height: 800 };
	const { engine } = session;
	const page = await engine.newPage(session.browser, { viewport, scale: options.scale, mobile: options.mobile, touch: options.touch });
	const p = { session, engine, page, viewport, get console() { return engine.consoleLines(page); } };
	await engine.goto(page, url);
	await waitFor(async () => ['running', 'failed', 'ended'].includes(await engine.evaluate(page, STATE)), 20000, 'the page to load');
	return p;
}

async function closePage(p) {
	await p.engine.closePage(p.page);
}

/* The configuration this process runs (tests/web/run names each in turn),
 * and the site it serves: scripts/web's unless ORBELANZA_WEB_SITE names
 * another. */
const CONFIG = process.env.ORBELANZA_WEB_CONFIG;
const SITE = process.env.ORBELANZA_WEB_SITE || path.join(__dirname, '..', '..', '..', 'build-web', 'site');

/* A test file's browser: the site served and CONFIG's browser launched
 * before the file's cases, both ended after them; the object's session and
 * server are there from the first case on.  options go to launch. */
function useBrowser(options = {}) {
	if (!CONFIGS[CONFIG])
		throw new Error(`ORBELANZA_WEB_CONFIG must be one of ${Object.keys(CONFIGS).join(', ')}`);
	const browser = { session: null, server: null };
	before(async () => {
		browser.server = await serve(SITE);
		browser.session = await launch(CONFIG, options);
	});
	after(async () => {
		await close(browser.session);
		if (browser.server)
			await browser.server.close();
	});
	return browser;
}

/* Why this process's configuration (CONFIG) cannot give what a case
 * needs, or false when it can: the case's skip option, decided where the
 * case is declared ({ skip: lacks('touch') }), in the engine's words.
 * needs: names of the engines' capabilities; an engine lacks one it says
 * false to (capabilities.whyNot says why). */
function lacks(...needs) {
	const config = CONFIGS[CONFIG];
	if (!config)
		return false; /* useBrowser says what is wrong */
	const { capabilities } = engineOf(config.engine);
	for (const need of needs)
		if (capabilities[need] === false)
			return `${CONFIG}: ${(capabilities.whyNot && capabilities.whyNot[need]) || `no ${need}`}`;
	return false;
}

/* The same for a case whose page is shown at device pixel ratio ratio:
 * an engine that emulates none gives only its configuration's own. */
function lacksRatio(ratio) {
	const config = CONFIGS[CONFIG];
	return config && (config.scale || 1) === ratio ? false : lacks('scaleEmulation');
}

/* The same for a case that launches the configuration at a real scale
 * factor: a fraction where the engine has whole ones only. */
function lacksScale(factor) {
	return Number.isInteger(factor) ? false : lacks('fractionalScale');
}

/* The same for a page in a viewport width CSS pixels wide: narrower than
 * the engine's narrowest window (at the configuration's zoom). */
function lacksViewport(width) {
	const config = CONFIGS[CONFIG];
	const { capabilities } = engineOf(config.engine);
	if (!capabilities.minWindowWidth || width * (config.zoom || 1) >= capabilities.minWindowWidth)
		return false;
	return `${CONFIG}: a ${width} pixel wide viewport: ${capabilities.whyNot.minWindowWidth}`;
}

module.exports = {
	CONFIGS,
	rendererFits,
	capabilitiesOf,
	CONFIG,
	SITE,
	launch,
	close,
	open,
	closePage,
	waitFor,
	useBrowser,
	lacks,
	lacksRatio,
	lacksScale,
	lacksViewport
};
