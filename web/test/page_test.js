// Tests of the page in Debian's Chromium, opened from the disk: logs through the file input
// and by dropping, every document against tarvimek-convert's bytes, bad lines, options,
// bad input, the table, the languages, and that nothing is ever fetched.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, afterEach, test} = require('node:test');
const {
  assertStrictAdif, Browser, choose, cleanUp, commandLineBadLines, commandLineDocument, download, finished,
  fixture, knownContests, setOption, writeLog,
} = require('./harness');

const SAMPLE = path.join(__dirname, '..', '..', 'samples', 'sample.log');
const IMAGE = path.join(__dirname, '..', '..', 'data', 'icons', 'hicolor', '16x16', 'apps', 'tarvimek.png');

let browser;
let page;
// Problems a test provokes on purpose, left out of the check after it.
let expectedProblems = [];

before(async () => {
  browser = await Browser.launch();
});

after(async () => {
  await browser.close();
  cleanUp();
});

afterEach(async () => {
  if (page) {
    const problems = page.problems.filter(
        problem => !expectedProblems.some(expected => expected.test(problem)));
    await page.close();
    page = null;
    expectedProblems = [];
    assert.deepEqual(problems, []);
  }
});

async function openPage(options) {
  page = await browser.open(options);
  return page;
}

// Both documents of `log` (shown as `name`) compared with the command line's, for the
// options now set on the page; the --cabrillo one only where the command line writes it.
async function assertDocuments(name, log, options) {
  const expected = commandLineDocument(log, options);
  const hooks = await finished(page, name);
  const adi = name.replace(/(.)\.[^.]*$/, '$1') + '.adi';
  if (expected === null) {
    assert.ok(!hooks.links.includes(adi), `${name}: no ${adi} when the command line writes none`);
  } else {
    const got = await download(browser, page, name, adi);
    assert.equal(got.name, adi);
    assert.ok(got.bytes.equals(expected), `${name}: ${adi} is the command line's, byte for byte`);
    assertStrictAdif(adi, got.bytes);
  }
  const columns = await download(browser, page, name, 'U.adi');
  assert.equal(columns.name, 'U.adi');
  assert.ok(columns.bytes.equals(commandLineDocument(log, null)),
            `${name}: U.adi is tarvimek-convert's, byte for byte`);
}

test('a log with bad lines: its counts, its bad lines shown, no document, and its U.adi', async () => {
  await openPage();
  await choose(page, fixture('UA9ABC.log'));
  const hooks = await finished(page, 'UA9ABC.log');
  assert.equal(hooks.state, 'failed');
  assert.equal(hooks.records, '2');
  assert.equal(hooks.badLines, '2');
  assert.deepEqual(hooks.links, ['U.adi']);
  assert.deepEqual(hooks.reason, [
    '2 contact lines could not be read, so no document was written. ' +
    'Tick “Skip bad lines” to write the others.',
  ]);
  assert.deepEqual(hooks.badLineRows, [
    ['5', 'mode DG needs --digital-mode',
     'QSO: 14074 DG 2019-08-17 1400 UA9ABC 599 SV12 RA9XYZ 599 TO01'],
    ['6', 'cannot tell the worked call among 599 SV12',
     'QSO: 14080 CW 2019-08-17 1402 UA9ABC 599 SV12'],
  ]);
  // The pictures, drawn from the counts: bands from the lowest, and the two hours.
  await page.waitForSelector('.log[data-log="UA9ABC.log"] .charts svg');
  const bars = await page.$$eval('.log[data-log="UA9ABC.log"] .charts figure:first-child rect title',
                                 titles => titles.map(title => title.textContent));
  assert.deepEqual(bars, ['80m CW: 1', '40m SSB: 1']);
  const hours = await page.$$eval('.log[data-log="UA9ABC.log"] .charts figure:last-child rect title',
                                  titles => titles.map(title => title.textContent));
  assert.deepEqual(hours, ['2019-08-17 13:00: 1', '2019-08-17 15:00: 1']);
  // The same lines and messages as the command line reports.
  assert.deepEqual(hooks.badLineRows.map(([number, message]) => `${number}: ${message}`),
                   commandLineBadLines(fixture('UA9ABC.log'), {}));
  await assertDocuments('UA9ABC.log', fixture('UA9ABC.log'), {});
});

