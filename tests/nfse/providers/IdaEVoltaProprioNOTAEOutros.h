#pragma once

// Documents and components of the own layouts' round trips of IPM 1.01, the NOTA layouts, ISSMap,
// Prescon, CTA200 and Intertec: each document carries every element its layout has, stated
// otherwise than a note the program issues would state it where the layout lets it.

#include <memory>
#include <string>

#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/comum/ProprioTestSupport.h"
#include "nfse/providers/ipm/IPMTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// IPM 1.01's nfse (the layout has no published schema), read in homologation, the activity code
// asked for: the root's Id, the form of payment in two instalments, a foreign taker with its
// postcode, an activity code of seven digits, the IBS/CBS group of a property. Stated otherwise
// than an issued note's: an Id other than the RPS number, a stated zero discount, amounts with
// one decimal.
constexpr const char* kRpsIPM101 =
    "<nfse Id=\"rps-15\"><identificador>nfseh_15.A</identificador><nfse_teste>1</nfse_teste>"
    "<rps><nro_recibo_provisorio>15</nro_recibo_provisorio><serie_recibo_provisorio>A</serie_recibo_provisorio>"
    "<data_emissao_recibo_provisorio>10/03/2026</data_emissao_recibo_provisorio>"
    "<hora_emissao_recibo_provisorio>14:05:09</hora_emissao_recibo_provisorio></rps>"
    "<nf><data_fato_gerador>01/03/2026</data_fato_gerador><valor_total>1100,0</valor_total>"
    "<valor_desconto>0,00</valor_desconto><valor_ir>15,00</valor_ir><valor_inss>11,00</valor_inss>"
    "<valor_contribuicao_social>10,00</valor_contribuicao_social><valor_pis>6,50</valor_pis>"
    "<valor_cofins>30,00</valor_cofins><observacao>Pedido 9</observacao></nf>"
    "<prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>8055</cidade></prestador>"
    "<tomador><endereco_informado>1</endereco_informado><tipo>E</tipo><identificador>P-778899</identificador>"
    "<estado>Lisboa</estado><pais>Portugal</pais><nome_razao_social>Cliente &amp; Filhos</nome_razao_social>"
    "<sobrenome_nome_fantasia>Cliente</sobrenome_nome_fantasia><logradouro>Rua Augusta</logradouro>"
    "<email>cliente@example.com</email><numero_residencia>10</numero_residencia><complemento>3 andar"
    "</complemento><ponto_referencia>Praca do Comercio</ponto_referencia><bairro>Baixa</bairro><cidade>Lisboa"
    "</cidade><cep>1100053</cep><ddd_fone_comercial>351</ddd_fone_comercial><fone_comercial>213330000"
    "</fone_comercial><ddd_fone_residencial></ddd_fone_residencial><fone_residencial></fone_residencial>"
    "<ddd_fax></ddd_fax><fone_fax></fone_fax></tomador>"
    "<itens><lista><tributa_municipio_prestador>1</tributa_municipio_prestador>"
    "<codigo_local_prestacao_servico>8055</codigo_local_prestacao_servico><unidade_codigo>1</unidade_codigo>"
    "<unidade_quantidade>3,0000000000</unidade_quantidade><unidade_valor_unitario>300,0000000000"
    "</unidade_valor_unitario><codigo_item_lista_servico>0107</codigo_item_lista_servico>"
    "<codigo_atividade>6201501</codigo_atividade><descritivo>Consultoria</descritivo>"
    "<aliquota_item_lista_servico>2,0000</aliquota_item_lista_servico><situacao_tributaria>0"
    "</situacao_tributaria><valor_tributavel>900,00</valor_tributavel><cno>123456789012</cno></lista>"
    "<lista><tributa_municipio_prestador>0</tributa_municipio_prestador>"
    "<codigo_local_prestacao_servico>8055</codigo_local_prestacao_servico>"
    "<codigo_item_lista_servico>0108</codigo_item_lista_servico><codigo_atividade>620150100</codigo_atividade>"
    "<descritivo>Suporte</descritivo><aliquota_item_lista_servico>3,0000</aliquota_item_lista_servico>"
    "<situacao_tributaria>4</situacao_tributaria><valor_tributavel>200,00</valor_tributavel>"
    "<valor_deducao>5,00</valor_deducao><valor_desconto_incondicional>5,00</valor_desconto_incondicional>"
    "<valor_issrf>6,00</valor_issrf></lista></itens>"
    "<IBSCBS><finNFSe>0</finNFSe><indFinal>0</indFinal><cIndOp>020101</cIndOp><imovel><cCIB>12345678</cCIB>"
    "</imovel><valores><trib><gIBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib></gIBSCBS></trib></valores>"
    "</IBSCBS><genericos><linha><titulo>Contrato</titulo><descricao>C-88</descricao></linha></genericos>"
    "<forma_pagamento><tipo_pagamento>2</tipo_pagamento><parcelas><parcela><numero>1</numero><valor>550,0"
    "</valor><data_vencimento>10/04/2026</data_vencimento></parcela><parcela><numero>2</numero><valor>550,00"
    "</valor><data_vencimento>10/05/2026</data_vencimento></parcela></parcelas></forma_pagamento></nfse>";

