// The MDF-e from the ERP against the stand-in authority of the transport documents, on a database
// made for the test: the manifest file of the entry folder stored, authorised and returned, the
// trip closed by a request file, and what a refusal, a cancellation, a driver and an NF-e leave in the
// row, its history and its return line.
#include "core/cycle/ManifestoMDFe.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/cycle/Cancelamento.h"
#include "core/cycle/ResumoCiclo.h"
#include "core/datamodules/DMMDFe.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/MDFeStandIn.h"

namespace tarvo::teste {
namespace {

namespace fs = std::filesystem;

class ManifestoMDFeTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string emitente = TTestCertificates::IcpCnpj;
    banco = std::make_unique<TBancoTeste>("manifesto-mdfe",
                                          "[WebService]\nAmbiente=1\nUF=SP\n[Emitente]\nCNPJ=" + emitente + "\n");
    Emitente.CNPJCPF = emitente;
    Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
    Emitente.HomologacaoEntrada = banco->Pasta + "/entrada/";
    Geral.Envio_por_usuario = false;
    fs::create_directories(Emitente.HomologacaoEntrada);
    modulo = std::make_unique<TDMMDFe>();
    DMMDFe = modulo.get();
    DMMDFe->DataModuleCreate();
    Geral.PathAplicativo = banco->Pasta + "/arqs_homologacao";
    DMMDFe->Impressao.PathPDF = banco->Pasta + "/pdf";
    mdfe::teste::ApontarMDFeParaStandIn(DMMDFe->ZUReMDFe(), banco->Pasta, AutoridadeDeTransporte());
    chaveCTe = CTeAutorizadoPelaAutoridade(++numeroCTe);
  }
  void TearDown() override {
    modulo.reset();
    DMMDFe = nullptr;
    banco.reset();
  }

  // The manifest file the ERP writes into the entry folder, carrying the CT-e given.
  static std::string Entrada(const std::string& nome, int nMDF, const std::string& cte) {
    return EscreverManifestoDeEntrada(Emitente.HomologacaoEntrada + nome, nMDF, cte);
  }
  std::string Pedido(const std::string& nome, const std::string& linha) {
    const std::string arquivo = Emitente.HomologacaoEntrada + nome;
    WriteTestFile(arquivo, linha + "\r\n");
    return arquivo;
  }
  static std::string Coluna(const std::string& coluna, int numero) {
    const QVariant v = ValorSQL("SELECT " + coluna + " FROM NOTA WHERE MODELO = 58 AND NUMERO = " + std::to_string(numero));
    return v.isNull() ? "<null>" : v.toString().toStdString();
  }
  static std::string Historico(int numero) {
    std::string h;
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.exec(QString::fromStdString("SELECT L.STSCOD FROM NOTALOG L JOIN NOTA N ON N.ID = L.NOTA_ID WHERE N.MODELO = 58 "
                                  "AND N.NUMERO = " + std::to_string(numero) + " ORDER BY L.SEQ"));
    while (q.next()) h += (h.empty() ? "" : " ") + q.value(0).toString().toStdString();
    return h;
  }
  // The return line of the manifest of that number (TPAMB_CNPJ_SERIE_NUMERO_58.RET).
  std::string Retorno(int numero) const {
    return ReadFile(banco->Pasta + "/retorno/2_" + std::string(TTestCertificates::IcpCnpj) + "_1_" +
                    std::to_string(numero) + "_58.RET");
  }
  static std::string Erros() {
    const std::string lista = Emitente.HomologacaoEntrada + "ERROS/ListaDeErros.txt";
    return fs::exists(lista) ? ReadFile(lista) : std::string();
  }

  std::unique_ptr<TBancoTeste> banco;
  std::unique_ptr<TDMMDFe> modulo;
  std::string chaveCTe;
  static inline int numeroCTe = 7000;
};

