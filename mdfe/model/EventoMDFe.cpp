/*
 * Builds the XML of MDF-e events and reads the authority's answer to them. A table ties each event
 * type the issuer sends to its description and body element, and a writer derived from the MDF-e
 * writer uses it to build the body and, around it, the eventoMDFe envelope. Both generating
 * functions first make a small manifest from the event, then build the tree, set it as the
 * document root and only then take the text. The answer is read by a separate function that copies
 * the fields out of the parsed document.
 */
#include "mdfe/model/EventoMDFe.h"

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/model/MDFeXmlReader.h"
#include "mdfe/model/MDFeXmlWriter.h"

namespace tarvo::mdfe {

namespace {

using T = TZUReTipoCampo;
using enum TZUReTipoEvento;

// One row per event type. Esquema serves both as the name of the body element and as the text
// EsquemaDetalhe returns, so the two stay equal.
struct TTipoMDFe {
  TZUReTipoEvento Tipo;
  const char* Descricao;  // descEvento as the body's schema fixes it
  const char* Esquema;
};

// The events the issuer sends; the passage events are the administrations' own.
constexpr TTipoMDFe kTipos[] = {
    {teCancelamento, "Cancelamento", "evCancMDFe"},
    {teEncerramento, "Encerramento", "evEncMDFe"},
    {teInclusaoCondutor, "Inclusao Condutor", "evIncCondutorMDFe"},
    {teInclusaoDFe, "Inclusao DF-e", "evIncDFeMDFe"},
    {tePagamentoOperacao, "Pagamento Operacao MDF-e", "evPagtoOperMDFe"},
    {teConfirmaServMDFe, "Confirmacao Servico Transporte", "evConfirmaServMDFe"},
    {teAlteracaoPagtoServMDFe, "Alteracao Pagamento Servico MDFe", "evAlteracaoPagtoServMDFe"},
};

// Linear search that returns a pointer into the constant table, valid for the whole program, or
// null for a type without a row. Callers must handle the null: Detalhe writes a generic element
// and raises an alert, while the description and schema getters return empty text.
const TTipoMDFe* Tipo(TZUReTipoEvento t) {
  for (const TTipoMDFe& k : kTipos)
    if (k.Tipo == t) return &k;
  return nullptr;
}

// The writer of the event: the MDF-e writer's field rules over a manifest that only gives the
// author's state, whose offset the date-time takes.
class TEscritaEvento : public TMDFeXmlWriter {
public:
  // The event is held by reference, so it must outlive the writer.
  TEscritaEvento(TMDFe& Base, const TEventoMDFe& Evento) : TMDFeXmlWriter(Base), FEvento(Evento) {
    Opcoes().RetirarAcentos = false;
  }

  // Builds nothing: the tree comes from Evento or Detalhe and is handed over through Raiz.
  bool GerarXml() override { return true; }

