#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/ConfiguracaoImpressao.h"
#include "core/persistence/DocumentoNota.h"
#include "dfe/base/DateTime.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo::nfe {
class TRAVuZEv;
class NotaFiscal;
}  // namespace tarvo::nfe

namespace tarvo {

class TCertificadosConf;
class TConfiguracoes;
class TIniFile;

// The data module of the issuing NF-e component and of the settings of its DANFE and DANFC-e
// print-outs. Its creation loads Tarvo.ini and sets the component up; the component's
// status-change event stores every web-service result in the database (StatusComponentes).
class TdmNfe {
public:
  // The component with the settings the module keeps before any set-up runs.
  TdmNfe();
  ~TdmNfe();
  TdmNfe(const TdmNfe&) = delete;
  TdmNfe& operator=(const TdmNfe&) = delete;

  // CarregarConfiguracao, then ConfigurarNFe, then LastStatus idle.
  void DataModuleCreate();
  // Applies Tarvo.ini and the global records to the component and its print-outs (also run by
  // the settings window after a save). A DANFE layout or a logo that cannot be used is
  // reported in a box and does not stop the start-up.
  void ConfigurarNFe();

  // The status-change handler of the component.
  void RAVuZEvStatusChange();

  nfe::TRAVuZEv& RAVuZEv() const { return *FRAVuZEv; }

  // The print-out settings the set-up works out (the print-out library takes them).
  TConfiguracaoDANFE ZUReDANFE;
  TConfiguracaoDANFE RAVuZEvDANFCEFR;
  // [DANFE] Copias (default 1).
  int CopiasDANFE = 1;
  // The component state seen by the previous status-change event.
  nfe::TStatusRAVuZEv LastStatus = nfe::TStatusRAVuZEv::stIdle;

  // The expiry of the configured certificate; empty while no certificate is configured. A
  // failed loading raises.
  std::function<TDateTime()> CertDataVenc;
  // The document loaded in the component (item 0 of its note list; model 57: the CT-e
  // component), for the note save; empty result: no document loaded.
  std::function<std::optional<TDadosDocumento>(int modelo)> DocumentoCarregado;

private:
  std::unique_ptr<nfe::TRAVuZEv> FRAVuZEv;
};

extern TdmNfe* dmNfe;

// The document record the note save reads of a loaded NF-e.
TDadosDocumento DocumentoDaNFe(const nfe::NotaFiscal& nota);

// True when the NF-e status service answers that it is in operation (107), with momento = the
// service's receipt time; false with mensagem = "Sefaz: " + the reason and momento = now. A
// failed call raises a plain error with its text (momento = now).
bool FncStServicoSefaz(TDateTime& momento, std::string& mensagem);
// What the batch record keeps of a send: the batch number, the request, the answer.
struct TEnvioGuardado {
  std::string Lote, DadosMsg, RetWS;
  TDateTime dhRecbto = 0;
  bool Sincrono = false;
};
// The last send of a component.
TEnvioGuardado EnvioGuardado(nfe::TRAVuZEv& componente);
// Stores sends made by other components than the module's (the cycle's concurrent senders) as
// the module stores its own, in one transaction.
void GuardarEnviosSincronos(const std::vector<TEnvioGuardado>& envios);

// The settings the issuing and the received-documents components keep before any set-up; the
// CT-e component keeps the same ones.
void AplicarConfiguracaoInicialDFe(TConfiguracoes& configuracoes);
void AplicarConfiguracaoInicialNFe(nfe::TRAVuZEv& componente);

// The archive root by the component's environment ([Geral] PathArquivos, else the program's
// folder, then "arqs_homologacao" or "arqs_producao") into Geral.PathAplicativo, the folder of
// the copies of the exchanged files (PastaDeCopias), the proxy of the section given and the
// certificate (AplicarCertificado).
void AplicarRaizProxyCertificado(TConfiguracoes& configuracoes, const TIniFile& ini, const std::string& secaoProxy);
// The state and environment of [WebService], no message boxes; then the archive root, the proxy
// of that section and the certificate (AplicarRaizProxyCertificado): the CT-e's and the MDF-e's.
void AplicarWebServiceDoPrograma(TConfiguracoes& configuracoes, const TIniFile& ini, const std::string& secaoProxy);

// The files of certificate authorities of [DFe]: ArquivoCA, the authorities the servers' chains
// are checked against besides the system's bundle, and ArquivoCAAssinaturas, the signers'.
void AplicarArquivosCA(TConfiguracoes& configuracoes, const TIniFile& ini);

// Where a component keeps the copies of the files it exchanges when [Geral] BackupGeral is on:
// [Geral] PathSalvar, else "Docs" in the data folder ([Geral] PathArquivos, else the program's
// folder), so that it lies where the program may write.
std::string PastaDeCopias(const TIniFile& ini);

// The certificate of a component from [Certificado]: its serial number (NumSerie), where the
// tokens holding certificates are looked for (ModuloPKCS11: a PKCS#11 module's path, empty for
// the modules p11-kit lists; Token: a token's label or serial number, empty for any) and the
// token's PIN for the cycles no one attends (Senha, stored protected).
void AplicarCertificado(TCertificadosConf& certificados, const TIniFile& ini);

}  // namespace tarvo
