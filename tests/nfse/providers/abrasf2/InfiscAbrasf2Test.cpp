// Infisc's ABRASF 2.01 and 2.03 sets against the municipal stand-in: the requests as its service
// takes them, valid against the ABRASF schema of the version and signed as the rows say, the RPS
// each writes, and the answers with their broken closing tag repaired.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

class InfiscAbrasf2 : public PedidosAbrasf2 {
public:
  // Infisc signs its queries, which the published ABRASF schemas do not take: the component
  // validates none here, the test checks each message against the schema without the query's
  // signature.
  void UsarLinha(TClasseProvedorNFSe classe, const std::string& versao) {
    Usar(classe, versao);
    P().ConfigSchemas().Validar = false;
  }
};

// The message without the signature of a query (a child of its root), for the schema.
std::string SemAssinaturaDaConsultaInfisc(const std::string& mensagem) {
  if (mensagem.find("<ConsultarNfse") != 0 && mensagem.find("<ConsultarLote") != 0) return mensagem;
  const std::size_t a = mensagem.rfind("<Signature ");
  const std::size_t b = mensagem.rfind("</Signature>");
  if (a == std::string::npos || b == std::string::npos) return mensagem;
  return mensagem.substr(0, a) + mensagem.substr(b + std::string_view("</Signature>").size());
}

// A message written without a namespace, as the envelope's default declaration places it, for
// the schema: its root declares the ABRASF layout namespace.
std::string NoNameSpaceDoEnvelopeInfisc(const std::string& mensagem) {
  const std::size_t fim = mensagem.find_first_of(" >");
  return mensagem.substr(0, fim) + " xmlns=\"" + kNsPedidos + "\"" + mensagem.substr(fim);
}

