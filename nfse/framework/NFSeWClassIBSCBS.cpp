// The IBS/CBS group of a DPS, as the national layout and the own layouts that carry it write it.

#include "dfe/base/StrUtils.h"
#include "nfse/framework/NFSeWClass.h"
#include "nfse/model/CodigosPais.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

Variant Data(TDateTime d) { return Variant::FromDateTime(d); }

// A code the table lacks is written as it was read.
std::string CodigoCST(TCSTIBSCBS cst, const std::string& lido) {
  // The text read is used only when the enum is cstNenhum. With both unset the result is an empty
  // string, which the CST nodes below then receive.
  return cst != TCSTIBSCBS::cstNenhum ? CSTIBSCBSToStr(cst) : lido;
}

}  // namespace

// Children leave in the order of the AppendChild calls, so moving a line here changes the element
// order of the document. The optional groups are decided by the data together with members such as
// GerarDest, which have to be set before the call.
TNFSeWClass::TNoXml TNFSeWClass::GerarIBSCBS(const TIBSCBSDPS& g) {
  TNoXml no = CreateElement("IBSCBS");
  no->AppendChild(AddNode(tcStr, "#1", "finNFSe", 1, 1, 1, FinNFSeToStr(g.finNFSe)));
  no->AppendChild(AddNode(tcStr, "#1", "indFinal", 1, 1, 1, IndFinalToStr(g.indFinal)));
  no->AppendChild(AddNode(tcStr, "#1", "cIndOp", 6, 6, 1, g.cIndOp));
  // The occurrence argument is a member here, not a literal as in its neighbours, so its value at
  // the time of the call decides. The same holds for indDest, cCredPres, CST and CSTReg.
  no->AppendChild(AddNode(tcStr, "#1", "tpOper", 1, 1, NrOcorrtpOper, tpOperGovToStr(g.tpOper)));

  if (g.gRefNFSe.Count() > 0) {
    // The group has no prefix of its own, whatever the writer's default.
    TNoXml ref = Document().CreateElement("gRefNFSe");
    // Every reference is written, whatever the count, and the limit is only looked at afterwards:
    // with 120 items the group holds 120 refNFSe, and AlertarOcorrencias is then given 120 against
    // 99.
    for (int i = 0; i < g.gRefNFSe.Count(); ++i)
      ref->AppendChild(AddNode(tcStr, "#1", "refNFSe", 50, 50, 1, g.gRefNFSe.Items(i)->refNFSe,
                               "Chave da NFS-e referenciada"));
    AlertarOcorrencias(g.gRefNFSe.Count(), 99, "BB02", "gRefNFSe", "Chave da NFS-e referenciada");
    no->AppendChild(std::move(ref));
  }

  no->AppendChild(AddNode(tcStr, "#1", "tpEnteGov", 1, 1, 0, tpEnteGovToStr(g.tpEnteGov)));
  no->AppendChild(AddNode(tcStr, "#1", "indDest", 1, 1, NrOcorrindDest, IndDestToStr(g.indDest)));
  // The name is what marks the recipient as present. One that has a CNPJCPF but an empty xNome is
  // left out, and so is a complete one while GerarDest is false.
  if (!g.dest.xNome.empty() && GerarDest) no->AppendChild(GerarGrupoPessoa("dest", g.dest));
  if (!g.imovel.cCIB.empty() || !g.imovel.ender.xLgr.empty()) no->AppendChild(GerarImovel(g.imovel));
  no->AppendChild(GerarValoresIBSCBS(g.valores));
  return no;
}

// Exactly one node comes back, by precedence: CNPJCPF, then NIF, then the reason for having no
// NIF. A person with both numbers filled is identified by CNPJCPF alone.
TNFSeWClass::TNoXml TNFSeWClass::GerarIdentificacaoPessoa(const std::string& CNPJCPF, const std::string& NIF,
                                                        TNaoNIF cNaoNIF) {
  if (!CNPJCPF.empty()) return AddNodeCNPJCPF("#1", "#1", CNPJCPF, true, true);
  if (!NIF.empty()) return AddNode(tcStr, "#1", "NIF", 1, 40, 1, NIF);
  return AddNode(tcStr, "#1", "cNaoNIF", 1, 1, 1, NaoNIFToStr(cNaoNIF));
}

