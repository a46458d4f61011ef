'use strict';
/*
 * The storm's player: plays generate.js's events on a page through the
 * harness's input stream, turns each into the raw events the scene model
 * takes (press, drag, release, delete, resize; model.js), and at the
 * checks compares the page with the model: the canvas with its picture,
 * #output's lines after the start-up report with its lines.  The editing
 * rules are the model's alone; what the player knows is the page's: which
 * canvas pixel a pointer position is (the browser's rounding, measured),
 * what has the keyboard's focus, and that a press off the canvas is the
 * frame's.
 *
 *   play(p, events, { check, rounding, box }) -> { failure, stats, raw }
 *     check(i)  whether to compare after event i
 *     rounding  pointerRounding's answer for this page
 *     box       the canvas's box at the start (h.canvasBox)
 *   failure: null, or { at, what, trace } of the first check that differed.
 */
const h = require('../harness');
const { modelPicture, differences } = require('../model');

/* Wider circles than this are not walked by the model (scene_model's -r):
 * a check that meets one compares only the lines. */
const WALKABLE = 20000000;
const PICTURE_MS = 5000;

const lines = (text) => text.split('\n').filter((l, i, a) => l !== '' || i < a.length - 1);

/* How the browser delivers a fractional pointer position to the page's
 * pointer events: the positions of a few moves to fractions of a pixel, as
 * a pointermove listener on the page saw them, matched against the rules
 * browsers use.  Returns the rule's name and a function of the position;
 * throws when none fits.  The listener is removed afterwards. */
async function pointerRounding(p, x0, y0) {
	const input = h.stream(p);
	await h.evaluate(p, () => {
		window.orbelanzaSeen = [];
		window.orbelanzaSee = (e) => window.orbelanzaSeen.push([e.clientX, e.clientY]);
		window.addEventListener('pointermove', window.orbelanzaSee, true);
	});
	/* Halves with an odd and an even whole part, tell "half up" from
	 * "half even"; every move a change. */
	const sent = [];
	const offsets = [[0.25, 0.5], [4.5, 1.75], [9.5, 6.5], [12.75, 10.499], [16.501, 15.5], [20.125, 21.875]];
	for (const [dx, dy] of offsets) {
		const px = x0 + dx, py = y0 + dy;
		sent.push([px, py]);
		await input.move(px, py);
		await input.flush();
		await h.settle(p, 0);
	}
	const seen = await h.evaluate(p, () => {
		window.removeEventListener('pointermove', window.orbelanzaSee, true);
		return window.orbelanzaSeen;
	});
	const ratio = await h.devicePixelRatio(p);
	const RULES = {
		exact: (v) => v,
		floor: Math.floor,
		'half up': (v) => Math.floor(v + 0.5),
		/* Firefox: to its layout unit, a sixtieth of a CSS pixel, then to
		 * whole device pixels */
		'sixtieths, then device pixels, half up': (v) => Math.floor((Math.round(v * 60) / 60) * ratio + 0.5) / ratio,
		'half even': (v) => {
			const f = Math.floor(v);
			const d = v - f;
			return d > 0.5 || (d === 0.5 && f % 2 !== 0) ? f + 1 : f;
		},
	};
	/* the page's positions are single-precision in some engines */
	const same = (a, b) => Math.abs(a - b) < 1e-4;
	const last = seen.slice(-sent.length);
	for (const [name, rule] of Object.entries(RULES)) {
		if (last.length === sent.length && sent.every(([px, py], i) => same(rule(px), last[i][0]) && same(rule(py), last[i][1])))
			return { name, rule };
	}
	throw new Error(`${p.session.name}: no rounding rule fits the pointer: sent ${JSON.stringify(sent)}, the page saw ${JSON.stringify(seen)}`);
}

