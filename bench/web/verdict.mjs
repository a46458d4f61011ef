/*
 * The browser benchmark's verdict on what its pages gave (run.mjs): the
 * reasons the run fails, in words; none for a run whose figures stand.
 *
 *   benchProblems(results, angle)
 *     results: { plain: PAGE, batched: PAGE }, PAGE being
 *              { renderer, figures: Map of 'what points radius' ->
 *              { min, median } } as run.mjs reads a page that ended, or
 *              { failed: 'why' } for a page that did not
 *     angle:   'swiftshader' or 'gl', the renderer asked for
 *
 * A silent fallback would give another renderer's figures under this one's
 * name, so the renderer must be the one asked for: SwiftShader for
 * swiftshader, anything but SwiftShader (and some WebGL) for gl.  Each page
 * must have ended with figures, and the same ones.
 */
import {createRequire} from 'node:module';

export const VARIANTS = ['plain', 'batched'];

export function benchProblems(results, angle) {
	const problems = [];
	for (const v of VARIANTS) {
		const page = results && results[v];
		if (!page) {
			problems.push(`the ${v} page gave nothing`);
			continue;
		}
		if (page.failed) {
			problems.push(`the ${v} page failed: ${page.failed}`);
			continue;
		}
		const r = String(page.renderer);
		if (page.renderer === 'none' || !page.renderer || /SwiftShader/.test(r) !== (angle === 'swiftshader'))
			problems.push(`the ${v} page ran on "${r}", not on ${angle}`);
		if (!page.figures || page.figures.size === 0)
			problems.push(`the ${v} page printed no figures`);
	}
	const plain = results && results.plain && results.plain.figures;
	const batched = results && results.batched && results.batched.figures;
	if (plain && batched && plain.size > 0 && batched.size > 0) {
		const missing = [...batched.keys()].filter((k) => !plain.has(k)).concat([...plain.keys()].filter((k) => !batched.has(k)));
		if (missing.length > 0)
			problems.push(`the pages' figures differ: ${missing.join(', ')} only in one`);
	}
	return problems;
}

/*
 * The page benchmark's verdict (page_bench.mjs): the reasons its run
 * fails, in words; none for a run whose figures stand.
 *
 *   pageBenchProblems(results, configs, figures)
 *     results: { CONFIG: RUN } for each configuration run, RUN being
 *              { renderer, load: { site: [ms], canvas2d: [ms] },
 *              del: { few: [ms], many: [ms] }, memory: { start, after },
 *              start and after being { wasm: bytes, js: bytes or null } },
 *              or { failed: 'why' }
 *     configs: the configurations asked for (tests/web/harness/session.js's names)
 *     figures: which of PAGE_FIGURES were asked for
 *
 * Each configuration must have run on its own renderer (a silent fallback
 * would give another renderer's figures under its name), and given every
 * figure asked for: as many loads of one page as of the other, as many
 * presses with a short output as with a long one, every time a positive
 * number; the wasm memory at both ends, and the JS heap at both ends where
 * the browser gives a page one (Chromium), neither where it does not.
 */
export const PAGE_FIGURES = ['load', 'del', 'memory'];
const { CONFIGS, rendererFits } = createRequire(import.meta.url)('../../tests/web/harness/session.js');

const times = (list) => Array.isArray(list) && list.length > 0 && list.every((v) => Number.isFinite(v) && v > 0);
const bytes = (v) => Number.isFinite(v) && v > 0;

export function pageBenchProblems(results, configs, figures) {
	const problems = [];
	for (const name of configs) {
		const run = results && results[name];
		if (!run) {
			problems.push(`${name} gave nothing`);
			continue;
		}
		if (run.failed) {
			problems.push(`${name} failed: ${run.failed}`);
			continue;
		}
		if (!rendererFits(name, run.renderer))
			problems.push(`${name} ran on "${run.renderer}", not on ${CONFIGS[name].renderer}`);
		for (const [figure, a, b] of [['load', 'site', 'canvas2d'], ['del', 'few', 'many']]) {
			if (!figures.includes(figure))
				continue;
			const f = run[figure];
			if (!f || !times(f[a]) || !times(f[b]))
				problems.push(`${name} gave no ${figure} times`);
			else if (f[a].length !== f[b].length)
				problems.push(`${name} gave ${f[a].length} ${figure} times of ${a} and ${f[b].length} of ${b}`);
		}
		if (figures.includes('memory')) {
			const m = run.memory;
			const heap = CONFIGS[name].engine === 'chromium'; /* performance.memory */
			if (!m || !m.start || !m.after || !bytes(m.start.wasm) || !bytes(m.after.wasm))
				problems.push(`${name} gave no wasm memory figures`);
			else if (heap !== (bytes(m.start.js) && bytes(m.after.js)) ||
				(!heap && (m.start.js !== null || m.after.js !== null)))
				problems.push(`${name} gave ${heap ? 'no' : 'a'} JS heap figure`);
		}
	}
	return problems;
}
