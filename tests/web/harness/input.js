'use strict';
/*
 * The one input path: W3C WebDriver action sources (a mouse, the keys,
 * one touch pointer per finger), queued as ticks and performed by the
 * engine's performActions, through the browser's own input (never
 * synthetic DOM events).  Every call below is a thin wrapper over
 * stream(p): click, key, touch, a drag of the frame's grip.  The storm
 * uses the stream itself, many ticks to a command.
 *
 * Scene pixels are aimed at where the screen paints them: scene pixel
 * (column, row) of the canvas is k x k device pixels, k the device pixel
 * ratio rounded (at least 1), from the device pixel nearest the canvas's
 * corner; a press aims at the centre of those device pixels, moved to the
 * nearest point the engine's pointer delivers unrounded (aim, aimAxis).
 */
const { canvasBox, evaluate } = require('./page');

/* WebDriver's key values (https://w3c.github.io/webdriver/#keyboard-actions)
 * by the names the tests use; one character is itself. */
const KEYS = {
	Space: ' ',
	Enter: '\uE007',
	Backspace: '\uE003',
	Tab: '\uE004',
	Escape: '\uE00C',
	Delete: '\uE017',
	/* the keypad's Delete: key "Delete" from the key with code
	 * "NumpadDecimal", location 3 (the decimal key with Num Lock off) */
	KeypadDelete: '\uE05D',
	ArrowLeft: '\uE012',
	ArrowUp: '\uE013',
	ArrowRight: '\uE014',
	ArrowDown: '\uE015',
	Home: '\uE011',
	End: '\uE010',
	PageUp: '\uE00E',
	PageDown: '\uE00F',
	Insert: '\uE016',
	F1: '\uE031',
	F4: '\uE034',
	F12: '\uE03C',
	Shift: '\uE008',
	Control: '\uE009',
	Alt: '\uE00A',
};
const BUTTONS = {
	left: 0,
	middle: 1,
	right: 2
};

function keyValue(name) {
	if (KEYS[name])
		return KEYS[name];
	if ([...name].length === 1)
		return name;
	throw new Error(`input: no key ${name}`);
}

/* A page's stream of input: calls queue ticks, flush() performs them (and
 * throws what the browser refused); a stream performs by itself every
 * BATCH ticks.  Positions are viewport CSS pixels, fractions allowed (see
 * aim for what reaches the page).  bounds: where a pointer may go (every
 * engine here refuses the outside of the viewport). */
const BATCH = 200;
function stream(p) {
	if (p.input)
		return p.input;
	const ticks = []; /* [source id, action] */
	const kinds = { mouse: { type: 'pointer', parameters: { pointerType: 'mouse' } }, keys: { type: 'key' } };
	let count = 0;
	function queue(source, action) {
		ticks.push([source, action]);
		count++;
		return ticks.length >= BATCH ? flush() : Promise.resolve();
	}
	async function flush() {
		if (ticks.length === 0)
			return;
		const used = [...new Set(ticks.map(([s]) => s))];
		const sources = used.map((id) => ({ id, ...kinds[id], actions: ticks.map(([s, a]) => (s === id ? a : { type: 'pause' })) }));
		ticks.length = 0;
		await p.engine.performActions(p.page, sources);
	}
	const finger = (id) => {
		const name = `finger${id}`;
		kinds[name] = kinds[name] || { type: 'pointer', parameters: { pointerType: 'touch' } };
		return name;
	};
	const v = p.viewport;
	p.input = {
		bounds: { left: 0, top: 0, right: v.width - 1, bottom: v.height - 1 },
		/* the events queued so far */
		get count() { return count; },
		flush,
		move: (x, y) => queue('mouse', { type: 'pointerMove', x, y, origin: 'viewport', duration: 0 }),
		/* button: 'left' | 'middle' | 'right', at the pointer */
		down: (button = 'left') => queue('mouse', { type: 'pointerDown', button: BUTTONS[button] }),
		up: (button = 'left') => queue('mouse', { type: 'pointerUp', button: BUTTONS[button] }),
		keyDown: (name) => queue('keys', { type: 'keyDown', value: keyValue(name) }),
		keyUp: (name) => queue('keys', { type: 'keyUp', value: keyValue(name) }),
		/* chord: key names joined by '+', modifiers first ('Shift+F4'),
		 * pressed in order and released in reverse */
		async key(chord) {
			const names = chord.split('+');
			names.forEach(keyValue);
			for (const n of names)
				await p.input.keyDown(n);
			for (const n of [...names].reverse())
				await p.input.keyUp(n);
		},
		/* finger id: 'start' | 'move' at (x, y), 'end' */
		touch(id, type, x, y) {
			const name = finger(id);
			if (type === 'end')
				return queue(name, { type: 'pointerUp', button: 0 });
			const moved = queue(name, { type: 'pointerMove', x, y, origin: 'viewport', duration: 0 });
			return type === 'start' ? moved.then(() => queue(name, { type: 'pointerDown', button: 0 })) : moved;
		},
		/* every button and key let go, as WebDriver's release does */
		async release() {
			await flush();
			await p.engine.releaseActions(p.page);
		},
	};
	return p.input;
}

