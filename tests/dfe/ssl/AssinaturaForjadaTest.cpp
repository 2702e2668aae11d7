#include <gtest/gtest.h>

#include <string>

#include "SSLTestSupport.h"
#include "XmlSignTestSupport.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "dfe/ssl/DadosCertificado.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/ZUReXmlDocument.h"

using namespace tarvo;
using namespace tarvo::teste;

namespace {

// The element of that name, start tag to end tag, as it stands in the text.
std::string Elemento(const std::string& xml, const std::string& nome) {
  std::size_t a = xml.find("<" + nome + " ");
  std::size_t b = xml.find("</" + nome + ">", a);
  if (a == std::string::npos || b == std::string::npos) return {};
  return xml.substr(a, b + nome.size() + 3 - a);
}

// The signed information group as a forger writes it: another issuer and a total of 0.01, under
// another identifier unless the same one is kept.
std::string Forjar(const std::string& inf, bool mesmoId) {
  std::string f = inf;
  const std::size_t id = f.find("Id=\"") + 4;
  const std::size_t fimId = f.find('"', id);
  if (!mesmoId) f[fimId - 1] = f[fimId - 1] == '1' ? '2' : '1';
  auto trocar = [&f](const std::string& tag, const std::string& valor) {
    std::size_t v = f.find(tag);
    if (v == std::string::npos) return false;
    v += tag.size();
    f.replace(v, f.find('<', v) - v, valor);
    return true;
  };
  if (!trocar("<xNome>", "EMITENTE FORJADO")) trocar("<xJust>", "EMITENTE FORJADO");
  trocar("<vNF>", "0.01") || trocar("<vTPrest>", "0.01");
  return f;
}

struct TFamilia {
  const char* Nome;
  std::string (*Assinado)();  // a document whose signature holds
  const char* Documento;      // the element that carries the signature
  const char* Inf;            // the signed element
  const char* Suplemento;     // the unsigned group beside it
};

std::string NFeDeFora() { return ReadFile(SharedPath("fixtures/outside/nfe400-hom-procNFe.xml")); }
std::string CTeDeFora() { return ReadFile(SharedPath("fixtures/outside/cte200-procCTe.xml")); }
std::string CTeOSDeFora() { return ReadFile(SharedPath("fixtures/outside/cteos300-procCTe.xml")); }

// The test company's signature on its cancellation event.
std::string EventoAssinado() {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetArquivoPFX(Certificado("empresa.pfx"));
  ssl.SetSenha("senha123");
  AtivarSSLXmlSignLib(ssl, xsLibXml2);
  std::string e = EventoCancelamento();
  return ssl.Assinar(e.substr(0, e.find("<Signature")) + "</evento>", "evento", "infEvento");
}

const TFamilia kFamilias[] = {
    {"NF-e", NFeDeFora, "NFe", "infNFe", "infNFeSupl"},
    {"CT-e", CTeDeFora, "CTe", "infCte", "infCTeSupl"},
    {"CT-e OS", CTeOSDeFora, "CTeOS", "infCte", "infCTeSupl"},
    {"evento", EventoAssinado, "evento", "infEvento", "detEvento"},
};

struct TForjado {
  const char* Nome;
  std::string (*Montar)(const std::string& xml, const TFamilia& f);
};

std::string Trocar(const std::string& xml, const TFamilia& f, const std::string& por) {
  return StringReplace(xml, Elemento(xml, f.Inf), por);
}

const TForjado kForjados[] = {
    {"forjado antes do original",
     [](const std::string& x, const TFamilia& f) { return Trocar(x, f, Forjar(Elemento(x, f.Inf), false) + Elemento(x, f.Inf)); }},
    {"forjado depois do original",
     [](const std::string& x, const TFamilia& f) { return Trocar(x, f, Elemento(x, f.Inf) + Forjar(Elemento(x, f.Inf), false)); }},
    {"original levado para o suplemento",
     [](const std::string& x, const TFamilia& f) {
       return Trocar(x, f,
                     Forjar(Elemento(x, f.Inf), false) + "<" + f.Suplemento + ">" + Elemento(x, f.Inf) + "</" +
                         f.Suplemento + ">");
     }},
    {"forjado com o mesmo Id",
     [](const std::string& x, const TFamilia& f) { return Trocar(x, f, Forjar(Elemento(x, f.Inf), true) + Elemento(x, f.Inf)); }},
    {"documento forjado antes do assinado",
     [](const std::string& x, const TFamilia& f) {
       const std::string doc = Elemento(x, f.Documento);
       TZUReXmlDocument d;
       d.LoadFromXml(x);
       if (d.Root()->LocalName() == f.Documento) return std::string();  // no envelope to hide in
       const std::string falso = StringReplace(doc.substr(0, doc.find("<Signature")), Elemento(x, f.Inf),
                                               Forjar(Elemento(x, f.Inf), false)) +
                                 "</" + f.Documento + ">";
       return StringReplace(x, doc, falso + doc);
     }},
};

bool Verificar(TSSLXmlSignLib lib, const std::string& xml, const TFamilia& f, std::string& msg, std::string* id = nullptr) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  AtivarSSLXmlSignLib(ssl, lib);
  bool ok = ssl.VerificarAssinatura(xml, msg, f.Inf);
  if (id) *id = ssl.IdVerificado();
  return ok;
}

