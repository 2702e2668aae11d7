/*
 * Adapts the family's ABRASF 1.00 messages to the two forms Betha accepts, and writes and reads
 * the payment condition of the RPS in XML and INI. Each Preparar method lets the family build its
 * message and then has PrepararNaForma replace the root by the one of the city's form. The form
 * comes from SubVersao, which is read again at every use, so the schemas, the writer's prefix
 * declaration and the root must all be chosen from it. ConfigMsgDados().Prefixo is shared state:
 * it is cleared before the family prepares a message and set again afterwards when the form needs
 * it.
 */
#include "nfse/providers/comum/ZUReNFSeProviderBetha.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeIni.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using T = TZUReTipoCampo;
using C = TnfseCondicaoPagamento;

// The conditions the system names; any other has no text of its own.
constexpr std::pair<C, const char*> kCondicoesBetha[] = {
    {C::cpAVista, "A_VISTA"},           {C::cpNaApresentacao, "NA_APRESENTACAO"}, {C::cpAPrazo, "A_PRAZO"},
    {C::cpCartaoDebito, "CARTAO_DEBITO"}, {C::cpCartaoCredito, "CARTAO_CREDITO"},
};

// The INI section of the instalment of that index, counted from 0.
std::string SecaoParcelaBetha(int i) {
  // Index 0 gives "Parcelas001" and index 9 "Parcelas010". GerarIni and LerIni both take the name
  // from here, so what one writes the other finds.
  char buf[24];
  std::snprintf(buf, sizeof buf, "Parcelas%03d", i + 1);
  return buf;
}

// The system answers a cancellation under a misspelt root.
std::string RaizCancelamentoBetha(const std::string& ARetorno) {
  // Gives the root the spelling that the cancellation operation lists in its TagsRetorno; a text
  // without the misspelt name is left as it was.
  return StringReplace(ARetorno, "CancelarNfseReposta", "CancelarNfseResposta");
}

}  // namespace

const TServicoWSNFSe& ServicoBetha() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    const std::pair<M, const char*> operacoes[] = {
        {M::tmRecepcionar, "EnviarLoteRpsResposta"},
        {M::tmConsultarSituacao, "ConsultarSituacaoLoteRpsResposta"},
        {M::tmConsultarLote, "ConsultarLoteRpsResposta"},
        {M::tmConsultarNFSePorRps, "ConsultarNfseRpsResposta"},
        {M::tmConsultarNFSe, "ConsultarNfseResposta"},
        {M::tmCancelarNFSe, "CancelarNfseResposta"},
    };
    TServicoWSNFSe s;
    s.MimeType = "text/xml";
    for (const auto& [metodo, raiz] : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = metodo;
      // A tag the answer lacks is passed over: the answer root is then found where it stands.
      op.TagsRetorno = {"return", raiz};
      s.Operacoes.push_back(std::move(op));
    }
    // The escaped answer is decoded ahead of the steps that remove prefixes and correct the
    // cancellation root, so that these work on real elements.
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,         &ExtrairBodyNFSe,
                           &DecodificarRetornoEscapadoNFSe,  &RemoverPrefixosDesnecessarios,
                           &RemoverCaracteresDesnecessarios, &RaizCancelamentoBetha,
                           &TextoComoMensagemNFSe};
    return s;
  }();
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_Betha::~TNFSeW_Betha() = default;

bool TNFSeW_Betha::GerarXml() {
  TNFSeW_ABRASFv1::GerarXml();
  // Comes after the family's writer, since it needs the finished document's root. CriarGeradorXml
  // turns the switch on for the ns3 form only.
  if (DeclararPrefixoLote) Document().Root()->SetAttribute("xmlns:ns3", TZUReNFSeProviderBetha::NameSpace);
  return true;
}

TNFSeWClass::TNoXml TNFSeW_Betha::GerarCondicaoPagamento() {
  const TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  TNoXml no = CreateElement("CondicaoPagamento");
  // Instalments only for a payment in instalments that has them.
  if (c.QtdParcela <= 0 || c.Condicao != C::cpAPrazo) {
    no->AppendChild(AddNode(T::tcStr, "#53", "Condicao", 1, 15, 1, std::string("A_VISTA"), "Forma de Pagamento"));
    return no;
  }
  no->AppendChild(
      AddNode(T::tcStr, "#53", "Condicao", 1, 15, 1, Provider().CondicaoPagToStr(c.Condicao), "Forma de Pagamento"));
  // QtdParcela is the note's own field, while the groups that follow come from the list of
  // instalments; neither is derived from the other.
  no->AppendChild(AddNode(T::tcInt, "#54", "QtdParcela", 1, 3, 1, c.QtdParcela, "Quantidade de Parcelas"));
  for (TNoXml& p : GerarParcelas()) no->AppendChild(std::move(p));
  return no;
}

