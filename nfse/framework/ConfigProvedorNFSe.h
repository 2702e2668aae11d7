#pragma once

// The parameter groups every NFS-e provider owns: how one municipal system is spoken to. They
// are plain data: a provider's set-up fills them (base values, then the family's and the
// provider's own), and its last step loads the city's addresses and parameters from the city and
// provider table through the loaders here. A provider is made anew for each city, so nothing
// carries over from one city to the next.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/enums/ZUReDFeConversao.h"
#include "nfse/framework/ValoresDaResposta.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo {
class TZUReIniFile;
}

namespace tarvo::nfse {

class TZUReNFSeXProvider;

// The per-city parameters: one text of entries separated by "|", each a key followed by ":" and
// nothing, one value or several comma-separated values ("Dividir100:|Assinar:AssRps,AssLote").
class TZUReNFSeXConfigParams {
public:
  TZUReNFSeXConfigParams();
  ~TZUReNFSeXConfigParams();
  TZUReNFSeXConfigParams(const TZUReNFSeXConfigParams&) = delete;
  TZUReNFSeXConfigParams& operator=(const TZUReNFSeXConfigParams&) = delete;

  // The trimmed text last set.
  const std::string& AsString() const { return FAsString; }
  // A text equal to the current one changes nothing. Otherwise every ":" becomes "=" and the
  // pieces between "|" are appended to the entries as they stand (blanks included): a value can
  // hold no colon, and a provider is given its text once.
  void SetAsString(const std::string& Value);

  // Whether an entry's name equals the trimmed name, letter case aside. An entry without "="
  // (a key written without its colon) has no name.
  bool TemParametro(std::string_view AParam) const;
  // The value of the first entry of that name (letter case aside); empty when none.
  std::string ValorParametro(std::string_view AParam) const;
  // Whether one of the comma-separated values of the key is AValor, letter case aside. Whole
  // values only: "AssRps" is not a value of "Assinar:AssRpsGerarNfse".
  bool ParamTemValor(std::string_view AParam, std::string_view AValor) const;

  const std::vector<std::string>& Entradas() const { return FEntradas; }

private:
  std::string FAsString;
  std::vector<std::string> FEntradas;  // "name=value"
};

// What the provider needs from the issuer.
struct TZUReNFSeXAutenticacao {
  bool RequerCertificado = false;
  bool RequerLogin = false;
  bool RequerChaveAcesso = false;
  bool RequerChaveAutorizacao = false;
  bool RequerFraseSecreta = false;
  // The login is the user name alone: RequerLogin asks for no password.
  bool LoginSemSenha = false;
  // The login is the password alone (the system knows the issuer by its documents): RequerLogin
  // asks for no user name.
  bool LoginSemUsuario = false;
};

// The services the municipal system offers; the settings show all but the last. Each switch
// stands for one operation (ServicosDasOperacoesNFSe) and is on only for an operation the
// provider offers.
struct TServicosDispobilizados {
  bool EnviarLoteAssincrono = false;
  bool EnviarLoteSincrono = false;
  bool EnviarUnitario = false;
  bool ConsultarSituacao = false;
  bool ConsultarLote = false;
  bool ConsultarRps = false;
  bool ConsultarNfse = false;
  bool ConsultarFaixaNfse = false;
  bool ConsultarServicoPrestado = false;
  bool ConsultarServicoTomado = false;
  bool CancelarNfse = false;
  bool SubstituirNfse = false;
  bool GerarToken = false;
  bool EnviarEvento = false;
  bool ConsultarEvento = false;
  bool ConsultarDFe = false;
  bool ConsultarParam = false;
  bool ConsultarSeqRps = false;
  bool ConsultarLinkNfse = false;
  bool ConsultarNfseChave = false;
  bool TestarEnvio = false;
};

struct TZUReNFSeXServicosDispobilizados : TServicosDispobilizados {
  bool ObterDANFSE = false;
};

// A set of provider operations, each named by the method it is sent with.
class TOperacoesNFSe {
public:
  constexpr TOperacoesNFSe() = default;
  constexpr TOperacoesNFSe(std::initializer_list<TMetodo> AMetodos) {
    for (TMetodo m : AMetodos) FBits |= Bit(m);
  }
  static constexpr TOperacoesNFSe Todas() {
    TOperacoesNFSe t;
    t.FBits = ~std::uint64_t{0};
    return t;
  }

