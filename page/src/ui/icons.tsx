// Icons drawn inline: the page must work offline from a single file, and
// small SVGs stay sharp at every display scaling the office PCs use.

import type { JSX } from 'preact';
import { extensionOf } from '../state/listing';

type P = { size?: number; class?: string };

function Stroke({ size = 16, class: cls, children }: P & { children: JSX.Element | JSX.Element[] }) {
  return (
    <svg
      class={cls ? `ico ${cls}` : 'ico'}
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      stroke-width="1.25"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const IconBack = (p: P) => (
  <Stroke {...p}>
    <path d="M13 8H3.5M7.5 4 3.5 8l4 4" />
  </Stroke>
);
export const IconForward = (p: P) => (
  <Stroke {...p}>
    <path d="M3 8h9.5M8.5 4l4 4-4 4" />
  </Stroke>
);
export const IconUp = (p: P) => (
  <Stroke {...p}>
    <path d="M8 13V3.5M4 7.5l4-4 4 4" />
  </Stroke>
);
export const IconRefresh = (p: P) => (
  <Stroke {...p}>
    <path d="M13 8a5 5 0 1 1-1.6-3.7" />
    <path d="M13 2.5v3h-3" />
  </Stroke>
);
export const IconChevronRight = (p: P) => (
  <Stroke {...p}>
    <path d="m6 4 4 4-4 4" />
  </Stroke>
);
export const IconChevronDown = (p: P) => (
  <Stroke {...p}>
    <path d="m4 6 4 4 4-4" />
  </Stroke>
);
export const IconClose = (p: P) => (
  <Stroke {...p}>
    <path d="m4.5 4.5 7 7M11.5 4.5l-7 7" />
  </Stroke>
);
export const IconPlus = (p: P) => (
  <Stroke {...p}>
    <path d="M8 3v10M3 8h10" />
  </Stroke>
);
export const IconMore = ({ size = 16, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <circle cx="3.5" cy="8" r="1.1" fill="currentColor" />
    <circle cx="8" cy="8" r="1.1" fill="currentColor" />
    <circle cx="12.5" cy="8" r="1.1" fill="currentColor" />
  </svg>
);
export const IconPencil = (p: P) => (
  <Stroke {...p}>
    <path d="M10.5 3.2 12.8 5.5 6 12.3l-3 .7.7-3z" />
  </Stroke>
);
export const IconTrash = (p: P) => (
  <Stroke {...p}>
    <path d="M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.6 8.5h5.8l.6-8.5" />
  </Stroke>
);
export const IconClock = (p: P) => (
  <Stroke {...p}>
    <circle cx="8" cy="8" r="5.5" />
    <path d="M8 5v3.2l2 1.3" />
  </Stroke>
);
export const IconSearchFolder = (p: P) => (
  <Stroke {...p}>
    <path d="M2 4.5h4l1.2 1.3H14v6.7H2z" />
  </Stroke>
);
export const IconSearch = (p: P) => (
  <Stroke {...p}>
    <circle cx="7" cy="7" r="4.25" />
    <path d="m10.2 10.2 3.3 3.3" />
  </Stroke>
);
export const IconCopy = (p: P) => (
  <Stroke {...p}>
    <rect x="5.5" y="5.5" width="7.5" height="7.5" rx="1" />
    <path d="M3 10.5V3.8c0-.5.3-.8.8-.8h6.7" />
  </Stroke>
);
export const IconSettings = (p: P) => (
  <Stroke {...p}>
    <circle cx="8" cy="8" r="2" />
    <path d="M8 1.8v1.6M8 12.6v1.6M1.8 8h1.6M12.6 8h1.6M3.6 3.6l1.1 1.1M11.3 11.3l1.1 1.1M3.6 12.4l1.1-1.1M11.3 4.7l1.1-1.1" />
  </Stroke>
);
export const IconPalette = (p: P) => (
  <Stroke {...p}>
    <path d="M8 1.8a6.2 6.2 0 1 0 0 12.4c.9 0 1.4-.6 1.4-1.3 0-.9-.8-1.2-.8-2 0-.7.6-1.2 1.3-1.2h1.5c1.6 0 2.8-1.1 2.8-2.8C14.2 4.2 11.4 1.8 8 1.8z" />
    <circle cx="4.9" cy="7.4" r=".8" />
    <circle cx="6.9" cy="4.7" r=".8" />
    <circle cx="10.1" cy="4.9" r=".8" />
  </Stroke>
);
export const IconDropper = (p: P) => (
  <Stroke {...p}>
    <path d="M10.2 2.6a1.9 1.9 0 0 1 2.7 2.7l-1.6 1.6.7.7-1.2 1.2-3.6-3.6 1.2-1.2.7.7zM8.1 5.8 3.3 10.6l-.6 2.3-.7.9 1.1 1.1.9-.7 2.3-.6 4.8-4.8" />
  </Stroke>
);
export const IconEye = (p: P) => (
  <Stroke {...p}>
    <path d="M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z" />
    <circle cx="8" cy="8" r="2" />
  </Stroke>
);
export const IconCheck = (p: P) => (
  <Stroke {...p}>
    <path d="m3.5 8.5 3 3 6-7" />
  </Stroke>
);
export const IconInfo = (p: P) => (
  <Stroke {...p}>
    <circle cx="8" cy="8" r="6" />
    <path d="M8 7.2V11M8 5v.1" />
  </Stroke>
);

export const IconStar = ({ size = 16, filled = false, class: cls }: P & { filled?: boolean }) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <path
      d="M8 1.9l1.85 3.78 4.15.6-3 2.93.71 4.14L8 11.39l-3.71 1.96.71-4.14-3-2.93 4.15-.6z"
      fill={filled ? '#f4b400' : 'none'}
      stroke={filled ? '#d49b00' : 'currentColor'}
      stroke-width="1.2"
      stroke-linejoin="round"
    />
  </svg>
);

export const IconFolder = ({ size = 16, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <path
      d="M1.5 3.5c0-.55.45-1 1-1h3.6l1.5 1.5h5.9c.55 0 1 .45 1 1V12.5c0 .55-.45 1-1 1h-11c-.55 0-1-.45-1-1z"
      fill="#E8A400"
    />
    <path d="M1.5 5.8c0-.55.45-1 1-1h11c.55 0 1 .45 1 1v6.7c0 .55-.45 1-1 1h-11c-.55 0-1-.45-1-1z" fill="#FFCA3A" />
    <path d="M1.5 5.8c0-.55.45-1 1-1h11c.55 0 1 .45 1 1v.6h-13z" fill="#FFD96A" />
  </svg>
);

export const IconDrive = ({ size = 16, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <rect x="1.5" y="8.5" width="13" height="5" rx="1.2" fill="#D7DCE2" stroke="#7C8794" stroke-width="0.9" />
    <path
      d="M3 8.5 4.2 3.8c.1-.4.4-.6.8-.6h6c.4 0 .7.2.8.6L13 8.5"
      fill="#EEF1F4"
      stroke="#7C8794"
      stroke-width="0.9"
    />
    <circle cx="12" cy="11" r="0.9" fill="#2FA84F" />
    <path d="M3.5 11h5" stroke="#7C8794" stroke-width="0.9" />
  </svg>
);

export const IconCloud = ({ size = 12, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <path
      d="M4.5 12.5h7.2a2.8 2.8 0 0 0 .4-5.6A4 4 0 0 0 4.4 6a3.3 3.3 0 0 0 .1 6.5z"
      fill="#fff"
      stroke="#0f6cbd"
      stroke-width="1.3"
      stroke-linejoin="round"
    />
  </svg>
);

/** A lock: the configured entries that release files, in menus. */
export const IconLock = (p: P) => (
  <Stroke {...p}>
    <rect x="3.5" y="7" width="9" height="6.5" rx="1.2" />
    <path d="M5.5 7V5.2a2.5 2.5 0 0 1 5 0V7" />
  </Stroke>
);

/** A file that still needs release: drawn solid, so it stands out in the rows. */
export const IconLockMark = ({ size = 12, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <path d="M5 7.2V5.2a3 3 0 0 1 6 0v2" fill="none" stroke="#b7791f" stroke-width="1.6" />
    <rect x="2.8" y="7" width="10.4" height="7.5" rx="1.5" fill="#d69e2e" />
    <rect x="7.2" y="9.2" width="1.6" height="3" rx="0.8" fill="#fff" />
  </svg>
);

/** The desktop's own context menu, listed whole. */
export const IconShellMenu = (p: P) => (
  <Stroke {...p}>
    <rect x="2.5" y="2.5" width="11" height="11" rx="1.5" />
    <path d="M5 5.5h6M5 8h6M5 10.5h3.5" />
  </Stroke>
);

export const IconPin = ({ size = 12, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <circle cx="8" cy="8" r="6.5" fill="#1a8f3a" />
    <path
      d="m5 8.2 2 2 4-4.4"
      fill="none"
      stroke="#fff"
      stroke-width="1.6"
      stroke-linecap="round"
      stroke-linejoin="round"
    />
  </svg>
);

// Colour bands and letters for the kinds of file an office sees every day.
const FILE_BADGES: Record<string, [string, string]> = {
  xlsx: ['#107C41', 'X'],
  xls: ['#107C41', 'X'],
  xlsm: ['#107C41', 'X'],
  csv: ['#107C41', 'X'],
  docx: ['#185ABD', 'W'],
  doc: ['#185ABD', 'W'],
  pptx: ['#C43E1C', 'P'],
  ppt: ['#C43E1C', 'P'],
  pdf: ['#D93025', 'PDF'],
  msg: ['#0F6CBD', 'O'],
  eml: ['#0F6CBD', 'O'],
  zip: ['#B38600', 'ZIP'],
};
const IMAGE_EXT = new Set(['png', 'jpg', 'jpeg', 'gif', 'bmp', 'svg', 'webp']);

export function IconFile({ name, size = 16, class: cls }: P & { name: string }) {
  const ext = extensionOf(name);
  const badge = FILE_BADGES[ext];
  const image = IMAGE_EXT.has(ext);
  return (
    <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <path d="M3.5 1.5h6l3 3v10h-9z" fill="#fff" stroke="#8A929B" stroke-width="0.9" stroke-linejoin="round" />
      <path d="M9.5 1.5v3h3" fill="#EDEFF2" stroke="#8A929B" stroke-width="0.9" stroke-linejoin="round" />
      {image && (
        <g>
          <rect x="5" y="7" width="6" height="5" rx="0.5" fill="#DCEBFA" />
          <path d="m5.2 11.8 2-2.3 1.4 1.4 1-1 1.3 1.9z" fill="#2E8B57" />
          <circle cx="9.6" cy="8.4" r="0.7" fill="#F4B400" />
        </g>
      )}
      {!image && !badge && <path d="M5.5 7.5h5M5.5 9.5h5M5.5 11.5h3.5" stroke="#A7AEB6" stroke-width="0.9" />}
      {badge && (
        <g>
          <rect x="1" y="7.5" width={badge[1].length > 1 ? 10 : 7} height="6.5" rx="1" fill={badge[0]} />
          <text
            x={badge[1].length > 1 ? 6 : 4.5}
            y="12.5"
            text-anchor="middle"
            font-size={badge[1].length > 1 ? '4.2' : '5.5'}
            font-weight="700"
            font-family="Segoe UI, Noto Sans, sans-serif"
            fill="#fff"
          >
            {badge[1]}
          </text>
        </g>
      )}
    </svg>
  );
}

export const IconWarning = ({ size = 16, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <path d="M8 1.8 15 14H1z" fill="#F7C948" stroke="#C99A06" stroke-width="0.8" stroke-linejoin="round" />
    <path d="M8 6v4" stroke="#3B2F00" stroke-width="1.4" stroke-linecap="round" />
    <circle cx="8" cy="12" r="0.8" fill="#3B2F00" />
  </svg>
);

export const IconNewFolder = ({ size = 16, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <path
      d="M1.5 4c0-.6.4-1 1-1h3.2l1.3 1.4h6.5c.6 0 1 .4 1 1V12c0 .6-.4 1-1 1h-11c-.6 0-1-.4-1-1z"
      fill="#FFD766"
      stroke="#C9A227"
      stroke-width="0.8"
    />
    <circle cx="11.5" cy="11" r="3.3" fill="#fff" stroke="#0f6cbd" stroke-width="1" />
    <path d="M11.5 9.3v3.4M9.8 11h3.4" stroke="#0f6cbd" stroke-width="1.2" stroke-linecap="round" />
  </svg>
);
export const IconCut = (p: P) => (
  <Stroke {...p}>
    <circle cx="4.8" cy="11.5" r="2" />
    <circle cx="11.2" cy="11.5" r="2" />
    <path d="M6.2 10 11.5 2.5M9.8 10 4.5 2.5" />
  </Stroke>
);
export const IconPaste = (p: P) => (
  <Stroke {...p}>
    <path d="M5.5 3H4c-.6 0-1 .4-1 1v9c0 .6.4 1 1 1h3" />
    <path d="M10.5 3H12c.6 0 1 .4 1 1v2" />
    <rect x="5.5" y="2" width="5" height="2.2" rx="0.6" />
    <rect x="8" y="7" width="6" height="7" rx="0.8" />
  </Stroke>
);
export const IconRename = (p: P) => (
  <Stroke {...p}>
    <rect x="1.5" y="5" width="13" height="6" rx="1" />
    <path d="M4 7v2M11 3v10M9.5 3h3M9.5 13h3" />
  </Stroke>
);
export const IconSize = (p: P) => (
  <Stroke {...p}>
    <path d="M8 2.5v5.5h5.5A5.5 5.5 0 1 1 8 2.5z" />
    <path d="M10 1.5a4.5 4.5 0 0 1 4.5 4.5H10z" />
  </Stroke>
);
export const IconOpen = (p: P) => (
  <Stroke {...p}>
    <path d="M9 2.5h4.5V7M13.5 2.5 7.5 8.5" />
    <path d="M12 9.5V13c0 .3-.2.5-.5.5H3c-.3 0-.5-.2-.5-.5V4.5c0-.3.2-.5.5-.5h3.5" />
  </Stroke>
);
export const IconEditor = (p: P) => (
  <Stroke {...p}>
    <path d="M9.5 1.5H4c-.6 0-1 .4-1 1v11c0 .6.4 1 1 1h8c.6 0 1-.4 1-1V5z" />
    <path d="M9.5 1.5V5H13M5.5 8h5M5.5 10.5h3.5" />
  </Stroke>
);
export const IconTools = (p: P) => (
  <Stroke {...p}>
    <path d="M10.2 2.2a3 3 0 0 0-3.6 3.9L2.4 10.3a1.2 1.2 0 0 0 1.7 1.7l4.2-4.2a3 3 0 0 0 3.9-3.6L10.4 6 9 5.6 8.6 4.2z" />
  </Stroke>
);
export const IconTerminal = (p: P) => (
  <Stroke {...p}>
    <rect x="1.5" y="2.5" width="13" height="11" rx="1.2" />
    <path d="m4.5 6.5 2 1.8-2 1.8M8 10.5h3.5" />
  </Stroke>
);
export const IconList = (p: P) => (
  <Stroke {...p}>
    <path d="M5.5 4h8M5.5 8h8M5.5 12h8" />
    <path d="M2.5 4h.1M2.5 8h.1M2.5 12h.1" />
  </Stroke>
);

// ---- The sidebar's places and the Trash ----

/** The user's own folders: home, desktop, documents, downloads, pictures. */
export function IconUserPlace({ kind, size = 16, class: cls }: P & { kind: string }) {
  const c = cls ? `ico ${cls}` : 'ico';
  const folder = (mark: JSX.Element) => (
    <svg class={c} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <path
        d="M1.5 3.5c0-.55.45-1 1-1h3.6l1.5 1.5h5.9c.55 0 1 .45 1 1V12.5c0 .55-.45 1-1 1h-11c-.55 0-1-.45-1-1z"
        fill="#5B8DD6"
      />
      <path d="M1.5 5.8c0-.55.45-1 1-1h11c.55 0 1 .45 1 1v6.7c0 .55-.45 1-1 1h-11c-.55 0-1-.45-1-1z" fill="#7FA9E8" />
      {mark}
    </svg>
  );
  switch (kind) {
    case 'home':
      return (
        <svg class={c} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
          <path d="M2 7.5 8 2.5l6 5" fill="none" stroke="#4A6FA5" stroke-width="1.3" stroke-linejoin="round" />
          <path d="M3.5 7v6.5h3.5v-4h2v4h3.5V7L8 3.3z" fill="#7FA9E8" stroke="#4A6FA5" stroke-width="0.9" />
        </svg>
      );
    case 'desktop':
      return (
        <svg class={c} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
          <rect x="1.5" y="2.5" width="13" height="8.5" rx="1" fill="#3A86D4" stroke="#2B5F99" stroke-width="0.9" />
          <path d="M6 14h4M8 11v3" stroke="#5F6368" stroke-width="1.2" />
        </svg>
      );
    case 'documents':
      return folder(<path d="M5.5 7.5h5M5.5 9.5h5M5.5 11.5h3" stroke="#fff" stroke-width="1" />);
    case 'downloads':
      return folder(<path d="M8 6.3v5M5.8 9.2 8 11.4l2.2-2.2" fill="none" stroke="#fff" stroke-width="1.2" />);
    case 'pictures':
      return folder(<path d="M4.5 12 7 9l1.6 1.8L10 9.5l1.8 2.5z" fill="#fff" />);
    default:
      return <IconFolder size={size} class={cls} />;
  }
}

export const IconTrashBin = ({ size = 16, class: cls }: P) => (
  <svg class={cls ? `ico ${cls}` : 'ico'} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
    <path d="M3.2 4.5h9.6l-.8 9a1 1 0 0 1-1 .9H5a1 1 0 0 1-1-.9z" fill="#DCE3EA" stroke="#6B7785" stroke-width="0.9" />
    <path
      d="M2.2 4.5h11.6M6 4.5V3a.8.8 0 0 1 .8-.8h2.4A.8.8 0 0 1 10 3v1.5"
      fill="none"
      stroke="#6B7785"
      stroke-width="0.9"
    />
    <path d="M6.3 6.8v5.2M9.7 6.8v5.2" stroke="#8A96A3" stroke-width="0.9" />
  </svg>
);

export const IconHelp = (p: P) => (
  <Stroke {...p}>
    <circle cx="8" cy="8" r="6.25" />
    <path d="M6.2 6.3a1.9 1.9 0 1 1 2.6 1.75c-.5.22-.8.6-.8 1.15v.4" />
    <circle cx="8" cy="11.6" r=".35" fill="currentColor" />
  </Stroke>
);

export const IconImage = (p: P) => (
  <Stroke {...p}>
    <rect x="2" y="3" width="12" height="10" rx="1.2" />
    <circle cx="5.6" cy="6.4" r="1.1" />
    <path d="m2.5 11.5 3.3-3.1 2.4 2.2 2.2-1.9 3.1 2.8" />
  </Stroke>
);

export const IconWindowShot = (p: P) => (
  <Stroke {...p}>
    <rect x="2" y="3" width="12" height="10" rx="1.2" />
    <path d="M2 5.8h12" />
    <path d="M6 9.2h4M8 7.2v4" />
  </Stroke>
);

export const IconScreen = (p: P) => (
  <Stroke {...p}>
    <rect x="1.8" y="2.5" width="12.4" height="8.5" rx="1" />
    <path d="M6 13.5h4M8 11v2.5" />
  </Stroke>
);

export const IconSend = (p: P) => (
  <Stroke {...p}>
    <path d="M2.2 7.6 13.8 2.4 9.9 13.6 7.6 8.6z" />
    <path d="m7.6 8.6 6.2-6.2" />
  </Stroke>
);

// ---- The preview pane's button and the list export.
export const IconPreviewPane = (p: P) => (
  <Stroke {...p}>
    <rect x="1.5" y="2.5" width="13" height="11" rx="1.2" />
    <path d="M9.5 2.5v11" />
    <path d="M3.5 5.5h4M3.5 8h4M3.5 10.5h4" />
  </Stroke>
);
export const IconSheetExport = (p: P) => (
  <Stroke {...p}>
    <path d="M9.5 14H3c-.3 0-.5-.2-.5-.5v-11c0-.3.2-.5.5-.5h10c.3 0 .5.2.5.5V9" />
    <path d="M2.5 5.5h11M2.5 9h7M6.5 2v12" />
    <path d="M11 12.5h4M13.5 11l1.5 1.5-1.5 1.5" />
  </Stroke>
);
