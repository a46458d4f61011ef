'use strict';
/*
 * The WebKit adapter's own parts that need no browser: the sums of its
 * pointer positions under WebKit's zoom, its reading of MiniBrowser's
 * webkit://gpu page, the port it finds its driver on, and the driver's end
 * when its session cannot be made.  The last runs a stand-in for
 * WebKitWebDriver (a node script that listens, starts a child of its own,
 * and refuses the session), so that no process may be left behind.
 */
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');

/* The stand-in driver, written before the adapter reads its path. */
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orbelanza-webkit-test-'));
const fakeDriver = path.join(scratch, 'fake-driver');
const childPidFile = path.join(scratch, 'child.pid');
fs.writeFileSync(fakeDriver, `#!${process.execPath}
'use strict';
const http = require('node:http');
const { spawn } = require('node:child_process');
/* a child of its own, as MiniBrowser is the driver's */
const child = spawn('sleep', ['300'], { stdio: 'ignore' });
require('node:fs').writeFileSync(${JSON.stringify(childPidFile)}, String(child.pid));
http.createServer((req, res) => {
	res.writeHead(500, { 'Content-Type': 'application/json' });
	res.end(JSON.stringify({ value: { error: 'session not created', message: 'a stand-in driver' } }));
}).listen(0, '127.0.0.1');
/* a TERM ends the driver but not its child, as a live session's MiniBrowser outlives it */
process.on('SIGTERM', () => process.exit(0));
`);
fs.chmodSync(fakeDriver, 0o755);
process.env.ORBELANZA_WEBKIT_DRIVER = fakeDriver;
process.env.ORBELANZA_MINIBROWSER = '/nonexistent/MiniBrowser';
const webkit = require('./engines/webkit');

/* Whatever a failed case left: the stand-in's child, the scratch folder. */
after(() => {
	try {
		process.kill(Number(fs.readFileSync(childPidFile, 'utf8')), 'SIGKILL');
	} catch {
		/* ended, or never started */
	}
	fs.rmSync(scratch, { recursive: true, force: true });
});

const alive = (pid) => {
	try {
		process.kill(pid, 0);
		return true;
	} catch {
		return false;
	}
};

test('under WebKit\'s zoom a pointer position reaches the page truncated to its CSS pixel', () => {
	/* The driver takes a position in the view's pixels and truncates it;
	 * the page gets view pixels over the zoom, truncated (both seen in
	 * WebKitGTK 2.50: a move to 42.9 at 150 % gave clientX 28). */
	const page = (sent, zoom) => Math.floor(Math.trunc(sent) / zoom);
	for (const zoom of [1.25, 1.5, 1.75, 2, 3]) {
		const xs = [];
		for (let x = 0; x < 400; x += 1)
			xs.push(x, x + 0.25, x + 0.5, x + 0.999);
		const sources = [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: xs.map((x) => ({ type: 'pointerMove', x, y: x, origin: 'viewport', duration: 0 })) }];
		const sent = webkit.zoomed(sources, zoom)[0].actions;
		const wrong = xs.filter((x, i) => page(sent[i].x, zoom) !== Math.floor(x) || page(sent[i].y, zoom) !== Math.floor(x));
		assert.deepEqual(wrong.slice(0, 5), [], `zoom ${zoom}: positions the page would get in another CSS pixel`);
		assert.ok(sent.every((a) => Number.isInteger(a.x) && Number.isInteger(a.y)), `zoom ${zoom}: whole view pixels`);
	}
	/* at 100 % nothing changes; keys, pauses and buttons never do */
	const mixed = [
		{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', x: 10.5, y: 20.25, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pause' }] },
		{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value: '\uE017' }, { type: 'keyUp', value: '\uE017' }, { type: 'pause' }] },
	];
	assert.deepEqual(webkit.zoomed(mixed, 1), mixed);
	const zoomedMixed = webkit.zoomed(mixed, 1.5);
	assert.deepEqual(zoomedMixed[1], mixed[1]);
	assert.deepEqual(zoomedMixed[0].actions.slice(1), mixed[0].actions.slice(1));
	assert.deepEqual([zoomedMixed[0].actions[0].x, zoomedMixed[0].actions[0].y], [15, 30]);
});

test('webkit://gpu gives the web process\'s GL renderer and WebKit\'s zoom, or says it has none', () => {
	/* the page's text as WebKitGTK 2.50 lays it out (cut) */
	const page = (dpi, renderProcess) => ['Display Information',
		'Device scale',
		'1',
		'Font Scaling DPI',
		dpi,
		'Screen DPI',
		'95.93320717510538',
		'Hardware Acceleration Information',
		'Policy',
		'always',
		'API',
		'OpenGL (libepoxy)',
		'GL_RENDERER',
		'the UI process\'s renderer',
		...(renderProcess ? ['Hardware Acceleration Information (Render Process)', 'Platform', 'Surfaceless',
			'GL_RENDERER', ' llvmpipe (LLVM 15.0.6, 256 bits) ', 'GL_VENDOR', 'Mesa/X.org']
				  : []),
	].join('\n');
	const CASES = [
		{ text: page('96', true), want: { glRenderer: 'llvmpipe (LLVM 15.0.6, 256 bits)', zoom: 1 } },
		{ text: page('144', true), want: { glRenderer: 'llvmpipe (LLVM 15.0.6, 256 bits)', zoom: 1.5 } },
		{ text: page('120', true), want: { glRenderer: 'llvmpipe (LLVM 15.0.6, 256 bits)', zoom: 1.25 } },
		/* no section of the web process's: the first renderer the page names */
		{ text: page('96', false), want: { glRenderer: 'the UI process\'s renderer', zoom: 1 } },
		/* a page that is not the GPU page: no renderer (the check then fails), no zoom */
		{ text: 'Not Found', want: { glRenderer: null, zoom: 1 } },
		{ text: '', want: { glRenderer: null, zoom: 1 } },
	];
	for (const { text, want } of CASES)
		assert.deepEqual(webkit.parseGpuPage(text), want, JSON.stringify(text.slice(0, 60)));
});

test('the driver\'s port is the one its process listens on', async () => {
	const server = spawn(process.execPath, ['-e',
		'require("node:net").createServer().listen(0, "127.0.0.1", function () { console.log(this.address().port); })'],
		{ stdio: ['ignore', 'pipe', 'inherit'] });
	const idle = spawn('sleep', ['30'], { stdio: 'ignore' });
	try {
		const port = await new Promise((resolve, reject) => {
			const timer = setTimeout(() => reject(new Error('the listener said no port within 10 s')), 10000);
			server.stdout.once('data', (d) => {
				clearTimeout(timer);
				resolve(Number(String(d).trim()));
			});
		});
		assert.equal(webkit.listeningPort(server.pid), port);
		assert.equal(webkit.listeningPort(idle.pid), null, 'a process that listens on nothing');
		assert.equal(webkit.listeningPort(2 ** 22 + 12345), null, 'no such process');
	} finally {
		server.kill('SIGKILL');
		idle.kill('SIGKILL');
	}
});

test('a session the driver refuses: launch throws, and the driver and its child are ended', async () => {
	await assert.rejects(webkit.launch({ display: ':99' }), /session not created: a stand-in driver/);
	const child = Number(fs.readFileSync(childPidFile, 'utf8'));
	assert.ok(child > 0, 'the stand-in driver started its child');
	/* killed, and then reaped by init: gone within a second */
	const end = Date.now() + 5000;
	while (alive(child) && Date.now() < end)
		await new Promise((r) => setTimeout(r, 50));
	assert.equal(alive(child), false, `the driver's child ${child} is still running`);
});
