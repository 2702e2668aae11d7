#!/usr/bin/env python3
"""A stand-in authority of the transport documents that answers from what it is sent: a CT-e
authorised by the synchronous CT-e service, and the MDF-e that carries it.

It takes the arguments of tests/support/standin_server.py (the answers file is ignored) and
records every request the same way.

- CTeRecepcaoSinc and CTeRecepcaoOS: the CT-e (CT-e OS) of the body (Base64 of gzip) is
  authorised once (100); sent again, it is a duplicate (204).
- CTeConsultaV4: 100 with the protocol of a CT-e (CT-e OS) authorised here, 217 for a key it
  never authorised.
- MDFeRecepcaoSinc: the manifest is refused with 671 when a CT-e it carries was not authorised
  here, with 611 when a manifest of the same traction plate is still open, else authorised
  (100) and open.
- MDFeConsulta: 100 with its protocol, 132 once closed and 101 once cancelled, each with the
  protocol of the event that did it; 217 for a key it never authorised.
- MDFeConsNaoEnc: 111 with the open manifests of the CNPJ or CPF asked, else 112.
- MDFeRecepcaoEvento: closing (110112) and cancellation (110111) of an open manifest are
  registered (135); one already closed is refused with 609, one cancelled with 218, a key it
  never authorised with 217. Every other event of an authorised manifest is registered.
"""

import base64
import gzip
import os
import re
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import standin_server  # noqa: E402

NS_CTE = "http://www.portalfiscal.inf.br/cte"
NS_MDFE = "http://www.portalfiscal.inf.br/mdfe"
LOCK = threading.Lock()
CTES = {}
MDFES = {}
PROTOCOLOS = [0]


def novo_protocolo(prefixo):
    PROTOCOLOS[0] += 1
    return prefixo + "%011d" % PROTOCOLOS[0]


def campo(xml, nome):
    achado = re.search(r"<" + nome + r">([^<]*)</" + nome + ">", xml)
    return achado.group(1) if achado else ""


def documento_do_corpo(corpo, elemento):
    achado = re.search(r"<" + elemento + r"\b[^>]*>([^<]+)</" + elemento + ">", corpo)
    return gzip.decompress(base64.b64decode(achado.group(1))).decode("utf-8") if achado else ""


def envelope_cte(mensagem, metodo="cteRecepcaoSinc", servico="CTeRecepcaoSincV4"):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">'
            "<soap:Body><" + metodo + 'Result xmlns="http://www.portalfiscal.inf.br/cte/wsdl/' + servico + '">' +
            mensagem + "</" + metodo + "Result></soap:Body></soap:Envelope>")


def envelope_mdfe(servico, metodo, mensagem):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">'
            "<soap:Body><" + metodo + 'Result xmlns="http://www.portalfiscal.inf.br/mdfe/wsdl/' + servico + '">' +
            mensagem + "</" + metodo + "Result></soap:Body></soap:Envelope>")


def autorizar_cte(corpo):
    cte = documento_do_corpo(corpo, "cteDadosMsg")
    chave = re.search(r'Id="CTe(\d{44})"', cte).group(1)
    digval = campo(cte, "DigestValue")
    if chave in CTES:
        cstat, motivo, prot = 204, "Rejeição: Duplicidade de CT-e", ""
    else:
        CTES[chave] = {"nProt": novo_protocolo("1352"), "digVal": digval}
        cstat, motivo = 100, "Autorizado o uso do CT-e"
        prot = ('<protCTe versao="4.00"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><chCTe>' + chave +
                "</chCTe><dhRecbto>2026-12-01T09:00:00-03:00</dhRecbto><nProt>" + CTES[chave]["nProt"] +
                "</nProt><digVal>" + digval + "</digVal><cStat>100</cStat><xMotivo>" + motivo +
                "</xMotivo></infProt></protCTe>")
    # A CT-e OS (model 67) is answered by its own service, in its own result.
    raiz, metodo, servico = (("retCTeOS", "cteRecepcaoOS", "CTeRecepcaoOSV4") if chave[20:22] == "67" else
                             ("retCTe", "cteRecepcaoSinc", "CTeRecepcaoSincV4"))
    return envelope_cte("<" + raiz + ' xmlns="' + NS_CTE + '" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF>'
                        "<verAplic>SP-CTe-4</verAplic><cStat>" + str(cstat) + "</cStat><xMotivo>" + motivo +
                        "</xMotivo>" + prot + "</" + raiz + ">", metodo, servico)


