// Notes with each group the PL_010h package added or rebuilt, made by the program: valid
// against the package by xmllint, signed so that xmlsec1 verifies them, and read and written
// again to the same canonical bytes, so that the signature still holds.

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "nfe/model/NFeXmlReader.h"
#include "nfe/model/NFeXmlWriter.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "nfe/services/NotasFiscais.h"

using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using tarvo::teste::ErroDe;
using tarvo::teste::TTempFolder;

namespace {

// A 44-digit access key whose parts can be read off: state 35, year and month 2612, the fourteen
// digits of the issuer, model 55, series 001 and number 000001234, then emission type, code and
// check digit. One case uses it as the earlier document a government purchase refers to.
constexpr const char* kChaveAnterior = "35261206157250000116550010000012341000202401";

// Fills the first item and the note's totals together so that they agree; the item must already
// exist. The values follow from the base of 25: 0.1% is 0.025, rounded to 0.03, and 0.9% is 0.225,
// rounded to 0.23. vIBS equals the state part because no municipal part is set.
void ComIBSCBS(TNFe& n, TCSTIBSCBS cst, const char* classe) {
  TIBSCBS& t = n.Det.Items(0)->Imposto.IBSCBS;
  t.CST = cst;
  t.cClassTrib = classe;
  t.gIBSCBS.vBC = 25;
  t.gIBSCBS.gIBSUF.pIBSUF = 0.1;
  t.gIBSCBS.gIBSUF.vIBSUF = 0.03;
  t.gIBSCBS.vIBS = 0.03;
  t.gIBSCBS.gCBS.pCBS = 0.9;
  t.gIBSCBS.gCBS.vCBS = 0.23;
  // The totals repeat the item's figures. Change both blocks together.
  n.Total.IBSCBSTot.vBCIBSCBS = 25;
  n.Total.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF = 0.03;
  n.Total.IBSCBSTot.gIBS.vIBS = 0.03;
  n.Total.IBSCBSTot.gCBS.vCBS = 0.23;
}

// Puts XML in canonical form, so that two texts differing in attribute order or in the way an
// empty element is written compare equal. Each call overwrites c14n.xml and has its output before
// it returns, so two calls in one comparison may run in either order.
std::string Canonico(const TTempFolder& pasta, const std::string& xml) {
  const std::string arq = pasta.Write("c14n.xml", xml);
  std::string saida;
  // EXPECT and not ASSERT: the fatal form returns without a value and cannot be used in a function
  // that returns a string.
  EXPECT_EQ(Executar("xmllint --nonet --c14n '" + arq + "'", &saida), 0) << saida;
  return saida;
}

}  // namespace

