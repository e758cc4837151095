// Opening a folder of 100 000 files in Zelmo's page (real zelmo_app in
// loopback mode, real folder, headless Chromium) against the raw cost of its
// answer, measured in one run:
//   raw   = list_dir as curl times it against the same server
//         + JSON.parse of that answer in the same browser;
//   shown = from the page's list_dir request to its first rows on screen,
//           once as the page starts in the folder (the browser still busy
//           starting) and once as the user opens it from its parent folder.
// Prints both, the request's own time inside the page, the time per frame
// while scrolling, and the ratios shown / raw (2 or less is the goal).
//
//   node bench/page_list_bench.mjs [--files 100000]
//
// Chromium is driven over a bare DevTools connection that enables only the
// Runtime and Page domains. A test driver such as Playwright also enables the
// Network domain, which copies every response body to the driver and makes a
// 14 MB answer arrive several times slower than it does for a user.
//
// Needs a built dist/, curl, /usr/bin/chromium and Node.js 20 or later.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ProgramFolder } from '../tests/e2e/zelmo_server.mjs';

async function main() {
  const argv = process.argv.slice(2);
  const FILES = Number(argv[argv.indexOf('--files') + 1]) || 100000;
  const PARENT = '/tmp/zelmo_bench_page';
  const NAME = `${FILES}件`;
  const DIR = path.join(PARENT, NAME);

  if (!existsSync(DIR) || readdirSync(DIR).length !== FILES) {
    mkdirSync(DIR, { recursive: true });
    for (let i = 0; i < FILES; i++) writeFileSync(path.join(DIR, `検査記録_${String(i).padStart(6, '0')}.txt`), '');
  }

  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

  // list_dir as curl times it, in ms; the answer's text is left in `out`.
  function curlListDir(url, out) {
    const { origin, searchParams } = new URL(url);
    const seconds = execFileSync('curl', [
      '-s',
      '-o',
      out,
      '-w',
      '%{time_total}',
      '-H',
      `Authorization: Bearer ${searchParams.get('token')}`,
      '-H',
      'Content-Type: application/json',
      '--data-binary',
      JSON.stringify([DIR, false]),
      `${origin}/api/list_dir`,
    ]);
    return Number(seconds) * 1000;
  }

  const folder = new ProgramFolder();
  const scratch = mkdtempSync(path.join(tmpdir(), 'zelmo-bench-'));
  const browser = await Browser.launch(path.join(scratch, 'profile'));
  try {
    // A loaded machine may need more than the usual folder time limit for
    // 100 000 entries; a timed-out read would measure nothing.
    folder.writeIni('[behavior]\ntimeout_sec = 120\n');
    const url = await folder.start(['--serve', DIR]);
    const answer = path.join(scratch, 'answer.json');

    // The folder is read once first, so that both sides find it in the cache.
    curlListDir(url, answer);
    const curl = median([0, 1, 2].map(() => curlListDir(url, answer)));
    const text = readFileSync(answer, 'utf8');

    // Marks, in the page's own clock, the first frame that shows a row of
    // the big folder, and tells how long its list_dir took.
    const firstRows = `new Promise((resolve) => {
      const look = () => {
        const row = document.querySelector('[role="option"]');
        if (row && row.textContent.includes('検査記録_')) resolve(performance.now());
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    })`;
    const bigCall = `(() => {
      const calls = performance.getEntriesByType('resource').filter(
        (e) => e.name.includes('/api/list_dir') && e.decodedBodySize > 1000000);
      return calls[calls.length - 1];
    })()`;
    const timed = (shownAt) => `(() => {
      const call = ${bigCall};
      return {
        headers: call.responseStart - call.startTime,
        request: call.responseEnd - call.startTime,
        shown: ${shownAt} - call.startTime,
      };
    })()`;

    await browser.send('Page.addScriptToEvaluateOnNewDocument', {
      source: `window.__firstRows = ${firstRows};`,
    });
    // Three rounds, each in a freshly loaded page; medians are printed.
    const rounds = [];
    for (let round = 0; round < 3; round++) {
      // 1. The page starts in the folder.
      await browser.send('Page.navigate', { url });
      const atStart = await browser.evaluate(`window.__firstRows.then((t) => ${timed('t')})`);

      // 2. The user opens it from its parent folder, with the page idle.
      await browser.send('Page.navigate', { url });
      await browser.evaluate(`window.__firstRows`);
      await browser.evaluate(`(async () => {
        // Up to the parent, where the big folder is a single row.
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Backspace', bubbles: true }));
        for (;;) {
          const rows = [...document.querySelectorAll('[role="option"]')];
          if (rows.length > 0 && rows.every((r) => !r.textContent.includes('検査記録_'))) return;
          await new Promise((r) => setTimeout(r, 50));
        }
      })()`);
      await new Promise((r) => setTimeout(r, 2000));
      const opened = await browser.evaluate(`(async () => {
        const row = [...document.querySelectorAll('[role="option"]')].find((r) => r.textContent.includes(${JSON.stringify(NAME)}));
        row.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
        const t = await ${firstRows};
        return ${timed('t')};
      })()`);
      rounds.push({ atStart, opened });
    }
    const mid = (pick) => ({
      headers: median(rounds.map((r) => pick(r).headers)),
      request: median(rounds.map((r) => pick(r).request)),
      shown: median(rounds.map((r) => pick(r).shown)),
    });
    const atStart = mid((r) => r.atStart);
    const opened = mid((r) => r.opened);
    const parse = median(
      await browser.evaluate(`(() => {
        const t = ${JSON.stringify(text)};
        const times = [];
        for (let i = 0; i < 3; i++) {
          const t0 = performance.now();
          JSON.parse(t);
          times.push(performance.now() - t0);
        }
        return times;
      })()`),
    );
    const scroll = await browser.evaluate(`(async () => {
      const el = document.querySelector('.list-body, [role="listbox"]');
      const times = [];
      let last = performance.now();
      for (let i = 0; i < 120; i++) {
        el.scrollTop += 480;
        await new Promise((r) => requestAnimationFrame(() => r()));
        const now = performance.now();
        times.push(now - last);
        last = now;
      }
      times.sort((a, b) => a - b);
      return { p50: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)] };
    })()`);

    const f = (n) => n.toFixed(0);
    const raw = curl + parse;
    console.log(`${FILES} files, answer ${(Buffer.byteLength(text) / 1e6).toFixed(1)} MB`);
    console.log(`raw list_dir : curl ${f(curl)} ms + JSON.parse ${f(parse)} ms = ${f(raw)} ms`);
    for (const [what, t] of [
      ['page start  ', atStart],
      ['opened      ', opened],
    ])
      console.log(
        `${what} : request ${f(t.request)} ms (headers at ${f(t.headers)} ms), first rows ${f(t.shown)} ms after the request began`,
      );
    console.log(`scrolling    : frame p50 ${scroll.p50.toFixed(1)} ms p95 ${scroll.p95.toFixed(1)} ms`);
    console.log(`ratio first rows / raw list_dir, page start: ${(atStart.shown / raw).toFixed(2)}`);
    console.log(`ratio first rows / raw list_dir, opened    : ${(opened.shown / raw).toFixed(2)}`);
  } finally {
    await browser.close();
    folder.close();
    rmSync(scratch, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

// Headless Chromium with one blank page, spoken to over the DevTools protocol.
class Browser {
  static async launch(profile) {
    const child = spawn(
      '/usr/bin/chromium',
      [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--window-size=1280,800',
        '--remote-debugging-port=0',
        `--user-data-dir=${profile}`,
        'about:blank',
      ],
      // Its own process group, so that closing ends its helpers too.
      { stdio: ['ignore', 'ignore', 'pipe'], detached: true },
    );
    // Chromium names its DevTools address on stderr once it listens.
    const endpoint = await new Promise((resolve, reject) => {
      let err = '';
      child.stderr.on('data', (d) => {
        err += d;
        const m = err.match(/DevTools listening on (ws:\/\/\S+)/);
        if (m) resolve(m[1]);
      });
      child.on('exit', (code) => reject(new Error(`chromium ended (${code}): ${err}`)));
    });
    const { port } = new URL(endpoint);
    const targets = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
    const ws = new WebSocket(targets.find((t) => t.type === 'page').webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      ws.onopen = resolve;
      ws.onerror = reject;
    });
    const b = new Browser(child, ws);
    await b.send('Page.enable');
    return b;
  }

  constructor(child, ws) {
    this.child = child;
    this.ws = ws;
    this.next = 0;
    this.waiting = new Map();
    ws.onmessage = (m) => {
      const d = JSON.parse(m.data);
      const w = this.waiting.get(d.id);
      if (!w) return;
      this.waiting.delete(d.id);
      if (d.error) w.reject(new Error(d.error.message));
      else w.resolve(d.result);
    };
  }

  send(method, params = {}) {
    return new Promise((resolve, reject) => {
      const id = ++this.next;
      this.waiting.set(id, { resolve, reject });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text);
    return r.result.value;
  }

  async waitFor(condition, timeoutMs = 600000) {
    const end = Date.now() + timeoutMs;
    while (!(await this.evaluate(`(() => { try { return !!(${condition}); } catch { return false; } })()`))) {
      if (Date.now() > end) throw new Error(`not reached in time: ${condition}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // Resolves once Chromium has ended, so that its profile can be removed.
  close() {
    this.ws.close();
    if (this.child.exitCode !== null) return Promise.resolve();
    const ended = new Promise((r) => this.child.on('exit', r));
    process.kill(-this.child.pid, 'SIGKILL');
    return ended;
  }
}

// Node 20 has WebSocket only behind a flag: run again with it.
if (typeof WebSocket === 'undefined') {
  const again = spawn(process.execPath, ['--experimental-websocket', ...process.argv.slice(1)], {
    stdio: 'inherit',
  });
  again.on('exit', (code) => process.exit(code ?? 1));
} else {
  await main();
}
