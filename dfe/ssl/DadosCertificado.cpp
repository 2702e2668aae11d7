/*
 * Derives the holder's name, its CNPJ or CPF and the authority from a certificate's subject and
 * issuer names, and words the messages for a certificate of another holder or outside its
 * validity. The two name setters run the static extractors, which return an empty string when the
 * name has no "CN=". The holder check decodes the certificate into a description and compares its
 * number with the emitter's. Both message functions return an empty string when there is nothing
 * to object to.
 */
#include "dfe/ssl/DadosCertificado.h"

#include <memory>

#include "dfe/base/Base64.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/OpenSSLUtil.h"

namespace tarvo {

TDadosCertificado::~TDadosCertificado() = default;
TListaCertificados::~TListaCertificados() = default;

void TDadosCertificado::Clear() { *this = TDadosCertificado(); }

void TDadosCertificado::SetSubjectName(const std::string& v) {
  // An unchanged name derives nothing, so a holder name or number set through its own setter
  // survives a repeated call.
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
  // Punctuation within the 14 characters shortens the result, so the size test rejects it.
  std::string alfa = UpperCase(OnlyAlphaNum(trecho));
  if (alfa.size() == 14 && ValidarCNPJ(alfa)) return alfa;
  return {};
}

std::string TDadosCertificado::GetRazaoSocialFromSubjectName(const std::string& SubjectName) {
  std::size_t cn = SubjectName.find("CN=");
  if (cn == std::string::npos) return {};
  std::size_t ini = cn + 3;
  std::size_t fim = SubjectName.find(':', ini);
  // "CN=ACME LTDA:123, O=X" has ini 3 and fim 12, which gives the 9 characters "ACME LTDA".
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

std::string MotivoCertificadoDeOutroTitular(const std::string& CertificadoBase64, const std::string& CNPJCPFEmitente) {
  const std::string emitente = UpperCase(OnlyAlphaNum(CNPJCPFEmitente));
  auto der = TryDecodeBase64(CertificadoBase64);
  std::unique_ptr<X509, decltype(&X509_free)> cert(der ? LerCertificadoDER(*der) : nullptr, X509_free);
  TDadosCertificado dados;
  DescreverCertificado(cert.get(), dados);
  const std::string titular = UpperCase(OnlyAlphaNum(dados.CNPJ()));
  // Must come before the comparison: an empty holder and an empty emitter would otherwise count as
  // equal.
  if (titular.empty()) return "O certificado da assinatura não informa o CNPJ ou CPF do titular";
  // 12345678000195 and 12345678000276 match by the root 12345678. If either side does not have 14
  // characters, the whole values must be equal.
  const bool mesmo = titular.size() == 14 && emitente.size() == 14 ? titular.compare(0, 8, emitente, 0, 8) == 0
                                                                   : titular == emitente;
  if (mesmo) return {};
  return "O certificado da assinatura é de outro titular (" + titular + ") e não do emitente do documento (" +
         emitente + ")";
}

std::string AvisoValidadeCertificado(const TDadosCertificado& dados, TDateTime agora) {
  const std::string quem = "O certificado " + dados.NumeroSerie() +
                           (dados.RazaoSocial().empty() ? std::string() : " (" + dados.RazaoSocial() + ")");
  // A date of 0 counts as not set and gives no warning. The comparison is strict, so the exact
  // moment of expiry still passes.
  if (dados.DataVenc() > 0 && dados.DataVenc() < agora)
    return quem + " foi importado, mas está vencido desde " + FormatDateTime("dd/mm/yyyy hh:nn", dados.DataVenc()) +
           ": a autoridade rejeita os documentos assinados com ele. Importe um certificado válido.";
  if (dados.DataInicioValidade() > 0 && dados.DataInicioValidade() > agora)
    return quem + " foi importado, mas ainda não é válido: vale a partir de " +
           FormatDateTime("dd/mm/yyyy hh:nn", dados.DataInicioValidade()) +
           ". Até lá a autoridade rejeita os documentos assinados com ele.";
  return {};
}

}  // namespace tarvo
