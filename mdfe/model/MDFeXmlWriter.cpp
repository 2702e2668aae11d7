/*
 * Builds the XML of an MDF-e from a TMDFe, optionally wrapped with its protocol in mdfeProc.
 * GerarXml first decides whether the document is already signed and settles the access key,
 * because the group builders depend on both; then each Gerar method returns the node of its group,
 * or null when the group is to be left out, and Anexar hangs it on its parent. Children are
 * appended in the order they must appear in the file, so moving a call changes the document.
 * Doubtful content raises an alert through wAlerta and is still written. The model is also
 * changed: Id, cDV, cMDF, the signature's URI and the hash of infRespTec are stored back in it.
 */
#include "mdfe/model/MDFeXmlWriter.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "mdfe/model/MDFe.h"

namespace tarvo::mdfe {

namespace {

using T = TZUReTipoCampo;
using TNoXml = TMDFeXmlWriter::TNoXml;

// Goes into four places: infMDFe, infModal, mdfeProc and protMDFe. The version a document was read
// with, infMDFe.versao, is not used when writing, so supporting another layout means more than
// changing the model.
constexpr const char* kVersao = "3.00";

}  // namespace

// Drops the four characters of "MDFe" by position, without checking that they are there. An Id of
// four characters or fewer, such as an empty one, gives an empty key.
std::string TMDFe::Chave() const { return infMDFe.Id.size() > 4 ? infMDFe.Id.substr(4) : std::string(); }

TMDFeXmlWriterOptions::TMDFeXmlWriterOptions() = default;
TMDFeXmlWriterOptions::~TMDFeXmlWriterOptions() = default;

// Keeps a pointer to the caller's document, which must outlive the writer. Taking a reference
// means FMDFe is never null, so no method tests it.
TMDFeXmlWriter::TMDFeXmlWriter(TMDFe& AMDFe) : FMDFe(&AMDFe) { DefinirOpcoesPadrao(Opcoes()); }
TMDFeXmlWriter::~TMDFeXmlWriter() = default;

// Fixes the concrete type of the options. Opcoes casts to that type without a check, so an
// override in a derived class must return a TMDFeXmlWriterOptions or something derived from it.
std::unique_ptr<TZUReXmlWriterOptions> TMDFeXmlWriter::CreateOptions() const {
  return std::make_unique<TMDFeXmlWriterOptions>();
}

TMDFeXmlWriterOptions& TMDFeXmlWriter::Opcoes() {
  return static_cast<TMDFeXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
}

void TMDFeXmlWriter::SetOpcoes(const TMDFeXmlWriterOptions& AOpcoes) {
  // Skips the copy when the caller passes back the very object that Opcoes returned.
  if (&AOpcoes != &Opcoes()) Opcoes() = AOpcoes;
}

// The name comes from the key in infMDFe.Id. For a new document that key exists only after
// GerarXml; before it the name would be just "-mdfe.xml".
std::string TMDFeXmlWriter::ObterNomeArquivo() const { return OnlyAlphaNum(FMDFe->Chave()) + "-mdfe.xml"; }

// Takes ownership of the node and ignores a null one. That lets optional fields and groups be
// appended without a test at each call, since Inteiro, Decimal and several Gerar methods return
// null for what is not to be written.
void TMDFeXmlWriter::Anexar(TZUReXmlNode& Pai, TNoXml No) {
  if (No) Pai.AppendChild(std::move(No));
}

std::string TMDFeXmlWriter::DataHora(TDateTime Valor) const {
  // Zero is the model's date not given. The empty text lets optional fields such as dhIniViagem
  // and dhTrem pass it on with zero occurrences required.
  if (Valor == 0) return {};
  // An offset read with the document comes first, so writing it back does not move it to another
  // zone.
  std::string fuso = FMDFe->infMDFe.Fuso;
  if (fuso.empty()) {
    // The issuer's state gives the offset, never the machine: a server in another zone must not
    // change the document.
    const TTimeZoneConf& conf = TimeZoneConf();
    // A configured zone counts only in manual mode and when it is not empty; otherwise the state
    // in cUF gives the offset for the date being written, and not for today.
    fuso = conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzManual && !conf.TimeZoneStr().empty()
               ? conf.TimeZoneStr()
               : TimeZoneDaUF(SiglaDaUF(FMDFe->ide.cUF), Valor);
  }
  // The date and time take 19 characters and an offset such as "-03:00" six more, which is the
  // length of 25 that the callers demand: "2024-05-10T08:30:00-03:00".
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Valor) + fuso;
}

// Min and Max are lengths in characters; Ocorrencias is 1 for a required field and 0 for an
// optional one. In a signed document the value is neither trimmed nor treated by AddNode, because
// a changed blank inside the signed part would make the digest no longer match.
TNoXml TMDFeXmlWriter::Texto(const char* Tag, int Min, int Max, int Ocorrencias, const std::string& Valor) {
  return AddNode(T::tcStr, "", Tag, Min, Max, Ocorrencias, FAssinado ? Valor : Trim(Valor), "", !FAssinado);
}

// Zero means not given just for an optional field. With Ocorrencias 1 it is written, which fields
// with a meaningful zero need: a serie of 0 or an indPag of 0, payment at sight, must appear.
TNoXml TMDFeXmlWriter::Inteiro(const char* Tag, int Min, int Max, int Ocorrencias, long long Valor) {
  if (Ocorrencias == 0 && Valor == 0) return nullptr;
  return AddNode(T::tcInt64, "", Tag, Min, Max, Ocorrencias, Valor);
}

// Follows the rule of Inteiro: a zero vAdiant, optional, is left out, while a zero vContrato,
// required, is written. Tipo sets the number of decimal places and should match the places the
// reader gives to the same element.
TNoXml TMDFeXmlWriter::Decimal(TZUReTipoCampo Tipo, const char* Tag, int Ocorrencias, const Currency& Valor) {
  if (Ocorrencias == 0 && Valor.IsZero()) return nullptr;
  return AddNode(Tipo, "", Tag, 1, 16, Ocorrencias, Valor);
}

TNoXml TMDFeXmlWriter::Documento(const std::string& CNPJCPF, bool Obrigatorio) {
  return AddNodeCNPJCPF("", "", CNPJCPF, Obrigatorio);
}

