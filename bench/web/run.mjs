#!/usr/bin/env node
/*
 * The browser benchmark: every row of rows.mjs in each of its
 * configurations, through the browser tests' harness and their one server,
 * and the figures in one table.
 *
 *     node bench/web/run.mjs BUILD_DIR [--rows=load,del,...] [--configs=A,B]
 *                            [--repeats=N] [--smoke]
 *
 * BUILD_DIR is the web build: its site (BUILD_DIR/site, scripts/web) and,
 * for the edit-cycle row, its benchmark pages (BUILD_DIR/bench, the
 * bench_pages target; bench/web/run builds both).  The site is served
 * under the strict policy of web/content-security-policy, as `scripts/web
 * serve` serves it; the benchmark pages cross-origin isolated (COOP/COEP),
 * so that performance.now counts in 5 us steps.  --configs: these
 * configurations for every row instead of each row's own; a configuration
 * with a window needs an X display in DISPLAY.  --repeats: samples of each figure instead of
 * the row's own count.  --smoke: each row once, short, for the test stage:
 * its figures decide nothing, only whether every row still runs.
 *
 * Each row's verdict (verdict.mjs) says whether its figures are all there,
 * from the renderer asked for.  Exit status 0 when every row gave its
 * figures, 1 when one failed, gave a figure short or the run took too long
 * (BENCH_TIMEOUT_MS in all, default 1800000), 2 on bad use.
 */
import {existsSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname,
	join,
	resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {table} from './figures.mjs';
import {ROWS} from './rows.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const h = require('../../tests/web/harness');
const { serve } = require('../../tests/web/harness/server.js');

const args = process.argv.slice(2);
const option = (name) => {
	const a = args.find((x) => x.startsWith(`--${name}=`));
	return a === undefined ? undefined : a.slice(name.length + 3);
};
const buildDir = args.find((a) => !a.startsWith('--'));
const rowNames = (option('rows') || ROWS.map((r) => r.name).join(',')).split(',');
const onlyConfigs = option('configs') ? option('configs').split(',') : null;
const repeats = Number(option('repeats') || '0');
const smoke = args.includes('--smoke');
const known = ['--rows=', '--configs=', '--repeats=', '--smoke'];
if (!buildDir || rowNames.some((n) => !ROWS.some((r) => r.name === n)) || (onlyConfigs && onlyConfigs.some((c) => !h.CONFIGS[c])) ||
	!Number.isInteger(repeats) || repeats < 0 || args.some((a) => a.startsWith('--') && !known.some((k) => a.startsWith(k)))) {
	console.error(`usage: node bench/web/run.mjs BUILD_DIR [--rows=${ROWS.map((r) => r.name).join(',')}] ` +
		`[--configs=${Object.keys(h.CONFIGS).join(',')}] [--repeats=N] [--smoke]`);
	process.exit(2);
}
const rows = ROWS.filter((r) => rowNames.includes(r.name));
const folders = {
	site: resolve(buildDir, 'site'),
	bench: resolve(buildDir, 'bench')
};
for (const row of rows) {
	const need = row.site === 'bench' ? join(folders.bench, 'batched', 'index.html') : join(folders.site, 'index.html');
	if (!existsSync(need)) {
		console.error(`bench: no ${need} (bench/web/run builds it)`);
		process.exit(1);
	}
}
const timeoutMs = Number(process.env.BENCH_TIMEOUT_MS || 1800000);

/* The configurations to launch, each with the rows it runs. */
const plan = new Map();
for (const row of rows)
	for (const c of onlyConfigs || row.configs)
		plan.set(c, [...(plan.get(c) || []), row]);

const fixed = (v, unit) => (unit === 'ms' ? v.toFixed(3) : v.toFixed(2));

let status = 1;
const servers = [];
const killer = setTimeout(() => {
	console.error(`bench: no figures after ${timeoutMs} ms`);
	process.exit(1); /* the browsers are our children: they end with us */
}, timeoutMs);
try {
	const urls = {};
	for (const [name, root, options] of [['site', folders.site, { csp: true }], ['canvas2d', join(here, 'canvas2d'), { csp: true }],
		     ['bench', folders.bench, { headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' } }]]) {
		const server = await serve(root, options);
		servers.push(server);
		urls[name] = server.url;
	}
	const lines = [];
	const problems = [];
	const out = [];
	for (const [config, configRows] of plan) {
		let session = null;
		try {
			session = await h.launch(config);
			const probe = await h.open(session, urls.site);
			const renderer = await h.renderer(probe);
			await h.closePage(probe);
			lines.push(`${config}: ${await session.engine.version(session.browser)}, ${renderer}`);
			for (const row of configRows) {
				const ctx = { session, urls, repeats, smoke, renderer };
				let result;
				try {
					result = await row.run(ctx);
				} catch (e) {
					problems.push(`${row.name} in ${config}: ${e.message}`);
					continue;
				}
				const found = row.problems(result, ctx);
				problems.push(...found.map((p) => `${row.name} in ${config}: ${p}`));
				if (result.note)
					lines.push(`${row.name} in ${config}: ${result.note}`);
				const byName = new Map(result.figures.map((f) => [f.name, f]));
				for (const f of result.figures)
					out.push([row.name, config, f.name, f.unit, String(f.n), fixed(f.min, f.unit), fixed(f.median, f.unit), '']);
				for (const r of result.ratios) {
					const a = byName.get(r.of), b = byName.get(r.to);
					if (a && b && b.median > 0)
						out.push([row.name, config, r.name, '', '', '', '', `${(a.median / b.median).toFixed(2)}x`]);
				}
			}
		} catch (e) {
			problems.push(`${config}: ${e.message}`);
		} finally {
			if (session)
				await h.close(session).catch(() => {});
		}
	}
	for (const l of lines)
		console.log(`bench: ${l}`);
	for (const row of rows)
		console.log(`bench: ${row.name}: ${row.about}`);
	console.log(`bench: ${smoke ? 'smoke run (one short sample each: the figures decide nothing)' : 'min and median of each figure\'s samples'}`);
	console.log(table(['row', 'configuration', 'figure', 'unit', 'n', 'min', 'median', 'ratio of medians'], out, 4).join('\n'));
	if (problems.length > 0) {
		for (const p of problems)
			console.error(`bench: ${p}`);
	} else {
		status = 0;
	}
} catch (e) {
	console.error(`bench: ${e.message}`);
} finally {
	for (const s of servers)
		await s.close();
	clearTimeout(killer);
}
process.exit(status);
