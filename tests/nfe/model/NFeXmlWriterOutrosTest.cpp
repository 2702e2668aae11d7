/*
 * Checks the parts of the note outside the item taxes: intermediary, additional information,
 * export, purchase, sugar cane, technical contact, agricultural data and the authorisation
 * protocol. Most tests build a TEscritor, which runs the writer once and empties its alerts, then
 * change the note and call a single group method again; the writer keeps working on that same
 * note, so changes take effect at once. The technical contact and protocol tests run the whole
 * document instead and look up the element in it. Alerts accumulate between calls, so the order of
 * calls and clearing decides what is compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "dfe/base/StrUtils.h"
#include "nfe/model/NFeXmlWriterTestSupport.h"

namespace tarvo::nfe {
namespace {

using teste::C;
using teste::Resumo;

// A writer that has run over the note, with its alerts emptied, to write single groups again.
struct TEscritor {
  // The version replaces the one in the note, and must be set before GerarXml because the layout
  // depends on it. Alerts from this full run are thrown away.
  explicit TEscritor(TNFe& n, double versao = 4.00) : Nota(n), W(n) {
    Nota.infNFe.Versao = versao;
    W.GerarXml();
    W.ListaDeAlertas.clear();
  }
  // A reference: the note must outlive this object, and edits the tests make to their local note
  // are seen here.
  TNFe& Nota;
  TNFeXmlWriter W;
};

// One filled field opens the group; the empty CNPJ is then written as an empty element with an
// alert.
TEST(NFeXmlWriterOutrosTest, Intermediador) {
  TNFe nota = teste::NotaCompleta();
  nota.infIntermed.idCadIntTran = "loja-123";
  TEscritor e(nota);
  EXPECT_EQ(Resumo(e.W.GerarInfIntermed()), "infIntermed(CNPJ= idCadIntTran=loja-123)");
  EXPECT_EQ(teste::Alertas(e.W),
            "TAG:%TAGNIVEL% ID:YB02/CNPJ(CNPJ do Intermediador da Transação) - Nenhum valor informado.\n");
  // The group exists only from a later layout on, so the same data yields nothing in 3.10.
  nota.infNFe.Versao = 3.10;
  EXPECT_EQ(Resumo(e.W.GerarInfIntermed()), "(nada)");
  nota.infNFe.Versao = 4.00;
  // Fields holding just a blank count as empty and do not open the group.
  nota.infIntermed = {" ", " "};
  EXPECT_EQ(Resumo(e.W.GerarInfIntermed()), "(nada)");
}

TEST(NFeXmlWriterOutrosTest, InformacoesAdicionais) {
  TNFe nota = teste::NotaCompleta();
  TEscritor e(nota);
  EXPECT_EQ(Resumo(e.W.GerarInfAdic()), "(nada)");

  nota.InfAdic.obsFisco.New()->xTexto = "texto";
  nota.InfAdic.obsFisco.Items(0)->xCampo = "Campo";
  EXPECT_EQ(Resumo(e.W.GerarInfAdic()), "infAdic(obsFisco(xTexto=texto))");
  EXPECT_EQ(teste::Alertas(e.W), "");

  // Starts again from an empty group, so the obsFisco above does not disturb the count of
  // children.
  nota.InfAdic = TInfAdic();
  nota.InfAdic.infCpl = "Complemento";
  for (int i = 0; i < 11; ++i) {
    TobsContCollectionItem* o = nota.InfAdic.obsCont.New();
    // The first name has 21 characters and the others are short, so exactly one length alert is
    // due.
    o->xCampo = i == 0 ? "123456789012345678901" : "C" + std::to_string(i);
    o->xTexto = "T" + std::to_string(i);
  }
  TprocRefCollectionItem* p = nota.InfAdic.procRef.New();
  p->nProc = "PROC1";
  p->indProc = TdfeIndicadorProcesso::ipJusticaFederal;
  p->tpAto = TtpAto::taTermoAcordo;
  auto inf = e.W.GerarInfAdic();
  ASSERT_TRUE(inf);
  // One infCpl, eleven obsCont and one procRef: passing the limit of ten raises an alert but cuts
  // nothing off.
  EXPECT_EQ(inf->Childrens().Count(), 1 + 11 + 1);
  const TZUReXmlNode* primeira = teste::Procurar(inf.get(), "obsCont");
  EXPECT_EQ(primeira->Attributes().GetItem("xCampo")->Content(), "123456789012345678901");
  EXPECT_EQ(Resumo(teste::Procurar(inf.get(), "procRef")), "procRef(nProc=PROC1 indProc=1 tpAto=08)");
  // Compares the whole text, which also fixes the order: the limit on the number of entries is
  // reported before the length of a name.
  EXPECT_EQ(teste::Alertas(e.W),
            std::string("TAG:%TAGNIVEL% ID:Z04/obsCont(Observações de interesse do Contribuite) - ") + teste::kLimite +
                "10.\nTAG:%TAGNIVEL% ID:ZO5/xCampo(Identificação do Campo) - Tamanho maior que o máximo "
                "permitido.\n");
}

TEST(NFeXmlWriterOutrosTest, ProcessosAcimaDoLimite) {
  TNFe nota = teste::NotaCompleta();
  // One more than the limit of 100; all 101 are still returned.
  for (int i = 0; i < 101; ++i) nota.InfAdic.procRef.New()->nProc = std::to_string(i);
  TEscritor e(nota);
  EXPECT_EQ(e.W.GerarProcRef().size(), 101u);
  EXPECT_EQ(teste::Alertas(e.W),
            std::string("TAG:%TAGNIVEL% ID:Z10/procRef(Observações de interesse do Fisco) - ") + teste::kLimite + "100.\n");
}

TEST(NFeXmlWriterOutrosTest, ExportacaoPelaVersao) {
  TNFe nota = teste::NotaCompleta();
  // In order: the two embarkation fields of the 2.00 layout, then the three exit fields of the
  // later ones. ZZ is no valid state, which raises an alert but is written anyway.
  nota.exporta = {"SP", "SANTOS", "ZZ", "PORTO", "DESPACHO"};
  TEscritor e(nota);
  EXPECT_EQ(Resumo(e.W.GerarExporta()), "exporta(UFSaidaPais=ZZ xLocExporta=PORTO xLocDespacho=DESPACHO)");
  EXPECT_EQ(teste::Alertas(e.W),
            "TAG:%TAGNIVEL% ID:ZA02/UFSaidaPais(Sigla da UF onde ocorrerá o embarque dos produtos) - Conteúdo "
            "inválido.\n");
  nota.infNFe.Versao = 2.00;
  e.W.ListaDeAlertas.clear();
  EXPECT_EQ(Resumo(e.W.GerarExporta()), "exporta(UFEmbarq=SP xLocEmbarq=SANTOS)");
  EXPECT_EQ(teste::Alertas(e.W), "");
  // Only the older layout's state is filled, and the later place holds a blank, so 3.10 finds
  // nothing to write.
  nota.exporta = {"SP", "", "", " ", ""};
  nota.infNFe.Versao = 3.10;
  EXPECT_EQ(Resumo(e.W.GerarExporta()), "(nada)");
}

TEST(NFeXmlWriterOutrosTest, CompraECana) {
  TNFe nota = teste::NotaCompleta();
  TEscritor e(nota);
  EXPECT_EQ(Resumo(e.W.GerarCompra()), "(nada)");
  nota.compra.xPed = "PED-1";
  EXPECT_EQ(Resumo(e.W.GerarCompra()), "compra(xPed=PED-1)");

  EXPECT_EQ(Resumo(e.W.GerarCana()), "(nada)");
  nota.cana.safra = "2024/2025";
  nota.cana.ref = "03/2025";
  for (int dia = 1; dia <= 31; ++dia) {
    TForDiaCollectionItem* f = nota.cana.fordia.New();
    f->dia = dia;
    // Day 1 has a value that needs all ten decimal places, so rounding to fewer would show.
    f->qtde = dia == 1 ? 1.0000500001 : 10;
  }
  // Written as given: the days add up to about 301, yet 310 comes out without an alert.
  nota.cana.qTotMes = 310;
  nota.cana.deduc.New()->xDed = "TAXA";
  nota.cana.deduc.Items(0)->vDed = C(5);
  nota.cana.vFor = C(1000);
  auto cana = e.W.GerarCana();
  EXPECT_EQ(teste::Alertas(e.W), "");
  // safra and ref, 31 days, three quantity totals, one deduction and three amounts.
  EXPECT_EQ(cana->Childrens().Count(), 2 + 31 + 3 + 1 + 3);
  const TZUReXmlNode* forDia = teste::Procurar(cana.get(), "forDia");
  EXPECT_EQ(forDia->Attributes().GetItem("dia")->Content(), "1");
  // The day's quantity with the ten places of its layout.
  EXPECT_EQ(Resumo(forDia), "forDia(qtde=1.0000500001)");
  EXPECT_EQ(Resumo(teste::Procurar(cana.get(), "qTotMes")), "qTotMes=310.0000000000");
  EXPECT_EQ(Resumo(teste::Procurar(cana.get(), "deduc")), "deduc(xDed=TAXA vDed=5.00)");

  // The limit of 31 counts entries and not distinct days: this repeated day 31 is the 32nd entry.
  nota.cana.fordia.New()->dia = 31;
  e.W.GerarCana();
  EXPECT_EQ(teste::Alertas(e.W),
            std::string("TAG:%TAGNIVEL% ID:ZC04/forDia(Grupo de Fornecimento diário de cana) - ") + teste::kLimite + "31.\n");
}

// Runs a shell command and returns its standard output without surrounding blanks. If the command
// cannot be started the result is empty; its exit status is not examined, so callers must check
// the output itself.
std::string Saida(const std::string& comando) {
  std::string saida;
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return {};
  std::array<char, 256> buf;
  while (std::fgets(buf.data(), buf.size(), p)) saida += buf.data();
  pclose(p);
  return Trim(saida);
}

TEST(NFeXmlWriterOutrosTest, ResponsavelTecnicoComOHashDoCSRT) {
  TNFe nota = teste::NotaCompleta();
  // The id 7 and the hash held by the note must lose to the writer's own id and code set below,
  // giving idCSRT=01.
  nota.infRespTec = {teste::kCNPJEmitente, "Fulano de Tal", "suporte@exemplo.com.br", "11999998888", 7, "lixo"};
  TNFeXmlWriter w(nota);
  w.IdCSRT = 1;
  w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  w.GerarXml();
  const TZUReXmlNode* resp = teste::Procurar(w.Document().Root(), "infRespTec");
  // Drops the three-character prefix of the ID, leaving the access key.
  const std::string chave = nota.infNFe.ID.substr(3);
  // The expected hash is computed independently with openssl: SHA-1 over the code followed by the
  // key, as raw bytes, then base64 on a single line.
  const std::string esperado =
      Saida("printf '%s' '" + w.CSRT + chave + "' | openssl dgst -sha1 -binary | openssl base64 -A");
  // Twenty bytes of SHA-1 make 28 base64 characters, so this stops the test when openssl gave no
  // usable output.
  ASSERT_EQ(esperado.size(), 28u);
  EXPECT_EQ(Resumo(resp), "infRespTec(CNPJ=11222333000181 xContato=Fulano de Tal email=suporte@exemplo.com.br "
                          "fone=11999998888 idCSRT=01 hashCSRT=" + esperado + ")");
  // The code itself never appears in the document.
  EXPECT_EQ(w.Document().Xml().find(w.CSRT), std::string::npos);
  EXPECT_EQ(teste::ErrosDeSchema(w.Document().Xml(), teste::Esquema(teste::kPL010, 4.00)), "");

  // Without a code of the writer's own, the hash the note holds is kept; without either,
  // neither element.
  w.IdCSRT = 0;
  // The writer's code text is still set; an id of zero is enough to fall back to the note's pair,
  // here 7 written as 07.
  nota.infRespTec.hashCSRT = esperado;
  w.GerarXml();
  EXPECT_EQ(Resumo(teste::Procurar(w.Document().Root(), "infRespTec")),
            "infRespTec(CNPJ=11222333000181 xContato=Fulano de Tal email=suporte@exemplo.com.br "
            "fone=11999998888 idCSRT=07 hashCSRT=" + esperado + ")");
  // The note still has a hash, but without an id neither element is written. Clearing the CNPJ
  // afterwards removes the entire group.
  nota.infRespTec.idCSRT = 0;
  w.GerarXml();
  EXPECT_EQ(Resumo(teste::Procurar(w.Document().Root(), "infRespTec")),
            "infRespTec(CNPJ=11222333000181 xContato=Fulano de Tal email=suporte@exemplo.com.br fone=11999998888)");
  nota.infRespTec.CNPJ.clear();
  w.GerarXml();
  EXPECT_EQ(teste::Procurar(w.Document().Root(), "infRespTec"), nullptr);
}

TEST(NFeXmlWriterOutrosTest, Agropecuario) {
  TNFe nota = teste::NotaCompleta();
  TEscritor e(nota);
  EXPECT_EQ(Resumo(e.W.GerarAgropecuario()), "(nada)");
  nota.agropecuario.guiaTransito = {"MT", TtpGuia::tpgGTA, "A", "000123"};
  EXPECT_EQ(Resumo(e.W.GerarAgropecuario()),
            "agropecuario(guiaTransito(tpGuia=1 UFGuia=MT serieGuia=A nGuia=000123))");
  // From the first defensivo on, the transit guide disappears although it is still in the note:
  // the two are alternatives.
  nota.agropecuario.defensivo.New()->nReceituario = "R1";
  nota.agropecuario.defensivo.Items(0)->CPFRespTec = teste::kCPF;
  nota.agropecuario.defensivo.New()->nReceituario = "R2";
  nota.agropecuario.defensivo.Items(1)->CPFRespTec = teste::kCPF;
  EXPECT_EQ(Resumo(e.W.GerarAgropecuario()),
            "agropecuario(defensivo(nReceituario=R1 CPFRespTec=11144477735) defensivo(nReceituario=R2 "
            "CPFRespTec=11144477735))");
  EXPECT_EQ(teste::Alertas(e.W), "");
  // Two entries plus 19 copies make 21, one above the limit, and all are written.
  for (int i = 0; i < 19; ++i) *nota.agropecuario.defensivo.New() = *nota.agropecuario.defensivo.Items(0);
  EXPECT_EQ(e.W.GerarAgropecuario()->Childrens().Count(), 21);
  EXPECT_EQ(teste::Alertas(e.W), std::string("TAG:%TAGNIVEL% ID:ZF02/defensivo() - ") + teste::kLimite + "20.\n");
}

TEST(NFeXmlWriterOutrosTest, ProtocoloFeitoPeloEscritor) {
  struct {
    double Versao;
    // The 2.00 layout has no time zone offset; the later ones add it.
    const char* dhRecbto;
  } casos[] = {{4.00, "2025-03-10T11:05:00-03:00"}, {3.10, "2025-03-10T11:05:00-03:00"}, {2.00, "2025-03-10T11:05:00"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Versao);
    TNFe nota = teste::NotaCompleta(c.Versao);
    TProcNFe& p = nota.procNFe;
    p.tpAmb = TZUReTipoAmbiente::taHomologacao;
    p.verAplic = "SP_NFE_PL_009";
    p.chNFe = "35250311222333000181550010000010011123456781";
    p.dhRecbto = EncodeDateTime(2025, 3, 10, 11, 5, 0);
    p.nProt = "135250000000001";
    p.digVal = "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
    // The time zone mode is shared beyond this writer. It is set just for the run and restored
    // before the assertions, since a failing ASSERT leaves the test at once.
    TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
    TNFeXmlWriter w(nota);
    w.GerarXml();
    TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
    const TZUReXmlNode* prot = teste::Procurar(w.Document().Root(), "protNFe");
    ASSERT_TRUE(prot);
    EXPECT_EQ(prot->Attributes().GetItem("versao")->Content(), FormatFloatFixed(c.Versao, 2));
    const TZUReXmlNode* inf = teste::Procurar(prot, "infProt");
    // No Id was set in the protocol, so no attribute may appear.
    EXPECT_EQ(inf->Attributes().Count(), 0);
    EXPECT_EQ(Resumo(prot), std::string("protNFe(infProt(tpAmb=2 verAplic=SP_NFE_PL_009 chNFe=") + p.chNFe +
                                " dhRecbto=" + c.dhRecbto + " nProt=135250000000001 digVal=" + p.digVal +
                                " cStat=100 xMotivo=Autorizado o uso da NF-e))");
  }
}

// A protocol read with the note goes back as it was received: its Id, its messages, its version
// and the offset of its time.
TEST(NFeXmlWriterOutrosTest, ProtocoloRecebidoVoltaComoVeio) {
  struct {
    // An empty offset means the time was received without one, and it must go back without one
    // even in 4.00.
    const char* Fuso;
    const char* Esperado;
  } casos[] = {{"-04:00", "2025-03-10T11:05:00-04:00"}, {"", "2025-03-10T11:05:00"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Fuso);
    TNFe nota = teste::NotaCompleta();
    TProcNFe& p = nota.procNFe;
    p.Id = "ID135250000000001";
    p.Versao = "4.00";
    p.chNFe = "35250311222333000181550010000010011123456781";
    p.dhRecbto = EncodeDateTime(2025, 3, 10, 11, 5, 0);
    p.dhRecbtoFuso = c.Fuso;
    p.nProt = "135250000000001";
    p.cStat = 100;
    p.xMotivo = "Autorizado";
    p.cMsg = 200;
    p.xMsg = "Mensagem da SEFAZ";
    TNFeXmlWriter w(nota);
    w.GerarXml();
    const TZUReXmlNode* inf = teste::Procurar(w.Document().Root(), "infProt");
    ASSERT_TRUE(inf);
    EXPECT_EQ(inf->Attributes().GetItem("Id")->Content(), "ID135250000000001");
    // Empty verAplic and digVal are written as empty elements, while cMsg and xMsg follow at the
    // end because they are filled here.
    EXPECT_EQ(Resumo(inf), std::string("infProt(tpAmb=1 verAplic= chNFe=") + p.chNFe + " dhRecbto=" + c.Esperado +
                               " nProt=135250000000001 digVal= cStat=100 xMotivo=Autorizado cMsg=200 "
                               "xMsg=Mensagem da SEFAZ)");
  }
}

TEST(NFeXmlWriterOutrosTest, ProtocoloEmUTCVoltaEmUTC) {
  TNFe nota = teste::NotaCompleta();
  TProcNFe& p = nota.procNFe;
  p.nProt = "135250000000001";
  // The model holds a UTC time as the machine's local clock of that instant.
  p.dhRecbto = UnixToDateTimeLocal(DateTimeToUnixUTC(EncodeDateTime(2025, 3, 10, 14, 5, 0)));
  p.dhRecbtoFuso = "Z";
  TNFeXmlWriter w(nota);
  w.GerarXml();
  EXPECT_EQ(teste::Procurar(w.Document().Root(), "dhRecbto")->Content(), "2025-03-10T14:05:00Z");
}

}  // namespace
}  // namespace tarvo::nfe
