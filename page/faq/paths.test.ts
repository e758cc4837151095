import { describe, expect, it } from 'vitest';
import { isScriptLink, resolveImageSource, shareAddress } from './paths';

describe('resolveImageSource', () => {
  const base = 'C:\\ProgramData\\Zelmo\\faq_images';
  it.each([
    // relative names join the picture folder
    ['検索パネル.png', base, `${base}/検索パネル.png`],
    ['img/a.png', '/srv/faq/images', '/srv/faq/images/img/a.png'],
    ['./a.png', '/srv/faq/images/', '/srv/faq/images/a.png'],
    ['a.png', 'C:\\faq\\', 'C:\\faq/a.png'],
    ['  a.png  ', '/srv/faq', '/srv/faq/a.png'],
    // their %-escapes are undone
    ['my%20pic.png', '/srv/faq', '/srv/faq/my pic.png'],
    ['%E7%94%BB%E5%83%8F.png', '/srv/faq', '/srv/faq/画像.png'],
    ['100%.png', '/srv/faq', '/srv/faq/100%.png'],
    // no folder: the name goes alone and the program decides
    ['a.png', '', 'a.png'],
    // paths that stand on their own go as written
    ['/home/taro/a.png', base, '/home/taro/a.png'],
    ['\\\\fileserver\\共有\\a.png', base, '\\\\fileserver\\共有\\a.png'],
    ['C:\\資料\\a.png', base, 'C:\\資料\\a.png'],
    ['d:/pics/a%20b.png', base, 'd:/pics/a%20b.png'],
    ['~/a.png', base, '~/a.png'],
    ['%USERPROFILE%\\a.png', base, '%USERPROFILE%\\a.png'],
    ['file:///C:/a%20b.png', base, 'file:///C:/a%20b.png'],
    ['', base, ''],
  ])('%s in %s → %s', (src, imageBase, want) => {
    expect(resolveImageSource(src, imageBase)).toBe(want);
  });
});

describe('isScriptLink', () => {
  it.each([
    ['javascript:alert(1)', true],
    ['JavaScript:alert(1)', true],
    [' java\tscript:alert(1)', true],
    ['vbscript:msgbox', true],
    ['data:text/html,<b>x</b>', true],
    ['https://intra.example.jp/manual', false],
    ['\\\\fileserver\\共有\\手順.xlsx', false],
    ['C:\\資料\\手順.pdf', false],
    ['mailto:helpdesk@example.jp', false],
    ['手順書/javascript:の説明.txt', false],
  ])('%s → %s', (href, want) => {
    expect(isScriptLink(href)).toBe(want);
  });
});

describe('shareAddress', () => {
  // raw is the link as written in the answer; href is what Markdown made of its address
  it.each([
    ['\\srv\\doc.pdf', '[手順](\\\\srv\\doc.pdf)', '\\\\srv\\doc.pdf'],
    ['\\srv\\doc.pdf', '![図](  <\\\\srv\\doc.pdf>)', '\\\\srv\\doc.pdf'],
    ['\\srv\\doc.pdf', '[手順](\\srv\\doc.pdf)', '\\srv\\doc.pdf'],
    ['\\\\srv\\doc.pdf', '[手順](\\\\srv\\doc.pdf)', '\\\\srv\\doc.pdf'],
    ['C:\\doc.pdf', '[手順](C:\\\\doc.pdf)', 'C:\\doc.pdf'],
    ['\\srv\\doc.pdf', '[手順][ref]', '\\srv\\doc.pdf'],
  ])('%s from %s → %s', (href, raw, want) => {
    expect(shareAddress(href, raw)).toBe(want);
  });
});
