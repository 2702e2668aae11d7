/*
 * Checks the conversions between the enumerations of the fiscal documents and their code texts.
 * Most tests pass a complete list of members and texts to one of two shared checkers:
 * VerificarTabela for the tolerant readers, which report failure through a flag, and
 * VerificarEstrito for those that raise. Enumerations whose texts do not map one to one have loops
 * of their own. The event types are also read through a registry shared by the whole process,
 * which its fixture clears around each test, and are compared with the schema files on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dfe/base/Exceptions.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/TiposEvento.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "support/TestFiles.h"

using namespace tarvo;

namespace {

// One expected pair of member and text. The row's position matters too, since VerificarTabela
// compares it with the member's value.
template <class E>
struct Linha {
  E membro;
  const char* texto;
};

// Checks every row of an enumeration's code table through the converters that exist for it:
// the table writer, the pair writer and the pair reader (a null function is skipped). The
// rows must cover every member, in declaration order.
template <class E>
void VerificarTabela(const std::vector<Linha<E>>& linhas, std::function<std::string(E)> tabela,
                     std::function<std::string(E)> par,
                     std::function<E(bool&, std::string_view)> leitor) {
  // A member added to the enumeration without a row here stops the test, so the lists cannot
  // silently fall behind.
  ASSERT_EQ(linhas.size(), QuantidadeMembros<E>());
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    SCOPED_TRACE(std::string("member ") + std::to_string(i) + " text \"" + l.texto + "\"");
    // Position and value must agree, which catches a row that is repeated or out of order even
    // when the count is right.
    EXPECT_EQ(static_cast<std::size_t>(l.membro), i);
    if (tabela) {
      EXPECT_EQ(tabela(l.membro), l.texto);
    }
    if (par) {
      EXPECT_EQ(par(l.membro), l.texto);
    }
    if (leitor) {
      // Starts as the opposite of the expected result, so a reader that leaves the flag untouched
      // fails; the unknown text below does the same with true.
      bool ok = false;
      EXPECT_EQ(leitor(ok, l.texto), l.membro);
      EXPECT_TRUE(ok);
    }
  }
  if (leitor) {
    bool ok = true;
    // A tolerant reader answers unknown text with the first member and a false flag. That member
    // is often a meaningful value, so callers must look at the flag before using the result.
    EXPECT_EQ(leitor(ok, "não é código"), linhas.front().membro);
    EXPECT_FALSE(ok);
  }
}

}  // namespace

TEST(ConversaoTest, TipoImpressao) {
  using E = TZUReTipoImpressao;
  VerificarTabela<E>({{E::tiSemGeracao, "0"}, {E::tiRetrato, "1"}, {E::tiPaisagem, "2"},
                      {E::tiSimplificado, "3"}, {E::tiNFCe, "4"}, {E::tiMsgEletronica, "5"}},
                     TipoImpressaoToStr, TpImpToStr, StrToTpImp);
}

TEST(ConversaoTest, TipoAmbiente) {
  using E = TZUReTipoAmbiente;
  // The functions are passed as table writer, pair writer and pair reader, in that order; swapping
  // the two writers would go unnoticed because they have the same type.
  VerificarTabela<E>({{E::taProducao, "1"}, {E::taHomologacao, "2"}}, TipoAmbienteToStr, TpAmbToStr,
                     StrToTpAmb);
  E v{};
  EXPECT_TRUE(TryStrToTipoAmbiente("2", v));
  EXPECT_EQ(v, E::taHomologacao);
  // The comparison is exact: "1" with a blank after it is not a code.
  EXPECT_FALSE(TryStrToTipoAmbiente("1 ", v));
  EXPECT_EQ(StrToTipoAmbiente("1"), E::taProducao);
  bool ok = true;
  // The same text "3" shows the two styles: this reader returns the first member, taProducao, with
  // a false flag, while the strict one below raises an exception that names the type and the text.
  EXPECT_EQ(StrToTpAmb(ok, "3"), E::taProducao);
  EXPECT_FALSE(ok);
  try {
    StrToTipoAmbiente("3");
    FAIL() << "no exception";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Valor string inválido para TZUReTipoAmbiente: 3");
  }
}

TEST(ConversaoTest, TipoEmissao) {
  using E = TZUReTipoEmissao;
  // The null stands for the table writer, so only the pair of writer and reader is checked for
  // this enumeration.
  VerificarTabela<E>({{E::teNormal, "1"}, {E::teContingencia, "2"}, {E::teSCAN, "3"}, {E::teDPEC, "4"},
                      {E::teFSDA, "5"}, {E::teSVCAN, "6"}, {E::teSVCRS, "7"}, {E::teSVCSP, "8"},
                      {E::teOffLine, "9"}},
                     nullptr, TpEmisToStr, StrToTpEmis);
}

TEST(ConversaoTest, ProcessoEmissao) {
  using E = TZUReProcessoEmissao;
  VerificarTabela<E>({{E::peAplicativoContribuinte, "0"}, {E::peAvulsaFisco, "1"},
                      {E::peAvulsaContribuinte, "2"}, {E::peContribuinteAplicativoFisco, "3"}},
                     ProcessoEmissaoToStr, procEmiToStr, StrToprocEmi);
}

TEST(ConversaoTest, Modal) {
  using E = TModal;
  // These codes have two characters with a leading zero, and the text runs one ahead of the value:
  // mdRodoviario has value 0 and text "01".
  VerificarTabela<E>({{E::mdRodoviario, "01"}, {E::mdAereo, "02"}, {E::mdAquaviario, "03"},
                      {E::mdFerroviario, "04"}, {E::mdDutoviario, "05"}, {E::mdMultimodal, "06"}},
                     ModalToStr, ModalToStr2, StrToModal);
}

TEST(ConversaoTest, Indicadores) {
  VerificarTabela<TIndicador>({{TIndicador::tiSim, "1"}, {TIndicador::tiNao, "0"}}, IndicadorToStr,
                              nullptr, StrToIndicador);
  bool ok = true;
  // Unknown text reads as tiSim because that member comes first, so ignoring the flag here would
  // turn garbage into a yes.
  EXPECT_EQ(StrToIndicador(ok, "S"), TIndicador::tiSim);
  EXPECT_FALSE(ok);

  using X = TIndicadorEx;
  // Empty text is a code in its own right here: it reads as tieNenhum with a true flag, unlike
  // text that is not in the table.
  VerificarTabela<X>({{X::tieNenhum, ""}, {X::tieSim, "1"}, {X::tieNao, "0"}}, IndicadorExToStr,
                     IndicadorExToStr2, StrToIndicadorEx);
}

TEST(ConversaoTest, SituacaoETipoNFe) {
  using S = TSituacaoDFe;
  // Only the reader is checked for this enumeration, so both writers are null.
  VerificarTabela<S>({{S::snAutorizado, "1"}, {S::snDenegado, "2"}, {S::snCancelado, "3"},
                      {S::snEncerrado, "4"}},
                     nullptr, nullptr, StrToSituacaoDFe);
  VerificarTabela<TTipoNFe>({{TTipoNFe::tnEntrada, "0"}, {TTipoNFe::tnSaida, "1"}}, TipoNFeToStr,
                            tpNFToStr, StrTotpNF);
}

TEST(ConversaoTest, OrigemMercadoria) {
  using E = TOrigemMercadoria;
  // oeVazio is the last member, not the first. Empty text reads as oeVazio with a true flag, while
  // unknown text falls back to oeNacional with a false one.
  VerificarTabela<E>({{E::oeNacional, "0"},
                      {E::oeEstrangeiraImportacaoDireta, "1"},
                      {E::oeEstrangeiraAdquiridaBrasil, "2"},
                      {E::oeNacionalConteudoImportacaoSuperior40, "3"},
                      {E::oeNacionalProcessosBasicos, "4"},
                      {E::oeNacionalConteudoImportacaoInferiorIgual40, "5"},
                      {E::oeEstrangeiraImportacaoDiretaSemSimilar, "6"},
                      {E::oeEstrangeiraAdquiridaBrasilSemSimilar, "7"},
                      {E::oeNacionalConteudoImportacaoSuperior70, "8"},
                      {E::oeReservadoParaUsoFuturo, "9"},
                      {E::oeVazio, ""}},
                     OrigemMercadoriaToStr, OrigToStr, StrToOrig);
}

// This enumeration needs its own loop because writing and reading are not inverse. cstPart10 is
// written "10", but "10" reads as cst10; only "10part" reads as cstPart10. The text "90" likewise
// is written for three members and read as cst90 alone.
TEST(ConversaoTest, CSTIcms) {
  using E = TCSTIcms;
  // member, table text, pair text, text read (nullptr: not read), description
  struct Caso {
    E membro;
    // These are separate because they can differ within one row: cstICMSOutraUF is written "90" by
    // both writers but read from "91".
    const char *tabela, *par, *lido, *descricao;
  };
  const Caso casos[] = {
      {E::cstVazio, "", "", "", "VAZIO"},
      {E::cst00, "00", "00", "00", "00 - TRIBUTAÇÃO NORMAL DO ICMS"},
      {E::cst10, "10", "10", "10", "10 - TRIBUTAÇÃO COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
      {E::cst20, "20", "20", "20", "20 - TRIBUTAÇÃO COM REDUÇÃO DE BC DO ICMS"},
      {E::cst30, "30", "30", "30", "30 - TRIBUTAÇÃO ISENTA E COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
      {E::cst40, "40", "40", "40", "40 - ICMS ISENÇÃO"},
      {E::cst41, "41", "41", "41", "41 - ICMS NÃO TRIBUTADO"},
      {E::cst45, "45", "45", "45", "45 - ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO"},
      {E::cst50, "50", "50", "50", "50 - ICMS SUSPENSÃO"},
      {E::cst51, "51", "51", "51", "51 - ICMS DIFERIDO"},
      {E::cst60, "60", "60", "60", "60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA"},
      {E::cst70, "70", "70", "70", "70 - TRIBUTAÇÃO COM REDUÇÃO DE BC E COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
      {E::cst80, "80", "80", "80", "80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST"},
      {E::cst81, "81", "81", "81", "81 - ICMS DEVIDO À OUTRA UF"},
      {E::cst90, "90", "90", "90", "90 - ICMS OUTROS"},
      {E::cstICMSOutraUF, "90", "90", "91", "90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE"},
      {E::cstICMSSN, "SN", "SN", "SN", "90 - SIMPLES NACIONAL"},
      {E::cstPart10, "10", "10", "10part", "10 - TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA - PARTILHA"},
      {E::cstPart90, "90", "90", "90part", "90 - OUTROS - PARTILHA"},
      {E::cstRep41, "41", "41", "41rep", "41 - NÃO TRIBUTADO - REPASSE"},
      {E::cstRep60, "60", "60", "60rep", "60 - COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA - REPASSE"},
      {E::cst02, "02", "02", "02", "02 - Tributação monofásica própria sobre combustíveis"},
      {E::cst15, "15", "15", "15", "15 - Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis"},
      {E::cst53, "53", "53", "53", "53 - Tributação monofásica sobre combustíveis com recolhimento diferido"},
      {E::cst61, "61", "61", "61", "61 - Tributação monofásica sobre combustíveis cobrada anteriormente"},
      {E::cst01, "01", "", nullptr, "01"},
      {E::cst12, "12", "", nullptr, "12"},
      {E::cst13, "13", "", nullptr, "13"},
      {E::cst14, "14", "", nullptr, "14"},
      {E::cst21, "21", "", nullptr, "21"},
      {E::cst72, "72", "", nullptr, "72"},
      {E::cst73, "73", "", nullptr, "73"},
      {E::cst74, "74", "", nullptr, "74"},
  };
  // Together with the position check in the loop, this makes the list hold each member once and in
  // declaration order.
  ASSERT_EQ(std::size(casos), QuantidadeMembros<E>());
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const auto& c = casos[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<std::size_t>(c.membro), i);
    EXPECT_EQ(CSTIcmsToStr(c.membro), c.tabela);
    EXPECT_EQ(CSTIcmsToStr2(c.membro), c.par);
    EXPECT_EQ(CSTIcmsToDescr(c.membro), c.descricao);
    bool ok = false;
    if (c.lido) {
      EXPECT_EQ(StrToCSTIcms(ok, c.lido), c.membro);
      EXPECT_TRUE(ok);
    } else {
      // Rows without a text to read belong to members known only to the table writer: cst12 is
      // written "12" there and empty by the pair writer. Reading "12" gives cstVazio and a false
      // flag.
      EXPECT_EQ(StrToCSTIcms(ok, c.tabela), E::cstVazio);
      EXPECT_FALSE(ok);
    }
  }
  bool ok = false;
  // Letter case does not count for the reader, neither for "SN" nor for the suffixes such as
  // "part".
  EXPECT_EQ(StrToCSTIcms(ok, "sn"), E::cstICMSSN);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToCSTIcms(ok, "10PART"), E::cstPart10);
}

TEST(ConversaoTest, CSOSN) {
  using E = TCSOSNIcms;
  VerificarTabela<E>({{E::csosnVazio, ""}, {E::csosn101, "101"}, {E::csosn102, "102"}, {E::csosn103, "103"},
                      {E::csosn201, "201"}, {E::csosn202, "202"}, {E::csosn203, "203"}, {E::csosn300, "300"},
                      {E::csosn400, "400"}, {E::csosn500, "500"}, {E::csosn900, "900"}},
                     CSOSNIcmsToStr, CSOSNToStr, StrToCSOSNIcms);
  // The group writer joins codes that share one group: 103, 300 and 400 all give "102", and 203
  // gives "202". The member cannot be recovered from that text, so it must not be used in place of
  // CSOSNIcmsToStr.
  const Linha<E> grupos[] = {{E::csosnVazio, ""},    {E::csosn101, "101"}, {E::csosn102, "102"},
                             {E::csosn103, "102"},  {E::csosn201, "201"}, {E::csosn202, "202"},
                             {E::csosn203, "202"},  {E::csosn300, "102"}, {E::csosn400, "102"},
                             {E::csosn500, "500"},  {E::csosn900, "900"}};
  for (const auto& g : grupos) {
    SCOPED_TRACE(static_cast<int>(g.membro));
    EXPECT_EQ(CSOSNIcmsToStrGrupo(g.membro), g.texto);
  }
}

TEST(ConversaoTest, CSTPisCofins) {
  // Both enumerations share these 33 codes in the same order. The code is not the position: entry
  // 9 is "49", right after "09".
  const char* codigos[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50",
                           "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64",
                           "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
  std::vector<Linha<TCSTPis>> pis;
  std::vector<Linha<TCSTCofins>> cofins;
  for (std::size_t i = 0; i < std::size(codigos); ++i) {
    // The member is made from the position, so this list alone ties codes to values and not to
    // member names.
    pis.push_back({static_cast<TCSTPis>(i), codigos[i]});
    cofins.push_back({static_cast<TCSTCofins>(i), codigos[i]});
  }
  VerificarTabela<TCSTPis>(pis, CSTPisToStr, CSTPisToStr2, StrToCSTPis);
  VerificarTabela<TCSTCofins>(cofins, CSTCofinsToStr, CSTCofinsToStr2, StrToCSTCofins);
  // Named members are checked directly, because the rows above were built by casting and would not
  // notice a name standing at the wrong position.
  EXPECT_EQ(CSTPisToStr(TCSTPis::pis49), "49");
  EXPECT_EQ(CSTCofinsToStr(TCSTCofins::cof75), "75");
}

TEST(ConversaoTest, TransporteRodoviario) {
  using R = TTipoRodado;
  // The first member is "00", not applicable, and it is also what an unknown text gives; the flag
  // is what tells the two apart.
  VerificarTabela<R>({{R::trNaoAplicavel, "00"}, {R::trTruck, "01"}, {R::trToco, "02"},
                      {R::trCavaloMecanico, "03"}, {R::trVAN, "04"}, {R::trUtilitario, "05"},
                      {R::trOutros, "06"}},
                     TipoRodadoToStr, nullptr, StrToTpRodado);
  using C = TTipoCarroceria;
  VerificarTabela<C>({{C::tcNaoAplicavel, "00"}, {C::tcAberta, "01"}, {C::tcFechada, "02"},
                      {C::tcGraneleira, "03"}, {C::tcPortaContainer, "04"}, {C::tcSider, "05"}},
                     TipoCarroceriaToStr, nullptr, StrToTpCarroceria);
  using P = TtpProp;
  VerificarTabela<P>({{P::tpTACAgregado, "0"}, {P::tpTACIndependente, "1"}, {P::tpOutros, "2"}},
                     tpPropToStr, nullptr, StrToTpProp);
}

TEST(ConversaoTest, UnidadesENavegacao) {
  using T = TUnidTransp;
  VerificarTabela<T>({{T::utRodoTracao, "1"}, {T::utRodoReboque, "2"}, {T::utNavio, "3"}, {T::utBalsa, "4"},
                      {T::utAeronave, "5"}, {T::utVagao, "6"}, {T::utOutros, "7"}},
                     UnidTranspToStr, nullptr, StrToUnidTransp);
  using C = TUnidCarga;
  VerificarTabela<C>({{C::ucContainer, "1"}, {C::ucULD, "2"}, {C::ucPallet, "3"}, {C::ucOutros, "4"}},
                     UnidCargaToStr, nullptr, StrToUnidCarga);
  using M = TUnidMed;
  // These codes start at "00", so here the text is the member's value in two digits: uUNIDADE has
  // value 3 and text "03".
  VerificarTabela<M>({{M::uM3, "00"}, {M::uKG, "01"}, {M::uTON, "02"}, {M::uUNIDADE, "03"},
                      {M::uLITROS, "04"}, {M::uMMBTU, "05"}},
                     UnidMedToStr, nullptr, StrToUnidMed);
  using N = TTipoNavegacao;
  VerificarTabela<N>({{N::tnInterior, "0"}, {N::tnCabotagem, "1"}}, TipoNavegacaoToStr, nullptr,
                     StrToTpNavegacao);
}

TEST(ConversaoTest, PagamentoIntegradoEDestinatario) {
  using I = TtpIntegra;
  // For tiNaoInformado the empty text is read with a true flag, so a field left out is a valid
  // answer and not a failed conversion.
  VerificarTabela<I>({{I::tiNaoInformado, ""}, {I::tiPagIntegrado, "1"}, {I::tiPagNaoIntegrado, "2"}},
                     tpIntegraToStr, tpIntegraToStr2, StrTotpIntegra);
  using D = TindIEDest;
  // The codes skip from "2" to "9": inNaoContribuinte has value 2 but text "9", so the value
  // cannot serve as the code.
  VerificarTabela<D>({{D::inContribuinte, "1"}, {D::inIsento, "2"}, {D::inNaoContribuinte, "9"}},
                     indIEDestToStr, indIEDestToStr2, StrToindIEDest);
}

TEST(ConversaoTest, ISSQN) {
  using R = TRegTribISSQN;
  // RTISSNenhum has the text "0" but is declared last. Unknown text therefore falls back to
  // RTISSMicroempresaMunicipal, and not to the member that means none.
  VerificarTabela<R>({{R::RTISSMicroempresaMunicipal, "1"}, {R::RTISSEstimativa, "2"},
                      {R::RTISSSociedadeProfissionais, "3"}, {R::RTISSCooperativa, "4"},
                      {R::RTISSMEI, "5"}, {R::RTISSMEEPP, "6"}, {R::RTISSNenhum, "0"}},
                     RegTribISSQNToStr, RegTribISSQNToStr2, StrToRegTribISSQN);
  using I = TindIncentivo;
  VerificarTabela<I>({{I::iiSim, "1"}, {I::iiNao, "2"}}, indIncentivoToStr, indIncentivoToStr2,
                     StrToindIncentivo);
}

// The strict converters of the tax-reform fields: exact comparison, the empty text is the
// "none" member, and an unknown text raises with the type's name.
template <class E>
void VerificarEstrito(const std::vector<Linha<E>>& linhas, std::string (*escrever)(E),
                      bool (*tentar)(std::string_view, E&), E (*ler)(std::string_view),
                      const std::string& nomeTipo, const char* invalido) {
  // Unlike VerificarTabela, only the number of rows is compared and not their order, so the caller
  // has to list each member once.
  ASSERT_EQ(linhas.size(), QuantidadeMembros<E>());
  for (const auto& l : linhas) {
    SCOPED_TRACE(l.texto);
    EXPECT_EQ(escrever(l.membro), l.texto);
    E v{};
    // Both ways of reading are checked for each row: this one reports by its result and fills the
    // variable, the other returns the member and raises on failure.
    EXPECT_TRUE(tentar(l.texto, v));
    EXPECT_EQ(v, l.membro);
    EXPECT_EQ(ler(l.texto), l.membro);
  }
  E v{};
  // One unknown text is tried through both readers: the first must return false, the second must
  // raise.
  EXPECT_FALSE(tentar(invalido, v));
  try {
    ler(invalido);
    // The failure is reported from here because the reader returning normally means that the
    // expected exception was not raised.
    ADD_FAILURE() << "no exception for " << invalido;
  } catch (const EZUReException& e) {
    // The type's name comes from the caller, since the message has to contain it as written in the
    // code.
    EXPECT_EQ(std::string(e.what()), "Valor string inválido para " + nomeTipo + ": " + invalido);
  }
}

TEST(ConversaoTest, ReformaTributaria) {
  using G = TtpEnteGov;
  // "7" is the first number after the last code, so it tests the end of the range.
  VerificarEstrito<G>({{G::tcgNenhum, ""}, {G::tcgUniao, "1"}, {G::tcgEstados, "2"},
                       {G::tcgDistritoFederal, "3"}, {G::tcgMunicipios, "4"}, {G::tcgConsorcioPublico, "5"},
                       {G::tcgComiteGestorIBS, "6"}},
                      tpEnteGovToStr, TryStrTotpEnteGov, StrTotpEnteGov, "TtpEnteGov", "7");
  using O = TtpOperGov;
  // The blank in front of the "1" shows that the text is not trimmed before it is compared.
  VerificarEstrito<O>({{O::togNenhum, ""}, {O::togFornecimento, "1"}, {O::togRecebimentoPag, "2"},
                       {O::togFornecimentoPagoAntes, "3"}, {O::togRecebimentoPagFornecPosterior, "4"}},
                      tpOperGovToStr, TryStrTotpOperGov, StrTotpOperGov, "TtpOperGov", " 1");
  const char* csts[] = {"",    "000", "010", "011", "200", "220", "221", "222", "400", "410",
                        "510", "515", "550", "620", "800", "810", "811", "820", "830"};
  // The rows are built from positions, so the list of codes has to follow the declaration order:
  // position 1 is "000" and position 4 is "200".
  std::vector<Linha<TCSTIBSCBS>> cst;
  for (std::size_t i = 0; i < std::size(csts); ++i) cst.push_back({static_cast<TCSTIBSCBS>(i), csts[i]});
  // "00" is only the beginning of "000", so it shows that a partial code is refused.
  VerificarEstrito<TCSTIBSCBS>(cst, CSTIBSCBSToStr, TryStrToCSTIBSCBS, StrToCSTIBSCBS, "TCSTIBSCBS", "00");
  std::vector<Linha<TcCredPres>> cp;
  const char* cps[] = {"", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13"};
  for (std::size_t i = 0; i < std::size(cps); ++i) cp.push_back({static_cast<TcCredPres>(i), cps[i]});
  // "1" lacks the leading zero of "01", which shows that codes are compared as text and not as
  // numbers.
  VerificarEstrito<TcCredPres>(cp, cCredPresToStr, TryStrTocCredPres, StrTocCredPres, "TcCredPres", "1");
}

// A sample of rows is enough for codes and names here; the loop at the end covers the remaining
// members by the length of their code only.
TEST(ConversaoTest, TipoEvento) {
  struct Caso {
    TZUReTipoEvento membro;
    const char *codigo, *nome;
  };
  using E = TZUReTipoEvento;
  // The code 110115 stands for two members, teInclusaoDFe and teNaoEmbarque, so a code alone does
  // not identify a type. An empty name marks a type for which TpEventoToNome gives no name.
  const Caso casos[] = {
      {E::teNaoMapeado, "-99999", "NaoMapeado"},
      {E::teCCe, "110110", "CCe"},
      {E::teCancelamento, "110111", "Cancelamento"},
      {E::teCTeAutorizado, "000000", "CTeAutorizado"},
      {E::teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
      {E::teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
      {E::teCancSubst, "110112", "CancelamentoPorSubstituicao"},
      {E::teComprEntrega, "110180", ""},
      {E::teCancComprEntrega, "110181", ""},
      {E::teInclusaoDFe, "110115", ""},
      {E::teNaoEmbarque, "110115", "NaoEmbarque"},
      {E::tePagamentoOperacao, "110116", ""},
      {E::teConfirmaServMDFe, "110117", ""},
      {E::teInsucessoEntregaNFe, "110192", ""},
      {E::teMDFeCancelado2, "310611", "MDFeCancelado2"},
      {E::teRegistroPassagemMDFe, "510630", "RegistroPassagemMDFe"},
      {E::teManifPedTransfCredCBSSucessao, "212120", "ManifPedTransfCredCBSSucessao"},
      {E::teVinculacaoPagamento, "110300", "VinculacaoPagamento"},
      {E::teCancVinculacaoPagamento, "110301", "CancVinculacaoPagamento"},
      {E::teTributacaoSimplesNacional, "412140", "TributacaoSimplesNacional"},
      {E::teCancTributacaoSimplesNacional, "412141", "CancTributacaoSimplesNacional"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(TpEventoToStr(c.membro), c.codigo);
    // The two writers must agree, whichever of them a caller uses.
    EXPECT_EQ(TipoEventoToStr(c.membro), c.codigo);
    EXPECT_EQ(TpEventoToNome(c.membro), c.nome);
  }
  // Every member has a six-character code.
  for (std::size_t i = 0; i < QuantidadeMembros<E>(); ++i) {
    SCOPED_TRACE(i);
    // The rule holds for teNaoMapeado too, as "-99999" has six characters with its sign.
    EXPECT_EQ(TpEventoToStr(static_cast<E>(i)).size(), 6u);
  }
}

namespace {

// Reads a code only among the members listed. teNaoMapeado is listed first and is what comes back,
// with a false flag, for a code outside the list.
TZUReTipoEvento ConversorNFe(bool& ok, const std::string& s) {
  static const TZUReTipoEvento membros[] = {TZUReTipoEvento::teNaoMapeado, TZUReTipoEvento::teCCe,
                                            TZUReTipoEvento::teCancelamento,
                                            TZUReTipoEvento::teCancSubst};
  return StrToTpEventoMembros(ok, s, membros);
}

// Its list has teEncerramento where the NF-e one has teCancSubst; both have the code 110112, which
// is why each family needs a converter of its own.
TZUReTipoEvento ConversorCTe(bool& ok, const std::string& s) {
  static const TZUReTipoEvento membros[] = {TZUReTipoEvento::teNaoMapeado,
                                            TZUReTipoEvento::teEncerramento};
  return StrToTpEventoMembros(ok, s, membros);
}

// Accepts any text. Registered under a name already taken, it would answer teGTV if it had
// replaced the first converter.
TZUReTipoEvento ConversorQualquer(bool& ok, const std::string&) {
  ok = true;
  return TZUReTipoEvento::teGTV;
}

// The registry belongs to the process and not to an object. It is cleared before each test so that
// earlier registrations do not count, and afterwards so that these converters do not reach other
// tests.
class RegistroEventoTest : public ::testing::Test {
protected:
  void SetUp() override { LimparStrToTpEventoDFe(); }
  void TearDown() override { LimparStrToTpEventoDFe(); }
};

TEST_F(RegistroEventoTest, ConversorPorModelo) {
  RegistrarStrToTpEventoDFe(ConversorNFe, "NFe");
  RegistrarStrToTpEventoDFe(ConversorCTe, "CTe");
  RegistrarStrToTpEventoDFe(ConversorQualquer, "nfe");  // the first registration stays

  auto registro = RegistroStrToTpEventoDFe();
  // Three registrations leave two entries, because "nfe" is the same name as "NFe". Names are kept
  // in capitals and in the order they were registered. The count is asserted before the entries
  // are indexed.
  ASSERT_EQ(registro.size(), 2u);
  EXPECT_EQ(registro[0].NomeDFe, "NFE");
  EXPECT_EQ(registro[1].NomeDFe, "CTE");

  bool ok = false;
  // The same code is another member in another family.
  EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "nfe"), TZUReTipoEvento::teCancSubst);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "CTE"), TZUReTipoEvento::teEncerramento);
  EXPECT_TRUE(ok);
  // The model has a converter but the converter does not know this code, so its own false flag is
  // passed on.
  EXPECT_EQ(StrToTpEventoDFe(ok, "999999", "NFe"), TZUReTipoEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
  // Set to true first, because no converter runs for an unregistered model and the lookup itself
  // must write the false. The code 110110 is valid for NF-e, so the refusal comes from the model
  // name alone.
  ok = true;
  EXPECT_EQ(StrToTpEventoDFe(ok, "110110", "MDFe"), TZUReTipoEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
}

}  // namespace

TEST(ConversaoTest, GenericLookups) {
  // "A" and "a" are equal for the readers, which ignore letter case, so a search for "A" matches
  // positions 0 and 2, that is members 10 and 30.
  const std::string_view textos[] = {"A", "b", "a"};
  const int membros[] = {10, 20, 30};
  bool ok = false;
  // The older lookup keeps the last equal entry, the newer one the first.
  EXPECT_EQ(StrToEnumerado(ok, "A", textos, membros), 30);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToEnumeradoDFe(ok, "A", textos, membros), 10);
  EXPECT_TRUE(ok);
  // When nothing matches, both lookups give the member at position 0 and a false flag.
  EXPECT_EQ(StrToEnumerado(ok, "c", textos, membros), 10);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrToEnumeradoDFe(ok, "c", textos, membros), 10);
  EXPECT_FALSE(ok);

  // Member 1 stands at positions 0 and 2. Both writers give the later text, "a" and not "A", so
  // for writing there is no difference between the older and the newer function.
  const int repetidos[] = {1, 2, 1};
  EXPECT_EQ(EnumeradoToStr(1, textos, repetidos), "a");
  EXPECT_EQ(EnumeradoToStrDFe(1, textos, repetidos), "a");
  // A member that is not in the list gives empty text, with no flag or exception to tell it from a
  // member whose text is empty.
  EXPECT_EQ(EnumeradoToStr(7, textos, repetidos), "");
  EXPECT_EQ(EnumeradoToStrIndice(1, textos), "b");
  // This writer takes a position. Three is just past the last text, and the answer is empty
  // instead of a read beyond the array.
  EXPECT_EQ(EnumeradoToStrIndice(3, textos), "");

  // The lists can also be given in braces, and then the enumeration is named in the call.
  EXPECT_EQ(StrToEnumerado<TModal>(ok, "02", {"01", "02"}, {TModal::mdRodoviario, TModal::mdAereo}),
            TModal::mdAereo);
}

TEST(ConversaoTest, SchemaDFe) {
  // The name is cut at "_v", so version and extension do not matter, and the "sch" in front of the
  // member's name may be left out. The member itself is found in any letter case.
  EXPECT_EQ(StrToSchemaDFe("resNFe_v1.01.xsd"), TSchemaDFe::schresNFe);
  EXPECT_EQ(StrToSchemaDFe("schprocCTe"), TSchemaDFe::schprocCTe);
  EXPECT_EQ(StrToSchemaDFe("procEventoNFe_v1.00.xsd"), TSchemaDFe::schprocEventoNFe);
  EXPECT_EQ(StrToSchemaDFe("PROCGTVE"), TSchemaDFe::schprocGTVe);
  for (std::size_t i = 0; i < QuantidadeMembros<TSchemaDFe>(); ++i) {
    auto v = static_cast<TSchemaDFe>(i);
    // Writing and reading are inverse for this enumeration, and this holds for each member.
    EXPECT_EQ(StrToSchemaDFe(SchemaDFeToStr(v)), v);
  }
  try {
    // The prefix is recognised in small letters only. "SCHresNFe" therefore gets another "sch" in
    // front, and the message shows the text that was really searched for.
    StrToSchemaDFe("SCHresNFe");
    FAIL() << "no exception";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "\"schSCHresNFe\" não é um valor TSchemaDFe válido.");
  }
}

TEST(ConversaoTest, TabelaUF) {
  ASSERT_EQ(TabelaUF.size(), 27u);
  EXPECT_EQ(TabelaUF.front().Sigla, "AC");
  EXPECT_EQ(TabelaUF.back().Sigla, "TO");
  const struct {
    int codigo;
    const char *uf, *sigla;
  } casos[] = {{35, "SP", "SP"}, {12, "AC", "AC"}, {53, "DF", "DF"}, {17, "TO", "TO"},
               {99, "", ""},     {90, "", "DF"},   {91, "", "DF"},   {0, "", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    // The two functions differ for 90 and 91: CodigoParaUF knows only the states and gives empty
    // text, while SiglaDaUF answers "DF". For 99 and 0 both are empty.
    EXPECT_EQ(CodigoParaUF(c.codigo), c.uf);
    EXPECT_EQ(SiglaDaUF(c.codigo), c.sigla);
  }
  for (const auto& uf : TabelaUF) EXPECT_EQ(UFParaCodigo(uf.Sigla), uf.Codigo);
  // The abbreviation must be in capitals; anything not found gives 0, which is no state's code.
  EXPECT_EQ(UFParaCodigo("sp"), 0);
}

namespace {

// The enumerated values of the descendants of every xs:element named nome.
void ColetarEnumeracoes(const TZUReXmlNode* no, const std::string& nome, std::set<std::string>& valores,
                        bool dentro = false) {
  // Nodes that are not elements, such as text and comments, are skipped here, before their
  // attributes are asked for.
  if (no->NodeType() != TZUReXmlNodeType::ntElement) return;
  const TZUReXmlAttribute* atributo = no->Attributes().GetItem("name");
  // Each named element decides anew whether its subtree counts, so an element of another name
  // nested inside the wanted one is left out. An element without a name keeps the state it got
  // from its parent. The flag is passed by value, so siblings do not affect each other.
  if (no->LocalName() == "element" && atributo) dentro = atributo->Content() == nome;
  if (dentro && no->LocalName() == "enumeration")
    if (const TZUReXmlAttribute* v = no->Attributes().GetItem("value")) valores.insert(v->Content());
  for (const TZUReXmlNode* filho : no->Childrens()) ColetarEnumeracoes(filho, nome, valores, dentro);
}

}  // namespace

// The NF-e rows of the event-type table against the layout's schemas: each detail schema stem
// names a schema file of its code, each type with a detail layout writes a description its
// schema enumerates, and each event layout that fixes tpEvento fixes a code of a type with a
// detail layout.
TEST(TabelaTiposEvento, ConfereComOsEsquemasDaNFe) {
  const std::filesystem::path pasta = std::filesystem::path(tarvo::teste::SharedDir()) / "schemas/nfe/PL_010_V1.30";
  std::map<std::string, std::set<std::string>> descricoes;  // by stem
  std::set<std::string> codigosDosLeiautes;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) {
    const std::string nome = e.path().filename().string();
    // In "e110110_v1.00.xsd" the letter e and the six digits fill positions 0 to 6, so "_v" starts
    // at 7. The length test comes first because substr would throw on a name shorter than 7.
    const bool detalhe = nome.size() > 9 && nome[0] == 'e' && nome.substr(7, 2) == "_v";
    if (!detalhe && !nome.starts_with("leiauteEvento")) continue;
    TZUReXmlDocument doc;
    doc.LoadFromFile(e.path().string());
    // The index operator creates the entry even when the file lists no description. An entry in
    // this map thus means that the schema file exists, which the check on Esquema below relies on.
    if (detalhe) ColetarEnumeracoes(doc.Root(), "descEvento", descricoes[nome.substr(0, 7)]);
    else ColetarEnumeracoes(doc.Root(), "tpEvento", codigosDosLeiautes);
  }
  // Without these two checks a folder with no matching files would leave nothing to compare, and
  // the loop over the layout codes would pass without testing anything.
  ASSERT_FALSE(descricoes.empty());
  ASSERT_FALSE(codigosDosLeiautes.empty());

  const auto tabela = TabelaTiposEvento();
  ASSERT_EQ(tabela.size(), QuantidadeMembros<TZUReTipoEvento>());
  int comDetalhe = 0;
  for (std::size_t i = 0; i < tabela.size(); ++i) {
    const TTipoEventoInfo& t = tabela[i];
    SCOPED_TRACE(std::string(t.Codigo) + " " + std::string(t.Nome));
    // Familias is a set of bits, so a type can belong to several families. Types outside the NF-e
    // must have no detail layout, and the remaining checks do not apply to them.
    if (!(t.Familias & feNFe)) {
      EXPECT_EQ(t.Detalhe, TDetalheEvento::deNenhum);
      continue;
    }
    if (!t.Esquema.empty()) {
      // The stem follows from the code: 110110 must give "e110110", the same key that was cut from
      // the file name.
      EXPECT_EQ(t.Esquema, "e" + std::string(t.Codigo));
      EXPECT_TRUE(descricoes.count(std::string(t.Esquema)));
    }
    // A type may name a schema and still have no detail layout; the description is compared only
    // for those that have one.
    if (t.Detalhe == TDetalheEvento::deNenhum) continue;
    ++comDetalhe;
    // Stops the test here, because the stem is used as the map key on the next line.
    ASSERT_FALSE(t.Esquema.empty());
    EXPECT_TRUE(descricoes[std::string(t.Esquema)].count(std::string(t.Descricao))) << t.Descricao;
  }
  // A table that lost most of its detail layouts would pass the loop by skipping them, so a
  // minimum number is required.
  EXPECT_GT(comDetalhe, 20);
  for (const std::string& codigo : codigosDosLeiautes) {
    SCOPED_TRACE(codigo);
    bool ok = false;
    // The search is limited to the NF-e family because one code can belong to several members, as
    // 110115 does.
    const TZUReTipoEvento tipo = StrToTpEventoMembros(ok, codigo, TiposEventoDaFamilia(feNFe));
    EXPECT_TRUE(ok);
    EXPECT_NE(InfoTipoEvento(tipo).Detalhe, TDetalheEvento::deNenhum);
  }
}