// What a reader takes as the signed element: through the document element of a processed
// document, as the readers do.
const TZUReXmlNode* LidoPeloLeitor(const TZUReXmlDocument& doc, const TFamilia& f) {
  const TZUReXmlNode* raiz = doc.Root();
  const TZUReXmlNode* documento = raiz->LocalName() == f.Documento ? raiz : ElementoAssinado(raiz, f.Documento);
  return ElementoAssinado(documento, f.Inf);
}

}  // namespace

// The documents as signed verify and give the element the reader takes.
TEST(AssinaturaForjada, DocumentoAssinadoVerificaEDaOElementoLido) {
  for (const auto& f : kFamilias) {
    SCOPED_TRACE(f.Nome);
    const std::string xml = f.Assinado();
    const std::string inf = Elemento(xml, f.Inf);
    const std::string id = inf.substr(inf.find("Id=\"") + 4, inf.find('"', inf.find("Id=\"") + 4) - inf.find("Id=\"") - 4);
    for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXml}) {
      std::string msg, verificado;
      EXPECT_TRUE(Verificar(lib, xml, f, msg, &verificado)) << msg;
      EXPECT_EQ(verificado, id);
    }
    TZUReXmlDocument doc;
    doc.LoadFromXml(xml);
    const TZUReXmlNode* lido = LidoPeloLeitor(doc, f);
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Attributes().GetItem("Id")->Content(), id);
  }
}

// Each way of putting a forged group beside the signed one: the check says no, and the reader's
// rule refuses the document before any field is read.
TEST(AssinaturaForjada, ForjadosSaoRecusadosAntesDaLeitura) {
  for (const auto& f : kFamilias) {
    const std::string xml = f.Assinado();
    for (const auto& forjado : kForjados) {
      SCOPED_TRACE(std::string(f.Nome) + ": " + forjado.Nome);
      const std::string x = forjado.Montar(xml, f);
      if (x.empty()) continue;
      ASSERT_NE(x.find("EMITENTE FORJADO"), std::string::npos);
      const std::string inf = Elemento(xml, f.Inf);
      const std::string original = inf.substr(inf.find("Id=\"") + 4, inf.find('"', inf.find("Id=\"") + 4) - inf.find("Id=\"") - 4);
      for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXml}) {
        std::string msg, id = "não lido";
        // Beside a forged document element the check may still find the signed one whole; it
        // then names what it verified, which is not what a forger wants read.
        if (Verificar(lib, x, f, msg, &id) && std::string(forjado.Nome) == "documento forjado antes do assinado") {
          EXPECT_EQ(id, original);
          continue;
        }
        EXPECT_FALSE(msg.empty());
        EXPECT_EQ(id, "");
      }
      TZUReXmlDocument doc;
      doc.LoadFromXml(x);
      try {
        LidoPeloLeitor(doc, f);
        ADD_FAILURE() << "lido";
      } catch (const EZUReException& e) {
        const std::string m = e.what();
        EXPECT_TRUE(m.find("mais de um elemento") != std::string::npos ||
                    m.find("não está em seu lugar") != std::string::npos)
            << m;
      }
    }
  }
}

