// Grows SPC files with `spctool append` in every spectrum format, in place and through a safe copy, and
// lets the independent reader spc-parser read them: every sub-file must hold the X and Y values, the Z time
// and the temperature of the spectrum appended as it, in order.
// Usage: node append_interop.js SPCTOOL EXAMPLE.json WORK_DIR
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { parse } = require('spc-parser');

const [spctool, examplePath, workDir] = process.argv.slice(2);
const example = JSON.parse(fs.readFileSync(examplePath, 'utf8'));
fs.rmSync(workDir, { recursive: true, force: true });
fs.mkdirSync(workDir, { recursive: true });

const firstTime = Date.UTC(2024, 2, 5, 14, 7, 0, 0);
// The time-stamp text of a moment some seconds after the first spectrum.
function stamp(seconds) {
  const t = new Date(firstTime + seconds * 1000);
  const two = (v) => String(v).padStart(2, '0');
  return `${t.getUTCFullYear()}-${two(t.getUTCMonth() + 1)}-${two(t.getUTCDate())}_${two(t.getUTCHours())}-` +
    `${two(t.getUTCMinutes())}-${two(t.getUTCSeconds())}-${String(t.getUTCMilliseconds()).padStart(3, '0')}`;
}

function spectrum(seconds, temperature, x, y) {
  return { ...example, x, y, sensorTemperature: temperature,
    context: { ...example.context, timestamp: stamp(seconds) } };
}

function writeJson(name, value) {
  const file = path.join(workDir, name);
  fs.writeFileSync(file, JSON.stringify(value));
  return file;
}

const failures = [];
function check(condition, what) {
  if (!condition) {
    failures.push(what);
  }
}
const sameFloat = (a, b) => (Number.isNaN(b) ? Number.isNaN(a) : a === Math.fround(b));

for (const { format, safe } of [
  { format: 0, safe: false }, { format: 1, safe: false }, { format: 2, safe: false }, { format: 1, safe: true },
]) {
  const name = `format${format}${safe ? '-safe' : ''}`;
  const n = example.x.length;
  const shorter = Math.floor(n / 2);
  const expected = [
    spectrum(0, example.sensorTemperature, example.x, example.y),
    spectrum(90.5, 30.25, example.x, example.y.map((v) => 2 * v + 0.125)),
    // Own X arrays may hold another number of points; a common axis must keep its ends.
    format === 1
      ? spectrum(-12.25, null, example.x.slice(0, shorter).map((v) => v + 0.5), example.y.slice(0, shorter))
      : spectrum(-12.25, null, example.x, example.y.map((v) => -v)),
  ];
  const target = path.join(workDir, `${name}.spc`);
  execFileSync(spctool, ['write', '--format', String(format), '--timestamp', stamp(0),
    writeJson(`${name}-0.json`, expected[0]), target]);
  execFileSync(spctool, ['append', '--format', String(format), ...(safe ? ['--safe'] : []),
    writeJson(`${name}-1.json`, expected[1]), writeJson(`${name}-2.json`, expected[2]), target]);

  const { meta, spectra, logs } = parse(fs.readFileSync(target));
  check(meta.spectra === expected.length && spectra.length === expected.length,
    `${name}: ${spectra.length} sub-files`);
  check(meta.parameters.multiFile && meta.parameters.xy === (format !== 0) &&
    meta.parameters.xyxy === (format === 1), `${name}: flags`);
  // spc-parser reads the log block header where the last sub-file ends, not at flogoff; with own X arrays
  // the sub-file directory lies there, so only the files without one have their log text read.
  check(format === 1 || logs.text.includes(`MODEL = ${example.description.spectrometerType}`),
    `${name}: log text`);
  spectra.forEach((sub, i) => {
    const ours = expected[i];
    const x = sub.variables.x.data;
    const y = sub.variables.y.data;
    check(sub.meta.indexNumber === i, `${name}[${i}]: index ${sub.meta.indexNumber}`);
    check(sub.meta.startingZ === [0, 90.5, -12.25][i], `${name}[${i}]: Z ${sub.meta.startingZ}`);
    check(sameFloat(sub.meta.wAxisValue, ours.sensorTemperature ?? NaN), `${name}[${i}]: W ${sub.meta.wAxisValue}`);
    check(x.length === ours.x.length && y.length === ours.y.length, `${name}[${i}]: ${x.length} points`);
    for (let j = 0; j < Math.min(x.length, ours.x.length); j++) {
      // Evenly spaced X is computed from the two ends that the file keeps.
      const xOk = format === 0 ? Math.abs(x[j] - ours.x[j]) <= 1e-9 * Math.abs(ours.x[j])
                               : sameFloat(x[j], ours.x[j]);
      check(xOk, `${name}[${i}]: x[${j}] ${x[j]}, ours ${ours.x[j]}`);
      check(sameFloat(y[j], ours.y[j]), `${name}[${i}]: y[${j}] ${y[j]}, ours ${ours.y[j]}`);
    }
  });
  console.log(`${name}: ${spectra.length} sub-files read`);
}

if (failures.length > 0) {
  console.error(failures.slice(0, 20).join('\n'));
  process.exit(1);
}
