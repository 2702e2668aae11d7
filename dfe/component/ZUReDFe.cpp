/*
 * Passes the configuration to FSSL, saves XML, sends mail, and resolves the address, version and
 * schema file a service uses. The constructor creates only FSSL, so Inicializar must run before
 * anything that needs the configuration. An address lookup loads the INI list on first use,
 * follows its sections until one gives a URL, and then lets the schema folder settle the version
 * when the service has a schema. Versao carries the version asked on the way in and the one found
 * on the way out. The INI list and the schema file names are cached in the object.
 */
#include "dfe/component/ZUReDFe.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeException.h"

namespace fs = std::filesystem;

namespace tarvo {

namespace {

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

// Drops whatever lies between '<' and '>', but keeps a '>' that closes nothing: "<b>Oi</b> 3 > 2"
// becomes "Oi 3 > 2". After a '<' that is never closed, the rest of the string is dropped.
std::string SemTags(const std::string& s) {
  std::string out;
  bool dentro = false;
  for (char c : s) {
    if (c == '<') dentro = true;
    else if (c == '>' && dentro) dentro = false;
    else if (!dentro) out += c;
  }
  return out;
}

bool Contem(const std::vector<std::string>& lista, const std::string& nome) {
  return std::any_of(lista.begin(), lista.end(), [&](const std::string& s) { return SameText(s, nome); });
}

}  // namespace

TZUReDFe::TZUReDFe() : FSSL(std::make_unique<TDFeSSL>()) {}

TZUReDFe::~TZUReDFe() {
  FSSL.reset();
  FListaDeSchemas.clear();
  FPConfiguracoes.reset();
}

// Builds a new configuration and copies its values into FSSL, so calling it again overwrites what
// FSSL was given before. Until it has run, FPConfiguracoes is empty and the methods that
// dereference it must not be called.
void TZUReDFe::Inicializar() {
  FPConfiguracoes = CreateConfiguracoes();
  TConfiguracoes& c = *FPConfiguracoes;
  FSSL->SetURLPFX(c.Certificados().URLPFX());
  FSSL->SetArquivoPFX(c.Certificados().ArquivoPFX());
  FSSL->SetDadosPFX(c.Certificados().DadosPFX());
  FSSL->SetNameSpaceURI(GetNameSpaceURI());
  FSSL->SetNumeroSerie(c.Certificados().NumeroSerie());
  FSSL->SetSenha(c.Certificados().Senha());
  FSSL->SetModuloPKCS11(c.Certificados().ModuloPKCS11());
  FSSL->SetTokenPKCS11(c.Certificados().TokenPKCS11());
  FSSL->SetArquivoCAAssinaturas(c.Certificados().ArquivoCAAssinaturas());
  FSSL->SetProxyHost(c.WebServices().ProxyHost());
  FSSL->SetProxyPass(c.WebServices().ProxyPass());
  FSSL->SetProxyPort(c.WebServices().ProxyPort());
  FSSL->SetProxyUser(c.WebServices().ProxyUser());
  FSSL->SetTimeOut(c.WebServices().TimeOut());
  FSSL->SetTimeOutPorThread(c.WebServices().TimeOutPorThread());
  FSSL->SetSSLCryptLib(c.Geral().SSLCryptLib());
  FSSL->SetSSLHttpLib(c.Geral().SSLHttpLib());
  FSSL->SetSSLXmlSignLib(c.Geral().SSLXmlSignLib());
  FPIniParams = TZUReIniFile();
  // Clearing the flag together with the list makes the next lookup load the addresses from the new
  // configuration.
  FPIniParamsCarregado = false;
}

std::unique_ptr<TConfiguracoes> TZUReDFe::CreateConfiguracoes() { return TConfiguracoes::Criar(this); }

// ---------------------------------------------------------------------------------------------
// Logging and errors

void TZUReDFe::FazerLog(const std::string& Msg, bool& Tratado) {
  // Starting from false means that an empty message or an absent handler counts as not handled,
  // which is what makes the callers throw.
  Tratado = false;
  if (!Msg.empty() && FOnGerarLog) FOnGerarLog(Msg, Tratado);
}

// Returns normally when the log handler sets tratado, so code after a call must be ready to go on,
// as Gravar does by returning false. With both a message and an exception, the text is the
// message, a line break and then what().
void TZUReDFe::GerarException(const std::string& Msg, const std::exception* E) {
  std::string texto = Msg;
  if (E) texto = Msg.empty() ? std::string(E->what()) : Msg + kCRLF + E->what();
  bool tratado = false;
  FazerLog("ERRO: " + texto, tratado);
  if (!tratado) throw EZUReDFeException(texto);
}

// ---------------------------------------------------------------------------------------------
// Saving

bool TZUReDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
                      bool ConteudoEhUTF8) {
  // False is returned only when the log handler marked the error as handled; otherwise the caller
  // gets an exception. An EZUReDFeException is logged and rethrown unchanged, while other standard
  // exceptions go through GerarException, which puts "Erro ao salvar." before their text.
  try {
    fs::path caminho(NomeArquivo);
    std::string nome = caminho.filename().string();
    if (nome.empty()) throw EZUReDFeException("Nome de arquivo não informado");

    std::string pasta = caminho.parent_path().string();
    // A folder inside NomeArquivo wins over aPath, and aPath over the configured PathSalvar. If
    // all three are empty, no folder is created and the bare name is used.
    if (pasta.empty()) pasta = aPath;
    if (pasta.empty()) pasta = FPConfiguracoes->Arquivos().PathSalvar();
    pasta = IncluirSeparador(Trim(pasta));

    // Either way the text ends with one UTF-8 declaration: a declaration of another encoding
    // is replaced, never left behind the new one. A text with nothing to change (the usual
    // signed note) is written as it is, without copies.
    const std::string* dados = &ConteudoXML;
    std::string conteudo;
    // The "<-><->" marker must not reach the file, so its presence forces a copy even when the
    // declaration is already right.
    if (ConteudoXML.find("<-><->") != std::string::npos || !XmlDeclaraUTF8(ConteudoXML)) {
      conteudo = StringReplace(ConteudoXML, "<-><->", "");
      // Bytes the caller states to be UTF-8 need only a new declaration and skip the conversion. A
      // text that already declares UTF-8, and is here just for its marker, takes the other branch.
      if (ConteudoEhUTF8 && !XmlDeclaraUTF8(conteudo))
        conteudo = std::string(kDeclaracaoUTF8) + RemoverDeclaracaoXml(conteudo);
      else
        conteudo = ConverterXmlParaUTF8(conteudo);
      // conteudo is declared outside this block because dados still points at it when the file is
      // written.
      dados = &conteudo;
    }

    if (!pasta.empty()) {
      std::error_code ec;
      fs::create_directories(pasta, ec);
      // An error code alone does not stop the save: if the folder exists all the same, writing
      // goes on.
      if (ec && !fs::is_directory(pasta))
        throw EZUReException("Não foi possível criar a pasta: " + pasta + " (" + ec.message() + ")");
    }
    std::string destino = pasta + nome;
    try {
      GravarArquivoDuravel(destino, *dados);
    } catch (const EGravacaoArquivo& e) {
      throw EZUReException("Não foi possível gravar o arquivo: " + destino + " (" + e.Etapa() + ": " +
                           std::strerror(e.Erro()) + ")");
    }
    return true;
  } catch (const EZUReDFeException& e) {
    bool tratado = false;
    FazerLog(std::string("ERRO: ") + e.what(), tratado);
    if (!tratado) throw;
    return false;
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// E-mail

void TZUReDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                           const std::vector<std::string>& Anexos, const std::string* StreamNFe,
                           const std::string& NomeArq, const std::vector<std::string>& sReplyTo,
                           const std::vector<std::string>& sBCC) {
  // The component holds the mailer weakly and does not own it; this local shared pointer keeps it
  // alive until Send returns.
  std::shared_ptr<TZUReMail> mail = FMAIL.lock();
  if (!mail) throw EZUReDFeException("Componente ZUReMail não associado");
  // The mailer outlives a single message, so it is reset before the new recipients and texts go
  // in.
  mail->Clear();
  mail->AddAddress(sPara, "");
  mail->SetSubject(sAssunto);
  if (!sMensagem.empty()) {
    mail->SetBody(sMensagem);
    std::vector<std::string> alt;
    alt.reserve(sMensagem.size());
    // The alternative body carries the same lines without their tags, for readers that do not show
    // HTML.
    for (const auto& l : sMensagem) alt.push_back(SemTags(l));
    mail->SetAltBody(alt);
  }
  mail->ClearAttachments();
  // A null StreamNFe means there is no main attachment; the files in Anexos are still added.
  if (StreamNFe) mail->AddAttachment(*StreamNFe, NomeArq);
  for (const auto& a : Anexos) mail->AddAttachmentFile(a);
  for (const auto& e : sCC) mail->AddCC(e);
  for (const auto& e : sBCC) mail->AddBCC(e);
  for (const auto& e : sReplyTo) mail->AddReplyTo(e);
  mail->Send();
}

// ---------------------------------------------------------------------------------------------
// Service-address list

void TZUReDFe::LerParamsIni(bool ApenasSeNaoCarregado) {
  // Passing false copies the list from the configuration again even if it was loaded before. The
  // configuration's own text is read only while its Params are empty.
  if (ApenasSeNaoCarregado && FPIniParamsCarregado) return;
  TWebServicesConf& ws = FPConfiguracoes->WebServices();
  if (ws.Params().empty()) ws.LerParams();
  FPIniParams.SetStrings(ws.ParamsCompartilhados());
  FPIniParamsCarregado = true;
}

// Looks for the key NomeServico_version, first for the exact version and then for the highest one
// below it. Asked for 4.00 with keys for 2.00 and 3.10, it sets Versao to 3.10 and returns that
// address. With no versioned key, Versao becomes 0 and URL takes the plain NomeServico key, which
// may be empty. A missing section leaves Versao untouched and URL empty.
void TZUReDFe::LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                                       double& Versao, std::string& URL) {
  URL.clear();
  const double pedida = Versao;
  LerParamsIni(true);
  if (!FPIniParams.SectionExists(NomeSessao)) return;

  const std::string prefixo = UpperCase(NomeServico) + "_";
  std::string chave = prefixo + FormatFloatFixed(pedida, 2);
  double achada = 0;
  if (!FPIniParams.ReadString(NomeSessao, chave).empty()) achada = pedida;

  if (achada == 0) {
    for (const std::string& k : FPIniParams.ReadSection(NomeSessao)) {
      std::string ku = UpperCase(k);
      if (!StartsStr(prefixo, ku)) continue;
      // What follows the prefix must be a number: for the service "X", the key "X_Y_1.00" leaves
      // "Y_1.00", which converts to 0 and is passed over.
      double v = StrToFloatDef(ku.substr(prefixo.size()), 0);
      // Versions are written with two decimals; the margin keeps 3.10 from exceeding 3.10.
      if (v > 0 && v <= pedida + 1e-9 && v > achada) {
        achada = v;
        // The key keeps the spelling it has in the list; the upper-case copy serves only the
        // comparison.
        chave = k;
      }
    }
  }

  Versao = achada;
  URL = achada > 0 ? FPIniParams.ReadString(NomeSessao, chave) : FPIniParams.ReadString(NomeSessao, NomeServico);
}

