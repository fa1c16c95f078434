// The page of lossless-explain --html, opened in headless Chromium and read
// back from the rendered DOM, against the text report of the same input:
//
//   node check_pages.mjs --explain EXE --work DIR [--shots DIR] [INPUT...]
//
// For every input (the fixtures below when none is given): the page is valid
// HTML (html-validate); its names read as the report's bytes decoded as the
// page must decode them; its verdict is the report's; the marked tableau is
// what the report's components give; each step's sentence is the report's
// line, its tableau is what an independent replay of the report's steps
// gives, and its changed cells are exactly the cells that replay changes;
// a counterexample's cells are the report's; the notes on the input are the
// report's, their quotes decoded as names; no name ran as a script or
// added an element. --shots writes the screenshots of the two example pages
// there as well as into the work folder.
//
// Exits 77 (skipped) with one line when Chromium or the node packages are
// missing, 1 on any failure.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const chromium = process.env.LOSSLESS_CHROMIUM || '/usr/bin/chromium';
const SKIP = 77;

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  if (at < 0) return undefined;
  const value = args[at + 1];
  args.splice(at, 2);
  return value;
};
const explain = option('--explain');
const work = option('--work');
const shots = option('--shots');
if (!explain || !work) {
  console.error('usage: node check_pages.mjs --explain EXE --work DIR [--shots DIR] [INPUT...]');
  process.exit(2);
}
if (!fs.existsSync(chromium)) {
  console.log(`browser tests skipped: no Chromium at ${chromium} (Debian: apt-get install chromium)`);
  process.exit(SKIP);
}
let puppeteer, HtmlValidate;
try {
  puppeteer = (await import('puppeteer-core')).default;
  ({ HtmlValidate } = await import('html-validate'));
} catch {
  console.log('browser tests skipped: node packages missing (npm ci --prefix tests/browser)');
  process.exit(SKIP);
}

fs.mkdirSync(work, { recursive: true });

// Inputs made here: the benchmark's proof-fan and private-wide designs at a
// size past the page's limits, and a tableau of many rows whose proof
// touches few of them.
function generated() {
  const made = [];
  const write = (name, text) => {
    const file = path.join(work, name);
    fs.writeFileSync(file, text);
    made.push(file);
  };
  {
    const k = 60;
    const xs = [...Array(k).keys()].map((i) => `X${i}`);
    const ys = xs.map((_, i) => `Y${i}`);
    const zs = xs.map((_, i) => `Z${i}`);
    let text = ['A', ...xs, ...ys].join(',') + '\n';
    for (const z of zs) text += `A,${z}\n`;
    text += `\nA->${xs.join(',')}\n${xs.join(',')}->${ys.join(',')}\n${ys.join(',')}->${zs.join(',')}\n`;
    write('large-proof-fan.txt', text);
  }
  {
    let text = '';
    for (let r = 0; r < 64; ++r) text += [...Array(48).keys()].map((i) => `C${r}_${i}`).join(',') + '\n';
    text += '\n';
    for (let r = 0; r + 1 < 64; ++r) text += `C${r}_0->C${r + 1}_0\n`;
    write('large-private-wide.txt', text);
  }
  {
    const names = [...Array(10).keys()].map((i) => `A${i}`);
    let text = '';
    for (let i = 0; i < 10; ++i) for (let j = i + 1; j < 10; ++j) text += `${names[i]},${names[j]}\n`;
    text += `\nA0->${names.slice(2).join(',')}\n`;
    write('large-touched.txt', text);
  }
  return made;
}

const fixtures = [
  path.join(root, 'examples/road.txt'),
  path.join(root, 'examples/lossy.txt'),
  path.join(root, 'examples/courses.txt'),
  path.join(root, 'examples/chain.txt'),
  path.join(root, 'tests/e2e/explain/preservation/input'),
  ...fs.readdirSync(path.join(here, 'pages')).sort().map((f) => path.join(here, 'pages', f)),
];
const inputs = args.length > 0 ? args : [...fixtures, ...generated()];
const screenshotOf = { 'road.txt': 'page-lossless.png', 'lossy.txt': 'page-lossy.png' };

// ---- what the page must show, from the report's bytes -------------------

