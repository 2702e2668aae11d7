/*
 * Turns NF-e codes and enumeration members into the Portuguese texts shown for them. Members of an
 * enumeration pass through a lookup by ordinal, while vehicle colour, kind, type and fuel arrive
 * as raw codes and pass through a lookup that counts from 1. Both lookups answer empty when
 * nothing fits. The enumeration functions hand that empty text on; the raw-code functions replace
 * it with the received code followed by a "not defined" text. The tables are constant and no call
 * depends on an earlier one.
 */
#include "nfe/model/DescricaoNFe.h"

#include <cstddef>
#include <iterator>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfe {

namespace {

// The text at the member's ordinal; empty outside the table.
template <class E, std::size_t N>
std::string PorOrdinal(E valor, const std::string_view (&tabela)[N]) {
  // Stops the build when a member is added without its text. It checks the count only: two texts
  // swapped in a table still compile, so each table must follow the declaration order of its
  // enumeration.
  static_assert(N == QuantidadeMembros<E>(), "one text per member");
  // A negative value becomes a huge unsigned number here, so the single upper bound below rejects
  // it as well.
  const auto i = static_cast<std::size_t>(valor);
  // The not-informed ordinal 255 ends here too: for tBand, 255 is not below 28, so the result is
  // empty.
  return i < N ? std::string(tabela[i]) : std::string();
}

// The text of a code counted from 1; empty outside the table.
template <std::size_t N>
std::string_view PorCodigo(int codigo, const std::string_view (&tabela)[N]) {
  // The test against 1 comes before the cast and keeps 0 and negatives from indexing in front of
  // the table. Colour 16 reads index 15, "16-FANTASIA"; 17 exceeds the 16 entries and gives an
  // empty view.
  return codigo >= 1 && static_cast<std::size_t>(codigo) <= N ? tabela[codigo - 1] : std::string_view();
}

// Ordered by member, not by tPag code: fpOutro has ordinal 17 and so "Outro" stands before four
// later means.
constexpr std::string_view kFormasPagamento[] = {
    "Dinheiro",
    "Cheque",
    "Cartão de Crédito",
    "Cartão de Débito",
    "Cartão da Loja (Private Label)",
    "Vale Alimentação",
    "Vale Refeição",
    "Vale Presente",
    "Vale Combustível",
    "Duplicata Mercantil",
    "Boleto Bancário",
    "Deposito Bancário",
    "PIX - Dinâmico",
    "Transferência Bancária",
    "Programa Fidelidade",
    "Sem Pagamento",
    "Regime Especial NFF",
    "Outro",
    "PIX - Estático",
    "Crédito em Loja",
    "Falha de hardware do sistema emissor",
    "Pagamento Posterior",
};

constexpr std::string_view kBandeiras[] = {
    "Visa",        "MasterCard", "AmericanExpress", "Sorocred",  "Diners Club", "Elo",
    "Hipercard",   "Aura",       "Cabal",           "Alelo",     "BanesCard",   "CalCard",
    "Credz",       "Discover",   "GoodCard",        "GreenCard", "Hiper",       "JcB",
    "Mais",        "MaxVan",     "Policard",        "RedeCompras", "Sodexo",    "ValeCard",
    "Verocheque",  "VR",         "Ticket",          "Outros",
};

constexpr std::string_view kProcessos[] = {
    "SEFAZ", "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL", "SECEX / RFB", "CONFAZ", "OUTROS",
};

// Indexed by code minus 1, so the numbers in the texts must run from 01 without a gap; a missing
// row would shift every colour after it. No size check guards this table.
constexpr std::string_view kCores[] = {
    "01-AMARELO", "02-AZUL",  "03-BEGE",  "04-BRANCA",  "05-CINZA",  "06-DOURADA",
    "07-GRENÁ",   "08-LARANJA", "09-MARROM", "10-PRATA", "11-PRETA", "12-ROSA",
    "13-ROXA",    "14-VERDE", "15-VERMELHA", "16-FANTASIA",
};

// Read by ordinal although the texts start at 1: cvAcabado, ordinal 0, gives "1-ACABADO".
constexpr std::string_view kCondicoes[] = {"1-ACABADO", "2-INACABADO", "3-SEMI-ACABADO"};

constexpr std::string_view kEspecies[] = {
    "01-PASSAGEIRO", "02-CARGA", "03-MISTO", "04-CORRIDA", "05-TRAÇÃO", "06-ESPECIAL", "07-COLEÇÃO",
};

constexpr std::string_view kTiposVeiculo[] = {
    "01-BICICLETA",      "02-CICLOMOTOR",        "03-MOTONETA",         "04-MOTOCICLETA",
    "05-TRICICLO",       "06-AUTOMÓVEL",         "07-MICROONIBUS",      "08-ONIBUS",
    "09-BONDE",          "10-REBOQUE",           "11-SEMI-REBOQUE",     "12-CHARRETE",
    "13-CAMIONETA",      "14-CAMINHÃO",          "15-CARROÇA",          "16-CARRO DE MÃO",
    "17-CAMINHÃO TRATOR", "18-TRATOR DE RODAS",  "19-TRATOR DE ESTEIRAS", "20-TRATOR MISTO",
    "21-QUADRICICLO",    "22-CHASSI/PLATAFORMA", "23-CAMINHONETE",      "24-SIDE-CAR",
    "25-UTILITÁRIO",     "26-MOTOR-CASA",
};

constexpr std::string_view kCombustiveis[] = {
    "01-ÁLCOOL",
    "02-GASOLINA",
    "03-DIESEL",
    "04-GASOGÊNIO",
    "05-GÁS METANO",
    "06-ELETRICO/F INTERNA",
    "07-ELETRICO/F EXTERNA",
    "08-GASOLINA/GNC",
    "09-ÁLCOOL/GNC",
    "10-DIESEL / GNC",
    "11-VIDE CAMPO OBSERVAÇÃO",
    "12-ÁLCOOL/GNV",
    "13-GASOLINA/GNV",
    "14-DIESEL/GNV",
    "15-GÁS NATURAL VEICULAR",
    "16-ÁLCOOL/GASOLINA",
    "17-GASOLINA/ÁLCOOL/GNV",
    "18-GASOLINA/ELÉTRICO",
    "19-GASOLINA/ÁLCOOL/ELÉTRICO",
    "20-GÁS/NATURAL/LIQUEFEITO",
    "21-DIESEL/ELÉTRICO",
    "22-HÍBRIDO",
    "23-HÍBRIDO PLUG-IN",
    "24-ELÉTRICO",
    "25-CÉLULA COMBUSTÍVEL",
    "26-HÍBRIDO/GÁS NATURAL VEICULAR",
    "27-ETANOL/ELÉTRICO",
};

// "0-OUTROS" comes last because toOutros is the last member, ordinal 3.
constexpr std::string_view kOperacoesVeiculo[] = {
    "1-VENDA CONCESSIONÁRIA", "2-FAT. DIRETO CONS. FINAL", "3-VENDA DIRETA", "0-OUTROS",
};

constexpr std::string_view kArmas[] = {"0-USO PERMITIDO", "1-USO RESTRITO"};

// The last text carries code 9 but sits at index 5, the ordinal of mfSemFrete. The two freight
// tables differ only in their first two texts.
constexpr std::string_view kFreteAntigo[] = {
    "0 - EMITENTE", "1 - DEST/REM",  "2 - TERCEIROS", "3 - PROP/REMT", "4 - PROP/DEST", "9 - SEM FRETE",
};
constexpr std::string_view kFrete400[] = {
    "0 - REMETENTE", "1 - DESTINATARIO", "2 - TERCEIROS", "3 - PROP/REMT", "4 - PROP/DEST", "9 - SEM FRETE",
};

}  // namespace

