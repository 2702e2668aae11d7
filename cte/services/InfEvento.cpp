/*
 * Holds the fixed wording of CT-e events: the correction letter's conditions of use and one table
 * that gives an event type its two texts. Both public lookups go through the same search of that
 * table, one taking the plain text that ends up in descEvento, the other the title for print. They
 * differ in what they return for a type with no row: an empty string or a default title. The data
 * is constant and no state is kept between calls, so the lookups need no order of calls.
 */
#include "cte/services/InfEvento.h"

#include <iterator>
#include <utility>


namespace tarvo::cte {

// The adjacent literals join into one string with nothing added between them, so each piece has to
// carry its own blank at the end. The missing blank after "prestacao;" and "destinatario;" belongs
// to the text as well, and rewrapping these lines must not change a character.
// TDetEvento::SetxCondUso stores this text whatever value it is given. The extern declaration in
// the header is what makes this const pointer visible to other source files.
const char* const kCondicoesUsoCCeCTe =
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
    "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao "
    "de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor "
    "do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a "
    "correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;III - a "
    "data de emissao ou de saida.";

namespace {

// One row of the table below. Rows are filled by position, so swapping the two text members would
// compile and silently exchange the transmitted text and the printed one.
struct TNomesEvento {
  // The search key. Texts may repeat between rows (teMDFeCancelado and teMDFeCancelado2 both give
  // "MDF-e Cancelado"), so a type cannot be recovered from its description.
  TZUReTipoEvento Tipo;
  const char* Descricao;  // plain, as the layout's descEvento
  const char* Titulo;     // printed
};

// The authority's texts, misspellings included: descEvento must match what it expects.
constexpr TNomesEvento kNomesEvento[] = {
    {TZUReTipoEvento::teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {TZUReTipoEvento::teCancelamento, "Cancelamento", "CANCELAMENTO DO CT-e"},
    {TZUReTipoEvento::teManifDestConfirmacao, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"},
    {TZUReTipoEvento::teManifDestCiencia, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
    {TZUReTipoEvento::teManifDestDesconhecimento, "Resultonhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"},
    {TZUReTipoEvento::teManifDestOperNaoRealizada, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"},
    {TZUReTipoEvento::teEncerramento, "Encerramento", "ENCERRAMENTO"},
    {TZUReTipoEvento::teEPEC, "EPEC", "EPEC"},
    {TZUReTipoEvento::teInclusaoCondutor, "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {TZUReTipoEvento::teMultiModal, "Registro Multimodal", "REGISTRO MULTIMODAL"},
    {TZUReTipoEvento::teRegistroPassagem, "Registro de Passagem", "REGISTRO DE PASSAGEM"},
    {TZUReTipoEvento::teRegistroPassagemBRId, "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"},
    {TZUReTipoEvento::teEPECNFe, "EPEC", "EPEC"},
    {TZUReTipoEvento::teRegistroCTe, "CT-e Autorizado para NF-e", "CT-e Autorizado para NF-e"},
    {TZUReTipoEvento::teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado",
     "Registro de Passagem para NF-e Cancelado"},
    {TZUReTipoEvento::teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID",
     "Registro de Passagem para NF-e RFID"},
    {TZUReTipoEvento::teCTeCancelado, "CT-e Cancelado", "CT-e Cancelado"},
    {TZUReTipoEvento::teMDFeCancelado, "MDF-e Cancelado", "MDF-e Cancelado"},
    {TZUReTipoEvento::teMDFeCancelado2, "MDF-e Cancelado", "MDF-e Cancelado"},
    {TZUReTipoEvento::teVistoriaSuframa, "Vistoria SUFRAMA", "Vistoria SUFRAMA"},
    {TZUReTipoEvento::teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA",
     "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {TZUReTipoEvento::teCTeAutorizado, "CT-e Autorizado", "CT-e Autorizado"},
    {TZUReTipoEvento::teMDFeAutorizado, "MDF-e Autorizado", "MDF-e Autorizado"},
    {TZUReTipoEvento::teMDFeAutorizado2, "MDF-e Autorizado", "MDF-e Autorizado"},
    {TZUReTipoEvento::tePrestDesacordo, "Prestacao do Servico em Desacordo", "Prestação do Serviço em Desacordo"},
    {TZUReTipoEvento::teGTV, "Informacoes da GTV", "Informações da GTV"},
    {TZUReTipoEvento::teAutCteComplementar, "Autorizado CTe Complemetnar", "Autorizado CTe Complementar"},
    {TZUReTipoEvento::teCancCteComplementar, "Cancelado CTe Complementar", "Cancelado CTe Complementar"},
    {TZUReTipoEvento::teCTeSubstituicao, "CTe de Substituicao", "CTe de Substituicao"},
    {TZUReTipoEvento::teCTeAnulacao, "CTe de Anulacao", "CTe de Anulacao"},
    {TZUReTipoEvento::teLiberacaoEPEC, "Liberacao de EPEC", "Liberacao de EPEC"},
    {TZUReTipoEvento::teLiberacaoPrazoCanc, "Liberacao Prazo Cancelamento", "Liberacao Prazo Cancelamento"},
    {TZUReTipoEvento::teAutorizadoRedespacho, "Autorizado Redespacho", "Autorizado Redespacho"},
    {TZUReTipoEvento::teautorizadoRedespIntermed, "Autorizado Redespacho Intermediario",
     "Autorizado Redespacho Intermediario"},
    {TZUReTipoEvento::teAutorizadoSubcontratacao, "Autorizado Subcontratacao", "Autorizado Subcontratacao"},
    {TZUReTipoEvento::teautorizadoServMultimodal, "Autorizado Servico Vinculado Multimodal",
     "Autorizado Servico Vinculado Multimodal"},
    {TZUReTipoEvento::teComprEntrega, "Comprovante de Entrega do CT-e", "Comprovante de Entrega do CT-e"},
    {TZUReTipoEvento::teCancComprEntrega, "Cancelamento do Comprovante de Entrega do CT-e",
     "Cancelamento do Comprovante de Entrega do CT-e"},
    {TZUReTipoEvento::teCancPrestDesacordo, "Cancelamento Prestacao do Servico em Desacordo",
     "Cancelamento Prestacao do Servico em Desacordo"},
    {TZUReTipoEvento::teInsucessoEntregaCTe, "Insucesso na Entrega do CT-e", "Insucesso na Entrega do CT-e"},
    {TZUReTipoEvento::teCancInsucessoEntregaCTe, "Cancelamento do Insucesso de Entrega do CT-e",
     "Cancelamento do Insucesso de Entrega do CT-e"},
    {TZUReTipoEvento::teVinculacaoPagamento, "Vinculacao do Pagamento", "Vinculação do Pagamento"},
    {TZUReTipoEvento::teCancVinculacaoPagamento, "Cancelamento da vinculacao do pagamento",
     "Cancelamento da Vinculação do Pagamento"},
    {TZUReTipoEvento::teTributacaoSimplesNacional, "Tributacao do Simples Nacional", "Tributação do Simples Nacional"},
    {TZUReTipoEvento::teCancTributacaoSimplesNacional, "Cancelamento da Tributacao do Simples Nacional",
     "Cancelamento da Tributação do Simples Nacional"},
};

// Finds the row of a type by a linear search, where the first match wins and row order is
// otherwise free. The pointer refers to the static table, so it stays valid for the whole run and
// the caller must not free it.
const TNomesEvento* NomesDe(TZUReTipoEvento t) {
  // The loop variable has to be a reference: with a copy, the address returned would be that of a
  // local that is already gone.
  for (const auto& n : kNomesEvento)
    if (n.Tipo == t) return &n;
  // A type without a row is an ordinary outcome, and both callers test for it before reading a
  // text.
  return nullptr;
}

}  // namespace

// Example: teGTV gives "Informacoes da GTV", without accents, where TituloEventoCTe gives
// "Informações da GTV" for the same type.
std::string DescricaoEventoCTe(TZUReTipoEvento ATipo) {
  const TNomesEvento* n = NomesDe(ATipo);
  // The fallback must be an empty literal and not a null pointer, because a std::string cannot be
  // built from null.
  return n ? n->Descricao : "";
}

std::string TituloEventoCTe(TZUReTipoEvento ATipo) {
  const TNomesEvento* n = NomesDe(ATipo);
  // Unlike the description, a title is never empty for a missing row, so testing it for emptiness
  // does not reveal an unknown type.
  return n ? n->Titulo : "Não Definido";
}

}  // namespace tarvo::cte