// Each row starts from the same filled note, changes it for one group and goes through the whole
// round: sign, validate, verify, read, write, verify again. A new group needs just a new row.
TEST(LeiautePL010hTest, CadaGrupoNovoValidaAssinaERelê) {
  using TAjuste = void (*)(TNFe&);
  // The adjustments are plain function pointers, so the lambdas can capture nothing; what they
  // need must come from the note or from constants at namespace scope.
  const struct {
    const char* Nome;
    TAjuste Ajustar;
    const char* Elemento;  // what the note must carry
  } casos[] = {
      {"local da operação e emitente só de IBS/CBS",
       [](TNFe& n) {
         n.Ide.cIndOp = "350001";
         n.Emit.IE.clear();
         n.Emit.tpRegimeIBSCBS = TtpRegimeIBSCBS::trSimplesRegular;
         n.Emit.ISUFEmit = "123456789";
       },
       "<ISUFEmit>123456789</ISUFEmit>"},
      {"valores líquidos e atividade do Simples",
       [](TNFe& n) {
         TProd& p = n.Det.Items(0)->Prod;
         p.vUnComLiq = 12.1;
         p.vProdLiq = Currency::FromDouble(24.2);
         p.cAtivSN = TcAtivSN::ca01;
         // The total repeats the single net value set on the item. In the text 24.2 gets two
         // decimals, 24.20.
         n.Total.vProdLiqTot = Currency::FromDouble(24.2);
       },
       "<vProdLiqTot>24.20</vProdLiqTot>"},
      {"ICMS previsto no pagamento antecipado",
       [](TNFe& n) {
         // The purpose and the kind of debit note are set as a pair, and the tax flag below
         // selects the ICMS group that the expected text looks for.
         n.Ide.finNFe = TdfeFinalidadeNFe::fnDebito;
         n.Ide.tpNFDebito = TtpNFDebito::tdPagamentoAntecipado;
         n.Det.Items(0)->Imposto.ICMS.PrevistoPagtoAntecip = true;
         n.Det.Items(0)->Imposto.ICMS.vICMSPrevisto = Currency::FromDouble(4.5);
       },
       "<ICMSPrevistoPagtoAntecip><vICMSPrevisto>4.50</vICMSPrevisto>"},
      {"CBS zero na Zona Franca",
       [](TNFe& n) {
         n.Emit.ISUFEmit = "12345678";
         ComIBSCBS(n, TCSTIBSCBS::cst000, "000001");
         // The values are matched by position: kind, process number, rate and amount. The last two
         // repeat the CBS rate and amount that ComIBSCBS has just set.
         n.Det.Items(0)->Imposto.IBSCBS.gIBSCBS.gCBS.gALCZFMCBS = {2, "20261234", 0.9, 0.23};
       },
       "<gALCZFMCBS><tpALCZFMCBS>2</tpALCZFMCBS><nProcSuframa>20261234</nProcSuframa>"},
      {"compra governamental já paga, consórcio público",
       [](TNFe& n) {
         // Assigns the whole group, with an empty list of earlier documents at its end. The key
         // has to be added after this line, or the assignment would wipe it out.
         n.Ide.gCompraGov = {TtpEnteGov::tcgConsorcioPublico, 0, TtpOperGov::togFornecimentoPagoAntes, {}};
         n.Ide.gCompraGov.refDFeAnt.New()->refDFeAnt = kChaveAnterior;
         ComIBSCBS(n, TCSTIBSCBS::cst000, "000001");
       },
       "<tpOperGov>3</tpOperGov><refDFeAnt>"},
      {"IBS e CBS do Simples Nacional",
       [](TNFe& n) {
         ComIBSCBS(n, TCSTIBSCBS::cst000, "000001");
         // One pair for IBS and one for CBS, each a rate and its amount. The totals below take the
         // amounts alone. Rates are written with four decimals, so 0.1 appears as 0.1000.
         n.Det.Items(0)->Imposto.IBSCBS.gTribSN = {{0.1, 0.03}, {0.9, 0.23}};
         n.Total.IBSCBSTot.gTribSN = {0.03, 0.23};
       },
       "<gTribSN><gIBSSN><pIBSSN>0.1000</pIBSSN>"},
      {"monofásico ad rem com biocombustível",
       [](TNFe& n) {
         TIBSCBS& t = n.Det.Items(0)->Imposto.IBSCBS;
         // The ad rem and ad valorem cases set the classification by hand instead of calling
         // ComIBSCBS, which would also fill the ordinary gIBSCBS group.
         t.CST = TCSTIBSCBS::cst620;
         t.cClassTrib = "620001";
         // Quantity, amount per unit and tax: 100 x 0.02 = 2. The CBS line below works the same
         // way, 100 x 0.18 = 18.
         t.gIBSCBSMono.gIBSMonoAdRem.gMonoPadrao = {100, 0.02, 2};
         t.gIBSCBSMono.gIBSMonoAdRem.gpBioDiferenca = {14, 0.1};
         t.gIBSCBSMono.gCBSMonoAdRem.gMonoPadrao = {100, 0.18, 18};
         t.gIBSCBSMono.gCBSMonoAdRem.gMonoRet.vCBSMonoRet = 1.5;
         t.gIBSCBSMono.vTotIBSMonoItem = 2;
         t.gIBSCBSMono.vTotCBSMonoItem = 18;
         // The order is IBS and CBS, then the two amounts subject to retention, then the two
         // already retained. Here 1.5 in the last place is the CBS retained earlier.
         n.Total.IBSCBSTot.gMono = {2, 18, 0, 0, 0, 1.5};
       },
       "<gpBioDiferenca><qBCBioComb>14.0000</qBCBioComb>"},
      {"monofásico ad valorem com retenção",
       [](TNFe& n) {
         TIBSCBS& t = n.Det.Items(0)->Imposto.IBSCBS;
         t.CST = TCSTIBSCBS::cst620;
         t.cClassTrib = "620001";
         // Base, state rate and amount, municipal rate and amount, and their sum: 0.05% of 25 is
         // 0.0125, rounded to 0.01, twice, which makes 0.02.
         t.gIBSCBSMono.gIBSMonoAdValorem.gMonoPadrao = {25, 0.05, 0.01, 0.05, 0.01, 0.02};
         t.gIBSCBSMono.gIBSMonoAdValorem.gMonoReten = {25, 0.1, 0.03};
         t.gIBSCBSMono.gCBSMonoAdValorem.gMonoPadrao = {25, 0.9, 0.23};
         // The item total adds the ordinary and the retention amounts, 0.02 + 0.03. The note's
         // totals keep the two apart.
         t.gIBSCBSMono.vTotIBSMonoItem = 0.05;
         t.gIBSCBSMono.vTotCBSMonoItem = 0.23;
         n.Total.IBSCBSTot.gMono = {0.02, 0.23, 0.03, 0, 0, 0};
       },
       "<gIBSMonoAdValorem><gMonoPadrao><vBCMono>25.00</vBCMono>"},
      // Every field of each way of charging, each tax once ad rem and once ad valorem: the whole
      // group as written, in the order and with the decimals the layout gives.
      {"monofásico completo, IBS ad rem e CBS ad valorem",
       [](TNFe& n) {
         TIBSCBS& t = n.Det.Items(0)->Imposto.IBSCBS;
         t.CST = TCSTIBSCBS::cst620;
         t.cClassTrib = "620001";
         TgIBSMonoAdRem& ibs = t.gIBSCBSMono.gIBSMonoAdRem;
         ibs.gMonoPadrao = {100, 0.02, 2};
         ibs.gMonoReten = {50, 0.03, 1.5};
         ibs.gMonoRet.vIBSMonoRet = 0.7;
         ibs.gpBioDiferenca = {14, 0.1};
         TgCBSMonoAdValorem& cbs = t.gIBSCBSMono.gCBSMonoAdValorem;
         cbs.gMonoPadrao = {25, 0.9, 0.23};
         cbs.gMonoReten = {20, 0.8, 0.16};
         cbs.gMonoRet.vCBSMonoRet = 0.11;
         cbs.gpBioDiferenca = {3, 0.05};
         // 2 + 1.5 from the ordinary and retention parts. The 0.7 already retained and the biofuel
         // difference of 0.1 stay out. CBS follows the same sum: 0.23 + 0.16 = 0.39.
         t.gIBSCBSMono.vTotIBSMonoItem = 3.5;
         t.gIBSCBSMono.vTotCBSMonoItem = 0.39;
         n.Total.IBSCBSTot.gMono = {2, 0.23, 1.5, 0.16, 0.7, 0.11};
       },
       "<gIBSCBSMono><gIBSMonoAdRem><gMonoPadrao><qBCMono>100.0000</qBCMono><adRemIBS>0.0200</adRemIBS>"
       "<vIBSMono>2.00</vIBSMono></gMonoPadrao><gMonoReten><qBCMonoReten>50.0000</qBCMonoReten>"
       "<adRemIBSReten>0.0300</adRemIBSReten><vIBSMonoReten>1.50</vIBSMonoReten></gMonoReten>"
       "<gMonoRet><vIBSMonoRet>0.70</vIBSMonoRet></gMonoRet><gpBioDiferenca><qBCBioComb>14.0000</qBCBioComb>"
       "<vIBSDiferenca>0.10</vIBSDiferenca></gpBioDiferenca></gIBSMonoAdRem><gCBSMonoAdValorem><gMonoPadrao>"
       "<vBCMono>25.00</vBCMono><pAliqMonoCBS>0.9000</pAliqMonoCBS><vCBSMono>0.23</vCBSMono></gMonoPadrao>"
       "<gMonoReten><vBCMonoReten>20.00</vBCMonoReten><pAliqMonoReten>0.8000</pAliqMonoReten>"
       "<vCBSMonoReten>0.16</vCBSMonoReten></gMonoReten><gMonoRet><vCBSMonoRet>0.11</vCBSMonoRet></gMonoRet>"
       "<gpBioDiferenca><qBCBioComb>3.0000</qBCBioComb><vCBSDiferenca>0.05</vCBSDiferenca></gpBioDiferenca>"
       "</gCBSMonoAdValorem><vTotIBSMonoItem>3.50</vTotIBSMonoItem><vTotCBSMonoItem>0.39</vTotCBSMonoItem>"
       "</gIBSCBSMono>"},
      {"monofásico completo, IBS ad valorem e CBS ad rem",
       [](TNFe& n) {
         TIBSCBS& t = n.Det.Items(0)->Imposto.IBSCBS;
         t.CST = TCSTIBSCBS::cst620;
         t.cClassTrib = "620001";
         TgIBSMonoAdValorem& ibs = t.gIBSCBSMono.gIBSMonoAdValorem;
         ibs.gMonoPadrao = {40, 0.05, 0.02, 0.06, 0.03, 0.05};
         ibs.gMonoReten = {30, 0.1, 0.03};
         ibs.gMonoRet.vIBSMonoRet = 0.04;
         ibs.gpBioDiferenca = {6, 0.01};
         TgCBSMonoAdRem& cbs = t.gIBSCBSMono.gCBSMonoAdRem;
         cbs.gMonoPadrao = {100, 0.18, 18};
         // 60 x 0.17 = 10.2, which with the 18 above gives the item's CBS total of 28.2.
         cbs.gMonoReten = {60, 0.17, 10.2};
         cbs.gMonoRet.vCBSMonoRet = 1.5;
         cbs.gpBioDiferenca = {7, 0.2};
         t.gIBSCBSMono.vTotIBSMonoItem = 0.08;
         t.gIBSCBSMono.vTotCBSMonoItem = 28.2;
         // Same order as in the case before, with the ways of charging swapped: IBS and CBS,
         // retention, retained earlier.
         n.Total.IBSCBSTot.gMono = {0.05, 18, 0.03, 10.2, 0.04, 1.5};
       },
       "<gIBSCBSMono><gIBSMonoAdValorem><gMonoPadrao><vBCMono>40.00</vBCMono><pAliqMonoUF>0.0500</pAliqMonoUF>"
       "<vIBSMonoUF>0.02</vIBSMonoUF><pAliqMonoMun>0.0600</pAliqMonoMun><vIBSMonoMun>0.03</vIBSMonoMun>"
       "<vIBSMono>0.05</vIBSMono></gMonoPadrao><gMonoReten><vBCMonoReten>30.00</vBCMonoReten>"
       "<pAliqMonoReten>0.1000</pAliqMonoReten><vIBSMonoReten>0.03</vIBSMonoReten></gMonoReten><gMonoRet>"
       "<vIBSMonoRet>0.04</vIBSMonoRet></gMonoRet><gpBioDiferenca><qBCBioComb>6.0000</qBCBioComb>"
       "<vIBSDiferenca>0.01</vIBSDiferenca></gpBioDiferenca></gIBSMonoAdValorem><gCBSMonoAdRem><gMonoPadrao>"
       "<qBCMono>100.0000</qBCMono><adRemCBS>0.1800</adRemCBS><vCBSMono>18.00</vCBSMono></gMonoPadrao>"
       "<gMonoReten><qBCMonoReten>60.0000</qBCMonoReten><adRemCBSReten>0.1700</adRemCBSReten>"
       "<vCBSMonoReten>10.20</vCBSMonoReten></gMonoReten><gMonoRet><vCBSMonoRet>1.50</vCBSMonoRet></gMonoRet>"
       "<gpBioDiferenca><qBCBioComb>7.0000</qBCBioComb><vCBSDiferenca>0.20</vCBSDiferenca></gpBioDiferenca>"
       "</gCBSMonoAdRem><vTotIBSMonoItem>0.08</vTotIBSMonoItem><vTotCBSMonoItem>28.20</vTotCBSMonoItem>"
       "</gIBSCBSMono>"},
      {"pagamento vinculado",
       [](TNFe& n) {
         // Two payments, because the group repeats. The expected text looks at the second, whose
         // transaction ends in the loop number: E0000000020261215 followed by 2.
         for (int i = 1; i <= 2; ++i) {
           TgPgtoCollectionItem& p = *n.gPgtoVinc.gPgto.New();
           p.nPag = i;
           p.idTransacao = "E0000000020261215" + std::to_string(i);
           p.tpMeioPgto = i == 1 ? "17" : "15";
           p.CNPJReceb = kCNPJCertificado;
           p.CNPJBasePSP = "00000000";
         }
       },
       "<gPgto nPag=\"2\" idTransacao=\"E00000000202612152\">"},
      {"imposto seletivo ad rem",
       [](TNFe& n) {
         ComIBSCBS(n, TCSTIBSCBS::cst000, "000001");
         // The tax is the quantity times the amount per unit, 10 x 1.5 = 15, and the note's total
         // repeats it.
         n.Det.Items(0)->Imposto.ISel = {TCSTIS::cstis000, "000001", 25, 0, 1.5, "L", 10, 15};
         n.Total.ISTot.vIS = 15;
       },
       "<adRemIS>1.5000</adRemIS>"},
      {"crédito por recusa parcial na entrega",
       [](TNFe& n) {
         // Purpose, direction and kind of credit go together for this case; the kind is written as
         // 06.
         n.Ide.finNFe = TdfeFinalidadeNFe::fnCredito;
         n.Ide.tpNF = TTipoNFe::tnEntrada;
         n.Ide.tpNFCredito = TtpNFCredito::tcRetornoRecusaParcial;
       },
       "<tpNFCredito>06</tpNFCredito>"},
      {"DANFE simplificado tipo 2", [](TNFe& n) { n.Ide.tpImp = TZUReTipoImpressao::tiSimplificadoTipo2; },
       "<tpImp>6</tpImp>"},
  };
  TTempFolder pasta;
  // One component and one loading of the certificate serve the whole table, so the loop must clear
  // the notes itself.
  auto c = NovoComponente(pasta);
  CarregarCertificado(*c);
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    // Drops the note of the row before. References taken from it are not to be used past this
    // point.
    c->NotasFiscais().Clear();
    NotaFiscal& n = *c->NotasFiscais().Add();
    PreencherNota(n.NFe());
    n.NFe().Ide.dEmi = EncodeDateTime(2026, 12, 15, 10, 0, 0);
    n.NFe().Ide.dEmiFuso = "-03:00";
    // Runs after the common filling, so a row can override any of it, and before Assinar, so its
    // changes are covered by the signature.
    k.Ajustar(n.NFe());
    n.Assinar();
    const std::string assinada = n.XMLAssinado();
    EXPECT_NE(assinada.find(k.Elemento), std::string::npos) << assinada;
    // The component must pick the same package whose schema is named in the xmllint call below;
    // the two literals change together.
    EXPECT_EQ(c->LeiauteDaNota(n.NFe()).Pacotes.at(0), "PL_010h_v1.03");
    // An empty string means Validar raised nothing. The outside tools then judge the same text
    // independently of the library.
    EXPECT_EQ(ErroDe([&] { n.Validar(); }), "");
    std::string saida;
    const std::string arq = pasta.Write("nota.xml", assinada);
    EXPECT_EQ(Executar("xmllint --noout --nonet --schema '" + SharedPath("schemas/nfe/PL_010h_v1.03/nfe_v4.00.xsd") +
                           "' '" + arq + "'",
                       &saida),
              0)
        << saida;
    EXPECT_EQ(VerificarComXmlsec(pasta, assinada, &saida), 0) << saida;

    // Read and written again: the same canonical document, the signature intact.
    TNFe lida;
    // The reader fills the note it is given a pointer to, so lida has to outlive it.
    TNFeXmlReader leitor(&lida);
    leitor.SetArquivo(assinada);
    ASSERT_NO_THROW(leitor.LerXml());
    TNFeXmlWriter escritor(lida);
    // Stripping accents would alter text that has been signed, and the digest would no longer
    // match.
    escritor.Opcoes().RetirarAcentos = false;
    escritor.GerarXml();
    const std::string reescrita = escritor.Document().Xml();
    // Compared in canonical form because the signature covers that form and not the raw
    // characters.
    EXPECT_EQ(Canonico(pasta, reescrita), Canonico(pasta, assinada));
    EXPECT_EQ(VerificarComXmlsec(pasta, reescrita, &saida), 0) << saida;
  }
}
