/*
 * Talks to ISSMap over REST to issue an RPS, query it, ask for its link and cancel it. Each
 * Preparar method checks its input, fills ArquivoEnvio and leaves the route in FpPath;
 * CriarServiceClient then joins that route to the configured address, so it has to run after the
 * preparation of the same operation. The four TratarRetorno methods share TratarRetornoISSMap,
 * which turns the answer's code into at most one error through DescricaoCodigo. Configuracao and
 * ServicoISSMap name the same four operations and have to stay in step.
 */
#include "nfse/providers/issmap/ZUReNFSeProviderISSMap.h"

#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/NFSeR_AssessorPublico.h"
#include "nfse/providers/issmap/NFSeW_ISSMap.h"

namespace tarvo::nfse {

namespace {

TOperacaoWSNFSe OperacaoISSMap(TMetodo metodo, const char* http) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.MetodoHttp = http;
  return o;
}

// A run of consecutive codes that share one sentence: the code Primeiro + i speaks of the field at
// position i, set between Prefixo and Sufixo. It has to stay a plain aggregate, since that is what
// keeps the arrays behind the lists alive as long as the static table; a constructor taking the
// list would leave them dangling.
struct TFaixaCodigosISSMap {
  int Primeiro;
  const char* Prefixo;
  std::initializer_list<const char*> Campos;
  const char* Sufixo;
};

}  // namespace

const TServicoWSNFSe& ServicoISSMap() {
  using M = TMetodo;
  // Built on the first call and kept until the program ends, so the reference returned stays valid
  // for its users.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enRest;
    r.MimeType = "application/xml";
    r.CorpoUtf8 = true;
    // Required because the route of each of the four operations carries the city's number.
    r.ParametrosExigidos = {"CodigoCidade"};
    r.Operacoes = {OperacaoISSMap(M::tmGerar, "POST"), OperacaoISSMap(M::tmConsultarNFSePorRps, "GET"),
                   OperacaoISSMap(M::tmConsultarLinkNFSe, "GET"), OperacaoISSMap(M::tmCancelarNFSe, "POST")};
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExcluirDeclaracaoRetornoNFSe};
    return r;
  }();
  return s;
}

// Codes with a text of their own are answered by the switch, the numbered field errors by the
// table of runs after it. 245 lies inside the run that starts at 241 too, but the switch comes
// first and its wording wins.
std::string TZUReNFSeProviderISSMap::DescricaoCodigo(int c) {
  switch (c) {
    case 100: return "Processo concluído com sucesso";
    case 200: return "Erro no recebimento dos dados";
    case 201: return "Código da chave de criptografia (campo Key) Inválida";
    case 202: return "Erro de criptografia";
    case 203: return "Cadastro Contribuinte Mobiliário (CCM) não existe";
    case 204: return "CNPJ/CPF do prestador não é a mesma do CCM dono da chave";
    case 205: return "Senha Incorreta ou Inválida";
    case 206: return "RPS Inválida (Não encontrou a RPS)";
    case 207: return "RPS foi cancelada";
    case 208: return "RPS possui uma solicitação de cancelamento";
    case 209: return "O prazo para cancelamento da nota expirou";
    case 210: return "Bloqueio de Competencia - Notas em aberto para geração de guia de ISSQN";
    case 212: return "Contribuinte não liberado para emitir de RPS";
    case 213: return "Contribuinte está bloqueado no sistema IssMap";
    case 235: return "Retenção não permitida";
    case 236: return "Retenção não permitida para pessoa física";
    case 237: return "E-mail Tomador Obrigatório em retenções";
    case 245: return "Erro na validação do campo de Inscrição Municipal do Prestador";
    case 261: return "Erro na validação da Pass";
    case 262: return "Erro na validação da Key";
    case 290: return "Erro na validação do serviço";
    case 294: return "Sua cidade não permite este serviço";
    case 295: return "Solicitação de Integração Pendente";
    case 296: return "Solicitação Indeferida";
    case 297: return "Integração Bloqueada";
    case 298: return "Emissão de RPS não permitida em Homologação";
    case 299: return "Sua cidade não possui emissão de RPS";
    default: break;
  }
  // The runs cover 221 to 234, 241 to 249, 251 to 259, 271 to 276 and 281 to 286. A field's
  // position decides its code, so inserting or reordering a name shifts the meaning of those after
  // it.
  static const TFaixaCodigosISSMap faixas[] = {
      {221, "Erro na validação do campo ",
       {"Número da RPS", "Data/Hora de Emissão da Nota", "Descrição do Serviço da Nota", "Flag de Cancelamento da Nota",
        "Motivo do Cancelamento da Nota", "Flag Retido na Fonte", "Local de Execução", "Código do Serviço Prestado",
        "Serviço Prestado", "Valor da Nota", "Valor das Deduções", "Valor da Base de Cálculo", "Alíquota",
        "Valor do ISS"},
       ""},
      {241, "Erro na validação do campo ",
       {"CPF/CNPJ", "Nome/Razão", "Endereço", "Cidade", "Inscrição Municipal", "Inscrição Estadual/Registro Geral",
        "Estado", "CEP", "Email"},
       " do Prestador"},
      {251, "Erro na validação do campo ",
       {"CPF/CNPJ", "Nome/Razão", "Endereço", "Cidade", "Inscrição Municipal", "Inscrição Estadual/Registro Geral",
        "Estado", "CEP", "Email"},
       " do Tomador"},
      {271, "Erro de validação na porcentagem do campo ",
       {"porcentagemPIS", "porcentagemCOFINS", "porcentagemCSLL", "porcentagemIRRF", "porcentagemINSS",
        "porcentagemOutros"},
       ""},
      {281, "Erro de validação no valor do campo ",
       {"valorPIS", "valorCOFINS", "valorCSLL", "valorIRRF", "valorINSS", "valorOutros"},
       ""},
  };
  // Code 254 is 33 past the first run and 13 past the second, beyond the ends of both, and 3 past
  // the third, which gives "Erro na validação do campo Cidade do Tomador".
  for (const TFaixaCodigosISSMap& f : faixas) {
    const int i = c - f.Primeiro;
    // A code below the run gives a negative i; the size is cast to int so that the comparison
    // stays signed.
    if (i >= 0 && i < static_cast<int>(f.Campos.size()))
      return std::string(f.Prefixo) + f.Campos.begin()[i] + f.Sufixo;
  }
  return "Código de erro não catalogado";
}

