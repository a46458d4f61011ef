#!/usr/bin/env node
/*
 * Builds and runs the browser's edit-cycle benchmark, and prints its figures.
 *
 *     node bench/web/run.mjs BUILD_DIR [--angle=swiftshader|gl]
 *
 * BUILD_DIR is the web build (build-web, configured by scripts/web).  The
 * benchmark's two pages (bench/web/CMakeLists.txt) are built there first,
 * into BUILD_DIR/bench/batched (the program's GL calls through web/gl's
 * layer, as the site has them) and BUILD_DIR/bench/plain (straight to
 * Emscripten's emulation).  Both are served on 127.0.0.1 from a port the
 * system picks, cross-origin isolated (COOP/COEP) so that performance.now
 * counts in 5 us steps, and loaded one after the other in Debian's chromium
 * through playwright-core (from tests/web's node_modules, else wherever node
 * finds it).  The default is headless on SwiftShader; --angle=gl is ANGLE on
 * the system's GL (e.g. Mesa llvmpipe) in a window on the X display in
 * DISPLAY.  The renderer each page got is checked, as chromium falls back to
 * SwiftShader silently (verdict.mjs judges what the pages gave).
 *
 * Debian's emcc needs node-acorn's parser, found through NODE_PATH: the
 * scripts set it (scripts/lib.sh's use_debian_acorn), and this reads it
 * from the environment as given.
 *
 * It prints one table: each figure (min and median of the repeats, ms) for
 * both pages, and plain's median over batched's.  Figures only; the exit
 * status is 0 when both pages gave all of them, 1 when a build or a page
 * failed or timed out (BENCH_TIMEOUT_MS per page, default 120000), 2 on bad
 * use.
 */
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { benchProblems, VARIANTS } from './verdict.mjs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const buildDir = args.find((a) => !a.startsWith('--'));
const angleArg = args.find((a) => a.startsWith('--angle='));
const angle = angleArg ? angleArg.slice('--angle='.length) : 'swiftshader';
if (!buildDir || !['swiftshader', 'gl'].includes(angle) ||
    args.some((a) => a.startsWith('--') && a !== angleArg)) {
  console.error('usage: node bench/web/run.mjs BUILD_DIR [--angle=swiftshader|gl]');
  process.exit(2);
}
/* SwiftShader runs headless; ANGLE on the system's GL needs a real window
 * on the display (headless, it finds no GL and WebGL is missing). */
const headless = angle === 'swiftshader';
if (!headless && !process.env.DISPLAY) {
  console.error('bench: --angle=gl needs an X display in DISPLAY (e.g. Xvfb)');
  process.exit(2);
}
const timeoutMs = Number(process.env.BENCH_TIMEOUT_MS || 120000);
const variants = VARIANTS;

/* ---- the pages ---------------------------------------------------------- */

/* Debian's emcc needs node-acorn's parser, in NODE_PATH as the scripts set
 * it; without it the build would fail further on, saying less. */
if (!(process.env.NODE_PATH || '').split(':').some((d) => d && existsSync(join(d, 'acorn/package.json')))) {
  console.error('bench: NODE_PATH names no folder with node-acorn, which emcc needs ' +
                '(scripts/lib.sh\'s use_debian_acorn sets it; package node-acorn)');
  process.exit(1);
}
const built = spawnSync('cmake', ['--build', buildDir, '--target', 'bench_pages', '-j',
                                  process.env.JOBS || '4'],
                        { encoding: 'utf8', timeout: 900000 });
if (built.status !== 0) {
  process.stderr.write(built.stdout || '');
  process.stderr.write(built.stderr || '');
  console.error(`bench: building the pages in ${buildDir} failed` +
                (built.error ? ` (${built.error.message})` : ''));
  process.exit(1);
}
const site = resolve(buildDir, 'bench');