TEST_F(ManifestoMDFeTest, EntryFileIsAuthorisedAndReturnedAndTheTripIsClosedByARequestFile) {
  const std::string arquivo = Entrada("321.mdfe", 321, chaveCTe);
  LoadMDFeDir();
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_EQ(Erros(), "");
  const std::string chave = Coluna("CHNFE", 321);
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(Coluna("SITUACAO", 321), "AUTORIZADA");
  EXPECT_EQ(Coluna("CSTAT", 321), "100");
  EXPECT_EQ(Coluna("ENV_REC", 321), "E");
  EXPECT_EQ(Coluna("RAZAO_DESTINATARIO", 321), "RJ");
  EXPECT_EQ(Historico(321), "10 25");
  const std::string nProt = Coluna("NPROT", 321);
  EXPECT_EQ(nProt.substr(0, 4), "9352");
  const std::string proc = Coluna("FILE_XML", 321);
  EXPECT_NE(proc.find("<mdfeProc"), std::string::npos);
  EXPECT_NE(proc.find("<chCTe>" + chaveCTe + "</chCTe>"), std::string::npos);
  std::string saida;
  EXPECT_TRUE(mdfe::teste::XmllintValida(proc, "procMDFe_v3.00.xsd", &saida)) << saida;
  std::string linha = Retorno(321);
  EXPECT_EQ(linha.substr(27, 44), chave);
  EXPECT_EQ(Trim(linha.substr(71, 25)), nProt);
  EXPECT_EQ(linha.substr(118, 2), "25");
  EXPECT_TRUE(fs::exists(banco->Pasta + "/pdf/" + chave + "-mdfe.pdf"));
  auto lista = ListarMDFe(2);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].Estado, TEstadoMDFe::emAberto);
  EXPECT_EQ(lista[0].ValorCarga, Currency::FromString("15000.50"));

  // Closed where the trip ends.
  const std::string enc = Pedido("321.ENC", chave + "|33|3304557|2026-12-02");
  LoadMDFeDir();
  EXPECT_FALSE(fs::exists(enc));
  EXPECT_EQ(Erros(), "");
  EXPECT_EQ(Coluna("SITUACAO", 321), "ENCERRADA");
  EXPECT_EQ(Historico(321), "10 25 36");
  const std::string nProtEnc = Coluna("NPROTENC", 321);
  EXPECT_EQ(nProtEnc.size(), 15u);
  EXPECT_NE(nProtEnc, nProt);
  const std::string evento = Coluna("FILE_ENC", 321);
  EXPECT_NE(evento.find("<procEventoMDFe"), std::string::npos);
  EXPECT_NE(evento.find("<dtEnc>2026-12-02</dtEnc>"), std::string::npos);
  linha = Retorno(321);
  EXPECT_EQ(Trim(linha.substr(71, 25)), nProtEnc);
  EXPECT_EQ(linha.substr(118, 2), "36");
  EXPECT_EQ(ListarMDFe(2)[0].Estado, TEstadoMDFe::emEncerrado);

  // Closed, it can be neither closed again nor cancelled: both requests are set aside.
  Pedido("322.ENC", chave + "|33|3304557");
  Pedido("321.CAN", chave + "|Viagem cancelada pelo cliente");
  LoadMDFeDir();
  LoadCanDir();
  const std::string erros = Erros();
  EXPECT_NE(erros.find("MDF-e já encerrado"), std::string::npos) << erros;
  EXPECT_EQ(Historico(321), "10 25 36");
  EXPECT_EQ(Coluna("NPROTCAN", 321), "<null>");
}

TEST_F(ManifestoMDFeTest, RefusalsStayInTheHistoryAndTheFilesOfAnotherIssuerAreSetAside) {
  // The issued manifests' folder: one signed and then refused leaves nothing there.
  const std::string emitidos = banco->Pasta + "/emitidos";
  DMMDFe->ZUReMDFe().Configuracoes().Arquivos().SetPathMDFe(emitidos);
  // A CT-e the authority never authorised: stored and refused, with the code in its return.
  Entrada("400.mdfe", 400, mdfe::teste::kChaveCTe);
  IniciarResumoDoCiclo();
  LoadMDFeDir();
  // The cycle's counts and its list of problems have the manifest.
  EXPECT_EQ(ResumoDoCiclo().Contagens(),
            "lidas 1, assinadas 1, enviadas 1, autorizadas 0, rejeitadas 1, arquivos recusados 0");
  ASSERT_EQ(ResumoDoCiclo().Problemas.size(), 1u);
  EXPECT_EQ(ResumoDoCiclo().Problemas[0].rfind("MDF-e " + Coluna("CHNFE", 400) + " rejeitado: 671 - Rejeição: CT-e", 0),
            0u)
      << ResumoDoCiclo().Problemas[0];
  EXPECT_EQ(Coluna("CSTAT", 400), "671");
  EXPECT_EQ(Coluna("NPROT", 400), "<null>");
  EXPECT_EQ(Historico(400), "10 21");
  EXPECT_EQ(Retorno(400).substr(118, 2), "21");
  EXPECT_EQ(ListarMDFe(2)[0].Estado, TEstadoMDFe::emRejeitado);
  std::vector<std::string> deixados;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(emitidos, ec))
    if (e.is_regular_file()) deixados.push_back(e.path().string());
  EXPECT_EQ(deixados, std::vector<std::string>{});

  // The ERP sends it again with the CT-e authorised: the same row is authorised.
  Entrada("400.mdfe", 400, chaveCTe);
  IniciarResumoDoCiclo();
  LoadMDFeDir();
  EXPECT_EQ(ResumoDoCiclo().Contagens(),
            "lidas 1, assinadas 1, enviadas 1, autorizadas 1, rejeitadas 0, arquivos recusados 0");
  EXPECT_TRUE(ResumoDoCiclo().Problemas.empty());
  EXPECT_EQ(Coluna("CSTAT", 400), "100");
  EXPECT_EQ(Historico(400), "10 21 10 25");
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA WHERE MODELO = 58"), "1");

  // Another issuer's manifest is stored nowhere.
  mdfe::TMDFe outro = mdfe::teste::Rodoviario();
  outro.emit.CNPJCPF = mdfe::teste::kCNPJEmitente;
  outro.ide.nMDF = 401;
  WriteTestFile(Emitente.HomologacaoEntrada + "401.mdfe", mdfe::teste::Escrever(outro));
  IniciarResumoDoCiclo();
  LoadMDFeDir();
  EXPECT_EQ(ResumoDoCiclo().Contagens(),
            "lidas 1, assinadas 0, enviadas 0, autorizadas 0, rejeitadas 0, arquivos recusados 1");
  EXPECT_NE(Erros().find("de outro emitente"), std::string::npos) << Erros();
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA WHERE MODELO = 58"), "1");
  // The NF-e send never takes a manifest.
  EXPECT_EQ(TextoSQL("SELECT COUNT(*) FROM NOTA WHERE MODELO = 58 AND NREC IS NOT NULL"), "0");
}