const utf8Decoder = new TextDecoder('utf-8', { fatal: true });
const cp1250 = new TextDecoder('windows-1250');
function shownByCode(c) {
  return c < 0x20 || (c >= 0x7f && c <= 0xa0) || c === 0xad || (c >= 0x200b && c <= 0x200f) ||
    (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2069) || c === 0xfeff;
}
const hex = (n, width) => n.toString(16).toUpperCase().padStart(width, '0');
// A name's text on the page, from its bytes.
function nameText(bytes, utf8) {
  if (bytes.length === 0) return '\u2205';
  let out = '';
  if (utf8) {
    for (const ch of utf8Decoder.decode(bytes)) {
      const c = ch.codePointAt(0);
      out += shownByCode(c) ? `U+${hex(c, 4)}` : ch;
    }
    return out;
  }
  for (const b of bytes) {
    const ch = cp1250.decode(Uint8Array.of(b));
    const c = ch.codePointAt(0);
    // WHATWG's windows-1250 gives the five bytes without a character their
    // C1 code points; the page shows those by their code too.
    out += shownByCode(c) ? `\\x${hex(b, 2)}` : ch;
  }
  return out;
}

// The report as lines of bytes; fields split at bytes no name can hold.
function splitBytes(buffer, separator) {
  const parts = [];
  let from = 0;
  for (;;) {
    const at = buffer.indexOf(separator, from);
    if (at < 0) break;
    parts.push(buffer.subarray(from, at));
    from = at + separator.length;
  }
  parts.push(buffer.subarray(from));
  return parts;
}
const latin = (b) => b.toString('latin1');

function parseReport(buffer, utf8) {
  const lines = splitBytes(buffer, Buffer.from('\n'));
  const names = (b) => (b.length === 0 ? [] : splitBytes(b, Buffer.from(', ')).map((n) => nameText(n, utf8)));
  const show = (b) => {
    // A line's text with every name in it decoded: names hold no blank, so
    // the words of a line are names or the report's own words.
    return splitBytes(b, Buffer.from(' ')).map((w) => {
      const comma = w.length > 0 && w[w.length - 1] === 0x2c;
      const word = comma ? w.subarray(0, w.length - 1) : w;
      return (latin(word).match(/^[\x20-\x7e]*$/) ? latin(word) : nameText(word, utf8)) + (comma ? ',' : '');
    }).join(' ');
  };
  const report = { attributes: [], components: [], dependencies: [], steps: [], counterexample: null, preservation: [],
    chaseSentences: [], chaseTables: [], final: null, notes: [] };
  const tableAt = (i) => {
    const header = splitBytes(lines[i], Buffer.from('\t')).map((n) => nameText(n, utf8));
    const rows = [];
    while (i + 1 < lines.length && /^R\d+\t/.test(latin(lines[i + 1]))) rows.push(latin(lines[++i]).split('\t'));
    return { table: { header, rows }, end: i };
  };
  let inChase = false;
  for (let i = 0; i < lines.length; ++i) {
    const line = lines[i];
    const text = latin(line);
    let m;
    if (text === 'chase:') inChase = true;
    else if (inChase && (text.startsWith('pass ') || text.startsWith('turn '))) report.chaseSentences.push(show(line));
    else if (inChase && text === 'final tableau:') {
      const { table, end } = tableAt(++i);
      report.final = table;
      report.chaseTables.push(table);
      i = end;
      inChase = false;
    } else if (inChase) {
      const { table, end } = tableAt(i);
      report.chaseTables.push(table);
      i = end;
    } else if (text.startsWith('attributes: ')) report.attributes = names(line.subarray(12));
    else if ((m = /^R(\d+): /.exec(text)) && !report.verdict) report.components.push(names(line.subarray(m[0].length)));
    else if ((m = /^F(\d+): /.exec(text))) report.dependencies.push(text.slice(m[0].length));
    else if (text.startsWith('verdict: ')) report.verdict = text.slice(9);
    else if (text.startsWith('step ')) report.steps.push({ line, text: show(line) });
    else if (text.startsWith('counterexample: ') && report.final) report.counterexample = report.final;
    else if (text.startsWith('counterexample: ')) {
      const header = splitBytes(lines[++i], Buffer.from('\t')).map((n) => nameText(n, utf8));
      const rows = [];
      while (i + 1 < lines.length && /^R\d+\t/.test(latin(lines[i + 1])))
        rows.push(latin(lines[++i]).split('\t'));
      report.counterexample = { header, rows };
    } else if ((m = /^(kept|lost) F(\d+)/.exec(text))) report.preservation.push(m[0]);
    // A note's own words are ASCII; the rest, its quotes and the names it
    // suggests, are the input's bytes, which the page decodes as names.
    else if ((m = /^note L(\d+): /.exec(text))) report.notes.push(`L${m[1]}: ${nameText(line.subarray(m[0].length), utf8)}`);
  }
  return report;
}

