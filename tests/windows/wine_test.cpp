/*
 * The Windows build (orbelanza.exe, scripts/windows) end to end under Wine:
 * the same harness as the X11 tests, the program started as
 * `wine orbelanza.exe` on a private Xvfb with Mesa as its GL, real X events
 * through XTEST, the window read back with XGetImage.
 *
 * Wine runs in a prefix of its own in the build tree (made once with
 * wineboot -i, kept for later runs), with a home folder of its own, no
 * desktop integration (no menu entries or file associations) and no
 * installer prompts for .NET or HTML support.  Every test ends with
 * `wineserver -k`, so no Wine process outlives it; the tests of this file
 * must not run at the same time (one prefix, one wineserver).
 *
 * What is the platform's here and not the program's:
 * - standard output is in text mode, so every line ends in CR LF;
 * - Wine puts the window's frame (the non-client area) at (50, 50) and the
 *   X window is only its client area, so the client position is read from
 *   X, never assumed;
 * - Alt+F4 without Ctrl is also the system's close command, whatever else
 *   is held (DefWindowProc turns it into SC_CLOSE, and freeglut ends the
 *   program on the close), as a window-manager close is on X11; the
 *   program's own key rule, Alt and nothing else, is what `special` sees
 *   first;
 * - freeglut turns a Delete key-down into the character 127 itself; Windows
 *   makes no character of Delete, and neither does Wine, so one press is one
 *   deletion.  The tests hold the program to exactly one line per press;
 * - Wine passes the Unix DISPLAY through to the Windows environment, where
 *   freeglut would take it for a display device's name; the program keeps
 *   it from freeglut, and its standard error stays empty.
 *
 * The file's resources (icon and version information) are read from the
 * .exe itself, without Wine.
 */
#include "lines.h"
#include "session.h"
#include "usage_text.h"

#include <X11/keysym.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#ifndef ORBELANZA_WINDOWS_PROGRAM
#error "ORBELANZA_WINDOWS_PROGRAM must name the orbelanza.exe under test"
#endif
#ifndef ORBELANZA_WINE_DIR
#error "ORBELANZA_WINE_DIR must name the folder for Wine's prefix and home"
#endif
#ifndef ORBELANZA_VERSION
#error "ORBELANZA_VERSION must be the project's version"
#endif
#ifndef ORBELANZA_SOURCE_DIR
#error "ORBELANZA_SOURCE_DIR must name the source tree (its committed icon)"
#endif

namespace fs = std::filesystem;

namespace {

std::string wineDir()
{
	return ORBELANZA_WINE_DIR;
}

/* What every Wine process of these tests gets. */
std::vector<std::string> wineEnvironment()
{
	return {"WINEPREFIX=" + wineDir() + "/prefix", "WINEARCH=win64", "WINEDEBUG=-all",
	        /* no Mono or Gecko installer dialogs, no menu entries */
	        "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
	        "HOME=" + wineDir() + "/home", "XDG_CONFIG_HOME=" + wineDir() + "/home/.config",
	        "XDG_DATA_HOME=" + wineDir() + "/home/.local/share"};
}

/* Runs args with the Wine environment (and without DISPLAY) to its end, at
 * most timeoutMs; standard output captured when asked, else (as standard
 * error) the null device: the wineserver a command leaves running inherits
 * it and must not write into a closed pipe. */
Child runWine(const std::vector<std::string> &args, int timeoutMs, bool captureOut = false)
{
	ChildPlan plan;
	plan.argv = args;
	plan.env = {"DISPLAY"};
	for (const std::string &e : wineEnvironment())
		plan.env.push_back(e);
	plan.out = captureOut ? STREAM_CAPTURE : STREAM_NULL;
	plan.err = STREAM_NULL;
	plan.timeoutMs = timeoutMs;
	return runChild(plan);
}

/* The prefix, made once and kept for later runs.  A prefix belongs to one
 * Wine version: another version makes a new one. */
bool ensurePrefix(std::string *why)
{
	std::string prefix = wineDir() + "/prefix", stamp = wineDir() + "/prefix.version";
	std::string version = runWine({"wine", "--version"}, 60000, true).out;
	if (version.empty()) {
		*why = "wine --version printed nothing: is wine64 installed?";
		return false;
	}
	std::ifstream in(stamp);
	std::stringstream kept;
	kept << in.rdbuf();
	if (kept.str() == version && fs::exists(prefix + "/system.reg"))
		return true;
	std::error_code ec;
	fs::remove_all(prefix, ec);
	fs::remove(stamp, ec);
	fs::create_directories(wineDir() + "/home", ec);
	Child boot = runWine({"wineboot", "-i"}, 180000);
	runWine({"wineserver", "-w"}, 30000);
	if (!exitedWith(boot, 0) || !fs::exists(prefix + "/system.reg")) {
		*why = "wineboot -i " + childEnding(boot);
		return false;
	}
	std::ofstream(stamp) << version;
	return true;
}

/* Output with CR LF line ends turned into LF; false (and *bad set) if any
 * line end is a bare LF. */
bool fromCrLf(const std::string &out, std::string *lf, std::string *bad)
{
	lf->clear();
	for (size_t i = 0; i < out.size(); i++) {
		if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
			continue;
		if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) {
			*bad = "a line ends in a bare LF at byte " + std::to_string(i);
			return false;
		}
		lf->push_back(out[i]);
	}
	return true;
}

} // namespace

