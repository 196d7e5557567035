// The service worker: the game's files of one build in one cache, so the game starts with the network off
// after a first visit. tools/web_release.py writes the build's id in, and the SHA-256 of each of its files;
// every file the page loads carries the id as "?v=<id>", so a cache never mixes two builds.
//
//   install   every file of the page (the page, the manifest, the icons, the program) is put into the
//             build's cache, each checked against its hash: from an older build's cache when the bytes
//             are the same, else from the server. When one is missing or is not this build's (a deploy
//             half done: the new page beside the old program), the install fails and the build in use
//             stays; the browser tries again at a later start. The data package an older build kept is
//             carried over too (the page adds the one it picked on a first visit).
//   activate  the caches of other builds are deleted and open pages are taken over
//   fetch     the page from this build's cache (whatever the network says: down, an error, another
//             build), the network only when none is kept; every other file of the build from the cache
//             first, else from the network, kept when it is this build's.
//
// A new build on the server is found by the browser's own check of this file at each start; its worker
// installs beside the running game and the start after shows it.
const BUILD = "%BUILD%";
const PREFIX = "quorvantile-";
const CACHE = PREFIX + BUILD;
const HASHES = %FILES%;
const VERSIONED = /\.(js|wasm|data)$/;  // asked for as NAME?v=<id>; the rest by their plain names
const PACKAGE = /^data-/;
const SHELL = Object.keys(HASHES).filter((name) => !PACKAGE.test(name));
const PACKAGES = Object.keys(HASHES).filter((name) => PACKAGE.test(name));

function urlOf(name) {
  return new URL(VERSIONED.test(name) ? name + "?v=" + BUILD : name, self.registration.scope).href;
}

// The file of the deployment a URL names (its path inside the worker's scope), or "".
function nameOf(url) {
  const path = new URL(url).pathname;
  const scope = new URL(self.registration.scope).pathname;
  return path.startsWith(scope) ? path.slice(scope.length) || "index.html" : "";
}

// Whether a request names this build's own copy of one of its files.
function ofThisBuild(url) {
  const params = [...new URL(url).searchParams];
  return nameOf(url) in HASHES && params.length === 1 && params[0][0] === "v" && params[0][1] === BUILD;
}

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The response as this build's `name`, or null when it is an error or holds other bytes.
async function verified(name, response) {
  if (!response || !response.ok) return null;
  const body = await response.arrayBuffer();
  if ((await sha256(body)) !== HASHES[name]) return null;
  const type = response.headers.get("Content-Type");
  return new Response(body, { headers: { "Content-Type": type || "application/octet-stream",
                                         "Content-Length": String(body.byteLength) } });
}

async function fromOlderCaches(name) {
  for (const key of await caches.keys()) {
    if (!key.startsWith(PREFIX) || key === CACHE) continue;
    const cache = await caches.open(key);
    for (const request of await cache.keys()) {
      if (nameOf(request.url) !== name) continue;
      const ok = await verified(name, await cache.match(request));
      if (ok) return ok;
    }
  }
  return null;
}

async function olderCachesHold(name) {
  for (const key of await caches.keys()) {
    if (!key.startsWith(PREFIX) || key === CACHE) continue;
    const requests = await (await caches.open(key)).keys();
    if (requests.some((r) => nameOf(r.url) === name)) return true;
  }
  return false;
}

// The browser's copy first; when that is not this build's (a half-done deploy answered under the new
// build's name may be kept by the browser), the server's again past it.
async function fromNetwork(name) {
  for (const mode of ["default", "reload"]) {
    try {
      const ok = await verified(name, await fetch(urlOf(name), { cache: mode }));
      if (ok) return ok;
    } catch (e) {
      // offline: the next mode fails the same way, and the install with it
    }
  }
  return null;
}

async function install() {
  const cache = await caches.open(CACHE);
  try {
    for (const name of SHELL) {
      const response = (await fromOlderCaches(name)) || (await fromNetwork(name));
      if (!response) throw new Error(name + " of build " + BUILD + " is not on the server; the build in use stays");
      await cache.put(urlOf(name), response);
    }
    for (const name of PACKAGES) {
      if (!(await olderCachesHold(name))) continue;
      const response = (await fromOlderCaches(name)) || (await fromNetwork(name));
      if (response) await cache.put(urlOf(name), response);
    }
  } catch (e) {
    await caches.delete(CACHE);
    throw e;
  }
  await self.skipWaiting();
}

self.addEventListener("install", (event) => event.waitUntil(install()));

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

async function page(request) {
  const cached = await caches.match(urlOf("index.html"), { cacheName: CACHE });
  if (cached) return cached;
  return fetch(request);
}

async function file(request) {
  const cached = await caches.match(request, { cacheName: CACHE });
  if (cached) return cached;
  const response = await fetch(request);
  if (!response.ok || !ofThisBuild(request.url)) return response;
  // Kept before it is answered, so a page that asked for it knows it is there.
  const ok = await verified(nameOf(request.url), response);
  if (!ok) return new Response("not this build's file", { status: 503, statusText: "Another build's file" });
  await (await caches.open(CACHE)).put(request, ok.clone());
  return ok;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === "navigate" ? page(request) : file(request));
});
