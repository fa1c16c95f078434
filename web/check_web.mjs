// The browser page (build-web/lossless.html, made by web/build.sh) opened
// from disk in headless Chromium with every network request refused, against
// the native tools on the same bytes:
//
//   node web/check_web.mjs --lossless EXE --explain EXE --generate EXE --work DIR [--shots DIR]
//
// Every end-to-end fixture's input, the examples, the browser pages'
// fixtures and the 3NF design of the benchmark are opened as files and
// checked one after another on one page, so later checks run in a worker
// that has run earlier ones. For each: the verdict shown is the output
// file's last line (or "error: " and the tool's message), the saved output
// file is lossless's byte for byte, with either line ends, and the report is
// the page lossless-explain --html writes. Then: text typed in the text area
// is checked as its UTF-8 bytes, a dropped file as its bytes, the same input
// ten times gives the same answer, typing, opening or dropping empties the
// answer shown and stops a check under way, a cancelled check leaves a page
// that checks again, a worker that fails is a message on the page, and no name
// ran as a script. --shots writes the screenshot of the README's example.
//
// Builds the page first (web/build.sh). Exits 77 (skipped) with one line
// when emscripten, Chromium or the node packages are missing, 1 on any
// failure.
import { execFileSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const chromium = process.env.LOSSLESS_CHROMIUM || '/usr/bin/chromium';
const SKIP = 77;

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at < 0 ? undefined : args[at + 1];
};
const absolute = (name) => (option(name) === undefined ? undefined : path.resolve(option(name)));
const lossless = absolute('--lossless');
const explain = absolute('--explain');
const generate = absolute('--generate');
const work = absolute('--work');
const shots = absolute('--shots');
if (!lossless || !explain || !generate || !work) {
  console.error('usage: node web/check_web.mjs --lossless EXE --explain EXE --generate EXE --work DIR [--shots DIR]');
  process.exit(2);
}
if (spawnSync('sh', ['-c', 'command -v emcmake'], { stdio: 'ignore' }).status !== 0) {
  console.log('web tests skipped: emscripten is not installed (Debian: apt-get install emscripten)');
  process.exit(SKIP);
}
if (!fs.existsSync(chromium)) {
  console.log(`web tests skipped: no Chromium at ${chromium} (Debian: apt-get install chromium)`);
  process.exit(SKIP);
}
let puppeteer, HtmlValidate;
try {
  const require = createRequire(path.join(root, 'tests/browser/package.json'));
  puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')).href)).default;
  ({ HtmlValidate } = await import(pathToFileURL(require.resolve('html-validate')).href));
} catch {
  console.log('web tests skipped: node packages missing (npm ci --prefix tests/browser)');
  process.exit(SKIP);
}

execFileSync('bash', [path.join(root, 'web/build.sh')], { stdio: 'inherit' });
const pageFile = path.join(root, 'build-web/lossless.html');
const pageUrl = pathToFileURL(pageFile).href;

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);

let failures = 0;
let current = '';
const expect = (ok, what) => {
  if (ok) return;
  failures += 1;
  console.log(`FAIL ${current}: ${what}`);
};
const latin2 = new TextDecoder('windows-1250');
const windowsLineEnds = (bytes) => Buffer.from(bytes.toString('latin1').replace(/\n/g, '\r\n'), 'latin1');

// The page is valid HTML as built.
{
  current = 'the page as built';
  const validity = await new HtmlValidate().validateString(fs.readFileSync(pageFile, 'utf8'));
  for (const result of validity.results)
    for (const message of result.messages.slice(0, 10))
      expect(false, `html-validate: line ${message.line}: ${message.message} (${message.ruleId})`);
}

// What the native tools do with these bytes.
function native(bytes) {
  const dir = fs.mkdtempSync(path.join(work, 'native-'));
  const input = path.join(dir, 'in.txt');
  fs.writeFileSync(input, bytes);
  const run = spawnSync(lossless, ['in.txt', 'out.txt'], { cwd: dir, input: '' });
  const output = run.status === 0 ? fs.readFileSync(path.join(dir, 'out.txt')) : null;
  const page = spawnSync(explain, ['--html', input], { input: '', maxBuffer: 1 << 30 });
  fs.rmSync(dir, { recursive: true });
  const verdict = run.status === 0
    ? latin2.decode(output.subarray(output.lastIndexOf(0x0a) + 1))
    : `error: ${run.stdout.toString('latin1')}`;
  return { verdict, output, page: page.status === 0 ? page.stdout.toString('utf8') : null };
}

