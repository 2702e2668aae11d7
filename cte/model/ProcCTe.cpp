#include "cte/model/ProcCTe.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo::cte {

namespace {

constexpr const char* DeclaracaoXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The characters after the first A up to the first B that follows it; empty when either is
// missing.
std::string Entre(std::string_view texto, std::string_view a, std::string_view b) {
  std::size_t i = texto.find(a);
  if (i == std::string_view::npos) return {};
  i += a.size();
  std::size_t f = texto.find(b, i);
  if (f == std::string_view::npos) return {};
  return std::string(texto.substr(i, f - i));
}

bool EhBranco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the attribute Id in the text up to the first '>' (a start tag's attributes);
// empty when there is none.
std::string AtributoId(std::string_view inicioTag) {
  std::size_t fim = inicioTag.find('>');
  std::string_view tag = inicioTag.substr(0, fim);
  for (std::size_t p = tag.find("Id="); p != std::string_view::npos; p = tag.find("Id=", p + 1)) {
    if (p > 0 && !EhBranco(tag[p - 1])) continue;
    std::size_t q = p + 3;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    std::size_t f = tag.find(tag[q], q + 1);
    if (f == std::string_view::npos) return {};
    return std::string(tag.substr(q + 1, f - q - 1));
  }
  return {};
}

// The access key of a document: the value of its first Id attribute that begins with "CTe",
// without that prefix.
std::string ChaveDoDocumento(std::string_view xml) {
  for (std::size_t p = xml.find("Id="); p != std::string_view::npos; p = xml.find("Id=", p + 1)) {
    if (p > 0 && !EhBranco(xml[p - 1])) continue;
    std::size_t q = p + 3;
    if (q >= xml.size() || (xml[q] != '"' && xml[q] != '\'')) continue;
    if (xml.substr(q + 1, 3) != "CTe") continue;
    std::size_t f = xml.find(xml[q], q + 4);
    if (f == std::string_view::npos) return {};
    return std::string(xml.substr(q + 4, f - q - 4));
  }
  return {};
}

// The document model of an access key (its characters 21 and 22); 57 when they are not a
// number.
int ModeloDaChave(const std::string& chave) {
  if (chave.size() < 22) return 57;
  std::string modelo = chave.substr(20, 2);
  if (!IsAllDigits(modelo)) return 57;
  return StrToIntDef(modelo, 57);
}

std::string LerArquivoTodo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool ArquivoExiste(const std::string& caminho) {
  std::error_code ec;
  return !caminho.empty() && std::filesystem::is_regular_file(caminho, ec);
}

}  // namespace

TProcCTe::TProcCTe() : FGerador(std::make_unique<TGerador>()) {}

TProcCTe::TProcCTe(const TProcCTe& Source) : TProcCTe() { Assign(Source); }

TProcCTe& TProcCTe::operator=(const TProcCTe& Source) {
  Assign(Source);
  return *this;
}

TProcCTe::~TProcCTe() = default;

void TProcCTe::Assign(const TProcCTe& Source) {
  if (&Source == this) return;
  PathCTe = Source.PathCTe;
  PathRetConsReciCTe = Source.PathRetConsReciCTe;
  PathRetConsSitCTe = Source.PathRetConsSitCTe;
  Protocolo() = Source.Protocolo();
  chCTe = Source.chCTe;
  Versao = Source.Versao;
  XML_CTe = Source.XML_CTe;
  XML_prot = Source.XML_prot;
}

bool TProcCTe::GerarXML() {
  TGerador& g = *FGerador;
  g.ListaDeAlertas.clear();
  g.ArquivoFormatoXML.clear();

  if (XML_CTe.empty() && XML_prot.empty()) MontarDeArquivos();
  if (!g.ListaDeAlertas.empty() || XML_CTe.empty() || XML_prot.empty()) return false;

  chCTe = ChaveDoDocumento(XML_CTe);
  std::string envelope, elemento, corpo;
  switch (ModeloDaChave(chCTe)) {
    case 64:
      envelope = "GTVeProc";
      elemento = "GTVe";
      break;
    case 67:
      envelope = "cteOSProc";
      elemento = "CTeOS";
      break;
    default:
      envelope = "cteProc";
      elemento = "CTe";
      break;
  }
  corpo = Entre(XML_CTe, "<" + elemento + " xmlns", "</" + elemento + ">");
  if (corpo.empty() && elemento == "CTe") {
    envelope = "cteSimpProc";
    elemento = "CTeSimp";
    corpo = Entre(XML_CTe, "<CTeSimp xmlns", "</CTeSimp>");
  }
  // An envelope around tag fragments would be no document at all.
  if (corpo.empty()) {
    g.wAlerta("XR02", elemento, elemento, "Elemento do documento não encontrado");
    return false;
  }

  g.wTexto(DeclaracaoXml);
  g.wGrupo(envelope + AtributoXml("versao", Versao) + AtributoXml("xmlns", NAMESPACE_CTE));
  g.wTexto("<" + elemento + " xmlns" + corpo + "</" + elemento + ">");
  g.wTexto(XML_prot);
  g.wGrupo("/" + envelope);
  // The pieces are joined as text: what does not parse as one document (a NUL byte, an
  // unclosed element, an undefined entity in either piece) must not be stored as the legal form.
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(g.ArquivoFormatoXML);
  } catch (const std::exception& e) {
    g.ArquivoFormatoXML.clear();
    g.wAlerta("XR05", envelope, envelope, std::string("XML inválido: ") + e.what());
    return false;
  }
  return g.ListaDeAlertas.empty();
}

