'use strict';
/*
 * WebKit: WebKitGTK's MiniBrowser driven by WebKitWebDriver (Debian's
 * webkit2gtk-driver and libwebkit2gtk-4.1-0), spoken to as a W3C WebDriver
 * classic client over HTTP with node's own http.  The same functions as
 * every engine adapter (see the harness's contract); what this engine
 * cannot give is said in capabilities and by a call that throws.
 *
 * The driver is a server like any other: started on a port the system
 * picks (--port=0, read back from the kernel's socket table), every wait
 * bounded, and ended with MiniBrowser and its web processes in every path:
 * close(), a failed launch, and this process's exit.  One session per
 * driver: a driver whose session is not deleted takes no other, so close()
 * deletes it before the kill.
 *
 * What this engine is like here (WebKitGTK 2.50 under Xvfb):
 *   - WebGL's renderer says "Apple GPU" whatever is underneath (WebKit
 *     masks it); the real one is on MiniBrowser's webkit://gpu page, read
 *     once at launch into browser.glRenderer ("llvmpipe (LLVM 15.0.6, 256
 *     bits)" on Mesa).  WebGL runs in the web process, whose GL that page
 *     reports.
 *   - Pointer positions are whole CSS pixels: a fractional x or y is
 *     truncated by the driver (150.6 and 150.4 give clientX 150).
 *   - A 'touch' pointer reaches the page as the mouse (pointerType
 *     "mouse", no touch events: WebKitGTK on a desktop has no touch
 *     screen), so a touch source is refused here rather than passed off as
 *     touch.  A 'pen' pointer's pointerdown arrives but its pointerUp never
 *     reaches the page as pointerup, so a pen source is refused too.
 *   - The mouse's left button only: a pointerUp of the middle or the right
 *     button reaches the page as the left one's release, and the other
 *     stays held (buttons 4 or 2 in every later event, every window, the
 *     session's whole life; releaseActions does not clear it).
 *   - Keys: WebDriver's key values as they are, the keypad's Delete
 *     (U+E05D) included: key "Delete", code "NumpadDecimal", location 3.
 *   - No log endpoint and no script run before the page's own, so console
 *     lines are gathered in the page by a collector put there as soon as
 *     goto returns (see COLLECTOR): what the page logs before its load event
 *     ends is not seen, nor a violation of the policy from then (WebKitGTK
 *     gives ReportingObserver no csp-violation report, buffered or not).
 *   - The element screenshot of a WebGL canvas is wrong (rows of black);
 *     the viewport screenshot is right, and it is the one taken here.
 *   - scale: GDK_SCALE in MiniBrowser's environment, whole numbers only
 *     (GTK scales by integers); devicePixelRatio is then that number.
 *     zoom: WebKit's own (GDK_DPI_SCALE; Ctrl+plus sent as WebDriver keys
 *     goes to the page, not to MiniBrowser), which leaves devicePixelRatio
 *     at 1 and under which the driver takes positions in view pixels
 *     (zoomed).
 */
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');

const DRIVER = process.env.ORBELANZA_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';

/* MiniBrowser lives in the library's folder, under the machine's
 * multiarch triplet (/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/). */
function miniBrowser() {
	if (process.env.ORBELANZA_MINIBROWSER)
		return process.env.ORBELANZA_MINIBROWSER;
	let dirs = [];
	try {
		dirs = fs.readdirSync('/usr/lib');
	} catch {
		/* no /usr/lib: the error below says what is missing */
	}
	for (const d of dirs) {
		const candidate = path.join('/usr/lib', d, 'webkit2gtk-4.1', 'MiniBrowser');
		if (fs.existsSync(candidate))
			return candidate;
	}
	throw new Error('webkit: no MiniBrowser under /usr/lib/*/webkit2gtk-4.1/ (Debian package libwebkit2gtk-4.1-0)');
}

/* What this engine can give (the harness's capabilities); whyNot says,
 * for each it lacks, why, in the words a skipped case gives. */
