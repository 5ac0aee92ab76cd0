"""Local mail capture for the backend stand-in: an SMTP server on 127.0.0.1 that saves every message.

    /usr/bin/python3 backend/mail/mail_capture.py --port-file FILE --dir DIR

Binds a free loopback port and writes it to FILE once listening. Each message is saved as
DIR/<nanoseconds>-<counter>.eml (names sort in arrival order; files appear whole), headed by
X-Capture-Mail-From, X-Capture-Rcpt-To and, after an AUTH, X-Capture-Auth-Login (the login name only).
AUTH PLAIN and LOGIN are accepted without TLS, with any password, since only this machine can connect.
SIGTERM or SIGINT stops it cleanly.
"""

import argparse
import asyncio
import itertools
import logging
import os
import signal
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult


class CaptureHandler:
    def __init__(self, directory):
        self.directory = directory
        self.counter = itertools.count()

    async def handle_DATA(self, server, session, envelope):
        login = session.auth_data if session.authenticated else None
        head = [b"X-Capture-Mail-From: " + envelope.mail_from.encode("utf-8", "replace")]
        head += [b"X-Capture-Rcpt-To: " + rcpt.encode("utf-8", "replace") for rcpt in envelope.rcpt_tos]
        if login:
            head.append(b"X-Capture-Auth-Login: " + (login if isinstance(login, bytes) else login.encode()))
        content = envelope.original_content or envelope.content
        name = "%020d-%06d" % (time.time_ns(), next(self.counter))
        temporary = os.path.join(self.directory, "." + name + ".tmp")
        with open(temporary, "wb") as out:
            out.write(b"\r\n".join(head) + b"\r\n" + content)
        os.replace(temporary, os.path.join(self.directory, name + ".eml"))
        return "250 Message accepted for delivery"


def accept_any(server, session, envelope, mechanism, auth_data):
    return AuthResult(success=True, auth_data=auth_data.login)


async def serve(port_file, directory):
    handler = CaptureHandler(directory)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="localhost", enable_SMTPUTF8=True, auth_require_tls=False,
                     authenticator=accept_any),
        host="127.0.0.1", port=0)
    port = server.sockets[0].getsockname()[1]
    temporary = port_file + ".tmp"
    with open(temporary, "w") as out:
        out.write(str(port))
    os.replace(temporary, port_file)

    stopped = asyncio.Event()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stopped.set)
    await stopped.wait()
    server.close()
    await server.wait_closed()


def main():
    parser = argparse.ArgumentParser(description="Local SMTP capture server")
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()
    # aiosmtpd warns about an attribute it sets itself on every AUTH.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    os.makedirs(args.dir, mode=0o700, exist_ok=True)
    asyncio.run(serve(args.port_file, args.dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
