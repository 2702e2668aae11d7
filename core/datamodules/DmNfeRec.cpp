/*
 * Keeps a second NF-e component, used for received documents, aligned with the issuing one, and
 * collects import messages. Settings are not read from the ini here: Configurar copies them from
 * dmNfe, which must be set up first and calls it again after each set-up. Both message lists go
 * through Inserir, which keeps them sorted.
 */
#include "core/datamodules/DmNfeRec.h"

#include <algorithm>

#include "core/datamodules/DmNfe.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo {

TdmNfeRec* dmNfeRec = nullptr;

namespace {

void Inserir(std::vector<TMensagemImportacao>& lista, int numero, const std::string& tipo, const std::string& mensagem,
             const std::string& arquivo) {
  // Texts are cut to 200, 30 and 200 before they are stored.
  TMensagemImportacao m{numero, Utf8Substr(arquivo, 0, 200), Utf8Substr(tipo, 0, 30), Utf8Substr(mensagem, 0, 200)};
  // upper_bound places equal numbers after those already there: adding 5 to 3, 5, 7 gives 3, 5, 5,
  // 7 with the new one second, so messages of one note stay in order of arrival.
  auto pos = std::upper_bound(lista.begin(), lista.end(), numero,
                              [](int n, const TMensagemImportacao& x) { return n < x.NFNumero; });
  lista.insert(pos, std::move(m));
}

}  // namespace

TdmNfeRec::TdmNfeRec() : FRAVuZEv(TZUReDFe::Criar<nfe::TRAVuZEv>()) {
  AplicarConfiguracaoInicialNFe(*FRAVuZEv);
  FRAVuZEv->Configuracoes().Geral().SetVersaoQRCode(nfe::TdfeVersaoQrCode::veqr000);
  RAVuZEvDANFEFR1.TipoDANFE = TZUReTipoImpressao::tiSemGeracao;
}

TdmNfeRec::~TdmNfeRec() {
  if (dmNfeRec == this) dmNfeRec = nullptr;
}

void TdmNfeRec::DataModuleCreate() { Configurar(); }

void TdmNfeRec::Configurar() {
  // Without an issuing module there is nothing to copy, and the constructor's settings remain.
  if (!dmNfe) return;
  const nfe::TConfiguracoesNFe& origem = dmNfe->RAVuZEv().Configuracoes();
  nfe::TConfiguracoesNFe& destino = FRAVuZEv->Configuracoes();
  destino.Certificados().SetNumeroSerie(origem.Certificados().NumeroSerie());
  destino.Certificados().SetModuloPKCS11(origem.Certificados().ModuloPKCS11());
  destino.Certificados().SetTokenPKCS11(origem.Certificados().TokenPKCS11());
  destino.Certificados().SetSenha(origem.Certificados().Senha());
  destino.WebServices().SetAmbiente(origem.WebServices().Ambiente());
  destino.WebServices().SetUF(origem.WebServices().UF());
  destino.Geral().SetRetirarEspacos(false);
}

void TdmNfeRec::GravaMSG(int numero, const std::string& tipo, const std::string& mensagem, const std::string& arquivo) {
  // Stored texts are already cut, so the new one is cut before comparing. Number and file are
  // ignored: the same text for notes 7 and 9 is listed once.
  const std::string texto = Utf8Substr(mensagem, 0, 200);
  for (const TMensagemImportacao& m : cdsMenssagens)
    if (m.Mensagem == texto) return;
  Inserir(cdsMenssagens, numero, tipo, mensagem, arquivo);
}

void TDMCTe::GravaMSG(int numero, const std::string& tipo, const std::string& mensagem, const std::string& arquivo) {
  Inserir(cdsMenssagens, numero, tipo, mensagem, arquivo);
}

}  // namespace tarvo
