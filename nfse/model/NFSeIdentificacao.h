#pragma once

// The small groups that many parts of an NFS-e share: identifiers, the identification of a
// person or company, contact and address, and the values as the NFS-e states them.
//
// As everywhere in the NFS-e model, a group is a plain object with public members named after
// the system's fields, held by value by its owner, so no group is ever absent while its owner
// lives; every amount, rate and quantity is a double; a date of 0 is "not set". Members start
// empty, zero or at the first enumeration value unless an initialiser says otherwise.

#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

// The ID attribute of a signed group.
struct TInfID {
  std::string ID;
};

struct TIdentificacaoRps {
  std::string Numero;
  std::string Serie;
  TTipoRPS Tipo = TTipoRPS::trRPS;
};

// Identifies an NFS-e in a cancellation request.
struct TIdentificacaoNfse {
  std::string Numero;
  std::string Cnpj;
  std::string InscricaoMunicipal;
  std::string CodigoMunicipio;
};

// Municipality and state of the body that generated the note.
struct TIdentificacaoOrgaoGerador {
  std::string CodigoMunicipio;
  std::string Uf;
};

// A person or company: provider, taker, intermediary, partner professional, suppliers.
struct TIdentificacao {
  // The layouts name the one document number Cnpj or CpfCnpj; both read and write CpfCnpj.
  const std::string& Cnpj() const { return CpfCnpj; }
  void SetCnpj(std::string_view valor) { CpfCnpj = valor; }

  std::string CpfCnpj;  // CPF (11 digits) or CNPJ (14 characters)
  std::string InscricaoMunicipal;
  std::string InscricaoEstadual;
  std::string DocEstrangeiro;
  TTipoPessoa Tipo = TTipoPessoa::tpPFNaoIdentificada;
  std::string Nif;  // foreign tax identification number
  std::string CAEPF;
  TNaoNIF cNaoNIF = TNaoNIF::tnnNaoInformado;  // why no NIF is given
};

struct TContato {
  std::string Telefone;
  std::string Email;
  std::string DDD;
  std::string TipoTelefone;
  std::string xSite;
};

struct TEndereco {
  TnfseSimNaoOpc EnderecoInformado = TnfseSimNaoOpc::snoSim;
  std::string TipoLogradouro;
  std::string Endereco;
  std::string Numero;
  std::string Complemento;
  std::string TipoBairro;
  std::string Bairro;
  std::string CodigoMunicipio;
  std::string UF;
  std::string CEP;
  std::string xMunicipio;
  int CodigoPais = 0;
  std::string xPais;
  std::string PontoReferencia;
};

// The values as the NFS-e states them (and as the national system computes them).
struct TValoresNfse {
  double BaseCalculo = 0;
  double Aliquota = 0;
  double ValorIss = 0;
  double ValorLiquidoNfse = 0;
  double vCalcDR = 0;    // computed deduction or reduction
  std::string tpBM;      // kind of municipal benefit
  double vCalcBM = 0;    // computed benefit
  double vTotalRet = 0;  // total withheld
};

}  // namespace tarvo::nfse