  constexpr bool Contem(TMetodo AMetodo) const { return (FBits & Bit(AMetodo)) != 0; }
  constexpr TOperacoesNFSe operator|(TOperacoesNFSe AOutras) const { return De(FBits | AOutras.FBits); }
  constexpr TOperacoesNFSe operator-(TOperacoesNFSe AOutras) const { return De(FBits & ~AOutras.FBits); }
  constexpr bool operator==(const TOperacoesNFSe&) const = default;

private:
  static constexpr std::uint64_t Bit(TMetodo m) { return std::uint64_t{1} << static_cast<unsigned>(m); }
  static constexpr TOperacoesNFSe De(std::uint64_t bits) {
    TOperacoesNFSe t;
    t.FBits = bits;
    return t;
  }
  std::uint64_t FBits = 0;
};

// The switch of the settings that shows one operation.
struct TServicoDaOperacaoNFSe {
  bool TZUReNFSeXServicosDispobilizados::*Servico;
  TMetodo Metodo;
};
// Every switch of TZUReNFSeXServicosDispobilizados, in its order, with the operation it shows.
std::span<const TServicoDaOperacaoNFSe> ServicosDasOperacoesNFSe();
// The switches of the operations AOferecidas leaves out turned off, the others as they stand: a
// city is never shown a service its provider refuses.
void RestringirAoOferecido(TZUReNFSeXServicosDispobilizados& AServicos, TOperacoesNFSe AOferecidas);

struct TZUReNFSeXParticularidades {
  bool PermiteMaisDeUmServico = false;
  bool PermiteTagOutrasInformacoes = false;
  bool AtendeReformaTributaria = false;
};

// The document a reader of the provider takes, checked before anything is read from it: one of
// the elements (the local names of its RPS's and its NFS-e's, at any depth of what came: a note
// comes alone or inside an answer), in the namespace, and, where that element states a "versao",
// one of the version's major number. An empty value is not checked. A layout whose documents
// come bare as well as in its namespace (SemNameSpace) takes an element in none too.
struct TLeiauteLidoNFSe {
  std::vector<std::string> Elementos;
  std::string NameSpace;
  std::string Versao;
  bool SemNameSpace = false;
};

class TConfigGeral {
public:
  TConfigGeral();
  ~TConfigGeral();
  TConfigGeral(const TConfigGeral&) = delete;
  TConfigGeral& operator=(const TConfigGeral&) = delete;

  // Params := the key "Params" of the section (empty when absent).
  void LoadParams(const TZUReIniFile& AIni, const std::string& ASection);

  TZUReNFSeXConfigParams& Params() { return FParams; }
  const TZUReNFSeXConfigParams& Params() const { return FParams; }

  std::string Identificador;
  // What the batch's Id holds before the batch number (GerarIdLote).
  std::string PrefixoIdLote = "Lote_";
  std::string QuebradeLinha;
  bool UseCertificateHTTP = false;
  bool UseAuthorizationHeader = false;
  int NumMaxRpsGerar = 0;
  int NumMaxRpsEnviar = 0;
  int NumMinRpsEnviar = 0;
  bool TabServicosExt = false;
  TmodoEnvio ModoEnvio = TmodoEnvio::meAutomatico;
  bool ConsultaSitLote = false;
  bool ConsultaLote = false;
  bool ConsultaNFSe = false;
  bool ConsultaPorFaixa = false;
  bool CancPreencherMotivo = false;
  bool CancPreencherSerieNfse = false;
  bool CancPreencherCodVerificacao = false;
  bool ConsultaPorFaixaPreencherNumNfseFinal = false;
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TVersaoNFSe Versao = TVersaoNFSe::ve100;
  std::string xMunicipio;
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taProducao;
  std::string CodIBGE;
  bool DetalharServico = false;
  TLayout Layout = TLayout::loABRASF;
  std::string IniTabServicos;
  TFormatoArq FormatoArqEnvio = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqRetorno = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqEnvioSoap = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqRetornoSoap = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqRecibo = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqNota = TFormatoArq::tfaXml;
  // The digits a note's number may have in the family's layout (ABRASF's tsNumeroNfse by
  // default): a number read from an answer past them, or with anything but digits, is refused.
  std::size_t DigitosNumeroNFSe = kDigitosNumeroAbrasf;
  TFormatoArq FormatoArqEvento = TFormatoArq::tfaXml;
  bool ImprimirLocalPrestServ = false;
  TZUReNFSeXAutenticacao Autenticacao;
  TZUReNFSeXServicosDispobilizados ServicosDisponibilizados;
  TZUReNFSeXParticularidades Particularidades;
  bool ImprimirOptanteSN = false;
  // The codes of a returned message that make it an alert rather than an error: a code that
  // holds one of them. The families' answer readers ask it through VerificarAlerta.
  std::vector<std::string> CodigosAlerta;
  // The operations the provider answers: its family's set, changed by its row. The base refuses
  // any other before its preparation step, with the component idle and "Serviço <nome> não
  // implementado para este provedor." (the name of the operation's method). It bounds
  // ServicosDisponibilizados, which tells the settings what to show: the set-up of a provider of
  // a row turns off the switch of every operation left out here (RestringirAoOferecido).
  // Emission is every family's and is never refused here; the kinds of the NFS-e query are each
  // family's to refuse.
  TOperacoesNFSe Oferecidas = TOperacoesNFSe::Todas();
  // What the provider's reader takes: the family's set-up gives it, a row may change it.
  TLeiauteLidoNFSe LeiauteLido;
  // Of the refused operations, those whose refusal leaves X001 in the response before it raises.
  TOperacoesNFSe RecusadasComX001;

private:
  TZUReNFSeXConfigParams FParams;
};

// The addresses of one environment; only the loaders of TConfigWebServices write them.
struct TWebserviceInfo {
  std::string LinkURL;
  std::string NameSpace;
  std::string XMLNameSpace;
  std::string Recepcionar;
  std::string ConsultarLote;
  std::string ConsultarNFSeRps;
  std::string ConsultarSituacao;
  std::string ConsultarNFSe;
  std::string ConsultarNFSePorChave;
  std::string ConsultarNFSePorFaixa;
  std::string ConsultarNFSeServicoPrestado;
  std::string ConsultarNFSeServicoTomado;
  std::string ConsultarLinkNFSe;
  std::string CancelarNFSe;
  std::string GerarNFSe;
  std::string RecepcionarSincrono;
  std::string SubstituirNFSe;
  std::string AbrirSessao;
  std::string FecharSessao;
  std::string TesteEnvio;
  std::string SoapAction;
  std::string GerarToken;
  std::string EnviarEvento;
  std::string ConsultarEvento;
  std::string ConsultarDFe;
  std::string ConsultarParam;
  std::string ConsultarSeqRps;
  std::string ObterDANFSE;
  // The namespaces of a system that declares several (its data contracts' prefixes), by name.
  std::map<std::string, std::string> NameSpacesNomeados;
};

class TConfigWebServices {
public:
  TConfigWebServices();
  ~TConfigWebServices();
  TConfigWebServices(const TConfigWebServices&) = delete;
  TConfigWebServices& operator=(const TConfigWebServices&) = delete;