const capabilities = {
	touch: false,
	pen: false,
	mobileEmulation: false,
	touchEmulation: false,
	scaleEmulation: false,
	moveUnpressed: false,
	otherButtons: false,
	collectGarbage: false,
	jsHeap: false,
	initScript: false,
	/* the console is gathered from the document's load on (COLLECTOR) */
	consoleFromStart: false,
	/* GDK_SCALE is a whole number */
	fractionalScale: false,
	/* WebKit's zoom leaves devicePixelRatio at 1 */
	zoomChangesRatio: false,
	/* the narrowest window MiniBrowser takes (its toolbar's width), in
	 * window pixels: CSS pixels times the zoom */
	minWindowWidth: 447,
	/* positions reach the page truncated to whole CSS pixels */
	pointer: { mouse: 'css', touch: null, pen: null },
	whyNot: {
		touch: 'WebKitWebDriver has no touch input here: its touch pointer reaches the page as the mouse (WebKitGTK on a desktop has no touch screen)',
		pen: 'WebKitWebDriver\'s pen never sends its pointerup, which leaves the page waiting for it',
		mobileEmulation: 'WebKitWebDriver emulates no phone',
		touchEmulation: 'WebKitWebDriver emulates no touch screen',
		scaleEmulation: 'WebKitWebDriver emulates no device pixel ratio: its ratio is GDK_SCALE\'s, one per configuration (webkit-2x)',
		moveUnpressed: 'WebKitWebDriver has one mouse, whose button it holds until its own release',
		otherButtons: 'WebKitWebDriver releases the left button for the middle or the right one, and keeps that one held for the rest of the session',
		collectGarbage: 'WebKitWebDriver has no garbage collection command',
		jsHeap: 'WebKit gives the page no measure of its heap (performance.memory)',
		initScript: 'WebKitWebDriver runs no script before a page\'s own (WebDriver classic has no such command, and this driver no BiDi)',
		consoleFromStart: 'WebKitWebDriver hands over no console: the page\'s own collector starts when the document has loaded, after the first lines, and sees none of the browser\'s messages',
		fractionalScale: 'GTK scales by whole numbers only (GDK_SCALE)',
		zoomChangesRatio: 'WebKit\'s zoom leaves devicePixelRatio at 1 and tells the page nothing (docs/web.md)',
		minWindowWidth: 'MiniBrowser\'s window is at least 447 pixels wide (its toolbar)',
	},
};

/* MiniBrowser's settings for every session.  Smooth scrolling off: a
 * scrolling key's scroll is animated over about 200 ms, and a Home sent
 * after a click's scroll then left the page where it was for good (3 runs
 * of 3 on a fresh Xvfb; none of 3 with this setting); without the
 * animation every scroll is done when its key is. */
const DEFAULT_ARGS = ['--enable-smooth-scrolling=false'];

/* Bounds of every wait, in ms. */
const LAUNCH_MS = 60000; /* the driver's port, then the session */
const COMMAND_MS = 60000; /* one WebDriver command */
const SCRIPT_MS = 30000; /* a script's own run (the session's timeout) */
const CLOSE_MS = 10000; /* deleting the session */
const KILL_MS = 5000; /* TERM to KILL */

/* ---- the HTTP client ------------------------------------------------------ */

/* One WebDriver command: method, path under the driver, JSON body; resolves
 * to the answer's value, throws the driver's error with its message. */
