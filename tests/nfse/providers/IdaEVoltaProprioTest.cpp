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
#include <utility>
#include <vector>

#include "nfse/NFSeTestSupport.h"
#include "nfse/providers/IdaEVoltaProprioComponente.h"
#include "nfse/providers/IdaEVoltaProprioRestEOutros.h"
#include "nfse/providers/IdaEVoltaProprioNOTAEOutros.h"
#include "nfse/providers/IdaEVoltaProprioOutrosLeiautes.h"
#include "nfse/providers/agili/AgiliTestSupport.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/el/ELTestSupport.h"
#include "nfse/providers/equiplano/ZUReNFSeProviderEquiplano.h"
#include "nfse/providers/ipm/IPMTestSupport.h"
#include "nfse/providers/isssaopaulo/SaoPauloTestSupport.h"
#include "nfse/providers/isssaopaulo/ZUReNFSeProviderISSSaoPaulo.h"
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

// Every group of IPM's RPS (the layout has no published schema), read in homologation. Stated
// otherwise than an issued note's: the production identifier and no test mark, "S" for yes, no
// unit code on the first item, a situation "00", a rate with two decimals and an amount with one.
constexpr const char* kRpsIPM =
    "<nfse><identificador>nfse_15.A</identificador>"
    "<rps><nro_recibo_provisorio>15</nro_recibo_provisorio><serie_recibo_provisorio>A</serie_recibo_provisorio>"
    "<data_emissao_recibo_provisorio>10/03/2026</data_emissao_recibo_provisorio>"
    "<hora_emissao_recibo_provisorio>14:05:09</hora_emissao_recibo_provisorio></rps>"
    "<nf><data_fato_gerador>01/03/2026</data_fato_gerador><valor_total>1334,50</valor_total>"
    "<valor_desconto>10,00</valor_desconto><valor_ir>0,00</valor_ir><valor_inss>11,00</valor_inss>"
    "<valor_contribuicao_social>12,00</valor_contribuicao_social><valor_pis>6,50</valor_pis>"
    "<valor_cofins>30,00</valor_cofins><observacao>Pedido 7 &amp; 8</observacao></nf>"
    "<prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8055</cidade></prestador>"
    "<tomador><endereco_informado>1</endereco_informado><tipo>J</tipo><cpfcnpj>99888777000166</cpfcnpj>"
    "<ie>254123456</ie><nome_razao_social>Tomador &amp; Cia</nome_razao_social><sobrenome_nome_fantasia>Cia"
    "</sobrenome_nome_fantasia><logradouro>Rua Azambuja</logradouro><email>tomador@exemplo.com.br</email>"
    "<numero_residencia>10</numero_residencia><complemento>Sala 4</complemento><ponto_referencia>Praça"
    "</ponto_referencia><bairro>Centro</bairro><cidade>8055</cidade><cep>88350000</cep><ddd_fone_comercial>47"
    "</ddd_fone_comercial><fone_comercial>33330000</fone_comercial><ddd_fone_residencial></ddd_fone_residencial>"
    "<fone_residencial></fone_residencial><ddd_fax></ddd_fax><fone_fax></fone_fax></tomador>"
    "<itens><lista><tributa_municipio_prestador>S</tributa_municipio_prestador>"
    "<codigo_local_prestacao_servico>8055</codigo_local_prestacao_servico>"
    "<codigo_item_lista_servico>0706</codigo_item_lista_servico><descritivo>Consultoria</descritivo>"
    "<aliquota_item_lista_servico>2,00</aliquota_item_lista_servico>"
    "<situacao_tributaria>00</situacao_tributaria><valor_tributavel>1234,5</valor_tributavel></lista>"
    "<lista><tributa_municipio_prestador>0</tributa_municipio_prestador>"
    "<codigo_local_prestacao_servico>8055</codigo_local_prestacao_servico><unidade_codigo>2</unidade_codigo>"
    "<unidade_quantidade>2,0000000000</unidade_quantidade><unidade_valor_unitario>50,0000000000"
    "</unidade_valor_unitario><codigo_item_lista_servico>0107</codigo_item_lista_servico>"
    "<descritivo>Suporte</descritivo><aliquota_item_lista_servico>3,0000</aliquota_item_lista_servico>"
    "<situacao_tributaria>3</situacao_tributaria><valor_tributavel>90,00</valor_tributavel>"
    "<valor_deducao>5,00</valor_deducao><valor_desconto_incondicional>5,00</valor_desconto_incondicional>"
    "<valor_issrf>2,70</valor_issrf><cno>123456789012</cno></lista></itens>"
    "<genericos><linha><titulo>Contrato</titulo><descricao>C-88</descricao></linha></genericos></nfse>";

// Conam's RPS record as the system's own example batch carries it (its layout has no published
// schema), with its additional fields (Reg40), without the empty tax elements the model has no
// place for, the contribution's acronym as the writer spells it: amounts with a point and one
// decimal, a masked postcode and telephone, a kind "DPS".
constexpr const char* kRpsConam =
    "<Reg20Item><TipoNFS>DPS</TipoNFS><NumRps>10000001</NumRps><SerRps>A1</SerRps><DtEmi>27/11/2025</DtEmi>"
    "<RetFonte>NAO</RetFonte><CodSrv>01.01</CodSrv><DiscrSrv>Exemplo de RPS</DiscrSrv><VlNFS>1100.22</VlNFS>"
    "<VlDed>100.00</VlDed><DiscrDed>Teste Dedução</DiscrDed><VlBasCalc>1000.22</VlBasCalc><AlqIss>5.5</AlqIss>"
    "<VlIss>55.01</VlIss><VlIssRet>0.00</VlIssRet><CpfCnpTom>67868941000112</CpfCnpTom>"
    "<RazSocTom>Raz Soc Tomador</RazSocTom><TipoLogtom>J</TipoLogtom><LogTom>Rua Joao Antonio Lofredo</LogTom>"
    "<NumEndTom>551</NumEndTom><ComplEndTom>Compl End</ComplEndTom><BairroTom>JARDIM SENADOR VERGUEIRO</BairroTom>"
    "<MunTom>TAUBATE</MunTom><SiglaUFTom>SP</SiglaUFTom><CepTom>12080-170</CepTom><Telefone>(99)123.456.789"
    "</Telefone><InscricaoMunicipal>IM123456</InscricaoMunicipal><TipoLogLocPre>Rua</TipoLogLocPre>"
    "<LogLocPre>Laguna</LogLocPre><NumEndLocPre>231</NumEndLocPre><ComplEndLocPre>Comp End Loc Pre"
    "</ComplEndLocPre><BairroLocPre>Jardim Paulista</BairroLocPre><MunLocPre>RIBEIRAO PRETO</MunLocPre>"
    "<SiglaUFLocpre>SP</SiglaUFLocpre><CepLocPre>14090-060</CepLocPre><Email1>email1@gmail.com</Email1>"
    "<Email2>email2@gmail.com</Email2><Email3>email3@gmail.com</Email3>"
    "<Reg30><Reg30Item><TributoSigla>CSLL</TributoSigla><TributoAliquota>3.00</TributoAliquota>"
    "<TributoValor>10.01</TributoValor></Reg30Item><Reg30Item><TributoSigla>INSS</TributoSigla>"
    "<TributoAliquota>5.00</TributoAliquota><TributoValor>50.05</TributoValor></Reg30Item></Reg30>"
    "<Reg40><Reg40Item><SiglaCpoAdc>DescIncond</SiglaCpoAdc><ConteudoCpoAdc>8.00</ConteudoCpoAdc></Reg40Item>"
    "<Reg40Item><SiglaCpoAdc>DadosAdicionais</SiglaCpoAdc><ConteudoCpoAdc>Teste de Dados Adicionais"
    "</ConteudoCpoAdc></Reg40Item></Reg40></Reg20Item>";

// The DSF RPS inside a batch of one, as the provider sends it: the layout's schema has the batch
// as its root.
std::string LoteDSF(const std::string& Rps) {
  return "<ns1:ReqEnvioLoteRPS xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\" "
         "xmlns:tipos=\"http://localhost:8080/WsNFe2/tp\"><Cabecalho><CodCidade>6291</CodCidade>"
         "<CPFCNPJRemetente>11222333000181</CPFCNPJRemetente><RazaoSocialRemetente>Prestadora de Servicos Ltda"
         "</RazaoSocialRemetente><transacao>true</transacao><dtInicio>2024-03-05</dtInicio><dtFim>2024-03-05</dtFim>"
         "<QtdRPS>1</QtdRPS><ValorTotalServicos>150.5</ValorTotalServicos><ValorTotalDeducoes>10</ValorTotalDeducoes>"
         "<Versao>1</Versao><MetodoEnvio>WS</MetodoEnvio></Cabecalho><Lote Id=\"lote:1\">" +
         TrechoDoElemento(Rps, "RPS") + "</Lote></ns1:ReqEnvioLoteRPS>";
}

// Every element of the DSF RPS (a deduction, two items, the federal values and rates, the
// replaced RPS, a building work). Stated otherwise than an issued note's: the Id (not
// "Rps_" and the number), the provider's city named where the place's description goes, stated
// zeros, a unit price with four decimals.
constexpr const char* kRpsDSF =
    "<RPS Id=\"R15-NF\"><Assinatura>ab80d085d9839e321456fda4eba2e6d6886abd23</Assinatura>"
    "<InscricaoMunicipalPrestador>123456</InscricaoMunicipalPrestador><RazaoSocialPrestador>Prestadora de Servicos "
    "Ltda</RazaoSocialPrestador><TipoRPS>RPS</TipoRPS><SerieRPS>NF</SerieRPS><NumeroRPS>15</NumeroRPS>"
    "<DataEmissaoRPS>2024-03-05T10:30:00</DataEmissaoRPS><SituacaoRPS>N</SituacaoRPS>"
    "<SerieRPSSubstituido>NF</SerieRPSSubstituido><NumeroRPSSubstituido>14</NumeroRPSSubstituido>"
    "<NumeroNFSeSubstituida>321</NumeroNFSeSubstituida><SeriePrestacao>99</SeriePrestacao><InscricaoMunicipalTomador>7770001"
    "</InscricaoMunicipalTomador><CPFCNPJTomador>98765432000110</CPFCNPJTomador><RazaoSocialTomador>Tomador &amp; "
    "Filhos Ltda</RazaoSocialTomador><TipoLogradouroTomador>Rua</TipoLogradouroTomador><LogradouroTomador>das "
    "Flores</LogradouroTomador><NumeroEnderecoTomador>100</NumeroEnderecoTomador><ComplementoEnderecoTomador>Sala 1"
    "</ComplementoEnderecoTomador><TipoBairroTomador>Bairro</TipoBairroTomador><BairroTomador>Centro"
    "</BairroTomador><CidadeTomador>6291</CidadeTomador><CidadeTomadorDescricao>Campinas</CidadeTomadorDescricao>"
    "<CEPTomador>13010000</CEPTomador><EmailTomador>tomador@example.com</EmailTomador>"
    "<CodigoAtividade>620150100</CodigoAtividade><AliquotaAtividade>5</AliquotaAtividade>"
    "<TipoRecolhimento>A</TipoRecolhimento><MunicipioPrestacao>6291</MunicipioPrestacao>"
    "<MunicipioPrestacaoDescricao>Campinas</MunicipioPrestacaoDescricao><Operacao>A</Operacao>"
    "<Tributacao>T</Tributacao><ValorPIS>1.50</ValorPIS><ValorCOFINS>0</ValorCOFINS><ValorINSS>0</ValorINSS>"
    "<ValorIR>0</ValorIR><ValorCSLL>0</ValorCSLL><AliquotaPIS>0</AliquotaPIS><AliquotaCOFINS>0</AliquotaCOFINS>"
    "<AliquotaINSS>0</AliquotaINSS><AliquotaIR>0</AliquotaIR><AliquotaCSLL>0</AliquotaCSLL>"
    "<DescricaoRPS>Primeira linha&lt;br &gt;Segunda linha</DescricaoRPS><DDDPrestador>11</DDDPrestador>"
    "<TelefonePrestador>33334444</TelefonePrestador><DDDTomador>199</DDDTomador><TelefoneTomador>87654321"
    "</TelefoneTomador><Deducoes><Deducao><DeducaoPor>Valor</DeducaoPor><TipoDeducao>Despesas com Materiais"
    "</TipoDeducao><CPFCNPJReferencia>11222333000181</CPFCNPJReferencia><NumeroNFReferencia>55"
    "</NumeroNFReferencia><ValorTotalReferencia>10</ValorTotalReferencia><PercentualDeduzir>0</PercentualDeduzir>"
    "<ValorDeduzir>10</ValorDeduzir></Deducao></Deducoes><Itens><Item><DiscriminacaoServico>Desenvolvimento"
    "</DiscriminacaoServico><Quantidade>1</Quantidade><ValorUnitario>100</ValorUnitario><ValorTotal>100"
    "</ValorTotal><Tributavel>S</Tributavel></Item><Item><DiscriminacaoServico>Suporte</DiscriminacaoServico>"
    "<Quantidade>1</Quantidade><ValorUnitario>50.5000</ValorUnitario><ValorTotal>50.50</ValorTotal>"
    "<Tributavel>N</Tributavel></Item></Itens></RPS>";

