/*
 * Turns a loaded fiscal document into paper and a PDF through the print-out object registered for
 * its kind. PrintDANFE and PrintDACTE check the data modules, fill a settings object from the
 * loaded document and the open cdsNota row, and pass it to ExecutarImpressao, which picks the
 * printer, runs the copies, writes the PDF and records the statuses through Nota_Gravar. A
 * print-out must be registered and a document loaded before either is called. The settings objects
 * belong to the data modules, so what one job writes there is still there when the next one
 * starts.
 */
#include "core/documents/Impressao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/base/Configuracao.h"
#include "core/base/ConfiguracaoImpressao.h"
#include "core/base/Log.h"
#include "core/base/LogoNfe.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RetEnvEventoNFe.h"

namespace tarvo {

IImpressaoDFe::~IImpressaoDFe() = default;

namespace {

// Kept in a function-local static, so it is built on first use whatever the order of static
// initialisation; the reference returned lets the setter replace the pointer in place.
std::shared_ptr<IImpressaoDFe>& ImpressaoDANFEDefinida() {
  static std::shared_ptr<IImpressaoDFe> impressao;
  return impressao;
}

std::shared_ptr<IImpressaoDFe>& ImpressaoDACTEDefinida() {
  static std::shared_ptr<IImpressaoDFe> impressao;
  return impressao;
}

std::string MensagemImpressoraNaoEncontrada(const std::string& nome, const std::string& motivo) {
  return "Erro ao procurar a impressora " + nome +
         ", verifique o driver está instalado corretamente para essa impressora!\r" + motivo;
}

}  // namespace

// A null pointer takes the print-out away again: PrintDANFE then raises and ImpressorasInstaladas
// falls back to the platform's list.
void DefinirImpressaoDANFE(std::shared_ptr<IImpressaoDFe> impressao) { ImpressaoDANFEDefinida() = std::move(impressao); }
// Hands out a shared copy, so a caller keeps its print-out alive even when another one is
// registered meanwhile.
std::shared_ptr<IImpressaoDFe> ImpressaoDANFE() { return ImpressaoDANFEDefinida(); }

void DefinirImpressaoDACTE(std::shared_ptr<IImpressaoDFe> impressao) { ImpressaoDACTEDefinida() = std::move(impressao); }
std::shared_ptr<IImpressaoDFe> ImpressaoDACTE() { return ImpressaoDACTEDefinida(); }

std::vector<std::string> ImpressorasDoSistema() {
  std::vector<std::string> nomes;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) nomes.push_back(DeQString(n));
  return nomes;
}

std::vector<std::string> ImpressorasInstaladas() {
  if (auto impressao = ImpressaoDANFEDefinida()) return impressao->Impressoras();
  return ImpressorasDoSistema();
}

// The list is read anew on each call, so a stored index names the same printer only while the
// installed printers and their order stay unchanged.
int IndiceImpressora(const std::string& nome) {
  const std::vector<std::string> nomes = ImpressorasInstaladas();
  int indice = -1;
  for (std::size_t i = 0; i < nomes.size(); ++i)
    if (nomes[i] == nome) indice = static_cast<int>(i);
  return indice;
}

std::string NomeImpressora(int indice) {
  const std::vector<std::string> nomes = ImpressorasInstaladas();
  // The sign is tested before the cast to an unsigned index, so the -1 that IndiceImpressora gives
  // for an unknown name comes back as an empty name.
  if (indice < 0 || indice >= static_cast<int>(nomes.size())) return {};
  return nomes[static_cast<std::size_t>(indice)];
}

// The order of the tests is the rule, as each may override the one before. With 3 copies
// configured, FS contingency gives 2, preview makes that 1, semImpressao makes it 0, and
// peloMenosUma lifts the 0 back to 1.
int CopiasImpressao(bool contingenciaFS, int copiasConfiguradas, bool preview, bool semImpressao, bool peloMenosUma) {
  int copias = contingenciaFS ? 2 : copiasConfiguradas;
  if (preview) copias = 1;
  if (semImpressao) copias = 0;
  if (peloMenosUma && copias == 0) copias = 1;
  return copias;
}

