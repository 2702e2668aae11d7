#include "printouts/base/TextoNumero.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dfe/base/StrUtils.h"

namespace tarvo::printouts {

namespace {

// The decimal digits of |valor| rounded half away from zero at `casas` decimals. The value
// goes through its shortest exact-enough decimal form first, so 1.005 rounds as the text
// "1.005" reads and not as the binary fraction just below it.
std::string DigitosArredondados(double valor, int casas, std::string& inteiro) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", std::fabs(valor));
  std::string texto = buf;
  if (texto.find_first_of("eE") != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.*f", casas + 2, std::fabs(valor));
    texto = buf;
  }
  auto ponto = texto.find('.');
  std::string parteInt = ponto == std::string::npos ? texto : texto.substr(0, ponto);
  std::string parteDec = ponto == std::string::npos ? std::string() : texto.substr(ponto + 1);
  bool sobe = static_cast<int>(parteDec.size()) > casas && parteDec[static_cast<size_t>(casas)] >= '5';
  parteDec.resize(static_cast<size_t>(casas), '0');
  std::string todos = parteInt + parteDec;
  if (sobe) {
    int i = static_cast<int>(todos.size()) - 1;
    for (; i >= 0; --i) {
      if (todos[static_cast<size_t>(i)] == '9') {
        todos[static_cast<size_t>(i)] = '0';
      } else {
        ++todos[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) todos.insert(todos.begin(), '1');
  }
  inteiro = todos.substr(0, todos.size() - static_cast<size_t>(casas));
  return todos.substr(todos.size() - static_cast<size_t>(casas));
}

}  // namespace

std::string FormatarNumeroBR(double valor, std::string_view mascara) {
  if (mascara.empty()) mascara = ",0.00";
  if (!std::isfinite(valor)) valor = 0;
  auto ponto = mascara.find('.');
  std::string_view antes = mascara.substr(0, ponto);
  std::string_view depois = ponto == std::string_view::npos ? std::string_view() : mascara.substr(ponto + 1);
  int minDec = 0, maxDec = 0, minInt = 0;
  for (char c : depois) {
    if (c == '0') minDec = ++maxDec;
    else if (c == '#') ++maxDec;
  }
  for (char c : antes)
    if (c == '0') ++minInt;
  bool milhares = antes.find(',') != std::string_view::npos;

  std::string inteiro;
  std::string dec = DigitosArredondados(valor, maxDec, inteiro);
  while (static_cast<int>(dec.size()) > minDec && dec.back() == '0') dec.pop_back();
  while (inteiro.size() > 1 && inteiro.front() == '0') inteiro.erase(inteiro.begin());
  if (inteiro == "0" && minInt == 0) inteiro.clear();
  while (static_cast<int>(inteiro.size()) < minInt) inteiro.insert(inteiro.begin(), '0');
  if (milhares) {
    for (int i = static_cast<int>(inteiro.size()) - 3; i > 0; i -= 3) inteiro.insert(static_cast<size_t>(i), ".");
  }
  bool zero = inteiro.find_first_not_of("0.") == std::string::npos && dec.find_first_not_of('0') == std::string::npos;
  std::string r = (valor < 0 && !zero) ? "-" : "";
  r += inteiro;
  if (!dec.empty()) r += "," + dec;
  if (r.empty() || r == "-") r = "0";
  return r;
}

std::string MascaraDecimais(int casas) {
  if (casas <= 0) return "0";
  return ",0." + std::string(static_cast<size_t>(casas), '0');
}

std::string FormatarCNPJouCPF(std::string_view documento) {
  std::string d = OnlyAlphaNum(documento);
  if (d.size() == 14 && d.size() == documento.size())
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
  if (d.size() == 11 && d.size() == documento.size())
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
  return std::string(documento);
}

std::string FormatarCEP(std::string_view cep) {
  std::string d = OnlyNumbers(cep);
  if (d.empty()) return {};
  if (d.size() < 8) d = std::string(8 - d.size(), '0') + d;
  return d.substr(0, 5) + "-" + d.substr(5);
}

std::string FormatarFone(std::string_view fone) {
  // A leading zero is the trunk prefix of a long-distance call, not part of the number.
  std::string d = OnlyNumbers(fone);
  d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
  if (d.size() <= 4) return d;
  std::string fim = d.substr(d.size() - 4), resto = d.substr(0, d.size() - 4);
  if (d.size() < 10) return resto + "-" + fim;
  std::string pais;
  if (d.size() >= 12) {
    pais = "+" + resto.substr(0, d.size() - 11 + (d.size() == 12 ? 1 : 0));
    resto = resto.substr(pais.size() - 1);
  }
  return pais + "(" + resto.substr(0, 2) + ")" + resto.substr(2) + "-" + fim;
}

}  // namespace tarvo::printouts
