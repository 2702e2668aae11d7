// IPM's own layout as its writers write an RPS and its reader takes an RPS or an NFS-e back:
// the homologation and production documents, the groups the settings decide, and the round
// trips.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "nfse/providers/ipm/IPMTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using CProprio = TClasseProprio;

// Fixture shared by the tests below: a component built over a temporary folder writes notes to XML
// and reads XML back. A test starts on the component's default setup, which writes homologation
// documents, and calls Usar only when it needs another class, parameters, version or environment.
class NFSeIPMTest : public ::testing::Test {
protected:
  // Declared before C because C's initializer uses the folder. Members are destroyed in reverse
  // order, so the component goes away while the folder still exists.
  tarvo::teste::TTempFolder Pasta;
  // The URL points at the local machine; the tests here only write and read XML through C.
  std::unique_ptr<TComponenteIPM> C = NovoComponenteIPM(Pasta, "https://127.0.0.1:1/ipm");

  // Replaces the component, so settings made on the earlier one are lost. Call it before Escrever
  // or Ler, and take no reference into C across the call.
  void Usar(TClasseProvedorNFSe classe, const std::string& parametros = "", TVersaoNFSe versao = TVersaoNFSe::ve100,
            TZUReTipoAmbiente ambiente = TZUReTipoAmbiente::taHomologacao) {
    C = NovoComponenteIPM(Pasta, "https://127.0.0.1:1/ipm", classe, parametros, versao);
    // The environment is not an argument of NovoComponenteIPM, so it is set on the new component
    // before anything is written. It decides the identifier's prefix and the test mark.
    C->Configuracoes().WebServices().SetAmbiente(ambiente);
  }
  // The note is taken by non-const reference because writing can fill it in: the first test finds
  // InfID.ID set afterwards. Alerts come back separately from the result, so a note with alerts
  // can still be written successfully.
  std::string Escrever(TNFSe& n, std::string* Alertas = nullptr) {
    std::string xml, alertas;
    // A non-fatal check: on failure the test goes on and the caller compares whatever text was
    // left in xml.
    EXPECT_TRUE(C->P().GerarXml(n, xml, alertas));
    if (Alertas) *Alertas = alertas;
    // Trimming keeps outer whitespace from breaking the whole-document comparison; whitespace
    // inside the document still counts.
    return Trim(xml);
  }
  // Returns the note by value and, if asked, which kind of document the reader recognised. The
  // treated XML that LerXML also gives back is dropped, since no test here looks at it.
  TNFSe Ler(const std::string& xml, TtpXML* Tipo = nullptr) {
    TNFSe n;
    TtpXML tipo{};
    std::string tratado;
    EXPECT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
    if (Tipo) *Tipo = tipo;
    return n;
  }
};

TEST_F(NFSeIPMTest, RpsEmHomologacao) {
  TNFSe n = NotaIPM();
  std::string alertas;
  // The whole document is compared, so element order, empty elements and number formats all
  // matter. Amounts take a decimal comma and two places (1234,50), the rate takes four (2,0000),
  // dates are day first, and the city goes out as IPM's code 8055. The identifier joins the prefix
  // nfseh_, the number 15 and the series A into nfseh_15.A.
  EXPECT_EQ(Escrever(n, &alertas),
            "<nfse><identificador>nfseh_15.A</identificador><nfse_teste>1</nfse_teste>"
            "<rps><nro_recibo_provisorio>15</nro_recibo_provisorio><serie_recibo_provisorio>A</serie_recibo_provisorio>"
            "<data_emissao_recibo_provisorio>10/03/2026</data_emissao_recibo_provisorio>"
            "<hora_emissao_recibo_provisorio>14:05:09</hora_emissao_recibo_provisorio></rps>"
            "<nf><data_fato_gerador>01/03/2026</data_fato_gerador><valor_total>1234,50</valor_total>"
            "<valor_ir>0,00</valor_ir><valor_pis>6,50</valor_pis><observacao>Pedido 7 &amp; 8;Entrega</observacao></nf>"
            "<prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8055</cidade></prestador>"
            "<tomador><endereco_informado>1</endereco_informado><tipo>F</tipo><cpfcnpj>12345678909</cpfcnpj><ie></ie>"
            "<nome_razao_social>Tomador &amp; Cia</nome_razao_social><sobrenome_nome_fantasia></sobrenome_nome_fantasia>"
            "<logradouro>Rua Azambuja</logradouro><email>tomador@exemplo.com.br</email>"
            "<numero_residencia>10</numero_residencia><complemento></complemento><ponto_referencia></ponto_referencia>"
            "<bairro>Centro</bairro><cidade>8055</cidade><cep>88350000</cep><ddd_fone_comercial>47</ddd_fone_comercial>"
            "<fone_comercial>33330000</fone_comercial><ddd_fone_residencial></ddd_fone_residencial>"
            "<fone_residencial></fone_residencial><ddd_fax></ddd_fax><fone_fax></fone_fax></tomador>"
            "<itens><lista><tributa_municipio_prestador>1</tributa_municipio_prestador>"
            "<codigo_local_prestacao_servico>8055</codigo_local_prestacao_servico><unidade_codigo>1</unidade_codigo>"
            "<codigo_item_lista_servico>0706</codigo_item_lista_servico><descritivo>Consultoria;mensal</descritivo>"
            "<aliquota_item_lista_servico>2,0000</aliquota_item_lista_servico>"
            "<situacao_tributaria>0</situacao_tributaria><valor_tributavel>1234,50</valor_tributavel></lista></itens>"
            "</nfse>");
  // Set by GerarXml from the RPS number; the 1.01 layout also puts this 15 in the root's Id
  // attribute.
  EXPECT_EQ(n.InfID.ID, "15");
}

