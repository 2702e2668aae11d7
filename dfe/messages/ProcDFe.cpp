#include "dfe/messages/ProcDFe.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

namespace {

std::string LerArquivoExistente(const std::string& caminho) {
  std::error_code ec;
  if (caminho.empty() || !std::filesystem::is_regular_file(caminho, ec)) throw EZUReException("Arquivo não encontrado");
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw EZUReException("Arquivo não encontrado");
  std::ostringstream ss;
  ss << in.rdbuf();
  return EnsureUtf8(StripUtf8Bom(ss.str()));
}

// Every element with that local name, depth first, in document order.
void Coletar(TZUReXmlNode* no, const std::string& nome, TZUReXmlNodeArray& achados) {
  for (TZUReXmlNode* filho : no->Childrens()) {
    if (filho->NodeType() != TZUReXmlNodeType::ntElement) continue;
    if (filho->LocalName() == nome) achados.push_back(filho);
    else Coletar(filho, nome, achados);
  }
}

// The authoriser's message, cMsg and xMsg: the layout has them as an optional pair whose text
// may not be empty, so without a text neither is written. Both come as markup.
std::string ParMensagem(const std::string& codigo, const std::string& texto) {
  if (Trim(texto).empty()) return {};
  return TElementoXml("cMsg").Xml(codigo) + TElementoXml("xMsg").Xml(texto);
}

}  // namespace

TProcDFe::TProcDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupo, std::string AtagDFe)
    : FVersao(std::move(AVersao)),
      FNameSpace(std::move(ANameSpace)),
      FtagGrupo(std::move(AtagGrupo)),
      FtagDFe(std::move(AtagDFe)) {}

TProcDFe::~TProcDFe() = default;

void TProcDFe::Assign(const TProcDFe& o) {
  PathDFe = o.PathDFe;
  PathRetConsReciDFe = o.PathRetConsReciDFe;
  PathRetConsSitDFe = o.PathRetConsSitDFe;
  Protocolo() = o.Protocolo();
  chDFe = o.chDFe;
  XML_DFe = o.XML_DFe;
  XML_prot = o.XML_prot;
}

std::string TProcDFe::ProtocoloDoRecibo() const {
  // A receipt answer may hold the protocols of several documents: the one whose key is the
  // document's is taken. Nothing is raised from here; no protocol gives an empty text.
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(LerArquivoExistente(PathRetConsReciDFe));
    TZUReXmlNodeArray grupos;
    if (doc.Root()) {
      if (doc.Root()->LocalName() == "prot" + FtagDFe) grupos.push_back(doc.Root());
      else Coletar(doc.Root(), "prot" + FtagDFe, grupos);
    }
    for (TZUReXmlNode* prot : grupos) {
      const TZUReXmlNode* inf = prot->Childrens().FindAnyNs("infProt");
      const TZUReXmlNode* dados = inf ? inf : prot;
      std::string chave = ObterConteudoNode(dados->Childrens().FindAnyNs("ch" + FtagDFe), TZUReTipoCampo::tcStr).AsString();
      if (chave != chDFe) continue;
      std::string numero = ObterConteudoNode(dados->Childrens().FindAnyNs("nProt"), TZUReTipoCampo::tcStr).AsString();
      if (numero.empty()) return {};
      std::string texto = prot->OuterXml();
      if (texto.find("infProt Id") == std::string::npos)
        texto = StringReplace(texto, "<infProt>", "<infProt" + AtributoXml("Id", "ID" + numero) + ">");
      return texto;
    }
  } catch (const std::exception&) {
  }
  return {};
}

