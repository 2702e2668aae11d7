#include "printouts/base/TextoNumero.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "dfe/base/Currency.h"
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

std::string FormatarDinheiro(double valor) { return FormatarNumeroBR(valor, ",0.00"); }
std::string FormatarDinheiro(const Currency& valor) {
  // Up to 15 significant digits the general path reads the value's own decimals back from its
  // double, so the ten-thousandths give the same text straight: a print-out writes dozens of
  // these for every item. Larger values go the general way.
  constexpr std::int64_t kExatos = 1'000'000'000'000'000;
  const std::int64_t bruto = valor.Raw();
  if (bruto <= -kExatos || bruto >= kExatos) return FormatarDinheiro(valor.ToDouble());
  const std::uint64_t absoluto = static_cast<std::uint64_t>(bruto < 0 ? -bruto : bruto);
  // Half away from zero at the cents.
  const std::uint64_t centavos = absoluto / 100 + (absoluto % 100 >= 50 ? 1 : 0);
  const std::string inteiro = std::to_string(centavos / 100);
  std::string r;
  r.reserve(inteiro.size() + inteiro.size() / 3 + 4);
  if (bruto < 0 && centavos != 0) r += '-';
  for (std::size_t i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) r += '.';
    r += inteiro[i];
  }
  const auto resto = static_cast<char>(centavos % 100);
  r += ',';
  r += static_cast<char>('0' + resto / 10);
  r += static_cast<char>('0' + resto % 10);
  return r;
}

std::string FormatarData(TDateTime data) { return data == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", data); }

std::string FormatarDataHora(TDateTime data) {
  return data == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn:ss", data);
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

namespace {

std::string PadEsquerda(std::string s, std::size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), '0');
  return s.substr(0, n);
}

}  // namespace

std::string PreencherMascara(std::string_view valor, std::string_view mascara) {
  std::string v = Trim(valor);
  std::string r(mascara);
  std::size_t restante = v.size();
  for (std::size_t i = r.size(); i-- > 0;) {
    if (r[i] != '*') continue;
    r[i] = restante > 0 ? v[--restante] : '0';
  }
  return r;
}

std::string MascararCNPJ(std::string_view cnpj) {
  std::string d = OnlyAlphaNum(cnpj);
  if (d.empty()) return {};
  return PreencherMascara(PadEsquerda(d, 14), "**.***.***/****-**");
}

std::string MascararCPF(std::string_view cpf) {
  std::string d = OnlyNumbers(cpf);
  if (d.empty()) return {};
  return PreencherMascara(PadEsquerda(d, 11), "***.***.***-**");
}

std::string MascararCPFouCNPJ(std::string_view documento) {
  // Counted on the letters and digits: a CPF written with its dots and dash has 14 characters
  // and is still a person's.
  std::string d = OnlyAlphaNum(documento);
  if (d.empty()) return {};
  return d.size() <= 11 ? MascararCPF(d) : MascararCNPJ(d);
}

std::string MascararCEP(std::string_view cep) {
  std::string d = OnlyNumbers(cep);
  if (d.empty()) return {};
  if (d.size() < 5) d = PadEsquerda(d, 5);
  if (d.size() == 5) d += "000";
  else d = PadEsquerda(d, 8);
  return d.substr(0, 5) + "-" + d.substr(5);
}

std::string MascararFone(std::string_view fone) {
  std::string d = OnlyNumbers(fone);
  const bool comZero = !d.empty() && d.front() == '0';
  d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
  if (d.empty()) return {};
  if (d.size() > 12) {
    auto fim = d.find_first_not_of('0', 2);
    d.erase(2, (fim == std::string::npos ? d.size() : fim) - 2);
  }
  const char* mascara;
  switch (d.size()) {
    case 9: mascara = "*****-****"; break;
    case 10: mascara = comZero && d.compare(1, 2, "00") == 0 ? "****-***-****" : "(**)****-****"; break;
    case 11: mascara = "(**)*****-****"; break;
    case 12: mascara = "+**(**)****-****"; break;
    default: mascara = d.size() < 9 ? "****-****" : "+**(**)*****-****"; break;
  }
  return PreencherMascara(d, mascara);
}

std::string MascararInscricaoEstadual(std::string_view ie, std::string_view uf) {
  std::string valor = Trim(ie);
  if (valor.empty() || SameText(valor, "ISENTO")) return valor;
  const std::size_t n = valor.size();
  struct TMascaraUF {
    const char* UFs;
    const char* Mascara;
  };
  // The layouts each state publishes for its registration numbers.
  static const TMascaraUF kMascaras[] = {
      {"AC", "**.***.***/***-**"}, {"AL AP ES MA PI", "*********"}, {"AM GO MS SE", "**.***.***-*"},
      {"BA", "*******-**"},        {"CE PB RR", "********-*"},      {"DF", "***********-**"},
      {"MT", "**********-*"},      {"MG", "***.***.***/****"},     {"PA", "**-******-*"},
      {"PR", "***.*****-**"},      {"RJ", "**.***.**-*"},          {"RS", "***/*******"},
      {"RO", "*************-*"},   {"SC", "***.***.***"},
  };
  std::string estado = UpperCase(Trim(uf));
  std::string mascara;
  if (estado == "PE") mascara = n < 10 ? "*******-**" : "**.*.***.*******-*";
  else if (estado == "RN") mascara = n < 10 ? "**.***.***-*" : "**.*.***.***-*";
  // A rural producer of São Paulo is registered under "P" and twelve digits.
  else if (estado == "SP") mascara = UpperCase(valor).front() == 'P' ? "*-********.*/***" : "***.***.***.***";
  else if (estado == "TO") mascara = n == 11 ? "**.**.******-*" : "**.***.***-*";
  else if (estado.size() == 2) {
    for (const auto& m : kMascaras)
      if (std::string_view(m.UFs).find(estado) != std::string_view::npos) mascara = m.Mascara;
  }
  if (mascara.empty()) mascara.assign(n, '*');
  return PreencherMascara(OnlyAlphaNum(valor), mascara);
}

std::string NumeroDocumentoAgrupado(std::string_view numero) {
  std::string d = PadEsquerda(Trim(numero), 15);
  return d.substr(0, 4) + "." + d.substr(4);
}

}  // namespace tarvo::printouts
