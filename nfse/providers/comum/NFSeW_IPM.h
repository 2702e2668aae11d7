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

  // Where the reader keeps a document's texts (TNFSe::Lidos) for what the writer computes for an
  // issued note: the group of the item and of the instalment of that index, the root's, and the
  // RPS its identifier names. An optional element the document left out is kept as an empty
  // text, so that a note read is written without it while it says what was read.
  static std::string GrupoDoItem(int Indice);
  static std::string GrupoDaParcela(int Indice);
  static constexpr const char* GrupoRaiz = "nfse";
  static std::string ChaveIdentificador(const TNFSe& ANFSe);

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
  // A computed text element (Escrito for an issued note): as the document read stated it while
  // the note's Valor is the one read, nothing where the document left it out; else AddNode.
  TNoXml TextoDeclarado(const std::string& Grupo, const std::string& Tag, int Min, int Max, int Ocorrencia,
                        const std::string& Valor, const std::string& Escrito);
  // A decimal: as the document stated it while the note's value is the one read.
  TNoXml DecimalDeclarado(const std::string& Grupo, TZUReTipoCampo Tipo, const std::string& Tag, int Max,
                          int Ocorrencia, double Valor, const std::string& Descricao = {});
};

class TNFSeW_IPM101 : public TNFSeW_IPM {
public:
  using TNFSeW_IPM::TNFSeW_IPM;
  ~TNFSeW_IPM101() override;

protected:
  void Configuracao() override;
};

}  // namespace tarvo::nfse
