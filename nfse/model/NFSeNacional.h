#pragma once

// The groups that the national NFS-e layout and the IBS/CBS tax reform add to the model: the
// replacement, the NFS-e information the national system returns, the service's foreign-trade,
// lease, event, toll-road and complementary groups, the national taxation of the values, the
// deduction documents and the IBS/CBS groups of the DPS and of the returned NFS-e.
//
// The IBS/CBS groups are the NFS-e layout's own (its deferral, regular-regime and government
// purchase groups differ from those of the NF-e and CT-e), so they are defined here; the codes
// they carry (CST, presumed credit, government operation and entity) are the shared ones.

#include <map>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSeCollection.h"
#include "nfse/model/NFSeIdentificacao.h"

namespace tarvo::nfse {

// ---------------------------------------------------------------------------------------------
// Replacement and the national NFS-e information

// What a DPS read from a document said that the fields of the note do not hold: every element
// it wrote, so that the DPS written again from the note says the same (its own environment, a
// zero it wrote, the provider's name as the DPS gave it where the note holds the NFS-e
// issuer's). A note the program issues has none of it.
struct TDPSLida {
  bool Lida = false;
  // The DPS carried its signature: written again, every text stays as it was signed.
  bool Assinada = false;
  // Each element by its path below infDPS ("prest/xNome", "valores/trib/tribFed/piscofins/vPis";
  // a repeated element's index counts from 0 and is left out for the first), with its text as it
  // stood, blanks and accents (a group's is empty).
  std::map<std::string, std::string> Elementos;
  bool Tem(const std::string& Caminho) const { return Elementos.count(Caminho) > 0; }
  // The text of the element; empty when the DPS did not write it.
  std::string Texto(const std::string& Caminho) const {
    auto it = Elementos.find(Caminho);
    return it == Elementos.end() ? std::string() : it->second;
  }
};

struct TSubstituicao {
  std::string chSubstda;  // access key of the replaced NFS-e
  TcMotivo cMotivo = TcMotivo::cmDesenquadramento;
  std::string xMotivo;
};

// Issuer of the national NFS-e.
struct TDadosPessoa {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
};

// A person of the deduction documents (the supplier).
struct TInfoPessoa {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  TEndereco Endereco;
  TContato Contato;
};

// ---------------------------------------------------------------------------------------------
// Service groups of the national layout

struct TComExterior {
  TmdPrestacao mdPrestacao = TmdPrestacao::mpDesconhecido;
  TvincPrest vincPrest = TvincPrest::vpSemVinculo;
  int tpMoeda = 0;
  double vServMoeda = 0;
  TmecAFComexP mecAFComexP = TmecAFComexP::mapsDesconhecido;
  TmecAFComexT mecAFComexT = TmecAFComexT::matsDesconhecido;
  TMovTempBens movTempBens = TMovTempBens::mtDesconhecido;
  // The import declaration and the export registration; from the reform layout's release 2 on
  // they are the DUIMP and the DU-E numbers (nDUIMP, nDUE) in the same places.
  std::string nDI;
  std::string nRE;
  int mdic = 0;
  // From release 2: the invoice (or transaction document) number and total in tpMoeda, and the
  // exchange contract's number; vServMoeda is no longer written.
  std::string nFatura;
  double vFatura = 0;
  std::string nContCambio;
};

// Lease of infrastructure.
struct TLocacao {
  Tcateg categ = Tcateg::cLocacao;
  Tobjeto objeto = Tobjeto::oFerrovia;
  std::string extensao;
  int nPostes = 0;
};

struct TEvento {
  std::string xNome;
  TDateTime dtIni = 0;
  TDateTime dtFim = 0;
  std::string idAtvEvt;
  TEndereco Endereco;
  // The event's municipality (IBGE), from release 2, for subitems 12.13 and 17.10 when it is not
  // the place of the service.
  std::string cMun;
};

// Toll road.
struct TExplRod {
  TcategVeic categVeic = TcategVeic::cvDesconhecido;
  int nEixos = 0;
  Trodagem rodagem = Trodagem::trSimples;
  std::string sentido;
  std::string placa;
  std::string codAcessoPed;
  std::string codContrato;
};

struct TinfoCompl {
  std::string idDocTec;
  std::string docRef;
  // The purchase or service order (xPed) and its items (gItemPed/xItemPed, at most 99).
  std::string xPed;
  std::vector<std::string> xItemPed;
  std::string xInfComp;
};

// ---------------------------------------------------------------------------------------------
// National taxation of the values

struct TtribMun {
  TtribISSQN tribISSQN = TtribISSQN::tiOperacaoTributavel;
  int cPaisResult = 0;
  TtpBM tpBM = TtpBM::tbIsencao;
  std::string nBM;
  double vRedBCBM = 0;
  double pRedBCBM = 0;
  TtpSusp tpSusp = TtpSusp::tsNenhum;
  std::string nProcesso;
  TtpImunidade tpImunidade = TtpImunidade::timNenhum;
  double pAliq = 0;
  TtpRetISSQN tpRetISSQN = TtpRetISSQN::trNaoRetido;
};

struct TtribFed {
  TCST CST = TCST::cst00;
  double vBCPisCofins = 0;
  double pAliqPis = 0;
  double pAliqCofins = 0;
  double vPis = 0;
  double vCofins = 0;
  TtpRetPisCofins tpRetPisCofins = TtpRetPisCofins::trpcRetido;
  double vRetCP = 0;
  double vRetIRRF = 0;
  double vRetCSLL = 0;
};

// Approximate tax totals.
struct TtotTrib {
  double vTotTribFed = 0;
  double vTotTribEst = 0;
  double vTotTribMun = 0;
  double pTotTribFed = 0;
  double pTotTribEst = 0;
  double pTotTribMun = 0;
  TindTotTrib indTotTrib = TindTotTrib::indNao;
  double pTotTribSN = 0;
};

// ---------------------------------------------------------------------------------------------
// Deduction and reduction documents

struct TNFSeMun {
  std::string cMunNFSeMun;
  std::string nNFSeMun;
  std::string cVerifNFSeMun;
};

// A paper note.
struct TNFNFS {
  std::string nNFS;
  std::string modNFS;
  std::string serieNFS;
};

struct TDocDeducaoCollectionItem {
  std::string chNFSe;
  std::string chNFe;
  TNFSeMun NFSeMun;
  TNFNFS NFNFS;
  std::string nDocFisc;
  std::string nDoc;
  TtpDedRed tpDedRed = TtpDedRed::drAlimentacao;
  std::string xDescOutDed;
  TDateTime dtEmiDoc = 0;
  double vDedutivelRedutivel = 0;
  double vDeducaoReducao = 0;
  TInfoPessoa fornec;
};
class TDocDeducaoCollection final : public TNFSeCollection<TDocDeducaoCollectionItem> {};

// ---------------------------------------------------------------------------------------------
// IBS/CBS group of the DPS

struct TgRefNFSeCollectionItem {
  std::string refNFSe;
};
class TgRefNFSeCollection final : public TNFSeCollection<TgRefNFSeCollectionItem> {};

struct TendNac {
  int cMun = 0;
  std::string CEP;
};

struct TendExt {
  int cPais = 0;
  std::string cEndPost;
  std::string xCidade;
  std::string xEstProvReg;
};

struct Tender {
  TendNac endNac;
  TendExt endExt;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  // The street's kind and the state, where a layout writes them beside the city's code.
  std::string TipoLogradouro;
  std::string UF;
};

// The recipient.
struct TDadosdaPessoa {
  std::string CNPJCPF;
  std::string NIF;
  TNaoNIF cNaoNIF = TNaoNIF::tnnNaoInformado;
  std::string xNome;
  Tender ender;
  std::string fone;
  std::string email;
};

struct TenderImovel {
  std::string CEP;
  TendExt endExt;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
};

// Real estate of the service.
struct TDadosimovel {
  std::string inscImobFisc;
  std::string cCIB;
  TenderImovel ender;
};

struct TdFeNacional {
  TtipoChaveDFe tipoChaveDFe = TtipoChaveDFe::tcNFSe;
  std::string xtipoChaveDFe;
  std::string ChaveDFe;
};

struct TdocFiscalOutro {
  int cMunDocFiscal = 0;
  std::string nDocFiscal;
  std::string xDocFiscal;
};

struct TdocOutro {
  std::string nDoc;
  std::string xDoc;
};

struct Tfornec {
  std::string CNPJCPF;
  std::string NIF;
  TNaoNIF cNaoNIF = TNaoNIF::tnnNaoInformado;
  std::string xNome;
};

// A document of reimbursement, transfer or resale.
struct TdocumentosCollectionItem {
  TdFeNacional dFeNacional;
  TdocFiscalOutro docFiscalOutro;
  TdocOutro docOutro;
  Tfornec fornec;
  TDateTime dtEmiDoc = 0;
  TDateTime dtCompDoc = 0;
  TtpReeRepRes tpReeRepRes = TtpReeRepRes::trrr01;
  std::string xTpReeRepRes;
  double vlrReeRepRes = 0;
};
class TdocumentosCollection final : public TNFSeCollection<TdocumentosCollectionItem> {};

struct TgReeRepRes {
  TdocumentosCollection documentos;
};

// A CST of three digits that the table lacks is read as cstNenhum with its text kept beside it,
// and written back as that text.
struct TgTribRegular {
  TCSTIBSCBS CSTReg = TCSTIBSCBS::cstNenhum;
  std::string CSTRegTexto;
  std::string cClassTribReg;
};

// Deferral percentages.
struct TgDif {
  double pDifUF = 0;
  double pDifMun = 0;
  double pDifCBS = 0;
  // The document read stated the group, its percentages zero too: it is written again.
  bool Informado = false;
};

struct TgIBSCBS {
  TCSTIBSCBS CST = TCSTIBSCBS::cstNenhum;
  std::string CSTTexto;
  std::string cClassTrib;
  TcCredPres cCredPres = TcCredPres::cpNenhum;
  TgTribRegular gTribRegular;
  TgDif gDif;
};

struct Ttrib {
  TgIBSCBS gIBSCBS;
};

struct Tvalorestrib {
  TgReeRepRes gReeRepRes;
  Ttrib trib;
};

// A charge of a condominium (code 99.05.01, from release 2) and its details.
struct TgDetCobrancaCollectionItem {
  std::string tpDetCobranca;  // 001 to 036, 999
  double vDetCobranca = 0;
};
class TgDetCobrancaCollection final : public TNFSeCollection<TgDetCobrancaCollectionItem> {};

struct TgCobrancaCollectionItem {
  std::string tpCobranca;  // 01 ordinary, 02 private, 03 promotion fund, 04 taxes and fees, 05 reserve, 99 other
  double vCobranca = 0;
  TgDetCobrancaCollection gDetCobranca;
};
class TgCobrancaCollection final : public TNFSeCollection<TgCobrancaCollectionItem> {};

struct TgDescontoCollectionItem {
  int tpDesconto = 1;  // 1 unconditional, 2 conditional
  double vDesconto = 0;
};
class TgDescontoCollection final : public TNFSeCollection<TgDescontoCollectionItem> {};

struct TCondominios {
  TDateTime dVencOrig = 0;
  TgCobrancaCollection gCobranca;
  TgDescontoCollection gDesconto;
};

struct TIBSCBSDPS {
  TfinNFSe finNFSe = TfinNFSe::fnfsRegular;
  TindFinal indFinal = TindFinal::ifSim;
  std::string cIndOp;  // operation indicator
  TtpOperGov tpOper = TtpOperGov::togNenhum;
  TgRefNFSeCollection gRefNFSe;
  TtpEnteGov tpEnteGov = TtpEnteGov::tcgNenhum;
  TindDest indDest = TindDest::idTomadorAdquirenteDestinatarioIguais;
  TDadosdaPessoa dest;
  // The acquirer, where a layout names it apart from the taker and the recipient (its name
  // empty: none).
  TDadosdaPessoa adq;
  // How the service is provided, where a layout asks it: "1" in person, "2" not; empty when not
  // given.
  std::string modoPrestServ;
  TDadosimovel imovel;
  TCondominios condominios;
  Tvalorestrib valores;
};

// ---------------------------------------------------------------------------------------------
// IBS/CBS result of the NFS-e

// State IBS.
struct TUF {
  double pIBSUF = 0;
  double pRedAliqUF = 0;
  double pAliqEfetUF = 0;
};

// Municipal IBS; the layout gives the effective rate before the reduction here.
struct TMun {
  double pIBSMun = 0;
  double pAliqEfetMun = 0;
  double pRedAliqMun = 0;
};

// CBS.
struct TFed {
  double pCBS = 0;
  double pAliqEfetCBS = 0;
  double pRedAliqCBS = 0;
};

struct TvaloresIBSCBS {
  double vBC = 0;
  double vCalcReeRepRes = 0;
  TUF uf;
  TMun mun;
  TFed fed;
};

struct TgTribRegularNFSe {
  double pAliqEfeRegIBSUF = 0;
  double vTribRegIBSUF = 0;
  double pAliqEfeRegIBSMun = 0;
  double vTribRegIBSMun = 0;
  double pAliqEfeRegCBS = 0;
  double vTribRegCBS = 0;
};

struct TgTribCompraGov {
  double pIBSUF = 0;
  double vIBSUF = 0;
  double pIBSMun = 0;
  double vIBSMun = 0;
  double pCBS = 0;
  double vCBS = 0;
};

struct TgIBSCredPres {
  double pCredPresIBS = 0;
  double vCredPresIBS = 0;
};

struct TgIBSUFTot {
  double vDifUF = 0;
  double vIBSUF = 0;
};

struct TgIBSMunTot {
  double vDifMun = 0;
  double vIBSMun = 0;
};

struct TgIBS {
  double vIBSTot = 0;
  TgIBSCredPres gIBSCredPres;
  TgIBSUFTot gIBSUFTot;
  TgIBSMunTot gIBSMunTot;
};

struct TgCBSCredPres {
  double pCredPresCBS = 0;
  double vCredPresCBS = 0;
};

struct TgCBS {
  TgCBSCredPres gCBSCredPres;
  double vDifCBS = 0;
  double vCBS = 0;
};

// The Simples Nacional's IBS and CBS (release 4).
struct TgTribSN {
  double pIBSSN = 0;
  double vIBSSN = 0;
  double pCBSSN = 0;
  double vCBSSN = 0;
};

struct TtotCIBS {
  double vTotNF = 0;
  TgTribSN gTribSN;
  TgTribRegularNFSe gTribRegular;
  TgTribCompraGov gTribCompraGov;
  TgIBS gIBS;
  TgCBS gCBS;
};

struct TIBSCBSNfse {
  int cLocalidadeIncid = 0;
  std::string xLocalidadeIncid;
  double pRedutor = 0;
  TvaloresIBSCBS valores;
  TtotCIBS totCIBS;
};

// What the national system returns about the NFS-e.
struct TinfNFSe {
  std::string ID;  // its digits also name the note's files
  std::string xLocEmi;
  std::string xLocPrestacao;
  std::string nNFSe;
  int cLocIncid = 0;
  std::string xLocIncid;
  std::string xTribNac;
  std::string xTribMun;
  std::string xNBS;
  std::string verAplic;
  TambGer ambGer = TambGer::agPrefeitura;
  TtpEmis tpEmis = TtpEmis::tePadraoNacional;
  TprocEmi procEmi = TprocEmi::peWebService;
  int cStat = 0;
  TDateTime dhProc = 0;
  std::string nDFSe;
  // The version of the tax calculator that produced the NFS-e (the national system's, release 2).
  std::string verCalcIBSCBS;
  TDadosPessoa emit;
  TValoresNfse valores;
  TIBSCBSNfse IBSCBS;
};

}  // namespace tarvo::nfse
