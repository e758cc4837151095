// The FAQ screen's entry. The main page inserts this file's body into its help
// screen and runs this script afterwards, so it looks for its element straight
// away instead of waiting for the document to load.

import './faq.css';
import { startFaq } from './app';

const root = document.querySelector<HTMLElement>('.faq-app');
if (root) startFaq(root);
