/*
 * The desktop entry and its icons.  The committed icons must be what
 * scripts/icon draws from the program's colours now (a change of colour in
 * edit/scene.cpp, or of the script, that leaves them stale fails here: run
 * scripts/icon), the two forms the program carries (the Windows .ico and
 * the X11 icon's pixels in platform/window_icon.h) must be that PNG, and the
 * entry must pass desktop-file-validate without a word and name the program
 * and the icon that are installed.
 */
#include "child.h"
#include "window_icon.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static const std::string SOURCE = ORBELANZA_SOURCE_DIR;

struct Rgba8Image {
	int width = 0, height = 0;
	std::vector<unsigned char> rgba; /* 4 bytes a pixel, top row first */
};

static bool readPng(const std::string &path, Rgba8Image *out, std::string *error)
{
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str())) {
		*error = image.message;
		return false;
	}
	image.format = PNG_FORMAT_RGBA;
	out->width = static_cast<int>(image.width);
	out->height = static_cast<int>(image.height);
	out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
	if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
		*error = image.message;
		png_image_free(&image);
		return false;
	}
	return true;
}

static std::string readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

/* Runs a command within two minutes, both outputs into one (out). */
static Child run(const std::vector<std::string> &argv)
{
	ChildPlan plan;
	plan.argv = argv;
	plan.err = STREAM_MERGED;
	plan.timeoutMs = 120000;
	return runChild(plan);
}

static bool have(const char *tool)
{
	return exitedWith(run({"sh", "-c", "command -v \"$0\"", tool}), 0);
}

static int maxChannelDistance(const Rgba8Image &a, const Rgba8Image &b, size_t pixel)
{
	int d = 0;
	for (int k = 0; k < 4; k++)
		d = std::max(d, std::abs(a.rgba[4 * pixel + k] - b.rgba[4 * pixel + k]));
	return d;
}

TEST(ReleaseDesktop, CommittedIconsAreTheScriptsOutput)
{
	if (!have("rsvg-convert") || !have("convert"))
		GTEST_SKIP()
		        << "rsvg-convert or convert missing (scripts/test installs librsvg2-bin "
		           "and imagemagick)";
	char tmpl[] = "/tmp/orbelanza-icon-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	std::string dir = tmpl;
	Child icon = run({"bash", SOURCE + "/scripts/icon", dir});
	std::string svg = readFile(dir + "/orbelanza.svg");
	Rgba8Image drawn, committed;
	std::string error;
	bool read = readPng(dir + "/orbelanza.png", &drawn, &error);
	Child removed = run({"rm", "-rf", dir});
	ASSERT_TRUE(exitedWith(icon, 0))
	        << "scripts/icon " << childEnding(icon) << ": " << icon.out;
	EXPECT_TRUE(exitedWith(removed, 0)) << "rm -rf " << dir << ": " << removed.out;

	EXPECT_EQ(svg, readFile(SOURCE + "/desktop/orbelanza.svg"))
	        << "desktop/orbelanza.svg is stale: run scripts/icon";
	ASSERT_TRUE(read) << error;
	ASSERT_TRUE(readPng(SOURCE + "/desktop/orbelanza.png", &committed, &error)) << error;
	ASSERT_EQ(drawn.width, 48);
	ASSERT_EQ(drawn.height, 48);
	ASSERT_EQ(committed.width, 48);
	ASSERT_EQ(committed.height, 48);
	/* Pixels, not bytes: another renderer version may smooth the edges one
	 * step apart, or compress differently. */
	long differ = 0;
	for (size_t i = 0; i < 48 * 48; i++)
		differ += maxChannelDistance(drawn, committed, i) > 1;
	EXPECT_EQ(differ, 0) << "desktop/orbelanza.png is stale: run scripts/icon";

	/* The program's colours, 8 bits a channel as GL stores them: the
	 * background inside the circle, the ink at a point's marker. */
	auto pixel = [&](int x, int y) {
		const unsigned char *p = &committed.rgba[4 * (static_cast<size_t>(y) * 48 + x)];
		return std::vector<int>{p[0], p[1], p[2], p[3]};
	};
	EXPECT_EQ(pixel(24, 24), (std::vector<int>{217, 230, 242, 255}));
	EXPECT_EQ(pixel(36, 15), (std::vector<int>{26, 51, 77, 255}));
}

