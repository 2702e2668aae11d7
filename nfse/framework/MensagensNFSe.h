#pragma once

// The framework's own messages. NFS-e operations report the problems a user can meet as entries
// of a response's Erros (or Alertas) list, never as exceptions; the entries the framework itself
// writes carry a code of this table, so the same situation reads the same way whatever municipal
// system the city uses. An entry takes the code as Codigo, the text as Descricao and leaves
// Correcao empty.

#include <span>
#include <string>
#include <string_view>

namespace tarvo::nfse {

struct TNFSeEventoCollectionItem;
class TNFSeEventoCollection;

struct TMensagemNFSe {
  std::string_view Codigo;
  // The text as written; empty for the composed messages X003 and X005 (see the functions
  // below). The texts of X800 to X803 and X999 are prefixes that the detail follows directly.
  std::string_view Descricao;
};

// General conditions of a request.
inline constexpr TMensagemNFSe X001{"X001", "Serviço não implementado pelo Provedor."};
inline constexpr TMensagemNFSe X002{"X002", "Nenhum RPS adicionado ao componente."};
inline constexpr TMensagemNFSe X003{"X003", ""};
inline constexpr TMensagemNFSe X004{"X004", "Nenhum Evento adicionado ao componente"};
inline constexpr TMensagemNFSe X005{"X005", ""};

// A request field or configuration value that the operation needs is missing.
inline constexpr TMensagemNFSe X101{"X101", "Número do Protocolo não informado."};
inline constexpr TMensagemNFSe X102{"X102", "Número do RPS não informado."};
inline constexpr TMensagemNFSe X103{"X103", "Série do Rps não informada."};
inline constexpr TMensagemNFSe X104{"X104", "Tipo do Rps não informado."};
inline constexpr TMensagemNFSe X105{"X105", "Número Inicial da NFSe não informado."};
inline constexpr TMensagemNFSe X106{"X106", "Número Final da NFSe não informado."};
inline constexpr TMensagemNFSe X107{"X107", "Pedido de Cancelamento não informado."};
inline constexpr TMensagemNFSe X108{"X108", "Número da NFSe não informado."};
inline constexpr TMensagemNFSe X109{"X109", "Código de Cancelamento não informado."};
inline constexpr TMensagemNFSe X110{"X110", "Motivo do Cancelamento não informado."};
inline constexpr TMensagemNFSe X111{"X111", "Número do Lote não informado."};
inline constexpr TMensagemNFSe X112{"X112", "Série da NFSe não informada."};
inline constexpr TMensagemNFSe X113{"X113", "Valor da NFSe não informado."};
inline constexpr TMensagemNFSe X115{"X115", "Data Inicial não informada."};
inline constexpr TMensagemNFSe X116{"X116", "Data Final não informada."};
inline constexpr TMensagemNFSe X117{"X117", "Código de Verificação/Validação não informado."};
inline constexpr TMensagemNFSe X118{"X118", "Chave da NFSe não informada."};
inline constexpr TMensagemNFSe X119{"X119", "Emitente.WSUser não informado."};
inline constexpr TMensagemNFSe X120{"X120", "Emitente.WSSenha não informada."};
inline constexpr TMensagemNFSe X121{"X121", "Cadastro Econômico não informado."};
inline constexpr TMensagemNFSe X122{"X122", "Data Emissão da NFSe não informada."};
inline constexpr TMensagemNFSe X123{"X123", "Código do Serviço não informado."};
inline constexpr TMensagemNFSe X124{"X124", "Emitente.WSChaveAcesso não informada."};
inline constexpr TMensagemNFSe X125{"X125", "Emitente.WSChaveAutoriz não informada."};
inline constexpr TMensagemNFSe X126{"X126", "Chave da DPS não informada."};
inline constexpr TMensagemNFSe X127{"X127", "CNPJ do Tomador não informado."};
inline constexpr TMensagemNFSe X128{"X128", "NSU não informado."};
inline constexpr TMensagemNFSe X129{"X129", "Emitente.InscMun não informada."};
inline constexpr TMensagemNFSe X130{"X130", "Emitente.CNPJ não informado."};
inline constexpr TMensagemNFSe X131{"X131", "Data de Competencia não informada."};
inline constexpr TMensagemNFSe X132{"X132", "Página de retorno da consulta não informada."};
inline constexpr TMensagemNFSe X133{"X133", "Geral.CNPJPrefeitura não informado."};
inline constexpr TMensagemNFSe X134{"X134", "Número da NFSe ou RPS não informado."};
inline constexpr TMensagemNFSe X135{"X135", "Número da NFSe Substituta não informado."};
inline constexpr TMensagemNFSe X136{"X136", "Data de Recibo não informada."};
inline constexpr TMensagemNFSe X137{"X137", "CNPJ do Prestador não informado."};

// An expected part of the answer is missing.
inline constexpr TMensagemNFSe X201{"X201", "WebService retornou um XML vazio."};
inline constexpr TMensagemNFSe X202{"X202", "Lista de NFSe não encontrada! (ListaNfse)"};
inline constexpr TMensagemNFSe X203{"X203", "Não foi retornado nenhuma NFSe."};
inline constexpr TMensagemNFSe X204{"X204", "Confirmação do Cancelamento não encontrada."};
inline constexpr TMensagemNFSe X205{"X205", "Retorno da Substituição não encontrado."};
inline constexpr TMensagemNFSe X206{"X206", "Nfse Substituida não encontrada."};
inline constexpr TMensagemNFSe X207{"X207", "Nfse Substituidora não encontrada."};
inline constexpr TMensagemNFSe X208{"X208", "Não foi retornado nenhum Rps."};
inline constexpr TMensagemNFSe X209{"X209", "Retorno do Cancelamento não encontrado."};
inline constexpr TMensagemNFSe X210{"X210", "Nfse do Cancelamento não encontrada."};
inline constexpr TMensagemNFSe X211{"X211", "Não foi retornado nenhum Evento."};
inline constexpr TMensagemNFSe X212{"X212", "Não foi retornado nenhum JSON."};
inline constexpr TMensagemNFSe X213{"X213", "Não foi retornado nenhum Token."};
inline constexpr TMensagemNFSe X214{"X214", "Não foi retornado nenhum DANFSE, chave/ambiente pode estar errado."};
inline constexpr TMensagemNFSe X215{"X215", "Não foi retornado o próximo número da NFSe."};

// Prefixes of the schema check, the signing step, what a reader could not take of a returned
// note (an alert), an answer that came and was refused (a value that is not what its layout
// says, a body that does not unpack or passes the unpacking bounds, an answer of another kind)
// and any failure of the exchange itself. An answer refused is no lost connection: a retry
// rule that reads X999 as one must not send again for it.
inline constexpr TMensagemNFSe X800{"X800", "Erro de Validação: "};
inline constexpr TMensagemNFSe X801{"X801", "Erro ao Assinar: "};
inline constexpr TMensagemNFSe X802{"X802", "Alerta de Leitura: "};
inline constexpr TMensagemNFSe X803{"X803", "Resposta Inválida: "};
inline constexpr TMensagemNFSe X999{"X999", "Erro de Conexão: "};

// Writes one entry of the table at the end of a response's Erros or Alertas and returns it:
// Codigo the code, Descricao the text directly followed by the detail (the detail of X800 to
// X803 and X999; the whole composed text of X003 and X005, see below), Correcao empty.
TNFSeEventoCollectionItem* AdicionarMensagem(TNFSeEventoCollection& lista,
                                             const TMensagemNFSe& mensagem,
                                             std::string_view detalhe = {});

// Every message, in code order.
std::span<const TMensagemNFSe> TabelaMensagensNFSe();

// The description of X800 to X803 or X999: the prefix directly followed by the detail.
std::string DescricaoComDetalhe(const TMensagemNFSe& mensagem, std::string_view detalhe);

// X003 of a sending: "Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade
// atual: 51"; the national layout names its documents "DPS". A substitution takes one note.
std::string DescricaoX003(int maximo, int quantidade, std::string_view documento = "RPS");
std::string DescricaoX003Substituicao(int quantidade);
// X005: "Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1".
std::string DescricaoX005(int minimo, int quantidade);

// Exception texts of the framework (raised, not listed as entries).
inline constexpr std::string_view ServicoNaoImplementado = "Serviço %s não implementado para este provedor.";
inline constexpr std::string_view URLProducaoNaoInformada =
    "Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.";
inline constexpr std::string_view URLHomologacaoNaoInformada =
    "Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou Provedor.";
inline constexpr std::string_view NenhumProvedorSelecionado = "Nenhum provedor selecionado";

// The national NFS-e system's text of one of its codes ("E0390"), from its annexes (the table
// resources/nfse/MensagensNacional.ini); empty for a code the table lacks. An answer of the
// national system that gives a code without its text is told with this one.
std::string MensagemNacional(std::string_view Codigo);

// ServicoNaoImplementado with the service's name ("Consultar Lote") in place of "%s".
std::string DescricaoServicoNaoImplementado(std::string_view servico);

}  // namespace tarvo::nfse
