/*
 * Loads the XML text of a note into the TNFe model. LerXml parses the text, finds the note and its
 * infNFe, and LerInfNFe hands the groups below it to one method apiece, with a null node for an
 * absent group. The methods share the model through FNFe, and some depend on what was read before
 * them. The layout version must be set before the groups, because several branch on it, and the
 * identification must come before the items, because the default IPI situation looks at the
 * direction of the note.
 */
#include "nfe/model/NFeXmlReader.h"

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeXmlLeitura.h"

namespace tarvo::nfe {

using namespace leitura;

namespace {

// The mark of a numeric code of zero: the access-key builder writes it as zero instead of
// drawing a random code.
constexpr int kCodigoNumericoZero = -2;

// Shared by the addresses of issuer and recipient, whose types have the same field names. Without
// the element the model's address stays as it was, and the country defaults below are not applied
// either.
template <class TEndereco>
void LerEndereco(N no, TEndereco& e) {
  if (!no) return;
  e.xLgr = Texto(no, "xLgr");
  e.nro = Texto(no, "nro");
  e.xCpl = Texto(no, "xCpl");
  e.xBairro = Texto(no, "xBairro");
  e.cMun = Inteiro(no, "cMun");
  e.xMun = Texto(no, "xMun");
  e.UF = Texto(no, "UF");
  e.CEP = Inteiro(no, "CEP");
  e.cPais = Inteiro(no, "cPais");
  // Both an absent cPais and a written 0 end up as Brazil. The name is defaulted on its own, so an
  // address with a code but no xPais still gets BRASIL.
  if (e.cPais == 0) e.cPais = kCodigoPaisBrasil;
  e.xPais = Texto(no, "xPais");
  if (e.xPais.empty()) e.xPais = "BRASIL";
  e.fone = Texto(no, "fone");
}

// Shared by the pickup and delivery places. Unlike LerEndereco it fills in no country: an absent
// cPais stays 0 and an absent xPais stays empty.
template <class TLocal>
void LerLocal(N no, TLocal& l) {
  if (!no) return;
  l.CNPJCPF = CNPJCPF(no);
  l.xNome = Texto(no, "xNome");
  l.xLgr = Texto(no, "xLgr");
  l.nro = Texto(no, "nro");
  l.xCpl = Texto(no, "xCpl");
  l.xBairro = Texto(no, "xBairro");
  l.cMun = Inteiro(no, "cMun");
  l.xMun = Texto(no, "xMun");
  l.UF = Texto(no, "UF");
  l.CEP = Inteiro(no, "CEP");
  l.cPais = Inteiro(no, "cPais");
  l.xPais = Texto(no, "xPais");
  l.fone = Texto(no, "fone");
  l.Email = Texto(no, "email");
  l.IE = Texto(no, "IE");
}

}  // namespace

TNFeXmlReader::TNFeXmlReader(TNFe* AOwner) : FNFe(AOwner) {}

TNFeXmlReader::~TNFeXmlReader() = default;

bool TNFeXmlReader::LerXml() {
  // Emptied before the checks, so that a call that fails at once does not show the alerts of an
  // earlier one.
  ListaDeAlertas.clear();
  if (!FNFe) throw EZUReException("Destino não informado, informe a classe [TNFe] de destino.");
  if (FArquivo.empty()) throw EZUReException("Arquivo xml da Nfe não carregado.");

  FDocument->Clear();
  FDocument->CarregarXmlParaLeitura(FArquivo);
  // The nodes handed from method to method belong to FDocument; the model keeps values read from
  // them, not the nodes.
  N raiz = FDocument->Root();

  // The note is read from the one infNFe its signature can cover, before any field is read.
  const bool processada = raiz->Name() == "nfeProc";
  // Any root other than nfeProc is taken as the note element itself. Under nfeProc the note is one
  // level further down.
  N documento = processada ? ElementoAssinado(raiz, "NFe") : raiz;
  N infNFe = documento ? ElementoAssinado(documento, "infNFe") : nullptr;
  // The protocol is read before the note is tested, so an nfeProc for which no NFe is found still
  // fills procNFe and counts as read. If the NFe is there but its infNFe is not, the exception
  // below leaves the protocol in the model.
  if (processada) LerProtNFe(Filho(raiz, "protNFe"));
  if (!documento) return true;
  if (!infNFe) throw EZUReException("Arquivo xml incorreto.");

  const TZUReXmlAttribute* id = infNFe->Attributes().GetItem("Id");
  if (!id) throw EZUReException("Não encontrei o atributo: Id");
  FNFe->infNFe.ID = id->Content();

  const TZUReXmlAttribute* versao = infNFe->Attributes().GetItem("versao");
  if (!versao) throw EZUReException("Não encontrei o atributo: versao");
  // This has to precede LerInfNFe: LerIde, LerDest and LerProd choose the elements they read by
  // this number.
  FNFe->infNFe.Versao = VersaoDoTexto(versao->Content());

  LerInfNFe(infNFe);
  // The supplement and the signature are siblings of infNFe, so they are looked up under the
  // document and not under infNFe.
  LerInfNFeSupl(Filho(documento, "infNFeSupl"));
  LerSignature(Filho(documento, "Signature"), FNFe->signature);
  return true;
}

void TNFeXmlReader::LerProtNFe(N ANode) {
  // A null protNFe gives a null infProt, so the one test below covers both and ANode can be used
  // after it.
  N inf = FilhoNs(ANode, "infProt");
  if (!inf) return;
  TProcNFe& p = FNFe->procNFe;
  // The protocol is kept as the authorizer wrote it, so that it can be written back unchanged.
  p.Versao = ObterConteudoAtributo(ANode->Attributes().GetItem("versao"));
  p.Id = ObterConteudoAtributo(inf->Attributes().GetItem("Id"));
  p.tpAmb = Codigo(inf, "tpAmb", StrToTpAmb);
  p.verAplic = Texto(inf, "verAplic");
  p.chNFe = Texto(inf, "chNFe");
  // The text is fetched once because the time and its zone are both taken from it.
  const std::string dhRecbto = Texto(inf, "dhRecbto");
  p.dhRecbto = DataHoraDoTexto(dhRecbto);
  p.dhRecbtoFuso = FusoDoTexto(dhRecbto);
  p.nProt = Texto(inf, "nProt");
  p.digVal = Texto(inf, "digVal");
  p.cStat = Inteiro(inf, "cStat");
  p.xMotivo = Texto(inf, "xMotivo");
  p.cMsg = Inteiro(inf, "cMsg");
  p.xMsg = Texto(inf, "xMsg");
}

void TNFeXmlReader::LerInfNFe(N ANode) {
  // The identification goes first: LerImposto later reads Ide.tpNF to choose the IPI situation of
  // an item without a subgroup.
  LerIde(Filho(ANode, "ide"));
  LerEmit(Filho(ANode, "emit"));
  LerAvulsa(Filho(ANode, "avulsa"));
  LerDest(Filho(ANode, "dest"));
  LerRetirada(Filho(ANode, "retirada"));
  LerEntrega(Filho(ANode, "entrega"));
  for (N aut : Filhos(ANode, "autXML")) FNFe->autXML.New()->CNPJCPF = CNPJCPF(aut);
  // Items are appended in document order, and LerDet numbers them by that order.
  for (N det : Filhos(ANode, "det")) LerDet(det);
  LerTotal(Filho(ANode, "total"));
  LerTransp(Filho(ANode, "transp"));
  // This one gets infNFe itself rather than a child of it.
  LerCobrPag(ANode);
  LerInfIntermed(Filho(ANode, "infIntermed"));
  LerGPgtoVinc(Filho(ANode, "gPgtoVinc"));
  LerInfAdic(Filho(ANode, "infAdic"));
  LerExporta(Filho(ANode, "exporta"));
  LerCompra(Filho(ANode, "compra"));
  LerCana(Filho(ANode, "cana"));
  LerInfRespTec(Filho(ANode, "infRespTec"));
  LerAgropecuario(Filho(ANode, "agropecuario"));
}

void TNFeXmlReader::LerIde(N ANode) {
  if (!ANode) return;
  TIde& ide = FNFe->Ide;
  const double versao = FNFe->infNFe.Versao;

  // The fields read with InteiroObrigatorio raise an error when the element is there but empty;
  // cNF, read with Inteiro, gives 0 in that case.
  ide.cUF = InteiroObrigatorio(ANode, "cUF");
  ide.cNF = Inteiro(ANode, "cNF");
  // An absent cNF and one written 00000000 both read as 0, and both are stored as -2.
  if (ide.cNF == 0) ide.cNF = kCodigoNumericoZero;
  ide.natOp = Texto(ANode, "natOp");
  ide.indPag = StrToIndicadorPagamento(Texto(ANode, "indPag"));
  ide.modelo = InteiroObrigatorio(ANode, "mod");
  ide.serie = InteiroObrigatorio(ANode, "serie");
  ide.nNF = InteiroObrigatorio(ANode, "nNF");
  // Layouts 3.10 and 4.00 carry date and time with zone in one element; 2.00 has a date and a
  // separate exit time. In the 2.00 branch the two zone fields are left as they were.
  if (versao >= 3) {
    ide.dEmi = DataHora(ANode, "dhEmi");
    ide.dEmiFuso = FusoDoTexto(Texto(ANode, "dhEmi"));
    ide.dSaiEnt = DataHora(ANode, "dhSaiEnt");
    ide.dSaiEntFuso = FusoDoTexto(Texto(ANode, "dhSaiEnt"));
  } else {
    ide.dEmi = Data(ANode, "dEmi");
    ide.dSaiEnt = Data(ANode, "dSaiEnt");
    ide.hSaiEnt = Hora(ANode, "hSaiEnt");
  }
  ide.dPrevEntrega = Data(ANode, "dPrevEntrega");
  ide.tpNF = Codigo(ANode, "tpNF", StrTotpNF);
  // Under 2.00 the model keeps its value. Without the condition the converter would be given an
  // empty text and its fallback would be stored.
  if (versao >= 3) ide.idDest = Codigo(ANode, "idDest", StrToDestinoOperacao);
  ide.cMunFG = InteiroObrigatorio(ANode, "cMunFG");
  ide.cMunFGIBS = Inteiro(ANode, "cMunFGIBS");
  ide.tpImp = Codigo(ANode, "tpImp", StrToTpImp);
  ide.tpEmis = Codigo(ANode, "tpEmis", StrToTpEmis);
  ide.cDV = InteiroObrigatorio(ANode, "cDV");
  ide.tpAmb = Codigo(ANode, "tpAmb", StrToTpAmb);
  ide.finNFe = Codigo(ANode, "finNFe", StrToFinalidadeNFe);
  if (versao >= 4) {
    ide.tpNFDebito = StrToTpNFDebito(Texto(ANode, "tpNFDebito"));
    ide.tpNFCredito = StrToTpNFCredito(Texto(ANode, "tpNFCredito"));
  }
  if (versao >= 3) {
    ide.indFinal = Codigo(ANode, "indFinal", StrToConsumidorFinal);
    ide.indPres = Codigo(ANode, "indPres", StrToPresencaComprador);
  }
  if (versao >= 4) ide.indIntermed = Codigo(ANode, "indIntermed", StrToIndIntermed);
  ide.cIndOp = Texto(ANode, "cIndOp");
  ide.procEmi = Codigo(ANode, "procEmi", StrToprocEmi);
  ide.verProc = Texto(ANode, "verProc");
  ide.dhCont = DataHora(ANode, "dhCont");
  ide.dhContFuso = FusoDoTexto(Texto(ANode, "dhCont"));
  ide.xJust = Texto(ANode, "xJust");

  for (N ref : Filhos(ANode, "NFref")) LerNFref(ref);
  LerGCompraGov(Filho(ANode, "gCompraGov"));
  // One entry is added per refNFe, so a gPagAntecipado without any adds nothing.
  if (N pag = Filho(ANode, "gPagAntecipado"))
    for (N ref : Filhos(pag, "refNFe")) LerGPagAntecipado(ref);
}

// Adds one entry per NFref. The kinds of reference are tested independently, and those that are
// absent leave their part of the entry as New created it.
void TNFeXmlReader::LerNFref(N ANode) {
  TNFrefCollectionItem& r = *FNFe->Ide.NFref.New();
  r.refNFe = Texto(ANode, "refNFe");
  r.refNFeSig = Texto(ANode, "refNFeSig");
  r.refCTe = Texto(ANode, "refCTe");

  if (N nf = Filho(ANode, "refNF")) {
    r.RefNF.cUF = Inteiro(nf, "cUF");
    r.RefNF.AAMM = Texto(nf, "AAMM");
    r.RefNF.CNPJ = Texto(nf, "CNPJ");
    r.RefNF.modelo = Inteiro(nf, "mod");
    r.RefNF.serie = Inteiro(nf, "serie");
    r.RefNF.nNF = Inteiro(nf, "nNF");
  }
  if (N nfp = Filho(ANode, "refNFP")) {
    r.RefNFP.cUF = Inteiro(nfp, "cUF");
    r.RefNFP.AAMM = Texto(nfp, "AAMM");
    r.RefNFP.CNPJCPF = CNPJCPF(nfp);
    r.RefNFP.IE = Texto(nfp, "IE");
    // The model holds this one as text, but it passes through an integer first: 04 is stored as 4,
    // an absent element as 0, and a text that is no number raises an error.
    r.RefNFP.modelo = std::to_string(Inteiro(nfp, "mod"));
    r.RefNFP.serie = Inteiro(nfp, "serie");
    r.RefNFP.nNF = Inteiro(nfp, "nNF");
  }
  if (N ecf = Filho(ANode, "refECF")) {
    r.RefECF.modelo = Codigo(ecf, "mod", StrToECFModRef);
    r.RefECF.nECF = Texto(ecf, "nECF");
    r.RefECF.nCOO = Texto(ecf, "nCOO");
  }
}

void TNFeXmlReader::LerGCompraGov(N ANode) {
  if (!ANode) return;
  TgCompraGov& g = FNFe->Ide.gCompraGov;
  g.tpEnteGov = StrTotpEnteGov(Texto(ANode, "tpEnteGov"));
  g.pRedutor = Decimal(ANode, "pRedutor", 4);
  g.tpOperGov = StrTotpOperGov(Texto(ANode, "tpOperGov"));
  // ref is the element that carries the key, so its own content is taken instead of a child's.
  for (N ref : Filhos(ANode, "refDFeAnt")) g.refDFeAnt.New()->refDFeAnt = ref->Content();
}

void TNFeXmlReader::LerGPagAntecipado(N ANode) {
  FNFe->Ide.gPagAntecipado.New()->refNFe = ANode->Content();
}

void TNFeXmlReader::LerEmit(N ANode) {
  if (!ANode) return;
  TEmit& e = FNFe->Emit;
  e.CNPJCPF = CNPJCPF(ANode);
  e.xNome = Texto(ANode, "xNome");
  e.xFant = Texto(ANode, "xFant");
  e.IE = Texto(ANode, "IE");
  e.IEST = Texto(ANode, "IEST");
  e.IM = Texto(ANode, "IM");
  e.CNAE = Texto(ANode, "CNAE");
  e.CRT = Codigo(ANode, "CRT", StrToCRT);
  e.tpRegimeIBSCBS = StrToTpRegimeIBSCBS(Texto(ANode, "tpRegimeIBSCBS"));
  e.ISUFEmit = Texto(ANode, "ISUFEmit");
  LerEnderEmit(Filho(ANode, "enderEmit"));
}

void TNFeXmlReader::LerEnderEmit(N ANode) { LerEndereco(ANode, FNFe->Emit.EnderEmit); }

void TNFeXmlReader::LerAvulsa(N ANode) {
  if (!ANode) return;
  TAvulsa& a = FNFe->Avulsa;
  a.CNPJ = Texto(ANode, "CNPJ");
  a.xOrgao = Texto(ANode, "xOrgao");
  a.matr = Texto(ANode, "matr");
  a.xAgente = Texto(ANode, "xAgente");
  a.fone = Texto(ANode, "fone");
  a.UF = Texto(ANode, "UF");
  a.nDAR = Texto(ANode, "nDAR");
  a.dEmi = Data(ANode, "dEmi");
  a.vDAR = Moeda(ANode, "vDAR", 2);
  a.repEmi = Texto(ANode, "repEmi");
  a.dPag = Data(ANode, "dPag");
}

void TNFeXmlReader::LerDest(N ANode) {
  TDest& d = FNFe->Dest;
  if (!ANode) {
    // An NFC-e may have no recipient; it is then no taxpayer.
    d.indIEDest = TindIEDest::inNaoContribuinte;
    return;
  }
  // Three fields are read from version 3 on. For a 2.00 recipient indIEDest is left as the model
  // has it, which differs from a note without dest, where it is set above.
  const bool de3 = FNFe->infNFe.Versao >= 3;
  d.CNPJCPF = CNPJCPF(ANode);
  if (de3) d.idEstrangeiro = Texto(ANode, "idEstrangeiro");
  d.xNome = Texto(ANode, "xNome");
  if (de3) d.indIEDest = Codigo(ANode, "indIEDest", StrToindIEDest);
  d.IE = Texto(ANode, "IE");
  d.ISUF = Texto(ANode, "ISUF");
  if (de3) d.IM = Texto(ANode, "IM");
  d.Email = Texto(ANode, "email");
  LerEnderDest(Filho(ANode, "enderDest"));
}

void TNFeXmlReader::LerEnderDest(N ANode) { LerEndereco(ANode, FNFe->Dest.EnderDest); }

void TNFeXmlReader::LerRetirada(N ANode) { LerLocal(ANode, FNFe->Retirada); }

void TNFeXmlReader::LerEntrega(N ANode) { LerLocal(ANode, FNFe->Entrega); }

void TNFeXmlReader::LerInfNFeSupl(N ANode) {
  if (!ANode) return;
  // A CDATA section reaches us as its bare text; these are markers that came escaped.
  std::string qr = Texto(ANode, "qrCode");
  // The two markers are nine and three characters long, and the first occurrence of each is cut
  // out: <![CDATA[abc]]> becomes abc. They are searched separately, so one without the other is
  // removed too.
  if (auto p = qr.find("<![CDATA["); p != std::string::npos) qr.erase(p, 9);
  if (auto p = qr.find("]]>"); p != std::string::npos) qr.erase(p, 3);
  FNFe->infNFeSupl.qrCode = qr;
  FNFe->infNFeSupl.urlChave = Texto(ANode, "urlChave");
}

}  // namespace tarvo::nfe