async function play(p, events, { check, rounding, box }) {
	const input = h.stream(p);
	const stats = { events: 0, checks: 0, unwalked: 0, deletes: 0, unheardDeletes: 0, dragDeletes: 0, framePresses: 0, resizes: 0, fractional: 0, touchDrags: 0, buttonDeletes: 0, lost: 0, maxPoints: 0, fullPresses: 0, kinds: {} };
	const raw = []; /* the model's events */
	let width = box.width, height = box.height; /* the scene's size */
	let pageX = null, pageY = null; /* the pointer, viewport CSS pixels */
	let leftDown = false;
	/* What has the keyboard's focus: 'canvas' (from the start, and after a
	 * press on it), 'button' (the Delete button, clicked), 'page' (a press
	 * on the frame's padding, which takes no focus).  Keys reach the
	 * program only while the canvas has it. */
	let focus = 'canvas';
	let features = await h.pageFeatures(p);
	await h.waitFor(async () => lines(await h.output(p)).includes('GL_INVALID_ENUM'), PICTURE_MS, 'the start-up lines');
	const base = lines(await h.output(p)).length;
	const trace = [];

	/* The canvas pixel the page counts for a viewport position. */
	const column = (px) => Math.floor(rounding.rule(px) - box.left);
	const row = (py) => Math.floor(rounding.rule(py) - box.top);
	const sceneY = (r) => height - r;

	async function moveTo(px, py) {
		if (px === pageX && py === pageY)
			return;
		pageX = px;
		pageY = py;
		if (!Number.isInteger(px) || !Number.isInteger(py))
			stats.fractional++;
		await input.move(px, py);
		if (leftDown)
			raw.push(`drag:${column(px)}:${sceneY(row(py))}`);
	}
	const move = (x, y) => moveTo(box.left + x, box.top + y);

	const PLAYERS = {
		async press(e) {
			await move(e.x, e.y);
			await input.down('left');
			const c = column(pageX), r = row(pageY);
			/* A fraction may round the press off the canvas's last row or
			 * column: there it presses the frame, which the program does
			 * not hear of.  It is let go at once: a drag from there selects
			 * the page's text. */
			if (c < 0 || c >= width || r < 0 || r >= height) {
				await input.up('left');
				focus = 'page';
				stats.framePresses++;
				return;
			}
			focus = 'canvas';
			leftDown = true;
			raw.push(`press:${c}:${sceneY(r)}`);
		},
		async move(e) {
			await move(e.x, e.y);
		},
		async release() {
			if (!leftDown)
				return;
			leftDown = false;
			await input.up('left');
			raw.push('release');
		},
		async key(e) {
			await input.key(e.chord);
			if (!e.del)
				return;
			if (focus !== 'canvas') {
				stats.unheardDeletes++;
				return;
			}
			stats.deletes++;
			if (leftDown)
				stats.dragDeletes++;
			raw.push('delete');
		},
		async click(e) {
			await move(e.x, e.y);
			await input.down(e.button);
			await input.up(e.button);
			if (!leftDown)
				focus = 'canvas';
		},
		/* The frame's grip dragged in one move, so that the frame changes
		 * size once; the scene's size is then the frame's content size. */
		async resize(e) {
			const f = await h.frameBox(p);
			const dw = e.width === null ? 0 : e.width - f.width, dh = e.height === null ? 0 : e.height - f.height;
			if (dw === 0 && dh === 0)
				return;
			const b = input.bounds;
			const clamp = (v, lo, hi) => Math.max(lo, Math.min(v, hi));
			pageX = clamp(f.right - 3, b.left, b.right);
			pageY = clamp(f.bottom - 3, b.top, b.bottom);
			await input.move(pageX, pageY);
			await input.down('left');
			pageX = clamp(f.right - 3 + dw, b.left, b.right);
			pageY = clamp(f.bottom - 3 + dh, b.top, b.bottom);
			await input.move(pageX, pageY);
			await input.up('left');
			await input.flush();
			const after = await h.waitFor(async () => {
				const g = await h.frameBox(p);
				return g.width !== f.width || g.height !== f.height ? g : null;
			}, PICTURE_MS, `the frame to take the drag of its grip by (${dw}, ${dh})`);
			stats.resizes++;
			width = after.width;
			height = after.height;
			raw.push(`resize:${width}:${height}`);
			/* The page tells the program of the new size a frame later (its
			 * ResizeObserver): the next input waits for the program's line,
			 * as a user's does for the frame to settle.  A size that never
			 * reaches the program is for the check to report. */
			await h.waitFor(async () => lines(await h.output(p)).slice(base).filter((l) => l.startsWith('reshape ')).length >= stats.resizes,
				       PICTURE_MS, 'the reshape line')
				.catch(() => {});
			features = await h.pageFeatures(p);
		},
		/* Touch positions are whole pixels in the viewport. */
		async touch(e) {
			stats.touchDrags++;
			const [[x0, y0], ...rest] = e.path;
			await input.touch(0, 'start', box.left + x0, box.top + y0);
			focus = 'canvas';
			raw.push(`press:${x0}:${sceneY(y0)}`);
			for (const [tx, ty] of rest) {
				await input.touch(0, 'move', box.left + tx, box.top + ty);
				raw.push(`drag:${tx}:${sceneY(ty)}`);
			}
			await input.touch(0, 'end');
			raw.push('release');
		},
		async 'delete button'() {
			const b = features.deleteButton;
			pageX = b.x;
			pageY = b.y;
			await input.move(b.x, b.y);
			await input.down('left');
			await input.up('left');
			focus = 'button';
			stats.buttonDeletes++;
			raw.push('delete');
		},
		async lose() {
			stats.lost++;
			await input.flush();
			await h.loseContext(p);
		},
		async restore() {
			await input.flush();
			await h.restoreContext(p);
			/* The browser gives the context back a little later: the storm
			 * goes on once the page says so (or the check reports that it
			 * never did). */
			await h.waitFor(async () => (await h.status(p)).state !== 'lost', PICTURE_MS, 'the context back').catch(() => {});
		},
	};

	/* The canvas shows the model; #output holds the model's lines.
	 * Returns null, or what differs. */
	let last = null;
	async function compare() {
		await input.flush();
		const st = await h.status(p);
		if (st.state !== 'running')
			return `the page is ${st.state}: ${st.text}`;
		const scroll = await h.scrollPosition(p);
		if (scroll.x !== 0 || scroll.y !== 0)
			return `the page scrolled to (${scroll.x}, ${scroll.y}): the canvas moved under the pointer`;
		const want = modelPicture(box.width, box.height, raw, { walkLimit: WALKABLE });
		if (want.width !== width || want.height !== height)
			return `the model's scene is ${want.width}x${want.height}, the page's ${width}x${height}`;
		stats.maxPoints = Math.max(stats.maxPoints, want.points);
		if (last && last.points === 500 && want.points === 500 && last.lines === want.lines.length)
			stats.fullPresses += raw.slice(last.raw).filter((r) => r.startsWith('press:')).length;
		last = { points: want.points, lines: want.lines.length, raw: raw.length };
		if (want.unwalked) {
			stats.unwalked++;
		} else {
			let diff;
			const end = Date.now() + PICTURE_MS;
			for (;;) {
				diff = differences(await h.pixels(p), want, want.tolerance);
				if (diff.count === 0 || Date.now() > end)
					break;
				await new Promise((r) => setTimeout(r, 50));
			}
			if (diff.count > 0) {
				const readout = await h.evaluate(p, () => document.getElementById('readout').textContent);
				return `${diff.count} pixels differ from the model (${want.points} points, picked ${want.picked}; ` +
					`the page's readout: "${readout}"): ${diff.where}`;
			}
		}
		let got;
		const end = Date.now() + PICTURE_MS;
		for (;;) {
			got = lines(await h.output(p)).slice(base);
			if (got.length >= want.lines.length || Date.now() > end)
				break;
			await new Promise((r) => setTimeout(r, 50));
		}
		for (let i = 0; i < Math.max(got.length, want.lines.length); i++)
			if (got[i] !== want.lines[i])
				return `line ${i + 1} after the start-up report is ${JSON.stringify(got[i])}, expected ${JSON.stringify(want.lines[i])} (${got.length} lines, ${want.lines.length} expected)`;
		stats.deletions = want.lines.filter((l) => l.startsWith('Borrado el punto ')).length;
		return null;
	}

	let failure = null;
	for (let i = 0; i < events.length; i++) {
		const e = events[i];
		const from = input.count + 1;
		await PLAYERS[e.type](e);
		stats.kinds[e.kind] = (stats.kinds[e.kind] || 0) + 1;
		trace.push(`${i} (inputs ${from}-${input.count}) ${e.kind}: ${JSON.stringify(e)}, pointer (${pageX}, ${pageY}) = pixel ` +
			`(${pageX === null ? '-' : column(pageX)}, ${pageY === null ? '-' : row(pageY)}), ${width}x${height}, focus ${focus}${leftDown ? ', left down' : ''}`);
		if (trace.length > 200)
			trace.shift();
		if (check(i)) {
			stats.checks++;
			const what = await compare();
			if (what) {
				failure = { at: i, what, trace: trace.join('\n  ') };
				break;
			}
		}
	}
	stats.events = input.count;
	stats.emptyDeletes = stats.deletes + stats.buttonDeletes - (stats.deletions || 0);
	return { failure, stats, raw };
}

module.exports = {
	play,
	pointerRounding
};
