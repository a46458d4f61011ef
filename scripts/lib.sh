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
# sources, the installed files, the manual page and the scripts need on top
# (jq reads ctest's list of the cases' areas).
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth xkb-data x11-xkb-utils
	libxtst-dev valgrind clang libclang-rt-14-dev libpng-dev clang-format
	man-db groff-base shellcheck openbox wmctrl x11-utils jq)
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
# another one reads its lines with read_reports; a test runner's own
# results (ctest's JUnit XML, node's TAP) are read by the one reader below,
# read_results, which reports each case so.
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

# The runners write their own machine-readable results, and one reader
# turns them into report lines: ctest's JUnit XML (--output-junit) and node's
# TAP (--test-reporter=tap).  Each format has a parser below that turns a
# file into records, one a line, fields separated by tabs:
#   case  passed|failed|skipped  NAME  DETAIL   a case the runner counts
#   extra failed  NAME  DETAIL                  a failure the runner counts
#                                               as no case (a suite's hook)
#   total N                                     the runner's own count, in its
#                                               summary, written when it ended
# and read_results reports them.

# read_results [--prefix TEXT] [--labels FILE] FORMAT FILE STATUS [AREA...]:
# the one reader of a test runner's results; FORMAT is junit (ctest) or tap
# (node's test runner), FILE what it wrote, STATUS its exit status.  Reports
# every case by name (TEXT before it): passed, failed with its first line of
# error, or skipped with its reason (judged by expect_skip).  Fails, as one
# result more: a run with no case; a runner with no summary (it crashed, or
# was stopped, before the end); cases that do not add up to the summary; an
# AREA that ran no case (FILE of "NAME<TAB>LABEL" lines says which case is
# in which area: run_ctest writes it); a failing status without a failed
# case.
read_results() {
	local prefix='' labels='' format file rc runner parser
	while :; do
		case ${1-} in
		--prefix) prefix=$2; shift 2 ;;
		--labels) labels=$2; shift 2 ;;
		*) break ;;
		esac
	done
	format=$1 file=$2 rc=$3
	shift 3
	case $format in
	junit) runner=ctest parser=junit_records ;;
	tap) runner="node's test runner" parser=tap_records ;;
	*) fail "read_results: no format \"$format\""; return ;;
	esac
	local why failed_before=$FAILED
	why="status $rc$(stopped_why "$rc")"
	if [ ! -s "$file" ]; then
		fail "$runner wrote no results ($why)"
		return
	fi
	local kind state name detail n=0 extra=0 total=''
	local -A ran=()
	while IFS=$'\t' read -r kind state name detail; do
		case $kind in
		case | extra)
			if [ "$kind" = case ]; then n=$((n + 1)); else extra=$((extra + 1)); fi
			ran[$name]=1
			case $state in
			passed) pass "$prefix$name" ;;
			failed) fail "$prefix$name: ${detail:-failed}" ;;
			skipped) skip "$prefix$name" "${detail:-no reason given}" ;;
			*) fail "$prefix$name: the result \"$state\" is none of ours" ;;
			esac
			;;
		total) total=$state ;;
		esac
	done < <("$parser" "$file")
	if [ $((n + extra)) -eq 0 ]; then
		fail "$runner ran no case ($why)"
		return
	fi
	if [ -z "$total" ]; then
		fail "$runner gave no summary ($why): it did not end"
	elif [ "$total" -ne "$n" ]; then
		fail "$runner's summary counts $total cases, its results $n"
	fi
	local area found label
	for area in "$@"; do
		found=
		if [ -n "$labels" ] && [ -s "$labels" ]; then
			while IFS=$'\t' read -r name label; do
				if [ "$label" = "$area" ] && [ -n "${ran[$name]-}" ]; then
					found=1
					break
				fi
			done <"$labels"
		fi
		[ -n "$found" ] || fail "the area $area ran no case"
	done
	[ "$rc" -eq 0 ] || [ "$FAILED" -gt "$failed_before" ] ||
		fail "$runner ended with $why and no failed case"
}

