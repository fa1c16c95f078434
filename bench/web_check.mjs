// node bench/web_check.mjs PAGE INPUT...: opens the browser page (from disk,
// in Debian's headless Chromium, puppeteer-core from tests/browser) afresh
// for each input, waits for its engine to be compiled (as it is while the
// page waits for the first check), opens the input as a file and presses
// Check three times. Prints, a line per input, the milliseconds from the
// press to the verdict shown, the first check's and the median of the three,
// then the report's time after the verdict and the verdict.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../tests/browser/package.json'));
const puppeteer = require('puppeteer-core');

const [page, ...inputs] = process.argv.slice(2);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lossless-bench-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.LOSSLESS_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  for (const input of inputs) {
    const tab = await browser.newPage();
    await tab.goto(pathToFileURL(path.resolve(page)).href, { waitUntil: 'load' });
    await tab.waitForFunction(() => window.lossless.ready, { timeout: 60000 });
    await (await tab.$('#file')).uploadFile(path.resolve(input));
    await tab.waitForFunction((name) => document.getElementById('source').textContent.includes(name), {},
      path.basename(input));
    const runs = [];
    for (let i = 0; i < 3; ++i) {
      await tab.click('#check');
      await tab.waitForFunction((n) => window.lossless.checks > n, { timeout: 600000 }, i);
      runs.push(await tab.evaluate(() => ({ ...window.lossless.last, verdict: document.getElementById('verdict').textContent })));
    }
    const sorted = runs.map((r) => r.verdictMs).sort((a, b) => a - b);
    const reportAfter = runs[1].reportMs === null ? 0 : runs[1].reportMs - runs[1].verdictMs;
    console.log(`${input} ${runs[0].verdictMs.toFixed(0)} ${sorted[1].toFixed(0)} ${reportAfter.toFixed(0)} ${runs[0].verdict.startsWith('nem') ? 'lossy' : 'lossless'}`);
    await tab.close();
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
