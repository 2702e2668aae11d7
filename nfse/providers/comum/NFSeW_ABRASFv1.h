#pragma once

// The RPS writer of the ABRASF 1.00 layout: one note as the element "Rps". The writers of the
// family's providers derive from it or take it as it is with a few settings changed. Most of
// what a municipal system does differently is a setting of TLeiauteAbrasf1: NrOcorr… decides
// for each optional element whether it is written always (1), only with a value (0) or never
// (-1), TagConstrucaoCivil names the civil-construction group. A provider states its
// differences as a table of TAjusteAbrasf1 rows, applied after the writer's Configuracao
// (CriarComAjustes); the element operations below are the hooks for the rest (add, move or
// replace one group).

#include <array>
#include <memory>
#include <span>
#include <string>

#include "nfse/framework/NFSeWClass.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/providers/comum/AjusteLeiaute.h"

namespace tarvo::nfse {

// The layout's settings with the family's values.
struct TLeiauteAbrasf1 {
  int NrOcorrComplTomador = 0;
  int NrOcorrOutrasRet = 0;
  int NrOcorrAliquota = 0;
  int NrOcorrBaseCalc = 0;
  int NrOcorrDescIncond = 0;
  int NrOcorrDescCond = 0;
  // DescontoCondicionado before DescontoIncondicionado, where a system's schema orders them so.
  bool DescontoCondicionadoPrimeiro = false;
  int NrOcorrFoneTomador = 0;
  int NrOcorrEmailTomador = 0;
  int NrOcorrValLiq = 0;
  int NrOcorrOptanteSN = 1;
  int NrOcorrIncentCult = 1;
  int NrOcorrCodigoCnae = 0;
  int NrOcorrCodTribMun = 0;
  int NrOcorrValorISSRetido_1 = 0;   // after ValorIss
  int NrOcorrValorISSRetido_2 = -1;  // after ValorLiquidoNfse
  int NrOcorrValorTotalRecebido = -1;
  int NrOcorrInformacoesComplemetares = -1;
  int NrOcorrInscEstTomador = -1;
  int NrOcorrOutrasInformacoes = -1;
  int NrOcorrNaturezaOperacao = 1;
  int NrOcorrRegimeEspecialTributacao = 0;
  int NrOcorrValorDeducoes = 0;
  // For the providers' writers; this one does not read them.
  int NrOcorrRazaoSocialInterm = 0;
  int NrOcorrRespRetencao = -1;
  int NrOcorrMunIncid = 0;
  int NrOcorrIdCidade = -1;
  int NrOcorrCodigoPaisTomador = 0;
  int NrOcorrStatus = 1;
  int NrOcorrValorPis = 0;
  int NrOcorrValorInss = 0;
  int NrOcorrValorIr = 0;
  int NrOcorrValorCsll = 0;
  int NrOcorrValorIss = 0;
  int NrOcorrValorCofins = 0;
  int NrOcorrInscMunTomador = 0;
  bool GerarTagTomadorMesmoVazia = false;
  // The rate goes divided by 100 unless the city's Params hold "NaoDividir100" (in place of
  // the base's "Dividir100").
  bool DividirAliquotaSalvoNaoDividir100 = false;
  // A note of an issuer in the Simples Nacional always carries Aliquota.
  bool AliquotaSempreNoSimples = false;
  // Such a note carries no ValorIss: the Simples Nacional collects it.
  bool ValorIssNuncaNoSimples = false;
  // A note of operation nature 4 always carries Aliquota.
  bool AliquotaSempreNaNatureza4 = false;
  // The layout's name for the group, as the general 1.00 schema spells it; the layouts derived
  // from it that mend the spelling set "ConstrucaoCivil". Empty for a layout without the group:
  // a work the note states is then not sent, and the writer says so.
  std::string TagConstrucaoCivil = "ContrucaoCivil";
  // The intermediary's CpfCnpj and InscricaoMunicipal inside IdentificacaoIntermediario, before
  // its RazaoSocial, as the layouts derived from the 2.x one have it.
  bool IntermediarioIdentificado = false;
};

// One setting of the writer and its value: {&TLeiauteAbrasf1::NrOcorrValorIss, 1},
// {&TLeiauteAbrasf1::TagConstrucaoCivil, "ConstrucaoCivil"}.
using TAjusteAbrasf1 = TAjusteLeiaute<TLeiauteAbrasf1>;

class TNFSeW_ABRASFv1 : public TNFSeWClass, public TLeiauteAbrasf1 {
public:
  explicit TNFSeW_ABRASFv1(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ABRASFv1() override;

  // The writer (W or a subclass) as Criar makes it, then the provider's differences.
  template <class W = TNFSeW_ABRASFv1>
  static std::unique_ptr<W> CriarComAjustes(TZUReNFSeXProvider* AOwner, std::span<const TAjusteAbrasf1> Ajustes) {
    return CriarEscritorComAjustes<W, TLeiauteAbrasf1>(AOwner, Ajustes);
  }

  // Clears the alerts and the document and writes the note; always true (field problems are
  // alerts).
  bool GerarXml() override;

protected:
  void Configuracao() override;

  virtual TNoXml GerarInfRps();
  virtual TNoXml GerarIdentificacaoRps();
  virtual TNoXml GerarRpsSubstituido();
  virtual TNoXml GerarServico();
  virtual TNoXml GerarValores();
  virtual TNosXml GerarItensServico();
  virtual TNoXml GerarPrestador();
  virtual TNoXml GerarTomador();
  virtual TNoXml GerarIdentificacaoTomador();
  virtual TNoXml GerarEndereco();
  virtual TNoXml GerarContato();
  virtual TNoXml GerarIntermediarioServico();
  virtual TNoXml GerarConstrucaoCivil();
  virtual TNoXml GerarCondicaoPagamento();
  virtual TNosXml GerarParcelas();
  virtual TNoXml GerarCodigoMunicipioServico();
  // The tomador's CodigoMunicipio, Uf and CodigoPais, each possibly absent.
  virtual std::array<TNoXml, 3> GerarCodigoMunicipioTomador();

private:
  TNoXml GerarRps(const std::string& Nome, const TIdentificacaoRps& Rps, const std::string& Sufixo);
};

// The writer W (the family's or a provider's subclass of it) of a row of the family, with the
// row's adjustments: the row's writer column.
template <class W = TNFSeW_ABRASFv1>
std::unique_ptr<TNFSeWClass> EscritorAbrasf1(TZUReNFSeXProvider& AProvedor, const TProvedorNFSeInfo& ALinha, TNFSe&) {
  return TNFSeW_ABRASFv1::CriarComAjustes<W>(&AProvedor, ALinha.Ajustes.De<TAjusteAbrasf1>());
}

}  // namespace tarvo::nfse
