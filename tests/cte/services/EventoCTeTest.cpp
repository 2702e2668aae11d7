#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cte/model/CTeTestSupport.h"
#include "cte/services/CTeEnvEvento.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/EventoCTe.h"
#include "cte/services/RetEventoCTe.h"
#include "cte/services/ZUReCTeDACTEClass.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "support/MailTeste.h"

namespace tarvo::cte::teste {
namespace {

namespace fs = std::filesystem;
using enum TZUReTipoEvento;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

const std::string kProt = "135240000000001";
const std::string kHash = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// A fixed moment lets the expected texts be exact: for an event of cOrgao 35 it is written as
// 2024-03-06T09:00:00-03:00.
TDateTime Quando() { return EncodeDateTime(2024, 3, 6, 9, 0, 0); }

// Fills the fields common to the types, then those of the detail the type asks for. The issuer's
// CNPJ is left unset, so that the writer has to take it from the key, and so is the Id, which
// comes into being when the XML is generated.
void DefinirEvento(TInfEvento& ev, TZUReTipoEvento tipo, const std::string& chave = kChaveIcp) {
  ev.chCTe = chave;
  ev.tpEvento = tipo;
  ev.nSeqEvento = 1;
  ev.dhEvento = Quando();
  ev.tpAmb = TZUReTipoAmbiente::taHomologacao;
  TDetEvento& d = ev.detEvento;
  d.nProt = kProt;
  d.xJust = "Erro na emissao do documento";
  switch (tipo) {
    case teCCe: {
      // The item number 3 is expected as 03 in the XML, so a single digit here also exercises the
      // padding.
      auto* c = d.infCorrecao.New();
      c->grupoAlterado = "ide";
      c->campoAlterado = "xObs";
      c->valorAlterado = "Entrega pela manha";
      c->nroItemAlterado = 3;
      break;
    }
    case teEPEC:
      // The tests read these values back in layout terms: tmDestinatario becomes <toma>3</toma>,
      // and the 4.00 case expects <tpCTe>0</tpCTe> from the tcComplemento set here. The modal is
      // not set, yet <modal>01</modal> is expected.
      d.vICMS = Currency::FromString("12.50");
      d.vTPrest = Currency::FromString("100");
      d.vCarga = Currency::FromString("1500");
      d.toma = TcteTomador::tmDestinatario;
      d.UF = "SP";
      d.CNPJCPF = "11222333000181";
      d.IE = "ISENTO";
      d.UFIni = "SP";
      d.UFFim = "RJ";
      d.tpCTe = TcteTipoCTe::tcComplemento;
      d.dhEmi = Quando();
      break;
    case teMultiModal:
      d.xRegistro = "Registro do servico multimodal";
      d.nDoc = "123";
      break;
    case tePrestDesacordo: d.xOBS = "Servico prestado em desacordo"; break;
    case teGTV: {
      auto* g = d.infGTV.New();
      g->nDoc = "12345678901234567890";
      g->id = "ABCDEFGHIJ1234567890";
      g->dEmi = EncodeDate(2024, 3, 5);
      g->nDV = 7;
      g->qCarga = Currency::FromString("3");
      g->infEspecie.New()->vEspecie = Currency::FromString("1000");
      // The sender has a 14-digit number and the recipient an 11-digit one, so a CNPJ and a CPF
      // both go through the schema of the GTV detail.
      g->rem = {"11222333000181", "", "SP", "Remetente Ltda"};
      g->dest = {"12345678909", "", "RJ", "Destinatario"};
      break;
    }
    case teComprEntrega:
    case teInsucessoEntregaCTe:
      // Delivery proof and delivery failure share this branch: the moment and the hash are set
      // under the names of both, and each type's detail takes its own.
      d.dhEntrega = d.dhTentativaEntrega = Quando();
      d.dhHashEntrega = d.dhHashTentativaEntrega = Quando();
      d.nDoc = "12345678909";
      d.xNome = "Recebedor";
      d.hashEntrega = d.hashTentativaEntrega = kHash;
      d.nTentativa = 2;
      // The reason is a refusal, so the justification set below must stay out of the XML; the
      // delivery failure case checks that xJustMotivo is absent.
      d.tpMotivo = TtpMotivo::tmRecusa;
      d.xJustMotivo = "Texto que nao vai porque o motivo nao e outro";
      d.infEntrega.New()->chNFe = "35240311222333000181550010000012341123456781";
      break;
    case teCancComprEntrega: d.nProtCE = "135240000000002"; break;
    case teCancInsucessoEntregaCTe: d.nProtIE = "135240000000003"; break;
    // The values go by position: payment number 2, transaction, means of payment 17, receiver's
    // CNPJ and the 8-digit base CNPJ. Reordering the members of the struct would move them into
    // other elements.
    case teVinculacaoPagamento: d.pgto = {2, "E12345678202612171030ABCDEF", "17", "11222333000181", "12345678"}; break;
    case teCancVinculacaoPagamento: d.nProtVincPgto = "135260000000010"; break;
    case teTributacaoSimplesNacional: {
      // One item with every value, one with the required ones alone, as the authority may write it.
      auto* i = d.gTribItemSN.New();
      *i = {1, 1000, "1", 2.5, 25, 1.2, 12, 3, 1.5};
      // This item sets three members alone. The others must come back absent after reading, not as
      // zero; note that vRBSNItem is a real 0 and has to stay one.
      auto* j = d.gTribItemSN.New();
      j->nItem = 2;
      j->vRBSNItem = 0;
      j->tpRBSN = "0";
      // The last total is absent on purpose of the comparison made after reading: an absent value
      // written as 0 would make the two totals differ.
      d.gTotalSN = {1000, 25, 3, 12, std::nullopt};
      break;
    }
    case teCancTributacaoSimplesNacional: d.nProtEvTribSN = "135260000000020"; break;
    // Types that end here keep just nProt and xJust. That is the full detail of teCancelamento,
    // while teMDFeAutorizado2 has no detail layout and writes an empty detEvento.
    default: break;
  }
}

// A moment under the package in production since NT 2026.004 v1.01 and NT 2026.005.
TDateTime QuandoEmProducao() { return EncodeDateTime(2026, 12, 17, 10, 30, 0); }

// The detail group alone, in the layout's namespace, as its own schema validates it.
std::string DetalheComNamespace(const std::string& evento, const std::string& grupo) {
  // Inside the event the group inherits its namespace; cut out alone it would belong to none and
  // the schema would refuse it. The replacement looks for the opening tag without attributes, so
  // it fits groups written as <evVincPgto> and the like.
  return tarvo::teste::Trocar(tarvo::teste::Elemento(evento, grupo), "<" + grupo + ">",
                              "<" + grupo + " xmlns=\"http://www.portalfiscal.inf.br/cte\">");
}

// Generating fills the Id of the event as well as XmlEnvio, which is why tests read the Id after
// this call and not before.
std::string Gerar(TEventoCTe& w, const std::string& versao = "4.00") {
  w.Versao = versao;
  w.GerarXml();
  return w.XmlEnvio();
}

// Looks for a part of the alert's text, so the rest of the message may change without breaking the
// tests.
bool TemAlerta(const TEventoCTe& w, const std::string& texto) {
  return std::any_of(w.ListaDeAlertas.begin(), w.ListaDeAlertas.end(),
                     [&](const std::string& a) { return a.find(texto) != std::string::npos; });
}

TEST(EventoCTeTest, IdComprimentoESequenciaPorVersao) {
  struct TCaso {
    const char* Versao;
    std::string Chave;
    std::size_t Tamanho;
    const char* Fim;
    bool Alerta;
  };
  // The Id is "ID", the 6-digit type, the key and the sequence. In 4.00 that is 2 + 6 + 44 + 3 =
  // 55; in 3.00 the sequence has two digits, giving 54. A key cut to 40 characters gives 51.
  const TCaso casos[] = {
      {"4.00", kChaveIcp, 55, "001", false},
      {"3.00", kChaveIcp, 54, "01", false},
      {"4.00", kChaveIcp.substr(0, 40), 51, "001", true},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Versao + std::string(" ") + std::to_string(k.Chave.size()));
    TEventoCTe w;
    DefinirEvento(w.Evento.New()->InfEvento, teCancelamento, k.Chave);
    const std::string xml = Gerar(w, k.Versao);
    const std::string& id = w.Evento.Items(0)->InfEvento.Id;
    EXPECT_EQ(id.size(), k.Tamanho);
    EXPECT_TRUE(EndsStr(k.Fim, id)) << id;
    EXPECT_NE(xml.find("<infEvento Id=\"" + id + "\">"), std::string::npos);
    // An Id of the wrong length does not stop the writing: the XML still carries it, and the
    // problem is reported through the alerts alone.
    EXPECT_EQ(TemAlerta(w, "ID de Evento inválido"), k.Alerta);
  }
}

TEST(EventoCTeTest, CamposComunsEDetalhes) {
  struct TCaso {
    const char* Nome;
    TZUReTipoEvento Tipo;
    const char* Versao;
    std::vector<std::string> Tem;
    std::vector<std::string> NaoTem;
  };
  // The pairs of texts present and absent tell the layouts apart: EPEC writes toma4 with type and
  // issue date in 4.00, but toma04 without them in 2.00.
  const TCaso casos[] = {
      // The CNPJ of an event without one is the key's; cOrgao 91 takes the offset of "DF".
      {"cancellation", teCancelamento, "4.00",
       {"<cOrgao>35</cOrgao>", "<CNPJ>11222333000181</CNPJ>", "<tpEvento>110111</tpEvento>",
        "<detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento</descEvento><nProt>" + kProt + "</nProt>",
        "<dhEvento>2024-03-06T09:00:00-03:00</dhEvento>"},
       {"<CPF>"}},
      {"correction", teCCe, "4.00",
       {"<nroItemAlterado>03</nroItemAlterado>", std::string("<xCondUso>") + kCondicoesUsoCCeCTe + "</xCondUso>"},
       {}},
      {"EPEC 4.00", teEPEC, "4.00",
       {"<toma4><toma>3</toma><UF>SP</UF><CNPJ>11222333000181</CNPJ><IE>ISENTO</IE></toma4>", "<tpCTe>0</tpCTe>",
        "<dhEmi>2024-03-06T09:00:00-03:00</dhEmi>", "<modal>01</modal>"},
       {"toma04"}},
      {"EPEC 2.00", teEPEC, "2.00", {"<toma04>"}, {"<toma4>", "<tpCTe>", "<dhEmi>"}},
      {"delivery failure not other", teInsucessoEntregaCTe, "4.00",
       {"<nTentativa>002</nTentativa>", "<tpMotivo>2</tpMotivo>"},
       {"xJustMotivo"}},
      {"type without detail", teMDFeAutorizado2, "4.00", {"<detEvento versaoEvento=\"4.00\"></detEvento>"}, {}},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Nome);
    TEventoCTe w;
    TInfEvento& ev = w.Evento.New()->InfEvento;
    DefinirEvento(ev, k.Tipo);
    // The condition text is emptied after DefinirEvento, and the XML is still expected to carry
    // kCondicoesUsoCCeCTe: an empty value leads to the standard wording, not to an empty element.
    if (k.Tipo == teCCe) ev.detEvento.SetxCondUso("");
    const std::string xml = Gerar(w, k.Versao);
    for (const std::string& t : k.Tem) EXPECT_NE(xml.find(t), std::string::npos) << t << "\n" << xml;
    for (const std::string& t : k.NaoTem) EXPECT_EQ(xml.find(t), std::string::npos) << t << "\n" << xml;
  }

