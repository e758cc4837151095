// The help screen's FAQ against the real program, its SQLite store and the
// real GTK file dialogs on a private X server: F1 shows the shipped FAQ with
// its picture; searching narrows the list; an entry is added (an answer that
// tries to run script stays inert), its link opens in the browser outside the
// page, it is edited, moved and deleted; a Markdown file with a picture beside
// it is imported through the open dialog and its picture shows; the list is
// exported through the save dialog with the picture embedded.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { answerDialog, privateDisplay } from './desktop.mjs';
import { ProgramFolder, record, recorder, row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

// A small real PNG: the browser draws it.
async function picture(file, colour) {
  const page = await browser.newPage({ viewport: { width: 120, height: 80 } });
  await page.setContent(`<body style="margin:0;background:${colour}"></body>`);
  writeFileSync(file, await page.screenshot({ type: 'png' }));
  await page.close();
}

// The desktop's browser and folder application: recorders made the defaults
// for web addresses and folders in the private configuration folder.
function desktopApps(bin) {
  const browserOut = path.join(bin, 'browser.rec');
  const web = recorder(bin, 'browser.sh', browserOut);
  const apps = path.join(folder.root, 'data', 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    path.join(apps, 'zelmo-e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=ブラウザ\nExec=${web} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  const folderOut = path.join(bin, 'folder.rec');
  const files = recorder(bin, 'folder.sh', folderOut);
  writeFileSync(
    path.join(apps, 'zelmo-e2e-folder.desktop'),
    `[Desktop Entry]\nType=Application\nName=フォルダ\nExec=${files} %U\nMimeType=inode/directory;\n`,
  );
  const config = path.join(folder.root, 'home', '.config');
  mkdirSync(config, { recursive: true });
  writeFileSync(
    path.join(config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=zelmo-e2e-browser.desktop\n' +
      'x-scheme-handler/https=zelmo-e2e-browser.desktop\ninode/directory=zelmo-e2e-folder.desktop\n',
  );
  folder.env = { ...folder.env, XDG_CONFIG_HOME: config };
  return { browserOut, folderOut };
}

const questions = (page) => page.$$eval('#help-faq .faq-item .faq-q', (els) => els.map((e) => e.textContent.trim()));
const item = (page, text) => page.locator('#help-faq .faq-item', { hasText: text }).first();
const message = (page) => page.locator('#help-faq .faq-message');

// Every picture in the answer has been shown from the data the program read.
async function picturesShown(page, where) {
  await page.waitForFunction(
    (sel) => {
      const imgs = [...document.querySelectorAll(sel)];
      return (
        imgs.length > 0 && imgs.every((i) => i.src.startsWith('data:image/png') && i.complete && i.naturalWidth > 0)
      );
    },
    where,
    { timeout: 15000 },
  );
}

test('the FAQ is read, searched, edited, imported and exported from the help screen', async () => {
  const bin = path.join(folder.root, 'bin');
  const work = path.join(folder.root, 'home', '作業');
  const exchange = path.join(folder.root, 'exchange');
  mkdirSync(bin);
  mkdirSync(work, { recursive: true });
  mkdirSync(path.join(exchange, 'pics'), { recursive: true });
  writeFileSync(path.join(work, 'メモ.txt'), 'メモ\n');
  const { browserOut, folderOut } = desktopApps(bin);
  folder.env = { ...folder.env, DISPLAY: await privateDisplay() };

  const url = await folder.start(['--serve', work]);
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('dialog', (d) => {
    errors.push(`dialog: ${d.message()}`);
    void d.dismiss();
  });
  await page.goto(url);
  await row(page, 'メモ.txt').waitFor();

  // F1: the help screen with the shipped FAQ and its picture.
  await page.keyboard.press('F1');
  const screen = page.locator('.help-screen');
  await screen.waitFor();
  assert.equal(await page.locator('.help-tabs [data-page="faq"]').count(), 1);
  await item(page, 'ゼルモはどんなソフトですか？').waitFor();
  const shipped = await questions(page);
  assert.equal(shipped.length, 15);
  await item(page, 'フォルダの中のファイルを、中身の文字で探したい').click();
  await picturesShown(page, '#help-faq .faq-answer img');
  // The shipped table of keys is a table, not text with bars.
  await item(page, 'よく使うキー操作を教えてください').click();
  await page.locator('#help-faq .faq-answer table').waitFor();

  // Searching as the user types.
  const search = page.locator('#help-faq .faq-search');
  await search.fill('誤読辞書');
  await page.waitForFunction(() => document.querySelectorAll('#help-faq .faq-item').length < 15);
  const found = await questions(page);
  assert.ok(found.includes('文字認識の読み間違いを直したい（「口」が「ロ」になる など）'), found.join(' / '));
  assert.ok(!found.includes('よく使うキー操作を教えてください'));
  await search.fill('');
  await page.waitForFunction(() => document.querySelectorAll('#help-faq .faq-item').length === 15);

  // Adding an entry whose answer has a table, a link and two attempts at script.
  await page.locator('#help-faq [data-act="add"]').click();
  const editor = page.locator('#help-faq form.faq-editor');
  await editor.waitFor();
  await editor.locator('input[name="question"]').fill('コピー機の使い方は？');
  await editor.locator('input[name="category"]').fill('基本操作');
  await editor
    .locator('textarea[name="answer"]')
    .fill(
      '| 階 | 機種 |\n|---|---|\n| 2F | A3 カラー |\n\n' +
        '[説明書](https://example.com/manual) [作業フォルダ](~/作業) [古い資料](~/ない/資料.pdf)\n\n' +
        '<img src=x onerror="window.__xss=1">\n<script>window.__xss=2</script>\n',
    );
  await editor.locator('.faq-preview table').waitFor();
  await editor.locator('button[type="submit"]').click();
  await editor.waitFor({ state: 'hidden' });
  await item(page, 'コピー機の使い方は？').waitFor();
  const answer = page.locator('#help-faq .faq-answer');
  await answer.locator('table').waitFor();
  assert.equal(await page.evaluate(() => window.__xss), undefined);
  assert.equal(await answer.locator('script').count(), 0);

  // The link opens in the browser, outside the page.
  const before = page.url();
  await answer.getByText('説明書').click();
  assert.deepEqual((await record(browserOut)).args, ['https://example.com/manual']);
  assert.equal(page.url(), before);
  // A path with ~ opens with the desktop's folder application; one that is not there says so.
  await answer.getByText('作業フォルダ').click();
  const opened = (await record(folderOut)).args;
  assert.equal(opened.length, 1);
  assert.ok(opened[0].endsWith(encodeURI('/home/作業')) || opened[0].endsWith('/home/作業'), opened[0]);
  await answer.getByText('古い資料').click();
  await page.waitForFunction(() =>
    document
      .querySelector('#help-faq .faq-message')
      ?.textContent.includes('開けるリンクではありません: ~/ない/資料.pdf'),
  );
  assert.equal(page.url(), before);

  // Editing it.
  await item(page, 'コピー機の使い方は？').click();
  await page.locator('#help-faq [data-act="edit"]').click();
  await editor.waitFor();
  await editor.locator('input[name="question"]').fill('コピー機の使い方は？（2階）');
  await editor.locator('input[name="question"]').press('Control+Enter');
  await editor.waitFor({ state: 'hidden' });
  await item(page, 'コピー機の使い方は？（2階）').waitFor();

  // Moving it up one place.
  let list = await questions(page);
  const at = list.indexOf('コピー機の使い方は？（2階）');
  await item(page, 'コピー機の使い方は？（2階）').click();
  await page.locator('#help-faq [data-act="up"]').click();
  await page.waitForFunction(
    (want) =>
      [...document.querySelectorAll('#help-faq .faq-item .faq-q')].findIndex(
        (e) => e.textContent.trim() === 'コピー機の使い方は？（2階）',
      ) === want,
    at - 1,
  );
  list = await questions(page);
  assert.equal(list.length, 16);

  // Deleting it after the question.
  await item(page, 'コピー機の使い方は？（2階）').click();
  await page.locator('#help-faq [data-act="delete"]').click();
  const confirm = page.locator('#help-faq .faq-confirm');
  await confirm.waitFor();
  await confirm.locator('[data-choice="ok"]').click();
  await page.waitForFunction(() => document.querySelectorAll('#help-faq .faq-item').length === 15);
  assert.ok(!(await questions(page)).some((q) => q.startsWith('コピー機')));

  // Importing a Markdown file whose picture lies beside it.
  await picture(path.join(exchange, 'pics', 'map.png'), '#3a7bd5');
  const md = path.join(exchange, 'import.md');
  writeFileSync(md, '# FAQ\n\n## 会議室の場所は？\n分類: 社内\n\n3 階の奥です。\n\n![地図](pics/map.png)\n');
  await page.locator('#help-faq [data-act="import"]').click();
  await confirm.waitFor();
  await confirm.locator('[data-choice="skip"]').click();
  await answerDialog(folder.env.DISPLAY, '開く', md);
  await item(page, '会議室の場所は？').waitFor({ timeout: 15000 });
  await item(page, '会議室の場所は？').click();
  await picturesShown(page, '#help-faq .faq-answer img');

  // Exporting what the search shows, with the picture inside the file.
  await search.fill('会議室');
  await page.waitForFunction(() => document.querySelectorAll('#help-faq .faq-item').length === 1);
  const out = path.join(exchange, 'exported.md');
  await page.locator('#help-faq [data-act="export"]').click();
  await answerDialog(folder.env.DISPLAY, '保存', out);
  for (let i = 0; i < 100 && !existsSync(out); i++) await new Promise((r) => setTimeout(r, 100));
  const exported = readFileSync(out, 'utf8');
  assert.match(exported, /## 会議室の場所は？/);
  assert.match(exported, /data:image\/png;base64,/);
  assert.doesNotMatch(exported, /ゼルモはどんなソフトですか/);
  await message(page).waitFor();

  // Esc closes the help screen and the list takes the keys again.
  await page.locator('#help-faq .faq-item').first().click();
  await page.keyboard.press('Escape');
  await screen.waitFor({ state: 'hidden' });
  assert.deepEqual(errors, []);
});

test('without its page the FAQ tab says so and the help screen still opens and closes', async () => {
  const other = new ProgramFolder();
  try {
    rmSync(path.join(other.app, '_internal', 'faq_ui.html'));
    const work = path.join(other.root, 'home', '作業');
    mkdirSync(work, { recursive: true });
    writeFileSync(path.join(work, 'メモ.txt'), 'メモ\n');
    const url = await other.start(['--serve', work]);
    const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url);
    await row(page, 'メモ.txt').waitFor();
    await page.getByRole('button', { name: 'ヘルプ' }).click();
    await page
      .locator('.help-body .help-note', {
        hasText: 'faq_ui.html が見つかりません。このアプリと同じフォルダに置いてください。',
      })
      .waitFor();
    assert.equal(await page.locator('#help-faq').innerHTML(), '');
    await page.keyboard.press('Escape');
    await page.locator('.help-screen').waitFor({ state: 'hidden' });
    await row(page, 'メモ.txt').waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    other.close();
  }
});