TZUReTipoImpressao TipoDANFEDaNota(const std::string& envRec, int tipoDanfe, TZUReTipoImpressao tpImp,
                                   TZUReTipoImpressao atual) {
  if (envRec == "E") {
    if (tipoDanfe == 0) return TZUReTipoImpressao::tiRetrato;
    if (tipoDanfe == 2) return TZUReTipoImpressao::tiSimplificado;
    return TZUReTipoImpressao::tiPaisagem;
  }
  if (envRec == "R")
    return tpImp == TZUReTipoImpressao::tiRetrato ? TZUReTipoImpressao::tiRetrato : TZUReTipoImpressao::tiPaisagem;
  return atual;
}

std::string PastaPDF(const std::string& raiz, const std::string& tipo, const std::string& cnpjEmitente,
                     TDateTime emissao) {
  // Both numbers are compared as plain text, so they must be written in the same form for an
  // issued note to land in nfe_saida. An own "danfe" of 5 March 2024 ends in
  // nfe_saida/danfe/2024/03/05.
  const std::string direcao = cnpjEmitente != Emitente.CNPJCPF ? "nfe_entrada" : "nfe_saida";
  return IncluirBarra(CaminhoLocal(raiz)) + direcao + "/" + tipo + "/" + FormatDateTime("yyyy", emissao) + "/" +
         FormatDateTime("mm", emissao) + "/" + FormatDateTime("dd", emissao);
}

const char* NomeDaImpressao(int modelo) {
  switch (modelo) {
    case 57:
    case 64:
    case 67: return "DACTE";
    case 58: return "DAMDFE";
    case 65: return "DANFC-e";
    default: return "DANFE";
  }
}

TResultadoImpressao ExecutarImpressao(IImpressaoDFe& impressao, TConfiguracaoDANFE& configuracao, int copias,
                                      const std::string& impressora, int indicePadrao, int modelo) {
  TResultadoImpressao r;
  if (copias <= 0) {
    // No try surrounds this call: a PDF that fails here raises to the caller, whereas a job with
    // copies catches the failure and returns it in Erro.
    r.ArquivoPDF = impressao.ImprimirPDF(configuracao);
    return r;
  }
  std::string nome;
  const std::vector<std::string> instaladas = impressao.Impressoras();
  // A name given wins over the default index, but only when it is installed. With "A" and "B"
  // installed and default 1, "A" prints on A while an unknown "X" falls back to B. With "X" and
  // default -1, or an index beyond the list, nome stays empty, which the print-out takes as the
  // system's default printer.
  if (indicePadrao >= 0 || !impressora.empty()) {
    int indice = indicePadrao;
    if (!impressora.empty()) {
      int achado = -1;
      for (std::size_t i = 0; i < instaladas.size(); ++i)
        if (instaladas[i] == impressora) achado = static_cast<int>(i);
      if (achado >= 0) indice = achado;
    }
    if (indice >= 0 && indice < static_cast<int>(instaladas.size())) nome = instaladas[static_cast<std::size_t>(indice)];
  }
  // ImprimirPDF takes no printer argument, so the settings are where it can see the one chosen.
  configuracao.Impressora = nome;

  // Nobody asked for paper (no printer named by the note or the settings) and the machine has
  // none: the PDF is the print-out, the note keeps its status and its history says so. A
  // printer asked for and missing is a print error (41) the ERP must see.
  const bool pedida = !impressora.empty() || indicePadrao >= 0 || !Trim(ImpressoraDANFE).empty();
  if (instaladas.empty() && !configuracao.MostraPreview && !pedida) {
    try {
      r.ArquivoPDF = impressao.ImprimirPDF(configuracao);
    } catch (const std::exception& e) {
      r.Erro = e.what();
      Nota_Gravar(41, r.Erro, modelo, 0);
      return r;
    }
    // The note's present status is recorded again, so only the text in the history is new. A
    // status of 0, also used when DmDao is missing, records nothing.
    const int status = DmDao ? DmDao->cdsNota.FieldByName("STSCOD").AsInteger() : 0;
    // The path last and the reason short: the history keeps 200 characters.
    if (status > 0)
      Nota_Gravar(status, std::string("Sem impressora pedida nem instalada, ") + NomeDaImpressao(modelo) +
                                 " só em PDF: " + r.ArquivoPDF, modelo, 0);
    // Leaves before the 40 and 45 below, with Entregue still false, because no copy reached a
    // printer.
    return r;
  }

  // Only paper needs a printer: the preview and the PDF are drawn without one.
  std::string erro;
  if (instaladas.empty() && !configuracao.MostraPreview) {
    const std::string motivo = "Nenhuma impressora instalada";
    erro = impressora.empty() ? motivo : MensagemImpressoraNaoEncontrada(impressora, motivo);
  } else {
    // The first copy that fails ends the loop, but Entregue keeps what was reached before it. If
    // the second of 3 copies raises, one copy is out, the third is not tried, and the job is
    // recorded as 40 and then 41.
    try {
      for (int i = 0; i < copias; ++i) {
        impressao.Imprimir(configuracao, nome);
        r.Entregue = true;
      }
    } catch (const std::exception& e) {
      erro = e.what();
    }
  }
  // Tried even after a failed print, so the document is still kept as a file.
  try {
    r.ArquivoPDF = impressao.ImprimirPDF(configuracao);
  } catch (const std::exception& e) {
    // The printing error came first and is the one reported; a PDF error fills Erro only when
    // printing went well.
    if (erro.empty()) erro = e.what();
  }
  r.Erro = erro;
  // 40 is recorded before the closing 45 or 41, so the last status tells the outcome. Paper out
  // with a failed PDF gives 40 then 41; when both fail there is only 41.
  if (r.Entregue || !r.ArquivoPDF.empty()) Nota_Gravar(40, "", modelo, 0);
  if (erro.empty())
    Nota_Gravar(45, "", modelo, 0);
  else
    Nota_Gravar(41, erro, modelo, 0);
  return r;
}

