// Re-reads ADIF documents with tcadif, strictly: every field tag's declared length, every
// header field and every record as tcadif checks them (types, enumerations, required
// fields), and no field that ADIF does not know, unless it is an application's own
// (APP_...) or the document's header declares it (USERDEFn).
'use strict';

const fs = require('fs');
const { Field, Header, QSO } = require('tcadif');

const knownQsoFields = new Set(QSO.defs.map(def => def.fieldName));
const knownHeaderFields = new Set(Header.defs.map(def => def.fieldName));

function isKnown(name, known, userFields) {
  return known.has(name) || userFields.has(name) || name.startsWith('APP_');
}

// The name that a USERDEFn header field declares ("RDA", or "NAME,{A,B}" and
// "NAME,{1:9}" with an enumeration or a range), or a problem with it, by ADIF's rules:
// no ADIF field's name, no comma, colon, angle or curly bracket, no blank at either end.
function userField(value) {
  const name = value.split(',')[0];
  if (name === '' || /[,:<>{}]/.test(name) || name !== name.trim()) {
    return { problem: `declares the malformed name ${JSON.stringify(name)}` };
  }
  if (knownQsoFields.has(name.toUpperCase()) || knownHeaderFields.has(name.toUpperCase())) {
    return { problem: `declares ${name}, which is an ADIF field` };
  }
  return { name: name.toUpperCase() };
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
  const userFields = new Set();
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
    if (!sawHeader && /^USERDEF[1-9][0-9]*$/.test(field.fieldName)) {
      const declared = userField(field.data ?? '');
      if (declared.problem) {
        problems.push(`${file}: ${place}, field ${field.fieldName}: ${declared.problem}`);
      } else {
        userFields.add(declared.name);
      }
      continue;
    }
    if (field.fieldName === 'EOH' || field.fieldName === 'EOR') {
      const block = Object.fromEntries(fields);
      const known = field.fieldName === 'EOH' ? knownHeaderFields : knownQsoFields;
      for (const [name, value] of fields) {
        if (!isKnown(name, known, userFields)) {
          problems.push(`${file}: ${place}, field ${name}: unknown field`);
        } else if (userFields.has(name) && !/^[ -~]*$/.test(value ?? '')) {
          problems.push(`${file}: ${place}, field ${name}: not an ADIF string`);
        }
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
