// Content of the normal CT-e and of the CT-e OS (infCTeNorm); the modal groups have their own file.

#include "cte/model/CTeXmlWriter.h"

#include "cte/model/CTeXmlEscrita.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo::cte {

using escrita::Data;

namespace {

using T = TZUReTipoCampo;
using TNoXml = TCTeXmlWriter::TNoXml;
using TNosXml = TCTeXmlWriter::TNosXml;

}  // namespace

// Builds the group by appending children in the order the calls run, so moving a call moves the
// element in the XML. The document model and the layout version (APartirDe300) together choose the
// set of children. Some builders, such as GerarInfDoc and GerarInfServVinc, return null when they
// have nothing to write, and the list builders return an empty vector; both results go straight to
// Anexar.
TNoXml TCTeXmlWriter::GerarInfCTeNorm() {
  const TcteTipoCTe tipo = FCTe->ide.tpCTe;
  // Any type other than normal or substitute gets null, so no infCTeNorm element is created for
  // it.
  if (tipo != TcteTipoCTe::tcNormal && tipo != TcteTipoCTe::tcSubstituto) return nullptr;
  const TInfCTeNorm& n = FCTe->infCTeNorm;
  const bool os = ModeloDF == TModeloCTe::moCTeOS;
  const TcteTipoServico tpServ = FCTe->ide.tpServ;
  TNoXml no = CreateElement("infCTeNorm");
  TZUReXmlNode& e = *no;
  // A CT-e OS describes a service, its referenced documents and its insurance only from layout
  // 3.00 on. An OS on an earlier layout takes the else branch and is written with infCarga, infDoc
  // and docAnt like the other models.
  if (os && APartirDe300()) {
    Anexar(e, GerarInfServico());
    Anexar(e, GerarInfDocRef());
    Anexar(e, GerarSeg());
  } else {
    Anexar(e, GerarInfCarga(n.infCarga));
    // These two service types never get infDoc, even when the model's document lists are filled.
    if (tpServ != TcteTipoServico::tsIntermediario && tpServ != TcteTipoServico::tsMultimodal)
      Anexar(e, GerarInfDoc());
    // The count is tested here because GerarDocAnt creates its element unconditionally; without
    // the test an empty docAnt would be written.
    if (n.docAnt.emiDocAnt.Count() > 0) Anexar(e, GerarDocAnt());
    // Insurance belongs to this branch only before 3.00. From 3.00 on, seg is written just for the
    // OS, in the branch above.
    if (!APartirDe300()) Anexar(e, GerarSeg());
  }
  // The CT-e OS carries a modal group only for road transport other than of valuables.
  if (!os || (FCTe->ide.modal == TModal::mdRodoviario && tpServ != TcteTipoServico::tsTranspValores))
    Anexar(e, GerarInfModal());
  // The tail of the group differs by model in order as well as content: here cobr precedes
  // infCteSub, while the OS branch writes infCteSub first and cobr after it.
  if (!os) {
    if (!APartirDe300()) Anexar(e, GerarPeri(n.peri));
    Anexar(e, GerarVeicNovos());
    Anexar(e, GerarCobr(n.cobr));
    Anexar(e, GerarInfCteSub(n.infCteSub));
    if (APartirDe300()) {
      // GerarInfGlobalizado has no test of its own, so a blank observation must be stopped here.
      // Trim makes a text of spaces alone count as blank.
      if (!Trim(n.infGlobalizado.xObs).empty()) Anexar(e, GerarInfGlobalizado());
      Anexar(e, GerarInfServVinc());
    }
  } else {
    Anexar(e, GerarInfCteSub(n.infCteSub));
    if (tpServ == TcteTipoServico::tsTranspValores) {
      // The key is reduced to its digits once, and the same cleaned value is both written and
      // validated, so a key typed with separators is judged by what reaches the XML.
      const std::string chave = OnlyNumbers(n.refCTeCanc);
      Anexar(e, AddNode(T::tcEsp, "#133", "refCTeCanc", 44, 44, 0, chave, "Chave do DFe"));
      // The key is optional, so an empty one raises no alert here. An invalid one has already been
      // appended and is only reported.
      if (!chave.empty() && !ValidarChave(chave)) wAlerta("#133", "refCTeCanc", "Chave do DFe", MsgConteudoInvalido);
    }
    Anexar(e, GerarCobr(n.cobr));
    Anexar(e, GerarInfGTVe());
  }
  return no;
}

