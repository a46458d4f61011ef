'use strict';
/*
 * The event storm in a browser: thousands of real input events from a
 * seeded random sequence against the page, with an independent model of
 * what it must show, as the desktop's storm (tests/reliability/
 * storm_test.cpp) does with X events.
 *
 * Events (the table KINDS below): left presses that add or pick (some just
 * beside a point, inside or outside its reach), drags, also far past the
 * canvas's four edges and released there, releases, DEL and the keypad's
 * Delete (also with no points, and in the middle of a drag, also of the
 * last point), middle and right clicks, other keys with and without
 * modifiers, pointer motion with no button, frame resizes by the frame's
 * grip (both sides, or one), pointer positions at fractions of a pixel,
 * and one lost and restored WebGL context per run.  Rows that need what
 * the page may not have yet join when it has it (h.pageFeatures): touch
 * drags (Chromium, once the canvas takes touches for itself), and the
 * page's Delete and End buttons.  Never ESC or Alt+F4 (they end the
 * program), nor Tab (it takes the focus out of the page).  Phases
 * alternate as on the desktop: growing the scene, shrinking it, a flood of
 * clicks up to the 500-point limit and past it, and a drain down to no
 * points and DEL on none.
 *
 * Everything goes through the browser's own input (h.stream):
 * DevTools input in Chromium, WebDriver BiDi's input actions in Firefox,
 * streamed so that a run of thousands fits in about a minute.  At
 * checkpoints (every 150 events or so) and at the end the canvas must
 * equal the model's picture (model.js, the X11 tests' scene model) and
 * #output must hold exactly the expected lines after the start-up report:
 * one "Borrado el punto N" per deletion and one "reshape WxH" per resize.
 *
 * On a difference the run is replayed on a fresh page from the seed up to
 * the failing checkpoint, checked after every event from the last good
 * checkpoint on, and the failure names the first event whose picture or
 * lines differ.
 *
 *   STORM_SEED=n    the sequence (default 20241222); printed on failure
 *   STORM_EVENTS=n  how many events (default: DEFAULT_EVENTS of the
 *                   configuration's browser, about a minute's worth)
 */
const { test } = require('node:test');
const assert = require('node:assert/strict');

const h = require('./harness');
const { modelPicture, differences } = require('./model');
const { CONFIG, useBrowser } = require('./scene');

/* About a minute of events in each browser on two cores (about 500 a
 * second, checkpoints included, in either). */
const DEFAULT_EVENTS = { chromium: 30000, firefox: 25000, webkit: 12000 };
const SEED = BigInt(process.env.STORM_SEED || '20241222');
const TOTAL = Number(process.env.STORM_EVENTS || DEFAULT_EVENTS[h.CONFIGS[CONFIG].engine]);

const LIMIT = 500; /* points */
const VIEWPORT = { width: 1000, height: 800 }; /* h.open's, and the stream's bounds */
const REACH = 5; /* a press picks a point this far (|dx| + |dy|) */
/* Wider circles than this are not walked by the model (see scene_model's
 * -r); a checkpoint that meets one compares nothing but the lines. */
const WALKABLE = 20000000;
const PICTURE_MS = 5000;

const browser = useBrowser();

/* ---- the sequence --------------------------------------------------------- */

/* splitmix64: reproducible from the seed alone. */
function sequence(seed) {
	const M = (1n << 64n) - 1n;
	let state = seed & M;
	const next = () => {
		state = (state + 0x9e3779b97f4a7c15n) & M;
		let z = state;
		z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & M;
		z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & M;
		return z ^ (z >> 31n);
	};
	const below = (n) => Number(next() % BigInt(n));
	return {
		below,
		between: (lo, hi) => lo + below(hi - lo + 1),
		chance: (percent) => below(100) < percent,
		pick: (list) => list[below(list.length)],
	};
}

/* ---- the model -------------------------------------------------------------- */

/* What the program holds, by its editing rules, written out again: the
 * points (scene coordinates, y up) and the pick, the drag and the size; and
 * the edit list model.js replays for the picture. */
function newModel(width, height) {
	return { points: [], selected: -1, dragging: false, leftDown: false, width, height, edits: [], lines: [] };
}