TNFSeWClass::TNosXml TNFSeW_Betha::GerarParcelas() {
  const TParcelasCollection& parcelas = NFSe->CondicaoPagamento.Parcelas;
  TNosXml nos;
  for (int i = 0; i < parcelas.Count(); ++i) {
    const TParcelasCollectionItem& p = *parcelas.Items(i);
    TNoXml no = CreateElement("Parcelas");
    no->AppendChild(AddNode(T::tcStr, "#55", "Parcela", 1, 3, 1, p.Parcela, "Numero da Parcela"));
    no->AppendChild(AddNode(T::tcDatVcto, "#56", "DataVencimento", 10, 10, 1, Variant::FromDateTime(p.DataVencimento),
                            "Data de vencimento"));
    no->AppendChild(AddNode(T::tcDe2, "#57", "Valor", 1, 18, 1, p.Valor, "Valor da Parcela"));
    nos.push_back(std::move(no));
  }
  // The limit is checked after the nodes are built and removes none of them: 12 instalments give
  // 12 groups and the alert.
  AlertarOcorrencias(parcelas.Count(), MaxParcelas, "#54", "Parcelas", "Quantidade de Parcelas");
  return nos;
}

std::string TNFSeW_Betha::GerarIni() {
  TZUReIniFile ini;
  ini.SetText(TNFSeW_ABRASFv1::GerarIni());
  const TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  // The member's name is written, not the text of the XML, so a condition that has no text in
  // kCondicoesBetha can still be read back by LerIni.
  ini.WriteString("CondicaoPagamento", "Condicao", NomeMembro(c.Condicao));
  // A count of zero is left out, and LerIni then keeps the value the note already has.
  if (c.QtdParcela != 0) ini.WriteInteger("CondicaoPagamento", "QtdParcela", c.QtdParcela);
  for (int i = 0; i < c.Parcelas.Count(); ++i) {
    const TParcelasCollectionItem& p = *c.Parcelas.Items(i);
    const std::string secao = SecaoParcelaBetha(i);
    ini.WriteString(secao, "Parcela", p.Parcela);
    if (std::string d = DataIniNFSe(p.DataVencimento); !d.empty()) ini.WriteString(secao, "DataVencimento", d);
    if (std::string v = ValorIniNFSe(p.Valor); !v.empty()) ini.WriteString(secao, "Valor", v);
  }
  return ini.Text();
}

// -- Reader -----------------------------------------------------------------------------------

TNFSeR_Betha::~TNFSeR_Betha() = default;

bool TNFSeR_Betha::LerXmlRps(const TZUReXmlNode* ANode) {
  const bool lido = TNFSeR_ABRASFv1::LerXmlRps(ANode);
  const TZUReXmlNode* condicao = ObterFilho(ObterFilho(ANode, "InfRps"), "CondicaoPagamento");
  // Without the group, the condition and the instalments stay as they were and the family's result
  // stands.
  if (!condicao) return lido;
  TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  bool ok = false;
  // A text that matches no condition is read as cpAVista, not refused.
  c.Condicao = Provider().StrToCondicaoPag(ok, ObterTextoFilho(condicao, "Condicao"));
  c.QtdParcela = ObterInteiroFilho(condicao, "QtdParcela");
  for (const TZUReXmlNode* p : condicao->Childrens().FindAllAnyNs("Parcelas")) {
    TParcelasCollectionItem& item = *c.Parcelas.New();
    item.Parcela = ObterTextoFilho(p, "Parcela");
    item.DataVencimento = ObterDataHoraFilho(p, "DataVencimento", T::tcDatVcto);
    item.Valor = DecimalFilho(p, "Valor");
  }
  return lido;
}

