#pragma once

// Documents and components of more own layouts' round trips: the REST systems that send a note
// as JSON (Bauhaus, Aspec, eISS, XTRTecnologia), whose texts are compared by value, member by
// member, SigISS 1.01's and São Paulo version 2's RPS, SigISSWeb's notafiscal and Barueri's RPS
// file. Each document carries every member, element or field its writer writes, stated otherwise
// than a note the program issues would state it where the layout lets it.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "nfse/providers/IdaEVoltaProprioComponente.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/comum/ProprioTestSupport.h"
#include "nfse/providers/dadosnota/ZUReNFSeProviderDadosNota.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

namespace detalhe_json {

// Every number as a double: a JSON number is compared by its value, 2 and 2.0 being the same.
inline void NumerosComoValor(nlohmann::json& j) {
  if (j.is_number()) j = j.get<double>();
  else if (j.is_structured())
    for (nlohmann::json& filho : j) NumerosComoValor(filho);
}

}  // namespace detalhe_json

// The text as JSON in one form: objects' members in the order of their names, numbers by value,
// strings as they are. Empty when the text is no JSON.
inline std::string FormaJson(const std::string& texto) {
  nlohmann::json j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded()) return {};
  detalhe_json::NumerosComoValor(j);
  return j.dump();
}

// The row's maker of a DadosNota system's component for that city, with the issuer's logins.
inline auto ComponenteDadosNota(TClasseProprio AClasse, int ACidade) {
  return ComponenteDaLinha(AClasse, {NaCidade(ACidade), ComUsuario("usuario-rest"), ComChaveAcesso("chave-rest")});
}

// Bauhaus's DadosNota: every member its writer writes. Stated otherwise than an issued note's:
// an RPS kind 2, other deductions, a net value and a note's total other than the values give,
// line breaks by the layout's marker, a stated zero.
constexpr const char* kRpsBauhaus =
    R"({"DadosNota":{"MunicipioPrestacao":4205407,"NaturezaOperacao":2,"IssRetido":"S",)"
    R"("Observacoes":"Pedido 42;Entrega em maio","Atividade":{"Codigo":107,"CodigoCnae":"6201501",)"
    R"("CodigoLc116":"01.07"},"Prestador":{"InscricaoMunicipal":"123456"},"Tomador":{"TipoPessoa":"J",)"
    R"("NrDocumento":"98765432000110","RazaoSocial":"Tomador & Filhos Ltda","Endereco":{"Logradouro":)"
    R"("Avenida Paulista","Numero":"1000","Complemento":"Sala 5","Bairro":"Bela Vista","Municipio":3550308,)"
    R"("Cep":1310100},"Contato":{"Telefone":"1133334444","Email":"tomador@example.com"}},"Rps":{"Numero":15,)"
    R"("Serie":1,"Tipo":2,"DataEmissao":"2026-03-10"},"Servicos":[{"Unidade":"H","Quantidade":2.0,)"
    R"("Descricao":"Desenvolvimento;fase 1","ValorUnitario":50.25},{"Unidade":"UN","Quantidade":1.0,)"
    R"("Descricao":"Suporte","ValorUnitario":50.0}],"Valores":{"ValorServicos":150.5,"ValorDeducoes":0.5,)"
    R"("ValorOutrasDeducoes":1.5,"ValorPis":1.25,"ValorCofins":0.0,"ValorInss":0.0,"ValorIr":2.0,)"
    R"("ValorCsll":0.0,"OutrasRetencoes":0.75,"DescontoIncondicionado":1.0,"DescontoCondicionado":0.0,)"
    R"("BaseCalculo":150.0,"Aliquota":5.0,"ValorIss":7.5,"ValorLiquidoNota":139.0,"ValorTotalTributos":12.3,)"
    R"("ValorCredito":0.0,"ValorTotalNota":149.5}}})";