/* Left press at canvas pixel (x, y). */
function modelPress(m, x, y) {
	const sx = x, sy = m.height - y;
	m.leftDown = true;
	m.dragging = false;
	m.selected = -1;
	m.edits.push('select:-1');
	for (let i = 0; i < m.points.length; i++) {
		const [px, py] = m.points[i];
		if (Math.abs(px - sx) + Math.abs(py - sy) <= REACH) {
			m.selected = i;
			m.dragging = true;
			m.edits.push(`select:${i}`);
			return;
		}
	}
	if (m.points.length === LIMIT)
		return;
	m.points.push([sx, sy]);
	m.edits.push(`add:${sx}:${sy}`);
}

/* Any left release ends a drag (GLUT tells the program of it wherever it
 * happens). */
function modelRelease(m) {
	m.leftDown = false;
	m.dragging = false;
}

/* The pointer moved to canvas pixel (x, y) with the left button down. */
function modelMotion(m, x, y) {
	/* After the last point was deleted mid-drag the pick is one past the
	 * points in use: the program moves a record nobody draws. */
	if (!m.dragging || m.selected >= m.points.length)
		return;
	const sy = m.height - y;
	const p = m.points[m.selected];
	if (p[0] === x && p[1] === sy)
		return;
	m.points[m.selected] = [x, sy];
	m.edits.push(`move:${m.selected}:${x}:${sy}`);
}

function modelDelete(m) {
	const n = m.points.length;
	if (n === 0)
		return -1;
	if (m.selected < 0 || m.selected >= n - 1)
		m.selected = n - 1;
	m.points.splice(m.selected, 1);
	m.edits.push('delete');
	m.lines.push(`Borrado el punto ${m.selected}`);
	return m.selected;
}

/* How the browser delivers a fractional pointer position to the page's
 * pointer events: the positions of a few moves to fractions of a pixel, as
 * a pointermove listener on the page saw them, matched against the rules
 * browsers use.  Returns the rule's name and a function of the position;
 * throws when none fits.  The listener is removed afterwards. */
