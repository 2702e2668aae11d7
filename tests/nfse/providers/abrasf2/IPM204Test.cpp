// IPM 2.04 against the municipal stand-in: each ABRASF message's content in net:<its root>, the
// action the namespace, "#" and the root, EnvioTeste in the sendings of homologation only, the
// issuer's Basic authorisation; its answers in JSON or as retorno › msg, and the NFS-e under
// item.

#include <gtest/gtest.h>

#include "dfe/base/Base64.h"
#include "dfe/base/TextoXml.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

class IPM204Test : public PedidosAbrasf2 {
protected:
  // Usar has to run before the rest, which changes the component and the provider it has selected.
  // The environment defaults to homologation, so a production case must ask for it.
  void UsarIPM204(TZUReTipoAmbiente ambiente = TZUReTipoAmbiente::taHomologacao) {
    Usar(CP::TZUReNFSeProviderIPM204, "2.04");
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    cfg.Geral().SetVersao(TVersaoNFSe::ve204);
    cfg.Geral().Emitente().WSUser = "ipm";
    cfg.Geral().Emitente().WSSenha = "s3nh@";
    cfg.WebServices().SetAmbiente(ambiente);
    TZUReIniFile ini;
    ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/ipm204") + "\nProNameSpace=\n");
    P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
    P().ConfigWebServices().LoadNameSpaceProducao(ini, "9999999");
    // IPM presents no client certificate; the stand-in asks every client for one.
    EXPECT_FALSE(P().ConfigGeral().UseCertificateHTTP);
    // Comes after the check, which would otherwise see the test's own value in place of the
    // provider's.
    P().ConfigGeral().UseCertificateHTTP = true;
  }
  // The operation passed in is the message's root, such as GerarNfseEnvio, so the wrapper becomes
  // GerarNfseEnvioResponse. The message is escaped here; callers pass it as plain XML.
  static tarvo::teste::TScriptedAnswer Resposta(const std::string& operacao, const std::string& mensagem) {
    return TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsServicoPedidos + "\"><return>" +
                                      EscaparValorXml(mensagem) + "</return></ns2:" + operacao + "Response>");
  }
};