  TEventoCTe w;
  TInfEvento& ev = w.Evento.New()->InfEvento;
  DefinirEvento(ev, teCancelamento);
  // The key still belongs to state 35, so the offset must follow cOrgao and not the key. The
  // expected one is computed with GetUTC for the same moment, as an offset may depend on the date.
  ev.SetcOrgao(91);
  ev.dhEvento = EncodeDateTime(2024, 1, 10, 9, 0, 0);
  EXPECT_NE(Gerar(w).find("<dhEvento>2024-01-10T09:00:00" + GetUTC("DF", ev.dhEvento) + "</dhEvento>"),
            std::string::npos);
}

TEST(EventoCTeTest, SoOPrimeiroEventoEAAssinaturaQuandoTemURI) {
  TEventoCTe w;
  DefinirEvento(w.Evento.New()->InfEvento, teCancelamento);
  DefinirEvento(w.Evento.New()->InfEvento, teCCe);
  std::string xml = Gerar(w);
  // Two events are in the list, a cancellation and a correction, and the correction's group must
  // not appear: one XML carries one event, the first.
  EXPECT_EQ(xml.find("evCCeCTe"), std::string::npos);
  EXPECT_EQ(xml.find("Signature"), std::string::npos);
  TSignature& s = w.Evento.Items(0)->signature;
  // The URI refers to the Id made by the first Gerar, so it can be set only now. A URI that is not
  // empty is what makes the writer add the signature group, right after infEvento.
  s.URI = "#" + w.Evento.Items(0)->InfEvento.Id;
  s.DigestValue = "ZGlnZXN0";
  s.SignatureValue = "YXNzaW5hdHVyYQ==";
  s.X509Certificate = "Y2VydA==";
  xml = Gerar(w);
  EXPECT_NE(xml.find("</infEvento><Signature"), std::string::npos) << xml;

  TEventoCTe vazio;
  // An empty list is refused with an exception before any text is made; the service test below
  // meets the same message when it sends.
  EXPECT_EQ(tarvo::teste::Mensagem<EventoException>([&] { vazio.GerarXml(); }), "Nenhum Evento adicionado ao Lote");
}