/* A Session whose program is orbelanza.exe under Wine. */
struct Wine : Session {
	static void SetUpTestSuite()
	{
		std::string why;
		prefixReady = ensurePrefix(&why);
		prefixProblem = why;
	}

	void SetUp() override
	{
		ASSERT_TRUE(prefixReady) << prefixProblem;
		ASSERT_TRUE(startXServer(&server)) << "Xvfb did not start";
		ASSERT_TRUE(startProgram(&program, &server, wineEnvironment(), {"wine"},
		                         ORBELANZA_WINDOWS_PROGRAM, 60000))
		        << "orbelanza.exe did not come up under Wine; stdout:\n"
		        << program.out << "\nstderr:\n"
		        << program.err;
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "first frame", false, 15000));
	}

	void TearDown() override
	{
		stopProgram(&program);
		/* Whatever Wine still runs for the prefix (explorer, services,
		 * the server itself) goes with the test. */
		runWine({"wineserver", "-k"}, 30000);
		runWine({"wineserver", "-w"}, 30000);
		stopXServer(&server);
	}

	/* Standard output so far, with its CR LF line ends checked and made LF. */
	std::string output()
	{
		std::string lf, bad;
		readOutput(&program);
		EXPECT_TRUE(fromCrLf(program.out, &lf, &bad)) << bad;
		return lf;
	}

	static bool prefixReady;
	static std::string prefixProblem;
};

bool Wine::prefixReady = false;
std::string Wine::prefixProblem;

/* DEL: the model deletes too, and the program prints the index in exactly
 * one CR LF line (one press, one deletion). */
static void deleteOnce(Wine *t, const std::string &what)
{
	size_t from = readOutput(&t->program).size();
	int index = modelDelete(&t->model);
	tapKey(&t->program, XK_Delete);
	std::string line = "Borrado el punto " + std::to_string(index) + "\r\n";
	ASSERT_TRUE(waitForOutput(&t->program, line, 5000, from))
	        << what << ": expected \"" << line << "\", got \"" << t->program.out.substr(from)
	        << "\"";
	/* A second line could still be on its way: give it time to show. */
	sleepMs(200);
	readOutput(&t->program);
	EXPECT_EQ(t->program.out.substr(from), line) << what;
	ASSERT_NO_FATAL_FAILURE(expectScene(t, what));
}

/* The window, its title, where Wine puts it, and the start-up report. */
TEST_F(Wine, StartsWithItsWindowAndReport)
{
	int x, y, w, h;
	ASSERT_TRUE(windowGeometry(&program, &x, &y, &w, &h));
	EXPECT_EQ(w, 480);
	EXPECT_EQ(h, 360);
	/* The frame is at (50, 50): the client area lies inside it. */
	EXPECT_GT(x, 50);
	EXPECT_GT(y, 50);
	EXPECT_LT(x, 50 + 40);
	EXPECT_LT(y, 50 + 80);
	EXPECT_EQ(windowTitle(&program), "Orbelanza aproximante");

	std::vector<std::string> got = lines(output());
	ASSERT_EQ(got.size(), 20u) << program.out;
	ASSERT_NO_FATAL_FAILURE(expectStartupReportLayout(got));
	/* The harness set DISPLAY to the X display, and Wine passed it on:
	 * freeglut must not have tried it as a device (its warning). */
	EXPECT_EQ(program.err, "") << "DISPLAY=" << server.name;
}