// Nome is the tag of the element to create, while the person's own name goes out as xNome.
// GerarEnderecoPessoa may return null, and its result is handed to AppendChild untested.
TNFSeWClass::TNoXml TNFSeWClass::GerarGrupoPessoa(const std::string& Nome, const TDadosdaPessoa& p) {
  TNoXml no = CreateElement(Nome);
  no->AppendChild(GerarIdentificacaoPessoa(p.CNPJCPF, p.NIF, p.cNaoNIF));
  no->AppendChild(AddNode(tcStr, "#1", "xNome", 1, 300, 1, p.xNome));
  no->AppendChild(GerarEnderecoPessoa(p.ender));
  no->AppendChild(AddNode(tcStr, "#1", "fone", 6, 20, 0, p.fone));
  no->AppendChild(AddNode(tcStr, "#1", "email", 1, 80, 0, p.email));
  return no;
}

// Appends to a parent the caller already owns and creates no element of its own. Both address
// writers call it last, so that the postal code or the foreign block comes before the street.
void TNFSeWClass::GerarLogradouro(TZUReXmlNode& Pai, const std::string& xLgr, const std::string& nro,
                                  const std::string& xCpl, const std::string& xBairro) {
  Pai.AppendChild(AddNode(tcStr, "#1", "xLgr", 1, 255, 1, xLgr));
  Pai.AppendChild(AddNode(tcStr, "#1", "nro", 1, 60, 1, nro));
  Pai.AppendChild(AddNode(tcStr, "#1", "xCpl", 1, 156, 0, xCpl));
  Pai.AppendChild(AddNode(tcStr, "#1", "xBairro", 1, 60, 1, xBairro));
}

// ComPais is true for a person's address and false for that of a property, which therefore carries
// no cPais. The numeric country code is turned into its ISO letters.
TNFSeWClass::TNoXml TNFSeWClass::GerarEnderecoExterior(const TendExt& e, bool ComPais) {
  TNoXml no = CreateElement("endExt");
  if (ComPais) no->AppendChild(AddNode(tcStr, "#1", "cPais", 2, 2, 1, CodPaisToSiglaISO(e.cPais)));
  no->AppendChild(AddNode(tcStr, "#1", "cEndPost", 1, 11, 1, e.cEndPost));
  no->AppendChild(AddNode(tcStr, "#1", "xCidade", 1, 60, 1, e.xCidade));
  no->AppendChild(AddNode(tcStr, "#1", "xEstProvReg", 1, 60, 1, e.xEstProvReg));
  return no;
}

// Returns null when there is neither a city code nor a country. A city code other than zero
// selects the national branch even if cPais is filled too, so endExt is not written then.
TNFSeWClass::TNoXml TNFSeWClass::GerarEnderecoPessoa(const Tender& e) {
  if (e.endNac.cMun == 0 && e.endExt.cPais == 0) return nullptr;
  TNoXml no = CreateElement("end");
  if (e.endNac.cMun != 0) {
    if (!e.endNac.CEP.empty()) {
      TNoXml nac = CreateElement("endNac");
      nac->AppendChild(AddNode(tcInt, "#1", "cMun", 7, 7, 1, e.endNac.cMun));
      nac->AppendChild(AddNode(tcStr, "#1", "CEP", 8, 8, 1, e.endNac.CEP));
      no->AppendChild(std::move(nac));
    }
  } else {
    no->AppendChild(GerarEnderecoExterior(e.endExt, true));
  }
  GerarLogradouro(*no, e.xLgr, e.nro, e.xCpl, e.xBairro);
  return no;
}