std::string FormaPagamentoToDescricao(TdfeFormaPagamento tPag, std::string_view xPag) {
  // The free text counts only for fpOutro; with any other means xPag is ignored, and an empty xPag
  // falls back to "Outro".
  if (tPag == TdfeFormaPagamento::fpOutro && !xPag.empty()) return std::string(xPag);
  return PorOrdinal(tPag, kFormasPagamento);
}

std::string BandeiraCartaoToDescricao(TdfeBandeiraCartao tBand) { return PorOrdinal(tBand, kBandeiras); }

std::string IndicadorProcessoToDescricao(TdfeIndicadorProcesso indProc) {
  return PorOrdinal(indProc, kProcessos);
}

std::string VeiculoRestricaoToDescricao(int tpRest) {
  // A switch instead of a table, since the codes start at 0 and jump from 4 to 9.
  switch (tpRest) {
    case 0: return "0-NÃO HÁ";
    case 1: return "1-ALIENAÇÃO FIDUCIÁRIA";
    case 2: return "2-RESERVA DE DOMICÍLIO";
    case 3: return "3-RESERVA DE DOMÍNIO";
    case 4: return "4-PENHOR DE VEÍCULOS";
    case 9: return "9-OUTRAS";
  }
  return std::to_string(tpRest) + "NÃO DEFINIDO";
}

