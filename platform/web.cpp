/*
 * web.cpp: the platform in a web page, built with Emscripten (3.1.6,
 * Debian's), whose GLUT and GL emulation run over WebGL.  See platform.h.
 *
 * What the page needs, and where it lives:
 *   - a lost WebGL context survived (watchContext, here);
 *   - the view (setPixelView, here): WebGL centres a point on its vertex,
 *     desktop GL on the pixel the vertex falls in;
 *   - the present (showFrame, here): only a flush, over the drawing buffer
 *     the build asks WebGL to keep (-sGL_TESTING in web/CMakeLists.txt);
 *   - the end through Emscripten's forced exit (endProgram, here), and the
 *     runtime kept alive for the callbacks until then (the page);
 *   - DEL, which Emscripten's GLUT reports as special key 111
 *     (isDeleteSpecialKey, here);
 *   - GLU's two strings (gluGetString, here): Emscripten's GLU has no
 *     gluGetString;
 *   - the console lines: descriptor 1 is the page's output
 *     (lines_posix.cpp);
 *   - the keyboard, the pointer and touch as a page needs them
 *     (web/glut_input.js);
 *   - the title: glutCreateWindow ignores it there, as the page has no
 *     window of its own; the page (web/index.html) shows it as its title.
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
	canvas.addEventListener('webglcontextlost', function(event) {
		event.preventDefault();
	}, false);
	canvas.addEventListener('webglcontextrestored', function() {
		if (ABORT) return; /* the program has ended */
		Module.ctx = null; /* else Browser.createContext hands back the old one */
		GLImmediate.lastRenderer = null;
		var attributes = {antialias: false, depth: false, stencil: false, alpha: false};
		if (Browser.createContext(canvas, true, true, attributes))
			_contextRestored();
	}, false);
});
// clang-format on

/* A page has no descriptors to open, no signals and no window-system
 * connection to lose; Emscripten routes standard output and error to the
 * page. */
void prepareProcess() {}

/* The page is the window: its <title> and (the lack of) an icon are the
 * page's own (web/index.html), so nothing is told at run time. */
void decorateWindow() {}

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
}

/* In a web page the runtime stays alive after main for the callbacks, so
 * exit() there would only unwind this callback and the program would go on
 * taking input.  The forced exit ends the runtime: GLUT removes its
 * listeners, and the page learns the status. */
void endProgram()
{
	emscripten_force_exit(0);
}

/* Emscripten's GLUT (3.1.6) reports DEL, and the keypad's Delete with it, as
 * special key 111, never as the character 127: the same command. */
bool isDeleteSpecialKey(int key)
{
	return key == 111;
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
 * The viewport reaches 2 pixels past the drawn part on every side: some
 * WebGL implementations (ANGLE over desktop GL) drop a point whose centre
 * lies outside the viewport, and a marker at x = -1 or y = height (a click
 * on the top row) still shows a pixel row or column inside.  Past the
 * canvas nothing is visible, so the wider viewport shows nothing the
 * desktop does not.  The projection spans exactly as many units as the
 * viewport has pixels, so one unit stays one pixel; if GL's viewport limit
 * is smaller than width + 4, the viewport takes the limit and the
 * projection follows it (the last columns or rows of such a huge canvas
 * then stay undrawn, as past the limit on the desktop). */
void setPixelView(int width, int height)
{
	enum { MARGIN = 2 };
	static GLint limit[2] = {0, 0};
	static bool asked = false;
	if (!asked) {
		glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
		asked = true;
	}
	int viewWidth = width + 2 * MARGIN;
	int viewHeight = height + 2 * MARGIN;
	if (limit[0] > 0 && viewWidth > limit[0])
		viewWidth = limit[0];
	if (limit[1] > 0 && viewHeight > limit[1])
		viewHeight = limit[1];
	glViewport(-MARGIN, -MARGIN, viewWidth, viewHeight);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	double left = -MARGIN - 0.5, bottom = -MARGIN - 0.5;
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
