/*
 * web.cpp: the platform in a web page, built with Emscripten (3.1.6,
 * Debian's), whose GLUT and GL emulation run over WebGL.  See platform.h.
 *
 * What the page needs, and where it lives:
 *   - a lost WebGL context survived (watchContext, here);
 *   - the view and its limit (setPixelView, viewLimit, here): WebGL centres
 *     a point on its vertex, desktop GL on the pixel the vertex falls in;
 *   - the present (showFrame, here): a flush, over the drawing buffer the
 *     build asks WebGL to keep (-sGL_TESTING in web/CMakeLists.txt), and
 *     the picture shown at the screen's own pixels (web_frame.js);
 *   - the end through Emscripten's forced exit (endProgram, here), and the
 *     runtime kept alive for the callbacks until then (the page);
 *   - the keyboard, the pointer and touch as a page needs them, DEL given
 *     as the character 127 (web_input.js), listening from decorateWindow
 *     until the end;
 *   - the canvas's size, the drawing buffer's limit and the picture at
 *     device pixels (web_frame.js);
 *   - GLU's two strings (gluGetString, here): Emscripten's GLU has no
 *     gluGetString;
 *   - the console lines: descriptor 1 is the page's output
 *     (lines_posix.cpp);
 *   - the title: glutCreateWindow ignores it there, as the page has no
 *     window of its own; the page (web/index.html) shows it as its title.
 *
 * ---- the page and the program: Module ----------------------------------
 *
 * The page (web/page.js) and the program (this folder's three files, linked
 * into orbelanza.js) meet in one object, Module, and nowhere else.  This is
 * the whole of it; each side's code points here.
 *
 * The page sets, before it loads orbelanza.js (Emscripten's own names:
 * canvas, print, printErr, noExitRuntime, postRun, onExit, onAbort,
 * instantiateWasm; and these):
 *   firstSize(width, height) -> [width, height]
 *       the first size the page has room for, asked once, for the
 *       program's glutInitWindowSize (web_frame.js)
 *   onSceneSize(width, height, drawnWidth, drawnHeight)
 *       told every size the window gets, in scene pixels, and its drawn
 *       part (the canvas's backing store: less only past the largest
 *       drawing buffer); the page sizes and places the canvas by it
 *
 * The program sets, as orbelanza.js loads (before main):
 *   resizeScene(width, height)
 *       the page's frame is now width x height scene pixels: the canvas
 *       follows, and reshape gets the size ("reshape WxH", a redraw)
 *   sceneWidth, sceneHeight
 *       the window's size in scene pixels, as reshape last got it
 *       (undefined until the first size)
 *   showAtDevicePixels(k)
 *       each scene pixel is k x k device pixels: the picture is shown at
 *       that scale (web_frame.js); the page tells it at the start and at
 *       every new device pixel ratio
 *   pressKey(code)
 *       the key of that character for the keyboard callback (127 DEL,
 *       27 ESC), for the page's buttons; there from the window's creation
 *       until the program ends
 * and exports the scene's readout (edit.h): _sceneReadoutPointCount,
 * _sceneReadoutPicked, _sceneReadoutCircle, _sceneReadoutCenterX,
 * _sceneReadoutCenterY, _sceneReadoutRadius (web/CMakeLists.txt).
 * Emscripten sets Module.ctx, the WebGL context, which the page reads to
 * know whether it has one.
 */
#include "platform.h"

#include "graphics.h"

#include <emscripten.h>

/* ---- a lost WebGL context ------------------------------------------------ */

/* The browser may take the GL context away (its GPU process restarting, a
 * driver reset, too many contexts) and give a fresh one back.  Everything
 * GL held is gone then: Emscripten's emulation objects, the clear colour,
 * the viewport, the picture.  What the program set itself, and the
 * picture, are the program's to give again (the function init hands to
 * watchContext): the scene lives outside GL. */
static void (*restoreProgram)() = nullptr;

/* Called by the page's listener once the context is back and Emscripten's
 * GL has been set up on it again. */
extern "C" EMSCRIPTEN_KEEPALIVE void contextRestored()
{
	if (restoreProgram)
		restoreProgram();
}

/* Without preventDefault on its loss the browser never gives a context
 * back.  When it does, Emscripten's GL is set up on it as glutCreateWindow
 * first did (its context attributes: the window asks for no alpha, depth,
 * stencil or multisampling), which gives its emulation new buffers and
 * shaders, and the program's own state follows (contextRestored).  The page
 * says what is happening meanwhile.  (JavaScript: clang-format would break
 * it apart.) */
// clang-format off
EM_JS(void, listenForContext, (), {
	var canvas = Module['canvas'];
	function lost(event) { event.preventDefault(); }
	function restored() {
		if (ABORT) return; /* the program has failed */
		Module.ctx = null; /* else Browser.createContext hands back the old one */
		GLImmediate.lastRenderer = null;
		var attributes = {antialias: false, depth: false, stencil: false, alpha: false};
		if (Browser.createContext(canvas, true, true, attributes))
			_contextRestored();
	}
	canvas.addEventListener('webglcontextlost', lost, false);
	canvas.addEventListener('webglcontextrestored', restored, false);
	/* Removed at the end, as GLUT removes its own listeners. */
	__ATEXIT__.push(function() {
		canvas.removeEventListener('webglcontextlost', lost, false);
		canvas.removeEventListener('webglcontextrestored', restored, false);
	});
});