TEST(EventoCTeTest, NomesDeArquivo) {
  TEventoCTe w;
  w.idLote = 42;
  DefinirEvento(w.Evento.New()->InfEvento, teComprEntrega);
  // The name follows the type passed in, not the type of the event in the list. Corrections and
  // cancellations are named after the lot, 42 here, and the other types tested after the key of
  // the event.
  EXPECT_EQ(w.ObterNomeArquivo(teCCe), "42-cce.xml");
  EXPECT_EQ(w.ObterNomeArquivo(teCancelamento), "42-can-eve.xml");
  EXPECT_EQ(w.ObterNomeArquivo(teEPEC), kChaveIcp + "-ped-epec.xml");
  EXPECT_EQ(w.ObterNomeArquivo(teComprEntrega), kChaveIcp + "-comp-entr.xml");
  EXPECT_EQ(w.ObterNomeArquivo(teComprEntregaCTe), kChaveIcp + "-comp-entr.xml");
  EXPECT_EQ(w.ObterNomeArquivo(teCancComprEntrega), kChaveIcp + "-can-entr.xml");
  // A type without a name rule raises an exception instead of falling back to a general name, so a
  // new type needs its own rule.
  EXPECT_EQ(tarvo::teste::Mensagem<EventoException>([&] { w.ObterNomeArquivo(teGTV); }),
            "Obter nome do arquivo de Evento não Implementado!");
}

// -------------------------------------------------------------------------------------------
// The service, against the stand-in authority.

TStandInServer& ServidorEventos() {
  // The server is built on the first call and kept until the program ends, so requests recorded by
  // one test are still there in the next unless they are cleared.
  static TStandInServer ws;
  return ws;
}

// The protocol number also forms the Id of the answer. The sequence is fixed at 1, even where the
// event sent has sequence 2, and that event takes the answer all the same.
std::string RetEvento(const std::string& chave, int cStat, const std::string& xMotivo, const std::string& tpEvento,
                      const std::string& nProt = "135240000000777") {
  return "<retEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><infEvento Id=\"ID" + nProt +
         "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>" + xMotivo + "</xMotivo><chCTe>" + chave + "</chCTe><tpEvento>" + tpEvento +
         "</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2024-03-06T09:00:05-03:00</dhRegEvento><nProt>" + nProt +
         "</nProt></infEvento></retEventoCTe>";
}

TScriptedAnswer Resposta(const std::string& ret) {
  return TScriptedAnswer::Soap(EnvelopeRespostaCTe("cteRecepcaoEventoResult", ret));
}

std::string CorpoDoEvento(const std::string& soap) {
  // The text is cut as it was sent, without parsing and writing it again, because the signature
  // holds for these very characters. The 12 is the length of </eventoCTe>. If a tag is missing the
  // result is empty, and the checks that follow fail.
  const std::size_t ini = soap.find("<eventoCTe");
  const std::size_t fim = soap.find("</eventoCTe>");
  if (ini == std::string::npos || fim == std::string::npos) return {};
  return soap.substr(ini, fim + 12 - ini);
}