async function pointerRounding(p, input, x0, y0) {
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

/* ---- one run -------------------------------------------------------------- */

const lines = (text) => text.split('\n').filter((l, i, a) => l !== '' || i < a.length - 1);

/* Runs the storm of `seed` and `total` events on a fresh page.  check:
 * 'checkpoints' (every 150 events or so, and at the end), or { from, to }:
 * after every event from `from` on, stopping after `to` (the replay; the
 * events are the same as the full run's up to there).  Returns { failure,
 * stats }; failure: { at, what } of the first check that differed. */
async function storm(seed, total, check) {
	const rnd = sequence(seed);
	/* The checkpoints' own sequence: a replay checks elsewhere, and its
	 * events must stay the same. */
	const gaps = sequence(seed ^ 0x5eedn);
	const p = await h.open(browser.session, browser.server.url, { touch: browser.session.engine.capabilities.touchEmulation });
	const stats = { events: 0, checkpoints: 0, unwalked: 0, deletions: 0, emptyDeletes: 0, unheardDeletes: 0, framePresses: 0, dragDeletes: 0, resizes: 0,
		maxPoints: 0, fullPresses: 0, fractional: 0, touchDrags: 0, buttonDeletes: 0, lost: 0, kinds: {} };
	const input = h.stream(p);
	try {
		await h.expectRenderer(p);
		assert.equal((await h.status(p)).state, 'running', `status: ${(await h.status(p)).text}`);
		/* The start-up report ends with the first display's pending error. */
		await h.waitFor(async () => lines(await h.output(p)).includes('GL_INVALID_ENUM'), PICTURE_MS, 'the start-up lines');
		const base = lines(await h.output(p)).length;
		const box = await h.canvasBox(p);
		/* The buttons move when the frame does (they sit beside it, or
		 * below it when it is wide): measured again after each resize. */
		let features = await h.pageFeatures(p);
		/* the middle and the right button, where the driver gives them
		 * (WebKit's does not: engines/webkit.js) */
		const otherButtons = browser.session.engine.capabilities.otherButtons !== false;
		const rounding = await pointerRounding(p, input, box.left + 20, box.top + 20);
		stats.rounding = rounding.name;
		const m = newModel(box.width, box.height);
		const bounds = input.bounds;
		let pageX = null, pageY = null; /* where the pointer is, page pixels */
		let detail = ''; /* which key, button or size the last event had, for the trace */
		/* What has the keyboard's focus: 'canvas' (a press on it takes
		 * the focus, and it has it from the start), 'button' (the Delete
		 * button, clicked), 'page' (a press on the frame's padding, which
		 * takes no focus: the page's body has it; a press on its resize
		 * grip leaves the focus where it was).  Keys reach the program
		 * only while the canvas has it. */
		let focus = 'canvas';

		/* The canvas pixel the page counts for a page position. */
		const column = (px) => Math.floor(rounding.rule(px) - box.left);
		const row = (py) => Math.floor(rounding.rule(py) - box.top);
		const clampX = (x) => Math.max(bounds.left, Math.min(x, bounds.right));
		const clampY = (y) => Math.max(bounds.top, Math.min(y, bounds.bottom));

		/* Pointer to canvas position (x, y), fractional or not. */
		async function move(x, y) {
			const px = clampX(box.left + x), py = clampY(box.top + y);
			if (px === pageX && py === pageY)
				return;
			pageX = px;
			pageY = py;
			if (!Number.isInteger(px) || !Number.isInteger(py))
				stats.fractional++;
			await input.move(px, py);
			if (m.leftDown)
				modelMotion(m, column(px), row(py));
		}
		/* A canvas position, a fraction of a pixel off now and then. */
		const fraction = () => (rnd.chance(25) ? rnd.pick([0.25, 0.5, 0.75, 0.125]) : 0);
		async function leftPress(x, y) {
			/* (Not both ways off at the last pixel: the press would land
			 * in the frame's corner, by its resize grip.) */
			const fx = fraction();
			await move(x + fx, y + (fx && x === m.width - 1 && y === m.height - 1 ? 0 : fraction()));
			await input.down('left');
			const c = column(pageX), r = row(pageY);
			/* A fraction may round the press off the canvas's last row or
			 * column: there it presses the frame, which the program does
			 * not hear of.  It is let go at once: a drag from there selects
			 * the page's text, and past the viewport's edge the browser
			 * then scrolls the page (the canvas would move under the
			 * pointer). */
			if (c < 0 || c >= m.width || r < 0 || r >= m.height) {
				await input.up('left');
				focus = 'page';
				stats.framePresses++;
				return;
			}
			if (m.points.length === LIMIT)
				stats.fullPresses++;
			focus = 'canvas';
			modelPress(m, c, r);
			stats.maxPoints = Math.max(stats.maxPoints, m.points.length);
		}
		async function leftRelease() {
			if (!m.leftDown)
				return;
			inViewportOnly = false;
			await input.up('left');
			modelRelease(m);
		}
		/* Beyond the viewport the page hears of the pointer only while
		 * the browser holds it for the page, from a press on the page;
		 * the release of another button there lets it go (Chromium), and
		 * moves out there then reach nobody.  So another button in a drag
		 * is clicked inside the viewport, and the drag stays inside it
		 * from then on.  Not on the page's scroll bars, at the viewport's
		 * right and bottom edges: a middle click on a scroll bar's track
		 * scrolls the page there (as on Linux's own scroll bars). */
		let inViewportOnly = false;
		const SCROLL_BAR = 20; /* wider than any browser's scroll bar here, CSS pixels */
		const viewportX = (x) => Math.max(0, Math.min(x, VIEWPORT.width - 1)) - box.left;
		const viewportY = (y) => Math.max(0, Math.min(y, VIEWPORT.height - 1)) - box.top;
		const contentX = (x) => Math.max(0, Math.min(x, VIEWPORT.width - SCROLL_BAR)) - box.left;
		const contentY = (y) => Math.max(0, Math.min(y, VIEWPORT.height - SCROLL_BAR)) - box.top;
		async function otherClick() {
			if (!m.leftDown) {
				const x = rnd.below(m.width);
				await move(x, rnd.below(m.height));
			} else {
				await move(contentX(pageX), contentY(pageY));
				inViewportOnly = true;
			}
			const button = rnd.chance(50) ? 'middle' : 'right';
			detail = ` ${button}`;
			await input.down(button);
			await input.up(button);
			if (!m.leftDown)
				focus = 'canvas';
		}
		function deleted() {
			if (m.dragging)
				stats.dragDeletes++;
			if (modelDelete(m) >= 0)
				stats.deletions++;
			else
				stats.emptyDeletes++;
		}
		async function del() {
			const chord = rnd.chance(80) ? 'Delete' : 'KeypadDelete';
			detail = ` ${chord}`;
			await input.key(chord);
			if (focus === 'canvas')
				deleted();
			else
				stats.unheardDeletes++;
		}
		/* Keys that are no command, with modifiers; never Tab, ESC alone
		 * or Alt+F4; Enter not while a page button has the focus (it would
		 * press it).  Nor the keys that scroll a page (Space, the arrows,
		 * Home, End, PageDown): the program ignores them and the browser
		 * scrolls the page with them, which moves the canvas under the
		 * pointer, smoothly, for a while; nor F1, F12 and Shift+ESC, the
		 * browser's help, its developer tools and Chromium's task manager,
		 * which open windows of their own and so take the focus from the
		 * page as Tab does (the page then ends a drag: its release may come
		 * elsewhere).  page.test.js's case for the keys that are not
		 * commands has them. */
		const KEYS = ['a', 'Z', '1', 'Enter', 'Backspace', 'Insert', 'F4', 'Shift+F4', 'Shift+a',
			'Control+Escape', 'Alt+Escape', 'Shift+Alt+F4'];
		async function otherKey() {
			let chord;
			do
				chord = rnd.pick(KEYS);
			while (focus === 'button' && chord === 'Enter');
			detail = ` ${chord}`;
			await input.key(chord);
		}
		/* The frame's grip dragged in one move, so that the frame changes
		 * size once: both sides, or one of them.  The scene's size is then
		 * the frame's content size, which the canvas must follow. */
		async function resize() {
			const f = await h.frameBox(p);
			let dw, dh;
			do {
				const w = rnd.between(120, 860), h = rnd.between(100, 560);
				const side = rnd.below(4);
				dw = side === 1 ? 0 : w - f.width;
				dh = side === 2 ? 0 : h - f.height;
			} while (dw === 0 && dh === 0);
			await move(f.right - 3 - box.left, f.bottom - 3 - box.top);
			await input.down('left');
			await move(f.right - 3 + dw - box.left, f.bottom - 3 + dh - box.top);
			await input.up('left');
			await input.flush();
			const after = await h.waitFor(async () => {
				const g = await h.frameBox(p);
				return g.width !== f.width || g.height !== f.height ? g : null;
			}, PICTURE_MS, `the frame to take the drag of its grip by (${dw}, ${dh})`);
			stats.resizes++;
			detail = ` by (${dw}, ${dh})`;
			m.width = after.width;
			m.height = after.height;
			m.lines.push(`reshape ${after.width}x${after.height}`);
			/* The page tells the program of the new size a frame later
			 * (its ResizeObserver): the next input waits for the program's
			 * line, as a user's does for the frame to settle.  A size that
			 * never reaches the program is for compare to report. */
			await h.waitFor(async () => lines(await h.output(p)).length - base >= m.lines.length, PICTURE_MS, 'the reshape line')
				.catch(() => {});
			features = await h.pageFeatures(p);
		}
		/* A press anywhere, or next to a point on the canvas (offsets of
		 * up to 7 either way: some in reach, some not); in the flood
		 * mostly anywhere, so that it fills the scene. */
		async function pressSomewhere(phase) {
			const shown = m.points.filter(([x, y]) => x >= 0 && x < m.width && m.height - y >= 0 && m.height - y < m.height);
			if (shown.length > 0 && rnd.chance(phase === 'flood' ? 10 : 45)) {
				const [x, y] = rnd.pick(shown);
				const c = Math.max(0, Math.min(x + rnd.between(-7, 7), m.width - 1));
				const r = Math.max(0, Math.min(m.height - y + rnd.between(-7, 7), m.height - 1));
				await leftPress(c, r);
			} else {
				await leftPress(rnd.below(m.width), rnd.below(m.height));
			}
		}
		/* Anywhere the pointer may go: far past the canvas's edges. */
		const anywhere = async () => move(rnd.between(bounds.left, bounds.right) - box.left + fraction(),
			rnd.between(bounds.top, bounds.bottom) - box.top + fraction());
		async function dragStep() {
			let x, y;
			if (rnd.chance(20)) {
				x = rnd.between(bounds.left, bounds.right) + fraction();
				y = rnd.between(bounds.top, bounds.bottom) + fraction();
			} else {
				x = Math.floor(pageX) + rnd.between(-40, 40) + fraction();
				y = Math.floor(pageY) + rnd.between(-40, 40) + fraction();
			}
			if (inViewportOnly)
				await move(viewportX(x), viewportY(y));
			else
				await move(x - box.left, y - box.top);
		}
		/* A touch drag from the canvas (as a press there), to places on
		 * and off it, lifted there: the page takes it as the left button. */
		async function touchDrag() {
			stats.touchDrags++;
			let x = rnd.below(m.width), y = rnd.below(m.height);
			const shown = m.points.filter(([px, py]) => px >= 0 && px < m.width && m.height - py >= 0 && m.height - py < m.height);
			if (shown.length > 0 && rnd.chance(60)) {
				const [px, py] = rnd.pick(shown);
				x = Math.max(0, Math.min(px + rnd.between(-4, 4), m.width - 1));
				y = Math.max(0, Math.min(m.height - py + rnd.between(-4, 4), m.height - 1));
			}
			/* Touch positions stay in the viewport; the page gets them
			 * as whole pixels (truncated, as GLUT's conversion does). */
			const tx = (cx) => Math.max(0, Math.min(box.left + cx, VIEWPORT.width - 1));
			const ty = (cy) => Math.max(0, Math.min(box.top + cy, VIEWPORT.height - 1));
			await input.touch(0, 'start', tx(x), ty(y));
			focus = 'canvas';
			modelPress(m, Math.trunc(tx(x)) - box.left, Math.trunc(ty(y)) - box.top);
			stats.maxPoints = Math.max(stats.maxPoints, m.points.length);
			for (let i = rnd.between(0, 12); i > 0; i--) {
				x += rnd.between(-60, 60);
				y += rnd.between(-60, 60);
				await input.touch(0, 'move', tx(x), ty(y));
				modelMotion(m, Math.trunc(tx(x)) - box.left, Math.trunc(ty(y)) - box.top);
			}
			await input.touch(0, 'end');
			modelRelease(m);
		}
		async function deleteButton() {
			const b = features.deleteButton;
			pageX = b.x;
			pageY = b.y;
			await input.move(b.x, b.y);
			await input.down('left');
			await input.up('left');
			focus = 'button';
			stats.buttonDeletes++;
			deleted();
		}

		/* The storm's events: which may come when (idle: no left button
		 * held; drag: held), how often in each phase (weights), and what
		 * the page must offer first. */
		const KINDS = [
			{ name: 'press', when: 'idle', weight: { grow: 55, shrink: 20, flood: 94, drain: 8 }, run: pressSomewhere },
			{ name: 'DEL', when: 'idle', weight: { grow: 10, shrink: 45, flood: 2, drain: 70 }, run: del },
			{ name: 'key', when: 'idle', weight: { grow: 12, shrink: 12, flood: 1, drain: 8 }, run: otherKey },
			{ name: 'other button', when: 'idle', needs: 'otherButtons', weight: { grow: 6, shrink: 6, flood: 1, drain: 4 }, run: otherClick },
			{ name: 'resize', when: 'idle', weight: { grow: 1, shrink: 1, flood: 0, drain: 1 }, run: resize },
			{ name: 'hover', when: 'idle', weight: { grow: 16, shrink: 16, flood: 2, drain: 9 }, run: anywhere },
			{ name: 'touch drag', when: 'idle', needs: 'touch', weight: { grow: 6, shrink: 4, flood: 0, drain: 2 }, run: touchDrag },
			{ name: 'Delete button', when: 'idle', needs: 'deleteButton', weight: { grow: 2, shrink: 8, flood: 0, drain: 10 }, run: deleteButton },
			{ name: 'drag step', when: 'drag', weight: { grow: 68, shrink: 68, flood: 0, drain: 68 }, run: dragStep },
			{ name: 'DEL in a drag', when: 'drag', weight: { grow: 8, shrink: 8, flood: 0, drain: 8 }, run: del },
			{ name: 'key in a drag', when: 'drag', weight: { grow: 5, shrink: 5, flood: 0, drain: 5 }, run: otherKey },
			{ name: 'other button in a drag', when: 'drag', needs: 'otherButtons', weight: { grow: 3, shrink: 3, flood: 0, drain: 3 }, run: otherClick },
			{ name: 'release', when: 'drag', weight: { grow: 16, shrink: 16, flood: 100, drain: 16 }, run: leftRelease },
		].filter((k) => !k.needs || (k.needs === 'otherButtons' ? otherButtons : features[k.needs]));

		async function step(phase) {
			const when = m.leftDown ? 'drag' : 'idle';
			const rows = KINDS.filter((k) => k.when === when && k.weight[phase] > 0);
			let roll = rnd.below(rows.reduce((s, k) => s + k.weight[phase], 0));
			const kind = rows.find((k) => (roll -= k.weight[phase]) < 0);
			stats.kinds[kind.name] = (stats.kinds[kind.name] || 0) + 1;
			const first = input.count + 1;
			const points = m.points.length;
			detail = '';
			await kind.run(phase);
			trace.push(`${first}-${input.count} ${kind.name}${detail}: pointer (${pageX}, ${pageY}) = pixel (${column(pageX)}, ${row(pageY)}), ` +
				`${points} -> ${m.points.length} points, pick ${m.selected}${m.dragging ? ' dragging' : ''}, ${m.width}x${m.height}`);
			if (trace.length > 200)
				trace.shift();
		}

		/* The canvas shows the model; #output holds the expected lines.
		 * Returns null, or what differs. */
		async function compare() {
			await input.flush();
			const st = await h.status(p);
			if (st.state !== 'running')
				return `the page is ${st.state}: ${st.text}`;
			const scroll = await h.scrollPosition(p);
			if (scroll.x !== 0 || scroll.y !== 0)
				return `the page scrolled to (${scroll.x}, ${scroll.y}): the canvas moved under the pointer`;
			const want = modelPicture(m.width, m.height, m.edits, { walkLimit: WALKABLE });
			if (want.points !== m.points.length)
				throw new Error(`the storm's model holds ${m.points.length} points, the scene model ${want.points}`);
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
					return `${diff.count} pixels differ from the model (${m.points.length} points, pick ${m.selected}; ` +
						`the page's readout: "${readout}"): ${diff.where}`;
				}
			}
			let got;
			const end = Date.now() + PICTURE_MS;
			for (;;) {
				got = lines(await h.output(p)).slice(base);
				if (got.length >= m.lines.length || Date.now() > end)
					break;
				await new Promise((r) => setTimeout(r, 50));
			}
			for (let i = 0; i < Math.max(got.length, m.lines.length); i++)
				if (got[i] !== m.lines[i])
					return `line ${i + 1} after the start-up report is ${JSON.stringify(got[i])}, expected ${JSON.stringify(m.lines[i])} (${got.length} lines, ${m.lines.length} expected)`;
			return null;
		}

		/* The one lost context of the run, while no button is held: a few
		 * presses and DELs meanwhile count; once it is back the scene is. */
		const lossAt = Math.floor(total * (0.2 + rnd.below(60) / 100));
		let lossDone = false;
		async function loseAndRestore() {
			lossDone = true;
			stats.lost++;
			await input.flush();
			await h.loseContext(p);
			for (let i = rnd.between(2, 8); i > 0; i--) {
				if (rnd.chance(70)) {
					await leftPress(rnd.below(m.width), rnd.below(m.height));
					await leftRelease();
				} else {
					await del();
				}
			}
			await input.flush();
			await h.restoreContext(p);
			/* The browser gives the context back a little later: the storm
			 * goes on once the page says so (or compare reports that it
			 * never did). */
			await h.waitFor(async () => (await h.status(p)).state !== 'lost', PICTURE_MS, 'the context back')
				.catch(() => {});
		}

		const trace = []; /* the last events, for a failure */
		let nextCheck = 150;
		let failure = null;
		const checking = (n) => (check === 'checkpoints' ? n >= nextCheck : n > check.from);
		while (input.count < total) {
			/* Mixed editing, growing then shrinking; a flood of clicks up
			 * to the 500-point limit and past it; editing at the limit; a
			 * drain down to no points and DEL on none. */
			const at = (input.count * 100) / total;
			const phase = at < 18 ? 'grow' : at < 26 ? 'shrink' : at < 64 ? 'flood' : at < 74 ? 'grow' : 'drain';
			if (!lossDone && !m.leftDown && input.count >= lossAt)
				await loseAndRestore();
			else
				await step(phase);
			if (checking(input.count)) {
				stats.checkpoints++;
				const what = await compare();
				if (what) {
					failure = { at: input.count, what, trace: trace.slice(check === 'checkpoints' ? -200 : -12).join('\n  ') };
					break;
				}
				if (check !== 'checkpoints' && input.count >= check.to)
					break;
				nextCheck = input.count + gaps.between(100, 200);
			}
		}
		if (!failure && check === 'checkpoints') {
			if (m.leftDown)
				await leftRelease();
			stats.checkpoints++;
			const what = await compare();
			if (what)
				failure = { at: input.count, what };
			else if (features.endButton) {
				/* The End button ends the program, as ESC does. */
				await input.move(features.endButton.x, features.endButton.y);
				await input.down('left');
				await input.up('left');
				await input.flush();
				const st = await h.waitFor(async () => {
					const v = await h.status(p);
					return v.state === 'ended' ? v : null;
				}, PICTURE_MS, 'the End button to end the program');
				assert.equal(st.exitStatus, '0', `after End: ${st.text}`);
			}
		}
		stats.events = input.count;
		return { failure, stats };
	} finally {
		await input.release().catch(() => {});
		await h.closePage(p);
	}
}

