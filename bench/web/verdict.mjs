/*
 * The browser benchmark's verdict on what its pages gave (run.mjs): the
 * reasons the run fails, in words; none for a run whose figures stand.
 *
 *   benchProblems(results, angle)
 *     results: { plain: PAGE, batched: PAGE }, PAGE being
 *              { renderer, figures: Map of 'what points radius' ->
 *              { min, median } } as run.mjs reads a page that ended, or
 *              { failed: 'why' } for a page that did not
 *     angle:   'swiftshader' or 'gl', the renderer asked for
 *
 * A silent fallback would give another renderer's figures under this one's
 * name, so the renderer must be the one asked for: SwiftShader for
 * swiftshader, anything but SwiftShader (and some WebGL) for gl.  Each page
 * must have ended with figures, and the same ones.
 */
export const VARIANTS = ['plain', 'batched'];

export function benchProblems(results, angle) {
	const problems = [];
	for (const v of VARIANTS) {
		const page = results && results[v];
		if (!page) {
			problems.push(`the ${v} page gave nothing`);
			continue;
		}
		if (page.failed) {
			problems.push(`the ${v} page failed: ${page.failed}`);
			continue;
		}
		const r = String(page.renderer);
		if (page.renderer === 'none' || !page.renderer || /SwiftShader/.test(r) !== (angle === 'swiftshader'))
			problems.push(`the ${v} page ran on "${r}", not on ${angle}`);
		if (!page.figures || page.figures.size === 0)
			problems.push(`the ${v} page printed no figures`);
	}
	const plain = results && results.plain && results.plain.figures;
	const batched = results && results.batched && results.batched.figures;
	if (plain && batched && plain.size > 0 && batched.size > 0) {
		const missing = [...batched.keys()].filter((k) => !plain.has(k))
			.concat([...plain.keys()].filter((k) => !batched.has(k)));
		if (missing.length > 0)
			problems.push(`the pages' figures differ: ${missing.join(', ')} only in one`);
	}
	return problems;
}
