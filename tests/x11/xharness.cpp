/*
 * xharness.cpp: private Xvfb, the real program, XTEST input, XGetImage
 * read-back and the reference pictures.  See xharness.h.
 */
#include "xharness.h"

#include "fit.h"
#include "reference_walk.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef ORBELANZA_BINARY
// Used by programPath only when the build defines no path and the environment variable of the same
// name is unset or empty.
#define ORBELANZA_BINARY "orbelanza"
#endif

namespace fs = std::filesystem;

// Compared whole, by strcmp, to recognise the program's window. If the program's title changes and
// this does not, launch finds no window and runs into its timeout.
static const char *const WINDOW_TITLE = "Orbelanza aproximante";

/* ---- the X server ------------------------------------------------------- */

/* Set by the harness's error handler; read and cleared around calls that
 * may meet a vanished window. */
static bool xErrorSeen = false;

// Xlib's default handler ends the process on a protocol error; this one only leaves a mark, and
// Xlib ignores the value returned. Errors arrive asynchronously, so a caller clears the flag,
// makes its requests, calls XSync and only then reads the flag.
static int recordXError(Display *, XErrorEvent *)
{
	xErrorSeen = true;
	return 0;
}

/* The XKB data with Ctrl+Alt+Fn as plain keys: the server's fkey2vt actions
 * replaced by none, so those chords reach clients. */
static bool copyXkbWithoutServerKeys(const std::string &to)
{
	std::error_code ec;
	// Links are copied as links, not followed, and a failure lands in ec instead of being thrown.
	fs::copy("/usr/share/X11/xkb", to,
	         fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
	if (ec)
		return false;
	std::string pcPath = to + "/symbols/pc";
	std::ifstream in(pcPath);
	if (!in)
		return false;
	std::stringstream text;
	text << in.rdbuf();
	in.close();
	std::string s = text.str();
	const std::string from = "srvr_ctrl(fkey2vt)", into = "srvr_ctrl(no_srvr_keys)";
	// A symbols file without this text makes the copy fail, rather than letting a server start
	// that still keeps the chords for itself.
	size_t at = s.find(from);
	if (at == std::string::npos)
		return false;
	s.replace(at, from.size(), into);
	std::ofstream out(pcPath, std::ios::trunc);
	out << s;
	return static_cast<bool>(out);
}

bool startXServer(XServer *server, int width, int height, bool serverKeysOff, int timeoutMs,
                  int depth)
{
	char tmpl[] = "/tmp/xharness-XXXXXX";
	if (!mkdtemp(tmpl))
		return false;
	server->tmpDir = tmpl;
	server->xkbDir.clear();
	if (serverKeysOff) {
		server->xkbDir = server->tmpDir + "/xkb";
		if (!copyXkbWithoutServerKeys(server->xkbDir)) {
			stopXServer(server);
			return false;
		}
	}

	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		stopXServer(server);
		return false;
	}
	std::vector<std::string> args = {"Xvfb",
	                                 "-displayfd",
	                                 std::to_string(fds[1]),
	                                 "-noreset",
	                                 "-nolisten",
	                                 "tcp",
	                                 "-ac",
	                                 "-screen",
	                                 "0",
	                                 std::to_string(width) + "x" + std::to_string(height) +
	                                         "x" + std::to_string(depth)};
	if (serverKeysOff) {
		args.push_back("-xkbdir");
		args.push_back(server->xkbDir);
	}
	/* The display fd must survive exec; the log keeps the server's
	 * complaints out of the test output. */
	ChildPlan plan;
	plan.argv = args;
	plan.in = STREAM_INHERIT;
	plan.out = plan.err = STREAM_LOG;
	plan.logPath = server->tmpDir + "/xvfb.log";
	plan.keepFd = fds[1];
	bool started = startChild(&server->process, plan);
	close(fds[1]);
	if (!started) {
		close(fds[0]);
		stopXServer(server);
		return false;
	}

	/* The server writes its display number once it accepts connections. */
	std::string number;
	long long deadline = monotonicMs() + timeoutMs;
	while (number.find('\n') == std::string::npos) {
		long long left = deadline - monotonicMs();
		if (left <= 0)
			break;
		struct pollfd p = {fds[0], POLLIN, 0};
		int n = poll(&p, 1, static_cast<int>(left));
		if (n <= 0)
			continue;
		char buf[32];
		ssize_t got = read(fds[0], buf, sizeof buf);
		if (got <= 0)
			break; /* the server ended before it was ready */
		number.append(buf, static_cast<size_t>(got));
	}
	close(fds[0]);
	if (number.find('\n') == std::string::npos) {
		stopXServer(server);
		return false;
	}
	server->number = atoi(number.c_str());
	server->name = ":" + std::to_string(server->number);

	XSetErrorHandler(recordXError);
	while (!server->dpy && monotonicMs() < deadline) {
		server->dpy = XOpenDisplay(server->name.c_str());
		if (!server->dpy)
			sleepMs(20);
	}
	if (!server->dpy) {
		stopXServer(server);
		return false;
	}
	int eventBase, errorBase, major, minor;
	if (!XTestQueryExtension(server->dpy, &eventBase, &errorBase, &major, &minor)) {
		stopXServer(server);
		return false;
	}
	return true;
}

