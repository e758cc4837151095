// The sidebar's places: the user's folders and how full each drive is, asked
// of the program once the settings are known and again when the folder on
// screen changes (a paste or a delete changes the free space).

import { useEffect, useState } from 'preact/hooks';
import type { PlacesAnswer } from '../bridge/api';
import { errorText } from '../bridge/client';
import { useWindow } from './windowContext';

export function usePlaces(path: string): PlacesAnswer {
  const { api, state } = useWindow();
  const [places, setPlaces] = useState<PlacesAnswer>({ folders: [], drives: [] });
  useEffect(() => {
    if (!state.settings) return;
    let live = true;
    api.places().then(
      (p) => live && setPlaces(p),
      (e) => void api.jslog(`places: ${errorText(e)}`).catch(() => {}),
    );
    return () => {
      live = false;
    };
  }, [state.settings, path]);
  return places;
}
