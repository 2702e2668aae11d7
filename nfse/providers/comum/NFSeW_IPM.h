#pragma once

// The RPS writer of IPM's own layout: one note as the document "nfse", its elements lower case
// and underscore-separated, amounts with a decimal comma, dates dd/mm/yyyy and cities by their
// TOM code. In homologation the document names itself "nfseh_…" and says nfse_teste 1.
// Layout 1.01 (TNFSeW_IPM101) puts the identifier attribute on the root, may write the
// activity code and writes the form of payment.

#include <string>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

class TNFSeW_IPM : public TNFSeWClass {
public:
  using TNFSeWClass::TNFSeWClass;
  ~TNFSeW_IPM() override;

  bool GerarXml() override;

  // The TOM code of the IBGE code the model holds as text; empty for a code without one.
  static std::string CodigoTOM(const std::string& CodigoIBGE);
  // Whether the note's document carries the IBS/CBS group: a recipient's name, a property, or a
  // situation of the tax (IPM's 2.04 documents ask the same).
  static bool ComIBSCBS(const TNFSe& ANFSe);
  // The most items, generic lines and instalments of one document.
  static constexpr int MaxLinhas = 10;

protected:
  void Configuracao() override;

  bool FpGerarID = false;
  int FpNrOcorrTagsTomador = 1;
  int FpNrOcorrCodigoAtividade = -1;
  bool FpNaoGerarGrupoRps = false;

private:
  TNoXml GerarRps();
  TNoXml GerarNF();
  TNoXml GerarPrestador();
  TNoXml GerarTomador();
  TNoXml GerarItens();
  TNoXml GerarGenericos();
  TNoXml GerarFormaPagamento();
  // The alert of a list beyond MaxLinhas.
  void AlertarMaximo(int Quantidade, const std::string& Tag);
};

class TNFSeW_IPM101 : public TNFSeW_IPM {
public:
  using TNFSeW_IPM::TNFSeW_IPM;
  ~TNFSeW_IPM101() override;

protected:
  void Configuracao() override;
};

}  // namespace tarvo::nfse
