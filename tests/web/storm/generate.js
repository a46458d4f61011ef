'use strict';
/*
 * The storm's events: a seeded random sequence of what a user does to the
 * page, from the seed, the page's layout at the start and the kinds of
 * event the page offers; no browser.  The same arguments give the same
 * events, so a replay is the first N of them (play.js).
 *
 *   generate({ seed, count, layout, kinds }) -> [event]
 *     seed    a BigInt
 *     count   how many events
 *     layout  { left, top, width, height, viewport: { width, height } }:
 *             the canvas's corner in the viewport (CSS pixels), the scene's
 *             size, the viewport's
 *     kinds   the names of KINDS the page offers beyond the mouse and the
 *             keys ('touch drag', 'Delete button'); default: all
 *
 * Events, positions in canvas pixels (column, row from the canvas's
 * corner; fractions of a pixel now and then, and anywhere the viewport
 * lets the pointer go):
 *   { type: 'press', x, y }          the pointer there, the left button down
 *   { type: 'move', x, y }           the pointer there (a hover, or a drag
 *                                    step while the left button is down)
 *   { type: 'release' }              the left button up
 *   { type: 'key', chord, del }      keys (del: it is a DEL, DEL or the
 *                                    keypad's Delete)
 *   { type: 'click', button, x, y }  the middle or right button there
 *   { type: 'resize', width, height } the frame's grip dragged so that the
 *                                    scene takes that size (null: that
 *                                    side as it is)
 *   { type: 'touch', path: [[x, y], ...] }  a finger down at the first,
 *                                    moved through the rest, lifted
 *   { type: 'delete button' }        a click on the page's Delete button
 *   { type: 'lose' }, { type: 'restore' }  the WebGL context taken away and
 *                                    given back (once, with a few presses
 *                                    and DELs between)
 * Every event has `kind`, the KINDS row that made it, and `phase`.
 */

