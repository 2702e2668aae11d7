// CTA 2.00 against the municipal stand-in: the batch and the cancellation as the one file of a
// form, each key recomputed by openssl from the moment the request states, the five service
// positions and the note with more items that is refused, the answers in XML, JSON, a page or a
// line of text, in UTF-8 or Latin-1, and the access key kept out of the files saved.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/providers/cta/NFSeR_CTA200.h"
#include "nfse/providers/cta/NFSeW_CTA200.h"
#include "nfse/providers/cta/ZUReNFSeProviderCTA200.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

// This text enters the digest of every key but must not turn up in what is saved. The batch test
// searches the saved files for it, so it has to stay a string that nothing else in a request or
// answer could contain.
const std::string kChaveAcessoCTA200 = "CHAVE-CTA-SECRETA-81";

// Adds a note whose values the tests compare as literals, so a change here has to be carried into
// the expected texts below. The items' totals are left unset: the totals expected in the request
// have to be worked out from quantity and unit price. The caller picks the number of items, and
// with it whether the note fits the five positions.
void NovaNotaCTA200(TNotasFiscais& notas, const std::string& numero, int itens) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.DataEmissaoRps = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.Competencia = EncodeDate(2026, 3, 1);
  n.TipoTributacaoRPS = TTipoTributacaoRPS::ttSimplesNacional;
  n.OutrasInformacoes = "Pedido 7 & 8";
  n.Prestador.IdentificacaoPrestador.InscricaoEstadual = "ISENTO";
  n.Servico.CodigoMunicipio = "3550308";
  n.Servico.MunicipioIncidencia = 3550308;
  n.Servico.ItemListaServico = "07.06";
  n.Servico.CodigoCnae = "6201-5/01";
  // A net value of zero beside 12.5 of taxes gives the tax percentage a zero divisor, which the
  // batch test relies on.
  n.Servico.Valores.ValorLiquidoNfse = 0;
  n.Servico.Valores.ValorTotalTributos = 12.5;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
  t.IdentificacaoTomador.CpfCnpj = "11222333000181";
  t.RazaoSocial = "Tomador & Cia";
  t.Endereco.Endereco = "Rua São João";
  t.Endereco.CodigoMunicipio = "3550308";
  t.Endereco.CodigoPais = 1058;
  t.Endereco.CEP = "01001-000";
  // Punctuated on purpose: the request is expected to carry the digits alone, 1133330000.
  t.Contato.Telefone = "(11) 3333-0000";
  for (int i = 0; i < itens; ++i) {
    TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
    item.Descricao = "Serviço " + std::to_string(i + 1);
    // Quantity and price both change with the position, so a swapped or repeated item shows. For i
    // = 0 this gives 2 at 10.25, and for i = 1 it gives 3 at 20.50.
    item.Quantidade = i + 2;
    item.ValorUnitario = 10.25 * (i + 1);
  }
}

// The answer of an accepted batch: one Nfse for RPS 15.
const std::string kLoteAceitoCTA200 =
    "<Informacoes><Nfse><IdentificacaoRps><Numero>15</Numero></IdentificacaoRps><NumeroNFSe>901</NumeroNFSe>"
    "<DataEmissaoNFSe>2026-03-10T14:05:09</DataEmissaoNFSe><LinkNFSe>https://cta.example/n?a=901&amp;b=2"
    "</LinkNFSe><CodigoVerificacao>CV901</CodigoVerificacao></Nfse></Informacoes>";

// The body is handed over as it stands, so a case in another encoding has to convert its text and
// name the matching charset itself.
TScriptedAnswer RespostaCTA200(const std::string& corpo, const std::string& tipo = "text/xml; charset=UTF-8") {
  return TScriptedAnswer::Text(corpo, tipo);
}