// Undoes startXServer from whatever point it reached. The connection is closed while the server
// still runs, because Xlib treats a lost connection as fatal and ends the process. Cleared fields
// keep a second call from closing or deleting twice.
void stopXServer(XServer *server)
{
	if (server->dpy) {
		XCloseDisplay(server->dpy);
		server->dpy = nullptr;
	}
	/* SIGTERM first lets Xvfb remove its lock and socket files. */
	finishChild(&server->process, 0, 2000);
	// Deleted only after the server has been stopped, since its log is written here. The keyboard
	// data copy and openbox's settings and log go with it.
	if (!server->tmpDir.empty()) {
		std::error_code ec;
		fs::remove_all(server->tmpDir, ec);
		server->tmpDir.clear();
		server->xkbDir.clear();
	}
}

/* ---- a window manager --------------------------------------------------- */

/* The system's openbox settings with rules added, as
 * configDir/openbox/rc.xml, where openbox looks first. */
static bool writeOpenboxRules(const std::string &configDir, const std::string &rules)
{
	std::ifstream in("/etc/xdg/openbox/rc.xml");
	if (!in)
		return false;
	std::stringstream text;
	text << in.rdbuf();
	std::string s = text.str();
	const std::string element = "<applications>";
	size_t at = s.find(element);
	if (at == std::string::npos)
		return false;
	s.insert(at + element.size(), "\n" + rules + "\n");
	std::error_code ec;
	fs::create_directories(configDir + "/openbox", ec);
	if (ec)
		return false;
	std::ofstream out(configDir + "/openbox/rc.xml", std::ios::trunc);
	out << s;
	return static_cast<bool>(out);
}

bool startOpenbox(XServer *server, WindowManager *manager, int timeoutMs, const std::string &rules)
{
	*manager = WindowManager();
	/* Its settings and cache in the server's scratch folder, not in $HOME. */
	std::string home = server->tmpDir + "/openbox";
	std::error_code ec;
	fs::create_directories(home, ec);
	if (ec)
		return false;
	if (!rules.empty() && !writeOpenboxRules(home + "/config", rules))
		return false;
	std::vector<std::string> env = {
	        "DISPLAY=" + server->name, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
	        "XDG_CACHE_HOME=" + home + "/cache", "XDG_DATA_HOME=" + home + "/data"};
	ChildPlan plan;
	plan.argv = {"openbox", "--sm-disable"};
	plan.env = env;
	plan.in = STREAM_INHERIT;
	plan.out = plan.err = STREAM_LOG;
	plan.logPath = server->tmpDir + "/openbox.log";
	Atom managerSelection = XInternAtom(server->dpy, "WM_S0", False);
	if (!startChild(&manager->process, plan))
		return false;
	/* Managing once it owns the screen's manager selection (ICCCM 2.8). */
	long long deadline = monotonicMs() + timeoutMs;
	while (monotonicMs() < deadline) {
		if (XGetSelectionOwner(server->dpy, managerSelection) != 0)
			return true;
		if (reapIfEnded(&manager->process))
			break;
		sleepMs(20);
	}
	stopWindowManager(manager);
	return false;
}

void stopWindowManager(WindowManager *manager)
{
	finishChild(&manager->process);
}