// Every element of Agili's declaration the model has a place for (nfse_v_1.00.xsd), a
// person's number in the intermediary's Cpf, the taker's ISS withheld by the taker, zero stated
// where an issued note leaves it out, a net value the note states otherwise than it would compute.
const std::string kRpsAgili =
    "<Rps xmlns=\"http://www.agili.com.br/nfse_v_1.00.xsd\"><InfDeclaracaoPrestacaoServico><IdentificacaoPrestador>"
    "<ChaveDigital>" + kChaveAgili + "</ChaveDigital><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
    "<InscricaoMunicipal>123456</InscricaoMunicipal></IdentificacaoPrestador><NfseSubstituida>320</NfseSubstituida>"
    "<Rps><IdentificacaoRps><Numero>15</Numero><Serie>A1</Serie><Tipo>-2</Tipo></IdentificacaoRps>"
    "<DataEmissao>2024-03-05</DataEmissao></Rps><DadosTomador><IdentificacaoTomador><CpfCnpj><Cnpj>98765432000110"
    "</Cnpj></CpfCnpj><InscricaoMunicipal>999</InscricaoMunicipal></IdentificacaoTomador><RazaoSocial>Tomador &amp; "
    "Filhos Ltda</RazaoSocial><LocalEndereco>1</LocalEndereco><Endereco><TipoLogradouro>Rua</TipoLogradouro>"
    "<Logradouro>das Flores</Logradouro><Numero>100</Numero><Complemento>Sala 3</Complemento><Bairro>Centro</Bairro>"
    "<Municipio><CodigoMunicipioIBGE>5107602</CodigoMunicipioIBGE><Descricao>Rondonopolis</Descricao><Uf>MT</Uf>"
    "</Municipio><Pais><CodigoPaisBacen>1058</CodigoPaisBacen><Descricao>Brasil</Descricao></Pais><Cep>78700000"
    "</Cep></Endereco><Contato><Telefone>6634210000</Telefone><Email>tomador@example.com</Email></Contato>"
    "<InscricaoEstadual>1234</InscricaoEstadual></DadosTomador><DadosIntermediario><IdentificacaoIntermediario>"
    "<CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj><InscricaoMunicipal>55</InscricaoMunicipal>"
    "</IdentificacaoIntermediario><RazaoSocial>Intermediaria</RazaoSocial></DadosIntermediario>"
    "<RegimeEspecialTributacao><Codigo>-5</Codigo></RegimeEspecialTributacao><OptanteSimplesNacional>0"
    "</OptanteSimplesNacional><OptanteMEISimei>0</OptanteMEISimei><ISSQNRetido>1</ISSQNRetido><ResponsavelISSQN>"
    "<Codigo>-2</Codigo></ResponsavelISSQN><CodigoCnaeAtividadeEconomica>62.0.1-5.01</CodigoCnaeAtividadeEconomica>"
    "<ExigibilidadeISSQN><Codigo>-1</Codigo></ExigibilidadeISSQN><BeneficioProcesso>PROC-1</BeneficioProcesso>"
    "<MunicipioIncidencia><CodigoMunicipioIBGE>5107602</CodigoMunicipioIBGE></MunicipioIncidencia>"
    "<ValorServicos>150.50</ValorServicos><ValorDescontos>0.50</ValorDescontos><ValorPis>1.00</ValorPis>"
    "<ValorCofins>2.00</ValorCofins><ValorInss>3.00</ValorInss><ValorIrrf>4.00</ValorIrrf><ValorCsll>5.00"
    "</ValorCsll><ValorOutrasRetencoes>6.00</ValorOutrasRetencoes><ValorBaseCalculoISSQN>150.50"
    "</ValorBaseCalculoISSQN><AliquotaISSQN>2.00</AliquotaISSQN><ValorISSQNCalculado>3.01</ValorISSQNCalculado>"
    "<ValorISSQNRecolher>0.00</ValorISSQNRecolher><ValorDeducaoConstCivil>0.00</ValorDeducaoConstCivil>"
    "<ValorLiquido>125.99</ValorLiquido><Observacao>Pedido 42</Observacao><ListaServico><DadosServico>"
    "<Discriminacao>Desenvolvimento</Discriminacao><CodigoCnae>62.0.1-5.01</CodigoCnae><ItemLei116>1.07"
    "</ItemLei116><Quantidade>1.0000</Quantidade><ValorServico>150.50</ValorServico><ValorDesconto>0.50"
    "</ValorDesconto><DadosProfissionalParceiro><IdentificacaoProfissionalParceiro><CpfCnpj><Cnpj>12345678000195"
    "</Cnpj></CpfCnpj><InscricaoMunicipal>77</InscricaoMunicipal></IdentificacaoProfissionalParceiro><RazaoSocial>"
    "Parceira</RazaoSocial></DadosProfissionalParceiro></DadosServico></ListaServico><Versao>1.00</Versao>"
    "</InfDeclaracaoPrestacaoServico></Rps>";

// Every element of Equiplano's rps the model has a place for (the es layout's TiposEsnfs), one
// service with its deduction, the service's city, a foreign taker's document, every withholding
// and its rate, a net value the note states otherwise than it would compute.
constexpr const char* kRpsEquiplano =
    "<rps><nrRps>15</nrRps><nrEmissorRps>1</nrEmissorRps><dtEmissaoRps>2024-05-07T10:30:00</dtEmissaoRps>"
    "<stRps>1</stRps><tpTributacao>1</tpTributacao><nrCidadeIbgeServico>4101606</nrCidadeIbgeServico>"
    "<isIssRetido>1</isIssRetido><tomador><documento><nrDocumento>98765432000110</nrDocumento>"
    "<tpDocumento>3</tpDocumento><dsDocumentoEstrangeiro>P-778899</dsDocumentoEstrangeiro></documento>"
    "<nmTomador>Tomador &amp; Filhos SA</nmTomador><dsEmail>tomador@example.com</dsEmail><nrInscricaoEstadual>1234"
    "</nrInscricaoEstadual><nrInscricaoMunicipal>999</nrInscricaoMunicipal><dsEndereco>Rua A</dsEndereco>"
    "<nrEndereco>10</nrEndereco><dsComplemento>Sala 2</dsComplemento><nmBairro>Centro</nmBairro><nrCidadeIbge>4101606"
    "</nrCidadeIbge><nmUf>PR</nmUf><nmPais>Brasil</nmPais><nrCep>84900000</nrCep><nrTelefone>4335340000"
    "</nrTelefone></tomador><listaServicos><servico><nrServicoItem>1</nrServicoItem><nrServicoSubItem>5"
    "</nrServicoSubItem><vlServico>150.00</vlServico><vlAliquota>2.00</vlAliquota><deducao><vlDeducao>10.00"
    "</vlDeducao><dsJustificativaDeducao>Material</dsJustificativaDeducao></deducao><vlBaseCalculo>140.00"
    "</vlBaseCalculo><vlIssServico>2.80</vlIssServico><dsDiscriminacaoServico>Consultoria</dsDiscriminacaoServico>"
    "</servico></listaServicos><vlTotalRps>150.00</vlTotalRps><vlLiquidoRps>120.00</vlLiquidoRps><retencoes>"
    "<vlCofins>4.50</vlCofins><vlCsll>1.50</vlCsll><vlInss>0.00</vlInss><vlIrrf>2.25</vlIrrf><vlPis>0.98</vlPis>"
    "<vlIss>2.80</vlIss><vlAliquotaCofins>3.00</vlAliquotaCofins><vlAliquotaCsll>1.00</vlAliquotaCsll>"
    "<vlAliquotaInss>0.00</vlAliquotaInss><vlAliquotaIrrf>1.50</vlAliquotaIrrf><vlAliquotaPis>0.65</vlAliquotaPis>"
    "</retencoes><dsImpostos>Tributos aproximados: 16%</dsImpostos></rps>";

// The rps inside a batch of one, as the provider sends it, with a signature of the schema's form.
std::string LoteEquiplano(const std::string& Rps) {
  return "<es:enviarLoteRpsEnvio xmlns:es=\"http://www.equiplano.com.br/esnfs\"><lote><nrLote>7</nrLote><qtRps>1"
         "</qtRps><nrVersaoXml>1</nrVersaoXml><prestador><nrCnpj>11222333000181</nrCnpj><nrInscricaoMunicipal>"
         "123456</nrInscricaoMunicipal><isOptanteSimplesNacional>2</isOptanteSimplesNacional><idEntidade>77"
         "</idEntidade></prestador><listaRps>" +
         TrechoDoElemento(Rps, "rps") +
         "</listaRps></lote>" + kAssinaturaDeForma + "</es:enviarLoteRpsEnvio>";
}

// SigISS 1.03's RPS (its published schema is of the note's mirror, not of the RPS): every element
// its GerarNota carries, with the issuer's login the component's settings hold.
constexpr const char* kRpsSigISS103 =
    "<GerarNota xmlns=\"urn:sigiss_ws\"><DescricaoRps><ccm>123456</ccm><cnpj>11222333000181</cnpj><cpf>12345678909"
    "</cpf><senha>s3cr&amp;ta</senha><aliquota>2,50</aliquota><servico>0107</servico><situacao>tp</situacao><valor>"
    "1500,5000</valor><base>1500,5000</base><pis>9,7500</pis><cod_municipio_prestacao_servico>3109006"
    "</cod_municipio_prestacao_servico><cod_pais_prestacao_servico>0076</cod_pais_prestacao_servico><descricaoNF>"
    "Primeira linha|Segunda &amp; linha</descricaoNF><tomador_tipo>4</tomador_tipo><tomador_cnpj>98765432000110"
    "</tomador_cnpj><tomador_email>tomador@example.com</tomador_email><tomador_razao>Tomador &amp; Filhos Ltda"
    "</tomador_razao><tomador_endereco>Rua das Flores</tomador_endereco><tomador_numero>100</tomador_numero>"
    "<tomador_bairro>Centro</tomador_bairro><tomador_CEP>35460000</tomador_CEP><tomador_cod_cidade>3109006"
    "</tomador_cod_cidade><rps_num>00123</rps_num><rps_serie>1</rps_serie><rps_tipo>2</rps_tipo><rps_dia>05"
    "</rps_dia><rps_mes>03</rps_mes><rps_ano>2024</rps_ano><rps_substituido></rps_substituido></DescricaoRps>"
    "</GerarNota>";

