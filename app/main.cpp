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
#include "graphics.h"
#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef ORBELANZA_VERSION
#error "ORBELANZA_VERSION must be defined by the build (the project's version)"
#endif

/* ---- --help and --version ----------------------------------------------- */

/* The usage, around the two paragraphs that differ per system (what GLUT
 * takes, where the rest is written down: the platform's USAGE_GLUT and
 * USAGE_MORE). */
static const char usageKeys[] =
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
        "\n";
static const char usageOptions[] =
        "  --help       print this text and exit\n"
        "  --version    print the name and version and exit\n"
        "Any other option of two dashes (--name) is refused, with exit status 2.\n"
        "\n";

static std::string usage()
{
	return std::string(usageKeys) + USAGE_GLUT + usageOptions + USAGE_MORE;
}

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

/* Whether arg is an option word of the program's own form: two dashes and
 * a name.  GLUT's options have one dash, so none of them is one; "--"
 * alone names nothing and goes to GLUT, which ignores it. */
static bool isLongOption(const char *arg)
{
	return arg[0] == '-' && arg[1] == '-' && arg[2] != '\0';
}

/* GLUT takes neither word, and glutInit needs a display, so the command
 * line is looked at, whole argument by whole argument, before GLUT sees
 * it.  The first word of the form --NAME decides: --help and --version are
 * answered, any other one is refused, in one line on standard error that
 * names it (a misspelt --version would otherwise open the window without a
 * word), with status 2, as command-line tools refuse a usage error.  True
 * when one was found; *status is then the exit status: 0 for an answer, 1
 * if it could not be written, 2 for a refusal. */
static bool answerInformationalOption(int argc, char **argv, int *status)
{
	for (int i = 1; i < argc; i++) {
		if (!isLongOption(argv[i]))
			continue;
		std::string text;
		if (std::strcmp(argv[i], "--help") == 0)
			text = usage();
		else if (std::strcmp(argv[i], "--version") == 0)
			text = "orbelanza " ORBELANZA_VERSION "\n";
		if (text.empty()) {
			std::fprintf(stderr,
			             "orbelanza: unknown option '%s' (orbelanza --help lists the "
			             "options)\n",
			             argv[i]);
			*status = 2;
			return true;
		}
		*status = answer(text.c_str()) ? 0 : 1;
		return true;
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
