// The service worker: the game's files of one build in one cache, so the game starts with the network off
// after a first visit. tools/web_release.py writes the build's id in; every file the page loads carries it
// as "?v=<id>", so a cache never mixes two builds.
//
//   install   the page, the manifest, the icons and the program go into the build's cache (the data
//             package the page picks is added by the page once it has it)
//   activate  the caches of other builds are deleted and open pages are taken over
//   fetch     the page itself from the network first (a new build is found at once), the cache when
//             offline; every other file of the build from the cache first
const BUILD = "%BUILD%";
const CACHE = "quorvantile-" + BUILD;
const SHELL = ["index.html", "manifest.webmanifest", "icon.png", "icon-192.png", "icon-512.png",
               "quorvantile.js?v=" + BUILD, "quorvantile.wasm?v=" + BUILD];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("quorvantile-") && k !== CACHE)
                                      .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

function keep(request, response) {
  if (response.ok) {
    const copy = response.clone();
    caches.open(CACHE).then((cache) => cache.put(request, copy));
  }
  return response;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    event.respondWith(fetch(request).catch(() => caches.match("index.html", { cacheName: CACHE, ignoreSearch: true })
      .then((cached) => cached || Response.error())));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE }).then((cached) => {
    if (cached) return cached;
    return fetch(request).then((response) => (new URL(request.url).searchParams.get("v") === BUILD
                                              ? keep(request, response) : response));
  }));
});
