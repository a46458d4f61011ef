/*
 * The load-phases row's verdict (bench/web/load_phases.mjs) on made-up
 * loads: a run passes only when every load of each page gave every phase
 * that page goes through (the paint is the browser's to give), as many
 * loads of one page as of the other.
 */
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {LOAD_PHASES,
	loadPhaseProblems} from '../../bench/web/load_phases.mjs';

/* A load of the site with every phase, 5 ms apart; and the yardstick's. */
const site = (changes = {}) => ({...Object.fromEntries(LOAD_PHASES.map(([key], i) => [key, 5 * (i + 1)])), ...changes });
const canvas2d = (changes = {}) => ({ document: 3, files: 15, firstLine: 20, reshape: 20, contentLoaded: 24, ...changes });
const without = (load, key) => {
	const copy = {...load };
	delete copy[key];
	return copy;
};

/* [what, pages, a part of the problem (null: none)] */
const CASES = [
	['two good loads of each', { site: [site(), site()], canvas2d: [canvas2d(), canvas2d()] }, null],
	['no paint timing (the browser gave none)', { site: [without(site(), 'firstPaint')], canvas2d: [canvas2d()] }, null],
	['a document that arrived within the first ms', { site: [site({ document: 0 })], canvas2d: [canvas2d({ document: 0 })] }, null],
	['a load of the site without its WebGL context', { site: [site(), without(site(), 'contextMade')], canvas2d: [canvas2d(), canvas2d()] },
		'1 of 2 loads of site gave no "contextMade"'],
	['a load of the site whose reshape line never came', { site: [site({ reshape: undefined })], canvas2d: [canvas2d()] },
		'1 of 1 loads of site gave no "reshape"'],
	['a yardstick load without its DOMContentLoaded', { site: [site()], canvas2d: [without(canvas2d(), 'contentLoaded')] },
		'1 of 1 loads of canvas2d gave no "contentLoaded"'],
	['a time that is no number', { site: [site({ files: NaN })], canvas2d: [canvas2d()] }, 'gave no "files"'],
	['no loads of the yardstick', { site: [site()], canvas2d: [] }, 'no loads of canvas2d'],
	['nothing at all', undefined, 'no loads of site'],
	['more loads of one page than of the other', { site: [site(), site()], canvas2d: [canvas2d()] }, '2 loads of site and 1 of canvas2d'],
];

for (const [what, pages, problem] of CASES) {
	test(what, () => {
		const problems = loadPhaseProblems(pages);
		if (problem === null)
			assert.deepEqual(problems, []);
		else
			assert.ok(problems.some((p) => p.includes(problem)), `${problem} not in ${JSON.stringify(problems)}`);
	});
}
