// When renaming asks first: as Explorer does, a file whose name had an
// extension and whose new name ends in another one (or in none) might no
// longer open with its application. Folders and names without an extension
// never ask; a change of letter case alone is the same extension.

import { extensionOf } from './listing';

export function changesExtension(oldName: string, newName: string, dir: boolean): boolean {
  if (dir) return false;
  const before = extensionOf(oldName);
  return before !== '' && before !== extensionOf(newName);
}

export const EXTENSION_QUESTION = '拡張子を変更すると、ファイルが使えなくなる可能性があります。\n変更しますか？';