test('each option reads the open logs again, with the command line\'s meaning', async () => {
  await openPage();
  await choose(page, fixture('UA9ABC.log'), fixture('QA1ZZ.cbr'));
  await finished(page, 'UA9ABC.log');
  await finished(page, 'QA1ZZ.cbr');

  await setOption(page, 'digital-mode', 'FT8');
  let hooks = await finished(page, 'UA9ABC.log');
  assert.equal(hooks.state, 'failed');
  assert.equal(hooks.badLines, '1');
  await assertDocuments('UA9ABC.log', fixture('UA9ABC.log'), {'digital-mode': 'FT8'});

  await setOption(page, 'skip-bad-lines', true);
  hooks = await finished(page, 'UA9ABC.log');
  assert.equal(hooks.state, 'done');
  assert.equal(hooks.records, '3');
  assert.deepEqual(hooks.links, ['UA9ABC.adi', 'U.adi']);
  const options = {'digital-mode': 'FT8', 'skip-bad-lines': true};
  await assertDocuments('UA9ABC.log', fixture('UA9ABC.log'), options);
  await assertDocuments('QA1ZZ.cbr', fixture('QA1ZZ.cbr'), options);

  await setOption(page, 'contest', 'CQ-WW');
  hooks = await finished(page, 'QA1ZZ.cbr');
  assert.equal(hooks.state, 'done');
  await assertDocuments('QA1ZZ.cbr', fixture('QA1ZZ.cbr'), {...options, contest: 'CQ-WW'});

  await page.$eval('#exchange', input => { input.value = 'RST SERIAL / RST DISTRICT'; });
  await page.$eval('#exchange', input => input.dispatchEvent(new Event('change')));
  hooks = await finished(page, 'QA1ZZ.cbr');
  assert.equal(hooks.state, 'done');
  await assertDocuments('QA1ZZ.cbr', fixture('QA1ZZ.cbr'),
                        {...options, contest: 'CQ-WW', exchange: 'RST SERIAL / RST DISTRICT'});
  await page.$eval('#exchange', input => { input.value = ''; });

  await setOption(page, 'skip-bad-lines', false);
  await setOption(page, 'digital-mode', 'MFSK/FT4');
  await setOption(page, 'contest', '');
  hooks = await finished(page, 'UA9ABC.log');
  assert.equal(hooks.badLines, '1');
  await assertDocuments('QA1ZZ.cbr', fixture('QA1ZZ.cbr'), {'digital-mode': 'MFSK/FT4'});
});

test('the options offer the known contests and digital modes, automatic and none first', async () => {
  await openPage();
  const contests = await page.$$eval('#contest option', options => options.map(o => o.value));
  assert.deepEqual(contests, ['', ...knownContests()]);
  const modes = await page.$$eval('#digital-mode option', options => options.map(o => o.value));
  assert.equal(modes[0], '');
  for (const mode of ['FT8', 'MFSK/FT4', 'RTTY']) {
    assert.ok(modes.includes(mode), `${mode} is offered`);
  }
  assert.equal(await page.$eval('#logs', input => input.multiple), true);
  assert.equal(await page.$eval('#skip-bad-lines', box => box.type), 'checkbox');
});

