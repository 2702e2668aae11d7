/*
 * Builds the requests to Prescon's service and reads its answers back into the response objects.
 * ServicoPrescon describes the operations, and each parameter there names the setting or message
 * it is filled from, so a Preparar or Gerar method has just to check the settings and fill
 * ArquivoEnvio. Answers first go through the clean-up list, which turns a text that is no XML into
 * a small document under the root "a". The SOAP answers are then read through LerResposta, which
 * sorts errors from successes before the method's own lambda sees the text; the RPS query reads
 * the invoice's XML itself. An issue needs a token in WSChaveAutoriz and a number already placed
 * in the note, so GerarToken and the range query come before it.
 */
#include "nfse/providers/prescon/ZUReNFSeProviderPrescon.h"

#include <nlohmann/json.hpp>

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
#include "nfse/providers/prescon/NFSeR_Prescon.h"
#include "nfse/providers/prescon/NFSeW_Prescon.h"

namespace tarvo::nfse {

namespace {

// The element of the answer's clean-up for a text that is no XML (a page's words, a bare text).
constexpr const char* kRespostaTextoPrescon = "respostaTexto";

// A text that is no XML as the one answer element of the clean-up's document, under the root
// "a" that the answer extraction takes as it stands.
std::string RespostaPrescon(const std::string& texto) {
  // The text goes into a child named "retorno", the same name the service's own answers use, so
  // LerMensagensRetorno reads both kinds with the same call.
  return TElementoXml(kRespostaTextoPrescon).Xml(TElementoXml("retorno").Texto(texto));
}

// The value is given as a source, not as a text: the same static description serves every request,
// whatever the settings and message are at that moment.
TParametroWSNFSe ParametroPrescon(const std::string& nome, TFonteValorNFSe fonte) {
  return {nome, ValorDeNFSe(fonte), TDadosMsgNFSe::dmTexto, "xsd:string"};
}

// Elemento is also the stem of the answer's name: the readers below look for it with "Response"
// added, as in setInvoice and setInvoiceResponse. A change of name here has to be made there too.
TOperacaoWSNFSe OperacaoPrescon(TMetodo metodo, const std::string& nome, std::vector<TParametroWSNFSe> parametros) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.Elemento = nome;
  o.CodificacaoRpc = true;
  o.Parametros = std::move(parametros);
  return o;
}

// The text after the label, trimmed and cut before its first blank; empty without the label.
std::string ValorDoRotuloPrescon(const std::string& texto, const std::string& rotulo) {
  // With "Nota: 123 cod.Autenticação:AB12" and the label "Nota:", the rest is trimmed to "123
  // cod.Autenticação:AB12" and cut to "123". The trim has to come first, or the blank after the
  // label would end the value at once and give an empty text. A value that runs to the end of the
  // text has no blank after it; find_first_of then gives npos and substr keeps it whole.
  const std::size_t p = texto.find(rotulo);
  if (p == std::string::npos) return {};
  const std::string resto = Trim(texto.substr(p + rotulo.size()));
  return resto.substr(0, resto.find_first_of(" \t\r\n"));
}

// The limit of 18 digits keeps std::stoll within a 64-bit integer, so it cannot throw for range,
// and the digits test keeps out signs, blanks and decimals. "0" and "000" are refused, while "007"
// passes.
bool InteiroPositivoPrescon(const std::string& texto) {
  if (texto.empty() || texto.size() > 18 || OnlyNumbers(texto) != texto) return false;
  return std::stoll(texto) > 0;
}

// The fields the service names in its codes S003 to S023 and S025 to S035.
const char* const kCamposS003Prescon[] = {
    "DataEmissao",      "NomeTomador",      "tipoDocTomador",     "documentoTomador",  "InscricaoEstadualTomador",
    "logradouroTomador", "numeroTomador",   "complementoTomador", "bairroTomador",     "cidadeTomador",
    "ufTomador",         "PAISTomador",     "emailTomador",       "logradouroServico", "CEPTomador",
    "numeroServico",     "complementoServico", "bairroServico",   "cidadeServico",     "ufServico",
    "issRetido"};
// Position is meaning in both tables: DescricaoRetorno takes the code's number less 3 for the
// first and less 25 for this one. S027 gives index 2, "IRPJ". The 21 and 11 entries match the
// ranges tested there, so a name added or removed in the middle shifts the codes after it, and a
// shorter table would be read past its end.
const char* const kCamposS025Prescon[] = {"observação", "INSS",        "IRPJ",        "CSLL",      "COFINS", "PISPASEP",
                                          "CEPServico", "PAISServico", "descrição", "atividade", "valor"};

// The wording is shared by the codes that report a missing field, those from the two tables and
// the ones tested singly.
std::string CampoNaoEncontradoPrescon(const std::string& campo) {
  return "Campo " + campo + " não encontrado no arquivo JSON";
}

}  // namespace