// Aspec's array of one flat object: every member its writer writes. Stated otherwise than an
// issued note's: the system's ids of the district and the street, a taker's name other than its
// company name, a person's number that lost its leading zero, the place of the service at the
// provider's city, line breaks by the marker.
constexpr const char* kRpsAspec =
    R"([{"cnpjPessoaPrestador":"11222333000181","cpfPessoaTomador":"2345678909","nomePessoaTomador":"Fulano",)"
    R"("razaoSocialPessoaTomador":"Fulano de Tal ME","nomeFantasiaTomador":"Fulano Consultoria","bairroId":"77",)"
    R"("logradouroId":"1234","bairroEnderecoTomador":"Centro","logradouroEnderecoTomador":"Rua das Flores",)"
    R"("numeroEnderecoTomador":"100","complementoEnderecoTomador":"Sala 2","inscricaoEstadualTomador":"ISENTO",)"
    R"("inscricaoMunicipalTomador":"998877","dddFixoTomador":"65","telefoneFixoTomador":"33334444",)"
    R"("emailTomador":"fulano@example.com","paisLocalPrestacaoServico":{"codigoBacen":1058},)"
    R"("localPrestacaoServico":{"codIBGE":5103403},"servico":{"codigo":"01.07"},"aliquota":2.5,)"
    R"("issRetidoPeloTomador":"SIM","discriminacaoServico":"Consultoria;Suporte & manutencao",)"
    R"("valorTotal":1000.0,"valorDeducoes":50.0,"descontoCondicionado":0.0,"descontoIncondicionado":10.0,)"
    R"("valorBaseCalculo":940.0,"cofins":30.0,"csll":10.0,"inss":0.0,"irrf":15.0,"pisPasep":6.5,)"
    R"("rpsDataEmissaoStr":"10/03/2026","rpsSerie":"A1","rpsNumero":321,"tokenRPS":"chave-rest"}])";

// eISS's NotaFiscal: every member its writer writes. Stated otherwise than an issued note's: the
// month of the service before the due date's, a service in the provider's city for a taker of
// another, a share of taxes, the taker's country spelt otherwise at the root, line breaks by the
// marker.
constexpr const char* kRpsEISS =
    R"({"NotaFiscal":{"MesPrestacao":2,"AnoPrestacao":2026,"CodigoServico":"0107",)"
    R"("CodigoIbgeMunicipioPrestacao":3550308,"Vencimento":"10/03/2026","ForaDoMunicipio":false,"Valor":1000.0,)"
    R"("ValorDeducao":50.0,"ValorDescontoCondicional":5.0,"ValorDescontoIncondicional":10.0,"ValorPis":6.5,)"
    R"("ValorCofins":30.0,"ValorIrrf":15.0,"ValorInss":0.0,"ValorCsll":10.0,"ValorOutrasRetencoes":1.5,)"
    R"("Aliquota":2.5,"Tributacao":"T","PercentualIbpt":13,"Observacoes":"Pedido 12;Contrato 7",)"
    R"("PaisPrestacao":1058,"CodigoArt":"ART-1","MatriculaCei":"123456789012","Correlacao":"321",)"
    R"("Tomador":{"Ccm":"998877","Documento":{"Tipo":"2","Valor":"98765432000110"},"Nome":"Tomador & Filhos",)"
    R"("RgIe":"1234","Telefone":"1933334444","Email":"tomador@example.com","Endereco":{"Logradouro":"Rua A",)"
    R"("Numero":"10","Complemento":"Sala 2","Bairro":"Centro","Cep":13010000,"Cidade":"Campinas",)"
    R"("Estado":"SP","Pais":"Brasil"}},"TomadorPais":"BRASIL","Itens":[{"Quantidade":2.0,"ValorUnitario":250.0,)"
    R"("Descricao":"Consultoria;fase 1"},{"Quantidade":1.0,"ValorUnitario":500.0,"Descricao":"Suporte"}]}})";

