#!/usr/bin/python3
"""A local SMTP server with implicit TLS and LOGIN/PLAIN authentication for tests.

Usage: smtps_server.py --cert C --key K --user U --password P --out DIR

Prints "PORT <n>" once it listens on 127.0.0.1. Every message accepted is written to DIR as
<n>.eml (the data as received) and <n>.json (envelope, login, decoded subject and headers, the parts with
their bytes in base64).
"""
import argparse
import base64
import email
import email.policy
import json
import logging
import os
import socket
import ssl
import sys
import time

import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "https"))
from parent_watch import end_with_parent  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Store:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None
        msg = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
        parts = [{"type": p.get_content_type(), "charset": p.get_content_charset(), "filename": p.get_filename(),
                  "data": base64.b64encode(p.get_payload(decode=True)).decode()}
                 for p in (msg.iter_parts() if msg.is_multipart() else [msg])]
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos, "login": login,
                       "type": msg.get_content_type(), "subject": str(msg["subject"]),
                       "header_from": str(msg["from"]), "header_to": str(msg["to"]),
                       "from_names": [a.display_name for a in msg["from"].addresses],
                       "message_id": str(msg["message-id"]), "date": str(msg["date"]), "parts": parts}, f)
        return "250 OK"


def main():
    end_with_parent()
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.user
              and auth_data.password.decode() == a.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    port = free_port()
    controller = Controller(Store(a.out), hostname="127.0.0.1", port=port, ssl_context=ctx,
                            authenticator=authenticator, auth_required=True,
                            auth_require_tls=False)  # the whole connection is TLS already
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    sys.exit(main())