// The inputs: each distinct one once.
const inputs = [];
{
  const seen = new Set();
  const add = (file) => {
    const bytes = fs.readFileSync(file);
    const hash = crypto.createHash('sha256').update(bytes).digest('hex');
    if (seen.has(hash)) return;
    seen.add(hash);
    inputs.push(file);
  };
  for (const folder of ['tests/e2e/cases', 'tests/e2e/explain']) {
    for (const name of fs.readdirSync(path.join(root, folder)).sort()) {
      const file = path.join(root, folder, name, 'input');
      if (fs.existsSync(file)) add(file);
    }
  }
  for (const name of fs.readdirSync(path.join(root, 'examples')).sort()) add(path.join(root, 'examples', name));
  for (const name of fs.readdirSync(path.join(root, 'tests/browser/pages')).sort())
    add(path.join(root, 'tests/browser/pages', name));
  const design = path.join(work, 'synthesis-lossy-4145x39357.txt');
  execFileSync(generate, ['synthesis-lossy', '4145x39357', design]);
  add(design);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lossless-web-chromium-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const refused = [];
const completedDownloads = new Map();
const session = await browser.target().createCDPSession();
await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
session.on('Browser.downloadProgress', (event) => {
  if (event.state === 'completed') completedDownloads.set(event.guid, true);
});
let downloadStarts = [];
session.on('Browser.downloadWillBegin', (event) => downloadStarts.push(event));

async function openPage(beforeScripts) {
  const tab = await browser.newPage();
  if (beforeScripts) await tab.evaluateOnNewDocument(beforeScripts);
  await tab.setViewport({ width: 1000, height: 900 });
  await tab.setRequestInterception(true);
  // The page itself, and the worker it makes from its own text; nothing else.
  tab.on('request', (request) => {
    const url = request.url();
    if (url === pageUrl || url.startsWith('blob:') || url.startsWith('data:')) request.continue();
    else {
      refused.push(url);
      request.abort();
    }
  });
  tab.on('dialog', (dialog) => {
    expect(false, `a dialog opened: ${dialog.message()}`);
    dialog.dismiss();
  });
  tab.on('pageerror', (error) => expect(false, `page error: ${error.message}`));
  await tab.goto(pageUrl, { waitUntil: 'load' });
  return tab;
}

async function ready(tab) {
  await tab.waitForFunction(() => window.lossless.ready, { timeout: 60000 });
}

const shown = (tab) => tab.evaluate(() => ({
  verdict: document.getElementById('verdict').textContent,
  status: document.getElementById('status').textContent,
  checks: window.lossless.checks,
  srcdoc: document.getElementById('report').hidden ? null : document.getElementById('report').getAttribute('srcdoc'),
  saveHidden: document.getElementById('save-controls').hidden,
  checkDisabled: document.getElementById('check').disabled,
}));

async function press(tab) {
  // The report shown before is marked, so that settled() waits for the new one.
  await tab.evaluate(() => {
    const frame = document.getElementById('report').contentDocument;
    if (frame) frame.losslessShownBefore = true;
  });
  const before = await tab.evaluate(() => window.lossless.checks);
  await tab.click('#check');
  // A check ends with 'done', or with a failure that re-enables the button.
  await tab.waitForFunction((n) => window.lossless.checks > n || (!document.getElementById('check').disabled
    && document.getElementById('verdict').textContent.startsWith('error:')), { timeout: 120000 }, before);
  return shown(tab);
}

async function openFile(tab, file) {
  const chooser = await tab.$('#file');
  await chooser.uploadFile(file);
  await tab.waitForFunction((name) => document.getElementById('source').textContent.includes(name), {}, path.basename(file));
}

async function dropFile(tab, bytes, name) {
  await tab.evaluate((data, fileName) => {
    const file = new File([new Uint8Array(data)], fileName);
    const transfer = new DataTransfer();
    transfer.items.add(file);
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...bytes], name);
  await tab.waitForFunction((fileName) => document.getElementById('source').textContent.includes(fileName), {}, name);
}

// The report takes its content's height once it has loaded, which can move
// what lies around it: a click is aimed only once the report of the last
// check (not the one before it, nor the frame's first blank page) has
// loaded and the button has kept its place for a few frames, or it can land
// where the button was (a save that never begins).
async function settled(tab) {
  await tab.waitForFunction(() => {
    const report = document.getElementById('report');
    const frame = report.contentDocument;
    return report.hidden || Boolean(frame && !frame.losslessShownBefore && frame.URL === 'about:srcdoc'
      && frame.readyState === 'complete');
  });
  await tab.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const place = () => {
      const box = document.getElementById('save').getBoundingClientRect();
      return `${box.x},${box.y},${box.width},${box.height},${window.scrollX},${window.scrollY}`;
    };
    let last = place();
    for (let still = 0, tries = 0; still < 3 && tries < 200; ++tries) {
      await frame();
      const now = place();
      still = now === last ? still + 1 : 0;
      last = now;
    }
  });
}

