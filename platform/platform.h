/*
 * platform: everything that differs between the systems the program runs
 * on, behind this one header.  The shell (app/) and the scene (edit/) call
 * these functions and are the same code everywhere; this folder calls
 * neither of them, and knows nothing of the scene: what it must do to the
 * scene (redraw it after a lost GL context) it does through a function it
 * is handed.
 *
 * Each system has one source file, and the build compiles exactly one of
 * them, with the shared files its family needs:
 *
 *   posix.cpp      Linux and other X11 systems, and macOS: the standard
 *                  descriptors, SIGPIPE, and (X11 only) the handler for a
 *                  lost X connection and the window's class hint and icon
 *                  (window_icon.h); with desktop.cpp and lines_posix.cpp
 *   windows.cpp    Windows: DISPLAY kept from freeglut, lines through the
 *                  C runtime (CR LF); the icon and version come from the
 *                  .exe's resources; with desktop.cpp
 *   web.cpp        a web page (Emscripten 3.1.6, WebGL): a lost context,
 *                  the present, the end, the view, its limit and GLU's
 *                  strings, and the page's contract with the program;
 *                  with web_input.js (the keys and the pointer) and
 *                  web_frame.js (the canvas's size), and lines_posix.cpp
 *
 *   desktop.cpp      what both desktops share: the present, the end, the
 *                    view and its limit
 *   lines_posix.cpp  writeLine straight to descriptor 1 (POSIX and the web,
 *                    whose descriptor 1 is the page's output)
 *   graphics.h       GL, GLU and GLUT, as the system spells their headers
 *
 * The functions, and who differs:
 *
 *   prepareProcess    POSIX: descriptors, SIGPIPE, X's lost-connection
 *                     handler; Windows: DISPLAY; web: nothing
 *   decorateWindow    X11: class hint and icon (before the map), the key
 *                     events' watch; web: the canvas's pointer and key
 *                     listeners; macOS, Windows: nothing
 *   watchContext      web: survives a lost WebGL context; desktops: nothing
 *   writeLine         POSIX and web: descriptor 1; Windows: the C runtime
 *   showFrame         desktops: copy a rectangle back to front; web: flush
 *   endProgram        desktops: exit(0); web: Emscripten's forced exit
 *   modifierKeys      X11: GLUT's mask of the event, its Lock bit taken out
 *                     as the event arrives; Windows: the keys' own state;
 *                     macOS, web: GLUT's mask
 *   setPixelView      desktops: the plain view; web: shifted by half a pixel
 *   viewLimit         desktops: GL's largest viewport; web: that, and the
 *                     largest drawing buffer
 *   USAGE_GLUT, USAGE_MORE  the --help text's two per-system paragraphs
 *
 * The system is chosen by the compiler's own names (_WIN32, __APPLE__,
 * __EMSCRIPTEN__) and the build (platform/CMakeLists.txt); no file outside
 * this folder tests them.  What other files do test are switches of the
 * build's form, not of the system, and they stay where they act:
 * ORBELANZA_PORTABLE and __SIZEOF_INT128__ (raster.cpp's 128-bit squares),
 * ORBELANZA_PORTABLE and __GNUC__ (fit.cpp's vector sums), the
 * floating-point guards __FAST_MATH__, FLT_EVAL_METHOD and __clang__'s
 * FP_CONTRACT (fit.cpp), ORBELANZA_VERSION (main.cpp's --version) and NDEBUG
 * (asserts).
 */
#ifndef ORBELANZA_PLATFORM_H
#define ORBELANZA_PLATFORM_H

/* ---- the process and the window ------------------------------------------ */

/* Everything the process needs before GLUT opens its connection to the
 * window system.  Called by main, after --help and --version, before
 * glutInit. */
void prepareProcess();

/* What the window system is told about the window beyond its title, so
 * that a desktop can match it to its desktop entry and show its icon: on
 * X11 the WM_CLASS hint (instance "orbelanza", class "Orbelanza", the
 * entry's StartupWMClass) and _NET_WM_ICON, the 48x48 icon of
 * desktop/orbelanza.png, both set before the window is first mapped (see
 * posix.cpp: glutCreateWindow maps it); and on X11 the watch on key events
 * that modifierKeys needs.  In a web page, whose window is the page's
 * canvas, the canvas's own pointer and key listeners are added here, once
 * the window exists, and removed when the program ends, as GLUT does with
 * its own.  Called by init right after glutCreateWindow, with the new
 * window's GL context current, before any input callback. */
