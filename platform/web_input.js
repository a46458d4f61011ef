// The program's input in a web page, for Emscripten 3.1.6's GLUT
// (web/CMakeLists.txt stops the build on any other version: a later one's
// src/library_glut.js must be read again first).
//
// Appended to the program's JavaScript (--post-js), this runs before main,
// so before glutInit: glutInit registers GLUT's handlers by reading them
// from the GLUT object when it is called, and so registers the ones below,
// and removes them when the program ends.  Each replaced handler says why.
// The pointer is followed with pointer events on the canvas (below the
// replaced handlers), and Module.pressKey lets the page's buttons reach the
// keyboard callback: both from webInputStart, which the platform calls once
// the window exists (web.cpp's decorateWindow), until the program ends,
// when they are removed as GLUT removes its own.  What the page and the
// program say to each other through Module is written down once, in
// web.cpp.
//
// What the program gets stays what a mouse and a keyboard give a GLUT
// window on the desktop: mouse(button, GLUT_DOWN, x, y) on a press, motion
// while a button is held, mouse(button, GLUT_UP, x, y) on the release, the
// keyboard and special callbacks for keys while the window (here the
// canvas) has the focus, DEL as the character 127 as freeglut gives it.
// Positions are the window pixel the pointer is in, as whole numbers (see
// position).
/* exported webInputStart */
var webInputStart = (function() {
	'use strict';

	var canvas = Module['canvas'];

	// GLUT's button numbers and states (GL/glut.h).
	var GLUT_DOWN = 0, GLUT_UP = 1;
	// Each GLUT button (left, middle, right) with its bit in a pointer
	// event's `buttons` (left 1, right 2, middle 4).  The extra buttons
	// (back, forward) and a pen's eraser have no GLUT button: Emscripten's
	// GLUT gave them the wheel's numbers, which would be a lie here.
	var BUTTONS = [{ glut: 0, bit: 1 }, { glut: 1, bit: 4 }, { glut: 2, bit: 2 }];

	// The pointer whose press the program has (its pointerId), or null:
	// only that pointer acts until all its buttons are up, so a second
	// finger, or a mouse while a finger is down, does nothing.
	var active = null;
	// The GLUT buttons the program was told are down (bit 1 << button).
	var held = 0;
	// The last position handed to the mouse or motion callback: a release
	// the page never sees is told there, as if the pointer had stopped.
	var givenX = 0, givenY = 0;
	// The last position of the pointer over (or captured by) the canvas:
	// the position the keyboard callbacks get, as GLUT's own did.
	var pointerX = 0, pointerY = 0;

	// A pointer that has been silent this long (no move, no release) while
	// holding the press no longer blocks another pointer's: its release
	// was lost (WebKit's driver sends none after a pen's tap).
	var STALE_MS = 1000;
	// Whether the canvas took the active pointer's capture, and when the
	// active pointer was last heard of.
	var captured = false;
	var heardAt = 0;

	// Calls a GLUT callback of the program.  The program's forced exit
	// throws ExitStatus out of the callback that asked for it: that is the
	// program ending (the page has been told through Module.onExit), not an
	// error, so it ends here.  Anything else goes on up.  Once the program
	// has ended or failed nothing is called: the listeners are gone after
	// the end, and this is for the rest of the event that ended it (the
	// buttons after the one whose callback ended it) and for a failure,
	// after which the runtime is left as it was.
	function call(func, args) {
		if (ABORT || runtimeExited)
			return;
		try {
			getWasmTableEntry(func).apply(null, args);
		} catch (e) {
			if (e instanceof ExitStatus)
				return;
			throw e;
		}
	}

	// The canvas pixel the pointer is in: [column, row].  The canvas's
	// pixels are scaled from its CSS box as Emscripten's Browser scales
	// them, and then floored: wherever the device pixel ratio is not 1 the
	// pointer's position is a fraction of a pixel, and passed as it is it
	// would be truncated toward zero, so a pointer half a pixel left of or
	// above the canvas during a drag (as a desktop's pointer grab reports
	// it: column or row -1) would land on 0.  A mouse is on a whole device
	// pixel, which Firefox gives as its left or top edge in CSS pixels (152
	// device pixels at a ratio of 1.5: 101.33333587646484, a float's
	// nearest): scaled, such an edge can come out a hair below the whole
	// number it is, and floored it would land in the pixel before.  EDGE,
	// far less than any real fraction of a pointer's place, is added
	// before the floor for that.
	var EDGE = 1e-4;
	function position(event) {
		var rect = canvas.getBoundingClientRect();
		var sx = rect.width > 0 ? canvas.width / rect.width : 1;
		var sy = rect.height > 0 ? canvas.height / rect.height : 1;
		// A canvas shorter than the window (capped at the drawing buffer,
		// web_frame.js) is its bottom part: its rows are that many further
		// down the window.
		var below = Module['sceneHeight'] ? Module['sceneHeight'] - canvas.height : 0;
		return [Math.floor((event.clientX - rect.left) * sx + EDGE),
			Math.floor((event.clientY - rect.top) * sy + EDGE) + below];
	}

	// The GLUT buttons a pointer event's `buttons` holds.
	function heldIn(buttons) {
		var mask = 0;
		BUTTONS.forEach(function(b) {
			if (buttons & b.bit)
				mask |= 1 << b.glut;
		});
		return mask;
	}

	function mouse(button, state, x, y) {
		givenX = x;
		givenY = y;
		if (GLUT.mouseFunc)
			call(GLUT.mouseFunc, [button, state, x, y]);
	}

	// Each button of mask pressed or released at (x, y), in GLUT's order.
	function press(mask, x, y) {
		BUTTONS.forEach(function(b) {
			if (!(mask & (1 << b.glut)))
				return;
			held |= 1 << b.glut;
			GLUT.buttons = held;
			mouse(b.glut, GLUT_DOWN, x, y);
		});
	}
	function release(mask, x, y) {
		BUTTONS.forEach(function(b) {
			if (!(mask & (1 << b.glut)))
				return;
			held &= ~(1 << b.glut);
			GLUT.buttons = held;
			mouse(b.glut, GLUT_UP, x, y);
		});
	}

	// With a button held, the motion callback at a pixel the program does
	// not have yet (a move within the same pixel tells it nothing).
	function moveTo(x, y) {
		if (!held || (x === givenX && y === givenY))
			return;
		givenX = x;
		givenY = y;
		if (GLUT.motionFunc)
			call(GLUT.motionFunc, [x, y]);
	}

	// The active pointer's press is over: it no longer acts, and the canvas
	// no longer holds its capture (releasing it fires lostpointercapture,
	// which then finds no active pointer).
	function finish() {
		var id = active;
		active = null;
		captured = false;
		try {
			if (canvas.hasPointerCapture(id))
				canvas.releasePointerCapture(id);
		} catch (e) {
			// the pointer is already gone: nothing holds it
		}
	}

	// A release the page will not see (the window lost the focus, the tab
	// was hidden, the browser took the pointer, the capture went): every
	// held button is released where the program last had the pointer, as
	// if it had stopped there, and no key is held with it.
	function lostRelease() {
		if (active === null)
			return;
		GLUT.modifiers = 0;
		release(held, givenX, givenY);
		finish();
	}

	// ---- the replaced handlers -------------------------------------------

	// Keys.  GLUT's own listen on the whole window and cancel the browser's
	// default for every key they map: Tab could never leave the canvas,
	// DEL and ESC acted wherever the focus was, and the page could not be
	// scrolled or reloaded from the keyboard.  These act only on keys sent
	// to the canvas, which has them while it has the focus, and cancel the
	// default only of the keys the program takes (takes, below); every other
	// key still reaches the callbacks, as on the desktop, and then does what
	// the browser does with it.
	GLUT.onKeydown = function(event) {
		key(event, GLUT.specialFunc, GLUT.keyboardFunc);
	};
	GLUT.onKeyup = function(event) {
		key(event, GLUT.specialUpFunc, GLUT.keyboardUpFunc);
	};

	// The keys the program acts on (edit/edit.h, keyboard and special): ESC
	// with no modifier ends it, and DEL (the keypad's Delete with it)
	// deletes a point.  Alt+F4 also ends it, but is left to the browser and
	// the system, which close the window with it.
	function takes(event) {
		var code = event['keyCode'];
		if (code === 46)
			return true;
		return code === 27 && !event['shiftKey'] && !event['ctrlKey'] && !event['altKey'] && !event['metaKey'];
	}

	function key(event, specialFunc, keyboardFunc) {
		if (event.target !== canvas)
			return;
		// DEL (and the keypad's Delete) is the character 127, as freeglut
		// gives it; GLUT's own tables would make it special key 111.  The
		// other keys as GLUT's tables give them.
		var code = 127;
		var func = keyboardFunc;
		if (event['keyCode'] !== 46) {
			code = GLUT.getSpecialKey(event['keyCode']);
			func = specialFunc;
		}
		if (code === null) {
			code = GLUT.getASCIIKey(event);
			func = keyboardFunc;
		}
		if (code === null || !func)
			return;
		if (takes(event))
			event.preventDefault();
		GLUT.saveModifiers(event);
		call(func, [code, pointerX, pointerY]);
	}

	// The mouse.  GLUT's mouse handlers listen on the window for mouse
	// events: a release the page never sees (let go in another tab, or
	// outside a window that lost the focus) left the button held for good,
	// and every later move dragged the point with no button down; the
	// motion handler also handed over the position before the move.  Pointer
	// events on the canvas, below, replace all three, and the mouse events a
	// touch or a pen also causes then reach nothing.
	GLUT.onMouseButtonDown = function() {};
	GLUT.onMouseButtonUp = function() {};
	GLUT.onMousemove = function() {};

	// Touch.  GLUT's touch handler (registered on the window where the
	// browser knows touch) turned each touch into a mouse event of its own,
	// and called preventDefault in a listener the browser makes passive on
	// the window: every touch logged "Unable to preventDefault inside
	// passive event listener", and the browser took a drag to the left or
	// upwards as a scroll.  Touches are pointers too: they come to the
	// pointer handlers below, and the canvas's touch-action keeps the
	// browser's gestures off it.
	GLUT.touchHandler = function() {};

	// The wheel.  GLUT's handler listens on the window and told the program
	// of every wheel turn anywhere on the page, as buttons 3 and 4, and
	// cancelled it in a listener the browser makes passive there (logging
	// the same error for each turn).  The desktop tells the window of turns
	// over it only; the program does nothing with them, so nothing is
	// cancelled and the page scrolls as it would.
	GLUT.onMouseWheel = function(event) {
		if (event.target !== canvas || !GLUT.mouseFunc)
			return;
		var p = position(event);
		var delta = -Browser.getMouseWheelDelta(event);
		GLUT.saveModifiers(event);
		call(GLUT.mouseFunc, [delta < 0 ? 4 : 3, GLUT_DOWN, p[0], p[1]]);
	};

	// ---- the pointer -----------------------------------------------------

	// The browser must not take a touch on the canvas as a scroll or a zoom
	// (it would cancel the pointer: pointercancel).  Set here, through the
	// element's style, so that it holds for any page the program is in; a
	// strict Content-Security-Policy (style-src 'self') allows it.
	canvas.style.touchAction = 'none';

	// Whether the active pointer's press may be ended for a new press of
	// another pointer: its release was lost.  A new primary pointer of the
	// same kind (a first finger again, the pen again) means the old one is
	// up; so does a capture the canvas took and no longer holds, and a
	// pointer silent for STALE_MS.  Otherwise the new one is a second
	// finger, or a mouse while a finger is down: it does nothing.
	function stale(event) {
		if (event.isPrimary && event.pointerType === activeType)
			return true;
		if (captured && !canvas.hasPointerCapture(active))
			return true;
		return performance.now() - heardAt > STALE_MS;
	}
	var activeType = '';

	// A press: the pointer's first button on the canvas makes it the active
	// pointer and captures it, so that the drag follows it outside the
	// canvas, the frame and the window and ends on its release, as the
	// desktop's pointer grab does.  The canvas takes the focus, as a
	// clicked window does.  preventDefault keeps the browser from starting
	// a text selection or an image drag and from sending the mouse events
	// of the press.
	function onPointerDown(event) {
		if (!GLUT.mouseFunc)
			return;
		if (active !== null && event.pointerId !== active) {
			if (!stale(event))
				return; // a second finger, or another pointer: nothing
			lostRelease();
		}
		var now = heldIn(event.buttons);
		if (!(now & ~held))
			return; // no button the program knows
		event.preventDefault();
		if (document.activeElement !== canvas)
			canvas.focus({ preventScroll: true });
		if (active === null) {
			active = event.pointerId;
			activeType = event.pointerType;
			try {
				canvas.setPointerCapture(event.pointerId);
				captured = canvas.hasPointerCapture(event.pointerId);
			} catch (e) {
				// not capturable (already gone): the moves still come while
				// it is over the canvas, and its end comes as one of the
				// lost releases
			}
		}
		heardAt = performance.now();
		var p = position(event);
		pointerX = p[0];
		pointerY = p[1];
		GLUT.saveModifiers(event);
		follow(now, p, true);
	}

	// The active pointer's buttons now, at p: a button that went up without
	// its pointerup (a release lost: `buttons` says it is no longer down) is
	// released first, where the program last had the pointer; then the
	// motion to p; then the buttons pressed since (a second button of the
	// mouse comes as a move, not as a pointerdown).  Once no button is held
	// the press is over.
	function follow(now, p, fromDown) {
		release(held & ~now, givenX, givenY);
		moveTo(p[0], p[1]);
		press(now & ~held, p[0], p[1]);
		if (!held && !fromDown)
			finish();
	}

	function onPointerMove(event) {
		var p = position(event);
		if (active === null) {
			// A pointer over the canvas with no press of the program's: its
			// position for the keys, and the passive motion callback, as a
			// window gets it while the pointer is over it.
			pointerX = p[0];
			pointerY = p[1];
			if (GLUT.passiveMotionFunc && event.buttons === 0) {
				GLUT.saveModifiers(event);
				call(GLUT.passiveMotionFunc, [p[0], p[1]]);
			}
			return;
		}
		if (event.pointerId !== active)
			return;
		heardAt = performance.now();
		pointerX = p[0];
		pointerY = p[1];
		GLUT.saveModifiers(event);
		follow(heldIn(event.buttons), p, false);
	}

	// A release: the motion to where it happened, then the release there.
	function onPointerUp(event) {
		if (event.pointerId !== active)
			return;
		var p = position(event);
		pointerX = p[0];
		pointerY = p[1];
		GLUT.saveModifiers(event);
		var now = heldIn(event.buttons);
		moveTo(p[0], p[1]);
		release(held & ~now, p[0], p[1]);
		if (!held)
			finish();
	}

	// The releases the page never sees end the drag as lostRelease says:
	// the browser took the pointer (pointercancel), the capture went
	// (lostpointercapture), the window lost the focus (blur: the release
	// may come in another window), the tab was hidden (a tab switch: it may
	// come in another tab).  The one move with no button held is in follow,
	// and a new press of another pointer in onPointerDown (stale).
	function onPointerGone(event) {
		if (event.pointerId === active)
			lostRelease();
	}
	function onVisibility() {
		if (document.hidden)
			lostRelease();
	}

	// The right button does nothing in the program, as on the desktop: the
	// browser's context menu must not open over the canvas either (a
	// release over the menu would choose its first item, and Chromium ends
	// the drag there), nor anywhere during a press of the program's.
	function onContextMenu(event) {
		if (event.target === canvas || active !== null)
			event.preventDefault();
	}

	// ---- the page's buttons ----------------------------------------------

	// Module.pressKey(code): the key of that character code pressed for the
	// program, through its keyboard callback, with no modifier held
	// (glutGetModifiers gives 0) and at the pointer's last position over
	// the canvas: 127 is DEL (delete a point), 27 is ESC (end the program).
	// The page's buttons call it, for the screens that have no such keys;
	// the program then follows the same rules and prints the same lines as
	// for the key.  It is there while the program takes input.
	function pressKey(code) {
		if (!GLUT.keyboardFunc)
			return;
		GLUT.modifiers = 0;
		call(GLUT.keyboardFunc, [code, pointerX, pointerY]);
	}

	// ---- the life cycle --------------------------------------------------

	// Every listener above, on its target; added once the window exists
	// and removed when the program ends, as GLUT does with its own.
	var LISTENERS = [
		[canvas, 'pointerdown', onPointerDown],
		[canvas, 'pointermove', onPointerMove],
		[canvas, 'pointerup', onPointerUp],
		[canvas, 'pointercancel', onPointerGone],
		[canvas, 'lostpointercapture', onPointerGone],
		[window, 'blur', lostRelease],
		[document, 'visibilitychange', onVisibility],
		[window, 'contextmenu', onContextMenu, true],
	];
	return function start() {
		LISTENERS.forEach(function(l) {
			l[0].addEventListener(l[1], l[2], !!l[3]);
		});
		Module['pressKey'] = pressKey;
		__ATEXIT__.push(function() {
			LISTENERS.forEach(function(l) {
				l[0].removeEventListener(l[1], l[2], !!l[3]);
			});
			delete Module['pressKey'];
			active = null;
		});
	};
})();
