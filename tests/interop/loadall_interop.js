// Loads SPC files of every layout with `spctool load-all` and holds their X and Y values against those that
// the independent reader spc-parser reads from the same bytes: the files that spctool writes and grows,
// with and without binary log, and hand-built files of shapes that other programs write.
// Usage: node loadall_interop.js SPCTOOL EXAMPLE.json WORK_DIR
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { parse } = require('spc-parser');

const [spctool, examplePath, workDir] = process.argv.slice(2);
const example = JSON.parse(fs.readFileSync(examplePath, 'utf8'));
fs.rmSync(workDir, { recursive: true, force: true });
fs.mkdirSync(workDir, { recursive: true });

const failures = [];
function check(condition, what) {
  if (!condition) {
    failures.push(what);
  }
}

function file(name) {
  return path.join(workDir, name);
}

function writeJson(name, value) {
  fs.writeFileSync(file(name), JSON.stringify(value));
  return file(name);
}

function writeCsv(name, x, y) {
  fs.writeFileSync(file(name), `x,y\n${x.map((v, i) => `${v},${y[i]}`).join('\n')}\n`);
  return file(name);
}

// spc-parser reads the log block where the last sub-file ends and fails on one that runs past the end of
// the file; only the values are compared, so it is given the bytes without their log block offset.
function parsedSpectra(bytes) {
  const copy = Buffer.from(bytes);
  copy.writeUInt32LE(0, 248);
  return parse(copy).spectra;
}

// Compares every sub-file; evenly spaced X is computed from the two ends by both readers, explicit X and
// all Y values are the file's floats.
function compare(name, spcFile, expected = {}) {
  const ours = JSON.parse(execFileSync(spctool, ['load-all', spcFile], { maxBuffer: 1 << 28 }).toString());
  const bytes = fs.readFileSync(spcFile);
  const theirs = parsedSpectra(bytes);
  const evenlySpaced = (bytes[0] & 0x80) === 0;
  check(ours.length === theirs.length, `${name}: ${ours.length} spectra, spc-parser ${theirs.length}`);
  theirs.forEach((sub, i) => {
    const x = sub.variables.x.data;
    const y = sub.variables.y.data;
    const mine = ours[i] || { x: [], y: [] };
    check(mine.x.length === x.length && mine.y.length === y.length,
      `${name}[${i}]: ${mine.y.length} points, spc-parser ${y.length}`);
    for (let j = 0; j < Math.min(x.length, mine.x.length); j++) {
      const xOk = evenlySpaced ? Math.abs(x[j] - mine.x[j]) <= 1e-9 * Math.max(1, Math.abs(x[j]))
                               : x[j] === mine.x[j];
      check(xOk, `${name}[${i}]: x[${j}] ${mine.x[j]}, spc-parser ${x[j]}`);
      check(y[j] === mine.y[j], `${name}[${i}]: y[${j}] ${mine.y[j]}, spc-parser ${y[j]}`);
    }
    if (expected.temperatures) {
      check(mine.sensorTemperature === sub.meta.wAxisValue && mine.sensorTemperature === expected.temperatures[i],
        `${name}[${i}]: temperature ${mine.sensorTemperature}, W ${sub.meta.wAxisValue}`);
    }
  });
  if (expected.check) {
    expected.check(ours);
  }
  console.log(`${name}: ${ours.length} sub-files agree`);
}

const stamp = '2024-03-05_14-07-00-000';
const half = Math.floor(example.x.length / 2);
const others = [
  { ...example, y: example.y.map((v) => 2 * v + 0.125) },
  { ...example, x: example.x.slice(0, half).map((v) => v + 0.5), y: example.y.slice(0, half) },
];

// Written and grown by spctool, from JSON (with binary log) and from CSV (without).
for (const format of [0, 1, 2]) {
  const written = file(`new${format}.spc`);
  execFileSync(spctool, ['write', '--format', String(format), '--timestamp', stamp, examplePath, written]);
  compare(`format ${format}, new`, written);

  const csv = writeCsv(`plain${format}.csv`, example.x, example.y);
  const plain = file(`csv${format}.spc`);
  execFileSync(spctool, ['write', '--format', String(format), '--x-unit', 'Nanometers', csv, plain]);
  compare(`format ${format}, from CSV without binary log`, plain, {
    check: (ours) => check(ours[0].description.spectrometerType === 'Unknown', `csv${format}: description`),
  });

  const grown = file(`grown${format}.spc`);
  execFileSync(spctool, ['write', '--format', String(format), '--timestamp', stamp, examplePath, grown]);
  const appended = format === 1 ? others : [others[0], { ...others[0], y: example.y.map((v) => -v) }];
  execFileSync(spctool, ['append', '--format', String(format),
    ...appended.map((s, i) => writeJson(`grown${format}-${i}.json`, s)), grown]);
  compare(`format ${format}, grown by appending`, grown);
}

