// Content search with 画像も読む against the real program and the real
// recognition: a folder holds a scanned-looking invoice (a PNG the browser
// renders from Japanese text on off-white paper). The first search reads the
// picture and finds the line inside it; the second is served from the
// recognition cache; a row added to the misread dictionary corrects the next
// search without reading the picture again; and the menu opens the recognised
// text in the editor at the hit's line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { record, recorder, row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

// A page of an invoice as a scanner would give it: slightly grey paper, dark
// ink, a spaced-out title.
async function scannedInvoice(file) {
  const page = await browser.newPage({ viewport: { width: 820, height: 360 } });
  await page.setContent(`<!doctype html><meta charset="utf-8">
    <body style="margin:0;background:#f3f0e8;color:#222;font:34px 'Noto Sans CJK JP',sans-serif">
      <div style="padding:36px 48px;line-height:1.9">
        <div style="font-size:40px;letter-spacing:6px">御請求書</div>
        <div>株式会社ゼルモ商事 御中</div>
        <div>請求書の合計金額</div>
      </div>
    </body>`);
  writeFileSync(file, await page.screenshot({ type: 'png' }));
  await page.close();
}

const hitRows = (page) =>
  page.$$eval('.search-results .search-row.hit', (els) =>
    els.map((el) => {
      const text = [...el.querySelector('.hit-text').childNodes]
        .map((n) => (n.nodeName === 'MARK' ? `[${n.textContent}]` : n.textContent))
        .join('');
      return `${el.querySelector('.hit-place')?.textContent ?? ''} | ${text}`;
    }),
  );

// Starts the search and, when the program's estimate asks first, confirms it.
async function searchFor(page, words) {
  const text = page.getByRole('textbox', { name: '探す文字' });
  await text.fill(words);
  await text.press('Enter');
  const estimate = page.getByRole('group', { name: '所要時間の見積もり' });
  const summary = page.locator('.search-summary');
  await Promise.race([estimate.waitFor(), summary.waitFor()]);
  if (await estimate.count()) {
    const kinds = await estimate.locator('.search-sub').innerText();
    await estimate.getByRole('button', { name: '開始' }).click();
    await summary.waitFor({ timeout: 120000 });
    return kinds;
  }
  return null;
}

test('images are read once, found, served from the cache, corrected by the dictionary and opened as text', async () => {
  const bin = path.join(folder.root, 'bin');
  const work = path.join(folder.root, 'home', '経理');
  mkdirSync(bin);
  mkdirSync(work, { recursive: true });
  await scannedInvoice(path.join(work, '請求書スキャン.png'));
  writeFileSync(path.join(work, 'メモ.txt'), '合計金額は別紙\n');
  const editorOut = path.join(bin, 'editor.rec');
  const editor = recorder(bin, 'sakura_recorder.sh', editorOut);
  folder.writeIni(`[programs]\r\neditor = ${editor}\r\n`);

  const url = await folder.start(['--serve', work]);
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await row(page, 'メモ.txt').waitFor();
  await page.keyboard.press('Control+Shift+F');
  await page.getByLabel('画像も読む').check();
  await page.getByText('対象: .txt').waitFor();
  assert.match(await page.locator('.search-scope').getAttribute('title'), / \.png /);
  assert.equal(await page.locator('.search-ocr-note').count(), 0, 'this PC recognises text');

  // First search: the picture is new, so the estimate names it, and it is read.
  const kinds = await searchFor(page, '合計金額');
  if (kinds !== null) assert.match(kinds, /画像（初めて読む） 1/);
  const first = await page.locator('.summary-main').innerText();
  assert.match(first, /^2 件 \/ 2 ファイル（2 ファイルを検索・画像 1 枚を新しく読み取り・/);
  const cache = JSON.parse(readFileSync(path.join(folder.app, 'grep_ocr_cache.json'), 'utf8'));
  assert.deepEqual(await hitRows(page), ['1 行 | [合計金額]は別紙', 'OCR 3 | 請求書の[合計金額]']);
  assert.deepEqual(Object.keys(cache), [path.join(work, '請求書スキャン.png')]);

  // Second search: from the cache, nothing read afresh.
  assert.equal(await searchFor(page, 'ゼルモ商事'), null, 'a cached picture needs no estimate');
  assert.match(await page.locator('.summary-main').innerText(), /^1 件 \/ 1 ファイル（2 ファイルを検索・[0-9.]+ 秒）$/);
  assert.deepEqual(await hitRows(page), ['OCR 2 | 株式会社[ゼルモ商事]御中']);

  // A row added to the misread dictionary applies to the next search at once.
  appendFileSync(path.join(folder.app, 'ocr_fix.csv'), '\r\n合計金額,ご請求額\r\n');
  await searchFor(page, 'ご請求額');
  assert.deepEqual(await hitRows(page), ['OCR 3 | 請求書の[ご請求額]']);
  assert.doesNotMatch(await page.locator('.summary-main').innerText(), /新しく読み取り/);

  // The menu opens the recognised text in the editor, two lines below the hit for the heading.
  await page.locator('.search-row.hit', { hasText: 'ご請求額' }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: '文字認識の結果を開く' }).click();
  const args = (await record(editorOut)).args;
  const textFile = path.join(folder.root, 'temp', '請求書スキャン_文字認識.txt');
  assert.deepEqual(args, ['-Y=5', '-X=1', textFile]);
  const written = readFileSync(textFile, 'utf8');
  assert.ok(written.startsWith('\uFEFF# '), 'UTF-8 with a byte-order mark');
  assert.match(written, /\r\n\r\n御請求書\r\n株式会社ゼルモ商事御中\r\n請求書のご請求額\r\n$/);

  assert.deepEqual(errors, []);
});
