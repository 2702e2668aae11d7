// Infisc's document in its two versions: what each writes, the access key, the taker's
// document by its digits, the additional information in pieces, the ISS groups; the reader over
// sample NFS-e of 1.0 and 1.1 (the expenses as the writer nests them, the observation as xinf,
// a document one level deeper), and notes written and read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/infisc/NFSeW_Infisc.h"
#include "nfse/providers/comum/DSFTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// A note with every group the layout writes.
TNFSe& NotaCompletaInfisc(TNotasFiscais& notas) {
  // Returned by reference at the end, so that a test can change one field in the same statement
  // that creates the note. The note stays in the list, where Gerar finds it as the last one.
  TNFSe& n = notas.New()->NFSe();
  n.Numero = "15";
  // Differs from Numero on purpose of the access key, which ends with both: 000000015 and then
  // 000000007.
  n.cNFSe = 7;
  n.ModeloNFSe = "01";
  n.SeriePrestacao = "A";
  // Hour and minute have one digit each, so the expected "09:05" also checks the zero padding.
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 9, 5, 0);
  // Written as regimeTrib 2 by layout 1.1; layout 1.0 writes no regime at all.
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP;
  n.OutrasInformacoes = "Pedido 12";
  n.infAdicAT = TnfseSimNao::snNao;
  TDadosPrestador& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  p.IdentificacaoPrestador.InscricaoMunicipal = "123456";
  p.IdentificacaoPrestador.InscricaoEstadual = "111222";
  p.RazaoSocial = "Prestadora";
  p.NomeFantasia = "Fantasia";
  p.Contato.Telefone = "1133334444";
  p.Contato.Email = "p@exemplo.com.br";
  p.Contato.xSite = "exemplo.com.br";
  p.Endereco.Endereco = "Rua A";
  p.Endereco.Numero = "1";
  p.Endereco.Bairro = "Centro";
  p.Endereco.CodigoMunicipio = "3550308";
  // The accent matters: the writer removes it, so the document has "Sao Paulo" and a note read
  // back has it without the accent too.
  p.Endereco.xMunicipio = "São Paulo";
  p.Endereco.UF = "SP";
  p.Endereco.CEP = "01001000";
  p.Endereco.CodigoPais = 1058;
  p.Endereco.xPais = "Brasil";
  n.Servico.CodigoMunicipio = "3550308";
  // One value feeds several elements: cMunFG in 1.0, localTributacao and infAdicLT in 1.1.
  n.Servico.MunicipioIncidencia = 3550308;
  TDadosTomador& t = n.Tomador;
  // The same digits as the issuer's. Tests that look at the taker's document replace them first.
  t.IdentificacaoTomador.CpfCnpj = "11222333000181";
  t.RazaoSocial = "Tomadora";
  t.Endereco.Endereco = "Rua B";
  t.Endereco.Numero = "2";
  t.Endereco.CodigoMunicipio = "3304557";
  t.Endereco.xMunicipio = "Rio de Janeiro";
  t.Endereco.UF = "RJ";
  t.Contato.Email = "t@exemplo.com.br";
  TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
  it.CodServ = "07";
  it.CodLCServ = "02";
  it.Descricao = "Obra";
  it.Quantidade = 2;
  // Four decimals tell the layouts apart: 1.0 rounds to 12.346 and 1.1 keeps 12.3456.
  it.ValorUnitario = 12.3456;
  // 2 * 12.3456 = 24.6912, given here already rounded to 24.69. At 5 percent that makes 1.2345 of
  // ISS, given as 1.23. If one of these changes, the others and the expected texts have to follow.
  it.ValorTotal = 24.69;
  it.BaseCalculo = 24.69;
  it.Aliquota = 5;
  it.ValorISS = 1.23;
  it.ValorPIS = 0.5;
  n.Servico.Valores.ValorServicos = 24.69;
  // 24.69 less the 0.5 of PIS. The single instalment below has the same value, which is also the
  // total of the invoices in 1.1.
  n.Servico.Valores.ValorLiquidoNfse = 24.19;
  n.Servico.Valores.ValorPis = 0.5;
  // Both layouts write the instalment, as cobr in 1.0 and as faturas in 1.1.
  TParcelasCollectionItem& parcela = *n.CondicaoPagamento.Parcelas.New();
  parcela.Parcela = "1";
  parcela.DataVencimento = EncodeDate(2024, 4, 5);
  parcela.Valor = 24.19;
  // Written by layout 1.1 only; a 1.0 note read back has no expense.
  TDespesaCollectionItem& d = *n.Despesa.New();
  d.nItemDesp = "1";
  d.xDesp = "Frete";
  d.dDesp = EncodeDate(2024, 3, 4);
  d.vDesp = 10;
  return n;
}

