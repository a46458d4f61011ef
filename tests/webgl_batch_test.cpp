/*
 * The GL batching layer of the web build (web/gl/gl_batch.cpp), over a
 * stand-in for Emscripten's functions underneath (its emscripten_gl*
 * copies and gl_real.js's current* look-ups, here recording every call
 * into a log).  What is checked is
 * what the pixels depend on: every vertex drawn once, in the order it came,
 * with the colour and point size current when it came, and drawn before any
 * call that clears, reads or changes the view; and GL's error rules.
 */
#include "gl_batch.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

/* ---- the stand-in underneath ------------------------------------------- */

static std::vector<std::string> calls;  /* every call underneath, in order */
static GLenum belowError = GL_NO_ERROR; /* the code pending underneath */
static GLfloat belowColor[4];           /* colour and size underneath */
static GLfloat belowSize;
/* Each run's whole colour underneath, in order (the log names only red). */
static std::vector<std::array<GLfloat, 4>> runColors;

static void log(const char *format, double a = 0, double b = 0, double c = 0, double d = 0)
{
	char line[160];
	std::snprintf(line, sizeof line, format, a, b, c, d);
	calls.push_back(line);
}

extern "C" {
void emscripten_glBegin(GLenum mode)
{
	log("begin %g", mode);
}
void emscripten_glEnd()
{
	log("end");
}
void emscripten_glVertex2i(GLint x, GLint y)
{
	log("vertex %g,%g", x, y);
}
void emscripten_glColor4fv(const GLfloat *v)
{
	for (int i = 0; i < 4; i++)
		belowColor[i] = v[i];
}
void emscripten_glPointSize(GLfloat size)
{
	belowSize = size;
}
void emscripten_glClear(GLbitfield)
{
	log("clear");
}
void emscripten_glClearColor(GLclampf, GLclampf, GLclampf, GLclampf)
{
	log("clearColor");
}
void emscripten_glViewport(GLint, GLint, GLsizei, GLsizei)
{
	log("viewport");
}
void emscripten_glMatrixMode(GLenum)
{
	log("matrixMode");
}
void emscripten_glLoadIdentity()
{
	log("loadIdentity");
}
void emscripten_glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble)
{
	log("ortho");
}
void emscripten_glFlush()
{
	log("flush");
}
void emscripten_glFinish()
{
	log("finish");
}
void emscripten_glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *)
{
	log("readPixels");
}
GLenum emscripten_glGetError()
{
	GLenum code = belowError;
	belowError = GL_NO_ERROR;
	return code;
}
void currentGetIntegerv(GLenum, GLint *value)
{
	*value = 7;
	log("getIntegerv size %g", belowSize);
}
const GLubyte *currentGetString(GLenum)
{
	log("getString");
	return reinterpret_cast<const GLubyte *>("stand-in");
}
/* One run, drawn from the vertex array: its colour's red, its size, then
 * its vertices.  The array must be on, and the layer's pointer set, for the
 * draw; it is off again after each run. */
static const GLfloat *arrayPointer = nullptr;
static bool arrayOn = false;
void emscripten_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void *pointer)
{
	EXPECT_EQ(size, 2);
	EXPECT_EQ(type, static_cast<GLenum>(GL_FLOAT));
	EXPECT_EQ(stride, 0);
	arrayPointer = static_cast<const GLfloat *>(pointer);
}
void emscripten_glEnableClientState(GLenum array)
{
	EXPECT_EQ(array, static_cast<GLenum>(GL_VERTEX_ARRAY));
	arrayOn = true;
}
void emscripten_glDisableClientState(GLenum array)
{
	EXPECT_EQ(array, static_cast<GLenum>(GL_VERTEX_ARRAY));
	arrayOn = false;
}
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
	EXPECT_EQ(mode, static_cast<GLenum>(GL_POINTS));
	EXPECT_EQ(first, 0);
	EXPECT_TRUE(arrayOn && arrayPointer) << "a draw from no vertex array";
	if (!arrayOn || !arrayPointer)
		return;
	const GLfloat *xy = arrayPointer;
	std::string line;
	char part[64];
	runColors.push_back({belowColor[0], belowColor[1], belowColor[2], belowColor[3]});
	std::snprintf(part, sizeof part, "points r=%g size=%g:", belowColor[0], belowSize);
	line = part;
	for (int i = 0; i < count; i++) {
		std::snprintf(part, sizeof part, " %g,%g", xy[2 * i], xy[2 * i + 1]);
		line += part;
	}
	calls.push_back(line);
}
}

