#include "nfse/providers/rlz/ZUReNFSeProviderRLZ.h"

#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/rlz/NFSeR_RLZ.h"
#include "nfse/providers/rlz/NFSeW_RLZ.h"

namespace tarvo::nfse {

namespace {

// A text that is no XML (an error page's words) as the one "nota" of an answer, without a
// status code, under the root "a" that the answer extraction takes as it stands.
std::string NotaComErroRLZ(const std::string& texto) {
  return TElementoXml("nota").Xml(TElementoXml("mensagem").Texto(texto));
}

TOperacaoWSNFSe OperacaoRLZ(TMetodo metodo, const std::string& nome) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.SoapAction = "{NameSpace}#" + nome;
  o.Elemento = "urn:" + nome;
  o.Parametros = {ParametroMensagemNFSe("params")};
  o.TagsRetorno = {"return"};
  return o;
}

// A return that holds nothing as the empty answer it is (X201), never as a list without notes.
std::string ReturnVazioComoRetornoVazioRLZ(const std::string& ARetorno) {
  const std::string r = ExtrairConteudoTag(ARetorno, "return", true, false, true);
  if (r.empty() || !Trim(ExtrairConteudoTag(r, "return", false, false, true)).empty()) return ARetorno;
  return {};
}

// The answer's list of notas: its "notas" element, else its root. A root that holds no nota
// but words (a service that could not answer) is one error with those words.
const TZUReXmlNode* ListaDeNotasRLZ(const TZUReXmlNode* raiz, TNFSeWebserviceResponse& R) {
  if (raiz->LocalName() == "notas") return raiz;
  if (const TZUReXmlNode* notas = raiz->Childrens().FindAnyNs("notas")) return notas;
  const std::string texto = Trim(raiz->Content());
  if (!raiz->Childrens().FindAnyNs("nota") && !texto.empty()) R.Erros.New()->Descricao = texto;
  return raiz;
}

// Whether the "nota" of an answer states that it was done.
bool NotaSemErroRLZ(const TZUReXmlNode* nota) { return ObterTextoFilho(nota, "codigo") == "1"; }

}  // namespace

const TServicoWSNFSe& ServicoRLZ() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {"xmlns:urn=\"{NameSpace}\""};
    // The system publishes no namespace of its own: a city without one is never called.
    r.ExigeNameSpace = true;
    r.Operacoes = {OperacaoRLZ(TMetodo::tmGerar, "gravaNotaXML"),
                   OperacaoRLZ(TMetodo::tmConsultarNFSe, "listarNotasXML")};
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &ReturnVazioComoRetornoVazioRLZ,
                           &TextoComoGrupoNFSe<&NotaComErroRLZ>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderRLZ::~TZUReNFSeProviderRLZ() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderRLZ::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderRLZ>(AOwner);
}

void TZUReNFSeProviderRLZ::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  // Each note of the answer whose "codigo" is not "1" is an error of that code and its "mensagem".
  CamposMensagem = {.Codigo = "codigo", .Descricao = "mensagem", .SemErro = NotaSemErroRLZ};
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.DetalharServico = true;
  g.QuebradeLinha = "|";
  g.Autenticacao.RequerChaveAcesso = true;
  g.ServicosDisponibilizados = {};
  g.ServicosDisponibilizados.EnviarUnitario = g.ServicosDisponibilizados.ConsultarNfse = true;
  g.Particularidades.PermiteTagOutrasInformacoes = g.Particularidades.PermiteMaisDeUmServico = true;
  g.Oferecidas = {TMetodo::tmGerar, TMetodo::tmConsultarNFSe};
  ConfigSchemas().Validar = false;
}

