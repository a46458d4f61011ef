// The scene's size, the canvas's, and the picture at the screen's pixels,
// for Emscripten 3.1.6's GLUT and Browser (web/CMakeLists.txt stops the
// build on any other version).  What the page and the program say to each
// other through Module is written down once, in web.cpp.
//
// The page's frame is the program's window: its size in scene pixels is
// what reshape gets.  The canvas's backing store is the drawn part of it,
// which is the same unless the frame is larger than the largest drawing
// buffer the browser gives.  Past that a canvas of the frame's size would
// get a smaller drawing buffer, which the browser stretches over the canvas
// (a circle drawn as an ellipse, a click landing away from its point); the
// canvas is capped at the drawing buffer instead, the rest of the frame
// shows the background, and one scene unit stays one pixel, as past GL's
// viewport limit on the desktop.  The drawn part is anchored at the
// bottom-left corner, as GL's viewport is, so a canvas shorter than the
// frame sits at the frame's bottom (the page places it) and a pointer on it
// is that many rows further down the window (web_input.js's position).
//
// Appended to the program's JavaScript (--post-js), it runs before main.

// The largest drawn part, [width, height]: GL's largest viewport and the
// largest drawing buffer, whichever is less, asked of the context once;
// [0, 0] (no limit known) until a context has answered.  A drawing buffer
// of that size may still be refused (Chromium also bounds its area), so
// every resize checks the buffer it got.
var frameBufferLimit = null;
function webFrameLimit() {
	var gl = Module.ctx;
	if (gl && !frameBufferLimit && !gl.isContextLost()) {
		var viewport = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
		var renderbuffer = gl.getParameter(gl.MAX_RENDERBUFFER_SIZE);
		frameBufferLimit = [Math.min(viewport[0], renderbuffer), Math.min(viewport[1], renderbuffer)];
	}
	return frameBufferLimit || [0, 0];
}
function frameDrawnSize(width, height) {
	var limit = webFrameLimit();
	return [limit[0] > 0 ? Math.min(width, limit[0]) : width, limit[1] > 0 ? Math.min(height, limit[1]) : height];
}

// ---- the picture at the screen's pixels ------------------------------------
//
// Each scene pixel is k x k device pixels (the page's k: web/page.js).  A
// canvas of the scene's pixels shown at k times its size is scaled by the
// browser's compositor, which smooths it unless CSS image-rendering says
// otherwise, and WebKit does not honour that for a WebGL canvas (it does
// for a 2D canvas): the picture is blurred.  So where k > 1 the picture is
// shown through a second canvas, a 2D one of the same pixels laid exactly
// over the first (the page's style sheet places both alike and draws this
// one pixelated: class scene-view), into which the WebGL canvas's picture
// is copied pixel for pixel.  It takes no pointer: input still goes to the
// WebGL canvas, under it.  The copy is made once a frame, after the
// presents of that frame (requestAnimationFrame runs before the frame is
// painted), so a present costs no more than before; the copy is of the
// scene's pixels, not the screen's, a k-th of them each way.  Past
// VIEW_MAX_PIXELS (a huge frame) a second copy of the picture would cost
// more memory than it is worth: the WebGL canvas is shown as it is there.
var VIEW_MAX_PIXELS = 4096 * 4096;
var frameScale = 1;
var frameView = null, frameViewContext = null;
var frameCopyQueued = false;

function frameViewWanted() {
	var canvas = Module['canvas'];
	return frameScale > 1 && canvas.width * canvas.height <= VIEW_MAX_PIXELS;
}

// Shows the picture through the view, or through the canvas itself, as the
// size and the scale now ask, and copies the picture over.
function frameFollowScale() {
	var canvas = Module['canvas'];
	if (!frameViewWanted()) {
		if (frameView) {
			frameView.remove();
			frameView = frameViewContext = null;
		}
		return;
	}
	if (!frameView) {
		frameView = document.createElement('canvas');
		frameView.className = 'scene-view';
		frameView.setAttribute('aria-hidden', 'true');
		frameView.style.pointerEvents = 'none';
		canvas.insertAdjacentElement('afterend', frameView);
	}
	if (frameView.width !== canvas.width || frameView.height !== canvas.height || !frameViewContext) {
		frameView.width = canvas.width;
		frameView.height = canvas.height;
		frameViewContext = frameView.getContext('2d', { alpha: false });
	}
	frameCopy();
}

