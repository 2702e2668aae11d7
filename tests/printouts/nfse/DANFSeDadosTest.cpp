// The DANFSe print-out base and its data sets: the link with the NFS-e component, the PDF
// folder of a note, the taker's complements and the ten data sets loaded from a note with the
// city provider's descriptions.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <string>

#include "cte/services/ZUReCTe.h"
#include "dfe/base/DateTime.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/nfse/DANFSeTestSupport.h"

namespace tarvo::nfse::teste {

namespace {

using printouts::EZUReNFSeXDANFSeFR;
using printouts::TZUReNFSeXDANFSeClass;

// Exercises the step that turns a service note into the named data sets a DANFSe template reads,
// and the checks made before printing. A typical test takes a fresh note, changes the fields it
// cares about, hands it to D.CarregaDados and reads the rows back with Campo and Linhas. Other
// tests put notes in D.NotasFiscais and let PreparedReport or PathPDF pick them up. D is the
// print-out and C the NFS-e component it is linked to; their settings last for a whole test, so a
// later load in the same test still sees what an earlier step configured.
class DANFSeDadosTest : public ::testing::Test, public TDANFSeTeste {
protected:
  // The ABRASF 2.04 note of the reader's fixture, as authorised (its cancellation taken off).
  TNFSe Nota() {
    // The fixture holds a cancelled note, so both the status and the cancellation record are
    // reset. The note is returned by value, so a test can alter its copy without touching another
    // one.
    TNFSe n = LerAbrasf2(FixtureNFSe("abrasf2/fixtures/CompNfse-v204-cancelada.xml"));
    n.SituacaoNfse = TStatusNFSe::snNormal;
    n.NfseCancelamento = TConfirmacaoCancelamento();
    return n;
  }
  // Gives back the text of the exception f throws. When nothing is thrown the marker "<nada>"
  // comes back, so a missing exception fails the comparison with a readable value. Exceptions not
  // derived from std::exception pass through to the test runner.
  std::string Falha(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<nada>";
  }
};

TEST_F(DANFSeDadosTest, LinkAcceptsOnlyAnNFSeComponentAndIsDroppedWhenItGoes) {
  auto cte = TZUReDFe::Criar<cte::TZUReCTe>();
  // The refused component must leave the existing link as it was, which the next check confirms.
  EXPECT_EQ(Falha([&] { D.SetZUReNFSe(cte.get()); }), "ZUReDANFSeX.ZUReNFSe deve ser do tipo TZUReNFSeX");
  EXPECT_EQ(D.ZUReNFSe(), C.get());
  D.SetZUReNFSe(C.get());
  EXPECT_EQ(D.ZUReNFSe(), C.get());
  auto outro = TZUReDFe::Criar<TComponenteDANFSe>();
  D.SetZUReNFSe(outro.get());
  EXPECT_EQ(D.ZUReNFSe(), outro.get());
  // C was replaced by outro, so word of its going must not clear the link. Only the notice about
  // the component linked at that moment does.
  D.Notification(C.get());
  EXPECT_EQ(D.ZUReNFSe(), outro.get());
  D.Notification(outro.get());
  EXPECT_EQ(D.ZUReNFSe(), nullptr);
  TNFSe n = Nota();
  // With the link gone, the printing call and the three PDF overloads must stop with the same
  // message, whether or not a note is passed.
  for (auto& chamada : std::initializer_list<std::function<void()>>{
           [&] { D.ImprimirDANFSe(&n); }, [&] { D.ImprimirDANFSePDF(&n); },
           [&] { std::string s; D.ImprimirDANFSePDF(s, &n); }, [&] { D.ImprimirDANFSePDF(); }})
    EXPECT_EQ(Falha(chamada), "Propriedade ZUReNFSe não assinalada.");
}

TEST_F(DANFSeDadosTest, BasePrintsNothingAndNamesTheEntryPoint) {
  TZUReNFSeXDANFSeClass base;
  std::string s;
  // The base class has no output of its own: its entry points throw their own name as the message,
  // and the two PDF overloads share one name.
  EXPECT_EQ(Falha([&] { base.VisualizarDANFSe(); }), "VisualizarDANFSe");
  EXPECT_EQ(Falha([&] { base.ImprimirDANFSe(); }), "ImprimirDANFSe");
  EXPECT_EQ(Falha([&] { base.ImprimirDANFSePDF(); }), "ImprimirDANFSePDF");
  EXPECT_EQ(Falha([&] { base.ImprimirDANFSePDF(s); }), "ImprimirDANFSePDF");
  // The concrete print-out answers the preview call in the same way as the base.
  EXPECT_EQ(Falha([&] { D.VisualizarDANFSe(); }), "VisualizarDANFSe");
  EXPECT_EQ(base.TamanhoFonte, 6);
  EXPECT_TRUE(base.FormatarNumeroDocumentoNFSe);
  EXPECT_EQ(base.Provedor, TnfseProvedor::proNenhum);
  EXPECT_EQ(base.Producao, TnfseSimNao::snSim);
}

TEST_F(DANFSeDadosTest, TemplateMustBeGivenAndAnFr3FileMustExist) {
  TNFSe n = Nota();
  // A template made of blanks counts as not given, so it gets the first message and not the one
  // about a bad path.
  D.FastFile = "  ";
  EXPECT_EQ(Falha([&] { D.ImprimirDANFSePDF(&n); }), "Caminho do arquivo de impressão do DANFSe não assinalado.");
  // Nothing has been written at this path yet. The .fr3 ending makes the text count as a file
  // name, hence the message that quotes it.
  D.FastFile = Pasta.Path("DANFSe.fr3");
  EXPECT_EQ(Falha([&] { D.ImprimirDANFSePDF(&n); }),
            "Caminho do arquivo de impressão do DANFSe \"" + Pasta.Path("DANFSe.fr3") + "\" inválido.");
  // The ending in lower case names a file as well.
  Pasta.Write("DANFSe.fr3", Modelo("DANFSe.xml"));
  D.FastFile = Pasta.Path("DANFSe.fr3");
  // The list holds plain pointers, so the note has to outlive the preparing of the report.
  D.NotasFiscais = {&n};
  ASSERT_NE(D.PreparedReport(), nullptr);
  EXPECT_EQ(D.PreparedReport()->TotalPaginas(), 1);
}

TEST_F(DANFSeDadosTest, NoteFillsEveryDataSetWithMasksAndTheProviderDescriptions) {
  TNFSe n = Nota();
  n.Prestador.IdentificacaoPrestador.InscricaoEstadual = "110042490114";
  // The phone has a leading zero in its area code; the load drops it and gives "(21)2222-3333".
  n.Tomador.Contato.Telefone = "021 2222-3333";
  n.Intermediario.RazaoSocial = "Intermediária Ltda";
  n.Transportadora.xNomeTrans = "Transportes Beta";
  n.Transportadora.cMunTrans = 3550308;
  n.Transportadora.vTipoFreteTrans = TnfseFrete::tfTomador;
  // A copy taken before the load, compared at the end of the test to show that the net values in
  // the note did not change.
  const TNFSe antes = n;
  D.CarregaDados(n);

  EXPECT_EQ(Campo("Identificacao", "id"), "1234A1");
  // The mask pads to fifteen digits with a point after the fourth: 1234 becomes 0000.00000001234.
  // NumeroNFSe is the note's own number, while Numero is a separate one that stays when the note's
  // number is cleared.
  EXPECT_EQ(Campo("Identificacao", "Numero"), "0000.00000001234");
  EXPECT_EQ(Campo("Identificacao", "NumeroNFSe"), "0000.00000000123");
  EXPECT_EQ(Campo("Identificacao", "Competencia"), "03/2026");
  EXPECT_EQ(Campo("Identificacao", "CodigoVerificacao"), "AB12CD34");
  EXPECT_EQ(Campo("Identificacao", "LinkNFSe"), "https://nfse.example.gov.br/nota?n=123&c=AB12CD34");
  EXPECT_EQ(Campo("Prestador", "Cnpj"), "11.222.333/0001-81");
  EXPECT_EQ(Campo("Prestador", "InscricaoEstadual"), "110.042.490.114");
  EXPECT_EQ(Campo("Prestador", "CEP"), "01310-100");
  EXPECT_EQ(Campo("Prestador", "Telefone"), "(11)3333-4444");
  EXPECT_EQ(Campo("Prestador", "RazaoSocial"), "Acme & Filhos Ltda");
  EXPECT_EQ(Campo("Tomador", "CpfCnpj"), "123.456.789-09");
  EXPECT_EQ(Campo("Tomador", "Telefone"), "(21)2222-3333");
  EXPECT_EQ(Campo("Tomador", "CEP"), "20010-000");
  EXPECT_EQ(Campo("Tomador", "NomeFantasia"), "");
  EXPECT_EQ(Campo("Intermediario", "RazaoSocial"), "Intermediária Ltda");
  EXPECT_EQ(Campo("Transportadora", "RazaoSocial"), "Transportes Beta");
  EXPECT_EQ(Campo("Transportadora", "CodigoMunicipio"), "3550308");
  // The freight type goes out as its code, not as a description.
  EXPECT_EQ(Campo("Transportadora", "TipoFrete"), "1");

  EXPECT_EQ(Campo("Servicos", "ItemListaServico"), "17.01");
  EXPECT_EQ(Campo("Servicos", "Discriminacao"), "Consultoria\r\nSuporte");
  EXPECT_EQ(Campo("Servicos", "IssRetido"), "1");
  EXPECT_EQ(Campo("Servicos", "ResponsavelRetencao"), "1");
  EXPECT_EQ(Campo("Servicos", "DescricaoTotalRetDemo"), "TOTAL RETENÇÕES");
  EXPECT_EQ(Campo("Servicos", "DescriçãoTributosFederais"), "RETENÇÕES DOS TRIBUTOS FEDERAIS");
  EXPECT_EQ(Campo("Servicos", "ValorServicos"), "1.000,00");
  // The totals the city returned prevail over the RPS's.
  EXPECT_EQ(Campo("Servicos", "BaseCalculo"), "990,00");
  EXPECT_EQ(Campo("Servicos", "ValorIss"), "49,50");
  EXPECT_EQ(Campo("Servicos", "ValorLiquidoNfse"), "912,00");
  EXPECT_EQ(Campo("Servicos", "TotalNota"), "");

  // The expected text is asked of the provider itself, so the test holds no copy of the wording
  // and fails only if the load bypasses the provider.
  EXPECT_EQ(Campo("Parametros", "RegimeEspecialTributacao"), C->Provider()->RegimeEspecialTributacaoDescricao(
                                                                  TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP));
  EXPECT_EQ(Campo("Parametros", "OptanteSimplesNacional"), "Sim");
  EXPECT_EQ(Campo("Parametros", "IncentivadorCultural"), "Não");
  EXPECT_EQ(Campo("Parametros", "ExigibilidadeISS"), "1 - Exigível");
  EXPECT_EQ(Campo("Parametros", "CodigoMunicipio"), "3550308");
  EXPECT_EQ(Campo("Parametros", "ValorCredito"), "1,25");
  EXPECT_EQ(Campo("Parametros", "Mensagem0"), "");
  EXPECT_EQ(Campo("Parametros", "Sistema"), D.Sistema());
  EXPECT_EQ(Campo("Parametros", "LogoPrefExpandido"), "1");
  EXPECT_EQ(Linhas("ItensServico"), 0u);
  EXPECT_EQ(Linhas("CondicaoPagamentoParcelas"), 0u);
  // The recipient and the intermediary of the national layout: a row for each one the note
  // names, else one for the sentence that stands for it.
  const std::vector<std::string> alternados = {"Destinatario", "SemDestinatario", "IntermediarioNacional",
                                               "SemIntermediario"};
  // The sets skipped here may rightly have a row count other than one: the two lists are empty for
  // this note, and the four alternates are checked in pairs below.
  for (const char* c : printouts::kConjuntosDANFSe)
    if (std::string(c) != "ItensServico" && std::string(c) != "CondicaoPagamentoParcelas" &&
        std::find(alternados.begin(), alternados.end(), c) == alternados.end()) {
      EXPECT_EQ(Linhas(c), 1u) << c;
    }
  // Summing the pair accepts either alternative but fails when both are empty or both are filled.
  EXPECT_EQ(Linhas("Destinatario") + Linhas("SemDestinatario"), 1u);
  EXPECT_EQ(Linhas("IntermediarioNacional") + Linhas("SemIntermediario"), 1u);

  // Loading reads the note and never writes into it.
  EXPECT_EQ(n.ValoresNfse.ValorLiquidoNfse, antes.ValoresNfse.ValorLiquidoNfse);
  EXPECT_EQ(n.Servico.Valores.ValorLiquidoNfse, antes.Servico.Valores.ValorLiquidoNfse);
}

// The net value the city left out is worked out for the page only.
TEST_F(DANFSeDadosTest, NetValueMissingFromTheCitysTotalsIsComputedForThePageOnly) {
  // The city's net value is zero in both cases. An RPS net of 890 is then shown as it stands; with
  // that at zero too, the page shows 990, the same figure as the city's calculation base.
  const struct {
    double LiquidoRps, Esperado;
  } casos[] = {{0, 990}, {890, 890}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.LiquidoRps);
    TNFSe n = Nota();
    n.ValoresNfse.ValorLiquidoNfse = 0;
    n.Servico.Valores.ValorLiquidoNfse = c.LiquidoRps;
    D.CarregaDados(n);
    EXPECT_EQ(Campo("Servicos", "ValorLiquidoNfse"), printouts::FormatarNumeroBR(c.Esperado));
    EXPECT_EQ(n.ValoresNfse.ValorLiquidoNfse, 0);
  }
  // Without the city's ISS every value is the RPS's, the net value as the note read states it.
  TNFSe n = Nota();
  // Emptying the city's totals removes its ISS. The base of 997 differs from the city's 990, so
  // the check shows which source was used.
  n.ValoresNfse = TValoresNfse();
  n.Servico.Valores.BaseCalculo = 997;
  D.CarregaDados(n);
  EXPECT_EQ(Campo("Servicos", "BaseCalculo"), "997,00");
  EXPECT_EQ(Campo("Servicos", "ValorLiquidoNfse"), "912,00");
}

TEST_F(DANFSeDadosTest, ItemsAndInstalmentsGiveOneRowEach) {
  TNFSe n = Nota();
  for (const char* d : {"Horas de consultoria", "Deslocamento"}) {
    auto* it = n.Servico.ItemServico.New();
    it->Descricao = d;
    it->ItemListaServico = "01.07";
    it->xItemListaServico = "Suporte técnico";
    // The figures agree with each other: 2.5 times 1200.4 is 3001.
    it->Quantidade = 2.5;
    it->ValorUnitario = 1200.4;
    it->ValorTotal = 3001;
    it->Aliquota = 5;
    it->Tributavel = TnfseSimNao::snNao;
  }
  n.CondicaoPagamento.Condicao = TnfseCondicaoPagamento::cpAPrazo;
  n.CondicaoPagamento.QtdParcela = 2;
  for (int i = 1; i <= 2; ++i) {
    auto* p = n.CondicaoPagamento.Parcelas.New();
    p->Parcela = std::to_string(i);
    // The due dates fall on 10 May and 10 June 2026 for i = 1 and 2.
    p->DataVencimento = EncodeDate(2026, 4 + i, 10);
    p->Valor = 500;
  }
  D.CarregaDados(n);
  ASSERT_EQ(Linhas("ItensServico"), 2u);
  // Rows count from zero, so 1 is the second item; without an index Campo reads the first row.
  EXPECT_EQ(Campo("ItensServico", "DiscriminacaoServico", 1), "Deslocamento");
  // A quantity keeps only the decimals it needs, while amounts and rates are written with two.
  EXPECT_EQ(Campo("ItensServico", "Quantidade"), "2,5");
  EXPECT_EQ(Campo("ItensServico", "ValorUnitario"), "1.200,40");
  EXPECT_EQ(Campo("ItensServico", "ValorTotal"), "3.001,00");
  EXPECT_EQ(Campo("ItensServico", "Aliquota"), "5,00");
  EXPECT_EQ(Campo("ItensServico", "Tributavel"), "N");
  // The service code now comes from the items, "01.07", in place of the note's own 17.01. That one
  // returns below when a note without items is loaded.
  EXPECT_EQ(Campo("Servicos", "ItemListaServico"), "01.07");
  EXPECT_EQ(Campo("Servicos", "xItemListaServico"), "Suporte técnico");
  EXPECT_EQ(Campo("CondicaoPagamento", "Condicao"), C->Provider()->CondicaoPagToStr(TnfseCondicaoPagamento::cpAPrazo));
  EXPECT_EQ(Campo("CondicaoPagamento", "Parcela"), "2");
  ASSERT_EQ(Linhas("CondicaoPagamentoParcelas"), 2u);
  EXPECT_EQ(Campo("CondicaoPagamentoParcelas", "DataVencimento", 1), "10/06/2026");
  EXPECT_EQ(Campo("CondicaoPagamentoParcelas", "Valor", 1), "500,00");
  // The next note replaces every row.
  D.CarregaDados(Nota());
  EXPECT_EQ(Linhas("ItensServico"), 0u);
  EXPECT_EQ(Campo("Servicos", "ItemListaServico"), "17.01");
}

TEST_F(DANFSeDadosTest, DescriptionsFollowTheCitysProvider) {
  TNFSe n = Nota();
  UsarDescricoesProprias();
  D.CarregaDados(n);
  EXPECT_EQ(Campo("Parametros", "NaturezaOperacao"), "Natureza da cidade");
  EXPECT_EQ(Campo("Parametros", "OptanteSimplesNacional"), "S - sim");
  // The provider is looked up again at each load, so releasing it makes the next load throw
  // instead of reusing the earlier descriptions.
  C->LiberarProvider();
  EXPECT_EQ(Falha([&] { D.CarregaDados(n); }), "Nenhum provedor selecionado");
}

TEST_F(DANFSeDadosTest, RpsWithoutNFSeNumberShowsTheRpsDateUnderItsLabel) {
  TNFSe n = Nota();
  n.Numero.clear();
  // FastFile also takes the template's text itself, not only the path of a file.
  D.FastFile = Modelo("DANFSe.xml");
  D.NotasFiscais = {&n};
  // The template must be loaded before its Memo12 object can be looked up, so the report is
  // prepared first.
  ASSERT_NE(D.PreparedReport(), nullptr);
  EXPECT_EQ(Campo("Identificacao", "DataEmissao"), "09/03/2026");
  // With the mask on, an empty number comes out as all zeros; with it off, below, it stays empty.
  EXPECT_EQ(Campo("Identificacao", "NumeroNFSe"), "0000.00000000000");
  EXPECT_EQ(D.Relatorio().Objeto("Memo12")->Texto, "Data do RPS");
  D.FormatarNumeroDocumentoNFSe = false;
  D.CarregaDados(n);
  EXPECT_EQ(Campo("Identificacao", "NumeroNFSe"), "");
  EXPECT_EQ(Campo("Identificacao", "Numero"), "1234");
  // A note with its number gets the template's own label back.
  D.CarregaDados(Nota());
  // The label was changed in the loaded template, which is kept between loads, so the load has to
  // put the original text back.
  EXPECT_EQ(D.Relatorio().Objeto("Memo12")->Texto, "DATA E HORA DE EMISSÃO");
}

// Dates and times are written as the note holds them, whatever the machine's zone.
TEST_F(DANFSeDadosTest, EmissionDateShowsItsTimeOnlyPastMidnightHourFuso) {
  // The hour decides: at 00:30 only the date is shown, from the later hours the time as well. The
  // last case also shows that proISSNet gets the competence as a full date instead of month and
  // year.
  const struct {
    TDateTime Emissao;
    TnfseProvedor Provedor;
    const char* Data;
    const char* Competencia;
  } casos[] = {
      {EncodeDateTime(2026, 3, 10, 0, 30, 0), TnfseProvedor::proNenhum, "10/03/2026", "03/2026"},
      {EncodeDateTime(2026, 3, 10, 10, 0, 0), TnfseProvedor::proNenhum, "10/03/2026 10:00:00", "03/2026"},
      {EncodeDateTime(2026, 3, 10, 23, 59, 59), TnfseProvedor::proISSNet, "10/03/2026 23:59:59", "01/03/2026"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Data);
    TNFSe n = Nota();
    n.DataEmissao = c.Emissao;
    // The provider read here is the print-out's own property, set apart from the provider object
    // held by the component.
    D.Provedor = c.Provedor;
    D.CarregaDados(n);
    EXPECT_EQ(Campo("Identificacao", "DataEmissao"), c.Data);
    EXPECT_EQ(Campo("Identificacao", "Competencia"), c.Competencia);
  }
}

TEST_F(DANFSeDadosTest, ConfiguredIssuerStandsForTheNotesProviderButForTheCountry) {
  TNFSe n = Nota();
  n.Prestador.Endereco.CodigoPais = 1058;
  auto& e = C->Configuracoes().Geral().Emitente();
  e.RazSocial = "Emitente Configurado SA";
  e.CNPJ = "44555666000172";
  e.InscMun = "999";
  // The configured address is what switches the issuer on. Once it is cleared further down, the
  // note's provider is shown again although the configured name and CNPJ are still set.
  e.DadosEmitente.Endereco = "Rua do Emitente";
  e.DadosEmitente.UF = "MG";
  e.DadosEmitente.InscricaoEstadual = "0623079040081";
  e.DadosEmitente.CEP = "30130";
  e.DadosEmitente.Telefone = "3133334444";
  e.DadosEmitente.Municipio = "Belo Horizonte";
  D.CarregaDados(n);
  EXPECT_EQ(Campo("Prestador", "RazaoSocial"), "Emitente Configurado SA");
  EXPECT_EQ(Campo("Prestador", "Cnpj"), "44.555.666/0001-72");
  // The state registration is masked by the issuer's state, here MG: 0623079040081 becomes
  // 062.307.904/0081.
  EXPECT_EQ(Campo("Prestador", "InscricaoEstadual"), "062.307.904/0081");
  // A CEP of five digits is filled with zeros on the right: 30130 becomes 30130-000.
  EXPECT_EQ(Campo("Prestador", "CEP"), "30130-000");
  EXPECT_EQ(Campo("Prestador", "Telefone"), "(31)3333-4444");
  EXPECT_EQ(Campo("Prestador", "xMunicipio"), "Belo Horizonte");
  EXPECT_EQ(Campo("Prestador", "CodigoPais"), "1058");
  // A provider who is a person is shown with the CPF mask.
  e.DadosEmitente.Endereco.clear();
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "123.456.789-09";
  D.CarregaDados(n);
  EXPECT_EQ(Campo("Prestador", "Cnpj"), "123.456.789-09");
}

TEST_F(DANFSeDadosTest, CancellationAndHomologationMarkTheNote) {
  const TNFSe cancelada = LerAbrasf2(FixtureNFSe("abrasf2/fixtures/CompNfse-v204-cancelada.xml"));
  TNFSe rpsCancelado = Nota();
  // Only the RPS status changes; the note's own status stays normal, so this case shows that
  // either one is enough.
  rpsCancelado.StatusRps = TStatusRPS::srCancelado;
  const std::string homologacao = "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
  // A null Nota stands for the plain authorised note. The line break belongs to the homologation
  // sentence, so it leads the message even when there is no cancellation text before it.
  const struct {
    const char* Nome;
    const TNFSe* Nota;
    bool Forcada;
    TZUReTipoAmbiente Ambiente;
    std::string Mensagem;
  } casos[] = {
      {"authorised", nullptr, false, TZUReTipoAmbiente::taProducao, ""},
      {"cancelled", &cancelada, false, TZUReTipoAmbiente::taProducao, "NFSe CANCELADA"},
      {"RPS cancelled", &rpsCancelado, false, TZUReTipoAmbiente::taProducao, "NFSe CANCELADA"},
      {"forced", nullptr, true, TZUReTipoAmbiente::taProducao, "NFSe CANCELADA"},
      {"homologation", nullptr, false, TZUReTipoAmbiente::taHomologacao, "\r\n" + homologacao},
      {"cancelled in homologation", &cancelada, false, TZUReTipoAmbiente::taHomologacao,
       "NFSe CANCELADA\r\n" + homologacao},
  };
  const TNFSe normal = Nota();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // D and C serve all the cases, so both settings are written on each pass; otherwise a forced
    // cancellation or the homologation environment would carry over.
    D.Cancelada = c.Forcada;
    C->Configuracoes().WebServices().SetAmbiente(c.Ambiente);
    D.CarregaDados(c.Nota ? *c.Nota : normal);
    EXPECT_EQ(Campo("Parametros", "Mensagem0"), c.Mensagem);
  }
}

