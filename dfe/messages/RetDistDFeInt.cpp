/*
 * Turns a distribution answer into a list of unpacked, classified and named documents, and saves
 * them when the owner is set to. LerXml reads the answer's header, then takes each docZip through
 * three steps in a fixed order: unpack the Base64 text, let LerDocumento fill the record that
 * suits the root element, and let Nomear build a path from that record. The family name in FptpDFe
 * shapes the element names looked for, so it must be set before reading. An item that ends without
 * a name or without markup stays in docZip but is not saved.
 */
#include "dfe/messages/RetDistDFeInt.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

TitensAverbadosCollection::~TitensAverbadosCollection() = default;
TdocZipCollection::~TdocZipCollection() = default;

namespace {

using T = TZUReTipoCampo;

constexpr auto Filho = &ObterFilho;
constexpr auto Str = &ObterTextoFilho;
constexpr auto Int = &ObterInteiroFilho;
// A null node gives an empty text, so the result of a search that found nothing can be passed
// straight in.
std::string Atributo(const TZUReXmlNode* no, const std::string& nome) {
  return no ? ObterConteudoAtributo(no->Attributes().GetItem(nome)) : std::string();
}

// Only the root's markup follows the new declaration, so whatever stood outside the root is
// dropped. The node must not be null; LerDocumento returns before this when there is no root.
std::string Marcacao(const TZUReXmlNode* no) { return std::string(kDeclaracaoUTF8) + no->OuterXml(); }

// Only "1" is an outgoing document; an absent or unknown value counts as incoming.
TTipoNFe LerTpNF(const std::string& s) { return s == "1" ? TTipoNFe::tnSaida : TTipoNFe::tnEntrada; }

TSituacaoDFe LerSituacao(const std::string& s) {
  if (s == "2") return TSituacaoDFe::snDenegado;
  if (s == "3") return TSituacaoDFe::snCancelado;
  if (s == "4") return TSituacaoDFe::snEncerrado;
  // "1", an empty text and unknown codes all end here.
  return TSituacaoDFe::snAutorizado;
}

// The key as it may enter a file name: 44 letters or digits that pass the key check.
bool ChaveParaNome(const std::string& chave) {
  // Comparing the key with its own letters and digits keeps separators and dots out of the path.
  // The length is tested first, so ValidarChave sees only texts of 44 characters.
  return chave.size() == 44 && OnlyAlphaNum(chave) == chave && ValidarChave(chave);
}

// The six digits of an event code as received, else of the member's code.
std::string CodigoEvento(const std::string& recebido, TZUReTipoEvento tipo) {
  // The received code comes first because codes the family does not map can share one enum member,
  // and names built from the member would then not tell them apart.
  std::string c = OnlyNumbers(recebido);
  if (c.size() == 6) return c;
  return OnlyNumbers(TpEventoToStr(tipo));
}

// Must list the same schemas as the switch in GerarNomeArquivo. Nomear uses it only to choose
// which reason to report when a name comes back empty, so a schema added to one and not the other
// gets the wrong reason.
bool SchemaTemNomeArquivo(TSchemaDFe s) {
  using S = TSchemaDFe;
  switch (s) {
    case S::schresNFe: case S::schresEvento: case S::schprocNFe: case S::schprocEventoNFe:
    case S::schprocCTe: case S::schprocCTeOS: case S::schprocGTVe: case S::schprocCTeSimp:
    case S::schprocEventoCTe: case S::schprocMDFe: case S::schprocEventoMDFe:
      return true;
    default:
      return false;
  }
}

// Holds the sequence to two digits, so the length of the name is fixed: 7 gives "07" and 120 gives
// "99".
std::string Seq2(int n) { return IntToStrZero(std::clamp(n, 0, 99), 2); }

}  // namespace

// The owner is kept as a plain pointer and not deleted here. It may be null: there is then no
// folder, no log and no saving, and the unpacking limits are those of a default TDownloadConf.
TRetDistDFeInt::TRetDistDFeInt(TZUReDFe* AOwner, std::string AtpDFe) : FOwner(AOwner), FptpDFe(std::move(AtpDFe)) {}
TRetDistDFeInt::~TRetDistDFeInt() = default;

