/*
 * Tests the NFS-e document model, TNFSe: its default values, which fields Clear resets and which
 * it keeps, the independence of copies, the item collections, and the links built from city
 * templates. A table of defaults is read twice, once on a new note and once after Clear, so both
 * must agree on it. The link tests share one sample note and pass LinkNFSe a parameter structure,
 * which chooses the template, can override values of the note, and is itself filled in by the
 * call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse::teste {
namespace {

// Valor reads one field and returns it as a member name, so fields of different enumerations share
// the table and a failure prints names instead of numbers. Campo labels the failure and is also
// how the test of Clear recognises the row it must skip.
struct Padrao {
  const char* Campo;
  std::function<std::string(const TNFSe&)> Valor;
  const char* Esperado;
};

// The defaults that are not the first member of their enumeration, an empty text or zero, and
// the first members a reader could mistake for neutral ones (stRetencao, snSim).
const Padrao kPadroes[] = {
    {"NaturezaOperacao", [](const TNFSe& n) { return NomeMembro(n.NaturezaOperacao); }, "no1"},
    {"OptanteSimplesNacional", [](const TNFSe& n) { return NomeMembro(n.OptanteSimplesNacional); }, "snNao"},
    {"OptanteMEISimei", [](const TNFSe& n) { return NomeMembro(n.OptanteMEISimei); }, "snNao"},
    {"IncentivadorCultural", [](const TNFSe& n) { return NomeMembro(n.IncentivadorCultural); }, "snNao"},
    {"EmpreitadaGlobal", [](const TNFSe& n) { return NomeMembro(n.EmpreitadaGlobal); }, "EgOutros"},
    {"Producao", [](const TNFSe& n) { return NomeMembro(n.Producao); }, "snSim"},
    {"DeducaoMateriais", [](const TNFSe& n) { return NomeMembro(n.DeducaoMateriais); }, "snSim"},
    {"Transacao", [](const TNFSe& n) { return NomeMembro(n.Transacao); }, "snSim"},
    {"infAdicAT", [](const TNFSe& n) { return NomeMembro(n.infAdicAT); }, "snSim"},
    {"Servico.Valores.IssRetido", [](const TNFSe& n) { return NomeMembro(n.Servico.Valores.IssRetido); }, "stNormal"},
    {"Servico.Valores.RetidoPis", [](const TNFSe& n) { return NomeMembro(TnfseSimNao(n.Servico.Valores.RetidoPis)); }, "snSim"},
    {"Servico.Valores.RetidoCpp", [](const TNFSe& n) { return NomeMembro(TnfseSimNao(n.Servico.Valores.RetidoCpp)); }, "snSim"},
    {"Servico.LocalPrestacao", [](const TNFSe& n) { return NomeMembro(n.Servico.LocalPrestacao); }, "lpMunicipio"},
    {"Servico.Endereco.EnderecoInformado", [](const TNFSe& n) { return NomeMembro(n.Servico.Endereco.EnderecoInformado); }, "snoSim"},
    {"Tomador.TomadorExterior", [](const TNFSe& n) { return NomeMembro(n.Tomador.TomadorExterior); }, "snNao"},
    {"Tomador.AtualizaTomador", [](const TNFSe& n) { return NomeMembro(n.Tomador.AtualizaTomador); }, "snSim"},
    {"Intermediario.IssRetido", [](const TNFSe& n) { return NomeMembro(n.Intermediario.IssRetido); }, "stRetencao"},
    {"RegimeApuracaoSN", [](const TNFSe& n) { return NomeMembro(n.RegimeApuracaoSN); }, "raFederaisMunicipalpeloSN"},
    {"IBSCBS.indFinal", [](const TNFSe& n) { return NomeMembro(n.IBSCBS.indFinal); }, "ifSim"},
    {"IBSCBS.finNFSe", [](const TNFSe& n) { return NomeMembro(n.IBSCBS.finNFSe); }, "fnfsRegular"},
    {"tribFed.tpRetPisCofins", [](const TNFSe& n) { return NomeMembro(n.Servico.Valores.tribFed.tpRetPisCofins); }, "trpcRetido"},
    {"tribMun.tribISSQN", [](const TNFSe& n) { return NomeMembro(n.Servico.Valores.tribMun.tribISSQN); }, "tiOperacaoTributavel"},
    {"subst.cMotivo", [](const TNFSe& n) { return NomeMembro(n.subst.cMotivo); }, "cmDesenquadramento"},
    {"infNFSe.procEmi", [](const TNFSe& n) { return NomeMembro(n.infNFSe.procEmi); }, "peWebService"},
    {"tpXML", [](const TNFSe& n) { return NomeMembro(n.tpXML); }, "txmlRPS"},
};

TEST(NFSe, NonNeutralDefaults) {
  const TNFSe nota;
  for (const auto& p : kPadroes) {
    SCOPED_TRACE(p.Campo);
    EXPECT_EQ(p.Valor(nota), p.Esperado);
  }
  EXPECT_EQ(nota.Servico.ItemServico.Count(), 0);
  EXPECT_EQ(nota.IBSCBS.gRefNFSe.Count(), 0);
  EXPECT_EQ(nota.Servico.Valores.DocDeducao.Count(), 0);

  // An item on its own also starts with values that are neither empty nor neutral, so a reader
  // that finds no such element in a document leaves "UN" and snSim in place.
  const TItemServicoCollectionItem item;
  EXPECT_EQ(item.Unidade, "UN");
  EXPECT_EQ(item.Tributavel, TnfseSimNao::snSim);
  EXPECT_EQ(item.TribMunPrestador, TnfseSimNao::snSim);
}

// A note that held an answer: every field Clear resets and a sample of those it keeps.
TNFSe NotaPreenchida() {
  // The values differ from the defaults on purpose: a field left at its default would pass the
  // test of Clear whether it was reset or not.
  TNFSe n;
  n.NomeArq = "nota.xml";
  n.IdentificacaoRps = {"123", "A1", TTipoRPS::trCupom};
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 14, 30, 0);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no2;
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.StatusRps = TStatusRPS::srCancelado;
  n.RpsSubstituido = {"99", "B", TTipoRPS::trNFConjugada};
  n.SituacaoNfse = TStatusNFSe::snCancelado;
  n.NfseCancelamento.DataHora = EncodeDate(2024, 4, 1);
  n.NfseCancelamento.Sucesso = true;
  n.subst.chSubstda = "35503082212345678000199000000000000124031234567890";
  n.subst.cMotivo = TcMotivo::cmOutros;
  n.subst.xMotivo = "Erro no valor";
  n.NfseSubstituidora = "77";
  n.NfseSubstituida = "55";
  n.Numero = "2024000123";
  n.CodigoVerificacao = "AB-12.c";
  n.Competencia = EncodeDate(2024, 3, 1);
  n.OutrasInformacoes = "outras";
  n.ValorCredito = 12.5;
  n.TipoEmissao = TTipoEmissao::teContigenciaNFSe;
  n.Canhoto = TnfseCanhoto::tcRodape;
  n.verAplic = "1.0";
  n.OptanteSN = TOptanteSN::osnOptanteMEI;
  // New() appends an item and returns it, so a field can be set in the same statement; elsewhere
  // the bare call is enough to make the count 1.
  n.Servico.ItemServico.New()->Descricao = "Consultoria";
  n.Servico.Deducao.New();
  n.DeducaoDeclaracao.New()->TipoDeducao = 1;
  n.CondicaoPagamento.Parcelas.New();
  n.Quartos.New();
  n.email.New()->emailCC = "a@b.com.br";
  n.Despesa.New();
  n.Genericos.New();

  // From here on the fields are ones that Clear keeps. Of those above, the number and series of
  // IdentificacaoRps are kept too.
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678000195";
  n.Tomador.RazaoSocial = "Tomador Ltda";
  n.Servico.Discriminacao = "Serviços prestados";
  n.Servico.Valores.ValorServicos = 1000;
  n.Servico.Valores.DocDeducao.New()->chNFe = "chave";
  n.infNFSe.ID = "NFS35503082212345678000199000000000000124031234567890";
  n.IBSCBS.dest.xNome = "Destinatário";
  n.Producao = TnfseSimNao::snNao;
  return n;
}

TEST(NFSe, ClearResetsWhatTheNextDocumentCouldTakeForItsOwn) {
  TNFSe n = NotaPreenchida();
  n.Clear();

  EXPECT_EQ(n.NomeArq, "");
  // Only the type of the RPS identification goes back to its default; its number and series
  // survive and are checked at the end. RpsSubstituido, in contrast, loses all three parts.
  EXPECT_EQ(n.IdentificacaoRps.Tipo, TTipoRPS::trRPS);
  EXPECT_EQ(n.DataEmissao, 0);
  EXPECT_EQ(n.StatusRps, TStatusRPS::srNormal);
  EXPECT_EQ(n.RpsSubstituido.Numero, "");
  EXPECT_EQ(n.RpsSubstituido.Serie, "");
  EXPECT_EQ(n.RpsSubstituido.Tipo, TTipoRPS::trRPS);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  // The cancellation and every replacement number of the previous document.
  EXPECT_EQ(n.NfseCancelamento.DataHora, 0);
  EXPECT_FALSE(n.NfseCancelamento.Sucesso);
  EXPECT_EQ(n.subst.chSubstda, "");
  // The reset value is a real reason and not a neutral one, so cMotivo alone does not show whether
  // a note replaces another; the key and the text beside it are empty.
  EXPECT_EQ(n.subst.cMotivo, TcMotivo::cmDesenquadramento);
  EXPECT_EQ(n.subst.xMotivo, "");
  EXPECT_EQ(n.NfseSubstituidora, "");
  EXPECT_EQ(n.NfseSubstituida, "");
  EXPECT_EQ(n.Numero, "");
  EXPECT_EQ(n.CodigoVerificacao, "");
  EXPECT_EQ(n.Competencia, 0);
  EXPECT_EQ(n.OutrasInformacoes, "");
  EXPECT_EQ(n.ValorCredito, 0);
  EXPECT_EQ(n.TipoEmissao, TTipoEmissao::teNormalNFSe);
  EXPECT_EQ(n.Canhoto, TnfseCanhoto::tcNenhum);
  EXPECT_EQ(n.verAplic, "");
  // The table of defaults has to hold after Clear as well. NotaPreenchida() changed
  // NaturezaOperacao, OptanteSimplesNacional and subst.cMotivo, so for these the loop proves a
  // reset; for the other rows it shows that Clear leaves the default in place.
  for (const auto& p : kPadroes) {
    SCOPED_TRACE(p.Campo);
    // NotaPreenchida() sets Producao to snNao and Clear keeps it, so it would fail against the
    // default snSim. A new row for another kept and altered field would need the same exception.
    if (std::string(p.Campo) == "Producao") continue;
    EXPECT_EQ(p.Valor(n), p.Esperado);
  }
  EXPECT_EQ(n.Servico.ItemServico.Count(), 0);
  EXPECT_EQ(n.Servico.Deducao.Count(), 0);
  EXPECT_EQ(n.DeducaoDeclaracao.Count(), 0);
  EXPECT_EQ(n.CondicaoPagamento.Parcelas.Count(), 0);
  EXPECT_EQ(n.Quartos.Count(), 0);
  EXPECT_EQ(n.email.Count(), 0);
  EXPECT_EQ(n.Despesa.Count(), 0);
  EXPECT_EQ(n.Genericos.Count(), 0);

  // Kept: what an answer read into the RPS's note does not carry again.
  EXPECT_EQ(n.IdentificacaoRps.Numero, "123");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "A1");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "12345678000195");
  EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador Ltda");
  EXPECT_EQ(n.Servico.Discriminacao, "Serviços prestados");
  EXPECT_EQ(n.Servico.Valores.ValorServicos, 1000);
  // This list hangs under Servico.Valores and keeps its item, although ItemServico and Deducao,
  // directly under Servico, are emptied.
  EXPECT_EQ(n.Servico.Valores.DocDeducao.Count(), 1);
  EXPECT_EQ(n.infNFSe.ID, "NFS35503082212345678000199000000000000124031234567890");
  EXPECT_EQ(n.IBSCBS.dest.xNome, "Destinatário");
  EXPECT_EQ(n.Producao, TnfseSimNao::snNao);
}

// SetCnpj and Cnpj() write and read the CpfCnpj field itself. Nothing depends on the length, so
// Cnpj() also returns an eleven-digit CPF.
TEST(NFSe, CnpjAndCpfCnpjAreOneValue) {
  TIdentificacao id;
  id.SetCnpj("12345678000195");
  EXPECT_EQ(id.CpfCnpj, "12345678000195");
  id.CpfCnpj = "12345678909";
  EXPECT_EQ(id.Cnpj(), "12345678909");
}

TEST(NFSe, ACopySharesNothing) {
  TNFSe original = NotaPreenchida();
  // Items are reached through pointers, so copying the pointers alone would let a change in one
  // note appear in the other. The lines below change an item, lengthen a list and alter an item of
  // a more deeply nested list, then look for the effects in the original.
  TNFSe copia = original;
  copia.Servico.ItemServico.Items(0)->Descricao = "Outra";
  copia.Servico.ItemServico.New();
  copia.Servico.Valores.DocDeducao.Items(0)->chNFe = "outra";
  EXPECT_EQ(original.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(original.Servico.ItemServico.Items(0)->Descricao, "Consultoria");
  EXPECT_EQ(original.Servico.Valores.DocDeducao.Items(0)->chNFe, "chave");
}

// Nested groups are plain parts of the note, so a long path can be assigned to at once with no
// group created first. Only list items have to be added, by Add() or New(), both of which return
// the item.
TEST(NFSe, DeepGroupsExistWithoutBeingCreated) {
  TNFSe n;
  n.infNFSe.IBSCBS.totCIBS.gIBS.gIBSUFTot.vIBSUF = 1.5;
  n.IBSCBS.valores.trib.gIBSCBS.gDif.pDifCBS = 2.5;
  n.IBSCBS.gRefNFSe.Add()->refNFSe = "ref";
  n.IBSCBS.valores.gReeRepRes.documentos.New()->fornec.xNome = "Fornecedor";
  EXPECT_EQ(n.infNFSe.IBSCBS.totCIBS.gIBS.gIBSUFTot.vIBSUF, 1.5);
  EXPECT_EQ(n.IBSCBS.valores.trib.gIBSCBS.gDif.pDifCBS, 2.5);
  EXPECT_EQ(n.IBSCBS.gRefNFSe.Items(0)->refNFSe, "ref");
  // Only the supplier's name was set, so the type still has the default that a new item starts
  // with.
  EXPECT_EQ(n.IBSCBS.valores.gReeRepRes.documentos.Items(0)->tpReeRepRes, TtpReeRepRes::trrr01);
}

TEST(NFSeCollection, InsertPutsTheItemAtItsPlace) {
  TemailCollection lista;
  lista.New()->emailCC = "a";
  lista.New()->emailCC = "c";
  auto b = std::make_unique<TemailCollectionItem>();
  b->emailCC = "b";
  // Position 1 lies between "a" and "c", and the item moves into the list, which owns it from then
  // on.
  lista.Insert(1, std::move(b));
  auto d = std::make_unique<TemailCollectionItem>();
  d->emailCC = "d";
  // The list has three items here, so 3 equals the count: inserting at that position is valid and
  // appends.
  lista.Insert(3, std::move(d));
  ASSERT_EQ(lista.Count(), 4);
  EXPECT_EQ(lista.Items(0)->emailCC + lista.Items(1)->emailCC + lista.Items(2)->emailCC +
                lista.Items(3)->emailCC,
            "abcd");
  // With four items the highest valid position is 4. Position 5 raises an exception and must leave
  // the list as it was.
  EXPECT_THROW(lista.Insert(5, std::make_unique<TemailCollectionItem>()), EListError);
  EXPECT_EQ(lista.Count(), 4);
}

// ---------------------------------------------------------------------------------------------
// Link templates

// The note behind every link of the table.
TNFSe NotaDoLink() {
  // The code mixes letters, digits, a hyphen and a dot so that the placeholder keeping only
  // letters and digits gives a visibly different text, and the amount has a decimal part to show
  // the comma.
  TNFSe n;
  n.Numero = "2024000123";
  n.CodigoVerificacao = "AB-12.c";
  n.ChaveAcesso = "35503082212345678000199000000000000124031234567890";
  n.Servico.Valores.ValorLiquidoNfse = 1234.5;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678000195";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "98765";
  n.infNFSe.ID = "NFS3550308";
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 14, 30, 0);
  return n;
}

// One template with the link expected from it. Municipio and Cnpj go into the parameters of the
// call; the other values come from NotaDoLink().
struct CasoLink {
  const char* Nome;
  const char* Modelo;
  const char* Municipio;
  const char* Cnpj;  // empty: the provider's
  const char* Esperado;
};

// Placeholders stand between percent signs and are matched with exact case; unknown ones stay in
// the link. The mask follows the length: 14 characters take the CNPJ form, 11 the CPF form, and 13
// stay unchanged. City names lose accents, blanks and punctuation and become small letters, so
// "São José" gives "saojose". The first date mask found is replaced wherever it recurs, a
// different second mask stays, and an empty mask gives day, month and year with slashes.
const CasoLink kLinks[] = {
    {"number and code", "https://nfse.exemplo.gov.br/consulta?n=%NumeroNFSe%&c=%CodVerif%", "", "",
     "https://nfse.exemplo.gov.br/consulta?n=2024000123&c=AB-12.c"},
    {"code letters and digits", "https://e.gov.br/v/%CodVerifSoAlfanum%/%CodVerif%", "", "",
     "https://e.gov.br/v/AB12c/AB-12.c"},
    {"key, ID and registration", "https://e.gov.br/%ChaveAcesso%?id=%ID%&im=%InscMunic%", "", "",
     "https://e.gov.br/35503082212345678000199000000000000124031234567890?id=NFS3550308&im=98765"},
    {"amount with a comma", "https://e.gov.br/?v=%ValorServico%", "", "", "https://e.gov.br/?v=1234,5"},
    {"CNPJ plain and masked", "https://e.gov.br/%Cnpj%/%CnpjComMascara%", "", "",
     "https://e.gov.br/12345678000195/12.345.678/0001-95"},
    {"alphanumeric CNPJ masked", "%CnpjComMascara%", "", "12ABC34501DE35", "12.ABC.345/01DE-35"},
    {"CPF masked", "%CnpjComMascara%", "", "123.456.789-09", "123.456.789-09"},
    {"CPF digits masked", "%CnpjComMascara%", "", "12345678909", "123.456.789-09"},
    {"13 digits unchanged", "%CnpjComMascara%", "", "1234567800019", "1234567800019"},
    {"city with accents", "https://%xMunicipio%.nfse.com.br/", "São José", "", "https://saojose.nfse.com.br/"},
    {"city with every letter kept", "https://%xMunicipio%.nfse.com.br/", "Ribeirão das Neves - MG", "",
     "https://ribeiraodasnevesmg.nfse.com.br/"},
    {"city with cedilla and circumflex", "%xMunicipio%", "Conceição do Araguaia, Paraná", "",
     "conceicaodoaraguaiaparana"},
    {"date with a mask", "https://e.gov.br/?d=%DataEmissao:yyyy-mm-dd%&n=%NumeroNFSe%", "", "",
     "https://e.gov.br/?d=2024-03-05&n=2024000123"},
    {"date every occurrence", "%DataEmissao:yyyymmdd%-%DataEmissao:yyyymmdd%", "", "", "20240305-20240305"},
    {"date without a mask", "?d=%DataEmissao:%", "", "", "?d=05/03/2024"},
    {"date placeholder not closed", "?d=%DataEmissao:yyyy-mm-dd", "", "", "?d=%DataEmissao:yyyy-mm-dd"},
    {"a second mask stays", "%DataEmissao:dd%/%DataEmissao:mm%", "", "", "05/%DataEmissao:mm%"},
    {"unknown placeholders stay", "https://e.gov.br/?x=%Outro%&n=%numeronfse%", "", "",
     "https://e.gov.br/?x=%Outro%&n=%numeronfse%"},
};

TEST(NFSe, FusoLinkFromTheCityTemplates) {
  const TNFSe nota = NotaDoLink();
  for (const auto& c : kLinks) {
    SCOPED_TRACE(c.Nome);
    // A new structure for each case is necessary because LinkNFSe writes the note's values into
    // its empty fields, and a later case would inherit them.
    TLinkNFSeParam p;
    p.ProLinkURL = c.Modelo;
    // Gives the other template a recognisable address, so choosing it by mistake fails the
    // comparison. Ambiente is left at its default, which has to select ProLinkURL.
    p.HomLinkURL = "https://homologacao.invalid/";
    p.xMunicipio = c.Municipio;
    p.CNPJ = c.Cnpj;
    EXPECT_EQ(nota.LinkNFSe(&p), c.Esperado);
  }
}

TEST(NFSe, LinkTakesTheEnvironmentsTemplateAndFillsOnlyEmptyParameters) {
  const TNFSe nota = NotaDoLink();
  TLinkNFSeParam p;
  p.ProLinkURL = "https://producao/%NumeroNFSe%";
  p.HomLinkURL = "https://homologacao/%NumeroNFSe%/%CodVerif%/%ValorServico%";
  // The value 1 selects HomLinkURL; 0, set further down, selects ProLinkURL.
  p.Ambiente = 1;
  // A parameter already filled wins over the note, so the link shows 42 and not 2024000123.
  p.NumNFSe = "42";
  EXPECT_EQ(nota.LinkNFSe(&p), "https://homologacao/42/AB-12.c/1234,5");
  // The call also changes the structure: the number given stays, and the empty code, CNPJ and ID
  // now hold the note's values. The city name remains empty, so a template that uses it needs the
  // caller to supply one.
  EXPECT_EQ(p.NumNFSe, "42");
  EXPECT_EQ(p.CodVerificacao, "AB-12.c");
  EXPECT_EQ(p.CNPJ, "12345678000195");
  EXPECT_EQ(p.ID, "NFS3550308");
  EXPECT_EQ(p.xMunicipio, "");
  p.Ambiente = 0;
  // The same structure is used again with its filled fields, and only the choice of template
  // changes.
  EXPECT_EQ(nota.LinkNFSe(&p), "https://producao/42");
  // A null parameter pointer is accepted and gives an empty link.
  EXPECT_EQ(nota.LinkNFSe(nullptr), "");
}

// The amount is written with a comma, no thousands separator and no exponent, even for eight
// digits before the comma. A whole amount has no comma at all, so 1500 gives "1500", and zero
// gives "0" and not an empty text.
TEST(NFSe, LinkAmountHasNoTrailingZerosWhateverTheLocale) {
  struct {
    double Valor;
    const char* Texto;
  } casos[] = {{1500, "1500"}, {0.1, "0,1"}, {1234.56, "1234,56"}, {0, "0"}, {99999999.99, "99999999,99"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    // Note and parameters are both created anew, since an amount filled in by an earlier call
    // would take precedence over the next one.
    TNFSe n;
    n.Servico.Valores.ValorLiquidoNfse = c.Valor;
    TLinkNFSeParam p;
    p.ProLinkURL = "%ValorServico%";
    EXPECT_EQ(n.LinkNFSe(&p), c.Texto);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
