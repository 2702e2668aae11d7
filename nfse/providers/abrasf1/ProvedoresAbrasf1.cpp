#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/abrasf1/NFSeW_ABRASFv1.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderABRASFv1.h"

namespace tarvo::nfse {

// The city's table gives the address, the SOAP action root and the namespace.
const TServicoWSNFSe& ServicoAbrasf1() {
  static const TServicoWSNFSe servico =
      ServicoSoapCabecDados("ws", {{TMetodo::tmRecepcionar, "RecepcionarLoteRps"},
                                   {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps"},
                                   {TMetodo::tmConsultarLote, "ConsultarLoteRps"},
                                   {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
                                   {TMetodo::tmConsultarNFSe, "ConsultarNfse"},
                                   {TMetodo::tmCancelarNFSe, "CancelarNfse"}});
  return servico;
}

// The element of each operation declares the service's namespace on itself, the cancellation's
// on the envelope instead; the answer is the text of return, read once by the parser.
const TServicoWSNFSe& ServicoGinfes() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    TServicoWSNFSe s = ServicoSoapArg0Arg1("ns1", {{M::tmRecepcionar, "RecepcionarLoteRpsV3", "EnviarLoteRpsResposta"},
                                                  {M::tmConsultarLote, "ConsultarLoteRpsV3", "ConsultarLoteRpsResposta"},
                                                  {M::tmConsultarSituacao, "ConsultarSituacaoLoteRpsV3",
                                                   "ConsultarSituacaoLoteRpsResposta"},
                                                  {M::tmConsultarNFSePorRps, "ConsultarNfsePorRpsV3",
                                                   "ConsultarNfseRpsResposta"},
                                                  {M::tmConsultarNFSe, "ConsultarNfseV3", "ConsultarNfseResposta"},
                                                  {M::tmCancelarNFSe, "CancelarNfseV3", "CancelarNfseResposta"}});
    const std::string declaracao = s.NameSpaces.front();
    s.NameSpaces.clear();
    s.UseOuterXml = false;
    for (TOperacaoWSNFSe& o : s.Operacoes) {
      if (o.Metodo == M::tmCancelarNFSe)
        o.NameSpaces = {declaracao};
      else
        o.Elemento += " " + declaracao;
      o.TagsRetorno = {"return"};
    }
    return s;
  }();
  return servico;
}

namespace {

using A = TAssinarNFSe;
using LA1 = TLeiauteAbrasf1;
using D = TConfigMsgDados;
using S = TConfigSchemas;

// Ginfes' v03 set: one schema, and so one namespace, per message; the range query is the plain
// note query.
constexpr TNameSpaceMensagemNFSe kNameSpacesGinfes[] = {
    {&D::XmlRps, "tipos_v03.xsd"},
    {&D::LoteRps, "servico_enviar_lote_rps_envio_v03.xsd"},
    {&D::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
    {&D::ConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
    {&D::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
    {&D::ConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"},
    {&D::ConsultarNFSePorFaixa, "servico_consultar_nfse_envio_v03.xsd"},
    {&D::CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"},
};
constexpr TSchemaMensagemNFSe kSchemasGinfes[] = {
    {&S::Recepcionar, "servico_enviar_lote_rps_envio_v03.xsd"},
    {&S::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
    {&S::ConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
    {&S::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
    {&S::ConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"},
    {&S::ConsultarNFSePorFaixa, "servico_consultar_nfse_envio_v03.xsd"},
    {&S::CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"},
};
// Every element of the RPS in the types' prefix; the withheld values always, an empty Tomador
// rather than none, the rate as a fraction.
constexpr TAjusteAbrasf1 kAjustesGinfes[] = {
    {&LA1::NrOcorrValorPis, 1},
    {&LA1::NrOcorrValorCofins, 1},
    {&LA1::NrOcorrValorInss, 1},
    {&LA1::NrOcorrValorIr, 1},
    {&LA1::NrOcorrValorCsll, 1},
    {&LA1::NrOcorrValorIss, 1},
    {&LA1::GerarTagTomadorMesmoVazia, true},
    {&LA1::DividirAliquotaSalvoNaoDividir100, true},
    {&LA1::AliquotaSempreNoSimples, true},
    {&TZUReXmlWriter::PrefixoPadrao, "ns4"},
};

const TProvedorNFSeInfo kProvedoresAbrasf1[] = {
    // A system of the plain layout, for the tests: every message of the general schema, signed RPS
    // and batch (that schema has no place for a signature in the cancellation's Pedido).
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderTesteABRASFv1,
     .Teste = true,
     .Assinar = A::Rps | A::LoteRps,
     .Identificador = "id"},
    // The batch and every message signed whole, the RPS not one by one; no schema check before
    // sending.
    {.Classe = TClasseAbrasf1::TZUReNFSeProviderGinfes,
     .Servico = &ServicoGinfes(),
     .Assinar = A::LoteRps | A::Consultas | A::CancelarNFSe,
     .Prefixo = "ns3",
     .PrefixoTS = "ns4",
     .NameSpaceBase = "http://www.ginfes.com.br/",
     .NameSpaces = kNameSpacesGinfes,
     .Cabecalho = TCabecalhoNFSe::Abrasf,
     .NameSpaceCabecalho = "cabecalho_v03.xsd",
     .PrefixoCabecalho = "ns2",
     .VersaoCabecalho = "3",
     .NomeXSD = "***",
     .Schemas = kSchemasGinfes,
     .Validar = false,
     .QuebradeLinha = "\\n",
     .Cancelamento = TCancelamentoNFSe::Separado,
     .Ajustes = kAjustesGinfes},
};

}  // namespace

std::span<const TProvedorNFSeInfo> ProvedoresAbrasf1() { return kProvedoresAbrasf1; }

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, TClasseProvedorNFSe AClasse) {
  const TProvedorNFSeInfo* l = LinhaDaClasse(kProvedoresAbrasf1, AClasse);
  return l ? CriarProvedorAbrasf1(AOwner, *l) : nullptr;
}

std::unique_ptr<TZUReNFSeXProvider> CriarProvedorAbrasf1(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return CriarProvedorDaLinha(AOwner, ALinha, &NovoAbrasf1<TZUReNFSeProviderABRASFv1>);
}

}  // namespace tarvo::nfse
