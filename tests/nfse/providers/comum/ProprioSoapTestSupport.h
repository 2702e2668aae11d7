#pragma once

// The tests of the own-layout providers that take their city from the city table (Governa,
// ISSCambe, ISSLencois, Prescon, eGoverneISS): a component on the family's row of the class whose
// city is a section of a city table made for the test, with every address at the municipal
// stand-in, the namespace and the parameters the section names.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nfse/providers/comum/DSFTestSupport.h"

namespace tarvo::nfse::teste {

// The city of the tests' table.
inline constexpr int kCidadeProprioSoap = 9999999;

// An error page of a proxy or server.
inline TScriptedAnswer PaginaHtmlProprio() {
  TScriptedAnswer r;
  r.Status = 502;
  r.Body = "<html><body><h1>502 Bad Gateway</h1></body></html>";
  r.Headers = {{"Content-Type", "text/html"}};
  return r;
}

class ProvedorProprioSoapTest : public ProvedorDSFTest {
public:
  // None of these systems asks for the company's certificate.
  static void SetUpTestSuite() { Servidor = new TStandInServer({}, tarvo::teste::TStandInOptions::NoClientCertificate()); }
  void SetUp() override {}

  // A new component on the row of the class for the test city, whose section holds the stand-in's
  // address for every operation, the namespace given and the extra lines ("Params=…").
  void NovoNaCidade(TClasseProvedorNFSe AClasse, const std::vector<std::string>& AExtras = {},
                    TVersaoNFSe AVersao = TVersaoNFSe::ve100, const std::string& ANameSpace = "http://nfse.teste/ws/") {
    TComponenteProprioLinha::Classe = AClasse;
    Servidor->ClearRequests();
    C = TZUReDFe::Criar<TComponenteProprioLinha>();
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    cfg.Arquivos().SetPathSalvar(Pasta.Path("salvar"));
    cfg.Arquivos().SetPathSchemas(Pasta.Path("schemas"));
    cfg.Geral().SetMontarPathSchema(false);
    cfg.Geral().SetSalvar(true);
    cfg.Arquivos().SetSalvar(true);
    cfg.WebServices().SetSalvar(false);
    std::vector<std::string> secao = {"[" + std::to_string(kCidadeProprioSoap) + "]", "Nome=Cidade de Teste", "UF=SP",
                                      "Provedor=" + std::string(AClasse.Nome().substr(std::string_view("TZUReNFSeProvider").size())),
                                      "HomRecepcionar=" + Servidor->URL("/ws"), "HomNameSpace=" + ANameSpace};
    secao.insert(secao.end(), AExtras.begin(), AExtras.end());
    cfg.WebServices().SetParams(secao);
    cfg.Geral().SetCodigoMunicipio(kCidadeProprioSoap);
    cfg.Geral().SetVersao(AVersao);
    cfg.Geral().Emitente().CNPJ = "11.222.333/0001-81";
    cfg.Geral().Emitente().InscMun = "123.456";
    cfg.Geral().Emitente().RazSocial = "Prestação de Serviços Ltda";
    LigarAoStandIn(*C);
    C->SetProvider();
    ASSERT_NE(C->Provider(), nullptr);
    C->SetAguardar([](unsigned) {});
  }

  // Every file the component saved (the exchanges' request and answer files, the RPS): its
  // path and its content.
  std::vector<std::pair<std::string, std::string>> ArquivosSalvos() const {
    std::vector<std::pair<std::string, std::string>> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Pasta.Path("")))
      if (e.is_regular_file()) r.emplace_back(e.path().string(), tarvo::teste::ReadTestFile(e.path().string()));
    return r;
  }
};

}  // namespace tarvo::nfse::teste
