/*
 * The reporter of node's test runner for the browser tests (node --test
 * --test-reporter=./report.mjs): one line a case, which tests/web/run reads
 * with lib.sh's read_node_tests, the one reader of node's test runner:
 *
 *   case passed: FILE: SUITE > CASE
 *   case failed: FILE: SUITE > CASE<TAB>the error's first line
 *   case skipped: FILE: SUITE > CASE<TAB>the reason (a todo is one too)
 *
 * Every other line is for the reader of the log, not for a program: the
 * failure's whole error, indented; the cases' diagnostics (t.diagnostic, as
 * "# renderer: ..."); what a test file wrote to standard error.  A test
 * file that did not load or run to its end is one failed case, named by
 * the file.  A suite is no case of its own, unless it failed for a reason
 * of its own (a hook), not just for its cases' failures.
 */
import { basename } from 'node:path';

/* One line of text: whitespace runs (tabs, newlines) as one space. */
const oneLine = (text) => String(text).replace(/\s+/g, ' ').trim();

function errorText(error) {
	if (!error)
		return 'failed';
	/* node wraps what a test threw: its cause is the thrown error. */
	const thrown = error.cause || error;
	return thrown.stack || thrown.message || String(thrown);
}

/* The lines for the events of one run, in order (source: an async or a
 * plain iterable of node's test events, { type, data }). */
export default async function* report(source) {
	/* names[n]: the test at nesting n that started last, in each file. */
	const names = new Map();
	for await (const { type, data } of source) {
		const file = data && data.file ? basename(data.file) : null;
		if (type === 'test:start') {
			const stack = names.get(file) || [];
			stack.length = data.nesting;
			stack.push(oneLine(data.name));
			names.set(file, stack);
			continue;
		}
		if (type === 'test:diagnostic') {
			if (data.file) /* not the run's own totals at the end */
				yield `# ${data.message}\n`;
			continue;
		}
		if (type === 'test:stderr' || type === 'test:stdout') {
			yield `${file}: ${String(data.message).replace(/\n$/, '')}\n`;
			continue;
		}
		if (type !== 'test:pass' && type !== 'test:fail')
			continue;
		const details = data.details || {};
		const error = details.error;
		if (details.type === 'suite' &&
		    (type === 'test:pass' || (error && error.failureType === 'subtestsFailed')))
			continue;
		const stack = (names.get(file) || []).slice(0, data.nesting);
		const own = oneLine(data.name);
		/* A file's own entry carries the file's path as its name. */
		const name = data.file && data.name === data.file && data.nesting === 0
			? `${file}: the file did not run to its end`
			: `${file}: ${[...stack, own].join(' > ')}`;
		if (type === 'test:fail') {
			const text = errorText(error);
			yield `case failed: ${name}\t${oneLine(text.split('\n')[0]) || 'failed'}\n`;
			yield text.split('\n').map((l) => `    ${l}\n`).join('');
		} else if (data.skip !== undefined && data.skip !== false) {
			yield `case skipped: ${name}\t${typeof data.skip === 'string' ? oneLine(data.skip) : 'no reason given'}\n`;
		} else if (data.todo !== undefined && data.todo !== false) {
			yield `case skipped: ${name}\ttodo${typeof data.todo === 'string' ? `: ${oneLine(data.todo)}` : ''}\n`;
		} else {
			yield `case passed: ${name}\n`;
		}
	}
}
