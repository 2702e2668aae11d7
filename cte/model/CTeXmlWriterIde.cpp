// Identification, complement, issuer and parties of the CT-e writer.

#include "cte/model/CTeXmlWriter.h"

#include "cte/model/CTeXmlEscrita.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo::cte {

using escrita::Data;
using escrita::kCodigoPaisBrasil;

namespace {

using T = TZUReTipoCampo;
using TNoXml = TCTeXmlWriter::TNoXml;
using TNosXml = TCTeXmlWriter::TNosXml;

// GerarToma puts this text in place of the taker's name for a simplified CT-e when
// RegrasDeEmissao() holds; the parties built by GerarParte get their name through NomeParte
// instead. Its 57 characters fit the 60 that xNome may have, so a longer wording would break the
// field's limit.
constexpr const char* kTomadorHomologacao = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// Text made of blanks counts as empty, so a field holding just spaces does not bring an optional
// group into the document.
bool Vazio(const std::string& s) { return Trim(s).empty(); }

// A party of a document without a country is Brazilian; the model keeps the country written.
// A document read without one is written back without one.
void CompletarPais(TEndereco& e, bool Lido) {
  // The address is changed in the model itself, by reference, and stays changed after the writing.
  // Just the value 0 is replaced: a foreign country code is kept, and with Lido true even 0
  // remains, which is why the callers ask PaisDoEndereco for the country and not cPais.
  if (e.cPais == 0 && !Lido) e.cPais = kCodigoPaisBrasil;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Identification

TNoXml TCTeXmlWriter::GerarIde() {
  // The elements leave in the order of the calls below, and the layout fixes that order as a
  // sequence. A new field must therefore go at its place in the layout, not at the end of the
  // method. The four flags pick the fields that differ by document model; the subgroups come from
  // their own Gerar methods, which return null or an empty list when there is nothing to write.
  const TIde& ide = FCTe->ide;
  const bool cte = ModeloDF == TModeloCTe::moCTe;
  const bool os = ModeloDF == TModeloCTe::moCTeOS;
  const bool gtve = ModeloDF == TModeloCTe::moGTVe;
  const bool simp = ModeloDF == TModeloCTe::moCTeSimp;
  TNoXml no = CreateElement("ide");
  TZUReXmlNode& e = *no;

  // The field is attached before the code is checked, so an invalid municipality still reaches the
  // XML and the alert merely reports it. Checking is a parameter apart from the occurrences
  // because the route of a CT-e OS is optional and goes unchecked.
  auto municipio = [&](const char* id, const char* tag, int codigo, int ocorrencias, bool conferir,
                       const char* descricao) {
    Anexar(e, AddNode(T::tcInt, id, tag, 7, 7, ocorrencias, codigo, descricao));
    if (conferir && !ValidarMunicipio(codigo)) wAlerta(id, tag, descricao, MsgConteudoInvalido);
  };
  // Works as municipio does, for the two-letter state: first the field, then the alert if conferir
  // asks for the check.
  auto uf = [&](const char* id, const char* tag, const std::string& sigla, int ocorrencias, bool conferir) {
    Anexar(e, AddNode(T::tcStr, id, tag, 2, 2, ocorrencias, sigla, "Sigla da UF"));
    if (conferir && !ValidarUF(sigla)) wAlerta(id, tag, "Sigla da UF", MsgConteudoInvalido);
  };
  // From 3.00 on with the state's offset; the layout 2.00 knows no offset.
  auto dataHora = [&](const char* id, const char* tag, TDateTime dh, const char* descricao) {
    // The sizes follow from the format: date, T and time take 10 + 1 + 8 = 19 characters, and an
    // offset such as -03:00 adds 6, giving 25. Size, type and conversion must change together, or
    // the length check would not suit the text.
    if (APartirDe300())
      Anexar(e, AddNode(T::tcStr, id, tag, 25, 25, 1, DataHoraUTC(dh), descricao));
    else
      Anexar(e, AddNode(T::tcDatHor, id, tag, 19, 19, 1, Data(dh), descricao));
  };

  // This is the numeric code of the state, not its letters, hence ValidarCodigoUF here and
  // ValidarUF inside the uf helper.
  Anexar(e, AddNode(T::tcInt, "#005", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF"));
  if (!ValidarCodigoUF(ide.cUF)) wAlerta("#005", "cUF", "Código IBGE da UF", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcInt, "#006", "cCT", 8, 8, 1, ide.cCT, "Código do Documento Fiscal"));
  Anexar(e, AddNode(T::tcInt, "#007", "CFOP", 4, 4, 1, ide.CFOP, "CFOP"));
  Anexar(e, AddNode(T::tcStr, "#008", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação"));
  // The form of payment exists just below 3.00; later layouts have no such element at this place,
  // so the model's value is then left out.
  if (!APartirDe300())
    Anexar(e, AddNode(T::tcStr, "#009", "forPag", 1, 1, 1, ForPagToStr(ide.forPag),
                      "Indicador da forma de pagamento"));
  // The element takes ide.modelo while the model branches of this method go by ModeloDF. The two
  // have to agree, or the document would declare one model and carry the fields of another.
  Anexar(e, AddNode(T::tcInt, "#010", "mod", 2, 2, 1, ide.modelo));
  Anexar(e, AddNode(T::tcInt, "#011", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal"));
  Anexar(e, AddNode(T::tcInt, "#012", "nCT", 1, 9, 1, ide.nCT, "Numero do Documento Fiscal"));
  dataHora("#013", "dhEmi", ide.dhEmi, "Data de emissão");
  Anexar(e, AddNode(T::tcStr, "#014", "tpImp", 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
                    "Formato de Impressão do Documento Auxiliar"));
  Anexar(e, AddNode(T::tcStr, "#015", "tpEmis", 1, 1, 1, TpEmisToStr(ide.tpEmis), "Tipo de Emissão"));
  Anexar(e, AddNode(T::tcInt, "#016", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador"));
  Anexar(e, AddNode(T::tcStr, "#017", "tpAmb", 1, 1, 1, TpAmbToStr(ide.tpAmb), "Identificação do Ambiente"));
  Anexar(e, AddNode(T::tcStr, "#018", "tpCTe", 1, 1, 1, TpCTeToStr(ide.tpCTe), "Tipo do Conhecimento"));
  // The GTV-e has no emission process element; the other models require it.
  if (!gtve)
    Anexar(e, AddNode(T::tcStr, "#019", "procEmi", 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
                      "Processo de emissão do DF-e"));
  Anexar(e, AddNode(T::tcStr, "#020", "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão"));
  // Written just for "yes". For "no" the element is left out altogether, so a reader has to take
  // its absence as "no".
  if (cte && APartirDe300() && ide.indGlobalizado == TIndicador::tiSim)
    Anexar(e, AddNode(T::tcStr, "#020", "indGlobalizado", 1, 1, 1, IndicadorToStr(ide.indGlobalizado),
                      "Indicador de CT-e Globalizado"));
  // The key is reduced to its digits once, and the same text is both written and checked, so a key
  // typed with separators passes. If no digit remains the field counts as not given and raises no
  // invalid-content alert.
  if (!APartirDe300()) {
    const char* descricao = "Chave de acesso do CT-e referenciado";
    const std::string chave = OnlyNumbers(ide.refCTe);
    Anexar(e, AddNode(T::tcEsp, "#021", "refCTE", 44, 44, 0, chave, descricao));
    if (!chave.empty() && !ValidarChave(chave)) wAlerta("#021", "refCTE", descricao, MsgConteudoInvalido);
  }
  municipio("#022", "cMunEnv", ide.cMunEnv, 1, true, "Código do Município onde o CT-e está sendo emitido");
  Anexar(e, AddNode(T::tcStr, "#023", "xMunEnv", 2, 60, 1, ide.xMunEnv, "Nome do município"));
  uf("#024", "UFEnv", ide.UFEnv, 1, true);
  Anexar(e, AddNode(T::tcStr, "#025", "modal", 2, 2, 1, ModalToStr(ide.modal), "Tipo de Modal"));
  Anexar(e, AddNode(T::tcStr, "#026", "tpServ", 1, 1, 1, TpServToStr(ide.tpServ), "Tipo do Serviço"));
  // The same element has two places in the sequence: here, before the route, for a CT-e OS, and
  // after the pickup fields for a CT-e or GTV-e. The two conditions exclude each other, so it is
  // not written twice. A simplified CT-e carries it in the toma group, see GerarToma.
  if (os && APartirDe300())
    Anexar(e, AddNode(T::tcStr, "#027", "indIEToma", 1, 1, 1, indIEDestToStr(ide.indIEToma),
                      "Indicador de I.E. do tomador"));
  if (cte || os) {
    // The route is required of a CT-e and optional for a CT-e OS, which is not checked.
    const int occ = cte ? 1 : 0;
    const char* descricaoMun = "Código do Município onde o CT-e está sendo emitido";
    municipio("#028", "cMunIni", ide.cMunIni, occ, cte, descricaoMun);
    Anexar(e, AddNode(T::tcStr, "#029", "xMunIni", 2, 60, occ, ide.xMunIni, "Nome do município"));
    uf("#030", "UFIni", ide.UFIni, occ, cte);
    municipio("#031", "cMunFim", ide.cMunFim, occ, cte, descricaoMun);
    Anexar(e, AddNode(T::tcStr, "#032", "xMunFim", 2, 60, occ, ide.xMunFim, "Nome do município"));
    uf("#033", "UFFim", ide.UFFim, occ, cte);
  } else if (simp) {
    // A simplified CT-e names the states at both ends but no municipality, and both are required
    // and checked. The GTV-e enters neither branch and has no route here.
    uf("#028", "UFIni", ide.UFIni, 1, true);
    uf("#029", "UFFim", ide.UFFim, 1, true);
  }
  if (cte || simp) {
    Anexar(e, AddNode(T::tcStr, "#034", "retira", 1, 1, 1, TpRetiraToStr(ide.retira), "Recebedor retira na Filial?"));
    Anexar(e, AddNode(T::tcStr, "#035", "xDetRetira", 1, 160, 0, ide.xDetRetira, "Detalhes da Retirada"));
  }
  if ((cte || gtve) && APartirDe300())
    Anexar(e, AddNode(T::tcStr, "#036", "indIEToma", 1, 1, 1, indIEDestToStr(ide.indIEToma),
                      "Indicador de I.E. do tomador"));
  // Departure and arrival go straight to DataHoraUTC and not through the dataHora helper, so they
  // have the 25-character form with offset whatever the layout version.
  if (gtve) {
    Anexar(e, AddNode(T::tcStr, "#037", "dhSaidaOrig", 25, 25, 1, DataHoraUTC(ide.dhSaidaOrig), "Data de emissão"));
    Anexar(e, AddNode(T::tcStr, "#038", "dhChegadaDest", 25, 25, 1, DataHoraUTC(ide.dhChegadaDest),
                      "Data de emissão"));
  }
  // Both takers are asked for in turn and each decides for itself. A name in toma4 makes
  // GerarToma03 return null and leaves the third party's group; with IE and name of toma4 both
  // blank, GerarToma4 returns null and the role code alone is written.
  if (cte || gtve) {
    Anexar(e, GerarToma03());
    Anexar(e, GerarToma4());
  }
  if (os) Anexar(e, GerarInfPercurso());
  // The layout of 4.00 with NT 2026.004 takes the contingency data for the offline contingency
  // (2) where it took them for FS-DA (5), which it no longer receives.
  if (ide.tpEmis == TZUReTipoEmissao::teFSDA || (Versao400() && ide.tpEmis == TZUReTipoEmissao::teContingencia)) {
    // In contingency both fields are required, and the reason needs at least 15 characters. Below
    // 4.00 the offline contingency does not come here but falls to the next branch, where data
    // that was filled in is reported.
    dataHora("#057", "dhCont", ide.dhCont, "Data e Hora da entrada em contingência");
    Anexar(e, AddNode(T::tcStr, "#058", "xJust", 15, 256, 1, ide.xJust, "Justificativa da entrada em contingência"));
  } else if (ide.dhCont != 0 || !Vazio(ide.xJust)) {
    // Contingency data in the model does not change the emission type: the document goes out
    // without it and the user is told. A date of 0 together with a blank reason counts as not
    // filled and raises nothing.
    wAlerta("#057", "dhCont", "Data e Hora da entrada em contingência",
            "Contingência informada não gerada: o tipo de emissão é " + TpEmisToStr(ide.tpEmis));
  }
  // The decision is left to the group itself, which is null unless there is a reduction to
  // declare.
  Anexar(e, GerarGCompraGov());
  // These fields close ide in the 4.00 layout and do not exist for the GTV-e. The payment type is
  // optional, and the two groups after it are dropped on their own when they have no keys.
  if (Versao400() && !gtve) {
    Anexar(e, AddNode(T::tcStr, "#059", "tpPagAnt", 1, 1, 0, tpPagAntToStr(ide.tpPagAnt),
                      "Tipo Pagamento ou Pagamento Antecipado"));
    Anexar(e, GerarGPagAntecipado());
    Anexar(e, GerarGMultaJuros());
  }
  return no;
}

// Gathers the keys of the advance payments in a single group, one chDFePagAnt per list entry. An
// empty list gives null before any node is created, so no empty element can appear.
TNoXml TCTeXmlWriter::GerarGPagAntecipado() {
  const TgPagAntecipadoCollection& lista = FCTe->ide.gPagAntecipado;
  if (lista.Count() == 0) return nullptr;
  TNoXml no = CreateElement("gPagAntecipado");
  for (int i = 0; i < lista.Count(); ++i)
    Anexar(*no, GerarChave("#061", "chDFePagAnt", lista.Items(i)->chDFePagAnt,
                           "Chave de acesso do CTe de antecipação de pagamento"));
  // The limit is looked at after the loop and cuts nothing: with 100 entries all 100 keys are in
  // the group, and the alert is what tells that the layout takes 99.
  AlertaLimite(lista.Count(), 99, "#060", "gPagAntecipado", "Grupo de antecipação de pagamento");
  return no;
}

// The referenced key alone decides whether the group exists; blank means there is no fine or
// interest to charge.
TNoXml TCTeXmlWriter::GerarGMultaJuros() {
  const TgMultaJuros& g = FCTe->ide.gMultaJuros;
  if (Vazio(g.chCTeRef)) return nullptr;
  TNoXml no = CreateElement("gMultaJuros");
  Anexar(*no, GerarChave("#063", "chCTeRef", g.chCTeRef, "Chave de acesso do CTe Referenciado para cobrar multa e juros"));
  return no;
}

// Writes the taker as a role code, for when the taker is one of the parties already in the
// document. A name in toma4 means a third party, whose group replaces this one. The group's tag
// depends on layout and model: toma03 below 3.00, then toma for a GTV-e and toma3 for the others;
// the version is tested first.
TNoXml TCTeXmlWriter::GerarToma03() {
  const TIde& ide = FCTe->ide;
  if (!Vazio(ide.toma4.xNome)) return nullptr;
  const char* grupo = !APartirDe300() ? "toma03" : ModeloDF == TModeloCTe::moGTVe ? "toma" : "toma3";
  TNoXml no = CreateElement(grupo);
  Anexar(*no, AddNode(T::tcStr, "#036", "toma", 1, 1, 1, TomadorToStr(ide.toma03.Toma), "Tomador do Serviço"));
  return no;
}

// Writes a taker who is not one of the other parties, with full identification and address. Either
// a state registration or a name is enough to bring in the group; a document number alone is not.
// The model is taken by non-const reference because CompletarPais may fill in its country.
TNoXml TCTeXmlWriter::GerarToma4() {
  TToma4& t = FCTe->ide.toma4;
  if (Vazio(t.IE) && Vazio(t.xNome)) return nullptr;
  CompletarPais(t.enderToma, DocumentoLido());
  TNoXml no = CreateElement(ModeloDF == TModeloCTe::moGTVe ? "tomaTerceiro" : "toma4");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#038", "toma", 1, 1, 1, TomadorToStr(t.toma), "Tomador do Serviço"));
  // The country chooses the kind of document number, so CompletarPais has to run before this line.
  Anexar(e, GerarDocumentoParte("#039", "#040", t.CNPJCPF, PaisDoEndereco(t.enderToma)));
  Anexar(e, GerarCampoIE(t.IE, t.enderToma.UF));
  Anexar(e, AddNode(T::tcStr, "#042", "xNome", 2, 60, 1, t.xNome, "Razão social ou Nome"));
  Anexar(e, AddNode(T::tcStr, "#043", "xFant", 2, 60, 0, t.xFant, "Nome fantasia"));
  Anexar(e, GerarFone("#044", t.fone));
  Anexar(e, GerarGrupoEndereco("enderToma", t.enderToma));
  Anexar(e, AddNode(T::tcStr, "#056", "email", 1, 60, 0, t.email, "Endereço de E-mail"));
  return no;
}

// Returns a list of sibling nodes and not one group, as infPercurso repeats once per state
// crossed. No states gives an empty list, and nothing is attached to ide.
TNosXml TCTeXmlWriter::GerarInfPercurso() {
  const TinfPercursoCollection& lista = FCTe->ide.infPercurso;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    TNoXml no = CreateElement("infPercurso");
    Anexar(*no, AddNode(T::tcStr, "#024", "UFPer", 2, 2, 1, lista.Items(i)->UFPer, "Sigla da UF do percurso do veículo"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 10, "#023", "infPercurso", "");
  return nos;
}

// The reduction percentage alone decides: zero or a negative value gives null, even if the kind of
// entity or earlier keys are filled in.
TNoXml TCTeXmlWriter::GerarGCompraGov() {
  const TgCompraGovReduzido& g = FCTe->ide.gCompraGov;
  if (!(g.pRedutor > 0)) return nullptr;
  TNoXml no = CreateElement("gCompraGov");
  Anexar(*no, AddNode(T::tcStr, "B32", "tpEnteGov", 1, 1, 1, tpEnteGovToStr(g.tpEnteGov), "Tipo de Ente governamental"));
  Anexar(*no, AddNode(T::tcDe4, "B33", "pRedutor", 1, 7, 1, g.pRedutor,
                      "Percentual de redução de aliquota em compra governamental"));
  // Required by the layout although the group's description leaves it out.
  Anexar(*no, AddNode(T::tcStr, "B34", "tpOperGov", 1, 1, 1, tpOperGovToStr(g.tpOperGov),
                      "Tipo de operação com o ente governamental"));
  // The occurrence of 1 applies to each key in the list, not to the list as a whole: with no
  // earlier documents the loop writes no refDFeAnt and nothing is demanded.
  for (const std::string& chave : g.refDFeAnt)
    Anexar(*no, AddNode(T::tcStr, "B35", "refDFeAnt", 44, 44, 1, chave, "Chave de acesso do documento fiscal anterior"));
  AlertaLimite(static_cast<int>(g.refDFeAnt.size()), 99, "B35", "refDFeAnt", "Chave de acesso do documento fiscal anterior");
  return no;
}

// ---------------------------------------------------------------------------------------------
// Complement

TNoXml TCTeXmlWriter::GerarCompl() {
  // Decides first whether there is anything to say, then builds the group. The flags are used in
  // both halves, so a field added below must also enter the test for emptiness, or a complement
  // holding just that field would be lost.
  const TCompl& c = FCTe->Compl;
  const bool cte = ModeloDF == TModeloCTe::moCTe;
  const bool simp = ModeloDF == TModeloCTe::moCTeSimp;
  const bool gtve = ModeloDF == TModeloCTe::moGTVe;
  // Which parts exist by model: the flow for all but the GTV-e, the delivery for the CT-e alone,
  // and the issuing employee for all but the simplified CT-e.
  const bool comFluxo = !gtve;
  const bool comEntrega = cte;
  const bool comEmissor = !simp;

  const bool fluxoVazio = Vazio(c.fluxo.xOrig) && Vazio(c.fluxo.xDest) && Vazio(c.fluxo.xRota) &&
                          c.fluxo.pass.Count() == 0;
  // Delivery counts as empty when either the date kind or the hour kind is missing. This has to
  // match the test at the top of GerarEntrega, or an empty compl could be created.
  const bool entregaVazia = c.Entrega.TipoData == TcteTipoDataPeriodo::tdNaoInformado ||
                            c.Entrega.TipoHora == TcteTipoHorarioIntervalo::thNaoInformado;
  // A part the model does not write counts as empty whatever it holds. A GTV-e with nothing but a
  // filled flow thus has no complement: comFluxo is false, its term is true, and the method
  // returns null.
  const bool vazio = Vazio(c.xCaracAd) && Vazio(c.xCaracSer) && (!comEmissor || Vazio(c.xEmi)) &&
                     (!comFluxo || fluxoVazio) && (!comEntrega || entregaVazia) &&
                     (!cte || (Vazio(c.origCalc) && Vazio(c.destCalc))) && Vazio(c.xObs) &&
                     c.ObsCont.Count() == 0 && c.ObsFisco.Count() == 0;
  if (vazio) return nullptr;

  TNoXml no = CreateElement("compl");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#060", "xCaracAd", 1, 15, 0, c.xCaracAd, "Caracteristica adicional do transporte"));
  Anexar(e, AddNode(T::tcStr, "#061", "xCaracSer", 1, 30, 0, c.xCaracSer, "Caracteristica adicional do serviço"));
  if (comEmissor) Anexar(e, AddNode(T::tcStr, "#062", "xEmi", 1, 20, 0, c.xEmi, "Funcionário emissor do CTe"));
  if (comFluxo) Anexar(e, GerarFluxo());
  if (comEntrega) Anexar(e, GerarEntrega());
  if (cte) {
    Anexar(e, AddNode(T::tcStr, "#063", "origCalc", 2, 40, 0, c.origCalc,
                      "Município origem para efeito de cálculo do frete"));
    Anexar(e, AddNode(T::tcStr, "#064", "destCalc", 2, 40, 0, c.destCalc,
                      "Município destino para efeito de cálculo do frete"));
  }
  Anexar(e, AddNode(T::tcStr, cte ? "#065" : "#063", "xObs", 1, 2000, 0, c.xObs, "Observações Gerais"));
  Anexar(e, GerarObsCont());
  Anexar(e, GerarObsFisco());
  return no;
}

// Repeats the condition behind fluxoVazio in GerarCompl; the two must be changed together. One
// passage without origin, destination or route is enough to write the group.
TNoXml TCTeXmlWriter::GerarFluxo() {
  const TFluxo& f = FCTe->Compl.fluxo;
  if (Vazio(f.xOrig) && Vazio(f.xDest) && Vazio(f.xRota) && f.pass.Count() == 0) return nullptr;
  TNoXml no = CreateElement("fluxo");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#064", "xOrig", 1, 60, 0, f.xOrig, "Sigla ou código interno de Origem"));
  // The passages stand between origin and destination, the order in which the layout expects them.
  Anexar(e, GerarPass());
  Anexar(e, AddNode(T::tcStr, "#067", "xDest", 1, 60, 0, f.xDest, "Sigla ou código interno do Destino"));
  Anexar(e, AddNode(T::tcStr, "#068", "xRota", 1, 10, 0, f.xRota, "Código da Rota de Entrega"));
  return no;
}

TNosXml TCTeXmlWriter::GerarPass() {
  const TPassCollection& lista = FCTe->Compl.fluxo.pass;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    TNoXml no = CreateElement("pass");
    Anexar(*no, AddNode(T::tcStr, "#066", "xPass", 1, 15, 1, lista.Items(i)->xPass,
                        "Sigla ou código interno da Passagem"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 990, "#065", "pass", "");
  return nos;
}

// Date and hour come as a pair: a delivery with a date but no hour kind returns null, and so does
// the reverse. Past this test each switch builds one node, and the "not informed" cases merely
// keep the switches complete over their enumerations.
TNoXml TCTeXmlWriter::GerarEntrega() {
  const TEntrega& en = FCTe->Compl.Entrega;
  if (en.TipoData == TcteTipoDataPeriodo::tdNaoInformado || en.TipoHora == TcteTipoHorarioIntervalo::thNaoInformado)
    return nullptr;
  const char* descricaoPer = "Tipo de data/período programado para entrega";
  const char* descricaoHor = "Tipo de hora para entrega";
  TNoXml no = CreateElement("Entrega");

  TNoXml data;
  switch (en.TipoData) {
    case TcteTipoDataPeriodo::tdSemData:
      data = CreateElement("semData");
      // The code written comes from the chosen substructure, not from TipoData, which just selects
      // the element. Whoever fills the model must set both alike; the same holds for the other
      // kinds and for the hours.
      Anexar(*data, AddNode(T::tcStr, "#071", "tpPer", 1, 1, 1, TpDataPeriodoToStr(en.semData.tpPer), descricaoPer));
      break;
    // On, until and from a date share one element with one date. What tells them apart in the XML
    // is tpPer.
    case TcteTipoDataPeriodo::tdNaData:
    case TcteTipoDataPeriodo::tdAteData:
    case TcteTipoDataPeriodo::tdApartirData:
      data = CreateElement("comData");
      Anexar(*data, AddNode(T::tcStr, "#073", "tpPer", 1, 1, 1, TpDataPeriodoToStr(en.comData.tpPer), descricaoPer));
      Anexar(*data, AddNode(T::tcDat, "#074", "dProg", 10, 10, 1, Data(en.comData.dProg), "Data programada"));
      break;
    case TcteTipoDataPeriodo::tdNoPeriodo:
      data = CreateElement("noPeriodo");
      Anexar(*data, AddNode(T::tcStr, "#076", "tpPer", 1, 1, 1, TpDataPeriodoToStr(en.noPeriodo.tpPer), descricaoPer));
      Anexar(*data, AddNode(T::tcDat, "#077", "dIni", 10, 10, 1, Data(en.noPeriodo.dIni), "Data inicial"));
      Anexar(*data, AddNode(T::tcDat, "#078", "dFim", 10, 10, 1, Data(en.noPeriodo.dFim), "Data final"));
      break;
    case TcteTipoDataPeriodo::tdNaoInformado:
      break;
  }
  // The date node must be attached before the hour node is, as the layout puts the date choice
  // first.
  Anexar(*no, std::move(data));

  TNoXml hora;
  switch (en.TipoHora) {
    case TcteTipoHorarioIntervalo::thSemHorario:
      hora = CreateElement("semHora");
      Anexar(*hora, AddNode(T::tcStr, "#080", "tpHor", 1, 1, 1, TpHorarioIntervaloToStr(en.semHora.tpHor), descricaoHor));
      break;
    // As with the dates, three kinds share comHora and differ by tpHor; an interval needs two
    // hours and has its own element, noInter.
    case TcteTipoHorarioIntervalo::thNoHorario:
    case TcteTipoHorarioIntervalo::thAteHorario:
    case TcteTipoHorarioIntervalo::thApartirHorario:
      hora = CreateElement("comHora");
      Anexar(*hora, AddNode(T::tcStr, "#082", "tpHor", 1, 1, 1, TpHorarioIntervaloToStr(en.comHora.tpHor), descricaoHor));
      Anexar(*hora, AddNode(T::tcHor, "#083", "hProg", 8, 8, 1, Data(en.comHora.hProg), "Hora programada"));
      break;
    case TcteTipoHorarioIntervalo::thNoIntervalo:
      hora = CreateElement("noInter");
      Anexar(*hora, AddNode(T::tcStr, "#085", "tpHor", 1, 1, 1, TpHorarioIntervaloToStr(en.noInter.tpHor), descricaoHor));
      Anexar(*hora, AddNode(T::tcHor, "#086", "hIni", 8, 8, 1, Data(en.noInter.hIni), "Hora inicial"));
      Anexar(*hora, AddNode(T::tcHor, "#087", "hFim", 8, 8, 1, Data(en.noInter.hFim), "Hora final"));
      break;
    case TcteTipoHorarioIntervalo::thNaoInformado:
      break;
  }
  Anexar(*no, std::move(hora));
  return no;
}

TNosXml TCTeXmlWriter::GerarObsCont() {
  return GerarObservacoes("ObsCont", FCTe->Compl.ObsCont, "Observações de interesse do Contribuite");
}

TNosXml TCTeXmlWriter::GerarObsFisco() {
  return GerarObservacoes("ObsFisco", FCTe->Compl.ObsFisco, "Observações de interesse do Fisco");
}

// The field name is an attribute, kept as held; its rule is checked here because attributes do
// not pass through the field writer.
TNosXml TCTeXmlWriter::GerarObservacoes(const std::string& Grupo, const TObsContCollection& Lista,
                                        const std::string& Descricao) {
  // Serves both ObsCont and ObsFisco, which differ in tag and description. An entry with a bad
  // field name raises an alert but is still written, so the number of nodes returned equals the
  // number of entries.
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TObsContCollectionItem& item = *Lista.Items(i);
    // The trimmed copy is for checking alone. Length is counted in characters and not bytes:
    // "OBSERVAÇÃO" counts as 10 although it takes 12 bytes in UTF-8, so accents do not use up the
    // limit of 20.
    const std::string campo = Trim(item.xCampo);
    if (campo.empty())
      wAlerta("ZO5", "xCampo", "Identificação do Campo", MsgNenhumValorInformado);
    else if (Utf8Length(campo) > 20)
      wAlerta("ZO5", "xCampo", "Identificação do Campo", MsgTamanhoMaior);
    TNoXml no = CreateElement(Grupo);
    no->SetAttribute("xCampo", item.xCampo);
    Anexar(*no, AddNode(T::tcStr, "Z06", "xTexto", 1, 160, 1, item.xTexto, "Conteúdo do Campo"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 10, "F01", Grupo, Descricao);
  return nos;
}

// ---------------------------------------------------------------------------------------------
// Issuer and parties

TNoXml TCTeXmlWriter::GerarEmit() {
  // The issuer is required, so unlike the other parties there is no test for emptiness and the
  // node is returned in every case.
  const TEmit& emit = FCTe->emit;
  TNoXml no = CreateElement("emit");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJ("#098", emit.CNPJ, kCodigoPaisBrasil, true));
  Anexar(e, AddNode(T::tcStr, "#099", "IE", 2, 14, 1, OnlyNumbers(emit.IE), "Inscrição Estadual"));
  // The element carries digits only, but the check receives the registration as held, together
  // with the state, because the check-digit rule differs from state to state.
  if (Opcoes().ValidarInscricoes && !ValidarIE(emit.IE, emit.enderEmit.UF))
    wAlerta("#099", "IE", "Inscrição Estadual", MsgConteudoInvalido);
  if (ModeloDF == TModeloCTe::moCTe && APartirDe300())
    Anexar(e, AddNode(T::tcStr, "#100", "IEST", 2, 14, 0, OnlyNumbers(emit.IEST),
                      "Inscrição Estadual do Substituto tributário"));
  Anexar(e, AddNode(T::tcStr, "#101", "xNome", 2, 60, 1, emit.xNome, "Razão social ou Nome"));
  Anexar(e, AddNode(T::tcStr, "#102", "xFant", 2, 60, 0, emit.xFant, "Nome fantasia"));
  Anexar(e, GerarEnderEmit());
  // The tax regime code was optional before 4.00 and is required from there: the occurrence goes
  // from 0 to 1. The GTV-e does not have it.
  if (ModeloDF != TModeloCTe::moGTVe)
    Anexar(e, AddNode(T::tcStr, "#103", "CRT", 1, 1, Versao400() ? 1 : 0, CRTCTeToStr(emit.CRT),
                      "Código do Regime Tributário"));
  if (Versao400() && ModeloDF != TModeloCTe::moGTVe) {
    Anexar(e, AddNode(T::tcStr, "#104", "ISUFEmit", 8, 9, 0, emit.ISUFEmit, "Inscrição do emitente na Suframa"));
    // The SUFRAMA registration is optional, so it is checked just when filled; without that test
    // an issuer who has none could be reported.
    if (Opcoes().ValidarInscricoes && !Vazio(emit.ISUFEmit) && !ValidarSUFRAMA(emit.ISUFEmit))
      wAlerta("#104", "ISUFEmit", "Inscrição do emitente na Suframa", MsgConteudoInvalido);
    Anexar(e, AddNode(T::tcStr, "#105", "tpRegimeIBSCBS", 1, 1, 0, tpRegimeIBSCBSToStr(emit.tpRegimeIBSCBS),
                      "Tipo de Regime de Apuração do IBS e da CBS"));
  }
  return no;
}

TNoXml TCTeXmlWriter::GerarEnderEmit() { return GerarEnderecoNacional("enderEmit", FCTe->emit.enderEmit, "C15"); }

// For a Brazilian party the number may be a CNPJ or a CPF. For a foreign one the number held is
// ignored and the CNPJ element is filled with zeros, so the caller must pass a country already
// resolved: an unresolved 0 would be treated as foreign.
TNoXml TCTeXmlWriter::GerarDocumentoParte(const std::string& IdCNPJ, const std::string& IdCPF,
                                          const std::string& CNPJCPF, int cPais) {
  if (cPais == kCodigoPaisBrasil) return AddNodeCNPJCPF(IdCNPJ, IdCPF, CNPJCPF, true, true);
  return AddNode(T::tcStr, IdCNPJ, "CNPJ", 14, 14, 1, "00000000000000", "CNPJ(MF)");
}

// Common writer of sender, dispatcher, receiver and recipient. The members of TParteCTe refer to
// the caller's model, so the country completed and the name replaced here stay in the document
// being written. A party with neither number nor name returns null before any of that happens.
TNoXml TCTeXmlWriter::GerarParte(const std::string& Grupo, const std::string& GrupoEndereco,
                                 const TParteCTe& Parte) {
  if (Vazio(Parte.CNPJCPF) && Vazio(Parte.xNome)) return nullptr;
  CompletarPais(Parte.Endereco, DocumentoLido());
  TNoXml no = CreateElement(Grupo);
  TZUReXmlNode& e = *no;
  Anexar(e, GerarDocumentoParte("#039", "#040", Parte.CNPJCPF, PaisDoEndereco(Parte.Endereco)));
  Anexar(e, GerarCampoIE(Parte.IE, Parte.Endereco.UF));
  // What the program issues says the homologation name: the model keeps it, so a second writing of
  // the signed document says the same.
  Parte.xNome = NomeParte(Parte.xNome);
  Anexar(e, AddNode(T::tcStr, "#042", "xNome", 2, 60, 1, Parte.xNome, "Razão social ou Nome"));
  // A null pointer means that this role has no such element at all, which differs from an empty
  // string, an optional field left blank. ISUF below works the same way.
  if (Parte.xFant) Anexar(e, AddNode(T::tcStr, "#117", "xFant", 2, 60, 0, *Parte.xFant, "Nome fantasia"));
  Anexar(e, GerarFone("#044", Parte.fone));
  if (Parte.ISUF) {
    Anexar(e, AddNode(T::tcStr, "#184", "ISUF", 8, 9, 0, *Parte.ISUF, "Inscrição na SUFRAMA"));
    if (Opcoes().ValidarInscricoes && !Vazio(*Parte.ISUF) && !ValidarSUFRAMA(*Parte.ISUF))
      wAlerta("#184", "ISUF", "Inscrição na SUFRAMA", MsgConteudoInvalido);
  }
  Anexar(e, GerarGrupoEndereco(GrupoEndereco, Parte.Endereco));
  Anexar(e, AddNode(T::tcStr, "#056", "email", 1, 60, 0, Parte.email, "Endereço de E-mail"));
  return no;
}

// The braces fill TParteCTe by position: number, registration, name, trade name, phone, SUFRAMA,
// address, e-mail. The sender is the role with a trade name and passes null for SUFRAMA.
TNoXml TCTeXmlWriter::GerarRem() {
  TRem& r = FCTe->rem;
  return GerarParte("rem", "enderReme", {r.CNPJCPF, r.IE, r.xNome, &r.xFant, r.fone, nullptr, r.enderReme, r.email});
}

TNoXml TCTeXmlWriter::GerarExped() {
  TExped& r = FCTe->exped;
  return GerarParte("exped", "enderExped", {r.CNPJCPF, r.IE, r.xNome, nullptr, r.fone, nullptr, r.enderExped, r.email});
}

TNoXml TCTeXmlWriter::GerarReceb() {
  TReceb& r = FCTe->receb;
  return GerarParte("receb", "enderReceb", {r.CNPJCPF, r.IE, r.xNome, nullptr, r.fone, nullptr, r.enderReceb, r.email});
}

// Among the four roles the recipient is the one with a SUFRAMA registration; in exchange it passes
// null for the trade name.
TNoXml TCTeXmlWriter::GerarDest() {
  TDest& r = FCTe->dest;
  return GerarParte("dest", "enderDest", {r.CNPJCPF, r.IE, r.xNome, nullptr, r.fone, &r.ISUF, r.enderDest, r.email});
}

// Kept apart from GerarParte because the fields and ids differ by model. Presence is also judged
// otherwise: by registration or name, not by the document number.
TNoXml TCTeXmlWriter::GerarToma() {
  TToma& t = FCTe->toma;
  if (Vazio(t.IE) && Vazio(t.xNome)) return nullptr;
  const bool simp = ModeloDF == TModeloCTe::moCTeSimp;
  CompletarPais(t.enderToma, DocumentoLido());
  TNoXml no = CreateElement("toma");
  TZUReXmlNode& e = *no;
  if (simp) {
    Anexar(e, AddNode(T::tcStr, "#036", "toma", 1, 1, 1, TomadorToStr(t.Toma), "Tomador do Serviço"));
    Anexar(e, AddNode(T::tcStr, "#037", "indIEToma", 1, 1, 1, indIEDestToStr(t.indIEToma),
                      "Indicador de I.E. do tomador"));
  }
  Anexar(e, GerarDocumentoParte("#064", "#065", t.CNPJCPF, PaisDoEndereco(t.enderToma)));
  Anexar(e, GerarCampoIE(t.IE, t.enderToma.UF));
  // The replacement is stored in the model, not just in the XML, so the taker's own name is gone
  // from it afterwards. It has to come before the field is written.
  if (simp && RegrasDeEmissao()) t.xNome = kTomadorHomologacao;
  Anexar(e, AddNode(T::tcStr, "#068", "xNome", 2, 60, 1, t.xNome, "Razão social ou Nome"));
  // The simplified CT-e's taker has no trade name but may have a SUFRAMA registration.
  if (simp) {
    Anexar(e, AddNode(T::tcStr, "#069", "ISUF", 8, 9, 0, t.ISUF, "Inscrição na SUFRAMA"));
    if (Opcoes().ValidarInscricoes && !Vazio(t.ISUF) && !ValidarSUFRAMA(t.ISUF))
      wAlerta("#069", "ISUF", "Inscrição na SUFRAMA", MsgConteudoInvalido);
  } else {
    Anexar(e, AddNode(T::tcStr, "#069", "xFant", 2, 60, 0, t.xFant, "Nome fantasia"));
  }
  Anexar(e, GerarFone("#070", t.fone));
  Anexar(e, GerarGrupoEndereco("enderToma", t.enderToma));
  Anexar(e, AddNode(T::tcStr, "#082", "email", 1, 60, 0, t.email, "Endereço de E-mail"));
  return no;
}

// The street alone decides whether the place exists; other address fields filled without it are
// not written. GerarDestino follows the same rule.
TNoXml TCTeXmlWriter::GerarOrigem() {
  if (FCTe->origem.xLgr.empty()) return nullptr;
  return GerarEnderecoNacional("origem", FCTe->origem, "126");
}

TNoXml TCTeXmlWriter::GerarDestino() {
  if (FCTe->destino.xLgr.empty()) return nullptr;
  return GerarEnderecoNacional("destino", FCTe->destino, "126");
}

}  // namespace tarvo::cte
