/*
 * Builds the XML tree of one fiscal note, model 55 or 65, from the note object the writer points
 * to. GerarXml drives a run: it resets the run state, chooses number formats from the layout
 * version, settles the access key, and then has GerarInfNFe append the groups in element order.
 * Builders hand back nodes for the parent to append, with nullptr or an empty list where a group
 * does not apply. Content that fails a check is still written, and wAlerta reports it. The note is
 * output as well as input: key, check digit, code, signature URI and some texts are written back
 * to it, so the key must be settled before the identification group reads it.
 */
#include "nfe/model/NFeXmlWriter.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/enums/ZUReValidador.h"
#include "dfe/xml/dfeAuxiliar.h"
#include "nfe/model/NFeXmlEscrita.h"

namespace tarvo::nfe {

using escrita::MsgLimite;

namespace {

using T = TZUReTipoCampo;
using TNoXml = TNFeXmlWriter::TNoXml;
using TNosXml = TNFeXmlWriter::TNosXml;

// These three values go together: AjustarMunicipioUF puts them in place of city code, city name
// and state when an address lies abroad. The state value is also compared in GerarInfNFe,
// GerarDest and GerarEnderDest to recognise a foreign address, so changing it affects which groups
// and elements appear.
constexpr int kCodigoMunicipioExterior = 9999999;
constexpr const char* kMunicipioExterior = "EXTERIOR";
constexpr const char* kUFExterior = "EX";
constexpr const char* kProdutoHomologacao = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
// Besides being written for a missing bar code, this text is what the bar code check in GerarProd
// compares against to skip validation, so both uses must keep the same spelling.
constexpr const char* kSemGTIN = "SEM GTIN";
constexpr const char* kMsgPeriodoInvalido = "Periodo inválido";
constexpr const char* kMsgModeloInvalido = "Modelo de documento inválido";

// The layout versions are held as numbers (3.10 is 3.1); the margin keeps a version read as
// 3.0999999 from a text on the right side of the comparison.
bool APartirDe(double versao, double minimo) { return versao >= minimo - 1e-6; }
bool Acima(double versao, double limite) { return versao > limite + 1e-6; }

// Takes the node by value, so the caller gives up ownership and must not use its pointer
// afterwards. A builder that answered nullptr for an absent group passes through here without a
// test, which keeps the call sites free of conditions.
void Anexar(TZUReXmlNode& pai, TNoXml no) { pai.AppendChild(std::move(no)); }
// The list form keeps the order of the vector, which is the order of the collection it was built
// from. An empty list adds nothing, so repeated groups need no check for emptiness at the call.
void Anexar(TZUReXmlNode& pai, TNosXml nos) {
  for (auto& no : nos) pai.AppendChild(std::move(no));
}

// Blanks count as empty here, unlike a plain empty(). The two tests are both used below and give
// different answers for a field holding only spaces, so one cannot be swapped for the other
// without changing what is written.
bool Vazio(std::string_view s) { return TrimView(s).empty(); }

// Wraps the date as a date-time Variant, so that AddNode receives it as a date and the tcDat or
// tcHor type chooses which part is shown, instead of a bare number.
Variant Data(TDateTime dt) { return Variant::FromDateTime(dt); }

// A list above its layout limit is written whole; the alert follows the list.
void AlertaLimite(TNFeXmlWriter& w, int quantidade, int limite, const char* id, const char* tag,
                  const char* descricao) {
  // The limit itself is still accepted: with a limit of 10, ten entries are silent and the
  // eleventh raises one alert for the whole list, however many more follow.
  if (quantidade > limite) w.wAlerta(id, tag, descricao, MsgLimite(limite));
}

// "ISENTO" as it is, any other registration by its digits.
std::string DigitosIE(const std::string& ie) {
  // The comparison runs on the trimmed text, so " ISENTO " also counts, but it is case-sensitive:
  // "Isento" falls to the digits branch and comes out empty. A number such as "12.345-6" becomes
  // "123456".
  std::string t = Trim(ie);
  return t == "ISENTO" ? t : OnlyNumbers(ie);
}

// An unlisted code whose fourth digit checks is accepted; a wrong check digit is not.
bool CodigoPaisInvalido(int cPais) { return cPais != 0 && ValidarCodigoPais(cPais) < 0; }

}  // namespace

TNFeXmlWriterOptions::TNFeXmlWriterOptions() = default;
TNFeXmlWriterOptions::~TNFeXmlWriterOptions() = default;

// Keeps a pointer to the caller's note, not a copy: the note must outlive the writer, and changes
// made to it between two runs show in the next XML. The defaults are set in the constructor body,
// so options assigned later through SetOpcoes replace them.
TNFeXmlWriter::TNFeXmlWriter(TNFe& ANFe) : FNFe(&ANFe) { DefinirOpcoesPadrao(Opcoes()); }

TNFeXmlWriter::~TNFeXmlWriter() = default;

// Both forms of Opcoes cast the base options down without a run-time check, so the object made
// here must remain a TNFeXmlWriterOptions or something derived from it.
std::unique_ptr<TZUReXmlWriterOptions> TNFeXmlWriter::CreateOptions() const {
  return std::make_unique<TNFeXmlWriterOptions>();
}

TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes() {
  return static_cast<TNFeXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
}

const TNFeXmlWriterOptions& TNFeXmlWriter::Opcoes() const {
  return static_cast<const TNFeXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
}

// Copies the values into the existing options object instead of replacing it, so a reference
// obtained earlier from Opcoes() stays valid and sees the new settings. Passing the writer's own
// options back is a no-op.
void TNFeXmlWriter::SetOpcoes(const TNFeXmlWriterOptions& AOpcoes) {
  if (&AOpcoes != &Opcoes()) Opcoes() = AOpcoes;
}

// Uses the digits of the Id, so "NFe" plus a 44-digit key gives 44 digits followed by "-nfe.xml".
// For an unsigned note the Id is set by GerarXml; asking for the name earlier uses whatever the
// note held until then.
std::string TNFeXmlWriter::ObterNomeArquivo() const { return OnlyNumbers(FNFe->infNFe.ID) + "-nfe.xml"; }

// ---------------------------------------------------------------------------------------------
// Frame

bool TNFeXmlWriter::GerarXml() {
  TNFe& nfe = *FNFe;
  const double versao = nfe.infNFe.Versao;

  // The writer can run more than once on the same note. This flag and the alert list are cleared
  // first, so nothing left by an earlier run is carried into the new result.
  FpGerarGrupoIBSCBSTot = false;
  ListaDeAlertas.clear();

  // The formats must be chosen before a group is built, because the builders read them from these
  // fields. Layout 2.00 gives two decimals for the first format and ten for the second; layout
  // 3.10 gives four and ten; a layout below 2.00 gives two and four.
  FpUsar_tcDe4 = APartirDe(versao, 3.10);
  FormatoValor4ou2 = FpUsar_tcDe4 ? T::tcDe4 : T::tcDe2;
  FormatoValor10ou4 = APartirDe(versao, 2.00) ? T::tcDe10 : T::tcDe4;

  // A signed note is written as it was signed: its key and texts are what the signature
  // covers (and what was authorised), so neither is computed again.
  FpNotaAssinada = !Vazio(nfe.signature.SignatureValue) && nfe.infNFe.ID.size() == 47;
  // Both conditions are needed to keep the stored key: a signature value with an Id of another
  // length goes to the other branch and gets a newly generated key.
  if (FpNotaAssinada) {
    // The 47 characters are the three of the "NFe" prefix and the 44 of the key, so dropping the
    // first three leaves the bare key.
    FpChaveNFe = nfe.infNFe.ID.substr(3);
  } else {
    // A note issued by a tax office carries the office's CNPJ in its key.
    std::string documento = Vazio(nfe.Avulsa.CNPJ) ? nfe.Emit.CNPJCPF : nfe.Avulsa.CNPJ;
    // The key is built from a numeric emission type, while the enumeration converts to the
    // layout's text code; a text that is not a number would count as 0.
    int tipoEmissao = StrToIntDef(TpEmisToStr(nfe.Ide.tpEmis), 0);
    // The key depends on state, issue date, document, series, number, emission type, code and
    // model. A change to one of these in an unsigned note therefore changes its Id on the next
    // run.
    FpChaveNFe = GerarChaveAcesso(nfe.Ide.cUF, nfe.Ide.dEmi, documento, nfe.Ide.serie, nfe.Ide.nNF, tipoEmissao,
                                  nfe.Ide.cNF, nfe.Ide.modelo);
    // The Id is stored first because the check digit and the code below are extracted from it. All
    // three must be in the note before GerarInfNFe runs: the Id becomes an attribute, and GerarIde
    // writes cNF and cDV from the note.
    nfe.infNFe.ID = "NFe" + FpChaveNFe;
    nfe.Ide.cDV = ExtrairDigitoChaveAcesso(nfe.infNFe.ID);
    // A drawn code stays in the note, so the next run gives the same key.
    nfe.Ide.cNF = static_cast<int>(ExtrairCodigoChaveAcesso(nfe.infNFe.ID));
  }

  // The tree of a previous run is dropped before new elements are built and installed as the root.
  Document().Clear();
  // Two fixed decimals restore the layout's spelling of the version: the number 3.1 becomes "3.10"
  // and 4 becomes "4.00".
  const std::string versaoTexto = FormatFloatFixed(versao, 2);
  TNoXml noNFe = CreateElement("NFe", NAMESPACE_NFE);
  TNoXml raiz;
  // A protocol number means the note has been processed, so the NFe element gets an nfeProc parent
  // that will also hold the protocol. Without one, raiz stays null, and that null is what the end
  // of the method tests to make NFe itself the root.
  if (!nfe.procNFe.nProt.empty()) {
    raiz = CreateElement("nfeProc", NAMESPACE_NFE);
    raiz->SetAttribute("versao", versaoTexto);
  }

  Anexar(*noNFe, GerarInfNFe());
  // The QR code alone decides whether the supplement exists; a consultation address without a QR
  // code does not bring the group in.
  if (!nfe.infNFeSupl.qrCode.empty()) Anexar(*noNFe, GerarInfNFeSupl());

  if (EscreverAssinatura(nfe.signature)) {
    // The signature refers to the signed element by its Id attribute, so this text must be "#"
    // followed by exactly what GerarInfNFe wrote as Id. It is stored in the note before
    // GerarSignature reads it, replacing the URI held until then.
    nfe.signature.URI = "#NFe" + OnlyNumbers(nfe.infNFe.ID);
    Anexar(*noNFe, GerarSignature(nfe.signature));
  }

  if (raiz) {
    // NFe must come before the protocol in the wrapper. The move hands ownership to raiz, so noNFe
    // is empty from here on, and raiz in turn is given up to the document.
    raiz->AppendChild(std::move(noNFe));
    Anexar(*raiz, GerarProtNFe());
    DefinirRaiz(std::move(raiz));
  } else {
    DefinirRaiz(std::move(noNFe));
  }
  // The result does not reflect the quality of the data: failed checks and exceeded limits are
  // reported through wAlerta, so a caller that needs to know about them has to look at the alerts.
  return true;
}

// The sequence of the calls is the sequence of the elements in the XML, which the NF-e schema
// fixes; a new group has to be inserted at its layout position, not at the end. Expects GerarXml
// to have set the Id and the number formats.
TNoXml TNFeXmlWriter::GerarInfNFe() {
  TNFe& nfe = *FNFe;
  const double versao = nfe.infNFe.Versao;
  TNoXml inf = CreateElement("infNFe");
  inf->SetAttribute("Id", nfe.infNFe.ID);
  inf->SetAttribute("versao", FormatFloatFixed(versao, 2));

  Anexar(*inf, GerarIde());
  Anexar(*inf, GerarEmit());
  // The tax office's CNPJ is the switch for this group, and the same field makes GerarXml build
  // the key from the office's document instead of the issuer's.
  if (!Vazio(nfe.Avulsa.CNPJ)) Anexar(*inf, GerarAvulsa());
  // An NFC-e to an unidentified consumer has no recipient group.
  bool consumidorNaoIdentificado = nfe.Ide.modelo == 65 && Vazio(nfe.Dest.CNPJCPF) &&
                                   Vazio(nfe.Dest.idEstrangeiro) && nfe.Dest.EnderDest.UF != kUFExterior;
  // The three conditions must hold together to drop the group. A model 65 note without documents
  // but with the recipient's state "EX" still gets its recipient, since a foreign consumer is
  // identified by the address.
  if (!consumidorNaoIdentificado) Anexar(*inf, GerarDest());
  Anexar(*inf, GerarRetirada());
  Anexar(*inf, GerarEntrega());
  Anexar(*inf, GerarAutXML());
  Anexar(*inf, GerarDet());
  Anexar(*inf, GerarTotal());
  Anexar(*inf, GerarTransp());
  Anexar(*inf, GerarCobr());
  // Payment depends on layout and model: at 3.10 a model 65 note has the group and a model 55 note
  // does not, while from 4.00 on both have it.
  if ((APartirDe(versao, 3.00) && nfe.Ide.modelo != 55) || APartirDe(versao, 4.00)) Anexar(*inf, GerarPag());
  Anexar(*inf, GerarInfIntermed());
  Anexar(*inf, GerarGPgtoVinc());
  Anexar(*inf, GerarInfAdic());
  Anexar(*inf, GerarExporta());
  Anexar(*inf, GerarCompra());
  Anexar(*inf, GerarCana());
  if (APartirDe(versao, 4.00)) Anexar(*inf, GerarInfRespTec());
  Anexar(*inf, GerarAgropecuario());
  return inf;
}

TNoXml TNFeXmlWriter::GerarInfNFeSupl() {
  const TNFe& nfe = *FNFe;
  TNoXml supl = CreateElement("infNFeSupl");
  // A QR code of the older versions holds "&" and is kept whole in a CDATA section; the
  // markers count towards the size, as the authorizers count them.
  std::string qrCode = nfe.infNFeSupl.qrCode;
  // The text "?p=" anywhere in the code marks the form that is written without CDATA. The markers
  // add 12 characters, 9 in front and 3 behind, so an older code of 100 characters is measured as
  // 112 against the range of 60 to 1000.
  if (qrCode.find("?p=") == std::string::npos) qrCode = "<![CDATA[" + qrCode + "]]>";
  Anexar(*supl, AddNode(T::tcStr, "ZX02", "qrCode", 60, 1000, 1, qrCode,
                        "Texto com o QR-Code impresso no DANFE NFC-e.", false));
  if (APartirDe(nfe.infNFe.Versao, 4.00))
    Anexar(*supl, AddNode(T::tcStr, "ZX03", "urlChave", 21, 85, 1, nfe.infNFeSupl.urlChave,
                          "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", false));
  return supl;
}

// Works on the caller's variables in two steps: first a foreign country overrides state, city name
// and city code, then, if the option is on, the city table fills what is missing. The callers pass
// local copies, so the note keeps the address as it was typed.
void TNFeXmlWriter::AjustarMunicipioUF(int cPais, std::string& UF, std::string& xMun, int& cMun) const {
  // A country left at 0 was not informed (the optional cPais of a read address, a pick-up or
  // delivery place whose country nobody set): the address is Brazilian.
  if (cPais != kCodigoPaisBrasil && cPais != 0) {
    // Setting the three together also switches off the table lookup below: the code is no longer 0
    // and the name is no longer empty, so neither branch applies to an address abroad.
    cMun = kCodigoMunicipioExterior;
    xMun = kMunicipioExterior;
    UF = kUFExterior;
  }
  const TNFeXmlWriterOptions& o = Opcoes();
  if (!o.NormatizarMunicipios) return;
  // A code of 0 with a typed name is looked up by name and state; a code without a name goes the
  // other way and yields name and state. When both are filled in, neither branch runs and the
  // typed values stand, even if they disagree. The "EXTERIOR" and 9999999 tests keep places abroad
  // out of the table although their country was left at 0.
  if (cMun == 0 && xMun != kMunicipioExterior) {
    cMun = ObterCodigoMunicipio(xMun, UF, o.PathArquivoMunicipios);
  } else if (xMun.empty() && cMun != kCodigoMunicipioExterior) {
    // An unknown code leaves the typed state as it was rather than blanking it.
    std::string uf;
    std::string nome = ObterNomeMunicipio(cMun, uf, o.PathArquivoMunicipios);
    if (!nome.empty()) {
      xMun = nome;
      UF = uf;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Identification

TNoXml TNFeXmlWriter::GerarIde() {
  // Reads cNF and cDV as GerarXml left them, so calling this before the key is settled would write
  // old values.
  TNFe& nfe = *FNFe;
  const TIde& ide = nfe.Ide;
  const double versao = nfe.infNFe.Versao;
  // Two thresholds shape the group: from 3.00 on dates carry time and offset and the operation
  // indicators appear, and at 4.00 the payment indicator goes out while the debit, credit and
  // intermediary fields come in.
  const bool v300 = APartirDe(versao, 3.00);
  const bool v400 = APartirDe(versao, 4.00);
  TNoXml no = CreateElement("ide");
  TZUReXmlNode& e = *no;

  // A time read keeps the offset it was written with; a new one takes the issuer state's.
  const std::string uf = SiglaDaUF(ide.cUF);
  auto dataHoraUF = [&](TDateTime dt, const std::string& fuso) { return DataHoraComFuso(dt, fuso, uf); };

  Anexar(e, AddNode(T::tcInt, "B02", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF"));
  // The pattern used throughout for checked values: the element is written with the value as it
  // stands and the alert, with the same id and tag, follows. The check does not correct or
  // suppress the value.
  if (!ValidarCodigoUF(ide.cUF)) wAlerta("B02", "cUF", "Código IBGE da UF", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcInt, "B03", "cNF", 8, 8, 1, ide.cNF, "Código do Documento Fiscal"));
  Anexar(e, AddNode(T::tcStr, "B04", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação"));
  if (!v400)
    Anexar(e, AddNode(T::tcStr, "B05", "indPag", 1, 1, 1, IndicadorPagamentoToStr(ide.indPag),
                      "Indicador da forma de pagamento"));
  Anexar(e, AddNode(T::tcInt, "B06", "mod", 2, 2, 1, ide.modelo, "Modelo do Documento Fiscal"));
  Anexar(e, AddNode(T::tcInt, "B07", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal"));
  Anexar(e, AddNode(T::tcInt, "B08", "nNF", 1, 9, 1, ide.nNF, "Numero do Documento Fiscal"));
  if (v300) {
    // The 25 characters are a date of 10, the letter T, a time of 8 and an offset of 6 such as
    // "-03:00". A stored offset that is not empty takes precedence over the one of the issuer's
    // state.
    Anexar(e, AddNode(T::tcStr, "B09", "dhEmi", 25, 25, 1, dataHoraUF(ide.dEmi, ide.dEmiFuso), "Data de emissão"));
    // A date of 0 means not informed. It has to be tested here because dataHoraUF turns the date
    // into text, and AddNode can no longer recognise a missing date from that. Model 65 has no
    // departure time at all.
    if (ide.modelo == 55 && ide.dSaiEnt != 0)
      Anexar(e, AddNode(T::tcStr, "B10", "dhSaiEnt", 25, 25, 0, dataHoraUF(ide.dSaiEnt, ide.dSaiEntFuso),
                        "Data de saída ou entrada da mercadoria/produto"));
  } else {
    Anexar(e, AddNode(T::tcDat, "B09", "dEmi", 10, 10, 1, Data(ide.dEmi), "Data de emissão"));
    Anexar(e, AddNode(T::tcDat, "B10", "dSaiEnt", 10, 10, 0, Data(ide.dSaiEnt),
                      "Data de saída ou entrada da mercadoria/produto"));
    // The time belongs to the departure date: with no dSaiEnt an hSaiEnt is not written, even if
    // it holds a value.
    if (ide.dSaiEnt > 0)
      Anexar(e, AddNode(T::tcHor, "B10a", "hSaiEnt", 8, 8, 0, Data(ide.hSaiEnt),
                        "Hora de saída ou entrada da mercadoria/produto"));
  }
  Anexar(e, AddNode(T::tcDat, "B09", "dPrevEntrega", 10, 10, 0, Data(ide.dPrevEntrega),
                    "Data de previsão de entrega"));
  Anexar(e, AddNode(T::tcStr, "B11", "tpNF", 1, 1, 1, TipoNFeToStr(ide.tpNF), "Tipo do Documento Fiscal"));
  if (v300)
    Anexar(e, AddNode(T::tcStr, "B11a", "idDest", 1, 1, 1, DestinoOperacaoToStr(ide.idDest),
                      "Destino da Operação"));
  Anexar(e, AddNode(T::tcInt, "B12", "cMunFG", 7, 7, 1, ide.cMunFG, "Código do Município FG"));
  if (!ValidarMunicipio(ide.cMunFG)) wAlerta("B12", "cMunFG", "Código do Município FG", MsgConteudoInvalido);
  // Zero means the consumption city was not informed; the outer test keeps the check below from
  // raising an alert for a field that simply does not apply.
  if (ide.cMunFGIBS > 0) {
    const char* descricao = "Código do Município de consumo, fato gerador do IBS / CBS";
    Anexar(e, AddNode(T::tcInt, "B12a", "cMunFGIBS", 7, 7, 0, ide.cMunFGIBS, descricao));
    if (!ValidarMunicipio(ide.cMunFGIBS)) wAlerta("B12a", "cMunFGIBS", descricao, MsgConteudoInvalido);
  }
  // The position of the references depends on the layout: before 3.00 they follow the city code,
  // from 3.00 on they come after the contingency fields. The two conditions are opposites, so the
  // list is written once.
  if (!v300) Anexar(e, GerarIdeNFref());
  Anexar(e, AddNode(T::tcStr, "B21", "tpImp", 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
                    "Formato de Impressão do Documento Auxiliar"));
  Anexar(e, AddNode(T::tcStr, "B22", "tpEmis", 1, 1, 1, TpEmisToStr(ide.tpEmis), "Tipo de Emissão"));
  Anexar(e, AddNode(T::tcInt, "B23", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador"));
  Anexar(e, AddNode(T::tcStr, "B24", "tpAmb", 1, 1, 1, TpAmbToStr(ide.tpAmb), "Identificação do Ambiente"));
  Anexar(e, AddNode(T::tcStr, "B25", "finNFe", 1, 1, 1, FinalidadeNFeToStr(ide.finNFe),
                    "Finalidade de emissão da NFe"));
  // The purpose of the note selects the field: a debit type left in a note whose purpose is credit
  // or normal is ignored, and likewise for the credit type below.
  if (v400 && ide.finNFe == TdfeFinalidadeNFe::fnDebito)
    Anexar(e, AddNode(T::tcStr, "B25a", "tpNFDebito", 2, 2, 0, TpNFDebitoToStr(ide.tpNFDebito),
                      "Tipo de Nota de Débito"));
  if (v400 && ide.finNFe == TdfeFinalidadeNFe::fnCredito)
    Anexar(e, AddNode(T::tcStr, "B25b", "tpNFCredito", 2, 2, 0, TpNFCreditoToStr(ide.tpNFCredito),
                      "Tipo de Nota de Crédito"));
  if (v300) {
    Anexar(e, AddNode(T::tcStr, "B25a", "indFinal", 1, 1, 1, ConsumidorFinalToStr(ide.indFinal),
                      "Indicador de Operação com Consumidor Final"));
    Anexar(e, AddNode(T::tcStr, "B25b", "indPres", 1, 1, 1, PresencaCompradorToStr(ide.indPres),
                      "Indicador de Presença do Consumidor Final"));
  }
  if (v400)
    Anexar(e, AddNode(T::tcStr, "B25b", "indIntermed", 1, 1, 0, IndIntermedToStr(ide.indIntermed),
                      "Indicador de Intermediador/marketplace"));
  if (!ide.cIndOp.empty())
    Anexar(e, AddNode(T::tcEsp, "B25d", "cIndOp", 6, 6, 0, ide.cIndOp,
                    "Código indicador do local da operação de fornecimento"));
  Anexar(e, AddNode(T::tcStr, "B26", "procEmi", 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
                    "Processo de emissão do DF-e"));
  Anexar(e, AddNode(T::tcStr, "B27", "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão"));
  // Either field alone opens the contingency block, and then both elements are written as required
  // ones. A date without a reason, or a reason without a date, therefore reaches AddNode as
  // missing mandatory content instead of being dropped silently.
  if (ide.dhCont > 0 || !Vazio(ide.xJust)) {
    const char* descricao = "Data e Hora da entrada em contingência";
    if (v300) {
      Anexar(e, AddNode(T::tcStr, "B28", "dhCont", 25, 25, 1, dataHoraUF(ide.dhCont, ide.dhContFuso), descricao));
    } else {
      // A missing date is turned into an empty text, because formatting 0 would print the starting
      // date of the TDateTime count as if it had been informed. The 19 characters are date, T and
      // time, with no offset in this layout.
      std::string dh = ide.dhCont == 0 ? std::string() : FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", ide.dhCont);
      Anexar(e, AddNode(T::tcStr, "B28", "dhCont", 19, 19, 1, dh, descricao));
    }
    Anexar(e, AddNode(T::tcStr, "B29", "xJust", 1, 256, 1, ide.xJust, "Justificativa da entrada em contingência"));
  }
  if (v300) Anexar(e, GerarIdeNFref());
  Anexar(e, GerarGCompraGov());
  Anexar(e, GerarGPagAntecipado());
  return no;
}

// Makes one NFref element for each entry of the collection. The kind of reference is not stored as
// such: it follows from which identifying field is filled, a key, a note number above 0 or an ECF
// counter. The builders receive the position and read the entry again.
TNosXml TNFeXmlWriter::GerarIdeNFref() {
  const TNFrefCollection& lista = FNFe->Ide.NFref;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TNFrefCollectionItem& ref = *lista.Items(i);
    TNoXml no = CreateElement("NFref");
    if (!Vazio(ref.refNFe) || !Vazio(ref.refNFeSig)) Anexar(*no, GerarRefNFe(i));
    if (ref.RefNF.nNF > 0) Anexar(*no, GerarRefNF(i));
    if (ref.RefNFP.nNF > 0) Anexar(*no, GerarRefNFP(i));
    if (!Vazio(ref.refCTe)) Anexar(*no, GerarRefCTe(i));
    if (!Vazio(ref.RefECF.nCOO)) Anexar(*no, GerarRefECF(i));
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 999, "B12a", "NFref", "Quantidade de Documento Fiscal");
  return nos;
}

// Returns one of two elements, with refNFe taking precedence if both keys are filled. The caller
// has already made sure that at least one is. The key check applies to refNFe alone; the refNFeSig
// form is written without it.
TNoXml TNFeXmlWriter::GerarRefNFe(int Index) {
  const TNFrefCollectionItem& ref = *FNFe->Ide.NFref.Items(Index);
  const char* descricao = "Chave de acesso das NF-e referenciadas";
  if (!Vazio(ref.refNFe)) {
    TNoXml no = AddNode(T::tcEsp, "B13", "refNFe", 44, 44, 1, OnlyNumbers(ref.refNFe), descricao);
    if (!ValidarChave(ref.refNFe)) wAlerta("B13", "refNFe", descricao, MsgConteudoInvalido);
    return no;
  }
  return AddNode(T::tcEsp, "B13", "refNFeSig", 44, 44, 1, OnlyNumbers(ref.refNFeSig), descricao);
}

TNoXml TNFeXmlWriter::GerarRefNF(int Index) {
  const TRefNF& ref = FNFe->Ide.NFref.Items(Index)->RefNF;
  TNoXml no = CreateElement("refNF");
  Anexar(*no, AddNode(T::tcInt, "B15", "cUF", 2, 2, 1, ref.cUF, "Código IBGE da UF"));
  if (!ValidarCodigoUF(ref.cUF)) wAlerta("B15", "cUF", "Código IBGE da UF", MsgConteudoInvalido);
  Anexar(*no, AddNode(T::tcEsp, "B16", "AAMM", 4, 4, 1, ref.AAMM, "Ano e Mês"));
  // The period is two digits of the year and two of the month, so May of year 24 is "2405". The
  // four characters alone do not prove a valid month, hence the separate check.
  if (!ValidarAAMM(ref.AAMM)) wAlerta("B16", "AAMM", "Ano e Mês", kMsgPeriodoInvalido);
  Anexar(*no, AddNodeCNPJ("B17", ref.CNPJ, kCodigoPaisBrasil, true));
  Anexar(*no, AddNode(T::tcInt, "B18", "mod", 2, 2, 1, ref.modelo, "Modelo do Documento Fiscal"));
  // The models accepted in a reference depend on the layout version of the note being written, so
  // the check needs the version as well as the model.
  if (!ValidarModRefNF(ref.modelo, FNFe->infNFe.Versao))
    wAlerta("B18", "mod", "Modelo do Documento Fiscal", kMsgModeloInvalido);
  Anexar(*no, AddNode(T::tcInt, "B19", "serie", 1, 3, 1, ref.serie, "Série do Documento Fiscal"));
  Anexar(*no, AddNode(T::tcInt, "B20", "nNF", 1, 9, 1, ref.nNF, "Numero do Documento Fiscal"));
  return no;
}

TNoXml TNFeXmlWriter::GerarRefNFP(int Index) {
  const TRefNFP& ref = FNFe->Ide.NFref.Items(Index)->RefNFP;
  TNoXml no = CreateElement("refNFP");
  Anexar(*no, AddNode(T::tcInt, "B20b", "cUF", 2, 2, 1, ref.cUF, "Código IBGE da UF"));
  if (!ValidarCodigoUF(ref.cUF)) wAlerta("B20b", "cUF", "Código IBGE da UF", MsgConteudoInvalido);
  Anexar(*no, AddNode(T::tcEsp, "B20c", "AAMM", 4, 4, 1, ref.AAMM, "Ano e Mês"));
  if (!ValidarAAMM(ref.AAMM)) wAlerta("B20c", "AAMM", "Ano e Mês", kMsgPeriodoInvalido);
  Anexar(*no, AddNodeCNPJCPF("B20d", "B20e", ref.CNPJCPF, true, true));
  Anexar(*no, AddNode(T::tcStr, "B20f", "IE", 1, 14, 1, ref.IE, "Inscrição Estadual"));
  Anexar(*no, AddNode(T::tcInt, "B20f", "mod", 2, 2, 1, ref.modelo, "Modelo do Documento Fiscal"));
  Anexar(*no, AddNode(T::tcInt, "B20g", "serie", 1, 3, 1, ref.serie, "Série do Documento Fiscal"));
  Anexar(*no, AddNode(T::tcInt, "B20h", "nNF", 1, 9, 1, ref.nNF, "Numero do Documento Fiscal"));
  return no;
}

// The key is reduced to digits for the element, while the check receives the text as stored. The
// field is read directly by position; GerarIdeNFref calls this for entries whose refCTe is not
// blank.
TNoXml TNFeXmlWriter::GerarRefCTe(int Index) {
  const std::string& chave = FNFe->Ide.NFref.Items(Index)->refCTe;
  const char* descricao = "Chave de acesso do CT-e referenciado";
  TNoXml no = AddNode(T::tcEsp, "B20i", "refCTe", 44, 44, 1, OnlyNumbers(chave), descricao);
  if (!ValidarChave(chave)) wAlerta("B20i", "refCTe", descricao, MsgConteudoInvalido);
  return no;
}

TNoXml TNFeXmlWriter::GerarRefECF(int Index) {
  const TRefECF& ref = FNFe->Ide.NFref.Items(Index)->RefECF;
  TNoXml no = CreateElement("refECF");
  Anexar(*no, AddNode(T::tcStr, "B20k", "mod", 2, 2, 1, ECFModRefToStr(ref.modelo), "Modelo do Documento Fiscal"));
  Anexar(*no, AddNode(T::tcInt, "B20l", "nECF", 3, 3, 1, ref.nECF, "Número de ordem seqüencial do ECF"));
  Anexar(*no, AddNode(T::tcInt, "B20m", "nCOO", 6, 6, 1, ref.nCOO,
                      "Número do Contador de Ordem de Operação - COO"));
  return no;
}

// ---------------------------------------------------------------------------------------------
// Issuer, tax office, recipient, pick-up and delivery, authorised readers

TNoXml TNFeXmlWriter::GerarEmit() {
  const TNFe& nfe = *FNFe;
  const TEmit& emit = nfe.Emit;
  TNoXml no = CreateElement("emit");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJCPF("C02", "C02a", emit.CNPJCPF, true, true));
  Anexar(e, AddNode(T::tcStr, "C03", "xNome", 2, 60, 1, emit.xNome, "Razão social ou Nome"));
  Anexar(e, AddNode(T::tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia"));
  Anexar(e, GerarEnderEmit());
  // An issuer without a state registration (one that charges only IBS/CBS) leaves the element
  // out: the layout refuses it empty.
  Anexar(e, AddNode(T::tcStr, "C17", "IE", 2, 14, 0, DigitosIE(emit.IE), "Inscrição Estadual"));
  // The registration check is optional and is left out for a note issued by the tax office itself.
  // It uses the state of the note's cUF, not the one in the issuer's address.
  if (Opcoes().ValidarInscricoes && nfe.Ide.procEmi != TZUReProcessoEmissao::peAvulsaFisco) {
    // The element above is optional, so a missing registration would otherwise pass unnoticed;
    // this reports it to issuers who asked for validation.
    if (emit.IE.empty())
      wAlerta("C17", "IE", "Inscrição Estadual", MsgNenhumValorInformado);
    else if (!ValidarIE(emit.IE, CodigoParaUF(nfe.Ide.cUF)))
      wAlerta("C17", "IE", "Inscrição Estadual", MsgConteudoInvalido);
  }
  Anexar(e, AddNode(T::tcStr, "C18", "IEST", 2, 14, 0, emit.IEST, "Inscrição Estadual do Substituto tributário"));
  Anexar(e, AddNode(T::tcStr, "C19", "IM", 1, 15, 0, emit.IM, "Inscrição Municipal"));
  // The activity code depends on the municipal registration: with IM empty, a filled CNAE is left
  // out.
  if (!emit.IM.empty())
    Anexar(e, AddNode(T::tcStr, "C20", "CNAE", 7, 7, 0, emit.CNAE, "Classificação Nacional de Atividades Econômicas"));
  if (APartirDe(nfe.infNFe.Versao, 2.00))
    Anexar(e, AddNode(T::tcStr, "C21", "CRT", 1, 1, 1, CRTToStr(emit.CRT), "Código de Regime Tributário"));
  // This element has no "none" code to write, so trNenhum means leaving it out altogether.
  if (emit.tpRegimeIBSCBS != TtpRegimeIBSCBS::trNenhum)
    Anexar(e, AddNode(T::tcStr, "C21a", "tpRegimeIBSCBS", 1, 1, 1, TpRegimeIBSCBSToStr(emit.tpRegimeIBSCBS),
                      "Tipo de Regime de Apuração do IBS e da CBS"));
  if (!emit.ISUFEmit.empty())
    Anexar(e, AddNode(T::tcEsp, "C22", "ISUFEmit", 8, 9, 0, emit.ISUFEmit, "Inscrição do emitente na Suframa"));
  return no;
}

TNoXml TNFeXmlWriter::GerarEnderEmit() {
  const TenderEmit& ender = FNFe->Emit.EnderEmit;
  // Copies, because the city-table completion changes them; the note itself keeps the typed state,
  // name and code.
  std::string uf = ender.UF, xMun = ender.xMun;
  int cMun = ender.cMun;
  // The issuer is always in Brazil; only the city-table completion applies.
  AjustarMunicipioUF(kCodigoPaisBrasil, uf, xMun, cMun);

  TNoXml no = CreateElement("enderEmit");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "C06", "xLgr", 2, 60, 1, ender.xLgr, "Logradouro"));
  // The option decides whether the street number is adjusted before it is written; the same helper
  // and option serve the recipient and the pick-up and delivery places, so the addresses of a note
  // are treated alike.
  Anexar(e, AddNode(T::tcStr, "C07", "nro", 1, 60, 1, AjustarNumeroLogradouro(Opcoes().AjustarTagNro, ender.nro),
                    "Número do Logradouro"));
  Anexar(e, AddNode(T::tcStr, "C08", "xCpl", 1, 60, 0, ender.xCpl, "Complemento"));
  Anexar(e, AddNode(T::tcStr, "C09", "xBairro", 2, 60, 1, ender.xBairro, "Bairro"));
  Anexar(e, AddNode(T::tcInt, "C10", "cMun", 1, 7, 1, cMun, "Código IBGE do município"));
  if (!ValidarMunicipio(cMun)) wAlerta("C10", "cMun", "Código IBGE do município", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcStr, "C11", "xMun", 2, 60, 1, xMun, "Nome do município"));
  Anexar(e, AddNode(T::tcStr, "C12", "UF", 2, 2, 1, uf, "Sigla da UF"));
  if (!ValidarUF(uf)) wAlerta("C12", "UF", "Sigla da UF", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcInt, "C13", "CEP", 8, 8, 1, ender.CEP, "CEP"));
  // The code is the Brazilian constant, not a value from the note; the country name below still
  // comes from the note and is optional.
  Anexar(e, AddNode(T::tcInt, "C14", "cPais", 4, 4, 0, kCodigoPaisBrasil, "Código do País"));
  Anexar(e, AddNode(T::tcStr, "C15", "xPais", 1, 60, 0, ender.xPais, "Nome do País"));
  Anexar(e, AddNode(T::tcStr, "C16", "fone", 6, 14, 0, OnlyNumbers(ender.fone), "Telefone"));
  return no;
}

TNoXml TNFeXmlWriter::GerarAvulsa() {
  const TAvulsa& a = FNFe->Avulsa;
  // GerarInfNFe makes the same test before calling; repeating it here keeps the method correct on
  // its own, since the CNPJ below is a required element.
  if (Vazio(a.CNPJ)) return nullptr;
  TNoXml no = CreateElement("avulsa");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ(MF)"));
  Anexar(e, AddNode(T::tcStr, "D03", "xOrgao", 1, 60, 1, a.xOrgao, "Orgão emitente"));
  Anexar(e, AddNode(T::tcStr, "D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente"));
  Anexar(e, AddNode(T::tcStr, "D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente"));
  Anexar(e, AddNode(T::tcStr, "D06", "fone", 6, 14, 0, OnlyNumbers(a.fone), "Telefone"));
  Anexar(e, AddNode(T::tcStr, "D07", "UF", 2, 2, 1, a.UF, "Sigla da UF"));
  if (!ValidarUF(a.UF)) wAlerta("D07", "UF", "Sigla da UF", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcStr, "D08", "nDAR", 1, 60, 0, a.nDAR, "Número do Documento Arrecadação de Receita"));
  Anexar(e, AddNode(T::tcDat, "D09", "dEmi", 10, 10, 0, Data(a.dEmi), "Data de emissão"));
  Anexar(e, AddNode(T::tcDe2, "D10", "vDAR", 1, 15, 0, a.vDAR,
                    "Valor total constante no Documento de arrecadação de Receita"));
  Anexar(e, AddNode(T::tcStr, "D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição Fiscal emitente"));
  Anexar(e, AddNode(T::tcDat, "D12", "dPag", 10, 10, 0, Data(a.dPag), "Data de pagamento do Documento de Arrecadação"));
  return no;
}

TNoXml TNFeXmlWriter::GerarDest() {
  // The note is taken as changeable because two recipient fields may be overwritten below, xNome
  // and indIEDest. Both changes remain in the note after the run.
  TNFe& nfe = *FNFe;
  TDest& dest = nfe.Dest;
  const double versao = nfe.infNFe.Versao;
  const bool n55 = nfe.Ide.modelo == 55;
  TNoXml no = CreateElement("dest");
  TZUReXmlNode& e = *no;

  // A foreign buyer: by its document, its country, or (where the note must name the buyer) an
  // address abroad without a Brazilian number: a read address without cPais holds the
  // Brazilian code by default, and zeros would give the buyer a CNPJ it does not have.
  const int cPais = dest.EnderDest.cPais;
  const bool estrangeiro = !dest.idEstrangeiro.empty() || (cPais != 0 && cPais != kCodigoPaisBrasil) ||
                           (n55 && Vazio(dest.CNPJCPF) && Trim(dest.EnderDest.UF) == kUFExterior);
  // From 3.00 on idEstrangeiro is required but may be empty (minimum size 0). For example, a model
  // 55 recipient with state "EX", no document and the Brazilian default as country counts as
  // foreign and gets an empty idEstrangeiro. Below 3.00 a foreign recipient without a document
  // gets the empty CNPJ, while one that has a CNPJ or CPF goes through the ordinary branch.
  if (APartirDe(versao, 3.00) && estrangeiro)
    Anexar(e, AddNode(T::tcStr, "E03a", "idEstrangeiro", 0, 20, 1, dest.idEstrangeiro,
                      "Documento de Identificação do Estrangeiro"));
  else if (estrangeiro && Vazio(dest.CNPJCPF))
    Anexar(e, AddNode(T::tcStr, "E02", "CNPJ", 0, 0, 1, ""));  // layout 2.00: an empty CNPJ
  else
    Anexar(e, AddNodeCNPJCPF("E02", "E03", dest.CNPJCPF, n55, true));

  // The fixed name replaces the real one in the note too, not just in the XML, so the typed name
  // is gone after such a run.
  if (RegrasDeEmissao()) dest.xNome = kNFeDestinatarioHomologacao;
  Anexar(e, AddNode(T::tcStr, "E04", "xNome", 2, 60, n55 ? 1 : 0, dest.xNome, "Razão social ou Nome"));

  // Receives the state that was really written in the address, after the foreign override and the
  // table lookup. The registration check further down uses it, so the address must be built first.
  // It stays empty when no address is written.
  std::string ufEndereco;
  // Model 55 needs the address in every case. For other models the street decides: without it the
  // whole address is left out, even if the city or state is filled.
  if (n55 || !dest.EnderDest.xLgr.empty()) Anexar(e, GerarEnderDest(ufEndereco));

  // Layouts before 3.10 have no such indicator. Forcing the contributor value keeps an exempt
  // setting in the note from suppressing the registration in the block below.
  if (!APartirDe(versao, 3.10))
    dest.indIEDest = TindIEDest::inContribuinte;
  else
    Anexar(e, AddNode(T::tcStr, "E16a", "indIEDest", 1, 1, 1, indIEDestToStr(dest.indIEDest),
                      "Indicador da IE do Destinatário"));

  // An exempt recipient has no IE element. For the others, an empty registration is still written
  // below 3.00, where the element is expected even without content, and is left out from 3.00 on.
  if (dest.indIEDest != TindIEDest::inIsento && (!dest.IE.empty() || !APartirDe(versao, 3.00))) {
    // A registration of blanks only is "no registration" for a consumer note.
    bool soEspacos = !dest.IE.empty() && Trim(dest.IE).empty();
    if (!(nfe.Ide.modelo == 65 && soEspacos))
      Anexar(e, AddNode(T::tcStr, "E17", "IE", 0, 14, 1, DigitosIE(dest.IE), "Inscrição Estadual"));
    // Compares the untrimmed text with "ISENTO", which has no number to check. Other registrations
    // are checked against the state of the address, because the rules for the check digits differ
    // from state to state.
    if (Opcoes().ValidarInscricoes && !dest.IE.empty() && dest.IE != "ISENTO" && !ValidarIE(dest.IE, ufEndereco))
      wAlerta("E17", "IE", "Inscrição Estadual", MsgConteudoInvalido);
  }

  Anexar(e, AddNode(T::tcStr, "E18", "ISUF", 8, 9, 0, dest.ISUF, "Inscrição na SUFRAMA"));
  if (Opcoes().ValidarInscricoes && !dest.ISUF.empty() && !ValidarSUFRAMA(dest.ISUF))
    wAlerta("E18", "ISUF", "Inscrição na SUFRAMA", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcStr, "E18a", "IM", 1, 15, 0, dest.IM, "Inscrição Municipal"));
  Anexar(e, AddNode(T::tcStr, "E19", "email", 1, 60, 0, dest.Email, "Endereço de E-mail"));
  return no;
}

// Builds the address and also reports through UF the state it wrote, which GerarDest needs for the
// registration check. That can differ from the state in the note: a country other than Brazil
// makes it "EX".
TNoXml TNFeXmlWriter::GerarEnderDest(std::string& UF) {
  const TEnderDest& ender = FNFe->Dest.EnderDest;
  std::string uf = ender.UF, xMun = ender.xMun;
  int cMun = ender.cMun;
  AjustarMunicipioUF(ender.cPais, uf, xMun, cMun);
  UF = uf;

  TNoXml no = CreateElement("enderDest");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "E06", "xLgr", 2, 60, 1, ender.xLgr, "Logradouro"));
  Anexar(e, AddNode(T::tcStr, "E07", "nro", 1, 60, 1, AjustarNumeroLogradouro(Opcoes().AjustarTagNro, ender.nro),
                    "Número do Logradouro"));
  Anexar(e, AddNode(T::tcStr, "E08", "xCpl", 1, 60, 0, ender.xCpl, "Complemento"));
  Anexar(e, AddNode(T::tcStr, "E09", "xBairro", 1, 60, 1, ender.xBairro, "Bairro"));
  Anexar(e, AddNode(T::tcInt, "E10", "cMun", 1, 7, 1, cMun, "Código IBGE do município"));
  if (!ValidarMunicipio(cMun)) wAlerta("E10", "cMun", "Código IBGE do município", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcStr, "E11", "xMun", 2, 60, 1, xMun, "Nome do município"));
  Anexar(e, AddNode(T::tcStr, "E12", "UF", 2, 2, 1, uf, "Sigla da UF"));
  if (!ValidarUF(uf)) wAlerta("E12", "UF", "Sigla da UF", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcInt, "E13", "CEP", 8, 8, 0, ender.CEP, "CEP"));
  // An address abroad never says Brazil: that country there is the reader's default for an
  // address that named none.
  if (!(uf == kUFExterior && ender.cPais == kCodigoPaisBrasil)) {
    // The code written is the one in the note, and a code of 0 raises no alert because it means
    // the country was not informed. Country name and code are skipped together, so a foreign
    // address does not end up with a name and no code.
    Anexar(e, AddNode(T::tcInt, "E14", "cPais", 2, 4, 0, ender.cPais, "Código do País"));
    if (CodigoPaisInvalido(ender.cPais)) wAlerta("E14", "cPais", "Código do País", MsgConteudoInvalido);
    Anexar(e, AddNode(T::tcStr, "E15", "xPais", 2, 60, 0, ender.xPais, "Nome do País"));
  }
  Anexar(e, AddNode(T::tcStr, "E16", "fone", 6, 14, 0, OnlyNumbers(ender.fone), "Telefone"));
  return no;
}

// One body serves two unrelated types that share member names, so a renamed or missing member in
// either breaks the compilation here. The definition sits in this source file, which is why the
// calls that instantiate it, just below, have to be in the same file.
template <class TLocal>
TNoXml TNFeXmlWriter::GerarLocal(const TLocal& Local, const std::string& Grupo, const std::string& Letra) {
  // The street is the sign that a separate place was informed. Without it the group is left out,
  // whatever the other fields hold.
  if (Vazio(Local.xLgr)) return nullptr;
  std::string uf = Local.UF, xMun = Local.xMun;
  int cMun = Local.cMun;
  // The place's own country decides, not the issuer's: a Brazilian issuer may deliver abroad.
  AjustarMunicipioUF(Local.cPais, uf, xMun, cMun);

  // The letter prefixes the field ids used in alerts: "F" gives "F02" and "F07" for pick-up, "G"
  // gives "G02" and "G07" for delivery. The XML tags are the same for both.
  const std::string& L = Letra;
  TNoXml no = CreateElement(Grupo);
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJCPF(L + "02", L + "02a", Local.CNPJCPF, true, false));
  Anexar(e, AddNode(T::tcStr, L + "02b", "xNome", 2, 60, 0, Local.xNome, "Razão social ou Nome"));
  Anexar(e, AddNode(T::tcStr, L + "03", "xLgr", 2, 60, 1, Local.xLgr, "Logradouro"));
  Anexar(e, AddNode(T::tcStr, L + "04", "nro", 1, 60, 1, AjustarNumeroLogradouro(Opcoes().AjustarTagNro, Local.nro),
                    "Número do Logradouro"));
  Anexar(e, AddNode(T::tcStr, L + "05", "xCpl", 1, 60, 0, Local.xCpl, "Complemento"));
  Anexar(e, AddNode(T::tcStr, L + "06", "xBairro", 1, 60, 1, Local.xBairro, "Bairro"));
  Anexar(e, AddNode(T::tcInt, L + "07", "cMun", 1, 7, 1, cMun, "Código IBGE do município"));
  if (!ValidarMunicipio(cMun)) wAlerta(L + "07", "cMun", "Código IBGE do município", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcStr, L + "08", "xMun", 2, 60, 1, xMun, "Nome do município"));
  Anexar(e, AddNode(T::tcStr, L + "09", "UF", 2, 2, 1, uf, "Sigla da UF"));
  if (!ValidarUF(uf)) wAlerta(L + "09", "UF", "Sigla da UF", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcInt, L + "10", "CEP", 8, 8, 0, Local.CEP, "CEP"));
  Anexar(e, AddNode(T::tcInt, L + "11", "cPais", 2, 4, 0, Local.cPais, "Código do País"));
  if (CodigoPaisInvalido(Local.cPais)) wAlerta(L + "11", "cPais", "Código do País", MsgConteudoInvalido);
  Anexar(e, AddNode(T::tcStr, L + "12", "xPais", 2, 60, 0, Local.xPais, "Nome do País"));
  Anexar(e, AddNode(T::tcStr, L + "13", "fone", 6, 14, 0, OnlyNumbers(Local.fone), "Telefone"));
  Anexar(e, AddNode(T::tcStr, L + "14", "email", 1, 60, 0, Local.Email, "Endereço de E-mail"));
  // Only digits are kept, without the exception for "ISENTO" that DigitosIE makes: that text
  // becomes empty here and counts as no registration.
  Anexar(e, AddNode(T::tcStr, L + "15", "IE", 2, 14, 0, OnlyNumbers(Local.IE), "Inscrição Estadual"));
  return no;
}

