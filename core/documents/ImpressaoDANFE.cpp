/*
 * Renders the first note loaded in dmNfe's component, on paper or as a PDF. Imprimir and
 * ImprimirPDF each adjust a copy of the settings and pass it to Preparar, which picks one of two
 * report objects, FDANFCE for model 65 and FDANFE otherwise, and puts the settings and templates
 * on it. Both report objects last as long as their owner, so they are set up again for each job.
 */
#include "core/documents/ImpressaoDANFE.h"

#include <QPrinterInfo>

#include <filesystem>

#include "core/base/ConfiguracaoImpressao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "dfe/base/Exceptions.h"
#include "nfe/model/NFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo {

using printouts::TRAVuZEvDANFCEFR;
using printouts::TRAVuZEvDANFEFR;

TImpressaoDANFE::TImpressaoDANFE()
    : FDANFE(std::make_unique<TRAVuZEvDANFEFR>()), FDANFCE(std::make_unique<TRAVuZEvDANFCEFR>()) {}
TImpressaoDANFE::~TImpressaoDANFE() = default;

std::vector<std::string> TImpressaoDANFE::Impressoras() {
  std::vector<std::string> nomes;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) nomes.push_back(DeQString(n));
  return nomes;
}

std::string TImpressaoDANFE::ModeloDANFE(const std::string& arquivo, TZUReTipoImpressao tipo, int modelo) {
  std::error_code ec;
  // A configured template wins when it is an existing file. The error_code form makes a path that
  // cannot be examined count as absent instead of raising.
  if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec)) return arquivo;
  // The templates travel inside the program; a file of the same name beside it replaces one.
  const char* nome = modelo == 65                                    ? "DANFCe.xml"
                     : tipo == TZUReTipoImpressao::tiPaisagem        ? "DANFePaisagem.xml"
                     : tipo == TZUReTipoImpressao::tiSimplificado    ? "DANFeSimplificado.xml"
                                                                     : "DANFeRetrato.xml";
  // If the chosen template cannot be had, the portrait one is used; when that fails as well, its
  // exception goes on to the caller.
  try {
    return printouts::ModeloDoPrograma(nome);
  } catch (const printouts::ERelatorio&) {
    return printouts::ModeloDoPrograma("DANFeRetrato.xml");
  }
}

printouts::TZUReDFeDANFeReport& TImpressaoDANFE::Preparar(const TConfiguracaoDANFE& c) {
  if (!dmNfe) throw EZUReException("Módulos de dados não criados");
  nfe::TRAVuZEv& componente = dmNfe->RAVuZEv();
  if (componente.NotasFiscais().Count() == 0) throw EZUReException("Nenhuma NF-e carregada no componente");
  const nfe::TNFe& nota = componente.NotasFiscais().Items(0)->NFe();
  const bool nfce = nota.Ide.modelo == 65;
  printouts::TZUReDFeDANFeReport& d = nfce ? static_cast<printouts::TZUReDFeDANFeReport&>(*FDANFCE)
                                           : static_cast<printouts::TZUReDFeDANFeReport&>(*FDANFE);
  d.SetRAVuZEv(&componente);
  d.SetExpandeLogoMarca(c.ExpandeLogoMarca);
  d.SetLogo(c.Logo);
  if (!c.Sistema.empty()) d.SetSistema(c.Sistema);
  d.SetMostraStatus(c.MostraStatus);
  d.SetTipoDANFE(c.TipoDANFE);
  d.CasasDecimais().SetqCom(c.CasasDecimais.qCom);
  d.CasasDecimais().SetvUnCom(c.CasasDecimais.vUnCom);
  d.SetPathPDF(c.PathPDF);
  d.SetImpressora(c.Impressora);
  // ExecutarImpressao calls Imprimir once per copy, so each call must print one; with the full
  // number here, 3 copies would come out as 9.
  d.SetNumCopias(1);
  d.SetMostraPreview(c.MostraPreview);
  d.SetMostraSetup(c.MostraSetup);
  d.Protocolo = c.ProtocoloNFe;
  d.Cancelada = c.NFeCancelada;
  // The retail note the ERP marks tpImp 6 prints on the simplified layout whatever the setting.
  const TZUReTipoImpressao tipo = nota.Ide.modelo == 55 && nota.Ide.tpImp == TZUReTipoImpressao::tiSimplificadoTipo2
                                      ? TZUReTipoImpressao::tiSimplificado
                                      : c.TipoDANFE;
  const std::string modelo = ModeloDANFE(c.FastFile, tipo, nota.Ide.modelo);
  // The receipt stub, discount, item detail and payment options are passed on only for FDANFE;
  // both reports get the event and voiding templates.
  if (nfce) {
    FDANFCE->SetFastFile(modelo);
    FDANFCE->SetFastFileEvento(printouts::ModeloDoPrograma("EventoNFe.xml"));
    FDANFCE->SetFastFileInutilizacao(printouts::ModeloDoPrograma("InutilizacaoNFe.xml"));
  } else {
    FDANFE->SetFastFile(modelo);
    FDANFE->SetFastFileEvento(printouts::ModeloDoPrograma("EventoNFe.xml"));
    FDANFE->SetFastFileInutilizacao(printouts::ModeloDoPrograma("InutilizacaoNFe.xml"));
    FDANFE->ExibeResumoCanhoto = c.ExibeResumoCanhoto;
    FDANFE->ImprimeDescPorPercentual = c.ImprimeDescPorPercentual;
    FDANFE->ImprimeDetalhamentoEspecifico = c.ImprimeDetalhamentoEspecifico;
    FDANFE->ExibeCampoDePagamento = static_cast<printouts::TdfeInformacoesDePagamento>(c.ExibeCampoDePagamento);
    FDANFE->PosCanhoto = c.PosCanhoto;
  }
  return d;
}

void TImpressaoDANFE::Imprimir(const TConfiguracaoDANFE& impressao, const std::string& impressora) {
  TConfiguracaoDANFE c = impressao;
  c.Impressora = impressora;
  auto& d = Preparar(c);
  // Preparar has already checked dmNfe and that a note is loaded, so it must run before this line
  // takes the first note's address.
  d.ImprimirDANFE(&dmNfe->RAVuZEv().NotasFiscais().Items(0)->NFe());
}

std::string TImpressaoDANFE::ImprimirPDF(const TConfiguracaoDANFE& impressao) {
  TConfiguracaoDANFE c = impressao;
  // A preview job asks for its PDF with MostraPreview still set; switching it off in the copy
  // keeps the preview setting out of the PDF step and leaves the caller's settings alone.
  c.MostraPreview = false;
  auto& d = Preparar(c);
  d.SetNomeDocumento("");
  d.ImprimirDANFEPDF(&dmNfe->RAVuZEv().NotasFiscais().Items(0)->NFe());
  return d.ArquivoPDF();
}

}  // namespace tarvo