Child runCommand(XServer *server, const std::vector<std::string> &args, int timeoutMs)
{
	ChildPlan plan;
	plan.argv = args;
	plan.env = {"DISPLAY=" + server->name};
	plan.in = STREAM_INHERIT;
	plan.timeoutMs = timeoutMs;
	return runChild(plan);
}

/* ---- the program -------------------------------------------------------- */

std::string programPath()
{
	// The environment is asked at run time and wins over the path built in, so one test binary can
	// drive different builds. An empty value counts as unset.
	const char *chosen = getenv("ORBELANZA_BINARY");
	if (chosen && *chosen)
		return chosen;
	return ORBELANZA_BINARY;
}

// The reference is to program->out itself, so later reads change what it shows. A caller that
// wants to tell new output from old keeps the size() as an offset, as resizeWindow does.
const std::string &readOutput(Program *program)
{
	readChild(program);
	return program->out;
}

bool isRunning(Program *program)
{
	return !reapIfEnded(program);
}

static bool titled(Display *dpy, Window w)
{
	char *name = nullptr;
	bool match = false;
	if (XFetchName(dpy, w, &name) && name) {
		match = strcmp(name, WINDOW_TITLE) == 0;
		XFree(name);
	}
	return match;
}

/* The viewable window with the program's title among w's children, looking
 * `depth` levels down, or 0.  Without a window manager the program's window
 * is a child of the root; a manager reparents it into a frame of its own
 * (a window or two further down). */
static Window findTitled(Display *dpy, Window w, int depth)
{
	// Looks at all direct children before going down, so a match near the top wins over a deeper
	// one. With depth 3 from the root it reaches children, grandchildren and great-grandchildren.
	// A window may vanish between the query and the calls on it; the error handler absorbs that
	// and findWindow checks for it.
	Window root, parent, *children = nullptr, found = 0;
	unsigned int count = 0;
	if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
		return 0;
	for (unsigned int i = 0; i < count && !found; i++) {
		XWindowAttributes attr;
		// IsViewable means that the window and all its ancestors are mapped, so a window that has
		// its title but is not on screen yet is passed over.
		if (titled(dpy, children[i]) && XGetWindowAttributes(dpy, children[i], &attr) &&
		    attr.map_state == IsViewable)
			found = children[i];
	}
	for (unsigned int i = 0; i < count && !found && depth > 1; i++)
		found = findTitled(dpy, children[i], depth - 1);
	if (children)
		XFree(children);
	return found;
}

/* The program's viewable window, or 0. */
static Window findWindow(Display *dpy)
{
	// Any X error during the search discards the result, even a window that was found, because the
	// tree changed underneath. XSync brings in errors still on their way before the flag is read.
	// The loop in launch simply searches again.
	xErrorSeen = false;
	Window found = findTitled(dpy, DefaultRootWindow(dpy), 3);
	XSync(dpy, False);
	return xErrorSeen ? 0 : found;
}

/* startProgram and startProgramWithout: `closed` has a bit per standard
 * descriptor the program starts without. */
static bool launch(Program *program, XServer *server, const std::vector<std::string> &env,
                   const std::vector<std::string> &prefix, const std::string &path, int closed,
                   int timeoutMs)
{
	*program = Program();
	std::vector<std::string> args = prefix;
	args.push_back(path.empty() ? programPath() : path);
	ChildPlan plan;
	plan.argv = args;
	plan.env = {"DISPLAY=" + server->name};
	plan.env.insert(plan.env.end(), env.begin(), env.end());
	plan.in = closed & CLOSED_STDIN ? STREAM_CLOSED : STREAM_INHERIT;
	plan.out = closed & CLOSED_STDOUT ? STREAM_CLOSED : STREAM_CAPTURE;
	plan.err = closed & CLOSED_STDERR ? STREAM_CLOSED : STREAM_CAPTURE;
	bool withOut = !(closed & CLOSED_STDOUT);
	if (!startChild(program, plan))
		return false;
	program->dpy = server->dpy;

	/* Without standard output there is no reshape line to wait for: the
	 * mapped window is all there is (the first frame is waited for by
	 * picture anyway). */
	long long deadline = monotonicMs() + timeoutMs;
	while (monotonicMs() < deadline) {
		readOutput(program);
		if (!program->window)
			program->window = findWindow(server->dpy);
		/* A Windows build ends its lines in CR LF.  Without standard
		 * output there is no reshape line to wait for. */
		const std::string &out = program->out;
		bool reshaped = !withOut || out.find("reshape 480x360\n") != std::string::npos ||
		                out.find("reshape 480x360\r\n") != std::string::npos;
		if (program->window && reshaped)
			return true;
		if (!isRunning(program))
			break;
		waitChildOutput(program, 20);
	}
	stopProgram(program);
	return false;
}

