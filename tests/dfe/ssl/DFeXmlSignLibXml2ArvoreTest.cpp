// Signing and validating the tree a writer built, beside the same text signed and validated.

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SSLTestSupport.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/xml/LeituraXml.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;
using namespace tarvo::teste;
namespace fs = std::filesystem;

namespace {

const char* const kNsNota = "urn:tarvo:teste";

// The note's shape: elements made without a namespace under a root that declares the default
// one, as the writers build them.
std::unique_ptr<TZUReXmlDocument> Nota(const std::string& nome, const std::string& numero, bool indentado = false) {
  auto doc = std::make_unique<TZUReXmlDocument>();
  doc->SetSaveOptions(indentado ? TSaveOptions{TSaveOption::soNoDecl, TSaveOption::soNoEmpty, TSaveOption::soFormat}
                                : TSaveOptions{TSaveOption::soNoDecl, TSaveOption::soNoEmpty});
  TZUReXmlNode* raiz = doc->SetRoot(doc->CreateElement("NFe", kNsNota));
  TZUReXmlNode* inf = raiz->AddChild("infNFe");
  inf->SetAttribute("Id", "NFe35250311222333000181550010000000261000000261");
  inf->SetAttribute("versao", "4.00");
  inf->AddChild("xNome")->SetContent(nome);
  inf->AddChild("nNF")->SetContent(numero);
  inf->AddChild("vazio");
  return doc;
}

class AssinadorArvore : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = MakeTempDir("tarvo-arvore-");
    esquema = pasta + "/nota.xsd";
    GravarArquivo(esquema,
                  std::string("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"") + kNsNota +
                      "\" elementFormDefault=\"qualified\"><xs:element name=\"NFe\"><xs:complexType><xs:sequence>"
                      "<xs:element name=\"infNFe\"><xs:complexType><xs:sequence>"
                      "<xs:element name=\"xNome\" type=\"xs:string\"/><xs:element name=\"nNF\" type=\"xs:int\"/>"
                      "<xs:element name=\"vazio\" type=\"xs:string\"/></xs:sequence>"
                      "<xs:attribute name=\"Id\" type=\"xs:ID\"/><xs:attribute name=\"versao\" type=\"xs:string\"/>"
                      "</xs:complexType></xs:element><xs:any namespace=\"http://www.w3.org/2000/09/xmldsig#\" "
                      "processContents=\"skip\" minOccurs=\"0\"/></xs:sequence></xs:complexType></xs:element>"
                      "</xs:schema>");
  }
  void TearDown() override { fs::remove_all(pasta); }

  void Configurar(TSSLXmlSignLib lib) {
    ssl.SetSSLCryptLib(lib == xsMsXmlCapicom ? cryCapicom : cryOpenSSL);
    ssl.SetArquivoPFX(Certificado("empresa.pfx"));
    ssl.SetSenha("senha123");
    AtivarSSLXmlSignLib(ssl, lib);
  }

  bool XmlsecVerifica(const std::string& xml) {
    const std::string arq = pasta + "/verificar.xml";
    GravarArquivo(arq, xml);
    std::string saida;
    return Executar("xmlsec1 --verify --trusted-pem '" + Certificado("ca.pem") + "' --id-attr:Id infNFe '" + arq + "'",
                    &saida) == 0;
  }

  TDFeSSL ssl;
  std::string pasta, esquema;
};

