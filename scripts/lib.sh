# shellcheck shell=bash
# Shared by the scripts in scripts/ and tests/web/run: the project's paths;
# the one way to report a result and to read a test runner's results; the
# list of cleanups at exit; the one way to bound a command and to start a
# private X server; package installation; configuring a build and reading
# its version; the path Debian's emcc needs.  Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd) || exit 1
# Parallel jobs for builds and test runs: every core unless JOBS says.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# ---- bounded commands ---------------------------------------------------

# ---- cleanups at exit -----------------------------------------------------

# at_exit CMD [ARG...]: CMD runs when the script exits, however it exits;
# the cleanups run last first, then whatever bounded started is ended.  No
# script sets an EXIT trap of its own.
AT_EXIT=()
at_exit() {
	AT_EXIT+=("$(printf '%q ' "$@")")
}
run_at_exit() {
	local i
	for ((i = ${#AT_EXIT[@]} - 1; i >= 0; i--)); do eval "${AT_EXIT[i]}" || true; done
	AT_EXIT=()
	kill_started_groups
}
trap run_at_exit EXIT
trap 'exit 130' INT TERM

# scratch_dir VAR: a fresh scratch folder, its path in VAR, removed at exit.
scratch_dir() {
	local d
	d=$(mktemp -d "${TMPDIR:-/tmp}/orbelanza-${0##*/}.XXXXXX") || return 1
	at_exit rm -rf -- "$d"
	printf -v "$1" '%s' "$d"
}

# Process groups started by bounded; kill_started_groups ends whatever is
# left of them (at exit, after the cleanups).
STARTED_GROUPS=()
kill_started_groups() {
	local g
	for g in "${STARTED_GROUPS[@]}"; do kill -KILL -- "-$g" 2>/dev/null || true; done
	STARTED_GROUPS=()
}

# bounded SECONDS CMD...: runs CMD, stopped after SECONDS, and returns its
# status: 124 when it was stopped (TERM), 137 when it ignored that for 10 s
# more (KILL).  coreutils timeout runs CMD in a process group of its own and
# signals the whole group, so the children of CMD (the Xvfb of xvfb-run, a
# test's programs) end with it.  Whatever of that group is still alive when
# CMD ends, or when the script exits, is ended too.  The standard input of
# CMD is the null device (it runs in the background).
bounded() {
	local limit=$1 pid rc=0
	shift
	timeout --kill-after=10 "$limit" "$@" &
	pid=$!
	STARTED_GROUPS+=("$pid")
	wait "$pid" || rc=$?
	# timeout's process id is its group's; the group outlives it only
	# through what CMD left running.
	if kill -0 -- "-$pid" 2>/dev/null; then
		kill -TERM -- "-$pid" 2>/dev/null || true
		sleep 1
		kill -KILL -- "-$pid" 2>/dev/null || true
	fi
	return $rc
}

# ---- packages -------------------------------------------------------------

# ensure_packages PKG...: installs the Debian packages that are missing, with
# sudo when not root.  Does nothing (and needs no network) when all are there.
ensure_packages() {
	local missing=() p
	for p in "$@"; do
		dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
			missing+=("$p")
	done
	[ ${#missing[@]} -eq 0 ] && return 0
	echo "installing: ${missing[*]}"
	local sudo=()
	if [ "$(id -u)" -ne 0 ]; then
		# Ask for the password here, in the foreground; the bounded
		# commands below run in the background and cannot.
		sudo -v || { echo "could not install: ${missing[*]} (no sudo)" >&2; return 1; }
		sudo=(sudo -n)
	fi
	if ! bounded 900 "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
		! bounded 1800 "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
			apt-get install -y -qq --no-install-recommends \
			-o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null; then
		echo "could not install: ${missing[*]}" >&2
		return 1
	fi
}

# The package lists are read by the scripts that source this file.
# shellcheck disable=SC2034
{
# What building the program needs.
BUILD_PACKAGES=(cmake make g++ pkg-config freeglut3-dev libgl-dev libglu1-mesa-dev
	libgl1-mesa-dri libx11-dev)
# What the tests, benchmarks, fuzzers, the screenshot and the checks of the
# sources, the installed files, the manual page and the scripts need on top.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth xkb-data x11-xkb-utils
	libxtst-dev valgrind clang libclang-rt-14-dev libpng-dev clang-format
	man-db groff-base shellcheck openbox wmctrl x11-utils)
# What the Windows build (scripts/windows) needs on top of BUILD_PACKAGES:
# the cross-compiler and dpkg-source, to unpack Debian's freeglut source
# package; and what its tests need on top of TEST_PACKAGES: Wine (wine has
# the commands, wine64 the 64-bit loader).
WINDOWS_BUILD_PACKAGES=(g++-mingw-w64-x86-64 dpkg-dev)
WINDOWS_TEST_PACKAGES=(wine wine64)
# What building and checking the Debian package, the Windows zip and the
# desktop files need (scripts/package, scripts/icon): dpkg-shlibdeps,
# lintian, the desktop entry's validator, the SVG renderer, ImageMagick for
# the icon's pixels, file(1) for the binary's form, zip and unzip.
PACKAGE_PACKAGES=(dpkg-dev lintian desktop-file-utils librsvg2-bin imagemagick file gzip zip
	unzip)
}

# ---- builds ---------------------------------------------------------------

# configure_build DIR TARGET [cmake options...]: configures DIR (again, so
# that the options given hold; a later -D overrides an earlier one) and
# builds TARGET ("all" for everything; several as one word, space
# separated).  Logs in DIR/configure.log and DIR/build.log.
configure_build() {
	local dir=$1 targets
	read -r -a targets <<<"$2"
	shift 2
	mkdir -p "$dir" || return 1
	bounded 600 cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" \
		>"$dir/configure.log" 2>&1 ||
		{ cat "$dir/configure.log" >&2; return 1; }
	bounded 3600 cmake --build "$dir" --target "${targets[@]}" -j "$JOBS" \
		>"$dir/build.log" 2>&1 ||
		{ tail -n 60 "$dir/build.log" >&2; return 1; }
}

# build_version DIR: the project's version as the build in DIR was
# configured with it (its CMake cache); nothing, and a failure, when DIR
# holds no configured build.
build_version() {
	local v
	v=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null)
	[ -n "$v" ] && echo "$v"
}

# The Debian packages' node-acorn: Debian's emcc needs its parser at -O1
# and up, and finds it through NODE_PATH.  use_debian_acorn puts it there
# for this script and what it starts (the browser benchmark's runner reads
# it from there too).
use_debian_acorn() {
	local d
	for d in /usr/share/nodejs /usr/lib/nodejs; do
		if [ -e "$d/acorn/package.json" ]; then
			case ":${NODE_PATH-}:" in
			*":$d:"*) ;;
			*) export NODE_PATH="$d${NODE_PATH:+:$NODE_PATH}" ;;
			esac
			return 0
		fi
	done
	echo "no node-acorn in /usr/share/nodejs or /usr/lib/nodejs (package node-acorn)" >&2
	return 1
}

# ---- the private X server ---------------------------------------------------

# start_xvfb: a private Xvfb on a display it picks itself (-displayfd), its
# name in DISPLAY, ended at exit (or by stop_xvfb); waits at most 20 s for
# it.  -noreset: the server outlives each client that disconnects from it.
XVFB_PID=
XVFB_DIR=
start_xvfb() {
	local n i
	[ -z "$XVFB_PID" ] || return 0
	XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/orbelanza-xvfb.XXXXXX") || return 1
	Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
		3>"$XVFB_DIR/display" >"$XVFB_DIR/log" 2>&1 </dev/null &
	XVFB_PID=$!
	at_exit stop_xvfb
	for ((i = 0; i < 200; i++)); do
		n=$(head -n 1 "$XVFB_DIR/display" 2>/dev/null)
		if [ -n "$n" ]; then
			export DISPLAY=":$n"
			return 0
		fi
		kill -0 "$XVFB_PID" 2>/dev/null || break
		sleep 0.1
	done
	echo "Xvfb did not start:" >&2
	cat "$XVFB_DIR/log" >&2
	stop_xvfb
	return 1
}

# stop_xvfb: ends the server (TERM, then KILL after 5 s).
stop_xvfb() {
	local i
	if [ -n "$XVFB_PID" ]; then
		kill -TERM "$XVFB_PID" 2>/dev/null
		for ((i = 0; i < 50; i++)); do
			kill -0 "$XVFB_PID" 2>/dev/null || break
			sleep 0.1
		done
		kill -KILL "$XVFB_PID" 2>/dev/null
		wait "$XVFB_PID" 2>/dev/null
		XVFB_PID=
	fi
	[ -z "$XVFB_DIR" ] || rm -rf -- "$XVFB_DIR"
	XVFB_DIR=
	unset DISPLAY
	return 0
}

# ---- results ------------------------------------------------------------------

# One format for every result, one line each:
#   WHO: passed: WHAT
#   WHO: failed: WHAT
#   WHO: skipped: WHAT (why: REASON; expected: the declared reason)
# printed by report and nowhere else, WHO being REPORT_WHO (each script sets
# its own).  record adds the results up, into PASSED, FAILED and SKIPPED;
# results_status says whether all of them are fine.  A script that runs
# another one reads its lines with read_reports; a test runner's output is
# read by its one reader below (read_ctest, read_node_tests), which reports
# each case so.
#
# Skips: a skip is shown with its reason, and one that is not declared
# (expect_skip) counts as a failure.  Declarations are exported, so that a
# script run by another sees the same ones.
REPORT_WHO=${REPORT_WHO:-${0##*/}}
PASSED=0
FAILED=0
SKIPPED=0
export ORBELANZA_EXPECTED_SKIPS=${ORBELANZA_EXPECTED_SKIPS-}

# note TEXT: a line that is not a result.
note() { printf '%s: %s\n' "$REPORT_WHO" "$*"; }

# record passed|failed|skipped [N]: adds N (1) results to the count.
record() {
	local n=${2:-1}
	case $1 in
	passed) PASSED=$((PASSED + n)) ;;
	failed) FAILED=$((FAILED + n)) ;;
	skipped) SKIPPED=$((SKIPPED + n)) ;;
	*) echo "record: no such result: $1" >&2; FAILED=$((FAILED + 1)) ;;
	esac
}

