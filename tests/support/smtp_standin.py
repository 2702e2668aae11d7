#!/usr/bin/env python3
"""SMTP and POP3 stand-in for the tests' mail servers.

Listens on 127.0.0.1 only, on three free ports: SMTP with STARTTLS, SMTP over TLS from the first
byte, and POP3 with STLS. Writes "smtp implicit pop3" to --port-file once it accepts connections.

Every message accepted is stored in --record-dir as NNNN.eml (the DATA bytes, dot-unstuffed) and
NNNN.json (envelope sender, recipients, whether TLS carried it, the login used), NNNN counting
from 0001; a record is complete before the final "250" is sent.

The behaviour comes from --config, a JSON object read again at every connection:

  user, password   the login that AUTH (PLAIN or LOGIN) and POP3 USER/PASS accept; none: any login
  starttls         false: STARTTLS is not offered (default true)
  require_tls      true: MAIL, AUTH and POP3 PASS are refused before TLS (default true)
  drop             "greeting": close at once; "mail": close on MAIL FROM; "data": close after DATA
  reject_rcpt      recipients refused with 550

The POP3 mailbox is the folder --mailbox: its *.eml files in name order; DELE removes a file when
the session ends with QUIT.
"""

import argparse
import base64
import json
import os
import signal
import socket
import socketserver
import ssl
import threading
import time


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        os.makedirs(args.record_dir, exist_ok=True)
        os.makedirs(args.mailbox, exist_ok=True)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.minimum_version = ssl.TLSVersion.TLSv1_2
        self.context.load_cert_chain(args.cert, args.key)

    def config(self):
        try:
            with open(self.args.config, "rb") as f:
                return json.loads(f.read().decode("utf-8") or "{}")
        except (FileNotFoundError, ValueError):
            return {}

    def record(self, meta, data):
        with self.lock:
            count = sum(1 for n in os.listdir(self.args.record_dir) if n.endswith(".json")) + 1
            stem = os.path.join(self.args.record_dir, f"{count:04d}")
            write_atomic(stem + ".eml", data)
            write_atomic(stem + ".json", json.dumps(meta, ensure_ascii=False).encode("utf-8"))

    def log(self, text):
        with self.lock:
            with open(os.path.join(self.args.record_dir, "events.txt"), "a", encoding="utf-8") as f:
                f.write(text.replace("\n", " ") + "\n")


class Session:
    def __init__(self, sock, state, tls):
        self.sock = sock
        self.state = state
        self.tls = tls
        self.buf = b""
        self.cfg = state.config()

    def send(self, line):
        self.sock.sendall(line.encode("utf-8") + b"\r\n")

    def readline(self):
        while b"\n" not in self.buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError()
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.rstrip(b"\r")

    def start_tls(self):
        self.sock = self.state.context.wrap_socket(self.sock, server_side=True)
        self.tls = True
        self.buf = b""

    def login_ok(self, user, password):
        want = self.cfg.get("user")
        return want is None or (user == want and password == self.cfg.get("password", ""))

    def tls_needed(self):
        return self.cfg.get("require_tls", True) and not self.tls


class SmtpSession(Session):
    def run(self):
        if self.cfg.get("drop") == "greeting":
            return
        self.send("220 127.0.0.1 stand-in ESMTP")
        sender, rcpts, user = None, [], ""
        while True:
            line = self.readline().decode("utf-8", "replace")
            verb = line.split(" ", 1)[0].upper()
            arg = line[len(verb):].strip()
            if verb in ("EHLO", "HELO"):
                lines = ["127.0.0.1", "AUTH PLAIN LOGIN", "8BITMIME", "SIZE 52428800"]
                if not self.tls and self.cfg.get("starttls", True):
                    lines.append("STARTTLS")
                for i, text in enumerate(lines):
                    self.send(("250 " if i == len(lines) - 1 else "250-") + text)
            elif verb == "STARTTLS":
                if self.tls or not self.cfg.get("starttls", True):
                    self.send("502 command not implemented")
                    continue
                self.send("220 ready to start TLS")
                try:
                    self.start_tls()
                except (ssl.SSLError, OSError) as e:
                    self.state.log(f"tls {e}")
                    return
            elif verb == "AUTH":
                if self.tls_needed():
                    self.send("530 must issue STARTTLS first")
                    continue
                parts = arg.split(" ")
                mech = parts[0].upper()
                if mech == "PLAIN":
                    data = parts[1] if len(parts) > 1 else None
                    if data is None:
                        self.send("334 ")
                        data = self.readline().decode()
                    fields = base64.b64decode(data).split(b"\0")
                    u, p = fields[1].decode(), fields[2].decode()
                elif mech == "LOGIN":
                    if len(parts) > 1:
                        u = base64.b64decode(parts[1]).decode()
                    else:
                        self.send("334 VXNlcm5hbWU6")
                        u = base64.b64decode(self.readline()).decode()
                    self.send("334 UGFzc3dvcmQ6")
                    p = base64.b64decode(self.readline()).decode()
                else:
                    self.send("504 unrecognized authentication type")
                    continue
                if self.login_ok(u, p):
                    user = u
                    self.send("235 authentication successful")
                else:
                    self.state.log(f"auth refused {u}")
                    self.send("535 authentication credentials invalid")
            elif verb == "MAIL":
                if self.cfg.get("drop") == "mail":
                    return
                if self.tls_needed():
                    self.send("530 must issue STARTTLS first")
                    continue
                if self.cfg.get("user") is not None and not user:
                    self.send("530 authentication required")
                    continue
                sender, rcpts = arg.split(":", 1)[1].strip().split(" ")[0].strip("<>"), []
                self.send("250 ok")
            elif verb == "RCPT":
                address = arg.split(":", 1)[1].strip().strip("<>")
                if address in self.cfg.get("reject_rcpt", []):
                    self.send("550 mailbox unavailable")
                else:
                    rcpts.append(address)
                    self.send("250 ok")
            elif verb == "DATA":
                if sender is None or not rcpts:
                    self.send("503 bad sequence of commands")
                    continue
                self.send("354 end data with <CR><LF>.<CR><LF>")
                lines = []
                while True:
                    raw = self.readline()
                    if raw == b".":
                        break
                    lines.append(raw[1:] if raw.startswith(b".") else raw)
                if self.cfg.get("drop") == "data":
                    return
                data = b"\r\n".join(lines) + b"\r\n"
                self.state.record({"from": sender, "rcpt": rcpts, "tls": self.tls, "user": user}, data)
                self.send("250 ok queued")
                sender, rcpts = None, []
            elif verb == "RSET":
                sender, rcpts = None, []
                self.send("250 ok")
            elif verb == "NOOP":
                self.send("250 ok")
            elif verb == "QUIT":
                self.send("221 bye")
                return
            else:
                self.send("500 command unrecognized")


