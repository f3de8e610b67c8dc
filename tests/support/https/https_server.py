#!/usr/bin/env python3
"""Small HTTPS server for tests.

Usage:
  https_server.py --cert CERT.pem --key KEY.pem (--map MAPFILE | --root FOLDER)
                  [--port N] [--host 127.0.0.1] [--log LOGFILE] [--plain]

Listens on --host (default 127.0.0.1) and --port (default 0 = any free port) and prints
the port it listens on as the first line of standard output ("PORT <n>"), then serves GET
and POST requests until it is killed (a POST is answered as a GET of the same target).

--root FOLDER  serves the file FOLDER/<request path> (the query is ignored); a missing
               file is answered with 404 and the body "not found".
--map MAPFILE  answers by a mapping file, read anew on every request so that a test may
               rewrite it between requests. One rule per line, blank lines and lines
               starting with "#" are ignored:
                   <status> <path> <file>
               <path> is matched against the whole request target (path and query) first,
               then against the path alone; "*" matches any request. <file> is the body
               (relative to the folder of MAPFILE unless absolute); "-" gives an empty
               body; "=><url>" answers with the status and "Location: <url>" (a redirect);
               "~<file>" sends the file in chunks of 64 KiB without announcing its length;
               "!<seconds>:<file>" waits that long before answering (a slow peer).
               A request without a rule is answered with 404 and "not found".
--plain        serves plain HTTP (certificate and key are not used).
--log LOGFILE  appends one JSON object per request: {"target": ..., "headers": {...}}
               (header names in lower case), a POST also with its "body" (decoded as UTF-8).

Every answer is sent with Content-Length and Content-Type application/octet-stream
unless the file name ends in .json (application/json) or .html (text/html).
Use a certificate from make_test_certs.sh; serving selfsigned.pem gives a server whose
certificate does not validate against ca.pem.
"""

import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time
from urllib.parse import urlsplit

from parent_watch import end_with_parent

_log_lock = threading.Lock()


def content_type(name):
    if name.endswith(".json"):
        return "application/json; charset=utf-8"
    if name.endswith(".html") or name.endswith(".htm"):
        return "text/html; charset=utf-8"
    return "application/octet-stream"


def read_map(map_file):
    rules = []
    base = os.path.dirname(os.path.abspath(map_file))
    with open(map_file, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) != 3:
                continue
            status, path, name = parts
            delay = ""
            if name.startswith("!"):
                delay, _, name = name.partition(":")
                delay += ":"
            chunked = name.startswith("~")
            if chunked:
                name = name[1:]
            if name != "-" and not name.startswith("=>") and not os.path.isabs(name):
                name = os.path.join(base, name)
            if chunked:
                name = "~" + name
            name = delay + name
            rules.append((int(status), path, name))
    return rules


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TestHttps/1.0"

    def log_message(self, fmt, *args):
        pass

    def _write_log(self, body=None):
        log = self.server.options.log
        if not log:
            return
        entry = {"target": self.path,
                 "headers": {k.lower(): v for k, v in self.headers.items()}}
        if body is not None:
            entry["body"] = body.decode("utf-8", "replace")
        with _log_lock:
            with open(log, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def _answer(self, status, body, ctype, location=None):
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _chunked(self, status, name):
        self.send_response(status)
        self.send_header("Content-Type", content_type(name))
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            with open(name, "rb") as f:
                while True:
                    block = f.read(64 * 1024)
                    if not block:
                        break
                    self.wfile.write(b"%x\r\n" % len(block) + block + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass  # a client that stops reading closes the connection

    def _resolve(self):
        opts = self.server.options
        path = urlsplit(self.path).path
        if opts.root:
            name = os.path.normpath(os.path.join(opts.root, path.lstrip("/")))
            root = os.path.abspath(opts.root)
            if name.startswith(root + os.sep) and os.path.isfile(name):
                return 200, name
            return None
        rules = read_map(opts.map)
        for wanted in (self.path, path):
            for status, rule_path, name in rules:
                if rule_path == wanted:
                    return status, name
        for status, rule_path, name in rules:
            if rule_path == "*":
                return status, name
        return None

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        self._write_log(body)
        self._serve()

    def do_GET(self):
        self._write_log()
        self._serve()

    def _serve(self):
        found = self._resolve()
        if found is None:
            self._answer(404, b"not found", "text/plain")
            return
        status, name = found
        if name.startswith("!"):
            delay, _, name = name[1:].partition(":")
            time.sleep(float(delay))
        if name == "-":
            self._answer(status, b"", "application/octet-stream")
            return
        if name.startswith("=>"):
            self._answer(status, b"moved", "text/plain", location=name[2:])
            return
        if name.startswith("~"):
            self._chunked(status, name[1:])
            return
        with open(name, "rb") as f:
            body = f.read()
        self._answer(status, body, content_type(name))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that reject the certificate drop the connection; that is expected.
        pass


def main():
    end_with_parent()
    p = argparse.ArgumentParser()
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--map")
    p.add_argument("--root")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--log")
    p.add_argument("--plain", action="store_true")
    opts = p.parse_args()
    if bool(opts.map) == bool(opts.root):
        p.error("give exactly one of --map and --root")

    server = Server((opts.host, opts.port), Handler)
    server.options = opts
    if not opts.plain:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(opts.cert, opts.key)
        # The handshake runs in the request thread, so a client that never completes it
        # cannot block the accepting loop.
        server.socket = ctx.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