// A component of IPM 1.01 for Brusque (SC) that writes the activity code.
inline std::unique_ptr<TZUReNFSeX> NovoComponenteIPM101(const tarvo::teste::TTempFolder& pasta) {
  return NovoComponenteIPM(pasta, "https://127.0.0.1:1/ipm", TClasseProprio::TZUReNFSeProviderIPM101,
                           "GerarTag:codigo_atividade", TVersaoNFSe::ve101);
}

// AssessorPublico's NOTA (the layout has no published schema): every element its writer writes,
// a service outside the city, a due date, a taker abroad. Stated otherwise than an issued
// note's: amounts with one decimal, the COFINS stated without its retention flag, a taker
// outside the country.
constexpr const char* kRpsAssessorPublico =
    "<NOTA><LOTE>7</LOTE><SEQUENCIA>15</SEQUENCIA><DATAEMISSAO>10/03/2026</DATAEMISSAO><HORAEMISSAO>14:05:09"
    "</HORAEMISSAO><LOCAL>F</LOCAL><UFFORA>SP</UFFORA><MUNICIPIOFORA>3550308</MUNICIPIOFORA><SITUACAO>1"
    "</SITUACAO><RETIDO>S</RETIDO><ATIVIDADE>620150100</ATIVIDADE><ALIQUOTAAPLICADA>2.5</ALIQUOTAAPLICADA>"
    "<DEDUCAO>0.00</DEDUCAO><IMPOSTO>25.00</IMPOSTO><RETENCAO>25.0</RETENCAO><OBSERVACAO>Consultoria &amp; suporte"
    "</OBSERVACAO><CPFCNPJ>98765432000110</CPFCNPJ><RGIE>1234</RGIE><NOMERAZAO>Tomador &amp; Filhos</NOMERAZAO>"
    "<NOMEFANTASIA>Tomador</NOMEFANTASIA><MUNICIPIO>3106200</MUNICIPIO><BAIRRO>Centro</BAIRRO><CEP>30110000"
    "</CEP><PREFIXO>Rua</PREFIXO><LOGRADOURO>das Flores</LOGRADOURO><COMPLEMENTO>Sala 2</COMPLEMENTO><NUMERO>100"
    "</NUMERO><EMAIL>tomador@example.com</EMAIL><DENTROPAIS>N</DENTROPAIS><DATAVENCIMENTO>10/04/2026"
    "</DATAVENCIMENTO><PIS>6.50</PIS><RETPIS>S</RETPIS><COFINS>30.00</COFINS><INSS>0.00</INSS><IR>15.0</IR>"
    "<RETIR>S</RETIR><CSLL>10.00</CSLL><RETCSLL>S</RETCSLL><SERVICOS><SERVICO><DESCRICAO>Consultoria</DESCRICAO>"
    "<VALORUNIT>450.00</VALORUNIT><QUANTIDADE>2.00</QUANTIDADE><DESCONTO>0.00</DESCONTO></SERVICO><SERVICO>"
    "<DESCRICAO>Suporte</DESCRICAO><VALORUNIT>100.5</VALORUNIT><QUANTIDADE>1.00</QUANTIDADE><DESCONTO>5.00"
    "</DESCONTO></SERVICO></SERVICOS></NOTA>";

