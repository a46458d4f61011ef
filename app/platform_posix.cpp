/*
 * platform_posix.cpp: the platform seam on POSIX systems, X11 and macOS.
 * See platform.h.
 */
#include "platform.h"

#ifndef __APPLE__ /* the GLUT framework is not X11 */
#include <X11/Xlib.h>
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
