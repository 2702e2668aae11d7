#pragma once

// Documents of the round trips of SmarAPD, SoftPlan, Siappa and Simple: each document carries
// every element its layout has, stated otherwise than a note the program issues would state it
// where the layout lets it.

#include <memory>
#include <string>

#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/comum/ProprioTestSupport.h"
#include "nfse/providers/smarapd/ZUReNFSeProviderSmarAPD.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// SmarAPD's nfd as WSEntradaNfd.xsd has it (every element, the optional numerofatura aside,
// which no note carries): not yet numbered, two parcels, two items with their units, the
// carrier, zeros stated, a text of two lines, a service taxed outside the city, an operation of
// nature 400 (whose items say "i", the only one of the layout's withholding codes its schema's
// length lets through).
constexpr const char* kRpsSmarAPD =
    "<nfd><numeronfd>0</numeronfd><codseriedocumento>1</codseriedocumento><codnaturezaoperacao>400"
    "</codnaturezaoperacao><codigocidade>3</codigocidade><inscricaomunicipalemissor>123456"
    "</inscricaomunicipalemissor><dataemissao>07/05/2024</dataemissao><razaotomador>Tomador &amp; Filhos Ltda"
    "</razaotomador><nomefantasiatomador>Tomador</nomefantasiatomador><enderecotomador>Rua das Flores, 100"
    "</enderecotomador><cidadetomador>Serra</cidadetomador><estadotomador>ES</estadotomador><paistomador>Brasil"
    "</paistomador><fonetomador>2733334444</fonetomador><faxtomador></faxtomador><ceptomador>29160000"
    "</ceptomador><bairrotomador>Centro</bairrotomador><emailtomador>tomador@example.com</emailtomador>"
    "<cpfcnpjtomador>98765432000110</cpfcnpjtomador><inscricaoestadualtomador>1234</inscricaoestadualtomador>"
    "<inscricaomunicipaltomador>999</inscricaomunicipaltomador><observacao>Pedido 42;Entrega em maio</observacao>"
    "<tbfatura><fatura><numfatura>1</numfatura><vencimentofatura>10/06/2024</vencimentofatura><valorfatura>"
    "750,00</valorfatura></fatura><fatura><numfatura>2</numfatura><vencimentofatura>10/07/2024"
    "</vencimentofatura><valorfatura>800,50</valorfatura></fatura></tbfatura>"
    "<tbservico><servico><unidade>H</unidade><quantidade>2,00</quantidade><descricao>Consultoria</descricao>"
    "<codatividade>107</codatividade><valorunitario>750,0000</valorunitario><aliquota>2,00</aliquota>"
    "<impostoretido>i</impostoretido></servico><servico><unidade>UN</unidade><quantidade>1,00</quantidade>"
    "<descricao>Suporte &amp; manutenção</descricao><codatividade>108</codatividade><valorunitario>50,5000"
    "</valorunitario><aliquota>0,00</aliquota><impostoretido>i</impostoretido></servico></tbservico>"
    "<razaotransportadora>Transportes Ltda</razaotransportadora><cpfcnpjtransportadora>11222333000181"
    "</cpfcnpjtransportadora><enderecotransportadora>Rua B, 5</enderecotransportadora><tipofrete>2</tipofrete>"
    "<quantidade></quantidade><especie></especie><pesoliquido>0</pesoliquido><pesobruto>0</pesobruto>"
    "<pis>1,50</pis><cofins>0,00</cofins><csll>0,00</csll><irrf>2,25</irrf><inss>0,00</inss>"
    "<descdeducoesconstrucao>Material</descdeducoesconstrucao><totaldeducoesconstrucao>0,00"
    "</totaldeducoesconstrucao><tributadonomunicipio>false</tributadonomunicipio><numerort>15</numerort>"
    "<codigoseriert>1</codigoseriert><dataemissaort>06/05/2024</dataemissaort></nfd>";

// The batch of one nfd, as the provider sends it: the schema's root.
inline std::string LoteSmarAPD(const std::string& Nfd) { return "<tbnfd>" + Nfd + "</tbnfd>"; }

inline std::string SchemaSmarAPD() { return tarvo::teste::SharedPath("schemas/nfse/smarapd-1.00/WSEntradaNfd.xsd"); }

