// Paints the page in a colour scheme: the scheme's name on the root element
// for the style sheet, and the colours worked out for it as variables that
// override the style sheet's own. Variables of the scheme before are taken
// away first, so that going back to white leaves nothing behind.

import { isDarkScheme, themeVars, type Scheme } from '../state/theme';

let painted: string[] = [];

export function paintScheme(s: Scheme) {
  const root = document.documentElement;
  root.dataset.theme = s.theme;
  for (const name of painted) root.style.removeProperty(name);
  const vars = themeVars(s);
  for (const [name, value] of Object.entries(vars)) root.style.setProperty(name, value);
  painted = Object.keys(vars);
  root.style.colorScheme = isDarkScheme(s) ? 'dark' : 'light';
}