TZUReNFSeProviderISSMap::TZUReNFSeProviderISSMap(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderISSMap::~TZUReNFSeProviderISSMap() = default;

// The provider's table row is left unnamed because building this provider takes nothing from it.
std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSMap::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderISSMap>(AOwner);
}

void TZUReNFSeProviderISSMap::Configuracao() {
  // The base settings come first, so that the values below replace them and not the reverse.
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = false;
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.Autenticacao.RequerCertificado = false;
  // All three credentials are used: the access key travels as "Key", the authorization key is the
  // key of the cipher, and the password goes into the cancellation as "pass".
  g.Autenticacao.RequerLogin = g.Autenticacao.RequerChaveAcesso = g.Autenticacao.RequerChaveAutorizacao = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarUnitario = d.ConsultarRps = d.ConsultarLinkNfse = d.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmGerar, M::tmConsultarNFSePorRps, M::tmConsultarLinkNFSe, M::tmCancelarNFSe};
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeProviderISSMap::CriarServiceClient(TMetodo AMetodo) {
  const std::string url = Trim(GetWebServiceURL(AMetodo));
  // Stops before a client is made without an address; environment code 1 picks the message for
  // production, any other the one for homologation.
  if (url.empty())
    throw EZUReNFSeException(std::string(Owner()->Configuracoes().WebServices().AmbienteCodigo() == 1
                                             ? URLProducaoNaoInformada
                                             : URLHomologacaoNaoInformada));
  const TOperacaoWSNFSe* op = ServicoWS()->Operacao(AMetodo);
  // FpPath begins with a slash, so the slashes that end the configured address are dropped to
  // avoid a double one at the joint.
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // An operation without an entry in the service table goes out as POST, so a new GET operation
  // needs its entry there.
  return std::make_unique<TZUReNFSeXWebservice>(Owner(), AMetodo, base + FpPath, op ? op->MetodoHttp : "POST",
                                                ServicoWS()->MimeType, ServicoWS());
}

// Hands the document back untouched, which keeps its XML declaration in place.
std::string TZUReNFSeProviderISSMap::PrepararRpsParaLote(const std::string& xml) { return xml; }

std::string TZUReNFSeProviderISSMap::CodigoCidade() const {
  return Trim(ConfigGeral().Params().ValorParametro("CodigoCidade"));
}

std::string TZUReNFSeProviderISSMap::Segmentos(std::initializer_list<std::string> s) {
  std::string r;
  // Every segment brings its own leading slash: {"12", "345"} becomes "/12/345". The order of the
  // list is the order of the route.
  for (const std::string& x : s) r += "/" + CodificarSegmentoURLNFSe(x);
  return r;
}

