// A provider's row over its parameter groups: every column the row names replaces the family's
// value, every column it leaves out keeps it, and the city's addresses stay as the base loaded
// them.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse::teste {
namespace {

// The section name is the city code that SetUp selects, and the two addresses differ between
// production and homologation, so a test can tell which environment's group it is reading.
const std::vector<std::string> kTabelaLinha = {
    "[9999901]", "Nome=Cidade A", "UF=SP", "Provedor=Giss", "Versao=2.04",
    "ProRecepcionar=https://a.prod/ws", "HomRecepcionar=https://a.hom/ws", "ProNameSpace=http://a/ns",
};

// A family of the test: a few values of its own over the base's, then its row.
class TProvedorDaLinhaTeste : public TZUReNFSeXProvider {
public:
  // The provider keeps a reference to the row and does not copy it, so the row has to outlive the
  // provider. The tests declare the row before the provider, and locals are destroyed in reverse
  // order.
  TProvedorDaLinhaTeste(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) : TZUReNFSeXProvider(AOwner), FLinha(ALinha) {}
  // The order decides who wins: the base's values come first, the family's overwrite some of them,
  // and the row is applied last so that a column it names replaces both.
  void Configuracao() override {
    TZUReNFSeXProvider::Configuracao();
    ConfigGeral().CodigosAlerta = {"L000"};
    ConfigAssinar().CancelarNFSe = true;
    SetXmlNameSpace("http://familia/ns");
    ConfigMsgDados().DadosCabecalho = GetCabecalho();
    AplicarLinhaNFSe(*this, FLinha);
  }
  // A static function with the factory's signature, so its address can be given to
  // CriarProvedorDaLinha or stored in a row's Fabrica column.
  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
    return std::make_unique<TProvedorDaLinhaTeste>(AOwner, ALinha);
  }

private:
  const TProvedorNFSeInfo& FLinha;
};

class ProvedorLinhaTest : public ::testing::Test {
protected:
  // The table is loaded before the city code is set, so 9999901 has a section to be found in.
  // GoogleTest builds a new fixture for each test, so changes to one component do not reach the
  // next test.
  void SetUp() override {
    C->Configuracoes().WebServices().SetParams(kTabelaLinha);
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
    C->Configuracoes().Geral().SetCodigoMunicipio(9999901);
  }
  // Passes the family's own factory as the third argument; a row may still name another in
  // Fabrica, as the services test does. The provider gets a raw pointer to C and must be destroyed
  // before it.
  std::unique_ptr<TZUReNFSeXProvider> Criar(const TProvedorNFSeInfo& l) {
    return CriarProvedorDaLinha(C.get(), l, &TProvedorDaLinhaTeste::New);
  }
  std::unique_ptr<TZUReNFSeX> C = TZUReDFe::Criar<TZUReNFSeX>();
};

// The row gives just its class. "Id", the automatic mode, the limit of 50 and "nfse.xsd" are not
// set by the family above, so they show the values underneath it surviving too, next to the
// family's L000, namespace and signed cancellation.
TEST_F(ProvedorLinhaTest, UmaLinhaVaziaDeixaOsValoresDaFamilia) {
  const TProvedorNFSeInfo linha{.Classe = TClasseAbrasf2::TZUReNFSeProviderGiss204};
  auto p = Criar(linha);
  EXPECT_EQ(p->ConfigGeral().Identificador, "Id");
  EXPECT_EQ(p->ConfigGeral().ModoEnvio, TmodoEnvio::meAutomatico);
  EXPECT_EQ(p->ConfigGeral().NumMaxRpsEnviar, 50);
  EXPECT_TRUE(p->ConfigAssinar().CancelarNFSe);
  EXPECT_FALSE(p->ConfigAssinar().Rps);
  EXPECT_EQ(p->ConfigMsgDados().LoteRps.xmlns, "http://familia/ns");
  EXPECT_EQ(p->ConfigGeral().CodigosAlerta, std::vector<std::string>{"L000"});
  EXPECT_EQ(p->ConfigSchemas().Recepcionar, "nfse.xsd");
  EXPECT_EQ(p->ConfigGeral().Oferecidas, TOperacoesNFSe::Todas());
  // Both version places are empty because neither the family nor this row names a version; the
  // Versao=2.04 of the city table does not reach the header.
  EXPECT_EQ(p->ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"\" xmlns=\"http://familia/ns\"><versaoDados></versaoDados></cabecalho>");
}

