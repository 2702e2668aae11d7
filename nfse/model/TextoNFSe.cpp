#include "nfse/model/TextoNFSe.h"

#include <cstddef>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfse {

namespace {

// Left-padded with zeros to the width; a longer number keeps only its first width characters.
std::string Largura(std::int64_t valor, std::size_t largura) {
  return IntToStrZero(valor, largura).substr(0, largura);
}

// x[inicio, inicio + quantidade), empty for a count below 1 (the cut of the plain searches).
std::string Trecho(std::string_view x, std::ptrdiff_t inicio, std::ptrdiff_t quantidade) {
  if (quantidade < 1 || inicio < 0 || static_cast<std::size_t>(inicio) >= x.size()) return {};
  return std::string(x.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(quantidade)));
}

constexpr auto npos = std::string_view::npos;

// The search with the prefix found in the text: names compared in upper case, the opening tag
// followed by a blank or ">".
std::string BuscarComPrefixo(std::string_view xml, std::string_view nome, bool manterTags) {
  const std::string x = UpperCase(xml);
  const std::string n = UpperCase(nome);
  const std::string abertura = "<" + n;
  std::size_t s = 0;
  for (std::size_t de = 0;; de = s + 1) {
    s = x.find(abertura, de);
    if (s == npos) return {};
    const std::size_t depois = s + abertura.size();
    if (depois < x.size() && (x[depois] == ' ' || x[depois] == '>')) break;
  }
  if (manterTags) {
    const std::size_t f = x.find("/" + n);
    if (f == npos) return {};
    const auto fim = static_cast<std::ptrdiff_t>(f + n.size() + 1);  // the character after "/N"
    return Trecho(xml, static_cast<std::ptrdiff_t>(s), fim - static_cast<std::ptrdiff_t>(s) + 1);
  }
  const std::size_t g = x.find('>', s);
  const std::size_t e = x.find("/" + n + ">");
  if (g == npos || e == npos) return {};
  const auto conteudo = static_cast<std::ptrdiff_t>(g + 1);
  return Trecho(xml, conteudo, static_cast<std::ptrdiff_t>(e) - 1 - conteudo);  // up to the "<" of "</"
}

}  // namespace

std::string GerarNomeNFSe(int codigoUF, std::string_view cnpjCpf, int modelo, TDateTime dataEmissao,
                          std::int64_t numero) {
  int ano = 0, mes = 0, dia = 0;
  DecodeDate(dataEmissao, ano, mes, dia);
  return Largura(codigoUF, 2) + IntToStrZero(ano % 100, 2) + IntToStrZero(mes, 2) +
         std::string(cnpjCpf) + Largura(modelo, 2) + IntToStrZero(numero, 15);
}

std::string ObterConteudoTag(std::string_view xml, std::string_view tag, bool manterTags,
                             bool tentarPrefixo) {
  const std::string t(tag);
  const std::size_t s = xml.find("<" + t);
  bool achou = false;
  std::ptrdiff_t inicio = 0, quantidade = 0;
  if (s != npos) {
    if (manterTags) {
      // Found the opening tag; the end counts as found even when no closing tag follows (the
      // cut is then empty, and no prefixed search runs).
      achou = true;
      const std::size_t f = xml.find("/" + t);
      if (f != npos) {
        inicio = static_cast<std::ptrdiff_t>(s);
        quantidade = static_cast<std::ptrdiff_t>(f + t.size() + 1) - inicio + 1;
      }
    } else {
      const std::size_t g = xml.find('>', s);
      const std::size_t e = xml.find("/" + t + ">");
      if (g != npos && e != npos) {
        achou = true;
        inicio = static_cast<std::ptrdiff_t>(g + 1);
        quantidade = static_cast<std::ptrdiff_t>(e) - 1 - inicio;  // up to the "<" of "</"
      }
    }
  }
  if (!achou) {
    if (!tentarPrefixo) return {};
    const std::size_t q = xml.find(":" + t);
    if (q == npos || q == 0) return {};
    const std::size_t lt = xml.rfind('<', q - 1);
    const std::size_t p = lt == npos ? 0 : lt + 1;
    return BuscarComPrefixo(xml, std::string(xml.substr(p, q - p)) + ":" + t, manterTags);
  }
  return Trecho(xml, inicio, quantidade);
}

}  // namespace tarvo::nfse