// SigISS 1.00's RPS (the layout has no published schema): the accountant's registration, the
// taker's trade name, the other city, the ISS withheld and every federal withholding, zeros stated.
constexpr const char* kRpsSigISS100 =
    "<GerarNota xmlns=\"urn:sigiss_ws\"><DescricaoRps><ccm>123456</ccm><cnpj>11222333000181</cnpj><senha>s3cr&amp;ta"
    "</senha><crc>CRC1</crc><crc_estado>MG</crc_estado><servico>0107</servico><situacao>tp</situacao><valor>1500,5000"
    "</valor><base>1500,5000</base><descricaoNF>Primeira linha|Segunda &amp; linha</descricaoNF><tomador_tipo>4"
    "</tomador_tipo><tomador_cnpj>98765432000110</tomador_cnpj><tomador_email>tomador@example.com</tomador_email>"
    "<tomador_razao>Tomador &amp; Filhos Ltda</tomador_razao><tomador_fantasia>Tomador</tomador_fantasia>"
    "<tomador_endereco>Rua das Flores</tomador_endereco><tomador_numero>100</tomador_numero><tomador_bairro>Centro"
    "</tomador_bairro><tomador_CEP>35460000</tomador_CEP><tomador_cod_cidade>3109006</tomador_cod_cidade><rps_num>"
    "00123</rps_num><rps_serie>1</rps_serie><rps_tipo>1</rps_tipo><rps_dia>05</rps_dia><rps_mes>03</rps_mes><rps_ano>"
    "2024</rps_ano><rps_substituido></rps_substituido><cod_outro_municipio>3109006</cod_outro_municipio>"
    "<retencao_iss>0,0000</retencao_iss><pis>9,7500</pis><cofins>0,0000</cofins><inss>0,0000</inss><irrf>0,0000"
    "</irrf><csll>0,0000</csll></DescricaoRps></GerarNota>";

// RLZ's bare nota (the layout has no published schema): every element its writer writes, two
// services, zeros stated, the taker's every field.
constexpr const char* kRpsRLZ =
    "<nota><cpfcnpj>06157250000116</cpfcnpj><inscricao>12345</inscricao><chave>chave-acesso</chave><cep>01001-000"
    "</cep><data>2026-03-10</data><modelo>Eletronica</modelo><serie>A1</serie><vencimento>2026-04-10</vencimento>"
    "<pis>6.50</pis><csll>10.00</csll><cofins>0.00</cofins><irff>15.00</irff><situacao>Emitida</situacao><optante>Sim"
    "</optante><aliquota>5.0000</aliquota><texto>Pedido 12</texto><servicos><servico><quantidade>2.00</quantidade>"
    "<atividade>Consultoria</atividade><valor>50.00</valor><deducao>0.00</deducao><codigoservico>0107"
    "</codigoservico><aliquota>5.00</aliquota><inss>1.10</inss><total>100.00</total></servico><servico><quantidade>"
    "1.00</quantidade><atividade>Suporte</atividade><valor>20.00</valor><deducao>2.00</deducao><codigoservico>0108"
    "</codigoservico><aliquota>2.00</aliquota><total>18.00</total></servico></servicos><tomador><endereco>Rua A"
    "</endereco><numero>10</numero><complemento>Sala 2</complemento><bairro>Centro</bairro><cep>01001-000</cep>"
    "<cidade>Sao Paulo</cidade><uf>SP</uf><nome>Fulano &amp; Cia</nome><nomefantasia>Fulano</nomefantasia>"
    "<inscricao>998877</inscricao><cpfcnpj>12345678909</cpfcnpj><rgie>123456</rgie><email>fulano@example.com</email>"
    "<ddd>11</ddd><fone>99998888</fone></tomador></nota>";

// Giap's notaFiscal (the layout has no published schema): every element its writer writes, the
// place of the service, a note's numbers and link, zeros stated.
constexpr const char* kRpsGiap =
    "<notaFiscal><dadosPrestador><dataEmissao>10/03/2026</dataEmissao><im>12345</im><numeroRps>1234</numeroRps>"
    "<loteRps>1</loteRps><numeroNota>88</numeroNota><codigoVerificacao>AB12</codigoVerificacao><link>"
    "https://giap.example/n?id=88&amp;c=AB12</link></dadosPrestador><dadosServico><bairro>Jardim</bairro><cep>"
    "01002-000</cep><cidade>Sao Paulo</cidade><complemento>Bloco B</complemento><logradouro>Rua C</logradouro>"
    "<numero>30</numero><pais>Brasil</pais><uf>SP</uf></dadosServico><dadosTomador><bairro>Centro</bairro><cep>"
    "01001-000</cep><cidade>Sao Paulo</cidade><complemento>Sala 2</complemento><documento>12345678909</documento>"
    "<email>f@example.com</email><ie>12345</ie><logradouro>Rua A</logradouro><nomeTomador>Fulano &amp; Cia"
    "</nomeTomador><numero>10</numero><pais>Brasil</pais><tipoDoc>F</tipoDoc><uf>SP</uf></dadosTomador>"
    "<detalheServico><cofins>30.00</cofins><csll>0.00</csll><deducaoMaterial>10.00</deducaoMaterial>"
    "<descontoIncondicional>3.00</descontoIncondicional><inss>11.00</inss><ir>15.00</ir><issRetido>0</issRetido>"
    "<item><aliquota>5.00</aliquota><cnae>6201500</cnae><codigo>1701</codigo><descricao>Consultoria;Suporte &amp; "
    "manutencao</descricao><valor>1000.00</valor></item><obs>Pedido 12</obs><pisPasep>6.50</pisPasep>"
    "</detalheServico></notaFiscal>";

// --- São Paulo's version 1, Cambé, CTAConsult, Governa, eGoverneISS, Lençóis, GeisWeb, Infisc's two
// layouts and the WebFisco family (the DSF layout's other systems take the DSF document above; the
// other rows' documents are in the headers included above).

std::string ErrosDoRpsSaoPaulo1(const std::string& Rps) {
  return ErrosDeSchema(PedidoEnvioRPSSaoPaulo(Rps, "1"),
                       tarvo::teste::SharedPath("schemas/nfse/saopaulo-1/PedidoEnvioRPS_v01.xsd"));
}
std::string ErrosDoRpsSaoPaulo2(const std::string& Rps) {
  return ErrosDeSchema(PedidoEnvioRPSSaoPaulo(Rps, "2"),
                       tarvo::teste::SharedPath("schemas/nfse/saopaulo-2/PedidoEnvioRPS_v02.xsd"));
}

// Every element of São Paulo's RPS (version 1). Stated otherwise than an issued note's: a
// conjugated RPS, the rate as a fraction with three decimals, amounts with one or no decimal,
// a stated zero, a five-digit service code with its leading zero, the service's city of a note
// taxed outside the city, the intermediary's ISS not withheld, a person's number for it.
constexpr const char* kRpsSaoPaulo =
    "<RPS xmlns=\"\"><Assinatura>QUJDRA==</Assinatura><ChaveRPS><InscricaoPrestador>39616924</InscricaoPrestador>"
    "<SerieRPS>BB</SerieRPS><NumeroRPS>4105</NumeroRPS></ChaveRPS><TipoRPS>RPS-M</TipoRPS><DataEmissao>2026-03-10"
    "</DataEmissao><StatusRPS>N</StatusRPS><TributacaoRPS>F</TributacaoRPS><ValorServicos>1500.5</ValorServicos>"
    "<ValorDeducoes>0</ValorDeducoes><ValorPIS>9.75</ValorPIS><ValorCOFINS>0</ValorCOFINS><ValorINSS>10"
    "</ValorINSS><ValorIR>15.00</ValorIR><ValorCSLL>4.5</ValorCSLL><CodigoServico>02660</CodigoServico>"
    "<AliquotaServicos>0.029</AliquotaServicos><ISSRetido>true</ISSRetido><CPFCNPJTomador><CNPJ>98765432000110"
    "</CNPJ></CPFCNPJTomador><InscricaoMunicipalTomador>99887766</InscricaoMunicipalTomador>"
    "<InscricaoEstadualTomador>254123456</InscricaoEstadualTomador><RazaoSocialTomador>Tomador &amp; Filhos Ltda"
    "</RazaoSocialTomador><EnderecoTomador><TipoLogradouro>R</TipoLogradouro><Logradouro>das Flores</Logradouro>"
    "<NumeroEndereco>100</NumeroEndereco><ComplementoEndereco>Sala 2</ComplementoEndereco><Bairro>Centro</Bairro>"
    "<Cidade>3550308</Cidade><UF>SP</UF><CEP>1001000</CEP></EnderecoTomador><EmailTomador>tomador@example.com"
    "</EmailTomador><CPFCNPJIntermediario><CPF>12345678909</CPF></CPFCNPJIntermediario>"
    "<InscricaoMunicipalIntermediario>11223344</InscricaoMunicipalIntermediario><ISSRetidoIntermediario>false"
    "</ISSRetidoIntermediario><EmailIntermediario>intermediario@example.com</EmailIntermediario><Discriminacao>"
    "Consultoria|Suporte &amp; manutencao</Discriminacao><ValorCargaTributaria>120.5</ValorCargaTributaria>"
    "<PercentualCargaTributaria>8.03</PercentualCargaTributaria><FonteCargaTributaria>IBPT</FonteCargaTributaria>"
    "<CodigoCEI>123456789012</CodigoCEI><MatriculaObra>998877</MatriculaObra><MunicipioPrestacao>3509502"
    "</MunicipioPrestacao><NumeroEncapsulamento>4455</NumeroEncapsulamento><ValorTotalRecebido>1400"
    "</ValorTotalRecebido></RPS>";

// Cambé's declaration (the layout's schema is not published): every element its writer writes.
// Stated otherwise than an issued note's: a cultural incentive, a deduction of kind 2, the rate
// with two decimals, amounts with one, a stated zero.
constexpr const char* kRpsCambe =
    "<declaracaoPrestacaoServico><RPS><RPSNumero>321</RPSNumero><RPSDataEmissao>2026-03-10</RPSDataEmissao></RPS>"
    "<dadosPrestador><prestadorCMC>12345</prestadorCMC></dadosPrestador><dadosTomador><tipoTomador>2</tipoTomador>"
    "<tomadorCPFCNPJ>98765432000110</tomadorCPFCNPJ><tomadorInscricaoEstadual>9012345678</tomadorInscricaoEstadual>"
    "<tomadorCMC>7788</tomadorCMC><tomadorRazaoSocial>Tomador &amp; Filhos Ltda</tomadorRazaoSocial>"
    "<tomadorLogradouro>Rua das Flores</tomadorLogradouro><tomadorNumero>100</tomadorNumero><tomadorComplemento>"
    "Sala 2</tomadorComplemento><tomadorBairro>Centro</tomadorBairro><tomadorCEP>86181000</tomadorCEP>"
    "<tomadorMunicipio>4113700</tomadorMunicipio><tomadorUF>PR</tomadorUF><tomadorEmail>tomador@example.com"
    "</tomadorEmail><tomadorPais>1058</tomadorPais></dadosTomador><demaisDados><servicoISS>0107</servicoISS>"
    "<codigoObra>OB-77</codigoObra><ART>ART-2026-1</ART><incentivoFiscal>true</incentivoFiscal>"
    "<optanteSimplesNacional>false</optanteSimplesNacional><aliquota>2.50</aliquota><ISSDevido>4</ISSDevido>"
    "<paisPrestacao>1058</paisPrestacao><municipioPrestacao>4113700</municipioPrestacao><servicoValor>1000.00"
    "</servicoValor><valorBaseCalculo>950.0</valorBaseCalculo><tipoDeducao>2</tipoDeducao><valorDeducao>50.00"
    "</valorDeducao><valorIR>15.00</valorIR><valorPIS>6.50</valorPIS><valorCOFINS>30.00</valorCOFINS><valorCSLL>"
    "0.00</valorCSLL><valorINSS>11.0</valorINSS><servicoDiscriminacao>Consultoria;Suporte &amp; manutencao"
    "</servicoDiscriminacao></demaisDados></declaracaoPrestacaoServico>";

