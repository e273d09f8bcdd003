// Keeps the page's few files, so that once loaded it works with no network.
// Every request goes to the network first, so a new version that is served
// replaces what is kept; only when the network does not answer does the
// kept copy serve.
'use strict';

const Kept = 'telefonszamla';
const Files = ['./', 'index.html', 'main.js', 'worker.js', 'telefonszamla.js', 'xterm.js',
  'xterm.css', 'addon-fit.js', 'hivasok.txt', 'icon.svg', 'manifest.webmanifest', 'README.md'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Kept).then((cache) => cache.addAll(Files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(Kept);
    try {
      const response = await fetch(event.request);
      if (response.ok) await cache.put(event.request, response.clone());
      return response;
    } catch (offline) {
      const kept = await cache.match(event.request, { ignoreSearch: true });
      if (kept) return kept;
      throw offline;
    }
  })());
});