const TServicoWSNFSe& ServicoPrescon() {
  using M = TMetodo;
  using F = TFonteValorNFSe;
  // Built once, on the first call, and shared from then on, so the reference returned stays valid
  // for the whole run. Nothing that belongs to one issuer or one request may be stored in it.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = NameSpacesRpcNFSe();
    TOperacaoWSNFSe token = OperacaoPrescon(M::tmGerarToken, "getToken",
                                            {ParametroPrescon("strInscricaoMunicipal", F::fvInscMun),
                                             ParametroPrescon("strSenha", F::fvWSSenha)});
    // The token the service hands out is never written in the files saved beside the documents.
    token.ElementosSecretos = {"retorno"};
    // The two issue operations share this list. Its order is the order in which the parameters are
    // declared to the service: the invoice, then the token.
    const std::vector<TParametroWSNFSe> nota = {ParametroPrescon("strJsonInvoice", F::fvMensagem),
                                                ParametroPrescon("strToken", F::fvWSChaveAutoriz)};
    // Unlike the others this is no SOAP call: the message itself, which
    // PrepararConsultarNFSeporRps sets to the verification code, becomes part of the address. A
    // code AB12 gives "?codigo=AB12&nome=xml".
    TOperacaoWSNFSe rps;
    rps.Metodo = M::tmConsultarNFSePorRps;
    rps.MetodoHttp = "GET";
    rps.Rota = {ValorTextoNFSe("?codigo="), ValorDeNFSe(F::fvMensagem), ValorTextoNFSe("&nome=xml")};
    r.Operacoes = {
        token,
        OperacaoPrescon(M::tmConsultarNFSePorFaixa, "getNextInvoice", {ParametroPrescon("strToken", F::fvWSChaveAutoriz)}),
        // The batch goes as setInvoice whichever way the template sends it.
        OperacaoPrescon(M::tmRecepcionar, "setInvoice", nota),
        OperacaoPrescon(M::tmRecepcionarSincrono, "setInvoice", nota),
        OperacaoPrescon(M::tmCancelarNFSe, "setCancelNfeOnly",
                        {ParametroPrescon("strJsonCancelInvoice", F::fvMensagem),
                         ParametroPrescon("strToken", F::fvWSChaveAutoriz)}),
        rps,
    };
    // The wrapping of plain text through RespostaPrescon stands last, so that it judges the text
    // as the other steps leave it. The readers below count on its result: they look for the root
    // "a" to tell a bare text from a real answer.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,     &ExtrairBodyNFSe,
                           &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao,            &RemoverCaracteresDesnecessarios,
                           &RemoverPrefixosDesnecessarios, &RetornoAparadoNFSe,
                           &TextoComoGrupoNFSe<&RespostaPrescon>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderPrescon::TZUReNFSeProviderPrescon(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderPrescon::~TZUReNFSeProviderPrescon() = default;

// The base class sets its values first, and those below then replace them; called the other way
// round, the base could undo them.
void TZUReNFSeProviderPrescon::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  g.CancPreencherMotivo = true;
  g.FormatoArqRecibo = TFormatoArq::tfaJson;
  g.FormatoArqNota = TFormatoArq::tfaJson;
  g.Autenticacao.RequerLogin = true;
  g.Autenticacao.RequerChaveAutorizacao = true;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.ConsultarRps = d.ConsultarFaixaNfse = d.CancelarNfse = d.GerarToken = true;
  using M = TMetodo;
  // The methods listed here are those ServicoPrescon describes. A method offered without an
  // operation there would have no request to send, so the two lists change together.
  g.Oferecidas = {M::tmRecepcionar,        M::tmRecepcionarSincrono, M::tmConsultarNFSePorFaixa,
                  M::tmConsultarNFSePorRps, M::tmCancelarNFSe,        M::tmGerarToken};
  // What is sent is JSON or a bare value, which an XML schema cannot check.
  ConfigSchemas().Validar = false;
}

// The caller's substitute is ignored on purpose: the line feed is what keeps one note's JSON apart
// from the next, the same character PrepararRpsParaLote puts after each note.
std::string TZUReNFSeProviderPrescon::AjustarQuebraDeLinha(const std::string& Texto, const std::string&) {
  return TZUReNFSeProviderProprio::AjustarQuebraDeLinha(Texto, "\n");
}

// An empty text stays empty and a text that already ends in a line feed gets no second one, so the
// batch gains no blank lines here.
std::string TZUReNFSeProviderPrescon::PrepararRpsParaLote(const std::string& xml) {
  // Each note's JSON stands on a line of its own.
  return xml.empty() || xml.back() == '\n' ? xml : xml + "\n";
}

// -- Codes ---------------------------------------------------------------------------------------

std::string TZUReNFSeProviderPrescon::DescricaoRetorno(const std::string& ATexto) {
  // Without a "-", find gives npos and the whole text is taken as the code.
  std::string codigo = ATexto.substr(0, ATexto.find('-'));
  std::string numero;
  // These two codes carry the number of the invoice at fault: "DT15-..." is cut to "DT15" and then
  // split into "DT" and "15", which goes into the message. If anything but digits follows the two
  // letters the code is left whole and so matches neither message. A bare "DT" still matches, with
  // no number to show.
  if (codigo.size() > 2 && (codigo.compare(0, 2, "DT") == 0 || codigo.compare(0, 2, "NF") == 0) &&
      OnlyNumbers(codigo.substr(2)) == codigo.substr(2)) {
    numero = codigo.substr(2);
    codigo = codigo.substr(0, 2);
  }
  if (codigo == "L001")
    return "Usuário ou senha inválidos. Verificar com o responsável do uso do sistema se os dados de usuário e senha "
           "estão corretos";
  if (codigo == "L002") return "Erro interno. Entrar em contato com o suporte da Prescon Informaática.";
  if (codigo == "S000") return "Erro na estrutura do JSON";
  if (codigo == "S001" || codigo == "S002") return CampoNaoEncontradoPrescon("NumeroNota");
  // Exactly an S and three digits, so std::stoi always has a small number to read. S010 gives 10,
  // index 7 of the first table, "complementoTomador". Numbers outside the cases below, such as
  // S024 and S036, fall through to the empty text at the end. S9999 has five characters, does not
  // enter here and is tested on its own further down.
  if (codigo.size() == 4 && codigo[0] == 'S' && OnlyNumbers(codigo.substr(1)) == codigo.substr(1)) {
    const int n = std::stoi(codigo.substr(1));
    if (n >= 3 && n <= 23) return CampoNaoEncontradoPrescon(kCamposS003Prescon[n - 3]);
    if (n >= 25 && n <= 35) return CampoNaoEncontradoPrescon(kCamposS025Prescon[n - 25]);
    if (n == 37) return CampoNaoEncontradoPrescon("deducaoMaterial");
    if (n == 45)
      return "Consta numeração no arquivo enviado que já foi gravada no banco de dados. Verificar o arquivo enviado, se "
             "as numerações contidas no JSON enviado encontram-se gravadas no sistema";
  }
  if (codigo == "DT")
    return "Erro na sequência das Data onde " + numero +
           " é o número da NF. Verificar com o responsável pela geração do arquivo JSON se data de emissão está de "
           "forma sequencial.";
  if (codigo == "NF")
    return "Erro na sequência das Notas Fiscais onde " + numero +
           " é o número da NF. Verificar com o responsável pela geração do  arquivo JSON se a numeração das notas "
           "fiscais estão de forma sequencial.";
  if (codigo == "S9999")
    return "Erro no formato do arquivo enviado. Verificar se o JSON enviado está de acordo, com os campos definidos na "
           "documentação.";
  if (codigo == "ATV")
    return "Consta no arquivo enviado notas onde o código de atividade mencionada não pertence a empresa. Verificar as "
           "atividades que podem ser utilizadas no envio, no menu->Relatórios->Minhas Atividades, do sistema Web.";
  // Compared through SameText where the other codes are matched exactly as written.
  if (SameText(codigo, "ERRO"))
    return "Ocorreu um erro no provedor, sem retorno do motivo. Entre em contato com o provedor.";
  return {};
}

// The list tag is not used, since the answers have no list of messages. The RPS query passes an
// empty AMessageTag: no element has an empty name, so for it just the wrapped plain text can be
// reported.
void TZUReNFSeProviderPrescon::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                   const std::string&, const std::string& AMessageTag) {
  if (!ANode) return;
  for (const TZUReXmlNode* m : ANode->Childrens()) {
    if (m->LocalName() == kRespostaTextoPrescon) {
      // A text the service answered outside its form: one error with its words.
      R.Erros.New()->Descricao = ObterTextoFilho(m, "retorno");
      continue;
    }
    if (m->LocalName() != AMessageTag) continue;
    const std::string texto = Trim(ObterTextoFilho(m, "retorno"));
    // The service has no separate field for errors, so whatever is not recognised here as a good
    // answer becomes one. An empty text passes: a caller that needs a value, such as the token or
    // the next number, adds its own message for it. The token and number forms are accepted just
    // for their own operations, because a bare number in answer to setInvoice, for instance, is no
    // success.
    const bool ok = texto.empty() || texto.compare(0, 7, "Sucesso") == 0 || texto == "Notas canceladas com sucesso" ||
                    texto.compare(0, 2, "[{") == 0 || texto.compare(0, 2, "{\"") == 0 ||
                    (AMessageTag == "getTokenResponse" && texto.size() == 32 &&
                     texto.find_first_of(" \t\r\n") == std::string::npos) ||
                    (AMessageTag == "getNextInvoiceResponse" && InteiroPositivoPrescon(texto));
    if (ok) continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    // The whole answer is kept as the code, not just the part before the "-", so the service's
    // words survive when DescricaoRetorno knows no description and returns an empty one.
    e.Codigo = texto;
    e.Descricao = DescricaoRetorno(texto);
  }
}

