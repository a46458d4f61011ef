/*
 * The browser benchmark's verdict (bench/web/verdict.mjs) on made-up page
 * results: a run passes only with both pages ended, on the renderer asked
 * for, with the same figures.
 */
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { benchProblems } from '../../bench/web/verdict.mjs';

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
	['pages with different figures', { plain: page(SWIFTSHADER, new Map([['fit 500 100', { min: 1, median: 1 }]])), batched: page(SWIFTSHADER) }, 'swiftshader', 'edit_cycle 500 100 only in one'],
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
