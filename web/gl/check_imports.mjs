/*
 * node check_imports.mjs PROGRAM.wasm PROGRAM.js.symbols
 *
 * The layer works only if every GL call of the program reaches it: a GL
 * function the program calls that the layer does not define would go
 * straight to the emulation, past the layer's colour, size and pending run.
 * Such a call is a function the linked module imports by its gl name; with
 * the layer, GL is imported only by the names the layer calls underneath
 * (emscripten_gl..., and gl_real.js's current...).
 *
 * Read from the module's own import section.  An optimised build minifies
 * the names there ("a" of module "a"), so the names come from the symbol
 * map the link writes beside it (--emit-symbol-map, web/gl/CMakeLists.txt):
 * one line "INDEX:NAME" per function, and a module's imported functions are
 * its functions 0, 1, ... in the order of the import section.  Fails
 * (status 1, with the names) when a gl import is there, when the module
 * imports nothing of GL's at all (no layer linked), or when the map does not
 * name every import.
 */
import {readFileSync} from 'node:fs';

function fail(message) {
	console.error(`${process.argv[2]}: ${message}`);
	process.exit(1);
}

if (process.argv.length !== 4) {
	console.error('usage: node check_imports.mjs PROGRAM.wasm PROGRAM.js.symbols');
	process.exit(2);
}
let imports, map;
try {
	imports = WebAssembly.Module.imports(new WebAssembly.Module(readFileSync(process.argv[2])));
	map = readFileSync(process.argv[3], 'utf8');
} catch (error) {
	fail(error.message);
}
const names = new Map();
for (const line of map.split('\n')) {
	const m = /^(\d+):(.+)$/.exec(line);
	if (m)
		names.set(Number(m[1]), m[2]);
}
const functions = imports.filter((i) => i.kind === 'function').map((_, index) => names.get(index));
if (functions.includes(undefined))
	fail(`${process.argv[3]} does not name every imported function`);
const past = functions.filter((name) => /^gl[A-Z]/.test(name));
if (past.length > 0)
	fail(`GL called past the layer (web/gl/gl_batch.cpp): ${past.join(' ')}`);
const below = functions.filter((name) => /^emscripten_gl[A-Z]|^current[A-Z]/.test(name));
if (below.length === 0)
	fail(`no GL import at all among ${functions.length} imported functions (is the layer linked?)`);
