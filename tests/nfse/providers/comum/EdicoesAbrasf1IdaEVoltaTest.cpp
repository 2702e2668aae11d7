// The 1.00 rows that speak a system's own edition of the layout, each against the schema that
// system publishes: a note with every element of the layout, sent in a batch as the row sends it,
// is valid against the system's schema; the RPS written, read back by the row's reader and
// written again, says the same, canonically. The groups those schemas name or require apart
// (the civil construction group's two spellings, the taker's group) as each schema has them.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"
#include "nfse/providers/abrasf1/SchemasISSNetTestSupport.h"
#include "nfse/providers/PartesDaNotaCompleta.h"

namespace tarvo::nfse::teste {
namespace {

// Every element of the 1.00 layout filled.
TNFSe NotaCompletaAbrasf1() {
  TNFSe n;
  n.IdentificacaoRps.Numero = "1234";
  n.IdentificacaoRps.Serie = "A1";
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresaMunicipal;
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.IncentivadorCultural = TnfseSimNao::snNao;
  n.StatusRps = TStatusRPS::srNormal;
  n.RpsSubstituido.Numero = "77";
  n.RpsSubstituido.Serie = "B";
  n.RpsSubstituido.Tipo = TTipoRPS::trRPS;
  TValores& v = n.Servico.Valores;
  v.ValorServicos = 1000;
  v.ValorDeducoes = 10;
  v.ValorPis = 6.5;
  v.ValorCofins = 30;
  v.ValorInss = 11;
  v.ValorIr = 15;
  v.ValorCsll = 10;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  v.ValorIss = 49.5;
  v.OutrasRetencoes = 2;
  v.BaseCalculo = 990;
  v.Aliquota = 5;
  v.ValorLiquidoNfse = 918.5;
  v.DescontoIncondicionado = 3;
  v.DescontoCondicionado = 4;
  n.Servico.ItemListaServico = "1701";
  n.Servico.CodigoCnae = "6201-5/00";
  n.Servico.CodigoTributacaoMunicipio = "170101";
  n.Servico.Discriminacao = "Consultoria;Suporte & manutencao";
  n.Servico.CodigoMunicipio = "3550308";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  PreencherTomadorEIntermediario(n);
  n.ConstrucaoCivil.CodigoObra = "OBRA1";
  n.ConstrucaoCivil.Art = "ART1";
  return n;
}

class EdicoesAbrasf1IdaEVolta : public ProvedorAbrasf1Test {};

TEST_F(EdicoesAbrasf1IdaEVolta, EachRowRoundTripsAgainstItsSystemsSchema) {
  struct TLinha {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Pasta;
    const char* Xsd;  // the schema of the batch's message
    std::function<void(TNFSe&)> Ajustar;  // what the system's schema has more or less
    const char* NameSpaceDoSchema = "";    // for a system that sends its messages without one
    // The message in the form of the schema, for a system whose service takes it in its own wrapper.
    std::function<std::string(const std::string&)> ComoNoSchema = {};
    // A copy of the folder the test prepares, for a system whose published schema libxml2 does
    // not compile; its path.
    std::function<std::string(const tarvo::teste::TTempFolder&)> PastaPreparada = {};
  };
  // SimplISS's service takes the batch as its own sis:EnviarLoteRpsEnvio, the prefixes declared
  // by the envelope; the schema's root is the same element in the namespace of nfse_3.xsd.
  const auto comoNoSchemaSimplISS = [](const std::string& lote) {
    const std::string ns = "http://www.sistema.com.br/Nfse/arquivos/nfse_3.xsd";
    return StringReplace(StringReplace(lote, "<sis:EnviarLoteRpsEnvio>",
                                       "<nfse:EnviarLoteRpsEnvio xmlns:nfse=\"" + ns + "\">"),
                         "</sis:EnviarLoteRpsEnvio>", "</nfse:EnviarLoteRpsEnvio>");
  };
  // Tinus's layout 1.00 sends the batch's root as Arg, in the namespace of the environment; its
  // schema names the root EnviarLoteRpsEnvio, in the production namespace.
  const auto comoNoSchemaTinus = [](const std::string& lote) {
    const std::string comoNoSchema = StringReplace(lote, "http://www2.tinus.com.br", "http://www.tinus.com.br");
    return StringReplace(StringReplace(comoNoSchema, "<Arg ", "<EnviarLoteRpsEnvio "), "</Arg>",
                         "</EnviarLoteRpsEnvio>");
  };
  const TLinha linhas[] = {
      {"Ginfes", TClasseAbrasf1::TZUReNFSeProviderGinfes, "ginfes-v03", "servico_enviar_lote_rps_envio_v03.xsd", {}},
      {"WebISS", TClasseAbrasf1::TZUReNFSeProviderWebISS, "webiss-1.00", "servico_enviar_lote_rps_envio.xsd", {}},
      {"Pronim", TClasseAbrasf1::TZUReNFSeProviderPronim, "pronim-1.00", "nfse.xsd", {},
       "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd"},
      {"Thema", TClasseAbrasf1::TZUReNFSeProviderThema, "thema-1.00", "nfse.xsd",
       // Thema's natures of the operation are its own codes.
       [](TNFSe& n) { n.NaturezaOperacao = TnfseNaturezaOperacao::no51; }},
      {"Publica", TClasseAbrasf1::TZUReNFSeProviderPublica, "publica-3.00", "schema_nfse_v03.xsd", {}},
      {"BHISS", TClasseAbrasf1::TZUReNFSeProviderBHISS, "bhiss-1.00", "nfse.xsd", {}},
      {"Betha", TClasseAbrasf1::TZUReNFSeProviderBetha, "betha-1.0", "servico_enviar_lote_rps_envio_v01.xsd", {}},
      {"ISSRio", TClasseAbrasf1::TZUReNFSeProviderISSRio, "issrio-1.00", "nfse_pcrj_v01.xsd", {}},
      {"SimplISS", TClasseAbrasf1::TZUReNFSeProviderSimplISS, "simpliss-3", "nfse_3.xsd",
       // SimplISS's schema requires the list of items.
       [](TNFSe& n) {
         TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
         it.Descricao = "Consultoria";
         it.Quantidade = 2;
         it.ValorUnitario = 500;
       },
       "",
       comoNoSchemaSimplISS},
      {"Tinus", TClasseAbrasf1::TZUReNFSeProviderTinus, "tinus-1.00", "nfsetempuri.xsd", {}, "", comoNoSchemaTinus},
      {"ISSNet", TClasseAbrasf1::TZUReNFSeProviderISSNet, "issnet-1.0", "servico_enviar_lote_rps_envio.xsd", {}, "", {},
       CopiarSchemasISSNetAtuais},
      {"ISSNet, edição anterior", TClasseAbrasf1::TZUReNFSeProviderISSNet, "issnet-1.0-previous",
       "servico_enviar_lote_rps_envio.xsd", {}},
  };
  for (const TLinha& l : linhas) {
    SCOPED_TRACE(l.Nome);
    UsarLinha(l.Classe);
    const tarvo::teste::TTempFolder preparada;
    const std::string pasta = l.PastaPreparada ? l.PastaPreparada(preparada)
                                               : tarvo::teste::SharedPath(std::string("schemas/nfse/") + l.Pasta);
    C->Configuracoes().Arquivos().SetPathSchemas(pasta);
    C->P().ConfigSchemas().Validar = false;
    // The issuer's login, for the systems that ask for one in every call.
    C->Configuracoes().Geral().Emitente().WSUser = "usuario";
    C->Configuracoes().Geral().Emitente().WSSenha = "senha";
    TNFSe& n = Notas().New()->NFSe();
    n = NotaCompletaAbrasf1();
    if (l.Ajustar) l.Ajustar(n);
    Responder({Resposta("RecepcionarLoteRps", "<r/>")});
    // The request as it goes (what the stand-in answers is no matter here).
    std::string lote = Emitir("15", TmodoEnvio::meLoteAssincrono).ArquivoEnvio;
    if (*l.NameSpaceDoSchema) {
      const std::size_t nome = lote.find_first_of(" >", 1);
      ASSERT_NE(nome, std::string::npos) << lote;
      lote.insert(nome, " xmlns=\"" + std::string(l.NameSpaceDoSchema) + "\"");
    }
    if (l.ComoNoSchema) lote = l.ComoNoSchema(lote);
    EXPECT_EQ(ErrosDeSchema(lote, pasta + "/" + l.Xsd), "") << lote;

    const std::string rps = Notas().Items(0)->GerarXML();
    TNotaFiscal* lida = Notas().New();
    TtpXML tipo;
    std::string tratado;
    ASSERT_TRUE(C->P().LerXML(rps, lida->NFSe(), tipo, tratado)) << rps;
    const std::string outra = lida->GerarXML();
    EXPECT_NE(FormaCanonica(rps, "InfRps"), "") << rps;
    EXPECT_EQ(FormaCanonica(outra, "InfRps"), FormaCanonica(rps, "InfRps")) << rps << "\n" << outra;
  }
}

// A note of a taker the issuer does not identify, on the rows whose system's schema requires the
// taker's group: the group goes, empty, and the batch is valid against that schema.
TEST_F(EdicoesAbrasf1IdaEVolta, ATakerlessNoteKeepsTheGroupItsSchemaRequires) {
  const TSchemasISSNetAtuais atuais;
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    std::string Xsd;
  } linhas[] = {
      {"ISSNet", TClasseAbrasf1::TZUReNFSeProviderISSNet, atuais.Xsd("servico_enviar_lote_rps_envio.xsd")},
      {"ISSNet, edição anterior", TClasseAbrasf1::TZUReNFSeProviderISSNet,
       XsdISSNetAnterior("servico_enviar_lote_rps_envio.xsd")},
      {"Betha", TClasseAbrasf1::TZUReNFSeProviderBetha,
       tarvo::teste::SharedPath("schemas/nfse/betha-1.0/servico_enviar_lote_rps_envio_v01.xsd")},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.Nome);
    UsarLinha(l.Classe);
    C->P().ConfigSchemas().Validar = false;
    TNFSe& n = Notas().New()->NFSe();
    n = NotaCompletaAbrasf1();
    n.Tomador = {};
    Responder({Resposta("RecepcionarLoteRps", "<r/>")});
    const std::string lote = Emitir("15", TmodoEnvio::meLoteAssincrono).ArquivoEnvio;
    EXPECT_EQ(ErrosDeSchema(lote, l.Xsd), "") << lote;
  }
}

