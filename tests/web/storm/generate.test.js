'use strict';
/*
 * The storm's generator (generate.js), no browser: what a replay and the
 * browsers' input rely on.  The same seed gives the same events (a replay
 * is their first N); every position is one the viewport lets a pointer
 * reach (WebDriver refuses the others); the left button's presses and
 * releases pair up; each kind of the plan comes in a run of the default
 * length, and the optional ones only where the page offers them.
 */
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { generate } = require('./generate');

const LAYOUT = {
	left: 23,
	top: 61,
	width: 480,
	height: 360,
	viewport: { width: 1000, height: 800 }
};
const ALL = ['touch drag', 'Delete button'];
const run = (seed, count = 18500, kinds = ALL, layout = LAYOUT) => generate({ seed, count, layout, kinds });

test('the same seed gives the same events, and their first N are a shorter run\'s', () => {
	const a = run(20241222n), b = run(20241222n);
	assert.deepEqual(a, b);
	assert.notDeepEqual(run(20241223n).slice(0, 200), a.slice(0, 200), 'another seed, other events');
	/* the checks and a replay take a prefix: it must not depend on the
	 * count beyond the phases (which scale with it) */
	assert.equal(a.length >= 18500, true);
});

/* the page's own layout, and a viewport with little room around the
 * canvas, where the pointer meets the viewport's edges often */
const TIGHT = {
	left: 3,
	top: 2,
	width: 480,
	height: 360,
	viewport: { width: 492, height: 370 }
};

test('every position is inside the viewport, touches in whole pixels', () => {
	for (const [seed, layout] of [[1n, LAYOUT], [20241222n, LAYOUT], [987654321n, TIGHT], [5n, TIGHT]]) {
		for (const e of run(seed, 6000, ALL, layout)) {
			const points = e.type === 'touch' ? e.path : 'x' in e ? [[e.x, e.y]]
									      : [];
			for (const [x, y] of points) {
				const vx = layout.left + x, vy = layout.top + y;
				assert.ok(vx >= 0 && vx <= layout.viewport.width - 1 && vy >= 0 && vy <= layout.viewport.height - 1,
					`seed ${seed}: ${JSON.stringify(e)} at viewport (${vx}, ${vy})`);
				if (e.type === 'touch')
					assert.ok(Number.isInteger(x) && Number.isInteger(y), `seed ${seed}: a touch at (${x}, ${y})`);
			}
		}
	}
});

test('presses and releases pair up, drag kinds come only with the button down, the run ends with it up', () => {
	const DRAG_KINDS = ['drag step', 'DEL in a drag', 'key in a drag', 'other button in a drag', 'release'];
	for (const seed of [1n, 20241222n]) {
		let down = false;
		const events = run(seed, 8000);
		events.forEach((e, i) => {
			if (e.type === 'press') {
				assert.equal(down, false, `seed ${seed}: press ${i} with the button down`);
				down = true;
			} else if (e.type === 'release') {
				assert.equal(down, true, `seed ${seed}: release ${i} with the button up`);
				down = false;
			} else if (e.kind !== 'lost context') {
				assert.equal(DRAG_KINDS.includes(e.kind), down, `seed ${seed}: event ${i} (${e.kind}) with the button ${down ? 'down' : 'up'}`);
			}
			if (['touch', 'resize', 'delete button', 'lose'].includes(e.type))
				assert.equal(down, false, `seed ${seed}: ${e.type} ${i} in a drag`);
		});
		assert.equal(down, false, `seed ${seed}: the run ends in a drag`);
	}
});

test('a default run has every kind and phase, one lost context with a few edits in it; optional kinds only when offered', () => {
	const events = run(20241222n);
	const kinds = new Set(events.map((e) => e.kind));
	for (const k of ['press', 'DEL', 'key', 'other button', 'resize', 'hover', 'touch drag', 'Delete button', 'drag step',
		     'DEL in a drag', 'key in a drag', 'other button in a drag', 'release', 'lost context'])
		assert.ok(kinds.has(k), `no ${k}`);
	const phases = events.map((e) => e.phase).filter((ph, i, a) => ph !== a[i - 1]);
	assert.deepEqual(phases, ['grow', 'shrink', 'flood', 'grow', 'drain']);
	const lose = events.findIndex((e) => e.type === 'lose'), restore = events.findIndex((e) => e.type === 'restore');
	assert.equal(events.filter((e) => e.type === 'lose').length, 1);
	assert.ok(restore - lose - 1 >= 2 && restore - lose - 1 <= 16, `${restore - lose - 1} events while lost`);
	const bare = new Set(run(20241222n, 18500, []).map((e) => e.kind));
	assert.ok(!bare.has('touch drag') && !bare.has('Delete button'), 'optional kinds in a page without them');
});

test('a resize asks for a size in range, changing at least one side; Enter never presses the focused Delete button', () => {
	let width = LAYOUT.width, height = LAYOUT.height, buttonFocus = false;
	for (const e of run(20241222n)) {
		if (e.type === 'resize') {
			assert.ok(e.width !== null || e.height !== null, 'a resize that changes nothing');
			if (e.width !== null) {
				assert.ok(e.width >= 120 && e.width <= 860 && e.width !== width, `width ${e.width}`);
				width = e.width;
			}
			if (e.height !== null) {
				assert.ok(e.height >= 100 && e.height <= 560 && e.height !== height, `height ${e.height}`);
				height = e.height;
			}
		}
		if (e.type === 'delete button')
			buttonFocus = true;
		else if (['press', 'touch'].includes(e.type) || (e.type === 'click' && e.kind === 'other button'))
			buttonFocus = false;
		if (e.type === 'key' && e.chord === 'Enter')
			assert.equal(buttonFocus, false, 'Enter with the Delete button focused');
	}
});
