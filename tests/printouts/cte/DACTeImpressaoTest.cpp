/*
 * Prints real PDFs of the CT-e, its events and its number invalidation, then reads them back as
 * text, barcodes, fonts and page counts. A test parses a sample or builds its XML, sets options on
 * the print-out object D, prints, and finds the file through D.ArquivoPDF. D holds only pointers
 * to the documents, events and invalidation it prints, so these must live until printing ends and
 * be unlinked before they go. Some results are also compared with stored reference images or
 * texts, so a change of layout means checking those references too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "cte/services/InutCTe.h"
#include "cte/services/RetEventoCTe.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "printouts/VerificadoresPDF.h"
#include "printouts/cte/DACTeTestSupport.h"

using namespace tarvo;
using namespace tarvo::printouts;
using tarvo::teste::EmOrdem;
using tarvo::teste::Simbolos;
using tarvo::teste::Texto;
namespace fs = std::filesystem;

namespace tarvo::cte::teste {
namespace {

// The access key of the sample cte_v400.xml. The hand-built events use it as well, so that event
// and document belong together.
const std::string kChave = "35240311222333000181570010000012341123456789";

class DACTeImpressaoTest : public ::testing::Test, public TDACTeTeste {
protected:
  // Gives the path where a PDF is expected: the pdf folder inside the test's own directory.
  std::string Pdf(const std::string& nome) { return Pasta.Path("pdf") + "/" + nome; }
};

// TZ belongs to the whole process, and the C library takes up a change surely only after tzset. A
// null argument removes the variable, which brings back the system's default zone.
void MudarFuso(const char* tz) {
  if (tz) setenv("TZ", tz, 1);
  else unsetenv("TZ");
  tzset();
}

TEST_F(DACTeImpressaoTest, RoadCTePdfShowsTheDocumentWhereTheLayoutPutsItUnderEveryTimeZone) {
  TCTe c = LerCTe(AmostraCTe("cte_v400.xml"));
  // The QR text is set here, so the symbol read back from the page can be compared with a known
  // value.
  c.infCTeSupl.qrCodCTe = "https://dfe-portal.svrs.rs.gov.br/cte/qrCode?chCTe=" + kChave + "&tpAmb=2";
  std::string primeiro;
  for (const char* tz : {"UTC", "America/Sao_Paulo", "America/Manaus", "Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    MudarFuso(tz);
    D.ImprimirDACTePDF(&c);
    EXPECT_EQ(D.ArquivoPDF(), Pdf(kChave + "-cte.pdf"));
    std::string t = Texto(D.ArquivoPDF());
    ASSERT_FALSE(t.empty());
    // The first zone's text becomes the model for the other three, so a date shifted by the
    // machine's zone would show as a difference.
    if (primeiro.empty()) primeiro = t;
    EXPECT_EQ(t, primeiro);
    // The texts are listed as they follow each other on the sheet, from the receipt stub down to
    // the remarks. The time 10:20:30 has to be printed as the document gives it in all four zones.
    EmOrdem(t, {"DECLARO QUE RECEBI", "CT-E", "Nº 000.001.234", "SÉRIE 1", "MODAL", "DACTE",
                "TRANSPORTADORA EXEMPLO LTDA", "01", "MODELO", "DATA E HORA DE EMISSÃO", "57", "000.001.234", "1/1",
                "05/03/2024 10:20:30", "CNPJ: 11.222.333/0001-81", "CHAVE DE ACESSO",
                "3524 0311 2223 3300 0181 5700 1000 0012 3411 2345 6789", "PROTOCOLO DE AUTORIZAÇÃO DE USO", "Normal",
                "Normal", "Outros", "CT-e sem Autorização de Uso da SEFAZ", "6353 - PRESTACAO DE SERVICO DE TRANSPORTE",
                "SAO PAULO - SP", "RIO DE JANEIRO - RJ", "CT-e sem Valor Fiscal", "HOMOLOGAÇÃO", "REMETENTE",
                "DESTINATÁRIO", "REMETENTE INDUSTRIA SA", "DESTINATARIO COMERCIO LTDA", "CAMPINAS - SP CEP: 13050-000",
                "44.555.666/0001-72", "EXPEDIDOR PESSOA FISICA", "123.456.789-09", "TOMADOR DO SERVIÇO",
                "TOMADOR TERCEIRO LTDA", "33.444.555/0001-90", "ELETRONICOS", "FRAGIL", "25.000,50", "PESO BRUTO", "KG",
                "1.250,5000", "40 / 0", "VOLUMES", "UND", "40,0000", "FRETE PESO", "1.000,00", "PEDAGIO", "500,25",
                "1.500,25", "1.450,00", "00 - TRIBUTAÇÃO NORMAL DO ICMS", "1.500,25", "12,00", "180,03",
                "DOCUMENTOS ORIGINÁRIOS", "NF-e 000000100", "35240344555666000172550010000001001100000000",
                "DOCUMENTOS DE TRANSPORTE ANTERIOR", "CT-e TRANSPORTADOR AUTONOMO 98765432100 SÉRIE 001 Nº 000000900 02/24",
                "MODAL RODOVIÁRIO", "12345678", "08/03/2024", "Não", "OBSERVAÇÕES", "CARGA FRAGIL & PERECIVEL",
                "Pedido : 4711", "ICMS RECOLHIDO NA ORIGEM"});
    EXPECT_EQ(t.find("DESCRIÇÃO DO SERVIÇO PRESTADO"), std::string::npos);
  }
  // The default zone is restored before the remaining checks, so that later tests do not run under
  // the last zone of the loop.
  MudarFuso(nullptr);
  std::string simbolos = Simbolos(Pasta, D.ArquivoPDF());
  // The line break after the key closes the match: a code that began with these digits but went on
  // would not be accepted.
  EXPECT_NE(simbolos.find("CODE-128:" + kChave + "\n"), std::string::npos) << simbolos;
  EXPECT_NE(simbolos.find("QR-Code:" + c.infCTeSupl.qrCodCTe + "\n"), std::string::npos) << simbolos;
  std::string fontes = tarvo::teste::FontesPDF(D.ArquivoPDF());
  EXPECT_NE(fontes.find("DejaVu"), std::string::npos) << fontes;
  // Embedded fonts let the PDF look the same on a machine that does not have them installed.
  EXPECT_TRUE(tarvo::teste::FontesEmbutidas(fontes)) << fontes;
  tarvo::teste::CompararComImagem(Pasta, D.ArquivoPDF(), "dacte-rodoviario.png");
  tarvo::teste::CompararComTexto(D.ArquivoPDF(), "dacte-rodoviario.txt");
}

// The receipt stub asked at the foot goes to the sheet's edge, once, with the body above it.
TEST_F(DACTeImpressaoTest, ReceiptStubAtTheFootIsTheLastThingOnTheSheet) {
  TCTe c = LerCTe(AmostraCTe("cte_v400.xml"));
  D.PosCanhoto = TPosRecibo::prRodape;
  D.ImprimirDACTePDF(&c);
  std::string t = Texto(D.ArquivoPDF());
  const std::string fim = "ASSINATURA / CARIMBO";
  EmOrdem(t, {"DACTE", "CHAVE DE ACESSO", "OBSERVAÇÕES", "DECLARO QUE RECEBI", "NOME", "RG", fim});
  // The second search starts one character after the first hit, so finding nothing proves that the
  // stub is printed just once.
  EXPECT_EQ(t.find("DECLARO QUE RECEBI", t.find("DECLARO QUE RECEBI") + 1), std::string::npos);
  auto depois = t.find_first_not_of(" \n\f", t.find(fim) + fim.size());
  // Must hold before the next search: from npos that search would find nothing and pass without
  // having checked any text.
  ASSERT_NE(depois, std::string::npos);
  // Only the stub's own boxes (the document's number and series) share its lines.
  EXPECT_EQ(t.find("DACTE", depois), std::string::npos) << t.substr(depois);
}

TEST_F(DACTeImpressaoTest, EveryModelAndModalPrintsItsOwnData) {
  struct Caso {
    const char* Nome;
    std::string Xml;
    // An initializer_list is only a view of an array. Here that array lives as long as casos,
    // because the list is initialised in place with it; a Caso copied to outlive the table would
    // point at freed storage.
    std::initializer_list<std::string> Textos;
  };
  const Caso casos[] = {
      {"CT-e OS", AmostraCTe("cteos_v400.xml"), {"MODELO", "67", "PERCURSO"}},
      {"simplified CT-e", AmostraCTe("ctesimp_v400.xml"), {"CTe Simplificado"}},
      {"GTV-e", AmostraCTe("gtve_v400.xml"), {"MODELO", "64"}},
      {"air", ComModal(AmostraCTe("modal_aereo.xml"), "02"), {"MODAL AÉREO", "12345678901", "99, 05."}},
      {"water", ComModal(AmostraCTe("modal_aquav.xml"), "03"), {"MODAL AQUAVIÁRIO"}},
      {"rail", ComModal(AmostraCTe("modal_ferrov.xml"), "04"), {"MODAL", "04"}},
      {"pipeline", ComModal(AmostraCTe("modal_duto.xml"), "05"), {"MODAL", "05"}},
      {"multimodal", ComModal(AmostraCTe("modal_multimodal.xml"), "06"), {"TRANSPORTE MULTIMODAL", "COTM"}},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    TCTe c = LerCTe(k.Xml);
    D.ImprimirDACTePDF(&c);
    // The file name uses only the digits of the Id, so the letters in front of the key do not
    // reach it.
    std::string chave = OnlyNumbers(c.infCTe.Id);
    ASSERT_EQ(D.ArquivoPDF(), Pdf(chave + "-cte.pdf"));
    std::string t = Texto(D.ArquivoPDF());
    EXPECT_NE(t.find(FormatarChaveAcesso(chave)), std::string::npos);
    EmOrdem(t, k.Textos);
    // Whatever the model or modal, the barcode holds the bare key, while the text above shows it
    // in groups of four.
    EXPECT_NE(Simbolos(Pasta, D.ArquivoPDF()).find("CODE-128:" + chave + "\n"), std::string::npos);
  }
}

TEST_F(DACTeImpressaoTest, SeveralCTeInOnePdfNamedAfterTheLastAndTheStreamForm) {
  TCTe a = LerCTe(AmostraCTe("cte_v400.xml"));
  TCTe b = LerCTe(AmostraCTe("cteos_v400.xml"));
  // The call without arguments prints this whole list into one file. The list holds pointers, so a
  // and b must outlive the printing.
  D.Conhecimentos = {&a, &b};
  D.ImprimirDACTePDF();
  EXPECT_EQ(D.ArquivoPDF(), Pdf(OnlyNumbers(b.infCTe.Id) + "-cte.pdf"));
  EXPECT_EQ(tarvo::teste::Paginas(D.ArquivoPDF()), 2);
  std::string t = Texto(D.ArquivoPDF());
  // A form feed in the extracted text marks a page change, so finding it between the two numbers
  // shows that each document starts on its own page.
  EmOrdem(t, {"000.001.234", "\f", "000.000.077"});

  // The string starts with old content to show that the stream form replaces it: the PDF header
  // must stand at position 0, not after the old text.
  std::string fluxo = "antigo";
  D.ImprimirDACTePDF(fluxo, &a);
  EXPECT_EQ(fluxo.rfind("%PDF-", 0), 0u);
  EXPECT_NE(fluxo.find("%%EOF"), std::string::npos);

  // With none of its own, the print-out takes the linked component's documents.
  D.Conhecimentos.clear();
  ASSERT_TRUE(C->Conhecimentos().LoadFromString(AmostraCTe("cte_v400.xml")));
  ASSERT_TRUE(C->Conhecimentos().LoadFromString(AmostraCTe("cteos_v400.xml")));
  // The component prints through the D linked to it, which is why the result is again found in
  // D.ArquivoPDF. The name still comes from the last document loaded.
  C->Conhecimentos().ImprimirPDF();
  EXPECT_EQ(D.ArquivoPDF(), Pdf(OnlyNumbers(b.infCTe.Id) + "-cte.pdf"));
  EXPECT_EQ(tarvo::teste::Paginas(D.ArquivoPDF()), 2);
  EmOrdem(Texto(D.ArquivoPDF()), {"000.001.234", "\f", "000.000.077"});
  C->Conhecimentos().Clear();

  // A cleared list prints nothing and raises nothing.
  std::string antes = D.ArquivoPDF();
  // The earlier file is removed first; otherwise its presence after the call could not be told
  // from a new print. The stored path stays the same, so it must not be taken as proof that
  // something was printed.
  fs::remove(antes);
  D.ImprimirDACTePDF();
  EXPECT_EQ(D.ArquivoPDF(), antes);
  EXPECT_FALSE(fs::exists(antes));
}

TEST_F(DACTeImpressaoTest, TemplateAndLinkErrors) {
  TCTe c = LerCTe(AmostraCTe("cte_v400.xml"));
  // Runs a call and returns the text of its exception, or an empty text if it throws nothing.
  auto mensagem = [&](auto f) -> std::string {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  // A setting of blanks alone counts as not set and gets a different message from a path that
  // leads nowhere.
  D.FastFile = "   ";
  EXPECT_EQ(mensagem([&] { D.ImprimirDACTePDF(&c); }), "Caminho do arquivo de impressão do DACTE não assinalado.");
  D.FastFile = Pasta.Path("falta.fr3");
  EXPECT_EQ(mensagem([&] { D.ImprimirDACTePDF(&c); }),
            "Caminho do arquivo de impressão do DACTE \"" + Pasta.Path("falta.fr3") + "\" inválido.");
  // A file name with blanks after ".fr3" is template text, and no template.
  D.FastFile = Pasta.Path("falta.fr3 ");
  // Only the presence of an error is asked for, since its wording comes from reading the text as a
  // template.
  EXPECT_NE(mensagem([&] { D.ImprimirDACTePDF(&c); }), "");
  // The extension is recognised in capitals too, and a template stored in a file prints like one
  // given as text.
  D.FastFile = Pasta.Write("dacte.FR3", Modelo("DACTe.xml"));
  D.ImprimirDACTePDF(&c);
  EXPECT_TRUE(fs::exists(D.ArquivoPDF()));

  // Here the template's text is given where a path is expected. Unlike the DACTE setting, this one
  // answers with the path error, of which only the start is compared.
  D.FastFileInutilizacao = Modelo("InutilizacaoCTe.xml");
  EXPECT_EQ(mensagem([&] { D.ImprimirINUTILIZACAOPDF(); }).rfind("Caminho do arquivo de impressão de INUTILIZAÇÃO \"", 0), 0u);
  D.FastFileInutilizacao = Pasta.Write("inut.fr3", Modelo("InutilizacaoCTe.xml"));
  // With the template now valid, the missing data is the next thing reported: for the
  // invalidation, the template is checked before the data.
  EXPECT_EQ(mensagem([&] { D.ImprimirINUTILIZACAOPDF(); }), "INUTILIZAÇÃO não foi assinalada.");
  EXPECT_EQ(mensagem([&] { D.ImprimirEVENTOPDF(); }), "Evento não foi assinalado.");
  // Without the component the link is reported first. The event list is still missing, yet its
  // message no longer appears.
  D.SetZUReCTE(nullptr);
  EXPECT_EQ(mensagem([&] { D.ImprimirDACTePDF(); }), "Propriedade ZUReCTe não assinalada.");
  EXPECT_EQ(mensagem([&] { D.ImprimirEVENTOPDF(); }), "Propriedade ZUReCTe não assinalada.");
}

// Builds a processed event: the request followed by the authority's answer, both with the same
// type and key. The caller supplies only the detail. The Id is the letters ID, the six-digit type,
// the 44-digit key and the sequence 001, and its digits later name the PDF. The answer always
// carries status 135 and protocol 135240000000001.
std::string ProcEvento(const std::string& tpEvento, const std::string& detalhe) {
  return "<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><eventoCTe versao=\"4.00\">"
         "<infEvento Id=\"ID" + tpEvento + kChave + "001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
         "<CNPJ>11222333000181</CNPJ><chCTe>" + kChave + "</chCTe><dhEvento>2024-03-06T11:12:13-03:00</dhEvento>"
         "<tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\">" +
         detalhe + "</detEvento></infEvento></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento>"
         "<tpAmb>2</tpAmb><verAplic>SP-CTe</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
         "<xMotivo>Evento registrado e vinculado ao CT-e</xMotivo><chCTe>" + kChave + "</chCTe>"
         "<tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>1</nSeqEvento>"
         "<dhRegEvento>2024-03-06T11:12:20-03:00</dhRegEvento><nProt>135240000000001</nProt></infEvento>"
         "</retEventoCTe></procEventoCTe>";
}

// The IBS and CBS follow the ICMS block: the CT-e's own groups, the simplified CT-e's totals, the
// Simples Nacional's shares on a line of their own, and no block for a CT-e without them.
TEST_F(DACTeImpressaoTest, TaxReformValuesFollowTheIcms) {
  struct Caso {
    const char* Amostra;
    std::initializer_list<std::string> Textos;
  };
  // The shares can be checked by hand: 0,0500% of 1.500,25 is 0,75 and 0,4500% is 6,75.
  const Caso casos[] = {
      {"cte_v400_sn.xml",
       {"INFORMAÇÕES RELATIVAS AO IMPOSTO", "INFORMAÇÕES DO IBS E DA CBS", "CST / CLASS. TRIB.", "BASE DE CÁLCULO",
        "ALÍQ. / VALOR IBS UF", "VALOR LÍQUIDO DA PRESTAÇÃO", "VALOR TOTAL DO DF-e", "000 / 000001", "1.320,22",
        "1.500,25", "SIMPLES NACIONAL: IBS SN 0,0500% / 0,75 CBS SN 0,4500% / 6,75", "DOCUMENTOS ORIGINÁRIOS"}},
      // The simplified CT-e's rates are its items': the block gives its totals.
      {"ctesimp_v400_sn.xml",
       {"INFORMAÇÕES DO IBS E DA CBS", "500,00", "0,50", "0,00", "0,00", "419,25", "500,00",
        "SIMPLES NACIONAL: IBS SN 0,00 CBS SN 3,25"}},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Amostra);
    TCTe c = LerCTe(AmostraCTe(k.Amostra));
    D.ImprimirDACTePDF(&c);
    EmOrdem(Texto(D.ArquivoPDF()), k.Textos);
  }
  // The negative side: a document without these groups shows neither the block's heading nor the
  // Simples Nacional line.
  TCTe semReforma = LerCTe(AmostraCTe("cteos_v400.xml"));
  D.ImprimirDACTePDF(&semReforma);
  const std::string t = Texto(D.ArquivoPDF());
  EXPECT_EQ(t.find("INFORMAÇÕES DO IBS E DA CBS"), std::string::npos);
  EXPECT_EQ(t.find("SIMPLES NACIONAL:"), std::string::npos);
}

// The payment linkage and the tax administration's Simples Nacional events print their detail
// as the event carries it, each figure where the authority put it.
TEST_F(DACTeImpressaoTest, PaymentLinkageAndSimplesNacionalEvents) {
  struct Caso {
    const char* Tipo;
    std::string Detalhe;
    std::initializer_list<std::string> Textos;
  };
  // The amounts agree with their rates: 2,5000% of 1.234,50 is 30,86 and 1,2000% is 14,81. The XML
  // has decimal points, and the printed text must have commas and keep the four decimals of a
  // rate.
  const Caso casos[] = {
      {"110300",
       "<evVincPgto><descEvento>Vinculacao do Pagamento</descEvento><nProt>135240000000009</nProt>"
       "<pgto nPag=\"1\" idTransacao=\"E1234567820261217\"><tpMeioPgto>17</tpMeioPgto>"
       "<CNPJReceb>11222333000181</CNPJReceb><CNPJBasePSP>12345678</CNPJBasePSP></pgto></evVincPgto>",
       {"Vinculação do Pagamento", "DETALHAMENTO DO EVENTO", "Protocolo de autorização do CT-e: 135240000000009",
        "Pagamento 1: meio de pagamento 17, transação E1234567820261217, recebedor 11.222.333/0001-81"}},
      {"110301",
       "<evCancVincPgto><descEvento>Cancelamento da vinculacao do pagamento</descEvento><nProt>135240000000009"
       "</nProt><nProtVincPgto>135240000000010</nProtVincPgto></evCancVincPgto>",
       {"Cancelamento da Vinculação do Pagamento", "DETALHAMENTO DO EVENTO",
        "Protocolo da vinculação do pagamento cancelada: 135240000000010"}},
      {"412140",
       "<evTributacaoSN><descEvento>Tributacao do Simples Nacional</descEvento><nProt>135240000000009</nProt>"
       "<gTribItemSN nItem=\"1\"><vRBSNItem>1234.50</vRBSNItem><tpRBSN>1</tpRBSN><pIBSSN>2.5000</pIBSSN>"
       "<vIBSSN>30.86</vIBSSN><pCBSSN>1.2000</pCBSSN><vCBSSN>14.81</vCBSSN></gTribItemSN>"
       "<gTotalSN><vRBSNTot>1234.50</vRBSNTot><vIBSSNTot>30.86</vIBSSNTot><vCBSSNTot>14.81</vCBSSNTot></gTotalSN>"
       "</evTributacaoSN>",
       {"Tributação do Simples Nacional", "DETALHAMENTO DO EVENTO",
        "Item 1: Receita bruta 1.234,50 (tipo 1); IBS SN 2,5000% 30,86; CBS SN 1,2000% 14,81",
        "Totais: Receita bruta 1.234,50; IBS SN 30,86; CBS SN 14,81"}},
      {"412141",
       "<evCancTribSN><descEvento>Cancelamento da Tributacao do Simples Nacional</descEvento><nProt>135240000000009"
       "</nProt><nProtEvTribSN>135240000000011</nProtEvTribSN></evCancTribSN>",
       {"Cancelamento da Tributação do Simples Nacional", "DETALHAMENTO DO EVENTO",
        "Protocolo da tributação do Simples Nacional cancelada: 135240000000011"}},
  };
  TCTe c = LerCTe(AmostraCTe("cte_v400.xml"));
  // The CT-e with the event's key is made available to the print-out next to the event itself.
  D.Conhecimentos = {&c};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Tipo);
    TRetEventoCTe r;
    // The XML is assigned first and then parsed by LerXml; InfEvento and retEvento hold the
    // event's data only after that.
    r.XmlRetorno = ProcEvento(k.Tipo, k.Detalhe);
    ASSERT_TRUE(r.LerXml());
    TInfEventoCollection eventos;
    auto* e = eventos.New();
    e->InfEvento = r.InfEvento;
    // The request and the answer are stored apart in what was read. This copy brings the answer,
    // and with it the registration protocol 135240000000001 expected below.
    e->RetInfEvento = r.retEvento.Items(0)->RetInfEvento;
    D.EventoCTe = &eventos;
    D.ImprimirEVENTOPDF();
    const std::string t = Texto(D.ArquivoPDF());
    EmOrdem(t, {"3524 0311 2223 3300 0181 5700 1000 0012 3411 2345 6789", k.Tipo, "135240000000001"});
    EmOrdem(t, k.Textos);
    // These events carry no justification, so its heading must not be printed above an empty
    // space.
    EXPECT_EQ(t.find("JUSTIFICATIVA"), std::string::npos);
    // eventos ends with this pass of the loop, so D is unlinked first and is not left with a
    // pointer to a destroyed list.
    D.EventoCTe = nullptr;
  }
}

TEST_F(DACTeImpressaoTest, EventPrintOutsOfAProcessedEvent) {
  struct Caso {
    const char* Tipo;
    std::string Detalhe;
    std::initializer_list<std::string> Textos;
  };
  const Caso casos[] = {
      {"110110",
       "<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao><grupoAlterado>ide</grupoAlterado>"
       "<campoAlterado>natOp</campoAlterado><valorAlterado>FRETE</valorAlterado></infCorrecao><infCorrecao>"
       "<grupoAlterado>compl</grupoAlterado><campoAlterado>xObs</campoAlterado><valorAlterado>NOVA OBS</valorAlterado>"
       "</infCorrecao><xCondUso>A Carta de Correcao e disciplinada</xCondUso></evCCeCTe>",
       {"CARTA DE CORREÇÃO ELETRÔNICA", "CONDIÇÕES DE USO", "CORREÇÕES", "natOp", "FRETE", "xObs", "NOVA OBS"}},
      {"110111",
       "<evCancCTe><descEvento>Cancelamento</descEvento><nProt>135240000000009</nProt>"
       "<xJust>ERRO NA EMISSAO DO DOCUMENTO</xJust></evCancCTe>",
       {"CANCELAMENTO DO CT-e", "JUSTIFICATIVA", "Protocolo do CTe Cancelado:135240000000009",
        "ERRO NA EMISSAO DO DOCUMENTO"}},
  };
  const std::string soDaCorrecao = "CORREÇÕES";
  TCTe c = LerCTe(AmostraCTe("cte_v400.xml"));
  D.Conhecimentos = {&c};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Tipo);
    TRetEventoCTe r;
    r.XmlRetorno = ProcEvento(k.Tipo, k.Detalhe);
    ASSERT_TRUE(r.LerXml());
    TInfEventoCollection eventos;
    auto* e = eventos.New();
    e->InfEvento = r.InfEvento;
    e->RetInfEvento = r.retEvento.Items(0)->RetInfEvento;
    D.EventoCTe = &eventos;
    D.ImprimirEVENTOPDF();
    // The name is made of the digits of the event's Id: type, key and sequence.
    EXPECT_EQ(D.ArquivoPDF(), Pdf(std::string(k.Tipo) + kChave + "001-procEventoCTe.pdf"));
    std::string t = Texto(D.ArquivoPDF());
    // Times are printed by the event's own clock: 2024-03-06T11:12:13-03:00 becomes 06/03/2024
    // 11:12:13, not the UTC hour.
    EmOrdem(t, {"CONHECIMENTO DE TRANSPORTE ELETRÔNICO", "57", "001", "000001234", "03/24",
                "3524 0311 2223 3300 0181 5700 1000 0012 3411 2345 6789", "HOMOLOGAÇÃO - SEM VALOR FISCAL",
                "06/03/2024 11:12:13", k.Tipo, "135", "135240000000001", "06/03/2024 11:12:20"});
    EmOrdem(t, k.Textos);
    // Comparing the two conditions checks both directions: the heading must be present for 110110
    // and absent for the cancellation.
    EXPECT_EQ(t.find(soDaCorrecao) != std::string::npos, std::string(k.Tipo) == "110110");
    // The event's XML gives the issuer only as a number. These names come from the CT-e put into
    // Conhecimentos before the loop.
    EmOrdem(t, {"EMITENTE DO CT-E", "TRANSPORTADORA EXEMPLO LTDA", "TOMADOR DO SERVIÇO", "TOMADOR TERCEIRO LTDA"});
    EXPECT_NE(Simbolos(Pasta, D.ArquivoPDF()).find("CODE-128:" + kChave + "\n"), std::string::npos);
    tarvo::teste::CompararComTexto(D.ArquivoPDF(), "evento-cte-" + std::string(k.Tipo) + ".txt");
    D.EventoCTe = nullptr;
  }
  // The correction band of a DACTE follows the event type of its own job only.
  EXPECT_EQ(D.TipoEventoAtual(), TZUReTipoEvento::teCancelamento);
  // Printing a document after an event must reset the current type; the cancellation left by the
  // loop would otherwise carry over into this job.
  D.ImprimirDACTePDF(&c);
  EXPECT_EQ(D.TipoEventoAtual(), TZUReTipoEvento::teNaoMapeado);
}

TEST_F(DACTeImpressaoTest, ContingencyCodeIsPrintedAndReadBack) {
  TCTe c = LerCTe(AmostraCTe("cte_v400.xml"));
  // Only the parsed copy is changed. The Id stays that of the sample, so the first barcode is
  // still kChave.
  c.ide.tpEmis = TZUReTipoEmissao::teFSDA;
  c.ide.tpAmb = TZUReTipoAmbiente::taProducao;
  D.ImprimirDACTePDF(&c);
  // The expected code comes from the component, worked out from the same document, so the test
  // compares the sheet with it and not with a fixed number.
  std::string codigo = C->GerarChaveContingencia(c);
  ASSERT_EQ(codigo.size(), 36u);
  std::string t = Texto(D.ArquivoPDF());
  EmOrdem(t, {"CHAVE DE ACESSO", "DADOS DO CT-E", FormatarChaveAcesso(codigo)});
  EXPECT_NE(t.find("DACTE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS"), std::string::npos);
  std::string simbolos = Simbolos(Pasta, D.ArquivoPDF());
  EXPECT_NE(simbolos.find("CODE-128:" + kChave + "\n"), std::string::npos) << simbolos;
  // Two barcodes are needed on this sheet: the access key and the 36-digit contingency code.
  EXPECT_NE(simbolos.find("CODE-128:" + codigo + "\n"), std::string::npos) << simbolos;
}

// The sub-folders follow the CT-e being printed, not the first one loaded.
TEST_F(DACTeImpressaoTest, PdfSubFolderFollowsTheDocumentPrinted) {
  TCTe a = LerCTe(AmostraCTe("cte_v400.xml"));
  TCTe os = LerCTe(AmostraCTe("cteos_v400.xml"));
  // The date is moved to another year and month, so the folders of the two documents cannot be
  // confused: 202307 for this one, 202403 for the other.
  os.ide.dhEmi = EncodeDateTime(2023, 7, 1, 12, 0, 0, 0);
  auto& arquivos = C->Configuracoes().Arquivos();
  arquivos.SetAdicionarLiteral(true);
  arquivos.SetSepararPorMes(true);
  arquivos.SetEmissaoPathCTe(true);
  D.SetUsaSeparadorPathPDF(true);
  D.Conhecimentos = {&a};
  // The loaded list holds a while os is passed directly, so the folder shows which of the two was
  // used to build it.
  D.ImprimirDACTePDF(&os);
  EXPECT_EQ(D.ArquivoPDF(), Pdf("202307/CTeOS/" + OnlyNumbers(os.infCTe.Id) + "-cte.pdf"));
  EXPECT_TRUE(fs::exists(D.ArquivoPDF()));
  // Model 64 adds no folder of its own here: the path goes from the month straight to the file
  // name, without the CTeOS level.
  os.ide.modelo = 64;
  D.ImprimirDACTePDF(&os);
  EXPECT_EQ(D.ArquivoPDF(), Pdf("202307/" + OnlyNumbers(os.infCTe.Id) + "-cte.pdf"));
  // With nothing being printed the first CT-e loaded names the folder.
  EXPECT_EQ(D.PathPDF(), Pdf("202403/CTe/"));
}

TEST_F(DACTeImpressaoTest, InvalidationPrintOut) {
  // The processed invalidation as the invalidation service saves it: the request and the
  // authority's answer, read back by the invalidation reader.
  const std::string ns = "http://www.portalfiscal.inf.br/cte";
  const std::string proc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\" xmlns=\"" + ns + "\"><inutCTe xmlns=\"" +
      ns + "\" versao=\"3.00\"><infInut Id=\"ID35241122233300018157001000000010000000020\"><tpAmb>2</tpAmb>"
      "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ><mod>57</mod><serie>1</serie>"
      "<nCTIni>10</nCTIni><nCTFin>20</nCTFin><xJust>FALHA NO SISTEMA DE NUMERACAO</xJust></infInut></inutCTe>"
      "<retInutCTe xmlns=\"" + ns + "\" versao=\"3.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP-CTe</verAplic>"
      "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>24</ano>"
      "<CNPJ>11222333000181</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni><nCTFin>20</nCTFin>"
      "<dhRecbto>2024-03-06T10:00:00-03:00</dhRecbto><nProt>135240000000077</nProt></infInut></retInutCTe>"
      "</ProcInutCTe>";
  cte::TinutCTe lido;
  ASSERT_TRUE(lido.LerXMLFromString(proc));
  // A reference into lido, which therefore has to stay in scope while the fields are copied.
  const cte::TRetInutCTe& r = lido.RetInutCTe;
  TInutCTeDACTE inut;
  inut.Id = r.Id;
  inut.CNPJ = r.CNPJ;
  inut.nProt = r.nProt;
  inut.Modelo = r.Modelo;
  inut.Serie = r.Serie;
  inut.ano = r.ano;
  inut.nCTIni = r.nCTIni;
  inut.nCTFin = r.nCTFin;
  // In the XML only the request has the justification, yet it is taken from RetInutCTe and
  // expected on the sheet: the reader has to fill this object from both the request and the
  // answer.
  inut.xJust = r.xJust;
  inut.versao = r.versao;
  inut.verAplic = r.verAplic;
  inut.cStat = r.cStat;
  inut.xMotivo = r.xMotivo;
  inut.dhRecbto = r.dhRecbto;
  inut.cUF = r.cUF;
  inut.tpAmb = r.tpAmb;
  D.InutCTe = &inut;
  D.ImprimirINUTILIZACAOPDF();
  // As with the other print-outs, the file is named after the digits of the Id, here with its own
  // ending.
  EXPECT_EQ(D.ArquivoPDF(), Pdf(OnlyNumbers(inut.Id) + "-procInutCTe.pdf"));
  EmOrdem(Texto(D.ArquivoPDF()), {"INUTILIZAÇÃO DE NUMERAÇÃO DA CT-e", "11.222.333/0001-81", "SP", "24", "57", "1",
                                  "10", "20", "FALHA NO SISTEMA DE NUMERACAO", "135240000000077"});
  tarvo::teste::CompararComTexto(D.ArquivoPDF(), "inutilizacao-cte.txt");
}

}  // namespace
}  // namespace tarvo::cte::teste
