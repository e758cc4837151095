// Starting other programs from the page against the real program: a tool
// from the settings file run on two selected files whose names carry shell
// syntax, the editor from Ctrl+Shift+E, and the settings file opened from
// the app menu. The "programs" are recorder scripts that write down the
// arguments and working folder they were started with.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { record, recorder, row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

test('a configured tool gets exactly the selected paths; the editor opens files and the settings file', async () => {
  const bin = path.join(folder.root, 'bin');
  const work = path.join(folder.root, 'home', '案件');
  mkdirSync(bin);
  mkdirSync(work, { recursive: true });
  const hostile = ['見積 "最終" & 控え.txt', "it's; $(touch pwned) `id`.txt"];
  for (const n of [...hostile, 'メモ.txt']) writeFileSync(path.join(work, n), n);
  const toolOut = path.join(bin, 'tool.rec');
  const editorOut = path.join(bin, 'editor.rec');
  const tool = recorder(bin, 'tool.sh', toolOut);
  const editor = recorder(bin, 'editor.sh', editorOut);
  folder.writeIni(`[programs]\r\neditor = ${editor}\r\n[tools]\r\n記録する = "${tool}" {paths}\r\n`);

  const url = await folder.start(['--serve', work]);
  const page = await browser.newPage({
    viewport: { width: 1200, height: 760 },
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await row(page, 'メモ.txt').waitFor();

  await row(page, hostile[0]).click();
  await row(page, hostile[1]).click({ modifiers: ['Control'] });
  await row(page, hostile[1]).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'ツール' }).hover();
  await page.getByRole('menuitem', { name: '記録する' }).click();
  const ran = await record(toolOut);
  assert.deepEqual([...ran.args].sort(), hostile.map((n) => path.join(work, n)).sort());
  assert.equal(ran.cwd, work);
  assert.ok(
    !existsSync(path.join(work, 'pwned')) && !existsSync(path.join(folder.root, 'pwned')),
    'no part of a name ran as a command',
  );

  await row(page, 'メモ.txt').click();
  await page.keyboard.press('Control+Shift+E');
  assert.deepEqual((await record(editorOut)).args, [path.join(work, 'メモ.txt')]);

  rmSync(editorOut);
  await page.getByRole('button', { name: 'その他' }).click();
  await page.getByRole('menuitem', { name: '設定ファイルを開く' }).click();
  await page.waitForFunction(() => document.body.innerText.includes('設定ファイルをエディタで開きました'));
  assert.deepEqual((await record(editorOut)).args, [path.join(folder.app, 'zelmo_app.ini')]);

  assert.deepEqual(errors, []);
});
