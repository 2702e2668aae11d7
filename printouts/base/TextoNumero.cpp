#include "printouts/base/TextoNumero.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "dfe/base/Currency.h"
#include "dfe/base/StrUtils.h"

namespace tarvo::printouts {

namespace {

// The decimal digits of |valor| rounded half away from zero at `casas` decimals, all of them
// with the integer part in front (at least one digit): returns where the decimals start. The
// value goes through its shortest exact-enough decimal form first (15 significant digits), so
// 1.005 rounds as the text "1.005" reads and not as the binary fraction just below it.
std::size_t DigitosArredondados(double valor, int casas, std::string& digitos) {
  const double absoluto = std::fabs(valor);
  const auto n = static_cast<std::size_t>(casas);
  // A whole number of ten-thousandths below 10^15 of them (the amounts of a fiscal document, as
  // read) has at most 15 digits, which its double gives back exactly: it is rounded from them
  // straight.
  if (absoluto < 1e11) {
    const auto dezMilesimos = static_cast<std::uint64_t>(absoluto * 10000 + 0.5);
    if (static_cast<double>(dezMilesimos) / 10000 == absoluto) {
      static constexpr std::uint64_t kPotencias[] = {1, 10, 100, 1000, 10000};
      const std::size_t decimais = std::min<std::size_t>(n, 4);
      const std::uint64_t divisor = kPotencias[4 - decimais];
      const std::uint64_t arredondado = dezMilesimos / divisor + (dezMilesimos % divisor >= divisor / 2 && divisor > 1);
      char algarismos[24];
      digitos.assign(algarismos, std::to_chars(algarismos, algarismos + sizeof algarismos, arredondado).ptr);
      if (digitos.size() <= decimais) digitos.insert(0, decimais + 1 - digitos.size(), '0');
      digitos.append(n - decimais, '0');
      return digitos.size() - n;
    }
  }
  char curto[32];
  const auto [fimCurto, erro] = std::to_chars(curto, curto + sizeof curto, absoluto, std::chars_format::general, 15);
  std::string_view texto(curto, erro == std::errc() ? static_cast<std::size_t>(fimCurto - curto) : 0);
  // Too large or too small for 15 digits without an exponent: its fixed form, two decimals
  // past the mask's.
  std::string longo;
  if (texto.find_first_of("eE") != std::string_view::npos) {
    longo.resize(static_cast<std::size_t>(std::numeric_limits<double>::max_exponent10 + 2 + casas + 2));
    const auto fixo = std::to_chars(longo.data(), longo.data() + longo.size(), absoluto, std::chars_format::fixed,
                                    casas + 2);
    longo.resize(static_cast<std::size_t>(fixo.ptr - longo.data()));
    texto = longo;
  }
  const std::size_t ponto = texto.find('.');
  const std::string_view parteInt = texto.substr(0, ponto);
  const std::string_view parteDec = ponto == std::string_view::npos ? std::string_view() : texto.substr(ponto + 1);
  const bool sobe = parteDec.size() > n && parteDec[n] >= '5';
  digitos.assign(parteInt);
  digitos.append(parteDec.substr(0, n));
  digitos.append(n - std::min(n, parteDec.size()), '0');
  if (sobe) {
    std::size_t i = digitos.size();
    while (i > 0 && digitos[i - 1] == '9') digitos[--i] = '0';
    if (i > 0) ++digitos[i - 1];
    else digitos.insert(digitos.begin(), '1');
  }
  return digitos.size() - n;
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

  std::string digitos;
  const std::size_t virgula = DigitosArredondados(valor, maxDec, digitos);
  std::string_view inteiro(digitos.data(), virgula), dec(digitos.data() + virgula, digitos.size() - virgula);
  while (static_cast<int>(dec.size()) > minDec && dec.back() == '0') dec.remove_suffix(1);
  while (inteiro.size() > 1 && inteiro.front() == '0') inteiro.remove_prefix(1);
  if (inteiro == "0" && minInt == 0) inteiro = {};
  const std::size_t zerosAFrente = static_cast<std::size_t>(std::max(0, minInt - static_cast<int>(inteiro.size())));
  const bool zero = inteiro.find_first_not_of('0') == std::string_view::npos &&
                    dec.find_first_not_of('0') == std::string_view::npos;
  const std::size_t algarismos = zerosAFrente + inteiro.size();
  std::string r;
  r.reserve(1 + algarismos + algarismos / 3 + 1 + dec.size());
  if (valor < 0 && !zero) r += '-';
  for (std::size_t i = 0; i < algarismos; ++i) {
    if (milhares && i > 0 && (algarismos - i) % 3 == 0) r += '.';
    r += i < zerosAFrente ? '0' : inteiro[i - zerosAFrente];
  }
  if (!dec.empty()) {
    r += ',';
    r += dec;
  }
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