// Gerar writes the last note of the list and Ler adds the note it reads to the same list. After a
// Ler, Gerar would therefore write the note just read, unless the test adds another one first.
class InfiscDocumentoTest : public ProvedorDSFTest {
public:
  void SetUp() override { NovoInfisc(TVersaoNFSe::ve100); }
  void NovoInfisc(TVersaoNFSe versao) {
    // The version chooses the provider class as well: 1.1 has its own. Both have to change
    // together, so tests switch layout through this method.
    Novo(versao == TVersaoNFSe::ve101 ? TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderInfisc101)
                                      : TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderInfisc),
         3550308, "infisc-1.0", versao);
  }
  // The document of the last note.
  std::string Gerar() { return Notas().Items(Notas().Count() - 1)->GerarXML(); }
  // A new note read from the text.
  const TNFSe& Ler(const std::string& xml) {
    // The note read goes into the list next to the one written, and the reference returned points
    // to it there.
    TNotaFiscal& nota = *Notas().New();
    // A failed reading is recorded but does not stop the test, so the checks on the returned note
    // still run and may fail as well.
    EXPECT_TRUE(nota.LerXML(xml));
    return nota.NFSe();
  }
};

bool TemInfisc(const std::string& xml, const std::string& trecho) { return xml.find(trecho) != std::string::npos; }

// Each list must be found whole in its own version and not at all in the other, so an element that
// both versions write in the same form cannot be added to either list.
TEST_F(InfiscDocumentoTest, CadaVersaoEscreveOsSeusElementos) {
  const std::vector<std::string> de100 = {"<emit>", "<natOp>", "<cMunFG>3550308</cMunFG>", "<anulada>N</anulada>",
                                          "<vReemb>0.00</vReemb>", "<cobr><dup><nDup>1</nDup><dVenc>2024-04-05</dVenc>"
                                          "<vDup>24.19</vDup><bBol>2</bBol></dup></cobr>",
                                          "<Observacoes><xinf>Pedido 12</xinf></Observacoes>", "<Praca>Sao Paulo-SP</Praca>",
                                          "<vUnit>12.346</vUnit>", "<xRetLei10833-PIS-PASEP>Retencao PIS</xRetLei10833-PIS-PASEP>",
                                          "<Ret><xRetLei10833-PIS-PASEP>Retencao PIS</xRetLei10833-PIS-PASEP>"
                                          "<vRetLei10833-PIS-PASEP>0.50",
                                          // The issuer's telephone and registration in its address.
                                          "<xPais>Brasil</xPais><fone>1133334444</fone><IE>111222</IE></end></emit>"};
  const std::vector<std::string> de101 = {"<prest>", "<xEmail>p@exemplo.com.br</xEmail>", "<xSite>exemplo.com.br</xSite>",
                                          "<cancelada>N</cancelada>", "<canhoto>0</canhoto>", "<ambienteEmi>1</ambienteEmi>",
                                          "<formaEmi>2</formaEmi>", "<empreitadaGlobal>2</empreitadaGlobal>",
                                          "<cLCServ>02</cLCServ>", "<localTributacao>3550308</localTributacao>",
                                          "<localVerifResServ>1</localVerifResServ>", "<vUnit>12.3456</vUnit>",
                                          "<vBCPISPASEP>0.00</vBCPISPASEP>",
                                          "<despesas><despesa><nItemDesp>1</nItemDesp><xDesp>Frete</xDesp>"
                                          "<dDesp>2024-03-04</dDesp><vDesp>10.00</vDesp></despesa></despesas>",
                                          "<faturas><fat><nItem>1</nItem><nFat>1</nFat><dVenc>2024-04-05</dVenc>"
                                          "<vFat>24.19</vFat></fat></faturas>",
                                          "<vtLiqFaturas>24.19</vtLiqFaturas>", "<infAdicLT>3550308</infAdicLT>",
                                          "<infAdic>Pedido 12</infAdic><infAdicAT>0</infAdicAT>",
                                          "</end><fone>1133334444</fone><IE>111222</IE><regimeTrib>2</regimeTrib></prest>"};
  for (TVersaoNFSe versao : {TVersaoNFSe::ve100, TVersaoNFSe::ve101}) {
    const bool v101 = versao == TVersaoNFSe::ve101;
    SCOPED_TRACE(v101 ? "1.1" : "1.0");
    NovoInfisc(versao);
    NotaCompletaInfisc(Notas());
    const std::string xml = Gerar();
    // The version attribute is "1.00" in one layout and "1.1" in the other, with different numbers
    // of decimals.
    EXPECT_NE(xml.find(v101 ? "<NFS-e><infNFSe versao=\"1.1\"><Id><cNFS-e>7</cNFS-e>"
                            : "<NFS-e><infNFSe versao=\"1.00\"><Id><cNFS-e>7</cNFS-e>"),
              std::string::npos)
        << xml;
    for (const std::string& e : v101 ? de101 : de100) EXPECT_TRUE(TemInfisc(xml, e)) << e << "\n" << xml;
    // The other version's list, of which nothing may appear. The complete closing tag is part of
    // the entries, which keeps 12.346 and 12.3456 apart.
    for (const std::string& e : v101 ? de100 : de101) EXPECT_FALSE(TemInfisc(xml, e)) << e << "\n" << xml;
    EXPECT_TRUE(TemInfisc(xml, "<dEmi>2024-03-05</dEmi><hEmi>09:05</hEmi><tpNF>1</tpNF>"));
    // Compares two booleans: the element must be present in 1.1 and absent in 1.0.
    EXPECT_EQ(TemInfisc(xml, "<regimeTrib>"), v101) << xml;
    // Neither schema has a place or country of the service in Id.
    EXPECT_FALSE(TemInfisc(xml, "<cLocPrestacao>")) << xml;
    EXPECT_FALSE(TemInfisc(xml, "<cPaisPrestacao>")) << xml;
  }
}

