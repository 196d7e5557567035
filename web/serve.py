#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 and prints its address.

    python3 web/serve.py [FOLDER] [--port PORT]

FOLDER defaults to build-web. Port 0 picks a free one. The files go out as a static host for a web app
should send them:

- with the types browsers need (application/wasm for the module, the manifest's own type);
- precompressed: a browser that accepts gzip gets NAME.gz (written by tools/web_release.py) with
  Content-Encoding: gzip, the others the plain file (Vary: Accept-Encoding either way);
- cached: a request that names the build ("?v=<id>", which the page puts on every file it loads) may be
  kept for a year unchanged (immutable); everything else (the page, the service worker, the manifest,
  the icons) is checked with the server on every use (no-cache), so a new build is seen at once and a
  stale file is never mixed in.
"""
import argparse
import functools
import http.server
import os
import sys
import urllib.parse

LONG_CACHE = "public, max-age=31536000, immutable"
CHECK_CACHE = "no-cache"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".html": "text/html; charset=utf-8",
    }

    def send_head(self):
        url = urllib.parse.urlsplit(self.path)
        path = self.translate_path(url.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        self._cache = LONG_CACHE if "v=" in url.query else CHECK_CACHE
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts_gzip or not os.path.isfile(path + ".gz") or not os.path.isfile(path):
            self._encoding = None
            return super().send_head()
        try:
            f = open(path + ".gz", "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        self.send_header("Cache-Control", getattr(self, "_cache", CHECK_CACHE))
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="do not log every request")
    args = parser.parse_args()

    handler = functools.partial(Handler, directory=args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.verbose = not args.quiet
    host, port = server.server_address[:2]
    print(f"Quorvantile is served at http://{host}:{port}/index.html (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
