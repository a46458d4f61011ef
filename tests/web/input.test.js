'use strict';
/*
 * The page's input as people use it, in a real browser through the
 * harness's one input path (harness/input.js; never synthetic DOM events): the keyboard
 * belongs to the focused canvas, a drag ends when its button does even
 * where the page never sees the release, touch drags in every direction,
 * and the page's two buttons reach the program's keyboard callback.  The
 * pictures are compared with the scene model (model.js), as page.test.js
 * does.  ORBELANZA_WEB_CONFIG names the configuration (tests/web/run runs
 * each in turn).
 */
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');

const h = require('./harness');
const { CONFIG, useBrowser, start, finish, addPoint, expectScene, expectUnchanged, lines, waitLine, waitState, PICTURE_MS } = require('./scene');

const browser = useBrowser();

/* The console's complaint of a listener that cancels what it may not. */
const PASSIVE = /preventDefault inside passive event listener/i;

describe(CONFIG, () => {
	test('Tab and Shift+Tab move the focus out of the canvas and back; keys reach the program only while it has it', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		for (const [c, r] of [[160, 180], [320, 180], [240, 80]])
			await addPoint(s, c, r);
		await expectScene(s, 'three points');
		await h.settle(s.p);
		const before = await h.output(s.p);
		await h.recordKeys(s.p);
		assert.equal(await h.focused(s.p), 'canvas', 'the canvas has the focus on load');

		/* a key the program does not take scrolls or moves on as anywhere */
		await h.key(s.p, 'PageDown');
		await h.key(s.p, 'Tab');
		const next = await h.focused(s.p);
		assert.notEqual(next, 'canvas', 'Tab left the canvas');
		await h.key(s.p, 'Delete');
		await expectUnchanged(s, before, 'running', `DEL with the focus on ${next}`);
		await h.key(s.p, 'Shift+Tab');
		assert.equal(await h.focused(s.p), 'canvas', 'Shift+Tab came back to the canvas');
		await h.key(s.p, 'Delete');
		s.edits.push('delete');
		await expectScene(s, 'DEL back on the canvas');
		await waitLine(s, lines(before).length, 'Borrado el punto 2');
		/* the keys by code: WebKitGTK names Shift+Tab's key "Unidentified" */
		assert.deepEqual((await h.keysSeen(s.p)).filter((k) => k.code !== 'ShiftLeft').map(({ code, prevented, to }) => ({ code, prevented, to })), [
			{ code: 'PageDown', prevented: false, to: 'canvas' },
			{ code: 'Tab', prevented: false, to: 'canvas' },
			{ code: 'Delete', prevented: false, to: next },
			{ code: 'Tab', prevented: false, to: next },
			{ code: 'Delete', prevented: true, to: 'canvas' },
		],
			'the default is prevented only for the program\'s key on the canvas');
		await finish(s);
	});

	test('with the focus on the page\'s body, keys are the browser\'s: DEL and ESC do nothing, the scrolling keys scroll', async (t) => {
		/* a window lower than the page, so that there is something to scroll */
		const s = await start(browser.session, browser.server.url, t, { viewport: { width: 1000, height: 400 } });
		for (const [c, r] of [[160, 180], [320, 180], [240, 80]])
			await addPoint(s, c, r);
		await expectScene(s, 'three points');
		/* a click on the heading's empty end: nothing there takes the focus */
		await h.clickElement(s.p, 'h1');
		assert.equal(await h.focused(s.p), 'body', 'the focus after a click beside the heading');
		await h.settle(s.p);
		const before = await h.output(s.p);
		await h.recordKeys(s.p);
		for (const chord of ['Delete', 'KeypadDelete', 'Escape', 'a']) {
			await h.key(s.p, chord);
			await expectUnchanged(s, before, 'running', `${chord} with the focus on the body`);
		}
		assert.deepEqual((await h.keysSeen(s.p)).map((k) => [k.to, k.prevented]), Array(4).fill(['body', false]), 'no default prevented');
		for (const chord of ['PageDown', 'Space', 'ArrowDown', 'End']) {
			await h.key(s.p, 'Home');
			await h.waitFor(async () => (await h.scrollPosition(s.p)).y === 0, PICTURE_MS, 'Home to scroll to the top');
			await h.settle(s.p);
			await h.key(s.p, chord);
			await h.waitFor(async () => (await h.scrollPosition(s.p)).y > 0, PICTURE_MS, `${chord} to scroll the page`);
		}
		await expectUnchanged(s, before, 'running', 'the scrolling keys');
		/* a click on the canvas gives it the keys again */
		await h.key(s.p, 'Home');
		await h.waitFor(async () => (await h.scrollPosition(s.p)).y === 0, PICTURE_MS, 'Home to scroll to the top');
		await addPoint(s, 400, 300);
		assert.equal(await h.focused(s.p), 'canvas', 'the focus after a click on the canvas');
		await h.key(s.p, 'Delete');
		s.edits.push('delete');
		await expectScene(s, 'DEL after a click on the canvas');
		await waitLine(s, lines(before).length, 'Borrado el punto 3');
		await finish(s);
	});

	/* Ways a release is lost mid-drag, each where it can be made: a move
	 * with the button up while WebDriver's is down needs the engine's own
	 * input (capabilities.moveUnpressed: Firefox's driver has none), and
	 * headless Chromium gives another page a window of its own that takes
	 * neither the focus nor the visibility of this one, so the button is
	 * still down there as far as the browser knows (WebKit's driver has
	 * one mouse for all its windows: a release in another is one). */
	const LOST = [
		{ name: 'a move with no button held', lose: (p) => h.moveUnpressed(p, 200, 300), here: () => h.capabilitiesOf(CONFIG).moveUnpressed },
		{ name: 'the release in another tab', lose: (p) => h.releaseInAnotherTab(p), here: () => ['chromium-llvmpipe', 'firefox'].includes(CONFIG) || h.CONFIGS[CONFIG].engine === 'webkit' },
	];
	for (const way of LOST.filter((w) => w.here())) {
		test(`a release lost mid-drag (${way.name}) ends the drag where the program last had the pointer`, async (t) => {
			const s = await start(browser.session, browser.server.url, t);
			for (const [c, r] of [[100, 200], [300, 100], [400, 250], [200, 320]])
				await addPoint(s, c, r);
			await expectScene(s, 'four points');
			await h.move(s.p, 300, 100);
			await h.down(s.p);
			s.edits.push('select:1');
			for (const [c, r] of [[310, 110], [330, 140]]) {
				await h.move(s.p, c, r);
				s.edits.push(`move:1:${c}:${s.height - r}`);
				await expectScene(s, `the drag at (${c}, ${r})`);
			}
			await h.settle(s.p);
			const before = await h.output(s.p);
			await way.lose(s.p);
			/* the driver's button is still down: its moves move nothing */
			for (const [c, r] of [[350, 160], [380, 200], [120, 80]]) {
				await h.move(s.p, c, r);
				await expectUnchanged(s, before, 'running', `a move to (${c}, ${r}) after the lost release`);
			}
			await h.up(s.p);
			await expectUnchanged(s, before, 'running', 'the driver\'s own release');
			/* and the mouse goes on as before: a click adds, a press picks */
			await addPoint(s, 60, 60);
			await expectScene(s, 'a click after the lost release');
			await h.move(s.p, 100, 200);
			await h.down(s.p);
			s.edits.push('select:0');
			await h.move(s.p, 120, 230);
			s.edits.push(`move:0:120:${s.height - 230}`);
			await expectScene(s, 'a drag after the lost release');
			await h.up(s.p);
			await finish(s);
		});
	}

	/* A touch drag of 60 pixels in four steps of 15 in each direction, on
	 * a phone's window (360x640, as the page is laid out there; the page
	 * could scroll), with a second finger meanwhile that must do nothing. */
	const DIRECTIONS = [
		{ name: 'left', dx: -1, dy: 0 },
		{ name: 'right', dx: 1, dy: 0 },
		{ name: 'up', dx: 0, dy: -1 },
		{ name: 'down', dx: 0, dy: 1 },
	];
	for (const dir of DIRECTIONS) {
		test(`touch: taps add, a drag ${dir.name} moves the picked point all the way, a second finger does nothing`, { skip: h.lacks('touch') }, async (t) => {
			const s = await start(browser.session, browser.server.url, t, { touch: true, viewport: { width: 360, height: 640 } });
			const scrolled = await h.scrollPosition(s.p);
			const tap = async (c, r) => {
				await h.touchStart(s.p, 0, c, r);
				await h.touchEnd(s.p, 0);
			};
			for (const [c, r] of [[150, 150], [90, 250], [220, 230]]) {
				await tap(c, r);
				s.edits.push(`add:${c}:${s.height - r}`);
				await expectScene(s, `a tap at (${c}, ${r})`);
			}
			/* the drag, from (2, 1) off point 0: a press within five picks */
			let c = 152, r = 151;
			await h.touchStart(s.p, 0, c, r);
			s.edits.push('select:0');
			const step = async (n) => {
				c += dir.dx * n;
				r += dir.dy * n;
				await h.touchMove(s.p, 0, c, r);
				s.edits.push(`move:0:${c}:${s.height - r}`);
				await expectScene(s, `the drag ${dir.name} at (${c}, ${r})`);
			};
			for (let i = 0; i < 4; i++)
				await step(15);
			/* a second finger on free space, moved and lifted: no point, no move */
			await h.settle(s.p);
			const before = await h.output(s.p);
			await h.touchStart(s.p, 1, 60, 60);
			await h.touchMove(s.p, 1, 80, 90);
			await expectUnchanged(s, before, 'running', 'a second finger down and moved');
			await h.touchEnd(s.p, 1);
			await expectUnchanged(s, before, 'running', 'the second finger lifted');
			/* the first still drags, and its lift ends the drag */
			await step(5);
			await h.touchEnd(s.p, 0);
			await h.touchStart(s.p, 0, 300, 330);
			await h.touchMove(s.p, 0, 310, 340);
			await h.touchEnd(s.p, 0);
			s.edits.push(`add:300:${s.height - 330}`);
			await expectScene(s, 'a touch on free space after the drag');
			assert.deepEqual(await h.scrollPosition(s.p), scrolled, 'the page did not scroll');
			assert.deepEqual(s.p.console.filter((l) => PASSIVE.test(l)), [], 'the console');
			await finish(s);
		});
	}

	/* The page's buttons, each way a user presses one: by the mouse, and by
	 * the keyboard on the focused button (Tab reaches them from the canvas,
	 * Delete point first).  Delete point does what DEL does; End asks
	 * first, and then does what ESC does, through the keyboard callback
	 * with no key held. */
	const PRESSES = [
		{ how: 'a click', press: (p, id) => h.clickElement(p, `#${id}`) },
		{ how: 'Enter', press: (p) => h.key(p, 'Enter') },
		{ how: 'Space', press: (p) => h.key(p, 'Space') },
	];

	test('"Delete point" does what DEL does, by a click, Enter and Space, with no key held', async (t) => {
		const s = await start(browser.session, browser.server.url, t);
		for (const [c, r] of [[100, 100], [200, 110], [300, 140], [380, 220]])
			await addPoint(s, c, r);
		await expectScene(s, 'four points');
		/* pick point 1, and let the program see Shift last (Shift+ESC does
		 * nothing): the button must not press its key with it */
		await h.click(s.p, 200, 110);
		s.edits.push('select:1');
		await h.key(s.p, 'Shift+Escape');
		await h.settle(s.p);
		/* Tab from the canvas reaches the button; the click case then
		 * leaves the focus on it for the keys */
		await h.key(s.p, 'Tab');
		assert.equal(await h.focused(s.p), 'delete-point', 'Tab from the canvas');
		let from = lines(await h.output(s.p)).length;
		for (const { how, press } of PRESSES) {
			await press(s.p, 'delete-point');
			s.edits.push('delete');
			const want = await expectScene(s, `Delete point by ${how}`);
			await waitLine(s, from, `Borrado el punto ${want.deleted[want.deleted.length - 1]}`);
			from = lines(await h.output(s.p)).length;
			assert.equal(await h.focused(s.p), 'delete-point', `the focus after ${how}`);
		}
		assert.deepEqual((await expectScene(s, 'one point left')).deleted, [1, 1, 1]);
		assert.equal((await h.status(s.p)).state, 'running');
		await finish(s);
	});

	for (const { how, press } of PRESSES) {
		test(`"End" by ${how} does what ESC does; afterwards the buttons are disabled and do nothing`, async (t) => {
			const s = await start(browser.session, browser.server.url, t);
			await addPoint(s, 200, 150);
			await expectScene(s, 'a point');
			/* Shift+ESC does nothing, and leaves Shift as the program's
			 * last modifier: the button must press ESC without it */
			await h.key(s.p, 'Shift+Escape');
			await h.settle(s.p);
			assert.equal((await h.status(s.p)).state, 'running', 'after Shift+ESC');
			if (how !== 'a click') {
				await h.key(s.p, 'Tab');
				await h.key(s.p, 'Tab');
				assert.equal(await h.focused(s.p), 'end', 'two Tabs from the canvas');
			}
			await press(s.p, 'end');
			/* End asks first, with the focus on the way back; its
			 * confirmation, pressed the same way, ends */
			await h.settle(s.p);
			assert.equal((await h.status(s.p)).state, 'running', 'after End alone');
			assert.equal(await h.focused(s.p), 'end-keep', 'the focus once End asks');
			if (how !== 'a click')
				await h.key(s.p, 'Tab');
			await press(s.p, 'end-confirm');
			const st = await waitState(s, 'ended');
			assert.equal(st.exitStatus, '0', `status: ${st.text}`);
			assert.deepEqual(await h.evaluate(s.p, () => ['delete-point', 'end'].map((id) => document.getElementById(id).disabled)),
				[true, true], 'the buttons disabled after the end');
			await h.settle(s.p);
			const out = await h.output(s.p);
			await h.clickElement(s.p, '#delete-point');
			await h.clickElement(s.p, '#end');
			await h.settle(s.p);
			assert.equal(await h.output(s.p), out, 'output after the end');
			assert.deepEqual(await h.status(s.p), st, 'the status after the end');
			assert.deepEqual(s.p.console.filter((l) => /^pageerror/.test(l)), [], 'the console');
			await finish(s);
		});
	}
});