// Writes the cargo totals with one infQ per measured quantity. The infQ elements sit between
// xOutCat and vCargaAverb, so the loop has to stay between those two calls.
TNoXml TCTeXmlWriter::GerarInfCarga(const TInfCarga& InfCarga) {
  TNoXml no = CreateElement("infCarga");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNode(T::tcDe2, "#254", "vCarga", 1, 15, 1, InfCarga.vCarga, "Valor total da mercadoria"));
  Anexar(e, AddNode(T::tcStr, "#255", "proPred", 1, 60, 1, InfCarga.proPred, "Produto predominante"));
  Anexar(e, AddNode(T::tcStr, "#256", "xOutCat", 1, 30, 0, InfCarga.xOutCat, "Outras características da carga"));
  for (int i = 0; i < InfCarga.infQ.Count(); ++i) {
    const TInfQCollectionItem& q = *InfCarga.infQ.Items(i);
    TNoXml infQ = CreateElement("infQ");
    Anexar(*infQ, AddNode(T::tcStr, "#258", "cUnid", 2, 2, 1, UnidMedToStr(q.cUnid), "Código da unidade de medida"));
    Anexar(*infQ, AddNode(T::tcStr, "#259", "tpMed", 1, 20, 1, q.tpMed, "Tipo da Medida"));
    Anexar(*infQ, AddNode(T::tcDe4, "#260", "qCarga", 1, 15, 1, q.qCarga, "Quantidade"));
    Anexar(e, std::move(infQ));
  }
  // The limit is looked at after the loop, which does not stop at 990: with 1000 quantities, 1000
  // infQ elements are in the XML. The other list builders work the same way.
  AlertaLimite(InfCarga.infQ.Count(), 990, "#257", "infQ", "Informações de quantidades da Carga");
  if (APartirDe300())
    Anexar(e, AddNode(T::tcDe2, "#250", "vCargaAverb", 1, 15, 0, InfCarga.vCargaAverb, "Valor total da mercadoria"));
  return no;
}

// Gathers the documents carried, in the fixed order infNF, infNFe, infOutros, infDCe. The first
// three come from builders that return one node per item; infDCe is built in place because it
// holds nothing but a key.
TNoXml TCTeXmlWriter::GerarInfDoc() {
  const TInfDoc& d = FCTe->infCTeNorm.infDoc;
  // Null is returned only when all four lists are empty, which keeps an empty infDoc out of the
  // XML. A new document list must be added to this test, or a CT-e holding only that kind would
  // lose the group.
  if (d.infNF.Count() == 0 && d.infNFe.Count() == 0 && d.infOutros.Count() == 0 && d.infDCe.Count() == 0)
    return nullptr;
  TNoXml no = CreateElement("infDoc");
  TZUReXmlNode& e = *no;
  Anexar(e, GerarInfNF());
  Anexar(e, GerarInfNFe(d.infNFe));
  Anexar(e, GerarInfOutros());
  for (int i = 0; i < d.infDCe.Count(); ++i) {
    TNoXml dce = CreateElement("infDCe");
    Anexar(*dce, GerarChave("#298", "chave", d.infDCe.Items(i)->chave, "Chave de acesso das NF-e referenciadas"));
    Anexar(e, std::move(dce));
  }
  // Each list is measured by itself, not the sum: 600 infNF and 600 infDCe together stay within
  // the limit of 990.
  AlertaLimite(d.infDCe.Count(), 990, "#297", "infDCe", "Informações da Nota Fiscal Eletrônica");
  return no;
}

// Shared by infNF and infNFe; the caller passes its own field ID so that an alert points to the
// right group. The element is appended before the check, so a PIN that fails validation is still
// written.
void TCTeXmlWriter::AnexarPIN(TZUReXmlNode& Grupo, const std::string& ID, const std::string& PIN) {
  Anexar(Grupo, AddNode(T::tcStr, ID, "PIN", 2, 9, 0, PIN, "Inscrição na SUFRAMA"));
  // The check runs only when the ValidarInscricoes option is on, and a blank PIN is skipped
  // because the field is optional.
  if (Opcoes().ValidarInscricoes && !Trim(PIN).empty() && !ValidarSUFRAMA(PIN))
    wAlerta(ID, "PIN", "Inscrição na SUFRAMA", MsgConteudoInvalido);
}

