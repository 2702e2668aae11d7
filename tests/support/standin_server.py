#!/usr/bin/env python3
"""HTTPS stand-in for the tax authorities' and providers' web services, for the tests.

Listens on 127.0.0.1 only, on a free port unless one is given, and writes the port to --port-file
(and "PORT <n>" to standard output) once it accepts connections. Every request is recorded in
--record-dir as NNNN.json (method, path, headers, client certificate, answer index) and NNNN.body
(the raw body), NNNN counting from 0001 in order of arrival; a record is complete before the answer
is sent. TLS handshakes that fail are appended to tls-errors.txt in the same folder.

Answers come from --answers, a JSON list read again whenever the file changes (the count starts
over then); request n gets item n and the last item repeats. An item is an object:

  status        HTTP status (default 200)
  reason        reason phrase (default the standard one)
  headers       object or list of [name, value] pairs; Content-Length is added when missing
  body          text of the body (UTF-8)
  body_base64   the body as Base64, for bytes that are not text
  body_file     path of a file holding the body
  delay         seconds to wait before answering (default 0)
  close         true: close the connection without answering (after the delay)

With no answers file, or an empty list, every request gets 200 with an empty SOAP-ish body.
"""

import argparse
import base64
import http.server
import json
import os
import signal
import socket
import socketserver
import ssl
import sys
import threading
import time


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def name_text(name):
    # getpeercert() gives ((("countryName", "BR"),), (("commonName", "x"),)); written in the
    # certificate's order with short names and ", ", as OpenSSL prints a name on one line.
    parts = []
    for rdn in name or ():
        for key, value in rdn:
            short = {"commonName": "CN", "organizationName": "O", "organizationalUnitName": "OU",
                     "countryName": "C", "stateOrProvinceName": "ST", "localityName": "L",
                     "emailAddress": "emailAddress"}.get(key, key)
            parts.append(f"{short}={value}")
    return ", ".join(parts)


