// The own layouts' documents read and written back: a document that carries every element its
// layout has, read by the provider's reader and written by its writer, says the same thing
// (compared in canonical form) and, where the layout has a published schema, still validates.
// Each row's document states values the writer computes for a note it issues (a place, an Id,
// a rate's form, a code's spelling) other than it would compute them, so a writer that applies
// its issuing rules to a note it only read fails the comparison.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "nfse/NFSeTestSupport.h"
#include "nfse/providers/el/ELTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

// The RPS inside a batch of one, as the provider sends it: the layout's schema has the batch
// as its only root.
std::string LoteEL(const std::string& Rps) {
  return "<LoteRps xmlns=\"http://www.el.com.br/nfse/xsd/el-nfse.xsd\"><Id>0000000000001</Id><NumeroLote>1"
         "</NumeroLote><QuantidadeRps>1</QuantidadeRps><IdentificacaoPrestador><CpfCnpj>11222333000181</CpfCnpj>"
         "<IndicacaoCpfCnpj>2</IndicacaoCpfCnpj><InscricaoMunicipal>123456</InscricaoMunicipal>"
         "</IdentificacaoPrestador><ListaRps>" +
         TrechoDoElemento(Rps, "Rps") + "</ListaRps></LoteRps>";
}

// Every element of the layout's Rps. Stated otherwise than an issued note's: the Id (not the
// number's and series' zero-filled form), the place (1 with the same cities), the rate in
// percent with two decimals, an intermediary's document kind 3, zeros stated where an issued
// note leaves them out, and the replaced RPS's Id.
constexpr const char* kRpsEL =
    "<Rps><Id>RPS2026000012A1</Id><LocalPrestacao>1</LocalPrestacao><IssRetido>2</IssRetido>"
    "<DataEmissao>2026-03-10T14:05:09</DataEmissao>"
    "<IdentificacaoRps><Numero>12</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    "<DadosPrestador><IdentificacaoPrestador><CpfCnpj>11222333000181</CpfCnpj><IndicacaoCpfCnpj>2</IndicacaoCpfCnpj>"
    "<InscricaoMunicipal>123456</InscricaoMunicipal></IdentificacaoPrestador>"
    "<RazaoSocial>Prestadora &amp; Filhos Ltda</RazaoSocial><NomeFantasia>Prestadora</NomeFantasia>"
    "<IncentivadorCultural>2</IncentivadorCultural><OptanteSimplesNacional>1</OptanteSimplesNacional>"
    "<NaturezaOperacao>1</NaturezaOperacao><RegimeEspecialTributacao>6</RegimeEspecialTributacao>"
    "<Endereco><LogradouroTipo>Rua</LogradouroTipo><Logradouro>das Flores</Logradouro>"
    "<LogradouroNumero>100</LogradouroNumero><LogradouroComplemento>Sala 2</LogradouroComplemento>"
    "<Bairro>Centro</Bairro><CodigoMunicipio>2903201</CodigoMunicipio><Municipio>Barreiras</Municipio><Uf>BA</Uf>"
    "<Cep>47800000</Cep></Endereco><Contato><Telefone>7736110000</Telefone>"
    "<Email>contato@prestadora.com.br</Email></Contato></DadosPrestador>"
    "<DadosTomador><IdentificacaoTomador><CpfCnpj>12345678909</CpfCnpj><IndicacaoCpfCnpj>1</IndicacaoCpfCnpj>"
    "<InscricaoMunicipal>998877</InscricaoMunicipal></IdentificacaoTomador><RazaoSocial>Tomador da Silva"
    "</RazaoSocial><NomeFantasia>Silva</NomeFantasia><Endereco><LogradouroTipo>Avenida</LogradouroTipo>"
    "<Logradouro>Brasil</Logradouro><LogradouroNumero>5</LogradouroNumero><LogradouroComplemento>Apto 3"
    "</LogradouroComplemento><Bairro>Jardim</Bairro><CodigoMunicipio>2903201</CodigoMunicipio>"
    "<Municipio>Barreiras</Municipio><Uf>BA</Uf><Cep>47801000</Cep></Endereco><Contato><Telefone>77988887777"
    "</Telefone><Email>tomador@exemplo.com.br</Email></Contato></DadosTomador>"
    "<IdentificacaoIntermediario><RazaoSocial>Intermediária Ltda</RazaoSocial><CpfCnpj>99888777000166</CpfCnpj>"
    "<IndicacaoCpfCnpj>3</IndicacaoCpfCnpj><InscricaoMunicipal>4455</InscricaoMunicipal>"
    "</IdentificacaoIntermediario>"
    "<Servicos><Servico><CodigoCnae>6201501</CodigoCnae><CodigoServico116>0107</CodigoServico116>"
    "<CodigoServicoMunicipal>0107</CodigoServicoMunicipal><Quantidade>2.00</Quantidade><Unidade>UN</Unidade>"
    "<Descricao>Suporte técnico</Descricao><Aliquota>5.00</Aliquota><ValorServico>250.0000</ValorServico>"
    "<ValorIssqn>25.0000</ValorIssqn><ValorDesconto>0.00</ValorDesconto><NumeroAlvara>ALV-2026/7</NumeroAlvara>"
    "</Servico><Servico><CodigoServico116>0108</CodigoServico116><CodigoServicoMunicipal>0108"
    "</CodigoServicoMunicipal><Quantidade>1.00</Quantidade><Unidade>H</Unidade><Descricao>Implantação"
    "</Descricao><Aliquota>0.0200</Aliquota><ValorServico>100.0000</ValorServico><ValorIssqn>2.0000</ValorIssqn>"
    "<ValorDesconto>10.00</ValorDesconto></Servico></Servicos>"
    "<Valores><ValorServicos>600.0000</ValorServicos><ValorDeducoes>0.0000</ValorDeducoes><ValorPis>3.9000"
    "</ValorPis><ValorCofins>18.0000</ValorCofins><ValorInss>0.0000</ValorInss><ValorIr>9.0000</ValorIr>"
    "<ValorCsll>6.0000</ValorCsll><ValorIss>27.0000</ValorIss><ValorOutrasRetencoes>1.5000</ValorOutrasRetencoes>"
    "<ValorLiquidoNfse>534.6000</ValorLiquidoNfse><ValorIssRetido>27.0000</ValorIssRetido><OutrosDescontos>"
    "0.0000</OutrosDescontos></Valores>"
    "<RpsSubstituido><Id>0000000000011A1</Id></RpsSubstituido><Observacao>Pedido 77</Observacao>"
    "<Status>1</Status><CodigoMunicipioPrestacao>2903201</CodigoMunicipioPrestacao></Rps>";

