/*
 * xharness: drive the real orbelanza binary under a private Xvfb.
 *
 * A test starts its own X server (startXServer), maybe a window manager on
 * it (startOpenbox), starts the program on it (startProgram) with standard
 * output and standard error captured through pipes, finds its window by
 * title (inside the manager's frame too), sends real input through XTEST, reads the
 * window back with XGetImage, and stops everything again.  Every process is
 * a Child (child.h: the tests' one way to run a program, which decides how
 * one ended): every wait is bounded; stopProgram and stopXServer kill what
 * is left and reap it, and are safe to call twice; nothing outlives a
 * crashed or timed-out test.
 *
 * Pictures are RGB, top row first, as X delivers them (the in-process
 * tests' GlPicture is GL's, bottom row first).  Pixel comparisons use a color
 * distance, COLOR_TOLERANCE (color_tolerance.h says why).
 *
 * X errors on the harness's connection (for instance a window that went away
 * with its process) are recorded, not fatal: the call that met one reports
 * failure (an empty Picture, false).  Stop the server only with stopXServer,
 * which closes the harness's connection first (Xlib ends a process whose
 * connection breaks).
 *
 * Scene coordinates are the program's: x to the right, y upwards, a press at
 * window (x, y) stores (x, windowHeight - y).  A marker at scene (x, y) covers
 * columns x-1..x+1 and bottom-up rows y-1..y+1, a circle pixel at (x, y)
 * column x and bottom-up row y; bottom-up row b is picture row height-1-b.
 */
#ifndef ORBELANZA_XHARNESS_H
#define ORBELANZA_XHARNESS_H

#include "child.h"
#include "color_tolerance.h"
#include "scene_model.h"

#include <string>
#include <vector>

/* Xlib's types by their own names, without Xlib.h: its macros (None, Bool,
 * Status, True) would clash with the tests' other headers.  A Window is an
 * XID, an unsigned long. */
typedef struct _XDisplay Display;

struct XServer {
	Child process;          /* Xvfb */
	int number = -1;        /* display number */
	std::string name;       /* ":N" */
	std::string tmpDir;     /* private scratch: XKB copy, server log */
	std::string xkbDir;     /* copied XKB data without server keys, or "" */
	Display *dpy = nullptr; /* the harness's own connection */
};

/* Starts Xvfb -noreset on a free display (-displayfd: the server picks the
 * number, so tests can run side by side) with a width x height x depth
 * screen (TrueColor: 24 bits 8/8/8, 16 bits 5/6/5).
 * With serverKeysOff, Xvfb gets a copy of the XKB data in which Ctrl+Alt+Fn
 * are plain keys (so Ctrl+Alt+F4 reaches the client).  False on failure
 * (within timeoutMs); the server is then already stopped. */
bool startXServer(XServer *server, int width = 1280, int height = 1024, bool serverKeysOff = true,
                  int timeoutMs = 10000, int depth = 24);
void stopXServer(XServer *server);

/* A window manager on the server: openbox, with its settings and cache in
 * the server's scratch folder.  startOpenbox waits (within timeoutMs) until
 * it manages the screen (owns the WM_S0 selection); false if it did not.
 * With rules (openbox's <application> elements), its settings are the
 * system's rc.xml (/etc/xdg/openbox/rc.xml: openbox reads no part of a file
 * alone) with the rules added to its <applications>; false too if that
 * file cannot be read or has no such element.
 * stopWindowManager kills and reaps it; safe to call twice.  Stop it before
 * the server. */
struct WindowManager {
	Child process; /* openbox */
};
bool startOpenbox(XServer *server, WindowManager *manager, int timeoutMs = 10000,
                  const std::string &rules = "");
void stopWindowManager(WindowManager *manager);
/* Runs a command (e.g. {"wmctrl", "-c", ...}) on the server's display to
 * its end, within timeoutMs; output captured. */
Child runCommand(XServer *server, const std::vector<std::string> &args, int timeoutMs = 10000);

/* The program: a Child (pid, out, err, and once it ended how: exitedWith,
 * childEnding) with its window. */
struct Program : Child {
	unsigned long window = 0; /* the program's top-level window (Window) */
	Display *dpy = nullptr;   /* the server's harness connection */
};

/* The program under test: $ORBELANZA_BINARY when set (to run the same tests
 * against another build of it), else the orbelanza built next to the tests. */
std::string programPath();

/* Starts `path` (default: programPath()) on the server, with extra
 * environment entries "NAME=value" and an optional command prefix (e.g.
 * {"valgrind", "--error-exitcode=9"}); waits until its window titled
 * "Orbelanza aproximante" is mapped and the "reshape 480x360" line has been
 * read (ended in LF, or in CR LF as a Windows build under Wine ends it).  The first frame may still be on its way: wait for it with
 * waitForPicture.  False on timeout (the process is then stopped). */
bool startProgram(Program *program, XServer *server, const std::vector<std::string> &env = {},
                  const std::vector<std::string> &prefix = {}, const std::string &path = "",
                  int timeoutMs = 15000);
/* Standard descriptors a program can be started without, as the shell's
 * <&-, >&- and 2>&- start it; combine with |. */
enum { CLOSED_STDIN = 1, CLOSED_STDOUT = 2, CLOSED_STDERR = 4 };
/* startProgram with the standard descriptors in `closed` closed (the others
 * as startProgram sets them: stdout and stderr captured, stdin inherited).
 * A closed stream's Fd stays -1 and its text empty; without stdout only the
 * mapped window is waited for, not the reshape line. */
