import { describe, expect, it, vi } from 'vitest';
import { connectEvents, dispatchEventLine, parseEventLine, type EventSourceLike } from './events';

describe('parseEventLine', () => {
  it.each([
    ['qxOpen("C:\\\\Users\\\\\\u592a\\u90ce")', { fn: 'qxOpen', args: ['C:\\Users\\太郎'] }],
    ['qxOpen("")', { fn: 'qxOpen', args: [''] }],
    ['qxOpen("/home/taro/資料")', { fn: 'qxOpen', args: ['/home/taro/資料'] }],
    ['  qxOpen("/a");  ', { fn: 'qxOpen', args: ['/a'] }],
    ['qxDropIn(["/a","/b"],false)', { fn: 'qxDropIn', args: [['/a', '/b'], false] }],
    ['qxDropIn(["C:\\\\x.txt"], true)', { fn: 'qxDropIn', args: [['C:\\x.txt'], true] }],
    ['qxDropIn([],false)', { fn: 'qxDropIn', args: [[], false] }],
  ])('accepts %s', (line, expected) => {
    expect(parseEventLine(line)).toEqual(expected);
  });

  it.each([
    ['an unknown function', 'alert("x")'],
    ['a prefix of a known name', 'qxOpenTab("/a")'],
    ['a known name inside another call', 'evil(qxOpen("/a"))'],
    ['a second statement', 'qxOpen("/a"); fetch("http://x")'],
    ['a non-JSON argument', 'qxOpen(location.href)'],
    ['single-quoted strings', "qxOpen('/a')"],
    ['a number instead of a path', 'qxOpen(42)'],
    ['two paths for qxOpen', 'qxOpen("/a","/b")'],
    ['a non-list for qxDropIn', 'qxDropIn("/a",false)'],
    ['a list of non-strings for qxDropIn', 'qxDropIn([1,2],false)'],
    ['an empty line', ''],
    ['a comment event', ': keep-alive'],
  ])('ignores %s', (_label, line) => {
    expect(parseEventLine(line)).toBeNull();
  });
});

describe('dispatching events to the page', () => {
  const page = () => ({ qxOpen: vi.fn(), qxDropIn: vi.fn() });

  it('calls the named page function with the decoded arguments', () => {
    const p = page();
    expect(dispatchEventLine('qxDropIn(["/a","/b","/c"],true)', p)).toBe(true);
    expect(p.qxDropIn).toHaveBeenCalledWith(['/a', '/b', '/c'], true);
    expect(p.qxOpen).not.toHaveBeenCalled();
  });

  it('calls nothing for a line it does not know', () => {
    const p = page();
    expect(dispatchEventLine('document.body.remove()', p)).toBe(false);
    expect(p.qxOpen).not.toHaveBeenCalled();
    expect(p.qxDropIn).not.toHaveBeenCalled();
  });

  it('subscribes with the page token and feeds each message through the parser', () => {
    const p = page();
    let opened = '';
    const source: EventSourceLike = { onmessage: null, close: vi.fn() };
    connectEvents('a b&c', p, (url) => {
      opened = url;
      return source;
    });
    expect(opened).toBe('/events?token=a%20b%26c');
    source.onmessage!.call(source as EventSource, { data: 'qxOpen("/srv/共有")' } as MessageEvent);
    source.onmessage!.call(source as EventSource, { data: 'location.reload()' } as MessageEvent);
    expect(p.qxOpen).toHaveBeenCalledTimes(1);
    expect(p.qxOpen).toHaveBeenCalledWith('/srv/共有');
  });
});
