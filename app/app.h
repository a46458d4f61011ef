/*
 * app: the program's shell.  Start reading here.
 *
 *   main            answers --help and --version without a window;
 *                   otherwise prepares the process boundary (standard
 *                   descriptors, SIGPIPE, the lost-display handler: the
 *                   platform's prepareProcess), hands the command line to GLUT,
 *                   calls init and runs the GLUT main loop; everything
 *                   after that happens in callbacks on that one thread
 *   init            the 480x360 double-buffered RGB window at (50, 50)
 *                   with its class hint and icon (decorateWindow), the
 *                   callbacks display, reshape, keyboard, special and
 *                   mouse (in that order; mouse installs motion itself), the
 *                   clear colour, the identity model-view matrix, and the
 *                   start-up report when verbose; a lost GL context (a web
 *                   page's) gets the same state again and a redisplay
 *   display         clear, draw the whole scene, present, name pending GL
 *                   errors
 *   reshape         follow the window size with a one-unit-per-pixel
 *                   projection, origin bottom left, y up
 *
 * Two facts first.  Edits never clear: each one erases the last picture by
 * drawing it again in the background colour, then draws the new one, so it
 * costs the scene's pixels, not the window's.  And the present copies the
 * back buffer to the front instead of swapping (presentFrame in edit.h says
 * why).  Only display clears.
 *
 * The road of one click (a left press away from every point):
 *
 *   X server -> GLUT -> mouse(LEFT, DOWN, x, y)       edit/input.cpp
 *     no point within PICK_DISTANCE, room left: editCycle(append, x, h - y),
 *     h being windowHeight (the scene's y is upwards)
 *       drawScene(true)    markers and circle again, in the background
 *       append             points[pointCount++] = (x, h - y)
 *       refit()            from three points on: fitSphere into center and
 *                          radius (a failure keeps the last fit)
 *       drawScene(false)   markers, then the circle, clipped to the window
 *       present            glCopyPixels back to front of the part the erase
 *                          and the draw touched; glFlush
 *   and GLUT waits for the next event: no redisplay is asked for.
 *
 * A press on a point instead picks it and installs motion, which runs the
 * same cycle with a move per pointer event until the release; DEL runs it
 * with a deletion.  The picture on screen is redrawn from nothing only when
 * the window system asks (display, after an expose or a reshape).
 *
 * The scene and its editing live in edit/ (edit.h), the fit in fit/, the
 * circle rasterizer in raster/, and everything that differs per system
 * (the console writer, the present, the end, the view, GL's headers) in
 * platform/ (platform.h), which app and edit call and which calls neither.  Console output: the start-up report, a
 * "reshape WxH" line per reshape, GL error names after a frame (all only
 * when verbose), and "Borrado el punto N" per deletion (always), each line
 * through the platform's writeLine, whole and in order.
 */
#ifndef ORBELANZA_APP_H
#define ORBELANZA_APP_H

#include "graphics.h"

void init();
/* Does nothing while viewportValid is false.  Otherwise clears, draws the
 * scene, presents it, and reads one GL error code (always); when verbose it
 * then names every pending error (reportGLErrors). */
void display();
/* Prints "reshape WxH" when verbose (zero sizes too), stores the size; for a
 * non-zero size sets viewport and projection and asks for a redisplay, for a
 * zero size suspends display until the next non-zero reshape.
 *
 * It leaves GL_PROJECTION as the current matrix mode on purpose: no other
 * code selects or loads a matrix (the model-view matrix stays the identity
 * init loaded, and drawing uses only whole-pixel vertices and raster
 * positions), so switching back would be a call with no effect, and the
 * matrix mode after a reshape is part of the shell's tested behaviour. */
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
