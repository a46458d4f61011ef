/*
 * The browser benchmarks' one summary and one table: min and median of a
 * figure's samples, and the rows printed in aligned columns.
 */
const sorted = (list) => [...list].sort((a, b) => a - b);

export const min = (list) => sorted(list)[0];

export function median(list) {
	const s = sorted(list);
	return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

/* { n, min, median } of samples. */
export const summary = (samples) => ({n: samples.length, min: min(samples), median: median(samples)});

/* head: column names; rows: arrays of strings; the first `left` columns
 * are aligned left, the others right.  Returns the lines. */
export function table(head, rows, left = 1) {
	const all = [head, ...rows];
	const widths = head.map((_, i) => Math.max(...all.map((r) => String(r[i]).length)));
	return all.map((r) => r.map((c, i) => (i < left ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join('  ').trimEnd());
}
