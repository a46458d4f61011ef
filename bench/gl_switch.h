/*
 * gl_switch: a switch in front of the GL the product libraries call, so that
 * a benchmark can time one step with GL and without it, and tell the
 * program's own work from GL's.
 *
 * The switched entry points: every GL function that the edit, platform,
 * raster and fit libraries import, but glGetIntegerv (and GLX's window
 * look-ups, which draw nothing).
 *
 *     glBegin  glEnd  glVertex2i  glColor4fv  glPointSize    drawing
 *     glDrawBuffer  glRasterPos2i  glCopyPixels  glFlush     presentFrame
 *                                                  (the platform's showFrame)
 *     glViewport  glMatrixMode  glLoadIdentity  glOrtho    the view
 *                                                  (setPixelView; no drag
 *                                                  step calls it)
 *
 * glGetIntegerv stays libGL's: it is the one query (the largest viewport,
 * asked once), and a dropped query would leave the scene without its limit.
 *
 * gl_switch.cpp defines those names.  It is compiled into the benchmark,
 * and the product libraries are linked into it statically, so their calls
 * bind to these definitions; each forwards to libGL's function (looked up
 * once with dlsym(RTLD_NEXT)) while forwardGL is true and returns at once
 * while it is false.  The definitions carry hidden visibility (through an
 * assembler label, as GL's header declares the names with default
 * visibility), so freeglut, which imports the same names, still reaches
 * libGL directly.
 *
 * The list is kept by hand.  A product function that starts calling another
 * GL function (presentFrame's contract in edit.h points here) must add it to
 * gl_switch.cpp and to the list above; the benchmark's self-check (a test:
 * bench/edit.cmake) compares the libraries' GL imports with the names
 * defined here, and checks that a drag cycle with the switch off changes no
 * pixel.
 */
#ifndef ORBELANZA_GL_SWITCH_H
#define ORBELANZA_GL_SWITCH_H

/* True: the switched calls reach libGL.  False: they return at once. */
extern bool forwardGL;
extern long forwardedCalls; /* calls passed on to libGL */
extern long droppedCalls;   /* calls that returned at once */

/* Looks up libGL's functions behind the switch; ends the process with
 * status 2 if one is missing.  Once, before any switched call. */
void resolveGL();

#endif