// The key is checked twice, first from the static function with a bare note and then inside a
// generated document.
TEST_F(InfiscDocumentoTest, ChaveDeAcesso) {
  const struct {
    const char* UF;
    const char* Cnpj;
    // State 2, CNPJ 14, model 2, series 3, number 9 and cNFSe 9 make 39 characters. The CNPJ loses
    // its punctuation, the series "a" becomes "00A" and the numbers are filled with zeros on the
    // left. In the second row "-1" takes the two places of the state.
    std::string Chave;
  } casos[] = {
      {"SP", "11.222.333/0001-81", "35" "11222333000181" "01" "00A" "000000015" "000000007"},
      // A state outside the table (letter case counts): "-1", and the key is one longer.
      {"sp", "11222333000181", "-1" "11222333000181" "01" "00A" "000000015" "000000007"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.UF);
    TNFSe n;
    n.Prestador.Endereco.UF = caso.UF;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = caso.Cnpj;
    n.ModeloNFSe = "01";
    n.SeriePrestacao = "a";
    n.Numero = "15";
    n.cNFSe = 7;
    // Called on the class, with a note that holds only the fields the key uses, so no provider
    // takes part.
    EXPECT_EQ(TNFSeW_Infisc::ChaveAcessoInfisc(n), caso.Chave);
  }
  NotaCompletaInfisc(Notas()).SeriePrestacao = "a";
  const std::string xml = Gerar();
  EXPECT_TRUE(TemInfisc(xml, "<refNF>351122233300018101" "00A000000015000000007</refNF>")) << xml;
  // Writing the document also stores the key in the note, which the round trip later compares with
  // the one read.
  EXPECT_EQ(Notas().Items(0)->NFSe().refNF.size(), 39u);
}

// The count of digits and not the punctuation chooses the element: 11 digits give CPF, 14 give
// CNPJ, and an empty document gives an empty CNPJ.
TEST_F(InfiscDocumentoTest, DocumentoDoTomadorPelosDigitos) {
  const struct {
    const char* Documento;
    const char* Escrito;
  } casos[] = {
      {"12345678909", "<TomS><CPF>12345678909</CPF>"},
      {"123.456.789-09", "<TomS><CPF>12345678909</CPF>"},
      {"11.222.333/0001-81", "<TomS><CNPJ>11222333000181</CNPJ>"},
      {"", "<TomS><CNPJ></CNPJ>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Documento);
    // Called by hand to start each row with a fresh 1.0 provider.
    SetUp();
    NotaCompletaInfisc(Notas()).Tomador.IdentificacaoTomador.CpfCnpj = caso.Documento;
    const std::string xml = Gerar();
    EXPECT_TRUE(TemInfisc(xml, caso.Escrito)) << xml;
    // The punctuation does not come back: "123.456.789-09" is read as "12345678909", and an empty
    // document stays empty.
    EXPECT_EQ(Ler(xml).Tomador.IdentificacaoTomador.CpfCnpj, OnlyNumbers(caso.Documento));
  }
}

// Layout 1.1's regime (1.0 has none).
TEST_F(InfiscDocumentoTest, RegimeEscritoELido) {
  using R = TnfseRegimeEspecialTributacao;
  // Six regimes share three codes, so the way back is not the inverse of the way out. Lucro Real
  // is written as 3 and read as retNenhum; Estimativa is written as 1 and read as the Simples
  // Nacional.
  const struct {
    R Regime;
    const char* Codigo;
    R Lido;
  } casos[] = {
      {R::retNenhum, "3", R::retNenhum},
      {R::retLucroReal, "3", R::retNenhum},
      {R::retLucroPresumido, "3", R::retNenhum},
      {R::retMicroempresarioEmpresaPP, "2", R::retMicroempresarioEmpresaPP},
      {R::retSimplesNacional, "1", R::retSimplesNacional},
      {R::retEstimativa, "1", R::retSimplesNacional},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Codigo);
    // Only layout 1.1 has regimeTrib, so the fixture's default version would not do here.
    NovoInfisc(TVersaoNFSe::ve101);
    NotaCompletaInfisc(Notas()).RegimeEspecialTributacao = caso.Regime;
    const std::string xml = Gerar();
    EXPECT_TRUE(TemInfisc(xml, std::string("<regimeTrib>") + caso.Codigo + "</regimeTrib>")) << xml;
    EXPECT_EQ(Ler(xml).RegimeEspecialTributacao, caso.Lido);
  }
}

