/*
 * Orbelanza aproximante: place points with the mouse and see the algebraic
 * least-squares circle through them, drawn pixel by pixel.  The architecture
 * is described in app.h; start reading there.
 */
#include "app.h"

#include <GL/glut.h>

int main(int argc, char **argv)
{
	/* freeglut's header routes nothing to an exit-taking entry here; GLUT
	 * ends the process with the standard exit when it must. */
	glutInit(&argc, argv);
	init();
	glutMainLoop();
	return 0;
}