# expect_skip PATTERN REASON: a skipped case whose name matches the
# extended regular expression PATTERN (whole) is expected, for REASON.
# clear_expected_skips forgets them all.
expect_skip() {
	ORBELANZA_EXPECTED_SKIPS+="$1"$'\t'"$2"$'\n'
}
clear_expected_skips() { ORBELANZA_EXPECTED_SKIPS=; }

# expected_skip WHAT: prints the declared reason and succeeds if a skip of
# WHAT is declared.
expected_skip() {
	local pattern reason
	while IFS=$'\t' read -r pattern reason; do
		[ -n "$pattern" ] || continue
		if [[ $1 =~ ^($pattern)$ ]]; then
			printf '%s' "$reason"
			return 0
		fi
	done <<<"$ORBELANZA_EXPECTED_SKIPS"
	return 1
}

# report passed|failed WHAT...
# report skipped WHAT REASON: the one way a result is said and counted.
report() {
	local state=$1 declared
	shift
	case $state in
	passed | failed)
		printf '%s: %s: %s\n' "$REPORT_WHO" "$state" "$*"
		record "$state"
		;;
	skipped)
		if declared=$(expected_skip "$1"); then
			printf '%s: skipped: %s (why: %s; expected: %s)\n' "$REPORT_WHO" "$1" \
				"${2:-no reason given}" "$declared"
			record skipped
		else
			printf '%s: failed: %s: skipped, which is not expected here (why: %s)\n' \
				"$REPORT_WHO" "$1" "${2:-no reason given}"
			record failed
		fi
		;;
	*)
		printf '%s: failed: %s (report: no such result "%s")\n' "$REPORT_WHO" "$*" "$state"
		record failed
		;;
	esac
}
# fail counts a failure and goes on; stop is a failure after which the
# script cannot go on: counted, said, and the script exits 1.
pass() { report passed "$@"; }
fail() { report failed "$@"; }
skip() { report skipped "$@"; }
stop() {
	fail "$@"
	exit 1
}

