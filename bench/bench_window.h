/*
 * The window the edit benchmarks draw into: a real GLUT window of the
 * program's size, title and projection (one unit per pixel, origin bottom
 * left), the scene's size globals set to match and the back buffer cleared
 * to the background colour.  Header only; needs an X display (real GL, e.g.
 * Mesa under Xvfb) and ends the process with status 2 without one.
 */
#ifndef ORBELANZA_BENCH_WINDOW_H
#define ORBELANZA_BENCH_WINDOW_H

#include "edit.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline void openBenchWindow(const char *program, int width, int height)
{
	if (!getenv("DISPLAY")) {
		fprintf(stderr, "%s needs an X display (e.g. Xvfb)\n", program);
		exit(2);
	}
	int argc = 1;
	static std::string name; /* GLUT may keep argv[0] */
	name = program;
	char *argv[] = {&name[0], nullptr};
	glutInit(&argc, argv);
	glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
	glutInitWindowSize(width, height);
	glutInitWindowPosition(50, 50);
	glutCreateWindow("Orbelanza aproximante");
	glutDisplayFunc([] {});
	glutReshapeFunc([](int, int) {});
	for (int i = 0; i < 20; i++)
		glutMainLoopEvent();
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glViewport(0, 0, width, height);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
	windowWidth = width;
	windowHeight = height;
	glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
}

#endif
