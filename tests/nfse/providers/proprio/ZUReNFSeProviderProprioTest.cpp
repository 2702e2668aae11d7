// The own-layout family base: the operations it does not offer, the dispatch of the NFS-e query
// by kind, the line-break rule, the namespace declarations of a batch and the family's table.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/proprio/ProvedoresProprio.h"
#include "nfse/providers/proprio/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse::teste {
namespace {

using S = TStatusZUReNFSe;

// A provider of the family that offers nothing of its own.
class TProvedorProprioTeste : public TZUReNFSeProviderProprio {
public:
  using TZUReNFSeProviderProprio::MontarNameSpaces;
  using TZUReNFSeProviderProprio::TZUReNFSeProviderProprio;
};

// The provider factory is overridden so that the component holds the bare family class instead of
// a city's own one; what the tests see is therefore the behaviour of the base alone.
class TComponenteProprio : public TZUReNFSeX {
public:
  // The cast is unchecked. It holds because CriarProvider() below makes no other class, and it
  // needs a provider to be present already.
  TProvedorProprioTeste& P() const { return *static_cast<TProvedorProprioTeste*>(Provider()); }

protected:
  // Configuracao() runs on the finished object before ownership passes to the caller, so the
  // provider arrives with its layout and other settings filled in.
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    auto p = std::make_unique<TProvedorProprioTeste>(this);
    p->Configuracao();
    return p;
  }
};

// The test framework builds a new fixture for each test, so settings, responses and handlers
// changed in one do not reach the next. Within a test, however, the rows of a table share this one
// component.
struct ProvedorProprioTest : ::testing::Test {
  std::unique_ptr<TComponenteProprio> C = TZUReDFe::Criar<TComponenteProprio>();
  // P() dereferences the provider without a check, so it has to be installed before the body of a
  // test runs.
  void SetUp() override { C->SetProvider(); }
};

TEST_F(ProvedorProprioTest, LayoutProprio) { EXPECT_EQ(C->P().ConfigGeral().Layout, TLayout::loProprio); }

// Each operation the family does not offer raises its message with the component idle and no
// entry in the response; the substitution names the cancellation, which it prepares first.
TEST_F(ProvedorProprioTest, OperacoesNaoOferecidas) {
  // ConsultaNFSe() chooses its operation by tpConsulta, so the kind is written first. The inner
  // lambda copies t, because it runs long after this call has returned.
  auto consulta = [](TtpConsulta t) {
    return [t](TComponenteProprio& c) {
      c.WebService().ConsultaNFSe.InfConsultaNFSe.tpConsulta = t;
      c.P().ConsultaNFSe();
    };
  };
  // Servico is the middle part of the expected message. Operacao is a std::function because the
  // lambdas from consulta carry a captured value; Resposta is a plain pointer, so its lambdas
  // capture nothing and must spell out the base return type to convert. Note that tcPorFaixa and
  // tcPorPeriodo share one message.
  const struct {
    const char* Servico;
    std::function<void(TComponenteProprio&)> Operacao;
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
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Servico);
    // The vector is filled by the status handler during the call, so it shows the transitions and
    // not just the final state.
    std::vector<S> estados;
    C->SetOnStatusChange([&](TZUReDFe&) { estados.push_back(C->Status()); });
    // Only the component's own exception type is accepted; another type would leave the loop and
    // fail the test. ADD_FAILURE does not stop the row, so the status checks below still run.
    try {
      caso.Operacao(*C);
      ADD_FAILURE() << "nada foi levantado";
    } catch (const EZUReNFSeException& e) {
      // For "Gerar Token" the whole text is "Serviço Gerar Token não implementado para este
      // provedor."
      EXPECT_EQ(std::string(e.what()), std::string("Serviço ") + caso.Servico + " não implementado para este provedor.");
    }
    EXPECT_EQ(C->Status(), S::stNFSeIdle);
    // back() on an empty vector is undefined, hence the assertion. It also proves that the status
    // was reported at least once, so an operation that raised without touching the status would
    // not pass.
    ASSERT_FALSE(estados.empty());
    EXPECT_EQ(estados.back(), S::stNFSeIdle);
    // The response belongs to the operation called, not to the one named: the substitution row
    // reads SubstituiNFSe although its message says "Cancelar".
    EXPECT_EQ(caso.Resposta(*C)->Erros.Count(), 0);
    // The handler refers to estados, which dies with this iteration, so it is removed before the
    // next row can trigger it.
    C->SetOnStatusChange(nullptr);
  }
}