TEST_F(DANFSeDadosTest, LogosComeFromTheirFilesOrFromTheTextItself) {
  // The length is given in full because these are raw bytes: eight before the word and six in it
  // make 14.
  const std::string brasao = Pasta.Write("brasao.png", std::string("\x89PNG\r\n\x1a\nbrasao", 14));
  D.SetLogo(brasao);
  // This text names no file, so it is taken as the image data itself.
  D.Prestador().Logo = "dados-da-imagem";
  D.Prefeitura = "Prefeitura do município de São Paulo";
  D.SetExpandeLogoMarca(true);
  // The note is a temporary that is gone after this statement, so the data sets must hold their
  // own values.
  D.CarregaDados(Nota());
  auto& p = D.Conjunto("Parametros");
  EXPECT_EQ(Campo("Parametros", "imgPrefeitura"), brasao);
  // The path stays in imgPrefeitura, while this field carries the file's bytes, read directly from
  // the row as a string.
  EXPECT_EQ(std::get<std::string>(p.Valor(0, p.IndiceCampo("LogoPrefCarregado"))), tarvo::teste::ReadFile(brasao));
  EXPECT_EQ(std::get<std::string>(p.Valor(0, p.IndiceCampo("LogoCarregado"))), "dados-da-imagem");
  EXPECT_EQ(Campo("Parametros", "LogoPrefExpandido"), "0");
  EXPECT_EQ(Campo("Parametros", "LogoExpandido"), "0");
  EXPECT_EQ(Campo("Parametros", "Nome_Prefeitura"), "Prefeitura do município de São Paulo");
}