bool startProgram(Program *program, XServer *server, const std::vector<std::string> &env,
                  const std::vector<std::string> &prefix, const std::string &path, int timeoutMs)
{
	return launch(program, server, env, prefix, path, 0, timeoutMs);
}

bool startProgramWithout(Program *program, XServer *server, int closed,
                         const std::vector<std::string> &env, int timeoutMs)
{
	return launch(program, server, env, {}, "", closed, timeoutMs);
}

void stopProgram(Program *program)
{
	finishChild(program);
}

// Searches the collected output again from the offset each round, so a text split between two
// reads is still found, while an equal text before the offset does not count. The output is
// checked before the time, so a timeout of 0 still looks once.
bool waitForOutput(Program *program, const std::string &text, int timeoutMs, size_t from)
{
	long long deadline = monotonicMs() + timeoutMs;
	for (;;) {
		readOutput(program);
		if (program->out.size() >= from &&
		    program->out.find(text, from) != std::string::npos)
			return true;
		long long left = deadline - monotonicMs();
		if (left <= 0)
			return false;
		// Waits in slices of at most 20 ms and never past the deadline: with 7 ms left it waits 7.
		waitChildOutput(program, static_cast<int>(left < 20 ? left : 20));
	}
}

bool waitExit(Program *program, int timeoutMs)
{
	return waitChild(program, timeoutMs);
}

bool hasSanitizerReport(const Program &program)
{
	// Plain substrings: the sanitizers' names and error prefixes, and the words valgrind uses for
	// bad memory accesses. Any line on standard error that contains one of them counts as a
	// report.
	static const char *const marks[] = {
	        "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
	        "runtime error:",   "==ERROR",       "Invalid read",
	        "Invalid write"};
	for (const char *m : marks)
		if (program.err.find(m) != std::string::npos)
			return true;
	return false;
}

/* ---- the window --------------------------------------------------------- */

bool windowGeometry(Program *program, int *x, int *y, int *width, int *height)
{
	Display *dpy = program->dpy;
	xErrorSeen = false;
	XWindowAttributes attr;
	Window child;
	int rx = 0, ry = 0;
	if (!XGetWindowAttributes(dpy, program->window, &attr))
		return false;
	// The position in attr is relative to the parent, which under a window manager is a frame.
	// Translating the window's own corner (0, 0) gives root coordinates in both cases.
	if (!XTranslateCoordinates(dpy, program->window, DefaultRootWindow(dpy), 0, 0, &rx, &ry,
	                           &child))
		return false;
	// Errors are flushed and checked before the results are stored, so on failure the caller's
	// variables stay untouched.
	XSync(dpy, False);
	if (xErrorSeen)
		return false;
	*x = rx;
	*y = ry;
	*width = attr.width;
	*height = attr.height;
	return true;
}

// Climbs from the program's window to the ancestor that is a direct child of the root. Without a
// window manager that is the window itself, so a test can tell from *frame whether it was
// reparented.
bool frameGeometry(Program *program, unsigned long *frame, int *x, int *y, int *width, int *height)
{
	Display *dpy = program->dpy;
	xErrorSeen = false;
	Window w = program->window, root = 0, parent = 0, *children = nullptr;
	unsigned int count;
	for (;;) {
		if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
			return false;
		// Only the parent is wanted, but XQueryTree allocates a child list on each step of the
		// climb, and that must be freed.
		if (children)
			XFree(children);
		if (parent == root || parent == 0)
			break;
		w = parent;
	}
	XWindowAttributes attr;
	// Since w is a child of the root, its x and y are already root coordinates of the outer
	// corner. Width and height leave out the X border, which is why it is added twice below: 480
	// wide with a border of 1 gives 482.
	if (!XGetWindowAttributes(dpy, w, &attr))
		return false;
	XSync(dpy, False);
	if (xErrorSeen)
		return false;
	*frame = w;
	*x = attr.x;
	*y = attr.y;
	*width = attr.width + 2 * attr.border_width;
	*height = attr.height + 2 * attr.border_width;
	return true;
}

