// File work in the real program through the page: browse into a folder,
// rename in place, make a folder, paste with a name clash (overwrite sends
// the old file to the Trash) and delete to the Trash after the confirmation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

test('browse, rename, new folder, paste with a clash, delete', async () => {
  const home = path.join(folder.root, 'home');
  const a = path.join(home, '案件A');
  const b = path.join(home, '案件B');
  mkdirSync(a);
  mkdirSync(b);
  writeFileSync(path.join(a, '見積書.txt'), 'new');
  writeFileSync(path.join(b, '見積書.txt'), 'old');
  writeFileSync(path.join(a, 'メモ.txt'), 'memo');

  const url = await folder.start(['--serve', a]);
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);

  // The folder named on the command line lists its files.
  await row(page, '見積書.txt').waitFor();
  await row(page, 'メモ.txt').waitFor();

  // F2 renames in place.
  await row(page, 'メモ.txt').click();
  await page.keyboard.press('F2');
  const input = page.locator('input.rename-input');
  await input.waitFor();
  await input.fill('議事メモ.txt');
  await input.press('Enter');
  await row(page, '議事メモ.txt').waitFor();
  assert.ok(existsSync(path.join(a, '議事メモ.txt')));
  assert.ok(!existsSync(path.join(a, 'メモ.txt')));

  // A new folder starts as 新しいフォルダ in rename mode.
  await page.keyboard.press('Control+Shift+N');
  const input2 = page.locator('input.rename-input');
  await input2.waitFor();
  await input2.fill('資料');
  await input2.press('Enter');
  await row(page, '資料').waitFor();
  assert.ok(existsSync(path.join(a, '資料')));

  // Copy 見積書.txt, go up and into 案件B, and paste: the clash asks.
  await row(page, '見積書.txt').click();
  await page.keyboard.press('Control+C');
  await page.waitForFunction(() => document.body.innerText.includes('をコピーしました'));
  await page.keyboard.press('Backspace');
  await row(page, '案件B').dblclick();
  await page.locator('.address').filter({ hasText: '案件B' }).first().waitFor();
  await row(page, '見積書.txt').waitFor();
  await row(page, '見積書.txt').click({ button: 'right' });
  await page.getByRole('menuitem', { name: /貼り付け/ }).click();
  await page.getByRole('button', { name: '上書き' }).click();
  await page.waitForFunction(() => document.body.innerText.includes('貼り付けました'));
  assert.equal(readFileSync(path.join(b, '見積書.txt'), 'utf8'), 'new');
  const trash = path.join(folder.root, 'data', 'Trash', 'files');
  assert.deepEqual(readdirSync(trash), ['見積書.txt']);
  assert.equal(readFileSync(path.join(trash, '見積書.txt'), 'utf8'), 'old');

  // Delete asks first, then the file goes to the Trash.
  await row(page, '見積書.txt').click();
  await page.keyboard.press('Delete');
  await page.getByRole('button', { name: 'ごみ箱に移動' }).click();
  await page.waitForFunction(() => !document.body.innerText.includes('見積書.txt'));
  assert.ok(!existsSync(path.join(b, '見積書.txt')));
  assert.equal(readdirSync(trash).length, 2);
  assert.match(folder.log(), /\[delete\] 1件をごみ箱へ/);
  assert.match(folder.log(), /\[copy\/overwrite\] 1件 → /);

  await page.screenshot({ path: path.join(folder.root, '..', 'zelmo-e2e-file-ops.png') });
  assert.deepEqual(errors, []);
});
