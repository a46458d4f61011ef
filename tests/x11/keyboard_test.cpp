/*
 * DEL, ESC, Alt+F4 and every other key, sent as real key events to the real
 * program: its output, its exit status and its window.
 */
#include "session.h"

#include <X11/keysym.h>

#include <tuple>

namespace {

/* Five points around a circle of radius about 100 (window coordinates). */
const struct {
	int x, y;
} FIVE[5] = {{240, 80}, {340, 160}, {300, 280}, {180, 280}, {140, 160}};

void addFive(Session *s)
{
	for (const auto &p : FIVE)
		addPoint(s, p.x, p.y);
	ASSERT_NO_FATAL_FAILURE(expectScene(s, "five points"));
}

/* Press and release on point `index` without moving: a pick. */
void pick(Session *s, int index)
{
	const ScenePixel &p = s->model.points[static_cast<size_t>(index)];
	clickAt(&s->program, static_cast<int>(p.x), static_cast<int>(s->height - p.y));
	s->model.selected = index;
}

} // namespace

using X11Keyboard = Session;

/* Nothing picked: five DELs delete the last point each time and print 4, 3,
 * 2, 1, 0; the circle goes at the DEL that leaves two.  A sixth DEL on the
 * empty list does nothing and prints nothing, and the list really is empty
 * then: a new point gets index 0. */
TEST_F(X11Keyboard, DelWithNothingPickedDeletesTheLastUntilEmpty)
{
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	for (int i = 4; i >= 0; i--)
		ASSERT_NO_FATAL_FAILURE(
		        deleteAndExpect(this, "DEL to " + std::to_string(i) + " points"));
	size_t outSize = readOutput(&program).size();
	tapKey(&program, XK_Delete);
	tapKey(&program, XK_Delete);
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "DEL on an empty list", outSize));
	addPoint(this, 100, 100);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "one point after the empty DELs"));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "the new point is index 0"));
	EXPECT_NE(program.out.find("Borrado el punto 0\n", outSize), std::string::npos);
}

/* An add after a pick clears the pick: DEL then deletes the new, last
 * point, not the one picked before. */
TEST_F(X11Keyboard, DelAfterAnAddDeletesTheAddedPoint)
{
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	pick(this, 1);
	addPoint(this, 420, 60);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "sixth point"));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL deletes index 5"));
	EXPECT_NE(program.out.find("Borrado el punto 5\n"), std::string::npos);
}

/* Picking point k (not the last) and DEL deletes k, the later points move
 * down in order, and DEL keeps deleting at k while points follow it, then
 * the last one; which point vanishes at each step shows the order. */
struct X11KeyboardDeletePicked : Session, ::testing::WithParamInterface<int> {};

TEST_P(X11KeyboardDeletePicked, RepeatedDelDeletesAtThePickedIndex)
{
	int k = GetParam();
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	pick(this, k);
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "pick", readOutput(&program).size(), 100));
	size_t from = readOutput(&program).size();
	for (int n = 5; n > 0; n--)
		ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL from " + std::to_string(n)));
	/* Twice k, then as the model says; the first two lines name k. */
	std::string twice = "Borrado el punto " + std::to_string(k) + "\nBorrado el punto " +
	                    std::to_string(k) + "\n";
	EXPECT_EQ(program.out.compare(from, twice.size(), twice), 0) << program.out.substr(from);
}

INSTANTIATE_TEST_SUITE_P(X11KeyboardNotTheLast, X11KeyboardDeletePicked,
                         ::testing::Values(0, 1, 3));

/* Picking the last of five: DEL three times prints 4, 3, 2. */
TEST_F(X11Keyboard, PickingTheLastThenDelThriceDeletesFourThreeTwo)
{
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	pick(this, 4);
	size_t from = readOutput(&program).size();
	for (int i = 0; i < 3; i++)
		ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL " + std::to_string(i + 1)));
	EXPECT_EQ(program.out.substr(from),
	          "Borrado el punto 4\nBorrado el punto 3\nBorrado el punto 2\n");
}

