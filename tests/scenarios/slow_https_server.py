#!/usr/bin/env python3
"""A deliberately slow HTTPS server on 127.0.0.1 for the exit-during-fetch test.

Every answer waits a random while before its headers and then trickles its body, so that a game run that
ends at a random frame ends with its configuration fetch and picture download somewhere in flight: in the
TLS handshake, waiting for headers, or half way through a body. It writes its port to PORT_FILE, counts
the answers cut short by a client that went away in STATS_FILE, and stops by itself after LIFETIME
seconds (or when its parent is gone).

usage: slow_https_server.py CERT KEY PORT_FILE STATS_FILE [LIFETIME]
"""
import http.server
import json
import os
import random
import ssl
import sys
import threading
import time

cert, key, port_file, stats_file = sys.argv[1:5]
lifetime = float(sys.argv[5]) if len(sys.argv) > 5 else 600.0
lock = threading.Lock()
stats = {"connections": 0, "requests": 0, "cut_short": 0, "completed": 0}


def count(what):
    with lock:
        stats[what] += 1
        tmp = stats_file + ".tmp"
        with open(tmp, "w") as f:
            json.dump(stats, f)
        os.replace(tmp, stats_file)


class Slow(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def setup(self):
        # Some clients wait for the handshake too (it happens on the first read, below).
        count("connections")
        time.sleep(random.choice([0, 0, 0.1, 0.4]))
        super().setup()

    def do_GET(self):
        count("requests")
        port = self.server.server_address[1]
        if self.path.startswith("/picture"):
            body = bytes(range(256)) * 64  # not a picture: the decoder refuses it
            kind = "image/png"
        else:
            body = json.dumps({"appbool1": True, "storeurl": "https://127.0.0.1/store",
                               "icimage": "https://127.0.0.1:%d/picture" % port,
                               "pad": "x" * 4000}).encode()
            kind = "application/json"
        try:
            time.sleep(random.choice([0, 0.05, 0.2, 0.6, 1.5]))
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(0, len(body), 512):
                self.wfile.write(body[i:i + 512])
                self.wfile.flush()
                time.sleep(0.02)
            count("completed")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            count("cut_short")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that leaves mid-handshake is the point of the exercise


server = Server(("127.0.0.1", 0), Slow)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
with open(stats_file, "w") as f:
    json.dump(stats, f)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)

parent = os.getppid()
start = time.time()


def watchdog():
    while time.time() - start < lifetime and os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


threading.Thread(target=watchdog, daemon=True).start()
server.serve_forever()
