# The skips the browser tests declare, each where the case decides it,
# with its reason: one list, read by tests/web/run, which reports each case,
# and by scripts/test's web stage, which adds those reports up and counts a
# skip only where it is declared.  Sourced after scripts/lib.sh (expect_skip).
# shellcheck shell=bash

# Headless Chromium has no window whose zoom keys screens.test.js can press.
expect_skip 'screens\.test\.js: chromium-swiftshader > the ratio changed after load.*' \
	'headless Chromium has no window whose keys zoom'

# What WebKitWebDriver cannot give (docs/testing.md, "WebKit"): the cases
# that need it skip themselves in the WebKit configurations, with the
# adapter's reason (tests/web/harness/engines/webkit.js, whyNot).
WEBKIT='webkit(-2x|-zoom)?'
expect_skip "input\.test\.js: $WEBKIT > touch: .*" 'WebKitWebDriver gives no touch input'
expect_skip "page\.test\.js: $WEBKIT > a middle and a right click on nothing add nothing" \
	'WebKitWebDriver gives the left button only'
expect_skip "page\.test\.js: webkit(-zoom)? > on a device pixel ratio of 2 .*" \
	'no ratio emulation in WebKitWebDriver: ratio 2 runs in webkit-2x'
expect_skip "page_use\.test\.js: $WEBKIT > (a phone, .*|zoom (90|110|125) %: .*)" \
	'no ratio emulation in WebKitWebDriver'
expect_skip "page_use\.test\.js: webkit(-zoom)? > (200 % zoom .*|ratio (0\.9|1\.1|1\.25|1\.5|2|2\.5|3): .*)" \
	'no ratio emulation in WebKitWebDriver: the ratio is the configuration'\''s'
expect_skip "page_use\.test\.js: webkit-2x > (ratio (0\.9|1|1\.1|1\.25|1\.5|2\.5|3)|a frame larger than the largest drawing buffer): .*" \
	'no ratio emulation in WebKitWebDriver: the ratio is the configuration'\''s'
expect_skip "console\.test\.js: $WEBKIT: the console > .*" \
	'WebKitWebDriver hands over no console from the document'\''s start'
expect_skip "screens\.test\.js: $WEBKIT > at a real device scale factor of (1\.25|1\.5|1\.75|2\.25|2\.5) .*" \
	'GTK scales by whole numbers only'
expect_skip "screens\.test\.js: $WEBKIT > the ratio changed after load.*" \
	'WebKit'\''s zoom leaves devicePixelRatio at 1 (docs/web.md)'
expect_skip "screens\.test\.js: $WEBKIT > (the right button does nothing|a right click during a finger drag).*" \
	'WebKitWebDriver gives neither touch nor the right button'
expect_skip "screens\.test\.js: webkit(-2x)? > the first size leaves the grip its room in a (360x640|420x500) window.*" \
	'MiniBrowser'\''s window is at least 447 pixels wide'
expect_skip "access\.test\.js: $WEBKIT > (in forced colours focus shows .*|dark: .*)" \
	'the engine emulates no media features'
expect_skip "access\.test\.js: $WEBKIT > WebGL switched off: .*" \
	'no way to switch WebGL off for webkit'
expect_skip "access\.test\.js: $WEBKIT > the live regions: .*" \
	'WebKitWebDriver runs no script before a page'\''s own'
