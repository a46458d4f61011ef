/*
 * Orbelanza aproximante: place points with the mouse and see the algebraic
 * least-squares circle through them, drawn pixel by pixel.  The architecture
 * is described in app.h; start reading there.
 */
#include "app.h"

#include <GL/glut.h>
#include <X11/Xlib.h>

#include <csignal>
#include <unistd.h>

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

int main(int argc, char **argv)
{
	/* A write to a connection the server has just closed raises SIGPIPE,
	 * which would kill the process before Xlib sees the error and calls
	 * lostDisplay.  Ignored, the write fails with EPIPE and the program
	 * ends through lostDisplay.  (A closed standard output then no longer
	 * ends the program either: its lines are lost, the window stays.) */
	signal(SIGPIPE, SIG_IGN);
	/* freeglut's header routes nothing to an exit-taking entry here; GLUT
	 * ends the process with the standard exit when it must. */
	glutInit(&argc, argv);
	XSetIOErrorHandler(lostDisplay);
	init();
	glutMainLoop();
	return 0;
}
