/*
 * platform_windows.cpp: the platform seam on Windows.  See platform.h.
 */
#include "platform.h"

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
