// EL's own layout as its writer writes an RPS and its reader takes an RPS or an NFS-e back: the
// document of a full note, the rules of its Id, place, rates and codes, and the round trips.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/providers/el/ELTestSupport.h"
#include "nfse/providers/el/NFSeW_EL.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

// Writes and reads through the component's provider instead of calling the writer and reader
// directly, so the configuration and its parameters take part in the result. Nothing in these
// tests sends a request.
class NFSeELTest : public ::testing::Test {
protected:
  tarvo::teste::TTempFolder Pasta;
  // Declared after Pasta because its initializer uses the folder; members are built in this order
  // and destroyed in the reverse one. The address is a loopback one that these tests never call.
  std::unique_ptr<TComponenteEL> C = NovoComponenteEL(Pasta, "https://127.0.0.1:1/el");

  // Takes the note by non-const reference because writing changes it: the Id that goes into the
  // document is also stored in n.InfID.ID. A failed generation is recorded as a test failure, and
  // the text obtained so far is still returned.
  std::string Escrever(TNFSe& n, std::string* Alertas = nullptr) {
    std::string xml, alertas;
    EXPECT_TRUE(C->P().GerarXml(n, xml, alertas));
    if (Alertas) *Alertas = alertas;
    return xml;
  }
  // Returns a fresh note filled from the text. Tipo tells whether the text was recognised as an
  // RPS or as an NFS-e, and is passed just by the tests that check it.
  TNFSe Ler(const std::string& xml, TtpXML* Tipo = nullptr) {
    TNFSe n;
    TtpXML tipo{};
    std::string tratado;
    EXPECT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
    if (Tipo) *Tipo = tipo;
    return n;
  }
  // The text of the first element of that local name in the document.
  static std::string Valor(const std::string& xml, const std::string& nome) {
    return ExtrairConteudoTag(xml, nome, false, false, true);
  }
};

// Compares the whole document, so the order of the elements counts as much as their values. Masks
// are gone from the CNPJ, CPF, CEP and telephone, line breaks became semicolons, and the taker has
// no LogradouroTipo or Telefone because the note leaves them empty. LocalPrestacao is 2 because
// the service's city is the provider's own, 2903201.
TEST_F(NFSeELTest, RpsDeUmaNotaCompleta) {
  TNFSe n = NotaEL();
  std::string alertas;
  const std::string xml = Escrever(n, &alertas);
  EXPECT_EQ(Trim(xml),
            "<Rps><Id>0000000000012A1</Id><LocalPrestacao>2</LocalPrestacao><IssRetido>1</IssRetido>"
            "<DataEmissao>2026-03-10T14:05:09</DataEmissao>"
            "<IdentificacaoRps><Numero>12</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
            "<DadosPrestador><IdentificacaoPrestador><CpfCnpj>11222333000181</CpfCnpj><IndicacaoCpfCnpj>2"
            "</IndicacaoCpfCnpj><InscricaoMunicipal>123456</InscricaoMunicipal></IdentificacaoPrestador>"
            "<RazaoSocial>Prestadora &amp; Filhos Ltda</RazaoSocial><NomeFantasia>Prestadora</NomeFantasia>"
            "<IncentivadorCultural>2</IncentivadorCultural><OptanteSimplesNacional>2</OptanteSimplesNacional>"
            "<NaturezaOperacao>1</NaturezaOperacao><RegimeEspecialTributacao>2</RegimeEspecialTributacao>"
            "<Endereco><LogradouroTipo>Rua</LogradouroTipo><Logradouro>das Flores</Logradouro>"
            "<LogradouroNumero>100</LogradouroNumero><Bairro>Centro</Bairro><CodigoMunicipio>2903201"
            "</CodigoMunicipio><Municipio>Barreiras</Municipio><Uf>BA</Uf><Cep>47800000</Cep></Endereco>"
            "<Contato><Telefone>7736110000</Telefone><Email>contato@prestadora.com.br</Email></Contato>"
            "</DadosPrestador>"
            "<DadosTomador><IdentificacaoTomador><CpfCnpj>12345678909</CpfCnpj><IndicacaoCpfCnpj>1"
            "</IndicacaoCpfCnpj></IdentificacaoTomador><RazaoSocial>Tomador da Silva</RazaoSocial>"
            "<Endereco><Logradouro>Avenida Brasil</Logradouro><LogradouroNumero>5</LogradouroNumero>"
            "<LogradouroComplemento>Apto 3</LogradouroComplemento><Bairro>Jardim</Bairro><CodigoMunicipio>"
            "2903201</CodigoMunicipio><Municipio>Barreiras</Municipio><Uf>BA</Uf><Cep>47801000</Cep></Endereco>"
            "<Contato><Email>tomador@exemplo.com.br</Email></Contato></DadosTomador>"
            "<Servicos><Servico><CodigoCnae>6201501</CodigoCnae><CodigoServico116>01.07</CodigoServico116>"
            "<CodigoServicoMunicipal>0107</CodigoServicoMunicipal><Quantidade>2.00</Quantidade><Unidade>UN"
            "</Unidade><Descricao>Suporte técnico;mensal</Descricao><Aliquota>0.0500</Aliquota><ValorServico>"
            "250.0000</ValorServico><ValorIssqn>25.0000</ValorIssqn></Servico></Servicos>"
            "<Valores><ValorServicos>500.0000</ValorServicos><ValorPis>3.2500</ValorPis><ValorIss>25.0000"
            "</ValorIss><ValorOutrasRetencoes>1.5000</ValorOutrasRetencoes><ValorLiquidoNfse>495.2500"
            "</ValorLiquidoNfse></Valores>"
            "<Observacao>Pedido 77;Entrega em março</Observacao><Status>1</Status>"
            "<CodigoMunicipioPrestacao>2903201</CodigoMunicipioPrestacao></Rps>");
  EXPECT_EQ(alertas, "");
  // The writer leaves in the note the same Id it put in the document.
  EXPECT_EQ(n.InfID.ID, "0000000000012A1");
}

