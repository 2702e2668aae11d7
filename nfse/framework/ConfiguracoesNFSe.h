#pragma once

// The settings of the NFS-e component: the component configuration with an NFS-e general part
// (the city, its provider and layout, the issuer and its web-service credentials), an NFS-e file
// part (where RPS, notes, events and cancellations are stored) and the city and provider table.
// Writing the city's IBGE code selects the city's provider from that table and has the component
// install a provider object for it. Everything lives in the INI section "NFSe"; the four
// web-service secrets are written there only in the protected form.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

class TZUReNFSeX;

// The issuer's data printed and sent with the notes.
struct TDadosEmitente {
  std::string NomeFantasia;
  std::string InscricaoEstadual;
  std::string Endereco;
  std::string Numero;
  std::string CEP;
  std::string Bairro;
  std::string Complemento;
  std::string Municipio;
  std::string UF;
  std::string CodigoMunicipio;
  std::string Telefone;
  std::string Email;
};

struct TEmitenteConfNFSe {
  std::string CNPJ;
  std::string InscMun;
  std::string CodigoImobiliario;
  std::string RazSocial;
  std::string WSUser;
  std::string WSSenha;
  std::string WSFraseSecr;
  std::string WSChaveAcesso;
  std::string WSChaveAutoriz;
  TDadosEmitente DadosEmitente;
};

// Whether the city's own municipal system, as the city table gives it, takes notes of legal
// value: a class serves the table's provider in the city's version, the sending has a
// production address, and nothing the class takes from the table is missing there.
enum class TSituacaoRotaNFSe : std::uint8_t {
  srEmite,
  srSemProvedor,           // the table names no provider for the city
  srProvedorDesconhecido,  // it names one the program does not know
  srSemClasse,             // no class serves the provider in the city's version
  srSemEndereco,           // the sending has no production address ("*" included)
  srSemDadoDaCidade,       // a namespace, SOAP action or parameter the class takes from the table
};

struct TRotaMunicipalNFSe {
  TSituacaoRotaNFSe Situacao = TSituacaoRotaNFSe::srSemProvedor;
  std::string Provedor;  // as the table names it
  std::string Versao;    // as the table gives it; empty: none, read as 1.00
  bool VersaoConhecida = true;  // a version the program numbers (none included)
  std::string Motivo;    // why it cannot issue, as the user is told; empty when it can
  // What the class takes from the table and the table leaves empty in production, also where
  // something else stops it first.
  std::vector<std::string> Faltantes;
  // The sending's address in each environment as the class has it ("*" included, empty when
  // there is none), and whether it is the city's own (else its provider's section's).
  std::string EnderecoProducao, EnderecoHomologacao;
  bool ProducaoDaCidade = false, HomologacaoDaCidade = false;
  // Where the table took provider and version, and the addresses, from, and the project's
  // reason where the sources disagree (the table's Fonte, FonteEnderecos and Decisao).
  std::string Fonte, FonteEnderecos, Decisao;
  bool Emite() const { return Situacao == TSituacaoRotaNFSe::srEmite; }
};

using TAutenticacao = TZUReNFSeXAutenticacao;
using TParticularidades = TZUReNFSeXParticularidades;

class TGeralConfNFSe : public TGeralConf {
public:
  explicit TGeralConfNFSe(TConfiguracoes* AConfiguracoes);
  ~TGeralConfNFSe() override;

  // The base copy, then the NFS-e settings when the source is an NFS-e part too; the city code
  // last, through its setter, so that the copy selects its provider anew.
  void Assign(const TGeralConf& DeGeralConf) override;
  void GravarIni(TZUReIniFile& AIni) const override;
  // Reads every key, with the current values as defaults. A city that cannot be selected does
  // not stop the load: the other keys are still read and the selection's exception is raised
  // at the end.
  void LerIni(const TZUReIniFile& AIni) override;

  // The city-to-provider selection. Nothing without an owning component. Raises
  // EZUReNFSeException when the city has no provider or no provider can be found for it; then
  // no provider stays installed, so no call can go out with another city's addresses.
  void LerParamsMunicipio();

  int CodigoMunicipio() const { return FCodigoMunicipio; }
  // Stores the code and, when it is not 0, selects the city's provider.
  void SetCodigoMunicipio(int v);

