/*
 * Checks the RPS text that the ABRASF version 1 writer makes from a note. Nota builds a filled
 * model, and the fixture's Escrever creates a fresh writer for it, applies a test's changes, runs
 * GerarXml and returns the text, leaving the alerts in the fixture. The text is compared whole
 * with kRps, validated against the schema inside a batch, or searched for fragments after a single
 * change. The alerts belong to the latest Escrever call, so a test has to look at them before it
 * writes again.
 */
#include "nfse/providers/comum/NFSeW_ABRASFv1.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/NFSeTestSupport.h"

namespace tarvo::nfse::teste {

namespace {

// Several values carry separators that the expected text lacks: "1.234" becomes 1234, "6201-5/00"
// becomes 6201500, and the tax numbers, CEP and phone lose theirs. The service code goes the other
// way, from "1701" to 17.01. A change here must be carried over to kRps.
TNFSe Nota() {
  TNFSe n;
  n.IdentificacaoRps.Numero = "1.234";
  n.IdentificacaoRps.Serie = "A1";
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no51;
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresaMunicipal;
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.IncentivadorCultural = TnfseSimNao::snNao;
  n.StatusRps = TStatusRPS::srNormal;
  TValores& v = n.Servico.Valores;
  v.ValorServicos = 1000;
  v.ValorPis = 6.5;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  v.ValorIss = 50;
  v.BaseCalculo = 1000;
  v.Aliquota = 5;
  // Net value is 1000 less the PIS of 6.50. The ISS of 50, which is 5% of the base, is not taken
  // off because IssRetido says it is not withheld.
  v.ValorLiquidoNfse = 993.5;
  n.Servico.ItemListaServico = "1701";
  n.Servico.CodigoCnae = "6201-5/00";
  n.Servico.Discriminacao = "Consultoria;Suporte";
  n.Servico.CodigoMunicipio = "3550308";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.RazaoSocial = "Fulano de Tal";
  t.Endereco.Endereco = "Rua A";
  t.Endereco.Numero = "10";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "3550308";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "01001-000";
  t.Contato.Telefone = "(11) 9999-8888";
  t.Contato.Email = "fulano@example.com";
  n.Intermediario.RazaoSocial = "Intermediario SA";
  n.Intermediario.Identificacao.CpfCnpj = "11222333000181";
  n.ConstrucaoCivil.CodigoObra = "OBRA1";
  n.ConstrucaoCivil.Art = "ART1";
  return n;
}

// The complete expected text, so element order counts as much as content. Amounts have two
// decimals and the rate four, and amounts that Nota leaves unset, such as deductions, have no
// element. The issuer's Cnpj stands directly in Prestador, while the taker's number is wrapped in
// CpfCnpj.
const char* const kRps =
    "<Rps xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\"><InfRps id=\"Rps_1234A1\">"
    "<IdentificacaoRps><Numero>1234</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    "<DataEmissao>2026-03-10T14:05:09</DataEmissao><NaturezaOperacao>51</NaturezaOperacao>"
    "<RegimeEspecialTributacao>1</RegimeEspecialTributacao><OptanteSimplesNacional>1</OptanteSimplesNacional>"
    "<IncentivadorCultural>2</IncentivadorCultural><Status>1</Status>"
    "<Servico><Valores><ValorServicos>1000.00</ValorServicos><ValorPis>6.50</ValorPis><IssRetido>2</IssRetido>"
    "<ValorIss>50.00</ValorIss><BaseCalculo>1000.00</BaseCalculo><Aliquota>5.0000</Aliquota>"
    "<ValorLiquidoNfse>993.50</ValorLiquidoNfse></Valores><ItemListaServico>17.01</ItemListaServico>"
    "<CodigoCnae>6201500</CodigoCnae><Discriminacao>Consultoria|Suporte</Discriminacao>"
    "<CodigoMunicipio>3550308</CodigoMunicipio></Servico>"
    "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>"
    "<Tomador><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj></IdentificacaoTomador>"
    "<RazaoSocial>Fulano de Tal</RazaoSocial><Endereco><Endereco>Rua A</Endereco><Numero>10</Numero>"
    "<Bairro>Centro</Bairro><CodigoMunicipio>3550308</CodigoMunicipio><Uf>SP</Uf><Cep>01001000</Cep></Endereco>"
    "<Contato><Telefone>1199998888</Telefone><Email>fulano@example.com</Email></Contato></Tomador>"
    "<IntermediarioServico><RazaoSocial>Intermediario SA</RazaoSocial><CpfCnpj><Cnpj>11222333000181</Cnpj>"
    "</CpfCnpj></IntermediarioServico>"
    "<ContrucaoCivil><CodigoObra>OBRA1</CodigoObra><Art>ART1</Art></ContrucaoCivil></InfRps></Rps>";

class EscritorAbrasf1 : public ::testing::Test {
protected:
  // The writer puts this text where the note has a semicolon: "Consultoria;Suporte" is written as
  // "Consultoria|Suporte". It is set before any writer is created.
  EscritorAbrasf1() { provedor->ConfigGeral().QuebradeLinha = "|"; }

