// What the page's tests share: Debian's Chromium driven by puppeteer-core, the page opened
// from the disk with every request and error watched, downloads as files, and
// tarvimek-convert run on the same logs for the bytes to compare with.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const puppeteer = require('puppeteer-core');

const PAGE = process.env.TARVIMEK_PAGE;
const CONVERT = process.env.TARVIMEK_CONVERT;
const CHROMIUM = process.env.TARVIMEK_CHROMIUM || '/usr/bin/chromium';
const ADIF_CHECK = process.env.TARVIMEK_ADIF_CHECK;  // testing/tcadif/check_adif.js, installed
const FIXTURES = path.join(__dirname, 'fixtures');
if (!PAGE || !CONVERT) throw new Error('TARVIMEK_PAGE and TARVIMEK_CONVERT must name the page and tarvimek-convert');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvimek-page-'));

function fixture(name) {
  return path.join(FIXTURES, name);
}

// A file of `bytes` in the scratch folder, under `name`.
function writeLog(name, bytes) {
  const folder = fs.mkdtempSync(path.join(scratch, 'log-'));
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// tarvimek-convert's document for `log`: the --cabrillo reading with `options` (the page's
// option names and values), or the default conversion when `options` is null. Null when it
// writes none.
function commandLineDocument(log, options) {
  const args = [];
  if (options) {
    args.push('--cabrillo');
    if (options.contest) args.push('--contest', options.contest);
    if (options['digital-mode']) args.push('--digital-mode', options['digital-mode']);
    if (options.exchange) args.push('--exchange', options.exchange);
    if (options['skip-bad-lines']) args.push('--skip-bad-lines');
  }
  args.push('-o', '-', log);
  const run = spawnSync(CONVERT, args, {maxBuffer: 1 << 30});
  return run.status === 0 ? run.stdout : null;
}

// The command line's own bad-line reports for `log`: "LINE: message" each.
function commandLineBadLines(log, options) {
  const args = ['--cabrillo'];
  if (options.contest) args.push('--contest', options.contest);
  if (options['digital-mode']) args.push('--digital-mode', options['digital-mode']);
  args.push('--skip-bad-lines', '-o', path.join(scratch, 'bad-lines.adi'), log);
  const run = spawnSync(CONVERT, args, {encoding: 'utf8'});
  const prefix = `${log}:`;
  return run.stderr.split('\n').filter(line => line.startsWith(prefix))
      .map(line => line.slice(prefix.length));
}

function knownContests() {
  const run = spawnSync(CONVERT, ['--cabrillo', '--contest', 'NO-SUCH-CONTEST', '-'], {encoding: 'utf8'});
  const list = run.stderr.slice(run.stderr.indexOf('known contests:') + 'known contests:'.length);
  return list.slice(0, list.indexOf('usage:')).split(/\s+/).filter(Boolean);
}

// Re-reads a --cabrillo document strictly with tcadif, as the command line's tests do.
function assertStrictAdif(name, bytes) {
  if (!ADIF_CHECK) throw new Error('TARVIMEK_ADIF_CHECK must name the installed check_adif.js');
  const file = path.join(fs.mkdtempSync(path.join(scratch, 'adif-')), name);
  fs.writeFileSync(file, bytes);
  const run = spawnSync(process.execPath, [ADIF_CHECK, file], {encoding: 'utf8'});
  assert.equal(run.status, 0, `tcadif refused ${name}:\n${run.stdout}${run.stderr}`);
}

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
    const browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--no-first-run',
             `--user-data-dir=${profile}`],
    });
    const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior',
                       {behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true});
    return new Browser(browser, session, downloads);
  }

  constructor(browser, session, downloads) {
    this.browser = browser;
    this.session = session;
    this.downloads = downloads;
    this.started = new Map();  // guid -> suggested file name
    this.finished = new Map();  // guid -> state
    this.waiters = [];
    session.on('Browser.downloadWillBegin', event => {
      this.started.set(event.guid, event.suggestedFilename);
      this.notify();
    });
    session.on('Browser.downloadProgress', event => {
      if (event.state !== 'inProgress') this.finished.set(event.guid, event.state);
      this.notify();
    });
  }

  notify() {
    for (const waiter of this.waiters.splice(0)) waiter();
  }

  // The next download that starts after `action`, once finished: its name and bytes.
  async download(action, timeout = 120000) {
    const before = new Set(this.started.keys());
    await action();
    const deadline = Date.now() + timeout;
    for (;;) {
      const guid = [...this.started.keys()].find(key => !before.has(key));
      if (guid && this.finished.has(guid)) {
        assert.equal(this.finished.get(guid), 'completed');
        return {name: this.started.get(guid), bytes: fs.readFileSync(path.join(this.downloads, guid))};
      }
      const left = deadline - Date.now();
      if (left <= 0) throw new Error('no download finished');
      await new Promise(resolve => {
        this.waiters.push(resolve);
        setTimeout(resolve, Math.min(left, 500));
      });
    }
  }

  // The page, opened from the disk, with the problems seen on it gathered in `problems`:
  // any request that is not file:, data: or blob:, any WebSocket, any console error and any
  // uncaught error of the page or its workers. `language` stands in for the browser's.
  async open({language} = {}) {
    const page = await this.browser.newPage();
    page.problems = [];
    await page.setRequestInterception(true);
    page.on('request', request => {
      const url = request.url();
      if (/^(file|data|blob):/.test(url)) {
        request.continue();
      } else {
        page.problems.push(`request ${url}`);
        request.abort();
      }
    });
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    client.on('Network.webSocketCreated', event => page.problems.push(`WebSocket ${event.url}`));
    const watchConsole = where => message => {
      if (message.type() === 'error') page.problems.push(`${where} console: ${message.text()}`);
    };
    page.on('console', watchConsole('page'));
    page.on('pageerror', error => page.problems.push(`error: ${error.message}`));
    page.on('workercreated', worker => {
      worker.on('console', watchConsole('worker'));
      worker.on('error', error => page.problems.push(`worker error: ${error.message}`));
    });
    if (language) {
      await page.evaluateOnNewDocument(value => {
        Object.defineProperty(Navigator.prototype, 'language', {get: () => value});
      }, language);
    }
    await page.setViewport({width: 1280, height: 900});
    await page.goto(pathToFileURL(PAGE).href);
    await page.waitForSelector('body[data-ready]', {timeout: 30000});
    return page;
  }

  async close() {
    await this.browser.close();
  }
}

