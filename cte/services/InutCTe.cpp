/*
 * Writes the request that voids a range of CT-e numbers and reads such requests and their answers
 * back. GerarXML builds the ID from the number fields, writes the group in layout order and
 * collects broken rules as alerts, while a number too wide for its place in the ID stops it with
 * an exception. Reading goes from file to text to LerXMLFromString, which fills the request from
 * its own element and then has a TRetInutCTe read the answer out of the same text. The readers
 * report failure by returning false, not by throwing.
 */
#include "cte/services/InutCTe.h"

#include <exception>
#include <fstream>
#include <sstream>

#include "cte/model/ProcCTe.h"
#include "cte/services/LeituraCTe.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo::cte {

using leitura::Atributo;

namespace {

using T = TZUReTipoCampo;

// The element itself or the first element of that name below it, depth first.
const TZUReXmlNode* Procurar(const TZUReXmlNode* no, const std::string& nome) {
  // Accepting null lets callers chain searches without testing each result, and it also ends the
  // search of an empty document.
  if (!no) return nullptr;
  if (SameText(no->LocalName(), nome)) return no;
  for (int i = 0; i < no->Childrens().Count(); ++i)
    if (const TZUReXmlNode* achado = Procurar(no->Childrens()[i], nome)) return achado;
  return nullptr;
}

// The justification as the layout takes it: no accents, one blank between words, line breaks
// as ";". The generator escapes the markup characters once, as it writes the field.
std::string LimparJustificativa(const std::string& j) {
  // CR LF is replaced as a pair first; otherwise one Windows line break would become ";;". So
  // "a\r\nb" gives "a;b".
  std::string s = StringReplace(RemoverAcentos(j), "\r\n", ";");
  s = StringReplace(StringReplace(s, "\r", ";"), "\n", ";");
  std::string r;
  for (char c : s) {
    // A blank or tab is dropped when the output already ends in a blank, and a tab that is kept
    // becomes a blank: "a \t b" gives "a b". One leading blank can survive the loop, which the
    // final Trim removes.
    if ((c == ' ' || c == '\t') && !r.empty() && r.back() == ' ') continue;
    r += c == '\t' ? ' ' : c;
  }
  return Trim(r);
}

// The number with zeros on the left to its width; one that does not fit is refused.
std::string Largura(int valor, std::size_t digitos, const char* campo) {
  const std::string s = std::to_string(valor);
  // With 3 digits, 7 gives "007", while 1000 and -1 are refused. Cutting or widening the number
  // instead would shift the later parts of the ID.
  if (valor < 0 || s.size() > digitos)
    throw EZUReDFeException(std::string("Inutilização recusada: ") + campo + " " + s + " não cabe em " +
                            std::to_string(digitos) + " dígitos");
  return IntToStrZero(valor, digitos);
}

}  // namespace

TRetInutCTe::TRetInutCTe() = default;
TRetInutCTe::~TRetInutCTe() = default;

