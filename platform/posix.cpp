/*
 * posix.cpp: the platform on POSIX systems, X11 and macOS.  See platform.h.
 */
#include "platform.h"

#ifndef __APPLE__ /* the GLUT framework is not X11 */
#include "window_icon.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
/* The class hint is how a desktop matches a window to its desktop entry
 * (StartupWMClass=Orbelanza in desktop/orbelanza.desktop; the instance is
 * the program's name), and _NET_WM_ICON is the icon task switchers and
 * title bars show.  freeglut sets neither.  GLUT gives no handle to its X
 * window, but the window is the current GLX drawable after glutCreateWindow.
 * freeglut has already mapped the window by then (glutCreateWindow returns
 * once it is shown), so a window manager that reads WM_CLASS only when it
 * first takes a window can miss it; _NET_WM_ICON may change at any time.
 * No current drawable (not a GLX window) leaves the window as it is: its
 * title is all a desktop then has. */
void decorateWindow()
{
	Display *dpy = glXGetCurrentDisplay();
	Window window = glXGetCurrentDrawable();
	if (!dpy || window == 0)
		return;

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
	XFlush(dpy);
}
#else
void decorateWindow() {}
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
