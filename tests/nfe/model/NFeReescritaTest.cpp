#include <gtest/gtest.h>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/XmlTestSupport.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlReader.h"
#include "nfe/model/NFeXmlWriter.h"
#include "nfe/model/NFeXmlWriterTestSupport.h"

using namespace tarvo;
using namespace tarvo::nfe;
using tarvo::teste::ReadFile;
using tarvo::teste::SharedPath;
using tarvo::teste::TTempFolder;

namespace {

// The leaves of infNFe as "path=text" lines (attributes as "path/@name=value"), so that a
// difference names the field and both values.
void Folhas(xmlNode* no, const std::string& caminho, std::multiset<std::string>& saida) {
  for (xmlAttr* a = no->properties; a; a = a->next) {
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
    saida.insert(caminho + "/@" + reinterpret_cast<const char*>(a->name) + "=" + reinterpret_cast<const char*>(v));
    xmlFree(v);
  }
  bool temFilho = false;
  for (xmlNode* f = no->children; f; f = f->next)
    if (f->type == XML_ELEMENT_NODE) {
      temFilho = true;
      Folhas(f, caminho + "/" + reinterpret_cast<const char*>(f->name), saida);
    }
  if (!temFilho) {
    xmlChar* v = xmlNodeGetContent(no);
    saida.insert(caminho + "=" + reinterpret_cast<const char*>(v));
    xmlFree(v);
  }
}

xmlNode* Procurar(xmlNode* no, const char* nome) {
  for (; no; no = no->next) {
    if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST nome)) return no;
    if (xmlNode* r = Procurar(no->children, nome)) return r;
  }
  return nullptr;
}

int DentroDe(void* apice, xmlNode* no, xmlNode* pai) {
  for (xmlNode* n = no->type == XML_NAMESPACE_DECL ? pai : no; n; n = n->parent)
    if (n == apice) return 1;
  return 0;
}

struct TInfNFe {
  std::string Canonico;
  std::multiset<std::string> Folhas;
};

TInfNFe InfNFe(const std::string& xml) {
  TInfNFe r;
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  if (!doc) return r;
  if (xmlNode* inf = Procurar(xmlDocGetRootElement(doc), "infNFe")) {
    xmlOutputBuffer* buf = xmlAllocOutputBuffer(nullptr);
    if (xmlC14NExecute(doc, DentroDe, inf, XML_C14N_1_0, nullptr, 0, buf) >= 0) {
      r.Canonico.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
    }
    xmlOutputBufferClose(buf);
    Folhas(inf, "infNFe", r.Folhas);
  }
  xmlFreeDoc(doc);
  return r;
}

// One leaf "path=value" split in two.
std::pair<std::string, std::string> Partes(const std::string& folha) {
  const auto p = folha.find('=');
  return {folha.substr(0, p), folha.substr(p + 1)};
}

bool Numero(const std::string& t, double& v) {
  if (t.empty() || t.find_first_not_of("0123456789.-") != std::string::npos) return false;
  v = std::stod(t);
  return true;
}

// What a read and re-written note may change, and why; anything else is a fault.
// - A number written with the layout's decimals for its field (1.000 as 1.0000, 0230 as 230): the
//   model keeps values, not their texts.
// - An optional element of value zero left out: the writer writes optional amounts only when they
//   are above zero, and an absent amount means zero.
// - Each file's own cases, below.
std::vector<std::string> DiferencasInexplicadas(const TInfNFe& lido, const TInfNFe& escrito,
                                                const std::set<std::string>& proprias) {
  std::multimap<std::string, std::string> perdidas, ganhas;
  for (const auto& f : lido.Folhas)
    if (!escrito.Folhas.count(f)) perdidas.insert(Partes(f));
  for (const auto& f : escrito.Folhas)
    if (!lido.Folhas.count(f)) ganhas.insert(Partes(f));
  std::vector<std::string> r;
  for (const auto& [caminho, valor] : perdidas) {
    if (proprias.count(caminho)) continue;
    double a = 0, b = 0;
    bool explicada = Numero(valor, a) && a == 0 && !ganhas.count(caminho);
    for (auto [i, fim] = ganhas.equal_range(caminho); i != fim && !explicada; ++i)
      explicada = Numero(valor, a) && Numero(i->second, b) && a == b;
    if (!explicada) r.push_back("- " + caminho + "=" + valor);
  }
  for (const auto& [caminho, valor] : ganhas) {
    if (proprias.count(caminho)) continue;
    double a = 0, b = 0;
    bool explicada = false;
    for (auto [i, fim] = perdidas.equal_range(caminho); i != fim && !explicada; ++i)
      explicada = Numero(valor, a) && Numero(i->second, b) && a == b;
    if (!explicada) r.push_back("+ " + caminho + "=" + valor);
  }
  return r;
}

// The NFe element alone: a batch carries it inside enviNFe.
std::string SoANota(const std::string& xml) {
  if (xml.find("<enviNFe") == std::string::npos) return xml;
  const auto ini = xml.find("<NFe");
  const auto fim = xml.find("</NFe>");
  return xml.substr(ini, fim + 6 - ini);
}