// 600 characters are cut into 250, 250 and 100; the reader joins the pieces with nothing between
// them.
TEST_F(InfiscDocumentoTest, InformacoesEmPedacosDe250) {
  NovoInfisc(TVersaoNFSe::ve101);
  std::string texto;
  // The alphabet repeats every 26 letters, which does not divide 250, so the second piece starts
  // with "q" and swapped or shifted pieces would show. There are no accents, breaks or semicolons
  // that the writer or reader would change.
  for (int i = 0; i < 600; ++i) texto += static_cast<char>('a' + i % 26);
  NotaCompletaInfisc(Notas()).OutrasInformacoes = texto;
  std::string xml = Gerar();
  std::vector<std::string> pedacos;
  // The closing bracket in the searched text keeps infAdicLT and infAdicAT out of the count. The 9
  // added below is the length of that opening tag.
  for (std::size_t p = xml.find("<infAdic>"); p != std::string::npos; p = xml.find("<infAdic>", p + 1))
    pedacos.push_back(xml.substr(p + 9, xml.find("</infAdic>", p) - p - 9));
  // The pieces are indexed right after this, so a wrong count has to end the test.
  ASSERT_EQ(pedacos.size(), 3u);
  EXPECT_EQ(pedacos[0].size(), 250u);
  EXPECT_EQ(pedacos[1].size(), 250u);
  EXPECT_EQ(pedacos[2].size(), 100u);
  EXPECT_EQ(pedacos[0] + pedacos[1] + pedacos[2], texto);
  EXPECT_EQ(Ler(xml).OutrasInformacoes, texto);
  // No text: no piece, the other two still.
  NotaCompletaInfisc(Notas()).OutrasInformacoes.clear();
  // Writes the note just added with its text cleared, which stands after the one Ler put in the
  // list.
  xml = Gerar();
  EXPECT_FALSE(TemInfisc(xml, "<infAdic>"));
  EXPECT_TRUE(TemInfisc(xml, "<infAdicLT>3550308</infAdicLT><infAdicAT>0</infAdicAT>")) << xml;
}

// Two rules of the ISS: a line with substitution states its base in a group of its own, and a zero
// ISS is written only for a Simples Nacional issuer.
TEST_F(InfiscDocumentoTest, ISSDasLinhas) {
  // A line with ISS-ST: its group, no base in the line, the base still in the totals.
  {
    TNFSe& n = NotaCompletaInfisc(Notas());
    // A value here is what brings the ISSST group. 12.5 is not 2 percent of 24.69, so the expected
    // 12.50 shows that the writer copies the value and does not work it out.
    n.Servico.ItemServico.Items(0)->ValorISSST = 12.5;
    n.Servico.ItemServico.Items(0)->AliqISSST = 2;
    const std::string xml = Gerar();
    // The text ends with vBCISS right after vServ, where a line without substitution has its base.
    // The line must not match it, while the totals checked below still hold the same base.
    EXPECT_FALSE(TemInfisc(xml, "<serv><cServ>07</cServ><xServ>Obra</xServ><uTrib>UN</uTrib><qTrib>2.00</qTrib>"
                                "<vUnit>12.346</vUnit><vServ>24.69</vServ><vBCISS>"))
        << xml;
    EXPECT_TRUE(TemInfisc(xml, "<ISSST><vBCST>24.69</vBCST><pISSST>2.00</pISSST><vISSST>12.50</vISSST></ISSST>"))
        << xml;
    EXPECT_TRUE(TemInfisc(xml, "<ISS><vBCISS>24.69</vBCISS><vISS>1.23</vISS></ISS>")) << xml;
  }
  // Zero ISS: stated by a Simples Nacional issuer, left out by any other.
  const struct {
    // Either sign is enough: the Simples Nacional regime without the option, or the option without
    // the regime. With neither, the zero values are left out.
    TnfseRegimeEspecialTributacao Regime;
    TnfseSimNao Optante;
    bool Escrito;
  } casos[] = {
      {TnfseRegimeEspecialTributacao::retSimplesNacional, TnfseSimNao::snNao, true},
      {TnfseRegimeEspecialTributacao::retNenhum, TnfseSimNao::snSim, true},
      {TnfseRegimeEspecialTributacao::retNenhum, TnfseSimNao::snNao, false},
  };
  for (const auto& caso : casos) {
    SetUp();
    TNFSe& n = NotaCompletaInfisc(Notas());
    n.RegimeEspecialTributacao = caso.Regime;
    n.OptanteSimplesNacional = caso.Optante;
    TItemServicoCollectionItem& it = *n.Servico.ItemServico.Items(0);
    // All three have to be zero; the base note has 24.69, 5 and 1.23, which would be written for
    // any issuer.
    it.BaseCalculo = it.Aliquota = it.ValorISS = 0;
    const std::string xml = Gerar();
    EXPECT_EQ(TemInfisc(xml, "<vBCISS>0.00</vBCISS><pISS>0.00</pISS><vISS>0.00</vISS>"), caso.Escrito) << xml;
  }
}