// The group name and letter must stay paired, since the letter is what tells the two places apart
// in an alert.
TNoXml TNFeXmlWriter::GerarRetirada() { return GerarLocal(FNFe->Retirada, "retirada", "F"); }
TNoXml TNFeXmlWriter::GerarEntrega() { return GerarLocal(FNFe->Entrega, "entrega", "G"); }

TNosXml TNFeXmlWriter::GerarAutXML() {
  const TautXMLCollection& lista = FNFe->autXML;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    TNoXml no = CreateElement("autXML");
    Anexar(*no, AddNodeCNPJCPF("G51", "G52", lista.Items(i)->CNPJCPF, true, true));
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 10, "G50", "autXML", "");
  return nos;
}

// ---------------------------------------------------------------------------------------------
// Items

TNosXml TNFeXmlWriter::GerarDet() {
  // Item builders receive the position in the collection, counted from 0, while the nItem
  // attribute comes from the product data. The two are independent: the first entry has position 0
  // and usually nItem 1, and the numbers are not recomputed here.
  TDetCollection& lista = FNFe->Det;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TDetCollectionItem& det = *lista.Items(i);
    TNoXml no = CreateElement("det");
    no->SetAttribute("nItem", std::to_string(det.Prod.nItem));
    TZUReXmlNode& e = *no;
    // GerarProd may change the product in the note, filling missing bar codes or replacing the
    // description, and it runs before the taxes of the same item are built.
    Anexar(e, GerarProd(i));
    Anexar(e, GerarImposto(i));
    // Currency() is zero, so the returned-tax group depends on a returned percentage above 0; a
    // returned amount without a percentage does not bring it in.
    if (det.pDevol > Currency()) Anexar(e, GerarImpostoDevol(i));
    Anexar(e, AddNode(T::tcStr, "V01", "infAdProd", 1, 500, 0, det.infAdProd, "Informações adicionais do Produto"));
    Anexar(e, GerarObsItem(i));
    Anexar(e, AddNode(T::tcDe2, "V01", "vItem", 1, 15, 0, det.vItem, "Valor total do Item"));
    Anexar(e, GerarDFeReferenciado(det.DFeReferenciado));
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 990, "H02", "nItem", "Numero do item");
  return nos;
}