TZUReTipoEvento TRetDistDFeInt::ConverterEvento(const std::string& codigo) const {
  bool ok = false;
  // The ok flag is dropped on purpose of the call: callers keep the received code beside the
  // converted member, so an unmapped code is not lost.
  return StrToTpEventoDFe(ok, codigo, FptpDFe);
}

bool TRetDistDFeInt::LerXml(const TZUReXmlNode* ARaiz) {
  Erro.clear();
  if (XmlRetorno.empty()) return false;
  try {
    XML = XmlRetorno;
    TZUReXmlDocument doc;
    // doc is declared outside the call because raiz may point into it; it has to live until the
    // last node has been read.
    const TZUReXmlNode* raiz = RaizDoRetorno(ARaiz, XmlRetorno, doc);
    if (!raiz) return false;
    LerRetorno(raiz, crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo);
    dhResp = ObterDataHoraFilho(raiz, "dhResp");
    ultNSU = Str(raiz, "ultNSU");
    maxNSU = Str(raiz, "maxNSU");

    const TZUReXmlNode* lote = Filho(raiz, "loteDistDFeInt");
    if (lote) {
      docZip.Clear();
      // Each document and the answer as a whole unpack to no more than the limits: many
      // documents each under the one limit must not tie up the cycle either.
      TDescompactador descompactador =
          FOwner ? DescompactadorDaResposta(FOwner->Configuracoes().Arquivos().DownloadDFe(), XmlRetorno.size())
                 : DescompactadorDaResposta(TDownloadConf(), XmlRetorno.size());
      for (const TZUReXmlNode* dz : lote->Childrens().FindAllAnyNs("docZip")) {
        // The item joins the list before it is unpacked. If unpacking or parsing then fails, it
        // remains as the last item with its NSU, schema and packed text, but with no XML and no
        // NomeArq.
        TdocZipCollectionItem& item = *docZip.New();
        item.NSU = Atributo(dz, "NSU");
        item.schema = StrToSchemaDFe(Atributo(dz, "schema"));
        item.InfZip = dz->Content();
        std::string bytes;
        try {
          bytes = descompactador.Descompactar(DecodeBase64(item.InfZip));
        } catch (const std::exception& e) {
          // Names the document that stopped the reading. The rethrow goes to the outer catch,
          // which returns false, so the documents after this one are not read. A parse failure in
          // LerDocumento takes the same way out but leaves Erro empty.
          Erro = "Documento NSU " + item.NSU + " da resposta recusado: " + e.what();
          throw;
        }
        LerDocumento(item, bytes);
        // Has to follow LerDocumento, since the name and folder are built from the key, dates and
        // codes read there.
        Nomear(item);
      }
    }
    return true;
  } catch (const std::exception&) {
    // Items finished before the failure keep their markup and names, so LerXMLFromFile can still
    // save them.
    return false;
  }
}

// The reader is chosen by the root element's name, not by the schema attribute, which serves only
// naming and folders. For "CTe" the processed roots are cteProc, cteOSProc, cteSimpProc and
// GTVeProc. An unrecognised root fills no record, so the key stays empty and Nomear refuses the
// item.
void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item, const std::string& bytes) {
  XML = bytes;
  TZUReXmlDocument doc;
  doc.LoadFromXml(bytes);
  const TZUReXmlNode* raiz = doc.Root();
  if (!raiz) return;
  const std::string nome = raiz->LocalName();
  const std::string t = LowerCase(FptpDFe);
  if (nome == "res" + FptpDFe)
    LerResumoDFe(item, raiz);
  else if (nome == "resEvento")
    LerResumoEvento(item, raiz);
  else if (nome == t + "Proc" || nome == t + "OSProc" || nome == t + "SimpProc" || nome == "GTVeProc")
    LerProcessado(item, raiz);
  else if (nome == "procEvento" + FptpDFe)
    LerProcEvento(item, raiz);
}

