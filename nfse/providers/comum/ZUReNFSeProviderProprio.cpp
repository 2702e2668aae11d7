/*
 * Carries an issue, a substitution or an NFS-e query up to the hooks where a concrete provider
 * writes and reads its own messages. For an issue, PrepararEmitir checks the batch, has
 * GerarRpsDoEnvio generate and sign the RPS, joins them and passes the result to
 * GerarMsgDadosEmitir. For a query, the kind in the response picks the method and the hook, and
 * the signing and reading steps later switch on that same kind. Errors gather in the response, and
 * a preparing step that finds one returns before the message is written. Answers are parsed in one
 * shared frame that also collects their messages.
 */
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

#include <cctype>
#include <functional>
#include <vector>

#include "dfe/base/StrUtils.h"

#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

TZUReNFSeProviderProprio::TZUReNFSeProviderProprio(TZUReNFSeX* AOwner) : TZUReNFSeXProvider(AOwner) {}

TZUReNFSeProviderProprio::~TZUReNFSeProviderProprio() = default;

void TZUReNFSeProviderProprio::Configuracao() {
  TZUReNFSeXProvider::Configuracao();
  ConfigGeral().Layout = TLayout::loProprio;
  using M = TMetodo;
  // This assignment replaces the whole list, so a provider that adds its operations before calling
  // this method would lose them.
  ConfigGeral().Oferecidas = {M::tmRecepcionar, M::tmRecepcionarSincrono, M::tmGerar, M::tmTeste,
                              M::tmSubstituirNFSe};
}

std::string TZUReNFSeProviderProprio::GetSchemaPath() const {
  return PastaSchemasNFSe(ConfigSchemas().Pasta, ConfigGeral(), TZUReNFSeXProvider::GetSchemaPath());
}

// Works in two passes, first bringing every break to a single LF and then replacing it. With the
// substitute "|", the text a CR LF b CR c becomes a|b|c; with an empty one it becomes abc.
std::string TZUReNFSeProviderProprio::AjustarQuebraDeLinha(const std::string& Texto, const std::string& Substituto) {
  bool soBrancos = true;
  // Read as unsigned, the bytes of accented UTF-8 letters lie above the blank and count as text.
  // An empty text leaves the flag set and returns at once.
  for (unsigned char c : Texto)
    if (c > ' ') {
      soBrancos = false;
      break;
    }
  if (soBrancos) return Texto;
  std::string lf;
  lf.reserve(Texto.size());
  for (std::size_t i = 0; i < Texto.size(); ++i) {
    if (Texto[i] == '\r') {
      lf += '\n';
      // The LF of a CR LF pair is skipped, so the pair counts as one break and not two.
      if (i + 1 < Texto.size() && Texto[i + 1] == '\n') ++i;
    } else {
      lf += Texto[i];
    }
  }
  if (Substituto == "\n") return lf;
  std::string r;
  r.reserve(lf.size());
  for (char c : lf)
    if (c == '\n')
      r += Substituto;
    else
      r += c;
  return r;
}

// Quantas must not exceed the number of notes, since the index is not checked here. The notes and
// their texts are collected at matching positions, because AssinarRpsDasNotas takes both lists
// together.
bool TZUReNFSeProviderProprio::GerarRpsDoEnvio(TNFSeWebserviceResponse& R, int Quantas, bool Assinar,
                                               std::vector<std::string>& Rps) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  Rps.clear();
  std::vector<TNotaFiscal*> lista;
  for (int i = 0; i < Quantas; ++i) {
    lista.push_back(notas.Items(i));
    lista.back()->GerarXML();
    Rps.push_back(AjustarQuebraDeLinha(ConverterXmlParaUTF8(lista.back()->XmlRps()), ""));
  }
  return AssinarRpsDasNotas(R, lista, Rps, Assinar);
}

namespace {

// Takes out the first XML declaration. RPS texts are joined into one document, where a declaration
// is allowed only at the very start. A text without one, or with one that is not closed, comes
// back unchanged.
std::string SemDeclaracao(const std::string& xml) {
  const std::size_t i = xml.find("<?");
  if (i == std::string::npos) return xml;
  const std::size_t f = xml.find("?>", i);
  return f == std::string::npos ? xml : xml.substr(0, i) + xml.substr(f + 2);
}

}  // namespace

