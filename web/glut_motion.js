// The motion callback's position, for Emscripten 3.1.6 (web/CMakeLists.txt
// stops the build on any other version; a later one must be checked first).
//
// Its GLUT's mousemove handler (GLUT.onMousemove, src/library_glut.js)
// reads the pointer's new position and then calls the motion callbacks with
// the one before it, so every drag step lands where the previous event was
// and a drag ends one event short.  This replaces that handler, and only it,
// before glutInit registers it: the same code with the new position.
//
// The position handed over is also the pixel the pointer is in (Math.floor):
// GLUT's pointer position is a fraction of a pixel wherever the device pixel
// ratio is not 1, and passed as it is it would be truncated toward zero, so
// a pointer half a pixel left of or above the canvas during a drag (as a
// desktop's pointer grab reports it: column or row -1) would land on 0.
// Appended to the program's JavaScript (--post-js), it runs before main.
GLUT.onMousemove = function (event) {
	var lastX = Browser.mouseX;
	var lastY = Browser.mouseY;
	Browser.calculateMouseEvent(event);
	var newX = Browser.mouseX;
	var newY = Browser.mouseY;
	if (newX == lastX && newY == lastY) return;

	if (GLUT.buttons == 0 && event.target == Module['canvas'] && GLUT.passiveMotionFunc) {
		event.preventDefault();
		GLUT.saveModifiers(event);
		getWasmTableEntry(GLUT.passiveMotionFunc)(Math.floor(newX), Math.floor(newY));
	} else if (GLUT.buttons != 0 && GLUT.motionFunc) {
		event.preventDefault();
		GLUT.saveModifiers(event);
		getWasmTableEntry(GLUT.motionFunc)(Math.floor(newX), Math.floor(newY));
	}
};

// A key handed to the program by the page (its "Delete point" and "End"
// buttons): the keyboard callback with that character, no modifiers held,
// and the pointer where GLUT last saw it, as a key press would give it.
Module['pressKey'] = function (code) {
	if (!GLUT.keyboardFunc) return;
	GLUT.modifiers = 0;
	getWasmTableEntry(GLUT.keyboardFunc)(code, Math.floor(Browser.mouseX), Math.floor(Browser.mouseY));
};
