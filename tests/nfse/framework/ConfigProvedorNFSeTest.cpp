/*
 * Covers how a city's settings become provider configuration. A parameter text such as
 * "Key:a,b|Other:" is split into entries that are then asked by name or by single value, and the
 * sections of an ini file supply the service addresses and that same parameter text. Both kinds of
 * object are loaded more than once here, because what a second load replaces and what it leaves
 * alone is part of the behaviour callers depend on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ConfigProvedorNFSe.h"

namespace tarvo::nfse::teste {

namespace {

// Presence and value are expected separately because the value alone is ambiguous:
// "NaoDividir100:" has the key with an empty value, and a text lacking the key also answers "".
struct TCasoParams {
  const char* Texto;
  const char* Chave;
  bool Tem;           // TemParametro(Chave)
  const char* Valor;  // ValorParametro(Chave)
};

// The table's texts as the cities carry them, and the traps of the form: a key without its
// colon has no name, a colon inside a value reads as "=", a blank after "|" is part of the name.
TEST(ZUReNFSeXConfigParams, EntriesOfTheText) {
  // The asked key is matched without regard to case or outer blanks, but the entry's own name is
  // not trimmed, so " Aliquota2Casas" is not found. Blanks around the whole text do go, and of two
  // entries with one name the first wins: CodigoCidade gives 123, not 456.
  const TCasoParams casos[] = {
      {"NaoDividir100:", "NaoDividir100", true, ""},
      {"NaoDividir100:", "naodividir100", true, ""},
      {"NaoDividir100:", " NaoDividir100 ", true, ""},
      {"NaoDividir100", "NaoDividir100", false, ""},
      {"NomeTagAtividadeEconomica:ItemLei116AtividadeEconomica|NaoGerarTag:ItemLei116,CodigoCnae",
       "NomeTagAtividadeEconomica", true, "ItemLei116AtividadeEconomica"},
      {"NomeTagAtividadeEconomica:ItemLei116AtividadeEconomica|NaoGerarTag:ItemLei116,CodigoCnae", "NaoGerarTag",
       true, "ItemLei116,CodigoCnae"},
      {"ParametroExtra:eletron=1", "ParametroExtra", true, "eletron=1"},
      {"Horario:10:30", "Horario", true, "10=30"},
      {"Dividir100:| Aliquota2Casas:", "Aliquota2Casas", false, ""},
      {"  CodigoCidade:123|CodigoCidade:456  ", "CodigoCidade", true, "123"},
      {"", "Dividir100", false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Texto) + " / " + c.Chave);
    // A new object for each row, so that no entry of an earlier text can answer for a later one.
    TZUReNFSeXConfigParams p;
    p.SetAsString(c.Texto);
    EXPECT_EQ(p.TemParametro(c.Chave), c.Tem);
    EXPECT_EQ(p.ValorParametro(c.Chave), c.Valor);
  }
}

TEST(ZUReNFSeXConfigParams, KeepsTheTrimmedTextAndTheEntriesOfOneText) {
  TZUReNFSeXConfigParams p;
  p.SetAsString("  Assinar:NaoAssinar|Dividir100:  ");
  p.SetAsString("  Assinar:NaoAssinar|Dividir100:  ");
  EXPECT_EQ(p.AsString(), "Assinar:NaoAssinar|Dividir100:");
  // Setting the same text twice must not add its entries again: there are two, not four.
  EXPECT_EQ(p.Entradas().size(), 2u);
}

// A new text replaces the entries of the one before: a city's parameters never linger into the
// next city's, and an empty text leaves none.
TEST(ZUReNFSeXConfigParams, ANewTextReplacesTheEntries) {
  TZUReNFSeXConfigParams p;
  p.SetAsString("Aliquota4Casas:|CodigoCidade:18");
  p.SetAsString("CodigoCidade:20");
  EXPECT_FALSE(p.TemParametro("Aliquota4Casas"));
  EXPECT_EQ(p.ValorParametro("CodigoCidade"), "20");
  // An entry is held with "=" where the text has its colon, while AsString keeps the colon form.
  EXPECT_EQ(p.Entradas(), std::vector<std::string>{"CodigoCidade=20"});
  p.SetAsString("");
  EXPECT_TRUE(p.Entradas().empty());
  EXPECT_EQ(p.AsString(), "");
}

// Whole values only: a value that merely begins with the asked one is not it.
TEST(ZUReNFSeXConfigParams, ParamTemValorMatchesWholeValues) {
  const struct {
    const char* Texto;
    const char* Chave;
    const char* Valor;
    bool Esperado;
  } casos[] = {
      {"Assinar:NaoAssinar", "Assinar", "NaoAssinar", true},
      {"Assinar:AssRpsGerarNfse,NaoAssinar", "Assinar", "NaoAssinar", true},
      {"Assinar:AssRpsGerarNfse,NaoAssinar", "Assinar", "naoassinar", true},
      {"Assinar:AssRpsGerarNfse", "Assinar", "AssRps", false},
      {"Assinar:AssRpsGerarNfse", "Assinar", "GerarNfse", false},
      {"Assinar:AssRpsGerarNfse", "Assinar", "", false},
      {"Dividir100:", "Assinar", "NaoAssinar", false},
      {"FormatoData:NFSeDDMMAAAA,RpsDDMMAAAA", "FormatoData", "RpsDDMMAAAA", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Texto) + " / " + c.Valor);
    TZUReNFSeXConfigParams p;
    p.SetAsString(c.Texto);
    // The value is taken as a list parted by commas, and one whole item must equal the asked
    // value, case aside. So "AssRps" and "GerarNfse", the start and the end of AssRpsGerarNfse,
    // both fail, and so does an empty value.
    EXPECT_EQ(p.ParamTemValor(c.Chave, c.Valor), c.Esperado);
  }
}

TEST(TConfigWebServices, OneReceptionAddressServesEveryOperation) {
  TZUReIniFile ini;
  // The section name selects the city and the key's prefix the environment. Blanks around "=" are
  // dropped, and the link's own "=" after "?n" must survive in its value.
  ini.SetText(
      "[1]\r\nProRecepcionar=https://a.example/ws\r\nProCancelarNFSe = https://b.example/can\r\n"
      "ProLinkUrl=https://a.example/nota?n=%NumeroNFSe%\r\nhomubstituirNFSe=https://x.example\r\n"
      "ProTesteEnvio=*\r\n[2]\r\nParams=Dividir100:\r\n");
  TConfigWebServices ws;
  ws.LoadUrlProducao(ini, "1");
  ws.LoadUrlHomologacao(ini, "1");
  ws.LoadLinkUrlProducao(ini, "1");
  const TWebserviceInfo& p = ws.Producao();
  // Section 1 gives none of these operations an address, so each takes the one of ProRecepcionar.
  // CancelarNFSe and TesteEnvio have their own keys and are checked apart.
  for (const std::string* e : {&p.Recepcionar, &p.ConsultarLote, &p.ConsultarNFSeRps, &p.ConsultarSituacao,
                               &p.ConsultarNFSe, &p.ConsultarNFSePorChave, &p.ConsultarNFSePorFaixa,
                               &p.ConsultarNFSeServicoPrestado, &p.ConsultarNFSeServicoTomado,
                               &p.ConsultarLinkNFSe, &p.GerarNFSe, &p.RecepcionarSincrono, &p.SubstituirNFSe,
                               &p.AbrirSessao, &p.FecharSessao, &p.GerarToken, &p.EnviarEvento,
                               &p.ConsultarEvento, &p.ConsultarDFe, &p.ConsultarParam, &p.ConsultarSeqRps,
                               &p.ObterDANFSE})
    EXPECT_EQ(*e, "https://a.example/ws");
  EXPECT_EQ(p.CancelarNFSe, "https://b.example/can");
  EXPECT_EQ(p.TesteEnvio, "*");
  EXPECT_EQ(p.LinkURL, "https://a.example/nota?n=%NumeroNFSe%");
  // Production's address is not borrowed for homologation: without a reception address there, the
  // operations stay empty too.
  EXPECT_EQ(ws.Homologacao().Recepcionar, "");
  EXPECT_EQ(ws.Homologacao().SubstituirNFSe, "");

  // A reload from a section without addresses empties what the loader covers.
  ws.LoadUrlProducao(ini, "2");
  // Section 2 holds only Params, so the reception address is empty as well and nothing of section
  // 1 remains to fall back on.
  EXPECT_EQ(ws.Producao().CancelarNFSe, "");
  // The link has its own loader, which was not called again, so section 1's link stays. Code that
  // moves to another section has to call both loaders.
  EXPECT_EQ(ws.Producao().LinkURL, "https://a.example/nota?n=%NumeroNFSe%");

  // The parameter text comes from the same ini section but through TConfigGeral, which hands it on
  // already split into entries.
  TConfigGeral geral;
  geral.LoadParams(ini, "2");
  EXPECT_TRUE(geral.Params().TemParametro("Dividir100"));
}

}  // namespace

}  // namespace tarvo::nfse::teste
