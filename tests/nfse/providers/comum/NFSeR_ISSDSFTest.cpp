// The DSF reader: a "Nota" as the service returns it and an RPS as the writer writes it.

#include <gtest/gtest.h>

#include <functional>

#include "dfe/base/DateTime.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/DSFTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Every test starts with a fresh component whose provider is the DSF one. Classe is a static
// member, set before the component exists, and the value stays set after the test has ended.
struct LeitorDSFTest : ::testing::Test {
  std::unique_ptr<TComponenteProprioLinha> C;
  void SetUp() override {
    TComponenteProprioLinha::Classe = TClasseProprio::TZUReNFSeProviderISSDSF;
    C = TZUReDFe::Criar<TComponenteProprioLinha>();
    C->SetProvider();
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use C->P()
    // without looking at the provider again.
    ASSERT_NE(C->Provider(), nullptr);
  }
  // Reads into the note the caller hands in and does not clear it first, so values set beforehand
  // show what the reader leaves alone. A failed read is recorded but does not stop the test.
  TtpXML Ler(const std::string& xml, TNFSe& n) {
    // Starting from txmlRPS means that a returned txmlNFSe can only have been set by LerXML.
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado;
    EXPECT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
    return tipo;
  }
};

// A returned note: the DSF "Nota" with the children given in place of the service part.
std::string Nota(const std::string& servico, const std::string& numero = "<NumeroNota>321</NumeroNota>") {
  // numero is a whole element, not just digits, so a case can replace NumeroNota by NumeroNFe.
  // servico goes between the taker's city and DescricaoRPS; an empty string gives a note without
  // any service part.
  return "<Nota>" + numero +
         "<DataProcessamento>2024-03-06T09:15:00</DataProcessamento><NumeroLote>7105</NumeroLote>"
         "<CodigoVerificacao>AB12CD34</CodigoVerificacao><Assinatura>x</Assinatura>"
         "<InscricaoMunicipalPrestador>123456</InscricaoMunicipalPrestador>"
         "<RazaoSocialPrestador>Prestadora</RazaoSocialPrestador><TipoRPS>RPS</TipoRPS><SerieRPS>NF</SerieRPS>"
         "<NumeroRPS>15</NumeroRPS><DataEmissaoRPS>2024-03-05T10:30:00</DataEmissaoRPS>"
         "<SituacaoRPS>N</SituacaoRPS><SeriePrestacao>99</SeriePrestacao>"
         "<InscricaoMunicipalTomador>0</InscricaoMunicipalTomador><CPFCNPJTomador>98765432000110</CPFCNPJTomador>"
         "<RazaoSocialTomador>Tomador</RazaoSocialTomador><CidadeTomador>6291</CidadeTomador>"
         "<CidadeTomadorDescricao>CAMPINAS</CidadeTomadorDescricao>" +
         servico + "<DescricaoRPS>Linha 1&lt;br &gt;Linha 2</DescricaoRPS>"
                   "<URLNotaFiscal>https://nfse.example/nota?n=321&amp;c=AB12CD34</URLNotaFiscal></Nota>";
}

// The rate is fixed at 5 and the federal taxes at 1.00 + 2.00 + 0 + 0 + 0, so the retentions add
// up to 3. The default city 6291 is the one the tests expect back as 3509502.
std::string Atividade(const std::string& operacao, const std::string& tributacao, const std::string& recolhimento,
                      const std::string& municipio = "6291") {
  return "<CodigoAtividade>620150100</CodigoAtividade><AliquotaAtividade>5</AliquotaAtividade>"
         "<TipoRecolhimento>" + recolhimento + "</TipoRecolhimento><MunicipioPrestacao>" + municipio +
         "</MunicipioPrestacao><Operacao>" + operacao + "</Operacao><Tributacao>" + tributacao +
         "</Tributacao><ValorPIS>1.00</ValorPIS><ValorCOFINS>2.00</ValorCOFINS><ValorINSS>0</ValorINSS>"
         "<ValorIR>0</ValorIR><ValorCSLL>0</ValorCSLL>";
}

// Two items of 100.00 make a service total of 200. The second one alone carries Tributavel, with
// N.
const std::string kDoisItens =
    "<Itens><Item><DiscriminacaoServico>A</DiscriminacaoServico><Quantidade>1</Quantidade>"
    "<ValorUnitario>100</ValorUnitario><ValorTotal>100.00</ValorTotal></Item><Item>"
    "<DiscriminacaoServico>B</DiscriminacaoServico><Quantidade>1</Quantidade><ValorUnitario>100</ValorUnitario>"
    "<ValorTotal>100.00</ValorTotal><Tributavel>N</Tributavel></Item></Itens>";

