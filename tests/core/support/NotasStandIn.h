#pragma once

// Answers of the stand-in authority and notes stored as the cycle leaves them, for the tests
// of the events and imports.

#include <gtest/gtest.h>

#include <string>

#include "core/support/ComponenteStandIn.h"
#include "nfe/services/EventoNFeTestSupport.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"

namespace tarvo::teste {

// The signature of a processed event, by xmlsec1 (the Id of infEvento declared); its output
// goes to saida.
inline int VerificarEventoComXmlsec(const TTempFolder& pasta, const std::string& xml, std::string* saida = nullptr) {
  const std::string arq = pasta.Path("evento.xml");
  WriteTestFile(arq, xml);
  return nfe::teste::Executar("xmlsec1 --verify --insecure --id-attr:Id infEvento '" + arq + "'", saida);
}

inline std::string EventoNFeNs() { return "http://www.portalfiscal.inf.br/nfe"; }

// The addressee of the notes the NF-e test support fills (nfe::teste::PreencherNota): the
// company of the tests that receive them.
inline const std::string kDestinatarioStandIn = "58716523000119";

inline TScriptedAnswer RespostaNFe(const std::string& operacao, const std::string& ret) {
  return TScriptedAnswer::Soap(nfe::teste::EnvelopeRespostaNFe(operacao, ret));
}

inline TScriptedAnswer StatusEmOperacao(const std::string& dhRecbto = "2025-03-10T10:00:00-03:00") {
  return RespostaNFe("NFeStatusServico4",
                     "<retConsStatServ xmlns=\"" + EventoNFeNs() + "\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                     "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>"
                     "<cUF>35</cUF><dhRecbto>" + dhRecbto + "</dhRecbto><tMed>1</tMed></retConsStatServ>");
}

inline TScriptedAnswer RespostaEvento(const std::vector<nfe::teste::TResultado>& resultados) {
  return RespostaNFe("NFeRecepcaoEvento4", nfe::teste::RetEnvEvento(128, "Lote de Evento Processado", resultados));
}

inline std::string ProtNFeStandIn(const std::string& chave, const std::string& digVal, int cStat,
                                  const std::string& nProt) {
  return "<protNFe versao=\"4.00\"><infProt Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
         "<chNFe>" + chave + "</chNFe><dhRecbto>2025-03-10T10:01:02-03:00</dhRecbto><nProt>" + nProt +
         "</nProt><digVal>" + digVal + "</digVal><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
}

// The consultation answer of a key: its situation, its protocol and, for a cancelled note, the
// processed cancellation event; extra groups go after them.
inline std::string RetConsSitStandIn(const std::string& chave, int cStat, const std::string& extra = "") {
  std::string r = "<retConsSitNFe xmlns=\"" + EventoNFeNs() + "\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                  "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                  (cStat == 656 ? "Rejeicao: Consumo Indevido" : "Situacao da NF-e") +
                  "</xMotivo><cUF>35</cUF><dhRecbto>2025-03-12T09:00:00-03:00</dhRecbto><chNFe>" + chave + "</chNFe>";
  if (cStat != 656 && cStat != 217)
    r += "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" + chave +
         "</chNFe><dhRecbto>2025-03-10T10:01:02-03:00</dhRecbto><nProt>135250000000001</nProt><cStat>" +
         std::to_string(cStat == 101 ? 100 : cStat) + "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
  return r + extra + "</retConsSitNFe>";
}

// A processed event as a consultation answer carries it.
inline std::string ProcEventoStandIn(const std::string& chave, const std::string& tpEvento, int seq, int cStat,
                                     const std::string& nProt, const std::string& detalhe) {
  return "<procEventoNFe versao=\"1.00\" xmlns=\"" + EventoNFeNs() + "\"><evento versao=\"1.00\"><infEvento Id=\"ID" +
         tpEvento + chave + (seq < 10 ? "0" : "") + std::to_string(seq) + "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
         "<CNPJ>11222333000181</CNPJ><chNFe>" + chave + "</chNFe><dhEvento>2025-03-11T09:00:00-03:00</dhEvento>"
         "<tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>" + std::to_string(seq) +
         "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">" + detalhe +
         "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
         "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" +
         tpEvento + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>" + std::to_string(seq) +
         "</nSeqEvento><dhRegEvento>2025-03-11T09:00:05-03:00</dhRegEvento><nProt>" + nProt +
         "</nProt></infEvento></retEvento></procEventoNFe>";
}

// The note signed by the component and wrapped with its protocol, as a supplier sends it.
inline std::string NFeProcAssinada(nfe::NotaFiscal& n, const std::string& nProt, int cStat = 100) {
  std::string nfe = n.XMLAssinado();
  if (nfe.rfind("<?xml", 0) == 0) nfe = nfe.substr(nfe.find("?>") + 2);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + EventoNFeNs() + "\" versao=\"4.00\">" + nfe +
         ProtNFeStandIn(n.NumID(), n.NFe().signature.DigestValue, cStat, nProt) + "</nfeProc>";
}

// An issued note of the test certificate's company signed by the program's NF-e component and
// stored authorised (protocol 135250000000001), its signed nfeProc in FILE_XML; its key.
inline std::string GravarNotaAutorizadaStandIn(int numero) {
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  c.NotasFiscais().Clear();
  nfe::NotaFiscal* n = nfe::teste::AdicionarNotaStandIn(c, numero);
  c.NotasFiscais().Assinar();
  const std::string ch = n->NumID();
  const std::string proc = NFeProcAssinada(*n, "135250000000001");
  Nota_Open(ch);
  EXPECT_TRUE(Nota_Gravar(DocumentoDaNFe(*n), 25, "", 55, 0));
  Nota_Close();
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.prepare("UPDATE NOTA SET FILE_XML = :XML, NPROT = '135250000000001', CSTAT = 100 WHERE CHNFE = :CHAVE");
  q.bindValue(":XML", ParaQString(proc));
  q.bindValue(":CHAVE", ParaQString(ch));
  EXPECT_TRUE(q.exec());
  c.NotasFiscais().Clear();
  return ch;
}

// A supplier's event on its note (nfe, of that key) as the authority registers it, sequence 1:
// the processed event the supplier's component builds from the stand-in's answer, signed.
inline std::string EventoRecebidoStandIn(nfe::TRAVuZEv& fornecedor, TStandInServer& ws, const std::string& nfe,
                                         const std::string& chave, TZUReTipoEvento tipo) {
  fornecedor.NotasFiscais().Clear();
  fornecedor.NotasFiscais().LoadFromString(nfe);
  fornecedor.EventoNFe().Evento.Clear();
  nfe::TInfEvento& ev = fornecedor.EventoNFe().Evento.New()->InfEvento;
  ev.dhEvento = EncodeDateTime(2025, 3, 11, 9, 0, 0);
  ev.tpEvento = tipo;
  if (tipo == TZUReTipoEvento::teCCe) ev.detEvento.xCorrecao = "Correcao do endereco do destinatario";
  else ev.detEvento.xJust = "Cancelamento por erro de digitacao";
  ws.SetAnswers({RespostaEvento({{chave, tipo, 1, 135, "135250000000555"}})});
  fornecedor.EnviarEvento(1);
  const std::string xml = fornecedor.WebServices().EnvEvento().EventoRetorno().retEvento.Items(0)->RetInfEvento.XML;
  fornecedor.NotasFiscais().Clear();
  return xml;
}

}  // namespace tarvo::teste
