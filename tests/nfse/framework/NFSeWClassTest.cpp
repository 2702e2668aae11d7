/*
 * Tests the base that note writers derive from: line breaks, service codes and rates, formats
 * chosen by the city's parameters, RPS ids, document elements, and the merging of a note's items
 * into one description with summed values. A subclass opens the protected helpers, and the fixture
 * gives each writer a pointer to its note. Results come back in the note, in returned nodes or as
 * text, and doubtful input is reported in ListaDeAlertas while writing goes on. Some settings
 * become fields of the writer when it is made, whereas the line-break text is looked up at each
 * call.
 */
#include "nfse/framework/NFSeWClass.h"

#include <gtest/gtest.h>

#include <string>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/ZUReNFSeException.h"

namespace tarvo::nfse::teste {

namespace {

using F = TFormatoItemListaServico;

// The base with its protected helpers reachable.
class TEscritor : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  using TNFSeWClass::ConsolidarServicos;
  using TNFSeWClass::DefinirIDDeclaracao;
  using TNFSeWClass::DefinirIDRps;
  using TNFSeWClass::GerarCNPJ;
  using TNFSeWClass::GerarCPFCNPJ;
  using TNFSeWClass::IdRps;
  using TNFSeWClass::ComQuebrasDeLinha;
  using TNFSeWClass::ObterNomeMunicipioUF;
};

class EscritorBase : public ::testing::Test {
protected:
  // The writer keeps a bare pointer to the fixture's note; the consolidation tests point it at a
  // note of their own.
  std::unique_ptr<TEscritor> Novo() {
    auto w = TNFSeWClass::Criar<TEscritor>(provedor.get());
    w->NFSe = &nota;
    return w;
  }
  // Takes the node over and frees it on return. A null node becomes "(nada)", so a missing element
  // shows as a failed comparison.
  static std::string Texto(std::unique_ptr<TZUReXmlNode> no) { return no ? no->OuterXml() : "(nada)"; }

  TProvedorDeTeste provedor;
  TNFSe nota;
};

// The model's line-break text and the line breaks a reader restored both become the city's.
TEST_F(EscritorBase, LineBreaksBecomeTheCitys) {
  provedor->ConfigGeral().QuebradeLinha = "|";
  auto w = Novo();
  // A carriage return and line feed together count as one break, so "a\r\nb" gives "a|b" and not
  // "a||b"; either one alone counts as well.
  const std::pair<const char*, const char*> casos[] = {
      {"a;b", "a|b"}, {"a\r\nb", "a|b"}, {"a\nb\rc", "a|b|c"}, {"a;b\r\nc", "a|b|c"}, {"sem quebra", "sem quebra"}};
  for (const auto& [texto, esperado] : casos) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(w->ComQuebrasDeLinha(texto), esperado);
  }
  provedor->ConfigGeral().QuebradeLinha.clear();
  // With no text configured the model's semicolon simply disappears, but real line breaks stay as
  // they were.
  EXPECT_EQ(w->ComQuebrasDeLinha("a;b\r\nc"), "ab\r\nc");
}

// Every digit of the code is kept: the last two are the subitem, the ones before them the item.
TEST(FormatarItemServico, EachFormat) {
  struct Caso {
    const char* codigo;
    const char* com;
    const char* sem;
    const char* comSemZero;
    const char* semSemZero;
  };
  // Short codes are padded on the left to four digits, so "7" is 0007 and prints as 00.07; the
  // reader's NormatizarItemListaServico makes 07.01 of the same text, so the two are not
  // interchangeable. The formats without the left zero drop a single one: 00.07 becomes 0.07, not
  // .07 or 7. Six digits get no point, and text without digits counts as zero.
  const Caso casos[] = {
      {"701", "07.01", "0701", "7.01", "701"},
      {"14.01", "14.01", "1401", "14.01", "1401"},
      {"7", "00.07", "0007", "0.07", "007"},
      {"12345", "123.45", "12345", "123.45", "12345"},
      {"010101", "010101", "010101", "10101", "10101"},
      {"", "00.00", "0000", "0.00", "000"},
      {"ab", "00.00", "0000", "0.00", "000"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(c.codigo, F::filsComFormatacao), c.com);
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(c.codigo, F::filsSemFormatacao), c.sem);
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(c.codigo, F::filsComFormatacaoSemZeroEsquerda), c.comSemZero);
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(c.codigo, F::filsSemFormatacaoSemZeroEsquerda), c.semSemZero);
    // This format hands the text back untouched, even "ab" or an empty code.
    EXPECT_EQ(TNFSeWClass::FormatarItemServico(c.codigo, F::filsNaoSeAplica), c.codigo);
  }
}