void TZUReNFSeProviderISSMap::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  const int n = notas.Count();
  // Both counts are checked before returning, and nothing is generated once either has added an
  // error.
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (R.Erros.Count() > 0) return;
  std::vector<std::string> rps;
  // On failure neither the body nor the route is set, and the method ends with what the generation
  // left in R.
  if (!GerarRpsDoEnvio(R, n, ConfigAssinar().RpsGerarNFSe, rps)) return;
  // Each document keeps its declaration: the system reads the body as the RPS file it is.
  R.ArquivoEnvio.clear();
  for (const std::string& x : rps) R.ArquivoEnvio += x;
  // Of the four operations only this one changes its route with the environment: code 1 sends to
  // "/novo/enviar", anything else to "/teste/enviar".
  const bool producao = Owner()->Configuracoes().WebServices().AmbienteCodigo() == 1;
  FpPath = std::string(producao ? "/novo/enviar" : "/teste/enviar") + Segmentos({CodigoCidade()});
}

void TZUReNFSeProviderISSMap::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  if (R.CNPJCPFTomador.empty()) {
    AdicionarMensagem(R.Erros, X127);
    return;
  }
  // The whole query is in the route, in this order: city, issuer, taker, RPS number. The body is
  // therefore emptied.
  FpPath = "/consulta" + Segmentos({CodigoCidade(), Owner()->Configuracoes().Geral().Emitente().CNPJ, R.CNPJCPFTomador,
                                    R.NumeroRps});
  R.ArquivoEnvio.clear();
}

void TZUReNFSeProviderISSMap::PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  // The number is an integer in this request, so zero stands for a missing one, where the query by
  // RPS tests for an empty text.
  if (R.InfConsultaLinkNFSe.NumeroRps == 0) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  R.Metodo = TMetodo::tmConsultarLinkNFSe;
  FpPath = "/QRCode" + Segmentos({CodigoCidade(), Owner()->Configuracoes().Geral().Emitente().CNPJ,
                                  std::to_string(R.InfConsultaLinkNFSe.NumeroRps)});
  R.ArquivoEnvio.clear();
}

void TZUReNFSeProviderISSMap::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  // Unlike the queries, which stop at the first missing field, this gathers an error for each one
  // before giving up.
  if (c.NumeroRps == 0) AdicionarMensagem(R.Erros, X102);
  if (c.CNPJCPFTomador.empty()) AdicionarMensagem(R.Erros, X127);
  if (c.MotCancelamento.empty()) AdicionarMensagem(R.Erros, X110);
  if (R.Erros.Count() > 0) return;
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  auto cifrado = [&](const char* nome, const std::string& valor) {
    return TElementoXml(nome).Texto(TNFSeW_ISSMap::CifrarValor(valor, e.WSChaveAutoriz));
  };
  // An empty authorization key makes CifrarValor raise, and the catch turns that into an error in
  // the response. The key is sure to be tested, although empty values skip the test, because the
  // taker's document and the reason are known to be filled by now.
  try {
    R.ArquivoEnvio = TElementoXml("cartaCancelamento")
                         .Xml(cifrado("cpf_cnpj_pre", e.CNPJ) + cifrado("cpf_cnpj_tom", c.CNPJCPFTomador) +
                              TElementoXml("Key").Texto(e.WSChaveAcesso) + cifrado("motivoCancelamento", c.MotCancelamento) +
                              cifrado("num_RPS", std::to_string(c.NumeroRps)) + cifrado("pass", e.WSSenha));
  } catch (const EZUReNFSeException&) {
    AdicionarMensagem(R.Erros, X125);
    return;
  }
  FpPath = "/cancela" + Segmentos({CodigoCidade()});
}

void TZUReNFSeProviderISSMap::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                  const std::string&, const std::string&) {
  const std::string codigo = ObterTextoFilho(ANode, "codigo");
  // A missing or non-numeric code becomes 0, which differs from 100 and so counts as an error. The
  // item keeps the text as received, while its description falls to the uncatalogued one.
  const int n = StrToIntDef(codigo, 0);
  if (n == 100) return;
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  e.Codigo = codigo;
  e.Descricao = DescricaoCodigo(n);
}

// Success is judged by the error count after the code was read, so an error already in R also
// makes the operation fail. Nothing but the code is taken from the document here; the answer's
// text stays in ArquivoRetorno.
void TZUReNFSeProviderISSMap::TratarRetornoISSMap(TNFSeWebserviceResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    LerMensagensRetorno(doc.Root(), R, "", "");
    R.Sucesso = R.Erros.Count() == 0;
  });
}

void TZUReNFSeProviderISSMap::TratarRetornoEmitir(TNFSeEmiteResponse& R) { TratarRetornoISSMap(R); }
void TZUReNFSeProviderISSMap::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  TratarRetornoISSMap(R);
}
void TZUReNFSeProviderISSMap::TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  TratarRetornoISSMap(R);
}
void TZUReNFSeProviderISSMap::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) { TratarRetornoISSMap(R); }

}  // namespace tarvo::nfse
