/*
 * Pins the exact Portuguese texts that the description functions return for payment forms, card
 * brands, process origins, vehicle data, weapon types and freight modes. Most checks run from
 * local tables whose rows pair an input with its expected text, and a scoped trace names the row
 * that failed. The comparisons are exact, so accents, case, zero padding and hyphens all count.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "nfe/model/DescricaoNFe.h"

using namespace tarvo;
using namespace tarvo::nfe;

TEST(DescricaoNFeTest, FormaPagamento) {
  using enum TdfeFormaPagamento;
  // The two fpOutro rows belong together: a filled xPag replaces the description, and an empty one
  // falls back to "Outro".
  const struct {
    TdfeFormaPagamento tPag;
    const char* xPag;
    const char* texto;
  } casos[] = {
      {fpDinheiro, "", "Dinheiro"},
      {fpDinheiro, "Espécie", "Dinheiro"},  // the free text counts only for fpOutro
      {fpCreditoLoja, "", "Cartão da Loja (Private Label)"},
      {fpDepositoBancario, "", "Deposito Bancário"},
      {fpPagamentoInstantaneo, "", "PIX - Dinâmico"},
      {fpRegimeEspecial, "", "Regime Especial NFF"},
      {fpOutro, "", "Outro"},
      {fpOutro, "Permuta", "Permuta"},
      {fpPagamentoInstantaneoEstatico, "", "PIX - Estático"},
      {fpCreditoEmLojaPorDevolucao, "", "Crédito em Loja"},
      {fpFalhaHardware, "", "Falha de hardware do sistema emissor"},
      {fpPagamentoPosterior, "", "Pagamento Posterior"},
  };
  for (const auto& c : casos) {
    // Every row fails at the same source line, so the trace is what tells the rows apart.
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(FormaPagamentoToDescricao(c.tPag, c.xPag), c.texto);
  }
  // Walks the ordinals from 0 up to the member count, so a member added without a description
  // fails here even if it has no row above. The streamed i tells which ordinal came back empty.
  for (int i = 0; i < static_cast<int>(QuantidadeMembros<TdfeFormaPagamento>()); ++i)
    EXPECT_FALSE(FormaPagamentoToDescricao(static_cast<TdfeFormaPagamento>(i)).empty()) << i;
  // A value outside the enumeration gives an empty text. This and the loop above can both pass
  // only while there are at most 22 members, ordinals 0 to 21; a further one would take ordinal 22
  // and need another value here.
  EXPECT_EQ(FormaPagamentoToDescricao(static_cast<TdfeFormaPagamento>(22)), "");
}

TEST(DescricaoNFeTest, BandeiraCartaoAndProcesso) {
  using enum TdfeBandeiraCartao;
  EXPECT_EQ(BandeiraCartaoToDescricao(bcVisa), "Visa");
  EXPECT_EQ(BandeiraCartaoToDescricao(bcDinersClub), "Diners Club");
  EXPECT_EQ(BandeiraCartaoToDescricao(bcJcB), "JcB");
  EXPECT_EQ(BandeiraCartaoToDescricao(bcTicket), "Ticket");
  EXPECT_EQ(BandeiraCartaoToDescricao(bcOutros), "Outros");
  // The "not informed" value of the enumeration has no text of its own and must not fall into
  // "Outros".
  EXPECT_EQ(BandeiraCartaoToDescricao(NaoInformado<TdfeBandeiraCartao>()), "");

  using enum TdfeIndicadorProcesso;
  EXPECT_EQ(IndicadorProcessoToDescricao(ipSEFAZ), "SEFAZ");
  EXPECT_EQ(IndicadorProcessoToDescricao(ipJusticaEstadual), "JUSTIÇA ESTADUAL");
  EXPECT_EQ(IndicadorProcessoToDescricao(ipSecexRFB), "SECEX / RFB");
  EXPECT_EQ(IndicadorProcessoToDescricao(ipOutros), "OUTROS");
}

// A known code is joined to its text by a hyphen, padded to two digits for especie and tipo but
// not for restricao. An unknown code is echoed unpadded and without hyphen: especie 7 gives
// "07-COLEÇÃO", 8 gives "8NÃO DEFINIDA".
TEST(DescricaoNFeTest, VehicleCodesByNumber) {
  const struct {
    const char* nome;
    // A plain function pointer lets one loop drive all three functions, so each must keep exactly
    // this signature.
    std::string (*descricao)(int);
    int codigo;
    const char* texto;
  } casos[] = {
      {"restricao", VeiculoRestricaoToDescricao, 0, "0-NÃO HÁ"},
      {"restricao", VeiculoRestricaoToDescricao, 4, "4-PENHOR DE VEÍCULOS"},
      {"restricao", VeiculoRestricaoToDescricao, 5, "5NÃO DEFINIDO"},
      {"restricao", VeiculoRestricaoToDescricao, 9, "9-OUTRAS"},
      {"especie", VeiculoEspecieToDescricao, 0, "0NÃO DEFINIDA"},
      {"especie", VeiculoEspecieToDescricao, 1, "01-PASSAGEIRO"},
      {"especie", VeiculoEspecieToDescricao, 7, "07-COLEÇÃO"},
      {"especie", VeiculoEspecieToDescricao, 8, "8NÃO DEFINIDA"},
      {"tipo", VeiculoTipoToDescricao, 1, "01-BICICLETA"},
      {"tipo", VeiculoTipoToDescricao, 16, "16-CARRO DE MÃO"},
      {"tipo", VeiculoTipoToDescricao, 26, "26-MOTOR-CASA"},
      {"tipo", VeiculoTipoToDescricao, 27, "27NÃO DEFINIDO"},
      {"tipo", VeiculoTipoToDescricao, -1, "-1NÃO DEFINIDO"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(c.codigo));
    EXPECT_EQ(c.descricao(c.codigo), c.texto);
  }
}

// Colour "1" and "01" both give "01-AMARELO", so padding in the input does not matter. Unknown
// colours and fuels are echoed before the undefined text, even when not numeric, as with "AZ". The
// VIN function echoes nothing unknown and is case-sensitive: "r" gives just "NÃO DEFINIDA".
TEST(DescricaoNFeTest, VehicleCodesByText) {
  const struct {
    const char* nome;
    std::string (*descricao)(std::string_view);
    const char* codigo;
    const char* texto;
  } casos[] = {
      {"cor", VeiculoCorDENATRANToDescricao, "1", "01-AMARELO"},
      {"cor", VeiculoCorDENATRANToDescricao, "01", "01-AMARELO"},
      {"cor", VeiculoCorDENATRANToDescricao, "16", "16-FANTASIA"},
      {"cor", VeiculoCorDENATRANToDescricao, "17", "17NÃO DEFINIDA"},
      {"cor", VeiculoCorDENATRANToDescricao, "AZ", "AZNÃO DEFINIDA"},
      {"cor", VeiculoCorDENATRANToDescricao, "", "NÃO DEFINIDA"},
      {"combustivel", VeiculoCombustivelToDescricao, "02", "02-GASOLINA"},
      {"combustivel", VeiculoCombustivelToDescricao, "10", "10-DIESEL / GNC"},
      {"combustivel", VeiculoCombustivelToDescricao, "27", "27-ETANOL/ELÉTRICO"},
      {"combustivel", VeiculoCombustivelToDescricao, "28", "28NÃO DEFINIDO"},
      {"combustivel", VeiculoCombustivelToDescricao, "", "NÃO DEFINIDO"},
      {"vin", VeiculoVINToDescricao, "R", "R-REMARCADO"},
      {"vin", VeiculoVINToDescricao, "N", "N-NORMAL"},
      {"vin", VeiculoVINToDescricao, "r", "NÃO DEFINIDA"},
      {"vin", VeiculoVINToDescricao, "", "NÃO DEFINIDA"},
  };
  for (const auto& c : casos) {
    // The quotes keep the empty code visible in the trace.
    SCOPED_TRACE(std::string(c.nome) + " \"" + c.codigo + "\"");
    EXPECT_EQ(c.descricao(c.codigo), c.texto);
  }
}

TEST(DescricaoNFeTest, VehicleWeaponAndFreightEnumerations) {
  EXPECT_EQ(CondicaoVeiculoToDescricao(TdfeCondicaoVeiculo::cvSemiAcabado), "3-SEMI-ACABADO");
  EXPECT_EQ(TipoOperacaoToDescricao(TdfeTipoOperacao::toFaturamentoDireto), "2-FAT. DIRETO CONS. FINAL");
  EXPECT_EQ(TipoOperacaoToDescricao(TdfeTipoOperacao::toOutros), "0-OUTROS");
  EXPECT_EQ(TipoArmaToDescricao(TdfeTipoArma::taUsoRestrito), "1-USO RESTRITO");

  using enum TdfeModalidadeFrete;
  using enum TdfeVersaoDF;
  // Only codes 0 and 1 change their wording with layout 4.00; the other rows repeat the text to
  // prove that it stays the same.
  const struct {
    TdfeModalidadeFrete modFrete;
    const char* antigo;
    const char* v400;
  } casos[] = {
      {mfContaEmitente, "0 - EMITENTE", "0 - REMETENTE"},
      {mfContaDestinatario, "1 - DEST/REM", "1 - DESTINATARIO"},
      {mfContaTerceiros, "2 - TERCEIROS", "2 - TERCEIROS"},
      {mfProprioRemetente, "3 - PROP/REMT", "3 - PROP/REMT"},
      {mfProprioDestinatario, "4 - PROP/DEST", "4 - PROP/DEST"},
      {mfSemFrete, "9 - SEM FRETE", "9 - SEM FRETE"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.v400);
    for (const auto v : {ve200, ve300, ve310}) EXPECT_EQ(ModalidadeFreteToDescricao(c.modFrete, v), c.antigo);
    EXPECT_EQ(ModalidadeFreteToDescricao(c.modFrete, ve400), c.v400);
  }
  // The printed version comes from the note's version number.
  bool ok;
  // Code 1 is used because its text differs between layouts, so a wrongly converted version number
  // would show; codes 2, 3, 4 and 9 would pass either way.
  EXPECT_EQ(ModalidadeFreteToDescricao(mfContaDestinatario, DblToVersaoDF(ok, 3.1)), "1 - DEST/REM");
  EXPECT_EQ(ModalidadeFreteToDescricao(mfContaDestinatario, DblToVersaoDF(ok, 4)), "1 - DESTINATARIO");
}
