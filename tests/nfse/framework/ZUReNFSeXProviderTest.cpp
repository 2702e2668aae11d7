/*
 * Checks the conversions of the provider base class: code text to enum value, enum value to code,
 * and enum value to description. Each test in the fixture calls the provider directly, with no
 * city selected and no operation run, so only the conversion tables are exercised. Reading reports
 * its success through a flag passed by reference, while writing and describing signal a value
 * without a row by an empty string. A separate test, outside the fixture, covers construction
 * without a component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dfe/enums/ZUReDFeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse::teste {

namespace {

class ProvedorBase : public ::testing::Test {
protected:
  // Declared before the provider because members are built in order: `p` takes this pointer in its
  // initialiser. Destruction runs the other way, so the provider goes before the component it
  // points to.
  std::unique_ptr<TZUReNFSeX> componente = TZUReDFe::Criar<TZUReNFSeX>();
  TZUReNFSeXProvider p{componente.get()};
};

// The constructor itself has to throw, since nothing else is called on the object. If it returned,
// `FAIL()` would record the failure and leave the test. The message is compared byte for byte,
// accents included.
TEST(TZUReNFSeXProviderSemDono, RaisesWithoutAComponent) {
  try {
    TZUReNFSeXProvider p(nullptr);
    FAIL() << "no exception";
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(), "Componente ZUReNFSeX não informado");
  }
}

// Reading: the first row whose code equals the text (letter case aside); none gives ok false
// and the table's first value.
TEST_F(ProvedorBase, ReadingCodes) {
  // One flag serves all the calls, so each check on it speaks of the call just before it.
  bool ok = false;
  // Empty text is a real code here: it has its own row and gives `ok` true. "3" has no row, so it
  // falls back to `snSim` with `ok` false.
  EXPECT_EQ(p.StrToSimNao(ok, ""), TnfseSimNao::snNao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToSimNao(ok, "3"), TnfseSimNao::snSim);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, ""), TnfseResponsavelRetencao::rtPrestador);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, "2"), TnfseResponsavelRetencao::rtIntermediario);
  // The reverse of the yes/no table: "0" is a row of its own, while empty text has none and falls
  // back to `trRPS`.
  EXPECT_EQ(p.StrToTipoRPS(ok, "0"), TTipoRPS::trNone);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToTipoRPS(ok, ""), TTipoRPS::trRPS);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToSituacaoTrib(ok, "TT"), TSituacaoTrib::tsTibutadaNoTomador);
  EXPECT_TRUE(ok);
  // Lower-case "m" must find `ttMEI`; "valor" and "p" below test the same tolerance for letter
  // case.
  EXPECT_EQ(p.StrToTributacao(ok, "m"), TTributacao::ttMEI);
  EXPECT_EQ(p.StrToTipoDeducao(ok, "3"), TTipoDeducao::tdPercentual);
  EXPECT_EQ(p.StrToDeducaoPor(ok, "valor"), TDeducaoPor::dpValor);
  EXPECT_EQ(p.StrToCondicaoPag(ok, "4"), TnfseCondicaoPagamento::cpCartaoDebito);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "14"), TnfseRegimeEspecialTributacao::retOutros);
  // "14" is a known code but "15" has no row, so the result is the fallback `retNenhum` and the
  // flag drops to false.
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "15"), TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToSituacaoLoteRps(ok, "4"), TSituacaoLoteRps::sLoteProcessadoSucesso);
  EXPECT_EQ(p.StrToExigibilidadeISS(ok, "8"), TnfseExigibilidadeISS::exiISSFixo);
  EXPECT_EQ(p.StrToTipoPessoa(ok, "5"), TTipoPessoa::tpPJforaPais);
  EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, "p"), TTipoTributacaoRPS::ttExpServicos);
  EXPECT_EQ(p.StrToStatusRPS(ok, "2"), TStatusRPS::srCancelado);
  EXPECT_EQ(p.StrToSimNaoOpc(ok, ""), TnfseSimNaoOpc::snoNenhum);
  EXPECT_EQ(p.StrToSituacaoTributaria(ok, "3"), TnfseSituacaoTributaria::stSubstituicao);
}

// Writing: the code of the value, empty for a value without a row.
TEST_F(ProvedorBase, WritingCodes) {
  // All conversions run while this array is being initialised; the loop below only compares the
  // stored results.
  const struct {
    std::string Obtido;
    const char* Esperado;
  } casos[] = {
      {p.TipoDeducaoToStr(TTipoDeducao::tdPercentual), "3"},
      {p.TipoDeducaoToStr(TTipoDeducao::tdSubEmpreitada), ""},
      {p.CondicaoPagToStr(TnfseCondicaoPagamento::cpCartaoCredito), "5"},
      {p.CondicaoPagToStr(TnfseCondicaoPagamento::cpPIX), ""},
      {p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retOutros), "14"},
      {p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retFixo), ""},
      {p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retMicroempresaMunicipal), "1"},
      {p.ResponsavelRetencaoToStr(TnfseResponsavelRetencao::rtNenhum), ""},
      {p.ResponsavelRetencaoToStr(TnfseResponsavelRetencao::rtIntermediario), "2"},
      {p.SimNaoToStr(TnfseSimNao::snNao), "2"},
      {p.SituacaoLoteRpsToStr(TSituacaoLoteRps::sLoteImportado), ""},
      {p.SituacaoTribToStr(TSituacaoTrib::tsImune), "im"},
      {p.SituacaoTribToStr(TSituacaoTrib::tsFixo), ""},
      {p.TributacaoToStr(TTributacao::ttTributavelSN), "H"},
      {p.TipoTributacaoRPSToStr(TTipoTributacaoRPS::ttRetidonoMun), ""},
      {p.TipoRPSToStr(TTipoRPS::trNone), "0"},
      {p.ExigibilidadeISSToStr(TnfseExigibilidadeISS::exiImunidade), "5"},
      {p.TipoPessoaToStr(TTipoPessoa::tpPF), "2"},
      {p.DeducaoPorToStr(TDeducaoPor::dpPercentual), "Percentual"},
      {p.StatusRPSToStr(TStatusRPS::srNormal), "1"},
      {p.SimNaoOpcToStr(TnfseSimNaoOpc::snoNenhum), ""},
      {p.SituacaoTributariaToStr(TnfseSituacaoTributaria::stRetidoForaMunicipio), ""},
  };
  // `EXPECT_EQ` does not stop at a mismatch, so one run reports all the wrong rows.
  for (const auto& c : casos) EXPECT_EQ(c.Obtido, c.Esperado);
}

TEST_F(ProvedorBase, Descriptions) {
  // The number in a description need not match the member's name: `no52` reads "9 - ..." and
  // `no114` reads "104 - ...". The texts therefore cannot be derived from the enum and have to be
  // listed.
  const struct {
    std::string Obtido;
    const char* Esperado;
  } casos[] = {
      {p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no0), ""},
      {p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::noNenhum), ""},
      {p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no7), ""},
      {p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no1), "1 - Tributação no município"},
      {p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no52), "9 - Tributacao No Municipio Sem Retenção de ISS"},
      {p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no114),
       "104 - ISS devido para origem prestado outro Município"},
      {p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no991),
       "991 - Nota Fiscal de Serviços Avulsa (ISS pago antecipadamente pelo prestador)"},
      {p.SimNaoDescricao(TnfseSimNao::snSim), "Sim"},
      {p.SimNaoDescricao(TnfseSimNao::snNao), "Não"},
      {p.SituacaoLoteRpsToDescr(TSituacaoLoteRps::sLoteProcessadoErro), "Lote Processado com Erro"},
      {p.SituacaoLoteRpsToDescr(TSituacaoLoteRps::sLoteValidado), ""},
      {p.SituacaoTributariaDescricao(TnfseSituacaoTributaria::stNormal), "2 - Nao"},
      {p.ResponsavelRetencaoDescricao(TnfseResponsavelRetencao::rtPrestador), "3 - Prestador"},
      {p.ResponsavelRetencaoDescricao(TnfseResponsavelRetencao::rtNenhum), ""},
      {p.ExigibilidadeISSDescricao(TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo),
       "7 - Suspensa Processo Administrativo"},
      {p.TributacaoDescricao(TTributacao::ttExigibilidadeSusp), "K - Exigibilidade Susp.Dec.J/Proc.A"},
      {p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retEmpresaIndividualRELI),
       "11 - Empresa Individual de Resp. Limitada (EIRELI)"},
      {p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retNenhum), ""},
  };
  for (const auto& c : casos) EXPECT_EQ(c.Obtido, c.Esperado);
  int comTexto = 0;
  // Casting each index to the enum visits all members only while their values run from 0 without
  // gaps.
  for (std::size_t i = 0; i < QuantidadeMembrosNFSe<TnfseNaturezaOperacao>(); ++i)
    if (!p.NaturezaOperacaoDescricao(static_cast<TnfseNaturezaOperacao>(i)).empty()) ++comTexto;
  // Guards the rows not spelled out above: a description lost or added changes the total, even
  // where its text is not compared.
  EXPECT_EQ(comTexto, 62);
}

}  // namespace

}  // namespace tarvo::nfse::teste
