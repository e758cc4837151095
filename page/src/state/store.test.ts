import { describe, expect, it } from 'vitest';
import { normalizeSettings } from '../bridge/api';
import type { Listing } from './listing';
import { DEFAULT_PREFS } from './prefs';
import { initialState, reduce, shownFolder, SIDEBAR_MAX, SIDEBAR_MIN, type Action, type AppState } from './store';
import { emptyTabs, navigate, openTab } from './tabs';

const ok = (path: string, names: string[] = []): Listing => ({
  kind: 'ok',
  path,
  parent: null,
  items: names.map((name) => ({ name, dir: false, size: 1, mtime: 0, cloud: false, pinned: false, hidden: false })),
  ms: 1,
});
const failedRead = (path: string): Listing => ({ kind: 'error', path, message: 'アクセスが拒否されました。' });
const noAnswer = (path: string): Listing => ({ kind: 'no-answer', path, message: '応答がありません' });

/** A window with two tabs, C:\a (id 1) and C:\b (id 2, shown). */
function twoTabs(): AppState {
  const tabs = openTab(openTab(emptyTabs(), 'C:\\a'), 'C:\\b');
  return initialState(tabs, DEFAULT_PREFS);
}

const run = (s: AppState, ...actions: Action[]) => actions.reduce(reduce, s);

describe('the store: what a tab shows', () => {
  const held = (s: AppState, tabId: number) => s.listings[tabId]?.listing;

  const cases: {
    name: string;
    before: Listing | null;
    readOf: string;
    silent: boolean;
    answer: Listing;
    kept: boolean;
  }[] = [
    {
      name: 'a background refresh that fails keeps the list on screen',
      before: ok('C:\\b', ['x']),
      readOf: 'C:\\b',
      silent: true,
      answer: failedRead('C:\\b'),
      kept: true,
    },
    {
      name: 'a background refresh that does not answer keeps the list on screen',
      before: ok('C:\\b', ['x']),
      readOf: 'c:\\B\\',
      silent: true,
      answer: noAnswer('c:\\B\\'),
      kept: true,
    },
    {
      name: 'a background refresh that succeeds replaces the list',
      before: ok('C:\\b', ['x']),
      readOf: 'C:\\b',
      silent: true,
      answer: ok('C:\\b', ['x', 'y']),
      kept: false,
    },
    {
      name: 'a read the user asked for shows its failure',
      before: ok('C:\\b', ['x']),
      readOf: 'C:\\b',
      silent: false,
      answer: failedRead('C:\\b'),
      kept: false,
    },
    {
      name: 'a failed background read of another folder is shown',
      before: ok('C:\\other', ['x']),
      readOf: 'C:\\b',
      silent: true,
      answer: failedRead('C:\\b'),
      kept: false,
    },
    {
      name: 'a failed background read over a folder still loading is shown',
      before: { kind: 'loading', path: 'C:\\b' },
      readOf: 'C:\\b',
      silent: true,
      answer: failedRead('C:\\b'),
      kept: false,
    },
    {
      name: 'a failed background read of a tab that shows nothing yet is shown',
      before: null,
      readOf: 'C:\\b',
      silent: true,
      answer: failedRead('C:\\b'),
      kept: false,
    },
  ];

  it.each(cases)('$name', ({ before, readOf, silent, answer, kept }) => {
    let s = twoTabs();
    if (before) s = { ...s, listings: { 2: { req: before.path, listing: before } } };
    const after = reduce(s, { type: 'listingRead', tabId: 2, path: readOf, listing: answer, silent });
    if (kept) expect(after).toBe(s);
    else {
      expect(held(after, 2)).toBe(answer);
      expect(after.listings[2].req).toBe(readOf);
    }
  });

  it('marks a tab loading with the path asked for, leaving the other tabs alone', () => {
    const s = run(twoTabs(), { type: 'listingRead', tabId: 1, path: 'C:\\a', listing: ok('C:\\a'), silent: false });
    const after = reduce(s, { type: 'listingLoading', tabId: 2, path: 'C:\\b' });
    expect(after.listings[2]).toEqual({ req: 'C:\\b', listing: { kind: 'loading', path: 'C:\\b' } });
    expect(after.listings[1]).toBe(s.listings[1]);
  });

  it('forgets what a closed tab showed and keeps the others', () => {
    const s = run(
      twoTabs(),
      { type: 'listingRead', tabId: 1, path: 'C:\\a', listing: ok('C:\\a'), silent: false },
      { type: 'listingRead', tabId: 2, path: 'C:\\b', listing: ok('C:\\b'), silent: false },
    );
    const after = reduce(s, { type: 'tabClosed', id: 2, start: 'C:\\home' });
    expect(after.tabs.tabs.map((t) => t.id)).toEqual([1]);
    expect(Object.keys(after.listings)).toEqual(['1']);
    expect(shownFolder(after)).toEqual({ tab: after.tabs.tabs[0], path: 'C:\\a', listing: s.listings[1].listing });
  });

  it('shows no list while the held answer is for another folder than the tab now points at', () => {
    const s = run(twoTabs(), { type: 'listingRead', tabId: 2, path: 'C:\\b', listing: ok('C:\\b'), silent: false });
    expect(shownFolder(s).listing).toBe(s.listings[2].listing);
    const moved = reduce(s, { type: 'tabs', change: (t) => navigate(t, t.active, 'C:\\b\\sub') });
    expect(shownFolder(moved)).toMatchObject({ path: 'C:\\b\\sub', listing: null });
  });

  it('keeps the same state when a tab change changes nothing, so nothing is drawn again', () => {
    const s = twoTabs();
    expect(reduce(s, { type: 'tabs', change: (t) => t })).toBe(s);
  });
});