// Returns one node per paper invoice, in list order; an empty list gives an empty vector and so no
// element. Each node is filled through the reference e and then moved into the vector, so new
// fields must be appended before that move.
TNosXml TCTeXmlWriter::GerarInfNF() {
  const TInfNFCollection& lista = FCTe->infCTeNorm.infDoc.infNF;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TInfNFCollectionItem& nf = *lista.Items(i);
    TNoXml no = CreateElement("infNF");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#263", "nRoma", 1, 20, 0, nf.nRoma, "Numero do Romaneio"));
    Anexar(e, AddNode(T::tcStr, "#264", "nPed", 1, 20, 0, nf.nPed, "Numero do Pedido"));
    Anexar(e, AddNode(T::tcStr, "#265", "mod", 2, 2, 1, ModeloNFToStr(nf.modelo), "Modelo do Documento Fiscal"));
    Anexar(e, AddNode(T::tcStr, "#266", "serie", 1, 3, 1, nf.serie, "Série do Documento Fiscal"));
    // Only the digits of the number are written, so 12.345 becomes 12345.
    Anexar(e, AddNode(T::tcEsp, "#267", "nDoc", 1, 20, 1, OnlyNumbers(nf.nDoc), "Número da Nota Fiscal"));
    Anexar(e, AddNode(T::tcDat, "#268", "dEmi", 10, 10, 1, Data(nf.dEmi), "Data de emissão"));
    Anexar(e, AddNode(T::tcDe2, "#269", "vBC", 1, 15, 1, nf.vBC, "Valor da BC do ICMS"));
    Anexar(e, AddNode(T::tcDe2, "#270", "vICMS", 1, 15, 1, nf.vICMS, "Valor do ICMS"));
    Anexar(e, AddNode(T::tcDe2, "#271", "vBCST", 1, 15, 1, nf.vBCST, "Valor da BC do ICMS ST"));
    Anexar(e, AddNode(T::tcDe2, "#272", "vST", 1, 15, 1, nf.vST, "Valor do ICMS Substituição Tributária"));
    Anexar(e, AddNode(T::tcDe2, "#273", "vProd", 1, 15, 1, nf.vProd, "Valor Total Bruto dos Produtos ou Serviços"));
    Anexar(e, AddNode(T::tcDe2, "#274", "vNF", 1, 15, 1, nf.vNF, "Valor Total do DF-e"));
    Anexar(e, AddNode(T::tcInt, "#275", "nCFOP", 4, 4, 1, nf.nCFOP, "CFOP"));
    Anexar(e, AddNode(T::tcDe3, "#276", "nPeso", 1, 15, 0, nf.nPeso, "Peso"));
    AnexarPIN(e, "#277", nf.PIN);
    Anexar(e, AddNode(T::tcDat, "#278", "dPrev", 10, 10, 0, Data(nf.dPrev), "Data prevista de entrega"));
    // The unit builders return vectors, so an invoice can carry several cargo units followed by
    // several transport units, or none of either.
    Anexar(e, GerarInfUnidCarga(nf.infUnidCarga));
    Anexar(e, GerarInfUnidTransp(nf.infUnidTransp));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 990, "#262", "infNF", "Informações da Nota Fiscal");
  return nos;
}

// The list is a parameter instead of being read from FCTe as in GerarInfNF, so the method is not
// tied to the infDoc of the normal group. Only the tag of the key depends on the model; the
// remaining fields are the same for all.
TNosXml TCTeXmlWriter::GerarInfNFe(const TInfNFeCollection& Lista) {
  // The simplified CT-e names the key as the NF-e layout does.
  const char* tagChave = ModeloDF == TModeloCTe::moCTeSimp ? "chNFe" : "chave";
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TInfNFeCollectionItem& nfe = *Lista.Items(i);
    TNoXml no = CreateElement("infNFe");
    TZUReXmlNode& e = *no;
    Anexar(e, GerarChave("#298", tagChave, nfe.chave, "Chave de acesso das NF-e referenciadas"));
    AnexarPIN(e, "#299", nfe.PIN);
    Anexar(e, AddNode(T::tcDat, "#300", "dPrev", 10, 10, 0, Data(nfe.dPrev), "Data prevista de entrega"));
    Anexar(e, GerarInfUnidCarga(nfe.infUnidCarga));
    Anexar(e, GerarInfUnidTransp(nfe.infUnidTransp));
    nos.push_back(std::move(no));
  }
  AlertaLimite(Lista.Count(), 990, "#297", "infNFe", "Informações da Nota Fiscal Eletrônica");
  return nos;
}

