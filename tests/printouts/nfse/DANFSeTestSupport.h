#pragma once

// What the DANFSe tests share: an NFS-e component whose provider is the provider base (with
// its own descriptions, or one of them replaced), a DANFSe linked to it with the program's
// templates, and the notes of the readers' fixtures.

#include <memory>
#include <string>

#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/nacional/NFSeR_PadraoNacional.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"
#include "printouts/CampoConjunto.h"
#include "printouts/report/ConjuntoDados.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// The provider base as a city on it speaks: line break "|", Id attribute "Id".
class TProvedorDANFSe : public TZUReNFSeXProvider {
public:
  explicit TProvedorDANFSe(TZUReNFSeX* AOwner) : TZUReNFSeXProvider(AOwner) {
    ConfigGeral().Identificador = "Id";
    ConfigGeral().QuebradeLinha = "|";
  }
};

// A city whose provider words the nature of the operation and yes/no its own way.
class TProvedorDescricoesProprias : public TProvedorDANFSe {
public:
  using TProvedorDANFSe::TProvedorDANFSe;
  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao) override { return "Natureza da cidade"; }
  std::string SimNaoDescricao(TnfseSimNao t) override { return t == TnfseSimNao::snSim ? "S - sim" : "N - não"; }
};

class TComponenteDANFSe : public TZUReNFSeX {
public:
  bool DescricoesProprias = false;

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    if (DescricoesProprias) return std::make_unique<TProvedorDescricoesProprias>(this);
    return std::make_unique<TProvedorDANFSe>(this);
  }
};

inline std::string FixtureNFSe(const std::string& caminho) {
  return tarvo::teste::ReadTestFile(tarvo::teste::SourceDir() + "/tests/nfse/providers/" + caminho);
}

// A DANFSe linked to an NFS-e component of its own, with the program's municipal template.
class TDANFSeTeste {
public:
  TDANFSeTeste() {
    DefinirArquivoChaveSegredos(Pasta.Path("Tarvo.key"));
    C = TZUReDFe::Criar<TComponenteDANFSe>();
    C->Configuracoes().Arquivos().SetPathSalvar(Pasta.Path("Docs"));
    C->Configuracoes().Arquivos().SetIniServicos(Pasta.Path("sem-tabela.ini"));
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    C->SetProvider();
    D.SetZUReNFSe(C.get());
    D.FastFile = Modelo("DANFSe.xml");
    D.SetPathPDF(Pasta.Path("pdf"));
    D.SetMostraPreview(false);
  }
  ~TDANFSeTeste() { DefinirArquivoChaveSegredos(""); }

  static std::string Modelo(const std::string& nome) {
    return tarvo::teste::ReadFile(tarvo::teste::SourceDir() + "/resources/reports/" + nome);
  }

  void UsarDescricoesProprias() {
    C->DescricoesProprias = true;
    C->SetProvider();
  }

  TNFSe LerAbrasf2(const std::string& xml) {
    TNFSe n;
    auto r = TNFSeRClass::Criar<TNFSeR_ABRASFv2>(C->Provider());
    r->NFSe = &n;
    r->SetArquivo(xml);
    r->LerXml();
    return n;
  }
  TNFSe LerNacional(const std::string& xml) {
    TNFSe n;
    auto r = TNFSeRClass::Criar<TNFSeR_PadraoNacional>(C->Provider());
    r->NFSe = &n;
    r->SetArquivo(xml);
    r->LerXml();
    return n;
  }

  // The text of a field of a row of a data set, as the page shows it without a format.
  std::string Campo(const std::string& conjunto, const std::string& campo, std::size_t linha = 0) {
    return tarvo::teste::CampoConjunto(D.Conjunto(conjunto), campo, linha);
  }
  std::size_t Linhas(const std::string& conjunto) { return D.Conjunto(conjunto).Linhas(); }

  tarvo::teste::TTempFolder Pasta;
  std::unique_ptr<TComponenteDANFSe> C;
  printouts::TZUReNFSeXDANFSeFR D;
};

}  // namespace tarvo::nfse::teste