// XTRTecnologia's flat object: every member its writer writes. Stated otherwise than an issued
// note's: the note's id and number, a substituted note, the materials' value, the competence
// before the emission's month, line breaks by the marker.
constexpr const char* kRpsXTRTecnologia =
    R"({"userid":"usuario-rest","token":"chave-rest","id":4411,"nr_nota":88,"ano":2026,"mes":2,)"
    R"("data_emissao":"10/03/2026 14:05:09","valor_nota":1000.0,"obs":"Pedido 12;Contrato 7","cod_issqn":"0107",)"
    R"("cod_cnae":"6201501","modalidade":"2","nrrps":321,"nrnotasub":"87","local":"Sao Paulo",)"
    R"("nome_tomador":"Tomador & Filhos","tinscricao":"998877","tcnpjcpf":"98765432000110",)"
    R"("tlogradouro":"Rua A","tnumero":"10","tcomplemento":"Sala 2","tbairro":"Centro","tcidade":"Sao Paulo",)"
    R"("tuf":"SP","tcep":1001000,"temail":"tomador@example.com","tfone":"1133334444","valor_base":950.0,)"
    R"("valor_desc":5.0,"valor_desci":10.0,"aliquota_iss":2.5,"valor_iss":23.75,"valor_outros":50.0,)"
    R"("valor_inss":0.0,"valor_ir":15.0,"valor_pis":6.5,"valor_cofins":30.0,"valor_csll":10.0,)"
    R"("valor_materiais":40,"codigo_obra":"OB-1","nr_art":"ART-1","motivo_canc":"","itens":[{"item":1,)"
    R"("descricao":"Consultoria;fase 1","valor_total":600.0,"tributavel":"S"},{"item":2,"descricao":"Material",)"
    R"("valor_total":400.0,"tributavel":"N"}]})";

// SigISS 1.01's RPS (the 1.00 document; the layout has no published schema): every element its
// GerarNota has, the Simples rate, the legacy id, the building work, the taker's registrations,
// complement and telephone, the other city by name and code. Stated otherwise than an issued
// note's: rates and amounts with two decimals, a withheld ISS other than the note's ISS, the
// description's line breaks by the layout's marker.
constexpr const char* kRpsSigISS101 =
    "<GerarNota xmlns=\"urn:sigiss_ws\"><DescricaoRps><ccm>123456</ccm><cnpj>11222333000181</cnpj><senha>s3cr&amp;ta"
    "</senha><crc>CRC1</crc><crc_estado>MG</crc_estado><aliquota_simples>2,50</aliquota_simples><id_sis_legado>"
    "4411</id_sis_legado><servico>0107</servico><codigo_obra>OB-7</codigo_obra><obra_art>ART-9</obra_art>"
    "<situacao>tp</situacao><valor>1500,50</valor><base>1400,00</base><descricaoNF>Primeira linha|Segunda &amp; "
    "linha</descricaoNF><tomador_tipo>4</tomador_tipo><tomador_cnpj>98765432000110</tomador_cnpj><tomador_email>"
    "tomador@example.com</tomador_email><tomador_ie>254123456</tomador_ie><tomador_im>998877</tomador_im>"
    "<tomador_razao>Tomador &amp; Filhos Ltda</tomador_razao><tomador_fantasia>Tomador</tomador_fantasia>"
    "<tomador_endereco>Rua das Flores</tomador_endereco><tomador_numero>100</tomador_numero><tomador_complemento>"
    "Sala 2</tomador_complemento><tomador_bairro>Centro</tomador_bairro><tomador_CEP>35460000</tomador_CEP>"
    "<tomador_cod_cidade>3109006</tomador_cod_cidade><tomador_fone>3135710000</tomador_fone><rps_num>00123"
    "</rps_num><rps_serie>1</rps_serie><rps_tipo>1</rps_tipo><rps_dia>05</rps_dia><rps_mes>03</rps_mes><rps_ano>"
    "2024</rps_ano><rps_substituido>122</rps_substituido><outro_municipio>Belo Horizonte</outro_municipio>"
    "<cod_outro_municipio>3106200</cod_outro_municipio><retencao_iss>28,00</retencao_iss><pis>9,75</pis><cofins>"
    "0,00</cofins><inss>1,5</inss><irrf>0,0000</irrf><csll>4,50</csll></DescricaoRps></GerarNota>";

