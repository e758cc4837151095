// Deleting where there is no Trash, in the real program through the page: on
// a tmpfs, Delete explains that the Trash cannot take the file and offers to
// delete it for good behind a second question whose safe answer has the
// focus; Shift+Delete asks once and deletes for good.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, symlinkSync, writeFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

const isRoot = process.getuid?.() === 0;

test(
  'no Trash on a tmpfs: explained, deleted for good only when confirmed; Shift+Delete asks',
  { skip: isRoot ? false : 'mounting a tmpfs needs root' },
  async () => {
    const ram = path.join(folder.root, 'ram');
    mkdirSync(ram);
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=4m', 'zelmo_e2e_no_trash', ram]);
    try {
      const home = path.join(folder.root, 'home');
      writeFileSync(path.join(home, 'outside.txt'), 'keep me');
      writeFileSync(path.join(ram, '見積書.txt'), 'quote');
      writeFileSync(path.join(ram, 'メモ.txt'), 'memo');
      mkdirSync(path.join(ram, '古い資料'));
      writeFileSync(path.join(ram, '古い資料', '表.csv'), 'a,b');
      symlinkSync(path.join(home, 'outside.txt'), path.join(ram, '古い資料', 'link.txt'));

      const url = await folder.start(['--serve', ram]);
      const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(url);
      await row(page, '見積書.txt').waitFor();

      const focusedButton = () => page.evaluate(() => document.activeElement?.textContent ?? '');
      const dialog = page.getByRole('alertdialog');

      // Delete: the Trash refuses, the page says why and asks again; the
      // focus sits on キャンセル, so Enter keeps the file.
      await row(page, 'メモ.txt').click();
      await page.keyboard.press('Delete');
      await page.getByRole('button', { name: 'ごみ箱に移動' }).click();
      await dialog.filter({ hasText: 'この場所にはごみ箱がないため' }).waitFor();
      assert.equal(await focusedButton(), 'キャンセル');
      await page.keyboard.press('Enter');
      await dialog.waitFor({ state: 'detached' });
      assert.equal(readFileSync(path.join(ram, 'メモ.txt'), 'utf8'), 'memo');

      // The same again, now choosing 完全に削除.
      await row(page, '見積書.txt').click();
      await page.keyboard.press('Delete');
      await page.getByRole('button', { name: 'ごみ箱に移動' }).click();
      await dialog.filter({ hasText: '「見積書.txt」をごみ箱に移動できません' }).waitFor();
      await page.screenshot({ path: path.join(folder.root, '..', 'zelmo-e2e-no-trash.png') });
      await page.getByRole('button', { name: '完全に削除' }).click();
      await page.waitForFunction(() => document.body.innerText.includes('「見積書.txt」を完全に削除しました'));
      assert.ok(!existsSync(path.join(ram, '見積書.txt')));
      await row(page, '見積書.txt').waitFor({ state: 'detached' });

      // Shift+Delete on a folder: one question, then gone with what was in
      // it; the file its link pointed to stays.
      await row(page, '古い資料').click();
      await page.keyboard.press('Shift+Delete');
      await dialog.filter({ hasText: '「古い資料」を完全に削除しますか？' }).waitFor();
      assert.equal(await focusedButton(), 'キャンセル');
      await page.screenshot({ path: path.join(folder.root, '..', 'zelmo-e2e-shift-delete.png') });
      await page.getByRole('button', { name: '完全に削除' }).click();
      await page.waitForFunction(() => document.body.innerText.includes('「古い資料」を完全に削除しました'));
      assert.ok(!existsSync(path.join(ram, '古い資料')));
      assert.equal(readFileSync(path.join(home, 'outside.txt'), 'utf8'), 'keep me');

      assert.ok(existsSync(path.join(ram, 'メモ.txt')));
      const trash = path.join(folder.root, 'data', 'Trash', 'files');
      assert.deepEqual(existsSync(trash) ? readdirSync(trash) : [], []);
      const log = folder.log();
      assert.match(
        log,
        /\[delete\] 0件をごみ箱へ ／ 1件は送れませんでした: .*メモ\.txt（この場所にはごみ箱がありません）/,
      );
      assert.equal(log.match(/\[delete\] 1件を完全に削除\r?\n/g)?.length, 2);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      execFileSync('umount', ['-l', ram]);
    }
  },
);