void TZUReDFe::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                           std::string& Servico) {
  LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, Servico);
}

void TZUReDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                  TZUReTipoAmbiente TipoAmbiente, const std::string& NomeServico, double& Versao,
                                  std::string& URL, std::string& Servico, std::string& SoapAction) {
  if (ModeloDFe.empty()) throw EZUReDFeException("ModeloDFe não pode ser vazio");
  if (UF.empty()) throw EZUReDFeException("UF não pode ser vazia");
  LerParamsIni(true);

  const std::string& recurso = FPConfiguracoes->WebServices().ResourceName();
  // For example "NFe", "SP" and a test environment give "NFe_SP_H"; any environment other than
  // taProducao gets the "H".
  std::string sessao =
      ModeloDFe + "_" + UF + "_" + (TipoAmbiente == TZUReTipoAmbiente::taProducao ? "P" : "H");
  const double pedida = Versao;
  // w follows the version found in the current section, while pedida keeps the one asked for later
  // sections and the schema search.
  double w = pedida;

  auto lerSessao = [&]() {
    LerServicoChaveDeParams(sessao, NomeServico, w, URL);
    Servico.clear();
    SoapAction.clear();
    // An auxiliary section that lacks the service must not turn the version found for the
    // address back into the one asked.
    auto auxiliar = [&](const char* chave, std::string& valor) {
      // The main section's "WSDL" and "SoapAction" keys hold the name of another section, where
      // the same service is looked up again. Without that key or that section, the value stays
      // empty.
      std::string nome = FPIniParams.ReadString(sessao, chave);
      if (nome.empty() || !FPIniParams.SectionExists(nome)) return;
      double v = w;
      LerServicoChaveDeParams(nome, NomeServico, v, valor);
      if (v > 0) w = v;
    };
    auxiliar("WSDL", Servico);
    auxiliar("SoapAction", SoapAction);
  };

  lerSessao();
  std::vector<std::string> visitadas;
  // Only an empty URL leads on to the section named by "Usar". Each pass clears Servico and
  // SoapAction, so all three values come from the section that finally gave the address.
  while (URL.empty()) {
    // If A uses B and B uses A, the second arrival at A raises here instead of looping forever.
    // Names are compared without regard to case.
    if (Contem(visitadas, sessao))
      throw EZUReDFeException("Redirecionamento circular detectado: Sessão " + Aspas(sessao) + " no arquivo " +
                              Aspas(recurso));
    if (!FPIniParams.SectionExists(sessao))
      throw EZUReDFeException("Sessão " + Aspas(sessao) + ", não encontrada no arquivo " + Aspas(recurso));
    std::string usar = FPIniParams.ReadString(sessao, "Usar");
    if (usar.empty())
      throw EZUReDFeException("URL para o serviço " + Aspas(NomeServico) + " não encontrada na sessão " +
                              Aspas(sessao) + " no arquivo " + Aspas(recurso));
    visitadas.push_back(sessao);
    sessao = usar;
    // The section just left may have set w to 0 or to a lower version, so the next one is searched
    // with the version asked.
    w = pedida;
    lerSessao();
  }

  std::string schema = NomeServicoToNomeSchema(NomeServico);
  if (!schema.empty()) {
    // The schema search starts from the version asked, not from the address's, and a schema found
    // overrides w. Asked for 4.00 with an address for 3.10 and a schema for 4.00, the result is
    // 4.00. A schema folder without .xsd files raises, even though the address was already found.
    double vs = pedida;
    LocalizarArquivoSchema(schema, vs);
    if (vs > 0) w = vs;
  }
  // When just an unversioned key matched and no schema gave a version, w is 0 and the caller keeps
  // the version asked.
  if (w > 0) Versao = w;
}

void TZUReDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                  TZUReTipoAmbiente TipoAmbiente, const std::string& NomeServico, double& Versao,
                                  std::string& URL) {
  std::string servico, acao;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, acao);
}

// Runs the whole address lookup, so it raises the same errors when no address exists, even though
// only the version is wanted.
double TZUReDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                   TZUReTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase) {
  double versao = VersaoBase;
  std::string url;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, versao, url);
  return versao;
}

std::string TZUReDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TZUReTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase) {
  double versao = VersaoBase;
  std::string url;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, versao, url);
  return url;
}

// ---------------------------------------------------------------------------------------------
// Schemas

std::string TZUReDFe::NomeServicoToNomeSchema(const std::string&) const { return {}; }
std::string TZUReDFe::GetNomeModeloDFe() const { return {}; }
std::string TZUReDFe::GetNameSpaceURI() const { return {}; }

// Returns what lies between the first separator and ".xsd": were the separator "_v",
// "abc_v4.00.xsd" would give "4.00". A name without the separator gives an empty text, which
// StrToVersaoSchema turns into 0.
std::string TZUReDFe::ExtrairVersaoSchema(const std::string& NomeArquivo) const {
  std::size_t p = NomeArquivo.find(FPSeparadorVersaoSchema);
  if (p == std::string::npos) return {};
  std::string resto = NomeArquivo.substr(p + FPSeparadorVersaoSchema.size());
  std::size_t fim = LowerCase(resto).find(".xsd");
  return fim == std::string::npos ? resto : resto.substr(0, fim);
}

