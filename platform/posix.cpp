/*
 * posix.cpp: the platform on POSIX systems, X11 and macOS.  See platform.h.
 */
#include "platform.h"

#include "graphics.h"

#ifndef __APPLE__ /* the GLUT framework is not X11 */
#include "window_icon.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h> /* XESetWireToEvent */
#include <X11/Xutil.h>
#include <dlfcn.h>
#endif

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#ifndef __APPLE__ /* the GLUT framework is not X11 */
/* The X server went away.  Xlib's own handler would call exit(), whose
 * handlers (freeglut's among them) then tear down GL on the dead connection
 * and can crash inside the GL driver; end at once instead.  Standard output
 * needs no flush: every line goes straight to descriptor 1 (writeLine). */
static int lostDisplay(Display *)
{
	static const char message[] = "orbelanza: lost the connection to the X server\n";
	ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
	(void)written;
	_exit(1);
}
#endif

/* Descriptors 0, 1 and 2 must be open before anything else opens a file or
 * socket.  Started with one closed (`orbelanza >&-`), the X connection would
 * land on it, and the start-up report (or Xlib's error text) would be
 * written into the X protocol stream.  Each closed one is
 * opened onto the null device: lines written there are lost, nothing else
 * changes.  A write to a connection the server has just closed raises
 * SIGPIPE, which would kill the process before Xlib sees the error and calls
 * lostDisplay; ignored, the write fails with EPIPE and the program ends
 * through lostDisplay.  (So a closed pipe on standard output does not end
 * the program either: its lines are lost, the window stays.) */
void prepareProcess()
{
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1)
			continue; /* open */
		/* open() returns the lowest free descriptor, which is fd, as the
		 * lower ones were made open by the earlier rounds. */
		int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
		if (opened != -1 && opened != fd)
			close(opened); /* not reachable, but never leak it */
	}
	signal(SIGPIPE, SIG_IGN);
#ifndef __APPLE__
	XSetIOErrorHandler(lostDisplay);
#endif
}

#ifndef __APPLE__
/* ---- the window's class and icon ---------------------------------------- */

/* The class hint is how a desktop matches a window to its desktop entry
 * (StartupWMClass=Orbelanza in desktop/orbelanza.desktop; the instance is
 * the program's name), and _NET_WM_ICON is the icon task switchers and
 * title bars show.  freeglut sets neither. */
static void describeWindow(Display *dpy, Window window)
{
	char instance[] = "orbelanza", windowClass[] = "Orbelanza";
	XClassHint hint;
	hint.res_name = instance;
	hint.res_class = windowClass;
	XSetClassHint(dpy, window, &hint);

	/* Format 32 means an array of long for Xlib, whatever long's width:
	 * width, height, then the pixels. */
	static unsigned long icon[2 + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
	icon[0] = WINDOW_ICON_SIZE;
	icon[1] = WINDOW_ICON_SIZE;
	for (int i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; i++)
		icon[2 + i] = windowIcon[i];
	XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32,
	                PropModeReplace, reinterpret_cast<unsigned char *>(icon),
	                static_cast<int>(sizeof icon / sizeof icon[0]));
}

/* A window manager reads the class when it first takes a window, at its
 * map, and applies its rules by class then; a dock groups by it from then
 * on.  freeglut maps the window inside glutCreateWindow and returns once it
 * is shown, with no way in between, and gives it no class: set afterwards,
 * the class comes too late.  But just before the map freeglut hands the
 * window's other properties to the X library's XSetWMProperties, with no
 * class hint.  This program defines that function, so freeglut's call
 * reaches this one first (an executable's definitions come before its
 * libraries' in the dynamic link); it passes everything on to the X
 * library's own, with the class hint freeglut left out, and adds the
 * icon: both are there before the window is mapped. */
