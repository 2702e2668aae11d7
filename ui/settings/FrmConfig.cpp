/*
 * Edits the program's INI file through a tabbed dialog in which each bound setting is one entry of
 * FChaves. The Criar* methods build the tabs and register section, key, type, default and control
 * through Ligar(); LerConfiguracao() then fills the controls and keeps what they read as the
 * baseline in Lido. GravarConfiguracao() first checks the changed entries and writes only if none
 * is refused, after which SalvarConfiguracoes() reloads the running modules. The static function
 * and string members let the program replace the outside services, and those used while the tabs
 * are built, such as the printer list and the query connection, must be set before the dialog is
 * constructed.
 */
#include "ui/settings/FrmConfig.h"

#include <unistd.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/LeiautesEmVigor.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMConsultas.h"
#include "core/datamodules/DMNFSe.h"
#include "core/datamodules/DmNfe.h"
#include "core/mail/Email.h"
#include "core/persistence/DmConnect.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/ConversaoNFSe.h"
#include "ui/settings/FrmCadEmailEmitente.h"
#include "ui/settings/FrmCertificados.h"
#include "ui/widgets/BuscaRapida.h"
#include "ui/widgets/EntradaTexto.h"
#include "ui/widgets/Mensagem.h"
#include "ui/widgets/SmartEdit.h"