  // Builds the element that goes inside detEvento. The order of the Anexar calls is the order of
  // the elements in the XML, so it must follow the schema of each type. A type without a case of
  // its own, such as teConfirmaServMDFe, ends up with just descEvento and nProt.
  TNoXml Detalhe() {
    const TEventoMDFe& e = FEvento;
    const TDetEventoMDFe& d = e.detEvento;
    const TTipoMDFe* tipo = Tipo(e.tpEvento);
    TNoXml det = CreateElement(tipo ? tipo->Esquema : "evMDFe");
    Anexar(*det, Texto("descEvento", 5, 60, 1, tipo ? tipo->Descricao : ""));
    if (e.tpEvento != teInclusaoCondutor) Anexar(*det, Texto("nProt", 15, 15, 1, d.nProt));
    switch (e.tpEvento) {
      case teCancelamento: Anexar(*det, Texto("xJust", 15, 255, 1, d.xJust)); break;
      case teEncerramento:
        Anexar(*det, AddNode(T::tcDat, "", "dtEnc", 10, 10, 1, Variant::FromDateTime(d.dtEnc)));
        Anexar(*det, Inteiro("cUF", 2, 2, 1, d.cUF));
        Anexar(*det, Inteiro("cMun", 7, 7, 1, d.cMun));
        // The indicator is written only when set; a false value leaves the element out instead of
        // writing a zero.
        if (d.indEncPorTerceiro) Anexar(*det, Texto("indEncPorTerceiro", 1, 1, 1, "1"));
        break;
      case teInclusaoCondutor: {
        TNoXml cond = CreateElement("condutor");
        Anexar(*cond, Texto("xNome", 2, 60, 1, d.xNome));
        // Punctuation is dropped before the 11-character limit is applied, so a CPF typed with
        // dots and dash still fits.
        Anexar(*cond, Texto("CPF", 11, 11, 1, OnlyNumbers(d.CPF)));
        Anexar(*det, std::move(cond));
        break;
      }
      case teInclusaoDFe:
        Anexar(*det, Inteiro("cMunCarrega", 7, 7, 1, d.cMunCarrega));
        Anexar(*det, Texto("xMunCarrega", 2, 60, 1, d.xMunCarrega));
        if (d.infDoc.Empty()) wAlerta("", "infDoc", "Documentos incluídos", "Informe ao menos uma NF-e a incluir");
        for (const auto& i : d.infDoc) {
          TNoXml doc = CreateElement("infDoc");
          Anexar(*doc, Inteiro("cMunDescarga", 7, 7, 1, i->cMunDescarga));
          Anexar(*doc, Texto("xMunDescarga", 2, 60, 1, i->xMunDescarga));
          Anexar(*doc, Texto("chNFe", 44, 44, 1, OnlyAlphaNum(i->chNFe)));
          Anexar(*det, std::move(doc));
        }
        break;
      case tePagamentoOperacao: {
        TNoXml viagens = CreateElement("infViagens");
        // Both numbers go out as text padded to exactly five digits: 3 becomes "00003". An integer
        // field would lose the zeros that the fixed length needs.
        Anexar(*viagens, Texto("qtdViagens", 5, 5, 1, IntToStrZero(d.qtdViagens, 5)));
        Anexar(*viagens, Texto("nroViagem", 5, 5, 1, IntToStrZero(d.nroViagem, 5)));
        Anexar(*det, std::move(viagens));
        // The payment event continues on purpose into the next case: its body is infViagens
        // followed by the same infPag groups that the change of payment writes alone.
        [[fallthrough]];
      }
      case teAlteracaoPagtoServMDFe:
        if (d.infPag.Empty()) wAlerta("", "infPag", "Pagamento", "Informe o pagamento da operação");
        for (const auto& p : d.infPag) Anexar(*det, GerarInfPag(*p, false));
        break;
      default: break;
    }
    // A type outside the table still yields an element, "evMDFe" with an empty description; this
    // alert tells the caller about it.
    if (!tipo) wAlerta("", "tpEvento", "Tipo do evento", "Evento não enviado pelo emitente do MDF-e: " + e.CodigoEvento());
    return det;
  }

  // Builds the whole envelope: infEvento with the identification fields and the body, then the
  // signature as its sibling.
  TNoXml Evento(bool TemplateAssinatura) {
    const TEventoMDFe& e = FEvento;
    TNoXml raiz = CreateElement("eventoMDFe", NAMESPACE_MDFE);
    raiz->SetAttribute("versao", "3.00");
    TNoXml inf = CreateElement("infEvento");
    inf->SetAttribute("Id", e.Id());
    Anexar(*inf, Inteiro("cOrgao", 2, 2, 1, e.cOrgao));
    Anexar(*inf, Texto("tpAmb", 1, 1, 1, TpAmbToStr(e.tpAmb)));
    Anexar(*inf, Documento(e.CNPJCPF));
    Anexar(*inf, Texto("chMDFe", 44, 44, 1, OnlyAlphaNum(e.chMDFe)));
    // The 25 characters are a date-time with its offset, in the form YYYY-MM-DDThh:mm:ss-03:00: 10
    // for the date, 1 for the T, 8 for the time and 6 for the offset.
    Anexar(*inf, Texto("dhEvento", 25, 25, 1, DataHora(e.dhEvento)));
    Anexar(*inf, Texto("tpEvento", 6, 6, 1, e.CodigoEvento()));
    Anexar(*inf, Inteiro("nSeqEvento", 1, 3, 1, e.nSeqEvento));
    TNoXml det = CreateElement("detEvento");
    det->SetAttribute("versaoEvento", "3.00");
    Anexar(*det, Detalhe());
    Anexar(*inf, std::move(det));
    Anexar(*raiz, std::move(inf));
    // Works on a copy because the event is const and the URI has to be set. The URI must repeat
    // the Id attribute of infEvento, since that is how the signature refers to the signed element.
    // Without a template request or a signature value, no signature is written.
    TSignature s = e.signature;
    if (TemplateAssinatura || !s.SignatureValue.empty()) {
      s.URI = "#" + e.Id();
      Anexar(*raiz, GerarSignature(s));
    }
    return raiz;
  }