// Returns null unless there is a cCIB, a CEP or a foreign postal code; a street alone does not
// produce the element.
TNFSeWClass::TNoXml TNFSeWClass::GerarImovel(const TDadosimovel& m) {
  if (m.cCIB.empty() && m.ender.CEP.empty() && m.ender.endExt.cEndPost.empty()) return nullptr;
  TNoXml no = CreateElement("imovel");
  no->AppendChild(AddNode(tcStr, "#1", "inscImobFisc", 1, 30, 0, m.inscImobFisc));
  // The registration code takes the place of the address, so only one of them is written. In the
  // else branch the test above has already proved a CEP or cEndPost, so GerarEnderecoImovel does
  // not return null from here.
  if (!m.cCIB.empty()) no->AppendChild(AddNode(tcStr, "#1", "cCIB", 1, 8, 1, m.cCIB));
  else no->AppendChild(GerarEnderecoImovel(m.ender));
  return no;
}

TNFSeWClass::TNoXml TNFSeWClass::GerarEnderecoImovel(const TenderImovel& e) {
  if (e.CEP.empty() && e.endExt.cEndPost.empty()) return nullptr;
  TNoXml no = CreateElement("end");
  if (!e.CEP.empty()) no->AppendChild(AddNode(tcStr, "#1", "CEP", 8, 8, 1, e.CEP));
  else no->AppendChild(GerarEnderecoExterior(e.endExt, false));
  GerarLogradouro(*no, e.xLgr, e.nro, e.xCpl, e.xBairro);
  return no;
}

// The trib group is written every time. The reimbursement group precedes it, and needs both a
// document in the list and GerargReeRepRes switched on.
TNFSeWClass::TNoXml TNFSeWClass::GerarValoresIBSCBS(const Tvalorestrib& v) {
  TNoXml no = CreateElement("valores");
  if (v.gReeRepRes.documentos.Count() > 0 && GerargReeRepRes) no->AppendChild(GerarReeRepRes(v.gReeRepRes));
  TNoXml trib = CreateElement("trib");
  trib->AppendChild(GerarTribIBSCBS(v.trib.gIBSCBS));
  no->AppendChild(std::move(trib));
  return no;
}

TNFSeWClass::TNoXml TNFSeWClass::GerarReeRepRes(const TgReeRepRes& g) {
  TNoXml no = CreateElement("gReeRepRes");
  for (int i = 0; i < g.documentos.Count(); ++i) no->AppendChild(GerarDocumento(*g.documentos.Items(i)));
  // As with the references, the limit is checked after all the documents have been written, so
  // none is dropped beyond 1000.
  AlertarOcorrencias(g.documentos.Count(), 1000, "#1", "documentos");
  return no;
}

// At most one identification group is written, the first whose key field is filled: ChaveDFe, then
// cMunDocFiscal, then nDoc. With none filled, the dates, type and value still go out without one.
TNFSeWClass::TNoXml TNFSeWClass::GerarDocumento(const TdocumentosCollectionItem& d) {
  TNoXml no = CreateElement("documentos");
  if (!d.dFeNacional.ChaveDFe.empty()) {
    TNoXml g = CreateElement("dFeNacional");
    g->AppendChild(AddNode(tcStr, "#1", "tipoChaveDFe", 1, 1, 1, TipoChaveDFeToStr(d.dFeNacional.tipoChaveDFe)));
    g->AppendChild(AddNode(tcStr, "#1", "xTipoChaveDFe", 1, 255, 0, d.dFeNacional.xtipoChaveDFe));
    g->AppendChild(AddNode(tcStr, "#1", "chaveDFe", 1, 50, 1, d.dFeNacional.ChaveDFe));
    no->AppendChild(std::move(g));
  } else if (d.docFiscalOutro.cMunDocFiscal > 0) {
    TNoXml g = CreateElement("docFiscalOutro");
    g->AppendChild(AddNode(tcInt, "#1", "cMunDocFiscal", 7, 7, 1, d.docFiscalOutro.cMunDocFiscal));
    g->AppendChild(AddNode(tcStr, "#1", "nDocFiscal", 1, 255, 1, d.docFiscalOutro.nDocFiscal));
    g->AppendChild(AddNode(tcStr, "#1", "xDocFiscal", 1, 255, 1, d.docFiscalOutro.xDocFiscal));
    no->AppendChild(std::move(g));
  } else if (!d.docOutro.nDoc.empty()) {
    TNoXml g = CreateElement("docOutro");
    g->AppendChild(AddNode(tcStr, "#1", "nDoc", 1, 255, 1, d.docOutro.nDoc));
    g->AppendChild(AddNode(tcStr, "#1", "xDoc", 1, 255, 1, d.docOutro.xDoc));
    no->AppendChild(std::move(g));
  }
  if (!d.fornec.xNome.empty()) {
    TNoXml f = CreateElement("fornec");
    f->AppendChild(GerarIdentificacaoPessoa(d.fornec.CNPJCPF, d.fornec.NIF, d.fornec.cNaoNIF));
    f->AppendChild(AddNode(tcStr, "#1", "xNome", 1, 150, 1, d.fornec.xNome));
    no->AppendChild(std::move(f));
  }
  no->AppendChild(AddNode(tcDat, "#1", "dtEmiDoc", 10, 10, 1, Data(d.dtEmiDoc)));
  no->AppendChild(AddNode(tcDat, "#1", "dtCompDoc", 10, 10, 1, Data(d.dtCompDoc)));
  no->AppendChild(AddNode(tcStr, "#1", "tpReeRepRes", 2, 2, 1, TpReeRepResToStr(d.tpReeRepRes)));
  no->AppendChild(AddNode(tcStr, "#1", "xTpReeRepRes", 0, 150, 0, d.xTpReeRepRes));
  no->AppendChild(AddNode(tcDe2, "#1", "vlrReeRepRes", 1, 15, 1, d.vlrReeRepRes));
  return no;
}