  // The note is taken by non-const reference because writing changes it: the Id that was made is
  // stored in its InfID. The writer holds a pointer to the note, and ajustar runs after creation
  // and before GerarXml, so its settings are in place when the text is made.
  std::string Escrever(TNFSe& n, const std::function<void(TNFSeW_ABRASFv1&)>& ajustar = {}) {
    auto w = TNFSeWClass::Criar<TNFSeW_ABRASFv1>(provedor.get());
    w->NFSe = &n;
    // An empty std::function tests as false here; calling it would throw std::bad_function_call.
    if (ajustar) ajustar(*w);
    // GerarXml returns true even for a note that lacks required values. Those are reported through
    // the list of alerts, not through the result.
    EXPECT_TRUE(w->GerarXml());
    alertas = w->ListaDeAlertas;
    return TrimRight(w->Document().Xml());
  }

  // The RPS as the family's batch carries it.
  static std::string Lote(const std::string& rps) {
    // QuantidadeRps is fixed at 1, so the text passed in must be exactly one Rps element.
    return "<EnviarLoteRpsEnvio xmlns=\"" + std::string(kNamespaceAbrasf1) +
           "\"><LoteRps id=\"Lote_1\"><NumeroLote>1</NumeroLote><Cnpj>11222333000181</Cnpj>"
           "<InscricaoMunicipal>12345</InscricaoMunicipal><QuantidadeRps>1</QuantidadeRps><ListaRps>" +
           rps + "</ListaRps></LoteRps></EnviarLoteRpsEnvio>";
  }

