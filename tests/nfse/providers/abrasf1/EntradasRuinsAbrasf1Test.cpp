// What the systems of ISSRecife, ISSRio, FISSLex, geNFe, GovBr, Horus, ISSCuritiba, ISSNatal,
// ISSSJP and Kalana may answer that is not what they should, over every row in one table: an
// HTML page (with or without an error block) is one error with its text; XML under HTTP 500 is
// read for its fault or its messages; an escaped answer is decoded once; bytes that are not UTF-8 (and not
// declared so) are read as Windows-1252; a list with a CompNfse without Nfse is one error, the
// notes before it kept.

#include "dfe/component/ZUReIniFile.h"
#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/comum/TratamentoRetornoAbrasf.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;

// How one system answers a query of its batch's situation or of the batch: its row, the schema
// folder it checks against, and the answer's form around the items of the answer's root.
struct TFormaResposta {
  const char* Nome;
  C1 Classe;
  std::function<std::string(const std::string& operacao, const std::string& raiz, const std::string& itens)> Corpo;
  bool Soap12 = false;
};

// The SOAP body of each form (what TRespostaMunicipal wraps in its envelope).
std::string EmOutputXml(const std::string& op, const std::string& raiz, const std::string& itens) {
  return "<ws:" + op + "Response xmlns:ws=\"http://nfse.teste/ws\"><outputXML>" + EscaparValorXml(Mensagens(raiz, itens)) +
         "</outputXML></ws:" + op + "Response>";
}
std::string EmReturn(const std::string& op, const std::string& raiz, const std::string& itens) {
  return "<ns1:" + op + "Response xmlns:ns1=\"http://nfse.teste/ws\"><return>" + EscaparValorXml(Mensagens(raiz, itens)) +
         "</return></ns1:" + op + "Response>";
}

const std::vector<TFormaResposta>& Formas() {
  static const std::vector<TFormaResposta> formas = {
      {"ISSRecife", C1::TZUReNFSeProviderISSRecife, &EmOutputXml},
      {"ISSRio", C1::TZUReNFSeProviderISSRio, &EmOutputXml},
      {"geNFe", C1::TZUReNFSeProvidergeNFe, &EmOutputXml},
      {"GovBr", C1::TZUReNFSeProviderGovBr, &EmOutputXml},
      {"ISSNatal", C1::TZUReNFSeProviderISSNatal, &EmOutputXml},
      {"Horus", C1::TZUReNFSeProviderHorus, &EmReturn},
      {"ISSSJP", C1::TZUReNFSeProviderISSSJP, &EmReturn},
      {"ISSCuritiba", C1::TZUReNFSeProviderISSCuritiba,
       [](const std::string& op, const std::string& raiz, const std::string& itens) {
         return "<" + op + "Response xmlns=\"http://nfse.teste/ws\"><" + op + "Result>" + Mensagens(raiz, itens) + "</" + op +
                "Result></" + op + "Response>";
       },
       true},
      // FISSLex: the fields right inside the operation's wrapper, escaped there.
      {"FISSLex", C1::TZUReNFSeProviderFISSLex,
       [](const std::string& op, const std::string& raiz, const std::string& itens) {
         const std::string envoltorio =
             op == "ConsultarSituacaoLoteRps" ? "Consultarsituacaoloterpsresposta" : "Consultarloterpsresposta";
         const std::string objeto = op == "ConsultarSituacaoLoteRps" ? "WS_ConsultarSituacaoLoteRps" : "WS_ConsultaLoteRps";
         (void)raiz;
         return "<fiss:" + objeto + ".ExecuteResponse xmlns:fiss=\"http://nfse.teste/ws\"><" + envoltorio + ">" +
                EscaparValorXml(itens) + "</" + envoltorio + "></fiss:" + objeto + ".ExecuteResponse>";
       }},
      // Kalana: the answer's root as markup.
      {"Kalana", C1::TZUReNFSeProviderKalana,
       [](const std::string&, const std::string& raiz, const std::string& itens) { return Mensagens(raiz, itens); }},
  };
  return formas;
}

TScriptedAnswer NaForma(const TFormaResposta& f, const std::string& op, const std::string& raiz, const std::string& itens,
                        int status = 200) {
  const std::string corpo = f.Corpo(op, raiz, itens);
  return f.Soap12 ? TRespostaMunicipal::Soap12(corpo, status) : TRespostaMunicipal::Soap11(corpo, status);
}

class EntradasRuinsAbrasf1Test : public LinhaAbrasf1Test {};

