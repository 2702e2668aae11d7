/*
 * Builds the IBS and CBS groups as node trees, each method returning a new element that the caller
 * owns until it is appended to a parent. The three shares go through GerarParcela, which decides
 * which optional subgroups appear and calls their methods. The order of the Anexar calls is the
 * order of the children in the XML, so moving a call changes the document. The writer and the
 * layout table are held by reference and must outlive this object.
 */
#include "dfe/xml/EscritaReformaTributaria.h"

#include "dfe/enums/ZUReTipoCampo.h"

namespace tarvo {

namespace {
using enum TZUReTipoCampo;
}

// One body serves the three share types, which need only have gDif, gDevTrib and gRed under the
// same names. Tags, IDs and the share's own rate and value come as arguments because their names
// differ from type to type.
template <class TParcela>
TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarParcela(
    const char* Grupo, const TParcela& p, bool ComReducao, const char* TagAliquota, const char* IdAliquota,
    const char* DescricaoAliquota, double Aliquota, const char* TagValor, const char* IdValor,
    const char* DescricaoValor, double Valor) {
  TNoXml no = FWriter.CreateElement(Grupo);
  TZUReXmlNode& e = *no;
  Anexar(e, FWriter.AddNode(tcDe4, IdAliquota, TagAliquota, 1, 7, 1, Aliquota, DescricaoAliquota));
  // The rate alone decides here: with pDif at 0, gDif is left out whatever vDif holds. For
  // gDevTrib, its single value decides.
  if (p.gDif.pDif > 0) Anexar(e, GerarGDif(p.gDif));
  if (p.gDevTrib.vDevTrib > 0) Anexar(e, GerarGDevTrib(p.gDevTrib));
  // ComReducao brings the group in even with both rates at zero; without it, one positive rate is
  // enough.
  if (p.gRed.pRedAliq > 0 || p.gRed.pAliqEfet > 0 || ComReducao) Anexar(e, GerarGRed(p.gRed));
  // Settled at compile time: a share type without the gALCZFMCBS member drops this block, so the
  // template still compiles for it.
  if constexpr (requires { p.gALCZFMCBS; }) {
    const TgALCZFMCBS& zfm = p.gALCZFMCBS;
    // A nonzero type is enough to write the group even when its rate and value are zero, and
    // either amount is enough when the type is 0.
    if (zfm.tpALCZFMCBS != 0 || zfm.pAliqEfetRegCBS > 0 || zfm.vTribRegCBS > 0) Anexar(e, GerarGALCZFMCBS(zfm));
  }
  // The share's value closes the group, after every optional subgroup.
  Anexar(e, FWriter.AddNode(tcDe2, IdValor, TagValor, 1, 15, 1, Valor, DescricaoValor));
  return no;
}

TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGIBSUF(const TgIBSUF& g, bool ComReducao) {
  return GerarParcela("gIBSUF", g, ComReducao, "pIBSUF", FLeiaute.IdAliquotaIBS,
                      "Alíquota do IBS de competência das UF", g.pIBSUF, "vIBSUF", FLeiaute.IdValorIBS,
                      "Valor do IBS de competência da UF", g.vIBSUF);
}

// The municipal share uses the same two layout IDs as the state one, so an alert tells them apart
// by tag and description, not by ID.
TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGIBSMun(const TgIBSMun& g, bool ComReducao) {
  return GerarParcela("gIBSMun", g, ComReducao, "pIBSMun", FLeiaute.IdAliquotaIBS,
                      "Alíquota do IBS de competência do Município", g.pIBSMun, "vIBSMun", FLeiaute.IdValorIBS,
                      "Valor do IBS de competência do Município", g.vIBSMun);
}

TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGCBS(const TgCBS& g, bool ComReducao) {
  return GerarParcela("gCBS", g, ComReducao, "pCBS", FLeiaute.IdAliquotaCBS, "Alíquota da CBS", g.pCBS, "vCBS",
                      FLeiaute.IdValorCBS, "Valor da CBS", g.vCBS);
}

// The NF-e's form names the case and the item's Suframa process; the CT-e's has neither.
TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGALCZFMCBS(const TgALCZFMCBS& g) {
  TNoXml no = FWriter.CreateElement("gALCZFMCBS");
  TZUReXmlNode& e = *no;
  // A type of 0 stands for the form without these two fields, leaving just the rate and the value.
  // The process number therefore goes out only together with a type, and one filled in beside a
  // type of 0 is not written.
  if (g.tpALCZFMCBS != 0) {
    Anexar(e, FWriter.AddNode(tcInt, "UB66b", "tpALCZFMCBS", 1, 1, 1, g.tpALCZFMCBS,
                              "Tipo de operação com CBS zero na ALC/ZFM"));
    Anexar(e, FWriter.AddNode(tcStr, "UB66c", "nProcSuframa", 8, 12, 0, g.nProcSuframa,
                              "Número do processo Suframa do item"));
  }
  Anexar(e, FWriter.AddNode(tcDe4, "UB66d", "pAliqEfetRegCBS", 1, 7, 1, g.pAliqEfetRegCBS,
                            "Alíquota efetiva de referência da CBS fora da área incentivada"));
  Anexar(e, FWriter.AddNode(tcDe2, "UB66e", "vTribRegCBS", 1, 15, 1, g.vTribRegCBS,
                            "Valor da CBS calculada fora da área incentivada"));
  return no;
}

// Has no test of its own: GerarParcela checks the rate first, and a direct caller gets the element
// even for a zeroed record. The same holds for GerarGDevTrib and GerarGRed.
TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGDif(const TgDif& g) {
  TNoXml no = FWriter.CreateElement("gDif");
  Anexar(*no, FWriter.AddNode(tcDe4, FLeiaute.IdPDif, "pDif", 1, 7, 1, g.pDif, FLeiaute.DescricaoPDif));
  Anexar(*no, FWriter.AddNode(tcDe2, FLeiaute.IdVDif, "vDif", 1, 15, 1, g.vDif, "Valor do Diferimento"));
  return no;
}

TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGDevTrib(const TgDevTrib& g) {
  TNoXml no = FWriter.CreateElement("gDevTrib");
  Anexar(*no, FWriter.AddNode(tcDe2, FLeiaute.IdVDevTrib, "vDevTrib", 1, 15, 1, g.vDevTrib,
                              "Valor do tributo devolvido"));
  return no;
}

TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGRed(const TgRed& g) {
  TNoXml no = FWriter.CreateElement("gRed");
  Anexar(*no, FWriter.AddNode(tcDe4, FLeiaute.IdPRedAliq, "pRedAliq", 1, 7, 1, g.pRedAliq,
                              "Percentual da redução de alíquota"));
  Anexar(*no, FWriter.AddNode(tcDe4, FLeiaute.IdPAliqEfet, "pAliqEfet", 1, 7, 1, g.pAliqEfet,
                              "Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo"));
  return no;
}

// The group is a code, a classification and three pairs of rate and value, for state, municipality
// and CBS in that order. CSTReg comes apart from the record because the caller chooses which code
// is written.
TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGTribRegular(const TgTribRegular& g,
                                                                               const std::string& CSTReg) {
  TNoXml no = FWriter.CreateElement("gTribRegular");
  TZUReXmlNode& e = *no;
  // The two lambdas fix the format of each kind of field, tcDe4 with a limit of 7 for rates and
  // tcDe2 with 15 for values, so the calls below differ only in ID, tag and amount.
  auto aliquota = [&](const char* id, const char* tag, double v) {
    Anexar(e, FWriter.AddNode(tcDe4, id, tag, 1, 7, 1, v, "Valor da alíquota"));
  };
  auto valor = [&](const char* id, const char* tag, double v) {
    Anexar(e, FWriter.AddNode(tcDe2, id, tag, 1, 15, 1, v, "Valor do Tributo"));
  };
  Anexar(e, FWriter.AddNode(tcStr, "#56", "CSTReg", 3, 3, 1, CSTReg, "Código da situação tributária"));
  Anexar(e, FWriter.AddNode(tcStr, "#57", "cClassTribReg", 6, 6, 1, g.cClassTribReg,
                            "Código de Classificação Tributária do IBS e CBS"));
  aliquota("#58", "pAliqEfetRegIBSUF", g.pAliqEfetRegIBSUF);
  valor("#59", "vTribRegIBSUF", g.vTribRegIBSUF);
  aliquota("#60", "pAliqEfetRegIBSMun", g.pAliqEfetRegIBSMun);
  valor("#61", "vTribRegIBSMun", g.vTribRegIBSMun);
  aliquota("#62", "pAliqEfetRegCBS", g.pAliqEfetRegCBS);
  valor("#63", "vTribRegCBS", g.vTribRegCBS);
  return no;
}

TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGTribCompraGov(const TgTribCompraGov& g) {
  TNoXml no = FWriter.CreateElement("gTribCompraGov");
  TZUReXmlNode& e = *no;
  auto campo = [&](TZUReTipoCampo tipo, const char* tag, double v, const char* descricao) {
    // The type also picks the size limit: pAliqIBSUF, passed as tcDe4, gets 7, while vTribIBSUF,
    // passed as tcDe2, gets 15. A field of another type would fall under 15 as well.
    Anexar(e, FWriter.AddNode(tipo, "#1", tag, 1, tipo == tcDe4 ? 7 : 15, 1, v, descricao));
  };
  campo(tcDe4, "pAliqIBSUF", g.pAliqIBSUF, "Aliquota do IBS UF");
  campo(tcDe2, "vTribIBSUF", g.vTribIBSUF, "Valor da Tributação do IBS UF");
  campo(tcDe4, "pAliqIBSMun", g.pAliqIBSMun, "Aliquota do IBS Municipal");
  campo(tcDe2, "vTribIBSMun", g.vTribIBSMun, "Valor da Tributação do IBS Municipal");
  campo(tcDe4, "pAliqCBS", g.pAliqCBS, "Aliquota do CBS");
  campo(tcDe2, "vTribCBS", g.vTribCBS, "Valor da Tributação do CBS");
  return no;
}

// Makes the element without looking at the amounts, so whether a document carries this group is
// for the caller to decide.
TEscritaReformaTributaria::TNoXml TEscritaReformaTributaria::GerarGEstornoCred(const TgEstornoCred& g) {
  TNoXml no = FWriter.CreateElement("gEstornoCred");
  Anexar(*no, FWriter.AddNode(tcDe2, "#1", "vIBSEstCred", 1, 15, 1, g.vIBSEstCred, "Valor do IBS a ser estornado"));
  Anexar(*no, FWriter.AddNode(tcDe2, "#1", "vCBSEstCred", 1, 15, 1, g.vCBSEstCred, "Valor do CBS a ser estornado"));
  return no;
}

}  // namespace tarvo