// The changes a step line names: groups "C, D of R2 [and of every row
// sharing ...] become(s) S"; only their columns are equated.
function stepColumns(stepLine) {
  const text = latin(stepLine);
  const at = text.indexOf(', so ', text.indexOf(': ', text.indexOf(' on ')) + 2);
  if (at < 0) return [];
  const columns = [];
  for (const group of text.slice(at + 5).split('; ')) {
    const of = group.indexOf(' of R');
    columns.push(...group.slice(0, of).split(', '));
  }
  return columns;
}

// ---- checks ---------------------------------------------------------------

const failures = [];
let current = '';
function expect(condition, message) {
  if (!condition) failures.push(`${current}: ${message}`);
  return condition;
}
function same(actual, wanted, message) {
  const a = JSON.stringify(actual);
  const w = JSON.stringify(wanted);
  return expect(a === w, `${message}\n    page:   ${a.slice(0, 400)}\n    wanted: ${w.slice(0, 400)}`);
}

const validator = new HtmlValidate({
  extends: ['html-validate:recommended'],
  rules: {
    // The page's names are many short spans; long lines are the table rows.
    'no-inline-style': 'error',
    'long-title': 'off',
  },
});

// Reads a tableau from the rendered DOM: header names, then per row its
// label, the class of the row and each cell's symbol text and marks.
function readTables() {
  const read = (table) => {
    const header = [...table.querySelectorAll('thead th')].slice(1).map((th) => th.textContent);
    const rows = [...table.querySelectorAll('tbody tr')].map((tr) => ({
      label: tr.querySelector('th').textContent,
      pair: tr.classList.contains('pair'),
      full: tr.classList.contains('full'),
      cells: [...tr.querySelectorAll('td')].map((td) => td.textContent),
      changed: [...tr.querySelectorAll('td')].map((td) => td.classList.contains('chg')),
      left: [...tr.querySelectorAll('td')].map((td) => td.classList.contains('lhs')),
      own: [...tr.querySelectorAll('td')].map((td) => td.classList.contains('own')),
      // Not by colour alone: a changed cell is bold and carries a mark.
      changedLook: [...tr.querySelectorAll('td.chg')].map((td) => {
        const style = getComputedStyle(td);
        return Number(style.fontWeight) >= 600 && getComputedStyle(td, '::after').content.includes('*');
      }),
    }));
    return { header, rows };
  };
  const marked = document.getElementById('marked');
  const counter = document.getElementById('counterexample-table');
  const final = document.getElementById('final');
  return {
    title: document.title,
    verdict: document.getElementById('verdict').dataset.verdict,
    verdictText: document.getElementById('verdict-text').textContent,
    attributes: [...document.querySelectorAll('#attributes > .name')].map((n) => n.textContent),
    notes: [...document.querySelectorAll('#note-list > li')].map((li) => li.textContent),
    notesNone: document.getElementById('notes-none') !== null,
    components: [...document.querySelectorAll('#components > li')].map((li) =>
      [...li.querySelectorAll('.name')].map((n) => n.textContent)),
    marked: marked ? read(marked) : null,
    steps: [...document.querySelectorAll('li.step')].map((li) => ({
      sentence: li.querySelector('.sentence').textContent,
      table: li.querySelector('table') ? read(li.querySelector('table')) : null,
    })),
    counterexample: counter ? read(counter) : null,
    final: final ? read(final) : null,
    chaseTables: [...document.querySelectorAll('#chase table.tableau')].map(read),
    chaseSentences: [...document.querySelectorAll('#chase p.pass, #chase p.sentence')].map((p) => p.textContent),
    partial: document.getElementById('partial') !== null,
    preservation: [...document.querySelectorAll('#preservation-list > li > .label')].map((l) => l.textContent),
    hrs: document.getElementsByTagName('hr').length,
    scripts: document.scripts.length,
    ranAnything: window.__ran === true,
  };
}

