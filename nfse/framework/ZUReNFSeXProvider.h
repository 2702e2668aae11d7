#pragma once

// The provider base of the NFS-e family: one object per selected city, made by the component
// when a city is chosen. It owns the five parameter groups and the conversions between the
// model's enumerations and the codes of the municipal layouts. The conversions here are the
// ABRASF codes; a family or a provider overrides the operations of a field whose codes differ,
// and since writers and readers call them on the installed provider, an override changes the
// field's code in every message of that provider.
//
// Lookups never raise: a code that matches no row gives ok false and the table's first value,
// and the caller decides what that means.

#include <memory>
#include <string>
#include <string_view>

#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

class TZUReNFSeX;

class TZUReNFSeXProvider {
public:
  // Raises EZUReDFeException "Componente ZUReNFSeX não informado" without an owner.
  explicit TZUReNFSeXProvider(TZUReNFSeX* AOwner);
  virtual ~TZUReNFSeXProvider();
  TZUReNFSeXProvider(const TZUReNFSeXProvider&) = delete;
  TZUReNFSeXProvider& operator=(const TZUReNFSeXProvider&) = delete;

  TZUReNFSeX* Owner() const { return FAOwner; }
  TConfigGeral& ConfigGeral() const { return *FConfigGeral; }
  TConfigWebServices& ConfigWebServices() const { return *FConfigWebServices; }
  TConfigMsgDados& ConfigMsgDados() const { return *FConfigMsgDados; }
  TConfigAssinar& ConfigAssinar() const { return *FConfigAssinar; }
  TConfigSchemas& ConfigSchemas() const { return *FConfigSchemas; }

  // -- Code conversions. "…ToStr": the code a writer puts into a message (the last row of the
  // value; empty for a value without a row). "StrTo…": the first row whose code equals the text,
  // letter case aside. "…Descricao": the text users see.
  virtual std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t);
  virtual TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s);
  virtual std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t);
  virtual std::string SimNaoToStr(TnfseSimNao t);
  virtual TnfseSimNao StrToSimNao(bool& ok, const std::string& s);
  virtual std::string SimNaoDescricao(TnfseSimNao t);
  virtual std::string SimNaoOpcToStr(TnfseSimNaoOpc t);
  virtual TnfseSimNaoOpc StrToSimNaoOpc(bool& ok, const std::string& s);
  virtual std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t);
  virtual TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s);
  virtual std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t);
  virtual std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t);
  virtual TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s);
  virtual std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t);
  virtual std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t);
  virtual TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, const std::string& s);
  virtual std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t);
  virtual std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t);
  virtual std::string TipoPessoaToStr(TTipoPessoa t);
  virtual TTipoPessoa StrToTipoPessoa(bool& ok, const std::string& s);
  virtual std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS t);
  virtual TnfseExigibilidadeISS StrToExigibilidadeISS(bool& ok, const std::string& s);
  virtual std::string ExigibilidadeISSDescricao(TnfseExigibilidadeISS t);
  virtual std::string TipoRPSToStr(TTipoRPS t);
  virtual TTipoRPS StrToTipoRPS(bool& ok, const std::string& s);
  virtual std::string SituacaoTribToStr(TSituacaoTrib t);
  virtual TSituacaoTrib StrToSituacaoTrib(bool& ok, const std::string& s);
  virtual std::string TributacaoToStr(TTributacao t);
  virtual TTributacao StrToTributacao(bool& ok, const std::string& s);
  virtual std::string TributacaoDescricao(TTributacao t);
  virtual std::string TipoDeducaoToStr(TTipoDeducao t);
  virtual TTipoDeducao StrToTipoDeducao(bool& ok, const std::string& s);
  virtual std::string DeducaoPorToStr(TDeducaoPor t);
  virtual TDeducaoPor StrToDeducaoPor(bool& ok, const std::string& s);
  virtual std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t);
  virtual TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s);
  virtual std::string CondicaoPagToStr(TnfseCondicaoPagamento t);
  virtual TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, const std::string& s);
  virtual std::string StatusRPSToStr(TStatusRPS t);
  virtual TStatusRPS StrToStatusRPS(bool& ok, const std::string& s);

protected:
  TZUReNFSeX* FAOwner;

private:
  std::unique_ptr<TConfigGeral> FConfigGeral;
  std::unique_ptr<TConfigWebServices> FConfigWebServices;
  std::unique_ptr<TConfigMsgDados> FConfigMsgDados;
  std::unique_ptr<TConfigAssinar> FConfigAssinar;
  std::unique_ptr<TConfigSchemas> FConfigSchemas;
};

}  // namespace tarvo::nfse
