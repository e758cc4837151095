import { describe, expect, it } from 'vitest';
import { autoRefreshAllowed, LoadTracker } from './loads';

describe('folder reads per tab', () => {
  it('shows only the newest read of a tab', () => {
    const t = new LoadTracker();
    const first = t.begin(1);
    const second = t.begin(1);
    expect(t.finish(second)).toBe(true);
    expect(t.finish(first)).toBe(false);
  });

  it('keeps tabs apart: a slow tab neither blocks nor outdates another', () => {
    const t = new LoadTracker();
    const slow = t.begin(1);
    const other = t.begin(2);
    expect(t.busy(1)).toBe(true);
    expect(t.finish(other)).toBe(true);
    expect(t.busy(2)).toBe(false);
    expect(t.busy(1)).toBe(true);
    expect(t.finish(slow)).toBe(true);
  });

  it('stays busy until every read of the tab is back, stale ones included', () => {
    const t = new LoadTracker();
    const a = t.begin(1);
    const b = t.begin(1);
    t.finish(b);
    expect(t.busy(1)).toBe(true);
    t.finish(a);
    expect(t.busy(1)).toBe(false);
  });

  it('does not stack timed refreshes on a folder that has not answered', () => {
    const t = new LoadTracker();
    let started = 0;
    const tick = () => {
      if (autoRefreshAllowed({ busy: t.busy(1), dialogOpen: false, renaming: false, visible: true })) {
        started++;
        return t.begin(1);
      }
      return null;
    };
    const out = tick();
    tick();
    tick();
    expect(started).toBe(1);
    t.finish(out!);
    tick();
    expect(started).toBe(2);
  });

  it('forgets a closed tab', () => {
    const t = new LoadTracker();
    const a = t.begin(3);
    t.forget(3);
    expect(t.busy(3)).toBe(false);
    expect(t.finish(a)).toBe(false);
  });
});

describe('when a timed refresh may run', () => {
  const calm = { busy: false, dialogOpen: false, renaming: false, visible: true };
  it.each([
    ['all calm', calm, true],
    ['a read still out', { ...calm, busy: true }, false],
    ['a dialog open', { ...calm, dialogOpen: true }, false],
    ['a rename being typed', { ...calm, renaming: true }, false],
    ['window hidden', { ...calm, visible: false }, false],
  ])('%s → %s', (_l, gate, want) => {
    expect(autoRefreshAllowed(gate)).toBe(want);
  });
});
