/*
 * ESLint's checks of the JavaScript, run by scripts/check-format from the
 * top of the tree (eslint -c tools/lint/eslint.config.mjs): the
 * recommended rules, and those that catch real faults in code like ours
 * (a loose ==, a promise rejected with no Error, a variable used before
 * its declaration in its own scope, a template string in plain quotes, a
 * global made by accident).
 * Each folder gets the globals of where it runs: node for the tests and
 * benchmarks, with the browser's for the functions they evaluate in the
 * page; the browser's for the page; and for the files Emscripten links
 * into the program's own JavaScript, the names of its runtime they use.
 */
import js from '@eslint/js';
import globals from 'globals';

/* The names of Emscripten 3.1.6's runtime that a --post-js file sees: the
 * module, its GLUT and Browser objects, the exit state and the exported C
 * functions it calls. */
const EMSCRIPTEN_POST_JS = {
	Module: 'readonly',
	GLUT: 'readonly',
	Browser: 'readonly',
	ABORT: 'readonly',
	runtimeExited: 'readonly',
	ExitStatus: 'readonly',
	getWasmTableEntry: 'readonly',
	__ATEXIT__: 'readonly',
	out: 'readonly',
	err: 'readonly',
	_sceneReadoutPointCount: 'readonly',
	_sceneReadoutPicked: 'readonly',
	_sceneReadoutCircle: 'readonly',
	_sceneReadoutCenterX: 'readonly',
	_sceneReadoutCenterY: 'readonly',
	_sceneReadoutRadius: 'readonly',
};

/* What a --js-library file sees when Emscripten reads it: its library
 * object, the C-named functions of the libraries it depends on, and the
 * link's settings it reads. */
const EMSCRIPTEN_JS_LIBRARY = {
	mergeInto: 'readonly',
	LibraryManager: 'readonly',
	_glGetIntegerv: 'readonly',
	_glGetString: 'readonly',
	GL_UNSAFE_OPTS: 'readonly',
};

/* The program's names a test or a benchmark uses in what it evaluates in
 * the page. */
const PAGE = {
	...globals.browser,
	Module: 'readonly',
	out: 'readonly'
};

export default [
	{ignores: ['**/node_modules/', 'build*/']},
	js.configs.recommended,
	{
		rules: {
			'eqeqeq': ['error', 'always', {null: 'ignore'}],
			'no-use-before-define': ['error', {functions: false, classes: true, variables: false}],
			'no-template-curly-in-string': 'error',
			'no-self-compare': 'error',
			'no-unreachable-loop': 'error',
			'no-throw-literal': 'error',
			'prefer-promise-reject-errors': 'error',
			'no-sequences': 'error',
			'no-return-assign': 'error',
			'no-implicit-globals': 'error',
			'no-unused-vars': ['error', {args: 'after-used', caughtErrors: 'none'}],
		},
	},
	/* The tests and the benchmarks: node, CommonJS in .js files, and the
	 * browser's names inside what they evaluate in the page. */
	{
		files: ['tests/**/*.js', 'bench/web/*.js'],
		languageOptions: {sourceType: 'commonjs', globals: {...globals.node, ...PAGE}},
	},
	{
		files: ['tests/**/*.mjs', 'bench/web/*.mjs'],
		languageOptions: {sourceType: 'module', globals: {...globals.node, ...PAGE}},
	},
	{
		files: ['web/gl/check_imports.mjs'],
		languageOptions: {sourceType: 'module', globals: globals.node},
	},
	/* The page's own scripts: the program's Module beside them. */
	{
		files: ['web/page.js'],
		languageOptions: {sourceType: 'script', globals: {...globals.browser, Module: 'readonly'}},
	},
	{
		files: ['bench/web/canvas2d/*.js'],
		languageOptions: {sourceType: 'script', globals: globals.browser},
	},
	/* Linked into the program's JavaScript by Emscripten: a --post-js
	 * file's top level is the program's own, where Emscripten's runtime
	 * declares its functions too. */
	{
		files: ['platform/web_input.js', 'platform/web_frame.js'],
		languageOptions: {sourceType: 'script', globals: {...globals.browser, ...EMSCRIPTEN_POST_JS}},
		rules: {'no-implicit-globals': 'off'},
	},
	{
		files: ['web/gl/gl_real.js', 'web/gl/quiet_emulation.js'],
		languageOptions: {sourceType: 'script', globals: EMSCRIPTEN_JS_LIBRARY},
	},
];