std::string VeiculoCorDENATRANToDescricao(std::string_view cCorDENATRAN) {
  // The default 0 lies below the first code, so it selects no colour and leads to the fallback,
  // which repeats the text as received rather than a parsed number.
  const auto texto = PorCodigo(StrToIntDef(cCorDENATRAN, 0), kCores);
  return texto.empty() ? std::string(cCorDENATRAN) + "NÃO DEFINIDA" : std::string(texto);
}

std::string CondicaoVeiculoToDescricao(TdfeCondicaoVeiculo condVeic) {
  return PorOrdinal(condVeic, kCondicoes);
}

std::string VeiculoVINToDescricao(std::string_view VIN) {
  // The comparison is exact, so a lowercase "r" counts as not defined.
  if (VIN == "R") return "R-REMARCADO";
  if (VIN == "N") return "N-NORMAL";
  return "NÃO DEFINIDA";
}

std::string VeiculoEspecieToDescricao(int espVeic) {
  const auto texto = PorCodigo(espVeic, kEspecies);
  return texto.empty() ? std::to_string(espVeic) + "NÃO DEFINIDA" : std::string(texto);
}

std::string VeiculoTipoToDescricao(int tpVeic) {
  const auto texto = PorCodigo(tpVeic, kTiposVeiculo);
  return texto.empty() ? std::to_string(tpVeic) + "NÃO DEFINIDO" : std::string(texto);
}

std::string VeiculoCombustivelToDescricao(std::string_view tpComb) {
  const auto texto = PorCodigo(StrToIntDef(tpComb, 0), kCombustiveis);
  return texto.empty() ? std::string(tpComb) + "NÃO DEFINIDO" : std::string(texto);
}

std::string TipoOperacaoToDescricao(TdfeTipoOperacao tpOp) { return PorOrdinal(tpOp, kOperacoesVeiculo); }

std::string TipoArmaToDescricao(TdfeTipoArma tpArma) { return PorOrdinal(tpArma, kArmas); }

std::string ModalidadeFreteToDescricao(TdfeModalidadeFrete modFrete, TdfeVersaoDF versao) {
  // There is no default label; a version outside the enumeration leaves the switch and gives the
  // empty text.
  switch (versao) {
    case TdfeVersaoDF::ve200:
    case TdfeVersaoDF::ve300:
    case TdfeVersaoDF::ve310:
      return PorOrdinal(modFrete, kFreteAntigo);
    case TdfeVersaoDF::ve400:
      return PorOrdinal(modFrete, kFrete400);
  }
  return {};
}

}  // namespace tarvo::nfe
