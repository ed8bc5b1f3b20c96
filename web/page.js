// The page's own script: takes the logs, hands each to a worker of its own, and draws what
// the worker answers. It builds elements and text nodes only, never markup from a text.
'use strict';

const byId = id => document.getElementById(id);
const SVG = 'http://www.w3.org/2000/svg';

let language = (navigator.language || 'en').toLowerCase().startsWith('ru') ? 'ru' : 'en';

// The text `key` of the page's language, {name} filled from `values`; a text that is a
// function takes `values` as its arguments.
function text(key, ...values) {
  const entry = TEXTS[language][key];
  if (typeof entry === 'function') return entry(...values);
  const fill = values[0] || {};
  return entry.replace(/\{(\w+)\}/g, (whole, name) => (name in fill ? String(fill[name]) : whole));
}

// A new element with attributes and children (elements or texts, which become text nodes).
function element(tag, attributes = {}, ...children) {
  const made = tag.startsWith('svg:') ? document.createElementNS(SVG, tag.slice(4))
                                      : document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (name.startsWith('on')) {
      made.addEventListener(name.slice(2), value);
    } else {
      made.setAttribute(name, value === true ? '' : String(value));
    }
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    made.append(typeof child === 'string' || typeof child === 'number'
                    ? document.createTextNode(String(child)) : child);
  }
  return made;
}

function number(n) {
  return n.toLocaleString(language);
}

// ---- The module: compiled once, instantiated in a worker for each log ----

let compiledReader = null;
let workerUrl = null;
let columnKeys = [];

async function loadReader() {
  workerUrl = URL.createObjectURL(
      new Blob([byId('reader-worker').textContent], {type: 'text/javascript'}));
  const base64 = byId('reader-wasm').textContent.trim();
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  compiledReader = await WebAssembly.compile(bytes);
}

// Asks a worker once for the choices of the options.
function loadChoices() {
  return new Promise((resolve, reject) => {
    const worker = new Worker(workerUrl);
    worker.onmessage = event => {
      worker.terminate();
      if (event.data.type === 'choices') resolve(event.data);
      else reject(new Error(event.data.message));
    };
    worker.onerror = event => {
      worker.terminate();
      reject(new Error(event.message));
    };
    worker.postMessage({type: 'choices', module: compiledReader});
  });
}

// ---- Options ----

// The options as the controls hold them, by the name the reading knows them by.
function currentOptions() {
  const options = {};
  for (const control of document.querySelectorAll('[data-option]')) {
    options[control.dataset.option] =
        control.type === 'checkbox' ? (control.checked ? 'on' : '') : control.value;
  }
  return options;
}

function fillChoices(choices) {
  const contest = byId('contest');
  for (const name of choices.contests) contest.append(element('option', {value: name}, name));
  const mode = byId('digital-mode');
  for (const name of choices.modes) mode.append(element('option', {value: name}, name));
}

// ---- Logs ----

const logs = [];
const running = new Set();
const waiting = [];
const MAX_RUNNING = Math.max(1, Math.min(navigator.hardwareConcurrency || 2, 4));

function schedule() {
  while (running.size < MAX_RUNNING && waiting.length > 0) {
    const log = waiting.shift();
    running.add(log);
    log.start();
  }
}

function announce(message) {
  byId('status').textContent = message;
}

function announceProgress() {
  const finished = logs.filter(log => log.state === 'done' || log.state === 'failed').length;
  announce(text('read-logs', finished, logs.length));
}

class Log {
  constructor(file) {
    this.file = file;
    this.section = element('section', {class: 'log', 'data-log': file.name});
    this.worker = null;
    this.reset();
  }

  reset() {
    for (const url of Object.values(this.urls || {})) URL.revokeObjectURL(url);
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.state = 'waiting';
    this.progress = null;
    this.answer = null;
    this.charts = null;
    this.failure = null;
    this.urls = {};
    this.preparing = {};
    this.documentProblem = null;
    this.table = null;
    for (const name of ['data-state', 'data-records', 'data-bad-lines']) {
      this.section.removeAttribute(name);
    }
  }

  read() {
    this.reset();
    running.delete(this);
    const queued = waiting.indexOf(this);
    if (queued >= 0) waiting.splice(queued, 1);
    waiting.push(this);
    this.render();
    schedule();
  }