// Two decimals match the way file names carry the version, so 4 becomes "4.00"; zero or less gives
// an empty text.
std::string TZUReDFe::VersaoSchemaToStr(double Versao) const {
  return Versao > 0 ? FormatFloatFixed(Versao, 2) : std::string();
}

double TZUReDFe::StrToVersaoSchema(const std::string& Versao) const { return StrToFloatDef(Trim(Versao), 0); }

std::string TZUReDFe::PastaDosSchemas() { return FPConfiguracoes->Arquivos().PathSchemas(); }

const TCalendarioLeiautes& TZUReDFe::Calendario() const {
  // A calendar set on this object takes precedence over the program's. The result is a reference,
  // so a calendar that was set must outlive its use.
  return FCalendario ? *FCalendario : TCalendarioLeiautes::DoPrograma();
}

const TLinhaCalendario& TZUReDFe::LeiauteEmVigor(std::string_view Documento, TZUReTipoAmbiente Ambiente,
                                                 TDateTime Data, std::string_view Descricao) const {
  return Calendario().EmVigor(Documento, Ambiente, Data, Descricao);
}

std::string TZUReDFe::PastaDoPacote(const TLinhaCalendario& Linha, std::string_view Descricao) const {
  return PastaDoPacoteObrigatoria(FPConfiguracoes->Arquivos().PathSchemas(), Linha, Descricao);
}

