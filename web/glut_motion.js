// The motion callback's position, for Emscripten 3.1.6 (web/CMakeLists.txt
// stops the build on any other version; a later one must be checked first).
//
// Its GLUT's mousemove handler (GLUT.onMousemove, src/library_glut.js)
// reads the pointer's new position and then calls the motion callbacks with
// the one before it, so every drag step lands where the previous event was
// and a drag ends one event short.  This replaces that handler, and only it,
// before glutInit registers it: the same code with the new position.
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
		getWasmTableEntry(GLUT.passiveMotionFunc)(newX, newY);
	} else if (GLUT.buttons != 0 && GLUT.motionFunc) {
		event.preventDefault();
		GLUT.saveModifiers(event);
		getWasmTableEntry(GLUT.motionFunc)(newX, newY);
	}
};
