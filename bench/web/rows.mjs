/*
 * The browser benchmark's rows: each a figure set measured in a fresh page
 * of one configuration through the browser tests' harness, and its verdict
 * (verdict.mjs).  A row is
 *
 *   { name, about, configs (the default ones), site ('site' or 'bench':
 *     which build it reads), run(ctx) -> RESULT, problems(RESULT, ctx) }
 *
 * ctx: { session, urls: { site, canvas2d, bench }, repeats, smoke }.  RESULT:
 * { figures: [{ name, unit, n, min, median }], ratios: [{ name, of, to }]
 * (the medians' ratio of two figures), ... what problems reads }.  A new
 * row is one more entry of ROWS.  Times are taken inside the page
 * (performance.now), never across the driver.
 */
import {createRequire} from 'node:module';
import {median,
	summary} from './figures.mjs';
import {LOAD_PHASES,
	loadPhaseProblems,
	loadPhases,
	watchLoad} from './load_phases.mjs';
import {benchProblems,
	pageBenchProblems} from './verdict.mjs';

const require = createRequire(import.meta.url);
const h = require('../../tests/web/harness');

/* A single wait within a page: a page that does not get there fails. */
const WAIT_MS = 60000;

async function openRunning(ctx, url) {
	const p = await h.open(ctx.session, url);
	const s = await h.status(p);
	if (s.state !== 'running') {
		await h.closePage(p);
		throw new Error(`the page is ${s.state}: ${s.text}`);
	}
	return p;
}

/* The page bench's verdict for one configuration and one figure. */
const pageProblems = (figure) => (result, ctx) =>
	pageBenchProblems({ [ctx.session.name]: result.raw }, [ctx.session.name], [figure]);

/* ---- load -------------------------------------------------------------------- */

/* One load of url in a fresh page, timed from inside it: every phase
 * load_phases.mjs notes, the first "reshape WxH" line's among them. */
async function timedLoad(session, url) {
	const { engine } = session;
	const page = await engine.newPage(session.browser, { viewport: { width: 1000, height: 800 } });
	try {
		await engine.addInitScript(page, String(watchLoad));
		await engine.goto(page, url);
		/* the yardstick's line comes before its DOMContentLoaded */
		await h.waitFor(() => engine.evaluate(page, '() => window.orbelanzaLoad.reshape && window.orbelanzaLoad.contentLoaded'), WAIT_MS,
			`the first "reshape WxH" line of ${url}`);
		return await engine.evaluate(page, String(loadPhases));
	} finally {
		await engine.closePage(page);
	}
}

/* The site's page and the 2D canvas's alternately, after an untimed load
 * of each (the browser's first page starts its GPU process and compiles
 * its shaders' common parts): { site: [phases], canvas2d: [phases] }. */
async function loads(ctx) {
	const count = ctx.repeats || (ctx.smoke ? 1 : 9);
	const pages = { site: [], canvas2d: [] };
	for (let i = -1; i < count; i++) {
		for (const which of ['site', 'canvas2d']) {
			const phases = await timedLoad(ctx.session, ctx.urls[which]);
			if (i >= 0)
				pages[which].push(phases);
		}
	}
	return pages;
}

async function load(ctx) {
	const pages = await loads(ctx);
	const times = { site: pages.site.map((p) => p.reshape), canvas2d: pages.canvas2d.map((p) => p.reshape) };
	return {
		raw: { renderer: ctx.renderer, load: times },
		figures: [{ name: 'site', unit: 'ms', ...summary(times.site) }, { name: 'canvas2d', unit: 'ms', ...summary(times.canvas2d) }],
		ratios: [{ name: 'site/canvas2d', of: 'site', to: 'canvas2d' }],
	};
}

/* The same loads, phase by phase: for each page each phase it went
 * through (load_phases.mjs), in the order of a load. */