  start() {
    this.state = 'reading';
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = event => this.receive(event.data);
    this.worker.onerror = event => {
      event.preventDefault();
      this.fail(event.message || 'the worker stopped');
    };
    this.options = currentOptions();
    this.worker.postMessage(
        {type: 'read', module: compiledReader, file: this.file, options: this.options});
    this.render();
  }

  close() {
    this.reset();
    running.delete(this);
    const queued = waiting.indexOf(this);
    if (queued >= 0) waiting.splice(queued, 1);
    logs.splice(logs.indexOf(this), 1);
    this.section.remove();
    schedule();
    announceProgress();
  }

  finish(state) {
    this.state = state;
    running.delete(this);
    this.section.setAttribute('data-state', state);
    schedule();
    announceProgress();
  }

  fail(message) {
    if (this.worker) this.worker.terminate();
    this.worker = null;  // its memory goes with it, however much the log took
    this.failure = message;
    this.state = 'failed';
    this.render();
    this.finish('failed');
  }

  receive(message) {
    switch (message.type) {
      case 'progress':
        this.progress = message;
        this.updateProgress();
        break;
      case 'read': {
        this.answer = message;
        columnKeys = message.columns;
        const summary = message.summary;
        this.section.setAttribute('data-records', summary.records);
        this.section.setAttribute('data-bad-lines', summary.badLines);
        if (summary.records > 0) this.table = new RecordTable(this, summary.records);
        this.state = summary.hasDocument ? 'done' : 'failed';
        this.render();
        this.finish(this.state);
        break;
      }
      case 'charts':
        this.charts = message;
        this.render();
        break;
      case 'rows':
        if (this.table) this.table.receive(message);
        break;
      case 'document': {
        this.preparing[message.kind] = false;
        this.urls[message.kind] = URL.createObjectURL(message.blob);
        this.render();
        this.section.querySelector(`a[data-kind="${message.kind}"]`).click();
        break;
      }
      case 'failed':
        if (message.during === 'document') {
          this.preparing[message.kind] = false;
          this.documentProblem = message;
          this.render();
        } else {
          this.fail(message.message);
        }
        break;
    }
  }

  updateProgress() {
    const bar = this.section.querySelector('progress');
    if (!bar || !this.progress) return;
    const {pass, bytes, total} = this.progress;
    bar.value = total > 0 ? bytes / total : 1;
    this.section.querySelector('.progress-label').textContent = text('reading-pass', pass);
  }

  // A link that gets its document when first used: the worker makes it then.
  downloadLink(kind, name, label) {
    return element('a', {
      'download': name,
      'href': this.urls[kind] || '#',
      'data-kind': kind,
      'class': 'download',
      'onclick': event => {
        if (this.urls[kind]) return;
        event.preventDefault();
        if (this.preparing[kind] || !this.worker) return;
        this.preparing[kind] = true;
        this.documentProblem = null;
        this.render();
        this.worker.postMessage({type: 'document', kind});
      },
    }, label);
  }

  render() {
    const name = this.file.name;
    const parts = [];
    parts.push(element('header', {class: 'log-header'},
        element('h2', {}, name),
        this.state === 'done' || this.state === 'failed'
            ? element('span', {class: `state state-${this.state}`}, text(`state-${this.state}`))
            : null,
        element('button', {type: 'button', class: 'close', 'aria-label': text('close-log', {name}),
                           onclick: () => this.close()}, text('close'))));
    if (this.state === 'waiting' || this.state === 'reading') {
      parts.push(element('div', {class: 'progress'},
          element('progress', {max: 1, 'aria-label': text('reading')}),
          element('span', {class: 'progress-label'}, text('reading'))));
    }
    if (this.failure !== null) {
      parts.push(element('p', {class: 'reason', role: 'alert'},
                         text('failed', {message: this.failure})));
    }
    const answer = this.answer;
    if (answer) parts.push(...this.renderAnswer(answer));
    this.section.replaceChildren(...parts);
    this.updateProgress();
  }