// Fills in the borders in the property's order: left, right, top, bottom. It returns false if the
// manager has not set the property in the expected form.
bool frameExtents(Program *program, long extents[4])
{
	Display *dpy = program->dpy;
	Atom property = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), type;
	int format;
	unsigned long count, after;
	unsigned char *data = nullptr;
	xErrorSeen = false;
	bool read = XGetWindowProperty(dpy, program->window, property, 0, 4, False, XA_CARDINAL,
	                               &type, &format, &count, &after, &data) == Success &&
	            type == XA_CARDINAL && format == 32 && count == 4;
	// Xlib hands back format 32 data as an array of long, even where long has 64 bits, so it must
	// not be read as 32-bit integers.
	if (read)
		for (int i = 0; i < 4; i++)
			extents[i] = reinterpret_cast<long *>(data)[i];
	// Data may have been allocated even when the type or count was wrong, so freeing it does not
	// depend on read.
	if (data)
		XFree(data);
	return read && !xErrorSeen;
}

// An empty string stands both for a window without a title and for a failed query.
std::string windowTitle(Program *program)
{
	char *name = nullptr;
	std::string title;
	xErrorSeen = false;
	if (XFetchName(program->dpy, program->window, &name) && name) {
		title = name;
		XFree(name);
	}
	return title;
}

/* ---- input -------------------------------------------------------------- */

void flushInput(Program *program)
{
	// Returns once the server has processed the requests sent so far. The program may still have
	// the resulting events to handle, which is why tests poll for its output or picture.
	XSync(program->dpy, False);
}