// A system whose namespaces are its schema files' names under one base, as Giss has them.
constexpr TNameSpaceMensagemNFSe kNameSpaces[] = {
    {&TConfigMsgDados::XmlRps, "tipos-v2_04.xsd"},
    {&TConfigMsgDados::LoteRps, "enviar-lote-rps-envio-v2_04.xsd"},
    {&TConfigMsgDados::CancelarNFSe, "cancelar-nfse-envio-v2_04.xsd"},
};
// Each entry pairs a pointer to a settings member with its value, so the row can fill chosen
// operations and leave the rest alone. The "***" entry has to arrive unchanged, as a marker and
// not as a file name.
constexpr TSchemaMensagemNFSe kSchemas[] = {
    {&TConfigSchemas::Recepcionar, "enviar-lote-rps-envio-v2_04.xsd"},
    {&TConfigSchemas::ConsultarSituacao, "***"},
};
constexpr std::string_view kAlertas[] = {"A100", "E160"};

TEST_F(ProvedorLinhaTest, CadaColunaDaLinhaSubstituiOValorDaFamilia) {
  using A = TAssinarNFSe;
  // Designated initializers must follow the order in which the struct declares its members, so a
  // new column goes in its declared place. The values are picked to differ from the family's: 3
  // against 50, for example, so a column that is not applied fails its check. An empty
  // Identificador is a value given, not a column left out.
  const TProvedorNFSeInfo linha{
      .Classe = TClasseAbrasf2::TZUReNFSeProviderGiss204,
      .Oferecidas = {TMetodo::tmGerarToken},
      .NaoOferecidas = {TMetodo::tmSubstituirNFSe, TMetodo::tmGerarToken},
      .Assinar = A::Rps | A::LoteRps | A::Consultas,
      .IncluirURI = false,
      .Identificador = "",
      .Prefixo = "ns3",
      .PrefixoTS = "ns4",
      .NameSpaceBase = "http://www.giss.com.br/",
      .NameSpaces = kNameSpaces,
      .NameSpaceCabecalho = "cabecalho-v2_04.xsd",
      .NomeXSD = "geral.xsd",
      .Schemas = kSchemas,
      .Validar = false,
      .PastaSchemas = TPastaSchemasNFSe::Ambiente,
      .ModoEnvio = TmodoEnvio::meLoteAssincrono,
      .NumMaxRpsEnviar = 3,
      .QuebradeLinha = "\\n",
      .Autenticacao = TZUReNFSeXAutenticacao{.RequerCertificado = false, .RequerLogin = true},
      .CancPreencherMotivo = true,
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .GerarPrestadorLoteRps = true,
      .VersaoDados = "2.04",
      .VersaoAtrib = "2.04",
      .AtribVerLote = "versao",
      .CodigosAlerta = kAlertas,
  };
  auto p = Criar(linha);
  const TConfigGeral& g = p->ConfigGeral();
  const TConfigMsgDados& m = p->ConfigMsgDados();
  const TConfigAssinar& a = p->ConfigAssinar();
  EXPECT_FALSE(g.Oferecidas.Contem(TMetodo::tmSubstituirNFSe));
  EXPECT_FALSE(g.Oferecidas.Contem(TMetodo::tmGerarToken));  // taking wins
  // Named in neither list, so it stays offered: Oferecidas adds to the set and does not replace
  // it.
  EXPECT_TRUE(g.Oferecidas.Contem(TMetodo::tmRecepcionar));
  // The row's bits replace the family's: the cancellation is no longer signed.
  EXPECT_TRUE(a.Rps && a.LoteRps && a.ConsultarSituacao && a.ConsultarLote && a.ConsultarNFSePorFaixa);
  // CancelarNFSe was switched on by the family, so finding it off proves replacement and not a
  // merge. The other two show the reach of the bits: Rps does not bring RpsGerarNFSe, nor
  // Consultas ConsultarNFSeServicoTomado.
  EXPECT_FALSE(a.CancelarNFSe || a.RpsGerarNFSe || a.ConsultarNFSeServicoTomado);
  EXPECT_FALSE(a.IncluirURI);
  EXPECT_EQ(g.Identificador, "");  // no Id attributes, not the family's "Id"
  EXPECT_EQ(m.Prefixo, "ns3");
  EXPECT_EQ(m.PrefixoTS, "ns4");
  EXPECT_EQ(m.XmlRps.xmlns, "http://www.giss.com.br/tipos-v2_04.xsd");
  EXPECT_EQ(m.LoteRps.xmlns, "http://www.giss.com.br/enviar-lote-rps-envio-v2_04.xsd");
  EXPECT_EQ(m.CancelarNFSe.xmlns, "http://www.giss.com.br/cancelar-nfse-envio-v2_04.xsd");
  // Not listed in kNameSpaces, so it keeps the family's namespace; the base alone does not change
  // it.
  EXPECT_EQ(m.ConsultarLote.xmlns, "http://familia/ns");
  // The header the family built had empty versions and its own namespace. The row's VersaoAtrib,
  // VersaoDados and NameSpaceCabecalho all show here, so the text must be built again after they
  // are applied.
  EXPECT_EQ(m.DadosCabecalho,
            "<cabecalho versao=\"2.04\" xmlns=\"http://www.giss.com.br/cabecalho-v2_04.xsd\"><versaoDados>2.04"
            "</versaoDados></cabecalho>");
  const TConfigSchemas& s = p->ConfigSchemas();
  EXPECT_EQ(s.Recepcionar, "enviar-lote-rps-envio-v2_04.xsd");
  EXPECT_EQ(s.ConsultarSituacao, "***");
  // NomeXSD supplies the operations that Schemas does not list, while the listed ones keep their
  // own entries. The general name therefore has to be applied before the list.
  EXPECT_EQ(s.CancelarNFSe, "geral.xsd");
  EXPECT_FALSE(s.Validar);  // after SetNomeXSD, which switches it on
  EXPECT_EQ(s.Pasta, TPastaSchemasNFSe::Ambiente);
  EXPECT_EQ(g.ModoEnvio, TmodoEnvio::meLoteAssincrono);
  EXPECT_EQ(g.NumMaxRpsEnviar, 3);
  EXPECT_EQ(g.NumMinRpsEnviar, 1);
  // Two characters, a backslash and an n, and not a line feed: the row's text is passed on without
  // being interpreted.
  EXPECT_EQ(g.QuebradeLinha, "\\n");
  EXPECT_TRUE(g.Autenticacao.RequerLogin);
  EXPECT_FALSE(g.Autenticacao.RequerCertificado);
  EXPECT_TRUE(g.CancPreencherMotivo);
  EXPECT_TRUE(g.ConsultaPorFaixaPreencherNumNfseFinal);
  EXPECT_TRUE(m.GerarPrestadorLoteRps);
  EXPECT_EQ(p->ConfigWebServices().AtribVerLote, "versao");
  // The list is replaced as a whole; the family's L000 is gone.
  EXPECT_EQ(g.CodigosAlerta, (std::vector<std::string>{"A100", "E160"}));
  // The city's addresses are the base's.
  EXPECT_EQ(p->ConfigWebServices().Homologacao().Recepcionar, "https://a.hom/ws");
  EXPECT_EQ(p->ConfigWebServices().Producao().NameSpace, "http://a/ns");
}