/* Clicks add points (the circle from the third on), a press on a point
 * picks it without a change, a drag moves it with the circle, DEL deletes
 * the picked point and then the last one; every picture equals the model's
 * and a full redraw. */
TEST_F(Wine, ClicksPickDragAndDelete)
{
	const struct {
		int x, y;
	} clicks[] = {{240, 80}, {340, 160}, {300, 280}, {180, 280}, {140, 160}};
	int n = 0;
	for (const auto &c : clicks) {
		addPoint(this, c.x, c.y);
		n++;
		ASSERT_NO_FATAL_FAILURE(expectScene(this, std::to_string(n) + " points"));
	}
	EXPECT_EQ(output().find("Borrado"), std::string::npos);

	/* Pick point 1 three pixels off, city-block: nothing changes. */
	size_t outSize = readOutput(&program).size();
	movePointer(&program, 342, 161);
	pressButton(&program, 1);
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "pick", outSize));
	/* Drag it in steps; the circle follows. */
	const struct {
		int x, y;
	} steps[] = {{360, 150}, {400, 120}, {420, 60}};
	for (const auto &p : steps) {
		movePointer(&program, p.x, p.y);
		modelMove(&model, 1, p.x, sceneY(this, p.y));
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "drag", false));
	}
	releaseButton(&program, 1);
	model.selected = 1;
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "after the drag"));

	ASSERT_NO_FATAL_FAILURE(deleteOnce(this, "DEL deletes the dragged point 1"));
	ASSERT_NO_FATAL_FAILURE(deleteOnce(this, "DEL again deletes at index 1"));
	ASSERT_NO_FATAL_FAILURE(deleteOnce(this, "DEL down to two points: no circle"));
	EXPECT_EQ(model.points.size(), 2u);
	ASSERT_TRUE(isRunning(&program));
}

/* Keys that end the program with status 0, and keys that must not.  ESC
 * and Alt+F4 are the program's own (keyboard, special).  Shift+Alt+F4 is
 * only the system's close: `special` ignores it, and Windows makes a system
 * key of F4 while Alt is held without Ctrl, which DefWindowProc turns into
 * the close command; freeglut ends the program on the close, as on a
 * window-manager close on X11.  With Ctrl held the key is an ordinary one
 * and nothing closes.  Only Shift, Ctrl and Alt are modifiers: with a lock
 * turned on first (locks, tapped as a user would), or the Windows key held
 * (freeglut counts it as a fourth modifier), ESC and Alt+F4 still end the
 * program, and with Shift held ESC still does nothing. */
struct WineKeyCase {
	const char *name;
	unsigned long key;
	std::vector<unsigned long> modifiers;
	bool ends;
	std::vector<unsigned long> locks = {};
};

/* Its name, in place of GoogleTest's dump of the bytes. */
void PrintTo(const WineKeyCase &c, std::ostream *os)
{
	*os << c.name;
}

struct WineKey : Wine, ::testing::WithParamInterface<WineKeyCase> {};

TEST_P(WineKey, EndsWithStatusZeroOrChangesNothing)
{
	const WineKeyCase &c = GetParam();
	addPoint(this, 100, 100);
	addPoint(this, 300, 120);
	addPoint(this, 200, 280);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "three points"));
	for (unsigned long lock : c.locks) {
		ASSERT_FALSE(lockIsOn(&program, lock)) << "a lock is on from the start";
		tapKey(&program, lock);
		ASSERT_TRUE(lockIsOn(&program, lock)) << "the tap did not turn the lock on";
	}
	size_t outSize = readOutput(&program).size();
	tapKey(&program, c.key, c.modifiers);
	if (!c.ends) {
		ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, c.name, outSize, 500));
		ASSERT_NO_FATAL_FAILURE(deleteOnce(this, std::string("DEL after ") + c.name));
		tapKey(&program, XK_Escape);
	}
	ASSERT_TRUE(waitExit(&program, 10000)) << c.name << " did not end the program";
	EXPECT_TRUE(exitedWith(program, 0)) << childEnding(program);
	std::string out = output();
	EXPECT_EQ(out.substr(out.find("reshape 480x360\n")).find("GL_"), std::string::npos)
	        << "no GL error after the start";
}