// The service list code is added to the description, giving 38 characters. The size raises an
// alert, but the text goes out uncut.
TEST_F(InfiscDocumentoTest, DescricaoLongaSoAlerta) {
  TNFSe& n = NotaCompletaInfisc(Notas());
  n.Servico.ItemServico.Items(0)->Descricao = "Consultoria tributaria";
  n.Servico.ItemServico.Items(0)->ItemListaServico = "17.01";
  const std::string xml = Gerar();
  EXPECT_TRUE(TemInfisc(xml, "<xServ>Consultoria tributaria (Class.: 17.01)</xServ>")) << xml;
  // The alerts belong to the note and are there only once Gerar has run.
  EXPECT_TRUE(TemInfisc(Notas().Items(0)->Alertas(), "Tamanho maior que o máximo permitido"))
      << Notas().Items(0)->Alertas();
}

// An NFS-e of layout 1.0 as the system returns it.
const char* const kNfse100Infisc =
    "<NFS-e><infNFSe versao=\"1.00\"><Id><cNFS-e>123</cNFS-e><natOp>Tributação no município</natOp><mod>01</mod>"
    "<serie>A</serie><nNFS-e>501</nNFS-e><dEmi>2023-07-14</dEmi><hEmi>09:05</hEmi><tpNF>1</tpNF>"
    "<cMunFG>4305108</cMunFG><refNF>43112223330001810100A000000501000000123</refNF><tpImp>1</tpImp>"
    "<tpEmis>N</tpEmis><anulada>S</anulada></Id><emit><CNPJ>11222333000181</CNPJ><xNome>Prestadora</xNome>"
    "<IM>123456</IM><end><xLgr>Rua A</xLgr><nro>1</nro><xBairro>Centro</xBairro><cMun>4305108</cMun><UF>RS</UF>"
    "<CEP>95010000</CEP><cPais>1058</cPais></end><fone>5433334444</fone><regimeTrib>3</regimeTrib></emit>"
    "<TomS><CPF>12345678909</CPF><xNome>Tomador</xNome></TomS>"
    "<det><nItem>1</nItem><serv><cServ>07</cServ><xServ>Obra</xServ><qTrib>1.5</qTrib><vUnit>10.125</vUnit>"
    "<vServ>15.19</vServ><pISS>5.00</pISS><vISS>0.76</vISS><vBCISS>15.19</vBCISS>"
    "<vRetLei10833-PIS-PASEP>0.00</vRetLei10833-PIS-PASEP><vRetPISPASEP>5.50</vRetPISPASEP>"
    "<vRetLei10833-COFINS>1.25</vRetLei10833-COFINS><vRetCOFINS>9.99</vRetCOFINS></serv></det>"
    "<det><nItem>2</nItem></det>"
    "<det><nItem>3</nItem><serv><cServ>08</cServ><xServ>Projeto</xServ></serv></det>"
    "<total><vServ>15.19</vServ><vtNF>15.19</vtNF><vtLiq>8.44</vtLiq><Ret><vRetPISPASEP>5.50</vRetPISPASEP>"
    "<vRetCOFINS>1.25</vRetCOFINS></Ret><ISS><vBCISS>15.19</vBCISS><vISS>0.76</vISS></ISS></total>"
    "<Observacoes><xinf>Linha 1;Linha 2</xinf></Observacoes></infNFSe></NFS-e>";