void movePointer(Program *program, int x, int y)
{
	Display *dpy = program->dpy;
	int rx = 0, ry = 0;
	Window child;
	/* No window manager: the window sits on the root, so its position does
	 * not change; translate anyway in case it moved. */
	xErrorSeen = false;
	// Callers give window coordinates, but the fake motion takes root coordinates.
	XTranslateCoordinates(dpy, program->window, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
	// The last argument of the XTEST calls is a delay in milliseconds; CurrentTime is 0, so the
	// event is sent at once.
	XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
	XSync(dpy, False);
}

void pressButton(Program *program, int button)
{
	// A button event carries no position: it happens wherever the pointer is, so movePointer comes
	// first. For a drag the button stays down over further moves until releaseButton.
	XTestFakeButtonEvent(program->dpy, static_cast<unsigned>(button), True, CurrentTime);
	XSync(program->dpy, False);
}

void releaseButton(Program *program, int button)
{
	XTestFakeButtonEvent(program->dpy, static_cast<unsigned>(button), False, CurrentTime);
	XSync(program->dpy, False);
}

void clickAt(Program *program, int x, int y, int button)
{
	movePointer(program, x, y);
	pressButton(program, button);
	releaseButton(program, button);
}

void tapKey(Program *program, unsigned long keysym, const std::vector<unsigned long> &modifiers)
{
	Display *dpy = program->dpy;
	xErrorSeen = false;
	// Key events go to the window with the focus, and without a window manager nothing else would
	// give it to the program.
	XSetInputFocus(dpy, program->window, RevertToPointerRoot, CurrentTime);
	XSync(dpy, False);
	std::vector<KeyCode> held;
	for (unsigned long m : modifiers) {
		KeyCode code = XKeysymToKeycode(dpy, static_cast<KeySym>(m));
		if (!code)
			continue; /* not in the keymap: nothing to hold */
		XTestFakeKeyEvent(dpy, code, True, CurrentTime);
		held.push_back(code);
	}
	KeyCode key = XKeysymToKeycode(dpy, static_cast<KeySym>(keysym));
	// A key missing from the keymap has code 0 and is not sent; the caller then notices only that
	// the program does not react.
	if (key) {
		XTestFakeKeyEvent(dpy, key, True, CurrentTime);
		XTestFakeKeyEvent(dpy, key, False, CurrentTime);
	}
	// Released in reverse order of pressing. The test runs before the decrement, so two held keys
	// give indexes 1 and 0, and an empty list gives none.
	for (size_t i = held.size(); i-- > 0;)
		XTestFakeKeyEvent(dpy, held[i], False, CurrentTime);
	XSync(dpy, False);
}

bool lockIsOn(Program *program, unsigned long lockKeysym)
{
	Display *dpy = program->dpy;
	unsigned int mask = XkbKeysymToModifiers(dpy, static_cast<KeySym>(lockKeysym));
	XkbStateRec state;
	if (mask == 0 || XkbGetState(dpy, XkbUseCoreKbd, &state) != Success)
		return false;
	return (state.locked_mods & mask) == mask;
}

// Checks that a chord is delivered to an ordinary client instead of being taken by the server. It
// opens a small window of its own, gives it the focus, sends the chord and looks for the key press
// with exactly the wanted modifiers. Waiting for the map and for the event share one deadline.
bool chordReachesClients(XServer *server, unsigned long keysym,
                         const std::vector<unsigned long> &modifiers, int timeoutMs)
{
	Display *dpy = server->dpy;
	Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 600, 500, 50, 50, 0, 0, 0);
	XSelectInput(dpy, w, KeyPressMask | ExposureMask);
	XMapWindow(dpy, w);
	XSync(dpy, False);
	/* Mapped once the server says so: focus needs a viewable window. */
	long long deadline = monotonicMs() + timeoutMs;
	bool mapped = false;
	while (!mapped && monotonicMs() < deadline) {
		XWindowAttributes attr;
		mapped = XGetWindowAttributes(dpy, w, &attr) && attr.map_state == IsViewable;
		if (!mapped)
			sleepMs(5);
	}
	XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
	XSync(dpy, False);
	unsigned int wanted = 0;
	std::vector<KeyCode> held;
	for (unsigned long m : modifiers) {
		KeyCode code = XKeysymToKeycode(dpy, static_cast<KeySym>(m));
		if (m == XK_Shift_L || m == XK_Shift_R)
			wanted |= ShiftMask;
		else if (m == XK_Control_L || m == XK_Control_R)
			wanted |= ControlMask;
		else if (m == XK_Alt_L || m == XK_Alt_R)
			wanted |= Mod1Mask;
		// The modifier's bit is already in wanted, so a modifier that cannot be pressed makes the
		// comparison below fail instead of passing for a shorter chord.
		if (!code)
			continue;
		XTestFakeKeyEvent(dpy, code, True, CurrentTime);
		held.push_back(code);
	}
	KeyCode key = XKeysymToKeycode(dpy, static_cast<KeySym>(keysym));
	XTestFakeKeyEvent(dpy, key, True, CurrentTime);
	XTestFakeKeyEvent(dpy, key, False, CurrentTime);
	for (size_t i = held.size(); i-- > 0;)
		XTestFakeKeyEvent(dpy, held[i], False, CurrentTime);
	XSync(dpy, False);
	bool seen = false;
	while (!seen && monotonicMs() < deadline) {
		XEvent event;
		// This call does not block, so the deadline still holds if the event never comes.
		if (!XCheckWindowEvent(dpy, w, KeyPressMask, &event)) {
			sleepMs(5);
			continue;
		}
		// The modifiers' own key presses arrive here first and are rejected by their keycode. Only
		// Shift, Control and Mod1 are compared, so lock keys do not matter.
		seen = event.xkey.keycode == key &&
		       (event.xkey.state & (ShiftMask | ControlMask | Mod1Mask)) == wanted;
	}
	XDestroyWindow(dpy, w);
	XSync(dpy, False);
	return seen;
}

bool resizeWindow(Program *program, int width, int height, int timeoutMs)
{
	// Taken before the request, so a quick answer is not missed and an older line does not count.
	// Going back to 480x360 would otherwise match the start-up line at once. The newline in the
	// awaited text keeps 64x48 from matching 64x480.
	size_t from = readOutput(program).size();
	XResizeWindow(program->dpy, program->window, static_cast<unsigned>(width),
	              static_cast<unsigned>(height));
	XSync(program->dpy, False);
	return waitForOutput(
	        program, "reshape " + std::to_string(width) + "x" + std::to_string(height) + "\n",
	        timeoutMs, from);
}