# run_ctest DIR OUT SECONDS [CTEST OPTION...]: ctest over the tree DIR,
# bounded, with its results in OUT.xml (JUnit, for read_results), its
# output for people in OUT.log, and each selected case's areas (its labels)
# in OUT.labels, from ctest's listing of the same selection (json-v1);
# returns ctest's status.  Nothing of an earlier run is left to be read.
run_ctest() {
	local dir=$1 out=$2 limit=$3 rc=0
	shift 3
	rm -f -- "$out.xml" "$out.json" "$out.labels"
	if bounded 300 ctest --test-dir "$dir" --show-only=json-v1 "$@" >"$out.json" 2>/dev/null; then
		jq -r '.tests[] | .name as $n | .properties[]? | select(.name == "LABELS") |
			.value[] | [$n, .] | @tsv' "$out.json" >"$out.labels" 2>/dev/null || rm -f -- "$out.labels"
	fi
	bounded "$limit" ctest --test-dir "$dir" --output-junit "$out.xml" "$@" >"$out.log" 2>&1 || rc=$?
	return "$rc"
}

# junit_records FILE: the records of ctest's JUnit file (one testsuite of
# testcases, each with a status "run", "fail", "notrun" or "disabled", a
# <failure> or a <skipped> with a message, and the case's output in
# <system-out>).  A GoogleTest skip's reason is the line after its
# "...: Skipped"; a failure without a message is told apart by its output:
# GoogleTest's "[  FAILED  ]" (a failed assertion), or none (the process
# ended before its case did: a crash, or its time ran out).  The total is
# the suite's "tests", written only if the suite was closed.
junit_records() {
	awk '
	function unxml(s,   out, m, code) {
		out = ""
		while (match(s, /&(#[0-9]+|#x[0-9a-fA-F]+|[a-z]+);/)) {
			m = substr(s, RSTART + 1, RLENGTH - 2)
			out = out substr(s, 1, RSTART - 1)
			s = substr(s, RSTART + RLENGTH)
			if (m == "lt") out = out "<"
			else if (m == "gt") out = out ">"
			else if (m == "amp") out = out "&"
			else if (m == "quot") out = out "\""
			else if (m == "apos") out = out "\047"
			else if (m ~ /^#x/) { code = hex(substr(m, 3)); out = out (code < 32 ? " " : sprintf("%c", code)) }
			else if (m ~ /^#/) { code = substr(m, 2) + 0; out = out (code < 32 ? " " : sprintf("%c", code)) }
			else out = out "&" m ";"
		}
		return out s
	}
	function hex(h,   i, v) {
		v = 0
		for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", tolower(substr(h, i, 1))) - 1
		return v
	}
	function attr(s, key) {
		if (!match(s, "[ \t\n]" key "=\"[^\"]*\"")) return ""
		return unxml(substr(s, RSTART + length(key) + 3, RLENGTH - length(key) - 4))
	}
	function flat(s) { gsub(/[\t\r\n]+/, " ", s); sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
	function emit(   state, detail, n, lines, i) {
		detail = ""
		if (failed || status == "fail") {
			state = "failed"
			detail = message
			if (detail == "")
				detail = index(out, "[  FAILED  ]") ? "failed" : "it ended before its case did (a crash, or its time ran out)"
		} else if (skipped || status == "notrun" || status == "disabled") {
			state = "skipped"
			n = split(out, lines, "\n")
			for (i = 1; i < n; i++)
				if (lines[i] ~ /: Skipped$/) { detail = lines[i + 1]; break }
			if (detail == "") detail = (status == "disabled" ? "disabled" : message)
		} else if (status == "run") {
			state = "passed"
		} else {
			state = "status " status
		}
		printf "case\t%s\t%s\t%s\n", state, flat(name), flat(detail)
		incase = 0
	}
	BEGIN { RS = "<" }
	/^testsuite[ \t\n]/ { total = attr($0, "tests") }
	/^\/testsuite>/ { closed = 1 }
	/^testcase[ \t\n]/ {
		incase = 1; name = attr($0, "name"); status = attr($0, "status")
		failed = skipped = 0; message = out = ""
		if ($0 ~ /\/>[ \t\n]*$/) emit()
	}
	incase && /^failure[ \t\n\/>]/ { failed = 1; message = attr($0, "message") }
	incase && /^skipped[ \t\n\/>]/ { skipped = 1; message = attr($0, "message") }
	incase && /^system-out>/ { out = unxml(substr($0, 12)) }
	incase && /^\/testcase>/ { emit() }
	END { if (closed && total != "") printf "total\t%d\n", total }
	' "$1"
}

# tap_records FILE: the records of node's TAP (--test-reporter=tap), its
# subtests indented four spaces a level, each "# Subtest: NAME" before its
# "ok N - NAME" or "not ok N - NAME" (a "# SKIP" or "# TODO" after it), and
# a YAML block after that: type "suite" for a suite, failureType and error
# for a failure.  A case's name is its suites' and its own, joined by " > ";
# a test file that did not load or run to its end is a case named by the
# file, and so is one that held no case (node passes it): a failed one.  A suite is no case, unless it failed for a reason of its own (a
# hook), not for its cases' failures.  A todo is a skip.  The total is the
# summary's "# tests", which node writes at the end.
tap_records() {
	awk '
	function unesc(s,   out, i, c) {
		out = ""
		for (i = 1; i <= length(s); i++) {
			c = substr(s, i, 1)
			if (c == "\\" && i < length(s)) {
				c = substr(s, ++i, 1)
				if (c == "n" || c == "r" || c == "t") c = " "
			}
			out = out c
		}
		return out
	}
	function unquote(v) {
		if (v ~ /^\047.*\047$/) { v = substr(v, 2, length(v) - 2); gsub(/\047\047/, "\047", v) }
		else if (v ~ /^".*"$/) v = substr(v, 2, length(v) - 2)
		return v
	}
	function flush(   path, i, state, detail) {
		if (!pending) return
		pending = 0
		path = ""
		for (i = 0; i < plevel; i++) path = path names[i] " > "
		if (plevel == 0 && pname ~ /^\/.*\.[cm]?js$/) {
			n = split(pname, parts, "/")
			if (pok) {
				printf "case\tfailed\t%s: the file holds no case\tnothing ran\n", parts[n]
				return
			}
			path = parts[n] ": the file did not run to its end"
		} else path = path pname
		if (ptype == "suite") {
			if (!pok && pfailure != "subtestsFailed")
				printf "extra\tfailed\t%s\t%s\n", path, perror
			return
		}
		if (pdirective == "TODO") { state = "skipped"; detail = "todo" (preason != "" ? ": " preason : "") }
		else if (!pok) { state = "failed"; detail = perror }
		else if (pdirective == "SKIP") { state = "skipped"; detail = preason }
		else state = "passed"
		printf "case\t%s\t%s\t%s\n", state, path, detail
	}
	{
		line = $0
		sub(/\r$/, "", line)
		match(line, /^ */)
		indent = RLENGTH
	}
	# The YAML block of the result before it: deeper than its line.
	pending && inyaml && indent > pindent {
		body = substr(line, indent + 1)
		if (body == "...") { inyaml = 0; flush(); next }
		if (wanterror) {
			if (body != "") { perror = body; wanterror = 0 }
			next
		}
		if (indent == pindent + 2 && match(body, /^[A-Za-z]+: /)) {
			key = substr(body, 1, RLENGTH - 2)
			value = substr(body, RLENGTH + 1)
			if (key == "type") ptype = unquote(value)
			else if (key == "failureType") pfailure = unquote(value)
			else if (key == "error") {
				if (value ~ /^[|>][-+]?$/) wanterror = 1
				else perror = unquote(value)
			}
		}
		next
	}
	pending && !(indent == pindent + 2 && substr(line, indent + 1) == "---") { inyaml = 0; flush() }
	pending && indent == pindent + 2 && substr(line, indent + 1) == "---" { inyaml = 1; next }
	{ body = substr(line, indent + 1); level = int(indent / 4) }
	body ~ /^# Subtest: / { names[level] = unesc(substr(body, 12)); next }
	body ~ /^(not )?ok [0-9]+ - / {
		pending = 1; pindent = indent; plevel = level
		pok = (body !~ /^not /)
		sub(/^(not )?ok [0-9]+ - /, "", body)
		pdirective = preason = ptype = pfailure = perror = ""
		wanterror = 0
		if (match(body, / # (SKIP|TODO)( .*)?$/)) {
			pdirective = substr(body, RSTART + 3, 4)
			preason = substr(body, RSTART + 8)
			body = substr(body, 1, RSTART - 1)
		}
		pname = unesc(body)
		gsub(/[\t]/, " ", pname)
		next
	}
	indent == 0 && body ~ /^# tests [0-9]+$/ { total = substr(body, 9) + 0; summed = 1 }
	END { flush(); if (summed) printf "total\t%d\n", total }
	' "$1"
}