// The Id has fifteen characters: the digits of the number, then the series. A short number is
// filled with zeros on the left, and letters in it are dropped, so RPS-12 gives the same Id as 12.
// A long number loses its leading digits: AB12 leaves room for eleven, so 1234567890123 becomes
// 34567890123.
TEST_F(NFSeELTest, IdDoRps) {
  const struct {
    const char* Numero;
    const char* Serie;
    const char* Id;
  } casos[] = {
      {"12", "A1", "0000000000012A1"},
      {"RPS-12", "A1", "0000000000012A1"},
      {"123456789012345", "", "123456789012345"},
      {"1234567890123", "AB12", "34567890123AB12"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Numero);
    EXPECT_EQ(TNFSeW_EL::GerarIdRps(caso.Numero, caso.Serie), caso.Id);
  }
}

// Where the service is rendered, the ISS withheld, the regime and the taker's document.
TEST_F(NFSeELTest, CodigosDoRps) {
  const struct {
    const char* Nome;
    // A plain function pointer is enough here, since the lambdas in the table capture nothing.
    void (*Mudar)(TNFSe&);
    const char* Elemento;
    const char* Esperado;
    // Whether the writer must report an alert. Of these cases just the substitution does: it has
    // no code in the layout, so the element's text is empty and the alert tells why. A missing
    // regime and Simples Nacional are both written as 0, without an alert.
    bool Alerta;
  } casos[] = {
      {"serviço em outro município", [](TNFSe& n) { n.Servico.CodigoMunicipio = "2927408"; }, "LocalPrestacao", "1",
       false},
      {"serviço sem município", [](TNFSe& n) { n.Servico.CodigoMunicipio.clear(); }, "LocalPrestacao", "1", false},
      {"ISS retido", [](TNFSe& n) { n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao; }, "IssRetido",
       "2", false},
      {"substituição não tem código", [](TNFSe& n) { n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stSubstituicao; },
       "IssRetido", "", true},
      {"Simples Nacional", [](TNFSe& n) { n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retSimplesNacional; },
       "RegimeEspecialTributacao", "0", false},
      {"sem regime", [](TNFSe& n) { n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum; },
       "RegimeEspecialTributacao", "0", false},
      {"RPS cancelado", [](TNFSe& n) { n.StatusRps = TStatusRPS::srCancelado; }, "Status", "2", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Each case starts from a full note and changes one thing. Without its city the service counts
    // as rendered elsewhere, so LocalPrestacao goes from 2 to 1.
    TNFSe n = NotaEL();
    caso.Mudar(n);
    std::string alertas;
    const std::string xml = Escrever(n, &alertas);
    EXPECT_EQ(Valor(xml, caso.Elemento), caso.Esperado) << xml;
    // Compares presence, not wording: an alert where none is expected fails the case as much as a
    // missing one.
    EXPECT_EQ(!alertas.empty(), caso.Alerta) << alertas;
  }
}

// The rate may be held as 5 or as 0.05, and both mean 5%: each pair of rows expects the same text.
// By default it is written as a fraction, 0.0500. NaoDividir100 writes the percentage, 5.0000, and
// Aliquota2Casas added to it cuts the decimals to two, 5.00.
TEST_F(NFSeELTest, AliquotaPelosParametrosDaCidade) {
  const struct {
    double Aliquota;
    const char* Parametros;
    const char* Escrita;
  } casos[] = {
      {5, "", "0.0500"},          {5, "NaoDividir100:", "5.0000"},         {5, "NaoDividir100:|Aliquota2Casas:", "5.00"},
      {0.05, "", "0.0500"},       {0.05, "NaoDividir100:", "5.0000"},      {0.05, "NaoDividir100:|Aliquota2Casas:", "5.00"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.Aliquota) + " " + caso.Parametros);
    // A new component for each case, so that no parameter set for an earlier row can reach this
    // one.
    C = NovoComponenteEL(Pasta, "https://127.0.0.1:1/el");
    // The parameters come as one text, separated by a bar, each name followed by a colon. They
    // have to be set before Escrever, which is where they take effect.
    C->P().ConfigGeral().Params().SetAsString(caso.Parametros);
    TNFSe n = NotaEL();
    // The rate is changed in the item, because that is where the written Aliquota comes from; the
    // note's totals stay as NotaEL set them.
    n.Servico.ItemServico.Items(0)->Aliquota = caso.Aliquota;
    EXPECT_EQ(Valor(Escrever(n), "Aliquota"), caso.Escrita);
  }
}

