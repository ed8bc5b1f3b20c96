// Times the page on one log for scripts/bench.sh: from choosing the log (bad lines
// skipped) to its data-state "done", in a fresh page of Debian's Chromium. Prints
// "page SECONDS".
'use strict';

const path = require('node:path');
const {choose, runWithBrowser, setOption} = require('./harness');

runWithBrowser(async browser => {
  const log = process.argv[2];
  const page = await browser.open();
  await setOption(page, 'skip-bad-lines', true);
  const started = process.hrtime.bigint();
  await choose(page, log);
  await page.waitForSelector(`.log[data-log="${path.basename(log)}"][data-state="done"]`,
                             {timeout: 600000, polling: 10});
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (page.problems.length > 0) throw new Error(page.problems.join('\n'));
  console.log(`page ${seconds.toFixed(3)}`);
});