// Every element of São Paulo's RPS of version 2, as its published schema (TiposNFe_v02.xsd,
// tpRPS) has it. Stated otherwise than an issued note's: a municipal registration of more
// than the first version's eight digits, the initial amount charged other than the services'
// value, an instalment paid ahead, stated zeros, the rate as a fraction with three decimals, the
// place of a service taxed in the city, the note referred to, and the tax reform's group with a
// recipient of an address in the country and abroad, an acquirer by CPF, a service not provided
// in person, a property, a government purchase and both classifications.
constexpr const char* kRpsSaoPaulo2 =
    "<RPS xmlns=\"\"><Assinatura>QUJDRA==</Assinatura><ChaveRPS><InscricaoPrestador>39616924</InscricaoPrestador>"
    "<SerieRPS>BB</SerieRPS><NumeroRPS>4105</NumeroRPS></ChaveRPS><TipoRPS>RPS</TipoRPS><DataEmissao>2026-03-10"
    "</DataEmissao><StatusRPS>N</StatusRPS><TributacaoRPS>T</TributacaoRPS><ValorServicos>1500.5</ValorServicos>"
    "<ValorDeducoes>0</ValorDeducoes><ValorPIS>9.75</ValorPIS><ValorCOFINS>0</ValorCOFINS><ValorINSS>10</ValorINSS>"
    "<ValorIR>15.00</ValorIR><ValorCSLL>4.5</ValorCSLL><CodigoServico>02660</CodigoServico><AliquotaServicos>0.029"
    "</AliquotaServicos><ISSRetido>false</ISSRetido><CPFCNPJTomador><CNPJ>98765432000110</CNPJ></CPFCNPJTomador>"
    "<InscricaoMunicipalTomador>998877665</InscricaoMunicipalTomador><InscricaoEstadualTomador>254123456"
    "</InscricaoEstadualTomador><RazaoSocialTomador>Tomador &amp; Filhos Ltda</RazaoSocialTomador><EnderecoTomador>"
    "<TipoLogradouro>R</TipoLogradouro><Logradouro>das Flores</Logradouro><NumeroEndereco>100</NumeroEndereco>"
    "<ComplementoEndereco>Sala 2</ComplementoEndereco><Bairro>Centro</Bairro><Cidade>3550308</Cidade><UF>SP</UF>"
    "<CEP>1001000</CEP></EnderecoTomador><EmailTomador>tomador@example.com</EmailTomador><CPFCNPJIntermediario>"
    "<CPF>12345678909</CPF></CPFCNPJIntermediario><InscricaoMunicipalIntermediario>11223344"
    "</InscricaoMunicipalIntermediario><ISSRetidoIntermediario>false</ISSRetidoIntermediario><EmailIntermediario>"
    "intermediario@example.com</EmailIntermediario><Discriminacao>Consultoria|Suporte &amp; manutencao"
    "</Discriminacao><ValorCargaTributaria>120.5</ValorCargaTributaria><PercentualCargaTributaria>8.03"
    "</PercentualCargaTributaria><FonteCargaTributaria>IBPT</FonteCargaTributaria><CodigoCEI>123456789012"
    "</CodigoCEI><MatriculaObra>998877</MatriculaObra><MunicipioPrestacao>3550308</MunicipioPrestacao>"
    "<NumeroEncapsulamento>4455</NumeroEncapsulamento><ValorTotalRecebido>1400</ValorTotalRecebido>"
    "<ValorInicialCobrado>1480</ValorInicialCobrado><ValorMulta>0</ValorMulta><ValorJuros>2.5</ValorJuros>"
    "<ValorDeducaoCIBS>12.3</ValorDeducaoCIBS><ValorIPI>0</ValorIPI><ExigibilidadeSuspensa>1</ExigibilidadeSuspensa>"
    "<Onerosidade>1</Onerosidade><PagamentoParceladoAntecipado>1</PagamentoParceladoAntecipado><NCM>84713012</NCM>"
    "<NBS>115022000</NBS><NotaReferenciada><TipoReferencia>0</TipoReferencia><TipoNotaReferenciada>0"
    "</TipoNotaReferenciada><NumeroNFe>17943</NumeroNFe><CodigoVerificacao>PH5GL6XU</CodigoVerificacao>"
    "</NotaReferenciada><IBSCBS><dest><CNPJ>11222333000181</CNPJ><xNome>Destinatario Ltda</xNome><end>"
    "<TipoLogradouro>Pca</TipoLogradouro><Logradouro>da Se</Logradouro><NumeroEndereco>1</NumeroEndereco>"
    "<ComplementoEndereco>Andar 3</ComplementoEndereco><Bairro>Se</Bairro><Cidade>3550308</Cidade><UF>SP</UF>"
    "<CEP>01001000</CEP><EnderecoExterior><cPais>PT</cPais><cEndPost>1000-001</cEndPost><xCidade>Lisboa</xCidade>"
    "<xEstProvReg>Lisboa</xEstProvReg></EnderecoExterior></end><email>dest@example.com</email></dest><adq><CPF>"
    "12345678909</CPF><xNome>Adquirente da Silva</xNome><email>adq@example.com</email></adq><serv><modoPrestServ>2"
    "</modoPrestServ><clocalPrestServ>3550308</clocalPrestServ><cCIB>1234567A</cCIB><indCompGov>1</indCompGov>"
    "<tpEnteGov>4</tpEnteGov></serv><valores><trib><gIBSCBS><cClassTribIBSCBS>200001</cClassTribIBSCBS>"
    "<CClassTribReg>000001</CClassTribReg></gIBSCBS></trib></valores></IBSCBS></RPS>";

