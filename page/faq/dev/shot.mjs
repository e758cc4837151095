#!/usr/bin/env node
// Screenshots of the built FAQ tab against a stand-in for the program, for a
// person to look at. Not a test: it asserts nothing.
//
//   npm run build && node faq/dev/shot.mjs [outDir]   (default /tmp/faq-shots)

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const outDir = process.argv[2] ?? '/tmp/faq-shots';
mkdirSync(outDir, { recursive: true });
const fragment = fileURLToPath(new URL('../../../dist/_internal/faq_ui.html', import.meta.url));

// Runs in the page: window.zelmo answering the FAQ methods from memory.
function fakeProgram() {
  const picture =
    'data:image/svg+xml;base64,' +
    btoa(
      unescape(
        encodeURIComponent(
          '<svg xmlns="http://www.w3.org/2000/svg" width="360" height="110"><rect width="360" height="110" fill="#f3f6fa"/>' +
            '<rect x="12" y="14" width="250" height="28" rx="4" fill="#fff" stroke="#c9ced6"/>' +
            '<text x="22" y="33" font-size="13" fill="#8a8f98" font-family="sans-serif">名前の一部を入力</text>' +
            '<rect x="272" y="14" width="76" height="28" rx="4" fill="#0067c0"/>' +
            '<text x="296" y="33" font-size="13" fill="#fff" font-family="sans-serif">検索</text>' +
            '<rect x="12" y="56" width="336" height="20" fill="#cce8ff"/><rect x="12" y="80" width="336" height="20" fill="#fff"/></svg>',
        ),
      ),
    );
  let next = 10;
  let items = [
    {
      category: 'はじめに',
      question: 'ゼルモを起動するには？',
      answer: 'デスクトップの **ゼルモ** アイコンをダブルクリックします。',
    },
    {
      category: 'はじめに',
      question: 'よく使うフォルダーをすぐ開けるようにしたい',
      answer:
        '## お気に入りに登録します\nフォルダーを右クリックして「お気に入りに追加」を選びます。\n\n' +
        '### 登録できる場所\n| 場所 | 例 | 備考 |\n| --- | --- | --- |\n| PC 内 | `C:\\Users\\太郎\\Documents` | そのまま登録できます |\n| 共有フォルダー | `\\\\fileserver\\総務` | つながっているときだけ開けます |\n\n' +
        '- 並べ替えはドラッグで\n- 削除は右クリックから\n  - 元のフォルダーは消えません\n\n' +
        '```\n\\\\fileserver\\総務\\2024年度\n```\n' +
        '詳しくは [社内マニュアル](\\\\fileserver\\手順書\\ゼルモ.pdf) を見てください。\n\n' +
        '![検索パネル](画像/検索パネル.png)\n\n<img src=x onerror="window.__pwned=1">\n<script>window.__pwned=2</script>',
    },
    {
      category: '検索',
      question: 'ファイルを名前で探すには？',
      answer: 'Ctrl+F で検索パネルを開き、名前の一部を入力します。',
    },
    {
      category: '検索',
      question: '検索が遅いときは？',
      answer: 'NAS の検索は時間がかかります。範囲をしぼってください。',
    },
    { category: 'トラブル', question: 'ファイルが開けない', answer: '別のアプリで開いていないか確かめてください。' },
    {
      category: 'トラブル',
      question: 'ごみ箱から元に戻すには？',
      answer: 'ごみ箱を開き、戻したいファイルを選んで「元に戻す」を押します。',
    },
  ].map((e, i) => ({ id: i + 1, sort_order: i, updated_at: '2024-05-01 10:20:33', ...e }));
  const like = (e, q) => !q || [e.question, e.answer, e.category].some((s) => s.includes(q));
  const answers = {
    faq_list: (q, cat) => ({
      items: items.filter((e) => like(e, q) && (!cat || e.category === cat)),
      categories: [...new Set(items.map((e) => e.category))],
      image_base: 'C:\\ProgramData\\Zelmo\\faq',
    }),
    faq_save: (e) => {
      if (e.id)
        Object.assign(
          items.find((x) => x.id === e.id),
          e,
        );
      else items.push({ ...e, id: (e.id = next++), sort_order: next });
      return { ok: true, id: e.id, message: '保存しました' };
    },
    faq_delete: (ids) => {
      items = items.filter((e) => !ids.includes(e.id));
      return { ok: true, deleted: ids.length, message: `${ids.length} 件の FAQ を削除しました` };
    },
    faq_move: (id, delta) => {
      const at = items.findIndex((e) => e.id === id);
      [items[at], items[at + delta]] = [items[at + delta], items[at]];
      return { ok: true };
    },
    faq_text: () => ({ ok: true, text: items.map((e) => `Q. ${e.question}\nA. ${e.answer}`).join('\n\n') }),
    faq_image: (path) =>
      path.endsWith('検索パネル.png') ? { ok: true, data: picture } : { ok: false, message: '画像が見つかりません' },
    faq_open: () => ({ ok: true }),
    faq_import: () => ({ ok: false, canceled: true }),
    faq_export: () => ({ ok: true, message: 'C:\\Users\\太郎\\Desktop\\FAQ.md に書き出しました' }),
  };
  window.zelmo = {
    call: (method, ...args) =>
      new Promise((resolve, reject) =>
        setTimeout(() => (answers[method] ? resolve(answers[method](...args)) : reject(new Error(method))), 20),
      ),
  };
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 700 }, locale: 'ja-JP' });
  page.on('pageerror', (e) => console.log(`  [pageerror] ${e.message}`));
  page.on('dialog', (d) => console.log(`  [dialog] ${d.message()}`) || d.dismiss());
  await page.addInitScript(fakeProgram);
  await page.goto(`file://${fragment}`);
  const shot = async (name) => {
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(outDir, `${name}.png`) });
    console.log(`  ${join(outDir, name)}.png`);
  };

  await page.click('.faq-item[data-id="2"]');
  await shot('faq-answer');
  await page.click('[data-act=edit]');
  await shot('faq-editor');
  await page.keyboard.press('Escape');
  await page.click('.faq-item[data-id="5"]', { modifiers: ['Control'] });
  await page.click('[data-act=delete]');
  await shot('faq-delete');
  console.log(`  script ran: ${await page.evaluate(() => window.__pwned ?? 'no')}`);
} finally {
  await browser.close();
}
