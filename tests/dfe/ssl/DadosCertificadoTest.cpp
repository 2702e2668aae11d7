/*
 * Checks how certificate data is read out of X.509 name strings and how the list of certificates
 * holds its items. The subject gives a company name and a CNPJ or CPF, the issuer gives the
 * authority. Each table of names is run through the static parsers and then through a fresh
 * object's setters, so both routes must agree.
 */
#include <gtest/gtest.h>

#include "dfe/ssl/DadosCertificado.h"

using namespace tarvo;

TEST(DadosCertificadoTest, NamesDerivedFromTheSubject) {
  static const struct {
    const char* subject;
    const char* razao;
    // Empty when the CN ends in no valid number, though razao is still filled. For 11222333000181
    // the last digit comes from the weighted sum 120: 120 mod 11 is 10, and 11 - 10 = 1, so an
    // ending of 82 is refused.
    const char* cnpj;
  } cases[] = {
      {"C=BR, O=ICP-Brasil, CN=EMPRESA TESTE LTDA:11222333000181", "EMPRESA TESTE LTDA",
       "11222333000181"},
      {"CN=FULANO DE TAL:52998224725, OU=Pessoa Fisica A1", "FULANO DE TAL", "52998224725"},
      {"CN=EMPRESA:11222333000182, O=X", "EMPRESA", ""},  // check digit wrong
      {"CN=EMPRESA LTDA, O=ICP-Brasil", "EMPRESA LTDA", ""},
      {"O=ICP-Brasil:11222333000181", "", ""},  // no CN
      {"C=BR, CN=SO O NOME", "SO O NOME", ""},
      {"CN=NOVA EMPRESA:12ABC34501DE35", "NOVA EMPRESA", "12ABC34501DE35"},  // alphanumeric
      {"ST=RS, CN=NFe - Associacao NF-e:99999090910270", "NFe - Associacao NF-e", "99999090910270"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(TDadosCertificado::GetRazaoSocialFromSubjectName(c.subject), c.razao);
    EXPECT_EQ(TDadosCertificado::GetCNPJFromSubjectName(c.subject), c.cnpj);
    TDadosCertificado d;
    d.SetSubjectName(c.subject);
    EXPECT_EQ(d.RazaoSocial(), c.razao);
    EXPECT_EQ(d.CNPJ(), c.cnpj);
  }
}

TEST(DadosCertificadoTest, IssuingAuthorityFromTheIssuer) {
  // The first CN is cut after its second word; the third keeps its version and loses only the
  // outer spaces.
  static const struct { const char* issuer; const char* ca; } cases[] = {
      {"C=BR, O=ICP-Brasil, CN=AC SERASA RFB v5, OU=x", "AC SERASA"},
      {"CN=AC TESTE, O=ICP-Brasil", "AC TESTE"},
      {"C=BR, CN= AC SOLUTI Multipla v5 ", "AC SOLUTI Multipla v5"},
      {"C=BR, O=Sem nome comum", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.issuer);
    EXPECT_EQ(TDadosCertificado::GetCertificadoraFromIssuerName(c.issuer), c.ca);
    TDadosCertificado d;
    d.SetIssuerName(c.issuer);
    EXPECT_EQ(d.Certificadora(), c.ca);
  }
}

TEST(DadosCertificadoTest, DerivedFieldsKeepAnExplicitValueUntilTheNameChanges) {
  TDadosCertificado d;
  // This subject carries no number, so deriving again would empty the CNPJ set below.
  d.SetSubjectName("CN=EMPRESA LTDA, O=X");
  d.SetCNPJ("11222333000181");  // taken from the extensions by a back-end
  d.SetSubjectName("CN=EMPRESA LTDA, O=X");  // same value: nothing derived again
  EXPECT_EQ(d.CNPJ(), "11222333000181");
  d.SetTipo(tpcA1);
  d.SetDataVenc(45000);
  d.Clear();
  EXPECT_EQ(d.SubjectName(), "");
  EXPECT_EQ(d.CNPJ(), "");
  EXPECT_EQ(d.Tipo(), tpcDesconhecido);
  EXPECT_EQ(d.DataVenc(), 0);
}

TEST(DadosCertificadoTest, ListOwnsItsItems) {
  TListaCertificados l;
  l.New()->SetNumeroSerie("01");
  l.Add(std::make_unique<TDadosCertificado>())->SetNumeroSerie("02");
  auto outro = std::make_unique<TDadosCertificado>();
  outro->SetNumeroSerie("03");
  // Replaces item "01" in place, so the count stays at 2 and "02" keeps its index.
  l.SetObject(0, std::move(outro));
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.GetObject(0)->NumeroSerie(), "03");
  EXPECT_EQ(l.GetObject(1)->NumeroSerie(), "02");
}
