/*
 * Runs the program's subcommands from a terminal and turns their work into text or JSON and an
 * exit code. EhLinhaDeComando tells whether the first argument belongs here;
 * ExecutarLinhaDeComando parses the options, sets the settings folder and calls the function found
 * in the table. Subcommands over many files share PorArquivo, where an exception refuses one file
 * and the rest go on. A file's kind is found in its text, and each kind has its own routines.
 * Status, signing and sending need a TModuloNFe made first and destroyed last, because the CT-e
 * and MDF-e modules depend on it.
 */
#include "comandos/LinhaDeComando.h"

#include "comandos/DocumentosCTe.h"
#include "comandos/DocumentosMDFe.h"
#include "comandos/DocumentosNFSe.h"

#include <termios.h>
#include <ctime>
#include <unistd.h>

#include <algorithm>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/ImpressaoDANFE.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/ssl/CertStore.h"
#include "dfe/ssl/DFeWinCrypt.h"
#include "dfe/ssl/DispositivoPKCS11.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"
#include "printouts/nfe/RAVuZEvFRClass.h"

namespace tarvo {

namespace {

// The exit codes the help text promises to scripts: kRecusado means that a document or an answer
// said no, kUso that the arguments or the configuration stopped the work.
constexpr int kFeito = 0;
constexpr int kRecusado = 1;
constexpr int kUso = 2;

void Erro(const std::string& texto) { std::fprintf(stderr, "tarvo: %s\n", texto.c_str()); }

// A number with one decimal, the same in any locale.
std::string UmDecimal(double valor) {
  // Adding 0.5 before the cut rounds to the nearest tenth: 2.37 becomes 23.7, then 24.2, is cut to
  // 24 and printed as 2.4. This holds for values from zero up, as rates are.
  const long long decimos = static_cast<long long>(valor * 10 + 0.5);
  return std::to_string(decimos / 10) + "." + std::to_string(decimos % 10);
}

// The progress line of long work, on a terminal only: how many are done, the rate and the time
// left; rewritten in place, and cleared at the end.
class TProgresso {
public:
  // The line is drawn on stderr, so that is the stream tested: stdout may be redirected while the
  // progress still shows. With one file or none there is nothing to count and the line stays off.
  explicit TProgresso(std::size_t total) : FTotal(total), FTerminal(::isatty(STDERR_FILENO) == 1 && total > 1) {}
  ~TProgresso() { Apagar(); }
  // Clears the line, so that a message can be written in its place.
  void Apagar() {
    // The carriage return goes back to the first column and the escape sequence erases to the end
    // of the line. Nothing is sent unless a line is showing, so redirected output gets no control
    // characters.
    if (FEscrito) std::fputs("\r\033[K", stderr);
    FEscrito = false;
  }
  void Feito(std::size_t feitos) {
    if (!FTerminal) return;
    const auto agora = Relogio::now();
    // At most one redraw in 200 ms, so that quick files do not spend their time on the terminal;
    // the last file is drawn regardless.
    if (feitos < FTotal && agora - FUltimo < std::chrono::milliseconds(200)) return;
    FUltimo = agora;
    const double segundos = std::chrono::duration<double>(agora - FInicio).count();
    const double taxa = segundos > 0 ? feitos / segundos : 0;
    std::string linha = "\r\033[K" + std::to_string(feitos) + "/" + std::to_string(FTotal) + " arquivos";
    if (taxa > 0) {
      // With 50 of 200 files done in 20 seconds the rate is 2.5/s, and the 150 left take 60
      // seconds, shown as 1:00. The subtraction is unsigned, so feitos must not pass FTotal.
      const long long resta = static_cast<long long>((FTotal - feitos) / taxa + 0.5);
      char tempo[32];
      std::snprintf(tempo, sizeof tempo, "%lld:%02lld", resta / 60, resta % 60);
      linha += ", " + UmDecimal(taxa) + "/s, resta " + tempo;
    }
    std::fputs(linha.c_str(), stderr);
    std::fflush(stderr);
    FEscrito = true;
  }

private:
  using Relogio = std::chrono::steady_clock;
  std::size_t FTotal;
  bool FTerminal;
  bool FEscrito = false;
  // The rate is an average since construction. PorArquivo therefore makes the object after the
  // preparation, whose time would otherwise count as work on files.
  Relogio::time_point FInicio = Relogio::now();
  Relogio::time_point FUltimo{};
};

// What the subcommands read of the settings.
struct TConfiguracaoLinha {
  std::string PastaSchemas;
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taHomologacao;
};

TConfiguracaoLinha LerConfiguracao() {
  TIniFile ini(ArquivoIni());
  TConfiguracaoLinha c;
  c.PastaSchemas = PastaDosSchemas(CaminhoLocal(ini.ReadString("Geral", "PathSchemas", "")),
                                   CaminhoLocal(ini.ReadString("Geral", "PathSchemasNFe", "")));
  // Only the number 1 chooses production; a missing setting reads as 2, and that or another number
  // gives homologation.
  c.Ambiente = ini.ReadInteger("WebService", "Ambiente", 2) == 1 ? TZUReTipoAmbiente::taProducao
                                                                  : TZUReTipoAmbiente::taHomologacao;
  return c;
}

void EscreverJson(const QJsonValue& valor) {
  // A JSON document holds an array or an object at its top, so a value that is neither comes out
  // as an empty object.
  const QByteArray texto = valor.isArray() ? QJsonDocument(valor.toArray()).toJson(QJsonDocument::Indented)
                                           : QJsonDocument(valor.toObject()).toJson(QJsonDocument::Indented);
  std::fwrite(texto.constData(), 1, static_cast<std::size_t>(texto.size()), stdout);
}

QString Q(const std::string& s) { return ParaQString(s); }

// ------------------------------------------------------------------- leiautes

int Leiautes(QCommandLineParser& p) {
  const TConfiguracaoLinha conf = LerConfiguracao();
  TZUReTipoAmbiente ambiente = conf.Ambiente;
  if (p.isSet("ambiente")) {
    const QString a = p.value("ambiente");
    if (a == "producao") ambiente = TZUReTipoAmbiente::taProducao;
    else if (a == "homologacao") ambiente = TZUReTipoAmbiente::taHomologacao;
    else {
      Erro("--ambiente é producao ou homologacao, não \"" + DeQString(a) + "\"");
      return kUso;
    }
  }
  // The time of day is dropped, so that the default is a whole day like the one --data gives.
  TDateTime dia = DateOf(Now());
  if (p.isSet("data")) {
    const QDate d = QDate::fromString(p.value("data"), Qt::ISODate);
    if (!d.isValid()) {
      Erro("--data pede uma data AAAA-MM-DD, não \"" + DeQString(p.value("data")) + "\"");
      return kUso;
    }
    dia = EncodeDate(static_cast<std::uint16_t>(d.year()), static_cast<std::uint16_t>(d.month()),
                     static_cast<std::uint16_t>(d.day()));
  }
  const TCalendarioLeiautes& calendario = TCalendarioLeiautes::DoPrograma();
  // The rows are built once, as JSON, and the plain output prints their "texto" field, so both
  // forms come from the same data.
  QJsonArray linhas;
  bool faltaPacote = false;
  for (const std::string& documento : calendario.Documentos()) {
    const TSituacaoCalendario s = calendario.Situacao(documento, ambiente, dia);
    // A document with no row in force on that day and none to come has nothing to tell and is left
    // out.
    if (!s.EmVigor && !s.Proxima) continue;
    QJsonObject o{{"documento", Q(documento)}, {"ambiente", Q(NomeAmbiente(ambiente))}};
    if (s.EmVigor) {
      QJsonArray pacotes;
      for (std::size_t i = 0; i < s.EmVigor->Pacotes.size(); ++i) {
        // With no schemas folder configured there is nowhere to look: the package counts as found
        // and the warning at the end stays silent.
        const bool existe = conf.PastaSchemas.empty() || PastaDoPacote(conf.PastaSchemas, *s.EmVigor, i).has_value();
        faltaPacote |= !existe;
        pacotes.append(QJsonObject{{"nome", Q(s.EmVigor->Pacotes[i])}, {"encontrado", existe}});
      }
      o["desde"] = Q(FormatDateTime("yyyy-mm-dd", s.EmVigor->Inicio));
      o["pacotes"] = pacotes;
      o["fonte"] = Q(s.EmVigor->Fonte);
    }
    if (s.Proxima) o["proxima"] = QJsonObject{{"desde", Q(FormatDateTime("yyyy-mm-dd", s.Proxima->Inicio))},
                                              {"fonte", Q(s.Proxima->Fonte)}};
    o["texto"] = Q(s.Texto);
    linhas.append(o);
  }
  if (p.isSet("json")) {
    EscreverJson(linhas);
  } else {
    for (const QJsonValue& v : linhas) std::printf("%s\n", qPrintable(v.toObject()["texto"].toString()));
  }
  // A missing package is only a warning: the listing was made, so the exit code stays 0.
  if (faltaPacote) Erro("falta um pacote de schemas em vigor abaixo de " + conf.PastaSchemas);
  return kFeito;
}

// -------------------------------------------------------------------- validar

std::vector<std::string> ArquivosXML(const QStringList& caminhos, bool& faltou) {
  std::vector<std::string> arquivos;
  for (const QString& c : caminhos) {
    const std::filesystem::path p = DeQString(c);
    // With an error code passed, the tests below answer false for a path that cannot be examined
    // instead of raising, and the path ends up reported as not found.
    std::error_code erro;
    if (std::filesystem::is_directory(p, erro)) {
      std::vector<std::string> daPasta;
      // One level only, and the extension must be exactly ".xml"; a file named directly on the
      // command line is taken whatever its extension.
      for (const auto& e : std::filesystem::directory_iterator(p, erro))
        if (e.is_regular_file() && e.path().extension() == ".xml") daPasta.push_back(e.path().string());
      // The directory gives its entries in no set order. Sorting each folder by itself makes runs
      // repeatable and keeps the order of the arguments.
      std::sort(daPasta.begin(), daPasta.end());
      arquivos.insert(arquivos.end(), daPasta.begin(), daPasta.end());
    } else if (std::filesystem::is_regular_file(p, erro)) {
      arquivos.push_back(p.string());
    } else {
      // The loop goes on, so that each missing path is reported in one run; the caller sees the
      // flag and gives up afterwards.
      Erro("não encontrado: " + p.string());
      faltou = true;
    }
  }
  return arquivos;
}

// The work of a subcommand over files and folders of XML (a folder's files in name order): the
// work fills the file's result and raises with the reason of a refusal. Each refusal goes to
// stderr as it comes (unless --json), the progress line meanwhile; at the end the results in JSON
// or the summary. 1 when a file was refused, 2 when an argument named nothing.
struct TTrabalhoArquivos {
  const char* Subcomando;
  // The result's field that says whether the file passed ("valido"); none when the result's
  // own fields say it.
  const char* CampoAprovado = nullptr;
  // Optional, and run once before the first file. An exception from it ends the whole subcommand,
  // while one from Trabalho refuses only the file at hand.
  std::function<void()> Preparar;
  // Called without a test, so it must be set; so must Resumo, which is used only when --json is
  // absent.
  std::function<void(const std::string& arquivo, QJsonObject& resultado)> Trabalho;
  std::function<void(const QJsonArray& resultados, int recusados)> Resumo;
};

int PorArquivo(QCommandLineParser& p, const TTrabalhoArquivos& t) {
  // The first positional argument is the subcommand's own name.
  const QStringList caminhos = p.positionalArguments().mid(1);
  if (caminhos.isEmpty()) {
    Erro(std::string(t.Subcomando) + " pede um arquivo XML ou uma pasta");
    return kUso;
  }
  bool faltou = false;
  const std::vector<std::string> arquivos = ArquivosXML(caminhos, faltou);
  // One wrong path stops the run before any file is worked on, so a mistyped argument leaves
  // nothing signed or printed.
  if (faltou) return kUso;
  if (t.Preparar) t.Preparar();
  // A folder without XML files gets here with an empty list: no results, no refusals, exit code 0.
  QJsonArray resultados;
  int recusados = 0;
  TProgresso progresso(arquivos.size());
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    const std::string& arquivo = arquivos[i];
    // Made outside the try, so that fields the work filled in before raising stay in the file's
    // result.
    QJsonObject o{{"arquivo", Q(arquivo)}};
    std::string erro;
    try {
      t.Trabalho(arquivo, o);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    // The work never sets this field itself: passing means that no exception came out of it.
    if (t.CampoAprovado) o[t.CampoAprovado] = erro.empty();
    if (!erro.empty()) {
      ++recusados;
      o["erro"] = Q(erro);
      if (!p.isSet("json")) {
        progresso.Apagar();
        std::fprintf(stderr, "%s: %s\n", arquivo.c_str(), erro.c_str());
      }
    }
    resultados.append(o);
    progresso.Feito(i + 1);
  }
  if (p.isSet("json")) EscreverJson(resultados);
  else t.Resumo(resultados, recusados);
  return recusados ? kRecusado : kFeito;
}

// The first NF-e of the file in the component, its collection emptied first.
nfe::NotaFiscal& CarregarNota(nfe::TRAVuZEv& componente, const std::string& arquivo) {
  // Signing uses one component for note after note, so the list is emptied each time. The
  // reference returned is therefore good only until the next call, and only while the component
  // lives.
  componente.NotasFiscais().Clear();
  if (!componente.NotasFiscais().LoadFromFile(arquivo)) throw std::runtime_error("nenhuma NF-e no arquivo");
  return *componente.NotasFiscais().Items(0);
}

// A component of its own for a file that is only read: nothing of the settings but the schemas.
std::unique_ptr<nfe::TRAVuZEv> ComponenteDeLeitura(const std::string& pastaSchemas = "") {
  auto componente = TZUReDFe::Criar<nfe::TRAVuZEv>();
  AplicarConfiguracaoInicialDFe(componente->Configuracoes());
  if (!pastaSchemas.empty()) componente->Configuracoes().Arquivos().SetPathSchemas(pastaSchemas);
  return componente;
}

// Every file's path under that field of the results, one a line.
void ListarCampo(const QJsonArray& resultados, const char* campo) {
  for (const QJsonValue& v : resultados)
    if (v.toObject().contains(campo)) std::printf("%s\n", qPrintable(v.toObject()[campo].toString()));
}

// Whether the file holds a CT-e rather than a note; the routines of each kind read it again.
std::string TextoDoArquivo(const std::string& arquivo) {
  // Reads the whole file as bytes. One that cannot be opened gives an empty text, in which the
  // MDF-e and national tests find nothing.
  std::ifstream f(arquivo, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool ArquivoDeCTe(const std::string& arquivo) { return EhArquivoCTe(TextoDoArquivo(arquivo)); }
bool ArquivoDeMDFe(const std::string& arquivo) { return EhArquivoMDFe(TextoDoArquivo(arquivo)); }
bool ArquivoDeNFSeNacional(const std::string& arquivo) { return EhArquivoNFSeNacional(TextoDoArquivo(arquivo)); }
bool ArquivoDeDPS(const std::string& arquivo) { return EhArquivoDPS(TextoDoArquivo(arquivo)); }

void Juntar(const TCamposResultado& campos, QJsonObject& o) {
  for (const auto& [nome, valor] : campos) o[Q(nome)] = Q(valor);
}

// The work of a kind apart from Qt, its fields put in the file's result even when it raises.
void ComCampos(QJsonObject& o, const std::function<void(TCamposResultado&)>& trabalho) {
  TCamposResultado campos;
  try {
    trabalho(campos);
  } catch (...) {
    Juntar(campos, o);
    // Passed on after the fields are saved, because PorArquivo counts a refusal only when the
    // exception reaches it.
    throw;
  }
  Juntar(campos, o);
}

int Validar(QCommandLineParser& p) {
  const TConfiguracaoLinha conf = LerConfiguracao();
  // Without the folder there is nothing to validate against. That is a fault of the configuration,
  // told once with code 2, and not a refusal of each file.
  if (conf.PastaSchemas.empty()) {
    Erro("a pasta dos schemas não está configurada ([Geral] PathSchemas em " + ArquivoIni() + ")");
    return kUso;
  }
  // The conversions are registered once, before the first file is loaded. The work holds conf by
  // reference, which is sound because PorArquivo finishes all its calls before it returns.
  return PorArquivo(p, {"validar", "valido", [] { nfe::RegistrarConversoesNFe(); },
                        [&conf](const std::string& arquivo, QJsonObject& o) {
                          // The kinds are tested in turn, each leaving with its own routine. A
                          // file that no test claims is treated as an NF-e, and CarregarNota
                          // raises if none can be loaded.
                          if (ArquivoDeMDFe(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) {
                              ValidarArquivoMDFe(arquivo, conf.PastaSchemas, c);
                            });
                          if (ArquivoDeCTe(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) {
                              ValidarArquivoCTe(arquivo, conf.PastaSchemas, c);
                            });
                          if (ArquivoDeDPS(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) {
                              ValidarArquivoDPS(arquivo, conf.PastaSchemas, c);
                            });
                          auto componente = ComponenteDeLeitura(conf.PastaSchemas);
                          nfe::NotaFiscal& nota = CarregarNota(*componente, arquivo);
                          // The note's own environment replaces the configured one before the
                          // calendar is asked, since a row depends on the environment as well as
                          // on the date.
                          componente->Configuracoes().WebServices().SetAmbiente(nota.NFe().Ide.tpAmb);
                          const TLinhaCalendario& linha = componente->LeiauteDaNota(nota.NFe());
                          // Put in before the validation, so that a refused note still shows which
                          // package it was measured against.
                          if (!linha.Pacotes.empty()) o["pacote"] = Q(linha.Pacotes.front());
                          nota.Validar();
                        },
                        [](const QJsonArray& resultados, int recusados) {
                          // The results include the refused files, so the valid ones are the
                          // difference: 10 results with 3 refused print 7 and 3.
                          std::printf("%lld válido(s), %d recusado(s)\n",
                                      static_cast<long long>(resultados.size()) - recusados, recusados);
                        }});
}

// ------------------------------------------------------------------- verificar

int Verificar(QCommandLineParser& p) {
  return PorArquivo(p, {"verificar", "assinaturaValida", [] { nfe::RegistrarConversoesNFe(); },
                        [](const std::string& arquivo, QJsonObject& o) {
                          if (ArquivoDeMDFe(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) { VerificarArquivoMDFe(arquivo, c); });
                          if (ArquivoDeCTe(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) { VerificarArquivoCTe(arquivo, c); });
                          // The wider national test is used here, since both a full NFS-e and a
                          // bare DPS carry a signature to check; Validar and Assinar take only the
                          // bare DPS.
                          if (ArquivoDeNFSeNacional(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) { VerificarArquivoNFSeNacional(arquivo, c); });
                          // No schemas folder is passed: this checks the signature and not the
                          // layout.
                          auto componente = ComponenteDeLeitura();
                          nfe::NotaFiscal& nota = CarregarNota(*componente, arquivo);
                          o["chave"] = Q(nota.NumID());
                          if (!nota.VerificarAssinatura())
                            throw std::runtime_error(nota.ErroValidacao().empty() ? "assinatura inválida"
                                                                                  : nota.ErroValidacao());
                        },
                        [](const QJsonArray& resultados, int recusados) {
                          std::printf("%lld assinatura(s) válida(s), %d recusada(s)\n",
                                      static_cast<long long>(resultados.size()) - recusados, recusados);
                        }});
}

// The output folder of --saida (by default the current one), made when missing; empty after
// the message when it cannot be.
std::string PastaDeSaida(const QCommandLineParser& p) {
  // Made absolute, so that the paths printed or put in the JSON hold from any folder.
  const std::string pasta =
      DeQString(QFileInfo(p.isSet("saida") ? p.value("saida") : QDir::currentPath()).absoluteFilePath());
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  // The folder itself is tested, because create_directories also returns false when it was already
  // there. A plain file in its place fails this test too.
  if (std::filesystem::is_directory(pasta, erro)) return pasta;
  Erro("a pasta de saída não pôde ser criada: " + pasta);
  return "";
}

// ------------------------------------------------------------------- imprimir

// The DANFE (or the DANFC-e of an NFC-e) of a stored note into the folder; the PDF's path.
template <class TImpressao>
std::string DesenharDANFE(nfe::TRAVuZEv& componente, const nfe::TNFe& nota, const std::string& pasta) {
  TImpressao d;
  d.SetRAVuZEv(&componente);
  // The template follows the note's model, and the orientation is fixed here as portrait.
  d.SetFastFile(TImpressaoDANFE::ModeloDANFE("", TZUReTipoImpressao::tiRetrato, nota.Ide.modelo));
  d.SetFastFileEvento(printouts::ModeloDoPrograma("EventoNFe.xml"));
  d.SetFastFileInutilizacao(printouts::ModeloDoPrograma("InutilizacaoNFe.xml"));
  d.SetPathPDF(pasta);
  // The command line runs on a QCoreApplication, which cannot show windows, so the preview must
  // stay off.
  d.SetMostraPreview(false);
  d.ImprimirDANFEPDF(&nota);
  return d.ArquivoPDF();
}

int Imprimir(QCommandLineParser& p) {
  // Settled before any file is read, since an unusable folder would fail them all for the same
  // reason.
  const std::string pasta = PastaDeSaida(p);
  if (pasta.empty()) return kUso;
  return PorArquivo(p, {"imprimir", nullptr, [] { nfe::RegistrarConversoesNFe(); },
                        [&pasta](const std::string& arquivo, QJsonObject& o) {
                          if (ArquivoDeMDFe(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) { ImprimirArquivoMDFe(arquivo, pasta, c); });
                          if (ArquivoDeCTe(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) { ImprimirArquivoCTe(arquivo, pasta, c); });
                          if (ArquivoDeNFSeNacional(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) {
                              ImprimirArquivoNFSeNacional(arquivo, pasta, c);
                            });
                          auto componente = ComponenteDeLeitura();
                          // The note lives in the component's list, so the component must stay
                          // alive until the drawing is done.
                          const nfe::TNFe& nota = CarregarNota(*componente, arquivo).NFe();
                          // Model 65 is the NFC-e, which has a drawing class of its own; other
                          // models get the DANFE.
                          o["pdf"] = Q(nota.Ide.modelo == 65
                                           ? DesenharDANFE<printouts::TRAVuZEvDANFCEFR>(*componente, nota, pasta)
                                           : DesenharDANFE<printouts::TRAVuZEvDANFEFR>(*componente, nota, pasta));
                        },
                        [](const QJsonArray& resultados, int) { ListarCampo(resultados, "pdf"); }});
}

// ---------------------------------------------------------------------- status

// The NF-e component as the program sets it up from the settings (state, environment, certificate,
// addresses, authorities' CA), without the database: the handler that records each step of a
// sending in it is taken off.
class TModuloNFe {
public:
  // The set-up reads the module through its global reference.
  TModuloNFe() {
    // Set before DataModuleCreate, which already reads it. If that raises, the destructor does not
    // run, as the object was never completed, so the catch must clear the pointer itself;
    // otherwise it would be left on a destroyed member.
    dmNfe = &FModulo;
    try {
      FModulo.DataModuleCreate();
      FModulo.RAVuZEv().SetOnStatusChange(nullptr);
    } catch (...) {
      dmNfe = nullptr;
      throw;
    }
  }
  // Modules that depend on dmNfe must be gone by now. The callers declare theirs after this
  // object, so they are destroyed first.
  ~TModuloNFe() { dmNfe = nullptr; }
  TModuloNFe(const TModuloNFe&) = delete;
  TModuloNFe& operator=(const TModuloNFe&) = delete;
  nfe::TRAVuZEv& Componente() { return FModulo.RAVuZEv(); }

private:
  TdmNfe FModulo;
};

// The kind the status subcommand asks about: "nfe" (also when none is named), "cte" or "mdfe";
// false after the message for any other.
bool DocumentoDoStatus(const QCommandLineParser& p, QString& tipo) {
  // What follows the subcommand's name is compared in lower case, so "CTe" is accepted. Two or
  // more kinds are refused, with all of them quoted in the message.
  const QStringList argumentos = p.positionalArguments().mid(1);
  tipo = argumentos.isEmpty() ? "nfe" : argumentos.front().toLower();
  if (argumentos.size() <= 1 && (tipo == "nfe" || tipo == "cte" || tipo == "mdfe")) return true;
  Erro("status pergunta por nfe, cte ou mdfe, não \"" + DeQString(argumentos.join(' ')) + "\"");
  return false;
}

int Status(QCommandLineParser& p) {
  QString tipo;
  if (!DocumentoDoStatus(p, tipo)) return kUso;
  const bool cte = tipo == "cte";
  const bool mdfe = tipo == "mdfe";
  // Made for each kind, as the constructor of TModuloMDFe raises without it, and declared first so
  // that it is destroyed last. A set-up that fails here is not caught below: it ends with code 2,
  // while an authority that does not answer gives 1.
  TModuloNFe modulo;
  std::unique_ptr<TModuloCTe> moduloCTe;
  std::unique_ptr<TModuloMDFe> moduloMDFe;
  if (cte) moduloCTe = std::make_unique<TModuloCTe>();
  if (mdfe) moduloMDFe = std::make_unique<TModuloMDFe>();
  nfe::TRAVuZEv& c = modulo.Componente();
  TRespostaStatus r;
  try {
    r = cte ? moduloCTe->Status() : mdfe ? moduloMDFe->Status() : PerguntarStatus(c);
  } catch (const std::exception& e) {
    // The state and environment come from the NF-e component's settings, because r is still empty
    // when the question raised.
    Erro(std::string("o serviço de status ") + (cte ? "do CT-e " : mdfe ? "do MDF-e " : "") + "de " +
         c.Configuracoes().WebServices().UF() + " (" + NomeAmbiente(c.Configuracoes().WebServices().Ambiente()) +
         ") não respondeu: " + e.what());
    return kRecusado;
  }
  // Status 107 is the authority's "service in operation". Another status is printed like it but
  // gives exit code 1, so a script can test the code alone.
  const bool emOperacao = r.cStat == 107;
  if (p.isSet("json")) {
    EscreverJson(QJsonObject{{"documento", cte ? "CTe" : mdfe ? "MDFe" : "NFe"},
                             {"uf", Q(r.UF)},
                             {"ambiente", Q(r.Ambiente)},
                             {"emOperacao", emOperacao},
                             {"cStat", r.cStat},
                             {"xMotivo", Q(r.xMotivo)},
                             {"dhRecbto", Q(r.dhRecbto)}});
  } else {
    std::printf("%s (%s): %d - %s\n", r.UF.c_str(), r.Ambiente.c_str(), r.cStat, r.xMotivo.c_str());
  }
  return emOperacao ? kFeito : kRecusado;
}

// ------------------------------------------------------------- assinar, enviar

// Signs each note, CT-e, MDF-e or national DPS with the settings' certificate (the issuer
// checked against it), validates it by its date's row and writes it signed as <key>-nfe.xml
// (<key>-cte.xml, <key>-mdfe.xml, <Id>-dps.xml) in the output folder; the files given are left
// as they are.
int Assinar(QCommandLineParser& p) {
  const std::string pasta = PastaDeSaida(p);
  if (pasta.empty()) return kUso;
  const TConfiguracaoLinha conf = LerConfiguracao();
  // Filled by the preparation, so that a wrong path is found before any set-up. The other two
  // modules are made at the first file of their kind and kept for the rest. Declared first, this
  // one is destroyed last, after the modules that depend on it.
  std::unique_ptr<TModuloNFe> modulo;
  std::unique_ptr<TModuloCTe> moduloCTe;
  std::unique_ptr<TModuloMDFe> moduloMDFe;
  return PorArquivo(p, {"assinar", nullptr, [&modulo] { modulo = std::make_unique<TModuloNFe>(); },
                        [&](const std::string& arquivo, QJsonObject& o) {
                          if (ArquivoDeMDFe(arquivo)) {
                            // If the making raises, the pointer stays empty: this file is refused
                            // and the next MDF-e tries again.
                            if (!moduloMDFe) moduloMDFe = std::make_unique<TModuloMDFe>();
                            return ComCampos(o, [&](TCamposResultado& c) { moduloMDFe->Assinar(arquivo, pasta, c); });
                          }
                          if (ArquivoDeDPS(arquivo))
                            return ComCampos(o, [&](TCamposResultado& c) {
                              AssinarArquivoDPS(arquivo, conf.PastaSchemas, pasta, c);
                            });
                          if (ArquivoDeCTe(arquivo)) {
                            if (!moduloCTe) moduloCTe = std::make_unique<TModuloCTe>();
                            return ComCampos(o, [&](TCamposResultado& c) { moduloCTe->Assinar(arquivo, pasta, c); });
                          }
                          nfe::NotaFiscal& nota = CarregarNota(modulo->Componente(), arquivo);
                          nota.Assinar();
                          // Signed, validated and only then written: a refusal raises here, before
                          // anything reaches the output folder.
                          nota.Validar();
                          const std::string saida = pasta + "/" + nota.NumID() + "-nfe.xml";
                          GravarArquivoDuravel(saida, nota.XMLAssinado());
                          o["assinado"] = Q(saida);
                        },
                        [](const QJsonArray& resultados, int) { ListarCampo(resultados, "assinado"); }});
}

TRespostaEnvio EnviarNFe(nfe::TRAVuZEv& c, const std::string& arquivo) {
  c.NotasFiscais().Clear();
  if (!c.NotasFiscais().LoadFromFile(arquivo)) throw std::runtime_error("nenhuma NF-e no arquivo");
  if (c.NotasFiscais().Count() != 1) throw std::runtime_error("o arquivo tem mais de uma NF-e");
  // A failure while sending is kept here and reported in the answer. The exceptions raised above
  // mean that nothing was sent, and Enviar relies on that difference.
  std::string erro;
  try {
    // One note, sent synchronously: the answer comes with the request.
    c.Enviar(static_cast<std::int64_t>(std::time(nullptr)), false, true);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  nfe::NotaFiscal& nota = *c.NotasFiscais().Items(0);
  TRespostaEnvio r;
  r.Chave = nota.NumID();
  // After an exception the answer is never authorised and its status is 0, so that the reason is
  // shown without a code.
  r.Autorizado = erro.empty() && nota.Confirmada();
  r.cStat = erro.empty() ? nota.cStat() : 0;
  r.Motivo = erro.empty() ? nota.Msg() : erro;
  r.nProt = nota.NFe().procNFe.nProt;
  // Generated after the answer and only for an authorised note; otherwise Xml stays empty and
  // Enviar writes no file.
  if (r.Autorizado) r.Xml = nota.GerarXML();
  return r;
}

// Signs, validates and sends one note, CT-e or MDF-e to the configured authority and waits for
// its answer; an authorised document is written with its protocol (<key>-nfe.xml, <key>-cte.xml,
// <key>-mdfe.xml) in the output folder. Nothing is recorded in the database: that is the cycle's work.
int Enviar(QCommandLineParser& p) {
  const QStringList caminhos = p.positionalArguments().mid(1);
  if (caminhos.size() != 1) {
    Erro("enviar pede um arquivo XML, de um documento");
    return kUso;
  }
  const std::string arquivo = DeQString(caminhos.front());
  if (!std::filesystem::is_regular_file(arquivo)) {
    Erro("não encontrado: " + arquivo);
    return kUso;
  }
  // Made before the sending: an authorised document must not find out afterwards that it has
  // nowhere to go.
  const std::string pasta = PastaDeSaida(p);
  if (pasta.empty()) return kUso;
  // At most one of the two flags is true, as the CT-e test is made only when the MDF-e one fails.
  // With both false the file goes to EnviarNFe.
  const bool mdfe = ArquivoDeMDFe(arquivo);
  const bool cte = !mdfe && ArquivoDeCTe(arquivo);
  TModuloNFe modulo;
  std::unique_ptr<TModuloCTe> moduloCTe;
  std::unique_ptr<TModuloMDFe> moduloMDFe;
  if (cte) moduloCTe = std::make_unique<TModuloCTe>();
  if (mdfe) moduloMDFe = std::make_unique<TModuloMDFe>();
  TRespostaEnvio r;
  try {
    r = cte ? moduloCTe->Enviar(arquivo) : mdfe ? moduloMDFe->Enviar(arquivo) : EnviarNFe(modulo.Componente(), arquivo);
  } catch (const std::exception& e) {
    // Nothing was sent: the file holds no document, or more than one.
    Erro(arquivo + ": " + e.what());
    return kRecusado;
  }
  // Empty unless an authorised document was written, and cleared again when the writing fails, so
  // the JSON names a file only when there is one.
  std::string saida;
  if (r.Autorizado) {
    saida = pasta + "/" + r.Chave + (cte ? "-cte.xml" : mdfe ? "-mdfe.xml" : "-nfe.xml");
    try {
      GravarArquivoDuravel(saida, r.Xml);
    } catch (const std::exception& e) {
      // Authorised all the same: the key and protocol are said, so that nothing is sent twice.
      Erro("autorizado, mas não gravado em " + saida + ": " + e.what());
      saida.clear();
    }
  }
  if (p.isSet("json")) {
    QJsonObject o{{"arquivo", Q(arquivo)}, {"chave", Q(r.Chave)}, {"autorizada", r.Autorizado},
                  {"cStat", r.cStat},      {"xMotivo", Q(r.Motivo)}};
    if (!r.nProt.empty()) o["nProt"] = Q(r.nProt);
    if (!saida.empty()) o["xml"] = Q(saida);
    EscreverJson(o);
  } else if (r.Autorizado) {
    std::printf("%s: %d - %s, protocolo %s\n", r.Chave.c_str(), r.cStat, r.Motivo.c_str(), r.nProt.c_str());
  }
  // Said on stderr with --json too. A status of 0 means that there is no code: the reason then
  // stands alone, where a status of 999 would give "999 - reason".
  if (!r.Autorizado) Erro(arquivo + ": " + (r.cStat ? std::to_string(r.cStat) + " - " : std::string()) + r.Motivo);
  // The authorisation alone decides: a document authorised but not written still gives 0, with the
  // message above, so that a script does not take it for refused and send it again.
  return r.Autorizado ? kFeito : kRecusado;
}

// ---------------------------------------------------------------- certificados

// A secret, never from an argument: typed at the terminal without echo, or the first line of
// standard input when it is not a terminal (a script's pipe).
std::string PedirSegredo(const std::string& pergunta) {
  std::string segredo;
  if (::isatty(STDIN_FILENO) == 1) {
    // The question goes to stderr, so that stdout carries only results.
    std::fprintf(stderr, "%s: ", pergunta.c_str());
    std::fflush(stderr);
    termios antes{};
    // When the terminal's settings cannot be read they are neither changed nor put back.
    const bool terminal = ::tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
      // Only the echo is taken off, in a copy, while antes keeps what is restored after the
      // reading. TCSAFLUSH also throws away input typed before the change.
      termios sem = antes;
      sem.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
    }
    std::getline(std::cin, segredo);
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    // Without echo the Enter key does not show, so the line is ended by hand.
    std::fputc('\n', stderr);
  } else {
    std::getline(std::cin, segredo);
  }
  // A line that ends in CR LF leaves the carriage return in the text, where it would count as part
  // of the password.
  if (!segredo.empty() && segredo.back() == '\r') segredo.pop_back();
  return segredo;
}

int Certificados(QCommandLineParser& p) {
  TIniFile ini(ArquivoIni());
  const std::string emUso = Trim(ini.ReadString("Certificado", "NumSerie", ""));
  if (p.isSet("importar")) {
    const std::string arquivo = DeQString(p.value("importar"));
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) {
      Erro("não encontrado: " + arquivo);
      return kUso;
    }
    const std::string dados((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::string senha = PedirSegredo("Senha do certificado " + arquivo);
    try {
      TDFeCertStore store;
      const TDadosCertificado d = store.Importar(dados, senha);
      std::printf("%s importado: %s (vence em %s)\n", d.NumeroSerie().c_str(), d.RazaoSocial().c_str(),
                  FormatDateTime("yyyy-mm-dd", d.DataVenc()).c_str());
      // The warning leaves the exit code at 0, since the import was done; an empty text means
      // there is nothing to warn about.
      if (const std::string aviso = AvisoValidadeCertificado(d, Now()); !aviso.empty()) Erro(aviso);
    } catch (const std::exception& e) {
      Erro(arquivo + ": " + e.what());
      return kRecusado;
    }
    return kFeito;
  }
  const TOrigemPKCS11 origem{CaminhoLocal(ini.ReadString("Certificado", "ModuloPKCS11", "")),
                             ini.ReadString("Certificado", "Token", "")};
  TListaCertificados lista;
  try {
    ListarCertificadosDisponiveis("", true, origem, lista);
  } catch (const std::exception& e) {
    // The store's certificates are listed all the same.
    Erro(std::string("os dispositivos (A3) não puderam ser lidos: ") + e.what());
  }
  QJsonArray linhas;
  for (int i = 0; i < lista.Count(); ++i) {
    const TDadosCertificado& d = *lista.Items(i);
    linhas.append(QJsonObject{{"numeroSerie", Q(d.NumeroSerie())},
                              {"titular", Q(d.RazaoSocial())},
                              {"cnpj", Q(d.CNPJ())},
                              {"emissor", Q(d.Certificadora())},
                              {"vencimento", Q(FormatDateTime("yyyy-mm-dd hh:nn:ss", d.DataVenc()))},
                              {"dispositivo", Q(d.Dispositivo())},
                              {"emUso", d.NumeroSerie() == emUso}});
  }
  if (p.isSet("json")) {
    EscreverJson(linhas);
    return kFeito;
  }
  // The star marks the certificate whose serial number is in the settings. The date is cut to its
  // first ten characters, so "2030-05-17 12:00:00" shows as 2030-05-17, and the device appears in
  // brackets only when there is one.
  for (const QJsonValue& v : linhas) {
    const QJsonObject o = v.toObject();
    std::printf("%s%s  %s  %s  vence %s%s\n", o["emUso"].toBool() ? "* " : "  ", qPrintable(o["numeroSerie"].toString()),
                qPrintable(o["cnpj"].toString()), qPrintable(o["titular"].toString()),
                qPrintable(o["vencimento"].toString().left(10)),
                o["dispositivo"].toString().isEmpty() ? "" : qPrintable("  [" + o["dispositivo"].toString() + "]"));
  }
  // An empty repository is a message and not a failure; with --json the empty array has already
  // said it.
  if (linhas.isEmpty()) Erro("nenhum certificado no repositório " + TDFeCertStore::PastaPadrao());
  return kFeito;
}

// ------------------------------------------------------------------ the table

struct TSubcomando {
  const char* Nome;
  const char* Resumo;
  // Must be an empty string, not null, when there are none, because Ajuda reads its first
  // character.
  const char* Argumentos;  // for the help: "ARQUIVO|PASTA..."
  std::function<int(QCommandLineParser&)> Executar;
};

const std::vector<TSubcomando>& Subcomandos() {
  // Built at the first call and kept until the program ends, so the pointers Procurar gives stay
  // valid. The order here is the order in the help, and an entry added here is found and listed
  // without further changes.
  static const std::vector<TSubcomando> lista = {
      {"leiautes", "As linhas do calendário de leiautes em vigor (e a próxima mudança) de cada documento.", "",
       Leiautes},
      {"validar", "Valida NF-e, NFC-e, CT-e, MDF-e e DPS nacionais contra o pacote de schemas da linha do calendário da sua data.",
       "ARQUIVO|PASTA...", Validar},
      {"verificar", "Confere a assinatura de NF-e, NFC-e, CT-e, MDF-e e NFS-e nacionais recebidos.", "ARQUIVO|PASTA...", Verificar},
      {"certificados", "Lista os certificados (A1 do repositório e A3 dos dispositivos); --importar ARQUIVO.pfx "
                       "importa um A1, a senha pedida sem eco (ou lida da entrada padrão).",
       "", Certificados},
      {"status", "Pergunta ao serviço de status da NF-e (ou, com cte ou mdfe, do CT-e ou do MDF-e) da autoridade (UF e ambiente "
                 "configurados) se está em operação.",
       "[nfe|cte|mdfe]",
       Status},
      {"assinar", "Assina NF-e, NFC-e, CT-e, MDF-e e DPS nacionais com o certificado configurado e grava-os assinados na pasta de --saida.",
       "ARQUIVO|PASTA...", Assinar},
      {"enviar", "Assina, valida e envia uma NF-e, um CT-e ou um MDF-e à autoridade configurada e espera a resposta; o "
                 "autorizado vai com o protocolo para a pasta de --saida (sem registro no banco de dados).",
       "ARQUIVO", Enviar},
      {"imprimir", "Desenha em PDF o DANFE (ou DANFC-e) de NF-e, o DACTE de CT-e, o DAMDFE de MDF-e e o DANFSe de NFS-e nacionais "
                   "guardados, na pasta de --saida.", "ARQUIVO|PASTA...",
       Imprimir},
  };
  return lista;
}

// The name must match exactly, case included; null means there is no such subcommand, and the
// callers test for it.
const TSubcomando* Procurar(const std::string& nome) {
  for (const TSubcomando& s : Subcomandos())
    if (nome == s.Nome) return &s;
  return nullptr;
}

std::string Ajuda() {
  std::string t = "Uso: tarvo [SUBCOMANDO [opções]]\n\nSem subcomando, abre as janelas do programa.\n\nSubcomandos:\n";
  for (const TSubcomando& s : Subcomandos()) {
    std::string nome = std::string(s.Nome) + (*s.Argumentos ? std::string(" ") + s.Argumentos : std::string());
    // Pads the name to 26 columns, or to two more than its length when that is greater, so that it
    // never touches the summary. "leiautes" gets 18 spaces; "verificar ARQUIVO|PASTA...", with 26
    // characters, grows to 28.
    nome.resize(std::max<std::size_t>(nome.size() + 2, 26), ' ');
    t += "  " + nome + s.Resumo + "\n";
  }
  t += "\nOpções:\n"
       "  --pasta PASTA             A pasta do Tarvo.ini, do Tarvo.key e das tabelas que substituem as\n"
       "                            embutidas (por padrão, a do programa).\n"
       "  --json                    O resultado em JSON na saída padrão.\n"
       "  --ambiente AMBIENTE       leiautes: producao ou homologacao (por padrão, o configurado).\n"
       "  --data AAAA-MM-DD         leiautes: o dia (por padrão, hoje).\n"
       "  --saida PASTA             imprimir, assinar, enviar: a pasta do que é gravado (por padrão, a atual).\n"
       "  --importar ARQUIVO        certificados: o PKCS#12 a importar no repositório.\n"
       "  -h, --help                Esta ajuda.\n"
       "\nCódigos de saída: 0 feito, 1 o documento ou a resposta disse não, 2 uso ou configuração.\n";
  return t;
}

}  // namespace

bool EhLinhaDeComando(int argc, char* argv[]) {
  // Only the first argument is looked at, and no Qt object exists yet, so the subcommand or the
  // help word must come before any option.
  if (argc < 2) return false;
  const std::string primeiro = argv[1];
  return primeiro == "--help" || primeiro == "-h" || primeiro == "ajuda" || Procurar(primeiro) != nullptr;
}

int ExecutarLinhaDeComando(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("tarvo");
  QCommandLineParser p;
  p.addHelpOption();
  p.addOptions({{"pasta", "", "PASTA"},
                {"json", ""},
                {"ambiente", "", "AMBIENTE"},
                {"data", "", "DATA"},
                {"saida", "", "PASTA"},
                {"importar", "", "ARQUIVO"}});
  // parse() only reports the error, where process() would print its own message and end the
  // program with its own code.
  if (!p.parse(QCoreApplication::arguments())) {
    Erro(DeQString(p.errorText()));
    return kUso;
  }
  const QStringList posicionais = p.positionalArguments();
  const TSubcomando* s = posicionais.isEmpty() ? nullptr : Procurar(DeQString(posicionais.front()));
  if (p.isSet("help") || !s) {
    // Help that was asked for goes to stdout with code 0. The same text, when no subcommand was
    // recognised, goes to stderr with code 2, so that it cannot pass for a result.
    std::fputs(Ajuda().c_str(), s || p.isSet("help") ? stdout : stderr);
    return s || p.isSet("help") ? kFeito : kUso;
  }
  // Made absolute, or the program's own folder when not given. cleanPath takes off a trailing
  // slash, so that "dados" and "dados/" give the same folder with one slash at its end. It must be
  // set before ArquivoIni() is asked for below.
  const QString pasta = p.isSet("pasta") ? QFileInfo(p.value("pasta")).absoluteFilePath()
                                         : QCoreApplication::applicationDirPath();
  DefinirPastaPrograma(DeQString(QDir::cleanPath(pasta) + "/"));
  // The tables that replace the embedded ones are looked for beside the settings.
  if (p.isSet("pasta")) DefinirPastaDoPrograma(DeQString(QDir::cleanPath(pasta) + "/"));
  // Tested for all subcommands before they run, so that a wrong --pasta is told as such.
  if (!QFileInfo::exists(ParaQString(ArquivoIni()))) {
    Erro("as configurações não existem: " + ArquivoIni());
    return kUso;
  }
  // The last net: what no subcommand turned into a refusal, such as a module whose set-up raises,
  // ends here as a fault of use or configuration.
  try {
    return s->Executar(p);
  } catch (const std::exception& e) {
    Erro(e.what());
    return kUso;
  }
}

}  // namespace tarvo
