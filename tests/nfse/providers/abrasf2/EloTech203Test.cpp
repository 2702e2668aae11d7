// EloTech 2.03 against the municipal stand-in and its published schema: the requester block in
// every request (the password escaped, the CNPJ as digits), the batch without Prestador, the lot
// consulted by its number, the cancellation without a verification code; the RPS's item lists
// with their deductions written and read back, a published RPS read and written again as it
// stood; the cancellation answer of its own.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderEloTech203.h"

namespace tarvo::nfse::teste {
namespace {

// Two paths are exercised here. In one, an operation runs against a scripted answer, and its
// message, its envelope and the errors it leaves are compared with text built from this namespace
// and Requerente. In the other, a note goes through GerarXML and LerXML and is compared with what
// it started as. Table-driven tests call SetUp by hand for each case, because their checks on
// request counts and on the first note expect a fresh start. Within a case, the answer is scripted
// before the operation runs.
const std::string kNsEloTech = TZUReNFSeProviderEloTech203::NameSpace;

std::string SchemaEloTech() { return tarvo::teste::SharedPath("schemas/nfse/elotech-2.03/nfse_v2_03.xsd"); }

// Builds the expected block as text. The argument is the literal written in Homologa: "true"
// outside production, "false" in it. Its place varies by message: the consultation by RPS has it
// after IdentificacaoRps, while the other messages tested have it right after the root's opening
// tag.
std::string Requerente(const char* homologa) {
  return "<IdentificacaoRequerente><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
         "</InscricaoMunicipal><Senha>" +
         EscaparValorXml(kSenhaTeste) + "</Senha><Homologa>" + homologa + "</Homologa></IdentificacaoRequerente>";
}

// A note EloTech's schema takes: the minimal one with its city of incidence and one item.
void NotaEloTech(TNFSe& n) {
  // The same city code that SetUp passes to UsarCidade.
  n.Servico.MunicipioIncidencia = 4102109;
  TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
  // Kept with its dot here; the writer is expected to drop it and send 0508.
  it.ItemListaServico = "05.08";
  it.CodigoCnae = "9609203";
  it.Descricao = "Banho";
  it.Quantidade = 1;
  it.ValorUnitario = 100;
  it.ValorTotal = 100;
}

// The RPS of the published batch, in its namespace.
std::string RpsPublicado() {
  // The file holds a whole batch, from which the steps below cut the RPS.
  std::string xml = tarvo::teste::ReadTestFile(tarvo::teste::SharedPath("fixtures/nfse-outside/elotech/EnviarLoteRps-env-loterps.xml"));
  const std::size_t ini = xml.find("<Rps>");
  // Taking the first opening tag and the last closing one keeps an Rps nested inside the outer one
  // within the slice. If the batch held a second RPS, the slice would run through it as well.
  const std::size_t fim = xml.rfind("</Rps>");
  // The 5 is the length of the opening tag, skipped at the start and so taken off the length too.
  // The tag is then written anew with the namespace, because a fragment cut from its batch loses
  // what its ancestors declare.
  return "<Rps xmlns=\"" + kNsEloTech + "\">" + xml.substr(ini + 5, fim - ini - 5) + "</Rps>";
}

class EloTech203 : public TTesteCredenciais {
protected:
  // Also called directly by the loops below, so provider, city, schema and note hook are all set
  // again for each case.
  void SetUp() override {
    Usar(TClasseAbrasf2::TZUReNFSeProviderEloTech203);
    UsarCidade(4102109);
    Validar("elotech-2.03", "nfse_v2_03.xsd");
    // A hook for the notes the fixture's operations create. Tests that build their own note have
    // to call NotaEloTech themselves if they need its item and city.
    AjustarNota = &NotaEloTech;
  }
  // A note read from the published RPS.
  void NotaPublicada() {
    // The note joins the list before it is read. A failed ASSERT leaves this helper but not the
    // calling test, which therefore still finds an entry at Items(0).
    TNotaFiscal* n = Notas().New();
    TtpXML tipo;
    std::string tratado;
    ASSERT_TRUE(P().LerXML(RpsPublicado(), n->NFSe(), tipo, tratado));
  }
};

TEST_F(EloTech203, RpsPublicadoLidoEEscritoComoEstava) {
  NotaPublicada();
  const TNFSe& n = Notas().Items(0)->NFSe();
  // Fatal, because the lines below index the items up to position 2.
  ASSERT_EQ(n.Servico.ItemServico.Count(), 3);
  EXPECT_EQ(n.Servico.ItemServico.Items(1)->Descricao, "TRANSPORTE");
  EXPECT_EQ(n.Servico.ItemServico.Items(1)->Quantidade, 3);
  EXPECT_EQ(n.Servico.ItemServico.Items(2)->ValorTotal, 70);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.InscricaoEstadual, "00000000-00");
  EXPECT_EQ(n.Servico.Valores.RetidoPis, TnfseSimNao::snNao);
  // A field's value cannot tell an element that was read from one left out, so Lidos is asked by
  // path whether it was there.
  EXPECT_TRUE(n.Lidos.Tem("Valores/RetidoOutrasRetencoes"));
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retSimplesNacional);
  const std::string escrito = Notas().Items(0)->GerarXML();
  // Written back as it stood: the federal rates it left out stay out, not written as zeros.
  const std::string esperado = RpsPublicado();
  // Compares the declaration alone, in canonical form: the outer Rps was given its namespace by
  // RpsPublicado and is not part of the comparison.
  EXPECT_EQ(FormaCanonica(escrito, "InfDeclaracaoPrestacaoServico"),
            FormaCanonica(esperado, "InfDeclaracaoPrestacaoServico"));
  // Inside a batch it is valid against EloTech's schema.
  Responder("<r/>");
  // The response object also carries the inputs, so Clear comes first and the batch number and
  // mode are set after it. Emite is called directly so that the batch is made from the note read
  // above.
  TNFSeEmiteResponse& r = W().Emite;
  r.Clear();
  r.NumeroLote = "12";
  r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  P().Emite();
  EXPECT_EQ(ErrosDeSchema(r.ArquivoEnvio, SchemaEloTech()), "") << r.ArquivoEnvio;
}

