#pragma once

// The cycle's road against the stand-in authority, for the tests that kill, restart or crowd it
// (tests/core/cycle): the program's settings, the notes the ERP drops and what must hold of
// them afterwards.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/cycle/CicloEnvio.h"
#include "core/cycle/EnvioNotas.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "core/support/AmbienteTeste.h"
#include "core/support/AutoridadeStandIn.h"
#include "core/support/ComponenteStandIn.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo {
namespace ciclo_teste {

namespace fs = std::filesystem;
using tarvo::nfe::NotaFiscal;
using tarvo::nfe::RegistrarConversoesNFe;
using tarvo::nfe::TRAVuZEv;
using tarvo::nfe::teste::AdicionarNotaStandIn;

inline const std::string kIni = "[WebService]\nUF=SP\nAmbiente=2\n[Geral]\nTempo=3600\n";

inline void ConfigurarPrograma(const std::string& pasta) {
  Emitente.CNPJCPF = ::tarvo::teste::TTestCertificates::IcpCnpj;
  Emitente.HomologacaoEntrada = pasta + "/entrada/";
  Emitente.HomologacaoRetorno = pasta + "/retorno/";
  ExecutaAoEnviar = TExecutaAoEnviar();
  // No print-out in this program: printing is logged and changes nothing of the road.
  DefinirImpressaoDANFE(nullptr);
  LiberarChamadas();
}

// The fixture of the cycle's road tests: a database (through the tests' server when there is
// one), the stand-in authority, the ERP's entry folder, and what the database, the return
// folder and the archive hold of each note.
class CicloTesteBase : public ::testing::Test {
protected:
  void SetUp() override {
    RegistrarConversoesNFe();
    banco = std::make_unique<::tarvo::teste::TBancoTeste>("ciclo-morte", kIni, ::tarvo::teste::TGravacoes::Forcadas);
    Abrir();
    fs::create_directories(Emitente.HomologacaoEntrada);
  }
  void TearDown() override {
    ciclo.reset();
    banco.reset();
    LiberarChamadas();
  }
  void Abrir() {
    ConfigurarPrograma(banco->Pasta);
    ::tarvo::teste::ApontarParaStandIn(dmNfe->RAVuZEv(), pasta, autoridade.Servidor(), 30000);
  }

