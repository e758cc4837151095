// In loopback mode the program's calls into the page arrive as server-sent
// events whose data is the very script line the desktop build would evaluate.
// We never evaluate it: only the two known calls with JSON arguments pass.

export type PageCall = { fn: 'qxOpen'; args: [string] } | { fn: 'qxDropIn'; args: [string[], boolean] };

const LINE_RE = /^(qxOpen|qxDropIn)\((.*)\)$/s;

export function parseEventLine(line: string): PageCall | null {
  const m = LINE_RE.exec(line.trim().replace(/;$/, ''));
  if (!m) return null;
  let args: unknown;
  try {
    args = JSON.parse('[' + m[2] + ']');
  } catch {
    return null;
  }
  if (!Array.isArray(args)) return null;
  if (m[1] === 'qxOpen') {
    const path = args.length === 0 ? '' : args[0];
    if (typeof path !== 'string' || args.length > 1) return null;
    return { fn: 'qxOpen', args: [path] };
  }
  const [paths, inner] = args;
  if (!Array.isArray(paths) || !paths.every((p) => typeof p === 'string')) return null;
  return { fn: 'qxDropIn', args: [paths as string[], inner === true] };
}

export interface PageFunctions {
  qxOpen(path: string): void;
  qxDropIn(paths: string[], inner: boolean): void;
}

/** Runs one event line against the page's functions; returns whether it was one of ours. */
export function dispatchEventLine(line: string, page: PageFunctions): boolean {
  const call = parseEventLine(line);
  if (!call) return false;
  if (call.fn === 'qxOpen') page.qxOpen(call.args[0]);
  else page.qxDropIn(call.args[0], call.args[1]);
  return true;
}

export type EventSourceLike = Pick<EventSource, 'onmessage' | 'close'>;

export function connectEvents(
  token: string,
  page: PageFunctions,
  open: (url: string) => EventSourceLike = (url) => new EventSource(url),
): EventSourceLike {
  const source = open(`/events?token=${encodeURIComponent(token)}`);
  source.onmessage = (ev) => {
    dispatchEventLine(String(ev.data), page);
  };
  return source;
}