# results_status: fails if a failure was counted, or nothing at all.
results_status() {
	[ "$FAILED" -eq 0 ] && [ $((PASSED + SKIPPED)) -gt 0 ]
}

# results_line: the count, said once at the end of a script.
results_line() {
	note "$PASSED passed, $FAILED failed, $SKIPPED skipped"
}

# read_reports LOG: adds up the result lines another script wrote into LOG
# (the caller shows LOG); a skipped line counts as declared only if it is
# declared here too.  READ_COUNT: how many results it read.
READ_COUNT=0
read_reports() {
	local line state what n=0
	while IFS= read -r line; do
		[[ $line =~ ^[a-z][a-z0-9_-]*:\ (passed|failed|skipped):\ (.*)$ ]] || continue
		state=${BASH_REMATCH[1]}
		what=${BASH_REMATCH[2]}
		n=$((n + 1))
		if [ "$state" = skipped ] && ! expected_skip "${what%% (why: *}" >/dev/null; then
			report failed "$what: skipped, which is not expected here"
		else
			record "$state"
		fi
	done <"$1"
	READ_COUNT=$n
}

# checks SECONDS CMD...: runs a checking command, bounded, shows what it
# wrote and adds up the results it reported.  A command that reported none,
# or that failed without a failed result to show for it (it crashed, or was
# stopped), is one failure more.
checks() {
	local limit=$1 log rc failed_before=$FAILED
	shift
	log=$(mktemp "${TMPDIR:-/tmp}/orbelanza-checks.XXXXXX") || { fail "${1##*/}: no scratch file"; return; }
	at_exit rm -f -- "$log"
	bounded "$limit" "$@" >"$log" 2>&1
	rc=$?
	cat "$log"
	read_reports "$log"
	if [ "$READ_COUNT" -eq 0 ]; then
		fail "${1##*/} reported no result (status $rc)"
	elif [ "$rc" -ne 0 ] && [ "$FAILED" -eq "$failed_before" ]; then
		fail "${1##*/} ended with status $rc$(stopped_why "$rc") and no failed result"
	fi
}

