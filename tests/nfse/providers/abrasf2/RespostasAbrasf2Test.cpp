// The answers that are no good message, over every row of the family that is only data or a
// small class on it: each row answered in its own answer shape (the path of its service
// description) with the same bad answers, one table. Whatever the row, an answer that is no
// message ends as one error with its words, a missing list as the family's code, a note the
// answer cannot give is one error while the others are stored, and nothing half written is left
// in the notes folder.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TScriptedAnswer;

// One row and the operation whose answer carries notes: the range query, or the unit send where
// the row offers no query of notes.
struct TLinhaResposta {
  const char* Nome;
  TClasseProvedorNFSe Classe;
  bool Unitario = false;
  // The keys of the city's section, for a row that takes them from there (its provider's name
  // first, "Provedor=DeISS").
  std::vector<std::string> Cidade = {};
  // The synchronous batch, where the row offers neither the range query nor the unit send.
  bool Sincrono = false;
  // The row's service carries its message as text in the envelope: a message cut short in a
  // whole envelope is an answer refused (X803), where a cut envelope is a failed exchange (X999).
  bool MensagemComoTexto = false;
};

const TLinhaResposta kLinhas[] = {
    {"Giss", CP::TZUReNFSeProviderGiss204},
    {"Prodata", CP::TZUReNFSeProviderProdata201},
    {"MegaSoft", CP::TZUReNFSeProviderMegaSoft200, true},
    {"SystemPro", CP::TZUReNFSeProviderSystemPro201},
    {"GovDigital 2.00", CP::TZUReNFSeProviderGovDigital200},
    {"GovDigital 2.01", CP::TZUReNFSeProviderGovDigital201},
    {"GestaoISS", CP::TZUReNFSeProviderGestaoISS202},
    {"ISSCamacari", CP::TZUReNFSeProviderISSCamacari201},
    {"ISSLegal", CP::TZUReNFSeProviderISSLegal203},
    {"ISSPortoVelho", CP::TZUReNFSeProviderISSPortoVelho200},
    {"PRODAUB", CP::TZUReNFSeProviderPRODAUB204},
    {"ISSVitoria", CP::TZUReNFSeProviderISSVitoria200},
    {"Sintese", CP::TZUReNFSeProviderSintese204},
    {"SysISS", CP::TZUReNFSeProviderSysISS202},
    {"Virtual", CP::TZUReNFSeProviderVirtual202},
    {"SiapNet", CP::TZUReNFSeProviderSiapNet200},
    {"SisPMJP", CP::TZUReNFSeProviderSisPMJP202},
    {"Coplan", CP::TZUReNFSeProviderCoplan201},
    {"DeISS", CP::TZUReNFSeProviderDeISS203, false,
     {"Provedor=DeISS", "HomNameSpace=http://hom.deiss.example/ws", "HomSoapAction=http://hom.deiss.example/ws/"}},
    {"Digifred", CP::TZUReNFSeProviderDigifred200},
    {"ModernizacaoPublica", CP::TZUReNFSeProviderModernizacaoPublica202},
    {"Sudoeste", CP::TZUReNFSeProviderSudoeste202},
    {"Citta", CP::TZUReNFSeProviderCitta203, false, {}, false, true},
    {"Desenvolve", CP::TZUReNFSeProviderDesenvolve203, true},
    {"Libre", CP::TZUReNFSeProviderLibre204, false, {"Provedor=Libre", "HomNameSpace=http://h.example/ws"}},
    {"NotaInteligente", CP::TZUReNFSeProviderNotaInteligente200, true,
     {"Provedor=NotaInteligente", "HomNameSpace=http://h.example/ws"}, false, true},
    {"Mitra", CP::TZUReNFSeProviderMitra200},
    {"Link3", CP::TZUReNFSeProviderLink3200},
    {"NEAInformatica", CP::TZUReNFSeProviderNEAInformatica200},
    {"eReceita", CP::TZUReNFSeProvidereReceita202, false,
     {"Provedor=eReceita", "HomNameSpace=http://h.example/ws", "HomSoapAction=http://h.example/ws#"}},
    {"Etherium 2.03", CP::TZUReNFSeProviderEtherium203},
    {"Etherium 2.04", CP::TZUReNFSeProviderEtherium204, false, {"Provedor=Etherium", "HomNameSpace=http://h.example/ws"}},
    {"Sistemas4R", CP::TZUReNFSeProvider4R200, false, {}, true},
    {"Isaneto", CP::TZUReNFSeProviderIsaneto203, false, {}, false, true},
    {"fintelISS 2.00", CP::TZUReNFSeProviderfintelISS200},
    {"fintelISS 2.04", CP::TZUReNFSeProviderfintelISS204},
    {"Actcon 2.01", CP::TZUReNFSeProviderActcon201, false,
     {"Provedor=Actcon", "HomNameSpace=http://h.example/ws", "HomSoapAction=http://h.example/ws/",
      "HomXMLNameSpace=http://www.abrasf.org.br/nfse.xsd"}},
    {"Actcon 2.02", CP::TZUReNFSeProviderActcon202, false,
     {"Provedor=Actcon", "HomNameSpace=http://h.example/ws", "HomSoapAction=http://h.example/ws/",
      "HomXMLNameSpace=http://www.abrasf.org.br/nfse.xsd"}},
    {"EL204", CP::TZUReNFSeProviderEL204},
    {"IPM204", CP::TZUReNFSeProviderIPM204},
};

