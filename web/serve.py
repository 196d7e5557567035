#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 and prints its address.

    python3 web/serve.py [FOLDER] [--port PORT] [--max-connections N] [--timeout SECONDS] [--quiet]

FOLDER defaults to build-web. Port 0 picks a free one. Only the files of a deployment go out (the names in
web/deployment.txt, at the top of FOLDER, "/" being index.html): nothing else the build folder holds, no
folder listing, and no file a link takes out of FOLDER. The files go out as a static host for a web app
should send them:

- with the types browsers need (application/wasm for the module, the manifest's own type);
- precompressed: a browser that accepts gzip gets NAME.gz (written by tools/web_release.py) with
  Content-Encoding: gzip, the others the plain file (Vary: Accept-Encoding either way);
- cached: a request whose query is exactly "v=<id>" with the id of the build served (build-id.txt; the page
  puts it on every file it loads) may be kept for a year unchanged (immutable); everything else (the page,
  the service worker, the manifest, the icons, another build's id, any other query) is checked with the
  server on every use (no-cache), so a new build is seen at once and a stale file is never kept.

A path that is not a clean one (a NUL or other control byte, a bad %-escape, "." or ".." segments, a
backslash) is answered 400. At most --max-connections connections are served at once (one thread each;
more are answered 503 at once, without a thread); a connection has --timeout seconds to send its request
and each read or write may wait that long, so no held connection keeps a thread for good.
"""
import argparse
import http.server
import os
import re
import socket
import sys
import threading
import time
import urllib.parse

LONG_CACHE = "public, max-age=31536000, immutable"
CHECK_CACHE = "no-cache"
BUILD_ID = re.compile(r"[0-9a-f]{12}")
HERE = os.path.dirname(os.path.abspath(__file__))
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}


def deployment_files(listing=os.path.join(HERE, "deployment.txt")):
    """The names of a deployment, from web/deployment.txt."""
    with open(listing, encoding="utf-8") as f:
        return tuple(line.strip() for line in f if line.strip() and not line.startswith("#"))


class BadPath(Exception):
    pass


def requested_name(raw_path):
    """The file name a request's path asks for ('' for none of ours), or BadPath for a path no browser
    sends: a NUL or control byte, a malformed %-escape, bytes that are not UTF-8, a backslash, '.' or '..'
    segments, or a target that is not a path."""
    path = urllib.parse.urlsplit(raw_path).path
    if not path.startswith("/") or re.search(r"%(?![0-9A-Fa-f]{2})", path):
        raise BadPath("not a path")
    try:
        path = urllib.parse.unquote(path, errors="strict")
    except UnicodeDecodeError:
        raise BadPath("not UTF-8")
    if any(ord(c) < 0x20 or ord(c) == 0x7F for c in path) or "\\" in path:
        raise BadPath("a control byte or a backslash")
    if any(part in (".", "..") for part in path.split("/")):
        raise BadPath("a dot segment")
    name = path[1:] or "index.html"
    return "" if "/" in name else name


def long_cached(query, build):
    """Whether a query names the build served, exactly: 'v=<id>' and nothing else."""
    try:
        pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, strict_parsing=True)
    except ValueError:
        return False
    return len(pairs) == 1 and pairs[0][0] == "v" and pairs[0][1] == build and BUILD_ID.fullmatch(build) is not None


def accepts_gzip(header):
    for part in (header or "").split(","):
        token, _, params = part.strip().partition(";")
        if token.strip().lower() == "gzip":
            q = re.search(r"q\s*=\s*([0-9.]+)", params)
            return not q or float(q.group(1)) > 0
    return False


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "quorvantile-serve"

    def setup(self):
        self.timeout = self.server.timeout_seconds  # every read and write of the connection
        super().setup()

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        self.server.request_arrived(self.connection)
        try:
            name = requested_name(self.path)
        except BadPath as e:
            self.send_error(400, "Bad path (%s)" % e)
            return
        path = self.server.file_for(name)
        if not path:
            self.send_error(404, "Not found")
            return
        query = urllib.parse.urlsplit(self.path).query
        gz = self.server.file_for(name + ".gz", listed=name) if accepts_gzip(self.headers.get("Accept-Encoding")) else None
        try:
            f = open(gz or path, "rb")
        except OSError:
            self.send_error(404, "Not found")
            return
        with f:
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
            if gz:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Cache-Control", LONG_CACHE if long_cached(query, self.server.build()) else CHECK_CACHE)
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if with_body:
                try:
                    while True:
                        chunk = f.read(1 << 16)
                        if not chunk:
                            break
                        self.wfile.write(chunk)
                except OSError:
                    pass  # the browser went away, or stopped reading for longer than the timeout

    def send_error(self, code, message=None, explain=None):
        self.server.request_arrived(self.connection)
        super().send_error(code, message, explain)

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    """At most max_connections connections at once, each with timeout_seconds to send its request."""

    daemon_threads = True
    request_queue_size = 128  # a burst of connections waits to be accepted (and refused) in order

    def __init__(self, folder, port=0, max_connections=32, timeout_seconds=10.0, verbose=False):
        self.folder = os.path.realpath(folder)
        self.files = deployment_files()
        self.timeout_seconds = timeout_seconds
        self.verbose = verbose
        self._slots = threading.BoundedSemaphore(max_connections)
        self._waiting = {}  # socket -> when its request must have arrived
        self._lock = threading.Lock()
        self._stopping = threading.Event()
        super().__init__(("127.0.0.1", port), Handler)
        threading.Thread(target=self._cut_slow_requests, daemon=True).start()

    def file_for(self, name, listed=None):
        """The regular file serving `name` inside the folder (links followed only within it), or None."""
        if (listed or name) not in self.files:
            return None
        path = os.path.realpath(os.path.join(self.folder, name))
        if os.path.commonpath([path, self.folder]) != self.folder or not os.path.isfile(path):
            return None
        return path

    def build(self):
        try:
            with open(os.path.join(self.folder, "build-id.txt"), encoding="ascii") as f:
                return f.read().strip()
        except (OSError, UnicodeDecodeError):
            return ""

    def process_request(self, request, client_address):
        if not self._slots.acquire(blocking=False):
            try:
                request.settimeout(0.5)
                request.sendall(b"HTTP/1.0 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            except OSError:
                pass
            self.shutdown_request(request)
            return
        with self._lock:
            self._waiting[request] = time.monotonic() + self.timeout_seconds
        try:
            super().process_request(request, client_address)
        except Exception:
            self._release(request)
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self._release(request)

    def request_arrived(self, request):
        with self._lock:
            self._waiting.pop(request, None)

    def _release(self, request):
        self.request_arrived(request)
        self._slots.release()

    def _cut_slow_requests(self):
        while not self._stopping.wait(0.2):
            now = time.monotonic()
            with self._lock:
                late = [s for s, deadline in self._waiting.items() if deadline < now]
                for s in late:
                    del self._waiting[s]
            for s in late:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def server_close(self):
        self._stopping.set()
        super().server_close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--max-connections", type=int, default=32)
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds a connection may stay silent")
    parser.add_argument("--quiet", action="store_true", help="do not log every request")
    args = parser.parse_args()
    if not os.path.isdir(args.folder):
        parser.error("%s is not a folder (build it with tools/web.sh)" % args.folder)
    if args.max_connections < 1 or not args.timeout > 0:
        parser.error("--max-connections and --timeout must be positive")

    server = Server(args.folder, args.port, args.max_connections, args.timeout, verbose=not args.quiet)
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