struct TCasoIdaEVolta {
  const char* Provedor;
  std::function<std::unique_ptr<TZUReNFSeX>(const tarvo::teste::TTempFolder&)> Componente;
  std::string Documento;
  // The element both documents are compared at.
  const char* Elemento;
  // xmllint's verdict on the written document against the layout's schema; none: the layout
  // has no published schema.
  std::function<std::string(const std::string&)> Validar;
};

const TCasoIdaEVolta kCasos[] = {
    {"EL", [](const tarvo::teste::TTempFolder& p) { return NovoComponenteEL(p, "https://127.0.0.1:1/el"); }, kRpsEL,
     "Rps", [](const std::string& xml) { return ErrosDeSchema(LoteEL(xml), SchemaEL()); }},
};

TEST(IdaEVoltaProprioTest, DocumentoLidoEEscritoDizOMesmo) {
  for (const TCasoIdaEVolta& caso : kCasos) {
    SCOPED_TRACE(caso.Provedor);
    tarvo::teste::TTempFolder pasta;
    std::unique_ptr<TZUReNFSeX> c = caso.Componente(pasta);
    if (caso.Validar) ASSERT_EQ(caso.Validar(caso.Documento), "") << "the row's own document";
    const std::string esperado = FormaCanonica(caso.Documento, caso.Elemento);
    ASSERT_NE(esperado, "");
    TNFSe n;
    TtpXML tipo{};
    std::string tratado, xml, alertas;
    ASSERT_TRUE(c->Provider()->LerXML(caso.Documento, n, tipo, tratado));
    ASSERT_TRUE(c->Provider()->GerarXml(n, xml, alertas));
    EXPECT_EQ(FormaCanonica(xml, caso.Elemento), esperado);
    if (caso.Validar) EXPECT_EQ(caso.Validar(xml), "") << xml;
    // Written once more, from a note read from what was written: the same again.
    TNFSe outra;
    std::string xml2;
    ASSERT_TRUE(c->Provider()->LerXML(xml, outra, tipo, tratado));
    ASSERT_TRUE(c->Provider()->GerarXml(outra, xml2, alertas));
    EXPECT_EQ(FormaCanonica(xml2, caso.Elemento), esperado);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