namespace tarvo {

namespace {

// Bound as TTipo::Sigla, so the file holds the text and the order matters only for display. In
// kSSL and kTSL the position itself is stored.
const QStringList kUFs{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                       "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
// Position 0 is "Não" and 1 is "Sim". Some radio groups below list {"Sim", "Não"} instead, where 0
// means yes, so the two lists cannot be swapped without changing the meaning of saved files.
const QStringList kNaoSim{"Não", "Sim"};
// The position in this list and in the next one is what the INI file stores and what TestarEmail()
// passes to the mail object. Reordering the entries or inserting one in the middle would change
// the meaning of existing files.
const QStringList kSSL{"Versão do SSL v2", "Versão do SSL v2.3", "Versão do SSL v3", "Versão do SSL v1"};
const QStringList kTSL{"Não Usa TSL", "Usa TSL Implicito", "Uso TSL Requerido", "Usa TSL Explicito"};

// The default of the running program: the city as the NFS-e component selects it.
TfConfig::TCidadeNFSe CidadePeloComponente(int codigo) {
  TfConfig::TCidadeNFSe r;
  try {
    // The lookup uses a component of its own, so trying out a city in the dialog does not
    // reconfigure the one the running program works with.
    auto componente = TZUReDFe::Criar<nfse::TZUReNFSeX>();
    // g refers to the same settings object that the next line changes, so the provider, the
    // description and the routes read through it are those of the city just set.
    const nfse::TGeralConfNFSe& g = componente->Configuracoes().Geral();
    componente->Configuracoes().Geral().SetCodigoMunicipio(codigo);
    const auto p = g.Provedor();
    // The enum value indexes the table of member names, which gives the text form, such as
    // "proPadraoNacional", that AplicarRegraCidade() and MostrarLeiauteNacional() compare with.
    r.Provedor = std::string(nfse::NomesMembros(p)[static_cast<std::size_t>(p)]);
    r.Descricao = nfse::DescreverCidadeNFSe(g);
    r.DuasRotas = g.DuasRotas();
  } catch (const std::exception& e) {
    // A failed lookup is reported as a city without provider, with the reason in Aviso.
    // AplicarRegraCidade() shows that text, so the exception does not reach the form.
    r.Provedor = "proNenhum";
    r.Aviso = e.what();
  }
  return r;
}

// Gives an empty text when the NF-e module does not exist, when it has no expiry callback, or when
// the date is zero or negative. GravarConfiguracao() calls it, through VencimentoCertificado, when
// the label holds no date.
std::string VencimentoDoComponente() {
  if (!dmNfe || !dmNfe->CertDataVenc) return {};
  // This is the same format EscolherCertificado() puts in the label, so both sources store the
  // date in one form.
  const TDateTime venc = dmNfe->CertDataVenc();
  return venc > 0 ? FormatDateTime("dd/mm/yyyy \"As\" hh:nn:ss", venc) : std::string();
}

// The page is created as a child of the tab widget, which owns it from then on.
QWidget* NovaAba(QTabWidget* abas, const QString& titulo, const char* nome) {
  auto* w = new QWidget(abas);
  w->setObjectName(QString::fromLatin1(nome));
  abas->addTab(w, titulo);
  return w;
}

QFormLayout* Grupo(QBoxLayout* dentro, const QString& titulo, QWidget* pai) {
  auto* g = new QGroupBox(titulo, pai);
  // Installing the layout on the group box makes f->parentWidget() return that box. Texto(),
  // Marca(), Radio(), Lista() and Numero() rely on this to find the parent of the controls they
  // create.
  auto* f = new QFormLayout(g);
  f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  dentro->addWidget(g);
  return f;
}

// Creating a file in a directory takes write and search permission together, so testing W_OK alone
// would accept folders in which nothing can be created.
bool PastaGravavel(const std::string& pasta) {
  return ::access(pasta.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// Starts empty. While no checker is installed, DesbloquearSenhaBD() refuses every password, so the
// database password cannot be edited.
std::function<bool(const std::string&)> TfConfig::ConferirSenha;
// The default action after a save: it reads the file again and reconfigures the data modules that
// exist, skipping those not created. The DANFE type is copied before ConfigurarNFe() runs.
std::function<void()> TfConfig::Recarregar = [] {
  TConfiguracaoNFe carregada;
  CarregarConfiguracao(carregada);
  if (dmNfe) {
    dmNfe->ZUReDANFE.TipoDANFE = carregada.TipoDANFE;
    dmNfe->ConfigurarNFe();
  }
  if (DMCTe) ConfigurarCTe();
  if (DMNFSe) ConfigurarNFSe();
};
std::function<TfConfig::TCidadeNFSe(int)> TfConfig::CidadeNFSe = CidadePeloComponente;
std::function<std::string()> TfConfig::VencimentoCertificado = VencimentoDoComponente;
// When empty, CriarNFSe() takes the name of DmConnect's connection, if that module exists.
QString TfConfig::ConexaoConsultas;
std::string TfConfig::PastaCertificados;
// Called while the tabs are built, so the list is read anew for each dialog opened.
std::function<QStringList()> TfConfig::Impressoras = [] { return QPrinterInfo::availablePrinterNames(); };

// The search object must exist before the NFS-e tab is built, because CriarNFSe() fills it and
// gives the city field a plain pointer to it. The form keeps the ownership.
TfConfig::TfConfig(QWidget* parent) : TFormBase(parent), FBuscaMunicipio(std::make_unique<TBuscaRapida>()) {
  setObjectName(QStringLiteral("fConfig"));
  setWindowTitle(QStringLiteral("Configurações Gerais - Versão 1.04"));
  auto* l = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  l->addWidget(PageControl1);
  // The order of these calls is the order of the tabs and also of FChaves, hence the order in
  // which settings are loaded, checked and listed in a refusal. All of them must run before
  // LerConfiguracao(), which walks that list.
  CriarCertificado(NovaAba(PageControl1, QStringLiteral("Certificado"), "tsCertificado"));
  CriarGeral(NovaAba(PageControl1, QStringLiteral("Geral"), "tsGeral"));
  CriarWebService(NovaAba(PageControl1, QStringLiteral("WebService"), "tsWebService"));
  CriarEmitente(NovaAba(PageControl1, QStringLiteral("Emitente"), "tsEmitente"));
  CriarEmail(NovaAba(PageControl1, QStringLiteral("Email"), "tsEmail"));
  CriarCompactador(NovaAba(PageControl1, QStringLiteral("Compactador"), "tsCompactador"));
  CriarImpressoras(NovaAba(PageControl1, QStringLiteral("Impressoras"), "tsImpressoras"));
  CriarNFSe(NovaAba(PageControl1, QStringLiteral("NFS-e"), "tsNFSe"));
  btnSalvarConfig = new QPushButton(QStringLiteral("Salvar Configurações"), this);
  btnSalvarConfig->setObjectName(QStringLiteral("btnSalvarConfig"));
  l->addWidget(btnSalvarConfig, 0, Qt::AlignRight);
  connect(btnSalvarConfig, &QPushButton::clicked, this, [this] { SalvarConfiguracoes(); });

  PageControl1->setCurrentIndex(0);
  PageGeral->setCurrentIndex(0);
  // The database password starts locked and blank. The stored one is never shown, and the box
  // opens only through DesbloquearSenhaBD().
  EdSenhaBD->setEnabled(false);
  EdSenhaBD->clear();
  LerConfiguracao();
  resize(720, 560);
}

TfConfig::~TfConfig() = default;

// ------------------------------------------------------------------ bindings

void TfConfig::Ligar(const std::string& secao, const std::string& chave, TTipo tipo, QWidget* controle,
                     const std::string& faltando, const QString& rotulo) {
  // The label also names the field in refusal messages, so outer spaces and one final colon are
  // removed: "Preço:" is reported as "Preço".
  QString r = rotulo.trimmed();
  if (r.endsWith(QLatin1Char(':'))) r.chop(1);
  // The null is the button group, which Radio() fills in right after this call. The last field is
  // the baseline Lido, empty until LerConfiguracao() records it.
  FChaves.push_back({secao, chave, tipo, controle, nullptr, faltando, DeQString(r.trimmed()), {}});
}

// Creates a line edit, adds it to the form and binds it to its key. The type decides the extras: a
// Segredo is masked, and the two folder types below get their path completed.
QLineEdit* TfConfig::Texto(QFormLayout* f, const QString& rotulo, const char* nome, const std::string& secao,
                           const std::string& chave, TTipo tipo, const std::string& faltando) {
  auto* e = new QLineEdit(f->parentWidget());
  e->setObjectName(QString::fromLatin1(nome));
  f->addRow(rotulo, e);
  if (tipo == TTipo::Segredo) Mascarar(e);
  // When editing ends, the path is trimmed and closed with a backslash: "c:\nfe" becomes
  // "c:\nfe\", while an empty field stays empty. PastaNFS is not in the condition, so the NFS-e
  // folders keep the text as typed.
  if (tipo == TTipo::Pasta || tipo == TTipo::PastaLeitura)
    connect(e, &QLineEdit::editingFinished, e, [e] {
      QString t = e->text().trimmed();
      if (!t.isEmpty() && !t.endsWith(QLatin1Char('\\'))) t += QLatin1Char('\\');
      if (t != e->text()) e->setText(t);
    });
  Ligar(secao, chave, tipo, e, faltando, rotulo);
  return e;
}

QCheckBox* TfConfig::Marca(QFormLayout* f, const QString& rotulo, const char* nome, const std::string& secao,
                           const std::string& chave, bool faltando) {
  auto* c = new QCheckBox(rotulo, f->parentWidget());
  c->setObjectName(QString::fromLatin1(nome));
  f->addRow(c);
  // The default is given as "1" or "0", the same texts Valor() returns for a check box.
  Ligar(secao, chave, TTipo::Booleano, c, faltando ? "1" : "0", rotulo);
  return c;
}

QButtonGroup* TfConfig::Radio(QFormLayout* f, const QString& titulo, const char* nome, const QStringList& opcoes,
                              const std::string& secao, const std::string& chave, int faltando) {
  auto* caixa = new QGroupBox(titulo, f->parentWidget());
  caixa->setObjectName(QString::fromLatin1(nome));
  auto* h = new QHBoxLayout(caixa);
  auto* grupo = new QButtonGroup(caixa);
  grupo->setObjectName(QString::fromLatin1(nome));
  for (int i = 0; i < opcoes.size(); ++i) {
    auto* b = new QRadioButton(opcoes[i], caixa);
    // The button's id is its position in opcoes, and this id is what the file stores. In {"Valor",
    // "Porc. %"}, choosing the second button saves "1".
    grupo->addButton(b, i);
    h->addWidget(b);
  }
  f->addRow(caixa);
  // The group box is registered as the control so that a refusal can focus it, but the value comes
  // from the button group. The next line reaches the entry through back(), so nothing may be
  // registered between the two.
  Ligar(secao, chave, TTipo::Indice, caixa, std::to_string(faltando), titulo);
  FChaves.back().Grupo = grupo;
  return grupo;
}

// tipo decides what is saved from the list: Indice stores the position, Sigla the text shown.
QComboBox* TfConfig::Lista(QFormLayout* f, const QString& rotulo, const char* nome, const QStringList& opcoes,
                           const std::string& secao, const std::string& chave, TTipo tipo,
                           const std::string& faltando) {
  auto* c = new QComboBox(f->parentWidget());
  c->setObjectName(QString::fromLatin1(nome));
  c->addItems(opcoes);
  f->addRow(rotulo, c);
  Ligar(secao, chave, tipo, c, faltando, rotulo);
  return c;
}

QSpinBox* TfConfig::Numero(QFormLayout* f, const QString& rotulo, const char* nome, const std::string& secao,
                           const std::string& chave, int faltando) {
  auto* s = new QSpinBox(f->parentWidget());
  s->setObjectName(QString::fromLatin1(nome));
  // Set before any value is loaded, since a QSpinBox stops at 99 by default and clamps what lies
  // outside its range. A stored "-5" shows as 0, and because the baseline is read from the control
  // afterwards, the file keeps "-5" until the user changes the number.
  s->setRange(0, 999999);
  f->addRow(rotulo, s);
  Ligar(secao, chave, TTipo::Inteiro, s, std::to_string(faltando), rotulo);
  return s;
}

// Finds a control by its section and key, ignoring case, and returns null for a pair that was not
// registered. The methods below ask for fixed pairs and cast the result to a given widget class,
// so renaming a key or changing its control in a tab needs the same change there.
QWidget* TfConfig::Controle(const std::string& secao, const std::string& chave) const {
  for (const auto& c : FChaves)
    if (SameText(c.Secao, secao) && SameText(c.Chave, chave)) return c.Controle;
  return nullptr;
}

// Turns the state of a control into the text that would be saved; Definir() is its inverse. The
// results are compared with Lido to detect changes, so each state must give the same text every
// time.
std::string TfConfig::Valor(const TChave& c) const {
  // Tested first because a radio entry's control is a QGroupBox, which matches none of the casts
  // below. With no button checked, the id and so the text is "-1".
  if (c.Grupo) return std::to_string(c.Grupo->checkedId());
  if (auto* e = qobject_cast<QLineEdit*>(c.Controle)) return DeQString(e->text());
  if (auto* l = qobject_cast<QLabel*>(c.Controle)) return DeQString(l->text());
  if (auto* b = qobject_cast<QCheckBox*>(c.Controle)) return b->isChecked() ? "1" : "0";
  if (auto* s = qobject_cast<QSpinBox*>(c.Controle)) return std::to_string(s->value());
  // TSmartComboBox is itself a QComboBox, so it must be tested before the plain one; otherwise its
  // entries would be saved by position instead of by value or text.
  if (auto* v = qobject_cast<TSmartComboBox*>(c.Controle)) {
    if (c.Tipo == TTipo::Valor) return DeQString(v->ValueSelected());
    return v->currentIndex() < 0 ? std::string() : DeQString(v->currentText());
  }
  if (auto* cb = qobject_cast<QComboBox*>(c.Controle))
    return c.Tipo == TTipo::Sigla ? DeQString(cb->currentText()) : std::to_string(cb->currentIndex());
  if (auto* se = qobject_cast<TSmartEdit*>(c.Controle)) {
    // The city counts only as a positive whole number. A missing key or a code of 0 gives an empty
    // text, so a file holding "0" and an empty field compare as equal.
    bool ok = false;
    const int codigo = se->KeyValue().toInt(&ok);
    return ok && codigo > 0 ? std::to_string(codigo) : std::string();
  }
  return {};
}

// Shows a stored text in a control. Text the control cannot represent does not raise an error:
// radio groups and lists end up with nothing selected, and number boxes fall back to the default
// of their entry.
void TfConfig::Definir(const TChave& c, const std::string& valor) {
  const QString v = ParaQString(valor);
  if (c.Grupo) {
    const auto n = TryStrToInt(Trim(valor));
    QAbstractButton* b = n ? c.Grupo->button(*n) : nullptr;
    if (b) {
      b->setChecked(true);
    } else {
      // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
      // while the buttons are cleared and then restored. Without this, an unknown stored value
      // would leave the previous choice showing.
      c.Grupo->setExclusive(false);
      for (QAbstractButton* x : c.Grupo->buttons()) x->setChecked(false);
      c.Grupo->setExclusive(true);
    }
  } else if (auto* e = qobject_cast<QLineEdit*>(c.Controle)) {
    e->setText(v);
  } else if (auto* l = qobject_cast<QLabel*>(c.Controle)) {
    l->setText(v);
  } else if (auto* b = qobject_cast<QCheckBox*>(c.Controle)) {
    b->setChecked(Trim(valor) != "0");  // any text but "0" reads as on
  } else if (auto* s = qobject_cast<QSpinBox*>(c.Controle)) {
    // Text that is not a number gives the entry's default, and 0 if that default is not a number
    // either.
    s->setValue(TryStrToInt(Trim(valor)).value_or(StrToIntDef(c.Faltando, 0)));
  } else if (auto* sv = qobject_cast<TSmartComboBox*>(c.Controle)) {
    // A stored text that is not in the list, such as a printer no longer installed, makes
    // findText() return -1 and leaves nothing selected.
    if (c.Tipo == TTipo::Valor) sv->SelecionarValor(v);
    else sv->setCurrentIndex(sv->findText(v));
  } else if (auto* cb = qobject_cast<QComboBox*>(c.Controle)) {
    if (c.Tipo == TTipo::Sigla) {
      // The stored state code is trimmed and upper-cased before the search, so " sp" selects "SP";
      // an unknown code selects nothing.
      cb->setCurrentIndex(cb->findText(v.trimmed().toUpper()));
    } else {
      const int n = TryStrToInt(Trim(valor)).value_or(-1);
      // Positions outside the list select nothing. With the four entries of kTSL, "3" selects the
      // last one and "4" leaves the list blank.
      cb->setCurrentIndex(n >= 0 && n < cb->count() ? n : -1);
    }
  } else if (auto* se = qobject_cast<TSmartEdit*>(c.Controle)) {
    const int codigo = StrToIntDef(Trim(valor), 0);
    if (codigo < 1) se->Clear();
    else se->SetKeyValue(codigo);
  }
}

// Returns an empty text when the value is acceptable, otherwise the reason, which
// GravarConfiguracao() puts after the field's label.
std::string TfConfig::Recusa(const TChave& c, const std::string& valor) const {
  const std::string t = Trim(valor);
  // A blank value passes for every type, so any setting can be emptied; the checks below apply
  // only to what was filled in.
  if (t.empty()) return {};
  switch (c.Tipo) {
    case TTipo::Porta: {
      const auto n = TryStrToInt(t);
      // The search for other characters refuses forms such as "+25" that a number parser may
      // accept. Of the plain numbers, "0" and "65536" fall just outside the range.
      if (!n || *n < 1 || *n > 65535 || t.find_first_not_of("0123456789") != std::string::npos)
        return "não é um número de porta";
      return {};
    }
    case TTipo::PastaLeitura: {
      std::error_code ec;
      // A folder that is only read needs to exist, not to be writable. The error_code overload
      // makes an inaccessible path count as missing instead of throwing.
      return std::filesystem::is_directory(CaminhoLocal(t), ec) ? std::string() : std::string("a pasta não existe");
    }
    case TTipo::Pasta:
    case TTipo::PastaNFS: {
      // Existence and permission are tested on the path CaminhoLocal() returns, not on the text as
      // typed.
      const std::string local = CaminhoLocal(t);
      std::error_code ec;
      if (!std::filesystem::is_directory(local, ec)) return "a pasta não existe";
      if (!PastaGravavel(local)) return "a pasta não pode ser gravada";
      return {};
    }
    case TTipo::Arquivo: {
      // This path is used as typed, without CaminhoLocal(). It must be absolute, since a relative
      // one would depend on the directory the program was started from.
      if (!std::filesystem::path(t).is_absolute()) return "não é um caminho absoluto";
      std::error_code ec;
      if (!std::filesystem::is_regular_file(t, ec)) return "o arquivo não existe";
      return {};
    }
    case TTipo::Email:
      // Commas count as semicolons, so either can separate the addresses. Empty parts are skipped,
      // which allows a trailing separator, but one part without "@" refuses the whole field.
      for (const std::string& e : Split(StringReplace(t, ",", ";"), ';'))
        if (!Trim(e).empty() && Trim(e).find('@') == std::string::npos) return "endereço de e-mail sem \"@\"";
      return {};
    default: return {};
  }
}

// ------------------------------------------------------------------ tabs

void TfConfig::CriarCertificado(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  QFormLayout* f = Grupo(v, QStringLiteral("Certificado"), aba);
  lblInstrucaoCert = new QLabel(aba);
  lblInstrucaoCert->setObjectName(QStringLiteral("lblInstrucaoCert"));
  f->addRow(lblInstrucaoCert);
  edtNumSerie = Texto(f, QStringLiteral("Número de Série"), "edtNumSerie", "Certificado", "NumSerie", TTipo::Texto);
  sbtnGetCert = new QPushButton(QStringLiteral("Escolher certificado..."), aba);
  sbtnGetCert->setObjectName(QStringLiteral("sbtnGetCert"));
  f->addRow(QString(), sbtnGetCert);
  connect(sbtnGetCert, &QPushButton::clicked, this, [this] { EscolherCertificado(); });
  LBDtVenctoCert = new QLabel(aba);
  LBDtVenctoCert->setObjectName(QStringLiteral("LBDtVenctoCert"));
  f->addRow(QStringLiteral("Data de Vencto :"), LBDtVenctoCert);
  // The label is bound like an input although the user cannot type in it. EscolherCertificado()
  // fills it, and GravarConfiguracao() gives it a branch of its own.
  Ligar("Certificado", "DtVencto", TTipo::Texto, LBDtVenctoCert, "", QStringLiteral("Data de Vencto"));
  // A certificate on a token or smart card (A3): where it is looked for, and its PIN for the
  // cycles no one attends (without it the program asks for the PIN when it first needs it).
  QFormLayout* a3 = Grupo(v, QStringLiteral("Token ou cartão (A3)"), aba);
  edtModuloPKCS11 = Texto(a3, QStringLiteral("Módulo PKCS#11"), "edtModuloPKCS11", "Certificado", "ModuloPKCS11",
                          TTipo::Arquivo);
  edtModuloPKCS11->setPlaceholderText(QStringLiteral("os módulos do sistema (p11-kit)"));
  edtToken = Texto(a3, QStringLiteral("Token"), "edtToken", "Certificado", "Token", TTipo::Texto);
  edtToken->setPlaceholderText(QStringLiteral("qualquer token presente (rótulo ou número de série)"));
  // The PIN is stored under the key "Senha" of the Certificado section. As a Segredo it is masked
  // here and goes through LerSegredoIni() and GravarSegredoIni() instead of the plain read and
  // write.
  Texto(a3, QStringLiteral("PIN do token (ciclos sem operador)"), "edtPINToken", "Certificado", "Senha",
        TTipo::Segredo);
  QFormLayout* c = Grupo(v, QStringLiteral("NFC-e"), aba);
  Texto(c, QStringLiteral("CSC Produção"), "edtCSCProducao", "Certificado", "CSCProducao", TTipo::Segredo);
  Texto(c, QStringLiteral("IdToken (NFCe)"), "edtIdTokenCSCProducao", "Certificado", "IdTokenCSCProducao", TTipo::Texto);
  Texto(c, QStringLiteral("CSC Homologação"), "edtCSCHomologacao", "Certificado", "CSCHomologacao", TTipo::Segredo);
  Texto(c, QStringLiteral("IdToken (NFCe)"), "edtIdTokenCSCHomologacao", "Certificado", "IdTokenCSCHomologacao",
        TTipo::Texto);
  QFormLayout* o = Grupo(v, QString(), aba);
  // The box sits on the certificate tab, but its key belongs to the Email section.
  Marca(o, QStringLiteral("Envio de Carta de Correção automatico"), "cbEmailAutCCe", "Email", "EmailAutCCe", false)
      ->setToolTip(QStringLiteral("Envio de Carta de Correção em modo automatico ao gerar a NFe"));
  v->addStretch();
}

void TfConfig::CriarGeral(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  PageGeral = new QTabWidget(aba);
  PageGeral->setObjectName(QStringLiteral("PageGeral"));
  v->addWidget(PageGeral);

  // Danfe
  QWidget* danfe = NovaAba(PageGeral, QStringLiteral("Danfe"), "tsDanfe");
  auto* dv = new QHBoxLayout(danfe);
  auto* esq = new QVBoxLayout;
  auto* dir = new QVBoxLayout;
  dv->addLayout(esq);
  dv->addLayout(dir);
  QFormLayout* fd = Grupo(esq, QString(), danfe);
  Lista(fd, QStringLiteral("Tipo de Relatório:"), "CBDanfe", {QStringLiteral("Modelos do Tarvo")}, "Geral", "DANFE",
        TTipo::Indice, "0");
  Radio(fd, QStringLiteral(" Tipo DANFE"), "rgTipoDanfe", {"Retrato", "Paisagem", "Simplificado"}, "Geral",
        "DANFE_TIPO", 0);
  QFormLayout* casas = Grupo(esq, QStringLiteral(" Casas Decimais "), danfe);
  Numero(casas, QStringLiteral("Quantidade:"), "edDecimalQtd", "DANFE", "DecimalQtd", 3);
  Numero(casas, QStringLiteral("Preço:"), "edDecimalPreco", "DANFE", "DecimalPreco", 4);
  QFormLayout* fo = Grupo(esq, QString(), danfe);
  Numero(fo, QStringLiteral("Total de produtos por página:"), "edTotImpr", "DANFE", "TotImpresso", 26);
  Numero(fo, QStringLiteral("Cópias:"), "edCopias", "DANFE", "Copias", 1);
  QFormLayout* fr = Grupo(dir, QString(), danfe);
  QButtonGroup* desconto =
      Radio(fr, QStringLiteral(" Desconto em... "), "rgDesconto", {"Valor", "Porc. %"}, "DANFE", "Desconto", 0);
  // "Sim" comes first here, so 0 means that the lot is printed, the reverse of the groups built on
  // kNaoSim.
  Radio(fr, QStringLiteral(" Imprime Lote ? "), "rgImpLote", {"Sim", "Não"}, "DANFE", "ImpLote", 0);
  Radio(fr, QStringLiteral(" Forma de Pagamento"), "rgImpFormaPgto",
        {"Não Imprimir", "Imprimir nos Dados Adicionais", "Imprimir em Quadro Próprio"}, "DANFE", "ImpFormaPgto", 0);
  // The key is worded the opposite way to the label: choosing "Sim", print the duplicata, stores 0
  // in INIBE_DUPL_IMPR, and "Não" stores 1.
  Radio(fr, QStringLiteral(" Imprime Duplicata ? "), "rgImpDup", {"Sim", "Não"}, "DANFE", "INIBE_DUPL_IMPR", 0);
  Radio(fr, QStringLiteral("Local do Canhoto"), "rgCanhoto", {"Cabeçalho", "Rodapé"}, "DANFE", "CANHOTO", 0);
  Radio(fr, QStringLiteral("Imprimir Resumo no canhoto?"), "rgCanhotoResumo", kNaoSim, "DANFE", "CANHOTORESUMO", 0);

  // Pastas
  QWidget* pastas = NovaAba(PageGeral, QStringLiteral("Pastas"), "tsPastas");
  auto* pv = new QVBoxLayout(pastas);
  QFormLayout* fp = Grupo(pv, QString(), pastas);
  // The default folders need not exist on this machine. They are only shown when the key is
  // absent, and saving checks a folder only if its text has changed.
  Texto(fp, QStringLiteral("Pasta de Entrada (Homologação)"), "edtHomologacaoEntrada", "Emitente",
        "HomologacaoEntrada", TTipo::Pasta, "c:\\nfe\\");
  Texto(fp, QStringLiteral("Pasta de Entrada (Produção)"), "edtProducaoEntrada", "Emitente", "ProducaoEntrada",
        TTipo::Pasta, "c:\\nfe\\");
  Texto(fp, QStringLiteral("Pasta de Retorno (Homologação)"), "edtHomologacaoRetorno", "Emitente",
        "HomologacaoRetorno", TTipo::Pasta, "c:\\nfe\\homologacao\\retorno\\");
  Texto(fp, QStringLiteral("Pasta de Retorno (Produção)"), "edtProducaoRetorno", "Emitente", "ProducaoRetorno",
        TTipo::Pasta, "c:\\nfe\\producao\\retorno\\");
  Texto(fp, QStringLiteral("Pasta de Recebimento (XMLs de Entrada)"), "edtEntradaXML", "Geral", "PastaEntradaXML",
        TTipo::Pasta);
  Texto(fp, QStringLiteral("Repositorios de Arquivos (XML e PDF) - Ex: c:\\tarvo"), "edPathArquivos", "Geral",
        "PathArquivos", TTipo::Pasta);
  Texto(fp, QStringLiteral("Repositório dos boletos (PDF) - Ex: \\\\servidor\\boletos"), "edPathBoletos", "Geral",
        "PathBoletos", TTipo::Pasta);
  // The official schemas do not travel with the program: the folder holds the packages, each
  // in its family's folder under its official name (nfe/PL_010h_v1.03, cte/...).
  edtPathSchemas = Texto(fp, QStringLiteral("Pasta dos Schemas XML"), "edtPathSchemas", "Geral", "PathSchemas",
                         TTipo::PastaLeitura);
  // textChanged fires at each keystroke, so the panel follows the path being typed, before any
  // save. The slot uses mmLeiautesEmVigor and lbProvedor, which are created further on, so nothing
  // may set this field's text while the tabs are being built.
  connect(edtPathSchemas, &QLineEdit::textChanged, this, [this] { AtualizarLeiautes(); });
  QButtonGroup* backup =
      Radio(fp, QStringLiteral("Backup geral ? "), "rgBackupGeral", kNaoSim, "Geral", "BackupGeral", 0);
  // Empty: "Docs" in the repository of files above.
  Texto(fp, QStringLiteral("Pasta do backup geral (vazia: Docs no repositório de arquivos)"), "edPathSalvar", "Geral",
        "PathSalvar", TTipo::Pasta);
  auto* leiautes = new QGroupBox(QStringLiteral(" Leiautes em vigor "), pastas);
  leiautes->setObjectName(QStringLiteral("gbLeiautesEmVigor"));
  auto* lv = new QVBoxLayout(leiautes);
  // Read-only text that wraps and scrolls inside the group: the folders above keep their height.
  mmLeiautesEmVigor = new QPlainTextEdit(leiautes);
  mmLeiautesEmVigor->setObjectName(QStringLiteral("mmLeiautesEmVigor"));
  mmLeiautesEmVigor->setReadOnly(true);
  mmLeiautesEmVigor->setFrameShape(QFrame::NoFrame);
  mmLeiautesEmVigor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  lv->addWidget(mmLeiautesEmVigor);
  pv->addWidget(leiautes, 1);

  // Outras
  QWidget* outras = NovaAba(PageGeral, QStringLiteral("Outras"), "tsOutras");
  auto* ov = new QHBoxLayout(outras);
  auto* oe = new QVBoxLayout;
  auto* od = new QVBoxLayout;
  ov->addLayout(oe);
  ov->addLayout(od);
  QFormLayout* fo1 = Grupo(oe, QString(), outras);
  QButtonGroup* account =
      Radio(fo1, QStringLiteral("Gravar o log de atividades?"), "rgAccountLog", kNaoSim, "Geral", "AccountLog", 1);
  Texto(fo1, QStringLiteral("Pasta do log (vazia: a pasta temporária)"), "edtPastaLog", "Geral", "PastaLog", TTipo::Pasta);
  Numero(fo1, QStringLiteral("Dias de log guardados (0: todos)"), "edDiasLog", "Geral", "DiasLog", 30);
  QButtonGroup* montar = Radio(fo1, QStringLiteral("Montar lote para enviar XML para SEFAZ ?"), "rgMontarLote",
                               kNaoSim, "Geral", "MontarLote", 1);
  Texto(fo1, QStringLiteral("Tempo em segundos, para monitorar a pasta de Entrada:"), "edTempo", "Geral", "Tempo",
        TTipo::Texto, "30");
  // The interval is bound as plain text and is not checked when saving; the length limit keeps it
  // to four characters, at most "9999".
  qobject_cast<QLineEdit*>(Controle("Geral", "Tempo"))->setMaxLength(4);
  Marca(fo1, QStringLiteral("Envio de notas por usuário"), "cbEnvio_por_usuario", "Geral", "Envio_por_usuario", false);
  Texto(fo1, QStringLiteral("Hr. Verão:  (Min.)"), "edHrVerao", "Geral", "HrVerao", TTipo::Texto);
  Texto(fo1,
        QStringLiteral("Consulta automática da situação das Notas Fiscais de Entrada, após (dias)"),
        "edDiasCont", "Geral", "DiasVer", TTipo::Texto, "3");
  QFormLayout* cont = Grupo(od, QStringLiteral(" Contigência "), outras);
  Texto(cont, QStringLiteral("Motivo da Entrada em Contingência"), "edMotivoContingencia", "Geral",
        "MotivoContingencia", TTipo::Texto, "SEM CONEXAO COM A INTERNET")
      ->setMaxLength(30);
  // The moment the dialog opens is the default for both contingency fields. It is only displayed:
  // the baseline is taken from the filled controls, so an untouched default is not written to the
  // file.
  const TDateTime agora = Now();
  Texto(cont, QStringLiteral("Data"), "eddCont", "Geral", "dCont", TTipo::Texto, FormatDateTime("dd/mm/yyyy", agora));
  QLineEdit* hCont = Texto(cont, QStringLiteral("Hora"), "edhCont", "Geral", "hCont", TTipo::Texto,
                           FormatDateTime("hh:nn", agora));
  // With this mask the colon stays in the text even when no digit is typed, so the field does not
  // read as an empty text.
  hCont->setInputMask(QStringLiteral("99:99"));
  QFormLayout* fo2 = Grupo(od, QString(), outras);
  // Created by hand and not passed to Ligar(), which keeps the database password out of the loops
  // that load and save FChaves. GravarConfiguracao() handles it separately.
  EdSenhaBD = new QLineEdit(outras);
  EdSenhaBD->setObjectName(QStringLiteral("EdSenhaBD"));
  Mascarar(EdSenhaBD);
  BtnSenha = new QPushButton(QStringLiteral("..."), outras);
  BtnSenha->setObjectName(QStringLiteral("BtnSenha"));
  auto* linhaSenha = new QHBoxLayout;
  linhaSenha->addWidget(EdSenhaBD);
  linhaSenha->addWidget(BtnSenha);
  fo2->addRow(QStringLiteral("Password BD"), linhaSenha);
  connect(BtnSenha, &QPushButton::clicked, this, [this] { DesbloquearSenhaBD(); });
  EdColorMenu = new QLineEdit(outras);
  EdColorMenu->setObjectName(QStringLiteral("EdColorMenu"));
  EdColorMenu->setReadOnly(true);
  auto* b1 = new QPushButton(QStringLiteral("..."), outras);
  b1->setObjectName(QStringLiteral("Button1"));
  auto* b2 = new QPushButton(QStringLiteral("Clear"), outras);
  b2->setObjectName(QStringLiteral("Button2"));
  auto* linhaCor = new QHBoxLayout;
  linhaCor->addWidget(EdColorMenu);
  linhaCor->addWidget(b1);
  linhaCor->addWidget(b2);
  fo2->addRow(QStringLiteral("Cor da Tela Principal:"), linhaCor);
  // Bound directly because the row holds two buttons beside the box, which Texto() does not
  // provide for.
  Ligar("Geral", "ColorMenu", TTipo::Texto, EdColorMenu, "", QStringLiteral("Cor da Tela Principal"));
  connect(b1, &QPushButton::clicked, this, [this] {
    const QColor cor = QColorDialog::getColor(QColor(EdColorMenu->text()), this);
    // A cancelled colour dialog returns an invalid colour, and the current text is then kept. A
    // chosen one is stored in the form "#rrggbb".
    if (cor.isValid()) EdColorMenu->setText(cor.name());
  });
  connect(b2, &QPushButton::clicked, EdColorMenu, &QLineEdit::clear);
  auto* btnIrPasta = new QPushButton(QStringLiteral("Ir para Pasta"), outras);
  btnIrPasta->setObjectName(QStringLiteral("btnIrPasta"));
  fo2->addRow(QStringLiteral("[Sub-Pasta Tarvo_Log]"), btnIrPasta);
  connect(btnIrPasta, &QPushButton::clicked, this, [this] { AbrirPastaLog(); });
  od->addStretch();

  // Executa ao Enviar
  QWidget* exec = NovaAba(PageGeral, QStringLiteral("Executa ao Enviar"), "tsExecutaAoEnviar");
  auto* ev = new QVBoxLayout(exec);
  QFormLayout* fe = Grupo(ev, QStringLiteral("Comandos executados ao clicar no botão \"Enviar\""), exec);
  Marca(fe, QStringLiteral("Enviar solicitação de cancelamentos de notas fiscais para SEFAZ"), "ckbLoadCanDir",
        "ExecutaAoEnviar", "LoadCanDir", true);
  Marca(fe, QStringLiteral("Enviar solicitação de carta de correção para SEFAZ"), "ckbLoadCCeDir", "ExecutaAoEnviar",
        "LoadCCeDir", true);
  Marca(fe, QStringLiteral("Arquivo de re-distribuição de emails"), "ckbLoadDSTDir", "ExecutaAoEnviar", "LoadDSTDir",
        true);
  Marca(fe, QStringLiteral("Importar XML de entrada (fornecedores)"), "ckbLoadXMLEntrada", "ExecutaAoEnviar",
        "LoadXMLEntrada", true);
  Marca(fe, QStringLiteral("Importar XML de carta de correção de entrada (fornecedores)"), "ckbLoadXMLCCeEntrada",
        "ExecutaAoEnviar", "LoadXMLCCeEntrada", true);
  Marca(fe, QStringLiteral("Importar XML EVENTOS"), "ckbLoadNFeXMLEvento", "ExecutaAoEnviar", "LoadNFeXMLEvento", true);
  Marca(fe, QStringLiteral("Revisa Status da notas fiscais de entrada (Fornecedores)"), "ckbRevisaSTATUS",
        "ExecutaAoEnviar", "RevisaSTATUS", true);
  ckbGuardaDocumento = Marca(fe, QStringLiteral("Guardar Documento XML"), "ckbGuardaDocumento", "ExecutaAoEnviar",
                             "GuardaDocumento", false);
  cbxMecanismoGuardaDoc = new TSmartComboBox(exec);
  cbxMecanismoGuardaDoc->setObjectName(QStringLiteral("cbxMecanismoGuardaDoc"));
  cbxMecanismoGuardaDoc->addItems({QStringLiteral("Nenhum"), QStringLiteral("Nota Segura")});
  // The values run parallel to the items above, so both lists must keep the same length and order.
  // With TTipo::Valor the file receives the value, "0" or "1", and not the caption.
  cbxMecanismoGuardaDoc->SetValues({QStringLiteral("0"), QStringLiteral("1")});
  fe->addRow(QStringLiteral("Mecanismo"), cbxMecanismoGuardaDoc);
  Ligar("GuardaDocumento", "mecanismo", TTipo::Valor, cbxMecanismoGuardaDoc, "0", QStringLiteral("Mecanismo"));
  ev->addStretch();
  connect(ckbGuardaDocumento, &QCheckBox::toggled, this, [this] { MostrarCustodia(); });
  connect(PageGeral, &QTabWidget::currentChanged, this, [this] { MostrarCustodia(); });

  // The groups that share the contingency check.
  for (QButtonGroup* g : {desconto, backup, account, montar})
    connect(g, &QButtonGroup::buttonClicked, this, [this] { VerificarContingencia(); });
}

void TfConfig::CriarWebService(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  QFormLayout* f = Grupo(v, QStringLiteral("WebService"), aba);
  Lista(f, QStringLiteral("Selecione UF de Destino:"), "cbUF", kUFs, "WebService", "UF", TTipo::Sigla, "SP");
  Radio(f, QStringLiteral("Selecione o Ambiente de Destino"), "rgTipoAmb", {"Produção", "Homologação"}, "WebService",
        "Ambiente", 0);
  // The ids are 0 "Normal", 1 "Contingência" and 2 "SVC". VerificarContingencia() tests for 1, so
  // the order of the options must not change.
  rgFormaEmissao = Radio(f, QStringLiteral("Forma de Emissão"), "rgFormaEmissao", {"Normal", "Contingência", "SVC"},
                         "Geral", "FormaEmissao", 0);
  // buttonClicked comes from the user's click and not from setChecked(), so loading a file that is
  // already in contingency does not replace its stored date and time.
  connect(rgFormaEmissao, &QButtonGroup::buttonClicked, this, [this] { VerificarContingencia(); });
  Numero(f, QStringLiteral("Verificar dias de\nnotas pendentes"), "edDiasPendente", "Geral", "DiasPendente", 7);
  auto* nota = new QLabel(QStringLiteral("É necessário que dentro do ERP esteja com a mesma opção SVC marcada "
                                         "quando for transmitir uma NF-e nesta condição"),
                          aba);
  nota->setWordWrap(true);
  f->addRow(nota);
  QFormLayout* p = Grupo(v, QStringLiteral("Proxy"), aba);
  Texto(p, QStringLiteral("Host"), "edtProxyHost", "Proxy", "Host", TTipo::Texto);
  Texto(p, QStringLiteral("Porta"), "edtProxyPorta", "Proxy", "Porta", TTipo::Porta);
  Texto(p, QStringLiteral("Usuário"), "edtProxyUser", "Proxy", "User", TTipo::Texto);
  Texto(p, QStringLiteral("Senha"), "edtProxySenha", "Proxy", "Pass", TTipo::Segredo);
  v->addStretch();
}

void TfConfig::CriarEmitente(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  QFormLayout* f = Grupo(v, QStringLiteral("Emitente"), aba);
  // One row for each field: label, object name and key in the Emitente section. Adding a row is
  // enough to have the field shown, loaded and saved, but being plain text it gets no check.
  static constexpr struct {
    const char* Rotulo;
    const char* Nome;
    const char* Chave;
  } kCampos[] = {{"CNPJ", "edtEmitCNPJ", "CNPJ"},
                 {"Inscrição Estadual", "edtEmitIE", "IE"},
                 {"Inscrição Municipal", "edtEmitIM", "IM"},
                 {"Razão Social", "edtEmitRazao", "RazaoSocial"},
                 {"Fantasia", "edtEmitFantasia", "Fantasia"},
                 {"Fone", "edtEmitFone", "Fone"},
                 {"CEP", "edtEmitCEP", "CEP"},
                 {"Logradouro", "edtEmitLogradouro", "Logradouro"},
                 {"Número", "edtEmitNumero", "Numero"},
                 {"Complemento", "edtEmitComp", "Complemento"},
                 {"Bairro", "edtEmitBairro", "Bairro"},
                 {"Cód. Cidade ", "edtEmitCodCidade", "CodCidade"},
                 {"Cidade", "edtEmitCidade", "Cidade"},
                 {"UF", "edtEmitUF", "UF"}};
  for (const auto& c : kCampos) {
    QLineEdit* e = Texto(f, QString::fromUtf8(c.Rotulo), c.Nome, "Emitente", c.Chave, TTipo::Texto);
    // The string_view compares the characters; comparing the two const char* would compare
    // addresses.
    if (std::string_view(c.Chave) == "IM") CaixaAlta(e);
  }
  v->addStretch();
}

void TfConfig::CriarEmail(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  // TestarEmail() reads the fields of this tab through Controle() and casts them to the widget
  // class created here, so a key or a kind of control changed here must be changed there too.
  QFormLayout* f = Grupo(v, QStringLiteral("Email"), aba);
  Texto(f, QStringLiteral("Servidor SMTP"), "edtSmtpHost", "Email", "Host", TTipo::Texto);
  Texto(f, QStringLiteral("Porta"), "edtSmtpPort", "Email", "Port", TTipo::Porta);
  Texto(f, QStringLiteral("Usuário"), "edtSmtpUser", "Email", "User", TTipo::Texto);
  Texto(f, QStringLiteral("Senha"), "edtSmtpPass", "Email", "Pass", TTipo::Segredo);
  Marca(f, QStringLiteral("SMTP exige conexão segura"), "cbEmailSSL", "Email", "SSL", false);
  Lista(f, QStringLiteral("TLS"), "cbTSL", kTSL, "Email", "TSL", TTipo::Indice, "0");
  Marca(f, QStringLiteral("Enviar Arquivo PDF (DANFE/outros)"), "cbEnviarDanfe", "Email", "EnviarDanfe", true);
  Marca(f, QStringLiteral("Incluir o Anexo de Processamento"), "ChbAnexoProcNFe", "Email", "AnexoProc", false);
  Marca(f, QStringLiteral("Enviar Arquivo PDF (CCe)"), "cbEnviarCCe", "Email", "EnviarCCe_PDF", false);
  Marca(f, QStringLiteral("Solicita Confirmação de leitura de e-mail"), "ChbConfirEmail", "Email", "Confirma_Leitura",
        false);
  Texto(f, QStringLiteral("Email utilizado para receber notas em homologação"), "edEmailHomolog", "Email",
        "EmailHomolog", TTipo::Email);
  Texto(f, QStringLiteral("Email de exibição"), "edEmailExibicao", "Email", "EmailExibicao", TTipo::Email);
  Texto(f, QStringLiteral("Email para Recepção de Notas Emitidas"), "edEmailRecepcao", "Email", "EmailRecepcao",
        TTipo::Email);
  QFormLayout* g = Grupo(v, QString(), aba);
  Marca(g, QStringLiteral("Distribuir email por Fila (Externo)"), "cbDistribuirXMLFila", "Email", "DistribuirXMLFila",
        false);
  Lista(g, QStringLiteral("SSL"), "cbSSLVersao", kSSL, "Email", "SSLVERSAO", TTipo::Indice, "0");
  btnTestar = new QPushButton(QStringLiteral("Testar"), aba);
  btnTestar->setObjectName(QStringLiteral("btnTestar"));
  btnEmails = new QPushButton(QStringLiteral("+ E-Mails"), aba);
  btnEmails->setObjectName(QStringLiteral("btnEmails"));
  auto* linha = new QHBoxLayout;
  linha->addWidget(btnTestar);
  linha->addStretch();
  linha->addWidget(new QLabel(QStringLiteral("Para utilizar mais de um email para envio,  clique\n"
                                             "no botão ao lado e cadastre outros E-Mails"),
                              aba));
  linha->addWidget(btnEmails);
  v->addLayout(linha);
  v->addStretch();
  connect(btnTestar, &QPushButton::clicked, this, [this] { TestarEmail(); });
  connect(btnEmails, &QPushButton::clicked, this, [this] { AbrirEmails(); });
}

void TfConfig::CriarCompactador(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  QFormLayout* f = Grupo(v, QString(), aba);
  Texto(f, QStringLiteral("Compactar e enviar email para (email do contador)"), "edEmailContador", "Compacta",
        "EmailContador", TTipo::Email);
  Radio(f, QStringLiteral("Compactador"), "rgCompactador", {"WinRar", "WinZip"}, "Compacta", "IdxPrograma", 0);
  // Bound as plain text and not as a file, so saving does not check that the program exists.
  Texto(f, QStringLiteral("Local do Programa compactador"), "edPathPrograma", "Compacta", "PathPrograma", TTipo::Texto,
        "C:\\Arquivos de programas\\WinRAR\\WINRAR.EXE");
  v->addStretch();
}

void TfConfig::CriarImpressoras(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  QFormLayout* f = Grupo(v, QStringLiteral("Impressora Padrao para DANFE"), aba);
  auto* lista = new TSmartComboBox(aba);
  cbIMPDefaultDANFE = lista;
  lista->setObjectName(QStringLiteral("cbIMPDefaultDANFE"));
  lista->addItems(Impressoras());
  // Adding items to an empty combo box selects the first one. This undoes it, so that no printer
  // looks chosen when none was.
  lista->setCurrentIndex(-1);
  f->addRow(lista);
  Ligar("Impressora", "DefaultDANFE", TTipo::Texto, lista, "", QStringLiteral("Impressora Padrao para DANFE"));
  // activated is emitted for the user's own choice, not when code changes the selection. The flag
  // lets GravarConfiguracao() keep the stored printer name when that printer is merely absent from
  // today's list.
  connect(lista, &QComboBox::activated, this, [this] { wEscolheuIMP = true; });
  v->addStretch();
}

void TfConfig::CriarNFSe(QWidget* aba) {
  auto* v = new QVBoxLayout(aba);
  QFormLayout* f = Grupo(v, QString(), aba);
  // Registered ahead of the city, so LerConfiguracao() sets this box first. AplicarRegraCidade(),
  // which hangs on the city's key, reads it to decide whether to look up a provider.
  cbNFS_Habilita = Marca(f, QStringLiteral("Habilitar Modulo NFS-e"), "cbNFS_Habilita", "NFS", "NFS_Habilitado", false);
  edtNFS_Cidade = new TSmartEdit(aba);
  edtNFS_Cidade->setObjectName(QStringLiteral("edtNFS_Cidade"));
  edtNFS_Cidade->SetLayoutEdit(TLayoutEdit::leSearch);
  edtNFS_Cidade->SetCharCase(TCharCase::Maiusculas);
  {
    // Supplies the search definition when the shared query module does not exist. Its settings are
    // copied into FBuscaMunicipio within this block, so no reference to the temporary is kept.
    TDMConsultas padrao;
    const TDefinicaoBusca& d = (DMConsultas ? DMConsultas : &padrao)->brMunicipio;
    FBuscaMunicipio->NomeTabela = ParaQString(d.NomeTabela);
    FBuscaMunicipio->CampoChave = ParaQString(d.CampoChave);
    FBuscaMunicipio->CampoLista = ParaQString(d.CampoLista);
    // The XUF column of the shared definition is left out of this search grid.
    for (const auto& c : d.ColunasGrid)
      if (c.Campo != "XUF") FBuscaMunicipio->ColunasGrid.push_back({ParaQString(c.Campo), ParaQString(c.Titulo), c.Largura});
    FBuscaMunicipio->FormWidth = d.FormWidth;
    FBuscaMunicipio->FormHeight = d.FormHeight;
    FBuscaMunicipio->CharCase = d.Maiusculas ? TCharCase::Maiusculas : TCharCase::Normal;
    // An explicitly configured connection wins, then the one of DmConnect; with neither, the name
    // stays empty.
    FBuscaMunicipio->Conexao = !ConexaoConsultas.isEmpty() ? ConexaoConsultas
                               : DmConnect                 ? ParaQString(DmConnect->dbxConexao.Nome())
                                                           : QString();
  }
  edtNFS_Cidade->SetBuscaRapida(FBuscaMunicipio.get());
  edtNFS_Cidade->OnSetKeyValue = [this] { AplicarRegraCidade(); };
  f->addRow(QStringLiteral("Municipio"), edtNFS_Cidade);
  Ligar("NFS", "NFS_CidadeIBGE", TTipo::Inteiro, edtNFS_Cidade, "0", QStringLiteral("Municipio"));
  lbProvedor = new QLabel(QStringLiteral("Nenhum"), aba);
  lbProvedor->setObjectName(QStringLiteral("lbProvedor"));
  f->addRow(QStringLiteral("Nome do Provedor"), lbProvedor);
  lbLeiauteNacional = new QLabel(aba);
  lbLeiauteNacional->setObjectName(QStringLiteral("lbLeiauteNacional"));
  lbLeiauteNacional->setWordWrap(true);
  f->addRow(QStringLiteral("Leiaute nacional"), lbLeiauteNacional);
  lbNFS_Cidade = new QLabel(aba);
  lbNFS_Cidade->setObjectName(QStringLiteral("lbNFS_Cidade"));
  lbNFS_Cidade->setWordWrap(true);
  lbNFS_Cidade->setTextInteractionFlags(Qt::TextSelectableByMouse);
  f->addRow(QStringLiteral("Provedor, versão e endereços"), lbNFS_Cidade);
  // Offered where both the municipal system and the national API take the city's notes.
  cbNFS_PadraoNacional = Marca(f, QStringLiteral("Emitir pela API nacional, como a lista de adesão nomeia o município"),
                               "cbNFS_PadraoNacional", "NFS", "NFS_PadraoNacional", false);
  // Starts disabled; AplicarRegraCidade() enables it for a city that offers both routes. Disabling
  // does not clear the mark, and the entry remains bound.
  cbNFS_PadraoNacional->setEnabled(false);
  Texto(f, QStringLiteral("Pasta Schema XML"), "edtNFS_SchemaXML", "NFS", "NFS_Path_SchemaXML", TTipo::PastaNFS);
  Texto(f, QStringLiteral("Pasta de Entrada XML"), "edtNFS_Entrada", "NFS", "NFS_Path_Entrada", TTipo::PastaNFS);
  Texto(f, QStringLiteral("Pasta para salvar os Arquivos NFSe"), "edtNFS_PathNFSe", "NFS", "NFS_PathNFSe",
        TTipo::PastaNFS);
  Marca(f, QStringLiteral("Visualizar Mensagens do WebService"), "cbVisualizar", "NFS", "NFS_VISUALIZAR", false);
  for (const char* nota : {"* A impressão da NFSe, seguira as configurações do arquivo DANFSE.fr3, nas pasta do executavel.",
                           "* O logotipo do prestador de serviço deve ter o nome LOGO.BMP",
                           "* O logotipo da prefeitura deve ter o nome LOGO_PREFEITURA.BMP"})
    v->addWidget(new QLabel(QString::fromUtf8(nota), aba));
  v->addStretch();
}

// ------------------------------------------------------------------ reading and writing

void TfConfig::LerConfiguracao() {
  // Until the user picks a printer in this session, the stored one is left untouched when saving.
  wEscolheuIMP = false;
  TIniFile ini(ArquivoIni());
  lblInstrucaoCert->setText(QStringLiteral("Escolha o certificado no repositório de certificados do Tarvo\n"
                                           "(importe ali o arquivo PKCS#12 com a sua senha)\n"
                                           "ou num token ou cartão (A3) conectado"));
  for (auto& c : FChaves) {
    // Secrets go through LerSegredoIni() so that the box holds the password itself and not its
    // stored form.
    if (c.Tipo == TTipo::Segredo) Definir(c, LerSegredoIni(ini, c.Secao, c.Chave));
    else Definir(c, ini.ReadString(c.Secao, c.Chave, c.Faltando));
  }
  // The baseline is what the control reads back, not the file's text, so a value the control
  // normalises does not count as an edit. It is taken in a second loop, after every control has
  // been filled. The schema folder fallback below must stay after it, so that the older setting
  // differs from the baseline and gets saved.
  for (auto& c : FChaves) c.Lido = Valor(c);
  // Settings of earlier versions named one package folder for the NF-e: shown as the folder of
  // the packages, which saving then writes (the package of each date is found beside it).
  if (Trim(DeQString(edtPathSchemas->text())).empty())
    edtPathSchemas->setText(ParaQString(ini.ReadString("Geral", "PathSchemasNFe", "")));
  MostrarCustodia();
  AtualizarLeiautes();
}

void TfConfig::AtualizarLeiautes() {
  TIniFile ini(ArquivoIni());
  const TZUReTipoAmbiente ambiente = ini.ReadInteger("WebService", "Ambiente", 2) == 1
                                         ? TZUReTipoAmbiente::taProducao
                                         : TZUReTipoAmbiente::taHomologacao;
  // The main schema folder comes from the field as it stands, but the NFS-e folder comes from the
  // saved file, so an edit of the latter shows here only after saving.
  const TLeiautesEmVigor l = LeiautesEmVigor(Trim(CaminhoLocal(DeQString(edtPathSchemas->text()))),
                                             Trim(CaminhoLocal(ini.ReadString("NFS", "NFS_Path_SchemaXML", ""))),
                                             ambiente, AgoraNoEstado());
  QString texto = QStringLiteral("Hoje, %1 (%2):").arg(ParaQString(FormatDateTime("dd/mm/yyyy", AgoraNoEstado())),
                                                       ParaQString(NomeAmbiente(ambiente)));
  for (const std::string& linha : l.Linhas) texto += QStringLiteral("\n• ") + ParaQString(linha);
  for (const std::string& falta : l.Faltas) texto += QStringLiteral("\n⚠ ") + ParaQString(falta);
  mmLeiautesEmVigor->setPlainText(texto);
  // A single missing item turns the whole panel red; an empty style sheet restores the normal
  // colour once nothing is missing.
  mmLeiautesEmVigor->setStyleSheet(l.Faltas.empty() ? QString() : QStringLiteral("color: #a00000;"));
  // The national layout label is refreshed along with the panel, for the provider currently shown.
  MostrarLeiauteNacional(DeQString(lbProvedor->text()));
}

bool TfConfig::GravarConfiguracao() {
  // The work is done in two passes, first checking and then writing. If any changed value is
  // refused, the method returns false with the file untouched, so settings are not half saved.
  TIniFile ini(ArquivoIni());
  std::vector<std::string> recusas;
  QWidget* primeiro = nullptr;
  for (const auto& c : FChaves) {
    const std::string v = Valor(c);
    // Unchanged values are not checked, so an old folder that no longer exists does not keep the
    // user from saving something else.
    if (v == c.Lido) continue;
    const std::string r = Recusa(c, v);
    if (r.empty()) continue;
    recusas.push_back("\"" + c.Rotulo + "\": " + r + ".");
    if (!primeiro) primeiro = c.Controle;
  }
  if (!recusas.empty()) {
    std::string texto = "As configurações não foram salvas:\r";
    for (const auto& r : recusas) texto += "\r" + r;
    MostrarMensagem(texto, "ATENÇÃO", TMsgIcone::Aviso, this);
    // Climbs from the first refused control to the window. The page of a QTabWidget sits inside an
    // internal stacked widget, so the tab widget is the page's grandparent. Going all the way up
    // selects both the inner page of PageGeral and the outer tab, so the control is visible before
    // it gets the focus.
    for (QWidget* w = primeiro; w; w = w->parentWidget())
      if (auto* abas = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
        abas->setCurrentWidget(w);
    primeiro->setFocus();
    return false;
  }
  const bool comSerie = !Trim(edtNumSerie->text().toStdString()).empty();
  for (const auto& c : FChaves) {
    const std::string v = Valor(c);
    if (c.Tipo == TTipo::Segredo) {
      // A password found in clear, or protected but not bound to its key, is stored protected
      // and bound even when the user left it alone.
      if (v != c.Lido || !SegredoIniVinculado(ini, c.Secao, c.Chave)) GravarSegredoIni(ini, c.Secao, c.Chave, v);
      continue;
    }
    if (c.Controle == LBDtVenctoCert) {
      // Without a serial number the expiry key is left as it is.
      if (!comSerie) continue;
      std::string venc = Trim(v);
      // With a serial number typed by hand the label may be blank, and the running component is
      // then asked for the date. A failure there is swallowed on purpose: the date stays empty and
      // the other settings are still saved.
      if (venc.empty() && VencimentoCertificado) {
        try {
          venc = VencimentoCertificado();
        } catch (const std::exception&) {
        }
      }
      if (venc != c.Lido) ini.WriteString(c.Secao, c.Chave, venc);
      continue;
    }
    if (c.Controle == cbIMPDefaultDANFE && !wEscolheuIMP) continue;
    if (v == c.Lido) continue;
    ini.WriteString(c.Secao, c.Chave, v);
  }
  const std::string senhaBD = Trim(DeQString(EdSenhaBD->text()));
  // Written only if the box was unlocked and something was typed, so a blank box does not erase
  // the stored database password.
  if (EdSenhaBD->isEnabled() && !senhaBD.empty()) GravarSenhaBancoDeDados(ini, senhaBD);
  ini.UpdateFile();
  // The values just saved become the new baseline, so a later save from the same dialog writes
  // only what changes after this one.
  for (auto& c : FChaves) c.Lido = Valor(c);
  return true;
}

void TfConfig::SalvarConfiguracoes() {
  try {
    if (!GravarConfiguracao()) return;
    // The file is already written when the modules reload. If the reload throws, the error is
    // shown and the dialog stays open, but the saved settings remain.
    if (Recarregar) Recarregar();
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
    return;
  }
  // The database password is wiped and locked again only on success; after a refusal or an error
  // it stays for another try.
  EdSenhaBD->clear();
  EdSenhaBD->setEnabled(false);
  accept();
}

// ------------------------------------------------------------------ commands

void TfConfig::EscolherCertificado() {
  // The module and the token are taken from the fields as typed, so they can be tried before they
  // are saved.
  TfCertificados dlg(PastaCertificados,
                     {Trim(DeQString(edtModuloPKCS11->text())), Trim(DeQString(edtToken->text()))}, this);
  if (dlg.exec() != QDialog::Accepted) return;
  // Only the controls change here. The choice reaches the file when the settings are saved, and
  // cancelling the form drops it.
  edtNumSerie->setText(ParaQString(dlg.NumeroSerie));
  LBDtVenctoCert->setText(ParaQString(FormatDateTime("dd/mm/yyyy \"As\" hh:nn:ss", dlg.Vencimento)));
}

void TfConfig::DesbloquearSenhaBD() {
  const auto senha = PedirTexto(QStringLiteral("Senha"), QStringLiteral("Informe a Senha"), true, this);
  if (!senha || senha->isEmpty()) return;
  // A wrong password, or having no checker installed, ends without a message and leaves the box
  // locked.
  if (!ConferirSenha || !ConferirSenha(DeQString(*senha))) return;
  MostrarMensagem("HABILITADO PARA EDIÇÃO!", "ATENÇÃO", TMsgIcone::Informacao, this);
  // Enabling the box does more than allow typing: GravarConfiguracao() looks at this state to
  // decide whether the password is to be written.
  EdSenhaBD->setEnabled(true);
  EdSenhaBD->clear();
  EdSenhaBD->setFocus();
}

// In contingency, stamps the current date and time into the two contingency fields, replacing what
// they held. In the other emission forms it does nothing.
void TfConfig::VerificarContingencia() {
  if (rgFormaEmissao->checkedId() != 1) return;
  const TDateTime agora = Now();
  qobject_cast<QLineEdit*>(Controle("Geral", "dCont"))->setText(ParaQString(FormatDateTime("dd/mm/yyyy", agora)));
  qobject_cast<QLineEdit*>(Controle("Geral", "hCont"))->setText(ParaQString(FormatDateTime("hh:nn", agora)));
}

// Only the combo box is hidden; its entry stays in FChaves and keeps its value.
void TfConfig::MostrarCustodia() { cbxMecanismoGuardaDoc->setVisible(ckbGuardaDocumento->isChecked()); }

// Brings the labels and the national API box into line with the selected city. With the module
// disabled or no positive code, no lookup is made and the labels get the values of a default
// TCidadeNFSe.
void TfConfig::AplicarRegraCidade() {
  bool ok = false;
  const int codigo = edtNFS_Cidade->KeyValue().toInt(&ok);
  TCidadeNFSe cidade;
  if (cbNFS_Habilita->isChecked() && ok && codigo > 0) {
    if (CidadeNFSe) cidade = CidadeNFSe(codigo);
    // A city without provider is not kept: the reason is shown, using the lookup's own message if
    // there is one, the national option is disabled and the field is emptied so that the code is
    // not saved.
    if (cidade.Provedor == "proNenhum") {
      MostrarMensagem(cidade.Aviso.empty() ? std::string("Esta Cidade não possui provedor de NFS-e") : cidade.Aviso,
                      "..: Atenção :..", TMsgIcone::Informacao, this);
      lbProvedor->setText(ParaQString(cidade.Provedor));
      lbNFS_Cidade->clear();
      cbNFS_PadraoNacional->setEnabled(false);
      MostrarLeiauteNacional(cidade.Provedor);
      edtNFS_Cidade->Clear();
      return;
    }
  }
  lbProvedor->setText(ParaQString(cidade.Provedor));
  lbNFS_Cidade->setText(ParaQString(Join(cidade.Descricao, "\n")));
  cbNFS_PadraoNacional->setEnabled(cidade.DuasRotas);
  MostrarLeiauteNacional(cidade.Provedor);
}

// The layout follows the calendar, whatever version the city table labels the city with.
void TfConfig::MostrarLeiauteNacional(const std::string& provedor) {
  if (!lbLeiauteNacional) return;
  // The layout calendar matters only for the national provider; any other shows a dash.
  if (provedor != "proPadraoNacional") {
    lbLeiauteNacional->setText(QStringLiteral("-"));
    return;
  }
  TIniFile ini(ArquivoIni());
  const TZUReTipoAmbiente ambiente = ini.ReadInteger("WebService", "Ambiente", 2) == 1
                                         ? TZUReTipoAmbiente::taProducao
                                         : TZUReTipoAmbiente::taHomologacao;
  try {
    lbLeiauteNacional->setText(ParaQString(
        TCalendarioLeiautes::DoPrograma().Situacao(documento::NFSeNacional, ambiente, AgoraNoEstado()).Texto));
  } catch (const std::exception& e) {
    // A calendar error becomes the label's text, so it does not interrupt loading the form or
    // choosing a city.
    lbLeiauteNacional->setText(ParaQString(e.what()));
  }
}

void TfConfig::AbrirPastaLog() {
  const QString pasta = QDir::temp().filePath(QStringLiteral("Tarvo_Log"));
  // Creates the folder if it is missing, so that there is something for the file manager to open.
  QDir().mkpath(pasta);
  QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
}

void TfConfig::AbrirEmails() {
  // Disabled while the accounts window is open and enabled again after the catch, so an error does
  // not leave the button dead.
  btnEmails->setEnabled(false);
  try {
    TfCadEmailEmitente cad(this);
    cad.exec();
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ERRO", TMsgIcone::Erro, this);
  }
  btnEmails->setEnabled(true);
}

void TfConfig::TestarEmail() {
  btnTestar->setEnabled(false);
  // The destructor enables the button again on every way out, including the early returns for a
  // cancelled prompt or a bad port.
  struct TReativar {
    QPushButton* b;
    ~TReativar() { b->setEnabled(true); }
  } reativar{btnTestar};
  const auto para = PedirTexto(QStringLiteral("E-Mail:"), QStringLiteral("Para:"), false, this);
  if (!para) return;
  auto texto = [this](const char* secao, const char* chave) {
    return Trim(DeQString(qobject_cast<QLineEdit*>(Controle(secao, chave))->text()));
  };
  const std::string porta = texto("Email", "Port");
  // An empty port is allowed and leaves the mail object's own value in place. Text that is not a
  // number, zero and negative numbers stop the test here.
  if (!porta.empty() && TryStrToInt(porta).value_or(0) <= 0) {
    MostrarMensagem("\"Porta\": não é um número de porta.", "ATENÇÃO", TMsgIcone::Aviso, this);
    return;
  }
  try {
    correio::TEmail email;
    email.Para = DeQString(*para);
    email.De = texto("Email", "User");
    // The password is taken untrimmed, unlike the other fields, since spaces at its ends may
    // belong to it.
    email.Senha = DeQString(qobject_cast<QLineEdit*>(Controle("Email", "Pass"))->text());
    email.NomeDe = texto("Email", "EmailExibicao");
    email.ServidorSMTP = texto("Email", "Host");
    email.Usuario = texto("Email", "User");
    email.TSL = qobject_cast<QComboBox*>(Controle("Email", "TSL"))->currentIndex();
    email.Conexao_Segura = qobject_cast<QCheckBox*>(Controle("Email", "SSL"))->isChecked();
    email.SSLVersao = qobject_cast<QComboBox*>(Controle("Email", "SSLVERSAO"))->currentIndex();
    email.Autentica = true;
    if (!porta.empty()) email.Porta = StrToIntDef(porta, 25);
    // The account's kept choices of the file: no TLS at all, the servers' authorities.
    TIniFile ini(ArquivoIni());
    email.SemTLS = ini.ReadBool("Email", "SemTLS", false);
    email.ArquivoCA = CaminhoLocal(ini.ReadString("Email", "ArquivoCA", ""));
    email.Assunto = "Teste de Envio de Email";
    email.Menssagem = {"Teste de envio de E-Mail"};
    // The test uses the values in the controls, saved or not, apart from the two read from the
    // file above. A false result gives a warning without details, while an exception carries its
    // message into the error box.
    if (email.Enviar(false))
      MostrarMensagem("E-Mail enviado com sucesso!", "ATENÇÃO", TMsgIcone::Informacao, this);
    else
      MostrarMensagem("Não foi possível enviar o E-Mail!", "ATENÇÃO", TMsgIcone::Aviso, this);
  } catch (const std::exception& e) {
    MostrarMensagem(std::string("Erro ao enviar email de teste: \r\r") + e.what(), "ERRO", TMsgIcone::Erro, this);
  }
}

}  // namespace tarvo
