#pragma once

// The notes and the provider settings the ABRASF 2.x writer and reader tests share.

#include <span>

#include "dfe/base/DateTime.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/PartesDaNotaCompleta.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"

namespace tarvo::nfse::teste {

inline constexpr const char* kNamespaceAbrasf2 = "http://www.abrasf.org.br/nfse.xsd";

// A provider of the family as a 2.04 city on the general schema speaks: Id attribute "Id",
// line break "|", the schema's namespace.
struct TProvedorAbrasf2 : TProvedorDeTeste {
  TProvedorAbrasf2() {
    Provedor->ConfigGeral().Identificador = "Id";
    Provedor->ConfigGeral().QuebradeLinha = "|";
    Provedor->ConfigMsgDados().XmlRps.xmlns = kNamespaceAbrasf2;
  }
};

// What a provider on the general 2.04 schema changes in the family's layout: the taker's tag,
// and the service code of the national classification with the description and the city
// after it.
inline std::span<const TAjusteAbrasf2> AjustesSchema204() {
  using L = TLeiauteAbrasf2;
  static constexpr TAjusteAbrasf2 ajustes[] = {
      {&L::TagTomador, "TomadorServico"}, {&L::NrOcorrCodigoNBS, 0},    {&L::NrOcorrDiscriminacao_1, -1},
      {&L::NrOcorrDiscriminacao_2, 1},    {&L::NrOcorrCodigoMunic_1, -1}, {&L::NrOcorrCodigoMunic_2, 1},
  };
  return ajustes;
}

// Every group of the layout filled.
inline TNFSe NotaCompletaAbrasf2() {
  TNFSe n;
  n.IdentificacaoRps.Numero = "1234";
  n.IdentificacaoRps.Serie = "A1";
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.Competencia = EncodeDate(2026, 3, 1);
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresaMunicipal;
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.IncentivadorCultural = TnfseSimNao::snNao;
  n.StatusRps = TStatusRPS::srNormal;
  n.RpsSubstituido.Numero = "77";
  n.RpsSubstituido.Serie = "B";
  TValores& v = n.Servico.Valores;
  v.ValorServicos = 1000;
  v.ValorDeducoes = 10;
  v.ValorPis = 6.5;
  v.ValorCofins = 30;
  v.ValorInss = 11;
  v.ValorIr = 15;
  v.ValorCsll = 10;
  v.OutrasRetencoes = 2;
  v.ValorIss = 50;
  v.Aliquota = 5;
  v.DescontoIncondicionado = 3;
  v.DescontoCondicionado = 4;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  TDadosServico& s = n.Servico;
  s.ResponsavelRetencao = TnfseResponsavelRetencao::rtTomador;
  s.ItemListaServico = "1701";
  s.CodigoCnae = "6201-5/00";
  s.CodigoTributacaoMunicipio = "170101";
  s.CodigoNBS = "1.1506.10";
  s.Discriminacao = "Consultoria;Suporte & manutencao";
  s.CodigoMunicipio = "3550308";
  s.CodigoPais = 1058;
  s.ExigibilidadeISS = TnfseExigibilidadeISS::exiExigivel;
  s.MunicipioIncidencia = 3550308;
  s.NumeroProcesso = "PROC-9";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  PreencherTomadorEIntermediario(n);
  n.Intermediario.CodigoMunicipio = "3304557";
  n.ConstrucaoCivil.CodigoObra = "OBRA1";
  n.ConstrucaoCivil.Art = "ART1";
  return n;
}

// Only what the layout requires.
inline TNFSe NotaMinimaAbrasf2() {
  TNFSe n;
  n.IdentificacaoRps.Numero = "1";
  n.IdentificacaoRps.Serie = "U";
  n.DataEmissao = EncodeDate(2026, 1, 2);
  n.Competencia = EncodeDate(2026, 1, 2);
  n.Servico.Valores.ValorServicos = 100;
  n.Servico.ItemListaServico = "101";
  n.Servico.Discriminacao = "Servico";
  n.Servico.CodigoMunicipio = "3550308";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  return n;
}

// One deduction of the 2.04 layout: a municipal NFS-e of a CNPJ supplier.
inline TDeducaoDeclaracaoCollectionItem& NovaDeducaoAbrasf2(TNFSe& n) {
  TDeducaoDeclaracaoCollectionItem& d = *n.DeducaoDeclaracao.New();
  d.TipoDeducao = 2;
  d.DescricaoDeducao = "Mao de obra";
  d.IdentificacaoDocumentoDeducao.IdentificacaoNfse = {"3550308", "9876", "AB12CD"};
  d.DadosFornecedor.CpfCnpj = "06157250000116";
  d.DataEmissao = EncodeDate(2026, 2, 20);
  d.ValorDedutivel = 40;
  d.ValorUtilizadoDeducao = 12.5;
  return d;
}
// The Deducao element NovaDeducaoAbrasf2 writes.
inline constexpr const char* kDeducaoAbrasf2 =
    "<Deducao><TipoDeducao>2</TipoDeducao><DescricaoDeducao>Mao de obra</DescricaoDeducao>"
    "<IdentificacaoDocumentoDeducao><IdentificacaoNfse><CodigoMunicipioGerador>3550308</CodigoMunicipioGerador>"
    "<NumeroNfse>9876</NumeroNfse><CodigoVerificacao>AB12CD</CodigoVerificacao></IdentificacaoNfse>"
    "</IdentificacaoDocumentoDeducao><DadosFornecedor><IdentificacaoFornecedor><CpfCnpj><Cnpj>06157250000116</Cnpj>"
    "</CpfCnpj></IdentificacaoFornecedor></DadosFornecedor><DataEmissao>2026-02-20</DataEmissao>"
    "<ValorDedutivel>40.00</ValorDedutivel><ValorUtilizadoDeducao>12.50</ValorUtilizadoDeducao></Deducao>";

}  // namespace tarvo::nfse::teste
