/*
 * Checks the texts, amounts and links that the Brazilian invoice print classes produce, without
 * printing anything. Two sample notes are read from XML once and shared as constants. The first
 * four tests are tables: a row changes a new report and its own copy of a note, calls a text
 * method and compares the whole string, line breaks included. The last three tests lead one report
 * object through a series of settings, so there the order of statements is part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlReader.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/nfe/RAVuZEvDANFCEClass.h"
#include "printouts/nfe/RAVuZEvDANFEClass.h"
#include "support/TestFiles.h"

using namespace tarvo;
using namespace tarvo::printouts;
using tarvo::nfe::TNFe;

namespace {

// Expected texts mix two kinds of break. Several methods return "|" as a provisional break, others
// give CR LF at once, so an expected string must use the one its method really returns.
const std::string CRLF = "\r\n";

// Reads a fixture into a note and returns it by value. The reader only gets the address of nfe, so
// nfe has to stay alive until LerXml has filled it.
TNFe Nota(const std::string& nome) {
  TNFe nfe;
  nfe::TNFeXmlReader leitor(&nfe);
  leitor.CarregarArquivo(tarvo::teste::SharedDir() + "/fixtures/" + nome);
  // EXPECT is used because the ASSERT macros need a function returning void. After a failed read
  // the note is still returned as far as it was filled, so the rows that use it are likely to fail
  // too.
  EXPECT_TRUE(leitor.LerXml()) << nome;
  return nfe;
}

// An authorised layout-4.00 NF-e, with one payment and a complementary text.
const TNFe& NotaHomologacao() {
  // A local static is built on the first call only, so a read failure is reported in the test that
  // happens to ask first. The note stays const because later tests start from the same object.
  static const TNFe n = Nota("outside/nfe400-hom-procNFe.xml");
  return n;
}
// An NFC-e of fuel.
const TNFe& NotaCombustivel() {
  static const TNFe n = Nota("outside/nfce400-combustivel-procNFe.xml");
  return n;
}

// Amounts are written with a decimal point here, while printed texts use a comma: C("12.5") comes
// out as "12,50".
Currency C(const char* t) { return Currency::FromString(t); }

// One row of a table. Preparar may be nullptr when the default report and the untouched note will
// do. Texto receives both as const, so a text method called here must be const and leave the note
// alone.
struct Caso {
  const char* Nome;
  std::function<void(TRAVuZEvDANFEClass&, TNFe&)> Preparar;
  std::function<std::string(const TRAVuZEvDANFEClass&, const TNFe&)> Texto;
  std::string Esperado;
};

// Runs the rows in order. A mismatch does not stop the loop, so one run shows all rows that
// differ.
void Verificar(const TNFe& base, std::initializer_list<Caso> casos) {
  for (const auto& c : casos) {
    // Adds the row's name to a failure message; without it, all mismatches would point to the same
    // line of this loop.
    SCOPED_TRACE(c.Nome);
    TRAVuZEvDANFEClass d;
    // Rows write through pointers such as n.Det.Items(0), so this copy has to own its items. If
    // copies shared them, one row's edits would reach the static note and the rows after it.
    TNFe n = base;
    // Calling an empty std::function throws std::bad_function_call, hence the test before the
    // call.
    if (c.Preparar) c.Preparar(d, n);
    EXPECT_EQ(c.Texto(d, n), c.Esperado);
  }
}

// Codes, units, quantities and totals of one item. With ImprimeCodigoEan on, the GTIN replaces the
// item's own code, except that "SEM GTIN" falls back to it, trimmed. A second unit or quantity
// goes on a new line only if it is not blank or zero: 2 and 0 give "2,00", 2 and 5 give two lines.
// ImprimeTotalLiquido takes the discount off the total, 100 - 10 = 90,00.
TEST(DANFeTextosTest, ItemTexts) {
  // Further rows cover choices by input. The tax regime picks CST or CSOSN, but CST 61 is printed
  // even when the regime would call for CSOSN. TrataDocumento labels 14 digits as CNPJ and 11 as
  // CPF, and returns nothing for empty input. Item indexes 99 and -1 give empty text instead of an
  // error. The qualified call to ManterinfAdProd runs the base class's version even if it is
  // overridden; it trims the text and turns "|" into CR LF.
  Verificar(NotaHomologacao(), {
    {"GTIN without the switch", nullptr, [](auto& d, auto&) { return d.ManterCodigo("7891000", "123"); }, "123"},
    {"SEM GTIN", [](auto& d, auto&) { d.ImprimeCodigoEan = true; },
     [](auto& d, auto&) { return d.ManterCodigo(" SEM GTIN ", " 123 "); }, "123"},
    {"GTIN", [](auto& d, auto&) { d.ImprimeCodigoEan = true; },
     [](auto& d, auto&) { return d.ManterCodigo("7891000", "123"); }, "7891000"},
    {"trade name", [](auto& d, auto&) { d.ImprimeNomeFantasia = true; },
     [](auto& d, auto&) { return d.ManterNomeImpresso("Razão", "Fantasia") + "|" + d.ManterNomeImpresso("Razão", ""); },
     "Fantasia|Razão"},
    {"units", nullptr, [](auto& d, auto&) { return d.ManterUnidades(" UN ", " CX ") + "|" + d.ManterUnidades("UN", " "); },
     "UN" + CRLF + "CX|UN"},
    {"quantities", nullptr, [](auto& d, auto&) { return d.ManterQuantidades(2, 0) + "|" + d.ManterQuantidades(2, 5); },
     "2,00|2,00" + CRLF + "5,00"},
    {"unit prices", nullptr, [](auto& d, auto&) { return d.ManterValoresUnitarios(1234.5, 0.25); },
     "1.234,50" + CRLF + "0,25"},
    {"gross total", nullptr, [](auto& d, auto&) { return d.ManterVprod(100, 10); }, "100,00"},
    {"net total", [](auto& d, auto&) { d.ImprimeTotalLiquido = true; },
     [](auto& d, auto&) { return d.ManterVprod(100, 10); }, "90,00"},
    {"item taxes hidden", nullptr, [](auto& d, auto&) { return d.ManterdvTotTrib(12.5); }, "0,00"},
    {"item taxes", [](auto& d, auto&) { d.ExibeTotalTributosItem = true; },
     [](auto& d, auto&) { return d.ManterdvTotTrib(12.5); }, "12,50"},
    {"order without item", [](auto& d, auto& n) {
       // With QuebraLinhaEmDetalhamentos off, the text opens with " - " on the same line. The
       // label "N.Item = " is kept even when the item number is empty.
       d.ImprimeXPedNItemPed = true;
       d.QuebraLinhaEmDetalhamentos = false;
       n.Det.Items(0)->Prod.xPed = "PED1";
       n.Det.Items(0)->Prod.nItemPed.clear();
     }, [](auto& d, auto& n) { return d.ManterXPedNItemPed(n, 0); }, " - N.Pedido = PED1  N.Item = "},
    {"order switched off", [](auto&, auto& n) { n.Det.Items(0)->Prod.xPed = "PED1"; },
     [](auto& d, auto& n) { return d.ManterXPedNItemPed(n, 0); }, ""},
    {"additional item information", [](auto&, auto& n) { n.Det.Items(0)->infAdProd = " lote 1|VALIDADE 2026 "; },
     [](auto& d, auto& n) { return d.TZUReDFeDANFeReport::ManterinfAdProd(n, 0); }, CRLF + "lote 1" + CRLF + "VALIDADE 2026"},
    {"item outside the note", nullptr,
     [](auto& d, auto& n) { return d.ManterXProd(n, 99) + d.ManterinfAdProd(n, -1) + d.ManterVeiculos(n, 99); }, ""},
    {"CST under the normal regime", nullptr,
     [](auto& d, auto&) { return d.ManterCst(nfe::TdfeCRT::crtRegimeNormal, TCSOSNIcms::csosn102, TCSTIcms::cst60); }, "60"},
    {"CSOSN under Simples", nullptr,
     [](auto& d, auto&) { return d.ManterCst(nfe::TdfeCRT::crtSimplesNacional, TCSOSNIcms::csosn102, TCSTIcms::cst60); }, "102"},
    {"CST 61 under Simples", nullptr,
     [](auto& d, auto&) { return d.ManterCst(nfe::TdfeCRT::crtMEI, TCSOSNIcms::csosn102, TCSTIcms::cst61); }, "61"},
    {"documents", nullptr,
     [](auto& d, auto&) { return d.TrataDocumento("06929383000163") + "|" + d.TrataDocumento("12345678909") + "|" + d.TrataDocumento(""); },
     " CNPJ: 06.929.383/0001-63| CPF: 123.456.789-09|"},
  });
}

// Checks the pieces of the additional information one by one, then the block that joins them. Most
// pieces still carry "|" here; the last row shows ManterInformacoesDadosAdicionais turning them
// into CR LF.
TEST(DANFeTextosTest, AdditionalInformationPieces) {
  Verificar(NotaHomologacao(), {
    {"tax-authority observations", [](auto&, auto& n) {
       // Add returns the new entry, which is then reached by index for its text. Entries are
       // separated by "|" and the last is followed by "| ".
       n.InfAdic.obsFisco.Add()->xCampo = "A";
       n.InfAdic.obsFisco.Items(0)->xTexto = "x";
       n.InfAdic.obsFisco.Add()->xCampo = "B";
       n.InfAdic.obsFisco.Items(1)->xTexto = "y";
     }, [](auto& d, auto& n) { return d.ManterObsFisco(n); }, "A: x|B: y| "},
    {"taxpayer observations switched off", [](auto& d, auto& n) {
       // The entry is added on purpose: the empty result then comes from the switch and not from
       // an empty list.
       d.ImprimeInfContr = false;
       n.InfAdic.obsCont.Add()->xCampo = "A";
     }, [](auto& d, auto& n) { return d.ManterInfContr(n); }, ""},
    {"processes", [](auto&, auto& n) {
       auto* p = n.InfAdic.procRef.Add();
       p->nProc = "123";
       p->indProc = nfe::TdfeIndicadorProcesso::ipJusticaFederal;
       p = n.InfAdic.procRef.Add();
       p->nProc = "456";
       p->indProc = nfe::TdfeIndicadorProcesso::ipSEFAZ;
     }, [](auto& d, auto& n) { return d.ManterProcreferenciado(n); },
     "PROCESSO OU ATO CONCESSÓRIO Nº: 123 - ORIGEM: JUSTIÇA FEDERAL|PROCESSO OU ATO CONCESSÓRIO Nº: 456 - ORIGEM: SEFAZ| "},
    {"fiscal text before a complement", [](auto&, auto& n) { n.InfAdic.infAdFisco = "texto\r\n"; },
     [](auto& d, auto& n) { return d.ManterInfAdFisco(n); }, "texto|"},
    {"fiscal text alone", [](auto&, auto& n) {
       // Line breaks at the end of the fiscal text are dropped, and "|" is added only if a
       // complement follows. The fixture has one, so it must be cleared to get plain "texto".
       n.InfAdic.infAdFisco = "texto\r\n";
       n.InfAdic.infCpl.clear();
     }, [](auto& d, auto& n) { return d.ManterInfAdFisco(n); }, "texto"},
    {"payments", [](auto& d, auto&) { d.ExibeCampoDePagamento = TdfeInformacoesDePagamento::eipAdicionais; },
     [](auto& d, auto& n) { return d.ManterPagamentos(n); }, "Pagamento(s): (Dinheiro R$84,90)" + CRLF},
    {"two payments", [](auto& d, auto& n) {
       // Payments appear in this text only with eipAdicionais; under the default setting the
       // method returns nothing.
       d.ExibeCampoDePagamento = TdfeInformacoesDePagamento::eipAdicionais;
       // Only the amount is replaced, so the first payment keeps the fixture's type, Dinheiro.
       // Both payments share one pair of brackets: 10,00 and 5,00, separated by a comma.
       n.pag.Items(0)->vPag = C("10");
       auto* p = n.pag.Add();
       p->tPag = nfe::TdfeFormaPagamento::fpCartaoCredito;
       p->vPag = C("5");
     }, [](auto& d, auto& n) { return d.ManterPagamentos(n); },
     "Pagamento(s): (Dinheiro R$10,00, Cartão de Crédito R$5,00)" + CRLF},
    {"payments in their own block", nullptr, [](auto& d, auto& n) { return d.ManterPagamentos(n); }, ""},
    {"SUFRAMA", [](auto&, auto& n) { n.Dest.ISUF = "123456789"; },
     [](auto& d, auto& n) { return d.ManterSuframa(n); }, "INSCRIÇÃO SUFRAMA: 123456789|"},
    {"protocol of a normal emission", nullptr, [](auto& d, auto& n) { return d.ManterProtocolo(n); }, ""},
    {"protocol of a contingency emission", [](auto&, auto& n) {
       // The emission type decides: the same method returns nothing for the normal emission in the
       // row above. Date and time are printed day first and padded with zeros, so 2025, 9, 8
       // becomes 08/09/2025.
       n.Ide.tpEmis = TZUReTipoEmissao::teFSDA;
       n.procNFe.nProt = "143250000000001";
       n.procNFe.dhRecbto = EncodeDateTime(2025, 9, 8, 14, 5, 9);
     }, [](auto& d, auto& n) { return d.ManterProtocolo(n); },
     "PROTOCOLO DE AUTORIZAÇÃO DE USO: 143250000000001 08/09/2025 14:05:09|"},
    {"contingency", [](auto&, auto& n) { n.Ide.tpEmis = TZUReTipoEmissao::teSVCAN; },
     [](auto& d, auto& n) { return d.ManterContingencia(n); },
     "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS|"},
    {"DPEC without start and reason", [](auto&, auto& n) {
       n.Ide.tpEmis = TZUReTipoEmissao::teDPEC;
       // Zero stands for a date that was not given. The labels for start and reason are still
       // printed, with a blank in place of the value.
       n.Ide.dhCont = 0;
       n.Ide.xJust.clear();
     }, [](auto& d, auto& n) { return d.ManterContingencia(n); },
     "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL|"
     "DATA/HORA INÍCIO:  |MOTIVO CONTINGÊNCIA:  |"},
    {"whole block with CR LF", [](auto& d, auto& n) {
       // Fills several pieces at once to fix their order: protocol, payments, complement,
       // contingency notice. The "|" inside infCpl becomes a line break as well.
       d.ExibeCampoDePagamento = TdfeInformacoesDePagamento::eipAdicionais;
       n.InfAdic.infCpl = "linha 1|linha 2";
       n.Ide.tpEmis = TZUReTipoEmissao::teContingencia;
       n.procNFe.cStat = 100;
       n.procNFe.nProt = "1";
       n.procNFe.dhRecbto = EncodeDateTime(2025, 1, 2, 3, 4, 5);
     }, [](auto& d, auto& n) { return d.ManterInformacoesDadosAdicionais(n); },
     "PROTOCOLO DE AUTORIZAÇÃO DE USO: 1 02/01/2025 03:04:05" + CRLF + "Pagamento(s): (Dinheiro R$84,90)" + CRLF +
     "linha 1" + CRLF + "linha 2" + "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS" + CRLF},
  });
}

// The three keys differ only in digits 21 and 22, the document model: 55, 65 and 57. Keys 55 and
// 65 both go in through refNFe, so the label "NFe" or "NFCe" has to come from the key itself. A
// second key of the same kind follows without repeating the label.
TEST(DANFeTextosTest, ReferencedDocuments) {
  const std::string k55 = "43250906929383000163550010000000261000010301";
  const std::string k65 = "43250906929383000163650010000000261000010301";
  const std::string k57 = "43250906929383000163570010000000261000010301";
  // Adds one reference and returns a pointer to it, so that a row can go on to fill the paper-note
  // groups, which have no key.
  auto ref = [](TNFe& n, const std::string& nfe, const std::string& cte) {
    auto* r = n.Ide.NFref.Add();
    r->refNFe = nfe;
    r->refCTe = cte;
    return r;
  };
  // The same keys as printed, 44 digits in eleven groups of four.
  const std::string g65 = "4325 0906 9293 8300 0163 6500 1000 0000 2610 0001 0301";
  const std::string g55 = "4325 0906 9293 8300 0163 5500 1000 0000 2610 0001 0301";
  const std::string g57 = "4325 0906 9293 8300 0163 5700 1000 0000 2610 0001 0301";
  // The rows capture ref and the keys by reference. That holds because Verificar runs them before
  // these locals go out of scope.
  Verificar(NotaHomologacao(), {
    {"two NFC-e keys", [&](auto&, auto& n) { ref(n, k65, ""); ref(n, k65, ""); },
     [](auto& d, auto& n) { return d.ManterDocreferenciados(n); }, "NFCe Ref.:(" + g65 + "), (" + g65 + ")" + CRLF},
    {"an NF-e and a CT-e", [&](auto&, auto& n) { ref(n, k55, ""); ref(n, "", k57); },
     [](auto& d, auto& n) { return d.ManterDocreferenciados(n); }, "NFe Ref.:(" + g55 + "), CTe Ref.:(" + g57 + ")" + CRLF},
    {"paper note and producer's note", [&](auto&, auto& n) {
       auto* r = ref(n, "", "");
       r->RefNF.CNPJ = "06929383000163";
       r->RefNF.serie = 1;
       r->RefNF.nNF = 55;
       r->RefNF.modelo = 1;
       r = ref(n, "", "");
       // The producer's note prints more than the paper note above: the model is text and keeps
       // its zero in "04", an 11-digit document is formatted as a CPF, and cUF 43 is printed as
       // RS.
       r->RefNFP.nNF = 7;
       r->RefNFP.serie = 2;
       r->RefNFP.modelo = "04";
       r->RefNFP.CNPJCPF = "12345678909";
       r->RefNFP.IE = "ISENTO";
       r->RefNFP.cUF = 43;
     }, [](auto& d, auto& n) { return d.ManterDocreferenciados(n); },
     "NF Ref.:(série: 1 número: 55 emit: 06.929.383/0001-63 modelo: 1), NFP Ref.:(série: 2 número: 7 modelo: 04 "
     "emit: 123.456.789-09 IE: ISENTO UF: RS)" + CRLF},
    {"switched off", [&](auto& d, auto& n) { ref(n, k55, ""); d.ExibeDadosDocReferenciados = false; },
     [](auto& d, auto& n) { return d.ManterDocreferenciados(n); }, ""},
  });
}

// Details for vehicles, medicines, batches, weapons, taxes and fuel. The report holds sets, such
// as DetArmamentos and DetCombustiveis, that choose which lines are printed, and a missing key
// field can empty a whole group.
TEST(DANFeTextosTest, SpecificProductDetails) {
  // Shared by two rows; the second clears the chassis afterwards and expects no text at all,
  // although the other fields stay filled.
  auto veiculo = [](auto&, TNFe& n) {
    auto& v = n.Det.Items(0)->Prod.veicProd;
    v.chassi = "9BWZZZ377VT004251";
    v.xCor = "PRATA";
    // Filled but absent from the expected text, because the colour code is not among the default
    // lines.
    v.cCor = "12";
    v.nSerie = "004251";
    v.tpComb = "02";
    v.nMotor = "M123";
    v.anoMod = 2025;
    v.anoFab = 2024;
  };
  Verificar(NotaHomologacao(), {
    {"vehicle with the default lines", veiculo, [](auto& d, auto& n) { return d.ManterVeiculos(n, 0); },
     CRLF + "CHASSI: 9BWZZZ377VT004251" + CRLF + "NOME DA COR: PRATA" + CRLF + "NÚMERO DE SÉRIE: 004251" + CRLF +
     "COMBUSTÍVEL: 02-GASOLINA" + CRLF + "NÚMERO DO MOTOR: M123" + CRLF + "ANO DO MODELO: 2025" + CRLF +
     "ANO DE FABRICAÇÃO: 2024" + CRLF},
    {"vehicle without chassis", [&](auto& d, auto& n) { veiculo(d, n); n.Det.Items(0)->Prod.veicProd.chassi.clear(); },
     [](auto& d, auto& n) { return d.ManterVeiculos(n, 0); }, ""},
    {"medicine of layout 4.00", [](auto&, auto& n) {
       auto* m = n.Det.Items(0)->Prod.med.Add();
       m->cProdANVISA = "1234567890123";
       // The batch number is not printed for layout 4.00, which shows the ANVISA code and maximum
       // price instead.
       m->nLote = "L1";
       m->vPMC = C("12.5");
     }, [](auto& d, auto& n) { return d.ManterMedicamentos(n, 0); },
     CRLF + "Registro ANVISA 1234567890123" + CRLF + "PMC: R$12,50" + CRLF},
    {"medicine of layout 3.10", [](auto&, auto& n) {
       // The layout version selects the lines: 3.10 prints batch, quantity with three decimals and
       // both dates.
       n.infNFe.Versao = 3.1;
       auto* m = n.Det.Items(0)->Prod.med.Add();
       m->nLote = "L1";
       m->qLote = C("2.5");
       m->dFab = EncodeDate(2025, 1, 31);
       m->dVal = EncodeDate(2027, 1, 31);
     }, [](auto& d, auto& n) { return d.ManterMedicamentos(n, 0); },
     CRLF + "LOTE: L1" + CRLF + "QTD: 2,500" + CRLF + "FAB: 31/01/2025" + CRLF + "VAL: 31/01/2027" + CRLF},
    {"batch", [](auto&, auto& n) {
       auto* r = n.Det.Items(0)->Prod.rastro.Add();
       r->nLote = "B7";
       r->qLote = C("1000");
       r->dFab = EncodeDate(2025, 2, 1);
       r->dVal = EncodeDate(2026, 2, 1);
     }, [](auto& d, auto& n) { return d.ManterRastro(n, 0); },
     CRLF + "LOTE: B7" + CRLF + "QTD: 1.000,000" + CRLF + "FAB: 01/02/2025" + CRLF + "VAL: 01/02/2026" + CRLF},
    {"weapon without the series lines", [](auto& d, auto& n) {
       // Replaces the whole default set, so the description is the only line left.
       d.DetArmamentos = {TDetArmamento::da_descr};
       n.Det.Items(0)->Prod.arma.Add()->descr = "PISTOLA";
     }, [](auto& d, auto& n) { return d.ManterArma(n, 0); }, CRLF + "DESCRIÇÃO ARMA: PISTOLA" + CRLF},
    {"approximate taxes on the products", [](auto& d, auto& n) {
       // Without this switch there is no tax line to check. By default the percentage is taken on
       // the product value: 25 / 200 = 12,50%.
       d.ExibeTotalTributosItem = true;
       n.Det.Items(0)->Prod.vProd = C("200");
       n.Det.Items(0)->Imposto.vTotTrib = C("25");
     }, [](auto& d, auto& n) { return d.ManterValAprox(n, 0); }, CRLF + "Val Aprox Tributos: 25,00 (12,50%)"},
    {"approximate taxes on the note's value", [](auto& d, auto& n) {
       d.ExibeTotalTributosItem = true;
       // The base is now the note's value, so freight counts too: 200 + 50 = 250, and 25 / 250 =
       // 10,00%. The other amounts are set to zero to keep fixture values out of the sum.
       d.SetTributosPercentual(TdfePercentualTributos::ptValorNF);
       auto& it = *n.Det.Items(0);
       it.Prod.vProd = C("200");
       it.Prod.vFrete = C("50");
       it.Prod.vOutro = C("0");
       it.Prod.vSeg = C("0");
       it.Imposto.IPI.vIPI = C("0");
       it.Imposto.ICMS.vICMSST = C("0");
       it.Imposto.vTotTrib = C("25");
     }, [](auto& d, auto& n) { return d.ManterValAprox(n, 0); }, CRLF + "Val Aprox Tributos: 25,00 (10,00%)"},
  });

  Verificar(NotaCombustivel(), {
    {"fuel", nullptr, [](auto& d, auto& n) { return d.ManterCombustivel(n, 0); },
     CRLF + "CÓD. PRODUTO ANP: 420102004" + CRLF + "QTD. FATURADA TEMP. AMBIENTE: 1,0000" + CRLF + "UF DE CONSUMO: PR" + CRLF},
    {"fuel with CIDE and pump counters", [](auto& d, auto& n) {
       // Removing the rate from the set hides its line even though vAliqProd is filled below.
       d.DetCombustiveis.erase(TDetCombustivel::dc_vAliqProd);
       auto& c = n.Det.Items(0)->Prod.comb;
       // A zero quantity drops its line, unlike the row above, where 1,0000 is printed.
       c.qTemp = C("0");
       c.CIDE.qBCProd = C("100.5");
       c.CIDE.vAliqProd = C("0.05");
       c.CIDE.vCIDE = C("5.03");
       // The pump counters get a heading and their own lines, with three decimals: 1000.25 becomes
       // 1.000,250.
       c.encerrante.nBico = 3;
       c.encerrante.nTanque = 1;
       c.encerrante.vEncIni = C("1000.25");
       c.encerrante.vEncFin = C("1100.5");
     }, [](auto& d, auto& n) { return d.ManterCombustivel(n, 0); },
     CRLF + "CÓD. PRODUTO ANP: 420102004" + CRLF + "UF DE CONSUMO: PR" + CRLF + "BASE DE CÁLCULO CIDE: 100,5000" + CRLF +
     "VALOR CIDE: 5,03" + CRLF + "ENCERRANTE" + CRLF + "BICO: 3" + CRLF + "TANQUE: 1" + CRLF + "NO INÍCIO: 1.000,250" +
     CRLF + "NO FINAL: 1.100,500" + CRLF},
    {"fuel without ANP code", [](auto&, auto& n) {
       // The ANP code decides for the whole group: when it is zero, even a filled pump number is
       // not printed.
       n.Det.Items(0)->Prod.comb.cProdANP = 0;
       n.Det.Items(0)->Prod.comb.encerrante.nBico = 3;
     }, [](auto& d, auto& n) { return d.ManterCombustivel(n, 0); }, ""},
    {"additional information with the details", [](auto& d, auto& n) {
       // ManterinfAdProd also gathers the item's details, in this order: the free text, the
       // approximate taxes, then the fuel lines.
       d.ExibeTotalTributosItem = true;
       n.Det.Items(0)->infAdProd = "obs";
     }, [](auto& d, auto& n) { return d.ManterinfAdProd(n, 0); },
     CRLF + "obs" + CRLF + "Val Aprox Tributos: 101,80 (25,45%)" + CRLF + "CÓD. PRODUTO ANP: 420102004" + CRLF +
     "QTD. FATURADA TEMP. AMBIENTE: 1,0000" + CRLF + "UF DE CONSUMO: PR" + CRLF},
  });
}

// One report serves all the checks below, so a setting stays in force until it is changed. Moving
// a block can change the results that follow it.
TEST(DANFeTextosTest, ItemValuesAndSettings) {
  TRAVuZEvDANFEClass d;
  TNFe n = NotaHomologacao();
  auto& p = n.Det.Items(0)->Prod;
  p.vProd = C("100");
  p.vDesc = C("10");
  p.vOutro = C("5");
  p.vFrete = C("3");
  p.vSeg = C("2");
  n.Det.Items(0)->Imposto.ICMS.vICMSDeson = C("4");
  EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0), 100);
  EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0, {TValorLiquido::TVLSeguros}), 105);
  EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 5), 0);
  // Exempted ICMS now counts as a discount: the net value falls by 4, from 100 to 96, and the
  // item's discount becomes 10 + 4 = 14.
  d.ExibeICMSDesoneradoComoDesconto = true;
  EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0), 96);
  EXPECT_DOUBLE_EQ(d.CalcularValorDescontoItem(n, 0), 14);

  EXPECT_DOUBLE_EQ(d.ManterVDesc(C("5"), 10, 2), 5);
  // The discount becomes a percentage of price times quantity: 5 / (10 * 2) = 25%. A zero factor
  // gives 0 instead of a division by zero.
  d.ImprimeDescPorPercentual = true;
  EXPECT_DOUBLE_EQ(d.ManterVDesc(C("5"), 10, 2), 25);
  EXPECT_DOUBLE_EQ(d.ManterVDesc(C("5"), 0, 2), 0);

  // Under ptValorNF the third argument is the divisor: 10 / 50 = 20%, and zero there yields 0. The
  // 100 plays no part.
  d.SetTributosPercentual(TdfePercentualTributos::ptValorNF);
  EXPECT_DOUBLE_EQ(d.ManterVTribPerc(10, 100, 0), 0);
  EXPECT_DOUBLE_EQ(d.ManterVTribPerc(10, 100, 50), 20);
  // A custom percentage is ignored unless the mode is already ptPersonalizado, so it reads back as
  // 0.
  d.SetTributosPercentualPersonalizado(12);
  EXPECT_DOUBLE_EQ(d.TributosPercentualPersonalizado(), 0);
  // The mode has to be set before the percentage. The 12 is then returned as it is, whatever the
  // amounts passed in.
  d.SetTributosPercentual(TdfePercentualTributos::ptPersonalizado);
  d.SetTributosPercentualPersonalizado(12);
  EXPECT_DOUBLE_EQ(d.ManterVTribPerc(10, 100, 50), 12);
  // Leaving the custom mode resets the stored percentage, so the 12 does not come back later.
  d.SetTributosPercentual(TdfePercentualTributos::ptValorProdutos);
  EXPECT_DOUBLE_EQ(d.TributosPercentualPersonalizado(), 0);

  // In this mode the discount column depends on the amount: 0 hides it, 0.01 is enough to show it.
  d.ImprimeDescAcrescItem = TdfeImprimeDescAcrescItem::idaiComValor;
  EXPECT_FALSE(d.ManterColunaDesconto(0));
  EXPECT_TRUE(d.ManterColunaDesconto(0.01));

  TRAVuZEvDANFCEClass c;
  // One-line and two-line printing exclude each other; the setter called last wins and switches
  // the other off.
  c.SetImprimeEmDuasLinhas(true);
  c.SetImprimeEmUmaLinha(true);
  EXPECT_TRUE(c.ImprimeEmUmaLinha());
  EXPECT_FALSE(c.ImprimeEmDuasLinhas());
}

// DescricaoPagamentos selects the parts of the text. The authorisation code is filled from the
// start but appears only after its member joins the set, and the trailing space is expected when
// nothing follows the type or the brand.
TEST(DANFeTextosTest, ConsumerNotePaymentDescription) {
  nfe::TpagCollectionItem pag;
  pag.tPag = nfe::TdfeFormaPagamento::fpCartaoCredito;
  pag.tBand = nfe::TdfeBandeiraCartao::bcVisa;
  pag.cAut = "A1B2";
  TRAVuZEvDANFCEClass c;
  EXPECT_EQ(c.ManterDescricaoPagamentos(pag), "Cartão de Crédito Visa ");
  c.DescricaoPagamentos.insert(TDescricaoPagamento::icaAutorizacao);
  EXPECT_EQ(c.ManterDescricaoPagamentos(pag), "Cartão de Crédito Visa - Aut: A1B2");
  // Assignment replaces the set, where insert only added to it, so brand and authorisation both
  // disappear.
  c.DescricaoPagamentos = {TDescricaoPagamento::icaTipo};
  EXPECT_EQ(c.ManterDescricaoPagamentos(pag), "Cartão de Crédito ");
}

// The base class has no print engine, so its entry points must raise an error naming the method
// and the class. The second half checks that report and component keep their pointers to each
// other in step.
TEST(DANFeTextosTest, PrintEntryPointsOfTheBaseRaiseAndTheLinkRunsBothWays) {
  TRAVuZEvDANFEClass d;
  // Names repeat because the overloads report the same method. The last row expects
  // "ImprimirDANFE" for the cancelled print, as that is the name its error carries.
  const std::pair<const char*, std::function<void()>> pontos[] = {
      {"ImprimirDANFE", [&] { d.ImprimirDANFE(); }},
      {"ImprimirDANFEResumido", [&] { d.ImprimirDANFEResumido(); }},
      {"ImprimirDANFEPDF", [&] { d.ImprimirDANFEPDF(); }},
      {"ImprimirDANFEPDF", [&] { std::string s; d.ImprimirDANFEPDF(s); }},
      {"ImprimirDANFEResumidoPDF", [&] { std::string s; d.ImprimirDANFEResumidoPDF(s); }},
      {"ImprimirEVENTO", [&] { d.ImprimirEVENTO(); }},
      {"ImprimirEVENTOPDF", [&] { d.ImprimirEVENTOPDF(); }},
      {"ImprimirINUTILIZACAO", [&] { d.ImprimirINUTILIZACAO(); }},
      {"ImprimirINUTILIZACAOPDF", [&] { std::string s; d.ImprimirINUTILIZACAOPDF(s); }},
      {"ImprimirCupomVerde", [&] { d.ImprimirCupomVerde("qr", "msg"); }},
      {"ImprimirDANFE", [&] { d.ImprimirDANFECancelado(); }},
  };
  for (const auto& [nome, chamar] : pontos) {
    SCOPED_TRACE(nome);
    try {
      chamar();
      // A call that returns normally is recorded as a failure, and the loop goes on to the
      // remaining entry points.
      ADD_FAILURE() << "no error";
    } catch (const nfe::ERAVuZEvException& e) {
      EXPECT_EQ(std::string(e.what()), std::string(nome) + " não implementado em: TRAVuZEvDANFEClass");
    }
  }
  // The cancelled print ended in an exception, yet the flag must not stay set, or later prints
  // from this report would count as cancelled.
  EXPECT_FALSE(d.Cancelada);

  auto a = TZUReDFe::Criar<nfe::TRAVuZEv>();
  auto b = TZUReDFe::Criar<nfe::TRAVuZEv>();
  d.SetRAVuZEv(a.get());
  EXPECT_EQ(a->DANFE(), &d);
  // Linking the report to b must also clear a's pointer; otherwise two components would claim the
  // same report.
  d.SetRAVuZEv(b.get());
  EXPECT_EQ(a->DANFE(), nullptr);
  EXPECT_EQ(b->DANFE(), &d);
  // Changed after linking, which shows that the report follows the component's current setting and
  // not a value taken when the link was made.
  b->Configuracoes().WebServices().SetQuebradeLinha(";");
  EXPECT_EQ(d.CaractereQuebraDeLinha(), ";");
  // With no component linked, the break character falls back to "|". It also leaves the report
  // unlinked before a and b are destroyed, which happens before d because they were declared
  // later.
  d.SetRAVuZEv(nullptr);
  EXPECT_EQ(d.CaractereQuebraDeLinha(), "|");
}

}  // namespace
