/*
 * Turns the properties of the mail component into MIME text for sending, and raw fetched messages
 * back into objects. Enviar builds the message with Mensagem, renders it once and gives it to
 * EnviarSmtp, choosing by failure category whether to retry, raise or return false. Receber takes
 * the raw texts from ReceberPop3, parses each through SetMessage and reports it to the callback.
 * Both directions get their connection settings from Servidor.
 */
#include "core/mail/Email.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "core/mail/ClienteEmail.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo::correio {

namespace {

// Reads in binary so that the attachment keeps its exact bytes. Enviar builds the message before
// connecting, so a missing file stops the send before the server is contacted.
std::string LerArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw EZUReException("Arquivo anexo não encontrado: " + caminho);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string NomeDoArquivo(const std::string& caminho) {
  // Both separators count: "C:\notas\a.pdf" and "/tmp/a.pdf" each give "a.pdf".
  const std::size_t barra = caminho.find_last_of("/\\");
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

}  // namespace

std::string TAnexo::Extensao() const {
  // Searches from the left, so "nota.2024.pdf" gives "2024.pdf".
  const std::size_t ponto = FileName.find('.');
  return ponto == std::string::npos ? FileName : FileName.substr(ponto + 1);
}

void TAnexo::SaveToFile(const std::string& arquivo) const {
  if (!Conteudo) throw EZUReException("não tem arquivo neste anexo!");
  std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
  out << *Conteudo;
  // Flushing before the test brings out errors of buffered writes, such as a full disk, while they
  // can still be raised.
  out.flush();
  if (!out) throw EZUReException("Erro ao gravar o anexo em " + arquivo);
}

// Expects a fresh object: attachments are appended to Anexos and earlier ones are not removed.
void TEmailMessagem::SetMessage(const std::string& bruto) {
  const TMimeLido m = LerMime(bruto);
  Assunto = m.Assunto;
  NomeDE = m.NomeDe;
  EmailDe = m.EmailDe;
  DataHora = m.DataHora;
  for (const auto& p : m.Partes) {
    if (p.Anexo) {
      auto a = std::make_unique<TAnexo>();
      a->FileName = p.NomeArquivo;
      a->Conteudo = p.Dados;
      Anexos.push_back(std::move(a));
    } else if (StartsStr("text/", p.TipoConteudo)) {
      // Each text part replaces the one before, so a message with a plain part followed by an HTML
      // part keeps the HTML lines.
      Corpo.clear();
      for (std::string l : Split(p.Dados, '\n')) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        Corpo.push_back(l);
      }
      // Text ending in a line break leaves one empty item after the split: "a\r\nb\r\n" ends as
      // the two lines "a" and "b".
      if (!Corpo.empty() && Corpo.back().empty()) Corpo.pop_back();
    }
  }
}

TMensagemMime TEmail::Mensagem(std::int64_t dataUnix) const {
  TMensagemMime m;
  m.De = Trim(De);
  m.NomeDe = NomeDe;
  m.Para = DividirEnderecos(Para);
  m.Cc = DividirEnderecos(Cc);
  m.ResponderPara = DividirEnderecos(ReplayTo);
  m.Assunto = Assunto;
  m.Corpo = Menssagem;
  m.Html = TipoMenssagem == TTipoMenssagem::tmHTML;
  m.Prioridade = Prioridade;
  m.DataUnix = dataUnix;
  for (const auto& linha : Anexar_Arquivo) {
    const std::string caminho = Trim(linha);
    // Blank lines in the attachment list are skipped; a path that cannot be opened raises.
    if (caminho.empty()) continue;
    m.Anexos.push_back({NomeDoArquivo(caminho), LerArquivo(caminho)});
  }
  return m;
}

TServidorEmail TEmail::Servidor(const std::string& host, int porta) const {
  TServidorEmail s;
  s.Host = host;
  s.Porta = porta;
  s.Usuario = Usuario;
  s.Senha = Senha;
  // SemTLS wins over TSL: with SemTLS set and TSL at 1 the connection goes without TLS.
  s.Seguranca = SemTLS ? TSegurancaEmail::seSemTLS
                : TSL == 1 ? TSegurancaEmail::seImplicita
                           : TSegurancaEmail::seStartTLS;
  s.ArquivoCA = ArquivoCA;
  return s;
}

bool TEmail::Enviar(bool silent) {
  const TMensagemMime m = Mensagem(static_cast<std::int64_t>(std::time(nullptr)));
  const std::string texto = MontarMime(m);
  // The envelope takes Para and then Cc; the reply address stays in the message and receives
  // nothing.
  std::vector<std::string> destinatarios = m.Para;
  destinatarios.insert(destinatarios.end(), m.Cc.begin(), m.Cc.end());

  TServidorEmail s = Servidor(ServidorSMTP, Porta);
  s.Autentica = Autentica;
  // No loop condition is needed, because each path returns, raises or starts the second and last
  // attempt. The same text is sent both times. silent matters only for feEnvio; the other
  // categories raise regardless.
  for (int tentativa = 1;; ++tentativa) {
    try {
      EnviarSmtp(s, m.De, destinatarios, texto);
      return true;
    } catch (const EEmailException& e) {
      switch (e.Falha()) {
        case TFalhaEmail::feConexao:
        case TFalhaEmail::feTLS:
        case TFalhaEmail::feCertificado:
          throw EZUReException(std::string("A Conexão com SMTP Falhou: \r\r") + e.what());
        case TFalhaEmail::feAutenticacao:
        case TFalhaEmail::feEndereco:
          throw;
        case TFalhaEmail::feEnvio:
          if (tentativa < 2) continue;
          if (!silent) throw;
          return false;
      }
    }
  }
}

std::vector<std::unique_ptr<TEmailMessagem>> TEmail::Receber() {
  const TServidorEmail s = Servidor(ServidorPOP3, PortaPOP3);
  std::vector<std::string> brutos;
  try {
    brutos = ReceberPop3(s, ApagarAposReceber);
  } catch (const EEmailException& e) {
    throw EZUReException(std::string("Erro ao conectar no servidor POP3: \r") + e.what());
  }
  std::vector<std::unique_ptr<TEmailMessagem>> lista;
  for (const auto& bruto : brutos) {
    auto m = std::make_unique<TEmailMessagem>();
    m->SetMessage(bruto);
    lista.push_back(std::move(m));
    // Called after the mailbox was downloaded, with the message already in lista, which owns it.
    if (onAfterReceiveMsg) onAfterReceiveMsg(*this, *lista.back());
  }
  return lista;
}

void TEmail::Substituir(const std::string& procurado, const std::string& substituto) {
  // An empty search text would match at every position and the loop below would never end.
  if (procurado.empty()) return;
  // The scan goes on after the replacement, so a replacement that holds the searched text is
  // not replaced again.
  for (std::string& linha : Menssagem) {
    // Replacing "ab" by "xab" in "ABab": the match at 0 gives "xabab" and i becomes 3, the match
    // at 3 gives "xabxab" and i becomes 6, which ends the scan.
    std::size_t i = 0;
    while (i + procurado.size() <= linha.size()) {
      if (SameText(std::string_view(linha).substr(i, procurado.size()), procurado)) {
        linha = linha.substr(0, i) + substituto + linha.substr(i + procurado.size());
        i += substituto.size();
      } else {
        ++i;
      }
    }
  }
}

}  // namespace tarvo::correio
