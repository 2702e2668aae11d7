/*
 * Binds the shared document configuration to the MDF-e by handing fixed names to the base
 * constructors; state stays in the bases.
 */
#include "mdfe/services/ConfiguracoesMDFe.h"

namespace tarvo::mdfe {

TArquivosConfMDFe::TArquivosConfMDFe(TConfiguracoes* AConfiguracoes)
    : TArquivosConfDocumento(AConfiguracoes, {"MDFe", "SalvarApenasMDFeProcessados"}) {}
TArquivosConfMDFe::~TArquivosConfMDFe() = default;

std::string TArquivosConfMDFe::GetPathMDFe(TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  // The path is read on each call, so a later SetPathMDFe changes the next result.
  return GetPath(FPathDocumento, "MDFe", CNPJ, IE, Data, "MDFe");
}

TConfiguracoesMDFe::TConfiguracoesMDFe(TZUReDFe* AOwner) : TConfiguracoesDocumento(AOwner, "MDFe", "ZUReMDFeServicos") {}
TConfiguracoesMDFe::~TConfiguracoesMDFe() = default;

}  // namespace tarvo::mdfe
