/*
 * Checks that the ABRASF 1.00 reader fills a note from the XML of an NFS-e or an RPS, and that the
 * family's writer turns a note so read back into the same RPS. The fixture owns one provider and
 * lends it to each reader and writer the tests create, so a parameter set on it governs the ones
 * created afterwards. Inputs are either sample files, checked against the schema before they are
 * read, or short fragments wrapped as a CompNfse. The tests that write back lean on Lidos, which
 * travels inside the note: while it holds what was read, unchanged values keep their original
 * form, and once it is cleared the note is written as a newly issued one.
 */
#include "nfse/providers/comum/NFSeR_ABRASFv1.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

namespace {

std::string FixtureAbrasf1(const std::string& nome) {
  return tarvo::teste::SourceDir() + "/tests/nfse/providers/abrasf1/fixtures/" + nome;
}

// GoogleTest builds a new fixture for each TEST_F, so a parameter one test puts on the provider
// does not reach the next.
class LeitorAbrasf1 : public ::testing::Test {
protected:
  // The reader fills the local note through a pointer, so NFSe has to be set before LerXml, and
  // the note is declared first so that it outlives the reader.
  TNFSe Ler(const std::string& xml) {
    TNFSe n;
    auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv1>(provedor.get());
    r->NFSe = &n;
    r->SetArquivo(xml);
    // An ASSERT cannot be used in a function that returns a value. A failed read is therefore
    // recorded, and the caller's own checks still run on whatever was filled.
    EXPECT_TRUE(r->LerXml());
    return n;
  }
  std::string Escrever(TNFSe& n) {
    auto w = TNFSeWClass::Criar<TNFSeW_ABRASFv1>(provedor.get());
    w->NFSe = &n;
    // The 1.00 schema's spelling, without the first s. The reader takes both spellings, as
    // EdgesOfTheLayout shows, but the writer puts out one.
    w->TagConstrucaoCivil = "ContrucaoCivil";
    w->GerarXml();
    return TrimRight(w->Document().Xml());
  }
  // The first argument goes inside InfNfse and the second beside Nfse, still under CompNfse, which
  // is where the cancellation and substitution groups stand.
  static std::string Nfse(const std::string& inf, const std::string& resto = "") {
    return "<CompNfse><Nfse><InfNfse>" + inf + "</InfNfse></Nfse>" + resto + "</CompNfse>";
  }

  TProvedorDeTeste provedor;
};

// A note of the general 1.00 schema, checked against it first.
TEST_F(LeitorAbrasf1, ReadsAnNFSeOfTheSchema) {
  const std::string xml = tarvo::teste::ReadTestFile(FixtureAbrasf1("CompNfse-v100-cancelada.xml"));
  // Stops here if the sample does not fit the schema, since the values read from it would then say
  // nothing about the layout.
  ASSERT_EQ(ErrosDeSchema(xml, tarvo::teste::SharedPath("schemas/nfse/abrasf-1.00/nfse.xsd")), "");
  const TNFSe n = Ler(xml);
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.infNFSe.ID, "nfse987");
  EXPECT_EQ(n.Numero, "987");
  EXPECT_EQ(n.CodigoVerificacao, "XYZ987");
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2026, 2, 5, 8, 15, 30));
  EXPECT_EQ(n.DataEmissaoRps, EncodeDate(2026, 2, 4));
  EXPECT_EQ(n.Competencia, EncodeDate(2026, 2, 1));
  EXPECT_EQ(n.IdentificacaoRps.Numero, "55");
  EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::no51);
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retMicroempresaMunicipal);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snNao);
  // Line breaks in the note's texts are CR LF, here and in Discriminacao below.
  EXPECT_EQ(n.OutrasInformacoes, "Linha 1\r\nLinha 2");
  EXPECT_EQ(n.Servico.ItemListaServico, "01.07");
  EXPECT_EQ(n.Servico.Discriminacao, "Manutencao\r\nde sistemas");
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 3106200);
  const TValores& v = n.Servico.Valores;
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 10);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 18.25);
  // As the document states it, not 500 - 18.25 - 10 - 1.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 999);
  // Matches the 500 less the 1 in the sum above; the withholdings of 18.25 and 10 are not taken
  // off this total.
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 499);
  // Without the Dividir100 parameter the rate is not scaled: 0.02 stays 0.02, while
  // RateOfALayoutOfFractions expects 0.05 to become 5.
  EXPECT_DOUBLE_EQ(v.Aliquota, 0.02);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "06157250000116");
  EXPECT_EQ(n.Prestador.RazaoSocial, "Beta & Cia");
  EXPECT_EQ(n.Prestador.Endereco.UF, "MG");
  EXPECT_EQ(n.Prestador.Contato.Telefone, "3133332222");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Tomador.Contato.Email, "gama@example.com");
  EXPECT_EQ(n.Intermediario.Identificacao.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Intermediario.RazaoSocial, "Delta ME");
  EXPECT_EQ(n.OrgaoGerador.Uf, "MG");
  EXPECT_EQ(n.ConstrucaoCivil.CodigoObra, "OB7");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.NfseCancelamento.DataHora, EncodeDateTime(2026, 2, 6, 10, 0, 0));
  EXPECT_EQ(n.NfseCancelamento.Pedido.IdentificacaoNfse.Cnpj, "06157250000116");
  EXPECT_EQ(n.NfseCancelamento.Pedido.CodigoCancelamento, "1");
}

