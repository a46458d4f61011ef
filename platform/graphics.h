/*
 * graphics.h: GL, GLU and GLUT, as this system spells their headers.  Every
 * file of the program that calls one of them includes this header, and no
 * other GL header.  See platform.h.
 */
#ifndef ORBELANZA_GRAPHICS_H
#define ORBELANZA_GRAPHICS_H

#if defined(__APPLE__)
/* The GLUT and OpenGL frameworks. */
#include <GLUT/glut.h>
#include <OpenGL/gl.h>
#include <OpenGL/glu.h>
#else
#if defined(_WIN32)
#include <windows.h> /* Windows' <GL/gl.h> needs its APIENTRY and WINGDIAPI */
#endif
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>
#endif

#endif