// openssl's digest of the text's bytes: the batch's key (Base64 of the lower-case hexadecimal
// SHA-256) or the cancellation's (Base64 of the raw SHA-1).
std::string ChaveOpenSSLCTA200(const std::string& texto, bool lote) {
  // The text goes through a file and not through the command line, so nothing in it needs quoting
  // for the shell. It is turned into Windows-1252 first, the encoding the request declares,
  // because a digest depends on bytes and not on characters.
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("texto.bin", Utf8ToWin1252(texto));
  // With -r the digest comes first on the line, so the first 64 characters are the hexadecimal
  // SHA-256. The line break that cut adds has to be removed, or it would be encoded too and change
  // the key. Base64 of those 64 characters is 88 characters long, while the 20 raw bytes of SHA-1
  // give 28. The -A option keeps the result on one line.
  const std::string comando = lote ? "openssl dgst -sha256 -r < '" + arquivo + "' | cut -c1-64 | tr -d '\\n' | openssl base64 -A"
                                   : "openssl sha1 -binary < '" + arquivo + "' | openssl base64 -A";
  std::string saida;
  EXPECT_EQ(tarvo::teste::ExecutarComando(comando, &saida), 0) << saida;
  return Trim(saida);
}

class CTA200Test : public ProvedorDSFTest {
public:
  // Runs before each test, and RespostasRuins also calls it by hand for each of its cases, so it
  // has to set up everything a case needs. Novo comes first because the settings after it are made
  // on the component C.
  void SetUp() override {
    Novo(TClasseProprio::TZUReNFSeProviderCTA200, 3550308, "", TVersaoNFSe::ve200);
    // The stand-in asks every client for a certificate, which the system never presents.
    EXPECT_FALSE(C->P().ConfigGeral().UseCertificateHTTP);
    C->P().ConfigGeral().UseCertificateHTTP = true;
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = kChaveAcessoCTA200;
    // The batch test reads the folder of saved files, so saving has to be on for its search to
    // have anything to look at.
    C->Configuracoes().WebServices().SetSalvar(true);
    // Accents are kept so that the tests can compare texts such as "Rua São João" and check how
    // they are encoded.
    C->Configuracoes().Geral().SetRetirarAcentos(false);
  }
  // The one file of the last request's form, parsed.
  const TZUReXmlNode* Arquivo() {
    // A failed EXPECT lets the function go on, and ASSERT cannot be used in a function that
    // returns a value. The empty form is therefore answered with nullptr, and callers assert on
    // the result before using it.
    const auto partes = tarvo::teste::PartesMultipart(Pedido());
    EXPECT_EQ(partes.size(), 1u);
    if (partes.empty()) return nullptr;
    // The raw bytes are kept beside the parsed tree because the XML declaration and the encoding
    // can only be checked on them.
    Conteudo = partes[0].Content;
    Documento.LoadFromXml(Conteudo);
    return Documento.Root();
  }
  // Owns the tree that Arquivo returns a pointer into. The next call of Arquivo loads another
  // document here, so nodes taken from an earlier one must not be used after it.
  TZUReXmlDocument Documento;
  std::string Conteudo;
};