// A provider whose set-up shows every service, its own class's included after the row: what the
// settings are shown is cut to what the row leaves offered, whatever the classes turned on.
class TProvedorQueMostraTudo : public TProvedorDaLinhaTeste {
public:
  using TProvedorDaLinhaTeste::TProvedorDaLinhaTeste;
  // The inherited set-up has already applied the row when this loop turns the switches on, so the
  // cut to the offered operations has to happen after Configuracao returns for the test to pass.
  void Configuracao() override {
    TProvedorDaLinhaTeste::Configuracao();
    for (const TServicoDaOperacaoNFSe& s : ServicosDasOperacoesNFSe())
      ConfigGeral().ServicosDisponibilizados.*s.Servico = true;
  }
  // Needed again here: the inherited New would build a TProvedorDaLinhaTeste, and the loop above
  // would not run.
  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
    return std::make_unique<TProvedorQueMostraTudo>(AOwner, ALinha);
  }
};

TEST_F(ProvedorLinhaTest, OsServicosMostradosSaoOsQueALinhaOferece) {
  using M = TMetodo;
  const TProvedorNFSeInfo linha{.Classe = TClasseAbrasf2::TZUReNFSeProviderGiss204,
                                .Fabrica = &TProvedorQueMostraTudo::New,
                                .NaoOferecidas = {M::tmConsultarNFSePorFaixa, M::tmSubstituirNFSe, M::tmObterDANFSE}};
  auto p = Criar(linha);
  const TZUReNFSeXServicosDispobilizados& d = p->ConfigGeral().ServicosDisponibilizados;
  for (const TServicoDaOperacaoNFSe& s : ServicosDasOperacoesNFSe()) {
    SCOPED_TRACE(NomeServicoNFSe(s.Metodo));
    // Compared in both directions: a switch left on for a refused operation fails, and so does one
    // turned off for an offered operation.
    EXPECT_EQ(d.*s.Servico, p->ConfigGeral().Oferecidas.Contem(s.Metodo));
  }
  // Fixed names, apart from the table the loop walks: if the table lost the entry of one of these
  // operations, the loop would pass over it without a failure.
  EXPECT_FALSE(d.ConsultarFaixaNfse || d.SubstituirNfse || d.ObterDANFSE);
  EXPECT_TRUE(d.ConsultarRps && d.CancelarNfse && d.EnviarLoteAssincrono);
}

