/*
 * Calls DataSmart's web service and turns its answers into notes, cancellation data or errors. The
 * provider creates its own client, whose four operations go through Chamar, which builds the
 * two-part body with the login and sends it. On the way back each TratarRetorno method loads the
 * answer and lets LerRespostaDeErro look for an error wrapper before reading any note. Those that
 * return notes pass each CompNfse to GuardarCompNfse, which finds or creates the note and saves
 * it.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderDataSmart202.h"

#include <cmath>

#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;

// One operation of the service; Tags is the path of elements to go down in the answer before it is
// read.
struct TOperacaoDataSmart {
  M Metodo;
  const char* Operacao;  // of the dat element and the action
  const char* Pedido;    // the ABRASF request element
  std::vector<std::string> Tags;
};

// The range's path goes two levels deeper than the others, down to GerarNfseResposta, which is why
// its reader accepts that element as the root. Chamar uses the operation's entry without testing
// it, so a method sent through it needs a row here.
const std::vector<TOperacaoDataSmart>& OperacoesDataSmart() {
  static const std::vector<TOperacaoDataSmart> o = {
      {M::tmGerar, "GerarNfse", "GerarNfseEnvio", {"return", "outputXML"}},
      {M::tmConsultarNFSePorFaixa,
       "ConsultarNfseFaixa",
       "ConsultarNfseFaixaEnvio",
       {"return", "outputXML", "gerarNfseResponse", "GerarNfseResposta"}},
      {M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", {"return", "outputXML"}},
      {M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseEnvio", {"return", "outputXML"}},
  };
  return o;
}

// The demonstration database every city shares outside production.
constexpr const char* kBancoDemonstracao = "BANCO_DEMONSTRACAO";

}  // namespace

// Built on the first call and shared afterwards. It declares the dat and nfse prefixes that the
// client's body uses, so the two must change together.
const TServicoWSNFSe& ServicoDataSmart202() {
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.UseOuterXml = true;
    // No namespace of its own is published: the city's, else the family's service namespace.
    r.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    r.NameSpaces = {"xmlns:dat=\"{NameSpace}\"",
                    std::string("xmlns:nfse=\"") + TZUReNFSeProviderABRASFv2::NameSpaceAbrasf2 + "\""};
    for (const TOperacaoDataSmart& o : OperacoesDataSmart()) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}") + o.Operacao;
      op.TagsRetorno = o.Tags;
      r.Operacoes.push_back(std::move(op));
    }
    // Decoding comes before the declaration is dropped, because the inner document's declaration
    // shows up as markup once the text is decoded.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

// -- Client -----------------------------------------------------------------------------------

TZUReNFSeXWebserviceDataSmart202::~TZUReNFSeXWebserviceDataSmart202() = default;

std::string TZUReNFSeXWebserviceDataSmart202::DadosUsuario() const {
  const TEmitenteConfNFSe& e = Configuracoes().Geral().Emitente();
  std::string banco = kBancoDemonstracao;
  // Outside production AliasCidade is not even looked up, so a city that lacks it can still be
  // called there.
  if (Configuracoes().WebServices().AmbienteCodigo() == 1) {
    banco = ValorNFSe(ValorParametroNFSe("AliasCidade"));
    if (Trim(banco).empty())
      throw EZUReNFSeException("O provedor DataSmart necessita que os Params da cidade informem AliasCidade.");
  }
  return TElementoXml("Username").Texto(e.WSUser) + TElementoXml("Password").Texto(e.WSSenha) +
         TElementoXml("Prefeitura").Texto(banco);
}

// Wraps the message and sends it. The body has two sibling elements: the operation, which holds
// just a reference to "#1", and the request with id "1", which holds the header, the message and
// the login. DadosUsuario may raise while the body is being built, which is before anything is
// sent.
std::string TZUReNFSeXWebserviceDataSmart202::Chamar(TMetodo AMetodo, const std::string& AOperacao,
                                                     const std::string& APedido, const std::string& ACabecalho,
                                                     const std::string& AMSG) {
  // Keeps the message as it was before it is escaped into the body.
  FPMsgOrig = AMSG;
  const TOperacaoWSNFSe* op = FPServico->Operacao(AMetodo);
  FPOperacao = op;
  // The operation refers to its parameters, which follow it in the body under the id.
  const std::string corpo =
      TElementoXml("dat:" + AOperacao).Xml(TElementoXml("parameters").Atributo("href", "#1").Vazio()) +
      TElementoXml("nfse:" + APedido)
          .Atributo("id", "1")
          .Xml(TElementoXml("nfseCabecMsg").Texto(ACabecalho) + TElementoXml("nfseDadosMsg").Texto(AMSG) +
               DadosUsuario());
  // The namespaces are stored as templates, so each is expanded for the current city before it
  // goes to the envelope.
  std::vector<std::string> namespaces;
  for (const std::string& ns : FPServico->NameSpaces) namespaces.push_back(ExpandirEndereco(ns));
  // The action is composed here so that one slash separates the namespace from the operation: both
  // "urn:x" and "urn:x/" give "urn:x/GerarNfse".
  std::string acao = ExpandirEndereco("{NameSpace}");
  if (!acao.empty() && acao.back() != '/') acao += '/';
  return Executar(acao + AOperacao, corpo, op->TagsRetorno, namespaces);
}

// The names given here and in the wrappers below repeat those of the operations table, so a rename
// has to be made in both places.
std::string TZUReNFSeXWebserviceDataSmart202::GerarNFSe(const std::string& ACabecalho, const std::string& AMSG) {
  return Chamar(M::tmGerar, "GerarNfse", "GerarNfseEnvio", ACabecalho, AMSG);
}

std::string TZUReNFSeXWebserviceDataSmart202::ConsultarNFSePorFaixa(const std::string& ACabecalho,
                                                                    const std::string& AMSG) {
  return Chamar(M::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio", ACabecalho, AMSG);
}

std::string TZUReNFSeXWebserviceDataSmart202::ConsultarNFSePorRps(const std::string& ACabecalho,
                                                                  const std::string& AMSG) {
  return Chamar(M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", ACabecalho, AMSG);
}

std::string TZUReNFSeXWebserviceDataSmart202::Cancelar(const std::string& ACabecalho, const std::string& AMSG) {
  return Chamar(M::tmCancelarNFSe, "CancelarNfse", "CancelarNfseEnvio", ACabecalho, AMSG);
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderDataSmart202::~TZUReNFSeProviderDataSmart202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderDataSmart202::New(TZUReNFSeX* AOwner,
                                                                       const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderDataSmart202>(AOwner, Linha);
}

void TZUReNFSeProviderDataSmart202::Configuracao() {
  // The family's configuration runs first, so that it cannot overwrite the two settings that
  // follow.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigGeral().Particularidades.PermiteTagOutrasInformacoes = true;
  // The answers give the issue date alone.
  FpFormatoDataEmissao = TZUReTipoCampo::tcDat;
}

std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeProviderDataSmart202::CriarServiceClient(TMetodo AMetodo) {
  // The base checks the address (none, "*") and gives the call's method and content type.
  const std::unique_ptr<TZUReNFSeXWebservice> base = TZUReNFSeProviderAbrasf2Linha::CriarServiceClient(AMetodo);
  return std::make_unique<TZUReNFSeXWebserviceDataSmart202>(FAOwner, AMetodo, base->URL(), base->Method(),
                                                           base->MimeType(), ServicoWS());
}

// Looks for the message list in three places: the root itself when it is named "a", the root of a
// range answer, or GerarNfseResposta inside gerarNfseResponse, which may be the root or its child.
// False means no wrapper was found and the caller goes on to the notes.
bool TZUReNFSeProviderDataSmart202::LerRespostaDeErro(const TZUReXmlNode* Raiz, TNFSeWebserviceResponse& R,
                                                      const TMensagemNFSe& SemMensagem, bool ListaNaRaiz) {
  // The range's answer tags go down into the wrapper's list when there is one; a text the
  // service answered instead of its document is its one message.
  const TZUReXmlNode* lista = nullptr;
  if (Raiz->LocalName() == "a")
    lista = Raiz;
  else if (ListaNaRaiz && Raiz->LocalName() == "GerarNfseResposta")
    lista = Raiz;
  else if (const TZUReXmlNode* erro =
               Raiz->LocalName() == "gerarNfseResponse" ? Raiz : ObterFilho(Raiz, "gerarNfseResponse"))
    lista = ObterFilho(erro, "GerarNfseResposta");
  else
    return false;
  // Comparing with the count taken before, and not with zero, shows whether this wrapper added
  // anything. With one earlier error and still one after reading, SemMensagem is added and there
  // are two.
  const int antes = R.Erros.Count();
  LerMensagensRetorno(lista, R);
  // An error wrapper that says nothing still answers no note.
  if (R.Erros.Count() == antes) AdicionarMensagem(R.Erros, SemMensagem);
  return true;
}

// Stores one note of an answer. Campos also copies its number, code and date into the response,
// which suits answers about a single note; the range query passes false.
bool TZUReNFSeProviderDataSmart202::GuardarCompNfse(const TZUReXmlNode* Comp, TNFSeWebserviceResponse& R,
                                                    bool Campos) {
  const TZUReXmlNode* inf = ObterFilho(ObterFilho(Comp, "Nfse"), "InfNfse");
  if (!inf) {
    AdicionarMensagem(R.Erros, X203);
    return false;
  }
  const std::string numero = ObterTextoFilho(inf, "Numero");
  // When an answer brings several notes, the last one's values remain in the response. The floor
  // cuts the time of day, kept as the fraction of the date: 45000.75 becomes 45000.
  if (Campos) {
    R.NumeroNota = numero;
    R.CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
    // The issue date alone, whatever time the answer writes with it.
    R.Data = std::floor(ObterDataHoraFilho(inf, "DataEmissao", FpFormatoDataEmissao));
  }
  // The RPS identification is optional: when a level of this path is missing, the search by RPS is
  // skipped.
  const TZUReXmlNode* id = ObterFilho(
      ObterFilho(ObterFilho(ObterFilho(inf, "DeclaracaoPrestacaoServico"), "InfDeclaracaoPrestacaoServico"), "Rps"),
      "IdentificacaoRps");
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  TNotaFiscal* nota = id ? notas.FindByRps(ObterTextoFilho(id, "Numero")) : nullptr;
  // The test for an empty number prevents a search that could match a note which has no NFS-e
  // number yet.
  if (!nota && !numero.empty()) nota = notas.FindByNFSe(numero);
  // The pointer may still be null here, so the code goes on with the note that the call returns.
  nota = CarregarXmlNfse(nota, Comp->OuterXml());
  SalvarXmlNfse(*nota);
  return true;
}

void TZUReNFSeProviderDataSmart202::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    // The document is declared outside the reading steps because the nodes used below belong to it
    // and must not outlive it.
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // Errors are looked for first; otherwise an answer with just messages would be reported as
    // X203 for its missing CompNfse, and the real messages would be lost.
    if (LerRespostaDeErro(raiz, R, X203)) return;
    const TZUReXmlNodeArray comps = raiz->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // The first incomplete CompNfse ends the loop: the notes before it stay stored and those after
    // it are not read.
    for (const TZUReXmlNode* comp : comps)
      if (!GuardarCompNfse(comp, R, true)) return;
  });
}

void TZUReNFSeProviderDataSmart202::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    if (LerRespostaDeErro(raiz, R, X203)) return;
    const TZUReXmlNode* comp = ObterFilho(raiz, "CompNfse");
    if (!comp) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // The mere presence of NfseCancelamento marks the note as cancelled. DataCanc is filled when
    // there is a Confirmacao too, and is otherwise left as it was.
    if (const TZUReXmlNode* canc = ObterFilho(comp, "NfseCancelamento")) {
      R.DescSituacao = "Nota Cancelada";
      if (const TZUReXmlNode* conf = ObterFilho(canc, "Confirmacao"))
        R.DataCanc = ObterDataHoraFilho(conf, "DataHora", FpFormatoDataHora);
    }
    // The result can be ignored, since a failure has already put X203 in the errors and nothing
    // follows.
    GuardarCompNfse(comp, R, true);
  });
}

void TZUReNFSeProviderDataSmart202::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // The last argument lets a GerarNfseResposta root count as a message list, because the answer
    // path of this operation ends at that element.
    if (LerRespostaDeErro(raiz, R, X203, true)) return;
    const TZUReXmlNodeArray comps = raiz->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (const TZUReXmlNode* comp : comps)
      if (!GuardarCompNfse(comp, R, false)) return;
  });
}

// Goes down the answer one level at a time and stops at the first gap with its own code: X209
// without the response element, X210 without the cancellation, X204 without its confirmation.
void TZUReNFSeProviderDataSmart202::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    if (LerRespostaDeErro(raiz, R, X209)) return;
    // The response element may be the root or its child, depending on how much of the answer was
    // unwrapped.
    const TZUReXmlNode* resposta = raiz->LocalName() == "cancelarNfseResponse" ? raiz : ObterFilho(raiz, "cancelarNfseResponse");
    if (!resposta) {
      AdicionarMensagem(R.Erros, X209);
      return;
    }
    const TZUReXmlNode* canc =
        ObterFilho(ObterFilho(ObterFilho(resposta, "CancelarNfseResposta"), "RetCancelamento"), "NfseCancelamento");
    if (!canc) {
      AdicionarMensagem(R.Erros, X210);
      return;
    }
    const TZUReXmlNode* conf = ObterFilho(canc, "Confirmacao");
    if (!conf) {
      AdicionarMensagem(R.Erros, X204);
      return;
    }
    TRetCancelamento& rc = R.RetCancelamento;
    rc.DataHora = ObterDataHoraFilho(conf, "DataHora", FpFormatoDataHora);
    const TZUReXmlNode* inf = ObterFilho(ObterFilho(conf, "Pedido"), "InfPedidoCancelamento");
    // The confirmation is enough for success: without the request's data the date read above stays
    // and no error is added.
    if (!inf) return;
    LerPedidoCancelamento(inf, rc.Pedido);
  });
}

}  // namespace tarvo::nfse