// The RPS the family's writer writes (with the schema's name of the civil-construction group)
// reads back into a note that writes the same bytes.
TEST_F(LeitorAbrasf1, ReescritaDoRpsFuso) {
  TNFSe n;
  n.IdentificacaoRps.Numero = "1234";
  n.IdentificacaoRps.Serie = "A1";
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no51;
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retEstimativa;
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.RpsSubstituido.Numero = "77";
  n.RpsSubstituido.Serie = "B";
  TValores& v = n.Servico.Valores;
  v.ValorServicos = 1000;
  v.ValorPis = 6.5;
  v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  // The amounts agree with one another: 5% of 1000 is 50, the whole of it is withheld, and 1000 -
  // 6.5 - 50 gives the net value of 943.5 set below. Change them together.
  v.ValorIss = 50;
  v.ValorIssRetido = 50;
  v.BaseCalculo = 1000;
  v.Aliquota = 5;
  v.ValorLiquidoNfse = 943.5;
  n.Servico.ItemListaServico = "17.01";
  n.Servico.Discriminacao = "Consultoria;Suporte";
  n.Servico.CodigoMunicipio = "3550308";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  n.Tomador.RazaoSocial = "Fulano";
  n.Tomador.Endereco.Endereco = "Rua A";
  n.Tomador.Endereco.CodigoMunicipio = "3550308";
  n.Tomador.Contato.Email = "f@example.com";
  n.Intermediario.RazaoSocial = "Intermediario SA";
  n.Intermediario.Identificacao.CpfCnpj = "06157250000116";
  n.ConstrucaoCivil.CodigoObra = "OBRA1";
  n.ConstrucaoCivil.Art = "ART1";
  const std::string primeiro = Escrever(n);
  TNFSe lida = Ler(primeiro);
  EXPECT_EQ(lida.tpXML, TtpXML::txmlRPS);
  // Compares bytes, not canonical forms, so order, decimals and spacing count too. The first text
  // comes from a note built in code and the second from a note that was read, so the two ways of
  // writing have to agree.
  EXPECT_EQ(Escrever(lida), primeiro);
}

