// The modal groups of the CT-e writer: infModal with road, road of the CT-e OS, air, water,
// rail, pipeline and multimodal transport.

#include "cte/model/CTeXmlWriter.h"

#include <vector>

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

// Shared by both forms of the field in GerarRNTRC, so exempt and registered carriers are described
// alike in alerts.
constexpr const char* kDescricaoRNTRC = "Registro Nacional de Transportadores Rodoviários de Carga";

// Spaces alone count as blank. The tests that decide on owners, railways and vehicles rely on
// this.
bool EmBranco(const std::string& s) { return Trim(s).empty(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// infModal

TNoXml TCTeXmlWriter::GerarInfModal() {
  // Picks one builder by ide.modal and wraps its result in infModal. The data has two sources: a
  // simplified CT-e keeps its groups in infModal of the document, the other models in infCTeNorm.
  // A modal the model does not allow leaves grupo null.
  const TModal modal = FCTe->ide.modal;
  const bool simplificado = ModeloDF == TModeloCTe::moCTeSimp;
  const bool os = ModeloDF == TModeloCTe::moCTeOS;
  const TInfCTeNorm& n = FCTe->infCTeNorm;
  const TinfModal& s = FCTe->infModal;
  TNoXml grupo;
  switch (modal) {
    // Road is the one modal every model has, but the CT-e OS has its own group, rodoOS, which
    // GerarRodoOS reads from the document itself.
    case TModal::mdRodoviario: grupo = os ? GerarRodoOS() : GerarRodo(simplificado ? s.rodo : n.rodo); break;
    case TModal::mdAereo:
      if (!os) grupo = GerarAereo(simplificado ? s.aereo : n.aereo);
      break;
    case TModal::mdAquaviario:
      if (!os) grupo = GerarAquav(simplificado ? s.aquav : n.aquav);
      break;
    case TModal::mdFerroviario:
      // Rail, pipeline and multimodal transport are closed to the simplified CT-e as well as to
      // the CT-e OS, whereas air and water are closed to the CT-e OS alone.
      if (!os && !simplificado) grupo = GerarFerrov(n.ferrov);
      break;
    case TModal::mdDutoviario:
      if (!os && !simplificado) grupo = GerarDuto(n.duto);
      break;
    case TModal::mdMultimodal:
      if (!os && !simplificado) grupo = GerarMultimodal();
      break;
  }
  // The simplified CT-e knows only road, air and water transport: an empty infModal would be
  // refused by the schema for a reason nobody sees here.
  if (simplificado && !grupo) {
    // Returning null after the alert leaves infModal out entirely, so the message names the modal
    // as the cause.
    wAlerta("", "infModal", "Informações do modal",
            "Modal não permitido no CT-e simplificado [" + ModalToStr(modal) + "]");
    return nullptr;
  }
  TNoXml no = CreateElement("infModal");
  // The modal groups have layout versions of their own, derived from the document's version and
  // the modal together; it goes in an attribute because the schema chooses the modal layout by it.
  no->SetAttribute("versaoModal", VersaoModalToStr(VersaoDF, modal));
  // Ownership of the group passes to the parent node here; grupo must not be used afterwards.
  Anexar(*no, std::move(grupo));
  return no;
}

// A modal group the model holds but ide.modal does not name is not written: that is told, as
// the document then says less than the model.
void TCTeXmlWriter::AlertarModaisNaoGerados() {
  // A group counts as filled when it differs from a freshly constructed one. A single changed
  // field is thus enough, and a default value set in a constructor does not count as data.
  const TModal modal = FCTe->ide.modal;
  const bool simplificado = ModeloDF == TModeloCTe::moCTeSimp;
  const TInfCTeNorm& n = FCTe->infCTeNorm;
  const TinfModal& s = FCTe->infModal;
  // Ties each group to the modal that would have it written and to the name used in the message.
  struct TGrupoModal {
    TModal Modal;
    const char* Nome;
    bool Preenchido;
  };
  std::vector<TGrupoModal> grupos;
  // Each model looks at the groups it could write, in the same places GerarInfModal reads from. A
  // modal added there has to be added here too, or its unused data would be dropped without
  // notice.
  if (ModeloDF == TModeloCTe::moCTeOS) {
    grupos.push_back({TModal::mdRodoviario, "rodoOS", !(n.rodoOS == TRodoOS{})});
  } else if (simplificado) {
    grupos.push_back({TModal::mdRodoviario, "rodo", !(s.rodo == TRodo{})});
    grupos.push_back({TModal::mdAereo, "aereo", !(s.aereo == TAereo{})});
    grupos.push_back({TModal::mdAquaviario, "aquav", !(s.aquav == TAquav{})});
  } else {
    grupos.push_back({TModal::mdRodoviario, "rodo", !(n.rodo == TRodo{})});
    grupos.push_back({TModal::mdAereo, "aereo", !(n.aereo == TAereo{})});
    grupos.push_back({TModal::mdAquaviario, "aquav", !(n.aquav == TAquav{})});
    grupos.push_back({TModal::mdFerroviario, "ferrov", !(n.ferrov == TFerrov{})});
    grupos.push_back({TModal::mdDutoviario, "duto", !(n.duto == TDuto{})});
  }
  // With air as the modal and both rodo and aereo filled, rodo raises an alert while aereo passes,
  // since its modal is the document's. The alerts do not stop the writing.
  for (const TGrupoModal& g : grupos)
    if (g.Preenchido && g.Modal != modal)
      wAlerta("", g.Nome, "Informações do modal",
              "Grupo " + std::string(g.Nome) + " preenchido não gerado: o modal do documento é " + ModalToStr(modal));
}

// An exempt carrier writes the word itself, with its 6 letters. It has to be caught before
// OnlyNumbers, which would leave an empty text; other values are reduced to digits and must have
// 8. The comparison is exact, capitals included.
TNoXml TCTeXmlWriter::GerarRNTRC(const std::string& ID, const std::string& RNTRC) {
  if (RNTRC == "ISENTO") return AddNode(T::tcStr, ID, "RNTRC", 6, 6, 1, RNTRC, kDescricaoRNTRC);
  return AddNode(T::tcStr, ID, "RNTRC", 8, 8, 1, OnlyNumbers(RNTRC), kDescricaoRNTRC);
}

// A required state is checked even when empty; an optional one just when filled. With 0
// occurrences an empty UF therefore raises no alert, while a wrong one such as "XX" does.
TNoXml TCTeXmlWriter::GerarCampoUF(const std::string& ID, const std::string& UF, int Ocorrencias) {
  TNoXml no = AddNode(T::tcStr, ID, "UF", 2, 2, Ocorrencias, UF, "Sigla da UF");
  if ((Ocorrencias == 1 || !UF.empty()) && !ValidarUF(UF)) wAlerta(ID, "UF", "Sigla da UF", MsgConteudoInvalido);
  return no;
}

// ---------------------------------------------------------------------------------------------
// Road

TNoXml TCTeXmlWriter::GerarRodo(const TRodo& Rodo) {
  // The road group shrank with layout 3.00 to the registration and the collection orders. What
  // follows the early return belongs to 2.00 alone.
  TNoXml no = CreateElement("rodo");
  TZUReXmlNode& e = *no;
  Anexar(e, GerarRNTRC("#02", Rodo.RNTRC));
  // Leaving here keeps the 2.00 fields out of the newer layouts even if the model holds them.
  if (APartirDe300()) {
    Anexar(e, GerarOcc(Rodo.occ));
    return no;
  }
  // Used twice because the seals, which do not depend on a full load, stand between vehicles and
  // drivers in the sequence.
  const bool lotacao = Rodo.lota == TcteLotacao::ltSim;
  Anexar(e, AddNode(T::tcDat, "#03", "dPrev", 10, 10, 1, Data(Rodo.dPrev), "Data prevista de entrega"));
  Anexar(e, AddNode(T::tcStr, "#04", "lota", 1, 1, 1, TpLotacaoToStr(Rodo.lota), "Indicador de lotação"));
  Anexar(e, AddNode(T::tcStr, "#05", "CIOT", 12, 12, 0, Rodo.CIOT,
                    "Código Identificador da Operação de Transporte"));
  Anexar(e, GerarOcc(Rodo.occ));
  Anexar(e, GerarValePed(Rodo.valePed));
  // Vehicles and drivers belong to a full load only.
  if (lotacao) Anexar(e, GerarVeic(Rodo.veic));
  // GerarLacres also serves the containers, with another tag and another limit, so the limit is
  // checked by the caller and not inside it.
  Anexar(e, GerarLacres("lacRodo", "#42", Rodo.lacRodo));
  AlertaLimite(Rodo.lacRodo.Count(), 990, "#41", "lacRodo", "Grupo de lacres");
  if (lotacao) Anexar(e, GerarMoto(Rodo.moto));
  return no;
}

// One occ per collection order, returned as siblings. Entries past the tenth are still written;
// the limit is just reported.
TNosXml TCTeXmlWriter::GerarOcc(const TOccCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TOccCollectionItem& o = *Lista.Items(i);
    TNoXml no = CreateElement("occ");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#07", "serie", 1, 3, 0, o.serie, "Série do Documento Fiscal"));
    Anexar(e, AddNode(T::tcInt, "#08", "nOcc", 1, 6, 1, o.nOcc, "Número da Ordem de Coleta"));
    Anexar(e, AddNode(T::tcDat, "#09", "dEmi", 10, 10, 1, Data(o.dEmi), "Data de emissão"));
    // The issuer of the order is written for every entry, with no test for emptiness, so an order
    // without one shows up as required fields missing.
    Anexar(e, GerarEmiOcc(o.emiOcc));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 10, "#06", "occ", "Ordens de Coleta associados");
  return nos;
}

// The issuer's state stands directly in the group, as there is no address here, and serves both as
// a field and as the rule for checking the registration.
TNoXml TCTeXmlWriter::GerarEmiOcc(const TEmiOCC& EmiOcc) {
  TNoXml no = CreateElement("emiOcc");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJ("#11", EmiOcc.CNPJ, kCodigoPaisBrasil, true));
  Anexar(e, AddNode(T::tcStr, "#12", "cInt", 1, 10, 0, EmiOcc.cInt, "Código interno do emitente"));
  Anexar(e, AddNode(T::tcStr, "#13", "IE", 2, 14, 1, OnlyNumbers(EmiOcc.IE), "Inscrição Estadual"));
  // The registration is written as digits but checked as held, against the state of the same
  // issuer. A blank one skips the check, so it is not reported as invalid content.
  if (Opcoes().ValidarInscricoes && !EmBranco(EmiOcc.IE) && !ValidarIE(EmiOcc.IE, EmiOcc.UF))
    wAlerta("#13", "IE", "Inscrição Estadual", MsgConteudoInvalido);
  Anexar(e, GerarCampoUF("#14", EmiOcc.UF));
  Anexar(e, GerarFone("#15", EmiOcc.fone));
  return no;
}