std::string TProcDFe::ProtocoloDaSituacao(const std::string& S) const {
  const std::string D = FtagDFe;
  std::string situacao = Trim(RetornarConteudoEntre(S, "<cStat>", "</cStat>"));
  // A cancelled document carries its cancellation group instead of the authorisation.
  std::string P = (situacao == "101" || situacao == "151" || situacao == "155")
                      ? RetornarConteudoEntre(S, "<infCanc", "</infCanc>")
                      : RetornarConteudoEntre(S, "<infProt", "</infProt>");
  const std::string campos =
      RecortarElemento(S, "tpAmb") + RecortarElemento(S, "verAplic") + RecortarElemento(S, "ch" + D) +
      RecortarElemento(P, "dhRecbto") + RecortarElemento(P, "nProt") + RecortarElemento(S, "digVal") +
      RecortarElemento(S, "cStat") + RecortarElemento(S, "xMotivo") +
      ParMensagem(RetornarConteudoEntre(S, "<cMsg>", "</cMsg>"), RetornarConteudoEntre(S, "<xMsg>", "</xMsg>"));
  return TElementoXml("prot" + D).Atributo("versao", FVersao).Xml(
      TElementoXml("infProt").Atributo("Id", "ID" + RetornarConteudoEntre(P, "<nProt>", "</nProt>")).Xml(campos));
}

std::string TProcDFe::ProtocoloDosCampos() const {
  const std::string D = FtagDFe;
  // The offset of the receipt time is the authoriser's state: the first letters of its
  // application version, or, for the national services (SV…), the state of the key.
  std::string uf = verAplic.substr(0, 2);
  if (uf == "SV") uf = SiglaDaUF(StrToIntDef(chDFe.substr(0, 2), 0));
  std::string dh = DateTimeToISO(dhRecbto) + GetUTC(uf, dhRecbto);
  using E = TElementoXml;
  const std::string campos = E("tpAmb").Texto(TipoAmbienteToStr(tpAmb)) + E("verAplic").Texto(verAplic) +
                             E("ch" + D).Texto(chDFe) + E("dhRecbto").Texto(dh) + E("nProt").Texto(nProt) +
                             E("digVal").Texto(digVal) + E("cStat").Texto(std::to_string(cStat)) +
                             E("xMotivo").Texto(xMotivo) + ParMensagem(std::to_string(cMsg), EscaparValorXml(xMsg));
  return E("prot" + D).Atributo("versao", FVersao).Xml(E("infProt").Atributo("Id", "ID" + nProt).Xml(campos));
}

std::string TProcDFe::GerarXML() {
  const std::string D = FtagDFe;
  if (XML_DFe.empty() && XML_prot.empty()) {
    nProt = OnlyNumbers(nProt);
    std::string documento = LerArquivoExistente(PathDFe);
    chDFe = RetornarConteudoEntre(documento, "Id=\"" + D, "\"");
    if (Trim(chDFe).empty()) throw EZUReException("Numero da chave da DFe:Nenhum valor informado");

    std::string protocolo;
    bool recibo = !PathRetConsReciDFe.empty(), situacao = !PathRetConsSitDFe.empty();
    if (!recibo && !situacao) {
      protocolo = ProtocoloDosCampos();
    } else if (recibo && !situacao) {
      LerArquivoExistente(PathRetConsReciDFe);  // a missing file is an error of the caller
      protocolo = ProtocoloDoRecibo();
    } else if (situacao && !recibo) {
      protocolo = ProtocoloDaSituacao(LerArquivoExistente(PathRetConsSitDFe));
    }
    XML_DFe = documento;
    XML_prot = protocolo;
  }

  if (XML_DFe.empty() || XML_prot.empty()) return {};
  // The document is copied byte for byte from its own start tag, so its signature still holds.
  std::string corpo = RetornarConteudoEntre(XML_DFe, "<" + D + " xmlns", "</" + D + ">");
  if (corpo.empty()) return {};
  // The namespace comes whole (xmlns="…").
  std::string xml = TElementoXml(FtagGrupo).AtributosProntos(" " + FNameSpace).Atributo("versao", FVersao).Xml(
      "<" + D + " xmlns" + corpo + "</" + D + ">" + XML_prot);
  // The pieces are joined as text: what does not parse as one document is no processed document.
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(xml);
  } catch (const std::exception&) {
    return {};
  }
  return xml;
}

}  // namespace tarvo