// A query by verification code is refused in the preparation: X001, nothing signed or sent.
TEST_F(ProvedorProprioTest, ConsultaPorCodigoDeVerificacaoNaoOferecida) {
  // A reference to the component's own response: what the query writes into it is read here
  // afterwards.
  TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
  r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  // Unlike the kinds in the table above, this one raises nothing. The refusal comes back as an
  // entry in Erros, and an exception here would fail the test.
  C->P().ConsultaNFSe();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X001");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Serviço não implementado pelo Provedor.");
  // The method is recorded even though the query goes no further.
  EXPECT_EQ(r.Metodo, TMetodo::tmConsultarNFSe);
  EXPECT_FALSE(r.Sucesso);
  EXPECT_TRUE(r.EnvelopeEnvio.empty());
  EXPECT_EQ(C->Status(), S::stNFSeIdle);
}

// A CR LF pair counts as one break, while a lone CR or LF counts as one each: "a\r\nb\rc\nd" with
// ";" gives three separators, not four. Spaces around the text are kept, as " a\r\n " shows, and a
// text made only of white space comes back unchanged, its break included.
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

// The message's namespace is declared under Prefixo, or as the default when that is empty. A
// second declaration follows when the RPS namespace differs from the one compared, under PrefixoTS
// or as the default. With both prefixes empty it is left out, since an element cannot declare two
// default namespaces. A message without a namespace gets neither declaration nor prefix, even with
// "p" configured.
TEST_F(ProvedorProprioTest, DeclaracoesDeNamespace) {
  const struct {
    const char* Nome;
    const char* Prefixo;
    const char* PrefixoTS;
    const char* XmlnsMensagem;
    const char* XmlnsRps;
    const char* XmlnsComparacao;
    const char* NameSpace;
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
      {"mesmo namespace com prefixo de tipos", "", "t", "urn:m", "urn:m", "urn:m", " xmlns=\"urn:m\"", "", "t:"},
      {"mensagem sem namespace", "p", "", "", "", "", "", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // This is the provider's live configuration, kept from row to row, so each row assigns all
    // three fields.
    TConfigMsgDados& m = C->P().ConfigMsgDados();
    m.Prefixo = caso.Prefixo;
    m.PrefixoTS = caso.PrefixoTS;
    m.XmlRps.xmlns = caso.XmlnsRps;
    TDocElement mensagem{caso.XmlnsMensagem, "", "Lote"};
    TDocElement comparacao{caso.XmlnsComparacao, "", "Lote"};
    TNFSeParamsResponse p;
    // A leftover value is planted so that the rows expecting an empty prefix prove it is
    // overwritten and not merely left alone.
    p.Prefixo = "antigo";
    C->P().MontarNameSpaces(mensagem, comparacao, p);
    EXPECT_EQ(p.NameSpace, caso.NameSpace);
    // The prefixes come back with their colon, "p" as "p:", ready to stand before an element name;
    // an empty one stays empty, with no colon.
    EXPECT_EQ(p.Prefixo, caso.Prefixo1);
    EXPECT_EQ(p.Prefixo2, caso.Prefixo2);
  }
}

// The family's table builds a provider from its class name. A name from outside the family, or an
// empty one, yields null and not an exception, so callers have to test the result.
TEST(ProvedoresProprio, TabelaDaFamilia) {
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // The provider receives a raw pointer to the component. Declared after it, the provider is
  // destroyed first and never outlives it.
  auto nacional = CriarProvedorProprio(c.get(), "TZUReNFSeProviderPadraoNacional");
  ASSERT_NE(nacional, nullptr);
  EXPECT_EQ(nacional->ConfigGeral().Layout, TLayout::loProprio);
  EXPECT_EQ(nacional->ConfigGeral().ModoEnvio, TmodoEnvio::meUnitario);
  EXPECT_EQ(CriarProvedorProprio(c.get(), "TZUReNFSeProviderGinfes"), nullptr);
  EXPECT_EQ(CriarProvedorProprio(c.get(), ""), nullptr);
}

}  // namespace
}  // namespace tarvo::nfse::teste
