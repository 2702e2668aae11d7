#include "nfe/services/NFeEnvEvento.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/EventoNFeTestSupport.h"
#include "nfe/services/NFeWebServiceTestSupport.h"
#include "nfe/services/WebServicesNFe.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using namespace tarvo::teste;
using enum TZUReTipoEvento;

namespace {

TStandInServer& ServidorEnvEvento() {
  static TStandInServer ws;
  return ws;
}

void Responder(const std::string& ret) {
  ServidorEnvEvento().SetAnswers({TScriptedAnswer::Soap(EnvelopeRespostaNFe("NFeRecepcaoEvento4", ret))});
}

std::string EnvEventoRecebido(std::size_t i = 0) { return EnvEventoDoPedido(ServidorEnvEvento().Request(i)); }

class NFeEnvEventoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorEnvEvento().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorEnvEvento(), {"SP", "AN", "SVRS", "SVC-AN", "SVC-RS"});
    if (c->SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
      c->SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c->SSL()));
    c->Configuracoes().Arquivos().SetSalvarEvento(true);
    c->Configuracoes().Arquivos().SetPathEvento(pasta.Path("Eventos"));
  }

  // Each event is validated against the package in force at its own date: these are of a day
  // on which every type of the program is received (PL_010h).
  TInfEvento& Novo(TZUReTipoEvento tipo, const std::string& chave = ChaveTeste()) {
    TInfEvento& ev = c->EventoNFe().Evento.New()->InfEvento;
    PreencherEvento(ev, tipo, chave);
    ev.dhEvento = EncodeDateTime(2026, 12, 15, 14, 5, 9);
    return ev;
  }

  TNFeEnvEvento& Servico() { return c->WebServices().EnvEvento(); }

  // Every evento received verifies with the test CA and validates, with its own detail, against
  // the schemas; the whole message against the batch schema.
  void VerificarRecebido(const std::vector<TZUReTipoEvento>& tipos) {
    const std::string lote = EnvEventoRecebido();
    std::string saida;
    ASSERT_EQ(ValidarComXmllint(pasta, lote, "envEvento_v1.00.xsd", &saida), 0) << saida << lote;
    const auto eventos = EventosDe(lote);
    ASSERT_EQ(eventos.size(), tipos.size());
    const auto detalhes = DetalhesDoLote(lote);
    ASSERT_EQ(detalhes.size(), tipos.size());
    std::string arquivos;
    for (std::size_t i = 0; i < eventos.size(); ++i) {
      SCOPED_TRACE(TpEventoToStr(tipos[i]));
      const std::string arq = pasta.Path("evento" + std::to_string(i) + ".xml");
      WriteTestFile(arq, eventos[i]);
      arquivos += " '" + arq + "'";
      EXPECT_EQ(ValidarComXmllint(pasta, detalhes[i], EsquemaDetalhe(tipos[i], ChaveDoEvento(eventos[i])), &saida), 0)
          << saida;
    }
    EXPECT_EQ(Executar("xmlsec1 --verify --trusted-pem '" + TTestCertificates::Get().CA() + "' --id-attr:Id infEvento" +
                           arquivos,
                       &saida),
              0)
        << saida;
  }

  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
};

