#pragma once

// DMCTe's own component pointed at the stand-in authority of tests/support, a road CT-e of the
// test certificate's company signed by it and the authority's answers, apart from any test
// database (the windows' tests have their own).

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/base/Configuracao.h"
#include "core/datamodules/DMCTe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "cte/model/CTeTestSupport.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/ssl/DFeSSL.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

// The stand-in authority of the CT-e tests of the process.
inline TStandInServer& ServidorCTe() {
  static TStandInServer ws;
  return ws;
}

inline void ApontarCTeParaStandIn(cte::TZUReCTe& c, const TTempFolder& pasta, const TStandInServer& ws) {
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
  cte::TConfiguracoesCTe& cfg = c.Configuracoes();
  const auto& certs = TTestCertificates::Get();
  cte::teste::EscreverTabelaServicosCTe(pasta.Path("servicos-cte.ini"), ws);
  cfg.Arquivos().SetIniServicos(pasta.Path("servicos-cte.ini"));
  // A component that has read a table keeps it: the new one is read now.
  cfg.WebServices().LerParams();
  c.LerParamsIni(false);
  cfg.Arquivos().SetPathSchemas(SharedPath("schemas/cte/PL_CTe_400_RTC"));
  cfg.WebServices().SetTimeOut(30000);
  cfg.Geral().SetSSLLib(libOpenSSL);
  cfg.Geral().SetSSLHttpLib(httpIndy);
  cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
  cfg.Certificados().SetArquivoPFX(certs.IcpPfx());
  cfg.Certificados().SetSenha(certs.PfxPassword);
  c.SSL().SetArquivoCA(certs.CA());
}

// A road CT-e signed by DMCTe's component, left loaded in it.
struct TCTeAssinado {
  std::string Xml;
  std::string Chave;
  std::string Digest;
  static constexpr const char* Emissor = cte::teste::kCNPJEmitente;
};

inline TCTeAssinado AssinarCTe(int nCT) {
  cte::TConhecimentos& lista = DMCTe->ZUReCTe().Conhecimentos();
  lista.Clear();
  cte::Conhecimento& d = *lista.Add();
  d.CTe() = cte::teste::CTeRodoviario(nCT);
  d.Assinar();
  return {d.XMLAssinado(), d.NumID(), d.CTe().signature.DigestValue};
}

// A fixture CT-e of the CT-e model tests (a CT-e OS, a GTV-e, …) read into DMCTe's list and
// signed there; it stays the list's document.
inline TCTeAssinado AssinarFixtureCTe(const std::string& fixture) {
  cte::TConhecimentos& lista = DMCTe->ZUReCTe().Conhecimentos();
  lista.Clear();
  if (!lista.LoadFromString(FixtureCTe(fixture)) || lista.Count() == 0)
    throw std::runtime_error("fixture de CT-e ilegível: " + fixture);
  cte::Conhecimento& d = *lista.Items(0);
  d.Assinar();
  return {d.XMLAssinado(), d.NumID(), d.CTe().signature.DigestValue};
}

// The authority's answer to the consultation of a CT-e: its situation and, unless rejected,
// its protocol; extra groups (events) go after it.
inline std::string RetConsSitCTe(const std::string& chave, const std::string& digest, int cStat,
                                 const std::string& extra = "") {
  const std::string ns = "http://www.portalfiscal.inf.br/cte";
  const bool comProtocolo = cStat == 100 || cStat == 101 || cStat == 135;
  std::string r = "<retConsSitCTe xmlns=\"" + ns + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cStat>" +
                  std::to_string(cStat) + "</cStat><xMotivo>" +
                  (cStat == 100   ? "Autorizado o uso do CT-e"
                   : cStat == 217 ? "Rejeicao: CT-e nao consta na base de dados da SEFAZ"
                                  : "Cancelamento do CT-e homologado") +
                  "</xMotivo><cUF>35</cUF>";
  if (comProtocolo)
    r += "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000000001\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic>"
         "<chCTe>" + chave + "</chCTe><dhRecbto>2024-03-05T10:21:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
         "<digVal>" + digest + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>";
  return cte::teste::EnvelopeRespostaCTe("cteConsultaCTResult", r + extra + "</retConsSitCTe>");
}

// A registered cancellation as the consultation answer carries it.
inline std::string ProcEventoCancelamentoCTe(const std::string& chave, const std::string& nProt) {
  return "<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><eventoCTe versao=\"4.00\">"
         "<infEvento Id=\"ID110111" + chave + "001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>" +
         std::string(cte::teste::kCNPJEmitente) + "</CNPJ><chCTe>" + chave +
         "</chCTe><dhEvento>2024-03-06T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
         "<detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento</descEvento><nProt>135240000000001"
         "</nProt><xJust>Erro na emissao do documento</xJust></evCancCTe></detEvento></infEvento></eventoCTe>"
         "<retEventoCTe versao=\"4.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cOrgao>35</cOrgao>"
         "<cStat>135</cStat><xMotivo>Evento registrado e vinculado ao CT-e</xMotivo><chCTe>" + chave +
         "</chCTe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento>"
         "<dhRegEvento>2024-03-06T09:00:05-03:00</dhRegEvento><nProt>" + nProt +
         "</nProt></infEvento></retEventoCTe></procEventoCTe>";
}

}  // namespace tarvo::teste
