#pragma once

// Infisc's own layout, modelled on the goods invoice: one note as "NFS-e" holding "infNFSe" with
// the identification "Id", the issuer ("emit" in 1.0, "prest" in 1.1), the taker "TomS", the
// construction work and carrier when given, one "det" per service line, the expenses (1.1), the
// totals with the ISS and the federal withholdings, the instalments ("cobr" in 1.0, "faturas" in
// 1.1) and the additional information. The two versions differ in single elements, tested on
// FPVersao inside the builders; TNFSeW_Infisc101 changes only that setting. Layout 1.0 follows
// NFSe-Infisc-v1.xsd: the issuer's telephone and state registration in its address, no regime,
// the work's registrations in Id, the taker's telephone in its address, the withholdings under
// the law's names.
//
// A note read from a document is written back as that document stated it: the fixed codes, the
// key, the totals and the groups the model has no place for as they were, and a zero only where
// it was stated; the issuing rules (the key from the fields, the totals from the lines, the
// fixed codes) make the document of a note the program issues.

#include <initializer_list>
#include <set>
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
  // The path of the line being written, as a document read keeps it ("det", "det[1]"…).
  std::string FPCaminhoDet;

private:
  // The alert of a repeated group with more lines than the layout takes (the lines are all
  // written).
  void AlertaOcorrencias(int Quantidade, const std::string& Tag);
  // A value of the note under Pai. For a note read, every zero is written and then kept only
  // where the document stated it (FZerosLidos), so a stated zero stays and none is added;
  // otherwise the occurrence decides, as for a note the program issues.
  void Valor(TZUReXmlNode& Pai, const char* Tag, int Ocorrencia, double V,
             TZUReTipoCampo Tipo = TZUReTipoCampo::tcDe2);
  // An element the model keeps no value of, written back as the document the note was read
  // from had it at Caminho/Tag (nothing when it had none).
  void Lido(TZUReXmlNode& Pai, const std::string& Caminho, const char* Tag);
  // The groups named Grupo the document read had at Caminho (one, or repeated), each with its
  // elements Tags in that order (a repeated element as often as it came).
  void GruposLidos(TZUReXmlNode& Pai, const std::string& Caminho, const char* Grupo,
                   std::initializer_list<const char*> Tags);

  // Whether an element the layout makes optional and a note issued always states is written:
  // always for a note issued, for one read only where its document had it.
  bool Escrever(const std::string& Caminho) const;

  std::set<const TZUReXmlNode*> FZerosLidos;
};

class TNFSeW_Infisc101 : public TNFSeW_Infisc {
public:
  using TNFSeW_Infisc::TNFSeW_Infisc;
  ~TNFSeW_Infisc101() override;

protected:
  void Configuracao() override;
};

}  // namespace tarvo::nfse