/* A DEL that leaves two points erases the circle and fits nothing, and the
 * one that left three refitted: when a collinear third point makes the fit
 * fail, the circle drawn is the one of the three. */
TEST_F(X11Keyboard, DelDownToTwoKeepsTheLastFittedCircle)
{
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "to four"));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "to three"));
	SceneModel three = model;
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "to two"));
	/* Points (240, 80) and (340, 160) remain; (440, 240) lies on their line. */
	addPoint(this, 440, 240);
	long long cx, cy, r;
	ASSERT_FALSE(programFit(model.points, &cx, &cy, &r));
	EXPECT_EQ(model.cx, three.cx);
	EXPECT_EQ(model.cy, three.cy);
	EXPECT_EQ(model.r, three.r);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "collinear third point: circle of the three"));
}

/* DEL while dragging: the drag goes on with the point that moved into the
 * picked index; after deleting the last point, motion changes nothing; and
 * DEL until empty during a drag leaves the program sound. */
TEST_F(X11Keyboard, DelDuringADragKeepsDraggingTheIndex)
{
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	const ScenePixel p1 = model.points[1];
	movePointer(&program, static_cast<int>(p1.x), static_cast<int>(height - p1.y));
	pressButton(&program, 1);
	model.selected = 1;
	movePointer(&program, 360, 140);
	modelMove(&model, 1, 360, sceneY(this, 140));
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "dragging point 1", false));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL during the drag"));
	movePointer(&program, 380, 320);
	modelMove(&model, 1, 380, sceneY(this, 320)); /* the former point 2 */
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "the next point follows"));
	releaseButton(&program, 1);

	/* Drag the last point, delete it: further motion shows nothing. */
	const ScenePixel last = model.points.back();
	int lastIndex = static_cast<int>(model.points.size()) - 1;
	movePointer(&program, static_cast<int>(last.x), static_cast<int>(height - last.y));
	pressButton(&program, 1);
	model.selected = lastIndex;
	movePointer(&program, 100, 60);
	modelMove(&model, lastIndex, 100, sceneY(this, 60));
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "dragging the last point", false));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL of the last during its drag"));
	movePointer(&program, 120, 80);
	movePointer(&program, 460, 340);
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "motion after the last was deleted",
	                                        readOutput(&program).size()));
	/* Still dragging and the list shrinking to nothing under it. */
	while (!model.points.empty())
		ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL to empty during the drag"));
	movePointer(&program, 200, 200);
	movePointer(&program, 30, 30);
	ASSERT_NO_FATAL_FAILURE(
	        expectUnchanged(this, "motion with no points", readOutput(&program).size()));
	tapKey(&program, XK_Delete);
	ASSERT_NO_FATAL_FAILURE(
	        expectUnchanged(this, "DEL on empty during a drag", readOutput(&program).size()));
	releaseButton(&program, 1);
	addPoint(this, 240, 180);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "a fresh point after all that"));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "it is index 0"));
}

/* ---- keys that end the program, and those that must not --------------- */

struct Chord {
	const char *name;
	unsigned long key;
	std::vector<unsigned long> modifiers;
};

/* Test names and failure messages show the chord's name. */
void PrintTo(const Chord &chord, std::ostream *os)
{
	*os << chord.name;
}

struct X11KeyboardExitKey : Session, ::testing::WithParamInterface<Chord> {};

/* ESC alone and Alt+F4 end the process at once with status 0; standard
 * output up to then is complete. */
