import { render } from 'preact';
import { createApi } from './bridge/api';
import { tokenFrom } from './bridge/client';
import { connectEvents } from './bridge/events';
import { installErrorLog, installHost } from './host';
import { App } from './ui/App';
import './styles.css';

const client = installHost();
const api = createApi(client);
installErrorLog((msg) => api.jslog(msg));

const loopback = client.transport() === 'http';
if (loopback) {
  connectEvents(tokenFrom(window.location.href), {
    qxOpen: (path) => window.qxOpen(path),
    qxDropIn: (paths, inner) => window.qxDropIn(paths, inner),
  });
}

document.documentElement.dataset.theme = 'white';
render(<App api={api} />, document.getElementById('app')!);