TNoXml TNFeXmlWriter::GerarProd(int Index) {
  TNFe& nfe = *FNFe;
  TProd& prod = nfe.Det.Items(Index)->Prod;
  const double versao = nfe.infNFe.Versao;
  const bool v400 = APartirDe(versao, 4.00);

  // From 2 December 2018 on a product without a bar code is declared so in the layout 4.00.
  if (v400 && DateOf(nfe.Ide.dEmi) > EncodeDate(2018, 12, 1)) {
    // The text is stored in the note, so the two bar code elements below pick it up from there.
    // DateOf drops the time: a note issued at 23:59 on the limit day is still outside, and one
    // issued a minute later is inside.
    if (Vazio(prod.cEAN)) prod.cEAN = kSemGTIN;
    if (Vazio(prod.cEANTrib)) prod.cEANTrib = kSemGTIN;
  }
  // The test description goes to the item numbered 1, not to the first in the list, and to model
  // 65 alone. It replaces the product's description in the note as well.
  if (prod.nItem == 1 && nfe.Ide.modelo == 65 && RegrasDeEmissao()) prod.xProd = kProdutoHomologacao;

  // Shared by the two bar codes of an item. The element is required but may be empty, so it
  // appears in both cases; empty text and "SEM GTIN" skip the validation, as there is no number to
  // check. The message comes from ValidarGTIN itself, which is why there is no fixed text as in
  // the other alerts.
  auto gtin = [&](const char* id, const char* tag, const std::string& valor, const char* descricao) {
    TNoXml no = AddNode(T::tcStr, id, tag, 0, 14, 1, valor, descricao);
    if (const std::string_view v = TrimView(valor); !v.empty() && v != kSemGTIN)
      wAlerta(id, tag, descricao, TZUReValidador::ValidarGTIN(valor));
    return no;
  };

  TNoXml no = CreateElement("prod");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "I02", "cProd", 1, 60, 1, prod.cProd, "Código do produto ou serviço"));
  Anexar(e, gtin("I03", "cEAN", prod.cEAN, "Código de Barra do Item"));
  Anexar(e, AddNode(T::tcStr, "I03a", "cBarra", 3, 30, 0, prod.cBarra, "Código de Barras próprio ou de terceiros"));
  Anexar(e, AddNode(T::tcStr, "I04", "xProd", 1, 120, 1, prod.xProd, "Descrição do Produto ou Serviço"));
  Anexar(e, AddNode(T::tcStr, "I05", "NCM", 2, 8, APartirDe(versao, 2.00) ? 1 : 0, prod.NCM, "Código NCM"));
  Anexar(e, GerarNVE(Index));
  // The CEST is reduced to digits once for both layouts, so a typed "01.001.00" fits the seven
  // characters as "0100100". A text without digits counts as no CEST.
  const std::string cest = OnlyNumbers(prod.CEST);
  const char* descricaoCEST = "Código Identificador da Substitução Tributária";
  if (v400) {
    // In layout 4.00 the scale indicator and the manufacturer's CNPJ accompany the CEST. Without a
    // CEST they are left out even if they are filled.
    if (!cest.empty()) {
      Anexar(e, AddNode(T::tcStr, "I05c", "CEST", 7, 7, 1, cest, descricaoCEST));
      Anexar(e, AddNode(T::tcStr, "I05d", "indEscala", 1, 1, 0, IndEscalaToStr(prod.indEscala),
                        "Indicador de Escala de Produção"));
      Anexar(e, AddNode(T::tcStr, "I05e", "CNPJFab", 14, 14, 0, prod.CNPJFab, "CNPJ do Fabricante da Mercadoria"));
    }
    Anexar(e, AddNode(T::tcStr, "I05f", "cBenef", 8, 10, 0, prod.cBenef,
                      "Código de Benefício Fiscal na UF aplicado ao item"));
    // The credits are collected in a local list that GerarCredPresumido fills, then moved into the
    // product at this point, which sets their place after the benefit code.
    TNosXml creditos;
    GerarCredPresumido(Index, creditos);
    Anexar(e, std::move(creditos));
  } else {
    Anexar(e, AddNode(T::tcStr, "I05w", "CEST", 7, 7, 0, cest, descricaoCEST));
  }
  Anexar(e, AddNode(T::tcStr, "I06", "tpCredPresIBSZFM", 1, 1, 0, TpCredPresIBSZFMToStr(prod.tpCredPresIBSZFM),
                    "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
                    "presumido na ZFM"));
  Anexar(e, AddNode(T::tcStr, "I06", "EXTIPI", 2, 3, 0, prod.EXTIPI, "EX_TIPI"));
  Anexar(e, AddNode(T::tcEsp, "I08", "CFOP", 4, 4, 1, OnlyNumbers(prod.CFOP), "CFOP"));
  Anexar(e, AddNode(T::tcStr, "I09", "uCom", 1, 6, 1, prod.uCom, "Unidade Comercial"));
  Anexar(e, AddNode(T::tcDe4, "I10", "qCom", 0, 15, 1, prod.qCom, "Quantidade Comercial"));
  // The unit price uses the format chosen in GerarXml, ten decimals from layout 2.00 on and four
  // before, whereas the quantity is fixed at four and the total at two. The same holds for the
  // taxable unit further down.
  Anexar(e, AddNode(FormatoValor10ou4, "I10a", "vUnCom", 0, 21, 1, prod.vUnCom, "Valor Unitário de Comercialização"));
  Anexar(e, AddNode(T::tcDe2, "I11", "vProd", 0, 15, 1, prod.vProd, "Valor Total Bruto dos Produtos ou Serviços"));
  // One net value above zero brings in both elements as required ones, so a net unit price with a
  // net total of 0 still writes the pair.
  if (prod.vUnComLiq > 0 || prod.vProdLiq > 0) {
    Anexar(e, AddNode(T::tcDe10, "I11b", "vUnComLiq", 0, 21, 1, prod.vUnComLiq,
                      "Valor Líquido Unitário do Produto ou Serviço (sem tributos)"));
    Anexar(e, AddNode(T::tcDe2, "I11c", "vProdLiq", 0, 15, 1, prod.vProdLiq,
                      "Valor Líquido do Produto ou Serviço (sem tributos)"));
  }
  Anexar(e, gtin("I12", "cEANTrib", prod.cEANTrib, "Código de Barra do Item Tributação"));
  Anexar(e, AddNode(T::tcStr, "I12a", "cBarraTrib", 3, 30, 0, prod.cBarraTrib,
                    "Código de Barras próprio ou de terceiros (Tributação)"));
  Anexar(e, AddNode(T::tcStr, "I13", "uTrib", 1, 6, 1, prod.uTrib, "Unidade Tributável"));
  Anexar(e, AddNode(T::tcDe4, "I14", "qTrib", 0, 15, 1, prod.qTrib, "Quantidade Tributável"));
  Anexar(e, AddNode(FormatoValor10ou4, "I14a", "vUnTrib", 0, 21, 1, prod.vUnTrib, "Valor unitário de Tributação"));
  Anexar(e, AddNode(T::tcDe2, "I15", "vFrete", 0, 15, 0, prod.vFrete, "Valor Total do Frete"));
  Anexar(e, AddNode(T::tcDe2, "I16", "vSeg", 0, 15, 0, prod.vSeg, "Valor Total do Seguro"));
  Anexar(e, AddNode(T::tcDe2, "I17", "vDesc", 0, 15, 0, prod.vDesc, "Valor do desconto"));
  Anexar(e, AddNode(T::tcDe2, "I17a", "vOutro", 0, 15, 0, prod.vOutro, "Outras Despesas Acessórias"));
  if (APartirDe(versao, 2.00))
    Anexar(e, AddNode(T::tcStr, "I17b", "indTot", 1, 1, 1, IndicadorTotalToStr(prod.IndTot),
                      "Indicador de soma no total da NFe"));
  // Only the "yes" value is written; a "no" or an unset indicator leaves the element out.
  if (v400 && prod.indBemMovelUsado == TIndicadorEx::tieSim)
    Anexar(e, AddNode(T::tcStr, "I17c", "indBemMovelUsado", 1, 1, 1, IndicadorExToStr(prod.indBemMovelUsado),
                      "Indicador de fornecimento de bem móvel usado"));
  if (prod.cAtivSN != TcAtivSN::caNenhum)
    Anexar(e, AddNode(T::tcStr, "I17d", "cAtivSN", 2, 2, 1, CAtivSNToStr(prod.cAtivSN),
                      "Código de atividade do Simples Nacional"));
  Anexar(e, GerarDI(Index));
  Anexar(e, GerarDetExport(Index));
  Anexar(e, AddNode(T::tcStr, "I30", "xPed", 1, 15, 0, prod.xPed, "Pedido"));
  Anexar(e, AddNode(T::tcStr, "I31", "nItemPed", 1, 6, 0, OnlyNumbers(prod.nItemPed),
                    "Item do Pedido de Compra da DI – adição"));
  Anexar(e, AddNode(T::tcStr, "I70", "nFCI", 36, 36, 0, prod.nFCI, "Número de Controle da FCI"));
  // Batch tracing is a separate group from 4.00 on. In earlier layouts batch, quantity and dates
  // belong to the medicine group, which GerarMed writes under the opposite condition.
  if (v400) Anexar(e, GerarRastro(Index));
  // The specific-product builders are called for each item and decide for themselves from their
  // data: the chassis for a vehicle, the ANP code for a fuel, a non-empty list for medicines and
  // weapons.
  Anexar(e, GerarVeicProd(Index));
  Anexar(e, GerarMed(Index));
  Anexar(e, GerarArma(Index));
  Anexar(e, GerarComb(Index));
  Anexar(e, AddNode(T::tcStr, "L109", "nRECOPI", 20, 20, 0, prod.nRECOPI, "Número do RECOPI"));
  // A blank number means the item has none and is not checked; the element above is optional for
  // the same reason.
  if (!Vazio(prod.nRECOPI) && !ValidarRECOPI(prod.nRECOPI))
    wAlerta("L109", "nRECOPI", "Número do RECOPI", MsgConteudoInvalido);
  return no;
}

