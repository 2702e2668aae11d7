#include "nfse/providers/abrasf2/ZUReNFSeProviderGiss204.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/CodigosPais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/abrasf2/ServicosAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoGiss204() {
  // The answer is followed down to its root element, which the readers take whole. outputXML
  // holds the message escaped once: it is decoded once, so a text of the message that was
  // itself escaped stays escaped and the message still parses.
  // A city whose table names no namespace or action base speaks the ABRASF service namespace,
  // under which every Giss city publishes its actions ("http://nfse.abrasf.org.br/<operation>").
  static const TServicoWSNFSe servico = [] {
    TServicoWSNFSe s =
        ServicoAbrasf2({.Prefixo = "nfse",
                        .Sufixo = "Request",
                        .Acao = "{SoapAction}",
                        .Resposta = "outputXML",
                        .Dados = TDadosMsgNFSe::dmTexto,
                        .NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2},
                       OperacoesAbrasf2(),
                       {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &RemoverCaracteresDesnecessarios,
                        &DecodificarRetornoNFSe, &ExcluirDeclaracaoRetornoNFSe, &RemoverPrefixosDesnecessarios,
                        &SaidaVaziaComoRetornoVazioNFSe, &TextoComoMensagemNFSe});
    s.SoapActionPadrao = "{NameSpace}/";
    return s;
  }();
  return servico;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderGiss204::~TZUReNFSeProviderGiss204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderGiss204::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderGiss204>(AOwner, Linha);
}

void TZUReNFSeProviderGiss204::UsarPrefixos(bool AComPrefixos) {
  TConfigMsgDados& m = ConfigMsgDados();
  m.Prefixo = AComPrefixos ? PrefixoMensagem : "";
  m.PrefixoTS = AComPrefixos ? PrefixoTipos : "";
}

void TZUReNFSeProviderGiss204::PrepararEmitir(TNFSeEmiteResponse& R) {
  UsarPrefixos(false);
  TZUReNFSeProviderAbrasf2Linha::PrepararEmitir(R);
}

void TZUReNFSeProviderGiss204::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  // The RPS are of the types, signed in that namespace: the element around them declares it,
  // so that they keep it inside the message and their signatures hold.
  const std::string tipos = AtributoXml("xmlns", ConfigMsgDados().XmlRps.xmlns);
  if (R.ModoEnvio != TmodoEnvio::meLoteAssincrono && R.ModoEnvio != TmodoEnvio::meLoteSincrono &&
      R.ModoEnvio != TmodoEnvio::meTeste) {
    // The single RPS is the message's own Rps element, in the message namespace: the
    // declaration it holds declares the types namespace.
    const std::string declaracao = "<Rps><" + ConfigMsgDados().XmlRps.InfElemento;
    std::string rps = P.Xml;
    if (rps.starts_with(declaracao)) rps.insert(declaracao.size(), tipos);
    R.ArquivoEnvio = TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace).Xml(rps);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  using E = TElementoXml;
  const std::string prestador = E("CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, "")) + GetInscMunic(e.InscMun, "");
  R.ArquivoEnvio =
      E(P.TagEnvio)
          .AtributosProntos(P.NameSpace)
          .Xml(E("LoteRps")
                   .AtributosProntos(P.IdAttr + P.Versao)
                   .Xml(E("NumeroLote").AtributosProntos(tipos).Texto(R.NumeroLote) +
                        E("Prestador").AtributosProntos(tipos).Xml(prestador) +
                        E("QuantidadeRps").AtributosProntos(tipos).Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
                        E("ListaRps").AtributosProntos(tipos).Xml(P.Xml)));
}

void TZUReNFSeProviderGiss204::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  UsarPrefixos(true);
  TZUReNFSeProviderAbrasf2Linha::PrepararConsultarLoteRps(R);
}

void TZUReNFSeProviderGiss204::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  UsarPrefixos(true);
  TZUReNFSeProviderAbrasf2Linha::PrepararConsultarNFSeporRps(R);
}

void TZUReNFSeProviderGiss204::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  UsarPrefixos(true);
  TZUReNFSeProviderAbrasf2Linha::PrepararConsultarNFSeporFaixa(R);
}

void TZUReNFSeProviderGiss204::GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R,
                                                                  TNFSeParamsResponse& P) {
  // The range is declared inside the message: all of it in the message namespace, the final
  // number always (ConsultaPorFaixaPreencherNumNfseFinal).
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  using E = TElementoXml;
  P.Xml = E(P.Prefixo, "Faixa")
              .Xml(E(P.Prefixo, "NumeroNfseInicial").Texto(OnlyNumbers(i.NumeroIniNFSe)) +
                   E(P.Prefixo, "NumeroNfseFinal").Texto(OnlyNumbers(i.NumeroFinNFSe)));
  TZUReNFSeProviderAbrasf2Linha::GerarMsgDadosConsultarNFSeporFaixa(R, P);
}

