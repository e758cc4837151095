import { describe, expect, it } from 'vitest';
import type { DirItem } from '../bridge/api';
import {
  clampPreviewWidth,
  HINT_FOLDER,
  HINT_MANY,
  HINT_NOT_IMAGE,
  HINT_NOTHING,
  imageFacts,
  previewSubject,
  toImageAnswer,
} from './preview';

const item = (name: string, dir = false): DirItem => ({
  name,
  dir,
  size: dir ? null : 100,
  mtime: 1,
  cloud: false,
  pinned: false,
  hidden: false,
});

describe('what the preview pane shows', () => {
  it.each([
    ['photo.JPG', 'image'],
    ['scan.jfif', 'image'],
    ['icon.ico', 'image'],
    ['diagram.svg', 'image'],
    ['doc.pdf', HINT_NOT_IMAGE],
    ['noext', HINT_NOT_IMAGE],
  ])('%s', (name, want) => {
    const s = previewSubject('C:\\写真', [item(name)]);
    expect(s.kind === 'image' ? 'image' : s.text).toBe(want);
    if (s.kind === 'image') expect(s.path).toBe(`C:\\写真\\${name}`);
  });

  it('hints when nothing, several items or a folder is selected', () => {
    const text = (sel: DirItem[], folder = '/f') => {
      const s = previewSubject(folder, sel);
      return s.kind === 'hint' ? s.text : s.kind;
    };
    expect(text([])).toBe(HINT_NOTHING);
    expect(text([item('a.png'), item('b.png')])).toBe(HINT_MANY);
    expect(text([item('写真.png', true)])).toBe(HINT_FOLDER);
    expect(text([item('a.png')], '')).toBe(HINT_NOTHING);
  });
});

describe('read_image answers', () => {
  it.each([
    [
      { url: 'data:image/png;base64,AAAA', size: 3 },
      { ok: true, url: 'data:image/png;base64,AAAA', size: 3 },
    ],
    [{ error: '画像ではありません' }, { ok: false, error: '画像ではありません' }],
    [
      { url: 'javascript:alert(1)', size: 3 },
      { ok: false, error: '画像を読み取れませんでした' },
    ],
    [null, { ok: false, error: '画像を読み取れませんでした' }],
  ])('%j', (answer, want) => {
    expect(toImageAnswer(answer)).toEqual(want);
  });
});

describe('the pane', () => {
  it('keeps its width within what the settings store', () => {
    expect([100, 0, NaN, 2000, 420.6].map(clampPreviewWidth)).toEqual([160, 360, 360, 1600, 421]);
  });

  it('says the size and, once known, the pixels', () => {
    expect(imageFacts(102_400, 0, 0)).toBe('100 KB（102,400 バイト）');
    expect(imageFacts(102_400, 1920, 1080)).toBe('1,920 × 1,080 ピクセル　100 KB（102,400 バイト）');
  });
});
