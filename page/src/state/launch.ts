// Which of the "open with" entries a menu offers for what is selected: open,
// the text editor, the configured tools, a terminal and ピルモ in the folder.

export interface Picked {
  name: string;
  dir: boolean;
}

export interface LaunchState {
  /** What the menu acts on: the selection, or nothing on the empty list area. */
  picked: readonly Picked[];
  /** The folder on screen; "" when none. */
  folder: string;
  /** Names of the [tools] entries, in settings order. */
  tools: readonly string[];
}

export interface ToolEntry {
  /** Position in the settings list: the program runs a tool by it. */
  index: number;
  label: string;
}

export interface LaunchEntries {
  open: boolean;
  /** Files only: an editor has nothing to do with a folder. */
  editor: boolean;
  /** null when no tools are set up: the entry is left out. */
  tools: ToolEntry[] | null;
  toolsEnabled: boolean;
  terminal: boolean;
  pilmo: boolean;
}

export function toolEntries(tools: readonly string[]): ToolEntry[] {
  return tools.map((name, index) => ({ index, label: name.trim() || `（名前のないツール ${index + 1}）` }));
}

export function launchEntries(s: LaunchState): LaunchEntries {
  const here = s.folder !== '';
  return {
    open: here && s.picked.length > 0,
    editor: here && s.picked.some((p) => !p.dir),
    tools: s.tools.length > 0 ? toolEntries(s.tools) : null,
    toolsEnabled: here,
    terminal: here,
    pilmo: here,
  };
}

/** How many files one "open" starts without asking first; more is likely a slip. */
export const OPEN_WITHOUT_ASKING = 10;

export interface OpenPlan {
  /** A single folder is entered in place. */
  enter: string | null;
  /** With several picked, folders open in tabs of their own. */
  tabs: string[];
  files: string[];
}

export function openPlan(picked: readonly Picked[]): OpenPlan {
  if (picked.length === 1 && picked[0].dir) return { enter: picked[0].name, tabs: [], files: [] };
  return {
    enter: null,
    tabs: picked.filter((p) => p.dir).map((p) => p.name),
    files: picked.filter((p) => !p.dir).map((p) => p.name),
  };
}
