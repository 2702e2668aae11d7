// The ABRASF 2.x family against the municipal stand-in: its settings, the requests of the
// consultations and the cancellation (exact text, the 2.04 schema, the signature), the reading
// of their answers and the operations the family does not offer.

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/DateTime.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/model/TextoNFSe.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TTempFolder;

// The leading blank lets the text be pasted straight after an element name, as in
// "<ConsultarLoteRpsEnvio" + kXmlnsAbrasf2 + ">".
const std::string kXmlnsAbrasf2 = " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"";
// The issuer block expected in most of the requests below. The same two numbers reappear under
// Consulente in the query of services taken and, joined, in the cancellation's Id, so a change
// here has to be carried to those texts as well.
const std::string kPrestador =
    "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
    "</Prestador>";

class FamiliaAbrasf2 : public TesteAbrasf2 {
protected:
  // The request as sent, its SOAP action and the schema's verdict on it.
  void ConferirEnvio(const TNFSeWebserviceResponse& r, const std::string& esperado, const std::string& acao,
                     bool schema = true) {
    EXPECT_EQ(r.ArquivoEnvio, esperado);
    // Rows whose text departs from the general schema on purpose skip this check; the exact text
    // is still compared.
    if (schema) {
      EXPECT_EQ(ErrosDeSchema(r.ArquivoEnvio, SchemaAbrasf204()), "");
    }
    // Guards the Request(0) reads below. A failed ASSERT leaves only this helper, so the calling
    // test carries on with its next row.
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    EXPECT_EQ(Servidor->Request(0).Header("SOAPAction").value_or(""), "http://nfse.teste/acao/" + acao);
    EXPECT_NE(Servidor->Request(0).Body.find("<nfse:" + acao + "Request>"), std::string::npos);
    // The message travels inside a CDATA section, unescaped, which is why its text can be searched
    // in the SOAP body exactly as it was built.
    EXPECT_NE(Servidor->Request(0).Body.find("<![CDATA[" + esperado + "]]>"), std::string::npos);
  }
};

TEST_F(FamiliaAbrasf2, ConfiguracaoDaFamilia) {
  const TConfigGeral& g = P().ConfigGeral();
  EXPECT_EQ(g.ModoEnvio, TmodoEnvio::meLoteSincrono);
  EXPECT_EQ(g.Layout, TLayout::loABRASF);
  EXPECT_TRUE(g.ConsultaPorFaixa);
  // With this off, a range whose two ends are the same number goes out without NumeroNfseFinal;
  // the consultation rows below show both settings.
  EXPECT_FALSE(g.ConsultaPorFaixaPreencherNumNfseFinal);
  const auto& s = g.ServicosDisponibilizados;
  EXPECT_TRUE(s.EnviarLoteAssincrono && s.EnviarLoteSincrono && s.EnviarUnitario && s.ConsultarLote &&
              s.ConsultarRps && s.ConsultarFaixaNfse && s.ConsultarServicoPrestado && s.ConsultarServicoTomado &&
              s.CancelarNfse && s.SubstituirNfse);
  // Joined by "or", so a single flag turned on is enough to fail the check.
  EXPECT_FALSE(s.ConsultarSituacao || s.ConsultarNfse || s.GerarToken || s.EnviarEvento || s.ConsultarLinkNfse ||
               s.ObterDANFSE || s.TestarEnvio);
  const TConfigMsgDados& m = P().ConfigMsgDados();
  EXPECT_EQ(m.XmlRps.InfElemento, "InfDeclaracaoPrestacaoServico");
  EXPECT_EQ(m.XmlRps.DocElemento, "Rps");
  EXPECT_EQ(m.SubstituirNFSe.xmlns, "http://www.abrasf.org.br/nfse.xsd");
  EXPECT_EQ(P().DefaultNameSpaceURI, "http://www.abrasf.org.br/nfse.xsd");
  EXPECT_EQ(P().ConfigWebServices().AtribVerLote, "versao");
  // The test row's version replaces the family's 2.00, and the header follows it.
  EXPECT_EQ(m.DadosCabecalho,
            "<cabecalho versao=\"2.04\" xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><versaoDados>2.04</versaoDados>"
            "</cabecalho>");
  // Only the cancellation is expected to be signed here; the signature itself is verified with
  // xmlsec1 in the cancellation tests.
  EXPECT_TRUE(P().ConfigAssinar().CancelarNFSe);
  EXPECT_FALSE(P().ConfigAssinar().LoteRps);
  // A class of the family still without a row of its own makes no provider.
  for (const TClasseProvedorNFSe c : TClasseProvedorNFSe::DaFamilia(TFamiliaProvedorNFSe::Abrasf2))
    if (!LinhaDaClasse(ProvedoresAbrasf2(), c)) {
      SCOPED_TRACE(c.Nome());
      // The factory answers such a class with a null pointer and does not throw, so whoever calls
      // it has to test the result.
      EXPECT_EQ(CriarProvedorAbrasf2(C.get(), c), nullptr);
    }
}