bool TNFSeR_Betha::LerIni() {
  TNFSeR_ABRASFv1::LerIni();
  TZUReIniFile ini;
  ini.SetText(Arquivo());
  TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  // A missing key leaves the condition alone, but a name that is no member raises an exception:
  // unlike the XML, the INI has no fallback to cpAVista.
  if (ini.ValueExists("CondicaoPagamento", "Condicao")) {
    const std::string nome = ini.ReadString("CondicaoPagamento", "Condicao");
    const std::optional<C> condicao = MembroPorNome<C>(nome, true);
    if (!condicao) throw EZUReException("Valor inválido para CondicaoPagamento.Condicao: " + nome);
    c.Condicao = *condicao;
  }
  if (ini.ValueExists("CondicaoPagamento", "QtdParcela"))
    c.QtdParcela = StrToIntDef(ini.ReadString("CondicaoPagamento", "QtdParcela"), 0);
  // Reading ends at the first section that is missing: with Parcelas001 and Parcelas003 present,
  // only the first is read. The numbering must therefore have no gaps.
  for (int i = 0; ini.SectionExists(SecaoParcelaBetha(i)); ++i) {
    const std::string secao = SecaoParcelaBetha(i);
    TParcelasCollectionItem& p = *c.Parcelas.New();
    p.Parcela = ini.ReadString(secao, "Parcela");
    p.DataVencimento = tarvo::LerDataHora(ini.ReadString(secao, "DataVencimento"));
    p.Valor = LerDecimal(ini.ReadString(secao, "Valor"));
  }
  return true;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderBetha::~TZUReNFSeProviderBetha() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderBetha::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderBetha>(AOwner, ALinha);
}

void TZUReNFSeProviderBetha::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  ConfigGeral().DetalharServico = true;
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
  // Must be the same name that PrepararConsultarNFSeporRps passes as ARaiz, because
  // PrepararNaForma looks for the family's message under that exact root.
  ConfigMsgDados().ConsultarNFSeRps.DocElemento = "ConsultarNfsePorRpsEnvio";
  // The RPS takes the namespace of the form it is sent in (PrepararEmitir).
  ConfigMsgDados().XmlRps.xmlns.clear();
  AplicarSchemas();
}

void TZUReNFSeProviderBetha::AplicarSchemas() {
  // The form of the default namespace has one schema for every message, the other the row's
  // one per message; whether messages are checked stays as it was set.
  const bool validar = ConfigSchemas().Validar;
  if (FormaNameSpacePadrao()) {
    SetNomeXSD("nfse_betha_v01.xsd");
  } else {
    SetNomeXSD("***");
    // Mensagem is a pointer to a member of the schema settings, so each entry of the row replaces
    // the file of its own message and leaves the others with the value set just before.
    for (const TSchemaMensagemNFSe& s : Linha().Schemas) ConfigSchemas().*s.Mensagem = s.Arquivo;
  }
  ConfigSchemas().Validar = validar;
}

void TZUReNFSeProviderBetha::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  // Applied again at each check because SubVersao may have changed since Configuracao, and the
  // message has to be checked against the form it was prepared in.
  AplicarSchemas();
  TZUReNFSeProviderABRASFv1::ValidarSchema(R, AMetodo);
}

int TZUReNFSeProviderBetha::SubVersao() const {
  // Read from the parameters at each call, never stored. " 1 " counts as 1 after the trim, while
  // "1.0" is no integer and gives 0, which selects the ns3 form.
  return TryStrToInt(Trim(ConfigGeral().Params().ValorParametro("SubVersao"))).value_or(0);
}

std::string TZUReNFSeProviderBetha::CondicaoPagToStr(TnfseCondicaoPagamento t) {
  for (const auto& [condicao, texto] : kCondicoesBetha)
    if (condicao == t) return texto;
  return {};
}

TnfseCondicaoPagamento TZUReNFSeProviderBetha::StrToCondicaoPag(bool& ok, const std::string& s) {
  ok = true;
  // Spaces at the ends and letter case do not matter: " a_prazo " gives cpAPrazo. When nothing
  // matches, the loop ends and the fallback below is returned, with ok true in both outcomes.
  for (const auto& [condicao, texto] : kCondicoesBetha)
    if (SameText(Trim(s), texto)) return condicao;
  return C::cpAVista;
}

