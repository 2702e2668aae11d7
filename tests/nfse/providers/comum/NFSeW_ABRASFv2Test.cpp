/*
 * Checks the RPS that the ABRASF version 2 writer makes for layouts 2.01 to 2.04, and reads some
 * of it back with the reader of the same family. The fixture's Escrever creates a writer with a
 * provider's rows, gives it the fixture's version, applies a test's own changes, then returns the
 * text and keeps the alerts. The text is compared whole, searched for fragments or validated
 * against a schema inside a GerarNfseEnvio message. In the round trips the read note is written
 * again, so reader and writer check each other.
 */
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"

namespace tarvo::nfse::teste {

namespace {

// The family's default document of the whole note, version 2.02.
const char* const kRpsCompleto =
    "<Rps xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><InfDeclaracaoPrestacaoServico Id=\"Dec_1234A1\"><Rps>"
    "<IdentificacaoRps><Numero>1234</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    "<DataEmissao>2026-03-10</DataEmissao><Status>1</Status><RpsSubstituido><Numero>77</Numero><Serie>B</Serie>"
    "<Tipo>1</Tipo></RpsSubstituido></Rps><Competencia>2026-03-01</Competencia><Servico><Valores>"
    "<ValorServicos>1000.00</ValorServicos><ValorDeducoes>10.00</ValorDeducoes><ValorPis>6.50</ValorPis>"
    "<ValorCofins>30.00</ValorCofins><ValorInss>11.00</ValorInss><ValorIr>15.00</ValorIr><ValorCsll>10.00</ValorCsll>"
    "<OutrasRetencoes>2.00</OutrasRetencoes><ValorIss>50.00</ValorIss><Aliquota>5.0000</Aliquota>"
    "<DescontoIncondicionado>3.00</DescontoIncondicionado><DescontoCondicionado>4.00</DescontoCondicionado>"
    "</Valores><IssRetido>2</IssRetido><ResponsavelRetencao>1</ResponsavelRetencao>"
    "<ItemListaServico>17.01</ItemListaServico><CodigoCnae>6201500</CodigoCnae>"
    "<CodigoTributacaoMunicipio>170101</CodigoTributacaoMunicipio>"
    "<Discriminacao>Consultoria|Suporte &amp; manutencao</Discriminacao><CodigoMunicipio>3550308</CodigoMunicipio>"
    "<CodigoPais>1058</CodigoPais><ExigibilidadeISS>1</ExigibilidadeISS>"
    "<MunicipioIncidencia>3550308</MunicipioIncidencia><NumeroProcesso>PROC-9</NumeroProcesso></Servico>"
    "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
    "</Prestador><Tomador><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"
    "<InscricaoMunicipal>998877</InscricaoMunicipal></IdentificacaoTomador><RazaoSocial>Fulano de Tal</RazaoSocial>"
    "<Endereco><Endereco>Rua A</Endereco><Numero>10</Numero><Complemento>Sala 2</Complemento><Bairro>Centro</Bairro>"
    "<CodigoMunicipio>3550308</CodigoMunicipio><Uf>SP</Uf><Cep>01001000</Cep></Endereco><Contato>"
    "<Telefone>1199998888</Telefone><Email>fulano@example.com</Email></Contato></Tomador><Intermediario>"
    "<IdentificacaoIntermediario><CpfCnpj><Cnpj>06157250000116</Cnpj></CpfCnpj>"
    "<InscricaoMunicipal>5544</InscricaoMunicipal></IdentificacaoIntermediario>"
    "<RazaoSocial>Intermediario SA</RazaoSocial></Intermediario><ConstrucaoCivil><CodigoObra>OBRA1</CodigoObra>"
    "<Art>ART1</Art></ConstrucaoCivil><RegimeEspecialTributacao>1</RegimeEspecialTributacao>"
    "<OptanteSimplesNacional>1</OptanteSimplesNacional><IncentivoFiscal>2</IncentivoFiscal>"
    "</InfDeclaracaoPrestacaoServico></Rps>";

// gtest makes a new fixture for each test, so changes to provedor and versao do not reach the next
// test. Within a test they stay until set again.
class EscritorAbrasf2 : public ::testing::Test {
protected:
  // Settings arrive in a fixed order: the provider's rows at creation, then the version, then
  // ajustar. The rules of the version act later, while GerarXml runs, and can overrule what
  // ajustar has set; a row of SwitchesVersionsAndGroups depends on this.
  std::string Escrever(TNFSe& n, const std::function<void(TNFSeW_ABRASFv2&)>& ajustar = {},
                       std::span<const TAjusteAbrasf2> ajustes = {}) {
    auto w = TNFSeW_ABRASFv2::CriarComAjustes(provedor.get(), ajustes);
    w->NFSe = &n;
    w->VersaoNFSe = versao;
    if (ajustar) ajustar(*w);
    // True also when required values are missing; those end up in the alerts. A refused RPS number
    // throws instead, so such a note cannot go through this helper without ending the test.
    EXPECT_TRUE(w->GerarXml());
    // Replaced on every call. Check the alerts before writing a second note, even when the second
    // text is only needed for a comparison.
    alertas = w->ListaDeAlertas;
    return TrimRight(w->Document().Xml());
  }

  // The RPS as the unit emission of the 2.04 schema carries it. The schema is a copy whose NF-e
  // key, an integer of up to 44 digits, is the same digits as a pattern: libxml2 holds no
  // integer past 24 digits and refuses every real key.
  static std::string ErrosSchema204(const std::string& rps) {
    // Made on the first call and kept until the program ends. The folder has to be declared before
    // the path, because the lambda that gives the path writes into it.
    static const tarvo::teste::TTempFolder pasta;
    static const std::string xsd = [] {
      const std::string origem = tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04/");
      // The signature schema is copied under its own file name beside the changed one, so a
      // reference by that name also resolves in the temporary folder.
      pasta.Write("xmldsig-core-schema20020212.xsd",
                  tarvo::teste::ReadTestFile(origem + "xmldsig-core-schema20020212.xsd"));
      // Only the opening restriction tag and its totalDigits are exchanged; $1 puts back the start
      // of the type, and the closing tags stay as they were. If the pattern matches nothing,
      // regex_replace returns the text unchanged without an error.
      const std::string texto = std::regex_replace(
          tarvo::teste::ReadTestFile(origem + "nfse_v2-04.xsd"),
          std::regex("(<xsd:simpleType name=\"tsChaveAcessoNfe\">\\s*)<xsd:restriction "
                     "base=\"xsd:nonNegativeInteger\">\\s*<xsd:totalDigits value=\"44\" />"),
          "$1<xsd:restriction base=\"xsd:string\"><xsd:pattern value=\"[0-9]{1,44}\" />");
      return pasta.Write("nfse_v2-04.xsd", texto);
    }();
    // ErrosDeSchema gives an empty string for a valid document, so callers compare the result with
    // "" and print the text on failure.
    return ErrosDeSchema("<GerarNfseEnvio xmlns=\"" + std::string(kNamespaceAbrasf2) + "\">" + rps +
                             "</GerarNfseEnvio>",
                         xsd);
  }

