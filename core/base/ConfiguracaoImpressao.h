#pragma once

#include <string>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// The settings the print-out set-up gives the DANFE, DANFC-e and DACTE print-outs, worked out
// from Tarvo.ini and the global records; the print-outs take them as they stand.

enum class TCampoPagamentoDANFE { eipNunca, eipAdicionais, eipQuadro };

struct TCasasDecimais {
  int qCom = 3;
  int vUnCom = 4;
  std::string MaskqCom;   // "%2.3n"; empty for the DACTE
  std::string MaskvUnCom;
};

struct TConfiguracaoDANFE {
  bool ExpandeLogoMarca = false;
  std::string Logo;
  std::string Sistema;
  bool ExibeResumoCanhoto = false;
  bool MostraStatus = false;
  TZUReTipoImpressao TipoDANFE = TZUReTipoImpressao::tiRetrato;
  bool ImprimeDescPorPercentual = false;
  bool ImprimeDetalhamentoEspecifico = false;
  TCampoPagamentoDANFE ExibeCampoDePagamento = TCampoPagamentoDANFE::eipNunca;
  std::string FastFile;  // the template
  TCasasDecimais CasasDecimais;
  TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
  // Set by the folder set-up and the print routines.
  std::string PathPDF;
  std::string Impressora;
  std::string ProtocoloNFe;
  bool NFeCancelada = false;
  bool MostraPreview = false;
  bool MostraSetup = false;
};

// Raises "Informe o tipo do danfe, paissagem ou retrato" for a [Geral] DANFE_TIPO that no
// setting names (0 portrait, 1 landscape, 2 simplified, and 5 and 7, which print landscape).
TConfiguracaoDANFE ConfigurarDANFE();
TConfiguracaoDANFE ConfigurarDANFCe();
TConfiguracaoDANFE ConfigurarDACTe();

}  // namespace tarvo