// Waits until the log `name` has finished (data-state set) and returns its hooks.
async function finished(page, name, timeout = 60000) {
  const selector = `.log[data-log="${name}"][data-state]`;
  await page.waitForSelector(selector, {timeout});
  return page.$eval(selector, section => ({
    state: section.dataset.state,
    records: section.dataset.records,
    badLines: section.dataset.badLines,
    links: [...section.querySelectorAll('a[download]')].map(link => link.getAttribute('download')),
    reason: [...section.querySelectorAll('.reason')].map(reason => reason.textContent),
    notices: [...section.querySelectorAll('.notices li')].map(notice => notice.textContent),
    badLineRows: [...section.querySelectorAll('.bad-lines tbody tr')]
        .map(row => [...row.cells].map(cell => cell.textContent)),
  }));
}

// Chooses `files` through the page's file input.
async function choose(page, ...files) {
  const input = await page.$('#logs');
  await input.uploadFile(...files);
}

// Downloads the document `name` of the log `log` through its link.
async function download(browser, page, log, name) {
  const link = await page.$(`.log[data-log="${log}"] a[download="${name}"]`);
  assert.ok(link, `${log} has a link to ${name}`);
  return browser.download(() => link.click());
}

// Sets the option control `id` to `value` (a checkbox: true or false) as a person would.
async function setOption(page, id, value) {
  if (typeof value === 'boolean') {
    const checked = await page.$eval(`#${id}`, box => box.checked);
    if (checked !== value) await page.click(`#${id}`);
  } else {
    await page.select(`#${id}`, value);
  }
}

function cleanUp() {
  fs.rmSync(scratch, {recursive: true, force: true});
}

// Runs `body(browser)` as a script's whole work, in a browser of its own; on failure prints
// the error and exits with 1.
function runWithBrowser(body) {
  (async () => {
    const browser = await Browser.launch();
    try {
      await body(browser);
    } finally {
      await browser.close();
      cleanUp();
    }
  })().catch(error => {
    console.error(error);
    process.exit(1);
  });
}

module.exports = {
  assertStrictAdif, Browser, choose, cleanUp, commandLineBadLines, commandLineDocument, download, finished,
  fixture, knownContests, runWithBrowser, scratch, setOption, writeLog,
};
