// Ctrl+Z and the Trash in the real program through the page: a rename and a
// delete taken back (the deleted file comes back from the Trash), an undo
// refused when the files changed meanwhile, and the Trash view restoring an
// item whose name is taken (numbered, as chosen in the clash dialog) and
// emptying the Trash after the question. The sidebar shows the user's
// folders and the drives with their space.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
// One program for both tests: a second one would hand its folder to the first and end.
let url;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

const statusSays = (page, text) => page.waitForFunction((t) => document.body.innerText.includes(t), text);

test('Ctrl+Z takes back a rename and a delete, and refuses after a change', async () => {
  const home = path.join(folder.root, 'home');
  const work = path.join(home, '案件');
  mkdirSync(work);
  writeFileSync(path.join(work, 'メモ.txt'), 'memo');
  writeFileSync(path.join(work, '見積書.txt'), 'estimate');
  writeFileSync(path.join(work, '報告.txt'), 'report');

  url = await folder.start(['--serve', work]);
  const page = await browser.newPage({
    viewport: { width: 1200, height: 760 },
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await row(page, 'メモ.txt').waitFor();

  // A rename, then Ctrl+Z: the old name is back.
  await row(page, 'メモ.txt').click();
  await page.keyboard.press('F2');
  const input = page.locator('input.rename-input');
  await input.waitFor();
  await input.fill('議事メモ.txt');
  await input.press('Enter');
  await row(page, '議事メモ.txt').waitFor();
  await page.keyboard.press('Control+Z');
  await statusSays(page, '名前の変更を元に戻しました');
  await row(page, 'メモ.txt').waitFor();
  assert.equal(readFileSync(path.join(work, 'メモ.txt'), 'utf8'), 'memo');
  assert.ok(!existsSync(path.join(work, '議事メモ.txt')));

  // A delete to the Trash, then Ctrl+Z: the file comes back with its content.
  await row(page, '見積書.txt').click();
  await page.keyboard.press('Delete');
  await page.getByRole('button', { name: 'ごみ箱に移動' }).click();
  await statusSays(page, 'をごみ箱に移動しました');
  assert.ok(!existsSync(path.join(work, '見積書.txt')));
  await page.keyboard.press('Control+Z');
  await statusSays(page, '削除を元に戻しました');
  await row(page, '見積書.txt').waitFor();
  assert.equal(readFileSync(path.join(work, '見積書.txt'), 'utf8'), 'estimate');
  assert.deepEqual(readdirSync(path.join(folder.root, 'data', 'Trash', 'files')), []);

  // A rename whose old name was taken meanwhile is not taken back: nothing is replaced.
  await row(page, '報告.txt').click();
  await page.keyboard.press('F2');
  await input.waitFor();
  await input.fill('報告書.txt');
  await input.press('Enter');
  await row(page, '報告書.txt').waitFor();
  writeFileSync(path.join(work, '報告.txt'), 'someone else');
  await page.keyboard.press('Control+Z');
  await page.getByText('その後にファイルが変更されたため、元に戻せません。').waitFor();
  assert.equal(readFileSync(path.join(work, '報告.txt'), 'utf8'), 'someone else');
  assert.equal(readFileSync(path.join(work, '報告書.txt'), 'utf8'), 'report');
  assert.deepEqual(errors, []);
});

test('the Trash view restores with the clash dialog and empties after the question', async () => {
  const home = path.join(folder.root, 'home');
  mkdirSync(path.join(home, 'Desktop'), { recursive: true });
  const work = path.join(home, '資料');
  mkdirSync(path.join(work, '古い'), { recursive: true });
  writeFileSync(path.join(work, '予定.txt'), 'old plan');
  writeFileSync(path.join(work, '古い', '一覧.csv'), 'a,b');

  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  // Into the folder from the sidebar's home entry, wherever the new page started.
  await page.locator('nav.sidebar').getByText('ホーム', { exact: true }).click();
  await row(page, '資料').dblclick();
  await row(page, '予定.txt').waitFor();

  // The sidebar: the user's folders that exist, the Trash, and the drives with their space.
  const sidebar = page.locator('nav.sidebar');
  await sidebar.getByText('ホーム', { exact: true }).waitFor();
  await sidebar.getByText('デスクトップ', { exact: true }).waitFor();
  assert.equal(await sidebar.getByText('ダウンロード', { exact: true }).count(), 0);
  await sidebar.locator('.drive-space').first().waitFor();
  assert.match(await sidebar.locator('.drive-free').first().innerText(), /^空き .+ \/ .+$/);

  // Two items go to the Trash; a new file then takes the old name of one.
  await row(page, '予定.txt').click();
  await row(page, '古い').click({ modifiers: ['Control'] });
  await page.keyboard.press('Delete');
  await page.getByRole('button', { name: 'ごみ箱に移動' }).click();
  await statusSays(page, '2 個の項目をごみ箱に移動しました');
  writeFileSync(path.join(work, '予定.txt'), 'new plan');

  await sidebar.getByText('ごみ箱', { exact: true }).click();
  const trashRow = (name) => page.locator('.trash-row', { hasText: name }).first();
  await trashRow('予定.txt').waitFor();
  await trashRow('古い').waitFor();
  assert.match(await trashRow('予定.txt').innerText(), /資料/);
  await page.screenshot({
    path: path.join(folder.root, '..', 'zelmo-e2e-trash-view.png'),
  });
  await sidebar.screenshot({
    path: path.join(folder.root, '..', 'zelmo-e2e-sidebar.png'),
  });

  // The name is taken at the original place: the clash dialog, then a numbered name.
  await trashRow('予定.txt').click();
  await page.getByRole('button', { name: '元に戻す' }).click();
  await page.getByRole('button', { name: '番号を付けて復元' }).click();
  await statusSays(page, '元の場所に戻しました');
  assert.equal(readFileSync(path.join(work, '予定 (2).txt'), 'utf8'), 'old plan');
  assert.equal(readFileSync(path.join(work, '予定.txt'), 'utf8'), 'new plan');
  assert.equal(await trashRow('予定.txt').count(), 0);

  // Emptying asks first; the folder left in the Trash goes for good.
  await page.getByRole('button', { name: 'ごみ箱を空にする' }).click();
  await page.getByRole('button', { name: '完全に削除' }).click();
  await statusSays(page, 'ごみ箱を空にしました');
  await page.getByText('ごみ箱は空です。').waitFor();
  assert.deepEqual(readdirSync(path.join(folder.root, 'data', 'Trash', 'files')), []);
  assert.ok(!existsSync(path.join(work, '古い')));

  // A folder in the sidebar leaves the Trash view for the list.
  await sidebar.getByText('ホーム', { exact: true }).click();
  await row(page, '資料').waitFor();
  assert.deepEqual(errors, []);
});
