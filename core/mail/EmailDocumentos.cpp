/*
 * Mails NF-e, CT-e and NFS-e documents stored in the database, each message leaving through an
 * account chosen by a rotation kept in EMITENTE_EMAIL. ProximaContaEmail puts the chosen account
 * into the global Email, and the mail client is then built from it. SendEmail and SendEmailCTe
 * open the note, load its XML and let EnviarERegistrar send it and record the outcome on the open
 * row. SendEmailNFSe stamps the sending time on the note or counts the failure, and
 * EnviarEmailsPendentesNFSe uses that count to pass over notes that reached the limit of tries.
 */
#include "core/mail/EmailDocumentos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/ErroEmail.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMNFSe.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/mail/SendEmailWithZURe.h"
#include "core/nfse/RotinasNFSe.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"

namespace tarvo {

namespace fs = std::filesystem;

// ------------------------------------------------------------------ account rotation

namespace {

// One row of EMITENTE_EMAIL. Senha holds the stored form until AbrirSenha replaces it with the
// clear text.
struct TContaEmail {
  int Seq = 0;
  std::string EmUso;
  int Enviados = 0, Maximo = 0;
  std::string Exibicao, Smtp, Porta, Usuario, Senha, SSL;
  int SSLVersao = 0;
};

// Reads the issuer's accounts that are not disabled; a null, empty or 'N' DESATIVADO counts as
// active. The order by SEQ is the order of the rotation, which GirarContas depends on.
std::vector<TContaEmail> LerContas(TConexao& c) {
  QSqlQuery q(c.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q,
                 "SELECT SEQ, EMUSO, ENVIDADOS, MAXIMO, EXIBICAO, SMTP, PORTA, USUARIO, SENHA, SSL, SSLVERSAO "
                 "FROM EMITENTE_EMAIL WHERE CNPJ = :CNPJ AND "
                 "(DESATIVADO IS NULL OR DESATIVADO = '' OR DESATIVADO = 'N') ORDER BY SEQ");
  q.bindValue(":CNPJ", ParaQString(Emitente.CNPJCPF));
  ExecutarOuErro(q);
  std::vector<TContaEmail> contas;
  while (q.next()) {
    TContaEmail t;
    t.Seq = q.value(0).toInt();
    // Trimmed because GirarContas compares it with exactly "S".
    t.EmUso = Trim(DeQString(q.value(1).toString()));
    t.Enviados = q.value(2).toInt();
    t.Maximo = q.value(3).toInt();
    t.Exibicao = DeQString(q.value(4).toString());
    t.Smtp = Trim(DeQString(q.value(5).toString()));
    // A null port stays an empty text; converting it directly would give "0".
    t.Porta = q.value(6).isNull() ? std::string() : std::to_string(q.value(6).toInt());
    t.Usuario = Trim(DeQString(q.value(7).toString()));
    t.Senha = DeQString(q.value(8).toString());
    t.SSL = Trim(DeQString(q.value(9).toString()));
    t.SSLVersao = q.value(10).toInt();
    contas.push_back(std::move(t));
  }
  return contas;
}

// Writes the flag and the counter to the row and then to the copy in memory, since GirarContas
// goes on reading Enviados from that copy after the call. Runs inside the caller's transaction.
void MarcarConta(TConexao& c, TContaEmail& conta, const char* emUso, int enviados) {
  QSqlQuery q(c.Banco());
  PrepararOuErro(q, "UPDATE EMITENTE_EMAIL SET EMUSO = :EMUSO, ENVIDADOS = :ENVIDADOS WHERE CNPJ = :CNPJ AND SEQ = :SEQ");
  q.bindValue(":EMUSO", QString(emUso));
  q.bindValue(":ENVIDADOS", enviados);
  q.bindValue(":CNPJ", ParaQString(Emitente.CNPJCPF));
  q.bindValue(":SEQ", conta.Seq);
  ExecutarOuErro(q);
  conta.EmUso = emUso;
  conta.Enviados = enviados;
}

// The chosen account's password in clear. One stored before passwords were bound to their
// account is rewritten bound to it, in the rotation's transaction.
void AbrirSenha(TConexao& c, TContaEmail& conta) {
  std::string clara;
  // The call gives back the bound form of the password and puts the clear text in clara. The name
  // it is bound to is made of the issuer's CNPJ and the account's SEQ. When the bound form equals
  // the stored one, nothing is written.
  const std::string vinculada =
      SenhaContaEmailVinculada(NomeSenhaContaEmail(Emitente.CNPJCPF, conta.Seq), conta.Senha, &clara);
  if (vinculada != conta.Senha) {
    QSqlQuery q(c.Banco());
    PrepararOuErro(q, "UPDATE EMITENTE_EMAIL SET SENHA = :SENHA WHERE CNPJ = :CNPJ AND SEQ = :SEQ");
    q.bindValue(":SENHA", ParaQString(vinculada));
    q.bindValue(":CNPJ", ParaQString(Emitente.CNPJCPF));
    q.bindValue(":SEQ", conta.Seq);
    ExecutarOuErro(q);
  }
  // Done last, because the stored form is needed for the comparison above and only the bound form
  // may go to the table.
  conta.Senha = clara;
}

// Picks the account for one message and counts that message at once, before it is sent. With
// account 1 at Maximo 3, three calls raise its Enviados to 3; on the fourth, 3 > 3 is false, so
// account 1 goes back to "N" and 0 and account 2 becomes "S" with 1. Returns nothing when the
// issuer has no active account.
std::optional<TContaEmail> GirarContas(TConexao& c) {
  std::vector<TContaEmail> contas = LerContas(c);
  if (contas.empty()) return std::nullopt;
  // A disabled account is not in the list even if its row is still flagged, so the rotation then
  // starts again at the first active one. If several are flagged, the lowest SEQ is taken.
  auto atual = std::find_if(contas.begin(), contas.end(), [](const TContaEmail& t) { return t.EmUso == "S"; });
  if (atual == contas.end()) {
    atual = contas.begin();
    MarcarConta(c, *atual, "S", 0);
  }
  if (atual->Maximo > atual->Enviados) {
    MarcarConta(c, *atual, "S", atual->Enviados + 1);
    AbrirSenha(c, *atual);
    return *atual;
  }
  // The SEQ is kept because assigning the new list to contas invalidates the iterator atual.
  const int seqAntiga = atual->Seq;
  MarcarConta(c, *atual, "N", 0);
  contas = LerContas(c);
  auto antiga = std::find_if(contas.begin(), contas.end(), [&](const TContaEmail& t) { return t.Seq == seqAntiga; });
  // After the last account comes the first again. With a single account the next one is itself:
  // its row was just reset to 0 and now starts again at 1.
  auto proxima = (antiga == contas.end() || std::next(antiga) == contas.end()) ? contas.begin() : std::next(antiga);
  // Starts at 1 because the message about to be sent already counts against this account.
  MarcarConta(c, *proxima, "S", 1);
  AbrirSenha(c, *proxima);
  return *proxima;
}

}  // namespace

// Leaves the result in the global Email instead of returning it, so it has to run before a mail
// client is built from that record.
void ProximaContaEmail() {
  if (!DmConnect) throw EZUReException("ERRO AO RECUPERAR EMAIL DA LISTA: Conexão com o banco de dados não criada");
  TConexao& principal = DmConnect->dbxConexao;
  // The caller's open work is not ours to commit: the rotation then runs on an attachment of
  // its own.
  std::unique_ptr<TConexao> propria;
  TConexao* c = &principal;
  std::optional<TContaEmail> conta;
  try {
    if (principal.EmTransacao()) {
      // Opened on the same database with the same login. The rotation commits here, so the counted
      // message stays counted even if the caller later rolls back its own work.
      propria = std::make_unique<TConexao>("ProximaContaEmail");
      propria->DataBase = principal.DataBase;
      propria->UserName = principal.UserName;
      propria->Password = principal.Password;
      propria->Abrir();
      c = propria.get();
    }
    // Reading the accounts, moving the flag and rewriting an old password form one transaction, so
    // a failure halfway does not leave the issuer with no account in use.
    c->IniciarTransacao();
    conta = GirarContas(*c);
    c->Commit();
  } catch (const std::exception& e) {
    try {
      c->Rollback();
    } catch (...) {
    }
    throw EZUReException(std::string("ERRO AO RECUPERAR EMAIL DA LISTA: ") + e.what());
  }
  // With no active account, Email keeps the settings it had before the call.
  if (!conta) return;
  Email.EmailExibicao = conta->Exibicao;
  Email.Host = conta->Smtp;
  Email.Port = conta->Porta;
  Email.User = conta->Usuario;
  Email.Pass = conta->Senha;
  Email.SSL = conta->SSL == "S";
  Email.SSLVersao = conta->SSLVersao;
}

// ------------------------------------------------------------------------ NF-e mail

namespace {

// Formats 14 characters by position: "12345678000195" gives "12.345.678/0001-95". For a shorter
// text the missing groups come out empty and the separators remain; the test on ini keeps substr
// from raising when the start lies past the end.
std::string CnpjFormatado(const std::string& c) {
  auto parte = [&](std::size_t ini, std::size_t n) { return ini < c.size() ? c.substr(ini, n) : std::string(); };
  return parte(0, 2) + "." + parte(2, 3) + "." + parte(5, 3) + "/" + parte(8, 4) + "-" + parte(12, 2);
}

// Closes the note when the scope ends, by return or by exception. It is created only after
// Nota_Open succeeded; the branch for a failed opening closes the note by itself.
struct TNotaFechada {
  ~TNotaFechada() { Nota_Close(); }
};

// Records the outcome of a send on the open row, at the server's time when it can be read.
bool RegistrarEnvio(const TDadosDocumento& doc, int status, const std::string& texto, int modelo) {
  // The local clock is the starting value, so the outcome is still recorded when the server's time
  // cannot be read.
  TDateTime momento = Now();
  try {
    momento = DataHoraServidor();
  } catch (...) {
  }
  return Nota_Gravar(doc, status, texto, modelo, NoRelogioDoEstado(momento));
}

// The message leaves through the next sending account's mail client.
void EnviarPelaProximaConta(const std::function<void(const std::shared_ptr<TZUReMailSmtp>&)>& enviar) {
  // Must come first: it fills Email, from which the next line makes the client. Each call moves
  // the count of the rotation by one message.
  ProximaContaEmail();
  auto envio = TSendEmailWithZURe::New(Email);
  enviar(envio->GetZUReMail());
}

// Sends through the next sending account: 55 with the addresses once the server took the
// message; a refusal records 51 with the reason and is raised. The client raises every refusal
// of the server, so a failure is never taken for a send.
void EnviarERegistrar(const TDadosDocumento& doc, int modelo, const std::string& enderecos, const std::string& rotina,
                      const std::function<void(const std::shared_ptr<TZUReMailSmtp>&)>& enviar) {
  // The choice of the account is inside the try as well, so a failure there is recorded as 51 just
  // like a refusal by the server.
  try {
    EnviarPelaProximaConta(enviar);
  } catch (const std::exception& e) {
    const std::string mensagem = std::string("Erro ao distribuir email: ") + e.what();
    GravarLog(2, rotina + " -> " + mensagem);
    // The record takes the text cut to 200, while the log line above keeps it whole.
    RegistrarEnvio(doc, 51, Utf8Substr(mensagem, 0, 200), modelo);
    // Raised with the plain reason; the prefix is only for the log and the record.
    throw EZUReException(e.what());
  }
  // Placed after the try, so an error while recording the success is not recorded as a failed
  // send.
  RegistrarEnvio(doc, 55, enderecos, modelo);
}

}  // namespace

// Checks the note, loads its archived XML into the shared component and composes the message from
// the loaded fields. A note without a protocol raises, while an empty address returns quietly and
// records nothing. comDanfe governs the PDF and the search for boletos alike; the XML is attached
// in either case.
void SendEmail(const std::string& chave, const std::string& enderecos, bool comDanfe) {
  GravarLog(1, "SendEmail -> " + chave + " Para: " + enderecos);
  if (!Nota_Open(chave)) {
    Nota_Close();
    throw EZUReException("Erro Fatal !");
  }
  TNotaFechada fechar;
  TRowSet& nota = DmDao->cdsNota;
  if (Trim(nota.FieldByName("NPROT").AsString()).empty()) throw EZUReException("NFe não autorizada pela Sefaz !");
  if (Trim(enderecos).empty()) return;

  const std::string xml = nota.FieldByName("FILE_XML").AsString();
  const std::string cancelamento = nota.FieldByName("FILE_CAN").AsString();
  const bool cancelada = !Trim(nota.FieldByName("NPROTCAN").AsString()).empty();
  const std::string nomeXml = OnlyAlphaNum(nota.FieldByName("CHNFE").AsString()) + ".xml";
  TDadosDocumento doc;
  nfe::TRAVuZEv& componente = dmNfe->RAVuZEv();
  try {
    // Emptied first so that Items(0) below is this note and not one left by an earlier operation.
    componente.NotasFiscais().Clear();
    if (!componente.NotasFiscais().LoadFromString(xml, false)) throw EZUReException("nota vazia");
    doc = DocumentoDaNFe(*componente.NotasFiscais().Items(0));
    CarregarCancelamentoNFe(cancelamento, componente, dmNfe->ZUReDANFE);
  } catch (const std::exception& e) {
    // The log keeps the actual reason; the caller gets a general message.
    GravarLog(2, std::string("SendEmail -> ") + e.what());
    throw EZUReException("Erro ao carregar o arquivo para envio do email");
  }
  // A reference into the shared component, also used while the message is composed, so the note
  // must stay loaded until the send is over.
  const nfe::TNFe& nfe = componente.NotasFiscais().Items(0)->NFe();
  const int modelo = nfe.Ide.modelo;
  const std::string pastaPDF = PastaPDF(Geral.PathAplicativo, "danfe", nfe.Emit.CNPJCPF, nfe.Ide.dEmi);
  dmNfe->ZUReDANFE.PathPDF = pastaPDF;

  // The lambda captures by reference, which holds because EnviarERegistrar calls it before
  // returning and does not keep it.
  EnviarERegistrar(doc, modelo, enderecos, "SendEmail", [&](const std::shared_ptr<TZUReMailSmtp>& mail) {
    mail->Clear();
    mail->AddAddress(enderecos);
    mail->ClearAttachments();
    // The recipient receives the document as it is archived (the registered cancellation for a
    // cancelled note), byte for byte: its signature must still verify.
    mail->AddAttachment(Trim(cancelamento).empty() ? xml : cancelamento, nomeXml);
    bool boletos = false;
    if (comDanfe) {
      // The PDF is attached only if it already exists in the folder; it is not produced here. The
      // name is made of the digits of the document's ID followed by "-nfe.pdf".
      const std::string pdf = pastaPDF + "/" + OnlyNumbers(nfe.infNFe.ID) + "-nfe.pdf";
      if (fs::is_regular_file(pdf)) mail->AddAttachmentFile(pdf);
      const std::string pastaBoletos = Trim(CaminhoLocal(Geral.PathBoletos));
      // An empty setting or a bare root counts as having no boletos folder, which avoids a search
      // from the root of the disk.
      if (!pastaBoletos.empty() && pastaBoletos != "/") {
        std::vector<std::string> arquivos;
        // The files are looked for by year and number: note 1234 issued in 2024 is searched in the
        // folder 2024 as "000001234*.pdf". What is found also changes the wording of the subject
        // and the body.
        BuscarArquivos(arquivos, IncluirBarra(pastaBoletos) + FormatDateTime("yyyy", nfe.Ide.dEmi) + "/",
                       IntToStrZero(nfe.Ide.nNF, 9) + "*.pdf", true, false);
        for (const auto& a : arquivos) mail->AddAttachmentFile(a);
        boletos = !arquivos.empty();
      }
    }
    const std::string numero = std::to_string(nfe.Ide.nNF);
    mail->SetSubject("Nota Fiscal Eletrônica " + std::string(boletos ? "e BOLETO " : "") + numero +
                     " Série: " + std::to_string(nfe.Ide.serie) + " - " + nfe.Emit.xNome +
                     (cancelada ? " - CANCELADA" : ""));
    // The ID carries the prefix "NFe" before the 44 digits of the access key, so the text starts
    // at position 3. The size test gives an empty text for an ID too short to hold a key.
    std::vector<std::string> corpo = {
        "Esta mensagem refere-se à Nota Fiscal Eletrônica " + std::string(boletos ? "e BOLETO" : "") + " número " + numero,
        "emitida no dia " + FormatDateTime("dd/mm/yyyy", nfe.Ide.dEmi) + ", por: " + nfe.Emit.xNome,
        "CNPJ: " + CnpjFormatado(nfe.Emit.CNPJCPF),
        "Número de identificação: " + (nfe.infNFe.ID.size() > 3 ? nfe.infNFe.ID.substr(3, 44) : std::string())};
    if (cancelada) {
      corpo.insert(corpo.end(), {" ", "Esta nota fiscal encontra-se CANCELADA.",
                                 "Caso existam boletos bancários favor desconsidera-los."});
    }
    corpo.push_back(" ");
    if (Email.EnviarDanfe && boletos) corpo.push_back("Em anexo segue DANFE e BOLETO para impressão.");
    else if (boletos) corpo.push_back("Em anexo segue BOLETO para impressão.");
    else if (Email.EnviarDanfe) corpo.push_back("Em anexo segue DANFE para impressão.");
    corpo.insert(corpo.end(),
                 {" ",
                  "Pedimos que atualize sempre seus dados de e-mail para que o recebimento seja concluído com sucesso, "
                  "evitando assim, atrasos e bloqueios indevidos em seu cadastro.",
                  " ", "* Este e-mail foi enviado automaticamente pelo programa Tarvo,", "  por favor, não responder."});
    mail->SetBody(corpo);
    mail->Send();
  });
  GravarLog(3, "SendEmail -> " + chave + " Para: " + enderecos);
}

// Follows the steps of SendEmail, but the DMCTe module composes the message and the model recorded
// is fixed at 57. The module is checked before the note is opened, so that error leaves nothing to
// close.
void SendEmailCTe(const std::string& chave, const std::string& enderecos, bool comDacte) {
  GravarLog(1, "SendEmailCTe -> " + chave + " Para: " + enderecos);
  if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
  if (!Nota_Open(chave)) {
    Nota_Close();
    throw EZUReException("Erro Fatal !");
  }
  TNotaFechada fechar;
  TRowSet& nota = DmDao->cdsNota;
  if (Trim(nota.FieldByName("NPROT").AsString()).empty()) throw EZUReException("CTe não autorizada pela Sefaz !");
  // Nothing sent is nothing to record.
  if (Trim(enderecos).empty()) return;

  const std::string xml = nota.FieldByName("FILE_XML").AsString();
  TDadosDocumento doc;
  try {
    DMCTe->CarregarCTe(xml);
    doc = *DMCTe->DocumentoCarregado();
  } catch (const std::exception& e) {
    GravarLog(2, std::string("SendEmailCTe -> ") + e.what());
    throw EZUReException("Erro ao carregar o arquivo para envio do email");
  }
  // The DACTE goes where its print keeps it, marked as its print marks it.
  TConfiguracaoDANFE& dacte = DMCTe->ZUReCTeDACTEFR;
  dacte.PathPDF = PastaPDF(Geral.PathAplicativo, "dancte", doc.EmitCNPJCPF, doc.dEmi);
  // Set on every call, because the setting belongs to the shared module and would otherwise keep
  // the value of the previous document. A filled NPROTCAN marks the CT-e as cancelled.
  dacte.NFeCancelada = !Trim(nota.FieldByName("NPROTCAN").AsString()).empty();
  dacte.Logo.clear();
  dacte.Sistema.clear();
  EnviarERegistrar(doc, 57, enderecos, "SendEmailCTe", [&](const std::shared_ptr<TZUReMailSmtp>& mail) {
    DMCTe->EnviarEmailCTe(mail, enderecos, xml, comDacte);
  });
  GravarLog(3, "SendEmailCTe -> " + chave + " Para: " + enderecos);
}

}  // namespace tarvo