  TProvedorAbrasf2 provedor;
  // Version 2.02 unless a test says otherwise. This is the writer's version; the one in the
  // provider's configuration is a separate setting, which the round trips change as well.
  TVersaoNFSe versao = TVersaoNFSe::ve202;
  std::vector<std::string> alertas;
};

// The same bytes in every time zone; the model keeps the Id of the inner Rps and gets the
// RPS date from the emission date.
TEST_F(EscritorAbrasf2, GoldenRpsFuso) {
  TNFSe n = NotaCompletaAbrasf2();
  EXPECT_EQ(Escrever(n), kRpsCompleto);
  EXPECT_TRUE(alertas.empty()) << Join(alertas, "\n");
  // The model gets the Id with the "Rps_" prefix, although the text shows only "Dec_1234A1", on
  // the declaration.
  EXPECT_EQ(n.InfID.ID, "Rps_1234A1");
  EXPECT_EQ(n.DataEmissaoRps, n.DataEmissao);
}

// The RPS numbers are digits in the layout (tsNumeroRps): a number of digits is written as it
// stands and the RPS validates; any other, of the RPS or of the one it replaces, is refused
// before anything is written, with the number in the message, never made into digits.
TEST_F(EscritorAbrasf2, RpsNumberOutsideTheLayoutIsRefused) {
  // The limits on both sides are here: 15 digits are written and 16 are refused. "0012" keeps its
  // zeros, and " 12" is refused rather than trimmed. The last row has a valid number of its own
  // and fails on the replaced one, with a different message.
  const struct {
    const char* Numero;
    const char* Substituido;
    const char* Recusa;  // nullptr: written
  } casos[] = {
      {"1234", "77", nullptr},
      {"0012", "77", nullptr},
      {"999999999999999", "77", nullptr},
      {"1.234", "77", "Número do RPS \"1.234\" inválido: o leiaute aceita só algarismos, até 15."},
      {"12A", "77", "Número do RPS \"12A\" inválido: o leiaute aceita só algarismos, até 15."},
      {" 12", "77", "Número do RPS \" 12\" inválido: o leiaute aceita só algarismos, até 15."},
      {"1234567890123456", "77",
       "Número do RPS \"1234567890123456\" inválido: o leiaute aceita só algarismos, até 15."},
      {"1234", "7-7", "Número do RPS substituído \"7-7\" inválido: o leiaute aceita só algarismos, até 15."},
  };
  versao = TVersaoNFSe::ve204;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("\"") + c.Numero + "\" \"" + c.Substituido + "\"");
    TNFSe n = NotaCompletaAbrasf2();
    n.IdentificacaoRps.Numero = c.Numero;
    n.RpsSubstituido.Numero = c.Substituido;
    // Builds the writer by hand instead of calling Escrever, because the refused rows throw and
    // the writer must still be at hand afterwards to look at its document.
    auto w = TNFSeW_ABRASFv2::CriarComAjustes(provedor.get(), AjustesSchema204());
    w->NFSe = &n;
    w->VersaoNFSe = versao;
    if (!c.Recusa) {
      // Fatal, since the checks below need the document.
      ASSERT_TRUE(w->GerarXml());
      const std::string rps = TrimRight(w->Document().Xml());
      EXPECT_NE(rps.find(std::string("<IdentificacaoRps><Numero>") + c.Numero + "</Numero>"), std::string::npos)
          << rps;
      EXPECT_EQ(ErrosSchema204(rps), "") << rps;
      continue;
    }
    // Another type of exception is not caught here and fails the test through gtest. The message
    // is compared whole, including the quoted number.
    try {
      w->GerarXml();
      ADD_FAILURE() << "written: " << w->Document().Xml();
    } catch (const EZUReNFSeException& e) {
      EXPECT_STREQ(e.what(), c.Recusa);
    }
    // The refusal comes before the document has a root, so no half-written RPS is left behind.
    EXPECT_EQ(w->Document().Root(), nullptr);
  }
}

// A whole note, the least one and a foreign taker, written by a 2.04 provider on the general
// schema (its differences given as rows), validate against that schema.
TEST_F(EscritorAbrasf2, NotesOfA204ProviderValidateAgainstTheSchema) {
  // Escrever copies this into the writer, so it has to be set before the first call.
  versao = TVersaoNFSe::ve204;
  TNFSe completa = NotaCompletaAbrasf2();
  const std::string rps = Escrever(completa, {}, AjustesSchema204());
  EXPECT_EQ(ErrosSchema204(rps), "");
  EXPECT_TRUE(alertas.empty()) << Join(alertas, "\n");
  // CodigoNbs has its place between the municipal code and the description; the fragment includes
  // both neighbours to fix that order.
  EXPECT_NE(rps.find("<CodigoTributacaoMunicipio>170101</CodigoTributacaoMunicipio><CodigoNbs>1150610</CodigoNbs>"
                     "<Discriminacao>"),
            std::string::npos);
  EXPECT_NE(rps.find("<RazaoSocial>Intermediario SA</RazaoSocial><CodigoMunicipio>3304557</CodigoMunicipio>"),
            std::string::npos);

  TNFSe minima = NotaMinimaAbrasf2();
  const std::string curto = Escrever(minima, {}, AjustesSchema204());
  EXPECT_EQ(ErrosSchema204(curto), "");
  EXPECT_TRUE(alertas.empty()) << Join(alertas, "\n");
  // The 2.04 rows rename the taker's group to TomadorServico, so its absence has to be checked
  // under that name.
  EXPECT_EQ(curto.find("<TomadorServico>"), std::string::npos);

  TNFSe exterior = NotaCompletaAbrasf2();
  // With document and registration both empty there is no IdentificacaoTomador, and NifTomador
  // becomes the first element of the group.
  exterior.Tomador.IdentificacaoTomador.CpfCnpj.clear();
  exterior.Tomador.IdentificacaoTomador.InscricaoMunicipal.clear();
  exterior.Tomador.IdentificacaoTomador.Nif = "DE-998877";
  // UF "EX" together with version 2.04 selects EnderecoExterior. Of the address it writes the
  // country and the street field, which goes out as the complete address; number, district and CEP
  // are left out.
  exterior.Tomador.Endereco.UF = "EX";
  exterior.Tomador.Endereco.Endereco = "Hauptstrasse 1, Berlin";
  exterior.Tomador.Endereco.CodigoPais = 2399;
  const std::string fora = Escrever(exterior, {}, AjustesSchema204());
  EXPECT_EQ(ErrosSchema204(fora), "");
  EXPECT_NE(fora.find("<TomadorServico><NifTomador>DE-998877</NifTomador><RazaoSocial>Fulano de Tal</RazaoSocial>"
                      "<EnderecoExterior><CodigoPais>2399</CodigoPais>"
                      "<EnderecoCompletoExterior>Hauptstrasse 1, Berlin</EnderecoCompletoExterior></EnderecoExterior>"),
            std::string::npos)
      << fora;
}

