#include "core/persistence/RetornoERP.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/cycle/Log.h"
#include "core/cycle/RotinasComuns.h"
#include "core/mail/ErroEmail.h"
#include "core/persistence/DmDao.h"
#include "core/startup/Configuracao.h"
#include "core/startup/UserControl.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace fs = std::filesystem;

std::string LinhaArquivoRetorno(const TDadosRetorno& d) {
  std::string linha;
  linha += FormatarCampo(d.TPAMB, 1, true, ' ');
  linha += FormatarCampo(d.CNPJ_EMITENTE, 14, true, ' ');
  linha += FormatarCampo(d.SERIE, 3, true, ' ');
  linha += FormatarCampo(d.NUMERO, 9, false, '0');
  linha += FormatarCampo(d.CHNFE, 44, true, ' ');
  linha += FormatarCampo(d.Protocolo, 25, true, ' ');
  linha += FormatarCampo(d.CNPJ_DESTINATARIO, 14, true, ' ');
  linha += d.EMISSAO == 0 ? std::string(8, ' ') : FormatDateTime("ddmmyyyy", d.EMISSAO);
  linha += FormatarCampo(std::to_string(d.Status), 2, false, '0');
  return linha + "\r\n";
}

std::string NomeArquivoRetorno(const TDadosRetorno& d) {
  auto parte = [](const std::string& valor) {
    // Values from the database become part of a path: letters and digits only.
    const std::string t = Trim(valor);
    if (OnlyAlphaNum(t) != t) throw EZUReException("Valor inválido para nome do arquivo de retorno: \"" + t + "\"");
    return t;
  };
  return parte(d.TPAMB) + "_" + parte(d.CNPJ_EMITENTE) + "_" + parte(d.SERIE) + "_" + parte(d.NUMERO) + ".RET";
}

std::string PastaRetorno(int tpAmb) {
  std::string pasta = CaminhoLocal(tpAmb == 1 ? Emitente.ProducaoRetorno : Emitente.HomologacaoRetorno);
  if (Geral.Envio_por_usuario) pasta = Trim(IncluirBarra(pasta) + LoginComoPasta(LoginUsuarioAtivo()));
  return IncluirBarra(pasta);
}

namespace {

TDadosRetorno DadosDaNota(TRowSet& nota, int status) {
  TDadosRetorno d;
  d.TPAMB = nota.FieldByName("TPAMB").AsString();
  d.CNPJ_EMITENTE = nota.FieldByName("CNPJ_EMITENTE").AsString();
  d.SERIE = nota.FieldByName("SERIE").AsString();
  d.NUMERO = nota.FieldByName("NUMERO").AsString();
  d.CHNFE = nota.FieldByName("CHNFE").AsString();
  const std::string nprotcan = nota.FieldByName("NPROTCAN").AsString();
  d.Protocolo = nprotcan.empty() ? nota.FieldByName("NPROT").AsString() : nprotcan;
  d.CNPJ_DESTINATARIO = nota.FieldByName("CNPJ_DESTINATARIO").AsString();
  d.EMISSAO = nota.FieldByName("EMISSAO").AsDateTime();
  d.Status = nprotcan.empty() ? status : 35;
  return d;
}

// The line is written whole in place of the old one: the ERP never reads half a line.
void GravarArquivo(const std::string& arquivo, const std::string& conteudo) {
  GravarArquivoDuravel(arquivo, conteudo);
}

}  // namespace

void GerarArquivoRetorno(int status, TRetornoAnterior* anterior) {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  TRowSet& nota = DmDao->cdsNota;
  if (nota.FieldByName("CNPJ_EMITENTE").AsString() != Emitente.CNPJCPF) return;
  if (status >= 60 && status <= 69) return;
  const TDadosRetorno dados = DadosDaNota(nota, status);
  std::string pasta;
  try {
    pasta = PastaRetorno(nota.FieldByName("TPAMB").AsInteger());
  } catch (const std::exception& e) {
    throw EZUReException(std::string("Erro ao criar a pasta de retorno") + "\r" + e.what());
  }
  GravarLog(1, "Gerando arquivo retorno -> CHAVE: " + dados.CHNFE + " PASTA: " + pasta);
  std::error_code ec;
  if (!fs::is_directory(pasta, ec)) {
    fs::create_directories(pasta, ec);
    if (ec) throw EZUReException(std::string("Erro ao criar a pasta de retorno") + "\r" + ec.message());
  }
  std::string arquivo;
  try {
    arquivo = pasta + NomeArquivoRetorno(dados);
    GravarLog(2, "Escrevendo o arquivo -> " + arquivo);
    if (anterior && anterior->Arquivo.empty()) {
      anterior->Arquivo = arquivo;
      std::ifstream in(arquivo, std::ios::binary);
      anterior->Existia = static_cast<bool>(in);
      if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        anterior->Conteudo = ss.str();
      }
    }
    GravarArquivo(arquivo, LinhaArquivoRetorno(dados));
  } catch (const std::exception& e) {
    try {
      GravarErroEmail(e.what());
    } catch (...) {
    }
    throw EZUReException(std::string("Erro ao criar o arquivo de retorno") + "\r" + e.what());
  }
  GravarLog(3, "Retorno concluido");
}

void RestaurarArquivoRetorno(const TRetornoAnterior& anterior) {
  if (anterior.Arquivo.empty()) return;
  try {
    if (anterior.Existia) GravarArquivo(anterior.Arquivo, anterior.Conteudo);
    else ::unlink(anterior.Arquivo.c_str());
  } catch (...) {
  }
}

void Save_Log(int status, const std::string& texto, TDateTime momento, TRetornoAnterior* anterior) {
  RegistrarLogNota(status, texto, momento);
  GerarArquivoRetorno(status, anterior);
}

void RegistrarLogNota(int status, const std::string& texto, TDateTime momento) {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  TRowSet& nota = DmDao->cdsNota;
  TRowSet& log = DmDao->cdsNotaLog;
  GravarLog(1, "Save_Log | Registrando o LOG da nota fiscal [NOTALOG] -> CHAVE: " +
                   nota.FieldByName("CHNFE").AsString() + " STATUS: " + std::to_string(status));
  try {
    if (!log.Active()) log.Open();
    log.Append();
    log.FieldByName("NOTA_ID").SetAsInteger(nota.FieldByName("ID").AsInt64());
    log.FieldByName("STSCOD").SetAsInteger(status);
    if (momento > 0) log.FieldByName("LOG_DH").SetAsDateTime(momento);
    if (!texto.empty()) log.FieldByName("COMPLEMENTO").SetAsString(Utf8Substr(texto, 0, 200));
    log.Post();
  } catch (const std::exception& e) {
    if (log.State() == TEstadoRowSet::dsInsert) log.Cancel();
    throw EZUReException(std::string("Tabela NotaLog: Erro de Gravação") + "\r" + e.what());
  }
  GravarLog(3, "Log Registrado");
}

}  // namespace tarvo
