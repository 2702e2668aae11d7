#!/usr/bin/env python3
"""A stand-in NF-e authority that answers from what it is sent, for the cycle's fault test and
benchmark, and the demonstration's stand-in for the NF-e, the CT-e and the national NFS-e API.

It takes the arguments of tests/support/standin_server.py (the answers file is ignored) and
records every request the same way. Every note of an authorisation batch is authorised once: a
note it has authorised already is answered 204 (duplicate) and counted. A batch sent
synchronously gets its protocols at once; one sent asynchronously gets a receipt whose query
gives them. A consultation by key gives the protocol of an authorised note, else 217.

The synchronous CT-e services (CTeRecepcaoSincV4, CTeRecepcaoOSV4) answer as the stand-in of the
transport documents does (tests/mdfe/services/autoridade_transporte_standin.py): each CT-e or CT-e
OS is authorised once, and sent again it is a duplicate (204); the CT-e consultation
(CTeConsultaV4) gives the protocol of one authorised here, else 217.

Under /sefin it is the national NFS-e API: a DPS posted to /sefin/nfse (JSON member
"dpsXmlGZipB64") becomes an NFS-e numbered in sequence, made from the national NFS-e of the tests'
fixtures with the DPS it was sent inside; GET /sefin/nfse/KEY gives it again and GET
/sefin/dps/ID its key. A DPS posted twice gets the NFS-e it got the first time.

What it has authorised is kept in autoridade.json beside the records folder (rewritten after
every change): per key its protocol and how many times it was sent, and the number of
duplicates, the CT-e authorised ("cte", per key its protocol), and the client connections (address and port) the authorisation requests came by.
A falhar.json there ({"autorizacao": n}) makes the n-th authorisation request
(counted from the server's start) fail with HTTP 500, authorising nothing. TARVO_AUTORIDADE_ESPERA_MS
in the environment holds each answer back that many milliseconds (outside the state's lock, as
a distant authority would), to show what requests at once gain over a network's delay; an
espera.json there ({"ms": n}) does the same from the moment it is written. For each
authorisation request the state keeps how many were on their way, itself included, as it came
("autorizacoes_simultaneas", in order).

With --enxuta (the cycle benchmark's, so that what it measures is the program and not this
fixture) no request is recorded and the state is kept in memory: autoridade.json is written only
when the process gets SIGUSR1.
"""

import base64
import datetime
import gzip
import json
import os
import re
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mdfe", "services"))
import standin_server  # noqa: E402
import autoridade_transporte_standin as transporte  # noqa: E402

NS = "http://www.portalfiscal.inf.br/nfe"
LOCK = threading.Lock()
ESTADO = {"autorizadas": {}, "duplicadas": 0, "recibos": {}, "conexoes_autorizacao": [], "autorizacoes_simultaneas": [],
          "nfse": {}, "dps": {}}
AUTORIZACOES_EM_CURSO = 0
ARQUIVO_ESTADO = None
ENXUTA = False
PEDIDOS_AUTORIZACAO = 0
NFSE_MODELO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "nfse", "providers", "nacional",
                           "fixtures", "nfse_v1.01.xml")


def gravar_estado(pedido=False):
    # On one line: the JSON module writes that in C, while indenting it would build the text in
    # Python, under the state's lock, and hold every other request back as the state grows.
    if ARQUIVO_ESTADO and (pedido or not ENXUTA):
        standin_server.write_atomic(ARQUIVO_ESTADO, json.dumps(ESTADO, separators=(",", ":")).encode("utf-8"))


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
        if "CTeRecepcaoSinc" in caminho or "CTeRecepcaoOS" in caminho:
            resposta = transporte.autorizar_cte(corpo)
            ESTADO["cte"] = transporte.CTES
            gravar_estado()
            return resposta
        if "CTeConsulta" in caminho:
            return transporte.consultar_cte(corpo)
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


def empacotar(texto):
    return base64.b64encode(gzip.compress(texto.encode("utf-8"))).decode("ascii")


def desempacotar(texto):
    return gzip.decompress(base64.b64decode(texto)).decode("utf-8")


def digito_mod11(base):
    soma = sum(int(d) * p for d, p in zip(reversed(base), [2, 3, 4, 5, 6, 7, 8, 9] * 7))
    return "0" if soma % 11 < 2 else str(11 - soma % 11)


def emitir_nfse(dps):
    """The NFS-e of the DPS (its text, signed by the sender): the key and the document."""
    id_dps = re.search(r'<infDPS[^>]*\bId="DPS(\d{42})"', dps).group(1)
    if id_dps in ESTADO["dps"]:
        chave = ESTADO["dps"][id_dps]
        return chave, ESTADO["nfse"][chave]
    loc, cnpj = id_dps[:7], id_dps[8:22]
    agora = datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=-3))).replace(microsecond=0)
    numero = "%s%09d" % (agora.strftime("%Y"), len(ESTADO["nfse"]) + 1)
    base = loc + "2" + "2" + cnpj + numero + agora.strftime("%y%m") + "%09d" % (len(ESTADO["nfse"]) + 1)
    chave = base + digito_mod11(base)
    modelo = open(NFSE_MODELO, encoding="utf-8").read()
    dps = re.sub(r"^<\?xml[^>]*>\s*", "", dps).replace(' xmlns="http://www.sped.fazenda.gov.br/nfse"', "", 1)
    nfse = re.sub(r"<DPS\b.*</DPS>", lambda _: dps, modelo, flags=re.S)
    nfse = re.sub(r"<Signature\b(?:(?!<Signature\b).)*?</Signature>\s*</NFSe>", "</NFSe>", nfse, flags=re.S)
    nfse = re.sub(r'<infNFSe Id="NFS\d+"', '<infNFSe Id="NFS' + chave + '"', nfse, count=1)
    nfse = re.sub(r"<nNFSe>\d+</nNFSe>", "<nNFSe>" + numero + "</nNFSe>", nfse, count=1)
    nfse = re.sub(r"<dhProc>[^<]*</dhProc>", "<dhProc>" + agora.isoformat() + "</dhProc>", nfse, count=1)
    emit = re.search(r"<prest>\s*<CNPJ>(\d+)</CNPJ>", dps)
    if emit:
        nfse = re.sub(r"(<emit>\s*<CNPJ>)\d+(</CNPJ>)", lambda m: m.group(1) + emit.group(1) + m.group(2), nfse, count=1)
    ESTADO["dps"][id_dps] = chave
    ESTADO["nfse"][chave] = nfse
    return chave, nfse


