#!/usr/bin/env python3
"""A stand-in NF-e authority that answers from what it is sent, for the cycle's fault test and
benchmark.

It takes the arguments of tests/support/standin_server.py (the answers file is ignored) and
records every request the same way. Every note of an authorisation batch is authorised once: a
note it has authorised already is answered 204 (duplicate) and counted. A batch sent
synchronously gets its protocols at once; one sent asynchronously gets a receipt whose query
gives them. A consultation by key gives the protocol of an authorised note, else 217.

What it has authorised is kept in autoridade.json beside the records folder (rewritten after
every change): per key its protocol and how many times it was sent, and the number of
duplicates, and the client connections (address and port) the authorisation requests came by.
A falhar.json there ({"autorizacao": n}) makes the n-th authorisation request
(counted from the server's start) fail with HTTP 500, authorising nothing. TARVO_AUTORIDADE_ESPERA_MS
in the environment holds each answer back that many milliseconds (outside the state's lock, as
a distant authority would), to show what requests at once gain over a network's delay.
"""

import json
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import standin_server  # noqa: E402

NS = "http://www.portalfiscal.inf.br/nfe"
LOCK = threading.Lock()
ESTADO = {"autorizadas": {}, "duplicadas": 0, "recibos": {}, "conexoes_autorizacao": []}
ARQUIVO_ESTADO = None
PEDIDOS_AUTORIZACAO = 0


def gravar_estado():
    if ARQUIVO_ESTADO:
        standin_server.write_atomic(ARQUIVO_ESTADO, json.dumps(ESTADO, indent=1).encode("utf-8"))


def envelope(operacao, mensagem):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">'
            '<soap:Body><nfeResultMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/' + operacao + '">' + mensagem +
            "</nfeResultMsg></soap:Body></soap:Envelope>")