// An NFS-e of layout 1.1, the place of taxation in its second line only.
const char* const kNfse101Infisc =
    "<NFS-e><infNFSe versao=\"1.1\"><Id><cNFS-e>9</cNFS-e><mod>01</mod><serie>1</serie><nNFS-e>77</nNFS-e>"
    "<dEmi>2024-01-31</dEmi><hEmi>23:59</hEmi><cancelada>N</cancelada><ambienteEmi>2</ambienteEmi>"
    "<empreitadaGlobal>1</empreitadaGlobal></Id><prest><CNPJ>11222333000181</CNPJ><xNome>Prestadora</xNome>"
    "<xEmail>p@exemplo.com.br</xEmail><xSite>exemplo.com.br</xSite><regimeTrib>2</regimeTrib></prest>"
    "<TomS><CNPJ>99888777000166</CNPJ><ender><xLgr>Rua B</xLgr><cMun>3550308</cMun></ender></TomS>"
    "<det><nItem>1</nItem><serv><cServ>07</cServ><xServ>Obra</xServ><vUnit>1.2345</vUnit>"
    "<localTributacao>0</localTributacao></serv>"
    "<ISSST><vRedBCST>0.00</vRedBCST><vBCST>100.00</vBCST><pISSST>2.00</pISSST><vISSST>2.00</vISSST></ISSST></det>"
    "<det><nItem>2</nItem><serv><cServ>08</cServ><xServ>Projeto</xServ><localTributacao>4305108</localTributacao>"
    "<cNBS>123456789</cNBS></serv></det>"
    "<det><nItem>3</nItem><serv><cServ>09</cServ><localTributacao>3550308</localTributacao></serv></det>"
    "<despesas><despesa><nItemDesp>1</nItemDesp><xDesp>Frete</xDesp><dDesp>2024-01-30</dDesp><vDesp>10.00</vDesp>"
    "</despesa><despesa><nItemDesp>2</nItemDesp><xDesp>Estadia</xDesp><vDesp>5.50</vDesp></despesa></despesas>"
    "<total><vServ>100.00</vServ><ISS><vBCSTISS>100.00</vBCSTISS><vSTISS>2.00</vSTISS></ISS></total>"
    "<faturas><fat><nItem>1</nItem><nFat>1</nFat><dVenc>2024-02-29</dVenc><vFat>98.00</vFat></fat></faturas>"
    "<infAdicLT>4305108</infAdicLT><infAdic>Parte 1;</infAdic><infAdic>Parte 2</infAdic><infAdic>;Parte 3</infAdic>"
    "<infAdicAT>1</infAdicAT></infNFSe></NFS-e>";

// The sample has three det groups, the second with no serv, and amounts that appear in more than
// one place, which shows where the reader takes each value from.
TEST_F(InfiscDocumentoTest, LeituraDeUmaNFSe100) {
  const TNFSe& n = Ler(kNfse100Infisc);
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  // One element, cNFS-e, fills three fields: this number, the verification code and the document's
  // ID.
  EXPECT_EQ(n.cNFSe, 123);
  EXPECT_EQ(n.CodigoVerificacao, "123");
  EXPECT_EQ(n.infNFSe.ID, "123");
  EXPECT_EQ(n.Numero, "501");
  EXPECT_EQ(n.SeriePrestacao, "A");
  // The date comes from dEmi and the time from hEmi, which has no seconds. The competence below
  // takes the day alone.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2023-07-14 09:05:00");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", n.Competencia), "2023-07-14 00:00:00");
  // Layout 1.0 says this with anulada at S; layout 1.1 uses the element cancelada.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 4305108);  // from cMunFG
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Caxias do Sul");  // from the city's code
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);  // the line without serv adds none
  const TItemServicoCollectionItem& i = *n.Servico.ItemServico.Items(0);
  // The reader puts the service code before the text, parted by a dash.
  EXPECT_EQ(i.Descricao, "07 - Obra");
  EXPECT_DOUBLE_EQ(i.Quantidade, 1.5);
  EXPECT_DOUBLE_EQ(i.ValorUnitario, 10.125);
  EXPECT_DOUBLE_EQ(i.ValorPIS, 5.5);     // the law's element gave 0
  EXPECT_DOUBLE_EQ(i.ValorCOFINS, 1.25);  // the law's element wins when it gives a value
  // The third det of the document, now at index 1 because the second added no item.
  EXPECT_EQ(n.Servico.ItemServico.Items(1)->Descricao, "08 - Projeto");
  // 5.50 of PIS plus 1.25 of COFINS, as the Ret group of the totals states them.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 6.75);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 0.76);
  EXPECT_EQ(n.OutrasInformacoes, "Linha 1;Linha 2");  // the observation as it stands
}