// Smart4's NOTA (the layout has no published schema): every element its writer writes, the
// taker and the taxes in their groups, a text of two lines in the city's line break (CR LF), the
// IMPOSTO stating another amount than OUTRASRETENCOES (a note issued writes both from the one
// other withholdings' value). Stated otherwise than an issued note's: a person's kind for a company's number,
// amounts with one decimal, no deduction of materials, the taxes' responsible the taker.
constexpr const char* kRpsSmart4 =
    "<NOTA><RPS>15</RPS><LOTE>7</LOTE><DATAEMISSAO>10/03/2026</DATAEMISSAO><HORAEMISSAO>14:05:09</HORAEMISSAO>"
    "<LOCAL>F</LOCAL><UFFORA>MG</UFFORA><MUNICIPIOFORA>3106200</MUNICIPIOFORA><SITUACAO>1</SITUACAO><RETIDO>N"
    "</RETIDO><ATIVIDADE>0107</ATIVIDADE><ALIQUOTAAPLICADA>3.00</ALIQUOTAAPLICADA><DEDUCAO>10.0</DEDUCAO><IMPOSTO>"
    "2.25</IMPOSTO><RETENCAO>0.00</RETENCAO><OBSERVACAO>Primeira linha&#13;\nSegunda &amp; linha</OBSERVACAO>"
    "<DEDMATERIAIS>N</DEDMATERIAIS><TOMADOR><NATUREZA>F</NATUREZA><CPFCNPJ>98765432000110</CPFCNPJ><NOMERAZAO>"
    "Tomador &amp; Filhos</NOMERAZAO><NOMEFANTASIA>Tomador</NOMEFANTASIA><MUNICIPIO>3106200</MUNICIPIO><BAIRRO>"
    "Centro</BAIRRO><CEP>30110000</CEP><PREFIXO>Rua</PREFIXO><LOGRADOURO>das Flores</LOGRADOURO><COMPLEMENTO>"
    "Sala 2</COMPLEMENTO><NUMERO>100</NUMERO><DENTROPAIS>S</DENTROPAIS></TOMADOR><IMPOSTOS><RESPONSAVELIMPOSTO>T"
    "</RESPONSAVELIMPOSTO><PIS>6.5</PIS><COFINS>30.00</COFINS><INSS>0.00</INSS><IR>15.00</IR><CSLL>10.00</CSLL>"
    "<OUTRASRETENCOES>1.50</OUTRASRETENCOES></IMPOSTOS><SERVICOS><SERVICO><SERVDESCRICAO>Consultoria"
    "</SERVDESCRICAO><SERVVALORUNIT>450.00</SERVVALORUNIT><SERVQUANTIDADE>2.00</SERVQUANTIDADE></SERVICO><SERVICO>"
    "<SERVDESCRICAO>Suporte</SERVDESCRICAO><SERVVALORUNIT>100.5</SERVVALORUNIT><SERVQUANTIDADE>1.00"
    "</SERVQUANTIDADE></SERVICO></SERVICOS></NOTA>";