// A returned note of RPS Numero and NFS-e number Nota.
std::string CompNfse(const std::string& Rps, const std::string& Nota) {
  return "<CompNfse><Nfse versao=\"2.01\"><InfNfse Id=\"N" + Nota + "\"><Numero>" + Nota +
         "</Numero><CodigoVerificacao>CV" + Nota + "</CodigoVerificacao><DataEmissao>2026-01-02T10:20:30</DataEmissao>"
         "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + Rps +
         "</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2026-01-02</DataEmissao></Rps>"
         "<Competencia>2026-01-02</Competencia><Servico><Valores><ValorServicos>100.00</ValorServicos></Valores>"
         "<ItemListaServico>01.01</ItemListaServico><Discriminacao>Servico</Discriminacao><CodigoMunicipio>3550308"
         "</CodigoMunicipio></Servico><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador>"
         "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

class RespostasAbrasf2 : public PedidosAbrasf2 {
public:
  // The row set up for its answers: every request goes (no schema of its is checked here) and
  // every credential it asks for is given.
  void UsarLinha(const TLinhaResposta& l) {
    if (l.Cidade.empty())
      Usar(l.Classe, "2.04");
    else
      UsarCidade(l.Classe, l.Cidade.front().substr(l.Cidade.front().find('=') + 1), "2.04",
                 TZUReTipoAmbiente::taHomologacao, {l.Cidade.begin() + 1, l.Cidade.end()});
    Linha = &l;
    for (const auto& e : std::filesystem::directory_iterator(Pasta.Path(""))) std::filesystem::remove_all(e.path());
    P().ConfigSchemas().Validar = false;
    P().ConfigGeral().UseCertificateHTTP = true;
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "chave-123";
    C->Configuracoes().Geral().Emitente().WSUser = "usuario";
    C->Configuracoes().Geral().Emitente().WSSenha = "senha";
  }
  // The path of the answer the row's service follows, less its root, and that root.
  std::vector<std::string> Caminho() const {
    const TMetodo m = Metodo();
    // A service that takes the whole body as its answer: the answer root alone.
    for (const TOperacaoWSNFSe& o : C->P().ServicoWS()->Operacoes)
      if (o.Metodo == m)
        return o.TagsRetorno.empty()
                   ? std::vector<std::string>{Linha->Sincrono   ? "EnviarLoteRpsSincronoResposta"
                                              : Linha->Unitario ? "GerarNfseResposta"
                                                                : "ConsultarNfseFaixaResposta"}
                   : o.TagsRetorno;
    ADD_FAILURE() << "operação sem descrição";
    return {};
  }
  std::string Raiz() const { return Caminho().back(); }
  TMetodo Metodo() const {
    return Linha->Sincrono   ? TMetodo::tmRecepcionarSincrono
           : Linha->Unitario ? TMetodo::tmGerar
                             : TMetodo::tmConsultarNFSePorFaixa;
  }
  bool SemCaminho() const {
    for (const TOperacaoWSNFSe& o : C->P().ServicoWS()->Operacoes)
      if (o.Metodo == Metodo()) return o.TagsRetorno.empty();
    return false;
  }
  // The message in the row's answer shape, the envelope's text as it goes.
  std::string Envelope(const std::string& mensagem, const std::string& declaracao = "") const {
    const std::string inicio =
        declaracao + "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
    // A service that takes the whole body: the message is the body.
    if (SemCaminho()) return inicio + mensagem + "</soap:Body></soap:Envelope>";
    std::vector<std::string> caminho = Caminho();
    caminho.pop_back();
    std::string abre, fecha;
    for (const std::string& t : caminho) {
      abre += "<" + t + ">";
      fecha = "</" + t + ">" + fecha;
    }
    return inicio + "<ns2:RespostaResponse xmlns:ns2=\"" + kNsServicoPedidos + "\">" + abre + EscaparValorXml(mensagem) + fecha +
           "</ns2:RespostaResponse></soap:Body></soap:Envelope>";
  }
  TScriptedAnswer Resposta(const std::string& corpo) const {
    return TScriptedAnswer::Text(Envelope(corpo), "text/xml; charset=utf-8");
  }
  // The message root of the operation around the body.
  std::string Mensagem(const std::string& corpo) const {
    return "<" + Raiz() + " xmlns=\"" + kNsPedidos + "\">" + corpo + "</" + Raiz() + ">";
  }

  // The row's operation against the answer; its response.
  TNFSeWebserviceResponse& Executar(const TScriptedAnswer& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({resposta});
    Notas().Clear();
    AdicionarNota();
    Notas().Items(0)->NFSe().IdentificacaoRps.Numero = "1";
    if (Linha->Unitario || Linha->Sincrono) {
      TNFSeEmiteResponse& r = W().Emite;
      r.Clear();
      r.NumeroLote = "15";
      r.ModoEnvio = Linha->Sincrono ? TmodoEnvio::meLoteSincrono : TmodoEnvio::meUnitario;
      P().Emite();
      return r;
    }
    ConsultarFaixa();
    return W().ConsultaNFSe;
  }

  // The notes' files in the folders the component saves into, each whole; none other there.
  std::vector<std::string> ArquivosDeNotas() const {
    std::vector<std::string> notas;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Pasta.Path(""))) {
      if (!e.is_regular_file()) continue;
      const std::string nome = e.path().filename().string();
      // The durable writer's temporaries are named "<file>.tarvo-tmp-…".
      EXPECT_EQ(nome.find(".tarvo-tmp-"), std::string::npos) << "arquivo pela metade: " << e.path();
      // The unit send's request is saved as "<lot>-ger-nfse.xml": no note.
      if (!nome.ends_with("-nfse.xml") || nome.ends_with("-ger-nfse.xml")) continue;
      notas.push_back(nome);
      TZUReXmlDocument doc;
      EXPECT_NO_THROW(doc.LoadFromXml(tarvo::teste::ReadTestFile(e.path().string()))) << e.path();
      EXPECT_NE(tarvo::teste::ReadTestFile(e.path().string()).find("</CompNfse>"), std::string::npos) << e.path();
    }
    return notas;
  }

  const TLinhaResposta* Linha = nullptr;
};