// Covers documents that are neither invoices nor NF-e. Only tpDoc is marked as required;
// description, number, dates and value are optional.
TNosXml TCTeXmlWriter::GerarInfOutros() {
  const TInfOutrosCollection& lista = FCTe->infCTeNorm.infDoc.infOutros;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TInfOutrosCollectionItem& o = *lista.Items(i);
    TNoXml no = CreateElement("infOutros");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#320", "tpDoc", 2, 2, 1, TpDocumentoToStr(o.tpDoc), "Tipo de documento originário"));
    Anexar(e, AddNode(T::tcStr, "#321", "descOutros", 1, 100, 0, o.descOutros, "Descrição"));
    Anexar(e, AddNode(T::tcStr, "#322", "nDoc", 1, 20, 0, o.nDoc, "Número do documento"));
    Anexar(e, AddNode(T::tcDat, "#323", "dEmi", 10, 10, 0, Data(o.dEmi), "Data de emissão"));
    Anexar(e, AddNode(T::tcDe2, "#324", "vDocFisc", 1, 15, 0, o.vDocFisc, "Valor do documento"));
    Anexar(e, AddNode(T::tcDat, "#325", "dPrev", 10, 10, 0, Data(o.dPrev), "Data prevista de entrega"));
    Anexar(e, GerarInfUnidCarga(o.infUnidCarga));
    Anexar(e, GerarInfUnidTransp(o.infUnidTransp));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 990, "#319", "infOutros", "informações dos demais documentos");
  return nos;
}

// Seals of cargo units and of transport units have the same content, so the caller supplies the
// element name and the field ID. There is one group element per seal, not one group holding them
// all.
TNosXml TCTeXmlWriter::GerarLacres(const std::string& Grupo, const std::string& ID, const TLacreCollection& Lacres) {
  TNosXml nos;
  for (int i = 0; i < Lacres.Count(); ++i) {
    TNoXml no = CreateElement(Grupo);
    Anexar(*no, AddNode(T::tcStr, ID, "nLacre", 1, 20, 1, Lacres.Items(i)->nLacre, "Número dos Lacres"));
    nos.push_back(std::move(no));
  }
  return nos;
}

// Used at two levels: directly under a document, and inside a transport unit through
// GerarInfUnidTransp. A change here therefore shows in both places.
TNosXml TCTeXmlWriter::GerarInfUnidCarga(const TinfUnidCargaCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TinfUnidCargaCollectionItem& u = *Lista.Items(i);
    TNoXml no = CreateElement("infUnidCarga");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#292", "tpUnidCarga", 1, 1, 1, UnidCargaToStr(u.tpUnidCarga),
                      "Tipo de Unidade de Carga"));
    Anexar(e, AddNode(T::tcStr, "#293", "idUnidCarga", 1, 20, 1, u.idUnidCarga, "Identificação da Unidade de Carga"));
    Anexar(e, GerarLacres("lacUnidCarga", "#295", u.lacUnidCarga));
    // The field type comes from TipoCampoQtdRat instead of being fixed here; GerarInfUnidTransp
    // asks the same method, which keeps both qtdRat fields in one format.
    Anexar(e, AddNode(TipoCampoQtdRat(), "#296", "qtdRat", 1, 5, 0, u.qtdRat, "Quantidade Rateada"));
    nos.push_back(std::move(no));
  }
  return nos;
}

// A transport unit holds its own seals, then its cargo units, each with seals of its own, and last
// its apportioned quantity. Nesting ends there, since a cargo unit contains no further units.
TNosXml TCTeXmlWriter::GerarInfUnidTransp(const TinfUnidTranspCollection& Lista) {
  TNosXml nos;
  for (int i = 0; i < Lista.Count(); ++i) {
    const TinfUnidTranspCollectionItem& u = *Lista.Items(i);
    TNoXml no = CreateElement("infUnidTransp");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#280", "tpUnidTransp", 1, 1, 1, UnidTranspToStr(u.tpUnidTransp),
                      "Tipo de Unidade de Transporte"));
    Anexar(e, AddNode(T::tcStr, "#281", "idUnidTransp", 1, 20, 1, u.idUnidTransp,
                      "Identificação da Unidade de Transporte"));
    Anexar(e, GerarLacres("lacUnidTransp", "#283", u.lacUnidTransp));
    Anexar(e, GerarInfUnidCarga(u.infUnidCarga));
    Anexar(e, AddNode(TipoCampoQtdRat(), "#296", "qtdRat", 1, 5, 0, u.qtdRat, "Quantidade Rateada"));
    nos.push_back(std::move(no));
  }
  return nos;
}