bool startProgramWithout(Program *program, XServer *server, int closed,
                         const std::vector<std::string> &env = {}, int timeoutMs = 15000);
/* Kills (SIGKILL, the whole process group) if still running and reaps;
 * reads what is left of both pipes (finishChild: a program that had not
 * ended by itself is then CHILD_TIMED_OUT). */
void stopProgram(Program *program);
/* Reads whatever stdout and stderr have; returns program->out. */
const std::string &readOutput(Program *program);
/* Waits until program->out contains text at or after offset from, or
 * timeout. */
bool waitForOutput(Program *program, const std::string &text, int timeoutMs = 5000,
                   size_t from = 0);
/* Waits for the process to end, reading its output meanwhile; true if it
 * ended within timeoutMs (exitedWith and childEnding then say how). */
bool waitExit(Program *program, int timeoutMs = 5000);
bool isRunning(Program *program);
/* Sanitizer or valgrind reports in what the program wrote to stderr. */
bool hasSanitizerReport(const Program &program);

/* ---- the window --------------------------------------------------------- */
/* Position on the root window and size; false if the window is gone. */
bool windowGeometry(Program *program, int *x, int *y, int *width, int *height);
std::string windowTitle(Program *program);
/* The program's top-level window as the root sees it: the window itself
 * without a manager, the manager's frame around it with one.  Its id,
 * position on the root and outer size; false if the window is gone. */
bool frameGeometry(Program *program, unsigned long *frame, int *x, int *y, int *width, int *height);
/* The manager's _NET_FRAME_EXTENTS of the program's window: left, right,
 * top, bottom border widths; false if the manager set none. */
bool frameExtents(Program *program, long extents[4]);

/* ---- input (real X events through XTEST), coordinates in the window ---- */
/* Moves the pointer to window position (x, y), which may lie outside the
 * window (during a drag the events still go to it). */
void movePointer(Program *program, int x, int y);
void pressButton(Program *program, int button); /* 1 left, 2 middle, 3 right */
void releaseButton(Program *program, int button);
/* movePointer, press, release. */
void clickAt(Program *program, int x, int y, int button = 1);
/* Presses the modifiers (keysyms, e.g. XK_Alt_L), taps key, releases them in
 * reverse order.  Focuses the window first. */
void tapKey(Program *program, unsigned long keysym,
            const std::vector<unsigned long> &modifiers = {});
/* Whether the lock of lockKeysym (XK_Caps_Lock, XK_Num_Lock) is on at the
 * server: the modifier its key is bound to is locked in the keyboard's
 * state.  False too when the keymap binds the key to no modifier. */
bool lockIsOn(Program *program, unsigned long lockKeysym);
/* Whether a key chord reaches X clients on this server at all: the harness
 * maps a window of its own, focuses it, sends the chord and looks for the
 * key's KeyPress with the modifiers' state bits.  (Ctrl+Alt+Fn are taken by
 * the server unless startXServer ran with serverKeysOff.)  Moves the focus:
 * focus the program again before sending it keys (tapKey does). */
bool chordReachesClients(XServer *server, unsigned long keysym,
                         const std::vector<unsigned long> &modifiers, int timeoutMs = 2000);
/* Resizes the window (no window manager: XResizeWindow) and waits for the
 * "reshape WxH" line (after the output read so far). */
bool resizeWindow(Program *program, int width, int height, int timeoutMs = 5000);
/* Makes the X server process everything sent so far. */
void flushInput(Program *program);
/* Paints the whole window red from the harness's own connection, then asks
 * the server to expose it, so that the program redraws it in full (display:
 * clear, draw the scene).  Only that redraw brings the scene's picture back,
 * so waiting for it afterwards proves the redraw happened. */
void exposeWindow(Program *program);

/* ---- pictures ----------------------------------------------------------- */
/* The window's contents; an empty Picture if it cannot be read. */
Picture grabWindow(Program *program);
/* The width x height part of the window whose top-left pixel is (column,
 * row), rows counted downwards; empty if it cannot be read (a part that
 * reaches outside the window among them). */
Picture grabWindowRegion(Program *program, int column, int row, int width, int height);
Rgb pixelAt(const Picture &picture, int column, int row); /* row top-down */
/* No channel farther apart than tolerance. */
bool sameColor(Rgb a, Rgb b, int tolerance = COLOR_TOLERANCE);

/* Number of pixels farther than tolerance (max channel difference) apart;
 * different sizes count as all differing. */
long countDifferences(const Picture &a, const Picture &b, int tolerance = COLOR_TOLERANCE);
/* Polls grabWindow until it matches expected (no differing pixel), then
 * checks it once more after settleMs; false on timeout.  *last gets the
 * final grab. */
bool waitForPicture(Program *program, const Picture &expected, int timeoutMs = 5000,
                    Picture *last = nullptr, int settleMs = 50);
/* waitForPicture for the part of the window of expected's size whose
 * top-left pixel is (column, row). */
bool waitForRegion(Program *program, const Picture &expected, int column, int row,
                   int timeoutMs = 5000, Picture *last = nullptr, int settleMs = 50);
/* Writes a picture as a binary PPM (for looking at failures). */
void savePPM(const Picture &picture, const std::string &path);

#endif
