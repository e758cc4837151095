// Opening a folder of 100 000 files in Zelmo's page (real zelmo_app in
// loopback mode, real folder, headless Chromium) against the raw cost of its
// answer, measured in one run:
//   raw   = list_dir as curl times it against the same server
//         + JSON.parse of that answer in the same browser;
//   shown = from the page's list_dir request to its first rows on screen.
// Prints both, the request's own time inside the page, the time per frame
// while scrolling, and the ratio shown / raw (2 or less is the goal).
//
//   node bench/page_list_bench.mjs [--files 100000]
//
// Needs a built dist/, curl, and the page's npm packages (playwright-core).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ProgramFolder, launchBrowser } from '../tests/e2e/zelmo_server.mjs';

const argv = process.argv.slice(2);
const FILES = Number(argv[argv.indexOf('--files') + 1]) || 100000;
const DIR = `/tmp/zelmo_bench_page_${FILES}`;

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

// Marks, in the page's own clock, the first frame that shows a row.
function markFirstRows() {
  const look = () => {
    if (document.querySelector('[role="option"]')) window.__firstRows = performance.now();
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

async function scrollFrames(page, selector) {
  return page.evaluate(async (sel) => {
    const el = document.querySelector(sel);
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
    return {
      p50: times[Math.floor(times.length / 2)],
      p95: times[Math.floor(times.length * 0.95)],
    };
  }, selector);
}

const browser = await launchBrowser();
const folder = new ProgramFolder();
const scratch = mkdtempSync(path.join(tmpdir(), 'zelmo-bench-'));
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

  const page = await browser.newPage({
    viewport: { width: 1280, height: 800 },
  });
  await page.addInitScript(markFirstRows);
  await page.goto(url);
  await page.getByText(`${FILES.toLocaleString('ja-JP')} 個の項目`).waitFor({ timeout: 600000 });
  await page.waitForFunction(() => window.__firstRows !== undefined, null, {
    timeout: 600000,
  });
  const timing = await page.evaluate(() => {
    const calls = performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/list_dir'));
    const call = calls[calls.length - 1];
    return {
      start: call.startTime,
      headers: call.responseStart - call.startTime,
      request: call.responseEnd - call.startTime,
      shown: window.__firstRows - call.startTime,
    };
  });
  const parse = median(
    await page.evaluate((t) => {
      const times = [];
      for (let i = 0; i < 3; i++) {
        const t0 = performance.now();
        JSON.parse(t);
        times.push(performance.now() - t0);
      }
      return times;
    }, text),
  );
  const scroll = await scrollFrames(page, '.list-body, [role="listbox"]');

  const f = (n) => n.toFixed(0);
  const raw = curl + parse;
  console.log(`${FILES} files, answer ${(text.length / 1e6).toFixed(1)} MB`);
  console.log(`raw list_dir : curl ${f(curl)} ms + JSON.parse ${f(parse)} ms = ${f(raw)} ms`);
  console.log(
    `page         : request ${f(timing.request)} ms (headers at ${f(timing.headers)} ms), first rows ${f(timing.shown)} ms after the request began`,
  );
  console.log(`scrolling    : frame p50 ${scroll.p50.toFixed(1)} ms p95 ${scroll.p95.toFixed(1)} ms`);
  console.log(`ratio first rows / raw list_dir: ${(timing.shown / raw).toFixed(2)}`);
} finally {
  await browser.close();
  folder.close();
  rmSync(scratch, { recursive: true, force: true });
}