// The names of the civil construction group in a text, as elements (start tags, in any prefix)
// or, in a schema, as declared elements; one blank between them, in the text's order.
std::string NomesDoGrupoDeObra(const std::string& texto, bool schema) {
  static const std::regex declarado(R"re(name="(Cons?trucaoCivil)")re");
  static const std::regex escrito(R"re(<(?:\w+:)?(Cons?trucaoCivil)[ >])re");
  std::string nomes;
  for (auto i = std::sregex_iterator(texto.begin(), texto.end(), schema ? declarado : escrito);
       i != std::sregex_iterator(); ++i)
    if (nomes.find((*i)[1].str()) == std::string::npos) nomes += (nomes.empty() ? "" : " ") + (*i)[1].str();
  return nomes;
}

// The general 1.00 schema spells the group ContrucaoCivil, most systems' editions
// ConstrucaoCivil: every 1.00 row whose system's schema is shared writes the group as that
// schema names it, or, where the schema has none, sends no work and says so; and reads it back.
TEST_F(EdicoesAbrasf1IdaEVolta, EachRowSpellsTheCivilConstructionGroupAsItsSchema) {
  using C1 = TClasseAbrasf1;
  const struct {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    const char* Tipos;  // the schema of the RPS's types
  } linhas[] = {
      {"Ginfes", C1::TZUReNFSeProviderGinfes, "ginfes-v03/tipos_v03.xsd"},
      {"ISSFortaleza", C1::TZUReNFSeProviderISSFortaleza, "ginfes-v03/tipos_v03.xsd"},
      {"Giap 1.01", C1::TZUReNFSeProviderGiap101, "ginfes-v03/tipos_v03.xsd"},
      {"ISSSJP", C1::TZUReNFSeProviderISSSJP, "ginfes-v03/tipos_v03.xsd"},
      {"WebISS", C1::TZUReNFSeProviderWebISS, "webiss-1.00/tipos_complexos.xsd"},
      {"Pronim", C1::TZUReNFSeProviderPronim, "pronim-1.00/nfse.xsd"},
      {"Thema", C1::TZUReNFSeProviderThema, "thema-1.00/nfse.xsd"},
      {"Publica", C1::TZUReNFSeProviderPublica, "publica-3.00/schema_nfse_v03.xsd"},
      {"BHISS", C1::TZUReNFSeProviderBHISS, "bhiss-1.00/nfse.xsd"},
      {"Betha", C1::TZUReNFSeProviderBetha, "betha-1.0/TiposNFe_v01.xsd"},
      {"ISSRio", C1::TZUReNFSeProviderISSRio, "issrio-1.00/tipos_nfse_v01.xsd"},
      {"SimplISS", C1::TZUReNFSeProviderSimplISS, "simpliss-3/nfse_3.xsd"},
      {"Tinus", C1::TZUReNFSeProviderTinus, "tinus-1.00/nfsetempuri.xsd"},
      {"ISSNet", C1::TZUReNFSeProviderISSNet, "issnet-1.0/tipos_complexos.xsd"},
      {"ISSNet, edição anterior", C1::TZUReNFSeProviderISSNet, "issnet-1.0-previous/tipos_complexos.xsd"},
  };
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.Nome);
    const std::string doSchema =
        NomesDoGrupoDeObra(tarvo::teste::ReadTestFile(tarvo::teste::SharedPath(std::string("schemas/nfse/") + l.Tipos)), true);
    UsarLinha(l.Classe);
    TNotaFiscal& nota = *Notas().New();
    nota.NFSe() = NotaCompletaAbrasf1();
    const std::string rps = nota.GerarXML();
    EXPECT_EQ(NomesDoGrupoDeObra(rps, false), doSchema) << rps;
    if (doSchema.empty()) {
      EXPECT_NE(nota.Alertas().find("não tem o grupo da construção civil: a obra não foi gerada"), std::string::npos)
          << nota.Alertas();
      continue;
    }
    TNotaFiscal& lida = *Notas().New();
    ASSERT_TRUE(lida.LerXML(rps)) << rps;
    EXPECT_EQ(lida.NFSe().ConstrucaoCivil.CodigoObra, "OBRA1") << rps;
    EXPECT_EQ(lida.NFSe().ConstrucaoCivil.Art, "ART1") << rps;
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