// The answer is wrapped in "grupo" so that it parses even when it has no single root. Messages are
// read before the element is looked for, and AFalta is added just when they gave no error: a
// plain-text answer is reported with its own words, not hidden behind a general "no answer". Ler
// runs only when no error was found, and gets the trimmed text of "retorno", which may be empty.
// The nodes belong to doc and die with it, so nothing may keep a pointer to them.
template <class F>
void TZUReNFSeProviderPrescon::LerResposta(TNFSeWebserviceResponse& R, const std::string& AElemento,
                                           const TMensagemNFSe& AFalta, const F& Ler) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml("<grupo>" + R.ArquivoRetorno + "</grupo>");
    const TZUReXmlNode* raiz = doc.Root();
    // The clean-up's own document stands for the answer.
    if (const TZUReXmlNode* texto = raiz->Childrens().FindAnyNs("a")) raiz = texto;
    LerMensagensRetorno(raiz, R, "", AElemento);
    R.Sucesso = R.Erros.Count() == 0;
    const TZUReXmlNode* resposta = raiz->Childrens().FindAnyNs(AElemento);
    if (!resposta) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, AFalta);
      return;
    }
    if (R.Sucesso) Ler(Trim(ObterTextoFilho(resposta, "retorno")));
  });
}

// -- Issue ---------------------------------------------------------------------------------------

