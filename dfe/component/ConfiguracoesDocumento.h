#pragma once

// The settings a document family adds to the common ones, one shape for the families: the
// files of the documents, their events and invalidations (whether events are saved, whether
// only processed documents are, the folders and the municipality file), and the family's set
// of settings with its own parts, ini section and service-address table. The family gives its
// names as data and keeps what differs (the documents' folder by model, the invalidations').

#include <memory>
#include <string>

#include "dfe/component/Configuracoes.h"

namespace tarvo {

// A family's names in the settings file: the document's ("NFe", in "PathNFe" and
// "EmissaoPathNFe") and the key of "save only processed documents".
struct TNomesArquivosConf {
  const char* Documento;
  const char* SalvarApenasProcessados;
};

class TArquivosConfDocumento : public TArquivosConf {
public:
  TArquivosConfDocumento(TConfiguracoes* AConfiguracoes, const TNomesArquivosConf& ANomes);
  ~TArquivosConfDocumento() override;

  void Assign(const TArquivosConf& DeArquivosConf) override;
  void GravarIni(TZUReIniFile& AIni) const override;
  void LerIni(const TZUReIniFile& AIni) override;

  // Under PathEvento with the literal "Evento"; with AdicionarLiteral one more level named
  // after the event type ("Cancelamento", "CCe").
  std::string GetPathEvento(TZUReTipoEvento tipoEvento, const std::string& CNPJ = "", const std::string& IE = "",
                            TDateTime Data = 0);

  bool SalvarEvento() const { return FSalvarEvento; }
  void SetSalvarEvento(bool v) { FSalvarEvento = v; }
  bool NormatizarMunicipios() const { return FNormatizarMunicipios; }
  void SetNormatizarMunicipios(bool v) { FNormatizarMunicipios = v; }
  const std::string& PathInu() const { return FPathInu; }
  void SetPathInu(const std::string& v) { FPathInu = v; }
  const std::string& PathEvento() const { return FPathEvento; }
  void SetPathEvento(const std::string& v) { FPathEvento = v; }
  const std::string& PathArquivoMunicipios() const { return FPathArquivoMunicipios; }
  void SetPathArquivoMunicipios(const std::string& v) { FPathArquivoMunicipios = v; }

protected:
  // The family's documents, under the family's names ("PathNFe" …).
  bool FEmissaoPathDocumento = false;
  bool FSalvarApenasProcessados = false;
  std::string FPathDocumento;
  std::string FPathInu;

private:
  TNomesArquivosConf FNomes;
  bool FSalvarEvento = false;
  bool FNormatizarMunicipios = false;
  std::string FPathEvento;
  std::string FPathArquivoMunicipios;
};

// A family's set of settings: its general and file parts (TGeral, TArquivos, each constructed
// from the set), its ini section and its service-address table.
template <class TGeral, class TArquivos>
class TConfiguracoesDocumento : public TConfiguracoes {
public:
  // The base set-up with the family's parts, then its section and service-address table.
  void Inicializar() override {
    TConfiguracoes::Inicializar();
    SetSessaoIni(FSessao);
    WebServices().SetResourceName(FRecurso);
  }
  std::unique_ptr<TGeralConf> CreateGeralConf() override { return std::make_unique<TGeral>(this); }
  std::unique_ptr<TArquivosConf> CreateArquivosConf() override { return std::make_unique<TArquivos>(this); }

  TGeral& Geral() const { return static_cast<TGeral&>(TConfiguracoes::Geral()); }
  TArquivos& Arquivos() const { return static_cast<TArquivos&>(TConfiguracoes::Arquivos()); }

protected:
  TConfiguracoesDocumento(TZUReDFe* AOwner, std::string ASessao, std::string ARecurso)
      : TConfiguracoes(AOwner), FSessao(std::move(ASessao)), FRecurso(std::move(ARecurso)) {}

private:
  std::string FSessao;
  std::string FRecurso;
};

}  // namespace tarvo
