// The DSF RPS: its digest recomputed by sha1sum over the ANSI bytes of its text, the pieces of
// that text, the document's fields and alerts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/comum/NFSeW_ISSDSF.h"

namespace tarvo::nfse::teste {
namespace {

// These tests check the writer that turns a note into the DSF RPS document, and the digest that
// document carries. Each test takes a fresh note from Nota, changes a few fields, and passes it to
// Gerar for the XML and its alerts or to Texto for the text behind the digest. The component
// created in SetUp is shared by those helpers, so a setting changed on it, such as the layout
// version, must be made before the note is written. Expected texts are spelled out in full, and
// the hash is taken by an outside command so that the writer is not compared with itself.
struct EscritorDSFTest : ::testing::Test {
  std::unique_ptr<TComponenteProprioLinha> C;
  void SetUp() override {
    // The class is a static member, shared by all components of this type, so it is set again for
    // each test before the component is created and its provider chosen.
    TComponenteProprioLinha::Classe = TClasseProprio::TZUReNFSeProviderISSDSF;
    C = TZUReDFe::Criar<TComponenteProprioLinha>();
    C->SetProvider();
    ASSERT_NE(C->Provider(), nullptr);
  }
  // Returns a copy of the one note put in the emptied list, so a test may change it freely; a
  // second call starts again from the same values.
  TNFSe Nota() {
    TNotasFiscais& notas = C->NotasFiscais();
    notas.Clear();
    NovaNotaDSF(notas);
    return notas.Items(0)->NFSe();
  }
  // The note is taken by non-const reference because writing it changes it: the Documento test
  // reads the Id the writer left in InfID. A failed write is recorded, but the test goes on with
  // whatever XML came back.
  std::string Gerar(TNFSe& n, std::string* alertas = nullptr) {
    std::string xml, a;
    EXPECT_TRUE(C->P().GerarXml(n, xml, a));
    if (alertas) *alertas = a;
    return xml;
  }
  // The writer holds a non-const pointer to its note, so it gets a local copy and the caller's
  // const note stays as it was.
  std::string Texto(const TNFSe& n) {
    auto w = TNFSeWClass::Criar<TNFSeW_ISSDSF>(&C->P());
    TNFSe copia = n;
    w->NFSe = &copia;
    return w->TextoDigest();
  }
};

std::string Sha1sum(const std::string& texto) {
  TTempFolder pasta;
  // The text is converted to Windows-1252 before hashing, because the digest is taken over those
  // bytes; hashing the UTF-8 form would differ as soon as an accented letter appears.
  const std::string arq = pasta.Write("texto.bin", Utf8ToWin1252(texto));
  std::string saida;
  // This has to be an EXPECT, since a googletest ASSERT cannot be used in a function that returns
  // a value. The 40 characters kept below are the hexadecimal SHA-1, which the command prints
  // before the file path.
  EXPECT_EQ(tarvo::teste::ExecutarComando("sha1sum '" + arq + "'", &saida), 0) << saida;
  return saida.substr(0, 40);
}

// The digest of each note is the SHA-1 of its text, and its text has the pieces of its fields.
TEST_F(EscritorDSFTest, DigestRecalculadoPorSha1sum) {
  // The first text reads 00000123456, "NF   ", 000000000015, 20240305, "T ", N, N, then 150.50 in
  // cents over 15 digits, the deductions over 15, the activity over 10 and the taker's CNPJ. With
  // 1000 and a deduction of 250.50, the amount is the net 749.50, written 000000000074950. A
  // withholding by substitution leaves no blank in place of its letter, so that text is one
  // character shorter.
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    const char* Texto;
  } casos[] = {
      {"nota completa", [](TNFSe&) {},
       "00000123456NF   00000000001520240305T NN000000000015050000000000000000062015010098765432000110"},
      {"sem série: cinco brancos no texto, NF no documento", [](TNFSe& n) { n.IdentificacaoRps.Serie.clear(); },
       "00000123456     00000000001520240305T NN000000000015050000000000000000062015010098765432000110"},
      {"ISS por substituição: sem letra", [](TNFSe& n) {
         n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stSubstituicao;
       },
       "00000123456NF   00000000001520240305T N000000000015050000000000000000062015010098765432000110"},
      {"dedução", [](TNFSe& n) {
         n.Servico.Valores.ValorServicos = 1000;
         n.Servico.Valores.ValorDeducoes = 250.5;
       },
       "00000123456NF   00000000001520240305T NN000000000074950000000000025050062015010098765432000110"},
      {"cancelado, retido, número com zeros", [](TNFSe& n) {
         n.StatusRps = TStatusRPS::srCancelado;
         n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
         n.IdentificacaoRps.Numero = "000123";
         n.MotivoCancelamento = "Emitido por engano";
       },
       "00000123456NF   00000000012320240305T CS000000000015050000000000000000062015010098765432000110"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TNFSe n = Nota();
    caso.Ajustar(n);
    EXPECT_EQ(Texto(n), caso.Texto);
    const std::string xml = Gerar(n);
    // The hash is taken from the expected literal, not from what TextoDigest returned, so the
    // digest in the document is checked on its own.
    EXPECT_EQ(TextoDe(xml, "Assinatura"), Sha1sum(caso.Texto));
  }
}

TEST_F(EscritorDSFTest, Documento) {
  TNFSe n = Nota();
  n.IdentificacaoRps.Serie.clear();
  n.IdentificacaoRps.Numero = "000123";
  const std::string xml = Gerar(n);
  // The Id keeps the zeros of the number as typed, while the digest text pads the numeric value:
  // 000123 becomes 000000000123 there.
  EXPECT_EQ(n.InfID.ID, "Rps_000123");
  EXPECT_NE(xml.find("<RPS Id=\"Rps_000123\">"), std::string::npos) << xml;
  // TextoDe gives "(ausente)" for an element that is not in the document, which tells it apart
  // from an empty one. Whole amounts lose their decimals, as in 100 and 0, while 1.50 keeps two.
  const struct {
    const char* Elemento;
    const char* Valor;
  } esperados[] = {
      {"SerieRPS", "NF"},
      {"DataEmissaoRPS", "2024-03-05T10:30:00"},
      {"SituacaoRPS", "N"},
      {"SeriePrestacao", "99"},
      {"CPFCNPJTomador", "98765432000110"},
      {"RazaoSocialTomador", "Tomador &amp; Filhos Ltda"},
      {"CidadeTomador", "6291"},
      {"CEPTomador", "13010000"},
      {"CodigoAtividade", "620150100"},
      {"AliquotaAtividade", "5"},
      {"TipoRecolhimento", "A"},
      {"MunicipioPrestacao", "6291"},
      {"Operacao", "A"},
      {"Tributacao", "T"},
      {"ValorPIS", "1.50"},
      {"ValorCOFINS", "0"},
      {"DescricaoRPS", "Primeira linha&lt;br &gt;Segunda linha"},
      {"DDDPrestador", "11"},
      {"TelefonePrestador", "33334444"},
      {"DDDTomador", "199"},
      {"TelefoneTomador", "87654321"},
      {"ValorTotal", "100"},
      {"ValorUnitario", "100"},
      {"Tributavel", "S"},
      {"CodigoServico", "(ausente)"},
      {"SerieRPSSubstituido", "(ausente)"},
      {"MotCancelamento", "(ausente)"},
  };
  for (const auto& e : esperados) EXPECT_EQ(TextoDe(xml, e.Elemento), e.Valor) << e.Elemento;
}

TEST_F(EscritorDSFTest, RpsSubstituidoECancelamento) {
  TNFSe n = Nota();
  n.RpsSubstituido.Numero = "14";
  n.StatusRps = TStatusRPS::srCancelado;
  std::string alertas;
  const std::string xml = Gerar(n, &alertas);
  // Only the number of the replaced RPS was set: the series falls back to NF, and 14 is written
  // both as the RPS number and as the number of the replaced note.
  EXPECT_NE(xml.find("<SerieRPSSubstituido>NF</SerieRPSSubstituido><NumeroRPSSubstituido>14</NumeroRPSSubstituido>"
                     "<NumeroNFSeSubstituida>14</NumeroNFSeSubstituida>"),
            std::string::npos)
      << xml;
  // A cancelled RPS without a reason still gets the element, empty, together with an alert; for a
  // normal RPS the element is left out.
  EXPECT_NE(xml.find("<MotCancelamento></MotCancelamento>"), std::string::npos) << xml;
  EXPECT_NE(alertas.find("MotCancelamento"), std::string::npos) << alertas;
}

// "CodigoServico" belongs to layout 1.01 only: the digits of the service item, absent otherwise.
TEST_F(EscritorDSFTest, CodigoServicoSoNaVersao101) {
  const struct {
    TVersaoNFSe Versao;
    const char* Item;
    const char* Esperado;
  } casos[] = {
      {TVersaoNFSe::ve100, "14.01", "(ausente)"},
      {TVersaoNFSe::ve101, "14.01", "1401"},
      {TVersaoNFSe::ve101, "07.02", "0702"},
      {TVersaoNFSe::ve101, "1401", "1401"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.Item) + (caso.Versao == TVersaoNFSe::ve101 ? " em 1.01" : " em 1.00"));
    C->Configuracoes().Geral().SetVersao(caso.Versao);
    TNFSe n = Nota();
    n.Servico.ItemListaServico = caso.Item;
    const std::string xml = Gerar(n);
    EXPECT_EQ(TextoDe(xml, "CodigoServico"), caso.Esperado) << xml;
    if (caso.Versao == TVersaoNFSe::ve101) {
      // The position matters as well as the value: the element has to come straight after
      // CodigoAtividade.
      EXPECT_NE(xml.find("</CodigoAtividade><CodigoServico>"), std::string::npos) << xml;
    }
  }
}

// The collection letter follows the ISS withholding; a withholding by substitution has no letter:
// the element is written empty and the writer warns that no value was given.
TEST_F(EscritorDSFTest, TipoRecolhimentoVazioAlerta) {
  const struct {
    TnfseSituacaoTributaria IssRetido;
    const char* Letra;
    bool Alerta;
  } casos[] = {
      {TnfseSituacaoTributaria::stNormal, "A", false},
      {TnfseSituacaoTributaria::stRetencao, "R", false},
      {TnfseSituacaoTributaria::stSubstituicao, "", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Letra);
    TNFSe n = Nota();
    n.Servico.Valores.IssRetido = caso.IssRetido;
    std::string alertas;
    const std::string xml = Gerar(n, &alertas);
    EXPECT_NE(xml.find(std::string("<TipoRecolhimento>") + caso.Letra + "</TipoRecolhimento>"), std::string::npos)
        << xml;
    // Both the element name and the message are looked for, so an alert about another element does
    // not pass for this one.
    const bool alertou = alertas.find("TipoRecolhimento") != std::string::npos &&
                         alertas.find("Nenhum valor informado") != std::string::npos;
    EXPECT_EQ(alertou, caso.Alerta) << alertas;
  }
}

TEST_F(EscritorDSFTest, OnzeItensTodosEscritosComAlerta) {
  TNFSe n = Nota();
  // The loop counts up to eleven instead of adding eleven, so items the note already has are
  // included. Going over the limit of 10 only raises an alert; no item is dropped.
  while (n.Servico.ItemServico.Count() < 11) {
    TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
    i.Descricao = "Item";
    i.Quantidade = 2.5;
    i.ValorUnitario = 1.2345;
    i.ValorTotal = 3.09;
  }
  std::string alertas;
  const std::string xml = Gerar(n, &alertas);
  std::size_t itens = 0;
  // Each search starts one character past the last hit, otherwise the same tag would be found
  // forever.
  for (std::size_t p = xml.find("<Item>"); p != std::string::npos; p = xml.find("<Item>", p + 1)) ++itens;
  EXPECT_EQ(itens, 11u);
  EXPECT_NE(xml.find("<Quantidade>2.5000</Quantidade><ValorUnitario>1.2345</ValorUnitario><ValorTotal>3.09</ValorTotal>"),
            std::string::npos);
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos)
      << alertas;
}