// One valePed per toll voucher. The payer's CNPJ is optional, while supplier, receipt number and
// value are required.
TNosXml TCTeXmlWriter::GerarValePed(const TValePedCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TValePedCollectionItem& v = *Lista.Items(i);
    TNoXml no = CreateElement("valePed");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#17", "CNPJForn", 14, 14, 1, v.CNPJForn, "CNPJ(MF)"));
    Anexar(e, AddNode(T::tcStr, "#18", "nCompra", 1, 20, 1, v.nCompra, "Número do Comprovante de Compra"));
    Anexar(e, AddNode(T::tcStr, "#19", "CNPJPg", 14, 14, 0, v.CNPJPg, "CNPJ(MF)"));
    Anexar(e, AddNode(T::tcDe2, "#20", "vValePed", 1, 15, 1, v.vValePed, "Valor do Vale-Pedagio"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 990, "#16", "valePed", "Valor do Vale-Pedagio");
  return nos;
}

// GerarRodo calls this for a full load in layout 2.00. The limit of 4 is reported after the loop,
// so a fifth vehicle is still in the document.
TNosXml TCTeXmlWriter::GerarVeic(const TVeicCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TVeicCollectionItem& v = *Lista.Items(i);
    TNoXml no = CreateElement("veic");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#22", "cInt", 1, 10, 0, v.cInt, "Código interno do Veículo"));
    Anexar(e, AddNode(T::tcStr, "#23", "RENAVAM", 9, 11, 1, v.RENAVAM, "RENAVAM"));
    Anexar(e, AddNode(T::tcStr, "#24", "placa", 1, 7, 1, v.placa, "Placa do Veículo"));
    Anexar(e, AddNode(T::tcInt, "#25", "tara", 1, 6, 1, v.tara, "Tara em KG"));
    Anexar(e, AddNode(T::tcInt, "#26", "capKG", 1, 6, 1, v.capKG, "Capacidade em KG"));
    Anexar(e, AddNode(T::tcInt, "#27", "capM3", 1, 3, 1, v.capM3, "Capacidade em M3"));
    Anexar(e, AddNode(T::tcStr, "#28", "tpProp", 1, 1, 1, TpPropriedadeToStr(v.tpProp), "Tipo de Proprietário"));
    Anexar(e, AddNode(T::tcStr, "#29", "tpVeic", 1, 1, 1, TpVeiculoToStr(v.tpVeic), "Tipo de Veículo"));
    Anexar(e, AddNode(T::tcStr, "#30", "tpRod", 2, 2, 1, TipoRodadoToStr(v.tpRod), "Tipo de Rodado"));
    Anexar(e, AddNode(T::tcStr, "#31", "tpCar", 2, 2, 1, TipoCarroceriaToStr(v.tpCar), "Tipo de Carroceria"));
    Anexar(e, GerarCampoUF("#32", v.UF));
    // The carrier's own vehicle has no owner group.
    if (!EmBranco(v.Prop.CNPJCPF) || !EmBranco(v.Prop.RNTRC) || !EmBranco(v.Prop.xNome))
      Anexar(e, GerarProp(v.Prop));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 4, "#21", "veic", "Veiculos");
  return nos;
}

