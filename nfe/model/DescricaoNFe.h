#pragma once

#include <string>
#include <string_view>

#include "nfe/model/ConversaoNFe.h"

// The readable texts that the DANFE prints beside or instead of some coded fields. Pure
// functions; none raises. A value without a text gives the empty text unless said otherwise.
namespace tarvo::nfe {

// tPag; for fpOutro a non-empty xPag (the payment's free text) is printed instead.
std::string FormaPagamentoToDescricao(TdfeFormaPagamento tPag, std::string_view xPag = {});
// tBand; the "no brand" ordinal gives the empty text.
std::string BandeiraCartaoToDescricao(TdfeBandeiraCartao tBand);
// indProc of a referenced process.
std::string IndicadorProcessoToDescricao(TdfeIndicadorProcesso indProc);

// Vehicle data of a vehicle item. The numeric codes without a text give the code followed
// directly by "NÃO DEFINIDO" or "NÃO DEFINIDA"; the text codes are read as decimal integers
// (a text that is none counts as 0), and without a text give the code as passed followed by
// the same words.
std::string VeiculoRestricaoToDescricao(int tpRest);
std::string VeiculoCorDENATRANToDescricao(std::string_view cCorDENATRAN);
std::string CondicaoVeiculoToDescricao(TdfeCondicaoVeiculo condVeic);
// "R" and "N" exactly; anything else "NÃO DEFINIDA".
std::string VeiculoVINToDescricao(std::string_view VIN);
std::string VeiculoEspecieToDescricao(int espVeic);
std::string VeiculoTipoToDescricao(int tpVeic);
std::string VeiculoCombustivelToDescricao(std::string_view tpComb);
std::string TipoOperacaoToDescricao(TdfeTipoOperacao tpOp);

std::string TipoArmaToDescricao(TdfeTipoArma tpArma);

// modFrete by the note's layout version: layout 4.00 names the sender and the recipient,
// the older layouts the issuer and "DEST/REM".
std::string ModalidadeFreteToDescricao(TdfeModalidadeFrete modFrete, TdfeVersaoDF versao);

}  // namespace tarvo::nfe