// Builds three nested levels: issuer (emiDocAnt), document set (idDocAnt), then the single paper
// or electronic documents. Each node is completed before it is moved into its parent. The docAnt
// element is created even for an empty list, so the caller must test the count first.
TNoXml TCTeXmlWriter::GerarDocAnt() {
  const TEmiDocAntCollection& emissores = FCTe->infCTeNorm.docAnt.emiDocAnt;
  TNoXml no = CreateElement("docAnt");
  for (int i = 0; i < emissores.Count(); ++i) {
    const TEmiDocAntCollectionItem& emi = *emissores.Items(i);
    TNoXml emiNo = CreateElement("emiDocAnt");
    TZUReXmlNode& e = *emiNo;
    Anexar(e, AddNodeCNPJCPF("#346", "#347", emi.CNPJCPF, true, true));
    // The layout takes the registration and its state as a pair: an issuer without a
    // registration (a self-employed carrier) writes neither, one with it writes both.
    TNoXml ie = GerarCampoIE(emi.IE, emi.UF);
    // This has to be read before the move on the next line, because a moved-from pointer is null
    // and the state would then never be written.
    const bool comIE = ie != nullptr;
    Anexar(e, std::move(ie));
    if (comIE) {
      Anexar(e, AddNode(T::tcStr, "#349", "UF", 2, 2, 1, emi.UF, "Sigla da UF"));
      if (!ValidarUF(emi.UF)) wAlerta("#349", "UF", "Sigla da UF", MsgConteudoInvalido);
    }
    Anexar(e, AddNode(T::tcStr, "#350", "xNome", 2, 60, 1, emi.xNome, "Razão social ou Nome"));
    for (int j = 0; j < emi.idDocAnt.Count(); ++j) {
      const TIdDocAntCollectionItem& id = *emi.idDocAnt.Items(j);
      TNoXml idNo = CreateElement("idDocAnt");
      // Within one idDocAnt the paper documents all come before the electronic ones, whatever
      // order they were entered in the model.
      for (int k = 0; k < id.idDocAntPap.Count(); ++k) {
        const TIdDocAntPapCollectionItem& p = *id.idDocAntPap.Items(k);
        TNoXml pap = CreateElement("idDocAntPap");
        TZUReXmlNode& g = *pap;
        Anexar(g, AddNode(T::tcStr, "#353", "tpDoc", 2, 2, 1, TpDocAnteriorToStr(p.tpDoc), "Tipo do Documento Fiscal"));
        Anexar(g, AddNode(T::tcStr, "#354", "serie", 1, 3, 1, p.serie, "Série do Documento Fiscal"));
        Anexar(g, AddNode(T::tcStr, "#355", "subser", 1, 2, 0, p.subser, "Série do Documento Fiscal"));
        Anexar(g, AddNode(T::tcStr, "#356", "nDoc", 1, 30, 1, p.nDoc, "Numero do Documento Fiscal"));
        Anexar(g, AddNode(T::tcDat, "#357", "dEmi", 10, 10, 1, Data(p.dEmi), "Data de emissão"));
        Anexar(*idNo, std::move(pap));
      }
      AlertaLimite(id.idDocAntPap.Count(), 990, "#352", "idDocAntPap", "Documentos de transporte anterior de Papel");
      for (int k = 0; k < id.idDocAntEle.Count(); ++k) {
        const TIdDocAntEleCollectionItem& ele = *id.idDocAntEle.Items(k);
        TNoXml eleNo = CreateElement("idDocAntEle");
        // The key moved from chave to chCTe in layout 3.00; the model keeps both.
        Anexar(*eleNo, GerarChave("#359", APartirDe300() ? "chCTe" : "chave", APartirDe300() ? ele.chCTe : ele.chave,
                                  "Chave do DFe", "Chave de acesso do CT-e referenciado"));
        Anexar(*idNo, std::move(eleNo));
      }
      AlertaLimite(id.idDocAntEle.Count(), 990, "#358", "idDocAntEle",
                   "Documentos de transporte anterior eletrônicos");
      Anexar(e, std::move(idNo));
    }
    // The limit of 2 applies per issuer, not to the whole docAnt: three issuers with two sets each
    // are within it.
    AlertaLimite(emi.idDocAnt.Count(), 2, "#351", "idDocAnt", "Documentos de transporte anterior", "02");
    Anexar(*no, std::move(emiNo));
  }
  AlertaLimite(emissores.Count(), 990, "#345", "emiDocAnt", "Emissor do documento anterior");
  return no;
}

