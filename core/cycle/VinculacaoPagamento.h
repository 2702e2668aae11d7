#pragma once

// The payment linkage of an authorised NF-e or NFC-e (event 110300): the payment transaction
// that settled the note tied to it at the authority. The ERP asks for it by a request file of
// its entry folder, the issued notes' window from its button.
//
// The request file "*.VPG", one line, the fields of the event's gPgto by their names:
//   key "|" idTransacao "|" tpMeioPgto "|" CNPJReceb "|" CNPJBasePSP
// (the identifier may hold no "|"; a final "|" or blanks around a field are dropped).
//
// The history of the note: 32 the linkage registered ("Sequencia NN " + idTransacao, at the
// authority's time), 33 refused (the authority's code and reason); each writes the return line
// with its status.

#include <string>

namespace tarvo {

inline constexpr int kStatusVinculacaoRegistrada = 32;
inline constexpr int kStatusVinculacaoRejeitada = 33;

struct TPedidoVinculacaoPagamento {
  std::string Chave;
  std::string idTransacao;
  std::string tpMeioPgto;
  std::string CNPJReceb;
  std::string CNPJBasePSP;
};

// The request of one line; ERecusaPedido when it has fewer than the five fields.
TPedidoVinculacaoPagamento LerPedidoVinculacaoPagamento(const std::string& linha);

// Links the payment to the authorised note of the key, with the next sequence of the note's
// linkages. Refused before any call (ERecusaPedido): a note that is not authorised (cancelled,
// denied, unknown key), an identifier of other than 2 to 35 characters, a means of payment of
// other than two digits, a payee CNPJ that fails its check digits, a base CNPJ of other than 8
// letters or digits. Registered (135, 136): history 32 and the return line, answering the
// event's protocol, and the processed event archived ("vinculacao", key + "_NN-vinc.xml").
// Refused by the authority: history 33 with its code and reason, the return line, and the code
// and reason raised as ERecusaPedido (a request file goes to "ERROS" with them).
std::string VincularPagamento(const TPedidoVinculacaoPagamento& pedido);

// One request file handed to VincularPagamento as the other requests of the ERP are: deleted
// once handed on, set aside to the entry folder's "ERROS" with its reason when refused.
void ProcessarArquivoVPG(const std::string& arquivo);

// Every "*.VPG" of the entry folder, in name order (the correction letters' step calls it after
// the letters).
void LoadVPGDir();

}  // namespace tarvo
