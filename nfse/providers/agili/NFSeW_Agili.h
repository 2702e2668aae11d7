#pragma once

// Agili's RPS: the document "Rps" in the system's namespace holding one
// "InfDeclaracaoPrestacaoServico", the issuer named by its key ChaveDigital, every code through
// the provider's negative-number tables; and the note's INI form.
//
// The city's parameters: "NomeTagAtividadeEconomica" names the element of the economic activity
// in layout 1.00 ("CodigoCnaeAtividadeEconomica" when absent; "CodigoAtividadeEconomica" carries
// the municipal code, any other name the service-list item in ItemLei116AtividadeEconomica);
// "NaoGerarTag" with "CodigoCnae" or "ItemLei116" leaves those elements out of every item.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Agili : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_Agili() override;

  bool GerarXml() override;
  std::string GerarIni() override;

  // The CNAE's digits, with the mask 99.9.9-9.99 when there are seven of them.
  static std::string CnaeComMascara(const std::string& Cnae);
  // The item's service code: its digits as a number, a point before its last two digits when
  // it has more than two (107 is 1.07, 1401 is 14.01).
  static std::string ItemLei116(const std::string& CodServ);

protected:
  void Configuracao() override;

private:
  TNoXml GerarInfDeclaracao();
  TNoXml GerarIdentificacaoPrestador();
  TNoXml GerarRps();
  TNoXml GerarDadosTomador();
  TNoXml GerarEndereco(const TEndereco& Endereco);
  TNoXml GerarPais(const TEndereco& Endereco);
  TNoXml GerarIntermediario();
  // The alert of a work the layout cannot carry.
  void AlertarConstrucaoCivil();
  TNoXml GerarGrupoCodigo(const std::string& Grupo, const std::string& Codigo);
  void GerarAtividade(TZUReXmlNode& Pai);
  TNoXml GerarMunicipioIncidencia();
  TNoXml GerarListaServico();
  // The item at APosicao (from 0) of the list.
  TNoXml GerarDadosServico(const TItemServicoCollectionItem& Item, int APosicao);

  std::string FNomeTagAtividade = "CodigoCnaeAtividadeEconomica";
  int FNrOcorrCnaeItem = 0;
  int FNrOcorrItemLei116 = 1;
};

}  // namespace tarvo::nfse
