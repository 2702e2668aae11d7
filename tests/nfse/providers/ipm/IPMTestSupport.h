#pragma once

// What the tests of IPM's own layout share: a component whose provider is IPM's (1.00 or 1.01)
// on the municipal stand-in over https, and a note that fills every group the layout writes.

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/ProprioTestSupport.h"
#include "nfse/providers/ProvedoresProprio.h"
#include "nfse/providers/ipm/ZUReNFSeProviderIPM.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

inline constexpr const char* kUsuarioIPM = "ipm.usuario";
inline constexpr const char* kSenhaIPM = "S3nh@-IPM&9";
// Brusque (SC): an IPM city, TOM 8055.
inline constexpr int kCidadeIPM = 4202909;

class TComponenteIPM : public TZUReNFSeX {
public:
  inline static TClasseProvedorNFSe Classe = TClasseProprio::TZUReNFSeProviderIPM;
  TZUReNFSeProviderIPM& P() const { return *static_cast<TZUReNFSeProviderIPM*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return CriarProvedorProprio(this, Classe); }
};

// The component of the class in homologation, every operation at the address, files saved;
// the city's parameters given before the provider is made.
inline std::unique_ptr<TComponenteIPM> NovoComponenteIPM(const tarvo::teste::TTempFolder& pasta, const std::string& url,
                                                         TClasseProvedorNFSe classe = TClasseProprio::TZUReNFSeProviderIPM,
                                                         const std::string& parametros = "",
                                                         TVersaoNFSe versao = TVersaoNFSe::ve100) {
  TComponenteIPM::Classe = classe;
  auto c = TZUReDFe::Criar<TComponenteIPM>();
  ConfigurarComponenteProprio(*c, pasta);
  TConfiguracoesNFSe& cfg = c->Configuracoes();
  cfg.Geral().SetVersao(versao);
  cfg.Geral().Emitente().CNPJ = "11.222.333/0001-81";
  cfg.Geral().Emitente().WSUser = kUsuarioIPM;
  cfg.Geral().Emitente().WSSenha = kSenhaIPM;
  // The city's section as the city table gives it: the TOM code of the messages, the version,
  // the parameters and the address.
  cfg.WebServices().SetParams({"[" + std::to_string(kCidadeIPM) + "]", "Nome=Brusque", "UF=SC", "Provedor=IPM",
                               "Versao=" + VersaoNFSeToStr(versao), "Params=" + parametros, "HomRecepcionar=" + url});
  cfg.Geral().SetCodigoMunicipio(kCidadeIPM);
  return c;
}

}  // namespace tarvo::nfse::teste

namespace tarvo::nfse::teste {

// A note with every group IPM 1.00 writes.
inline TNFSe NotaIPM(const std::string& Numero = "15") {
  TNFSe n;
  n.IdentificacaoRps.Numero = Numero;
  n.IdentificacaoRps.Serie = "A";
  n.DataEmissaoRps = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.DataEmissao = n.DataEmissaoRps;
  n.Competencia = EncodeDate(2026, 3, 1);
  n.OutrasInformacoes = "Pedido 7 & 8\r\nEntrega";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.Prestador.Endereco.CodigoMunicipio = "4202909";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
  t.RazaoSocial = "Tomador & Cia";
  t.Endereco.Endereco = "Rua Azambuja";
  t.Endereco.Numero = "10";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "4202909";
  t.Endereco.CEP = "88350-000";
  t.Contato.Email = "tomador@exemplo.com.br";
  t.Contato.DDD = "47";
  t.Contato.Telefone = "33330000";
  TDadosServico& s = n.Servico;
  s.Valores.ValorServicos = 1234.5;
  s.Valores.ValorPis = 6.5;
  s.Discriminacao = "Consultoria";
  TItemServicoCollectionItem& i = *s.ItemServico.New();
  i.TribMunPrestador = TnfseSimNao::snSim;
  i.CodMunPrestacao = "4202909";
  i.ItemListaServico = "07.06";
  i.Descricao = "Consultoria\r\nmensal";
  i.Aliquota = 2;
  i.SituacaoTributaria = 0;
  i.ValorTributavel = 1234.5;
  return n;
}

}  // namespace tarvo::nfse::teste