std::vector<std::string> ArquivosProcEvento(const std::string& pasta) {
  std::vector<std::string> nomes;
  std::error_code ec;
  // With an error code the iterator becomes the end one when the folder does not exist, so a run
  // that saved nothing gives an empty list instead of an exception.
  for (const auto& e : fs::recursive_directory_iterator(pasta, ec))
    if (EndsStr("-procEventoCTe.xml", e.path().filename().string())) nomes.push_back(e.path().string());
  // The order in which a folder is walked is unspecified; sorting makes the result the same from
  // run to run.
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

// Gives each test a new component with a new folder, pointed at the shared server. SalvarEvento is
// turned on so that processed events are written to disk, where the tests look for them.
class CTeEnvEventoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorEventos().ClearRequests();
    c = NovoComponenteStandIn(pasta, ServidorEventos());
    c->Configuracoes().Arquivos().SetSalvarEvento(true);
  }

  // Returns the event held in the component's own list, so what a test changes through the
  // reference is what Executar will send.
  TInfEvento& NovoEvento(TZUReTipoEvento tipo, const std::string& chave = kChaveIcp) {
    TInfEvento& ev = c->EventoCTe().Evento.New()->InfEvento;
    DefinirEvento(ev, tipo, chave);
    return ev;
  }

  // Declared before the component and therefore destroyed after it: the folder object outlasts the
  // component that was created with it.
  TTempFolder pasta;
  std::unique_ptr<TZUReCTe> c;
};

// Every event type with a detail: signed, valid for eventoCTe and for its own detail schema,
// sent to the service of its authority; the registered answer becomes a processed event that
// passes procEventoCTe's schema with its signature intact, saved under the digits of its Id.
TEST_F(CTeEnvEventoTest, CadaTipoAssinadoValidadoEnviadoERegistrado) {
  struct TCaso {
    TZUReTipoEvento Tipo;
    const char* Schema;
    const char* Servico;
  };
  // The schema name serves twice, as the name of the detail group and as the start of its schema
  // file. EPEC is the one case that goes to RecepcaoEventoAN; the others go to RecepcaoEvento.
  const TCaso casos[] = {
      {teCCe, "evCCeCTe", "RecepcaoEvento"},
      {teCancelamento, "evCancCTe", "RecepcaoEvento"},
      {teEPEC, "evEPECCTe", "RecepcaoEventoAN"},
      {teMultiModal, "evRegMultimodal", "RecepcaoEvento"},
      {tePrestDesacordo, "evPrestDesacordo", "RecepcaoEvento"},
      {teGTV, "evGTV", "RecepcaoEvento"},
      {teComprEntrega, "evCECTe", "RecepcaoEvento"},
      {teCancComprEntrega, "evCancCECTe", "RecepcaoEvento"},
      {teCancPrestDesacordo, "evCancPrestDesacordo", "RecepcaoEvento"},
      {teInsucessoEntregaCTe, "evIECTe", "RecepcaoEvento"},
      {teCancInsucessoEntregaCTe, "evCancIECTe", "RecepcaoEvento"},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Schema);
    // One component serves all the cases, so the requests and the list are emptied for each.
    // Otherwise Request(0) and Items(0) would still show the first case.
    ServidorEventos().ClearRequests();
    c->EventoCTe().Evento.Clear();
    TInfEvento& ev = NovoEvento(k.Tipo);
    // The answer must be queued before Executar. Its type is taken from the event itself, so a
    // single answer text suits the whole table.
    ServidorEventos().SetAnswers({Resposta(RetEvento(kChaveIcp, 135, "Evento registrado e vinculado a CT-e", ev.TipoEvento()))});
    TCTeEnvEvento& s = c->WebServices().EnvEvento();
    s.SetidLote(7);
    ASSERT_TRUE(s.Executar()) << s.Msg();
    ASSERT_EQ(ServidorEventos().RequestCount(), 1u);
    const auto r = ServidorEventos().Request(0);
    EXPECT_EQ(r.Path, CaminhoCTeStandIn(k.Servico));
    const std::string enviado = CorpoDoEvento(r.Body);
    EXPECT_EQ(tarvo::teste::Xmllint(enviado, tarvo::teste::SchemaCTe("eventoCTe_v4.00.xsd")), 0) << enviado;
    const std::string grupo = tarvo::teste::Elemento(enviado, k.Schema);
    // The same step as DetalheComNamespace: the group is validated outside the event and needs the
    // namespace it inherited there.
    const std::string detalhe = tarvo::teste::Trocar(grupo, "<" + std::string(k.Schema) + ">",
                                       "<" + std::string(k.Schema) + " xmlns=\"http://www.portalfiscal.inf.br/cte\">");
    EXPECT_EQ(tarvo::teste::Xmllint(detalhe, tarvo::teste::SchemaCTe(std::string(k.Schema) + "_v4.00.xsd")), 0)
        << detalhe;
    EXPECT_TRUE(XmlsecVerifica(enviado, "infEvento"));

    const TInfEventoCollectionItem& item = *c->EventoCTe().Evento.Items(0);
    EXPECT_EQ(item.InfEvento.Id.size(), 55u);
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.RetInfEvento.nProt, "135240000000777");
    EXPECT_NE(item.RetInfEvento.dhRegEvento, 0);
    ASSERT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoCTe", item.RetInfEvento.XML));
    EXPECT_EQ(tarvo::teste::Xmllint(item.RetInfEvento.XML, tarvo::teste::SchemaCTe("procEventoCTe_v4.00.xsd")), 0)
        << item.RetInfEvento.XML;
    // Wrapping the event together with its answer must not alter a signed character, so the
    // signature is verified a second time in the processed text.
    EXPECT_TRUE(XmlsecVerifica(item.RetInfEvento.XML, "infEvento"));
    // The letters of the "ID" prefix are dropped for the file name, which leaves type, key and
    // sequence and so keeps apart events of one document.
    const std::string nome = OnlyNumbers(item.InfEvento.Id) + "-procEventoCTe.xml";
    EXPECT_EQ(fs::path(item.RetInfEvento.NomeArquivo).filename().string(), nome);
    EXPECT_TRUE(tarvo::teste::ReadFile(item.RetInfEvento.NomeArquivo) == item.RetInfEvento.XML);
  }
}

