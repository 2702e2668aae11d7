#pragma once

// The parts the ABRASF layouts' whole notes share, each with every element of the layouts filled.

#include "nfse/model/NFSe.h"

namespace tarvo::nfse::teste {

// A taker by CPF, written with its punctuation, with its municipal registration, address and
// contact; an intermediary by CNPJ with its municipal registration.
inline void PreencherTomadorEIntermediario(TNFSe& n) {
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.IdentificacaoTomador.InscricaoMunicipal = "998877";
  t.RazaoSocial = "Fulano de Tal";
  t.Endereco.Endereco = "Rua A";
  t.Endereco.Numero = "10";
  t.Endereco.Complemento = "Sala 2";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "3550308";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "01001-000";
  t.Contato.Telefone = "(11) 9999-8888";
  t.Contato.Email = "fulano@example.com";
  n.Intermediario.RazaoSocial = "Intermediario SA";
  n.Intermediario.Identificacao.CpfCnpj = "06157250000116";
  n.Intermediario.Identificacao.InscricaoMunicipal = "5544";
}

}  // namespace tarvo::nfse::teste
