/*
 * Turns the note's transport, billing and payment data into XML. GerarTransp and GerarCobr
 * assemble parts made by the other methods: single groups come back as a node or null, repeated
 * ones as a list whose nodes are moved into the parent. GerarPag returns a list because the layout
 * version decides whether there is one pag element or one for each payment. Invalid registrations,
 * states and municipalities raise alerts and stay in the output, so generation carries on.
 */
#include "nfe/model/NFeXmlWriter.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/dfeAuxiliar.h"
#include "nfe/model/NFeXmlEscrita.h"

// Transport (transp), billing (cobr) and payment (pag). Limits of the lists are alerts only:
// every entry is written.
namespace tarvo::nfe {

using escrita::AcimaDeZero;
using escrita::MsgLimite;

namespace {

using enum TZUReTipoCampo;

}  // namespace

// modFrete is always passed on, so transp exists even for a note without a carrier. The carrier,
// retention and vehicle groups may come back null and go to AppendChild untested. Trailers come
// after the vehicle, and volumes come last.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarTransp() {
  const TTransp& transp = NFe().Transp;
  auto grupo = Document().CreateElement("transp");
  grupo->AppendChild(AddNode(tcStr, "X02", "modFrete", 1, 1, 1, ModalidadeFreteToStr(transp.modFrete),
                             "Modalidade do Frete"));
  grupo->AppendChild(GerarTransporta());
  grupo->AppendChild(GerarRetTransp());
  grupo->AppendChild(GerarVeicTransp());
  // The loop variable refers to the unique pointers in the temporary list, which lives until the
  // loop ends. The move hands each node to the parent.
  for (auto& reboque : GerarReboque()) grupo->AppendChild(std::move(reboque));
  grupo->AppendChild(AddNode(tcStr, "X25a", "vagao", 1, 20, 0, transp.vagao, "Identificação do vagão"));
  grupo->AppendChild(AddNode(tcStr, "X25b", "balsa", 1, 20, 0, transp.balsa, "Identificação da balsa"));
  for (auto& vol : GerarVol()) grupo->AppendChild(std::move(vol));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarTransporta() {
  const TTransporta& t = NFe().Transp.Transporta;
  // Document and state are trimmed once because they are used again below. A carrier whose six
  // text fields are all blank gives null, so spaces alone do not create a group.
  const std::string documento = Trim(t.CNPJCPF);
  const std::string uf = Trim(t.UF);
  if (documento.empty() && Trim(t.xNome).empty() && Trim(t.IE).empty() && Trim(t.xEnder).empty() &&
      Trim(t.xMun).empty() && uf.empty())
    return nullptr;

  auto grupo = Document().CreateElement("transporta");
  if (!documento.empty()) grupo->AppendChild(AddNodeCNPJCPF("X04", "X05", t.CNPJCPF, true, true));
  grupo->AppendChild(AddNode(tcStr, "X06", "xNome", 2, 60, 0, t.xNome, "Razão social ou Nome"));
  // An exempt carrier must be handled first: OnlyNumbers in the other branch would strip the word
  // to nothing. An ordinary registration such as "123.456.789" becomes "123456789".
  if (Trim(t.IE) == "ISENTO") {
    grupo->AppendChild(AddNode(tcStr, "X07", "IE", 2, 14, 0, "ISENTO", "Inscrição Estadual"));
  } else {
    const std::string ie = OnlyNumbers(t.IE);
    grupo->AppendChild(AddNode(tcStr, "X07", "IE", 2, 14, 0, ie, "Inscrição Estadual"));
    // Needs the option, and digits left after stripping. The state is passed along because the
    // rules for a state registration differ from state to state.
    if (Opcoes().ValidarInscricoes && !ie.empty() && !ValidarIE(ie, uf))
      wAlerta("X07", "IE", "Inscrição Estadual", MsgConteudoInvalido);
  }
  grupo->AppendChild(AddNode(tcStr, "X08", "xEnder", 1, 60, 0, t.xEnder, "Endereço Completo"));
  grupo->AppendChild(AddNode(tcStr, "X09", "xMun", 1, 60, 0, t.xMun, "Nome do município"));
  if (!uf.empty()) {
    grupo->AppendChild(AddNode(tcStr, "X10", "UF", 1, 2, 0, t.UF, "Sigla da UF"));
    if (!ValidarUF(uf)) wAlerta("X10", "UF", "Sigla da UF", MsgConteudoInvalido);
  }
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarRetTransp() {
  const TretTransp& r = NFe().Transp.retTransp;
  // Any one value opens the group, and then all six fields are passed with occurrence 1. A
  // municipality code of zero or less counts as not given.
  if (!AcimaDeZero(r.vServ) && !AcimaDeZero(r.vBCRet) && !AcimaDeZero(r.pICMSRet) && !AcimaDeZero(r.vICMSRet) &&
      Trim(r.CFOP).empty() && r.cMunFG <= 0)
    return nullptr;

  auto grupo = Document().CreateElement("retTransp");
  grupo->AppendChild(AddNode(tcDe2, "X12", "vServ", 1, 15, 1, r.vServ,
                             "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço"));
  grupo->AppendChild(AddNode(tcDe2, "X13", "vBCRet", 1, 15, 1, r.vBCRet, "BC da Retenção do ICMS"));
  grupo->AppendChild(AddNode(tcDe2, "X14", "pICMSRet", 1, 5, 1, r.pICMSRet, "Alíquota da Retenção"));
  grupo->AppendChild(AddNode(tcDe2, "X15", "vICMSRet", 1, 15, 1, r.vICMSRet, "Valor do ICMS Retido"));
  grupo->AppendChild(AddNode(tcEsp, "X16", "CFOP", 4, 4, 1, OnlyNumbers(r.CFOP), "CFOP"));
  grupo->AppendChild(
      AddNode(tcStr, "X17", "cMunFG", 7, 7, 1, std::to_string(r.cMunFG), "Código do Município FG"));
  // The check runs whenever the group exists, also when cMunFG was left at zero and another field
  // opened the group.
  if (!ValidarMunicipio(r.cMunFG)) wAlerta("X17", "cMunFG", "Código do Município FG", MsgConteudoInvalido);
  return grupo;
}

namespace {

// veicTransp and reboque: plate, state and the carrier registry.
template <class TVeiculo>
void GerarCamposVeiculo(TZUReXmlWriter& w, TZUReXmlNode& grupo, const TVeiculo& v, const char* idPlaca,
                        const char* idUF, const char* idRNTC) {
  // Shared by the towing vehicle and the trailers, whose types differ but have the same three
  // fields. Only the element IDs vary, and they serve for the alerts as well as the nodes.
  grupo.AppendChild(w.AddNode(tcStr, idPlaca, "placa", 6, 7, 1, v.placa, "Placa do Veículo"));
  grupo.AppendChild(w.AddNode(tcStr, idUF, "UF", 2, 2, 0, v.UF, "Sigla da UF"));
  // A blank state is allowed and skips the check; a filled one that is not a known state raises an
  // alert under the caller's ID.
  if (!Trim(v.UF).empty() && !ValidarUF(Trim(v.UF))) w.wAlerta(idUF, "UF", "Sigla da UF", MsgConteudoInvalido);
  grupo.AppendChild(
      w.AddNode(tcStr, idRNTC, "RNTC", 1, 20, 0, v.RNTC, "Registro Nacional de Transportador de Carga (ANTT)"));
}

}  // namespace

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarVeicTransp() {
  const TveicTransp& v = NFe().Transp.veicTransp;
  // One filled field is enough: a vehicle with just an RNTC still gets the group, with its plate
  // passed with occurrence 1.
  if (Trim(v.placa).empty() && Trim(v.UF).empty() && Trim(v.RNTC).empty()) return nullptr;
  auto grupo = Document().CreateElement("veicTransp");
  GerarCamposVeiculo(*this, *grupo, v, "X19", "X20", "X21");
  return grupo;
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarReboque() {
  const TReboqueCollection& reboques = NFe().Transp.Reboque;
  // The alert comes once for the list and not once for each trailer beyond the fifth.
  if (reboques.Count() > 5) wAlerta("X22", "reboque", "Reboque", MsgLimite(5));
  TNosXml lista;
  for (int i = 0; i < reboques.Count(); ++i) {
    auto grupo = Document().CreateElement("reboque");
    // The trailer is filled through a reference while grupo still owns it; only afterwards does
    // the move into the list give it up.
    GerarCamposVeiculo(*this, *grupo, *reboques.Items(i), "X23", "X24", "X25");
    lista.push_back(std::move(grupo));
  }
  return lista;
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarVol() {
  const TVolCollection& volumes = NFe().Transp.Vol;
  TNosXml lista;
  for (int i = 0; i < volumes.Count(); ++i) {
    const TVolCollectionItem& vol = *volumes.Items(i);
    auto grupo = Document().CreateElement("vol");
    grupo->AppendChild(AddNode(tcInt, "X27", "qVol", 1, 15, 1, vol.qVol, "Quantidade de volumes transportados"));
    grupo->AppendChild(AddNode(tcStr, "X28", "esp", 1, 60, 0, vol.esp, "Espécie dos volumes transportados"));
    grupo->AppendChild(AddNode(tcStr, "X29", "marca", 1, 60, 0, vol.marca, "Marca dos volumes transportados"));
    grupo->AppendChild(AddNode(tcStr, "X30", "nVol", 1, 60, 0, vol.nVol, "Numeração dos volumes transportados"));
    grupo->AppendChild(AddNode(tcDe3, "X31", "pesoL", 1, 15, 0, vol.pesoL, "Peso Líquido (em kg)"));
    grupo->AppendChild(AddNode(tcDe3, "X32", "pesoB", 1, 15, 0, vol.pesoB, "Peso Bruto (em kg)"));
    // Seals are looked up by the volume's position, so i must be the index in Transp.Vol and not
    // in the output list. They follow the weights inside the same vol.
    for (auto& lacre : GerarLacres(i)) grupo->AppendChild(std::move(lacre));
    lista.push_back(std::move(grupo));
  }
  return lista;
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarLacres(int IndexVol) {
  // IndexVol must be a valid position in Vol, as it is not checked here. A volume without seals
  // gives an empty list, and the caller's loop then adds nothing.
  const TLacresCollection& lacres = NFe().Transp.Vol.Items(IndexVol)->Lacres;
  TNosXml lista;
  for (int i = 0; i < lacres.Count(); ++i) {
    auto grupo = Document().CreateElement("lacres");
    grupo->AppendChild(AddNode(tcStr, "X34", "nLacre", 1, 60, 1, lacres.Items(i)->nLacre, "Número dos Lacres"));
    lista.push_back(std::move(grupo));
  }
  return lista;
}

namespace {

// GerarCobr and GerarFat both rely on this test. It keeps an invoice without number or amounts
// from producing a fat element, also when the billing group exists because of its instalments.
bool FaturaInformada(const TFat& fat) {
  return !Trim(fat.nFat).empty() || AcimaDeZero(fat.vOrig) || AcimaDeZero(fat.vDesc) || AcimaDeZero(fat.vLiq);
}

}  // namespace

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCobr() {
  const TCobr& cobr = NFe().Cobr;
  // Instalments alone are enough for cobr; GerarFat then returns null and only the dup elements
  // follow.
  if (!FaturaInformada(cobr.Fat) && cobr.Dup.Count() == 0) return nullptr;
  auto grupo = Document().CreateElement("cobr");
  grupo->AppendChild(GerarFat());
  for (auto& dup : GerarDup()) grupo->AppendChild(std::move(dup));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarFat() {
  const TFat& fat = NFe().Cobr.Fat;
  if (!FaturaInformada(fat)) return nullptr;
  // The invoice fields become mandatory only with both the option and layout 4.00 or later. With
  // the option on, version 4.00 gives occurrence 1 and version 3.10 gives 0.
  const int ocorrencias = Opcoes().CamposFatObrigatorios && NFe().infNFe.Versao >= 4.00 ? 1 : 0;
  auto grupo = Document().CreateElement("fat");
  grupo->AppendChild(AddNode(tcStr, "Y03", "nFat", 1, 60, ocorrencias, fat.nFat, "Número da fatura"));
  grupo->AppendChild(AddNode(tcDe2, "Y04", "vOrig", 1, 15, ocorrencias, fat.vOrig, "Valor Original da Fatura"));
  grupo->AppendChild(AddNode(tcDe2, "Y05", "vDesc", 1, 15, ocorrencias, fat.vDesc, "Valor do desconto"));
  grupo->AppendChild(AddNode(tcDe2, "Y06", "vLiq", 1, 15, ocorrencias, fat.vLiq, "Valor Líquido da Fatura"));
  return grupo;
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarDup() {
  const TDupCollection& dups = NFe().Cobr.Dup;
  // Number and due date turn mandatory from layout 4.00 on, here without any option. The amount is
  // mandatory in every version.
  const int ocorrencias = NFe().infNFe.Versao >= 4.00 ? 1 : 0;
  TNosXml lista;
  for (int i = 0; i < dups.Count(); ++i) {
    const TDupCollectionItem& dup = *dups.Items(i);
    auto grupo = Document().CreateElement("dup");
    grupo->AppendChild(AddNode(tcStr, "Y08", "nDup", 1, 60, ocorrencias, dup.nDup, "Número da duplicata"));
    grupo->AppendChild(AddNode(tcDat, "Y09", "dVenc", 10, 10, ocorrencias, Variant::FromDateTime(dup.dVenc),
                               "Data de vencimento"));
    grupo->AppendChild(AddNode(tcDe2, "Y10", "vDup", 1, 15, 1, dup.vDup, "Valor da duplicata"));
    lista.push_back(std::move(grupo));
  }
  if (dups.Count() > 120) wAlerta("Y07", "dup", "Numero do item", MsgLimite(120));
  return lista;
}

// From 4.00 on the list holds a single pag with one detPag for each payment and the change at its
// end. Earlier layouts have no wrapper: each payment is its own pag, and the change is not
// written.
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarPag() {
  const TpagCollection& pagamentos = NFe().pag;
  const bool de400 = NFe().infNFe.Versao >= 4.00;
  TNosXml lista;
  TZUReXmlNode* pag = nullptr;
  if (de400) {
    lista.push_back(Document().CreateElement("pag"));
    // The list owns the element and this pointer only refers to it. A null pag therefore also
    // marks the earlier layouts further down. The wrapper is created before the loop, so it exists
    // even without payments.
    pag = lista.back().get();
  }

  for (int i = 0; i < pagamentos.Count(); ++i) {
    const TpagCollectionItem& p = *pagamentos.Items(i);
    auto entrada = Document().CreateElement(de400 ? "detPag" : "pag");
    auto campo = [&](TZUReTipoCampo tipo, const char* id, const char* tag, int min, int max, int ocorrencias,
                     const Variant& valor, const char* descricao) {
      entrada->AppendChild(AddNode(tipo, id, tag, min, max, ocorrencias, valor, descricao));
    };
    if (de400 && p.indPag != TdfeIndicadorPagamento::ipNenhum)
      campo(tcStr, "YA01b", "indPag", 1, 1, 0, IndicadorPagamentoToStr(p.indPag), "Indicador da forma de pagamento");
    campo(tcStr, "YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de Pagamento");
    campo(tcStr, "YA02a", "xPag", 2, 60, 0, p.xPag, "Descrição da forma de Pagamento");
    campo(tcDe2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento");
    campo(tcDat, "YA03a", "dPag", 10, 10, 0, Variant::FromDateTime(p.dPag),
          "Data de pagamento do Documento de Arrecadação");
    // Tax number and state of the payment go together: one of them filled makes both mandatory.
    if (!p.CNPJPag.empty() || !p.UFPag.empty()) {
      campo(tcStr, "YA03c", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ Transacional do Pagamento");
      campo(tcStr, "YA03d", "UFPag", 2, 2, 1, p.UFPag,
            "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido");
    }
    // Card details hang on the integration type alone: an authorisation code or brand without
    // tpIntegra is not written.
    if (p.tpIntegra != TtpIntegra::tiNaoInformado) {
      // AppendChild takes ownership and returns the stored node, so the card can be filled after
      // it has been attached to the payment.
      TZUReXmlNode* card = entrada->AppendChild(Document().CreateElement("card"));
      auto campoCartao = [&](const char* id, const char* tag, int min, int max, int ocorrencias,
                             const std::string& valor, const char* descricao) {
        card->AppendChild(AddNode(tcStr, id, tag, min, max, ocorrencias, valor, descricao));
      };
      campoCartao("YA04a", "tpIntegra", 1, 1, 1, tpIntegraToStr(p.tpIntegra), "Tipo de Integração para pagamento");
      campoCartao("YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ(MF)");
      campoCartao("YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand), "Bandeira da Operadora de Cartão");
      campoCartao("YA07", "cAut", 1, 128, 0, p.cAut, "Número da Autorização");
      campoCartao("YA07a", "CNPJReceb", 14, 14, 0, p.CNPJReceb, "CNPJ do beneficiário do pagamento");
      campoCartao("YA07b", "idTermPag", 1, 40, 0, p.idTermPag, "Identificador do terminal de pagamento");
    }
    // The finished payment goes either into the wrapper or straight into the result, matching the
    // element name chosen at the top of the loop.
    if (pag) pag->AppendChild(std::move(entrada));
    else lista.push_back(std::move(entrada));
  }

  if (pagamentos.Count() > 100) wAlerta("YA01", "pag", "", MsgLimite(100));
  if (pag) pag->AppendChild(AddNode(tcDe2, "YA09", "vTroco", 1, 15, 0, pagamentos.vTroco, "Valor do Pagamento"));
  return lista;
}

}  // namespace tarvo::nfe
