#include "nfe/model/ProcNFe.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "dfe/xml/dfeAuxiliar.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo::nfe {

namespace {

constexpr const char* MsgArquivoNaoEncontrado = "Arquivo não encontrado";

bool EhBranco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The file's bytes, unchanged when they are UTF-8 (the note must stay as it was signed), read
// as Windows-1252 otherwise; nothing when the file cannot be read.
std::optional<std::string> LerArquivo(const std::string& caminho) {
  std::error_code ec;
  if (caminho.empty() || !std::filesystem::is_regular_file(caminho, ec)) return std::nullopt;
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  if (arquivo.bad()) return std::nullopt;
  return EnsureUtf8(StripUtf8Bom(bytes));
}

// The value of the first Id attribute that begins with "NFe", without that prefix.
std::string ChaveDoId(const std::string& xml) {
  for (std::size_t p = xml.find("Id="); p != std::string::npos; p = xml.find("Id=", p + 3)) {
    if (p == 0 || !EhBranco(xml[p - 1])) continue;
    const std::size_t q = p + 3;
    if (q >= xml.size() || (xml[q] != '"' && xml[q] != '\'')) continue;
    const std::size_t fim = xml.find(xml[q], q + 1);
    if (fim == std::string::npos) break;
    const std::string valor = xml.substr(q + 1, fim - q - 1);
    if (StartsStr("NFe", valor)) return valor.substr(3);
  }
  return {};
}

// The NFe element of a note text, from its start tag to the first following end tag,
// unchanged (the signature inside it covers these bytes); empty when there is none. The
// writer's notes begin "<NFe xmlns"; an element without its own declaration takes the
// namespace of nfeProc, which is the same.
std::string ElementoNFe(const std::string& xml) {
  std::size_t p = 0;
  while ((p = xml.find("<NFe", p)) != std::string::npos) {
    const std::size_t c = p + 4;
    if (c < xml.size() && (EhBranco(xml[c]) || xml[c] == '>')) break;
    p = c;
  }
  if (p == std::string::npos) return {};
  const std::size_t fim = xml.find("</NFe>", p);
  if (fim == std::string::npos) return {};
  return xml.substr(p, fim + 6 - p);
}

// The versao attribute of the note's infNFe; empty when absent.
std::string VersaoDaNota(const std::string& nfe) {
  const std::size_t inf = nfe.find("<infNFe");
  if (inf == std::string::npos) return {};
  const std::size_t fimTag = nfe.find('>', inf);
  const std::size_t v = nfe.find("versao=\"", inf);
  if (v == std::string::npos || v > fimTag) return {};
  const std::size_t fim = nfe.find('"', v + 8);
  return fim == std::string::npos || fim > fimTag ? std::string() : nfe.substr(v + 8, fim - v - 8);
}

// Why the joined document is no processed note of its note: empty when it is one. The parts
// are joined as text, so the whole is parsed once: a broken protocol text, or the protocol of
// another note, must not be stored as this note's legal form.
std::string ConferirDocumento(const std::string& xml) {
  TZUReXmlDocument doc;
  try {
    doc.CarregarXmlParaLeitura(xml);
  } catch (const EZUReException& e) {
    return std::string("XML inválido: ") + e.what();
  }
  const TZUReXmlNode* nfe = doc.Root()->Childrens().FindAnyNs("NFe");
  const TZUReXmlNode* inf = nfe ? nfe->Childrens().FindAnyNs("infNFe") : nullptr;
  const TZUReXmlAttribute* id = inf ? inf->Attributes().GetItem("Id") : nullptr;
  const TZUReXmlNode* prot = doc.Root()->Childrens().FindAnyNs("protNFe");
  const TZUReXmlNode* infProt = prot ? prot->Childrens().FindAnyNs("infProt") : nullptr;
  const TZUReXmlNode* ch = infProt ? infProt->Childrens().FindAnyNs("chNFe") : nullptr;
  if (!infProt) return "Protocolo sem infProt";
  const std::string chaveNota = id ? Trim(id->Content()) : std::string();
  if (ch && "NFe" + Trim(ch->Content()) != chaveNota) return "Protocolo de outra NF-e";
  return {};
}

}  // namespace

