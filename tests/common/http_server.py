#!/usr/bin/env python3
"""A small HTTP server for the updater's tests.

Serves the files below ROOT on 127.0.0.1 at a free port, which it prints as
the first line of its output. Paths beginning with one of these prefixes
misbehave on purpose, so the tests can meet every way a transfer fails:

  /redirect/REST   answers 302 with Location: /REST
  /cut/REST        promises the whole file of REST, sends half, closes
  /stall/REST      sends the headers and half of REST, then goes silent
  /trickle/REST    promises the whole file of REST, sends one byte every 0.1 s
  /endless/REST    sends data without end and without a length

Every request is appended to LOG as "PATH<TAB>User-Agent<TAB>Accept".
"""
import http.server
import os
import sys
import threading
import time
import urllib.parse

ROOT = sys.argv[1]
LOG = sys.argv[2]
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with log_lock, open(LOG, "a", encoding="utf-8") as log:
            log.write("%s\t%s\t%s\n" % (self.path, self.headers.get("User-Agent", ""),
                                        self.headers.get("Accept", "")))

    def path_of(self, rest):
        real = os.path.realpath(os.path.join(ROOT, urllib.parse.unquote(rest)))
        if not real.startswith(os.path.realpath(ROOT) + os.sep) or not os.path.isfile(real):
            return None
        return real

    def headers_for(self, length, close=False):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        if close:
            self.send_header("Connection", "close")
        self.end_headers()

    def do_GET(self):
        self.record()
        mode, _, rest = self.path.lstrip("/").partition("/")
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "/" + rest)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode == "endless":
            self.headers_for(None, close=True)
            block = b"x" * 65536
            try:
                while True:
                    self.wfile.write(block)
            except OSError:
                pass
            self.close_connection = True
            return
        path = self.path_of(rest if mode in ("cut", "stall", "trickle") else self.path.lstrip("/"))
        if path is None:
            self.send_error(404)
            return
        if mode == "trickle":
            with open(path, "rb") as f:
                body = f.read()
            self.headers_for(len(body), close=True)
            try:
                for byte in body:
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            self.close_connection = True
            return
        if mode in ("cut", "stall"):
            with open(path, "rb") as f:
                body = f.read()
            self.headers_for(len(body), close=True)
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            if mode == "stall":
                time.sleep(120)
            self.close_connection = True
            return
        with open(path, "rb") as f:
            self.headers_for(os.fstat(f.fileno()).st_size)
            self.wfile.flush()
            self.connection.sendfile(f)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that hang up early are part of the tests.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
