/*
 * platform: what differs between the systems the program runs on, behind one
 * header.  Everything else in app/ and edit/ is the same code everywhere.
 *
 *   platform_posix.cpp     Linux and other X11 systems, and macOS: the
 *                          standard descriptors, SIGPIPE, and (X11 only) the
 *                          handler for a lost X connection
 *   platform_windows.cpp   Windows: nothing to prepare
 *
 * The build compiles exactly one of them.  The one other thing that differs,
 * how a console line is written, is edit's writeLine (edit/lines.cpp): the
 * deletion line in edit/ needs it too, and edit does not include app/.
 */
#ifndef ORBELANZA_PLATFORM_H
#define ORBELANZA_PLATFORM_H

/* Everything the process needs before GLUT opens its connection to the
 * window system.  Called by main, after --help and --version, before
 * glutInit. */
void prepareProcess();

#endif
