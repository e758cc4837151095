// Folder paths as the program hands them over: "/home/taro" on Linux today,
// "C:\Users\太郎" or "\\server\share\dir" on Windows later. The style is read
// from the path itself, so one page serves both builds.

export interface Crumb {
  label: string;
  path: string;
}

const DRIVE_RE = /^[A-Za-z]:/;

export function isWindowsPath(p: string): boolean {
  return DRIVE_RE.test(p) || p.startsWith('\\\\');
}

function isUnc(p: string): boolean {
  return p.startsWith('\\\\');
}

interface Parsed {
  win: boolean;
  // "C:", "\\server\share" or "" (POSIX root)
  root: string;
  parts: string[];
}

function parse(raw: string): Parsed {
  if (isWindowsPath(raw)) {
    const s = raw.replace(/\//g, '\\');
    if (isUnc(s)) {
      const segs = s
        .slice(2)
        .split('\\')
        .filter((x) => x !== '');
      const server = segs.shift() ?? '';
      const share = segs.shift();
      const root = share === undefined ? `\\\\${server}` : `\\\\${server}\\${share}`;
      return { win: true, root, parts: segs };
    }
    const root = s.slice(0, 2).toUpperCase();
    const parts = s
      .slice(2)
      .split('\\')
      .filter((x) => x !== '');
    return { win: true, root, parts };
  }
  return { win: false, root: '', parts: raw.split('/').filter((x) => x !== '') };
}

function rootPath(p: Parsed): string {
  if (!p.win) return '/';
  // A drive root keeps its backslash ("C:" alone means the drive's current
  // folder to Windows); a UNC share root has none.
  return p.root.startsWith('\\\\') ? p.root : `${p.root}\\`;
}

function format(p: Parsed): string {
  if (p.parts.length === 0) return rootPath(p);
  if (!p.win) return '/' + p.parts.join('/');
  return p.root + '\\' + p.parts.join('\\');
}

function resolveDots(parts: string[]): string[] {
  const out: string[] = [];
  for (const part of parts) {
    if (part === '.') continue;
    if (part === '..') out.pop();
    else out.push(part);
  }
  return out;
}

/** Canonical form: one separator style, no doubled or trailing separators, "." and ".." resolved. */
export function normalizePath(p: string): string {
  const parsed = parse(p);
  return format({ ...parsed, parts: resolveDots(parsed.parts) });
}

export function separatorOf(p: string): string {
  return isWindowsPath(p) ? '\\' : '/';
}

export function isRoot(p: string): boolean {
  return parse(p).parts.length === 0;
}

/** The folder one level up, or null at a drive root, "/" or a UNC share. */
export function parentPath(p: string): string | null {
  const parsed = parse(p);
  const parts = resolveDots(parsed.parts);
  if (parts.length === 0) return null;
  return format({ ...parsed, parts: parts.slice(0, -1) });
}

export function joinPath(dir: string, name: string): string {
  const parsed = parse(dir);
  const extra = name.split(/[\\/]/).filter((x) => x !== '');
  return format({ ...parsed, parts: resolveDots([...parsed.parts, ...extra]) });
}

/** What a tab or a list shows for a folder: its last name, or the root itself. */
export function folderName(p: string): string {
  const parsed = parse(p);
  const parts = resolveDots(parsed.parts);
  if (parts.length > 0) return parts[parts.length - 1];
  if (!parsed.win) return '/';
  if (parsed.root.startsWith('\\\\')) {
    const segs = parsed.root.slice(2).split('\\');
    return segs[segs.length - 1] || parsed.root;
  }
  return parsed.root;
}

/** The address bar's buttons, from the root down to the folder itself. */
export function breadcrumbs(p: string): Crumb[] {
  const parsed = parse(p);
  const parts = resolveDots(parsed.parts);
  const crumbs: Crumb[] = [];
  const root = rootPath(parsed);
  crumbs.push({ label: parsed.win ? parsed.root : '/', path: root });
  for (let i = 0; i < parts.length; i++) {
    crumbs.push({ label: parts[i], path: format({ ...parsed, parts: parts.slice(0, i + 1) }) });
  }
  return crumbs;
}

/** Windows compares names without regard to case; Linux does not. */
export function samePath(a: string, b: string): boolean {
  if (!a || !b) return a === b;
  const na = normalizePath(a);
  const nb = normalizePath(b);
  if (isWindowsPath(na) && isWindowsPath(nb)) return na.toLowerCase() === nb.toLowerCase();
  return na === nb;
}

/**
 * Turns what the user typed into the address bar into a folder path:
 * quotes pasted from elsewhere are dropped, "~" means the home folder and a
 * relative name is taken from the folder shown now.
 */
export function resolveTyped(input: string, current: string, home: string): string | null {
  let s = input.trim();
  if (s.length >= 2 && s.startsWith('"') && s.endsWith('"')) s = s.slice(1, -1).trim();
  if (s === '') return null;
  if (home && (s === '~' || s.startsWith('~/') || s.startsWith('~\\'))) {
    return joinPath(home, s.slice(1));
  }
  if (s.startsWith('/') || isWindowsPath(s)) return normalizePath(s);
  if (s.startsWith('\\') && current && isWindowsPath(current)) {
    // "\dir" on Windows is relative to the current drive.
    return normalizePath(parse(current).root + s);
  }
  if (!current) return null;
  return joinPath(current, s);
}
