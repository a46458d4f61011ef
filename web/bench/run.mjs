#!/usr/bin/env node
/*
 * Runs the browser's edit-cycle benchmark and prints its figures.
 *
 *     node web/bench/run.mjs BUILD_DIR [--angle=swiftshader|gl]
 *
 * BUILD_DIR is the web build (build-web); its bench/ folder holds the
 * benchmark's page (index.html, orbelanza_bench.js, orbelanza_bench.wasm).
 * The page is served on 127.0.0.1 from a port the system picks, cross-origin
 * isolated (COOP/COEP) so that performance.now counts in 5 us steps, and
 * loaded in Debian's chromium, headless, through playwright-core (from
 * tests/web's node_modules, else wherever node finds it).  --angle=gl (ANGLE
 * on the system's GL, e.g. Mesa llvmpipe) needs an X display in DISPLAY;
 * without one chromium silently falls back to SwiftShader, so the renderer
 * the page got is printed first, from WEBGL_debug_renderer_info.
 *
 * Figures only: the exit status is 0 when the page printed them all, 1 when
 * it failed or timed out (BENCH_TIMEOUT_MS, default 120000), 2 on bad use.
 */
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { extname, join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const buildDir = args.find((a) => !a.startsWith('--'));
const angleArg = args.find((a) => a.startsWith('--angle='));
const angle = angleArg ? angleArg.slice('--angle='.length) : 'swiftshader';
if (!buildDir || !['swiftshader', 'gl'].includes(angle)) {
  console.error('usage: node web/bench/run.mjs BUILD_DIR [--angle=swiftshader|gl]');
  process.exit(2);
}
const site = resolve(buildDir, 'bench');
const timeoutMs = Number(process.env.BENCH_TIMEOUT_MS || 120000);

const require = createRequire(import.meta.url);
const { chromium } = require(
  require.resolve('playwright-core', { paths: [join(here, '../../tests/web'), process.cwd()] }));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer(async (req, res) => {
  const name = new URL(req.url, 'http://x').pathname.replace(/^\/+/, '') || 'index.html';
  /* Only the three files of the page; nothing else is served (the
   * browser's request for a favicon gets an empty answer). */
  if (name === 'favicon.ico') {
    res.writeHead(204).end();
    return;
  }
  if (!['index.html', 'orbelanza_bench.js', 'orbelanza_bench.wasm'].includes(name)) {
    res.writeHead(404).end();
    return;
  }
  try {
    const body = await readFile(join(site, name));
    res.writeHead(200, {
      'Content-Type': types[extname(name)],
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
    });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/`;

/* SwiftShader runs headless; ANGLE on the system's GL needs a real window
 * on the display (headless, it finds no GL and WebGL is missing). */
const headless = angle === 'swiftshader';
if (!headless && !process.env.DISPLAY) {
  console.error('bench: --angle=gl needs an X display in DISPLAY (e.g. Xvfb)');
  process.exit(2);
}
const flags = [`--use-angle=${angle}`, '--ignore-gpu-blocklist', '--no-first-run', '--no-sandbox'];
if (headless)
  flags.push('--headless=new', '--enable-unsafe-swiftshader');
let browser;
let status = 1;
const killer = setTimeout(() => {
  console.error(`bench: no figures after ${timeoutMs} ms`);
  process.exit(1); /* chromium is our child: it goes with us */
}, timeoutMs);
try {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: false, args: flags });
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') console.error(`page: ${m.text()}`); });
  await page.goto(url);
  const renderer = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl');
    if (!gl) return 'none';
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  });
  const isolated = await page.evaluate(() => self.crossOriginIsolated);
  console.log(`browser chromium ${browser.version()} angle=${angle} renderer=${renderer}` +
              ` crossOriginIsolated=${isolated}`);
  /* A silent fallback would give another renderer's figures under this
   * one's name. */
  const expected = angle === 'swiftshader' ? /SwiftShader/ : /llvmpipe|Mesa|OpenGL/;
  if (!expected.test(renderer) || /SwiftShader/.test(renderer) !== headless)
    throw new Error(`renderer ${renderer} is not ${angle}'s`);
  await page.waitForFunction(
    () => document.getElementById('output').textContent.includes('bench done') ||
          document.getElementById('status').dataset.state === 'failed',
    null, { timeout: timeoutMs, polling: 100 });
  const state = await page.$eval('#status', (e) => e.dataset.state);
  const text = await page.$eval('#output', (e) => e.textContent);
  process.stdout.write(text);
  if (state === 'failed')
    console.error(`bench: ${await page.$eval('#status', (e) => e.textContent)}`);
  else
    status = 0;
} catch (e) {
  console.error(`bench: ${e.message}`);
} finally {
  clearTimeout(killer);
  if (browser)
    await browser.close();
  server.close();
}
process.exit(status);