TNosXml TNFeXmlWriter::GerarNVE(int Index) {
  const TNVECollection& lista = FNFe->Det.Items(Index)->Prod.NVE;
  const char* descricao = "Nomenclatura de Valor Aduaneiro e Estatística";
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const std::string& nve = lista.Items(i)->NVE;
    TNoXml no = AddNode(T::tcStr, "I05a", "NVE", 6, 6, 0, nve, descricao);
    if (!ValidarNVE(nve)) wAlerta("I05a", "NVE", descricao, MsgConteudoInvalido);
    // AddNode may give no node for an optional element, so a missing one is kept out of the list.
    // The limit below still counts the entries in the note, not the nodes made.
    if (no) nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 8, "I05a", "NVE", "Numero do item");
  return nos;
}

TNosXml TNFeXmlWriter::GerarDI(int Index) {
  const TDICollection& lista = FNFe->Det.Items(Index)->Prod.DI;
  const bool v300 = APartirDe(FNFe->infNFe.Versao, 3.00);
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TDICollectionItem& di = *lista.Items(i);
    TNoXml no = CreateElement("DI");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "I19", "nDI", 1, 15, 1, di.nDi, "Numero do Documento de Importação DI/DSI/DA"));
    Anexar(e, AddNode(T::tcDat, "I20", "dDI", 10, 10, 1, Data(di.dDi), "Data de registro da DI/DSI/DA"));
    Anexar(e, AddNode(T::tcStr, "I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb, "Local de Desembaraço"));
    const char* descricaoUF = "Sigla da UF onde ocorreu o Desembaraço Aduaneiro";
    Anexar(e, AddNode(T::tcStr, "I22", "UFDesemb", 2, 2, 1, di.UFDesemb, descricaoUF));
    if (!ValidarUF(di.UFDesemb)) wAlerta("I22", "UFDesemb", descricaoUF, MsgConteudoInvalido);
    Anexar(e, AddNode(T::tcDat, "I23", "dDesemb", 10, 10, 1, Data(di.dDesemb), "Data do Desembaraço Aduaneiro"));
    // Transport route, freight surcharge, form of import and third-party data exist from layout
    // 3.00 on, and they come between the clearance date and the exporter code.
    if (v300) {
      Anexar(e, AddNode(T::tcStr, "I23a", "tpViaTransp", 2, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
                        "Via de Transporte Internacional"));
      // The merchant-navy freight surcharge is required for sea transport only.
      int ocorrencia = di.tpViaTransp == TdfeTipoViaTransp::tvMaritima ? 1 : 0;
      // The occurrence is the part that varies: for sea transport it is 1 and a surcharge of 0 is
      // still mandatory content, for other routes it is 0 and the element is optional.
      Anexar(e, AddNode(T::tcDe2, "I23b", "vAFRMM", 0, 15, ocorrencia, di.vAFRMM, "Valor da AFRMM"));
      Anexar(e, AddNode(T::tcStr, "I23c", "tpIntermedio", 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
                        "Forma de Importação"));
      Anexar(e, AddNodeCNPJCPF("I23d", "I23d1", di.CNPJ, false, true));
      Anexar(e, AddNode(T::tcStr, "I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF"));
      // The state of the third party is checked only when informed, since a direct import has
      // none; the clearance state above is required and is checked in every case.
      if (!Vazio(di.UFTerceiro) && !ValidarUF(di.UFTerceiro))
        wAlerta("I23e", "UFTerceiro", "Sigla da UF", MsgConteudoInvalido);
    }
    Anexar(e, AddNode(T::tcStr, "I24", "cExportador", 1, 60, 1, di.cExportador, "Código do exportador"));
    Anexar(e, GerarAdi(Index, i));
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 100, "I18", "DI", "Numero do item");
  return nos;
}

