/*
 * app.cpp: init, display, reshape and the console reports.  See app.h.
 */
#include "app.h"

#include "edit.h"
#include "graphics.h"
#include "platform.h"

#include <cstdio>
#include <string>

/* ---- window and callbacks ----------------------------------------------- */

/* A fresh GL context in place of a lost one (watchContext): the state init
 * and the last reshape set, then a full redraw of the scene, which lives
 * outside GL. */
static void restoreDrawing()
{
	glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	if (viewportValid) {
		int width, height;
		viewSize(&width, &height);
		setPixelView(width, height);
	}
	glutPostRedisplay();
}

void init()
{
	glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
	glutInitWindowSize(windowWidth, windowHeight);
	glutInitWindowPosition(50, 50);
	glutCreateWindow("Orbelanza aproximante");
	decorateWindow();
	watchContext(restoreDrawing);
	glutDisplayFunc(display);
	glutReshapeFunc(reshape);
	glutKeyboardFunc(keyboard);
	glutSpecialFunc(special);
	glutMouseFunc(mouse);
	glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	if (verbose)
		reportGLInfo();
}

void display()
{
	if (!viewportValid)
		return; /* a zero-size window: nothing to draw into */
	glClear(GL_COLOR_BUFFER_BIT);
	drawScene(false);
	presentFrame();
	GLenum code = glGetError();
	if (!verbose)
		return;
	reportGLErrors(code, glGetError);
}

void reshape(int width, int height)
{
	if (verbose) {
		char line[64];
		std::snprintf(line, sizeof line, "reshape %dx%d", width, height);
		writeLine(line);
	}
	windowHeight = height;
	windowWidth = width;
	if (height == 0 || width == 0) {
		viewportValid = false;
		return;
	}
	viewportValid = true;
	/* GL clamps a viewport beyond its limit; a projection spanning the whole
	 * window would then squeeze it into the clamped viewport, and a unit
	 * would no longer be a pixel.  Both cover the part GL can draw instead,
	 * from the bottom-left corner; the rest of the window stays undrawn. */
	int drawnWidth, drawnHeight;
	viewSize(&drawnWidth, &drawnHeight);
	setPixelView(drawnWidth, drawnHeight);
	glutPostRedisplay();
}

/* ---- GL error report ---------------------------------------------------- */

static const char *errorName(GLenum code)
{
	switch (code) {
	case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
	case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
	case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
	case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
	case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
	default: return nullptr; /* GL_INVALID_VALUE and unknown codes */
	}
}

void reportGLErrors(GLenum code, GLenum (*next)())
{
	while (code != GL_NO_ERROR) {
		const char *name = errorName(code);
		if (name)
			writeLine(name);
		code = next();
	}
}

/* ---- start-up report ---------------------------------------------------- */

GLint glInteger(GLenum name)
{
	GLint value = 0;
	glGetIntegerv(name, &value);
	return value;
}

/* The label, then the string unless the query returned none (appending a
 * null pointer to a string is undefined). */
static void stringLine(const char *label, const GLubyte *value)
{
	std::string line = label;
	if (value)
		line += reinterpret_cast<const char *>(value);
	writeLine(line.c_str());
}

void reportGLInfo()
{
	static const char *const stringLabels[6] = {
	        "Vendor:         ", "Renderer:       ", "GL_Version:     ",
	        "GL_Extensions:  ", "GLU_Version:    ", "GLU_Extensions: ",
	};
	static const struct {
		GLenum name;
		const char *label;
	} integers[13] = {
	        {GL_DOUBLEBUFFER, "GL_DOUBLEBUFFER"},
	        {GL_STEREO, "GL_STEREO"},
	        {GL_AUX_BUFFERS, "GL_AUX_BUFFERS"},
	        {GL_RED_BITS, "GL_RED_BITS"},
	        {GL_GREEN_BITS, "GL_GREEN_BITS"},
	        {GL_BLUE_BITS, "GL_BLUE_BITS"},
	        {GL_ALPHA_BITS, "GL_ALPHA_BITS"},
	        {GL_DEPTH_BITS, "GL_DEPTH_BITS"},
	        {GL_STENCIL_BITS, "GL_STENCIL_BITS"},
	        {GL_ACCUM_RED_BITS, "GL_ACCUM_RED_BITS"},
	        {GL_ACCUM_GREEN_BITS, "GL_ACCUM_GREEN_BITS"},
	        {GL_ACCUM_BLUE_BITS, "GL_ACCUM_BLUE_BITS"},
	        {GL_ACCUM_ALPHA_BITS, "GL_ACCUM_ALPHA_BITS"},
	};
	/* Every query first, then every line. */
	const GLubyte *strings[6] = {
	        glGetString(GL_VENDOR),     glGetString(GL_RENDERER),  glGetString(GL_VERSION),
	        glGetString(GL_EXTENSIONS), gluGetString(GLU_VERSION), gluGetString(GLU_EXTENSIONS),
	};
	GLint values[13];
	for (int i = 0; i < 13; i++)
		values[i] = glInteger(integers[i].name);

	for (int i = 0; i < 6; i++)
		stringLine(stringLabels[i], strings[i]);
	for (int i = 0; i < 13; i++) {
		char line[64];
		std::snprintf(line, sizeof line, "%s: %d", integers[i].label,
		              static_cast<int>(values[i]));
		writeLine(line);
	}
}
