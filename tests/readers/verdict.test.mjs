/*
 * The browser benchmark's verdict (bench/web/verdict.mjs) on made-up page
 * results: a run passes only with both pages ended, on the renderer asked
 * for, with the same figures; and the page benchmark's, on its runs in
 * each browser.
 */
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {benchProblems,
	pageBenchProblems} from '../../bench/web/verdict.mjs';

const SWIFTSHADER = 'ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)';
const LLVMPIPE = 'ANGLE (Mesa, llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5)';
const figures = () => new Map([['edit_cycle 500 100', { min: 1, median: 2 }], ['fit 500 100', { min: 0.1, median: 0.2 }]]);
const page = (renderer, f = figures()) => ({ renderer, figures: f });

/* [what, results, angle, a part of the problem (null: none)] */
const CASES = [
	['a good run on SwiftShader', { plain: page(SWIFTSHADER), batched: page(SWIFTSHADER) }, 'swiftshader', null],
	['a good run on llvmpipe', { plain: page(LLVMPIPE), batched: page(LLVMPIPE) }, 'gl', null],
	['a page that failed', { plain: page(SWIFTSHADER), batched: { failed: 'the page ended before its last figure' } }, 'swiftshader', 'batched page failed'],
	['no page at all', {}, 'swiftshader', 'plain page gave nothing'],
	['the fallback to SwiftShader under gl', { plain: page(SWIFTSHADER), batched: page(SWIFTSHADER) }, 'gl', 'not on gl'],
	['llvmpipe where SwiftShader was asked for', { plain: page(LLVMPIPE), batched: page(LLVMPIPE) }, 'swiftshader', 'not on swiftshader'],
	['no WebGL', { plain: page('none'), batched: page('none') }, 'gl', 'ran on "none"'],
	['a page with no figures', { plain: page(SWIFTSHADER, new Map()), batched: page(SWIFTSHADER) }, 'swiftshader', 'plain page printed no figures'],
	['a figure absent from the plain page', { plain: page(SWIFTSHADER, new Map([['fit 500 100', { min: 1, median: 1 }]])), batched: page(SWIFTSHADER) }, 'swiftshader', 'edit_cycle 500 100 only in one'],
	['a figure absent from the batched page', { plain: page(SWIFTSHADER), batched: page(SWIFTSHADER, new Map([['edit_cycle 500 100', { min: 1, median: 1 }]])) }, 'swiftshader', 'fit 500 100 only in one'],
];

for (const [what, results, angle, problem] of CASES) {
	test(what, () => {
		const problems = benchProblems(results, angle);
		if (problem === null)
			assert.deepEqual(problems, []);
		else
			assert.ok(problems.some((p) => p.includes(problem)), `${problem} not in ${JSON.stringify(problems)}`);
	});
}

/* The page benchmark's verdict (pageBenchProblems): every configuration on
 * its own renderer, with every figure asked for. */
const LLVMPIPE_FF = 'llvmpipe (LLVM 15.0.6, 256 bits)';
const ALL = ['load', 'del', 'memory'];
const run = (renderer, heap, changes = {}) => ({
	renderer,
	load: { site: [60, 62, 70], canvas2d: [20, 21, 25] },
	del: { few: [9, 10, 12], many: [9, 11, 13] },
	memory: { start: { wasm: 16777216, js: heap }, after: { wasm: 16777216, js: heap && heap + 1000 } },
	...changes,
});
const both = (chromium, firefox) => ({ 'chromium-swiftshader': chromium, firefox });
const CONFIGS2 = ['chromium-swiftshader', 'firefox'];

/* [what, results, configs, figures, a part of the problem (null: none)] */
const PAGE_CASES = [
	['a good run in both browsers', both(run(SWIFTSHADER, 5e6), run(LLVMPIPE_FF, null)), CONFIGS2, ALL, null],
	['a run of the load alone needs no other figure', both(run(SWIFTSHADER, 5e6, { del: undefined, memory: undefined }), run(LLVMPIPE_FF, null, { del: undefined, memory: undefined })), CONFIGS2, ['load'], null],
	['a browser that failed', both(run(SWIFTSHADER, 5e6), { failed: 'timed out after 60000 ms waiting for the page to load' }), CONFIGS2, ALL, 'firefox failed: timed out'],
	['a browser that gave nothing', both(run(SWIFTSHADER, 5e6), undefined), CONFIGS2, ALL, 'firefox gave nothing'],
	['Firefox on SwiftShader', both(run(SWIFTSHADER, 5e6), run(SWIFTSHADER, null)), CONFIGS2, ALL, 'firefox ran on'],
	['Chromium with no WebGL', both(run(null, 5e6), run(LLVMPIPE_FF, null)), CONFIGS2, ALL, 'chromium-swiftshader ran on "null"'],
	['no load times of the yardstick', both(run(SWIFTSHADER, 5e6, { load: { site: [60], canvas2d: [] } }), run(LLVMPIPE_FF, null)), CONFIGS2, ALL, 'chromium-swiftshader gave no load times'],
	['a load time that is no number', both(run(SWIFTSHADER, 5e6), run(LLVMPIPE_FF, null, { load: { site: [60, NaN], canvas2d: [20, 21] } })), CONFIGS2, ALL, 'firefox gave no load times'],
	['fewer presses with a long output', both(run(SWIFTSHADER, 5e6, { del: { few: [9, 10], many: [9] } }), run(LLVMPIPE_FF, null)), CONFIGS2, ALL, 'gave 2 del times of few and 1 of many'],
	['no DEL figures at all', both(run(SWIFTSHADER, 5e6, { del: undefined }), run(LLVMPIPE_FF, null)), CONFIGS2, ALL, 'chromium-swiftshader gave no del times'],
	['no wasm memory at the end', both(run(SWIFTSHADER, 5e6, { memory: { start: { wasm: 1, js: 5 }, after: { wasm: undefined, js: 5 } } }), run(LLVMPIPE_FF, null)), CONFIGS2, ALL, 'no wasm memory figures'],
	['no JS heap in Chromium', both(run(SWIFTSHADER, null), run(LLVMPIPE_FF, null)), CONFIGS2, ALL, 'chromium-swiftshader gave no JS heap figure'],
	['a JS heap figure Firefox cannot give', both(run(SWIFTSHADER, 5e6), run(LLVMPIPE_FF, 5e6)), CONFIGS2, ALL, 'firefox gave a JS heap figure'],
];

for (const [what, results, configs, figures, problem] of PAGE_CASES) {
	test(`page bench: ${what}`, () => {
		const problems = pageBenchProblems(results, configs, figures);
		if (problem === null)
			assert.deepEqual(problems, []);
		else
			assert.ok(problems.some((p) => p.includes(problem)), `${problem} not in ${JSON.stringify(problems)}`);
	});
}
