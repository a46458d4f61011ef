#!/usr/bin/env node
/*
 * The site's page in the browsers: how long it takes to load, what a DEL
 * costs with a long output, and what memory a long session takes.
 *
 *     node bench/web/page_bench.mjs BUILD_DIR [--configs=A,B] [--figures=load,del,memory]
 *                                   [--repeats=N]
 *
 * BUILD_DIR is the web build whose site (BUILD_DIR/site) scripts/web built.
 * The site is served on 127.0.0.1 under the strict policy of
 * web/content-security-policy, as `scripts/web serve` serves it, by the
 * browser tests' own server (tests/web/harness/server.js), and the browsers
 * are the browser tests' configurations (tests/web/harness; default
 * chromium-swiftshader and firefox; firefox needs an X display in
 * DISPLAY).  The figures, each per configuration, in one run:
 *
 *   load    navigation start to the first "reshape WxH" line on the
 *           console, for the site's page and for bench/web/canvas2d's
 *           (the yardstick: the same start-up scene drawn by a 2D canvas),
 *           alternately, each in a fresh page, after one untimed load of
 *           each; min and median of N (default 9), and the medians' ratio.
 *   del     DEL pressed on the focused canvas (the browser's own key
 *           input), the last point deleted: from the key event to its
 *           "Borrado el punto N" line in #output and the frame after it
 *           painted, with 40 lines in #output and with 6,000; min and
 *           median of N presses each (default 15), and the ratio.
 *   memory  the wasm memory and the JS heap (performance.memory in
 *           Chromium, after a garbage collection; Firefox gives a page
 *           none) at the start and after 100,000 drag steps and 10,000
 *           output lines.  The session is played inside the page: pointer
 *           events dispatched on the canvas and the page's Delete key
 *           (Module.pressKey), so that it takes seconds rather than the
 *           half hour the drivers' input would.
 *
 * A time is taken inside the page (performance.now, from the navigation's
 * start), never across the driver.  Figures only; verdict.mjs judges
 * whether every figure is there (pageBenchProblems).  Exit status 0 when
 * all of them are, 1 when a page or a browser failed, gave a figure short
 * or took too long (PAGE_BENCH_TIMEOUT_MS in all, default 600000), 2 on
 * bad use.
 */
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { pageBenchProblems, PAGE_FIGURES } from './verdict.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const drv = require('../../tests/web/harness');
const { serve } = require('../../tests/web/harness/server.js');

/* ---- the command line ------------------------------------------------------ */

const args = process.argv.slice(2);
const option = (name, fallback) => {
	const a = args.find((x) => x.startsWith(`--${name}=`));
	return a ? a.slice(name.length + 3) : fallback;
};
const buildDir = args.find((a) => !a.startsWith('--'));
const configs = option('configs', 'chromium-swiftshader,firefox').split(',');
const figures = option('figures', PAGE_FIGURES.join(',')).split(',');
const repeats = Number(option('repeats', '0'));
const known = ['configs', 'figures', 'repeats'];
if (!buildDir || configs.some((c) => !drv.CONFIGS[c]) || figures.some((f) => !PAGE_FIGURES.includes(f)) ||
    !Number.isInteger(repeats) || repeats < 0 ||
    args.some((a) => a.startsWith('--') && !known.some((k) => a.startsWith(`--${k}=`)))) {
	console.error('usage: node bench/web/page_bench.mjs BUILD_DIR [--configs=' +
	              `${Object.keys(drv.CONFIGS).join(',')}] [--figures=${PAGE_FIGURES.join(',')}] [--repeats=N]`);
	process.exit(2);
}
const LOADS = repeats || 9;
const PRESSES = repeats || 15;
const DRAG_STEPS = 100000;
const OUTPUT_LINES = 10000;
const FEW_LINES = 40;
const MANY_LINES = 6000;
const site = resolve(buildDir, 'site');
if (!existsSync(join(site, 'index.html'))) {
	console.error(`page bench: no site in ${site} (scripts/web builds it)`);
	process.exit(1);
}
const timeoutMs = Number(process.env.PAGE_BENCH_TIMEOUT_MS || 600000);
/* A single wait within a page: a page that does not get there fails. */
const WAIT_MS = 60000;

/* ---- pages ------------------------------------------------------------------- */