// ---------------------------------------------------------------------------------------------

bool TMDFeXmlWriter::GerarXml() {
  TMDFe& d = *FMDFe;
  // Alerts and nodes of an earlier call are dropped, so the same writer can be run again after the
  // document is changed.
  ListaDeAlertas.clear();
  Document().Clear();

  // Must be settled before any node is made, since Texto and GerarInfRespTec consult it. 48 is the
  // four characters of "MDFe" plus the 44 of the access key; with a shorter Id the document counts
  // as unsigned and gets a new key, even if a SignatureValue is present.
  FAssinado = !d.signature.SignatureValue.empty() && d.infMDFe.Id.size() == 48;
  if (FAssinado) {
    // The key of a signed document is kept as it is. Building it again could change the Id, which
    // is both inside the signed content and the target of the signature's reference.
    FChave = d.Chave();
  } else {
    // The key is made from the model's own fields, so state, issue date, issuer, series, number,
    // emission type and code must be filled in before GerarXml is called. An emission type whose
    // text is not a number counts as 1.
    FChave = GerarChaveAcesso(d.ide.cUF, d.ide.dhEmi, d.emit.CNPJCPF, d.ide.serie, d.ide.nMDF,
                              StrToIntDef(TipoEmissaoMDFeToStr(d.ide.tpEmis), 1), d.ide.cMDF, kModeloMDFe);
    d.infMDFe.Id = "MDFe" + FChave;
    // The check digit and the numeric code are taken back out of the finished key, so that the cDV
    // and cMDF written by GerarIde agree with it. This has to happen before GerarInfMDFe runs.
    d.ide.cDV = ExtrairDigitoChaveAcesso(FChave);
    d.ide.cMDF = static_cast<int>(ExtrairCodigoChaveAcesso(FChave));
  }

  TNoXml raiz = CreateElement("MDFe", NAMESPACE_MDFE);
  Anexar(*raiz, GerarInfMDFe());
  // The supplement stands outside infMDFe and before the signature, so it is no part of the
  // element that the signature's URI points to.
  if (!d.qrCodMDFe.empty()) {
    TNoXml supl = CreateElement("infMDFeSupl");
    // The QR code's address is an unparsed text: no treatment may touch it.
    Anexar(*supl, AddNode(T::tcStr, "", "qrCodMDFe", 50, 1000, 1, d.qrCodMDFe, "", false));
    Anexar(*raiz, std::move(supl));
  }
  if (EscreverAssinatura(d.signature)) {
    // The reference is rebuilt from the present Id, which may have been made a few lines above. It
    // must be "#" followed by exactly the Id attribute of infMDFe for the signature to find its
    // element.
    d.signature.URI = "#" + d.infMDFe.Id;
    Anexar(*raiz, GerarSignature(d.signature));
  }

  // A protocol number is what marks the document as authorised. The MDFe is then moved into
  // mdfeProc ahead of the protocol; raiz is empty after either move and must not be used again.
  if (!d.procMDFe.nProt.empty()) {
    TNoXml proc = CreateElement("mdfeProc", NAMESPACE_MDFE);
    proc->SetAttribute("versao", kVersao);
    proc->AppendChild(std::move(raiz));
    Anexar(*proc, GerarProtMDFe());
    DefinirRaiz(std::move(proc));
  } else {
    DefinirRaiz(std::move(raiz));
  }
  return true;
}

// Assembles the signed element. Each group is appended in its place in the layout's sequence; the
// optional ones come back null and leave no trace, while ide, emit, infModal, infDoc and tot are
// written each time, even from an empty model.
TNoXml TMDFeXmlWriter::GerarInfMDFe() {
  const TMDFe& d = *FMDFe;
  TNoXml inf = CreateElement("infMDFe");
  inf->SetAttribute("versao", kVersao);
  inf->SetAttribute("Id", d.infMDFe.Id);
  Anexar(*inf, GerarIde());
  Anexar(*inf, GerarEmit());
  Anexar(*inf, GerarInfModal());
  Anexar(*inf, GerarInfDoc());
  GerarSeg(*inf);
  Anexar(*inf, GerarProdPred());
  Anexar(*inf, GerarTot());
  for (const auto& l : d.lacres) {
    TNoXml no = CreateElement("lacres");
    Anexar(*no, Texto("nLacre", 1, 60, 1, l->nLacre));
    Anexar(*inf, std::move(no));
  }
  // The limit only raises an alert; the loop below goes over the whole list and drops nothing.
  if (d.autXML.Count() > 10) wAlerta("", "autXML", "Autorizados", "Número de ocorrências maior que o máximo permitido - Máximo 10");
  for (const auto& a : d.autXML) {
    TNoXml no = CreateElement("autXML");
    Anexar(*no, Documento(a->CNPJCPF));
    Anexar(*inf, std::move(no));
  }
  Anexar(*inf, GerarInfAdic());
  Anexar(*inf, GerarInfRespTec());
  if (!d.xSolicNFF.empty()) {
    TNoXml no = CreateElement("infSolicNFF");
    Anexar(*no, Texto("xSolic", 2, 8000, 1, d.xSolicNFF));
    Anexar(*inf, std::move(no));
  }
  Anexar(*inf, GerarInfPAA());
  return inf;
}

