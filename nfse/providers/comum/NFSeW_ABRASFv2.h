#pragma once

// The RPS writer of the ABRASF 2.x layouts (2.00 to 2.04): one note as the element "Rps" holding
// its declaration "InfDeclaracaoPrestacaoServico". The writers of the family's providers derive
// from it or, far more often, take it as it is with a few settings changed.
//
// Everything a municipal system changes in this layout without changing its shape is data:
// - TLeiauteAbrasf2 holds the occurrence switches (NrOcorr…: -1 never, 0 only with a value,
//   1 always), the flags and the tag names, with the family's values;
// - a provider states its differences as a table of TAjusteAbrasf2 rows, applied after the
//   writer's Configuracao (CriarComAjustes);
// - the rules by layout version are a table of TRegraVersaoAbrasf2 rows, applied anew on every
//   GerarXml, so they win over Configuracao and the provider's rows; a provider whose versions
//   differ points RegrasDeVersao at its own table;
// - what depends on the note written is a table of TRegraNotaAbrasf2 rows (RegrasDaNota), applied
//   after the version's rules on every GerarXml.
// A subclass is left for what data cannot say: another group, another order, another shape
// (the hooks below return each group, or none).

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "nfse/framework/NFSeWClass.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/providers/comum/AjusteLeiaute.h"

