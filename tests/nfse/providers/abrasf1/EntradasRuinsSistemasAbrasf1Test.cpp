// What the systems with operations of their own may answer besides their messages, over every
// one of their rows: an HTML page, a fault or messages under HTTP 500, an answer escaped with
// an escape of its own inside, bytes in Windows-1252, a returned note without its Nfse. Each
// ends as errors with their texts, never as a crash or a success.

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/SistemasAbrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using C1 = TClasseAbrasf1;

// How a system wraps the answer of one operation ("ConsultarSituacaoLoteRps", …).
enum class TForma {
  Retorno,      // <op>Response/return, escaped (Publica, SpeedGov)
  RetornoThema, // the operation in lower case, then the same
  ResultRPS,    // <op with RPS>Response/<op with RPS>Result, escaped (ISSSalvador)
  ResultLexsom, // the same names, the message as markup
  OutputXML,    // <op>Response/outputXML, escaped (MetropolisWeb)
  ResultTinus,  // <op>Response/<op>Result holding the message's children
};

struct TSistema {
  const char* Nome;
  C1 Classe;
  TForma Forma;
};

const TSistema kSistemas[] = {
    {"Publica", C1::TZUReNFSeProviderPublica, TForma::Retorno},
    {"SpeedGov", C1::TZUReNFSeProviderSpeedGov, TForma::Retorno},
    {"Thema", C1::TZUReNFSeProviderThema, TForma::RetornoThema},
    {"ISSSalvador", C1::TZUReNFSeProviderISSSalvador, TForma::ResultRPS},
    {"Lexsom", C1::TZUReNFSeProviderLexsom, TForma::ResultLexsom},
    {"MetropolisWeb", C1::TZUReNFSeProviderMetropolisWeb, TForma::OutputXML},
    {"Tinus", C1::TZUReNFSeProviderTinus, TForma::ResultTinus},
};

// The Body of the system's answer to the operation, holding the message (root and children).
std::string CorpoDaResposta(TForma forma, const std::string& operacao, const std::string& raiz,
                            const std::string& filhos) {
  const std::string mensagem = "<" + raiz + " xmlns=\"" + kNsAbrasf1 + "\">" + filhos + "</" + raiz + ">";
  auto envolver = [](const std::string& resposta, const std::string& elemento, const std::string& conteudo) {
    return "<" + resposta + " xmlns=\"http://nfse.teste/ws\"><" + elemento + ">" + conteudo + "</" + elemento + "></" +
           resposta + ">";
  };
  std::string rps = StringReplace(operacao, "Rps", "RPS");
  std::string minusculo = operacao;
  minusculo[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(minusculo[0])));
  switch (forma) {
    case TForma::Retorno: return envolver(operacao + "Response", "return", EscaparValorXml(mensagem));
    case TForma::RetornoThema: return envolver(minusculo + "Response", "return", EscaparValorXml(mensagem));
    case TForma::ResultRPS: return envolver(rps + "Response", rps + "Result", EscaparValorXml(mensagem));
    case TForma::ResultLexsom: return envolver(rps + "Response", rps + "Result", mensagem);
    case TForma::OutputXML: return envolver(operacao + "Response", "outputXML", EscaparValorXml(mensagem));
    case TForma::ResultTinus: return envolver(operacao + "Response", operacao + "Result", filhos);
  }
  return {};
}

class EntradasRuinsSistemasAbrasf1Test : public SistemaAbrasf1Test {};

TEST_F(EntradasRuinsSistemasAbrasf1Test, CadaSistemaRelataOQueRecebe) {
  const std::string situacao = "ConsultarSituacaoLoteRps";
  const std::string resposta = "ConsultarSituacaoLoteRpsResposta";
  const std::string pagina =
      "<!DOCTYPE html><html><head><title>503</title></head><body><center><h1>Servi\xC3\xA7o <b>indispon\xC3\xADvel"
      "</b></h1></center></body></html>";
  auto lista = [](const std::string& texto) {
    return "<ListaMensagemRetorno>" + Mensagem("E9", texto) + "</ListaMensagemRetorno>";
  };
  const struct {
    const char* Nome;
    std::function<TScriptedAnswer(TForma)> Resposta;
    std::string Esperado;  // code and text of each error
  } entradas[] = {
      {"página HTML sob HTTP 500",
       [&](TForma) { return TScriptedAnswer::Text(pagina, "text/html; charset=utf-8", 500); },
       " Serviço indisponível\n"},
      {"falha SOAP sob HTTP 500",
       [](TForma) { return TRespostaMunicipal::FaultSoap11("soap:Server", "Falha interna"); },
       "X999 Erro de Conexão: soap:Server - Falha interna\n"},
      {"mensagens sob HTTP 500",
       [&](TForma f) { return TRespostaMunicipal::Soap11(CorpoDaResposta(f, situacao, resposta, lista("Lote em erro")), 500); },
       "E9 Lote em erro\n"},
      {"escape dentro do escape lido uma vez",
       [&](TForma f) { return TRespostaMunicipal::Soap11(CorpoDaResposta(f, situacao, resposta, lista("Valor &lt; 0"))); },
       "E9 Valor < 0\n"},
      {"bytes em Windows-1252",
       [&](TForma f) {
         return TScriptedAnswer::Text(
             Utf8ToWin1252("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                           "<soapenv:Body>" +
                           CorpoDaResposta(f, situacao, resposta, lista("Inscrição inválida")) +
                           "</soapenv:Body></soapenv:Envelope>"),
             "text/xml", 200);
       },
       "E9 Inscrição inválida\n"},
  };
  for (const TSistema& s : kSistemas) {
    SCOPED_TRACE(s.Nome);
    NovoNaLinha(s.Classe);
    for (const auto& e : entradas) {
      SCOPED_TRACE(e.Nome);
      Responder({e.Resposta(s.Forma)});
      const std::size_t antes = Servidor->RequestCount();
      auto& r = ConsultarSituacao();
      EXPECT_EQ(Servidor->RequestCount(), antes + 1);
      EXPECT_FALSE(r.Sucesso);
      EXPECT_EQ(Erros(r), e.Esperado);
    }
    // A returned note without its Nfse is one error; the note before it is kept.
    Responder({TRespostaMunicipal::Soap11(CorpoDaResposta(
        s.Forma, "ConsultarLoteRps", "ConsultarLoteRpsResposta",
        "<ListaNfse>" + CompNfseAbrasf1("901", "") + "<CompNfse/></ListaNfse>"))});
    Notas().Clear();
    auto& r = ConsultarLote();
    EXPECT_EQ(Codigos(r.Erros), "X203\n") << Erros(r);
    EXPECT_EQ(Notas().Count(), 1);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