void TRetDistDFeInt::LerResumoDFe(TdocZipCollectionItem& item, const TZUReXmlNode* raiz) {
  item.XML = Marcacao(raiz);
  TresDFe& r = item.resDFe;
  // The family name completes the tag: "NFe" reads chNFe here and cSitNFe below.
  r.chDFe = Str(raiz, "ch" + FptpDFe);
  r.CNPJCPF = ObterCNPJCPFNode(raiz);
  r.xNome = Str(raiz, "xNome");
  r.IE = Str(raiz, "IE");
  r.dhEmi = ObterDataHoraFilho(raiz, "dhEmi");
  r.tpNF = LerTpNF(Str(raiz, "tpNF"));
  r.vNF = ObterMoedaNode(Filho(raiz, "vNF"), T::tcDe2);
  r.digVal = Str(raiz, "digVal");
  r.dhRecbto = ObterDataHoraFilho(raiz, "dhRecbto");
  r.nProt = Str(raiz, "nProt");
  r.cSitDFe = LerSituacao(Str(raiz, "cSit" + FptpDFe));
}

void TRetDistDFeInt::LerResumoEvento(TdocZipCollectionItem& item, const TZUReXmlNode* raiz) {
  item.XML = Marcacao(raiz);
  TresEvento& r = item.resEvento;
  r.chDFe = Str(raiz, "ch" + FptpDFe);
  r.CNPJCPF = ObterCNPJCPFNode(raiz);
  r.cOrgao = Int(raiz, "cOrgao");
  r.dhEvento = ObterDataHoraFilho(raiz, "dhEvento");
  r.tpEventoCodigo = Str(raiz, "tpEvento");
  r.tpEvento = ConverterEvento(r.tpEventoCodigo);
  // The field is a signed char, so the number is limited before the cast: 200 becomes 127, where a
  // bare cast would typically wrap to -56.
  r.nSeqEvento = static_cast<signed char>(std::clamp(Int(raiz, "nSeqEvento"), -128, 127));
  r.xEvento = Str(raiz, "xEvento");
  r.dhRecbto = ObterDataHoraFilho(raiz, "dhRecbto");
  r.nProt = Str(raiz, "nProt");
}

void TRetDistDFeInt::LerProcessado(TdocZipCollectionItem& item, const TZUReXmlNode* raiz) {
  item.XML = Marcacao(raiz);
  TresDFe& r = item.resDFe;
  // The document element is named after the family; the CT-e OS, GTV-e and simplified CT-e
  // carry their own names under the same information group.
  // Read from the one information group its signature can cover.
  const TZUReXmlNode* documento = ElementoAssinado(raiz, FptpDFe);
  // A root for one of the other CT-e models has no element called CTe, so their names are tried in
  // turn and the first one found is used.
  if (!documento && FptpDFe == "CTe")
    for (const char* outro : {"CTeOS", "GTVe", "CTeSimp"})
      if ((documento = ElementoAssinado(raiz, outro))) break;
  if (documento) {
    // The CT-e group is spelt infCte, which "inf" + FptpDFe would not give (infCTe); for "NFe" the
    // joined name infNFe is right.
    const TZUReXmlNode* inf = ElementoAssinado(documento, FptpDFe == "CTe" ? "infCte" : "inf" + FptpDFe);
    std::string id = Atributo(inf, "Id");
    // The Id is a prefix followed by the key: "NFe" and 44 digits make 47 characters, of which the
    // last 44 are taken. A shorter Id is kept as it is and fails the length test when the item is
    // named.
    r.chDFe = id.size() > 44 ? id.substr(id.size() - 44) : id;
    const TZUReXmlNode* ide = Filho(inf, "ide");
    r.dhEmi = ObterDataHoraFilho(ide, "dhEmi");
    // A zero date means dhEmi gave nothing, so the date-only dEmi is tried.
    if (r.dhEmi == 0) r.dhEmi = ObterConteudoNode(Filho(ide, "dEmi"), T::tcDat).AsDateTime();
    r.tpNF = LerTpNF(Str(ide, "tpNF"));
    const TZUReXmlNode* emit = Filho(inf, "emit");
    r.CNPJCPF = emit ? ObterCNPJCPFNode(emit) : std::string();
    r.xNome = Str(emit, "xNome");
    r.IE = Str(emit, "IE");
    // The amount depends on the model: the NF-e has it in total/ICMSTot, the CT-e in vPrest below.
    // With neither group vNF keeps its initial value.
    if (const TZUReXmlNode* tot = Filho(Filho(inf, "total"), "ICMSTot"))
      r.vNF = ObterMoedaNode(Filho(tot, "vNF"), T::tcDe2);
    if (const TZUReXmlNode* prest = Filho(inf, "vPrest"))
      r.vNF = ObterMoedaNode(Filho(prest, "vTPrest"), T::tcDe2);
  }
  if (const TZUReXmlNode* prot = raiz->Childrens().Find("prot" + FptpDFe)) {
    const TZUReXmlNode* inf = Filho(prot, "infProt");
    r.digVal = Str(inf, "digVal");
    r.dhRecbto = ObterDataHoraFilho(inf, "dhRecbto");
    r.nProt = Str(inf, "nProt");
    switch (Int(inf, "cStat")) {
      case 100: r.cSitDFe = TSituacaoDFe::snAutorizado; break;
      case 101: r.cSitDFe = TSituacaoDFe::snCancelado; break;
      case 110: r.cSitDFe = TSituacaoDFe::snDenegado; break;
      case 132: r.cSitDFe = TSituacaoDFe::snEncerrado; break;
      // Other codes leave the initial value of the record, snAutorizado.
      default: break;
    }
  }
}