// Called once any of number, RNTRC or name is filled. From there the name and the other required
// fields are demanded, so an owner filled in halfway raises alerts and is not dropped.
TNoXml TCTeXmlWriter::GerarProp(const TProp& Prop) {
  TNoXml no = CreateElement("prop");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJCPF("#34", "#35", Prop.CNPJCPF, true, true));
  Anexar(e, GerarRNTRC("#36", Prop.RNTRC));
  Anexar(e, AddNode(T::tcStr, "#37", "xNome", 2, 60, 1, Prop.xNome, "Razão social ou Nome"));
  Anexar(e, GerarCampoIE(Prop.IE, Prop.UF));
  Anexar(e, GerarCampoUF("#39", Prop.UF));
  // The same tag tpProp appears in the vehicle too, but with another enumeration: there
  // TpPropriedadeToStr tells whose the vehicle is, here tpPropToStr tells the kind of owner. The
  // two conversions are not interchangeable.
  Anexar(e, AddNode(T::tcStr, "#40", "tpProp", 1, 1, 1, tpPropToStr(Prop.tpProp), "Tipo de Proprietário"));
  return no;
}

// One moto per driver, written for a full load only, after the seals.
TNosXml TCTeXmlWriter::GerarMoto(const TMotoCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TMotoCollectionItem& m = *Lista.Items(i);
    TNoXml no = CreateElement("moto");
    Anexar(*no, AddNode(T::tcStr, "#44", "xNome", 2, 60, 1, m.xNome, "Razão social ou Nome"));
    Anexar(*no, AddNode(T::tcStr, "#45", "CPF", 11, 11, 1, m.CPF, "CPF"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 990, "#43", "moto", "Informações do(s) Motorista(s)");
  return nos;
}

// ---------------------------------------------------------------------------------------------
// Road, CT-e OS

TNoXml TCTeXmlWriter::GerarRodoOS() {
  // The carrier identifies itself by one of two registrations, never both. If both are held, TAF
  // wins; if neither is, the state registration goes out as a required field and its lack can be
  // noticed.
  const TRodoOS& r = FCTe->infCTeNorm.rodoOS;
  TNoXml no = CreateElement("rodoOS");
  TZUReXmlNode& e = *no;
  if (!r.TAF.empty())
    Anexar(e, AddNode(T::tcStr, "#02", "TAF", 12, 12, 1, r.TAF, "Termo de Autorização de Fretamento"));
  else
    Anexar(e, AddNode(T::tcStr, "#03", "NroRegEstadual", 25, 25, 1, r.NroRegEstadual, "Número do Registro Estadual"));
  // The plate decides whether there is a vehicle: other vehicle data without it is not written.
  if (!EmBranco(r.veic.placa)) Anexar(e, GerarVeicOS(r.veic));
  // Charter data belongs to passenger transport. Both conditions are needed: the service must be
  // of that kind and the charter type must have been chosen.
  if (FCTe->ide.tpServ == TcteTipoServico::tsTranspPessoas && r.infFretamento.tpFretamento != TtpFretamento::tfNenhum)
    Anexar(e, GerarInfFretamento(r.infFretamento));
  return no;
}

// Differs from GerarVeic in that RENAVAM and state are optional here, and the weights and body
// types do not exist. The 0 passed for the state keeps an empty one from being checked.
TNoXml TCTeXmlWriter::GerarVeicOS(const TVeicOS& Veic) {
  TNoXml no = CreateElement("veic");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#05", "placa", 1, 7, 1, Veic.placa, "Placa do Veículo"));
  Anexar(e, AddNode(T::tcStr, "#06", "RENAVAM", 9, 11, 0, Veic.RENAVAM, "RENAVAM"));
  // The owner is recognised by number or name; a registration alone does not bring the group in.
  if (!EmBranco(Veic.prop.CNPJCPF) || !EmBranco(Veic.prop.xNome)) Anexar(e, GerarPropOS(Veic.prop));
  Anexar(e, GerarCampoUF("#16", Veic.UF, 0));
  return no;
}

// Follows the rule of GerarRodoOS for the two registrations: TAF if held, otherwise the state
// registration as a required field. These are the owner's, separate from those of the carrier.
TNoXml TCTeXmlWriter::GerarPropOS(const TPropOS& Prop) {
  TNoXml no = CreateElement("prop");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJCPF("#08", "#09", Prop.CNPJCPF, true, true));
  if (!Prop.TAF.empty())
    Anexar(e, AddNode(T::tcStr, "#10", "TAF", 12, 12, 1, Prop.TAF, "Termo de Autorização de Fretamento"));
  else
    Anexar(e, AddNode(T::tcStr, "#11", "NroRegEstadual", 25, 25, 1, Prop.NroRegEstadual,
                      "Número do Registro Estadual"));
  Anexar(e, AddNode(T::tcStr, "#12", "xNome", 2, 60, 1, Prop.xNome, "Razão social ou Nome"));
  Anexar(e, GerarCampoIE(Prop.IE, Prop.UF));
  Anexar(e, GerarCampoUF("#14", Prop.UF));
  Anexar(e, AddNode(T::tcStr, "#15", "tpProp", 1, 1, 1, tpPropToStr(Prop.tpProp), "Tipo de Proprietário"));
  return no;
}