  renderAnswer(answer) {
    const summary = answer.summary;
    const parts = [];
    if (!summary.hasDocument) {
      // As the command line says it: bad lines not skipped, or no line to write.
      const skipped = this.options['skip-bad-lines'] !== '';
      parts.push(element('p', {class: 'reason'},
          skipped ? text('no-contact-no-document', summary.contactLines, summary.whyNoContact)
                  : text('bad-lines-no-document', summary.badLines)));
    }
    if (answer.notices.length > 0) {
      parts.push(element('ul', {class: 'notices'},
          answer.notices.map(key => element('li', {}, text(`notice-${key}`)))));
    }
    const fact = (key, value, extra) =>
        element('div', {class: extra}, element('dt', {}, text(key)), element('dd', {}, value));
    parts.push(element('dl', {class: 'summary'},
        fact('station-call', summary.stationCall || '—'),
        fact('contest-read', summary.contest || text('contest-unknown')),
        fact('contact-lines', number(summary.contactLines)),
        fact('records', number(summary.records)),
        fact('bad-lines', number(summary.badLines), summary.badLines > 0 ? 'has-bad-lines' : '')));

    const downloads = element('div', {class: 'downloads'});
    if (summary.hasDocument) {
      downloads.append(this.downloadLink('cabrillo', summary.documentName,
                                         text('download', {name: summary.documentName})));
    }
    downloads.append(element('span', {class: 'columns-download'},
        this.downloadLink('columns', 'U.adi', text('download-columns')),
        element('small', {}, text('download-columns-hint'))));
    for (const [kind, busy] of Object.entries(this.preparing)) {
      if (!busy) continue;
      const file = kind === 'columns' ? 'U.adi' : summary.documentName;
      downloads.append(element('span', {class: 'preparing', role: 'status'},
                               text('preparing', {name: file})));
    }
    if (this.documentProblem) {
      const file = this.documentProblem.kind === 'columns' ? 'U.adi' : summary.documentName;
      downloads.append(element('p', {class: 'reason', role: 'alert'},
          text('document-failed', {name: file, message: this.documentProblem.message})));
    }
    parts.push(downloads);

    if (answer.badLines.length > 0) {
      parts.push(element('div', {class: 'bad-lines'},
          element('h3', {}, text('bad-lines-heading')),
          element('div', {class: 'scroll'},
              element('table', {},
                  element('thead', {}, element('tr', {},
                      element('th', {scope: 'col'}, text('bad-line-number')),
                      element('th', {scope: 'col'}, text('bad-line-problem')),
                      element('th', {scope: 'col'}, text('bad-line-text')))),
                  element('tbody', {}, answer.badLines.map(bad => element('tr', {},
                      element('td', {class: 'number'}, bad.number),
                      element('td', {class: 'problem'}, bad.message),
                      element('td', {}, element('code', {}, bad.line))))))),
          summary.badLines > answer.badLines.length
              ? element('p', {}, text('more-bad-lines', summary.badLines - answer.badLines.length))
              : null));
    }
    if (summary.records > 0 && this.charts) {
      parts.push(element('div', {class: 'charts'},
                         bandModeChart(this.charts.bandModes), timelineChart(this.charts.timeline)));
    }
    parts.push(element('h3', {}, text('records-heading')));
    if (this.table) {
      parts.push(element('p', {class: 'hint'}, text('records-hint')));
      this.table.relabel();
      parts.push(this.table.box);
    } else {
      parts.push(element('p', {}, text('no-records')));
    }
    return parts;
  }
}

// ---- The table of records: only the rows in view exist, asked of the worker as needed ----

const ROW_HEIGHT = 26;  // pixels; the style sheet gives every row this height
const ROWS_AHEAD = 40;

class RecordTable {
  constructor(log, count) {
    this.log = log;
    this.count = count;
    this.rows = new Map();
    this.sort = null;  // {column, descending}
    this.generation = 0;
    this.requested = null;
    this.headings = columnKeys.map((key, column) => {
      const button = element('button', {type: 'button', onclick: () => this.sortBy(column)});
      return element('th', {scope: 'col', class: `column-${key}`}, button);
    });
    this.body = element('tbody');
    this.table = element('table', {'aria-rowcount': count + 1},
        element('thead', {}, element('tr', {'aria-rowindex': 1}, this.headings)), this.body);
    this.box = element('div', {class: 'records', tabindex: 0, role: 'region',
                               onscroll: () => this.draw()}, this.table);
    this.relabel();
    this.draw();
  }