// The other branches of version 2's choices: a taker by CPF with an address abroad, an
// intermediary by CNPJ that withholds, the final amount charged, a recipient by its foreign tax
// number and an acquirer without one, the service's country. Stated otherwise than an issued
// note's: a government purchase without the entity's kind.
constexpr const char* kRpsSaoPaulo2Exterior =
    "<RPS xmlns=\"\"><Assinatura>QUJDRA==</Assinatura><ChaveRPS><InscricaoPrestador>39616924</InscricaoPrestador>"
    "<NumeroRPS>4106</NumeroRPS></ChaveRPS><TipoRPS>RPS-C</TipoRPS><DataEmissao>2026-03-11</DataEmissao><StatusRPS>C"
    "</StatusRPS><TributacaoRPS>P</TributacaoRPS><ValorServicos>800</ValorServicos><ValorDeducoes>0</ValorDeducoes>"
    "<CodigoServico>2660</CodigoServico><AliquotaServicos>0</AliquotaServicos><ISSRetido>true</ISSRetido>"
    "<CPFCNPJTomador><CPF>12345678909</CPF></CPFCNPJTomador><RazaoSocialTomador>Fulano de Tal</RazaoSocialTomador>"
    "<EnderecoTomador><TipoLogradouro>Av</TipoLogradouro><Logradouro>da Liberdade</Logradouro><NumeroEndereco>10"
    "</NumeroEndereco><Bairro>Baixa</Bairro><EnderecoExterior><cPais>PT</cPais><cEndPost>1250-096</cEndPost>"
    "<xCidade>Lisboa</xCidade><xEstProvReg>Lisboa</xEstProvReg></EnderecoExterior></EnderecoTomador>"
    "<CPFCNPJIntermediario><CNPJ>99888777000166</CNPJ></CPFCNPJIntermediario><ISSRetidoIntermediario>true"
    "</ISSRetidoIntermediario><Discriminacao>Consultoria no exterior</Discriminacao><ValorFinalCobrado>812.40"
    "</ValorFinalCobrado><ExigibilidadeSuspensa>0</ExigibilidadeSuspensa><Onerosidade>0</Onerosidade>"
    "<PagamentoParceladoAntecipado>0</PagamentoParceladoAntecipado><IBSCBS><dest><NIF>PT501234567</NIF><xNome>"
    "Destinataria Lda</xNome></dest><adq><NaoNIF>2</NaoNIF><xNome>Adquirente Lda</xNome></adq><serv><modoPrestServ>1"
    "</modoPrestServ><cPaisPrestServ>PT</cPaisPrestServ><indCompGov>1</indCompGov></serv><valores><trib><gIBSCBS>"
    "<cClassTribIBSCBS>410001</cClassTribIBSCBS></gIBSCBS></trib></valores></IBSCBS></RPS>";

