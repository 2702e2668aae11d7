/*
 * Describes the SOAP service of Abaco's procedures, forms the Id of its RPS and picks the
 * namespace its messages are written in. ServicoAbaco turns a table of procedures into operations
 * whose texts keep the mark {NameSpace}, so one description serves every city; ServicoAbaco100
 * holds the table of the 1.00 layout. On the provider's side, Configuracao runs the family's
 * set-up first and the city's namespace is laid over it.
 */
#include "nfse/providers/comum/ZUReNFSeProviderAbaco.h"

#include <cctype>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

TServicoWSNFSe ServicoAbaco(std::span<const TProcedimentoAbaco> AProcedimentos, const char* ANameSpacePadrao,
                            std::vector<TPassoRetornoNFSe> ATratamento) {
  TServicoWSNFSe s;
  s.MimeType = "text/xml";
  s.NameSpaces = {"xmlns:e=\"{NameSpace}\""};
  s.NameSpacePadrao = ANameSpacePadrao;
  s.TratamentoRetorno = std::move(ATratamento);
  for (const TProcedimentoAbaco& p : AProcedimentos) {
    std::string maiusculas = p.Nome;
    // The cast to unsigned char is needed because toupper is undefined for a negative char.
    for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TOperacaoWSNFSe op;
    op.Metodo = p.Metodo;
    // Only the action is in capitals; the element keeps the name as the table writes it.
    // RecepcionarLoteRPS gives the action "{NameSpace}action/ARECEPCIONARLOTERPS.Execute" and the
    // element "e:RecepcionarLoteRPS.Execute".
    op.SoapAction = "{NameSpace}action/A" + maiusculas + ".Execute";
    op.Elemento = std::string("e:") + p.Nome + ".Execute";
    op.Parametros = {{"e:Nfsecabecmsg", ValorDeNFSe(TFonteValorNFSe::fvCabecalho), TDadosMsgNFSe::dmTexto, {}},
                     ParametroMensagemNFSe("e:Nfsedadosmsg")};
    op.TagsRetorno = {"Outputxml", p.Raiz};
    s.Operacoes.push_back(std::move(op));
  }
  return s;
}

// Built on the first call and kept for the whole run, so the reference returned stays valid.
const TServicoWSNFSe& ServicoAbaco100() {
  using M = TMetodo;
  static const TProcedimentoAbaco procedimentos[] = {
      {M::tmRecepcionar, "RecepcionarLoteRPS", "EnviarLoteRpsResposta"},
      {M::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
      {M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
      {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
      {M::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
      {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
  };
  // Decoded once, where the answer comes escaped.
  static const TServicoWSNFSe servico =
      ServicoAbaco(std::span<const TProcedimentoAbaco>(procedimentos), TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1,
                   {&PaginaHtmlComoMensagemAbrasf1, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                    &RemoverIdentacao, &TextoComoMensagemNFSe});
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_Abaco::~TNFSeW_Abaco() = default;

void TNFSeW_Abaco::DefinirIDRps() {
  // Only the number is reduced to its digits, the series goes in as it is: number "12-3" with
  // series "A" gives "123A".
  NFSe->InfID.ID = OnlyNumbers(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderAbaco::~TZUReNFSeProviderAbaco() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderAbaco::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderAbaco>(AOwner, ALinha);
}

void TZUReNFSeProviderAbaco::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  UsarNameSpaceDaCidade();
}

void TZUReNFSeProviderAbaco::UsarNameSpaceDaCidade() {
  // Every environment other than production takes the homologation address's namespace.
  const bool producao = ConfigGeral().Ambiente == TZUReTipoAmbiente::taProducao;
  std::string ns = producao ? ConfigWebServices().Producao().NameSpace : ConfigWebServices().Homologacao().NameSpace;
  if (ns.empty()) ns = NameSpaceAbrasf1;
  // A row that states a namespace of its own keeps it for the messages, while the header is still
  // built with ns, so the two may differ.
  if (!Linha().NameSpace) SetXmlNameSpace(ns);
  ConfigMsgDados().DadosCabecalho = GetCabecalho(ns);
}

}  // namespace tarvo::nfse