// Follows one note through all its derived amounts. Recolhimento "R" is what makes the ISS count
// as withheld; with "A" the same figures leave nothing withheld, as a case of the next test shows.
TEST_F(LeitorDSFTest, NotaDevolvida) {
  TNFSe n;
  // The XML names no city for the provider, so it is given beforehand. Here it equals the service
  // city and the nature is no1; the case with city 7107 gives no2.
  n.Prestador.Endereco.CodigoMunicipio = "3509502";
  ASSERT_EQ(Ler(Nota(Atividade("A", "T", "R") + kDoisItens), n), TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.NumeroLote, "7105");
  EXPECT_EQ(n.CodigoVerificacao, "AB12CD34");
  // The issue date comes from DataProcessamento and keeps its time, while the RPS date below loses
  // the 10:30 that its element states.
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2024, 3, 6, 9, 15, 0));
  EXPECT_EQ(n.DataEmissaoRps, EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "3509502");
  EXPECT_EQ(n.Servico.CodigoMunicipio, "3509502");
  EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::no1);
  // Neither this total nor the ISS is in the XML: 100 + 100 = 200, and 5% of 200 is 10.
  EXPECT_EQ(n.Servico.Valores.ValorServicos, 200);
  EXPECT_EQ(n.Servico.Valores.ValorIss, 10);
  EXPECT_EQ(n.Servico.Valores.ValorIssRetido, 10);
  EXPECT_EQ(n.Servico.Valores.RetencoesFederais, 3);
  // 200 less the federal 3 and the withheld ISS of 10 leaves 187.
  EXPECT_EQ(n.Servico.Valores.ValorLiquidoNfse, 187);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(n.Servico.ItemServico.Items(1)->Tributavel, TnfseSimNao::snNao);
  // The escaped text decodes to "<br >", with the blank before the bracket, and the reader turns
  // it into a CR LF pair.
  EXPECT_EQ(n.OutrasInformacoes, "Linha 1\r\nLinha 2");
  EXPECT_EQ(n.Link, "https://nfse.example/nota?n=321&c=AB12CD34");
}

// Each case has its own XML and its own check, but all are read into a note preset in the same way
// by the loop at the end. A new case can therefore test both what is read and what is left
// untouched.
TEST_F(LeitorDSFTest, CasosDaNota) {
  const struct {
    const char* Nome;
    std::string Xml;
    std::function<void(const TNFSe&)> Conferir;
  } casos[] = {
      {"só NumeroNFe", Nota("", "<NumeroNFe>77</NumeroNFe>"),
       [](const TNFSe& n) { EXPECT_EQ(n.Numero, "77"); }},
      {"sem CodigoAtividade: o serviço fica como estava", Nota(""),
       [](const TNFSe& n) {
         // "antigo" and 3 are the presets of the loop; they survive because a note without
         // CodigoAtividade does not touch them.
         EXPECT_EQ(n.Servico.CodigoCnae, "antigo");
         EXPECT_EQ(n.Servico.Valores.Aliquota, 3);
       }},
      {"operação A fora do município", Nota(Atividade("A", "T", "A", "7107")),
       [](const TNFSe& n) { EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::no2); }},
      {"exigibilidade suspensa", Nota(Atividade("C", "K", "A")),
       [](const TNFSe& n) { EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::no5); }},
      {"isenta", Nota(Atividade("C", "C", "A")),
       [](const TNFSe& n) { EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::no3); }},
      {"a recolher: nada retido", Nota(Atividade("A", "T", "A") + kDoisItens),
       [](const TNFSe& n) {
         // The ISS is still worked out as 5% of 200. "A" in place of "R" changes the withheld part
         // alone.
         EXPECT_EQ(n.Servico.Valores.ValorIss, 10);
         EXPECT_EQ(n.Servico.Valores.ValorIssRetido, 0);
         EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
       }},
      {"recolhimento vazio: não retido", Nota(Atividade("A", "T", "") + kDoisItens),
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal); }},
      {"ISS devolvido é mantido", Nota(Atividade("A", "T", "R") + "<ValorISS>7.50</ValorISS>" + kDoisItens),
       [](const TNFSe& n) {
         // The returned 7.50 wins over the 10 that rate and items would give, and with "R" the
         // withheld amount follows it.
         EXPECT_EQ(n.Servico.Valores.ValorIss, 7.5);
         EXPECT_EQ(n.Servico.Valores.ValorIssRetido, 7.5);
       }},
      {"deduções nos dois textos da subempreitada",
       Nota("<Deducoes><Deducao><DeducaoPor>Valor</DeducaoPor><TipoDeducao>Despesas com Subempreitada</TipoDeducao>"
            "<PercentualDeduzir>0</PercentualDeduzir><ValorDeduzir>10.00</ValorDeduzir></Deducao><Deducao>"
            "<DeducaoPor>Percentual</DeducaoPor><TipoDeducao>Despesas com Sub-empreitada</TipoDeducao>"
            "<PercentualDeduzir>5</PercentualDeduzir><ValorDeduzir>2.50</ValorDeduzir></Deducao></Deducoes>"),
       [](const TNFSe& n) {
         // The loop put one deduction of 4 in the note before reading, so a count of 2 also proves
         // that the old entry was dropped.
         ASSERT_EQ(n.Servico.Deducao.Count(), 2);
         EXPECT_EQ(n.Servico.Deducao.Items(0)->TipoDeducao, TTipoDeducao::tdSubEmpreitada);
         EXPECT_EQ(n.Servico.Deducao.Items(1)->TipoDeducao, TTipoDeducao::tdSubEmpreitada);
         EXPECT_EQ(n.Servico.Deducao.Items(0)->DeducaoPor, TDeducaoPor::dpValor);
         // 10.00 + 2.50 from the two ValorDeduzir elements; the 5 in PercentualDeduzir plays no
         // part in the sum, nor does the preset 4.
         EXPECT_EQ(n.Servico.Valores.ValorDeducoes, 12.5);
       }},
      {"Deducoes vazio: o valor das deduções fica", Nota("<Deducoes></Deducoes>"),
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.Valores.ValorDeducoes, 4); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TNFSe n;
    n.Prestador.Endereco.CodigoMunicipio = "3509502";
    n.Servico.CodigoCnae = "antigo";
    n.Servico.Valores.Aliquota = 3;
    n.Servico.Deducao.New()->ValorDeduzir = 4;
    // Set apart from the list entry above, since the case with an empty Deducoes group checks that
    // this total stays 4.
    n.Servico.Valores.ValorDeducoes = 4;
    EXPECT_EQ(Ler(caso.Xml, n), TtpXML::txmlNFSe);
    caso.Conferir(n);
  }
}