// The sums are added to what Lote already holds and only its Rps list is cleared, so the caller
// hands in a fresh Lote. Two notes with services of 100.00 and 50.00 leave ValorServicos at
// 150.00.
bool TZUReNFSeProviderProprio::GerarRpsAssinados(TNFSeWebserviceResponse& R,
                                                 const std::function<void(TNFSe&)>& AssinarTexto,
                                                 TLoteRpsAssinados& Lote) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  std::vector<TNotaFiscal*> lista;
  std::vector<std::string> rps;
  for (int i = 0; i < notas.Count(); ++i) {
    TNotaFiscal& nota = *notas.Items(i);
    TNFSe& nfse = nota.NFSe();
    try {
      // The text is signed before GerarXML so that the generated RPS can carry the signature
      // value.
      AssinarTexto(nfse);
    } catch (const std::exception& e) {
      // The first failure ends the loop. Earlier notes are already signed and generated by then,
      // but none has reached AssinarRpsDasNotas.
      AdicionarMensagem(R.Erros, X801, e.what());
      return false;
    }
    nota.GerarXML();
    lista.push_back(&nota);
    rps.push_back(AjustarQuebraDeLinha(ConverterXmlParaUTF8(nota.XmlRps()), ""));
    // The first note seeds both dates. Compared with the initial zero instead, no ordinary
    // emission date would be earlier and Inicio would stay at zero.
    if (i == 0 || nfse.DataEmissao < Lote.Inicio) Lote.Inicio = nfse.DataEmissao;
    if (i == 0 || nfse.DataEmissao > Lote.Fim) Lote.Fim = nfse.DataEmissao;
    Lote.ValorServicos += nfse.Servico.Valores.ValorServicos;
    Lote.ValorDeducoes += nfse.Servico.Valores.ValorDeducoes;
  }
  // No XML signature is asked for here, as each note already holds the signature of its text.
  if (!AssinarRpsDasNotas(R, lista, rps, false)) return false;
  Lote.Rps.clear();
  for (const std::string& x : rps) Lote.Rps.push_back(SemDeclaracao(x));
  return true;
}

// With Raiz "Nota", a root written ns1:NOTA with attributes matches, and its content comes back
// between bare Nota tags in the spelling of Raiz. With a prefix in Raiz, the prefix must match as
// well.
std::string TZUReNFSeProviderProprio::ComRaizSemAtributos(const std::string& xml, const std::string& Raiz) {
  const std::string raiz = LowerCase(Raiz);
  const bool comPrefixo = raiz.find(':') != std::string::npos;
  std::size_t inicio = std::string::npos;
  for (std::size_t lt = xml.find('<'); lt != std::string::npos; lt = xml.find('<', lt + 1)) {
    // The name ends at a blank, a bracket or a slash. A closing tag therefore yields an empty name
    // and does not match a root that has one.
    std::size_t f = lt + 1;
    while (f < xml.size() && !std::isspace(static_cast<unsigned char>(xml[f])) && xml[f] != '>' && xml[f] != '/') ++f;
    std::string nome = LowerCase(xml.substr(lt + 1, f - lt - 1));
    if (!comPrefixo) {
      const std::size_t dois = nome.find(':');
      if (dois != std::string::npos) nome.erase(0, dois + 1);
    }
    if (nome != raiz) continue;
    inicio = xml.find('>', f);
    break;
  }
  const std::size_t fim = xml.rfind("</");
  // An element that closes itself with no closing tag after it ends here, and the text is returned
  // as it came.
  if (inicio == std::string::npos || fim == std::string::npos || fim < inicio) return xml;
  return "<" + Raiz + ">" + xml.substr(inicio + 1, fim - inicio - 1) + "</" + Raiz + ">";
}