INSTANTIATE_TEST_SUITE_P(
        WineKeys, WineKey,
        ::testing::Values(
                WineKeyCase{"Escape", XK_Escape, {}, true},
                WineKeyCase{"AltF4", XK_F4, {XK_Alt_L}, true},
                WineKeyCase{"ShiftAltF4SystemClose", XK_F4, {XK_Shift_L, XK_Alt_L}, true},
                WineKeyCase{"ShiftEscape", XK_Escape, {XK_Shift_L}, false},
                WineKeyCase{"ShiftF4", XK_F4, {XK_Shift_L}, false},
                WineKeyCase{"CtrlAltF4", XK_F4, {XK_Control_L, XK_Alt_L}, false},
                WineKeyCase{"CtrlShiftAltF4", XK_F4, {XK_Control_L, XK_Shift_L, XK_Alt_L}, false},
                WineKeyCase{"NumLockEscape", XK_Escape, {}, true, {XK_Num_Lock}},
                WineKeyCase{"CapsLockEscape", XK_Escape, {}, true, {XK_Caps_Lock}},
                WineKeyCase{"LocksAltF4", XK_F4, {XK_Alt_L}, true, {XK_Num_Lock, XK_Caps_Lock}},
                WineKeyCase{"LocksShiftEscape",
                            XK_Escape,
                            {XK_Shift_L},
                            false,
                            {XK_Num_Lock, XK_Caps_Lock}},
                WineKeyCase{"WindowsKeyEscape", XK_Escape, {XK_Super_L}, true}),
        [](const ::testing::TestParamInfo<WineKeyCase> &info) { return info.param.name; });

/* ---- the command line ------------------------------------------------- */

static std::string readText(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

/* Text as a Windows program writes it in text mode: every LF as CR LF. */
static std::string crLf(const std::string &text)
{
	std::string out;
	for (char c : text)
		out += c == '\n' ? std::string("\r\n") : std::string(1, c);
	return out;
}

/* --help and --version under Wine as on Linux, with the Windows build's
 * usage text (its GLUT options, README.txt for the manual page), a write
 * that fails (the disk full) reported on standard error, status 1, and an
 * unknown option of two dashes refused there, status 2. */
TEST(WineCommandLine, AnswersAndAFailedWriteOfThem)
{
	std::string why;
	ASSERT_TRUE(ensurePrefix(&why)) << why;
	const std::string full = "orbelanza: cannot write to standard output: "
	                         "No space left on device\r\n";
	const struct {
		const char *option;
		bool diskFull;
		int status;
		std::string out, err;
	} cases[] = {
	        {"--help", false, 0, crLf(expectedUsage(true)), ""},
	        {"--version", false, 0, "orbelanza " ORBELANZA_VERSION "\r\n", ""},
	        {"--help", true, 1, "", full},
	        {"--version", true, 1, "", full},
	        {"--verison", false, 2, "",
	         "orbelanza: unknown option '--verison' (orbelanza --help lists the options)\r\n"},
	};
	std::string outPath = wineDir() + "/command_line.out",
	            errPath = wineDir() + "/command_line.err";
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string("orbelanza.exe ") + c.option +
		             (c.diskFull ? " >/dev/full" : ""));
		/* Both outputs into files, as the wineserver it may start inherits
		 * them (runWine). */
		Child run = runWine({"sh", "-c", "exec wine \"$0\" \"$1\" >\"$2\" 2>\"$3\"",
		                     ORBELANZA_WINDOWS_PROGRAM, c.option,
		                     c.diskFull ? "/dev/full" : outPath, errPath},
		                    60000);
		EXPECT_TRUE(exitedWith(run, c.status)) << childEnding(run);
		if (!c.diskFull) {
			EXPECT_EQ(readText(outPath), c.out);
		}
		EXPECT_EQ(readText(errPath), c.err);
	}
	runWine({"wineserver", "-k"}, 30000);
	runWine({"wineserver", "-w"}, 30000);
}

