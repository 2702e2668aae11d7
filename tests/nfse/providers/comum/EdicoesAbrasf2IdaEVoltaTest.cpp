// The 2.x rows that speak a system's own edition of the layout, each against the schema that
// system publishes: the family's whole note (with the groups of the row's version), sent in a
// batch as the row sends it, is valid against the system's schema; the RPS written, read back by
// the row's reader and written again, says the same, canonically.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// The groups of the later versions, on top of the family's whole note, for a row of that version.
void GruposDaVersao(TNFSe& n, TVersaoNFSe versao) {
  if (versao >= TVersaoNFSe::ve203) n.Servico.Valores.ValorTotalTributos = 123.45;
  if (versao < TVersaoNFSe::ve204) {
    n.Servico.CodigoNBS.clear();
    return;
  }
  n.Servico.IdentifNaoExigibilidade = "77";
  n.Servico.Evento.idAtvEvt = "EV1";
  n.Servico.Evento.xNome = "Feira";
  n.InformacoesComplementares = "Mais";
  NovaDeducaoAbrasf2(n);
}

// What the note of GruposDaVersao holds of the later versions, and the first version that has it.
const std::pair<TVersaoNFSe, const char*> kGruposDasVersoes[] = {
    {TVersaoNFSe::ve203, "<ValTotTributos>123.45</ValTotTributos>"},
    {TVersaoNFSe::ve203, "<CodigoMunicipio>3304557</CodigoMunicipio></Intermediario>"},
    {TVersaoNFSe::ve204, "<IdentifNaoExigibilidade>77</IdentifNaoExigibilidade>"},
    {TVersaoNFSe::ve204, "<Evento><IdentificacaoEvento>EV1</IdentificacaoEvento><DescricaoEvento>Feira</DescricaoEvento>"},
    {TVersaoNFSe::ve204, "<InformacoesComplementares>Mais</InformacoesComplementares>"},
    {TVersaoNFSe::ve204, kDeducaoAbrasf2},
};

class EdicoesAbrasf2IdaEVolta : public TTesteCredenciais {};

TEST_F(EdicoesAbrasf2IdaEVolta, EachRowRoundTripsAgainstItsSystemsSchema) {
  struct TLinha {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    TVersaoNFSe Versao;  // as the city's table gives it
    const char* Pasta;
    const char* Xsd;
    std::function<void(TNFSe&)> Ajustar;  // what the system's schema has more or less
    const char* NameSpaceDoSchema = "";  // for a system that sends its messages without one
  };
  // EloTech's schema requires the list of items.
  const auto comItens = [](TNFSe& n) {
    TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
    it.ItemListaServico = "17.01";
    it.CodigoCnae = "6201500";
    it.Descricao = "Consultoria";
    it.Quantidade = 2;
    it.ValorUnitario = 500;
    it.ValorTotal = 1000;
  };
  const TLinha linhas[] = {
      {"Betha 2.02", TClasseAbrasf2::TZUReNFSeProviderBetha202, TVersaoNFSe::ve202, "betha-2.02", "nfse_v202.xsd", {}},
      {"Fiorilli", TClasseAbrasf2::TZUReNFSeProviderFiorilli200, TVersaoNFSe::ve201, "fiorilli-2.01", "nfse_v201.xsd", {}},
      {"EloTech 2.03", TClasseAbrasf2::TZUReNFSeProviderEloTech203, TVersaoNFSe::ve203, "elotech-2.03", "nfse_v2_03.xsd", comItens},
      {"EL 2.04", TClasseAbrasf2::TZUReNFSeProviderEL204, TVersaoNFSe::ve204, "el-2.04", "nfse_v2-04.xsd", {}},
      {"SmarAPD 2.03", TClasseAbrasf2::TZUReNFSeProviderSmarAPD203, TVersaoNFSe::ve203, "smarapd-2.03", "nfse_v2-03.xsd", {}},
      {"SigCorp 2.03", TClasseAbrasf2::TZUReNFSeProviderSigCorp203, TVersaoNFSe::ve203, "sigiss-2.03", "nfse_v2-03.xsd", {}},
      {"Pronim 2.03", TClasseAbrasf2::TZUReNFSeProviderPronim203, TVersaoNFSe::ve203, "pronim-2.03", "nfse_v2-03.xsd", {},
       "http://www.abrasf.org.br/nfse.xsd"},
      {"DSF 2.03", TClasseAbrasf2::TZUReNFSeProviderDSF203, TVersaoNFSe::ve203, "dsf-2.03", "nfse_v2-03_ima.xsd", {}},
      {"Giss 2.04", TClasseAbrasf2::TZUReNFSeProviderGiss204, TVersaoNFSe::ve204, "giss-2.04",
       "enviar-lote-rps-envio-v2_04.xsd", {}},
  };
  for (const TLinha& l : linhas) {
    SCOPED_TRACE(l.Nome);
    Usar(l.Classe);
    Validar(l.Pasta, l.Xsd);
    C->Configuracoes().Geral().SetVersao(l.Versao);
    P().ConfigGeral().Versao = l.Versao;
    AjustarNota = [&](TNFSe& n) {
      n = NotaCompletaAbrasf2();
      GruposDaVersao(n, l.Versao);
      if (l.Ajustar) l.Ajustar(n);
    };
    Responder("<r/>");
    // The request as it goes (what the stand-in answers is no matter here).
    std::string lote = Emitir(TmodoEnvio::meLoteAssincrono).ArquivoEnvio;
    if (*l.NameSpaceDoSchema) {
      const std::size_t nome = lote.find_first_of(" >", 1);
      ASSERT_NE(nome, std::string::npos) << lote;
      lote.insert(nome, " xmlns=\"" + std::string(l.NameSpaceDoSchema) + "\"");
    }
    EXPECT_EQ(ErrosDeSchema(lote, tarvo::teste::SharedPath(std::string("schemas/nfse/") + l.Pasta + "/" + l.Xsd)), "")
        << lote;

    const std::string rps = Notas().Items(0)->GerarXML();
    // The groups of the row's version are sent, not left out.
    for (const auto& [desde, grupo] : kGruposDasVersoes)
      if (l.Versao >= desde) {
        EXPECT_NE(rps.find(grupo), std::string::npos) << grupo << "\n" << rps;
      }
    TNotaFiscal* lida = Notas().New();
    TtpXML tipo;
    std::string tratado;
    ASSERT_TRUE(P().LerXML(rps, lida->NFSe(), tipo, tratado)) << rps;
    const std::string outra = lida->GerarXML();
    EXPECT_EQ(FormaCanonica(outra, "InfDeclaracaoPrestacaoServico"), FormaCanonica(rps, "InfDeclaracaoPrestacaoServico"))
        << rps << "\n" << outra;
    EXPECT_NE(FormaCanonica(rps, "InfDeclaracaoPrestacaoServico"), "") << rps;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
