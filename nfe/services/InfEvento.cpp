#include "nfe/services/InfEvento.h"

#include <cctype>
#include <exception>
#include <optional>
#include <string_view>

#include "dfe/enums/DFeConversao.h"

namespace tarvo::nfe {

EventoException::~EventoException() = default;

const char* const kCondicoesUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

namespace {

using enum TZUReTipoEvento;

// The plain description written in descEvento and the print-out title. An empty title is a
// title of its own (the two credit-transfer events have none), unlike a type that is not
// listed, whose title is "Não Definido".
struct TDescricaoEvento {
  TZUReTipoEvento Tipo;
  std::string_view Descricao;
  std::optional<std::string_view> Titulo;  // nullopt: the same text as Descricao
};

constexpr TDescricaoEvento kDescricoes[] = {
    {teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {teCancelamento, "Cancelamento", "CANCELAMENTO DE NF-e"},
    {teCancSubst, "Cancelamento por substituicao", std::nullopt},
    {teEPECNFe, "EPEC", std::nullopt},
    {tePedProrrog1, "Pedido de Prorrogacao", std::nullopt},
    {tePedProrrog2, "Pedido de Prorrogacao", std::nullopt},
    {teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao", std::nullopt},
    {teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao", std::nullopt},
    {teManifDestConfirmacao, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"},
    {teManifDestCiencia, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
    {teManifDestDesconhecimento, "Desconhecimento da Operacao", "DESCONHECIMENTO DA OPERAÇÃO"},
    {teManifDestOperNaoRealizada, "Operacao nao Realizada", "OPERAÇÃO NÃO REALIZADA"},
    {teComprEntregaNFe, "Comprovante de Entrega da NF-e", std::nullopt},
    {teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e", std::nullopt},
    {teAtorInteressadoNFe, "Ator interessado na NF-e", std::nullopt},
    {teInsucessoEntregaNFe, "Insucesso na Entrega da NF-e", std::nullopt},
    {teCancInsucessoEntregaNFe, "Cancelamento Insucesso na Entrega da NF-e", std::nullopt},
    {teConcFinanceira, "ECONF", std::nullopt},
    {teCancConcFinanceira, "Cancelamento Conciliação Financeira", std::nullopt},
    // The layout's detail accepts only this text.
    {teCancGenerico, "Cancelamento de Evento", std::nullopt},
    {tePagIntegLibCredPresAdq,
     "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente", std::nullopt},
    {teImporALCZFM, "Importação em ALC/ZFM não convertida em isenção", std::nullopt},
    {tePerecPerdaRouboFurtoTranspContratFornec,
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor", std::nullopt},
    {teFornecNaoRealizPagAntec, "Fornecimento não realizado com pagamento antecipado", std::nullopt},
    {teSolicApropCredPres, "Solicitação de Apropriação de crédito presumido", std::nullopt},
    {teDestItemConsPessoal, "Destinação de item para consumo pessoal", std::nullopt},
    {tePerecPerdaRouboFurtoTranspContratAqu,
     "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente", std::nullopt},
    {teAceiteDebitoApuracaoNotaCredito, "Aceite de débito na apuração por emissão de nota de crédito",
     std::nullopt},
    {teImobilizacaoItem, "Imobilização de Item", std::nullopt},
    {teSolicApropCredCombustivel, "Solicitação de Apropriação de Crédito de Combustível", std::nullopt},
    {teSolicApropCredBensServicos,
     "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente",
     std::nullopt},
    {teManifPedTransfCredIBSSucessao, "", std::nullopt},
    {teManifPedTransfCredCBSSucessao, "", std::nullopt},
    // Types of the other document families that share the enumeration.
    {teEncerramento, "Encerramento", "ENCERRAMENTO"},
    {teEPEC, "EPEC", "EPEC"},
    {teInclusaoCondutor, "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {teMultiModal, "Registro Multimodal", "REGISTRO MULTIMODAL"},
    {teRegistroPassagem, "Registro de Passagem", "REGISTRO DE PASSAGEM"},
    {teRegistroPassagemBRId, "Registro de Passagem BRId", "REGISTRO DE PASSAGEM BRId"},
    {teRegistroPassagemNFe, "Registro de Passagem NF-e", "REGISTRO DE PASSAGEM NF-e"},
    {teRegistroCTe, "CT-e Autorizado para NF-e", std::nullopt},
    {teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado", std::nullopt},
    {teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID", std::nullopt},
    {teCTeCancelado, "CT-e Cancelado", std::nullopt},
    {teMDFeCancelado, "MDF-e Cancelado", std::nullopt},
    {teMDFeCancelado2, "MDF-e Cancelado", std::nullopt},
    {teVistoriaSuframa, "Vistoria SUFRAMA", std::nullopt},
    {teEventoFiscoPP1, "Evento Fisco", std::nullopt},
    {teEventoFiscoPP2, "Evento Fisco", std::nullopt},
    {teEventoFiscoCPP1, "Evento Fisco", std::nullopt},
    {teEventoFiscoCPP2, "Evento Fisco", std::nullopt},
    {teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA", std::nullopt},
    {teCTeAutorizado, "CT-e Autorizado", std::nullopt},
    {teMDFeAutorizado, "MDF-e Autorizado", std::nullopt},
    {teMDFeAutorizado2, "MDF-e Autorizado", std::nullopt},
    {teComprEntrega, "Comprovante de Entrega do CT-e", std::nullopt},
};

const TDescricaoEvento* Procurar(TZUReTipoEvento tipo) {
  for (const auto& d : kDescricoes)
    if (d.Tipo == tipo) return &d;
  return nullptr;
}

}  // namespace

const std::string& TDetEvento::xCondUso() const {
  static const std::string fixo = kCondicoesUsoCCe;
  return FxCondUso.empty() ? fixo : FxCondUso;
}

void TDetEvento::SetxCondUso(const std::string& AValue) { FxCondUso = AValue; }

int TInfEvento::cOrgao() const {
  if (FcOrgao != 0) return FcOrgao;
  if (chNFe.size() < 2 || !std::isdigit(static_cast<unsigned char>(chNFe[0])) ||
      !std::isdigit(static_cast<unsigned char>(chNFe[1])))
    return 0;
  return (chNFe[0] - '0') * 10 + (chNFe[1] - '0');
}

std::string TInfEvento::DescricaoEvento(TZUReTipoEvento ATipoEvento) {
  const TDescricaoEvento* d = Procurar(ATipoEvento);
  return d ? std::string(d->Descricao) : std::string();
}

std::string TInfEvento::DescEvento() const { return DescricaoEvento(tpEvento); }

std::string TInfEvento::TipoEvento() const {
  try {
    return TpEventoToStr(tpEvento);
  } catch (const std::exception&) {
    return {};
  }
}

std::string TInfEvento::DescricaoTipoEvento(TZUReTipoEvento ATipoEvento) {
  const TDescricaoEvento* d = Procurar(ATipoEvento);
  if (!d) return "Não Definido";
  return std::string(d->Titulo.value_or(d->Descricao));
}

}  // namespace tarvo::nfe