TNoXml TMDFeXmlWriter::GerarIde() {
  const TIde& i = FMDFe->ide;
  TNoXml ide = CreateElement("ide");
  TZUReXmlNode& e = *ide;
  Anexar(e, Inteiro("cUF", 2, 2, 1, i.cUF));
  Anexar(e, Texto("tpAmb", 1, 1, 1, TpAmbToStr(i.tpAmb)));
  Anexar(e, Texto("tpEmit", 1, 1, 1, TipoEmitenteToStr(i.tpEmit)));
  Anexar(e, Texto("tpTransp", 1, 1, 0, TipoTransportadorToStr(i.tpTransp)));
  // The constant is written and not ide.mod, since the key was built with the same constant; a
  // different value in the model has no effect.
  Anexar(e, Inteiro("mod", 2, 2, 1, kModeloMDFe));
  Anexar(e, Inteiro("serie", 1, 3, 1, i.serie));
  Anexar(e, Inteiro("nMDF", 1, 9, 1, i.nMDF));
  // Padded to the eight digits the code occupies in the key: 1234 becomes "00001234". It goes
  // through Texto because Inteiro takes a number, which has no leading zeros to keep.
  Anexar(e, Texto("cMDF", 8, 8, 1, IntToStrZero(i.cMDF, 8)));
  Anexar(e, Inteiro("cDV", 1, 1, 1, i.cDV));
  Anexar(e, Texto("modal", 1, 1, 1, ModalMDFeToStr(i.modal)));
  Anexar(e, Texto("dhEmi", 25, 25, 1, DataHora(i.dhEmi)));
  Anexar(e, Texto("tpEmis", 1, 1, 1, TipoEmissaoMDFeToStr(i.tpEmis)));
  Anexar(e, Texto("procEmi", 1, 1, 1, ProcessoEmissaoMDFeToStr(i.procEmi)));
  Anexar(e, Texto("verProc", 1, 20, 1, i.verProc));
  Anexar(e, Texto("UFIni", 2, 2, 1, i.UFIni));
  Anexar(e, Texto("UFFim", 2, 2, 1, i.UFFim));
  // Alerts for an empty list as well as for more than 50 entries, as at least one loading
  // municipality is expected.
  if (i.infMunCarrega.Empty() || i.infMunCarrega.Count() > 50)
    wAlerta("", "infMunCarrega", "Municípios de carregamento", "Informe de 1 a 50 municípios de carregamento");
  for (const auto& m : i.infMunCarrega) {
    TNoXml no = CreateElement("infMunCarrega");
    Anexar(*no, Inteiro("cMunCarrega", 7, 7, 1, m->cMunCarrega));
    Anexar(*no, Texto("xMunCarrega", 2, 60, 1, m->xMunCarrega));
    Anexar(e, std::move(no));
  }
  if (i.infPercurso.Count() > 25)
    wAlerta("", "infPercurso", "Percurso", "Número de ocorrências maior que o máximo permitido - Máximo 25");
  for (const auto& p : i.infPercurso) {
    TNoXml no = CreateElement("infPercurso");
    Anexar(*no, Texto("UFPer", 2, 2, 1, p->UFPer));
    Anexar(e, std::move(no));
  }
  Anexar(e, Texto("dhIniViagem", 25, 25, 0, DataHora(i.dhIniViagem)));
  // The two indicators exist in the file only as "1", so false is expressed by leaving the element
  // out; the reader takes the absence as false.
  if (i.indCanalVerde) Anexar(e, Texto("indCanalVerde", 1, 1, 1, "1"));
  if (i.indCarregaPosterior) Anexar(e, Texto("indCarregaPosterior", 1, 1, 1, "1"));
  return ide;
}

// The address group is written even when its members are empty, so its required fields are still
// handed to AddNode with their limits. Punctuation is removed from IE, CEP and fone before the
// lengths are applied: "01310-100" becomes the eight digits "01310100".
TNoXml TMDFeXmlWriter::GerarEmit() {
  const TEmit& m = FMDFe->emit;
  TNoXml emit = CreateElement("emit");
  Anexar(*emit, Documento(m.CNPJCPF));
  Anexar(*emit, Texto("IE", 2, 14, 0, OnlyNumbers(m.IE)));
  Anexar(*emit, Texto("xNome", 2, 60, 1, m.xNome));
  Anexar(*emit, Texto("xFant", 1, 60, 0, m.xFant));
  const TEnderEmit& a = m.enderEmit;
  TNoXml end = CreateElement("enderEmit");
  Anexar(*end, Texto("xLgr", 2, 60, 1, a.xLgr));
  Anexar(*end, Texto("nro", 1, 60, 1, a.nro));
  Anexar(*end, Texto("xCpl", 1, 60, 0, a.xCpl));
  Anexar(*end, Texto("xBairro", 2, 60, 1, a.xBairro));
  Anexar(*end, Inteiro("cMun", 7, 7, 1, a.cMun));
  Anexar(*end, Texto("xMun", 2, 60, 1, a.xMun));
  Anexar(*end, Texto("CEP", 8, 8, 0, OnlyNumbers(a.CEP)));
  Anexar(*end, Texto("UF", 2, 2, 1, a.UF));
  Anexar(*end, Texto("fone", 7, 12, 0, OnlyNumbers(a.fone)));
  Anexar(*end, Texto("email", 1, 60, 0, a.email));
  Anexar(*emit, std::move(end));
  return emit;
}

// --- Modal groups ---------------------------------------------------------------------------------

TNoXml TMDFeXmlWriter::GerarInfModal() {
  TNoXml inf = CreateElement("infModal");
  inf->SetAttribute("versaoModal", kVersao);
  switch (FMDFe->ide.modal) {
    case TModalMDFe::moAereo: Anexar(*inf, GerarAereo()); break;
    case TModalMDFe::moAquaviario: Anexar(*inf, GerarAquav()); break;
    case TModalMDFe::moFerroviario: Anexar(*inf, GerarFerrov()); break;
    default: Anexar(*inf, GerarRodo()); break;
  }
  return inf;
}