async function loadPhaseRow(ctx) {
	const pages = await loads(ctx);
	const figures = [];
	for (const [key, what] of LOAD_PHASES) {
		for (const which of ['site', 'canvas2d']) {
			const values = pages[which].map((p) => p[key]).filter((v) => Number.isFinite(v));
			if (values.length > 0)
				figures.push({ name: `${which}: ${what}`, unit: 'ms', ...summary(values) });
		}
	}
	const reshape = LOAD_PHASES.find(([key]) => key === 'reshape')[1];
	return {
		raw: pages,
		figures,
		ratios: [{ name: 'site/canvas2d, the first reshape line', of: `site: ${reshape}`, to: `canvas2d: ${reshape}` }],
	};
}

/* ---- DEL ------------------------------------------------------------------------ */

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

const outputLines = (p) => h.evaluate(p, () => (document.getElementById('output').textContent.match(/\n/g) || []).length);

/* Lines of the page's own standard output (Module.print, where the
 * program's lines go) up to count in #output, and two frames for them. */
async function fillOutput(p, count) {
	const have = await outputLines(p);
	await h.evaluate(p, (n) => {
		for (let i = 0; i < n; i++)
			Module.print(`line ${i} of the benchmark's filler`);
	}, Math.max(0, count - have));
	await h.settle(p, 0);
	const now = await outputLines(p);
	if (now < count)
		throw new Error(`#output holds ${now} lines, not ${count}`);
}

/* presses points added by clicks, then deleted by DEL one at a time (the
 * last one each time, as none is picked): each press's time in ms. */
async function timeDeletes(p, presses) {
	for (let i = 0; i < presses; i++)
		await h.click(p, 30 + 20 * (i % 20), 40 + 20 * Math.floor(i / 20));
	const times = [];
	for (let i = presses - 1; i >= 0; i--) {
		await h.evaluate(p, armDelete, `Borrado el punto ${i}`);
		await h.key(p, 'Delete');
		const d = await h.waitFor(() => h.evaluate(p, () => (window.orbelanzaDel.painted !== null ? window.orbelanzaDel : null)),
			WAIT_MS, `the line "Borrado el punto ${i}"`);
		times.push(d.painted - d.pressed);
	}
	return times;
}

const FEW_LINES = 40;
const MANY_LINES = 6000;

async function del(ctx) {
	const presses = ctx.repeats || (ctx.smoke ? 2 : 15);
	const p = await openRunning(ctx, ctx.urls.site);
	try {
		await fillOutput(p, FEW_LINES - presses);
		const few = await timeDeletes(p, presses);
		await fillOutput(p, MANY_LINES - presses);
		const many = await timeDeletes(p, presses);
		return {
			raw: { renderer: ctx.renderer, del: { few, many } },
			figures: [{ name: `${FEW_LINES} lines`, unit: 'ms', ...summary(few) }, { name: `${MANY_LINES} lines`, unit: 'ms', ...summary(many) }],
			ratios: [{ name: `${MANY_LINES}/${FEW_LINES}`, of: `${MANY_LINES} lines`, to: `${FEW_LINES} lines` }],
		};
	} finally {
		await h.closePage(p);
	}
}