  relabel() {
    this.box.setAttribute('aria-label', text('records-heading'));
    columnKeys.forEach((key, column) => {
      const th = this.headings[column];
      th.firstChild.textContent = text(`column-${key}`);
      if (this.sort && this.sort.column === column) {
        th.setAttribute('aria-sort', this.sort.descending ? 'descending' : 'ascending');
      } else {
        th.removeAttribute('aria-sort');
      }
    });
  }

  sortBy(column) {
    const descending = this.sort !== null && this.sort.column === column && !this.sort.descending;
    this.sort = {column, descending};
    this.generation += 1;
    this.rows.clear();
    this.requested = null;
    this.relabel();
    this.draw(true);
  }

  // The rows in view and some around them.
  window() {
    const first = Math.max(0, Math.floor(this.box.scrollTop / ROW_HEIGHT) - ROWS_AHEAD);
    const shown = Math.ceil((this.box.clientHeight || 600) / ROW_HEIGHT);
    return [first, Math.min(this.count, first + shown + 2 * ROWS_AHEAD)];
  }

  draw(sortChanged = false) {
    const [first, last] = this.window();
    let missing = false;
    for (let row = first; row < last; row++) {
      if (!this.rows.has(row)) missing = true;
    }
    const wanted = `${this.generation}:${first}:${last}`;
    if ((missing || sortChanged) && this.log.worker && this.requested !== wanted) {
      this.requested = wanted;
      this.log.worker.postMessage({
        type: 'rows', request: this.generation, from: first, count: last - first,
        columns: columnKeys.length, sort: sortChanged ? this.sort : null,
      });
    }
    for (const row of this.rows.keys()) {
      if (row < first - 4 * ROWS_AHEAD || row >= last + 4 * ROWS_AHEAD) this.rows.delete(row);
    }
    // Rows out of view are stood for by two spacers of their height.
    const spacer = rows => {
      const cell = element('td', {colspan: columnKeys.length});
      cell.style.height = `${rows * ROW_HEIGHT}px`;
      return element('tr', {class: 'spacer', 'aria-hidden': 'true'}, cell);
    };
    const trs = [spacer(first)];
    for (let row = first; row < last; row++) {
      const cells = this.rows.get(row) || columnKeys.map(() => '');
      trs.push(element('tr', {'aria-rowindex': row + 2}, cells.map(cell => element('td', {}, cell))));
    }
    trs.push(spacer(this.count - last));
    this.body.replaceChildren(...trs);
  }

  receive(message) {
    if (message.request !== this.generation) return;
    message.rows.forEach((cells, i) => this.rows.set(message.from + i, cells));
    this.draw();
  }
}

// ---- Pictures: drawn from the counts the reading made ----

const MODE_COLOURS = ['#2f6db5', '#d9822b', '#3a9a5b', '#a04b9c', '#c23b3b', '#6b7a8f'];

function bandModeChart(counts) {
  const modes = [...new Set(counts.map(count => count.mode))];
  const most = Math.max(1, ...counts.map(count => count.contacts));
  const rowHeight = 22;
  const width = 460;
  const labelWidth = 130;
  const height = counts.length * rowHeight + 8;
  const svg = element('svg:svg', {viewBox: `0 0 ${width} ${height}`, role: 'img',
                                  'aria-label': text('chart-band-mode'), class: 'chart'});
  counts.forEach((count, i) => {
    const y = 4 + i * rowHeight;
    const barWidth = Math.max(1, (width - labelWidth - 70) * count.contacts / most);
    const label = `${count.band} ${count.mode}`;
    svg.append(
        element('svg:text', {x: labelWidth - 8, y: y + 15, 'text-anchor': 'end'}, label),
        element('svg:rect', {x: labelWidth, y: y + 3, width: barWidth, height: rowHeight - 6,
                             fill: MODE_COLOURS[modes.indexOf(count.mode) % MODE_COLOURS.length]},
                element('svg:title', {}, text('chart-bar', {label, count: number(count.contacts)}))),
        element('svg:text', {x: labelWidth + barWidth + 6, y: y + 15}, number(count.contacts)));
  });
  return element('figure', {}, element('figcaption', {}, text('chart-band-mode')), svg);
}

