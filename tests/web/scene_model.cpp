/*
 * The browser tests' window on the scene model of the end-to-end tests
 * (support/scene_model.h): one run replays a list of edits on a scene of a
 * given size and prints the picture the program should then show, and what
 * it should have written.  Built with em++ beside the WebAssembly unit
 * tests and run under node by tests/web (model.js), so that the browser
 * tests and the X11 tests compare with one model.
 *
 *   scene_model [-o FILE] [-r LIMIT] WIDTH HEIGHT EDIT...
 *
 * The raw input, as the program receives it (the model applies the
 * editing rules; scene coordinates, y up, y = height - row):
 *     press:X:Y      a left press at (X, Y): picks, adds or, outside the
 *                    window, does nothing
 *     drag:X:Y       the pointer at (X, Y): moves the picked record while
 *                    dragging, else nothing
 *     release        the left button released
 *     delete         DEL: the picked or the last point removed
 *     resize:W:H     the window resized (0 to 16384 each); the points stay
 * Edits that set the scene directly (no rule applied):
 *     add:X:Y        a point at scene (X, Y)
 *     move:I:X:Y     point I to (X, Y)
 *     select:I       point I picked (-1: none)
 * Coordinates are at most 2^32 in magnitude.
 *
 * Output, one item a line: "size W H" (the size after the edits: WIDTH x
 * HEIGHT unless resized), "background R G B", "ink R G B", "tolerance T"
 * (color_tolerance.h), "deleted I" for each delete, "points N",
 * "circle CX CY R" when a circle is drawn, "ink-pixels N", then N lines
 * "COLUMN ROW" (rows counted from the top, as a canvas counts them), in
 * row-major order.  With -r, a circle wider than LIMIT is not walked (it
 * takes about 0.71 R steps; only nearly collinear points give such
 * circles): "unwalked" then follows the circle line instead of the
 * picture.  Last, in either case: "picked I" or "picked none" (the pick,
 * none when past the points), "dragging 0" or "dragging 1", and one
 * "line TEXT" for each line the program writes after its start-up report,
 * in order ("line Borrado el punto 3", "line reshape 480x360").  To FILE
 * with -o.  Status 2 on bad arguments, 1 when the output cannot be
 * written.
 *
 * Why -o: node ends a program built with EXIT_RUNTIME by process.exit(),
 * which drops whatever of a long standard output the pipe had not taken
 * yet (the picture of a big circle is tens of kilobytes); a file is
 * written through before the program ends (NODERAWFS, tests/wasm.cmake).
 */
#include "scene_model.h"
#include "color_tolerance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* Scene coordinates of an edit: far beyond any window, and far from
 * overflowing the model's arithmetic. */
static const long long COORDINATE_LIMIT = 1LL << 32;

/* Reads a whole long long from s; false on anything else. */
static bool readNumber(const char *s, long long *v)
{
	char *end = nullptr;
	if (*s == '\0')
		return false;
	errno = 0;
	*v = std::strtoll(s, &end, 10);
	return *end == '\0' && errno == 0;
}

/* Whether a and b are scene coordinates the tool takes. */
static bool coordinates(long long a, long long b)
{
	return a >= -COORDINATE_LIMIT && a <= COORDINATE_LIMIT && b >= -COORDINATE_LIMIT &&
	       b <= COORDINATE_LIMIT;
}

/* The items that end every answer: the pick, the drag, the lines. */
static void printTrailer(FILE *out, const SceneModel &model)
{
	int picked = modelPicked(model);
	if (picked >= 0)
		std::fprintf(out, "picked %d\n", picked);
	else
		std::fprintf(out, "picked none\n");
	std::fprintf(out, "dragging %d\n", model.dragging ? 1 : 0);
	for (const std::string &line : model.lines)
		std::fprintf(out, "line %s\n", line.c_str());
}

/* Splits "name:a:b:c" into at most 3 numbers after the name; returns their
 * count, or -1 when one is not a number. */
static int fields(const char *edit, const char *name, long long v[3])
{
	size_t n = std::strlen(name);
	if (std::strncmp(edit, name, n) != 0 || (edit[n] != '\0' && edit[n] != ':'))
		return -1;
	int count = 0;
	const char *p = edit + n;
	while (*p == ':' && count < 3) {
		char part[32];
		const char *q = std::strchr(p + 1, ':');
		size_t len = q ? static_cast<size_t>(q - p - 1) : std::strlen(p + 1);
		if (len >= sizeof part)
			return -1;
		std::memcpy(part, p + 1, len);
		part[len] = '\0';
		if (!readNumber(part, &v[count++]))
			return -1;
		p += len + 1;
	}
	return *p == '\0' ? count : -1;
}