// What the environment, the version and the city's parameters change in the document.
TEST_F(NFSeIPMTest, GruposPelosAjustes) {
  // Each row starts from the same base note and states one variation. The recipient's type J shows
  // two separate causes: the person type says it is a company even though the document has 11
  // digits, or the document has 14 digits even though the type was left as it was. The rps group
  // appears only for a whole number other than zero, so both A1 and 0 drop it.
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    // City parameters as name:value. NaoGerarGrupoRps removes both the rps group and the
    // identifier. GerarTag:codigo_atividade adds the activity in 1.01 but has no effect in 1.00.
    const char* Parametros;
    TVersaoNFSe Versao;
    TZUReTipoAmbiente Ambiente;
    // A plain function pointer is enough since the lambdas capture nothing; null means the base
    // note is used unchanged.
    void (*Mudar)(TNFSe&);
    // Fragments that must appear. Many span neighbouring elements on purpose: finding the
    // identifier directly followed by <rps> also proves that nothing, such as the test mark,
    // stands between them.
    std::vector<std::string> Com;
    // Texts that must not appear. A bare name such as nfse_teste rules out the element in whatever
    // form, while a full element such as the CPF one leaves the issuer's own cpfcnpj allowed.
    std::vector<std::string> Sem;
  } casos[] = {
      {"produção", CProprio::TZUReNFSeProviderIPM, "", TVersaoNFSe::ve100, TZUReTipoAmbiente::taProducao, nullptr,
       {"<nfse><identificador>nfse_15.A</identificador><rps>"}, {"nfse_teste"}},
      {"sem o grupo rps", CProprio::TZUReNFSeProviderIPM, "NaoGerarGrupoRps:", TVersaoNFSe::ve100,
       TZUReTipoAmbiente::taHomologacao, nullptr, {"<nfse><nfse_teste>1</nfse_teste><nf>"}, {"identificador", "<rps>"}},
      {"RPS sem número inteiro", CProprio::TZUReNFSeProviderIPM, "", TVersaoNFSe::ve100, TZUReTipoAmbiente::taHomologacao,
       [](TNFSe& n) { n.IdentificacaoRps.Numero = "A1"; }, {"<nfse_teste>1</nfse_teste><nf>"}, {"<rps>"}},
      {"RPS zero", CProprio::TZUReNFSeProviderIPM, "", TVersaoNFSe::ve100, TZUReTipoAmbiente::taHomologacao,
       [](TNFSe& n) { n.IdentificacaoRps.Numero = "0"; }, {}, {"<rps>"}},
      {"pessoa jurídica do município com CPF", CProprio::TZUReNFSeProviderIPM, "", TVersaoNFSe::ve100,
       TZUReTipoAmbiente::taHomologacao,
       [](TNFSe& n) { n.Tomador.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio; }, {"<tipo>J</tipo>"}, {}},
      {"pessoa física com 14 dígitos", CProprio::TZUReNFSeProviderIPM, "", TVersaoNFSe::ve100, TZUReTipoAmbiente::taHomologacao,
       [](TNFSe& n) { n.Tomador.IdentificacaoTomador.CpfCnpj = "99888777000166"; }, {"<tipo>J</tipo>"}, {}},
      {"tomador estrangeiro", CProprio::TZUReNFSeProviderIPM, "", TVersaoNFSe::ve100, TZUReTipoAmbiente::taHomologacao,
       [](TNFSe& n) {
         // A foreign document turns the type into E and takes the place of cpfcnpj, although the
         // base note still holds a CPF. The surrounding spaces are there to show that the value is
         // trimmed to P-123.
         n.Tomador.IdentificacaoTomador.DocEstrangeiro = " P-123 ";
         n.Tomador.Endereco.UF = "Buenos Aires";
         n.Tomador.Endereco.xPais = "Argentina";
         // For a foreign recipient the city is written by name, where a Brazilian one gets a
         // numeric code.
         n.Tomador.Endereco.xMunicipio = "La Plata";
       },
       {"<tipo>E</tipo><identificador>P-123</identificador><estado>Buenos Aires</estado><pais>Argentina</pais>",
        "<cidade>La Plata</cidade>"},
       {"<cpfcnpj>12345678909</cpfcnpj>"}},
      {"1.01: identificador na raiz e forma de pagamento", CProprio::TZUReNFSeProviderIPM101, "", TVersaoNFSe::ve101,
       TZUReTipoAmbiente::taHomologacao,
       [](TNFSe& n) {
         // Payment in instalments is written as type 2 with its parcelas group. The row with the
         // activity leaves the condition alone and gets type 1 with no parcelas.
         n.CondicaoPagamento.Condicao = TnfseCondicaoPagamento::cpAPrazo;
         n.CondicaoPagamento.QtdParcela = 1;
         TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
         p.Parcela = "1";
         p.Valor = 1234.5;
         p.DataVencimento = EncodeDate(2026, 4, 10);
       },
       {"<nfse Id=\"15\"><identificador>nfseh_15.A</identificador>",
        "<forma_pagamento><tipo_pagamento>2</tipo_pagamento><parcelas><parcela><numero>1</numero><valor>1234,50</valor>"
        "<data_vencimento>10/04/2026</data_vencimento></parcela></parcelas></forma_pagamento>"},
       {"codigo_atividade"}},
      {"1.01 cancelada: sem forma de pagamento", CProprio::TZUReNFSeProviderIPM101, "", TVersaoNFSe::ve101,
       TZUReTipoAmbiente::taHomologacao,
       [](TNFSe& n) {
         // Cancelling puts the NFS-e number and situation C at the head of the nf group, and the
         // payment group, otherwise written in 1.01, disappears.
         n.SituacaoNfse = TStatusNFSe::snCancelado;
         n.Numero = "77";
       },
       {"<nf><numero>77</numero><situacao>C</situacao>"}, {"forma_pagamento"}},
      {"1.01 com a atividade pedida", CProprio::TZUReNFSeProviderIPM101, "GerarTag:codigo_atividade", TVersaoNFSe::ve101,
       TZUReTipoAmbiente::taHomologacao, [](TNFSe& n) { n.Servico.ItemServico.Items(0)->CodigoCnae = "6201-5/01"; },
       {"<codigo_atividade>6201501</codigo_atividade>", "<forma_pagamento><tipo_pagamento>1</tipo_pagamento></forma_pagamento>"},
       {"<parcelas>"}},
      {"1.00 não escreve a atividade", CProprio::TZUReNFSeProviderIPM, "GerarTag:codigo_atividade", TVersaoNFSe::ve100,
       TZUReTipoAmbiente::taHomologacao, [](TNFSe& n) { n.Servico.ItemServico.Items(0)->CodigoCnae = "6201501"; }, {},
       {"codigo_atividade", "forma_pagamento"}},
      {"imposto retido obrigatório na situação 3", CProprio::TZUReNFSeProviderIPM, "", TVersaoNFSe::ve100,
       TZUReTipoAmbiente::taHomologacao, [](TNFSe& n) { n.Servico.ItemServico.Items(0)->SituacaoTributaria = 3; },
       {"<situacao_tributaria>3</situacao_tributaria><valor_tributavel>1234,50</valor_tributavel><valor_issrf>0,00"
        "</valor_issrf>"},
       {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // A fresh component for each row, so parameters and environment from one case cannot reach the
    // next.
    Usar(caso.Classe, caso.Parametros, caso.Versao, caso.Ambiente);
    // The base note is rebuilt too, because both Mudar and the writing alter it.
    TNFSe n = NotaIPM();
    if (caso.Mudar) caso.Mudar(n);
    const std::string xml = Escrever(n);
    for (const std::string& t : caso.Com) EXPECT_NE(xml.find(t), std::string::npos) << t << "\n" << xml;
    for (const std::string& t : caso.Sem) EXPECT_EQ(xml.find(t), std::string::npos) << t << "\n" << xml;
  }
}

// Going over the item limit gives an alert, not a failure: Escrever still expects GerarXml to
// return true.
TEST_F(NFSeIPMTest, MuitasLinhas) {
  TNFSe n = NotaIPM();
  // The base note has one item, so ten copies make eleven, one more than the maximum of 10.
  for (int i = 0; i < 10; ++i) *n.Servico.ItemServico.New() = *n.Servico.ItemServico.Items(0);
  std::string alertas;
  Escrever(n, &alertas);
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos) << alertas;
}

