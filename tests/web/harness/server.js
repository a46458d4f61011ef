'use strict';
/*
 * A static server for the built site on 127.0.0.1 (a port the system
 * picks), as any static server would serve it: GET and HEAD of files under
 * the site folder, nothing outside it.  A site with a file missing (to see
 * what the page makes of that) is the same site with that file hidden.
 */
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const TYPES = {
	'.html': 'text/html; charset=utf-8',
	'.js': 'text/javascript; charset=utf-8',
	'.wasm': 'application/wasm',
	'.css': 'text/css; charset=utf-8',
	'.png': 'image/png',
	'.svg': 'image/svg+xml',
	'.ico': 'image/x-icon',
};

/* The strict policy scripts/run --web serves the site with (one home:
 * web/content-security-policy). */
const POLICY = fs.readFileSync(path.join(__dirname, '..', '..', '..', 'web', 'content-security-policy'), 'utf8').trim();

/* Starts serving root; resolves to { url, close() }.  options.hide: names
 * of files in root answered 404, as if they were not there; options.csp:
 * true to send POLICY as every answer's Content-Security-Policy;
 * options.headers: more headers for every answer (a benchmark's
 * cross-origin isolation, say); options.port: the port (0, any free one,
 * unless given). */
function serve(root, options = {}) {
	const base = path.resolve(root);
	const hidden = new Set((options.hide || []).map((name) => path.resolve(base, name)));
	const server = http.createServer((req, res) => {
		if (req.method !== 'GET' && req.method !== 'HEAD') {
			res.writeHead(405).end();
			return;
		}
		let name;
		try {
			name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
		} catch {
			res.writeHead(400).end();
			return;
		}
		if (name.endsWith('/'))
			name += 'index.html';
		const file = path.resolve(base, '.' + name);
		if (file !== base && !file.startsWith(base + path.sep)) {
			res.writeHead(403).end();
			return;
		}
		fs.readFile(file, (err, data) => {
			if (err || hidden.has(file)) {
				res.writeHead(404).end();
				return;
			}
			res.writeHead(200, {
				'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
				'Content-Length': data.length,
				'Cache-Control': 'no-store',
				...(options.csp ? { 'Content-Security-Policy': POLICY } : {}),
				...(options.headers || {}),
			});
			res.end(req.method === 'HEAD' ? undefined : data);
		});
	});
	return new Promise((resolve, reject) => {
		server.once('error', reject);
		server.listen(options.port || 0, '127.0.0.1', () => {
			const { port } = server.address();
			resolve({
				url: `http://127.0.0.1:${port}/`,
				close: () => new Promise((r) => {
					server.closeAllConnections?.();
					server.close(() => r());
				}),
			});
		});
	});
}

module.exports = {
	serve,
	POLICY
};

/* As a command: serves ROOT on 127.0.0.1 until Ctrl+C (SIGINT) or SIGTERM.
 *   node tests/web/harness/server.js ROOT [PORT] [--csp]
 * (scripts/web serve). */
if (require.main === module) {
	const args = process.argv.slice(2);
	const csp = args.includes('--csp');
	const [root, port = '0'] = args.filter((a) => a !== '--csp');
	if (!root || !/^[0-9]+$/.test(port) || args.some((a) => a.startsWith('--') && a !== '--csp')) {
		console.error('usage: node tests/web/harness/server.js ROOT [PORT] [--csp]');
		process.exit(2);
	}
	serve(root, { csp, port: Number(port) }).then((s) => {
		console.log(s.url);
		const end = () => s.close().then(() => process.exit(0));
		process.once('SIGINT', end);
		process.once('SIGTERM', end); }, (e) => {
		console.error(`server: ${e.message}`);
		process.exit(1); });
}
