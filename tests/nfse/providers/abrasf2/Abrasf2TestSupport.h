#pragma once

// A component whose provider is the ABRASF 2.x family's test row, against the municipal
// stand-in: the city's homologation addresses point at it, the issuer is fixed, the client
// certificate is the test PFX and the schemas are the shared ABRASF 2.04 ones.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

inline constexpr TClasseProvedorNFSe kProvedorAbrasf2Teste = TClasseAbrasf2::TZUReNFSeProviderAbrasf2Teste;
inline constexpr const char* kCnpjEmitente = "11.222.333/0001-81";
inline constexpr const char* kImEmitente = "12345";

class TComponenteAbrasf2 : public TZUReNFSeX {
public:
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorAbrasf2(this, kProvedorAbrasf2Teste);
  }
};

inline std::string SchemaAbrasf204() { return tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd"); }

// The component (of a class with the P() of TComponenteAbrasf2) set up for the stand-in.
template <class TComponente = TComponenteAbrasf2>
std::unique_ptr<TComponente> NovoComponenteAbrasf2(const tarvo::teste::TTempFolder& pasta, const std::string& url) {
  auto c = TZUReDFe::Criar<TComponente>();
  TConfiguracoesNFSe& cfg = c->Configuracoes();
  cfg.Arquivos().SetPathSalvar(pasta.Path("salvar"));
  cfg.Arquivos().SetPathCan(pasta.Path("can"));
  cfg.Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/abrasf-2.04"));
  cfg.Arquivos().SetSalvar(true);
  cfg.Geral().SetMontarPathSchema(false);
  cfg.Geral().Emitente().CNPJ = kCnpjEmitente;
  cfg.Geral().Emitente().InscMun = kImEmitente;
  LigarAoStandIn(*c);
  c->SetProvider();
  c->P().SetNomeXSD("nfse_v2-04.xsd");
  CarregarEnderecos(c->P(), url);
  c->SetAguardar([](unsigned) {});
  return c;
}

// What xmlsec1 says of the signature that is a child of the root (else of the first one).
inline std::string VerificarAssinaturaXmlsec(const std::string& xml, const std::string& elementoId, bool daRaiz = false) {
  tarvo::teste::TTempFolder t;
  const std::string arq = t.Write("assinado.xml", xml);
  std::string saida;
  const std::string no = daRaiz ? " --node-xpath \"/*/*[local-name()='Signature']\"" : "";
  const int rc = tarvo::teste::ExecutarComando(
      "xmlsec1 --verify --insecure --id-attr:Id " + elementoId + no + " '" + arq + "'", &saida);
  return rc == 0 ? std::string() : saida;
}

// What xmlsec1 says of each signature of the message, in document order, by the Id attributes
// of the elements the family signs; empty when every one verifies. The number of signatures
// goes in Quantas.
inline std::string VerificarTodasAssinaturasXmlsec(const std::string& xml, int* Quantas = nullptr) {
  tarvo::teste::TTempFolder t;
  const std::string arq = t.Write("assinado.xml", xml);
  int n = 0;
  for (std::size_t p = xml.find("<Signature"); p != std::string::npos; p = xml.find("<Signature", p + 1))
    if (xml.compare(p, 11, "<Signature ") == 0 || xml.compare(p, 11, "<Signature>") == 0) ++n;
  if (Quantas) *Quantas = n;
  std::string erros;
  for (int i = 1; i <= n; ++i) {
    std::string saida;
    const int rc = tarvo::teste::ExecutarComando(
        "xmlsec1 --verify --insecure --id-attr:Id LoteRps --id-attr:Id InfDeclaracaoPrestacaoServico"
        " --id-attr:Id InfPedidoCancelamento --id-attr:Id SubstituicaoNfse --id-attr:Id Pedido --id-attr:Id Rps"
        " --node-xpath \"(//*[local-name()='Signature'])[" + std::to_string(i) + "]\" '" + arq + "'",
        &saida);
    if (rc != 0) erros += "assinatura " + std::to_string(i) + ": " + saida;
  }
  return erros;
}

// An answer of the 2.04 services: the message as the text of outputXML.
inline tarvo::teste::TScriptedAnswer RespostaAbrasf2(const std::string& operacao, const std::string& xml) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<" + operacao + "Response xmlns=\"http://nfse.abrasf.org.br\">" +
                                                  "<outputXML><![CDATA[" + xml + "]]></outputXML></" + operacao +
                                                  "Response>");
}

// The stand-in for a suite and a new component (of TComponente) for each test.
template <class TComponente>
class TTesteAbrasf2Com : public ::testing::Test {
public:
  TZUReNFSeProviderABRASFv2& P() { return C->P(); }
  TWebServices& W() { return C->WebService(); }
  TNotasFiscais& Notas() { return C->NotasFiscais(); }

protected:
  static void SetUpTestSuite() { Servidor = new tarvo::teste::TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  void SetUp() override {
    Servidor->ClearRequests();
    C = NovoComponenteAbrasf2<TComponente>(Pasta, Servidor->URL("/nfse"));
  }

  inline static tarvo::teste::TStandInServer* Servidor = nullptr;
  tarvo::teste::TTempFolder Pasta;
  std::unique_ptr<TComponente> C;
};

using TesteAbrasf2 = TTesteAbrasf2Com<TComponenteAbrasf2>;

}  // namespace tarvo::nfse::teste