// Each row fills the response object, which also carries the inputs, runs the consultation and
// hands the object back, so that one loop can compare what was sent. The rows run in order against
// the same provider and share its settings.
TEST_F(FamiliaAbrasf2, PedidosDeConsulta) {
  const struct {
    const char* Nome;
    // The lambdas capture nothing and receive the fixture as an argument, which lets the table be
    // written before the loop that runs it.
    std::function<TNFSeWebserviceResponse&(FamiliaAbrasf2&)> Executar;
    std::string Envio;
    const char* Acao;
    bool Schema = true;  // the general 2.04 schema always wants the final number of a range
  } casos[] = {
      {"lote",
       [](FamiliaAbrasf2& t) -> TNFSeWebserviceResponse& {
         auto& r = t.W().ConsultaLoteRps;
         // The response objects belong to the component and are reused from row to row, so inputs
         // left by an earlier row have to be cleared before new ones are set.
         r.Clear();
         r.Protocolo = "PROT123";
         t.P().ConsultaLoteRps();
         return r;
       },
       "<ConsultarLoteRpsEnvio" + kXmlnsAbrasf2 + ">" + kPrestador +
           "<Protocolo>PROT123</Protocolo></ConsultarLoteRpsEnvio>",
       "ConsultarLoteRps"},
      {"rps",
       [](FamiliaAbrasf2& t) -> TNFSeWebserviceResponse& {
         auto& r = t.W().ConsultaNFSeporRps;
         r.Clear();
         r.NumeroRps = "15";
         r.SerieRps = "A1";
         r.TipoRps = "1";
         t.P().ConsultaNFSeporRps();
         return r;
       },
       "<ConsultarNfseRpsEnvio" + kXmlnsAbrasf2 +
           "><IdentificacaoRps><Numero>15</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>" + kPrestador +
           "</ConsultarNfseRpsEnvio>",
       "ConsultarNfsePorRps"},
      {"faixa de um número só",
       [](FamiliaAbrasf2& t) -> TNFSeWebserviceResponse& {
         auto& r = t.W().ConsultaNFSe;
         r.Clear();
         // A query by number is sent as a range. Both ends are reduced to their digits before they
         // are compared: "2024/0007" becomes 20240007, equal to the other end, so only the initial
         // number goes out.
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
         r.InfConsultaNFSe.NumeroIniNFSe = "2024/0007";
         r.InfConsultaNFSe.NumeroFinNFSe = "20240007";
         t.P().ConsultaNFSe();
         return r;
       },
       "<ConsultarNfseFaixaEnvio" + kXmlnsAbrasf2 + ">" + kPrestador +
           "<Faixa><NumeroNfseInicial>20240007</NumeroNfseInicial></Faixa><Pagina>1</Pagina>"
           "</ConsultarNfseFaixaEnvio>",
       "ConsultarNfsePorFaixa", false},
      {"faixa de um número só, com o final exigido",
       [](FamiliaAbrasf2& t) -> TNFSeWebserviceResponse& {
         // The switch stays on for the rows that follow. That does not change them, since none of
         // them has a range with two equal ends.
         t.P().ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal = true;
         auto& r = t.W().ConsultaNFSe;
         r.Clear();
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
         r.InfConsultaNFSe.NumeroIniNFSe = "7";
         r.InfConsultaNFSe.NumeroFinNFSe = "7";
         t.P().ConsultaNFSe();
         return r;
       },
       "<ConsultarNfseFaixaEnvio" + kXmlnsAbrasf2 + ">" + kPrestador +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>"
           "<Pagina>1</Pagina></ConsultarNfseFaixaEnvio>",
       "ConsultarNfsePorFaixa"},
      {"período: a faixa, sem datas",
       [](FamiliaAbrasf2& t) -> TNFSeWebserviceResponse& {
         auto& r = t.W().ConsultaNFSe;
         r.Clear();
         // A query by period uses the same range message. The numbers 1 and 9 and page 2 are sent,
         // while the two dates set below leave no trace in the request.
         r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorPeriodo;
         r.InfConsultaNFSe.NumeroIniNFSe = "1";
         r.InfConsultaNFSe.NumeroFinNFSe = "9";
         r.InfConsultaNFSe.DataInicial = EncodeDate(2024, 5, 1);
         r.InfConsultaNFSe.DataFinal = EncodeDate(2024, 5, 31);
         r.InfConsultaNFSe.Pagina = 2;
         t.P().ConsultaNFSe();
         return r;
       },
       "<ConsultarNfseFaixaEnvio" + kXmlnsAbrasf2 + ">" + kPrestador +
           "<Faixa><NumeroNfseInicial>1</NumeroNfseInicial><NumeroNfseFinal>9</NumeroNfseFinal></Faixa>"
           "<Pagina>2</Pagina></ConsultarNfseFaixaEnvio>",
       "ConsultarNfsePorFaixa"},
      {"serviço prestado por competência",
       [](FamiliaAbrasf2& t) -> TNFSeWebserviceResponse& {
         auto& r = t.W().ConsultaNFSe;
         r.Clear();
         TInfConsultaNFSe& i = r.InfConsultaNFSe;
         i.tpConsulta = TtpConsulta::tcServicoPrestado;
         // Chooses the PeriodoCompetencia element to hold the two dates.
         i.tpPeriodo = TtpPeriodo::tpCompetencia;
         i.DataInicial = EncodeDate(2024, 5, 1);
         i.DataFinal = EncodeDate(2024, 5, 31);
         // The punctuation is stripped and the length decides the element: the 11 digits left here
         // go under Cpf, while the intermediary's 14 digits go under Cnpj.
         i.CNPJTomador = "123.456.789-09";
         i.CNPJInter = "44555666000199";
         // The intermediary's municipal registration follows its CpfCnpj. The customer has none
         // set, and its block is expected without an empty element.
         i.IMInter = "777";
         t.P().ConsultaNFSe();
         return r;
       },
       "<ConsultarNfseServicoPrestadoEnvio" + kXmlnsAbrasf2 + ">" + kPrestador +
           "<PeriodoCompetencia><DataInicial>2024-05-01</DataInicial><DataFinal>2024-05-31</DataFinal>"
           "</PeriodoCompetencia><Tomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj></Tomador>"
           "<Intermediario><CpfCnpj><Cnpj>44555666000199</Cnpj></CpfCnpj><InscricaoMunicipal>777"
           "</InscricaoMunicipal></Intermediario><Pagina>1</Pagina></ConsultarNfseServicoPrestadoEnvio>",
       "ConsultarNfseServicoPrestado"},
      {"serviço tomado com uma data só: sem período",
       [](FamiliaAbrasf2& t) -> TNFSeWebserviceResponse& {
         auto& r = t.W().ConsultaNFSe;
         r.Clear();
         TInfConsultaNFSe& i = r.InfConsultaNFSe;
         // The roles change in this query: the configured issuer is the one asking and goes under
         // Consulente, while Prestador holds the other company, taken from CNPJPrestador.
         i.tpConsulta = TtpConsulta::tcServicoTomado;
         i.NumeroIniNFSe = "55";
         // DataFinal stays unset. A period needs both dates, so no period element is expected at
         // all, rather than one with half its content.
         i.DataInicial = EncodeDate(2024, 5, 1);
         i.CNPJPrestador = "44555666000199";
         t.P().ConsultaNFSe();
         return r;
       },
       "<ConsultarNfseServicoTomadoEnvio" + kXmlnsAbrasf2 +
           "><Consulente><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
           "</InscricaoMunicipal></Consulente><NumeroNfse>55</NumeroNfse><Prestador><CpfCnpj><Cnpj>44555666000199"
           "</Cnpj></CpfCnpj></Prestador><Pagina>1</Pagina></ConsultarNfseServicoTomadoEnvio>",
       "ConsultarNfseServicoTomado"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Without this the count of one in ConferirEnvio would fail from the second row on, and
    // Request(0) would still be the first row's message.
    Servidor->ClearRequests();
    // The answer has no content of interest; it only lets the exchange finish, as this test looks
    // at the request alone.
    Servidor->SetAnswers({RespostaAbrasf2(caso.Acao, "<Resposta/>")});
    if (!caso.Schema) P().ConfigSchemas().Validar = false;
    TNFSeWebserviceResponse& r = caso.Executar(*this);
    // Turned on again right after the call, so that the other rows are sent with the provider's
    // validation in force.
    P().ConfigSchemas().Validar = true;
    ConferirEnvio(r, caso.Envio, caso.Acao, caso.Schema);
  }
}

// A message prefix alone: the root and the elements of the message carry it and declare the
// namespace under it; the types carry none.
TEST_F(FamiliaAbrasf2, PrefixoDaMensagem) {
  P().ConfigMsgDados().Prefixo = "nfse";
  Servidor->SetAnswers({RespostaAbrasf2("ConsultarLoteRps", "<Resposta/>")});
  auto& r = W().ConsultaLoteRps;
  r.Clear();
  r.Protocolo = "P1";
  P().ConsultaLoteRps();
  EXPECT_EQ(r.ArquivoEnvio,
            "<nfse:ConsultarLoteRpsEnvio xmlns:nfse=\"http://www.abrasf.org.br/nfse.xsd\"><nfse:Prestador><CpfCnpj>"
            "<Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></nfse:Prestador>"
            "<nfse:Protocolo>P1</nfse:Protocolo></nfse:ConsultarLoteRpsEnvio>");

  // A types prefix for another RPS namespace: declared beside the message's.
  P().ConfigMsgDados().PrefixoTS = "tipos";
  // The types get a prefix of their own together with a namespace that differs from the message's,
  // and both declarations are then expected on the root.
  P().ConfigMsgDados().XmlRps.xmlns = "http://tipos.teste";
  Servidor->SetAnswers({RespostaAbrasf2("ConsultarLoteRps", "<Resposta/>")});
  // The response was not cleared after the first call, so the protocol "P1" is still its input.
  P().ConsultaLoteRps();
  // The line between the two prefixes: Prestador and Protocolo belong to the message and keep
  // "nfse", while CpfCnpj, Cnpj and InscricaoMunicipal inside Prestador are types and take
  // "tipos".
  EXPECT_EQ(r.ArquivoEnvio,
            "<nfse:ConsultarLoteRpsEnvio xmlns:nfse=\"http://www.abrasf.org.br/nfse.xsd\" "
            "xmlns:tipos=\"http://tipos.teste\"><nfse:Prestador><tipos:CpfCnpj><tipos:Cnpj>11222333000181"
            "</tipos:Cnpj></tipos:CpfCnpj><tipos:InscricaoMunicipal>12345</tipos:InscricaoMunicipal>"
            "</nfse:Prestador><nfse:Protocolo>P1</nfse:Protocolo></nfse:ConsultarLoteRpsEnvio>");
}

// A missing input, or a kind of query the family does not have, is reported as an error on the
// response and not as an exception. The three calls run first and are checked together, which
// works because each has a response object of its own.
TEST_F(FamiliaAbrasf2, EntradasAusentesNaoEnviamNada) {
  auto& lote = W().ConsultaLoteRps;
  lote.Clear();
  P().ConsultaLoteRps();
  auto& rps = W().ConsultaNFSeporRps;
  rps.Clear();
  P().ConsultaNFSeporRps();
  auto& nfse = W().ConsultaNFSe;
  nfse.Clear();
  // The family has no query by verification code, so this ends in X001 whatever else is filled in.
  nfse.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  P().ConsultaNFSe();
  const struct {
    const char* Nome;
    const TNFSeWebserviceResponse& R;
    const char* Codigo;
  } casos[] = {{"lote sem protocolo", lote, "X101"}, {"rps sem número", rps, "X102"}, {"por código", nfse, "X001"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Exactly one error: the refusal must not be followed by a second one about an answer that was
    // never asked for. It also guards Items(0) below.
    ASSERT_EQ(caso.R.Erros.Count(), 1);
    EXPECT_EQ(caso.R.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_FALSE(caso.R.Sucesso);
  }
  // Even a refused query leaves its method set, here the general one, as no more specific message
  // was chosen.
  EXPECT_EQ(nfse.Metodo, TMetodo::tmConsultarNFSe);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// Unlike a missing input, an operation the family does not offer throws. Nome serves both as the
// trace label and as the middle of the expected message, so its accents and capitals matter:
// "Serviço Gerar Token não implementado para este provedor."
TEST_F(FamiliaAbrasf2, OperacoesNaoOferecidas) {
  const struct {
    const char* Nome;
    std::function<void(TZUReNFSeProviderABRASFv2&)> Executar;
  } casos[] = {
      {"Consultar Situação", [](TZUReNFSeProviderABRASFv2& p) { p.ConsultaSituacao(); }},
      {"Consultar Link NFSe", [](TZUReNFSeProviderABRASFv2& p) { p.ConsultaLinkNFSe(); }},
      {"Gerar Token", [](TZUReNFSeProviderABRASFv2& p) { p.GerarToken(); }},
      {"Enviar Evento", [](TZUReNFSeProviderABRASFv2& p) { p.EnviarEvento(); }},
      {"Consultar Evento", [](TZUReNFSeProviderABRASFv2& p) { p.ConsultarEvento(); }},
      {"Consultar DFe", [](TZUReNFSeProviderABRASFv2& p) { p.ConsultarDFe(); }},
      {"Consultar Parâmetro", [](TZUReNFSeProviderABRASFv2& p) { p.ConsultarParam(); }},
      {"Consultar Sequencial RPS", [](TZUReNFSeProviderABRASFv2& p) { p.ConsultarSeqRps(); }},
      {"Obter DANFSE", [](TZUReNFSeProviderABRASFv2& p) { p.ObterDANFSE(); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    try {
      caso.Executar(P());
      // Reached only when the call returned normally. It records the failure without leaving the
      // loop, so the remaining operations are still tried.
      ADD_FAILURE() << "sem exceção";
    } catch (const EZUReNFSeException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Serviço ") + caso.Nome + " não implementado para este provedor.");
    }
    // The exception must not leave the component marked as busy: its status has to be idle again
    // once the call is over.
    EXPECT_EQ(C->Status(), TStatusZUReNFSe::stNFSeIdle);
  }
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// -- Cancellation -----------------------------------------------------------------------------

class CancelamentoAbrasf2 : public FamiliaAbrasf2 {
protected:
  // Runs one cancellation against one prepared answer. Valid data are set first and "ajustar"
  // comes after them, so a test can blank or replace a single field. The reference returned is the
  // component's own object, and the next call overwrites what an earlier reference shows.
  TNFSeCancelaNFSeResponse& Cancelar(const std::string& resposta, const std::function<void(TInfCancelamento&)>& ajustar = {}) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaAbrasf2("CancelarNfse", resposta)});
    TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "987";
    r.InfCancelamento.CodCancelamento = "1";
    r.InfCancelamento.MotCancelamento = "Erro na emissão";
    // An empty or null function counts as false, which lets table rows give nullptr when the
    // default data will do.
    if (ajustar) ajustar(r.InfCancelamento);
    P().CancelaNFSe();
    return r;
  }
  // A confirmation for the note that Cancelar asks about. "dataHora" is the whole DataHora
  // element, or empty for a confirmation without a date. The city code 3550308 differs from the 0
  // of a default request, so a test can tell which side a value was read from.
  static std::string Confirmacao(const std::string& dataHora) {
    return "<CancelarNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><RetCancelamento><NfseCancelamento>"
           "<Confirmacao><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345987\"><IdentificacaoNfse>"
           "<Numero>987</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
           "</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse>"
           "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>" +
           dataHora + "</Confirmacao></NfseCancelamento></RetCancelamento></CancelarNfseResposta>";
  }
};

TEST_F(CancelamentoAbrasf2, PedidoAssinadoSegundoOSchema) {
  TNFSeCancelaNFSeResponse& r = Cancelar(Confirmacao(""));
  // The streamed text is evaluated only when the assertion fails, so Items(0) is not touched while
  // the list is empty.
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  const std::string& envio = r.ArquivoEnvio;
  // The Id is "Canc_" followed by the CNPJ, the municipal registration and the note's number:
  // 11222333000181, 12345 and 987. CodigoMunicipio is 0 because Cancelar sets no city. The
  // comparison stops at the start of Signature, whose content is left to xmlsec1.
  EXPECT_TRUE(envio.starts_with("<CancelarNfseEnvio" + kXmlnsAbrasf2 +
                                "><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345987\"" + kXmlnsAbrasf2 +
                                "><IdentificacaoNfse><Numero>987</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj>"
                                "</CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>0"
                                "</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>"
                                "</InfPedidoCancelamento><Signature"))
      << envio;
  // With the switch off the reason is never sent.
  EXPECT_EQ(envio.find("MotivoCancelamento"), std::string::npos);
  EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasf204()), "");
  TTempFolder t;
  const std::string arq = t.Write("canc.xml", envio);
  std::string saida;
  // The id-attr option tells xmlsec1 that Id on InfPedidoCancelamento is an identifier, without
  // which the signature's reference could not be resolved. The insecure option leaves the
  // certificate chain out, so an exit code of 0 speaks for the digest and the signature value
  // alone.
  EXPECT_EQ(tarvo::teste::ExecutarComando(
                "xmlsec1 --verify --insecure --id-attr:Id InfPedidoCancelamento '" + arq + "'", &saida),
            0)
      << saida;
}

TEST_F(CancelamentoAbrasf2, CamposOpcionaisEObrigatorios) {
  const struct {
    const char* Nome;
    // Chaves turns on the switches that make a field required, and Dados changes the request's
    // data; either may be null.
    std::function<void(TConfigGeral&)> Chaves;
    std::function<void(TInfCancelamento&)> Dados;
    const char* Codigo;   // empty: sent
    const char* Trecho;   // in the request when sent
  } casos[] = {
      {"sem número", nullptr, [](TInfCancelamento& i) { i.NumeroNFSe.clear(); }, "X108", ""},
      {"sem código", nullptr, [](TInfCancelamento& i) { i.CodCancelamento.clear(); }, "X109", ""},
      {"motivo exigido e vazio", [](TConfigGeral& g) { g.CancPreencherMotivo = true; },
       [](TInfCancelamento& i) { i.MotCancelamento.clear(); }, "X110", ""},
      {"série exigida e vazia", [](TConfigGeral& g) { g.CancPreencherSerieNfse = true; }, nullptr, "X112", ""},
      {"código de verificação exigido e vazio", [](TConfigGeral& g) { g.CancPreencherCodVerificacao = true; }, nullptr,
       "X117", ""},
      {"motivo enviado, escapado", [](TConfigGeral& g) { g.CancPreencherMotivo = true; },
       [](TInfCancelamento& i) {
         i.CodMunicipio = 3550308;
         // The blanks at both ends are dropped, and the ampersand and angle brackets are escaped
         // in the request.
         i.MotCancelamento = " Valor & <serviço> errados ";
       },
       "", "<CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>"
           "<MotivoCancelamento>Valor &amp; &lt;serviço&gt; errados</MotivoCancelamento></InfPedidoCancelamento>"},
      {"série e verificação", [](TConfigGeral& g) { g.CancPreencherSerieNfse = g.CancPreencherCodVerificacao = true; },
       [](TInfCancelamento& i) {
         // Trimmed to "E" and placed between Numero and CpfCnpj.
         i.SerieNFSe = " E ";
         i.CodVerificacao = "AB12";
       },
       "", "<Numero>987</Numero><Serie>E</Serie><CpfCnpj>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Prepares the fixture again for every row, since the switches are settings that outlast a
    // call. With CancPreencherSerieNfse left on, for instance, the later row that expects its
    // reason to be sent would stop at X112.
    SetUp();
    // The optional elements belong to the cities' own variants, not to the general schema.
    P().ConfigSchemas().Validar = false;
    if (caso.Chaves) caso.Chaves(P().ConfigGeral());
    TNFSeCancelaNFSeResponse& r = Cancelar(Confirmacao(""), caso.Dados);
    // Looks at the first character: an empty code means the request is expected to go out.
    if (*caso.Codigo) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
      // The refusal comes before any exchange. Cancelar clears the record first, so the zero
      // belongs to this row.
      EXPECT_EQ(Servidor->RequestCount(), 0u);
      continue;
    }
    EXPECT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
    EXPECT_NE(r.ArquivoEnvio.find(caso.Trecho), std::string::npos) << r.ArquivoEnvio;
    EXPECT_EQ(Servidor->RequestCount(), 1u);
  }
}

// The confirmation's date as written, whatever the machine's zone; the proof joins the
// request's Pedido and the answer's DataHora under the request's root attributes.
TEST_F(CancelamentoAbrasf2, ConfirmacaoEComprovanteFuso) {
  TNFSeCancelaNFSeResponse& r = Cancelar(Confirmacao("<DataHora>2024-05-10T14:30:00-03:00</DataHora>"));
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  EXPECT_TRUE(r.Sucesso);
  const TRetCancelamento& rc = r.RetCancelamento;
  // The offset -03:00 is not applied: 14:30 in the answer stays 14:30 in the field.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", rc.DataHora), "2024-05-10 14:30:00");
  EXPECT_EQ(rc.Sucesso, "Sim");
  EXPECT_EQ(rc.Situacao, "Cancelado");
  EXPECT_EQ(rc.Pedido.InfID.ID, "Canc_1122233300018112345987");
  EXPECT_EQ(rc.Pedido.CodigoCancelamento, "1");
  EXPECT_EQ(rc.Pedido.IdentificacaoNfse.Numero, "987");
  EXPECT_EQ(rc.Pedido.IdentificacaoNfse.Cnpj, "11222333000181");
  // Read from the answer's Pedido, as the request carried 0 here.
  EXPECT_EQ(rc.Pedido.IdentificacaoNfse.CodigoMunicipio, "3550308");
  ASSERT_TRUE(r.PathNome.ends_with("Canc_1122233300018112345987-procCancNFSe.xml")) << r.PathNome;
  const std::string prova = tarvo::teste::ReadTestFile(r.PathNome);
  const std::string pedido = ObterConteudoTag(r.ArquivoEnvio, "Pedido", true, false);
  // The proof is put together from text, not rebuilt from the fields: the sent Pedido goes in
  // unchanged, signature included. Any reformatting of the signed part could break its digest,
  // which the check below would show.
  EXPECT_EQ(prova, "<Cancelamento xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + pedido +
                       "<DataHora>2024-05-10T14:30:00-03:00</DataHora></Cancelamento>");
  // The signed Pedido still verifies inside the proof.
  std::string saida;
  EXPECT_EQ(tarvo::teste::ExecutarComando(
                "xmlsec1 --verify --insecure --id-attr:Id InfPedidoCancelamento '" + r.PathNome + "'", &saida),
            0)
      << saida;
}

// The proof's name comes from the answer: an Id that is no plain name is refused (no file, not
// even inside the cancellation folder), and a request root without attributes keeps the blank of
// the proof's start tag.
TEST_F(CancelamentoAbrasf2, ComprovanteComNomeDoRetornoESemAtributos) {
  // Without a namespace the request's root has no attributes. The proof's start tag puts a blank
  // before the attributes it copies, hence the expected "<Cancelamento >".
  P().SetXmlNameSpace("");
  P().ConfigSchemas().Validar = false;
  TNFSeCancelaNFSeResponse& r = Cancelar(Confirmacao("<DataHora>2024-05-10T14:30:00</DataHora>"));
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  EXPECT_EQ(fs::path(r.PathNome).filename().string(), "Canc_1122233300018112345987-procCancNFSe.xml");
  EXPECT_TRUE(tarvo::teste::ReadTestFile(r.PathNome).starts_with("<Cancelamento ><Pedido>"));

  for (const char* id : {"../../fora", "Canc/1122233300018112345987", "Canc 1122233300018112345987", ".."}) {
    SCOPED_TRACE(id);
    // Removes the proof left by the cancellation above or by an earlier row, so that any file
    // found afterwards comes from this Id.
    fs::remove_all(Pasta.Path("can"));
    std::string resposta = Confirmacao("<DataHora>2024-05-10T14:30:00</DataHora>");
    // 27 is the length of the Id being replaced: 5 characters of "Canc_" and 22 digits. It has to
    // change along with the Id in Confirmacao.
    resposta.replace(resposta.find("Canc_1122233300018112345987"), 27, id);
    TNFSeCancelaNFSeResponse& q = Cancelar(resposta);
    ASSERT_EQ(q.Erros.Count(), 1);
    EXPECT_EQ(q.Erros.Items(0)->Codigo, "X803");
    EXPECT_NE(q.Erros.Items(0)->Descricao.find("inválida como nome de arquivo"), std::string::npos)
        << q.Erros.Items(0)->Descricao;
    // The folder may be missing or may exist empty; what must not be there is a file.
    EXPECT_FALSE(fs::exists(Pasta.Path("can")) && !fs::is_empty(Pasta.Path("can")));
    // Where "../../fora" with the proof's suffix would end up if it were followed from two levels
    // below the test folder.
    EXPECT_FALSE(fs::exists(Pasta.Path("fora-procCancNFSe.xml")));
  }
}

TEST_F(CancelamentoAbrasf2, RespostasSemConfirmacao) {
  const struct {
    const char* Nome;
    std::string Resposta;
    const char* Codigo;  // empty: no error
  } casos[] = {
      {"sem data", Confirmacao(""), ""},
      {"vazia", "", "X201"},
      {"sem retorno", "<CancelarNfseResposta/>", "X209"},
      {"sem nfse", "<CancelarNfseResposta><RetCancelamento/></CancelarNfseResposta>", "X210"},
      {"malformada", "<CancelarNfseResposta><RetCancelamento>", "X803"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TNFSeCancelaNFSeResponse& r = Cancelar(caso.Resposta);
    // This Sucesso is a text inside the cancellation's result, "Sim" once confirmed, and not the
    // flag of the response itself.
    EXPECT_TRUE(r.RetCancelamento.Sucesso.empty());
    EXPECT_TRUE(r.RetCancelamento.Situacao.empty());
    if (*caso.Codigo) {
      ASSERT_GE(r.Erros.Count(), 1);
      // Other errors may come before it, so the expected code is looked for at the end of the
      // list.
      EXPECT_EQ(r.Erros.Items(r.Erros.Count() - 1)->Codigo, caso.Codigo);
      EXPECT_FALSE(r.Sucesso);
    } else {
      EXPECT_EQ(r.Erros.Count(), 0);
    }
  }
  // None of the rows, the one without a date included, may have written a proof.
  EXPECT_FALSE(fs::exists(Pasta.Path("can")) && !fs::is_empty(Pasta.Path("can")));
}

// The messages of an answer: "L000" codes and the alert list are alerts, other codes with a text
// errors, a code alone nothing.
TEST_F(CancelamentoAbrasf2, MensagensDoRetorno) {
  // Messages are placed in every spot that is read: the general list, the batch list, the alert
  // list and RetCancelamento itself. E999 and A2 have a code and nothing else, so they should
  // leave no entry.
  const std::string resposta =
      "<CancelarNfseResposta><ListaMensagemRetorno>"
      "<MensagemRetorno><Codigo>E160</Codigo><Mensagem>NFS-e já cancelada</Mensagem><Correcao>Nada</Correcao>"
      "</MensagemRetorno>"
      "<MensagemRetorno><Codigo>L000</Codigo><Mensagem>Processado</Mensagem></MensagemRetorno>"
      "<MensagemRetorno><Codigo>E999</Codigo></MensagemRetorno>"
      "</ListaMensagemRetorno><ListaMensagemRetornoLote><MensagemRetorno><Codigo>E300</Codigo>"
      "<Mensagem>Lote com erro</Mensagem></MensagemRetorno></ListaMensagemRetornoLote><ListaMensagemAlertaRetorno><MensagemRetorno><Codigo>A1</Codigo>"
      "<Mensagem>Atenção</Mensagem></MensagemRetorno><MensagemRetorno><Codigo>A2</Codigo></MensagemRetorno>"
      "</ListaMensagemAlertaRetorno><RetCancelamento><MensagemRetorno><Codigo>E2</Codigo>"
      "<Correcao>Corrija</Correcao></MensagemRetorno><NfseCancelamento/></RetCancelamento></CancelarNfseResposta>";
  TNFSeCancelaNFSeResponse& r = Cancelar(resposta);
  // E160, E300 and E2, in the order they appear in the answer. The NfseCancelamento without a
  // confirmation adds no error of its own.
  ASSERT_EQ(r.Erros.Count(), 3);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "E160");
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "NFS-e já cancelada");
  EXPECT_EQ(r.Erros.Items(0)->Correcao, "Nada");
  EXPECT_EQ(r.Erros.Items(1)->Codigo, "E300");
  EXPECT_EQ(r.Erros.Items(2)->Codigo, "E2");
  // E2 has a correction but no Mensagem; that text alone is enough to make it an error.
  EXPECT_EQ(r.Erros.Items(2)->Correcao, "Corrija");
  ASSERT_EQ(r.Alertas.Count(), 2);
  // L000 came in the error list, next to E160, and is moved here because of its code, while A1 is
  // an alert because of the list it came in.
  EXPECT_EQ(r.Alertas.Items(0)->Codigo, "L000");
  EXPECT_EQ(r.Alertas.Items(1)->Codigo, "A1");
  EXPECT_EQ(r.Alertas.Items(1)->Descricao, "Atenção");
  EXPECT_FALSE(r.Sucesso);
}

}  // namespace
}  // namespace tarvo::nfse::teste