/* Where to aim, on one axis, for the device pixels [from, to) (whole
 * device pixels) at this ratio, so that the engine's pointer delivers a
 * position inside them: their centre, or the delivered position nearest
 * it.  grid: the positions per CSS pixel the pointer delivers unrounded
 * (gridOf; 0 for any).  Throws when the grid has no position
 * inside them (a scene pixel narrower than a CSS pixel, for a pointer of
 * whole CSS pixels). */
function aimAxis(from, to, ratio, grid) {
	const centre = (from + to) / 2 / ratio;
	if (!grid)
		return centre;
	const first = Math.ceil((from / ratio) * grid - 1e-9), last = Math.ceil((to / ratio) * grid - 1e-9) - 1;
	if (first > last)
		throw new Error(`no position of a pointer of ${grid} per CSS pixel lies in device pixels ${from} to ${to} at ratio ${ratio}`);
	return Math.min(last, Math.max(first, Math.round(centre * grid))) / grid;
}

/* The viewport point (CSS pixels) to aim at for scene pixel (column, row)
 * of a canvas whose box is b (canvasBox), for a pointer of grid. */
function aim(b, column, row, grid) {
	const k = Math.max(1, Math.round(b.ratio));
	const x0 = Math.round(b.left * b.ratio) + column * k, y0 = Math.round(b.top * b.ratio) + row * k;
	return { x: aimAxis(x0, x0 + k, b.ratio, grid), y: aimAxis(y0, y0 + k, b.ratio, grid) };
}

/* Positions per CSS pixel that a pointer of pointerType delivers to the
 * page unrounded (0: any position), from the engine's capabilities. */
function gridOf(p, pointerType) {
	const kind = p.engine.capabilities.pointer[pointerType];
	if (!kind)
		throw new Error(`${p.session.name}: the driver gives no ${pointerType} input`);
	return { exact: 0, device: p.session.scale, css: 1 }[kind];
}

async function at(p, column, row, pointerType = 'mouse') {
	return aim(await canvasBox(p), column, row, gridOf(p, pointerType));
}

/* ---- the wrappers ----------------------------------------------------------- */

async function moveTo(p, x, y) {
	const s = stream(p);
	await s.move(x, y);
	await s.flush();
}

/* The mouse to scene pixel (column, row) of the canvas. */
async function move(p, column, row) {
	const q = await at(p, column, row);
	await moveTo(p, q.x, q.y);
}

/* button: 'left' | 'middle' | 'right' */
async function down(p, button = 'left') {
	const s = stream(p);
	await s.down(button);
	await s.flush();
}

async function up(p, button = 'left') {
	const s = stream(p);
	await s.up(button);
	await s.flush();
}

/* A real click (move, press, release) at viewport point (x, y), CSS
 * pixels, with the keys of modifiers held ('Shift', ...). */
async function clickAt(p, x, y, button = 'left', modifiers = []) {
	const s = stream(p);
	for (const m of modifiers)
		await s.keyDown(m);
	await s.move(x, y);
	await s.down(button);
	await s.up(button);
	for (const m of [...modifiers].reverse())
		await s.keyUp(m);
	await s.flush();
}

async function click(p, column, row, button = 'left') {
	const q = await at(p, column, row);
	await clickAt(p, q.x, q.y, button);
}