TNoXml TCTeXmlWriter::GerarInfFretamento(const TinfFretamento& InfFretamento) {
  TNoXml no = CreateElement("infFretamento");
  Anexar(*no, AddNode(T::tcStr, "#18", "tpFretamento", 1, 1, 1, TpFretamentoToStr(InfFretamento.tpFretamento),
                      "Tipo de Fretamento"));
  // Only an occasional charter has a date of travel.
  if (InfFretamento.tpFretamento == TtpFretamento::tfEventual)
    Anexar(*no, AddNode(T::tcStr, "#19", "dhViagem", 25, 25, 0, DataHoraUTC(InfFretamento.dhViagem),
                        "Data / Hora da Viagem"));
  return no;
}

// ---------------------------------------------------------------------------------------------
// Air

TNoXml TCTeXmlWriter::GerarAereo(const TAereo& Aereo) {
  // The two layouts hold partly the same groups in opposite order: from 3.00 on the nature of the
  // cargo precedes the tariff, in 2.00 the tariff comes first. That is why the calls are repeated
  // in both branches and not shared.
  TNoXml no = CreateElement("aereo");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcInt, "#02", "nMinu", 9, 9, 0, Aereo.nMinu, "Número da Minuta"));
  Anexar(e, AddNode(T::tcStr, "#03", "nOCA", 11, 11, 0, Aereo.nOCA, "Número Operacional do Conhecimento Aéreo"));
  Anexar(e, AddNode(T::tcDat, "#04", "dPrevAereo", 10, 10, 0, Data(Aereo.dPrevAereo), "Data prevista de entrega"));
  if (APartirDe300()) {
    // The -1 says that cIMP does not take part in this layout; dangerous goods come here as a last
    // list. In 2.00 the argument is 1, as cIMP is required once the group exists.
    Anexar(e, GerarNatCarga(Aereo.natCarga, -1));
    Anexar(e, GerarTarifa(Aereo.tarifa));
    Anexar(e, GerarPeri(Aereo.peri));
  } else {
    Anexar(e, AddNode(T::tcStr, "#05", "xLAgEmi", 1, 20, 0, Aereo.xLAgEmi, "Identificação do Emissor"));
    Anexar(e, AddNode(T::tcStr, "#06", "IdT", 1, 14, 0, Aereo.IdT, "Identificação Interna do Tomador"));
    Anexar(e, GerarTarifa(Aereo.tarifa));
    Anexar(e, GerarNatCarga(Aereo.natCarga, 1));
  }
  return no;
}

