/*
 * Builds the closing elements of a note, and its protocol, as detached XML nodes read from the
 * model that NFe() returns. A single group comes back as an owned node, or as nullptr when the
 * fields that decide its presence are empty; repeated elements come back as a vector in model
 * order, which the parent group's method then moves into its own node. Counts above a layout limit
 * raise an alert through wAlerta, but the loops still write the whole list. GerarInfRespTec also
 * reads the signed flag and the note's key held by the writer, so both must be settled before it
 * runs. GerarProtNFe stands apart: it returns a node whatever the model holds.
 */
#include "nfe/model/NFeXmlWriter.h"

#include <cmath>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/dfeAuxiliar.h"
#include "nfe/model/NFeXmlEscrita.h"

// The last groups of infNFe (intermediary, additional information, export, purchase, sugar
// cane, technical responsible, agricultural group) and the protocol element of the processed
// form.
namespace tarvo::nfe {

using escrita::MsgLimite;

namespace {

using enum TZUReTipoCampo;

// obsCont and obsFisco of infAdic: the attribute exactly as held, its length checked on the
// trimmed text.
template <class TLista>
TNFeXmlWriter::TNosXml GerarObservacoes(TZUReXmlWriter& w, const TLista& lista, const char* tag, const char* idLimite,
                                        const char* descLimite, const char* idCampo, const char* idTexto) {
  // An eleventh item raises the alert once for the list, not once per item, and is still written
  // below.
  if (lista.Count() > 10) w.wAlerta(idLimite, tag, descLimite, MsgLimite(10));
  TNFeXmlWriter::TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const auto& obs = *lista.Items(i);
    auto no = w.Document().CreateElement(tag);
    // Set before the checks, so an empty or overlong name still reaches the XML along with its
    // alert.
    no->SetAttribute("xCampo", obs.xCampo);
    const std::string campo = Trim(obs.xCampo);
    // The two tests exclude each other, so an item gets at most one alert for its name. Exactly 20
    // characters pass, 21 do not.
    if (Utf8Length(campo) > 20) w.wAlerta(idCampo, "xCampo", "Identificação do Campo", MsgTamanhoMaior);
    else if (campo.empty()) w.wAlerta(idCampo, "xCampo", "Identificação do Campo", MsgNenhumValorInformado);
    no->AppendChild(w.AddNode(tcStr, idTexto, "xTexto", 1, 60, 1, obs.xTexto, "Conteúdo do Campo"));
    nos.push_back(std::move(no));
  }
  return nos;
}

}  // namespace

// Both fields must be blank for the group to be left out. With only one filled, the other still
// goes through AddNode as a required field.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarInfIntermed() {
  const TinfIntermed& i = NFe().infIntermed;
  // The version test comes first, so intermediary data held in an older note is left out without
  // an alert.
  if (NFe().infNFe.Versao < 4.00) return nullptr;
  if (Trim(i.CNPJ).empty() && Trim(i.idCadIntTran).empty()) return nullptr;
  auto grupo = Document().CreateElement("infIntermed");
  grupo->AppendChild(AddNode(tcStr, "YB02", "CNPJ", 14, 14, 1, i.CNPJ, "CNPJ do Intermediador da Transação"));
  grupo->AppendChild(AddNode(tcStr, "YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran,
                             "Nome do usuário ou identificação do perfil do vendedor no site do intermediador"));
  return grupo;
}