// The payment linkage and its cancellation, in the shape of the package in production: sent to
// the CT-e's own authority, valid for eventoCTe and for their detail schemas, signed, and read
// back from the processed event unchanged.
TEST_F(CTeEnvEventoTest, VinculacaoDoPagamentoESeuCancelamento) {
  struct TCaso {
    TZUReTipoEvento Tipo;
    const char* Grupo;
    std::vector<std::string> Tem;
  };
  const TCaso casos[] = {
      {teVinculacaoPagamento, "evVincPgto",
       {"<evVincPgto><descEvento>Vinculacao do Pagamento</descEvento><nProt>" + kProt + "</nProt>"
        "<pgto nPag=\"2\" idTransacao=\"E12345678202612171030ABCDEF\"><tpMeioPgto>17</tpMeioPgto>"
        "<CNPJReceb>11222333000181</CNPJReceb><CNPJBasePSP>12345678</CNPJBasePSP></pgto></evVincPgto>"}},
      {teCancVinculacaoPagamento, "evCancVincPgto",
       {"<evCancVincPgto><descEvento>Cancelamento da vinculacao do pagamento</descEvento><nProt>" + kProt +
        "</nProt><nProtVincPgto>135260000000010</nProtVincPgto></evCancVincPgto>"}},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Grupo);
    ServidorEventos().ClearRequests();
    c->EventoCTe().Evento.Clear();
    TInfEvento& ev = NovoEvento(k.Tipo);
    // DefinirEvento sets a 2024 moment; these types belong to the later package, so the date is
    // moved before the event is sent.
    ev.dhEvento = QuandoEmProducao();
    // A copy made before sending, so that the comparison at the end is with the values asked for
    // and not with what the sending may have left in the event.
    const TDetEvento enviado = ev.detEvento;
    ServidorEventos().SetAnswers({Resposta(RetEvento(kChaveIcp, 135, "Evento registrado e vinculado a CT-e", ev.TipoEvento()))});
    TCTeEnvEvento& s = c->WebServices().EnvEvento();
    ASSERT_TRUE(s.Executar()) << s.Msg();
    ASSERT_EQ(ServidorEventos().RequestCount(), 1u);
    EXPECT_EQ(ServidorEventos().Request(0).Path, CaminhoCTeStandIn("RecepcaoEvento"));
    const std::string corpo = CorpoDoEvento(ServidorEventos().Request(0).Body);
    // The expected texts are whole groups from opening to closing tag, so the order of the
    // elements and the absence of extra ones are checked too.
    for (const std::string& t : k.Tem) EXPECT_NE(corpo.find(t), std::string::npos) << t << "\n" << corpo;
    EXPECT_EQ(tarvo::teste::Xmllint(corpo, tarvo::teste::SchemaCTeSimplesNacional("eventoCTe_v4.00.xsd")), 0) << corpo;
    EXPECT_EQ(tarvo::teste::Xmllint(DetalheComNamespace(corpo, k.Grupo),
                                    tarvo::teste::SchemaCTeSimplesNacional(std::string(k.Grupo) + "_v4.00.xsd")), 0);
    EXPECT_TRUE(XmlsecVerifica(corpo, "infEvento"));

    const std::string& proc = c->EventoCTe().Evento.Items(0)->RetInfEvento.XML;
    EXPECT_EQ(tarvo::teste::Xmllint(proc, tarvo::teste::SchemaCTeSimplesNacional("procEventoCTe_v4.00.xsd")), 0) << proc;
    TRetEventoCTe lido;
    lido.XmlRetorno = proc;
    ASSERT_TRUE(lido.LerXml());
    EXPECT_EQ(lido.InfEvento.tpEvento, k.Tipo);
    EXPECT_EQ(lido.InfEvento.detEvento.descEvento, ev.DescEvento());
    EXPECT_EQ(lido.InfEvento.detEvento.nProt, enviado.nProt);
    // DefinirEvento fills pgto for the linkage alone. For the cancellation the reader must leave
    // the default item, which shows that nothing stays over or is made up.
    EXPECT_EQ(lido.InfEvento.detEvento.pgto, k.Tipo == teVinculacaoPagamento ? enviado.pgto : TpgtoCollectionItem{});
    EXPECT_EQ(lido.InfEvento.detEvento.nProtVincPgto, enviado.nProtVincPgto);
  }
}

