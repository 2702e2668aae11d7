// Agili's RPS writer: the groups each note's values bring or leave out, the activity element by
// layout version and city parameter, the items and their limit, and each document the system
// takes checked against its schema inside a GerarNfseEnvio; the note's INI form written, read
// and written again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/providers/agili/AgiliTestSupport.h"
#include "nfse/providers/agili/NFSeW_Agili.h"

namespace tarvo::nfse::teste {
namespace {

// A component on Agili's row, for the writer and reader alone.
struct TAgiliSemServidor {
  // The helper owns the component through this pointer, so a reference taken from its
  // NotasFiscais() must not be used once the helper is gone.
  std::unique_ptr<TComponenteProprioLinha> C;
  explicit TAgiliSemServidor(TVersaoNFSe versao = TVersaoNFSe::ve100, const std::string& params = "") {
    // Classe is a static member, so the choice is shared by all components of this type and stays
    // set after the test ends. It is set here before SetProvider, so that the helper does not
    // depend on what an earlier test left in it.
    TComponenteProprioLinha::Classe = TClasseProprio::TZUReNFSeProviderAgili;
    C = TZUReDFe::Criar<TComponenteProprioLinha>();
    C->Configuracoes().Geral().SetCodigoMunicipio(5107602);
    C->Configuracoes().Geral().SetVersao(versao);
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = kChaveAgili;
    C->SetProvider();
    // The parameters go in after SetProvider, because calling SetProvider again is how the table
    // test below gets rid of parameters given by hand.
    C->P().ConfigGeral().Params().SetAsString(params);
  }
  // Writes the note and hands back the XML alone. The result of GerarXml is not looked at, so a
  // test that cares about the writer's alerts passes a string to receive them; with the default
  // null pointer they are dropped.
  std::string Rps(TNFSe& n, std::string* alertas = nullptr) {
    std::string xml, a;
    C->P().GerarXml(n, xml, a);
    if (alertas) *alertas = a;
    return xml;
  }
};


TEST(NFSeW_Agili, MascarasECodigosDoItem) {
  // Seven digits are split as 2, 1, 1, 1 and 2: 6201501 gives 62.0.1-5.01. A code that already has
  // punctuation gives the same result, so its old marks do not survive. With six digits, or none,
  // the text comes back as it was.
  for (const auto& [cnae, mascara] : {std::pair{"6201501", "62.0.1-5.01"}, std::pair{"62.01-5/01", "62.0.1-5.01"},
                                      std::pair{"620150", "620150"}, std::pair{"", ""}})
    EXPECT_EQ(TNFSeW_Agili::CnaeComMascara(cnae), mascara) << cnae;
  // The last two digits become the part after the point: 107 gives 1.07 and 1401 gives 14.01, with
  // no zero put in front. A code that already has its point and a single digit stay as they are,
  // while an empty code gives 0 and not an empty text.
  for (const auto& [codigo, item] : {std::pair{"107", "1.07"}, std::pair{"1401", "14.01"}, std::pair{"14.01", "14.01"},
                                     std::pair{"7", "7"}, std::pair{"", "0"}})
    EXPECT_EQ(TNFSeW_Agili::ItemLei116(codigo), item) << codigo;
}

// Each row changes one ordinary note, writes it and looks for fragments of XML in the result. Many
// fragments join neighbouring elements, so they check order and adjacency as well as presence: a
// new element written between two of them fails the row.
TEST(NFSeW_Agili, GruposPorNota) {
  const struct {
    const char* Nome;
    // A plain function pointer, so the lambdas of the table can capture nothing and work only on
    // the note they are handed.
    void (*Mudar)(TNFSe&);
    TVersaoNFSe Versao;
    const char* Params;
    // Com holds texts that must occur in the RPS and Sem texts that must not. An element in Sem is
    // given with its closing bracket where a longer name begins alike: <Endereco> does not match
    // <EnderecoExterior>.
    std::vector<std::string> Com;
    std::vector<std::string> Sem;
    bool Valido;  // what the system's schema says of it
  } casos[] = {
      {"a nota comum", [](TNFSe&) {}, TVersaoNFSe::ve100, "",
       {"<ISSQNRetido>0</ISSQNRetido><CodigoCnaeAtividadeEconomica>62.0.1-5.01</CodigoCnaeAtividadeEconomica>"
        "<ExigibilidadeISSQN><Codigo>-1</Codigo></ExigibilidadeISSQN>",
        "<ValorISSQNRecolher>3.01</ValorISSQNRecolher><ValorDeducaoConstCivil>0.00</ValorDeducaoConstCivil>"},
       {"<RegimeEspecialTributacao>", "<ResponsavelISSQN>", "<Complemento>", "<DadosIntermediario>", "<CodigoCnae>"},
       true},
      {"regime e retenção",
       [](TNFSe& n) {
         n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP;
         // Retention sets ISSQNRetido to 1 and brings the ResponsavelISSQN group, here with -2 for
         // the intermediary. The next row shows that the two do not go together: with
         // stSubstituicao the flag is 0 and the group is still written, with -1.
         n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
         n.Servico.ResponsavelRetencao = TnfseResponsavelRetencao::rtIntermediario;
       },
       TVersaoNFSe::ve100, "",
       {"<RegimeEspecialTributacao><Codigo>-6</Codigo></RegimeEspecialTributacao>",
        "<ISSQNRetido>1</ISSQNRetido><ResponsavelISSQN><Codigo>-2</Codigo></ResponsavelISSQN>"},
       {},
       true},
      {"retenção por substituição",
       [](TNFSe& n) { n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stSubstituicao; }, TVersaoNFSe::ve100, "",
       {"<ISSQNRetido>0</ISSQNRetido><ResponsavelISSQN><Codigo>-1</Codigo></ResponsavelISSQN>"},
       {},
       true},
      {"MEI e isenção",
       [](TNFSe& n) {
         n.OptanteMEISimei = TnfseSimNao::snSim;
         // The value set here is exiISSFixo, written as -8, and both MunicipioIncidencia and
         // ValorISSQNRecolher must be missing. Compare the next row: exiIsencao, written as -3,
         // loses MunicipioIncidencia but keeps ValorISSQNRecolher.
         n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiISSFixo;
       },
       TVersaoNFSe::ve100, "", {"<OptanteMEISimei>1</OptanteMEISimei>", "<Codigo>-8</Codigo>"},
       {"<MunicipioIncidencia>", "<ValorISSQNRecolher>"},
       true},
      {"isenção", [](TNFSe& n) { n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiIsencao; },
       TVersaoNFSe::ve100, "", {"<Codigo>-3</Codigo>", "<ValorISSQNRecolher>"}, {"<MunicipioIncidencia>"}, true},
      {"tomador no exterior",
       [](TNFSe& n) {
         // With these three fields the address goes out as LocalEndereco 2 and EnderecoExterior,
         // and the taker's identification is left out. This form is expected to fail the schema,
         // as is the empty taker of the next row, so their last field is false.
         n.Tomador.Endereco.UF = "EX";
         n.Tomador.Endereco.CodigoPais = 1600;
         n.Tomador.Endereco.xPais = "China";
       },
       TVersaoNFSe::ve100, "",
       {"<LocalEndereco>2</LocalEndereco><EnderecoExterior><Descricao>das Flores</Descricao><Pais><CodigoPaisBacen>"
        "1600</CodigoPaisBacen><Descricao>China</Descricao></Pais></EnderecoExterior>"},
       {"<IdentificacaoTomador>", "<Endereco>"},
       false},
      {"tomador vazio", [](TNFSe& n) { n.Tomador = TDadosTomador{}; }, TVersaoNFSe::ve100, "",
       {"<DadosTomador></DadosTomador>"}, {"<LocalEndereco>"}, false},
      {"intermediário e substituída",
       [](TNFSe& n) {
         n.Intermediario.Identificacao.CpfCnpj = "12345678909";
         n.Intermediario.Identificacao.InscricaoMunicipal = "55";
         // The accent is there on purpose: the XML must carry Intermediaria, without it. The INI
         // form further down keeps the accent.
         n.Intermediario.RazaoSocial = "Intermediária";
         // Only the digits reach the XML: NF-321 is written as 321, right before the Rps element.
         n.NfseSubstituida = "NF-321";
       },
       TVersaoNFSe::ve100, "",
       {"<NfseSubstituida>321</NfseSubstituida><Rps>",
        "<DadosIntermediario><IdentificacaoIntermediario><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj><InscricaoMunicipal>"
        "55</InscricaoMunicipal></IdentificacaoIntermediario><RazaoSocial>Intermediaria</RazaoSocial>"
        "</DadosIntermediario>"},
       {},
       true},
      {"construção civil",
       [](TNFSe& n) {
         // Both fields are filled, so the missing elements come from the writer's choice and not
         // from an empty work.
         n.ConstrucaoCivil.CodigoObra = "OB-1";
         n.ConstrucaoCivil.Art = "ART-9";
       },
       TVersaoNFSe::ve100, "", {}, {"<ConstrucaoCivil>", "<CodigoObra>", "<Art>"}, true},
      {"parceiro, sem CNAE e ItemLei116 nos itens",
       [](TNFSe& n) {
         TItemServicoCollectionItem& i = *n.Servico.ItemServico.Items(0);
         // The item gets a CNAE so that NaoGerarTag has something to suppress. Without it
         // CodigoCnae would be missing anyway, as the writer leaves out an empty one, and the row
         // would prove nothing about the parameter.
         i.CodigoCnae = "6201501";
         i.DadosProfissionalParceiro.IdentificacaoParceiro.CpfCnpj = "12345678000195";
         i.DadosProfissionalParceiro.IdentificacaoParceiro.InscricaoMunicipal = "77";
         i.DadosProfissionalParceiro.RazaoSocial = "Parceira";
         // A share that is not zero, so that the search for "Percentual" in Sem shows it is
         // dropped even when there is a value to write.
         i.DadosProfissionalParceiro.PercentualProfissionalParceiro = 10;
       },
       TVersaoNFSe::ve100, "NaoGerarTag:CodigoCnae,ItemLei116",
       {"<ValorDesconto>0.00</ValorDesconto><DadosProfissionalParceiro><IdentificacaoProfissionalParceiro><CpfCnpj><Cnpj>"
        "12345678000195</Cnpj></CpfCnpj><InscricaoMunicipal>77</InscricaoMunicipal>"
        "</IdentificacaoProfissionalParceiro><RazaoSocial>Parceira</RazaoSocial></DadosProfissionalParceiro>"},
       {"<CodigoCnae>", "<ItemLei116>", "Percentual"},
       true},
      {"CNAE do item", [](TNFSe& n) { n.Servico.ItemServico.Items(0)->CodigoCnae = "6201501"; }, TVersaoNFSe::ve100, "",
       {"<CodigoCnae>62.0.1-5.01</CodigoCnae><ItemLei116>1.07</ItemLei116>"}, {}, true},
      {"atividade pelo código municipal", [](TNFSe&) {}, TVersaoNFSe::ve100,
       "NomeTagAtividadeEconomica: CodigoAtividadeEconomica ",
       {"<CodigoAtividadeEconomica>620150100</CodigoAtividadeEconomica><ExigibilidadeISSQN>"},
       {"<CodigoCnaeAtividadeEconomica>"}, true},
      {"atividade pelo item da lista", [](TNFSe&) {}, TVersaoNFSe::ve100, "NomeTagAtividadeEconomica:Outra",
       {"<ItemLei116AtividadeEconomica>01.07</ItemLei116AtividadeEconomica>"}, {"<CodigoCnaeAtividadeEconomica>"},
       true},
      {"leiaute 1.01", [](TNFSe&) {}, TVersaoNFSe::ve101, "",
       {"<CodigoAtividadeEconomica>620150100</CodigoAtividadeEconomica><CodigoCnae>62.0.1-5.01</CodigoCnae>"
        "<ExigibilidadeISSQN>"},
       {"<CodigoCnaeAtividadeEconomica>"}, false},
      {"outro leiaute", [](TNFSe&) {}, TVersaoNFSe::ve200, "", {"<ISSQNRetido>0</ISSQNRetido><ExigibilidadeISSQN>"},
       {"AtividadeEconomica>"}, true},
  };
  // One component serves the whole table, so whatever a row sets in it must be undone or
  // overwritten before the next row. The version, the parameters and the list of notes are each
  // dealt with at the top of the loop.
  TAgiliSemServidor a;
  bool comParametros = false;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Set for each row, and it has to take effect without a new provider: the last row goes from
    // ve101 to ve200 with no SetProvider between, because the row before it has no parameters.
    a.C->Configuracoes().Geral().SetVersao(c.Versao);
    // The parameters add to those of the set-up: a case of its own starts from a provider anew.
    if (comParametros) a.C->SetProvider();
    a.C->P().ConfigGeral().Params().SetAsString(c.Params);
    // Remembers whether this row left parameters behind. For example, the partner row suppresses
    // CodigoCnae and the row after it expects that element, so the provider is made anew between
    // them; after a row with empty parameters this is not needed.
    comParametros = *c.Params != '\0';
    TNotasFiscais& notas = a.C->NotasFiscais();
    // The list is emptied so that each row writes a fresh note. The reference n of the row before
    // is dead from here on.
    notas.Clear();
    TNFSe& n = NovaNotaAgili(notas);
    c.Mudar(n);
    const std::string rps = a.Rps(n);
    // Position 0 means that the RPS begins with this text: no XML declaration may come first, and
    // the namespace stands on the Rps element itself.
    EXPECT_EQ(rps.find("<Rps xmlns=\"http://www.agili.com.br/nfse_v_1.00.xsd\"><InfDeclaracaoPrestacaoServico>"
                       "<IdentificacaoPrestador><ChaveDigital>" +
                       kChaveAgili + "</ChaveDigital>"),
              0u)
        << rps;
    // The identifier is the number 15 followed by the series A1, with nothing between them.
    EXPECT_EQ(n.InfID.ID, "15A1");
    for (const std::string& t : c.Com) EXPECT_NE(rps.find(t), std::string::npos) << t << "\n" << rps;
    for (const std::string& t : c.Sem) EXPECT_EQ(rps.find(t), std::string::npos) << t << "\n" << rps;
    // The comparison works both ways: a row marked false must really be refused by the schema. If
    // the writer changes so that such a form becomes valid, the row fails and its flag has to be
    // changed with it.
    EXPECT_EQ(ErrosDeSchema(GerarNfseEnvioAgili(rps), SchemaAgili().Xsd()).empty(), c.Valido)
        << ErrosDeSchema(GerarNfseEnvioAgili(rps), SchemaAgili().Xsd());
  }
}

// Where the writer follows nfse_v_1.00.xsd: the intermediary as DadosIntermediario, no empty
// CodigoCnae of an item, no partner's share, no building work (the schema has no ConstrucaoCivil,
// and its DadosMaterialUsado requires the notes of the materials, which the note has no place
// for: the work is left out with an alert). The RPS so written passes the schema; each form it
// leaves out is refused by it.
TEST(NFSeW_Agili, FormasDoSchemaNaoAsQueEleRecusa) {
  TAgiliSemServidor a;
  TNFSe& n = NovaNotaAgili(a.C->NotasFiscais());
  n.ConstrucaoCivil.CodigoObra = "OB-1";
  n.ConstrucaoCivil.Art = "ART-9";
  n.Intermediario.Identificacao.CpfCnpj = "12345678909";
  n.Intermediario.Identificacao.InscricaoMunicipal = "55";
  n.Intermediario.RazaoSocial = "Intermediaria";
  TItemServicoCollectionItem& i = *n.Servico.ItemServico.Items(0);
  // Emptied explicitly, since the test is about an item without a CNAE, whatever the helper puts
  // there.
  i.CodigoCnae.clear();
  i.DadosProfissionalParceiro.IdentificacaoParceiro.CpfCnpj = "12345678000195";
  i.DadosProfissionalParceiro.IdentificacaoParceiro.InscricaoMunicipal = "77";
  i.DadosProfissionalParceiro.RazaoSocial = "Parceira";
  i.DadosProfissionalParceiro.PercentualProfissionalParceiro = 10;
  std::string alertas;
  const std::string rps = a.Rps(n, &alertas);
  // An assertion that stops the test, because the table below proves something only from a valid
  // start: each refusal must come from the single change made to this text.
  ASSERT_EQ(ErrosDeSchema(GerarNfseEnvioAgili(rps), SchemaAgili().Xsd()), "");
  EXPECT_NE(alertas.find("a obra não foi gerada"), std::string::npos) << alertas;
  EXPECT_EQ(rps.find("<CodigoCnae>"), std::string::npos) << rps;
  EXPECT_EQ(rps.find("Percentual"), std::string::npos) << rps;

  const struct {
    const char* Nome;
    // The text to look for and its replacement. The intermediary's text has no opening bracket, so
    // it matches the start tag and the end tag alike, while IdentificacaoIntermediario is left
    // alone.
    std::string De;
    std::string Para;
  } casos[] = {
      {"Intermediario", "DadosIntermediario>", "Intermediario>"},
      {"CodigoCnae vazio", "</Discriminacao>", "</Discriminacao><CodigoCnae></CodigoCnae>"},
      {"percentual do parceiro", "</RazaoSocial></DadosProfissionalParceiro>",
       "</RazaoSocial><PercentualProfissionalParceiro>10.00</PercentualProfissionalParceiro>"
       "</DadosProfissionalParceiro>"},
      {"ConstrucaoCivil", "<OptanteSimplesNacional>",
       "<ConstrucaoCivil><CodigoObra>OB-1</CodigoObra><Art>ART-9</Art></ConstrucaoCivil><OptanteSimplesNacional>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // If the text were not there, the replacement would change nothing and the valid RPS would be
    // tested again. Stopping here tells that case from a schema that accepts the form.
    ASSERT_NE(rps.find(c.De), std::string::npos) << rps;
    EXPECT_NE(ErrosDeSchema(GerarNfseEnvioAgili(StringReplace(rps, c.De, c.Para)), SchemaAgili().Xsd()), "");
  }
}

TEST(NFSeW_Agili, OnzeItensTodosEscritosComUmAlerta) {
  TAgiliSemServidor a;
  TNFSe& n = NovaNotaAgili(a.C->NotasFiscais());
  // Ten copies are added to the item the note already has, which makes eleven, one over the limit
  // of 10.
  for (int i = 0; i < 10; ++i) *n.Servico.ItemServico.New() = *n.Servico.ItemServico.Items(0);
  std::string alertas;
  const std::string rps = a.Rps(n, &alertas);
  std::size_t itens = 0;
  // The search goes on from p + 1 so that the same tag is not found twice. The opening bracket
  // keeps closing tags out of the count.
  for (std::size_t p = rps.find("<DadosServico>"); p != std::string::npos; p = rps.find("<DadosServico>", p + 1)) ++itens;
  // Going over the limit gives an alert and cuts nothing: the eleventh item is still in the XML.
  EXPECT_EQ(itens, 11u);
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos)
      << alertas;
}

// -- The INI form --------------------------------------------------------------------------------

TEST(NFSeW_Agili, IniDoRpsIdaEVolta) {
  TAgiliSemServidor a;
  TNotasFiscais& notas = a.C->NotasFiscais();
  TNFSe& n = NovaNotaAgili(notas);
  // An INI value has to fit on one line, so the line break is written as a semicolon and turned
  // back into a break on reading.
  n.OutrasInformacoes = "Linha 1\r\nLinha 2";
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retCooperativa;
  n.Intermediario.Identificacao.CpfCnpj = "12345678909";
  n.Intermediario.RazaoSocial = "Intermediária";
  n.ConstrucaoCivil.CodigoObra = "OB-1";
  n.ConstrucaoCivil.Art = "ART-9";
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
  // A value over a thousand shows that the INI has a decimal point and no thousands separator:
  // 1234.56.
  n.Servico.Valores.valorOutrasRetencoes = 1234.56;
  for (int i = 0; i < 2; ++i) *n.Servico.ItemServico.New() = *n.Servico.ItemServico.Items(0);
  // Index 2 is the third item. The INI sections count from 1, so its data are looked for under
  // Itens003 and DadosProssionalParceiro003.
  TItemServicoCollectionItem& terceiro = *n.Servico.ItemServico.Items(2);
  // A bare line feed, unlike the CRLF above. It also becomes a semicolon and is read back as CRLF,
  // so this text does not return exactly as it was set.
  terceiro.Descricao = "Suporte\nem duas linhas";
  terceiro.Quantidade = 2.5;
  terceiro.DadosProfissionalParceiro.IdentificacaoParceiro.CpfCnpj = "12345678000195";
  terceiro.DadosProfissionalParceiro.RazaoSocial = "Parceira";
  terceiro.DadosProfissionalParceiro.PercentualProfissionalParceiro = 12.5;
  const std::string ini = a.C->P().GerarIni(n);
  // Several of these texts run from one section into the next, so they fix the order of sections
  // and keys too. Regime=-4 is the Agili code for retCooperativa.
  for (const char* secao : {"[IdentificacaoNFSe]\r\nTipoXML=RPS\r\n[Prestador]\r\nRegime=-4\r\n",
                            "[ConstrucaoCivil]\r\nCodigoObra=OB-1\r\nArt=ART-9\r\n[Servico]\r\n",
                            "[Intermediario]\r\nCNPJCPF=12345678909\r\n", "OutrasInformacoes=Linha 1;Linha 2\r\n",
                            "[Itens003]\r\nCodServico=107\r\nDescricao=Suporte;em duas linhas\r\n",
                            "Quantidade=2.5\r\n", "[DadosProssionalParceiro003]\r\nCpfCnpj=12345678000195\r\n",
                            "PercentualProfissionalParceiro=12.5\r\n", "ISSRetido=1\r\nvalorOutrasRetencoes=1234.56\r\n",
                            "DataEmissao=2024-03-05T10:30:00\r\n"})
    EXPECT_NE(ini.find(secao), std::string::npos) << secao << "\n" << ini;
  EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(ini.find("[OrgaoGerador]"), std::string::npos);
  // Items follow the values in the RPS form.
  EXPECT_LT(ini.find("[Valores]"), ini.find("[Itens001]"));

  TNFSe lida;
  ASSERT_TRUE(a.C->P().LerIni(ini, lida));
  EXPECT_EQ(lida.tpXML, TtpXML::txmlRPS);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 3);
  EXPECT_EQ(lida.Servico.ItemServico.Items(2)->Descricao, "Suporte\r\nem duas linhas");
  EXPECT_EQ(lida.OutrasInformacoes, "Linha 1\r\nLinha 2");
  EXPECT_EQ(lida.DataEmissao, EncodeDateTime(2024, 3, 5, 10, 30, 0));
  EXPECT_EQ(lida.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retCooperativa);
  EXPECT_EQ(lida.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_EQ(lida.Intermediario.RazaoSocial, "Intermediária");
  EXPECT_EQ(lida.ConstrucaoCivil.Art, "ART-9");
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico.Items(2)->DadosProfissionalParceiro.PercentualProfissionalParceiro, 12.5);
  // The second writing is compared with the first, not the note with the note: reading has
  // normalised the line breaks, but the INI text must come out identical.
  EXPECT_EQ(a.C->P().GerarIni(lida), ini);
}

