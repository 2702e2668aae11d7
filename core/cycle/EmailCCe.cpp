/*
 * Mails a registered correction letter as an XML attachment, with a PDF when asked for or in
 * silent mode. One guarded block reads the letter, settles the recipients, writes the files into a
 * temporary folder and fills the message; a second one sends it. The folder object is declared
 * outside both, since the attachments must exist until sending ends. In silent mode the recipients
 * come from the note's history and its own address, and a failure while preparing is only logged.
 */
#include "core/cycle/EmailCCe.h"

#include <stdlib.h>

#include <QSqlQuery>
#include <QVariant>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/Cancelamento.h"
#include "core/documents/ImpressaoCCe.h"
#include "core/mail/Email.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// One letter joined with its note: address and key come from NOTA, the XML from NOTACCE.
struct TCartaEmail {
  std::int64_t NotaId = 0;
  int Sequencia = 0;
  std::string Email, Chave, Xml;
};

// Accepts digits only, after trimming: "12" passes, while "-5", "1.0" and blank text give no
// number.
std::optional<std::int64_t> Numero(const std::string& texto) {
  const std::string t = Trim(texto);
  if (t.empty() || OnlyNumbers(t) != t) return std::nullopt;
  return TryStrToInt64(t);
}

// Gives nothing when either text is not a number, when there is no connection object or when no
// row matches; the sender then ends quietly. A database error raises instead.
std::optional<TCartaEmail> LerCarta(const std::string& sequencia, const std::string& notaId) {
  const auto seq = Numero(sequencia);
  const auto id = Numero(notaId);
  if (!seq || !id || !DmConnect) return std::nullopt;
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT N.ID, N.EMAIL, N.CHNFE, C.CCE_XML FROM NOTACCE C JOIN NOTA N ON N.ID = C.NOTA_ID "
                    "WHERE C.CCE_SEQUENCIA = :SEQ AND C.NOTA_ID = :ID");
  q.bindValue(":SEQ", QVariant::fromValue<qlonglong>(*seq));
  q.bindValue(":ID", QVariant::fromValue<qlonglong>(*id));
  ExecutarOuErro(q);
  if (!q.next()) return std::nullopt;
  TCartaEmail c;
  c.NotaId = q.value(0).toLongLong();
  c.Sequencia = static_cast<int>(*seq);
  c.Email = Trim(DeQString(q.value(1).toString()));
  c.Chave = Trim(DeQString(q.value(2).toString()));
  c.Xml = DeQString(q.value(3).toString());
  return c;
}

// A folder of this call only, readable by the user alone: the letter's files are named by the
// key, and a shared temporary folder would let another user put something in their place.
class TPastaDaCarta {
public:
  TPastaDaCarta() {
    // mkdtemp replaces the six X characters inside this string, so it needs a writable buffer, and
    // the finished name is read back from it. It creates the folder with access for its owner
    // only.
    std::string modelo = PastaTemp() + "Tarvo_CCe_XXXXXX";
    if (::mkdtemp(modelo.data()) == nullptr) throw EZUReException("Erro ao criar a pasta temporária da carta de correção");
    FCaminho = modelo + "/";
  }
  ~TPastaDaCarta() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(FCaminho, ec);
  }
  TPastaDaCarta(const TPastaDaCarta&) = delete;
  TPastaDaCarta& operator=(const TPastaDaCarta&) = delete;
  const std::string& Caminho() const { return FCaminho; }

private:
  std::string FCaminho;
};

}  // namespace

std::string AssuntoCCe() { return Trim(Email.AssuntoCCe).empty() ? "Carta de Correção" : Email.AssuntoCCe; }

// Fills AStrLstPara in silent mode and otherwise leaves it empty, which makes the sender fall back
// on the caller's address. Logged addresses come first, then the note's own if it is not among
// them: with "a@x" and "b@x" logged and "B@x" on the note, the list is "a@x;b@x".
void TEmailCCe::PrcSilentMode() {
  AStrLstPara.clear();
  if (!BlnSilentMode) return;
  const auto id = Numero(AStrNota_ID);
  if (!id || !DmConnect) return;
  std::vector<std::string> enderecos;
  {
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.setForwardOnly(true);
    // Grouping gives each address once, and the lowest SEQ of its group keeps the order in which
    // the addresses were first used.
    PrepararOuErro(q, "SELECT COMPLEMENTO FROM NOTALOG WHERE NOTA_ID = :ID AND STSCOD = 55 AND COMPLEMENTO IS NOT NULL "
                      "GROUP BY COMPLEMENTO ORDER BY MIN(SEQ)");
    q.bindValue(":ID", QVariant::fromValue<qlonglong>(*id));
    ExecutarOuErro(q);
    while (q.next()) {
      const std::string e = Trim(DeQString(q.value(0).toString()));
      if (!e.empty()) enderecos.push_back(e);
    }
  }
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT EMAIL FROM NOTA WHERE ID = :ID");
  q.bindValue(":ID", QVariant::fromValue<qlonglong>(*id));
  ExecutarOuErro(q);
  const std::string daNota = q.next() ? Trim(DeQString(q.value(0).toString())) : std::string();
  for (const std::string& e : enderecos) AStrLstPara += (AStrLstPara.empty() ? "" : ";") + e;
  // An empty address on the note counts as present, so no stray separator is added for it.
  bool presente = daNota.empty();
  for (const std::string& e : enderecos) presente |= SameText(e, daNota);
  if (!presente) AStrLstPara += (AStrLstPara.empty() ? "" : ";") + daNota;
}