// ------------------------------------------------------------------------ NFS-e mail

namespace tarvo {

namespace {

// The failed sends of the row, counted so that a mail that keeps failing is given up.
int ContarFalhaNFSe(std::int64_t notaId) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  // COALESCE makes a null counter start at 0, so the first failure gives 1. The new value is read
  // back through FalhasNFSe on the same connection, which sees the update before it is committed.
  PrepararOuErro(q, "UPDATE NOTA SET EMAIL_ENVIADO_QTD_ERROS = COALESCE(EMAIL_ENVIADO_QTD_ERROS, 0) + 1 WHERE ID = :ID");
  q.bindValue(":ID", static_cast<qlonglong>(notaId));
  ExecutarOuErro(q);
  return FalhasNFSe(notaId);
}

}  // namespace

// A null counter and a missing note both give 0, so neither looks like a note that was given up.
int FalhasNFSe(std::int64_t notaId) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT COALESCE(EMAIL_ENVIADO_QTD_ERROS, 0) FROM NOTA WHERE ID = :ID");
  q.bindValue(":ID", static_cast<qlonglong>(notaId));
  ExecutarOuErro(q);
  return q.next() ? q.value(0).toInt() : 0;
}

// Works in two stages that fail differently. While the note is being opened and its PDF made, an
// error is raised to the caller. Once sending has started, an error is logged, recorded as 51 and
// counted, and the function returns normally, so a normal return does not prove that the mail went
// out.
void SendEmailNFSe(int numeroRps, const std::string& enderecos, int serie) {
  GravarLog(1, "SendEmailNFSe -> RPS " + std::to_string(numeroRps) + " Para: " + enderecos);
  if (!DMNFSe) throw EZUReException("ERRO: Envio de NOta de Servico -> Módulo de dados DMNFSe não criado");
  // Empties the module's list of notes on each way out. It must come after the test of DMNFSe,
  // because the destructor uses the pointer.
  struct TListaLimpa {
    ~TListaLimpa() { DMNFSe->ZUReNFSeX().NotasFiscais().Clear(); }
  } limpar;
  std::string para, numero, xml, cancelamento, pdf;
  std::int64_t id = 0;
  try {
    ConfigurarNFSe();
    // A note that is not found ends the call without an error.
    if (!DMNFSe->AbrirNota(AmbienteNFSe(), numeroRps, serie)) return;
    TRowSet& nota = DMNFSe->cdsNota;
    id = nota.FieldByName("ID").AsInt64();
    xml = nota.FieldByName("FILE_XML").AsString();
    cancelamento = nota.FieldByName("FILE_CAN").AsString();
    numero = Trim(nota.FieldByName("NUMERO").AsString());
    // Addresses passed in win over the EMAIL of the row. EnviarEmailsPendentesNFSe passes an empty
    // text and depends on this fallback.
    para = Trim(enderecos).empty() ? Trim(nota.FieldByName("EMAIL").AsString()) : enderecos;
    // No address and nothing stored: nothing to send, nothing to record.
    if (Trim(para).empty() || Trim(xml).empty()) return;
    // The DANFSe is written where its print keeps it, marked cancelled for a cancelled note.
    try {
      GerarPDFNFSe(numeroRps, serie);
      pdf = DMNFSe->ZUReNFSeXDANFSeFR().ArquivoPDF();
      // The file is checked on disk because it is attached by path later.
      if (pdf.empty() || !fs::is_regular_file(pdf)) throw EZUReException("PDF não gerado");
    } catch (const std::exception& e) {
      throw EZUReException(std::string("Erro ao salvar salvar o PDF da NFS ") + e.what());
    }
  } catch (const std::exception& e) {
    throw EZUReException(std::string("ERRO: Envio de NOta de Servico -> ") + e.what());
  }

  // Pads the number to nine digits for the attachment names: "57" gives "000000057". atoi gives 0
  // for a text that does not start with a number.
  const std::string numero9 = IntToStrZero(std::atoi(numero.c_str()), 9);
  try {
    EnviarPelaProximaConta([&](const std::shared_ptr<TZUReMailSmtp>& mail) {
      mail->Clear();
      mail->AddAddress(para);
      mail->SetSubject("Nota de Serviço RPS " + numero);
      mail->SetBody({"Nota Fiscal de Serviço de RPS número " + numero, "",
                     "* E-Mail enviado automaticamente, não responda este e-mail"});
      mail->ClearAttachments();
      // The recipient receives the NFS-e as the city gave it, byte for byte.
      mail->AddAttachment(xml, "NFSe" + numero9 + ".XML");
      mail->AddAttachmentFile(pdf);
      // The cancellation goes as an extra attachment, so the NFS-e itself is sent for a cancelled
      // note too.
      if (!Trim(cancelamento).empty()) mail->AddAttachment(cancelamento, "NFSe_ProtCan" + numero9 + ".XML");
      mail->Send();
    });
    // Begun only after Send returned, so no transaction of this function is open during the
    // network traffic or the account rotation. The sending time and the log entry are committed
    // together.
    TTransacaoGlobal t;
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    PrepararOuErro(q, "UPDATE NOTA SET EMAIL_ENVIADO = :AGORA WHERE ID = :ID");
    q.bindValue(":AGORA", ParaQDateTime(Now()));
    q.bindValue(":ID", static_cast<qlonglong>(id));
    ExecutarOuErro(q);
    DMNFSe->GravaLog(para, 55, numeroRps);
    t.Commit();
  } catch (const std::exception& e) {
    const std::string mensagem = std::string("Erro ao distribuir e-mail: ") + e.what();
    GravarLog(2, "SendEmailNFSe -> " + mensagem);
    // Recording has its own try: if the database fails here too, that error goes to the log and
    // does not reach the caller.
    try {
      TTransacaoGlobal t;
      DMNFSe->GravaLog(mensagem, 51, numeroRps);
      const int falhas = ContarFalhaNFSe(id);
      t.Commit();
      // Compared for equality so that the notice is written once. With a limit of 3, failures 1
      // and 2 write nothing, the third writes the notice, and a fourth from a later resend does
      // not repeat it.
      if (falhas == Email.TentativasDistribuicao)
        GravarErroEmail("E-mail da NFS-e do RPS " + std::to_string(numeroRps) + " abandonado após " +
                        std::to_string(falhas) + " tentativas: " + e.what());
    } catch (const std::exception& e2) {
      GravarLog(2, std::string("SendEmailNFSe -> ") + e2.what());
    }
    // Leaves before the closing log line, which stands for a completed send.
    return;
  }
  GravarLog(3, "SendEmailNFSe -> RPS " + std::to_string(numeroRps) + " Para: " + para);
}

void EnviarEmailsPendentesNFSe() {
  if (!DMNFSe) return;
  TRowSet& e = DMNFSe->cdsEnviarEmails;
  e.Close();
  e.SetParametro("TPAMB", AmbienteNFSe());
  e.Open();
  // The pending notes are copied out and the dataset is closed before the first send, so the loop
  // does not depend on a cursor that sending or event handling could disturb.
  std::vector<std::pair<std::int64_t, int>> pendentes;
  for (e.First(); !e.Eof(); e.Next())
    pendentes.emplace_back(e.FieldByName("ID").AsInt64(), e.FieldByName("NFS_NUMERO_RPS").AsInteger());
  e.Close();
  for (const auto& [id, rps] : pendentes) {
    // A mail given up after its tries is not sent again every cycle.
    if (FalhasNFSe(id) >= Email.TentativasDistribuicao) continue;
    // Lets the interface respond between messages. Other handlers can run at this point, so the
    // loop relies only on its local list.
    QCoreApplication::processEvents();
    // The empty address selects the EMAIL of the row, and the series is always 1 here. A failed
    // send is recorded there and returns normally, so the loop goes on to the next note.
    SendEmailNFSe(rps, "", 1);
  }
}

}  // namespace tarvo