// Takes two positions, the item in the note and the import declaration within that item, so both
// must be valid when it is called. The limit of 999 applies to each declaration separately.
TNosXml TNFeXmlWriter::GerarAdi(int Index, int IndexDI) {
  const TAdiCollection& lista = FNFe->Det.Items(Index)->Prod.DI.Items(IndexDI)->adi;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TAdiCollectionItem& adi = *lista.Items(i);
    TNoXml no = CreateElement("adi");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcInt, "I26", "nAdicao", 1, 3, 0, adi.nAdicao, "Numero da Adição"));
    Anexar(e, AddNode(T::tcInt, "I27", "nSeqAdic", 1, 3, 1, adi.nSeqAdi, "Numero seqüencial do item dentro da adição"));
    Anexar(e, AddNode(T::tcStr, "I28", "cFabricante", 1, 60, 1, adi.cFabricante, "Fabricante"));
    Anexar(e, AddNode(T::tcDe2, "I29", "vDescDI", 0, 15, 0, adi.vDescDI, "Valor do desconto do item da DI – adição"));
    Anexar(e, AddNode(T::tcStr, "I29a", "nDraw", 9, 20, 0, adi.nDraw, "Número do Drawback"));
    if (!Vazio(adi.nDraw) && !ValidarNumeroDrawback(adi.nDraw))
      wAlerta("I29a", "nDraw", "Número do Drawback", MsgConteudoInvalido);
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 999, "I25", "adi", "Numero do item");
  return nos;
}