TEST_F(DANFSeDadosTest, TakerComplementsTakeOnlyWhatTheNoteHolds) {
  TNFSe n = Nota();
  D.Tomador().Email = "configurado@example.com";
  D.Tomador().Fone = "1100000000";
  // An empty value in the note must not wipe the configured e-mail, whereas the phone it does hold
  // replaces the configured one, without a mask.
  n.Tomador.Contato.Email = "";
  n.Tomador.Contato.Telefone = "2122223333";
  D.SetDadosTomador(n);
  EXPECT_EQ(D.Tomador().Email, "configurado@example.com");
  EXPECT_EQ(D.Tomador().Fone, "2122223333");
  EXPECT_EQ(D.Tomador().Endereco, "Rua A");
  n.Tomador.Contato.Email = "nota@example.com";
  D.NotasFiscais = {&n};
  // The list has one note, so index 1 is past its end and the call changes nothing; index 0 then
  // brings in the note's e-mail.
  D.SetDadosTomador(1);
  EXPECT_EQ(D.Tomador().Email, "configurado@example.com");
  D.SetDadosTomador(0);
  EXPECT_EQ(D.Tomador().Email, "nota@example.com");
}

TEST_F(DANFSeDadosTest, PdfFolderFollowsTheArchiveSettingsOfTheNote) {
  const std::string base = Pasta.Path("pdf") + "/";
  D.SetUsaSeparadorPathPDF(true);
  EXPECT_EQ(D.PathPDF(), base);
  TNFSe n = Nota();
  // A month other than that of the fixture's dates, so the folder can only match if it is built
  // from this emission date.
  n.DataEmissao = EncodeDateTime(2025, 11, 30, 10, 0, 0);
  D.NotasFiscais = {&n};
  auto& a = C->Configuracoes().Arquivos();
  a.SetSepararPorCNPJ(true);
  a.SetEmissaoPathNFSe(true);
  a.SetSepararPorMes(true);
  a.SetAdicionarLiteral(true);
  // The folders follow in the order provider's CNPJ without its mask, year and month, then the
  // literal.
  EXPECT_EQ(D.PathPDF(), base + "11222333000181/202511/NFSe/");
}

}  // namespace

}  // namespace tarvo::nfse::teste
