// Parses an SPC file that spctool wrote with the independent reader spc-parser and holds what it reads
// against the spectrum that spctool itself loads back from the file.
// Usage: node compare.js FILE.spc OURS.json EXPECTED_ISO_DATE
'use strict';

const fs = require('node:fs');
const { parse } = require('spc-parser');

const [file, oursFile, expectedDate] = process.argv.slice(2);
const ours = JSON.parse(fs.readFileSync(oursFile, 'utf8'));
const parsed = parse(fs.readFileSync(file));

// The axis texts that the reader gives the codes this plug-in writes for its units.
const xUnitTexts = {
  Pixel: 'Diode Number',
  Meters: 'Meters (m)',
  Nanometers: 'Nanometers (nm)',
  Wavenumber: 'Wavenumber (cm-1)',
  Ramanshift: 'Wavenumber (cm-1)',
};
const yUnitTexts = {
  Counts: 'Counts',
  CountsPerSecond: 'Arbitrary Intensity',
  Transmittance: 'Transmission',
  Reflectance: 'Reflectance',
  Absorbance: 'Absorbance',
  KubelkaMunk: 'Kubelka-Monk',
  Percent: 'Percent',
};

const failures = [];
function check(condition, what) {
  if (!condition) {
    failures.push(what);
  }
}

const { meta, spectra } = parsed;
check(spectra.length === 1, `one spectrum, not ${spectra.length}`);
check(meta.xUnitsType === xUnitTexts[ours.xUnit], `x unit ${meta.xUnitsType} for ${ours.xUnit}`);
check(meta.yUnitsType === yUnitTexts[ours.yUnit], `y unit ${meta.yUnitsType} for ${ours.yUnit}`);
check(meta.date === expectedDate, `date ${meta.date}, expected ${expectedDate}`);
check(meta.memo === ours.context.description.trim(), `comment "${meta.memo}"`);
check(meta.sourceInstrumentDescription === ours.description.spectrometerType.slice(0, 8),
  `source "${meta.sourceInstrumentDescription}"`);
check(parsed.logs && parsed.logs.text.includes(`MODEL = ${ours.description.spectrometerType}`), 'log text');

const x = spectra[0].variables.x.data;
const y = spectra[0].variables.y.data;
check(x.length === ours.x.length && y.length === ours.y.length, `${x.length} points, not ${ours.x.length}`);
const evenlySpaced = !meta.parameters.xy;
for (let i = 0; i < Math.min(x.length, ours.x.length); i++) {
  // Explicit X values are stored as floats; evenly spaced ones are computed from the two ends.
  const xOk = evenlySpaced ? Math.abs(x[i] - ours.x[i]) <= 1e-9 * Math.abs(ours.x[i])
                           : x[i] === Math.fround(ours.x[i]);
  check(xOk, `x[${i}] ${x[i]}, ours ${ours.x[i]}`);
  check(y[i] === Math.fround(ours.y[i]), `y[${i}] ${y[i]}, ours ${ours.y[i]}`);
}

if (failures.length > 0) {
  console.error(`${file}:\n  ${failures.slice(0, 20).join('\n  ')}`);
  process.exit(1);
}
console.log(`${file}: ${x.length} points, ${meta.xUnitsType}, ${meta.yUnitsType}, ${meta.date} agree`);
