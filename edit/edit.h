/*
 * edit: the scene state, its drawing, and the editing callbacks.
 *
 * The scene is a set of globals that lives for the whole run (below).  The
 * picture is kept up to date without clearing: every change goes through the
 * edit cycle,
 *
 *     drawScene(true)      erase: retrace the last picture in the background
 *     change               add, move or delete a point (the caller's part)
 *     refit()              fit the circle again when three or more points
 *     drawScene(false)     draw the new picture in the point colour
 *     present              show the back buffer where the erase or the
 *                          draw touched it
 *
 * so an edit costs only the pixels of the scene, not the window: the present
 * copies the union of the bounds of the scene erased and of the scene drawn
 * (each marker's square, the circle's bounding square inside its clip
 * rectangle), cut to the drawn part of the window.  Only the
 * display callback clears, and it redraws the scene in full.
 *
 * All of it runs on the GLUT event thread, inside callbacks, which never
 * overlap: nothing is locked.  Coordinates are window pixels with the origin
 * at the bottom-left corner and y upwards; one GL unit is one pixel.
 *
 * The drag has no variable of its own: a drag is on exactly while motion is
 * GLUT's motion callback.  mouse installs it on a press that picks a point
 * and removes it on every other press and on the release.
 *
 * Invariants, between callbacks (checked with assert where cheap, in the
 * builds that keep asserts):
 *   - 0 <= pointCount <= MAX_POINTS, and -1 <= selectedPoint <= pointCount
 *     with selectedPoint < MAX_POINTS; during a drag selectedPoint >= 0.
 *     After a delete selectedPoint is the index the deleted point had, which
 *     may equal pointCount.
 *   - Every stored coordinate is a whole number (x a window column, y the
 *     window height minus a window row), so the int conversions of drawing
 *     are exact.
 *   - center and radius are the last successful fit, of the points as they
 *     were then: a fit that fails changes neither.  fitted is false until
 *     the first success and true from then on; before it, center and
 *     radius hold their start values, (0, 0) and 0, which describe no
 *     circle and are never drawn.  The circle is drawn from them whenever
 *     fitted is true and there are three or more points.
 *   - drawnClip is the rectangle, in scene pixels, that the last
 *     drawScene(false) clipped the circle to: the drawn part (viewSize) then,
 *     plus one pixel each side, which the erase retraces.  Before the first
 *     draw it is the one of the initial size.
 *   - Once display has run after the last reshape, the back buffer holds the
 *     picture drawScene(false) last drew over the background, which is what
 *     a full redraw of the current state would give, and the front buffer a
 *     copy of it.  Each edit changes the back buffer only inside the part it
 *     presents, so the front stays a copy.  Only the window system spoils
 *     the front (an expose, a new size), and the display callback then
 *     redraws and presents the whole drawn part.
 */
#ifndef ORBELANZA_EDIT_H
#define ORBELANZA_EDIT_H

/* raster.h's rectangle of whole pixels, bounds included (left, bottom,
 * right, top).  Declared only: edit uses raster privately, and a user of
 * drawnClip's bounds includes raster.h. */
struct PixelRect;

/* A point of the scene; x then y, nothing else.  The point array is read by
 * the fit as a flat array x0, y0, x1, y1, ... so this layout is binding.
 * Stored coordinates are always whole numbers (they come from mouse
 * positions), so converting them back to int is exact. */
struct Point {
	double x;
	double y;
};

/* Red, green, blue, alpha, for glColor4fv.  Blending is never enabled, so
 * alpha has no visible effect. */
struct Color {
	float r, g, b, a;
};

enum {
	MAX_POINTS = 500,    /* room in points[] */
	PICK_DISTANCE = 5,   /* a press picks a point within this city-block
	                        distance, in whole pixels */
	INITIAL_WIDTH = 480, /* the window's size at start-up, pixels */
	INITIAL_HEIGHT = 360,
};

/* ---- the scene state -------------------------------------------------- */
extern int windowWidth;          /* drawable width, pixels; follows reshape   */
extern int windowHeight;         /* drawable height, pixels; follows reshape  */
extern int selectedPoint;        /* picked index, -1 for none (invariants)    */
extern Color backgroundColor;    /* clear colour; the scene is erased in it   */
extern Color pointColor;         /* markers and circle                        */
extern bool viewportValid;       /* window has non-zero size: display draws   */
extern bool verbose;             /* start-up report, reshape line, GL errors  */
extern bool fitted;              /* a fit has succeeded; none drawn before it */
extern double center[2];         /* centre of the last successful fit, pixels */
extern double radius;            /* radius of the last successful fit, pixels */
extern Point points[MAX_POINTS]; /* the points, in the order added            */
extern int pointCount;           /* points in use: points[0 .. pointCount-1]  */
extern short modifiers;          /* GLUT_ACTIVE_* mask the keys last read     */
extern PixelRect drawnClip;      /* circle's last clip rectangle (invariants) */

/* Every global above back to the value it starts the process with (each
 * one's start value is written once, in scene.cpp).  The program never
 * calls it; the in-process tests start each case from it.  GLUT's state
 * (the motion callback of a drag) is not the scene's: it stays. */
void resetScene();

/* ---- drawing ------------------------------------------------------------ */