TProcNFe::TProcNFe() : FGerador(std::make_unique<TGerador>()) {}

TProcNFe::TProcNFe(const TProcNFe& Source) : TProcNFe() { Assign(Source); }

TProcNFe& TProcNFe::operator=(const TProcNFe& Source) {
  Assign(Source);
  return *this;
}

TProcNFe::~TProcNFe() = default;

void TProcNFe::Assign(const TProcNFe& Source) {
  if (&Source == this) return;
  PathNFe = Source.PathNFe;
  PathRetConsReciNFe = Source.PathRetConsReciNFe;
  PathRetConsSitNFe = Source.PathRetConsSitNFe;
  Protocolo() = Source.Protocolo();
  chNFe = Source.chNFe;
  Versao = Source.Versao;
  XML_NFe = Source.XML_NFe;
  XML_prot = Source.XML_prot;
}

bool operator==(const TProcNFe& a, const TProcNFe& b) {
  return a.PathNFe == b.PathNFe && a.PathRetConsReciNFe == b.PathRetConsReciNFe &&
         a.PathRetConsSitNFe == b.PathRetConsSitNFe && a.Protocolo() == b.Protocolo() && a.chNFe == b.chNFe &&
         a.Versao == b.Versao && a.XML_NFe == b.XML_NFe && a.XML_prot == b.XML_prot;
}

bool TProcNFe::GerarXML() {
  TGerador& g = *FGerador;
  g.ListaDeAlertas.clear();

  if (XML_NFe.empty() && XML_prot.empty()) {
    CarregarDeArquivos();
  } else {
    if (Trim(XML_NFe).empty()) g.wAlerta("XR04", "NFE", "NFE", MsgNenhumValorInformado);
    if (Trim(XML_prot).empty())
      g.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", MsgNenhumValorInformado);
  }

  const std::string nfe = ElementoNFe(XML_NFe);
  if (nfe.empty() && !Trim(XML_NFe).empty())
    g.wAlerta("XR04", "NFE", "NFE", "Elemento NFe não encontrado");
  if (!g.ListaDeAlertas.empty() || nfe.empty() || Trim(XML_prot).empty()) return false;

  // nfeProc without a version fails the layout; the note's own version is the right one.
  const std::string versao = Trim(Versao).empty() ? VersaoDaNota(nfe) : Versao;
  const std::string quebra = g.Opcoes().IdentarXML ? "\r\n" : "";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + quebra +
                    TElementoXml("nfeProc").Atributo("versao", versao).Atributo("xmlns", NAMESPACE_NFE).Xml(
                        quebra + nfe + quebra + XML_prot + quebra);
  if (const std::string motivo = xml == JaConferido ? std::string() : ConferirDocumento(xml); !motivo.empty()) {
    g.wAlerta("XR05", "NFEPROC", "nfeProc", motivo);
    return false;
  }
  g.ArquivoFormatoXML = std::move(xml);
  return true;
}

void TProcNFe::CarregarDeArquivos() {
  TGerador& g = *FGerador;

  std::string nota;
  if (auto texto = LerArquivo(PathNFe)) nota = std::move(*texto);
  else g.wAlerta("XR04", "NFE", "NFE", MsgArquivoNaoEncontrado);

  chNFe = ChaveDoId(nota);
  if (Trim(chNFe).empty()) g.wAlerta("XR01", "ID/NFE", "Numero da chave da NFe", MsgNenhumValorInformado);

  const bool recibo = !PathRetConsReciNFe.empty();
  const bool situacao = !PathRetConsSitNFe.empty();
  std::string protocolo;
  if (recibo && situacao) {
    // Two answers could hold two different protocols; neither is taken.
    g.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", "Informe somente um arquivo de resposta");
  } else if (recibo) {
    protocolo = ProtocoloDaResposta(PathRetConsReciNFe, "PROTOCOLO");
  } else if (situacao) {
    protocolo = ProtocoloDaResposta(PathRetConsSitNFe, "SITUAÇÃO");
  } else if (!Trim(chNFe).empty() || !Trim(nProt).empty()) {
    protocolo = ProtocoloDosCampos();
  } else {
    g.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", MsgArquivoNaoEncontrado);
  }

  XML_NFe = nota;
  XML_prot = protocolo;
}