  TProvedorDeTeste provedor;
  std::vector<std::string> alertas;
};

// The same bytes in every time zone.
TEST_F(EscritorAbrasf1, GoldenRpsFuso) {
  TNFSe n = Nota();
  EXPECT_EQ(Escrever(n), kRps);
  EXPECT_TRUE(alertas.empty()) << Join(alertas, "\n");
  // The Id joins "Rps_", the number without its dot and the series.
  EXPECT_EQ(n.InfID.ID, "Rps_1234A1");
}

// The general 1.00 schema names the civil-construction group "ContrucaoCivil", and so does the
// writer unless a provider mends the name.
TEST_F(EscritorAbrasf1, BatchValidatesAgainstTheSchema) {
  const std::string xsd = tarvo::teste::SharedPath("schemas/nfse/abrasf-1.00/nfse.xsd");
  TNFSe n = Nota();
  // Validates the batch with the writer's default group names; the next check renames the
  // construction group and looks for its tag only.
  EXPECT_EQ(ErrosDeSchema(Lote(Escrever(n)), xsd), "");
  EXPECT_NE(Escrever(n, [](TNFSeW_ABRASFv1& w) { w.TagConstrucaoCivil = "ConstrucaoCivil"; }).find("<ConstrucaoCivil>"),
            std::string::npos);
  // A work known by its ART alone keeps it; the code the layout requires is an alert.
  n.ConstrucaoCivil.CodigoObra.clear();
  EXPECT_NE(Escrever(n).find("<Art>ART1</Art></ContrucaoCivil>"), std::string::npos);

  // The least note: a number, a series, a date, a nature, the service's code, text and city, and
  // the issuer's CNPJ. Everything else keeps the defaults of the model and still has to satisfy
  // the schema.
  TNFSe minima;
  minima.IdentificacaoRps.Numero = "1";
  minima.IdentificacaoRps.Serie = "U";
  minima.DataEmissao = EncodeDateTime(2026, 1, 2, 3, 4, 5);
  minima.NaturezaOperacao = TnfseNaturezaOperacao::no52;
  minima.Servico.ItemListaServico = "101";
  minima.Servico.Discriminacao = "Servico";
  minima.Servico.CodigoMunicipio = "3550308";
  minima.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  const std::string rps = Escrever(minima);
  EXPECT_EQ(ErrosDeSchema(Lote(rps), xsd), "");
  EXPECT_EQ(rps.find("<Tomador>"), std::string::npos);
  // With no values set, Valores still holds a service value of 0.00 and IssRetido 2, and nothing
  // else.
  EXPECT_NE(rps.find("<ValorServicos>0.00</ValorServicos><IssRetido>2</IssRetido></Valores>"), std::string::npos)
      << rps;
}

// Each row changes the note or the writer and names a fragment that must, and one that must
// not, be in the RPS.
TEST_F(EscritorAbrasf1, ElementsAndTheirRules) {
  struct Caso {
    const char* nome;
    std::function<void(TNFSe&)> nota;
    std::function<void(TNFSeW_ABRASFv1&)> escritor;
    // Both fragments are passed to std::string::find as C strings, so each row has to give both;
    // neither may be null.
    const char* contem;
    const char* naoContem;
  };
  auto semTomador = [](TNFSe& n) { n.Tomador = TDadosTomador(); };
  // The rate rows fix two points: with DivAliq100 a rate of 0.05 is written 0.0500 and not divided
  // again, and without it 0.5 is written 0.5000, not scaled up to 50. An empty function in a row
  // means that side is left as it is.
  const Caso casos[] = {
      {"no tomador data", semTomador, {}, "</Prestador><IntermediarioServico>", "<Tomador"},
      {"RPS number with separators, series with blanks", [](TNFSe& n) { n.IdentificacaoRps.Serie = " A1 "; }, {},
       "<Numero>1234</Numero><Serie>A1</Serie>", "<Serie> "},
      {"empty tomador asked for", semTomador, [](TNFSeW_ABRASFv1& w) { w.GerarTagTomadorMesmoVazia = true; },
       "</Prestador><Tomador></Tomador>", "<IdentificacaoTomador>"},
      {"only a municipal registration",
       [](TNFSe& n) {
         n.Tomador = TDadosTomador();
         n.Tomador.IdentificacaoTomador.InscricaoMunicipal = "998877";
       },
       {},
       "<Tomador><IdentificacaoTomador><InscricaoMunicipal>998877</InscricaoMunicipal></IdentificacaoTomador>"
       "</Tomador>",
       "<CpfCnpj><Cpf>"},
      {"address with only a complement",
       [](TNFSe& n) {
         n.Tomador.Endereco = TEndereco();
         // A complement by itself is not enough for an address, so the contact follows the name
         // directly.
         n.Tomador.Endereco.Complemento = "Sala 1";
       },
       {}, "</RazaoSocial><Contato>", "<Endereco><"},
      {"foreign tomador",
       [](TNFSe& n) {
         n.Tomador.Endereco.CodigoMunicipio = "9999999";
         n.Tomador.Endereco.UF = "EX";
         // The country goes out as 1058, without being padded to five digits.
         n.Tomador.Endereco.CodigoPais = 1058;
       },
       {}, "<Uf>EX</Uf><CodigoPais>1058</CodigoPais><Cep>", "<CodigoPais>01058"},
      {"Brazilian city has no country", {}, {}, "<Uf>SP</Uf><Cep>", "<CodigoPais>"},
      {"no special regime even when asked",
       [](TNFSe& n) { n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum; },
       [](TNFSeW_ABRASFv1& w) { w.NrOcorrRegimeEspecialTributacao = 1; }, "</NaturezaOperacao><OptanteSimplesNacional>",
       "<RegimeEspecialTributacao>"},
      {"withheld ISS moved behind the net value", [](TNFSe& n) { n.Servico.Valores.ValorIssRetido = 7; },
       [](TNFSeW_ABRASFv1& w) {
         // -1 takes the element out of its first place and 0 lets it in at the second. Both are
         // set together, otherwise the element would have no place or two.
         w.NrOcorrValorISSRetido_1 = -1;
         w.NrOcorrValorISSRetido_2 = 0;
       },
       "<ValorLiquidoNfse>993.50</ValorLiquidoNfse><ValorIssRetido>7.00</ValorIssRetido>",
       "<ValorIss>50.00</ValorIss><ValorIssRetido>"},
      {"replaced RPS", [](TNFSe& n) { n.RpsSubstituido.Numero = "77"; n.RpsSubstituido.Serie = "B"; }, {},
       "<Status>1</Status><RpsSubstituido><Numero>77</Numero><Serie>B</Serie><Tipo>1</Tipo></RpsSubstituido>"
       "<Servico>",
       "<OutrasInformacoes>"},
      {"replaced RPS without number", [](TNFSe& n) { n.RpsSubstituido.Serie = "B"; }, {}, "<Status>1</Status><Servico>",
       "<RpsSubstituido>"},
      {"no Id attribute", {}, [](TNFSeW_ABRASFv1&) {}, "<InfRps id=", "Id="},
      {"rate as a fraction", [](TNFSe& n) { n.Servico.Valores.Aliquota = 0.05; },
       [](TNFSeW_ABRASFv1& w) { w.DivAliq100 = true; }, "<Aliquota>0.0500</Aliquota>", "<Aliquota>5"},
      {"small rate of a percentage layout", [](TNFSe& n) { n.Servico.Valores.Aliquota = 0.5; }, {},
       "<Aliquota>0.5000</Aliquota>", "<Aliquota>50"},
      {"other information asked for", [](TNFSe& n) { n.OutrasInformacoes = "linha 1;linha 2"; },
       [](TNFSeW_ABRASFv1& w) { w.NrOcorrOutrasInformacoes = 0; },
       "<Status>1</Status><OutrasInformacoes>linha 1|linha 2</OutrasInformacoes>", "linha 1;"},
      {"issuer by CPF", [](TNFSe& n) { n.Prestador.IdentificacaoPrestador.CpfCnpj = "123.456.789-09"; }, {},
       "<Prestador><Cpf>12345678909</Cpf>", "<Prestador><Cnpj>"},
      {"consolidated items",
       [](TNFSe& n) {
         // Two items of 10 give a service value of 20.00 in place of the 1000 from Nota, and the
         // note's own code 17.01 gives way too.
         for (const char* d : {"A", "B"}) {
           TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
           i.Descricao = d;
           i.ItemListaServico = "0107";
           i.ValorTotal = 10;
           i.Aliquota = 2;
         }
       },
       [](TNFSeW_ABRASFv1& w) { w.FormatoDiscriminacao = TFormatoDiscriminacao::fdConsolidado; },
       "<ValorServicos>20.00</ValorServicos>", "<ItemListaServico>17.01"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Every row starts from a new note, so no change carries over to the next one.
    TNFSe n = Nota();
    if (c.nota) c.nota(n);
    const std::string rps = Escrever(n, c.escritor);
    EXPECT_NE(rps.find(c.contem), std::string::npos) << rps;
    EXPECT_EQ(rps.find(c.naoContem), std::string::npos) << rps;
  }
}

TEST_F(EscritorAbrasf1, WithoutIdentifierOrNamespace) {
  // Both settings are emptied before Escrever creates the writer. With no prefix and no namespace,
  // neither Rps nor InfRps gets an attribute.
  provedor->ConfigGeral().Identificador.clear();
  provedor->ConfigMsgDados().XmlRps.xmlns.clear();
  TNFSe n = Nota();
  const std::string rps = Escrever(n);
  // With position 0, rfind can match only at the start, so this asks whether the text begins with
  // the fragment.
  EXPECT_EQ(rps.rfind("<Rps><InfRps><IdentificacaoRps>", 0), 0u) << rps;
}

TEST_F(EscritorAbrasf1, MissingRequiredValuesAreAlerts) {
  TNFSe n;
  const std::string rps = Escrever(n);
  EXPECT_NE(rps.find("<Numero></Numero>"), std::string::npos);
  const std::string todos = Join(alertas, "\n");
  // An alert names its field as layout number, tag and description. The empty issuer document is
  // reported as a Cnpj.
  for (const char* campo : {"ID:#1/Numero(Numero do RPS)", "ID:#34/Cnpj(CNPJ(MF))", "ID:#32/Discriminacao"}) {
    SCOPED_TRACE(campo);
    EXPECT_NE(todos.find(campo), std::string::npos) << todos;
  }
  // The alert text also holds the path to the field, written as bare tags without attributes.
  EXPECT_NE(todos.find("<Rps><InfRps><IdentificacaoRps>"), std::string::npos) << todos;
}

}  // namespace

}  // namespace tarvo::nfse::teste
