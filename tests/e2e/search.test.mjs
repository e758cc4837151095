// Content search from the page against the real program: a folder holding a
// UTF-8 file, a Shift_JIS file and a file two folders down is searched from
// the search panel; the hits come grouped by file with the matches marked,
// and Enter on a hit starts the configured editor at the hit's line and
// column. The editor is a recorder script named like sakura, so the program
// hands it the line and column as -Y= and -X=.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { record, recorder, row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

async function recordedArgs(file) {
  return (await record(file)).args;
}

// One program for the file's tests (a second start would hand over to the
// first); it opens at the folder of the test that starts it.
let url = null;
async function programUrl(start) {
  url ??= await folder.start(['--serve', start]);
  return url;
}

// "売上報告書" CR LF "第2期の売上高" CR LF in Shift_JIS: not valid UTF-8.
const SJIS = Buffer.from([
  148, 132, 143, 227, 149, 241, 141, 144, 143, 145, 13, 10, 145, 230, 50, 138, 250, 130, 204, 148, 132, 143, 227, 141,
  130, 13, 10,
]);

// What the result list shows, row by row: file headers as "# name folder count", hits as "place | text" with [marks].
const shownRows = (page) =>
  page.$$eval('.search-results .search-row', (els) =>
    els
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((el) => {
        if (el.classList.contains('file-head'))
          return `# ${[...el.querySelectorAll('.head-name, .head-folder, .head-count')].map((e) => e.textContent).join(' ')}`;
        const text = [...el.querySelector('.hit-text').childNodes]
          .map((n) => (n.nodeName === 'MARK' ? `[${n.textContent}]` : n.textContent))
          .join('');
        return `${el.querySelector('.hit-place')?.textContent ?? ''} | ${text}`;
      }),
  );