// Builds a payment for the road modal or for a payment event. Modal is true for the first, which
// alone has indAltoDesemp; with false that flag is left out even if it is set in p.
TNoXml TMDFeXmlWriter::GerarInfPag(const TinfPag& p, bool Modal) {
  TNoXml pag = CreateElement("infPag");
  TZUReXmlNode& e = *pag;
  Anexar(e, Texto("xNome", 2, 60, 0, p.xNome));
  // The foreign identification replaces CNPJCPF: when both are filled in, idEstrangeiro wins and
  // the other is not written.
  if (!p.idEstrangeiro.empty())
    Anexar(e, Texto("idEstrangeiro", 2, 20, 1, p.idEstrangeiro));
  else
    Anexar(e, Documento(p.CNPJCPF));
  if (p.Comp.Empty()) wAlerta("", "Comp", "Componentes do pagamento", "Informe ao menos um componente do pagamento");
  for (const auto& c : p.Comp) {
    TNoXml comp = CreateElement("Comp");
    Anexar(*comp, Texto("tpComp", 2, 2, 1, c->tpComp));
    Anexar(*comp, Decimal(T::tcDe2, "vComp", 1, c->vComp));
    Anexar(*comp, Texto("xComp", 2, 60, 0, c->xComp));
    Anexar(e, std::move(comp));
  }
  Anexar(e, Decimal(T::tcDe2, "vContrato", 1, p.vContrato));
  if (Modal && p.indAltoDesemp) Anexar(e, Texto("indAltoDesemp", 1, 1, 1, "1"));
  Anexar(e, Inteiro("indPag", 1, 1, 1, p.indPag));
  Anexar(e, Decimal(T::tcDe2, "vAdiant", 0, p.vAdiant));
  if (p.indAntecipaAdiant) Anexar(e, Texto("indAntecipaAdiant", 1, 1, 1, "1"));
  for (const auto& pr : p.infPrazo) {
    TNoXml prazo = CreateElement("infPrazo");
    // The instalment number always has three digits, so 3 is written "003". The reader turns it
    // back into 3 through Inteiro.
    Anexar(*prazo, Texto("nParcela", 3, 3, 1, IntToStrZero(pr->nParcela, 3)));
    Anexar(*prazo, AddNode(T::tcDat, "", "dVenc", 10, 10, 1, Variant::FromDateTime(pr->dVenc)));
    Anexar(*prazo, Decimal(T::tcDe2, "vParcela", 1, pr->vParcela));
    Anexar(e, std::move(prazo));
  }
  Anexar(e, Texto("tpAntecip", 1, 1, 0, p.tpAntecip));
  TNoXml banc = CreateElement("infBanc");
  const TinfBanc& b = p.infBanc;
  // Only one way of payment is written, tried in this order: PIX key, CNPJ of the payment
  // institution, bank with agency. With all of them empty the last branch runs and hands codBanco
  // and codAgencia over as required fields.
  if (!b.PIX.empty()) {
    Anexar(*banc, Texto("PIX", 2, 60, 1, b.PIX));
  } else if (!b.CNPJIPEF.empty()) {
    Anexar(*banc, Texto("CNPJIPEF", 14, 14, 1, OnlyAlphaNum(b.CNPJIPEF)));
  } else {
    Anexar(*banc, Texto("codBanco", 3, 5, 1, b.codBanco));
    Anexar(*banc, Texto("codAgencia", 1, 10, 1, b.codAgencia));
  }
  Anexar(e, std::move(banc));
  return pag;
}

// Builds the traction vehicle and the trailers from the same type. Tracao marks the differences:
// capKG is optional for the traction vehicle and required for a trailer, the owner's name may be
// one character shorter in a trailer, and condutor and tpRod are written for the traction vehicle
// alone.
TNoXml TMDFeXmlWriter::GerarVeiculo(const char* Grupo, const TVeiculo& v, bool Tracao) {
  TNoXml veic = CreateElement(Grupo);
  TZUReXmlNode& e = *veic;
  Anexar(e, Texto("cInt", 1, 10, 0, v.cInt));
  Anexar(e, Texto("placa", 7, 7, 1, v.placa));
  Anexar(e, Texto("RENAVAM", 9, 11, 0, v.RENAVAM));
  Anexar(e, Inteiro("tara", 1, 6, 1, v.tara));
  Anexar(e, Inteiro("capKG", 1, 6, Tracao ? 0 : 1, v.capKG));
  Anexar(e, Inteiro("capM3", 1, 3, 0, v.capM3));
  // The owner is written when CNPJCPF, RNTRC or xNome is filled in. IE, UF or tpProp by themselves
  // do not bring the group out.
  if (!v.prop.Vazio()) {
    const TPropVeiculo& p = v.prop;
    TNoXml prop = CreateElement("prop");
    Anexar(*prop, Documento(p.CNPJCPF));
    Anexar(*prop, Texto("RNTRC", 8, 8, 1, OnlyNumbers(p.RNTRC)));
    Anexar(*prop, Texto("xNome", Tracao ? 2 : 1, 60, 1, p.xNome));
    // IE and UF go together: if either is filled in, both are written. The minimum length of 0
    // allows an empty IE beside a UF. "ISENTO" is passed unchanged because OnlyNumbers would leave
    // nothing of it.
    if (!p.IE.empty() || !p.UF.empty()) {
      Anexar(*prop, Texto("IE", 0, 14, 1, p.IE == "ISENTO" ? p.IE : OnlyNumbers(p.IE)));
      Anexar(*prop, Texto("UF", 2, 2, 1, p.UF));
    }
    Anexar(*prop, Texto("tpProp", 1, 1, 1, p.tpProp));
    Anexar(e, std::move(prop));
  }
  if (Tracao) {
    if (v.condutor.Empty() || v.condutor.Count() > 10)
      wAlerta("", "condutor", "Condutores", "Informe de 1 a 10 condutores do veículo de tração");
    for (const auto& c : v.condutor) {
      TNoXml cond = CreateElement("condutor");
      Anexar(*cond, Texto("xNome", 2, 60, 1, c->xNome));
      Anexar(*cond, Texto("CPF", 11, 11, 1, OnlyNumbers(c->CPF)));
      Anexar(e, std::move(cond));
    }
    Anexar(e, Texto("tpRod", 2, 2, 1, v.tpRod));
  }
  Anexar(e, Texto("tpCar", 2, 2, 1, v.tpCar));
  Anexar(e, Texto("UF", 2, 2, 0, v.UF));
  return veic;
}