namespace tarvo::nfse {

struct TLeiauteAbrasf2;
class TNFSeW_ABRASFv2;

// One setting of the writer and its value: {&TLeiauteAbrasf2::NrOcorrCodigoNBS, 1},
// {&TLeiauteAbrasf2::TagTomador, "TomadorServico"}, {&TNFSeWClass::FormatoEmissao, tcDatHor}.
using TAjusteAbrasf2 = TAjusteLeiaute<TLeiauteAbrasf2>;

// The settings a layout version imposes. A rule without a version serves every version that has
// no rule of its own.
struct TRegraVersaoAbrasf2 {
  std::optional<TVersaoNFSe> Versao;
  std::span<const TAjusteAbrasf2> Ajustes;
};

// A setting that depends on the note written (its issuer's Simples Nacional option, its special
// regime): its adjustments hold for the notes Vale accepts, or for every note without Vale. A
// writer's rules are applied in order, after the version's, anew for every note, so a rule with
// no Vale first sets the value the others change.
struct TRegraNotaAbrasf2 {
  bool (*Vale)(const TNFSe&) = nullptr;
  std::span<const TAjusteAbrasf2> Ajustes;
};

// The family's rules: NifTomador from 2.03 on; EnderecoExterior, IdentifNaoExigibilidade, Evento,
// InformacoesComplementares and Deducao with 2.04; the intermediary's CodigoMunicipio always from
// 2.03 on and never before.
std::span<const TRegraVersaoAbrasf2> RegrasVersaoAbrasf2();

// The layout's settings with the family's values.
struct TLeiauteAbrasf2 {
  int NrOcorrID = -1;
  int NrOcorrCompetencia = 1;
  int NrOcorrSerieRPS = 1;
  int NrOcorrTipoRPS = 1;
  int NrOcorrRegimeEspecialTributacao = 0;
  int NrOcorrNaturezaOperacao = -1;
  int NrOcorrOptanteSimplesNacional = 1;
  int NrOcorrIncentCultural = 1;
  int NrOcorrPercCargaTrib = -1;
  int NrOcorrValorCargaTrib = -1;
  int NrOcorrPercCargaTribMun = -1;
  int NrOcorrValorCargaTribMun = -1;
  int NrOcorrPercCargaTribEst = -1;
  int NrOcorrValorCargaTribEst = -1;
  int NrOcorrOutrasInformacoes = -1;
  int NrOcorrOutrasInformacoes_2 = -1;  // inside Servico
  int NrOcorrInformacoesComplemetares = -1;  // set by the version rules
  int NrOcorrEvento = -1;                    // set by the version rules
  int NrOcorrDeducao = -1;                   // set by the version rules
  int NrOcorrTipoNota = -1;
  int NrOcorrSiglaUF = -1;
  int NrOcorrEspDoc = -1;
  int NrOcorrSerieTal = -1;
  int NrOcorrFormaPag = -1;
  int NrOcorrNumParcelas = -1;
  int NrOcorrIdCidade = -1;
  int NrOcorrProducao = -1;
  int NrOcorrDataPagamento = -1;
  // Servico; the elements with two positions have one switch per position.
  int NrOcorrIssRetido = 1;
  int NrOcorrRespRetencao = 0;
  int NrOcorrCodigoCNAE = 0;
  int NrOcorrCodTribMun_1 = 0;
  int NrOcorrCodTribMun_2 = -1;
  int NrOcorrDiscriminacao_1 = 1;
  int NrOcorrDiscriminacao_2 = -1;
  int NrOcorrCodigoMunic_1 = 1;
  int NrOcorrCodigoMunic_2 = -1;
  int NrOcorrCodigoNBS = -1;
  int NrOcorrCodigoPaisServico = 0;
  int NrOcorrExigibilidadeISS = 1;
  int NrOcorrIdentifNaoExigibilidade = -1;  // set by the version rules
  int NrOcorrMunIncid = 0;
  int NrOcorrNumProcesso = 0;
  int NrOcorrInfAdicional = -1;
  // Valores
  int NrOcorrBaseCalcCRS = -1;
  int NrOcorrIrrfInd = -1;
  int NrOcorrValorDeducoes = 0;
  int NrOcorrAliquotaPis = -1;
  int NrOcorrRetidoPis = -1;
  int NrOcorrValorPis = 0;
  int NrOcorrAliquotaCofins = -1;
  int NrOcorrRetidoCofins = -1;
  int NrOcorrValorCofins = 0;
  int NrOcorrAliquotaInss = -1;
  int NrOcorrRetidoInss = -1;
  int NrOcorrValorInss = 0;
  int NrOcorrAliquotaIr = -1;
  int NrOcorrRetidoIr = -1;
  int NrOcorrValorIr = 0;
  int NrOcorrAliquotaCsll = -1;
  int NrOcorrRetidoCsll = -1;
  int NrOcorrValorCsll = 0;
  int NrOcorrAliquotaCpp = -1;
  int NrOcorrRetidoCpp = -1;
  int NrOcorrValorCpp = -1;
  int NrOcorrOutrasRet = 0;
  // The flag after OutrasRetencoes, which the note holds no field for: written back as the
  // document read wrote it (never for a note the program issues).
  int NrOcorrRetidoOutrasRet = -1;
  int NrOcorrValTotTrib = -1;
  int NrOcorrValorIss = 0;
  int NrOcorrValorTTS = -1;
  int NrOcorrQuantDiarias = -1;
  int NrOcorrAliquota = 0;
  int NrOcorrDescIncond = 0;
  int NrOcorrDescCond = 0;
  // Prestador
  int NrOcorrRazaoSocialPrest = -1;
  int NrOcorrToken = -1;
  int NrOcorrSenha = -1;
  int NrOcorrFraseSecreta = -1;
  // Tomador
  int NrOcorrInscMunTomador = 0;
  int NrOcorrInscEstTomador_1 = -1;  // in IdentificacaoTomador
  int NrOcorrInscEstTomador_2 = -1;  // in the taker element
  int NrOcorrAtualizaTomador = -1;
  int NrOcorrTomadorExterior = -1;
  int NrOcorrEndereco = 0;
  int NrOcorrTipoLogradouro = -1;
  int NrOcorrLogradouro = -1;
  int NrOcorrComplTomador = 0;
  int NrOcorrUFTomador = 0;
  int NrOcorrCepTomador_2 = -1;  // before CodigoMunicipio
  int NrOcorrCepTomador = 0;     // last
  int NrOcorrCodigoPaisTomador = 0;
  int NrOcorrFoneTomador = 0;
  int NrOcorrEmailTomador = 0;
  int NrOcorrDDD = -1;
  int NrOcorrTipoTelefone = -1;
  // Intermediario
  int NrOcorrRazaoSocialInterm = 0;
  int NrOcorrCodigoMunicInterm = -1;  // set by the version rules
  int NrOcorrInscEstInter = 0;        // its InscricaoMunicipal
  // Written by no element of this writer; for the providers' writers.
  int NrOcorrValorTotalRecebido = -1;

  bool GerarTagServicos = true;  // the service fields inside Servico, not Valores alone
  bool GerarIDDeclaracao = true;
  bool GerarTagRps = true;
  bool GerarTagNifTomador = false;     // set by the version rules
  bool GerarEnderecoExterior = false;  // set by the version rules
  // A note of an issuer in the Simples Nacional always carries Aliquota.
  bool AliquotaSempreNoSimples = false;
  std::string TagTomador = "Tomador";
  std::string TagIntermediario = "Intermediario";
  // The default namespace that InfDeclaracaoPrestacaoServico declares (ObterNameSpaceDeclaracao);
  // empty: none.
  std::string NameSpaceDeclaracao;
  // The RPS's Id as this text followed by the pieces ComposicaoIDRps names ("rps" + "10" + "A");
  // empty: the writer base's "Rps_" with the number's digits and the series.
  std::string PrefixoIDRps;
  TComposicaoIdRps ComposicaoIDRps = TComposicaoIdRps::cirDigitosSerie;

