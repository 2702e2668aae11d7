#pragma once

// An ABRASF 2.x SOAP service made from a form and a table of operations: the request element of
// each operation with the header and the message inside nfseCabecMsg and nfseDadosMsg, under a
// prefix of the system's, and the answer under one element of the answer root.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "nfse/framework/NFSeWebservice.h"

namespace tarvo::nfse {

// One operation: the method, its name (of the request element and of the action) and the
// root of its answer.
struct TOperacaoServicoAbrasf2 {
  TMetodo Metodo;
  std::string_view Nome;
  std::string_view Raiz;
  // How the header and the message go inside; none: the form's.
  std::optional<TDadosMsgNFSe> Dados = {};
  // The name in the SOAP action where it is not the element's.
  std::string_view Acao = {};
};

struct TFormaServicoAbrasf2 {
  std::string_view Prefixo = {};  // of the request elements, declared for "{NameSpace}"
  std::string_view Sufixo = {};   // after the name of a request element ("Request")
  // Before the name in the SOAP action ("{NameSpace}/", "{SoapAction}"); none: an empty action.
  std::optional<std::string_view> Acao = {};
  std::string_view Resposta = {};  // the element around the answer root ("outputXML", "return")
  TDadosMsgNFSe Dados = TDadosMsgNFSe::dmTexto;
  // The namespace when the city's table gives none (TServicoWSNFSe::NameSpacePadrao).
  std::string_view NameSpacePadrao = {};
};

TServicoWSNFSe ServicoAbrasf2(const TFormaServicoAbrasf2& AForma, std::span<const TOperacaoServicoAbrasf2> AOperacoes,
                              std::vector<TPassoRetornoNFSe> ATratamento);

}  // namespace tarvo::nfse