// Two correction letters for two notes, answered in the other order: each event gets its own
// result and its own processed event, which validates and still verifies.
TEST_F(NFeEnvEventoTest, CartasDeCorrecaoRegistradasComProcEvento) {
  const std::string k1 = ChaveTeste(1), k2 = ChaveTeste(2);
  Novo(teCCe, k1);
  Novo(teCCe, k2);
  Responder(RetEnvEvento(128, "Lote de Evento Processado",
                         {{k2, teCCe, 1, 135, "135240000000002"}, {k1, teCCe, 1, 135, "135240000000001"}}));
  Servico().SetidLote(55);

  ASSERT_TRUE(Servico().Executar()) << Servico().Msg();
  EXPECT_EQ(Servico().cStat(), 128);
  ASSERT_EQ(ServidorEnvEvento().RequestCount(), 1u);
  const TRecordedRequest r = ServidorEnvEvento().Request(0);
  EXPECT_EQ(r.Path, "/ws/RecepcaoEvento.asmx");
  EXPECT_EQ(r.Header("SOAPAction").value_or(""),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento\"");
  VerificarRecebido({teCCe, teCCe});
  EXPECT_TRUE(fs::exists(pasta.Path("Docs/55-ped-eve.xml")));
  EXPECT_TRUE(fs::exists(pasta.Path("Docs/55-eve.xml")));

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TInfEventoCollectionItem& item = *c->EventoNFe().Evento.Items(i);
    EXPECT_EQ(item.InfEvento.id, "ID110110" + item.InfEvento.chNFe + "01");
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.RetInfEvento.nProt, i == 0 ? "135240000000001" : "135240000000002");
    const std::string arquivo = item.RetInfEvento.NomeArquivo;
    EXPECT_EQ(fs::path(arquivo).filename().string(), item.InfEvento.id.substr(2) + "-procEventoNFe.xml");
    ASSERT_TRUE(fs::exists(arquivo)) << arquivo;
    const std::string proc = ReadTestFile(arquivo);
    EXPECT_EQ(item.RetInfEvento.XML, proc);
    EXPECT_NE(proc.find(item.InfEvento.chNFe), std::string::npos);
    EXPECT_NE(proc.find(item.RetInfEvento.nProt), std::string::npos);
    std::string saida;
    EXPECT_EQ(ValidarComXmllint(pasta, proc, "procEventoNFe_v1.00.xsd", &saida), 0) << saida << proc;
    EXPECT_EQ(Executar("xmlsec1 --verify --trusted-pem '" + TTestCertificates::Get().CA() +
                           "' --id-attr:Id infEvento '" + arquivo + "'",
                       &saida),
              0)
        << saida;
  }
  EXPECT_EQ(c->EventoNFe().idLote, 55);
}

// One key, two events: each result is found by key, type and sequence, not by key alone.
TEST_F(NFeEnvEventoTest, RespostasPorChaveTipoESequencia) {
  const std::string k = ChaveTeste(7);
  Novo(teCCe, k).nSeqEvento = 2;
  Novo(teCancelamento, k);
  Novo(teCCe, k).nSeqEvento = 3;
  Responder(RetEnvEvento(128, "Lote de Evento Processado",
                         {{k, teCancelamento, 1, 573, ""},
                          {k, teCCe, 3, 135, "135240000000033"},
                          {k, teCCe, 2, 135, "135240000000022"}}));
  ASSERT_TRUE(Servico().Executar()) << Servico().Msg();
  VerificarRecebido({teCCe, teCancelamento, teCCe});

  const auto& ev = c->EventoNFe().Evento;
  EXPECT_EQ(ev.Items(0)->RetInfEvento.nProt, "135240000000022");
  EXPECT_EQ(ev.Items(2)->RetInfEvento.nProt, "135240000000033");
  const TRetInfEvento& cancel = ev.Items(1)->RetInfEvento;
  EXPECT_EQ(cancel.cStat, 573);
  EXPECT_EQ(cancel.xMotivo, "Rejeicao: Duplicidade de Evento");
  // Not registered: no processed event.
  EXPECT_TRUE(cancel.XML.empty());
  EXPECT_TRUE(cancel.NomeArquivo.empty());
  EXPECT_NE(ev.Items(0)->RetInfEvento.XML.find("135240000000022"), std::string::npos);
  EXPECT_EQ(ev.Items(0)->RetInfEvento.XML.find("135240000000033"), std::string::npos);
}