  void Raiz(TNoXml No) { DefinirRaiz(std::move(No)); }

private:
  const TEventoMDFe& FEvento;
};

// The state is the first two characters of the access key: a key starting with "35" gives cUF 35.
// A key shorter than two characters, or one that does not start with a number, gives 0. cOrgao
// plays no part in this.
TMDFe BaseDoEvento(const TEventoMDFe& e) {
  TMDFe m;
  m.ide.cUF = e.chMDFe.size() >= 2 ? StrToIntDef(e.chMDFe.substr(0, 2), 0) : 0;
  m.infMDFe.Fuso = e.Fuso;
  return m;
}

}  // namespace

std::string TEventoMDFe::CodigoEvento() const { return TpEventoToStr(tpEvento); }

// Sequence 1 of type 110112 gives "ID110112", the key and "01", which is 54 characters with a
// 44-character key. From sequence 100 on, three digits are used and the Id grows by one.
std::string TEventoMDFe::Id() const {
  return "ID" + CodigoEvento() + OnlyAlphaNum(chMDFe) + IntToStrZero(nSeqEvento, nSeqEvento > 99 ? 3 : 2);
}

std::string TEventoMDFe::DescricaoEvento() const {
  const TTipoMDFe* t = Tipo(tpEvento);
  return t ? t->Descricao : std::string();
}

std::string TEventoMDFe::EsquemaDetalhe() const {
  const TTipoMDFe* t = Tipo(tpEvento);
  return t ? t->Esquema : std::string();
}

// The search covers only the codes of the MDF-e family, after trimming. When it fails, its return
// value is ignored and teNaoMapeado is returned.
TZUReTipoEvento TipoEventoMDFe(const std::string& ACodigo) {
  bool ok = false;
  const TZUReTipoEvento t = StrToTpEventoMembros(ok, Trim(ACodigo), TiposEventoDaFamilia(feMDFe));
  return ok ? t : teNaoMapeado;
}

std::string GerarXmlEvento(const TEventoMDFe& AEvento, bool ATemplateAssinatura, std::string* Alertas) {
  TMDFe base = BaseDoEvento(AEvento);
  TEscritaEvento w(base, AEvento);
  w.Raiz(w.Evento(ATemplateAssinatura));
  if (Alertas) {
    // Cleared first so that alerts of an earlier call do not remain; each alert then takes one
    // line. The XML is returned even when there are alerts.
    Alertas->clear();
    for (const auto& a : w.ListaDeAlertas) *Alertas += a + "\n";
  }
  return w.Document().Xml();
}

std::string GerarXmlDetalheEvento(const TEventoMDFe& AEvento) {
  TMDFe base = BaseDoEvento(AEvento);
  TEscritaEvento w(base, AEvento);
  auto det = w.Detalhe();
  // Inside eventoMDFe the body inherits the namespace of the root, so Detalhe does not set it;
  // standing alone, the body has to declare it itself.
  det->SetAttribute("xmlns", NAMESPACE_MDFE);
  w.Raiz(std::move(det));
  return w.Document().Xml();
}

TRetEventoMDFe LerRetEventoMDFe(const std::string& AXML) {
  TZUReXmlDocument doc;
  doc.LoadFromXml(AXML);
  const TZUReXmlNode* raiz = doc.Root();
  // The answer may be the root itself or a direct child of it, as when an envelope surrounds it;
  // deeper levels are not searched.
  const TZUReXmlNode* ret = raiz && raiz->LocalName() == "retEventoMDFe" ? raiz
                            : raiz ? raiz->Childrens().FindAnyNs("retEventoMDFe") : nullptr;
  if (!ret) throw EZUReException("Retorno do evento do MDF-e (retEventoMDFe) não encontrado.");
  const TZUReXmlNode* inf = ret->Childrens().FindAnyNs("infEvento");
  if (!inf) throw EZUReException("Retorno do evento do MDF-e sem infEvento.");
  // A missing element reads as empty text, so the numeric fields below, such as cStat, become 0
  // instead of failing.
  auto texto = [&](const char* nome) {
    const TZUReXmlNode* n = inf->Childrens().FindAnyNs(nome);
    return n ? Trim(n->Content()) : std::string();
  };
  TRetEventoMDFe r;
  bool ok = false;
  r.tpAmb = StrToTpAmb(ok, texto("tpAmb"));
  r.verAplic = texto("verAplic");
  r.cOrgao = StrToIntDef(texto("cOrgao"), 0);
  r.cStat = StrToIntDef(texto("cStat"), 0);
  r.xMotivo = texto("xMotivo");
  r.chMDFe = texto("chMDFe");
  r.tpEvento = texto("tpEvento");
  r.xEvento = texto("xEvento");
  r.nSeqEvento = StrToIntDef(texto("nSeqEvento"), 0);
  r.dhRegEvento = ObterConteudoNode(inf->Childrens().FindAnyNs("dhRegEvento"), T::tcDatHor).AsDateTime();
  r.nProt = texto("nProt");
  // Takes the answer element alone, leaving out any envelope around it.
  r.XML = ret->OuterXml();
  return r;
}

}  // namespace tarvo::mdfe
