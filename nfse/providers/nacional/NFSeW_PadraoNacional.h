#pragma once

// The DPS writer of the national NFS-e layout: one note as the service declaration "DPS" that
// the national system issues an NFS-e from. The provider signs infDPS, validates and packs the
// document; the writer never raises for a field rule, it turns each one it breaks into an
// alert and writes the document all the same (the schema validation is what refuses it).
//
// The layout is the calendar's for the note's own issue date and environment (the version of
// its row's Documento and its ReleaseDPS); a date no row covers keeps VersaoNFSe, the version of
// the settings. The root carries that layout version. Layout 1.00 has neither the issuing
// reason of the taker or intermediary nor the IBS/CBS group, orders the municipal tax group
// differently and names the event's fields otherwise; those differences are the rows of one
// table of the writer, so a DPS of either version matches its own schema.
//
// A note read from a DPS (NFSe.DPSLida) is written as it was read: its own tpAmb, not the
// component's environment; an optional element it wrote is written even when zero, as is the
// provider's address where it had one; a number of the value it read keeps the decimals it was
// written with ("2" stays "2", not "2.00"), the emission time of the clock it read its offset
// and so its instant, and a text the blanks it had (its accents too when the DPS was signed or
// accents are not removed). The DPS of an NFS-e read (whose issuer filled the
// note's provider) writes the provider's IM, name, phone and e-mail as it gave them, and an
// address only where it had one: it does not gain the issuer's. The rules of what to leave out
// hold for the notes the program issues.

#include <string>

#include "nfse/framework/NFSeWClass.h"
#include "nfse/providers/nacional/NFSeW_PadraoNacionalLeiaute.h"

namespace tarvo::nfse {

class TNFSeW_PadraoNacional : public TNFSeWClass {
public:
  explicit TNFSeW_PadraoNacional(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_PadraoNacional() override;

  // Clears the alerts and the document, sets NFSe.InfID.ID and writes the DPS; always true.
  bool GerarXml() override;

  // The 42 characters after "DPS" in the Id: city (7), registration type (1: "1" for an
  // 11-digit CPF, else "2"), the digits of the CPF/CNPJ (14), series (5), number (15). Each
  // piece is trimmed, zero-padded on the left, or cut to its first characters when longer.
  static std::string GerarIdDps(const std::string& CodigoMunicipio, const std::string& CpfCnpj,
                                const std::string& Numero, const std::string& Serie);

protected:
  TNoXml GerarInfDps();
  TNoXml GerarSubstituicao();
  TNoXml GerarPrestador();
  TNoXml GerarRegimeTributacao();
  TNoXml GerarTomador();
  TNoXml GerarIntermediario();
  // A taker, an intermediary or a deduction's supplier: the identity, CAEPF, IM, name, the
  // address (only with a city or a country) and the contact.
  TNoXml GerarPessoa(const std::string& Nome, const TIdentificacao& Identificacao, const std::string& RazaoSocial,
                     const TEndereco& Endereco, const TContato& Contato);
  TNoXml GerarIdentidade(const TIdentificacao& Identificacao);
  TNoXml GerarEndereco(const TEndereco& Endereco, bool Nacional, bool ComParteNacional);
  // The address of the work and of the event: CEP or the foreign part without a country.
  TNoXml GerarEnderecoSimples(const TEndereco& Endereco, bool Exterior);

  TNoXml GerarServico();
  TNoXml GerarLocalPrestacao();
  TNoXml GerarCodigoServico();
  TNoXml GerarComercioExterior();
  TNoXml GerarLocacao();
  TNoXml GerarObra();
  TNoXml GerarAtividadeEvento();
  TNoXml GerarExploracaoRodoviaria();
  TNoXml GerarInformacoesComplementares();

  TNoXml GerarValores();
  TNoXml GerarValorServico();
  TNoXml GerarDescontos();
  TNoXml GerarDeducoes();
  TNoXml GerarDocumentoDeducao(const TDocDeducaoCollectionItem& Documento);
  TNoXml GerarTributacao();
  TNoXml GerarTributacaoMunicipal();
  TNoXml GerarTributacaoFederal();
  TNoXml GerarTotalTributos();
  TNoXml GerarAjusteBC();
  // The IBS/CBS group in the shape of the reform layout's releases.
  TNoXml GerarIBSCBSRelease(const TIBSCBSDPS& g);
  TNoXml GerarCondominios(const TCondominios& c);
  TNoXml GerarDestinatario();

private:
  const TLeiauteDPS& Leiaute() const;
  // The infDPS written for a read DPS brought back to the texts it was read with wherever the
  // note still says the same.
  void RestaurarDPSLida(TZUReXmlNode& InfDps);
  std::string DataHoraEmissao() const;
  // Whether the note is a read DPS that wrote the element of the path below infDPS.
  bool Lido(const std::string& Caminho) const;
  // The occurrence of an optional element: 1 (written even as zero) where the read DPS wrote
  // it, else 0.
  int Ocorrencia(const std::string& Caminho) const;

  std::string FVersao;
  TReleaseDPS FRelease;
};

}  // namespace tarvo::nfse