// 1500 gives "1500", while 1500.5 gives "1500.50". With two decimals, ".00" can stand only at the
// end, so erasing it cannot touch other digits.
std::string TZUReNFSeProviderProprio::TotalDoCabecalho(double Valor) {
  std::string t = FormatFloatFixed(Valor, 2);
  const std::size_t p = t.find(".00");
  if (p != std::string::npos) t.erase(p, 3);
  return t;
}

void TZUReNFSeProviderProprio::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  const int n = notas.Count();
  // The checks all run before the return, so the caller gets every problem at once. An empty batch
  // with a minimum of one RPS reports both X002 and X005, except in unitary mode, which has no
  // minimum.
  if (R.NumeroLote.empty()) AdicionarMensagem(R.Erros, X111);
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (n < R.MinRps && R.ModoEnvio != TmodoEnvio::meUnitario) AdicionarMensagem(R.Erros, X005, DescricaoX005(R.MinRps, n));
  if (R.Erros.Count() > 0) return;

  // A note that has its own lot number keeps it. The others must get theirs before the RPS are
  // generated below, or the XML would be written without it.
  for (int i = 0; i < n; ++i)
    if (notas.Items(i)->NFSe().NumeroLote.empty()) notas.Items(i)->NFSe().NumeroLote = R.NumeroLote;

  const TConfigMsgDados& m = ConfigMsgDados();
  // The test mode has no message of its own here and falls to LoteRps, like the asynchronous lot.
  const TDocElement& M = R.ModoEnvio == TmodoEnvio::meLoteSincrono ? m.LoteRpsSincrono
                         : R.ModoEnvio == TmodoEnvio::meUnitario  ? m.GerarNFSe
                                                                   : m.LoteRps;
  TNFSeParamsResponse params;
  params.Clear();
  params.TagEnvio = M.DocElemento;
  MontarNameSpaces(M, m.LoteRps, params);

  using ME = TmodoEnvio;
  // Two separate settings decide: Rps for the lots and the test, RpsGerarNFSe for the unitary
  // mode. A mode outside these goes unsigned.
  const bool assinar = (ConfigAssinar().Rps && (R.ModoEnvio == ME::meLoteAssincrono ||
                                                R.ModoEnvio == ME::meLoteSincrono || R.ModoEnvio == ME::meTeste)) ||
                       (ConfigAssinar().RpsGerarNFSe && R.ModoEnvio == ME::meUnitario);
  std::vector<std::string> rps;
  if (!GerarRpsDoEnvio(R, n, assinar, rps)) return;
  std::string lote;
  for (const std::string& x : rps) lote += PrepararRpsParaLote(SemDeclaracao(x));

  params.NameSpace2 = m.GerarNSLoteRps ? params.NameSpace : std::string();
  const TConfigWebServices& w = ConfigWebServices();
  // The leading blank lets the attribute be put straight after a tag's name. With the name versao
  // and the version 1.00 it reads versao="1.00" after that blank; without a name there is no
  // attribute at all.
  params.Versao = w.AtribVerLote.empty() ? std::string() : " " + w.AtribVerLote + "=\"" + w.VersaoDados + "\"";
  params.IdAttr = GerarIdLote(R.NumeroLote);
  // Runs once more on the joined text, since PrepararRpsParaLote can change an RPS after its
  // breaks were removed.
  params.Xml = AjustarQuebraDeLinha(lote, "");
  GerarMsgDadosEmitir(R, params);
}

void TZUReNFSeProviderProprio::PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  // Has to come first: the code below takes note 0 without checking that it exists.
  if (!ConferirSubstituicao(R)) return;
  TNotasFiscais& notas = FAOwner->NotasFiscais();

  const TConfigMsgDados& m = ConfigMsgDados();
  TNFSeParamsResponse params;
  params.Clear();
  MontarNameSpaces(m.SubstituirNFSe, m.SubstituirNFSe, params);

  std::vector<std::string> rps;
  if (!GerarRpsDoEnvio(R, 1, ConfigAssinar().RpsSubstituirNFSe, rps)) return;
  const TNotaFiscal& nota = *notas.Items(0);

  params.Xml = PrepararRpsParaLote(SemDeclaracao(rps[0]));
  params.TagEnvio = m.SubstituirNFSe.DocElemento;
  params.IdAttr = GerarIdSubstituicao(nota.NFSe().IdentificacaoRps.Numero);
  GerarMsgDadosSubstituirNFSe(R, params);
}