void TZUReNFSeProviderPrescon::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  // No batch query follows: the service answers the issue at once.
  R.NumeroLote.clear();
  R.Protocolo.clear();
  TNotasFiscais& notas = Owner()->NotasFiscais();
  // The numbers are checked before anything is sent, because the service expects the issuer to
  // supply them. The first note without a positive whole number stops the issue, and ArquivoEnvio
  // is not filled. The trim serves the test alone; the note keeps its number as it was.
  for (int i = 0; i < notas.Count(); ++i) {
    const std::string& numero = notas.Items(i)->NFSe().Numero;
    if (!InteiroPositivoPrescon(Trim(numero))) {
      AdicionarMensagem(R.Erros, X108)->Descricao +=
          " Utilize o ConsultarNFSePorFaixa para receber o próximo número do provedor.";
      return;
    }
  }
  if (Owner()->Configuracoes().Geral().Emitente().WSChaveAutoriz.empty()) {
    AdicionarMensagem(R.Erros, X125);
    return;
  }
  R.ArquivoEnvio = Params.Xml;
}

// A text such as "Sucesso Nota:123 cod.Autenticação:AB12" gives the number 123, the code AB12 and,
// since both are there, the link. A number that is not a positive whole one is not stored. An
// answer starting with "[{" is let through without a number and raises no error.
void TZUReNFSeProviderPrescon::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerResposta(R, "setInvoiceResponse", X202, [&](const std::string& texto) {
    const std::string numero = ValorDoRotuloPrescon(texto, "Nota:");
    if (InteiroPositivoPrescon(numero)) R.NumeroNota = numero;
    R.CodigoVerificacao = ValorDoRotuloPrescon(texto, "cod.Autenticação:");
    if (!R.NumeroNota.empty() && !R.CodigoVerificacao.empty())
      R.Link = Owner()->LinkNFSe(R.NumeroNota, R.CodigoVerificacao);
    // A success that names no number leaves the issue unconfirmed: said with the service's words.
    if (R.NumeroNota.empty() && texto.compare(0, 2, "[{") != 0) R.Erros.New()->Descricao = texto;
  });
}