# run_check WHAT SECONDS CMD...: a command whose exit status is its one
# result (a tool with no report of its own: shellcheck, the benchmark).
run_check() {
	local what=$1 limit=$2 rc
	shift 2
	bounded "$limit" "$@"
	rc=$?
	if [ "$rc" -eq 0 ]; then
		pass "$what"
	else
		fail "$what (status $rc$(stopped_why "$rc"))"
	fi
}

# stopped_why STATUS: ", stopped: it took too long" for bounded's statuses.
stopped_why() {
	case $1 in 124 | 137) printf ', stopped: it took too long' ;; esac
}

# ---- the readers of the test runners ---------------------------------------------

# read_ctest LOG STATUS [AREA...]: the one reader of ctest's output (run
# with --output-on-failure; its log folder's Testing/Temporary/LastTest.log
# next to the tree gives the skips' reasons).  Reports every case by name:
# passed, failed (with how: Failed, a crash, a timeout), or skipped.  Each
# AREA named must have run at least one case (ctest's label summary); a run
# with no case, or one whose cases do not add up to its summary, or a ctest
# that failed without a failed case (it crashed, or was stopped), fails.
read_ctest() {
	local log=$1 rc=$2 line name how total n=0 failed_before=$FAILED area
	shift 2
	local lasttest
	lasttest=$(sed -n 's/^Internal ctest changing into directory: //p' "$log" | head -n 1)
	lasttest=${lasttest:+$lasttest/Testing/Temporary/LastTest.log}
	while IFS= read -r line; do
		# "N/T Test #N: NAME .....   RESULT   0.01 sec"; a parameterized
		# case's NAME holds spaces ("Suite.Case/Wide  # GetParam() = 0").
		[[ $line =~ ^\ *[0-9]+/[0-9]+\ Test\ +#[0-9]+:\ (.*[^ ])\ +\.+\ *([^ .].*[^ ])\ +[0-9.]+\ sec$ ]] ||
			continue
		name=${BASH_REMATCH[1]}
		how=${BASH_REMATCH[2]}
		n=$((n + 1))
		case $how in
		Passed) pass "$name" ;;
		'***Skipped') skip "$name" "$(ctest_skip_reason "$lasttest" "$name")" ;;
		'***'*) fail "$name (${how#\*\*\*})" ;;
		*) fail "$name ($how)" ;;
		esac
	done <"$log"
	total=$(sed -n -E 's/.* tests? failed out of ([0-9]+)$/\1/p' "$log" | tail -n 1)
	if [ "$n" -eq 0 ]; then
		fail "ctest ran no case (status $rc$(stopped_why "$rc"))"
		return
	fi
	if [ -z "$total" ]; then
		fail "ctest gave no summary (status $rc$(stopped_why "$rc")): it did not end"
	elif [ "$total" -ne "$n" ]; then
		fail "ctest's summary counts $total cases, its lines $n"
	fi
	for area in "$@"; do
		grep -q -E "^$area +=.*\(([1-9][0-9]*) tests?\)$" "$log" ||
			fail "the area $area ran no case"
	done
	[ "$rc" -eq 0 ] || [ "$FAILED" -gt "$failed_before" ] ||
		fail "ctest ended with status $rc$(stopped_why "$rc") and no failed case"
}

