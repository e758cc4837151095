import { describe, expect, it } from 'vitest';
import { installUiFunctions, type UiFunctions } from './host';
import type { Action } from './model';

function setUp() {
  const seen: Action[] = [];
  const target: Partial<UiFunctions> = {};
  installUiFunctions(target, (a) => seen.push(a));
  // The program calls with whatever JSON it has; the functions must cope.
  const loose = target as unknown as Record<keyof UiFunctions, (...args: unknown[]) => void>;
  return { seen, ui: loose };
}

describe('the program’s reporting functions', () => {
  it.each<[string, unknown[], Action[]]>([
    ['a plain line', ['インストール先: /opt'], [{ type: 'log', text: 'インストール先: /opt', kind: null }]],
    ['a warning', ['使用中でした', 'warn'], [{ type: 'log', text: '使用中でした', kind: 'warn' }]],
    ['a success', ['完了しました。', 'ok'], [{ type: 'log', text: '完了しました。', kind: 'ok' }]],
    ['an unknown kind is plain', ['x', 'error'], [{ type: 'log', text: 'x', kind: null }]],
    ['a null kind is plain', ['x', null], [{ type: 'log', text: 'x', kind: null }]],
    ['no text is an empty line', [], [{ type: 'log', text: '', kind: null }]],
  ])('uiLog: %s', (_name, args, want) => {
    const t = setUp();
    t.ui.uiLog(...args);
    expect(t.seen).toEqual(want);
  });

  it.each<[unknown, Action[]]>([
    [45, [{ type: 'progress', value: 45 }]],
    [120, [{ type: 'progress', value: 100 }]],
    [-1, [{ type: 'progress', value: 0 }]],
    ['45', []],
    [Number.NaN, []],
    [undefined, []],
  ])('uiProgress(%j)', (n, want) => {
    const t = setUp();
    t.ui.uiProgress(n);
    expect(t.seen).toEqual(want);
  });

  it.each<[unknown, string]>([
    ['ファイルをコピーしています…', 'ファイルをコピーしています…'],
    ['一行目\n二行目', '一行目'],
    ['', ''],
    [null, ''],
  ])('uiStatus(%j) keeps one line', (text, want) => {
    const t = setUp();
    t.ui.uiStatus(text);
    expect(t.seen).toEqual([{ type: 'status', text: want }]);
  });
});
