// The 表示と配色 panel against the real program through Chromium: a scheme
// picked in the panel paints the page, lands in the settings file with its
// history, survives a reload, and going back through the history keeps the
// history's order; a hand-typed dark background turns the text light; スポイト
// without a screen to pick from changes nothing and says why in the log.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

let url;
async function program() {
  if (url) return url;
  const home = path.join(folder.root, 'home', '書類');
  mkdirSync(path.join(home, '見積書'), { recursive: true });
  folder.writeIni(`[behavior]\r\nstart_folder = ${home}\r\nauto_refresh_sec = 0\r\n`);
  url = await folder.start(['--serve', home]);
  return url;
}

async function open() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(await program());
  await row(page, '見積書').waitFor();
  return { page, errors };
}

async function openPanel(page) {
  await page.getByRole('button', { name: 'その他', exact: true }).click();
  await page.getByRole('menuitem', { name: '表示と配色…' }).click();
  await page.locator('.scheme-panel').waitFor();
}

const ini = () => readFileSync(path.join(folder.app, 'zelmo_app.ini'), 'utf8');
const iniValue = (key) => ini().match(new RegExp(`^${key}\\s*=\\s*(.*?)\\r?$`, 'm'))?.[1] ?? null;
const rootVar = (page, name) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
const historyCount = (page) => page.locator('.scheme-past').count();

test('a scheme picked in the panel paints the page, is stored with its history and survives a reload', async () => {
  const { page, errors } = await open();
  await openPanel(page);
  await page.getByRole('radio', { name: /ブルー/ }).click();
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'blue');
  assert.notEqual(await rootVar(page, '--chrome-bg'), '#eef1f5');
  await page.waitForFunction(() => document.querySelectorAll('.scheme-past').length === 2);
  assert.equal(iniValue('theme'), 'blue');
  assert.equal(iniValue('theme_history'), 'blue,,auto,auto | white,,auto,auto');

  // Going back through the history keeps its order.
  await page.locator('.scheme-past').nth(1).click();
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'white');
  await page.waitForTimeout(300);
  assert.equal(iniValue('theme'), 'white');
  assert.equal(iniValue('theme_history'), 'blue,,auto,auto | white,,auto,auto');
  assert.equal(await historyCount(page), 2);

  await page.getByRole('radio', { name: /グリーン/ }).click();
  await page.waitForFunction(() => document.querySelectorAll('.scheme-past').length === 3);
  await page.keyboard.press('Escape');
  await page.locator('.scheme-panel').waitFor({ state: 'detached' });

  await page.reload();
  await row(page, '見積書').waitFor();
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'green');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a hand-typed dark background makes the scheme custom with light text; a bad colour is refused', async () => {
  const { page, errors } = await open();
  await openPanel(page);
  const bg = page.getByRole('textbox', { name: '背景色（#rrggbb）' });
  await bg.fill('#12345');
  await bg.press('Enter');
  await page.waitForTimeout(300);
  assert.notEqual(await page.evaluate(() => document.documentElement.dataset.theme), 'custom');

  await bg.fill('#1f2329');
  await bg.press('Enter');
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'custom');
  assert.equal(await rootVar(page, '--content-bg'), '#1f2329');
  assert.equal(await rootVar(page, '--text'), '#f1f1f1');
  await page.waitForFunction(() => !!document.querySelector('.scheme-past'));
  assert.equal(iniValue('theme'), 'custom');
  assert.equal(iniValue('bg'), '#1f2329');

  // The title bar follows a colour of its own once one is given.
  await page.locator('.scheme-select').selectOption('off');
  await page.waitForTimeout(300);
  assert.equal(iniValue('title_color'), 'off');
  assert.deepEqual(errors, []);
  await page.close();
});

test('スポイト with no screen to pick from leaves the colours as they were and logs why', async () => {
  const { page, errors } = await open();
  await openPanel(page);
  const before = iniValue('bar');
  await page
    .locator('.scheme-row', { hasText: 'バー' })
    .getByRole('button', { name: /スポイト/ })
    .click();
  // The buttons come back once the program has answered.
  await page.waitForFunction(() => !document.querySelector('.scheme-panel button[disabled]'));
  for (let i = 0; i < 100 && !folder.log().includes('[spoit]'); i++) await page.waitForTimeout(100);
  assert.match(folder.log(), /\[spoit\] スポイトを出せません: /);
  assert.equal(iniValue('bar'), before);
  assert.deepEqual(errors, []);
  await page.close();
});