TResultadoImpressao PrintDANFE(bool preview, bool semImpressao, const std::string& impressora, bool peloMenosUma) {
  if (!dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
  auto impressao = ImpressaoDANFEDefinida();
  if (!impressao) throw EZUReException("Impressão do DANFE não disponível");
  nfe::TNotasFiscais& notas = dmNfe->RAVuZEv().NotasFiscais();
  if (notas.Count() == 0) throw EZUReException("Nenhuma NF-e carregada no componente");
  nfe::TNFe& nfe = notas.Items(0)->NFe();
  TRowSet& nota = DmDao->cdsNota;
  const std::string envRec = nota.FieldByName("ENV_REC").AsString();

  dmNfe->ZUReDANFE.MostraSetup = preview;
  dmNfe->ZUReDANFE.MostraPreview = preview;
  const bool nfce = nfe.Ide.modelo == 65;
  TConfiguracaoDANFE& danfe = nfce ? dmNfe->RAVuZEvDANFCEFR : dmNfe->ZUReDANFE;
  if (!nfce) danfe.TipoDANFE = TipoDANFEDaNota(envRec, Geral.TIPO_DANFE, nfe.Ide.tpImp, danfe.TipoDANFE);
  const bool contingenciaFS = nfe.Ide.tpEmis == TZUReTipoEmissao::teContingencia;
  if (contingenciaFS && danfe.ProtocoloNFe.empty()) danfe.ProtocoloNFe = std::to_string(nfe.Ide.nNF);
  danfe.NFeCancelada = !nota.FieldByName("NPROTCAN").AsString().empty();
  // Set again on the chosen object, because for model 65 danfe is RAVuZEvDANFCEFR, which the two
  // assignments to ZUReDANFE above do not reach.
  danfe.MostraPreview = preview;
  if (envRec == "E") TLogoNfe::New()->InserirLogoEmitida(danfe);
  if (envRec == "R") TLogoNfe::New()->InserirLogoRecebida(danfe);
  const int copias = CopiasImpressao(contingenciaFS, dmNfe->CopiasDANFE, preview, semImpressao, peloMenosUma);
  danfe.PathPDF = PastaPDF(Geral.PathAplicativo, "danfe", nfe.Emit.CNPJCPF, nfe.Ide.dEmi);
  const std::string cancelamento = nota.FieldByName("FILE_CAN").AsString();
  // Must come after the mark was set from NPROTCAN, since the call begins by clearing it: when
  // FILE_CAN holds text, the stored event decides whether the note prints as cancelled. With a
  // blank FILE_CAN the mark from NPROTCAN stands.
  if (!Trim(cancelamento).empty()) CarregarCancelamentoNFe(cancelamento, dmNfe->RAVuZEv(), danfe);
  return ExecutarImpressao(*impressao, danfe, copias, impressora, IndiceImpressoraDANFE, nfe.Ide.modelo);
}

TResultadoImpressao PrintDACTE(bool preview, bool semImpressao, const std::string& impressora) {
  if (!dmNfe || !DMCTe || !DmDao) throw EZUReException("Módulos de dados não criados");
  auto impressao = ImpressaoDACTEDefinida();
  if (!impressao) throw EZUReException("Impressão do DACTE não disponível");
  const std::optional<TDadosDocumento> cte = DMCTe->DocumentoCarregado();
  if (!cte) throw EZUReException("Nenhum CT-e carregado no componente");
  TConfiguracaoDANFE& dacte = DMCTe->ZUReCTeDACTEFR;
  dacte.MostraPreview = preview;
  dacte.NFeCancelada = !DmDao->cdsNota.FieldByName("NPROTCAN").AsString().empty();
  // The DACTE is printed without logo and without the system text.
  dacte.Logo.clear();
  dacte.Sistema.clear();
  dacte.PathPDF = PastaPDF(Geral.PathAplicativo, "dancte", cte->EmitCNPJCPF, cte->dEmi);
  // The CT-e carries its emission type as a number, so the enum value goes through its code text
  // to an integer before the two are compared; 2 is used if that text is not numeric.
  const bool contingenciaFS = cte->tpEmis == StrToIntDef(TpEmisToStr(TZUReTipoEmissao::teContingencia), 2);
  // Copies and default printer are the ones configured for the DANFE. The final false means no
  // minimum of one copy, so semImpressao leads to a job that only writes the PDF.
  const int copias = CopiasImpressao(contingenciaFS, dmNfe->CopiasDANFE, preview, semImpressao, false);
  return ExecutarImpressao(*impressao, dacte, copias, impressora, IndiceImpressoraDANFE, 57);
}

void CarregarCancelamentoNFe(const std::string& texto, nfe::TRAVuZEv& componente, TConfiguracaoDANFE& danfe) {
  danfe.NFeCancelada = false;
  nfe::TNotasFiscais& notas = componente.NotasFiscais();
  if (notas.Count() == 0) return;
  nfe::TProcNFe& proc = notas.Items(0)->NFe().procNFe;
  // The loaded note goes back to authorised first, and only a cancellation found below makes it
  // cancelled again; the old reason is dropped because it described the 101.
  if (proc.cStat == 101) {
    proc.cStat = 100;
    proc.xMotivo.clear();
  }
  // Blank or unreadable text stops after the reset, leaving the note unmarked.
  if (Trim(texto).empty()) return;
  nfe::TRetEventoNFe evento;
  evento.XmlRetorno = texto;
  if (!evento.LerXml()) return;
  for (int i = 0; i < evento.retEvento.Count(); ++i) {
    const nfe::TRetInfEvento& ret = evento.retEvento.Items(i)->RetInfEvento;
    // Other event types and entries without a protocol number are passed over; the first
    // cancellation that has one is used and ends the search.
    if (ret.tpEvento != TZUReTipoEvento::teCancelamento || ret.nProt.empty()) continue;
    danfe.NFeCancelada = true;
    proc.cStat = ret.cStat;
    proc.nProt = ret.nProt;
    proc.dhRecbto = ret.dhRegEvento;
    proc.chNFe = ret.chNFe;
    proc.xMotivo = ret.xMotivo;
    // A blank application version in the event keeps the one already in the note's protocol.
    if (!Trim(ret.verAplic).empty()) proc.verAplic = ret.verAplic;
    return;
  }
}

std::string PastaAmbiente(const std::string& variavel) {
  const char* valor = std::getenv(variavel.c_str());
  if (!valor || !*valor) return PastaTemp();
  return IncluirBarra(CaminhoLocal(valor));
}

std::string InputBoxSenha(const std::string& titulo, const std::string& texto) {
  // The dialog lives on the stack and is the parent of the layout and of each widget created
  // below, so they are destroyed with it and need no delete.
  QDialog dialogo;
  dialogo.setWindowTitle(ParaQString(titulo));
  auto* layout = new QVBoxLayout(&dialogo);
  layout->addWidget(new QLabel(ParaQString(texto), &dialogo));
  auto* edit = new QLineEdit(&dialogo);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(255);
  layout->addWidget(edit);
  auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
  QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
  QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  layout->addWidget(botoes);
  // Cancelling and confirming an empty edit both give an empty text, so the caller cannot tell
  // them apart.
  return dialogo.exec() == QDialog::Accepted ? DeQString(edit->text()) : std::string();
}

}  // namespace tarvo