void TZUReNFSeProviderRLZ::PrepararEmitir(TNFSeEmiteResponse& R) {
  const int n = Owner()->NotasFiscais().Count();
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (R.Erros.Count() > 0) return;
  const TConfigAssinar& a = ConfigAssinar();
  std::vector<std::string> rps;
  if (!GerarRpsDoEnvio(R, n, a.Rps || a.RpsGerarNFSe, rps)) return;
  // What travels is the bare nota, without a lot around it.
  std::string mensagem;
  for (const std::string& x : rps) {
    const std::size_t inicio = x.find("<?");
    const std::size_t fim = inicio == std::string::npos ? std::string::npos : x.find("?>", inicio);
    mensagem += fim == std::string::npos ? x : x.substr(0, inicio) + x.substr(fim + 2);
  }
  R.ArquivoEnvio = AjustarQuebraDeLinha(mensagem, "");
}

void TZUReNFSeProviderRLZ::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* lista = ListaDeNotasRLZ(doc.Root(), R);
    LerMensagensRetorno(lista, R, "", "nota");
    R.Sucesso = R.Erros.Count() == 0;
    const TZUReXmlNode* nota = lista->Childrens().FindAnyNs("nota");
    const TZUReXmlNode* no = nota ? nota : lista;
    R.NumeroNota = ObterTextoFilho(no, "numero");
    R.Protocolo = ObterTextoFilho(no, "guia");
    R.CodigoVerificacao = ObterTextoFilho(no, "codigoverificacao");
    R.Link = StringReplace(ObterTextoFilho(no, "url"), "&amp;", "&");
    R.Situacao = ObterTextoFilho(no, "situacao");
    // A refused note already has its reason; it is no NFS-e, whatever number it carries.
    if (!R.Sucesso) return;
    if (R.NumeroNota.empty()) {
      AdicionarMensagem(R.Erros, X203);
      R.Sucesso = false;
      return;
    }
    TNotasFiscais& notas = Owner()->NotasFiscais();
    if (notas.Count() == 0) return;
    if (TNotaFiscal* n = CarregarXmlNfse(notas.Items(0), no->OuterXml(), R)) SalvarXmlNfse(*n);
  });
}

void TZUReNFSeProviderRLZ::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  // The system lists the notes of a month; a query with no date has no month to ask for.
  const TDateTime data = R.InfConsultaNFSe.DataInicial;
  if (data == 0) {
    AdicionarMensagem(R.Erros, X115);
    return;
  }
  int ano = 0, mes = 0, dia = 0;
  DecodeDate(data, ano, mes, dia);
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  using E = TElementoXml;
  R.ArquivoEnvio = E("notas").Xml(E("ano").Texto(std::to_string(ano)) + E("mes").Texto(std::to_string(mes)) +
                                  E("cpfcnpj").Texto(OnlyNumbers(e.CNPJ)) + E("inscricao").Texto(OnlyNumbers(e.InscMun)) +
                                  E("chave").Texto(e.WSChaveAcesso));
}

void TZUReNFSeProviderRLZ::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    const TZUReXmlNode* lista = ListaDeNotasRLZ(raiz, R);
    LerMensagensRetorno(lista, R, "", "nota");
    R.Sucesso = R.Erros.Count() == 0;
    // The month's notes come in "notas"; an answer without it has listed none.
    bool alguma = false;
    if (lista != raiz || raiz->LocalName() == "notas")
      for (const TZUReXmlNode* nota : lista->Childrens())
        if (nota->LocalName() == "nota") alguma = true;
    if (!alguma) {
      if (R.Sucesso) AdicionarMensagem(R.Erros, X203);
      R.Sucesso = false;
      return;
    }
    TNotasFiscais& notas = Owner()->NotasFiscais();
    for (const TZUReXmlNode* nota : lista->Childrens()) {
      if (nota->LocalName() != "nota" || !NotaSemErroRLZ(nota)) continue;
      const std::string numero = ObterTextoFilho(nota, "numero");
      if (numero.empty()) continue;
      if (TNotaFiscal* n = CarregarXmlNfse(notas.FindByRps(numero), nota->OuterXml(), R)) SalvarXmlNfse(*n);
    }
  });
}

}  // namespace tarvo::nfse
