#pragma once

// The RPS writer of EL's own layout (schema "el-nfse.xsd"): one note as the element "Rps", in no
// namespace (the batch that carries it declares the layout's), its Id the last 15 characters of
// zeros, the RPS number's digits and the series, its rates as fractions unless the city says
// "NaoDividir100", and one Servico per service item, each valued by its unit. A note read from an
// RPS is written as the RPS stated it: its Id, place, rates, kinds of document and values stay.

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_EL : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_EL() override;

  // Clears the alerts and the document, sets NFSe.InfID.ID to the RPS's Id and writes it; true.
  bool GerarXml() override;

  // The RPS's Id: the last 15 characters of 15 zeros, the number's digits and the series.
  static std::string GerarIdRps(const std::string& Numero, const std::string& Serie);
  // The rate as EL takes it: a rate below 1 is a fraction already and becomes its percentage;
  // divided by 100 when Dividir.
  static double AliquotaEL(double Aliquota, bool Dividir);

  // The most items one RPS holds.
  static constexpr int MaxServicos = 50;

protected:
  void Configuracao() override;

private:
  TNoXml GerarIdentificacaoRps();
  TNoXml GerarPrestador();
  TNoXml GerarTomador();
  TNoXml GerarIntermediario();
  // CpfCnpj, IndicacaoCpfCnpj and InscricaoMunicipal of a party.
  void GerarIdentificacao(TZUReXmlNode& Pai, const std::string& Grupo, const TIdentificacao& Identificacao);
  TNoXml GerarIdentificacao(const std::string& Nome, const TIdentificacao& Identificacao);
  TNoXml GerarEndereco(const TEndereco& Endereco);
  TNoXml GerarContato(const TContato& Contato);
  TNoXml GerarServicos();
  TNoXml GerarValores();
  TNoXml GerarRpsSubstituido();
};

}  // namespace tarvo::nfse