TEST_F(EloTech203, PedidosComORequerente) {
  const struct {
    const char* Nome;
    std::function<std::string(TTesteCredenciais&)> Executar;
    // With an empty Trecho this is the complete message; otherwise it is how the message must
    // begin, and Trecho must occur somewhere in it. The cancellation is split in this way around
    // the value of CodigoMunicipio, which is left unchecked.
    std::string Inicio;
    std::string Trecho;
  } casos[] = {
      {"lote síncrono",
       [](TTesteCredenciais& t) { return t.Emitir(TmodoEnvio::meLoteSincrono).ArquivoEnvio; },
       "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsEloTech + "\">" + Requerente("true") +
           "<LoteRps versao=\"2.03\"><NumeroLote>15</NumeroLote><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
           "<InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>1</QuantidadeRps><ListaRps><Rps>",
       "<ListaItensServico><ItemServico><ItemListaServico>0508</ItemListaServico>"},
      {"consulta de lote", [](TTesteCredenciais& t) { return t.ConsultarLote().ArquivoEnvio; },
       "<ConsultarLoteRpsEnvio xmlns=\"" + kNsEloTech + "\">" + Requerente("true") +
           "<NumeroLote>15</NumeroLote></ConsultarLoteRpsEnvio>",
       ""},
      {"consulta por RPS", [](TTesteCredenciais& t) { return t.ConsultarRps().ArquivoEnvio; },
       "<ConsultarNfseRpsEnvio xmlns=\"" + kNsEloTech + "\"><IdentificacaoRps><Numero>5</Numero><Serie>A</Serie>"
           "<Tipo>1</Tipo></IdentificacaoRps>" + Requerente("true") + "</ConsultarNfseRpsEnvio>",
       ""},
      {"faixa", [](TTesteCredenciais& t) { return t.ConsultarNFSe(TtpConsulta::tcPorFaixa).ArquivoEnvio; },
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsEloTech + "\">" + Requerente("true") +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>9</NumeroNfseFinal></Faixa><Pagina>1"
           "</Pagina></ConsultarNfseFaixaEnvio>",
       ""},
      {"cancelamento", [](TTesteCredenciais& t) { return t.Cancelar().ArquivoEnvio; },
       "<CancelarNfseEnvio xmlns=\"" + kNsEloTech + "\">" + Requerente("true") +
           "<Pedido><InfPedidoCancelamento xmlns=\"" + kNsEloTech + "\"><IdentificacaoNfse><Numero>10</Numero><CpfCnpj><Cnpj>11222333000181"
           "</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>",
       "</CodigoMunicipio></IdentificacaoNfse><ChaveAcesso>" + std::string(kChaveNFSeTeste) + "</ChaveAcesso><CodigoCancelamento>1"
       "</CodigoCancelamento></InfPedidoCancelamento></Pedido></CancelarNfseEnvio>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Without this, the Pedido and request body checked below could not be tied to the current
    // case.
    SetUp();
    EXPECT_TRUE(SemCertificado);
    Responder("<r/>");
    const std::string envio = caso.Executar(*this);
    if (caso.Trecho.empty()) {
      EXPECT_EQ(envio, caso.Inicio);
    } else {
      EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
      EXPECT_NE(envio.find(caso.Trecho), std::string::npos) << envio;
    }
    EXPECT_EQ(ErrosDeSchema(envio, SchemaEloTech()), "");
    const auto pedido = Pedido();
    // The header must be present and empty: if it were missing, value_or would give "ausente" and
    // fail the comparison.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), "");
    EXPECT_NE(pedido.Body.find("xmlns:nfse=\"" + kNsEloTech + "\""), std::string::npos);
    // The message is the direct content of Body, neither escaped nor wrapped in an operation
    // element.
    EXPECT_NE(pedido.Body.find("<soapenv:Body>" + envio + "</soapenv:Body>"), std::string::npos) << pedido.Body;
    EXPECT_EQ(SegredosNosArquivos(), std::vector<std::string>{});
  }
  // Production says so.
  SetUp();
  // The cases above all expect "true" in Homologa, so the switch to production is the one change
  // that explains "false" here.
  UsarProducao();
  Responder("<r/>");
  EXPECT_NE(ConsultarLote().ArquivoEnvio.find("<Homologa>false</Homologa>"), std::string::npos);
}

// The lot is consulted by the number it sends, whatever the protocol; the cancellation asks for
// no verification code it never sends; the password is the login.
TEST_F(EloTech203, ExigenciasDoQueSeEnvia) {
  const struct {
    const char* Nome;
    // The operations have different response types, so each lambda returns a reference to the
    // error collection inside its own response. The loop can then check them all alike, and the
    // collection outlives the call because the fixture's response owns it.
    std::function<const TNFSeEventoCollection&(TTesteCredenciais&)> Executar;
    const char* Erro;  // empty: sent
  } casos[] = {
      {"lote sem número", [](TTesteCredenciais& t) -> const TNFSeEventoCollection& {
         auto& r = t.W().ConsultaLoteRps;
         r.Clear();
         // A protocol alone is not enough: with no batch number the consultation stops with X111.
         // The next case is the reverse, a number without a protocol, and is sent.
         r.Protocolo = "P1";
         t.P().ConsultaLoteRps();
         return r.Erros;
       },
       "X111"},
      {"lote sem protocolo", [](TTesteCredenciais& t) -> const TNFSeEventoCollection& {
         auto& r = t.W().ConsultaLoteRps;
         r.Clear();
         r.NumeroLote = "15";
         t.P().ConsultaLoteRps();
         return r.Erros;
       },
       ""},
      {"cancelamento sem código de verificação", [](TTesteCredenciais& t) -> const TNFSeEventoCollection& {
         auto& r = t.W().CancelaNFSe;
         r.Clear();
         // Filled in field by field so that the verification code stays empty after Clear.
         r.InfCancelamento.NumeroNFSe = "10";
         r.InfCancelamento.CodCancelamento = "1";
         r.InfCancelamento.ChaveNFSe = kChaveNFSeTeste;
         t.P().CancelaNFSe();
         return r.Erros;
       },
       ""},
      {"sem senha", [](TTesteCredenciais& t) -> const TNFSeEventoCollection& {
         t.Emitente().WSSenha = "";
         return t.ConsultarLote().Erros;
       },
       "X120"},
      {"sem usuário", [](TTesteCredenciais& t) -> const TNFSeEventoCollection& {
         // A missing user does not stop the request, since the requester block carries the
         // password but no user name.
         t.Emitente().WSUser = "";
         return t.ConsultarLote().Erros;
       },
       ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    Responder("<r/>");
    const TNFSeEventoCollection& erros = caso.Executar(*this);
    if (*caso.Erro) {
      ASSERT_EQ(erros.Count(), 1);
      EXPECT_EQ(erros.Items(0)->Codigo, caso.Erro);
      // Refused before sending, even though an answer was waiting.
      EXPECT_EQ(Servidor->RequestCount(), 0u);
    } else {
      // Success is judged by the request having gone out, not by an empty error list, because the
      // placeholder answer may itself be reported as an error. The errors are printed to explain a
      // count of zero.
      EXPECT_EQ(Servidor->RequestCount(), 1u) << (erros.Count() ? erros.Items(0)->Codigo + erros.Items(0)->Descricao : "");
    }
  }
}

TEST_F(EloTech203, ItensComDeducoes) {
  const struct {
    const char* Nome;
    TTipoDeducao Tipo;
    const char* Documento;
    std::string Trecho;  // empty: no DadosDeducao
  } casos[] = {
      {"CPF", TTipoDeducao::tdMateriais, "123.456.789-09",
       "<DadosDeducao><TipoDeducao>M</TipoDeducao><Cpf>12345678909</Cpf><ValorTotalNotaFiscal>40.00"
       "</ValorTotalNotaFiscal><ValorADeduzir>10.00</ValorADeduzir></DadosDeducao>"},
      {"CNPJ", TTipoDeducao::tdEquipamento, "99.888.777/0001-66", "<TipoDeducao>E</TipoDeducao><Cnpj>99888777000166</Cnpj>"},
      {"sem dedução", TTipoDeducao::tdNenhum, "", ""},
  };
  for (const auto& caso : casos) {
    // The document's digits choose the element: "123.456.789-09" has 11 and is written as Cpf,
    // "99.888.777/0001-66" has 14 and is written as Cnpj, both without punctuation.
    SCOPED_TRACE(caso.Nome);
    SetUp();
    TNotaFiscal* n = Notas().New();
    n->NFSe() = NotaMinimaAbrasf2();
    TItemServicoCollectionItem& it = *n->NFSe().Servico.ItemServico.New();
    it.ItemListaServico = "05.08";
    it.Descricao = "Banho";
    it.Quantidade = 2;
    it.ValorUnitario = 25;
    it.ValorTotal = 50;
    it.DadosDeducao.TipoDeducao = caso.Tipo;
    it.DadosDeducao.CpfCnpj = caso.Documento;
    // Set in the case without a deduction too, so it proves that the type alone, tdNenhum, keeps
    // DadosDeducao out even when amounts are present.
    it.DadosDeducao.ValorTotalNotaFiscal = 40;
    it.DadosDeducao.ValorADeduzir = 10;
    const std::string xml = n->GerarXML();
    // Quantity and unit value take five decimals and amounts take two: 2 at 25 with no discount
    // gives 50.00. The item has no CodigoCnae, so Descricao must follow the service code directly.
    EXPECT_NE(xml.find("<ItemServico><ItemListaServico>0508</ItemListaServico><Descricao>Banho</Descricao><Tributavel>1"
                       "</Tributavel><Quantidade>2.00000</Quantidade><ValorUnitario>25.00000</ValorUnitario>"
                       "<ValorDesconto>0.00</ValorDesconto><ValorLiquido>50.00</ValorLiquido>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("<DadosDeducao>") != std::string::npos, !caso.Trecho.empty()) << xml;
    if (!caso.Trecho.empty()) {
      EXPECT_NE(xml.find(caso.Trecho), std::string::npos) << xml;
    }
    // Read back.
    TNFSe lida;
    TtpXML tipo;
    std::string tratado;
    // Reads into a fresh note, so the values checked below can only come from the XML just
    // written.
    ASSERT_TRUE(P().LerXML(xml, lida, tipo, tratado));
    ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
    const TItemServicoCollectionItem& l = *lida.Servico.ItemServico.Items(0);
    EXPECT_EQ(l.Quantidade, 2);
    EXPECT_EQ(l.ValorTotal, 50);
    EXPECT_EQ(l.DadosDeducao.TipoDeducao, caso.Tipo == TTipoDeducao::tdNenhum ? TTipoDeducao::tdNenhum : caso.Tipo);
    if (!caso.Trecho.empty()) {
      // The punctuation was dropped on writing, so the digits are all that can come back.
      EXPECT_EQ(l.DadosDeducao.CpfCnpj, OnlyNumbers(caso.Documento));
      EXPECT_EQ(l.DadosDeducao.ValorADeduzir, 10);
    }
  }
  // A note without items still carries the list; more than ten items are written with an alert.
  SetUp();
  TNotaFiscal* n = Notas().New();
  n->NFSe() = NotaMinimaAbrasf2();
  // The empty list must be written as an opening and a closing tag; the self-closed form would not
  // match.
  EXPECT_NE(n->GerarXML().find("<ListaItensServico></ListaItensServico>"), std::string::npos);
  // Eleven items, one above the limit named in the alert. The writer must keep all of them and
  // report the excess in Alertas instead of cutting the list.
  for (int i = 0; i < 11; ++i) n->NFSe().Servico.ItemServico.New()->ItemListaServico = "0101";
  const std::string onze = n->GerarXML();
  std::size_t itens = 0;
  for (std::size_t p = onze.find("<ItemServico>"); p != std::string::npos; p = onze.find("<ItemServico>", p + 1)) ++itens;
  EXPECT_EQ(itens, 11u);
  EXPECT_NE(n->Alertas().find("Máximo 10"), std::string::npos) << n->Alertas();
  // The converters.
  bool ok = true;
  // An unknown code still returns a valid type, tdMateriais, so callers must look at ok before
  // using the result.
  EXPECT_EQ(P().StrToTipoDeducao(ok, "x"), TTipoDeducao::tdMateriais);
  EXPECT_FALSE(ok);
  // Lower case is accepted, and ok goes back to true after the failure above, so the converter
  // sets the flag on success as well.
  EXPECT_EQ(P().StrToTipoDeducao(ok, "s"), TTipoDeducao::tdSubEmpreitada);
  EXPECT_TRUE(ok);
  EXPECT_EQ(P().StrToRegimeEspecialTributacao(ok, "9"), TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(P().RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retMicroempresarioIndividual),
            "5 - Microempresário Individual (MEI)");
}

// The substitution carries the requester block once, and of its cancellation the Pedido alone.
TEST_F(EloTech203, SubstituicaoComOPedidoApenas) {
  Responder("<r/>");
  TNotaFiscal* n = Notas().New();
  n->NFSe() = NotaMinimaAbrasf2();
  // The note is made here and not by one of the fixture's operations, so the city and item are
  // added by hand.
  NotaEloTech(n->NFSe());
  TNFSeSubstituiNFSeResponse& r = W().SubstituiNFSe;
  r.Clear();
  r.InfCancelamento.NumeroNFSe = "10";
  r.InfCancelamento.CodCancelamento = "1";
  r.InfCancelamento.ChaveNFSe = kChaveNFSeTeste;
  P().SubstituiNFSe();
  const std::string& envio = r.ArquivoEnvio;
  EXPECT_TRUE(envio.starts_with("<SubstituirNfseEnvio xmlns=\"" + kNsEloTech + "\">" + Requerente("true") +
                                "<SubstituicaoNfse><Pedido><InfPedidoCancelamento"))
      << envio;
  // A whole cancellation message placed inside the substitution would bring a second requester
  // block, which the prefix check above would not notice.
  std::size_t requerentes = 0;
  for (std::size_t p = envio.find("<IdentificacaoRequerente>"); p != std::string::npos;
       p = envio.find("<IdentificacaoRequerente>", p + 1))
    ++requerentes;
  EXPECT_EQ(requerentes, 1u);
  // The new RPS must follow Pedido directly, with no closing tag of a cancellation message between
  // them.
  EXPECT_NE(envio.find("</Pedido><Rps>"), std::string::npos) << envio;
  EXPECT_EQ(ErrosDeSchema(envio, SchemaEloTech()), "");
  EXPECT_EQ(Servidor->RequestCount(), 1u);
}

TEST_F(EloTech203, RespostaDoCancelamento) {
  // The Cnpj sits straight under IdentificacaoNfse here, without the CpfCnpj level that the
  // request writes, and the reader must still find it.
  const std::string confirmacao =
      "<ConfirmacaoCancelamento><Pedido><InfPedidoCancelamento><IdentificacaoNfse><Numero>10</Numero><Cnpj>"
      "11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>4110706</CodigoMunicipio>"
      "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHora>"
      "2026-05-06T07:08:09</DataHora></ConfirmacaoCancelamento>";
  // Each case removes one more level: X209 without tcRetCancelamento, X210 without
  // NfseCancelamento, X204 without ConfirmacaoCancelamento.
  const struct {
    const char* Nome;
    std::string Corpo;
    const char* Erro;
  } casos[] = {
      {"confirmado", "<tcRetCancelamento><NfseCancelamento>" + confirmacao + "</NfseCancelamento></tcRetCancelamento>", ""},
      {"sem tcRetCancelamento", "", "X209"},
      {"sem NfseCancelamento", "<tcRetCancelamento/>", "X210"},
      {"sem confirmação", "<tcRetCancelamento><NfseCancelamento/></tcRetCancelamento>", "X204"},
  };
  // Each answer opens with an empty ListaMensagemRetorno, which must not count as an error: the
  // confirmed case expects none. The root is prefixed while the case's own elements are not, so
  // the reader has to cope with both.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    // The answer as the system writes it: prefixed, indented, a text's "&" bare.
    Responder("<ns2:CancelarNfseResposta xmlns:ns2=\"" + kNsEloTech + "\">\n  <ns2:ListaMensagemRetorno/>" +
              caso.Corpo + "</ns2:CancelarNfseResposta>");
    const TNFSeCancelaNFSeResponse& r = Cancelar();
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      continue;
    }
    EXPECT_EQ(r.Erros.Count(), 0);
    EXPECT_EQ(r.RetCancelamento.DataHora, EncodeDateTime(2026, 5, 6, 7, 8, 9, 0));
    EXPECT_EQ(r.RetCancelamento.Pedido.IdentificacaoNfse.Cnpj, "11222333000181");
    // This differs from the 4102109 configured in SetUp, which shows that the value comes from the
    // answer and not from the settings.
    EXPECT_EQ(r.RetCancelamento.Pedido.IdentificacaoNfse.CodigoMunicipio, "4110706");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