/* ---- helpers ------------------------------------------------------------ */

static const GLfloat RED1[4] = {0.25f, 0, 0, 1}, RED2[4] = {0.5f, 0, 0, 1};

/* A marker as the program draws it (edit's drawPoint). */
static void marker(const GLfloat *color, int x, int y)
{
	glColor4fv(color);
	glPointSize(3.0f);
	glBegin(GL_POINTS);
	glVertex2i(x, y);
	glEnd();
	glPointSize(1.0f);
}

class GlBatch : public testing::Test {
      protected:
	void SetUp() override
	{
		/* Every test ends outside glBegin/glEnd; start from a drawn run,
		 * no error anywhere, and an empty log. */
		glColor4fv(RED1);
		glPointSize(1.0f);
		glFlush();
		while (glGetError() != GL_NO_ERROR) {}
		belowError = GL_NO_ERROR;
		calls.clear();
		runColors.clear();
	}
};

using Log = std::vector<std::string>;

/* ---- batching ------------------------------------------------------------- */

/* An edit cycle's drawing: erased markers, erased circle, markers, circle,
 * present.  Four runs, each with its colour and size, vertices in order. */
TEST_F(GlBatch, AnEditCycleIsFourRunsInOrder)
{
	marker(RED1, 1, 2);
	marker(RED1, 3, 4);
	glBegin(GL_POINTS);
	glVertex2i(10, 11);
	glVertex2i(12, 13);
	glEnd();
	marker(RED2, 5, 6);
	marker(RED2, 7, 8);
	glBegin(GL_POINTS);
	glVertex2i(-1, 360);
	glEnd();
	const Log runs = {"points r=0.25 size=3: 1,2 3,4", "points r=0.25 size=1: 10,11 12,13",
	                  "points r=0.5 size=3: 5,6 7,8"};
	EXPECT_EQ(calls, runs) << "the last run waits for a call that needs it";
	glFlush();
	Log all = runs;
	all.push_back("points r=0.5 size=1: -1,360");
	all.push_back("flush");
	EXPECT_EQ(calls, all);
}

