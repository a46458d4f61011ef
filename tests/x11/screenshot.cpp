/*
 * screenshot.cpp: the picture of the program for the documentation.
 *
 *   orbelanza_screenshot PATH.png
 *
 * Starts the real orbelanza on a private Xvfb (through the end-to-end
 * harness), places a few points with real clicks, waits until the window
 * shows exactly the markers and the circle fitted to them, has the program
 * redraw the window in full, reads it back and writes it as an 8-bit RGB PNG.
 * Every wait is bounded; on any failure it stops what it started, prints one
 * line on standard error and exits with status 1.
 *
 * The same build gives the same bytes on every run: the points are fixed,
 * each click is shown before the next is sent, the picture written is the
 * program's full redraw (clear, then draw) rather than the incremental one
 * (whose erased pixels may be one step off the background), the PNG carries
 * no time stamp, and the program runs with llvmpipe's linear rasterizer off
 * (below).
 */
#include "xharness.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

/* Window positions of the clicks (y down, as X gives them): roughly on a
 * circle of radius 118 about the window's centre, each moved 4 to 6 pixels
 * in or out, so that the markers visibly stray from the fitted circle on
 * both sides.  No two lie within picking distance of each other. */
static const int CLICKS[][2] = {{360, 154}, {291, 79},  {184, 70}, {129, 152},
                                {138, 249}, {226, 291}, {320, 272}};

static const int WIDTH = 480, HEIGHT = 360; /* the program's window */

/* libpng reports errors by calling this, which must not return: it keeps
 * the message for the caller and jumps back to pngWrite's setjmp. */
static void pngError(png_structp png, png_const_charp message)
{
	std::string *into = static_cast<std::string *>(png_get_error_ptr(png));
	if (into)
		*into = message ? message : "unknown error";
	png_longjmp(png, 1);
}

/* Writes rows (height pointers to width * 3 bytes, top row first) to f as an
 * 8-bit RGB PNG.  The longjmp from pngError lands here, so nothing in this
 * function has a destructor to skip and nothing set after setjmp is read
 * after the jump. */
static bool pngWrite(FILE *f, png_bytep *rows, int width, int height, std::string *error)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, pngError, nullptr);
	if (!png) {
		*error = "png_create_write_struct failed";
		return false;
	}
	png_infop info = png_create_info_struct(png);
	if (!info) {
		png_destroy_write_struct(&png, nullptr);
		*error = "png_create_info_struct failed";
		return false;
	}
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, f);
	png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
	             8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
	             PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_write_image(png, rows);
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return true;
}

/* Writes the picture to path by way of path.tmp and a rename, so that a
 * failed run never leaves half a file where the picture belongs. */
static bool savePng(const Picture &picture, const std::string &path, std::string *error)
{
	std::vector<png_bytep> rows;
	for (int y = 0; y < picture.height; y++)
		rows.push_back(const_cast<png_bytep>(picture.rgb.data()) +
		               static_cast<size_t>(y) * picture.width * 3);
	std::string tmp = path + ".tmp";
	FILE *f = fopen(tmp.c_str(), "wb");
	if (!f) {
		*error = "cannot create " + tmp;
		return false;
	}
	bool written = pngWrite(f, rows.data(), picture.width, picture.height, error);
	/* fclose flushes: a full disk shows up here, not in libpng's writes. */
	if (fclose(f) != 0 && written) {
		*error = "cannot write " + tmp;
		written = false;
	}
	if (written && rename(tmp.c_str(), path.c_str()) != 0) {
		*error = "cannot rename " + tmp + " to " + path;
		written = false;
	}
	if (!written)
		remove(tmp.c_str());
	return written;
}

/* The first line of text, for one-line messages. */
static std::string firstLine(const std::string &text)
{
	return text.substr(0, text.find('\n'));
}

/* Stops what was started (each stop is safe when nothing runs) and reports
 * the failure; the exit status for main. */
static int fail(Program *program, XServer *server, const std::string &message)
{
	stopProgram(program);
	stopXServer(server);
	fprintf(stderr, "orbelanza_screenshot: %s\n", message.c_str());
	return 1;
}

int main(int argc, char **argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s PATH.png\n", argv[0]);
		return 2;
	}
	std::string path = argv[1];

	XServer server;
	Program program;
	/* No key chords are sent: the server's own XKB data will do. */
	if (!startXServer(&server, 1280, 1024, false))
		return fail(&program, &server, "Xvfb did not start");
	/* The ink colour (0.1, 0.2, 0.3) puts red and blue exactly halfway
	 * between two 8-bit steps.  llvmpipe's linear rasterizer, which it
	 * takes for some of the draws and not others, differently from run to
	 * run, gives red 25 where its general path gives 26: with it off every
	 * run writes the same pixels.  The program itself is unchanged. */
	if (!startProgram(&program, &server, {"LP_PERF=no_rast_linear"}))
		return fail(&program, &server,
		            "orbelanza (" + programPath() +
		                    ") did not come up: " + firstLine(program.err));
	int x, y, width, height;
	if (!windowGeometry(&program, &x, &y, &width, &height) || width != WIDTH ||
	    height != HEIGHT)
		return fail(&program, &server, "the window is not 480x360");

	SceneModel model;
	if (!waitForPicture(&program, scenePicture(model, WIDTH, HEIGHT)))
		return fail(&program, &server, "the first frame did not show");
	for (const int *click : CLICKS) {
		clickAt(&program, click[0], click[1]);
		modelAdd(&model, click[0], HEIGHT - click[1]);
		if (!waitForPicture(&program, scenePicture(model, WIDTH, HEIGHT)))
			return fail(&program, &server,
			            "the window did not show the point at " +
			                    std::to_string(click[0]) + "," +
			                    std::to_string(click[1]) + " and its circle");
	}

	Picture shot;
	exposeWindow(&program);
	if (!waitForPicture(&program, scenePicture(model, WIDTH, HEIGHT), 5000, &shot))
		return fail(&program, &server, "the full redraw did not show the scene");
	if (!isRunning(&program))
		return fail(&program, &server, "orbelanza ended: " + firstLine(program.err));

	std::string error;
	if (!savePng(shot, path, &error))
		return fail(&program, &server, path + ": " + error);
	stopProgram(&program);
	stopXServer(&server);
	return 0;
}