// The Simples Nacional's taxation and its cancellation are the tax administration's events:
// built as the package declares them (evTributacaoSN, evCancTribSN) they are valid and their
// signature verifies; a consultation brings them inside processed events, read with every figure
// as the authority wrote it, absent values staying absent; and the issuer's event service
// refuses to send them.
TEST_F(CTeEnvEventoTest, EventosDaAdministracaoTributariaSoRecebidos) {
  struct TCaso {
    TZUReTipoEvento Tipo;
    const char* Grupo;
    const char* Esquema;
  };
  // The schema file has a column of its own because it cannot be derived from the group:
  // evCancTribSN is declared in evCancTributacaoSN_v1.00.xsd.
  const TCaso casos[] = {
      {teTributacaoSimplesNacional, "evTributacaoSN", "evTributacaoSN_v1.00.xsd"},
      {teCancTributacaoSimplesNacional, "evCancTribSN", "evCancTributacaoSN_v1.00.xsd"},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Grupo);
    // Built in a separate object and signed directly through the component's SSL, since the
    // service refuses these types and would give no signed text to examine.
    TEventoCTe w;
    TInfEvento& ev = w.Evento.New()->InfEvento;
    DefinirEvento(ev, k.Tipo);
    ev.dhEvento = QuandoEmProducao();
    ev.SetcOrgao(91);
    const std::string assinado = c->SSL().Assinar(Gerar(w), "eventoCTe", "infEvento");
    // Google Test evaluates the streamed part only when the expectation fails, so front() is
    // reached only with an alert in the list.
    EXPECT_TRUE(w.ListaDeAlertas.empty()) << w.ListaDeAlertas.front();
    EXPECT_EQ(tarvo::teste::Xmllint(assinado, tarvo::teste::SchemaCTeSimplesNacional("eventoCTe_v4.00.xsd")), 0) << assinado;
    EXPECT_EQ(tarvo::teste::Xmllint(DetalheComNamespace(assinado, k.Grupo), tarvo::teste::SchemaCTeSimplesNacional(k.Esquema)), 0)
        << assinado;
    EXPECT_TRUE(XmlsecVerifica(assinado, "infEvento"));

    // The processed event is put together by hand as an authority would deliver it. The XML
    // declaration has to go, because it may stand only at the start of a document; the answer
    // drops its own xmlns and takes the one of procEventoCTe.
    const std::string proc = "<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">" +
                             RemoverDeclaracaoXml(assinado) +
                             tarvo::teste::Trocar(RetEvento(kChaveIcp, 135, "Evento registrado e vinculado a CT-e",
                                                            ev.TipoEvento(), "891260000000031"),
                                                  " xmlns=\"http://www.portalfiscal.inf.br/cte\"", "") +
                             "</procEventoCTe>";
    EXPECT_EQ(tarvo::teste::Xmllint(proc, tarvo::teste::SchemaCTeSimplesNacional("procEventoCTe_v4.00.xsd")), 0) << proc;
    TRetEventoCTe lido;
    lido.XmlRetorno = proc;
    ASSERT_TRUE(lido.LerXml());
    EXPECT_EQ(lido.InfEvento.tpEvento, k.Tipo);
    const TDetEvento& d = lido.InfEvento.detEvento;
    EXPECT_EQ(d.nProt, kProt);
    // The counts must agree before the items are read by index, hence the assertion that stops.
    // The cancellation has no items: both counts are 0 and the loop does not run.
    ASSERT_EQ(d.gTribItemSN.Count(), ev.detEvento.gTribItemSN.Count());
    for (int i = 0; i < d.gTribItemSN.Count(); ++i) EXPECT_EQ(*d.gTribItemSN.Items(i), *ev.detEvento.gTribItemSN.Items(i));
    EXPECT_EQ(d.gTotalSN, ev.detEvento.gTotalSN);
    EXPECT_EQ(d.nProtEvTribSN, ev.detEvento.nProtEvTribSN);
    ASSERT_EQ(lido.retEvento.Count(), 1);
    EXPECT_EQ(lido.retEvento.Items(0)->RetInfEvento.nProt, "891260000000031");

    ServidorEventos().ClearRequests();
    c->EventoCTe().Evento.Clear();
    NovoEvento(k.Tipo).dhEvento = QuandoEmProducao();
    // The refusal is an exception that names the type, and the request count after it proves that
    // it came before any connection.
    EXPECT_EQ(tarvo::teste::Mensagem<EZUReCTeException>([&] { c->WebServices().EnvEvento().Executar(); }),
              "Evento " + ev.TipoEvento() + " é registrado pela administração tributária, não pelo emitente: não foi enviado");
    EXPECT_EQ(ServidorEventos().RequestCount(), 0u);
  }
}

// One event a call: a list of two events makes two calls, each with its own answer, its own
// request files and its own processed event.
TEST_F(CTeEnvEventoTest, DoisEventosDuasChamadasDoisArquivos) {
  // Needed for the request and answer files looked for at the end; the processed events depend on
  // SalvarEvento, which SetUp already turned on.
  c->Configuracoes().Geral().SetSalvar(true);
  NovoEvento(teCCe);
  TInfEvento& segundo = NovoEvento(teCCe);
  // Both events have the same type and key, so the sequence alone tells their Ids apart, ending in
  // 001 and 002.
  segundo.nSeqEvento = 2;
  // The answers are used in the order given. Different protocols, 801 and 802, show that each
  // event received the answer of its own call.
  ServidorEventos().SetAnswers({Resposta(RetEvento(kChaveIcp, 135, "Evento registrado", "110110", "135240000000801")),
                         Resposta(RetEvento(kChaveIcp, 135, "Evento registrado", "110110", "135240000000802"))});
  TCTeEnvEvento& s = c->WebServices().EnvEvento();
  s.SetidLote(9);
  ASSERT_TRUE(s.Executar()) << s.Msg();
  EXPECT_EQ(ServidorEventos().RequestCount(), 2u);
  EXPECT_EQ(s.ChamadasRespondidas(), 2);
  const TInfEventoCollection& lista = c->EventoCTe().Evento;
  EXPECT_EQ(lista.Items(0)->RetInfEvento.nProt, "135240000000801");
  EXPECT_EQ(lista.Items(1)->RetInfEvento.nProt, "135240000000802");
  EXPECT_TRUE(EndsStr("001", lista.Items(0)->InfEvento.Id));
  EXPECT_TRUE(EndsStr("002", lista.Items(1)->InfEvento.Id));
  EXPECT_NE(CorpoDoEvento(ServidorEventos().Request(1).Body).find("<nSeqEvento>2</nSeqEvento>"), std::string::npos);
  EXPECT_EQ(ArquivosProcEvento(pasta.Path("Docs")).size(), 2u);
  // The names join the lot and the number of the call: lot 9 gives 9-1 and 9-2, with -ped-eve for
  // the request and -eve for the answer. Without the call number the second would replace the
  // first.
  for (const char* pedido : {"9-1-ped-eve.xml", "9-2-ped-eve.xml", "9-1-eve.xml", "9-2-eve.xml"}) {
    bool achou = false;
    for (const auto& e : fs::recursive_directory_iterator(pasta.Path("Docs")))
      achou = achou || e.path().filename() == pedido;
    EXPECT_TRUE(achou) << pedido;
  }
}