// OcorrenciaCIMP does two jobs: it is the occurrence handed to AddNode for cIMP, and its sign
// tells whether cIMP may bring the group in. With just cIMP filled, 2.00 passes 1 and the group is
// written, while 3.00 passes -1 and the result is null.
TNoXml TCTeXmlWriter::GerarNatCarga(const TNatCarga& NatCarga, int OcorrenciaCIMP) {
  const bool comCIMP = OcorrenciaCIMP >= 0;
  if (EmBranco(NatCarga.xDime) && NatCarga.cinfManu.Count() == 0 && !(comCIMP && !EmBranco(NatCarga.cIMP)))
    return nullptr;
  TNoXml no = CreateElement("natCarga");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#12", "xDime", 5, 14, 0, NatCarga.xDime, "Dimensão"));
  for (int i = 0; i < NatCarga.cinfManu.Count(); ++i) {
    // The element repeats once per handling code, between the dimension and cIMP. The conversion
    // must follow the layout, as the same code is spelled differently in each.
    const TpInfManu m = NatCarga.cinfManu.Items(i)->nInfManu;
    // The handling codes took two digits from layout 3.00 on.
    Anexar(e, AddNode(T::tcStr, "#13", "cInfManu", 1, 2, 0, APartirDe300() ? InfManuToStrV3(m) : InfManuToStr(m),
                      "Informações de Manuseio"));
  }
  Anexar(e, AddNode(T::tcStr, "#14", "cIMP", 3, 3, OcorrenciaCIMP, NatCarga.cIMP, "Carga Especial"));
  return no;
}

// The tariff is written in both layouts with no test for emptiness; class and value are required,
// the tariff code is not.
TNoXml TCTeXmlWriter::GerarTarifa(const TTarifa& Tarifa) {
  TNoXml no = CreateElement("tarifa");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#08", "CL", 1, 2, 1, Tarifa.CL, "Classe"));
  Anexar(e, AddNode(T::tcStr, "#09", "cTar", 1, 4, 0, Tarifa.cTar, "Código da Tarifa"));
  Anexar(e, AddNode(T::tcDe2, "#10", "vTar", 1, 15, 1, Tarifa.vTar, "Valor da Tarifa"));
  return no;
}

// One peri per dangerous product. The two branches are different layouts of the same entry: the
// older one describes the product by name, risk class and packing group, the newer one keeps the
// UN number and the quantities.
TNosXml TCTeXmlWriter::GerarPeri(const TPeriCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TPeriCollectionItem& p = *Lista.Items(i);
    TNoXml no = CreateElement("peri");
    TZUReXmlNode& e = *no;
    if (APartirDe300()) {
      Anexar(e, AddNode(T::tcStr, "#13", "nONU", 1, 4, 1, p.nONU, "Número ONU/UN"));
      Anexar(e, AddNode(T::tcStr, "#14", "qTotEmb", 1, 20, 1, p.qTotEmb, "Quantidade Total de Embalagens"));
      // From 3.00 on the product total and its unit sit in a subgroup of their own, which has to
      // be complete before it is moved into peri. In 2.00 qTotProd stands directly in the entry
      // and has no unit element.
      TNoXml tot = CreateElement("infTotAP");
      Anexar(*tot, AddNode(T::tcStr, "#16", "qTotProd", 1, 20, 1, p.qTotProd, "Quantidade total por produto"));
      Anexar(*tot, AddNode(T::tcStr, "#17", "uniAP", 1, 1, 1, TpUniMedToStr(p.uniAP), "Unidade de Medida"));
      Anexar(e, std::move(tot));
    } else {
      Anexar(e, AddNode(T::tcStr, "#370", "nONU", 1, 4, 1, p.nONU, "Número ONU/UN"));
      Anexar(e, AddNode(T::tcStr, "#371", "xNomeAE", 1, 150, 1, p.xNomeAE, "Nome apropriado para embarque do produto"));
      Anexar(e, AddNode(T::tcStr, "#372", "xClaRisco", 1, 40, 1, p.xClaRisco, "Classe e Risco secundário"));
      Anexar(e, AddNode(T::tcStr, "#373", "grEmb", 1, 6, 0, p.grEmb, "Grupo de Embalagem"));
      Anexar(e, AddNode(T::tcStr, "#374", "qTotProd", 1, 20, 1, p.qTotProd, "Quantidade total por produto"));
      Anexar(e, AddNode(T::tcStr, "#375", "qVolTipo", 1, 60, 0, p.qVolTipo, "Quantidade e tipo de volumes"));
      Anexar(e, AddNode(T::tcStr, "#376", "pontoFulgor", 1, 6, 0, p.pontoFulgor, "Ponto de Fulgor"));
    }
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 990, "#369", "peri", "Produtos Perigosos");
  return nos;
}

// ---------------------------------------------------------------------------------------------
// Water

