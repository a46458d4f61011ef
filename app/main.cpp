/*
 * Orbelanza aproximante: place points with the mouse and see the algebraic
 * least-squares circle through them, drawn pixel by pixel.  The architecture
 * is described in app.h; start reading there.
 *
 * main answers --help and --version without a window, prepares the process
 * boundary, hands the command line to GLUT, calls init and runs the GLUT
 * main loop.  Everything else happens in GLUT callbacks.
 */
#include "app.h"

#if defined(__APPLE__)
#include <GLUT/glut.h> /* the GLUT framework */
#else
#include <GL/glut.h>
#endif

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#ifndef __APPLE__ /* the GLUT framework is not X11 */
#include <X11/Xlib.h>
#endif

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifndef ORBELANZA_VERSION
#error "ORBELANZA_VERSION must be defined by the build (the project's version)"
#endif

/* ---- --help and --version ----------------------------------------------- */

static const char usage[] =
        "Usage: orbelanza [GLUT options]\n"
        "       orbelanza --help | --version\n"
        "\n"
        "Opens a window in which points are placed with the mouse and, from three\n"
        "points on, draws the algebraic least-squares circle through all of them.\n"
        "\n"
        "  left click on free space      add a point\n"
        "  left press near a point       pick it; drag to move it\n"
        "  DEL                           delete the picked point, or the last one\n"
        "  ESC (no modifier), Alt+F4     quit\n"
        "\n"
        "Every other argument goes to GLUT, which takes -display NAME, -geometry\n"
        "WxH+X+Y (without effect: the window is always 480x360 at 50,50), -direct,\n"
        "-indirect, -iconic, -gldebug and -sync; the program ignores the rest.\n"
        "  --help       print this text and exit\n"
        "  --version    print the name and version and exit\n"
        "\n"
        "The manual page says it all: man orbelanza\n";

/* GLUT takes neither word, and glutInit needs a display, so these two are
 * looked for, as whole arguments, before GLUT sees the command line.  The
 * first one found is answered.  True when one was (the caller exits 0). */
static bool answerInformationalOption(int argc, char **argv)
{
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--help") == 0) {
			std::fputs(usage, stdout);
			return true;
		}
		if (std::strcmp(argv[i], "--version") == 0) {
			std::fputs("orbelanza " ORBELANZA_VERSION "\n", stdout);
			return true;
		}
	}
	return false;
}

/* ---- the process boundary ----------------------------------------------- */

#if !defined(_WIN32) && !defined(__APPLE__)
/* The X server went away.  Xlib's own handler would call exit(), whose
 * handlers (freeglut's among them) then tear down GL on the dead connection
 * and can crash inside the GL driver; end at once instead.  Standard output
 * needs no flush: every line is flushed as it is written. */
static int lostDisplay(Display *)
{
	static const char message[] = "orbelanza: lost the connection to the X server\n";
	ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
	(void)written;
	_exit(1);
}
#endif

/* Everything the platform needs before GLUT opens its connection.
 *
 * POSIX: descriptors 0, 1 and 2 must be open before anything else opens a
 * file or socket.  Started with one closed (`orbelanza >&-`), the X
 * connection would land on it, and the start-up report (or Xlib's error
 * text) would be written into the X protocol stream.  Each closed one is
 * opened onto the null device: lines written there are lost, nothing else
 * changes.  A write to a connection the server has just closed raises
 * SIGPIPE, which would kill the process before Xlib sees the error and calls
 * lostDisplay; ignored, the write fails with EPIPE and the program ends
 * through lostDisplay.  (So a closed pipe on standard output does not end
 * the program either: its lines are lost, the window stays.)
 *
 * Windows needs none of this: no connection is a descriptor, there is no
 * SIGPIPE, and a console that is missing simply swallows the lines. */
static void prepareProcess()
{
#ifndef _WIN32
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
#endif
}

int main(int argc, char **argv)
{
	if (answerInformationalOption(argc, argv))
		return 0;
	prepareProcess();
	/* On Windows freeglut's header routes glutInit and glutCreateWindow to
	 * entries that take the standard exit; elsewhere GLUT ends the process
	 * with the standard exit when it must. */
	glutInit(&argc, argv);
	init();
	glutMainLoop();
	return 0;
}
