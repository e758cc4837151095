import { describe, expect, it } from 'vitest';
import { changesExtension } from './rename';

describe('renaming asks before the extension changes', () => {
  it.each([
    ['報告書.docx', '報告書.pdf', false, true],
    ['報告書.docx', '報告書', false, true],
    ['報告書.docx', '報告書.', false, true],
    ['a.tar.gz', 'a.tar.zip', false, true],
    ['報告書.docx', '報告書（最終）.docx', false, false],
    ['写真.JPG', '写真.jpg', false, false],
    ['README', 'README.md', false, false],
    ['.bashrc', '.bashrc.bak', false, false],
    ['資料.old', '資料.new', true, false],
  ])('%s → %s (folder: %s) asks: %s', (before, after, dir, asks) => {
    expect(changesExtension(before, after, dir)).toBe(asks);
  });
});
