// The page's worker: reads one log with the C++ module (createReader, put ahead of this
// script when the page is built) and answers the page's questions about it. It moves
// bytes only; every reading, order and count comes from the module.
'use strict';

let reader = null;  // the module instance
let file = null;    // the log, a File
const PROGRESS_EVERY_MS = 100;

// Texts from the module are UTF-8, or the bytes of a log in another code page: Russian
// loggers write Windows-1251.
const utf8 = new TextDecoder('utf-8', {fatal: true});
const cp1251 = new TextDecoder('windows-1251');
function decode(bytes) {
  try {
    return utf8.decode(bytes);
  } catch (error) {
    return cp1251.decode(bytes);
  }
}

// The answer of the module's last call, as texts.
function cells() {
  const start = reader._tv_cells();
  const end = start + reader._tv_cells_size();
  const heap = reader.HEAPU8;
  const texts = [];
  for (let at = start; at < end;) {
    const size = heap[at] | heap[at + 1] << 8 | heap[at + 2] << 16 | heap[at + 3] << 24;
    texts.push(decode(heap.subarray(at + 4, at + 4 + size)));
    at += 4 + size;
  }
  return texts;
}

// Calls the module's function `name`; its answer as texts, or an Error with its message.
function call(name, types, args) {
  if (reader.ccall(name, 'number', types, args) !== 0) {
    throw new Error(reader.UTF8ToString(reader._tv_error()));
  }
  return cells();
}

async function start(module) {
  reader = await createReader({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then(instance => done(instance));
      return {};
    },
  });
  // Bytes of the log for the module: a slice of the File, read synchronously (workers
  // may), so that a log of any size is read in pieces.
  const fileReader = new FileReaderSync();
  let pass = 0;
  let lastReport = 0;
  reader.readLogBytes = (offset, size) => {
    if (offset === 0) pass += 1;
    const bytes = new Uint8Array(fileReader.readAsArrayBuffer(file.slice(offset, offset + size)));
    const now = Date.now();
    if (now - lastReport >= PROGRESS_EVERY_MS) {
      lastReport = now;
      postMessage({type: 'progress', pass, bytes: offset + bytes.length, total: file.size});
    }
    return bytes;
  };
}

// The document that the module hands over in pieces, as a Blob.
function documentBlob(name) {
  const parts = [];
  reader.takeBytes = bytes => parts.push(bytes);
  try {
    call(name, [], []);
  } finally {
    reader.takeBytes = null;
  }
  return new Blob(parts, {type: 'application/octet-stream'});
}

const BAD_LINES_SHOWN = 1000;

function read(message) {
  file = message.file;
  for (const [name, value] of Object.entries(message.options)) {
    call('tv_set_option', ['string', 'string'], [name, value]);
  }
  call('tv_read', ['string'], [file.name]);
  const [contactLines, records, badLines, contest, stationCall, hasDocument, documentName,
         whyNoContact, ...notices] = call('tv_summary', [], []);
  const bad = call('tv_bad_lines', ['number', 'number'], [0, BAD_LINES_SHOWN]);
  const badShown = [];
  for (let i = 0; i < bad.length; i += 3) {
    badShown.push({number: bad[i], message: bad[i + 1], line: bad[i + 2]});
  }
  postMessage({
    type: 'read',
    summary: {
      contactLines: Number(contactLines),
      records: Number(records),
      badLines: Number(badLines),
      contest,
      stationCall,
      hasDocument: hasDocument === '1',
      documentName,
      whyNoContact,
    },
    notices,
    badLines: badShown,
    columns: call('tv_columns', [], []),
  });
  // The pictures' counts take another look at every record: the log shows as read first.
  const charts = call('tv_charts', [], []);
  const bandModeCount = Number(charts[0]);
  const bandModes = [];
  for (let i = 0; i < bandModeCount; i++) {
    const at = 1 + 3 * i;
    bandModes.push({band: charts[at], mode: charts[at + 1], contacts: Number(charts[at + 2])});
  }
  const rest = charts.slice(1 + 3 * bandModeCount);
  postMessage({
    type: 'charts',
    bandModes,
    timeline: {
      startHour: Number(rest[0]),
      stepHours: Number(rest[1]),
      contacts: rest.slice(2).map(Number),
    },
  });
}

function rows(message) {
  if (message.sort) {
    call('tv_sort', ['number', 'number'], [message.sort.column, message.sort.descending ? 1 : 0]);
  }
  const texts = call('tv_rows', ['number', 'number'], [message.from, message.count]);
  const columns = message.columns;
  const answer = [];
  for (let i = 0; i < texts.length; i += columns) answer.push(texts.slice(i, i + columns));
  postMessage({type: 'rows', request: message.request, from: message.from, rows: answer});
}

onmessage = async event => {
  const message = event.data;
  try {
    switch (message.type) {
      case 'choices': {
        await start(message.module);
        const texts = call('tv_choices', [], []);
        const contests = texts.slice(1, 1 + Number(texts[0]));
        const modes = texts.slice(2 + contests.length);
        postMessage({type: 'choices', contests, modes});
        break;
      }
      case 'read':
        await start(message.module);
        read(message);
        break;
      case 'rows':
        rows(message);
        break;
      case 'document': {
        const blob = documentBlob(message.kind === 'columns' ? 'tv_columns_document' : 'tv_document');
        postMessage({type: 'document', kind: message.kind, blob});
        break;
      }
    }
  } catch (error) {
    postMessage({type: 'failed', during: message.type, kind: message.kind, message: error.message});
  }
};
