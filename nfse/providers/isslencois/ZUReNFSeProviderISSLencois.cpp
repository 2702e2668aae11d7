/*
 * Describes the city's web service and runs its two operations, issuing and cancelling.
 * ServicoISSLencois tells the framework how to call each operation and how to reduce the raw
 * answer to plain XML, and Configuracao sets the matching options, namespaces and schemas. Issuing
 * sends the writer's XML as it is, while cancelling builds its own "Nota" from the data in the
 * request. Both answers are read the same way: the error list first, then "Retorno" and its
 * "Nota", which is matched to a note of the list, loaded and saved.
 */
#include "nfse/providers/isslencois/ZUReNFSeProviderISSLencois.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/isslencois/NFSeR_ISSLencois.h"
#include "nfse/providers/isslencois/NFSeW_ISSLencois.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// Each name serves twice: as the namespace of the request document and as the schema set for the
// operation in Configuracao. A change here affects both.
constexpr const char* kNameSpaceGeracaoLencois = "NotaFiscal-Geracao.xsd";
constexpr const char* kNameSpaceCancelamentoLencois = "NotaFiscal-Cancelamento.xsd";

std::string CampoLencois(const std::string& nome, const std::string& valor) { return TElementoXml(nome).Texto(valor); }

// The answer's note in no namespace, as the readers take it.
std::string SemNameSpaceGeracaoLencois(const std::string& ARetorno) {
  // Matches this exact text, with one space before it and double quotes, so the attribute must
  // already be free of escaping when this step runs. The cancellation namespace is not touched.
  return StringReplace(ARetorno, std::string(" xmlns=\"") + kNameSpaceGeracaoLencois + "\"", "");
}

// A text that is no XML as the one error of the answer's list, under the root "a" that the
// answer extraction takes as it stands.
std::string ErroLencois(const std::string& texto) {
  // Produces the same "Erros" and "Erro" structure that the service uses for its own errors, so
  // LerMensagensRetorno picks up a plain text without a special case. The code stays empty because
  // a bare text has none.
  return TElementoXml("Erros").Xml(
      TElementoXml("Erro").Xml(TElementoXml("Codigo").Vazio() + CampoLencois("Descricao", texto)));
}

// Builds an operation whose method, element and result tag all derive from one name:
// "GerarNotaFiscal" gives "apl2:GerarNotaFiscal" and "GerarNotaFiscalResult". The registration's
// tag is a parameter because the two operations name it differently.
TOperacaoWSNFSe OperacaoLencois(TMetodo metodo, const std::string& nome, const std::string& inscricao) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  // "{NameSpace}" is a placeholder for the city's configured namespace, the same one used in the
  // envelope's declaration below.
  o.SoapAction = "{NameSpace}" + nome;
  o.Elemento = "apl2:" + nome;
  o.Parametros = {{"apl2:" + inscricao, ValorDeNFSe(TFonteValorNFSe::fvInscMun), TDadosMsgNFSe::dmTexto, ""},
                  {"apl2:validacao", ValorDeNFSe(TFonteValorNFSe::fvWSSenha), TDadosMsgNFSe::dmTexto, ""},
                  ParametroMensagemNFSe("apl2:xml")};
  o.TagsRetorno = {nome + "Result"};
  return o;
}

}  // namespace