# ctest_skip_reason LASTTEST NAME: what a skipped GoogleTest case said after
# its "Skipped" line, from ctest's full log.
ctest_skip_reason() {
	[ -f "$1" ] || return 0
	awk -v name="$2" '
		/^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); inside = ($0 == name); next }
		inside && want && NF { print; exit }
		inside && /: Skipped$/ { want = 1 }' "$1"
}

# read_node_tests LOG STATUS: the one reader of node's test runner, run with
# its reporter tests/web/report.mjs, which writes one line a case in the
# format above (WHO the configuration).  Reports each case here, where
# skips are judged; a run with no case, or a runner that failed without a
# failed case (it crashed, or was stopped), fails.
read_node_tests() {
	local log=$1 rc=$2 line state what reason n=0 failed_before=$FAILED
	while IFS= read -r line; do
		[[ $line =~ ^case\ (passed|failed|skipped):\ (.*)$ ]] || continue
		state=${BASH_REMATCH[1]}
		what=${BASH_REMATCH[2]}
		n=$((n + 1))
		case $state in
		skipped)
			reason=${what##*$'\t'}
			skip "${what%%$'\t'*}" "$reason"
			;;
		*) report "$state" "${what//$'\t'/: }" ;;
		esac
	done <"$log"
	if [ "$n" -eq 0 ]; then
		fail "node's test runner reported no case (status $rc$(stopped_why "$rc"))"
		return
	fi
	[ "$rc" -eq 0 ] || [ "$FAILED" -gt "$failed_before" ] ||
		fail "node's test runner ended with status $rc$(stopped_why "$rc") and no failed case"
}