// The tree road gives the bytes of the text road, reading only the signature's template where
// it takes the tree; a text it cannot take as it stands is signed as text, the tree untouched.
TEST_F(AssinadorArvore, MesmosBytesQueOTextoComMenosLeituras) {
  const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Caso {
    const char* Nome;
    TSSLXmlSignLib Lib;
    std::string NomeEmitente;
    bool Indentado;
    bool Declaracao;
    bool Arvore;  // the tree is taken
    bool JaAssinada = false;  // the writer wrote a signature read before
  } casos[] = {
      {"nota simples", xsLibXml2, "EMPRESA & FILHOS <LTDA> ÇÃO", false, true, true},
      {"sem declaração", xsLibXml2, "EMPRESA", false, false, true},
      {"retorno de carro no conteúdo", xsLibXml2, "LINHA\rDUAS", false, true, false},
      {"indentado", xsLibXml2, "EMPRESA", true, true, false},
      {"assinante MSXML", xsMsXml, "EMPRESA", false, true, false},
      {"assinatura escrita de novo", xsLibXml2, "EMPRESA", false, true, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    Configurar(c.Lib);
    auto doc = Nota(c.NomeEmitente, "26", c.Indentado);
    if (c.JaAssinada) {
      TZUReXmlNode* assinatura =
          doc->Root()->AppendChild(doc->CreateElement("Signature", "http://www.w3.org/2000/09/xmldsig#"));
      assinatura->AddChild("SignatureValue")->SetContent("QUJD");
    }
    const std::string antesDeAssinar = doc->Root()->OuterXml();
    const std::string texto = (c.Declaracao ? declaracao : "") + doc->Xml();
    const std::string pelaTexto = ssl.Assinar(texto, "NFe", "infNFe");

    bool arvore = !c.Arvore;
    const std::uint64_t antes = ContagemLeiturasXml();
    const std::string pelaArvore = ssl.AssinarArvore(doc->XmlDoc(), texto, "NFe", "infNFe", arvore);
    const std::uint64_t leituras = ContagemLeiturasXml() - antes;
    EXPECT_EQ(arvore, c.Arvore);
    EXPECT_EQ(pelaArvore, pelaTexto);
    EXPECT_TRUE(XmlsecVerifica(pelaArvore));
    if (c.Arvore) {
      EXPECT_EQ(leituras, 1u);  // the signature's template
      // The tree now holds the signed document.
      EXPECT_NE(doc->Root()->OuterXml().find("<SignatureValue>"), std::string::npos);
    } else {
      EXPECT_EQ(doc->Root()->OuterXml(), antesDeAssinar);
      EXPECT_EQ(Contar(pelaArvore, "<Signature "), 1u);
    }
  }
}

// The writer's tree validates as its text does, its elements taken in the default namespace as
// a parse takes them, without reading the text; a schema error gives the text's message.
TEST_F(AssinadorArvore, ValidacaoDaArvoreComoADoTexto) {
  Configurar(xsLibXml2);
  for (const char* numero : {"26", "vinte e seis"}) {
    SCOPED_TRACE(numero);
    auto doc = Nota("EMPRESA", numero);
    bool arvore = false;
    const std::string assinado = ssl.AssinarArvore(doc->XmlDoc(), doc->Xml(), "NFe", "infNFe", arvore);
    ASSERT_TRUE(arvore);
    std::string msgTexto, msgArvore;
    const bool peloTexto = ssl.Validar(assinado, esquema, msgTexto);
    const std::uint64_t antes = ContagemLeiturasXml();
    const bool pelaArvore = ssl.ValidarArvore(doc->XmlDoc(), assinado, esquema, msgArvore);
    EXPECT_EQ(ContagemLeiturasXml() - antes, 0u);
    EXPECT_EQ(pelaArvore, peloTexto);
    EXPECT_EQ(pelaArvore, std::string(numero) == "26");
    EXPECT_EQ(msgArvore, msgTexto);
  }
}

// The elements of a tree in document order.
void Elementos(xmlNodePtr n, std::vector<xmlNodePtr>& saida) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    saida.push_back(n);
    Elementos(n->children, saida);
  }
}

// Each element of a writer's tree is taken in the namespace a parse of its text gives it, with
// defaults declared again, undeclared and declared on elements already in a namespace.
TEST_F(AssinadorArvore, ArvoreTomaOsNamespacesDaLeitura) {
  Configurar(xsLibXml2);
  auto doc = std::make_unique<TZUReXmlDocument>();
  doc->SetSaveOptions(TSaveOptions{TSaveOption::soNoDecl, TSaveOption::soNoEmpty});
  TZUReXmlNode* raiz = doc->SetRoot(doc->CreateElement("NFe", kNsNota));
  TZUReXmlNode* inf = raiz->AddChild("infNFe");
  inf->SetAttribute("Id", "NFe35250311222333000181550010000000261000000261");
  TZUReXmlNode* outro = inf->AddChild("outro");
  xmlNewNs(outro->XmlNode(), reinterpret_cast<const xmlChar*>("urn:outro"), nullptr);
  outro->AddChild("dentroDoOutro")->AddChild("maisFundo")->SetContent("1");
  TZUReXmlNode* semNs = inf->AddChild("semNamespace");
  xmlNewNs(semNs->XmlNode(), reinterpret_cast<const xmlChar*>(""), nullptr);
  TZUReXmlNode* volta = semNs->AddChild("deNovo")->AddChild("volta", "urn:volta");
  volta->AddChild("naVolta");
  semNs->AddChild("depois");
  inf->AddChild("noFim")->SetContent("2");
  const std::string texto = doc->Xml();

  std::string msg;
  ssl.ValidarArvore(doc->XmlDoc(), texto, esquema, msg);

  TErroLibXml2 erro;
  TDocXml lido = LerDocumentoXml(texto, erro);
  ASSERT_TRUE(lido) << erro.Mensagem;
  std::vector<xmlNodePtr> daArvore, daLeitura;
  Elementos(xmlDocGetRootElement(doc->XmlDoc()), daArvore);
  Elementos(xmlDocGetRootElement(lido.get()), daLeitura);
  ASSERT_EQ(daArvore.size(), daLeitura.size());
  auto href = [](xmlNodePtr e) {
    return e->ns && e->ns->href ? std::string(reinterpret_cast<const char*>(e->ns->href)) : std::string("(nenhum)");
  };
  for (std::size_t i = 0; i < daArvore.size(); ++i) {
    SCOPED_TRACE(reinterpret_cast<const char*>(daArvore[i]->name));
    EXPECT_EQ(href(daArvore[i]), href(daLeitura[i]));
  }
}

// A tree whose text would not be read back as that tree is validated from its text.
TEST_F(AssinadorArvore, ArvoreQueOTextoNaoRepeteValidaOTexto) {
  Configurar(xsLibXml2);
  auto doc = Nota("LINHA\rDUAS", "26");
  const std::string texto = doc->Xml();
  std::string msg;
  const std::uint64_t antes = ContagemLeiturasXml();
  EXPECT_TRUE(ssl.ValidarArvore(doc->XmlDoc(), texto, esquema, msg)) << msg;
  EXPECT_EQ(ContagemLeiturasXml() - antes, 1u);
}

}  // namespace