test(`${CONFIG}: a seeded storm of real input keeps the canvas and every output line equal to the model`, async (t) => {
	t.diagnostic(`storm: STORM_SEED=${SEED}, ${TOTAL} events`);
	const t0 = Date.now();
	const { failure, stats } = await storm(SEED, TOTAL, 'checkpoints');
	const seconds = (Date.now() - t0) / 1000;
	if (failure) {
		/* The first event that differs: the same events again from the
		 * seed, checked after every one from a little before the failing
		 * checkpoint (its interval is at most 200 events). */
		const from = Math.max(0, failure.at - 201);
		const replay = await storm(SEED, TOTAL, { from, to: failure.at });
		const first = replay.failure
			? `first differing at event ${replay.failure.at}: ${replay.failure.what}\nthe events up to there:\n  ${replay.failure.trace}`
			: `the replay did not differ up to that event (the difference depends on timing); the events up to the checkpoint:\n  ${failure.trace}`;
		assert.fail(`storm failed: STORM_SEED=${SEED} STORM_EVENTS=${TOTAL}: at the checkpoint after event ${failure.at}: ${failure.what}; ${first}`);
	}
	const kinds = Object.entries(stats.kinds).map(([k, n]) => `${k} ${n}`).join(', ');
	t.diagnostic(`storm figures: seed ${SEED}, ${stats.events} input events in ${seconds.toFixed(1)} s ` +
		`(${(stats.events / seconds).toFixed(0)} events/s), ${stats.checkpoints} checkpoints (${stats.unwalked} without picture), ` +
		`${stats.deletions} deletions (${stats.dragDeletes} during drags, ${stats.buttonDeletes} by the Delete button), ` +
		`${stats.emptyDeletes} DEL on no points, ${stats.unheardDeletes} DEL with the focus off the canvas, ${stats.resizes} resizes, up to ${stats.maxPoints} points, ` +
		`${stats.fullPresses} presses at the limit, ${stats.fractional} fractional positions (${stats.framePresses} presses rounded onto the frame), ${stats.touchDrags} touch drags, ` +
		`${stats.lost} lost context`);
	t.diagnostic(`storm kinds: ${kinds}; pointer positions rounded by the browser: ${stats.rounding}`);
	/* A run of the default length or longer reaches every part of the
	 * plan; a shorter one (STORM_EVENTS) may not. */
	if (TOTAL >= DEFAULT_EVENTS[browser.session.config.engine])
		assert.ok(stats.resizes > 0 && stats.lost === 1 && stats.fullPresses > 0 && stats.emptyDeletes > 0 && stats.dragDeletes > 0,
			`the storm missed a part of its plan: ${JSON.stringify(stats)}`);
});
