// The program tarvo-servico: the processing cycle of the send window as a system service, without
// windows, over the same settings and database (see servico/tarvo-servico.service).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/startup/ServicoCiclo.h"
#include "dfe/component/Configuracoes.h"

using namespace tarvo;

// Turns the command line into a TOpcoesServico, sets the program's folder and hands control to
// ExecutarServico, whose result becomes the exit code. A bad argument or a missing settings file
// ends the run earlier with code 2 and a line on stderr, and a request for help ends it with 0.
// The options are checked first, then the folder is set, and after that the settings file is
// looked for.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("tarvo-servico");
  QCommandLineParser opcoes;
  opcoes.setApplicationDescription(
      "Executa o ciclo de envio (a pasta de entrada do ERP, assinatura, validação, envio, retorno e arquivo) "
      "sem janelas, como serviço do systemd (Type=notify).");
  opcoes.addHelpOption();
  const QCommandLineOption pasta("pasta", "A pasta do Tarvo.ini, do Tarvo.key e das tabelas que substituem as embutidas "
                                          "(por padrão, a do programa).", "PASTA");
  const QCommandLineOption usuario("usuario", "Com o envio por usuário, um login cuja subpasta de entrada o serviço "
                                              "processa (repetível).", "LOGIN");
  const QCommandLineOption limite("limite-ciclo", "Segundos após os quais um ciclo é tido como travado e o watchdog "
                                                  "deixa de ser alimentado (padrão 1800).", "SEGUNDOS", "1800");
  opcoes.addOptions({pasta, usuario, limite});
  // parse() just reports: unlike process(), it neither exits on an error nor answers --help by
  // itself. That lets a bad option give code 2 here, and it is why help is tested separately
  // below.
  if (!opcoes.parse(QCoreApplication::arguments())) {
    std::fprintf(stderr, "tarvo-servico: %s\n", qPrintable(opcoes.errorText()));
    return 2;
  }
  if (opcoes.isSet("help")) {
    std::fputs(qPrintable(opcoes.helpText()), stdout);
    return 0;
  }
  if (!opcoes.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "tarvo-servico: argumento inesperado: %s\n", qPrintable(opcoes.positionalArguments().front()));
    return 2;
  }
  TOpcoesServico servico;
  bool ok = false;
  // toInt() clears ok on text and on overflow, so abc and 3000000000 are refused by ok, while 0
  // converts well and is refused by the range test. Without the option, its default of 1800 takes
  // the same path.
  const int segundos = opcoes.value(limite).toInt(&ok);
  if (!ok || segundos <= 0) {
    std::fprintf(stderr, "tarvo-servico: --limite-ciclo pede um número de segundos positivo\n");
    return 2;
  }
  servico.LimiteCiclo = std::chrono::seconds(segundos);
  for (const QString& login : opcoes.values(usuario)) servico.Usuarios.push_back(DeQString(login));
  // A relative folder is resolved against the working directory; cleanPath then drops a trailing
  // slash, so dados and dados/ both end in a single one.
  const QString dir = opcoes.isSet(pasta) ? QFileInfo(opcoes.value(pasta)).absoluteFilePath()
                                          : QCoreApplication::applicationDirPath();
  DefinirPastaPrograma(DeQString(QDir::cleanPath(dir) + "/"));
  // The tables that replace the embedded ones are looked for beside the settings.
  if (opcoes.isSet(pasta)) DefinirPastaDoPrograma(DeQString(QDir::cleanPath(dir) + "/"));
  if (!QFileInfo::exists(ParaQString(ArquivoIni()))) {
    std::fprintf(stderr, "tarvo-servico: as configurações não existem: %s\n", ArquivoIni().c_str());
    return 2;
  }
  return ExecutarServico(servico);
}
