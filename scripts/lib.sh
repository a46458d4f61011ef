# shellcheck shell=bash
# Shared by the scripts in scripts/: package installation, the project's
# paths, the one way to bound a command, configuring a build and reading its
# version.  Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd) || exit 1
# Parallel jobs for builds and test runs: every core unless JOBS says.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# ---- bounded commands ---------------------------------------------------

# Process groups started by bounded; kill_started_groups ends whatever is
# left of them.  A script that sets its own EXIT trap calls it there.
STARTED_GROUPS=()
kill_started_groups() {
	local g
	for g in "${STARTED_GROUPS[@]}"; do kill -KILL -- "-$g" 2>/dev/null || true; done
	STARTED_GROUPS=()
}
trap kill_started_groups EXIT
trap 'exit 130' INT TERM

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
