// The own-layout family base: the operations it does not offer, the dispatch of the NFS-e query
// by kind, the line-break rule, the namespace declarations of a batch and the family's table.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/nacional/NFSeR_PadraoNacional.h"
#include "nfse/providers/nacional/NFSeW_PadraoNacional.h"
#include "nfse/providers/nacional/NacionalTestSupport.h"
#include "support/StandInServer.h"
#include "nfse/providers/ProvedoresProprio.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse::teste {
namespace {

using S = TStatusZUReNFSe;

// A provider of the family that offers nothing of its own.
class TProvedorProprioTeste : public TZUReNFSeProviderProprio {
public:
  using TZUReNFSeProviderProprio::MontarNameSpaces;
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
};

// The test class is built directly in CriarProvider instead of being looked up in a provider
// table, so what the tests see comes from the family base and its parents.
class TComponenteProprio : public TZUReNFSeX {
public:
  // The cast is unchecked. It holds because CriarProvider below makes exactly this type, and it
  // needs SetProvider to have run first, which the fixture does in SetUp.
  TProvedorProprioTeste& P() const { return *static_cast<TProvedorProprioTeste*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return TZUReNFSeXProvider::Criar<TProvedorProprioTeste>(this);
  }
};

// GoogleTest makes a new fixture for each test, so configuration changed through P() in one test
// does not reach the next. Rows inside one test do share the component.
struct ProvedorProprioTest : ::testing::Test {
  std::unique_ptr<TComponenteProprio> C = TZUReDFe::Criar<TComponenteProprio>();
  void SetUp() override { C->SetProvider(); }
};

// The test provider overrides nothing, so this layout can come only from the configuration it
// inherits.
TEST_F(ProvedorProprioTest, LayoutProprio) { EXPECT_EQ(C->P().ConfigGeral().Layout, TLayout::loProprio); }

// Each operation the family does not offer raises its message with the component idle and no
// entry in the response; the substitution names the cancellation, which it prepares first.
TEST_F(ProvedorProprioTest, OperacoesNaoOferecidas) {
  // Makes one operation per query kind. The kind is captured by value because the returned lambda
  // runs later, in the loop, when the parameter t no longer exists.
  auto consulta = [](TtpConsulta t) {
    return [t](TComponenteProprio& c) {
      c.WebService().ConsultaNFSe.InfConsultaNFSe.tpConsulta = t;
      c.P().ConsultaNFSe();
    };
  };
  // Servico is the variable part of the expected message. Several rows share a response or a name:
  // the query by period, for instance, is refused under the name of the query by range, so the two
  // kinds follow the same path.
  const struct {
    const char* Servico;
    // This has to be a std::function because the lambdas that come from consulta carry the
    // captured kind, and a capturing lambda does not convert to a plain function pointer.
    std::function<void(TComponenteProprio&)> Operacao;
    // A plain pointer is enough here since these lambdas capture nothing. They spell out their
    // return type because each would otherwise return a pointer to its own response class, and
    // that signature does not convert to this one.
    TNFSeWebserviceResponse* (*Resposta)(TComponenteProprio&);
  } casos[] = {
      {"Consultar Situação", [](TComponenteProprio& c) { c.P().ConsultaSituacao(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaSituacao; }},
      {"Consultar Lote", [](TComponenteProprio& c) { c.P().ConsultaLoteRps(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaLoteRps; }},
      {"Consultar NFSe Por RPS", [](TComponenteProprio& c) { c.P().ConsultaNFSeporRps(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaNFSeporRps; }},
      {"Consultar Link NFSe", [](TComponenteProprio& c) { c.P().ConsultaLinkNFSe(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaLinkNFSe; }},
      {"Cancelar", [](TComponenteProprio& c) { c.P().CancelaNFSe(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().CancelaNFSe; }},
      {"Cancelar", [](TComponenteProprio& c) { c.P().SubstituiNFSe(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().SubstituiNFSe; }},
      {"Gerar Token", [](TComponenteProprio& c) { c.P().GerarToken(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().GerarToken; }},
      {"Enviar Evento", [](TComponenteProprio& c) { c.P().EnviarEvento(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().EnviarEvento; }},
      {"Consultar Evento", [](TComponenteProprio& c) { c.P().ConsultarEvento(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultarEvento; }},
      {"Consultar DFe", [](TComponenteProprio& c) { c.P().ConsultarDFe(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultarDFe; }},
      {"Consultar Parâmetro", [](TComponenteProprio& c) { c.P().ConsultarParam(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultarParam; }},
      {"Consultar Sequencial RPS", [](TComponenteProprio& c) { c.P().ConsultarSeqRps(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultarSeqRps; }},
      {"Obter DANFSE", [](TComponenteProprio& c) { c.P().ObterDANFSE(); },
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ObterDANFSE; }},
      {"Consultar NFSe", consulta(TtpConsulta::tcPorNumero),
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaNFSe; }},
      {"Consultar NFSe Por Faixa", consulta(TtpConsulta::tcPorFaixa),
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaNFSe; }},
      {"Consultar NFSe Por Faixa", consulta(TtpConsulta::tcPorPeriodo),
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaNFSe; }},
      {"Consultar Serviço Prestado NFSe", consulta(TtpConsulta::tcServicoPrestado),
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaNFSe; }},
      {"Consultar Serviço Tomado NFSe", consulta(TtpConsulta::tcServicoTomado),
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaNFSe; }},
      {"Consultar NFSe Por Chave", consulta(TtpConsulta::tcPorChave),
       [](TComponenteProprio& c) -> TNFSeWebserviceResponse* { return &c.WebService().ConsultaNFSe; }},
  };
  // All rows run on the same component, so each one after the first also shows that an operation
  // can be called after another has thrown.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Servico);
    std::vector<S> estados;
    // The callback holds a reference to this iteration's vector, which is why it is taken off
    // again at the end of the body.
    C->SetOnStatusChange([&](TZUReDFe&) { estados.push_back(C->Status()); });
    try {
      caso.Operacao(*C);
      // Reached only when the operation returns normally. ADD_FAILURE records the failure and goes
      // on, so the checks after the catch still run for the row.
      ADD_FAILURE() << "nada foi levantado";
    } catch (const EZUReNFSeException& e) {
      // For the substitution row the text is "Serviço Cancelar não implementado para este
      // provedor.", which shows that the exception left from the cancellation step and not from a
      // substitution step of its own.
      EXPECT_EQ(std::string(e.what()), std::string("Serviço ") + caso.Servico + " não implementado para este provedor.");
    }
    EXPECT_EQ(C->Status(), S::stNFSeIdle);
    // An idle status alone could mean that the operation never touched it. The recorded list must
    // have an entry, which proves there was a change, and its last entry must be idle, which
    // proves the listener was told of the return.
    ASSERT_FALSE(estados.empty());
    EXPECT_EQ(estados.back(), S::stNFSeIdle);
    // The refusal is reported by the exception alone; a caller that also reads the response must
    // not find it there a second time.
    EXPECT_EQ(caso.Resposta(*C)->Erros.Count(), 0);
    C->SetOnStatusChange(nullptr);
  }
}

// A query by verification code is refused in the preparation: X001, nothing signed or sent.
TEST_F(ProvedorProprioTest, ConsultaPorCodigoDeVerificacaoNaoOferecida) {
  // The reference is to the component's own response, so the checks below read what ConsultaNFSe
  // wrote into it.
  TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
  r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  // Unlike the kinds in the previous test, this one must return normally: an exception here would
  // fail the test, since nothing catches it.
  C->P().ConsultaNFSe();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X001");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Serviço não implementado pelo Provedor.");
  // The method is filled in even for a refused query, so a caller can tell which operation the
  // X001 belongs to.
  EXPECT_EQ(r.Metodo, TMetodo::tmConsultarNFSe);
  EXPECT_FALSE(r.Sucesso);
  EXPECT_TRUE(r.EnvelopeEnvio.empty());
  EXPECT_EQ(C->Status(), S::stNFSeIdle);
}

// A CR LF pair counts as one break: "a\r\nb\rc\nd" has three breaks and gives "a;b;c;d", with no
// doubled separator. An empty substitute joins the lines. Spaces around the text stay, as in "
// a\r\n " giving " a| ", but a text made of nothing except white space comes back untouched, its
// line break included.
TEST_F(ProvedorProprioTest, AjustarQuebraDeLinha) {
  const struct {
    const char* Texto;
    const char* Substituto;
    const char* Esperado;
  } casos[] = {
      {"a\r\nb\rc\nd", ";", "a;b;c;d"},
      {"a\r\n\r\nb", "", "ab"},
      {"a\r\nb\rc", "\n", "a\nb\nc"},
      {" a\r\n ", "|", " a| "},
      {" \r\n\t", ";", " \r\n\t"},
      {"", ";", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Texto);
    EXPECT_EQ(C->P().AjustarQuebraDeLinha(caso.Texto, caso.Substituto), caso.Esperado);
  }
}

// The message namespace is declared first, under Prefixo if there is one. The RPS namespace is
// added when it differs from the compared one or when PrefixoTS is set. With neither prefix the
// second declaration is dropped, because two default xmlns attributes on one element would not be
// well-formed XML. A message without a namespace gets no declaration and no prefix, even with
// Prefixo set to "p".
TEST_F(ProvedorProprioTest, DeclaracoesDeNamespace) {
  const struct {
    const char* Nome;
    const char* Prefixo;
    const char* PrefixoTS;
    const char* XmlnsMensagem;
    const char* XmlnsRps;
    const char* XmlnsComparacao;
    // The expected text begins with a space, so it can be appended directly to a tag name.
    const char* NameSpace;
    // Prefixo1 and Prefixo2 are the prefixes expected back, with the colon already on them: "p"
    // configured becomes "p:", and an empty one stays empty without a lone colon.
    const char* Prefixo1;
    const char* Prefixo2;
  } casos[] = {
      {"padrão", "", "", "urn:m", "urn:m", "urn:m", " xmlns=\"urn:m\"", "", ""},
      {"prefixo", "p", "", "urn:m", "urn:m", "urn:m", " xmlns:p=\"urn:m\"", "p:", ""},
      {"rps em outro namespace, com prefixo de tipos", "p", "t", "urn:m", "urn:t", "urn:m",
       " xmlns:p=\"urn:m\" xmlns:t=\"urn:t\"", "p:", "t:"},
      {"rps em outro namespace, sem prefixo de tipos", "p", "", "urn:m", "urn:t", "urn:m",
       " xmlns:p=\"urn:m\" xmlns=\"urn:t\"", "p:", ""},
      {"rps em outro namespace sem prefixo algum", "", "", "urn:m", "urn:t", "urn:m", " xmlns=\"urn:m\"", "", ""},
      {"mesmo namespace com prefixo de tipos", "", "t", "urn:m", "urn:m", "urn:m", " xmlns=\"urn:m\" xmlns:t=\"urn:m\"",
       "", "t:"},
      {"mensagem sem namespace", "p", "", "", "", "", "", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // This is the provider's live configuration, so values stay from row to row. Each row
    // therefore sets all three fields that the table varies, empty ones too.
    TConfigMsgDados& m = C->P().ConfigMsgDados();
    m.Prefixo = caso.Prefixo;
    m.PrefixoTS = caso.PrefixoTS;
    m.XmlRps.xmlns = caso.XmlnsRps;
    TDocElement mensagem{caso.XmlnsMensagem, "", "Lote"};
    TDocElement comparacao{caso.XmlnsComparacao, "", "Lote"};
    TNFSeParamsResponse p;
    // A leftover value shows that the method overwrites the prefix. Rows expecting an empty prefix
    // would fail if it were merely left alone.
    p.Prefixo = "antigo";
    C->P().MontarNameSpaces(mensagem, comparacao, p);
    EXPECT_EQ(p.NameSpace, caso.NameSpace);
    EXPECT_EQ(p.Prefixo, caso.Prefixo1);
    EXPECT_EQ(p.Prefixo2, caso.Prefixo2);
  }
}

// A provider of the family whose message step only keeps what the preparation handed it; its
// notes are written in the national layout.
class TProvedorComLote : public TZUReNFSeProviderProprio {
public:
  using TZUReNFSeProviderProprio::PrepararEmitir;
  using TZUReNFSeProviderProprio::PrepararSubstituirNFSe;
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
  // The inherited configuration runs first, so the values set here are the ones that remain.
  void Configuracao() override {
    TZUReNFSeProviderProprio::Configuracao();
    ConfigSchemas().Validar = false;
    ConfigAssinar().IncluirURI = true;
    TConfigMsgDados& m = ConfigMsgDados();
    m.XmlRps = {kNamespaceNacional, "infDPS", "DPS"};
    // The first value of a description comes back as the namespace and the third as TagEnvio. The
    // four messages have different tag names, so a test can tell from the tag alone which
    // description the preparation chose.
    m.LoteRps = {"urn:lote", "LoteRps", "EnviarLote"};
    m.LoteRpsSincrono = {"urn:lote", "LoteRps", "EnviarLoteSincrono"};
    m.GerarNFSe = {"urn:lote", "", "GerarNota"};
    m.SubstituirNFSe = {"urn:lote", "", "SubstituirNota"};
    // These two make up the version attribute: name "versao" and value "1.01" reach the message
    // step as versao="1.01" with a leading space.
    ConfigWebServices().AtribVerLote = "versao";
    ConfigWebServices().VersaoDados = "1.01";
  }
  // A copy, because the parameters arrive by reference from the preparation and the tests read
  // them after it has returned.
  TNFSeParamsResponse Recebidos;
  // Counts both message steps together. It is not reset here, so a test that checks it sets it to
  // zero before each row.
  int Chamadas = 0;

protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe&) override { return std::make_unique<TNFSeW_PadraoNacional>(this); }
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe&) override { return std::make_unique<TNFSeR_PadraoNacional>(this); }
  void GerarMsgDadosEmitir(TNFSeEmiteResponse&, TNFSeParamsResponse& P) override {
    Recebidos = P;
    ++Chamadas;
  }
  void GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse&, TNFSeParamsResponse& P) override {
    Recebidos = P;
    ++Chamadas;
  }
};

class TComponenteComLote : public TZUReNFSeX {
public:
  // Valid only after SetProvider, and only because CriarProvider below makes a TProvedorComLote.
  TProvedorComLote& P() const { return *static_cast<TProvedorComLote*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return TZUReNFSeXProvider::Criar<TProvedorComLote>(this); }
};

// Signing is done for real in these tests, so the fixture loads a test certificate and picks the
// signing libraries, which the simpler fixture above does without.
struct LoteProprioTest : ::testing::Test {
  // Declared before the component, so it is destroyed after it and the save folder outlasts the
  // component that points to it.
  tarvo::teste::TTempFolder Pasta;
  std::unique_ptr<TComponenteComLote> C = TZUReDFe::Criar<TComponenteComLote>();
  void SetUp() override {
    const auto& certs = tarvo::teste::TTestCertificates::Get();
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    cfg.Arquivos().SetPathSalvar(Pasta.Path("salvar"));
    cfg.Geral().SetSSLLib(libOpenSSL);
    cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
    cfg.Certificados().SetArquivoPFX(certs.IcpPfx());
    cfg.Certificados().SetSenha(certs.PfxPassword);
    C->SetProvider();
  }
  // Appends to whatever is loaded and numbers from "1" on each call, so a test with several rows
  // has to clear the list first or it would get repeated numbers and a wrong count.
  void Notas(int n) {
    for (int i = 0; i < n; ++i) {
      TNFSe& nota = C->NotasFiscais().New()->NFSe();
      // The whole note is replaced here, so the RPS number has to be set afterwards or the
      // assignment would wipe it out.
      nota = NotaMinima();
      nota.IdentificacaoRps.Numero = std::to_string(i + 1);
    }
  }
  // Keeps the order of the errors, so comparing the result also checks the order in which the
  // preparation makes its checks.
  std::vector<std::string> Codigos(const TNFSeWebserviceResponse& r) {
    std::vector<std::string> c;
    for (int i = 0; i < r.Erros.Count(); ++i) c.push_back(r.Erros.Items(i)->Codigo);
    return c;
  }
};

// The checks add up instead of stopping at the first failure. With no batch number and no notes
// both X111 and X002 appear; with no notes and a minimum of 1, X002 is followed by X005. Three
// notes against a maximum of 2 give X003. The minimum does not apply to the unitary mode, so one
// note passes there with a minimum of 2.
TEST_F(LoteProprioTest, ChecagensDoLote) {
  const struct {
    const char* Nome;
    const char* Lote;
    int Notas, Max, Min;
    TmodoEnvio Modo;
    std::vector<std::string> Erros;
    const char* Texto;
  } casos[] = {
      {"sem lote e sem notas", "", 0, 50, 0, TmodoEnvio::meLoteAssincrono, {"X111", "X002"}, ""},
      {"sem notas, abaixo do mínimo também", "1", 0, 50, 1, TmodoEnvio::meLoteAssincrono, {"X002", "X005"}, ""},
      {"acima do máximo", "1", 3, 2, 1, TmodoEnvio::meLoteAssincrono, {"X003"},
       "Conjunto de RPS transmitidos (máximo de 2 RPS) excedido. Quantidade atual: 3"},
      {"abaixo do mínimo", "1", 1, 50, 2, TmodoEnvio::meLoteSincrono, {"X005"},
       "Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1"},
      {"unitário não tem mínimo", "1", 1, 1, 2, TmodoEnvio::meUnitario, {}, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    C->NotasFiscais().Clear();
    C->P().Chamadas = 0;
    Notas(caso.Notas);
    // A new response for each row, so errors from one row cannot be counted in the next.
    TNFSeEmiteResponse r;
    r.NumeroLote = caso.Lote;
    r.MaxRps = caso.Max;
    r.MinRps = caso.Min;
    r.ModoEnvio = caso.Modo;
    C->P().PrepararEmitir(r);
    EXPECT_EQ(Codigos(r), caso.Erros);
    // An empty Texto means that the row checks the codes only.
    if (*caso.Texto) {
      EXPECT_EQ(r.Erros.Items(0)->Descricao, caso.Texto);
    }
    // With any error the message step must not run, and without errors it must run exactly once.
    EXPECT_EQ(C->P().Chamadas, caso.Erros.empty() ? 1 : 0);
  }
}

// The message description follows the mode; the RPS are signed only where the provider asks
// for it in that mode, and a note that has a batch number keeps it.
TEST_F(LoteProprioTest, MontagemDoLote) {
  const struct {
    const char* Nome;
    TmodoEnvio Modo;
    // Each flag rules its own mode. The synchronous row has RpsGerarNFSe on and stays unsigned,
    // the unsigned unitary row has Rps on, and the automatic row stays unsigned with both on.
    bool Rps, RpsGerarNFSe;
    const char* Tag;
    bool Assinado;
  } casos[] = {
      {"assíncrono assinado", TmodoEnvio::meLoteAssincrono, true, false, "EnviarLote", true},
      {"síncrono", TmodoEnvio::meLoteSincrono, false, true, "EnviarLoteSincrono", false},
      {"unitário assinado", TmodoEnvio::meUnitario, false, true, "GerarNota", true},
      {"unitário sem assinar", TmodoEnvio::meUnitario, true, false, "GerarNota", false},
      {"automático nunca assina", TmodoEnvio::meAutomatico, true, true, "EnviarLote", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    C->NotasFiscais().Clear();
    Notas(2);
    // Only the second note starts with a batch number, so one batch of 15 shows both outcomes: the
    // first note receives "15" and the second keeps "7".
    C->NotasFiscais().Items(1)->NFSe().NumeroLote = "7";
    C->P().ConfigAssinar().Rps = caso.Rps;
    C->P().ConfigAssinar().RpsGerarNFSe = caso.RpsGerarNFSe;
    TNFSeEmiteResponse r;
    r.NumeroLote = "15";
    r.MaxRps = 50;
    r.MinRps = 1;
    r.ModoEnvio = caso.Modo;
    C->P().PrepararEmitir(r);
    // The streamed part is evaluated only when the assertion fails, and then there is at least one
    // error to read.
    ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
    const TNFSeParamsResponse& p = C->P().Recebidos;
    EXPECT_EQ(p.TagEnvio, caso.Tag);
    // The RPS namespace differs from this one, but no prefix is configured, so only the message
    // namespace is declared.
    EXPECT_EQ(p.NameSpace, " xmlns=\"urn:lote\"");
    EXPECT_EQ(p.IdAttr, " Id=\"Lote_15\"");
    EXPECT_EQ(p.Versao, " versao=\"1.01\"");
    // Searching backwards from position 0 can match only at the start, so this is a test that the
    // text begins with the tag.
    EXPECT_EQ(p.Xml.rfind("<Rps>", 0), 0u) << p.Xml;
    // An XML declaration is allowed only at the start of a document, so it must be gone from each
    // RPS placed inside the batch. The copy kept in the note, checked below, still has it.
    EXPECT_EQ(p.Xml.find("<?xml"), std::string::npos);
    EXPECT_EQ(p.Xml.find('\n'), std::string::npos);
    EXPECT_EQ(p.Xml.find("<Signature") != std::string::npos, caso.Assinado);
    EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().NumeroLote, "15");
    EXPECT_EQ(C->NotasFiscais().Items(1)->NFSe().NumeroLote, "7");
    const std::string& rps = C->NotasFiscais().Items(0)->XmlRps();
    EXPECT_EQ(rps.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(rps.find("<Signature") != std::string::npos, caso.Assinado);
  }
}

// A missing cancellation request ends the checks at once: the first row has two notes as well, yet
// reports X107 alone. Once the request is present exactly one note is accepted, so two give X003
// and none gives X002.
TEST_F(LoteProprioTest, Substituicao) {
  const struct {
    const char* Nome;
    const char* PedCanc;
    int Notas;
    std::vector<std::string> Erros;
  } casos[] = {
      {"sem pedido de cancelamento", "", 2, {"X107"}},
      {"duas notas", "<Pedido/>", 2, {"X003"}},
      {"sem nota", "<Pedido/>", 0, {"X002"}},
      {"uma nota", "<Pedido/>", 1, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    C->NotasFiscais().Clear();
    C->P().Chamadas = 0;
    Notas(caso.Notas);
    TNFSeSubstituiNFSeResponse r;
    r.PedCanc = caso.PedCanc;
    C->P().PrepararSubstituirNFSe(r);
    EXPECT_EQ(Codigos(r), caso.Erros);
    // The first row also has two notes but stops at another error, so the code has to be checked
    // before the text is compared.
    if (caso.Notas == 2 && !caso.Erros.empty() && caso.Erros[0] == "X003") {
      EXPECT_EQ(r.Erros.Items(0)->Descricao, "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
    }
    EXPECT_EQ(C->P().Chamadas, caso.Erros.empty() ? 1 : 0);
  }
  // Only the last row reaches the message step, so what is kept here after the loop belongs to the
  // valid substitution.
  const TNFSeParamsResponse& p = C->P().Recebidos;
  EXPECT_EQ(p.TagEnvio, "SubstituirNota");
  EXPECT_EQ(p.IdAttr, " Id=\"Sub_1\"");
  EXPECT_EQ(p.Xml.rfind("<Rps>", 0), 0u);
  EXPECT_TRUE(p.NameSpace2.empty());
}

// The factory is called directly, without SetProvider, and the provider's configuration can be
// read straight from what it returns.
TEST(ProvedoresProprio, TabelaDaFamilia) {
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  auto nacional = CriarProvedorProprio(c.get(), TClasseProprio::TZUReNFSeProviderPadraoNacional);
  ASSERT_NE(nacional, nullptr);
  EXPECT_EQ(nacional->ConfigGeral().Layout, TLayout::loProprio);
  EXPECT_EQ(nacional->ConfigGeral().ModoEnvio, TmodoEnvio::meUnitario);
  // A class of the family without a row (while one is left: each provider that lands takes
  // one away), and another family's class.
  for (const TClasseProvedorNFSe& classe : TClasseProvedorNFSe::DaFamilia(TFamiliaProvedorNFSe::Proprio)) {
    // Skips classes that already have a row and tests the first one without. Should all of them
    // have rows, the loop simply ends without checking anything.
    if (LinhaDaClasse(ProvedoresProprio(), classe)) continue;
    EXPECT_EQ(CriarProvedorProprio(c.get(), classe), nullptr) << classe.Nome();
    break;
  }
  // A class from another family also gives a null pointer rather than an exception, so the caller
  // has to check the result.
  EXPECT_EQ(CriarProvedorProprio(c.get(), TClasseAbrasf1::TZUReNFSeProviderGinfes), nullptr);
}

}  // namespace
}  // namespace tarvo::nfse::teste