// The codes and words of the response's errors, for the messages of a failure.
std::string Descrever(const TNFSeEventoCollection& lista) {
  std::string r;
  for (int i = 0; i < lista.Count(); ++i) r += "[" + lista.Items(i)->Codigo + "] " + lista.Items(i)->Descricao + "\n";
  return r;
}

// One test per row, so that the rows spread over the test program's shards.
class RespostasDaLinha : public RespostasAbrasf2, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RespostasDaLinha, RespostasRuins) {
  using TResposta = std::function<TScriptedAnswer(const RespostasAbrasf2&)>;
  const struct {
    const char* Nome;
    TResposta Resposta;
    const char* Codigo;  // of the one error; empty: the text's own error, without a code
    const char* Trecho;  // in its text
    int Erros = 1;
    int Notas = 0;       // the notes stored
    const char* Alerta = nullptr;  // the code of the one alert
  } casos[] = {
      {"vazia", [](const RespostasAbrasf2& t) { return t.Resposta(""); }, "X201", ""},
      {"texto simples",
       [](const RespostasAbrasf2&) { return TScriptedAnswer::Text("Servico temporariamente indisponivel", "text/plain"); },
       "", "Servico temporariamente indisponivel"},
      {"página HTML",
       [](const RespostasAbrasf2&) {
         return TScriptedAnswer::Text("<!DOCTYPE html><html><head><title>Erro</title></head><body>"
                                      "<h1>503 Service Unavailable</h1></body></html>",
                                      "text/html");
       },
       "", "503 Service Unavailable"},
      {"falha SOAP sob HTTP 200",
       [](const RespostasAbrasf2&) { return tarvo::teste::TRespostaMunicipal::FaultSoap11("soap:Server", "Falha interna", 200); },
       "X999", "Falha interna"},
      {"XML truncado",
       [](const RespostasAbrasf2& t) {
         const std::string m = t.Mensagem("<ListaNfse>" + CompNfse("1", "501") + "</ListaNfse>");
         return t.Resposta(m.substr(0, m.size() / 2));
       },
       "X999", ""},
      {"lista de erros",
       [](const RespostasAbrasf2& t) {
         return t.Resposta(t.Mensagem("<ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>"
                                      "Prestador não habilitado</Mensagem><Correcao>Habilite &amp; reenvie</Correcao>"
                                      "</MensagemRetorno></ListaMensagemRetorno>"));
       },
       "E160", "Prestador não habilitado"},
      {"alerta L000",
       [](const RespostasAbrasf2& t) {
         return t.Resposta(t.Mensagem("<ListaMensagemRetorno><MensagemRetorno><Codigo>L000</Codigo><Mensagem>"
                                      "Processado com ressalvas</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
                                      "<ListaNfse>" + CompNfse("1", "501") + "</ListaNfse>"));
       },
       "", "", 0, 1, "L000"},
      // A number past the layout's 15 digits, or one that is no number, is refused whole: never
      // cut down to its digits nor made a file's name.
      {"número de 40 dígitos",
       [](const RespostasAbrasf2& t) {
         return t.Resposta(t.Mensagem("<ListaNfse>" + CompNfse("1", std::string(40, '7')) + "</ListaNfse>"));
       },
       "X803", "Número da NFS-e inválido na resposta: \"7777777777777777777777777777777777777777\""},
      {"número com caminho",
       [](const RespostasAbrasf2& t) { return t.Resposta(t.Mensagem("<ListaNfse>" + CompNfse("1", "../501") + "</ListaNfse>")); },
       "X803", "Número da NFS-e inválido na resposta: \"../501\" (somente dígitos, até 15)"},
      // The answer of another service (an address that leads to the cancellation) is refused
      // before its notes are taken.
      {"resposta de outro serviço",
       [](const RespostasAbrasf2& t) {
         return t.Resposta("<CancelarNfseResposta xmlns=\"" + std::string(kNsPedidos) + "\"><ListaNfse>" +
                           CompNfse("1", "501") + "</ListaNfse></CancelarNfseResposta>");
       },
       "X803", "Resposta de outro serviço: CancelarNfseResposta."},
      {"sem ListaNfse", [](const RespostasAbrasf2& t) { return t.Resposta(t.Mensagem("")); }, "X202", ""},
      {"ListaNfse vazia", [](const RespostasAbrasf2& t) { return t.Resposta(t.Mensagem("<ListaNfse/>")); }, "X203", ""},
      {"CompNfse sem Nfse",
       [](const RespostasAbrasf2& t) {
         return t.Resposta(t.Mensagem("<ListaNfse><CompNfse><NfseCancelamento/></CompNfse>" + CompNfse("1", "501") +
                                      "</ListaNfse>"));
       },
       "X203", "", 1, 1},
      {"Latin-1",
       [](const RespostasAbrasf2& t) {
         const std::string m = t.Mensagem("<ListaMensagemRetorno><MensagemRetorno><Codigo>E4</Codigo><Mensagem>"
                                          "Faixa n\xE3o encontrada</Mensagem></MensagemRetorno></ListaMensagemRetorno>");
         return TScriptedAnswer::Text(t.Envelope(m, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                                      "text/xml; charset=ISO-8859-1");
       },
       "E4", "Faixa não encontrada"},
  };
  {
    const TLinhaResposta& linha = kLinhas[GetParam()];
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(linha.Nome) + ", " + caso.Nome);
      UsarLinha(linha);
      const TNFSeWebserviceResponse& r = Executar(caso.Resposta(*this));
      EXPECT_EQ(Servidor->RequestCount(), 1u);
      EXPECT_EQ(r.Sucesso, caso.Erros == 0);
      EXPECT_EQ(r.Erros.Count(), caso.Erros) << Descrever(r.Erros);
      if (r.Erros.Count() != caso.Erros) continue;
      if (caso.Erros > 0) {
        const bool cortadaNoEnvelope = std::string(caso.Nome) == "XML truncado" && linha.MensagemComoTexto;
        // A service that finds its answer by the root's name finds none in another service's
        // answer (X202); one whose message is the envelope's text reads that root and refuses it.
        const bool achadaPelaRaiz = std::string(caso.Nome) == "resposta de outro serviço" && !linha.MensagemComoTexto;
        EXPECT_EQ(r.Erros.Items(0)->Codigo, cortadaNoEnvelope      ? "X803"
                                            : achadaPelaRaiz ? "X202"
                                                                  : caso.Codigo)
            << Descrever(r.Erros);
        if (!achadaPelaRaiz) {
          EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Trecho), std::string::npos) << Descrever(r.Erros);
        }
      }
      EXPECT_EQ(r.Alertas.Count(), caso.Alerta ? 1 : 0) << Descrever(r.Alertas);
      if (caso.Alerta && r.Alertas.Count() == 1) {
        EXPECT_EQ(r.Alertas.Items(0)->Codigo, caso.Alerta);
      }
      EXPECT_EQ(ArquivosDeNotas().size(), static_cast<std::size_t>(caso.Notas));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Linhas, RespostasDaLinha, ::testing::Range<std::size_t>(0, std::size(kLinhas)),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                           std::string nome;
                           for (char c : std::string(kLinhas[i.param].Nome))
                             nome += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return nome;
                         });

}  // namespace
}  // namespace tarvo::nfse::teste
