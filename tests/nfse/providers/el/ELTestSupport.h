/*
 * Gives the EL tests a ready component and a filled note. NovoComponenteEL fills the issuer's
 * data, sets the provider and then loads the test address into that provider's web-service
 * settings. NotaEL returns a note by value, so a test can change its copy freely. The tests
 * compare the XML written from it with literal texts, so a changed value here also changes what
 * they must expect. SchemaEL gives the path of the schema the batch document is checked against.
 */
#pragma once

// What the tests of EL's own layout share: a component whose provider is EL's, on the
// municipal stand-in (which, as EL, asks for no client certificate), and a note that fills
// every group the layout writes.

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
#include "nfse/providers/el/ZUReNFSeProviderEL.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// Masked on purpose: the requests are expected to carry the digits alone, 11222333000181.
inline constexpr const char* kCnpjEL = "11.222.333/0001-81";
// The < has to leave as &lt; in the login request, which shows that the password is escaped.
inline constexpr const char* kSenhaEL = "S3nh@-EL<9";
inline constexpr const char* kHashEL = "h4sh-da-sessao-7Q2";

class TComponenteEL : public TZUReNFSeX {
public:
  // The cast is unchecked. It holds because CriarProvider below asks for the EL class, and it
  // needs SetProvider to have run first.
  TZUReNFSeProviderEL& P() const { return *static_cast<TZUReNFSeProviderEL*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorProprio(this, TClasseProprio::TZUReNFSeProviderEL);
  }
};

// The component in homologation, every operation at the address, files saved in the folder.
inline std::unique_ptr<TComponenteEL> NovoComponenteEL(const tarvo::teste::TTempFolder& pasta, const std::string& url) {
  auto c = TZUReDFe::Criar<TComponenteEL>();
  ConfigurarComponenteProprio(*c, pasta);
  TConfiguracoesNFSe& cfg = c->Configuracoes();
  cfg.Geral().Emitente().CNPJ = kCnpjEL;
  cfg.Geral().Emitente().InscMun = "12.345-6";
  cfg.Geral().Emitente().WSSenha = kSenhaEL;
  // Has to come before the address is loaded, because P() reaches into the provider this call
  // sets.
  c->SetProvider();
  TZUReIniFile ini;
  // The section name must equal the code passed to LoadUrlHomologacao on the next line.
  ini.SetText("[9999999]\nHomRecepcionar=" + url + "\n");
  c->P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
  return c;
}

// A note with every group EL writes.
inline TNFSe NotaEL(const std::string& Numero = "12") {
  TNFSe n;
  n.IdentificacaoRps.Numero = Numero;
  n.IdentificacaoRps.Serie = "A1";
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retEstimativa;
  n.OptanteSimplesNacional = TnfseSimNao::snNao;
  n.IncentivadorCultural = TnfseSimNao::snNao;
  n.StatusRps = TStatusRPS::srNormal;
  // The CR LF is written as a semicolon and read back as CR LF, which the tests check both ways.
  n.OutrasInformacoes = "Pedido 77\r\nEntrega em março";
  TDadosPrestador& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  p.IdentificacaoPrestador.InscricaoMunicipal = "123456";
  p.RazaoSocial = "Prestadora & Filhos Ltda";
  p.NomeFantasia = "Prestadora";
  p.Endereco.TipoLogradouro = "Rua";
  p.Endereco.Endereco = "das Flores";
  p.Endereco.Numero = "100";
  p.Endereco.Bairro = "Centro";
  p.Endereco.CodigoMunicipio = "2903201";
  p.Endereco.xMunicipio = "Barreiras";
  p.Endereco.UF = "BA";
  p.Endereco.CEP = "47800-000";
  p.Contato.Telefone = "(77) 3611-0000";
  p.Contato.Email = "contato@prestadora.com.br";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.RazaoSocial = "Tomador da Silva";
  t.Endereco.Endereco = "Avenida Brasil";
  t.Endereco.Numero = "5";
  t.Endereco.Complemento = "Apto 3";
  t.Endereco.Bairro = "Jardim";
  t.Endereco.CodigoMunicipio = "2903201";
  t.Endereco.xMunicipio = "Barreiras";
  t.Endereco.UF = "BA";
  t.Endereco.CEP = "47801000";
  t.Contato.Email = "tomador@exemplo.com.br";
  TDadosServico& s = n.Servico;
  s.CodigoMunicipio = "2903201";
  TItemServicoCollectionItem& i = *s.ItemServico.New();
  i.CodigoCnae = "6201501";
  i.CodLCServ = "01.07";
  i.CodServ = "0107";
  i.Quantidade = 2;
  i.Unidade = "UN";
  i.Descricao = "Suporte técnico\r\nmensal";
  // A percentage: 2 units at 250 make 500, and 5% of that is the ISS of 25. By default the layout
  // writes it as 0.0500.
  i.Aliquota = 5;
  i.ValorUnitario = 250;
  i.ValorISS = 25;
  TValores& v = s.Valores;
  v.ValorServicos = 500;
  v.ValorPis = 3.25;
  v.ValorIss = 25;
  v.OutrasRetencoes = 1.5;
  // 500 less 3.25 of PIS and 1.5 of other withholdings. The ISS of 25 is not deducted, since
  // IssRetido says it is not withheld.
  v.ValorLiquidoNfse = 495.25;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  return n;
}

inline std::string SchemaEL() { return tarvo::teste::SharedPath("schemas/nfse/el-1.00/el-nfse.xsd"); }

}  // namespace tarvo::nfse::teste