function timelineChart(timeline) {
  const daily = timeline.stepHours === 24;
  const caption = text(daily ? 'chart-days' : 'chart-hours');
  if (timeline.contacts.length === 0) {
    return element('figure', {}, element('figcaption', {}, caption),
                   element('p', {}, text('chart-too-long')));
  }
  const width = 720;
  const height = 200;
  const bottom = 24;
  const left = 44;
  const steps = timeline.contacts.length;
  const most = Math.max(1, ...timeline.contacts);
  const step = Math.min(24, (width - left - 4) / steps);
  const svg = element('svg:svg', {viewBox: `0 0 ${width} ${height}`, role: 'img',
                                  'aria-label': caption, class: 'chart'});
  const plot = height - bottom - 8;
  svg.append(
      element('svg:line', {x1: left, y1: 8 + plot, x2: width - 4, y2: 8 + plot, class: 'axis'}),
      element('svg:text', {x: left - 6, y: 16, 'text-anchor': 'end'}, number(most)),
      element('svg:text', {x: left - 6, y: 8 + plot, 'text-anchor': 'end'}, '0'));
  // Marks at days (weeks, when the steps are days) and, where there is room, at every
  // sixth hour; each labelled where its label can be read.
  const hourMs = 3600 * 1000;
  const startMs = timeline.startHour * hourMs;
  const markSteps = daily ? 7 : [6, 12, 24].find(hours => hours * step >= 34) || 24;
  const labelEvery = Math.max(1, Math.ceil(40 / (step * markSteps)));
  for (let i = 0; i < steps; i++) {
    const at = new Date(startMs + i * timeline.stepHours * hourMs).toISOString();
    const x = left + i * step;
    const hour = (timeline.startHour + i) % 24;
    const isMark = daily ? i % markSteps === 0 : hour % markSteps === 0;
    if (isMark) {
      svg.append(element('svg:line', {x1: x, y1: 8 + plot, x2: x, y2: 12 + plot, class: 'axis'}));
      const count = daily ? i / markSteps : Math.floor((timeline.startHour + i) / markSteps);
      if (count % labelEvery === 0) {
        const label = daily || hour === 0 ? at.slice(5, 10) : at.slice(11, 16);
        svg.append(element('svg:text', {x, y: height - 6, 'text-anchor': 'middle'}, label));
      }
    }
    const contacts = timeline.contacts[i];
    if (contacts === 0) continue;
    const barHeight = Math.max(1, plot * contacts / most);
    const label = daily ? at.slice(0, 10) : `${at.slice(0, 10)} ${at.slice(11, 16)}`;
    svg.append(element('svg:rect', {x: x + step * 0.1, y: 8 + plot - barHeight,
                                    width: Math.max(0.5, step * 0.8), height: barHeight,
                                    class: 'bar'},
                       element('svg:title', {}, text('chart-bar', {label, count: number(contacts)}))));
  }
  return element('figure', {}, element('figcaption', {}, caption), svg);
}

// ---- The page ----

function addFiles(files) {
  for (const file of files) {
    const same = logs.find(log => log.file.name === file.name);
    if (same) same.close();
    const log = new Log(file);
    logs.push(log);
    byId('read-logs').append(log.section);
    log.read();
  }
  announceProgress();
}

function readAgain() {
  for (const log of logs) log.read();
  announceProgress();
}

function applyLanguage() {
  document.documentElement.lang = language;
  document.title = text('page-title');
  for (const node of document.querySelectorAll('[data-text]')) {
    node.textContent = text(node.dataset.text);
  }
  byId('language').value = language;
  for (const log of logs) log.render();
}

async function main() {
  applyLanguage();
  byId('language').addEventListener('change', event => {
    language = event.target.value;
    applyLanguage();
  });
  announce(text('starting'));
  await loadReader();
  fillChoices(await loadChoices());
  byId('logs').addEventListener('change', event => {
    addFiles([...event.target.files]);
    event.target.value = '';
  });
  for (const control of document.querySelectorAll('[data-option]')) {
    control.addEventListener('change', readAgain);
  }
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', event => {
    if (event.relatedTarget === null) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    if (event.dataTransfer && event.dataTransfer.files.length > 0) {
      addFiles([...event.dataTransfer.files]);
    }
  });
  byId('controls').disabled = false;
  document.body.setAttribute('data-ready', '');
  announce(text('ready'));
}

main().catch(error => announce(error.message));