function command(port, method, route, body, ms = COMMAND_MS) {
	const data = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
	return new Promise((resolve, reject) => {
		const req = http.request({
			host: '127.0.0.1',
			port,
			method,
			path: route,
			headers: data ? { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': data.length } : {},
		},
			(res) => {
				const chunks = [];
				res.on('data', (c) => chunks.push(c));
				res.on('end', () => {
					let answer;
					try {
						answer = JSON.parse(Buffer.concat(chunks).toString('utf8'));
					} catch {
						reject(new Error(`webkit: ${method} ${route}: HTTP ${res.statusCode}, not JSON`));
						return;
					}
					const v = answer && answer.value;
					if (res.statusCode !== 200 || (v && typeof v === 'object' && v.error))
						reject(new Error(`webkit: ${method} ${route}: ${v && v.error}: ${v && v.message}`));
					else
						resolve(v);
				});
				res.on('error', reject);
			});
		req.setTimeout(ms, () => req.destroy(new Error(`webkit: ${method} ${route}: no answer within ${ms} ms`)));
		req.on('error', reject);
		req.end(data);
	});
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/* The TCP port process pid listens on: its socket inodes matched against
 * the kernel's table of listening sockets (state 0A), IPv4 first. */
function listeningPort(pid) {
	let inodes;
	try {
		inodes = new Set(fs.readdirSync(`/proc/${pid}/fd`).map((fd) => {
									  try {
										  const m = /^socket:\[(\d+)\]$/.exec(fs.readlinkSync(`/proc/${pid}/fd/${fd}`));
										  return m ? m[1] : null;
									  } catch {
										  return null;
									  }
								  })
					 .filter(Boolean));
	} catch {
		return null;
	}
	for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
		let text = '';
		try {
			text = fs.readFileSync(table, 'utf8');
		} catch {
			continue;
		}
		for (const line of text.split('\n').slice(1)) {
			const f = line.trim().split(/\s+/);
			if (f.length > 9 && f[3] === '0A' && inodes.has(f[9]))
				return parseInt(f[1].split(':')[1], 16);
		}
	}
	return null;
}

/* ---- the driver as a server ---------------------------------------------- */

/* The driver stays in this process's process group (not detached), so that
 * whatever ends the test run's group ends it and its MiniBrowser too.  Its
 * own end: TERM to the driver, then KILL to it and to every process under
 * it (MiniBrowser, its network and web processes), found from /proc before
 * the driver goes (they would be the init process's children after). */

/* Every process under pid, children first found, through /proc's ppid. */
function descendants(pid) {
	const parent = new Map();
	let names = [];
	try {
		names = fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n));
	} catch {
		return [];
	}
	for (const n of names) {
		try {
			/* "pid (comm) state ppid ...": comm may hold spaces and ')' */
			const stat = fs.readFileSync(`/proc/${n}/stat`, 'utf8');
			const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
			parent.set(Number(n), ppid);
		} catch {
			/* gone meanwhile */
		}
	}
	const out = [];
	const walk = (p) => {
		for (const [child, pp] of parent)
			if (pp === p) {
				out.push(child);
				walk(child);
			}
	};
	walk(pid);
	return out;
}

function kill(pid, signal) {
	try {
		process.kill(pid, signal);
	} catch {
		/* gone already */
	}
}

/* Every driver this process started and has not ended: killed at exit
 * whatever else happened (a test that threw, an unhandled error). */
const started = new Set();
process.on('exit', () => {
	for (const child of started) {
		const under = descendants(child.pid);
		kill(child.pid, 'SIGKILL');
		for (const pid of under)
			kill(pid, 'SIGKILL');
	}
});

/* Ends the driver and everything under it: TERM, then KILL after KILL_MS. */
async function endDriver(child) {
	if (!started.has(child))
		return;
	started.delete(child);
	if (!child.pid)
		return; /* never started (spawn failed) */
	const under = descendants(child.pid);
	if (child.exitCode === null && child.signalCode === null) {
		const exited = new Promise((r) => child.once('exit', r));
		kill(child.pid, 'SIGTERM');
		let timer;
		await Promise.race([exited, new Promise((r) => {
					    timer = setTimeout(r, KILL_MS);
				    })]);
		clearTimeout(timer);
		kill(child.pid, 'SIGKILL');
	}
	/* MiniBrowser and its processes may outlive the driver's TERM */
	for (const pid of under)
		kill(pid, 'SIGKILL');
}

/* The driver started on a free port: { child, port, log() }.  Neither the
 * child nor its pipes keep this process alive: a test run that is over
 * ends, and its exit ends the driver. */
