/*
 * Adapts the DSF provider to Campinas by rewriting part of the RPS signature text and taking the
 * batch's transaction flag from the note list.
 */
#include "nfse/providers/isscampinas/ZUReNFSeProviderISSCampinas.h"

#include "dfe/base/StrUtils.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CamposFixos.h"

namespace tarvo::nfse {

TZUReNFSeProviderISSCampinas::~TZUReNFSeProviderISSCampinas() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSCampinas::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderISSCampinas>(AOwner);
}

std::string TZUReNFSeProviderISSCampinas::TextoAssinaturaRps(const TNFSe& n) {
  // The DSF text with its piece 5 (2 characters from the 46th) and its last piece replaced.
  const std::string dsf = TZUReNFSeProviderISSDSF::TextoAssinaturaRps(n);
  const std::string documento = OnlyNumbers(n.Tomador.IdentificacaoTomador.CpfCnpj);
  // 11 digits are a CPF, 14 a CNPJ; any other length, including none, gives "3".
  const std::string tipo = documento.size() == 11 ? "1" : documento.size() == 14 ? "2" : "3";
  const std::string tributacao = CampoAEsquerda(TipoTributacaoRPSToStr(n.TipoTributacaoRPS), 2);
  constexpr std::size_t kInicioTributacao = 11 + 5 + 12 + 8;
  // The offset is 36 and the final 14 characters are dropped. For a text of 100, this keeps 48 and
  // the result has 101, one more for tipo. Below 52 characters the unsigned subtraction would
  // wrap.
  const std::string resto = dsf.substr(kInicioTributacao + 2, dsf.size() - 14 - kInicioTributacao - 2);
  return dsf.substr(0, kInicioTributacao) + tributacao + resto + tipo +
         CampoADireita(documento, 14);
}

bool TZUReNFSeProviderISSCampinas::TransacaoDoLote() const { return Owner()->NotasFiscais().Transacao; }

}  // namespace tarvo::nfse
