/*
 * Started with standard descriptors closed, as `orbelanza >&-`, `2>&-`,
 * `<&-` or all three at once start it.  A closed descriptor is the lowest
 * free one, so the X connection would land on it, and the start-up report
 * (on 1) or Xlib's messages (on 2) would go into the X protocol stream.
 * Each closed descriptor must be the null device instead, and the program
 * must work as usual: the pictures, DEL, and ESC ending it with status 0.
 */
#include "xharness.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <unistd.h>

#include <string>

namespace {

struct Case {
	const char *name;
	int closed;
};
const Case CASES[] = {
        {"Stdout", CLOSED_STDOUT},
        {"Stderr", CLOSED_STDERR},
        {"Stdin", CLOSED_STDIN},
        {"All", CLOSED_STDIN | CLOSED_STDOUT | CLOSED_STDERR},
};

/* What descriptor fd of process pid refers to, or "" if it is not open. */
std::string descriptorTarget(pid_t pid, int fd)
{
	std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
	char target[256];
	ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
	return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

size_t countLines(const std::string &text)
{
	size_t n = 0;
	for (char c : text)
		n += c == '\n';
	return n;
}

struct ReliabilityClosedStreams : ::testing::TestWithParam<int> {
	XServer server;
	Program program;
	void TearDown() override
	{
		stopProgram(&program);
		EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
		stopXServer(&server);
	}
};

} // namespace

TEST_P(ReliabilityClosedStreams, NullDeviceTakesTheirPlaceAndTheProgramWorks)
{
	const Case &c = CASES[GetParam()];
	ASSERT_TRUE(startXServer(&server));
	ASSERT_TRUE(
	        startProgramWithout(&program, &server, c.closed, {"ASAN_OPTIONS=detect_leaks=0"}))
	        << "no window; stdout:\n"
	        << program.out << "\nstderr:\n"
	        << program.err;

	const int bits[3] = {CLOSED_STDIN, CLOSED_STDOUT, CLOSED_STDERR};
	for (int fd = 0; fd < 3; fd++) {
		if (!(c.closed & bits[fd]))
			continue;
		EXPECT_EQ(descriptorTarget(program.pid, fd), "/dev/null") << "descriptor " << fd;
	}

	SceneModel model;
	ASSERT_TRUE(waitForPicture(&program, scenePicture(model, 480, 360)))
	        << "the first frame never came";
	const int clicks[][2] = {{140, 200}, {320, 90}, {360, 270}, {200, 300}};
	for (const auto &p : clicks) {
		clickAt(&program, p[0], p[1]);
		modelAdd(&model, p[0], 360 - p[1]);
	}
	ASSERT_TRUE(waitForPicture(&program, scenePicture(model, 480, 360)))
	        << "the four points and their circle";

	tapKey(&program, XK_Delete);
	int deleted = modelDelete(&model);
	ASSERT_TRUE(waitForPicture(&program, scenePicture(model, 480, 360))) << "after DEL";
	if (!(c.closed & CLOSED_STDOUT)) {
		ASSERT_TRUE(waitForOutput(&program, "Borrado el punto " + std::to_string(deleted)));
		/* The report, the reshape line and the deletion, nothing else. */
		EXPECT_EQ(countLines(program.out), 21u) << program.out;
	}

	tapKey(&program, XK_Escape);
	ASSERT_TRUE(waitExit(&program, 5000)) << "ESC did not end the program";
	EXPECT_TRUE(exitedWith(program, 0)) << childEnding(program);
}

INSTANTIATE_TEST_SUITE_P(ReliabilityClosed, ReliabilityClosedStreams, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int> &info) {
	                         return std::string(CASES[info.param].name);
                         });
