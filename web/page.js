/*
 * The page's script (web/index.html): the page's state, the frame and the
 * canvas's size, the keyboard form and the buttons, the readout of the
 * scene and what is announced of it, the program's output, and what the
 * page says when something fails.  A file of its own, so that a strict
 * policy (script-src 'self') lets it run; it runs before orbelanza.js,
 * which the page loads next (through a Trusted Types policy of its own
 * where the browser has them), and sets up the Module object that one
 * reads.
 *
 * Emscripten's globals share the page's script scope: everything here is
 * inside one function, and the only global it makes is Module.
 */
(function() {
'use strict';
var canvasEl = document.getElementById('canvas');
var frameEl = document.getElementById('frame');
var stageEl = document.getElementById('stage');
var statusEl = document.getElementById('status');
var readoutEl = document.getElementById('readout');
var announceEl = document.getElementById('announce');
var outputEl = document.getElementById('output');
var placeForm = document.getElementById('place');
var placeX = document.getElementById('place-x');
var placeY = document.getElementById('place-y');
var pressButton = document.getElementById('press-here');
var moveButton = document.getElementById('move-picked');
var deleteButton = document.getElementById('delete-point');
var endButton = document.getElementById('end');
var endQuestion = document.getElementById('end-question');
var endKeep = document.getElementById('end-keep');
var endConfirm = document.getElementById('end-confirm');
var startAgain = document.getElementById('start-again');
/* what the program takes input through while it runs */
var controls = [placeX, placeY, pressButton, moveButton, deleteButton, endButton];

/* ---- the page's state ------------------------------------------------ */

/* loading | running | lost (the WebGL context is gone; the program goes
 * on and redraws once it is back) | ended | failed.  Written only by
 * setState, which mirrors it in #status's data-state. */
var pageState = 'loading';
var runningText = 'Running. Click or tap into the frame to add points, or use the form beside it; ' +
	'ESC or "End" ends the program.';
/* What the page says of each cause it cannot run for, and what to do. */
var NO_WEBGL = 'This browser gives the page no WebGL: it is switched off, or not supported here, ' +
	'and the program draws only through WebGL. Switch WebGL (or hardware ' +
	'acceleration) on in the browser\'s settings and reload the page, or open it in ' +
	'another browser.';
var NO_WASM = 'The site\'s Content-Security-Policy does not let this page run WebAssembly, and ' +
	'the program is WebAssembly. Whoever runs the site must add \'wasm-unsafe-eval\' ' +
	'to the policy\'s script-src (the site\'s own policy has it); then reload the page.';
var NO_TRUSTED_TYPES = 'The site\'s Content-Security-Policy asks for Trusted Types but does not ' +
	'allow the page\'s own policy, "orbelanza". Whoever runs the site must add ' +
	'orbelanza to the policy\'s trusted-types (the site\'s own policy has it); ' +
	'then reload the page.';

function running() {
	return pageState === 'running' || pageState === 'lost';
}
function setState(state, text) {
	var hadFocus = document.getElementById('commands').contains(document.activeElement);
	pageState = state;
	statusEl.dataset.state = state;
	statusEl.textContent = text;
	controls.forEach(function(control) {
		control.disabled = !running();
	});
	if (!running())
		askEnd(false);
	endButton.hidden = state === 'ended';
	startAgain.hidden = state !== 'ended';
	/* The control in use went with the end: the way on is Start again. */
	if (state === 'ended' && hadFocus)
		startAgain.focus();
	scheduleReadout();
}
function fail(text) {
	if (pageState === 'ended' || pageState === 'failed')
		return;
	setState('failed', text);
}

/* The program draws only through WebGL.  No probe context is made to
 * find out (each costs the browser's GPU process synchronous round
 * trips at start-up): a browser without WebGL has no such interface,
 * and one that has it but gives no context (switched off) leaves the
 * program without Module.ctx, which the failures below look at. */
if (!window.WebGLRenderingContext) {
	fail(NO_WEBGL);
	return;
}

/* ---- the scene's size in the frame ----------------------------------- */

/* Each scene pixel is k x k device pixels, k a whole number: a square of
 * whole device pixels is the only size every scene pixel can have alike,
 * with no column or row dropped or doubled and no smoothing between
 * them.  k is the device pixel ratio rounded, at least 1: of the whole
 * numbers it is the one that keeps a scene pixel closest to a CSS
 * pixel, the size the rest of the page is laid out in (the floor would
 * make the scene half as large at 1.9, the ceiling nearly twice as large
 * at 1.1).  unit is a scene pixel's size in CSS pixels. */
var ratio = 1, k = 1, unit = 1;
function measureRatio() {
	ratio = window.devicePixelRatio || 1;
	k = Math.max(1, Math.round(ratio));
	unit = k / ratio;
}
measureRatio();

/* The scene's window (what reshape got) and its drawn part (the canvas's
 * backing store: smaller only past the largest drawing buffer,
 * platform/web_frame.js), in scene pixels.  What the page and the
 * program say to each other through Module is written down once, in
 * platform/web.cpp. */
var scene = { width: 480, height: 360, drawnWidth: 480, drawnHeight: 360 };
/* the frame's padding for the resize grip (page.css says how much) */
var GRIP = parseFloat(getComputedStyle(frameEl).paddingRight);

function px(cssPixels) {
	return cssPixels + 'px';
}

/* Puts the frame's content box, and so the canvas, on a whole device
 * pixel that is also a whole quarter of a CSS pixel: padding on the
 * left and at the top (the frame's place does not depend on its own
 * padding).  The quarter, because the browsers lay out in fractions of
 * a CSS pixel (Chromium in 64ths, Firefox in 60ths) and quarters are
 * exact in both: a device pixel's place that the layout can only
 * approach (35 device pixels at a ratio of 1.5 is 23.33 CSS pixels) is
 * painted a fraction off, and the scene's pixels then straddle device
 * pixels.  The least such padding is a few CSS pixels at most at the
 * usual ratios (10 at 1.1); where no device pixel within 16 CSS pixels
 * is a whole quarter (a ratio that is no simple fraction), the nearest
 * one is taken. */
function alignedStart(cssStart) {
	var first = Math.ceil(cssStart * ratio - 1e-3);
	var best = first, bestOff = 1;
	for (var d = first; d <= first + Math.ceil(16 * ratio); d++) {
		var quarters = 4 * d / ratio;
		var off = Math.abs(quarters - Math.round(quarters));
		if (off < 1e-6)
			return d / ratio;
		if (off < bestOff - 1e-9) {
			best = d;
			bestOff = off;
		}
	}
	return best / ratio;
}
/* The frame has no border (page.css: a border is rounded to device
 * pixels, which would move the canvas off the place measured here), so
 * its content box starts at its own box, in the layout's own units. */
function alignFrame() {
	frameEl.style.setProperty('--align-x', '0px');
	frameEl.style.setProperty('--align-y', '0px');
	var r = frameEl.getBoundingClientRect();
	var left = r.left + window.scrollX;
	var top = r.top + window.scrollY;
	frameEl.style.setProperty('--align-x', px(Math.max(0, alignedStart(left) - left)));
	frameEl.style.setProperty('--align-y', px(Math.max(0, alignedStart(top) - top)));
}

/* The canvas's CSS size and place for the drawn part: at the window's
 * bottom, as GL's drawn part is anchored there. */
function layoutCanvas() {
	frameEl.style.setProperty('--canvas-width', px(scene.drawnWidth * unit));
	frameEl.style.setProperty('--canvas-height', px(scene.drawnHeight * unit));
	frameEl.style.setProperty('--canvas-top', px((scene.height - scene.drawnHeight) * unit));
	/* the picture at k x k device pixels a scene pixel */
	if (window.Module && Module.showAtDevicePixels)
		Module.showAtDevicePixels(k);
}

/* The frame's content size for the scene's window, as the page sets it
 * (at the start, and when the ratio changes); the user's grip sets it
 * otherwise, and followFrame follows. */
function sizeFrame() {
	frameEl.style.width = px(scene.width * unit);
	frameEl.style.height = px(scene.height * unit);
	layoutCanvas();
	alignFrame();
}

/* The first size: the program's 480x360, or less where the page has no
 * room for it (a phone, a large zoom): the frame and its grip then fit
 * in the stage's width, and the page does not scroll sideways.  The
 * grip also keeps clear of the window's right edge by OVERLAY: an
 * overlay scrollbar (GTK's) lies over the page there and takes the
 * presses meant for what is under it: 16 CSS pixels in Firefox, 22 in
 * WebKitGTK (2.50: a press 22 pixels from the edge pages the document). */
var OVERLAY = 22;
/* The most scene columns the frame has room for, its grip, its ring's
 * margin and the padding that aligns the canvas beside them, at the
 * present ratio.  (The frame's place does not depend on its size or
 * its padding, so the padding alignFrame will give it is known.) */
function roomColumns() {
	var edge = document.documentElement.clientWidth - stageEl.getBoundingClientRect().right;
	var style = getComputedStyle(frameEl);
	var margins = parseFloat(style.marginLeft) + parseFloat(style.marginRight);
	var left = frameEl.getBoundingClientRect().left + window.scrollX;
	var align = Math.max(0, alignedStart(left) - left);
	var room = stageEl.clientWidth - margins - align - GRIP - 1 - Math.max(0, OVERLAY - edge);
	return Math.max(1, Math.floor(room / unit));
}
function firstSize(width, height) {
	return [Math.min(width, roomColumns()), height];
}
var first = firstSize(scene.width, scene.height);
scene.width = scene.drawnWidth = first[0];
scene.height = scene.drawnHeight = first[1];
canvasEl.width = scene.width;
canvasEl.height = scene.height;
sizeFrame();

/* The frame's content size, in scene pixels, is the scene's window: a
 * change the user makes with the grip reaches the program's reshape
 * ("reshape WxH" and a redraw; platform/web_frame.js). */
function followFrame() {
	if (!running() || !Module.resizeScene)
		return;
	var style = getComputedStyle(frameEl);
	var w = frameEl.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
	var h = frameEl.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
	w = Math.max(1, Math.round(w / unit));
	h = Math.max(1, Math.round(h / unit));
	if (w !== scene.width || h !== scene.height)
		Module.resizeScene(w, h);
}
new ResizeObserver(followFrame).observe(frameEl);

/* A new device pixel ratio (browser zoom, a window moved to another
 * screen): the scene keeps its size in scene pixels where the page has
 * room for it, k and the CSS size follow; where it has not (zoomed in),
 * the scene gets as many columns as fit beside the grip, as at the
 * first size, and the program's reshape says so: the page never
 * scrolls sideways and the grip stays reachable.  Each match is for
 * one ratio, so it is asked again after each change. */
function ratioChanged() {
	measureRatio();
	sizeFrame();
	var columns = roomColumns();
	if (scene.width > columns && running() && Module.resizeScene) {
		Module.resizeScene(columns, scene.height);
		sizeFrame();
	}
}
function watchRatio() {
	var query = window.matchMedia('(resolution: ' + ratio + 'dppx)');
	query.addEventListener('change', function changed() {
		query.removeEventListener('change', changed);
		ratioChanged();
		watchRatio();
	});
}
watchRatio();
/* What is above and left of the frame may move it (a wrapped line). */
window.addEventListener('resize', alignFrame);

/* ---- the keyboard form and the buttons ------------------------------- */

/* Everything the mouse and the keys do, for a person who uses neither a
 * pointer nor the canvas's keys: each goes through the program's own
 * callbacks, so that the same rules and the same output lines follow.
 * The form's press is the left button pressed and released at the
 * coordinates typed (it adds a point, or picks the one within 5
 * pixels); its move is a drag of the picked point from where it is to
 * them (platform/web_input.js's pointer and platform/web.cpp's
 * Module.pointerGesture); "Delete point" is DEL and End's confirmation
 * is ESC, handed to the keyboard callback (Module.pressKey) with no
 * modifier held.  The form counts in scene pixels, y up from the
 * bottom, as the program stores its points; GLUT's window rows count
 * down from the top, row = height - y. */
function pressKey(code, action) {
	if (!running() || !Module.pressKey)
		return;
	Module.pressKey(code);
	settle(action);
}
deleteButton.addEventListener('click', function() { pressKey(127, 'delete'); });

/* The value of a coordinate field, a whole number from low to high, or
 * null: then the field is marked and focused, and the reason said. */
function coordinate(field, name, low, high) {
	var text = field.value.trim();
	var value = /^-?[0-9]+$/.test(text) ? Number(text) : NaN;
	if (value >= low && value <= high) {
		field.removeAttribute('aria-invalid');
		return value;
	}
	field.setAttribute('aria-invalid', 'true');
	field.focus();
	say(name + ' must be a whole number from ' + low + ' to ' + high + '.', true);
	return null;
}
/* The typed place as a window position, [column, row], or null. */
function typedPlace() {
	var x = coordinate(placeX, 'x', 0, scene.width - 1);
	if (x === null)
		return null;
	var y = coordinate(placeY, 'y', 1, scene.height);
	return y === null ? null : [x, scene.height - y];
}
[placeX, placeY].forEach(function(field) {
	field.addEventListener('input', function() { field.removeAttribute('aria-invalid'); });
});
/* The fields' bounds follow the scene's size: every pixel of the
 * window, as a click reaches them. */
function boundPlace() {
	placeX.min = 0;
	placeX.max = scene.width - 1;
	placeY.min = 1;
	placeY.max = scene.height;
}
boundPlace();

function gesture(positions, action) {
	if (!running() || !Module.pointerGesture)
		return;
	if (!Module.pointerGesture(positions)) {
		say('The mouse\'s button is down on the canvas: let it go first.', true);
		return;
	}
	settle(action);
}
placeForm.addEventListener('submit', function(event) {
	event.preventDefault();
	var at = typedPlace();
	if (at)
		gesture([at], 'press');
});
moveButton.addEventListener('click', function() {
	if (!running() || !Module._sceneReadoutPicked)
		return;
	var picked = Module._sceneReadoutPicked();
	if (picked < 0) {
		say('No point is picked: type its coordinates, or near them, and press "Add or pick here" first.', true);
		return;
	}
	var to = typedPlace();
	if (!to)
		return;
	/* from the picked point itself: the press picks it again (the
	 * first point within 5 pixels, as for the mouse) */
	var from = [Module._sceneReadoutPointX(picked), scene.height - Module._sceneReadoutPointY(picked)];
	gesture([from, to], 'move');
});

/* End asks first: an accidental press would lose every point, and only
 * a reload starts the program again.  The question takes End's place
 * (a second tap there lands on its text), with the focus on Keep
 * working; ESC there, or Keep working, goes back.  ESC on the canvas
 * ends at once, as on the desktop. */
function askEnd(open) {
	var inside = endQuestion.contains(document.activeElement);
	endQuestion.hidden = !open;
	endButton.hidden = open || pageState === 'ended';
	if (open)
		endKeep.focus();
	else if (inside && !endButton.hidden)
		endButton.focus();
}
endButton.addEventListener('click', function() {
	if (running())
		askEnd(true);
});
endKeep.addEventListener('click', function() { askEnd(false); });
endQuestion.addEventListener('keydown', function(event) {
	if (event.key === 'Escape') {
		event.preventDefault();
		askEnd(false);
	}
});
endConfirm.addEventListener('click', function() { pressKey(27, null); });
startAgain.addEventListener('click', function() { location.reload(); });

/* ---- the readout, and what is announced -------------------------------- */

/* sceneReadoutCircle's cases (edit/edit.h). */
var CIRCLE_NONE = 0, CIRCLE_FITTED = 1, CIRCLE_NONE_LINE = 2, CIRCLE_KEPT_LINE = 3, CIRCLE_KEPT_FEW = 4;

/* The scene in words, from the program's read-only accessor: the
 * points, the pick, and the circle's centre and radius in scene pixels
 * (x from the left, y up from the bottom, as the program counts them),
 * or why there is none. */
function readoutText() {
	var n = Module._sceneReadoutPointCount();
	var picked = Module._sceneReadoutPicked();
	var circle = Module._sceneReadoutCircle();
	var text = (n === 1 ? '1 point' : n + ' points') + ', ' +
		(picked >= 0 ? 'point ' + picked + ' picked' : 'none picked') + '. ';
	var fit = 'centre (' + Module._sceneReadoutCenterX().toFixed(2) + ', ' +
		Module._sceneReadoutCenterY().toFixed(2) + '), radius ' +
		Module._sceneReadoutRadius().toFixed(2) + ' scene pixels.';
	switch (circle) {
	case CIRCLE_FITTED: return text + 'Circle: ' + fit;
	case CIRCLE_KEPT_LINE: return text + 'The points lie on one line; the last circle stays: ' + fit;
	case CIRCLE_NONE_LINE: return text + 'No circle yet: the points lie on one line.';
	case CIRCLE_KEPT_FEW: return text + 'No circle: it takes three points.';
	case CIRCLE_NONE:
	default: return text + 'No circle yet: it takes three points.';
	}
}

/* What the announcements compare: the pick and where every point is
 * (a settle is rare: a click, a release, a key). */
function snapshot() {
	var n = Module._sceneReadoutPointCount();
	var at = [];
	for (var i = 0; i < n; i++)
		at.push('(' + Module._sceneReadoutPointX(i) + ', ' + Module._sceneReadoutPointY(i) + ')');
	return { count: n, picked: Module._sceneReadoutPicked(), at: at };
}
/* The index the last deletion line named ("Borrado el punto N"). */
var deletedIndex = null;
/* What changed from one settled scene to the next, in words; action is
 * what the page's own controls did ('press', 'move', 'delete'), to say
 * so when it changed nothing. */
function happened(before, now, action) {
	var d = now.count - before.count;
	var picked = now.picked;
	if (d === 1)
		return 'Point ' + (now.count - 1) + ' added at ' + now.at[now.count - 1] + '. ';
	if (d === -1)
		return (deletedIndex !== null ? 'Point ' + deletedIndex : 'A point') + ' deleted. ';
	if (d > 1)
		return d + ' points added. ';
	if (d < -1)
		return -d + ' points deleted. ';
	if (picked >= 0 && now.at[picked] !== before.at[picked])
		return 'Point ' + picked + ' moved to ' + now.at[picked] + '. ';
	if (picked >= 0 && (picked !== before.picked || action))
		return 'Point ' + picked + ' picked, at ' + now.at[picked] + '. ';
	if (action === 'press')
		return 'No point added: the scene holds ' + now.count + ' points, the most it takes. ';
	if (action === 'delete')
		return 'No point to delete. ';
	if (action === 'move')
		return 'The point stays where it was. ';
	return '';
}

/* The live region (#announce) says the scene once it has settled: after
 * a click, a drag's release, a key, or one of the page's controls; never
 * at each step of a drag or of a resize.  The visible readout follows
 * every frame.  say(text, always): always says it again if it is what
 * the region holds already (emptied first, and filled the frame after,
 * so that a screen reader hears a change). */
var said = '';
function say(text, always) {
	if (text === said && !always)
		return;
	said = text;
	if (announceEl.textContent === text) {
		announceEl.textContent = '';
		requestAnimationFrame(function() {
			if (said === text)
				announceEl.textContent = text;
		});
		return;
	}
	announceEl.textContent = text;
}

var frameQueued = false, settleQueued = false, settleAction = null;
var settled = null, shown = '';
/* While a button is held (a drag), the readout is made and written at
 * most every READOUT_DRAG_MS: each new text costs its layout, style and
 * paint, about half a millisecond in Chromium, which at every frame of
 * a drag would be most of what the page adds to it; five a second still
 * follow the point, and the release writes the last at once. */
var READOUT_DRAG_MS = 200;
var shownAt = -Infinity, held = false, laterQueued = false;
/* After the input that may have changed the scene, once a frame: the
 * listeners below come before the program's, so the readout waits for
 * the next frame. */
function scheduleReadout() {
	if (frameQueued)
		return;
	frameQueued = true;
	requestAnimationFrame(onFrame);
}
/* The scene may have settled: announce it at the next frame. */
function settle(action) {
	settleQueued = true;
	settleAction = settleAction || action || null;
	scheduleReadout();
}
function onFrame() {
	frameQueued = false;
	var live = running() && !!Module._sceneReadoutPointCount;
	var now = performance.now();
	if (held && !settleQueued && now - shownAt < READOUT_DRAG_MS) {
		if (!laterQueued) {
			laterQueued = true;
			setTimeout(function() {
				laterQueued = false;
				scheduleReadout();
			}, READOUT_DRAG_MS - (now - shownAt));
		}
		return;
	}
	var text = live ? readoutText() : '';
	if (text !== shown) {
		readoutEl.textContent = text;
		shown = text;
		shownAt = now;
	}
	if (!settleQueued)
		return;
	var action = settleAction;
	settleQueued = false;
	settleAction = null;
	if (!live)
		return;
	var after = snapshot();
	var before = settled || after;
	settled = after;
	var what = happened(before, after, action);
	deletedIndex = null;
	if (what || action)
		say(what + text, !!action);
}
['pointerdown', 'pointerup', 'pointermove', 'mousedown', 'mouseup', 'mousemove',
	'touchend', 'keydown', 'keyup', 'blur']
	.forEach(function(type) {
		window.addEventListener(type, scheduleReadout, { capture: true, passive: true });
	});
/* Where a gesture or a key is over: every button up, a key let go (DEL
 * held down repeats, and is said once let go), a release the page did
 * not see (platform/web_input.js's lost releases). */
['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(type) {
	window.addEventListener(type, function(event) {
		held = !!event.buttons && type === 'pointerup';
		if (!held)
			settle(null);
	}, { capture: true, passive: true });
});
window.addEventListener('pointerdown', function(event) {
	held = !!event.buttons;
}, { capture: true, passive: true });
/* A press on the frame around the canvas (its padding, its grip) is
 * no press on another control: the canvas keeps the focus it had, and
 * DEL after a resize still deletes.  (WebKit moves the focus to the
 * body there; Chromium and Firefox keep it on the canvas.) */
var frameKeepsFocus = false;
frameEl.addEventListener('pointerdown', function(event) {
	frameKeepsFocus = event.target === frameEl && document.activeElement === canvasEl;
}, { capture: true, passive: true });
canvasEl.addEventListener('blur', function(event) {
	if (frameKeepsFocus && !event.relatedTarget)
		canvasEl.focus({ preventScroll: true });
	frameKeepsFocus = false;
});
['keyup', 'blur'].forEach(function(type) {
	window.addEventListener(type, function(event) {
		if (type === 'blur' && event.target === window)
			held = false;
		settle(null);
	}, { capture: true, passive: true });
});
document.addEventListener('visibilitychange', function() { settle(null); });

/* ---- standard output -------------------------------------------------- */

/* Lines come in batches (the start-up report is 21 lines in one go):
 * each batch is added once the callback that printed it is done, into
 * blocks of at most LINES_PER_BLOCK lines, and #output scrolls once.
 * A new line then costs the layout of its own block, never of every
 * line before it, at 10 lines or 10,000.  #output is no live region: a
 * screen reader would read the start-up report and each resize's
 * reshape line out one by one; #announce says what the user did. */
var LINES_PER_BLOCK = 64;
var DELETION = /^Borrado el punto ([0-9]+)$/;
var pending = [];
var block = null, blockText = null, blockLines = 0;
function flushOutput() {
	var i = 0;
	while (i < pending.length) {
		if (!block || blockLines === LINES_PER_BLOCK) {
			block = document.createElement('div');
			blockText = document.createTextNode('');
			block.appendChild(blockText);
			outputEl.appendChild(block);
			blockLines = 0;
		}
		var n = Math.min(pending.length - i, LINES_PER_BLOCK - blockLines);
		blockText.appendData(pending.slice(i, i + n).join('\n') + '\n');
		blockLines += n;
		i += n;
	}
	pending = [];
	outputEl.scrollTop = outputEl.scrollHeight;
}
function print(line) {
	if (pending.length === 0)
		queueMicrotask(flushOutput);
	pending.push(line);
	var deletion = DELETION.exec(line);
	if (deletion)
		deletedIndex = Number(deletion[1]);
	console.log(line);
}

/* ---- a lost context, errors, the end ---------------------------------- */

/* A lost context: the program asks for it back and, once the browser
 * restores it, sets its GL up again and redraws (platform/web.cpp).
 * The page says so meanwhile, and gives up after a while.  The program
 * runs on meanwhile: its controls stay usable. */
var lostTimer = null;
var LOST_PATIENCE_MS = 20000;
canvasEl.addEventListener('webglcontextlost', function() {
	if (!running())
		return;
	setState('lost', 'The WebGL context was lost; waiting for the browser to restore it…');
	clearTimeout(lostTimer);
	lostTimer = setTimeout(function() {
		if (pageState === 'lost')
			fail('The WebGL context was lost and the browser did not restore it. ' +
				'Reload the page to start again.');
	}, LOST_PATIENCE_MS);
});
canvasEl.addEventListener('webglcontextrestored', function() {
	clearTimeout(lostTimer);
	/* After the program's own handler, which comes later. */
	setTimeout(function() {
		if (pageState !== 'lost')
			return;
		if (Module.ctx && !Module.ctx.isContextLost())
			setState('running', runningText);
		else
			fail('The WebGL context came back, but the program could not draw on it again. ' +
				'Reload the page to start again.');
	}, 0);
});

/* Whether the program's code is in (Module.onRuntimeInitialized): a
 * failure before is one of loading it, one after is the program's own,
 * or its GL's (no WebGL context: switched off). */
var codeIn = false;
/* The policy refused WebAssembly (no 'wasm-unsafe-eval'): the browser
 * reports the violation as well as the compile error. */
var wasmRefused = false;
document.addEventListener('securitypolicyviolation', function(event) {
	if (/^(wasm-)?eval$/.test(event.blockedURI || '') && /^script-src/.test(event.effectiveDirective || event.violatedDirective || ''))
		wasmRefused = true;
});

function failedToLoadCode(detail) {
	if (location.protocol === 'file:')
		fail('Could not load the program\'s code, orbelanza.wasm: a page opened from a ' +
			'file may not load it. Serve this folder with a web server (for example ' +
			'"python3 -m http.server" in it) and open the page from there.');
	else if (wasmRefused || /Content.Security.Policy|\bCSP\b|unsafe-eval/i.test(detail))
		fail(NO_WASM);
	else
		fail('Could not load the program\'s code, orbelanza.wasm (' + detail +
			'). Is it next to this page on the server?');
}
/* Something uncaught: while loading the code, the code did not load;
 * after, without a WebGL context, WebGL is off; else the program
 * failed, and says with what. */
function failed(what, detail) {
	if (pageState !== 'loading' && !running())
		return;
	if (!codeIn)
		failedToLoadCode(detail);
	else if (!Module.ctx)
		fail(NO_WEBGL);
	else
		fail('The program ' + what + ': ' + (detail || 'an unknown error') + '. Reload the page to start it again.');
}
function describe(reason) {
	return String(reason && reason.message ? reason.name + ': ' + reason.message : reason);
}

/* Emscripten's forced exit ends the runtime by throwing ExitStatus out of
 * the callback that asked for it; that is the program ending, not an
 * error.  A ResizeObserver loop notice is the browser saying it put off
 * a resize to the next frame, no error either.  Anything else uncaught
 * while the program loads or runs is a failure. */
window.addEventListener('error', function(event) {
	if (event.error && event.error.name === 'ExitStatus') {
		event.preventDefault();
		return;
	}
	if (!event.error && /ResizeObserver loop/.test(event.message || '')) {
		event.preventDefault();
		return;
	}
	failed('failed', event.error ? describe(event.error) : event.message);
});
/* A failed fetch of the code, and whatever main throws (as it does
 * without a WebGL context), come as rejections Emscripten leaves
 * unhandled; and so does anything a promise of the program's rejects
 * with later. */
window.addEventListener('unhandledrejection', function(event) {
	if (event.reason && event.reason.name === 'ExitStatus')
		return;
	failed('failed', describe(event.reason));
});
/* The program's code, fetched once, by the page, as soon as it runs, and
 * handed to Emscripten (instantiateWasm, below): a preload and
 * Emscripten's own fetch would each need to match the other's request
 * exactly for the browser to reuse the first, and no browser says which
 * it will.  A page opened from a file is of no origin, and browsers
 * refuse it the fetch: failedToLoadCode says what to do. */
var codeRequest = fetch('orbelanza.wasm', { credentials: 'same-origin' });
function instantiateCode(imports, receive) {
	codeRequest.then(function(response) {
			   if (!response.ok)
				   throw new Error('HTTP ' + response.status + ' ' + response.statusText);
			   return response.arrayBuffer();
		   })
		.then(function(bytes) {
			return WebAssembly.instantiate(bytes, imports);
		})
		.then(function(result) { receive(result.instance, result.module); }, function(reason) { failedToLoadCode(String(reason && reason.message || reason)); });
	return {}; /* the exports come through receive */
}

/* The canvas takes the focus once the program runs, as a new window
 * does, but only where that moves nothing the user has: never scrolled
 * to (a phone's landscape view would start past the heading, a slow
 * load would move where the user scrolled to), never while the page's
 * document does not have the focus (a page that embeds this one in a
 * frame keeps its own), and never from a control the user went to
 * meanwhile. */
function takeFocus() {
	if (!document.hasFocus())
		return;
	var now = document.activeElement;
	if (now && now !== document.body && now !== document.documentElement)
		return;
	canvasEl.focus({ preventScroll: true });
}

window.Module = {
	canvas: canvasEl,
	/* The program's callbacks run after main returns: the runtime must
	 * stay alive until the program itself ends it. */
	noExitRuntime: true,
	print: print,
	printErr: function(line) { console.error(line); },
	instantiateWasm: instantiateCode,
	/* The first size the program gets (platform/web_frame.js), and
	 * every size after it. */
	firstSize: firstSize,
	onSceneSize: function(width, height, drawnWidth, drawnHeight) {
		var sizeChanged = width !== scene.width || height !== scene.height;
		scene = { width: width, height: height, drawnWidth: drawnWidth, drawnHeight: drawnHeight };
		layoutCanvas();
		if (sizeChanged && pageState === 'loading')
			sizeFrame();
		boundPlace();
		scheduleReadout();
	},
	onRuntimeInitialized: function() {
		codeIn = true;
	},
	postRun: [function() {
		if (pageState !== 'loading')
			return;
		if (!Module.ctx) {
			fail(NO_WEBGL);
			return;
		}
		setState('running', runningText);
		settled = snapshot();
		takeFocus();
		followFrame(); /* a frame resized while loading */
	}],
	onExit: function(status) {
		statusEl.dataset.exitStatus = String(status);
		setState('ended', 'The program ended with status ' + status + '. Reload the page, or press "Start again", to start it again.');
	},
	onAbort: function(what) {
		failed('stopped', String(what || ''));
	},
};

/* The program itself (index.html preloads it and its code), through the
 * page's own Trusted Types policy where the browser has them: a policy
 * with require-trusted-types-for 'script' takes no plain string as a
 * script's address.  It makes that one address only. */
var address = 'orbelanza.js';
if (window.trustedTypes && window.trustedTypes.createPolicy) {
	try {
		address = window.trustedTypes.createPolicy('orbelanza', {
						     createScriptURL: function(url) {
							     if (url !== 'orbelanza.js')
								     throw new TypeError('the page loads orbelanza.js only, not ' + url);
							     return url;
						     },
					     })
				  .createScriptURL('orbelanza.js');
	} catch (e) {
		fail(NO_TRUSTED_TYPES);
		return;
	}
}
var script = document.createElement('script');
script.src = address;
script.onerror = function() {
	fail('Could not load the program, orbelanza.js. Is it next to this page on the server?');
};
document.body.appendChild(script);
})();
