#!/usr/bin/env python3
"""web/serve.py against a build folder that holds more than a deployment: what goes out, what does not,
how bad paths are answered, how long a connection may hold a thread.

    python3 tests/web/serve_test.py
"""
import gzip
import http.client
import os
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve  # noqa: E402

BUILD = "0123456789ab"


def make_build_folder(root):
    """A build folder as cmake and tools/web_release.py leave it, with a few things a host must not show."""
    folder = os.path.join(root, "build-web")
    os.makedirs(os.path.join(folder, "CMakeFiles"))
    for name in serve.deployment_files():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"contents of " + name.encode())
    with open(os.path.join(folder, "quorvantile.js.gz"), "wb") as f:
        f.write(gzip.compress(b"contents of quorvantile.js", mtime=0))
    with open(os.path.join(folder, "build-id.txt"), "w") as f:
        f.write(BUILD + "\n")
    for name in ("CMakeCache.txt", "compile_commands.json", "CMakeFiles/secret.txt"):
        with open(os.path.join(folder, name), "w") as f:
            f.write("not for the web")
    outside = os.path.join(root, "outside.txt")
    with open(outside, "w") as f:
        f.write("outside the folder")
    os.symlink("/etc", os.path.join(folder, "etc"))
    # Deployed names that are links: one out of the folder, one to a file inside it.
    os.remove(os.path.join(folder, "icon-512.png"))
    os.symlink(outside, os.path.join(folder, "icon-512.png"))
    os.remove(os.path.join(folder, "icon-192.png"))
    os.symlink(os.path.join(folder, "icon.png"), os.path.join(folder, "icon-192.png"))
    return folder


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.server = serve.Server(make_build_folder(cls.tmp.name), max_connections=4, timeout_seconds=1.5)
        cls.port = cls.server.server_address[1]
        cls.thread = threading.Thread(target=cls.server.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.tmp.cleanup()

    def get(self, path, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        c.putrequest("GET", path, skip_accept_encoding=True)
        for k, v in (headers or {}).items():
            c.putheader(k, v)
        c.endheaders()
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def test_only_the_files_of_a_deployment_go_out(self):
        cases = [
            ("/", 200, b"contents of index.html"),
            ("/index.html", 200, b"contents of index.html"),
            ("/quorvantile.wasm?v=" + BUILD, 200, b"contents of quorvantile.wasm"),
            ("/data-2x.data", 200, b"contents of data-2x.data"),
            ("/icon-192.png", 200, b"contents of icon.png"),  # a link within the folder
            ("/icon-512.png", 404, None),  # a link out of it
            ("/CMakeCache.txt", 404, None),
            ("/compile_commands.json", 404, None),
            ("/CMakeFiles/", 404, None),
            ("/CMakeFiles/secret.txt", 404, None),
            ("/build-id.txt", 404, None),
            ("/etc/passwd", 404, None),
            ("/etc/", 404, None),
            ("//etc/passwd", 404, None),
            ("/quorvantile.js.gz", 404, None),
            ("/nothing.html", 404, None),
        ]
        for path, status, body in cases:
            with self.subTest(path=path):
                r, got = self.get(path)
                self.assertEqual(r.status, status)
                if body is not None:
                    self.assertEqual(got, body)
                else:
                    self.assertNotIn(b"not for the web", got)
                    self.assertNotIn(b"outside the folder", got)
                    self.assertNotIn(b"root:", got)

    def test_a_bad_path_is_answered_400(self):
        for path in ["/index.html%00", "/%00", "/sw.js%00.png", "/%ff%fe", "/index%2", "/%zzindex.html", "/a%0a.js",
                     "/..%2fCMakeCache.txt", "/%2e%2e/%2e%2e/etc/passwd", "/./index.html", "/..\\CMakeCache.txt",
                     "/%5cCMakeCache.txt"]:
            with self.subTest(path=path):
                r, _ = self.get(path)
                self.assertEqual(r.status, 400)
        # The server lives on.
        self.assertEqual(self.get("/sw.js")[0].status, 200)

    def test_only_the_served_build_exactly_is_kept_for_a_year(self):
        cases = [
            ("/quorvantile.js?v=" + BUILD, serve.LONG_CACHE),
            ("/quorvantile.js", serve.CHECK_CACHE),
            ("/index.html?dev=1", serve.CHECK_CACHE),
            ("/quorvantile.js?dev=" + BUILD, serve.CHECK_CACHE),
            ("/quorvantile.js?v=" + BUILD + "&x=1", serve.CHECK_CACHE),
            ("/quorvantile.js?v=" + BUILD + "x", serve.CHECK_CACHE),
            ("/quorvantile.js?v=ba9876543210", serve.CHECK_CACHE),  # another build's id
            ("/quorvantile.js?v=", serve.CHECK_CACHE),
        ]
        for path, cache in cases:
            with self.subTest(path=path):
                r, _ = self.get(path)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Cache-Control"), cache)

    def test_types_and_precompressed_copies(self):
        r, body = self.get("/quorvantile.js", {"Accept-Encoding": "gzip, deflate"})
        self.assertEqual((r.getheader("Content-Encoding"), r.getheader("Content-Type")), ("gzip", "text/javascript"))
        self.assertEqual(gzip.decompress(body), b"contents of quorvantile.js")
        for accept in (None, "gzip;q=0", "br"):
            with self.subTest(accept=accept):
                r, body = self.get("/quorvantile.js", {"Accept-Encoding": accept} if accept else None)
                self.assertIsNone(r.getheader("Content-Encoding"))
                self.assertEqual(body, b"contents of quorvantile.js")
        for name, kind in [("quorvantile.wasm", "application/wasm"), ("manifest.webmanifest", "application/manifest+json"),
                           ("index.html", "text/html; charset=utf-8")]:
            self.assertEqual(self.get("/" + name)[0].getheader("Content-Type"), kind)

    def test_held_connections_neither_pile_up_threads_nor_lock_others_out(self):
        time.sleep(0.3)  # the other cases' threads are done
        threads_before = threading.active_count()
        held = [socket.create_connection(("127.0.0.1", self.port)) for _ in range(12)]
        held[0].sendall(b"GET /index.html HTTP/1.1\r\n")  # a request begun and never finished
        time.sleep(0.2)
        self.assertLessEqual(threading.active_count() - threads_before, 4, "one thread per slot at most")
        answers = []
        for s in held:
            s.settimeout(0.1)
            try:
                answers.append(s.recv(100))
            except socket.timeout:
                answers.append(None)
        # Past the slots: answered 503 at once; the four in the slots wait for their request.
        self.assertEqual(answers.count(None), 4, answers)
        self.assertTrue(all(a.startswith(b"HTTP/1.0 503") for a in answers if a is not None), answers)
        # Within the timeout the held ones are cut and the server answers again.
        time.sleep(1.5)
        for s, a in zip(held, answers):
            if a is None:
                s.settimeout(2)
                self.assertEqual(s.recv(100), b"", "a held connection is closed by the server")
        self.assertEqual(self.get("/index.html")[0].status, 200)
        for s in held:
            s.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