// ISSMap's rps (the layout has no published schema): every element its writer writes, each value
// encrypted under the authorization key "0123456789abcdef" (AES-128, as openssl encrypts it)
// but the access key, no NFS-e number yet. Stated otherwise than an issued note's: a rate with
// one decimal, amounts of the base with one decimal and a zero deduction with its zero before
// the point.
constexpr const char* kRpsISSMap =
    "<rps>"
    "<aliquota>MKZkZzGCeAnMQqOCnPpAZQ==</aliquota><status>oc7zHUF8FKAxyNxzSa50Tg==</status>"
    "<cepPrestador>dAkrLGmuEgqNhBA2NFauWA==</cepPrestador>"
    "<cepTomador>ybO1wegd/bs/ot23Kgec+A==</cepTomador>"
    "<cidadePrestador>m/PV7MewQdTqyZqkjPekKw==</cidadePrestador>"
    "<cidadeTomador>6wq7g6pSi2pCqI23zMRnxg==</cidadeTomador>"
    "<codigoServicoPrestado>ZxPZI1grZsIi0LF8CtRWCw==</codigoServicoPrestado>"
    "<cpfCnpjPrestador>8/HsV+mJa1LxVDKBQVOj2g==</cpfCnpjPrestador>"
    "<cpfCnpjTomador>klUYNnNVf2FlI84D823Jmw==</cpfCnpjTomador><numeroNfse></numeroNfse>"
    "<dataHoraEmissao>rnGq9W9XlRLijFKXIllFzxZvuKXqe4fzmNTR2YEilBQ=</dataHoraEmissao>"
    "<descServico>nNxqazr+rM9vBOAInaNpB69p8RZ6wl7YgAplAz6sm3vbBZ827yU2ID9LNCzhUJQB</descServico>"
    "<emailPrestador>aqGhM26fPuUBanUDQEuZ2G7oEPapw81UwZXw0XGxs1c=</emailPrestador>"
    "<emailTomador>Y6+IXVyvknjc3peZ8eq0+lLA6dB3vo5sf0dR430k5rg=</emailTomador>"
    "<enderecoPrestador>ynLIaa4Ptw7yl09OSoAvHw==</enderecoPrestador>"
    "<enderecoTomador>mCVPky37MjU+2AlPRWNTOw==</enderecoTomador>"
    "<estadoPrestador>x/CxvLztsRbW5S74ZkFG0g==</estadoPrestador>"
    "<estadoTomador>x/CxvLztsRbW5S74ZkFG0g==</estadoTomador>"
    "<ieRgPrestador>g+jD4zDIQX+KbUsB6A+NkQ==</ieRgPrestador>"
    "<ieRgTomador>cSUlhI+HVTeMmyr2bH3JIQ==</ieRgTomador>"
    "<imPrestador>XJt2j/wRM6yw8fDJYz2jdA==</imPrestador><imTomador>OtuBwE7FYDiSCKCyOxulGA==</imTomador>"
    "<Key>CHAVE-ACESSO-1</Key><localExecucao>GGRxgi8QsFb+eABENI6AWA==</localExecucao>"
    "<nomeRazaoPrestador>QH+M+XQOqQR0a/NGQWl2ig==</nomeRazaoPrestador>"
    "<nomeRazaoTomador>CHHX9nYVn0xNvqSJyXqaLzdyIuBhqSTFkc2cJ+oWPtQ=</nomeRazaoTomador>"
    "<numeroRPS>pUqB0bFmo0K3R0OdrNbHvA==</numeroRPS>"
    "<retidoNaFonte>HIaDVEni06mOnUjHnzm7/Q==</retidoNaFonte>"
    "<servicoPrestado>3Ys403i76fR7S5/sADzHVw==</servicoPrestado>"
    "<valorBaseCalculo>m+6UIwBi0hxlDMlDwtuuxg==</valorBaseCalculo>"
    "<valorDeducoes>Z/UjfJWMUSyofbtfqnQZLA==</valorDeducoes><valorIss>HBVKYkkHcgn2wRxy/hw4rA==</valorIss>"
    "<valorNota>sdsuHLLtyDEujx/lAulZhA==</valorNota>"
    "<naturezaOperacao>EqTraX5StRb4FiQjWzL90g==</naturezaOperacao>"
    "<valorCredito>6AQ25SG7K/HN+sqC9NWN3Q==</valorCredito><numeroNFSE></numeroNFSE>"
    "<dataHoraEmissaoRPS>rnGq9W9XlRLijFKXIllFzxZvuKXqe4fzmNTR2YEilBQ=</dataHoraEmissaoRPS>"
    "<resposta>EqTraX5StRb4FiQjWzL90g==</resposta>"
    "</rps>";

