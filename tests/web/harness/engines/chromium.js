'use strict';
/*
 * Debian's chromium through puppeteer-core over WebDriver BiDi (the
 * chromium-bidi mapper that puppeteer-core ships, over DevTools).  BiDi
 * gives everything the harness asks but three things, done through
 * DevTools, each named where it is:
 *   - a phone's page (mobile: the viewport meta tag applies) and a touch
 *     screen's page (touch: the page knows touch points): BiDi has no
 *     such emulation;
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
 * Chromium gives for a mouse move only after the next frame it draws: at
 * the screen's 60 frames a second a storm of thousands of events would
 * take minutes.  Unthrottled frames answer in about a millisecond; what
 * the page draws is the same. */
const UNTHROTTLED = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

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
	if (!mobile && !touch)
		return bidi.newBidiPage(browser, { viewport, scale });
	const page = await bidi.newBidiPage(browser, {});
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
	return page;
}

/* DevTools: the mouse at viewport (x, y) with no button held. */
async function moveUnpressed(page, x, y) {
	const cdp = page.orbelanzaCdp || (page.orbelanzaCdp = await page.createCDPSession());
	await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'none', buttons: 0 });
}

module.exports = {
	...bidi,
	launch,
	newPage,
	moveUnpressed,
	capabilities: { touch: true, pen: true, mobileEmulation: true, touchEmulation: true, moveUnpressed: true, pointer: { mouse: 'exact', touch: 'exact', pen: 'exact' } },
};