// Paints the window red behind the program's back and then asks for an Expose event. What the
// program fails to redraw can stay red and shows up in the comparison with the expected picture.
void exposeWindow(Program *program)
{
	Display *dpy = program->dpy;
	XGCValues values;
	values.foreground = 0xff0000; /* TrueColor 24 bits: pure red */
	/* Over child windows too: under Wine the GL drawable is a child of the
	 * top-level window. */
	values.subwindow_mode = IncludeInferiors;
	GC gc = XCreateGC(dpy, program->window, GCForeground | GCSubwindowMode, &values);
	// Larger than the window on purpose: the server clips the rectangle, so no size has to be
	// queried.
	XFillRectangle(dpy, program->window, gc, 0, 0, 0x7fff, 0x7fff);
	XFreeGC(dpy, gc);
	// Zero width and height mean up to the window's edges, and True asks for the Expose event that
	// makes the program redraw.
	XClearArea(program->dpy, program->window, 0, 0, 0, 0, True);
	/* And each child window, where there are any (the GL drawable under
	 * Wine): an expose of the parent alone does not reach them. */
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	if (XQueryTree(dpy, program->window, &root, &parent, &children, &count)) {
		for (unsigned int i = 0; i < count; i++)
			XClearArea(dpy, children[i], 0, 0, 0, 0, True);
		if (children)
			XFree(children);
	}
	XSync(program->dpy, False);
}

/* ---- pictures ----------------------------------------------------------- */

/* The bits of a channel mask: shift to its lowest bit, and its width. */
static void maskShape(unsigned long mask, int *shift, int *bits)
{
	*shift = 0;
	*bits = 0;
	// Without this return the first loop would never end, as a zero mask has no bit to find.
	if (!mask)
		return;
	// For the red mask 0xf800 of a 5-6-5 screen, eleven shifts reach the lowest set bit and five
	// ones follow: shift 11, bits 5.
	while (!(mask & 1)) {
		mask >>= 1;
		(*shift)++;
	}
	while (mask & 1) {
		mask >>= 1;
		(*bits)++;
	}
}

// Brings a channel of any width to 0..255. Wide ones drop their low bits: 1023 of 10 bits becomes
// 255. Narrow ones are scaled with rounding down: of 5 bits, 31 becomes 255 and 16 becomes 131. A
// channel without a mask reads 0.
static int channel(unsigned long pixel, int shift, int bits)
{
	if (bits == 0)
		return 0;
	unsigned long v = (pixel >> shift) & ((1UL << bits) - 1);
	return static_cast<int>(bits >= 8 ? v >> (bits - 8) : (v * 255) / ((1UL << bits) - 1));
}

// Returns an empty Picture on any failure, including a region that reaches outside the window,
// which the server refuses. Such a picture matches no expected scene of real size, so the polling
// callers just try again.
Picture grabWindowRegion(Program *program, int column, int row, int width, int height)
{
	Picture picture;
	Display *dpy = program->dpy;
	xErrorSeen = false;
	if (width <= 0 || height <= 0)
		return picture;
	XImage *image = XGetImage(dpy, program->window, column, row, static_cast<unsigned>(width),
	                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
	XSync(dpy, False);
	if (!image || xErrorSeen) {
		if (image)
			XDestroyImage(image);
		return picture;
	}
	int rs, rb, gs, gb, bs, bb;
	maskShape(image->red_mask, &rs, &rb);
	maskShape(image->green_mask, &gs, &gb);
	maskShape(image->blue_mask, &bs, &bb);
	picture.width = width;
	picture.height = height;
	// Three bytes per pixel, rows from the top and without padding; pixelAt and savePPM rely on
	// this layout. 480x360 takes 518400 bytes.
	picture.rgb.resize(static_cast<size_t>(width) * height * 3);
	unsigned char *p = picture.rgb.data();
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++) {
			unsigned long pixel = XGetPixel(image, x, y);
			*p++ = static_cast<unsigned char>(channel(pixel, rs, rb));
			*p++ = static_cast<unsigned char>(channel(pixel, gs, gb));
			*p++ = static_cast<unsigned char>(channel(pixel, bs, bb));
		}
	XDestroyImage(image);
	return picture;
}

