'use strict';
/*
 * The event storm in a browser: thousands of real input events from a
 * seeded random sequence against the page, checked against the scene
 * model, as the desktop's storm (tests/reliability/storm_test.cpp) does
 * with X events.  Three parts: storm/generate.js makes the events (seed,
 * the page's layout and the kinds the page offers in, events out, no
 * browser), storm/play.js plays them through the harness's input stream
 * and hands the model (model.js, the one scene model) the raw events, and
 * this file runs them and, on a difference, replays the first events up to
 * it, checking after each.
 *
 * Events (generate.js's KINDS): left presses that add or pick (some just
 * beside a point, inside or outside its reach), drags, also past the
 * canvas's four edges (as far as the viewport, where WebDriver's input
 * stops) and released there, releases, DEL and the keypad's Delete (also
 * with no points, and in the middle of a drag, also of the last point),
 * middle and right clicks, other keys with and without modifiers, pointer
 * motion with no button, frame resizes by the frame's grip (both sides, or
 * one), pointer positions at fractions of a pixel, and one lost and
 * restored WebGL context per run.  Rows that need what the page may not
 * have join when it has it (h.pageFeatures): touch drags (once the canvas
 * takes touches for itself and the page knows touch), and the page's
 * Delete and End buttons.  Phases alternate as on the desktop: growing the
 * scene, shrinking it, a flood of clicks up to the 500-point limit and past
 * it, and a drain down to no points and DEL on none.
 *
 * At checks (every 60 to 120 events) and at the end the canvas must equal
 * the model's picture and #output must hold exactly the model's lines
 * after the start-up report: one "Borrado el punto N" per deletion and one
 * "reshape WxH" per resize.
 *
 *   STORM_SEED=n    the sequence (default 20241222); printed on failure
 *   STORM_EVENTS=n  how many events (default: DEFAULT_EVENTS of the
 *                   configuration's browser, about a minute's worth)
 */
const { test } = require('node:test');
const assert = require('node:assert/strict');

const h = require('./harness');
const { CONFIG, useBrowser } = require('./scene');
const { generate, sequence } = require('./storm/generate');
const { play, pointerRounding } = require('./storm/play');

/* About a minute of events in each browser on two cores (each event one
 * to a dozen input actions: 18,500 events are about 30,000 actions). */
const DEFAULT_EVENTS = {
	chromium: 18500,
	firefox: 15500,
	webkit: 8000
};
const SEED = BigInt(process.env.STORM_SEED || '20241222');
const TOTAL = Number(process.env.STORM_EVENTS || DEFAULT_EVENTS[h.CONFIGS[CONFIG].engine]);

const browser = useBrowser();

/* A fresh page, its renderer checked, and what the storm needs of it: the
 * layout the events are made for, the kinds the page offers, the
 * browser's pointer rounding. */
async function page() {
	const p = await h.open(browser.session, browser.server.url, { touch: browser.session.engine.capabilities.touchEmulation });
	await h.expectRenderer(p);
	const st = await h.status(p);
	assert.equal(st.state, 'running', `status: ${st.text}`);
	const box = await h.canvasBox(p);
	const features = await h.pageFeatures(p);
	const rounding = await pointerRounding(p, box.left + 20, box.top + 20);
	const layout = { left: box.left, top: box.top, width: box.width, height: box.height, viewport: p.viewport };
	const kinds = [...(features.touch ? ['touch drag'] : []), ...(features.deleteButton ? ['Delete button'] : [])];
	return { p, box, features, rounding, layout, kinds };
}

/* Plays events on a fresh page, checking where check(i) says; then, for a
 * whole run, the End button and its confirmation end the program as ESC
 * does. */
