// The NFS-e step of the send cycle on an embedded database against the municipal stand-in: an
// RPS dropped in the entry folder becomes a NOTA row (12), is emitted, stored (25), archived as
// XML and PDF and printed; files that fail are set aside with their reason; emission failures
// are logged with status 21 and leave the row pending.
#include "core/support/NFSeStandIn.h"

#include "core/cycle/ProcessaNFSe.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/cycle/EnvioNotas.h"
#include "core/nfse/RotinasNFSe.h"
#include "core/persistence/DmConnect.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "support/Comando.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

std::string StatusDaHistoria(int rps) {
  std::string h;
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.exec(QString::fromStdString("SELECT L.STSCOD FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID "
                                "WHERE N.NFS_NUMERO_RPS = " + std::to_string(rps) + " ORDER BY L.SEQ"));
  while (q.next()) h += (h.empty() ? "" : " ") + q.value(0).toString().toStdString();
  return h;
}

// The files under the folder, relative to it, in name order.
std::vector<std::string> Arquivos(const std::string& pasta) {
  std::string saida;
  ExecutarComando("cd '" + pasta + "' && find . -type f | sort", &saida);
  std::vector<std::string> lista;
  for (const std::string& l : Split(saida, '\n'))
    if (!l.empty()) lista.push_back(l.substr(2));
  return lista;
}

// What isql-fb reads of the database once the program has let it go (its modules freed, as at
// the program's end).
std::string Isql(TBancoNFSe& banco, const std::string& sql) {
  delete DMNFSe;
  DMNFSe = nullptr;
  banco.Banco.Fechar();
  std::string saida;
  ExecutarComando("printf '%s' \"" + sql + "\" | isql-fb -q -user SYSDBA '" + banco.Banco.Arquivo + "' 2>&1", &saida);
  return saida;
}

std::string RespostaEmissao(const std::string& corpo) {
  return "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>7</NumeroLote>"
         "<DataRecebimento>2026-03-09T10:00:00</DataRecebimento><Protocolo>P7</Protocolo>" + corpo +
         "</EnviarLoteRpsSincronoResposta>";
}

TScriptedAnswer Emitida(const std::string& numero, const std::string& rps, const std::string& serie) {
  return nfse::teste::RespostaAbrasf2("RecepcionarLoteRpsSincrono",
                                      RespostaEmissao("<ListaNfse>" + CompNfse(numero, rps, serie) + "</ListaNfse>"));
}

TScriptedAnswer Recusada(const std::string& codigo, const std::string& mensagem) {
  return nfse::teste::RespostaAbrasf2(
      "RecepcionarLoteRpsSincrono",
      RespostaEmissao("<ListaMensagemRetorno><MensagemRetorno><Codigo>" + codigo + "</Codigo><Mensagem>" + mensagem +
                      "</Mensagem></MensagemRetorno></ListaMensagemRetorno>"));
}

TScriptedAnswer PorNumero(const std::string& numero, const std::string& rps, const std::string& serie,
                          const std::string& extra = "") {
  return RespostaNFSe("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta",
                      "<ListaNfse>" + CompNfse(numero, rps, serie, extra) + "</ListaNfse>");
}

class ProcessaNFSeTest : public ::testing::Test {
protected:
  void SetUp() override { ConfigurarNFSe(); }
  std::string Entrada(const std::string& nome, const std::string& conteudo) {
    const std::string caminho = Banco.Pasta() + "/entrada/" + nome;
    WriteTestFile(caminho, conteudo);
    return caminho;
  }
  std::string Rps(int numero, const std::string& serie = "1", const std::string& cnpj = kCnpjNFSe) {
    return RpsAbrasf2(DMNFSe->ZUReNFSeX(), numero, serie, cnpj);
  }
  TBancoNFSe Banco{"processa-nfse"};
};