  // The ERP's file of a note, written elsewhere and moved in whole, as written a while ago.
  void Largar(int numero) {
    TRAVuZEv& c = dmNfe->RAVuZEv();
    c.NotasFiscais().Clear();
    NotaFiscal* n = AdicionarNotaStandIn(c, numero);
    const TDateTime agora = Now();
    n->NFe().Ide.dEmi =
        agora + (TimeZoneParaMinutos(GetUTC("SP", agora)) - TimeZoneParaMinutos(TimeZoneDoSistema(agora))) / 1440.0;
    n->GerarXML();
    const std::string temporario = pasta.Path("nota.tmp");
    ::tarvo::teste::WriteTestFile(temporario, n->XMLOriginal());
    fs::last_write_time(temporario, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    fs::rename(temporario, Emitente.HomologacaoEntrada + "nota" + std::to_string(numero) + ".xml");
    c.NotasFiscais().Clear();
  }
  // The ERP's files of quantidade notes numbered from primeira on; their numbers.
  std::vector<int> LargarSeguidas(int primeira, int quantidade) {
    std::vector<int> largadas;
    for (int i = 0; i < quantidade; ++i) {
      largadas.push_back(primeira + i);
      Largar(largadas.back());
    }
    return largadas;
  }

  struct TNotaGuardada {
    std::string Chave, NProt, FileXml, Retorno, Historia;
    int Linhas = 0, Status = 0;
    bool ComReserva = false;  // still holds the room it was stored with
  };
  // The notes of the database by number, with what the ERP and the archive hold of each.
  std::map<int, TNotaGuardada> Guardadas() {
    std::map<int, TNotaGuardada> r;
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    ExecutarOuErro(q, "SELECT N.NUMERO, N.CHNFE, N.NPROT, N.FILE_XML, (SELECT FIRST 1 L.STSCOD FROM NOTALOG L WHERE "
                      "L.NOTA_ID = N.ID ORDER BY L.SEQ DESC), N.GUARDA_DOC_ERRO FROM NOTA N");
    while (q.next()) {
      TNotaGuardada& g = r[q.value(0).toInt()];
      ++g.Linhas;
      g.Chave = DeQString(q.value(1).toString());
      g.NProt = DeQString(q.value(2).toString());
      g.FileXml = DeQString(q.value(3).toString());
      g.Status = q.value(4).toInt();
      g.ComReserva = q.value(5) == ValorDaReservaDaNota();
    }
    q.finish();
    for (auto& [numero, g] : r) {
      g.Retorno = ::tarvo::teste::ReadFile(Emitente.HomologacaoRetorno + "2_" + Emitente.CNPJCPF + "_1_" +
                                           std::to_string(numero) + ".RET");
      g.Historia = ::tarvo::teste::HistoriaNota(g.Chave);
    }
    return r;
  }
  static int Contar(const std::string& historia, const std::string& status) {
    int n = 0;
    for (const std::string& s : Split(historia, ' ')) n += s == status;
    return n;
  }
  std::string Arquivada(const std::string& chave) {
    for (const auto& e : fs::recursive_directory_iterator(Geral.PathAplicativo))
      if (e.path().filename() == chave + "-nfe.xml") return ::tarvo::teste::ReadFile(e.path().string());
    return "";
  }

  // What must hold after every restart: each note once, what is authorised is the authority's,
  // the ERP's line says the last status, and no file went unstored.
  void ConferirDepoisDoReinicio(const std::vector<int>& largadas) {
    EntregarRetornosPendentes();
    const auto guardadas = Guardadas();
    const auto autorizadas = autoridade.Autorizadas();
    for (int numero : largadas) {
      SCOPED_TRACE("note " + std::to_string(numero));
      const auto g = guardadas.find(numero);
      if (g == guardadas.end()) {
        EXPECT_TRUE(fs::exists(Emitente.HomologacaoEntrada + "nota" + std::to_string(numero) + ".xml"));
        continue;
      }
      EXPECT_EQ(g->second.Linhas, 1);
      // The room a new row is stored with never outlives the transaction that stores it.
      EXPECT_FALSE(g->second.ComReserva);
      ASSERT_EQ(g->second.Retorno.size(), 122u) << g->second.Historia;
      EXPECT_EQ(g->second.Retorno.substr(118, 2), IntToStrZero(g->second.Status, 2)) << g->second.Historia;
      EXPECT_LE(Contar(g->second.Historia, "25"), 1) << g->second.Historia;
      if (g->second.NProt.empty()) continue;
      const auto a = autorizadas.find(g->second.Chave);
      ASSERT_NE(a, autorizadas.end());
      EXPECT_EQ(a->second.nProt, g->second.NProt);
      EXPECT_NE(g->second.Retorno.find(g->second.NProt), std::string::npos);
      EXPECT_EQ(Arquivada(g->second.Chave), g->second.FileXml);
    }
    EXPECT_EQ(autoridade.Duplicadas(), 0);
    EXPECT_FALSE(fs::exists(Emitente.HomologacaoEntrada + "ERROS"));
  }

  // At the end of a run: each note dropped stored once, authorised once in its history, and
  // nothing left in the entry folder.
  void ConferirTodasAutorizadas(const std::vector<int>& largadas) {
    ConferirDepoisDoReinicio(largadas);
    const auto guardadas = Guardadas();
    EXPECT_EQ(guardadas.size(), largadas.size());
    for (const auto& [numero, g] : guardadas) {
      SCOPED_TRACE("note " + std::to_string(numero));
      EXPECT_EQ(g.Status, 25) << g.Historia;
      EXPECT_EQ(Contar(g.Historia, "25"), 1) << g.Historia;
    }
    std::size_t restantes = 0;
    for (const auto& e : fs::directory_iterator(Emitente.HomologacaoEntrada)) restantes += e.is_regular_file();
    EXPECT_EQ(restantes, 0u);
  }

  ::tarvo::teste::TAutoridadeStandIn autoridade;
  ::tarvo::teste::TTempFolder pasta;
  std::unique_ptr<::tarvo::teste::TBancoTeste> banco;
  std::unique_ptr<TCicloEnvio> ciclo;
};


}  // namespace ciclo_teste
}  // namespace tarvo