const TServicoWSNFSe& ServicoISSLencois() {
  using M = TMetodo;
  // Built once on the first call and kept for the life of the program, so the reference returned
  // stays valid and callers share one table.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap12;
    r.MimeType = "application/soap+xml";
    r.NameSpaces = {"xmlns:apl2=\"{NameSpace}\""};
    // No published schema or table gives the service's namespace: the city's table must.
    r.ExigeNameSpace = true;
    r.Operacoes = {OperacaoLencois(M::tmGerar, "GerarNotaFiscal", "inscricaoMunicipal"),
                   OperacaoLencois(M::tmCancelarNFSe, "CancelarNotaFiscal", "inscricao")};
    // The steps depend on their order. The namespace can be removed only after the escaped answer
    // has been decoded, since until then its quotes may still be escaped. The step that turns a
    // bare text into an error closes the list, so that it judges what the others have left.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe,
                           &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao,             &RemoverCaracteresDesnecessarios,
                           &SemNameSpaceGeracaoLencois,   &RetornoAparadoNFSe,
                           &TextoComoGrupoNFSe<&ErroLencois>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderISSLencois::TZUReNFSeProviderISSLencois(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderISSLencois::~TZUReNFSeProviderISSLencois() = default;

// The inherited settings are applied first, so the values below replace them; calling the base
// later would undo these choices.
void TZUReNFSeProviderISSLencois::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  // Each "Erro" of the list: its code, its description (else its whole text) and its technical
  // notice as the correction.
  CamposMensagem = {.Codigo = "Codigo",
                    .Descricao = "Descricao",
                    .Correcao = "AvisoTecnico",
                    .DescricaoDoConteudo = true};
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.UseCertificateHTTP = false;
  // Notes go one at a time, in line with tmGerar being the only sending method offered below.
  g.ModoEnvio = TmodoEnvio::meUnitario;
  g.ConsultaNFSe = false;
  // Access rests on a login instead of a certificate: the password configured for the service
  // travels as the "apl2:validacao" parameter.
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = true;
  g.ServicosDisponibilizados.EnviarUnitario = g.ServicosDisponibilizados.CancelarNfse = true;
  g.Oferecidas = {TMetodo::tmGerar, TMetodo::tmCancelarNFSe};
  // Sets the general namespace to the issuing one; cancelling needs its own, given two lines below
  // and read back by PrepararCancelarNFSe.
  SetXmlNameSpace(kNameSpaceGeracaoLencois);
  TConfigMsgDados& m = ConfigMsgDados();
  m.CancelarNFSe.xmlns = kNameSpaceCancelamentoLencois;
  m.LoteRps.InfElemento = "InfDeclaracaoPrestacaoServico";
  m.LoteRps.DocElemento = "Rps";
  SetNomeXSD("***");
  ConfigSchemas().GerarNFSe = kNameSpaceGeracaoLencois;
  ConfigSchemas().CancelarNFSe = kNameSpaceCancelamentoLencois;
}

std::string TZUReNFSeProviderISSLencois::PrepararRpsParaLote(const std::string& xml) { return xml; }

// The note's XML is the entire request, with no lot element around it.
void TZUReNFSeProviderISSLencois::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  R.ArquivoEnvio = Params.Xml;
}

// Covers a note whose number changes when it is issued. If it was sent with PAS 12 and returns as
// NFS-e 3050, the search for "3050" finds nothing and the one for "12" finds it. Once the NFS-e is
// loaded the note is called 3050, so a later cancellation matches at the first attempt.
TNotaFiscal* TZUReNFSeProviderISSLencois::NotaDoRetorno(const TZUReXmlNode* ANota) const {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  const std::string numero = ObterTextoFilho(ANota, "Numero");
  const TZUReXmlNode* pas = ANota->Childrens().FindAnyNs("PAS");
  const std::string numeroPas = pas ? ObterTextoFilho(pas, "Numero") : std::string();
  // An empty number is never searched for, since it could match a note that has no number yet.
  TNotaFiscal* nota = numero.empty() ? nullptr : notas.FindByNFSe(numero);
  // The note issued was sent under its PAS number.
  if (!nota && !numeroPas.empty()) nota = notas.FindByNFSe(numeroPas);
  // Last attempt, for a note that holds the PAS number as its RPS number, as LerXmlNfse leaves it.
  if (!nota && !numeroPas.empty()) nota = notas.FindByRps(numeroPas);
  return nota;
}

// Reads the answer to an issue request and copies the loaded note's main data into the response.
// Each missing level has its own message: X201 without "Retorno", X203 without "Nota".
void TZUReNFSeProviderISSLencois::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) return;
    LerMensagensRetorno(raiz, R, "Erros", "Erro");
    R.Sucesso = R.Erros.Count() == 0;
    // A listed error ends the reading here, so the notes in memory stay as they were sent.
    if (!R.Sucesso) return;
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("Retorno");
    if (!retorno) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    R.Link = ObterTextoFilho(retorno, "url");
    const TZUReXmlNode* nota = retorno->Childrens().FindAnyNs("Nota");
    if (!nota) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // A null result from NotaDoRetorno is allowed: the NFS-e is then added as a new note. The
    // response fields below are taken from the loaded note, so they must follow this call.
    TNotaFiscal* carregada = CarregarXmlNfse(NotaDoRetorno(nota), nota->OuterXml(), R);
    if (!carregada) return;
    const TNFSe& n = carregada->NFSe();
    R.CodigoVerificacao = n.CodigoVerificacao;
    R.NumeroNota = n.Numero;
    R.NumeroLote = n.NumeroLote;
    R.Data = n.DataEmissao;
    R.DataCanc = n.NfseCancelamento.DataHora;
    R.NumeroRps = n.IdentificacaoRps.Numero;
    // The address comes from outside the "Nota" element, so it is put in the note after loading
    // and before saving.
    carregada->NFSe().Link = R.Link;
    SalvarXmlNfse(*carregada);
  });
}