TNosXml TNFeXmlWriter::GerarDetExport(int Index) {
  const TdetExportCollection& lista = FNFe->Det.Items(Index)->Prod.detExport;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TdetExportCollectionItem& det = *lista.Items(i);
    TNoXml no = CreateElement("detExport");
    Anexar(*no, AddNode(T::tcStr, "I51", "nDraw", 9, 20, 0, det.nDraw, "Número do Drawback"));
    if (!Vazio(det.nDraw) && !ValidarNumeroDrawback(det.nDraw))
      wAlerta("I51", "nDraw", "Número do Drawback", MsgConteudoInvalido);
    // Indirect export is recognised by its registration number or the key of the note received.
    // One of them is enough to create the group, and then the number, key and quantity are all
    // treated as required and checked. An entry with just a drawback number has no exportInd.
    if (!det.nRE.empty() || !det.chNFe.empty()) {
      TNoXml ind = CreateElement("exportInd");
      const char* descricaoRE = "Número do Registro de Exportação";
      Anexar(*ind, AddNode(T::tcStr, "I53", "nRE", 12, 12, 1, det.nRE, descricaoRE));
      if (!ValidarNumeroRE(det.nRE)) wAlerta("I53", "nRE", descricaoRE, MsgConteudoInvalido);
      const char* descricaoChave = "Chave de acesso das NF-e referenciadas";
      Anexar(*ind, AddNode(T::tcEsp, "I54", "chNFe", 44, 44, 1, OnlyNumbers(det.chNFe), descricaoChave));
      if (!ValidarChave(det.chNFe)) wAlerta("I54", "chNFe", descricaoChave, MsgConteudoInvalido);
      Anexar(*ind, AddNode(T::tcDe4, "I55", "qExport", 0, 15, 1, det.qExport, "Qtde Exportada"));
      no->AppendChild(std::move(ind));
    }
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 500, "I50", "detExport", "Numero do item");
  return nos;
}

