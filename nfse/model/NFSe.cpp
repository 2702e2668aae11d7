#include "nfse/model/NFSe.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "dfe/base/StrUtils.h"

namespace tarvo::nfse {

void TNFSe::Clear() {
  NomeArq.clear();
  IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  DataEmissao = 0;

  NaturezaOperacao = TnfseNaturezaOperacao::no1;
  RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum;
  OptanteSimplesNacional = TnfseSimNao::snNao;
  OptanteMEISimei = TnfseSimNao::snNao;
  IncentivadorCultural = TnfseSimNao::snNao;
  StatusRps = TStatusRPS::srNormal;

  RpsSubstituido = TIdentificacaoRps{};
  SituacaoNfse = TStatusNFSe::snNormal;
  // A cancellation or replacement left from the previous document would mark the next one.
  NfseCancelamento.DataHora = 0;
  NfseCancelamento.Sucesso = false;
  NumeroGuia.clear();
  DataQuitacaoGuia = 0;
  subst = TSubstituicao{};

  NfseSubstituidora.clear();
  Numero.clear();
  CodigoVerificacao.clear();
  Competencia = 0;
  NfseSubstituida.clear();
  OutrasInformacoes.clear();
  InformacoesComplementares.clear();
  ValorCredito = 0;
  // The next document's texts are its own.
  Lidos.Clear();

  TipoEmissao = TTipoEmissao::teNormalNFSe;
  EmpreitadaGlobal = TEmpreitadaGlobal::EgOutros;
  ModeloNFSe.clear();
  Canhoto = TnfseCanhoto::tcNenhum;
  LogradouLocalPrestacaoServico = TLogradouroLocalPrestacaoServico::llpTomador;

  Servico.ItemServico.Clear();
  Servico.Deducao.Clear();
  DeducaoDeclaracao.Clear();
  CondicaoPagamento.Parcelas.Clear();
  Quartos.Clear();
  email.Clear();
  Despesa.Clear();
  Genericos.Clear();

  verAplic.clear();
  OptanteSN = TOptanteSN::osnNaoOptante;
  RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisMunicipalpeloSN;
}

namespace {

// The amount as the link templates take it: up to 15 significant digits, no trailing zeros,
// a comma before the decimals (the Brazilian form, whatever the machine's locale).
std::string ValorGeral(double valor) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
  std::string texto(buf, r.ptr);
  for (char& c : texto)
    if (c == '.') c = ',';
  return texto;
}

// 11 letters or digits as a CPF, 14 as a CNPJ; any other value as it came.
std::string ComMascara(const std::string& documento) {
  const std::string s = OnlyAlphaNum(documento);
  if (s.size() == 11)
    return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3) + "-" + s.substr(9);
  if (s.size() == 14)
    return s.substr(0, 2) + "." + s.substr(2, 3) + "." + s.substr(5, 3) + "/" + s.substr(8, 4) + "-" +
           s.substr(12);
  return documento;
}

// The city's name as the templates put it in a host or path: accented letters become their
// bare letters (São José → saojose), so no letter is lost; blanks and signs go, and all is in
// lower case.
std::string MunicipioParaLink(const std::string& nome) {
  return LowerCase(OnlyAlphaNum(RemoverAcentos(nome)));
}

void PreencherSeVazio(std::string& campo, const std::string& valor) {
  if (campo.empty()) campo = valor;
}

}  // namespace

std::string TNFSe::LinkNFSe(TLinkNFSeParam* Params) const {
  if (!Params) return {};
  TLinkNFSeParam& p = *Params;
  PreencherSeVazio(p.CodVerificacao, CodigoVerificacao);
  PreencherSeVazio(p.NumNFSe, Numero);
  PreencherSeVazio(p.ChaveAcesso, ChaveAcesso);
  if (p.ValorServico.empty()) p.ValorServico = ValorGeral(Servico.Valores.ValorLiquidoNfse);
  PreencherSeVazio(p.CNPJ, Prestador.IdentificacaoPrestador.CpfCnpj);
  PreencherSeVazio(p.InscMun, Prestador.IdentificacaoPrestador.InscricaoMunicipal);
  PreencherSeVazio(p.ID, infNFSe.ID);

  std::string link = p.Ambiente != 0 ? p.HomLinkURL : p.ProLinkURL;
  const std::pair<std::string_view, std::string> trocas[] = {
      {"%CodVerif%", p.CodVerificacao},
      {"%CodVerifSoAlfanum%", OnlyAlphaNum(p.CodVerificacao)},
      {"%NumeroNFSe%", p.NumNFSe},
      {"%ChaveAcesso%", p.ChaveAcesso},
      {"%ValorServico%", p.ValorServico},
      {"%Cnpj%", p.CNPJ},
      {"%CnpjComMascara%", ComMascara(p.CNPJ)},
      {"%InscMunic%", p.InscMun},
      {"%xMunicipio%", MunicipioParaLink(p.xMunicipio)},
      {"%ID%", p.ID},
  };
  for (const auto& [marcador, valor] : trocas) link = StringReplace(link, marcador, valor);

  // "%DataEmissao:<mask>%": the mask of the first such placeholder decides; the date goes
  // without its time of day.
  constexpr std::string_view abertura = "%DataEmissao:";
  const auto inicio = link.find(abertura);
  if (inicio != std::string::npos) {
    const auto fim = link.find('%', inicio + abertura.size());
    if (fim != std::string::npos) {
      const std::string marcador = link.substr(inicio, fim - inicio + 1);
      std::string mascara = link.substr(inicio + abertura.size(), fim - inicio - abertura.size());
      if (mascara.empty()) mascara = "DD/MM/YYYY";
      link = StringReplace(link, marcador, FormatDateTime(mascara, DateOf(DataEmissao)));
    }
  }
  return link;
}

}  // namespace tarvo::nfse
