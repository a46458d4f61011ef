'use strict';
/*
 * Where input.js aims for a scene pixel, at any device pixel ratio and for
 * each kind of pointer rounding: the position the page then gets must be
 * inside the device pixels painted for that scene pixel, and the page's
 * own reading of it (platform/web_input.js: the CSS offset from the canvas's
 * box times backing-store pixels per CSS pixel, floored) that scene pixel.
 * No browser: the page's and the pointer's sums, done here.
 */
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { aim } = require('./input');

const RATIOS = [0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 3];
/* positions per CSS pixel a pointer delivers: any, whole device pixels,
 * whole CSS pixels */
const GRIDS = [{ name: 'exact', grid: () => 0 }, { name: 'device pixels', grid: (ratio) => ratio }, { name: 'CSS pixels', grid: () => 1 }];

const deliver = (v, grid) => (grid ? Math.round(v * grid) / grid : v);

test('a press aims inside the painted device pixels of its scene pixel, and the page reads that pixel', () => {
	for (const ratio of RATIOS) {
		const k = Math.max(1, Math.round(ratio));
		const unit = k / ratio;
		/* the canvas on a whole device pixel, as the page puts it */
		const box = { left: 37 / ratio, top: 23 / ratio, ratio };
		for (const { name, grid: gridOf } of GRIDS) {
			const grid = gridOf(ratio);
			let aimed = 0;
			for (let c = -1; c <= 40; c++) {
				let q;
				try {
					q = aim(box, c, c, grid);
				} catch (e) {
					/* only a pointer coarser than a scene pixel may find none */
					assert.ok(grid && unit < 1 / grid + 1e-9, `ratio ${ratio}, ${name}: no aim for pixel ${c}: ${e.message}`);
					continue;
				}
				aimed++;
				for (const [v, start] of [[q.x, 37], [q.y, 23]]) {
					const got = deliver(v, grid);
					const device = Math.floor(got * ratio + 1e-9);
					assert.ok(device >= start + c * k && device < start + (c + 1) * k,
						`ratio ${ratio}, ${name}: pixel ${c} aimed at ${v}, delivered ${got}: device pixel ${device}, painted ${start + c * k} to ${start + (c + 1) * k - 1}`);
					assert.equal(Math.floor((got - start / ratio) / unit + 1e-9), c, `ratio ${ratio}, ${name}: the page reads pixel ${c} at ${got}`);
				}
			}
			/* every pointer reaches most pixels; the exact and the device
			 * pointer every one */
			assert.ok(grid === 1 && unit < 1 ? aimed > 0 : aimed === 42, `ratio ${ratio}, ${name}: ${aimed} of 42 pixels aimed at`);
		}
	}
});

test('the aim is the centre of the painted device pixels where the pointer delivers any position', () => {
	/* ratio 1.5: scene pixel 3 is device pixels 37 + 6 to 37 + 7 */
	assert.deepEqual(aim({ left: 37 / 1.5, top: 0, ratio: 1.5 }, 3, 0, 0), { x: 44 / 1.5, y: 1 / 1.5 });
	/* ratio 1: a CSS pixel's centre, and for whole pixels its corner */
	assert.deepEqual(aim({ left: 10, top: 20, ratio: 1 }, 5, 6, 0), { x: 15.5, y: 26.5 });
	assert.deepEqual(aim({ left: 10, top: 20, ratio: 1 }, 5, 6, 1), { x: 15, y: 26 });
});
