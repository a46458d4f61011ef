/*
 * The load's phases: where a page's time goes from the navigation's start
 * to its first "reshape WxH" line on the console, for the browser
 * benchmark's load rows (rows.mjs).
 *
 * watchLoad runs in the page before any of its scripts (the drivers'
 * scripts for new documents, which the page's policy does not keep out)
 * and notes, in window.orbelanzaLoad, the performance.now of each thing
 * the page does that it can see from outside: the page's script done
 * (window.Module set), DOMContentLoaded, the wasm's instantiation asked
 * for and done, the WebGL context asked for and made, the first line on
 * the console and the first reshape line.  loadPhases, run in the page
 * once the reshape line is there, adds when the document and the last of
 * its files had arrived (resource timing), and gives every phase as one
 * object.  Either page can be measured: the 2D-canvas yardstick has no
 * wasm, no Module and no WebGL, and those phases are absent from its
 * figures.  Both functions are sent to the page as their source: they use
 * nothing outside themselves.
 */

/* [key, what it is], in the order a load goes through them. */
export const LOAD_PHASES = [
	['document', 'the document arrived'],
	['files', 'the last of its files arrived (script, style, wasm)'],
	['pageScript', 'page.js done (Module set)'],
	['contentLoaded', 'DOMContentLoaded'],
	['firstPaint', 'the first paint (paint timing, where the browser gives it)'],
	['wasmAsked', 'orbelanza.js evaluated (the wasm\'s instantiation asked for)'],
	['wasmReady', 'the wasm compiled and instantiated'],
	['contextAsked', 'main entered (the WebGL context asked for)'],
	['contextMade', 'the WebGL context made'],
	['firstLine', 'the first output line'],
	['reshape', 'the first "reshape WxH" line'],
];

export function watchLoad() {
	const noted = (window.orbelanzaLoad = {});
	const note = (key) => {
		if (noted[key] === undefined)
			noted[key] = performance.now();
	};
	const log = console.log;
	console.log = function(...parts) {
		note('firstLine');
		if (/^reshape \d+x\d+$/.test(String(parts[0])))
			note('reshape');
		return log.apply(this, parts);
	};
	for (const name of ['instantiateStreaming', 'instantiate']) {
		const original = WebAssembly[name];
		if (!original)
			continue;
		WebAssembly[name] = function(...args) {
			note('wasmAsked');
			return original.apply(this, args).then((result) => {
				note('wasmReady');
				return result;
			});
		};
	}
	const getContext = HTMLCanvasElement.prototype.getContext;
	HTMLCanvasElement.prototype.getContext = function(type, ...rest) {
		const webgl = /webgl/.test(String(type));
		if (webgl)
			note('contextAsked');
		const context = getContext.call(this, type, ...rest);
		if (webgl)
			note('contextMade');
		return context;
	};
	document.addEventListener('DOMContentLoaded', () => note('contentLoaded'));
	/* page.js's last statement sets window.Module */
	let module;
	Object.defineProperty(window, 'Module', {
		configurable: true,
		get() { return module; },
		set(value) {
			module = value;
			note('pageScript');
		},
	});
}

export function loadPhases() {
	const phases = {...window.orbelanzaLoad };
	const navigation = performance.getEntriesByType('navigation')[0];
	if (navigation)
		phases.document = navigation.responseEnd;
	const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-paint' || e.name === 'first-contentful-paint');
	if (paint)
		phases.firstPaint = paint.startTime;
	/* the files the page needs to start, not its icon */
	const files = performance.getEntriesByType('resource').filter((e) => /\.(js|css|wasm)$/.test(new URL(e.name).pathname));
	if (files.length > 0)
		phases.files = Math.max(...files.map((e) => e.responseEnd));
	return phases;
}

/* The phases every load of each page must have given (the paint is the
 * browser's to give or not; the yardstick has no program): the reasons a
 * run of them fails, in words.  pages: { site: [phases], canvas2d: [phases] }. */
const SITE_NEEDS = LOAD_PHASES.map(([key]) => key).filter((key) => key !== 'firstPaint');
const CANVAS2D_NEEDS = ['document', 'files', 'contentLoaded', 'firstLine', 'reshape'];

export function loadPhaseProblems(pages) {
	const problems = [];
	for (const [which, needs] of [['site', SITE_NEEDS], ['canvas2d', CANVAS2D_NEEDS]]) {
		const list = pages && pages[which];
		if (!Array.isArray(list) || list.length === 0) {
			problems.push(`no loads of ${which}`);
			continue;
		}
		for (const key of needs) {
			/* 0 is a time too: Firefox counts whole ms, and a local
			 * document can arrive within the first */
			const short = list.filter((p) => !(Number.isFinite(p[key]) && p[key] >= 0)).length;
			if (short > 0)
				problems.push(`${short} of ${list.length} loads of ${which} gave no "${key}"`);
		}
	}
	if (pages && pages.site && pages.canvas2d && pages.site.length !== pages.canvas2d.length)
		problems.push(`${pages.site.length} loads of site and ${pages.canvas2d.length} of canvas2d`);
	return problems;
}