TEST_F(ProcessaNFSeTest, AnRpsDroppedInTheEntryFolderIsEmittedStoredArchivedAndPrintedFuso) {
  Entrada("rps-7.xml", Rps(7));
  const std::string lixo = Entrada("lixo.XML", "isto não é XML");
  ServidorNFSe().SetAnswers({Emitida("501", "7", "1"), PorNumero("501", "7", "1")});

  // The file that is no RPS is reported after the sending, and set aside with its reason.
  const std::string erro = MensagemDeErro([] { ProcessaNFES(); });
  EXPECT_TRUE(erro.starts_with("[Erro] NFSe: erro ao carregar XML dentro do ZURE, arquivo " + lixo)) << erro;
  EXPECT_EQ(Split(erro, '\n').size(), 1u) << erro;
  EXPECT_EQ(Arquivos(Banco.Pasta() + "/entrada"), (std::vector<std::string>{"ERROS/ListaDeErros.txt", "ERROS/lixo.XML"}));
  EXPECT_NE(ReadTestFile(PastaErrosNFSe() + "ListaDeErros.txt").find("lixo.XML | NFSe: erro ao carregar XML"),
            std::string::npos);

  // The RPS went signed in a synchronous lot of its own, then the NFS-e was asked by number.
  ASSERT_EQ(ServidorNFSe().RequestCount(), 2u);
  const std::string envio = ServidorNFSe().Request(0).Body;
  EXPECT_NE(envio.find("RecepcionarLoteRpsSincronoRequest"), std::string::npos);
  EXPECT_NE(envio.find("<NumeroLote>7</NumeroLote>"), std::string::npos);
  EXPECT_NE(envio.find("SignatureValue"), std::string::npos);
  EXPECT_NE(ServidorNFSe().Request(1).Body.find("ConsultarNfseFaixaEnvio"), std::string::npos);
  EXPECT_EQ(Banco.Impressas, 1);
  EXPECT_EQ(Banco.Esperas, std::vector<unsigned>{2000});
  EXPECT_EQ(StatusDaHistoria(7), "12 25");

  // The archive: the NFS-e as UTF-8 without a byte-order mark and its PDF.
  const std::string nome = std::string("N000000007S01E") + kCnpjNFSe;
  const std::vector<std::string> arquivos = Arquivos(Banco.Pasta() + "/nfse");
  ASSERT_EQ(arquivos.size(), 2u);
  EXPECT_TRUE(arquivos[0].starts_with("arqs_homologacao/nfse_saida/pdf/2026/03/09/")) << arquivos[0];
  EXPECT_TRUE(arquivos[0].ends_with("-nfse.pdf")) << arquivos[0];
  EXPECT_EQ(arquivos[1], "arqs_homologacao/nfse_saida/xml/2026/03/09/" + nome + "-nfse.xml");
  const std::string xml = ReadTestFile(Banco.Pasta() + "/nfse/" + arquivos[1]);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.substr(0, 40);
  EXPECT_NE(xml.find("<Numero>501</Numero>"), std::string::npos);
  std::string texto;
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + Banco.Pasta() + "/nfse/" + arquivos[0] + "' -", &texto), 0);
  EXPECT_NE(texto.find("CV501"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Consultoria em sistemas"), std::string::npos) << texto;

  // The cancellation: 30, then 35 with the cancelled NFS-e and the code sent.
  ServidorNFSe().ClearRequests();
  ServidorNFSe().SetAnswers(
      {RespostaNFSe("CancelarNfse", "CancelarNfseResposta",
                    "<RetCancelamento>" + ConfirmacaoCancelamento("501") + "</RetCancelamento>"),
       PorNumero("501", "7", "1", ConfirmacaoCancelamento("501")),
       PorNumero("501", "7", "1", ConfirmacaoCancelamento("501"))});
  CancelarNFSe(7, "Servico nao prestado", 1);
  EXPECT_EQ(StatusDaHistoria(7), "12 25 30 35");
  // The rows as the database holds them.
  const std::string nota = Isql(Banco, "SELECT NUMERO, SERIE, TPAMB, MODELO, STSCOD, SITUACAO, NFS_NUMERO_NFSE, "
                                       "NPROT, NPROTCAN, CNPJ_EMITENTE, CNPJ_DESTINATARIO, EMAIL, VLNOTA, ENV_REC, "
                                       "CHAR_LENGTH(FILE_CAN) AS TAMANHO FROM NOTA; "
                                       "SELECT STSCOD, COMPLEMENTO FROM NOTALOG ORDER BY SEQ;");
  for (const char* v : {"CANCELADA", "CV501", "11222333000181", "99888777000166", "fiscal@tomadora.com.br", "95.50",
                        "12 XML Importado", "25 AUTORIZADA", "30 Solicitado o cancelamento", "35 CANCELADA"}) {
    SCOPED_TRACE(v);
    EXPECT_NE(nota.find(v), std::string::npos) << nota;
  }
  EXPECT_EQ(nota.find("<null>"), std::string::npos) << nota;
  std::vector<std::string> campos;
  for (const std::string& c : Split(nota.substr(nota.find('\n', nota.find("=====")) + 1), ' '))
    if (!Trim(c).empty() && campos.size() < 15) campos.push_back(Trim(c));
  EXPECT_EQ(campos, (std::vector<std::string>{"7", "1", "2", "999", "35", "CANCELADA", "501", "CV501", "1",
                                              kCnpjNFSe, "99888777000166", "fiscal@tomadora.com.br", "95.50", "E",
                                              campos.size() == 15 ? campos[14] : ""}))
      << nota;
  // FILE_CAN holds the NFS-e as the city answers it cancelled, confirmation included.
  ASSERT_EQ(campos.size(), 15u);
  EXPECT_GT(std::stoul(campos[14]), Utf8Length(xml));
}

TEST_F(ProcessaNFSeTest, TheImportRefusesWhatIsNotTheCompanysNewRps) {
  const struct {
    const char* Nome;
    std::string Conteudo;
    std::string Erro;  // empty: imported
    const char* Cnpj;  // of the stored row
  } casos[] = {
      {"no provider's CNPJ: the issuer's", Rps(8, "1", ""), "", kCnpjNFSe},
      {"another company's", Rps(9, "1", "99888777000166"), " não pertece à empresa", nullptr},
      {"stored already", Rps(8, "1"), "RPS Número 8 já está na base de dados do Tarvo!", kCnpjNFSe},
      {"the same number in another series", Rps(8, "2"), "", kCnpjNFSe},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    const std::string arquivo = Entrada("rps.xml", caso.Conteudo);
    const std::string erro = MensagemDeErro([&] { ImportarRPS(arquivo); });
    if (caso.Erro.empty()) {
      EXPECT_EQ(erro, "");
      EXPECT_FALSE(fs::exists(arquivo));
    } else {
      EXPECT_NE(erro.find(caso.Erro), std::string::npos) << erro;
      EXPECT_TRUE(fs::exists(arquivo));
    }
  }
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA"), "2");
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA WHERE CNPJ_EMITENTE = '" + std::string(kCnpjNFSe) +
                     "' AND STSCOD = 12 AND SITUACAO = 'PENDENTE' AND FILE_REC IS NOT NULL"),
            "2");
  EXPECT_EQ(MensagemDeErro([] { ImportarRPS("/nao/existe.xml"); }), "Arquivo /nao/existe.xml não localizado!");
}

