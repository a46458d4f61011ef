/*
 * The page's script (web/index.html): the page's state, the frame and the
 * canvas's size, the two buttons, the readout of the scene, the program's
 * output, and what the page says when something fails.  A file of its
 * own, so that a strict policy (script-src 'self') lets it run; it runs
 * before orbelanza.js, which the page loads next, and sets up the Module
 * object that one reads.
 *
 * Emscripten's globals share the page's script scope: everything here is
 * inside one function, and the only global it makes is Module.
 */
(function () {
	'use strict';
	var canvasEl = document.getElementById('canvas');
	var frameEl = document.getElementById('frame');
	var stageEl = document.getElementById('stage');
	var statusEl = document.getElementById('status');
	var readoutEl = document.getElementById('readout');
	var outputEl = document.getElementById('output');
	var deleteButton = document.getElementById('delete-point');
	var endButton = document.getElementById('end');

	/* ---- the page's state ------------------------------------------------ */

	/* loading | running | lost (the WebGL context is gone; the program goes
	 * on and redraws once it is back) | ended | failed.  Written only by
	 * setState, which mirrors it in #status's data-state. */
	var pageState = 'loading';
	var runningText = 'Running. Click or tap into the frame to add points; ESC or "End" ends the program.';
	var NO_WEBGL = 'This browser gives the page no WebGL (it is switched off or not supported), ' +
	               'and the program draws only through WebGL. Try another browser, or switch ' +
	               'WebGL or hardware acceleration on.';

	function setState(state, text) {
		pageState = state;
		statusEl.dataset.state = state;
		statusEl.textContent = text;
		var takesInput = state === 'running' || state === 'lost';
		deleteButton.disabled = !takesInput;
		endButton.disabled = !takesInput;
		scheduleReadout();
	}
	function fail(text) {
		if (pageState === 'ended' || pageState === 'failed')
			return;
		setState('failed', text);
	}
	function running() {
		return pageState === 'running' || pageState === 'lost';
	}

	/* The program draws only through WebGL.  No probe context is made to
	 * find out (each costs the browser's GPU process synchronous round
	 * trips at start-up): a browser without WebGL has no such interface,
	 * and one that has it but gives no context leaves the program without
	 * Module.ctx (checked once it has started). */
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
	 * overlay scrollbar (GTK's, in Firefox) lies over the page there and
	 * takes the presses meant for what is under it. */
	var OVERLAY = 16;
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

	/* ---- the buttons ------------------------------------------------------ */

	/* What a touch screen has no key for: "Delete point" is DEL, "End" is
	 * ESC, handed to the program's keyboard callback (Module.pressKey), so
	 * that the same rules and the same output lines follow. */
	function pressKey(code) {
		if (!running() || !Module.pressKey)
			return;
		Module.pressKey(code);
		scheduleReadout();
	}
	deleteButton.addEventListener('click', function () { pressKey(127); });
	endButton.addEventListener('click', function () { pressKey(27); });

	/* ---- the readout ------------------------------------------------------ */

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
		default: return text + 'No circle yet: it takes three points.';
		}
	}
	var readoutQueued = false;
	function updateReadout() {
		readoutQueued = false;
		var text = running() && Module._sceneReadoutPointCount ? readoutText() : '';
		if (readoutEl.textContent !== text)
			readoutEl.textContent = text;
	}
	/* After the input that may have changed the scene, once a frame: the
	 * listeners below come before the program's, so the readout waits for
	 * the next frame. */
	function scheduleReadout() {
		if (readoutQueued)
			return;
		readoutQueued = true;
		requestAnimationFrame(updateReadout);
	}
	['pointerdown', 'pointerup', 'pointermove', 'mousedown', 'mouseup', 'mousemove',
	 'touchend', 'keydown', 'keyup', 'blur'].forEach(function (type) {
		window.addEventListener(type, scheduleReadout, { capture: true, passive: true });
	});

	/* ---- standard output -------------------------------------------------- */

	/* Lines come in batches (the start-up report is 21 lines in one go):
	 * each batch is added once the callback that printed it is done, into
	 * blocks of at most LINES_PER_BLOCK lines, and #output scrolls once.
	 * A new line then costs the layout of its own block, never of every
	 * line before it, at 10 lines or 10,000. */
	var LINES_PER_BLOCK = 64;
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
		console.log(line);
	}

	/* ---- a lost context, errors, the end ---------------------------------- */

	/* A lost context: the program asks for it back and, once the browser
	 * restores it, sets its GL up again and redraws (platform/web.cpp).
	 * The page says so meanwhile, and gives up after a while. */
	var lostTimer = null;
	var LOST_PATIENCE_MS = 20000;
	canvasEl.addEventListener('webglcontextlost', function () {
		if (!running())
			return;
		setState('lost', 'The WebGL context was lost; waiting for the browser to restore it…');
		clearTimeout(lostTimer);
		lostTimer = setTimeout(function () {
			if (pageState === 'lost')
				fail('The WebGL context was lost and the browser did not restore it. ' +
				     'Reload the page to start again.');
		}, LOST_PATIENCE_MS);
	});
	canvasEl.addEventListener('webglcontextrestored', function () {
		clearTimeout(lostTimer);
		/* After the program's own handler, which comes later. */
		setTimeout(function () {
			if (pageState !== 'lost')
				return;
			if (Module.ctx && !Module.ctx.isContextLost())
				setState('running', runningText);
			else
				fail('The WebGL context came back, but the program could not draw on it again. ' +
				     'Reload the page to start again.');
		}, 0);
	});

	function failedToLoadCode(detail) {
		if (location.protocol === 'file:')
			fail('Could not load the program\'s code, orbelanza.wasm: a page opened from a ' +
			     'file may not load it. Serve this folder with a web server (for example ' +
			     '"python3 -m http.server" in it) and open the page from there.');
		else
			fail('Could not load the program\'s code, orbelanza.wasm (' + detail +
			     '). Is it next to this page on the server?');
	}

	/* Emscripten's forced exit ends the runtime by throwing ExitStatus out of
	 * the callback that asked for it; that is the program ending, not an
	 * error.  A ResizeObserver loop notice is the browser saying it put off
	 * a resize to the next frame, no error either.  Anything else uncaught
	 * while the program loads or runs is a failure. */
	window.addEventListener('error', function (event) {
		if (event.error && event.error.name === 'ExitStatus') {
			event.preventDefault();
			return;
		}
		if (!event.error && /ResizeObserver loop/.test(event.message || '')) {
			event.preventDefault();
			return;
		}
		if (pageState === 'loading' || running())
			fail(Module.ctx || pageState !== 'loading' ? 'The program failed: ' + (event.message || 'an unknown error') + '.'
			                                            : NO_WEBGL);
	});

	/* Emscripten leaves a failed fetch of the code unhandled (a network
	 * error): while loading, that is what it means. */
	window.addEventListener('unhandledrejection', function (event) {
		if (pageState === 'loading')
			failedToLoadCode(String(event.reason && event.reason.message || event.reason));
	});
	/* The program's code, fetched once, by the page, as soon as it runs, and
	 * handed to Emscripten (instantiateWasm, below): a preload and
	 * Emscripten's own fetch would each need to match the other's request
	 * exactly for the browser to reuse the first, and no browser says which
	 * it will.  A page opened from a file is of no origin, and browsers
	 * refuse it the fetch: failedToLoadCode says what to do. */
	var codeRequest = fetch('orbelanza.wasm', { credentials: 'same-origin' });
	function instantiateCode(imports, receive) {
		codeRequest.then(function (response) {
			if (!response.ok)
				throw new Error('HTTP ' + response.status + ' ' + response.statusText);
			return response.arrayBuffer();
		}).then(function (bytes) {
			return WebAssembly.instantiate(bytes, imports);
		}).then(function (result) {
			receive(result.instance, result.module);
		}, function (reason) {
			failedToLoadCode(String(reason && reason.message || reason));
		});
		return {}; /* the exports come through receive */
	}

	window.Module = {
		canvas: canvasEl,
		/* The program's callbacks run after main returns: the runtime must
		 * stay alive until the program itself ends it. */
		noExitRuntime: true,
		print: print,
		printErr: function (line) { console.error(line); },
		instantiateWasm: instantiateCode,
		/* The first size the program gets (platform/web_frame.js), and
		 * every size after it. */
		firstSize: firstSize,
		onSceneSize: function (width, height, drawnWidth, drawnHeight) {
			var sizeChanged = width !== scene.width || height !== scene.height;
			scene = { width: width, height: height, drawnWidth: drawnWidth, drawnHeight: drawnHeight };
			layoutCanvas();
			if (sizeChanged && pageState === 'loading')
				sizeFrame();
			scheduleReadout();
		},
		postRun: [function () {
			if (pageState !== 'loading')
				return;
			if (!Module.ctx) {
				fail(NO_WEBGL);
				return;
			}
			setState('running', runningText);
			canvasEl.focus();
			followFrame(); /* a frame resized while loading */
		}],
		onExit: function (status) {
			statusEl.dataset.exitStatus = String(status);
			setState('ended', 'The program ended with status ' + status +
			         '. Reload the page to start it again.');
		},
		onAbort: function (what) {
			var text = String(what || '');
			if (/wasm/i.test(text) && /(fail|load|fetch)/i.test(text))
				failedToLoadCode(text);
			else if (!Module.ctx)
				fail(NO_WEBGL);
			else
				fail('The program stopped: ' + (text || 'an unknown error') + '.');
		},
	};

	/* The program itself (index.html preloads it and its code). */
	var script = document.createElement('script');
	script.src = 'orbelanza.js';
	script.onerror = function () {
		fail('Could not load the program, orbelanza.js. Is it next to this page on the server?');
	};
	document.body.appendChild(script);
})();