TNoXml TMDFeXmlWriter::GerarRodo() {
  const TRodo& r = FMDFe->rodo;
  TNoXml rodo = CreateElement("rodo");
  TZUReXmlNode& e = *rodo;
  const TinfANTT& a = r.infANTT;
  // Comparing with a default TinfANTT covers all its members, lists included, so a member added to
  // that struct is taken into account here without further work as long as its operator== stays
  // defaulted.
  if (!(a == TinfANTT{})) {
    TNoXml antt = CreateElement("infANTT");
    Anexar(*antt, Texto("RNTRC", 8, 8, 0, OnlyNumbers(a.RNTRC)));
    for (const auto& c : a.infCIOT) {
      TNoXml ciot = CreateElement("infCIOT");
      Anexar(*ciot, Texto("CIOT", 12, 12, 0, c->CIOT));
      Anexar(*ciot, Documento(c->CNPJCPF));
      Anexar(*antt, std::move(ciot));
    }
    // The vouchers decide whether valePed exists; categCombVeic by itself does not create it.
    if (!a.valePed.disp.Empty()) {
      TNoXml vale = CreateElement("valePed");
      for (const auto& d : a.valePed.disp) {
        TNoXml disp = CreateElement("disp");
        Anexar(*disp, Texto("CNPJForn", 14, 14, 1, OnlyAlphaNum(d->CNPJForn)));
        if (!d->CNPJCPFPg.empty()) {
          const std::string n = OnlyAlphaNum(d->CNPJCPFPg);
          // The tag is chosen from the length after punctuation is removed: 11 characters make a
          // CPFPg, anything else a CNPJPg with a required length of 14. The minimum changes with
          // the tag, so a value of 12 characters is measured as a CNPJ and not accepted as a long
          // CPF.
          Anexar(*disp, Texto(n.size() == 11 ? "CPFPg" : "CNPJPg", n.size() == 11 ? 11 : 14, 14, 1, n));
        }
        Anexar(*disp, Texto("nCompra", 1, 20, 0, d->nCompra));
        Anexar(*disp, Decimal(T::tcDe2, "vValePed", 1, d->vValePed));
        Anexar(*disp, Texto("tpValePed", 2, 2, 0, d->tpValePed));
        Anexar(*vale, std::move(disp));
      }
      Anexar(*vale, Texto("categCombVeic", 2, 2, 0, a.valePed.categCombVeic));
      Anexar(*antt, std::move(vale));
    }
    for (const auto& c : a.infContratante) {
      TNoXml cont = CreateElement("infContratante");
      Anexar(*cont, Texto("xNome", 2, 60, 0, c->xNome));
      if (!c->idEstrangeiro.empty())
        Anexar(*cont, Texto("idEstrangeiro", 2, 20, 1, c->idEstrangeiro));
      else
        Anexar(*cont, Documento(c->CNPJCPF));
      // The contract's number decides for the whole group. A vContratoGlobal without NroContrato
      // is not written, while a number with a zero value is written with the zero.
      if (!c->NroContrato.empty()) {
        TNoXml contrato = CreateElement("infContrato");
        Anexar(*contrato, Texto("NroContrato", 2, 20, 1, c->NroContrato));
        Anexar(*contrato, Decimal(T::tcDe2, "vContratoGlobal", 1, c->vContratoGlobal));
        Anexar(*cont, std::move(contrato));
      }
      Anexar(*antt, std::move(cont));
    }
    for (const auto& p : a.infPag) Anexar(*antt, GerarInfPag(*p, true));
    Anexar(e, std::move(antt));
  }
  Anexar(e, GerarVeiculo("veicTracao", r.veicTracao, true));
  if (r.veicReboque.Count() > 3)
    wAlerta("", "veicReboque", "Reboques", "Número de ocorrências maior que o máximo permitido - Máximo 3");
  for (const auto& v : r.veicReboque) Anexar(e, GerarVeiculo("veicReboque", *v, false));
  Anexar(e, Texto("codAgPorto", 0, 16, 0, r.codAgPorto));
  for (const auto& l : r.lacRodo) {
    TNoXml lac = CreateElement("lacRodo");
    Anexar(*lac, Texto("nLacre", 1, 20, 1, l->nLacre));
    Anexar(e, std::move(lac));
  }
  return rodo;
}

TNoXml TMDFeXmlWriter::GerarAereo() {
  const TAereo& a = FMDFe->aereo;
  TNoXml no = CreateElement("aereo");
  Anexar(*no, Texto("nac", 1, 4, 1, a.nac));
  Anexar(*no, Texto("matr", 1, 6, 1, a.matr));
  Anexar(*no, Texto("nVoo", 5, 9, 1, a.nVoo));
  Anexar(*no, Texto("cAerEmb", 3, 4, 1, a.cAerEmb));
  Anexar(*no, Texto("cAerDes", 3, 4, 1, a.cAerDes));
  Anexar(*no, AddNode(T::tcDat, "", "dVoo", 10, 10, 1, Variant::FromDateTime(a.dVoo)));
  return no;
}

TNoXml TMDFeXmlWriter::GerarAquav() {
  const TAquav& a = FMDFe->aquav;
  TNoXml no = CreateElement("aquav");
  TZUReXmlNode& e = *no;
  Anexar(e, Texto("irin", 1, 10, 1, a.irin));
  Anexar(e, Texto("tpEmb", 2, 2, 1, a.tpEmb));
  Anexar(e, Texto("cEmbar", 1, 10, 1, a.cEmbar));
  Anexar(e, Texto("xEmbar", 1, 60, 1, a.xEmbar));
  Anexar(e, Inteiro("nViag", 1, 10, 1, a.nViag));
  Anexar(e, Texto("cPrtEmb", 1, 5, 1, a.cPrtEmb));
  Anexar(e, Texto("cPrtDest", 1, 5, 1, a.cPrtDest));
  Anexar(e, Texto("prtTrans", 1, 60, 0, a.prtTrans));
  Anexar(e, Texto("tpNav", 1, 1, 0, a.tpNav));
  // Shared by both terminal lists, which differ only in the names of the tags. It appends to e,
  // the aquav node, so each call must stand where its list belongs in the sequence. The limit of
  // five is counted for each list separately.
  auto terminais = [&](const TColecaoCopiavel<TTerminal>& lista, const char* grupo, const char* codigo,
                       const char* nome) {
    if (lista.Count() > 5) wAlerta("", grupo, "Terminais", "Número de ocorrências maior que o máximo permitido - Máximo 5");
    for (const auto& t : lista) {
      TNoXml term = CreateElement(grupo);
      Anexar(*term, Texto(codigo, 1, 8, 1, t->cTerm));
      Anexar(*term, Texto(nome, 1, 60, 1, t->xTerm));
      Anexar(e, std::move(term));
    }
  };
  terminais(a.infTermCarreg, "infTermCarreg", "cTermCarreg", "xTermCarreg");
  terminais(a.infTermDescarreg, "infTermDescarreg", "cTermDescarreg", "xTermDescarreg");
  for (const auto& c : a.infEmbComb) {
    TNoXml comb = CreateElement("infEmbComb");
    Anexar(*comb, Texto("cEmbComb", 1, 10, 1, c->cEmbComb));
    Anexar(*comb, Texto("xBalsa", 1, 60, 1, c->xBalsa));
    Anexar(e, std::move(comb));
  }
  for (const auto& u : a.infUnidCargaVazia) {
    TNoXml vazia = CreateElement("infUnidCargaVazia");
    Anexar(*vazia, Texto("idUnidCargaVazia", 1, 20, 1, u->id));
    Anexar(*vazia, Texto("tpUnidCargaVazia", 1, 1, 1, u->tp));
    Anexar(e, std::move(vazia));
  }
  for (const auto& u : a.infUnidTranspVazia) {
    TNoXml vazia = CreateElement("infUnidTranspVazia");
    Anexar(*vazia, Texto("idUnidTranspVazia", 1, 20, 1, u->id));
    Anexar(*vazia, Texto("tpUnidTranspVazia", 1, 1, 1, u->tp));
    Anexar(e, std::move(vazia));
  }
  Anexar(e, Texto("MMSI", 9, 9, 0, a.MMSI));
  return no;
}