// The first event's folder cannot be made: the call fails, but both registrations are kept,
// each with its processed event, and the second event's file is written all the same.
TEST_F(NFeEnvEventoTest, ArquivoQueNaoPodeSerGravadoNaoPerdeOsRegistros) {
  const std::string outroCNPJ = "58716523000119";
  c->Configuracoes().Arquivos().SetSepararPorCNPJ(true);
  fs::create_directories(pasta.Path("Eventos"));
  WriteTestFile(pasta.Path("Eventos/" + outroCNPJ), "um arquivo no lugar da pasta");
  const std::string k1 = ChaveTeste(1), k2 = ChaveTeste(2);
  Novo(teCCe, k1).CNPJ = outroCNPJ;
  Novo(teCCe, k2);
  Responder(RetEnvEvento(128, "Lote de Evento Processado",
                         {{k1, teCCe, 1, 135, "135240000000001"}, {k2, teCCe, 1, 135, "135240000000002"}}));

  EXPECT_THROW(Servico().Executar(), std::exception);
  const TRetInfEvento& primeiro = c->EventoNFe().Evento.Items(0)->RetInfEvento;
  EXPECT_EQ(primeiro.nProt, "135240000000001");
  EXPECT_NE(primeiro.XML.find("<procEventoNFe"), std::string::npos);
  EXPECT_TRUE(primeiro.NomeArquivo.empty());
  const TRetInfEvento& segundo = c->EventoNFe().Evento.Items(1)->RetInfEvento;
  EXPECT_EQ(segundo.nProt, "135240000000002");
  ASSERT_FALSE(segundo.NomeArquivo.empty());
  EXPECT_EQ(ReadTestFile(segundo.NomeArquivo), segundo.XML);
}

TEST_F(NFeEnvEventoTest, LoteRecusadoNaoTocaOsEventos) {
  Novo(teCancelamento);
  Responder(RetEnvEvento(215, "Rejeicao: Falha no schema XML"));
  EXPECT_FALSE(Servico().Executar());
  EXPECT_EQ(Servico().cStat(), 215);
  EXPECT_EQ(Servico().Msg(), "Rejeicao: Falha no schema XML");
  EXPECT_EQ(c->EventoNFe().Evento.Items(0)->RetInfEvento.cStat, 0);

  // The answer object stays the same across calls and holds the last answer.
  const TRetEventoNFe& retorno = Servico().EventoRetorno();
  Responder(RetEnvEvento(128, "Lote de Evento Processado"));
  EXPECT_TRUE(Servico().Executar());
  EXPECT_EQ(retorno.cStat, 128);
  EXPECT_EQ(retorno.retEvento.Count(), 0);
}