TEST_F(ProcessaNFSeTest, ADuplicateIsSetAsideAndARefusedEmissionStaysPendingWithoutLog) {
  ImportarRPS(Entrada("a.xml", Rps(7)));
  Entrada("b.xml", Rps(7));
  ServidorNFSe().SetAnswers({Recusada("E160", "Inscricao municipal nao confere")});
  const std::string erro = MensagemDeErro([] { ProcessaNFES(); });
  EXPECT_EQ(erro, "[Erro] RPS Número 7 já está na base de dados do Tarvo!");
  EXPECT_EQ(Arquivos(Banco.Pasta() + "/entrada"), (std::vector<std::string>{"ERROS/ListaDeErros.txt", "ERROS/b.xml"}));
  EXPECT_EQ(ServidorNFSe().RequestCount(), 1u);
  EXPECT_EQ(StatusDaHistoria(7), "12");
  EXPECT_EQ(TextoSQL("SELECT SITUACAO FROM NOTA"), "PENDENTE");
  EXPECT_EQ(Banco.Impressas, 0);

  // With nothing pending nothing is sent and nothing is shown.
  ExecutarSQL("UPDATE NOTA SET SITUACAO = 'AUTORIZADA'");
  ServidorNFSe().ClearRequests();
  std::vector<std::string> avisos;
  DefinirAvisoDoCiclo([&](const std::string& t) { avisos.push_back(t); });
  EXPECT_EQ(MensagemDeErro([] { ProcessaNFES(); }), "");
  DefinirAvisoDoCiclo(nullptr);
  EXPECT_EQ(ServidorNFSe().RequestCount(), 0u);
  EXPECT_TRUE(avisos.empty());
}

