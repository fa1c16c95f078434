// Puts the page together: web/page.html with the example in its text area,
// the engine's script and the worker's in an inert script element (the page
// makes its worker from that text), and the page's own script.
//
//   node assemble.mjs ENGINE_JS OUTPUT_HTML
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [engineJs, outputHtml] = process.argv.slice(2);
if (!engineJs || !outputHtml) {
  console.error('usage: node assemble.mjs ENGINE_JS OUTPUT_HTML');
  process.exit(2);
}
const read = (file) => fs.readFileSync(file, 'utf8');

const escapeText = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// Script text inside a script element ends at the first "</script"; a
// "<!--" changes how the parser reads what follows. Neither may occur.
function scriptText(text, what) {
  if (/<\/script|<!--/i.test(text)) {
    console.error(`assemble: ${what} holds "</script" or "<!--" and cannot be inlined`);
    process.exit(1);
  }
  return text;
}

const page = read(path.join(here, 'page.html'));
const example = read(path.join(here, '..', 'examples', 'road.txt'));
const worker = scriptText(`${read(engineJs)}\n${read(path.join(here, 'worker.js'))}`, 'the worker');
const app = scriptText(read(path.join(here, 'app.js')), 'the page script');

const parts = { '@EXAMPLE@': escapeText(example), '@WORKER@': worker, '@APP@': app };
let html = page;
for (const [mark, text] of Object.entries(parts)) {
  const at = html.indexOf(mark);
  if (at < 0 || html.indexOf(mark, at + 1) >= 0) {
    console.error(`assemble: ${mark} must occur once in page.html`);
    process.exit(1);
  }
  // A function, so that "$" in the text is taken as it is.
  html = html.replace(mark, () => text);
}
fs.writeFileSync(outputHtml, html);
console.log(`${outputHtml}: ${html.length.toLocaleString('en')} bytes`);
