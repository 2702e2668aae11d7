#pragma once

// Documents and components of the own layouts' round trips beyond the first ones: each
// document carries every element its layout has, stated otherwise than a note the program
// issues would state it where the layout lets it.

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

// A component of SmarAPD for Serra (ES).
inline std::unique_ptr<TZUReNFSeX> NovoComponenteSmarAPD(const tarvo::teste::TTempFolder& pasta) {
  TComponenteProprioLinha::Classe = TClasseProprio::TZUReNFSeProviderSmarAPD;
  auto c = TZUReDFe::Criar<TComponenteProprioLinha>();
  ConfigurarComponenteProprio(*c, pasta);
  c->Configuracoes().Geral().SetCodigoMunicipio(3205002);
  c->SetProvider();
  return c;
}

// The nfd as the batch carries it (without the namespace the writer may declare).
inline std::string EnviadoSmarAPD(TZUReNFSeX& c, const std::string& xml) {
  return dynamic_cast<TZUReNFSeProviderSmarAPD&>(*c.Provider()).PrepararRpsParaLote(xml);
}

}  // namespace tarvo::nfse::teste