async function startDriver(env) {
	const child = spawn(DRIVER, ['--port=0'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
	started.add(child);
	child.unref();
	let log = '';
	const keep = (c) => {
		log = (log + c.toString('utf8')).slice(-8000);
	};
	for (const stream of [child.stdout, child.stderr]) {
		stream.on('data', keep);
		stream.unref();
	}
	let spawnError = null;
	child.once('error', (e) => {
		spawnError = e;
	});
	const end = Date.now() + LAUNCH_MS;
	for (;;) {
		const port = child.pid && listeningPort(child.pid);
		if (port)
			return { child, port, log: () => log };
		if (spawnError || child.exitCode !== null || Date.now() > end) {
			await endDriver(child);
			throw new Error(spawnError
					? `webkit: cannot start ${DRIVER}: ${spawnError.message}`
					: `webkit: ${DRIVER} did not listen within ${LAUNCH_MS} ms (exit ${child.exitCode}): ${log}`);
		}
		await sleep(50);
	}
}

/* ---- launch and close ----------------------------------------------------- */

/* launch({ display, env, args, scale, zoom }): a driver, its MiniBrowser
 * on display (an X display name; true: the environment's DISPLAY), its one
 * session.  scale: GDK_SCALE, a whole number (GTK's scale is one); zoom:
 * WebKit's zoom, GDK_DPI_SCALE (1.5: 150 %; env may give it instead).
 * Neither is left to what the environment happens to hold.  args: more
 * MiniBrowser arguments.  prefs: none in this engine (WebKit's settings
 * are MiniBrowser's arguments). */
async function launch(options = {}) {
	const env = {...process.env, ...(options.env || {}) };
	const display = options.display === true || options.display === undefined ? env.DISPLAY : options.display;
	if (!display)
		throw new Error('webkit: MiniBrowser needs an X display: none given and DISPLAY is not set');
	env.DISPLAY = display;
	/* GTK on the X server given, not on a Wayland one the session may have */
	env.GDK_BACKEND = 'x11';
	delete env.WAYLAND_DISPLAY;
	const scale = options.scale === undefined || options.scale === null ? 1 : options.scale;
	if (!Number.isInteger(scale) || scale < 1)
		throw new Error(`webkit: scale ${scale}: GTK scales by whole numbers only (GDK_SCALE)`);
	env.GDK_SCALE = String(scale);
	const zoom = options.zoom || Number((options.env && options.env.GDK_DPI_SCALE) || 1);
	if (!(zoom > 0))
		throw new Error(`webkit: zoom ${zoom}: not a factor`);
	env.GDK_DPI_SCALE = String(zoom);
	if (options.prefs && Object.keys(options.prefs).length)
		throw new Error('webkit: no preferences in this engine; give MiniBrowser arguments instead');

	const driver = await startDriver(env);
	const browser = { driver, port: driver.port, sessionId: null, scale, zoom: 1, windows: [], current: null, glRenderer: null, version: null };
	try {
		const session = await command(driver.port, 'POST', '/session', {
			capabilities: {
				alwaysMatch: {
					'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation', ...DEFAULT_ARGS, ...(options.args || [])] },
					timeouts: { script: SCRIPT_MS, pageLoad: LAUNCH_MS, implicit: 0 },
				},
			},
		},
			LAUNCH_MS);
		browser.sessionId = session.sessionId;
		browser.version = session.capabilities && session.capabilities.browserVersion;
		browser.firstWindow = await send(browser, 'GET', '/window');
		Object.assign(browser, await readGpuPage(browser));
	} catch (e) {
		await close(browser);
		throw new Error(`${e.message}; driver's log: ${driver.log().slice(-2000)}`);
	}
	return browser;
}

/* A command of the browser's session. */
function send(browser, method, route, body, ms) {
	return command(browser.port, method, `/session/${browser.sessionId}${route}`, body, ms);
}

/* What MiniBrowser's webkit://gpu page says: the GL renderer of the web
 * process, where WebGL runs (its "Render Process" part; WebGL's own
 * renderer string is "Apple GPU" whatever is underneath), and WebKit's
 * zoom, its font scaling DPI over the 96 of 100 % (GDK_DPI_SCALE sets it;
 * devicePixelRatio does not show it). */
async function readGpuPage(browser) {
	await send(browser, 'POST', '/url', { url: 'webkit://gpu' });
	const text = await send(browser, 'POST', '/execute/sync', { script: 'return document.body.innerText', args: [] });
	await send(browser, 'POST', '/url', { url: 'about:blank' });
	return parseGpuPage(text);
}

/* The page's text (each name on a line, its value on the next) into
 * { glRenderer (null if the page has none), zoom }. */