// Prescon's invoice (a JSON array of one object; the layout has no published schema): every
// member, a building work's address, a deduction of materials. Stated otherwise than an issued
// note's: the activity with its leading zero, the tax not due where the service was though the
// taker withholds it in the provider's city, amounts with trailing zeros.
constexpr const char* kRpsPrescon =
    "[{\"im\":\"4567\",\"NumeroNota\":\"124\",\"DataEmissao\":\"2024-03-05\",\"NomeTomador\":\"Tomador & Filhos\","
    "\"tipoDocTomador\":\"F\",\"documentoTomador\":\"12345678909\",\"InscricaoEstadualTomador\":\"ISENTO\","
    "\"logradouroTomador\":\"Rua das Flores\",\"numeroTomador\":\"100\",\"complementoTomador\":\"Sala 2\","
    "\"bairroTomador\":\"Centro\",\"cidadeTomador\":\"Campinas\",\"ufTomador\":\"SP\",\"PAISTomador\":\"Brasil\","
    "\"emailTomador\":\"tomador@example.com\",\"logradouroServico\":\"Avenida Brasil\",\"CEPTomador\":\"13010000\","
    "\"numeroServico\":\"500\",\"complementoServico\":\"Obra 3\",\"bairroServico\":\"Jardim\","
    "\"cidadeServico\":\"Valinhos\",\"ufServico\":\"SP\",\"issRetido\":\"1\",\"devidoNoLocal\":\"0\","
    "\"observacao\":\"Pedido 42\",\"INSS\":11.0,\"IRPJ\":15.0,\"CSLL\":10.0,\"COFINS\":30.0,\"PISPASEP\":6.5,"
    "\"CEPServico\":\"13270000\",\"PAISServico\":\"Brasil\",\"descricao\":\"Construcao & reforma\","
    "\"atividade\":\"0702\",\"valor\":1000.0,\"aliquota\":2.5,\"deducaoMaterial\":100.0,"
    "\"descontoCondicional\":5.0,\"descontoIncondicional\":10.0,\"valorDeducao\":100.0,\"baseCalculo\":890.0,"
    "\"valorIss\":22.25,\"valorTotalNota\":812.5,\"tipoEnquadramento\":\"N\",\"tipoIss\":\"M\",\"hashMd5\":\"\"}]";

// CTA's Rps, layout 2.00 (it has no published schema): every element, two items in the five
// positions. Stated otherwise than an issued note's: an item's total rounded otherwise than its
// quantity times its price, and the services' total with it, a tax burden's percentage rounded
// otherwise, the INSS's base other than the ISS's, amounts with one decimal.
constexpr const char* kRpsCTA200 =
    "<Rps><IdentificacaoRps><Numero>15</Numero><DataDeEmissao>2024-03-05T10:30:00</DataDeEmissao><Competencia>"
    "03-2024</Competencia><LocalDaPrestacao>3550308</LocalDaPrestacao><LocalDoRecolhimento>3550308"
    "</LocalDoRecolhimento><CodigoDaObra>OB0007</CodigoDaObra><TipoDeTributacao>1</TipoDeTributacao>"
    "</IdentificacaoRps><Servico1><QuantidadeDoItem>2</QuantidadeDoItem><DescritivoDoItem>Consultoria"
    "</DescritivoDoItem><ValorUnitarioDoItem>450.00</ValorUnitarioDoItem><ValorTotalDoItem>900.0"
    "</ValorTotalDoItem></Servico1><Servico2><QuantidadeDoItem>3</QuantidadeDoItem><DescritivoDoItem>Suporte &amp;"
    " manutencao</DescritivoDoItem><ValorUnitarioDoItem>33.33</ValorUnitarioDoItem><ValorTotalDoItem>100.00"
    "</ValorTotalDoItem></Servico2><Servico3><QuantidadeDoItem>0</QuantidadeDoItem><DescritivoDoItem>"
    "</DescritivoDoItem><ValorUnitarioDoItem>0.00</ValorUnitarioDoItem><ValorTotalDoItem>0.00</ValorTotalDoItem>"
    "</Servico3><Servico4><QuantidadeDoItem>0</QuantidadeDoItem><DescritivoDoItem></DescritivoDoItem>"
    "<ValorUnitarioDoItem>0.00</ValorUnitarioDoItem><ValorTotalDoItem>0.00</ValorTotalDoItem></Servico4>"
    "<Servico5><QuantidadeDoItem>0</QuantidadeDoItem><DescritivoDoItem></DescritivoDoItem><ValorUnitarioDoItem>"
    "0.00</ValorUnitarioDoItem><ValorTotalDoItem>0.00</ValorTotalDoItem></Servico5><Valores>"
    "<ValorTotalDosServicos>1000.00</ValorTotalDosServicos><ValorDeducoes>50.00</ValorDeducoes>"
    "<DescontoIncondicionado>0.00</DescontoIncondicionado><DescontoCondicionado>0.00</DescontoCondicionado>"
    "<BaseDeCalculoDoISS>950.00</BaseDeCalculoDoISS><Aliquota>2.00</Aliquota><ValorIss>19.00</ValorIss>"
    "<ValorLiquidoNota>900.00</ValorLiquidoNota><CargaTributariaTotal>16.70</CargaTributariaTotal>"
    "<ValorCargaTributariaTotal>150.00</ValorCargaTributariaTotal></Valores><Informacoes><IssRetido>1</IssRetido>"
    "<ResponsavelRecolhimento>1</ResponsavelRecolhimento><ItemListaServico>01.07</ItemListaServico>"
    "<ClassificacaoCNAE>620150100</ClassificacaoCNAE><CodigoTributacaoMunicipio>0107</CodigoTributacaoMunicipio>"
    "</Informacoes><ValoresRetencoes><AliquotaPIS>0.65</AliquotaPIS><ValorPIS>6.5</ValorPIS><AliquotaCOFINS>3.00"
    "</AliquotaCOFINS><ValorCOFINS>30.00</ValorCOFINS><AliquotaCSLL>1.00</AliquotaCSLL><ValorCSLL>10.00"
    "</ValorCSLL><BaseCalculoINSS>1000.00</BaseCalculoINSS><AliquotaINSS>11.00</AliquotaINSS><ValorINSS>110.00"
    "</ValorINSS><AliquotaIR>1.50</AliquotaIR><ValorIR>15.00</ValorIR></ValoresRetencoes><Observacoes>Pedido 42"
    "</Observacoes><Tomador><Tipo>1</Tipo><CpfCnpj>98765432000110</CpfCnpj><InscricaoMunicipal>999"
    "</InscricaoMunicipal><InscricaoEstadual>1234</InscricaoEstadual><RazaoSocial>Tomador &amp; Filhos"
    "</RazaoSocial></Tomador><Endereco><TipoLogradouro>Rua</TipoLogradouro><Logradouro>das Flores</Logradouro>"
    "<Numero>100</Numero><Complemento>Sala 2</Complemento><Bairro>Centro</Bairro><CodigoMunicipio>3550308"
    "</CodigoMunicipio><Uf>SP</Uf><CodigoPais>1058</CodigoPais><Cep>01010000</Cep><TelefoneContatoTomador>"
    "1133334444</TelefoneContatoTomador><EmailTomador>tomador@example.com</EmailTomador></Endereco></Rps>";