  TZUReIniFile& PIniParams() { return FPIniParams; }
  const TZUReIniFile& PIniParams() const { return FPIniParams; }
  TnfseProvedor Provedor() const { return FProvedor; }
  void SetProvedor(TnfseProvedor v) { FProvedor = v; }
  TVersaoNFSe Versao() const { return FVersao; }
  void SetVersao(TVersaoNFSe v) {
    FVersao = v;
    FVersaoConhecida = true;
  }
  // False when the table gives the city a version the program does not number ("desconhecida",
  // "1.20", …): Versao then reads 1.00, and no class that depends on the version serves the city.
  bool VersaoConhecida() const { return FVersaoConhecida; }
  const std::string& xProvedor() const { return FxProvedor; }
  const std::string& xMunicipio() const { return FxMunicipio; }
  const std::string& xUF() const { return FxUF; }
  const std::string& CNPJPrefeitura() const { return FCNPJPrefeitura; }
  void SetCNPJPrefeitura(const std::string& v) { FCNPJPrefeitura = v; }
  bool ConsultaLoteAposEnvio() const { return FConsultaLoteAposEnvio; }
  void SetConsultaLoteAposEnvio(bool v) { FConsultaLoteAposEnvio = v; }
  bool ConsultaAposCancelar() const { return FConsultaAposCancelar; }
  void SetConsultaAposCancelar(bool v) { FConsultaAposCancelar = v; }
  TEmitenteConfNFSe& Emitente() { return FEmitente; }
  const TEmitenteConfNFSe& Emitente() const { return FEmitente; }
  bool MontarPathSchema() const { return FMontarPathSchema; }
  void SetMontarPathSchema(bool v) { FMontarPathSchema = v; }
  TLayout Layout() const { return FLayout; }
  // Takes effect at the next selection of a city.
  TLayoutNFSe LayoutNFSe() const { return FLayoutNFSe; }
  void SetLayoutNFSe(TLayoutNFSe v) { FLayoutNFSe = v; }
  TAssinaturas Assinaturas() const { return FAssinaturas; }
  void SetAssinaturas(TAssinaturas v) { FAssinaturas = v; }
  TAutenticacao& Autenticacao() { return FAutenticacao; }
  const TAutenticacao& Autenticacao() const { return FAutenticacao; }
  TServicosDispobilizados& ServicosDisponibilizados() { return FServicosDisponibilizados; }
  const TServicosDispobilizados& ServicosDisponibilizados() const { return FServicosDisponibilizados; }
  TFormatoDiscriminacao FormatoDiscriminacao() const { return FFormatoDiscriminacao; }
  void SetFormatoDiscriminacao(TFormatoDiscriminacao v) { FFormatoDiscriminacao = v; }
  TParticularidades& Particularidades() { return FParticularidades; }
  const TParticularidades& Particularidades() const { return FParticularidades; }

  // The city's state in the national standard as the table gives it ("emissor_nacional",
  // "ambiente_nacional", "nao_ativo"; empty when it gives none), and what its own municipal
  // system can do, both as of the last selection.
  const std::string& AdesaoNacional() const { return FAdesaoNacional; }
  const TRotaMunicipalNFSe& RotaMunicipal() const { return FRotaMunicipal; }
  // The city issues through the national standard ("emissor_nacional").
  bool EmissorNacional() const;
  // The selection took the national API for a national emitter whose municipal system cannot
  // take notes, though LayoutNFSe names the provider.
  bool RotaNacionalAutomatica() const { return FRotaNacionalAutomatica; }
  // Whether it does so (the default); false keeps the table's provider whatever it can do, for
  // a look at the municipal system itself. Takes effect at the next selection of a city.
  bool RotaNacionalParaEmissores() const { return FRotaNacionalParaEmissores; }
  void SetRotaNacionalParaEmissores(bool v) { FRotaNacionalParaEmissores = v; }
  // Both the municipal system and the national API take the city's notes: the table's provider
  // is the default, and the national layout the other choice.
  bool DuasRotas() const { return EmissorNacional() && FRotaMunicipal.Emite(); }

private:
  TZUReNFSeX* Componente() const;

  TZUReIniFile FPIniParams;
  const TZUReIniFile* FTabelaCopiada = nullptr;
  std::uint64_t FGeracaoTabelaCopiada = 0;
  std::uint64_t FGeracaoCopia = 0;
  int FCodigoMunicipio = 0;
  TnfseProvedor FProvedor = TnfseProvedor::proNenhum;
  TVersaoNFSe FVersao = TVersaoNFSe::ve100;
  bool FVersaoConhecida = true;
  bool FRotaNacionalAutomatica = false;
  bool FRotaNacionalParaEmissores = true;
  std::string FxProvedor;
  std::string FxMunicipio;
  std::string FxUF;
  std::string FCNPJPrefeitura;
  bool FConsultaLoteAposEnvio = true;
  bool FConsultaAposCancelar = true;
  TEmitenteConfNFSe FEmitente;
  bool FMontarPathSchema = true;
  TLayout FLayout = TLayout::loABRASF;
  TLayoutNFSe FLayoutNFSe = TLayoutNFSe::lnfsProvedor;
  TAssinaturas FAssinaturas = TAssinaturas::taConfigProvedor;
  TAutenticacao FAutenticacao;
  TServicosDispobilizados FServicosDisponibilizados;
  TFormatoDiscriminacao FFormatoDiscriminacao = TFormatoDiscriminacao::fdNenhum;
  TParticularidades FParticularidades;
  std::string FAdesaoNacional;
  TRotaMunicipalNFSe FRotaMunicipal;
};

// The chosen city as the user is shown it, one line each: its provider and version and where
// they come from, the addresses of the sending and where they come from, what the municipal
// system can do, the city's state in the national standard and the route its notes take.
std::vector<std::string> DescreverCidadeNFSe(const TGeralConfNFSe& AGeral);

