/*
 * input.cpp: the mouse, motion, keyboard and special-key callbacks.  Every
 * change to the points goes through editCycle (scene.cpp).  See edit.h.
 */
#include "edit.h"
#include "graphics.h"
#include "platform.h"

#include <cassert>
#include <cmath>
#include <cstdio>

enum { KEY_ESC = 27, KEY_DEL = 127 };

/* NEVER(X) marks a guard whose condition X cannot hold: a build with asserts
 * stops when it does, a build without keeps the guard. */
#ifndef NDEBUG
#define NEVER(X) ((X) ? (assert(!#X), true) : false)
#else
#define NEVER(X) (X)
#endif

/* ---- changes handed to the edit cycle ----------------------------------- */

static void appendPoint(double x, double y)
{
	points[pointCount].x = x;
	points[pointCount].y = y;
	pointCount += 1;
}

static void movePicked(double x, double y)
{
	points[selectedPoint].x = x;
	points[selectedPoint].y = y;
}

/* The picked point, or the last one when none is picked (or the pick lies at
 * or beyond the last point after earlier deletions).  selectedPoint ends as
 * the index the deleted point had. */
static void deleteChosen(double, double)
{
	int n = pointCount;
	if (selectedPoint < 0 || selectedPoint >= n - 1) {
		selectedPoint = n - 1;
	} else {
		for (int i = selectedPoint; i < n - 1; i++)
			points[i] = points[i + 1];
	}
	pointCount = n - 1;
}

/* ---- mouse -------------------------------------------------------------- */

/* The scene's upward y of a window row: exact in double, and free of int
 * overflow whatever GLUT passes. */
static double sceneY(int y)
{
	return static_cast<double>(windowHeight) - y;
}

void mouse(int button, int state, int x, int y)
{
	double sy = sceneY(y);
	if (button != GLUT_LEFT_BUTTON)
		return;
	if (state == GLUT_UP) {
		glutMotionFunc(nullptr);
		return;
	}
	if (state != GLUT_DOWN)
		return;
	/* A press always starts afresh: a second press without a release in
	 * between must not leave motion() storing through a stale pick. */
	glutMotionFunc(nullptr);
	selectedPoint = -1;
	for (int i = 0; i < pointCount; i++) {
		/* Whole numbers, so the double differences are exact. */
		double dx = std::fabs(x - points[i].x);
		double dy = std::fabs(sy - points[i].y);
		if (dx + dy <= PICK_DISTANCE) {
			glutMotionFunc(motion);
			selectedPoint = i;
			return;
		}
	}
	if (pointCount == MAX_POINTS)
		return; /* no room: nothing is added (the pick is dropped all the same) */
	editCycle(appendPoint, x, sy);
}

void motion(int x, int y)
{
	double sy = sceneY(y);
	/* Only a pick registers motion, so the index is inside the array;
	 * the guard keeps a store from ever leaving it. */
	if (NEVER(selectedPoint < 0 || selectedPoint >= MAX_POINTS))
		return;
	editCycle(movePicked, x, sy);
}

/* ---- keyboard ----------------------------------------------------------- */

/* The modifier keys held (Shift, Ctrl, Alt: platform.h's modifierKeys,
 * GLUT's mask without the locks) into `modifiers`; only valid inside the key
 * callbacks. */
static short readModifiers()
{
	modifiers = static_cast<short>(modifierKeys());
	return modifiers;
}

void keyboard(unsigned char key, int, int)
{
	if (key == KEY_ESC) {
		readModifiers();
		if (modifiers == 0)
			endProgram();
		return;
	}
	if (key != KEY_DEL)
		return;
	if (pointCount == 0)
		return; /* nothing to delete: no redraw, no line */
	editCycle(deleteChosen, 0, 0);
	char line[40];
	std::snprintf(line, sizeof line, "Borrado el punto %d", selectedPoint);
	writeLine(line);
}

void special(int key, int, int)
{
	if (key == GLUT_KEY_F4 && readModifiers() == GLUT_ACTIVE_ALT)
		endProgram();
}