// CTAConsult's nfse (the layout has no published schema): every element its writer writes, an
// intermediary, an item and a federal tax. Stated otherwise than an issued note's: the states'
// names where the writer repeats their codes, a base's reduction and a note's description other
// than the deductions and the service's, a rate with two decimals.
constexpr const char* kRpsCTAConsult =
    "<nfse><prestador><tipoPessoa>2</tipoPessoa><cnpj>11222333000181</cnpj><inscricaoMunicipal>123456"
    "</inscricaoMunicipal><razaoSocial>Prestadora Ltda</razaoSocial><endereco><logradouro>Rua A, 10</logradouro>"
    "<complemento>Sala 1</complemento><bairro>Centro</bairro><cep>13010000</cep><codigoMunipio>6291</codigoMunipio>"
    "<descricaoMunicipio>Campinas</descricaoMunicipio><codigoEstado>SP</codigoEstado><descricaoEstado>SP"
    "</descricaoEstado></endereco><email>prestadora@example.com</email><telefoneDdd>19</telefoneDdd>"
    "<telefoneNumero>33334444</telefoneNumero></prestador><tomador><tomadorIdentificado>1</tomadorIdentificado>"
    "<tipoPessoa>1</tipoPessoa><cpf>12345678909</cpf><inscricaoMunicipal>998877</inscricaoMunicipal><razaoSocial>"
    "Fulano &amp; Cia</razaoSocial><endereco><logradouro>Avenida Brasil, 5</logradouro><complemento>Apto 3"
    "</complemento><bairro>Jardim</bairro><cep>13020000</cep><codigoMunipio>6291</codigoMunipio>"
    "<descricaoMunicipio>Campinas</descricaoMunicipio><codigoEstado>SP</codigoEstado><descricaoEstado>Sao Paulo"
    "</descricaoEstado></endereco><email>fulano@example.com</email><telefoneDdd>19</telefoneDdd><telefoneNumero>"
    "988887777</telefoneNumero><apelido>Fulano</apelido></tomador><intermediador><tipoPessoa>2</tipoPessoa><cnpj>"
    "99888777000166</cnpj><inscricaoMunicipal>4455</inscricaoMunicipal><razaoSocial>Intermediaria Ltda"
    "</razaoSocial><endereco><logradouro>Rua C, 30</logradouro><complemento>Bloco B</complemento><bairro>Vila"
    "</bairro><cep>13030000</cep><codigoMunipio>6291</codigoMunipio><descricaoMunicipio>Campinas"
    "</descricaoMunicipio><codigoEstado>SP</codigoEstado><descricaoEstado>SP</descricaoEstado></endereco><email>"
    "inter@example.com</email><telefoneDdd>19</telefoneDdd><telefoneNumero>32221111</telefoneNumero>"
    "</intermediador><atividadeExecutada><codigoServico>0107</codigoServico><descricaoServico>Suporte;Implantacao"
    "</descricaoServico><codigoAtividade>620150100</codigoAtividade><descricaoAtividade>Desenvolvimento"
    "</descricaoAtividade><localPrestacao><codigoEstado>SP</codigoEstado><descricaoEstado>Sao Paulo"
    "</descricaoEstado><codigoMunipio>6291</codigoMunipio><descricaoMunicipio>Campinas</descricaoMunicipio>"
    "</localPrestacao><tipoTributacao>4</tipoTributacao><tipoRecolhimento>A</tipoRecolhimento><aliquota>2.50"
    "</aliquota></atividadeExecutada><deducoes><tipo>1</tipo></deducoes><detalhamentoNota><descricaoNota>"
    "Contrato 88</descricaoNota><itensServico><item nItem=\"1\"><tributavel>1</tributavel><descricao>Suporte"
    "</descricao><quantidade>2</quantidade><valorUnitario>50.00</valorUnitario><valorTotal>100.00</valorTotal>"
    "</item></itensServico><totais><valotTotalNota>95.00</valotTotalNota><valorTotalServico>100.00"
    "</valorTotalServico><valorTotalDeducao>0.00</valorTotalDeducao><valorTotalISS>2.50</valorTotalISS>"
    "<valorReducaoBC>5.00</valorReducaoBC></totais><impostosFederais><imposto nItem=\"1\"><codigoImposto>2"
    "</codigoImposto><descricaoImposto>IRRF</descricaoImposto><aliquota>1.50</aliquota><valorImposto>1.50"
    "</valorImposto></imposto></impostosFederais></detalhamentoNota></nfse>";

// Governa's tcRps of the layout 1.00 (no published schema): every element its writer writes,
// with a collection regime, two items. Stated otherwise than an issued note's: a print version
// of the document's own, the taker's telephone, a competence other than the RPS's month, amounts
// with a comma and one decimal, stated zeros.
constexpr const char* kRpsGoverna =
    "<tcRps><tcInfRps><tsNumRps>15</tsNumRps><tsCodVer>AB12CD</tsCodVer><tsVrsImp>5</tsVrsImp><tsNumDocTmd>"
    "98765432000110</tsNumDocTmd><tsInsEstTmd>1234</tsInsEstTmd><tsTlfTmd>4733330000</tsTlfTmd><tsInsMunTmd>999"
    "</tsInsMunTmd><tsNomTmd>Tomador &amp; Filhos</tsNomTmd><tsDesEndTmd>Rua das Flores, 100</tsDesEndTmd>"
    "<tsNomBaiTmd>Centro</tsNomBaiTmd><tsNomCidTmd>Blumenau</tsNomCidTmd><tsCodEstTmd>SC</tsCodEstTmd><tsCEPTmd>"
    "89010000</tsCEPTmd><tsEmlTmd>tomador@example.com</tsEmlTmd><tsCodAti>0107</tsCodAti><tsPerAlq>2,5"
    "</tsPerAlq><tsRegRec>00</tsRegRec><tsFrmRec>01</tsFrmRec><tsDatEmsRps>20260310</tsDatEmsRps><tsAnoCpt>2026"
    "</tsAnoCpt><tsMesCpt>02</tsMesCpt><tsVlrRep>0,00</tsVlrRep><tsVlrDed>10,00</tsVlrDed><tsVlrDsc>5,0</tsVlrDsc>"
    "<tsVlrPIS>6,50</tsVlrPIS><tsVlrCOFINS>30,00</tsVlrCOFINS><tsVlrINSS>0,00</tsVlrINSS><tsVlrIR>15,00</tsVlrIR>"
    "<tsVlrCSLL>10,00</tsVlrCSLL><tsVlrOtrRtn>1,50</tsVlrOtrRtn><tsEstServ>SC</tsEstServ><tsMunSvc>4202404"
    "</tsMunSvc><tsDesOtrRtn>Retencao contratual</tsDesOtrRtn><tsObs>Pedido 12</tsObs><tcItensRps><tcItemRps>"
    "<tsSeqItem>1</tsSeqItem><tsDesSvc>Consultoria</tsDesSvc><tsVlrUnt>1000,00</tsVlrUnt></tcItemRps><tcItemRps>"
    "<tsSeqItem>2</tsSeqItem><tsDesSvc>Suporte &amp; manutencao</tsDesSvc><tsVlrUnt>50,5</tsVlrUnt></tcItemRps>"
    "</tcItensRps></tcInfRps></tcRps>";

// eGoverneISS's NotaFiscal (the layout has no published schema): every element its writer
// writes, in the city's namespaces. Stated otherwise than an issued note's: a place of the
// service other than the taker's address, no notice by e-mail to a taker that has an address,
// a rate with two decimals, stated zeros.
constexpr const char* kRpsEGoverneISS =
    "<eis:NotaFiscal xmlns:eis=\"http://eis.teste/mensagens\" xmlns:eis1=\"http://eis.teste/emissor\" "
    "xmlns:eis2=\"http://eis.teste/contribuinte\"><eis1:Aliquota>2.50</eis1:Aliquota><eis1:Atividade>0107"
    "</eis1:Atividade><eis1:CEPPrestacaoServico>06010000</eis1:CEPPrestacaoServico><eis1:ChaveAutenticacao>"
    "CHAVE-EGOV</eis1:ChaveAutenticacao><eis1:CidadePrestacaoServico>Osasco</eis1:CidadePrestacaoServico>"
    "<eis1:CodObra>OB-7</eis1:CodObra><eis1:DataRecibo>2026-03-10</eis1:DataRecibo><eis1:EnderecoPrestacaoServico>"
    "Rua da Obra, 5</eis1:EnderecoPrestacaoServico><eis1:EqptoRecibo>E1</eis1:EqptoRecibo>"
    "<eis1:EstadoPrestacaoServico>SP</eis1:EstadoPrestacaoServico><eis1:Homologacao>true</eis1:Homologacao>"
    "<eis1:InformacoesAdicionais>Pedido 12</eis1:InformacoesAdicionais><eis1:NotaSubstituida>320"
    "</eis1:NotaSubstituida><eis1:NotificarTomadorPorEmail>false</eis1:NotificarTomadorPorEmail><eis1:NumeroCDC>"
    "CDC-9</eis1:NumeroCDC><eis1:NumeroCei>123456789012</eis1:NumeroCei><eis1:NumeroRecibo>15</eis1:NumeroRecibo>"
    "<eis1:SemIncidenciaISS>false</eis1:SemIncidenciaISS><eis1:SimplesNacional>true</eis1:SimplesNacional>"
    "<eis1:SubstituicaoTributaria>true</eis1:SubstituicaoTributaria><eis1:Tomador><eis2:CNPJ>98765432000110"
    "</eis2:CNPJ><eis2:DDD>11</eis2:DDD><eis2:Email>tomador@example.com</eis2:Email><eis2:Endereco><eis2:Bairro>"
    "Centro</eis2:Bairro><eis2:CEP>06020000</eis2:CEP><eis2:Cidade>Osasco</eis2:Cidade><eis2:Complemento>Sala 2"
    "</eis2:Complemento><eis2:Estado>SP</eis2:Estado><eis2:Logradouro>Rua das Flores</eis2:Logradouro>"
    "<eis2:Numero>100</eis2:Numero><eis2:Pais>Brasil</eis2:Pais><eis2:TipoLogradouro>Rua</eis2:TipoLogradouro>"
    "</eis2:Endereco><eis2:InscricaoMunicipal>999</eis2:InscricaoMunicipal><eis2:Nome>Tomador &amp; Filhos"
    "</eis2:Nome><eis2:Telefone>33334444</eis2:Telefone></eis1:Tomador><eis1:TomadorEstrangeiro>false"
    "</eis1:TomadorEstrangeiro><eis1:Valor>1000.00</eis1:Valor><eis1:ValorCSLL>10.00</eis1:ValorCSLL>"
    "<eis1:ValorCOFINS>30.00</eis1:ValorCOFINS><eis1:ValorDeducao>0.00</eis1:ValorDeducao><eis1:ValorINSS>0.00"
    "</eis1:ValorINSS><eis1:ValorIR>15.0</eis1:ValorIR><eis1:ValorOutrosImpostos>1.50</eis1:ValorOutrosImpostos>"
    "<eis1:ValorPisPasep>6.50</eis1:ValorPisPasep><eis1:ValorRepasse>0.00</eis1:ValorRepasse></eis:NotaFiscal>";