// Only digits count: the last eight are the number and what precedes them is the area code. So
// 11987654321 splits into 119 and 87654321, and 5511987654321 would leave 55119, which is too long
// and gives an empty code. With eight digits or fewer there is no code.
TEST_F(EscritorDSFTest, Telefones) {
  const struct {
    const char* Telefone;
    const char* DDD;
    const char* Numero;
  } casos[] = {
      {"(11) 98765-4321", "119", "87654321"}, {"1933334444", "19", "33334444"},
      {"33334444", "", "33334444"},           {"3333444", "", "3333444"},
      {"", "", ""},                           {"+55 11 98765 4321", "", "87654321"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Telefone);
    std::string ddd, numero;
    TNFSeW_ISSDSF::DividirTelefone(c.Telefone, ddd, numero);
    EXPECT_EQ(ddd, c.DDD);
    EXPECT_EQ(numero, c.Numero);
  }
}

// The writer's output is the same whatever the machine's time zone.
TEST_F(EscritorDSFTest, IndependenteDoFusoHorario) {
  const char* antigo = std::getenv("TZ");
  // The value is copied before the first setenv, which may invalidate the pointer getenv returned;
  // afterwards that pointer is only tested for null.
  const std::string salvo = antigo ? antigo : "";
  std::string referencia;
  for (const char* tz : {"UTC", "America/Sao_Paulo", "Asia/Tokyo"}) {
    setenv("TZ", tz, 1);
    tzset();
    TNFSe n = Nota();
    const std::string xml = Gerar(n);
    if (referencia.empty()) referencia = xml;
    EXPECT_EQ(xml, referencia) << tz;
  }
  // The time zone belongs to the whole process, so it is put back, or removed if it was not set,
  // for the tests that run later.
  if (antigo) setenv("TZ", salvo.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace tarvo::nfse::teste
