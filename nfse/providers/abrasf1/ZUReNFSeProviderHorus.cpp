/*
 * Points each call at the service of one city. CriarServiceClient takes the operation's URL, gets
 * the alias from AliasCidade, joins both in EnderecoServico and installs a service description
 * holding that address before the family creates the client.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderHorus.h"

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"

namespace tarvo::nfse {

TZUReNFSeProviderHorus::~TZUReNFSeProviderHorus() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderHorus::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return NovoAbrasf1<TZUReNFSeProviderHorus>(AOwner, ALinha);
}

std::string TZUReNFSeProviderHorus::AliasCidade() const {
  // In homologation the city's parameter is not consulted, so a city without an alias can still be
  // tested.
  if (FAOwner->Configuracoes().WebServices().AmbienteCodigo() == 2) return "teste";
  return Trim(ConfigGeral().Params().ValorParametro("AliasCidade"));
}

std::string TZUReNFSeProviderHorus::EnderecoServico(const std::string& AAlias, const std::string& AURL) {
  std::string host = AURL;
  if (const std::size_t p = host.find("://"); p != std::string::npos) host = host.substr(p + 3);
  // Cuts path, port and query. For alias z and a.b.c:80/x the host is a.b.c, the suffix .b.c and
  // the new host z.b.c; a host without a dot leaves the alias alone.
  host = host.substr(0, host.find_first_of("/:?#"));
  const std::size_t ponto = host.find('.');
  const std::string sufixo = ponto == std::string::npos ? std::string() : host.substr(ponto);
  return "http://" + AAlias + sufixo + "/service?wsdl";
}

std::unique_ptr<TZUReNFSeXWebservice> TZUReNFSeProviderHorus::CriarServiceClient(TMetodo AMetodo) {
  const std::string url = GetWebServiceURL(AMetodo);
  // Without an address the family's refusal names what is missing.
  if (Trim(url).empty()) return TZUReNFSeProviderABRASFv1::CriarServiceClient(AMetodo);
  const std::string alias = AliasCidade();
  // Only letters, digits and "-" may name a host's label.
  if (alias.empty() || alias.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") !=
                           std::string::npos)
    throw EZUReNFSeException("O provedor Horus necessita do parâmetro AliasCidade da cidade, um nome de letras, "
                             "dígitos e hífens; o da cidade é \"" + alias + "\".");
  // Assigned afresh on each call, so the entry added below never piles up. It is a member because
  // SetServicoWS receives its address.
  FServicoDaCidade = ServicoHorus();
  const std::string endereco = EnderecoServico(alias, url);
  // Both environments get the same address, as the alias already depends on the environment.
  FServicoDaCidade.NomesPorAmbiente.push_back({"{EnderecoHorus}", endereco, endereco});
  SetServicoWS(&FServicoDaCidade);
  return TZUReNFSeProviderABRASFv1::CriarServiceClient(AMetodo);
}

}  // namespace tarvo::nfse
