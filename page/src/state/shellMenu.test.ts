import { describe, expect, it } from 'vitest';
import { toShellItems } from '../bridge/api';
import { menuText, shellTree, type ShellNode } from './shellMenu';

// The tree drawn as indented lines: kind, label, and the path it runs by.
const outline = (nodes: ShellNode[], depth = 0): string[] =>
  nodes.flatMap((n) => [`${'  '.repeat(depth)}${n.kind} ${n.label} = ${n.path}`, ...outline(n.children, depth + 1)]);

describe('shellTree', () => {
  it('nests the walked entries under their parents, in walk order', () => {
    const items = toShellItems({
      ok: true,
      items: [
        { kind: 'E', path: '開く(&O)' },
        { kind: 'P', path: 'InfoCage FileShell' },
        { kind: 'E', path: 'InfoCage FileShell > 解除(&U)' },
        { kind: 'D', path: 'InfoCage FileShell > 暗号化(&E)' },
        { kind: 'P', path: 'InfoCage FileShell > 詳細' },
        { kind: 'E', path: 'InfoCage FileShell > 詳細 > 状態を見る' },
        { kind: 'E', path: 'InfoCage FileShell > 更新' },
        { kind: 'P', path: '送る(&N)' },
        { kind: 'E', path: '送る(&N) > デスクトップ (ショートカットを作成)' },
        { kind: 'E', path: 'プロパティ(&R)' },
      ],
    }).items;
    expect(outline(shellTree(items))).toEqual([
      'E 開く(O) = 開く(&O)',
      'P InfoCage FileShell = InfoCage FileShell',
      '  E 解除(U) = InfoCage FileShell > 解除(&U)',
      '  D 暗号化(E) = InfoCage FileShell > 暗号化(&E)',
      '  P 詳細 = InfoCage FileShell > 詳細',
      '    E 状態を見る = InfoCage FileShell > 詳細 > 状態を見る',
      '  E 更新 = InfoCage FileShell > 更新',
      'P 送る(N) = 送る(&N)',
      '  E デスクトップ (ショートカットを作成) = 送る(&N) > デスクトップ (ショートカットを作成)',
      'E プロパティ(R) = プロパティ(&R)',
    ]);
  });

  it('keeps a ">" that is part of a menu text, and puts an entry without a listed parent at the top', () => {
    const tree = shellTree([
      { kind: 'P', path: 'A>B' },
      { kind: 'E', path: 'A>B > x > y' },
      { kind: 'E', path: 'Z > orphan' },
      // An empty submenu is still a submenu.
      { kind: 'P', path: '空' },
    ]);
    expect(outline(tree)).toEqual(['P A>B = A>B', '  E x > y = A>B > x > y', 'E Z > orphan = Z > orphan', 'P 空 = 空']);
  });

  it('does not take a sibling whose name only begins like its neighbour for a child', () => {
    const tree = shellTree([
      { kind: 'P', path: '送る' },
      { kind: 'E', path: '送る > メール' },
      { kind: 'E', path: '送るもの' },
    ]);
    expect(tree.map((n) => n.label)).toEqual(['送る', '送るもの']);
  });
});

describe('menuText', () => {
  it.each([
    ['解除(&U)', '解除(U)'],
    ['&Open', 'Open'],
    ['Save && Exit', 'Save & Exit'],
    ['  プロパティ(&R) ', 'プロパティ(R)'],
  ])('%s reads %s', (raw, shown) => expect(menuText(raw)).toBe(shown));
});