// Intertec's notaFiscal, Giap's layout (no published schema) in a city whose rates go with four
// decimals: every element its writer writes, a company taking the service with the ISS
// withheld, the place of the service abroad. Stated otherwise than an issued note's: amounts
// with one decimal, a zero deduction of materials.
constexpr const char* kRpsIntertec =
    "<notaFiscal><dadosPrestador><dataEmissao>05/03/2024</dataEmissao><im>4567</im><numeroRps>77</numeroRps>"
    "<loteRps>3</loteRps><numeroNota>901</numeroNota><codigoVerificacao>CD34</codigoVerificacao><link>"
    "https://intertec.example/n?id=901&amp;c=CD34</link></dadosPrestador><dadosServico><bairro>Baixa</bairro><cep>"
    "1100-053</cep><cidade>Lisboa</cidade><complemento>3 andar</complemento><logradouro>Rua Augusta</logradouro>"
    "<numero>10</numero><pais>Portugal</pais><uf>EX</uf></dadosServico><dadosTomador><bairro>Centro</bairro><cep>"
    "13010-000</cep><cidade>Campinas</cidade><complemento>Sala 4</complemento><documento>98765432000110"
    "</documento><email>tomador@example.com</email><ie>1234</ie><logradouro>Rua das Flores</logradouro>"
    "<nomeTomador>Tomador &amp; Filhos Ltda</nomeTomador><numero>100</numero><pais>Brasil</pais><tipoDoc>J"
    "</tipoDoc><uf>SP</uf></dadosTomador><detalheServico><cofins>30.0</cofins><csll>10.00</csll>"
    "<deducaoMaterial>0.00</deducaoMaterial><descontoIncondicional>0.00</descontoIncondicional><inss>0.00</inss>"
    "<ir>15.00</ir><issRetido>1</issRetido><item><aliquota>2.5000</aliquota><cnae>6201501</cnae><codigo>0107"
    "</codigo><descricao>Desenvolvimento</descricao><valor>1500.5</valor></item><obs>Contrato 9</obs><pisPasep>"
    "6.50</pisPasep></detalheServico></notaFiscal>";

}  // namespace tarvo::nfse::teste