void decorateWindow();

/* The GL context can be taken away and given back fresh (a web page's
 * WebGL context, when the browser's GPU process restarts): everything GL
 * held is gone then.  Once it is back, restore is called, with the new
 * context current, to set up the program's own GL state again and redraw.
 * On the desktops a context is never lost, and restore is never called.
 * Called by init, after decorateWindow. */
void watchContext(void (*restore)());

/* ---- console lines -------------------------------------------------------- */

/* Writes text and a newline to standard output as one line: every line the
 * running program prints goes through here (app's reports and edit's
 * deletion line; --help and --version, answered before, are main's), so
 * that each one is written whole and in order.  A line that the descriptor
 * cannot take at once (a full pipe set non-blocking) is waited for, as a
 * blocking write would be: the program waits with it.  A line that fails
 * for good (a closed pipe, a full disk) is lost, and the next line is tried
 * afresh.  On Windows it goes through the C runtime's stdout in text mode
 * (CR LF). */
void writeLine(const char *text);
/* Where writeLine's lines go instead, when set (null, the default, is
 * standard output): for a caller that runs the edit cycle for itself and
 * wants its own output clean of the program's lines, such as the drag
 * benchmarks (bench/drag_bench.cpp, bench/web/edit_cycle_bench.cpp), which
 * delete a point after every timed click.  It stays in this header, though
 * the program never sets it, because the line writer is each system's own
 * (descriptor 1, the C runtime): a hook outside it would need a second
 * writer per system, or the benchmarks' output mixed with the program's. */
extern void (*lineSink)(const char *text);

/* ---- drawing -------------------------------------------------------------- */

/* The system's part of the present (edit's presentFrame and edit cycle):
 * make what was drawn into the back buffer the picture, over the rectangle
 * of width x height pixels whose bottom-left pixel is (x, y), inside the
 * drawn part of the window, and keep it in the back buffer too, for the
 * next edit to draw over.  The desktops copy that rectangle of the back
 * buffer to the front, from raster position (x, y) under the
 * one-unit-per-pixel projection, then flush: a swap would not promise to
 * keep the back buffer, and would cost the whole window.  A web page has
 * one drawing buffer, kept between frames, which the browser shows after
 * each callback: a flush is all it needs, whatever the rectangle.  Changes
 * no matrix, colour or point size. */
void showFrame(int x, int y, int width, int height);

/* The largest drawn part GL can give, width x height pixels, asked of GL
 * once (the first call, with the context current) and kept: GL's largest
 * viewport, and in a web page also the largest drawing buffer (a larger
 * canvas would get a smaller buffer, stretched over it).  0 where GL gave
 * no answer: no limit known.  edit's viewSize caps the window at it, and a
 * web page's canvas is capped at it too. */
void viewLimit(int *width, int *height);

/* Viewport and projection for a drawn part of width x height pixels (both
 * non-zero): one unit per pixel, origin at the bottom-left corner, y up,
 * every GL point on the pixels desktop GL gives it.  Leaves GL_PROJECTION
 * as the current matrix mode. */
void setPixelView(int width, int height);

/* ---- the keys ------------------------------------------------------------- */

/* Ends the process with status 0 (ESC, Alt+F4); in a web page, the
 * program's run time (the tab stays).  Does not return. */
void endProgram();

/* Which of Shift, Ctrl and Alt were held down at the key event being
 * handled, as GLUT_ACTIVE_SHIFT, GLUT_ACTIVE_CTRL and GLUT_ACTIVE_ALT:
 * these three are the modifier keys, and nothing else counts, neither a
 * lock that is on (Caps Lock, Num Lock, Scroll Lock) nor a Windows or
 * Super key.  Each system's GLUT counts some of those as well (freeglut on
 * X11 Caps Lock as Shift and Num Lock as a fourth bit; on Windows the
 * Windows key); each system translates its own state here, once.  Valid
 * only inside GLUT's keyboard and special callbacks, as glutGetModifiers
 * is. */
int modifierKeys();

/* ---- --help --------------------------------------------------------------- */

/* The usage text's two paragraphs that differ per system, each ending in a
 * newline: what the system's GLUT takes of the command line, and where the
 * full description is. */
extern const char USAGE_GLUT[];
extern const char USAGE_MORE[];

#endif
