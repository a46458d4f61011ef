'use strict';
/*
 * The pictures the page must show, from the scene model the X11 end-to-end
 * tests use (tests/support/scene_model.h), through its program for node
 * (scene_model.cpp, built into build-web-tests/tests/).  An edit list replays what
 * the test did: add:X:Y, move:I:X:Y, select:I, delete, or the raw input the
 * program got: press:X:Y, drag:X:Y, release, delete, resize:W:H (scene
 * coordinates, y up, as the program stores them).  Comparison is by colour distance with
 * the model's own tolerance (tests/support/color_tolerance.h).
 */
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const BUILD = process.env.ORBELANZA_WEB_BUILD || path.join(ROOT, 'build-web-tests');
const TOOL = path.join(BUILD, 'tests', 'scene_model.js');

/* One scratch folder per process for the model's answers, removed at exit. */
let scratch = null;
function answerFile() {
	if (!scratch) {
		scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orbelanza-model-'));
		process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
	}
	return path.join(scratch, 'answer.txt');
}

/* { width, height, rgb (top row first), tolerance, deleted: [..], points,
 * circle: [cx, cy, r] or undefined, picked (an index, or -1), dragging,
 * lines: [the lines the program writes after its start-up report] }.
 * edits: the edit list, or the raw input (press:X:Y, drag:X:Y, release,
 * delete, resize:W:H; see scene_model.cpp), or both; width and height are
 * the size before them (the answer's are after).  options.walkLimit: a
 * circle wider than that is not walked (see scene_model.cpp's -r); the
 * answer then has unwalked: true and no rgb. */
function modelPicture(width, height, edits, options = {}) {
	/* Not as a child of the test runner: node --test marks its own children
	 * (NODE_TEST_CONTEXT), and a node started with that mark answers in the
	 * runner's protocol, not with plain output. */
	const env = {...process.env };
	delete env.NODE_TEST_CONTEXT;
	/* The answer through a file: see scene_model.cpp's -o. */
	const file = answerFile();
	const limit = options.walkLimit === undefined ? [] : ['-r', String(options.walkLimit)];
	execFileSync(process.execPath, ['--no-experimental-fetch', TOOL, '-o', file, ...limit, String(width), String(height), ...edits], {
		env,
		stdio: ['ignore', 'ignore', 'inherit'],
		timeout: 60000,
	});
	const text = fs.readFileSync(file, 'utf8');
	fs.unlinkSync(file);
	const lines = text.split('\n');
	if (lines[lines.length - 1] === '')
		lines.pop();
	const m = { deleted: [], lines: [] };
	let pixels = null;
	for (let i = 0; i < lines.length; i++) {
		const f = lines[i].split(' ');
		if (f[0] === 'deleted')
			m.deleted.push(Number(f[1]));
		else if (f[0] === 'size')
			[m.width, m.height] = [Number(f[1]), Number(f[2])];
		else if (f[0] === 'background')
			m.background = f.slice(1, 4).map(Number);
		else if (f[0] === 'ink')
			m.ink = f.slice(1, 4).map(Number);
		else if (f[0] === 'tolerance')
			m.tolerance = Number(f[1]);
		else if (f[0] === 'points')
			m.points = Number(f[1]);
		else if (f[0] === 'circle')
			m.circle = f.slice(1, 4).map(Number);
		else if (f[0] === 'unwalked')
			m.unwalked = true;
		else if (f[0] === 'picked')
			m.picked = f[1] === 'none' ? -1 : Number(f[1]);
		else if (f[0] === 'dragging')
			m.dragging = f[1] === '1';
		else if (f[0] === 'line')
			m.lines.push(lines[i].slice(5));
		else if (f[0] === 'ink-pixels' && pixels === null) {
			const n = Number(f[1]);
			if (!(n >= 0) || i + n >= lines.length)
				throw new Error(`scene_model: ${n} ink pixels announced, ${lines.length - i - 1} lines follow`);
			pixels = lines.slice(i + 1, i + 1 + n);
			i += n;
		} else {
			throw new Error(`scene_model: unexpected line '${lines[i]}'`);
		}
	}
	if (!(m.width >= 0 && m.height >= 0) || m.tolerance === undefined || m.picked === undefined || m.dragging === undefined)
		throw new Error(`scene_model: incomplete answer for ${width}x${height} and ${edits.length} edits`);
	if (m.unwalked)
		return m;
	if (pixels === null)
		throw new Error(`scene_model: no picture for ${width}x${height} and ${edits.length} edits`);
	const rgb = Buffer.alloc(m.width * m.height * 3);
	for (let k = 0; k < rgb.length; k += 3)
		rgb.set(m.background, k);
	for (const p of pixels) {
		const [c, r] = p.split(' ').map(Number);
		rgb.set(m.ink, (r * m.width + c) * 3);
	}
	m.rgb = rgb;
	return m;
}

/* Pixels of got and want farther apart than tolerance in some channel:
 * { count, where } with the first few described; different sizes count as
 * every pixel. */
function differences(got, want, tolerance) {
	if (got.width !== want.width || got.height !== want.height)
		return { count: Math.max(got.width * got.height, want.width * want.height, 1), where: `size ${got.width}x${got.height}, expected ${want.width}x${want.height}` };
	let count = 0;
	const where = [];
	for (let i = 0; i < got.rgb.length; i += 3) {
		let d = 0;
		for (let k = 0; k < 3; k++)
			d = Math.max(d, Math.abs(got.rgb[i + k] - want.rgb[i + k]));
		if (d <= tolerance)
			continue;
		if (count++ < 8) {
			const px = i / 3;
			where.push(`(${px % got.width},${Math.floor(px / got.width)}) ${[...got.rgb.subarray(i, i + 3)]} vs ${[...want.rgb.subarray(i, i + 3)]}`);
		}
	}
	return { count, where: where.join('; ') };
}

module.exports = {
	modelPicture,
	differences,
	TOOL,
	BUILD
};