// The same layout's conjugated note: no RPS identification, the day of the service instead.
constexpr const char* kRpsSigISS101Conjugada =
    "<GerarNota xmlns=\"urn:sigiss_ws\"><DescricaoRps><ccm>123456</ccm><cnpj>11222333000181</cnpj><senha>s3cr&amp;ta"
    "</senha><crc>CRC1</crc><crc_estado>MG</crc_estado><servico>0107</servico><situacao>tp</situacao><valor>"
    "1500,50</valor><base>1500,50</base><descricaoNF>Consultoria</descricaoNF><tomador_tipo>2</tomador_tipo>"
    "<tomador_cnpj>12345678909</tomador_cnpj><tomador_email>fulano@example.com</tomador_email><tomador_razao>"
    "Fulano de Tal</tomador_razao><tomador_fantasia>Fulano</tomador_fantasia><tomador_endereco>Rua A"
    "</tomador_endereco><tomador_numero>10</tomador_numero><tomador_bairro>Centro</tomador_bairro><tomador_CEP>"
    "35460000</tomador_CEP><tomador_cod_cidade>3109006</tomador_cod_cidade><rps_substituido></rps_substituido>"
    "<retencao_iss>0,00</retencao_iss><pis>0,00</pis><cofins>0,00</cofins><inss>0,00</inss><irrf>0,00</irrf>"
    "<csll>0,00</csll><dia_prest_servico>04</dia_prest_servico><mes_prest_servico>03</mes_prest_servico>"
    "<ano_prest_servico>2024</ano_prest_servico></DescricaoRps></GerarNota>";

// SigISSWeb's notafiscal (the layout has no published schema): every element its writer writes,
// the building work and the intermediary. Stated otherwise than an issued note's: a base of each
// federal tax of its own, a value of the service other than the values give, a service, a work
// and an intermediary in Brazil, rates with two decimals.
constexpr const char* kRpsSigISSWeb =
    "<notafiscal><cnpj_cpf_prestador>11222333000181</cnpj_cpf_prestador><exterior_dest>0</exterior_dest>"
    "<cnpj_cpf_destinatario>98765432000110</cnpj_cpf_destinatario><pessoa_destinatario>J</pessoa_destinatario>"
    "<ie_destinatario>1234</ie_destinatario><im_destinatario>998877</im_destinatario><razao_social_destinatario>"
    "Tomador &amp; Filhos</razao_social_destinatario><endereco_destinatario>Rua A</endereco_destinatario>"
    "<numero_ende_destinatario>10</numero_ende_destinatario><complemento_ende_destinatario>Sala 2"
    "</complemento_ende_destinatario><bairro_destinatario>Centro</bairro_destinatario><cep_destinatario>13010000"
    "</cep_destinatario><cidade_destinatario>Campinas</cidade_destinatario><uf_destinatario>SP</uf_destinatario>"
    "<pais_destinatario>Brasil</pais_destinatario><fone_destinatario>1933334444</fone_destinatario>"
    "<email_destinatario>tomador@example.com</email_destinatario><valor_nf>1000,00</valor_nf><deducao>50,00"
    "</deducao><valor_servico>940,00</valor_servico><data_emissao>10/03/2026</data_emissao><forma_de_pagamento>"
    "A vista</forma_de_pagamento><descricao>Consultoria|Suporte</descricao><id_codigo_servico>01.07"
    "</id_codigo_servico><cancelada>N</cancelada><iss_retido>N</iss_retido><aliq_iss>2,50</aliq_iss><valor_iss>"
    "23,75</valor_iss><bc_pis>950,00</bc_pis><aliq_pis>0,65</aliq_pis><valor_pis>6,18</valor_pis><bc_cofins>950,00"
    "</bc_cofins><aliq_cofins>3,00</aliq_cofins><valor_cofins>28,50</valor_cofins><bc_csll>950,00</bc_csll>"
    "<aliq_csll>1,00</aliq_csll><valor_csll>9,50</valor_csll><bc_irrf>900,00</bc_irrf><aliq_irrf>1,50</aliq_irrf>"
    "<valor_irrf>13,50</valor_irrf><bc_inss>400,00</bc_inss><aliq_inss>11,00</aliq_inss><valor_inss>44,00"
    "</valor_inss><sistema_gerador>ERP 7</sistema_gerador><serie_rps>A1</serie_rps><rps>321</rps><codigo_nbs>"
    "115022000</codigo_nbs><exterior_prestacao_servico>0</exterior_prestacao_servico><pais_local_prest>Brasil"
    "</pais_local_prest><cidade_local_prest>Campinas</cidade_local_prest><uf_local_prest>SP</uf_local_prest>"
    "<cep_obra>13010-000</cep_obra><cidade_obra>Campinas</cidade_obra><uf_obra>SP</uf_obra><bairro_obra>Centro"
    "</bairro_obra><logradouro_obra>Rua da Obra</logradouro_obra><logradouro_numero_obra>5"
    "</logradouro_numero_obra><insc_imobiliaria_fiscal_obra>IMOB-1</insc_imobiliaria_fiscal_obra><cno_obra>"
    "CNO-7</cno_obra><exterior_obra>0</exterior_obra><cidade_exterior_obra></cidade_exterior_obra>"
    "<estado_regiao_exterior_obra></estado_regiao_exterior_obra><cnpj_cpf_intermediario>99888777000166"
    "</cnpj_cpf_intermediario><pessoa_intermediario>J</pessoa_intermediario><exterior_intermediario>0"
    "</exterior_intermediario><ie_intermediario>5566</ie_intermediario><im_intermediario>4455</im_intermediario>"
    "<razao_social_intermediario>Intermediaria Ltda</razao_social_intermediario><endereco_intermediario>Rua B"
    "</endereco_intermediario><numero_ende_intermediario>20</numero_ende_intermediario>"
    "<complemento_ende_intermediario>Sala 9</complemento_ende_intermediario><bairro_intermediario>Jardim"
    "</bairro_intermediario><cep_intermediario>13020000</cep_intermediario><cidade_intermediario>Campinas"
    "</cidade_intermediario><uf_intermediario>SP</uf_intermediario><pais_intermediario>Brasil"
    "</pais_intermediario><fone_intermediario>1944445555</fone_intermediario><email_intermediario>"
    "intermediario@example.com</email_intermediario></notafiscal>";