function parseGpuPage(text) {
	const lines = String(text).split('\n').map((l) => l.trim());
	const after = (name, from = 0) => {
		const at = lines.indexOf(name, from);
		return at >= 0 && at + 1 < lines.length ? lines[at + 1] : null;
	};
	const dpi = Number(after('Font Scaling DPI'));
	return {
		glRenderer: after('GL_RENDERER', Math.max(0, lines.findIndex((l) => /Render Process/i.test(l)))),
		zoom: dpi > 0 ? dpi / 96 : 1,
	};
}

/* Deletes the session (bounded), then ends the driver, whatever the first
 * gave: a session left behind would keep the driver busy, a driver left
 * behind its MiniBrowser on the display. */
async function close(browser) {
	if (!browser)
		return;
	let problem = null;
	if (browser.sessionId) {
		try {
			await command(browser.port, 'DELETE', `/session/${browser.sessionId}`, undefined, CLOSE_MS);
		} catch (e) {
			problem = e;
		}
		browser.sessionId = null;
	}
	if (browser.driver)
		await endDriver(browser.driver.child);
	if (problem)
		throw problem;
}

/* ---- pages ------------------------------------------------------------------ */

/* The page's console, gathered in the page: console's methods wrapped,
 * uncaught errors and rejections as "pageerror: ...", and the policy's
 * violations (securitypolicyviolation; and ReportingObserver's buffered
 * reports from before the collector, where a browser keeps them), in the
 * words other engines use.  Idempotent: a second run in the same document
 * adds nothing. */
const COLLECTOR = `(() => {
	if (window.__orbelanzaConsole)
		return;
	const lines = window.__orbelanzaConsole = [];
	const text = (v) => {
		if (typeof v === 'string')
			return v;
		if (v instanceof Error)
			return v.message;
		try {
			return JSON.stringify(v);
		} catch {
			return String(v);
		}
	};
	for (const m of ['log', 'info', 'warn', 'error', 'debug']) {
		const original = console[m];
		console[m] = function (...a) {
			lines.push(a.map(text).join(' '));
			return original.apply(this, a);
		};
	}
	window.addEventListener('error', (e) => lines.push('pageerror: ' + (e.error && e.error.message ? e.error.message : e.message)));
	window.addEventListener('unhandledrejection', (e) => lines.push('pageerror: ' + text(e.reason)));
	const violation = (directive, uri) => 'Refused to load ' + (uri || 'a resource') + ' because it violates the Content Security Policy directive "' + directive + '"';
	document.addEventListener('securitypolicyviolation', (e) => lines.push(violation(e.effectiveDirective, e.blockedURI)));
	/* those from before the collector, where the browser keeps them */
	if (window.ReportingObserver) {
		new ReportingObserver((reports) => {
			for (const r of reports)
				lines.push(violation(r.body.effectiveDirective, r.body.blockedURL));
		}, { types: ['csp-violation'], buffered: true }).observe();
	}
})()`;

/* newPage(browser, { viewport, scale }): a window of its own (the
 * session's first window for the first page), its viewport the size
 * asked.  No emulation in this driver: a ratio (scale) only if it is the
 * one the browser was launched at, which needs none; a phone's page or a
 * touch screen's page, refused. */
async function newPage(browser, options = {}) {
	if (options.scale && options.scale !== browser.scale)
		throw new Error(`webkit: ratio ${options.scale} asked of a browser at ${browser.scale}: ${capabilities.whyNot.scaleEmulation}`);
	if (options.mobile)
		throw new Error(`webkit: ${capabilities.whyNot.mobileEmulation}`);
	if (options.touch)
		throw new Error(`webkit: ${capabilities.whyNot.touchEmulation}`);
	const viewport = options.viewport || { width: 1000, height: 800 };
	let handle = browser.firstWindow;
	if (browser.windows.includes(handle)) {
		/* a new window needs a current one: the first, which is never closed */
		if (browser.current !== handle) {
			await send(browser, 'POST', '/window', { handle });
			browser.current = handle;
		}
		handle = (await send(browser, 'POST', '/window/new', { type: 'window' })).handle;
	}
	browser.windows.push(handle);
	const page = { browser, handle, console: [], viewport };
	await select(page);
	await sizeViewport(page, viewport);
	return page;
}