// A note read from an RPS is written as the RPS stated it, wherever the note still says what was
// read; a value changed since is written by the rule of an issued note.
TEST_F(NFSeELTest, DeclaradoNoRpsLidoEAlteradoDepois) {
  // Escrever needs an lvalue, which a temporary note is not. Dereferencing the temporary
  // unique_ptr gives one, and the note lives until the end of this statement.
  std::string rps = Escrever(*std::make_unique<TNFSe>(NotaEL()));
  // The four replaced texts all differ from what the writer would work out for this note:
  // 0000000000012A1, 2, 0.0500 and 2. Finding one of them in the output therefore proves that it
  // was carried over from the RPS and not computed again.
  rps = ComTextoNoElemento(rps, "Id", "RPS2026000012A1");
  rps = ComTextoNoElemento(rps, "LocalPrestacao", "1");
  rps = ComTextoNoElemento(rps, "Aliquota", "5.00");
  rps = ComTextoNoElemento(rps, "IndicacaoCpfCnpj", "3");
  // Each row changes one fact and lists all four values, to show that the others stay as read. A
  // new number brings back the computed Id, a rate of 3 is written as 0.0300, and a provider with
  // the eleven digits of a CPF gets the indication 1 in place of the stated 3.
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Alterar;
    const char* Id;
    const char* Local;
    const char* Aliquota;
    const char* Indicacao;
  } casos[] = {
      {"como lida", [](TNFSe&) {}, "RPS2026000012A1", "1", "5.00", "3"},
      {"outro número", [](TNFSe& n) { n.IdentificacaoRps.Numero = "13"; }, "0000000000013A1", "1", "5.00", "3"},
      {"outras cidades",
       [](TNFSe& n) {
         // Both cities move together, so the service is still rendered in the provider's city. The
         // rule gives 2, and the 1 that was read no longer applies because the cities it was
         // stated for have changed.
         n.Prestador.Endereco.CodigoMunicipio = "2919553";
         n.Servico.CodigoMunicipio = "2919553";
       },
       "RPS2026000012A1", "2", "5.00", "3"},
      {"outra alíquota", [](TNFSe& n) { n.Servico.ItemServico.Items(0)->Aliquota = 3; }, "RPS2026000012A1", "1",
       "0.0300", "3"},
      {"outro prestador", [](TNFSe& n) { n.Prestador.IdentificacaoPrestador.CpfCnpj = "98765432100"; },
       "RPS2026000012A1", "1", "5.00", "1"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Read again for each case, since both the change and the writing alter the note.
    TNFSe n = Ler(rps);
    caso.Alterar(n);
    const std::string xml = Escrever(n);
    EXPECT_EQ(Valor(xml, "Id"), caso.Id);
    // The note's own Id follows the document, whether it was kept from the RPS or computed anew.
    EXPECT_EQ(n.InfID.ID, caso.Id);
    EXPECT_EQ(Valor(xml, "LocalPrestacao"), caso.Local);
    EXPECT_EQ(Valor(xml, "Aliquota"), caso.Aliquota);
    // Reads the provider's indication: DadosPrestador comes before DadosTomador and the first
    // element of the name is taken.
    EXPECT_EQ(Valor(xml, "IndicacaoCpfCnpj"), caso.Indicacao);
  }
}

