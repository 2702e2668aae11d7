// The national layout's reader: the DPS's service and values groups.

#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosPais.h"
#include "nfse/providers/nacional/NFSeR_PadraoNacional.h"
#include "nfse/providers/nacional/NFSeR_PadraoNacionalCampos.h"

namespace tarvo::nfse {

using namespace nacional;

// Reads the service and the values of a DPS into the model. LerInfDPS calls LerServ and then
// LerValoresDPS, and each hands its subgroups to one method apiece, which returns at once when its
// group is absent. Most results land in NFSe.Servico, the amounts in its Valores, from which
// LerInfNFSe works out base, withholdings and net afterwards. Two steps lean on the NFS-e level
// having been read before: the service description and the withheld ISS.
void TNFSeR_PadraoNacional::LerServ(const TZUReXmlNode* no) {
  if (!no) return;
  LerLocPrest(Filho(no, "locPrest"));
  LerCServ(Filho(no, "cServ"));
  LerComExt(Filho(no, "comExt"));
  LerLsadppu(Filho(no, "lsadppu"));
  LerObra(Filho(no, "obra"));
  LerAtvEvento(Filho(no, "atvEvento"));
  LerExplRod(Filho(no, "explRod"));
  LerInfoCompl(Filho(no, "infoCompl"));
}

void TNFSeR_PadraoNacional::LerLocPrest(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosServico& s = NFSe->Servico;
  s.CodigoMunicipio = Texto(no, "cLocPrestacao");
  s.CodigoPais = SiglaISOToCodPais(Texto(no, "cPaisPrestacao"));
  std::string uf;
  // The DPS gives the city's code alone, so name and UF come from the table: Campinas and SP
  // become "Campinas/SP".
  const std::string nome = ObterNomeMunicipioUF(CodigoInteiro(s.CodigoMunicipio), uf);
  s.MunicipioPrestacaoServico = nome + "/" + uf;
}

void TNFSeR_PadraoNacional::LerCServ(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosServico& s = NFSe->Servico;
  s.ItemListaServico = Texto(no, "cTribNac");
  const std::string& xTribNac = NFSe->infNFSe.xTribNac;
  // The description the NFS-e states has precedence; without one, as in a DPS read on its own, the
  // table's text for the item code is used.
  s.xItemListaServico = !xTribNac.empty() ? xTribNac : ItemListaServicoDescricao(s.ItemListaServico);
  s.CodigoTributacaoMunicipio = Texto(no, "cTribMun");
  s.Discriminacao = ComQuebras(Texto(no, "xDescServ"));
  // Works on the text just stored, so it must come after the assignment above.
  LerItensDiscriminacao(s.Discriminacao);
  s.CodigoNBS = Texto(no, "cNBS");
  s.CodigoInterContr = Texto(no, "cIntContrib");
}

void TNFSeR_PadraoNacional::LerComExt(const TZUReXmlNode* no) {
  if (!no) return;
  TComExterior& c = NFSe->Servico.comExt;
  c.mdPrestacao = Codigo(no, "mdPrestacao", StrToMdPrestacao);
  c.vincPrest = Codigo(no, "vincPrest", StrToVincPrest);
  c.tpMoeda = Inteiro(no, "tpMoeda");
  c.vServMoeda = Decimal(no, "vServMoeda");
  c.mecAFComexP = Codigo(no, "mecAFComexP", StrToMecAFComexP);
  c.mecAFComexT = Codigo(no, "mecAFComexT", StrToMecAFComexT);
  c.movTempBens = Codigo(no, "movTempBens", StrToMovTempBens);
  // Release 2 names them nDUIMP and nDUE and adds the invoice and the exchange contract.
  c.nDI = Filho(no, "nDUIMP") ? Texto(no, "nDUIMP") : Texto(no, "nDI");
  // The presence of the newer element decides, not its content: an empty nDUE still wins over a
  // filled nRE. nDUIMP and nDI are chosen the same way.
  c.nRE = Filho(no, "nDUE") ? Texto(no, "nDUE") : Texto(no, "nRE");
  c.mdic = Inteiro(no, "mdic");
  c.nFatura = Texto(no, "nFatura");
  c.vFatura = Decimal(no, "vFatura");
  c.nContCambio = Texto(no, "nContCambio");
}

void TNFSeR_PadraoNacional::LerLsadppu(const TZUReXmlNode* no) {
  if (!no) return;
  TLocacao& l = NFSe->Servico.Locacao;
  l.categ = Codigo(no, "categ", StrToCateg);
  l.objeto = Codigo(no, "objeto", StrToObjeto);
  l.extensao = Texto(no, "extensao");
  l.nPostes = Inteiro(no, "nPostes");
}

// The work is kept in NFSe.ConstrucaoCivil, beside the service and not within it.
void TNFSeR_PadraoNacional::LerObra(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosConstrucaoCivil& o = NFSe->ConstrucaoCivil;
  o.CodigoObra = Texto(no, "cObra");
  o.inscImobFisc = Texto(no, "inscImobFisc");
  o.cCIB = Texto(no, "cCIB");
  // Gets the obra node itself, because LerEndObra looks for the end element inside it.
  LerEndObra(no);
}

void TNFSeR_PadraoNacional::LerAtvEvento(const TZUReXmlNode* no) {
  if (!no) return;
  TEvento& e = NFSe->Servico.Evento;
  // Layout 1.00 names the event's description and identifier desc and id.
  e.xNome = Filho(no, "xNome") ? Texto(no, "xNome") : Texto(no, "desc");
  e.dtIni = Data(no, "dtIni");
  e.dtFim = Data(no, "dtFim");
  // As with the name, the newer element is taken if it is there, even empty; id is the fallback
  // for layout 1.00.
  e.idAtvEvt = Filho(no, "idAtvEvt") ? Texto(no, "idAtvEvt") : Texto(no, "id");
  e.cMun = Texto(no, "cMun");
  LerEndAtvEvento(no);
}

void TNFSeR_PadraoNacional::LerExplRod(const TZUReXmlNode* no) {
  if (!no) return;
  TExplRod& r = NFSe->Servico.ExplRod;
  r.categVeic = Codigo(no, "categVeic", StrToCategVeic);
  r.nEixos = Inteiro(no, "nEixos");
  r.rodagem = Codigo(no, "rodagem", StrToRodagem);
  r.sentido = Texto(no, "sentido");
  r.placa = Texto(no, "placa");
  r.codAcessoPed = Texto(no, "codAcessoPed");
  r.codContrato = Texto(no, "codContrato");
}

void TNFSeR_PadraoNacional::LerInfoCompl(const TZUReXmlNode* no) {
  if (!no) return;
  TinfoCompl& i = NFSe->Servico.infoCompl;
  i.idDocTec = Texto(no, "idDocTec");
  i.docRef = Texto(no, "docRef");
  i.xPed = Texto(no, "xPed");
  // Cleared before the loop, which appends: reading into a used model would otherwise keep the old
  // order items. Without gItemPed the list stays empty.
  i.xItemPed.clear();
  if (const TZUReXmlNode* itens = Filho(no, "gItemPed"))
    for (const TZUReXmlNode* item : itens->Childrens().FindAllAnyNs("xItemPed")) i.xItemPed.push_back(item->Content());
  i.xInfComp = ComQuebras(Texto(no, "xInfComp"));
  // Appended, because the text may already hold the NFS-e's xOutInf and the replaced note's key,
  // in that order. Assigning here would drop both.
  NFSe->OutrasInformacoes += "\r\n" + i.xInfComp;
}

// ---------------------------------------------------------------------------------------------
// valores

void TNFSeR_PadraoNacional::LerValoresDPS(const TZUReXmlNode* no) {
  if (!no) return;
  LerVServPrest(Filho(no, "vServPrest"));
  LerVDescCondIncond(Filho(no, "vDescCondIncond"));
  LerVDedRed(Filho(no, "vDedRed"));
  // The reform layout's releases: the adjustment of the bases in the place of vDedRed.
  if (const TZUReXmlNode* ajuste = Filho(no, "vAjusteBC")) {
    TValores& v = NFSe->Servico.Valores;
    // Uses the same fields as LerVDedRed and runs after it, so the adjustment prevails if both
    // groups are there. ValorDeducoes then lowers the ISS base in LerInfNFSe.
    v.AliquotaDeducoes = Decimal(ajuste, "pAjusteBCISSQN");
    v.ValorDeducoes = Decimal(ajuste, "vAjusteBCISSQN");
    // Signed: the adjustment lowers or raises the IBS/CBS base.
    std::string comExt = Texto(ajuste, "vAjusteBCIBSCBSComExt");
    // The decimal reader takes no sign, so the minus is cut off first and put back on the number:
    // "-150.25" is read as 150.25 and stored as -150.25. An absent element gives 0.
    const bool negativo = !comExt.empty() && comExt[0] == '-';
    if (negativo) comExt.erase(0, 1);
    const double valor = LerDecimalLeiaute(comExt, "vAjusteBCIBSCBSComExt", 2).value_or(0);
    v.vAjusteBCIBSCBSComExt = negativo ? -valor : valor;
  }
  LerTrib(Filho(no, "trib"));
}

// ValorServicos is the amount from which base, net and note total are worked out; ValorRecebido
// enters none of them.
void TNFSeR_PadraoNacional::LerVServPrest(const TZUReXmlNode* no) {
  if (!no) return;
  TValores& v = NFSe->Servico.Valores;
  v.ValorRecebido = Decimal(no, "vReceb");
  v.ValorServicos = Decimal(no, "vServ");
}

// The two discounts must not be swapped: the unconditional one lowers base, net and total, the
// conditional one only net and total.
void TNFSeR_PadraoNacional::LerVDescCondIncond(const TZUReXmlNode* no) {
  if (!no) return;
  TValores& v = NFSe->Servico.Valores;
  v.DescontoIncondicionado = Decimal(no, "vDescIncond");
  v.DescontoCondicionado = Decimal(no, "vDescCond");
}

void TNFSeR_PadraoNacional::LerVDedRed(const TZUReXmlNode* no) {
  if (!no) return;
  TValores& v = NFSe->Servico.Valores;
  // The percentage is kept as stated and no amount is derived from it here; vDR alone enters the
  // base.
  v.AliquotaDeducoes = Decimal(no, "pDR");
  v.ValorDeducoes = Decimal(no, "vDR");
  LerDocumentos(Filho(no, "documentos"));
}

// The documents read replace the list: a note read again does not keep the earlier copies.
void TNFSeR_PadraoNacional::LerDocumentos(const TZUReXmlNode* no) {
  // An absent group returns before the list is cleared, so it leaves the earlier documents in
  // place; a present but empty group empties the list.
  if (!no) return;
  TDocDeducaoCollection& lista = NFSe->Servico.Valores.DocDeducao;
  lista.Clear();
  for (const TZUReXmlNode* doc : no->Childrens().FindAllAnyNs("docDedRed")) {
    TDocDeducaoCollectionItem& d = *lista.New();
    d.chNFSe = Texto(doc, "chNFSe");
    d.chNFe = Texto(doc, "chNFe");
    // A document names its source in one of several ways: by an access key, by a municipal note,
    // by a paper note or by a plain number. The two subgroups are filled only when present.
    if (const TZUReXmlNode* m = Filho(doc, "NFSeMun")) {
      d.NFSeMun.cMunNFSeMun = Texto(m, "cMunNFSeMun");
      d.NFSeMun.nNFSeMun = Texto(m, "nNFSeMun");
      d.NFSeMun.cVerifNFSeMun = Texto(m, "cVerifNFSeMun");
    }
    if (const TZUReXmlNode* nf = Filho(doc, "NFNFS")) {
      d.NFNFS.nNFS = Texto(nf, "nNFS");
      d.NFNFS.modNFS = Texto(nf, "modNFS");
      d.NFNFS.serieNFS = Texto(nf, "serieNFS");
    }
    d.nDocFisc = Texto(doc, "nDocFisc");
    d.nDoc = Texto(doc, "nDoc");
    d.tpDedRed = Codigo(doc, "tpDedRed", StrToTpDedRed);
    d.xDescOutDed = Texto(doc, "xDescOutDed");
    d.dtEmiDoc = Data(doc, "dtEmiDoc");
    d.vDedutivelRedutivel = Decimal(doc, "vDedutivelRedutivel");
    d.vDeducaoReducao = Decimal(doc, "vDeducaoReducao");
    LerFornec(Filho(doc, "fornec"), d.fornec);
  }
}

void TNFSeR_PadraoNacional::LerTrib(const TZUReXmlNode* no) {
  if (!no) return;
  LerTribMun(Filho(no, "tribMun"));
  LerTribFed(Filho(no, "tribFed"));
  LerTotTrib(Filho(no, "totTrib"));
}

void TNFSeR_PadraoNacional::LerTribMun(const TZUReXmlNode* no) {
  if (!no) return;
  TValores& v = NFSe->Servico.Valores;
  TtribMun& t = v.tribMun;
  t.tribISSQN = Codigo(no, "tribISSQN", StrToTribISSQN);
  t.cPaisResult = SiglaISOToCodPais(Texto(no, "cPaisResult"));
  // The benefit and the suspension are optional groups; when absent, their fields keep the model's
  // values.
  if (const TZUReXmlNode* bm = Filho(no, "BM")) {
    t.nBM = Texto(bm, "nBM");
    t.vRedBCBM = Decimal(bm, "vRedBCBM");
    t.pRedBCBM = Decimal(bm, "pRedBCBM");
  }
  if (const TZUReXmlNode* susp = Filho(no, "exigSusp")) {
    t.tpSusp = Codigo(susp, "tpSusp", StrToTpSusp);
    t.nProcesso = Texto(susp, "nProcesso");
  }
  t.tpImunidade = Codigo(no, "tpImunidade", StrToTpImunidade);
  t.tpRetISSQN = Codigo(no, "tpRetISSQN", StrToTpRetISSQN);
  // The declared rate, kept apart from Valores.Aliquota, which holds the rate applied by the
  // NFS-e.
  t.pAliq = Decimal(no, "pAliq");

  // The withheld ISS is the one the NFS-e states; a DPS on its own states none.
  if (t.tpRetISSQN == TtpRetISSQN::trNaoRetido) {
    v.IssRetido = TnfseSituacaoTributaria::stNormal;
    // Set to zero explicitly, so that an amount from an earlier reading cannot lower the net
    // value.
    v.ValorIssRetido = 0;
  } else {
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
    // Relies on LerValoresNFSe having run before the DPS was read. A note with vISSQN of 50.00 and
    // any withholding code other than trNaoRetido gets 50.00 here, which LerInfNFSe then takes off
    // the net.
    v.ValorIssRetido = NFSe->infNFSe.valores.ValorIss;
  }
}

void TNFSeR_PadraoNacional::LerTribFed(const TZUReXmlNode* no) {
  if (!no) return;
  TValores& v = NFSe->Servico.Valores;
  TtribFed& f = v.tribFed;
  if (const TZUReXmlNode* pc = Filho(no, "piscofins")) {
    f.CST = Codigo(pc, "CST", StrToCSTNFSe);
    f.vBCPisCofins = Decimal(pc, "vBCPisCofins");
    f.pAliqPis = Decimal(pc, "pAliqPis");
    f.pAliqCofins = Decimal(pc, "pAliqCofins");
    f.vPis = Decimal(pc, "vPis");
    f.vCofins = Decimal(pc, "vCofins");
    f.tpRetPisCofins = Codigo(pc, "tpRetPisCofins", StrToTpRetPisCofins);
    // Copied whether withheld or not. The decision is left to LerInfNFSe, which adds PIS and
    // COFINS to the federal withholdings according to tpRetPisCofins, so that code must be read
    // along with the amounts.
    v.ValorPis = f.vPis;
    v.ValorCofins = f.vCofins;
  }
  f.vRetCP = Decimal(no, "vRetCP");
  f.vRetIRRF = Decimal(no, "vRetIRRF");
  f.vRetCSLL = Decimal(no, "vRetCSLL");
  // These three are withholdings by definition and enter the federal sum without a further test.
  // They stand outside the piscofins block, since a DPS may state them without that group; an
  // absent one counts as 0.
  v.ValorIr = f.vRetIRRF;
  v.ValorCsll = f.vRetCSLL;
  v.ValorInss = f.vRetCP;
}

// The approximate tax burden comes as amounts, as percentages, as an indicator or as the single
// percentage of the Simples Nacional. It is informative: none of it enters the base, net or total
// worked out by LerInfNFSe.
void TNFSeR_PadraoNacional::LerTotTrib(const TZUReXmlNode* no) {
  if (!no) return;
  TtotTrib& t = NFSe->Servico.Valores.totTrib;
  if (const TZUReXmlNode* g = Filho(no, "vTotTrib")) {
    t.vTotTribFed = Decimal(g, "vTotTribFed");
    t.vTotTribEst = Decimal(g, "vTotTribEst");
    t.vTotTribMun = Decimal(g, "vTotTribMun");
  }
  if (const TZUReXmlNode* g = Filho(no, "pTotTrib")) {
    t.pTotTribFed = Decimal(g, "pTotTribFed");
    t.pTotTribEst = Decimal(g, "pTotTribEst");
    t.pTotTribMun = Decimal(g, "pTotTribMun");
  }
  t.indTotTrib = Codigo(no, "indTotTrib", StrToIndTotTrib);
  t.pTotTribSN = Decimal(no, "pTotTribSN");
}

}  // namespace tarvo::nfse