TNosXml TNFeXmlWriter::GerarRastro(int Index) {
  const TRastroCollection& lista = FNFe->Det.Items(Index)->Prod.rastro;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TRastroCollectionItem& r = *lista.Items(i);
    TNoXml no = CreateElement("rastro");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "I81", "nLote", 1, 20, 1, r.nLote, "Número do Lote do medicamento"));
    Anexar(e, AddNode(T::tcDe3, "I82", "qLote", 0, 11, 1, r.qLote, "Quantidade de produto no Lote do medicamento"));
    Anexar(e, AddNode(T::tcDat, "I83", "dFab", 10, 10, 1, Data(r.dFab), "Data de fabricação"));
    Anexar(e, AddNode(T::tcDat, "I84", "dVal", 10, 10, 1, Data(r.dVal), "Data de validade"));
    Anexar(e, AddNode(T::tcStr, "I85", "cAgreg", 1, 20, 0, r.cAgreg, "Código de Agregação"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 500, "I80", "rastro", "Numero do item");
  return nos;
}

TNoXml TNFeXmlWriter::GerarVeicProd(int Index) {
  const TveicProd& v = FNFe->Det.Items(Index)->Prod.veicProd;
  // The chassis number identifies a vehicle item; with it blank the group is absent and the
  // remaining vehicle fields are ignored.
  if (Vazio(v.chassi)) return nullptr;
  const bool v200 = APartirDe(FNFe->infNFe.Versao, 2.00);
  TNoXml no = CreateElement("veicProd");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcStr, "J02", "tpOp", 1, 1, 1, TipoOperacaoToStr(v.tpOP), "Tipo da operação"));
  Anexar(e, AddNode(T::tcStr, "J03", "chassi", 17, 17, 1, v.chassi, "Número do chassi"));
  Anexar(e, AddNode(T::tcStr, "J04", "cCor", 1, 4, 1, v.cCor, "Cor do Veículo"));
  Anexar(e, AddNode(T::tcStr, "J05", "xCor", 1, 40, 1, v.xCor, "Descrição da Cor"));
  Anexar(e, AddNode(T::tcStr, "J06", "pot", 1, 4, 1, v.pot, "Potência Motor"));
  // Layout 2.00 renamed this element and the towing capacity below. The note's field, the size and
  // the alert id are the same for both names, so only the tag depends on the version.
  Anexar(e, AddNode(T::tcStr, "J07", v200 ? "cilin" : "CM3", 4, 4, 1, v.Cilin, "Cilindradas"));
  Anexar(e, AddNode(T::tcStr, "J08", "pesoL", 0, 9, 1, v.pesoL, "Peso Líquido (em kg)"));
  Anexar(e, AddNode(T::tcStr, "J09", "pesoB", 0, 9, 1, v.pesoB, "Peso Bruto (em kg)"));
  Anexar(e, AddNode(T::tcStr, "J10", "nSerie", 0, 9, 1, v.nSerie, "Número de série"));
  Anexar(e, AddNode(T::tcStr, "J11", "tpComb", 1, 2, 1, v.tpComb, "Tipo de combustível"));
  Anexar(e, AddNode(T::tcStr, "J12", "nMotor", 0, 21, 1, v.nMotor, "Número de Motor"));
  Anexar(e, AddNode(T::tcStr, "J13", v200 ? "CMT" : "CMKG", 9, 9, 1, v.CMT, "Capacidade Máxima de Tração"));
  Anexar(e, AddNode(T::tcStr, "J14", "dist", 0, 4, 1, v.dist, "Distância entre os eixos"));
  Anexar(e, AddNode(T::tcInt, "J16", "anoMod", 0, 4, 1, v.anoMod, "Ano do Modelo de Fabricação"));
  Anexar(e, AddNode(T::tcInt, "J17", "anoFab", 0, 4, 1, v.anoFab, "Ano de Fabricação"));
  Anexar(e, AddNode(T::tcStr, "J18", "tpPint", 0, 1, 1, v.tpPint, "Tipo de Pintura"));
  Anexar(e, AddNode(T::tcInt, "J19", "tpVeic", 0, 2, 1, v.tpVeic, "Tipo de Veículo"));
  Anexar(e, AddNode(T::tcInt, "J20", "espVeic", 0, 1, 1, v.espVeic, "Espécie de veículo"));
  Anexar(e, AddNode(T::tcStr, "J21", "VIN", 0, 1, 1, v.VIN, "Condição do VIN"));
  Anexar(e, AddNode(T::tcStr, "J22", "condVeic", 0, 1, 1, CondicaoVeiculoToStr(v.condVeic), "Condições do Veículo"));
  Anexar(e, AddNode(T::tcStr, "J23", "cMod", 0, 6, 1, v.cMod, "Modelo do Veículo"));
  if (v200) {
    Anexar(e, AddNode(T::tcStr, "J24", "cCorDENATRAN", 0, 2, 1, v.cCorDENATRAN, "Código da Cor DENATRAN"));
    Anexar(e, AddNode(T::tcInt, "J25", "lota", 1, 3, 1, v.lota, "Indicador de lotação"));
    Anexar(e, AddNode(T::tcInt, "J26", "tpRest", 1, 1, 1, v.tpRest, "Restrição"));
  }
  return no;
}

TNosXml TNFeXmlWriter::GerarMed(int Index) {
  const TMedCollection& lista = FNFe->Det.Items(Index)->Prod.med;
  const bool v400 = APartirDe(FNFe->infNFe.Versao, 4.00);
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TMedCollectionItem& m = *lista.Items(i);
    TNoXml no = CreateElement("med");
    TZUReXmlNode& e = *no;
    // The two branches share no element but the maximum price after them. In 4.00 a medicine is
    // described by its registration code, and the batch fields of the note's medicine entry are
    // not read.
    if (v400) {
      Anexar(e, AddNode(T::tcStr, "K01a", "cProdANVISA", 6, 13, 1, m.cProdANVISA, "Código de Produto da ANVISA"));
      Anexar(e, AddNode(T::tcStr, "K01b", "xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao,
                        "Código de Produto da ANVISA"));
    } else {
      Anexar(e, AddNode(T::tcStr, "K02", "nLote", 1, 20, 1, m.nLote, "Número do Lote do medicamento"));
      Anexar(e, AddNode(T::tcDe3, "K03", "qLote", 0, 11, 1, m.qLote, "Quantidade de produto no Lote do medicamento"));
      Anexar(e, AddNode(T::tcDat, "K04", "dFab", 10, 10, 1, Data(m.dFab), "Data de fabricação"));
      Anexar(e, AddNode(T::tcDat, "K05", "dVal", 10, 10, 1, Data(m.dVal), "Data de validade"));
    }
    Anexar(e, AddNode(T::tcDe2, "K06", "vPMC", 0, 15, 1, m.vPMC, "Preço Máximo ao Consumidor"));
    nos.push_back(std::move(no));
  }
  // The limit follows the change of content: before 4.00 there is an entry for each batch, up to
  // 500, while from 4.00 on one entry describes the medicine.
  AlertaLimite(*this, lista.Count(), v400 ? 1 : 500, "K01", "med", "Numero do item");
  return nos;
}

TNosXml TNFeXmlWriter::GerarArma(int Index) {
  const TArmaCollection& lista = FNFe->Det.Items(Index)->Prod.arma;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TArmaCollectionItem& a = *lista.Items(i);
    TNoXml no = CreateElement("arma");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "L02", "tpArma", 1, 1, 1, TipoArmaToStr(a.tpArma), "Indicador do tipo de arma de fogo"));
    Anexar(e, AddNode(T::tcStr, "L03", "nSerie", 1, 15, 1, a.nSerie, "Número de série"));
    Anexar(e, AddNode(T::tcStr, "L04", "nCano", 1, 15, 1, a.nCano, "Numero de série do cano"));
    Anexar(e, AddNode(T::tcStr, "L05", "descr", 1, 256, 1, a.descr, "Descrição completa"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 500, "L01", "arma", "Numero do item");
  return nos;
}

TNoXml TNFeXmlWriter::GerarComb(int Index) {
  const TComb& c = FNFe->Det.Items(Index)->Prod.comb;
  // A product code below 1 means the item is not a fuel, so the other fuel fields are not looked
  // at.
  if (c.cProdANP < 1) return nullptr;
  const double versao = FNFe->infNFe.Versao;
  TNoXml no = CreateElement("comb");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcInt, "L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código do produto ANP"));
  if (APartirDe(versao, 4.00)) {
    Anexar(e, AddNode(T::tcStr, "LA03", "descANP", 2, 95, 1, c.descANP, "Descrição do produto conforme ANP"));
    constexpr int kGLP = 210203001;
    // The three shares describe the origin of the gas and apply to this one product code; for
    // other fuels they are left out even if filled.
    if (c.cProdANP == kGLP) {
      // A share of exactly 100 % is written as "100.00": the authorizers refuse "100.0000".
      auto percentual = [&](const char* id, const char* tag, Currency valor, const char* descricao) {
        // With four decimals 33.3333 takes 7 characters and fits the maximum, while 100.0000 would
        // take 8. Exactly 100 therefore switches to two decimals, "100.00", with 6 characters.
        // Other values, 0 included, keep four decimals and are required.
        bool cem = valor == Currency(100);
        return AddNode(cem ? T::tcDe2 : T::tcDe4, id, tag, 1, 7, cem ? 0 : 1, valor, descricao);
      };
      Anexar(e, percentual("LA03a", "pGLP", c.pGLP, "Percentual do GLP derivado do petróleo no produto GLP"));
      Anexar(e, percentual("LA03b", "pGNn", c.pGNn, "Percentual de Gás Natural Nacional – GLGNn para o produto GLP"));
      Anexar(e, percentual("LA03c", "pGNi", c.pGNi, "Percentual de Gás Natural Importado – GLGNi para o produto GLP"));
    }
    Anexar(e, AddNode(T::tcDe2, "LA03d", "vPart", 1, 15, 0, c.vPart, "Valor de partida"));
  } else {
    Anexar(e, AddNode(T::tcDe4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN, "Percentual de Gás Natural"));
  }
  if (!Vazio(c.CODIF))
    Anexar(e, AddNode(T::tcEsp, "L103", "CODIF", 0, 21, 1, c.CODIF, "Código de autorização / registro do CODIF"));
  // The test is for zero, not for a positive value; a quantity of 0 means that the temperature
  // correction was not informed, and the element would otherwise be mandatory.
  if (!c.qTemp.IsZero())
    Anexar(e, AddNode(T::tcDe4, "L104", "qTemp", 1, 16, 1, c.qTemp,
                      "Quantidade de combustível faturada à temperatura ambiente."));

  const Currency zero;
  // True when none of the eight ICMS amounts of the fuel is above zero. One positive amount is
  // enough to make it false.
  const bool semICMS = c.ICMS.vBCICMS <= zero && c.ICMS.vICMS <= zero && c.ICMS.vBCICMSST <= zero &&
                       c.ICMS.vICMSST <= zero && c.ICMSInter.vBCICMSSTDest <= zero &&
                       c.ICMSInter.vICMSSTDest <= zero && c.ICMSCons.vBCICMSSTCons <= zero &&
                       c.ICMSCons.vICMSSTCons <= zero;
  // From 2.00 on the short form is used whatever the amounts are, so ICMS amounts held in the fuel
  // data are not written here. Before 2.00 the amounts decide: with none, the consumption state
  // stands alone; with some, the ICMS groups are written and the state goes inside ICMSCons.
  if (APartirDe(versao, 2.00) || semICMS) {
    Anexar(e, AddNode(T::tcStr, "L120", "UFCons", 2, 2, 1, c.UFcons, "Sigla da UF de consumo"));
    if (!ValidarUF(c.UFcons)) wAlerta("L120", "UFCons", "Sigla da UF de consumo", MsgConteudoInvalido);
    Anexar(e, GerarCIDE(Index));
    // A nozzle number of 0 means no pump reading was informed, and GerarEncerrante itself makes no
    // such test.
    if (c.encerrante.nBico > 0) Anexar(e, GerarEncerrante(Index));
    Anexar(e, AddNode(T::tcDe4, "LA17", "pBio", 1, 7, 0, c.pBio, "Percentual do índice de mistura do Biodiesel"));
    Anexar(e, GerarOrigComb(Index));
  } else {
    Anexar(e, GerarCIDE(Index));
    Anexar(e, GerarICMSComb(Index));
    Anexar(e, GerarICMSInter(Index));
    Anexar(e, GerarICMSCons(Index));
  }
  return no;
}