async function run(events, check, { end }) {
	const s = await page();
	try {
		const result = await play(s.p, events, { check, rounding: s.rounding, box: s.box });
		result.rounding = s.rounding.name;
		/* the buttons move when the frame does: where they are now */
		const { endButton } = await h.pageFeatures(s.p);
		if (!result.failure && end && endButton) {
			const input = h.stream(s.p);
			await input.move(endButton.x, endButton.y);
			await input.down('left');
			await input.up('left');
			await input.flush();
			/* End asks first; its confirmation ends the program. */
			const confirm = await h.waitFor(() => h.evaluate(s.p, () => {
				const r = document.getElementById('end-confirm').getBoundingClientRect();
				return r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
			}), 5000, 'End to ask first');
			await input.move(confirm.x, confirm.y);
			await input.down('left');
			await input.up('left');
			await input.flush();
			const st = await h.waitFor(async () => {
				const v = await h.status(s.p);
				return v.state === 'ended' ? v : null;
			}, 5000, 'the End button to end the program');
			assert.equal(st.exitStatus, '0', `after End: ${st.text}`);
		}
		return {...result, layout: s.layout, kinds: s.kinds };
	} finally {
		await h.stream(s.p).release().catch(() => {});
		await h.closePage(s.p);
	}
}

test(`${CONFIG}: a seeded storm of real input keeps the canvas and every output line equal to the model`, async (t) => {
	t.diagnostic(`storm: STORM_SEED=${SEED}, ${TOTAL} events`);
	const t0 = Date.now();
	/* the layout and kinds come from the page: the first page's, which a
	 * replay's fresh page has too */
	const probe = await page();
	await h.closePage(probe.p);
	/* the middle and the right button only where the driver gives them
	 * (WebKit's does not: engines/webkit.js) */
	const buttons = browser.session.engine.capabilities.otherButtons !== false;
	const events = generate({ seed: SEED, count: TOTAL, layout: probe.layout, kinds: probe.kinds })
			       .filter((e) => buttons || !e.kind.startsWith('other button'));
	/* the checks' own sequence: the events stay the same whatever is checked */
	const gaps = sequence(SEED ^ 0x5eedn);
	let next = gaps.between(60, 120);
	const checkpoint = (i) => {
		if (i < next && i !== events.length - 1)
			return false;
		next = i + gaps.between(60, 120);
		return true;
	};
	const { failure, stats, rounding } = await run(events, checkpoint, { end: true });
	const seconds = (Date.now() - t0) / 1000;
	if (failure) {
		/* The first event that differs: the first events again, up to the
		 * failing check, checked after every one from the check before. */
		const from = Math.max(0, failure.at - 121);
		const replay = await run(events.slice(0, failure.at + 1), (i) => i >= from, { end: false });
		const first = replay.failure
			? `first differing at event ${replay.failure.at}: ${replay.failure.what}\nthe events up to there:\n  ${replay.failure.trace.split('\n').slice(-12).join('\n')}`
			: `the replay did not differ up to that event (the difference depends on timing); the events up to the check:\n  ${failure.trace}`;
		assert.fail(`storm failed: STORM_SEED=${SEED} STORM_EVENTS=${TOTAL}: at the check after event ${failure.at}: ${failure.what}; ${first}`);
	}
	const kinds = Object.entries(stats.kinds).map(([k, n]) => `${k} ${n}`).join(', ');
	t.diagnostic(`storm figures: seed ${SEED}, ${events.length} events, ${stats.events} input actions in ${seconds.toFixed(1)} s ` +
		`(${(stats.events / seconds).toFixed(0)} actions/s), ${stats.checks} checks (${stats.unwalked} without picture), ` +
		`${stats.deletions} deletions (${stats.dragDeletes} DEL during drags, ${stats.buttonDeletes} by the Delete button), ` +
		`${stats.emptyDeletes} DEL on no points, ${stats.unheardDeletes} DEL with the focus off the canvas, ${stats.resizes} resizes, up to ${stats.maxPoints} points, ` +
		`${stats.fullPresses} presses at the limit, ${stats.fractional} fractional positions (${stats.framePresses} presses rounded onto the frame), ${stats.touchDrags} touch drags, ` +
		`${stats.lost} lost context`);
	t.diagnostic(`storm kinds: ${kinds}; pointer positions rounded by the browser: ${rounding}`);
	/* A run of the default length or longer reaches every part of the
	 * plan; a shorter one (STORM_EVENTS) may not. */
	if (TOTAL >= DEFAULT_EVENTS[browser.session.config.engine])
		assert.ok(stats.resizes > 0 && stats.lost === 1 && stats.fullPresses > 0 && stats.emptyDeletes > 0 && stats.dragDeletes > 0,
			`the storm missed a part of its plan: ${JSON.stringify(stats)}`);
});