// A layout that sends percentages takes the rate as it is (0.5 % stays 0.5); one that sends
// fractions divides by 100, a rate below 1 being a fraction already.
TEST(NormatizarAliquotaEscrita, ByRateConvention) {
  struct Caso {
    double aliquota;
    bool dividir;
    double esperado;
  };
  // 1 is the boundary: it counts as one percent and gives 0.01 when dividing, whereas 0.5 is taken
  // for a fraction and stays 0.5.
  const Caso casos[] = {{0.05, false, 0.05}, {0.05, true, 0.05}, {5, false, 5},   {5, true, 0.05},
                        {0.5, false, 0.5},   {0.5, true, 0.5},   {1, false, 1},   {1, true, 0.01},
                        {0, true, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.aliquota) + (c.dividir ? " dividir" : ""));
    EXPECT_DOUBLE_EQ(TNFSeWClass::NormatizarAliquota(c.aliquota, c.dividir), c.esperado);
  }
}

// The city's parameters choose the code format and the rate convention; a later key wins.
TEST(ConfiguracaoDoEscritor, ParametersOfTheCity) {
  struct Caso {
    const char* params;
    F formato;
    TZUReTipoCampo aliquota;
    bool dividir;
  };
  // Keys are separated by a bar. In the row with two format keys, FormatarItemServicoNaoSeAplica
  // stands first and still decides, so precedence does not come from the place in the text.
  const Caso casos[] = {
      {"", F::filsComFormatacao, TZUReTipoCampo::tcDe4, false},
      {"NaoFormatarItemServico:", F::filsSemFormatacao, TZUReTipoCampo::tcDe4, false},
      {"NaoFormatarItemServicoSemZeroEsquerda:", F::filsSemFormatacaoSemZeroEsquerda, TZUReTipoCampo::tcDe4, false},
      {"FormatarItemServicoSemZeroEsquerda:", F::filsComFormatacaoSemZeroEsquerda, TZUReTipoCampo::tcDe4, false},
      {"FormatarItemServicoNaoSeAplica:|NaoFormatarItemServico:", F::filsNaoSeAplica, TZUReTipoCampo::tcDe4, false},
      {"Aliquota2Casas:|Dividir100:", F::filsComFormatacao, TZUReTipoCampo::tcDe2, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.params);
    TProvedorDeTeste p;
    // The parameters must be in place before the writer is made, because the formats are already
    // in its fields when Criar returns.
    p->ConfigGeral().Params().SetAsString(c.params);
    auto w = TNFSeWClass::Criar<TEscritor>(p.get());
    EXPECT_EQ(w->FormatoItemListaServico, c.formato);
    EXPECT_EQ(w->FormatoAliq, c.aliquota);
    EXPECT_EQ(w->DivAliq100, c.dividir);
    // These defaults hold in every row, whatever the parameters say.
    EXPECT_EQ(w->FormatoDiscriminacao, TFormatoDiscriminacao::fdNenhum);
    EXPECT_EQ(w->NrOcorrindDest, 1);
    EXPECT_EQ(w->NrOcorrcCredPres, 0);
    EXPECT_TRUE(w->Opcoes().AjustarTagNro);
    EXPECT_EQ(w->Opcoes().GerarTagAssinatura, TZUReTagAssinatura::taSempre);
  }
}

// Each way a layout names its RPS, for a number written with punctuation and a series.
TEST_F(EscritorBase, RpsIdByComposition) {
  using enum TComposicaoIdRps;
  nota.IdentificacaoRps.Numero = "00.123";
  nota.IdentificacaoRps.Serie = "A1";
  nota.IdentificacaoRps.Tipo = TTipoRPS::trNFConjugada;
  struct Caso {
    const char* prefixo;
    TComposicaoIdRps composicao;
    const char* esperado;
  };
  // The digits keep their leading zeros: "00.123" gives 00123. In "rps00123A12" the tail is the
  // series A1 followed by 2 for the RPS type, not a series A12. Only cirNumeroSerie keeps the
  // number's punctuation.
  const Caso casos[] = {
      {"Rps_", cirDigitosSerie, "Rps_00123A1"},
      {"rps", cirNumeroSerie, "rps00.123A1"},
      {"rps", cirDigitosSerieTipo, "rps00123A12"},
      {"rps", cirDigitos, "rps00123"},
      {"", cirDigitosSerie, "00123A1"},
  };
  auto w = Novo();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    EXPECT_EQ(w->IdRps(c.prefixo, c.composicao), c.esperado);
  }
}

