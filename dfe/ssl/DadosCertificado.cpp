#include "dfe/ssl/DadosCertificado.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"

namespace tarvo {

TDadosCertificado::~TDadosCertificado() = default;
TListaCertificados::~TListaCertificados() = default;

void TDadosCertificado::Clear() { *this = TDadosCertificado(); }

void TDadosCertificado::SetSubjectName(const std::string& v) {
  if (v == FSubjectName) return;
  FSubjectName = v;
  FRazaoSocial = GetRazaoSocialFromSubjectName(v);
  FCNPJ = GetCNPJFromSubjectName(v);
}

void TDadosCertificado::SetIssuerName(const std::string& v) {
  if (v == FIssuerName) return;
  FIssuerName = v;
  FCertificadora = GetCertificadoraFromIssuerName(v);
}

std::string TDadosCertificado::GetCNPJFromSubjectName(const std::string& SubjectName) {
  std::size_t cn = SubjectName.find("CN=");
  if (cn == std::string::npos) return {};
  std::size_t dp = SubjectName.find(':', cn);
  if (dp == std::string::npos) return {};
  std::string trecho = Utf8Substr(SubjectName.substr(dp + 1), 0, 14);
  // A CPF written after the name leaves the next entry's letters within the 14 characters
  // ("12345678901, O"); the digits alone are tried before the alphanumeric CNPJ.
  std::string digitos = OnlyNumbers(trecho);
  if ((digitos.size() == 14 && ValidarCNPJ(digitos)) || (digitos.size() == 11 && ValidarCPF(digitos)))
    return digitos;
  std::string alfa = UpperCase(OnlyAlphaNum(trecho));
  if (alfa.size() == 14 && ValidarCNPJ(alfa)) return alfa;
  return {};
}

std::string TDadosCertificado::GetRazaoSocialFromSubjectName(const std::string& SubjectName) {
  std::size_t cn = SubjectName.find("CN=");
  if (cn == std::string::npos) return {};
  std::size_t ini = cn + 3;
  std::size_t fim = SubjectName.find(':', ini);
  if (fim == std::string::npos) fim = SubjectName.find(',', ini);
  return SubjectName.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
}

std::string TDadosCertificado::GetCertificadoraFromIssuerName(const std::string& IssuerName) {
  std::size_t cn = IssuerName.find("CN=");
  if (cn == std::string::npos) return {};
  std::size_t ini = cn + 3;
  std::size_t fim = IssuerName.find("RFB", ini);
  if (fim == std::string::npos) fim = IssuerName.find(',', ini);
  return Trim(IssuerName.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
}

}  // namespace tarvo
