/*
 * Turns the framework's message constants and a few composed texts into entries of a response's
 * list, and looks up the national system's texts by code. The two sources are separate: the
 * constants are fixed at compile time, while the national texts are read from a resource on the
 * first lookup and kept for the rest of the run. The composing functions only return strings;
 * AdicionarMensagem is what writes to a list.
 */
#include "nfse/framework/MensagensNFSe.h"

#include <iterator>
#include <map>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReRecursos.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/RecursosNFSe.h"

namespace tarvo::nfse {

namespace {

constexpr TMensagemNFSe kTabela[] = {
    X001, X002, X003, X004, X005, X101, X102, X103, X104, X105, X106, X107, X108, X109, X110,
    X111, X112, X113, X115, X116, X117, X118, X119, X120, X121, X122, X123, X124, X125, X126,
    X127, X128, X129, X130, X131, X132, X133, X134, X135, X136, X137, X201, X202, X203, X204,
    X205, X206, X207, X208, X209, X210, X211, X212, X213, X214, X215, X800, X801, X802, X803, X999,
};

constexpr bool EmOrdem() {
  // Codes compare as text, which matches numeric order because each is X and three digits: "X137"
  // < "X201". The strict comparison also rejects a repeated code.
  for (std::size_t i = 1; i < std::size(kTabela); ++i)
    if (!(kTabela[i - 1].Codigo < kTabela[i].Codigo)) return false;
  return true;
}
static_assert(EmOrdem(), "codes ascending, none twice");

}  // namespace

std::span<const TMensagemNFSe> TabelaMensagensNFSe() { return kTabela; }

TNFSeEventoCollectionItem* AdicionarMensagem(TNFSeEventoCollection& lista,
                                             const TMensagemNFSe& mensagem,
                                             std::string_view detalhe) {
  TNFSeEventoCollectionItem* item = lista.New();
  item->Codigo = mensagem.Codigo;
  // For X003 and X005 the table text is empty, so the composed text passed as detail becomes the
  // whole description.
  item->Descricao = DescricaoComDetalhe(mensagem, detalhe);
  return item;
}

std::string DescricaoComDetalhe(const TMensagemNFSe& mensagem, std::string_view detalhe) {
  return std::string(mensagem.Descricao) + std::string(detalhe);
}

std::string DescricaoX003(int maximo, int quantidade, std::string_view documento) {
  const std::string doc(documento);
  return "Conjunto de " + doc + " transmitidos (máximo de " + std::to_string(maximo) + " " + doc +
         ")" + " excedido. Quantidade atual: " + std::to_string(quantidade);
}

std::string DescricaoX003Substituicao(int quantidade) { return DescricaoX003(1, quantidade); }

std::string DescricaoX005(int minimo, int quantidade) {
  return "Conjunto de RPS transmitidos (mínimo de " + std::to_string(minimo) + " RPS)" +
         ". Quantidade atual: " + std::to_string(quantidade);
}

std::string DescricaoServicoNaoImplementado(std::string_view servico) {
  std::string r(ServicoNaoImplementado);
  // The constant must keep its "%s": without it find gives npos and replace throws
  // std::out_of_range.
  return r.replace(r.find("%s"), 2, servico);
}

std::string MensagemNacional(std::string_view Codigo) {
  static const std::map<std::string, std::string, std::less<>> tabela = [] {
    std::map<std::string, std::string, std::less<>> t;
    RegistrarRecursosNFSe();
    const std::optional<std::string_view> texto = ObterRecurso("MensagensNacional");
    // The empty table is kept too: the initializer runs once, so a resource not found is not tried
    // again.
    if (!texto) return t;
    std::istringstream in{std::string(*texto)};
    bool naSecao = false;
    for (std::string linha; std::getline(in, linha);) {
      const std::string l = Trim(linha);
      if (l.empty() || l[0] == ';') continue;
      if (l[0] == '[') {
        naSecao = l == "[Mensagens]";
        continue;
      }
      const std::size_t igual = l.find('=');
      // Only the first '=' splits, so "E1=a=b" gives the text "a=b". For a repeated code, emplace
      // keeps the first text.
      if (naSecao && igual != std::string::npos) t.emplace(Trim(l.substr(0, igual)), Trim(l.substr(igual + 1)));
    }
    return t;
  }();
  const auto it = tabela.find(Trim(std::string(Codigo)));
  return it == tabela.end() ? std::string() : it->second;
}

}  // namespace tarvo::nfse