TEST_F(ProcessaNFSeTest, EmissionFailuresAreLoggedTogetherAndTheRowsStayPending) {
  ImportarRPS(Entrada("a.xml", Rps(7)));
  ImportarRPS(Entrada("b.xml", Rps(8)));
  // The component's calls fail where they start: the first with the city's text of a lot that
  // fails its check.
  int chamadas = 0;
  DMNFSe->ZUReNFSeX().SetOnStatusChange([&chamadas](TZUReDFe&) {
    throw EZUReException(++chamadas == 1 ? "Falha na validação dos dados do lote" : "janela indisponível");
  });
  std::vector<std::string> avisos;
  DefinirAvisoDoCiclo([&](const std::string& t) { avisos.push_back(t); });
  EXPECT_EQ(MensagemDeErro([] { EnviaLoteNFSe(); }), "");
  DefinirAvisoDoCiclo(nullptr);
  EXPECT_EQ(StatusDaHistoria(7), "12 21");
  EXPECT_EQ(StatusDaHistoria(8), "12 21");
  auto complemento = [](int rps) {
    return TextoSQL("SELECT L.COMPLEMENTO FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID WHERE N.NFS_NUMERO_RPS = " +
                    std::to_string(rps) + " AND L.STSCOD = 21");
  };
  EXPECT_TRUE(complemento(7).starts_with("[EnviaLoteNFSe-001] RPS 7 -> ")) << complemento(7);
  // The second entry holds the lines of both (up to the entry's 200 characters).
  EXPECT_TRUE(complemento(8).starts_with("[EnviaLoteNFSe-001] RPS 7 -> ")) << complemento(8);
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA WHERE SITUACAO = 'PENDENTE'"), "2");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_TRUE(avisos[0].starts_with("NFSe: \r[EnviaLoteNFSe-001] RPS 7 -> ")) << avisos[0];
  EXPECT_NE(avisos[0].find("\n[EnviaLoteNFSe-002] RPS \r\njanela indisponível\n"), std::string::npos) << avisos[0];
  EXPECT_NE(avisos[0].find("\n..: EnviaLoteNFSe-003 :..\n[EnviaLoteNFSe-001] RPS 8 -> janela indisponível"),
            std::string::npos)
      << avisos[0];
  EXPECT_EQ(ServidorNFSe().RequestCount(), 0u);
}