void TEmailCCe::PrcEnviaEmailCCe(const std::string& mensagem, const std::string& para, TDateTime momento,
                                 const std::string& cc, const std::string& assunto) {
  GravarLog(1, "PrcEnviaEmailCCe -> Nota: " + AStrNota_ID + " Seq: " + AStrSeq);
  // Stays empty until the key has passed its check, so the early returns create no folder.
  std::optional<TPastaDaCarta> pasta;
  correio::TEmail mail;
  try {
    const std::optional<TCartaEmail> carta = LerCarta(AStrSeq, AStrNota_ID);
    if (!carta) return;
    PrcSilentMode();
    // The list built in silent mode takes precedence; the caller's address serves only when that
    // list is blank.
    const std::string destinatarios = Trim(AStrLstPara).empty() ? para : AStrLstPara;
    // Without a recipient or a configured mail user the call ends with no error and no message.
    if (Trim(destinatarios).empty() || Trim(Email.User).empty()) return;
    // The key names the files: only a key of the layout does.
    if (!ChaveDeAcessoValida(carta->Chave)) throw EZUReException("Chave de acesso inválida \r" + carta->Chave);
    pasta.emplace();
    const std::string xml = pasta->Caminho() + carta->Chave + "CCe.xml";
    const std::string pdf = pasta->Caminho() + carta->Chave + "CCe.pdf";
    {
      // The event as registered, byte for byte after its byte-order mark: its signature must
      // still verify.
      std::ofstream arquivo(xml, std::ios::binary);
      arquivo << "\xEF\xBB\xBF" << carta->Xml;
      // Flushing brings a write error, such as a full disk, to light here, before an incomplete
      // XML could be attached. The block's end then closes the file.
      if (!arquivo.flush()) throw EZUReException("Erro ao gravar o arquivo " + xml);
    }
    const bool comPDF = EnviaPDF || BlnSilentMode;
    if (comPDF) ImprimirCCe(static_cast<int>(carta->NotaId), carta->Sequencia, pdf, momento, false);

    mail.De = Email.User;
    mail.Usuario = Email.User;
    mail.NomeDe = Emitente.xFant;
    mail.Para = destinatarios;
    mail.Cc = cc;
    mail.Assunto = assunto;
    mail.Senha = Email.Pass;
    mail.ServidorSMTP = Email.Host;
    // A port that is blank or not a number leaves the mail object's own default in place.
    if (const auto porta = TryStrToInt(Trim(Email.Port))) mail.Porta = *porta;
    mail.TipoMenssagem = correio::TTipoMenssagem::tmText;
    mail.Menssagem = {mensagem};
    mail.Conexao_Segura = Email.SSL;
    mail.SSLVersao = Email.SSLVersao;
    mail.TSL = Email.TSL;
    mail.SemTLS = Email.SemTLS;
    mail.ArquivoCA = Email.ArquivoCA;
    mail.Anexar_Arquivo.push_back(xml);
    // If printing left no PDF, the message goes out with the XML alone.
    if (comPDF && fs::exists(pdf)) mail.Anexar_Arquivo.push_back(pdf);
  } catch (const std::exception& e) {
    GravarLog(2, std::string("PrcEnviaEmailCCe -> ") + e.what());
    if (!BlnSilentMode) throw EZUReException(std::string("Erro ao enviar o e-mail\r\r") + e.what());
    return;
  }
  // An exception while sending is logged and shown but not raised again, so the caller cannot tell
  // it from success. Preparation errors outside silent mode do reach the caller.
  try {
    const bool enviado = mail.Enviar(true);
    GravarLog(3, std::string("PrcEnviaEmailCCe -> ") + (enviado ? "enviado para " + mail.Para : "não enviado"));
    if (!BlnSilentMode)
      MostrarMensagem(enviado ? "E-mail enviado com sucesso" : "Ocorreu algum erro no envio\r Tente Novamente ...",
                      "ATENÇÃO", TIconeMensagem::imInformacao);
  } catch (const std::exception& e) {
    GravarLog(2, std::string("PrcEnviaEmailCCe -> ") + e.what());
    MostrarMensagem(std::string("Erro ao distribuir email: \r") + e.what(), "Erro", TIconeMensagem::imErro);
  }
}

}  // namespace tarvo
