/*
 * Pins down what the NFS-e response types hold after Clear, and that a value has one storage place
 * whether it is reached through a base or a descendant. A helper fills the base fields with
 * non-default values, a test calls Clear, and the assertions separate the fields that are reset
 * from those that survive. The descendants are checked on their concrete types first, then as
 * members of TWebServices through base references. The remaining tests cover the XML accessors,
 * the rule that decides whether a note counts as cancelled, and the parameter block.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

namespace tarvo::nfse::teste {
namespace {

// Writes a value into every field of the base, with one entry in each list.
void PreencherBase(TNFSeWebserviceResponse& r) {
  // Each value differs from what Clear leaves behind, so a field that was not reset shows up. A
  // field added to the base needs a non-default value here too, or the tests that rely on this
  // helper cannot notice that it is skipped.
  r.Situacao = "4";
  r.DescSituacao = "Processado";
  r.NumeroLote = "10";
  r.Sucesso = true;
  r.NumeroNota = "123";
  r.SerieNota = "A";
  r.Data = EncodeDate(2024, 3, 5);
  // One day later than Data, so a check on the surviving DataCanc cannot pass by reading Data.
  r.DataCanc = EncodeDate(2024, 3, 6);
  r.SucessoCanc = true;
  r.idNota = "n";
  r.idRps = "r";
  r.Link = "https://e.gov.br";
  r.Protocolo = "P1";
  r.NumeroRps = "7";
  r.SerieRps = "S";
  r.CodigoVerificacao = "CV";
  r.idEvento = "e";
  r.tpEvento = TtpEvento::teConfirmacaoTomador;
  r.nSeqEvento = 3;
  r.NumNotaSubstituidora = "124";
  r.PathNome = "/tmp/evento.xml";
  r.Erros.New()->Codigo = "E1";
  r.Alertas.New()->Codigo = "A1";
  r.Resumos.New()->NumeroNota = "123";
  r.EnvelopeEnvio = "<env/>";
  r.EnvelopeRetorno = "<ret/>";
  r.ArquivoEnvio = "<dados/>";
  r.ArquivoRetorno = "<resposta/>";
  r.HtmlRetorno = "<html/>";
}

// Clear on the base is partial: DataCanc, CodigoVerificacao, NumNotaSubstituidora and PathNome
// keep their values. Code that reuses a response must not take them as belonging to the new call.
TEST(NFSeWebserviceResponse, ClearResetsTheOutcomeAndKeepsTheDocumentsFields) {
  TNFSeWebserviceResponse r;
  PreencherBase(r);
  r.Clear();
  // A failure prints the leftover text but not the field's name. The helper's strings for these
  // fields are all different, so a leftover "P1", for example, points to Protocolo.
  for (const std::string* campo :
       {&r.Situacao, &r.DescSituacao, &r.NumeroLote, &r.NumeroNota, &r.SerieNota, &r.idNota, &r.idRps,
        &r.Link, &r.Protocolo, &r.NumeroRps, &r.SerieRps, &r.idEvento, &r.HtmlRetorno,
        &r.EnvelopeEnvio, &r.EnvelopeRetorno, &r.ArquivoEnvio, &r.ArquivoRetorno})
    EXPECT_EQ(*campo, "");
  EXPECT_FALSE(r.Sucesso);
  EXPECT_FALSE(r.SucessoCanc);
  EXPECT_EQ(r.Data, 0);
  // The event type goes back to teCancelamento here, while the ConsultarEvento response ends at
  // teNenhum.
  EXPECT_EQ(r.tpEvento, TtpEvento::teCancelamento);
  EXPECT_EQ(r.nSeqEvento, 0);
  EXPECT_EQ(r.Erros.Count(), 0);
  EXPECT_EQ(r.Alertas.Count(), 0);
  EXPECT_EQ(r.Resumos.Count(), 0);

  EXPECT_EQ(r.DataCanc, EncodeDate(2024, 3, 6));
  EXPECT_EQ(r.CodigoVerificacao, "CV");
  EXPECT_EQ(r.NumNotaSubstituidora, "124");
  EXPECT_EQ(r.PathNome, "/tmp/evento.xml");
}

// Writes go in both directions, setter to field and field to getter, so an accessor pair with its
// own string would fail.
TEST(NFSeWebserviceResponse, XmlEnvioAndXmlRetornoAreTheFilesFields) {
  TNFSeWebserviceResponse r;
  r.SetXmlEnvio("<a/>");
  EXPECT_EQ(r.ArquivoEnvio, "<a/>");
  r.ArquivoEnvio = "<b/>";
  EXPECT_EQ(r.XmlEnvio(), "<b/>");
  r.SetXmlRetorno("<c/>");
  EXPECT_EQ(r.ArquivoRetorno, "<c/>");
  r.ArquivoRetorno = "<d/>";
  EXPECT_EQ(r.XmlRetorno(), "<d/>");
}

// A value written through the descendant's type is the value the base's readers see, and the
// reverse: no descendant holds a second copy of a field of its base.
TEST(NFSeWebserviceResponse, OneFieldPerValueAcrossTheHierarchy) {
  TNFSeEmiteResponse emite;
  TNFSeConsultaLoteRpsResponse lote;
  TNFSeConsultaNFSeporRpsResponse porRps;
  TNFSeCancelaNFSeResponse cancela;
  TNFSeSubstituiNFSeResponse substitui;
  // The rows hold references, so they read and write the response objects declared above, which
  // must outlive the table.
  struct {
    const char* Nome;
    TNFSeWebserviceResponse& Base;
    std::string& Campo;    // through the descendant
    std::string& NaBase;   // through the base
  } casos[] = {
      {"Emite.CodigoVerificacao", emite, emite.CodigoVerificacao, static_cast<TNFSeWebserviceResponse&>(emite).CodigoVerificacao},
      {"ConsultaLoteRps.CodigoVerificacao", lote, lote.CodigoVerificacao, static_cast<TNFSeWebserviceResponse&>(lote).CodigoVerificacao},
      {"ConsultaNFSeporRps.CodigoVerificacao", porRps, porRps.CodigoVerificacao, static_cast<TNFSeWebserviceResponse&>(porRps).CodigoVerificacao},
      {"ConsultaNFSeporRps.NumeroRps", porRps, porRps.NumeroRps, static_cast<TNFSeWebserviceResponse&>(porRps).NumeroRps},
      {"ConsultaNFSeporRps.SerieRps", porRps, porRps.SerieRps, static_cast<TNFSeWebserviceResponse&>(porRps).SerieRps},
      {"CancelaNFSe.CodigoVerificacao", cancela, cancela.CodigoVerificacao, static_cast<TNFSeWebserviceResponse&>(cancela).CodigoVerificacao},
      {"SubstituiNFSe.CodigoVerificacao", substitui, substitui.CodigoVerificacao, static_cast<TNFSeCancelaNFSeResponse&>(substitui).CodigoVerificacao},
      {"SubstituiNFSe.NumeroRps", substitui, substitui.NumeroRps, static_cast<TNFSeWebserviceResponse&>(substitui).NumeroRps},
      {"SubstituiNFSe.SerieRps", substitui, substitui.SerieRps, static_cast<TNFSeWebserviceResponse&>(substitui).SerieRps},
      {"SubstituiNFSe.NumNotaSubstituidora", substitui, substitui.NumNotaSubstituidora, static_cast<TNFSeWebserviceResponse&>(substitui).NumNotaSubstituidora},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Equal addresses prove there is a single field. If a descendant redeclared one, its own would
    // hide the base's, and the two writes below would each stay invisible on the other side.
    EXPECT_EQ(&c.Campo, &c.NaBase);
    c.Campo = "escrito na descendente";
    EXPECT_EQ(c.NaBase, "escrito na descendente");
    c.NaBase = "escrito na base";
    EXPECT_EQ(c.Campo, "escrito na base");
  }
  // A shared answer reader holding the base type writes what the caller reads.
  auto lerResposta = [](TNFSeWebserviceResponse& r) { r.CodigoVerificacao = "XYZ9"; };
  lerResposta(emite);
  EXPECT_EQ(emite.CodigoVerificacao, "XYZ9");
}

// Pairs a label for failure messages with a check that builds its own response, so no state passes
// from one case to the next.
struct CasoClear {
  const char* Nome;
  std::function<void()> Verificar;
};

TEST(NFSeWebserviceResponse, EachResponsesClear) {
  const CasoClear casos[] = {
      {"Emite", [] {
         TNFSeEmiteResponse r;
         // A new object starts at meAutomatico, but Clear sets meLoteAssincrono, so a cleared
         // response is not equal to a freshly built one.
         EXPECT_EQ(r.ModoEnvio, TmodoEnvio::meAutomatico);
         PreencherBase(r);
         r.MaxRps = 50;
         r.MinRps = 1;
         r.ModoEnvio = TmodoEnvio::meUnitario;
         r.NomeArq = "nota.xml";
         r.Clear();
         EXPECT_EQ(r.MaxRps, 0);
         EXPECT_EQ(r.MinRps, 0);
         EXPECT_EQ(r.ModoEnvio, TmodoEnvio::meLoteAssincrono);
         // This response empties the verification code, which the base's Clear keeps.
         EXPECT_EQ(r.CodigoVerificacao, "");
         EXPECT_EQ(r.NomeArq, "");
         EXPECT_EQ(r.Erros.Count(), 0);
       }},
      {"ConsultaLoteRps", [] {
         TNFSeConsultaLoteRpsResponse r;
         PreencherBase(r);
         r.Clear();
         EXPECT_EQ(r.CodigoVerificacao, "");
         EXPECT_EQ(r.Protocolo, "");
       }},
      {"ConsultaNFSeporRps", [] {
         TNFSeConsultaNFSeporRpsResponse r;
         PreencherBase(r);
         r.TipoRps = "1";
         r.CNPJCPFTomador = "12345678909";
         // With a date and a non-blank reason this counts as cancelled, so the false result after
         // Clear shows a real change.
         r.Cancelamento = {EncodeDate(2024, 1, 2), "Erro"};
         r.InfConsultaNFSe.NumeroIniNFSe = "5";
         r.InfConsultaNFSe.Pagina = 3;
         // Bound before Clear and read after it, to show that the query data is reset in place: a
         // reference taken earlier sees Pagina go from 3 to 1.
         const TInfConsultaNFSe& antes = r.InfConsultaNFSe;
         r.Clear();
         EXPECT_EQ(r.TipoRps, "");
         EXPECT_EQ(r.CodigoVerificacao, "");
         // Emptied here, although the base's Clear leaves this field alone.
         EXPECT_EQ(r.NumNotaSubstituidora, "");
         EXPECT_EQ(r.CNPJCPFTomador, "");
         EXPECT_FALSE(r.Cancelamento.Cancelada());
         EXPECT_EQ(antes.NumeroIniNFSe, "");
         EXPECT_EQ(antes.Pagina, 1);
       }},
      {"ConsultaNFSe", [] {
         TNFSeConsultaNFSeResponse r;
         // The constructor sets the method and Clear must restore the same one, not a generic
         // default.
         EXPECT_EQ(r.Metodo, TMetodo::tmConsultarNFSe);
         r.Metodo = TMetodo::tmConsultarNFSePorFaixa;
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
         r.Clear();
         EXPECT_EQ(r.Metodo, TMetodo::tmConsultarNFSe);
         EXPECT_EQ(r.InfConsultaNFSe.tpConsulta, TtpConsulta::tcPorNumero);
         EXPECT_EQ(r.InfConsultaNFSe.Pagina, 1);
       }},
      {"ConsultaLinkNFSe", [] {
         TNFSeConsultaLinkNFSeResponse r;
         EXPECT_EQ(r.Metodo, TMetodo::tmConsultarLinkNFSe);
         r.Metodo = TMetodo::tmTodos;
         r.InfConsultaLinkNFSe.Pagina = 2;
         r.Clear();
         EXPECT_EQ(r.Metodo, TMetodo::tmConsultarLinkNFSe);
         // Pages reset to 0 here, whereas InfConsultaNFSe resets to 1.
         EXPECT_EQ(r.InfConsultaLinkNFSe.Pagina, 0);
       }},
      {"CancelaNFSe", [] {
         TNFSeCancelaNFSeResponse r;
         PreencherBase(r);
         r.InfCancelamento.NumeroNFSe = "123";
         r.RetCancelamento.Sucesso = "true";
         // Gives the nested list an entry, so the zero count below shows that Clear reaches inside
         // RetCancelamento.
         r.RetCancelamento.NotasCanceladas.New()->CodigoVerficacao = "CV";
         r.RetCancelamento.Pedido.CodigoCancelamento = "1";
         r.Clear();
         EXPECT_EQ(r.InfCancelamento.NumeroNFSe, "");
         EXPECT_EQ(r.RetCancelamento.Sucesso, "");
         EXPECT_EQ(r.RetCancelamento.NotasCanceladas.Count(), 0);
         EXPECT_EQ(r.RetCancelamento.Pedido.CodigoCancelamento, "");
         // The code and the cancellation date survive, as they do in the base.
         EXPECT_EQ(r.CodigoVerificacao, "CV");
         EXPECT_EQ(r.DataCanc, EncodeDate(2024, 3, 6));
       }},
      {"SubstituiNFSe", [] {
         TNFSeSubstituiNFSeResponse r;
         PreencherBase(r);
         r.TipoRps = "1";
         r.PedCanc = "<Pedido/>";
         r.NumNotaSubstituida = "55";
         r.InfCancelamento.MotCancelamento = "Erro";
         r.Clear();
         EXPECT_EQ(r.InfCancelamento.MotCancelamento, "");
         EXPECT_EQ(r.NumeroRps, "");
         // The inherited cancellation data is reset, but TipoRps, PedCanc and NumNotaSubstituida,
         // set above, are kept. Callers that reuse the object must overwrite them.
         EXPECT_EQ(r.TipoRps, "1");
         EXPECT_EQ(r.PedCanc, "<Pedido/>");
         EXPECT_EQ(r.NumNotaSubstituida, "55");
         EXPECT_EQ(r.NumNotaSubstituidora, "124");
         EXPECT_EQ(r.CodigoVerificacao, "CV");
       }},
      {"GerarToken", [] {
         TNFSeGerarTokenResponse r;
         r.Token = "t";
         r.DataExpiracao = 45000;
         r.Clear();
         EXPECT_EQ(r.Token, "");
         EXPECT_EQ(r.DataExpiracao, 0);
       }},
      {"EnviarEvento", [] {
         TNFSeEnviarEventoResponse r;
         r.Token = "t";
         r.DataExpiracao = 45000;
         r.InfEvento.ID = "EV1";
         r.InfEvento.pedRegEvento.xMotivo = "m";
         r.Clear();
         EXPECT_EQ(r.Token, "");
         EXPECT_EQ(r.DataExpiracao, 0);
         // Clear drops the token and its expiry but leaves the event data, including the nested
         // request, untouched.
         EXPECT_EQ(r.InfEvento.ID, "EV1");
         EXPECT_EQ(r.InfEvento.pedRegEvento.xMotivo, "m");
       }},
      {"ConsultarEvento", [] {
         TNFSeConsultarEventoResponse r;
         PreencherBase(r);
         r.ChaveNFSe = "k";
         r.Clear();
         EXPECT_EQ(r.ChaveNFSe, "");
         // Differs from the teCancelamento that the base's Clear sets.
         EXPECT_EQ(r.tpEvento, TtpEvento::teNenhum);
         EXPECT_EQ(r.nSeqEvento, 0);
       }},
      {"ConsultarDFe", [] {
         TNFSeConsultarDFeResponse r;
         EXPECT_EQ(r.NSU, 0);
         r.ChaveNFSe = "k";
         r.Clear();
         // NSU is 0 on a new object and -1 after Clear, so neither value alone identifies an
         // unused response.
         EXPECT_EQ(r.NSU, -1);
         EXPECT_EQ(r.ChaveNFSe, "");
       }},
      {"ConsultarParam", [] {
         TNFSeConsultarParamResponse r;
         r.tpParamMunic = TParamMunic::pmBeneficios;
         r.CodigoMunicipio = 3550308;
         r.CodigoServico = "01.01";
         r.Competencia = 45000;
         r.NumeroBeneficio = "b";
         r.Parametros = {"a", "b"};
         r.Clear();
         EXPECT_EQ(r.tpParamMunic, TParamMunic::pmConvenio);
         EXPECT_EQ(r.CodigoMunicipio, 0);
         EXPECT_EQ(r.CodigoServico, "");
         EXPECT_EQ(r.Competencia, 0);
         EXPECT_EQ(r.NumeroBeneficio, "");
         EXPECT_TRUE(r.Parametros.empty());
       }},
      {"ConsultarSeqRps", [] {
         TNFSeConsultarSeqRpsResponse r;
         r.CodCid = "c";
         r.IMPrestador = "i";
         r.CPFCNPJRemetente = "d";
         r.NroUltimoRps = 9;
         r.Clear();
         // The joined text is empty only if all three are, and a leftover letter tells which one
         // was not: "i" means IMPrestador.
         EXPECT_EQ(r.CodCid + r.IMPrestador + r.CPFCNPJRemetente, "");
         EXPECT_EQ(r.NroUltimoRps, 0);
       }},
      {"ObterDANFSE", [] {
         TNFSeObterDANFSEResponse r;
         EXPECT_EQ(r.Metodo, TMetodo::tmObterDANFSE);
         r.Metodo = TMetodo::tmTodos;
         r.ChaveNFSe = "k";
         r.Clear();
         EXPECT_EQ(r.Metodo, TMetodo::tmObterDANFSE);
         EXPECT_EQ(r.ChaveNFSe, "");
       }},
      {"AbreSessao", [] {
         TNFSeAbreSessaoResponse r;
         r.HashIdent = "h";
         r.Clear();
         // The session hash outlives Clear.
         EXPECT_EQ(r.HashIdent, "h");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // EXPECT failures do not stop the test, so the later cases still run and each failure carries
    // its case name.
    c.Verificar();
  }
}

// Every response of the component, cleared through the base: the lists empty and the event
// type that of each response.
TEST(NFSeWebserviceResponse, TheComponentsResponses) {
  TWebServices ws;
  std::vector<TNFSeWebserviceResponse*> todas = {
      &ws.Gerar, &ws.Emite, &ws.ConsultaSituacao, &ws.ConsultaLoteRps, &ws.ConsultaNFSeporRps,
      &ws.ConsultaNFSe, &ws.ConsultaLinkNFSe, &ws.CancelaNFSe, &ws.SubstituiNFSe, &ws.GerarToken,
      &ws.EnviarEvento, &ws.ConsultarEvento, &ws.ConsultarDFe, &ws.ConsultarParam,
      &ws.ConsultarSeqRps, &ws.ObterDANFSE};
  for (std::size_t i = 0; i < todas.size(); ++i) {
    // The trace shows the position in the list, counted from 0: 11 is ConsultarEvento.
    SCOPED_TRACE(i);
    TNFSeWebserviceResponse& r = *todas[i];
    PreencherBase(r);
    // Called through the base type, yet ConsultarEvento must end at teNenhum, so this depends on
    // the call reaching the descendant's own Clear.
    r.Clear();
    EXPECT_EQ(r.Erros.Count() + r.Alertas.Count() + r.Resumos.Count(), 0);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.tpEvento, &r == &ws.ConsultarEvento ? TtpEvento::teNenhum : TtpEvento::teCancelamento);
  }
  // Gerar and Emite are separate objects, so filling one does not overwrite the other.
  EXPECT_NE(&ws.Gerar, &ws.Emite);
}

// A note counts as cancelled only with both a non-zero date and a reason that has more than
// whitespace: "  \t " fails, while " Erro " passes despite its outer spaces.
TEST(NFSeCancelamento, Cancelada) {
  struct {
    TDateTime DataHora;
    const char* Motivo;
    bool Cancelada;
  } casos[] = {
      {0, "Erro na emissão", false},
      {EncodeDate(2024, 3, 5), "", false},
      {EncodeDate(2024, 3, 5), "  \t ", false},
      {EncodeDate(2024, 3, 5), " Erro ", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Motivo);
    // The extra parentheses keep the preprocessor from splitting the macro arguments at the comma
    // inside the braces.
    EXPECT_EQ((TNFSeCancelamento{c.DataHora, c.Motivo}.Cancelada()), c.Cancelada);
  }
}

TEST(NFSeParamsResponse, ClearEmptiesEveryField) {
  // Values are assigned by position, and none is empty, so any field that Clear misses leaves text
  // in the joined string below.
  TNFSeParamsResponse p{"x", "t", "p", "p2", "n", "n2", "id", "v", "s", "m", "c"};
  p.Clear();
  EXPECT_EQ(p.Xml + p.TagEnvio + p.Prefixo + p.Prefixo2 + p.NameSpace + p.NameSpace2 + p.IdAttr +
                p.Versao + p.Serie + p.Motivo + p.CodigoVerificacao,
            "");
}

}  // namespace
}  // namespace tarvo::nfse::teste