def prot(chave, cstat, motivo, nprot="", digval=""):
    s = ('<protNFe versao="4.00"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>' + chave +
         "</chNFe><dhRecbto>2025-03-10T10:01:02-03:00</dhRecbto>")
    if nprot:
        s += "<nProt>" + nprot + "</nProt>"
    if digval:
        s += "<digVal>" + digval + "</digVal>"
    return s + "<cStat>" + str(cstat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>"


def cabecalho(raiz, cstat, motivo):
    return ("<" + raiz + ' xmlns="' + NS + '" versao="4.00"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>' +
            str(cstat) + "</cStat><xMotivo>" + motivo + "</xMotivo><cUF>35</cUF>")


def autorizar(corpo):
    protocolos = []
    for nfe in re.findall(r"<NFe\b.*?</NFe>", corpo, re.S):
        chave = re.search(r'Id="NFe(\w{44})"', nfe).group(1)
        digest = re.search(r"<DigestValue>([^<]*)</DigestValue>", nfe)
        digval = digest.group(1) if digest else ""
        autorizadas = ESTADO["autorizadas"]
        if chave in autorizadas:
            autorizadas[chave]["envios"] += 1
            ESTADO["duplicadas"] += 1
            protocolos.append(prot(chave, 204, "Rejeicao: Duplicidade de NF-e"))
            continue
        nprot = "1352%011d" % (len(autorizadas) + 1)
        autorizadas[chave] = {"nProt": nprot, "digVal": digval, "envios": 1}
        protocolos.append(prot(chave, 100, "Autorizado o uso da NF-e", nprot, digval))
    return protocolos


def responder(caminho, corpo, conexao):
    with LOCK:
        if "NfeRetAutorizacao" in caminho:
            nrec = re.search(r"<nRec>(\d+)</nRec>", corpo)
            protocolos = ESTADO["recibos"].get(nrec.group(1) if nrec else "")
            if protocolos is None:
                return envelope("NFeRetAutorizacao4", cabecalho("retConsReciNFe", 106, "Lote nao localizado") +
                                "</retConsReciNFe>")
            return envelope("NFeRetAutorizacao4",
                            cabecalho("retConsReciNFe", 104, "Lote processado").replace(
                                "<cStat>", "<nRec>" + nrec.group(1) + "</nRec><cStat>", 1) +
                            "<dhRecbto>2025-03-10T10:01:00-03:00</dhRecbto>" + "".join(protocolos) + "</retConsReciNFe>")
        if "NfeAutorizacao" in caminho:
            global PEDIDOS_AUTORIZACAO
            PEDIDOS_AUTORIZACAO += 1
            if conexao not in ESTADO["conexoes_autorizacao"]:
                ESTADO["conexoes_autorizacao"].append(conexao)
            falhar = os.path.join(os.path.dirname(ARQUIVO_ESTADO), "falhar.json")
            if os.path.exists(falhar):
                with open(falhar, encoding="utf-8") as f:
                    if json.load(f).get("autorizacao") == PEDIDOS_AUTORIZACAO:
                        return None
            sincrono = re.search(r"<indSinc>1</indSinc>", corpo) is not None
            protocolos = autorizar(corpo)
            if sincrono:
                resposta = (cabecalho("retEnviNFe", 104, "Lote processado") +
                            "<dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto>" + "".join(protocolos) + "</retEnviNFe>")
            else:
                nrec = "35100%010d" % (len(ESTADO["recibos"]) + 1)
                ESTADO["recibos"][nrec] = protocolos
                resposta = (cabecalho("retEnviNFe", 103, "Lote recebido com sucesso") +
                            "<dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto><infRec><nRec>" + nrec +
                            "</nRec><tMed>1</tMed></infRec></retEnviNFe>")
            gravar_estado()
            return envelope("NFeAutorizacao4", resposta)
        if "NfeConsultaProtocolo" in caminho:
            achada = re.search(r"<chNFe>(\w{44})</chNFe>", corpo)
            chave = achada.group(1) if achada else ""
            nota = ESTADO["autorizadas"].get(chave)
            if nota is None:
                return envelope("NFeConsultaProtocolo4",
                                cabecalho("retConsSitNFe", 217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ") +
                                "<dhRecbto>2025-03-10T10:05:00-03:00</dhRecbto><chNFe>" + chave + "</chNFe></retConsSitNFe>")
            return envelope("NFeConsultaProtocolo4",
                            cabecalho("retConsSitNFe", 100, "Autorizado o uso da NF-e") +
                            "<dhRecbto>2025-03-10T10:05:00-03:00</dhRecbto><chNFe>" + chave + "</chNFe>" +
                            prot(chave, 100, "Autorizado o uso da NF-e", nota["nProt"], nota["digVal"]) +
                            "</retConsSitNFe>")
        return envelope("NFeStatusServico4", cabecalho("retConsStatServ", 107, "Servico em Operacao") +
                        "<dhRecbto>2025-03-10T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>")


class Autoridade(standin_server.Handler):
    def _handle(self):
        corpo = self._read_body()
        titular, emissor, serie = self._client_cert()
        meta = {"method": self.command, "path": self.path, "version": self.request_version,
                "headers": [[k, v] for k, v in self.headers.items()], "client_cert_subject": titular,
                "client_cert_issuer": emissor, "client_cert_serial": serie, "tls_version": "", "answer_index": 0}
        self.server.recorder.record(meta, corpo)
        espera = int(os.environ.get("TARVO_AUTORIDADE_ESPERA_MS", "0") or "0")
        if espera > 0:
            time.sleep(espera / 1000.0)
        conexao = "%s:%d" % (self.client_address[0], self.client_address[1])
        resposta = responder(self.path, corpo.decode("utf-8", "replace"), conexao)
        if resposta is None:
            self.send_response(500)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        dados = resposta.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        self.wfile.write(dados)
        self.wfile.flush()

    do_GET = do_POST = _handle


def main():
    global ARQUIVO_ESTADO
    argv = sys.argv[1:]
    registros = argv[argv.index("--record-dir") + 1]
    ARQUIVO_ESTADO = os.path.join(os.path.dirname(os.path.abspath(registros)), "autoridade.json")
    standin_server.Handler = Autoridade
    gravar_estado()
    standin_server.main()


if __name__ == "__main__":
    main()