std::unique_ptr<TNFSeWClass> TZUReNFSeProviderBetha::CriarGeradorXml(TNFSe&) {
  auto w = TNFSeW_ABRASFv1::CriarComAjustes<TNFSeW_Betha>(this, Linha().Ajustes.De<TAjusteAbrasf1>());
  // Fixed when the writer is created, from the same test that PrepararNaForma uses for the batch's
  // root, so that the RPS and the batch agree on the prefix.
  w->DeclararPrefixoLote = !FormaNameSpacePadrao();
  return w;
}

void TZUReNFSeProviderBetha::PrepararNaForma(TNFSeWebserviceResponse& R, const std::string& ARaiz,
                                             const std::string& ARaizPadrao,
                                             const std::function<void()>& APrepararDaFamilia) {
  // An earlier message in the ns3 form leaves its prefix here. If it stayed, the family would
  // write a prefixed root and the search for the plain root below would not find it.
  ConfigMsgDados().Prefixo.clear();
  APrepararDaFamilia();
  // With errors or no message there is nothing to convert; the errors reach the caller as the
  // family left them and the prefix stays empty.
  if (R.Erros.Count() > 0 || R.ArquivoEnvio.empty()) return;
  // Takes what stands between the family's root tags. The opening tag must match to the letter,
  // with the system's namespace as its only attribute, so any change to the root or namespace the
  // family writes has to be followed here.
  const std::string conteudo =
      ExtrairTextoEntre(R.ArquivoEnvio, "<" + ARaiz + AtributoXml("xmlns", NameSpace) + ">", "</" + ARaiz + ">");
  if (FormaNameSpacePadrao()) {
    R.ArquivoEnvio = TElementoXml(ARaizPadrao).Atributo("xmlns", NameSpace).Xml(conteudo);
    return;
  }
  // Only the root gets the prefix. The content is inserted unchanged, so its unprefixed elements
  // belong to no namespace once the default declaration is gone.
  R.ArquivoEnvio = TElementoXml("ns3:", ARaiz).Atributo("xmlns:ns3", NameSpace).Xml(conteudo);
  // The signature of the message is made under the root's prefix.
  ConfigMsgDados().Prefixo = "ns3";
}

void TZUReNFSeProviderBetha::PrepararEmitir(TNFSeEmiteResponse& R) {
  // In the form of the default namespace the RPS is in it, and is signed so.
  ConfigMsgDados().XmlRps.xmlns = FormaNameSpacePadrao() ? NameSpace : "";
  // The lambda names the family's class explicitly; a plain virtual call would come back to this
  // override and recurse without end. It captures R by reference, which holds because
  // PrepararNaForma runs it before returning.
  PrepararNaForma(R, "EnviarLoteRpsEnvio", "EnviarLoteRpsEnvio",
                  [&] { TZUReNFSeProviderABRASFv1::PrepararEmitir(R); });
}

void TZUReNFSeProviderBetha::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  PrepararNaForma(R, "ConsultarSituacaoLoteRpsEnvio", "ConsultarSituacaoLoteRpsEnvio",
                  [&] { TZUReNFSeProviderABRASFv1::PrepararConsultarSituacao(R); });
}

void TZUReNFSeProviderBetha::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  PrepararNaForma(R, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsEnvio",
                  [&] { TZUReNFSeProviderABRASFv1::PrepararConsultarLoteRps(R); });
}

void TZUReNFSeProviderBetha::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The one message whose root name depends on the form: with SubVersao 1 it leaves as
  // ConsultarNfseRpsEnvio, otherwise as ns3:ConsultarNfsePorRpsEnvio. The first name must stay
  // equal to the DocElemento set in Configuracao.
  PrepararNaForma(R, "ConsultarNfsePorRpsEnvio", "ConsultarNfseRpsEnvio",
                  [&] { TZUReNFSeProviderABRASFv1::PrepararConsultarNFSeporRps(R); });
}

void TZUReNFSeProviderBetha::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  PrepararNaForma(R, "ConsultarNfseEnvio", "ConsultarNfseEnvio",
                  [&] { TZUReNFSeProviderABRASFv1::PrepararConsultarNFSe(R); });
}

void TZUReNFSeProviderBetha::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // Both forms share the root name here, so only the namespace declaration and the prefix change.
  // The prefix left in ConfigMsgDados is the one the message is then signed under.
  PrepararNaForma(R, "CancelarNfseEnvio", "CancelarNfseEnvio",
                  [&] { TZUReNFSeProviderABRASFv1::PrepararCancelarNFSe(R); });
}

}  // namespace tarvo::nfse
