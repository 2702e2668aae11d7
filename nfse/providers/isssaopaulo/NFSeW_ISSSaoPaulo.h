#pragma once

// The RPS of São Paulo's layout, versions 1 and 2: an "RPS" element in the layout's namespace
// whose first child, "Assinatura", carries the note's signed string (made by the provider before
// the RPS is written), then the RPS key, the values, the taker, the intermediary and the
// description. Version 2 is written as its published schema (TiposNFe_v02.xsd, tpRPS) has it:
// the amount charged beside the services' value, the IBS/CBS deduction, the IPI, the suspended
// collection, the onerousness, the instalment paid ahead, the NBS code, the note referred to and
// the tax reform's group (tpIBSCBS: recipient, acquirer, the service's place and the
// classification).

#include <initializer_list>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_ISSSaoPaulo : public TNFSeWClass {
public:
  explicit TNFSeW_ISSSaoPaulo(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ISSSaoPaulo() override;

  bool GerarXml() override;

  // The rate as the layout writes it: the percentage as a fraction with two to four decimals
  // ("0.05" for 5, "0.025" for 2.5); "0" for none.
  static std::string AliquotaFracao(double Aliquota);
  // A CPF's or CNPJ's characters as the layout writes them, without punctuation: the digits, and
  // in version 2 the letters of an alphanumeric CNPJ too (TiposNFe_v02.xsd, tpCNPJ).
  static std::string Documento(const std::string& CpfCnpj, bool Versao2);

protected:
  void Configuracao() override;

private:
  // An address of the layout (tpEndereco) from its fields; EnderecoExterior from Exterior when it
  // is given (version 2).
  struct TEnderecoSP {
    std::string TipoLogradouro, Logradouro, Numero, Complemento, Bairro, Cidade, UF, CEP;
    const TendExt* Exterior = nullptr;
  };
  TNoXml GerarEndereco(const std::string& Nome, const TEnderecoSP& Endereco);
  TNoXml GerarChaveRPS();
  // The digits of the taker's municipal registration where the layout takes it, else empty.
  std::string InscricaoMunicipalTomador();
  TNoXml GerarGrupoCPFCNPJ(const std::string& Nome, const std::string& Documento);
  TNoXml GerarEnderecoTomador();
  // Version 2's elements after the fine and the interest, and its tax-reform group.
  void GerarVersao2(TZUReXmlNode& Raiz);
  TNoXml GerarNotaReferenciada();
  TNoXml GerarIBSCBS();
  TNoXml GerarPessoa(const std::string& Nome, const TDadosdaPessoa& Pessoa);
  TNoXml GerarServicoIBSCBS();
  // An alert for each of the model's IBS/CBS values the layout has no place for.
  void AlertarIBSCBSSemLugar();
  // An alert for each value version 2 has and version 1 has no place for.
  void AlertarSemLugarNaVersao1();
  // A value the note states that the layout has no place for ("o valor da multa").
  struct TSemLugar {
    bool Informado;
    const char* Tag;
    const char* Descricao;
  };
  // "O leiaute do provedor não tem …: o valor não foi gerado" for each one the note states.
  void AlertarSemLugar(std::initializer_list<TSemLugar> Valores);

  bool Versao2() const;
  // Whether the document the note was read from had the element (its path in the RPS).
  bool Lido(const std::string& Caminho) const;
  // Whether the five federal values are written when zero (version 2).
  int FNrOcorr = 0;
};

}  // namespace tarvo::nfse
