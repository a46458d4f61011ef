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
#include "platform.h"

#if defined(__APPLE__)
#include <GLUT/glut.h> /* the GLUT framework */
#else
#include <GL/glut.h>
#endif

#include <cstdio>
#include <cstring>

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
