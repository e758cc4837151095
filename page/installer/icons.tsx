// Inline pictures: the page fetches nothing, so every icon is drawn here.

export function AppMark() {
  return (
    <svg class="app-mark" viewBox="0 0 48 48" width="40" height="40" aria-hidden="true">
      <defs>
        <linearGradient id="mark-bg" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stop-color="#2f86d8" />
          <stop offset="1" stop-color="#0a5aa6" />
        </linearGradient>
      </defs>
      <rect x="2" y="2" width="40" height="40" rx="10" fill="url(#mark-bg)" />
      <path d="M11 16.5a2.5 2.5 0 0 1 2.5-2.5h7.2l3 3h10.8a2.5 2.5 0 0 1 2.5 2.5V21H11z" fill="#cfe6fb" />
      <rect x="11" y="19.5" width="26" height="15.5" rx="2.2" fill="#ffffff" />
      <path
        d="M17 27.5h14M26.5 23.5l4.5 4-4.5 4"
        fill="none"
        stroke="#0a5aa6"
        stroke-width="2.2"
        stroke-linecap="round"
        stroke-linejoin="round"
      />
    </svg>
  );
}

export function InfoIcon() {
  return (
    <svg class="icon" viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
      <circle cx="8" cy="8" r="7" fill="currentColor" />
      <rect x="7.1" y="6.6" width="1.8" height="5.2" rx="0.9" fill="#fff" />
      <circle cx="8" cy="4.6" r="1.05" fill="#fff" />
    </svg>
  );
}

export function OkIcon() {
  return (
    <svg class="icon" viewBox="0 0 20 20" width="20" height="20" aria-hidden="true">
      <circle cx="10" cy="10" r="9" fill="currentColor" />
      <path
        d="M5.8 10.3l2.8 2.8 5.6-5.8"
        fill="none"
        stroke="#fff"
        stroke-width="2"
        stroke-linecap="round"
        stroke-linejoin="round"
      />
    </svg>
  );
}

export function ErrorIcon() {
  return (
    <svg class="icon" viewBox="0 0 20 20" width="20" height="20" aria-hidden="true">
      <circle cx="10" cy="10" r="9" fill="currentColor" />
      <path d="M7 7l6 6M13 7l-6 6" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round" />
    </svg>
  );
}

export function WarnIcon({ size = 20 }: { size?: number }) {
  return (
    <svg class="icon" viewBox="0 0 20 20" width={size} height={size} aria-hidden="true">
      <path
        d="M10 1.8 19 17.6H1z"
        fill="currentColor"
        stroke="currentColor"
        stroke-width="1.6"
        stroke-linejoin="round"
      />
      <rect x="9.05" y="6.6" width="1.9" height="6" rx="0.95" fill="#fff" />
      <circle cx="10" cy="15" r="1.1" fill="#fff" />
    </svg>
  );
}
