/*
 * The window the edit benchmarks draw into: the tests' GL window (gltest's
 * openTestWindow: a real GLUT window of the given size, double-buffered RGB,
 * the program's projection of one unit per pixel, origin bottom left), the
 * scene's size globals set to match and the back buffer cleared to the
 * background color.  Header only; needs an X display (real GL, e.g. Mesa
 * under Xvfb) and ends the process with status 2 without one.
 */
#ifndef ORBELANZA_BENCH_WINDOW_H
#define ORBELANZA_BENCH_WINDOW_H

#include "edit.h"
#include "gl_window.h"

#include <GL/gl.h>

inline void openBenchWindow(int width, int height)
{
	openTestWindow(width, height);
	windowWidth = width;
	windowHeight = height;
	glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
}

#endif