// The nfd as the batch carries it (without the namespace the writer may declare).
inline std::string EnviadoSmarAPD(TZUReNFSeX& c, const std::string& xml) {
  return dynamic_cast<TZUReNFSeProviderSmarAPD&>(*c.Provider()).PrepararRpsParaLote(xml);
}

// SoftPlan's RPS (the layout has no published schema): every element, in the order the system
// reads them, two items with every field, the authorisation (AEDF) the settings hold, a text of
// two lines. Stated otherwise than an issued note's: the items' rates as the fractions the
// layout has (a note issued states them in percent).
constexpr const char* kRpsSoftPlan =
    "<xmlProcessamentoNfpse><bairroTomador>Centro</bairroTomador><baseCalculo>1500.50</baseCalculo>"
    "<cfps>9201</cfps><codigoMunicipioTomador>4205407</codigoMunicipioTomador><codigoPostalTomador>88010000"
    "</codigoPostalTomador><complementoEnderecoTomador>Sala 2</complementoEnderecoTomador><dadosAdicionais>"
    "Pedido 42;Entrega em maio</dadosAdicionais><dataEmissao>2024-05-07</dataEmissao><emailTomador>"
    "fulano@example.com</emailTomador><identificacao>15</identificacao><identificacaoTomador>12345678909"
    "</identificacaoTomador><inscricaoMunicipalTomador>998877</inscricaoMunicipalTomador><itensServico>"
    "<itemServico><aliquota>0.0200</aliquota><baseCalculo>1000.0000</baseCalculo><cst>0</cst><descricaoServico>"
    "Consultoria</descricaoServico><idCNAE>1234</idCNAE><quantidade>2.00</quantidade><valorTotal>1000.0000"
    "</valorTotal><valorUnitario>500.0000</valorUnitario></itemServico><itemServico><aliquota>0.0500</aliquota>"
    "<baseCalculo>500.5000</baseCalculo><cst>1</cst><descricaoServico>Suporte &amp; manutencao"
    "</descricaoServico><idCNAE>4321</idCNAE><quantidade>1.00</quantidade><valorTotal>500.5000</valorTotal>"
    "<valorUnitario>500.5000</valorUnitario></itemServico></itensServico><logradouroTomador>Rua das Flores"
    "</logradouroTomador><nomeMunicipioTomador>Florianopolis</nomeMunicipioTomador><numeroAEDF>123456"
    "</numeroAEDF><numeroEnderecoTomador>100</numeroEnderecoTomador><paisTomador>1058</paisTomador>"
    "<razaoSocialTomador>Fulano &amp; Cia</razaoSocialTomador><telefoneTomador>4833330000</telefoneTomador>"
    "<ufTomador>SC</ufTomador><valorISSQN>45.03</valorISSQN><valorTotalServicos>1500.50</valorTotalServicos>"
    "</xmlProcessamentoNfpse>";

