/*
 * The real program under valgrind memcheck through a scripted session:
 * clicks that add, a drag past the window's edge, deletions (picked, last,
 * on an empty list), a resize, other keys and buttons, then ESC.  Memcheck
 * must report no error and no definite leak, and no loss record may lead
 * into the program's own code.  Suppressions (valgrind.supp) cover only the
 * graphics stack, each named by its library.
 *
 * Skipped in the sanitizer build: valgrind and AddressSanitizer do not mix.
 */
#include "xharness.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <sstream>
#include <string>
#include <vector>

#ifndef VALGRIND_SUPPRESSIONS
#error "VALGRIND_SUPPRESSIONS: path of valgrind.supp"
#endif

/* Valgrind runs the program some 20 to 50 times slower: every wait is long,
 * but each is bounded. */
enum { SLOW_MS = 90000 };

struct ReliabilityValgrindSession : ::testing::Test {
	XServer server;
	Program program;
	SceneModel model;
	int height = 360, width = 480;

	void SetUp() override
	{
#ifdef ORBELANZA_SANITIZED
		GTEST_SKIP() << "sanitizer build: valgrind does not run AddressSanitizer binaries";
#endif
		ASSERT_TRUE(startXServer(&server, 1280, 1024, false));
	}
	void TearDown() override
	{
		stopProgram(&program);
		stopXServer(&server);
	}
	void expectScene(const std::string &what)
	{
		Picture last, expected = scenePicture(model, width, height);
		bool shown = waitForPicture(&program, expected, SLOW_MS, &last, 200);
		if (!shown) {
			savePPM(last, "valgrind-" + what + "-window.ppm");
			savePPM(expected, "valgrind-" + what + "-expected.ppm");
		}
		ASSERT_TRUE(shown)
		        << what << ": " << countDifferences(last, expected) << " pixels differ\n"
		        << program.err.substr(program.err.size() > 4000 ? program.err.size() - 4000
		                                                        : 0);
	}
	void add(int x, int y)
	{
		clickAt(&program, x, y);
		modelAdd(&model, x, height - y);
	}
	void deleteExpecting(const std::string &what)
	{
		size_t from = readOutput(&program).size();
		int index = modelDelete(&model);
		tapKey(&program, XK_Delete);
		ASSERT_TRUE(waitForOutput(&program,
		                          "Borrado el punto " + std::to_string(index) + "\n",
		                          SLOW_MS, from))
		        << what << ": " << program.out.substr(from);
		ASSERT_NO_FATAL_FAILURE(expectScene(what));
	}
};

/* The loss records of a memcheck report: each block from "... are
 * definitely|indirectly|possibly lost in loss record" to the blank line. */
static std::vector<std::string> lossRecords(const std::string &report)
{
	std::vector<std::string> records;
	std::istringstream in(report);
	std::string line, current;
	bool inside = false;
	while (std::getline(in, line)) {
		if (line.find("lost in loss record") != std::string::npos) {
			inside = true;
			current.clear();
		}
		if (!inside)
			continue;
		current += line + "\n";
		/* Records end with a line holding only the "==PID==" prefix. */
		if (line.find("==") == 0 &&
		    line.find_first_not_of("=0123456789 ") == std::string::npos) {
			records.push_back(current);
			inside = false;
		}
	}
	if (inside)
		records.push_back(current);
	return records;
}

/* Whether the frame right after the allocator in a loss record is the
 * program's: its binary (no debug information in a release build) or one of
 * its sources. */
static bool allocatedByProgram(const std::string &record)
{
	std::istringstream in(record);
	std::string line;
	bool afterAllocator = false;
	while (std::getline(in, line)) {
		bool frame = line.find(" at 0x") != std::string::npos ||
		             line.find(" by 0x") != std::string::npos;
		if (!frame)
			continue;
		if (!afterAllocator) {
			afterAllocator = line.find("malloc") != std::string::npos ||
			                 line.find("calloc") != std::string::npos ||
			                 line.find("realloc") != std::string::npos ||
			                 line.find("operator new") != std::string::npos ||
			                 line.find("memalign") != std::string::npos;
			continue;
		}
		static const char *const own[] = {"app.cpp",     "main.cpp",        "posix.cpp",
		                                  "desktop.cpp", "lines_posix.cpp", "scene.cpp",
		                                  "input.cpp",   "raster.cpp",      "fit.cpp"};
		if (line.find("(in " + programPath() + ")") != std::string::npos)
			return true;
		for (const char *file : own)
			if (line.find(std::string("(") + file + ":") != std::string::npos)
				return true;
		return false;
	}
	return false;
}