void TRetDistDFeInt::LerProcEvento(TdocZipCollectionItem& item, const TZUReXmlNode* raiz) {
  // The processed event is stored whole: the event with its registration.
  item.XML = Marcacao(raiz);
  TprocEvento& p = item.procEvento;
  // The event element is named either plainly or with the family, as in eventoCTe, so both
  // spellings are tried and the missing one is skipped.
  for (const std::string& nomeEvento : {std::string("evento"), "evento" + FptpDFe}) {
    // Read from the one infEvento its signature can cover.
    const TZUReXmlNode* evento = ElementoAssinado(raiz, nomeEvento);
    if (!evento) continue;
    const TZUReXmlNode* inf = ElementoAssinado(evento, "infEvento");
    p.Id = Atributo(inf, "Id");
    p.cOrgao = Int(inf, "cOrgao");
    p.tpAmb = Str(inf, "tpAmb");
    p.CNPJ = inf ? ObterCNPJCPFNode(inf) : std::string();
    p.chDFe = Str(inf, "ch" + FptpDFe);
    p.dhEvento = ObterDataHoraFilho(inf, "dhEvento");
    p.tpEventoCodigo = Str(inf, "tpEvento");
    p.tpEvento = ConverterEvento(p.tpEventoCodigo);
    // Kept as a full int, unlike the summary's sequence; Seq2 limits it only in the file name.
    p.nSeqEvento = Int(inf, "nSeqEvento");
    p.verEvento = Str(inf, "verEvento");

    const TZUReXmlNode* det = Filho(inf, "detEvento");
    TprocEvento_DetEvento& d = p.detEvento;
    d.versao = Atributo(det, "versao");
    d.nProt = Str(det, "nProt");
    d.xJust = Str(det, "xJust");
    d.xCorrecao = Str(det, "xCorrecao");
    d.descEvento = Str(det, "descEvento");
    d.tpAutor = Int(det, "tpAutor");
    d.verAplic = Str(det, "verAplic");
    if (const TZUReXmlNode* cte = Filho(det, "CTe")) {
      d.CTe.chCTe = Str(cte, "chCTe");
      bool ok = false;
      // As with event codes, the ok flag is not looked at.
      d.CTe.modal = StrToModal(ok, Str(cte, "modal"));
      d.CTe.dhEmi = ObterDataHoraFilho(cte, "dhEmi");
      d.CTe.nProt = Str(cte, "nProt");
      d.CTe.dhRecbto = ObterDataHoraFilho(cte, "dhRecbto");
    }
    if (const TZUReXmlNode* emit = Filho(det, "emit")) {
      d.emit.CNPJ = Str(emit, "CNPJ");
      d.emit.IE = Str(emit, "IE");
      d.emit.xNome = Str(emit, "xNome");
    }
    // This body can run once for each spelling, and without the clearing a second run would append
    // to the first one's items.
    d.itensAverbados.Clear();
    if (det)
      for (const TZUReXmlNode* it : det->Childrens().FindAllAnyNs("itensAverbados")) {
        TitensAverbadosCollectionItem& a = *d.itensAverbados.New();
        a.dhEmbarque = ObterDataHoraFilho(it, "dhEmbarque");
        a.dhAverbacao = ObterDataHoraFilho(it, "dhAverbacao");
        a.nDue = Str(it, "nDue");
        a.nItem = Int(it, "nItem");
        a.nItemDue = Int(it, "nItemDue");
        a.qItem = ObterConteudoNode(Filho(it, "qItem"), T::tcDe4).AsDouble();
        a.motAlteracao = Int(it, "motAlteracao");
      }
  }
  // The registration goes into its own record, so it does not overwrite what was read from the
  // event. File names and folders use the event's values, not these.
  for (const std::string& nomeRet : {std::string("retEvento"), "retEvento" + FptpDFe}) {
    const TZUReXmlNode* ret = raiz->Childrens().FindAnyNs(nomeRet);
    if (!ret) continue;
    const TZUReXmlNode* inf = Filho(ret, "infEvento");
    TprocEvento_RetInfEvento& r = p.RetinfEvento;
    r.Id = Atributo(inf, "Id");
    r.tpAmb = Str(inf, "tpAmb");
    r.verAplic = Str(inf, "verAplic");
    r.cOrgao = Str(inf, "cOrgao");
    r.cStat = Int(inf, "cStat");
    r.xMotivo = Str(inf, "xMotivo");
    r.chDFe = Str(inf, "ch" + FptpDFe);
    r.tpEvento = Str(inf, "tpEvento");
    r.xEvento = Str(inf, "xEvento");
    r.nSeqEvento = Str(inf, "nSeqEvento");
    r.CNPJDest = Str(inf, "CNPJDest");
    r.emailDest = Str(inf, "emailDest");
    r.cOrgaoAutor = Str(inf, "cOrgaoAutor");
    r.dhRegEvento = ObterDataHoraFilho(inf, "dhRegEvento");
    r.nProt = Str(inf, "nProt");
  }
}

