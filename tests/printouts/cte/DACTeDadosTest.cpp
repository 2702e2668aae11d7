/*
 * Checks the data sets behind the printed CT-e, its events and its number invalidation, without
 * making a PDF. A test takes a sample document parsed from XML, alters a few fields, loads it into
 * the print-out object D and reads rows and fields back by data set and field name. Loading again
 * replaces the rows of the previous load, which several tests use to check two states in a row.
 * Settings on D, such as the caller's protocol or the event list, must be in place before the load
 * that is to use them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cte/services/InfEvento.h"
#include "dfe/base/DateTime.h"
#include "printouts/cte/DACTeTestSupport.h"
#include "printouts/cte/ZUReCTeDACTEFR.h"

using namespace tarvo;
using namespace tarvo::printouts;

namespace tarvo::cte::teste {
namespace {

class DACTeDadosTest : public ::testing::Test, public TDACTeTeste {
protected:
  // Returns a newly parsed document by value, so a test may alter it without touching another
  // test's copy.
  TCTe Amostra(const char* nome = "cte_v400.xml") { return LerCTe(AmostraCTe(nome)); }
};

TEST_F(DACTeDadosTest, ThirtyEmptyDataSetsAndEntryPointsOfTheBaseRaiseTheirNames) {
  for (const char* nome : kConjuntosDACTE) EXPECT_EQ(Linhas(nome), 0u) << nome;
  // The fields exist before any document is loaded, which a non-negative index shows; a field name
  // may contain a slash.
  EXPECT_GE(D.Conjunto("Veiculos").IndiceCampo("CPF/CNPJ"), 0);
  EXPECT_GE(D.Conjunto("Identificacao").IndiceCampo("retira"), 0);

  // The base class prints nothing itself: each entry point throws an exception whose text is its
  // name, and overloads of one name share that text. The derived class has to override them.
  printouts::TZUReCTeDACTEClass base;
  EXPECT_EQ(base.CaractereQuebraDeLinha(), "|");
  std::string fluxo;
  const std::pair<const char*, std::function<void()>> casos[] = {
      {"ImprimirDACTE", [&] { base.ImprimirDACTe(); }},
      {"ImprimirDACTEPDF", [&] { base.ImprimirDACTePDF(); }},
      {"ImprimirDACTEPDF", [&] { base.ImprimirDACTePDF(fluxo); }},
      {"ImprimirEVENTO", [&] { base.ImprimirEVENTO(); }},
      {"ImprimirEVENTOPDF", [&] { base.ImprimirEVENTOPDF(fluxo); }},
      {"ImprimirINUTILIZACAO", [&] { base.ImprimirINUTILIZACAO(); }},
      {"ImprimirINUTILIZACAOPDF", [&] { base.ImprimirINUTILIZACAOPDF(); }},
  };
  for (const auto& [mensagem, chamar] : casos) {
    SCOPED_TRACE(mensagem);
    try {
      chamar();
      // Reached only when the call returns without throwing, so a silent entry point counts as a
      // failure.
      ADD_FAILURE() << "nothing raised";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), mensagem);
    }
  }
  // The component's line-break setting, and "|" again once it is gone.
  C->Configuracoes().WebServices().SetQuebradeLinha(";");
  EXPECT_EQ(D.CaractereQuebraDeLinha(), ";");
  // Destroying the component must also clear the link D holds to it; otherwise the next two calls
  // would follow a dangling pointer.
  C.reset();
  EXPECT_EQ(D.ZUReCTE(), nullptr);
  EXPECT_EQ(D.CaractereQuebraDeLinha(), "|");
}

TEST_F(DACTeDadosTest, IdentificationPartiesAndAdditionalInformation) {
  TCTe c = Amostra();
  // The | is the default line-break character and becomes CR LF in the OBS field.
  c.Compl.xObs = "A|B";
  // The same accented name goes to the issuer and to the taker because the two are treated
  // differently: the issuer's is put in capitals without accents, the taker's is left alone.
  c.emit.enderEmit.xMun = "Mogi-Guaçu";
  c.ide.toma4.enderToma.xMun = "Mogi-Guaçu";
  D.CarregaDadosCTe(c);
  EXPECT_EQ(Campo("Identificacao", "Id"), "35240311222333000181570010000012341123456789");
  // The 44 digits are split into eleven groups of four, while Id above keeps them together without
  // the XML's letter prefix.
  EXPECT_EQ(Campo("Identificacao", "Chave"), "3524 0311 2223 3300 0181 5700 1000 0012 3411 2345 6789");
  EXPECT_EQ(Campo("Identificacao", "NCT"), "000.001.234");
  EXPECT_EQ(Campo("Identificacao", "TpAmb"), "2");
  EXPECT_EQ(Campo("Identificacao", "modal"), "01");
  EXPECT_EQ(Campo("Identificacao", "toma"), "Outros");
  EXPECT_EQ(Campo("Identificacao", "indGlobalizado"), "Sim");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of a
  // longer text.
  EXPECT_EQ(Campo("Identificacao", "ObsGlobalizado").rfind("PROCEDIMENTO EFETUADO", 0), 0u);
  EXPECT_EQ(Campo("Identificacao", "retira"), "");
  EXPECT_EQ(Campo("Emitente", "XMun"), "MOGI-GUACU");
  EXPECT_EQ(Campo("Emitente", "CNPJ"), "11.222.333/0001-81");
  EXPECT_EQ(Campo("Emitente", "CEP"), "04578-000");
  EXPECT_EQ(Campo("Emitente", "Fone"), "(11)4004-1234");
  // An 11-digit number held in the CNPJ field is printed in the CPF layout.
  EXPECT_EQ(Campo("Expedidor", "CNPJ"), "123.456.789-09");
  EXPECT_EQ(Campo("Destinatario", "ISUF"), "123456789");
  // The taker of toma4, its municipality as written.
  EXPECT_EQ(Campo("Tomador", "XNome"), "TOMADOR TERCEIRO LTDA");
  EXPECT_EQ(Campo("Tomador", "XMun"), "Mogi-Guaçu");
  EXPECT_EQ(Campo("Tomador", "Email"), "");
  EXPECT_EQ(Campo("InformacoesAdicionais", "OBS"), "A\r\nB");
  // Each note is written as name, colon and text, and ends with its own line break, the last one
  // included.
  EXPECT_EQ(Campo("InformacoesAdicionais", "ObsCont"), "Pedido : 4711\r\nLote : L-9\r\n");
  EXPECT_EQ(Campo("InformacoesAdicionais", "Entrega_tpPer"), "ATE A DATA");
  EXPECT_EQ(Campo("InformacoesAdicionais", "Entrega_dProg"), "08/03/2024");

  // A text of blanks alone gives an empty field, and the A and B of the load before must not
  // linger.
  c.Compl.xObs = "   ";
  D.CarregaDadosCTe(c);
  EXPECT_EQ(Campo("InformacoesAdicionais", "OBS"), "");

  // A text is cut to its field's size in characters, never inside one; the field found in any
  // case, whichever was found before it.
  c.emit.xNome = std::string(59, 'e') + "çã";
  c.ide.toma4.xNome = std::string(60, 't') + "x";
  D.CarregaDadosCTe(c);
  EXPECT_EQ(Campo("Emitente", "XNome"), std::string(59, 'e') + "ç");
  EXPECT_EQ(Campo("Tomador", "xnome"), std::string(60, 't'));
  EXPECT_EQ(Campo("Identificacao", "Id"), "35240311222333000181570010000012341123456789");
}

TEST_F(DACTeDadosTest, StatusMessageAndProtocolBlock) {
  // Protocolo and Cancelada are set on D by the caller; model, environment, emission type, status
  // and nProt are put into the document. The last three fields are the texts expected in
  // Parametros.
  struct Caso {
    const char* Nome;
    int Modelo;
    TZUReTipoAmbiente Ambiente;
    TZUReTipoEmissao Emissao;
    int cStat;
    const char* nProt;
    const char* Protocolo;
    bool Cancelada;
    const char* Mensagem0;
    const char* Descricao;
    const char* Valor;
  };
  const auto hom = TZUReTipoAmbiente::taHomologacao, prod = TZUReTipoAmbiente::taProducao;
  const auto normal = TZUReTipoEmissao::teNormal;
  // The table also fixes which rule wins. The first case is both homologation and cancelled: the
  // message keeps the homologation text, while the description reports the cancellation. In the
  // case of the caller's protocol the document holds 135, yet 999 01/01/2024 is printed.
  const Caso casos[] = {
      {"homologation, cancelled", 57, hom, normal, 101, "1", "", true, "CT-e sem Valor Fiscal\r\nHOMOLOGAÇÃO",
       "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO", "1 "},
      {"no protocol", 57, prod, normal, 0, "", "", false, "CT-e sem Autorização\r\nde Uso da SEFAZ",
       "PROTOCOLO DE AUTORIZAÇÃO DE USO", "CT-e sem Autorização de Uso da SEFAZ"},
      {"CT-e OS without protocol", 67, prod, normal, 0, "", "", false, "CT-e OS sem Autorização\r\nde Uso da SEFAZ",
       "PROTOCOLO DE AUTORIZAÇÃO DE USO", "CT-e OS sem Autorização de Uso da SEFAZ"},
      {"cancelled by the caller", 57, prod, normal, 100, "135", "", true, "CT-e Cancelado",
       "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO", "135 "},
      {"denied", 57, prod, normal, 110, "135", "", false, "", "PROTOCOLO DE DENEGAÇÃO DE USO", "135 "},
      {"caller's protocol", 57, prod, normal, 100, "135", "999 01/01/2024", false, "", "PROTOCOLO DE AUTORIZAÇÃO DE USO",
       "999 01/01/2024"},
      {"EPEC without authorisation", 57, prod, TZUReTipoEmissao::teDPEC, 0, "", "123", false, "",
       "NÚMERO DE REGISTRO EPEC", "123"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    TCTe c = Amostra();
    c.ide.modelo = k.Modelo;
    c.ide.tpAmb = k.Ambiente;
    c.ide.tpEmis = k.Emissao;
    c.procCTe.cStat = k.cStat;
    c.procCTe.nProt = k.nProt;
    // Without a receipt date the value is the protocol number and the blank that follows it, hence
    // "135 " in the table.
    c.procCTe.dhRecbto = 0;
    // D outlives each pass, so both settings are assigned every time; a value left from one case
    // would change the next.
    D.Protocolo = k.Protocolo;
    D.Cancelada = k.Cancelada;
    D.CarregaDadosCTe(c);
    EXPECT_EQ(Campo("Parametros", "Mensagem0"), k.Mensagem0);
    EXPECT_EQ(Campo("Parametros", "Contingencia_Descricao"), k.Descricao);
    EXPECT_EQ(Campo("Parametros", "Contingencia_Valor"), k.Valor);
    if (k.Emissao == TZUReTipoEmissao::teDPEC) {
      std::string obs = Campo("InformacoesAdicionais", "OBS");
      EXPECT_NE(obs.find("\r\nDACTE IMPRESSO EM CONTINGÊNCIA - DPEC"), std::string::npos) << obs;
    }
  }
  // Clears what the last case left on D before the stub settings are tested on an unaltered
  // sample.
  D.Protocolo.clear();
  D.Cancelada = false;
  D.ExibeResumoCanhoto = true;
  D.PosCanhoto = TPosRecibo::prEsquerda;
  D.ImprimeDescPorc = true;
  D.CarregaDadosCTe(Amostra());
  EXPECT_EQ(Campo("Parametros", "ResumoCanhoto"),
            "EMIT: TRANSPORTADORA EXEMPLO LTDA - EMISSÃO: 05/03/2024  - TOMADOR: TOMADOR TERCEIRO LTDA - VALOR A "
            "RECEBER: R$ 1.450,00");
  EXPECT_EQ(Campo("Parametros", "PrintCanhoto"), "2");
  EXPECT_EQ(Campo("Parametros", "Versao"), "4,00");
  EXPECT_EQ(Campo("Parametros", "Desconto"), "DESC %");
}

TEST_F(DACTeDadosTest, DocumentsCargoValuesAndInsurance) {
  TCTe c = Amostra();
  // Rows come out by kind and not in the order they are added here: the two paper invoices are
  // rows 0 and 1, the sample's own documents follow, and the other document is row 4.
  auto* nf = c.infCTeNorm.infDoc.infNF.New();
  nf->serie = "1";
  nf->nDoc = "123";
  auto* outro = c.infCTeNorm.infDoc.infOutros.New();
  outro->tpDoc = TcteTipoDocumento::tdCFeSAT;
  outro->nDoc = "900";
  auto* anu = c.infCTeNorm.infDoc.infNF.New();
  anu->serie = "2";
  anu->nDoc = "12A";  // not a whole number: printed as it stands
  D.CarregaDadosCTe(c);
  const std::string s = "44.555.666/0001-72";
  ASSERT_EQ(Linhas("DadosNotasFiscais"), 5u);
  EXPECT_EQ(Campo("DadosNotasFiscais", "tpDoc", 0), "NF");
  // The line's columns are made of blanks, so their number matters: NF is filled to 16 characters,
  // CF-e SAT further down to 20. A whole invoice number is padded with zeros.
  EXPECT_EQ(Campo("DadosNotasFiscais", "TextoImpressao", 0),
            "NF" + std::string(14, ' ') + s + std::string(30, ' ') + "1  /  00000000000000000123");
  EXPECT_EQ(Campo("DadosNotasFiscais", "TextoImpressao", 1),
            "NF" + std::string(14, ' ') + s + std::string(30, ' ') + "2  /  12A");
  EXPECT_EQ(Campo("DadosNotasFiscais", "tpDoc", 2), "NFe");
  // Series and number agree with the digits of the access key: after the model 55 come 001 and
  // 000000100.
  EXPECT_EQ(Campo("DadosNotasFiscais", "Serie", 2), "001");
  EXPECT_EQ(Campo("DadosNotasFiscais", "NotaFiscal", 2), "000000100");
  EXPECT_EQ(Campo("DadosNotasFiscais", "TextoImpressao", 2),
            "NF-e 000000100      35240344555666000172550010000001001100000000");
  EXPECT_EQ(Campo("DadosNotasFiscais", "CNPJCPF", 4), "44555666000172");
  EXPECT_EQ(Campo("DadosNotasFiscais", "TextoImpressao", 4),
            "CF-e SAT" + std::string(12, ' ') + s + std::string(40, ' ') + "900");

  ASSERT_EQ(Linhas("Volumes"), 2u);
  EXPECT_EQ(Campo("Volumes", "UnMedida", 0), "KG");
  EXPECT_EQ(Campo("Volumes", "UnMedida", 1), "UND");
  // The 40 of the UND item also appears in the KG row, so the volume count can be read from
  // either.
  EXPECT_EQ(Campo("Volumes", "QVol", 0), "40");
  EXPECT_EQ(Campo("Volumes", "QVol", 1), "40");
  EXPECT_EQ(Campo("Volumes", "MCub", 1), "0");
  ASSERT_EQ(Linhas("ComponentesPrestacao"), 2u);
  EXPECT_EQ(Campo("ComponentesPrestacao", "Nome", 1), "PEDAGIO");
  // This total is a plain number, 1450, whereas the ICMS value below is already formatted text.
  EXPECT_EQ(Campo("ComponentesPrestacao", "TotalReceber", 1), "1450");
  EXPECT_EQ(Campo("CalculoImposto", "TXTSITTRIB"), "00 - TRIBUTAÇÃO NORMAL DO ICMS");
  EXPECT_EQ(Campo("CalculoImposto", "VICMS"), "180,03");
  ASSERT_EQ(Linhas("DocAnterior"), 3u);
  EXPECT_EQ(Campo("DocAnterior", "nDoc", 0), "555");
  EXPECT_EQ(Campo("DocAnterior", "dEmi", 0), "20/02/2024");
  EXPECT_EQ(Campo("DocAnterior", "Tipo", 1), "CT-e");
  // The electronic document has no full date to show: 02/24 is the year and month of its key,
  // turned round.
  EXPECT_EQ(Campo("DocAnterior", "CNPJCPF", 1), "98765432100");
  EXPECT_EQ(Campo("DocAnterior", "nDoc", 1), "000000900");
  EXPECT_EQ(Campo("DocAnterior", "dEmi", 1), "02/24");
  // Layout 4.00 with no complemented CT-e: no row.
  EXPECT_EQ(Linhas("AnuladoComple"), 0u);

  // No document, intermediary service: one empty row; layout 3.00 complement: its key.
  TCTe v = Amostra();
  // The lists are emptied so that the blank rows expected below cannot come from the sample's own
  // data.
  v.infCTeNorm.infDoc = {};
  v.infCTeNorm.seg.Clear();
  v.infCTeNorm.infCarga.infQ.Clear();
  v.ide.tpServ = TcteTipoServico::tsIntermediario;
  v.infCTe.versao = 3.00;
  v.ide.tpCTe = TcteTipoCTe::tcComplemento;
  v.infCteComp.chave = "35240311222333000181570010000012341123456789";
  D.CarregaDadosCTe(v);
  ASSERT_EQ(Linhas("DadosNotasFiscais"), 1u);
  EXPECT_EQ(Campo("DadosNotasFiscais", "tpDoc"), "");
  ASSERT_EQ(Linhas("Seguro"), 1u);
  EXPECT_EQ(Campo("Seguro", "RESPONSAVEL"), "");
  ASSERT_EQ(Linhas("Volumes"), 1u);
  EXPECT_EQ(Campo("Volumes", "QVol"), "0");
  ASSERT_EQ(Linhas("AnuladoComple"), 1u);
  EXPECT_EQ(Campo("AnuladoComple", "Chave"), v.infCteComp.chave);
}

TEST_F(DACTeDadosTest, ModalDataSets) {
  struct Caso {
    const char* Fragmento;
    const char* Codigo;
    const char* Conjunto;
  };
  // A null set name means that none of the five sets checked below may have a row, as for rail and
  // pipeline.
  const Caso casos[] = {
      {"modal_aereo.xml", "02", "ModalAereo"},
      {"modal_aquav.xml", "03", "ModalAquaviario"},
      {"modal_ferrov.xml", "04", nullptr},
      {"modal_duto.xml", "05", nullptr},
      {"modal_multimodal.xml", "06", "MultiModal"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Fragmento);
    TCTe c = LerCTe(ComModal(AmostraCTe(k.Fragmento), k.Codigo));
    D.CarregaDadosCTe(c);
    // All five sets are counted on each pass, so a row left over from the previous modal shows up:
    // ModalAereo has 1 row after the air document and must be back at 0 after the water one. The
    // null test comes first because comparing a string with a null pointer is undefined.
    for (const char* m : {"ModalRodoviario", "Veiculos", "ModalAereo", "ModalAquaviario", "MultiModal"})
      EXPECT_EQ(Linhas(m), k.Conjunto && std::string(m) == k.Conjunto ? 1u : 0u) << m;
  }
  TCTe a = LerCTe(ComModal(AmostraCTe("modal_aereo.xml"), "02"));
  D.CarregaDadosCTe(a);
  // The handling codes are joined by a comma and closed with a full stop in one field.
  EXPECT_EQ(Campo("ModalAereo", "cInfManu"), "99, 05.");
  EXPECT_EQ(Campo("ModalAereo", "nMinu"), "12345");
  EXPECT_EQ(Campo("ModalAereo", "xOrig"), "GRU");

  // Road: the scheduled date stands in for a missing forecast; a CT-e OS gives one vehicle row.
  TCTe r = Amostra();
  // A zero date counts as missing, so the field falls back to the scheduled delivery date,
  // 08/03/2024.
  r.infCTeNorm.rodo.dPrev = 0;
  D.CarregaDadosCTe(r);
  EXPECT_EQ(Campo("ModalRodoviario", "DATAPREVISTA"), "08/03/2024");
  EXPECT_EQ(Campo("ModalRodoviario", "LOTACAO"), "Não");
  TCTe os = Amostra("cteos_v400.xml");
  D.CarregaDadosCTe(os);
  EXPECT_EQ(Linhas("ModalRodoviario"), 0u);
  ASSERT_EQ(Linhas("Veiculos"), 1u);
  EXPECT_EQ(Campo("Veiculos", "placa"), os.infCTeNorm.rodoOS.veic.placa);

  TCTe p = Amostra();
  // The states keep the order in which they were added and share a single field.
  for (const char* uf : {"SP", "PR", "SC"}) p.ide.infPercurso.New()->UFPer = uf;
  D.CarregaDadosCTe(p);
  EXPECT_EQ(Campo("Percurso", "UFsPer"), "SP - PR - SC");
}

TEST_F(DACTeDadosTest, EventRowsAndInvalidationRow) {
  const std::string chave = "35240311222333000181570010000012341123456789";
  TInfEventoCollection eventos;
  auto* cce = eventos.New();
  cce->InfEvento.chCTe = chave;
  cce->InfEvento.tpEvento = TZUReTipoEvento::teCCe;
  cce->InfEvento.tpAmb = TZUReTipoAmbiente::taHomologacao;
  // Each correction gives a row of its own, so this letter fills rows 0 to 2 and the cancellation
  // takes row 3.
  for (const char* v : {"A", "B", "C"}) {
    auto* i = cce->InfEvento.detEvento.infCorrecao.New();
    i->grupoAlterado = "ide";
    i->campoAlterado = "xObs";
    i->valorAlterado = v;
  }
  auto* canc = eventos.New();
  canc->InfEvento.chCTe = chave;
  canc->InfEvento.tpEvento = TZUReTipoEvento::teCancelamento;
  canc->InfEvento.detEvento.nProt = "123";
  canc->InfEvento.detEvento.xJust = "abc";
  eventos.New()->InfEvento.tpEvento = TZUReTipoEvento::teEPEC;  // not printed
  // D keeps a pointer to the list, which therefore has to stay alive until the load is done.
  D.EventoCTe = &eventos;
  D.CarregaDadosEventos();
  ASSERT_EQ(Linhas("Eventos"), 4u);
  // The EPEC event comes last but gives no row, and the current type stays that of the last
  // printed event.
  EXPECT_EQ(D.TipoEventoAtual(), TZUReTipoEvento::teCancelamento);
  EXPECT_EQ(Campo("Eventos", "valorAlterado", 2), "C");
  EXPECT_EQ(Campo("Eventos", "Modelo", 0), "57");
  // Model, number and month agree with the key: 2403 gives 03/24, 57 the model and 000001234 the
  // number.
  EXPECT_EQ(Campo("Eventos", "Numero", 0), "000001234");
  EXPECT_EQ(Campo("Eventos", "MesAno", 0), "03/24");
  EXPECT_EQ(Campo("Eventos", "tpAmb", 0), "HOMOLOGAÇÃO - SEM VALOR FISCAL");
  EXPECT_EQ(Campo("Eventos", "cOrgao", 0), "35");
  EXPECT_EQ(Campo("Eventos", "xJust", 3), "Protocolo do CTe Cancelado:123\r\nabc");
  // The cancellation sets no environment above, and it prints as production.
  EXPECT_EQ(Campo("Eventos", "tpAmb", 3), "PRODUÇÃO");

  TInutCTeDACTE inut;
  inut.Id = "ID35240112345678000195570010000000010000000010";
  // This number has 13 digits; it is filled with a zero on the left to 14 before the layout is
  // applied.
  inut.CNPJ = "1234567000195";
  inut.cUF = 35;
  D.InutCTe = &inut;
  D.CarregaDadosInutilizacao();
  EXPECT_EQ(Campo("Inutilizacao", "CNPJ"), "01.234.567/0001-95");
  EXPECT_EQ(Campo("Inutilizacao", "cUF"), "SP");
  EXPECT_EQ(Campo("Inutilizacao", "ID"), "35240112345678000195570010000000010000000010");
  // No state has code 77, so the field is empty, not an error. D still points to inut, so the
  // change is seen on the next load.
  inut.cUF = 77;
  D.CarregaDadosInutilizacao();
  EXPECT_EQ(Campo("Inutilizacao", "cUF"), "");
}

}  // namespace
}  // namespace tarvo::cte::teste
