// Keeps a copy of the page so that a visit without a connection still plays against the computer and on one
// device. Each build writes its own hash below: a new build installs a new worker, which fetches the new files
// into a cache of its own and throws the older caches away.
const build = '@BUILD@';
const prefix = 'paper-soccer-';
const cacheName = prefix + build;
const files = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Checked with the server, so the copy is this build's files; what the browser holds already is not sent again.
    await cache.addAll(files.map((file) => new Request(file, {cache: 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's own files come from the copy (the page itself whatever its query, which carries the launch
// choices); everything else, the rooms' connections among them, goes to the network as before.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const path = new URL(request.url).pathname;
    const atPage = request.mode === 'navigate' && (path.endsWith('/') || path.endsWith('/index.html'));
    const page = atPage ? await cache.match('index.html') : undefined;
    const copy = page || await cache.match(request, {ignoreSearch: true});
    return copy || fetch(request);
  })());
});
