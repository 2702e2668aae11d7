/*
 * Drives the NF-e event classes through their three uses: the event model, the request writer and
 * the answer reader. The usual path fills a TInfEvento with PreencherEvento, lets GerarXml build
 * the batch, then inspects XmlEnvio, ListaDeAlertas or the detail's schema validation. The reader
 * tests assign text to XmlRetorno, call LerXml and check its result before looking at the fields.
 * Several tests join both halves, feeding written XML to the reader or writing a read event again.
 * Each case works on fresh writer and reader objects, so alerts and collections from one never
 * reach the next.
 */
#include "nfe/services/EventoNFe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "nfe/services/EventoNFeTestSupport.h"
#include "nfe/services/RetEnvEventoNFe.h"

namespace tarvo::nfe {
namespace {

using namespace teste;
using enum TZUReTipoEvento;

// Resumes one character after each match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
int Contar(const std::string& s, const std::string& sub) {
  int n = 0;
  for (std::size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++n;
  return n;
}

// Looks for the text anywhere inside an alert, so a test can quote just the part that identifies
// it and ignore whatever the writer puts around it.
bool TemAlerta(const TEventoNFe& w, const std::string& texto) {
  return std::any_of(w.ListaDeAlertas.begin(), w.ListaDeAlertas.end(),
                     [&](const std::string& a) { return a.find(texto) != std::string::npos; });
}

// Cuts the text between the first ini and the next fim after it. A missing marker gives an empty
// string, the same result as an empty element, so a caller that needs the element to exist has to
// check the length as well.
std::string Entre(const std::string& s, const std::string& ini, const std::string& fim) {
  std::size_t a = s.find(ini);
  if (a == std::string::npos) return {};
  a += ini.size();
  std::size_t b = s.find(fim, a);
  return b == std::string::npos ? std::string() : s.substr(a, b - a);
}

// One event of a type written by a fresh writer.
std::string Escrever(TEventoNFe& w, TZUReTipoEvento tipo, const std::string& chave = ChaveTeste()) {
  // New() appends to the writer's collection, so the result holds a single event only when w
  // arrives empty. XmlEnvio is read after GerarXml, which builds the text.
  w.Versao = "1.00";
  w.idLote = 1;
  PreencherEvento(w.Evento.New()->InfEvento, tipo, chave);
  w.GerarXml();
  return w.XmlEnvio();
}

// ---------------------------------------------------------------------------------------------
// Event model

TEST(InfEvento, OrgaoVemDaChaveQuandoNaoInformado) {
  // The state comes from the first two digits of the key, 35 here. An empty key or one starting
  // with letters gives 0 instead of an error, and a value set explicitly wins over the key: 91
  // stays although the key begins with 35.
  TInfEvento ev;
  ev.chNFe = "35240512345678000190550010000012341123456780";
  EXPECT_EQ(ev.cOrgao(), 35);
  ev.chNFe.clear();
  EXPECT_EQ(ev.cOrgao(), 0);
  ev.chNFe = "AB24";
  EXPECT_EQ(ev.cOrgao(), 0);
  ev.SetcOrgao(91);
  ev.chNFe = "35240512345678000190550010000012341123456780";
  EXPECT_EQ(ev.cOrgao(), 91);
}

TEST(InfEvento, CondicoesDeUsoFixasQuandoVazias) {
  TDetEvento d;
  // size() counts bytes, so an accented character slipping into the fixed text would change this
  // number as surely as an added word.
  EXPECT_EQ(d.xCondUso().size(), 525u);
  EXPECT_EQ(d.xCondUso().find("A Carta de Correcao e disciplinada"), 0u);
  d.SetxCondUso("Outro texto");
  EXPECT_EQ(d.xCondUso(), "Outro texto");
  // Setting an empty text does not blank the conditions: the getter falls back to the fixed
  // constant whenever nothing is stored.
  d.SetxCondUso("");
  EXPECT_EQ(d.xCondUso(), kCondicoesUsoCCe);
}

TEST(InfEvento, DescricoesETitulos) {
  // descricao is what DescEvento gives for an event, while titulo comes from the static
  // DescricaoTipoEvento. The two are checked apart because they may differ in case, accents and
  // wording, as in the first two rows. codigo also labels the failing row.
  struct Caso {
    TZUReTipoEvento tipo;
    const char* descricao;
    const char* titulo;
    const char* codigo;
  };
  // The rows cover types whose two texts differ, types where they are equal, and types with a code
  // but neither text. teNaoMapeado has a title and no description, and its code is the negative
  // text "-99999".
  const Caso casos[] = {
      {teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA", "110110"},
      {teCancelamento, "Cancelamento", "CANCELAMENTO DE NF-e", "110111"},
      {teCancConcFinanceira, "Cancelamento Conciliação Financeira", "Cancelamento Conciliação Financeira", "110751"},
      {teManifPedTransfCredIBSSucessao, "", "", "212110"},
      {teManifPedTransfCredCBSSucessao, "", "", "212120"},
      {teNaoMapeado, "", "Não Definido", "-99999"},
      {teEncerramento, "Encerramento", "ENCERRAMENTO", "110112"},
      {teMDFeCancelado2, "MDF-e Cancelado", "MDF-e Cancelado", "310611"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    TInfEvento ev;
    ev.tpEvento = c.tipo;
    EXPECT_EQ(ev.DescEvento(), c.descricao);
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(c.tipo), c.titulo);
    EXPECT_EQ(ev.TipoEvento(), c.codigo);
  }
}

TEST(InfEvento, DetalheNovoVazio) {
  TDetEvento d;
  // Counts cannot be negative, so a sum of 0 shows that each of the nine collections starts empty.
  EXPECT_EQ(d.itemPedido.Count() + d.autXML.Count() + d.detPag.Count() + d.gCredPres.Count() + d.gConsumo.Count() +
                d.gPerecimento.Count() + d.gImobilizacao.Count() + d.gConsumoComb.Count() + d.gCredito.Count(),
            0);
  EXPECT_TRUE(d.dest.UF.empty() && d.dest.CNPJCPF.empty() && d.dest.idEstrangeiro.empty() && d.dest.IE.empty());
  // A copied event shares nothing with its source.
  TInfEvento a;
  a.detEvento.itemPedido.New()->numItem = 3;
  // The copy has to duplicate the items, not the pointers to them: with shared items, writing 4
  // through b would turn a's 3 into 4 as well.
  TInfEvento b = a;
  b.detEvento.itemPedido.Items(0)->numItem = 4;
  EXPECT_EQ(a.detEvento.itemPedido.Items(0)->numItem, 3);
}

// ---------------------------------------------------------------------------------------------
// Request writer

// Each type's detail, written as the writer writes it, is accepted by its own detail schema.
TEST(EventoNFeWriter, DetalheDeCadaTipoValidaNoSeuSchema) {
  tarvo::teste::TTempFolder pasta;
  for (TZUReTipoEvento tipo : TiposComDetalhe()) {
    for (int modelo : {55, 65}) {
      // Only EPEC has one schema per document model, which EsquemaDetalhe picks from the key. The
      // other types would just repeat the model 55 run, so model 65 is skipped for them.
      if (modelo == 65 && tipo != teEPECNFe) continue;
      SCOPED_TRACE(TpEventoToStr(tipo) + " modelo " + std::to_string(modelo));
      TEventoNFe w;
      const std::string chave = ChaveTeste(1234, modelo);
      std::string xml = Escrever(w, tipo, chave);
      auto detalhes = DetalhesDoLote(xml);
      // Asserted, not merely expected, because the next check indexes detalhes[0]. The whole batch
      // is printed when the count is wrong.
      ASSERT_EQ(detalhes.size(), 1u) << xml;
      std::string saida;
      // A zero exit code means that xmllint accepted the detail. Its output is captured in saida
      // so that a failure shows the schema error beside the offending XML.
      EXPECT_EQ(ValidarComXmllint(pasta, detalhes[0], EsquemaDetalhe(tipo, chave), &saida), 0)
          << saida << "\n" << detalhes[0];
      // An alert fails the case even if the schema accepts the detail: data from PreencherEvento
      // is meant to be complete for its type.
      for (const auto& a : w.ListaDeAlertas) ADD_FAILURE() << a;
    }
  }
}

// The Id is "ID", the six-digit type code, the key's digits and a two-digit sequence: 2 + 6 + 44 +
// 2 = 54. A key of 43 digits gives 53 and raises the alert, yet the Id is still written. The
// sequence is padded, so 1 ends in "01" and 10 in "10".
TEST(EventoNFeWriter, IdDoEvento) {
  struct Caso {
    const char* nome;
    std::string chave;
    int seq;
    std::size_t tamanho;
    const char* fim;
    bool alerta;
  };
  const std::string chave = ChaveTeste();
  // Puts a space after the fourth digit and a dot after the eighth, which makes the text 46
  // characters long while its digits stay the same 44.
  std::string pontuada = chave.substr(0, 4) + " " + chave.substr(4, 4) + "." + chave.substr(8);
  const Caso casos[] = {
      {"sequencia 1", chave, 1, 54, "01", false},
      {"sequencia 10", chave, 10, 54, "10", false},
      {"chave de 43", chave.substr(0, 43), 1, 53, "01", true},
      {"chave pontuada", pontuada, 1, 54, "01", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEventoNFe w;
    w.Versao = "1.00";
    TInfEvento& ev = w.Evento.New()->InfEvento;
    PreencherEvento(ev, teCCe, c.chave);
    // Set after PreencherEvento, which resets the sequence to 1.
    ev.nSeqEvento = c.seq;
    w.GerarXml();
    EXPECT_EQ(ev.id.size(), c.tamanho) << ev.id;
    EXPECT_EQ(ev.id.substr(0, 8), "ID110110");
    EXPECT_EQ(ev.id.substr(ev.id.size() - 2), c.fim);
    EXPECT_EQ(TemAlerta(w, "ID de Evento inválido"), c.alerta);
    // The key is written exactly as given, separators included. Only the Id is reduced to digits,
    // which is why the pointed key still yields 54 characters and no alert.
    EXPECT_EQ(Entre(w.XmlEnvio(), "<chNFe>", "</chNFe>"), c.chave);
  }
  // The pointed key gives the same Id as the plain one.
  TEventoNFe a, b;
  Escrever(a, teCCe, chave);
  Escrever(b, teCCe, pontuada);
  EXPECT_EQ(a.Evento.Items(0)->InfEvento.id, b.Evento.Items(0)->InfEvento.id);
}

TEST(EventoNFeWriter, DocumentoDoAutor) {
  // The key of an individual's document: series 920 and the 11-digit CPF padded with zeros to the
  // 14 positions of a CNPJ.
  const std::string chaveCPF = ChaveTeste(10, 55, 920, "00012345678909");
  struct Caso {
    const char* nome;
    TZUReTipoEvento tipo;
    std::string cnpj;
    std::string chave;
    const char* tag;
    std::string valor;
  };
  // With a key of series 920 the padded author loses its three zeros and goes out as an 11-digit
  // CPF. The same author and key on a manifestation keep the CNPJ tag and all 14 digits, so the
  // type matters as well as the series. With no author given, the one inside the key is used.
  const Caso casos[] = {
      {"CNPJ", teCCe, kCNPJCertificado, ChaveTeste(), "CNPJ", kCNPJCertificado},
      {"CPF de serie 910-969", teCCe, "00012345678909", chaveCPF, "CPF", "12345678909"},
      {"manifestacao fica com CNPJ", teManifDestCiencia, "00012345678909", chaveCPF, "CNPJ", "00012345678909"},
      {"sem autor: o da chave", teCCe, "", ChaveTeste(), "CNPJ", kCNPJCertificado},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEventoNFe w;
    w.Versao = "1.00";
    TInfEvento& ev = w.Evento.New()->InfEvento;
    PreencherEvento(ev, c.tipo, c.chave);
    // Replaces the certificate's CNPJ that PreencherEvento has just put there, so it must come
    // after that call.
    ev.CNPJ = c.cnpj;
    w.GerarXml();
    // Entre returns the first such element, so the check depends on the author being written ahead
    // of any same-named tag in the detail.
    EXPECT_EQ(Entre(w.XmlEnvio(), std::string("<") + c.tag + ">", std::string("</") + c.tag + ">"), c.valor)
        << w.XmlEnvio();
  }
}

// One event more than the limit of 20 in the alert. The writer warns but drops nothing: all 21 are
// in the text. The keys run from number 100 to 120, so no two events are alike.
TEST(EventoNFeWriter, LoteAcimaDoLimiteEscritoComAlerta) {
  TEventoNFe w;
  w.Versao = "1.00";
  for (int i = 0; i < 21; ++i) PreencherEvento(w.Evento.New()->InfEvento, teCCe, ChaveTeste(100 + i));
  w.GerarXml();
  EXPECT_EQ(Contar(w.XmlEnvio(), "<evento "), 21);
  EXPECT_TRUE(TemAlerta(w, "Número de ocorrências maior que o máximo permitido - Máximo 20"));
  // The batch has to stay on a single line, with no break between or inside the events.
  EXPECT_EQ(w.XmlEnvio().find('\n'), std::string::npos);
}

TEST(EventoNFeWriter, CampoPorTipo) {
  // ajustar changes the filled detail just before writing, and nullptr leaves it as
  // PreencherEvento made it. Being a plain function pointer, it takes only lambdas that capture
  // nothing.
  struct Caso {
    const char* nome;
    TZUReTipoEvento tipo;
    int modelo;
    void (*ajustar)(TDetEvento&);
    std::vector<std::string> presentes;
    std::vector<std::string> ausentes;
  };
  // Each row pins a field that depends on the type, the model or another value. In model 55 the
  // EPEC totals sit inside dest, with vST. In model 65 without a recipient they follow directly in
  // detEvento and vST disappears. A refusal (2) drops xJustMotivo although the detail holds one,
  // and an actor without permission (0) drops xCondUso.
  const Caso casos[] = {
      {"CC-e sem condicoes de uso", teCCe, 55, nullptr,
       {std::string("<xCondUso>") + kCondicoesUsoCCe + "</xCondUso>"}, {}},
      {"EPEC 65 sem destinatario", teEPECNFe, 65, [](TDetEvento& d) { d.dest = TDestinatario(); },
       {"<vNF>100.00</vNF><vICMS>18.00</vICMS></detEvento>"}, {"<dest>", "<vST>"}},
      {"EPEC 55 com destinatario", teEPECNFe, 55, nullptr,
       {"<dest><UF>SP</UF><CNPJ>58716523000119</CNPJ><vNF>100.00</vNF><vICMS>18.00</vICMS><vST>0.00</vST></dest>"},
       {}},
      {"insucesso por recusa", teInsucessoEntregaNFe, 55, [](TDetEvento& d) { d.tpMotivo = TtpMotivo::tmRecusa; },
       {"<tpMotivo>2</tpMotivo>"}, {"<xJustMotivo>"}},
      {"desconhecimento com justificativa", teManifDestDesconhecimento, 55, nullptr,
       {"<xJust>Operacao nao reconhecida pelo destinatario</xJust>"}, {}},
      {"desconhecimento sem justificativa", teManifDestDesconhecimento, 55, [](TDetEvento& d) { d.xJust.clear(); },
       {}, {"<xJust>"}},
      {"ator sem permissao", teAtorInteressadoNFe, 55,
       [](TDetEvento& d) { d.tpAutorizacao = TAutorizacao::taNaoPermite; },
       {"<autXML><CNPJ>58716523000119</CNPJ></autXML><tpAutorizacao>0</tpAutorizacao></detEvento>"}, {"<xCondUso>"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEventoNFe w;
    w.Versao = "1.00";
    TInfEvento& ev = w.Evento.New()->InfEvento;
    PreencherEvento(ev, c.tipo, ChaveTeste(1234, c.modelo));
    if (c.ajustar) c.ajustar(ev.detEvento);
    w.GerarXml();
    // The fragments include neighbouring and closing tags on purpose, so they check the order and
    // place of the fields and not just their presence.
    for (const auto& p : c.presentes) EXPECT_NE(w.XmlEnvio().find(p), std::string::npos) << p << "\n" << w.XmlEnvio();
    for (const auto& a : c.ausentes) EXPECT_EQ(w.XmlEnvio().find(a), std::string::npos) << a << "\n" << w.XmlEnvio();
  }
}

// The tax-reform and reconciliation details carry accents the layout requires; the events
// around them are written as configured, and the option holds its value again afterwards.
TEST(EventoNFeWriter, AcentosSoNosDetalhesQueOsExigem) {
  TEventoNFe w;
  w.Versao = "1.00";
  w.Opcoes().RetirarAcentos = true;
  // The accented event goes first and the correction letter second. Were the option left off after
  // the first detail, the second would keep its accents and the check on xCorrecao below would
  // fail.
  PreencherEvento(w.Evento.New()->InfEvento, teCancConcFinanceira, ChaveTeste(1));
  TInfEvento& cce = w.Evento.New()->InfEvento;
  PreencherEvento(cce, teCCe, ChaveTeste(2));
  // Replaces the unaccented text from PreencherEvento, which would pass whether or not accents
  // were removed.
  cce.detEvento.xCorrecao = "Correção da descrição do produto";
  w.GerarXml();
  EXPECT_NE(w.XmlEnvio().find("<descEvento>Cancelamento Conciliação Financeira</descEvento>"), std::string::npos);
  EXPECT_NE(w.XmlEnvio().find("<xCorrecao>Correcao da descricao do produto</xCorrecao>"), std::string::npos)
      << w.XmlEnvio();
  EXPECT_TRUE(w.Opcoes().RetirarAcentos);
}

TEST(EventoNFeWriter, TipoSemLeiauteDeDetalhe) {
  // Having a description does not imply having a layout: teEncerramento has a name and a title but
  // is still refused a detail here.
  for (TZUReTipoEvento tipo : {teImporALCZFM, teManifPedTransfCredCBSSucessao, teEncerramento}) {
    SCOPED_TRACE(TpEventoToStr(tipo));
    EXPECT_FALSE(TEventoNFe::PossuiLeiauteDetalhe(tipo));
    TEventoNFe w;
    std::string xml = Escrever(w, tipo);
    // Searched without the closing ">" because a written detEvento carries attributes.
    EXPECT_EQ(xml.find("<detEvento"), std::string::npos);
    EXPECT_TRUE(TemAlerta(w, "sem leiaute de detalhe"));
  }
}

// Names are of two kinds: the batch number plus a suffix, as in "77-cce.xml", or the first event's
// key plus a suffix. GerarXml is not called, so the name depends only on idLote, the key and the
// type passed in, not on the event's own tpEvento.
TEST(EventoNFeWriter, NomeDoArquivo) {
  TEventoNFe w;
  w.idLote = 77;
  const std::string chave = ChaveTeste();
  w.Evento.New()->InfEvento.chNFe = chave;
  // Both kinds of cancellation share one suffix, so within the same batch number they give the
  // same file name.
  const std::pair<TZUReTipoEvento, std::string> casos[] = {
      {teCCe, "77-cce.xml"},
      {teCancelamento, "77-can-eve.xml"},
      {teCancSubst, "77-can-eve.xml"},
      {teManifDestOperNaoRealizada, "77-man-des.xml"},
      {teEPECNFe, chave + "-ped-epec.xml"},
      {tePedProrrog2, chave + "-ped-prorr.xml"},
      {teCanPedProrrog1, chave + "-can-prorr.xml"},
      {teComprEntregaNFe, chave + "-comp-entr.xml"},
      {teCancComprEntregaNFe, chave + "-can-entr.xml"},
      {teAtorInteressadoNFe, chave + "-ator-inter.xml"},
  };
  for (const auto& [tipo, nome] : casos) EXPECT_EQ(w.ObterNomeArquivo(tipo), nome);
  // A key typed with separators, or with a path in it, names the file by its digits alone.
  w.Evento.Items(0)->InfEvento.chNFe = "../" + chave.substr(0, 4) + " " + chave.substr(4, 4) + "." + chave.substr(8);
  // Dropping everything but digits also removes "../", so the key cannot move the file to another
  // folder.
  EXPECT_EQ(w.ObterNomeArquivo(teEPECNFe), chave + "-ped-epec.xml");
  // Two checks in one: the inner catch compares the message, and the outer macro confirms that the
  // exception type leaves the block.
  EXPECT_THROW(
      {
        try {
          w.ObterNomeArquivo(teConcFinanceira);
        } catch (const EventoException& e) {
          EXPECT_STREQ(e.what(), "Obter nome do arquivo de Evento não Implementado!");
          // Without the rethrow the exception would end here and EXPECT_THROW would report that
          // nothing was thrown.
          throw;
        }
      },
      EventoException);
}

// ---------------------------------------------------------------------------------------------
// Answer reader

const char* kRetLote = R"(<retEnvEvento xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">
<idLote>42</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>
<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>
<retEvento versao="1.00"><infEvento Id="ID135240000000011"><tpAmb>2</tpAmb><verAplic>SP</verAplic>
<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>
<chNFe>CHAVE1</chNFe><tpEvento>110110</tpEvento><xEvento>Carta de Correcao</xEvento><nSeqEvento>2</nSeqEvento>
<CPFDest>12345678909</CPFDest><emailDest>a@b.com</emailDest><dhRegEvento>2024-05-31T14:05:09-03:00</dhRegEvento>
<nProt>135240000000011</nProt></infEvento></retEvento>
<retEvento versao="1.00"><infEvento><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>573</cStat>
<xMotivo>Rejeicao: Duplicidade de Evento</xMotivo><chNFe>CHAVE2</chNFe><tpEvento>110111</tpEvento>
<chNFePend>CHAVEPENDENTE</chNFePend><dhRegEvento>2024-05-31T14:05:10-03:00</dhRegEvento></infEvento></retEvento>
</retEnvEvento>)";

// An empty answer returns false and the 7 set beforehand survives, so callers must go by the
// result and not by the fields. Text that is not well-formed XML is also reported by the return
// value.
TEST(RetEventoNFe, VazioDevolveFalsoSemMudarNada) {
  TRetEventoNFe r;
  r.cStat = 7;
  EXPECT_FALSE(r.LerXml());
  EXPECT_EQ(r.cStat, 7);
  r.XmlRetorno = "<nao fecha";
  EXPECT_FALSE(r.LerXml());
}

// The batch and its events have separate results: the batch is 128 (processed) while its first
// event is 135 (registered) and its second 573 (rejected). A caller that looks at the batch status
// alone would miss the rejection.
TEST(RetEventoNFe, RetornoDoLote) {
  TRetEventoNFe r;
  r.XmlRetorno = kRetLote;
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.versao, "1.00");
  EXPECT_EQ(r.idLote, 42);
  EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.cOrgao, 35);
  EXPECT_EQ(r.cStat, 128);
  // InfEvento holds an event as sent. An answer has only results, which go to retEvento, so it
  // stays empty.
  EXPECT_TRUE(r.InfEvento.chNFe.empty());
  ASSERT_EQ(r.retEvento.Count(), 2);
  const TRetInfEvento& a = r.retEvento.Items(0)->RetInfEvento;
  EXPECT_EQ(a.Id, "ID135240000000011");
  EXPECT_EQ(a.cStat, 135);
  EXPECT_EQ(a.tpEvento, teCCe);
  EXPECT_EQ(a.nSeqEvento, 2);
  // The recipient came in a CPFDest element. CPF and CNPJ share this one field, and the length of
  // the value tells them apart.
  EXPECT_EQ(a.CNPJDest, "12345678909");
  EXPECT_EQ(a.nProt, "135240000000011");
  // The date holds the clock time as written in the answer, 14:05:09, not converted to UTC or to
  // the machine's zone.
  EXPECT_EQ(a.dhRegEvento, EncodeDateTime(2024, 5, 31, 14, 5, 9));
  // Position 0 shows that the kept text starts at the infEvento element itself, without the
  // retEvento around it.
  EXPECT_EQ(a.XML.find("<infEvento Id=\"ID135240000000011\">"), 0u);
  const TRetInfEvento& b = r.retEvento.Items(1)->RetInfEvento;
  EXPECT_EQ(b.cStat, 573);
  EXPECT_EQ(b.tpEvento, teCancelamento);
  // An event result without tpAmb reads as production even though the batch around it says
  // homologation: the value is not inherited.
  EXPECT_EQ(b.tpAmb, TZUReTipoAmbiente::taProducao);  // absent
  ASSERT_EQ(b.chNFePend.Count(), 1);
  EXPECT_EQ(b.chNFePend.Items(0)->ChavePend, "CHAVEPENDENTE");
}

// Unlike an event result, the batch keeps the tpAmb the reader already had when the answer has
// none, as this rejected batch shows. The caller can therefore set the environment before LerXml
// and still find it afterwards.
TEST(RetEventoNFe, LoteSemAmbienteMantemOAnterior) {
  TRetEventoNFe r;
  r.tpAmb = TZUReTipoAmbiente::taHomologacao;
  r.XmlRetorno = "<retEnvEvento versao=\"1.00\"><idLote>1</idLote><cStat>215</cStat></retEnvEvento>";
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.cStat, 215);
}

// What the writer writes, the reader reads back: the envEvento of three events gives the first.
TEST(RetEventoNFe, LoteEnviadoDevolveOPrimeiroEvento) {
  TEventoNFe w;
  w.Versao = "1.00";
  w.idLote = 9;
  // EPEC goes first because its detail has a recipient and amounts to compare. The other two
  // events follow to show that they do not overwrite it.
  PreencherEvento(w.Evento.New()->InfEvento, teEPECNFe, ChaveTeste(1));
  PreencherEvento(w.Evento.New()->InfEvento, teCCe, ChaveTeste(2));
  PreencherEvento(w.Evento.New()->InfEvento, teConcFinanceira, ChaveTeste(3));
  w.GerarXml();

  TRetEventoNFe r;
  r.XmlRetorno = w.XmlEnvio();
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.idLote, 9);
  const TInfEvento& ev = r.InfEvento;
  EXPECT_EQ(ev.id, w.Evento.Items(0)->InfEvento.id);
  EXPECT_EQ(ev.chNFe, ChaveTeste(1));
  EXPECT_EQ(ev.tpEvento, teEPECNFe);
  EXPECT_EQ(ev.tpAmb, TZUReTipoAmbiente::taHomologacao);
  EXPECT_EQ(ev.CNPJ, kCNPJCertificado);
  // The same instant that PreencherEvento stores, so the offset added on writing does not shift
  // the time on the way back.
  EXPECT_EQ(ev.dhEvento, EncodeDateTime(2024, 5, 31, 14, 5, 9));
  EXPECT_EQ(ev.versaoEvento, "1.00");
  EXPECT_EQ(ev.detEvento.descEvento, "EPEC");
  EXPECT_EQ(ev.detEvento.tpNF, TTipoNFe::tnSaida);
  EXPECT_EQ(ev.detEvento.dest.CNPJCPF, "58716523000119");
  EXPECT_EQ(ev.detEvento.vICMS, Currency(18));
  // The correction letter read from a text without xCondUso keeps the fixed conditions.
  EXPECT_EQ(ev.detEvento.xCondUso(), kCondicoesUsoCCe);
  // Nothing signs the batch here, so there is no signature to read, and a request has no results
  // either.
  EXPECT_TRUE(r.signature.URI.empty());
  EXPECT_EQ(r.retEvento.Count(), 0);
}

// A detail written and read back keeps the fields of its type, wherever the layout puts them.
TEST(RetEventoNFe, DetalheEscritoELidoDeVolta) {
  // conferir gets the detail read back first and the written one second. Only the fields that
  // matter for the type are compared, not the whole detail.
  struct Caso {
    const char* nome;
    TZUReTipoEvento tipo;
    int modelo;
    void (*conferir)(const TDetEvento& lido, const TDetEvento& escrito);
  };
  const Caso casos[] = {
      {"cancelamento por substituicao", teCancSubst, 55,
       [](const TDetEvento& l, const TDetEvento& e) {
         EXPECT_EQ(l.chNFeRef, e.chNFeRef);
         EXPECT_EQ(l.nProt, e.nProt);
       }},
      {"EPEC de NF-e", teEPECNFe, 55,
       [](const TDetEvento& l, const TDetEvento& e) {
         EXPECT_EQ(l.vNF, e.vNF);
         EXPECT_EQ(l.vICMS, e.vICMS);
         EXPECT_EQ(l.dest.CNPJCPF, e.dest.CNPJCPF);
       }},
      {"vinculacao de pagamento", teVinculacaoPagamento, 55,
       [](const TDetEvento& l, const TDetEvento& e) {
         // Compared with fixed values and not with the written detail, because PreencherEvento
         // sets neither descEvento nor tpAutor for this type.
         EXPECT_EQ(l.descEvento, "Vinculação Pagamento");
         EXPECT_EQ(l.tpAutor, TdfeTipoAutor::taEmpresaEmitente);
         EXPECT_EQ(l.nProt, e.nProt);
         EXPECT_EQ(l.gPgto.idTransacao, e.gPgto.idTransacao);
         EXPECT_EQ(l.gPgto.tpMeioPgto, e.gPgto.tpMeioPgto);
         EXPECT_EQ(l.gPgto.CNPJReceb, e.gPgto.CNPJReceb);
         EXPECT_EQ(l.gPgto.CNPJBasePSP, e.gPgto.CNPJBasePSP);
       }},
      {"EPEC de NFC-e", teEPECNFe, 65,
       [](const TDetEvento& l, const TDetEvento& e) {
         // The same fields as in the model 55 row, but here the amounts are written outside dest,
         // so the reader has to find them in another place.
         EXPECT_EQ(l.vNF, e.vNF);
         EXPECT_EQ(l.vICMS, e.vICMS);
         EXPECT_EQ(l.dest.UF, e.dest.UF);
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEventoNFe w;
    const std::string xml = Escrever(w, c.tipo, ChaveTeste(1234, c.modelo));
    TRetEventoNFe r;
    r.XmlRetorno = xml;
    ASSERT_TRUE(r.LerXml());
    c.conferir(r.InfEvento.detEvento, w.Evento.Items(0)->InfEvento.detEvento);
  }
}

// An event read keeps the offsets of its times and is written back with them, whatever the
// machine's zone and the state's offset ("Z" and "-00:00" included).
TEST(RetEventoNFe, FusoDasDatasLidasReescritoComoLido) {
  for (const char* fuso : {"-03:00", "-04:00", "+01:00", "-00:00", "Z"}) {
    SCOPED_TRACE(fuso);
    TEventoNFe w;
    std::string xml = Escrever(w, teEPECNFe, ChaveTeste(1234, 55));
    const std::string dhEvento = Entre(xml, "<dhEvento>", "</dhEvento>");
    const std::string dhEmi = Entre(xml, "<dhEmi>", "</dhEmi>");
    // A date, a time and a numeric offset take 19 + 6 = 25 characters. Checking this first also
    // catches an element Entre did not find, whose empty text would make the replacements below
    // insert at the start of the XML.
    ASSERT_EQ(dhEvento.size(), 25u);
    ASSERT_EQ(dhEmi.size(), 25u);
    const std::string lidoEvento = "2024-05-31T10:00:01" + std::string(fuso);
    const std::string lidoEmi = "2024-05-30T23:59:59" + std::string(fuso);
    // PreencherEvento gives dhEvento and dhEmi the same instant, so their texts can be identical.
    // The first replacement changes the first occurrence, the event's own time, and thereby leaves
    // the emission time for the next line to find. Swapping the two lines would put the values in
    // the wrong elements.
    xml.replace(xml.find(dhEvento), dhEvento.size(), lidoEvento);
    xml.replace(xml.find(dhEmi), dhEmi.size(), lidoEmi);

    TRetEventoNFe r;
    r.XmlRetorno = xml;
    ASSERT_TRUE(r.LerXml());
    TEventoNFe reescrito;
    // Only the event is copied from the reader, so the version and batch number have to be
    // supplied again before writing.
    reescrito.Versao = "1.00";
    reescrito.idLote = 1;
    reescrito.Evento.New()->InfEvento = r.InfEvento;
    reescrito.GerarXml();
    // Compared as text: as instants "Z" and "-00:00" are equal, and a change from one to the other
    // would go unnoticed.
    EXPECT_EQ(Entre(reescrito.XmlEnvio(), "<dhEvento>", "</dhEvento>"), lidoEvento);
    EXPECT_EQ(Entre(reescrito.XmlEnvio(), "<dhEmi>", "</dhEmi>"), lidoEmi);
  }
}

// Reads one event in three wrappings: alone, inside procEventoNFe with its result, and inside a
// document that also holds the note. The same evento text is reused, so any difference comes from
// the wrapping.
TEST(RetEventoNFe, EventoAvulsoComAssinaturaEProcessado) {
  const std::string inf =
      "<infEvento Id=\"ID1101113524051\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CPF>12345678909</CPF>"
      "<chNFe>CHAVE</chNFe><dhEvento>2024-05-31T10:00:00-03:00</dhEvento><tpEvento>110750</tpEvento>"
      "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>ECONF</descEvento>"
      "<verAplic>X</verAplic><detPag><indPag>1</indPag><tPag>03</tPag><vPag>10.50</vPag><dPag>2024-05-30</dPag>"
      "<tBand>02</tBand></detPag><itemPedido numItem=\"4\"><qtdeItem>1.2345</qtdeItem></itemPedido>"
      "</detEvento></infEvento>";
  const std::string assinatura =
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#ID1\">"
      "<DigestValue>DIG</DigestValue></Reference></SignedInfo><SignatureValue>SIG</SignatureValue>"
      "<KeyInfo><X509Data><X509Certificate>CERT</X509Certificate></X509Data></KeyInfo></Signature>";
  const std::string evento =
      "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" + inf + assinatura + "</evento>";

  TRetEventoNFe avulso;
  avulso.XmlRetorno = evento;
  ASSERT_TRUE(avulso.LerXml());
  EXPECT_EQ(avulso.InfEvento.CNPJ, "12345678909");
  EXPECT_EQ(avulso.InfEvento.tpEvento, teConcFinanceira);
  ASSERT_EQ(avulso.InfEvento.detEvento.detPag.Count(), 1);
  // The codes are turned into enum members, and vPag and dPag into typed values. The leading zeros
  // of "03" and "02" belong to the codes.
  const TdetPagCollectionItem& p = *avulso.InfEvento.detEvento.detPag.Items(0);
  EXPECT_EQ(p.indPag, TdfeIndicadorPagamento::ipPrazo);
  EXPECT_EQ(p.tPag, TdfeFormaPagamento::fpCartaoCredito);
  EXPECT_EQ(p.vPag, Currency::FromDouble(10.5));
  EXPECT_EQ(p.dPag, EncodeDate(2024, 5, 30));
  EXPECT_EQ(p.tBand, TdfeBandeiraCartao::bcMasterCard);
  ASSERT_EQ(avulso.InfEvento.detEvento.itemPedido.Count(), 1);
  EXPECT_EQ(avulso.InfEvento.detEvento.itemPedido.Items(0)->numItem, 4);
  // Four decimal places have to survive the reading; rounding to cents would give 1.23.
  EXPECT_EQ(avulso.InfEvento.detEvento.itemPedido.Items(0)->qtdeItem, Currency::FromDouble(1.2345));
  EXPECT_EQ(avulso.signature.URI, "#ID1");
  EXPECT_EQ(avulso.signature.DigestValue, "DIG");
  EXPECT_EQ(avulso.signature.SignatureValue, "SIG");
  EXPECT_EQ(avulso.signature.X509Certificate, "CERT");

  const std::string ret =
      "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat><chNFe>CHAVE</chNFe>"
      "<nProt>135240000000099</nProt></infEvento></retEvento>";
  TRetEventoNFe proc;
  proc.XmlRetorno =
      "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" + evento + ret + "</procEventoNFe>";
  ASSERT_TRUE(proc.LerXml());
  EXPECT_EQ(proc.versao, "1.00");
  // A processed event has no batch around it, so the number keeps its initial 0.
  EXPECT_EQ(proc.idLote, 0);
  EXPECT_EQ(proc.InfEvento.id, "ID1101113524051");
  // The signature fields are filled for a standalone evento, as above, but stay empty for the same
  // evento inside a procEventoNFe.
  EXPECT_TRUE(proc.signature.URI.empty());
  ASSERT_EQ(proc.retEvento.Count(), 1);
  EXPECT_EQ(proc.retEvento.Items(0)->RetInfEvento.nProt, "135240000000099");

  // The note-and-events document: the first processed event and its result.
  TRetEventoNFe dfe;
  // The processed document is nested in a second procEventoNFe that has only a version, so the
  // reader has to go down one more level to reach the event and its result.
  dfe.XmlRetorno = "<NFeDFe><procNFe versao=\"4.00\"/><procEventoNFe versao=\"1.00\">" + proc.XmlRetorno +
                   "</procEventoNFe></NFeDFe>";
  ASSERT_TRUE(dfe.LerXml());
  EXPECT_EQ(dfe.InfEvento.chNFe, "CHAVE");
  EXPECT_EQ(dfe.versao, "1.00");
  ASSERT_EQ(dfe.retEvento.Count(), 1);
  EXPECT_EQ(dfe.retEvento.Items(0)->RetInfEvento.cStat, 135);

  // A processed event without its evento cannot be read.
  TRetEventoNFe quebrado;
  // The result is present and well formed, but without the event it refers to the whole document
  // is refused.
  quebrado.XmlRetorno = "<procEventoNFe versao=\"1.00\">" + ret + "</procEventoNFe>";
  EXPECT_FALSE(quebrado.LerXml());
}


// A processed event with a forged infEvento beside the signed one, or a forged event before the
// signed one: nothing of it is read.
TEST(RetEventoNFe, EventoForjadoNaoELido) {
  const std::string inf =
      "<infEvento Id=\"ID1101113524053100000000000000000000000000000000000001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
      "<CNPJ>06157250000116</CNPJ><chNFe>35240531000000000000000000000000000000000000</chNFe>"
      "<dhEvento>2024-05-31T14:05:09-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
      "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
      "<nProt>135240000000001</nProt><xJust>JUSTIFICATIVA ORIGINAL</xJust></detEvento></infEvento>";
  // The closing quote in the pattern ties the replacement to the Id; nProt also ends in 000001 but
  // is followed by a tag. The forged copy thus differs in its Id and in its justification, which
  // shows which of the two was read.
  const std::string forjado = StringReplace(StringReplace(inf, "000001\">", "000002\">"), "JUSTIFICATIVA ORIGINAL",
                                            "EMITENTE FORJADO");
  // The element has no digest or value, so the outcome of each case depends only on where the
  // elements stand.
  const std::string assinatura = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/>";
  auto proc = [&](const std::string& eventos) {
    return "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" + eventos +
           "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento></procEventoNFe>";
  };
  auto evento = [&](const std::string& corpo) { return "<evento versao=\"1.00\">" + corpo + "</evento>"; };
  // The forged infEvento comes before the signed one, after it, or beside one tucked into a
  // detEvento. Then it sits in an unsigned evento ahead of the signed one, and last in an evento
  // without the procEventoNFe around it.
  const std::string casos[] = {
      proc(evento(forjado + inf + assinatura)),
      proc(evento(inf + forjado + assinatura)),
      proc(evento(forjado + "<detEvento>" + inf + "</detEvento>" + assinatura)),
      proc(evento(forjado) + evento(inf + assinatura)),
      evento(forjado + inf + assinatura),
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c);
    TRetEventoNFe r;
    r.XmlRetorno = c;
    EXPECT_FALSE(r.LerXml());
    // Returning false is not enough: the key and the justification must stay empty too, so that a
    // caller who ignores the result finds no forged data.
    EXPECT_EQ(r.InfEvento.chNFe, "");
    EXPECT_EQ(r.InfEvento.detEvento.xJust, "");
  }
  // The counterpart of the refused cases: the same signed event and wrapper without the forged
  // copy is accepted, so the refusals come from the extra element and not from the sample itself.
  TRetEventoNFe r;
  r.XmlRetorno = proc(evento(inf + assinatura));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.InfEvento.detEvento.xJust, "JUSTIFICATIVA ORIGINAL");
}

}  // namespace
}  // namespace tarvo::nfe