TEST_F(EscritorBase, IdsAndFileName) {
  nota.IdentificacaoRps.Numero = "00.123";
  nota.IdentificacaoRps.Serie = "A1";
  auto w = Novo();
  w->DefinirIDRps();
  EXPECT_EQ(nota.InfID.ID, "Rps_00123A1");
  EXPECT_EQ(w->ObterNomeArquivo(), "001231.xml");
  // Writes to the same InfID.ID as DefinirIDRps, so whichever of the two is called last decides
  // the note's id.
  w->DefinirIDDeclaracao();
  EXPECT_EQ(nota.InfID.ID, "Dec_00123A1");
  EXPECT_EQ(w->ConteudoTxt(), "");
  w->LinhasTxt() = {"a", "b"};
  // Each line is ended, the last one included, while an empty list gives an empty text.
  EXPECT_EQ(w->ConteudoTxt(), "a\r\nb\r\n");
}

TEST_F(EscritorBase, TheBaseWritesNothing) {
  auto w = Novo();
  try {
    w->GerarXml();
    FAIL() << "no exception";
  } catch (const EZUReNFSeException& e) {
    // TEscritor does not override GerarXml, and the base's error carries the name of the derived
    // class.
    EXPECT_STREQ(e.what(), "TEscritor.GerarXml, não implementado");
  }
}

TEST_F(EscritorBase, DocumentElements) {
  auto w = Novo();
  // Punctuation is stripped first, and the number of digits then picks the element: 11 give Cpf
  // and 14 give Cnpj.
  EXPECT_EQ(Texto(w->GerarCPFCNPJ("123.456.789-09")), "<CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>");
  EXPECT_EQ(Texto(w->GerarCPFCNPJ("11.222.333/0001-81")), "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>");
  EXPECT_EQ(Texto(w->GerarCNPJ("11.222.333/0001-81")), "<Cnpj>11222333000181</Cnpj>");
  // An issuer identified by CPF.
  EXPECT_EQ(Texto(w->GerarCNPJ("123.456.789-09")), "<Cpf>12345678909</Cpf>");
  EXPECT_TRUE(w->ListaDeAlertas.empty());
  // An empty document is still written, as an empty Cpf, and leaves an alert in the writer instead
  // of raising an exception.
  EXPECT_EQ(Texto(w->GerarCPFCNPJ("")), "<CpfCnpj><Cpf></Cpf></CpfCnpj>");
  // Stops the test here if the list is empty, since the next line indexes it.
  ASSERT_EQ(w->ListaDeAlertas.size(), 1u);
  EXPECT_NE(w->ListaDeAlertas[0].find("Nenhum valor informado"), std::string::npos);
}

TEST_F(EscritorBase, CityNameFromTheTable) {
  TZUReIniFile ini;
  ini.SetStrings({"[3550308]", "Nome=São Paulo", "UF=SP"});
  auto w = Novo();
  w->IniParams = &ini;
  std::string uf;
  EXPECT_EQ(w->ObterNomeMunicipioUF(3550308, uf), "São Paulo");
  EXPECT_EQ(uf, "SP");
  // uf still holds "SP", so the check after this one shows that a code missing from the table
  // clears it.
  EXPECT_EQ(w->ObterNomeMunicipioUF(1234567, uf), "");
  EXPECT_EQ(uf, "");
}

// Builds an item whose values agree with each other and carry no discount. The rate is a
// percentage: 1.5 units at 20.1 and 5 % give a total and base of 30.15 and an ISS of 1.5075.
TItemServicoCollectionItem Item(const char* descricao, const char* codigo, double quantidade, double unitario,
                                double aliquota) {
  TItemServicoCollectionItem i;
  i.Descricao = descricao;
  i.ItemListaServico = codigo;
  i.Quantidade = quantidade;
  i.ValorUnitario = unitario;
  i.ValorTotal = quantidade * unitario;
  i.BaseCalculo = i.ValorTotal;
  i.Aliquota = aliquota;
  i.ValorISS = i.BaseCalculo * aliquota / 100;
  return i;
}

