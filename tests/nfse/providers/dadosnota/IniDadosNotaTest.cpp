// The INI forms of Bauhaus and Aspec: an RPS and an NFS-e of each written, read back and written
// again to the same text, the sections each kind has, the line-break marker, the decimal marks
// and dates the reader takes, and the loader's errors.

#include <gtest/gtest.h>

#include <string>

#include "nfse/providers/dadosnota/DadosNotaTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Joins the header lines with nothing between them, so the order and any repeat of the sections
// show in one string: "[A]\r\nX=1\r\n[B]" gives "[A][B]".
std::string SecoesIniDadosNota(const std::string& ini) {
  std::string s;
  for (const std::string& linha : Split(StringReplace(ini, "\r", ""), '\n'))
    if (!linha.empty() && linha.front() == '[') s += linha;
  return s;
}

// The proof is a double write: the note is written, read into a fresh TNFSe and written again, and
// a field that the writer puts out but the reader drops shows as a difference between the two
// texts.
TEST_F(DadosNotaTest, IniIdaEVolta) {
  const struct {
    TClasseProvedorNFSe Classe;
    TtpXML Tipo;
    const char* Secoes;
  } casos[] = {
      {TClasseProprio::TZUReNFSeProviderBauhaus, TtpXML::txmlRPS,
       "[IdentificacaoNFSe][Prestador][Tomador][IdentificacaoRps][Servico][Valores]"},
      {TClasseProprio::TZUReNFSeProviderBauhaus, TtpXML::txmlNFSe,
       "[IdentificacaoNFSe][Tomador][IdentificacaoRps][Servico][Valores]"},
      {TClasseProprio::TZUReNFSeProviderAspec, TtpXML::txmlRPS,
       "[IdentificacaoNFSe][Prestador][Tomador][IdentificacaoRps][Servico][Valores]"},
      {TClasseProprio::TZUReNFSeProviderAspec, TtpXML::txmlNFSe,
       "[IdentificacaoNFSe][NFSeCancelamento][DadosPrestador][Tomador][IdentificacaoRps][Servico][Valores]"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.Classe.Nome()) + (caso.Tipo == TtpXML::txmlRPS ? " RPS" : " NFS-e"));
    Novo(caso.Classe);
    // With ";" as the marker, the CRLF in the texts below gets a form that fits one INI line and
    // has to come back as CRLF on reading.
    C->P().ConfigGeral().QuebradeLinha = ";";
    Notas().Clear();
    NovaNotaDadosNota(Notas());
    TNFSe& n = Notas().Items(0)->NFSe();
    // The kind held in the note decides which sections GerarIni writes.
    n.tpXML = caso.Tipo;
    n.Numero = "321";
    n.CodigoVerificacao = "AB12";
    n.SituacaoNfse = TStatusNFSe::snCancelado;
    n.MotivoCancelamento = "Duplicada";
    n.OutrasInformacoes = "Linha 1\r\nLinha 2";
    n.Servico.Discriminacao = "Item A\r\nItem B";
    n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
    n.Servico.Valores.ValorIssRetido = 7.5;
    // The fixture's net value, 146.75, counts no withheld ISS. Here it is 150.5 - 11.25 = 139.25,
    // in step with the retention set just above.
    n.Servico.Valores.ValorLiquidoNfse = 150.5 - (1.25 + 2 + 0.5 + 7.5);
    const std::string ini = C->P().GerarIni(n);
    EXPECT_EQ(SecoesIniDadosNota(ini), caso.Secoes) << ini;
    EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos);
    TNFSe lida;
    ASSERT_TRUE(C->P().LerIni(ini, lida));
    EXPECT_EQ(lida.tpXML, caso.Tipo);
    EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomadora São João & Cia");
    EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 150.5);
    EXPECT_EQ(lida.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
    EXPECT_EQ(lida.DataEmissaoRps, EncodeDateTime(2024, 3, 5, 10, 30, 0));
    // An Aspec RPS is left out of this check; for it the comparison of the two texts below still
    // applies.
    if (caso.Tipo == TtpXML::txmlNFSe || caso.Classe == TClasseProprio::TZUReNFSeProviderBauhaus) {
      EXPECT_EQ(lida.OutrasInformacoes, "Linha 1\r\nLinha 2");
    }
    EXPECT_EQ(C->P().GerarIni(lida), ini);
  }
}

// One text mixes ISO and day-first dates, plain and grouped decimal commas, and a value that is no
// number.
TEST_F(DadosNotaTest, IniLeituraDeValoresEErros) {
  Novo(TClasseProprio::TZUReNFSeProviderBauhaus);
  TNFSe n;
  ASSERT_TRUE(C->P().LerIni("[IdentificacaoNFSe]\nTipoXML=NFSE\nNumero=9\n[IdentificacaoRps]\nDataEmissaoRps=0\n"
                            "Competencia=2024-03-01\nDataEmissao=05/03/2024 10:30:00\n[Valores]\nValorServicos=1.234,56\n"
                            "ValorPis=abc\nValorIss=10,5\n",
                            n));
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "9");
  EXPECT_EQ(n.DataEmissaoRps, 0);
  EXPECT_EQ(n.Competencia, EncodeDate(2024, 3, 1));
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2024, 3, 5, 10, 30, 0));
  // In "1.234,56" the point groups thousands and the comma marks the decimals.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1234.56);
  // "abc" becomes 0 without an exception.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorPis, 0);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 10.5);
  // ADD_FAILURE records the miss and lets the loop go on to the second input.
  for (const auto& [entrada, erro] : {std::pair{"", "String INI informada não é válida."},
                                      std::pair{"/nao/existe.ini", "Arquivo: /nao/existe.ini não encontrado."}}) {
    try {
      C->P().LerIni(entrada, n);
      ADD_FAILURE() << entrada;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), erro);
    }
  }
  // LerIni also takes a path. The note still holds the NFS-e kind from the first text, so the RPS
  // kind must come from this file.
  const std::string arquivo = Pasta.Write("nota.ini", "[IdentificacaoNFSe]\r\nTipoXML=RPS\r\n[IdentificacaoRps]\r\nNumero=44\r\n");
  ASSERT_TRUE(C->P().LerIni(arquivo, n));
  EXPECT_EQ(n.IdentificacaoRps.Numero, "44");
  EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
}

}  // namespace
}  // namespace tarvo::nfse::teste