// Called for the OS from 3.00 on and for every model before 3.00, so the fields must suit both
// uses.
TNosXml TCTeXmlWriter::GerarSeg() {
  const TSegCollection& lista = FCTe->infCTeNorm.seg;
  const bool cte = ModeloDF == TModeloCTe::moCTe;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TSegCollectionItem& s = *lista.Items(i);
    TNoXml no = CreateElement("seg");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#361", "respSeg", 1, 1, 1, RspSeguroToStr(s.respSeg), "Responsável pelo Seguro"));
    Anexar(e, AddNode(T::tcStr, "#362", "xSeg", 1, 30, 0, s.xSeg, "Nome da Seguradora"));
    Anexar(e, AddNode(T::tcStr, "#363", "nApol", 1, 20, 0, s.nApol, "Número da Apólice"));
    // Only model moCTe carries these two fields. Since GerarInfCTeNorm asks for seg outside the OS
    // only before 3.00, they do not appear in a CT-e of layout 3.00 or later.
    if (cte) {
      Anexar(e, AddNode(T::tcStr, "#364", "nAver", 1, 20, 0, s.nAver, "Número da Averbação"));
      Anexar(e, AddNode(T::tcDe2, "#365", "vCarga", 1, 15, 0, s.vCarga,
                        "Valor da mercadoria para efeito de averbação"));
    }
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 990, "#360", "seg", "Informações de seguro da carga");
  return nos;
}

// Called for every model but the OS with no count test, because an empty list simply yields no
// nodes. All six fields are marked as required.
TNosXml TCTeXmlWriter::GerarVeicNovos() {
  const TVeicNovosCollection& lista = FCTe->infCTeNorm.veicNovos;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TVeicNovosCollectionItem& v = *lista.Items(i);
    TNoXml no = CreateElement("veicNovos");
    TZUReXmlNode& e = *no;
    Anexar(e, AddNode(T::tcStr, "#378", "chassi", 17, 17, 1, v.chassi, "Número do chassi"));
    Anexar(e, AddNode(T::tcStr, "#379", "cCor", 1, 4, 1, v.cCor, "Cor do Veículo"));
    Anexar(e, AddNode(T::tcStr, "#380", "xCor", 1, 40, 1, v.xCor, "Descrição da Cor"));
    Anexar(e, AddNode(T::tcStr, "#381", "cMod", 1, 6, 1, v.cMod, "Modelo do Veículo"));
    Anexar(e, AddNode(T::tcDe2, "#382", "vUnit", 1, 15, 1, v.vUnit, "Valor Unitário do Veículo"));
    Anexar(e, AddNode(T::tcDe2, "#383", "vFrete", 1, 15, 1, v.vFrete, "Frete Unitário"));
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 990, "#377", "veicNovos", "Veículos Novos");
  return nos;
}

// The caller guarantees only that xObs is not blank. A text of five characters passes that test
// and reaches AddNode, where the minimum length is 15.
TNoXml TCTeXmlWriter::GerarInfGlobalizado() {
  TNoXml no = CreateElement("infGlobalizado");
  Anexar(*no, AddNode(T::tcStr, "#387", "xObs", 15, 256, 1, FCTe->infCTeNorm.infGlobalizado.xObs,
                      "Observações Gerais"));
  return no;
}

// Unlike the builders that return a vector, this one wraps its items in a single parent, so it
// returns null for an empty list to avoid writing an empty infServVinc.
TNoXml TCTeXmlWriter::GerarInfServVinc() {
  const TInfCTeMultimodalCollection& lista = FCTe->infCTeNorm.infServVinc.infCTeMultimodal;
  if (lista.Count() == 0) return nullptr;
  TNoXml no = CreateElement("infServVinc");
  for (int i = 0; i < lista.Count(); ++i) {
    TNoXml m = CreateElement("infCTeMultimodal");
    Anexar(*m, AddNode(T::tcStr, "#390", "chCTeMultimodal", 44, 44, 1, lista.Items(i)->chCTeMultimodal,
                       "Chave do CT-e Multimodal"));
    Anexar(*no, std::move(m));
  }
  AlertaLimite(lista.Count(), 999, "#389", "infCTeMultimodal", "Informações do CT-e Multimodal");
  return no;
}