// The city whose NFS-e is known only after a pause and consultations by RPS and by number: up
// to three rounds while no situation of 3 or more comes back, each followed by its pause, all
// through the module's waits.
TEST(ProcessaNFSeSantos, TheFixedPausesAndTheConsultationRounds) {
  TBancoNFSe banco("processa-nfse-santos", kCidadeSantos);
  ConfigurarNFSe();
  const std::string arquivo = banco.Pasta() + "/entrada/rps.xml";
  WriteTestFile(arquivo, RpsAbrasf2(DMNFSe->ZUReNFSeX(), 7, "1"));
  ImportarRPS(arquivo);
  const TScriptedAnswer porRps =
      RespostaNFSe("ConsultarNfsePorRps", "ConsultarNfseRpsResposta", CompNfse("501", "7", "1"));
  ServidorNFSe().SetAnswers({Emitida("501", "7", "1"), porRps, PorNumero("501", "7", "1"), porRps,
                             PorNumero("501", "7", "1"), porRps, PorNumero("501", "7", "1"),
                             PorNumero("501", "7", "1")});
  EXPECT_EQ(MensagemDeErro([] { EnviaLoteNFSe(); }), "");
  EXPECT_EQ(banco.Esperas, (std::vector<unsigned>{4000, 2000, 2000, 2000, 2000}));
  std::vector<std::string> pedidos;
  for (const auto& r : ServidorNFSe().Requests())
    pedidos.push_back(r.Body.find("ConsultarNfseRpsEnvio") != std::string::npos    ? "rps"
                      : r.Body.find("ConsultarNfseFaixaEnvio") != std::string::npos ? "numero"
                                                                                    : "envio");
  EXPECT_EQ(pedidos, (std::vector<std::string>{"envio", "rps", "numero", "rps", "numero", "rps", "numero", "numero"}));
  EXPECT_EQ(StatusDaHistoria(7), "12 25");
  // The city's copy is stored in the configured environment's row, not in a new one.
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA"), "1");
  EXPECT_EQ(TextoSQL("SELECT NFS_NUMERO_NFSE FROM NOTA WHERE TPAMB = 2"), "501");
}

// The national standard's road: the DPS dropped in the entry folder is emitted, stored by its
// access key (which the API consults and cancels by, as it offers no consultation by number)
// and cancelled by an event.
TEST(ProcessaNFSeNacional, ADpsIsEmittedStoredByItsKeyAndCancelledByAnEventFuso) {
  TBancoNFSe banco("processa-nfse-nacional", kCidadeNacional);
  ConfigurarNFSe();
  WriteTestFile(banco.Pasta() + "/entrada/dps-7.xml", DpsNacional(DMNFSe->ZUReNFSeX(), 7, "1"));
  ServidorNFSe().SetAnswers({EmitidaNacional(7), PorChaveNacional(7)});
  ASSERT_EQ(MensagemDeErro([] { ProcessaNFES(); }), "");
  EXPECT_EQ(Arquivos(banco.Pasta() + "/entrada"), std::vector<std::string>{});
  auto pedidos = [] {
    std::vector<std::string> p;
    for (const auto& r : ServidorNFSe().Requests()) p.push_back(r.Method + " " + r.Path);
    return p;
  };
  const std::string porChave = std::string("GET /nfse/nfse/") + kChaveNacional;
  EXPECT_EQ(pedidos(), (std::vector<std::string>{"POST /nfse/nfse", porChave}));
  EXPECT_EQ(StatusDaHistoria(7), "12 25");
  EXPECT_EQ(banco.Impressas, 1);
  EXPECT_EQ(TextoSQL("SELECT CHNFE FROM NOTA"), kChaveNacional);
  EXPECT_EQ(TextoSQL("SELECT NFS_NUMERO_NFSE FROM NOTA"), kNumeroNacional);

  // The archive: the NFS-e as UTF-8 without a byte-order mark, and its PDF.
  const std::vector<std::string> arquivos = Arquivos(banco.Pasta() + "/nfse");
  ASSERT_EQ(arquivos.size(), 2u);
  EXPECT_TRUE(arquivos[0].starts_with("arqs_homologacao/nfse_saida/pdf/2026/03/10/")) << arquivos[0];
  EXPECT_EQ(arquivos[1], std::string("arqs_homologacao/nfse_saida/xml/2026/03/10/N000000007S01E") + kCnpjNFSe +
                             "-nfse.xml");
  const std::string xml = ReadTestFile(banco.Pasta() + "/nfse/" + arquivos[1]);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.substr(0, 40);
  EXPECT_NE(xml.find(std::string("<nNFSe>") + kNumeroNacional + "</nNFSe>"), std::string::npos);
  std::string texto;
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + banco.Pasta() + "/nfse/" + arquivos[0] + "' -", &texto), 0);
  EXPECT_NE(texto.find("Desenvolvimento de sistemas"), std::string::npos) << texto;

  // Consulted again, the NFS-e goes by its stored key alone.
  ServidorNFSe().ClearRequests();
  ServidorNFSe().SetAnswers({PorChaveNacional(7)});
  ASSERT_EQ(MensagemDeErro([] { ConsultaNFSe(7, 1); }), "");
  EXPECT_EQ(pedidos(), std::vector<std::string>{porChave});
  EXPECT_EQ(StatusDaHistoria(7), "12 25 25");

  // The cancellation is the cancellation event of the key; the event is what FILE_CAN keeps.
  ServidorNFSe().ClearRequests();
  ServidorNFSe().SetAnswers({CanceladaNacional()});
  CancelarNFSe(7, "Servico nao prestado ao tomador", 1);
  EXPECT_EQ(pedidos(), std::vector<std::string>{std::string("POST /nfse/nfse/") + kChaveNacional + "/eventos"});
  // The request's time is now, with the state's offset, whatever the machine's zone.
  const std::string corpo = banco.Pasta() + "/evento.json";
  WriteTestFile(corpo, ServidorNFSe().Request(0).Body);
  std::string instante;
  ASSERT_EQ(ExecutarComando("date -d \"$(jq -r .pedidoRegistroEventoXmlGZipB64 '" + corpo +
                                "' | base64 -d | gunzip | sed 's/.*<dhEvento>\\([^<]*\\)<.*/\\1/')\" +%s",
                            &instante),
            0)
      << instante;
  EXPECT_LT(std::llabs(std::stoll(instante) - static_cast<long long>(std::time(nullptr))), 600) << instante;
  EXPECT_EQ(StatusDaHistoria(7), "12 25 25 30 35");
  EXPECT_EQ(TextoSQL("SELECT FILE_CAN FROM NOTA"), EventoCancelamentoNacional());

  const std::string nota = Isql(banco, "SELECT STSCOD, SITUACAO, NFS_NUMERO_NFSE, NPROTCAN, CHNFE FROM NOTA; "
                                       "SELECT STSCOD, COMPLEMENTO FROM NOTALOG ORDER BY SEQ;");
  std::vector<std::string> campos;
  for (const std::string& c : Split(nota.substr(nota.find('\n', nota.find("=====")) + 1), ' '))
    if (!Trim(c).empty() && campos.size() < 5) campos.push_back(Trim(c));
  EXPECT_EQ(campos, (std::vector<std::string>{"35", "CANCELADA", kNumeroNacional, "1", kChaveNacional})) << nota;
  for (const char* v : {"12 XML Importado", "25 AUTORIZADA", "30 Solicitado o cancelamento", "35 CANCELADA"}) {
    SCOPED_TRACE(v);
    EXPECT_NE(nota.find(v), std::string::npos) << nota;
  }
}