// What the writer writes comes back, cities by their IBGE codes again.
TEST_F(NFSeIPMTest, IdaEVoltaDoRps) {
  TNFSe n = NotaIPM();
  TtpXML tipo{};
  const TNFSe lida = Ler(Escrever(n), &tipo);
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(lida.IdentificacaoRps.Serie, "A");
  // The date and time of the rps group come back in DataEmissao, not in DataEmissaoRps, hence the
  // crossed comparison.
  EXPECT_EQ(lida.DataEmissao, n.DataEmissaoRps);
  EXPECT_EQ(lida.Competencia, n.Competencia);
  EXPECT_EQ(lida.OutrasInformacoes, n.OutrasInformacoes);
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  // The document carries only 8055; the reader turns it into 4202909 and fills in the city's name
  // and state from it.
  EXPECT_EQ(lida.Prestador.Endereco.CodigoMunicipio, "4202909");
  EXPECT_EQ(lida.Prestador.Endereco.xMunicipio, "Brusque");
  EXPECT_EQ(lida.Prestador.Endereco.UF, "SC");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador & Cia");
  EXPECT_EQ(lida.Tomador.Endereco.CodigoMunicipio, "4202909");
  EXPECT_EQ(lida.Tomador.Contato.DDD, "47");
  // Fatal on purpose: the next line dereferences the first item.
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  const TItemServicoCollectionItem& i = *lida.Servico.ItemServico.Items(0);
  EXPECT_EQ(i.ItemListaServico, "0706");
  EXPECT_EQ(i.CodMunPrestacao, "4202909");
  EXPECT_EQ(i.TribMunPrestador, TnfseSimNao::snSim);
  // The writer puts a semicolon where the text breaks, and the reader turns it back into a line
  // break.
  EXPECT_EQ(i.Descricao, "Consultoria\r\nmensal");
  EXPECT_DOUBLE_EQ(i.Aliquota, 2);
  EXPECT_DOUBLE_EQ(i.ValorTributavel, 1234.5);
  // The document written has no ISS amount, so the reader works it out: 1234.50 at 2% is 24.69.
  EXPECT_DOUBLE_EQ(i.ValorISS, 24.69);
  const TValores& v = lida.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.ValorIss, 24.69);
  // Net value is 1234.50 less the PIS of 6.50, which gives 1228. The ISS of 24.69 is not taken off
  // here.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 1228);
  EXPECT_EQ(lida.Servico.CodigoMunicipio, "4202909");
  EXPECT_EQ(lida.Servico.MunicipioIncidencia, 4202909);
  EXPECT_EQ(lida.Servico.MunicipioPrestacaoServico, "Brusque/SC");
}