namespace detalhe_barueri {

// A field of the fixed-width file: left-aligned with blanks, or right-aligned with that fill.
inline std::string Esquerda(const std::string& texto, std::size_t largura) {
  return texto + std::string(largura - texto.size(), ' ');
}
inline std::string Direita(const std::string& texto, std::size_t largura, char preenchimento = '0') {
  return std::string(largura - texto.size(), preenchimento) + texto;
}

}  // namespace detalhe_barueri

// Barueri's RPS file as its writer writes one RPS (the PMB002 layout has no published schema):
// its RPS record with every field, then its retention records, one a line. Stated otherwise than
// an issued note's: a cancelled RPS with every cancellation field, a service on public roads
// outside the city, a quantity of three where the note has no items, an exported service, a
// taker's country, two retentions, the description's line breaks by the layout's marker.
inline std::string RpsBarueri() {
  using detalhe_barueri::Direita;
  using detalhe_barueri::Esquerda;
  std::string r = "2RPS  " + Esquerda("A1", 4) + std::string(5, ' ') + "000" + Direita("321", 7) + "20260310" +
                  "000000" + "C" + Esquerda("02", 2) + Esquerda("88", 7) + Esquerda("E", 5) + Esquerda("20260309", 8) +
                  Esquerda("Emitida em duplicidade", 180) + Esquerda("0107", 9) + "2" + "1" +
                  Esquerda("Avenida Brasil", 75) + Esquerda("500", 9) + Esquerda("Bloco B", 30) +
                  Esquerda("Jardim", 40) + Esquerda("Osasco", 40) + "SP" + Esquerda("06010000", 8) +
                  Direita("3", 6) + Direita("150050", 15) + std::string(5, ' ') + Direita("2550", 15) + "2" +
                  Direita("105", 3) + "1" + "2" + Direita("98765432000110", 14, ' ') +
                  Esquerda("Tomador & Filhos Ltda", 60) + Esquerda("Rua das Flores", 75) + Esquerda("100", 9) +
                  Esquerda("Sala 2", 30) + Esquerda("Centro", 40) + Esquerda("Barueri", 40) + "SP" +
                  Esquerda("06401000", 8) + Esquerda("tomador@example.com", 152) + std::string(36, ' ') +
                  Esquerda("Consultoria;Suporte & manutencao", 1000);
  return r + "\r\n3" + "01" + Direita("1500", 15) + "\r\n3" + "04" + Direita("1050", 15);
}

// The records as the lines they are, whatever ends them.
inline std::string FormaRegistros(const std::string& texto) {
  std::string forma;
  for (char c : texto)
    if (c != '\r') forma += c;
  while (!forma.empty() && forma.back() == '\n') forma.pop_back();
  return forma;
}

}  // namespace tarvo::nfse::teste
