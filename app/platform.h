/*
 * platform: what differs between the systems the program runs on, behind one
 * header, one file per kind of system.
 *
 *   platform_posix.cpp     Linux and other X11 systems, and macOS: the
 *                          standard descriptors, SIGPIPE, and (X11 only) the
 *                          handler for a lost X connection and the window's
 *                          class hint and icon
 *   platform_windows.cpp   Windows: DISPLAY kept from freeglut; the icon
 *                          and version come from the .exe's resources
 *   platform_web.cpp       a web page (Emscripten, WebGL): the view that
 *                          puts WebGL's points where desktop GL puts them,
 *                          and GLU's strings; the rest of what the page
 *                          needs is listed at the top of that file
 *
 * The build compiles exactly one of them.  What differs beyond them sits
 * where the shared code needs it, each a guarded branch with its reason:
 * how a console line is written (edit's writeLine, edit/lines.cpp: the
 * deletion line in edit/ needs it too, and edit does not include app/), and
 * in a web page the view in reshape (app.cpp), the present (presentFrame,
 * edit/scene.cpp), the end and DEL (endProgram and special,
 * edit/input.cpp).  Everything else in app/ and edit/ is the same code
 * everywhere.
 */
#ifndef ORBELANZA_PLATFORM_H
#define ORBELANZA_PLATFORM_H

/* Everything the process needs before GLUT opens its connection to the
 * window system.  Called by main, after --help and --version, before
 * glutInit. */
void prepareProcess();

/* What the window system is told about the window beyond its title, so
 * that a desktop can match it to its desktop entry and show its icon: on
 * X11 the WM_CLASS hint (instance "orbelanza", class "Orbelanza", the
 * entry's StartupWMClass) and _NET_WM_ICON, the 48x48 icon of
 * desktop/orbelanza.png.  Called by init right after glutCreateWindow, with
 * the new window's GL context current. */
void decorateWindow();

#ifdef __EMSCRIPTEN__
/* Viewport and projection for a drawn part of width x height pixels (both
 * non-zero), the web's form of reshape's one-unit-per-pixel view: every GL
 * point lands on the pixels desktop GL gives it, markers at the edges
 * included.  Leaves GL_PROJECTION as the current matrix mode, as reshape's
 * own does. */
void setPixelView(int width, int height);
#endif

#endif