// Per version of the general schema: a note with every group that version has, written by the
// provider of that version, is valid against its schema, carries the version's own groups, and
// read back and written again says the same, canonically.
TEST_F(EscritorAbrasf2, EachVersionRoundTripsAgainstItsSchema) {
  // One row per layout version. Grupos holds whole fragments with their tags, whereas Ausentes
  // holds bare element names to which the loop adds the brackets.
  struct TVersao {
    TVersaoNFSe Versao;
    const char* Schema;
    std::vector<const char*> Grupos;  // the version's own elements, written for this note
    std::vector<const char*> Ausentes;  // elements of later versions, never written
  };
  const TVersao versoes[] = {
      {TVersaoNFSe::ve201, "abrasf-2.01/nfse_v2_01.xsd", {}, {"CodigoNbs", "ValTotTributos", "Evento", "Deducao"}},
      {TVersaoNFSe::ve202, "abrasf-2.02/nfse_v2_02.xsd", {}, {"CodigoNbs", "ValTotTributos", "Evento", "Deducao"}},
      {TVersaoNFSe::ve203, "abrasf-2.03/nfse_v203.xsd", {"<CodigoNbs>1150610</CodigoNbs>",
                                                          "<ValTotTributos>123.45</ValTotTributos>"},
       {"IdentifNaoExigibilidade", "Evento", "InformacoesComplementares", "Deducao"}},
      {TVersaoNFSe::ve204, "abrasf-2.04/nfse_v2-04.xsd",
       {"<CodigoNbs>1150610</CodigoNbs>", "<ValTotTributos>123.45</ValTotTributos>",
        "<IdentifNaoExigibilidade>77</IdentifNaoExigibilidade>",
        "<Evento><IdentificacaoEvento>EV1</IdentificacaoEvento><DescricaoEvento>Feira</DescricaoEvento></Evento>",
        "<InformacoesComplementares>Mais</InformacoesComplementares><Deducao><TipoDeducao>1</TipoDeducao>"
        "<IdentificacaoDocumentoDeducao><OutroDocumento><IdentificacaoDocumento>Recibo 12</IdentificacaoDocumento>"
        "</OutroDocumento></IdentificacaoDocumentoDeducao><DadosFornecedor><IdentificacaoFornecedor><CpfCnpj>"
        "<Cnpj>06157250000116</Cnpj></CpfCnpj></IdentificacaoFornecedor></DadosFornecedor>"
        "<DataEmissao>2026-02-20</DataEmissao><ValorDedutivel>40.00</ValorDedutivel>"
        "<ValorUtilizadoDeducao>10.00</ValorUtilizadoDeducao></Deducao></InfDeclaracaoPrestacaoServico>"},
       {}},
  };
  for (const TVersao& v : versoes) {
    SCOPED_TRACE(v.Schema);
    versao = v.Versao;
    // The provider's own version is set along with the fixture's, before the writer and the reader
    // are created from that provider.
    provedor.Provedor->ConfigGeral().Versao = v.Versao;
    const bool de204 = v.Versao == TVersaoNFSe::ve204;
    // The rows belong to the 2.04 provider. The other versions get an empty span and are written
    // with the family's own names.
    const std::span<const TAjusteAbrasf2> ajustes = de204 ? AjustesSchema204() : std::span<const TAjusteAbrasf2>();
    TNFSe n = NotaCompletaAbrasf2();
    // The same values go into the note for every version, also for layouts that have no element
    // for them. What is missing from the older texts is therefore left out by the version's rules
    // and not for want of data.
    n.Servico.Valores.ValorTotalTributos = 123.45;
    n.Servico.IdentifNaoExigibilidade = "77";
    n.Servico.Evento.idAtvEvt = "EV1";
    n.Servico.Evento.xNome = "Feira";
    n.InformacoesComplementares = "Mais";
    TDeducaoDeclaracaoCollectionItem& d = *n.DeducaoDeclaracao.New();
    d.TipoDeducao = 1;
    d.IdentificacaoDocumentoDeducao.IdentificacaoDocumento = "Recibo 12";
    d.DadosFornecedor.CpfCnpj = "06157250000116";
    d.DataEmissao = EncodeDate(2026, 2, 20);
    d.ValorDedutivel = 40;
    d.ValorUtilizadoDeducao = 10;
    const std::string rps = Escrever(n, {}, ajustes);
    // The RPS is no message by itself; it is wrapped in the unit emission, whose namespace comes
    // from the family's constant.
    const std::string mensagem =
        "<GerarNfseEnvio xmlns=\"" + std::string(kNamespaceAbrasf2) + "\">" + rps + "</GerarNfseEnvio>";
    EXPECT_EQ(ErrosDeSchema(mensagem, tarvo::teste::SharedPath("schemas/nfse/" + std::string(v.Schema))), "") << rps;
    for (const char* g : v.Grupos) EXPECT_NE(rps.find(g), std::string::npos) << g << "\n" << rps;
    // Finds an opening tag without attributes, since the name is closed by a bracket at once.
    for (const char* a : v.Ausentes) EXPECT_EQ(rps.find(std::string("<") + a + ">"), std::string::npos) << a;

    // The second note starts blank, so whatever the reader misses is also missing from the text
    // written from it.
    TNFSe lida;
    auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(provedor.get());
    r->NFSe = &lida;
    r->SetArquivo(rps);
    ASSERT_TRUE(r->LerXml());
    const std::string outra = Escrever(lida, {}, ajustes);
    // The comparison starts at the declaration, so the outer Rps element and its namespace are not
    // part of it.
    EXPECT_EQ(FormaCanonica(outra, "InfDeclaracaoPrestacaoServico"), FormaCanonica(rps, "InfDeclaracaoPrestacaoServico"))
        << outra;
  }
}

