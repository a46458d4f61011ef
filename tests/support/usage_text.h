/*
 * The text `orbelanza --help` must print, whole, as the command-line tests
 * compare it: what the mouse and the keys do, the fixed window, what GLUT
 * takes and where the rest is written down.  The Windows build's text
 * differs in the two platform paragraphs: freeglut's Windows build acts on
 * fewer options, and the zip's README.txt stands in for the manual page.
 * Kept apart from the program's own copy on purpose: a change to the text
 * must be made in both, so that no change goes unnoticed.  Header only.
 */
#ifndef ORBELANZA_USAGE_TEXT_H
#define ORBELANZA_USAGE_TEXT_H

#include <string>

/* The platform paragraphs: what GLUT takes, and where the rest is. */
static const char USAGE_GLUT_X11[] =
        "An argument without two leading dashes goes to GLUT, which takes -display\n"
        "NAME, -geometry WxH+X+Y (without effect: the window is always 480x360 at\n"
        "50,50), -direct, -indirect, -iconic, -gldebug and -sync; the program ignores\n"
        "the rest.\n";
static const char USAGE_GLUT_WINDOWS[] =
        "An argument without two leading dashes goes to GLUT, which takes -geometry\n"
        "WxH+X+Y (without effect: the window is always 480x360 at 50,50), -iconic and\n"
        "-gldebug; the program ignores the rest.\n";
static const char USAGE_MORE_X11[] =
        "The manual page says it all: man orbelanza, or man -l orbelanza.1 in the\n"
        "sources.\n";
static const char USAGE_MORE_WINDOWS[] =
        "README.txt, next to orbelanza.exe in its zip, says it all.\n";

/* With LF line ends; a Windows build writes CR LF. */
inline std::string expectedUsage(bool windows)
{
	return std::string(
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
	               "\n") +
	       (windows ? USAGE_GLUT_WINDOWS : USAGE_GLUT_X11) +
	       "  --help       print this text and exit\n"
	       "  --version    print the name and version and exit\n"
	       "Any other option of two dashes (--name) is refused, with exit status 2.\n"
	       "\n" +
	       (windows ? USAGE_MORE_WINDOWS : USAGE_MORE_X11);
}

#endif