// A rejection: false with the authority's reason, the event keeps no result and nothing of it
// is saved; the events after it are not sent.
TEST_F(CTeEnvEventoTest, RejeicaoNaoRegistraNemEnviaOsSeguintes) {
  NovoEvento(teCancelamento);
  NovoEvento(teCCe);
  // One answer for two events: the first refusal ends the sending, so no second one is needed.
  // Status and message stay in the service object, while the event's own result remains empty.
  ServidorEventos().SetAnswers({Resposta(RetEvento(kChaveIcp, 218, "Rejeicao: CT-e ja cancelado", "110111"))});
  TCTeEnvEvento& s = c->WebServices().EnvEvento();
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.cStat(), 218);
  EXPECT_EQ(s.Msg(), "Rejeicao: CT-e ja cancelado");
  EXPECT_EQ(ServidorEventos().RequestCount(), 1u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(c->EventoCTe().Evento.Items(i)->RetInfEvento.cStat, 0);
    EXPECT_EQ(c->EventoCTe().Evento.Items(i)->RetInfEvento.XML, "");
  }
  EXPECT_TRUE(ArquivosProcEvento(pasta.Path("Docs")).empty());

  // An answer about another document changes no event.
  c->EventoCTe().Evento.Clear();
  NovoEvento(teCancelamento);
  const std::string outra = "35240311222333000181570010000099991839201740";
  ServidorEventos().SetAnswers({Resposta(RetEvento(outra, 135, "Evento registrado", "110111"))});
  // The call succeeds although the event stays without a result. True alone therefore does not
  // mean that the event was registered; the cStat of the event tells it.
  EXPECT_TRUE(s.Executar());
  EXPECT_EQ(c->EventoCTe().Evento.Items(0)->RetInfEvento.cStat, 0);
}

// Refused before anything is sent: an event type without a detail layout, a detail its schema
// refuses, an empty list.
TEST_F(CTeEnvEventoTest, RecusadoAntesDeEnviar) {
  TCTeEnvEvento& s = c->WebServices().EnvEvento();
  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { s.Executar(); }).find("Nenhum Evento adicionado ao Lote"),
            std::string::npos);

  // The writer accepts this type and leaves detEvento empty, so it is the validation before
  // sending that stops it.
  NovoEvento(teMDFeAutorizado2);
  EXPECT_NE(tarvo::teste::Mensagem<EZUReCTeException>([&] { s.Executar(); })
                .find("Falha na validação dos dados do Evento: "),
            std::string::npos);

  c->EventoCTe().Evento.Clear();
  // Three digits where kProt has fifteen: the event is well formed, and only its schema can refuse
  // it.
  NovoEvento(teCancelamento).detEvento.nProt = "123";
  EXPECT_NE(tarvo::teste::Mensagem<EZUReCTeException>([&] { s.Executar(); })
                .find("Falha na validação dos dados do Evento: "),
            std::string::npos);
  // Counts over the three attempts together, since nothing was cleared after SetUp.
  EXPECT_EQ(ServidorEventos().RequestCount(), 0u);
}

// The component: the list's events are completed from the loaded document of their key.
TEST_F(CTeEnvEventoTest, EnviarEventoCompletaPeloDocumentoCarregado) {
  Conhecimento& d = *c->Conhecimentos().Add();
  d.CTe() = CTeRodoviario();
  d.Assinar();
  // Set after signing, as a protocol exists only once the document is authorised; the event has to
  // pick it up from here.
  d.CTe().procCTe.nProt = "135240000000555";
  // Filled without DefinirEvento so that key, protocol and issuer are missing and the sequence is
  // 0. The component must supply the first three from the document and turn the sequence into 1.
  TInfEvento& ev = c->EventoCTe().Evento.New()->InfEvento;
  ev.tpEvento = teCancelamento;
  ev.nSeqEvento = 0;
  ev.dhEvento = Quando();
  ev.detEvento.xJust = "Erro na emissao do documento";
  ServidorEventos().SetAnswers({Resposta(RetEvento(d.NumID(), 135, "Evento registrado", "110111"))});
  ASSERT_TRUE(c->EnviarEvento(3));
  const std::string enviado = CorpoDoEvento(ServidorEventos().Request(0).Body);
  EXPECT_NE(enviado.find("<chCTe>" + d.NumID() + "</chCTe>"), std::string::npos);
  EXPECT_NE(enviado.find("<nSeqEvento>1</nSeqEvento>"), std::string::npos);
  EXPECT_NE(enviado.find("<nProt>135240000000555</nProt>"), std::string::npos);
  EXPECT_NE(enviado.find("<CNPJ>" + d.CTe().emit.CNPJ + "</CNPJ>"), std::string::npos);

  TInfEvento& outro = c->EventoCTe().Evento.New()->InfEvento;
  // The list holds a loaded document, but not one with this key, so there is nothing to complete
  // the event from and the call raises an error.
  outro.chCTe = "35240311222333000181570010000099991839201740";
  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { c->EnviarEvento(4); }).find("Não existe CTe com a chave"),
            std::string::npos);

  std::string stream;
  EXPECT_TRUE(c->GravarStream(stream));
  EXPECT_TRUE(StartsStr("<eventoCTe", stream)) << stream;
}