TNoXml TMDFeXmlWriter::GerarFerrov() {
  const TFerrov& f = FMDFe->ferrov;
  TNoXml no = CreateElement("ferrov");
  TNoXml trem = CreateElement("trem");
  Anexar(*trem, Texto("xPref", 1, 10, 1, f.trem.xPref));
  // Optional: a zero dhTrem becomes an empty text in DataHora, unlike dhEmi, which is required.
  Anexar(*trem, Texto("dhTrem", 25, 25, 0, DataHora(f.trem.dhTrem)));
  Anexar(*trem, Texto("xOri", 1, 3, 1, f.trem.xOri));
  Anexar(*trem, Texto("xDest", 1, 3, 1, f.trem.xDest));
  Anexar(*trem, Inteiro("qVag", 1, 3, 1, f.trem.qVag));
  Anexar(*no, std::move(trem));
  if (f.vag.Empty()) wAlerta("", "vag", "Vagões", "Informe ao menos um vagão");
  for (const auto& v : f.vag) {
    TNoXml vag = CreateElement("vag");
    Anexar(*vag, Decimal(T::tcDe3, "pesoBC", 1, v->pesoBC));
    Anexar(*vag, Decimal(T::tcDe3, "pesoR", 1, v->pesoR));
    Anexar(*vag, Texto("tpVag", 1, 3, 0, v->tpVag));
    Anexar(*vag, Texto("serie", 1, 3, 1, v->serie));
    Anexar(*vag, Inteiro("nVag", 1, 8, 1, v->nVag));
    Anexar(*vag, Inteiro("nSeq", 1, 3, 0, v->nSeq));
    Anexar(*vag, Decimal(T::tcDe3, "TU", 1, v->TU));
    Anexar(*no, std::move(vag));
  }
  return no;
}

// --- Documents carried ---------------------------------------------------------------------------

TNoXml TMDFeXmlWriter::GerarDocumento(const char* Grupo, const char* TagChave, const TDocumentoTransportado& d) {
  TNoXml doc = CreateElement(Grupo);
  TZUReXmlNode& e = *doc;
  Anexar(e, Texto(TagChave, 44, 44, 1, OnlyAlphaNum(d.chave)));
  // The key is tested in the same stripped form in which it is written. An invalid one raises an
  // alert and remains in the document.
  if (!ValidarChave(OnlyAlphaNum(d.chave))) wAlerta("", TagChave, "Chave de acesso", "Chave de acesso inválida");
  // Grupo is wrapped in a string_view to compare the text; comparing it directly with the literal
  // would compare two addresses.
  if (std::string_view(Grupo) != "infMDFeTransp") Anexar(e, Texto("SegCodBarra", 36, 36, 0, d.SegCodBarra));
  if (d.indReentrega) Anexar(e, Texto("indReentrega", 1, 1, 1, "1"));
  // Takes the parent as a parameter because the seals hang on two levels, the transport unit and
  // each cargo unit within it.
  auto lacres = [&](TZUReXmlNode& pai, const char* grupo, const TColecaoCopiavel<TLacre>& lista) {
    for (const auto& l : lista) {
      TNoXml lac = CreateElement(grupo);
      Anexar(*lac, Texto("nLacre", 1, 20, 1, l->nLacre));
      Anexar(pai, std::move(lac));
    }
  };
  for (const auto& u : d.infUnidTransp) {
    TNoXml ut = CreateElement("infUnidTransp");
    Anexar(*ut, Texto("tpUnidTransp", 1, 1, 1, u->tpUnidTransp));
    Anexar(*ut, Texto("idUnidTransp", 1, 20, 1, u->idUnidTransp));
    lacres(*ut, "lacUnidTransp", u->lacUnidTransp);
    for (const auto& c : u->infUnidCarga) {
      TNoXml uc = CreateElement("infUnidCarga");
      Anexar(*uc, Texto("tpUnidCarga", 1, 1, 1, c->tpUnidCarga));
      Anexar(*uc, Texto("idUnidCarga", 1, 20, 1, c->idUnidCarga));
      lacres(*uc, "lacUnidCarga", c->lacUnidCarga);
      Anexar(*uc, Decimal(T::tcDe3, "qtdRat", 0, c->qtdRat));
      Anexar(*ut, std::move(uc));
    }
    // The transport unit's own apportioned quantity comes after its cargo units; the reader finds
    // it by name, but the order in the file is fixed by this call.
    Anexar(*ut, Decimal(T::tcDe3, "qtdRat", 0, u->qtdRat));
    Anexar(e, std::move(ut));
  }
  for (const auto& p : d.peri) {
    TNoXml peri = CreateElement("peri");
    Anexar(*peri, Texto("nONU", 2, 4, 1, p->nONU));
    Anexar(*peri, Texto("xNomeAE", 1, 150, 0, p->xNomeAE));
    Anexar(*peri, Texto("xClaRisco", 1, 40, 0, p->xClaRisco));
    Anexar(*peri, Texto("grEmb", 1, 6, 0, p->grEmb));
    Anexar(*peri, Texto("qTotProd", 1, 20, 1, p->qTotProd));
    Anexar(*peri, Texto("qVolTipo", 1, 60, 0, p->qVolTipo));
    Anexar(e, std::move(peri));
  }
  // Partial delivery and partial service are written for a CT-e alone, even if the members are
  // filled in for another kind of document.
  if (std::string_view(Grupo) == "infCTe") {
    // One quantity other than zero is enough to write the group, and then both go out, the other
    // one possibly as zero.
    if (!d.qtdTotal.IsZero() || !d.qtdParcial.IsZero()) {
      TNoXml parcial = CreateElement("infEntregaParcial");
      Anexar(*parcial, Decimal(T::tcDe4, "qtdTotal", 1, d.qtdTotal));
      Anexar(*parcial, Decimal(T::tcDe4, "qtdParcial", 1, d.qtdParcial));
      Anexar(e, std::move(parcial));
    }
    if (d.indPrestacaoParcial) {
      Anexar(e, Texto("indPrestacaoParcial", 1, 1, 1, "1"));
      if (d.infNFePrestParcial.Empty())
        wAlerta("", "infNFePrestParcial", "NF-e da prestação parcial", "Informe as NF-e da prestação parcial");
      for (const auto& n : d.infNFePrestParcial) {
        TNoXml nfe = CreateElement("infNFePrestParcial");
        Anexar(*nfe, Texto("chNFe", 44, 44, 1, OnlyAlphaNum(n->chNFe)));
        Anexar(e, std::move(nfe));
      }
    }
  }
  return doc;
}