class Script:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = None
        self.items = []
        self.next = 0

    def _reload(self):
        if not self.path:
            return
        try:
            st = os.stat(self.path)
        except FileNotFoundError:
            self.items, self.stamp, self.next = [], None, 0
            return
        stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
        if stamp != self.stamp:
            with open(self.path, "rb") as f:
                items = json.loads(f.read().decode("utf-8") or "[]")
            if isinstance(items, dict):
                items = [items]
            self.items, self.stamp, self.next = items, stamp, 0

    def take(self):
        with self.lock:
            self._reload()
            index = self.next
            self.next += 1
            if not self.items:
                return index, {}
            return index, self.items[min(index, len(self.items) - 1)]


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        os.makedirs(folder, exist_ok=True)
        # A restarted server goes on counting after the records already there.
        self.count = sum(1 for n in os.listdir(folder) if n.endswith(".json"))

    def record(self, meta, body):
        with self.lock:
            self.count += 1
            number = self.count
            stem = os.path.join(self.folder, f"{number:04d}")
            write_atomic(stem + ".body", body)
            meta["number"] = number
            write_atomic(stem + ".json", json.dumps(meta, ensure_ascii=False, indent=1).encode("utf-8"))
        return number

    def tls_error(self, text):
        with self.lock:
            with open(os.path.join(self.folder, "tls-errors.txt"), "a", encoding="utf-8") as f:
                f.write(text.replace("\n", " ") + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "StandIn/1.0"
    sys_version = ""

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("standin: " + (fmt % args) + "\n")

    def _read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            chunks = []
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    break
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
            return b"".join(chunks)
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _client_cert(self):
        """The client certificate's subject, issuer and serial number (empty without one)."""
        if isinstance(self.connection, ssl.SSLSocket):
            cert = self.connection.getpeercert()
            if cert:
                return name_text(cert.get("subject")), name_text(cert.get("issuer")), cert.get("serialNumber", "")
        return "", "", ""

    def _handle(self):
        body = self._read_body()
        subject, issuer, serial = self._client_cert()
        index, answer = self.server.script.take()
        meta = {
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[k, v] for k, v in self.headers.items()],
            "client_cert_subject": subject,
            "client_cert_issuer": issuer,
            "client_cert_serial": serial,
            "tls_version": self.connection.version() if isinstance(self.connection, ssl.SSLSocket) else "",
            "answer_index": index,
        }
        self.server.recorder.record(meta, body)

        delay = float(answer.get("delay", 0) or 0)
        if delay > 0:
            time.sleep(delay)
        if answer.get("close"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return

        if "body_base64" in answer:
            data = base64.b64decode(answer["body_base64"])
        elif "body_file" in answer:
            with open(answer["body_file"], "rb") as f:
                data = f.read()
        else:
            data = str(answer.get("body", "")).encode("utf-8")

        headers = answer.get("headers", {"Content-Type": "application/soap+xml; charset=utf-8"})
        pairs = list(headers.items()) if isinstance(headers, dict) else [tuple(p) for p in headers]
        status = int(answer.get("status", 200))
        self.send_response(status, answer.get("reason"))
        if not any(k.lower() == "content-length" for k, _ in pairs):
            pairs.append(("Content-Length", str(len(data))))
        for k, v in pairs:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        self.wfile.flush()

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = _handle


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # A client that opens its connections at once (the synchronous senders, one each) must not
    # find the listening queue full: the kernel drops a connection beyond it, and the client
    # tries it again only a second later. socketserver's own queue is five.
    request_queue_size = 128

    def __init__(self, address, context, script, recorder, verbose):
        self.context = context
        self.script = script
        self.recorder = recorder
        self.verbose = verbose
        super().__init__(address, Handler)

    def finish_request(self, request, client_address):
        # An answer goes out as two writes (the head, then the body): with Nagle's algorithm the
        # second waits for the client's delayed acknowledgement of the first, some 40 ms a request.
        request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        # The handshake runs in the connection's own thread, so a client that stalls or fails it
        # never holds up the others.
        if self.context is not None:
            request.settimeout(30)
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError) as e:
                self.recorder.tls_error(f"{client_address[0]}:{client_address[1]} {e}")
                try:
                    request.close()
                except OSError:
                    pass
                return
            request.settimeout(None)
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--port-file")
    p.add_argument("--record-dir", required=True)
    p.add_argument("--answers")
    p.add_argument("--plain", action="store_true", help="plain HTTP, no TLS")
    p.add_argument("--cert", help="server certificate (PEM, may hold the chain)")
    p.add_argument("--key", help="server key (PEM)")
    p.add_argument("--ca", help="CA bundle that client certificates must chain to")
    p.add_argument("--client-cert", choices=["required", "optional", "none"], default="required")
    p.add_argument("--tls-max", choices=["1.2", "1.3"], help="highest TLS version offered")
    p.add_argument("--tls-min", choices=["1.2", "1.3"], default="1.2")
    p.add_argument("--parent-pid", type=int, help="exit when this process is gone")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args()

    context = None
    if not args.plain:
        if not args.cert or not args.key:
            p.error("--cert and --key are needed unless --plain is given")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        versions = {"1.2": ssl.TLSVersion.TLSv1_2, "1.3": ssl.TLSVersion.TLSv1_3}
        context.minimum_version = versions[args.tls_min]
        if args.tls_max:
            context.maximum_version = versions[args.tls_max]
        context.load_cert_chain(args.cert, args.key)
        if args.client_cert != "none":
            if not args.ca:
                p.error("--ca is needed to check client certificates")
            context.load_verify_locations(args.ca)
            context.verify_mode = ssl.CERT_REQUIRED if args.client_cert == "required" else ssl.CERT_OPTIONAL

    server = Server(("127.0.0.1", args.port), context, Script(args.answers), Recorder(args.record_dir),
                    args.verbose)
    port = server.server_address[1]

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    if args.parent_pid:
        def watch():
            while True:
                time.sleep(0.5)
                try:
                    os.kill(args.parent_pid, 0)
                except ProcessLookupError:
                    stop()
                    return
                except PermissionError:
                    pass
        threading.Thread(target=watch, daemon=True).start()

    if args.port_file:
        write_atomic(args.port_file, str(port).encode())
    print(f"PORT {port}", flush=True)
    server.serve_forever(poll_interval=0.1)
    server.server_close()


if __name__ == "__main__":
    main()