/* The canvas's input listeners (web_input.js), added now that the window
 * exists and removed at the end. */
EM_JS(void, listenForInput, (), { webInputStart(); });

/* The picture after a present, shown at the screen's pixels (web_frame.js). */
EM_JS(void, framePresented, (), { webFramePresented(); });

/* The largest drawn part (web_frame.js asks the context once). */
EM_JS(int, frameLimitWidth, (), { return webFrameLimit()[0]; });
EM_JS(int, frameLimitHeight, (), { return webFrameLimit()[1]; });
// clang-format on

/* A page has no descriptors to open, no signals and no window-system
 * connection to lose; Emscripten routes standard output and error to the
 * page. */
void prepareProcess() {}

/* The page is the window: its <title> and (the lack of) an icon are the
 * page's own (web/index.html), so nothing is told at run time.  The
 * canvas's input starts here (platform.h). */
void decorateWindow()
{
	listenForInput();
}

void watchContext(void (*restore)())
{
	restoreProgram = restore;
	listenForContext();
}

/* In a web page there is one drawing buffer, kept between frames (the build
 * asks WebGL to preserve it), and the browser shows it after each callback:
 * what was drawn is already the picture, and it stays for the next edit.  A
 * flush is all a present is.  (GL's emulation there has no front buffer to
 * copy to: glDrawBuffer throws.) */
void showFrame(int, int, int, int)
{
	glFlush();
	framePresented();
}

/* In a web page the runtime stays alive after main for the callbacks, so
 * exit() there would only unwind this callback and the program would go on
 * taking input.  The forced exit ends the runtime: GLUT removes its
 * listeners, and the page learns the status. */
void endProgram()
{
	emscripten_force_exit(0);
}

/* The smaller of GL's largest viewport and the largest drawing buffer,
 * asked once by web_frame.js, which caps the canvas at it; 0 each way
 * until a context has answered. */
void viewLimit(int *width, int *height)
{
	*width = frameLimitWidth();
	*height = frameLimitHeight();
}

/* Desktop GL lights, for a point of odd size s at window position (X, Y),
 * the s x s pixels centred on pixel (floor X, floor Y): a marker at whole
 * vertex (x, y) covers x-1 .. x+1, and the circle's size-1 points pixel
 * (x, y).  WebGL draws the point as a square centred on (X, Y) itself, so
 * at whole positions everything would land one pixel down and to the left.
 * Half a pixel added to every position puts the square's centre in the
 * middle of the desktop's pixel: the projection's left and bottom edges are
 * at -2.5 instead of 0.
 *
 * The viewport reaches 2 pixels past the drawn part on every side:
 * some WebGL implementations (ANGLE over desktop GL) drop a point whose
 * centre lies outside the viewport, and a marker at x = -1 or y = height
 * (a click on the top row) still shows a pixel row or column inside.  Past
 * the canvas nothing is visible, so the wider viewport shows nothing the
 * desktop does not.  The projection spans exactly as many units as the
 * viewport has pixels, so one unit stays one pixel.  Where GL's viewport
 * limit leaves less than those 2 pixels (a drawn part at or near the
 * limit: the canvas is capped there), the margin shrinks alike on both
 * sides, to none at the limit: the viewport must cover the whole drawn
 * part, or its last rows and columns would never be drawn. */
void setPixelView(int width, int height)
{
	enum { MARGIN = 2 };
	int limit[2];
	viewLimit(&limit[0], &limit[1]);
	int marginX = MARGIN, marginY = MARGIN;
	if (limit[0] > 0 && width + 2 * marginX > limit[0])
		marginX = limit[0] > width ? (limit[0] - width) / 2 : 0;
	if (limit[1] > 0 && height + 2 * marginY > limit[1])
		marginY = limit[1] > height ? (limit[1] - height) / 2 : 0;
	int viewWidth = width + 2 * marginX;
	int viewHeight = height + 2 * marginY;
	glViewport(-marginX, -marginY, viewWidth, viewHeight);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	double left = -marginX - 0.5, bottom = -marginY - 0.5;
	glOrtho(left, left + viewWidth, bottom, bottom + viewHeight, -1.0, 1.0);
}

/* Emscripten's GLU is a handful of GLU 1.3's matrix functions inside its GL
 * emulation, with no strings of its own.  The report's two GLU lines say
 * what it is: the interface version the program is written to, and no
 * extensions.  Any other name has no string, as in GLU. */
const GLubyte *gluGetString(GLenum name)
{
	static const GLubyte version[] = "1.3 (Emscripten)";
	static const GLubyte extensions[] = "";
	switch (name) {
	case GLU_VERSION: return version;
	case GLU_EXTENSIONS: return extensions;
	default: return nullptr;
	}
}

/* A page has no command line, so --help is never asked for there; should it
 * be, the text says what holds: the page's GLUT takes no option. */
const char USAGE_GLUT[] = "Every other argument is ignored: the web version's GLUT takes none.\n";
const char USAGE_MORE[] = "docs/web.md, in the sources, says it all.\n";

/* Emscripten's GLUT reads Shift, Ctrl and Alt from the DOM event; a lock
 * is not among them. */
int modifierKeys()
{
	return glutGetModifiers();
}