Picture grabWindow(Program *program)
{
	XWindowAttributes attr;
	xErrorSeen = false;
	// The size is asked for on each grab, so after a resize the picture has the window's present
	// size. If it shrinks before the image is read, the grab comes back empty.
	if (!XGetWindowAttributes(program->dpy, program->window, &attr) || attr.width <= 0 ||
	    attr.height <= 0)
		return Picture();
	return grabWindowRegion(program, 0, 0, attr.width, attr.height);
}

Rgb pixelAt(const Picture &picture, int column, int row)
{
	// Outside the picture each channel is -1, a value no real pixel has.
	if (column < 0 || row < 0 || column >= picture.width || row >= picture.height)
		return {-1, -1, -1};
	// In a picture 480 wide, column 239 of row 179 starts at (179 * 480 + 239) * 3 = 258477.
	size_t at = (static_cast<size_t>(row) * picture.width + column) * 3;
	return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

bool sameColor(Rgb a, Rgb b, int tolerance)
{
	return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance &&
	       abs(a.b - b.b) <= tolerance;
}

long countDifferences(const Picture &a, const Picture &b, int tolerance)
{
	// Pictures of different size count as wholly different, with at least 1, so 0 is never
	// returned for them. An empty grab against 480x360 gives 172800.
	if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
		long areaA = static_cast<long>(a.width) * a.height;
		long areaB = static_cast<long>(b.width) * b.height;
		long most = areaA > areaB ? areaA : areaB;
		return most > 0 ? most : 1;
	}
	long count = 0;
	for (size_t i = 0; i < a.rgb.size(); i += 3) {
		int d = 0;
		for (int c = 0; c < 3; c++) {
			int diff = abs(static_cast<int>(a.rgb[i + c]) -
			               static_cast<int>(b.rgb[i + c]));
			if (diff > d)
				d = diff;
		}
		// A pixel counts once, by its worst channel: with tolerance 4, differences of 0, 3 and 5
		// count as one.
		if (d > tolerance)
			count++;
	}
	return count;
}

/* Polls grab() until it matches expected, then once more after settleMs. */
template <typename Grab>
static bool waitForMatch(Program *program, const Picture &expected, int timeoutMs, Picture *last,
                         int settleMs, Grab grab)
{
	long long deadline = monotonicMs() + timeoutMs;
	Picture now;
	bool matched = false;
	for (;;) {
		// Output is collected while waiting, as a program that fills its output pipe would block
		// in the write and stop drawing.
		readOutput(program);
		now = grab();
		if (countDifferences(now, expected) == 0) {
			// The second grab must match too, so a picture that is right only for a moment, with
			// another frame still to come, is not accepted.
			sleepMs(settleMs);
			now = grab();
			if (countDifferences(now, expected) == 0) {
				matched = true;
				break;
			}
		}
		// Checked only after a grab, so a timeout of 0 still compares once, which expectUnchanged
		// relies on. The settling time may run past the deadline.
		if (monotonicMs() >= deadline)
			break;
		sleepMs(10);
	}
	// Matched or not, the caller gets the latest grab, to save or to count differences in; null
	// means it is not wanted.
	if (last)
		*last = now;
	return matched;
}

bool waitForPicture(Program *program, const Picture &expected, int timeoutMs, Picture *last,
                    int settleMs)
{
	return waitForMatch(program, expected, timeoutMs, last, settleMs,
	                    [program] { return grabWindow(program); });
}

bool waitForRegion(Program *program, const Picture &expected, int column, int row, int timeoutMs,
                   Picture *last, int settleMs)
{
	return waitForMatch(program, expected, timeoutMs, last, settleMs, [=] {
		// The region's size comes from the expected picture, so the caller gives only its top left
		// corner in the window.
		return grabWindowRegion(program, column, row, expected.width, expected.height);
	});
}

// Writes a binary PPM, whose pixel data has the same layout as Picture, so it goes out in one
// piece. A file that cannot be opened is skipped silently: the picture only helps to explain a
// failure the test reports itself.
void savePPM(const Picture &picture, const std::string &path)
{
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return;
	fprintf(f, "P6\n%d %d\n255\n", picture.width, picture.height);
	fwrite(picture.rgb.data(), 1, picture.rgb.size(), f);
	fclose(f);
}
