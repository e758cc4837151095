import { describe, expect, it } from 'vitest';
import { brokenLinkMessage, isBrokenLink } from './links';
import { listingFromAnswer } from './listing';

describe('links in a list_dir answer', () => {
  it('keeps the mark on links only', () => {
    const rec = { dir: false, size: null, mtime: 1, cloud: false, pinned: false, hidden: false };
    const l = listingFromAnswer('/x', {
      path: '/x',
      parent: '/',
      items: [
        { ...rec, name: 'docs', dir: true, link: true },
        { ...rec, name: 'gone', link: true },
        { ...rec, name: 'plain', size: 3, link: false },
      ],
      ms: 1,
    });
    if (l.kind !== 'ok') throw new Error(l.kind);
    expect(l.items.map((i) => [i.name, i.link === true, isBrokenLink(i)])).toEqual([
      ['docs', true, false],
      ['gone', true, true],
      ['plain', false, false],
    ]);
    expect('link' in l.items[2]).toBe(false);
  });
});

describe('isBrokenLink', () => {
  it.each([
    [{ link: true, dir: false, size: null }, true],
    [{ link: true, dir: true, size: null }, false], // a linked folder
    [{ link: true, dir: false, size: 0 }, false], // a link to an empty file
    [{ link: false, dir: false, size: null }, false], // an unreadable plain file
    [{ dir: false, size: null }, false], // a search hit or a place: no link field
  ])('%j → %s', (item, want) => {
    expect(isBrokenLink(item)).toBe(want);
  });
});

describe('brokenLinkMessage', () => {
  it('names one link, counts several', () => {
    expect(brokenLinkMessage(['old'])).toBe(
      '「old」のリンク先が見つかりません。リンク先が移動されたか削除された可能性があります。',
    );
    expect(brokenLinkMessage(['a', 'b'])).toMatch(/^2 個のリンクのリンク先が見つかりません。/);
  });
});