TEST_F(EntradasRuinsAbrasf1Test, RespostasDoQueNaoDeviam) {
  const std::string paginaComBloco =
      "<!DOCTYPE html><html><head><title>Erro</title></head><body><center><h1>Falha</h1></center>"
      "<div class=\"error\">Campo inv&aacute;lido</div></body></html>";
  const std::string paginaSemBloco =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<HTML><HEAD><TITLE>503</TITLE></HEAD><BODY><CENTER>"
      "<H1>Servi\xC3\xA7o indispon\xC3\xADvel</H1></CENTER></BODY></HTML>";
  const std::string escapada = "<ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Valor &lt;b&gt; "
                               "&amp;amp; mais</Mensagem></MensagemRetorno></ListaMensagemRetorno>";
  const std::string sob500 = "<ListaMensagemRetorno>" + Mensagem("E160", "Lote não encontrado") + "</ListaMensagemRetorno>";
  for (const TFormaResposta& f : Formas()) {
    SCOPED_TRACE(f.Nome);
    const struct {
      const char* Nome;
      TScriptedAnswer Resposta;
      std::string Erros;  // code and text of each error
    } casos[] = {
        {"página com bloco de erro, HTTP 500", TScriptedAnswer::Text(paginaComBloco, "text/html; charset=utf-8", 500),
         " Campo inválido\n"},
        {"página sem bloco", TScriptedAnswer::Text(paginaSemBloco, "text/html", 200), " Serviço indisponível\n"},
        {"XML sob HTTP 500", NaForma(f, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta", sob500, 500),
         "E160 Lote não encontrado\n"},
        {"falha SOAP sob HTTP 500", TRespostaMunicipal::FaultSoap11("soap:Server", "Falha interna"),
         "X999 Erro de Conexão: soap:Server - Falha interna\n"},
        {"resposta escapada", NaForma(f, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta", escapada),
         "E1 Valor <b> &amp; mais\n"},
        {"bytes de Windows-1252 sem declaração",
         TScriptedAnswer::Text(
             std::string(f.Soap12 ? "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                  : "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">") +
                 "<soap:Body>" +
                 f.Corpo("ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta",
                         "<ListaMensagemRetorno>" + Mensagem("E2", "Inscri\xE7\xE3o inv\xE1lida") + "</ListaMensagemRetorno>") +
                 "</soap:Body></soap:Envelope>",
             f.Soap12 ? "application/soap+xml" : "text/xml"),
         "E2 Inscrição inválida\n"},
    };
    for (const auto& caso : casos) {
      SCOPED_TRACE(caso.Nome);
      NovoNaLinha(f.Classe);
      C->P().ConfigSchemas().Validar = false;
      Responder({caso.Resposta});
      auto& r = ConsultarSituacao();
      EXPECT_FALSE(r.Sucesso);
      EXPECT_EQ(Erros(r), caso.Erros);
    }
  }
}

// A batch's notes with one CompNfse without Nfse: one error, the note before it kept.
TEST_F(EntradasRuinsAbrasf1Test, CompNfseSemNfse) {
  for (const TFormaResposta& f : Formas()) {
    SCOPED_TRACE(f.Nome);
    NovoNaLinha(f.Classe);
    C->P().ConfigSchemas().Validar = false;
    NovaNota(Notas(), "1");
    NovaNota(Notas(), "2");
    std::string lista = "<ListaNfse>" + CompNfseAbrasf1("901", "1") + "<CompNfse/>" + "</ListaNfse>";
    if (f.Classe == C1::TZUReNFSeProviderFISSLex) lista = "<Consultarloterpsresposta>" + lista + "</Consultarloterpsresposta>";
    Responder({f.Classe == C1::TZUReNFSeProviderFISSLex
                   ? TRespostaMunicipal::Soap11("<fiss:WS_ConsultaLoteRps.ExecuteResponse xmlns:fiss=\"http://nfse.teste/ws\">" +
                                                lista + "</fiss:WS_ConsultaLoteRps.ExecuteResponse>")
                   : NaForma(f, "ConsultarLoteRps", "ConsultarLoteRpsResposta", lista)});
    auto& r = ConsultarLote();
    EXPECT_EQ(Erros(r), "X203 Não foi retornado nenhuma NFSe.\n");
    ASSERT_EQ(Notas().Count(), 2);
    EXPECT_FALSE(Notas().Items(0)->XmlNfseArmazenado().empty());
    EXPECT_TRUE(Notas().Items(1)->XmlNfseArmazenado().empty());
  }
}

// A row whose city gives no address stops at the missing address, whatever it sends.
TEST_F(EntradasRuinsAbrasf1Test, SemEnderecoNaoSai) {
  for (const TFormaResposta& f : Formas()) {
    SCOPED_TRACE(f.Nome);
    NovoNaLinha(f.Classe);
    C->P().ConfigSchemas().Validar = false;
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomRecepcionar=\n");
    C->P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
    auto& s = ConsultarSituacao();
    EXPECT_EQ(Erros(s), "X999 Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a "
                        "Prefeitura ou Provedor.\n");
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// Only a text that is escaped markup comes back as markup, once; words that look like a tag stay
// words.
TEST(MarcacaoEscapadaAbrasf1, SoMarcacaoEscapadaVoltaAMarcacao) {
  const struct {
    std::string Entrada;
    std::string Saida;
  } casos[] = {
      {"<w>&lt;r&gt;&lt;m&gt;x &amp;amp; y&lt;/m&gt;&lt;/r&gt;</w>", "<w><r><m>x &amp; y</m></r></w>"},
      {"<w>\n  &lt;?xml version=\"1.0\"?&gt;&lt;r/&gt;  </w>", "<w><r/></w>"},
      {"<r><m>&lt;InscricaoMunicipal&gt;</m></r>", "<r><m>&lt;InscricaoMunicipal&gt;</m></r>"},
      {"<r><m>Valor &lt;b&gt; &amp;amp; mais</m></r>", "<r><m>Valor &lt;b&gt; &amp;amp; mais</m></r>"},
      {"<r><m>sem escapes</m></r>", "<r><m>sem escapes</m></r>"},
  };
  for (const auto& caso : casos) EXPECT_EQ(MarcacaoEscapadaDesfeitaAbrasf1(caso.Entrada), caso.Saida) << caso.Entrada;
}

}  // namespace
}  // namespace tarvo::nfse::teste
