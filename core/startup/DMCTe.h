#pragma once

#include <string>
#include <vector>

#include "core/cycle/ConfiguracaoImpressao.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// One row of an import run's message list.
struct TMensagemImportacao {
  int NFNumero = 0;
  std::string Arquivo;   // up to 200 characters
  std::string Tipo;      // "ERRO" or "ALERTA"
  std::string Mensagem;  // up to 200 characters
};

// The settings of the CT-e component that ConfigurarCTe works out: the component takes them
// as they stand.
struct TConfiguracaoCTe {
  std::string UF = "SP";
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taHomologacao;
  bool Visualizar = false;
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  std::string NumeroSerie;
  bool Salvar = false;
  TZUReTipoEmissao FormaEmissao = TZUReTipoEmissao::teNormal;
  bool ArquivosSalvar = true, EmissaoPathCTe = true, AdicionarLiteral = false;
  std::string PathCTe, PathInu;
  std::string QuebradeLinha = "|";
};

// The data module of the CT-e component, with its DACTE settings and its import message list.
class TDMCTe {
public:
  TDMCTe();
  ~TDMCTe();
  TDMCTe(const TDMCTe&) = delete;
  TDMCTe& operator=(const TDMCTe&) = delete;

  // ConfigurarCTe.
  void DataModuleCreate();

  // Every call adds a row.
  void GravaMSG(int numero, const std::string& tipo, const std::string& mensagem, const std::string& arquivo);

  TConfiguracaoCTe ZUReCTe;
  TConfiguracaoDANFE ZUReCTeDACTEFR;
  std::string DACTETemplate;  // the program's folder + "DACTE_RETRATO.fr3"
  std::vector<TMensagemImportacao> cdsMenssagens;  // ordered by NFNumero
};

extern TDMCTe* DMCTe;

// Applies Tarvo.ini and the global records to the CT-e settings and its DACTE.
void ConfigurarCTe();

}  // namespace tarvo
