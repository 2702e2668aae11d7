#pragma once

// The Manifesto Eletrônico de Documentos Fiscais (model 58, layout 3.00): one trip, the vehicle
// or unit that makes it, and the CT-e and NF-e it carries by unloading municipality.
//
// Every class is a plain object with public members named after the layout's elements; groups
// and lists are held by value, an empty group is one whose members are all empty, and copying
// a document copies everything it holds.

#include <string>

#include "dfe/base/ColecaoCopiavel.h"
#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/model/GruposDocumento.h"
#include "dfe/xml/Signature.h"
#include "mdfe/model/ConversaoMDFe.h"
#include "mdfe/model/MDFeModais.h"

namespace tarvo::mdfe {

struct TinfMDFe {
  std::string Id;  // "MDFe" followed by the access key
  double versao = 3.00;
  // The UTC offset the document's date-times were read with ("-03:00"); empty for a document
  // the program makes, whose date-times take the offset of the issuer's state.
  std::string Fuso;
  bool operator==(const TinfMDFe&) const = default;
};

struct TinfMunCarrega {
  int cMunCarrega = 0;
  std::string xMunCarrega;
  bool operator==(const TinfMunCarrega&) const = default;
};

struct TinfPercurso {
  std::string UFPer;
  bool operator==(const TinfPercurso&) const = default;
};

struct TIde {
  int cUF = 0;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taHomologacao;
  TTipoEmitente tpEmit = TTipoEmitente::teTransportadora;
  TTipoTransportador tpTransp = TTipoTransportador::ttNenhum;
  int mod = kModeloMDFe;
  int serie = 0;
  int nMDF = 0;
  int cMDF = 0;
  int cDV = 0;
  TModalMDFe modal = TModalMDFe::moRodoviario;
  TDateTime dhEmi = 0;
  TTipoEmissaoMDFe tpEmis = TTipoEmissaoMDFe::teNormal;
  TProcessoEmissaoMDFe procEmi = TProcessoEmissaoMDFe::peAplicativoContribuinte;
  std::string verProc;
  std::string UFIni;
  std::string UFFim;
  TColecaoCopiavel<TinfMunCarrega> infMunCarrega;
  TColecaoCopiavel<TinfPercurso> infPercurso;
  TDateTime dhIniViagem = 0;
  bool indCanalVerde = false;
  bool indCarregaPosterior = false;
  bool operator==(const TIde&) const = default;
};

struct TEnderEmit {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string CEP;  // eight digits as written
  std::string UF;
  std::string fone;
  std::string email;
  bool operator==(const TEnderEmit&) const = default;
};

struct TEmit {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  TEnderEmit enderEmit;
  bool operator==(const TEmit&) const = default;
};

// --- Documents carried ----------------------------------------------------------------------------

struct TinfUnidCarga {
  std::string tpUnidCarga;
  std::string idUnidCarga;
  TColecaoCopiavel<TLacre> lacUnidCarga;
  Currency qtdRat;
  bool operator==(const TinfUnidCarga&) const = default;
};

struct TinfUnidTransp {
  std::string tpUnidTransp;
  std::string idUnidTransp;
  TColecaoCopiavel<TLacre> lacUnidTransp;
  TColecaoCopiavel<TinfUnidCarga> infUnidCarga;
  Currency qtdRat;
  bool operator==(const TinfUnidTransp&) const = default;
};

// Dangerous goods of a document carried.
struct TPeri {
  std::string nONU;
  std::string xNomeAE;
  std::string xClaRisco;
  std::string grEmb;
  std::string qTotProd;
  std::string qVolTipo;
  bool operator==(const TPeri&) const = default;
};

struct TinfNFePrestParcial {
  std::string chNFe;
  bool operator==(const TinfNFePrestParcial&) const = default;
};

// One document carried: a CT-e (chave of infCTe), an NF-e (infNFe) or another MDF-e
// (infMDFeTransp); SegCodBarra only for the first two, the partial delivery and service only for
// a CT-e.
struct TDocumentoTransportado {
  std::string chave;
  std::string SegCodBarra;
  bool indReentrega = false;
  TColecaoCopiavel<TinfUnidTransp> infUnidTransp;
  TColecaoCopiavel<TPeri> peri;
  Currency qtdTotal;    // infEntregaParcial, with qtdParcial
  Currency qtdParcial;
  bool indPrestacaoParcial = false;
  TColecaoCopiavel<TinfNFePrestParcial> infNFePrestParcial;
  bool operator==(const TDocumentoTransportado&) const = default;
};

struct TinfMunDescarga {
  int cMunDescarga = 0;
  std::string xMunDescarga;
  TColecaoCopiavel<TDocumentoTransportado> infCTe;
  TColecaoCopiavel<TDocumentoTransportado> infNFe;
  TColecaoCopiavel<TDocumentoTransportado> infMDFeTransp;
  bool operator==(const TinfMunDescarga&) const = default;
};

struct TinfDoc {
  TColecaoCopiavel<TinfMunDescarga> infMunDescarga;
  bool operator==(const TinfDoc&) const = default;
};

// --- Insurance, cargo and totals -----------------------------------------------------------------

struct TAverbacao {
  std::string nAver;
  bool operator==(const TAverbacao&) const = default;
};

struct TSeg {
  TResponsavelSeguro respSeg = TResponsavelSeguro::rsEmitente;
  std::string CNPJCPF;  // of the party responsible, when not the issuer
  std::string xSeg;     // infSeg, with CNPJ
  std::string CNPJ;
  std::string nApol;
  TColecaoCopiavel<TAverbacao> nAver;
  bool operator==(const TSeg&) const = default;
};

// A place of loading or unloading: by CEP, or by latitude and longitude.
struct TLocalLotacao {
  std::string CEP;
  std::string latitude;
  std::string longitude;
  bool operator==(const TLocalLotacao&) const = default;
};

struct TprodPred {
  std::string tpCarga;
  std::string xProd;
  std::string cEAN;
  std::string NCM;
  TLocalLotacao infLocalCarrega;  // infLotacao, both places or neither
  TLocalLotacao infLocalDescarrega;
  bool operator==(const TprodPred&) const = default;
  bool Vazio() const { return tpCarga.empty() && xProd.empty(); }
};

struct TTot {
  int qCTe = 0;
  int qNFe = 0;
  int qMDFe = 0;
  Currency vCarga;
  TUnidadeCarga cUnid = TUnidadeCarga::ucKG;
  Currency qCarga;
  bool operator==(const TTot&) const = default;
};

// The groups every document kind has alike.
using TautXML = tarvo::TautXML;

struct TinfAdic {
  std::string infAdFisco;
  std::string infCpl;
  bool operator==(const TinfAdic&) const = default;
};

using TinfRespTec = tarvo::TinfRespTec;

struct TinfPAA {
  std::string CNPJPAA;
  std::string SignatureValue;
  std::string Modulus;
  std::string Exponent;
  bool operator==(const TinfPAA&) const = default;
};

// The authorisation protocol of an MDF-e (protMDFe of mdfeProc and retMDFe).
struct TProtMDFe {
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taHomologacao;
  std::string verAplic;
  std::string chMDFe;
  TDateTime dhRecbto = 0;
  std::string nProt;
  std::string digVal;
  int cStat = 0;
  std::string xMotivo;
  std::string Fuso;  // the offset dhRecbto was read with
  bool operator==(const TProtMDFe&) const = default;
};

class TMDFe {
public:
  TinfMDFe infMDFe;
  TIde ide;
  TEmit emit;
  TRodo rodo;
  TAereo aereo;
  TAquav aquav;
  TFerrov ferrov;
  TinfDoc infDoc;
  TColecaoCopiavel<TSeg> seg;
  TprodPred prodPred;
  TTot tot;
  TColecaoCopiavel<TLacre> lacres;
  TColecaoCopiavel<TautXML> autXML;
  TinfAdic infAdic;
  TinfRespTec infRespTec;
  std::string xSolicNFF;  // infSolicNFF
  TinfPAA infPAA;
  std::string qrCodMDFe;  // infMDFeSupl
  TSignature signature;
  TProtMDFe procMDFe;

  // The access key held in infMDFe.Id.
  std::string Chave() const;
};

}  // namespace tarvo::mdfe