TEST_F(CTA200Test, LoteNoFormularioComAChaveDoMomento) {
  NovaNotaCTA200(Notas(), "15", 2);
  Responder({RespostaCTA200("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GerarNfseResposta>\n  " + kLoteAceitoCTA200 +
                         "</GerarNfseResposta>")});
  TNFSeEmiteResponse& r = Emitir("7");
  // Stops the test if nothing was sent, since the checks that follow read the recorded request.
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Method, "POST");
  const std::string tipo = pedido.Header("Content-Type").value_or("");
  // Only the beginning of the boundary is compared, the opening quotation mark included; what
  // follows it is left open.
  EXPECT_TRUE(tipo.starts_with("multipart/form-data; boundary=\"----=_Part_3_")) << tipo;
  const TZUReXmlNode* raiz = Arquivo();
  ASSERT_NE(raiz, nullptr);
  EXPECT_TRUE(Conteudo.starts_with("<?xml version=\"1.0\" encoding=\"windows-1252\"?><RpsNfse versao=\"2.00\" Id=\"7\">"))
      << Conteudo;
  EXPECT_EQ(ObterTextoFilho(raiz, "Producao"), "1");
  const TZUReXmlNode* prestador = ObterFilho(raiz, "Prestador");
  EXPECT_EQ(ObterTextoFilho(prestador, "Cnpj"), "11.222.333/0001-81");
  EXPECT_EQ(ObterTextoFilho(prestador, "InscricaoMunicipal"), "123.456");
  EXPECT_EQ(ObterTextoFilho(prestador, "InscricaoEstadual"), "ISENTO");
  // The key is the digest of the CNPJ, the access key and the moment the request states.
  const std::string momento = ObterTextoFilho(prestador, "DataEmissao");
  ASSERT_EQ(momento.size(), 19u) << momento;
  EXPECT_EQ(momento[10], 'T');
  // The CNPJ enters the digest with its punctuation, just as the Cnpj element shows it. Digits
  // alone would give a different key.
  EXPECT_EQ(ObterTextoFilho(raiz, "ChaveSeguranca"), ChaveOpenSSLCTA200("11.222.333/0001-81" + kChaveAcessoCTA200 + momento, true));

  // Five positions whatever the note holds: the two items, then three empty ones.
  const TZUReXmlNode* rps = ObterFilho(ObterFilho(raiz, "ListaRps"), "Rps");
  ASSERT_NE(rps, nullptr);
  EXPECT_EQ(rps->Attributes().Count(), 0);
  // The expected texts also fix the number formats: quantities without decimals, prices and totals
  // with two. An empty position is still written, with "0" and "0.00" and an empty description,
  // and is not left out.
  const struct {
    const char* Grupo;
    const char* Quantidade;
    const char* Descricao;
    const char* Unitario;
    const char* Total;
  } posicoes[] = {{"Servico1", "2", "Serviço 1", "10.25", "20.50"},
                  {"Servico2", "3", "Serviço 2", "20.50", "61.50"},
                  {"Servico3", "0", "", "0.00", "0.00"},
                  {"Servico4", "0", "", "0.00", "0.00"},
                  {"Servico5", "0", "", "0.00", "0.00"}};
  for (const auto& p : posicoes) {
    SCOPED_TRACE(p.Grupo);
    const TZUReXmlNode* s = ObterFilho(rps, p.Grupo);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ObterTextoFilho(s, "QuantidadeDoItem"), p.Quantidade);
    EXPECT_EQ(ObterTextoFilho(s, "DescritivoDoItem"), p.Descricao);
    EXPECT_EQ(ObterTextoFilho(s, "ValorUnitarioDoItem"), p.Unitario);
    EXPECT_EQ(ObterTextoFilho(s, "ValorTotalDoItem"), p.Total);
  }
  // Guards the upper end: after the five positions no sixth group may follow.
  EXPECT_EQ(ObterFilho(rps, "Servico6"), nullptr);
  const TZUReXmlNode* valores = ObterFilho(rps, "Valores");
  // The sum of the positions' totals: 20.50 + 61.50.
  EXPECT_EQ(ObterTextoFilho(valores, "ValorTotalDosServicos"), "82.00");
  // No net value: no tax burden in percent, and no division by zero.
  EXPECT_EQ(ObterTextoFilho(valores, "CargaTributariaTotal"), "0.00");
  EXPECT_EQ(ObterTextoFilho(valores, "ValorCargaTributariaTotal"), "12.50");
  const TZUReXmlNode* id = ObterFilho(rps, "IdentificacaoRps");
  // This is the note's own date of issue, set in NovaNotaCTA200. It is not the moment under
  // Prestador that enters the key.
  EXPECT_EQ(ObterTextoFilho(id, "DataDeEmissao"), "2026-03-10T14:05:09");
  EXPECT_EQ(ObterTextoFilho(id, "Competencia"), "03-2026");
  EXPECT_EQ(ObterTextoFilho(id, "TipoDeTributacao"), "4");
  EXPECT_EQ(ObterTextoFilho(ObterFilho(rps, "Tomador"), "Tipo"), "1");
  EXPECT_EQ(ObterTextoFilho(ObterFilho(rps, "Endereco"), "Logradouro"), "Rua São João");
  EXPECT_EQ(ObterTextoFilho(ObterFilho(rps, "Endereco"), "TelefoneContatoTomador"), "1133330000");
  // The bytes are those of the declared encoding.
  EXPECT_NE(Conteudo.find(Utf8ToWin1252("Rua São João")), std::string::npos);

  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.NumeroNota, "901");
  EXPECT_EQ(r.CodigoVerificacao, "CV901");
  // The answer holds the link with its ampersand escaped; the response has to give it unescaped.
  EXPECT_EQ(r.Link, "https://cta.example/n?a=901&b=2");
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 3, 10, 14, 5, 9));
  ASSERT_EQ(r.Resumos.Count(), 1);
  // The answer names RPS 15, which is how the loaded note comes to be confirmed and to receive
  // number 901 and the Nfse element of the answer.
  const TNotaFiscal& nota = *Notas().Items(0);
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_EQ(nota.NFSe().Numero, "901");
  EXPECT_NE(nota.XmlNfse().find("<NumeroNFSe>901</NumeroNFSe>"), std::string::npos);
  EXPECT_EQ(r.Resumos.Items(0)->NomeArq, nota.NomeArq());

  // Joins the contents of every regular file below the "salvar" folder, subfolders included, so
  // that one search covers them all.
  const std::string salvos = [&] {
    std::string tudo;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Pasta.Path("salvar")))
      if (e.is_regular_file()) tudo += tarvo::teste::ReadTestFile(e.path().string());
    return tudo;
  }();
  // Shows first that a request really was saved. Without this, an empty folder would let the next
  // check pass without testing anything.
  EXPECT_NE(salvos.find("ChaveSeguranca"), std::string::npos);
  EXPECT_EQ(salvos.find(kChaveAcessoCTA200), std::string::npos);
}

