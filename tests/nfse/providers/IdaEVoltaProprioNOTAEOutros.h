#pragma once

// Documents and components of the own layouts' round trips of IPM 1.01, the NOTA layouts,
// Prescon, CTA200 and Intertec: each document carries every element its layout has, stated
// otherwise than a note the program issues would state it where the layout lets it.

#include <memory>
#include <string>

#include "nfse/providers/comum/ProprioTestSupport.h"
#include "nfse/providers/ipm/IPMTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// IPM 1.01's nfse (the layout has no published schema), read in homologation, the activity code
// asked for: the root's Id, the form of payment in two instalments, a foreign taker with its
// postcode, an activity code of seven digits. Stated otherwise than an issued note's: an Id
// other than the RPS number, a stated zero discount, amounts with one decimal.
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
    "<genericos><linha><titulo>Contrato</titulo><descricao>C-88</descricao></linha></genericos>"
    "<forma_pagamento><tipo_pagamento>2</tipo_pagamento><parcelas><parcela><numero>1</numero><valor>550,0"
    "</valor><data_vencimento>10/04/2026</data_vencimento></parcela><parcela><numero>2</numero><valor>550,00"
    "</valor><data_vencimento>10/05/2026</data_vencimento></parcela></parcelas></forma_pagamento></nfse>";

// A component of IPM 1.01 for Brusque (SC) that writes the activity code.
inline std::unique_ptr<TZUReNFSeX> NovoComponenteIPM101(const tarvo::teste::TTempFolder& pasta) {
  return NovoComponenteIPM(pasta, "https://127.0.0.1:1/ipm", TClasseProprio::TZUReNFSeProviderIPM101,
                           "GerarTag:codigo_atividade", TVersaoNFSe::ve101);
}

}  // namespace tarvo::nfse::teste