TEST_F(InfiscAbrasf2, InfiscPedidosEmMarcacaoSobONameSpacePadraoDoEnvelope) {
  const TOperacaoPedido loteAssincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteAssincrono); };
  const TOperacaoPedido loteSincrono = [](PedidosAbrasf2& t) { return t.Emitir(TmodoEnvio::meLoteSincrono); };
  const TOperacaoPedido faixa = [](PedidosAbrasf2& t) { return t.ConsultarFaixa(); };
  const TOperacaoPedido cancelar = [](PedidosAbrasf2& t) { return t.Cancelar(); };
  const TOperacaoPedido rps = [](PedidosAbrasf2& t) { return t.ConsultarRps(); };
  // 2.03 names the note's series in the cancellation.
  const TOperacaoPedido cancelarComSerie = [](PedidosAbrasf2& t) {
    TNFSeCancelaNFSeResponse& r = t.W().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "10";
    r.InfCancelamento.SerieNFSe = "B";
    r.InfCancelamento.CodCancelamento = "1";
    t.P().CancelaNFSe();
    return r.ArquivoEnvio;
  };
  const std::string cabecalho201 = "<cabecalho versao=\"2.01\"><versaoDados>2.01</versaoDados></cabecalho>";
  const std::string cabecalho203 =
      "<cabecalho versao=\"2.03\" xmlns=\"" + kNsPedidos + "\"><versaoDados>2.03</versaoDados></cabecalho>";
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Versao;
    TOperacaoPedido Executar;
    const char* Operacao;  // the request element
    const char* Raiz;      // the answer's root
    std::string Cabecalho;
    std::string Inicio;
    std::string Trecho;  // further on
    const char* IdAssinado;
    bool Schema = true;  // checked against the ABRASF schema of the version
  } casos[] = {
      {"2.01 lote", CP::TZUReNFSeProviderInfisc201, "2.01", loteAssincrono, "RecepcionarLoteRps",
       "EnviarLoteRpsResposta", cabecalho201,
       "<EnviarLoteRpsEnvio><LoteRps Id=\"Lote_15\" versao=\"2.01\"><NumeroLote>15</NumeroLote>",
       "<Rps><InfDeclaracaoPrestacaoServico Id=\"", "LoteRps"},
      {"2.01 lote síncrono", CP::TZUReNFSeProviderInfisc201, "2.01", loteSincrono, "RecepcionarLoteRpsSincrono",
       "EnviarLoteRpsSincronoResposta", cabecalho201, "<EnviarLoteRpsSincronoEnvio><LoteRps Id=\"Lote_15\"",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      {"2.01 faixa", CP::TZUReNFSeProviderInfisc201, "2.01", faixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta",
       cabecalho201, "<ConsultarNfseFaixaEnvio>" + kPrestadorPedidos + "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial>",
       "</Pagina><Signature ", nullptr},
      {"2.01 RPS", CP::TZUReNFSeProviderInfisc201, "2.01", rps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta",
       cabecalho201, "<ConsultarNfseRpsEnvio><IdentificacaoRps><Numero>5</Numero>", "</Prestador><Signature ",
       nullptr},
      {"2.01 cancelamento", CP::TZUReNFSeProviderInfisc201, "2.01", cancelar, "CancelarNfse", "CancelarNfseResposta",
       cabecalho201, "<CancelarNfseEnvio><Pedido><InfPedidoCancelamento",
       "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento><Signature ", "InfPedidoCancelamento"},
      {"2.03 lote", CP::TZUReNFSeProviderInfisc203, "2.03", loteAssincrono, "RecepcionarLoteRps",
       "EnviarLoteRpsResposta", cabecalho203,
       "<EnviarLoteRpsEnvio xmlns=\"" + kNsPedidos + "\"><LoteRps Id=\"Lote_15\" versao=\"2.03\">",
       "</Rps></ListaRps></LoteRps><Signature ", "LoteRps"},
      // The range names its final number, the cancellation the series.
      {"2.03 faixa", CP::TZUReNFSeProviderInfisc203, "2.03", faixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta",
       cabecalho203,
       "<ConsultarNfseFaixaEnvio xmlns=\"" + kNsPedidos + "\">" + kPrestadorPedidos +
           "<Faixa><NumeroNfseInicial>7</NumeroNfseInicial><NumeroNfseFinal>7</NumeroNfseFinal></Faixa>",
       "</Pagina><Signature ", nullptr},
      // Its series, which the published schema does not have, is checked by the text alone.
      {"2.03 cancelamento", CP::TZUReNFSeProviderInfisc203, "2.03", cancelarComSerie, "CancelarNfse",
       "CancelarNfseResposta", cabecalho203, "<CancelarNfseEnvio xmlns=\"" + kNsPedidos + "\"><Pedido><InfPedidoCancelamento",
       "<Numero>10</Numero><Serie>B</Serie>", "InfPedidoCancelamento", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    UsarLinha(caso.Classe, caso.Versao);
    Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(std::string("<") + caso.Operacao + "Response><" +
                                                                   caso.Raiz + "/></" + caso.Operacao + "Response>")});
    const std::string envio = caso.Executar(*this);
    EXPECT_TRUE(envio.starts_with(caso.Inicio)) << envio;
    EXPECT_NE(envio.find(caso.Trecho), std::string::npos) << envio;
    const bool semNameSpace = std::string(caso.Versao) == "2.01";
    EXPECT_EQ(envio.find("xmlns=\"" + kNsPedidos) == std::string::npos, semNameSpace) << envio;
    const std::string conferido = SemAssinaturaDaConsultaInfisc(envio);
    if (caso.Schema) {
      EXPECT_EQ(ErrosDeSchema(semNameSpace ? NoNameSpaceDoEnvelopeInfisc(conferido) : conferido,
                            SchemaAbrasfDaVersao(caso.Versao)),
              "");
    }
    if (caso.IdAssinado) {
      EXPECT_EQ(VerificarAssinaturaXmlsec(envio, caso.IdAssinado, std::string(caso.IdAssinado) == "LoteRps"), "");
    }
    EXPECT_EQ(VerificarTodasAssinaturasXmlsec(envio), "");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto& pedido = Servidor->Request(0);
    EXPECT_EQ(pedido.Header("SOAPAction").value_or("ausente"), "");
    EXPECT_NE(pedido.Body.find("xmlns=\"" + kNsPedidos + "\""), std::string::npos) << pedido.Body;
    EXPECT_NE(pedido.Body.find(std::string("<") + caso.Operacao + "><nfseCabecMsg>" + caso.Cabecalho +
                               "</nfseCabecMsg><nfseDadosMsg>" + envio + "</nfseDadosMsg></" + caso.Operacao + ">"),
              std::string::npos)
        << pedido.Body;
  }
}