bool AssinaturaConfere(const std::string& xml) {
  TTempFolder pasta;
  const std::string f = pasta.Write("nota.xml", xml);
  return std::system(("xmlsec1 --verify --insecure --id-attr:Id infNFe '" + f + "' >/dev/null 2>&1").c_str()) == 0;
}

// Authorised notes of other programs and the valid samples, read and written back: every group
// and value of fiscal meaning stays (no group lost or added, identities and offsets as read).
// None comes back canonically equal, so their signatures do not verify on the re-written text:
// each writes some numbers with other decimals than the layout's fixed ones this writer uses.
// That is why a signed note is stored, mailed and printed from its own text.
TEST(NFeReescritaTest, NotasAutorizadasVoltamComOQueDizem) {
  const struct {
    const char* Arquivo;
    std::set<std::string> Proprias;  // paths whose change is the layout's rule
  } casos[] = {
      {"fixtures/outside/nfce400-combustivel-procNFe.xml", {}},
      {"fixtures/outside/nfe310-partilha-icms-procNFe.xml", {}},
      {"fixtures/outside/nfe310-exterior-procNFe.xml", {}},
      // A foreign address is written with the municipality "EXTERIOR" of the layout.
      {"fixtures/outside/nfe200-importacao-procNFe.xml", {"infNFe/dest/enderDest/xMun"}},
      {"fixtures/outside/enviNFe400-rtc-IbsCbsMonofasico.xml", {}},
      {"fixtures/outside/nfe400-hom-procNFe.xml", {}},
      {"fixtures/nfe/nfe_layout4_com_prot.xml", {}},
      {"fixtures/nfe/nfce_com_qrcode.xml", {}},
      {"fixtures/nfe/nfce_sem_qrcode.xml", {}},
      {"fixtures/nfe/nfe_layout4.xml", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    const std::string original = SoANota(ReadFile(SharedPath(c.Arquivo)));
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(original);
    ASSERT_NO_THROW(leitor.LerXml());
    TNFeXmlWriter escritor(nfe);
    escritor.Opcoes().RetirarAcentos = false;
    escritor.GerarXml();
    const std::string escrito = escritor.Document().Xml();

    const TInfNFe lido = InfNFe(original), reescrito = InfNFe(escrito);
    ASSERT_FALSE(lido.Canonico.empty());
    EXPECT_EQ(DiferencasInexplicadas(lido, reescrito, c.Proprias), std::vector<std::string>{});
    if (std::string(c.Arquivo).find("outside/") != std::string::npos) {
      EXPECT_TRUE(AssinaturaConfere(original)) << "the fixture's own signature";
    }
    // Where nothing at all changed the re-written note is the signed one.
    if (lido.Canonico == reescrito.Canonico) {
      EXPECT_TRUE(AssinaturaConfere(escrito));
    }
  }
}

// The times of a note keep their instant: read ones go back with their own offsets, a new
// note's take its state's, never the machine's zone (CTest runs this under several TZ).
TEST(NFeReescritaTest, FusoDasDatasDaNota) {
  const TTimeZoneConf guardado = TimeZoneConf();
  TimeZoneConf() = TTimeZoneConf();
  std::string nota = ReadFile(SharedPath("fixtures/nfe/nfe_layout4.xml"));
  nota = std::regex_replace(nota, std::regex("<dhEmi>[^<]*</dhEmi>"), "<dhEmi>2025-03-10T10:00:00+01:00</dhEmi>");
  nota = std::regex_replace(nota, std::regex("<dhSaiEnt>[^<]*</dhSaiEnt>"),
                            "<dhSaiEnt>2025-03-10T11:00:00-00:00</dhSaiEnt>");
  TNFe lida;
  TNFeXmlReader leitor(&lida);
  leitor.SetArquivo(nota);
  leitor.LerXml();
  TNFeXmlWriter escritor(lida);
  escritor.GerarXml();
  const std::string escrito = escritor.Document().Xml();
  EXPECT_NE(escrito.find("<dhEmi>2025-03-10T10:00:00+01:00</dhEmi>"), std::string::npos);
  EXPECT_NE(escrito.find("<dhSaiEnt>2025-03-10T11:00:00-00:00</dhSaiEnt>"), std::string::npos);

  TNFe nova = nfe::teste::NotaCompleta();  // of São Paulo; Amazonas has another offset
  TNFeXmlWriter w(nova);
  w.GerarXml();
  EXPECT_NE(w.Document().Xml().find("<dhEmi>2025-03-10T10:30:00-03:00</dhEmi>"), std::string::npos);
  nova.Ide.cUF = 13;
  nova.Ide.dhCont = EncodeDateTime(2025, 3, 10, 9, 0, 0);
  nova.Ide.xJust = "FALHA NA COMUNICACAO COM A SEFAZ";
  w.GerarXml();
  EXPECT_NE(w.Document().Xml().find("<dhEmi>2025-03-10T10:30:00-04:00</dhEmi>"), std::string::npos);
  EXPECT_NE(w.Document().Xml().find("<dhCont>2025-03-10T09:00:00-04:00</dhCont>"), std::string::npos);
  TimeZoneConf() = guardado;
}

}  // namespace