describe('the store: settings, messages, reveals and preferences', () => {
  it('takes the favourites and hidden files from the settings and clears a connection error', () => {
    const settings = normalizeSettings({ show_hidden: true, favorites: [{ name: '書類', path: 'C:\\docs' }] });
    const s = run(
      initialState(emptyTabs(), DEFAULT_PREFS),
      { type: 'settingsFailed', error: '接続できません' },
      { type: 'settingsRead', settings },
    );
    expect(s).toMatchObject({ settings, favorites: settings.favorites, showHidden: true, connError: null });
    expect(reduce(s, { type: 'hiddenToggled' }).showHidden).toBe(false);
  });

  it('numbers every message afresh, also after one has gone, so the same text shows again', () => {
    const s0 = initialState(emptyTabs(), DEFAULT_PREFS);
    const s1 = run(s0, { type: 'say', text: 'コピーしました', tone: 'ok' });
    const s2 = run(s1, { type: 'messageExpired' }, { type: 'say', text: 'コピーしました', tone: 'ok' });
    expect(s1.message).toEqual({ text: 'コピーしました', tone: 'ok', seq: 1 });
    expect(s2.message?.seq).toBe(2);
  });

  it('numbers each reveal and keeps the folder in its normal spelling', () => {
    const s = run(
      initialState(emptyTabs(), DEFAULT_PREFS),
      { type: 'reveal', path: 'C:\\a\\.\\b\\', names: ['x'] },
      { type: 'reveal', path: 'C:\\a\\b\\..\\b', names: ['x'] },
    );
    expect(s.reveal).toEqual({ path: 'C:\\a\\b', req: { names: ['x'], seq: 2 } });
  });

  it('changes the toolbar labels without undoing the hidden-files choice made since the settings came', () => {
    const settings = normalizeSettings({ show_hidden: false, bar_label: 'icon' });
    const s = run(
      initialState(emptyTabs(), DEFAULT_PREFS),
      { type: 'settingsRead', settings },
      { type: 'hiddenToggled' },
      { type: 'barLabel', mode: 'full' },
    );
    expect(s.settings?.bar_label).toBe('full');
    expect(s.showHidden).toBe(true);
    // Before the settings are read there is nothing to change.
    const none = initialState(emptyTabs(), DEFAULT_PREFS);
    expect(reduce(none, { type: 'barLabel', mode: 'full' })).toBe(none);
  });

  it('keeps folder sizes by the folder in its normal spelling, without touching the old map', () => {
    const s0 = initialState(emptyTabs(), DEFAULT_PREFS);
    const size = { text: '1 KB', bytes: 1000, files: 2, dirs: 1 };
    const s1 = reduce(s0, { type: 'folderSized', path: 'C:\\a\\b\\', size });
    expect([...s1.dirSizes]).toEqual([['C:\\a\\b', size]]);
    expect(s0.dirSizes.size).toBe(0);
  });

  it.each([
    // [sorted by, clicked, descending before, descending after]
    ['name', 'name', false, true],
    ['name', 'name', true, false],
    ['name', 'size', true, false],
    ['mtime', 'type', false, false],
  ] as const)('sorted by %s, a click on %s (descending %s) sorts descending: %s', (key, clicked, desc, after) => {
    const s = initialState(emptyTabs(), { ...DEFAULT_PREFS, sort: { key, desc } });
    expect(reduce(s, { type: 'sortBy', key: clicked }).prefs.sort).toEqual({ key: clicked, desc: after });
  });

  it.each([
    [100, SIDEBAR_MIN],
    [SIDEBAR_MIN, SIDEBAR_MIN],
    [300, 300],
    [SIDEBAR_MAX, SIDEBAR_MAX],
    [2000, SIDEBAR_MAX],
  ])('dragging the pane to %i px makes it %i px wide', (width, shown) => {
    expect(reduce(initialState(emptyTabs(), DEFAULT_PREFS), { type: 'sidebarWidth', width }).prefs.sidebarWidth).toBe(
      shown,
    );
  });

  it('folds a pane section and opens it again, leaving the others as they are', () => {
    const s0 = initialState(emptyTabs(), { ...DEFAULT_PREFS, collapsed: { drives: true } });
    const s1 = reduce(s0, { type: 'sectionToggled', id: 'recent' });
    expect(s1.prefs.collapsed).toEqual({ drives: true, recent: true });
    expect(reduce(s1, { type: 'sectionToggled', id: 'recent' }).prefs.collapsed).toEqual({
      drives: true,
      recent: false,
    });
  });
});