// ISSLencois's Nota (the layout has no published schema): every element its writer writes, a
// tax collected in another city. Stated otherwise than an issued note's: PIS and COFINS other
// than the withheld ones, no e-mail to send, a tax form 1, a rate with one decimal.
constexpr const char* kRpsLencois =
    "<Nota><Versao>1.1</Versao><InscricaoMunicipal>12345</InscricaoMunicipal><PASNF><Numero>77</Numero><Data>"
    "2026-03-10</Data></PASNF><Tomador><CPF_CNPJ>98765432000110</CPF_CNPJ><Nome>Tomador &amp; Filhos</Nome>"
    "<Endereco><Logradouro>Rua das Flores</Logradouro><Numero>100</Numero><Complemento>Sala 2</Complemento>"
    "<Bairro>Centro</Bairro><Municipio>3526803</Municipio></Endereco><Email>tomador@example.com</Email>"
    "<Particular>1</Particular></Tomador><CidadeExecucao>3550308</CidadeExecucao><Descricao>Consultoria"
    "</Descricao><ValorTotal>1000.00</ValorTotal><ValorDeducao>0.00</ValorDeducao><Aliquota>2.5</Aliquota>"
    "<ValorPIS>6.50</ValorPIS><ValorCOFINS>30.00</ValorCOFINS><RetencaoIRRF>15.00</RetencaoIRRF><RetencaoINSS>0.00"
    "</RetencaoINSS><RetencaoPIS>0.00</RetencaoPIS><RetencaoCOFINS>0.00</RetencaoCOFINS><RetencaoCSLL>10.00"
    "</RetencaoCSLL><EnviarEmail>0</EnviarEmail><TributacaoISS>1</TributacaoISS><RecolhimentoFora><Aliquota>2.5"
    "</Aliquota><Obrigacao>1</Obrigacao></RecolhimentoFora></Nota>";

// GeisWeb's Rps (the layout has no published schema): every element its writer writes. Stated
// otherwise than an issued note's: amounts with one decimal, stated zeros, the taker's city by
// its code, the place of the service.
constexpr const char* kRpsGeisWeb =
    "<Rps><IdentificacaoRps><NumeroRps>15</NumeroRps></IdentificacaoRps><DataEmissao>10/03/2026</DataEmissao>"
    "<Servico><Valores><ValorServicos>1000.0</ValorServicos><BaseCalculo>950.00</BaseCalculo><Aliquota>2.50"
    "</Aliquota></Valores><CodigoServico>0107</CodigoServico><TipoLancamento>T</TipoLancamento><Discriminacao>"
    "Consultoria &amp; suporte</Discriminacao><MunicipioPrestacaoServico>4106902</MunicipioPrestacaoServico>"
    "</Servico><PrestadorServico><IdentificacaoPrestador><CnpjCpf>11222333000181</CnpjCpf><InscricaoMunicipal>"
    "123456</InscricaoMunicipal><Regime>6</Regime></IdentificacaoPrestador></PrestadorServico><TomadorServico>"
    "<IdentificacaoTomador><CnpjCpf>12345678909</CnpjCpf></IdentificacaoTomador><RazaoSocial>Fulano &amp; Cia"
    "</RazaoSocial><Endereco><Rua>Rua das Flores</Rua><Numero>100</Numero><Bairro>Centro</Bairro><Cidade>4106902"
    "</Cidade><Estado>PR</Estado><Cep>80010000</Cep></Endereco></TomadorServico><OrgaoGerador><CodigoMunicipio>"
    "4119905</CodigoMunicipio><Uf>PR</Uf></OrgaoGerador><OutrosImpostos><Pis>6.50</Pis><Cofins>30.0</Cofins><Csll>"
    "0.00</Csll><Irrf>15.00</Irrf><Inss>0.00</Inss></OutrosImpostos></Rps>";

// Infisc's NFS-e of layout 1.0 (NFSe-Infisc-v1.xsd): every element of the schema, the work's
// registrations in Id, the place of delivery, a carrier, two lines (the second with ISS-ST),
// every withholding with its rate, two instalments, the text, two observations and a
// reimbursement. Stated otherwise than an issued note's: a key that is not the one its fields
// give, the print and note kinds, a place of payment other than the city's, a unit price with
// two decimals, stated zeros, a total other than the services, a boleto to issue.
constexpr const char* kNfseInfisc100 =
    "<NFS-e><infNFSe versao=\"1.00\"><Id><cNFS-e>123</cNFS-e><natOp>1</natOp><mod>01</mod><serie>A</serie>"
    "<nNFS-e>501</nNFS-e><dEmi>2023-07-14</dEmi><hEmi>09:05</hEmi><dSaiEnt>2023-07-15</dSaiEnt><tpNF>0</tpNF>"
    "<cMunFG>4305108</cMunFG><refNF>431122233300018101A00000000501000000999</refNF><tpImp>2</tpImp>"
    "<tpEmis>N</tpEmis><anulada>N</anulada><notadebito>N</notadebito><motAnul>Sem motivo</motAnul>"
    "<dataAnul>2023-07-20</dataAnul><notaSub>400</notaSub><serieSub>A</serieSub><descDesconto>A vista"
    "</descDesconto><descCondEsp>Nenhuma</descCondEsp><numeroArt>ART-1</numeroArt><numeroCei>CEI-2</numeroCei>"
    "<numeroProj>PROJ-3</numeroProj><numeroMatri>MAT-4</numeroMatri></Id>"
    "<emit><CNPJ>11222333000181</CNPJ><xNome>Prestadora &amp; Filhos</xNome><xFant>Prestadora</xFant>"
    "<IM>123456</IM><end><xLgr>Rua A</xLgr><nro>1</nro><xCpl>Sala 2</xCpl><xBairro>Centro</xBairro>"
    "<cMun>4305108</cMun><xMun>Caxias do Sul</xMun><UF>RS</UF><CEP>95010000</CEP><cPais>1058</cPais>"
    "<xPais>Brasil</xPais><fone>5433334444</fone><IE>111222</IE><IEST>333</IEST><IMSTS>444</IMSTS></end></emit>"
    "<TomS><CPF>12345678909</CPF><xNome>Tomador</xNome><ender><xLgr>Rua B</xLgr><nro>2</nro><xCpl>Apto 3</xCpl>"
    "<xBairro>Jardim</xBairro><cMun>4305108</cMun><xMun>Caxias do Sul</xMun><UF>RS</UF><CEP>95020000</CEP>"
    "<cPais>1058</cPais><xPais>Brasil</xPais><fone>5499998888</fone></ender><xEmail>t@exemplo.com.br</xEmail>"
    "<IE>555</IE><IM>666</IM><IMSTS>777</IMSTS><Praca>Porto Alegre-RS</Praca></TomS>"
    "<localEntrega><xLogEntr>Rua C</xLogEntr><xComplEntr>Galpao</xComplEntr><vNumeroEntr>3</vNumeroEntr>"
    "<xBairroEntr>Industrial</xBairroEntr><xCepEntr>95030000</xCepEntr><xCidadeEntr>Caxias do Sul</xCidadeEntr>"
    "<xUFEntr>RS</xUFEntr></localEntrega>"
    "<transportadora><xNomeTrans>Transportes</xNomeTrans><xCpfCnpjTrans>99888777000166</xCpfCnpjTrans>"
    "<xInscEstTrans>888</xInscEstTrans><xPlacaTrans>ABC1234</xPlacaTrans><xEndTrans>Rua D, 4</xEndTrans>"
    "<xMunTrans>Farroupilha</xMunTrans><xUFTrans>RS</xUFTrans><vTipoFreteTrans>1</vTipoFreteTrans>"
    "</transportadora>"
    "<det><nItem>1</nItem><serv><cServ>07</cServ><xServ>Obra</xServ><uTrib>UN</uTrib><qTrib>1.50</qTrib>"
    "<vUnit>10.10</vUnit><vServ>15.15</vServ><vDesc>0.00</vDesc><vBCISS>15.15</vBCISS><pISS>5.00</pISS>"
    "<vISS>0.76</vISS><pRetINSS>11.00</pRetINSS><vRetINSS>1.67</vRetINSS><pRed>0.00</pRed><vRed>0.00</vRed>"
    "<xRetIRF>Retencao IRRF</xRetIRF><pRetIRF>1.50</pRetIRF><vRetIRF>0.23</vRetIRF>"
    "<xRetLei10833-COFINS>Retencao COFINS</xRetLei10833-COFINS><pRetLei10833-COFINS>3.00</pRetLei10833-COFINS>"
    "<vRetLei10833-COFINS>0.46</vRetLei10833-COFINS><xRetLei10833-CSLL>Retencao CSLL</xRetLei10833-CSLL>"
    "<pRetLei10833-CSLL>1.00</pRetLei10833-CSLL><vRetLei10833-CSLL>0.15</vRetLei10833-CSLL>"
    "<xRetLei10833-PIS-PASEP>Retencao PIS</xRetLei10833-PIS-PASEP><pRetLei10833-PIS-PASEP>0.65"
    "</pRetLei10833-PIS-PASEP><vRetLei10833-PIS-PASEP>0.10</vRetLei10833-PIS-PASEP><totalAproxTribServ>2.50"
    "</totalAproxTribServ></serv></det>"
    "<det><nItem>2</nItem><serv><cServ>08</cServ><xServ>Projeto</xServ><uTrib>H</uTrib><qTrib>1.00</qTrib>"
    "<vUnit>100.000</vUnit><vServ>100.00</vServ><pISS>2.00</pISS><vISS>2.00</vISS><totalAproxTribServ>0"
    "</totalAproxTribServ></serv><ISSST><pRedBCST>10.00</pRedBCST><vRedBCST>10.00</vRedBCST><vBCST>90.00</vBCST>"
    "<pISSST>2.00</pISSST><vISSST>1.80</vISSST></ISSST></det>"
    "<total><vReemb>5.00</vReemb><vServ>115.15</vServ><vDesc>0.00</vDesc><vOutro>1.00</vOutro><vtNF>114.15"
    "</vtNF><vtLiq>110.00</vtLiq><totalAproxTrib>2.50</totalAproxTrib><Ret><xRetIRF>Retencao IRRF</xRetIRF>"
    "<pRetIRF>1.50</pRetIRF><vRetIRF>0.23</vRetIRF><xRetLei10833-PIS-PASEP>Retencao PIS</xRetLei10833-PIS-PASEP>"
    "<pRetLei10833-PIS-PASEP>0.65</pRetLei10833-PIS-PASEP><vRetLei10833-PIS-PASEP>0.10</vRetLei10833-PIS-PASEP>"
    "<xRetLei10833-COFINS>Retencao COFINS</xRetLei10833-COFINS><pRetLei10833-COFINS>3.00</pRetLei10833-COFINS>"
    "<vRetLei10833-COFINS>0.46</vRetLei10833-COFINS><xRetLei10833-CSLL>Retencao CSLL</xRetLei10833-CSLL>"
    "<pRetLei10833-CSLL>1.00</pRetLei10833-CSLL><vRetLei10833-CSLL>0.15</vRetLei10833-CSLL><xRetINSS>Retencao INSS"
    "</xRetINSS><vtRetINSS>1.67</vtRetINSS></Ret><fat><nFat>1</nFat><vOrig>115.15</vOrig><vDesc>0.00</vDesc>"
    "<vLiq>110.00</vLiq></fat><ISS><vBCISS>105.15</vBCISS><vISS>2.76</vISS></ISS></total>"
    "<cobr><dup><nDup>1</nDup><dVenc>2023-08-14</dVenc><vDup>60.00</vDup><urlBol>https://boleto.example/1"
    "</urlBol><bBol>1</bBol></dup><dup><nDup>2</nDup><dVenc>2023-09-14</dVenc><vDup>50.00</vDup><bBol>2</bBol>"
    "</dup></cobr><infAdic>Pedido 42;Entrega em maio</infAdic><Observacoes><xinf>Obs 1</xinf><xinf>Obs 2</xinf>"
    "</Observacoes><reemb><nItemReemb>1</nItemReemb><nTit>9</nTit><cReemb>R1</cReemb><xReemb>Taxi</xReemb>"
    "<uReemb>UN</uReemb><qReemb>1.00</qReemb><vReemb>5.00</vReemb><vRepass>0.00</vRepass><vLiquid>5.00</vLiquid>"
    "<tPagto>Dinheiro</tPagto><nLote>3</nLote><dPagto>2023-07-14</dPagto><vDesc>0.00</vDesc></reemb>"
    "</infNFSe></NFS-e>";