std::string TRetDistDFeInt::GerarNomeArquivo(const TdocZipCollectionItem& AItem) const {
  using S = TSchemaDFe;
  auto doc = [&](const char* sufixo) {
    return ChaveParaNome(AItem.resDFe.chDFe) ? AItem.resDFe.chDFe + sufixo : std::string();
  };
  auto evento = [&](const char* sufixo) {
    const TprocEvento& p = AItem.procEvento;
    if (!ChaveParaNome(p.chDFe)) return std::string();
    // Six digits of code, 44 of key and two of sequence: event 110111 with sequence 1 gives
    // "110111", the key, "01" and the suffix.
    return CodigoEvento(p.tpEventoCodigo, p.tpEvento) + p.chDFe + Seq2(p.nSeqEvento) + sufixo;
  };
  switch (AItem.schema) {
    case S::schresNFe: return doc("-resNFe.xml");
    case S::schresEvento: {
      const TresEvento& e = AItem.resEvento;
      if (!ChaveParaNome(e.chDFe)) return {};
      return CodigoEvento(e.tpEventoCodigo, e.tpEvento) + e.chDFe + Seq2(e.nSeqEvento) + "-resEventoNFe.xml";
    }
    case S::schprocNFe: return doc("-nfe.xml");
    case S::schprocEventoNFe: return evento("-procEventoNFe.xml");
    case S::schprocCTe:
    case S::schprocCTeOS:
    case S::schprocGTVe:
    case S::schprocCTeSimp: return doc("-cte.xml");
    case S::schprocEventoCTe: {
      // A CT-e event is named by the letters and digits of its Id, as the event service saves
      // it: from layout 4.00 its sequence has three digits.
      const TprocEvento& p = AItem.procEvento;
      std::string id = OnlyAlphaNum(p.Id);
      if (StartsText("ID", id)) id = id.substr(2);
      // After "ID" is removed, the text must be six digits, the key already checked, and two or
      // three digits of sequence, 52 or 53 characters in all. "ID110111", the key and "001" pass
      // with 53. An Id that does not fit is passed over, and the name is built from the separate
      // fields.
      if (ChaveParaNome(p.chDFe) && (id.size() == 52 || id.size() == 53) && id.compare(6, 44, p.chDFe) == 0 &&
          OnlyNumbers(id.substr(0, 6)).size() == 6 && OnlyNumbers(id.substr(50)) == id.substr(50))
        return id + "-procEventoCTe.xml";
      return evento("-procEventoCTe.xml");
    }
    case S::schprocMDFe: return doc("-mdfe.xml");
    case S::schprocEventoMDFe: return evento("-procEventoMDFe.xml");
    default: return {};
  }
}