TNoXml TCTeXmlWriter::GerarAquav(const TAquav& Aquav) {
  // One flag marks the older layout, whose extra fields are spread over three places of the
  // sequence: booking and control before the ship, ports before irin, and the kind of navigation,
  // which changes place.
  const bool v200 = !APartirDe300();
  TNoXml no = CreateElement("aquav");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe2, "#02", "vPrest", 1, 15, 1, Aquav.vPrest, "Valor da prestação BC do AFRMM"));
  Anexar(e, AddNode(T::tcDe2, "#03", "vAFRMM", 1, 15, 1, Aquav.vAFRMM, "Valor da AFRMM"));
  if (v200) {
    Anexar(e, AddNode(T::tcStr, "#04", "nBooking", 1, 10, 0, Aquav.nBooking, "Número do Booking"));
    Anexar(e, AddNode(T::tcStr, "#05", "nCtrl", 1, 10, 0, Aquav.nCtrl, "Número de Controle"));
  }
  Anexar(e, AddNode(T::tcStr, "#06", "xNavio", 1, 60, 1, Aquav.xNavio, "Identificação do Navio"));
  // The barges go between the ship and the voyage number, so their list is attached here and not
  // at the end.
  Anexar(e, GerarBalsa(Aquav.balsa));
  Anexar(e, AddNode(T::tcStr, "#09", "nViag", 1, 10, 0, Aquav.nViag, "Número da Viagem"));
  Anexar(e, AddNode(T::tcStr, "#10", "direc", 1, 1, 1, TpDirecaoToStr(Aquav.direc), "Direção"));
  if (v200) {
    Anexar(e, AddNode(T::tcStr, "#11", "prtEmb", 1, 60, 0, Aquav.prtEmb, "Porto de Embarque"));
    Anexar(e, AddNode(T::tcStr, "#12", "prtTrans", 1, 60, 0, Aquav.prtTrans, "Porto de Transbordo"));
    Anexar(e, AddNode(T::tcStr, "#13", "prtDest", 1, 60, 0, Aquav.prtDest, "Porto de Destino"));
    Anexar(e, AddNode(T::tcStr, "#14", "tpNav", 1, 1, 1, TipoNavegacaoToStr(Aquav.tpNav), "Tipo de Navegação"));
  }
  Anexar(e, AddNode(T::tcStr, "#15", "irin", 1, 10, 1, Aquav.irin, "Irin do navio sempre deverá ser informado"));
  Anexar(e, GerarDetCont(Aquav.detCont));
  // From layout 3.00 on the kind of navigation closes the group and is optional.
  if (!v200)
    Anexar(e, AddNode(T::tcStr, "#28", "tpNav", 1, 1, 0, TipoNavegacaoToStr(Aquav.tpNav), "Tipo de Navegação"));
  return no;
}

// One balsa per barge. A fourth barge is still written and reported against the limit of 3.
TNosXml TCTeXmlWriter::GerarBalsa(const TBalsaCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    TNoXml no = CreateElement("balsa");
    Anexar(*no, AddNode(T::tcStr, "#08", "xBalsa", 1, 60, 1, Lista.Items(i)->xBalsa, "Identificador da Balsa"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 3, "#07", "balsa", "Identificador da Balsa");
  return nos;
}

// One detCont per container, with its own seals and its own documents inside. A container without
// seals or documents keeps just its number.
TNosXml TCTeXmlWriter::GerarDetCont(const TdetContCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TdetContCollectionItem& c = *Lista.Items(i);
    TNoXml no = CreateElement("detCont");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#17", "nCont", 1, 20, 1, c.nCont, "Identificação do Container"));
    Anexar(e, GerarLacres("lacre", "#19", c.Lacre));
    // This limit applies to each container, hence its place inside the loop: two containers with 3
    // seals each are within it although they have 6 together. The limit of 999 containers is
    // looked at once, after the loop.
    AlertaLimite(c.Lacre.Count(), 3, "#18", "lacre", "Número dos Lacres");
    Anexar(e, GerarInfDocAquav(c.infDoc));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 999, "#16", "detCont", "Detalhamento dos Containers");
  return nos;
}

// Lists the invoices carried in a container: the infNF entries first, then the electronic ones.
// With both lists empty it returns null, so the container has no infDoc.
TNoXml TCTeXmlWriter::GerarInfDocAquav(const TInfDocAquav& InfDoc) {
  if (InfDoc.infNF.Count() == 0 && InfDoc.infNFe.Count() == 0) return nullptr;
  TNoXml no = CreateElement("infDoc");
  TZUReXmlNode& e = *no;
  for (int i = 0; i < InfDoc.infNF.Count(); ++i) {
    const TInfNFAquavCollectionItem& nf = *InfDoc.infNF.Items(i);
    TNoXml g = CreateElement("infNF");
    Anexar(*g, AddNode(T::tcStr, "#22", "serie", 1, 3, 1, nf.serie, "Série do Documento Fiscal"));
    // The number is reduced to digits before writing, so dots or a slash typed in it do not count
    // toward the 20 characters.
    Anexar(*g, AddNode(T::tcEsp, "#23", "nDoc", 1, 20, 1, OnlyNumbers(nf.nDoc), "Número da Nota Fiscal"));
    Anexar(*g, AddNode(T::tcDe2, "#24", "unidRat", 1, 5, 0, nf.unidRat, "Quantidade Rateada"));
    Anexar(e, std::move(g));
  }
  AlertaLimite(InfDoc.infNF.Count(), 999, "#21", "infNF", "Informações da Nota Fiscal");
  for (int i = 0; i < InfDoc.infNFe.Count(); ++i) {
    const TInfNFeAquavCollectionItem& nfe = *InfDoc.infNFe.Items(i);
    TNoXml g = CreateElement("infNFe");
    // Electronic invoices are identified by their access key alone, written through GerarChave;
    // series and number are not repeated here.
    Anexar(*g, GerarChave("#26", "chave", nfe.chave, "Chave de acesso das NF-e referenciadas"));
    Anexar(*g, AddNode(T::tcDe2, "#27", "unidRat", 1, 5, 0, nfe.unidRat, "Quantidade Rateada"));
    Anexar(e, std::move(g));
  }
  AlertaLimite(InfDoc.infNFe.Count(), 999, "#25", "infNFe", "Informações da Nota Fiscal");
  return no;
}

