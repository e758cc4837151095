// The page with a folder of 100 000 files: time until the listing is on
// screen and the time per frame while scrolling through it, for Zelmo's page
// (real zelmo_app in loopback mode, real folder) and for a peer page that
// renders the same names as one plain table. Prints both and the ratios.
//
//   node bench/page_list_bench.mjs [--files 100000]
//
// Needs a built dist/ and the page's npm packages (playwright-core).
import http from 'node:http';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { ProgramFolder, launchBrowser } from '../tests/e2e/zelmo_server.mjs';

const argv = process.argv.slice(2);
const FILES = Number(argv[argv.indexOf('--files') + 1]) || 100000;
const DIR = `/tmp/zelmo_bench_page_${FILES}`;

if (!existsSync(DIR) || readdirSync(DIR).length !== FILES) {
  mkdirSync(DIR, { recursive: true });
  for (let i = 0; i < FILES; i++) writeFileSync(path.join(DIR, `検査記録_${String(i).padStart(6, '0')}.txt`), '');
}
const names = readdirSync(DIR);

// Scrolls the list element under (x, y) by wheel steps and measures frames.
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
    return { p50: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)] };
  }, selector);
}

async function zelmo(browser) {
  const folder = new ProgramFolder();
  try {
    const url = await folder.start(['--serve', DIR]);
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const t0 = Date.now();
    await page.goto(url);
    await page.getByText(`${FILES.toLocaleString('ja-JP')} 個の項目`).waitFor({ timeout: 120000 });
    await page.locator('[role="option"]').first().waitFor();
    const shown = Date.now() - t0;
    const scroll = await scrollFrames(page, '.list-body, [role="listbox"]');
    return { shown, ...scroll };
  } finally {
    folder.close();
  }
}

async function peer(browser) {
  const html = `<!doctype html><meta charset="utf-8"><body style="margin:0">
<div id="l" style="height:760px;overflow:auto"><table id="t"></table></div>
<script>fetch('/names').then(r => r.json()).then(ns => {
  document.getElementById('t').innerHTML = ns.map(n => '<tr><td>' + n + '</td><td>0 KB</td></tr>').join('');
  document.title = 'done';
});</script>`;
  const server = http.createServer((req, res) => {
    if (req.url === '/names') {
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify(names));
    } else {
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.end(html);
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const t0 = Date.now();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.title === 'done', null, { timeout: 120000 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    const shown = Date.now() - t0;
    const scroll = await scrollFrames(page, '#l');
    return { shown, ...scroll };
  } finally {
    server.close();
  }
}

const browser = await launchBrowser();
try {
  const z = await zelmo(browser);
  const p = await peer(browser);
  const f = (n) => n.toFixed(1);
  console.log(`${FILES} files`);
  console.log(`zelmo page : shown ${z.shown} ms, scroll frame p50 ${f(z.p50)} ms p95 ${f(z.p95)} ms`);
  console.log(`plain table: shown ${p.shown} ms, scroll frame p50 ${f(p.p50)} ms p95 ${f(p.p95)} ms`);
  console.log(`ratio zelmo/peer: shown ${(z.shown / p.shown).toFixed(2)}, scroll p95 ${(z.p95 / p.p95).toFixed(2)}`);
} finally {
  await browser.close();
}