void TZUReNFSeProviderProprio::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                   const std::string& AListTag, const std::string& AMessageTag) {
  const TCamposMensagem& c = CamposMensagem;
  if (!ANode || c.Descricao.empty()) return;
  const TZUReXmlNode* lista = AListTag.empty() ? nullptr : ObterFilho(ANode, AListTag);
  // An empty AListTag counts as a missing list, so together with SemListaNada it reads nothing.
  if (!lista && c.SemListaNada) return;
  if (!lista) lista = ANode;
  auto campo = [](const TZUReXmlNode* m, const std::string& nome) {
    return nome.empty() ? std::string() : ObterTextoFilho(m, nome);
  };
  for (const TZUReXmlNode* m : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    // The order matters: the message's own text is tried before an empty description is passed
    // over. Without SemDescricaoIgnorada, a message with only a code still becomes an error with
    // an empty description.
    std::string descricao = ObterTextoFilho(m, c.Descricao);
    if (descricao.empty() && c.DescricaoDoConteudo) descricao = Trim(m->Content());
    if (descricao.empty() && c.SemDescricaoIgnorada) continue;
    if (c.SemErro && c.SemErro(m)) continue;
    // The entry is created after the filters, so a message passed over leaves no blank error
    // behind.
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Codigo = campo(m, c.Codigo);
    e.Descricao = std::move(descricao);
    e.Correcao = campo(m, c.Correcao);
  }
}

// -- The query by kind ------------------------------------------------------------------------

void TZUReNFSeProviderProprio::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using T = TtpConsulta;
  const T tipo = R.InfConsultaNFSe.tpConsulta;
  // No hook serves this kind, so it ends here with X001, before the offered operations are
  // consulted.
  if (tipo == T::tcPorCodigoVerificacao) {
    R.Metodo = TMetodo::tmConsultarNFSe;
    AdicionarMensagem(R.Erros, X001);
    return;
  }
  // The method is settled before the check and the hooks because both use it: the default hooks
  // name R.Metodo when they refuse. A range and a period share one method and one hook; a query by
  // number takes the default.
  switch (tipo) {
    case T::tcPorFaixa:
    case T::tcPorPeriodo: R.Metodo = TMetodo::tmConsultarNFSePorFaixa; break;
    case T::tcServicoPrestado: R.Metodo = TMetodo::tmConsultarNFSeServicoPrestado; break;
    case T::tcServicoTomado: R.Metodo = TMetodo::tmConsultarNFSeServicoTomado; break;
    case T::tcPorChave: R.Metodo = TMetodo::tmConsultarNFSePorChave; break;
    default: R.Metodo = TMetodo::tmConsultarNFSe; break;
  }
  ExigirOferecida(R, R.Metodo);
  switch (tipo) {
    case T::tcPorFaixa:
    case T::tcPorPeriodo: PrepararConsultarNFSeporFaixa(R); break;
    case T::tcServicoPrestado: PrepararConsultarNFSeServicoPrestado(R); break;
    case T::tcServicoTomado: PrepararConsultarNFSeServicoTomado(R); break;
    case T::tcPorChave: PrepararConsultarNFSeporChave(R); break;
    default: PrepararConsultarNFSeporNumero(R); break;
  }
}

// The document lives only while Ler runs, so Ler must copy what it needs and keep no node pointer.
void TZUReNFSeProviderProprio::LerRaizRetorno(TNFSeWebserviceResponse& Response,
                                              const std::function<void(const TZUReXmlNode*)>& Ler) {
  LerRetorno(Response, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) return;
    Ler(raiz);
  });
}

void TZUReNFSeProviderProprio::LerRespostaComMensagens(TNFSeWebserviceResponse& Response, const std::string& AListTag,
                                                       const std::string& AMessageTag,
                                                       const std::function<void(const TZUReXmlNode*)>& Ler) {
  // Ler runs even when messages were read, and finds them already in Response.Erros.
  LerRaizRetorno(Response, [&](const TZUReXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, AListTag, AMessageTag);
    Ler(raiz);
  });
}