/* The program reads no files, so it carries the icon: orbelanza.exe as the
 * resource windres makes of desktop/orbelanza.ico, the X11 build as the
 * pixels of platform/window_icon.h.  Both must be the committed PNG: the .ico
 * its one-image header and the PNG's bytes, the header every pixel as
 * 0xAARRGGBB, top row first. */
TEST(ReleaseDesktop, CarriedIconsAreTheCommittedPng)
{
	std::string png = readFile(SOURCE + "/desktop/orbelanza.png");
	ASSERT_GT(png.size(), 8u);
	std::string ico = readFile(SOURCE + "/desktop/orbelanza.ico");
	auto le32 = [](size_t v) {
		std::string bytes;
		for (int k = 0; k < 4; k++)
			bytes += static_cast<char>(v >> 8 * k & 255);
		return bytes;
	};
	/* An icon with one image; 48x48, no palette, one plane, 32 bits a pixel;
	 * the PNG's size, and its offset just after this header. */
	std::string header = std::string("\0\0\1\0\1\0", 6) + std::string("\60\60\0\0\1\0\40\0", 8);
	EXPECT_EQ(ico, header + le32(png.size()) + le32(22) + png)
	        << "desktop/orbelanza.ico is stale: run scripts/icon";

	Rgba8Image committed;
	std::string error;
	ASSERT_TRUE(readPng(SOURCE + "/desktop/orbelanza.png", &committed, &error)) << error;
	ASSERT_EQ(committed.width, WINDOW_ICON_SIZE);
	ASSERT_EQ(committed.height, WINDOW_ICON_SIZE);
	long differ = 0;
	for (size_t i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; i++) {
		const unsigned char *p = &committed.rgba[4 * i];
		unsigned int argb = static_cast<unsigned int>(p[3]) << 24 |
		                    static_cast<unsigned int>(p[0]) << 16 |
		                    static_cast<unsigned int>(p[1]) << 8 | p[2];
		differ += windowIcon[i] != argb;
	}
	EXPECT_EQ(differ, 0) << "platform/window_icon.h is stale: run scripts/icon";
}

/* desktop-file-validate says nothing about the entry; it starts the
 * installed program by its name, with the installed icon's name, from the
 * menu and not in a terminal. */
TEST(ReleaseDesktop, EntryIsValidAndNamesTheProgramAndIcon)
{
	std::string entry = SOURCE + "/desktop/orbelanza.desktop";
	std::string text = readFile(entry);
	ASSERT_FALSE(text.empty());
	auto line = [&](const std::string &key) {
		std::string prefix = "\n" + key + "=";
		size_t at = text.find(prefix);
		if (at == std::string::npos)
			return std::string("(missing)");
		at += prefix.size();
		return text.substr(at, text.find('\n', at) - at);
	};
	EXPECT_EQ(line("Exec"), "orbelanza");
	EXPECT_EQ(line("Icon"), "orbelanza"); /* desktop/orbelanza.svg and .png */
	EXPECT_EQ(line("Terminal"), "false");
	EXPECT_EQ(line("Categories"), "Education;Math;");
	/* The class the X11 build gives its window (x11_window_test reads it
	 * with xprop and compares it with this line). */
	EXPECT_EQ(line("StartupWMClass"), "Orbelanza");

	if (!have("desktop-file-validate"))
		GTEST_SKIP() << "desktop-file-validate missing (scripts/test installs "
		                "desktop-file-utils)";
	Child validate = run({"desktop-file-validate", entry});
	EXPECT_TRUE(exitedWith(validate, 0)) << childEnding(validate) << ": " << validate.out;
	EXPECT_EQ(validate.out, "");
}
