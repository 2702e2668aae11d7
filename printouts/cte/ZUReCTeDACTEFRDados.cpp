// The loaders of the DACTE data sets: one CT-e, the events of a CT-e and an invalidation answer.

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cte/model/CTe.h"
#include "cte/model/ConversaoCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/cte/ZUReCTeDACTEFR.h"
#include "printouts/nfe/RAVuZEvFRClass.h"

namespace tarvo::printouts {

namespace {

// Appends one row and writes its fields, cutting texts to their field's size (in characters,
// never in the middle of one).
class TLinhaDACTE {
public:
  // Building the object is what adds the row, so a row exists even when no field is written
  // afterwards. The loaders use this for deliberate blank rows, and they test for "nothing to
  // print" before constructing one. The row object keeps only references to the set and to the
  // size table, so both must outlive it.
  TLinhaDACTE(TConjuntoDados& c, const std::map<std::string, std::size_t>& tamanhos) : C(c), Tamanhos(tamanhos) {
    C.Anexar();
  }
  // The size is looked up as "conjunto.campo" in lower case, so the case of the names used by the
  // loaders does not matter. A field without an entry, or with size 0, is written whole. With a
  // size of 60, a text of 75 characters keeps its first 60.
  TLinhaDACTE& T(const char* campo, const std::string& v) {
    auto it = Tamanhos.find(LowerCase(C.Nome()) + "." + LowerCase(campo));
    std::size_t n = it == Tamanhos.end() ? 0 : it->second;
    C.Definir(campo, n && Utf8Length(v) > n ? Utf8Substr(v, 0, n) : v);
    return *this;
  }
  TLinhaDACTE& F(const char* campo, double v) { C.Definir(campo, v); return *this; }
  TLinhaDACTE& F(const char* campo, const Currency& v) { C.Definir(campo, v.ToDouble()); return *this; }
  TLinhaDACTE& M(const char* campo, const Currency& v) { C.Definir(campo, v); return *this; }
  TLinhaDACTE& I(const char* campo, std::int64_t v) { C.Definir(campo, v); return *this; }
  // A zero date means "not informed" and leaves the field unwritten, so the report does not get
  // day zero of the calendar.
  TLinhaDACTE& D(const char* campo, TDateTime v) {
    if (v != 0) C.Definir(campo, v);
    return *this;
  }
  // Writes the value without the size cut of T. It serves the image bytes of the logo, which must
  // not be treated as UTF-8 text, and the long texts of the events.
  TLinhaDACTE& X(const char* campo, const std::string& v) { C.Definir(campo, v); return *this; }

private:
  TConjuntoDados& C;
  const std::map<std::string, std::size_t>& Tamanhos;
};

// The code is kept as a number, so its leading zeros are lost and must be put back before
// formatting: 1234567 becomes "01234567". Zero or a negative number gives an empty text.
std::string CepDACTE(int cep) { return cep > 0 ? FormatarCEP(IntToStrZero(cep, 8)) : std::string(); }
std::string Mun(const std::string& m) { return TRAVuZEvFRClass::TratarNomeMunicipio(m); }

// 999.999.999-99 for eleven letters or digits, 99.999.999/9999-99 for fourteen; the value
// unchanged otherwise.
std::string Documento(const std::string& v) {
  // Punctuation is dropped before the length is tested, so a value that arrives already formatted
  // is formatted again to the same pattern. The fallback returns the value as received,
  // punctuation included.
  std::string d = OnlyAlphaNum(v);
  return d.size() == 11 || d.size() == 14 ? FormatarCNPJouCPF(d) : v;
}

// Characters `de`..`de + n - 1` (counted from 1), empty when the text is shorter.
std::string Parte(const std::string& s, std::size_t de, std::size_t n) {
  // The length test keeps substr from throwing on a short key and also rules out a partial slice:
  // for de = 26 and n = 9 the text needs at least 34 characters. Because counting starts at 1, de
  // must never be 0.
  return s.size() >= de + n - 1 ? s.substr(de - 1, n) : std::string();
}

// A number of the document that must be whole ("123", not "12A"): its value, or the
// conversion's error naming the text.
std::int64_t Inteiro(const std::string& s) {
  // stoll stops at the first character it can't use, so "12A" yields 12 with usado = 2 against a
  // length of 3, and that mismatch is the error. Blank text would pass the length test (0 equals
  // 0), which is why ok starts as false for it. A number too large for 64 bits lands in the catch
  // and ends in the same error.
  std::string t = Trim(s);
  std::size_t usado = 0;
  std::int64_t v = 0;
  bool ok = !t.empty();
  try {
    if (ok) v = std::stoll(t, &usado);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || usado != t.size()) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

// Both the simplified CT-e and its substitute count. Loaders ask this to decide whether documents,
// components and totals come from the items (det) and total, or from infCTeNorm, imp and vPrest.
bool Simplificado(const cte::TCTe& c) {
  return c.ide.tpCTe == cte::TcteTipoCTe::tcCTeSimp || c.ide.tpCTe == cte::TcteTipoCTe::tcSubstCTeSimpl;
}

std::string TextoAmbiente(TZUReTipoAmbiente a) {
  return a == TZUReTipoAmbiente::taHomologacao ? "HOMOLOGAÇÃO - SEM VALOR FISCAL" : "PRODUÇÃO";
}

// The CT-e OS says so in its texts.
std::string Doc(const cte::TCTe& c) { return c.ide.modelo == 67 ? "CT-e OS" : "CT-e"; }

}  // namespace

std::string TZUReCTeDACTEFR::TrocarQuebras(const std::string& texto) const {
  // An empty break setting skips the replacement, as there would be nothing to search for. Trim
  // only decides whether the text is blank; a text with content keeps its outer spaces and breaks.
  std::string brk = CaractereQuebraDeLinha();
  std::string r = brk.empty() ? texto : StringReplace(texto, brk, "\r\n", true, true);
  return Trim(r).empty() ? std::string() : r;
}

// FCTe must be set before the first loader runs, since they read the CT-e through it, and the sets
// must be emptied first, since the loaders only append. The pointer is not owned, so the CT-e has
// to stay alive while it is in use. No loader reads a set that another one filled, so their order
// among themselves carries no dependency.
void TZUReCTeDACTEFR::CarregaDadosCTe(const cte::TCTe& ACTe) {
  FCTe = &ACTe;
  LimparDataSets();
  CarregaIdentificacao();
  CarregaTomador();
  CarregaEmitente();
  CarregaRemetente();
  CarregaDestinatario();
  CarregaExpedidor();
  CarregaRecebedor();
  CarregaDadosNotasFiscais();
  CarregaParametros();
  CarregaCalculoImposto();
  CarregaIBSCBS();
  CarregaVolumes();
  CarregaComponentesPrestacao();
  CarregaInformacoesAdicionais();
  CarregaSeguro();
  CarregaModalRodoviario();
  CarregaModalAereo();
  CarregaMultiModal();
  CarregaModalAquaviario();
  CarregaDocAnterior();
  CarregaAnuladoComplementado();
  CarregaProdutosPerigosos();
  CarregaVeiculosNovos();
  CarregaInfServico();
  CarregaInfTribFed();
  CarregaPercurso();
}

// ---------------------------------------------------------------------------------------------
// Identification, parties and print parameters.

void TZUReCTeDACTEFR::CarregaIdentificacao() {
  const cte::TCTe& c = *FCTe;
  const cte::TIde& ide = c.ide;
  TLinhaDACTE l(Conjunto("Identificacao"), FTamanhos);
  std::string id = OnlyNumbers(c.infCTe.Id);
  l.T("Id", id).T("Chave", FormatarChaveAcesso(id));
  l.T("CUF", std::to_string(ide.cUF)).T("CCT", std::to_string(ide.cCT)).T("CFOP", std::to_string(ide.CFOP));
  l.T("NatOp", ide.natOp);
  // The consultation address is printed when the service table has one for the state; a state
  // the table lacks leaves it blank rather than stopping the print.
  if (ZUReCTE()) {
    // Only the library's own exception is swallowed here; any other error still stops the load.
    try {
      l.T("URL", ZUReCTE()->GetURLConsulta(ide.cUF, ide.tpAmb, c.infCTe.versao));
    } catch (const EZUReDFeException&) {
    }
  }
  const char* forPag[] = {"Pago", "A Pagar", "Outros"};
  // The label is picked by the ordinal of the enum, so the order of the array must follow the
  // order of the enum's values. The same holds for the other label arrays of these loaders: a
  // value added to an enum needs its label at the same position.
  l.T("forPag", forPag[static_cast<int>(ide.forPag)]);
  bool globalizado = ide.indGlobalizado == TIndicador::tiSim;
  l.T("indGlobalizado", globalizado ? "Sim" : "Não");
  if (globalizado && !Trim(c.infCTeNorm.infGlobalizado.xObs).empty())
    l.T("ObsGlobalizado", c.infCTeNorm.infGlobalizado.xObs);
  l.T("Mod_", std::to_string(ide.modelo)).T("Serie", std::to_string(ide.serie));
  l.T("NCT", FormatarNumeroDocumentoFiscal(std::to_string(ide.nCT))).D("dhEmi", ide.dhEmi);
  // The empty entry at position 4 holds the place of a type without a label and keeps the
  // simplified types at positions 5 and 6. Removing it would shift them.
  static const char* const tipos[] = {"Normal", "Complemento", "Anulação", "Substituto", "",
                                      "CTe Simplificado", "CTe Simplificado - Substituto"};
  l.T("TpCT", tipos[static_cast<int>(ide.tpCTe)]);
  l.T("cMunEmi", std::to_string(ide.cMunEnv)).T("xMunEmi", ide.xMunEnv).T("UFEmi", ide.UFEnv);
  l.T("modal", ModalToStr(ide.modal));
  static const char* const servicos[] = {"Normal",           "Subcontratação",        "Redespacho",
                                         "Intermediário",    "Vinc. a Multimodal",    "Transporte de Pessoas",
                                         "Transporte de Valores", "Excesso de Bagagem", ""};
  l.T("tpServ", servicos[static_cast<int>(ide.tpServ)]);
  l.T("cMunIni", std::to_string(ide.cMunIni)).T("xMunIni", ide.xMunIni).T("UFIni", ide.UFIni);
  l.T("cMunFim", std::to_string(ide.cMunFim)).T("xMunFim", ide.xMunFim).T("UFFim", ide.UFFim);
  l.T("TpImp", ide.tpImp == TZUReTipoImpressao::tiRetrato ? "1" : "2");
  l.T("TpEmis", ide.tpEmis == TZUReTipoEmissao::teNormal ? "1" : "5").T("CDV", std::to_string(ide.cDV));
  l.T("TpAmb", ide.tpAmb == TZUReTipoAmbiente::taHomologacao ? "2" : "1");
  l.T("ProcEmi", ide.procEmi == TZUReProcessoEmissao::peAplicativoContribuinte ? "0" : "");
  l.T("VerProc", ide.verProc);
  static const char* const tomadores[] = {"Remetente", "Expedidor", "Recebedor", "Destinatário", ""};
  std::string toma = tomadores[static_cast<int>(ide.toma03.Toma)];
  // The toma4 group has the last word: when it says "others", the label found through toma03 is
  // replaced, because toma03 can only name one of the four parties.
  if (ide.toma4.toma == cte::TcteTomador::tmOutros) toma = "Outros";
  l.T("toma", toma).T("refCTE", ide.refCTe);
}

// Fills a single row with the texts that depend on the state of the CT-e and on the print
// settings: stub summary, warning message, logo and the box that shows either the protocol or the
// contingency data. The warning and the box are decided separately, each by its own chain of
// tests.
void TZUReCTeDACTEFR::CarregaParametros() {
  const cte::TCTe& c = *FCTe;
  const cte::TIde& ide = c.ide;
  const bool os = ide.modelo == 67;
  const int cStat = c.procCTe.cStat;
  TLinhaDACTE l(Conjunto("Parametros"), FTamanhos);
  if (ExibeResumoCanhoto) {
    std::string tomador;
    // The payer's name is taken from the first source that applies: the toma group for model 67,
    // then toma4 when it has a name, and last the party that toma03 points to. If none matches,
    // the name stays empty and the summary is still printed.
    if (os) tomador = c.toma.xNome;
    else if (!ide.toma4.xNome.empty()) tomador = ide.toma4.xNome;
    else {
      switch (ide.toma03.Toma) {
        case cte::TcteTomador::tmRemetente: tomador = c.rem.xNome; break;
        case cte::TcteTomador::tmExpedidor: tomador = c.exped.xNome; break;
        case cte::TcteTomador::tmRecebedor: tomador = c.receb.xNome; break;
        case cte::TcteTomador::tmDestinatario: tomador = c.dest.xNome; break;
        default: break;
      }
    }
    l.T("ResumoCanhoto", "EMIT: " + c.emit.xNome + " - EMISSÃO: " + FormatarData(ide.dhEmi) +
                             "  - TOMADOR: " + tomador + " - VALOR A RECEBER: R$ " +
                             FormatarNumeroBR(c.vPrest.vRec.ToDouble(), ",0.00"));
  }
  l.T("PrintCanhoto", std::to_string(static_cast<int>(PosCanhoto)));
  l.T("Versao", FormatarNumeroBR(c.infCTe.versao, "0.00"));

  std::string mensagem;
  // The first test that matches wins, so the order is the rule. A cancelled CT-e from the test
  // environment shows the test message, and one without a protocol shows "sem Autorização" even
  // when Cancelada is set. The contingency branch leaves the message empty on purpose: it stops a
  // contingency document, which may have no protocol yet, from reaching the "sem Autorização"
  // test.
  if (ide.tpAmb == TZUReTipoAmbiente::taHomologacao)
    mensagem = Doc(c) + " sem Valor Fiscal\r\nHOMOLOGAÇÃO";
  else if (ide.tpEmis == TZUReTipoEmissao::teContingencia || ide.tpEmis == TZUReTipoEmissao::teFSDA)
    mensagem.clear();
  else if (Protocolo.empty() && c.procCTe.nProt.empty())
    mensagem = Doc(c) + " sem Autorização\r\nde Uso da SEFAZ";
  else if (cStat == 101 || Cancelada)
    mensagem = Doc(c) + " Cancelado";
  l.T("Mensagem0", mensagem);

  if (!Logo().empty()) {
    l.T("Imagem", Logo());
    // Logo() may hold a file path or the image itself. The error_code form of the test returns
    // false instead of throwing when the text is no usable path, and the value then goes to the
    // other branch as image data.
    std::error_code ec;
    if (std::filesystem::is_regular_file(Logo(), ec)) {
      // Binary mode keeps the bytes as they are; text mode would alter line-ending bytes on
      // Windows and damage the image.
      std::ifstream f(Logo(), std::ios::binary);
      std::ostringstream ss;
      ss << f.rdbuf();
      l.X("LogoCarregado", ss.str());
    } else {
      l.X("LogoCarregado", Logo());
    }
  }
  l.T("Sistema", Sistema().empty() ? "Tarvo - Documentos Fiscais Eletrônicos" : Sistema());
  l.T("Usuario", Usuario()).T("Site", Site()).T("Email", Email());
  l.T("Desconto", ImprimeDescPorc ? "DESC %" : "V.DESC.");

  const std::string protocolo =
      c.procCTe.nProt + " " + (c.procCTe.dhRecbto != 0 ? FormatarDataHora(c.procCTe.dhRecbto) : std::string());
  l.T("ChaveAcesso_Descricao", "CHAVE DE ACESSO");
  // An issue type other than normal or SCAN counts as contingency only until the answer has status
  // 100, 101 or 110. A CT-e issued as teSVCRS with status 100 therefore takes the else branch and
  // is labelled like a normal one, while a teFSDA one with status 0 gets the contingency data.
  bool contingencia = ide.tpEmis != TZUReTipoEmissao::teNormal && ide.tpEmis != TZUReTipoEmissao::teSCAN &&
                      cStat != 100 && cStat != 101 && cStat != 110;
  if (contingencia) {
    // The key is generated for each contingency type and written to Contingencia_ID, although only
    // the teContingencia and teFSDA cases also print it as the box's value. Without the CT-e
    // component it is empty.
    std::string chave = ZUReCTE() ? ZUReCTE()->GerarChaveContingencia(c) : std::string();
    l.T("Contingencia_ID", chave);
    switch (ide.tpEmis) {
      case TZUReTipoEmissao::teContingencia:
      case TZUReTipoEmissao::teFSDA:
        l.T("Contingencia_Descricao", os ? "DADOS DO CT-E OS" : "DADOS DO CT-E");
        l.T("Contingencia_Valor", FormatarChaveAcesso(chave));
        break;
      case TZUReTipoEmissao::teDPEC:
        // The protocol of the CT-e itself comes first. Without it the box is labelled as an EPEC
        // registration, and its value is written only if the caller supplied one in Protocolo;
        // otherwise the label stands alone.
        if (!c.procCTe.nProt.empty()) {
          l.T("Contingencia_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO").T("Contingencia_Valor", protocolo);
        } else {
          l.T("Contingencia_Descricao", "NÚMERO DE REGISTRO EPEC");
          if (!Protocolo.empty()) l.T("Contingencia_Valor", Protocolo);
        }
        break;
      case TZUReTipoEmissao::teSVCRS:
      case TZUReTipoEmissao::teSVCSP:
        l.T("Contingencia_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO").T("Contingencia_Valor", protocolo);
        break;
      default: break;
    }
  } else {
    // The label and the value are chosen independently. For the label, cancellation outranks
    // denial: with Cancelada set, a status of 110 still gives the cancellation text.
    if (Cancelada || cStat == 101) l.T("Contingencia_Descricao", "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO");
    else if (cStat == 110) l.T("Contingencia_Descricao", "PROTOCOLO DE DENEGAÇÃO DE USO");
    else l.T("Contingencia_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO");
    // A Protocolo set by the caller overrides the one in the CT-e. Without either number the box
    // says the document is not authorised, except for teContingencia and teFSDA, which fall
    // through to the CT-e's own protocol text.
    if (!Protocolo.empty())
      l.T("Contingencia_Valor", Protocolo);
    else if (ide.tpEmis != TZUReTipoEmissao::teContingencia && ide.tpEmis != TZUReTipoEmissao::teFSDA &&
             c.procCTe.nProt.empty())
      l.T("Contingencia_Valor", Doc(c) + " sem Autorização de Uso da SEFAZ");
    else
      l.T("Contingencia_Valor", protocolo);
  }
}

void TZUReCTeDACTEFR::CarregaInformacoesAdicionais() {
  const cte::TCTe& c = *FCTe;
  TLinhaDACTE l(Conjunto("InformacoesAdicionais"), FTamanhos);
  std::string obs = c.Compl.xObs, aviso;
  // SCAN gets the contingency notice here, although CarregaParametros treats it like a normal
  // issue for the protocol box.
  switch (c.ide.tpEmis) {
    case TZUReTipoEmissao::teContingencia:
    case TZUReTipoEmissao::teFSDA:
    case TZUReTipoEmissao::teSCAN:
      aviso = "DACTE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS";
      break;
    case TZUReTipoEmissao::teDPEC:
      aviso = "DACTE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL";
      break;
    default: break;
  }
  // The notice is joined with the configured break character, not with CR LF, so that the
  // TrocarQuebras call below converts it together with the breaks already in the text. With ";" as
  // break, "Frágil" becomes "Frágil;DACTE EM..." and then two lines. An empty observation gets no
  // leading break.
  if (!aviso.empty()) obs += (obs.empty() ? "" : CaractereQuebraDeLinha()) + aviso;
  l.T("OBS", TrocarQuebras(obs));
  const auto& fluxo = c.Compl.fluxo;
  l.T("Fluxo_xOrig", fluxo.xOrig).T("Fluxo_xDest", fluxo.xDest).T("Fluxo_xRota", fluxo.xRota);
  const auto& e = c.Compl.Entrega;
  switch (e.TipoData) {
    case cte::TcteTipoDataPeriodo::tdNaData:
    case cte::TcteTipoDataPeriodo::tdAteData:
    case cte::TcteTipoDataPeriodo::tdApartirData: {
      // A date group read from a document says which of the three it is in its own tpPer.
      cte::TcteTipoDataPeriodo tipo = e.TipoData;
      // The group's own tpPer replaces TipoData only when it is one of the three date kinds; any
      // other value keeps TipoData. Either way tipo ends as one of the three, so the last branch
      // of the label below stands for tdApartirData alone.
      if (e.comData.tpPer == cte::TcteTipoDataPeriodo::tdAteData ||
          e.comData.tpPer == cte::TcteTipoDataPeriodo::tdApartirData ||
          e.comData.tpPer == cte::TcteTipoDataPeriodo::tdNaData)
        tipo = e.comData.tpPer;
      const char* per = tipo == cte::TcteTipoDataPeriodo::tdNaData    ? "NA DATA"
                        : tipo == cte::TcteTipoDataPeriodo::tdAteData ? "ATE A DATA"
                                                                 : "A PARTIR DE";
      l.T("Entrega_tpPer", per).T("Entrega_dProg", FormatarData(e.comData.dProg));
      break;
    }
    // A period fills Entrega_dIni and Entrega_dFim instead of Entrega_dProg. Delivery types
    // outside these cases write no delivery field at all.
    case cte::TcteTipoDataPeriodo::tdNoPeriodo:
      l.T("Entrega_tpPer", "NO PERIODO").T("Entrega_dIni", FormatarData(e.noPeriodo.dIni)).T("Entrega_dFim", FormatarData(e.noPeriodo.dFim));
      break;
    default: break;
  }
  l.T("infAdFisco", TrocarQuebras(c.imp.infAdFisco));
  if (c.Compl.ObsCont.Count() > 0) {
    std::string texto;
    for (int i = 0; i < c.Compl.ObsCont.Count(); ++i) {
      const auto& o = *c.Compl.ObsCont.Items(i);
      // Each entry becomes "field : text" followed by the break character, so the converted text
      // also ends with a line break.
      texto += o.xCampo + " : " + o.xTexto + CaractereQuebraDeLinha();
    }
    l.T("ObsCont", TrocarQuebras(texto));
  }
}

namespace {

// The fields every party data set has, from one party and its address.
template <class TParte>
void PreencherParte(TLinhaDACTE& l, const std::string& campoDoc, const TParte& p, const cte::TEndereco& e,
                    bool normalizar) {
  // Works for any party type with the members CNPJCPF, xNome, fone and IE, which is how the toma
  // and toma4 groups share it with the four parties. The name of the document field is a parameter
  // because the "Destinatario" set calls it "CNPJCPF" and the others "CNPJ". With normalizar the
  // city name passes through TratarNomeMunicipio; without it, it is printed as it came.
  l.T(campoDoc.c_str(), Documento(p.CNPJCPF)).T("XNome", p.xNome);
  l.T("XLgr", e.xLgr).T("Nro", e.nro).T("XCpl", e.xCpl).T("XBairro", e.xBairro).T("CMun", std::to_string(e.cMun));
  l.T("XMun", normalizar ? Mun(e.xMun) : e.xMun).T("UF", e.UF).T("CEP", CepDACTE(e.CEP));
  l.T("CPais", std::to_string(e.cPais)).T("XPais", e.xPais).T("Fone", FormatarFone(p.fone)).T("IE", p.IE);
}

}  // namespace

// Written out instead of using PreencherParte because the issuer's members differ: its document is
// CNPJ rather than CNPJCPF, and its phone belongs to the address.
void TZUReCTeDACTEFR::CarregaEmitente() {
  const auto& e = FCTe->emit;
  const auto& end = e.enderEmit;
  TLinhaDACTE l(Conjunto("Emitente"), FTamanhos);
  l.T("CNPJ", Documento(e.CNPJ)).T("XNome", e.xNome).T("XFant", e.xFant);
  l.T("XLgr", end.xLgr).T("Nro", end.nro).T("XCpl", end.xCpl).T("XBairro", end.xBairro);
  l.T("CMun", std::to_string(end.cMun)).T("XMun", Mun(end.xMun)).T("UF", end.UF).T("CEP", CepDACTE(end.CEP));
  l.T("Fone", FormatarFone(end.fone)).T("IE", e.IE);
}

void TZUReCTeDACTEFR::CarregaRemetente() {
  TLinhaDACTE l(Conjunto("Remetente"), FTamanhos);
  PreencherParte(l, "CNPJ", FCTe->rem, FCTe->rem.enderReme, true);
  l.T("XFant", FCTe->rem.xFant);
}

void TZUReCTeDACTEFR::CarregaDestinatario() {
  TLinhaDACTE l(Conjunto("Destinatario"), FTamanhos);
  PreencherParte(l, "CNPJCPF", FCTe->dest, FCTe->dest.enderDest, true);
  l.T("ISUF", FCTe->dest.ISUF);
}

void TZUReCTeDACTEFR::CarregaExpedidor() {
  TLinhaDACTE l(Conjunto("Expedidor"), FTamanhos);
  PreencherParte(l, "CNPJ", FCTe->exped, FCTe->exped.enderExped, true);
}

void TZUReCTeDACTEFR::CarregaRecebedor() {
  TLinhaDACTE l(Conjunto("Recebedor"), FTamanhos);
  PreencherParte(l, "CNPJ", FCTe->receb, FCTe->receb.enderReceb, true);
}

// Finds who pays for the service and copies that party into one row. A filled toma group settles
// it at once; otherwise toma03 names a role and the data is copied from the party in that role,
// and a toma4 group marked "others" is applied last.
void TZUReCTeDACTEFR::CarregaTomador() {
  const cte::TCTe& c = *FCTe;
  TLinhaDACTE l(Conjunto("Tomador"), FTamanhos);
  bool grupoToma = !c.toma.xNome.empty() &&
                   (c.ide.modelo == 57 || c.ide.modelo == 67 || c.ide.tpCTe == cte::TcteTipoCTe::tcCTeSimp);
  if (grupoToma) {
    PreencherParte(l, "CNPJ", c.toma, c.toma.enderToma, false);
    l.T("XFant", c.toma.xFant).T("Email", c.toma.email);
    return;
  }
  switch (c.ide.toma03.Toma) {
    case cte::TcteTomador::tmRemetente:
      PreencherParte(l, "CNPJ", c.rem, c.rem.enderReme, false);
      l.T("XFant", c.rem.xFant);
      break;
    case cte::TcteTomador::tmExpedidor: PreencherParte(l, "CNPJ", c.exped, c.exped.enderExped, false); break;
    case cte::TcteTomador::tmRecebedor: PreencherParte(l, "CNPJ", c.receb, c.receb.enderReceb, false); break;
    case cte::TcteTomador::tmDestinatario: PreencherParte(l, "CNPJ", c.dest, c.dest.enderDest, false); break;
    default: break;
  }
  // This runs after the switch and writes to the same row, so the document, name and address of
  // toma4 replace what a toma03 role had put there, and no second row appears.
  if (c.ide.toma4.toma == cte::TcteTomador::tmOutros)
    PreencherParte(l, "CNPJ", c.ide.toma4, c.ide.toma4.enderToma, false);
}

// ---------------------------------------------------------------------------------------------
// Documents, values, cargo and modals.

void TZUReCTeDACTEFR::CarregaDadosNotasFiscais() {
  const cte::TCTe& c = *FCTe;
  auto& conjunto = Conjunto("DadosNotasFiscais");
  const std::string& rem = c.rem.CNPJCPF;
  // The sender's characters in the CPF or CNPJ pattern, "_" where the value runs short.
  std::string s;
  {
    // Fewer than 12 characters select the CPF pattern. "12345678901" gives "123.456.789-01",
    // twelve characters give a CNPJ that ends in "-__", and an empty value gives "___.___.___-__".
    // Characters beyond the pattern are left out.
    const char* mascara = rem.size() < 12 ? "###.###.###-##" : "##.###.###/####-##";
    std::size_t i = 0;
    for (const char* m = mascara; *m; ++m) {
      if (*m != '#') s += *m;
      else s += i < rem.size() ? rem[i++] : '_';
    }
  }
  // A number that is not a whole number is printed as it stands rather than stopping the print.
  auto comZeros = [](const std::string& numero, std::size_t digitos) {
    try {
      return IntToStrZero(Inteiro(numero), digitos);
    } catch (const EConvertError&) {
      return numero;
    }
  };
  // Adds one row for an NF-e using nothing but its access key: characters 23 to 25 are the series
  // and 26 to 34 the number. A key too short for these slices leaves them empty, and the row is
  // still added with the key as it is.
  auto nfe = [&](const std::string& chave) {
    std::string numero = Parte(chave, 26, 9);
    TLinhaDACTE(conjunto, FTamanhos)
        .T("tpDoc", "NFe").T("CNPJCPF", s).T("Serie", Parte(chave, 23, 3)).T("ChaveAcesso", chave)
        .T("NotaFiscal", numero).T("TextoImpressao", "NF-e " + comZeros(numero, 9) + std::string(6, ' ') + chave);
  };
  // A regular CT-e lists its documents in a fixed order: paper invoices, NF-e, then other
  // documents. A simplified one has them under each delivery item and only as NF-e keys, so those
  // rows follow the order of the items.
  if (!Simplificado(c)) {
    const auto& docs = c.infCTeNorm.infDoc;
    for (int i = 0; i < docs.infNF.Count(); ++i) {
      const auto& nf = *docs.infNF.Items(i);
      std::string numero = comZeros(nf.nDoc, 20);
      TLinhaDACTE(conjunto, FTamanhos)
          .T("tpDoc", "NF").T("CNPJCPF", s).T("Serie", nf.serie).T("NotaFiscal", nf.nDoc)
          .T("TextoImpressao", "NF" + std::string(14, ' ') + s + std::string(30, ' ') + nf.serie + "  /  " + numero);
    }
    for (int i = 0; i < docs.infNFe.Count(); ++i) nfe(docs.infNFe.Items(i)->chave);
    for (int i = 0; i < docs.infOutros.Count(); ++i) {
      const auto& o = *docs.infOutros.Items(i);
      static const char* const rotulos[] = {"Declaração", "Dutoviário", "CF-e SAT", "NFC-e", "Outros"};
      // The range is tested here before indexing, so a type outside the list prints "Não
      // informado". The conversion to an unsigned type turns a negative value into a very large
      // one, which the same test catches.
      auto t = static_cast<std::size_t>(o.tpDoc);
      std::string rotulo = t < std::size(rotulos) ? rotulos[t] : "Não informado";
      std::size_t n = Utf8Length(rotulo);
      // The padding to 20 columns counts characters, not bytes, because accented letters take two
      // bytes in UTF-8. "Declaração" has 10 characters in 12 bytes and gets 10 spaces; counting
      // bytes would give it 8 and push the next column out of line.
      if (n < 20) rotulo += std::string(20 - n, ' ');
      TLinhaDACTE(conjunto, FTamanhos)
          .T("tpDoc", "Outros").T("CNPJCPF", rem)
          .T("TextoImpressao", rotulo + s + std::string(40, ' ') + o.nDoc);
    }
  } else {
    for (int i = 0; i < c.det.Count(); ++i) {
      const auto& d = *c.det.Items(i);
      for (int k = 0; k < d.infNFe.Count(); ++k) nfe(d.infNFe.Items(k)->chave);
    }
  }
  // For these two service types a CT-e without documents still gets one blank row, so the set is
  // not empty. For other types it stays empty.
  if (conjunto.Linhas() == 0 &&
      (c.ide.tpServ == cte::TcteTipoServico::tsIntermediario || c.ide.tpServ == cte::TcteTipoServico::tsMultimodal))
    TLinhaDACTE(conjunto, FTamanhos);
}

void TZUReCTeDACTEFR::CarregaDocAnterior() {
  const cte::TCTe& c = *FCTe;
  auto& conjunto = Conjunto("DocAnterior");
  static const char* const tipos[] = {"CTRC", "CTAC", "ACT", "NF 7", "NF 27", "CAN", "CTMC", "ATRE",
                                      "DTA",  "CAI",  "CCPI", "CA", "TIF",  "BL",  "OUTROS"};
  const auto& emissores = c.infCTeNorm.docAnt.emiDocAnt;
  for (int e = 0; e < emissores.Count(); ++e) {
    const auto& emi = *emissores.Items(e);
    for (int d = 0; d < emi.idDocAnt.Count(); ++d) {
      const auto& id = *emi.idDocAnt.Items(d);
      // Starts a row with the issuer's data, which is repeated for each of its documents.
      // Returning the builder by value adds no second row: only the constructor that takes the set
      // appends, and a copy refers to the same set.
      auto linha = [&] {
        TLinhaDACTE l(conjunto, FTamanhos);
        l.T("CNPJCPF", emi.CNPJCPF).T("IE", emi.IE).T("xNome", emi.xNome).T("UF", emi.UF);
        return l;
      };
      for (int p = 0; p < id.idDocAntPap.Count(); ++p) {
        const auto& pap = *id.idDocAntPap.Items(p);
        linha().T("Tipo", tipos[static_cast<int>(pap.tpDoc)]).T("Serie", pap.serie).T("nDoc", pap.nDoc).T("dEmi", FormatarData(pap.dEmi));
      }
      for (int k = 0; k < id.idDocAntEle.Count(); ++k) {
        const auto& ele = *id.idDocAntEle.Items(k);
        // The key sits in chCTe from layout 3.00 on and in chave before that; the other loaders of
        // version-dependent data test the version in the same way.
        const std::string& chave = c.infCTe.versao >= 3.00 ? ele.chCTe : ele.chave;
        // An electronic document brings only its key, so the other columns are cut out of it.
        // Characters 3 and 4 are the year and 5 and 6 the month: a key that begins with "352407"
        // shows "07/24".
        linha().T("Tipo", "CT-e").T("Chave", chave).T("Serie", Parte(chave, 23, 3)).T("nDoc", Parte(chave, 26, 9))
            .T("dEmi", Parte(chave, 5, 2) + "/" + Parte(chave, 3, 2));
      }
    }
  }
}

void TZUReCTeDACTEFR::CarregaAnuladoComplementado() {
  const cte::TCTe& c = *FCTe;
  auto& conjunto = Conjunto("AnuladoComple");
  // Layouts above 3.00 may refer to several complemented CT-e, one row each, and no row when there
  // are none. Layout 3.00 itself still takes the older path below, which adds exactly one row,
  // blank unless the CT-e is a complement or an annulment.
  if (c.infCTe.versao > 3.00) {
    for (int i = 0; i < c.infCteComp10.Count(); ++i) TLinhaDACTE(conjunto, FTamanhos).T("Chave", c.infCteComp10.Items(i)->chCTe);
    return;
  }
  std::string chave = c.ide.tpCTe == cte::TcteTipoCTe::tcComplemento ? c.infCteComp.chave
                      : c.ide.tpCTe == cte::TcteTipoCTe::tcAnulacao  ? c.infCteAnu.chCTe
                                                                : std::string();
  TLinhaDACTE(conjunto, FTamanhos).T("Chave", chave);
}

void TZUReCTeDACTEFR::CarregaCalculoImposto() {
  const cte::TICMS& icms = FCTe->imp.ICMS;
  TLinhaDACTE l(Conjunto("CalculoImposto"), FTamanhos);
  // The tax situation decides which group of the ICMS holds the figures; the others are not read.
  // The row already exists at this point, so a situation that falls into the default leaves it
  // blank, without even the description.
  switch (icms.SituTrib) {
    case TCSTIcms::cst00:
      l.F("VBC", icms.ICMS00.vBC).F("PICMS", icms.ICMS00.pICMS).F("VICMS", icms.ICMS00.vICMS);
      break;
    case TCSTIcms::cst20:
      l.F("pRedBC", icms.ICMS20.pRedBC).F("VBC", icms.ICMS20.vBC).F("PICMS", icms.ICMS20.pICMS).F("VICMS", icms.ICMS20.vICMS);
      break;
    // These situations have no figures to show: the value fields stay unwritten and only the
    // description below is filled.
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst45:
    case TCSTIcms::cst51: break;
    case TCSTIcms::cst60:
      // For situation 60 the base, rate and value are those of the tax already withheld by
      // substitution, printed in the same columns as the ordinary ones.
      l.F("VBC", icms.ICMS60.vBCSTRet).F("PICMS", icms.ICMS60.pICMSSTRet).F("VICMS", icms.ICMS60.vICMSSTRet);
      l.F("VCREDITO", icms.ICMS60.vCred);
      break;
    case TCSTIcms::cst90:
      l.F("pRedBC", icms.ICMS90.pRedBC).F("VBC", icms.ICMS90.vBC).F("PICMS", icms.ICMS90.pICMS).F("VICMS", icms.ICMS90.vICMS);
      l.F("VCREDITO", icms.ICMS90.vCred);
      break;
    case TCSTIcms::cstICMSOutraUF: {
      const auto& o = icms.ICMSOutraUF;
      l.F("pRedBC", o.pRedBCOutraUF).F("VBC", o.vBCOutraUF).F("PICMS", o.pICMSOutraUF).F("VICMS", o.vICMSOutraUF);
      break;
    }
    case TCSTIcms::cstICMSSN: l.I("vIndSN", icms.ICMSSN.indSN); break;
    default: return;
  }
  l.T("TXTSITTRIB", icms.SituTrib == TCSTIcms::cstICMSOutraUF
                        ? "90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE"
                        : CSTIcmsToDescr(icms.SituTrib));
}

// No technical note places the IBS and CBS on the DACTE: the block follows the ICMS's, with the
// layout's own groups. A simplified CT-e carries them by item, and prints its totals; the
// Simples Nacional's shares replace the regular groups of an optant.
void TZUReCTeDACTEFR::CarregaIBSCBS() {
  const cte::TCTe& c = *FCTe;
  const bool simp = Simplificado(c);
  const cte::TIBSCBS& g = c.imp.IBSCBS;
  const cte::TIBSCBSTot& tot = c.total.IBSCBSTot;
  // The group counts as present in a regular CT-e when either the original CST text or the enum
  // value was filled, so a code known only as text still prints.
  const bool grupo = simp ? tot.Informado : (!g.CSTTexto.empty() || g.CST != TCSTIBSCBS::cstNenhum);
  const double vTotDFe = simp ? c.total.vTotDFe : c.imp.vTotDFe;
  // This test must come before the row is built, since building it appends to the set. A total of
  // the document different from zero is enough for a row even without the tax group.
  if (!grupo && vTotDFe == 0) return;
  auto valor = [](double v) { return FormatarNumeroBR(v, ",0.00"); };
  // The net value is optional in the layout (written only when not zero): a CT-e without it
  // leaves the box empty rather than print a net value of zero.
  auto liquido = [&](const Currency& v) { return v.ToDouble() == 0 ? std::string() : valor(v.ToDouble()); };
  // "rate% / value"; the value alone where the rates are the items' (a simplified CT-e).
  auto parte = [&](double p, double v, bool comAliquota) {
    // With a rate of 0.1 and a value of 1.5 the text is "0,1000% / 1,50"; without the rate it is
    // "1,50".
    return comAliquota ? FormatarNumeroBR(p, ",0.0000") + "% / " + valor(v) : valor(v);
  };
  std::string sn;
  auto parteSN = [&](const char* nome, double p, double v, bool comAliquota) {
    sn += std::string(sn.empty() ? "" : "  ") + nome + " " + parte(p, v, comAliquota);
  };
  TLinhaDACTE l(Conjunto("IBSCBS"), FTamanhos);
  if (simp) {
    l.F("vBC", tot.vBCIBSCBS).T("IBSUF", valor(tot.gIBS.gIBSUF.vIBSUF)).T("IBSMun", valor(tot.gIBS.gIBSMun.vIBSMun));
    l.F("vIBS", tot.gIBS.vIBS).T("CBS", valor(tot.gCBS.vCBS)).T("vTPrestLiq", liquido(c.total.vTPrestLiq));
    if (tot.gTribSN.Informado) {
      // The 0 passed as rate is never printed, because the last argument asks for the value alone:
      // the totals of a simplified CT-e have no single rate.
      parteSN("IBS SN", 0, tot.gTribSN.vIBSSN, false);
      parteSN("CBS SN", 0, tot.gTribSN.vCBSSN, false);
    }
  } else {
    const TgIBSCBS& r = g.gIBSCBS;
    l.T("Classificacao", (!g.CSTTexto.empty() ? g.CSTTexto : CSTIBSCBSToStr(g.CST)) + " / " + g.cClassTrib);
    l.F("vBC", r.vBC).T("IBSUF", parte(r.gIBSUF.pIBSUF, r.gIBSUF.vIBSUF, true));
    l.T("IBSMun", parte(r.gIBSMun.pIBSMun, r.gIBSMun.vIBSMun, true)).F("vIBS", r.vIBS);
    l.T("CBS", parte(r.gCBS.pCBS, r.gCBS.vCBS, true)).T("vTPrestLiq", liquido(c.vPrest.vTPrestLiq));
    if (g.gTribSN.gIBSSN.Informado) parteSN("IBS SN", g.gTribSN.gIBSSN.pIBSSN, g.gTribSN.gIBSSN.vIBSSN, true);
    if (g.gTribSN.gCBSSN.Informado) parteSN("CBS SN", g.gTribSN.gCBSSN.pCBSSN, g.gTribSN.gCBSSN.vCBSSN, true);
  }
  l.F("vTotDFe", vTotDFe).T("SimplesNacional", sn.empty() ? std::string() : "SIMPLES NACIONAL: " + sn);
}

void TZUReCTeDACTEFR::CarregaComponentesPrestacao() {
  const cte::TCTe& c = *FCTe;
  auto& conjunto = Conjunto("ComponentesPrestacao");
  // A simplified CT-e gives one row per component of each item, so the same component name can
  // appear several times, and each row repeats the service total of the whole CT-e.
  if (Simplificado(c)) {
    for (int i = 0; i < c.det.Count(); ++i) {
      const auto& comps = c.det.Items(i)->Comp;
      for (int k = 0; k < comps.Count(); ++k)
        TLinhaDACTE(conjunto, FTamanhos)
            .T("Nome", comps.Items(k)->xNome).F("Valor", comps.Items(k)->vComp).F("TotalServico", c.total.vTPrest)
            .F("TotalReceber", 0.0);
    }
    return;
  }
  const auto& v = c.vPrest;
  // The totals travel on the component rows. Without components a row with an empty name and zero
  // value is still needed, or the service total and the amount to receive would not reach the
  // report.
  if (v.Comp.Count() == 0) {
    TLinhaDACTE(conjunto, FTamanhos)
        .T("Nome", "")
        .F("Valor", 0.0)
        .F("TotalServico", v.vTPrest)
        .F("TotalReceber", v.vRec);
    return;
  }
  for (int i = 0; i < v.Comp.Count(); ++i)
    TLinhaDACTE(conjunto, FTamanhos)
        .T("Nome", v.Comp.Items(i)->xNome).F("Valor", v.Comp.Items(i)->vComp).F("TotalServico", v.vTPrest)
        .F("TotalReceber", v.vRec);
}

void TZUReCTeDACTEFR::CarregaInfTribFed() {
  const auto& t = FCTe->imp.infTribFed;
  TLinhaDACTE(Conjunto("InfTribFed"), FTamanhos)
      .F("vPIS", t.vPIS).F("vCOFINS", t.vCOFINS).F("vIR", t.vIR).F("vINSS", t.vINSS).F("vCSLL", t.vCSLL);
}

void TZUReCTeDACTEFR::CarregaVolumes() {
  const cte::TCTe& c = *FCTe;
  const cte::TInfCarga& g = c.ide.tpCTe == cte::TcteTipoCTe::tcCTeSimp ? c.infCarga : c.infCTeNorm.infCarga;
  auto& conjunto = Conjunto("Volumes");
  Currency m3, unidades;
  static const char* const unid[] = {"M3", "KG", "TON", "UND", "LT", "MMBTU"};
  // The cubic metres and the units are summed in a pass of their own because each row below
  // repeats the full sums. Loads of 2 M3, 1.5 M3, 10 UND and 300 KG give four rows, each with MCub
  // 3.5 and QVol 10, while QMedida keeps the quantity of its own line.
  for (int i = 0; i < g.infQ.Count(); ++i) {
    const auto& q = *g.infQ.Items(i);
    if (q.cUnid == TUnidMed::uM3) m3 = m3 + q.qCarga;
    if (q.cUnid == TUnidMed::uUNIDADE) unidades = unidades + q.qCarga;
  }
  if (g.infQ.Count() == 0) {
    TLinhaDACTE(conjunto, FTamanhos).T("Produto", "").T("CaracteristicaCarga", "").F("ValorServico", 0.0).F("MCub", 0.0).F("QVol", 0.0);
    return;
  }
  for (int i = 0; i < g.infQ.Count(); ++i) {
    const auto& q = *g.infQ.Items(i);
    TLinhaDACTE(conjunto, FTamanhos)
        .T("Produto", g.proPred).T("CaracteristicaCarga", g.xOutCat).F("ValorServico", g.vCarga).F("MCub", m3)
        .F("QVol", unidades).T("UnMedida", unid[static_cast<int>(q.cUnid)]).T("DescTipo", q.tpMed).F("QMedida", q.qCarga);
  }
}

void TZUReCTeDACTEFR::CarregaInfServico() {
  const auto& s = FCTe->infCTeNorm.infServico;
  TLinhaDACTE(Conjunto("InfServico"), FTamanhos).T("xDescServ", s.xDescServ).F("qCarga", s.qCarga);
}

void TZUReCTeDACTEFR::CarregaSeguro() {
  const auto& seg = FCTe->infCTeNorm.seg;
  auto& conjunto = Conjunto("Seguro");
  static const char* const resp[] = {"Remetente", "Expedidor", "Recebedor", "Destinatário", "Emitente", "Tomador"};
  // A CT-e without insurance gets one row with empty texts, so the set has a row in either case.
  if (seg.Count() == 0) {
    TLinhaDACTE(conjunto, FTamanhos).T("RESPONSAVEL", "").T("NOMESEGURADORA", "").T("NUMEROAPOLICE", "").T("NUMEROAVERBACAO", "");
    return;
  }
  for (int i = 0; i < seg.Count(); ++i) {
    const auto& s = *seg.Items(i);
    TLinhaDACTE(conjunto, FTamanhos)
        .T("RESPONSAVEL", resp[static_cast<int>(s.respSeg)]).T("NOMESEGURADORA", s.xSeg).T("NUMEROAPOLICE", s.nApol)
        .T("NUMEROAVERBACAO", s.nAver);
  }
}

void TZUReCTeDACTEFR::CarregaProdutosPerigosos() {
  const auto& peri = FCTe->infCTeNorm.peri;
  for (int i = 0; i < peri.Count(); ++i) {
    const auto& p = *peri.Items(i);
    TLinhaDACTE(Conjunto("ProdutosPerigosos"), FTamanhos)
        .T("nONU", p.nONU).T("xNomeAE", p.xNomeAE).T("xClaRisco", p.xClaRisco).T("grEmb", p.grEmb)
        .T("qTotProd", p.qTotProd).T("qVolTipo", p.qVolTipo).T("pontoFulgor", p.pontoFulgor);
  }
}

void TZUReCTeDACTEFR::CarregaVeiculosNovos() {
  const auto& v = FCTe->infCTeNorm.veicNovos;
  for (int i = 0; i < v.Count(); ++i) {
    const auto& n = *v.Items(i);
    TLinhaDACTE(Conjunto("VeiculosNovos"), FTamanhos)
        .T("Chassi", n.chassi).T("cCor", n.cCor).T("xCor", n.xCor).T("cMod", n.cMod).F("vUnit", n.vUnit).F("vFrete", n.vFrete);
  }
}

void TZUReCTeDACTEFR::CarregaPercurso() {
  const auto& per = FCTe->ide.infPercurso;
  // Leaving before the row is built keeps the set empty for a CT-e without a route. Otherwise the
  // states share a single row, such as "MG - BA - PE".
  if (per.Count() == 0) return;
  std::string ufs;
  for (int i = 0; i < per.Count(); ++i) ufs += (i ? " - " : "") + per.Items(i)->UFPer;
  TLinhaDACTE(Conjunto("Percurso"), FTamanhos).T("UFsPer", ufs);
}

// Fills up to four sets for the road modal and leaves them empty for the others. Model 67 has a
// different layout: its single vehicle goes to "Veiculos" and the method ends there, without a
// "ModalRodoviario" row.
void TZUReCTeDACTEFR::CarregaModalRodoviario() {
  const cte::TCTe& c = *FCTe;
  if (c.ide.modal != TModal::mdRodoviario) return;
  const auto& norm = c.infCTeNorm;
  if (c.ide.modelo == 67) {
    const auto& veic = norm.rodoOS.veic;
    TLinhaDACTE l(Conjunto("Veiculos"), FTamanhos);
    l.T("placa", veic.placa).T("RENAVAM", veic.RENAVAM);
    // The registration data are taken as a block from one holder. If the vehicle's owner has a TAF
    // or a state registration number, all four fields are the owner's; otherwise they combine the
    // vehicle's state, the registration in rodoOS and the issuer's document.
    if (!veic.prop.TAF.empty() || !veic.prop.NroRegEstadual.empty())
      l.T("UF", veic.prop.UF).T("TAF", veic.prop.TAF).T("NroRegEstadual", veic.prop.NroRegEstadual)
          .T("CPF/CNPJ", Documento(veic.prop.CNPJCPF));
    else
      l.T("UF", veic.UF).T("TAF", norm.rodoOS.TAF).T("NroRegEstadual", norm.rodoOS.NroRegEstadual)
          .T("CPF/CNPJ", Documento(c.emit.CNPJ));
    return;
  }
  const cte::TRodo& r = Simplificado(c) ? c.infModal.rodo : norm.rodo;
  // The modal's own forecast date comes first, then the programmed delivery date; with neither,
  // the field is empty.
  std::string previsao = r.dPrev > 0 ? FormatarData(r.dPrev) : c.Compl.Entrega.comData.dProg > 0 ? FormatarData(c.Compl.Entrega.comData.dProg) : "";
  std::string lacres;
  for (int i = 0; i < norm.rodo.lacRodo.Count(); ++i) lacres += (i ? "/" : "") + norm.rodo.lacRodo.Items(i)->nLacre;
  TLinhaDACTE(Conjunto("ModalRodoviario"), FTamanhos)
      .T("LOTACAO", norm.rodo.lota == cte::TcteLotacao::ltSim ? "Sim" : "Não").T("RNTRC", r.RNTRC)
      .T("DATAPREVISTA", previsao).T("CIOT", r.CIOT).T("LACRES", lacres);
  for (int i = 0; i < norm.rodo.veic.Count(); ++i) {
    // A vehicle owned by a third party shows its owner's RNTRC; any other shows the carrier's.
    const auto& v = *norm.rodo.veic.Items(i);
    TLinhaDACTE(Conjunto("Veiculos"), FTamanhos)
        .T("tpVeic", v.tpVeic == cte::TcteTipoVeiculo::tvTracao ? "Tração" : "Reboque")
        .T("placa", v.placa)
        .T("UF", v.UF)
        .T("RNTRC", v.tpProp == cte::TcteTipoPropriedade::tpTerceiro ? v.Prop.RNTRC : norm.rodo.RNTRC);
  }
  for (int i = 0; i < norm.rodo.valePed.Count(); ++i) {
    const auto& v = *norm.rodo.valePed.Items(i);
    TLinhaDACTE(Conjunto("ValePedagio"), FTamanhos)
        .T("CNPJForn", Documento(v.CNPJForn)).T("CNPJPg", Documento(v.CNPJPg)).T("nCompra", v.nCompra)
        .F("vValePed", v.vValePed);
  }
  for (int i = 0; i < norm.rodo.moto.Count(); ++i)
    TLinhaDACTE(Conjunto("Motorista"), FTamanhos).T("xNome", norm.rodo.moto.Items(i)->xNome).T("CPF", norm.rodo.moto.Items(i)->CPF);
}

void TZUReCTeDACTEFR::CarregaModalAereo() {
  const cte::TCTe& c = *FCTe;
  if (c.ide.modal != TModal::mdAereo) return;
  const auto& a = c.infCTeNorm.aereo;
  std::string codigos;
  for (int i = 0; i < a.natCarga.cinfManu.Count(); ++i) {
    // The handling codes have two numberings, and the layout version decides which one is printed.
    // The codes are joined with ", " and closed with a period, which is added only if there is at
    // least one code.
    cte::TpInfManu m = a.natCarga.cinfManu.Items(i)->nInfManu;
    codigos += (i ? ", " : "") + (c.infCTe.versao >= 3.00 ? cte::InfManuToStrV3(m) : cte::InfManuToStr(m));
  }
  if (!codigos.empty()) codigos += ".";
  TLinhaDACTE(Conjunto("ModalAereo"), FTamanhos)
      .I("nMinu", a.nMinu).T("nOCA", a.nOCA).D("dPrevAereo", a.dPrevAereo).T("xLAgEmi", a.xLAgEmi).T("IdT", a.IdT)
      .T("CL", a.tarifa.CL).T("cTar", a.tarifa.cTar).M("vTar", a.tarifa.vTar).T("xDime", a.natCarga.xDime)
      .T("cIMP", a.natCarga.cIMP).T("cInfManu", codigos).T("xOrig", c.Compl.fluxo.xOrig)
      .T("xDest", c.Compl.fluxo.xDest).T("xRota", c.Compl.fluxo.xRota);
}

void TZUReCTeDACTEFR::CarregaModalAquaviario() {
  const cte::TCTe& c = *FCTe;
  if (c.ide.modal != TModal::mdAquaviario) return;
  const auto& a = c.infCTeNorm.aquav;
  static const char* const direcoes[] = {"NORTE", "LESTE", "SUL", "OESTE"};
  std::string balsas;
  for (int i = 0; i < a.balsa.Count(); ++i) balsas += (i ? "," : "") + a.balsa.Items(i)->xBalsa;
  TLinhaDACTE l(Conjunto("ModalAquaviario"), FTamanhos);
  l.F("vPrest", a.vPrest).F("vAFRMM", a.vAFRMM).T("nBooking", a.nBooking).T("nCtrl", a.nCtrl).T("xNavio", a.xNavio);
  // A blank voyage number must be skipped, because Inteiro rejects blank text. A number that is
  // not whole raises EConvertError and ends the load, unlike the invoice numbers, which are then
  // printed as they stand.
  if (!Trim(a.nViag).empty()) l.I("nViag", Inteiro(a.nViag));
  l.T("direc", direcoes[static_cast<int>(a.direc)]).T("prtEmb", a.prtEmb).T("prtTrans", a.prtTrans);
  l.T("prtDest", a.prtDest).T("tpNav", a.tpNav == TTipoNavegacao::tnInterior ? "INTERIOR" : "CABOTAGEM");
  l.T("irin", a.irin).T("xBalsa", balsas);
}

void TZUReCTeDACTEFR::CarregaMultiModal() {
  const cte::TCTe& c = *FCTe;
  if (c.ide.modal != TModal::mdMultimodal) return;
  const auto& m = c.infCTeNorm.multimodal;
  TLinhaDACTE(Conjunto("MultiModal"), FTamanhos)
      .T("COTM", m.COTM)
      .T("indNegociavel", cte::IndNegociavelToStr(m.indNegociavel));
}

// ---------------------------------------------------------------------------------------------
// Events and invalidation.

namespace {

std::string PercentualEvento(double v) { return FormatarNumeroBR(v, ",0.0000") + "%"; }
std::string ValorEvento(double v) { return FormatarNumeroBR(v, ",0.00"); }

// "; label rate value" for each rate and value the event gives.
void Acrescentar(std::string& linha, const char* rotulo, const std::optional<double>& p,
                 const std::optional<double>& v = std::nullopt) {
  // Tells "not given" from zero: an absent figure is left out, while a given 0 is printed. With
  // the label "IBS SN", a rate of 1.25 and a value of 12.5 it adds "; IBS SN 1,2500% 12,50".
  if (!p && !v) return;
  linha += std::string("; ") + rotulo;
  if (p) linha += " " + PercentualEvento(*p);
  if (v) linha += " " + ValorEvento(*v);
}

// The detail of the payment-linkage and Simples Nacional events, one line a group, with the
// figures as the event carries them: the tax administration's taxation is shown, never
// recalculated.
std::string DetalheDoEvento(const cte::TInfEvento& ev) {
  // Every detail opens with the protocol of the CT-e; the event type then decides which lines
  // follow. Types without a case of their own keep just that first line.
  const cte::TDetEvento& d = ev.detEvento;
  std::string t = "Protocolo de autorização do CT-e: " + d.nProt;
  switch (ev.tpEvento) {
    case TZUReTipoEvento::teVinculacaoPagamento:
      t += "\nPagamento " + std::to_string(d.pgto.nPag) + ": meio de pagamento " + d.pgto.tpMeioPgto +
           ", transação " + d.pgto.idTransacao + ", recebedor " + FormatarCNPJouCPF(d.pgto.CNPJReceb) +
           ", instituição de pagamento (CNPJ base) " + d.pgto.CNPJBasePSP;
      break;
    case TZUReTipoEvento::teCancVinculacaoPagamento:
      t += "\nProtocolo da vinculação do pagamento cancelada: " + d.nProtVincPgto;
      break;
    case TZUReTipoEvento::teTributacaoSimplesNacional: {
      // One line per item with its gross revenue and whichever shares the event gives, followed by
      // one line of totals. The totals are read from the event's own group and not summed from the
      // items here, and they show values without rates.
      for (int i = 0; i < d.gTribItemSN.Count(); ++i) {
        const cte::TgTribItemSNCollectionItem& it = *d.gTribItemSN.Items(i);
        std::string l = "Receita bruta " + ValorEvento(it.vRBSNItem) + " (tipo " + it.tpRBSN + ")";
        Acrescentar(l, "IBS SN", it.pIBSSN, it.vIBSSN);
        Acrescentar(l, "CBS SN", it.pCBSSN, it.vCBSSN);
        Acrescentar(l, "IBS pendente ou suspenso", std::nullopt, it.vIBSPendSusp);
        Acrescentar(l, "CBS pendente ou suspensa", std::nullopt, it.vCBSPendSusp);
        t += "\nItem " + std::to_string(it.nItem) + ": " + l;
      }
      const cte::TgTotalSN& tot = d.gTotalSN;
      std::string l = "Receita bruta " + ValorEvento(tot.vRBSNTot);
      Acrescentar(l, "IBS SN", std::nullopt, tot.vIBSSNTot);
      Acrescentar(l, "IBS pendente ou suspenso", std::nullopt, tot.vIBSSNtotPendSusp);
      Acrescentar(l, "CBS SN", std::nullopt, tot.vCBSSNTot);
      Acrescentar(l, "CBS pendente ou suspensa", std::nullopt, tot.vCBSSNtotPendSusp);
      t += "\nTotais: " + l;
      break;
    }
    case TZUReTipoEvento::teCancTributacaoSimplesNacional:
      t += "\nProtocolo da tributação do Simples Nacional cancelada: " + d.nProtEvTribSN;
      break;
    default: break;
  }
  return t;
}

}  // namespace

void TZUReCTeDACTEFR::CarregaDadosEventos() {
  auto& conjunto = Conjunto("Eventos");
  // The set is emptied before the null test, so a call without events leaves no rows of an earlier
  // one behind.
  conjunto.Limpar();
  if (!EventoCTe) return;
  for (int i = 0; i < EventoCTe->Count(); ++i) {
    const auto& item = *EventoCTe->Items(i);
    const auto& ev = item.InfEvento;
    const auto& ret = item.RetInfEvento;
    const auto& det = ev.detEvento;
    // This first switch is the list of accepted types: any other event is skipped without a row
    // and without touching FTipoEventoAtual. A new type has to be added here and, unless the
    // default of the second switch suits it, there as well.
    switch (ev.tpEvento) {
      case TZUReTipoEvento::teCCe:
      case TZUReTipoEvento::teCancelamento:
      case TZUReTipoEvento::teInclusaoCondutor:
      case TZUReTipoEvento::tePrestDesacordo:
      case TZUReTipoEvento::teComprEntrega:
      case TZUReTipoEvento::teCancComprEntrega:
      case TZUReTipoEvento::teCancPrestDesacordo:
      case TZUReTipoEvento::teInsucessoEntregaCTe:
      case TZUReTipoEvento::teCancInsucessoEntregaCTe:
      case TZUReTipoEvento::teVinculacaoPagamento:
      case TZUReTipoEvento::teCancVinculacaoPagamento:
      case TZUReTipoEvento::teTributacaoSimplesNacional:
      case TZUReTipoEvento::teCancTributacaoSimplesNacional: break;
      default: continue;
    }
    // Each accepted event overwrites this, so after the loop it holds the type of the last one
    // accepted.
    FTipoEventoAtual = ev.tpEvento;
    const std::string& k = ev.chCTe;
    // Builds the part of the row common to all event types; the switch below adds what is
    // specific. Model, series, number and month of issue are cut from the CT-e's key, so they need
    // no CT-e loaded.
    auto linha = [&] {
      TLinhaDACTE l(conjunto, FTamanhos);
      l.T("DescricaoTipoEvento", cte::TInfEvento::DescricaoTipoEvento(ev.tpEvento));
      l.T("Modelo", Parte(k, 21, 2)).T("Serie", Parte(k, 23, 3)).T("Numero", Parte(k, 26, 9));
      l.T("MesAno", Parte(k, 5, 2) + "/" + Parte(k, 3, 2)).T("Barras", k).T("ChaveAcesso", FormatarChaveAcesso(k));
      l.I("cOrgao", ev.cOrgao()).I("nSeqEvento", ev.nSeqEvento).T("tpAmb", TextoAmbiente(ev.tpAmb));
      l.D("dhEvento", ev.dhEvento).T("TipoEvento", ev.TipoEvento()).T("DescEvento", ev.DescEvento());
      l.T("versaoEvento", ev.versaoEvento).I("cStat", ret.cStat).T("xMotivo", ret.xMotivo).T("nProt", ret.nProt);
      l.D("dhRegEvento", ret.dhRegEvento);
      // This is a variable of the whole report and not a field of the row, so with several events
      // the last row built decides its value.
      FRelatorio->DefinirVariavel("HOMOLOGACAO", ev.tpAmb == TZUReTipoAmbiente::taHomologacao ? "True" : "False");
      return l;
    };
    switch (ev.tpEvento) {
      case TZUReTipoEvento::teCCe:
        // A correction letter gives one row per corrected field, each repeating the justification
        // and the conditions of use. X is used so that none of these texts is cut.
        for (int c = 0; c < det.infCorrecao.Count(); ++c) {
          const auto& cor = *det.infCorrecao.Items(c);
          linha().X("xJust", det.xJust).X("xCondUso", det.xCondUso()).X("grupoAlterado", cor.grupoAlterado)
              .X("campoAlterado", cor.campoAlterado).X("valorAlterado", cor.valorAlterado)
              .I("nroItemAlterado", cor.nroItemAlterado);
        }
        break;
      case TZUReTipoEvento::teCancelamento:
        linha().X("xJust", "Protocolo do CTe Cancelado:" + det.nProt + "\r\n" + det.xJust).X("xCondUso", det.xCondUso());
        break;
      case TZUReTipoEvento::tePrestDesacordo:
      // Here xJust carries the observation text of the disagreement, so a template can read the
      // main text of these events from the same field as a cancellation's justification.
      case TZUReTipoEvento::teCancPrestDesacordo: linha().X("xJust", det.xOBS).X("xCondUso", ""); break;
      case TZUReTipoEvento::teComprEntrega:
        linha().D("dhEntrega", det.dhEntrega).T("nDoc", det.nDoc).T("xNome", det.xNome).F("latitude", det.latitude)
            .F("longitude", det.longitude);
        break;
      case TZUReTipoEvento::teVinculacaoPagamento:
      case TZUReTipoEvento::teCancVinculacaoPagamento:
      case TZUReTipoEvento::teTributacaoSimplesNacional:
      case TZUReTipoEvento::teCancTributacaoSimplesNacional: linha().X("xDetalhe", DetalheDoEvento(ev)); break;
      // Reached by the driver inclusion, the cancelled proof of delivery, and the failed delivery
      // and its cancellation. They add just the protocol number in nProtCE to the common fields.
      default: linha().T("nProtCE", det.nProtCE); break;
    }
  }
}

void TZUReCTeDACTEFR::CarregaDadosInutilizacao() {
  // LimparDataSets leaves "Inutilizacao" alone, so this loader prepares the set itself, and does
  // so before the null test. Without an answer no row is added.
  DefinirCampos("Inutilizacao");
  if (!InutCTe) return;
  const auto& r = *InutCTe;
  std::string cnpj = OnlyAlphaNum(r.CNPJ);
  // The formatter needs 14 characters: a shorter value is filled with zeros on the left, so 13
  // characters gain one zero and an empty value becomes 14 zeros, and a longer one keeps its first
  // 14. Testing the size first also keeps the unsigned subtraction from wrapping around.
  cnpj = cnpj.size() >= 14 ? cnpj.substr(0, 14) : std::string(14 - cnpj.size(), '0') + cnpj;
  TLinhaDACTE(Conjunto("Inutilizacao"), FTamanhos)
      .T("ID", OnlyNumbers(r.Id)).T("CNPJ", FormatarCNPJouCPF(cnpj)).T("nProt", r.nProt).I("Modelo", r.Modelo)
      .I("Serie", r.Serie).I("Ano", r.ano).I("nCTIni", r.nCTIni).I("nCTFin", r.nCTFin).T("xJust", r.xJust)
      .T("versao", r.versao).T("verAplic", r.verAplic).I("cStat", r.cStat).T("xMotivo", r.xMotivo)
      .D("dhRecbto", r.dhRecbto).T("cUF", CodigoParaUF(r.cUF)).T("TpAmb", TextoAmbiente(r.tpAmb));
}

}  // namespace tarvo::printouts