TNoXml TNFeXmlWriter::GerarCIDE(int Index) {
  const TCIDE& c = FNFe->Det.Items(Index)->Prod.comb.CIDE;
  const Currency zero;
  // One value above zero brings in the whole group with its three elements required; when base,
  // rate and amount are all zero or below there is no CIDE.
  if (!(c.qBCProd > zero || c.vAliqProd > zero || c.vCIDE > zero)) return nullptr;
  TNoXml no = CreateElement("CIDE");
  Anexar(*no, AddNode(T::tcDe4, "L106", "qBCProd", 1, 16, 1, c.qBCProd, "BC da CIDE"));
  Anexar(*no, AddNode(T::tcDe4, "L107", "vAliqProd", 1, 15, 1, c.vAliqProd, "Valor da alíquota (em reais)"));
  Anexar(*no, AddNode(T::tcDe2, "L108", "vCIDE", 1, 15, 1, c.vCIDE, "Valor da CIDE"));
  return no;
}

TNoXml TNFeXmlWriter::GerarEncerrante(int Index) {
  const Tencerrante& enc = FNFe->Det.Items(Index)->Prod.comb.encerrante;
  TNoXml no = CreateElement("encerrante");
  Anexar(*no, AddNode(T::tcInt, "LA12", "nBico", 1, 3, 1, enc.nBico, "Número de identificação do bico"));
  Anexar(*no, AddNode(T::tcInt, "LA13", "nBomba", 1, 3, 0, enc.nBomba, "Número de identificação da bomba"));
  Anexar(*no, AddNode(T::tcInt, "LA14", "nTanque", 1, 3, 1, enc.nTanque, "Número de identificação do tanque"));
  Anexar(*no, AddNode(T::tcDe3, "LA15", "vEncIni", 1, 15, 1, enc.vEncIni,
                      "Valor do Encerrante no início do abastecimento"));
  Anexar(*no, AddNode(T::tcDe3, "LA16", "vEncFin", 1, 15, 1, enc.vEncFin,
                      "Valor do Encerrante no final do abastecimento"));
  return no;
}

TNosXml TNFeXmlWriter::GerarOrigComb(int Index) {
  const TorigCombCollection& lista = FNFe->Det.Items(Index)->Prod.comb.origComb;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TorigCombCollectionItem& o = *lista.Items(i);
    TNoXml no = CreateElement("origComb");
    Anexar(*no, AddNode(T::tcStr, "LA19", "indImport", 1, 1, 1, IndImportToStr(o.indImport)));
    Anexar(*no, AddNode(T::tcInt, "LA20", "cUFOrig", 2, 2, 1, o.cUFOrig));
    Anexar(*no, AddNode(T::tcDe4, "LA21", "pOrig", 1, 7, 1, o.pOrig));
    nos.push_back(std::move(no));
  }
  AlertaLimite(*this, lista.Count(), 30, "LA18", "origComb", "");
  return nos;
}

// Unlike the two ICMS groups after it, this one has no test of its own: once GerarComb takes the
// detailed branch, the four amounts are written even if they are 0.
TNoXml TNFeXmlWriter::GerarICMSComb(int Index) {
  const TICMSComb& c = FNFe->Det.Items(Index)->Prod.comb.ICMS;
  TNoXml no = CreateElement("ICMSComb");
  Anexar(*no, AddNode(T::tcDe2, "L110", "vBCICMS", 1, 15, 1, c.vBCICMS, "BC do ICMS"));
  Anexar(*no, AddNode(T::tcDe2, "L111", "vICMS", 1, 15, 1, c.vICMS, "Valor do ICMS"));
  Anexar(*no, AddNode(T::tcDe2, "L112", "vBCICMSST", 1, 15, 1, c.vBCICMSST, "BC do ICMS ST retido"));
  Anexar(*no, AddNode(T::tcDe2, "L113", "vICMSST", 1, 15, 1, c.vICMSST, "Valor do ICMS Substituição Tributaria"));
  return no;
}

TNoXml TNFeXmlWriter::GerarICMSInter(int Index) {
  const TICMSInter& c = FNFe->Det.Items(Index)->Prod.comb.ICMSInter;
  const Currency zero;
  // An internal operation has no destination amounts, so the group is left out when neither of the
  // two is above zero.
  if (!(c.vBCICMSSTDest > zero || c.vICMSSTDest > zero)) return nullptr;
  TNoXml no = CreateElement("ICMSInter");
  Anexar(*no, AddNode(T::tcDe2, "L115", "vBCICMSSTDest", 1, 15, 1, c.vBCICMSSTDest, "BC do ICMS ST da UF de destino"));
  Anexar(*no, AddNode(T::tcDe2, "L116", "vICMSSTDest", 1, 15, 1, c.vICMSSTDest,
                      "Valor do ICMS Substituição Tributaria da UF de Destino"));
  return no;
}

TNoXml TNFeXmlWriter::GerarICMSCons(int Index) {
  const TICMSCons& c = FNFe->Det.Items(Index)->Prod.comb.ICMSCons;
  const Currency zero;
  // The consumption state alone is enough for this group, since in the detailed branch of
  // GerarComb it has no other place to appear. The amounts are then written as required elements
  // even at 0.
  if (!(c.vBCICMSSTCons > zero || c.vICMSSTCons > zero || !Vazio(c.UFcons))) return nullptr;
  TNoXml no = CreateElement("ICMSCons");
  Anexar(*no, AddNode(T::tcDe2, "L118", "vBCICMSSTCons", 1, 15, 1, c.vBCICMSSTCons,
                      "Valor do ICMS ST da UF de consumo"));
  Anexar(*no, AddNode(T::tcDe2, "L119", "vICMSSTCons", 1, 15, 1, c.vICMSSTCons,
                      "Valor do ICMS Substituição Tributaria da UF de Consumo"));
  Anexar(*no, AddNode(T::tcStr, "L120", "UFCons", 2, 2, 1, c.UFcons, "Sigla da UF de consumo"));
  if (!ValidarUF(c.UFcons)) wAlerta("L120", "UFCons", "Sigla da UF de consumo", MsgConteudoInvalido);
  return no;
}

TNoXml TNFeXmlWriter::GerarImposto(int Index) {
  const TNFe& nfe = *FNFe;
  const TImposto& imposto = nfe.Det.Items(Index)->Imposto;
  const double versao = nfe.infNFe.Versao;
  TNoXml no = CreateElement("imposto");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe2, "M02", "vTotTrib", 1, 15, 0, imposto.vTotTrib, "Valor Aproximado Total de Tributos"));

  // A credit or debit note carries only the tax-reform groups (and the ICMS foreseen by an
  // advance payment).
  const bool notaCreditoDebito =
      nfe.Ide.finNFe == TdfeFinalidadeNFe::fnCredito || nfe.Ide.finNFe == TdfeFinalidadeNFe::fnDebito;
  // Classic taxes are for ordinary notes. For a credit or debit note the ICMS is the one
  // exception, and only when it is marked as foreseen by an advance payment; IPI, PIS and COFINS
  // stay out even if the item holds values for them.
  if (!notaCreditoDebito) {
    const bool servico = imposto.ISSQN.cSitTrib != TdfeISSQNcSitTrib::ISSQNcSitTribVazio ||
                         (Acima(versao, 3.00) && !imposto.ISSQN.cListServ.empty());
    // An item is taxed either as a service or as goods, not both. A filled ISSQN situation makes
    // it a service in any layout; the service list code alone does so only above 3.00. An item
    // with just that code is goods at 3.00 and a service at 3.10.
    if (servico) {
      // From 3.00 on a service may carry IPI, placed before the ISSQN; below that the service item
      // has the ISSQN without it.
      if (APartirDe(versao, 3.00)) Anexar(e, GerarIPI(Index));
      Anexar(e, GerarISSQN(Index));
    } else {
      // The goods branch keeps ICMS, IPI and import tax in this order. GerarGrupoICMS is also the
      // one called for the advance payment case further down, so a change to it reaches debit and
      // credit notes too.
      Anexar(e, GerarGrupoICMS(Index));
      Anexar(e, GerarIPI(Index));
      Anexar(e, GerarII(Index));
    }
    // PIS and COFINS, with their substitution forms, apply to goods and services alike, so they
    // sit outside the choice above and after it.
    Anexar(e, GerarPIS(Index));
    Anexar(e, GerarPISST(Index));
    Anexar(e, GerarCOFINS(Index));
    Anexar(e, GerarCOFINSST(Index));
    // The sharing percentage between the states decides, not the amounts: at 0 the
    // destination-state group is left out.
    if (imposto.ICMSUFDest.pICMSInterPart > Currency()) Anexar(e, GerarICMSUFDest(Index));
  } else if (imposto.ICMS.PrevistoPagtoAntecip) {
    // The debit note of an advance payment names the ICMS of the supply to come.
    Anexar(e, GerarGrupoICMS(Index));
  }
  // These two are outside the split by purpose, so credit and debit notes have them too. The
  // selective tax needs a situation code other than none, whereas GerarIBSCBS is called for every
  // item and gets the item's data without a test here.
  if (imposto.ISel.CSTIS != TCSTIS::cstisNenhum) Anexar(e, GerarIS(imposto.ISel));
  Anexar(e, GerarIBSCBS(imposto.IBSCBS));
  return no;
}

}  // namespace tarvo::nfe
