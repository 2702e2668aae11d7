/*
 * Checks that XML of the ABRASF 2 layout, either an issued NFS-e or an RPS declaration, is read
 * into a TNFSe with the right values, and that the writer gives back what was read. Text goes
 * through TNFSeR_ABRASFv2 into the note and, in the round-trip tests, from the same note through
 * TNFSeW_ABRASFv2 back to text. Reader and writer are both pointed at the note before they run and
 * take their settings from a provider. The fixture LeitorAbrasf2 wraps the two directions as Ler
 * and Escrever, which share its provider. Tests that expect an exception, or need a provider of
 * their own per case, drive the classes directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

namespace {

std::string FixtureAbrasf2(const std::string& nome) {
  return tarvo::teste::SourceDir() + "/tests/nfse/providers/abrasf2/fixtures/" + nome;
}

// GoogleTest builds a new fixture object for each test, so a parameter set on provedor or a change
// of versao acts on the later calls of that test and does not leak into the next one.
class LeitorAbrasf2 : public ::testing::Test {
protected:
  // Reads a document into a new note and returns it by value. The result also carries Lidos, the
  // record of how values were written in the source, which the writer consults later, so a copy
  // that dropped it would break the round-trip tests.
  TNFSe Ler(const std::string& xml) {
    TNFSe n;
    auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(provedor.get());
    r->NFSe = &n;
    r->SetArquivo(xml);
    // A fatal ASSERT cannot be used in a function that returns a value. After a failed read the
    // note therefore still goes back to the caller, whose own checks then run on whatever was
    // filled.
    EXPECT_TRUE(r->LerXml());
    // The kind of document is exposed on the reader and on the note, and the two must agree.
    EXPECT_EQ(r->tpXML, n.tpXML);
    return n;
  }
  // Writes the note with the layout adjusted by ajustes; the default empty span leaves the
  // family's layout as it is. The version comes from the fixture at each call, so a test can write
  // one note in two versions by changing versao in between.
  std::string Escrever(TNFSe& n, std::span<const TAjusteAbrasf2> ajustes = {}) {
    auto w = TNFSeW_ABRASFv2::CriarComAjustes(provedor.get(), ajustes);
    w->NFSe = &n;
    w->VersaoNFSe = versao;
    w->GerarXml();
    // Trailing white space is cut so that two outputs can be compared, or fed to the reader, as
    // plain strings.
    return TrimRight(w->Document().Xml());
  }
  // The declaration of the 2.04 schema holding the elements given.
  static std::string Declaracao(const std::string& corpo) {
    // corpo is inserted as it stands, so the caller passes well-formed XML with its special
    // characters already escaped.
    return "<Rps xmlns=\"" + std::string(kNamespaceAbrasf2) + "\"><InfDeclaracaoPrestacaoServico>" + corpo +
           "</InfDeclaracaoPrestacaoServico></Rps>";
  }

  // Reader and writer are handed provedor.get(), so the provider has to outlive them; as a fixture
  // member it does.
  TProvedorAbrasf2 provedor;
  TVersaoNFSe versao = TVersaoNFSe::ve204;
};

// A note as a 2.04 city returns it, checked against the schema first: numbers, dates as
// written (the offset dropped, no shift), values, parties, the cancellation.
TEST_F(LeitorAbrasf2, ReadsAnNFSeOfTheSchema) {
  const std::string xml = tarvo::teste::ReadTestFile(FixtureAbrasf2("CompNfse-v204-cancelada.xml"));
  // An empty string means no schema errors. The check is fatal because the values below say
  // nothing about the reader if the fixture itself is not valid.
  ASSERT_EQ(ErrosDeSchema(xml, tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd")), "");
  const TNFSe n = Ler(xml);
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "123");
  EXPECT_EQ(n.CodigoVerificacao, "AB12CD34");
  EXPECT_EQ(n.infNFSe.ID, "NFSe202600000000123");
  // The access key expected here is the same text as the Id of the note.
  EXPECT_EQ(n.ChaveAcesso, "NFSe202600000000123");
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2026, 3, 10, 14, 5, 9));
  EXPECT_EQ(n.DataEmissaoRps, EncodeDate(2026, 3, 9));
  EXPECT_EQ(n.Competencia, EncodeDate(2026, 3, 1));
  EXPECT_EQ(n.OutrasInformacoes,
            "Consulte em https://nfse.example.gov.br/nota?n=123&c=AB12CD34 com o codigo\r\nObrigado");
  // The same address that stands within OutrasInformacoes, without the words before and after it.
  EXPECT_EQ(n.Link, "https://nfse.example.gov.br/nota?n=123&c=AB12CD34");
  EXPECT_EQ(n.DescricaoCodigoTributacaoMunicipio, "Suporte tecnico");
  EXPECT_DOUBLE_EQ(n.ValorCredito, 1.25);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "1234");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "A1");
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  EXPECT_EQ(n.IncentivadorCultural, TnfseSimNao::snNao);
  EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::noNenhum);

  const TDadosServico& s = n.Servico;
  EXPECT_EQ(s.ItemListaServico, "17.01");
  EXPECT_EQ(s.CodigoCnae, "6201500");
  EXPECT_EQ(s.CodigoNBS, "115061000");
  EXPECT_EQ(s.Discriminacao, "Consultoria\r\nSuporte");
  EXPECT_EQ(s.CodigoMunicipio, "3550308");
  // The municipality of incidence is held as a number, while CodigoMunicipio above holds the same
  // code as text.
  EXPECT_EQ(s.MunicipioIncidencia, 3550308);
  EXPECT_EQ(s.ResponsavelRetencao, TnfseResponsavelRetencao::rtTomador);
  const TValores& v = s.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 10);
  EXPECT_DOUBLE_EQ(v.ValorTotalTributos, 101);
  // The amounts fit together: 1000 less deductions of 10 is a base of 990, and 5% of that is the
  // ISS of 49.50. As the tax is withheld, ValorIssRetido repeats the full ISS.
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 990);
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(v.ValorIss, 49.5);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 49.5);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 51.5);
  // As the NFS-e states it, not 1000 - 51.50 - 2 - 49.50 - 3 - 4.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 912);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 993);
  // The net value is found in two places, the values of the service and those of the NFS-e, and
  // both must hold the stated 912 rather than the 890 that the subtraction above would give.
  EXPECT_DOUBLE_EQ(n.ValoresNfse.ValorLiquidoNfse, 912);

  // XML cannot hold a bare ampersand in text, so this name also shows that the reader decodes it.
  EXPECT_EQ(n.Prestador.RazaoSocial, "Acme & Filhos Ltda");
  EXPECT_EQ(n.Prestador.NomeFantasia, "Acme");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(n.Prestador.Endereco.Endereco, "Av. Paulista");
  EXPECT_EQ(n.Prestador.Endereco.CEP, "01310100");
  EXPECT_EQ(n.Prestador.Contato.Email, "fiscal@acme.example");
  EXPECT_EQ(n.OrgaoGerador.CodigoMunicipio, "3550308");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.RazaoSocial, "Fulano de Tal");
  EXPECT_EQ(n.Tomador.Endereco.UF, "RJ");
  EXPECT_EQ(n.Tomador.Contato.Email, "fulano@example.com");

  // The status of the note follows from the cancellation group, whose Id, date and request are
  // checked below it.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.NfseCancelamento.ID, "Canc123");
  EXPECT_EQ(n.NfseCancelamento.DataHora, EncodeDateTime(2026, 3, 12, 9, 30, 0));
  EXPECT_EQ(n.NfseCancelamento.Pedido.IdentificacaoNfse.Numero, "123");
  EXPECT_EQ(n.NfseCancelamento.Pedido.IdentificacaoNfse.Cnpj, "11222333000181");
  EXPECT_EQ(n.NfseCancelamento.Pedido.CodigoCancelamento, "2");
}

// The RPS the family's writer writes reads back into a note that writes the same bytes, in
// every time zone: the whole note with withheld ISS and line breaks, the least one, a foreign
// taker, each by the family's defaults and by a provider on the 2.04 schema.
TEST_F(LeitorAbrasf2, ReescritaDoRpsFuso) {
  // Builds the foreign taker from the complete note: a foreign tax number, the state EX and a
  // country code, with the ISS withheld as well.
  auto exterior = [] {
    TNFSe n = NotaCompletaAbrasf2();
    n.Tomador.IdentificacaoTomador.Nif = "DE-1";
    n.Tomador.Endereco.UF = "EX";
    n.Tomador.Endereco.CodigoPais = 2399;
    n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
    n.OutrasInformacoes = "x";
    return n;
  };
  // std::function gives the two plain functions and the lambda one type, so that they fit in one
  // array. Each call builds a new note, so no change carries over to the next round.
  const std::function<TNFSe()> notas[] = {NotaCompletaAbrasf2, NotaMinimaAbrasf2, exterior};
  // The first, empty span is spelled with its type because the elements of a braced list in a
  // range-for must share one type.
  for (const auto& ajustes : {std::span<const TAjusteAbrasf2>(), AjustesSchema204()})
    for (const auto& nota : notas) {
      TNFSe n = nota();
      // Replaces the description of each of the three notes, so that the least one is also written
      // with a text in two parts.
      n.Servico.Discriminacao = "Linha 1;Linha 2";
      const std::string primeiro = Escrever(n, ajustes);
      SCOPED_TRACE(primeiro);
      TNFSe lida = Ler(primeiro);
      EXPECT_EQ(lida.tpXML, TtpXML::txmlRPS);
      // The comparison is between two written texts, not between two notes. A field that the
      // writer leaves out of the first text is therefore not noticed here.
      EXPECT_EQ(Escrever(lida, ajustes), primeiro);
    }
}

// A declaration another program wrote for a 2.04 city, checked against the schema first, read and
// written back says what it said: its Ids, the zeros, each number with its own decimals, the
// reason for no exigibility, the event and the complementary information.
TEST_F(LeitorAbrasf2, ADeclarationReadIsWrittenBackAsItStood) {
  const std::string xsd = tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd");
  const std::string mensagem = tarvo::teste::ReadTestFile(
      tarvo::teste::SharedPath("fixtures/nfse-outside/el/2.04_GerarNfseEnvio-env-loterps.xml"));
  ASSERT_EQ(ErrosDeSchema(mensagem, xsd), "");
  // Only the Rps element is cut out for the reader; the message around it is kept for the
  // comparison and the last schema check.
  const std::string rps = TrechoDoElemento(mensagem, "Rps");
  TNFSe n = Ler(rps);
  EXPECT_EQ(n.Servico.IdentifNaoExigibilidade, "ABC");
  EXPECT_EQ(n.Servico.Evento.idAtvEvt, "IDENTEVENTO");
  EXPECT_EQ(n.Servico.Evento.xNome, "DESCRICAO EVENTO");
  EXPECT_EQ(n.InformacoesComplementares, "INFORMACAO EXTRA BLA BLA BLA");

  // The city's schema carries the total of the taxes.
  std::vector<TAjusteAbrasf2> ajustes(AjustesSchema204().begin(), AjustesSchema204().end());
  // An adjustment names a member of the layout together with the value for it. Copying the shared
  // list into a vector first lets the test add one entry without touching the list that other
  // tests use.
  ajustes.push_back({&TLeiauteAbrasf2::NrOcorrValTotTrib, 0});
  const std::string escrito = Escrever(n, ajustes);
  // Only the inner declaration is compared, in canonical form, so differences in the Rps element
  // around it do not count.
  EXPECT_EQ(FormaCanonica(escrito, "InfDeclaracaoPrestacaoServico"),
            FormaCanonica(mensagem, "InfDeclaracaoPrestacaoServico"))
      << escrito;
  // The schema describes the whole message, so the rewritten Rps is put back in the place of the
  // old one before checking. The replacement searches by text, which is why rps must be an
  // unaltered piece of mensagem.
  EXPECT_EQ(ErrosDeSchema(StringReplace(mensagem, rps, escrito), xsd), "");
}

// The declarations other programs wrote for cities of the family's layouts (one RPS each), read
// and written back by the writer set up as each city's layout is, say what they said: a
// description with runs of blanks and a trailing one keeps them, and accents stay with accent
// removal off or in a signed declaration, and go with it on, as for a note the program issues.
TEST_F(LeitorAbrasf2, OutsideDeclarationsAreWrittenBackAsTheyStoodFuso) {
  using L = TLeiauteAbrasf2;
  // One city's message with the settings the writer needs to reproduce it: version, prefix,
  // namespace and layout adjustments.
  struct Caso {
    const char* arquivo;
    TVersaoNFSe versao;
    const char* rps;  // the RPS element as the message names it
    const char* prefixo;
    const char* xmlns;
    std::vector<TAjusteAbrasf2> ajustes;
  };
  const std::vector<TAjusteAbrasf2> schema204(AjustesSchema204().begin(), AjustesSchema204().end());
  // Takes the base list by value, so each case gets its own extended copy and schema204 stays as
  // it was.
  auto com = [](std::vector<TAjusteAbrasf2> a, std::initializer_list<TAjusteAbrasf2> mais) {
    a.insert(a.end(), mais);
    return a;
  };
  // An empty list of adjustments means the family's own layout. The last row is the one with a
  // prefix: its element is looked up as ns2:Rps, and its types live in a namespace other than the
  // family's.
  const Caso casos[] = {
      {"el/2.04_GerarNfseEnvio-env-loterps.xml", TVersaoNFSe::ve204, "Rps", "", kNamespaceAbrasf2,
       com(schema204, {{&L::NrOcorrValTotTrib, 0}})},
      {"webiss/GerarNfseEnvio-env-loterps.xml", TVersaoNFSe::ve202, "Rps", "", kNamespaceAbrasf2, {}},
      {"webiss/EnviarLoteRpsEnvio-env-loterps.xml", TVersaoNFSe::ve202, "Rps", "", kNamespaceAbrasf2, {}},
      {"fiorilli/GerarNfse-env-loterps.xml", TVersaoNFSe::ve201, "Rps", "", kNamespaceAbrasf2, {}},
      {"sigiss/EnviarLoteRpsSincronoEnvio-env-loterps.xml", TVersaoNFSe::ve203, "Rps", "", kNamespaceAbrasf2, {}},
      {"giss/EnviarLoteRpsEnvio-env-loterps.xml", TVersaoNFSe::ve204, "ns2:Rps", "ns2",
       "http://www.giss.com.br/tipos-v2_04.xsd", com(schema204, {{&L::NrOcorrValTotTrib, 0}})},
  };
  // Crosses each message with each text form, so a city's layout is tried with different
  // descriptions, with and without a signature, and with accent removal on or off.
  for (const Caso& c : casos)
    for (const TFormaTextoLido& f : FormasTextoLido()) {
      SCOPED_TRACE(std::string(c.arquivo) + ", " + f.Nome);
      std::string mensagem =
          tarvo::teste::ReadTestFile(tarvo::teste::SharedPath(std::string("fixtures/nfse-outside/") + c.arquivo));
      // The description is replaced in the whole message before the Rps is cut out, so the text
      // that is read and the text compared at the end both carry it. A form without a description
      // keeps the message's own.
      if (f.Descricao) mensagem = ComTextoNoElemento(mensagem, "Discriminacao", f.Descricao);
      std::string rps = TrechoDoElemento(mensagem, c.rps);
      // The signature goes into the piece that is read, not into mensagem. The comparison covers
      // the inner declaration only, so the expected text needs no signature.
      if (f.Assinado) rps = ComAssinatura(rps);
      // A new provider for each round, because the namespace set on it belongs to one case.
      // Declared before the reader and the writer, it is also destroyed after them.
      TProvedorAbrasf2 p;
      p->ConfigMsgDados().XmlRps.xmlns = c.xmlns;
      TNFSe n;
      auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(p.get());
      r->NFSe = &n;
      r->SetArquivo(rps);
      // The failure is fatal here: writing a note that was not read would only add misleading
      // differences.
      ASSERT_TRUE(r->LerXml());
      auto w = TNFSeW_ABRASFv2::CriarComAjustes(p.get(), c.ajustes);
      w->NFSe = &n;
      w->VersaoNFSe = c.versao;
      w->PrefixoPadrao = c.prefixo;
      // Set on the writer in use, not on the provider, so it holds for this round alone.
      w->Opcoes().RetirarAcentos = f.RetirarAcentos;
      w->GerarXml();
      const std::string escrito = w->Document().Xml();
      const std::string lido = FormaCanonica(mensagem, "InfDeclaracaoPrestacaoServico");
      // The expected text loses its accents by SemAcentos, not by RetirarAcentos. The two differ
      // for a signed declaration, where the option may be on and the accents must still stay.
      EXPECT_EQ(FormaCanonica(escrito, "InfDeclaracaoPrestacaoServico"), f.SemAcentos ? RemoverAcentosAscii(lido) : lido)
          << escrito;
    }
}

// A note the program issues for 2.04 carries the same groups, and none before 2.04.
TEST_F(LeitorAbrasf2, TheGroupsOf204) {
  // This note is built in memory and never read, so nothing in it records an original form for the
  // writer to follow.
  TNFSe n = NotaMinimaAbrasf2();
  n.Servico.IdentifNaoExigibilidade = "77";
  n.Servico.Evento.xNome = "Feira";
  n.InformacoesComplementares = "Mais";
  const std::string em204 = Escrever(n);
  // The search text spans two elements, so it checks their order as well: the identifier must come
  // right after ExigibilidadeISS, with nothing in between.
  EXPECT_NE(em204.find("<ExigibilidadeISS>1</ExigibilidadeISS><IdentifNaoExigibilidade>77</IdentifNaoExigibilidade>"),
            std::string::npos)
      << em204;
  // Only xNome was filled, so the event holds its description and no empty element for the
  // identifier.
  EXPECT_NE(em204.find("<Evento><DescricaoEvento>Feira</DescricaoEvento></Evento>"
                       "<InformacoesComplementares>Mais</InformacoesComplementares>"),
            std::string::npos)
      << em204;
  // Takes effect in the next Escrever; the note itself is not changed between the two outputs.
  versao = TVersaoNFSe::ve203;
  const std::string em203 = Escrever(n);
  // The bare name is searched for, without brackets, so an opening, closing or empty element would
  // be found alike.
  for (const char* tag : {"IdentifNaoExigibilidade", "Evento", "InformacoesComplementares"})
    EXPECT_EQ(em203.find(tag), std::string::npos) << tag;
}

// Each party's number is written back in the element it came in, Cpf or Cnpj, whatever its
// length; a note the program issues, or a number changed since, takes the element by length.
TEST_F(LeitorAbrasf2, CpfOrCnpjAsRead) {
  // A number, the element it arrives in, a change made between reading and writing, and the
  // element expected in the output.
  struct TCaso {
    const char* Elemento;
    const char* Numero;
    std::function<void(TNFSe&)> Mudar;
    const char* Escrito;
  };
  const auto nada = [](TNFSe&) {};
  // The first two rows have lengths that contradict their element: 11 digits in Cnpj and 13 in
  // Cpf. They come back unchanged, so the recorded element wins over the length. In the fifth row
  // Lidos is cleared, and the same 11 digits in Cnpj then go out as Cpf.
  const TCaso casos[] = {
      {"Cnpj", "12345678909", nada, "<Cnpj>12345678909</Cnpj>"},
      {"Cpf", "0012345678909", nada, "<Cpf>0012345678909</Cpf>"},
      {"Cnpj", "11222333000181", nada, "<Cnpj>11222333000181</Cnpj>"},
      {"Cpf", "12345678909", nada, "<Cpf>12345678909</Cpf>"},
      {"Cnpj", "12345678909", [](TNFSe& n) { n.Lidos.Clear(); }, "<Cpf>12345678909</Cpf>"},
      {"Cpf", "0012345678909",
       [](TNFSe& n) {
         // Only the last digit changes, from 9 to 8, and Lidos is left alone. The record no longer
         // matches the number, so the 13 digits are written by length, as Cnpj and not as the Cpf
         // that was read.
         for (std::string* d : {&n.Prestador.IdentificacaoPrestador.CpfCnpj, &n.Tomador.IdentificacaoTomador.CpfCnpj,
                                &n.Intermediario.Identificacao.CpfCnpj})
           *d = "0012345678908";
       },
       "<Cnpj>0012345678908</Cnpj>"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::string(c.Elemento) + " " + c.Numero);
    // The same fragment serves provider, taker and intermediary, which is why three occurrences
    // are expected below.
    const std::string doc = std::string("<CpfCnpj><") + c.Elemento + ">" + c.Numero + "</" + c.Elemento + "></CpfCnpj>";
    TNFSe n = Ler(Declaracao("<Competencia>2026-03-10</Competencia><Servico><Valores><ValorServicos>10.00</ValorServicos>"
                             "</Valores><IssRetido>2</IssRetido><Discriminacao>X</Discriminacao>"
                             "<CodigoMunicipio>3550308</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS>"
                             "</Servico><Prestador>" + doc + "</Prestador><Tomador><IdentificacaoTomador>" + doc +
                             "</IdentificacaoTomador><RazaoSocial>T</RazaoSocial></Tomador><Intermediario>"
                             "<IdentificacaoIntermediario>" + doc + "</IdentificacaoIntermediario><RazaoSocial>I"
                             "</RazaoSocial></Intermediario><OptanteSimplesNacional>2</OptanteSimplesNacional>"
                             "<IncentivoFiscal>2</IncentivoFiscal>"));
    c.Mudar(n);
    const std::string escrito = Escrever(n);
    std::size_t vezes = 0;
    // The search text includes the tags, so a number written in the wrong element is not counted.
    // A total below three means that at least one party lost its element.
    for (std::size_t p = escrito.find(c.Escrito); p != std::string::npos; p = escrito.find(c.Escrito, p + 1)) ++vezes;
    EXPECT_EQ(vezes, 3u) << escrito;
  }
}

// Each row reads a document and checks what the note got.
TEST_F(LeitorAbrasf2, WhatItAcceptsBeyondTheWriter) {
  struct Caso {
    const char* nome;
    std::string xml;
    std::function<void(const TNFSe&)> verificar;
  };
  // A small NFS-e shared by several rows. It leaves out ValorServicos on purpose and gives a net
  // value of 950.00; its Status of 1 is the text that one row replaces with 2 to make the RPS a
  // cancelled one.
  const std::string inf = "<InfNfse><Numero>9</Numero><ValoresNfse><ValorLiquidoNfse>950.00</ValorLiquidoNfse>"
                          "</ValoresNfse><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps>"
                          "<Status>1</Status></Rps><Servico><Valores><ValorIss>5</ValorIss></Valores></Servico>"
                          "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse>";
  const Caso casos[] = {
      {"the declared service value missing: the net value of the NFS-e",
       "<CompNfse><Nfse>" + inf + "</Nfse></CompNfse>",
       [](const TNFSe& n) {
         // With no declared service value, the 950.00 of ValorLiquidoNfse stands in for it. The
         // ISS of 5 is given only in the declaration, yet it is expected in the values of the
         // NFS-e too.
         EXPECT_EQ(n.Numero, "9");
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 950);
         EXPECT_DOUBLE_EQ(n.ValoresNfse.ValorIss, 5);
       }},
      {"a wrapper tcCompNfse", "<Resposta><tcCompNfse><Nfse>" + inf + "</Nfse></tcCompNfse></Resposta>",
       [](const TNFSe& n) { EXPECT_EQ(n.Numero, "9"); }},
      {"cancellation without its inner group and date: normal",
       "<CompNfse><Nfse>" + inf + "</Nfse><NfseCancelamento><Confirmacao/></NfseCancelamento></CompNfse>",
       [](const TNFSe& n) { EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal); }},
      {"cancellation without date of an RPS cancelled: cancelled",
       "<CompNfse><Nfse>" + StringReplace(inf, "<Status>1", "<Status>2") +
           "</Nfse><NfseCancelamento><Confirmacao/></NfseCancelamento></CompNfse>",
       [](const TNFSe& n) { EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado); }},
      {"the inner confirmation's date is kept",
       "<CompNfse><Nfse>" + inf +
           "</Nfse><NfseCancelamento><Confirmacao><InfConfirmacaoCancelamento><Sucesso>true</Sucesso>"
           "<DataHora>2026-04-01T10:00:00Z</DataHora></InfConfirmacaoCancelamento></Confirmacao></NfseCancelamento>"
           "<NfseSubstituicao><SubstituicaoNfse><NfseSubstituidora>10</NfseSubstituidora></SubstituicaoNfse>"
           "</NfseSubstituicao></CompNfse>",
       [](const TNFSe& n) {
         EXPECT_TRUE(n.NfseCancelamento.Sucesso);
         // The Z is dropped without a shift: 10:00 in the text is 10:00 in the note, whatever the
         // local time zone.
         EXPECT_EQ(n.NfseCancelamento.DataHora, EncodeDateTime(2026, 4, 1, 10, 0, 0));
         EXPECT_EQ(n.NfseSubstituidora, "10");
         // The document has both a cancellation and a substitution, and the substitution decides
         // the status.
         EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snSubstituido);
       }},
      {"withheld ISS", Declaracao("<Servico><Valores><ValorServicos>1000</ValorServicos><ValorIss>50</ValorIss>"
                                  "<Aliquota>0.05</Aliquota></Valores><IssRetido>1</IssRetido></Servico>"),
       [](const TNFSe& n) {
         // IssRetido of 1 marks the tax as withheld, so ValorIss is copied to ValorIssRetido and
         // taken off the net value: 1000 - 50 = 950. The rate stays 0.05 because this provider
         // does not ask for fractions to be converted.
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIssRetido, 50);
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 50);
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 950);
         EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 0.05);
       }},
      {"a net value below the computed one stays",
       Declaracao("<Servico><Valores><ValorServicos>1000</ValorServicos><ValorLiquidoNfse>900</ValorLiquidoNfse>"
                  "</Valores></Servico>"),
       [](const TNFSe& n) { EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 900); }},
      {"foreign taker", Declaracao("<TomadorServico><EnderecoExterior><CodigoPais>0249</CodigoPais>"
                                   "<EnderecoCompletoExterior>5th Av</EnderecoCompletoExterior></EnderecoExterior>"
                                   "</TomadorServico>"),
       [](const TNFSe& n) {
         // The document gives no state. EX comes from the foreign address, and the country code
         // 0249 is read as the number 249.
         EXPECT_EQ(n.Tomador.Endereco.UF, "EX");
         EXPECT_EQ(n.Tomador.Endereco.CodigoPais, 249);
         EXPECT_EQ(n.Tomador.Endereco.Endereco, "5th Av");
       }},
      {"Brazil abroad keeps the state",
       Declaracao("<TomadorServico><Endereco><Uf>SP</Uf></Endereco><EnderecoExterior><CodigoPais>1058</CodigoPais>"
                  "</EnderecoExterior></TomadorServico>"),
       [](const TNFSe& n) { EXPECT_EQ(n.Tomador.Endereco.UF, "SP"); }},
      {"the item code from the municipal code",
       Declaracao("<Servico><CodigoTributacaoMunicipio>01.07</CodigoTributacaoMunicipio></Servico>"),
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.ItemListaServico, "01.07"); }},
      {"a declaration without its wrapper, escaped line breaks",
       "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>8</Numero></IdentificacaoRps></Rps>"
       "<InformacoesComplementares>a&amp;lt;br&amp;gt;b</InformacoesComplementares>"
       "<Servico><ValorTotTributos>1</ValorTotTributos></Servico></InfDeclaracaoPrestacaoServico>",
       [](const TNFSe& n) {
         EXPECT_EQ(n.IdentificacaoRps.Numero, "8");
         // The text is escaped twice. XML parsing turns it into a&lt;br&gt;b, a second decoding
         // gives the br tag, and that tag becomes the line break.
         EXPECT_EQ(n.InformacoesComplementares, "a\r\nb");
       }},
      {"three services in a list", Declaracao("<ListaServicos>" + std::string(
                                      "<Servico><Valores><ValorServicos>10</ValorServicos></Valores>"
                                      "<ItemListaServico>0101</ItemListaServico><Discriminacao>A</Discriminacao>"
                                      "</Servico><Servico><Valores><ValorServicos>20</ValorServicos></Valores>"
                                      "<Discriminacao>B</Discriminacao></Servico><Servico><Valores>"
                                      "<ValorServicos>30</ValorServicos></Valores><CodigoMunicipio>3304557"
                                      "</CodigoMunicipio></Servico>") + "</ListaServicos>"),
       [](const TNFSe& n) {
         // Fatal, because the lines below index into the list. Inside a lambda it leaves only the
         // lambda, so the remaining rows still run.
         ASSERT_EQ(n.Servico.ItemServico.Count(), 3);
         EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(1)->ValorTotal, 20);
         // No quantity is given for any of the services, so 1 is the default.
         EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(2)->Quantidade, 1);
         EXPECT_EQ(n.Servico.ItemServico.Items(0)->Descricao, "A");
         // Only the third service states a municipality, and it still reaches the service of the
         // note.
         EXPECT_EQ(n.Servico.CodigoMunicipio, "3304557");
       }},
      {"a lot reads no declaration of its own", "<EnviarLoteRpsEnvio><LoteRps><NumeroLote>1</NumeroLote></LoteRps>"
                                                "</EnviarLoteRpsEnvio>",
       [](const TNFSe& n) { EXPECT_EQ(n.IdentificacaoRps.Numero, ""); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Ler also expects LerXml to return true, so each row, the lot without a declaration included,
    // must count as a successful read.
    c.verificar(Ler(c.xml));
  }
}

// Amounts with a point and two decimals, rates with up to four (the program's own writer
// writes four unless the provider asks for two); the comma only for a provider whose layout
// writes it; anything else names the element.
TEST_F(LeitorAbrasf2, NumbersInTheLayoutsFormOnly) {
  // Returns the values by copy, which is needed because the note that Ler gives back is a
  // temporary and ends with this statement.
  auto valores = [&](const std::string& corpo) {
    return Ler(Declaracao("<Servico><Valores>" + corpo + "</Valores></Servico>")).Servico.Valores;
  };
  VerificarNumerosLidos("ValorServicos", NumerosDeDuasCasasComPonto(), [&](const std::string& t) {
    return valores("<ValorServicos>" + t + "</ValorServicos>").ValorServicos;
  });
  // An empty second member marks a text that must be refused. Four decimals and a whole number
  // pass, while a fifth decimal or a comma does not.
  VerificarNumerosLidos("AliquotaPis", {{"0.6500", 0.65}, {"3", 3}, {"0.65001", {}}, {"0,65", {}}},
                        [&](const std::string& t) { return valores("<AliquotaPis>" + t + "</AliquotaPis>").AliquotaPis; });
  // Must come after the checks above, since it changes the provider for the reads that follow.
  // From here the comma is the only decimal mark: 10.50 is refused, and so is a point for the
  // thousands.
  provedor->ConfigGeral().Params().SetAsString("DecimalComVirgula:");
  VerificarNumerosLidos("ValorDeducoes", {{"10,50", 10.5}, {"10", 10}, {"10.50", {}}, {"1.000,50", {}}},
                        [&](const std::string& t) { return valores("<ValorDeducoes>" + t + "</ValorDeducoes>").ValorDeducoes; });
}

TEST_F(LeitorAbrasf2, RatesOfALayoutOfFractions) {
  // Set before Ler creates its reader. With this parameter the fraction 0.05 becomes the
  // percentage 5; without it the reader keeps 0.05.
  provedor->ConfigGeral().Params().SetAsString("Dividir100:");
  const TNFSe n = Ler(Declaracao("<Servico><Valores><Aliquota>0.05</Aliquota></Valores></Servico>"));
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 5);
}

// A code the reader reads as a number is the layout's digits or an error naming the element and
// its text, never the digits picked out of it.
TEST_F(LeitorAbrasf2, CodesReadAsNumbers) {
  struct Caso {
    const char* texto;
    int esperado;  // -1: an error
  };
  // Leading zeros and outer blanks are accepted, and an empty element reads as 0. A blank inside,
  // letters, a sign or a decimal part is an error, even where a lenient conversion would still
  // find 1058.
  const Caso casos[] = {{"1058", 1058}, {"0076", 76},   {" 249 ", 249}, {"", 0},
                        {"10 58", -1},  {"BR1058", -1}, {"-1058", -1},  {"1058.0", -1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const std::string xml = Declaracao("<Servico><CodigoPais>" + std::string(c.texto) + "</CodigoPais></Servico>");
    if (c.esperado >= 0) {
      EXPECT_EQ(Ler(xml).Servico.CodigoPais, c.esperado);
      continue;
    }
    // The failing rows do not use Ler, because the exception has to be caught here and the note
    // must stay in reach to report what was read.
    TNFSe n;
    auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(provedor.get());
    r->NFSe = &n;
    r->SetArquivo(xml);
    try {
      r->LerXml();
      // Records the failure without leaving the test, so the remaining rows are still tried.
      ADD_FAILURE() << "read as " << n.Servico.CodigoPais;
    } catch (const std::exception& e) {
      // The message quotes the text with its outer blanks removed, hence the Trim on the expected
      // side.
      EXPECT_EQ(std::string(e.what()), "Valor inválido para CodigoPais (número inteiro): " + Trim(c.texto));
    }
  }
}

TEST_F(LeitorAbrasf2, NoTextIsAnError) {
  TNFSe n;
  auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(provedor.get());
  // The note is set but SetArquivo is not called, so the missing text is the one thing left for
  // LerXml to complain about.
  r->NFSe = &n;
  try {
    r->LerXml();
    FAIL() << "read an empty text";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Arquivo xml não carregado.");
  }
}

}  // namespace

}  // namespace tarvo::nfse::teste