/* ---- the long session's memory ------------------------------------------------------ */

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
 * DEL, one line each.  The events are dispatched on the canvas (and the
 * page's Delete key, Module.pressKey), so that it takes seconds rather
 * than the half hour real input would; as many per animation frame as a
 * busy session would see at most, so that GL's work does not pile up. */
async function longSession([column, row, steps, lines]) {
	const canvas = document.getElementById('canvas');
	const box = canvas.getBoundingClientRect();
	const at = (c, r) => ({ clientX: box.left + c + 0.5, clientY: box.top + r + 0.5 });
	const pointer = (type, c, r, buttons) => canvas.dispatchEvent(new PointerEvent(type, {
		bubbles: true,
		cancelable: true,
		composed: true,
		pointerId: 1,
		pointerType: 'mouse',
		isPrimary: true,
		button: type === 'pointermove' ? -1 : 0,
		buttons,
		...at(c, r),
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

async function memory(ctx) {
	const steps = ctx.smoke ? 2000 : 100000;
	const outputs = ctx.smoke ? 200 : 10000;
	const { engine } = ctx.session;
	const p = await openRunning(ctx, ctx.urls.site);
	/* After a full collection, where the browser lets the driver ask for
	 * one, so that the figures are what stays, not what waits for it. */
	const measure = async () => {
		if (engine.capabilities.collectGarbage)
			await engine.collectGarbage(p.page);
		await h.settle(p, 0);
		return h.evaluate(p, memoryNow);
	};
	try {
		/* three points: the drag refits a circle at every step */
		for (const [c, r] of [[100, 200], [200, 100], [300, 220]])
			await h.click(p, c, r);
		const start = await measure();
		const linesBefore = await outputLines(p);
		const t0 = Date.now();
		const run = await h.evaluate(p, longSession, [100, 200, steps, outputs]);
		const seconds = (Date.now() - t0) / 1000;
		await h.settle(p, 0);
		const lines = (await outputLines(p)) - linesBefore;
		const after = await measure();
		const end = await h.status(p);
		if (end.state !== 'running')
			throw new Error(`the page is ${end.state} after the session: ${end.text}`);
		if (run.picked !== 0)
			throw new Error(`the press did not pick the first point (picked: ${run.picked})`);
		if (lines !== outputs || run.pointsAfter !== run.pointsBefore)
			throw new Error(`the session printed ${lines} lines, not ${outputs}, and left ${run.pointsAfter} points of ${run.pointsBefore}`);
		const mib = (v) => (v === null ? [] : [v / 1048576]);
		const one = (name, unit, values) => (values.length ? [{ name, unit, ...summary(values) }] : []);
		return {
			raw: { renderer: ctx.renderer, memory: { start, after } },
			figures: [
				...one('wasm at the start', 'MiB', mib(start.wasm)),
				...one('wasm after', 'MiB', mib(after.wasm)),
				...one('JS heap at the start', 'MiB', mib(start.js)),
				...one('JS heap after', 'MiB', mib(after.js)),
				{ name: `session of ${steps} drag steps and ${outputs} lines`, unit: 's', ...summary([seconds]) },
			],
			ratios: [],
		};
	} finally {
		await h.closePage(p);
	}
}

/* ---- the readout during a drag ------------------------------------------------------ */

/* Put in before the page's own script: the page's readout (its animation
 * callback, onFrame in page.js, known by its name) timed with
 * performance.now, its new text's style and layout forced inside the
 * timing (offsetHeight), so that the figure holds what the text costs
 * and not only the script; with window.orbelanzaReadout.off the callback
 * is held back until it is on again, and the readout is not written.  Every
 * animation frame's start is noted while orbelanzaReadout.frames is an
 * array. */
function watchReadout() {
	const r = { off: false, spent: 0, calls: 0, frames: null, held: null };
	window.orbelanzaReadout = r;
	const ask = window.requestAnimationFrame.bind(window);
	const timed = (cb) => (t) => {
		if (r.off) {
			r.held = cb; /* run once the readout is on again */
			return;
		}
		const t0 = performance.now();
		cb(t);
		void document.getElementById('readout').offsetHeight;
		r.spent += performance.now() - t0;
		r.calls++;
	};
	r.on = () => {
		r.off = false;
		if (r.held)
			ask(timed(r.held));
		r.held = null;
	};
	window.requestAnimationFrame = (cb) => (cb.name === 'onFrame' ? ask(timed(cb)) : ask(cb));
	const tick = (t) => {
		if (r.frames)
			r.frames.push(t);
		ask(tick);
	};
	ask(tick);
}

async function openWatched(ctx, url) {
	const { engine } = ctx.session;
	const viewport = { width: 1000, height: 800 };
	const page = await engine.newPage(ctx.session.browser, { viewport });
	const p = { session: ctx.session, engine, page, viewport, get console() { return engine.consoleLines(page); } };
	await engine.addInitScript(page, `(${String(watchReadout)})()`);
	await engine.goto(page, url);
	await h.waitFor(async () => (await h.status(p)).state !== 'loading', WAIT_MS, 'the page to load');
	const s = await h.status(p);
	if (s.state !== 'running') {
		await h.closePage(p);
		throw new Error(`the page is ${s.state}: ${s.text}`);
	}
	return p;
}

/* One drag of the first point through real input: pressed, steps moves of
 * a scene pixel to and fro, released; the readout on or off.  Returns the
 * drag's frames' median time and the readout's ms per frame. */
async function timedDrag(p, steps, off) {
	const a = await h.at(p, 100, 200);
	const b = await h.at(p, 101, 200);
	await h.moveTo(p, a.x, a.y);
	await h.settle(p, 0);
	await h.evaluate(p, (o) => {
		const r = window.orbelanzaReadout;
		Object.assign(r, { off: o, spent: 0, calls: 0, frames: [] });
	}, off);
	const s = h.stream(p);
	await s.down();
	for (let i = 0; i < steps; i++) {
		const q = i % 2 === 0 ? b : a;
		await s.move(q.x, q.y);
	}
	await s.up();
	await s.flush();
	await h.settle(p, 0);
	const r = await h.evaluate(p, () => {
		const w = window.orbelanzaReadout;
		const f = w.frames;
		w.frames = null;
		w.on();
		return { spent: w.spent, calls: w.calls, frames: f };
	});
	const gaps = r.frames.slice(1).map((t, i) => t - r.frames[i]);
	if (gaps.length === 0)
		throw new Error('the drag took no frame');
	if (!off && r.calls === 0)
		throw new Error('the readout did not run during the drag');
	if (off && r.calls !== 0)
		throw new Error('the readout ran while it was off');
	return { frame: median(gaps), perFrame: r.spent / gaps.length, calls: r.calls };
}

const DRAG_STEPS = 300;

async function readout(ctx) {
	const drags = ctx.repeats || (ctx.smoke ? 1 : 9);
	const steps = ctx.smoke ? 40 : DRAG_STEPS;
	const p = await openWatched(ctx, ctx.urls.site);
	try {
		for (const [c, r] of [[100, 200], [200, 100], [300, 220]])
			await h.click(p, c, r);
		const got = { on: [], off: [] };
		await timedDrag(p, steps, false); /* untimed */
		for (let i = 0; i < drags; i++) {
			got.on.push(await timedDrag(p, steps, false));
			got.off.push(await timedDrag(p, steps, true));
		}
		const end = await h.status(p);
		if (end.state !== 'running')
			throw new Error(`the page is ${end.state} after the drags: ${end.text}`);
		const of = (list, key) => summary(list.map((d) => d[key]));
		return {
			raw: { renderer: ctx.renderer, drags: got },
			figures: [
				{ name: 'readout per frame', unit: 'ms', ...of(got.on, 'perFrame') },
				{ name: 'frame, readout on', unit: 'ms', ...of(got.on, 'frame') },
				{ name: 'frame, readout off', unit: 'ms', ...of(got.off, 'frame') },
			],
			ratios: [{ name: 'frame on/off', of: 'frame, readout on', to: 'frame, readout off' }],
			note: `${steps} steps a drag, 3 points`,
		};
	} finally {
		await h.closePage(p);
	}
}

/* ---- the edit cycle -------------------------------------------------------------------- */

/* The edit-cycle pages (edit_cycle_bench.cpp, BUILD/bench/VARIANT/): each
 * runs its figures at load and ends; their lines in #output. */
async function editPage(ctx, variant) {
	const p = await h.open(ctx.session, `${ctx.urls.bench}${variant}/`);
	try {
		await h.waitFor(async () => ['ended', 'failed'].includes((await h.status(p)).state), WAIT_MS * 2, `the ${variant} page's figures`);
		const st = await h.status(p);
		if (st.state === 'failed')
			return { failed: `${st.text}; console: ${p.console.join(' | ')}` };
		const text = await h.output(p);
		if (!text.includes('bench done'))
			return { failed: 'the page ended before its last figure' };
		const figures = new Map();
		for (const m of text.matchAll(/^(\S+)\s+points=(\d+)\s+radius=(\d+)\s+min_ms=([\d.]+)\s+median_ms=([\d.]+)$/gm))
			figures.set(`${m[1]} ${m[2]} ${m[3]}`, { min: Number(m[4]), median: Number(m[5]) });
		return { renderer: await h.renderer(p), isolated: await h.evaluate(p, () => self.crossOriginIsolated), figures };
	} finally {
		await h.closePage(p);
	}
}

/* 200 repeats inside the page (its own min and median); the configuration
 * says the renderer the verdict expects. */
async function editCycle(ctx) {
	const pages = { plain: await editPage(ctx, 'plain'), batched: await editPage(ctx, 'batched') };
	const figures = [];
	const ratios = [];
	if (pages.batched.figures && pages.plain.figures) {
		for (const [key, b] of pages.batched.figures) {
			const pl = pages.plain.figures.get(key);
			figures.push({ name: `${key} batched`, unit: 'ms', n: 200, ...b });
			if (pl) {
				figures.push({ name: `${key} plain`, unit: 'ms', n: 200, ...pl });
				ratios.push({ name: `${key} plain/batched`, of: `${key} plain`, to: `${key} batched` });
			}
		}
	}
	return { raw: pages, figures, ratios, note: pages.batched.isolated ? 'timer in 5 us steps (cross-origin isolated)' : 'timer in 100 us steps' };
}

/* The configuration's own renderer (pageBenchProblems with no figure),
 * and every drag gave a frame time, the readout running in each drag
 * with it on and in none with it off (Firefox counts whole milliseconds:
 * a drag's readout time may be 0). */
function readoutProblems(result, ctx) {
	const d = result.raw && result.raw.drags;
	const ok = (list) => Array.isArray(list) && list.length > 0 && list.every((v) => Number.isFinite(v.frame) && v.frame > 0 && Number.isFinite(v.perFrame));
	const problems = pageBenchProblems({ [ctx.session.name]: result.raw }, [ctx.session.name], []);
	if (!d || !ok(d.on) || !ok(d.off) || d.on.length !== d.off.length)
		problems.push(`${ctx.session.name} gave no readout figures for every drag`);
	else if (!d.on.every((v) => v.calls > 0 && v.perFrame >= 0) || !d.off.every((v) => v.calls === 0))
		problems.push(`${ctx.session.name}: the readout did not run in a drag with it on, or ran with it off`);
	return problems;
}

const angleOf = (session) => (/SwiftShader/i.test(String(session.config.renderer)) ? 'swiftshader' : 'gl');

export const ROWS = [
	{name: 'load', about: 'navigation start to the first "reshape WxH" line; site: build-web/site under the strict policy, canvas2d: bench/web/canvas2d', configs: ['chromium-swiftshader', 'firefox'], site: 'site', run: load, problems: pageProblems('load')},
	{name: 'load-phases', about: 'the same loads, each phase\'s end (load_phases.mjs), ms from the navigation\'s start', configs: ['chromium-swiftshader', 'chromium-llvmpipe', 'firefox'], site: 'site', run: loadPhaseRow, problems: (result) => loadPhaseProblems(result.raw)},
	{name: 'del', about: `DEL: key event to its line in #output and painted, with ${FEW_LINES} and ${MANY_LINES} lines in #output`, configs: ['chromium-swiftshader', 'firefox'], site: 'site', run: del, problems: pageProblems('del')},
	{name: 'memory', about: 'wasm memory and JS heap (after a collection, where the browser gives both) around a long session', configs: ['chromium-swiftshader', 'firefox'], site: 'site', run: memory, problems: pageProblems('memory')},
	{name: 'readout', about: `the readout's main-thread cost during a drag of ${DRAG_STEPS} steps by real input (page.js's onFrame timed, its layout forced), and the drag's frame time with the readout and without it`, configs: ['chromium-swiftshader', 'firefox'], site: 'site', run: readout, problems: readoutProblems},
	{name: 'edit-cycle', about: 'one drag step (editCycle, then a 1-pixel glReadPixels) and its parts; plain: the emulation alone, batched: through web/gl', configs: ['chromium-swiftshader'], site: 'bench', run: editCycle, problems: (result, ctx) => benchProblems(result.raw, angleOf(ctx.session))},
];
