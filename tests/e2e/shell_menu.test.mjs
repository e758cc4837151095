// The desktop's context menu and lock-state checks against the real program:
// a file-manager action from a desktop-entry file in a private data folder
// plays the encryption product's release entry. It is run from the entry
// configured in the settings file and again from その他のメニュー, two levels
// deep; with checks on, the file shows as needing release as the folder opens.
// The action is a recorder script that writes down the paths it was given.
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

test('the release entry runs from the configured entry and from the nested menu; the file is marked', async () => {
  const work = path.join(folder.root, 'home', '案件');
  const file = path.join(work, '機密 "見積" & 控え.docx');
  mkdirSync(path.join(work, '資料'), { recursive: true });
  writeFileSync(file, 'x');
  const out = path.join(folder.root, 'release.rec');
  const run = recorder(folder.root, 'recorder', out);

  // Only the private data folders: no action of the machine's own desktop can show up.
  const xdg = path.join(folder.root, 'xdg');
  const menus = path.join(xdg, 'kio', 'servicemenus');
  mkdirSync(menus, { recursive: true });
  mkdirSync(path.join(folder.root, 'empty'));
  writeFileSync(
    path.join(menus, 'infocage.desktop'),
    [
      '[Desktop Entry]',
      'Type=Service',
      'MimeType=all/allfiles;',
      'Actions=release;',
      'X-KDE-Submenu=InfoCage FileShell',
      '',
      '[Desktop Action release]',
      'Name=解除(&U)',
      `Exec=${run} %F`,
      '',
    ].join('\n'),
  );
  folder.env.XDG_DATA_HOME = xdg;
  folder.env.XDG_DATA_DIRS = path.join(folder.root, 'empty');
  folder.writeIni(
    '[behavior]\r\nlock_mode = auto\r\nlock_ui = show\r\n[shellmenu]\r\n解除 = InfoCage FileShell > 解除\r\n',
  );

  const url = await folder.start(['--serve', work]);
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  const fileRow = row(page, path.basename(file));
  await fileRow.waitFor();

  // Checked as the folder opened: the file needs release, the folder is not checked at all.
  await fileRow.locator('.lock-mark[data-lock="ENABLED"]').waitFor({ timeout: 20000 });
  assert.equal(await fileRow.locator('.lock-mark').getAttribute('title'), '解除が必要なファイルです');
  await page.locator('.lock-summary', { hasText: '解除が必要: 1 件' }).waitFor();
  assert.equal(await row(page, '資料').locator('.lock-mark').count(), 0);

  // The configured entry, with the release entry's lock.
  await fileRow.click({ button: 'right' });
  const configured = page.getByRole('menuitem', { name: '解除', exact: true });
  assert.equal(await configured.locator('svg').count(), 1, 'the release entry carries its lock');
  await configured.click();
  assert.deepEqual((await record(out)).args, [file]);
  await page.locator('.status-message.ok', { hasText: '解除：実行しました（1 件）' }).waitFor();

  // The same entry from the desktop's whole menu, two levels deep, with the pointer…
  rmSync(out);
  await fileRow.click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'その他のメニュー' }).hover();
  const product = page.getByRole('menuitem', { name: 'InfoCage FileShell' });
  await product.waitFor({ timeout: 60000 });
  await product.hover();
  await page.getByRole('menuitem', { name: '解除(U)' }).click();
  assert.deepEqual((await record(out)).args, [file]);
  await page.locator('.status-message.ok', { hasText: '解除(U)：実行しました（1 件）' }).waitFor();
  assert.equal(await page.locator('.menu').count(), 0, 'the menu closed after the choice');

  // …and with the keyboard: → opens a submenu and gives it the keys, Enter runs.
  rmSync(out);
  await fileRow.click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'その他のメニュー' }).focus();
  await page.keyboard.press('ArrowRight');
  await product.waitFor({ timeout: 60000 });
  await product.focus();
  await page.keyboard.press('ArrowRight');
  const release = page.getByRole('menuitem', { name: '解除(U)' });
  await release.waitFor();
  await page.waitForFunction(() => document.activeElement?.textContent?.includes('解除(U)'));
  await page.keyboard.press('Enter');
  assert.deepEqual((await record(out)).args, [file]);

  assert.deepEqual(errors, []);
});
