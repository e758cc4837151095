// localStorage can be missing or refuse writes (a page opened from a file URL
// in some web views, a full disk); the page then simply forgets between starts.

export const storage = {
  get(key: string): string | null {
    try {
      return globalThis.localStorage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  },
  set(key: string, value: string): void {
    try {
      globalThis.localStorage?.setItem(key, value);
    } catch {
      // nothing sensible to do; the state still lives for this session
    }
  },
};
