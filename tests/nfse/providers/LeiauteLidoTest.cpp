// Every row of the registry whose provider states the layout it reads (the ABRASF families, the
// national layout, the own layouts) refuses a document of another layout, naming what it expected
// and what came, rather than reading it as an empty note; what its own writer wrote it takes, and
// reads something of.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/CidadesDasLinhas.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste::leiaute {
namespace {

using linhas::CidadeDaLinha;
using linhas::kCidadeDoTeste;
using linhas::NomeProvedor;
using linhas::SecaoDaCidadeDoTeste;
using linhas::TextoVersao;

// An RPS of each ABRASF line, with its number, issuer and value: what an empty reading loses.
constexpr const char* kRpsAbrasf2 =
    "<Rps xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><InfDeclaracaoPrestacaoServico Id=\"Dec_1A\">"
    "<Rps><IdentificacaoRps><Numero>1</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    "<DataEmissao>2026-03-10</DataEmissao><Status>1</Status></Rps><Competencia>2026-03-10</Competencia>"
    "<Servico><Valores><ValorServicos>100.00</ValorServicos></Valores><IssRetido>2</IssRetido>"
    "<ItemListaServico>01.02</ItemListaServico><Discriminacao>Consultoria</Discriminacao>"
    "<CodigoMunicipio>3550308</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS></Servico>"
    "<Prestador><CpfCnpj><Cnpj>06157250000116</Cnpj></CpfCnpj></Prestador>"
    "<OptanteSimplesNacional>2</OptanteSimplesNacional><IncentivoFiscal>2</IncentivoFiscal>"
    "</InfDeclaracaoPrestacaoServico></Rps>";
constexpr const char* kRpsAbrasf1 =
    "<Rps xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\"><InfRps Id=\"R1\">"
    "<IdentificacaoRps><Numero>1</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    "<DataEmissao>2026-03-10T10:00:00</DataEmissao><NaturezaOperacao>1</NaturezaOperacao>"
    "<OptanteSimplesNacional>2</OptanteSimplesNacional><IncentivadorCultural>2</IncentivadorCultural>"
    "<Status>1</Status><Servico><Valores><ValorServicos>100.00</ValorServicos><IssRetido>2</IssRetido>"
    "</Valores><ItemListaServico>0102</ItemListaServico><Discriminacao>Consultoria</Discriminacao>"
    "<CodigoMunicipio>3550308</CodigoMunicipio></Servico><Prestador><Cnpj>06157250000116</Cnpj>"
    "</Prestador></InfRps></Rps>";

// The documents of other layouts a row is given, each with its root: an RPS of the ABRASF 1.x
// line, one of the 2.x line and the national DPS, but for the row's own.
struct TDocumentoAlheio {
  std::string Texto;
  std::string Raiz;
};
std::vector<TDocumentoAlheio> DocumentosAlheios(const TLinhaProvedorNFSe& l) {
  std::vector<TDocumentoAlheio> r;
  const TFamiliaProvedorNFSe f = l.Classe.Familia();
  const bool nacional = l.Provedor == TnfseProvedor::proPadraoNacional;
  if (f != TFamiliaProvedorNFSe::Abrasf1) r.push_back({kRpsAbrasf1, "Rps"});
  if (f != TFamiliaProvedorNFSe::Abrasf2) r.push_back({kRpsAbrasf2, "Rps"});
  if (!nacional)
    r.push_back({tarvo::teste::ReadTestFile(tarvo::teste::SourceDir() +
                                            "/tests/nfse/providers/nacional/fixtures/dps-todos-os-grupos_v1.01.xml"),
                 "DPS"});
  return r;
}

std::string NomeDoTeste(const ::testing::TestParamInfo<TLinhaProvedorNFSe>& i) {
  std::string n = NomeProvedor(i.param.Provedor) + (i.param.TodasAsVersoes ? "" : "_" + TextoVersao(i.param.Versao));
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

class LeiauteLido : public ::testing::TestWithParam<TLinhaProvedorNFSe> {
protected:
  static void SetUpTestSuite() { Tabela.Carregar(); }
  static void TearDownTestSuite() { Tabela.Liberar(); }

  // A component whose provider is the row's, for a city it serves.
  std::unique_ptr<TZUReNFSeX> Componente(const TLinhaProvedorNFSe& l) {
    int cidade = 0;
    const auto linhas = Tabela.LinhasDaLinha(l, cidade);
    auto c = TZUReDFe::Criar<TZUReNFSeX>();
    TConfiguracoesNFSe& cfg = c->Configuracoes();
    cfg.WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    cfg.WebServices().SetUF("SP");
    cfg.Geral().SetRotaNacionalParaEmissores(false);
    cfg.WebServices().CompartilharParams(linhas);
    cfg.Geral().SetCodigoMunicipio(cidade);
    return c;
  }

  static inline linhas::TTabelaDasLinhas Tabela;
};

TEST_P(LeiauteLido, RecusaODocumentoDeOutroLeiauteEAceitaOSeu) {
  const TLinhaProvedorNFSe& l = GetParam();
  auto c = Componente(l);
  TZUReNFSeXProvider* p = c->Provider();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(c->Configuracoes().Geral().Provedor(), l.Provedor);

  if (p->ConfigGeral().LeiauteLido.Elementos.empty()) {
    // An own layout states none yet: its reader is not checked here.
    EXPECT_EQ(l.Classe.Familia(), TFamiliaProvedorNFSe::Proprio);
    return;
  }
  TtpXML tipo{};
  std::string tratado;
  for (const TDocumentoAlheio& alheio : DocumentosAlheios(l)) {
    SCOPED_TRACE(alheio.Texto.substr(0, 60));
    std::string m;
    try {
      TNFSe nota;
      p->LerXML(alheio.Texto, nota, tipo, tratado);
      ADD_FAILURE() << "lido sem erro: RPS \"" << nota.IdentificacaoRps.Numero << "\", valor "
                    << nota.Servico.Valores.ValorServicos;
    } catch (const EZUReNFSeException& e) {
      m = e.what();
    }
    EXPECT_EQ(m.find("Documento de outro leiaute para o provedor " + NomeProvedor(l.Provedor) + " "), 0u) << m;
    EXPECT_NE(m.find("esperado "), std::string::npos) << m;
    EXPECT_NE(m.find("recebido <" + alheio.Raiz + ">"), std::string::npos) << m;
  }

  // What the row's writer writes for a note is of the layout its reader takes (what else the
  // reader makes of this note is for the provider's own tests).
  TNFSe escrita = NotaCompletaAbrasf2();
  escrita.Prestador.IdentificacaoPrestador.CpfCnpj = "06157250000116";
  escrita.Prestador.RazaoSocial = "Empresa de Teste Ltda";
  std::string xml, alertas;
  try {
    if (!p->GerarXml(escrita, xml, alertas) || xml.empty()) return;
  } catch (const std::exception&) {
    return;  // a writer that needs more than this note says so itself; its own tests hold it
  }
  TNFSe lida;
  std::string recusa;
  try {
    p->LerXML(xml, lida, tipo, tratado);
  } catch (const EZUReNFSeException& e) {
    recusa = e.what();
  }
  EXPECT_EQ(recusa.find("Documento de outro leiaute"), std::string::npos) << recusa << "\n" << xml;
  // Nor is it read as an empty note: something of what the note stated comes back.
  if (recusa.empty()) {
    const bool algo = !lida.IdentificacaoRps.Numero.empty() || !lida.Prestador.IdentificacaoPrestador.CpfCnpj.empty() ||
                      !lida.Tomador.IdentificacaoTomador.CpfCnpj.empty() || !lida.Tomador.RazaoSocial.empty() ||
                      lida.Servico.Valores.ValorServicos != 0 || !lida.Servico.Discriminacao.empty() ||
                      lida.Servico.ItemServico.Count() > 0;
    EXPECT_TRUE(algo) << "nada lido do documento do próprio escritor:\n" << xml;
  }
}

// What the refusal says, for the three checks: the element, its namespace, its version.
TEST_F(LeiauteLido, ARecusaNomeiaOEsperadoEORecebido) {
  const std::string dps = tarvo::teste::ReadTestFile(
      tarvo::teste::SourceDir() + "/tests/nfse/providers/nacional/fixtures/dps-todos-os-grupos_v1.01.xml");
  auto noutroNameSpace = [&] {
    std::string t = dps;
    const std::string ns = "http://www.sped.fazenda.gov.br/nfse";
    t.replace(t.find(ns), ns.size(), "http://www.sped.fazenda.gov.br/nfse-x");
    return t;
  };
  const std::string nfse2 =
      "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse versao=\"3.00\"><InfNfse Id=\"n1\">"
      "<Numero>55</Numero></InfNfse></Nfse></CompNfse>";
  struct TCaso {
    TnfseProvedor Provedor;
    TVersaoNFSe Versao;
    std::string Documento;
    std::string Mensagem;
  };
  const TCaso casos[] = {
      // A 2.x RPS for a city the table has at 1.00.
      {TnfseProvedor::proWebISS, TVersaoNFSe::ve100, kRpsAbrasf2,
       "Documento de outro leiaute para o provedor WebISS 1.00: esperado <InfRps> ou <InfNfse>, recebido <Rps> no "
       "namespace \"http://www.abrasf.org.br/nfse.xsd\""},
      {TnfseProvedor::proWebISS, TVersaoNFSe::ve202, kRpsAbrasf1,
       "Documento de outro leiaute para o provedor WebISS 2.02: esperado <InfDeclaracaoPrestacaoServico> ou "
       "<InfNfse>, versão 2.x, recebido <Rps> no namespace \"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\""},
      {TnfseProvedor::proWebISS, TVersaoNFSe::ve202, nfse2,
       "Documento de outro leiaute para o provedor WebISS 2.02: esperado <InfDeclaracaoPrestacaoServico> ou "
       "<InfNfse>, versão 2.x, recebido <InfNfse> no namespace \"http://www.abrasf.org.br/nfse.xsd\", versão "
       "\"3.00\""},
      // A layout whose documents also come bare takes none or its own namespace, never another's.
      {TnfseProvedor::proEL, TVersaoNFSe::ve100, kRpsAbrasf1,
       "Documento de outro leiaute para o provedor EL 1.00: esperado <Rps> ou <Nfse> no namespace "
       "\"http://www.el.com.br/nfse/xsd/el-nfse.xsd\" ou sem namespace, recebido <Rps> no namespace "
       "\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\""},
      {TnfseProvedor::proPadraoNacional, TVersaoNFSe::ve100, noutroNameSpace(),
       "Documento de outro leiaute para o provedor PadraoNacional 1.00: esperado <infDPS> ou <infNFSe> no namespace "
       "\"http://www.sped.fazenda.gov.br/nfse\", versão 1.x, recebido <infDPS> no namespace "
       "\"http://www.sped.fazenda.gov.br/nfse-x\", versão \"1.01\""},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Mensagem);
    const TLinhaProvedorNFSe* l = TZUReNFSeXProviderManager::Linha(k.Provedor, k.Versao);
    ASSERT_NE(l, nullptr);
    auto c = Componente(*l);
    ASSERT_NE(c->Provider(), nullptr);
    TNFSe nota;
    TtpXML tipo{};
    std::string tratado;
    try {
      c->Provider()->LerXML(k.Documento, nota, tipo, tratado);
      ADD_FAILURE() << "lido sem erro";
    } catch (const EZUReNFSeException& e) {
      EXPECT_EQ(std::string(e.what()), k.Mensagem);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Registro, LeiauteLido,
                         ::testing::ValuesIn(TZUReNFSeXProviderManager::Tabela().begin(),
                                             TZUReNFSeXProviderManager::Tabela().end()),
                         NomeDoTeste);

}  // namespace
}  // namespace tarvo::nfse::teste::leiaute
