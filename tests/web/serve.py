#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 and prints its address (scripts/web serve).

The page's threads share memory (SharedArrayBuffer), which a browser allows only to a page that is
isolated from other origins: every answer carries the two headers that say so. Files are sent
compressed (gzip) to a browser that accepts it, as a web server would.
"""
import argparse
import functools
import gzip
import http.server
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    _cache = {}
    _lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], super().guess_type(path))

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)

    def do_GET(self):
        path = self.translate_path(self.path.split("?", 1)[0])
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(path):
            return super().do_GET()
        body = compressed(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


@functools.lru_cache(maxsize=32)
def _compressed(path, mtime):
    with open(path, "rb") as f:
        return gzip.compress(f.read(), compresslevel=6)


def compressed(path):
    return _compressed(path, os.path.getmtime(path))


def make_server(root, port, verbose=False):
    handler = functools.partial(Handler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.verbose = verbose
    server.daemon_threads = True
    return server


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--root", required=True, help="the folder of trinkit.html")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--verbose", action="store_true")
    a = p.parse_args()
    if not os.path.isfile(os.path.join(a.root, "trinkit.html")):
        sys.exit(f"serve: there is no trinkit.html in {a.root}: build it first (scripts/web)")
    server = make_server(a.root, a.port, a.verbose)
    print(f"http://127.0.0.1:{server.server_address[1]}/trinkit.html", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