TEST_F(LeitorAbrasf1, EdgesOfTheLayout) {
  struct Caso {
    const char* nome;
    std::string xml;
    std::function<void(const TNFSe&)> verificar;
  };
  // Ler also expects LerXml to return true, so the whole lot, which fills nothing, still counts as
  // a successful read. In the link case the ampersand is escaped twice: parsing the XML undoes one
  // level and the reader has to undo the other.
  const Caso casos[] = {
      {"a whole lot reads nothing",
       "<EnviarLoteRpsEnvio><LoteRps><ListaRps><Rps><InfRps><IdentificacaoRps><Numero>5</Numero>"
       "</IdentificacaoRps></InfRps></Rps></ListaRps></LoteRps></EnviarLoteRpsEnvio>",
       [](const TNFSe& n) { EXPECT_EQ(n.IdentificacaoRps.Numero, ""); }},
      {"InfNfse right under the root", "<CompNfse><InfNfse><Numero>3</Numero></InfNfse></CompNfse>",
       [](const TNFSe& n) { EXPECT_EQ(n.Numero, "3"); }},
      {"link with an escaped ampersand",
       Nfse("<LinkVisualizacaoNfse>https://x.example/n?a=1&amp;amp;b=2</LinkVisualizacaoNfse>"),
       [](const TNFSe& n) { EXPECT_EQ(n.Link, "https://x.example/n?a=1&b=2"); }},
      {"a short CNPJ stays, a 13-digit one gets its zero",
       Nfse("<PrestadorServico><IdentificacaoPrestador><Cnpj>191</Cnpj></IdentificacaoPrestador></PrestadorServico>"
            "<TomadorServico><IdentificacaoTomador><CpfCnpj><Cnpj>6157250000116</Cnpj></CpfCnpj>"
            "</IdentificacaoTomador></TomadorServico>"),
       [](const TNFSe& n) {
         // Only a lost leading zero is restored: 191 has three digits and stays, while the taker's
         // 13 digits get one zero in front to make 14. The two fragments also show that Cnpj is
         // read both directly under the identification and inside CpfCnpj.
         EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "191");
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "06157250000116");
       }},
      {"withheld ISS without its value",
       Nfse("<Servico><Valores><ValorServicos>1000</ValorServicos><IssRetido>1</IssRetido><ValorIss>50</ValorIss>"
            "</Valores></Servico>"),
       [](const TNFSe& n) {
         // The fragment has no ValorIssRetido. IssRetido is 1, so the ValorIss of 50 is taken as
         // the withheld amount.
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIssRetido, 50);
         // No net value is stated either, so it is worked out as 1000 - 50 = 950. A stated one is
         // kept as it is, like the 999 in ReadsAnNFSeOfTheSchema.
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 950);
       }},
      {"cancelled, then substituted",
       Nfse("<Numero>1</Numero>",
            "<NfseCancelamento><Confirmacao><InfConfirmacaoCancelamento><Sucesso>true</Sucesso>"
            "<DataHora>2026-01-01T10:00:00</DataHora></InfConfirmacaoCancelamento></Confirmacao></NfseCancelamento>"
            "<NfseSubstituicao><SubstituicaoNfse><NfseSubstituidora>2</NfseSubstituidora></SubstituicaoNfse>"
            "</NfseSubstituicao>"),
       [](const TNFSe& n) {
         EXPECT_TRUE(n.NfseCancelamento.Sucesso);
         EXPECT_EQ(n.NfseCancelamento.DataHora, EncodeDateTime(2026, 1, 1, 10, 0, 0));
         // With both groups present the substitution decides the status, while the cancellation's
         // date and Sucesso stay in the note.
         EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snSubstituido);
       }},
      {"the other name of the cancellation group",
       Nfse("", "<CancelamentoNfse><ConfirmacaoCancelamento><Datahora>2026-01-02T03:04:05</Datahora>"
                "</ConfirmacaoCancelamento></CancelamentoNfse>"),
       [](const TNFSe& n) {
         // This form has no InfConfirmacaoCancelamento level and spells Datahora with a small h.
         EXPECT_EQ(n.NfseCancelamento.DataHora, EncodeDateTime(2026, 1, 2, 3, 4, 5));
         // The group carries no Sucesso here, yet the note counts as cancelled.
         EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
       }},
      {"the civil-construction group as the 1.00 schema spells it",
       Nfse("<ContrucaoCivil><CodigoObra>OB1</CodigoObra><Art>ART1</Art></ContrucaoCivil>"),
       [](const TNFSe& n) {
         EXPECT_EQ(n.ConstrucaoCivil.CodigoObra, "OB1");
         EXPECT_EQ(n.ConstrucaoCivil.Art, "ART1");
       }},
      {"the civil-construction group as other layouts spell it",
       Nfse("<ConstrucaoCivil><CodigoObra>OB2</CodigoObra><Art>ART2</Art></ConstrucaoCivil>"),
       [](const TNFSe& n) {
         EXPECT_EQ(n.ConstrucaoCivil.CodigoObra, "OB2");
         EXPECT_EQ(n.ConstrucaoCivil.Art, "ART2");
       }},
      {"address by its other names, service items",
       Nfse("<PrestadorServico><Endereco><EnderecoDescricao>Rua C</EnderecoDescricao><Cidade>3550308</Cidade>"
            "<Estado>SP</Estado><CodigoPais>1058</CodigoPais></Endereco></PrestadorServico>"
            "<Servico><ItensServico><Descricao>X</Descricao><Quantidade>2</Quantidade>"
            "<ValorUnitario>1.2345</ValorUnitario></ItensServico><ItensServico><Descricao>Y</Descricao>"
            "</ItensServico></Servico>"),
       [](const TNFSe& n) {
         EXPECT_EQ(n.Prestador.Endereco.Endereco, "Rua C");
         EXPECT_EQ(n.Prestador.Endereco.CodigoMunicipio, "3550308");
         EXPECT_EQ(n.Prestador.Endereco.UF, "SP");
         EXPECT_EQ(n.Prestador.Endereco.CodigoPais, 1058);
         // The second item has only a description and still counts. A failed ASSERT leaves just
         // this lambda, before Items(0) is used, and the remaining cases still run.
         ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
         // Unit prices keep four decimals, unlike the service amounts, which take two.
         EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->ValorUnitario, 1.2345);
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    c.verificar(Ler(c.xml));
  }
}