// The count alone decides presence: one linked payment, even with blank fields, produces the
// group.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarGPgtoVinc() {
  const TgPgtoCollection& pagamentos = NFe().gPgtoVinc.gPgto;
  if (pagamentos.Count() == 0) return nullptr;
  if (pagamentos.Count() > 99) wAlerta("YC02", "gPgto", "Pagamento vinculado", escrita::MsgLimite(99));
  auto grupo = Document().CreateElement("gPgtoVinc");
  for (int i = 0; i < pagamentos.Count(); ++i) {
    const TgPgtoCollectionItem& p = *pagamentos.Items(i);
    auto pgto = Document().CreateElement("gPgto");
    // The number comes from the item, not from the loop index, so whoever fills the collection is
    // responsible for unique, ordered values.
    pgto->SetAttribute("nPag", std::to_string(p.nPag));
    pgto->SetAttribute("idTransacao", p.idTransacao);
    pgto->AppendChild(AddNode(tcEsp, "YC05", "tpMeioPgto", 2, 2, 1, p.tpMeioPgto, "Meio de pagamento"));
    pgto->AppendChild(AddNode(tcStr, "YC06", "CNPJReceb", 14, 14, 1, p.CNPJReceb, "CNPJ do recebedor"));
    pgto->AppendChild(AddNode(tcStr, "YC07", "CNPJBasePSP", 8, 8, 1, p.CNPJBasePSP,
                              "CNPJ base da instituição de pagamento"));
    // The payment is filled before this move; afterwards pgto no longer owns a node and must not
    // be used.
    grupo->AppendChild(std::move(pgto));
  }
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarInfAdic() {
  const TInfAdic& inf = NFe().InfAdic;
  // Any one of the five sources is enough for the group. A new child added to infAdic needs its
  // own test here, or a note holding only that child would lose it.
  if (Trim(inf.infAdFisco).empty() && Trim(inf.infCpl).empty() && inf.obsCont.Count() == 0 &&
      inf.obsFisco.Count() == 0 && inf.procRef.Count() == 0)
    return nullptr;
  auto grupo = Document().CreateElement("infAdic");
  grupo->AppendChild(AddNode(tcStr, "Z02", "infAdFisco", 1, 2000, 0, inf.infAdFisco,
                             "Informações adicionais de interesse do Fisco"));
  grupo->AppendChild(AddNode(tcStr, "Z03", "infCpl", 1, 5000, 0, inf.infCpl,
                             "Informações complementares de interesse do Contribuinte"));
  // The returned vector lives until the loop ends, so its nodes can be moved out one by one. The
  // order of these three loops is the order of the elements in the XML.
  for (auto& no : GerarObsCont()) grupo->AppendChild(std::move(no));
  for (auto& no : GerarObsFisco()) grupo->AppendChild(std::move(no));
  for (auto& no : GerarProcRef()) grupo->AppendChild(std::move(no));
  return grupo;
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarObsCont() {
  // The ids ZO5 and ZO8 carry the letter O, as the layout's field table has them.
  return GerarObservacoes(*this, NFe().InfAdic.obsCont, "obsCont", "Z04", "Observações de interesse do Contribuite",
                          "ZO5", "Z06");
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarObsFisco() {
  return GerarObservacoes(*this, NFe().InfAdic.obsFisco, "obsFisco", "Z07", "Observações de interesse do Fisco",
                          "ZO8", "Z09");
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarProcRef() {
  const TprocRefCollection& processos = NFe().InfAdic.procRef;
  TNosXml nos;
  for (int i = 0; i < processos.Count(); ++i) {
    const TprocRefCollectionItem& p = *processos.Items(i);
    auto no = Document().CreateElement("procRef");
    no->AppendChild(
        AddNode(tcStr, "Z11", "nProc", 1, 60, 1, p.nProc, "Identificador do processo ou ato concessório"));
    no->AppendChild(AddNode(tcStr, "Z12", "indProc", 1, 1, 1, IndicadorProcessoToStr(p.indProc),
                            "Indicador da origem do processo"));
    // taNenhum means that no act type was informed, so the element is omitted rather than written
    // with a placeholder.
    if (p.tpAto != TtpAto::taNenhum)
      no->AppendChild(AddNode(tcStr, "Z13", "tpAto", 2, 2, 0, TpAtoToStr(p.tpAto), "Tipo do Ato Concessório"));
    nos.push_back(std::move(no));
  }
  // Checked after the loop, so this alert follows any raised for the individual items.
  if (processos.Count() > 100) wAlerta("Z10", "procRef", "Observações de interesse do Fisco", MsgLimite(100));
  return nos;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarExporta() {
  const TExporta& e = NFe().exporta;
  static const char* const descUF = "Sigla da UF onde ocorrerá o embarque dos produtos";
  static const char* const descLocal = "Local onde ocorrerá o embarque dos produtos";
  // Layout 3.10 itself counts as new: 2.00 reads UFembarq and xLocEmbarq, while 3.10 and 4.00 read
  // UFSaidaPais and xLocExporta. Values held only in the other pair are ignored.
  const bool antigo = NFe().infNFe.Versao < 3.10;
  const std::string& uf = antigo ? e.UFembarq : e.UFSaidaPais;
  const std::string& local = antigo ? e.xLocEmbarq : e.xLocExporta;
  // The dispatch place does not count here: xLocDespacho filled on its own produces no group.
  if ((Trim(uf) + Trim(local)).empty()) return nullptr;

  const char* tagUF = antigo ? "UFEmbarq" : "UFSaidaPais";
  auto grupo = Document().CreateElement("exporta");
  grupo->AppendChild(AddNode(tcStr, "ZA02", tagUF, 2, 2, 1, uf, descUF));
  // Checks the state code itself, beyond the two-character size given to AddNode. The node is
  // already in the group, so an invalid code is reported and still written.
  if (!ValidarUF(Trim(uf))) wAlerta("ZA02", tagUF, descUF, MsgConteudoInvalido);
  grupo->AppendChild(AddNode(tcStr, "ZA03", antigo ? "xLocEmbarq" : "xLocExporta", 1, 60, 1, local, descLocal));
  if (!antigo)
    grupo->AppendChild(AddNode(tcStr, "ZA04", "xLocDespacho", 1, 60, 0, e.xLocDespacho, "Local de Despacho"));
  return grupo;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCompra() {
  const TCompra& c = NFe().compra;
  // The joined text is empty only when all three trimmed parts are, so one filled field is enough
  // for the group.
  if ((Trim(c.xNEmp) + Trim(c.xPed) + Trim(c.xCont)).empty()) return nullptr;
  auto grupo = Document().CreateElement("compra");
  grupo->AppendChild(AddNode(tcStr, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho"));
  grupo->AppendChild(AddNode(tcStr, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido"));
  grupo->AppendChild(AddNode(tcStr, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato"));
  return grupo;
}

// The totals do not decide presence: a model with only vFor at 100.00 and no harvest, reference,
// daily supplies or deductions yields no group. Once the group exists, the six totals are passed
// as required, zeros included.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarCana() {
  const Tcana& c = NFe().cana;
  if (Trim(c.safra).empty() && Trim(c.ref).empty() && c.fordia.Count() == 0 && c.deduc.Count() == 0)
    return nullptr;
  auto grupo = Document().CreateElement("cana");
  grupo->AppendChild(AddNode(tcStr, "ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra"));
  grupo->AppendChild(AddNode(tcStr, "ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência"));
  // Daily supplies go between the reference and the quantity totals, and deductions between those
  // totals and the values. Moving either loop changes the element order of the document.
  for (auto& no : GerarForDia()) grupo->AppendChild(std::move(no));
  grupo->AppendChild(AddNode(tcDe10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes, "Quantidade Total do Mês"));
  grupo->AppendChild(AddNode(tcDe10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt, "Quantidade Total Anterior"));
  grupo->AppendChild(AddNode(tcDe10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer, "Quantidade Total Geral"));
  for (auto& no : GerarDeduc()) grupo->AppendChild(std::move(no));
  grupo->AppendChild(AddNode(tcDe2, "ZC13", "vFor", 1, 15, 1, c.vFor, "Valor dos Fornecimentos"));
  grupo->AppendChild(AddNode(tcDe2, "ZC14", "vTotDed", 1, 15, 1, c.vTotDed, "Valor Total da Dedução"));
  grupo->AppendChild(AddNode(tcDe2, "ZC15", "vLiqFor", 1, 15, 1, c.vLiqFor, "Valor Líquido dos Fornecimentos"));
  return grupo;
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarForDia() {
  const TForDiaCollection& dias = NFe().cana.fordia;
  // One entry per day of the longest month. Only the count is checked, so repeated days raise
  // nothing here.
  if (dias.Count() > 31) wAlerta("ZC04", "forDia", "Grupo de Fornecimento diário de cana", MsgLimite(31));
  TNosXml nos;
  for (int i = 0; i < dias.Count(); ++i) {
    const TForDiaCollectionItem& d = *dias.Items(i);
    auto no = Document().CreateElement("forDia");
    // Written without zero padding: day 5 becomes "5", not "05".
    no->SetAttribute("dia", std::to_string(d.dia));
    no->AppendChild(AddNode(tcDe10, "ZC06", "qtde", 11, 21, 1, d.qtde, "Quantidade"));
    nos.push_back(std::move(no));
  }
  return nos;
}

// The deductions are written as held; their sum is not compared with vTotDed, which GerarCana
// writes from its own field.
TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarDeduc() {
  const TDeducCollection& deducoes = NFe().cana.deduc;
  if (deducoes.Count() > 10) wAlerta("ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições", MsgLimite(10));
  TNosXml nos;
  for (int i = 0; i < deducoes.Count(); ++i) {
    const TDeducCollectionItem& d = *deducoes.Items(i);
    auto no = Document().CreateElement("deduc");
    no->AppendChild(AddNode(tcStr, "ZC11", "xDed", 1, 60, 1, d.xDed, "Descrição da Dedução"));
    no->AppendChild(AddNode(tcDe2, "ZC12", "vDed", 1, 15, 1, d.vDed, "Valor da Dedução"));
    nos.push_back(std::move(no));
  }
  return nos;
}

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarInfRespTec() {
  const TinfRespTec& r = NFe().infRespTec;
  if (r.CNPJ.empty()) return nullptr;
  auto grupo = Document().CreateElement("infRespTec");
  grupo->AppendChild(AddNodeCNPJ("#82", r.CNPJ, 1058, true));
  grupo->AppendChild(AddNode(tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada"));
  grupo->AppendChild(AddNode(tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de E-mail"));
  grupo->AppendChild(AddNode(tcStr, "#085", "fone", 6, 14, 1, r.fone, "Telefone"));
  // The security code itself never enters the document: only its hash with this note's key.
  // The hash is the issuer's: computed when the note is issued, while a note read and written
  // back (or signed already) keeps the hash it carries, so that it says what it said.
  int id = 0;
  std::string hash;
  // All four conditions are needed to compute a hash. With Emissao off, IdCSRT 1 set in the writer
  // and idCSRT 2 held in the note, the second branch writes 2 with its stored hash.
  if (Opcoes().Emissao && !FpNotaAssinada && IdCSRT != 0 && !CSRT.empty()) {
    id = IdCSRT;
    // Uses the key as it stands at this moment, so FpChaveNFe must already hold this note's final
    // key.
    hash = CalcularHashCSRT(CSRT, FpChaveNFe);
  } else if (r.idCSRT != 0 && !r.hashCSRT.empty()) {
    id = r.idCSRT;
    hash = r.hashCSRT;
  }
  if (id != 0) {
    grupo->AppendChild(AddNode(tcInt, "#086", "idCSRT", 2, 2, 1, id,
                               "Identificador do código de segurança do responsável técnico"));
    grupo->AppendChild(AddNode(tcStr, "#087", "hashCSRT", 28, 28, 1, hash,
                               "Hash do token do código de segurança do responsável técnico"));
  }
  return grupo;
}

// The two forms are alternatives and pesticides win: with at least one defensivo, the transit
// permit is not written even if it is filled.
TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarAgropecuario() {
  const Tagropecuario& a = NFe().agropecuario;
  if (a.defensivo.Count() > 0) {
    auto grupo = Document().CreateElement("agropecuario");
    for (auto& no : GerarDefensivo()) grupo->AppendChild(std::move(no));
    if (a.defensivo.Count() > 20) wAlerta("ZF02", "defensivo", "", MsgLimite(20));
    return grupo;
  }
  const TguiaTransito& g = a.guiaTransito;
  if (g.tpGuia == TtpGuia::tpgNenhum) return nullptr;
  auto grupo = Document().CreateElement("agropecuario");
  // The parent takes ownership and hands back a plain pointer for filling the child. It stays
  // valid while grupo keeps the node.
  TZUReXmlNode* guia = grupo->AppendChild(Document().CreateElement("guiaTransito"));
  guia->AppendChild(AddNode(tcStr, "ZF06", "tpGuia", 0, 1, 1, TpGuiaToStr(g.tpGuia)));
  guia->AppendChild(AddNode(tcStr, "ZF05", "UFGuia", 0, 2, 1, g.UFGuia));
  guia->AppendChild(AddNode(tcStr, "ZF07", "serieGuia", 1, 9, 0, g.serieGuia));
  // The permit number goes as it is held: reading it as a number would lose leading zeros and
  // turn anything else into 0.
  guia->AppendChild(AddNode(tcStr, "ZF08", "nGuia", 1, 9, 1, g.nGuia));
  return grupo;
}

TNFeXmlWriter::TNosXml TNFeXmlWriter::GerarDefensivo() {
  const TdefensivoCollection& lista = NFe().agropecuario.defensivo;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TdefensivoCollectionItem& d = *lista.Items(i);
    auto no = Document().CreateElement("defensivo");
    no->AppendChild(AddNode(tcStr, "ZF03", "nReceituario", 1, 30, 1, d.nReceituario));
    no->AppendChild(AddNode(tcStr, "ZF03a", "CPFRespTec", 11, 11, 1, d.CPFRespTec));
    nos.push_back(std::move(no));
  }
  return nos;
}

namespace {

// The reception time of a protocol. One read from a processed note goes back with the offset
// it came with (none, a numeric one, or "Z" for UTC, whose instant the model holds in local
// time); one the writer builds takes the issuer state's offset from layout 3.10 on.
std::string DataHoraRecebimento(const TProcNFe& prot, int cUF, double versao) {
  // The quoted T is literal, mm is the month and nn the minutes: 2024-03-05T14:07:09.
  const std::string relogio = "yyyy-mm-dd'T'hh:nn:ss";
  // A held offset takes precedence over the layout version and the Id, so this test has to come
  // first.
  if (!prot.dhRecbtoFuso.empty()) return DataHoraComFuso(prot.dhRecbto, prot.dhRecbtoFuso, SiglaDaUF(cUF));
  // An Id marks a protocol that was received. Without a held offset its time goes out bare, even
  // in layout 4.00, instead of gaining an offset it never had.
  if (!prot.Id.empty() || versao < 3.10) return FormatDateTime(relogio, prot.dhRecbto);
  return DateTimeTodhUF(cUF, prot.dhRecbto);
}

}  // namespace

TNFeXmlWriter::TNoXml TNFeXmlWriter::GerarProtNFe() {
  const TProcNFe& p = NFe().procNFe;
  auto prot = Document().CreateElement("protNFe");
  // A protocol read or received keeps its own version; one made here takes the note's.
  const bool versaoRecebida = p.Versao.size() == 4 && IsAllDigits(p.Versao.substr(0, 1)) && p.Versao[1] == '.' &&
                              IsAllDigits(p.Versao.substr(2));
  prot->SetAttribute("versao", versaoRecebida ? p.Versao : FormatFloatFixed(NFe().infNFe.Versao, 2));
  TZUReXmlNode* inf = prot->AppendChild(Document().CreateElement("infProt"));
  // A protocol read with the note keeps what the authorizer wrote: its Id, its message and the
  // offset of its time, so that the processed note is written back as it was received.
  if (!p.Id.empty()) inf->SetAttribute("Id", p.Id);
  // Appends to infProt in call order and bypasses AddNode, so no size check or alert applies, and
  // an empty value still gets its element.
  auto filho = [&](const char* tag, const std::string& valor) { inf->AddChild(tag)->SetContent(valor); };
  filho("tpAmb", TipoAmbienteToStr(p.tpAmb));
  filho("verAplic", p.verAplic);
  filho("chNFe", p.chNFe);
  filho("dhRecbto", DataHoraRecebimento(p, NFe().Ide.cUF, NFe().infNFe.Versao));
  filho("nProt", p.nProt);
  filho("digVal", p.digVal);
  filho("cStat", std::to_string(p.cStat));
  filho("xMotivo", p.xMotivo);
  // Either field brings in both elements: a message text with code 0 is written with cMsg "0".
  if (p.cMsg != 0 || !p.xMsg.empty()) {
    filho("cMsg", std::to_string(p.cMsg));
    filho("xMsg", p.xMsg);
  }
  return prot;
}

}  // namespace tarvo::nfe
