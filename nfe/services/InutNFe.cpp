/*
 * Builds the request that invalidates a range of note numbers, and reads such a request or its
 * processed form back into the same object. GerarXML checks the widths, composes ID, writes
 * infInut and appends the signature when there is one. LerXML only loads a file and hands its text
 * to LerXMLFromString, which fills the request fields, the signature and RetInutNFe.
 * ObterNomeArquivo takes the name from ID, so ID must have been computed or read before.
 */
#include "nfe/services/InutNFe.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/Gerador.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo::nfe {

namespace {

constexpr int kUFMatoGrosso = 51;

// The number with zeros on the left to its width; one that does not fit is refused.
std::string Largura(std::int64_t valor, std::size_t digitos, const char* campo) {
  // The limit is ten to the power of digitos: with 3 digits it is 1000, so 999 passes, 7 becomes
  // "007", and 1000 or a negative value is refused.
  std::int64_t limite = 1;
  for (std::size_t i = 0; i < digitos; ++i) limite *= 10;
  if (valor < 0 || valor >= limite)
    throw EZUReDFeException(std::string("Inutilização recusada: ") + campo + " " + std::to_string(valor) +
                            " não cabe em " + std::to_string(digitos) + " dígitos");
  return IntToStrZero(valor, digitos);
}


}  // namespace

TinutNFe::TinutNFe() = default;
TinutNFe::~TinutNFe() = default;

std::string TinutNFe::GerarXML() {
  // The CNPJ in force may carry letters in its first twelve characters.
  const std::string emitente = UpperCase(OnlyAlphaNum(CNPJ));
  const bool cpf = cUF == kUFMatoGrosso && emitente.size() == 11;
  if (emitente.size() > 14)
    throw EZUReDFeException("Inutilização recusada: CNPJ/CPF " + emitente + " não cabe em 14 caracteres");

  // 2024 becomes 24 and 24 stays 24; 1999 is left whole and then refused by the two-digit check.
  const int ano2 = ano >= 2000 ? ano - 2000 : ano;
  const std::string sAno = Largura(ano2, 2, "ano");
  const std::string sUF = Largura(cUF, 2, "cUF");
  const std::string sModelo = Largura(modelo, 2, "modelo");
  const std::string sSerie = Largura(serie, 3, "série");
  const std::string sIni = Largura(nNFIni, 9, "número inicial");
  const std::string sFin = Largura(nNFFin, 9, "número final");

  // The parts have fixed widths, 2+2+14+2+3+9+9, so the Id is "ID" and 41 characters. An 11-digit
  // CPF gets "000" in front to fill the 14. The elements below carry the numbers without padding:
  // series 1 is "001" here and "1" in serie. All checks that can refuse a value come before this
  // line, so a refused request leaves ID and ano as they were.
  ID = "ID" + sUF + sAno + (cpf ? "000" + emitente : PadLeft(emitente, 14, '0')) + sModelo + sSerie + sIni + sFin;
  ano = ano2;

  using E = TElementoXml;
  // The layout's year has two digits also before 2010.
  const std::string inf = E("infInut").Atributo("Id", ID).Xml(
      E("tpAmb").Texto(TpAmbToStr(tpAmb)) + E("xServ").Texto("INUTILIZAR") + E("cUF").Texto(std::to_string(cUF)) +
      E("ano").Texto(sAno) + E(cpf ? "CPF" : "CNPJ").Texto(emitente) + E("mod").Texto(std::to_string(modelo)) +
      E("serie").Texto(std::to_string(serie)) + E("nNFIni").Texto(std::to_string(nNFIni)) +
      E("nNFFin").Texto(std::to_string(nNFFin)) + E("xJust").Texto(xJust));
  std::string assinatura;
  // With an empty URI the request is written without a signature.
  if (!signature.URI.empty()) {
    signature.GerarXML();
    assinatura = signature.Gerador().ArquivoFormatoXML;
  }
  return E("inutNFe").Atributo("xmlns", NAMESPACE_NFE).Atributo("versao", Versao).Xml(inf + assinatura);
}

std::string TinutNFe::ObterNomeArquivo() const {
  std::string id = OnlyAlphaNum(ID);
  if (StartsText("ID", id)) id = id.substr(2);
  return id + "-ped-inu.xml";
}

bool TinutNFe::LerXML(const std::string& CaminhoArquivo) {
  std::ifstream f(CaminhoArquivo, std::ios::binary);
  if (!f) throw EZUReDFeException("Arquivo: " + CaminhoArquivo + " não encontrado.");
  std::ostringstream ss;
  ss << f.rdbuf();
  return LerXMLFromString(ss.str());
}

bool TinutNFe::LerXMLFromString(const std::string& AXML) {
  XML = AXML;
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(AXML);
    const TZUReXmlNode* raiz = doc.Root();
    // XML already holds the new text at this point, also when the result is false.
    if (!raiz) return false;
    Versao = ObterConteudoAtributo(raiz->Attributes().GetItem("versao"));
    // The request is read from the one infInut its signature can cover.
    const TZUReXmlNode* pedido =
        SameText(raiz->LocalName(), "procInutNFe") ? ElementoAssinado(raiz, "inutNFe") : raiz;

    if (const TZUReXmlNode* inf = ElementoAssinado(pedido, "infInut")) {
      ID = ObterConteudoAtributo(inf->Attributes().GetItem("Id"));
      bool ok = false;
      tpAmb = StrToTpAmb(ok, ObterTextoFilho(inf, "tpAmb"));
      cUF = ObterInteiroFilho(inf, "cUF");
      ano = ObterInteiroFilho(inf, "ano");
      CNPJ = ObterCNPJCPFNode(inf);
      modelo = ObterInteiroFilho(inf, "mod");
      serie = ObterInteiroFilho(inf, "serie");
      nNFIni = ObterInteiroFilho(inf, "nNFIni");
      nNFFin = ObterInteiroFilho(inf, "nNFFin");
      xJust = ObterTextoFilho(inf, "xJust");
    }
    // Cleared first, so that a signature from an earlier read does not survive a text without one.
    signature.Clear();
    LerSignature(ObterFilho(pedido, "Signature"), signature);

    // Nothing of an answer read before stays behind.
    RetInutNFe = TRetInutNFe();
    RetInutNFe.XmlRetorno = AXML;
    if (RetInutNFe.LerXml()) {
      // The answer gives the Id and the environment only when the request part left ID empty.
      if (ID.empty()) {
        ID = RetInutNFe.Id;
        tpAmb = RetInutNFe.tpAmb;
      }
      // An answer without a justification takes the request's.
      if (RetInutNFe.xJust.empty()) RetInutNFe.xJust = xJust;
    }
    return true;
  } catch (const std::exception&) {
    // A failure midway keeps the fields assigned up to then, so the object must not be used as a
    // complete request after false.
    return false;
  }
}

}  // namespace tarvo::nfe