// -- The next number -----------------------------------------------------------------------------

void TZUReNFSeProviderPrescon::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  if (Owner()->Configuracoes().Geral().Emitente().WSChaveAutoriz.empty()) {
    AdicionarMensagem(R.Erros, X125);
    return;
  }
  // The range query is used here to ask for the next number, so no range is read from the request.
  // The operation's one parameter is the token, which is why the message is left empty.
  R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  R.ArquivoEnvio.clear();
}

// The number found is returned in NumeroNota; placing it in the note before the issue is left to
// the application. An empty answer passes LerMensagensRetorno as no error, so it has to be caught
// here.
void TZUReNFSeProviderPrescon::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  LerResposta(R, "getNextInvoiceResponse", X215, [&](const std::string& texto) {
    R.NumeroNota = texto;
    if (texto.empty()) AdicionarMensagem(R.Erros, X215);
  });
}

// -- Query by RPS ----------------------------------------------------------------------------------

void TZUReNFSeProviderPrescon::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (Owner()->Configuracoes().Geral().Emitente().WSChaveAutoriz.empty()) {
    AdicionarMensagem(R.Erros, X125);
    return;
  }
  // The verification code is the one key this query uses. The RPS number, series and type play no
  // part in it.
  if (R.CodigoVerificacao.empty()) {
    AdicionarMensagem(R.Erros, X117);
    return;
  }
  // The code goes in the address of the GET, which carries no body.
  R.ArquivoEnvio = R.CodigoVerificacao;
}

