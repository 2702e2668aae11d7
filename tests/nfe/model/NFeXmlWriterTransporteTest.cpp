/*
 * Checks the transport, billing and payment groups that the writer puts under infNFe. Most cases
 * are rows of a table: Preparar changes one part of a NotaCompleta note, Gerar runs the writer
 * with the options of the row, and the text of the groups and the alerts are compared. A row with
 * an alert text only needs that text to occur among the alerts, while an empty one demands that
 * there be none. Two tests stand apart, one for a list beyond its limit and one that has xmllint
 * judge a note with these groups filled.
 */
#include <gtest/gtest.h>

#include "nfe/model/NFeXmlWriterTestSupport.h"

namespace tarvo::nfe {
namespace {

using teste::C;
using teste::Resumo;

// Runs the writer and gives the text of the named groups of infNFe, joined by blanks.
struct TResultado {
  // Empty when infNFe has no child with one of the names asked for, which is how a row expects a
  // group to be absent.
  std::string Grupos;
  // One alert per line, each ending in a line break.
  std::string Alertas;
  std::string Xml;
};

// The groups come in document order, not in the order of the names, and a repeated element appears
// once per occurrence: two pag elements give "pag(…) pag(…)". With no names Grupos stays empty,
// which suits callers that want only the alerts and the XML.
TResultado Gerar(TNFe& nota, const std::vector<std::string>& grupos, const TNFeXmlWriterOptions& opcoes = {}) {
  TNFeXmlWriter w(nota);
  // The options must be in place before GerarXml, since they change what is written and which
  // alerts arise.
  w.SetOpcoes(opcoes);
  w.GerarXml();
  TResultado r;
  const TZUReXmlNode* inf = teste::Procurar(w.Document().Root(), "infNFe");
  // Looks at direct children only, so an element of the same name deeper in the tree is not picked
  // up.
  for (const TZUReXmlNode* f : inf->Childrens()) {
    for (const auto& g : grupos)
      if (f->Name() == g) r.Grupos += (r.Grupos.empty() ? "" : " ") + Resumo(f);
  }
  r.Alertas = teste::Alertas(w);
  r.Xml = w.Document().Xml();
  return r;
}

TEST(NFeXmlWriterTransporteTest, Transporte) {
  struct {
    const char* Nome;
    void (*Preparar)(TTransp& t);
    bool ValidarInscricoes;
    const char* Esperado;
    const char* Alerta;
  } casos[] = {
      {"sem nada além da modalidade", [](TTransp&) {}, false, "transp(modFrete=9)", ""},
      {"transportador isento", [](TTransp& t) {
         t.modFrete = TdfeModalidadeFrete::mfContaDestinatario;
         t.Transporta.CNPJCPF = teste::kCNPJDestinatario;
         t.Transporta.xNome = "TRANSPORTES LTDA";
         // The blanks around the word are removed and ISENTO passes without an alert even though
         // the registrations are being validated.
         t.Transporta.IE = "  ISENTO ";
         t.Transporta.UF = "SP";
       },
       true, "transp(modFrete=1 transporta(CNPJ=34028316000103 xNome=TRANSPORTES LTDA IE=ISENTO UF=SP))", ""},
      {"IE com pontuação vira dígitos e é conferida", [](TTransp& t) {
         // The punctuation is stripped and the eleven digits left are written as CPF; the fourteen
         // digits of the row above give CNPJ.
         t.Transporta.CNPJCPF = "111.444.777-35";
         // Becomes 110042490115, one digit away from the 110042490114 that the schema test below
         // uses without an alert. The invalid number is reported and still written.
         t.Transporta.IE = "110.042.490.115";
         t.Transporta.xMun = "SAO PAULO";
         t.Transporta.UF = "SP";
       },
       true, "transp(modFrete=9 transporta(CPF=11144477735 IE=110042490115 xMun=SAO PAULO UF=SP))",
       "ID:X07/IE(Inscrição Estadual) - Conteúdo inválido."},
      {"UF inválida", [](TTransp& t) {
         t.Transporta.xNome = "TRANSPORTES";
         // An unknown state is reported even with ValidarInscricoes off, and it too stays in the
         // output.
         t.Transporta.UF = "XX";
       },
       false, "transp(modFrete=9 transporta(xNome=TRANSPORTES UF=XX))", "ID:X10/UF(Sigla da UF) - Conteúdo inválido."},
      {"retenção só com o município", [](TTransp& t) { t.retTransp.cMunFG = 3550308; }, false,
       "transp(modFrete=9 retTransp(vServ=0.00 vBCRet=0.00 pICMSRet=0.00 vICMSRet=0.00 CFOP= cMunFG=3550308))",
       "ID:X16/CFOP(CFOP) - Nenhum valor informado."},
      {"seis reboques", [](TTransp& t) {
         t.veicTransp.placa = "ABC1D23";
         t.veicTransp.UF = "SP";
         // Plates REB0000 to REB0005 are six, one more than the limit of 5. The alert does not cut
         // the list: all six are expected in the text.
         for (int i = 0; i < 6; ++i) t.Reboque.New()->placa = "REB000" + std::to_string(i);
       },
       false,
       "transp(modFrete=9 veicTransp(placa=ABC1D23 UF=SP) reboque(placa=REB0000) reboque(placa=REB0001) "
       "reboque(placa=REB0002) reboque(placa=REB0003) reboque(placa=REB0004) reboque(placa=REB0005))",
       "ID:X22/reboque(Reboque) - Número de ocorrências maior que o máximo permitido - Máximo 5."},
      {"vagão, balsa e volumes com lacres", [](TTransp& t) {
         t.vagao = "V1";
         t.balsa = "B1";
         TVolCollectionItem* v = t.Vol.New();
         v->qVol = 2;
         v->esp = "CAIXA";
         v->pesoL = C(10.5);
         v->pesoB = C(11.25);
         // Each seal gets a lacres element of its own instead of sharing one.
         v->Lacres.New()->nLacre = "L1";
         v->Lacres.New()->nLacre = "L2";
         // A volume left untouched is not skipped; it comes out as vol(qVol=0).
         t.Vol.New();
       },
       false,
       "transp(modFrete=9 vagao=V1 balsa=B1 vol(qVol=2 esp=CAIXA pesoL=10.500 pesoB=11.250 lacres(nLacre=L1) "
       "lacres(nLacre=L2)) vol(qVol=0))",
       ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe nota = teste::NotaCompleta();
    c.Preparar(nota.Transp);
    TNFeXmlWriterOptions opcoes;
    opcoes.ValidarInscricoes = c.ValidarInscricoes;
    TResultado r = Gerar(nota, {"transp"}, opcoes);
    EXPECT_EQ(r.Grupos, c.Esperado);
    if (*c.Alerta) {
      EXPECT_NE(r.Alertas.find(c.Alerta), std::string::npos) << r.Alertas;
    } else {
      EXPECT_EQ(r.Alertas, "");
    }
  }
}

TEST(NFeXmlWriterTransporteTest, Cobranca) {
  struct {
    const char* Nome;
    double Versao;
    // When true, an invoice with just a number also gets vOrig, vDesc and vLiq as 0.00; when
    // false, those zeros are left out.
    bool CamposFatObrigatorios;
    void (*Preparar)(TCobr& c);
    const char* Esperado;
    const char* Alerta;
  } casos[] = {
      {"sem fatura nem duplicatas", 4.00, true, [](TCobr&) {}, "", ""},
      {"fatura só com o número e os campos obrigatórios", 4.00, true, [](TCobr& c) { c.Fat.nFat = "1"; },
       "cobr(fat(nFat=1 vOrig=0.00 vDesc=0.00 vLiq=0.00))", ""},
      {"fatura só com o número sem a opção", 4.00, false, [](TCobr& c) { c.Fat.nFat = "1"; }, "cobr(fat(nFat=1))",
       ""},
      {"duplicata sem número em 3.10", 3.10, true,
       [](TCobr& c) {
         // In 3.10 the missing number is simply omitted. The 4.00 row below expects an empty nDup
         // and an alert for the same omission.
         TDupCollectionItem* d = c.Dup.New();
         d->vDup = C(50);
       },
       "cobr(dup(vDup=50.00))", ""},
      {"duplicata sem número em 4.00", 4.00, true,
       [](TCobr& c) {
         TDupCollectionItem* d = c.Dup.New();
         d->dVenc = EncodeDate(2025, 4, 10);
         d->vDup = C(50);
       },
       "cobr(dup(nDup= dVenc=2025-04-10 vDup=50.00))", "ID:Y08/nDup(Número da duplicata) - Nenhum valor informado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe nota = teste::NotaCompleta(c.Versao);
    c.Preparar(nota.Cobr);
    TNFeXmlWriterOptions opcoes;
    opcoes.CamposFatObrigatorios = c.CamposFatObrigatorios;
    TResultado r = Gerar(nota, {"cobr"}, opcoes);
    EXPECT_EQ(r.Grupos, c.Esperado);
    if (*c.Alerta) {
      EXPECT_NE(r.Alertas.find(c.Alerta), std::string::npos) << r.Alertas;
    } else {
      EXPECT_EQ(r.Alertas, "");
    }
  }
}

TEST(NFeXmlWriterTransporteTest, DuplicatasAcimaDoLimiteSaoTodasEscritas) {
  TNFe nota = teste::NotaCompleta();
  // 121 entries are the smallest list that passes the limit of 120.
  for (int i = 1; i <= 121; ++i) {
    TDupCollectionItem* d = nota.Cobr.Dup.New();
    d->nDup = std::to_string(i);
    d->dVenc = EncodeDate(2025, 4, 10);
    d->vDup = C(1);
  }
  TNFeXmlWriter w(nota);
  w.GerarXml();
  const TZUReXmlNode* cobr = teste::Procurar(w.Document().Root(), "cobr");
  // No invoice data is set, so cobr has only dup children and the count is that of the duplicates.
  EXPECT_EQ(cobr->Childrens().Count(), 121);
  // Compared whole, so this must be the only alert: one for the list, not one per entry too many.
  // The final line break comes from Alertas.
  EXPECT_EQ(teste::Alertas(w), std::string("TAG: ID:Y07/dup(Numero do item) - ") + teste::kLimite + "120.\n");
}

TEST(NFeXmlWriterTransporteTest, Pagamento) {
  struct {
    const char* Nome;
    double Versao;
    int Modelo;
    // The list already holds the cash payment of 100.00 from NotaCompleta, hence the leading entry
    // in the rows that do not clear it.
    void (*Preparar)(TpagCollection& p);
    // An empty text means that there is no pag element, whereas "pag=" is an element without
    // children, as 4.00 expects for an empty list.
    const char* Esperado;
    const char* Alerta;
  } casos[] = {
      {"4.00: um pag com os detalhes e o troco", 4.00, 55,
       [](TpagCollection& p) {
         TpagCollectionItem* cartao = p.New();
         cartao->tPag = TdfeFormaPagamento::fpCartaoCredito;
         cartao->vPag = C(50);
         cartao->tpIntegra = TtpIntegra::tiPagNaoIntegrado;
         cartao->tBand = TdfeBandeiraCartao::bcVisa;
         cartao->cAut = "AUT1";
         // The change belongs to the list and not to an entry, so it is written once, after the
         // last detPag.
         p.vTroco = C(5);
       },
       "pag(detPag(indPag=0 tPag=01 vPag=100.00) detPag(tPag=03 vPag=50.00 card(tpIntegra=2 tBand=01 cAut=AUT1)) "
       "vTroco=5.00)",
       ""},
      {"3.10 NFC-e: um pag por entrada, sem indicador nem troco", 3.10, 65,
       [](TpagCollection& p) {
         // Without a tPag of its own the new entry is written as 01, the same code as the cash
         // payment.
         p.New()->vPag = C(10);
         p.vTroco = C(5);
       },
       "pag(tPag=01 vPag=100.00) pag(tPag=01 vPag=10.00)", ""},
      {"3.10 NF-e: sem pagamento", 3.10, 55, [](TpagCollection&) {}, "", ""},
      {"3.10 NFC-e sem entradas: nada", 3.10, 65, [](TpagCollection& p) { p.Clear(); }, "", ""},
      {"4.00 sem entradas: um pag vazio", 4.00, 55, [](TpagCollection& p) { p.Clear(); }, "pag=", ""},
      {"UF do pagamento sem o CNPJ", 4.00, 55,
       [](TpagCollection& p) {
         TpagCollectionItem* i = p.Items(0);
         // Giving the state makes CNPJPag required: it is written empty before UFPag and reported.
         i->UFPag = "SP";
         i->dPag = EncodeDate(2025, 3, 10);
         i->xPag = "Dinheiro";
       },
       "pag(detPag(indPag=0 tPag=01 xPag=Dinheiro vPag=100.00 dPag=2025-03-10 CNPJPag= UFPag=SP))",
       "ID:YA03c/CNPJPag(CNPJ Transacional do Pagamento) - Nenhum valor informado."},
      {"cartão sem integração informada não tem card", 4.00, 55,
       [](TpagCollection& p) {
         // Neither the card brand nor the authorization opens the card group while tpIntegra is
         // unset; both values are dropped without an alert.
         p.Items(0)->tBand = TdfeBandeiraCartao::bcElo;
         p.Items(0)->cAut = "X";
         // Removes the indPag=0 that the entry brought from NotaCompleta.
         p.Items(0)->indPag = TdfeIndicadorPagamento::ipNenhum;
       },
       "pag(detPag(tPag=01 vPag=100.00))", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFe nota = teste::NotaCompleta(c.Versao, c.Modelo);
    c.Preparar(nota.pag);
    TResultado r = Gerar(nota, {"pag"});
    EXPECT_EQ(r.Grupos, c.Esperado);
    if (*c.Alerta) {
      EXPECT_NE(r.Alertas.find(c.Alerta), std::string::npos) << r.Alertas;
    } else {
      EXPECT_EQ(r.Alertas, "");
    }
  }
}

// A note with every group of transport, billing and payment filled passes the schemas.
TEST(NFeXmlWriterTransporteTest, NotaCompletaValidaNoSchema) {
  TNFe nota = teste::NotaCompleta();
  TTransp& t = nota.Transp;
  t.modFrete = TdfeModalidadeFrete::mfContaEmitente;
  t.Transporta.CNPJCPF = teste::kCNPJDestinatario;
  t.Transporta.xNome = "TRANSPORTES LTDA";
  t.Transporta.IE = "110042490114";
  t.Transporta.xEnder = "RUA A, 1";
  t.Transporta.xMun = "SAO PAULO";
  t.Transporta.UF = "SP";
  t.retTransp.vServ = C(100);
  t.retTransp.vBCRet = C(100);
  t.retTransp.pICMSRet = C(12);
  t.retTransp.vICMSRet = C(12);
  t.retTransp.CFOP = "5352";
  t.retTransp.cMunFG = 3550308;
  t.veicTransp.placa = "ABC1D23";
  t.veicTransp.UF = "SP";
  t.veicTransp.RNTC = "123456";
  TReboqueCollectionItem* r = t.Reboque.New();
  r->placa = "XYZ9876";
  r->UF = "PR";
  TVolCollectionItem* v = t.Vol.New();
  v->qVol = 3;
  v->esp = "CAIXA";
  v->marca = "ACME";
  v->nVol = "1-3";
  v->pesoL = C(30);
  v->pesoB = C(31.5);
  v->Lacres.New()->nLacre = "L1";
  nota.Cobr.Fat.nFat = "F-1";
  nota.Cobr.Fat.vOrig = C(100);
  nota.Cobr.Fat.vLiq = C(100);
  // Two instalments of 50.00 match the invoice's 100.00, with numbers 001 and 002 and due dates on
  // 10 and 20 April.
  for (int i = 1; i <= 2; ++i) {
    TDupCollectionItem* d = nota.Cobr.Dup.New();
    d->nDup = "00" + std::to_string(i);
    d->dVenc = EncodeDate(2025, 4, 10 * i);
    d->vDup = C(50);
  }
  // Turns the existing cash entry into a card payment instead of adding a second one, so the
  // amount paid stays at 100.00.
  TpagCollectionItem* p = nota.pag.Items(0);
  p->tPag = TdfeFormaPagamento::fpCartaoDebito;
  p->tpIntegra = TtpIntegra::tiPagIntegrado;
  p->CNPJ = teste::kCNPJDestinatario;
  p->tBand = TdfeBandeiraCartao::bcMasterCard;
  p->cAut = "123456";
  p->CNPJReceb = teste::kCNPJEmitente;
  p->idTermPag = "T1";
  nota.pag.vTroco = C(1);
  // No group text is needed here; the alerts and the whole document are what is checked.
  TResultado res = Gerar(nota, {});
  EXPECT_EQ(res.Alertas, "");
  // The schema also covers what Resumo leaves out, such as attributes. The XML is printed on
  // failure because the temporary file given to xmllint is already gone.
  EXPECT_EQ(teste::ErrosDeSchema(res.Xml, teste::Esquema(teste::kPL010, 4.00)), "") << res.Xml;
}

}  // namespace
}  // namespace tarvo::nfe