// An RPS that states no situation nor collection type is a normal one, to be paid by the
// provider.
TEST_F(LeitorDSFTest, RpsSemSituacaoNemRecolhimento) {
  TNFSe n;
  // The root RPS instead of Nota makes the reader report txmlRPS. Both elements under test are
  // present but empty, which is not the same input as leaving them out.
  ASSERT_EQ(Ler("<RPS Id=\"Rps_15\"><NumeroRPS>15</NumeroRPS><SituacaoRPS></SituacaoRPS>"
                "<TipoRecolhimento></TipoRecolhimento><AliquotaAtividade>2.5000</AliquotaAtividade></RPS>",
                n),
            TtpXML::txmlRPS);
  EXPECT_EQ(n.StatusRps, TStatusRPS::srNormal);
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(n.Servico.Valores.Aliquota, 2.5);
}

// What the writer produces must come back through the reader. The test adds withheld ISS, a
// cancelled status with its reason and one deduction to the note of NovaNotaDSF; the other
// expected values come from that note.
TEST_F(LeitorDSFTest, EscritorELeitor) {
  TNotasFiscais& notas = C->NotasFiscais();
  NovaNotaDSF(notas);
  TNFSe& original = notas.Items(0)->NFSe();
  original.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
  original.StatusRps = TStatusRPS::srCancelado;
  original.MotivoCancelamento = "Erro";
  TDeducaoCollectionItem& d = *original.Servico.Deducao.New();
  d.DeducaoPor = TDeducaoPor::dpValor;
  d.TipoDeducao = TTipoDeducao::tdSubEmpreitada;
  d.ValorDeduzir = 20;
  std::string xml, alertas;
  // A fatal check, because the rest of the test reads the text written here.
  ASSERT_TRUE(C->P().GerarXml(original, xml, alertas));
  TNFSe n;
  ASSERT_EQ(Ler(xml, n), TtpXML::txmlRPS);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "NF");
  EXPECT_EQ(n.DataEmissaoRps, original.DataEmissaoRps);
  EXPECT_EQ(n.StatusRps, TStatusRPS::srCancelado);
  EXPECT_EQ(n.MotivoCancelamento, "Erro");
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_EQ(n.Servico.Valores.Aliquota, 5);
  EXPECT_EQ(n.Servico.Valores.ValorPis, 1.5);
  EXPECT_EQ(n.Servico.Valores.ValorServicos, 150.5);
  // The single deduction of 20 makes up the whole total.
  EXPECT_EQ(n.Servico.Valores.ValorDeducoes, 20);
  ASSERT_EQ(n.Servico.Deducao.Count(), 1);
  EXPECT_EQ(n.Servico.Deducao.Items(0)->TipoDeducao, TTipoDeducao::tdSubEmpreitada);
  EXPECT_EQ(n.Servico.Tributacao, TTributacao::ttTributavel);
  EXPECT_EQ(n.Servico.Operacao, TOperacao::toSemDeducao);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "98765432000110");
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "3509502");
  EXPECT_EQ(n.Tomador.Contato.Telefone, "19987654321");
  EXPECT_EQ(n.Servico.CodigoMunicipio, "3509502");
  EXPECT_EQ(n.OutrasInformacoes, "Primeira linha\r\nSegunda linha");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(n.Servico.ItemServico.Items(1)->ValorTotal, 50.5);
}

TEST_F(LeitorDSFTest, TextoVazio) {
  TNFSe n;
  TtpXML tipo;
  std::string tratado;
  // Written with try and catch rather than EXPECT_THROW so that the message can be compared too.
  // ADD_FAILURE marks the case where LerXML returns normally.
  try {
    C->P().LerXML("", n, tipo, tratado);
    ADD_FAILURE() << "nada foi levantado";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Arquivo xml não carregado.");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