TNoXml TMDFeXmlWriter::GerarInfDoc() {
  const TinfDoc& d = FMDFe->infDoc;
  TNoXml inf = CreateElement("infDoc");
  if (d.infMunDescarga.Empty())
    wAlerta("", "infMunDescarga", "Municípios de descarregamento", "Informe ao menos um município de descarregamento");
  for (const auto& m : d.infMunDescarga) {
    TNoXml mun = CreateElement("infMunDescarga");
    Anexar(*mun, Inteiro("cMunDescarga", 7, 7, 1, m->cMunDescarga));
    Anexar(*mun, Texto("xMunDescarga", 2, 60, 1, m->xMunDescarga));
    for (const auto& c : m->infCTe) Anexar(*mun, GerarDocumento("infCTe", "chCTe", *c));
    for (const auto& n : m->infNFe) Anexar(*mun, GerarDocumento("infNFe", "chNFe", *n));
    for (const auto& t : m->infMDFeTransp) Anexar(*mun, GerarDocumento("infMDFeTransp", "chMDFe", *t));
    Anexar(*inf, std::move(mun));
  }
  return inf;
}

// Appends to infMDFe itself and returns nothing, because there may be no insurance or several,
// each a direct child with no group around them.
void TMDFeXmlWriter::GerarSeg(TZUReXmlNode& Inf) {
  for (const auto& s : FMDFe->seg) {
    TNoXml seg = CreateElement("seg");
    TNoXml resp = CreateElement("infResp");
    Anexar(*resp, Texto("respSeg", 1, 1, 1, ResponsavelSeguroToStr(s->respSeg)));
    // The false makes the identification optional here: it is given when the party responsible is
    // not the issuer, and otherwise stays empty.
    Anexar(*resp, Documento(s->CNPJCPF, false));
    Anexar(*seg, std::move(resp));
    if (!s->xSeg.empty() || !s->CNPJ.empty()) {
      TNoXml infSeg = CreateElement("infSeg");
      Anexar(*infSeg, Texto("xSeg", 1, 30, 1, s->xSeg));
      Anexar(*infSeg, Texto("CNPJ", 14, 14, 1, OnlyAlphaNum(s->CNPJ)));
      Anexar(*seg, std::move(infSeg));
    }
    Anexar(*seg, Texto("nApol", 1, 20, 0, s->nApol));
    for (const auto& a : s->nAver) Anexar(*seg, Texto("nAver", 1, 40, 1, a->nAver));
    Anexar(Inf, std::move(seg));
  }
}

TNoXml TMDFeXmlWriter::GerarProdPred() {
  const TprodPred& p = FMDFe->prodPred;
  // Vazio looks just at tpCarga and xProd. With both empty the whole group is skipped, including
  // any cEAN, NCM or places filled in.
  if (p.Vazio()) return nullptr;
  TNoXml prod = CreateElement("prodPred");
  Anexar(*prod, Texto("tpCarga", 2, 2, 1, p.tpCarga));
  Anexar(*prod, Texto("xProd", 1, 120, 1, p.xProd));
  Anexar(*prod, Texto("cEAN", 0, 14, 0, p.cEAN));
  Anexar(*prod, Texto("NCM", 2, 8, 0, p.NCM));
  // One place filled in is enough to write infLotacao, and then both places go out. An empty one
  // has no CEP, so it is written through latitude and longitude as required fields.
  if (!(p.infLocalCarrega == TLocalLotacao{}) || !(p.infLocalDescarrega == TLocalLotacao{})) {
    TNoXml lot = CreateElement("infLotacao");
    auto local = [&](const char* grupo, const TLocalLotacao& l) {
      TNoXml no = CreateElement(grupo);
      // A CEP takes precedence: coordinates given along with it are not written.
      if (!l.CEP.empty()) {
        Anexar(*no, Texto("CEP", 8, 8, 1, OnlyNumbers(l.CEP)));
      } else {
        Anexar(*no, Texto("latitude", 1, 12, 1, l.latitude));
        Anexar(*no, Texto("longitude", 1, 12, 1, l.longitude));
      }
      Anexar(*lot, std::move(no));
    };
    local("infLocalCarrega", p.infLocalCarrega);
    local("infLocalDescarrega", p.infLocalDescarrega);
    Anexar(*prod, std::move(lot));
  }
  return prod;
}