// ---------------------------------------------------------------------------------------------
// Rail

TNoXml TCTeXmlWriter::GerarFerrov(const TFerrov& Ferrov) {
  // The railways involved change place with the layout. In 2.00 they stand directly in ferrov,
  // whatever the traffic; from 3.00 on they go inside trafMut, so they are written just when the
  // traffic is mutual.
  TNoXml no = CreateElement("ferrov");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#02", "tpTraf", 1, 1, 1, TpTrafegoToStr(Ferrov.tpTraf), "Tipo de Tráfego"));
  if (Ferrov.tpTraf == TcteTipoTrafego::ttMutuo) Anexar(e, GerarTrafMut(Ferrov));
  Anexar(e, AddNode(T::tcStr, "#22", "fluxo", 1, 10, 1, Ferrov.fluxo, "Fluxo Ferroviário"));
  // Train, freight and wagons are left out from 3.00 on. The freight here is Ferrov.vFrete; the
  // newer layout takes its value from another field, trafMut.vFrete, so filling one does not fill
  // the other.
  if (!APartirDe300()) {
    Anexar(e, AddNode(T::tcStr, "#07", "idTrem", 1, 7, 0, Ferrov.idTrem, "Identificação do Trem"));
    Anexar(e, AddNode(T::tcDe2, "#08", "vFrete", 1, 15, 0, Ferrov.vFrete, "Valor Total do Frete"));
    Anexar(e, GerarFerroEnv(Ferrov.ferroEnv));
    Anexar(e, GerarDetVag(Ferrov.detVag));
  }
  return no;
}

// The railways involved moved into the mutual traffic in layout 3.00.
TNoXml TCTeXmlWriter::GerarTrafMut(const TFerrov& Ferrov) {
  // Receives the whole rail group and not just trafMut because the model keeps the list of
  // railways in ferroEnv, beside it.
  const TTrafMut& t = Ferrov.trafMut;
  TNoXml no = CreateElement("trafMut");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#04", "respFat", 1, 1, 1, TrafegoMutuoToStr(t.respFat),
                    "Responsável pelo Faturamento"));
  Anexar(e, AddNode(T::tcStr, "#05", "ferrEmi", 1, 1, 1, TrafegoMutuoToStr(t.ferrEmi), "Ferrovia Emitente do CTe"));
  if (APartirDe300()) {
    Anexar(e, AddNode(T::tcDe2, "#06", "vFrete", 1, 15, 0, t.vFrete, "Valor Total do Frete"));
    // The digits are taken once for both writing and checking. The key is optional: when no digit
    // is left nothing is reported as invalid.
    const std::string chave = OnlyNumbers(t.chCTeFerroOrigem);
    Anexar(e, AddNode(T::tcEsp, "#07", "chCTeFerroOrigem", 44, 44, 0, chave, "Chave do DFe"));
    if (!chave.empty() && !ValidarChave(chave)) wAlerta("#07", "chCTeFerroOrigem", "Chave do DFe", MsgConteudoInvalido);
    Anexar(e, GerarFerroEnv(Ferrov.ferroEnv));
  }
  return no;
}

// Entries with neither CNPJ nor name are skipped, so the result may have fewer nodes than the list
// has entries, or none at all.
TNosXml TCTeXmlWriter::GerarFerroEnv(const TFerroEnvCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TFerroEnvCollectionItem& f = *Lista.Items(i);
    // An unused line of the entry form.
    if (EmBranco(f.CNPJ) && EmBranco(f.xNome)) continue;
    TNoXml no = CreateElement("ferroEnv");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNodeCNPJ("#10", f.CNPJ, kCodigoPaisBrasil, true));
    Anexar(e, AddNode(T::tcStr, "#11", "cInt", 1, 10, 0, f.cInt, "Código interno da Ferrovia envolvida"));
    // Inside this test the registration is passed as required, as it is known to be filled; a
    // railway without one gets no IE element. The check uses the state of the railway's address.
    if (!EmBranco(f.IE)) {
      Anexar(e, AddNode(T::tcStr, "#12", "IE", 2, 14, 1, f.IE, "Inscrição Estadual"));
      if (Opcoes().ValidarInscricoes && !ValidarIE(f.IE, f.enderFerro.UF))
        wAlerta("#12", "IE", "Inscrição Estadual", MsgConteudoInvalido);
    }
    Anexar(e, AddNode(T::tcStr, "#13", "xNome", 2, 60, 1, f.xNome, "Razão social ou Nome"));
    Anexar(e, GerarEnderFerro(f.enderFerro));
    nos.push_back(std::move(no));
  }
  return nos;
}

