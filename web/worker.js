// The page's worker: the engine (createEngine, the script the build puts
// before this one) runs here, so a long check never freezes the page. The
// message { id, warm: true } makes the engine ready (see warmInputs) and is
// answered with { id, kind: 'ready' }. A check is one message in, { id,
// input } with the input's bytes; messages out, in order:
// { id, kind: 'verdict', status, bytes } with the output file (or the
// failure's message), then, after a complete check, { id, kind: 'report',
// status, bytes } with the page of lossless-explain --html, then { id, kind:
// 'done', memory }. A failure of the engine itself is { id, kind: 'failed',
// message }; the page then starts a fresh worker for the next check.
'use strict';

let engine = null;

// Inputs the engine runs once while the page waits for its first check: a
// fresh module's code is the browser's quick first compile, and the hot
// parts are compiled again, optimised, only once they have run a while.
// A chain with a link left out, and dependencies with two left columns.
function warmInputs() {
  let chain = '';
  for (let i = 0; i < 3000; ++i) chain += `A${i},A${i + 1}\n`;
  chain += '\n';
  for (let i = 2999; i >= 0; --i) if (i !== 1500) chain += `A${i}->A${i + 1}\n`;
  let seed = 12345;
  const next = (m) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % m;
  };
  let dense = '';
  for (let i = 0; i < 800; ++i) dense += `B${next(200)},B${next(200)},B${next(200)}\n`;
  dense += '\n';
  for (let i = 0; i < 3000; ++i) dense += `B${next(200)},B${next(200)}->B${next(200)}\n`;
  return [chain, dense].map((text) => new TextEncoder().encode(text));
}

function result(module) {
  const at = module._lossless_result();
  const size = module._lossless_result_size();
  // A copy: the module's memory may grow, and move, on the next call.
  return module.HEAPU8.slice(at, at + size);
}

// The input's bytes into the module; false when it has no room for them.
function give(module, bytes) {
  const at = module._lossless_buffer(bytes.length);
  if (at === 0) return false;
  module.HEAPU8.set(bytes, at);
  return true;
}

self.onmessage = async (event) => {
  const { id, input, warm } = event.data;
  try {
    if (!engine) engine = await createEngine();
    const module = engine;
    if (warm) {
      for (const bytes of warmInputs()) {
        if (give(module, bytes) && module._lossless_check() === 0 && give(module, bytes)) module._lossless_explain_page();
      }
      module._lossless_buffer(0);
      self.postMessage({ id, kind: 'ready' });
      return;
    }
    if (!give(module, new Uint8Array(input))) throw new Error('not enough memory for the input');
    const status = module._lossless_check();
    const output = result(module);
    self.postMessage({ id, kind: 'verdict', status, bytes: output }, [output.buffer]);
    if (status === 0) {
      const pageStatus = module._lossless_explain_page();
      const page = result(module);
      self.postMessage({ id, kind: 'report', status: pageStatus, bytes: page }, [page.buffer]);
    }
    self.postMessage({ id, kind: 'done', memory: module.HEAPU8.length });
  } catch (error) {
    // After a trap the module's state cannot be trusted; the page drops this
    // worker and starts a fresh one.
    engine = null;
    self.postMessage({ id, kind: 'failed', message: String((error && error.message) || error) });
  }
};