// Does not dispatch by kind as its neighbours do, so a provider's preparing hook has to call the
// writer of its kind itself.
void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}

// The query by key has its own signing hook; the remaining accepted kinds use the base's.
void TZUReNFSeProviderProprio::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorChave: AssinarConsultarNFSeporChave(R); break;
    case TtpConsulta::tcPorCodigoVerificacao: AdicionarMensagem(R.Erros, X001); break;
    default: TZUReNFSeXProvider::AssinarConsultarNFSe(R); break;
  }
}

void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using T = TtpConsulta;
  switch (R.InfConsultaNFSe.tpConsulta) {
    case T::tcPorNumero: TratarRetornoConsultarNFSeporNumero(R); break;
    case T::tcPorFaixa:
    case T::tcPorPeriodo: TratarRetornoConsultarNFSeporFaixa(R); break;
    case T::tcServicoPrestado: TratarRetornoConsultarNFSeServicoPrestado(R); break;
    case T::tcServicoTomado: TratarRetornoConsultarNFSeServicoTomado(R); break;
    case T::tcPorChave: TratarRetornoConsultarNFSeporChave(R); break;
    // Refused while preparing, so there is no answer to read.
    case T::tcPorCodigoVerificacao: break;
  }
}

// The Id value is read from the unsigned message by the bare element name, while signing takes the
// qualified one, such as ns1:Nome for the prefix ns1. If either step throws, the message stays
// unsigned and X801 carries the reason.
void TZUReNFSeProviderProprio::AssinarConsultarNFSeporChave(TNFSeConsultaNFSeResponse& R) {
  if (!ConfigAssinar().ConsultarNFSePorChave) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string idAttr = AtributoId();
  const std::string prefixo = m.Prefixo.empty() ? std::string() : m.Prefixo + ":";
  try {
    const std::string idSig = GetIdSignatureValue(R.ArquivoEnvio, m.ConsultarNFSePorChave.DocElemento, idAttr);
    R.ArquivoEnvio = FAOwner->SSL().Assinar(R.ArquivoEnvio, prefixo + m.ConsultarNFSePorChave.DocElemento,
                                            m.ConsultarNFSePorChave.InfElemento, "", "", "", idAttr, idSig);
  } catch (const std::exception& e) {
    AdicionarMensagem(R.Erros, X801, e.what());
  }
}

// The kinds a provider does not supply: not offered, nothing to write or read.
void TZUReNFSeProviderProprio::PrepararConsultarNFSeporChave(TNFSeConsultaNFSeResponse& R) {
  // R.Metodo is the method PrepararConsultarNFSe chose, so the refusal names the operation that
  // was asked for.
  RecusarOperacao(R, R.Metodo);
}
void TZUReNFSeProviderProprio::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  RecusarOperacao(R, R.Metodo);
}
void TZUReNFSeProviderProprio::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  RecusarOperacao(R, R.Metodo);
}
void TZUReNFSeProviderProprio::PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  RecusarOperacao(R, R.Metodo);
}
void TZUReNFSeProviderProprio::PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  RecusarOperacao(R, R.Metodo);
}
// Left empty and not pure, so that a provider overrides just the kinds it offers.
void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSeporChave(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSeporNumero(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse&,
                                                                         TNFSeParamsResponse&) {}
void TZUReNFSeProviderProprio::GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse&,
                                                                       TNFSeParamsResponse&) {}
void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSeporChave(TNFSeConsultaNFSeResponse&) {}
void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse&) {}
void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse&) {}
void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse&) {}
void TZUReNFSeProviderProprio::TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse&) {}

// A provider of the family writes its own batch and reads its own answer.
void TZUReNFSeProviderProprio::GerarMsgDadosEmitir(TNFSeEmiteResponse&, TNFSeParamsResponse&) {}
// Without an override the response stays as it is, with neither data nor errors added.
void TZUReNFSeProviderProprio::TratarRetornoEmitir(TNFSeEmiteResponse&) {}

}  // namespace tarvo::nfse
