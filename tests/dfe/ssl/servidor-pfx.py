#!/usr/bin/env python3
"""HTTPS stand-in that serves the files of a folder on 127.0.0.1 and records each request.

Arguments: folder, certificate, key, request log. Prints the port it listens on.
"/status/N" answers with status N.
"""
import http.server
import os
import ssl
import sys

pasta, cert, chave, registro = sys.argv[1:5]


class Tratador(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(registro, "a") as f:
            f.write(self.path + "\n")
        if self.path.startswith("/status/"):
            codigo, corpo = int(self.path.split("/")[2]), b"erro do servidor"
        else:
            caminho = os.path.join(pasta, os.path.basename(self.path))
            if os.path.isfile(caminho):
                with open(caminho, "rb") as f:
                    codigo, corpo = 200, f.read()
            else:
                codigo, corpo = 404, b""
        self.send_response(codigo)
        self.send_header("Content-Type", "application/x-pkcs12")
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

    def log_message(self, *args):
        pass


servidor = http.server.HTTPServer(("127.0.0.1", 0), Tratador)
contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contexto.load_cert_chain(cert, chave)
servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
print(servidor.server_address[1], flush=True)
servidor.serve_forever()