async function saved(tab, lineEnds) {
  await settled(tab);
  await tab.select('#line-ends', lineEnds);
  downloadStarts = [];
  await tab.click('#save');
  const started = Date.now();
  while (downloadStarts.length === 0 || !completedDownloads.has(downloadStarts[0].guid)) {
    if (Date.now() - started > 20000) return null;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const { guid, suggestedFilename } = downloadStarts[0];
  const bytes = fs.readFileSync(path.join(downloads, guid));
  fs.rmSync(path.join(downloads, guid));
  return { bytes, name: suggestedFilename };
}

function compare(got, want, what) {
  expect(got.verdict === want.verdict, `${what}: verdict ${JSON.stringify(got.verdict)}, the tool's ${JSON.stringify(want.verdict)}`);
  if (want.output) expect(got.srcdoc === want.page, `${what}: the report is not the page lossless-explain --html writes`);
  else expect(got.srcdoc === null && got.saveHidden, `${what}: a failed check shows a report or an output file`);
}

try {
  const tab = await openPage();
  await ready(tab);
  expect(await tab.evaluate(() => document.getElementById('input').value === document.getElementById('input').defaultValue
    && document.getElementById('input').value.includes('B->C')), 'the text area does not hold the example');

  // The README's example as the page opens with it, and its screenshot.
  current = 'the example';
  {
    const got = await press(tab);
    compare(got, native(fs.readFileSync(path.join(root, 'examples/road.txt'))), 'the example typed');
    const shot = path.join(work, 'web-page.png');
    await tab.waitForFunction(() => document.getElementById('report').style.height !== '');
    await tab.screenshot({ path: shot, fullPage: true });
    if (shots) fs.copyFileSync(shot, path.join(shots, 'web-page.png'));
  }

  // Every input, opened as a file, on one page.
  for (const file of inputs) {
    current = path.relative(root, file);
    const bytes = fs.readFileSync(file);
    const want = native(bytes);
    await openFile(tab, file);
    const got = await press(tab);
    compare(got, want, 'opened');
    if (want.output) {
      const unix = await saved(tab, 'unix');
      expect(unix && unix.bytes.equals(want.output), 'the saved output file is not the one lossless writes');
      expect(unix && unix.name === `${path.basename(file).replace(/\.[^.]*$/, '') || path.basename(file)}-out.txt`,
        `the saved file's name ${unix && unix.name}`);
      const windows = await saved(tab, 'windows');
      expect(windows && windows.bytes.equals(windowsLineEnds(want.output)), 'the output file with Windows line ends');
    }
    if (/hostile/.test(file)) {
      const frame = tab.frames().find((f) => f.url() === 'about:srcdoc');
      const marks = await frame.evaluate(() => ({
        title: document.title,
        elements: document.querySelectorAll('script, img, svg').length,
      }));
      expect(marks.elements === 0 && !/^[xy]$/.test(marks.title), 'a name became markup in the report');
      expect(await tab.title() === 'lossless: is the decomposition lossless-join?', 'the page title changed');
    }
  }
  console.log(`${inputs.length} inputs checked on one page`);

  // Typed text is UTF-8; the check of an opened file ends when it is edited.
  current = 'typed text';
  {
    const typed = 'Név,Kor\nKor,Ár\n\nKor->Ár\n';
    await tab.$eval('#input', (area) => { area.value = ''; area.focus(); });
    await tab.type('#input', typed);
    const got = await press(tab);
    compare(got, native(Buffer.from(typed, 'utf8')), 'typed');
    const unix = await saved(tab, 'unix');
    expect(unix && unix.bytes.equals(native(Buffer.from(typed, 'utf8')).output), 'the typed text\'s output file');
  }

  // A dropped file is its bytes: Windows-1250 names stay single bytes.
  current = 'dropped file';
  {
    const bytes = fs.readFileSync(path.join(root, 'tests/browser/pages/names-windows-1250.txt'));
    await dropFile(tab, bytes, 'dropped.txt');
    compare(await press(tab), native(bytes), 'dropped');
  }

  // The answer shown is the input's or none: typing, opening or dropping
  // empties the verdict, the report, the save button and the status line at
  // once, before any check, and stops a check that is running.
  current = 'stale answer';
  {
    const cleared = (got, what) => expect(got.verdict === '' && got.srcdoc === null && got.saveHidden && got.status === '',
      `${what}: the last answer is still shown: ${JSON.stringify({ ...got, srcdoc: got.srcdoc && '(a report)' })}`);
    const typedValue = async () => Buffer.from(await tab.$eval('#input', (area) => area.value), 'utf8');
    const lossy = path.join(root, 'examples/lossy.txt');
    await openFile(tab, lossy);
    compare(await press(tab), native(fs.readFileSync(lossy)), 'opened before typing');
    await tab.type('#input', 'D');
    cleared(await shown(tab), 'typed');
    compare(await press(tab), native(await typedValue()), 'typed after a check');
    const road = path.join(root, 'examples/road.txt');
    await openFile(tab, road);
    cleared(await shown(tab), 'opened');
    compare(await press(tab), native(fs.readFileSync(road)), 'opened after a check');
    const dropped = fs.readFileSync(path.join(root, 'tests/browser/pages/names-utf8.txt'));
    await dropFile(tab, dropped, 'dropped-after-a-check.txt');
    cleared(await shown(tab), 'dropped');
    compare(await press(tab), native(dropped), 'dropped after a check');
    // Typed in the same task as the press, before the worker can answer.
    const typed = 'A,B\nA,C\n\nA->B\n';
    const got = await tab.evaluate((text) => {
      document.getElementById('check').click();
      const area = document.getElementById('input');
      area.value = text;
      area.dispatchEvent(new Event('input', { bubbles: true }));
      return {
        verdict: document.getElementById('verdict').textContent,
        status: document.getElementById('status').textContent,
        checkDisabled: document.getElementById('check').disabled,
      };
    }, typed);
    expect(got.verdict === '' && /^Stopped after .*: the input changed\.$/.test(got.status) && !got.checkDisabled,
      `typed during a check: ${JSON.stringify(got)}`);
    compare(await press(tab), native(Buffer.from(typed, 'utf8')), 'checked after a check was stopped');
  }

  // The same input ten times over: each check starts afresh.
  current = 'ten checks';
  {
    const file = path.join(root, 'tests/e2e/explain/lossy-chain/input');
    const want = native(fs.readFileSync(file));
    await openFile(tab, file);
    for (let i = 0; i < 10; ++i) compare(await press(tab), want, `check ${i + 1}`);
  }

  // Cancelled at once: the verdict says so, and the page checks again.
  current = 'cancel';
  {
    await tab.evaluate(() => { document.getElementById('check').click(); document.getElementById('cancel').click(); });
    const got = await shown(tab);
    expect(got.verdict === 'error: the check was cancelled' && /^Cancelled after/.test(got.status) && !got.checkDisabled,
      `after a cancel: ${JSON.stringify(got)}`);
    const file = path.join(root, 'examples/lossy.txt');
    await openFile(tab, file);
    compare(await press(tab), native(fs.readFileSync(file)), 'after the cancel');
  }
  await tab.close();

  // A worker that cannot run is a message, not a page that waits for ever.
  current = 'broken worker';
  {
    const broken = await openPage(() => {
      const Real = window.Worker;
      window.Worker = function Broken() {
        return new Real(URL.createObjectURL(new Blob(['throw new Error("no engine")'], { type: 'text/javascript' })));
      };
    });
    const got = await press(broken);
    expect(got.verdict.startsWith('error: the engine stopped:') && got.verdict.includes('no engine') && !got.checkDisabled,
      `a broken worker: ${JSON.stringify(got)}`);
    await broken.close();
  }
  expect(refused.length === 0, `requests other than the page's own: ${refused.slice(0, 5).join(' ')}`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
current = 'the page';
if (failures > 0) {
  console.log(`${failures} failures`);
  process.exit(1);
}
console.log(`web page checked in Chromium: ${inputs.length + 19} checks agree with the native tools`);
