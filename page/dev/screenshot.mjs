#!/usr/bin/env node
// Takes screenshots of the built page against the stub server, for a person
// to look at. Not a test: it asserts nothing.
//
//   npm run build && node dev/screenshot.mjs [outDir]   (default /tmp/page-shots)

import { join } from 'node:path';
import { screenshots } from './shots.mjs';
import { startStub } from './stub-server.mjs';

const { shot, freshPage: open, cleanUp, outDir } = screenshots(process.argv[2]);

const stub = await startStub({ port: 0, nasWait: 2500 });
const post = (path, body) => fetch(new URL(path, stub.url), { method: 'POST', body });

const freshPage = (width = 1280, height = 780) => open({ width, height });

try {
  {
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.waitForSelector('.row');
    await shot(page, '01-start-home');

    await page.click('.nav-item:has-text("見積書 2026")');
    await page.waitForSelector('.row:has-text("01_株式会社山田商事")');
    await page.click('.tab-new');
    await page.click('.nav-item:has-text("営業部 共有")');
    await page.waitForSelector('.row:has-text("資料")');
    await page.click('.tab:nth-child(1)');
    await page.waitForSelector('.row:has-text("01_株式会社山田商事")');
    await page.click('.row:has-text("見積書_東都物産_v2.xlsx")');
    await page.click('.row:has-text("単価表_2026.pdf")', { modifiers: ['Control'] });
    await page.hover('.nav-item:has-text("営業部 共有")');
    await shot(page, '02-list-filled');

    await page.locator('.list-body').focus();
    await page.keyboard.press('Control+a');
    await page.keyboard.press('End');
    await page.keyboard.press('Shift+ArrowUp');
    await page.keyboard.press('Shift+ArrowUp');
    await page.mouse.move(700, 700);
    await shot(page, '02b-keyboard-selection');

    await page.click('.nav-item:has-text("見積書 2026")', { button: 'right' });
    await shot(page, '03-favorite-menu');
    await page.keyboard.press('Escape');

    await page.click('.row:has-text("02_東都物産")', { button: 'right' });
    await shot(page, '04-row-menu');
    await page.keyboard.press('Escape');

    await page.click('.row:has-text("03_北斗工業")');
    await page.click('.row:has-text("03_北斗工業")', { button: 'right' });
    await page.click('.menu-item:has-text("お気に入りに追加")');
    await page.waitForSelector('.dialog');
    await shot(page, '05-add-favorite-dialog');
    await page.fill('.dialog-input', '北斗工業|見積');
    await page.click('.dialog .btn.primary');
    await page.waitForSelector('.dialog-title:has-text("お気に入りに追加できませんでした")');
    await shot(page, '06-favorite-error');
    await page.keyboard.press('Escape');

    const fav = page.locator('.nav-section[aria-label="お気に入り"] .nav-item:has-text("ダウンロード")');
    await fav.hover();
    await fav.locator('.mini[title="お気に入りから削除"]').click();
    await page.waitForSelector('.dialog');
    await shot(page, '07-remove-confirm');
    await page.keyboard.press('Escape');

    await page.keyboard.press('Alt+D');
    await page.waitForSelector('.address-input');
    await shot(page, '08-address-editing');
    await page.fill('.address-input', '/mnt/nas/経理');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.empty.loading');
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(outDir, '08b-loading.png') });
    await page.waitForSelector('.empty-title:has-text("応答しません")', { timeout: 5000 });
    await shot(page, '09-no-answer');

    await page.click('.status-button');
    await page.waitForSelector('.status-message:has-text("設定を読み直しました")');
    await shot(page, '10-status-reloaded');
    await context.close();
  }

  {
    // File operations on the in-memory tree of the stub.
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.waitForSelector('.row:has-text("メモ.txt")');
    await page.locator('.list-body').focus();
    await page.keyboard.press('Control+Shift+N');
    await page.waitForSelector('.rename-input');
    await page.keyboard.type('議事録');
    await shot(page, '20-new-folder-rename');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.row:has-text("議事録")');

    await page.click('.row:has-text("住所録.xlsx")');
    await page.keyboard.press('F2');
    await page.waitForSelector('.rename-input');
    await shot(page, '21-rename-stem-selected');
    await page.keyboard.press('Escape');

    await page.click('.row:has-text("メモ.txt")');
    await page.click('.row:has-text("住所録.xlsx")', { modifiers: ['Control'] });
    await page.keyboard.press('Control+x');
    await page.click('.list-body', { position: { x: 300, y: 400 } });
    await shot(page, '22-cut-dimmed');
    await page.click('.list-body', { position: { x: 300, y: 400 }, button: 'right' });
    await shot(page, '23-empty-area-menu');
    await page.keyboard.press('Escape');

    await page.click('.row:has-text("ピクチャ")');
    await page.click('.row:has-text("ピクチャ")', { button: 'right' });
    await shot(page, '24-row-menu-file-ops');
    await page.click('.menu-item:has-text("フォルダのサイズを計算")');
    await page.waitForSelector('.status-message:has-text("のサイズ：")');
    await shot(page, '25-folder-size');

    // Copy a file onto itself: the names clash.
    await page.click('.row:has-text("議事録")');
    await page.keyboard.press('Control+c');
    await page.keyboard.press('Control+v');
    await page.waitForSelector('.dialog-title:has-text("同じ名前")');
    await shot(page, '26-paste-conflict');
    await page.click('.dialog .btn:has-text("番号を付けて貼り付け")');
    await page.waitForSelector('.row:has-text("議事録 (2)")');
    await shot(page, '27-pasted');

    await page.click('.row:has-text("議事録 (2)")');
    await page.keyboard.press('Delete');
    await page.waitForSelector('.dialog');
    await shot(page, '28-delete-confirm');
    await page.click('.dialog .btn.primary');
    await page.waitForSelector('.status-message:has-text("ごみ箱に移動しました")');
    await context.close();
  }

  {
    // Opening and tools: the row menu with its tools submenu, the app menu, messages of several lines.
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.click('.nav-item:has-text("見積書 2026")');
    await page.waitForSelector('.row:has-text("単価表_2026.pdf")');
    await page.click('.row:has-text("見積書_東都物産_v2.xlsx")');
    await page.click('.row:has-text("単価表_2026.pdf")', { modifiers: ['Control'] });
    await page.click('.row:has-text("単価表_2026.pdf")', { button: 'right' });
    await page.hover('.menu-item:has-text("ツール")');
    await page.waitForSelector('.menu.submenu');
    await shot(page, '40-row-menu-tools');
    await page.click('.submenu .menu-item:has-text("PDF に変換")');
    await page.waitForSelector('.dialog');
    await shot(page, '41-tool-failed');
    await page.keyboard.press('Escape');

    await page.click('.list-body', { position: { x: 400, y: 560 }, button: 'right' });
    await shot(page, '42-empty-area-menu');
    await page.click('.menu-item:has-text("ピルモで開く")');
    await page.waitForSelector('.dialog.wide');
    await shot(page, '43-pilmo-not-found');
    await page.keyboard.press('Escape');

    await page.click('.toolbtn[aria-label="その他"]');
    await shot(page, '44-app-menu');
    await page.click('.menu-item:has-text("設定ファイルを開く")');
    await page.waitForSelector('.status-message:has-text("設定ファイル")');

    await page.dblclick('.row:has-text("見積関連_旧版.zip")');
    await page.waitForSelector('.dialog');
    await shot(page, '45-open-failed');
    await page.keyboard.press('Escape');
    await context.close();
  }

  {
    // Files dropped on the window: into the folder on screen (a clash asks), then onto a folder row.
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.click('.nav-item:has-text("見積書 2026")');
    await page.waitForSelector('.row:has-text("手順書.txt")');
    await post('/dev/emit', `qxDropIn(["/home/tanaka/メモ.txt","/home/tanaka/住所録.xlsx"],false)`);
    await page.waitForSelector('.status-message:has-text("コピーしました")');
    await shot(page, '46-dropped-copied');
    await post('/dev/emit', `qxDropIn(["/home/tanaka/メモ.txt"],false)`);
    await page.waitForSelector('.dialog-title:has-text("同じ名前")');
    await shot(page, '47-drop-clash');
    await page.click('.dialog .btn:has-text("キャンセル")');
    await page.locator('.row:has-text("02_東都物産")').dispatchEvent('drop');
    await post('/dev/emit', `qxDropIn(["${'/mnt/share/営業部/見積書/2026年度'}/手順書.txt"],true)`);
    await page.waitForSelector('.status-message:has-text("移動しました")');
    await shot(page, '48-inner-drop-moved');
    await context.close();
  }

  {
    // A hundred thousand entries: scroll far down and move with the keyboard.
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.waitForSelector('.row:has-text("大量データ")');
    await page.dblclick('.row:has-text("大量データ")');
    await page.waitForSelector('.row:has-text("ロット_1")', { timeout: 20000 });
    const t0 = Date.now();
    await page.locator('.list-body').evaluate((el) => (el.scrollTop = el.scrollHeight / 2));
    await page.waitForTimeout(100);
    await page.click('.row >> nth=5');
    await page.keyboard.press('Shift+PageDown');
    console.log(`  rows in page: ${await page.locator('.row').count()}, scroll+select ${Date.now() - t0} ms`);
    await shot(page, '29-hundred-thousand');
    await page.click('.list-col.col-size');
    await page.waitForTimeout(200);
    await page.keyboard.press('End');
    await shot(page, '30-hundred-thousand-by-size-end');
    await context.close();
  }

  {
    // A share that does not answer; the next try finds the first read still out. Another tab keeps working.
    const { context, page } = await freshPage(1100, 650);
    await page.goto(stub.url);
    await page.waitForSelector('.row');
    await page.click('.nav-item:has-text("NAS")');
    await page.click('.tab-new');
    await page.click('.nav-item:has-text("見積書 2026")');
    await page.waitForSelector('.row:has-text("01_株式会社山田商事")');
    await shot(page, '31-other-tab-while-nas-waits');
    await page.click('.tab:nth-child(1)');
    await page.waitForSelector('.empty-title:has-text("応答しません")', { timeout: 8000 });
    await page.click('.empty .btn:has-text("再試行")');
    await page.waitForSelector('.empty-title:has-text("待っています")', { timeout: 5000 });
    await shot(page, '32-still-waiting');
    await context.close();
  }

  {
    // The program as it is today: list_dir does not exist yet.
    await post('/dev/config', JSON.stringify({ listDir: false, barLabel: 'full' }));
    const { context, page } = await freshPage(1100, 680);
    await page.goto(stub.url);
    await page.waitForSelector('.empty-title');
    await page.keyboard.press('F6');
    await shot(page, '11-no-list-dir-labels');
    await context.close();
    await post('/dev/config', JSON.stringify({ listDir: true, barLabel: 'icon' }));
  }

  {
    const { context, page } = await freshPage(900, 560);
    await page.goto(stub.url);
    await page.waitForSelector('.row');
    for (const name of ['ドキュメント', 'デスクトップ', '見積書 2026', '営業部 共有']) {
      await page.click('.tab-new');
      await page.click(`.nav-item:has-text("${name}")`);
    }
    await page.waitForSelector('.row');
    await page.click('.toolbtn[aria-label="その他"]');
    await shot(page, '12-narrow-many-tabs-menu');
    await context.close();
  }
  {
    // A token the program does not accept: the page must say so instead of sitting empty.
    const { context, page } = await freshPage(1000, 600);
    await page.goto(stub.url.replace(/token=[^&]*/, 'token=wrong'));
    await page.waitForSelector('.banner');
    await shot(page, '13-not-authorised');
    await context.close();
  }

  {
    // The desktop build: page opened from a file, calls going through a WebKit
    // message handler that answers via zelmo._settle, Windows-style paths.
    const { context, page } = await freshPage(1100, 650);
    await page.addInitScript(() => {
      const answers = {
        get_settings: {
          start: 'C:\\Users\\太郎',
          home: 'C:\\Users\\太郎',
          favorites: [
            { name: 'デスクトップ', path: 'C:\\Users\\太郎\\Desktop' },
            { name: '経理 (fs01)', path: '\\\\fs01\\共有\\経理' },
          ],
          drives: [
            { name: 'ローカル ディスク (C:)', path: 'C:\\' },
            { name: 'データ (D:)', path: 'D:\\' },
          ],
          version: 'v1.34.0（1.34.0.073_20261102_123559）',
        },
        recent_list: ['C:\\Users\\太郎\\Documents', '\\\\fs01\\共有\\経理\\2026'],
        recent_add: true,
        jslog: '',
      };
      window.webkit = {
        messageHandlers: {
          zelmo: {
            postMessage(text) {
              const m = JSON.parse(text);
              setTimeout(() => {
                if (m.method in answers) window.zelmo._settle({ id: m.id, ok: true, value: answers[m.method] });
                else
                  window.zelmo._settle({
                    id: m.id,
                    ok: false,
                    error: { kind: 'unknown_method', text: `unknown method: ${m.method}` },
                  });
              }, 20);
            },
          },
        },
      };
      // The program calls in once the page has loaded.
      window.addEventListener('DOMContentLoaded', () => window.qxOpen('C:\\Users\\太郎\\Documents'));
    });
    await page.goto(new URL('../../dist/_internal/zelmo.html', import.meta.url).href);
    await page.waitForSelector('.empty-title');
    await page.keyboard.press('F6');
    await shot(page, '14-desktop-windows-paths');
    await context.close();
  }
} finally {
  await stub.close();
  cleanUp();
}
