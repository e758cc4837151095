import { describe, expect, it } from 'vitest';
import {
  breadcrumbs,
  folderName,
  isWindowsPath,
  joinPath,
  normalizePath,
  parentPath,
  resolveTyped,
  samePath,
} from './paths';

describe('path style detection', () => {
  it.each([
    ['C:\\Users\\太郎', true],
    ['c:/temp', true],
    ['D:', true],
    ['\\\\fileserver\\共有\\経理', true],
    ['/home/taro', false],
    ['/', false],
    ['relative/dir', false],
    ['//not-unc-on-linux', false],
  ])('%s → windows=%s', (p, win) => {
    expect(isWindowsPath(p)).toBe(win);
  });
});

describe('parentPath', () => {
  it.each([
    ['/home/taro', '/home'],
    ['/home', '/'],
    ['/', null],
    ['/home/taro/', '/home'],
    ['/home//taro', '/home'],
    ['/a/b/../c', '/a'],
    ['C:\\Users\\太郎', 'C:\\Users'],
    ['C:\\Users', 'C:\\'],
    ['C:\\', null],
    ['C:', null],
    ['c:\\temp\\', 'C:\\'],
    ['C:/Users/太郎', 'C:\\Users'],
    ['\\\\srv\\share\\経理\\2026', '\\\\srv\\share\\経理'],
    ['\\\\srv\\share\\経理', '\\\\srv\\share'],
    ['\\\\srv\\share', null],
  ])('%s → %s', (p, parent) => {
    expect(parentPath(p)).toBe(parent);
  });
});

describe('joinPath', () => {
  it.each([
    ['/home/taro', 'doc', '/home/taro/doc'],
    ['/', 'etc', '/etc'],
    ['/home/taro/', 'doc', '/home/taro/doc'],
    ['/home/taro', '../hanako', '/home/hanako'],
    ['C:\\', 'Users', 'C:\\Users'],
    ['C:\\Users', '太郎', 'C:\\Users\\太郎'],
    ['C:\\Users\\', 'a/b', 'C:\\Users\\a\\b'],
    ['\\\\srv\\share', '経理', '\\\\srv\\share\\経理'],
  ])('%s + %s → %s', (dir, name, joined) => {
    expect(joinPath(dir, name)).toBe(joined);
  });
});

describe('folderName', () => {
  it.each([
    ['/home/taro', 'taro'],
    ['/home/taro/', 'taro'],
    ['/', '/'],
    ['C:\\Users\\太郎', '太郎'],
    ['C:\\', 'C:'],
    ['d:', 'D:'],
    ['\\\\srv\\share', 'share'],
    ['\\\\srv\\share\\経理', '経理'],
  ])('%s → %s', (p, name) => {
    expect(folderName(p)).toBe(name);
  });
});

describe('normalizePath', () => {
  it.each([
    ['/home//taro/./doc/', '/home/taro/doc'],
    ['/..', '/'],
    ['c:/Users//太郎\\', 'C:\\Users\\太郎'],
    ['C:', 'C:\\'],
    ['\\\\srv\\share\\', '\\\\srv\\share'],
    ['\\\\srv/share/a', '\\\\srv\\share\\a'],
  ])('%s → %s', (p, norm) => {
    expect(normalizePath(p)).toBe(norm);
  });
});

describe('breadcrumbs', () => {
  it('walks a Linux path from the root', () => {
    expect(breadcrumbs('/home/taro')).toEqual([
      { label: '/', path: '/' },
      { label: 'home', path: '/home' },
      { label: 'taro', path: '/home/taro' },
    ]);
  });

  it('starts a Windows path at its drive', () => {
    expect(breadcrumbs('C:\\Users\\太郎')).toEqual([
      { label: 'C:', path: 'C:\\' },
      { label: 'Users', path: 'C:\\Users' },
      { label: '太郎', path: 'C:\\Users\\太郎' },
    ]);
  });

  it('starts a network path at its share', () => {
    expect(breadcrumbs('\\\\srv\\share\\経理')).toEqual([
      { label: '\\\\srv\\share', path: '\\\\srv\\share' },
      { label: '経理', path: '\\\\srv\\share\\経理' },
    ]);
  });
});

describe('samePath', () => {
  it.each([
    ['C:\\Users\\Taro', 'c:\\users\\taro\\', true],
    ['/home/Taro', '/home/taro', false],
    ['/home/taro/', '/home/taro', true],
    ['\\\\SRV\\Share', '\\\\srv\\share', true],
    ['', '/', false],
  ])('%s vs %s → %s', (a, b, same) => {
    expect(samePath(a, b)).toBe(same);
  });
});

describe('resolveTyped (address bar input)', () => {
  const home = '/home/taro';
  it.each([
    ['  /etc/  ', '/home/taro/doc', '/etc'],
    ['"/mnt/共有/経理"', '/', '/mnt/共有/経理'],
    ['sub', '/home/taro', '/home/taro/sub'],
    ['..', '/home/taro', '/home'],
    ['~', '/etc', '/home/taro'],
    ['~/doc', '/etc', '/home/taro/doc'],
    ['d:\\data', '/home/taro', 'D:\\data'],
    ['\\Windows', 'C:\\Users', 'C:\\Windows'],
    ['経理', 'C:\\Users\\太郎', 'C:\\Users\\太郎\\経理'],
    ['   ', '/home', null],
    ['sub', '', null],
  ])('%j in %s → %s', (input, current, result) => {
    expect(resolveTyped(input, current, home)).toBe(result);
  });
});
