#include "nfe/services/RegrasNegocioNFe.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeException.h"
#include "nfe/services/NFeServicesTestSupport.h"
#include "nfe/services/NotasFiscais.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::nfe;
using namespace tarvo::nfe::teste;
using tarvo::teste::ErroDe;
using tarvo::teste::TTempFolder;

namespace {

constexpr auto P = TZUReTipoAmbiente::taProducao;
constexpr auto H = TZUReTipoAmbiente::taHomologacao;

// One item of 100.00 with 10.00 of freight, 0.90 of CBS, 0.10 of IBS and 2.00 of IS; the
// note's vItem and vNFTot as given.
TNFe NotaComTributos(TDateTime dhEmi, const std::string& fuso, double vItem, double vNFTot) {
  TNFe n;
  PreencherNota(n);
  n.Ide.dEmi = dhEmi;
  n.Ide.dEmiFuso = fuso;
  TDetCollectionItem& d = *n.Det.Items(0);
  d.Prod.vProd = Currency(100);
  d.Prod.vFrete = Currency(10);
  d.Imposto.IBSCBS.gIBSCBS.vIBS = 0.10;
  d.Imposto.IBSCBS.gIBSCBS.gCBS.vCBS = 0.90;
  d.Imposto.ISel.vIS = 2.00;
  d.vItem = Currency::FromDouble(vItem);
  n.Total.vNFTot = vNFTot;
  return n;
}

std::string Erros(const TNFe& n, const TCalendarioLeiautes& calendario, TZUReTipoAmbiente ambiente, TDateTime agora,
                  int tpEmis = 1) {
  const TLinhaCalendario& l = calendario.EmVigor(n.Ide.modelo == 65 ? "NFCe" : "NFe", ambiente,
                                                 DataHoraComoEscrita(n.Ide.dEmi, n.Ide.dEmiFuso));
  TNFe nota = n;
  nota.Ide.tpAmb = ambiente;
  TNFeRegrasNegocio regras(nota, l.Regras, ambiente, tpEmis, 35);
  regras.Validar(agora);
  return regras.Erros();
}

const TCalendarioLeiautes& Programa() { return TCalendarioLeiautes::DoPrograma(); }

// The other reading of the 2027 totals (NT 2025.002 v1.53: the taxes added to vItem), as a row
// of a calendar would choose it.
const TCalendarioLeiautes& SomadosAoValor() {
  static const TCalendarioLeiautes c = TCalendarioLeiautes::Ler(
      "[NFe Producao,Homologacao 2025-11-10]\nPacote = PL_010_V1.30\nFonte = x\n"
      "[NFe Producao,Homologacao 2027-01-01]\nPacote = PL_010h_v1.03\nTotaisIncluemIbsCbs = 1\n"
      "FormulaTotaisIbsCbs = SomadosAoValor\nFonte = NT 2025.002 v1.53 VB01-10\n");
  return c;
}

// TotaisIncluemIbsCbs: up to 31/12/2026 23:59:59 on the issuer's clock (in -03:00 and in
// Acre's -05:00) vItem never holds IBS, CBS and IS; from 01/01/2027 00:00:00 it does, by the
// formula the row names: inside vProd (NT 2026.008, the program's table) adds nothing again;
// added to the value (NT 2025.002 v1.53) requires them in vItem.
TEST(RegrasNegocioNFeTest, TotaisIncluemIbsCbsPelaDataDeEmissao) {
  const TDateTime agora = EncodeDateTime(2027, 1, 1, 12, 0, 0);
  struct Caso {
    const char* Nome;
    const TCalendarioLeiautes& Calendario;
    TDateTime dhEmi;
    const char* Fuso;
    double vItem;
    const char* Esperado;
  } casos[] = {
      {"2026 -03:00 sem tributos", Programa(), EncodeDateTime(2026, 12, 31, 23, 59, 59), "-03:00", 110, ""},
      {"2026 -05:00 sem tributos", Programa(), EncodeDateTime(2026, 12, 31, 23, 59, 59), "-05:00", 110, ""},
      {"2026 com tributos recusado", Programa(), EncodeDateTime(2026, 12, 31, 23, 59, 59), "-05:00", 113,
       "1105-Rejeição: Valor total do Item (vItem) difere do somatório dos valores que o compõem [nItem: 1] "
       "(vItem 113.00, calculado 110.00, sem IBS, CBS e IS)"},
      {"2027 dentro do vProd", Programa(), EncodeDateTime(2027, 1, 1, 0, 0, 0), "-03:00", 110, ""},
      {"2027 -05:00 dentro do vProd", Programa(), EncodeDateTime(2027, 1, 1, 0, 0, 0), "-05:00", 110, ""},
      {"2026 somados, regra da linha antiga", SomadosAoValor(), EncodeDateTime(2026, 12, 31, 23, 59, 59), "-05:00",
       110, ""},
      {"2027 somados ao valor", SomadosAoValor(), EncodeDateTime(2027, 1, 1, 0, 0, 0), "-05:00", 113, ""},
      {"2027 somados, sem tributos recusado", SomadosAoValor(), EncodeDateTime(2027, 1, 1, 0, 0, 0), "-03:00", 110,
       "1105-Rejeição: Valor total do Item (vItem) difere do somatório dos valores que o compõem [nItem: 1] "
       "(vItem 110.00, calculado 113.00, com IBS, CBS e IS)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(Erros(NotaComTributos(c.dhEmi, c.Fuso, c.vItem, c.vItem), c.Calendario, P, agora), c.Esperado);
  }
  // vNFTot is the sum of vItem whatever the date.
  EXPECT_EQ(Erros(NotaComTributos(EncodeDateTime(2027, 1, 1, 0, 0, 0), "-03:00", 110, 113), Programa(), P, agora),
            "1094-Rejeição: Total da NFe difere da soma do total dos itens da Nota (vNFTot 113.00, soma de vItem 110.00)");
}

// A note issued in contingency on 31/12/2026 and sent on 02/01/2027 is judged by its own issue
// date: the 2026 totals rule, not the one in force when it is sent.
TEST(RegrasNegocioNFeTest, ContingenciaEmitidaAntesDaMudancaEnviadaDepois) {
  const TDateTime enviada = EncodeDateTime(2027, 1, 2, 9, 0, 0);
  const TNFe n = NotaComTributos(EncodeDateTime(2026, 12, 31, 23, 59, 59), "-03:00", 110, 110);
  EXPECT_EQ(Erros(n, SomadosAoValor(), P, enviada, 9), "");
  // The same note issued a second later is of 2027.
  EXPECT_NE(Erros(NotaComTributos(EncodeDateTime(2027, 1, 1, 0, 0, 0), "-03:00", 110, 110), SomadosAoValor(), P,
                  enviada, 9),
            "");
}

// ExigeIcmsPrevistoPagtoAntecip (NB01-30, rejection 1281): an advance-payment debit note of
// model 55 needs the group from 01/02/2027 in homologation and from 01/03/2027 in production;
// never the NFC-e.
TEST(RegrasNegocioNFeTest, ExigeIcmsPrevistoPagtoAntecipPorAmbiente) {
  struct Caso {
    const char* Nome;
    TZUReTipoAmbiente Ambiente;
    TDateTime dhEmi;
    bool Recusada;
  } casos[] = {
      {"hom antes", H, EncodeDateTime(2027, 1, 31, 23, 59, 59), false},
      {"hom", H, EncodeDateTime(2027, 2, 1, 0, 0, 0), true},
      {"prod em fevereiro", P, EncodeDateTime(2027, 2, 15, 10, 0, 0), false},
      {"prod antes", P, EncodeDateTime(2027, 2, 28, 23, 59, 59), false},
      {"prod", P, EncodeDateTime(2027, 3, 1, 0, 0, 0), true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe n = NotaComTributos(c.dhEmi, "-03:00", 0, 0);
    n.Ide.finNFe = TdfeFinalidadeNFe::fnComplementar;
    n.Ide.tpNFDebito = TtpNFDebito::tdPagamentoAntecipado;
    const std::string erros = Erros(n, Programa(), c.Ambiente, IncMinute(c.dhEmi, 1));
    EXPECT_EQ(erros.find("1281-Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado não informado [nItem: 1]") !=
                  std::string::npos,
              c.Recusada)
        << erros;
    // With the expected ICMS in the item the note passes, whatever the date.
    n.Det.Items(0)->Imposto.ICMS.PrevistoPagtoAntecip = true;
    n.Det.Items(0)->Imposto.ICMS.vICMSPrevisto = Currency(18);
    EXPECT_EQ(Erros(n, Programa(), c.Ambiente, IncMinute(c.dhEmi, 1)).find("1281"), std::string::npos);
  }
  TNFe nfce = NotaComTributos(EncodeDateTime(2027, 6, 1, 10, 0, 0), "-03:00", 0, 0);
  nfce.Ide.modelo = 65;
  nfce.Ide.tpNFDebito = TtpNFDebito::tdPagamentoAntecipado;
  EXPECT_EQ(Erros(nfce, Programa(), P, EncodeDateTime(2027, 6, 1, 10, 1, 0)).find("1281"), std::string::npos);
}

// -- The note's schema package by its issue date, through the component.

// The rules of the technical notes that came with PL_010h (net values, Simples Nacional, payment
// linkage), of PL_010e (earlier documents of a government purchase) and the IBS/CBS
// classification table: each broken by one note, rejected with the authority's code and text
// from the row that switches it on, and not the day before.
TEST(RegrasNegocioNFeTest, RegrasDasNotasPelaDataDeEmissao) {
  const TDateTime vigente = EncodeDateTime(2026, 12, 14, 0, 0, 0);
  using TAjuste = void (*)(TNFe&);
  struct Caso {
    const char* Nome;
    TAjuste Ajustar;
    TDateTime Antes;  // the last moment the rule did not hold
    const char* Esperado;
  } casos[] = {
      {"valor líquido difere de quantidade vezes unitário",
       [](TNFe& n) {
         TProd& p = n.Det.Items(0)->Prod;
         p.qCom = Currency(2);
         p.vUnComLiq = 45;
         p.vProdLiq = Currency(91);
         n.Total.vProdLiqTot = Currency(91);
       },
       EncodeDateTime(2026, 12, 13, 23, 59, 59),
       "1279-Rejeição: Valor Líquido do Produto difere do calculado [nItem: 1] (vProdLiq 91.00, calculado 90.00)"},
      {"valor líquido sem o total",
       [](TNFe& n) {
         TProd& p = n.Det.Items(0)->Prod;
         p.qCom = Currency(2);
         p.vUnComLiq = 45;
         p.vProdLiq = Currency(90);
       },
       EncodeDateTime(2026, 12, 13, 23, 59, 59), "1282-Rejeição: Total Líquido não informado"},
      {"total líquido difere da soma",
       [](TNFe& n) {
         TProd& p = n.Det.Items(0)->Prod;
         p.qCom = Currency(2);
         p.vUnComLiq = 45;
         p.vProdLiq = Currency(90);
         n.Total.vProdLiqTot = Currency(80);
       },
       EncodeDateTime(2026, 12, 13, 23, 59, 59),
       "1283-Rejeição: Total Líquido difere do somatório dos itens (vProdLiqTot 80.00, soma 90.00)"},
      {"ICMS previsto fora de pagamento antecipado",
       [](TNFe& n) { n.Det.Items(0)->Imposto.ICMS.PrevistoPagtoAntecip = true; },
       EncodeDateTime(2026, 12, 13, 23, 59, 59),
       "1280-Rejeição: Grupo do ICMS Previsto no Pagamento Antecipado informado indevidamente [nItem: 1]"},
      {"Simples: itens sem o total",
       [](TNFe& n) { n.Det.Items(0)->Imposto.IBSCBS.gTribSN.gCBSSN = {0.5, 0.5}; },
       EncodeDateTime(2026, 12, 13, 23, 59, 59),
       "1275-Rejeição: Grupo de totais do IBS e da CBS para o Simples Nacional não informado"},
      {"Simples: total sem itens",
       [](TNFe& n) { n.Total.IBSCBSTot.gTribSN = {0.1, 0.5}; },
       EncodeDateTime(2026, 12, 13, 23, 59, 59),
       "1276-Rejeição: Grupo de totais do IBS e da CBS para o Simples Nacional informado indevidamente"},
      {"Simples: totais diferem",
       [](TNFe& n) {
         n.Det.Items(0)->Imposto.IBSCBS.gTribSN = {{0.1, 0.1}, {0.5, 0.5}};
         n.Total.IBSCBSTot.gTribSN = {0.2, 0.4};
       },
       EncodeDateTime(2026, 12, 13, 23, 59, 59),
       "1277-Rejeição: Total do IBS para o Simples Nacional difere da soma dos itens (vIBSSN 0.20, soma 0.10)\r\n"
       "1284-Rejeição Total da CBS para o Simples Nacional difere da soma dos itens (vCBSSN 0.40, soma 0.50)"},
      {"MEI com grupo IBSCBS", [](TNFe& n) { n.Emit.CRT = TdfeCRT::crtMEI; }, EncodeDateTime(2026, 12, 13, 23, 59, 59),
       "1107-Rejeição: MEI não informa grupo IBSCBS [nItem: 1]"},
      {"pagamento vinculado a recebedor inválido",
       [](TNFe& n) {
         TgPgtoCollectionItem& p = *n.gPgtoVinc.gPgto.New();
         p.nPag = 2;
         p.idTransacao = "E123";
         p.tpMeioPgto = "17";
         p.CNPJReceb = "11222333000180";
         p.CNPJBasePSP = "00000000";
       },
       EncodeDateTime(2026, 12, 13, 23, 59, 59), "1274-Rejeição: CNPJ do recebedor do pagamento inválido [nPag: 2]"},
      {"compra governamental paga antes sem o documento anterior",
       [](TNFe& n) {
         n.Ide.gCompraGov = {TtpEnteGov::tcgUniao, 0, TtpOperGov::togRecebimentoPag, {}};
       },
       EncodeDateTime(2026, 8, 2, 23, 59, 59),
       "1196-Rejeição: Não referenciado DFe anterior em operação com ente governamental na operação de recebimento do "
       "pagamento com fornecimento já realizado"},
      {"compra governamental a pagar com documento anterior",
       [](TNFe& n) {
         n.Ide.gCompraGov = {TtpEnteGov::tcgUniao, 0, TtpOperGov::togFornecimento, {}};
         n.Ide.gCompraGov.refDFeAnt.New()->refDFeAnt = "35261206916714000120550010000012451440396743";
       },
       EncodeDateTime(2026, 8, 2, 23, 59, 59),
       "1195-Rejeição: Referenciado indevidamente DFe anterior em operação com ente governamental na operação de "
       "fornecimento com pagamento posterior"},
      {"cClassTrib inexistente", [](TNFe& n) { n.Det.Items(0)->Imposto.IBSCBS.cClassTrib = "000999"; },
       EncodeDateTime(2026, 2, 1, 23, 59, 59),
       "1023-Rejeição: Classificação Tributária do IBS/CBS informada inexistente [nItem: 1] (cClassTrib 000999)"},
      {"cClassTrib de outro CST", [](TNFe& n) { n.Det.Items(0)->Imposto.IBSCBS.cClassTrib = "620001"; },
       EncodeDateTime(2026, 2, 1, 23, 59, 59),
       "1024-Rejeição: Rejeição: Classificação Tributária do IBS e da CBS incompatível com o CST informado [nItem: 1] "
       "(cClassTrib 620001, CST 000)"},
      {"cClassTrib de outro modelo", [](TNFe& n) { n.Det.Items(0)->Imposto.IBSCBS.cClassTrib = "000002"; },
       EncodeDateTime(2026, 2, 1, 23, 59, 59),
       "1025-Rejeição: cClassTrib do IBS/CBS não permitido neste modelo de DFe [nItem: 1] (cClassTrib 000002)"},
      {"CST sem redução com redução", [](TNFe& n) { n.Det.Items(0)->Imposto.IBSCBS.gIBSCBS.gCBS.gRed.pRedAliq = 60; },
       EncodeDateTime(2026, 2, 1, 23, 59, 59),
       "1028-Rejeição: CST do IBS/CBS informado não permite informação de redução de alíquota da CBS [nItem: 1]"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe n = NotaComTributos(vigente, "-03:00", 0, 0);
    n.Det.Items(0)->Imposto.IBSCBS.CST = TCSTIBSCBS::cst000;
    n.Det.Items(0)->Imposto.IBSCBS.cClassTrib = "000001";
    c.Ajustar(n);
    EXPECT_EQ(Erros(n, Programa(), P, IncMinute(vigente, 1)), c.Esperado);
    n.Ide.dEmi = c.Antes;
    EXPECT_EQ(Erros(n, Programa(), P, IncMinute(c.Antes, 1)), "") << "before the row";
  }
}

class NotaPorDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    c = NovoComponente(pasta);
    CarregarCertificado(*c);
  }

  NotaFiscal& Nota(TDateTime dhEmi, const std::string& fuso, TZUReTipoAmbiente ambiente = H) {
    c->NotasFiscais().Clear();
    NotaFiscal& n = *c->NotasFiscais().Add();
    PreencherNota(n.NFe());
    n.NFe().Ide.dEmi = dhEmi;
    n.NFe().Ide.dEmiFuso = fuso;
    n.NFe().Ide.tpAmb = ambiente;
    return n;
  }

  TTempFolder pasta;
  std::unique_ptr<TRAVuZEv> c;
};

// A note on either side of 01/01/2027, and on either side of 14/12/2026, is validated by the
// program against the package of its own date, and by xmllint against the same package: the
// note of 13/12/2026 against PL_010_V1.30, those of 14/12/2026, 31/12/2026 (Acre) and
// 01/01/2027 against PL_010h_v1.03. A note with the single-phase group of the earlier layout,
// which PL_010_V1.30 admits and PL_010h does not, tells the two apart.
TEST_F(NotaPorDataTest, ValidadaContraOPacoteDaSuaData) {
  struct Caso {
    TDateTime dhEmi;
    const char* Fuso;
    const char* Pacote;
  } casos[] = {
      {EncodeDateTime(2026, 12, 13, 23, 59, 59), "-03:00", "PL_010_V1.30"},
      {EncodeDateTime(2026, 12, 14, 0, 0, 0), "-03:00", "PL_010h_v1.03"},
      {EncodeDateTime(2026, 12, 31, 23, 59, 59), "-05:00", "PL_010h_v1.03"},
      {EncodeDateTime(2027, 1, 1, 0, 0, 0), "-03:00", "PL_010h_v1.03"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(FormatDateTime("dd/mm/yyyy hh:nn:ss", k.dhEmi) + k.Fuso);
    NotaFiscal& n = Nota(k.dhEmi, k.Fuso);
    n.Assinar();
    EXPECT_EQ(c->LeiauteDaNota(n.NFe()).Pacotes.at(0), k.Pacote);
    EXPECT_EQ(ErroDe([&] { n.Validar(); }), "");
    std::string saida;
    const std::string arq = pasta.Write("nota.xml", n.XMLAssinado());
    EXPECT_EQ(Executar("xmllint --noout --nonet --schema '" +
                           SharedPath(std::string("schemas/nfe/") + k.Pacote + "/nfe_v4.00.xsd") + "' '" + arq + "'",
                       &saida),
              0)
        << saida;

    // The single-phase fuel group as PL_010h rebuilt it (NT 2025.002 v1.50: ad rem and ad
    // valorem groups of each tax); PL_010_V1.30 had gMonoPadrao right under gIBSCBSMono.
    NotaFiscal& mono = Nota(k.dhEmi, k.Fuso);
    TIBSCBS& t = mono.NFe().Det.Items(0)->Imposto.IBSCBS;
    t.CST = TCSTIBSCBS::cst620;
    t.cClassTrib = "620001";
    t.gIBSCBSMono.gIBSMonoAdRem.gMonoPadrao = {1, 0.1, 0.10};
    t.gIBSCBSMono.gCBSMonoAdRem.gMonoPadrao = {1, 0.9, 0.90};
    t.gIBSCBSMono.vTotIBSMonoItem = 0.10;
    t.gIBSCBSMono.vTotCBSMonoItem = 0.90;
    mono.Assinar();
    const std::string erro = ErroDe([&] { mono.Validar(); });
    EXPECT_EQ(erro.empty(), std::string(k.Pacote) == "PL_010h_v1.03") << erro;
  }
}

// The environment the note goes to picks the row: on 01/02/2027 homologation already takes
// only synchronous requests, production still both; a note's row is never the other's.
TEST_F(NotaPorDataTest, HomologacaoEProducaoTemLinhasProprias) {
  const TDateTime d = EncodeDateTime(2027, 2, 1, 8, 0, 0);
  EXPECT_FALSE(c->LeiauteDaNota(Nota(d, "-03:00", H).NFe()).Regras.AutorizacaoAssincrona);
  EXPECT_TRUE(c->LeiauteDaNota(Nota(d, "-03:00", P).NFe()).Regras.AutorizacaoAssincrona);
}

// A note dated before the first row, and a package missing below the schema folder: the
// note is not validated, and the error names its date, or the folder looked in.
TEST_F(NotaPorDataTest, SemLinhaOuSemPacoteNadaEhValidado) {
  NotaFiscal& antiga = Nota(EncodeDateTime(2018, 8, 1, 10, 0, 0), "-03:00");
  antiga.Assinar();
  EXPECT_EQ(ErroDe([&] { antiga.Validar(); }),
            "Nenhum leiaute do calendário cobre NF-e emitido em 01/08/2018 10:00:00 (Homologação): nota 1234 série 1. "
            "Nada foi enviado.");
  EXPECT_FALSE(antiga.ValidarRegrasdeNegocios());
  EXPECT_NE(antiga.ErroRegrasdeNegocios().find("Nenhum leiaute do calendário cobre NF-e"), std::string::npos);

  // Only the package of 13/12/2026 is there.
  const std::string raiz = pasta.Path("schemas");
  fs::create_directories(raiz + "/nfe");
  fs::create_directory_symlink(SharedPath("schemas/nfe/PL_010_V1.30"), raiz + "/nfe/PL_010_V1.30");
  c->Configuracoes().Arquivos().SetPathSchemas(raiz);
  NotaFiscal& antes = Nota(EncodeDateTime(2026, 12, 13, 12, 0, 0), "-03:00");
  antes.Assinar();
  EXPECT_EQ(ErroDe([&] { antes.Validar(); }), "");
  NotaFiscal& depois = Nota(EncodeDateTime(2026, 12, 14, 12, 0, 0), "-03:00");
  depois.Assinar();
  EXPECT_EQ(ErroDe([&] { depois.Validar(); }),
            "Pacote de schemas PL_010h_v1.03 (NF-e, em vigor a partir de 14/12/2026) não encontrado: procurado em " +
                raiz + "/nfe/PL_010h_v1.03/ (nota 1234)");
}

}  // namespace