// One switch per operation and one operation per switch.
TEST(ServicosDasOperacoesNFSe, CadaChaveMostraUmaOperacaoSo) {
  std::set<TMetodo> metodos;
  TZUReNFSeXServicosDispobilizados todos;
  for (const TServicoDaOperacaoNFSe& s : ServicosDasOperacoesNFSe()) {
    EXPECT_TRUE(metodos.insert(s.Metodo).second) << NomeServicoNFSe(s.Metodo);
    // Still false before its own turn; if an earlier entry pointed to the same switch, it would
    // already be true here.
    EXPECT_FALSE(todos.*s.Servico) << NomeServicoNFSe(s.Metodo);
    todos.*s.Servico = true;
  }
  // Nothing offered: nothing shown.
  RestringirAoOferecido(todos, {});
  for (const TServicoDaOperacaoNFSe& s : ServicosDasOperacoesNFSe()) EXPECT_FALSE(todos.*s.Servico);
}

// Nenhum is a choice of its own, unlike an absent column: the family has already built a header,
// and the row empties it.
TEST_F(ProvedorLinhaTest, UmCabecalhoNenhumTiraODaFamilia) {
  const TProvedorNFSeInfo linha{.Classe = TClasseAbrasf2::TZUReNFSeProviderGiss204,
                                .Cabecalho = TCabecalhoNFSe::Nenhum};
  EXPECT_EQ(Criar(linha)->ConfigMsgDados().DadosCabecalho, "");
}