// What an operation without a provider raises: "Nenhum provedor selecionado", and why when the
// chosen city's provider has no class of the program.
std::string SemProvedorSelecionado(const TGeralConfNFSe& AGeral);

class TArquivosConfNFSe : public TArquivosConf {
public:
  explicit TArquivosConfNFSe(TConfiguracoes* AConfiguracoes);
  ~TArquivosConfNFSe() override;

  void Assign(const TArquivosConf& DeArquivosConf) override;
  void GravarIni(TZUReIniFile& AIni) const override;
  void LerIni(const TZUReIniFile& AIni) override;

  // The folders of the NFS-e files, created when missing (the base's sub-folder rule under each).
  // Without a folder of their own, RPS, notes, cancellations and events go into "Recibos",
  // "Notas", "Can" and "Eventos" under the general NFS-e folder; events share the notes' folder.
  std::string GetPathGer(const std::string& CNPJ = "", const std::string& IE = "", TDateTime Data = 0);
  std::string GetPathRPS(const std::string& CNPJ = "", const std::string& IE = "", TDateTime Data = 0);
  std::string GetPathNFSe(const std::string& CNPJ = "", const std::string& IE = "", TDateTime Data = 0);
  std::string GetPathCan(const std::string& CNPJ = "", const std::string& IE = "", TDateTime Data = 0);
  std::string GetPathEvento(const std::string& CNPJ = "", const std::string& IE = "", TDateTime Data = 0);

  bool EmissaoPathNFSe() const { return FEmissaoPathNFSe; }
  void SetEmissaoPathNFSe(bool v) { FEmissaoPathNFSe = v; }
  const std::string& PathGer() const { return FPathGer; }
  void SetPathGer(const std::string& v) { FPathGer = v; }
  const std::string& PathRPS() const { return FPathRPS; }
  void SetPathRPS(const std::string& v) { FPathRPS = v; }
  const std::string& PathNFSe() const { return FPathNFSe; }
  void SetPathNFSe(const std::string& v) { FPathNFSe = v; }
  const std::string& PathCan() const { return FPathCan; }
  void SetPathCan(const std::string& v) { FPathCan = v; }
  bool NomeLongoNFSe() const { return FNomeLongoNFSe; }
  void SetNomeLongoNFSe(bool v) { FNomeLongoNFSe = v; }
  bool TabServicosExt() const { return FTabServicosExt; }
  // Also the installed provider's ConfigGeral.TabServicosExt.
  void SetTabServicosExt(bool v);
  // Empty at first: the program's folder + "TabServicos.ini" once read in a component.
  std::string IniTabServicos() const;
  void SetIniTabServicos(const std::string& v) { FIniTabServicos = v; }

private:
  std::string PastaEmGer(const std::string& subpasta, const std::string& CNPJ, const std::string& IE,
                         TDateTime Data);

  bool FEmissaoPathNFSe = false;
  std::string FPathGer;
  std::string FPathRPS;
  std::string FPathNFSe;
  std::string FPathCan;
  bool FNomeLongoNFSe = false;
  bool FTabServicosExt = false;
  mutable std::string FIniTabServicos;
};

// The city and provider table beside the program may come from older installations in the
// Windows-1252 code page; it is read as such when it is not UTF-8.
class TWebServicesConfNFSe : public TWebServicesConf {
public:
  using TWebServicesConf::TWebServicesConf;
  ~TWebServicesConfNFSe() override;
  std::string LerParamsIniServicos() override;
};

class TConfiguracoesNFSe : public TConfiguracoes {
public:
  explicit TConfiguracoesNFSe(TZUReDFe* AOwner);
  ~TConfiguracoesNFSe() override;

  // The base set-up (with the NFS-e parts), then the section "NFSe" and the city and provider
  // table "ZUReNFSeXServicos".
  void Inicializar() override;
  std::unique_ptr<TGeralConf> CreateGeralConf() override;
  std::unique_ptr<TWebServicesConf> CreateWebServicesConf() override;
  std::unique_ptr<TArquivosConf> CreateArquivosConf() override;

  // Files, general settings (selecting the source's city), web services and certificates.
  void Assign(const TConfiguracoes& DeConfiguracoes) override;

  TGeralConfNFSe& Geral() const { return static_cast<TGeralConfNFSe&>(TConfiguracoes::Geral()); }
  TArquivosConfNFSe& Arquivos() const { return static_cast<TArquivosConfNFSe&>(TConfiguracoes::Arquivos()); }

  // The lines of WebServices.Params read as an INI text, parsed again only when they change: every
  // provider's set-up reads the city table, and a table of thousands of sections costs far more
  // to parse than to read from.
  const TZUReIniFile& TabelaDeParams() const;

private:
  mutable TZUReIniFile FTabelaDeParams;
  mutable std::uint64_t FVersaoTabelaDeParams = 0;
  mutable bool FTabelaDeParamsLida = false;
};

}  // namespace tarvo::nfse