// The layout has five positions: a note with more items is refused, never sent without the
// rest; the writer, given one, writes five and says so.
TEST_F(CTA200Test, NotaComMaisDeCincoItensRecusada) {
  // Six items is one more than the layout holds, the smallest number that has to be refused.
  NovaNotaCTA200(Notas(), "15", 6);
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_EQ(Lista(r.Erros),
            "X800|Erro de Validação: o RPS 15 tem 6 itens de serviço e o leiaute do provedor aceita no máximo 5; "
            "nenhum item é deixado de fora.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  std::string xml, alertas;
  // Calling the writer directly goes round the refusal that Emitir makes. It succeeds and reports
  // the loss only through alertas, so the refusal before sending is what keeps a shortened note
  // from going out.
  ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), xml, alertas));
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 5"), std::string::npos) << alertas;
  EXPECT_NE(xml.find("<Servico5>"), std::string::npos);
  // The sixth item is looked for by its description as well as by its group name, so it would also
  // be noticed if it had landed in another position.
  EXPECT_EQ(xml.find("Serviço 6"), std::string::npos);
  EXPECT_EQ(xml.find("<Servico6>"), std::string::npos);
}

TEST_F(CTA200Test, CancelamentoComAChaveSHA1EmProducao) {
  // In production the Producao element is expected to read "2", against the "1" of the batch test,
  // which leaves the fixture's environment as it is.
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  TZUReIniFile ini;
  // The section name has to be the one passed to LoadUrlProducao. The address stands under
  // ProRecepcionar, the key for sending batches, and the path checked below shows that the
  // cancellation is posted there too.
  ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/cta/producao") + "\n");
  C->P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
  // A cancellation first thing after start-up: posted with its body.
  Responder({RespostaCTA200("<GerarNfseResposta><numero_nfse>901</numero_nfse><serie_nfse>1</serie_nfse>"
                         "<data_nfse>10/03/2026</data_nfse><hora_nfse>15:00:01</hora_nfse>"
                         "<situacao_codigo_nfse>2</situacao_codigo_nfse><situacao_descricao_nfse>Cancelada"
                         "</situacao_descricao_nfse><link_nfse>https://cta.example/n?a=1&amp;b=2</link_nfse>"
                         "<cod_verificador_autenticidade>CV901</cod_verificador_autenticidade>"
                         "</GerarNfseResposta>")});
  TNFSeCancelaNFSeResponse& r = Cancelar("901", "", "Erro & <digitação>");
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  EXPECT_EQ(Pedido().Method, "POST");
  EXPECT_EQ(Pedido().Path, "/cta/producao");
  const TZUReXmlNode* raiz = Arquivo();
  ASSERT_NE(raiz, nullptr);
  EXPECT_EQ(raiz->Name(), "CancelaNfse");
  EXPECT_NE(Conteudo.find("<CancelaNfse versao=\"2.00\" Id=\"901\">"), std::string::npos) << Conteudo;
  EXPECT_EQ(ObterTextoFilho(raiz, "Producao"), "2");
  const std::string momento = ObterTextoFilho(ObterFilho(raiz, "Prestador"), "DataEmissao");
  // The text digested is put together as for the batch, from CNPJ, access key and moment; the
  // false selects the SHA-1 form of the key.
  EXPECT_EQ(ObterTextoFilho(raiz, "ChaveSeguranca"), ChaveOpenSSLCTA200("11.222.333/0001-81" + kChaveAcessoCTA200 + momento, false));
  const TZUReXmlNode* nfse = ObterFilho(raiz, "Nfse");
  EXPECT_EQ(ObterTextoFilho(ObterFilho(nfse, "IdentificacaoNfse"), "Numero"), "901");
  // The reason is a text of the request, whatever it holds.
  EXPECT_EQ(ObterTextoFilho(nfse, "Justificativa"), "Erro & <digitação>");

  EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.NumeroNota, "901");
  EXPECT_EQ(r.SerieNota, "1");
  // Put together from two elements, data_nfse with the day first and hora_nfse: 10/03/2026 and
  // 15:00:01 give 10 March 2026 at 15:00:01.
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 3, 10, 15, 0, 1));
  // The answer has no protocol element of its own; the authenticity code is what fills this field.
  EXPECT_EQ(r.Protocolo, "CV901");
  EXPECT_EQ(r.Situacao, "2");
  EXPECT_EQ(r.DescSituacao, "Cancelada");
  EXPECT_EQ(r.Link, "https://cta.example/n?a=1&b=2");
  // A summary is made from the answer alone, with no note loaded in the component.
  EXPECT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(Notas().Count(), 0);
}