TEST_P(X11KeyboardExitKey, EndsTheProcessWithStatusZero)
{
	const Chord &chord = GetParam();
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "a line before the exit"));
	tapKey(&program, chord.key, chord.modifiers);
	ASSERT_TRUE(waitExit(&program, 5000)) << chord.name << " did not end the program";
	EXPECT_TRUE(exitedWith(program, 0)) << childEnding(program);
	EXPECT_NE(program.out.find("Borrado el punto 4\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(X11KeyboardKeys, X11KeyboardExitKey,
                         ::testing::Values(Chord{"Escape", XK_Escape, {}},
                                           Chord{"AltF4", XK_F4, {XK_Alt_L}}),
                         [](const ::testing::TestParamInfo<Chord> &info) {
	                         return std::string(info.param.name);
                         });

/* Chords of ESC or F4 that must not end the program: ESC with Shift, Ctrl
 * or Alt, and F4 alone or with any modifiers but Alt alone.  Each is
 * followed by a DEL whose line proves the chord was delivered and handled
 * first (events are handled in order) and that the scene was untouched; ESC
 * alone ends it afterwards.  Ctrl+Alt+F4 needs a server that lets the chord
 * through: checked first. */
void expectOtherChordsDoNothing(Session *s)
{
	ASSERT_TRUE(chordReachesClients(&s->server, XK_F4, {XK_Control_L, XK_Alt_L}))
	        << "this X server swallows Ctrl+Alt+F4";
	const Chord chords[] = {
	        {"Shift+Escape", XK_Escape, {XK_Shift_L}},
	        {"Ctrl+Escape", XK_Escape, {XK_Control_L}},
	        {"Alt+Escape", XK_Escape, {XK_Alt_L}},
	        {"Ctrl+Alt+Escape", XK_Escape, {XK_Control_L, XK_Alt_L}},
	        {"F4", XK_F4, {}},
	        {"Shift+F4", XK_F4, {XK_Shift_L}},
	        {"Ctrl+F4", XK_F4, {XK_Control_L}},
	        {"Shift+Alt+F4", XK_F4, {XK_Shift_L, XK_Alt_L}},
	        {"Ctrl+Alt+F4", XK_F4, {XK_Control_L, XK_Alt_L}},
	        {"Shift+Ctrl+Alt+F4", XK_F4, {XK_Shift_L, XK_Control_L, XK_Alt_L}},
	};
	for (int i = 0; i < 12; i++)
		addPoint(s, 30 + 36 * i, 60 + 20 * (i % 3) + (i * i) % 7);
	ASSERT_NO_FATAL_FAILURE(expectScene(s, "twelve points"));
	for (const Chord &chord : chords) {
		SCOPED_TRACE(chord.name);
		size_t outSize = readOutput(&s->program).size();
		tapKey(&s->program, chord.key, chord.modifiers);
		ASSERT_NO_FATAL_FAILURE(expectUnchanged(s, chord.name, outSize, 150));
		ASSERT_NO_FATAL_FAILURE(deleteAndExpect(s, std::string("DEL after ") + chord.name));
	}
	tapKey(&s->program, XK_Escape);
	ASSERT_TRUE(waitExit(&s->program, 5000)) << "ESC alone did not end it afterwards";
	EXPECT_TRUE(exitedWith(s->program, 0)) << childEnding(s->program);
}

TEST_F(X11Keyboard, EscAndF4WithOtherModifiersDoNothing)
{
	expectOtherChordsDoNothing(this);
}

/* ---- the lock keys are no modifiers ------------------------------------ */

/* Turns each lock on (a tap of its key, as a user's) and checks that the
 * server has it on. */
void turnLocksOn(Session *s, const std::vector<unsigned long> &locks)
{
	for (unsigned long lock : locks) {
		ASSERT_FALSE(lockIsOn(&s->program, lock)) << "a lock is on from the start";
		tapKey(&s->program, lock);
		ASSERT_TRUE(lockIsOn(&s->program, lock)) << "the tap did not turn the lock on";
	}
}

struct Locks {
	const char *name;
	std::vector<unsigned long> keys;
};

void PrintTo(const Locks &locks, std::ostream *os)
{
	*os << locks.name;
}

const Locks LOCKS[] = {
        {"NumLock", {XK_Num_Lock}},
        {"CapsLock", {XK_Caps_Lock}},
        {"NumAndCapsLock", {XK_Num_Lock, XK_Caps_Lock}},
};

/* With a lock on (many desktops turn Num Lock on at login), ESC alone and
 * Alt+F4 still end the program with status 0. */
struct X11KeyboardLockedExit : Session, ::testing::WithParamInterface<std::tuple<Locks, Chord>> {};

TEST_P(X11KeyboardLockedExit, EndsTheProcessWithStatusZero)
{
	const Locks &locks = std::get<0>(GetParam());
	const Chord &chord = std::get<1>(GetParam());
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	ASSERT_NO_FATAL_FAILURE(turnLocksOn(this, locks.keys));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL with the locks on"));
	tapKey(&program, chord.key, chord.modifiers);
	ASSERT_TRUE(waitExit(&program, 5000))
	        << chord.name << " with " << locks.name << " did not end the program";
	EXPECT_TRUE(exitedWith(program, 0)) << childEnding(program);
}

INSTANTIATE_TEST_SUITE_P(X11KeyboardLocks, X11KeyboardLockedExit,
                         ::testing::Combine(::testing::ValuesIn(LOCKS),
                                            ::testing::Values(Chord{"Escape", XK_Escape, {}},
                                                              Chord{"AltF4", XK_F4, {XK_Alt_L}})),
                         [](const ::testing::TestParamInfo<std::tuple<Locks, Chord>> &info) {
	                         return std::string(std::get<0>(info.param).name) + "_" +
	                                std::get<1>(info.param).name;
                         });

/* And Shift, Ctrl and Alt still count with the locks on: the chords that do
 * nothing without a lock do nothing with one. */
struct X11KeyboardLockedOtherChords : Session, ::testing::WithParamInterface<Locks> {};

TEST_P(X11KeyboardLockedOtherChords, DoNothing)
{
	ASSERT_NO_FATAL_FAILURE(turnLocksOn(this, GetParam().keys));
	expectOtherChordsDoNothing(this);
}

INSTANTIATE_TEST_SUITE_P(X11KeyboardLocks, X11KeyboardLockedOtherChords, ::testing::ValuesIn(LOCKS),
                         [](const ::testing::TestParamInfo<Locks> &info) {
	                         return std::string(info.param.name);
                         });

/* Letters, digits, arrows, the other function keys, keypad Delete, editing
 * keys and the modifier keys by themselves change nothing and print
 * nothing.  A point is picked first: the DEL at the end must still delete
 * it, so no key touched the selection or the list. */
TEST_F(X11Keyboard, OtherKeysChangeNothing)
{
	ASSERT_NO_FATAL_FAILURE(addFive(this));
	pick(this, 2);
	size_t outSize = readOutput(&program).size();
	const unsigned long keys[] = {
	        XK_a,         XK_z,       XK_q,         XK_x,         XK_0,     XK_1,
	        XK_9,         XK_space,   XK_Return,    XK_BackSpace, XK_Tab,   XK_Left,
	        XK_Up,        XK_Right,   XK_Down,      XK_Home,      XK_End,   XK_Page_Up,
	        XK_Page_Down, XK_Insert,  XK_KP_Delete, XK_KP_Enter,  XK_F1,    XK_F2,
	        XK_F3,        XK_F5,      XK_F6,        XK_F10,       XK_F11,   XK_F12,
	        XK_Shift_L,   XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_minus,
	        XK_period,    XK_slash,
	};
	for (unsigned long key : keys)
		tapKey(&program, key);
	tapKey(&program, XK_d, {XK_Shift_L});
	tapKey(&program, XK_c, {XK_Control_L});
	tapKey(&program, XK_F4, {XK_Alt_L, XK_Control_L, XK_Shift_L});
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "other keys", outSize, 300));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "DEL deletes the picked point 2"));
	EXPECT_EQ(program.out.substr(outSize), "Borrado el punto 2\n");
}