// A mixed batch: each detail is checked against its own type's schema, so a broken
// cancellation after a sound correction letter stops the batch before it is sent.
TEST_F(NFeEnvEventoTest, DetalheDeCadaEventoValidadoNoSeuSchema) {
  Novo(teCCe, ChaveTeste(1));
  Novo(teCancelamento, ChaveTeste(2)).detEvento.nProt = "12345";
  try {
    Servico().Executar();
    FAIL() << "sent";
  } catch (const ERAVuZEvException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Falha na validação dos dados do Evento: ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("nProt"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ServidorEnvEvento().RequestCount(), 0u);

  // The same batch with a sound cancellation goes out with both details valid.
  c->EventoNFe().Evento.Items(1)->InfEvento.detEvento.nProt = kProtocolo;
  Responder(RetEnvEvento(128, "Lote de Evento Processado"));
  ASSERT_TRUE(Servico().Executar());
  VerificarRecebido({teCCe, teCancelamento});
}

TEST_F(NFeEnvEventoTest, TipoSemLeiauteDeDetalheRecusadoAntesDoEnvio) {
  Novo(teCCe);
  Novo(teImporALCZFM);
  try {
    Servico().Executar();
    FAIL() << "sent";
  } catch (const ERAVuZEvException& e) {
    EXPECT_STREQ(e.what(), "Evento 112120 (Importação em ALC/ZFM não convertida em isenção) não pode ser enviado: "
                           "não há leiaute para o seu detalhe (detEvento)");
  }
  EXPECT_EQ(ServidorEnvEvento().RequestCount(), 0u);
  EXPECT_EQ(c->Status(), TStatusRAVuZEv::stIdle);
}

// The justification of an unknown operation goes out when given; the accents of the details
// that require them are kept while the other events follow the configuration, which stays.
TEST_F(NFeEnvEventoTest, JustificativaDoDesconhecimentoEAcentos) {
  c->Configuracoes().Geral().SetRetirarAcentos(true);
  Novo(teManifDestDesconhecimento);
  Responder(RetEnvEvento(128, "Lote de Evento Processado"));
  ASSERT_TRUE(Servico().Executar());
  EXPECT_NE(EnvEventoRecebido().find("<xJust>Operacao nao reconhecida pelo destinatario</xJust>"), std::string::npos);
  VerificarRecebido({teManifDestDesconhecimento});

  ServidorEnvEvento().ClearRequests();
  c->EventoNFe().Evento.Clear();
  Novo(teCancConcFinanceira);
  Novo(teCancInsucessoEntregaNFe).detEvento.verAplic = "Versão 1";
  ASSERT_TRUE(Servico().Executar());
  const std::string lote = EnvEventoRecebido();
  EXPECT_NE(lote.find("<descEvento>Cancelamento Conciliação Financeira</descEvento>"), std::string::npos) << lote;
  EXPECT_NE(lote.find("<verAplic>Versao 1</verAplic>"), std::string::npos) << lote;
  EXPECT_TRUE(c->Configuracoes().Geral().RetirarAcentos());
  VerificarRecebido({teCancConcFinanceira, teCancInsucessoEntregaNFe});
}

// Every type with a detail layout that the authority still receives on the events' day is
// signed, validated and sent, in mixed batches of up to 20.
TEST_F(NFeEnvEventoTest, CadaTipoAssinadoEValidado) {
  Responder(RetEnvEvento(128, "Lote de Evento Processado"));
  std::vector<TZUReTipoEvento> todos;
  const TRegrasLeiaute& regras =
      c->LeiauteEmVigor(documento::NFe, TZUReTipoAmbiente::taHomologacao, EncodeDateTime(2026, 12, 15, 14, 5, 9))
          .Regras;
  for (TZUReTipoEvento t : TiposComDetalhe())
    if (regras.EventoOferecido(CodigoDoTipoEvento(t))) todos.push_back(t);
  ASSERT_LT(todos.size(), TiposComDetalhe().size());
  for (std::size_t ini = 0; ini < todos.size(); ini += 20) {
    const std::vector<TZUReTipoEvento> tipos(todos.begin() + static_cast<long>(ini),
                                             todos.begin() + static_cast<long>(std::min(ini + 20, todos.size())));
    SCOPED_TRACE(ini);
    ServidorEnvEvento().ClearRequests();
    c->EventoNFe().Evento.Clear();
    for (std::size_t i = 0; i < tipos.size(); ++i) Novo(tipos[i], ChaveTeste(static_cast<int>(100 + ini + i)));
    ASSERT_TRUE(Servico().Executar()) << Servico().Msg();
    VerificarRecebido(tipos);
  }
}

// EventosRetirados: an event the authority no longer receives on its own date is refused
// before anything is signed or sent, with the day it was retired; the day before, it goes.
TEST_F(NFeEnvEventoTest, EventosRetiradosNaoSaoEnviados) {
  Responder(RetEnvEvento(128, "Lote de Evento Processado"));
  Novo(teDestItemConsPessoal).dhEvento = EncodeDateTime(2026, 8, 3, 0, 0, 0);
  try {
    Servico().Executar();
    ADD_FAILURE() << "sent";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Evento 211120 (Destinação de item para consumo pessoal) não é mais recebido pela "
                           "autoridade a partir de 03/08/2026 (NF-e, Homologação): não foi enviado");
  }
  EXPECT_EQ(ServidorEnvEvento().RequestCount(), 0u);

  c->EventoNFe().Evento.Clear();
  // On 02/08/2026 the event is received, its schemas those of PL_010_V1.30.
  Novo(teDestItemConsPessoal).dhEvento = EncodeDateTime(2026, 8, 2, 23, 59, 59);
  ASSERT_TRUE(Servico().Executar()) << Servico().Msg();
  EXPECT_EQ(ServidorEnvEvento().RequestCount(), 1u);
}