/* A colour change inside one glBegin/glEnd splits the run there. */
TEST_F(GlBatch, AColourInsideAPairSplitsTheRun)
{
	glBegin(GL_POINTS);
	glVertex2i(1, 1);
	glColor4fv(RED2);
	glVertex2i(2, 2);
	glEnd();
	glFinish();
	EXPECT_EQ(calls, (Log{"points r=0.25 size=1: 1,1", "points r=0.5 size=1: 2,2", "finish"}));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

/* Two markers whose colours differ in green, blue or alpha alone (red the
 * same): two runs, each drawn in its own colour. */
TEST_F(GlBatch, ColoursThatDifferBeyondRedAreRunsOfTheirOwn)
{
	for (int component = 1; component < 4; component++) {
		SCOPED_TRACE(component);
		const std::array<GLfloat, 4> first = {0.25f, 0.5f, 0.125f, 1}, second = [&] {
			std::array<GLfloat, 4> c = first;
			c[component] = 0.75f;
			return c;
		}();
		calls.clear();
		runColors.clear();
		marker(first.data(), 1, 2);
		marker(second.data(), 3, 4);
		glFlush();
		EXPECT_EQ(calls,
		          (Log{"points r=0.25 size=3: 1,2", "points r=0.25 size=3: 3,4", "flush"}));
		EXPECT_EQ(runColors, (std::vector<std::array<GLfloat, 4>>{first, second}));
	}
}

/* A run longer than the buffer is drawn in pieces, in order, none lost. */
TEST_F(GlBatch, AFullRunIsDrawnAndContinued)
{
	glBegin(GL_POINTS);
	for (int i = 0; i < RUN_CAPACITY + 3; i++)
		glVertex2i(i, -i);
	glEnd();
	glFlush();
	ASSERT_EQ(calls.size(), 3u);
	EXPECT_EQ(calls[1], "points r=0.25 size=1: 8192,-8192 8193,-8193 8194,-8194");
	EXPECT_EQ(calls[0].substr(0, 30), "points r=0.25 size=1: 0,0 1,-1");
	EXPECT_EQ(calls[0].substr(calls[0].size() - 11), " 8191,-8191")
	        << "the first piece is full";
	EXPECT_EQ(calls[2], "flush");
}

/* Every call whose effect a pending run changes, or that changes what its
 * vertices mean, draws the run first; the GL underneath then has the current
 * colour and size again. */
TEST_F(GlBatch, CallsThatNeedTheRunDrawItFirst)
{
	const struct {
		const char *name;
		void (*call)();
	} cases[] = {
	        {"clear", [] { glClear(GL_COLOR_BUFFER_BIT); }},
	        {"viewport", [] { glViewport(0, 0, 4, 4); }},
	        {"loadIdentity", [] { glLoadIdentity(); }},
	        {"ortho", [] { glOrtho(0, 4, 0, 4, -1, 1); }},
	        {"flush", [] { glFlush(); }},
	        {"finish", [] { glFinish(); }},
	        {"readPixels",
	         [] {
		         unsigned char p[4];
		         glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
	         }},
	        {"getIntegerv size 1",
	         [] {
		         GLint v;
		         glGetIntegerv(GL_POINT_SIZE, &v);
	         }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		calls.clear();
		marker(RED2, 9, 9);
		c.call();
		EXPECT_EQ(calls, (Log{"points r=0.5 size=3: 9,9", c.name}));
	}
	calls.clear();
	marker(RED2, 9, 9);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	EXPECT_EQ(calls, (Log{"points r=0.5 size=3: 9,9"})) << "glGetError draws the run too";
}

/* Only points are batched: another mode goes through as it came, after the
 * pending run, with the current colour and size underneath. */
TEST_F(GlBatch, OtherModesPassThrough)
{
	marker(RED1, 1, 1);
	glColor4fv(RED2);
	glBegin(GL_LINES);
	glVertex2i(0, 0);
	glVertex2i(5, 5);
	glEnd();
	EXPECT_EQ(calls,
	          (Log{"points r=0.25 size=3: 1,1", "begin 1", "vertex 0,0", "vertex 5,5", "end"}));
	EXPECT_EQ(belowColor[0], 0.5f);
	EXPECT_EQ(belowSize, 1.0f);
}

/* ---- errors ------------------------------------------------------------- */

/* GL's rules for glBegin/glEnd and the values the layer checks: the code
 * recorded, the call without effect, and the code read once. */
TEST_F(GlBatch, ErrorsAreRecordedAndReadOnce)
{
	const struct {
		const char *name;
		void (*call)();
		GLenum code;
	} cases[] = {
	        {"glEnd outside a pair", [] { glEnd(); }, GL_INVALID_OPERATION},
	        {"glBegin inside a pair",
	         [] {
		         glBegin(GL_POINTS);
		         glBegin(GL_POINTS);
		         glEnd();
	         },
	         GL_INVALID_OPERATION},
	        {"glClear inside a pair",
	         [] {
		         glBegin(GL_POINTS);
		         glClear(GL_COLOR_BUFFER_BIT);
		         glEnd();
	         },
	         GL_INVALID_OPERATION},
	        {"glPointSize inside a pair",
	         [] {
		         glBegin(GL_POINTS);
		         glPointSize(2.0f);
		         glEnd();
	         },
	         GL_INVALID_OPERATION},
	        {"glPointSize(0)", [] { glPointSize(0.0f); }, GL_INVALID_VALUE},
	        {"glPointSize(-1)", [] { glPointSize(-1.0f); }, GL_INVALID_VALUE},
	        {"glOrtho with left == right", [] { glOrtho(1, 1, 0, 1, -1, 1); },
	         GL_INVALID_VALUE},
	        {"glOrtho with near == far", [] { glOrtho(0, 1, 0, 1, 2, 2); }, GL_INVALID_VALUE},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		calls.clear();
		c.call();
		EXPECT_EQ(glGetError(), c.code);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		glFlush();
		EXPECT_EQ(calls, Log{"flush"}) << "the failed call had no effect";
		marker(RED1, 2, 2);
		glFlush();
		EXPECT_EQ(calls.at(1), "points r=0.25 size=3: 2,2")
		        << "size unchanged by the failure";
	}
}

/* glGetError inside a pair is itself an error and returns 0. */
TEST_F(GlBatch, GetErrorInsideAPairReturnsNothing)
{
	glBegin(GL_POINTS);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	glEnd();
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

/* One pending code: the first error wins, wherever it was found. */
TEST_F(GlBatch, TheFirstErrorWins)
{
	belowError = GL_INVALID_ENUM; /* as a query of a name WebGL rejects leaves */
	glPointSize(0.0f);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

	glEnd();
	glPointSize(0.0f);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

	belowError = GL_INVALID_ENUM; /* found underneath with nothing pending here */
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
}

/* Queries pass through with their answers. */
TEST_F(GlBatch, QueriesPassThrough)
{
	GLint value = 0;
	glGetIntegerv(GL_RED_BITS, &value);
	EXPECT_EQ(value, 7);
	EXPECT_STREQ(reinterpret_cast<const char *>(glGetString(GL_VENDOR)), "stand-in");
	glMatrixMode(GL_PROJECTION);
	glClearColor(0, 0, 0, 1);
	EXPECT_EQ(calls, (Log{"getIntegerv size 1", "getString", "matrixMode", "clearColor"}));
}

/* The framebuffer properties WebGL has no name for are refused without
 * asking it: GL_INVALID_ENUM once, nothing written, no call underneath but
 * the pending run's draw (which comes first, as it would in GL), and the
 * first error still wins over them. */
TEST_F(GlBatch, NamesWebGLLacksAreRefusedWithoutAskingIt)
{
	const struct {
		const char *label;
		GLenum name;
	} names[] = {
	        {"GL_DOUBLEBUFFER", GL_DOUBLEBUFFER},
	        {"GL_STEREO", GL_STEREO},
	        {"GL_AUX_BUFFERS", GL_AUX_BUFFERS},
	        {"GL_ACCUM_RED_BITS", GL_ACCUM_RED_BITS},
	        {"GL_ACCUM_GREEN_BITS", GL_ACCUM_GREEN_BITS},
	        {"GL_ACCUM_BLUE_BITS", GL_ACCUM_BLUE_BITS},
	        {"GL_ACCUM_ALPHA_BITS", GL_ACCUM_ALPHA_BITS},
	};
	for (const auto &n : names) {
		SCOPED_TRACE(n.label);
		calls.clear();
		marker(RED2, 4, 5);
		GLint value = -3;
		glGetIntegerv(n.name, &value);
		EXPECT_EQ(value, -3) << "nothing written";
		EXPECT_EQ(calls, Log{"points r=0.5 size=3: 4,5"}) << "only the run drawn, first";
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

		belowError = GL_OUT_OF_MEMORY; /* pending underneath before the query */
		glGetIntegerv(n.name, &value);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_OUT_OF_MEMORY));
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	}

	/* The report's other names still go to WebGL. */
	calls.clear();
	GLint value = 0;
	glGetIntegerv(GL_ALPHA_BITS, &value);
	EXPECT_EQ(value, 7);
	EXPECT_EQ(calls, Log{"getIntegerv size 1"});
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