void TZUReNFSeProviderGiss204::PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  UsarPrefixos(true);
  TZUReNFSeProviderAbrasf2Linha::PrepararConsultarNFSeServicoPrestado(R);
}

void TZUReNFSeProviderGiss204::PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  UsarPrefixos(true);
  TZUReNFSeProviderAbrasf2Linha::PrepararConsultarNFSeServicoTomado(R);
}

void TZUReNFSeProviderGiss204::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  UsarPrefixos(true);
  TZUReNFSeProviderAbrasf2Linha::PrepararCancelarNFSe(R);
}

void TZUReNFSeProviderGiss204::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TInfCancelamento& i = R.InfCancelamento;
  const TGeralConfNFSe& g = FAOwner->Configuracoes().Geral();
  const TEmitenteConfNFSe& e = g.Emitente();
  const std::string& p2 = P.Prefixo2;
  using E = TElementoXml;
  // The city is the configured one: Giss serves the city it is configured for only.
  const std::string identificacao =
      E(p2, "IdentificacaoNfse")
          .Xml(E(p2, "Numero").Texto(i.NumeroNFSe) + P.Serie + E(p2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, p2)) +
               GetInscMunic(e.InscMun, p2) + E(p2, "CodigoMunicipio").Texto(std::to_string(g.CodigoMunicipio())) +
               P.CodigoVerificacao);
  // Pedido is an element of the message; what it holds is of the types.
  const std::string inf = E(p2, "InfPedidoCancelamento")
                              .AtributosProntos(P.IdAttr)
                              .Xml(identificacao + E(p2, "CodigoCancelamento").Texto(i.CodCancelamento) + P.Motivo);
  R.ArquivoEnvio = E(P.Prefixo, "CancelarNfseEnvio").AtributosProntos(P.NameSpace).Xml(E(P.Prefixo, "Pedido").Xml(inf));
}

void TZUReNFSeProviderGiss204::PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  // The cancellation inside it was built with these prefixes; the substitution keeps them.
  UsarPrefixos(true);
  TZUReNFSeProviderAbrasf2Linha::PrepararSubstituirNFSe(R);
}

void TZUReNFSeProviderGiss204::GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) {
  // The RPS of the list form ("<ns4:Rps>" … "</Rps>") becomes the message's Rps, whose content
  // is of the types as the writer wrote it, in the default namespace.
  const std::size_t inicio = P.Xml.find('>');
  const std::size_t fim = P.Xml.rfind("</");
  const std::string conteudo =
      inicio == std::string::npos || fim == std::string::npos || fim < inicio ? P.Xml
                                                                              : P.Xml.substr(inicio + 1, fim - inicio - 1);
  using E = TElementoXml;
  const std::string rps =
      E(P.Prefixo, "Rps").AtributosProntos(AtributoXml("xmlns", ConfigMsgDados().XmlRps.xmlns)).Xml(conteudo);
  R.ArquivoEnvio = E(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(P.NameSpace)
                       .Xml(E(P.Prefixo, "SubstituicaoNfse").AtributosProntos(P.IdAttr).Xml(R.PedCanc + rps));
}

// -- Writer and reader ------------------------------------------------------------------------

TNFSeW_Giss204::~TNFSeW_Giss204() = default;

TNFSeWClass::TNoXml TNFSeW_Giss204::GerarCodigoPaisServico() {
  return AddNode(TZUReTipoCampo::tcInt, "#35", "CodigoPais", 4, 4, NrOcorrCodigoPaisServico, CodPaisToCodISO(NFSe->Servico.CodigoPais),
                 "Código do País");
}

TNFSeWClass::TNoXml TNFSeW_Giss204::GerarCodigoPaisTomador() {
  return AddNode(TZUReTipoCampo::tcInt, "#44", "CodigoPais", 4, 4, NrOcorrCodigoPaisTomador,
                 CodPaisToCodISO(NFSe->Tomador.Endereco.CodigoPais), "Código do País");
}

TNFSeWClass::TNoXml TNFSeW_Giss204::GerarCodigoPaisExterior() {
  return AddNode(TZUReTipoCampo::tcInt, "#38", "CodigoPais", 4, 4, 0, CodPaisToCodISO(NFSe->Tomador.Endereco.CodigoPais),
                 "Código do País");
}

TNFSeR_Giss204::~TNFSeR_Giss204() = default;

int TNFSeR_Giss204::LerCodigoPaisServico(const TZUReXmlNode* ANode) {
  return CodISOToCodPais(TNFSeR_ABRASFv2::LerCodigoPaisServico(ANode));
}

int TNFSeR_Giss204::LerCodigoPaisTomador(const TZUReXmlNode* ANode) {
  return CodISOToCodPais(TNFSeR_ABRASFv2::LerCodigoPaisTomador(ANode));
}

}  // namespace tarvo::nfse
