// The page's worker: the engine (createEngine, the script the build puts
// before this one) runs here, so a long check never freezes the page. One
// message in, { id, input } with the input's bytes; messages out, in order:
// { id, kind: 'verdict', status, bytes } with the output file (or the
// failure's message), then, after a complete check, { id, kind: 'report',
// status, bytes } with the page of lossless-explain --html, then { id, kind:
// 'done', memory }. A failure of the engine itself is { id, kind: 'failed',
// message }; the page then starts a fresh worker for the next check.
'use strict';

let engine = null;

function result(module) {
  const at = module._lossless_result();
  const size = module._lossless_result_size();
  // A copy: the module's memory may grow, and move, on the next call.
  return module.HEAPU8.slice(at, at + size);
}

self.onmessage = async (event) => {
  const { id, input, warm } = event.data;
  try {
    if (!engine) engine = await createEngine();
    if (warm) {
      self.postMessage({ id, kind: 'ready' });
      return;
    }
    const module = engine;
    const bytes = new Uint8Array(input);
    const at = module._lossless_buffer(bytes.length);
    if (at === 0) throw new Error('not enough memory for the input');
    module.HEAPU8.set(bytes, at);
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