def responder_nfse(metodo, caminho, corpo):
    """The national NFS-e API's answer: status and JSON."""
    with LOCK:
        if metodo == "POST" and caminho.rstrip("/") == "/sefin/nfse":
            try:
                dps = desempacotar(json.loads(corpo)["dpsXmlGZipB64"])
                chave, nfse = emitir_nfse(dps)
            except (KeyError, ValueError, AttributeError, OSError) as e:
                return 400, {"erros": [{"Codigo": "E0001", "Descricao": "DPS ilegivel: " + str(e)}]}
            gravar_estado()
            return 201, {"tipoAmbiente": 2, "versaoAplicativo": "SefinNac", "idDps": "DPS" + re.search(
                r'Id="DPS(\d{42})"', dps).group(1), "chaveAcesso": chave, "nfseXmlGZipB64": empacotar(nfse)}
        achada = re.match(r"^/sefin/nfse/(\d{50})$", caminho)
        if metodo == "GET" and achada and achada.group(1) in ESTADO["nfse"]:
            return 200, {"chaveAcesso": achada.group(1), "nfseXmlGZipB64": empacotar(ESTADO["nfse"][achada.group(1)])}
        achada = re.match(r"^/sefin/dps/DPS(\d{42})$", caminho)
        if metodo == "GET" and achada and achada.group(1) in ESTADO["dps"]:
            return 200, {"chaveAcesso": ESTADO["dps"][achada.group(1)]}
        return 404, {"erros": [{"Codigo": "E0404", "Descricao": "Documento nao encontrado"}]}


class Autoridade(standin_server.Handler):
    def _handle(self):
        corpo = self._read_body()
        titular, emissor, serie = self._client_cert()
        meta = {"method": self.command, "path": self.path, "version": self.request_version,
                "headers": [[k, v] for k, v in self.headers.items()], "client_cert_subject": titular,
                "client_cert_issuer": emissor, "client_cert_serial": serie, "tls_version": "", "answer_index": 0}
        if not ENXUTA:
            self.server.recorder.record(meta, corpo)
        autorizacao = "NfeAutorizacao" in self.path
        if autorizacao:
            self._autorizacao_em_curso(1)
        try:
            self._responder(corpo)
        finally:
            if autorizacao:
                self._autorizacao_em_curso(-1)

    @staticmethod
    def _autorizacao_em_curso(n):
        global AUTORIZACOES_EM_CURSO
        with LOCK:
            AUTORIZACOES_EM_CURSO += n
            if n > 0:
                ESTADO["autorizacoes_simultaneas"].append(AUTORIZACOES_EM_CURSO)

    def _responder(self, corpo):
        espera = int(os.environ.get("TARVO_AUTORIDADE_ESPERA_MS", "0") or "0")
        arquivo_espera = os.path.join(os.path.dirname(ARQUIVO_ESTADO), "espera.json")
        if os.path.exists(arquivo_espera):
            with open(arquivo_espera, encoding="utf-8") as f:
                espera = int(json.load(f).get("ms", espera))
        if espera > 0:
            time.sleep(espera / 1000.0)
        if self.path.startswith("/sefin/"):
            codigo, resposta = responder_nfse(self.command, self.path, corpo.decode("utf-8", "replace"))
            dados, tipo = json.dumps(resposta).encode("utf-8"), "application/json"
        else:
            conexao = "%s:%d" % (self.client_address[0], self.client_address[1])
            resposta = responder(self.path, corpo.decode("utf-8", "replace"), conexao)
            if resposta is None:
                self.send_response(500)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            codigo, tipo = 200, "application/soap+xml; charset=utf-8"
            dados = resposta.encode("utf-8")
        self.send_response(codigo)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        self.wfile.write(dados)
        self.wfile.flush()

    do_GET = do_POST = _handle


def gravar_estado_pedido(*_):
    # Signals are handled on the main thread, which never holds the lock.
    with LOCK:
        gravar_estado(pedido=True)


def main():
    global ARQUIVO_ESTADO, ENXUTA
    if "--enxuta" in sys.argv:
        ENXUTA = True
        sys.argv.remove("--enxuta")
        signal.signal(signal.SIGUSR1, gravar_estado_pedido)
    argv = sys.argv[1:]
    registros = argv[argv.index("--record-dir") + 1]
    ARQUIVO_ESTADO = os.path.join(os.path.dirname(os.path.abspath(registros)), "autoridade.json")
    standin_server.Handler = Autoridade
    gravar_estado(pedido=True)
    standin_server.main()


if __name__ == "__main__":
    main()