// The intermediary goes in the group the schema names, with its CPF as such; beyond 50 items
// every item is written and the writer says the layout takes no more.
TEST_F(NFSeELTest, IntermediarioEMuitosServicos) {
  TNFSe n = NotaEL();
  n.Intermediario.RazaoSocial = "Intermediário";
  n.Intermediario.Identificacao.CpfCnpj = "987.654.321-00";
  // Adds fifty copies to the item NotaEL already has, which makes 51, one above the limit.
  for (int i = 1; i < 51; ++i) *n.Servico.ItemServico.New() = *n.Servico.ItemServico.Items(0);
  std::string alertas;
  const std::string xml = Escrever(n, &alertas);
  EXPECT_NE(xml.find("<IdentificacaoIntermediario><RazaoSocial>Intermediário</RazaoSocial><CpfCnpj>98765432100</CpfCnpj>"
                     "<IndicacaoCpfCnpj>1</IndicacaoCpfCnpj></IdentificacaoIntermediario>"),
            std::string::npos)
      << xml;
  std::size_t servicos = 0;
  // The closing bracket in the searched text keeps the enclosing Servicos element out of the
  // count.
  for (std::size_t p = xml.find("<Servico>"); p != std::string::npos; p = xml.find("<Servico>", p + 1)) ++servicos;
  EXPECT_EQ(servicos, 51u);
  // The limit is reported and not enforced: the count above shows that the 51st item is still in
  // the document.
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 50"), std::string::npos) << alertas;
  // The eleven digits left of the masked CPF are accepted, so no alert names that field.
  EXPECT_EQ(alertas.find("CpfCnpj"), std::string::npos) << alertas;
}

// What the writer writes comes back: the other withholdings included, the item's total computed
// from its unit value, the line breaks as CR LF.
TEST_F(NFSeELTest, IdaEVoltaDoRps) {
  TNFSe n = NotaEL();
  TtpXML tipo{};
  // Goes through the text, so what comes back is compared with the layout's form of a value where
  // the two differ, such as a CNPJ without its mask.
  const TNFSe lida = Ler(Escrever(n), &tipo);
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "12");
  EXPECT_EQ(lida.IdentificacaoRps.Serie, "A1");
  // An RPS has no verification code yet; the reader puts the document's Id there.
  EXPECT_EQ(lida.CodigoVerificacao, "0000000000012A1");
  EXPECT_EQ(lida.DataEmissao, n.DataEmissao);
  // The break inside the text was written as a semicolon, so this equality shows the reader
  // turning it back into CR LF.
  EXPECT_EQ(lida.OutrasInformacoes, n.OutrasInformacoes);
  EXPECT_EQ(lida.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retEstimativa);
  EXPECT_EQ(lida.OptanteSimplesNacional, TnfseSimNao::snNao);
  EXPECT_EQ(lida.Prestador.RazaoSocial, "Prestadora & Filhos Ltda");
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(lida.Prestador.Endereco.xMunicipio, "Barreiras");
  EXPECT_EQ(lida.Prestador.Contato.Email, "contato@prestadora.com.br");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.Endereco.Complemento, "Apto 3");
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  const TItemServicoCollectionItem& i = *lida.Servico.ItemServico.Items(0);
  EXPECT_EQ(i.CodLCServ, "01.07");
  EXPECT_EQ(i.Descricao, "Suporte técnico\r\nmensal");
  EXPECT_DOUBLE_EQ(i.Quantidade, 2);
  EXPECT_DOUBLE_EQ(i.ValorUnitario, 250);
  // NotaEL sets no total for the item and the document has no element for it: 2 times 250 gives
  // the 500.
  EXPECT_DOUBLE_EQ(i.ValorTotal, 500);
  // NotaEL leaves this field of the service unset; the reader fills it with the code of the item.
  EXPECT_EQ(lida.Servico.ItemListaServico, "01.07");
  const TValores& v = lida.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 500);
  EXPECT_DOUBLE_EQ(v.ValorPis, 3.25);
  EXPECT_DOUBLE_EQ(v.OutrasRetencoes, 1.5);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 495.25);
  // A sum the reader makes. PIS is the only federal withholding in the note, so it is 3.25; the
  // 1.5 of other withholdings stays out of it.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 3.25);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stNormal);
}