// Siappa's RPS (the layout has no published schema): every element its writer writes, with the
// issuer's login the component's settings hold and the homologation option. Stated otherwise
// than an issued note's: a company's kind for a person's number, the tax due elsewhere with its
// rate for a note that names no city, zero deductions, a summary of two lines.
constexpr const char* kRpsSiappa =
    "<Sdt_ws_001_in_gera_nfse_token><ws_001_in_prest_insc_seq>4711</ws_001_in_prest_insc_seq>"
    "<ws_001_in_prest_cnpj>11222333000181</ws_001_in_prest_cnpj><ws_001_in_prest_ws_senha>se&lt;n&gt;ha&amp;1"
    "</ws_001_in_prest_ws_senha><ws_001_in_prest_ws_token>TOKEN-123</ws_001_in_prest_ws_token>"
    "<ws_001_in_tom_nat>J</ws_001_in_tom_nat><ws_001_in_tom_cpf_cnpj>12345678909</ws_001_in_tom_cpf_cnpj>"
    "<ws_001_in_tom_nome_rso>Fulano &amp; Cia</ws_001_in_tom_nome_rso><ws_001_in_tom_end_log_tip>R"
    "</ws_001_in_tom_end_log_tip><ws_001_in_tom_end_log_des>das Flores</ws_001_in_tom_end_log_des>"
    "<ws_001_in_tom_end_nro>100</ws_001_in_tom_end_nro><ws_001_in_tom_end_compl>Sala 2</ws_001_in_tom_end_compl>"
    "<ws_001_in_tom_end_bairro>Centro</ws_001_in_tom_end_bairro><ws_001_in_tom_end_cidade>Macapa"
    "</ws_001_in_tom_end_cidade><ws_001_in_tom_end_uf>AP</ws_001_in_tom_end_uf><ws_001_in_tom_end_cep>68900000"
    "</ws_001_in_tom_end_cep><ws_001_in_tom_e_mail>fulano@example.com</ws_001_in_tom_e_mail>"
    "<ws_001_in_nfse_cod_atividade>0107</ws_001_in_nfse_cod_atividade><ws_001_in_nfse_desc_resumida>Suporte;"
    "Maio</ws_001_in_nfse_desc_resumida><ws_001_in_nfse_desc_detalhada>Suporte tecnico;Horas de maio"
    "</ws_001_in_nfse_desc_detalhada><ws_001_in_nfse_valor_bruto>1500.50</ws_001_in_nfse_valor_bruto>"
    "<ws_001_in_nfse_valor_deducoes>0.00</ws_001_in_nfse_valor_deducoes><ws_001_in_nfse_local_retencao>N"
    "</ws_001_in_nfse_local_retencao><ws_001_in_nfse_aliquota_aplicada>2.50</ws_001_in_nfse_aliquota_aplicada>"
    "<ws_001_in_nfse_opcao_envio_e_mail>S</ws_001_in_nfse_opcao_envio_e_mail><ws_001_in_opcao_execucao>T"
    "</ws_001_in_opcao_execucao></Sdt_ws_001_in_gera_nfse_token>";

// Simple's Nota as its writer sends it (the layout has no published schema): every element, a
// taker abroad, two items (their count in the two digits the layout has), every federal
// withholding, a text of two lines.
constexpr const char* kRpsSimple =
    "<Nota><sRetorno></sRetorno><sContribuinte>11222333000181</sContribuinte><iRecibo>15</iRecibo><dDataRecibo>"
    "2024-05-07</dDataRecibo><iNota>0</iNota><sSerie>A1</sSerie><dDataEmissao>2024-05-07</dDataEmissao>"
    "<sCodigoVerificador></sCodigoVerificador><sSituacao>N</sSituacao><sSt>N</sSt><sTributacao>P</sTributacao>"
    "<nValorTotal>1500.50</nValorTotal><nValorIss>45.02</nValorIss><nValorBaseCalculo>1500.50</nValorBaseCalculo>"
    "<tTomador><sCPFTomador>12345678909</sCPFTomador><sNomeTomador>Fulano &amp; Cia</sNomeTomador>"
    "<sCidadeTomador>Lisboa</sCidadeTomador><sEnderecoTomador>Rua Augusta, 10</sEnderecoTomador><sEmailTomador>"
    "fulano@example.com</sEmailTomador><sUfTomador>EX</sUfTomador><sTipoTomador>E</sTipoTomador></tTomador>"
    "<iLinhas>02</iLinhas><nIrAliquota>1.50</nIrAliquota><nIrValor>22.51</nIrValor><nPisPasep>9.75</nPisPasep>"
    "<nCofins>45.02</nCofins><nInss>0.00</nInss><nCsll>15.01</nCsll><tItens><Itens><iSequencia>1</iSequencia>"
    "<iServico>0107</iServico><sCNAE>620150100</sCNAE><nValorServico>500.00</nValorServico><sDescricao>"
    "Consultoria</sDescricao><nAliquota>3.00</nAliquota><nValorIss>30.00</nValorIss><nValorTotal>1000.00"
    "</nValorTotal></Itens><Itens><iSequencia>2</iSequencia><iServico>0108</iServico><sCNAE>620150100</sCNAE>"
    "<nValorServico>500.50</nValorServico><sDescricao>Suporte</sDescricao><nAliquota>3.00</nAliquota><nValorIss>"
    "15.02</nValorIss><nValorTotal>500.50</nValorTotal></Itens></tItens><sObservacao1>Pedido 42;Entrega em maio"
    "</sObservacao1></Nota>";

}  // namespace tarvo::nfse::teste