TEST_F(IPM204Test, EnvioTesteSoEmHomologacao) {
  const struct {
    const char* Nome;
    TZUReTipoAmbiente Ambiente;
    bool Unitario;
    const char* Elemento;
    // True for one combination, an emission in homologation. The other rows change one condition
    // each: the environment, then the kind of operation.
    bool Teste;
  } casos[] = {
      {"unitário em homologação", TZUReTipoAmbiente::taHomologacao, true, "GerarNfseEnvio", true},
      {"unitário em produção", TZUReTipoAmbiente::taProducao, true, "GerarNfseEnvio", false},
      {"consulta de lote em homologação", TZUReTipoAmbiente::taHomologacao, false, "ConsultarLoteRpsEnvio", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarIPM204(caso.Ambiente);
    const std::string x = caso.Elemento;
    // The consultation gets the same emission answer, since this test examines the request and
    // ignores the result.
    Servidor->SetAnswers({Resposta(x, "<GerarNfseResposta/>")});
    const std::string envio = caso.Unitario ? Emitir(TmodoEnvio::meUnitario) : ConsultarLote();
    // Fatal because the slicing below needs a root element to cut away.
    ASSERT_FALSE(envio.empty());
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    // The fallback text separates an action header that was not sent from one sent with a wrong
    // value.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), kNsServicoPedidos + "#" + x);
    // Basic authorisation is the user and the password joined by a colon, then encoded in Base64.
    EXPECT_EQ(pedido.Header("Authorization").value_or(""), "Basic " + EncodeBase64("ipm:s3nh@"));
    EXPECT_NE(pedido.Body.find("xmlns:net=\"" + kNsServicoPedidos + "\""), std::string::npos) << pedido.Body;
    // The message's own root gives way to net:X, its content right inside.
    const std::size_t abre = envio.find('>');
    // Takes what lies between the end of the opening root tag and the start of the last closing
    // tag. For a root A holding an empty B, 11 characters in all, abre is 2 and the last closing
    // tag starts at 7, so the length is 7 - 2 - 1 = 4, just B. It relies on the message having no
    // XML declaration, whose end would be found first.
    const std::string conteudo = envio.substr(abre + 1, envio.rfind("</") - abre - 1);
    EXPECT_NE(pedido.Body.find("<net:" + x + ">" + (caso.Teste ? "<EnvioTeste>1</EnvioTeste>" : "") + conteudo +
                               "</net:" + x + ">"),
              std::string::npos)
        << pedido.Body;
    // Searches the whole body, so the marker may not turn up anywhere else when it is not
    // expected.
    EXPECT_EQ(pedido.Body.find("EnvioTeste") != std::string::npos, caso.Teste);
  }
}

// The RPS: the family's with no identifier attribute, the taker as TomadorServico and the
// IBS/CBS group after the declaration when the note has one.
TEST_F(IPM204Test, RpsComGrupoIBSCBS) {
  UsarIPM204();
  Servidor->SetAnswers({Resposta("GerarNfseEnvio", "<GerarNfseResposta/>")});
  // The note is filled in field by field and emitted through P().Emite(), because the minimal note
  // alone would not show the taker and the group as wanted here.
  TNFSe& n = Notas().New()->NFSe();
  n = NotaMinimaAbrasf2();
  n.Tomador.RazaoSocial = "Tomador";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  // Setting the CST is what gives this note an IBS/CBS group to write.
  n.IBSCBS.valores.trib.gIBSCBS.CST = TCSTIBSCBS::cst000;
  TNFSeEmiteResponse& r = W().Emite;
  r.Clear();
  r.NumeroLote = "15";
  r.ModoEnvio = TmodoEnvio::meUnitario;
  P().Emite();
  const std::string& envio = r.ArquivoEnvio;
  // The tag closes right after its name, which proves that no identifier attribute was written.
  EXPECT_NE(envio.find("<InfDeclaracaoPrestacaoServico><Rps>"), std::string::npos) << envio;
  EXPECT_NE(envio.find("<TomadorServico>"), std::string::npos) << envio;
  EXPECT_NE(envio.find("</InfDeclaracaoPrestacaoServico><IBSCBS>"), std::string::npos) << envio;
  // Together with the previous check this fixes the group's place: directly after the declaration
  // and last inside Rps, with no signature on either side of it.
  EXPECT_NE(envio.find("</IBSCBS></Rps></GerarNfseEnvio>"), std::string::npos) << envio;
}

// The answers: JSON and retorno › msg as the family's message list, their codes as given; an
// NFS-e under item stored as any other.
TEST_F(IPM204Test, RespostasDoSistema) {
  // The JSON answer is a bare HTTP body with no SOAP around it, and its numeric code 123 must come
  // out as text. In the second row the angle brackets around 1 are escaped in the message and
  // again by Resposta, so two levels have to be undone to read them.
  const struct {
    const char* Nome;
    tarvo::teste::TScriptedAnswer Resposta;
    const char* Codigo;
    const char* Texto;
  } casos[] = {
      {"JSON", tarvo::teste::TScriptedAnswer::Text("{\"retorno\":{\"code\":123,\"msg\":\"Usuário inválido\"}}",
                                                   "application/json"),
       "123", "Usuário inválido"},
      {"retorno e msg", Resposta("GerarNfseEnvio", "<retorno><msg>Lote &lt;1&gt; recusado</msg><code>77</code></retorno>"),
       "77", "Lote <1> recusado"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarIPM204();
    Servidor->SetAnswers({caso.Resposta});
    Emitir(TmodoEnvio::meUnitario);
    const TNFSeEmiteResponse& r = W().Emite;
    // Exactly one error, so a message counted twice or joined by a generic failure does not pass.
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_EQ(r.Erros.Items(0)->Descricao, caso.Texto);
  }
  UsarIPM204();
  // OutrasInformacoes holds an escaped character reference: parsing the document leaves the
  // reference to character 13 as plain text, and a further step must turn it into the CR LF
  // expected below.
  const std::string comp =
      "<CompNfse><item><Nfse versao=\"2.04\"><InfNfse><Numero>501</Numero><CodigoVerificacao>CV501</CodigoVerificacao>"
      "<DataEmissao>2026-01-02T10:20:30</DataEmissao><OutrasInformacoes>Linha 1&amp;#13;Linha 2</OutrasInformacoes>"
      "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero><Serie>U"
      "</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2026-01-02</DataEmissao></Rps><Competencia>2026-01-02"
      "</Competencia><Servico><Valores><ValorServicos>100.00</ValorServicos></Valores><ItemListaServico>01.01"
      "</ItemListaServico><Discriminacao>Servico</Discriminacao><CodigoMunicipio>3550308</CodigoMunicipio></Servico>"
      "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador></InfDeclaracaoPrestacaoServico>"
      "</DeclaracaoPrestacaoServico></InfNfse></Nfse></item></CompNfse>";
  Servidor->SetAnswers({Resposta("GerarNfseEnvio", "<GerarNfseResposta xmlns=\"" + kNsPedidos + "\"><ListaNfse>" + comp +
                                                       "</ListaNfse></GerarNfseResposta>")});
  Emitir(TmodoEnvio::meUnitario);
  const TNFSeEmiteResponse& r = W().Emite;
  // The count is tested before item 0 is read, as a failed emission may come without errors.
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
  // A second entry for the returned NFS-e would fail here; its data must be on the single note
  // that item 0 reads.
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "501");
  EXPECT_EQ(Notas().Items(0)->NFSe().CodigoVerificacao, "CV501");
  EXPECT_EQ(Notas().Items(0)->NFSe().OutrasInformacoes, "Linha 1\r\nLinha 2");
  EXPECT_TRUE(Notas().Items(0)->Confirmada());
}

}  // namespace
}  // namespace tarvo::nfse::teste