std::string TRetDistDFeInt::GerarPathDistribuicao(const TdocZipCollectionItem& AItem) {
  if (!FOwner) return {};
  TArquivosConf& arq = FOwner->Configuracoes().Arquivos();
  using S = TSchemaDFe;
  switch (AItem.schema) {
    case S::schresNFe:
    case S::schprocNFe:
    case S::schprocCTe:
    case S::schprocCTeOS:
    case S::schprocMDFe:
    case S::schprocGTVe:
    case S::schprocCTeSimp:
      return arq.GetPathDownload(AItem.resDFe.xNome, AItem.resDFe.CNPJCPF, AItem.resDFe.IE, AItem.resDFe.dhEmi);
    case S::schresEvento:
      // The event readers do not fill resDFe, so name and IE go in empty for events; the CNPJ and
      // the date come from the event's own record.
      return arq.GetPathDownloadEvento(AItem.resEvento.tpEvento, AItem.resDFe.xNome, AItem.resEvento.CNPJCPF,
                                       AItem.resDFe.IE, AItem.resEvento.dhEvento);
    case S::schprocEventoNFe:
    case S::schprocEventoCTe:
    case S::schprocEventoMDFe:
      return arq.GetPathDownloadEvento(AItem.procEvento.tpEvento, AItem.resDFe.xNome, AItem.procEvento.CNPJ,
                                       AItem.resDFe.IE, AItem.procEvento.dhEvento);
    default:
      return {};
  }
}

void TRetDistDFeInt::Nomear(TdocZipCollectionItem& item) {
  // Both are emptied first, so that after the call an item has either a name or a reason.
  item.NomeArq.clear();
  item.Erro.clear();
  std::string nome = GerarNomeArquivo(item);
  if (nome.empty()) {
    // Drops the three-letter start of the schema's name. A text shorter than three characters
    // would make substr throw, which LerXml turns into false.
    const std::string schema = SchemaDFeToStr(item.schema).substr(3);
    bool semNome = !SchemaTemNomeArquivo(item.schema);
    item.Erro = "Documento de NSU " + item.NSU + " (" + schema + ") não será gravado: " +
                (semNome ? std::string("schema sem nome de arquivo") : std::string("chave de acesso ausente ou inválida"));
    if (FOwner) FOwner->FazerLog(item.Erro);
    return;
  }
  std::string pasta = GerarPathDistribuicao(item);
  // Without a folder, as when there is no owner, the bare file name is kept.
  item.NomeArq = pasta.empty() ? nome : IncluirSeparador(pasta) + nome;
}

void TRetDistDFeInt::CarregarArquivo(const std::string& CaminhoArquivo) {
  std::error_code ec;
  // The error_code form does not throw, so a path that cannot be queried is reported as not found
  // too.
  if (!std::filesystem::is_regular_file(CaminhoArquivo, ec))
    throw EZUReDFeException("Arquivo: " + CaminhoArquivo + " não encontrado.");
  std::ifstream f(CaminhoArquivo, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  std::string texto = ss.str();
  std::string out;
  std::size_t inicio = 0;
  // Accepts LF and CR LF and joins with CR LF. The break goes before each line but the first, so a
  // final one is lost: "a\nb\n" becomes "a\r\nb".
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = texto.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (inicio > 0) out += "\r\n";
    out += linha;
    inicio = fim + 1;
  }
  XmlRetorno = out;
}

bool TRetDistDFeInt::LerXMLFromFile(const std::string& CaminhoArquivo, const std::string& AtpDFe) {
  // Set before reading, as element names depend on it, and kept for later calls to LerXml.
  FptpDFe = AtpDFe;
  CarregarArquivo(CaminhoArquivo);
  bool ok = LerXml();
  // Does not wait for ok: after a failed reading, the items completed before it are still saved.
  if (FOwner && FOwner->Configuracoes().Arquivos().Salvar())
    for (const auto& item : docZip)
      if (!item->NomeArq.empty() && !item->XML.empty()) FOwner->Gravar(item->NomeArq, item->XML, "", true);
  return ok;
}

}  // namespace tarvo