std::string TZUReDFe::LocalizarArquivoSchema(const std::string& NomeSchema, double& Versao) {
  return LocalizarArquivoSchema(PastaDosSchemas(), NomeSchema, Versao);
}

// Returns the full path of the schema file, or an empty text when none fits. Versao 0 asks for the
// file without a version in its name; a positive one accepts the exact version or the highest
// below it, and comes back as the version found, or 0 if there is none.
std::string TZUReDFe::LocalizarArquivoSchema(const std::string& Pasta, const std::string& NomeSchema,
                                             double& Versao) {
  if (NomeSchema.empty()) return {};
  const std::string pasta = IncluirSeparador(Pasta);
  // The cache holds the names of one folder at a time, so changing folders discards it. While the
  // folder stays the same, files added to it later are not noticed.
  if (pasta != FPathSchemas) {
    FListaDeSchemas.clear();
    FPathSchemas = pasta;
  }
  if (FListaDeSchemas.empty()) {
    std::error_code ec;
    // An empty folder means the current directory. The error_code forms end the loop quietly on an
    // unreadable folder, and the empty list then raises below.
    for (fs::directory_iterator it(pasta.empty() ? "." : pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
      std::string nome = it->path().filename().string();
      if (EndsText(".xsd", nome) && !it->is_directory(ec)) FListaDeSchemas.push_back(nome);
    }
    // Directory order is unspecified; sorting makes the choice between names that differ only in
    // case the same on each run.
    std::sort(FListaDeSchemas.begin(), FListaDeSchemas.end());
    if (FListaDeSchemas.empty())
      throw EZUReDFeException(std::string("Nenhum arquivo de Schema encontrado na pasta: ") + kCRLF + pasta);
  }

  std::string alvo = Versao != 0 ? NomeSchema + FPSeparadorVersaoSchema + VersaoSchemaToStr(Versao) + ".xsd"
                                 : NomeSchema + ".xsd";
  std::string resultado;
  for (const auto& n : FListaDeSchemas)
    if (SameText(n, alvo)) {
      resultado = n;
      break;
    }

  if (resultado.empty() && Versao > 0) {
    // Including the separator in the prefix keeps a schema "abc" from matching the files of
    // "abcd".
    const std::string prefixo = NomeSchema + FPSeparadorVersaoSchema;
    double melhor = 0;
    for (const auto& n : FListaDeSchemas) {
      if (!StartsText(prefixo, n)) continue;
      double v = StrToVersaoSchema(ExtrairVersaoSchema(n));
      // Asked for 4.00 with files for 3.00 and 3.10, melhor ends at 3.10. Names whose version is
      // not a number give 0 and are skipped.
      if (v > 0 && v <= Versao + 1e-9 && v > melhor) {
        melhor = v;
        resultado = n;
      }
    }
    Versao = melhor;
  }
  return resultado.empty() ? resultado : pasta + resultado;
}

}  // namespace tarvo
