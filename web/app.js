// The page's own script: it takes the input's bytes (a file's as opened, or
// the text area's as UTF-8), hands them to the worker and shows what comes
// back. All the deciding and the report are the engine's; this only moves
// bytes and sets text, never markup, so no name can become part of the page.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const input = $('input');
  const fileInput = $('file');
  const check = $('check');
  const cancel = $('cancel');
  const source = $('source');
  const status = $('status');
  const verdict = $('verdict');
  const saveControls = $('save-controls');
  const save = $('save');
  const lineEnds = $('line-ends');
  const report = $('report');

  // Larger files are checked as opened, but not shown: a text area of many
  // megabytes makes the page slow to scroll and to type in.
  const kShowLimit = 1 << 20;
  // A worker's memory only grows; past this the next check gets a fresh one.
  const kKeepWorkerMemory = 512 << 20;

  let opened = null; // { name, bytes } while the check is of an opened file
  let worker = null;
  let workerUrl = null;
  let running = null; // { id, started, timer, verdictAt }
  let nextId = 1;
  let output = null; // the output file, with Unix line ends
  let outputName = 'lossless-output.txt';
  let saveUrl = null;

  // For the tests and the benchmark: whether the engine is compiled and
  // waiting, and the last check's times, in ms from the press of Check.
  window.lossless = { ready: false, checks: 0, last: null };

  lineEnds.value = /Windows/.test(navigator.userAgent) ? 'windows' : 'unix';

  const seconds = (ms) => `${(ms / 1000).toFixed(ms < 10000 ? 2 : 1)} s`;
  const latin2 = new TextDecoder('windows-1250');

  function showSource() {
    source.textContent = opened
      ? `Checking the file ${opened.name} (${opened.bytes.length.toLocaleString('en')} bytes) as opened; editing the text above checks the text instead.`
      : 'Checking the text above, as UTF-8. Open a file, or drop one on the page, to check its bytes as they are.';
  }

  function decodeForShow(bytes) {
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      return latin2.decode(bytes);
    }
  }

  async function openFile(file) {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    opened = { name: file.name, bytes };
    inputChanged();
    if (bytes.length <= kShowLimit) {
      input.value = decodeForShow(bytes);
      input.placeholder = '';
    } else {
      input.value = '';
      input.placeholder = `${file.name}: too large to show here; it is checked as opened.`;
    }
    const stem = file.name.replace(/\.[^.]*$/, '') || file.name;
    outputName = `${stem}-out.txt`;
    showSource();
  }

  function startWorker() {
    if (!workerUrl) {
      const text = $('worker-source').textContent;
      workerUrl = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
    }
    const made = new Worker(workerUrl);
    // A worker already dropped has nothing more to say.
    made.onmessage = (event) => { if (made === worker) onMessage(event.data); };
    made.onerror = (event) => {
      event.preventDefault();
      if (made === worker) engineFailed(event.message || 'the worker could not run');
    };
    made.onmessageerror = () => { if (made === worker) engineFailed('a message from the worker could not be read'); };
    return made;
  }

  // The engine is compiled while the page waits for its first check, and
  // again as soon as a worker is dropped, so no check waits for it.
  function warmWorker() {
    worker = startWorker();
    window.lossless.ready = false;
    worker.postMessage({ id: 0, warm: true });
  }

  function dropWorker() {
    if (worker) worker.terminate();
    worker = null;
    window.lossless.ready = false;
  }

  function tick() {
    if (!running) return;
    const ran = performance.now() - running.started;
    status.textContent = running.verdictAt === undefined
      ? `Working… ${seconds(ran)}`
      : `Decided in ${seconds(running.verdictAt)}; making the report… ${seconds(ran)}`;
  }

  function finish(line) {
    clearInterval(running.timer);
    running = null;
    status.textContent = line;
    check.disabled = false;
    cancel.disabled = true;
  }

  function showError(message) {
    verdict.textContent = `error: ${message}`;
    verdict.className = 'error';
  }

  function engineFailed(message) {
    dropWorker();
    if (!running) return;
    const ran = performance.now() - running.started;
    if (running.verdictAt === undefined) showError(`the engine stopped: ${message}`);
    finish(`The engine stopped after ${seconds(ran)}: ${message}`);
  }

  function clearAnswer() {
    verdict.textContent = '';
    verdict.className = '';
    report.hidden = true;
    report.removeAttribute('srcdoc');
    saveControls.hidden = true;
    output = null;
  }

  // What is shown is always the answer for the input shown, or none: a
  // check's verdict, report and output file are of the bytes it was given,
  // and a check still running is of bytes that are gone.
  function inputChanged() {
    if (running) {
      const ran = performance.now() - running.started;
      dropWorker();
      warmWorker();
      finish(`Stopped after ${seconds(ran)}: the input changed.`);
    } else {
      status.textContent = '';
    }
    clearAnswer();
  }

  function startCheck() {
    if (running) return;
    const bytes = opened ? opened.bytes.slice() : new TextEncoder().encode(input.value);
    if (!opened) outputName = 'lossless-output.txt';
    if (!worker) worker = startWorker();
    running = { id: nextId++, started: performance.now(), timer: setInterval(tick, 100) };
    clearAnswer();
    check.disabled = true;
    cancel.disabled = false;
    tick();
    worker.postMessage({ id: running.id, input: bytes.buffer }, [bytes.buffer]);
  }

  function lastLine(bytes) {
    return bytes.subarray(bytes.lastIndexOf(0x0a) + 1);
  }

  function onMessage(message) {
    if (message.kind === 'ready') {
      window.lossless.ready = true;
      return;
    }
    if (!running || message.id !== running.id) return;
    const ran = performance.now() - running.started;
    switch (message.kind) {
      case 'verdict':
        running.verdictAt = ran;
        if (message.status === 0) {
          output = message.bytes;
          const text = latin2.decode(lastLine(output));
          verdict.textContent = text;
          verdict.className = text.startsWith('nem ') ? 'lossy' : 'lossless';
          saveControls.hidden = false;
        } else {
          showError(latin2.decode(message.bytes));
        }
        window.lossless.last = { verdictMs: ran, reportMs: null };
        tick();
        break;
      case 'report':
        if (message.status === 0) {
          report.srcdoc = new TextDecoder('utf-8').decode(message.bytes);
          report.hidden = false;
        } else {
          status.textContent = `The report could not be made: ${latin2.decode(message.bytes)}`;
        }
        window.lossless.last.reportMs = ran;
        break;
      case 'done': {
        window.lossless.checks += 1;
        const last = window.lossless.last;
        finish(last.reportMs === null
          ? `Done in ${seconds(ran)}.`
          : `Decided in ${seconds(last.verdictMs)}; the report took ${seconds(last.reportMs - last.verdictMs)} more.`);
        if (message.memory > kKeepWorkerMemory) {
          dropWorker();
          warmWorker();
        }
        break;
      }
      case 'failed':
        engineFailed(message.message);
        break;
      default:
        break;
    }
  }

  function stopCheck() {
    if (!running) return;
    const ran = performance.now() - running.started;
    dropWorker();
    warmWorker();
    if (running.verdictAt === undefined) showError('the check was cancelled');
    finish(`Cancelled after ${seconds(ran)}.`);
  }

  // The download is made when asked for, with the line ends chosen then: a
  // Windows text-mode stream writes a carriage return before every line
  // feed, and the copy of the input holds no line feed of its own.
  save.addEventListener('click', () => {
    if (!output) return;
    let bytes = output;
    if (lineEnds.value === 'windows') {
      let feeds = 0;
      for (const byte of output) if (byte === 0x0a) feeds += 1;
      bytes = new Uint8Array(output.length + feeds);
      let at = 0;
      for (const byte of output) {
        if (byte === 0x0a) bytes[at++] = 0x0d;
        bytes[at++] = byte;
      }
    }
    if (saveUrl) URL.revokeObjectURL(saveUrl);
    saveUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    save.href = saveUrl;
    save.download = outputName;
  });

  // The report is as tall as its content, so the page scrolls as one.
  report.addEventListener('load', () => {
    const frame = report.contentDocument;
    if (frame && frame.documentElement) report.style.height = `${frame.documentElement.scrollHeight + 24}px`;
  });

  warmWorker();
  check.addEventListener('click', startCheck);
  cancel.addEventListener('click', stopCheck);
  input.addEventListener('input', () => {
    opened = null;
    input.placeholder = '';
    showSource();
    inputChanged();
  });
  fileInput.addEventListener('change', () => {
    openFile(fileInput.files[0]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    openFile(event.dataTransfer.files[0]);
  });
})();
