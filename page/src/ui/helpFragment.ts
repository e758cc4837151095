// A page fragment handed over as HTML text, put into a container of the page:
// its styles and body go in, and its scripts are made anew, because scripts
// that arrive as HTML text never run by themselves.

export function placeFragment(container: HTMLElement, html: string): void {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const parts: Node[] = [];
  // Styles may sit in the head or the body; scripts anywhere run once, in order, after the rest is in place.
  const scripts: HTMLScriptElement[] = [];
  for (const style of Array.from(doc.head.querySelectorAll('style, link[rel="stylesheet"]'))) parts.push(style);
  for (const script of Array.from(doc.querySelectorAll('script'))) {
    scripts.push(script);
    script.remove();
  }
  for (const node of Array.from(doc.body.childNodes)) parts.push(node);
  container.replaceChildren(...parts.map((n) => document.importNode(n, true)));
  for (const old of scripts) {
    const script = document.createElement('script');
    for (const attr of Array.from(old.attributes)) script.setAttribute(attr.name, attr.value);
    script.textContent = old.textContent;
    container.appendChild(script);
  }
}
