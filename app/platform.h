/*
 * platform: what differs between the systems the program runs on, behind one
 * header.  Everything else in app/ and edit/ is the same code everywhere.
 *
 *   platform_posix.cpp     Linux and other X11 systems, and macOS: the
 *                          standard descriptors, SIGPIPE, and (X11 only) the
 *                          handler for a lost X connection
 *   platform_windows.cpp   Windows: nothing to prepare
 *   platform_web.cpp       a web page (Emscripten, WebGL): the view that
 *                          puts WebGL's points where desktop GL puts them,
 *                          and GLU's strings; the rest of what the page
 *                          needs is listed at the top of that file
 *
 * The build compiles exactly one of them.
 */
#ifndef ORBELANZA_PLATFORM_H
#define ORBELANZA_PLATFORM_H

/* Everything the process needs before GLUT opens its connection to the
 * window system.  Called by main, after --help and --version, before
 * glutInit. */
void prepareProcess();

#ifdef __EMSCRIPTEN__
/* Viewport and projection for a drawn part of width x height pixels (both
 * non-zero), the web's form of reshape's one-unit-per-pixel view: every GL
 * point lands on the pixels desktop GL gives it, markers at the edges
 * included.  Leaves GL_PROJECTION as the current matrix mode, as reshape's
 * own does. */
void setPixelView(int width, int height);
#endif

#endif