/* chord: key names ('Delete', 'Escape', 'a', 'F4', 'KeypadDelete'),
 * modifiers first: 'Shift+Escape', 'Control+Alt+F4'. */
async function key(p, chord) {
	const s = stream(p);
	await s.key(chord);
	await s.flush();
}

/* Gives the element with this id the focus, then presses chord. */
async function keyOn(p, id, chord) {
	await evaluate(p, (elementId) => document.getElementById(elementId).focus(), id);
	await key(p, chord);
}

/* A click in the middle of the element selector names, with modifiers. */
async function clickElement(p, selector, modifiers = []) {
	const b = await evaluate(p, (sel) => {
		const e = document.querySelector(sel);
		if (!e)
			return null;
		const r = e.getBoundingClientRect();
		return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
	}, selector);
	if (!b)
		throw new Error(`the page has no ${selector}`);
	await clickAt(p, Math.round(b.x), Math.round(b.y), 'left', modifiers);
}

/* Fingers on the screen: finger id down at scene pixel (column, row),
 * moved there, lifted. */
async function touch(p, id, type, column, row) {
	const q = type === 'end' ? {} : await at(p, column, row, 'touch');
	const s = stream(p);
	await s.touch(id, type, q.x, q.y);
	await s.flush();
}
const touchStart = (p, id, column, row) => touch(p, id, 'start', column, row);
const touchMove = (p, id, column, row) => touch(p, id, 'move', column, row);
const touchEnd = (p, id) => touch(p, id, 'end');

/* The mouse moved to scene pixel (column, row) with no button down, as
 * the browser reports it when the button went up where the page could not
 * see it; the driver's own mouse still counts its button as down.  Only
 * where the engine can (capabilities.moveUnpressed). */
async function moveUnpressed(p, column, row) {
	if (!p.engine.capabilities.moveUnpressed)
		throw new Error(`${p.session.name}: the driver cannot move the mouse with its button up while it is down`);
	const q = await at(p, column, row);
	await stream(p).flush();
	await p.engine.moveUnpressed(p.page, q.x, q.y);
}

/* Another tab opened over the page (as Ctrl+T does) and brought to the
 * front, the mouse's button released there, the tab closed and the page
 * brought back: the page never sees that release. */
async function releaseInAnotherTab(p) {
	const { engine, browser } = p.session;
	const other = await engine.newPage(browser, {});
	try {
		await engine.activate(other);
		await engine.performActions(other, [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', x: 20, y: 20, origin: 'viewport', duration: 0 }, { type: 'pointerUp', button: 0 }] }]);
	} finally {
		await engine.closePage(other);
	}
	await engine.activate(p.page);
}

/* The bottom-right corner of the frame, dragged by dx, dy with the mouse
 * (its resize grip sits there).  A corner outside the viewport (a small
 * window) is scrolled into it first, as a user would, with room left for
 * the drag outwards. */
async function dragFrameCorner(p, dx, dy) {
	const r = await evaluate(p, ([outX, outY]) => {
		const f = document.getElementById('frame');
		let b = f.getBoundingClientRect();
		const sx = Math.max(0, b.right + outX + 4 - document.documentElement.clientWidth);
		const sy = Math.max(0, b.bottom + outY + 4 - document.documentElement.clientHeight);
		if (sx || sy) {
			window.scrollBy(sx, sy);
			b = f.getBoundingClientRect();
		}
		return { right: b.right, bottom: b.bottom };
	}, [Math.max(0, dx), Math.max(0, dy)]);
	const x = r.right - 3, y = r.bottom - 3;
	const s = stream(p);
	await s.move(x, y);
	await s.down();
	const steps = 8;
	for (let i = 1; i <= steps; i++)
		await s.move(x + (dx * i) / steps, y + (dy * i) / steps);
	await s.up();
	await s.flush();
}

module.exports = {
	KEYS,
	stream,
	aim,
	aimAxis,
	at,
	moveTo,
	move,
	down,
	up,
	click,
	clickAt,
	key,
	keyOn,
	clickElement,
	touchStart,
	touchMove,
	touchEnd,
	moveUnpressed,
	releaseInAnotherTab,
	dragFrameCorner,
};
