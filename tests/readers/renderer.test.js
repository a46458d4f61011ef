'use strict';
/*
 * The browser tests' renderer check (rendererFits of the harness,
 * tests/web/harness/session.js) on renderer names the browsers give: each
 * configuration takes its own renderer and nothing else, a silent fallback
 * to SwiftShader least of all.
 */
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { rendererFits, CONFIGS } = require('../web/harness/session');

const SWIFTSHADER = 'ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)';
/* as the three configurations named them in a run here */
const ANGLE_LLVMPIPE = 'ANGLE (Mesa/X.org, llvmpipe (LLVM 15.0.6 256 bits), OpenGL 4.5)';
const FIREFOX_LLVMPIPE = 'llvmpipe (LLVM 15.0.6, 256 bits)';
/* WebKit's WebGL says "Apple GPU" whatever is underneath: the adapter adds
 * the GL renderer MiniBrowser's webkit://gpu names */
const WEBKIT_LLVMPIPE = 'Apple GPU over llvmpipe (LLVM 15.0.6, 256 bits)';

/* [configuration, renderer, fits] */
const CASES = [
	['chromium-swiftshader', SWIFTSHADER, true],
	['chromium-swiftshader', ANGLE_LLVMPIPE, false],
	['chromium-llvmpipe', ANGLE_LLVMPIPE, true],
	['chromium-llvmpipe', SWIFTSHADER, false], /* ANGLE's fallback without a display */
	['firefox', FIREFOX_LLVMPIPE, true],
	['firefox', SWIFTSHADER, false],
	['firefox', 'Mozilla', false], /* the masked name: the real one was not shown */
	['webkit', WEBKIT_LLVMPIPE, true],
	['webkit', 'Apple GPU', false], /* what is underneath not known */
	['webkit', 'Apple GPU over SwiftShader', false],
	['webkit-2x', WEBKIT_LLVMPIPE, true],
	['webkit-2x', FIREFOX_LLVMPIPE, false],
	['webkit-zoom', WEBKIT_LLVMPIPE, true],
	['webkit-zoom', 'Apple GPU', false],
	['chromium-llvmpipe', null, false], /* no WebGL */
	['chromium-swiftshader', '', false],
	['no-such-configuration', SWIFTSHADER, false],
];

test('every configuration is checked here', () => {
	for (const name of Object.keys(CONFIGS))
		assert.ok(CASES.some(([c, , fits]) => c === name && fits) && CASES.some(([c, , fits]) => c === name && !fits), name);
});

for (const [config, renderer, fits] of CASES) {
	test(`${config} ${fits ? 'takes' : 'refuses'} "${renderer}"`, () => {
		assert.equal(rendererFits(config, renderer), fits);
	});
}
