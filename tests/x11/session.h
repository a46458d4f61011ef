/*
 * session.h: one end-to-end session for a test: a private Xvfb, the real
 * program on it, and the scene the test expects it to show (SceneModel).
 *
 * The fixture only starts and stops; the steps are free functions that act
 * on the program and on the model alike and then compare the window with
 * the model's picture.  A session is stopped (program killed, server
 * stopped) on every path out of a test, failures included, and the program's
 * standard error must carry no sanitizer or valgrind report.
 */
#ifndef ORBELANZA_X11_SESSION_H
#define ORBELANZA_X11_SESSION_H

#include "xharness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Session : ::testing::Test {
	XServer server;
	Program program;
	SceneModel model;
	int width = 480, height = 360;
	/* With windowManager, SetUp starts openbox before the program and
	 * TearDown stops it after. */
	bool windowManager = false;
	WindowManager manager;
	/* openbox's <application> rules for it (startOpenbox), if any. */
	std::string windowManagerRules;
	/* The Xvfb screen SetUp starts; a fixture may change it first. */
	int screenWidth = 1280, screenHeight = 1024;
	/* The part of the window the program draws, anchored bottom left, when
	 * it is not the whole window (a window larger than GL can draw); 0 for
	 * the whole window.  The pictures compare that part only. */
	int drawnWidth = 0, drawnHeight = 0;

	void SetUp() override;
	void TearDown() override;
};

/* The start-up report's layout, whatever the GL: six string lines with
 * their labels padded to 16 characters, thirteen "NAME: value" lines in the
 * report's order with whole-number values, GL_DOUBLEBUFFER 1, then the first
 * "reshape 480x360".  got holds the program's first twenty lines, without
 * their line ends. */
void expectStartupReportLayout(const std::vector<std::string> &got);

/* Scene y of window row y at the current height. */
long long sceneY(const Session *s, int y);

/* The window must show the model: first as the edit left it (polled,
 * bounded), then, with redraw, after a forced full redraw (exposeWindow),
 * which must equal the incremental picture.  Pictures that do not match are
 * saved as PPM files in the working directory. */
void expectScene(Session *s, const std::string &what, bool redraw = true, int timeoutMs = 5000);

/* Nothing may change: after waiting ms, the window still shows the model
 * and standard output has nothing new after offset outSize. */
void expectUnchanged(Session *s, const std::string &what, size_t outSize, int ms = 250);

/* A left click at window (x, y) where no point is in reach: the model gains
 * the point (x, height - y). */
void addPoint(Session *s, int x, int y);

/* DEL; the model deletes too, and the program must print the index. */
void deleteAndExpect(Session *s, const std::string &what);

#endif