// The service group of the OS is always created, since its description is required; the quantity
// is the only part that may be left out.
TNoXml TCTeXmlWriter::GerarInfServico() {
  const TInfServico& s = FCTe->infCTeNorm.infServico;
  TNoXml no = CreateElement("infServico");
  Anexar(*no, AddNode(T::tcStr, "#133", "xDescServ", 1, 30, 1, s.xDescServ, "Descrição do Serviço"));
  // A default Currency is zero, so infQ is written only for a positive quantity: 0 leaves out the
  // whole infQ, not just its qCarga.
  if (s.qCarga > Currency()) {
    TNoXml q = CreateElement("infQ");
    Anexar(*q, AddNode(T::tcDe4, "#135", "qCarga", 1, 15, 1, s.qCarga, "Quantidade de Carga"));
    Anexar(*no, std::move(q));
  }
  return no;
}

TNosXml TCTeXmlWriter::GerarInfDocRef() {
  const TinfDocRefCollection& lista = FCTe->infCTeNorm.infDocRef;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TinfDocRefCollectionItem& d = *lista.Items(i);
    TNoXml no = CreateElement("infDocRef");
    TZUReXmlNode& e = *no;
    // A referenced document is identified either by its BP-e key or by number, series and date,
    // never both. When the model has both, the key wins and the other fields are not written.
    if (!d.chBPe.empty()) {
      Anexar(e, GerarChave("#137", "chBPe", d.chBPe, "Chave do BP-e"));
    } else {
      Anexar(e, AddNode(T::tcEsp, "#137", "nDoc", 1, 20, 1, OnlyNumbers(d.nDoc), "Número da Nota Fiscal"));
      Anexar(e, AddNode(T::tcStr, "#138", "serie", 1, 3, 0, d.serie, "Série do Documento Fiscal"));
      Anexar(e, AddNode(T::tcStr, "#139", "subserie", 1, 3, 0, d.subserie, "Série do Documento Fiscal"));
      Anexar(e, AddNode(T::tcDat, "#140", "dEmi", 10, 10, 1, Data(d.dEmi), "Data de emissão"));
      Anexar(e, AddNode(T::tcDe2, "#141", "vDoc", 1, 15, 0, d.vDoc, "Valor Total do DF-e"));
    }
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 990, "#136", "infDocRef", "Documentos referenciados");
  return nos;
}

// Writes one infGTVe per referenced GTV-e, each with its key followed by the value components.
// Only the OS branch of GerarInfCTeNorm calls it, as the last child of the group.
TNosXml TCTeXmlWriter::GerarInfGTVe() {
  const TinfGTVeCollection& lista = FCTe->infCTeNorm.infGTVe;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    const TinfGTVeCollectionItem& g = *lista.Items(i);
    TNoXml no = CreateElement("infGTVe");
    Anexar(*no, AddNode(T::tcStr, "#390", "chCTe", 44, 44, 1, g.chCTe, "Chave do DFe"));
    for (int j = 0; j < g.Comp.Count(); ++j) {
      const TinfGTVeCompCollectionItem& c = *g.Comp.Items(j);
      // Components of zero value are left out, while a negative one is still written because the
      // test is for equality. With values 10, 0 and 5, two Comp elements result.
      if (c.vComp == Currency()) continue;
      TNoXml comp = CreateElement("Comp");
      Anexar(*comp, AddNode(T::tcStr, "#212", "tpComp", 1, 1, 1, TpCompToStr(c.tpComp), "Tipo de Componente"));
      Anexar(*comp, AddNode(T::tcDe2, "#213", "vComp", 1, 15, 1, c.vComp, "Valor do Componente"));
      Anexar(*comp, AddNode(T::tcStr, "#213", "xComp", 1, 15, 0, c.xComp, "Descrição do Componente"));
      Anexar(*no, std::move(comp));
    }
    // The count is that of the model's list, so components skipped for a zero value are included
    // in it.
    AlertaLimite(g.Comp.Count(), 990, "#211", "Comp", "");
    nos.push_back(std::move(no));
  }
  AlertaLimite(lista.Count(), 999, "#", "infGTVe", "Informações do GTVe");
  return nos;
}

}  // namespace tarvo::cte