  // Each loader overwrites the fields it covers, also with empty values. The address loaders
  // read "Pro"/"Hom" + "Recepcionar" first and take it as the default of every other address,
  // so a section naming one address serves every operation from it.
  void LoadUrlProducao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadUrlHomologacao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadLinkUrlProducao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadLinkUrlHomologacao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadNameSpaceProducao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadNameSpaceHomologacao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadXMLNameSpaceProducao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadXMLNameSpaceHomologacao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadSoapActionProducao(const TZUReIniFile& AIni, const std::string& ASection);
  void LoadSoapActionHomologacao(const TZUReIniFile& AIni, const std::string& ASection);
  // The keys "ProNameSpace.<name>" and "HomNameSpace.<name>" of the section into each
  // environment's NameSpacesNomeados; a name already there keeps its value.
  void LoadNameSpacesNomeados(const TZUReIniFile& AIni, const std::string& ASection);

  const TWebserviceInfo& Producao() const { return *FProducao; }
  const TWebserviceInfo& Homologacao() const { return *FHomologacao; }

  std::string VersaoDados;
  std::string VersaoAtrib;
  std::string AtribVerLote;

private:
  std::unique_ptr<TWebserviceInfo> FProducao;
  std::unique_ptr<TWebserviceInfo> FHomologacao;
};

struct TDocElement {
  std::string xmlns;
  std::string InfElemento;
  std::string DocElemento;
};

// The header text of one call, made from the component's settings at the moment of the call.
using TGeradorCabecalhoNFSe = std::string (*)(const TZUReNFSeXProvider& AProvedor);

struct TConfigMsgDados {
  std::string Prefixo;
  std::string PrefixoTS;
  std::string DadosCabecalho;
  // A header that carries the issuer's login, the environment or the city is made anew for
  // every call, so a change of the settings reaches the next call; none: DadosCabecalho.
  TGeradorCabecalhoNFSe GeradorCabecalho = nullptr;
  TDocElement XmlRps;
  TDocElement LoteRps;
  TDocElement LoteRpsSincrono;
  TDocElement ConsultarSituacao;
  TDocElement ConsultarLote;
  TDocElement ConsultarNFSeRps;
  TDocElement ConsultarNFSe;
  TDocElement ConsultarNFSePorChave;
  TDocElement ConsultarNFSePorFaixa;
  TDocElement ConsultarNFSeServicoPrestado;
  TDocElement ConsultarNFSeServicoTomado;
  TDocElement ConsultarLinkNFSe;
  TDocElement CancelarNFSe;
  TDocElement GerarNFSe;
  TDocElement SubstituirNFSe;
  TDocElement AbrirSessao;
  TDocElement FecharSessao;
  TDocElement GerarToken;
  TDocElement EnviarEvento;
  TDocElement ConsultarEvento;
  TDocElement ConsultarDFe;
  TDocElement ConsultarParam;
  TDocElement ConsultarSeqRps;
  TDocElement ObterDANFSE;
  bool GerarNSLoteRps = false;
  bool GerarPrestadorLoteRps = false;
  bool UsarNumLoteConsLote = false;
};

// One bit per message switch of TConfigAssinar, for the providers' rows.
struct TAssinarNFSe {
  enum : unsigned {
    Nada = 0,
    Rps = 1u << 0,
    LoteRps = 1u << 1,
    ConsultarSituacao = 1u << 2,
    ConsultarLote = 1u << 3,
    ConsultarNFSeRps = 1u << 4,
    ConsultarNFSe = 1u << 5,
    ConsultarNFSePorChave = 1u << 6,
    ConsultarNFSePorFaixa = 1u << 7,
    ConsultarNFSeServicoPrestado = 1u << 8,
    ConsultarNFSeServicoTomado = 1u << 9,
    ConsultarLinkNFSe = 1u << 10,
    CancelarNFSe = 1u << 11,
    RpsGerarNFSe = 1u << 12,
    LoteGerarNFSe = 1u << 13,
    RpsSubstituirNFSe = 1u << 14,
    SubstituirNFSe = 1u << 15,
    AbrirSessao = 1u << 16,
    FecharSessao = 1u << 17,
    GerarToken = 1u << 18,
    EnviarEvento = 1u << 19,
    ConsultarEvento = 1u << 20,
    ConsultarDFe = 1u << 21,
    ConsultarParam = 1u << 22,
    ConsultarSeqRps = 1u << 23,
    ObterDANFSE = 1u << 24,
    // The situation, batch, RPS, note and range queries.
    Consultas = ConsultarSituacao | ConsultarLote | ConsultarNFSeRps | ConsultarNFSe | ConsultarNFSePorFaixa,
  };
};

struct TConfigAssinar {
  bool Rps = false;
  bool LoteRps = false;
  bool ConsultarSituacao = false;
  bool ConsultarLote = false;
  bool ConsultarNFSeRps = false;
  bool ConsultarNFSe = false;
  bool ConsultarNFSePorChave = false;
  bool ConsultarNFSePorFaixa = false;
  bool ConsultarNFSeServicoPrestado = false;
  bool ConsultarNFSeServicoTomado = false;
  bool ConsultarLinkNFSe = false;
  bool CancelarNFSe = false;
  bool RpsGerarNFSe = false;
  bool LoteGerarNFSe = false;
  bool RpsSubstituirNFSe = false;
  bool SubstituirNFSe = false;
  bool AbrirSessao = false;
  bool FecharSessao = false;
  bool GerarToken = false;
  bool EnviarEvento = false;
  bool ConsultarEvento = false;
  bool ConsultarDFe = false;
  bool ConsultarParam = false;
  bool ConsultarSeqRps = false;
  bool IncluirURI = false;
  bool AssinaturaAdicional = false;
  TAssinaturas Assinaturas = TAssinaturas::taConfigProvedor;
  std::string IdSignatureValue;
  bool ObterDANFSE = false;