void TProcCTe::MontarDeArquivos() {
  TGerador& g = *FGerador;
  std::string documento, protocolo;
  bool pelosMembros = false;

  if (ArquivoExiste(PathCTe))
    documento = LerArquivoTodo(PathCTe);
  else
    g.wAlerta("XR04", "CTe", "CTe", "Arquivo não encontrado");

  chCTe = ChaveDoDocumento(documento);
  if (Trim(chCTe).empty()) g.wAlerta("XR01", "ID/CTe", "Numero da chave do CTe", MsgNenhumValorInformado);

  if (PathRetConsReciCTe.empty() && PathRetConsSitCTe.empty()) {
    if (!chCTe.empty())
      pelosMembros = true;
    else
      g.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", "Arquivo não encontrado");
  }

  if (!pelosMembros && !PathRetConsReciCTe.empty() && PathRetConsSitCTe.empty()) {
    if (ArquivoExiste(PathRetConsReciCTe))
      protocolo = ProtocoloDoLote();
    else
      g.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", "Arquivo não encontrado");
  }

  if (!pelosMembros && PathRetConsReciCTe.empty() && !PathRetConsSitCTe.empty()) {
    if (ArquivoExiste(PathRetConsSitCTe))
      protocolo = ProtocoloDaSituacao();
    else
      g.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", "Arquivo não encontrado");
  }

  if (pelosMembros) protocolo = ProtocoloDosMembros();

  XML_CTe = documento;
  XML_prot = protocolo;
}

// The protCTe group of the lot result that carries this document's key and a protocol number.
// A group that matches clears the alerts of the whole build.
std::string TProcCTe::ProtocoloDoLote() {
  TGerador& g = *FGerador;
  // Only the answer's own number counts here; one left by the caller would pick any group.
  nProt.clear();
  TLeitor leitor;
  leitor.CarregarArquivo(PathRetConsReciCTe);
  for (int i = 1;; ++i) {
    std::string grupo = leitor.rExtrai(1, "protCTe", "", i);
    if (grupo.empty()) return {};
    if (leitor.rCampo(TZUReTipoCampo::tcStr, "chCTe").AsString() == chCTe)
      nProt = leitor.rCampo(TZUReTipoCampo::tcStr, "nProt").AsString();
    if (!Trim(nProt).empty()) {
      g.ListaDeAlertas.clear();
      return grupo;
    }
    g.wAlerta("XR01", "PROTOCOLO/CTe", "Numero do protocolo", MsgNenhumValorInformado);
  }
}

// The protocol rebuilt from a situation answer: its infProt, or its infCanc when the document
// was cancelled (status 101) and the answer holds one.
std::string TProcCTe::ProtocoloDaSituacao() {
  std::string resposta = LerArquivoTodo(PathRetConsSitCTe);
  std::string status = Trim(Entre(resposta, "<cStat>", "</cStat>"));
  std::string secao;
  if (status == "101") secao = Entre(resposta, "<infCanc", "</infCanc>");
  if (secao.empty()) secao = Entre(resposta, "<infProt", "</infProt>");

  // The Id as the answer wrote it, escaped there already.
  const std::string id = AtributoId(secao);
  TElementoXml infProt("infProt");
  if (!id.empty()) infProt.AtributosProntos(" Id=\"" + id + "\"");

  // The authority's message stands beside infProt, in infFisco; an older answer kept it inside.
  std::string fisco = secao;
  if (Entre(fisco, "<cMsg>", "</cMsg>").empty()) fisco = Entre(resposta, "<infFisco>", "</infFisco>");
  std::string mensagem;
  if (!Entre(fisco, "<cMsg>", "</cMsg>").empty())
    mensagem = TElementoXml("infFisco").Xml(RecortarElemento(fisco, "cMsg") + RecortarElemento(fisco, "xMsg"));

  std::string campos;
  for (const char* tag : {"tpAmb", "verAplic", "chCTe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
    campos += RecortarElemento(secao, tag);
  return TElementoXml("protCTe").Atributo("versao", Versao).Xml(infProt.Xml(campos) + mensagem);
}

std::string TProcCTe::ProtocoloDosMembros() const {
  using E = TElementoXml;
  E infProt("infProt");
  if (!Id.empty()) infProt.Atributo("Id", Id);
  std::string p = infProt.Xml(E("tpAmb").Texto(TpAmbToStr(tpAmb)) + E("verAplic").Texto(verAplic) +
                              E("chCTe").Texto(chCTe) +
                              E("dhRecbto").Texto(FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dhRecbto)) +
                              E("nProt").Texto(nProt) + E("digVal").Texto(digVal) +
                              E("cStat").Texto(std::to_string(cStat)) + E("xMotivo").Texto(xMotivo));
  if (cMsg > 0 || !xMsg.empty())
    p += E("infFisco").Xml(E("cMsg").Texto(std::to_string(cMsg)) + E("xMsg").Texto(xMsg));
  return E("protCTe").Atributo("versao", Versao).Xml(p);
}

}  // namespace tarvo::cte