// The place of taxation, the NBS code and the additional information are spread over several
// elements here, so these checks fix how the reader chooses or joins them.
TEST_F(InfiscDocumentoTest, LeituraDeUmaNFSe101) {
  const TNFSe& n = Ler(kNfse101Infisc);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  // ambienteEmi is 2 in the sample, read as not being production; the writer's test for 1.1
  // expects a 1 there.
  EXPECT_EQ(n.Producao, TnfseSimNao::snNao);
  EXPECT_EQ(n.EmpreitadaGlobal, TEmpreitadaGlobal::EgConstrucaoCivil);
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP);
  EXPECT_EQ(n.Prestador.Contato.xSite, "exemplo.com.br");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "99888777000166");
  // The address in the sample has only the street and the city code 3550308; the reader finds the
  // name and the state from that code.
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "São Paulo");
  EXPECT_EQ(n.Tomador.Endereco.UF, "SP");
  // The first line has 0, which does not count as a place, the second gives 4305108, and the
  // 3550308 of the third does not replace it.
  EXPECT_EQ(n.Servico.MunicipioIncidencia, 4305108);  // the first line that names one
  // Stated by the second line alone, yet kept on the service as a whole.
  EXPECT_EQ(n.Servico.CodigoNBS, "123456789");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 3);
  const TItemServicoCollectionItem& i = *n.Servico.ItemServico.Items(0);
  EXPECT_DOUBLE_EQ(i.ValorUnitario, 1.2345);
  EXPECT_DOUBLE_EQ(i.ValorISSST, 2);
  // The first line has no vBCISS, so its base is the 100.00 of vBCST in its ISSST group.
  EXPECT_DOUBLE_EQ(i.BaseCalculo, 100);
  // A substitution value in the totals, vSTISS at 2.00, is what marks the ISS as withheld and
  // gives the amount below.
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIssRetido, 2);
  // The expenses as the writer nests them, one item each.
  ASSERT_EQ(n.Despesa.Count(), 2);
  EXPECT_EQ(n.Despesa.Items(0)->xDesp, "Frete");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", n.Despesa.Items(0)->dDesp), "2024-01-30");
  // The second expense has no date in the sample, and its value is still read.
  EXPECT_DOUBLE_EQ(n.Despesa.Items(1)->vDesp, 5.5);
  // The fat group of faturas becomes an instalment, the same list that cobr fills in layout 1.0.
  ASSERT_EQ(n.CondicaoPagamento.Parcelas.Count(), 1);
  EXPECT_DOUBLE_EQ(n.CondicaoPagamento.Parcelas.Items(0)->Valor, 98);
  // The pieces join first, into "Parte 1;Parte 2;Parte 3", and only then do the semicolons become
  // breaks. One stands at the end of a piece and another at the start of one, and both count the
  // same.
  EXPECT_EQ(n.OutrasInformacoes, "Parte 1\r\nParte 2\r\nParte 3");
  EXPECT_EQ(n.infAdicAT, TnfseSimNao::snSim);
}