// Works on copies of municipality and state, since AjustarLocalidade may change them and the model
// must stay as it is. The adjustment has to come before the fields are written, or the address
// would go out with the values as held.
TNoXml TCTeXmlWriter::GerarEnderFerro(const TEnderFerro& EnderFerro) {
  int cMun = EnderFerro.cMun;
  std::string xMun = EnderFerro.xMun, uf = EnderFerro.UF;
  AjustarLocalidade(cMun, xMun, uf, kCodigoPaisBrasil);
  TNoXml no = CreateElement("enderFerro");
  GerarCamposEndereco(*no, EnderFerro.xLgr, EnderFerro.nro, EnderFerro.xCpl, EnderFerro.xBairro, cMun, xMun,
                      EnderFerro.CEP, uf, 1);
  return no;
}

// One detVag per wagon, written in layout 2.00 alone. Capacity and wagon type are optional, while
// both weights are required.
TNosXml TCTeXmlWriter::GerarDetVag(const TDetVagCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TDetVagCollectionItem& v = *Lista.Items(i);
    TNoXml no = CreateElement("detVag");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcInt, "#24", "nVag", 8, 8, 1, v.nVag, "Identificação do vagão"));
    Anexar(e, AddNode(T::tcDe2, "#25", "cap", 1, 5, 0, v.cap, "Capacidade em Toneladas"));
    Anexar(e, AddNode(T::tcStr, "#26", "tpVag", 3, 3, 0, v.tpVag, "Tipo de Vagão"));
    Anexar(e, AddNode(T::tcDe2, "#27", "pesoR", 1, 5, 1, v.pesoR, "Peso Real em Toneladas"));
    Anexar(e, AddNode(T::tcDe2, "#28", "pesoBC", 1, 5, 1, v.pesoBC, "Peso Base de Calculo de Frete em Toneladas"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 990, "#23", "detVag", "Identificação do vagão");
  return nos;
}

// ---------------------------------------------------------------------------------------------
// Pipeline and multimodal

TNoXml TCTeXmlWriter::GerarDuto(const TDuto& Duto) {
  // The two dates of the service period are required; the tariff, the classification and the
  // contract data are optional. The tariff uses tcDe6 where the other amounts of the modal groups
  // use tcDe2, so it must not be brought in line with them.
  TNoXml no = CreateElement("duto");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe6, "#02", "vTar", 1, 15, 0, Duto.vTar, "Valor da Tarifa"));
  Anexar(e, AddNode(T::tcDat, "#03", "dIni", 10, 10, 1, Data(Duto.dIni), "Data inicial"));
  Anexar(e, AddNode(T::tcDat, "#04", "dFim", 10, 10, 1, Data(Duto.dFim), "Data final"));
  Anexar(e, AddNode(T::tcStr, "#05", "classDuto", 1, 1, 0, ClassDutoToStr(Duto.classDuto),
                    "Classificação do Dutoviário"));
  Anexar(e, AddNode(T::tcStr, "#06", "tpContratacao", 1, 1, 0, TpContratacaoToStr(Duto.tpContratacao),
                    "Tipo de contratação do serviço de transporte (apenas para gasoduto)"));
  Anexar(e, AddNode(T::tcStr, "#07", "codPontoEntrada", 2, 20, 0, Duto.codPontoEntrada, "Código do Ponto de Entrada"));
  Anexar(e, AddNode(T::tcStr, "#08", "codPontoSaida", 2, 20, 0, Duto.codPontoSaida, "Código do Ponto de Saída"));
  Anexar(e, AddNode(T::tcStr, "#09", "nContrato", 2, 20, 0, Duto.nContrato, "Número do Contrato de Capacidade"));
  return no;
}

// Reads the ordinary document's multimodal data. The operator's certificate and the negotiable
// indicator are required; the insurance is an optional group from 3.00 on.
TNoXml TCTeXmlWriter::GerarMultimodal() {
  const TMultimodal& m = FCTe->infCTeNorm.multimodal;
  TNoXml no = CreateElement("multimodal");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "#02", "COTM", 1, 255, 1, m.COTM,
                    "Número do Certificado do Operador de Transporte Multimodal"));
  Anexar(e, AddNode(T::tcStr, "#03", "indNegociavel", 1, 1, 1, IndNegociavelToStr(m.indNegociavel),
                    "Indicador Negociável"));
  // The insurer's name decides on the group: a policy number or CNPJ without it is not written.
  if (APartirDe300() && !m.xSeg.empty()) {
    // The policy and endorsement numbers belong to the insurance group, beside the insurer.
    TNoXml seg = CreateElement("seg");
    TNoXml infSeg = CreateElement("infSeg");
    Anexar(*infSeg, AddNode(T::tcStr, "#06", "xSeg", 1, 30, 0, m.xSeg, "Nome da Seguradora"));
    Anexar(*infSeg, AddNodeCNPJ("#07", m.CNPJ, kCodigoPaisBrasil, true));
    // The insurer goes in first and the policy and endorsement numbers after it, as the sequence
    // demands. Each move hands the node over to its parent, so infSeg and seg have to be filled
    // before they are moved.
    Anexar(*seg, std::move(infSeg));
    Anexar(*seg, AddNode(T::tcStr, "#08", "nApol", 1, 20, 0, m.nApol, "Número da Apólice"));
    Anexar(*seg, AddNode(T::tcStr, "#09", "nAver", 1, 20, 0, m.nAver, "Número da Averbação"));
    Anexar(e, std::move(seg));
  }
  return no;
}

}  // namespace tarvo::cte