// Writes the counts held in the model and does not replace them with the real ones, so the caller
// must fill in tot. Counts of zero are left out, while the value and the quantity of cargo are
// written even when zero.
TNoXml TMDFeXmlWriter::GerarTot() {
  const TTot& t = FMDFe->tot;
  TNoXml tot = CreateElement("tot");
  Anexar(*tot, Inteiro("qCTe", 1, 6, 0, t.qCTe));
  Anexar(*tot, Inteiro("qNFe", 1, 6, 0, t.qNFe));
  Anexar(*tot, Inteiro("qMDFe", 1, 6, 0, t.qMDFe));
  Anexar(*tot, Decimal(T::tcDe2, "vCarga", 1, t.vCarga));
  Anexar(*tot, Texto("cUnid", 2, 2, 1, UnidadeCargaToStr(t.cUnid)));
  Anexar(*tot, Decimal(T::tcDe4, "qCarga", 1, t.qCarga));
  // The counts are the documents listed: the authority refuses any other (667).
  int cte = 0, nfe = 0, mdfe = 0;
  // Counts over all the unloading municipalities. With qCTe 3 and two municipalities listing 2
  // CT-e each, cte ends at 4 and the alert is raised.
  for (const auto& m : FMDFe->infDoc.infMunDescarga) {
    cte += m->infCTe.Count();
    nfe += m->infNFe.Count();
    mdfe += m->infMDFeTransp.Count();
  }
  if (cte != t.qCTe || nfe != t.qNFe || mdfe != t.qMDFe)
    wAlerta("", "tot", "Totalizadores", "Quantidade de documentos nos totais difere dos documentos informados");
  return tot;
}

TNoXml TMDFeXmlWriter::GerarInfAdic() {
  const TinfAdic& a = FMDFe->infAdic;
  if (a.infAdFisco.empty() && a.infCpl.empty()) return nullptr;
  TNoXml no = CreateElement("infAdic");
  Anexar(*no, Texto("infAdFisco", 1, 2000, 0, a.infAdFisco));
  Anexar(*no, Texto("infCpl", 1, 5000, 0, a.infCpl));
  return no;
}

TNoXml TMDFeXmlWriter::GerarInfRespTec() {
  // Not const, unlike in the other builders: the number and hash computed below are stored in the
  // model, which then matches the XML written.
  TinfRespTec& r = FMDFe->infRespTec;
  if (r.CNPJ.empty()) return nullptr;
  TNoXml no = CreateElement("infRespTec");
  Anexar(*no, Texto("CNPJ", 14, 14, 1, OnlyAlphaNum(r.CNPJ)));
  Anexar(*no, Texto("xContato", 2, 60, 1, r.xContato));
  Anexar(*no, Texto("email", 1, 60, 1, r.email));
  Anexar(*no, Texto("fone", 7, 12, 1, OnlyNumbers(r.fone)));
  // The hash is the issuer's: computed when the manifest is issued, while one read and written
  // back (or signed already) keeps the hash it carries.
  if (Opcoes().Emissao && !FAssinado && IdCSRT != 0 && !CSRT.empty()) {
    // The hash depends on the access key, so FChave must already be settled, as GerarXml does
    // before building any group. A new key needs a new hash, which is why both are replaced
    // together with the number of the CSRT used.
    r.idCSRT = IdCSRT;
    r.hashCSRT = CalcularHashCSRT(CSRT, FChave);
  }
  if (r.idCSRT != 0) {
    // Written with three digits, so 1 becomes "001". Without a number the hash is left out too,
    // even if the model has one.
    Anexar(*no, Texto("idCSRT", 3, 3, 1, IntToStrZero(r.idCSRT, 3)));
    Anexar(*no, AddNode(T::tcStr, "", "hashCSRT", 28, 28, 1, r.hashCSRT, "", false));
  }
  return no;
}

TNoXml TMDFeXmlWriter::GerarInfPAA() {
  const TinfPAA& p = FMDFe->infPAA;
  if (p.CNPJPAA.empty()) return nullptr;
  TNoXml no = CreateElement("infPAA");
  Anexar(*no, Texto("CNPJPAA", 14, 14, 1, OnlyAlphaNum(p.CNPJPAA)));
  TNoXml sig = CreateElement("PAASignature");
  // The signature and the two parts of its key are encoded texts that must arrive unchanged, so
  // AddNode is called directly with treatment turned off and not through Texto, which would trim
  // them in an unsigned document.
  Anexar(*sig, AddNode(T::tcStr, "", "SignatureValue", 1, 9999, 1, p.SignatureValue, "", false));
  TNoXml rsa = CreateElement("RSAKeyValue");
  Anexar(*rsa, AddNode(T::tcStr, "", "Modulus", 1, 9999, 1, p.Modulus, "", false));
  Anexar(*rsa, AddNode(T::tcStr, "", "Exponent", 1, 9999, 1, p.Exponent, "", false));
  Anexar(*sig, std::move(rsa));
  Anexar(*no, std::move(sig));
  return no;
}

TNoXml TMDFeXmlWriter::GerarProtMDFe() {
  const TProtMDFe& p = FMDFe->procMDFe;
  TNoXml prot = CreateElement("protMDFe");
  prot->SetAttribute("versao", kVersao);
  TNoXml inf = CreateElement("infProt");
  // Sets the content directly, with no length limits, alerts or trimming, since the protocol is
  // the authority's text and is only handed on. It appends to inf by reference, so all calls must
  // come before inf is moved into prot.
  auto campo = [&](const char* nome, const std::string& valor) {
    TNoXml no = CreateElement(nome);
    no->SetContent(valor);
    inf->AppendChild(std::move(no));
  };
  campo("tpAmb", TpAmbToStr(p.tpAmb));
  campo("verAplic", p.verAplic);
  // A protocol without its own key takes the one of the document it is attached to, settled
  // earlier by GerarXml.
  campo("chMDFe", p.chMDFe.empty() ? FChave : p.chMDFe);
  std::string recbto = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", p.dhRecbto);
  // The protocol keeps its own offset, apart from infMDFe.Fuso, since the authority may answer in
  // another zone than the issuer's. Without one the issuer's state gives it; the manually
  // configured zone that DataHora accepts is not consulted here.
  recbto += p.Fuso.empty() ? TimeZoneDaUF(SiglaDaUF(FMDFe->ide.cUF), p.dhRecbto) : p.Fuso;
  campo("dhRecbto", recbto);
  campo("nProt", p.nProt);
  if (!p.digVal.empty()) campo("digVal", p.digVal);
  campo("cStat", std::to_string(p.cStat));
  campo("xMotivo", p.xMotivo);
  prot->AppendChild(std::move(inf));
  return prot;
}

}  // namespace tarvo::mdfe