// The protNFe of the note in a batch-result or query answer, as received. Only the element
// whose chNFe is the note's key counts: a batch answer lists the protocols of every note of the
// batch, and a query answer of a cancelled note holds the cancellation beside the
// authorisation, which is the protocol of the processed note.
std::string TProcNFe::ProtocoloDaResposta(const std::string& arquivo, const std::string& tag) {
  TGerador& g = *FGerador;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec)) {
    g.wAlerta("XR06", tag, tag, MsgArquivoNaoEncontrado);
    return {};
  }
  TLeitor leitor;
  try {
    leitor.CarregarArquivo(arquivo);
  } catch (const EZUReException& e) {
    g.wAlerta("XR06", tag, tag, e.what());
    return {};
  }

  const std::string chave = Trim(chNFe);
  const std::size_t alertasAntes = g.ListaDeAlertas.size();
  for (int i = 1;; ++i) {
    std::string prot = leitor.rExtrai(1, "protNFe", "", i);
    if (prot.empty()) break;
    if (!chave.empty() && Trim(leitor.rCampo(TZUReTipoCampo::tcStr, "chNFe").AsString()) == chave) {
      nProt = leitor.rCampo(TZUReTipoCampo::tcStr, "nProt").AsString();
      const std::string numero = Trim(nProt);
      if (!numero.empty()) {
        if (prot.find("infProt Id") == std::string::npos)
          prot = StringReplace(prot, "<infProt>", "<infProt Id=\"ID" + numero + "\">");
        // The misses before this element are no longer reasons; earlier alerts stay.
        g.ListaDeAlertas.resize(alertasAntes);
        return prot;
      }
    }
    g.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", MsgNenhumValorInformado);
  }
  if (g.ListaDeAlertas.size() == alertasAntes)
    g.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", MsgNenhumValorInformado);
  return {};
}

std::string TProcNFe::ProtocoloDosCampos() const {
  // The authorizer's state gives the UTC offset; a virtual authorizer ("SV…") serves other
  // states, so the key's state counts then.
  std::string uf = verAplic.substr(0, 2);
  if (uf == "SV") uf = SiglaDaUF(StrToIntDef(chNFe.substr(0, 2), 0));

  std::string dh = DateTimeToISO(dhRecbto);
  if (StrToFloatDef(Trim(Versao), 0) >= 3.1 - 1e-9) dh += GetUTC(uf, dhRecbto);

  const std::string id = Pos("ID", nProt) > 0 ? nProt : "ID" + nProt;
  const std::string numero = StartsStr("ID", nProt) ? nProt.substr(2) : nProt;

  using E = TElementoXml;
  std::string inf = E("tpAmb").Texto(TpAmbToStr(tpAmb)) + E("verAplic").Texto(verAplic) + E("chNFe").Texto(chNFe) +
                    E("dhRecbto").Texto(dh);
  // nProt, digVal and the message pair are optional in the layout, and an empty one would
  // not validate.
  if (!Trim(numero).empty()) inf += E("nProt").Texto(numero);
  if (!Trim(digVal).empty()) inf += E("digVal").Texto(digVal);
  inf += E("cStat").Texto(std::to_string(cStat)) + E("xMotivo").Texto(xMotivo);
  if (!Trim(xMsg).empty()) inf += E("cMsg").Texto(std::to_string(cMsg)) + E("xMsg").Texto(xMsg);
  return E("protNFe").Atributo("versao", Versao).Xml(E("infProt").Atributo("Id", id).Xml(inf));
}

}  // namespace tarvo::nfe
