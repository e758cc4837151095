/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import { viteSingleFile } from 'vite-plugin-singlefile';

// The program looks for its page under this name next to its other shipped
// files, while the source entry stays index.html so the dev server works as usual.
const PAGE_NAME = 'zelmo.html';

function renamePage(): Plugin {
  return {
    name: 'zelmo-rename-page',
    enforce: 'post',
    generateBundle(_options, bundle) {
      const page = bundle['index.html'];
      if (!page || page.type !== 'asset') return;
      delete bundle['index.html'];
      this.emitFile({ type: 'asset', fileName: PAGE_NAME, source: page.source });
    },
  };
}

export default defineConfig({
  base: './',
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  plugins: [viteSingleFile({ removeViteModuleLoader: true }), renamePage()],
  build: {
    outDir: '../dist/_internal',
    // The folder also holds files the C++ build ships; never wipe it.
    emptyOutDir: false,
    target: 'es2020',
    reportCompressedSize: false,
    modulePreload: false,
  },
  // `npm run dev` together with `npm run stub`: the dev server hands the
  // program's routes to the stub so the page works as in loopback mode.
  server: {
    proxy: {
      '/api': 'http://127.0.0.1:8765',
      '/events': 'http://127.0.0.1:8765',
    },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