TEST_F(ReliabilityValgrindSession, ScriptedSessionHasNoErrorAndNoLeakOfItsOwn)
{
	std::vector<std::string> prefix = {
	        "valgrind",
	        "--tool=memcheck",
	        "--leak-check=full",
	        "--errors-for-leak-kinds=definite",
	        "--error-exitcode=99",
	        "--num-callers=30",
	        "--track-origins=no",
	        /* The driver is unloaded before the leak check: keep its symbols
		 * so that loss records still name the library. */
	        "--keep-debuginfo=yes",
	        std::string("--suppressions=") + VALGRIND_SUPPRESSIONS,
	};
	/* VALGRIND_EXTRA: more options, one word, e.g. --gen-suppressions=all
	 * when the graphics stack changes and the suppressions need renewing. */
	if (const char *extra = getenv("VALGRIND_EXTRA"))
		prefix.push_back(extra);
	/* Software GL without a code generator: llvmpipe's JIT is slow under
	 * valgrind and its generated code unknown to it.  llvmpipe rasterizes
	 * on threads of its own, one per CPU, and on the calling thread when
	 * there is only one CPU; the same vector code that the suppression
	 * matches on its threads then reports on the program's thread, beneath
	 * the program's own frames.  Two rasterizer threads whatever the CPUs
	 * keep the driver's rendering off the program's thread, so no
	 * suppression has to reach the frames that the program's code is on. */
	const std::vector<std::string> env = {"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe",
	                                      "LP_NUM_THREADS=2"};
	ASSERT_TRUE(startProgram(&program, &server, env, prefix, "", 180000))
	        << "did not come up under valgrind\n"
	        << program.err;
	ASSERT_NO_FATAL_FAILURE(expectScene("first frame"));

	size_t outBefore = readOutput(&program).size();
	tapKey(&program, XK_Delete); /* empty list: nothing */
	add(100, 100);
	add(380, 90);
	add(240, 300);
	add(120, 250);
	ASSERT_NO_FATAL_FAILURE(expectScene("four points"));
	EXPECT_EQ(program.out.substr(outBefore), "") << "DEL on no points printed something";

	/* Drag point 1 past the right edge and back in. */
	movePointer(&program, 380, 90);
	pressButton(&program, 1);
	movePointer(&program, 520, 60);
	movePointer(&program, 600, 30);
	movePointer(&program, 400, 120);
	modelMove(&model, 1, 400, height - 120);
	releaseButton(&program, 1);
	model.selected = 1;
	ASSERT_NO_FATAL_FAILURE(expectScene("dragged"));

	/* Other buttons and keys do nothing. */
	clickAt(&program, 300, 200, 2);
	clickAt(&program, 300, 200, 3);
	tapKey(&program, XK_a);
	tapKey(&program, XK_F5);

	ASSERT_NO_FATAL_FAILURE(deleteExpecting("picked point deleted"));
	ASSERT_TRUE(resizeWindow(&program, 400, 300, SLOW_MS));
	width = 400;
	height = 300;
	add(200, 150);
	add(60, 40);
	ASSERT_NO_FATAL_FAILURE(expectScene("after resize"));
	ASSERT_NO_FATAL_FAILURE(deleteExpecting("last point deleted"));
	ASSERT_NO_FATAL_FAILURE(deleteExpecting("last point again"));

	tapKey(&program, XK_Escape);
	ASSERT_TRUE(waitExit(&program, SLOW_MS)) << "ESC did not end it under valgrind";
	const std::string &report = program.err;
	/* The whole report, for reading after a failure. */
	if (FILE *f = fopen("valgrind-report.txt", "w")) {
		fwrite(report.data(), 1, report.size(), f);
		fclose(f);
	}
	SCOPED_TRACE(report.substr(report.size() > 6000 ? report.size() - 6000 : 0));
	EXPECT_TRUE(exitedWith(program, 0))
	        << childEnding(program) << " (status 99 is valgrind's: errors or leaks)";
	EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos);
	bool noLeak = report.find("definitely lost: 0 bytes") != std::string::npos ||
	              report.find("All heap blocks were freed") != std::string::npos ||
	              report.find("definitely lost:") == std::string::npos;
	EXPECT_TRUE(noLeak) << "a definite leak";
	EXPECT_NE(report.find("LEAK SUMMARY"), std::string::npos) << "no leak check ran";
	/* Possible losses are not errors, but none may be the program's own:
	 * a block whose allocation was called from the program's code. */
	for (const std::string &record : lossRecords(report))
		EXPECT_FALSE(allocatedByProgram(record)) << "a loss from the program:\n" << record;
	/* The figures, for the record. */
	std::istringstream lines(report);
	std::string line;
	while (std::getline(lines, line))
		if (line.find("ERROR SUMMARY") != std::string::npos ||
		    line.find(" lost: ") != std::string::npos ||
		    line.find("suppressed: ") != std::string::npos)
			printf("[ figure ] %s\n", line.c_str());
}
