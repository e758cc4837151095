// The installer's configuration record as get_config answers it, read
// defensively: a field that is missing or of the wrong type gets a plain
// default instead of breaking the page.

export interface InstallOption {
  key: string;
  label: string;
  /** Whether the box starts ticked. */
  default: boolean;
  /** A small grey note under the label; '' for none. */
  sub: string;
}

export interface InstallerConfig {
  app: string;
  version: string;
  installerVersion: string;
  lead: string;
  installDir: string;
  state: string;
  options: InstallOption[];
  uninstall: boolean;
}

export const DEFAULT_APP = 'ゼルモ';

function text(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

/** true, a number other than 0, or the strings "true" / "1"; everything else is false. */
export function flag(v: unknown): boolean {
  if (typeof v === 'boolean') return v;
  if (typeof v === 'number') return v !== 0 && !Number.isNaN(v);
  if (typeof v === 'string') return ['true', '1'].includes(v.trim().toLowerCase());
  return false;
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** The options with a usable key, first of each key only, in the order given. */
export function readOptions(raw: unknown): InstallOption[] {
  if (!Array.isArray(raw)) return [];
  const out: InstallOption[] = [];
  const seen = new Set<string>();
  for (const item of raw) {
    if (!isRecord(item)) continue;
    const key = text(item.key).trim();
    if (key === '' || seen.has(key)) continue;
    seen.add(key);
    const label = text(item.label).trim();
    out.push({ key, label: label || key, default: flag(item.default), sub: text(item.sub).trim() });
  }
  return out;
}

/** The record, or null when the answer is not a record at all. */
export function readConfig(raw: unknown): InstallerConfig | null {
  if (!isRecord(raw)) return null;
  return {
    app: text(raw.app).trim() || DEFAULT_APP,
    version: text(raw.version).trim(),
    installerVersion: text(raw.installer_version).trim(),
    lead: text(raw.lead).trim(),
    installDir: text(raw.install_dir),
    state: text(raw.state).trim(),
    options: readOptions(raw.options),
    // Only a real true offers removal: a stray value must never show a delete button.
    uninstall: raw.uninstall === true,
  };
}
