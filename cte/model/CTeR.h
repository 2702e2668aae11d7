#pragma once

#include <string>
#include <vector>

#include "cte/model/CTe.h"
#include "cte/model/ConversaoCTe.h"
#include "dfe/xml/Leitor.h"

namespace tarvo::cte {

// The older reader of the CT-e family (CT-e, CT-e OS, GTV-e and simplified CT-e of layouts
// 2.00, 3.00 and 4.00): it scans the text for tags with TLeitor instead of parsing it, so a bare
// document, its processed envelope (cteProc, cteOSProc, GTVeProc, cteSimpProc) and the answer of
// a consultation are read alike. No schema and no element order is checked: each group is looked
// up by its name, the fields the reader knows are taken and everything else is passed over.
//
// Every read starts from an empty model, so reading a text twice gives the same model. A group
// nested in another group is read where it stands only: the insurance of the multimodal group,
// the documents of a water container and the dangerous goods of the air modal never reach the
// lists of the normal data, nor those of the normal data the air modal.
//
// A code outside its table leaves its field at the table's first member and adds a line to
// ListaDeAlertas naming the element; it never stops the read. The groups and fields of the tax
// reform's layouts (IBSCBS, vTotDFe, gCompraGov and the others of the production package) are not
// read: a document that holds any of them gets one line naming those it holds. What does stop it, with the model
// partly filled: an Id without digits or a missing or non-numeric versao (EZUReException), a
// malformed date, date-time or time, a cCT or CFOP that is not a whole number, and an amount
// that is not one its element allows (EConvertError, see Moeda).
class TCTeR {
public:
  // The reader fills AOwner and does not own it.
  explicit TCTeR(TCTe* AOwner);
  ~TCTeR();
  TCTeR(const TCTeR&) = delete;
  TCTeR& operator=(const TCTeR&) = delete;

  // The caller puts the text into Leitor.Arquivo (directly or with CarregarArquivo).
  TLeitor Leitor;

  TCTe* CTe() const { return FCTe; }
  // The layout version found by the last LerXml: exactly 2, 3 or 4 give ve200, ve300 or ve400,
  // any other number ve200.
  TVersaoCTe VersaoDF() const { return FVersaoDF; }

  // The codes of the last LerXml that their tables lack, one line each naming the element, and
  // a last line naming the groups of the document that the reader passes over.
  std::vector<std::string> ListaDeAlertas;

  // Reads Leitor.Arquivo into CTe(); true when it finishes. A text without infCte (the answer
  // of a consultation) takes the first Id and the first versao of the text.
  bool LerXml();

private:
  friend class TEscopoCTeR;

  TLeitor& L() { return *FLeitor; }

  // Field reads of the current group.
  std::string Texto(const char* tag, const char* parada = "");
  std::string TextoBruto(const char* tag);
  int Inteiro(const char* tag);
  int NumeroTexto(const char* tag);
  // An amount with the places its element has in the layout (2 for the values and the ICMS
  // rates, 3 for a weight, 4 for a quantity of cargo), read by LerMoedaLeiaute: an absent or
  // empty element is 0, a sign, more places or anything else malformed, or a number beyond what
  // a Currency holds, raises EConvertError naming the element.
  Currency Moeda(const char* tag, int casas);
  double Decimal(const char* tag);
  TDateTime Data(const char* tag);
  TDateTime DataHora(const char* tag);
  TDateTime Hora(const char* tag);
  template <class F>
  auto Codigo(const char* tag, F conversor);
  template <class F>
  void Lista(int nivel, const char* tag, F ler);
  void Alertar(const std::string& tag, const std::string& codigo);

  // Identification, parties and taxes.
  void LerIde();
  template <class E>
  void LerCamposEndereco(E& e);
  template <class P>
  bool LerParte(const char* grupo, const char* parada, P& p);
  void LerEndereco(int nivel, const char* tag, TEndereco& e);
  void LerEnderEmit(int nivel, const char* tag, TEnderEmit& e, bool comFone);
  void LerCompl();
  void LerEntrega(TEntrega& e);
  void LerEmit();
  void LerToma(bool simplificado);
  void LerRem();
  void LerExped();
  void LerReceb();
  void LerDest();
  void LerDetGTV();
  void LerVPrest();
  void LerImp();
  void LerTotal();
  void LerInfCteAnu();
  void LerAutXML();
  void LerInfRespTec();
  void LerInfCTeSupl();
  void LerSignature();
  void LerProtCTe();

  // Normal CT-e content and the body of the simplified CT-e.
  void LerInfCTeNorm();
  void LerInfCteComp();
  void LerInfNF(int nivel, TInfNFCollection& lista);
  void LerInfNFe(int nivel, TInfNFeCollection& lista);
  void LerInfOutros(int nivel, TInfOutrosCollection& lista);
  template <class D>
  void LerUnidades(int nivel, const std::string& documento, D& item);
  void LerUnidCarga(int nivel, TinfUnidCargaCollection& lista);
  void LerInfCarga(int nivel, TInfCarga& c);
  void LerCobr(int nivel, TCobr& c);
  void LerInfCteSub(int nivel, TInfCteSub& s);
  void LerDet();
  void LerInfDocAnt(TinfDocAntCollection& lista);
  void LerInfModal();
  void LerPeri(int nivel, TPeriCollection& lista);

  // Modal groups, each inside the group last taken at level 1.
  void LerRodo(TRodo& r);
  void LerRodoOS(TRodoOS& r);
  void LerAereo(TAereo& a);
  void LerAquav(TAquav& a);
  void LerFerrov(TFerrov& f);
  void LerFerroEnv(int nivelEndereco, TFerroEnvCollectionItem& e);
  void LerDuto(TDuto& d);
  void LerMultimodal(TMultimodal& m);

  TCTe* FCTe;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve200;
  TLeitor* FLeitor;  // Leitor, or the reader of a group taken without its nested groups
};

}  // namespace tarvo::cte
