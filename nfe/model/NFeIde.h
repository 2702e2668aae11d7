#pragma once

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCollection.h"
#include "nfe/model/NFeReformaTributaria.h"

// The document attributes and the identification group (ide) of an NF-e or NFC-e, with its
// referenced documents.
//
// Every class of the NF-e model is a plain object with public members named after the layout
// elements (where a name differs, the comment says so). Groups and lists are held by value:
// they exist as long as their owner, an absent group is an object whose members are all empty,
// and copying an object (or Assign on the note) copies everything it holds. Values start empty,
// zero or at the first member of their enumeration unless a default is written beside them.
// The model checks, computes and converts nothing: that is the reader's and the writer's work.
namespace tarvo::nfe {

// Attributes of infNFe.
struct TinfNFe {
  std::string ID;     // the Id attribute: "NFe" followed by the 44-digit access key
  double Versao = 0;  // the layout version as a number: 4.00 is 4, 3.10 is 3.1

  bool operator==(const TinfNFe&) const = default;
};

// A paper note of model 1/1A.
struct TRefNF {
  int cUF = 0;
  std::string AAMM;  // year and month of issue, four digits
  std::string CNPJ;
  int modelo = 0;  // mod
  int serie = 0;
  int nNF = 0;

  bool operator==(const TRefNF&) const = default;
};

// A fiscal coupon.
struct TRefECF {
  TdfeECFModRef modelo = TdfeECFModRef::ECFModRefVazio;  // mod
  std::string nECF;
  std::string nCOO;

  bool operator==(const TRefECF&) const = default;
};

// A rural producer's note.
struct TRefNFP {
  int cUF = 0;
  std::string AAMM;
  std::string CNPJCPF;
  std::string IE;
  std::string modelo;  // mod, held as text here
  int serie = 0;
  int nNF = 0;

  bool operator==(const TRefNFP&) const = default;
};

// One referenced document: an NF-e by key (refNFe, or refNFeSig), a CT-e by key, a paper
// note, a fiscal coupon or a producer's note. The writer decides which one it writes.
struct TNFrefCollectionItem {
  std::string refNFe;
  std::string refNFeSig;
  std::string refCTe;
  TRefNF RefNF;
  TRefECF RefECF;
  TRefNFP RefNFP;

  bool operator==(const TNFrefCollectionItem&) const = default;
};
class TNFrefCollection final : public TNFeCollection<TNFrefCollectionItem> {};

struct TIde {
  int cUF = 0;
  int cNF = 0;  // the random code of the access key
  std::string natOp;
  // Layouts before 4.00; layout 4.00 carries it per payment.
  TdfeIndicadorPagamento indPag = TdfeIndicadorPagamento::ipVista;
  int modelo = 0;  // mod: 55 or 65
  int serie = 0;
  int nNF = 0;
  TDateTime dEmi = 0;     // dhEmi (the date dEmi in layout 2.00)
  TDateTime dSaiEnt = 0;  // dhSaiEnt
  TDateTime hSaiEnt = 0;  // the separate exit time of layout 2.00
  // The offsets dhEmi and dhSaiEnt were read with ("-03:00", "Z"), written back unchanged so
  // that the instant stays; empty for a new note, which takes its state's.
  std::string dEmiFuso;
  std::string dSaiEntFuso;
  TTipoNFe tpNF = TTipoNFe::tnEntrada;
  TdfeDestinoOperacao idDest = TdfeDestinoOperacao::doInterna;
  int cMunFG = 0;
  TNFrefCollection NFref;
  TZUReTipoImpressao tpImp = TZUReTipoImpressao::tiSemGeracao;
  TZUReTipoEmissao tpEmis = TZUReTipoEmissao::teNormal;
  int cDV = 0;  // the check digit of the access key
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  TdfeFinalidadeNFe finNFe = TdfeFinalidadeNFe::fnNormal;
  TdfeConsumidorFinal indFinal = TdfeConsumidorFinal::cfNao;
  TdfePresencaComprador indPres = TdfePresencaComprador::pcNao;
  TindIntermed indIntermed = TindIntermed::iiSemOperacao;
  std::string cIndOp;  // the code of the place of the supply, six digits
  TZUReProcessoEmissao procEmi = TZUReProcessoEmissao::peAplicativoContribuinte;
  std::string verProc;
  TDateTime dhCont = 0;  // entry into contingency, and its reason
  std::string dhContFuso;
  std::string xJust;
  TDateTime dPrevEntrega = 0;
  // Tax reform.
  int cMunFGIBS = 0;
  TtpNFDebito tpNFDebito = TtpNFDebito::tdNenhum;
  TtpNFCredito tpNFCredito = TtpNFCredito::tcNenhum;
  TgCompraGov gCompraGov;
  TgPagAntecipadoCollection gPagAntecipado;

  bool operator==(const TIde&) const = default;
};

}  // namespace tarvo::nfe