// The base folder already ends in a slash. ProvedorVersao returns it as it is, Ambiente adds the
// environment's folder, and CodigoIBGE adds the code whatever the environment, giving
// /s/Giss/2.04/3550308/.
TEST(PastaSchemasNFSe, CadaRegraDaPasta) {
  TConfigGeral g;
  g.CodIBGE = "3550308";
  const struct {
    TPastaSchemasNFSe Regra;
    TZUReTipoAmbiente Ambiente;
    const char* Esperada;
  } casos[] = {
      {TPastaSchemasNFSe::ProvedorVersao, TZUReTipoAmbiente::taProducao, "/s/Giss/2.04/"},
      {TPastaSchemasNFSe::Ambiente, TZUReTipoAmbiente::taProducao, "/s/Giss/2.04/Producao/"},
      {TPastaSchemasNFSe::Ambiente, TZUReTipoAmbiente::taHomologacao, "/s/Giss/2.04/Homologacao/"},
      {TPastaSchemasNFSe::CodigoIBGE, TZUReTipoAmbiente::taHomologacao, "/s/Giss/2.04/3550308/"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Esperada);
    g.Ambiente = c.Ambiente;
    EXPECT_EQ(PastaSchemasNFSe(c.Regra, g, "/s/Giss/2.04/"), c.Esperada);
  }
}

TEST(ClasseProvedorNFSe, OEnumeradorEOProprioNomeDaClasseEDizAFamilia) {
  const TClasseProvedorNFSe ginfes = TClasseAbrasf1::TZUReNFSeProviderGinfes;
  const TClasseProvedorNFSe quatroR = TClasseAbrasf2::TZUReNFSeProvider4R200;
  EXPECT_EQ(ginfes.Nome(), "TZUReNFSeProviderGinfes");
  EXPECT_EQ(ginfes.Familia(), TFamiliaProvedorNFSe::Abrasf1);
  EXPECT_EQ(quatroR.Nome(), "TZUReNFSeProvider4R200");
  EXPECT_EQ(quatroR.Familia(), TFamiliaProvedorNFSe::Abrasf2);
  EXPECT_NE(TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderEL), TClasseAbrasf2::TZUReNFSeProviderEL204);
  // Equal positions in two lists are two classes.
  EXPECT_NE(TClasseProvedorNFSe(static_cast<TClasseAbrasf1>(0)), TClasseProvedorNFSe(static_cast<TClasseAbrasf2>(0)));
  for (TFamiliaProvedorNFSe f : {TFamiliaProvedorNFSe::Abrasf1, TFamiliaProvedorNFSe::Abrasf2,
                                 TFamiliaProvedorNFSe::Proprio})
    for (TClasseProvedorNFSe c : TClasseProvedorNFSe::DaFamilia(f)) {
      EXPECT_EQ(c.Familia(), f);
      // rfind with position 0 can match only at the start, so a result of 0 means the name begins
      // with this prefix.
      EXPECT_EQ(c.Nome().rfind("TZUReNFSeProvider", 0), 0u);
    }
}

// Two kinds of adjustment stand for two writers: a writer takes back only its own.
struct TAjusteDeUm {
  // Same layout as the other struct on purpose: the two can be told apart by type alone, not by
  // size or content.
  int Valor;
};
struct TAjusteDeOutro {
  int Valor;
};
constexpr TAjusteDeUm kAjustesDeUm[] = {{1}, {2}};

TEST(AjustesEscritorNFSe, OEscritorSoTomaOsSeus) {
  const TAjustesEscritorNFSe ajustes(kAjustesDeUm);
  // ASSERT stops the test here on a wrong size, so the index 1 below is not read out of range.
  ASSERT_EQ(ajustes.De<TAjusteDeUm>().size(), 2u);
  EXPECT_EQ(ajustes.De<TAjusteDeUm>()[1].Valor, 2);
  EXPECT_FALSE(ajustes.SaoDe<TAjusteDeOutro>());
  // Asking for the wrong kind throws and does not answer with an empty list, so a row paired with
  // the wrong writer cannot lose its adjustments unnoticed.
  EXPECT_THROW(ajustes.De<TAjusteDeOutro>(), std::logic_error);
  // None are anyone's.
  EXPECT_TRUE(TAjustesEscritorNFSe().De<TAjusteDeOutro>().empty());
}

}  // namespace
}  // namespace tarvo::nfse::teste