// An RPS another program wrote, checked against the schema first, read and written back says
// what it said: the service code as it stood, the net value and the withheld ISS it states (not
// the ones worked out from the rest), the zeros, each number with its own decimals, its Id and
// the civil-construction group with its ART.
TEST_F(LeitorAbrasf1, AnRpsReadIsWrittenBackAsItStood) {
  const std::string xsd = tarvo::teste::SharedPath("schemas/nfse/abrasf-1.00/nfse.xsd");
  const std::string lote = tarvo::teste::ReadTestFile(FixtureAbrasf1("EnviarLoteRpsEnvio-v100-outro-emissor.xml"));
  ASSERT_EQ(ErrosDeSchema(lote, xsd), "");
  // The Rps is cut out of the lot because the reader takes nothing from a whole lot.
  const std::string rps = TrechoDoElemento(lote, "Rps");
  TNFSe n = Ler(rps);
  const TValores& v = n.Servico.Valores;
  // The sample writes this code as 0102. The note holds it dotted, and the writer has to bring the
  // undotted form back.
  EXPECT_EQ(n.Servico.ItemListaServico, "01.02");
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 990);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 0);
  EXPECT_EQ(n.ConstrucaoCivil.Art, "ART-2026");

  // Built here and not through Escrever, so TagConstrucaoCivil is left as the writer has it and
  // the group's name must still come out as the schema wants it.
  auto w = TNFSeWClass::Criar<TNFSeW_ABRASFv1>(provedor.get());
  w->NFSe = &n;
  w->GerarXml();
  const std::string escrito = TrimRight(w->Document().Xml());
  EXPECT_EQ(FormaCanonica(escrito, "InfRps"), FormaCanonica(lote, "InfRps")) << escrito;
  // The schema is applied to the whole lot, so the RPS written takes the place of the one read.
  // This needs rps to be the exact text found in the lot: otherwise nothing is replaced and the
  // original would be checked again.
  EXPECT_EQ(ErrosDeSchema(StringReplace(lote, rps, escrito), xsd), "");
}

// The same RPS with a description of runs of blanks and a trailing one, and with accents, read and
// written back: the blanks stay; the accents stay with accent removal off or in a signed RPS, and
// go with it on.
TEST_F(LeitorAbrasf1, TheTextsOfAnRpsReadAreWrittenBackFuso) {
  const std::string lote = tarvo::teste::ReadTestFile(FixtureAbrasf1("EnviarLoteRpsEnvio-v100-outro-emissor.xml"));
  for (const TFormaTextoLido& f : FormasTextoLido()) {
    SCOPED_TRACE(f.Nome);
    // A form with no description of its own uses the lot's text as it stands.
    const std::string mensagem = f.Descricao ? ComTextoNoElemento(lote, "Discriminacao", f.Descricao) : lote;
    const std::string rps = TrechoDoElemento(mensagem, "Rps");
    // The signature is added only to what is read. The expected text comes from the message
    // without it, and only InfRps is compared.
    TNFSe n = Ler(f.Assinado ? ComAssinatura(rps) : rps);
    auto w = TNFSeWClass::Criar<TNFSeW_ABRASFv1>(provedor.get());
    w->NFSe = &n;
    w->Opcoes().RetirarAcentos = f.RetirarAcentos;
    w->GerarXml();
    const std::string escrito = TrimRight(w->Document().Xml());
    const std::string lido = FormaCanonica(mensagem, "InfRps");
    // SemAcentos states the expected outcome and RetirarAcentos the option given to the writer.
    // They are separate because a signed RPS keeps its accents even with the option on.
    EXPECT_EQ(FormaCanonica(escrito, "InfRps"), f.SemAcentos ? RemoverAcentosAscii(lido) : lido) << escrito;
  }
}

