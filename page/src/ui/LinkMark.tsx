// The small arrow drawn over the icon of a row that is a symbolic link, as
// Explorer marks its shortcuts: a white square with a curved arrow at the
// icon's lower left corner. Pure drawing; the row decides when.

export const LinkMark = () => (
  <svg class="link-mark" width="9" height="9" viewBox="0 0 9 9" aria-hidden="true">
    <rect x="0.5" y="0.5" width="8" height="8" rx="1" fill="#fff" stroke="#5b6b7c" stroke-width="0.8" />
    <path d="M2.4 6.8V5.4c0-1.3.8-2 2-2h1.6" fill="none" stroke="#0f6cbd" stroke-width="1.2" stroke-linecap="round" />
    <path d="M5.1 1.9 6.9 3.4 5.1 4.9z" fill="#0f6cbd" />
  </svg>
);