// The description of each format, and the values summed over the items.
TEST_F(EscritorBase, ConsolidatedDescriptions) {
  struct Caso {
    TFormatoDiscriminacao formato;
    const char* esperado;
  };
  // The consolidated text puts the model's line break, a semicolon, before each description, the
  // first included. The tabular form states a zero discount, which the JSON form leaves out, and
  // only JSON escapes the inner quotation marks.
  const Caso casos[] = {
      {TFormatoDiscriminacao::fdConsolidado, ";Consultoria;Suporte \"24h\""},
      {TFormatoDiscriminacao::fdTabulado,
       "{[[Descricao=Consultoria][ItemServico=17.01][Quantidade=2][ValorUnitario=50][ValorServico=100]"
       "[ValorBaseCalculo=100][Aliquota=5][DescontoIncondicionado=0]]"
       "[[Descricao=Suporte \"24h\"][ItemServico=17.01][Quantidade=1.5][ValorUnitario=20.1][ValorServico=30.15]"
       "[ValorBaseCalculo=30.15][Aliquota=5][DescontoIncondicionado=0]]}"},
      {TFormatoDiscriminacao::fdJson,
       "[{\"Descricao\":\"Consultoria\",\"ItemServico\":\"17.01\",\"ValorUnitario\":50,\"Quantidade\":2,"
       "\"ValorServico\":100,\"ValorBaseCalculo\":100,\"Aliquota\":5},"
       "{\"Descricao\":\"Suporte \\\"24h\\\"\",\"ItemServico\":\"17.01\",\"ValorUnitario\":20.1,\"Quantidade\":1.5,"
       "\"ValorServico\":30.15,\"ValorBaseCalculo\":30.15,\"Aliquota\":5}]"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.formato));
    TNFSe n;
    // A stale total that must be replaced, not added to: the items give 100 + 30.15 = 130.15.
    n.Servico.Valores.ValorServicos = 999;
    *n.Servico.ItemServico.New() = Item("Consultoria", "17.01", 2, 50, 5);
    *n.Servico.ItemServico.New() = Item("Suporte \"24h\"", "17.01", 1.5, 20.1, 5);
    auto w = Novo();
    w->NFSe = &n;
    w->FormatoDiscriminacao = c.formato;
    w->ConsolidarServicos();
    EXPECT_EQ(n.Servico.Discriminacao, c.esperado);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 130.15);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.BaseCalculo, 130.15);
    // The sum of the items' own amounts, 5 + 1.5075.
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 6.5075);
    EXPECT_EQ(n.Servico.ItemListaServico, "17.01");
    EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 5);
    EXPECT_TRUE(w->ListaDeAlertas.empty());
  }
}

TEST_F(EscritorBase, ConsolidationWithACommaAndWithoutItems) {
  TNFSe n;
  *n.Servico.ItemServico.New() = Item("A", "01.01", 1, 0.5, 2);
  auto w = Novo();
  w->NFSe = &n;
  // Changed on a finished writer and still honoured by the next consolidation.
  w->Opcoes().DecimalChar = ',';
  w->FormatoDiscriminacao = TFormatoDiscriminacao::fdTabulado;
  w->ConsolidarServicos();
  EXPECT_NE(n.Servico.Discriminacao.find("[ValorUnitario=0,5]"), std::string::npos) << n.Servico.Discriminacao;

  TNFSe vazia;
  vazia.Servico.Discriminacao = "texto";
  vazia.Servico.Valores.ValorServicos = 10;
  w->NFSe = &vazia;
  w->FormatoDiscriminacao = TFormatoDiscriminacao::fdJson;
  // Without items nothing is written: the description does not become an empty JSON list, and the
  // total is not reset to the sum of no items.
  w->ConsolidarServicos();
  EXPECT_EQ(vazia.Servico.Discriminacao, "texto");
  EXPECT_DOUBLE_EQ(vazia.Servico.Valores.ValorServicos, 10);
}

// Items the note cannot tell apart: the first item's code and rates, and an alert for each.
TEST_F(EscritorBase, ItemsWithDifferentCodesOrRatesAreAnAlert) {
  TNFSe n;
  *n.Servico.ItemServico.New() = Item("A", "17.01", 1, 100, 5);
  *n.Servico.ItemServico.New() = Item("B", "01.07", 1, 50, 2);
  auto w = Novo();
  w->NFSe = &n;
  w->FormatoDiscriminacao = TFormatoDiscriminacao::fdConsolidado;
  w->ConsolidarServicos();
  EXPECT_EQ(n.Servico.Discriminacao, ";A;B");
  EXPECT_EQ(n.Servico.ItemListaServico, "17.01");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 150);
  // 5 from the first item and 1 from the second. Applying the note's rate to the total would give
  // 150 * 5 / 100 = 7.5, so the tax has to be summed item by item.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 6);
  // One alert for the codes and one for the rates, in that order; the checks below index both.
  ASSERT_EQ(w->ListaDeAlertas.size(), 2u);
  EXPECT_NE(w->ListaDeAlertas[0].find("códigos diferentes"), std::string::npos) << w->ListaDeAlertas[0];
  EXPECT_NE(w->ListaDeAlertas[1].find("alíquotas diferentes"), std::string::npos) << w->ListaDeAlertas[1];
}

}  // namespace

}  // namespace tarvo::nfse::teste
