// The installer window's entry. The program's reporting functions and its
// answer hook exist before anything else happens, then the page reads its
// configuration and draws.

import './installer.css';
import { render } from 'preact';
import { createActions } from './actions';
import { App } from './App';
import { guardPage } from './guard';
import { installBridge, installUiFunctions } from './host';
import { initialState, reduce } from './model';
import { createStore } from './store';

const store = createStore(reduce, initialState);
installUiFunctions(window, store.dispatch);
const client = installBridge(window);
const actions = createActions(
  store,
  (method, ...args) => client.call(method, ...args),
  () => window.close(),
);

guardPage(document);
const root = document.getElementById('app');
if (root) render(<App store={store} actions={actions} />, root);
void actions.load();