// The 2.04 deductions, every branch of each choice: each row's note, written, is valid against
// the schema, holds the row's Deducao group as it stands, and read back holds the same entries
// and writes the same RPS. A Cpf or Cnpj read stays the element it came in, whatever its length.
TEST_F(EscritorAbrasf2, DeductionsOf204RoundTripEveryBranchAgainstTheSchema) {
  // Deducao exists from 2.04 on. Writer and provider are both set to that version, as reading uses
  // the provider.
  versao = TVersaoNFSe::ve204;
  provedor.Provedor->ConfigGeral().Versao = versao;
  struct TCaso {
    const char* Nome;
    // Fills in what is special to the row: type, document and supplier. The loop adds the date and
    // the amounts, which are the same in all rows.
    std::function<void(TDeducaoDeclaracaoCollectionItem&)> Preencher;
    const char* Grupo;  // the whole Deducao element
  };
  // The common end of each expected group, joined to the row's Grupo when searching. Its date and
  // amounts repeat what the loop assigns, 40 and 12.5, so the two have to change together.
  const char* const fim =
      "<DataEmissao>2026-02-20</DataEmissao><ValorDedutivel>40.00</ValorDedutivel>"
      "<ValorUtilizadoDeducao>12.50</ValorUtilizadoDeducao></Deducao>";
  const TCaso casos[] = {
      {"a municipal NFS-e, a CPF supplier",
       [](TDeducaoDeclaracaoCollectionItem& d) {
         d.TipoDeducao = 2;
         d.DescricaoDeducao = "Mao de obra";
         // The three values go in as the generating city, the number and the verification code.
         d.IdentificacaoDocumentoDeducao.IdentificacaoNfse = {"3550308", "9876", "AB12CD"};
         // The dots and the dash are dropped, and the 11 digits that remain are written as a Cpf;
         // the 14 digits of the next row become a Cnpj.
         d.DadosFornecedor.CpfCnpj = "123.456.789-09";
       },
       "<Deducao><TipoDeducao>2</TipoDeducao><DescricaoDeducao>Mao de obra</DescricaoDeducao>"
       "<IdentificacaoDocumentoDeducao><IdentificacaoNfse><CodigoMunicipioGerador>3550308</CodigoMunicipioGerador>"
       "<NumeroNfse>9876</NumeroNfse><CodigoVerificacao>AB12CD</CodigoVerificacao></IdentificacaoNfse>"
       "</IdentificacaoDocumentoDeducao><DadosFornecedor><IdentificacaoFornecedor><CpfCnpj><Cpf>12345678909</Cpf>"
       "</CpfCnpj></IdentificacaoFornecedor></DadosFornecedor>"},
      {"an NF-e with its key, a CNPJ supplier",
       [](TDeducaoDeclaracaoCollectionItem& d) {
         d.TipoDeducao = 1;
         d.IdentificacaoDocumentoDeducao.IdentificacaoNfe = {"123456789", "SP",
                                                             "35260311222333000181550010001234561000123458"};
         d.DadosFornecedor.CpfCnpj = "11222333000181";
       },
       "<Deducao><TipoDeducao>1</TipoDeducao><IdentificacaoDocumentoDeducao><IdentificacaoNfe>"
       "<NumeroNfe>123456789</NumeroNfe><UfNfe>SP</UfNfe>"
       "<ChaveAcessoNfe>35260311222333000181550010001234561000123458</ChaveAcessoNfe></IdentificacaoNfe>"
       "</IdentificacaoDocumentoDeducao><DadosFornecedor><IdentificacaoFornecedor><CpfCnpj>"
       "<Cnpj>11222333000181</Cnpj></CpfCnpj></IdentificacaoFornecedor></DadosFornecedor>"},
      {"an NFS-e and an NF-e without their optional codes",
       [](TDeducaoDeclaracaoCollectionItem& d) {
         d.TipoDeducao = 3;
         // With an empty key the ChaveAcessoNfe element is left out altogether rather than written
         // empty.
         d.IdentificacaoDocumentoDeducao.IdentificacaoNfe = {"77", "RJ", ""};
         d.DadosFornecedor.CpfCnpj = "11222333000181";
       },
       "<Deducao><TipoDeducao>3</TipoDeducao><IdentificacaoDocumentoDeducao><IdentificacaoNfe>"
       "<NumeroNfe>77</NumeroNfe><UfNfe>RJ</UfNfe></IdentificacaoNfe></IdentificacaoDocumentoDeducao>"
       "<DadosFornecedor><IdentificacaoFornecedor><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
       "</IdentificacaoFornecedor></DadosFornecedor>"},
      {"another document, a supplier abroad with its tax number",
       [](TDeducaoDeclaracaoCollectionItem& d) {
         d.TipoDeducao = 99;
         // With neither of the two structured documents stated, the free text is written as
         // OutroDocumento.
         d.IdentificacaoDocumentoDeducao.IdentificacaoDocumento = "Invoice 2026/7";
         d.DadosFornecedor.NifFornecedor = "DE-998877";
         // A supplier with a country and no CpfCnpj is written as FornecedorExterior, where the
         // tax number comes before the country.
         d.DadosFornecedor.CodigoPais = 2399;
       },
       "<Deducao><TipoDeducao>99</TipoDeducao><IdentificacaoDocumentoDeducao><OutroDocumento>"
       "<IdentificacaoDocumento>Invoice 2026/7</IdentificacaoDocumento></OutroDocumento>"
       "</IdentificacaoDocumentoDeducao><DadosFornecedor><FornecedorExterior><NifFornecedor>DE-998877</NifFornecedor>"
       "<CodigoPais>2399</CodigoPais></FornecedorExterior></DadosFornecedor>"},
      {"a supplier abroad without a tax number, its country with four digits",
       [](TDeducaoDeclaracaoCollectionItem& d) {
         d.TipoDeducao = 5;
         d.IdentificacaoDocumentoDeducao.IdentificacaoDocumento = "Nota 1";
         // The number 132 is padded to the four digits 0132. The taker's country in the version 1
         // tests is not padded, so the two must not be mixed up. Without a tax number there is no
         // NifFornecedor.
         d.DadosFornecedor.CodigoPais = 132;
       },
       "<Deducao><TipoDeducao>5</TipoDeducao><IdentificacaoDocumentoDeducao><OutroDocumento>"
       "<IdentificacaoDocumento>Nota 1</IdentificacaoDocumento></OutroDocumento></IdentificacaoDocumentoDeducao>"
       "<DadosFornecedor><FornecedorExterior><CodigoPais>0132</CodigoPais></FornecedorExterior></DadosFornecedor>"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFSe n = NotaCompletaAbrasf2();
    TDeducaoDeclaracaoCollectionItem& d = *n.DeducaoDeclaracao.New();
    c.Preencher(d);
    d.DataEmissao = EncodeDate(2026, 2, 20);
    d.ValorDedutivel = 40;
    d.ValorUtilizadoDeducao = 12.5;
    const std::string rps = Escrever(n, {}, AjustesSchema204());
    EXPECT_TRUE(alertas.empty()) << Join(alertas, "\n");
    EXPECT_EQ(ErrosSchema204(rps), "") << rps;
    // The closing declaration tag is part of the fragment: Deducao has to be the last thing in the
    // declaration.
    EXPECT_NE(rps.find(std::string(c.Grupo) + fim + "</InfDeclaracaoPrestacaoServico>"), std::string::npos) << rps;

    TNFSe lida;
    auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(provedor.get());
    r->NFSe = &lida;
    r->SetArquivo(rps);
    ASSERT_TRUE(r->LerXml());
    // Fatal, because the next line takes the first entry of the list.
    ASSERT_EQ(lida.DeducaoDeclaracao.Count(), 1);
    const TDeducaoDeclaracaoCollectionItem& l = *lida.DeducaoDeclaracao.Items(0);
    EXPECT_EQ(l.TipoDeducao, d.TipoDeducao);
    EXPECT_EQ(l.DadosFornecedor.CodigoPais, d.DadosFornecedor.CodigoPais);
    EXPECT_EQ(l.DataEmissao, d.DataEmissao);
    EXPECT_EQ(l.ValorUtilizadoDeducao, 12.5);
    // Compared as plain text, which is stricter than the canonical comparison of the previous
    // test: even the order and the number formats have to come back the same.
    EXPECT_EQ(Escrever(lida, {}, AjustesSchema204()), rps);
  }

  // A number read in the element its length does not suggest is written back in that element.
  const std::pair<const char*, const char*> lidos[] = {{"Cpf", "11222333000181"}, {"Cnpj", "12345678909"}};
  // The pairs are crossed over: 14 digits in a Cpf element and 11 digits in a Cnpj element.
  for (const auto& [elemento, numero] : lidos) {
    SCOPED_TRACE(elemento);
    TNFSe n = NotaCompletaAbrasf2();
    TDeducaoDeclaracaoCollectionItem& d = *n.DeducaoDeclaracao.New();
    d.TipoDeducao = 1;
    d.IdentificacaoDocumentoDeducao.IdentificacaoDocumento = "Nota 1";
    d.DadosFornecedor.CpfCnpj = "06157250000116";
    d.DataEmissao = EncodeDate(2026, 2, 20);
    const std::string lido = std::string("<IdentificacaoFornecedor><CpfCnpj><") + elemento + ">" + numero + "</" +
                             elemento + ">";
    // The writer picks the element by the length of the number, so it cannot make such a text from
    // a model filled by hand. The text is written with an ordinary CNPJ and then edited.
    const std::string rps = StringReplace(Escrever(n, {}, AjustesSchema204()),
                                          "<IdentificacaoFornecedor><CpfCnpj><Cnpj>06157250000116</Cnpj>", lido);
    // Proves that the replacement took place. If the writer's text changed and nothing was
    // replaced, the rest would test an ordinary document.
    ASSERT_NE(rps.find(lido), std::string::npos);
    TNFSe lida;
    auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(provedor.get());
    r->NFSe = &lida;
    r->SetArquivo(rps);
    ASSERT_TRUE(r->LerXml());
    // The number alone would lead the writer to the other element, so the reader has to hand on
    // which element it came from.
    EXPECT_NE(Escrever(lida, {}, AjustesSchema204()).find(lido), std::string::npos);
  }
}

// A deduction is written only where the note documents one and the version has the group; an
// entry stating two branches of a choice writes the first, in the layout's order, and says so.
TEST_F(EscritorAbrasf2, DeductionsAreWrittenOnlyWhereStated) {
  versao = TVersaoNFSe::ve204;
  TNFSe sem = NotaCompletaAbrasf2();
  EXPECT_EQ(Escrever(sem, {}, AjustesSchema204()).find("<Deducao>"), std::string::npos);

  TNFSe duas = NotaCompletaAbrasf2();
  // Both entries start out valid, with one document and one supplier each. The second is given its
  // extra branches after the loop.
  for (const char* documento : {"Recibo 1", "Recibo 2"}) {
    TDeducaoDeclaracaoCollectionItem& d = *duas.DeducaoDeclaracao.New();
    d.TipoDeducao = 6;
    d.IdentificacaoDocumentoDeducao.IdentificacaoDocumento = documento;
    d.DadosFornecedor.CpfCnpj = "11222333000181";
    d.DataEmissao = EncodeDate(2026, 2, 20);
    d.ValorDedutivel = 1;
    d.ValorUtilizadoDeducao = 1;
  }
  TDeducaoDeclaracaoCollectionItem& ambos = *duas.DeducaoDeclaracao.Items(1);
  // The second entry now has "Recibo 2" as well as an NF-e, and a CNPJ as well as a country. NF-e
  // and CpfCnpj come first in their choices, so the free text and the foreign supplier are
  // dropped.
  ambos.IdentificacaoDocumentoDeducao.IdentificacaoNfe = {"55", "SP", ""};
  ambos.DadosFornecedor.CodigoPais = 2399;
  const std::string rps = Escrever(duas, {}, AjustesSchema204());
  EXPECT_EQ(ErrosSchema204(rps), "") << rps;
  EXPECT_NE(rps.find("<IdentificacaoDocumento>Recibo 1</IdentificacaoDocumento>"), std::string::npos);
  EXPECT_NE(rps.find("<IdentificacaoNfe><NumeroNfe>55</NumeroNfe>"), std::string::npos);
  // The second receipt is gone while the first entry keeps its own; the choice is made for each
  // entry separately.
  EXPECT_EQ(rps.find("Recibo 2"), std::string::npos);
  EXPECT_EQ(rps.find("<FornecedorExterior>"), std::string::npos);
  // One alert for each choice stated twice. Their texts count entries from one, so "Dedução 2" is
  // Items(1).
  ASSERT_EQ(alertas.size(), 2u) << Join(alertas, "\n");
  EXPECT_EQ(alertas[0], "Dedução 2: IdentificacaoDocumentoDeducao admite uma só das opções; escrita a primeira informada.");
  EXPECT_EQ(alertas[1], "Dedução 2: DadosFornecedor admite uma só das opções; escrita a primeira informada.");

  // The same note under 2.03 loses the whole group, although its entries are still in the model.
  versao = TVersaoNFSe::ve203;
  EXPECT_EQ(Escrever(duas).find("<Deducao>"), std::string::npos);
}

// Each row changes the note, the version or the writer and names a fragment that must, and
// one that must not, be in the RPS.
TEST_F(EscritorAbrasf2, SwitchesVersionsAndGroups) {
  // Each row names its version, as the same change can give different elements in different
  // layouts. The foreign taker shows this: no NIF in 2.02, a NIF with a plain address in 2.03, and
  // EnderecoExterior in 2.04.
  struct Caso {
    const char* nome;
    TVersaoNFSe versao;
    std::function<void(TNFSe&)> nota;
    std::function<void(TNFSeW_ABRASFv2&)> escritor;
    const char* contem;
    const char* naoContem;
  };
  // Shared by the rows with a foreign taker. The taker's CPF and registration stay in the note,
  // unlike in the schema test above.
  auto exterior = [](TNFSe& n) {
    n.Tomador.Endereco.UF = "EX";
    n.Tomador.IdentificacaoTomador.Nif = "NIF1";
    n.Tomador.Endereco.CodigoPais = 2399;
  };
  const auto V2 = TVersaoNFSe::ve202;
  const auto V3 = TVersaoNFSe::ve203;
  const auto V4 = TVersaoNFSe::ve204;
  // With DivAliq100 a rate of 2 is written 0.0200, and so is a rate of 0.02: a value that is
  // already a fraction is not divided again.
  const Caso casos[] = {
      {"no taker data", V2, [](TNFSe& n) { n.Tomador = TDadosTomador(); }, {}, "</Prestador><Intermediario>",
       "<Tomador"},
      {"taker with only a phone", V2,
       [](TNFSe& n) {
         n.Tomador = TDadosTomador();
         // One field is enough for the taker's group to be written. The forbidden fragment makes
         // sure that no empty name comes with it.
         n.Tomador.Contato.Telefone = "11 2222-3333";
       },
       {}, "<Tomador><Contato><Telefone>1122223333</Telefone></Contato></Tomador>", "<RazaoSocial></RazaoSocial>"},
      {"no RPS number: no inner Rps, the Id from the series", V2, [](TNFSe& n) { n.IdentificacaoRps.Numero.clear(); },
       {}, "<InfDeclaracaoPrestacaoServico Id=\"Dec_A1\"><Competencia>", "<Rps><Identificacao"},
      {"foreign taker with 2.04", V4, exterior, {},
       "<NifTomador>NIF1</NifTomador><RazaoSocial>Fulano de Tal</RazaoSocial><EnderecoExterior><CodigoPais>",
       "<Endereco><Endereco>"},
      {"foreign taker with 2.02: a plain address, no NIF", V2, exterior, {},
       "<RazaoSocial>Fulano de Tal</RazaoSocial><Endereco><Endereco>Rua A</Endereco>", "<NifTomador>"},
      {"foreign taker with 2.03: NIF, plain address", V3, exterior, {},
       "<NifTomador>NIF1</NifTomador><RazaoSocial>Fulano de Tal</RazaoSocial><Endereco>", "<EnderecoExterior>"},
      {"foreign taker without street with 2.04: no address at all", V4,
       [&](TNFSe& n) {
         exterior(n);
         // Without a street the foreign address is dropped as a whole. The forbidden text is the
         // bare word, so no element with Endereco in its name may appear anywhere in the RPS.
         n.Tomador.Endereco.Endereco.clear();
       },
       {}, "</RazaoSocial><Contato>", "Endereco"},
      {"a city abroad names its country", V2,
       [](TNFSe& n) {
         // UF is still SP, so here it is the city code 9999999 that brings in the country. The
         // next rows show that a Brazilian city leaves it out unless NrOcorrCodigoPaisTomador asks
         // for it.
         n.Tomador.Endereco.CodigoMunicipio = "9999999";
         n.Tomador.Endereco.CodigoPais = 2399;
       },
       {}, "<Uf>SP</Uf><CodigoPais>2399</CodigoPais><Cep>", "<CodigoPais>1058</CodigoPais></Servico>"},
      {"a Brazilian city names no country", V2, [](TNFSe& n) { n.Tomador.Endereco.CodigoPais = 1058; }, {},
       "<Uf>SP</Uf><Cep>", "<Uf>SP</Uf><CodigoPais>"},
      {"a Brazilian city with the country asked for", V2, [](TNFSe& n) { n.Tomador.Endereco.CodigoPais = 1058; },
       [](TNFSeW_ABRASFv2& w) { w.NrOcorrCodigoPaisTomador = 1; }, "<Uf>SP</Uf><CodigoPais>1058</CodigoPais><Cep>",
       "<Uf>SP</Uf><Cep>"},
      {"intermediary city from 2.03 on, empty when unknown", V3,
       [](TNFSe& n) { n.Intermediario.CodigoMunicipio.clear(); }, {},
       "<RazaoSocial>Intermediario SA</RazaoSocial><CodigoMunicipio></CodigoMunicipio></Intermediario>", "3304557"},
      {"a version rule wins over Configuracao", V2, {},
       [](TNFSeW_ABRASFv2& w) {
         // Set before GerarXml runs, and turned off again by the rules of 2.02, which act
         // afterwards. To change what a version writes, change its rules and not this field.
         w.NrOcorrCodigoMunicInterm = 1;
         w.GerarTagNifTomador = true;
       },
       "<RazaoSocial>Intermediario SA</RazaoSocial></Intermediario>", "3304557"},
      {"rate as a fraction", V2, [](TNFSe& n) { n.Servico.Valores.Aliquota = 2; },
       [](TNFSeW_ABRASFv2& w) { w.DivAliq100 = true; }, "<Aliquota>0.0200</Aliquota>", "<Aliquota>2.0000"},
      {"rate already a fraction", V2, [](TNFSe& n) { n.Servico.Valores.Aliquota = 0.02; },
       [](TNFSeW_ABRASFv2& w) { w.DivAliq100 = true; }, "<Aliquota>0.0200</Aliquota>", "<Aliquota>2.0000"},
      {"work code alone", V2, [](TNFSe& n) { n.ConstrucaoCivil.Art.clear(); }, {},
       "<ConstrucaoCivil><CodigoObra>OBRA1</CodigoObra></ConstrucaoCivil>", "<Art>"},
      {"ART alone", V2, [](TNFSe& n) { n.ConstrucaoCivil.CodigoObra.clear(); }, {},
       "<ConstrucaoCivil><Art>ART1</Art></ConstrucaoCivil>", "<CodigoObra>"},
      {"no service fields", V2, {}, [](TNFSeW_ABRASFv2& w) { w.GerarTagServicos = false; }, "</Valores></Servico>",
       "<IssRetido>"},
      {"Id on the inner Rps, the Id element", V2, {},
       [](TNFSeW_ABRASFv2& w) {
         // Two separate settings: the first puts the Id attribute on the inner Rps, the second
         // adds an Id element in front of it that repeats the declaration's Id.
         w.GerarIDRps = true;
         w.NrOcorrID = 1;
       },
       "<Id>Dec_1234A1</Id><Rps Id=\"Rps_1234A1\">", "<Rps><Ident"},
      {"no Id on the declaration, no namespace", V2, {},
       [](TNFSeW_ABRASFv2& w) {
         w.GerarIDDeclaracao = false;
         w.GerarNSRps = false;
       },
       "<Rps><InfDeclaracaoPrestacaoServico><Rps>", "xmlns"},
      {"other names for taker and intermediary", V2, {},
       [](TNFSeW_ABRASFv2& w) {
         w.TagTomador = "TomadorServico";
         w.TagIntermediario = "IntermediarioServico";
       },
       "</Prestador><TomadorServico><IdentificacaoTomador>", "<Intermediario>"},
      {"description and city in their second places", V2, {},
       [](TNFSeW_ABRASFv2& w) {
         // These fields have two places in the layout. -1 closes the first, 0 or 1 opens the
         // second, and the description then follows the municipal code.
         w.NrOcorrDiscriminacao_1 = -1;
         w.NrOcorrDiscriminacao_2 = 1;
         w.NrOcorrCodTribMun_1 = -1;
         w.NrOcorrCodTribMun_2 = 0;
         w.NrOcorrCodigoMunic_1 = -1;
         w.NrOcorrCodigoMunic_2 = 1;
       },
       "<CodigoCnae>6201500</CodigoCnae><CodigoTributacaoMunicipio>170101</CodigoTributacaoMunicipio><Discriminacao>",
       "</CodigoTributacaoMunicipio><CodigoMunicipio>"},
      {"federal rates and flags, other information, credentials", V2,
       [](TNFSe& n) {
         n.Servico.Valores.AliquotaPis = 0.65;
         n.Servico.Valores.RetidoPis = TnfseSimNao::snNao;
         n.OutrasInformacoes = "linha 1;linha 2";
       },
       [](TNFSeW_ABRASFv2& w) {
         // An occurrence of 0 or 1 brings the element in, four decimals for the rate and 2 for
         // "no" in the flag. The COFINS rate is not asked for and stays out.
         w.NrOcorrAliquotaPis = 0;
         w.NrOcorrRetidoPis = 1;
         w.NrOcorrOutrasInformacoes = 0;
         w.NrOcorrSenha = 1;
         w.Senha = "s3nha";
       },
       "<AliquotaPis>0.6500</AliquotaPis><RetidoPis>2</RetidoPis><ValorPis>6.50</ValorPis>", "<AliquotaCofins>"},
      {"tax burden as plain numbers", V2, [](TNFSe& n) { n.PercentualCargaTributaria = 13.45; },
       [](TNFSeW_ABRASFv2& w) { w.NrOcorrPercCargaTrib = 0; },
       "<IncentivoFiscal>2</IncentivoFiscal><PercentualCargaTributaria>13.45</PercentualCargaTributaria>",
       "<ValorCargaTributaria>"},
      {"special regime left out when none", V2,
       [](TNFSe& n) { n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum; }, {},
       "</ConstrucaoCivil><OptanteSimplesNacional>", "<RegimeEspecialTributacao>"},
      {"nature of the operation asked for", V2, [](TNFSe& n) { n.NaturezaOperacao = TnfseNaturezaOperacao::no51; },
       [](TNFSeW_ABRASFv2& w) { w.NrOcorrNaturezaOperacao = 0; },
       "</RegimeEspecialTributacao><NaturezaOperacao>51</NaturezaOperacao><OptanteSimplesNacional>", "<Id>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The version is kept in the fixture and therefore has to be set again in every row, before
    // Escrever copies it.
    versao = c.versao;
    TNFSe n = NotaCompletaAbrasf2();
    if (c.nota) c.nota(n);
    // No provider's rows are passed, so the fragments use the family's default names, such as
    // Tomador, except where a row sets others.
    const std::string rps = Escrever(n, c.escritor);
    EXPECT_NE(rps.find(c.contem), std::string::npos) << rps;
    EXPECT_EQ(rps.find(c.naoContem), std::string::npos) << rps;
  }
}

// A provider's rows are applied after Configuracao; a version rule table of its own replaces
// the family's.
TEST_F(EscritorAbrasf2, ProvidersDifferencesAreRows) {
  using L = TLeiauteAbrasf2;
  // A row pairs a pointer to a member of the writer or its layout with the new value, and the
  // values differ in type: text, bool, format and occurrence. The array is static, so the span
  // that Escrever takes refers to constant data.
  static constexpr TAjusteAbrasf2 ajustes[] = {
      {&L::TagTomador, "TomadorServico"}, {&L::GerarTagRps, false}, {&TNFSeWClass::FormatoCompetencia, TZUReTipoCampo::tcDatHor},
      {&TNFSeWClass::NrOcorrItemListaServico, -1}};
  TNFSe n = NotaCompletaAbrasf2();
  const std::string rps = Escrever(n, {}, ajustes);
  // One fragment shows two rows at work. Without the inner Rps, Competencia follows the
  // declaration tag directly, and the date-and-time format adds T00:00:00 to a date that has no
  // time.
  EXPECT_NE(rps.find("Id=\"Dec_1234A1\"><Competencia>2026-03-01T00:00:00</Competencia>"), std::string::npos) << rps;
  EXPECT_NE(rps.find("<TomadorServico>"), std::string::npos);
  EXPECT_EQ(rps.find("<ItemListaServico>"), std::string::npos);

  static constexpr TAjusteAbrasf2 semIntermediarioMunicipio[] = {{&L::NrOcorrCodigoMunicInterm, -1}};
  // This rule has no version (nullopt) and still takes effect under 2.04, where it suppresses the
  // intermediary's city.
  static constexpr TRegraVersaoAbrasf2 regras[] = {{std::nullopt, semIntermediarioMunicipio}};
  versao = TVersaoNFSe::ve204;
  TNFSe m = NotaCompletaAbrasf2();
  // The rules are replaced before GerarXml applies them. With the family's own rules, 2.04 would
  // write the city 3304557 here. The array is static and so outlives the writer.
  const std::string sem = Escrever(m, [](TNFSeW_ABRASFv2& w) { w.RegrasDeVersao = regras; });
  EXPECT_EQ(sem.find("3304557"), std::string::npos) << sem;
}

TEST_F(EscritorAbrasf2, MissingValuesAreAlertsAndValidationWritesNoFields) {
  TNFSe vazia;
  // The number is given because without one the inner Rps is not written at all, and then the
  // series and the issue date could not be reported as missing.
  vazia.IdentificacaoRps.Numero = "5";
  const std::string rps = Escrever(vazia);
  EXPECT_NE(rps.find("<Serie></Serie>"), std::string::npos) << rps;
  const std::string todos = Join(alertas, "\n");
  // The empty issuer document is reported as a Cpf here, whereas the version 1 writer reports it
  // as a Cnpj.
  for (const char* campo : {"ID:#2/Serie(Serie do RPS)", "ID:#4/DataEmissao(Data e Hora de Emissão)",
                            "ID:#34/Cpf(CPF)", "ID:#32/Discriminacao(Discriminação do Serviço)",
                            "ID:#33/CodigoMunicipio(Código IBGE do município)"}) {
    SCOPED_TRACE(campo);
    EXPECT_NE(todos.find(campo), std::string::npos) << todos;
  }

  TNFSe n = NotaCompletaAbrasf2();
  // The writer reports 2001 characters as longer than allowed. Nothing else in the complete note
  // gives an alert, so exactly one is expected below.
  n.Servico.Discriminacao = std::string(2001, 'x');
  // In this mode the fields are still checked, but their elements are not written. The groups, the
  // Ids and the namespace remain, which leaves the skeleton compared below.
  const std::string validado = Escrever(n, [](TNFSeW_ABRASFv2& w) { w.Opcoes().SomenteValidar = true; });
  EXPECT_EQ(validado,
            "<Rps xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><InfDeclaracaoPrestacaoServico Id=\"Dec_1234A1\"><Rps>"
            "<IdentificacaoRps></IdentificacaoRps><RpsSubstituido></RpsSubstituido></Rps><Servico><Valores></Valores>"
            "</Servico><Prestador><CpfCnpj></CpfCnpj></Prestador><Tomador><IdentificacaoTomador><CpfCnpj></CpfCnpj>"
            "</IdentificacaoTomador>"
            "<Endereco></Endereco><Contato></Contato></Tomador><Intermediario><IdentificacaoIntermediario>"
            "<CpfCnpj></CpfCnpj></IdentificacaoIntermediario></Intermediario><ConstrucaoCivil></ConstrucaoCivil>"
            "</InfDeclaracaoPrestacaoServico></Rps>");
  ASSERT_EQ(alertas.size(), 1u) << Join(alertas, "\n");
  EXPECT_NE(alertas[0].find("Tamanho maior que o máximo permitido"), std::string::npos) << alertas[0];
}

// A provider's small class adds its groups through the hooks, each in its place.
TEST_F(EscritorAbrasf2, HooksPlaceTheGroupsOfASubclass) {
  // Each hook returns a fixed empty element or text, so the result shows where the base class puts
  // it. The class does not override GerarXml: the base decides on the order and calls the hooks.
  class TEscritorComGrupos : public TNFSeW_ABRASFv2 {
  public:
    using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  protected:
    std::string ObterNameSpaceDeclaracao() override { return "urn:declaracao"; }
    TNoXml GerarListaServicos() override { return CreateElement("ListaServicos"); }
    // This hook returns several nodes. They come after the complete Servico group, as its
    // siblings, in the order of the list.
    TNosXml GerarServicos() override {
      TNosXml nos;
      nos.push_back(CreateElement("ServicoA"));
      nos.push_back(CreateElement("ServicoB"));
      return nos;
    }
    TNoXml GerarListaItensServico() override { return CreateElement("ListaItensServico"); }
    TNoXml GerarValoresServico() override { return CreateElement("ValoresServico"); }
    TNoXml GerarQuartos() override { return CreateElement("Quartos"); }
  };
  TNFSe n = NotaCompletaAbrasf2();
  // Made with Criar and no rows, as the subclass replaces behaviour and not settings.
  auto w = TNFSeWClass::Criar<TEscritorComGrupos>(provedor.get());
  w->NFSe = &n;
  w->GerarXml();
  const std::string rps = w->Document().Xml();
  // Each fragment includes the neighbours of the added element, so it fixes the place and not just
  // the presence. The namespace of the declaration is written before its Id.
  for (const char* trecho :
       {"<InfDeclaracaoPrestacaoServico xmlns=\"urn:declaracao\" Id=\"Dec_1234A1\">",
        "</Rps><ListaServicos></ListaServicos><Competencia>",
        "<NumeroProcesso>PROC-9</NumeroProcesso><ListaItensServico></ListaItensServico></Servico>"
        "<ServicoA></ServicoA><ServicoB></ServicoB><Prestador>",
        "<IncentivoFiscal>2</IncentivoFiscal><ValoresServico></ValoresServico><Quartos></Quartos>"
        "</InfDeclaracaoPrestacaoServico>"}) {
    SCOPED_TRACE(trecho);
    EXPECT_NE(rps.find(trecho), std::string::npos) << rps;
  }
}

// A provider whose code of the exigibility is no number cannot be written.
TEST(EscritorAbrasf2Conversores, ExigibilityCodeThatIsNoNumberRaises) {
  // A provider can turn the exigibility into its own code by overriding this conversion. Here the
  // code is a letter, while the writer needs a number.
  struct TProvedorCodigoTexto : TZUReNFSeXProvider {
    using TZUReNFSeXProvider::TZUReNFSeXProvider;
    std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS) override { return "E"; }
  };
  auto componente = TZUReDFe::Criar<TZUReNFSeX>();
  // Takes a plain pointer to the component, which is declared first and so destroyed last.
  TProvedorCodigoTexto provedor(componente.get());
  // The provider is made directly and not by the fixture, so its RPS namespace is set by hand.
  provedor.ConfigMsgDados().XmlRps.xmlns = kNamespaceAbrasf2;
  TNFSe n = NotaCompletaAbrasf2();
  auto w = TNFSeWClass::Criar<TNFSeW_ABRASFv2>(&provedor);
  w->NFSe = &n;
  // The complete note is otherwise one that can be written; the text "E" cannot be converted to a
  // number, and the error leaves GerarXml instead of becoming an alert.
  EXPECT_THROW(w->GerarXml(), EConvertError);
}

}  // namespace

}  // namespace tarvo::nfse::teste
