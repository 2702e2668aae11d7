#pragma once

// Infisc's own layout, modelled on the goods invoice: one note as "NFS-e" holding "infNFSe" with
// the identification "Id", the issuer ("emit" in 1.0, "prest" in 1.1), the taker "TomS", the
// construction work and carrier when given, one "det" per service line, the expenses (1.1), the
// totals with the ISS and the federal withholdings, the instalments ("cobr" in 1.0, "faturas" in
// 1.1) and the additional information. The two versions differ in single elements, tested on
// FPVersao inside the builders; TNFSeW_Infisc101 changes only that setting.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_Infisc : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_Infisc() override;

  bool GerarXml() override;

  // The note's access key of 39 characters: the issuer state's IBGE code ("-1" for a state
  // outside the table, compared exactly), the issuer's CNPJ digits to 14, the model, the series
  // upper-cased to 3, the number to 9 and cNFSe to 9, each left-padded with zeros and cut to
  // its width.
  static std::string ChaveAcessoInfisc(const TNFSe& ANFSe);

  // The most lines of a repeated group the layout takes.
  static constexpr int MaxOcorrencias = 999;

protected:
  void Configuracao() override;

  bool Versao101() const { return FPVersao == TVersaoNFSe::ve101; }

  TNoXml GerarId();
  TNoXml GerarPrestador();
  TNoXml GerarEnderecoPrestador();
  TNoXml GerarTomador();
  TNoXml GerarEnderecoTomador();
  TNoXml GerarObra();
  TNoXml GerarTransportadora();
  void GerarDetalhes(TZUReXmlNode& Inf);
  TNoXml GerarServico(const TItemServicoCollectionItem& Item);
  TNoXml GerarISSST(const TItemServicoCollectionItem& Item);
  TNoXml GerarDespesas();
  TNoXml GerarTotal();
  TNoXml GerarCobranca();
  TNoXml GerarFaturas();
  void GerarInformacoesAdicionais(TZUReXmlNode& Inf);

  TVersaoNFSe FPVersao = TVersaoNFSe::ve100;
  double FPdTotBCISS = 0;
  double FPdTotISS = 0;

private:
  // The alert of a repeated group with more lines than the layout takes (the lines are all
  // written).
  void AlertaOcorrencias(int Quantidade, const std::string& Tag);
};

class TNFSeW_Infisc101 : public TNFSeW_Infisc {
public:
  using TNFSeW_Infisc::TNFSeW_Infisc;
  ~TNFSeW_Infisc101() override;

protected:
  void Configuracao() override;
};

}  // namespace tarvo::nfse
