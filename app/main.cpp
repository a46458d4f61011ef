/*
 * Orbelanza aproximante: place points with the mouse and see the algebraic
 * least-squares circle through them, drawn pixel by pixel.  The architecture
 * is described in app.h; start reading there.
 */
#include "app.h"

#include <GL/glut.h>
#include <X11/Xlib.h>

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
	/* freeglut's header routes nothing to an exit-taking entry here; GLUT
	 * ends the process with the standard exit when it must. */
	glutInit(&argc, argv);
	XSetIOErrorHandler(lostDisplay);
	init();
	glutMainLoop();
	return 0;
}
