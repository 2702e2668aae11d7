#include "nfse/providers/isssaopaulo/NFSeW_ISSSaoPaulo.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosPais.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

std::string TipoRPSSaoPaulo(TTipoRPS t) {
  switch (t) {
    case TTipoRPS::trRPS: return "RPS";
    case TTipoRPS::trNFConjugada: return "RPS-M";
    case TTipoRPS::trCupom: return "RPS-C";
    default: return {};
  }
}

std::string Logico(TnfseSituacaoTributaria s) {
  switch (s) {
    case TnfseSituacaoTributaria::stRetencao: return "true";
    case TnfseSituacaoTributaria::stNormal: return "false";
    default: return {};
  }
}

}  // namespace

TNFSeW_ISSSaoPaulo::TNFSeW_ISSSaoPaulo(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ISSSaoPaulo::~TNFSeW_ISSSaoPaulo() = default;

bool TNFSeW_ISSSaoPaulo::Versao2() const { return VersaoNFSe == TVersaoNFSe::ve200; }

void TNFSeW_ISSSaoPaulo::Configuracao() {
  TNFSeWClass::Configuracao();
  FNrOcorr = Versao2() ? 1 : 0;
  NrOcorrCST = -1;
  NrOcorrcCredPres = -1;
  NrOcorrCSTReg = -1;
  GerargDif = false;
}

std::string TNFSeW_ISSSaoPaulo::AliquotaFracao(double Aliquota) {
  if (Aliquota <= 0) return "0";
  std::string t = FormatFloatFixed(Aliquota / 100, 4);
  while (t.size() > 4 && t.back() == '0' && t[t.size() - 3] != '.') t.pop_back();
  return t;
}

bool TNFSeW_ISSSaoPaulo::GerarXml() {
  Configuracao();
  Opcoes().SuprimirDecimais = true;
  Opcoes().DecimalChar = '.';
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  n.InfID.ID = n.IdentificacaoRps.Numero;

  TNoXml raiz = CreateElement("RPS");
  const std::string& xmlns = Provider().ConfigMsgDados().LoteRps.xmlns;
  if (!xmlns.empty()) raiz->SetNamespace(xmlns, "");

  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*raiz, tcStr, tag, min, max, ocorrencia, valor);
  };
  // An optional element the document read had is written again, a zero too.
  const auto lido = [&](const char* tag) { return NFSe->Lidos.Grupo().count(tag) > 0; };
  auto valor = [&](TZUReTipoCampo tipo, const char* tag, int min, int max, int ocorrencia, double d) {
    Campo(*raiz, tipo, tag, min, max, ocorrencia == 0 && lido(tag) ? 1 : ocorrencia, d);
  };

  texto("Assinatura", 1, 2000, 1, n.Assinatura);
  raiz->AppendChild(GerarChaveRPS());
  texto("TipoRPS", 1, 5, 1, TipoRPSSaoPaulo(n.IdentificacaoRps.Tipo));
  raiz->AppendChild(AddNode(tcDat, "#1", "DataEmissao", 1, 10, 1, Variant::FromDateTime(n.DataEmissao)));
  texto("StatusRPS", 1, 1, 1, n.StatusRps == TStatusRPS::srCancelado ? "C" : "N");
  texto("TributacaoRPS", 1, 1, 1, Provider().TipoTributacaoRPSToStr(n.TipoTributacaoRPS));
  if (!Versao2()) valor(tcDe2, "ValorServicos", 1, 15, 1, v.ValorServicos);
  valor(tcDe2, "ValorDeducoes", 1, 15, 1, v.ValorDeducoes);
  valor(tcDe2, "ValorPIS", 1, 15, FNrOcorr, v.ValorPis);
  valor(tcDe2, "ValorCOFINS", 1, 15, FNrOcorr, v.ValorCofins);
  valor(tcDe2, "ValorINSS", 1, 15, FNrOcorr, v.ValorInss);
  valor(tcDe2, "ValorIR", 1, 15, FNrOcorr, v.ValorIr);
  valor(tcDe2, "ValorCSLL", 1, 15, FNrOcorr, v.ValorCsll);
  texto("CodigoServico", 1, 5, 1, OnlyNumbers(n.Servico.ItemListaServico));
  texto("AliquotaServicos", 1, 6, 1, AliquotaFracao(v.Aliquota));
  texto("ISSRetido", 1, 5, 1, Logico(v.IssRetido));

  const TDadosTomador& t = n.Tomador;
  raiz->AppendChild(GerarGrupoCPFCNPJ("CPFCNPJTomador", t.IdentificacaoTomador.CpfCnpj));
  texto("InscricaoMunicipalTomador", 1, 8, 0, OnlyNumbers(t.IdentificacaoTomador.InscricaoMunicipal));
  texto("InscricaoEstadualTomador", 1, 19, 0, OnlyNumbers(t.IdentificacaoTomador.InscricaoEstadual));
  texto("RazaoSocialTomador", 1, 75, 0, t.RazaoSocial);
  raiz->AppendChild(GerarEnderecoTomador());
  texto("EmailTomador", 1, 75, 0, t.Contato.Email);

  const TDadosIntermediario& i = n.Intermediario;
  if (!OnlyNumbers(i.Identificacao.CpfCnpj).empty()) {
    raiz->AppendChild(GerarGrupoCPFCNPJ("CPFCNPJIntermediario", i.Identificacao.CpfCnpj));
    texto("InscricaoMunicipalIntermediario", 1, 8, 0, OnlyNumbers(i.Identificacao.InscricaoMunicipal));
    texto("ISSRetidoIntermediario", 1, 5, 0, Logico(i.IssRetido));
    texto("EmailIntermediario", 1, 75, 0, i.Contato.Email);
  }

  texto("Discriminacao", 1, 2000, 1, ComQuebrasDeLinha(n.Servico.Discriminacao));
  valor(tcDe2, "ValorCargaTributaria", 1, 15, 0, n.Servico.ValorCargaTributaria);
  valor(tcDe4, "PercentualCargaTributaria", 1, 5, 0, n.Servico.PercentualCargaTributaria);
  texto("FonteCargaTributaria", 1, 10, 0, n.Servico.FonteCargaTributaria);
  texto("CodigoCEI", 1, 12, 0, n.ConstrucaoCivil.nCei);
  texto("MatriculaObra", 1, 12, 0, n.ConstrucaoCivil.nMatri);
  using TT = TTipoTributacaoRPS;
  const TT tt = n.TipoTributacaoRPS;
  if ((tt != TT::ttTribnoMun && tt != TT::ttTribnoMunIsento && tt != TT::ttTribnoMunImune) || lido("MunicipioPrestacao"))
    texto("MunicipioPrestacao", 1, 7, 0, n.Servico.CodigoMunicipio);
  texto("NumeroEncapsulamento", 1, 12, 0, n.ConstrucaoCivil.nNumeroEncapsulamento);
  valor(tcDe2, "ValorTotalRecebido", 1, 15, 0, n.Servico.ValorTotalRecebido);
  if (Versao2())
    valor(tcDe2,
          (v.ValorServicos > 0 && !lido("ValorFinalCobrado")) || lido("ValorInicialCobrado") ? "ValorInicialCobrado"
                                                                                              : "ValorFinalCobrado",
          1, 15, 1, v.ValorServicos);
  valor(tcDe2, "ValorMulta", 1, 15, 0, v.ValorMulta);
  valor(tcDe2, "ValorJuros", 1, 15, 0, v.ValorJuros);
  if (Versao2()) {
    valor(tcDe2, "ValorIPI", 1, 15, 1, v.ValorIPI);
    texto("ExigibilidadeSuspensa", 1, 1, 1,
          n.Servico.ExigibilidadeISS == TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo ? "1" : "0");
    texto("PagamentoParceladoAntecipado", 1, 1, 1, TextoDoGrupoLido("PagamentoParceladoAntecipado", "0"));
  }
  texto("NCM", 1, 15, 0, n.Servico.CodigoNCM);
  if (Versao2()) {
    texto("NBS", 1, 15, 1, n.Servico.CodigoNBS);
    if (!n.Servico.CodigoMunicipio.empty())
      texto("cLocPrestacao", 7, 7, 1, n.Servico.CodigoMunicipio);
    else
      texto("cPaisPrestacao", 2, 2, 1, CodPaisToSiglaISO(n.Servico.CodigoPais));
    const TIBSCBSDPS& ibs = n.IBSCBS;
    if (!ibs.dest.xNome.empty() || !ibs.imovel.cCIB.empty() || !ibs.imovel.ender.CEP.empty() ||
        !ibs.imovel.ender.endExt.cEndPost.empty() || ibs.valores.trib.gIBSCBS.CST != TCSTIBSCBS::cstNenhum)
      raiz->AppendChild(GerarIBSCBS(ibs));
  }
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarChaveRPS() {
  const TNFSe& n = *NFSe;
  TNoXml no = CreateElement("ChaveRPS");
  no->AppendChild(AddNode(tcStr, "#1", "InscricaoPrestador", 1, 11, 1,
                          n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "Inscrição Municipal"));
  no->AppendChild(AddNode(tcStr, "#1", "SerieRPS", 1, 5, 1, n.IdentificacaoRps.Serie, "Serie do RPS"));
  no->AppendChild(AddNode(tcStr, "#1", "NumeroRPS", 1, 12, 1, n.IdentificacaoRps.Numero, "Numero do RPS"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarGrupoCPFCNPJ(const std::string& Nome, const std::string& Documento) {
  const std::string digitos = OnlyNumbers(Documento);
  if (digitos.empty()) return nullptr;
  TNoXml no = CreateElement(Nome);
  no->AppendChild(AddNodeCNPJCPF("#1", "#1", digitos));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarEnderecoTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  TNoXml no = CreateElement("EnderecoTomador");
  no->AppendChild(AddNode(tcStr, "#1", "TipoLogradouro", 1, 10, 0, e.TipoLogradouro));
  no->AppendChild(AddNode(tcStr, "#1", "Logradouro", 1, 50, 0, e.Endereco));
  no->AppendChild(AddNode(tcStr, "#1", "NumeroEndereco", 1, 9, 0, e.Numero));
  no->AppendChild(AddNode(tcStr, "#1", "ComplementoEndereco", 1, 30, 0, e.Complemento));
  no->AppendChild(AddNode(tcStr, "#1", "Bairro", 1, 50, 0, e.Bairro));
  no->AppendChild(AddNode(tcStr, "#1", "Cidade", 1, 10, 0, e.CodigoMunicipio));
  no->AppendChild(AddNode(tcStr, "#1", "UF", 1, 2, 0, e.UF));
  no->AppendChild(AddNode(tcStr, "#1", "CEP", 1, 8, 0, OnlyNumbers(e.CEP)));
  return no;
}

}  // namespace tarvo::nfse