TEST(NFSeW_Agili, IniDaNfseIdaEVolta) {
  TAgiliSemServidor a;
  TNFSe n;
  std::string xml, alertas;
  TtpXML tipo = TtpXML::txmlRPS;
  // The note is taken from the XML of an NFS-e instead of being filled by hand, so the INI is
  // tested on what the reader really loads. The type starts as RPS, and the note must still end up
  // as txmlNFSe.
  ASSERT_TRUE(a.C->P().LerXML(NfseAgili("321", "15", "-2"), n, tipo, xml, alertas));
  ASSERT_EQ(n.tpXML, TtpXML::txmlNFSe);
  // Gives the intermediary a document number, so that the check below for a missing
  // [Intermediario] section is not made on an empty group.
  n.Intermediario.Identificacao.CpfCnpj = "12345678909";
  const std::string ini = a.C->P().GerarIni(n);
  // The status given to the fixture as -2 appears as StatusNFSe=2 and is read back as snCancelado.
  for (const char* trecho :
       {"[IdentificacaoNFSe]\r\nTipoXML=NFSE\r\nNumero=321\r\nCodigoVerificacao=ABCDEFABCDEFABCDEFABCDEFABCDEF32\r\n"
        "StatusNFSe=2\r\nMotivoCancelamento=Erro de digitação\r\n[OrgaoGerador]\r\nCodigoMunicipio=5107602\r\nUF=MT\r\n"
        "[DadosPrestador]\r\nRazaoSocial=Prestadora Ltda\r\n",
        "CodigoPais=1058\r\nxPais=Brasil\r\nCEP=78700000\r\n", "[Tomador]\r\nCNPJCPF=98765432000110\r\n",
        "[DadosProssionalParceiro001]\r\nCpfCnpj=12345678000195\r\n", "CodigoMunicipio=5107602\r\nCodigoPais=1058\r\n"})
    EXPECT_NE(ini.find(trecho), std::string::npos) << trecho << "\n" << ini;
  for (const char* ausente : {"[Intermediario]", "[ConstrucaoCivil]"}) EXPECT_EQ(ini.find(ausente), std::string::npos);
  // Items come before the service in the NFS-e form.
  EXPECT_LT(ini.find("[Itens001]"), ini.find("[Servico]"));

  TNFSe lida;
  ASSERT_TRUE(a.C->P().LerIni(ini, lida));
  EXPECT_EQ(lida.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(lida.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(lida.OrgaoGerador.Uf, "MT");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.RetencoesFederais, 3);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorIssRetido, 3.01);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorTotalNotaFiscal, 150.5);
  // As with the RPS, a note read from its INI must write the same text again, now with the keys
  // that only the NFS-e form has here, such as the status and [OrgaoGerador].
  EXPECT_EQ(a.C->P().GerarIni(lida), ini);
}

}  // namespace
}  // namespace tarvo::nfse::teste