// Infisc's NFS-e of layout 1.1 (SchemaCaxias-NFSe.xsd): every element of the schema, a
// cancelled note with its RPS, the building work, a carrier, two lines (the second with ISS-ST
// and no place of taxation), every withholding with its base and rate, two instalments, the text
// in two pieces. Stated otherwise than an issued note's: a key that is not the one its fields
// give, a form of issue and a place of checking other than the fixed ones, a regime code the
// program does not write, unit prices with two and four decimals, stated zeros, a net value of
// the instalments other than the note's.
constexpr const char* kNfseInfisc101 =
    "<NFS-e><infNFSe versao=\"1.1\"><Id><cNFS-e>9</cNFS-e><mod>01</mod><serie>1</serie><nNFS-e>77</nNFS-e>"
    "<dEmi>2024-01-31</dEmi><hEmi>23:59</hEmi><tpNF>1</tpNF><refNF>431122233300018101001000000077000000999"
    "</refNF><tpImp>1</tpImp><tpEmis>C</tpEmis><cancelada>S</cancelada><motCanc>2</motCanc><dataCanc>2024-02-02"
    "</dataCanc><notaSub>70</notaSub><canhoto>1</canhoto><ambienteEmi>2</ambienteEmi><formaEmi>1</formaEmi>"
    "<empreitadaGlobal>1</empreitadaGlobal><codRPS>R-77</codRPS><rps>15</rps><serierps>A</serierps>"
    "<dataEmissaoRpsPapel>2024-01-30</dataEmissaoRpsPapel></Id>"
    "<prest><CNPJ>11222333000181</CNPJ><xNome>Prestadora &amp; Filhos</xNome><xFant>Prestadora</xFant>"
    "<IM>123456</IM><xEmail>p@exemplo.com.br</xEmail><xSite>exemplo.com.br</xSite><end><xLgr>Rua A</xLgr>"
    "<nro>1</nro><xCpl>Sala 2</xCpl><xBairro>Centro</xBairro><cMun>4305108</cMun><xMun>Caxias do Sul</xMun>"
    "<UF>RS</UF><CEP>95010000</CEP><cPais>1058</cPais><xPais>Brasil</xPais></end><fone>5433334444</fone>"
    "<fone2>5433335555</fone2><IE>111222</IE><regimeTrib>4</regimeTrib></prest>"
    "<TomS><CNPJ>99888777000166</CNPJ><xNome>Tomadora</xNome><ender><xLgr>Rua B</xLgr><nro>2</nro>"
    "<xCpl>Apto 3</xCpl><xBairro>Jardim</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF>"
    "<CEP>01001000</CEP><cPais>1058</cPais><xPais>Brasil</xPais></ender><xEmail>t@exemplo.com.br</xEmail>"
    "<IE>555</IE><IM>666</IM><IME>777</IME><fone>1199998888</fone><fone2>1199997777</fone2></TomS>"
    "<dadosDaObra><xLogObra>Rua da Obra</xLogObra><xComplObra>Lote 5</xComplObra><vNumeroObra>50</vNumeroObra>"
    "<xBairroObra>Novo</xBairroObra><xCepObra>95030000</xCepObra><cCidadeObra>4305108</cCidadeObra>"
    "<xCidadeObra>Caxias do Sul</xCidadeObra><xUfObra>RS</xUfObra><cPaisObra>1058</cPaisObra>"
    "<xPaisObra>Brasil</xPaisObra><numeroArt>ART-1</numeroArt><numeroCei>CEI-2</numeroCei><numeroProj>PROJ-3"
    "</numeroProj><numeroMatri>MAT-4</numeroMatri></dadosDaObra>"
    "<transportadora><xNomeTrans>Transportes</xNomeTrans><xCpfCnpjTrans>99888777000166</xCpfCnpjTrans>"
    "<xInscEstTrans>888</xInscEstTrans><xPlacaTrans>ABC1234</xPlacaTrans><xEndTrans>Rua D, 4</xEndTrans>"
    "<cMunTrans>4307906</cMunTrans><xMunTrans>Farroupilha</xMunTrans><xUfTrans>RS</xUfTrans><cPaisTrans>1058"
    "</cPaisTrans><xPaisTrans>Brasil</xPaisTrans><vTipoFreteTrans>0</vTipoFreteTrans></transportadora>"
    "<det><nItem>1</nItem><serv><cServ>07</cServ><cLCServ>702</cLCServ><xServ>Obra</xServ>"
    "<localTributacao>4305108</localTributacao><localVerifResServ>2</localVerifResServ><uTrib>UN</uTrib>"
    "<qTrib>2.00</qTrib><vUnit>50.50</vUnit><vServ>101.00</vServ><vDesc>0.00</vDesc><vBCISS>101.00</vBCISS>"
    "<pISS>5.00</pISS><vISS>5.05</vISS><vBCINSS>101.00</vBCINSS><pRetINSS>11.00</pRetINSS><vRetINSS>11.11"
    "</vRetINSS><vRed>0.00</vRed><vBCRetIR>101.00</vBCRetIR><pRetIR>1.50</pRetIR><vRetIR>1.52</vRetIR>"
    "<vBCCOFINS>101.00</vBCCOFINS><pRetCOFINS>3.00</pRetCOFINS><vRetCOFINS>3.03</vRetCOFINS><vBCCSLL>101.00"
    "</vBCCSLL><pRetCSLL>1.00</pRetCSLL><vRetCSLL>1.01</vRetCSLL><vBCPISPASEP>101.00</vBCPISPASEP>"
    "<pRetPISPASEP>0.65</pRetPISPASEP><vRetPISPASEP>0.66</vRetPISPASEP><totalAproxTribServ>15.00"
    "</totalAproxTribServ></serv></det>"
    "<det><nItem>2</nItem><serv><cServ>08</cServ><cLCServ>703</cLCServ><xServ>Projeto</xServ>"
    "<localVerifResServ>1</localVerifResServ><uTrib>H</uTrib><qTrib>1.00</qTrib><vUnit>100.0000</vUnit>"
    "<vServ>100.00</vServ><pISS>2.00</pISS><vISS>2.00</vISS></serv><ISSST><vRedBCST>10.00</vRedBCST>"
    "<vBCST>90.00</vBCST><pISSST>2.00</pISSST><vISSST>1.80</vISSST></ISSST></det>"
    "<total><vServ>201.00</vServ><vRedBCCivil>0.00</vRedBCCivil><vDesc>0.00</vDesc><vtNF>201.00</vtNF>"
    "<vtLiq>183.67</vtLiq><totalAproxTrib>15.00</totalAproxTrib><Ret><vRetIR>1.52</vRetIR><vRetPISPASEP>0.66"
    "</vRetPISPASEP><vRetCOFINS>3.03</vRetCOFINS><vRetCSLL>1.01</vRetCSLL><vRetINSS>11.11</vRetINSS></Ret>"
    "<vtLiqFaturas>183.00</vtLiqFaturas><ISS><vBCISS>191.00</vBCISS><vISS>7.05</vISS></ISS></total>"
    "<faturas><fat><nItem>1</nItem><nFat>1</nFat><dVenc>2024-02-29</dVenc><vFat>100.00</vFat><tipoVencFat>1"
    "</tipoVencFat><descTipoVencFat>Boleto</descTipoVencFat></fat><fat><nItem>2</nItem><nFat>2</nFat>"
    "<dVenc>2024-03-29</dVenc><vFat>83.00</vFat></fat></faturas><infAdicLT>4305108</infAdicLT>"
    "<infAdicES>N</infAdicES><infAdic>Pedido 42;</infAdic><infAdic>Entrega em maio</infAdic>"
    "<infAdicAT>1</infAdicAT></infNFSe></NFS-e>";

// The NFS-e inside a batch of one, as the provider sends it: the schema's root.
std::string LoteInfisc(const std::string& Nfse, const char* Schema) {
  return ErrosDeSchema("<envioLote versao=\"1.0\"><CNPJ>11222333000181</CNPJ><dhTrans>2023-07-14 09:05:00</dhTrans>" +
                           TrechoDoElemento(Nfse, "NFS-e") + "</envioLote>",
                       tarvo::teste::SharedPath(Schema));
}

// The WebFisco family's EnvNfe as it goes in homologation (the family publishes no schema):
// every parameter, each typed xsd:string, an empty one bare. Stated otherwise than an issued
// note's: a taxable value other than the services', the bases and rates of the federal
// withholdings the program leaves at zero, an issuer of the Simples Nacional with its Simples
// fields, rates with one decimal, stated zeros, other discounts, a text of two lines.
std::string EnvNfeWebFisco() {
  std::string xml =
      "<EnvNfe xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";
  auto p = [&](const std::string& tag, const std::string& valor = {}) {
    xml += valor.empty() ? "<" + tag + "></" + tag + ">"
                         : "<" + tag + " xsi:type=\"xsd:string\">" + valor + "</" + tag + ">";
  };
  p("prf", "46.634.242/0001-05");
  p("usr", "11.222.333/0001-81");
  p("ctr", "15");
  p("cnpj", "123.456.789-09");
  p("cnpjn", "Tomador &amp; Filhos");
  p("ie", "1234");
  p("im", "999");
  p("lgr", "Rua das Flores");
  p("num", "100");
  p("cpl", "Sala 2");
  p("bai", "Centro");
  p("cid", "Barra Bonita");
  p("est", "SP");
  p("cep", "17340000");
  p("fon", "1436410000");
  p("mail", "t@exemplo.com.br");
  p("dat", "07/05/2024");
  const char* parcelas[][3] = {{"1", "07/06/2024", "500.00"}, {"2", "07/07/2024", "500.5"}};
  for (int i = 1; i <= 6; ++i) {
    const std::string f = "f" + std::to_string(i);
    p(f + "n", i <= 2 ? parcelas[i - 1][0] : "");
    p(f + "d", i <= 2 ? parcelas[i - 1][1] : "");
    p(f + "v", i <= 2 ? parcelas[i - 1][2] : "");
  }
  p("item1", "0107");
  p("item2", "0108");
  p("item3");
  p("aliq1", "2.00");
  p("aliq2", "3.5");
  p("aliq3", "0.00");
  p("val1", "500.00");
  p("val2", "500.50");
  p("val3", "0.00");
  p("loc", "6249");
  p("ret", "NAO");
  p("txt", "Consultoria;Suporte");
  p("val", "1000.50");
  p("valtrib", "950.00");
  p("iss", "20.01");
  p("issret", "0.00");
  p("desci", "0.00");
  p("desco", "0.00");
  for (const char* b : {"binss", "birrf", "bcsll", "bpis", "bcofins"}) p(b, "1000.50");
  p("ainss", "11.00");
  p("airrf", "1.50");
  p("acsll", "1.00");
  p("apis", "0.65");
  p("acofins", "3.00");
  p("inss", "110.06");
  p("irrf", "15.01");
  p("csll", "0.00");
  p("pis", "6.50");
  p("cofins", "30.02");
  for (int i = 4; i <= 8; ++i) p("item" + std::to_string(i));
  for (int i = 4; i <= 8; ++i) p("aliq" + std::to_string(i), "0.00");
  for (int i = 4; i <= 8; ++i) p("val" + std::to_string(i), "0.00");
  for (int i = 1; i <= 8; ++i) p("iteser" + std::to_string(i), i == 1 ? "0107" : "");
  for (int i = 1; i <= 8; ++i) p("alqser" + std::to_string(i), i == 1 ? "2.00" : "0.00");
  for (int i = 1; i <= 8; ++i) p("valser" + std::to_string(i), i == 1 ? "1000.50" : "0.00");
  p("paisest");
  p("ssrecbr", "120000.00");
  p("ssanexo", "III");
  p("ssdtini", "01/01/2020");
  p("percded");
  for (int i = 1; i <= 5; ++i)
    for (const char* s : {"itemsac", "itemsaq", "itemsav", "itemsat"}) p(s + std::to_string(i));
  p("sslimite", "NAO");
  p("descoutros", "5.00");
  for (int i = 7; i <= 12; ++i)
    for (const char* s : {"n", "d", "v"}) p("f" + std::to_string(i) + s);
  return xml + "</EnvNfe>";
}