extern "C" void XSetWMProperties(Display *dpy, Window window, XTextProperty *windowName,
                                 XTextProperty *iconName, char **argv, int argc,
                                 XSizeHints *normalHints, XWMHints *wmHints, XClassHint *classHints)
{
	typedef void (*Setter)(Display *, Window, XTextProperty *, XTextProperty *, char **, int,
	                       XSizeHints *, XWMHints *, XClassHint *);
	static Setter xlib = reinterpret_cast<Setter>(dlsym(RTLD_NEXT, "XSetWMProperties"));
	if (xlib)
		xlib(dpy, window, windowName, iconName, argv, argc, normalHints, wmHints,
		     classHints);
	if (!classHints)
		describeWindow(dpy, window);
}

/* ---- the keys' modifiers --------------------------------------------------- */

/* The X library's own conversion of key events from the wire, which
 * withoutLocks wraps. */
typedef Bool (*WireToEvent)(Display *, XEvent *, xEvent *);
static WireToEvent xlibKeyEvent[2] = {nullptr, nullptr}; /* KeyPress, KeyRelease */

/* freeglut turns a key event's state into GLUT_ACTIVE_* bits counting
 * Caps Lock (X's Lock modifier) as Shift held, and Num Lock (Mod2 here) as
 * a fourth modifier: with a lock on, ESC and Alt+F4 would do nothing.  A
 * lock is no key the user holds.  So each key event loses its Lock bit as
 * the X library converts it, before freeglut reads it (and before
 * XLookupString, which then gives a letter's lower case; no letter does
 * anything here).  The other bits stay: Shift, Control and Mod1 (Alt) are
 * what modifierKeys reports, from this same event, so the answer is the
 * one of the moment the key was pressed, not of the moment it is read. */
static Bool withoutLocks(Display *dpy, XEvent *event, xEvent *wire)
{
	int type = wire->u.u.type & 0x7f;
	WireToEvent xlib = xlibKeyEvent[type == KeyRelease ? 1 : 0];
	if (!xlib)
		return False; /* not reachable: the X library always had one */
	Bool kept = xlib(dpy, event, wire);
	if (event->type == KeyPress || event->type == KeyRelease)
		event->xkey.state &= ~static_cast<unsigned>(LockMask);
	return kept;
}

/* Once per connection: each later call would wrap the wrapper. */
static void watchKeyEvents(Display *dpy)
{
	static Display *watched = nullptr;
	if (dpy == watched)
		return;
	watched = dpy;
	xlibKeyEvent[0] = XESetWireToEvent(dpy, KeyPress, withoutLocks);
	xlibKeyEvent[1] = XESetWireToEvent(dpy, KeyRelease, withoutLocks);
}

int modifierKeys()
{
	return glutGetModifiers() & (GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT);
}

/* GLUT gives no handle to its X window, but the window is the current GLX
 * drawable after glutCreateWindow.  Its class and icon are normally there
 * already (XSetWMProperties above); where that definition was not the one
 * freeglut called (a GLUT linked into the program, or one that sets its own
 * class), the class is set now, late, and the icon with it.  No current
 * drawable (not a GLX window) leaves the window as it is: its title is all a
 * desktop then has. */
void decorateWindow()
{
	Display *dpy = glXGetCurrentDisplay();
	Window window = glXGetCurrentDrawable();
	if (!dpy || window == 0)
		return;
	watchKeyEvents(dpy);
	XClassHint hint = {nullptr, nullptr};
	if (XGetClassHint(dpy, window, &hint)) {
		XFree(hint.res_name);
		XFree(hint.res_class);
	} else {
		describeWindow(dpy, window);
	}
	XFlush(dpy);
}
#else
void decorateWindow() {}

/* The GLUT framework's mask; the locks are not in it. */
int modifierKeys()
{
	return glutGetModifiers() & (GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT);
}
#endif

/* freeglut's X11 options; macOS's GLUT framework takes the same words. */
const char USAGE_GLUT[] =
        "An argument without two leading dashes goes to GLUT, which takes -display\n"
        "NAME, -geometry WxH+X+Y (without effect: the window is always 480x360 at\n"
        "50,50), -direct, -indirect, -iconic, -gldebug and -sync; the program ignores\n"
        "the rest.\n";
const char USAGE_MORE[] =
        "The manual page says it all: man orbelanza, or man -l orbelanza.1 in the\n"
        "sources.\n";
