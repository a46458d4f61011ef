/*
 * The README's picture: the screenshot tool, run as scripts/screenshot runs
 * it, must still produce it.  The tool itself checks that the window shows
 * the expected scene before it writes; this checks what it wrote, and that
 * the committed docs/screenshot.png is still the picture the program draws
 * (a change to the drawing that leaves it stale fails here: run
 * scripts/screenshot).
 */
#include "child.h"

#include <gtest/gtest.h>

#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Rgb8Image {
	int width = 0, height = 0;
	std::vector<unsigned char> rgb; /* 3 bytes a pixel, top row first */
};

/* Decodes any PNG into 8-bit RGB; false (with libpng's message) on error. */
static bool readPng(const std::string &path, Rgb8Image *out, std::string *error)
{
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str())) {
		*error = image.message;
		return false;
	}
	image.format = PNG_FORMAT_RGB;
	out->width = static_cast<int>(image.width);
	out->height = static_cast<int>(image.height);
	out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
	if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
		*error = image.message;
		png_image_free(&image);
		return false;
	}
	return true;
}

/* Runs the tool with one argument within two minutes, both outputs into
 * one (out). */
static Child runTool(const std::string &argument)
{
	ChildPlan plan;
	plan.argv = {ORBELANZA_SCREENSHOT_TOOL, argument};
	plan.err = STREAM_MERGED;
	plan.timeoutMs = 120000;
	return runChild(plan);
}

static std::string scratchPath(const char *name)
{
	const char *tmp = getenv("TMPDIR");
	return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-" +
	       std::to_string(getpid()) + ".png";
}

TEST(X11Screenshot, WritesThePictureTheReadmeShows)
{
	std::string path = scratchPath("orbelanza-screenshot");
	Child tool = runTool(path);
	ASSERT_TRUE(exitedWith(tool, 0)) << childEnding(tool) << ":\n" << tool.out;
	Rgb8Image shot, committed;
	std::string error;
	ASSERT_TRUE(readPng(path, &shot, &error)) << error;
	remove(path.c_str());
	ASSERT_TRUE(readPng(ORBELANZA_SOURCE_DIR "/docs/screenshot.png", &committed, &error))
	        << error;
	ASSERT_EQ(shot.width, 480);
	ASSERT_EQ(shot.height, 360);
	ASSERT_EQ(committed.width, shot.width);
	ASSERT_EQ(committed.height, shot.height);

	/* Colour distance, not bytes: llvmpipe may round the ink one step
	 * apart on other machines.  The ink must be there at all: markers and
	 * circle, several hundred pixels. */
	long differ = 0, ink = 0;
	for (size_t i = 0; i < shot.rgb.size(); i += 3) {
		int d = 0;
		for (int k = 0; k < 3; k++)
			d = std::max(d, std::abs(shot.rgb[i + k] - committed.rgb[i + k]));
		differ += d > 3;
		ink += shot.rgb[i] < 100;
	}
	EXPECT_EQ(differ, 0) << "docs/screenshot.png is stale: run scripts/screenshot";
	EXPECT_GT(ink, 500);
}

/* A picture that cannot be put in place (the path names a folder, so the
 * final rename fails after the PNG was written) fails the run and leaves
 * no half-made file behind. */
TEST(X11Screenshot, AFailedWriteLeavesNoFile)
{
	std::string dir = scratchPath("orbelanza-screenshot-folder");
	ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
	Child tool = runTool(dir);
	EXPECT_TRUE(exitedWith(tool, 1)) << childEnding(tool) << ":\n" << tool.out;
	EXPECT_NE(access((dir + ".tmp").c_str(), F_OK), 0) << "the scratch file was left behind";
	struct stat st;
	EXPECT_TRUE(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
	rmdir(dir.c_str());
}
