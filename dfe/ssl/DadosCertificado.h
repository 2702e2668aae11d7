#pragma once

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/ObjectList.h"
#include "dfe/ssl/SSLTypes.h"

namespace tarvo {

// The description of one certificate. Setting a changed SubjectName also sets RazaoSocial
// and CNPJ from it; setting a changed IssuerName also sets Certificadora.
class TDadosCertificado {
public:
  TDadosCertificado() = default;
  virtual ~TDadosCertificado();

  void Clear();

  const std::string& ThumbPrint() const { return FThumbPrint; }
  void SetThumbPrint(const std::string& v) { FThumbPrint = v; }
  const std::string& Certificadora() const { return FCertificadora; }
  void SetCertificadora(const std::string& v) { FCertificadora = v; }
  // 14-character company number (CNPJ) or 11-digit personal number (CPF) of the holder.
  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v) { FCNPJ = v; }
  TDateTime DataVenc() const { return FDataVenc; }  // end of validity, local time
  void SetDataVenc(TDateTime v) { FDataVenc = v; }
  const std::string& IssuerName() const { return FIssuerName; }
  void SetIssuerName(const std::string& v);
  const std::string& NumeroSerie() const { return FNumeroSerie; }  // upper-case hexadecimal
  void SetNumeroSerie(const std::string& v) { FNumeroSerie = v; }
  const std::string& RazaoSocial() const { return FRazaoSocial; }
  void SetRazaoSocial(const std::string& v) { FRazaoSocial = v; }
  const std::string& SubjectName() const { return FSubjectName; }
  void SetSubjectName(const std::string& v);
  TSSLTipoCertificado Tipo() const { return FTipo; }
  void SetTipo(TSSLTipoCertificado v) { FTipo = v; }
  const std::string& DERBase64() const { return FDERBase64; }
  void SetDERBase64(const std::string& v) { FDERBase64 = v; }
  TDateTime DataInicioValidade() const { return FDataInicioValidade; }
  void SetDataInicioValidade(TDateTime v) { FDataInicioValidade = v; }
  // The token or smart card that holds the key (its label), for a certificate of type A3;
  // empty for a file's.
  const std::string& Dispositivo() const { return FDispositivo; }
  void SetDispositivo(const std::string& v) { FDispositivo = v; }

  // The CNPJ (or CPF) written after the first ":" that follows "CN=", when its check digits
  // hold; else empty.
  static std::string GetCNPJFromSubjectName(const std::string& SubjectName);
  // After "CN=", up to the first ":" after it, else up to the first ",", else to the end.
  static std::string GetRazaoSocialFromSubjectName(const std::string& SubjectName);
  // After "CN=", up to the first "RFB" after it, else up to the first ",", else to the end;
  // trimmed.
  static std::string GetCertificadoraFromIssuerName(const std::string& IssuerName);

private:
  std::string FThumbPrint;
  std::string FCertificadora;
  std::string FCNPJ;
  TDateTime FDataVenc = 0;
  std::string FIssuerName;
  std::string FNumeroSerie;
  std::string FRazaoSocial;
  std::string FSubjectName;
  TSSLTipoCertificado FTipo = tpcDesconhecido;
  std::string FDERBase64;
  TDateTime FDataInicioValidade = 0;
  std::string FDispositivo;
};

// Why the holder of the certificate (Base64 of its DER form) is not the issuer of a document,
// whose CNPJ or CPF is CNPJCPFEmitente: empty when it is. A company's certificate names its
// issuer by the CNPJ root (the first 8 characters: any branch), a person's by the same CPF.
std::string MotivoCertificadoDeOutroTitular(const std::string& CertificadoBase64, const std::string& CNPJCPFEmitente);

// The warning a certificate out of its validity gets at import, at that moment: expired, or not
// valid yet; empty while it is valid.
std::string AvisoValidadeCertificado(const TDadosCertificado& dados, TDateTime agora);

// Owns its descriptions.
class TListaCertificados : public TZUReObjectList<TDadosCertificado> {
public:
  ~TListaCertificados() override;

  TDadosCertificado* GetObject(int index) const { return Items(index); }
  void SetObject(int index, std::unique_ptr<TDadosCertificado> item) {
    SetItems(index, std::move(item));
  }
};

}  // namespace tarvo
