/*
 * Supplies the event tests with keys, filled events and ready-made answers, and takes written or
 * received XML apart again. PreencherEvento puts into an event the data its type needs,
 * DetalhesDoLote and EsquemaDetalhe then pair each written detail with its schema, and
 * RetEnvEvento builds the answer to a batch. The extracting functions search plain text and do not
 * parse, so they rely on the exact tag forms the writer produces. Dates, keys and protocols are
 * fixed, which lets tests compare against literal values.
 */
#pragma once

// Events of every NF-e type filled with data their detail schemas accept, for the tests of the
// event writer, reader and service.

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "support/StandInServer.h"

namespace tarvo::nfe::teste {

// A valid access key of the certificate's company in SP.
inline std::string ChaveTeste(int numero = 1234, int modelo = 55, int serie = 1,
                              const std::string& cnpj = kCNPJCertificado) {
  // Everything but the four parameters is constant, so equal arguments give the same key and a new
  // numero is enough for a different one. The order changes on the way: serie goes before numero,
  // and modelo goes last.
  return GerarChaveAcesso(35, EncodeDate(2024, 5, 10), cnpj, serie, numero, 1, 12345678, modelo);
}

// Serves both as the protocol of the note (nProt) and as that of an earlier event (nProtEvento).
inline constexpr const char* kProtocolo = "135240000000001";
// The Base64 of a SHA-1 (20 bytes, 28 characters).
inline constexpr const char* kHash = "27vKQY3EKBY+5c1g/bzCdO1jJHc=";

// The event types the writer has a detail layout for.
inline std::vector<TZUReTipoEvento> TiposComDetalhe() {
  std::vector<TZUReTipoEvento> tipos;
  // Walks the enum by position, which requires its members to run from 0 without gaps. A type that
  // gains a layout enters the schema test by itself, and then needs a case in PreencherEvento if
  // its detail has fields of its own.
  for (int i = 0; i < static_cast<int>(QuantidadeMembros<TZUReTipoEvento>()); ++i) {
    auto t = static_cast<TZUReTipoEvento>(i);
    if (TEventoNFe::PossuiLeiauteDetalhe(t)) tipos.push_back(t);
  }
  return tipos;
}

// Sets the fields common to all types, then those of the given type. Items are added with New(),
// so filling the same event twice would leave two of them. Tests that want another value assign it
// after this call, which would overwrite it.
inline void PreencherEvento(TInfEvento& ev, TZUReTipoEvento tipo, const std::string& chave = ChaveTeste()) {
  using enum TZUReTipoEvento;
  // 31 May 2024, 14:05:09. The reader tests repeat this instant as a literal, so both have to
  // change together.
  const TDateTime agora = EncodeDate(2024, 5, 31) + EncodeTime(14, 5, 9, 0);
  ev.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ev.CNPJ = kCNPJCertificado;
  ev.chNFe = chave;
  ev.dhEvento = agora;
  ev.tpEvento = tipo;
  ev.nSeqEvento = 1;
  ev.versaoEvento = "1.00";
  TDetEvento& d = ev.detEvento;
  d.cOrgaoAutor = 35;
  d.verAplic = "Tarvo 1.0";
  switch (tipo) {
    case teCCe:
      d.xCorrecao = "Correcao do endereco de entrega do destinatario";
      break;
    case teCancelamento:
      d.nProt = kProtocolo;
      d.xJust = "Cancelamento por erro de digitacao";
      break;
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada:
      d.xJust = "Operacao nao reconhecida pelo destinatario";
      break;
    case teEPECNFe:
      d.dhEmi = agora;
      d.tpNF = TTipoNFe::tnSaida;
      d.IE = "111111111119";
      d.dest.UF = "SP";
      d.dest.CNPJCPF = "58716523000119";
      d.vNF = Currency(100);
      d.vICMS = Currency(18);
      d.vST = Currency(0);
      break;
    case tePedProrrog1:
    case tePedProrrog2: {
      d.nProt = kProtocolo;
      auto* item = d.itemPedido.New();
      item->numItem = 1;
      item->qtdeItem = Currency::FromDouble(2.5);
      break;
    }
    case teCanPedProrrog1:
    case teCanPedProrrog2:
      // The Id of the event being cancelled, in the same form the writer gives its own: 2 + 6 + 44
      // + 2 = 54 characters.
      d.idPedidoCancelado = "ID111500" + chave + "01";
      d.nProt = kProtocolo;
      break;
    case teCancSubst:
      d.nProt = kProtocolo;
      d.xJust = "Cancelamento por substituicao da nota";
      // Number 1235 in model 65, so the substitute never equals the default key, which is number
      // 1234 in model 55.
      d.chNFeRef = ChaveTeste(1235, 65);
      break;
    case teComprEntregaNFe:
      d.dhEntrega = agora;
      d.nDoc = "12345678909";
      d.xNome = "Fulano de Tal";
      d.latGPS = -23.550520;
      d.longGPS = -46.633308;
      d.hashComprovante = kHash;
      d.dhHashComprovante = agora;
      break;
    case teCancComprEntregaNFe:
    case teCancInsucessoEntregaNFe:
    case teCancConcFinanceira:
      d.nProtEvento = kProtocolo;
      break;
    case teAtorInteressadoNFe:
      d.autXML.New()->CNPJCPF = "58716523000119";
      d.tpAutorizacao = TAutorizacao::taPermite;
      break;
    case teInsucessoEntregaNFe:
      d.dhTentativaEntrega = agora;
      d.nTentativa = 1;
      // This reason needs the text in xJustMotivo; with tmRecusa the writer leaves that text out.
      d.tpMotivo = TtpMotivo::tmOutro;
      d.xJustMotivo = "Destinatario ausente no endereco informado";
      d.latGPS = -23.550520;
      d.longGPS = -46.633308;
      d.hashTentativaEntrega = kHash;
      d.dhHashTentativaEntrega = agora;
      d.UF = "SP";
      break;
    case teConcFinanceira: {
      auto* p = d.detPag.New();
      p->indPag = TdfeIndicadorPagamento::ipVista;
      p->tPag = TdfeFormaPagamento::fpCartaoCredito;
      p->vPag = Currency(100);
      p->dPag = EncodeDate(2024, 5, 30);
      p->CNPJPag = "58716523000119";
      p->UFPag = "SP";
      p->CNPJIF = "58716523000119";
      p->tBand = TdfeBandeiraCartao::bcVisa;
      p->cAut = "123456";
      break;
    }
    case teCancGenerico:
      d.tpEventoAut = "211110";
      d.nProtEvento = kProtocolo;
      break;
    case tePagIntegLibCredPresAdq:
      d.tpAutor = TdfeTipoAutor::taEmpresaEmitente;
      break;
    case teSolicApropCredPres: {
      d.tpAutor = TdfeTipoAutor::taEmpresaEmitente;
      auto* g = d.gCredPres.New();
      g->nItem = 1;
      g->vBC = 100;
      // Braced values are assigned by position, so reordering the members of these structures
      // would silently change what the numbers mean.
      g->gIBS = {TcCredPres::cp01, 1.0, 1.0};
      g->gCBS = {TcCredPres::cp01, 0.9, 0.9};
      break;
    }
    case teDestItemConsPessoal: {
      d.tpAutor = TdfeTipoAutor::taEmpresaEmitente;
      auto* g = d.gConsumo.New();
      g->nItem = 1;
      g->vIBS = 1.5;
      g->vCBS = 2.5;
      g->gControleEstoque = {1, "UN"};
      g->DFeReferenciado = {ChaveTeste(77), 1};
      break;
    }
    case tePerecPerdaRouboFurtoTranspContratAqu: {
      d.tpAutor = TdfeTipoAutor::taEmpresaDestinataria;
      auto* g = d.gPerecimento.New();
      g->nItem = 1;
      g->vIBS = 1.5;
      g->vCBS = 2.5;
      g->gControleEstoque = {3, "KG"};
      break;
    }
    case teImobilizacaoItem: {
      d.tpAutor = TdfeTipoAutor::taEmpresaDestinataria;
      auto* g = d.gImobilizacao.New();
      g->nItem = 1;
      g->vIBS = 1.5;
      g->vCBS = 2.5;
      g->gControleEstoque = {1, "UN"};
      break;
    }
    case teSolicApropCredCombustivel: {
      d.tpAutor = TdfeTipoAutor::taEmpresaDestinataria;
      auto* g = d.gConsumoComb.New();
      g->nItem = 1;
      g->vIBS = 1.5;
      g->vCBS = 2.5;
      g->gControleEstoque = {40, "L"};
      break;
    }
    case teSolicApropCredBensServicos: {
      d.tpAutor = TdfeTipoAutor::taEmpresaDestinataria;
      auto* g = d.gCredito.New();
      g->nItem = 1;
      g->vCredIBS = 1.5;
      g->vCredCBS = 2.5;
      break;
    }
    // descEvento and tpAutor are not set here; the test that reads this event back expects fixed
    // values for both.
    case teVinculacaoPagamento:
      d.nProt = kProtocolo;
      d.gPgto.idTransacao = "E6074694820261215140500000000001";
      d.gPgto.tpMeioPgto = "03";
      d.gPgto.CNPJReceb = kCNPJCertificado;
      d.gPgto.CNPJBasePSP = "60746948";
      break;
    default:
      // Types such as teManifDestCiencia get only the common fields set above.
      break;
  }
}

// Every detEvento of a written batch as a document of its own, as the detail schemas take it.
inline std::vector<std::string> DetalhesDoLote(const std::string& xml) {
  std::vector<std::string> detalhes;
  std::size_t pos = 0;
  // The tag is searched without its ">" because it carries attributes. The closing tag begins with
  // "</", so resuming there cannot match the same detail again.
  while ((pos = xml.find("<detEvento", pos)) != std::string::npos) {
    const std::size_t fim = xml.find("</detEvento>", pos);
    if (fim == std::string::npos) break;
    // 12 is the length of "</detEvento>", which keeps the closing tag in the cut.
    std::string det = xml.substr(pos, fim + 12 - pos);
    // Inserted right after the 10 characters of "<detEvento". Inside the batch the namespace is
    // inherited from an outer element; once cut out, the detail would have none and its schema
    // would reject it.
    det.insert(10, " xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    detalhes.push_back(det);
    pos = fim;
  }
  return detalhes;
}

// The detail schema file of a type (EPEC by the model of its key).
inline std::string EsquemaDetalhe(TZUReTipoEvento tipo, const std::string& chave = ChaveTeste()) {
  // A type written as 110110 gives "e110110_v1.00.xsd". For EPEC the model in the key adds "NFCe"
  // (65) or "NFe" (anything else) after the code.
  std::string codigo = TpEventoToStr(tipo);
  if (tipo == TZUReTipoEvento::teEPECNFe) codigo += ExtrairModeloChaveAcesso(chave) == "65" ? "NFCe" : "NFe";
  return "e" + codigo + "_v1.00.xsd";
}


// --- Against the stand-in authority ----------------------------------------------------------

// One retEvento of the answer.
struct TResultado {
  std::string chave;
  TZUReTipoEvento tipo;
  int seq;
  int cStat;
  std::string nProt;
};

// The batch status and the event results are independent: a rejected batch can be built with no
// results at all. The batch number is fixed at 55, whatever was sent.
inline std::string RetEnvEvento(int cStat, const std::string& xMotivo, const std::vector<TResultado>& resultados = {}) {
  std::string s = "<retEnvEvento xmlns=\"" + std::string(NAMESPACE_NFE) + "\" versao=\"1.00\"><idLote>55</idLote><tpAmb>2</tpAmb>"
                  "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
                  "</cStat><xMotivo>" + xMotivo + "</xMotivo>";
  for (const auto& r : resultados) {
    // Just these three statuses count as registered and get an Id and a protocol. With another
    // one, such as 573, nProt is ignored and the text of a duplicate rejection is used.
    const bool registrado = r.cStat == 135 || r.cStat == 136 || r.cStat == 155;
    s += "<retEvento versao=\"1.00\"><infEvento" + std::string(registrado ? " Id=\"ID" + r.nProt + "\"" : "") +
         "><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>" +
         std::to_string(r.cStat) + "</cStat><xMotivo>" +
         (registrado ? "Evento registrado e vinculado a NF-e" : "Rejeicao: Duplicidade de Evento") +
         "</xMotivo><chNFe>" + r.chave + "</chNFe><tpEvento>" + TpEventoToStr(r.tipo) +
         "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>" + std::to_string(r.seq) +
         "</nSeqEvento><dhRegEvento>2024-05-31T14:05:10-03:00</dhRegEvento>" +
         (registrado ? "<nProt>" + r.nProt + "</nProt>" : "") + "</infEvento></retEvento>";
  }
  return s + "</retEnvEvento>";
}

// The envEvento of a request the stand-in received.
inline std::string EnvEventoDoPedido(const tarvo::teste::TRecordedRequest& r) {
  // Cuts the batch out of whatever envelope surrounds it, closing tag of 12 characters included. A
  // body without a complete envEvento gives an empty string.
  const std::size_t ini = r.Body.find("<envEvento");
  const std::size_t fim = r.Body.find("</envEvento>");
  if (ini == std::string::npos || fim == std::string::npos) return {};
  return r.Body.substr(ini, fim + 12 - ini);
}

// Each evento of a batch, self-contained.
inline std::vector<std::string> EventosDe(const std::string& lote) {
  std::vector<std::string> eventos;
  // The space after the name selects opening tags with attributes. The 9 added on the next line is
  // the length of "</evento>".
  for (std::size_t p = lote.find("<evento "); p != std::string::npos; p = lote.find("<evento ", p + 1))
    eventos.push_back(lote.substr(p, lote.find("</evento>", p) + 9 - p));
  return eventos;
}

// The value of the first element of that name in a text.
inline std::string ValorDe(const std::string& xml, const std::string& tag) {
  // Matches only a tag without attributes, and the ">" keeps "chNFe" from matching "chNFeRef". For
  // "chNFe" the opening tag is 5 + 2 = 7 characters, which are skipped at the start and taken off
  // the length.
  const std::size_t ini = xml.find("<" + tag + ">");
  if (ini == std::string::npos) return {};
  const std::size_t fim = xml.find("</" + tag + ">", ini);
  return xml.substr(ini + tag.size() + 2, fim - ini - tag.size() - 2);
}

// An event's own key is expected ahead of any key inside its detail, since the first match wins.
inline std::string ChaveDoEvento(const std::string& evento) { return ValorDe(evento, "chNFe"); }

}  // namespace tarvo::nfe::teste