def consultar_cte(corpo):
    chave = campo(corpo, "chCTe")
    c = CTES.get(chave)
    msg = ('<retConsSitCTe xmlns="' + NS_CTE + '" versao="4.00"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic>')
    if c is None:
        msg += "<cStat>217</cStat><xMotivo>Rejeição: CT-e não consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF>"
    else:
        msg += ("<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF>"
                '<protCTe versao="4.00"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><chCTe>' + chave +
                "</chCTe><dhRecbto>2026-12-01T09:00:00-03:00</dhRecbto><nProt>" + c["nProt"] + "</nProt><digVal>" +
                c["digVal"] + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>"
                "</protCTe>")
    return envelope_cte(msg + "</retConsSitCTe>", "cteConsultaCT", "CTeConsultaV4")


def prot_mdfe(chave, cstat, motivo, nprot="", digval=""):
    s = ('<protMDFe versao="3.00"><infProt><tpAmb>2</tpAmb><verAplic>SVRS202612</verAplic><chMDFe>' + chave +
         "</chMDFe><dhRecbto>2026-12-01T10:16:02-03:00</dhRecbto>")
    if nprot:
        s += "<nProt>" + nprot + "</nProt>"
    if digval:
        s += "<digVal>" + digval + "</digVal>"
    return s + "<cStat>" + str(cstat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protMDFe>"


def autorizar_mdfe(corpo):
    mdfe = documento_do_corpo(corpo, "mdfeDadosMsg")
    chave = re.search(r'Id="MDFe(\d{44})"', mdfe).group(1)
    digval = campo(mdfe, "DigestValue")
    veic = re.search(r"<veicTracao>.*?</veicTracao>", mdfe, re.S)
    placa = campo(veic.group(0), "placa") if veic else ""
    cstat, motivo, nprot = 0, "", ""
    for chcte in re.findall(r"<chCTe>(\d{44})</chCTe>", mdfe):
        if chcte not in CTES:
            cstat, motivo = 671, "Rejeição: CT-e informado não existe na base de dados da SEFAZ [chCTe: " + chcte + "]"
            break
    if not cstat and placa:
        for outra, m in MDFES.items():
            if m["situacao"] == "aberto" and m["placa"] == placa:
                cstat = 611
                motivo = ("Rejeição: Existe MDF-e não encerrado para esta placa, tipo de emitente e UF descarregamento"
                          " [chMDFe: " + outra + "][nProt:" + m["nProt"] + "]")
                break
    if not cstat:
        nprot = novo_protocolo("9352")
        MDFES[chave] = {"nProt": nprot, "digVal": digval, "placa": placa, "situacao": "aberto", "evento": "",
                        "emitente": campo(mdfe, "CNPJ") or campo(mdfe, "CPF")}
        cstat, motivo = 100, "Autorizado o uso do MDF-e"
    return envelope_mdfe("MDFeRecepcaoSinc", "mdfeRecepcao",
                         '<retMDFe xmlns="' + NS_MDFE + '" versao="3.00"><tpAmb>2</tpAmb><cUF>35</cUF>'
                         "<verAplic>SVRS202612</verAplic><cStat>104</cStat><xMotivo>Arquivo processado</xMotivo>" +
                         prot_mdfe(chave, cstat, motivo, nprot, digval if cstat == 100 else "") + "</retMDFe>")


def ret_evento(chave, tipo, cstat, motivo, nprot="", nseq="1"):
    s = ('<retEventoMDFe xmlns="' + NS_MDFE + '" versao="3.00"><infEvento><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>'
         "<cOrgao>35</cOrgao><cStat>" + str(cstat) + "</cStat><xMotivo>" + motivo + "</xMotivo>")
    if cstat in (135, 136):
        s += ("<chMDFe>" + chave + "</chMDFe><tpEvento>" + tipo + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>" +
              nseq + "</nSeqEvento><dhRegEvento>2026-12-02T18:31:00-03:00</dhRegEvento><nProt>" + nprot + "</nProt>")
    return s + "</infEvento></retEventoMDFe>"


def registrar_evento(corpo):
    evento = re.search(r"<eventoMDFe\b.*?</eventoMDFe>", corpo, re.S).group(0)
    chave, tipo, nseq = campo(evento, "chMDFe"), campo(evento, "tpEvento"), campo(evento, "nSeqEvento")
    m = MDFES.get(chave)
    if m is None:
        ret = ret_evento(chave, tipo, 217, "Rejeição: MDF-e não consta na base de dados da SEFAZ")
    elif tipo in ("110111", "110112") and m["situacao"] == "encerrado":
        ret = ret_evento(chave, tipo, 609, "Rejeição: MDF-e já está encerrado na base de dados da SEFAZ [nProt:" +
                         m["nProtEvento"] + "][dhEnc: 2026-12-02T18:31:00-03:00].")
    elif m["situacao"] == "cancelado":
        ret = ret_evento(chave, tipo, 218, "Rejeição: MDF-e já está cancelado na base de dados da SEFAZ. [nProt:" +
                         m["nProtEvento"] + "][dhCanc: 2026-12-02T18:31:00-03:00].")
    else:
        nprot = novo_protocolo("9352")
        ret = ret_evento(chave, tipo, 135, "Evento registrado e vinculado a MDF-e", nprot, nseq)
        if tipo in ("110111", "110112"):
            m["situacao"] = "encerrado" if tipo == "110112" else "cancelado"
            m["nProtEvento"] = nprot
            m["evento"] = '<procEventoMDFe versao="3.00">' + evento + ret + "</procEventoMDFe>"
    return envelope_mdfe("MDFeRecepcaoEvento", "mdfeRecepcaoEvento", ret)


def consultar(corpo):
    chave = campo(corpo, "chMDFe")
    m = MDFES.get(chave)
    inicio = ('<retConsSitMDFe xmlns="' + NS_MDFE + '" versao="3.00"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>')
    if m is None:
        msg = inicio + "<cStat>217</cStat><xMotivo>Rejeição: MDF-e não consta na base de dados da SEFAZ</xMotivo>"
        return envelope_mdfe("MDFeConsulta", "mdfeConsultaMDF", msg + "<cUF>35</cUF></retConsSitMDFe>")
    cstat, motivo = {"aberto": (100, "Autorizado o uso do MDF-e"),
                     "encerrado": (132, "Encerramento de MDF-e homologado"),
                     "cancelado": (101, "Cancelamento de MDF-e homologado")}[m["situacao"]]
    msg = (inicio + "<cStat>" + str(cstat) + "</cStat><xMotivo>" + motivo + "</xMotivo><cUF>35</cUF>" +
           prot_mdfe(chave, 100, "Autorizado o uso do MDF-e", m["nProt"], m["digVal"]) + m["evento"] +
           "</retConsSitMDFe>")
    return envelope_mdfe("MDFeConsulta", "mdfeConsultaMDF", msg)


def nao_encerrados(corpo):
    emitente = campo(corpo, "CNPJ") or campo(corpo, "CPF")
    abertos = [(c, m) for c, m in MDFES.items() if m["situacao"] == "aberto" and m["emitente"] == emitente]
    msg = '<retConsMDFeNaoEnc xmlns="' + NS_MDFE + '" versao="3.00"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>'
    if abertos:
        msg += "<cStat>111</cStat><xMotivo>Consulta Não Encerrados localizou MDF-e nessa situação</xMotivo><cUF>35</cUF>"
        msg += "".join("<infMDFe><chMDFe>" + c + "</chMDFe><nProt>" + m["nProt"] + "</nProt></infMDFe>"
                       for c, m in abertos)
    else:
        msg += "<cStat>112</cStat><xMotivo>Consulta Não Encerrados não localizou MDF-e nessa situação</xMotivo>"
        msg += "<cUF>35</cUF>"
    return envelope_mdfe("MDFeConsNaoEnc", "mdfeConsNaoEnc", msg + "</retConsMDFeNaoEnc>")


def responder(caminho, corpo):
    with LOCK:
        if "CTeRecepcaoSinc" in caminho or "CTeRecepcaoOS" in caminho:
            return autorizar_cte(corpo)
        if "CTeConsulta" in caminho:
            return consultar_cte(corpo)
        if "MDFeRecepcaoSinc" in caminho:
            return autorizar_mdfe(corpo)
        if "MDFeRecepcaoEvento" in caminho:
            return registrar_evento(corpo)
        if "MDFeConsNaoEnc" in caminho:
            return nao_encerrados(corpo)
        if "MDFeConsulta" in caminho:
            return consultar(corpo)
        return envelope_mdfe("MDFeStatusServico", "mdfeStatusServicoMDF",
                             '<retConsStatServMDFe xmlns="' + NS_MDFE + '" versao="3.00"><tpAmb>2</tpAmb>'
                             "<verAplic>SVRS</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo>"
                             "<cUF>35</cUF><dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><tMed>1</tMed>"
                             "</retConsStatServMDFe>")


class Autoridade(standin_server.Handler):
    def _handle(self):
        corpo = self._read_body()
        titular, emissor, serie = self._client_cert()
        meta = {"method": self.command, "path": self.path, "version": self.request_version,
                "headers": [[k, v] for k, v in self.headers.items()], "client_cert_subject": titular,
                "client_cert_issuer": emissor, "client_cert_serial": serie, "tls_version": "", "answer_index": 0}
        self.server.recorder.record(meta, corpo)
        dados = responder(self.path, corpo.decode("utf-8", "replace")).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        self.wfile.write(dados)
        self.wfile.flush()

    do_GET = do_POST = _handle


def main():
    standin_server.Handler = Autoridade
    standin_server.main()


if __name__ == "__main__":
    main()