// The document the provider composes from an answer reads as that NFS-e: the returned
// identification and the RPS's groups. A note that only has its previous NFS-e keeps its groups.
TEST_F(NFSeELTest, NfseCompostaDeUmaResposta) {
  // The answer carries identification but no parties, services or values, so those have to come
  // from the document given as the first argument.
  TNFSe n = NotaEL();
  const std::string rps = Escrever(n);
  const std::string retornado =
      "<nfeRpsNotaFiscal><idNota>ABC123DEF456GHI7</idNota><numero>981</numero><rpsNumero>12</rpsNumero>"
      "<situacao>1</situacao></nfeRpsNotaFiscal>";
  const std::string nfse = TZUReNFSeProviderEL::GerarXmlNfse(rps, retornado);
  // The first pass reads the NFS-e composed from the RPS. The second composes again with that
  // NFS-e as the base, the case of a note whose RPS text is gone. Both must give the same note.
  for (const std::string& fonte : {rps, nfse}) {
    SCOPED_TRACE(fonte == rps ? "do RPS" : "da NFS-e anterior");
    TtpXML tipo{};
    const TNFSe lida = Ler(fonte == rps ? nfse : TZUReNFSeProviderEL::GerarXmlNfse(nfse, retornado), &tipo);
    EXPECT_EQ(tipo, TtpXML::txmlNFSe);
    EXPECT_EQ(lida.CodigoVerificacao, "ABC123DEF456GHI7");
    // The returned idNota serves twice, as the verification code and as the link.
    EXPECT_EQ(lida.Link, "ABC123DEF456GHI7");
    EXPECT_EQ(lida.Numero, "981");
    EXPECT_EQ(lida.InfID.ID, "981");
    EXPECT_EQ(lida.IdentificacaoRps.Numero, "12");
    // Neither the series A1 nor the observations of the RPS come back from the composed document:
    // the series reads as this fixed text and the observations as empty.
    EXPECT_EQ(lida.IdentificacaoRps.Serie, "NFS-e");
    EXPECT_EQ(lida.DataEmissao, n.DataEmissao);
    EXPECT_EQ(lida.OutrasInformacoes, "");
    EXPECT_EQ(lida.Prestador.RazaoSocial, "Prestadora & Filhos Ltda");
    EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador da Silva");
    ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
    // A value of the RPS that the answer does not mention, here checked to survive the second
    // composition too.
    EXPECT_DOUBLE_EQ(lida.Servico.Valores.OutrasRetencoes, 1.5);
  }
}

// Both texts must raise an exception. For the empty one the message is fixed; for a declaration
// without a root element the message is left open, which the empty Erro stands for.
TEST_F(NFSeELTest, TextosQueNaoSaoDocumento) {
  const struct {
    const char* Texto;
    const char* Erro;
  } casos[] = {{"", "Arquivo xml não carregado."}, {"<?xml version=\"1.0\"?>", ""}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Texto);
    TNFSe n;
    TtpXML tipo{};
    std::string tratado;
    try {
      C->P().LerXML(caso.Texto, n, tipo, tratado);
      // Reached when LerXML returns normally. ADD_FAILURE records the failure without throwing, so
      // the handler below does not swallow it.
      ADD_FAILURE() << "nada foi levantado";
    } catch (const std::exception& e) {
      // Looks at the first character: an empty expected message accepts whatever text the
      // exception has.
      if (*caso.Erro) {
        EXPECT_EQ(std::string(e.what()), caso.Erro);
      }
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