/* ---- the file's resources ---------------------------------------------- */

namespace {

/* orbelanza.exe's bytes, and the little-endian reads of a PE file. */
struct PeFile {
	std::string bytes;
	bool ok = true; /* false once a read fell outside the file */

	uint32_t u(size_t at, int size)
	{
		if (at > bytes.size() || bytes.size() - at < static_cast<size_t>(size)) {
			ok = false;
			return 0;
		}
		uint32_t v = 0;
		for (int k = size - 1; k >= 0; k--)
			v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
		return v;
	}
};

/* One resource: its type (RT_ICON 3, RT_GROUP_ICON 14, RT_VERSION 16), its
 * name (an ID, or a string), and its data. */
struct Resource {
	uint32_t type;
	std::string name; /* "#N" for an ID */
	std::string data;
};

/* Every resource of the file, read from the resource directory (data
 * directory 2) through the section that holds it: type, name and language
 * tables, then the data entries, whose addresses are RVAs. */
bool readResources(PeFile *pe, std::vector<Resource> *out, std::string *why)
{
	uint32_t peAt = pe->u(0x3c, 4);
	if (pe->bytes.compare(0, 2, "MZ") != 0 ||
	    pe->bytes.compare(peAt, 4, std::string("PE\0\0", 4)) != 0) {
		*why = "not a PE file";
		return false;
	}
	size_t coff = peAt + 4, optional = coff + 20;
	uint32_t sections = pe->u(coff + 2, 2), optionalSize = pe->u(coff + 16, 2);
	if (pe->u(optional, 2) != 0x20b) {
		*why = "not a PE32+ (64-bit) file";
		return false;
	}
	uint32_t rsrcRva = pe->u(optional + 112 + 2 * 8, 4);
	if (rsrcRva == 0) {
		*why = "no resource directory";
		return false;
	}
	/* RVA to file offset, through the section table. */
	size_t table = optional + optionalSize, rsrcAt = 0, rsrcSection = 0;
	std::vector<std::vector<uint32_t>> spans; /* rva, size, file offset */
	for (uint32_t i = 0; i < sections; i++) {
		size_t h = table + 40 * i;
		spans.push_back({pe->u(h + 12, 4), pe->u(h + 16, 4), pe->u(h + 20, 4)});
		if (pe->bytes.compare(h, 8, std::string(".rsrc\0\0\0", 8)) == 0)
			rsrcSection = i + 1;
	}
	auto offset = [&](uint32_t rva) -> size_t {
		for (const auto &s : spans)
			if (rva >= s[0] && rva - s[0] < s[1])
				return s[2] + (rva - s[0]);
		return std::string::npos;
	};
	rsrcAt = offset(rsrcRva);
	if (rsrcSection == 0 || rsrcAt == std::string::npos) {
		*why = "no .rsrc section holds the resource directory";
		return false;
	}
	/* A directory's entries: named ones first, then IDs; each 8 bytes. */
	auto entries = [&](size_t dir) {
		std::vector<std::pair<uint32_t, uint32_t>> list;
		uint32_t n = pe->u(dir + 12, 2) + pe->u(dir + 14, 2);
		for (uint32_t i = 0; i < n && n < 1000 && pe->ok; i++)
			list.push_back({pe->u(dir + 16 + 8 * i, 4), pe->u(dir + 20 + 8 * i, 4)});
		return list;
	};
	auto nameOf = [&](uint32_t name) {
		if (!(name & 0x80000000u))
			return "#" + std::to_string(name);
		size_t at = rsrcAt + (name & 0x7fffffffu);
		std::string ascii;
		for (uint32_t k = 0, n = pe->u(at, 2); k < n && k < 256; k++)
			ascii += static_cast<char>(pe->u(at + 2 + 2 * k, 2));
		return ascii;
	};
	for (const auto &type : entries(rsrcAt)) {
		if (!(type.second & 0x80000000u))
			continue;
		for (const auto &name : entries(rsrcAt + (type.second & 0x7fffffffu))) {
			if (!(name.second & 0x80000000u))
				continue;
			for (const auto &language : entries(rsrcAt + (name.second & 0x7fffffffu))) {
				size_t leaf = rsrcAt + language.second;
				size_t at = offset(pe->u(leaf, 4));
				uint32_t size = pe->u(leaf + 4, 4);
				if (at == std::string::npos || at > pe->bytes.size() ||
				    pe->bytes.size() - at < size) {
					*why = "a resource's data lies outside the file";
					return false;
				}
				out->push_back({type.first, nameOf(name.first),
				                pe->bytes.substr(at, size)});
			}
		}
	}
	if (!pe->ok)
		*why = "the resource directory runs past the end of the file";
	return pe->ok;
}

/* text as UTF-16LE, the form of the version information's strings. */
std::string utf16(const std::string &text)
{
	std::string out;
	for (char c : text)
		out += std::string(1, c) + '\0';
	return out;
}

} // namespace

