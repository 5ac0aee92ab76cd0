"""Local mail capture for the backend stand-in: an SMTP server on 127.0.0.1 that saves every message.

    /usr/bin/python3 backend/mail/mail_capture.py --port-file FILE --dir DIR
        [--tls-cert CERT --tls-key KEY [--tls-port-file FILE]] [--password-file FILE] [--stall]

Binds a free loopback port and writes it to FILE once listening. Each message is saved as
DIR/<nanoseconds>-<counter>.eml (names sort in arrival order; files appear whole), headed by
X-Capture-Mail-From, X-Capture-Rcpt-To and, after an AUTH, X-Capture-Auth-Login (the login name only),
and beside it DIR/<same name>.json: {"mail_from", "rcpt_to", "auth_login", "tls" (the TLS version, or
null), "headers" (Subject, From, To, Cc, Reply-To, decoded), "parts" (every leaf part in order:
{"content_type", "text"} decoded, and for attachments also "filename" (decoded), "size" and "sha256"
of the decoded bytes)}.
Bcc recipients appear only in the envelope, as on a real server.

--tls-cert/--tls-key: a PEM certificate and key, made with openssl as a throw-away self-signed
certificate for 127.0.0.1 and localhost when the files do not exist yet. The port then offers STARTTLS,
and --tls-port-file opens a second port speaking TLS from the start. Clients trust the certificate
only by being given it as an extra CA file.
--password-file: AUTH must give the password held in that file (read at each AUTH) and mail needs an
AUTH first; without it AUTH PLAIN and LOGIN take any password, since only this machine can connect.
Recipients whose address begins with "reject" get 550. --stall holds the line after the message data
without ever answering, as a hung server would.
SIGTERM or SIGINT stops it cleanly.
"""

import argparse
import asyncio
import email
import email.policy
import hashlib
import hmac
import itertools
import json
import logging
import os
import signal
import ssl
import subprocess
import sys
import time
import warnings

from aiosmtpd.smtp import SMTP, AuthResult


def tls_version(server):
    ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
    return ssl_object.version() if ssl_object else None


def decoded_parts(content):
    message = email.message_from_bytes(content, policy=email.policy.default)
    headers = {name: str(message[name]) for name in ("Subject", "From", "To", "Cc", "Reply-To") if message[name]}
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        record = {"content_type": part.get_content_type(), "text": None}
        filename = part.get_filename()
        if filename is not None or part.get_content_disposition() == "attachment":
            data = part.get_payload(decode=True) or b""
            record.update({"filename": filename, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()})
        else:
            try:
                text = part.get_content()
            except (LookupError, ValueError):
                text = None
            record["text"] = text if isinstance(text, str) else None
        parts.append(record)
    return headers, parts


class CaptureHandler:
    def __init__(self, directory, stall):
        self.directory = directory
        self.stall = stall
        self.counter = itertools.count()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("reject"):
            return "550 5.1.1 Recipient rejected: " + address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.stall:
            await asyncio.Event().wait()
        login = session.auth_data if session.authenticated else None
        if isinstance(login, bytes):
            login = login.decode("utf-8", "replace")
        head = [b"X-Capture-Mail-From: " + envelope.mail_from.encode("utf-8", "replace")]
        head += [b"X-Capture-Rcpt-To: " + rcpt.encode("utf-8", "replace") for rcpt in envelope.rcpt_tos]
        if login:
            head.append(b"X-Capture-Auth-Login: " + login.encode("utf-8", "replace"))
        content = envelope.original_content or envelope.content
        headers, parts = decoded_parts(content)
        record = {"mail_from": envelope.mail_from, "rcpt_to": list(envelope.rcpt_tos), "auth_login": login,
                  "tls": tls_version(server), "headers": headers, "parts": parts}
        name = "%020d-%06d" % (time.time_ns(), next(self.counter))
        # The .json goes first, so a reader that sees the .eml finds its companion.
        self.write(name + ".json", json.dumps(record, ensure_ascii=False, indent=1).encode("utf-8"))
        self.write(name + ".eml", b"\r\n".join(head) + b"\r\n" + content)
        return "250 Message accepted for delivery"

    def write(self, name, data):
        temporary = os.path.join(self.directory, "." + name + ".tmp")
        with open(temporary, "wb") as out:
            out.write(data)
        os.replace(temporary, os.path.join(self.directory, name))


class Authenticator:
    def __init__(self, password_file):
        self.password_file = password_file

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if self.password_file is not None:
            try:
                with open(self.password_file, "rb") as source:
                    expected = source.read().strip()
            except OSError:
                return AuthResult(success=False, handled=False)
            if not hmac.compare_digest(expected, bytes(auth_data.password or b"")):
                return AuthResult(success=False, handled=False)
        return AuthResult(success=True, auth_data=auth_data.login)


def ensure_certificate(cert, key):
    if os.path.exists(cert) and os.path.exists(key):
        return
    old = os.umask(0o077)
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                        "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                        "-keyout", key, "-out", cert], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.umask(old)


def write_port(port_file, port):
    temporary = port_file + ".tmp"
    with open(temporary, "w") as out:
        out.write(str(port))
    os.replace(temporary, port_file)


async def serve(args):
    handler = CaptureHandler(args.dir, args.stall)
    authenticator = Authenticator(args.password_file)
    context = None
    if args.tls_cert:
        ensure_certificate(args.tls_cert, args.tls_key)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls_cert, args.tls_key)

    def smtp(starttls):
        return SMTP(handler, hostname="localhost", enable_SMTPUTF8=True, auth_require_tls=False,
                    auth_required=args.password_file is not None, authenticator=authenticator,
                    tls_context=context if starttls else None)

    loop = asyncio.get_running_loop()
    servers = [await loop.create_server(lambda: smtp(True), host="127.0.0.1", port=0)]
    if context is not None and args.tls_port_file:
        servers.append(await loop.create_server(lambda: smtp(False), host="127.0.0.1", port=0, ssl=context))
        write_port(args.tls_port_file, servers[1].sockets[0].getsockname()[1])
    write_port(args.port_file, servers[0].sockets[0].getsockname()[1])

    stopped = asyncio.Event()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stopped.set)
    await stopped.wait()
    for server in servers:
        server.close()


def main():
    parser = argparse.ArgumentParser(description="Local SMTP capture server")
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--tls-port-file")
    parser.add_argument("--password-file")
    parser.add_argument("--stall", action="store_true")
    args = parser.parse_args()
    if bool(args.tls_cert) != bool(args.tls_key) or (args.tls_port_file and not args.tls_cert):
        parser.error("--tls-cert and --tls-key go together, and --tls-port-file needs them")
    # aiosmtpd warns about an attribute it sets itself on every AUTH.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    # Plain logins are allowed on purpose: only this machine can connect.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    os.makedirs(args.dir, mode=0o700, exist_ok=True)
    asyncio.run(serve(args))
    return 0


if __name__ == "__main__":
    sys.exit(main())