/* Makes page's window the session's current one. */
async function select(page) {
	const b = page.browser;
	if (b.current === page.handle)
		return;
	await send(b, 'POST', '/window', { handle: page.handle });
	b.current = page.handle;
}

/* The window sized so that the viewport (innerWidth x innerHeight) is the
 * size asked.  MiniBrowser's toolbar takes some of the window's height, and
 * under WebKit's zoom a CSS pixel is zoom window pixels: a difference is
 * closed by that many window pixels, the last of it a pixel at a time
 * (innerWidth is the window's width over the zoom, rounded). */
async function sizeViewport(page, viewport) {
	const inner = () => send(page.browser, 'POST', '/execute/sync', { script: 'return [innerWidth, innerHeight]', args: [] });
	const zoom = page.browser.zoom;
	let now = await inner();
	for (let attempt = 0; attempt < 12 && (now[0] !== viewport.width || now[1] !== viewport.height); attempt++) {
		const step = [viewport.width - now[0], viewport.height - now[1]].map((d) => (Math.abs(d * zoom) >= 2 ? Math.round(d * zoom) : Math.sign(d)));
		const rect = await send(page.browser, 'GET', '/window/rect');
		/* Whole window pixels of at least one: while the window is still
		 * being resized (a loaded machine), innerWidth can lag the rect,
		 * and the driver refuses a width that is not a positive integer. */
		const size = (from, d) => Math.max(1, Math.round(from + d));
		await send(page.browser, 'POST', '/window/rect', { width: size(rect.width, step[0]), height: size(rect.height, step[1]) });
		now = await inner();
	}
	if (now[0] !== viewport.width || now[1] !== viewport.height)
		throw new Error(`webkit: the viewport is ${now[0]}x${now[1]}, not ${viewport.width}x${viewport.height} (a screen too small for the window?)`);
}

/* Resolves once the document has loaded (the session's page load strategy
 * is "normal"), the console collector then put in. */
async function goto(page, url) {
	await select(page);
	await drainConsole(page);
	await send(page.browser, 'POST', '/url', { url });
	await send(page.browser, 'POST', '/execute/sync', { script: COLLECTOR, args: [] });
}

/* evaluate(page, fnSource, arg): fnSource (a function, or its source) run
 * in the page with arg, awaited if it gives a promise; resolves to its
 * JSON-serialisable result (undefined too), throws what it threw.  The console's new lines
 * come back with it. */
async function evaluate(page, fnSource, arg) {
	await select(page);
	const source = typeof fnSource === 'function' ? fnSource.toString() : String(fnSource);
	/* what the function threw comes back as "thrown", not "error": an
	 * answer whose value has an error is the driver's own */
	const script = `const done = arguments[arguments.length - 1];
const take = () => (window.__orbelanzaConsole ? window.__orbelanzaConsole.splice(0) : []);
Promise.resolve().then(() => (${source})(arguments[0])).then(
	(value) => done(value === undefined ? { undefined: true, console: take() } : { value, console: take() }),
	(e) => done({ thrown: e && e.message !== undefined ? String(e.message) : String(e), console: take() }));`;
	const r = await send(page.browser, 'POST', '/execute/async', { script, args: [arg === undefined ? null : arg] }, SCRIPT_MS + COMMAND_MS);
	if (!r || typeof r !== 'object')
		throw new Error('webkit: evaluate: no answer from the page');
	page.console.push(...(r.console || []));
	if (r.thrown !== undefined)
		throw new Error(`webkit: evaluate: ${r.thrown}`);
	/* JSON has no undefined: said apart, as the other engines give it */
	return r.undefined ? undefined : r.value;
}

async function drainConsole(page) {
	const lines = await send(page.browser, 'POST', '/execute/sync', {
		script: 'return window.__orbelanzaConsole ? window.__orbelanzaConsole.splice(0) : []',
		args: [],
	}).catch(() => []);
	page.console.push(...(Array.isArray(lines) ? lines : []));
}