// The authority of each event type, seen in the path that each authority's address has.
TEST_F(NFeEnvEventoTest, AutoridadePorTipoDeEvento) {
  {
    std::ofstream f(pasta.Path("rotas.ini"), std::ios::trunc);
    for (const char* modelo : {"NFe", "NFCe"})
      for (const char* a : {"SP", "AN", "SVRS", "SVC-AN", "SVC-RS"}) {
        f << "[" << modelo << "_" << a << "_H]\n";
        f << "RecepcaoEvento_1.00=" << ServidorEnvEvento().URL(std::string("/") + a + "/RecepcaoEvento") << "\n";
        f << "EventoEPEC_1.00=" << ServidorEnvEvento().URL(std::string("/") + a + "/EventoEPEC") << "\n\n";
      }
  }
  c->Configuracoes().Arquivos().SetIniServicos(pasta.Path("rotas.ini"));
  c->LerParamsIni();
  Responder(RetEnvEvento(128, "Lote de Evento Processado"));

  struct Caso {
    const char* nome;
    TZUReTipoEvento tipo;
    int modelo;
    TZUReTipoEmissao emissao;
    TdfeModeloDF configurado;
    const char* caminho;
  };
  using E = TZUReTipoEmissao;
  using M = TdfeModeloDF;
  const Caso casos[] = {
      {"CC-e", teCCe, 55, E::teNormal, M::moNFe, "/SP/RecepcaoEvento"},
      {"CC-e em SVC-AN", teCCe, 55, E::teSVCAN, M::moNFe, "/SVC-AN/RecepcaoEvento"},
      {"cancelamento em SVC-RS", teCancelamento, 55, E::teSVCRS, M::moNFe, "/SVC-RS/RecepcaoEvento"},
      {"manifestacao", teManifDestCiencia, 55, E::teNormal, M::moNFe, "/AN/RecepcaoEvento"},
      {"manifestacao em SVC-AN", teManifDestConfirmacao, 55, E::teSVCAN, M::moNFe, "/AN/RecepcaoEvento"},
      {"EPEC de NF-e", teEPECNFe, 55, E::teNormal, M::moNFe, "/AN/RecepcaoEvento"},
      {"EPEC de NFC-e em SP", teEPECNFe, 65, E::teNormal, M::moNFCe, "/SP/EventoEPEC"},
      {"comprovante de entrega", teComprEntregaNFe, 55, E::teNormal, M::moNFe, "/AN/RecepcaoEvento"},
      {"ECONF de NF-e", teConcFinanceira, 55, E::teNormal, M::moNFe, "/SVRS/RecepcaoEvento"},
      {"ECONF de NFC-e", teConcFinanceira, 65, E::teNormal, M::moNFCe, "/SP/RecepcaoEvento"},
      {"insucesso", teInsucessoEntregaNFe, 55, E::teNormal, M::moNFe, "/SVRS/RecepcaoEvento"},
      {"reforma tributaria", teSolicApropCredPres, 55, E::teNormal, M::moNFe, "/SVRS/RecepcaoEvento"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    ServidorEnvEvento().ClearRequests();
    c->Configuracoes().Geral().SetFormaEmissao(k.emissao);
    c->Configuracoes().Geral().SetModeloDF(k.configurado);
    c->EventoNFe().Evento.Clear();
    Novo(k.tipo, ChaveTeste(1234, k.modelo));
    ASSERT_TRUE(Servico().Executar()) << Servico().Msg();
    ASSERT_EQ(ServidorEnvEvento().RequestCount(), 1u);
    EXPECT_EQ(ServidorEnvEvento().Request(0).Path, k.caminho);
  }
}

// The canned answers are in the official layout.
TEST(NFeEnvEventoRespostas, RespostasNoLeiauteOficial) {
  TTempFolder pasta;
  std::string saida;
  const std::string k = ChaveTeste();
  EXPECT_EQ(ValidarComXmllint(pasta,
                              RetEnvEvento(128, "Lote de Evento Processado",
                                           {{k, teCCe, 1, 135, "135240000000001"}, {k, teCancelamento, 1, 573, ""}}),
                              "retEnvEvento_v1.00.xsd", &saida),
            0)
      << saida;
  EXPECT_EQ(ValidarComXmllint(pasta, RetEnvEvento(215, "Rejeicao: Falha no schema XML"), "retEnvEvento_v1.00.xsd", &saida),
            0)
      << saida;
}

}  // namespace