// Key and digest are taken from the document, so that the answer speaks of the very text signed
// here. Call it after Assinar: before that there is no digest of this signature to repeat.
std::string RespostaConsulta(const Conhecimento& d) {
  return EnvelopeRespostaCTe(
      "cteConsultaCTResult",
      "<retConsSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
      "<verAplic>SP-CTe-4</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF>"
      "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000000444\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4</verAplic><chCTe>" +
          d.NumID() + "</chCTe><dhRecbto>2024-03-05T10:21:00-03:00</dhRecbto><nProt>135240000000444</nProt><digVal>" +
          d.CTe().signature.DigestValue +
          "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></retConsSitCTe>");
}

// The cancellation consults each document for its protocol and sends its event; a refusal
// raises the authority's reason, or ends with false when the log handler takes it.
TEST_F(CTeEnvEventoTest, CancelamentoConsultaEEnviaOEventoDeCadaDocumento) {
  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { c->Cancelamento("Erro na emissao do documento"); })
                .find("Nenhum CT-e Informado!"),
            std::string::npos);
  Conhecimento& d = *c->Conhecimentos().Add();
  d.CTe() = CTeRodoviario();
  d.Assinar();
  // Six answers for three cancellations, each using a consultation and then an event: the first is
  // registered, the other two are refused.
  ServidorEventos().SetAnswers({TScriptedAnswer::Soap(RespostaConsulta(d)),
                         Resposta(RetEvento(d.NumID(), 135, "Evento registrado", "110111")),
                         TScriptedAnswer::Soap(RespostaConsulta(d)),
                         Resposta(RetEvento(d.NumID(), 220, "Rejeicao: Prazo de cancelamento superior", "110111")),
                         TScriptedAnswer::Soap(RespostaConsulta(d)),
                         Resposta(RetEvento(d.NumID(), 220, "Rejeicao: Prazo de cancelamento superior", "110111"))});
  ASSERT_TRUE(c->Cancelamento("Erro na emissao do documento", 5));
  ASSERT_EQ(ServidorEventos().RequestCount(), 2u);
  // Request 0 is the consultation and request 1 the event. The document had no protocol of its
  // own, so the 135240000000444 expected in the event can only come from the answer to the
  // consultation.
  const std::string enviado = CorpoDoEvento(ServidorEventos().Request(1).Body);
  EXPECT_NE(enviado.find("<evCancCTe><descEvento>Cancelamento</descEvento><nProt>135240000000444</nProt>"
                         "<xJust>Erro na emissao do documento</xJust></evCancCTe>"),
            std::string::npos)
      << enviado;
  EXPECT_EQ(c->EventoCTe().Evento.Items(0)->RetInfEvento.cStat, 135);

  EXPECT_NE(tarvo::teste::Mensagem<std::exception>([&] { c->Cancelamento("Erro na emissao do documento"); })
                .find("Rejeicao: Prazo de cancelamento superior"),
            std::string::npos);
  // The same refusal as before now ends in false: the handler sets tratado, and the error counts
  // as dealt with instead of being raised.
  c->SetOnGerarLog([](const std::string&, bool& tratado) { tratado = true; });
  EXPECT_FALSE(c->Cancelamento("Erro na emissao do documento"));
}

// Stands in for the printing component: it renders nothing and just reports a path, which is
// enough because the test compares the names handed to the mail.
class TDACTEEventoTeste : public TZUReCTeDACTEClass {
public:
  void ImprimirEVENTOPDF(const TCTe*) override { SetArquivoPDF("/tmp/evento-cte-teste.pdf"); }
};

// The event mail: the event's XML named after its Id, the events' PDF, the caller's files;
// once the event is registered its processed event travels.
TEST(EventoCTeEmailTest, XmlDoEventoEPdf) {
  TTempFolder pasta;
  auto c = NovoComponente(pasta);
  DefinirEvento(c->EventoCTe().Evento.New()->InfEvento, teCCe);
  // The test keeps its own share of the mail object, so it can look at what was recorded after the
  // component has used it.
  auto mail = std::make_shared<tarvo::teste::TMailGravado>();
  c->SetMAIL(mail);
  // Without a printing component the call fails before the mail goes out, which the zero count
  // below confirms.
  EXPECT_EQ(tarvo::teste::Mensagem<EZUReCTeException>([&] { c->EnviarEmailEvento("a@b.com", "Evento"); }),
            "Componente DACTE não associado.");
  EXPECT_EQ(mail->Envios, 0);

  TDACTEEventoTeste dacte;
  c->SetDACTE(&dacte);
  c->EnviarEmailEvento("a@b.com", "Evento", {"Segue"}, {}, {"/tmp/outro.txt"});
  EXPECT_EQ(mail->Envios, 1);
  ASSERT_EQ(mail->Anexos.size(), 1u);
  // DefinirEvento leaves the Id empty, so it has to be read after the mail call, which generates
  // the event.
  const std::string id = c->EventoCTe().Evento.Items(0)->InfEvento.Id;
  EXPECT_EQ(mail->Anexos[0].first, OnlyNumbers(id) + "-procEventoCTe.xml");
  // Not registered yet, the event travels as the plain eventoCTe, though already under the name of
  // a processed one.
  EXPECT_TRUE(StartsStr("<eventoCTe", mail->Anexos[0].second));
  // The caller's files come first and the PDF of the events is added after them.
  EXPECT_EQ(mail->Arquivos, (std::vector<std::string>{"/tmp/outro.txt", "/tmp/evento-cte-teste.pdf"}));

  // Setting the processed text by hand takes the place of a registration: from then on this text
  // is attached, unchanged and with its XML declaration.
  c->EventoCTe().Evento.Items(0)->RetInfEvento.XML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoCTe/>";
  c->EnviarEmailEvento("a@b.com", "Evento");
  EXPECT_EQ(mail->Anexos.at(0).second, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoCTe/>");
  // dacte was declared after the component and is destroyed first, so the pointer is taken back
  // before the scope ends.
  c->SetDACTE(nullptr);
}

}  // namespace
}  // namespace tarvo::cte::teste