/* A fresh page at url whose console lines are timed from the start: the
 * first "reshape WxH" line's performance.now in window.orbelanzaReshapeAt.
 * The watch is in place before any of the page's scripts runs (the
 * drivers' scripts for new documents are not the page's, so its policy
 * does not keep them out). */
function watchReshape() {
	const log = console.log;
	console.log = function (...parts) {
		if (window.orbelanzaReshapeAt === undefined && /^reshape \d+x\d+$/.test(String(parts[0])))
			window.orbelanzaReshapeAt = performance.now();
		return log.apply(this, parts);
	};
}

async function timedLoad(session, url) {
	const { engine } = session;
	const page = await engine.newPage(session.browser, { viewport: { width: 1000, height: 800 } });
	try {
		await engine.addInitScript(page, String(watchReshape));
		await engine.goto(page, url);
		return await drv.waitFor(() => engine.evaluate(page, '() => window.orbelanzaReshapeAt'), WAIT_MS,
		                         `the first "reshape WxH" line of ${url}`);
	} finally {
		await engine.closePage(page);
	}
}

/* { site: [ms...], canvas2d: [ms...] }: the two pages alternately, after
 * an untimed load of each (the browser's first page starts its GPU
 * process and compiles its shaders' common parts). */
async function loadFigures(session, urls) {
	const times = { site: [], canvas2d: [] };
	for (let i = -1; i < LOADS; i++) {
		for (const which of ['site', 'canvas2d']) {
			const ms = await timedLoad(session, urls[which]);
			if (i >= 0)
				times[which].push(ms);
		}
	}
	return times;
}

/* ---- DEL ----------------------------------------------------------------------- */

/* In the page: times the next DEL, from its keydown (the event's own time
 * stamp, when the browser took the key) to the frame after its line came
 * into #output: a task posted from that frame's animation callback runs
 * once the frame's style, layout and paint are done. */
function armDelete(line) {
	const out = document.getElementById('output');
	window.orbelanzaDel = { line: `${line}\n`, pressed: null, shown: null, painted: null };
	const d = window.orbelanzaDel;
	const onKey = (e) => {
		if (e.key === 'Delete' && d.pressed === null)
			d.pressed = e.timeStamp;
	};
	window.addEventListener('keydown', onKey, { capture: true });
	const observer = new MutationObserver(() => {
		const last = out.lastElementChild;
		if (d.shown !== null || !last || !last.textContent.endsWith(d.line))
			return;
		d.shown = performance.now();
		observer.disconnect();
		requestAnimationFrame(() => {
			const channel = new MessageChannel();
			channel.port1.onmessage = () => {
				d.painted = performance.now();
				window.removeEventListener('keydown', onKey, { capture: true });
			};
			channel.port2.postMessage(null);
		});
	});
	observer.observe(out, { childList: true, subtree: true, characterData: true });
}

const outputLines = (p) => drv.evaluate(p, () => (document.getElementById('output').textContent.match(/\n/g) || []).length);

/* Lines of the page's own standard output (Module.print, where the
 * program's lines go) up to count in #output, and two frames for them. */
async function fillOutput(p, count) {
	const have = await outputLines(p);
	await drv.evaluate(p, (n) => {
		for (let i = 0; i < n; i++)
			Module.print(`line ${i} of the benchmark's filler`);
	}, Math.max(0, count - have));
	await drv.settle(p, 0);
	const now = await outputLines(p);
	if (now < count)
		throw new Error(`#output holds ${now} lines, not ${count}`);
}

/* PRESSES points added by clicks, then deleted by DEL one at a time (the
 * last one each time, as none is picked): each press's time in ms. */
async function timeDeletes(p) {
	for (let i = 0; i < PRESSES; i++)
		await drv.click(p, 30 + 20 * (i % 20), 40 + 20 * Math.floor(i / 20));
	const times = [];
	for (let i = PRESSES - 1; i >= 0; i--) {
		await drv.evaluate(p, armDelete, `Borrado el punto ${i}`);
		await drv.key(p, 'Delete');
		const d = await drv.waitFor(() => drv.evaluate(p, () => (window.orbelanzaDel.painted !== null ? window.orbelanzaDel : null)),
		                            WAIT_MS, `the line "Borrado el punto ${i}"`);
		times.push(d.painted - d.pressed);
	}
	return times;
}

