'use strict';
/*
 * The one screenshot-to-RGB copy: a browser's PNG (8 bits a channel, RGB
 * or RGBA, not interlaced: what every engine's screenshot is) decoded in
 * node into { width, height, rgb }, 3 bytes a pixel, top row first.  Any
 * other PNG is refused, not guessed at.
 */
const zlib = require('node:zlib');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function paeth(a, b, c) {
	const p = a + b - c;
	const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
	return pa <= pb && pa <= pc ? a : pb <= pc ? b
						   : c;
}

function decodePng(png) {
	const buf = Buffer.from(png);
	if (buf.length < 8 || !buf.subarray(0, 8).equals(SIGNATURE))
		throw new Error('not a PNG');
	let width = 0, height = 0, channels = 0;
	const data = [];
	for (let at = 8; at + 8 <= buf.length;) {
		const length = buf.readUInt32BE(at);
		const type = buf.toString('latin1', at + 4, at + 8);
		const body = buf.subarray(at + 8, at + 8 + length);
		if (type === 'IHDR') {
			width = body.readUInt32BE(0);
			height = body.readUInt32BE(4);
			const depth = body[8], colour = body[9], interlace = body[12];
			channels = { 2: 3, 6: 4 }[colour] || 0;
			if (depth !== 8 || !channels || interlace !== 0)
				throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}: not decoded here`);
		} else if (type === 'IDAT') {
			data.push(body);
		} else if (type === 'IEND') {
			break;
		}
		at += 12 + length;
	}
	if (!channels)
		throw new Error('PNG without a header');
	const raw = zlib.inflateSync(Buffer.concat(data));
	const stride = width * channels;
	if (raw.length < height * (stride + 1))
		throw new Error(`PNG data short: ${raw.length} bytes for ${width}x${height}`);
	const rgb = Buffer.alloc(width * height * 3);
	let prior = Buffer.alloc(stride);
	for (let y = 0; y < height; y++) {
		const filter = raw[y * (stride + 1)];
		const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
		for (let i = 0; i < stride; i++) {
			const a = i >= channels ? line[i - channels] : 0;
			const b = prior[i];
			const c = i >= channels ? prior[i - channels] : 0;
			switch (filter) {
			case 0: break;
			case 1: line[i] = (line[i] + a) & 255; break;
			case 2: line[i] = (line[i] + b) & 255; break;
			case 3: line[i] = (line[i] + ((a + b) >> 1)) & 255; break;
			case 4: line[i] = (line[i] + paeth(a, b, c)) & 255; break;
			default: throw new Error(`PNG filter ${filter} on row ${y}`);
			}
		}
		for (let x = 0; x < width; x++)
			line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
		prior = line;
	}
	return { width, height, rgb };
}

/* The box { x, y, width, height } (whole pixels) of a decoded picture. */
function cut(pic, box) {
	if (box.x < 0 || box.y < 0 || box.x + box.width > pic.width || box.y + box.height > pic.height)
		throw new Error(`(${box.x}, ${box.y}) ${box.width}x${box.height} is not inside the ${pic.width}x${pic.height} picture`);
	const rgb = Buffer.alloc(box.width * box.height * 3);
	for (let r = 0; r < box.height; r++)
		pic.rgb.copy(rgb, r * box.width * 3, ((box.y + r) * pic.width + box.x) * 3, ((box.y + r) * pic.width + box.x + box.width) * 3);
	return { width: box.width, height: box.height, rgb };
}

module.exports = {
	decodePng,
	cut
};
