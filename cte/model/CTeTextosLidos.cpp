#include "cte/model/CTeTextosLidos.h"

#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::cte {

namespace {

bool EhElementoLido(const TZUReXmlNode& no) { return no.NodeType() == TZUReXmlNodeType::ntElement; }

// The element children of a node with their paths below the given one.
template <class TNo>
std::vector<std::pair<TNo*, std::string>> FilhosComCaminho(TNo& pai, const std::string& caminho) {
  std::vector<std::pair<TNo*, std::string>> r;
  std::map<std::string, int> vistos;
  for (int i = 0; i < pai.Childrens().Count(); ++i) {
    TNo* f = pai.Childrens().Items(i);
    if (!EhElementoLido(*f)) continue;
    const std::string nome = f->LocalName();
    const int indice = vistos[nome]++;
    r.emplace_back(f, (caminho.empty() ? "" : caminho + "/") + nome +
                          (indice > 0 ? "[" + std::to_string(indice) + "]" : std::string()));
  }
  return r;
}

bool TemElementoFilho(const TZUReXmlNode& no) {
  for (int i = 0; i < no.Childrens().Count(); ++i)
    if (EhElementoLido(*no.Childrens().Items(i))) return true;
  return false;
}

void ColherTextos(const TZUReXmlNode& no, const std::string& caminho, TTextosLidos& saida) {
  for (const auto& [f, c] : FilhosComCaminho(no, caminho)) {
    const bool grupo = TemElementoFilho(*f);
    saida[c] = grupo ? std::string() : f->Content();
    if (grupo) ColherTextos(*f, c, saida);
  }
}

// The digits of a number of the layout's form without the zeros that do not change its value,
// with its sign; empty when the text is no such number.
std::string NumeroCanonico(const std::string& t) {
  std::size_t i = t.size() > 1 && t[0] == '-' ? 1 : 0;
  std::string inteiro, fracao;
  bool ponto = false;
  for (std::size_t p = i; p < t.size(); ++p) {
    const char c = t[p];
    if (c == '.' && !ponto) {
      ponto = true;
    } else if (c >= '0' && c <= '9') {
      (ponto ? fracao : inteiro) += c;
    } else {
      return {};
    }
  }
  if (inteiro.empty() || (ponto && fracao.empty())) return {};
  inteiro.erase(0, std::min(inteiro.find_first_not_of('0'), inteiro.size() - 1));
  while (!fracao.empty() && fracao.back() == '0') fracao.pop_back();
  const bool zero = inteiro == "0" && fracao.empty();
  return (i == 1 && !zero ? "-" : "") + inteiro + "." + fracao;
}

// Whether the written date-time is the read one's clock time: the read offset goes back, and
// with it the instant (a UTC time read as the machine's clock is taken back to UTC).
bool MesmaDataHora(const std::string& escrito, const std::string& lido, const std::string& uf) {
  const std::string fuso = FusoDoTexto(lido);
  if (fuso.empty() || escrito.size() < 19 || lido.size() < 19) return false;
  // The clock as written (the reader keeps it for a numeric offset, and for "Z" as well).
  if (escrito.compare(0, 19, lido, 0, 19) == 0) return true;
  try {
    const TDateTime relogio = LerDataHora(escrito.substr(0, 19));
    return DataHoraComFuso(relogio, fuso, uf) == lido;
  } catch (const std::exception&) {
    return false;
  }
}

// The form the written leaf goes back with; empty when it stays as the writer made it.
bool TextoRestaurado(const std::string& escrito, const std::string& lido, const TRegraTextosLidos& regra,
                     std::string& saida) {
  if (escrito == lido) return false;
  if (MesmoNumero(escrito, lido) || MesmaDataHora(escrito, lido, regra.UF)) {
    saida = lido;
    return true;
  }
  if (!regra.Tratar || regra.Tratar(lido) != escrito) return false;
  saida = regra.Assinado || !regra.RetirarAcentos ? lido : RemoverAcentosAscii(lido);
  return saida != escrito;
}

// True when the node was left empty by the zeros taken out and the read document had no such
// group: the caller takes it out as well.
bool RestaurarNo(TZUReXmlNode& no, const std::string& caminho, const TTextosLidos& lidos,
                 const std::set<const TZUReXmlNode*>& zeros, const TRegraTextosLidos& regra) {
  bool retirouFilho = false;
  for (const auto& [f, c] : FilhosComCaminho(no, caminho)) {
    const auto lido = lidos.find(c);
    if (TemElementoFilho(*f)) {
      if (RestaurarNo(*f, c, lidos, zeros, regra)) {
        no.Childrens().Remove(f);
        retirouFilho = true;
      }
      continue;
    }
    // An element read empty was a value not informed, not a zero.
    if (zeros.count(f) && (lido == lidos.end() || !MesmoNumero(f->Content(), lido->second))) {
      no.Childrens().Remove(f);
      retirouFilho = true;
      continue;
    }
    std::string texto;
    if (lido != lidos.end() && TextoRestaurado(f->Content(), lido->second, regra, texto)) f->SubstituirTexto(texto);
  }
  return retirouFilho && !TemElementoFilho(no) && !lidos.count(caminho);
}

}  // namespace

TTextosLidos TextosDoInfCte(const TZUReXmlNode& InfCte) {
  TTextosLidos r;
  ColherTextos(InfCte, "", r);
  return r;
}

bool MesmoNumero(const std::string& A, const std::string& B) {
  const std::string a = NumeroCanonico(A);
  return !a.empty() && a == NumeroCanonico(B);
}

void RestaurarTextosLidos(TZUReXmlNode& InfCte, const TTextosLidos& Lidos, const std::set<const TZUReXmlNode*>& Zeros,
                          const TRegraTextosLidos& Regra) {
  RestaurarNo(InfCte, "", Lidos, Zeros, Regra);
}

}  // namespace tarvo::cte
