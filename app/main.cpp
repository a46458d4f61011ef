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

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef ORBELANZA_VERSION
#error "ORBELANZA_VERSION must be defined by the build (the project's version)"
#endif

/* ---- --help and --version ----------------------------------------------- */

/* What GLUT takes differs: freeglut's Windows build parses the same options,
 * but only -geometry, -iconic and -gldebug do anything there (-display would
 * name a Windows display device, which only its game mode uses; -direct,
 * -indirect and -sync are X11's).  And Windows has no manual page: the zip
 * holds README.txt. */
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
#ifdef _WIN32
        "Every other argument goes to GLUT, which takes -geometry WxH+X+Y (without\n"
        "effect: the window is always 480x360 at 50,50), -iconic and -gldebug; the\n"
        "program ignores the rest.\n"
#else
        "Every other argument goes to GLUT, which takes -display NAME, -geometry\n"
        "WxH+X+Y (without effect: the window is always 480x360 at 50,50), -direct,\n"
        "-indirect, -iconic, -gldebug and -sync; the program ignores the rest.\n"
#endif
        "  --help       print this text and exit\n"
        "  --version    print the name and version and exit\n"
        "\n"
#ifdef _WIN32
        "README.txt, next to orbelanza.exe in its zip, says it all.\n";
#else
        "The manual page says it all: man orbelanza\n";
#endif

/* Writes text to standard output and flushes it.  A write that fails (a
 * full disk, a closed or read-only descriptor) is reported on standard
 * error with its reason, as command-line tools do; false then, and the
 * caller exits 1 instead of claiming an answer nobody got. */
static bool answer(const char *text)
{
	errno = 0;
	if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
		return true;
	int reason = errno;
	std::fprintf(stderr, "orbelanza: cannot write to standard output: %s\n",
	             reason != 0 ? std::strerror(reason) : "write error");
	return false;
}

/* GLUT takes neither word, and glutInit needs a display, so these two are
 * looked for, as whole arguments, before GLUT sees the command line.  The
 * first one found is answered.  True when one was; *status is then the exit
 * status: 0, or 1 if the answer could not be written. */
static bool answerInformationalOption(int argc, char **argv, int *status)
{
	for (int i = 1; i < argc; i++) {
		const char *text = nullptr;
		if (std::strcmp(argv[i], "--help") == 0)
			text = usage;
		else if (std::strcmp(argv[i], "--version") == 0)
			text = "orbelanza " ORBELANZA_VERSION "\n";
		if (text) {
			*status = answer(text) ? 0 : 1;
			return true;
		}
	}
	return false;
}

int main(int argc, char **argv)
{
	int status;
	if (answerInformationalOption(argc, argv, &status))
		return status;
	prepareProcess();
	/* On Windows freeglut's header routes glutInit and glutCreateWindow to
	 * entries that take the standard exit; elsewhere GLUT ends the process
	 * with the standard exit when it must. */
	glutInit(&argc, argv);
	init();
	glutMainLoop();
	return 0;
}
