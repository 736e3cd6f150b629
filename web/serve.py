#!/usr/bin/env python3
"""Serves the page in build/web on 127.0.0.1: compressed where the browser takes it, never cached (a new
build shows at the next reload), and with the types a browser wants for wasm and the manifest.
  web/serve.py SITE [PORT]   (PORT 0 picks a free one; the address is printed either way)"""
import http.server
import os
import sys
import urllib.parse

site = os.path.abspath(sys.argv[1])
port = int(sys.argv[2]) if len(sys.argv) > 2 else 8615
TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html; charset=utf-8",
         ".json": "application/json", ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml",
         ".png": "image/png", ".data": "application/octet-stream", ".txt": "text/plain; charset=utf-8",
         ".rumble": "text/plain; charset=utf-8"}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        path = urllib.parse.urlsplit(self.path).path
        name = urllib.parse.unquote(path).lstrip("/") or "index.html"
        full = os.path.realpath(os.path.join(site, name))
        # Only files inside the site, and no hidden ones.
        if not full.startswith(site + os.sep) or "/." in "/" + name or not os.path.isfile(full):
            self.send_error(404)
            return
        ext = os.path.splitext(full)[1]
        send, encoding = full, None
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(full + ".gz") and \
                os.path.getmtime(full + ".gz") >= os.path.getmtime(full):
            send, encoding = full + ".gz", "gzip"
        with open(send, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        if encoding:
            self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        if body:
            try:
                self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError):
                pass

    def log_message(self, fmt, *args):
        if os.environ.get("RUMBLE_WEB_QUIET") != "1":
            sys.stderr.write("serve: " + (fmt % args) + "\n")


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
print(f"Street Rumble is served at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops it)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
