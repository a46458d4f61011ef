'use strict';
/*
 * Debian's firefox-esr through puppeteer-core over WebDriver BiDi, which
 * Firefox speaks itself.  Every call is bidi.js's; what it cannot give:
 * a phone's page (no emulation of one), a garbage collection on request
 * and a page's JS heap size (performance.memory), and a mouse move with no button
 * held while WebDriver's mouse holds one (a second WebDriver mouse is a
 * pointer of its own, another pointerId).  Pointer positions reach the
 * page rounded: a mouse's to whole device pixels, a finger's to whole CSS
 * pixels (and then to device pixels): capabilities.pointer says so, and input.js
 * aims at points that these roundings leave where they are.
 */
const bidi = require('./bidi');

const EXECUTABLE = process.env.ORBELANZA_FIREFOX || '/usr/bin/firefox-esr';

const PREFS = {
	/* the real renderer's name, for the fallback check */
	'webgl.sanitize-unmasked-renderer': false,
	'webgl.enable-debug-renderer-info': true,
	/* no first-run pages, no update or telemetry traffic */
	'browser.shell.checkDefaultBrowser': false,
	'datareporting.policy.dataSubmissionEnabled': false,
	'app.update.enabled': false,
};

/* scale: a real device scale factor (layout.css.devPixelsPerPx, as a
 * screen of that density gives). */
async function launch({ env, args = [], prefs = {}, scale } = {}) {
	const puppeteer = require('puppeteer-core');
	return puppeteer.launch({
		browser: 'firefox',
		protocol: 'webDriverBiDi',
		executablePath: EXECUTABLE,
		headless: false,
		args,
		env,
		timeout: 60000,
		extraPrefsFirefox: {...PREFS, ...prefs, ...(scale ? { 'layout.css.devPixelsPerPx': String(scale) } : {}) },
	});
}

/* mobile and touch: no such emulation; the window takes WebDriver's touch
 * actions as it is. */
async function newPage(browser, { viewport, scale } = {}) {
	return bidi.newBidiPage(browser, { viewport, scale });
}

/* Media features as the preferences that give them, for a launch (BiDi
 * emulates none, and Firefox has no such emulation of its own):
 * forced-colors: active is colours always overridden, a scheme is the
 * content's override (0 dark, 1 light).  null for one it cannot give. */
const MEDIA_PREFS = {
	'forced-colors': { active: { 'browser.display.document_color_use': 2 } },
	'prefers-color-scheme': { dark: { 'layout.css.prefers-color-scheme.content-override': 0 },
		light: { 'layout.css.prefers-color-scheme.content-override': 1 } },
};
function mediaPrefs(features) {
	let prefs = {};
	for (const [name, value] of Object.entries(features)) {
		const more = MEDIA_PREFS[name] && MEDIA_PREFS[name][value];
		if (!more)
			return null;
		prefs = {...prefs, ...more };
	}
	return prefs;
}

module.exports = {
	...bidi,
	launch,
	newPage,
	mediaPrefs,
	capabilities : { touch : true, pen : true, mobileEmulation : false, touchEmulation : false, scaleEmulation : true, moveUnpressed : false, collectGarbage : false, jsHeap : false, media : 'launch',
		/* a mouse's positions are rounded to the screen's real device pixels
		 * (an emulated ratio does not change them), a finger's to whole CSS
		 * pixels */
		pointer : { mouse : 'device', touch : 'css', pen : 'device' } },
};
