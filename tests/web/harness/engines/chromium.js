'use strict';
/*
 * Debian's chromium through puppeteer-core over WebDriver BiDi (the
 * chromium-bidi mapper that puppeteer-core ships, over DevTools).  BiDi
 * gives everything the harness asks but four things, done through
 * DevTools, each named where it is:
 *   - the browser's own lines on the page's console (WebGL's warnings, a
 *     failed request): BiDi's log has the page's console calls and errors
 *     only;
 *   - a phone's page (mobile: the viewport meta tag applies) and a touch
 *     screen's page (touch: the page knows touch points): BiDi has no
 *     such emulation;
 *   - collectGarbage: a full garbage collection (for a benchmark's memory
 *     figures); BiDi has none;
 *   - moveUnpressed: a mouse move with no button held while the driver's
 *     own mouse holds one (what the browser reports when the release
 *     happened where the page could not see it); WebDriver's input
 *     state would send the held button with it.
 * Positions of pointer actions are taken as given, fractions too, and
 * reach the page's pointer events unrounded.
 */
const bidi = require('./bidi');

const EXECUTABLE = process.env.ORBELANZA_CHROMIUM || '/usr/bin/chromium';

/* chromium-bidi performs each action and waits for DevTools' answer, which
 * Chromium gives for a pointer event only after the next frame: at the
 * screen's 60 frames a second a storm of thousands of events would take
 * ten minutes.  Frames come back to back when unthrottled and when there
 * is something to paint: while actions run, a pixel of the page's
 * viewport corner (outside the scene, invisible, taking no input) changes
 * at every frame.  Each event then takes about 2 ms. */
const UNTHROTTLED = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];
const TICKER = `(on) => {
	let t = document.getElementById('orbelanza-frame-ticker');
	if (!on) {
		if (t)
			t.remove();
		return;
	}
	if (t)
		return;
	t = document.createElement('div');
	t.id = 'orbelanza-frame-ticker';
	t.style.cssText = 'position:fixed;right:0;bottom:0;width:1px;height:1px;opacity:0.01;pointer-events:none;background:red';
	document.documentElement.append(t);
	let n = 0;
	const tick = () => {
		if (!t.isConnected)
			return;
		t.style.background = n++ % 2 ? 'red' : 'blue';
		requestAnimationFrame(tick);
	};
	requestAnimationFrame(tick);
}`;

async function performActions(page, sources) {
	await bidi.evaluate(page, TICKER, true);
	try {
		await bidi.performActions(page, sources);
	} finally {
		/* a page that went away meanwhile has no ticker to stop */
		await bidi.evaluate(page, TICKER, false).catch(() => {});
	}
}

/* scale: a real device scale factor (the screen's, not emulated). */
async function launch({ env, args = [], scale } = {}) {
	const puppeteer = require('puppeteer-core');
	return puppeteer.launch({
		browser: 'chrome',
		protocol: 'webDriverBiDi',
		executablePath: EXECUTABLE,
		/* no headless flag of puppeteer's own: the configuration says it */
		headless: false,
		args: [...args, ...UNTHROTTLED, '--no-first-run', '--disable-extensions', '--no-sandbox',
			...(scale ? [`--force-device-scale-factor=${scale}`] : [])],
		env,
		timeout: 60000,
	});
}

async function newPage(browser, options = {}) {
	const { viewport, scale, mobile, touch } = options;
	const emulated = mobile || touch;
	const page = await bidi.newBidiPage(browser, emulated ? {} : { viewport, scale });
	if (emulated) {
		/* DevTools: BiDi emulates neither a phone nor a touch screen */
		const cdp = await page.createCDPSession();
		try {
			const size = viewport || { width: 1000, height: 800 };
			await cdp.send('Emulation.setDeviceMetricsOverride', { width: size.width, height: size.height, deviceScaleFactor: scale || 0, mobile: !!mobile });
			await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
		} finally {
			/* the emulation stays with the page after the session goes */
			page.orbelanzaCdp = cdp;
		}
	}
	await listenToBrowserLog(page);
	return page;
}

/* DevTools: what Chromium itself puts on the page's console (WebGL's
 * warnings, a request that failed, an intervention), which BiDi's log
 * leaves out, into the page's console lines with the page's own. */
async function listenToBrowserLog(page) {
	const cdp = page.orbelanzaCdp || (page.orbelanzaCdp = await page.createCDPSession());
	cdp.on('Log.entryAdded', ({ entry }) => page.orbelanzaConsole.push(entry.text));
	await cdp.send('Log.enable');
}

/* DevTools: the mouse at viewport (x, y) with no button held. */
async function moveUnpressed(page, x, y) {
	const cdp = page.orbelanzaCdp || (page.orbelanzaCdp = await page.createCDPSession());
	await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'none', buttons: 0 });
}

/* DevTools: a full garbage collection of the page's heaps. */
async function collectGarbage(page) {
	const cdp = page.orbelanzaCdp || (page.orbelanzaCdp = await page.createCDPSession());
	await cdp.send('HeapProfiler.collectGarbage');
}

/* DevTools: media features emulated on the page ({ 'forced-colors':
 * 'active', 'prefers-color-scheme': 'dark' }): BiDi emulates none. */
async function emulateMedia(page, features) {
	const cdp = page.orbelanzaCdp || (page.orbelanzaCdp = await page.createCDPSession());
	await cdp.send('Emulation.setEmulatedMedia', { features: Object.entries(features).map(([name, value]) => ({ name, value })) });
}

module.exports = {
	...bidi,
	performActions,
	launch,
	newPage,
	moveUnpressed,
	collectGarbage,
	emulateMedia,
	capabilities : { touch : true, pen : true, mobileEmulation : true, touchEmulation : true, scaleEmulation : true, moveUnpressed : true, collectGarbage : true, jsHeap : true, media : 'page',
		/* positions reach the page as given */
		pointer : { mouse : 'exact', touch : 'exact', pen : 'exact' } },
};
