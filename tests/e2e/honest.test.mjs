// The page tells the truth about what did not work, against the real program:
// a file no application opens is a failure with the editor offered instead; a
// path typed into the address bar opens a file and selects it in its folder,
// and a missing folder is reported without leaving the folder on screen; a
// settings file that could not be read shows a bar with the reason, a way to
// the file and a way to read it again. The desktop is a private one: a
// recorder is its only application for plain text, and nothing opens drawings.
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

const SHOTS = process.env.ZELMO_SHOTS_DIR;
const shot = async (page, name) => {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, name) });
};

// The desktop's text application: a recorder declared for text/plain and made
// its default in the private data and configuration folders.
function textApplication(bin, out) {
  const app = recorder(bin, 'text-app.sh', out);
  const apps = path.join(folder.root, 'data', 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    path.join(apps, 'zelmo-e2e-text.desktop'),
    `[Desktop Entry]\nType=Application\nName=記録係\nExec=${app} %F\nMimeType=text/plain;\n`,
  );
  const config = path.join(folder.root, 'home', '.config');
  mkdirSync(config, { recursive: true });
  writeFileSync(path.join(config, 'mimeapps.list'), '[Default Applications]\ntext/plain=zelmo-e2e-text.desktop\n');
}

test('failures are said as failures, with a way on', async () => {
  const bin = path.join(folder.root, 'bin');
  const work = path.join(folder.root, 'home', '案件');
  const papers = path.join(work, '書類');
  mkdirSync(bin);
  mkdirSync(papers, { recursive: true });
  writeFileSync(path.join(work, '図面.dwg'), Buffer.concat([Buffer.from('AC1032'), Buffer.alloc(64)]));
  writeFileSync(path.join(work, 'メモ.txt'), 'メモ\n');
  writeFileSync(path.join(papers, '見積.txt'), '見積\n');
  const textOut = path.join(bin, 'text.rec');
  const editorOut = path.join(bin, 'editor.rec');
  textApplication(bin, textOut);
  const editor = recorder(bin, 'editor.sh', editorOut);
  const env = { ...folder.env, XDG_CONFIG_HOME: path.join(folder.root, 'home', '.config') };
  folder.env = env;
  // A line that is no setting: the rest still applies, and the page says so.
  folder.writeIni(`[programs]\r\neditor = ${editor}\r\nこの行は設定ではありません\r\n`);

  const url = await folder.start(['--serve', work]);
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await row(page, 'メモ.txt').waitFor();

  // The settings file's problem.
  const bar = page.getByRole('alert', { name: '設定ファイルの問題' });
  await bar.waitFor();
  const said = await bar.innerText();
  assert.match(said, /設定ファイルを正しく読めませんでした/);
  assert.match(said, /zelmo_app\.ini: 解釈できない行があります/);
  assert.match(said, /この行は設定ではありません/);
  await shot(page, 'settings_bar.png');
  await bar.getByRole('button', { name: '設定ファイルを開く' }).click();
  assert.deepEqual((await record(editorOut)).args, [path.join(folder.app, 'zelmo_app.ini')]);
  rmSync(editorOut);

  // A drawing: no application on this desktop opens it.
  await row(page, '図面.dwg').dblclick();
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  assert.match(await dialog.innerText(), /開けませんでした（この種類のファイルを開くアプリがありません）/);
  assert.ok(
    !(await page.locator('.status-message').allInnerTexts()).some((t) => t.includes('「図面.dwg」を開きました')),
  );
  await shot(page, 'no_application.png');
  await dialog.getByRole('button', { name: 'エディタで開く' }).click();
  assert.deepEqual((await record(editorOut)).args, [path.join(work, '図面.dwg')]);
  await page.waitForFunction(() => document.body.innerText.includes('をエディタで開きました'));

  // A file typed into the address bar: opened, and selected in its folder.
  await row(page, 'メモ.txt').click();
  await page.keyboard.press('Control+L');
  const address = page.getByRole('textbox', { name: 'アドレス' });
  await address.fill(path.join(papers, '見積.txt'));
  await address.press('Enter');
  assert.deepEqual((await record(textOut)).args, [path.join(papers, '見積.txt')]);
  const picked = row(page, '見積.txt');
  await picked.waitFor();
  await page.waitForFunction(() =>
    [...document.querySelectorAll('[role="option"][aria-selected="true"]')].some((r) =>
      r.textContent.includes('見積.txt'),
    ),
  );
  const activeTab = page.locator('[role="tab"][aria-selected="true"]');
  assert.match(await activeTab.innerText(), /書類/);

  // A folder that is not there: said so; the tab and the folder stay.
  await page.keyboard.press('Control+L');
  const missing = path.join(work, 'ありません');
  await address.fill(missing);
  await address.press('Enter');
  await page
    .getByRole('status')
    .filter({ hasText: `フォルダが見つかりません: ${missing}` })
    .waitFor();
  assert.match(await activeTab.innerText(), /書類/);
  assert.equal(await address.inputValue(), missing, 'the text stays to be corrected');
  await shot(page, 'missing_folder.png');
  await address.press('Escape');
  await picked.waitFor();

  // Fixed by hand and read again: the bar goes.
  folder.writeIni(`[programs]\r\neditor = ${editor}\r\n`);
  await bar.getByRole('button', { name: '設定を読み直す' }).click();
  await bar.waitFor({ state: 'detached' });

  assert.deepEqual(errors, []);
});