/* { few: [ms...], many: [ms...] } */
async function deleteFigures(session, url) {
	const p = await drv.open(session, url);
	try {
		const s = await drv.status(p);
		if (s.state !== 'running')
			throw new Error(`the page is ${s.state}: ${s.text}`);
		await fillOutput(p, FEW_LINES - PRESSES);
		const few = await timeDeletes(p);
		await fillOutput(p, MANY_LINES - PRESSES);
		const many = await timeDeletes(p);
		return { few, many, lines: await outputLines(p) };
	} finally {
		await drv.closePage(p);
	}
}

/* ---- the long session ------------------------------------------------------------ */

/* In the page: the wasm memory's size and the JS heap's used size in
 * bytes (null where the browser gives a page none). */
function memoryNow() {
	return {
		wasm: Module.HEAPU8.length,
		js: performance.memory ? performance.memory.usedJSHeapSize : null,
	};
}

/* In the page: a press on the canvas pixel (column, row) held through
 * steps moves to the pixels beside it and back, then released; then
 * lines points added at (column + 40, row) and deleted with the page's
 * DEL, one line each.  As many events per animation frame as a busy
 * session would see at most, so that GL's work does not pile up. */
async function longSession([column, row, steps, lines]) {
	const canvas = document.getElementById('canvas');
	const box = canvas.getBoundingClientRect();
	const at = (c, r) => ({ clientX: box.left + c + 0.5, clientY: box.top + r + 0.5 });
	const pointer = (type, c, r, buttons) => canvas.dispatchEvent(new PointerEvent(type, {
		bubbles: true, cancelable: true, composed: true, pointerId: 1, pointerType: 'mouse', isPrimary: true,
		button: type === 'pointermove' ? -1 : 0, buttons, ...at(c, r),
	}));
	const frame = () => new Promise((r) => requestAnimationFrame(r));
	const PER_FRAME = 500;
	pointer('pointerdown', column, row, 1);
	const picked = Module._sceneReadoutPicked();
	for (let i = 0; i < steps; i += PER_FRAME) {
		for (let j = i; j < Math.min(steps, i + PER_FRAME); j++)
			pointer('pointermove', column + (j % 2 === 0 ? 1 : 0), row, 1);
		await frame();
	}
	pointer('pointerup', column, row, 0);
	const before = Module._sceneReadoutPointCount();
	for (let i = 0; i < lines; i += PER_FRAME / 5) {
		for (let j = i; j < Math.min(lines, i + PER_FRAME / 5); j++) {
			pointer('pointerdown', column + 40, row, 1);
			pointer('pointerup', column + 40, row, 0);
			Module.pressKey(127);
		}
		await frame();
	}
	return { picked, pointsBefore: before, pointsAfter: Module._sceneReadoutPointCount() };
}

async function memoryFigures(session, url) {
	const p = await drv.open(session, url);
	/* After a full collection, where the browser lets the driver ask for
	 * one, so that the figures are what stays, not what waits for it. */
	const measure = async () => {
		if (session.engine.capabilities.collectGarbage)
			await session.engine.collectGarbage(p.page);
		await drv.settle(p, 0);
		return drv.evaluate(p, memoryNow);
	};
	try {
		const s = await drv.status(p);
		if (s.state !== 'running')
			throw new Error(`the page is ${s.state}: ${s.text}`);
		/* three points: the drag refits a circle at every step */
		for (const [c, r] of [[100, 200], [200, 100], [300, 220]])
			await drv.click(p, c, r);
		const start = await measure();
		const linesBefore = await outputLines(p);
		const t0 = Date.now();
		const session_ = await drv.evaluate(p, longSession, [100, 200, DRAG_STEPS, OUTPUT_LINES]);
		const seconds = (Date.now() - t0) / 1000;
		await drv.settle(p, 0);
		const lines = (await outputLines(p)) - linesBefore;
		const after = await measure();
		const end = await drv.status(p);
		if (end.state !== 'running')
			throw new Error(`the page is ${end.state} after the session: ${end.text}`);
		if (session_.picked !== 0)
			throw new Error(`the press did not pick the first point (picked: ${session_.picked})`);
		if (lines !== OUTPUT_LINES || session_.pointsAfter !== session_.pointsBefore)
			throw new Error(`the session printed ${lines} lines, not ${OUTPUT_LINES}, and left ${session_.pointsAfter} points of ${session_.pointsBefore}`);
		return { start, after, steps: DRAG_STEPS, lines, seconds };
	} finally {
		await drv.closePage(p);
	}
}

/* ---- one configuration ------------------------------------------------------------- */