// LerResposta does not fit here: a good answer is the invoice's own XML, with no answer element
// around it, so the root is either the invoice or the "a" of a wrapped text.
void TZUReNFSeProviderPrescon::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    if (raiz->Name() == "a") {
      LerMensagensRetorno(raiz, R, "", "");
      return;
    }
    // Both spellings of the header element are accepted, the first one having precedence.
    const TZUReXmlNode* cab = raiz->Childrens().FindAnyNs("NfeCabecario");
    if (!cab) cab = raiz->Childrens().FindAnyNs("NfeCabecalho");
    const std::string numero = ObterTextoFilho(cab, "numeroNota");
    TNotasFiscais& notas = Owner()->NotasFiscais();
    // The invoice is matched to a loaded note by its NFS-e number, then by the same number taken
    // as an RPS number. When neither finds one, or the answer has no number, a null note is passed
    // on. The file is saved only if CarregarXmlNfse gives back a note.
    TNotaFiscal* nota = numero.empty() ? nullptr : notas.FindByNFSe(numero);
    if (!nota && !numero.empty()) nota = notas.FindByRps(numero);
    if (TNotaFiscal* carregada = CarregarXmlNfse(nota, raiz->OuterXml(), R)) SalvarXmlNfse(*carregada);
    R.NumeroNota = numero;
  });
}

// -- Cancellation ----------------------------------------------------------------------------------

void TZUReNFSeProviderPrescon::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // The checks stop at the first one missing, so the caller gets one message at a time and
  // ArquivoEnvio is not filled.
  const TInfCancelamento& i = R.InfCancelamento;
  const auto& e = Owner()->Configuracoes().Geral().Emitente();
  if (i.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (i.MotCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X110);
    return;
  }
  if (e.WSChaveAutoriz.empty()) {
    AdicionarMensagem(R.Erros, X125);
    return;
  }
  if (e.InscMun.empty()) {
    AdicionarMensagem(R.Erros, X129);
    return;
  }
  // ordered_json keeps the fields in the order they are added, where the plain json type would
  // sort them by name. The values are texts, so a leading zero in the registration or the number
  // is kept. The result is an array of one object, like
  // [{"im":"0123","numeroNota":"45","motivoCancelamento":"Erro"}].
  nlohmann::ordered_json o;
  o["im"] = e.InscMun;
  o["numeroNota"] = i.NumeroNFSe;
  o["motivoCancelamento"] = i.MotCancelamento;
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  a.push_back(std::move(o));
  // The -1 writes it in one line and the false keeps accented letters as UTF-8. With "replace", a
  // byte that is not valid UTF-8 becomes the replacement character; the default handler would
  // throw and stop the cancellation.
  R.ArquivoEnvio = a.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Reached with a success text, which is kept as the message of the cancellation. A refusal has by
// then gone to Erros and leaves MsgCanc untouched.
void TZUReNFSeProviderPrescon::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerResposta(R, "setCancelNfeOnlyResponse", X209, [&](const std::string& texto) { R.RetCancelamento.MsgCanc = texto; });
}

// -- Token ---------------------------------------------------------------------------------------

void TZUReNFSeProviderPrescon::PrepararGerarToken(TNFSeGerarTokenResponse& R) {
  // The registration and password reach the request straight from the issuer's settings, through
  // the parameters of getToken. They are checked here because the message itself is empty and
  // would show nothing amiss.
  const auto& e = Owner()->Configuracoes().Geral().Emitente();
  if (e.InscMun.empty()) {
    AdicionarMensagem(R.Erros, X129);
    return;
  }
  if (e.WSSenha.empty()) {
    AdicionarMensagem(R.Erros, X120);
    return;
  }
  R.ArquivoEnvio.clear();
}

void TZUReNFSeProviderPrescon::TratarRetornoGerarToken(TNFSeGerarTokenResponse& R) {
  // Only the token request's own answer gives a token.
  LerResposta(R, "getTokenResponse", X213, [&](const std::string& texto) {
    // The token is just handed back in the response. The other operations read WSChaveAutoriz, so
    // they do not see it until the application stores it there.
    R.Token = texto;
    if (texto.empty()) AdicionarMensagem(R.Erros, X213);
  });
}

}  // namespace tarvo::nfse