test('a search from the panel finds UTF-8, Shift_JIS and nested hits, and Enter opens the editor at the hit', async () => {
  const bin = path.join(folder.root, 'bin');
  const work = path.join(folder.root, 'home', '営業');
  mkdirSync(bin);
  mkdirSync(path.join(work, 'sub', 'deep'), { recursive: true });
  writeFileSync(path.join(work, 'メモ.txt'), '会議メモ\n  今月の売上を確認する\n');
  writeFileSync(path.join(work, 'sjis.txt'), SJIS);
  writeFileSync(path.join(work, 'sub', 'deep', 'nested.md'), '# 見出し\nx 売上 y 売上\n');
  writeFileSync(path.join(work, 'other.txt'), '関係のない行\n');
  const editorOut = path.join(bin, 'editor.rec');
  const editor = recorder(bin, 'sakura_recorder.sh', editorOut);
  folder.writeIni(`[programs]\r\neditor = ${editor}\r\n`);

  const url = await programUrl(work);
  const page = await browser.newPage({
    viewport: { width: 1200, height: 760 },
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await row(page, 'メモ.txt').waitFor();

  await page.keyboard.press('Control+Shift+F');
  const text = page.getByRole('textbox', { name: '探す文字' });
  assert.ok(await text.evaluate((el) => el === document.activeElement), 'the text box has the focus on open');
  assert.equal(await page.getByRole('textbox', { name: '探す場所' }).inputValue(), work);
  await page.getByText('対象: .txt').waitFor();
  await text.fill('売上');
  await text.press('Enter');

  await page.getByText('4 件 / 3 ファイル（4 ファイルを検索・').waitFor();
  // Files in the order the program read them: names in code-point order, sub-folders after.
  assert.deepEqual(await shownRows(page), [
    '# sjis.txt 2 件',
    '1 行 | [売上]報告書',
    '2 行 | 第2期の[売上]高',
    '# メモ.txt 1 件',
    '2 行 | 今月の[売上]を確認する',
    '# nested.md sub/deep 1 件',
    '2 行 | x [売上] y [売上]',
  ]);

  // ↓ from the text box enters the list at the first hit; three more reach the nested file.
  await text.press('ArrowDown');
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
  assert.match(await page.locator('.search-row.hit.focused').innerText(), /x 売上 y 売上/);
  await page.keyboard.press('Enter');
  assert.deepEqual(await recordedArgs(editorOut), ['-Y=2', '-X=3', path.join(work, 'sub', 'deep', 'nested.md')]);
  await page.getByText('「nested.md」を開きました').waitFor();

  // The menu's エディタで開く on the Shift_JIS hit: its line, and the column after the match's start.
  rmSync(editorOut);
  await page.locator('.search-row.hit', { hasText: '第2期の' }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'エディタで開く' }).click();
  assert.deepEqual(await recordedArgs(editorOut), ['-Y=2', '-X=5', path.join(work, 'sjis.txt')]);

  // A hit whose file has gone answers the program's message in a dialog.
  rmSync(path.join(work, 'メモ.txt'));
  await page.locator('.search-row.hit', { hasText: '今月の' }).dblclick();
  await page
    .getByRole('alertdialog')
    .getByText(`ファイルが見つかりません: ${path.join(work, 'メモ.txt')}`)
    .waitFor();
  await page.getByRole('button', { name: 'OK' }).click();

  // Name mode finds the nested folder by its name; Esc closes the panel and the list is back.
  await page.keyboard.press('Control+Shift+F');
  await page.getByLabel('名前で探す').check();
  await text.fill('dee');
  await text.press('Enter');
  await page.getByText('1 件 / 1 ファイル').waitFor();
  assert.deepEqual(await shownRows(page), [' | [dee]p']);
  await text.press('Escape');
  assert.equal(await page.locator('.search-panel').count(), 0);
  await row(page, 'other.txt').click();

  assert.deepEqual(errors, []);
});

test('the toolbar opens the panel; a typed folder is searched and the program refusals are shown', async () => {
  const work = path.join(folder.root, 'home', '正規表現');
  mkdirSync(work, { recursive: true });
  writeFileSync(path.join(work, 'a.txt'), 'abc\n');
  const url = await programUrl(work);
  const page = await browser.newPage({
    viewport: { width: 1000, height: 700 },
  });
  await page.goto(url);
  await page.locator('.list-body').waitFor();
  await page.getByRole('button', { name: '検索', exact: true }).first().click();
  await page.getByRole('textbox', { name: '探す場所' }).fill(work);
  const text = page.getByRole('textbox', { name: '探す文字' });
  const go = page.locator('.search-go');
  // The program's own answers: each is shown as the panel's error line.
  await text.fill('b');
  await page.getByRole('textbox', { name: '探す場所' }).fill(path.join(work, 'ない'));
  await go.click();
  await page
    .getByRole('alert')
    .getByText(`フォルダが見つかりません: ${path.join(work, 'ない')}`)
    .waitFor();
  await page.getByRole('textbox', { name: '探す場所' }).fill(work);
  await go.click();
  await page.getByText('1 件 / 1 ファイル').waitFor();
  assert.deepEqual(await shownRows(page), ['# a.txt 1 件', '1 行 | a[b]c']);
  await page.getByRole('checkbox', { name: '正規表現' }).check();
  await text.fill('(abc');
  await go.click();
  await page.getByRole('alert').getByText('正規表現の書き方が正しくありません: ').waitFor();
});

test('a long search is estimated first and can be dropped; its hits stop at the limit and stay scrollable', async () => {
  const work = path.join(folder.root, 'home', '大量');
  mkdirSync(work, { recursive: true });
  for (let i = 0; i < 2000; i++)
    writeFileSync(path.join(work, `f${String(i).padStart(4, '0')}.txt`), `line ${i} 該当\n`);
  const url = await programUrl(work);
  const page = await browser.newPage({
    viewport: { width: 1000, height: 700 },
  });
  await page.goto(url);
  await page.locator('.list-body').waitFor();
  await page.keyboard.press('Control+Shift+F');
  await page.getByRole('textbox', { name: '探す場所' }).fill(work);
  const text = page.getByRole('textbox', { name: '探す文字' });
  await text.fill('該当');
  await text.press('Enter');

  const estimate = page.getByRole('group', { name: '所要時間の見積もり' });
  await estimate.getByText('時間がかかりそうです：2,000 ファイル・約 ').waitFor();
  await estimate.getByText('テキスト 2,000').waitFor();
  await estimate.getByRole('button', { name: 'やめる' }).click();
  assert.equal(await estimate.count(), 0);
  assert.equal(await page.locator('.search-summary').count(), 0, 'nothing was searched');

  await text.press('Enter');
  await estimate.getByRole('button', { name: '開始' }).click();
  await page.getByText('2000 件 / 2000 ファイル').waitFor();
  await page.getByText('上限に達したため打ち切りました').waitFor();
  // 4000 rows (a header and a hit per file), of which only those near the view are in the page.
  assert.ok((await page.locator('.search-row').count()) < 200);
  await page.locator('.search-results').focus();
  await page.keyboard.press('End');
  assert.match(await page.locator('.search-row.hit.focused').innerText(), /line 1999 該当/);
  assert.ok(await page.locator('.search-row.hit.focused').isVisible());
});