// What the note no longer holds as read, and a note the program issues, are written by the
// layout's rules: the dotted code, two decimals, optional zeros left out, the Id of the RPS,
// texts without accents and runs of blanks.
TEST_F(LeitorAbrasf1, WhatChangedAfterReadingFollowsTheLayout) {
  const std::string rps =
      TrechoDoElemento(tarvo::teste::ReadTestFile(FixtureAbrasf1("EnviarLoteRpsEnvio-v100-outro-emissor.xml")), "Rps");
  // After mudar has altered the note just read, presente must occur in the RPS written and ausente
  // must not.
  struct Caso {
    const char* nome;
    std::function<void(TNFSe&)> mudar;
    const char* presente;
    const char* ausente;
  };
  // The first case is the baseline: the note holds 01.02 but 0102 is written, as it was read. In
  // "1000.0<" the closing sign pins the single decimal, so an amount written as 1000.00 would not
  // match it.
  const Caso casos[] = {
      {"as read", [](TNFSe&) {}, "<ItemListaServico>0102</ItemListaServico>", "01.02"},
      {"another code", [](TNFSe& n) { n.Servico.ItemListaServico = "01.03"; },
       "<ItemListaServico>01.03</ItemListaServico>", "0102"},
      {"another service value", [](TNFSe& n) { n.Servico.Valores.ValorServicos = 1200; },
       "<ValorServicos>1200.00</ValorServicos>", "1000.0<"},
      {"another RPS number", [](TNFSe& n) { n.IdentificacaoRps.Numero = "100"; }, "<InfRps id=\"Rps_100UN\">", "R0099"},
      {"another text with accents and blanks", [](TNFSe& n) { n.Servico.Discriminacao = "Manutenção  de sistemas"; },
       "<Discriminacao>Manutencao de sistemas</Discriminacao>", "Manutenção"},
      {"issued, a text with accents and blanks",
       [](TNFSe& n) {
         // Clearing Lidos drops what was kept from the reading, so the same values are written as
         // those of a note the program issues.
         n.Lidos.Clear();
         n.Servico.Discriminacao = "Manutenção  de sistemas";
       },
       "<Discriminacao>Manutencao de sistemas</Discriminacao>", "Manutenção"},
      {"issued", [](TNFSe& n) { n.Lidos.Clear(); }, "<ItemListaServico>01.02</ItemListaServico>", "<ValorDeducoes>"},
      {"issued, the rate as the layout writes it", [](TNFSe& n) { n.Lidos.Clear(); }, "<Aliquota>0.0500</Aliquota>",
       "<ValorIssRetido>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Read again for each case, because mudar changes the note.
    TNFSe n = Ler(rps);
    c.mudar(n);
    const std::string escrito = Escrever(n);
    EXPECT_NE(escrito.find(c.presente), std::string::npos) << escrito;
    // A text that could never occur passes this check as well, so keep the ausente strings in step
    // with the sample file.
    EXPECT_EQ(escrito.find(c.ausente), std::string::npos) << escrito;
  }
}

// A rate sent as a fraction by a layout of fractions is a percentage in the note.
// Amounts with a point and two decimals, rates with up to four, as the 1.00 schema types them;
// the comma only for a provider whose layout writes it; anything else names the element.
TEST_F(LeitorAbrasf1, NumbersInTheLayoutsFormOnly) {
  auto valores = [&](const std::string& corpo) { return Ler(Nfse("<Servico><Valores>" + corpo + "</Valores></Servico>")); };
  VerificarNumerosLidos("ValorServicos", NumerosDeDuasCasasComPonto(), [&](const std::string& t) {
    return valores("<ValorServicos>" + t + "</ValorServicos>").Servico.Valores.ValorServicos;
  });
  // An empty expected value marks a text that must be refused: 5.25001 has five decimals, and 5,25
  // has a comma where this provider's layout takes a point.
  VerificarNumerosLidos("Aliquota", {{"5.2500", 5.25}, {"2", 2}, {"5.25001", {}}, {"5,25", {}}},
                        [&](const std::string& t) { return valores("<Aliquota>" + t + "</Aliquota>").Servico.Valores.Aliquota; });
  // This has to come after the checks with a point, because readers created from here on expect
  // the comma.
  provedor->ConfigGeral().Params().SetAsString("DecimalComVirgula:");
  // The same amount with a point is now refused, and so is 1.234,56 with its thousands separator.
  // A whole number such as 7 needs neither sign and is still read.
  VerificarNumerosLidos("ValorIss", {{"1234,56", 1234.56}, {"7", 7}, {"1234.56", {}}, {"1.234,56", {}}},
                        [&](const std::string& t) { return valores("<ValorIss>" + t + "</ValorIss>").Servico.Valores.ValorIss; });
}

TEST_F(LeitorAbrasf1, RateOfALayoutOfFractions) {
  // Set before Ler, which creates the reader. On reading, the parameter makes the rate a hundred
  // times larger: 0.05 × 100 = 5.
  provedor->ConfigGeral().Params().SetAsString("Dividir100:");
  EXPECT_DOUBLE_EQ(Ler(Nfse("<Servico><Valores><Aliquota>0.05</Aliquota></Valores></Servico>")).Servico.Valores.Aliquota,
                   5);
}

}  // namespace

}  // namespace tarvo::nfse::teste
