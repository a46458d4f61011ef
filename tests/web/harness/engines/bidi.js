'use strict';
/*
 * What Chromium's and Firefox's adapters share: both are driven through
 * puppeteer-core over WebDriver BiDi (Firefox speaks it itself; for
 * Chromium puppeteer runs the chromium-bidi mapper over DevTools), so
 * every call of the engine interface (session.js's top comment) but
 * launch is the same BiDi command for both.  Input goes through the BiDi
 * browsing context's input.performActions, as the caller's W3C action
 * sources, untouched.
 */

/* puppeteer's BiDi browsing context of a page: the protocol object whose
 * commands (performActions, setViewport, captureScreenshot, activate) are
 * BiDi's own. */
const contextOf = (page) => page.mainFrame().browsingContext;

/* A new page with the console collected from its start. viewport: CSS
 * pixels; scale: an EMULATED ratio (BiDi's devicePixelRatio override), or
 * none to keep the browser's real one. */
async function newBidiPage(browser, { viewport, scale } = {}) {
	const page = await browser.newPage();
	const lines = [];
	page.on('console', (m) => lines.push(m.text()));
	page.on('pageerror', (e) => lines.push(`pageerror: ${e && e.message ? e.message : e}`));
	page.orbelanzaConsole = lines;
	if (viewport || scale)
		await contextOf(page).setViewport({ viewport: viewport || null, devicePixelRatio: scale || null });
	return page;
}

async function goto(page, url) {
	await page.goto(url, { waitUntil: 'load' });
}

/* fnSource: a function's source text; arg goes to it as JSON. */
async function evaluate(page, fnSource, arg) {
	return page.evaluate(`(${fnSource})(${arg === undefined ? '' : JSON.stringify(arg)})`);
}

async function performActions(page, sources) {
	await contextOf(page).performActions(sources);
}

async function releaseActions(page) {
	await contextOf(page).releaseActions();
}

/* The viewport in device pixels, PNG. */
async function screenshot(page) {
	const data = await contextOf(page).captureScreenshot({ origin: 'viewport', format: { type: 'image/png' } });
	return Buffer.from(data, 'base64');
}

const consoleLines = (page) => page.orbelanzaConsole;

/* fnSource runs in every document the page loads from now on, before the
 * document's own scripts (BiDi's preload scripts: the page's policy does
 * not keep them out). */
async function addInitScript(page, fnSource) {
	await page.evaluateOnNewDocument(`(${fnSource})()`);
}

/* The browser's name and version. */
async function version(browser) {
	return browser.version();
}

/* Brings the page's tab to the front (as a user's click on it). */
async function activate(page) {
	await contextOf(page).activate();
}

async function closePage(page) {
	await page.close();
}

async function close(browser) {
	await browser.close();
}

module.exports = {
	newBidiPage,
	goto,
	evaluate,
	performActions,
	releaseActions,
	screenshot,
	consoleLines,
	addInitScript,
	version,
	activate,
	closePage,
	close
};