// The Simples Nacional event comes from the authority (tpAutor 5): read as sent, absent optional
// values left absent, never recalculated; the writer refuses to write one.
TEST(RetEventoNFe, TributacaoDoSimplesNacionalDaAutoridade) {
  const std::string det =
      "<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
      "<descEvento>Tributação do Simples Nacional</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>5</tpAutor>"
      "<verAplic>SVRS202612</verAplic>"
      "<gTribItemSN nItem=\"1\"><vRBSNitem>100.00</vRBSNitem><tpRBSN>1</tpRBSN><pIBSSN>0.1250</pIBSSN>"
      "<vIBSSN>0.13</vIBSSN><pCBSSN>0.90</pCBSSN><vCBSSN>0.90</vCBSSN></gTribItemSN>"
      "<gTribItemSN nItem=\"2\"><vRBSNitem>50.00</vRBSNitem><tpRBSN>3</tpRBSN><vIBSPendSusp>0.07</vIBSPendSusp>"
      "</gTribItemSN>"
      "<gTotalSN><vRBSNtot>150.00</vRBSNtot><vIBSSNtot>0.13</vIBSSNtot><vIBSSNtotPendSusp>0.07</vIBSSNtotPendSusp>"
      "<vCBSSNtot>0.90</vCBSSNtot></gTotalSN></detEvento>";
  tarvo::teste::TTempFolder pasta;
  std::string saida;
  // The sample must satisfy its schema before the reader is tried on it. Otherwise a failure
  // further down might be the fault of the sample.
  ASSERT_EQ(ValidarComXmllint(pasta, det, "e412140_v1.00.xsd", &saida), 0) << saida;

  const std::string chave = ChaveTeste();
  TRetEventoNFe r;
  // The Id has the usual shape, "ID" + 412140 + the key + "01", and the detail is the very text
  // validated above.
  r.XmlRetorno =
      "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
      "<infEvento Id=\"ID412140" + chave + "01\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>00394460005887</CNPJ>"
      "<chNFe>" + chave + "</chNFe><dhEvento>2027-01-10T10:00:00-03:00</dhEvento><tpEvento>412140</tpEvento>"
      "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>" + det + "</infEvento></evento>"
      "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat><chNFe>" + chave + "</chNFe>"
      "<nProt>891270000000001</nProt></infEvento></retEvento></procEventoNFe>";
  ASSERT_TRUE(r.LerXml());
  const TInfEvento& ev = r.InfEvento;
  EXPECT_EQ(ev.tpEvento, teTributacaoSimplesNacional);
  EXPECT_EQ(ev.detEvento.tpAutor, TdfeTipoAutor::taFisco);
  const auto& itens = ev.detEvento.gTribItemSN;
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.Items(0)->nItem, 1);
  EXPECT_DOUBLE_EQ(itens.Items(0)->vRBSNitem, 100.0);
  EXPECT_EQ(itens.Items(0)->tpRBSN, "1");
  // Comparing an optional with a number fails when the optional is empty, so these lines check
  // presence and value together.
  EXPECT_EQ(itens.Items(0)->pIBSSN, 0.125);
  EXPECT_EQ(itens.Items(0)->vCBSSN, 0.9);
  // Item 1 has no vIBSPendSusp and item 2 no pIBSSN. Each must be left without a value, because a
  // 0 would read as an amount the authority had sent.
  EXPECT_FALSE(itens.Items(0)->vIBSPendSusp.has_value());
  EXPECT_EQ(itens.Items(1)->tpRBSN, "3");
  EXPECT_FALSE(itens.Items(1)->pIBSSN.has_value());
  EXPECT_EQ(itens.Items(1)->vIBSPendSusp, 0.07);
  EXPECT_DOUBLE_EQ(ev.detEvento.gTotalSN.vRBSNtot, 150.0);
  EXPECT_EQ(ev.detEvento.gTotalSN.vIBSSNtotPendSusp, 0.07);
  // The total was sent for the IBS and not for the CBS. The missing one is not filled in from the
  // items.
  EXPECT_FALSE(ev.detEvento.gTotalSN.vCBSSNtotPendSusp.has_value());
  ASSERT_EQ(r.retEvento.Count(), 1);
  EXPECT_EQ(r.retEvento.Items(0)->RetInfEvento.nProt, "891270000000001");

  // Having no layout, the type is also left out of TiposComDetalhe and so of the schema test. Its
  // title is still available for display.
  EXPECT_FALSE(TEventoNFe::PossuiLeiauteDetalhe(teTributacaoSimplesNacional));
  EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teTributacaoSimplesNacional), "Tributação do Simples Nacional");
}