  // Every message switch set from its TAssinarNFSe bit; the other members stay.
  void DefinirMensagens(unsigned ABits);
};

// Where the schema files of a provider are read from.
enum class TPastaSchemasNFSe : std::uint8_t {
  ProvedorVersao,  // the provider's and the version's folder
  Ambiente,        // that folder + "Producao" or "Homologacao"
  CodigoIBGE,      // that folder + the city's IBGE code
};

// The schema file of each message; "***" marks a message the municipal system does not offer.
struct TConfigSchemas {
  std::string Recepcionar;
  std::string ConsultarSituacao;
  std::string ConsultarLote;
  std::string ConsultarNFSeRps;
  std::string ConsultarNFSe;
  std::string ConsultarNFSePorChave;
  std::string ConsultarNFSePorFaixa;
  std::string ConsultarNFSeServicoPrestado;
  std::string ConsultarNFSeServicoTomado;
  std::string CancelarNFSe;
  std::string GerarNFSe;
  std::string RecepcionarSincrono;
  std::string SubstituirNFSe;
  std::string AbrirSessao;
  std::string FecharSessao;
  std::string Teste;
  std::string GerarToken;
  std::string EnviarEvento;
  std::string ConsultarEvento;
  std::string ConsultarDFe;
  std::string ConsultarParam;
  std::string ConsultarSeqRps;
  std::string ConsultarLinkNFSe;
  std::string ObterDANFSE;
  bool Validar = false;
  // Read by the families' GetSchemaPath.
  TPastaSchemasNFSe Pasta = TPastaSchemasNFSe::ProvedorVersao;
};

}  // namespace tarvo::nfse