TEST_F(CTA200Test, ConferenciasDoCancelamento) {
  // The first case lacks both number and reason and still expects one error, so the number is
  // checked first and a missing one ends the checks.
  const struct {
    const char* Numero;
    const char* Motivo;
    const char* Erros;
  } casos[] = {
      {"", "", "X108|Número da NFSe não informado.|\n"},
      {"901", "", "X110|Motivo do Cancelamento não informado.|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Erros);
    EXPECT_EQ(Lista(Cancelar(c.Numero, "", c.Motivo).Erros), c.Erros);
  }
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(CTA200Test, RespostasRuins) {
  // Erros is the text Lista makes, with the code before the first bar. Errors that the program
  // raises itself have an X code, while text taken from the server's answer has none. The Latin-1
  // case converts with Utf8ToWin1252, which gives the same bytes as ISO-8859-1 for the accented
  // letters used there.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    std::string Erros;
    std::string NumeroRps;
  } casos[] = {
      {"vazia", RespostaCTA200("  \r\n "), "X201|WebService retornou um XML vazio.|\n", ""},
      {"texto", RespostaCTA200("Chave de segurança inválida", "text/plain; charset=UTF-8"),
       "|Chave de segurança inválida|\n", ""},
      {"página", RespostaCTA200("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html"),
       "|502 Bad Gateway|\n", ""},
      {"json", TScriptedAnswer::Text(R"({"error":"unauthorized","error_description":"Acesso negado"})",
                                     "application/json", 401),
       "|Acesso negado|\n", ""},
      {"latin-1", RespostaCTA200(Utf8ToWin1252("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><GerarNfseResposta>"
                                            "<Informacoes><Rps><NumeroRPS>15</NumeroRPS><EstadoDoRPS>Rejeitado"
                                            "</EstadoDoRPS><ListadeErros>Inscrição inválida</ListadeErros></Rps>"
                                            "</Informacoes></GerarNfseResposta>"),
                              "text/xml; charset=ISO-8859-1"),
       "|Inscrição inválida|\n", "15"},
      {"sem Nfse", RespostaCTA200("<Informacoes/>"), "X203|Não foi retornado nenhuma NFSe.|\n", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Each case starts again from the setup, because the checks below read Items(0) and that has
    // to be the note added for this case.
    SetUp();
    NovaNotaCTA200(Notas(), "15", 1);
    Responder({caso.Resposta});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.NumeroRps, caso.NumeroRps);
    // Only the answer that describes an RPS carries a state, so the expected state depends on
    // whether the case names an RPS number.
    EXPECT_EQ(r.DescSituacao, caso.NumeroRps.empty() ? "" : "Rejeitado");
    // A refused note must not keep any part of the answer as its XML.
    EXPECT_EQ(Notas().Items(0)->XmlNfse(), "");
  }
}

TEST_F(CTA200Test, CodigosDoTipoDeTributacao) {
  using T = TTipoTributacaoRPS;
  // Lido differs from Valor where several values share a code, so writing and reading back is not
  // always the identity: ttTribforaMunImune is written "2" and read as ttTribnoMunIsento. A value
  // without a code is written as empty text.
  const struct {
    T Valor;
    const char* Escrito;
    T Lido;
  } casos[] = {
      {T::ttTribnoMun, "0", T::ttTribnoMun},
      {T::ttTribforaMun, "1", T::ttTribforaMun},
      {T::ttTribnoMunIsento, "2", T::ttTribnoMunIsento},
      {T::ttTribforaMunImune, "2", T::ttTribnoMunIsento},
      {T::ttTribforaMunSuspensa, "3", T::ttTribnoMunSuspensa},
      {T::ttExpServicos, "", T::ttTribnoMun},
      {T::ttSimplesNacional, "4", T::ttSimplesNacional},
      {T::ttRetidonoMun, "5", T::ttRetidonoMun},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Escrito);
    EXPECT_EQ(C->P().TipoTributacaoRPSToStr(c.Valor), c.Escrito);
    bool ok = false;
    EXPECT_EQ(C->P().StrToTipoTributacaoRPS(ok, c.Escrito), c.Lido);
    // Empty text is the one entry that must be reported as unreadable; the value returned with it
    // is the fallback ttTribnoMun.
    EXPECT_EQ(ok, *c.Escrito != '\0');
  }
}

