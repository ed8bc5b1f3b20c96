// Re-reads ADIF documents with tcadif, strictly: every field tag's declared length, every
// header field and every record as tcadif checks them (types, enumerations, required
// fields), and no field that neither ADIF nor our own list knows.
'use strict';

const fs = require('fs');
const { Field, Header, QSO } = require('tcadif');

// Written by the converter though tcadif has no definition for them.
const OUR_FIELDS = new Set([
  'RDA', // the Russian district, written as the window writes it
]);

const knownQsoFields = new Set(QSO.defs.map(def => def.fieldName));
const knownHeaderFields = new Set(Header.defs.map(def => def.fieldName));

function isKnown(name, known) {
  return known.has(name) || OUR_FIELDS.has(name) || name.startsWith('APP_');
}

// The problems of one document, each a line naming the file, the record and the field.
function check(file) {
  // One character a byte, so that tcadif's lengths count bytes as ADIF's do.
  let text = fs.readFileSync(file, 'latin1');
  const problems = [];
  let fields = [];
  let records = 0;
  let sawHeader = false;
  let place = 'header';
  for (;;) {
    const field = Field.parse(text);
    if (field === null) break;
    const rest = text.slice(field.bytesConsumed);
    // A true length leaves only blanks before the next tag.
    const gap = rest.slice(0, rest.indexOf('<') < 0 ? rest.length : rest.indexOf('<'));
    if (!/^\s*$/.test(gap)) {
      problems.push(`${file}: ${place}, field ${field.fieldName}: its declared length ` +
                    `${field.dataLength} leaves ${JSON.stringify(gap.slice(0, 20))} after the value`);
    }
    text = rest;
    if (field.fieldName === 'EOH' || field.fieldName === 'EOR') {
      const block = Object.fromEntries(fields);
      const known = field.fieldName === 'EOH' ? knownHeaderFields : knownQsoFields;
      for (const [name] of fields) {
        if (!isKnown(name, known)) problems.push(`${file}: ${place}, field ${name}: unknown field`);
      }
      try {
        if (field.fieldName === 'EOH') new Header(block); else new QSO(block);
      } catch (error) {
        const where = error.field ? `field ${error.field} ${JSON.stringify(error.value)}` : 'record';
        problems.push(`${file}: ${place}, ${where}: ${error.message}`);
      }
      if (field.fieldName === 'EOH') {
        if (sawHeader || records > 0) problems.push(`${file}: ${place}: a header after the first`);
        sawHeader = true;
      } else {
        ++records;
      }
      fields = [];
      place = `record ${records + 1}`;
    } else {
      fields.push(field.toEntry());
    }
  }
  if (!sawHeader) problems.push(`${file}: no <EOH>`);
  if (fields.length > 0 || text.includes('<')) {
    problems.push(`${file}: ${place}: text after the last record that is no whole record`);
  }
  return { problems, records };
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: node check_adif.js DOCUMENT...');
  process.exit(2);
}
let failed = false;
let records = 0;
for (const file of files) {
  const result = check(file);
  records += result.records;
  for (const problem of result.problems) console.error(problem);
  if (result.problems.length > 0) failed = true;
}
console.log(`${files.length} documents, ${records} records read by tcadif` +
            (failed ? '; problems above' : ', all valid'));
process.exit(failed ? 1 : 0);