test('logs dropped on the page are read like chosen ones', async () => {
  await openPage();
  await setOption(page, 'digital-mode', 'FT8');
  await setOption(page, 'skip-bad-lines', true);
  const files = ['UA9ABC.log', 'QA1ZZ.cbr'].map(name => ({
    name, base64: fs.readFileSync(fixture(name)).toString('base64'),
  }));
  await page.evaluate(files => {
    const transfer = new DataTransfer();
    for (const {name, base64} of files) {
      const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
      transfer.items.add(new File([bytes], name));
    }
    const target = document.querySelector('main');
    target.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    target.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, files);
  const options = {'digital-mode': 'FT8', 'skip-bad-lines': true};
  await assertDocuments('UA9ABC.log', fixture('UA9ABC.log'), options);
  await assertDocuments('QA1ZZ.cbr', fixture('QA1ZZ.cbr'), options);
});

test('bad input gets a clear message, and the page goes on working', async () => {
  await openPage();
  const utf16 = writeLog('utf16.log', Buffer.concat([
    Buffer.from([0xFF, 0xFE]), Buffer.from(fs.readFileSync(fixture('QA1ZZ.cbr'), 'latin1'), 'utf16le')]));
  const empty = writeLog('empty.log', '');
  const cases = [
    {log: empty, name: 'empty.log', notices: ['The file is empty.']},
    {log: IMAGE, name: 'tarvimek.png', notices: [
      'This is not a text file (it holds a zero byte, as images and other binary files do); ' +
      'only the text ahead of that byte was read.',
      'No contact line (QSO:) was found: this does not look like a Cabrillo log.']},
    {log: fixture('header-only.log'), name: 'header-only.log', notices: [
      'No contact line (QSO:) was found: this does not look like a Cabrillo log.']},
    {log: utf16, name: 'utf16.log', notices: ['The log is UTF-16 text; it was read as such.']},
  ];
  await choose(page, ...cases.map(c => c.log));
  for (const c of cases) {
    const hooks = await finished(page, c.name);
    assert.deepEqual(hooks.notices, c.notices, c.name);
    await assertDocuments(c.name, c.log, {});
  }
  const utf16Hooks = await finished(page, 'utf16.log');
  assert.equal(utf16Hooks.records, '4');
  // A log after them reads as ever.
  await choose(page, SAMPLE);
  const hooks = await finished(page, 'sample.log');
  assert.equal(hooks.state, 'done');
  await assertDocuments('sample.log', SAMPLE, {});
});

test('a log none of whose contact lines can be read has no document, even skipping', async () => {
  await openPage();
  await setOption(page, 'skip-bad-lines', true);
  const log = writeLog('DG.log', 'QSO: 14074 DG 2024-03-02 1000 QA1ZZ 599 001 QL2ABC 599 017\r\n');
  await choose(page, log);
  const hooks = await finished(page, 'DG.log');
  assert.equal(hooks.state, 'failed');
  assert.deepEqual(hooks.reason, [
    'Its one contact line could not be read: mode DG needs --digital-mode; no document was written.',
  ]);
  await assertDocuments('DG.log', log, {'skip-bad-lines': true});
});

// A log of `contacts` contact lines, calls made from the line's number.
function manyContacts(contacts) {
  const lines = ['START-OF-LOG: 3.0', 'CONTEST: CQ-WW-CW', 'CALLSIGN: QA1ZZ'];
  for (let i = 0; i < contacts; i++) {
    const minute = Math.floor(i / 4);
    const day = 20 + Math.floor(minute / 1440);
    const time = `${String(Math.floor(minute / 60) % 24).padStart(2, '0')}${String(minute % 60).padStart(2, '0')}`;
    const call = `QB${i % 10}${String.fromCharCode(65 + Math.floor(i / 10) % 26)}` +
                 `${String.fromCharCode(65 + Math.floor(i / 260) % 26)}${String.fromCharCode(65 + Math.floor(i / 6760) % 26)}`;
    const freq = [' 7025', '14025', '21025', '28025'][i % 4];
    lines.push(`QSO: ${freq} CW 2024-01-${day} ${time} QA1ZZ 599 16 ${call} 599 ${(i % 40) + 1}`);
  }
  lines.push('END-OF-LOG:');
  return lines.join('\r\n') + '\r\n';
}

test('10,000 contacts: the table draws only the rows in view and sorts by any column', async () => {
  await openPage();
  const log = writeLog('many.log', manyContacts(10000));
  await choose(page, log);
  const hooks = await finished(page, 'many.log');
  assert.equal(hooks.state, 'done');
  assert.equal(hooks.records, '10000');
  const table = '.log[data-log="many.log"] .records';
  const rowsDrawn = () => page.$$eval(`${table} tbody tr:not(.spacer)`, rows => rows.length);
  const firstCall = () => page.$eval(`${table} tbody tr:not(.spacer) td`, cell => cell.textContent);
  await page.waitForFunction(t => document.querySelector(`${t} tbody tr:not(.spacer) td`).textContent !== '',
                             {}, table);
  assert.ok(await rowsDrawn() < 200, 'only the rows near the view are drawn');
  assert.equal(await firstCall(), 'QB0AAA');
  assert.equal(await page.$eval(`${table} table`, t => t.getAttribute('aria-rowcount')), '10001');

  const headings = await page.$$eval(`${table} th`, ths => ths.map(th => [th.scope, th.textContent]));
  assert.deepEqual(headings.map(([scope]) => scope), Array(13).fill('col'));
  assert.equal(headings[0][1], 'Call');

  // The calls in order, as the command line's document holds them.
  const calls = commandLineDocument(log, {}).toString('latin1').match(/<CALL:\d+>[^ ]+/g)
      .map(field => field.slice(field.indexOf('>') + 1));
  const sorted = [...calls].sort();
  await page.click(`${table} th.column-call button`);
  await page.waitForFunction((t, call) => document.querySelector(`${t} tbody tr:not(.spacer) td`).textContent === call,
                             {timeout: 30000}, table, sorted[0]);
  assert.equal(await page.$eval(`${table} th.column-call`, th => th.getAttribute('aria-sort')), 'ascending');
  await page.click(`${table} th.column-call button`);
  await page.waitForFunction((t, call) => document.querySelector(`${t} tbody tr:not(.spacer) td`).textContent === call,
                             {timeout: 30000}, table, sorted[sorted.length - 1]);
  assert.equal(await page.$eval(`${table} th.column-call`, th => th.getAttribute('aria-sort')), 'descending');

  // At the bottom, the last rows.
  await page.$eval(table, box => { box.scrollTop = box.scrollHeight; });
  await page.waitForFunction((t, call) => {
    const rows = [...document.querySelectorAll(`${t} tbody tr:not(.spacer)`)];
    return rows.length > 0 && rows[rows.length - 1].cells[0].textContent === call;
  }, {timeout: 30000}, table, sorted[0]);
  assert.ok(await rowsDrawn() < 200);
});

test('the page speaks Russian when the browser does, and switches', async () => {
  await openPage({language: 'ru-RU'});
  assert.equal(await page.$eval('html', html => html.lang), 'ru');
  assert.equal(await page.$eval('label[for="skip-bad-lines"]', label => label.textContent),
               'Пропускать ошибочные строки: записать документ без них');
  await choose(page, fixture('UA9ABC.log'));
  let hooks = await finished(page, 'UA9ABC.log');
  assert.deepEqual(hooks.reason, [
    '2 строки QSO не удалось прочитать, поэтому документ не записан. ' +
    'Отметьте «Пропускать ошибочные строки», чтобы записать остальные.',
  ]);
  // The command line's messages stay as they are; they name its options.
  assert.equal(hooks.badLineRows[0][1], 'mode DG needs --digital-mode');
  assert.equal(await page.$eval('.records th', th => th.textContent), 'Позывной');

  await page.select('#language', 'en');
  assert.equal(await page.$eval('html', html => html.lang), 'en');
  assert.equal(await page.$eval('.records th', th => th.textContent), 'Call');
  hooks = await finished(page, 'UA9ABC.log');
  assert.match(hooks.reason[0], /^2 contact lines could not be read/);
  await page.select('#language', 'ru');
  assert.equal(await page.$eval('label[for="contest"]', label => label.textContent), 'Контест');
});

test('text from a log is shown as text, never as markup', async () => {
  await openPage();
  const log = writeLog('<img src=x onerror=alert(1)>.log',
                       'QSO: 14025 CW 2024-03-02 1000 QA1ZZ <b>bold</b> <script>x</script>\r\n');
  await choose(page, log);
  const hooks = await finished(page, '<img src=x onerror=alert(1)>.log');
  assert.equal(hooks.badLineRows[0][2], 'QSO: 14025 CW 2024-03-02 1000 QA1ZZ <b>bold</b> <script>x</script>');
  assert.equal(await page.$$eval('#read-logs img, #read-logs b, #read-logs script', found => found.length), 0);
});

test('the page fetches nothing: its policy refuses every request', async () => {
  await openPage();
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', meta => meta.content);
  assert.match(policy, /^default-src 'none'; /);
  assert.doesNotMatch(policy, /connect-src|'unsafe-inline'|'unsafe-eval'/);
  expectedProblems = [/Content Security Policy/, /Failed to fetch/];
  const outcome = await page.evaluate(() => fetch('http://127.0.0.1:9/').then(() => 'fetched', e => e.name));
  assert.equal(outcome, 'TypeError');
  // The request never left: the policy stopped it before the network saw it.
  assert.deepEqual(page.problems.filter(problem => problem.startsWith('request')), []);
});