  std::span<const TRegraVersaoAbrasf2> RegrasDeVersao = RegrasVersaoAbrasf2();
  // The provider's rules by note; none: the note changes no setting.
  std::span<const TRegraNotaAbrasf2> RegrasDaNota = {};
};

class TNFSeW_ABRASFv2 : public TNFSeWClass, public TLeiauteAbrasf2 {
public:
  explicit TNFSeW_ABRASFv2(TZUReNFSeXProvider* AOwner);
  ~TNFSeW_ABRASFv2() override;

  // The writer (W or a subclass) as Criar makes it, then the provider's differences.
  template <class W = TNFSeW_ABRASFv2>
  static std::unique_ptr<W> CriarComAjustes(TZUReNFSeXProvider* AOwner, std::span<const TAjusteAbrasf2> Ajustes) {
    return CriarEscritorComAjustes<W, TLeiauteAbrasf2>(AOwner, Ajustes);
  }
  void Ajustar(std::span<const TAjusteAbrasf2> Ajustes);

  // The flag, not the base's tax-reform group of the same name.
  using TLeiauteAbrasf2::GerarEnderecoExterior;

  // Clears the alerts and the document, applies the version's rules and writes the note;
  // always true (field problems are alerts). A provider converter that gives a code of
  // ExigibilidadeISS that is no number raises EConvertError.
  bool GerarXml() override;

protected:
  void Configuracao() override;

  // The hooks. Each returns a new, unattached node, or none; the optional groups none when the
  // note holds nothing for them.
  virtual std::string ObterNameSpaceDeclaracao();
  virtual TNoXml GerarInfDeclaracaoPrestacaoServico();
  virtual TNoXml GerarRps();
  void DefinirIDRps() override;
  virtual TNoXml GerarIdentificacaoRps();
  virtual TNoXml GerarRpsSubstituido();
  virtual TNoXml GerarServico();
  virtual TNoXml GerarValores();
  virtual TNoXml GerarPrestador();
  virtual TNoXml GerarTomador();
  virtual TNoXml GerarIdentificacaoTomador();
  virtual TNoXml GerarEndereco();
  virtual TNoXml GerarContato();
  virtual TNoXml GerarIntermediario();
  virtual TNoXml GerarIdentificacaoIntermediario();
  virtual TNoXml GerarConstrucaoCivil();
  virtual TNoXml GerarEvento();
  // The declaration's Deducao groups, one per deduction the note documents (none when it
  // documents none); in each, the first source document and the first supplier the entry states,
  // in the layout's order of the choice, with an alert when it states more than one.
  virtual TNosXml GerarDeducoes();
  virtual TNoXml GerarDeducao(int Indice);
  virtual TNoXml GerarStatus();
  virtual TNoXml GerarTipoRps();
  virtual TNoXml GerarListaServicos();
  virtual TNosXml GerarServicos();  // placed right after Servico
  virtual TNosXml GerarValoresItemServico(int Indice);
  virtual TNoXml GerarValoresServico();
  virtual TNoXml GerarListaItensServico();
  virtual TNosXml GerarItemServico();
  // The taker's EnderecoExterior (the flag of the same name says whether it is written).
  virtual TNoXml GerarEnderecoExteriorTomador();
  virtual TNoXml GerarQuartos();
  virtual TNosXml GerarQuarto();
  virtual TNoXml GerarCodigoPaisServico();
  virtual TNoXml GerarCodigoPaisTomador();
  virtual TNoXml GerarCodigoPaisExterior();
};

// The writer W (the family's or a provider's subclass of it) of a row of the family: with the
// row's adjustments and its rules by note. With the note, the row's writer column.
template <class W = TNFSeW_ABRASFv2>
std::unique_ptr<TNFSeWClass> EscritorAbrasf2(TZUReNFSeXProvider& AProvedor, const TProvedorNFSeInfo& ALinha) {
  auto w = TNFSeW_ABRASFv2::CriarComAjustes<W>(&AProvedor, ALinha.Ajustes.De<TAjusteAbrasf2>());
  w->RegrasDaNota = ALinha.RegrasDaNota.De<TRegraNotaAbrasf2>();
  return w;
}
template <class W = TNFSeW_ABRASFv2>
std::unique_ptr<TNFSeWClass> EscritorAbrasf2(TZUReNFSeXProvider& AProvedor, const TProvedorNFSeInfo& ALinha, TNFSe&) {
  return EscritorAbrasf2<W>(AProvedor, ALinha);
}

}  // namespace tarvo::nfse