/* The icon that the .exe shows in Explorer and freeglut gives its window
 * class (the group named GLUT_ICON: freeglut loads it by that name) is the
 * committed PNG, byte for byte; the version information carries the
 * project's version, both as numbers and as strings. */
TEST(WindowsResources, IconAndVersionAreTheProjects)
{
	PeFile pe;
	pe.bytes = readText(ORBELANZA_WINDOWS_PROGRAM);
	ASSERT_FALSE(pe.bytes.empty()) << "cannot read " ORBELANZA_WINDOWS_PROGRAM;
	std::vector<Resource> resources;
	std::string why;
	ASSERT_TRUE(readResources(&pe, &resources, &why)) << why;

	const Resource *icon = nullptr, *group = nullptr, *version = nullptr;
	for (const Resource &r : resources) {
		if (r.type == 3)
			icon = &r;
		if (r.type == 14 && r.name == "GLUT_ICON")
			group = &r;
		if (r.type == 16)
			version = &r;
	}
	ASSERT_NE(icon, nullptr) << "no RT_ICON";
	ASSERT_NE(group, nullptr) << "no RT_GROUP_ICON named GLUT_ICON";
	ASSERT_NE(version, nullptr) << "no RT_VERSION";
	EXPECT_EQ(icon->data, readText(ORBELANZA_SOURCE_DIR "/desktop/orbelanza.png"));
	/* The group: one 48x48 image of 32 bits. */
	ASSERT_GE(group->data.size(), 6u + 14u);
	EXPECT_EQ(group->data.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
	EXPECT_EQ(group->data.substr(6, 2), "00"); /* 48 and 48, as bytes */

	unsigned major = 0, minor = 0, patch = 0;
	ASSERT_EQ(std::sscanf(ORBELANZA_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
	const std::string &v = version->data;
	size_t fixed = v.find(std::string("\xbd\x04\xef\xfe", 4)); /* VS_FIXEDFILEINFO */
	ASSERT_NE(fixed, std::string::npos) << "no fixed file information";
	PeFile info{v};
	EXPECT_EQ(info.u(fixed + 8, 4), major << 16 | minor);  /* file version */
	EXPECT_EQ(info.u(fixed + 12, 4), patch << 16);         /* its build part 0 */
	EXPECT_EQ(info.u(fixed + 16, 4), major << 16 | minor); /* product version */
	EXPECT_EQ(info.u(fixed + 20, 4), patch << 16);
	for (const char *key : {"FileVersion", "ProductVersion"}) {
		/* The key and its terminator, padding to 4 bytes, the value. */
		std::string name = utf16(key) + std::string("\0\0", 2);
		size_t at = v.find(name);
		ASSERT_NE(at, std::string::npos) << "no " << key;
		size_t value = (at + name.size() + 3) / 4 * 4;
		EXPECT_EQ(v.compare(value, 2 * sizeof ORBELANZA_VERSION,
		                    utf16(ORBELANZA_VERSION) + std::string("\0\0", 2)),
		          0)
		        << key << " is not " ORBELANZA_VERSION;
	}
	EXPECT_NE(v.find(utf16("orbelanza.exe")), std::string::npos) << "no OriginalFilename";
}
