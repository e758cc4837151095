/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import { viteSingleFile } from 'vite-plugin-singlefile';

// The help screen's FAQ tab: one self-contained file that the program answers
// faq_ui with and the main page inserts into its help screen.
const FRAGMENT_NAME = 'faq_ui.html';

/**
 * Names the built file as the program expects, and moves the inlined script
 * from <head> to the end of <body>, so that taking the body's children brings
 * the script along.
 */
function shapeFragment(): Plugin {
  return {
    name: 'zelmo-faq-fragment',
    enforce: 'post',
    // After the single-file plugin has inlined the script and styles.
    generateBundle: {
      order: 'post',
      handler(_options, bundle) {
        const key = Object.keys(bundle).find((k) => k.endsWith('index.html'));
        const page = key ? bundle[key] : undefined;
        if (!key || !page || page.type !== 'asset') return;
        let html = typeof page.source === 'string' ? page.source : new TextDecoder().decode(page.source);
        const start = html.search(/<script type="module"[^>]*>/);
        const headEnd = html.indexOf('</head>');
        if (start >= 0 && start < headEnd) {
          // The HTML parser ends a script at its first "</script", so the text up to there is the whole script.
          const end = html.indexOf('</script>', start) + '</script>'.length;
          const script = html.slice(start, end);
          html = html.slice(0, start) + html.slice(end);
          const bodyEnd = html.lastIndexOf('</body>');
          html = `${html.slice(0, bodyEnd)}${script}\n${html.slice(bodyEnd)}`;
        }
        // marked's error text names its project site; the file names no address that could be fetched.
        html = html.replace('Please report this to https://github.com/markedjs/marked.', 'Markdown could not be read.');
        delete bundle[key];
        this.emitFile({ type: 'asset', fileName: FRAGMENT_NAME, source: html });
      },
    },
  };
}

export default defineConfig({
  base: './',
  publicDir: false,
  plugins: [viteSingleFile({ removeViteModuleLoader: true }), shapeFragment()],
  build: {
    outDir: '../dist/_internal',
    // The folder holds the main page and the files the C++ build ships; never wipe it.
    emptyOutDir: false,
    target: 'es2020',
    reportCompressedSize: false,
    modulePreload: false,
    rollupOptions: { input: 'faq/index.html' },
  },
  test: {
    include: ['faq/**/*.test.ts'],
    environment: 'node',
  },
});