// Faults mended. DSF's RPS with a digest of its own, not the one of its fields (which the issue
// computes); Conam's record with a tax of an acronym the note has no field of its own for.
const std::string kRpsDSFDigestProprio =
    StringReplace(kRpsDSF, "ab80d085d9839e321456fda4eba2e6d6886abd23", "0123456789abcdef0123456789abcdef01234567");
const std::string kRpsConamOutroTributo =
    StringReplace(kRpsConam, "</Reg30Item></Reg30>",
                  "</Reg30Item><Reg30Item><TributoSigla>CLL</TributoSigla><TributoAliquota>1.00</TributoAliquota>"
                  "<TributoValor>10.01</TributoValor></Reg30Item></Reg30>");

using P = TClasseProprio;

// SigISS (the class of its version) for Brumadinho (MG), with the issuer's login.
auto ComponenteSigISS(TClasseProprio AClasse) {
  return ComponenteDaLinha(AClasse, {NaCidade(3109006), ComUsuario("123.456.789-09"), ComSenha("s3cr&ta")});
}

// The WebFisco family (the class of the system), with the city hall's CNPJ.
auto ComponenteWebFisco(TClasseProprio AClasse) {
  return ComponenteDaLinha(AClasse, {ComCNPJPrefeitura("46.634.242/0001-05")});
}

// eGoverneISS for Osasco (SP), with the city's namespaces and the issuer's key.
std::vector<TAjusteDaLinha> AjustesEGoverneISS() {
  std::vector<std::string> cidade = {"[3534401]"};
  for (const char* ambiente : {"Pro", "Hom"})
    for (const auto& [prefixo, uri] : {std::pair{"eis", "http://eis.teste/mensagens"},
                                       std::pair{"eis1", "http://eis.teste/emissor"},
                                       std::pair{"eis2", "http://eis.teste/contribuinte"}})
      cidade.push_back(std::string(ambiente) + "NameSpace." + prefixo + "=" + uri);
  return {NaCidade(3534401), ComParametros(cidade), ComChaveAcesso("CHAVE-EGOV")};
}

// Conam for Bebedouro (SP), São Paulo's own layout in each version, SigISSWeb: each in two rows.
const auto kComponenteConam = ComponenteDaLinha(P::TZUReNFSeProviderConam, {NaCidade(3506102)});
const auto kComponenteSaoPaulo1 = ComponenteDaLinha(P::TZUReNFSeProviderISSSaoPaulo, {NaCidade(3550308)});
const auto kComponenteSaoPaulo2 =
    ComponenteDaLinha(P::TZUReNFSeProviderISSSaoPaulo, {NaCidade(3550308), NaVersao(TVersaoNFSe::ve200)});
const auto kComponenteSigISSWeb = ComponenteDaLinha(P::TZUReNFSeProviderSigISSWeb);

struct TCasoIdaEVolta {
  const char* Provedor;
  std::function<std::unique_ptr<TZUReNFSeX>(const tarvo::teste::TTempFolder&)> Componente;
  std::string Documento;
  // The element both documents are compared at; empty for a JSON layout.
  const char* Elemento;
  // xmllint's verdict on the written document against the layout's schema; none: the layout
  // has no published schema.
  std::function<std::string(const std::string&)> Validar;
  // What the provider sends of the document its writer wrote (none: the document itself).
  std::function<std::string(TZUReNFSeX&, const std::string&)> Enviado = nullptr;
  // The form both texts are compared in, for a layout that is no XML (none: the canonical form
  // of Elemento).
  std::function<std::string(const std::string&)> Forma = nullptr;
};

const TCasoIdaEVolta kCasos[] = {
    // EL, IPM, Conam, DSF, Agili, Equiplano, SigISS 1.00 and 1.03, RLZ and Giap.
    {"EL", [](const tarvo::teste::TTempFolder& p) { return NovoComponenteEL(p, "https://127.0.0.1:1/el"); }, kRpsEL,
     "Rps", [](const std::string& xml) { return ErrosDeSchema(LoteEL(xml), SchemaEL()); }},
    {"IPM", [](const tarvo::teste::TTempFolder& p) { return NovoComponenteIPM(p, "https://127.0.0.1:1/ipm"); }, kRpsIPM,
     "nfse", nullptr},
    {"Conam", kComponenteConam, kRpsConam, "Reg20Item", nullptr},
    {"DSF", ComponenteDaLinha(P::TZUReNFSeProviderISSDSF), kRpsDSF, "RPS",
     [](const std::string& xml) { return ErrosDeSchema(LoteDSF(xml), SchemaDSF("ReqEnvioLoteRPS.xsd")); }},
    {"Agili", ComponenteDaLinha(P::TZUReNFSeProviderAgili, {NaCidade(5107602), ComChaveAcesso(kChaveAgili)}),
     kRpsAgili, "Rps",
     [](const std::string& xml) { return ErrosDeSchema(GerarNfseEnvioAgili(xml), SchemaAgili().Xsd()); }},
    // Arapoti (PR), the city's entity 77.
    {"Equiplano",
     ComponenteDaLinha(P::TZUReNFSeProviderEquiplano,
                       {NaCidade(4101606), ComParametros({"[4101606]", "Params=CodigoCidade:77"})}),
     kRpsEquiplano, "rps",
     [](const std::string& xml) {
       return ErrosDeSchema(LoteEquiplano(xml),
                            tarvo::teste::SharedPath("schemas/nfse/equiplano-1.0/esRecepcionarLoteRpsEnvio_v01.xsd"));
     },
     [](TZUReNFSeX& c, const std::string& xml) {
       return dynamic_cast<TZUReNFSeProviderEquiplano&>(*c.Provider()).PrepararRpsParaLote(xml);
     }},
    {"SigISS 1.00", ComponenteSigISS(P::TZUReNFSeProviderSigISS), kRpsSigISS100, "DescricaoRps", nullptr},
    {"SigISS 1.03", ComponenteSigISS(P::TZUReNFSeProviderSigISS103), kRpsSigISS103, "DescricaoRps", nullptr},
    {"RLZ", ComponenteDaLinha(P::TZUReNFSeProviderRLZ, {NaCidade(3505500), ComChaveAcesso("chave-acesso")}), kRpsRLZ,
     "nota", nullptr},
    {"Giap", ComponenteDaLinha(P::TZUReNFSeProviderGiap), kRpsGiap, "notaFiscal", nullptr},
    // SmarAPD (compared as the service receives it), SoftPlan, Siappa and Simple.
    {"SmarAPD", ComponenteDaLinha(P::TZUReNFSeProviderSmarAPD, {NaCidade(3205002)}), kRpsSmarAPD, "nfd",
     [](const std::string& xml) { return ErrosDeSchema(LoteSmarAPD(xml), SchemaSmarAPD()); }, EnviadoSmarAPD},
    {"SoftPlan", ComponenteDaLinha(P::TZUReNFSeProviderSoftPlan, {NaCidade(4205407), ComChaveAutoriz("123456")}),
     kRpsSoftPlan, "xmlProcessamentoNfpse", nullptr},
    {"Siappa",
     ComponenteDaLinha(P::TZUReNFSeProviderSiappa,
                       {ComUsuario("4711"), ComSenha("se<n>ha&1"), ComChaveAutoriz("TOKEN-123")}),
     kRpsSiappa, "Sdt_ws_001_in_gera_nfse_token", nullptr},
    {"Simple", ComponenteDaLinha(P::TZUReNFSeProviderSimple), kRpsSimple, "Nota", nullptr},
    // São Paulo's version 1, its RPS taken out of the signed request.
    {"ISSSaoPaulo 1", kComponenteSaoPaulo1, kRpsSaoPaulo, "RPS", ErrosDoRpsSaoPaulo1,
     [](TZUReNFSeX&, const std::string& xml) { return TZUReNFSeProviderISSSaoPaulo::RpsDoPedido(xml); }},
    // The DSF layout's other systems write and read its RPS with the same classes.
    {"ISSCampinas", ComponenteDaLinha(P::TZUReNFSeProviderISSCampinas), kRpsDSF, "RPS",
     [](const std::string& xml) { return ErrosDeSchema(LoteDSF(xml), SchemaDSF("ReqEnvioLoteRPS.xsd")); }},
    {"Siat", ComponenteDaLinha(P::TZUReNFSeProviderSiat), kRpsDSF, "RPS",
     [](const std::string& xml) { return ErrosDeSchema(LoteDSF(xml), SchemaDSF("ReqEnvioLoteRPS.xsd")); }},
    // Cambé, CTAConsult (Campinas), Governa, eGoverneISS, Lençóis Paulista and GeisWeb.
    {"ISSCambe", ComponenteDaLinha(P::TZUReNFSeProviderISSCambe, {NaCidade(4103701)}), kRpsCambe,
     "declaracaoPrestacaoServico", nullptr},
    {"CTAConsult", ComponenteDaLinha(P::TZUReNFSeProviderCTAConsult, {NaCidade(3509502)}), kRpsCTAConsult, "nfse",
     nullptr},
    {"Governa", ComponenteDaLinha(P::TZUReNFSeProviderGoverna), kRpsGoverna, "tcRps", nullptr},
    {"eGoverneISS", ComponenteDaLinha(P::TZUReNFSeProvidereGoverneISS, AjustesEGoverneISS()), kRpsEGoverneISS,
     "NotaFiscal", nullptr},
    // The layout's namespace is a relative reference the canonical form refuses: compared
    // without it.
    {"ISSLencois", ComponenteDaLinha(P::TZUReNFSeProviderISSLencois, {NaCidade(3526803)}), kRpsLencois, "Nota", nullptr,
     [](TZUReNFSeX&, const std::string& xml) { return StringReplace(xml, " xmlns=\"NotaFiscal-Geracao.xsd\"", ""); }},
    // GeisWeb's namespace is the city's: none here.
    {"GeisWeb", ComponenteDaLinha(P::TZUReNFSeProviderGeisWeb), kRpsGeisWeb, "Rps", nullptr},
    // The DadosNota family's JSON (compared member by member), SigISS 1.01, São Paulo's version 2,
    // SigISSWeb and Barueri's file of fixed-width records.
    {"Bauhaus", ComponenteDadosNota(P::TZUReNFSeProviderBauhaus, 4205407), kRpsBauhaus, nullptr, nullptr, nullptr,
     FormaJson},
    {"Aspec", ComponenteDadosNota(P::TZUReNFSeProviderAspec, 5103403), kRpsAspec, nullptr, nullptr, nullptr, FormaJson},
    {"eISS", ComponenteDadosNota(P::TZUReNFSeProvidereISS, 3550308), kRpsEISS, nullptr, nullptr, nullptr, FormaJson},
    {"XTRTecnologia", ComponenteDadosNota(P::TZUReNFSeProviderXTRTecnologia, 3550308), kRpsXTRTecnologia, nullptr,
     nullptr, nullptr, FormaJson},
    {"SigISS 1.01", ComponenteSigISS(P::TZUReNFSeProviderSigISS101), kRpsSigISS101, "DescricaoRps", nullptr},
    {"SigISS 1.01, conjugated note", ComponenteSigISS(P::TZUReNFSeProviderSigISS101), kRpsSigISS101Conjugada,
     "DescricaoRps", nullptr},
    // São Paulo's version 2 against its own schema; the other branches of its choices in a
    // second RPS.
    {"ISSSaoPaulo 2", kComponenteSaoPaulo2, kRpsSaoPaulo2, "RPS", ErrosDoRpsSaoPaulo2,
     [](TZUReNFSeX&, const std::string& xml) { return TZUReNFSeProviderISSSaoPaulo::RpsDoPedido(xml); }},
    {"ISSSaoPaulo 2, exterior", kComponenteSaoPaulo2, kRpsSaoPaulo2Exterior, "RPS", ErrosDoRpsSaoPaulo2,
     [](TZUReNFSeX&, const std::string& xml) { return TZUReNFSeProviderISSSaoPaulo::RpsDoPedido(xml); }},
    {"SigISSWeb", kComponenteSigISSWeb, kRpsSigISSWeb, "notafiscal", nullptr},
    {"ISSBarueri", ComponenteDaLinha(P::TZUReNFSeProviderISSBarueri, {NaCidade(3505708)}), RpsBarueri(), nullptr,
     nullptr, nullptr, FormaRegistros},
    // IPM 1.01, the NOTA layouts (AssessorPublico, Smart4), ISSMap (Campinas), Prescon's JSON,
    // CTA200 (layout 2.00, São Paulo) and Intertec (rates with four decimals).
    {"IPM101", NovoComponenteIPM101, kRpsIPM101, "nfse", nullptr},
    {"AssessorPublico", ComponenteDaLinha(P::TZUReNFSeProviderAssessorPublico), kRpsAssessorPublico, "NOTA", nullptr},
    {"Smart4", ComponenteDaLinha(P::TZUReNFSeProviderSmart4), kRpsSmart4, "NOTA", nullptr},
    {"ISSMap",
     ComponenteDaLinha(P::TZUReNFSeProviderISSMap,
                       {NaCidade(3509502), ComChaveAcesso("CHAVE-ACESSO-1"), ComChaveAutoriz("0123456789abcdef")}),
     kRpsISSMap, "rps", nullptr},
    {"Prescon", ComponenteDaLinha(P::TZUReNFSeProviderPrescon), kRpsPrescon, nullptr, nullptr, nullptr, FormaJson},
    {"CTA200",
     ComponenteDaLinha(P::TZUReNFSeProviderCTA200,
                       {NaCidade(3550308), NaVersao(TVersaoNFSe::ve200), ComChaveAcesso("CHAVE-CTA")}),
     kRpsCTA200, "Rps", nullptr},
    {"Intertec",
     ComponenteDaLinha(P::TZUReNFSeProviderIntertec,
                       {NaCidade(3509502), ComParametros({"[3509502]", "Params=Aliquota4Casas:"})}),
     kRpsIntertec, "notaFiscal", nullptr},
    // Infisc's layouts 1.0 and 1.1, each against its schema.
    {"Infisc 1.0", ComponenteDaLinha(P::TZUReNFSeProviderInfisc), kNfseInfisc100, "NFS-e",
     [](const std::string& xml) { return LoteInfisc(xml, "schemas/nfse/infisc-1.0/NFSe-Infisc-v1.xsd"); }},
    {"Infisc 1.1", ComponenteDaLinha(P::TZUReNFSeProviderInfisc101), kNfseInfisc101, "NFS-e",
     [](const std::string& xml) {
       return LoteInfisc(xml, "schemas/nfse/infisc-caxias-1.0/SchemaCaxias-NFSe.xsd");
     }},
    // The WebFisco family: the five systems write and read EnvNfe with the same classes.
    {"WebFisco", ComponenteWebFisco(P::TZUReNFSeProviderWebFisco), EnvNfeWebFisco(), "EnvNfe", nullptr},
    {"Facundo", ComponenteWebFisco(P::TZUReNFSeProviderFacundo), EnvNfeWebFisco(), "EnvNfe", nullptr},
    {"FGMaiss", ComponenteWebFisco(P::TZUReNFSeProviderFGMaiss), EnvNfeWebFisco(), "EnvNfe", nullptr},
    {"PriMax", ComponenteWebFisco(P::TZUReNFSeProviderPriMax), EnvNfeWebFisco(), "EnvNfe", nullptr},
    {"Sam", ComponenteWebFisco(P::TZUReNFSeProviderSam), EnvNfeWebFisco(), "EnvNfe", nullptr},
    // Faults mended.
    {"DSF, digest do RPS lido", ComponenteDaLinha(P::TZUReNFSeProviderISSDSF), kRpsDSFDigestProprio, "RPS",
     [](const std::string& xml) { return ErrosDeSchema(LoteDSF(xml), SchemaDSF("ReqEnvioLoteRPS.xsd")); }},
    {"Conam, tributo de outra sigla", kComponenteConam, kRpsConamOutroTributo, "Reg20Item", nullptr},
};