// With ComClassificacao false, CST and cClassTrib are left out and the rest of the group is built
// the same way.
TNFSeWClass::TNoXml TNFSeWClass::GerarTribIBSCBS(const TgIBSCBS& g, bool ComClassificacao) {
  TNoXml no = CreateElement("gIBSCBS");
  if (ComClassificacao) {
    no->AppendChild(AddNode(tcStr, "#1", "CST", 3, 3, NrOcorrCST, CodigoCST(g.CST, g.CSTTexto)));
    no->AppendChild(AddNode(tcStr, "#1", "cClassTrib", 6, 6, 1, g.cClassTrib));
  }
  no->AppendChild(AddNode(tcStr, "#1", "cCredPres", 2, 2, NrOcorrcCredPres, cCredPresToStr(g.cCredPres)));
  const TgTribRegular& reg = g.gTribRegular;
  // The raw text counts as well, so a code the enum does not know still produces the group, and
  // CodigoCST writes it as it was read.
  if (reg.CSTReg != TCSTIBSCBS::cstNenhum || !reg.CSTRegTexto.empty()) {
    TNoXml r = CreateElement("gTribRegular");
    r->AppendChild(AddNode(tcStr, "#1", "CSTReg", 3, 3, NrOcorrCSTReg, CodigoCST(reg.CSTReg, reg.CSTRegTexto)));
    r->AppendChild(AddNode(tcStr, "#1", "cClassTribReg", 6, 6, 1, g.gTribRegular.cClassTribReg));
    no->AppendChild(std::move(r));
  }
  // Informado lets a deferral of zero be written: with all three percentages 0 and the flag set,
  // the group goes out with three zeros. GerargDif set to false suppresses it in either case.
  if ((g.gDif.Informado || g.gDif.pDifUF > 0 || g.gDif.pDifMun > 0 || g.gDif.pDifCBS > 0) && GerargDif) {
    TNoXml d = CreateElement("gDif");
    d->AppendChild(AddNode(tcDe2, "#1", "pDifUF", 1, 15, 1, g.gDif.pDifUF));
    d->AppendChild(AddNode(tcDe2, "#1", "pDifMun", 1, 15, 1, g.gDif.pDifMun));
    d->AppendChild(AddNode(tcDe2, "#1", "pDifCBS", 1, 15, 1, g.gDif.pDifCBS));
    no->AppendChild(std::move(d));
  }
  return no;
}

}  // namespace tarvo::nfse