// The replay of the report's steps, kept apart from the tool's: a cell
// holds "a" or b<k>; a step equates the two rows' cells in its columns, and
// the symbol that loses is replaced in every row of that column.
function replayExpected(report, labels, header) {
  const componentOf = (label) => report.components[Number(label.slice(1)) - 1];
  const grid = labels.map((label) =>
    header.map((name) => (componentOf(label).includes(name) ? 'a' : `b${label.slice(1)}`)));
  const states = [];
  for (const step of report.steps) {
    const m = /^step \d+: F\d+ on (R\d+), (R\d+)/.exec(latin(step.line));
    const p = labels.indexOf(m[1]);
    const q = labels.indexOf(m[2]);
    const before = grid.map((row) => row.slice());
    const utf8 = report.utf8;
    for (const raw of stepColumns(step.line)) {
      const name = nameText(Buffer.from(raw, 'latin1'), utf8);
      const c = header.indexOf(name);
      if (c < 0 || p < 0 || q < 0) continue;  // not shown on the page
      const x = grid[p][c];
      const y = grid[q][c];
      if (x === y) continue;
      const rank = (s) => (s === 'a' ? 0 : Number(s.slice(1)));
      const [win, lose] = rank(x) < rank(y) ? [x, y] : [y, x];
      for (const row of grid) if (row[c] === lose) row[c] = win;
    }
    states.push({ before, after: grid.map((row) => row.slice()) });
  }
  return states;
}

const browserProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'lossless-chromium-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: browserProfile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  for (const input of inputs) {
    current = path.basename(input);
    const reportBytes = execFileSync(explain, [input], { maxBuffer: 1 << 30 });
    const pageBytes = execFileSync(explain, ['--html', input], { maxBuffer: 1 << 30 });
    const pageFile = path.join(work, `${current}.html`);
    fs.writeFileSync(pageFile, pageBytes);
    let utf8 = true;
    try { utf8Decoder.decode(fs.readFileSync(input)); } catch { utf8 = false; }
    const report = parseReport(reportBytes, utf8);
    report.utf8 = utf8;

    // Valid HTML, as written.
    const html = pageBytes.toString('utf8');
    expect(Buffer.from(html, 'utf8').equals(pageBytes), 'the page is not valid UTF-8');
    const validity = await validator.validateString(html);
    for (const result of validity.results)
      for (const message of result.messages.slice(0, 10))
        expect(false, `html-validate: line ${message.line}: ${message.message} (${message.ruleId})`);

    const tab = await browser.newPage();
    // Would count any element a name managed to add while the page loads.
    await tab.evaluateOnNewDocument(() => {
      window.__ran = false;
      const note = () => { window.__ran = true; };
      window.alert = note;
      new MutationObserver((records) => {
        for (const r of records) if (r.addedNodes.length && document.readyState === 'complete') note();
      }).observe(document, { childList: true, subtree: true });
    });
    await tab.setViewport({ width: 1100, height: 800 });
    await tab.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
    await new Promise((resolve) => setTimeout(resolve, 50));
    const page = await tab.evaluate(readTables);

    // No name is markup: the title is the page's own, no element a name
    // spells exists, no script ran.
    const wantedTitle = `lossless-explain: ${report.verdict === 'lossless' ? 'vesztes\u00e9gmentes' : 'nem vesztes\u00e9gmentes'}`;
    same(page.title, wantedTitle, 'title');
    same(page.scripts, 0, 'scripts on the page');
    same(page.hrs, 0, 'elements added by a name');
    expect(!page.ranAnything, 'something ran or changed the page after it loaded');
    expect(!/<(script|img|svg)/i.test(html.replace(/&lt;/g, '')), 'a raw tag from a name in the source');

    same(page.verdict, report.verdict, 'verdict');
    same(page.verdictText, report.verdict === 'lossless' ? 'vesztes\u00e9gmentes' : 'nem vesztes\u00e9gmentes',
      'verdict as the tool writes it');
    if (report.attributes.length <= 64) same(page.attributes, report.attributes, 'attributes');
    if (report.notes.length <= 500) same(page.notes, report.notes, 'the notes on the input');
    expect(page.notesNone === (report.notes.length === 0), 'the page says there are no notes where the report has some, or not where it has none');
    if (report.components.length <= 500 && report.components.every((c) => c.length <= 64))
      same(page.components, report.components, 'components');
    if (report.preservation.length <= 500) same(page.preservation, report.preservation, 'preservation lines');
    const large = report.attributes.length > 32 ||
      report.components.length > 40 || (report.counterexample ? report.counterexample.rows.length > 40 : false);
    same(page.partial, large, 'a note that only part is shown');

    if (report.verdict === 'lossless' && page.marked) {
      const labels = page.marked.rows.map((r) => r.label);
      const header = page.marked.header;
      const expected = replayExpected(report, labels, header);
      same(page.marked.rows.map((r) => r.cells), expected.length ? expected[0].before :
        labels.map((l) => header.map((n) => (report.components[Number(l.slice(1)) - 1].includes(n) ? 'a' : `b${l.slice(1)}`))),
        'marked tableau');
      same(page.steps.map((s) => s.sentence), report.steps.map((s) => s.text), 'step sentences');
      const eachStep = page.steps.some((s) => s.table && JSON.stringify(s.table.header) !== JSON.stringify(header));
      if (!eachStep) {
        page.steps.forEach((step, s) => {
          if (!step.table) return;
          const want = expected[s];
          same(step.table.rows.map((r) => r.cells), want.after, `tableau after step ${s + 1}`);
          same(step.table.rows.map((r) => r.changed),
            want.after.map((row, i) => row.map((cell, c) => cell !== want.before[i][c])), `changed cells of step ${s + 1}`);
          expect(step.table.rows.every((r) => r.changedLook.every(Boolean)), `step ${s + 1}: a changed cell marked by colour only`);
          const m = /^step \d+: F\d+ on (R\d+), (R\d+)/.exec(step.sentence);
          same(step.table.rows.filter((r) => r.pair).map((r) => r.label), [m[1], m[2]], `rows of step ${s + 1}`);
        });
      } else {
        // Each step on its own columns: its cells are those of the replay
        // over the whole tableau at the same rows and columns.
        const allLabels = report.components.map((_, i) => `R${i + 1}`);
        const full = replayExpected(report, allLabels, report.attributes);
        page.steps.forEach((step, s) => {
          if (!step.table) return;
          const cols = step.table.header.map((n) => report.attributes.indexOf(n));
          const rows = step.table.rows.map((r) => allLabels.indexOf(r.label));
          same(step.table.rows.map((r) => r.cells), rows.map((r) => cols.map((c) => full[s].after[r][c])),
            `tableau after step ${s + 1}`);
          same(step.table.rows.map((r) => r.changed),
            rows.map((r) => cols.map((c) => full[s].after[r][c] !== full[s].before[r][c])), `changed cells of step ${s + 1}`);
        });
      }
      const last = page.steps.length ? page.steps[page.steps.length - 1].table : page.marked;
      if (last) {
        const fullRows = last.rows.filter((r) => r.full);
        if (expect(fullRows.length === 1, 'one full row marked at the end') && !large)
          expect(fullRows[0].cells.every((c) => c === 'a'), 'the full row holds a in every column');
      }
    }
    if (report.counterexample && page.marked) {
      same(page.marked.rows.map((r) => r.cells),
        page.marked.rows.map((r) => page.marked.header.map((n) =>
          (report.components[Number(r.label.slice(1)) - 1].includes(n) ? 'a' : `b${r.label.slice(1)}`))),
        'marked tableau');
    }
    // The chase as run by hand: the report's words and tableaux, the last
    // the final tableau, which a lossy verdict's counterexample is.
    same(page.chaseSentences, report.chaseSentences, 'chase sentences');
    same(page.chaseTables.map((t) => [t.header, t.rows.map((r) => [r.label, ...r.cells])]),
      report.chaseTables.map((t) => [t.header, t.rows]), 'chase tableaux');
    same(page.final !== null, report.final !== null, 'a final tableau');
    if (report.counterexample && report.final) {
      expect(page.counterexample === null, 'the final tableau drawn again as the counterexample');
    } else if (report.counterexample) {
      const shown = page.counterexample;
      if (expect(shown !== null, 'no counterexample table')) {
        same(shown.header, report.counterexample.header.slice(0, shown.header.length), 'counterexample header');
        expect(shown.header.length === Math.min(32, report.counterexample.header.length), 'counterexample columns');
        same(shown.rows.map((r) => [r.label, ...r.cells]),
          report.counterexample.rows.slice(0, shown.rows.length).map((r) => r.slice(0, shown.header.length + 1)),
          'counterexample cells');
        same(shown.rows.map((r) => r.own),
          shown.rows.map((r) => shown.header.map((n) => report.components[Number(r.label.slice(1)) - 1].includes(n))),
          'cells covering each component');
      }
    }

    const shot = screenshotOf[current];
    if (shot) {
      const file = path.join(work, shot);
      await tab.screenshot({ path: file, fullPage: true });
      if (shots) {
        fs.mkdirSync(shots, { recursive: true });
        fs.copyFileSync(file, path.join(shots, shot));
      }
    }
    await tab.close();
  }
} finally {
  await browser.close();
  fs.rmSync(browserProfile, { recursive: true, force: true });
}

if (failures.length > 0) {
  for (const f of failures) console.log(`FAIL ${f}`);
  process.exit(1);
}
console.log(`${inputs.length} pages checked in Chromium`);