class Pop3Session(Session):
    def run(self):
        folder = self.state.args.mailbox
        self.send("+OK stand-in POP3 ready")
        user, logged, deleted = None, False, set()
        names = []
        while True:
            line = self.readline().decode("utf-8", "replace")
            verb = line.split(" ", 1)[0].upper()
            arg = line[len(verb):].strip()
            if verb == "CAPA":
                self.send("+OK")
                for text in (["STLS"] if not self.tls else []) + ["USER", "UIDL", "."]:
                    self.send(text)
            elif verb == "STLS":
                self.send("+OK begin TLS")
                try:
                    self.start_tls()
                except (ssl.SSLError, OSError) as e:
                    self.state.log(f"tls {e}")
                    return
            elif verb == "USER":
                user = arg
                self.send("+OK")
            elif verb == "PASS":
                if self.tls_needed():
                    self.send("-ERR TLS required")
                elif self.login_ok(user, arg):
                    logged = True
                    names = sorted(n for n in os.listdir(folder) if n.endswith(".eml"))
                    self.send("+OK logged in")
                else:
                    self.send("-ERR invalid login")
            elif not logged and verb != "QUIT":
                self.send("-ERR not logged in")
            elif verb in ("STAT", "LIST", "UIDL"):
                live = [(i + 1, n) for i, n in enumerate(names) if n not in deleted]
                sizes = {n: os.path.getsize(os.path.join(folder, n)) for _, n in live}
                if verb == "STAT":
                    self.send(f"+OK {len(live)} {sum(sizes.values())}")
                elif arg:
                    i = int(arg)
                    n = names[i - 1]
                    self.send(f"+OK {i} {sizes[n] if verb == 'LIST' else n}")
                else:
                    self.send("+OK")
                    for i, n in live:
                        self.send(f"{i} {sizes[n] if verb == 'LIST' else n}")
                    self.send(".")
            elif verb == "RETR":
                i = int(arg)
                if i < 1 or i > len(names) or names[i - 1] in deleted:
                    self.send("-ERR no such message")
                    continue
                with open(os.path.join(folder, names[i - 1]), "rb") as f:
                    data = f.read()
                self.send("+OK")
                out = b""
                lines = data.replace(b"\r\n", b"\n").split(b"\n")
                if lines and lines[-1] == b"":
                    lines.pop()
                for raw in lines:
                    out += (b"." + raw if raw.startswith(b".") else raw) + b"\r\n"
                self.sock.sendall(out + b".\r\n")
            elif verb == "DELE":
                deleted.add(names[int(arg) - 1])
                self.send("+OK deleted")
            elif verb == "NOOP":
                self.send("+OK")
            elif verb == "QUIT":
                for n in deleted:
                    os.remove(os.path.join(folder, n))
                self.send("+OK bye")
                return
            else:
                self.send("-ERR unknown command")


def serve(state, kind, implicit):
    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            sock = self.request
            sock.settimeout(60)
            try:
                if implicit:
                    sock = state.context.wrap_socket(sock, server_side=True)
                session = (SmtpSession if kind == "smtp" else Pop3Session)(sock, state, implicit)
                session.run()
            except (ssl.SSLError, OSError, EOFError, ValueError, IndexError) as e:
                if not isinstance(e, EOFError):
                    state.log(f"{kind} {type(e).__name__} {e}")
            finally:
                try:
                    sock.close()
                except OSError:
                    pass

    class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
        daemon_threads = True
        allow_reuse_address = True

    return Server(("127.0.0.1", 0), Handler)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port-file", required=True)
    p.add_argument("--record-dir", required=True)
    p.add_argument("--mailbox", required=True)
    p.add_argument("--config", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--parent-pid", type=int)
    args = p.parse_args()

    state = State(args)
    servers = [serve(state, "smtp", False), serve(state, "smtp", True), serve(state, "pop3", False)]
    for s in servers:
        threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())
    write_atomic(args.port_file, " ".join(str(s.server_address[1]) for s in servers).encode())
    while not done.wait(0.5):
        if args.parent_pid:
            try:
                os.kill(args.parent_pid, 0)
            except ProcessLookupError:
                break
            except PermissionError:
                pass
    for s in servers:
        s.shutdown()
        s.server_close()


if __name__ == "__main__":
    main()