// IPM's own example RPS, read and written back in homologation, says what it stated: its yes as
// "S", its situation "00", its rate and amount as written, no unit, identifier or test mark it
// did not have. A value changed after the reading is written by the rule of an issued note.
TEST_F(NFSeIPMTest, ExemploDoSistemaLidoEEscrito) {
  const std::string exemplo =
      tarvo::teste::ReadTestFile(tarvo::teste::SharedPath("fixtures/nfse-outside/ipm/exemplo_emissao.xml"));
  const struct {
    const char* Nome;
    // Runs between reading and writing, so a row shows which stated texts survive and which give
    // way to newly formatted values.
    std::function<void(TNFSe&)> Alterar;
    std::vector<std::pair<std::string, std::string>> Elementos;  // element, text ("-": absent)
  } casos[] = {
      {"como lido",
       [](TNFSe&) {},
       {{"tributa_municipio_prestador", "S"},
        {"situacao_tributaria", "00"},
        {"aliquota_item_lista_servico", "3,00"},
        {"valor_tributavel", "100"},
        {"valor_total", "100,00"},
        {"valor_desconto", "0,00"},
        {"unidade_codigo", "-"},
        {"identificador", "-"},
        {"nfse_teste", "-"}}},
      {"alterado depois",
       [](TNFSe& n) {
         // Once changed, a field loses its stated form: the yes written as S becomes 0 for no, and
         // the rate gets four decimals, 2,0000 instead of 3,00. The unit, absent before, appears
         // as 2.
         TItemServicoCollectionItem& i = *n.Servico.ItemServico.Items(0);
         i.TribMunPrestador = TnfseSimNao::snNao;
         i.TipoUnidade = TUnidade::tuQtde;
         i.Aliquota = 2;
         // Giving the note a number and series brings in the identifier nfseh_16.B and the test
         // mark, both absent when the note is written as read.
         n.IdentificacaoRps.Numero = "16";
         n.IdentificacaoRps.Serie = "B";
       },
       {{"tributa_municipio_prestador", "0"},
        {"aliquota_item_lista_servico", "2,0000"},
        {"unidade_codigo", "2"},
        {"identificador", "nfseh_16.B"},
        {"nfse_teste", "1"}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Read again for each row, so the changes of one do not show in another.
    TNFSe n = Ler(exemplo);
    caso.Alterar(n);
    const std::string xml = Escrever(n);
    for (const auto& [elemento, texto] : caso.Elementos) {
      SCOPED_TRACE(elemento);
      // The search leaves out the closing bracket, so an element with attributes would also count
      // as present.
      if (texto == "-")
        EXPECT_EQ(xml.find("<" + elemento), std::string::npos) << xml;
      else
        EXPECT_NE(xml.find("<" + elemento + ">" + texto + "</" + elemento + ">"), std::string::npos) << xml;
    }
  }
}

// An issued note as the system answers it: the NFS-e's number, series, date and code, the time
// with its zone cut off, the items given as item, an HTML page after it left out.
TEST_F(NFSeIPMTest, NfseDeUmaResposta) {
  const std::string nfse =
      "<retorno><nfse><nf><numero_nfse>2994</numero_nfse><serie_nfse>1</serie_nfse><data_nfse>01/08/2019</data_nfse>"
      "<hora_nfse>10:20:30-03:00</hora_nfse><cod_verificador_autenticidade>0182910023252403"
      "</cod_verificador_autenticidade><link_nfse>http://x/?a=1&amp;amp;b=2</link_nfse>"
      "<situacao_codigo_nfse>1</situacao_codigo_nfse><valor_total>100,00</valor_total></nf>"
      "<itens><item><codigo_item_lista_servico>706</codigo_item_lista_servico><aliquota_item_lista_servico>3,00"
      "</aliquota_item_lista_servico><valor_tributavel>100</valor_tributavel></item></itens></nfse>"
      "<codigo_html>&lt;html&gt;</codigo_html></retorno>";
  TtpXML tipo{};
  const TNFSe lida = Ler(nfse, &tipo);
  // The same reader tells an issued note from an RPS, though both use nfse as the element around
  // the groups.
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(lida.Numero, "2994");
  EXPECT_EQ(lida.SeriePrestacao, "1");
  // The offset is dropped without shifting the clock: 10:20:30-03:00 stays 10:20:30.
  EXPECT_EQ(lida.DataEmissao, EncodeDateTime(2019, 8, 1, 10, 20, 30));
  EXPECT_EQ(lida.CodigoVerificacao, "0182910023252403");
  // The link is escaped twice in the answer, so one XML decoding would still leave &amp; in it;
  // the reader ends with a plain ampersand.
  EXPECT_EQ(lida.Link, "http://x/?a=1&b=2");
  EXPECT_EQ(lida.SituacaoNfse, TStatusNFSe::snNormal);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  // The answer gives 706 and the reader pads it to four digits, the form the writer uses.
  EXPECT_EQ(lida.Servico.ItemServico.Items(0)->ItemListaServico, "0706");
  // Worked out from the item, as the answer states no ISS: 100 at 3% is 3.
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorIss, 3);
}

}  // namespace
}  // namespace tarvo::nfse::teste