/* splitmix64: reproducible from the seed alone. */
function sequence(seed) {
	const M = (1n << 64n) - 1n;
	let state = BigInt(seed) & M;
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

/* Keys that are no command, with modifiers; never Tab, ESC alone or
 * Alt+F4 (they take the focus or end the program); Enter not while the
 * page's button has the focus (it would press it).  Nor the keys that
 * scroll a page (Space, the arrows, Home, End, PageDown): the program
 * ignores them and the browser scrolls with them, moving the canvas under
 * the pointer; nor F1, F12 and Shift+ESC, which open windows of the
 * browser's own and take the focus from the page as Tab does.
 * page.test.js's case for the keys that are not commands has them. */
const KEYS = ['a', 'Z', '1', 'Enter', 'Backspace', 'Insert', 'F4', 'Shift+F4', 'Shift+a',
	'Control+Escape', 'Alt+Escape', 'Shift+Alt+F4'];

/* The phases, by how far the run is (percent): mixed editing, growing then
 * shrinking; a flood of clicks up to the 500-point limit and past it;
 * editing at the limit; a drain down to no points and DEL on none. */
const phaseAt = (percent) => (percent < 18 ? 'grow' : percent < 26 ? 'shrink'
		: percent < 64                                     ? 'flood'
		: percent < 74                                     ? 'grow'
								   : 'drain');

/* wider than any browser's scroll bar here, CSS pixels: a middle click on
 * a scroll bar's track scrolls the page there */
const SCROLL_BAR = 20;

function generate({ seed, count, layout, kinds }) {
	const rnd = sequence(seed);
	const events = [];
	const vw = layout.viewport.width, vh = layout.viewport.height;
	/* where the pointer may go, canvas pixels */
	const bounds = { left: -layout.left, top: -layout.top, right: vw - 1 - layout.left, bottom: vh - 1 - layout.top };
	const clampX = (x) => Math.max(bounds.left, Math.min(x, bounds.right));
	const clampY = (y) => Math.max(bounds.top, Math.min(y, bounds.bottom));
	let width = layout.width, height = layout.height; /* the scene's size asked for */
	let x = 0, y = 0; /* the pointer */
	let leftDown = false;
	/* after a click on the Delete button it has the focus; a press
	 * anywhere takes it away */
	let buttonFocus = false;
	/* Beyond the viewport the page hears of the pointer only while the
	 * browser holds it for the page: another button's release in a drag
	 * lets it go (Chromium), so another button in a drag is clicked inside
	 * the viewport's content, and the drag stays inside it from then on. */
	let inViewportOnly = false;
	/* the places pressed: presses and touches near them (some within a
	 * point's reach, some not) */
	const pressed = [];
	const shownPressed = () => pressed.filter(([px, py]) => px >= 0 && px < width && py >= 0 && py < height);
	const remember = (px, py) => {
		pressed.push([px, py]);
		if (pressed.length > 600)
			pressed.shift();
	};
	const fraction = () => (rnd.chance(25) ? rnd.pick([0.25, 0.5, 0.75, 0.125]) : 0);
	const emit = (event) => events.push(event);

	function press(px, py) {
		/* not both ways off at the last pixel: the press would land in the
		 * frame's corner, by its resize grip */
		const fx = fraction();
		const fy = fx && px === width - 1 && py === height - 1 ? 0 : fraction();
		x = clampX(px + fx);
		y = clampY(py + fy);
		emit({ type: 'press', x, y });
		remember(px, py);
		leftDown = true;
		buttonFocus = false;
	}
	function pressSomewhere(phase) {
		const shown = shownPressed();
		if (shown.length > 0 && rnd.chance(phase === 'flood' ? 10 : 45)) {
			const [px, py] = rnd.pick(shown);
			press(Math.max(0, Math.min(px + rnd.between(-7, 7), width - 1)), Math.max(0, Math.min(py + rnd.between(-7, 7), height - 1)));
		} else {
			press(rnd.below(width), rnd.below(height));
		}
	}
	function release() {
		emit({ type: 'release' });
		leftDown = false;
		inViewportOnly = false;
	}
	function del() {
		emit({ type: 'key', chord: rnd.chance(80) ? 'Delete' : 'KeypadDelete', del: true });
	}
	function otherKey() {
		let chord;
		do
			chord = rnd.pick(KEYS);
		while (buttonFocus && chord === 'Enter');
		emit({ type: 'key', chord, del: false });
	}
	function otherClick() {
		if (!leftDown) {
			x = clampX(rnd.below(width));
			y = clampY(rnd.below(height));
			buttonFocus = false;
		} else {
			x = Math.max(bounds.left, Math.min(x, vw - SCROLL_BAR - layout.left));
			y = Math.max(bounds.top, Math.min(y, vh - SCROLL_BAR - layout.top));
			inViewportOnly = true;
		}
		emit({ type: 'click', button: rnd.chance(50) ? 'middle' : 'right', x, y });
	}
	function hover() {
		x = rnd.between(bounds.left, bounds.right) + fraction();
		y = rnd.between(bounds.top, bounds.bottom) + fraction();
		x = clampX(x);
		y = clampY(y);
		emit({ type: 'move', x, y });
	}
	function dragStep() {
		let nx, ny;
		if (rnd.chance(20)) {
			nx = rnd.between(bounds.left, bounds.right) + fraction();
			ny = rnd.between(bounds.top, bounds.bottom) + fraction();
		} else {
			nx = Math.floor(x) + rnd.between(-40, 40) + fraction();
			ny = Math.floor(y) + rnd.between(-40, 40) + fraction();
		}
		if (inViewportOnly) {
			nx = Math.max(bounds.left, Math.min(nx, vw - 1 - layout.left));
			ny = Math.max(bounds.top, Math.min(ny, vh - 1 - layout.top));
		}
		x = clampX(nx);
		y = clampY(ny);
		emit({ type: 'move', x, y });
	}
	/* The frame's grip dragged once: both sides, or one of them. */
	function resize() {
		let w, h;
		do {
			w = rnd.between(120, 860);
			h = rnd.between(100, 560);
			const side = rnd.below(4);
			if (side === 1)
				w = width;
			if (side === 2)
				h = height;
		} while (w === width && h === height);
		emit({ type: 'resize', width: w === width ? null : w, height: h === height ? null : h });
		width = w;
		height = h;
	}
	/* A touch drag from the canvas (as a press there), to places on and
	 * off it, lifted there; whole pixels inside the viewport. */
	function touchDrag() {
		let tx = rnd.below(width), ty = rnd.below(height);
		const shown = shownPressed();
		if (shown.length > 0 && rnd.chance(60)) {
			const [px, py] = rnd.pick(shown);
			tx = Math.max(0, Math.min(px + rnd.between(-4, 4), width - 1));
			ty = Math.max(0, Math.min(py + rnd.between(-4, 4), height - 1));
		}
		const path = [[clampX(tx), clampY(ty)]];
		remember(tx, ty);
		for (let i = rnd.between(0, 12); i > 0; i--) {
			tx += rnd.between(-60, 60);
			ty += rnd.between(-60, 60);
			path.push([clampX(tx), clampY(ty)]);
		}
		emit({ type: 'touch', path });
		buttonFocus = false;
	}
	function deleteButton() {
		emit({ type: 'delete button' });
		buttonFocus = true;
	}

	/* Which event may come when (idle: no left button held; drag: held),
	 * how often in each phase (weights), and what the page must offer. */
	const KINDS = [
		{ name: 'press', when: 'idle', weight: { grow: 55, shrink: 20, flood: 94, drain: 8 }, make: pressSomewhere },
		{ name: 'DEL', when: 'idle', weight: { grow: 10, shrink: 45, flood: 2, drain: 70 }, make: del },
		{ name: 'key', when: 'idle', weight: { grow: 12, shrink: 12, flood: 1, drain: 8 }, make: otherKey },
		{ name: 'other button', when: 'idle', weight: { grow: 6, shrink: 6, flood: 1, drain: 4 }, make: otherClick },
		{ name: 'resize', when: 'idle', weight: { grow: 1, shrink: 1, flood: 0, drain: 1 }, make: resize },
		{ name: 'hover', when: 'idle', weight: { grow: 16, shrink: 16, flood: 2, drain: 9 }, make: hover },
		{ name: 'touch drag', when: 'idle', optional: true, weight: { grow: 6, shrink: 4, flood: 0, drain: 2 }, make: touchDrag },
		{ name: 'Delete button', when: 'idle', optional: true, weight: { grow: 2, shrink: 8, flood: 0, drain: 10 }, make: deleteButton },
		{ name: 'drag step', when: 'drag', weight: { grow: 68, shrink: 68, flood: 0, drain: 68 }, make: dragStep },
		{ name: 'DEL in a drag', when: 'drag', weight: { grow: 8, shrink: 8, flood: 0, drain: 8 }, make: del },
		{ name: 'key in a drag', when: 'drag', weight: { grow: 5, shrink: 5, flood: 0, drain: 5 }, make: otherKey },
		{ name: 'other button in a drag', when: 'drag', weight: { grow: 3, shrink: 3, flood: 0, drain: 3 }, make: otherClick },
		{ name: 'release', when: 'drag', weight: { grow: 16, shrink: 16, flood: 100, drain: 16 }, make: release },
	].filter((k) => !k.optional || !kinds || kinds.includes(k.name));

	/* the one lost context, while no button is held */
	const lossAt = Math.floor(count * (0.2 + rnd.below(60) / 100));
	let lossDone = false;
	while (events.length < count) {
		const phase = phaseAt((events.length * 100) / count);
		const first = events.length;
		if (!lossDone && !leftDown && events.length >= lossAt) {
			lossDone = true;
			emit({ type: 'lose' });
			for (let i = rnd.between(2, 8); i > 0; i--) {
				if (rnd.chance(70)) {
					press(rnd.below(width), rnd.below(height));
					release();
				} else {
					del();
				}
			}
			emit({ type: 'restore' });
			for (let i = first; i < events.length; i++)
				Object.assign(events[i], { kind: 'lost context', phase });
			continue;
		}
		const rows = KINDS.filter((k) => k.when === (leftDown ? 'drag' : 'idle') && k.weight[phase] > 0);
		let roll = rnd.below(rows.reduce((s, k) => s + k.weight[phase], 0));
		const kind = rows.find((k) => (roll -= k.weight[phase]) < 0);
		kind.make(phase);
		for (let i = first; i < events.length; i++)
			Object.assign(events[i], { kind: kind.name, phase });
	}
	/* the last drag ends */
	if (leftDown) {
		release();
		Object.assign(events[events.length - 1], { kind: 'release', phase: 'drain' });
	}
	return events;
}

module.exports = {
	generate,
	sequence,
	KEYS
};