// Checks the required data and then writes the cancellation document. The first missing item adds
// its message and returns, so the request text is built only when all six are present.
void TZUReNFSeProviderISSLencois::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& i = R.InfCancelamento;
  if (i.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // The service identifies the note by its PAS as well as by its NFS-e number, and the PAS number
  // is passed in the RPS field. 0 means it was not given.
  if (i.NumeroRps == 0) {
    AdicionarMensagem(R.Erros, X102, " - PAS");
    return;
  }
  // This date is sent as the date of the PAS, so it is required although the NFS-e number is
  // known.
  if (i.DataEmissaoNFSe == 0) {
    AdicionarMensagem(R.Erros, X122);
    return;
  }
  if (i.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  if (i.CodCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X109);
    return;
  }
  if (i.CodVerificacao.empty()) {
    AdicionarMensagem(R.Erros, X117);
    return;
  }
  // PAS 12 issued on 5 March 2024 gives Numero 12 and Data 2024-03-05.
  const std::string pas = TElementoXml("PASNF").Xml(CampoLencois("Numero", std::to_string(i.NumeroRps)) +
                                                    CampoLencois("Data", FormatDateTime("yyyy-mm-dd", i.DataEmissaoNFSe)));
  // Two numbers go in the document: "Numero" inside PASNF is the PAS, and "NotaNumero" is the
  // NFS-e. The registration is the configured issuer's, trimmed, not one taken from a note.
  R.ArquivoEnvio =
      TElementoXml("Nota")
          .Atributo("xmlns", ConfigMsgDados().CancelarNFSe.xmlns)
          .Xml(CampoLencois("Versao", "1.1") +
               CampoLencois("InscricaoMunicipal", Trim(Owner()->Configuracoes().Geral().Emitente().InscMun)) + pas +
               CampoLencois("NotaNumero", i.NumeroNFSe) + CampoLencois("CodigoValidacao", i.CodVerificacao) +
               CampoLencois("DescricaoCancelamento", i.MotCancelamento) +
               CampoLencois("CodigoCancelamento", i.CodCancelamento));
}

// Reads the answer to a cancellation. The number and validation code come straight from the
// returned "Nota", and the "Cancelamento" group inside it is the proof that the note was
// cancelled.
void TZUReNFSeProviderISSLencois::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) return;
    LerMensagensRetorno(raiz, R, "Erros", "Erro");
    R.Sucesso = R.Erros.Count() == 0;
    const TZUReXmlNode* retorno = raiz->Childrens().FindAnyNs("Retorno");
    if (!retorno) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    R.Link = ObterTextoFilho(retorno, "url");
    const TZUReXmlNode* nota = retorno->Childrens().FindAnyNs("Nota");
    if (!nota) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    R.CodigoVerificacao = ObterTextoFilho(nota, "CodigoValidacao");
    R.NumeroNota = ObterTextoFilho(nota, "Numero");
    R.RetCancelamento.NumeroNota = R.NumeroNota;
    const TZUReXmlNode* cancelamento = nota->Childrens().FindAnyNs("Cancelamento");
    if (!cancelamento) {
      // Without the group the cancellation is not confirmed, so an error is added and the
      // cancellation result is left unfilled. The returned note is still loaded below.
      AdicionarMensagem(R.Erros, X209);
    } else {
      if (const TZUReXmlNode* pas = cancelamento->Childrens().FindAnyNs("PAS")) {
        // The generation date serves as both the answer's date and the cancellation date, while
        // the processing date goes to the cancellation result.
        R.Data = DataOuDataHoraFilho(pas, "DataGeracao");
        R.DataCanc = R.Data;
        R.RetCancelamento.DataHora = DataOuDataHoraFilho(pas, "DataProcessamento");
      }
      R.RetCancelamento.Situacao = "Nota Cancelada";
      // Both fields are texts and receive the same message.
      R.RetCancelamento.Sucesso = R.RetCancelamento.MsgCanc = "NFS-e Cancelada com Sucesso";
    }
    // Replaces the listed note with the returned version, so that the saved file shows its state
    // after the request.
    if (TNotaFiscal* carregada = CarregarXmlNfse(NotaDoRetorno(nota), nota->OuterXml(), R)) SalvarXmlNfse(*carregada);
  });
}

}  // namespace tarvo::nfse
