/*
 * windows.cpp: the platform on Windows.  See platform.h.
 */
#include "platform.h"

#include "graphics.h"

#include <cstdio>
#include <cstdlib>

/* No window-system connection is a descriptor, there is no SIGPIPE, and a
 * console that is missing simply swallows the lines.  What is left is
 * DISPLAY: freeglut's Windows build reads it (getenv, the C runtime's copy
 * of the environment) as the name of a Windows display device when no
 * -display is given, and warns on standard error at every start when no
 * device has that name.  An X server for Windows, or Wine passing the Unix
 * one through, sets it to an X display name such as ":0", which is never a
 * device name.  So it goes from the process's environment before glutInit;
 * -display on the command line still names a device. */
void prepareProcess()
{
	_putenv("DISPLAY=");
}

/* Windows gets the class and the icon from the executable's resources
 * (orbelanza.rc): nothing to do at run time. */
void decorateWindow() {}

/* freeglut counts a Windows key held as a fourth modifier (GLUT_ACTIVE_SUPER),
 * and ESC with it would do nothing.  GetKeyState answers for the message
 * being handled, not for the moment it is asked, so it is the state of the
 * key event itself; VK_SHIFT, VK_CONTROL and VK_MENU cover both keys of
 * each pair.  A lock's toggle is its low bit, never the high one read
 * here. */
int modifierKeys()
{
	int mask = 0;
	if (GetKeyState(VK_SHIFT) & 0x8000)
		mask |= GLUT_ACTIVE_SHIFT;
	if (GetKeyState(VK_CONTROL) & 0x8000)
		mask |= GLUT_ACTIVE_CTRL;
	if (GetKeyState(VK_MENU) & 0x8000)
		mask |= GLUT_ACTIVE_ALT;
	return mask;
}

/* platform.h says what it is for. */
void (*lineSink)(const char *text) = nullptr;

/* Through the C runtime, whose text mode ends each line in CR LF as Windows
 * programs do.  A write there blocks until it is done, so nothing is waited
 * for here; a failed one leaves the stream's error flag set, which would
 * make every later line fail too, so it is cleared. */
void writeLine(const char *text)
{
	if (lineSink) {
		lineSink(text);
		return;
	}
	std::fputs(text, stdout);
	std::fputc('\n', stdout);
	std::fflush(stdout);
	std::clearerr(stdout);
}

/* freeglut's Windows build parses the same options as on X11, but only
 * -geometry, -iconic and -gldebug do anything there (-display would name a
 * Windows display device, which only its game mode uses; -direct, -indirect
 * and -sync are X11's).  And Windows has no manual page: the zip holds
 * README.txt. */
const char USAGE_GLUT[] =
        "An argument without two leading dashes goes to GLUT, which takes -geometry\n"
        "WxH+X+Y (without effect: the window is always 480x360 at 50,50), -iconic and\n"
        "-gldebug; the program ignores the rest.\n";
const char USAGE_MORE[] = "README.txt, next to orbelanza.exe in its zip, says it all.\n";
