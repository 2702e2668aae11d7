/*
 * Writes, reads and sends the messages of this provider by extending the shared ABRASF 1.00
 * classes. The writer and the reader are mirror images: one turns the note's instalments into a
 * CondicaoPagamento group, the other appends them back to the same collection from an RPS or an
 * NFS-e. The provider pads note numbers before a query or cancellation message is built, so a
 * number that cannot be padded stops the operation with an error in the response. Signing comes
 * later: the base class signs, then the signature is moved inside the finished text.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderPublica.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

using T = TZUReTipoCampo;

// The enveloped signature moved after the message's Prestador, where the system's schema has
// it; the transform leaves the signature out of what it covers, wherever it stands.
void AssinaturaAposPrestador(std::string& xml) {
  // Searched without the closing bracket, so a Signature tag that carries attributes such as xmlns
  // is found too.
  const std::size_t inicio = xml.find("<Signature");
  const std::string fim = "</Signature>";
  const std::size_t f = xml.find(fim, inicio);
  const std::size_t prestador = xml.find("</Prestador>");
  // Leaves the text untouched when there is no complete signature, no Prestador, or when the
  // signature already stands before the first closing Prestador tag.
  if (inicio == std::string::npos || f == std::string::npos || prestador == std::string::npos || prestador > inicio)
    return;
  const std::string assinatura = xml.substr(inicio, f + fim.size() - inicio);
  // The erased text lies after the Prestador tag, so the position in prestador still holds for the
  // insertion below. With Prestador, Faixa and Signature in that order, the result is Prestador,
  // Signature, Faixa.
  xml.erase(inicio, assinatura.size());
  xml.insert(prestador + std::string_view("</Prestador>").size(), assinatura);
}

}  // namespace

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_Publica::~TNFSeW_Publica() = default;

TNFSeWClass::TNoXml TNFSeW_Publica::GerarCondicaoPagamento() {
  // A null node stands for no group at all, so a note without instalments gets no empty
  // CondicaoPagamento.
  if (NFSe->CondicaoPagamento.Parcelas.Count() == 0) return nullptr;
  TNoXml no = CreateElement("CondicaoPagamento");
  for (TNoXml& p : GerarParcelas()) no->AppendChild(std::move(p));
  return no;
}

TNFSeWClass::TNosXml TNFSeW_Publica::GerarParcelas() {
  const TParcelasCollection& parcelas = NFSe->CondicaoPagamento.Parcelas;
  TNosXml nos;
  for (int i = 0; i < parcelas.Count(); ++i) {
    const TParcelasCollectionItem& p = *parcelas.Items(i);
    TNoXml no = CreateElement("Parcelas");
    no->AppendChild(
        AddNode(T::tcStr, "#55", "Condicao", 1, 15, 1, Provider().CondicaoPagToStr(p.Condicao), "Condição da Parcela"));
    no->AppendChild(AddNode(T::tcStr, "#56", "Parcela", 1, 3, 1, p.Parcela, "Número da Parcela"));
    no->AppendChild(AddNode(T::tcDe2, "#57", "Valor", 1, 18, 1, p.Valor, "Valor da Parcela"));
    no->AppendChild(AddNode(T::tcDat, "#58", "DataVencimento", 10, 10, 1, Variant::FromDateTime(p.DataVencimento),
                            "Data de Vencimento da Parcela"));
    nos.push_back(std::move(no));
  }
  // Called once after the loop with the full count: eleven instalments give eleven nodes and a
  // count of 11 against the limit of 10.
  AlertarOcorrencias(parcelas.Count(), MaxParcelas, "#54", "Parcelas", "Parcelas");
  return nos;
}

// -- Reader -----------------------------------------------------------------------------------

TNFSeR_Publica::~TNFSeR_Publica() = default;

void TNFSeR_Publica::LerInfNfse(const TZUReXmlNode* ANode) {
  TNFSeR_ABRASFv1::LerInfNfse(ANode);
  // The instalments sit inside InfNfse, not directly under ANode; without that child none are
  // read.
  if (const TZUReXmlNode* inf = ObterFilho(ANode, "InfNfse")) LerCondicaoPagamento(inf);
}

// The result is the base class's alone. The instalments are looked for whatever it returned, and
// finding none does not change it.
bool TNFSeR_Publica::LerXmlRps(const TZUReXmlNode* ANode) {
  const bool lido = TNFSeR_ABRASFv1::LerXmlRps(ANode);
  if (const TZUReXmlNode* inf = ObterFilho(ANode, "InfRps")) LerCondicaoPagamento(inf);
  return lido;
}

// Adds to the note's collection without clearing it, so reading twice into the same note would
// double the instalments. A missing group is normal and adds nothing.
void TNFSeR_Publica::LerCondicaoPagamento(const TZUReXmlNode* AInf) {
  const TZUReXmlNode* condicao = ObterFilho(AInf, "CondicaoPagamento");
  if (!condicao) return;
  TParcelasCollection& parcelas = NFSe->CondicaoPagamento.Parcelas;
  for (const TZUReXmlNode* p : condicao->Childrens().FindAllAnyNs("Parcelas")) {
    // The item joins the collection before its fields are read, so every Parcelas element counts
    // as one instalment, even with children missing.
    TParcelasCollectionItem& item = *parcelas.New();
    bool ok = false;
    item.Condicao = Provider().StrToCondicaoPag(ok, ObterTextoFilho(p, "Condicao"));
    item.Parcela = ObterTextoFilho(p, "Parcela");
    item.Valor = DecimalFilho(p, "Valor");
    item.DataVencimento = ObterDataHoraFilho(p, "DataVencimento", T::tcDat);
  }
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderPublica::~TZUReNFSeProviderPublica() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderPublica::New(TZUReNFSeX* AOwner,
                                                                 const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderPublica>(AOwner, ALinha);
}

std::optional<std::string> TZUReNFSeProviderPublica::NumeroNfse15(const std::string& ANumero) {
  // Kept as digits: a number of fifteen does not fit the integers it would be read into.
  const std::string numero = Trim(ANumero);
  // The length test also protects the subtraction below, which is unsigned and would wrap for a
  // text longer than fifteen. Comparing with the digits alone rejects signs, letters and inner
  // spaces, while outer spaces were already trimmed.
  if (numero.empty() || numero.size() > 15 || OnlyNumbers(numero) != numero) return std::nullopt;
  // "123" gets twelve zeros in front and becomes "000000000000123"; a text of fifteen digits comes
  // back unchanged.
  return std::string(15 - numero.size(), '0') + numero;
}

void TZUReNFSeProviderPublica::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  ConfigMsgDados().ConsultarNFSe.DocElemento = "ConsultarNfseFaixaEnvio";
  // Copied after the root element has been changed, so both query settings carry
  // ConsultarNfseFaixaEnvio. Swapping the two lines would leave the range query with the old root.
  ConfigMsgDados().ConsultarNFSePorFaixa = ConfigMsgDados().ConsultarNFSe;
}

// Ignores the first two arguments and builds the Id from the number alone: 000000000000123 gives
// "CANC000000000000123". With no identifier attribute configured it returns an empty text, so no
// Id is written.
std::string TZUReNFSeProviderPublica::GerarIdCancelamento(const std::string&, const std::string&,
                                                          const std::string& ANumero) {
  const std::string& id = ConfigGeral().Identificador;
  return id.empty() ? std::string() : AtributoXml(id, "CANC" + ANumero);
}

// Builds the whole message here instead of calling the base class. Each error path returns before
// R.Metodo and R.ArquivoEnvio are set.
void TZUReNFSeProviderPublica::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  TInfConsultaNFSe& i = R.InfConsultaNFSe;
  using C = TtpConsulta;
  switch (i.tpConsulta) {
    case C::tcServicoPrestado:
    case C::tcServicoTomado:
    case C::tcPorCodigoVerificacao:
    case C::tcPorChave: AdicionarMensagem(R.Erros, X001); return;
    default: break;
  }
  // A blank initial number fails here too, so a query that gives only a period ends with X105.
  const std::optional<std::string> inicial = NumeroNfse15(i.NumeroIniNFSe);
  if (!inicial) {
    AdicionarMensagem(R.Erros, X105);
    return;
  }
  // Blank is tested first because NumeroNfse15 gives the same empty result for a blank text and a
  // bad one. Blank repeats the initial number, so "5" alone asks for the range 5 to 5; a bad text
  // is an error.
  const std::optional<std::string> final = Trim(i.NumeroFinNFSe).empty() ? inicial : NumeroNfse15(i.NumeroFinNFSe);
  if (!final) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // Stored back so that the query data in the response holds the same fifteen digits as the
  // message.
  i.NumeroIniNFSe = *inicial;
  i.NumeroFinNFSe = *final;
  R.Metodo = TMetodo::tmConsultarNFSe;

  TNFSeParamsResponse P;
  // Fills P, which both the root's namespace attributes and GerarPrestador take below, so it has
  // to run first.
  MontarNameSpaces(ConfigMsgDados().ConsultarNFSe, ConfigMsgDados().ConsultarNFSe, P);
  using E = TElementoXml;
  R.ArquivoEnvio = E(ConfigMsgDados().ConsultarNFSe.DocElemento)
                       .AtributosProntos(P.NameSpace)
                       .Xml(GerarPrestador(P) + E("Faixa").Xml(E("NumeroNfseInicial").Texto(*inicial) +
                                                              E("NumeroNfseFinal").Texto(*final)));
}

void TZUReNFSeProviderPublica::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  TInfCancelamento& c = R.InfCancelamento;
  // A blank number is not judged here and goes on to the base class as it is; only a number that
  // was given must be valid.
  if (!Trim(c.NumeroNFSe).empty()) {
    const std::optional<std::string> numero = NumeroNfse15(c.NumeroNFSe);
    if (!numero) {
      AdicionarMensagem(R.Erros, X108);
      return;
    }
    // Replaced before the base call, so the base class receives the padded number.
    c.NumeroNFSe = *numero;
  }
  TZUReNFSeProviderABRASFv1::PrepararCancelarNFSe(R);
}

// The base class must sign first, since the move works on the signature already in R.ArquivoEnvio.
// If there is none, the text stays as it was. The two overrides below follow the same order.
void TZUReNFSeProviderPublica::AssinarConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  TZUReNFSeProviderABRASFv1::AssinarConsultarSituacao(R);
  AssinaturaAposPrestador(R.ArquivoEnvio);
}

void TZUReNFSeProviderPublica::AssinarConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  TZUReNFSeProviderABRASFv1::AssinarConsultarLoteRps(R);
  AssinaturaAposPrestador(R.ArquivoEnvio);
}

void TZUReNFSeProviderPublica::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  TZUReNFSeProviderABRASFv1::AssinarConsultarNFSe(R);
  AssinaturaAposPrestador(R.ArquivoEnvio);
}

}  // namespace tarvo::nfse