// Fills the object from XmlRetorno, which the caller must set first. A false result may leave some
// fields already filled, since they are assigned as they are read.
bool TRetInutCTe::LerXml() {
  try {
    if (Trim(XmlRetorno).empty()) return false;
    TZUReXmlDocument doc;
    doc.LoadFromXml(XmlRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    // Id comes from the request when the text holds one, and is taken before the answer is looked
    // for, so it can be set even when the method returns false.
    if (const TZUReXmlNode* pedido = Procurar(raiz, "inutCTe"))
      if (const TZUReXmlNode* inf = ElementoAssinado(pedido, "infInut")) Id = Atributo(inf, "Id");

    const TZUReXmlNode* ret = Procurar(raiz, "retInutCTe");
    // Inside an answer only its own infInut counts. Without a retInutCTe the first infInut
    // anywhere serves, so a text holding just the request is also accepted.
    const TZUReXmlNode* grupo = ret ? Procurar(ret, "infInut") : Procurar(raiz, "infInut");
    if (!ret && !grupo) return false;
    versao = Atributo(ret, "versao");
    bool ok = false;
    tpAmb = StrToTpAmb(ok, ObterTextoFilho(grupo, "tpAmb"));
    verAplic = ObterTextoFilho(grupo, "verAplic");
    cStat = ObterInteiroFilho(grupo, "cStat");
    xMotivo = ObterTextoFilho(grupo, "xMotivo");
    cUF = ObterInteiroFilho(grupo, "cUF");
    // The number range and the protocol are read for this status only; with another status these
    // fields keep the values they had.
    if (cStat == 102) {
      ano = ObterInteiroFilho(grupo, "ano");
      CNPJ = ObterTextoFilho(grupo, "CNPJ");
      Modelo = ObterInteiroFilho(grupo, "mod");
      Serie = ObterInteiroFilho(grupo, "serie");
      nCTIni = ObterInteiroFilho(grupo, "nCTIni");
      nCTFin = ObterInteiroFilho(grupo, "nCTFin");
      dhRecbto = ObterDataHoraFilho(grupo, "dhRecbto");
      nProt = ObterTextoFilho(grupo, "nProt");
    }
    // Searched from the root, not from the answer, so where the request comes first in the
    // document its justification is the one found.
    if (const TZUReXmlNode* inf = Procurar(raiz, "infInut")) xJust = ObterTextoFilho(inf, "xJust");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TinutCTe::TinutCTe() = default;
TinutCTe::~TinutCTe() = default;

// Returns true only when no alert was raised; with alerts the XML is complete all the same. An
// exception from Largura leaves the output empty, because it was cleared first and nothing has
// been written yet.
bool TinutCTe::GerarXML() {
  TGerador& g = FGerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();

  const std::string cnpj = OnlyNumbers(CNPJ);
  // The layout takes a two-digit year: 2024 becomes 24, and 24 stays as it is.
  const int ano2 = ano > 2000 ? ano - 2000 : ano;
  ID = "ID" + Largura(cUF, 2, "cUF") + cnpj + Largura(modelo, 2, "modelo") + Largura(serie, 3, "série") +
       Largura(nCTIni, 9, "número inicial") + Largura(nCTFin, 9, "número final");
  // Called for its check alone, with the result dropped: a year that does not fit two digits is
  // refused here, before any element is written.
  Largura(ano2, 2, "ano");

  g.wGrupo("inutCTe" + AtributoXml("xmlns", NAMESPACE_CTE) + AtributoXml("versao", Versao));
  g.wGrupo("infInut" + AtributoXml("Id", ID));
  if (ID.size() < 39) g.wAlerta("DP04", "ID", "", "ID de inutilização inválido");
  g.wCampo(T::tcStr, "DP05", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcStr, "DP06", "xServ", 10, 10, 1, "INUTILIZAR");
  g.wCampo(T::tcInt, "DP07", "cUF", 2, 2, 1, cUF, "Código IBGE da UF");
  if (CodigoParaUF(cUF).empty()) g.wAlerta("DP07", "cUF", "Código IBGE da UF", "Conteúdo inválido");
  g.wCampo(T::tcInt, "DP08", "ano", 2, 2, 1, ano2, "Ano");
  g.wCampo(T::tcStr, "DP09", "CNPJ", 14, 14, 1, cnpj, "CNPJ(MF)");
  if (!ValidarCNPJ(cnpj)) g.wAlerta("DP09", "CNPJ", "CNPJ(MF)", "Conteúdo inválido");
  g.wCampo(T::tcInt, "DP10", "mod", 2, 2, 1, modelo, "Modelo do Documento Fiscal");
  g.wCampo(T::tcInt, "DP11", "serie", 1, 3, 1, serie, "Série do Documento Fiscal");
  g.wCampo(T::tcInt, "DP12", "nCTIni", 1, 9, 1, nCTIni, "Numero inicial");
  g.wCampo(T::tcInt, "DP13", "nCTFin", 1, 9, 1, nCTFin, "Numero final");
  // Equal numbers are valid and void a single document: 10 to 10 passes, 10 to 9 raises the alert.
  if (nCTFin < nCTIni) g.wAlerta("DP13", "nCTFin", "Numero final", "O numero final não pode ser menor que o inicial");
  // The text is cleaned before it is handed over, so the limits 15 and 255 go with the cleaned
  // justification and not with what the user typed.
  g.wCampo(T::tcStr, "CP14", "xJust", 15, 255, 1, LimparJustificativa(xJust), "Justificativa");
  g.wGrupo("/infInut");
  // The signature follows infInut as its sibling inside inutCTe. An empty URI means there is no
  // signature to write.
  if (!signature.URI.empty()) {
    signature.GerarXML();
    g.wTexto(signature.Gerador().ArquivoFormatoXML);
  }
  g.wGrupo("/inutCTe");
  return g.ListaDeAlertas.empty();
}

// Rebuilds the file's text with uniform line ends before parsing: "a\nb" becomes "a\r\nb\r\n".
// Returns false when the file cannot be opened.
bool TinutCTe::LerXML(const std::string& CaminhoArquivo) {
  std::ifstream f(CaminhoArquivo, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  const std::string texto = TextoDeArquivo(ss.str());
  // Lines joined by CR LF, one also after the last.
  std::string linhas;
  std::istringstream in(texto);
  for (std::string linha; std::getline(in, linha);) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linhas += linha + "\r\n";
  }
  return LerXMLFromString(linhas);
}

bool TinutCTe::LerXMLFromString(const std::string& AXML) {
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(AXML);
    const TZUReXmlNode* raiz = doc.Root();
    // The request is read from the infInut its signature can cover, never from the answer's.
    const TZUReXmlNode* pedido = Procurar(raiz, "inutCTe");
    if (const TZUReXmlNode* inf = pedido ? ElementoAssinado(pedido, "infInut") : nullptr) {
      ID = Atributo(inf, "Id");
      Versao = Atributo(inf, "versao");
      bool ok = false;
      tpAmb = StrToTpAmb(ok, ObterTextoFilho(inf, "tpAmb"));
      cUF = ObterInteiroFilho(inf, "cUF");
      ano = ObterInteiroFilho(inf, "ano");
      CNPJ = ObterTextoFilho(inf, "CNPJ");
      modelo = ObterInteiroFilho(inf, "mod");
      serie = ObterInteiroFilho(inf, "serie");
      nCTIni = ObterInteiroFilho(inf, "nCTIni");
      nCTFin = ObterInteiroFilho(inf, "nCTFin");
      xJust = ObterTextoFilho(inf, "xJust");
    }
    // Cleared even when the text has no request, so that a signature from an earlier read does not
    // remain.
    signature.Clear();
    if (pedido) LerSignature(ObterFilho(pedido, "Signature"), signature);

    // The answer is read into a fresh object, so nothing from a previous answer survives in
    // RetInutCTe once it is assigned.
    TRetInutCTe ret;
    ret.XmlRetorno = AXML;
    const bool lido = ret.LerXml();
    // With no ID from a request, the environment is taken from the answer instead.
    if (ID.empty()) {
      ID = ret.Id;
      tpAmb = ret.tpAmb;
    }
    RetInutCTe = ret;
    // The stored answer keeps its fields but not the full text they were read from.
    RetInutCTe.XmlRetorno.clear();
    return lido;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tarvo::cte