// The WebGL canvas's picture into the view, pixel for pixel.
function frameCopy() {
	frameCopyQueued = false;
	var gl = Module.ctx;
	if (!frameView || !frameViewContext || !gl || gl.isContextLost())
		return; // a lost context has no picture: the view keeps the last one
	frameViewContext.drawImage(Module['canvas'], 0, 0);
}

// After a present (web.cpp's showFrame): the copy, once this frame.
/* exported webFramePresented */
function webFramePresented() {
	if (!frameView || frameCopyQueued)
		return;
	frameCopyQueued = true;
	requestAnimationFrame(frameCopy);
}

Module['showAtDevicePixels'] = function(k) {
	frameScale = Math.max(1, Math.floor(k) || 1);
	frameFollowScale();
};

// At the end GLUT shrinks the canvas to one pixel: the view goes with it,
// and the canvas shows what GLUT leaves, as it did before there was a view.
// The page can no longer size the scene.
__ATEXIT__.push(function() {
	frameScale = 1;
	frameFollowScale();
	delete Module['showAtDevicePixels'];
	delete Module['resizeScene'];
});

// ---- the size ---------------------------------------------------------------

// Sets the canvas's backing store to the drawn part of a width x height
// window and returns it: the drawing buffer's own size where the browser
// gave less than asked.
function frameSetCanvas(width, height) {
	var canvas = Module['canvas'];
	var drawn = frameDrawnSize(width, height);
	if (canvas.width !== drawn[0])
		canvas.width = drawn[0];
	if (canvas.height !== drawn[1])
		canvas.height = drawn[1];
	var gl = Module.ctx;
	if (gl && !gl.isContextLost() &&
		(gl.drawingBufferWidth < drawn[0] || gl.drawingBufferHeight < drawn[1])) {
		drawn = [Math.min(drawn[0], gl.drawingBufferWidth), Math.min(drawn[1], gl.drawingBufferHeight)];
		canvas.width = drawn[0];
		canvas.height = drawn[1];
	}
	Module['sceneWidth'] = width;
	Module['sceneHeight'] = height;
	// The page places the canvas, and tells the scale (showAtDevicePixels).
	if (Module['onSceneSize'])
		Module['onSceneSize'](width, height, drawn[0], drawn[1]);
	return drawn;
}

// Every size the program itself asks for (glutInitWindowSize, and the
// reshape glutMainLoop starts with) goes through Browser.setCanvasSize.
// The page may give less than the first size where it has less room (a
// phone): Module['firstSize'](width, height) says how much.  GLUT's own
// updates (the resize listeners) would hand reshape the canvas's size;
// they get the window's.
// (The page sets the canvas's CSS size itself, in its style sheet: Browser's
// own version, which this replaces, would set a backing store of the
// window's size and remove the canvas's inline CSS size.)
Browser.setCanvasSize = function(width, height, noUpdates) {
	if (Module['firstSize'] && !Module['sceneWidth']) {
		var first = Module['firstSize'](width, height);
		width = first[0];
		height = first[1];
	}
	var canvas = Module['canvas'];
	canvas.widthNative = width;
	canvas.heightNative = height;
	frameSetCanvas(width, height);
	if (!noUpdates)
		frameReshape(width, height);
};

function frameReshape(width, height) {
	Browser.resizeListeners.forEach(function(listener) { listener(width, height); });
}

// The page's frame changed to width x height scene pixels: the canvas
// follows, and reshape gets the frame's size ("reshape WxH" and a redraw).
Module['resizeScene'] = function(width, height) {
	frameSetCanvas(width, height);
	frameReshape(width, height);
};