TEST_F(ManifestoMDFeTest, ADriverAndAnNFeAreIncludedAndTheManifestCancelledByARequestFile) {
  Entrada("500.mdfe", 500, chaveCTe);
  LoadMDFeDir();
  const std::string chave = Coluna("CHNFE", 500);
  ASSERT_EQ(Coluna("SITUACAO", 500), "AUTORIZADA");
  IncluirCondutorMDFe(chave, "111.444.777-35", "MARIA SOUZA");
  EXPECT_EQ(Historico(500), "10 25 38");
  EXPECT_EQ(TextoSQL("SELECT COMPLEMENTO FROM NOTALOG WHERE STSCOD = 38"), "Condutor 11144477735 MARIA SOUZA");
  EXPECT_EQ(Coluna("SITUACAO", 500), "AUTORIZADA");
  // An NF-e included by a request file; one whose key is not an NF-e's is set aside.
  Pedido("500a.DFE", chave + "|3550308|SAO PAULO|3304557|RIO DE JANEIRO|" + mdfe::teste::kChaveCTe);
  Pedido("500b.DFE", chave + "|3550308|SAO PAULO|3304557|RIO DE JANEIRO|" + mdfe::teste::kChaveNFe);
  LoadMDFeDir();
  EXPECT_NE(Erros().find("Chave de NF-e inválida"), std::string::npos) << Erros();
  EXPECT_EQ(Historico(500), "10 25 38 38");
  EXPECT_EQ(TextoSQL("SELECT FIRST 1 COMPLEMENTO FROM NOTALOG WHERE STSCOD = 38 ORDER BY SEQ DESC"),
            "NF-e " + mdfe::teste::kChaveNFe);
  EXPECT_THROW(CancelarMDFe(chave, "curta"), ERecusaPedido);
  // A municipality of another state is refused before anything is sent.
  EXPECT_THROW(EncerrarMDFe(chave, 35, 3304557), ERecusaPedido);
  EXPECT_EQ(Historico(500), "10 25 38 38");

  const std::string errosAntes = Erros();
  Pedido("500.CAN", chave + "|Viagem cancelada pelo cliente");
  LoadCanDir();
  EXPECT_EQ(Erros(), errosAntes);
  EXPECT_EQ(Coluna("SITUACAO", 500), "CANCELADA");
  EXPECT_EQ(Coluna("CSTAT", 500), "101");
  EXPECT_NE(Coluna("FILE_CAN", 500).find("<tpEvento>110111</tpEvento>"), std::string::npos);
  EXPECT_EQ(Historico(500), "10 25 38 38 35");
  EXPECT_EQ(Retorno(500).substr(118, 2), "35");
  EXPECT_EQ(ListarMDFe(2)[0].Estado, TEstadoMDFe::emCancelado);
  EXPECT_THROW(EncerrarMDFe(chave, 33, 3304557), ERecusaPedido);
}

}  // namespace
}  // namespace tarvo::teste