TEST_F(InfiscDocumentoTest, OutrasInformacoesDoInfAdicOuDaObservacao) {
  // The pieces of infAdic are joined and their marks become line breaks; without any, the
  // observation is the text, as it stands.
  const struct {
    const char* Nome;
    const char* Grupos;
    // With both groups present infAdic wins and the observation is dropped: "Parte;" and "2" join
    // into "Parte;2" and then break at the semicolon. Alone, the observation keeps its semicolon,
    // under either spelling of its element.
    const char* Texto;
  } casos[] = {
      {"só a observação", "<Observacoes><xinf>Obra 1;Etapa 2</xinf></Observacoes>", "Obra 1;Etapa 2"},
      {"observação como xInf", "<Observacoes><xInf>Obra;1</xInf></Observacoes>", "Obra;1"},
      {"os dois", "<Observacoes><xinf>Obra;1</xinf></Observacoes><infAdic>Parte;</infAdic><infAdic>2</infAdic>",
       "Parte\r\n2"},
      {"nenhum", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The smallest document for the purpose: one Id and the groups of the case, with no issuer,
    // taker or lines.
    const TNFSe& n = Ler(std::string("<NFS-e><infNFSe><Id><cNFS-e>1</cNFS-e></Id>") + caso.Grupos +
                         "</infNFSe></NFS-e>");
    EXPECT_EQ(n.OutrasInformacoes, caso.Texto);
  }
}

TEST_F(InfiscDocumentoTest, DocumentoUmNivelAbaixo) {
  // Held as a std::string because two of the documents below are built by adding text around it.
  const std::string documento = kNfse100Infisc;
  // The same document bare, inside a plain answer next to another element, and inside a root with
  // a namespace prefix. All three must read alike.
  for (const std::string& xml : {documento, "<resPedidoNFSe><sit>100</sit>" + documento + "</resPedidoNFSe>",
                                 "<x:envelope xmlns:x=\"urn:x\">" + documento + "</x:envelope>"}) {
    SCOPED_TRACE(xml.substr(0, 20));
    const TNFSe& n = Ler(xml);
    EXPECT_EQ(n.Numero, "501");
    EXPECT_EQ(n.Servico.ItemServico.Count(), 2);
  }
  // A despesas group that holds the fields itself is one expense.
  const TNFSe& n = Ler("<NFS-e><infNFSe><despesas><nItemDesp>1</nItemDesp><xDesp>Frete</xDesp></despesas></infNFSe></NFS-e>");
  // The sample puts nItemDesp and xDesp directly under despesas, without a despesa between them,
  // and this must give one expense and not none.
  ASSERT_EQ(n.Despesa.Count(), 1);
  EXPECT_EQ(n.Despesa.Items(0)->xDesp, "Frete");
}

// Where the two layouts differ in what they can carry, the expected value depends on v101; the
// other checks hold for both.
TEST_F(InfiscDocumentoTest, NotaEscritaELida) {
  for (TVersaoNFSe versao : {TVersaoNFSe::ve100, TVersaoNFSe::ve101}) {
    const bool v101 = versao == TVersaoNFSe::ve101;
    SCOPED_TRACE(v101 ? "1.1" : "1.0");
    NovoInfisc(versao);
    // The reference is used again after Ler has added a second note, so this test relies on the
    // list keeping its notes in place.
    TNFSe& escrita = NotaCompletaInfisc(Notas());
    // The writer turns the line break into a semicolon, and the layout decides whether the reader
    // turns it back.
    escrita.OutrasInformacoes = "Linha 1\r\nLinha 2";
    const std::string xml = Gerar();
    const TNFSe& n = Ler(xml);
    EXPECT_EQ(n.Numero, "15");
    EXPECT_EQ(n.cNFSe, 7);
    EXPECT_EQ(n.SeriePrestacao, "A");
    EXPECT_EQ(n.ModeloNFSe, "01");
    // The note had no key of its own; Gerar worked it out and stored it, so this comparison makes
    // sense only after the writing.
    EXPECT_EQ(n.refNF, escrita.refNF);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", n.DataEmissao), "2024-03-05 09:05");
    // 1.0 states no regime, which reads as the Simples Nacional.
    EXPECT_EQ(n.RegimeEspecialTributacao,
              v101 ? escrita.RegimeEspecialTributacao : TnfseRegimeEspecialTributacao::retSimplesNacional);
    EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
    EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoEstadual, "111222");
    EXPECT_EQ(n.Prestador.NomeFantasia, "Fantasia");
    // The writer takes the accents out of its texts.
    EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Sao Paulo");
    EXPECT_EQ(n.Prestador.Endereco.CodigoPais, 1058);
    EXPECT_EQ(n.Tomador.RazaoSocial, "Tomadora");
    EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Rio de Janeiro");
    EXPECT_EQ(n.Tomador.Contato.Email, "t@exemplo.com.br");
    EXPECT_EQ(n.Servico.MunicipioIncidencia, 3550308);
    ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
    const TItemServicoCollectionItem& i = *n.Servico.ItemServico.Items(0);
    EXPECT_EQ(i.CodServ, "07");
    // Layout 1.0 has no cLCServ, so the code is lost there and reads as empty.
    EXPECT_EQ(i.CodLCServ, v101 ? "02" : "");
    EXPECT_DOUBLE_EQ(i.Quantidade, 2);
    // The three decimals of 1.0 lose the last digit for good: 12.3456 comes back as 12.346. The
    // line's total is stated separately and is not affected.
    EXPECT_DOUBLE_EQ(i.ValorUnitario, v101 ? 12.3456 : 12.346);
    EXPECT_DOUBLE_EQ(i.ValorTotal, 24.69);
    EXPECT_DOUBLE_EQ(i.BaseCalculo, 24.69);
    EXPECT_DOUBLE_EQ(i.ValorISS, 1.23);
    EXPECT_DOUBLE_EQ(i.ValorPIS, 0.5);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 24.69);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 24.19);
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorPis, 0.5);
    // The base survives through the totals as well as through the line, since neither layout
    // leaves it out when there is no substitution.
    EXPECT_DOUBLE_EQ(n.Servico.Valores.BaseCalculo, 24.69);
    // 1.1 carries the text in infAdic, whose marks become line breaks again; 1.0 in the
    // observation, which is read as it stands.
    EXPECT_EQ(n.OutrasInformacoes, v101 ? "Linha 1\r\nLinha 2" : "Linha 1;Linha 2");
    EXPECT_EQ(n.infAdicAT, TnfseSimNao::snNao);
    // Both carry the instalments back (1.0 as cobr, 1.1 as faturas); 1.0 has no expenses.
    EXPECT_EQ(n.Despesa.Count(), v101 ? 1 : 0);
    // Stops here when the instalment is missing, as its date and value are read by index next.
    ASSERT_EQ(n.CondicaoPagamento.Parcelas.Count(), 1);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", n.CondicaoPagamento.Parcelas.Items(0)->DataVencimento), "2024-04-05");
    EXPECT_DOUBLE_EQ(n.CondicaoPagamento.Parcelas.Items(0)->Valor, 24.19);
    // The issuer's telephone, in its address in 1.0.
    EXPECT_EQ(n.Prestador.Contato.Telefone, "1133334444");
    // The expense and the site have no element in 1.0, so they can be checked only after a 1.1
    // round trip.
    if (v101) {
      EXPECT_EQ(n.Despesa.Items(0)->xDesp, "Frete");
      EXPECT_DOUBLE_EQ(n.Despesa.Items(0)->vDesp, 10);
      EXPECT_EQ(n.Prestador.Contato.xSite, "exemplo.com.br");
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