TEST_F(CTA200Test, LeitorDizOTipoEGuardaOsNumeros) {
  // The cases differ in element names and letter case as well as in type. The second is reported
  // as txmlRPS although it yields note number 902, so a filled Numero does not tell a caller which
  // type was read.
  const struct {
    const char* Xml;
    TtpXML Tipo;
    const char* Numero;
    const char* Rps;
  } casos[] = {
      {"<Nfse><NOTA/><IdentificacaoRps><Numero>15</Numero></IdentificacaoRps><NumeroNFSe>901</NumeroNFSe>"
       "<LinkNFSe>https://cta.example/n</LinkNFSe></Nfse>",
       TtpXML::txmlNFSe, "901", "15"},
      {"<nfse><rps><nro_recibo_provisorio>16</nro_recibo_provisorio></rps><nf><numero_nfse>902</numero_nfse>"
       "</nf></nfse>",
       TtpXML::txmlRPS, "902", "16"},
      {"<Rps><IdentificacaoRps><Numero>17</Numero><DataDeEmissao>2026-03-10T10:00:00</DataDeEmissao>"
       "</IdentificacaoRps></Rps>",
       TtpXML::txmlRPS, "", "17"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Xml);
    // A new note for each case keeps values read from one document from passing as those of the
    // next.
    TNFSe n;
    TtpXML tipo{};
    std::string tratado;
    ASSERT_TRUE(C->P().LerXML(c.Xml, n, tipo, tratado));
    EXPECT_EQ(tipo, c.Tipo);
    EXPECT_EQ(n.Numero, c.Numero);
    EXPECT_EQ(n.IdentificacaoRps.Numero, c.Rps);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