/* W3C action sources as they are, but what this engine cannot give
 * (capabilities) is refused before anything is sent, not passed off as
 * something else: a touch or pen pointer, a button but the left one (its
 * release would leave it held for every later case of the session). */
async function performActions(page, sources) {
	for (const s of sources) {
		if (s.type !== 'pointer')
			continue;
		const type = (s.parameters && s.parameters.pointerType) || 'mouse';
		if (type === 'touch' || type === 'pen')
			throw new Error(`webkit: no ${type} input: ${capabilities.whyNot[type]}`);
		for (const a of s.actions || [])
			if ((a.type === 'pointerDown' || a.type === 'pointerUp') && a.button !== 0)
				throw new Error(`webkit: no mouse button ${a.button}: ${capabilities.whyNot.otherButtons}`);
	}
	await select(page);
	await send(page.browser, 'POST', '/actions', { actions: zoomed(sources, page.browser.zoom) });
}

/* Under WebKit's zoom the driver takes a pointer's viewport position in the
 * view's pixels (CSS pixels times the zoom), not in CSS pixels as WebDriver
 * says, and truncates it.  Each is sent as the first whole view pixel of
 * its whole CSS pixel, so that the page gets the position truncated to
 * whole CSS pixels, as at 100 %. */
function zoomed(sources, zoom) {
	if (zoom === 1)
		return sources;
	const view = (v) => Math.ceil(Math.floor(v) * zoom - 1e-6);
	return sources.map((s) => (s.type !== 'pointer' ? s : {
		...s,
		actions: (s.actions || []).map((a) => (a.type === 'pointerMove' && (a.origin === undefined || a.origin === 'viewport') ? {...a, x: view(a.x), y: view(a.y) } : a)),
	}));
}

async function releaseActions(page) {
	await select(page);
	await send(page.browser, 'DELETE', '/actions');
}

/* The viewport in device pixels, PNG (the element screenshot of a WebGL
 * canvas is wrong in this engine: never taken). */
async function screenshot(page) {
	await select(page);
	return Buffer.from(await send(page.browser, 'GET', '/screenshot'), 'base64');
}

/* Every line gathered from the page so far, a live array: as of the last
 * evaluate (each one brings the page's new lines back with its answer). */
function consoleLines(page) {
	return page.console;
}

/* The page's window brought to the front: WebDriver's switch to window
 * focuses it. */
async function activate(page) {
	await send(page.browser, 'POST', '/window', { handle: page.handle });
	page.browser.current = page.handle;
}

/* The page's window closed.  The session's first window is kept (closing
 * the last window would end the session): left on about:blank, for the
 * next page. */
async function closePage(page) {
	const b = page.browser;
	if (!b.sessionId || !b.windows.includes(page.handle))
		return;
	await select(page);
	await drainConsole(page);
	b.windows = b.windows.filter((h) => h !== page.handle);
	if (page.handle === b.firstWindow) {
		await send(b, 'POST', '/url', { url: 'about:blank' });
		return;
	}
	await send(b, 'DELETE', '/window');
	b.current = null;
}

/* A script before the page's own: none in this driver (capabilities). */
async function addInitScript() {
	throw new Error(`webkit: ${capabilities.whyNot.initScript}`);
}

/* The browser's name and version, as the session gave them. */
async function version(browser) {
	return `MiniBrowser (WebKitGTK ${browser.version})`;
}

/* What runs WebGL beneath WebKit's "Apple GPU": the web process's GL
 * renderer, as launch read it. */
function rendererBeneath(browser) {
	return browser.glRenderer;
}

/* WebKit's zoom (1 at 100 %): the screen's pixels per CSS pixel are
 * devicePixelRatio times this, which the page's devicePixelRatio leaves
 * out. */
function zoom(browser) {
	return browser.zoom;
}

module.exports = {
	capabilities,
	rendererBeneath,
	zoom,
	launch,
	newPage,
	goto,
	evaluate,
	performActions,
	releaseActions,
	activate,
	addInitScript,
	version,
	screenshot,
	consoleLines,
	closePage,
	close,
	/* for the adapter's own tests (harness/webkit.test.js) */
	listeningPort,
	parseGpuPage,
	zoomed,
};
