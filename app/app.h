/*
 * app: the program's shell.  Start reading here.
 *
 *   main            hands the command line to GLUT, calls init, runs the
 *                   GLUT main loop; everything after that happens in
 *                   callbacks on that one thread
 *   init            the 480x360 double-buffered RGB window at (50, 50),
 *                   the callbacks display, reshape, keyboard, special and
 *                   mouse (in that order; mouse installs motion itself), the
 *                   clear colour, the identity model-view matrix, and the
 *                   start-up report when verbose
 *   display         clear, draw the whole scene, present, name pending GL
 *                   errors
 *   reshape         follow the window size with a one-unit-per-pixel
 *                   projection, origin bottom left, y up
 *
 * The scene and its editing live in edit/ (edit.h), the fit in fit/, the
 * circle rasterizer in raster/.  Console output: the start-up report, a
 * "reshape WxH" line per reshape, GL error names after a frame (all only
 * when verbose), and "Borrado el punto N" per deletion (always).
 */
#ifndef ORBELANZA_APP_H
#define ORBELANZA_APP_H

#if defined(__APPLE__)
#include <OpenGL/gl.h>
#else
#if defined(_WIN32)
#include <windows.h> /* Windows' <GL/gl.h> needs its APIENTRY and WINGDIAPI */
#endif
#include <GL/gl.h>
#endif

void init();
/* Does nothing while viewportValid is false.  Otherwise clears, draws the
 * scene, presents it, and reads one GL error code (always); when verbose it
 * then names every pending error (reportGLErrors). */
void display();
/* Prints "reshape WxH" when verbose (zero sizes too), stores the size; for a
 * non-zero size sets viewport and projection and asks for a redisplay, for a
 * zero size suspends display until the next non-zero reshape. */
void reshape(int width, int height);

/* Starting from the code already read, writes the name of each code that is
 * GL_INVALID_ENUM, GL_INVALID_OPERATION, GL_STACK_OVERFLOW,
 * GL_STACK_UNDERFLOW or GL_OUT_OF_MEMORY as a line, skips any other code,
 * and reads the next one with next(), until GL_NO_ERROR.  next is glGetError
 * in the program; it is a parameter so that several pending codes can be
 * shown to the loop (GL itself may keep only one pending). */
void reportGLErrors(GLenum code, GLenum (*next)());

/* The nineteen-line report of the GL and GLU strings and the framebuffer's
 * integer properties, all queried before the first line is written.  A
 * string query that returns no string prints its label alone. */
void reportGLInfo();
/* glGetIntegerv of one single-valued name.  0 if GL writes nothing (a name
 * it rejects). */
GLint glInteger(GLenum name);

#endif