// Hand-built files.
function mainHeader({ flags = 0, fnpts = 0, first = 0, last = 0, fnsub = 1, flogoff = 0, fwplanes = 0, fwtype = 0 }) {
  const h = Buffer.alloc(512);
  h.writeUInt8(flags, 0);
  h.writeUInt8(0x4B, 1);
  h.writeInt8(-128, 3);
  h.writeUInt32LE(fnpts, 4);
  h.writeDoubleLE(first, 8);
  h.writeDoubleLE(last, 16);
  h.writeUInt32LE(fnsub, 24);
  h.writeUInt8(3, 28); // nanometres
  h.writeUInt8(4, 29); // counts
  h.writeUInt32LE(0x7E832B87, 32);
  h.writeUInt32LE(flogoff, 248);
  h.writeUInt32LE(fwplanes, 316);
  h.writeUInt8(fwtype, 324);
  return h;
}

function subHeader(index, { subnpts = 0, subtime = 0, subwlevel = 0 } = {}) {
  const h = Buffer.alloc(32);
  h.writeInt8(-128, 1);
  h.writeUInt16LE(index, 2);
  h.writeFloatLE(subtime, 4);
  h.writeFloatLE(subtime, 8);
  h.writeUInt32LE(subnpts, 16);
  h.writeFloatLE(subwlevel, 24);
  return h;
}

function floats(values) {
  const b = Buffer.alloc(4 * values.length);
  values.forEach((v, i) => b.writeFloatLE(v, 4 * i));
  return b;
}

function logBlock(text, declaredExtra = 0) {
  const body = Buffer.concat([Buffer.from(text, 'latin1'), Buffer.from([13, 10, 0])]);
  const h = Buffer.alloc(64);
  const size = 64 + body.length + declaredExtra;
  h.writeUInt32LE(size, 0);
  h.writeUInt32LE((size + 4095) & ~4095, 4);
  h.writeUInt32LE(64, 8);
  return Buffer.concat([h, body]);
}

function handBuilt(name, parts) {
  fs.writeFileSync(file(name), Buffer.concat(parts));
  return file(name);
}

compare('no log block', handBuilt('nolog.spc', [
  mainHeader({ fnpts: 5, first: 400, last: 800 }), subHeader(0), floats([1, 2.5, -3, 4e6, 5e-3]),
]));

const lfOnlyOffset = 512 + 12 + 32 + 12;
compare('LF-only log text', handBuilt('lf.spc', [
  mainHeader({ flags: 0x80, fnpts: 3, flogoff: lfOnlyOffset }), floats([400.5, 401.25, 402]), subHeader(0),
  floats([7, 8, 9]), logBlock('MODEL = Model01\nSENSORTEMPERATURE = 5\nAVERAGE = 2\n'),
]), {
  check: (ours) => check(ours[0].sensorTemperature === null && ours[0].acquisition === null &&
    ours[0].description.spectrometerType === 'Unknown', 'LF-only text: nothing read from it'),
});

compare('own X arrays without directory', handBuilt('xyxy.spc', [
  mainHeader({ flags: 0x80 | 0x40 | 0x04, fnpts: 0, fnsub: 3 }),
  subHeader(0, { subnpts: 2 }), floats([1, 2]), floats([10, 20]),
  subHeader(1, { subnpts: 3, subtime: 1.5 }), floats([3, 4, 5.5]), floats([30, 40, 50]),
  subHeader(2, { subnpts: 4, subtime: 3 }), floats([6, 7, 8, 9]), floats([60, 70, 80, 90]),
]));

compare('temperatures as W values', handBuilt('w.spc', [
  mainHeader({ flags: 0x80 | 0x04 | 0x10, fnpts: 2, fnsub: 3, fwplanes: 1, fwtype: 20 }), floats([500, 600]),
  subHeader(0, { subwlevel: 10.5 }), floats([1, 2]),
  subHeader(1, { subwlevel: 11.5, subtime: 60 }), floats([3, 4]),
  subHeader(2, { subwlevel: 12.5, subtime: 120 }), floats([5, 6]),
]), { temperatures: [10.5, 11.5, 12.5] });

compare('log block past the end of the file', handBuilt('past.spc', [
  mainHeader({ fnpts: 3, first: 1, last: 2, flogoff: 512 + 32 + 12 }), subHeader(0), floats([1, 2, 3]),
  logBlock('SENSORTEMPERATURE = 36.5\r\nAVERAGE = 3\r\nINTEGRATIONTIME = 0.5', 5000),
]), {
  check: (ours) => check(ours[0].sensorTemperature === 36.5 && ours[0].acquisition.average === 3,
    'log past the end: its text is read'),
});

if (failures.length > 0) {
  console.error(failures.slice(0, 20).join('\n'));
  process.exit(1);
}