TEST(IdaEVoltaProprioTest, DocumentoLidoEEscritoDizOMesmo) {
  for (const TCasoIdaEVolta& caso : kCasos) {
    SCOPED_TRACE(caso.Provedor);
    tarvo::teste::TTempFolder pasta;
    std::unique_ptr<TZUReNFSeX> c = caso.Componente(pasta);
    if (caso.Validar) {
      ASSERT_EQ(caso.Validar(caso.Documento), "") << "the row's own document";
    }
    auto forma = [&](const std::string& texto) {
      return caso.Forma ? caso.Forma(texto) : FormaCanonica(texto, caso.Elemento);
    };
    const std::string esperado = forma(caso.Documento);
    ASSERT_NE(esperado, "");
    TNFSe n;
    TtpXML tipo{};
    std::string tratado, xml, alertas;
    ASSERT_TRUE(c->Provider()->LerXML(caso.Documento, n, tipo, tratado));
    ASSERT_TRUE(c->Provider()->GerarXml(n, xml, alertas));
    if (caso.Enviado) xml = caso.Enviado(*c, xml);
    EXPECT_EQ(forma(xml), esperado);
    if (caso.Validar) {
      EXPECT_EQ(caso.Validar(xml), "") << xml;
    }
    // Written once more, from a note read from what was written: the same again.
    TNFSe outra;
    std::string xml2;
    ASSERT_TRUE(c->Provider()->LerXML(xml, outra, tipo, tratado));
    ASSERT_TRUE(c->Provider()->GerarXml(outra, xml2, alertas));
    if (caso.Enviado) xml2 = caso.Enviado(*c, xml2);
    EXPECT_EQ(forma(xml2), esperado);
  }
}

// A note read and then changed is written by the layout's rules where it changed: what the
// document stated there is not written back over the note's new value.
TEST(IdaEVoltaProprioTest, ValorAlteradoDepoisDaLeituraSegueAsRegrasDaEmissao) {
  const struct {
    const char* Caso;
    std::function<std::unique_ptr<TZUReNFSeX>(const tarvo::teste::TTempFolder&)> Componente;
    std::string Documento;
    std::function<void(TNFSe&)> Alterar;
    // What the note written after the change must hold, and what it must no longer hold.
    std::string Escrito;
    std::string NaoEscrito;
  } casos[] = {
      {"Bauhaus: a new observation", ComponenteDadosNota(TClasseProprio::TZUReNFSeProviderBauhaus, 4205407),
       kRpsBauhaus, [](TNFSe& n) { n.OutrasInformacoes = "Pedido 43"; }, R"("Observacoes":"Pedido 43")",
       "Pedido 42"},
      {"Bauhaus: a new net value is the note's total too",
       ComponenteDadosNota(TClasseProprio::TZUReNFSeProviderBauhaus, 4205407), kRpsBauhaus,
       [](TNFSe& n) { n.Servico.Valores.ValorLiquidoNfse = 140; }, R"("ValorTotalNota":140.0)", "149.5"},
      {"Aspec: a new company name is the taker's name too",
       ComponenteDadosNota(TClasseProprio::TZUReNFSeProviderAspec, 5103403), kRpsAspec,
       [](TNFSe& n) { n.Tomador.RazaoSocial = "Beltrano"; }, R"("nomePessoaTomador":"Beltrano")", R"("Fulano")"},
      {"Aspec: a new taker's number goes under the member its length names",
       ComponenteDadosNota(TClasseProprio::TZUReNFSeProviderAspec, 5103403), kRpsAspec,
       [](TNFSe& n) { n.Tomador.IdentificacaoTomador.CpfCnpj = "98765432000110"; },
       R"("cnpjPessoaTomador":"98765432000110")", "cpfPessoaTomador"},
      {"eISS: a new due date gives the month of the service",
       ComponenteDadosNota(TClasseProprio::TZUReNFSeProvidereISS, 3550308), kRpsEISS,
       [](TNFSe& n) { n.DataEmissao = EncodeDate(2026, 4, 10); }, R"("MesPrestacao":4,)", R"("MesPrestacao":2,)"},
      {"eISS: a taker of another city makes a service outside the provider's",
       ComponenteDadosNota(TClasseProprio::TZUReNFSeProvidereISS, 3550308), kRpsEISS,
       [](TNFSe& n) { n.Tomador.Endereco.CodigoMunicipio = "3509502"; }, R"("ForaDoMunicipio":true)",
       R"("ForaDoMunicipio":false)"},
      {"XTRTecnologia: a new item's description",
       ComponenteDadosNota(TClasseProprio::TZUReNFSeProviderXTRTecnologia, 3550308), kRpsXTRTecnologia,
       [](TNFSe& n) { n.Servico.ItemServico.Items(0)->Descricao = "Auditoria"; }, R"("descricao":"Auditoria")",
       "fase 1"},
      {"SigISS 1.01: a new value in the layout's four decimals",
       ComponenteSigISS(P::TZUReNFSeProviderSigISS101), kRpsSigISS101,
       [](TNFSe& n) { n.Servico.Valores.ValorServicos = 1600; }, "<valor>1600,0000</valor>", "1500,50"},
      {"SigISSWeb: a new base for every federal tax", kComponenteSigISSWeb, kRpsSigISSWeb,
       [](TNFSe& n) { n.Servico.Valores.BaseCalculo = 800; }, "<bc_inss>800,00</bc_inss>", "<bc_irrf>900,00"},
      {"ISSSaoPaulo 2: without the entity's kind, no government purchase", kComponenteSaoPaulo2, kRpsSaoPaulo2,
       [](TNFSe& n) { n.IBSCBS.tpEnteGov = TtpEnteGov::tcgNenhum; }, "<indCompGov>0</indCompGov>", "<tpEnteGov>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    tarvo::teste::TTempFolder pasta;
    std::unique_ptr<TZUReNFSeX> componente = c.Componente(pasta);
    TNFSe n;
    TtpXML tipo{};
    std::string tratado, escrito, alertas;
    ASSERT_TRUE(componente->Provider()->LerXML(c.Documento, n, tipo, tratado));
    c.Alterar(n);
    ASSERT_TRUE(componente->Provider()->GerarXml(n, escrito, alertas));
    EXPECT_NE(escrito.find(c.Escrito), std::string::npos) << escrito;
    if (!c.NaoEscrito.empty()) {
      EXPECT_EQ(escrito.find(c.NaoEscrito), std::string::npos) << escrito;
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
