// node bench/page_load.mjs PAGE...: opens each page in Debian's headless
// Chromium (puppeteer-core from tests/browser) and prints, a line per page,
// the milliseconds from the start of navigation to the first contentful
// paint and to the end of the load event, and the page's size.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../tests/browser/package.json'));
const puppeteer = require('puppeteer-core');

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lossless-bench-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.LOSSLESS_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  for (const file of process.argv.slice(2)) {
    const tab = await browser.newPage();
    await tab.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'load', timeout: 120000 });
    // The first paint may come after the load event; wait for it.
    const times = await tab.evaluate(() => new Promise((resolve) => {
      const navigation = performance.getEntriesByType('navigation')[0];
      const done = (paint) => resolve({ paint, load: navigation.loadEventEnd });
      new PerformanceObserver((list) => {
        const entry = list.getEntriesByName('first-contentful-paint')[0];
        if (entry) done(entry.startTime);
      }).observe({ type: 'paint', buffered: true });
      setTimeout(() => done(-1), 10000);
    }));
    console.log(`${file} ${times.paint.toFixed(0)} ${times.load.toFixed(0)} ${fs.statSync(file).size}`);
    await tab.close();
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
