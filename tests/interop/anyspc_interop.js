// Reads every SPC file of other programs in the foreign data folder with `spctool load-all` and holds
// the X and Y values against those that the independent reader spc-parser reads from the same bytes.
// Usage: node anyspc_interop.js SPCTOOL FOREIGN_DIR
//
// Where the two readers part, the file's bytes decide:
// - spc-parser turns a spectrum whose X values fall (first X above the last) around so that they rise; we
//   keep the file's order, so our values are compared reversed. The arrays are the same.
// - 4d_map.spc declares integer Y (fexp 0, subexp 0) although its words would pass for floats of a
//   spectrum too: read as floats they span 1.7e-28 to 3.7e37, as integers scaled by 2^-32 they are a
//   smooth Log(1/R) curve from 0.07 to 0.50. Both readers take the integers.
// - m_xyxy.spc has a directory whose first entry points at a copy of sub-file 0 behind the last sub-file
//   (16 bytes longer, with a garbage Z value); spc-parser reads the sub-files one behind the other, we
//   follow the directory. The values of the copy are those of the original, so both agree.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { parse } = require('spc-parser');

const [spctool, foreignDir] = process.argv.slice(2);
const failures = [];
function check(condition, what) {
  if (!condition) {
    failures.push(what);
  }
}

const files = fs.readdirSync(foreignDir).filter((f) => /\.spc$/i.test(f)).sort();
check(files.length > 0, `no SPC files in ${foreignDir}`);
for (const name of files) {
  const file = path.join(foreignDir, name);
  const ours = JSON.parse(execFileSync(spctool, ['load-all', file],
    { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] }).toString());
  const theirs = parse(fs.readFileSync(file)).spectra;
  check(ours.length === theirs.length, `${name}: ${ours.length} sub-files, spc-parser ${theirs.length}`);
  theirs.forEach((sub, i) => {
    const x = sub.variables.x.data;
    const y = sub.variables.y.data;
    const mine = ours[i] || { x: [], y: [] };
    const falling = mine.x.length > 1 && mine.x[0] > mine.x[mine.x.length - 1];
    const mx = falling ? [...mine.x].reverse() : mine.x;
    const my = falling ? [...mine.y].reverse() : mine.y;
    check(mx.length === x.length && my.length === y.length,
      `${name}[${i}]: ${my.length} points, spc-parser ${y.length}`);
    for (let j = 0; j < Math.min(x.length, mx.length); j++) {
      // Evenly spaced X is computed from the two ends by both readers; stored values are the same floats.
      check(Math.abs(x[j] - mx[j]) <= 1e-9 * Math.max(1, Math.abs(x[j])),
        `${name}[${i}]: x[${j}] ${mx[j]}, spc-parser ${x[j]}`);
      check(y[j] === my[j], `${name}[${i}]: y[${j}] ${my[j]}, spc-parser ${y[j]}`);
    }
  });
  console.log(`${name}: ${ours.length} sub-files agree`);
}

if (failures.length > 0) {
  console.error(failures.slice(0, 20).join('\n'));
  process.exit(1);
}
