# Shared by scripts/run, scripts/test and scripts/fuzz: package installation
# and the project's paths.  Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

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
	[ "$(id -u)" -eq 0 ] || sudo=(sudo)
	"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
		"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
		{ echo "could not install: ${missing[*]}" >&2; return 1; }
}

# What building the program needs.
BUILD_PACKAGES=(cmake make g++ pkg-config freeglut3-dev libgl-dev libglu1-mesa-dev
	libgl1-mesa-dri libx11-dev)
# What the tests, benchmarks, fuzzers, the screenshot and the checks of the
# sources, the installed files and the manual page need on top.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth xkb-data x11-xkb-utils
	libxtst-dev valgrind clang libclang-rt-14-dev libpng-dev clang-format
	man-db groff-base)

# configure_build DIR TARGET [cmake options...]: configures DIR (again, so
# that the options given hold) and builds TARGET ("all" for everything).
configure_build() {
	local dir=$1 target=$2
	shift 2
	mkdir -p "$dir"
	cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >"$dir/configure.log" 2>&1 ||
		{ cat "$dir/configure.log" >&2; return 1; }
	cmake --build "$dir" --target "$target" -j "$JOBS" >"$dir/build.log" 2>&1 ||
		{ tail -n 60 "$dir/build.log" >&2; return 1; }
}
