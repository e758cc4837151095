import { describe, expect, it } from 'vitest';
import {
  activeTab,
  canGoBack,
  canGoForward,
  closeTab,
  currentPath,
  cycleTab,
  emptyTabs,
  ensureTab,
  goBack,
  goForward,
  goTo,
  MAX_HISTORY,
  navigate,
  openTab,
  rememberClosed,
  reopenClosed,
  MAX_CLOSED,
  restoreTabs,
  selectTab,
  serializeTabs,
  type TabsState,
} from './tabs';

const START = '/home/taro';

/** What qxOpen does with its argument: "" means the start folder. */
const qxOpen = (s: TabsState, path: string) => openTab(s, path || START, { replacePlaceholder: true });

const paths = (s: TabsState) => s.tabs.map((t) => currentPath(t));
const activePath = (s: TabsState) => currentPath(activeTab(s));

function withTabs(...ps: string[]): TabsState {
  return ps.reduce((s, p) => openTab(s, p), emptyTabs());
}

describe('opening tabs', () => {
  it('opens the start folder in a new tab for qxOpen("")', () => {
    const s = qxOpen(withTabs('/srv'), '');
    expect(paths(s)).toEqual(['/srv', START]);
    expect(activePath(s)).toBe(START);
  });

  it('adds a qxOpen at start-up to the restored tabs', () => {
    const restored = restoreTabs(serializeTabs(withTabs('/a', '/b')));
    const s = qxOpen(restored, '/c');
    expect(paths(s)).toEqual(['/a', '/b', '/c']);
    expect(activePath(s)).toBe('/c');
  });

  it('lets the program’s folder replace the start tab the window made for itself', () => {
    const s = qxOpen(ensureTab(emptyTabs(), START), '/srv/共有');
    expect(paths(s)).toEqual(['/srv/共有']);
    expect(s.tabs[0].placeholder).toBeUndefined();
  });

  it('keeps the start tab when the user opens a new tab from it', () => {
    const s = openTab(ensureTab(emptyTabs(), START), START);
    expect(paths(s)).toEqual([START, START]);
  });

  it('keeps the start tab once the user has gone somewhere in it', () => {
    let s = ensureTab(emptyTabs(), START);
    s = navigate(s, s.active, '/etc');
    s = qxOpen(s, '/srv');
    expect(paths(s)).toEqual(['/etc', '/srv']);
  });

  it('does not add a start tab to a window that has tabs', () => {
    const s = withTabs('/a');
    expect(ensureTab(s, START)).toBe(s);
  });

  it('can open a tab behind the current one', () => {
    const s = openTab(withTabs('/a'), '/b', { activate: false });
    expect(paths(s)).toEqual(['/a', '/b']);
    expect(activePath(s)).toBe('/a');
  });

  it('gives every tab its own id', () => {
    let s = withTabs('/a', '/b');
    s = closeTab(s, s.tabs[0].id, START);
    s = openTab(s, '/c');
    const ids = s.tabs.map((t) => t.id);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe('closing tabs', () => {
  it.each([
    ['the active middle tab', 1, 1, '/c'],
    ['the active last tab', 2, 2, '/b'],
    ['a tab that is not active', 0, 2, '/c'],
  ])('closing %s leaves the right neighbour active, else the left', (_label, closeAt, activeAt, expected) => {
    let s = withTabs('/a', '/b', '/c');
    s = selectTab(s, s.tabs[activeAt].id);
    s = closeTab(s, s.tabs[closeAt].id, START);
    expect(s.tabs).toHaveLength(2);
    expect(activePath(s)).toBe(expected);
  });

  it('replaces the last tab by a fresh one at the start folder', () => {
    let s = withTabs('/a');
    s = navigate(s, s.active, '/b');
    s = closeTab(s, s.active, START);
    expect(paths(s)).toEqual([START]);
    expect(canGoBack(activeTab(s))).toBe(false);
  });

  it('ignores an id that is not there', () => {
    const s = withTabs('/a');
    expect(closeTab(s, 999, START)).toBe(s);
  });
});

describe('history', () => {
  const walk = () => {
    let s = withTabs('/a');
    s = navigate(s, s.active, '/a/b');
    s = navigate(s, s.active, '/a/b/c');
    return s;
  };

  it('goes back and forward through the visited folders', () => {
    let s = walk();
    s = goBack(s, s.active);
    expect(activePath(s)).toBe('/a/b');
    s = goBack(s, s.active);
    expect(activePath(s)).toBe('/a');
    expect(canGoBack(activeTab(s))).toBe(false);
    s = goForward(s, s.active);
    s = goForward(s, s.active);
    expect(activePath(s)).toBe('/a/b/c');
    expect(canGoForward(activeTab(s))).toBe(false);
  });

  it('does nothing past either end', () => {
    const s = walk();
    expect(goForward(s, s.active)).toBe(s);
    const start = goTo(s, s.active, 0);
    expect(goBack(start, start.active)).toBe(start);
  });

  it('drops the forward entries when going somewhere new', () => {
    let s = walk();
    s = goBack(s, s.active);
    s = goBack(s, s.active);
    s = navigate(s, s.active, '/x');
    expect(activeTab(s)!.history).toEqual(['/a', '/x']);
    expect(canGoForward(activeTab(s))).toBe(false);
  });

  it('does not record the folder already shown again', () => {
    const s = walk();
    expect(navigate(s, s.active, '/a/b/c/')).toBe(s);
  });

  it('keeps history per tab', () => {
    let s = withTabs('/a', '/x');
    const [first, second] = s.tabs.map((t) => t.id);
    s = navigate(s, first, '/a/1');
    s = navigate(s, second, '/x/1');
    s = goBack(s, first);
    expect(paths(s)).toEqual(['/a', '/x/1']);
  });

  it(`keeps at most ${MAX_HISTORY} entries, dropping the oldest`, () => {
    let s = withTabs('/0');
    for (let i = 1; i <= MAX_HISTORY + 5; i++) s = navigate(s, s.active, `/${i}`);
    const t = activeTab(s)!;
    expect(t.history).toHaveLength(MAX_HISTORY);
    expect(t.history[0]).toBe('/6');
    expect(currentPath(t)).toBe(`/${MAX_HISTORY + 5}`);
  });

  it('jumps to an entry of the list shown on the back button', () => {
    let s = walk();
    s = goTo(s, s.active, 0);
    expect(activePath(s)).toBe('/a');
    expect(activeTab(s)!.history).toHaveLength(3);
  });
});

describe('switching tabs', () => {
  it.each([
    [0, 1, '/b'],
    [2, 1, '/a'],
    [0, -1, '/c'],
    [1, -1, '/a'],
  ])('from tab %i by %i lands on %s', (from, delta, expected) => {
    let s = withTabs('/a', '/b', '/c');
    s = selectTab(s, s.tabs[from].id);
    expect(activePath(cycleTab(s, delta))).toBe(expected);
  });
});

describe('storage', () => {
  it('restores tabs, their history and the active tab', () => {
    let s = withTabs('/a', 'C:\\Users\\太郎');
    s = navigate(s, s.tabs[0].id, '/a/b');
    s = goBack(s, s.tabs[0].id);
    s = selectTab(s, s.tabs[0].id);
    const r = restoreTabs(serializeTabs(s));
    expect(r.tabs.map((t) => ({ h: t.history, i: t.index }))).toEqual([
      { h: ['/a', '/a/b'], i: 0 },
      { h: ['C:\\Users\\太郎'], i: 0 },
    ]);
    expect(activePath(r)).toBe('/a');
    expect(canGoForward(activeTab(r))).toBe(true);
    // New tabs after a restore must not reuse a restored id.
    const more = openTab(r, '/z');
    expect(new Set(more.tabs.map((t) => t.id)).size).toBe(3);
  });

  it('keeps the mark of an untouched start tab across a restart', () => {
    const r = restoreTabs(serializeTabs(ensureTab(emptyTabs(), START)));
    expect(paths(qxOpen(r, '/srv'))).toEqual(['/srv']);
  });

  it.each([
    ['nothing stored', null],
    ['broken JSON', '{"tabs": ['],
    ['a different shape', '{"foo": 1}'],
    ['tabs that are not objects', '{"tabs": [1, "x", null]}'],
    ['tabs without history', '{"tabs": [{"id": 1, "history": [], "index": 0}]}'],
  ])('starts empty from %s', (_label, text) => {
    expect(restoreTabs(text).tabs).toEqual([]);
  });

  it('repairs what it can of a damaged entry', () => {
    const r = restoreTabs(
      JSON.stringify({
        tabs: [
          { id: 4, history: ['/a', 7, '/b'], index: 99 },
          { id: 4, history: ['/c'], index: -3 },
          { history: ['/d'] },
        ],
        active: 12345,
      }),
    );
    expect(paths(r)).toEqual(['/b', '/c', '/d']);
    expect(new Set(r.tabs.map((t) => t.id)).size).toBe(3);
    expect(r.active).toBe(r.tabs[0].id);
  });
});

describe('reopening closed tabs', () => {
  const closeAndRemember = (s: TabsState, closed: ReturnType<typeof rememberClosed>, id: number) => ({
    tabs: closeTab(s, id, START),
    closed: rememberClosed(closed, s, id),
  });

  it('brings the last closed tab back where it stood, with its history, active', () => {
    let s = withTabs('/a', '/b', '/c');
    const b = s.tabs[1].id;
    s = navigate(s, b, '/b/deep');
    s = goBack(s, b);
    const after = closeAndRemember(s, [], b);
    expect(paths(after.tabs)).toEqual(['/a', '/c']);
    const back = reopenClosed(after.tabs, after.closed);
    expect(paths(back.tabs)).toEqual(['/a', '/b', '/c']);
    expect(activePath(back.tabs)).toBe('/b');
    expect(canGoForward(activeTab(back.tabs))).toBe(true);
    expect(back.closed).toEqual([]);
    // A fresh id: the old one may still name a listing being forgotten.
    expect(back.tabs.tabs.map((t) => t.id)).not.toContain(b);
  });

  it('reopens the newest first and does nothing when none is left', () => {
    let s = withTabs('/a', '/b', '/c');
    let closed = rememberClosed([], s, s.tabs[2].id);
    s = closeTab(s, s.tabs[2].id, START);
    closed = rememberClosed(closed, s, s.tabs[0].id);
    s = closeTab(s, s.tabs[0].id, START);
    let r = reopenClosed(s, closed);
    expect(paths(r.tabs)).toEqual(['/a', '/b']);
    r = reopenClosed(r.tabs, r.closed);
    expect(paths(r.tabs)).toEqual(['/a', '/b', '/c']);
    const none = reopenClosed(r.tabs, r.closed);
    expect(none.tabs).toBe(r.tabs);
  });

  it('takes the place of the start tab that closing the last tab left behind', () => {
    const s = withTabs('/work');
    const after = closeAndRemember(s, [], s.tabs[0].id);
    expect(paths(after.tabs)).toEqual([START]);
    const back = reopenClosed(after.tabs, after.closed);
    expect(paths(back.tabs)).toEqual(['/work']);
  });

  it('keeps only the newest closed tabs', () => {
    let s = withTabs(...Array.from({ length: MAX_CLOSED + 5 }, (_, i) => `/t${i}`));
    let closed: ReturnType<typeof rememberClosed> = [];
    while (s.tabs.length > 1) {
      closed = rememberClosed(closed, s, s.tabs[0].id);
      s = closeTab(s, s.tabs[0].id, START);
    }
    expect(closed.length).toBe(MAX_CLOSED);
    expect(closed[0].history).toEqual([`/t${MAX_CLOSED + 3}`]);
  });
});