/* ---- the server: only the pages' own files ------------------------------ */

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const files = ['index.html', 'orbelanza_bench.js', 'orbelanza_bench.wasm'];
const server = createServer(async (req, res) => {
  const parts = new URL(req.url, 'http://x').pathname.split('/').filter(Boolean);
  if (parts.length === 1 && parts[0] === 'favicon.ico') {
    res.writeHead(204).end(); /* the browser asks; there is none */
    return;
  }
  if (parts.length === 1 && variants.includes(parts[0]))
    parts.push('index.html');
  if (parts.length !== 2 || !variants.includes(parts[0]) || !files.includes(parts[1])) {
    res.writeHead(404).end();
    return;
  }
  try {
    const body = await readFile(join(site, parts[0], parts[1]));
    res.writeHead(200, {
      'Content-Type': types[extname(parts[1])],
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
    });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});

/* ---- one page ------------------------------------------------------------ */

/* The figures of one page: { 'edit_cycle 500 100': {min, median}, ... },
 * in the order printed, and the renderer it had. */
async function runPage(browser, url) {
  const page = await browser.newPage();
  try {
    /* The page's standard error (Emscripten's banners among it), shown
     * only when the page fails. */
    const errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error')
        errors.push(`page: ${m.text()}`);
    });
    await page.goto(url);
    await page.waitForFunction(
      () => ['ended', 'failed'].includes(document.getElementById('status').dataset.state),
      null, { timeout: timeoutMs, polling: 100 });
    const state = await page.$eval('#status', (e) => e.dataset.state);
    if (state === 'failed') {
      errors.forEach((line) => console.error(line));
      throw new Error(await page.$eval('#status', (e) => e.textContent));
    }
    const renderer = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl');
      if (!gl)
        return 'none';
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });
    const isolated = await page.evaluate(() => self.crossOriginIsolated);
    const text = await page.$eval('#output', (e) => e.textContent);
    if (!text.includes('bench done')) {
      errors.forEach((line) => console.error(line));
      throw new Error('the page ended before its last figure');
    }
    const figures = new Map();
    for (const m of text.matchAll(
      /^(\S+)\s+points=(\d+)\s+radius=(\d+)\s+min_ms=([\d.]+)\s+median_ms=([\d.]+)$/gm))
      figures.set(`${m[1]} ${m[2]} ${m[3]}`, { min: Number(m[4]), median: Number(m[5]) });
    return { renderer, isolated, figures };
  } finally {
    await page.close();
  }
}

/* ---- the run -------------------------------------------------------------- */

const require = createRequire(import.meta.url);
let status = 1;
let browser;
const killer = setTimeout(() => {
  console.error(`bench: no figures after ${timeoutMs * variants.length} ms`);
  process.exit(1); /* chromium is our child: it ends with us */
}, timeoutMs * variants.length + 30000);
try {
  const { chromium } = require(
    require.resolve('playwright-core', { paths: [join(here, '../../tests/web'), process.cwd()] }));
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const base = `http://127.0.0.1:${server.address().port}`;
  const flags = [`--use-angle=${angle}`, '--ignore-gpu-blocklist', '--no-first-run'];
  if (headless)
    flags.push('--headless=new', '--enable-unsafe-swiftshader');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: false,
                                    args: flags });
  const results = {};
  for (const v of variants) {
    try {
      results[v] = await runPage(browser, `${base}/${v}/`);
    } catch (e) {
      results[v] = { failed: e.message };
    }
  }
  const problems = benchProblems(results, angle);
  if (problems.length > 0)
    throw new Error(problems.join('; '));
  console.log(`web bench: chromium ${browser.version()}, --use-angle=${angle}, ` +
              `${results.batched.renderer}`);
  console.log(`timer: ${results.batched.isolated ? '5 us steps (cross-origin isolated)' :
                                                   '100 us steps'}`);
  console.log('one drag step (editCycle, then a 1-pixel glReadPixels), and the parts of one;');
  console.log('ms over 200 repeats; plain: the emulation alone, batched: through web/gl');
  const head = ['figure', 'points', 'radius', 'plain min', 'plain median', 'batched min',
                'batched median', 'plain/batched'];
  const rows = [head];
  for (const [key, b] of results.batched.figures) {
    const p = results.plain.figures.get(key);
    const [what, points, radius] = key.split(' ');
    rows.push([what, points, radius, p ? p.min.toFixed(3) : '-', p ? p.median.toFixed(3) : '-',
               b.min.toFixed(3), b.median.toFixed(3),
               p && b.median > 0 ? `${(p.median / b.median).toFixed(1)}x` : '-']);
  }
  const widths = head.map((_, i) => Math.max(...rows.map((r) => r[i].length)));
  for (const r of rows)
    console.log(r.map((c, i) => (i < 3 ? c.padEnd(widths[i]) : c.padStart(widths[i])))
                 .join('  '));
  status = 0;
} catch (e) {
  console.error(`bench: ${e.message}`);
} finally {
  /* The killer stays armed until the browser has closed: a close that
   * hangs ends the run too. */
  if (browser)
    await browser.close();
  clearTimeout(killer);
  server.close();
}
process.exit(status);