TEST_F(InfiscAbrasf2, RpsDeCadaVersao) {
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Params;
    std::vector<std::string> Com;
    std::vector<std::string> Sem;
    const char* IdRps;
  } casos[] = {
      {"Infisc 2.01: o Rps sem namespace, nomeado rps + número e série como estão, o país do tomador sempre",
       CP::TZUReNFSeProviderInfisc201, "", {"<Rps><InfDeclaracaoPrestacaoServico", "<CodigoPais>"}, {"<Rps xmlns"},
       "rps010A"},
      {"Infisc 2.03: o Rps no namespace, nomeado pela família, a alíquota em dois decimais",
       CP::TZUReNFSeProviderInfisc203, "", {"<Rps xmlns=\"", "<Aliquota>2.50</Aliquota>", "<CodigoPais>"}, {},
       "Rps_010A"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    std::string id;
    const std::string xml = GerarRpsDaClasse(caso.Classe, caso.Params, id);
    for (const std::string& e : caso.Com) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const std::string& e : caso.Sem) EXPECT_EQ(xml.find(e), std::string::npos) << e << "\n" << xml;
    EXPECT_EQ(id, caso.IdRps);
  }
}

// Infisc closes its range and taken-service answers with a second start tag: repaired, the
// answer reads and its NFS-e is stored.
TEST_F(InfiscAbrasf2, InfiscRespostaDaFaixaComFechamentoQuebrado) {
  UsarLinha(CP::TZUReNFSeProviderInfisc201, "2.01");
  const std::string nota =
      "<CompNfse><Nfse versao=\"2.01\"><InfNfse Id=\"n1\"><Numero>501</Numero><CodigoVerificacao>CV9</CodigoVerificacao>"
      "<DataEmissao>2026-01-02T10:20:30</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
      "<Rps><IdentificacaoRps><Numero>5</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  const std::string resposta = "<ConsultarNfseFaixaResposta xmlns=\"" + kNsPedidos + "\"><ListaNfse>" + nota +
                               "</ListaNfse><ConsultarNfseFaixaResposta>";
  // The service escapes the answer inside its operation's element, with its declaration.
  Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(
      "<ConsultarNfseFaixaResponse>" + EscaparValorXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + resposta) +
      "</ConsultarNfseFaixaResponse>")});
  ConsultarFaixa();
  const TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
  EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "") << r.ArquivoRetorno;
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_NE(Notas().Items(0)->XmlNfse().find("<Numero>501</Numero>"), std::string::npos);
}

// A situation query is not among Infisc's operations: refused before anything is sent.
TEST_F(InfiscAbrasf2, InfiscSemConsultaDeSituacao) {
  for (TClasseProvedorNFSe classe : {TClasseProvedorNFSe(CP::TZUReNFSeProviderInfisc201),
                                     TClasseProvedorNFSe(CP::TZUReNFSeProviderInfisc203)}) {
    SCOPED_TRACE(classe.Nome());
    Usar(classe, "2.03");
    TNFSeConsultaSituacaoResponse& r = W().ConsultaSituacao;
    r.Clear();
    r.Protocolo = "P1";
    try {
      P().ConsultaSituacao();
      ADD_FAILURE() << "a consulta de situação não foi recusada";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Serviço Consultar Situação não implementado para este provedor.");
    }
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
