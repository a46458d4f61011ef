// The scene's size and the canvas's, for Emscripten 3.1.6's GLUT and
// Browser (web/CMakeLists.txt stops the build on any other version).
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
// is that many rows further down the window (glut_input.js's position).
//
// Appended to the program's JavaScript (--post-js), it runs before main.

// The largest drawing buffer, [width, height], asked of the context once;
// null until a context exists.  A drawing buffer of that size may still be
// refused (Chromium also bounds its area), so every resize checks the
// buffer it got.
var frameBufferLimit = null;
function frameDrawnSize(width, height) {
	var gl = Module.ctx;
	if (gl && !frameBufferLimit && !gl.isContextLost()) {
		var viewport = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
		var renderbuffer = gl.getParameter(gl.MAX_RENDERBUFFER_SIZE);
		frameBufferLimit = [Math.min(viewport[0], renderbuffer), Math.min(viewport[1], renderbuffer)];
	}
	if (!frameBufferLimit) return [width, height];
	return [Math.min(width, frameBufferLimit[0]), Math.min(height, frameBufferLimit[1])];
}

// Sets the canvas's backing store to the drawn part of a width x height
// window and returns it: the drawing buffer's own size where the browser
// gave less than asked.
function frameSetCanvas(width, height) {
	var canvas = Module['canvas'];
	var drawn = frameDrawnSize(width, height);
	if (canvas.width != drawn[0]) canvas.width = drawn[0];
	if (canvas.height != drawn[1]) canvas.height = drawn[1];
	var gl = Module.ctx;
	if (gl && !gl.isContextLost() &&
	    (gl.drawingBufferWidth < drawn[0] || gl.drawingBufferHeight < drawn[1])) {
		drawn = [Math.min(drawn[0], gl.drawingBufferWidth), Math.min(drawn[1], gl.drawingBufferHeight)];
		canvas.width = drawn[0];
		canvas.height = drawn[1];
	}
	Module['sceneWidth'] = width;
	Module['sceneHeight'] = height;
	if (Module['onSceneSize']) Module['onSceneSize'](width, height, drawn[0], drawn[1]);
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
Browser.setCanvasSize = function (width, height, noUpdates) {
	if (Module['firstSize'] && !Module['sceneWidth']) {
		var first = Module['firstSize'](width, height);
		width = first[0];
		height = first[1];
	}
	var canvas = Module['canvas'];
	canvas.widthNative = width;
	canvas.heightNative = height;
	frameSetCanvas(width, height);
	if (!noUpdates) frameReshape(width, height);
};

function frameReshape(width, height) {
	Browser.resizeListeners.forEach(function (listener) { listener(width, height); });
}

// The page's frame changed to width x height scene pixels: the canvas
// follows, and reshape gets the frame's size ("reshape WxH" and a redraw).
Module['resizeScene'] = function (width, height) {
	frameSetCanvas(width, height);
	frameReshape(width, height);
};