// With no printer on the machine the DANFSe's PDF is the print-out: the NFS-e is authorised and
// archived with it, nothing is handed to a printer and the step reports no error.
TEST(ProcessaNFSeNacional, WithoutAPrinterTheDanfsePdfIsThePrintOutAndNoError) {
  TBancoNFSe banco("processa-nfse-sem-impressora", kCidadeNacional);
  banco.ComImpressora = false;
  ConfigurarNFSe();
  WriteTestFile(banco.Pasta() + "/entrada/dps-8.xml", DpsNacional(DMNFSe->ZUReNFSeX(), 8, "1"));
  ServidorNFSe().SetAnswers({EmitidaNacional(8), PorChaveNacional(8)});
  EXPECT_EQ(MensagemDeErro([] { ProcessaNFES(); }), "");
  EXPECT_EQ(StatusDaHistoria(8), "12 25");
  EXPECT_EQ(banco.Impressas, 0);
  const std::vector<std::string> arquivos = Arquivos(banco.Pasta() + "/nfse");
  ASSERT_EQ(arquivos.size(), 2u);
  std::string texto;
  ASSERT_EQ(ExecutarComando("pdftotext -layout '" + banco.Pasta() + "/nfse/" + arquivos[0] + "' -", &texto), 0);
  EXPECT_NE(texto.find(kChaveNacional), std::string::npos) << texto;
}

}  // namespace
}  // namespace tarvo::teste