/* The part of the window that GL draws, anchored at the bottom-left corner:
 * windowWidth x windowHeight, each capped at GL's largest viewport
 * (the platform's viewLimit; 16384 on Mesa's llvmpipe).  Viewport,
 * projection, the circle's clip rectangle and the present all cover this
 * part, so one unit stays one pixel there; the window beyond it stays
 * undrawn.  Needs the GL context current. */
void viewSize(int *width, int *height);

/* A point marker (a GL point of size 3) centred on pixel (x, y), in
 * backgroundColor when erase is true, else pointColor.  Leaves point size 1
 * and the current colour at the marker's colour. */
void drawPoint(int x, int y, bool erase);

/* Every marker in index order, then, with three or more points once a fit
 * has succeeded (fitted), the circle of the last successful fit (centre and
 * radius rounded with roundToInt64), in the colour the markers set.  Until
 * the first success (say, three points on one line) no circle is drawn.
 * With no points nothing is called at all.
 *
 * The circle is drawn clipped: only the pixels of its walk that reach the
 * window (with a margin of one pixel) are sent, so the cost does not grow
 * with the radius.  drawScene(false) remembers the rectangle it used, and
 * drawScene(true) erases with that remembered rectangle, so an erase retraces
 * exactly the pixels the previous drawing set even if the window changed
 * size in between.  A fitted centre or radius that is not finite, or beyond
 * 2^53 in magnitude, draws no circle (no integer circle describes it). */
void drawScene(bool erase);

/* Show what was drawn into the back buffer, all of the drawn part
 * (viewSize), and keep it there: the edit cycle draws over the last
 * picture, so the back buffer must still hold it afterwards, which a true
 * swap does not promise (it may leave the back buffer undefined or holding
 * an older frame).  The back buffer is copied to the front instead of
 * swapped.  Changes no matrix, colour or point size.  display presents so;
 * the edit cycle presents only the part it changed, in the same way.
 *
 * The system's part is the platform's showFrame: a copy on the desktops, a
 * flush in a web page, which keeps its one drawing buffer between
 * frames.
 *
 * Its GL calls are in the list of bench/gl_switch.h (the drag benchmark
 * times them apart): a GL function it starts to call goes there too, or
 * the benchmark's self-check in the test suite fails. */
void presentFrame();

/* ---- the edit cycle ---------------------------------------------------- */

/* A change to the points, made in the middle of the edit cycle. */
typedef void (*SceneChange)(double x, double y);

/* Erase, change(x, y), refit, draw, present.  Never clears and never asks
 * for a redisplay. */
void editCycle(SceneChange change, double x, double y);

/* With more than two points, fit the circle to all of them; on success
 * center and radius take the fit and fitted becomes true, on failure all
 * three keep what they had.  With two or fewer, no fit runs. */
void refit();

/* ---- input callbacks --------------------------------------------------- */

/* Left press near a point (city-block <= PICK_DISTANCE, first in index
 * order) picks it and starts a drag; elsewhere adds a point, unless all
 * MAX_POINTS are in use (then nothing is added).  Every left press drops
 * the pick first, that one too: a DEL after it deletes the last point.
 * Left release ends a drag.
 * Other buttons do nothing.  Window y counts downwards; the scene's y is
 * windowHeight - y, so the top row is windowHeight and the bottom row 1. */
void mouse(int button, int state, int x, int y);
/* During a drag: moves the picked point to the pointer, unchecked (positions
 * past the window edge are stored as they come). */
void motion(int x, int y);

/* ESC with no modifier ends the process (exit 0).  DEL deletes the picked
 * point, or the last point when none is picked, and prints
 * "Borrado el punto N" with the index it had; with no points it does
 * nothing.  Every other key does nothing. */
void keyboard(unsigned char key, int x, int y);
/* Alt+F4, with no other modifier, ends the process (exit 0); every other
 * special key does nothing.  (DEL is the character 127 on every system: a
 * web page's input hands it to keyboard as that.) */
void special(int key, int x, int y);

/* ---- console lines ------------------------------------------------------ */

/* Every line (the deletion line here, app's reports) goes through the
 * platform's writeLine (platform.h), whole and in order. */

/* ---- the readout --------------------------------------------------------- */

/* What sceneReadoutCircle says of the circle. */
enum {
	SCENE_READOUT_NONE = 0,      /* fewer than three points, never fitted */
	SCENE_READOUT_FITTED = 1,    /* the circle drawn is the fit of the points now */
	SCENE_READOUT_NONE_LINE = 2, /* three or more points on one line, never fitted */
	SCENE_READOUT_KEPT_LINE = 3, /* the points now lie on one line: the last circle stays */
	SCENE_READOUT_KEPT_FEW = 4,  /* fewer than three points after a fit: none drawn */
};

/* The scene's state for a readout in words, read only (C names: the web
 * build exports them to its page, web/CMakeLists.txt).  The point count;
 * the picked index, or -1 when none is (a delete may leave selectedPoint at
 * an index with no point: that is none); the circle's case above, the fit
 * of the current points run again into scratch variables (fitSphere is
 * deterministic, so a failure there is the one that kept the last circle);
 * and the last successful fit's centre and radius in scene pixels (x from
 * the left, y up from the bottom), which mean a circle only in the FITTED
 * and KEPT_LINE cases. */
extern "C" {
int sceneReadoutPointCount();
int sceneReadoutPicked();
int sceneReadoutCircle();
double sceneReadoutCenterX();
double sceneReadoutCenterY();
double sceneReadoutRadius();
}

#endif