TEST(AssinaturaForjada, RegraDoElementoAssinado) {
  struct {
    const char* Xml;
    const char* Motivo;  // empty: accepted
    const char* Id;      // the element given
  } casos[] = {
      {"<NFe><infNFe Id=\"a\"/><Signature/></NFe>", "", "a"},
      {"<NFe><Signature/></NFe>", "", ""},
      {"<NFe><infNFe Id=\"a\"><det><infNFe Id=\"b\"/></det></infNFe></NFe>",
       "O documento tem mais de um elemento \"infNFe\"", ""},
      {"<NFe><x><infNFe Id=\"a\"/></x></NFe>", "O elemento \"infNFe\" não está em seu lugar no documento", ""},
      {"<p:NFe xmlns:p=\"urn:p\"><p:infNFe Id=\"a\"/><p:infNFe Id=\"b\"/></p:NFe>",
       "O documento tem mais de um elemento \"infNFe\"", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Xml);
    TZUReXmlDocument doc;
    doc.LoadFromXml(c.Xml);
    if (*c.Motivo) {
      try {
        ElementoAssinado(doc.Root(), "infNFe");
        ADD_FAILURE();
      } catch (const EZUReException& e) {
        EXPECT_STREQ(e.what(), c.Motivo);
      }
      continue;
    }
    const TZUReXmlNode* n = ElementoAssinado(doc.Root(), "infNFe");
    EXPECT_EQ(n ? n->Attributes().GetItem("Id")->Content() : std::string(), c.Id);
  }
}

// A document the check cannot judge is answered, never raised.
TEST(AssinaturaForjada, VerificacaoNuncaLevanta) {
  const std::string xml = NFeDeFora();
  std::string muitos;
  for (int i = 0; i < 20000; ++i) muitos += " xmlns:n" + std::to_string(i) + "=\"urn:n" + std::to_string(i) + "\"";
  const std::string largo = StringReplace(xml, "<infNFe Id=", "<infNFe" + muitos + " Id=");
  const TFamilia& nfe = kFamilias[0];
  for (TSSLXmlSignLib lib : {xsLibXml2, xsMsXml}) {
    SCOPED_TRACE(static_cast<int>(lib));
    for (const std::string& x : {largo, std::string("<NFe>\x01</NFe>"), std::string(300000, '<')}) {
      std::string msg;
      bool ok = true;
      EXPECT_NO_THROW(ok = Verificar(lib, x, nfe, msg));
      EXPECT_FALSE(ok);
      EXPECT_FALSE(msg.empty());
    }
  }
  // A CA bundle that does not load: false with the reason.
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  AtivarSSLXmlSignLib(ssl, xsLibXml2);
  ssl.SetArquivoCAAssinaturas("/nao/existe/ca.pem");
  std::string msg;
  EXPECT_FALSE(ssl.VerificarAssinatura(xml, msg, "infNFe"));
  EXPECT_NE(msg.find("Erro ao ler as autoridades certificadoras de /nao/existe/ca.pem"), std::string::npos) << msg;
}

// The bundle of the settings: a signer outside it is refused, one under it accepted.
TEST(AssinaturaForjada, CadeiaDaConfiguracao) {
  const std::string evento = EventoAssinado();
  const TFamilia& f = kFamilias[3];
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  AtivarSSLXmlSignLib(ssl, xsLibXml2);
  std::string msg;
  ssl.SetArquivoCAAssinaturas(Certificado("ca.crt"));
  EXPECT_TRUE(ssl.VerificarAssinatura(evento, msg, f.Inf)) << msg;
  // The outside note was signed under another authority.
  EXPECT_FALSE(ssl.VerificarAssinatura(NFeDeFora(), msg, "infNFe"));
  EXPECT_TRUE(StartsStr("Certificado da assinatura não confiável: ", msg)) << msg;
  EXPECT_EQ(ssl.CertificadoVerificado(), "");
}

// The signer's certificate names the issuer by the CNPJ root or the CPF.
TEST(AssinaturaForjada, CertificadoDoEmitente) {
  const std::string evento = EventoAssinado();
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  AtivarSSLXmlSignLib(ssl, xsLibXml2);
  std::string msg;
  ASSERT_TRUE(ssl.VerificarAssinatura(evento, msg, "infEvento")) << msg;
  const std::string cert = ssl.CertificadoVerificado();  // CNPJ 11222333000181
  struct {
    const char* Emitente;
    bool Aceito;
  } casos[] = {
      {"11222333000181", true},
      {"11.222.333/0002-62", true},  // another branch of the same company
      {"06157250000116", false},
      {"52998224725", false},
      {"", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Emitente);
    const std::string motivo = MotivoCertificadoDeOutroTitular(cert, c.Emitente);
    EXPECT_EQ(motivo.empty(), c.Aceito) << motivo;
  }
  EXPECT_EQ(MotivoCertificadoDeOutroTitular("nada", "11222333000181"),
            "O certificado da assinatura não informa o CNPJ ou CPF do titular");
  const std::string de = MotivoCertificadoDeOutroTitular(cert, "06157250000116");
  EXPECT_EQ(de, "O certificado da assinatura é de outro titular (11222333000181) e não do emitente do documento "
                "(06157250000116)");
}
