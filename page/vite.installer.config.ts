/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import { viteSingleFile } from 'vite-plugin-singlefile';

// The installer window's page: one self-contained file that the installer
// program shows in its own web view and carries inside its bundle.
const PAGE_NAME = 'installer_ui.html';

/** Names the built file as the installer expects. */
function renamePage(): Plugin {
  return {
    name: 'zelmo-installer-page',
    enforce: 'post',
    generateBundle: {
      // After the single-file plugin has inlined the script and styles.
      order: 'post',
      handler(_options, bundle) {
        const key = Object.keys(bundle).find((k) => k.endsWith('index.html'));
        const page = key ? bundle[key] : undefined;
        if (!key || !page || page.type !== 'asset') return;
        delete bundle[key];
        this.emitFile({ type: 'asset', fileName: PAGE_NAME, source: page.source });
      },
    },
  };
}

export default defineConfig({
  base: './',
  publicDir: false,
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  plugins: [viteSingleFile({ removeViteModuleLoader: true }), renamePage()],
  build: {
    outDir: '../dist/installer',
    // The folder also holds the installer program the C++ build makes; never wipe it.
    emptyOutDir: false,
    target: 'es2020',
    reportCompressedSize: false,
    modulePreload: false,
    rollupOptions: { input: 'installer/index.html' },
  },
  test: {
    include: ['installer/**/*.test.ts'],
    environment: 'node',
  },
});