async function runConfig(name, urls) {
	const session = await drv.launch(name);
	try {
		const result = { version: await session.engine.version(session.browser) };
		const probe = await drv.open(session, urls.site);
		try {
			result.renderer = await drv.renderer(probe);
		} finally {
			await drv.closePage(probe);
		}
		if (figures.includes('load'))
			result.load = await loadFigures(session, urls);
		if (figures.includes('del'))
			result.del = await deleteFigures(session, urls.site);
		if (figures.includes('memory'))
			result.memory = await memoryFigures(session, urls.site);
		return result;
	} finally {
		await drv.close(session);
	}
}

/* ---- printing ---------------------------------------------------------------------- */

const sorted = (list) => [...list].sort((a, b) => a - b);
const min = (list) => sorted(list)[0];
const median = (list) => {
	const s = sorted(list);
	return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (v) => v.toFixed(1);
const mib = (bytes) => (bytes === null ? '-' : (bytes / 1048576).toFixed(2));

function table(head, rows) {
	const all = [head, ...rows];
	const widths = head.map((_, i) => Math.max(...all.map((r) => r[i].length)));
	for (const r of all)
		console.log(r.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  '));
}

function print(results) {
	for (const name of configs)
		console.log(`page bench: ${name}: ${results[name].version}, ${results[name].renderer}`);
	if (figures.includes('load')) {
		console.log(`\nload: navigation start to the first "reshape WxH" line, ms, ${LOADS} loads each ` +
		            '(site: build-web/site under the strict policy; canvas2d: bench/web/canvas2d)');
		table(['configuration', 'site min', 'site median', 'canvas2d min', 'canvas2d median', 'site/canvas2d'],
		      configs.map((n) => {
			      const l = results[n].load;
			      return [n, ms(min(l.site)), ms(median(l.site)), ms(min(l.canvas2d)), ms(median(l.canvas2d)),
			              `${(median(l.site) / median(l.canvas2d)).toFixed(2)}x`];
		      }));
	}
	if (figures.includes('del')) {
		console.log(`\nDEL: key event to its line in #output and painted, ms, ${PRESSES} presses each, ` +
		            `with ${FEW_LINES} and ${MANY_LINES} lines in #output`);
		table(['configuration', `${FEW_LINES} min`, `${FEW_LINES} median`, `${MANY_LINES} min`, `${MANY_LINES} median`,
		       `${MANY_LINES}/${FEW_LINES}`],
		      configs.map((n) => {
			      const d = results[n].del;
			      return [n, ms(min(d.few)), ms(median(d.few)), ms(min(d.many)), ms(median(d.many)),
			              `${(median(d.many) / median(d.few)).toFixed(2)}x`];
		      }));
	}
	if (figures.includes('memory')) {
		console.log(`\nmemory: MiB at the start and after ${DRAG_STEPS} drag steps and ${OUTPUT_LINES} output lines ` +
		            '(JS heap: performance.memory.usedJSHeapSize after a collection; "-": the browser gives a page none)');
		table(['configuration', 'wasm start', 'wasm after', 'JS heap start', 'JS heap after', 'session s'],
		      configs.map((n) => {
			      const m = results[n].memory;
			      return [n, mib(m.start.wasm), mib(m.after.wasm), mib(m.start.js), mib(m.after.js), m.seconds.toFixed(1)];
		      }));
	}
}

/* ---- the run ----------------------------------------------------------------------- */

let status = 1;
let server;
const killer = setTimeout(() => {
	console.error(`page bench: no figures after ${timeoutMs} ms`);
	process.exit(1); /* the browsers are our children: they end with us */
}, timeoutMs);
try {
	server = await serve(site, { csp: true });
	const yardstick = await serve(join(here, 'canvas2d'), { csp: true });
	try {
		const urls = { site: server.url, canvas2d: yardstick.url };
		const results = {};
		for (const name of configs) {
			try {
				results[name] = await runConfig(name, urls);
			} catch (e) {
				results[name] = { failed: e.message };
			}
		}
		const problems = pageBenchProblems(results, configs, figures);
		if (problems.length > 0)
			throw new Error(problems.join('; '));
		print(results);
		status = 0;
	} finally {
		await yardstick.close();
	}
} catch (e) {
	console.error(`page bench: ${e.message}`);
} finally {
	if (server)
		await server.close();
	clearTimeout(killer);
}
process.exit(status);