int main(int argc, char **argv)
{
	long long w = 0, h = 0, limit = -1;
	FILE *out = stdout;
	if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
		out = std::fopen(argv[2], "w");
		if (!out) {
			std::perror(argv[2]);
			return 1;
		}
		argc -= 2;
		argv += 2;
	}
	if (argc > 2 && std::strcmp(argv[1], "-r") == 0) {
		if (!readNumber(argv[2], &limit) || limit < 0) {
			std::fprintf(stderr, "scene_model: -r needs a radius of 0 or more\n");
			return 2;
		}
		argc -= 2;
		argv += 2;
	}
	if (argc < 3 || !readNumber(argv[1], &w) || !readNumber(argv[2], &h) || w < 1 || h < 1 ||
	    w > 16384 || h > 16384) {
		std::fprintf(stderr, "usage: scene_model [-o FILE] [-r LIMIT] WIDTH HEIGHT "
		                     "[press:X:Y|drag:X:Y|release|delete|resize:W:H|add:X:Y|"
		                     "move:I:X:Y|select:I]...\n");
		return 2;
	}
	SceneModel model;
	model.width = static_cast<int>(w);
	model.height = static_cast<int>(h);
	for (int i = 3; i < argc; i++) {
		long long v[3];
		int points = static_cast<int>(model.points.size());
		if (fields(argv[i], "press", v) == 2 && coordinates(v[0], v[1])) {
			modelPress(&model, v[0], v[1]);
		} else if (fields(argv[i], "drag", v) == 2 && coordinates(v[0], v[1])) {
			modelDrag(&model, v[0], v[1]);
		} else if (fields(argv[i], "release", v) == 0) {
			modelRelease(&model);
		} else if (fields(argv[i], "resize", v) == 2 && v[0] >= 0 && v[1] >= 0 &&
		           v[0] <= 16384 && v[1] <= 16384) {
			modelResize(&model, static_cast<int>(v[0]), static_cast<int>(v[1]));
		} else if (fields(argv[i], "add", v) == 2 && coordinates(v[0], v[1])) {
			modelAdd(&model, v[0], v[1]);
		} else if (fields(argv[i], "move", v) == 3 && v[0] >= 0 && v[0] < points &&
		           coordinates(v[1], v[2])) {
			modelMove(&model, static_cast<int>(v[0]), v[1], v[2]);
		} else if (fields(argv[i], "select", v) == 1 && v[0] >= -1 && v[0] < points) {
			model.selected = static_cast<int>(v[0]);
		} else if (fields(argv[i], "delete", v) == 0) {
			std::fprintf(out, "deleted %d\n", modelDelete(&model));
		} else {
			std::fprintf(stderr, "scene_model: bad edit '%s'\n", argv[i]);
			return 2;
		}
	}
	w = model.width;
	h = model.height;
	std::fprintf(out, "size %lld %lld\n", w, h);
	std::fprintf(out, "background %d %d %d\n", BACKGROUND.r, BACKGROUND.g, BACKGROUND.b);
	std::fprintf(out, "ink %d %d %d\n", INK.r, INK.g, INK.b);
	std::fprintf(out, "tolerance %d\n", static_cast<int>(COLOR_TOLERANCE));
	std::fprintf(out, "points %d\n", static_cast<int>(model.points.size()));
	if (modelCircleDrawn(model)) {
		std::fprintf(out, "circle %lld %lld %lld\n", model.cx, model.cy, model.r);
		if (limit >= 0 && (model.r > limit || model.r < -limit)) {
			std::fprintf(out, "unwalked\n");
			printTrailer(out, model);
			return std::fflush(out) != 0 || (out != stdout && std::fclose(out) != 0)
			               ? 1
			               : 0;
		}
	}
	Picture p = scenePicture(model, static_cast<int>(w), static_cast<int>(h));
	long inked = 0;
	for (size_t i = 0; i < p.rgb.size(); i += 3)
		inked += p.rgb[i] == INK.r && p.rgb[i + 1] == INK.g && p.rgb[i + 2] == INK.b;
	std::fprintf(out, "ink-pixels %ld\n", inked);
	for (size_t i = 0; i < p.rgb.size(); i += 3)
		if (p.rgb[i] == INK.r && p.rgb[i + 1] == INK.g && p.rgb[i + 2] == INK.b)
			std::fprintf(out, "%ld %ld\n",
			             static_cast<long>(i / 3 % static_cast<size_t>(p.width)),
			             static_cast<long>(i / 3 / static_cast<size_t>(p.width)));
	printTrailer(out, model);
	if (std::fflush(out) != 0 || (out != stdout && std::fclose(out) != 0)) {
		std::perror("scene_model: output");
		return 1;
	}
	return 0;
}
