// The IBS/CBS groups of a DPS and of the NFS-e the national system returns.

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/model/CodigosPais.h"

namespace tarvo::nfse {

namespace {

using N = const TZUReXmlNode*;

// Every amount and rate of the groups has two decimals in the schema (its TSDec…V2 types): digits
// and at most two decimals after a point, else EConvertError naming the group and the element;
// an absent or empty element is not informed (0).
constexpr int kCasasIBSCBS = 2;

// The error names only the immediate parent, so a bad vIBSUF under gIBSUFTot is reported as
// "gIBSUFTot/vIBSUF", which tells it from the vIBSUF of gTribCompraGov. A text "0.10" reads as
// 0.1, while "0.105" has a third decimal and raises. Being a free function, it does not see the
// reader's SeparadorDecimal. The caller cannot tell an absent element from a written zero, since
// both give 0.
double Dec(N pai, const std::string& nome) {
  const std::string elemento = pai ? pai->LocalName() + "/" + nome : nome;
  return LerDecimalLeiaute(ObterTextoFilho(pai, nome), elemento, kCasasIBSCBS).value_or(0);
}

// An empty text never reaches the conversion: the result is then vazio, which callers take from a
// default-constructed group so that the model alone decides the default. Any other text is left to
// the conversion, which also decides what an unknown code does.
template <class E, class F>
E Indexado(N pai, const std::string& nome, F conversao, E vazio) {
  const std::string s = ObterTextoFilho(pai, nome);
  return s.empty() ? vazio : conversao(s);
}

// ComPais is false for an address whose layout carries no country, as in LerImovel; cPais then
// keeps the value it had.
void LerEndExt(N no, TendExt& e, bool ComPais) {
  if (!no) return;
  if (ComPais) e.cPais = SiglaISOToCodPais(ObterTextoFilho(no, "cPais"));
  e.cEndPost = ObterTextoFilho(no, "cEndPost");
  e.xCidade = ObterTextoFilho(no, "xCidade");
  e.xEstProvReg = ObterTextoFilho(no, "xEstProvReg");
}

// A template because the recipient's and the property's addresses are distinct types that share
// these four fields. The node is not tested here, so callers enter only with one they have found.
template <class T>
void LerLogradouro(N no, T& e) {
  e.xLgr = ObterTextoFilho(no, "xLgr");
  e.nro = ObterTextoFilho(no, "nro");
  e.xCpl = ObterTextoFilho(no, "xCpl");
  e.xBairro = ObterTextoFilho(no, "xBairro");
}

// Any three digits are a CST of the layout: one the table lacks reads as cstNenhum with its
// text kept; another text goes through the table (and is refused there).
void LerCSTIBSCBS(N no, const std::string& nome, TCSTIBSCBS& cst, std::string& texto) {
  const std::string s = ObterTextoFilho(no, nome);
  // Cleared before the table lookup, so that a known code never keeps the text of an earlier
  // unknown one.
  texto.clear();
  if (TryStrToCSTIBSCBS(s, cst)) return;
  // Only a text the table lacks gets here. With "999" missing from the table, the test fails and
  // the text is kept below; "99" or "9A9" goes to StrToCSTIBSCBS instead.
  if (s.size() != 3 || !IsAllDigits(s)) {
    cst = StrToCSTIBSCBS(s);
    return;
  }
  // cstNenhum together with a non-empty text is the mark of a code that was read but is not in the
  // table; the two must be set together.
  cst = TCSTIBSCBS::cstNenhum;
  texto = s;
}

// Shared by the recipient and the supplier of a document. The three identifications are read
// independently, with no check that just one of them came.
void LerIdentificacao(N no, std::string& CNPJCPF, std::string& NIF, TNaoNIF& cNaoNIF) {
  CNPJCPF = ObterCNPJCPFNode(no);
  NIF = ObterTextoFilho(no, "NIF");
  bool ok = false;
  cNaoNIF = StrToNaoNIF(ok, ObterTextoFilho(no, "cNaoNIF"));
}

}  // namespace

// Plain fields are overwritten but the lists grow through New, so the group must come in cleared:
// a second reading into the same group would repeat its references, charges, discounts and
// documents.
void TNFSeRClass::LerIBSCBS(const TZUReXmlNode* no, TIBSCBSDPS& g) {
  if (!no) return;
  const TIBSCBSDPS vazio;
  g.finNFSe = Indexado(no, "finNFSe", StrToFinNFSe, vazio.finNFSe);
  g.indFinal = Indexado(no, "indFinal", StrToIndFinal, vazio.indFinal);
  g.cIndOp = ObterTextoFilho(no, "cIndOp");
  g.tpOper = StrTotpOperGov(ObterTextoFilho(no, "tpOper"));
  if (N ref = ObterFilho(no, "gRefNFSe"))
    for (const TZUReXmlNode* r : ref->Childrens().FindAllAnyNs("refNFSe"))
      g.gRefNFSe.New()->refNFSe = ObterConteudoNode(r, TZUReTipoCampo::tcStr).AsString();
  g.tpEnteGov = StrTotpEnteGov(ObterTextoFilho(no, "tpEnteGov"));
  g.indDest = Indexado(no, "indDest", StrToIndDest, vazio.indDest);
  // The sub-readers return at once on a null node, so an absent dest or imovel leaves its part of
  // the group as it was.
  LerDestinatario(ObterFilho(no, "dest"), g.dest);
  LerImovel(ObterFilho(no, "imovel"), g.imovel);
  if (N c = ObterFilho(no, "condominios")) {
    g.condominios.dVencOrig = ObterDataHoraFilho(c, "dVencOrig", TZUReTipoCampo::tcDat);
    for (const TZUReXmlNode* cob : c->Childrens().FindAllAnyNs("gCobranca")) {
      // The reference stays in use while the charge's own details are added below. Those go to the
      // item's inner list, so the outer list does not grow meanwhile.
      TgCobrancaCollectionItem& item = *g.condominios.gCobranca.New();
      item.tpCobranca = ObterTextoFilho(cob, "tpCobranca");
      item.vCobranca = Dec(cob, "vCobranca");
      for (const TZUReXmlNode* det : cob->Childrens().FindAllAnyNs("gDetCobranca")) {
        TgDetCobrancaCollectionItem& d = *item.gDetCobranca.New();
        d.tpDetCobranca = ObterTextoFilho(det, "tpDetCobranca");
        d.vDetCobranca = Dec(det, "vDetCobranca");
      }
    }
    for (const TZUReXmlNode* desc : c->Childrens().FindAllAnyNs("gDesconto")) {
      TgDescontoCollectionItem& d = *g.condominios.gDesconto.New();
      d.tpDesconto = ObterInteiroFilho(desc, "tpDesconto");
      d.vDesconto = Dec(desc, "vDesconto");
    }
  }
  if (N valores = ObterFilho(no, "valores")) {
    LerReeRepRes(ObterFilho(valores, "gReeRepRes"), g.valores.gReeRepRes);
    if (N trib = ObterFilho(valores, "trib")) {
      // Must run before the two reads from trib: when gIBSCBS is present this assigns CST and
      // cClassTrib even from absent elements, and would overwrite what trib itself says.
      LerTribIBSCBS(ObterFilho(trib, "gIBSCBS"), g.valores.trib.gIBSCBS);
      // The reform layout's releases write CST and cClassTrib in trib itself, before gIBSCBS.
      if (ObterFilho(trib, "CST")) LerCSTIBSCBS(trib, "CST", g.valores.trib.gIBSCBS.CST, g.valores.trib.gIBSCBS.CSTTexto);
      // The presence test keeps the cClassTrib read from gIBSCBS when trib has none; an
      // unconditional read would blank it.
      if (ObterFilho(trib, "cClassTrib")) g.valores.trib.gIBSCBS.cClassTrib = ObterTextoFilho(trib, "cClassTrib");
    }
  }
}

void TNFSeRClass::LerDestinatario(const TZUReXmlNode* no, TDadosdaPessoa& p) {
  if (!no) return;
  LerIdentificacao(no, p.CNPJCPF, p.NIF, p.cNaoNIF);
  p.xNome = ObterTextoFilho(no, "xNome");
  if (N end = ObterFilho(no, "end")) {
    if (N nac = ObterFilho(end, "endNac")) {
      p.ender.endNac.cMun = ObterInteiroFilho(nac, "cMun");
      p.ender.endNac.CEP = ObterTextoFilho(nac, "CEP");
    }
    LerEndExt(ObterFilho(end, "endExt"), p.ender.endExt, true);
    // The street fields are children of end itself, beside endNac or endExt, so one read serves
    // both national and foreign addresses.
    LerLogradouro(end, p.ender);
  }
  p.fone = ObterTextoFilho(no, "fone");
  p.email = ObterTextoFilho(no, "email");
}

// Unlike the recipient's address, the property's has its CEP directly in end, with no endNac
// level, and its foreign part is read without a country.
void TNFSeRClass::LerImovel(const TZUReXmlNode* no, TDadosimovel& m) {
  if (!no) return;
  m.inscImobFisc = ObterTextoFilho(no, "inscImobFisc");
  m.cCIB = ObterTextoFilho(no, "cCIB");
  if (N end = ObterFilho(no, "end")) {
    m.ender.CEP = ObterTextoFilho(end, "CEP");
    LerEndExt(ObterFilho(end, "endExt"), m.ender.endExt, false);
    LerLogradouro(end, m.ender);
  }
}

// Each documentos element adds one item. The kinds of document inside it are tested one by one
// rather than as alternatives, and a kind that is absent keeps the new item's defaults.
void TNFSeRClass::LerReeRepRes(const TZUReXmlNode* no, TgReeRepRes& g) {
  if (!no) return;
  // Never added to the list: it only supplies the defaults for the codes an item does not inform.
  const TdocumentosCollectionItem vazio;
  for (const TZUReXmlNode* d : no->Childrens().FindAllAnyNs("documentos")) {
    TdocumentosCollectionItem& item = *g.documentos.New();
    if (N dfe = ObterFilho(d, "dFeNacional")) {
      item.dFeNacional.tipoChaveDFe =
          Indexado(dfe, "tipoChaveDFe", StrToTipoChaveDFe, vazio.dFeNacional.tipoChaveDFe);
      item.dFeNacional.xtipoChaveDFe = ObterTextoFilho(dfe, "xTipoChaveDFe");
      item.dFeNacional.ChaveDFe = ObterTextoFilho(dfe, "chaveDFe");
    }
    if (N outro = ObterFilho(d, "docFiscalOutro")) {
      item.docFiscalOutro.cMunDocFiscal = ObterInteiroFilho(outro, "cMunDocFiscal");
      item.docFiscalOutro.nDocFiscal = ObterTextoFilho(outro, "nDocFiscal");
      item.docFiscalOutro.xDocFiscal = ObterTextoFilho(outro, "xDocFiscal");
    }
    if (N outro = ObterFilho(d, "docOutro")) {
      item.docOutro.nDoc = ObterTextoFilho(outro, "nDoc");
      item.docOutro.xDoc = ObterTextoFilho(outro, "xDoc");
    }
    if (N fornec = ObterFilho(d, "fornec")) {
      LerIdentificacao(fornec, item.fornec.CNPJCPF, item.fornec.NIF, item.fornec.cNaoNIF);
      item.fornec.xNome = ObterTextoFilho(fornec, "xNome");
    }
    item.dtEmiDoc = ObterDataHoraFilho(d, "dtEmiDoc", TZUReTipoCampo::tcDat);
    item.dtCompDoc = ObterDataHoraFilho(d, "dtCompDoc", TZUReTipoCampo::tcDat);
    item.tpReeRepRes = Indexado(d, "tpReeRepRes", StrToTpReeRepRes, vazio.tpReeRepRes);
    item.xTpReeRepRes = ObterTextoFilho(d, "xTpReeRepRes");
    item.vlrReeRepRes = Dec(d, "vlrReeRepRes");
  }
}

void TNFSeRClass::LerTribIBSCBS(const TZUReXmlNode* no, TgIBSCBS& g) {
  if (!no) return;
  LerCSTIBSCBS(no, "CST", g.CST, g.CSTTexto);
  g.cClassTrib = ObterTextoFilho(no, "cClassTrib");
  g.cCredPres = StrTocCredPres(ObterTextoFilho(no, "cCredPres"));
  if (N r = ObterFilho(no, "gTribRegular")) {
    LerCSTIBSCBS(r, "CSTReg", g.gTribRegular.CSTReg, g.gTribRegular.CSTRegTexto);
    g.gTribRegular.cClassTribReg = ObterTextoFilho(r, "cClassTribReg");
  }
  if (N d = ObterFilho(no, "gDif")) {
    // Records that the group came at all: with the three rates absent or zero, the numbers alone
    // would look the same as no gDif.
    g.gDif.Informado = true;
    g.gDif.pDifUF = Dec(d, "pDifUF");
    g.gDif.pDifMun = Dec(d, "pDifMun");
    g.gDif.pDifCBS = Dec(d, "pDifCBS");
  }
}

// Takes the values as they were returned: nothing is calculated or checked against another field,
// so totals that disagree with their parts are kept as they came.
void TNFSeRClass::LerIBSCBSNfse(const TZUReXmlNode* no, TIBSCBSNfse& g) {
  if (!no) return;
  g.cLocalidadeIncid = ObterInteiroFilho(no, "cLocalidadeIncid");
  g.xLocalidadeIncid = ObterTextoFilho(no, "xLocalidadeIncid");
  g.pRedutor = Dec(no, "pRedutor");
  if (N v = ObterFilho(no, "valores")) {
    g.valores.vBC = Dec(v, "vBC");
    g.valores.vCalcReeRepRes = Dec(v, "vCalcReeRepRes");
    if (N uf = ObterFilho(v, "uf")) {
      g.valores.uf.pIBSUF = Dec(uf, "pIBSUF");
      g.valores.uf.pRedAliqUF = Dec(uf, "pRedAliqUF");
      g.valores.uf.pAliqEfetUF = Dec(uf, "pAliqEfetUF");
    }
    if (N mun = ObterFilho(v, "mun")) {
      g.valores.mun.pIBSMun = Dec(mun, "pIBSMun");
      g.valores.mun.pRedAliqMun = Dec(mun, "pRedAliqMun");
      g.valores.mun.pAliqEfetMun = Dec(mun, "pAliqEfetMun");
    }
    if (N fed = ObterFilho(v, "fed")) {
      g.valores.fed.pCBS = Dec(fed, "pCBS");
      g.valores.fed.pRedAliqCBS = Dec(fed, "pRedAliqCBS");
      g.valores.fed.pAliqEfetCBS = Dec(fed, "pAliqEfetCBS");
    }
  }
  N t = ObterFilho(no, "totCIBS");
  // Without totals the reading ends here, with the locality and valores already filled and totCIBS
  // untouched.
  if (!t) return;
  TtotCIBS& tot = g.totCIBS;
  tot.vTotNF = Dec(t, "vTotNF");
  if (N sn = ObterFilho(t, "gTribSN")) {
    tot.gTribSN.pIBSSN = Dec(sn, "pIBSSN");
    tot.gTribSN.vIBSSN = Dec(sn, "vIBSSN");
    tot.gTribSN.pCBSSN = Dec(sn, "pCBSSN");
    tot.gTribSN.vCBSSN = Dec(sn, "vCBSSN");
  }
  // Same element name as the group LerTribIBSCBS reads from a DPS, but with different content:
  // effective rates and amounts here, a CST and a classification there.
  if (N r = ObterFilho(t, "gTribRegular")) {
    tot.gTribRegular.pAliqEfeRegIBSUF = Dec(r, "pAliqEfeRegIBSUF");
    tot.gTribRegular.vTribRegIBSUF = Dec(r, "vTribRegIBSUF");
    tot.gTribRegular.pAliqEfeRegIBSMun = Dec(r, "pAliqEfeRegIBSMun");
    tot.gTribRegular.vTribRegIBSMun = Dec(r, "vTribRegIBSMun");
    tot.gTribRegular.pAliqEfeRegCBS = Dec(r, "pAliqEfeRegCBS");
    tot.gTribRegular.vTribRegCBS = Dec(r, "vTribRegCBS");
  }
  if (N c = ObterFilho(t, "gTribCompraGov")) {
    tot.gTribCompraGov.pIBSUF = Dec(c, "pIBSUF");
    tot.gTribCompraGov.vIBSUF = Dec(c, "vIBSUF");
    tot.gTribCompraGov.pIBSMun = Dec(c, "pIBSMun");
    tot.gTribCompraGov.vIBSMun = Dec(c, "vIBSMun");
    tot.gTribCompraGov.pCBS = Dec(c, "pCBS");
    tot.gTribCompraGov.vCBS = Dec(c, "vCBS");
  }
  if (N ibs = ObterFilho(t, "gIBS")) {
    // Read from its own element, not summed from the state and municipal amounts below.
    tot.gIBS.vIBSTot = Dec(ibs, "vIBSTot");
    if (N cp = ObterFilho(ibs, "gIBSCredPres")) {
      tot.gIBS.gIBSCredPres.pCredPresIBS = Dec(cp, "pCredPresIBS");
      tot.gIBS.gIBSCredPres.vCredPresIBS = Dec(cp, "vCredPresIBS");
    }
    if (N uf = ObterFilho(ibs, "gIBSUFTot")) {
      tot.gIBS.gIBSUFTot.vDifUF = Dec(uf, "vDifUF");
      tot.gIBS.gIBSUFTot.vIBSUF = Dec(uf, "vIBSUF");
    }
    if (N mun = ObterFilho(ibs, "gIBSMunTot")) {
      tot.gIBS.gIBSMunTot.vDifMun = Dec(mun, "vDifMun");
      tot.gIBS.gIBSMunTot.vIBSMun = Dec(mun, "vIBSMun");
    }
  }
  if (N cbs = ObterFilho(t, "gCBS")) {
    if (N cp = ObterFilho(cbs, "gCBSCredPres")) {
      tot.gCBS.gCBSCredPres.pCredPresCBS = Dec(cp, "pCredPresCBS");
      tot.gCBS.gCBSCredPres.vCredPresCBS = Dec(cp, "vCredPresCBS");
    }
    // The CBS has no split by state and municipality, so its deferral and amount sit directly in
    // gCBS, where the IBS keeps them one level down.
    tot.gCBS.vDifCBS = Dec(cbs, "vDifCBS");
    tot.gCBS.vCBS = Dec(cbs, "vCBS");
  }
}

}  // namespace tarvo::nfse
