/*
 * Writes a note as the "declaracaoPrestacaoServico" document that the provider sends as its
 * request. GerarXml resets the state left by an earlier run, has each group built by its own
 * method, appends them in a fixed order, and hands the finished root to the document. The group
 * methods read NFSe and return nodes they no longer own; codes come from Provider(), and values
 * with no field of their own come from the group kept when the note was read.
 */
#include "nfse/providers/isscambe/NFSeW_ISSCambe.h"

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

TNFSeW_ISSCambe::TNFSeW_ISSCambe(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ISSCambe::~TNFSeW_ISSCambe() = default;

void TNFSeW_ISSCambe::Configuracao() {
  TNFSeWClass::Configuracao();
  // Set after the base configuration, so that these two options have the last word.
  Opcoes().QuebraLinha = "\r\n";
  Opcoes().RetirarEspacos = false;
}

bool TNFSeW_ISSCambe::GerarXml() {
  Configuracao();
  // Cleared before the groups are built, since GerarDemaisDados may add an alert, and one from an
  // earlier run must not remain.
  ListaDeAlertas.clear();
  Document().Clear();
  TNoXml raiz = CreateElement("declaracaoPrestacaoServico");
  if (!NFSe->IdentificacaoRps.Numero.empty()) raiz->AppendChild(GerarRPS());
  raiz->AppendChild(GerarPrestador());
  raiz->AppendChild(GerarTomador());
  raiz->AppendChild(GerarDemaisDados());
  // Has to run once the groups are in place and before the root is moved into the document,
  // because raiz is empty after the move.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_ISSCambe::GerarRPS() {
  using enum TZUReTipoCampo;
  TNoXml no = CreateElement("RPS");
  no->AppendChild(AddNode(tcStr, "#1", "RPSNumero", 1, 10, 1, NFSe->IdentificacaoRps.Numero));
  no->AppendChild(AddNode(tcDat, "#1", "RPSDataEmissao", 1, 10, 1, Variant::FromDateTime(NFSe->DataEmissao)));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSCambe::GerarPrestador() {
  // The municipal registration is the one field here; the issuer's CNPJ travels in the SOAP header
  // instead.
  TNoXml no = CreateElement("dadosPrestador");
  no->AppendChild(AddNode(TZUReTipoCampo::tcStr, "#1", "prestadorCMC", 1, 9, 1,
                          NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSCambe::GerarTomador() {
  using enum TZUReTipoCampo;
  const TDadosTomador& t = NFSe->Tomador;
  const TEndereco& e = t.Endereco;
  TNoXml no = CreateElement("dadosTomador");
  auto texto = [&](const char* tag, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, ocorrencia, valor);
  };
  texto("tipoTomador", 1, 1, Provider().TipoPessoaToStr(t.IdentificacaoTomador.Tipo));
  texto("tomadorCPFCNPJ", 14, 0, t.IdentificacaoTomador.CpfCnpj);
  texto("tomadorInscricaoEstadual", 15, 0, t.IdentificacaoTomador.InscricaoEstadual);
  texto("tomadorCMC", 9, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  texto("tomadorRazaoSocial", 60, 0, t.RazaoSocial);
  texto("tomadorLogradouro", 40, 0, e.Endereco);
  texto("tomadorNumero", 6, 0, e.Numero);
  texto("tomadorComplemento", 30, 0, e.Complemento);
  texto("tomadorBairro", 40, 0, e.Bairro);
  // Punctuation would overrun the eight places: "12345-678" is written as "12345678".
  texto("tomadorCEP", 8, 0, OnlyNumbers(e.CEP));
  texto("tomadorMunicipio", 9, 0, OnlyNumbers(e.CodigoMunicipio));
  texto("tomadorUF", 2, 0, e.UF);
  texto("tomadorEmail", 50, 0, t.Contato.Email);
  no->AppendChild(AddNode(tcInt, "#1", "tomadorPais", 1, 5, 0, e.CodigoPais));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSCambe::GerarDemaisDados() {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  TNoXml no = CreateElement("demaisDados");
  auto texto = [&](const char* tag, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, ocorrencia, valor);
  };
  auto valor = [&](const char* tag, double d) { Campo(*no, tcDe2, tag, 1, 15, 1, d); };

  // The list item goes as bare digits: "7.02" becomes "702".
  texto("servicoISS", 9, 1, OnlyNumbers(n.Servico.ItemListaServico));
  texto("codigoObra", 15, 0, n.ConstrucaoCivil.CodigoObra);
  texto("ART", 20, 0, n.ConstrucaoCivil.Art);
  // An issued note has no cultural incentive and deducts by value ("1"); a note read says what
  // its document said.
  texto("incentivoFiscal", 5, 1, NotaLida() && n.IncentivadorCultural == TnfseSimNao::snSim ? "true" : "false");
  // Stays empty when the note says neither yes nor no, so an unset option is not sent as "false".
  std::string optante;
  if (n.OptanteSimplesNacional == TnfseSimNao::snSim) optante = "true";
  else if (n.OptanteSimplesNacional == TnfseSimNao::snNao) optante = "false";
  texto("optanteSimplesNacional", 5, 1, optante);
  // The scale of the rate follows the DivAliq100 and AliquotaEmPercentual settings, and its format
  // FormatoAliq. LerDemaisDados normalizes the rate of an RPS when reading it back.
  no->AppendChild(AddNode(FormatoAliq, "#1", "aliquota", 1, 6, 1,
                          NormatizarAliquota(v.Aliquota, DivAliq100, AliquotaEmPercentual)));
  const std::string devido = Provider().SituacaoTribToStr(n.SituacaoTrib);
  // A situation the provider has no code for is sent empty, and said so: never as another's code.
  if (devido.empty())
    wAlerta("#1", "ISSDevido", "", "Situação tributária sem código no provedor.");
  texto("ISSDevido", 1, 1, devido);
  no->AppendChild(AddNode(tcInt, "#1", "paisPrestacao", 1, 5, 0, n.Servico.CodigoPais));
  texto("municipioPrestacao", 9, 0, n.Servico.CodigoMunicipio);
  valor("servicoValor", v.ValorServicos);
  valor("valorBaseCalculo", v.BaseCalculo);
  // An RPS that was read gives back its own deduction type from the kept group; otherwise "1" is
  // written.
  texto("tipoDeducao", 1, 1, TextoDoGrupoLido("demaisDados/tipoDeducao", "1"));
  valor("valorDeducao", v.ValorDeducoes);
  valor("valorIR", v.ValorIr);
  valor("valorPIS", v.ValorPis);
  valor("valorCOFINS", v.ValorCofins);
  valor("valorCSLL", v.ValorCsll);
  valor("valorINSS", v.ValorInss);
  texto("servicoDiscriminacao", 1400, 0, ComQuebrasDeLinha(n.Servico.Discriminacao));
  return no;
}

}  // namespace tarvo::nfse
