/*
 * Checks the INI form of a note in both directions: text is read into a TNFSe, fields are
 * compared, and the note is written out again. Most tests close the circle by reading the written
 * text into a second, fresh note and requiring its export to be identical, which also covers keys
 * without a check of their own. One test goes through the writer and reader classes, the others
 * call LerIniNFSe and GerarIniNFSe directly. The last two tests cover values that the reader
 * refuses.
 */
#include "nfse/framework/NFSeIni.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NFSeIniTestSupport.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse::teste {

namespace {

// Builds a note whose values strain the form: a text with a line break and a backslash, a name
// containing the equals sign that separates key from value, enumerations, and amounts with
// different numbers of decimals.
TNFSe NotaParaIni() {
  TNFSe n;
  n.IdentificacaoRps.Numero = "15";
  n.IdentificacaoRps.Serie = "A";
  n.IdentificacaoRps.Tipo = TTipoRPS::trCupom;
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no51;
  n.StatusRps = TStatusRPS::srCancelado;
  n.OutrasInformacoes = "linha 1\r\nlinha 2 \\ fim";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Tomador.RazaoSocial = "Fulano = de Tal";
  n.Tomador.Endereco.CodigoPais = 1058;
  n.Servico.Discriminacao = "Consultoria";
  n.Servico.Valores.ValorServicos = 1234.56;
  n.Servico.Valores.Aliquota = 0.05;
  n.Servico.Valores.BaseCalculoInss = 1100.5;
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
  // The second item has an empty description, so a reader that took an empty description as the
  // end of the list would lose it.
  for (const char* d : {"A", ""}) {
    TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
    i.Descricao = d;
    i.Quantidade = 1.5;
    // In binary floating point this sum is slightly above 0.3; the export must still show 0.3.
    i.ValorUnitario = 0.1 + 0.2;
  }
  return n;
}

// Adds no behaviour to the reader; inheriting the constructors is what lets it be created with the
// base's arguments.
class TLeitorIni : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
};

// The writer's export read back by the reader gives the same note, in every time zone.
TEST(FormaIni, WrittenAndReadBackFuso) {
  TProvedorDeTeste provedor;
  TNFSe n = NotaParaIni();
  auto w = TNFSeWClass::Criar<TNFSeWClass>(provedor.get());
  // The writer works through a pointer to the note, so the note has to outlive its use; the same
  // holds for the reader below.
  w->NFSe = &n;
  const std::string ini = w->GerarIni();
  EXPECT_NE(ini.find("DataEmissao=2026-03-10T14:05:09\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Tipo=trCupom\r\n"), std::string::npos) << ini;
  // A value must stay on one line, so the CRLF is written as a backslash and the letter n, and a
  // backslash in the text is doubled to keep the two apart.
  EXPECT_NE(ini.find("OutrasInformacoes=linha 1\\nlinha 2 \\\\ fim\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ValorUnitario=0.3\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("BaseCalculoInss=1100.5\r\n"), std::string::npos) << ini;

  TNFSe lida;
  auto r = TNFSeRClass::Criar<TLeitorIni>(provedor.get());
  r->NFSe = &lida;
  r->SetArquivo(ini);
  ASSERT_TRUE(r->LerIni());
  EXPECT_EQ(lida.IdentificacaoRps.Tipo, TTipoRPS::trCupom);
  EXPECT_EQ(lida.DataEmissao, n.DataEmissao);
  EXPECT_EQ(lida.NaturezaOperacao, TnfseNaturezaOperacao::no51);
  EXPECT_EQ(lida.StatusRps, TStatusRPS::srCancelado);
  // The line break comes back as a single LF although the note had CRLF, so this field is compared
  // with its own literal and not with the source note.
  EXPECT_EQ(lida.OutrasInformacoes, "linha 1\nlinha 2 \\ fim");
  // Only the first equals sign of a line separates key from value; later ones belong to the value.
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Fulano = de Tal");
  EXPECT_EQ(lida.Tomador.Endereco.CodigoPais, 1058);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1234.56);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 0.05);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.BaseCalculoInss, 1100.5);
  EXPECT_EQ(lida.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(lida.Servico.ItemServico.Items(0)->Descricao, "A");
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico.Items(1)->Quantidade, 1.5);
  // Comparing exports covers the fields not checked above. It also holds for the unit price, which
  // returns as 0.3 and not as the original sum, since both are written alike.
  EXPECT_EQ(GerarIniNFSe(lida), ini);
}

// The national layout's fields, given by the ERP in the INI, reach the note and come back in
// the same keys; a note without them writes none of those keys.
TEST(FormaIni, NationalFieldsRoundTrip) {
  const std::string chave = "35503082211222333000181000000000001526031234567890";
  // The sections are kept apart so that each can be looked up by itself in the export, where other
  // keys may stand between the header and these lines.
  const std::string secoes[] = {
      "[IdentificacaoRps]\r\nNumero=15\r\ncMotivoEmisTI=meEmitidoPorRecusa\r\nchNFSeRej=" + chave + "\r\n",
      "[ConstrucaoCivil]\r\ninscImobFisc=IMOB-1\r\ncCIB=12345678\r\n",
      "[infoCompl]\r\nidDocTec=DT-9\r\ndocRef=REF 7\r\nxPed=PED-42\r\nxInfComp=linha 1\\nlinha 2\r\n"
      "xItemPed001=1\r\nxItemPed002=Item = dois\r\n",
  };
  std::string ini;
  for (const std::string& s : secoes) ini += s + "\r\n";

  TNFSe n;
  // A leftover entry shows that reading replaces the list: the result must be exactly the two
  // items of the INI, not three.
  n.Servico.infoCompl.xItemPed = {"antigo"};
  LerIniNFSe(ini, n);
  EXPECT_EQ(n.cMotivoEmisTI, TcMotivoEmisTI::meEmitidoPorRecusa);
  EXPECT_EQ(n.chNFSeRej, chave);
  EXPECT_EQ(n.ConstrucaoCivil.inscImobFisc, "IMOB-1");
  EXPECT_EQ(n.ConstrucaoCivil.cCIB, "12345678");
  EXPECT_EQ(n.Servico.infoCompl.idDocTec, "DT-9");
  EXPECT_EQ(n.Servico.infoCompl.docRef, "REF 7");
  EXPECT_EQ(n.Servico.infoCompl.xPed, "PED-42");
  EXPECT_EQ(n.Servico.infoCompl.xInfComp, "linha 1\nlinha 2");
  EXPECT_EQ(n.Servico.infoCompl.xItemPed, (std::vector<std::string>{"1", "Item = dois"}));

  const std::string escrito = GerarIniNFSe(n);
  for (const std::string& s : secoes) {
    // Each section as given, the keys the form always writes before its own.
    const std::size_t inicio = escrito.find(s.substr(0, s.find("\r\n") + 2));
    // Without the header there is no valid position to start the searches below.
    ASSERT_NE(inicio, std::string::npos) << s << "\n" << escrito;
    // Walks the lines after the header: a is the start of a line, b its CRLF, and the next line
    // starts at b + 2. The CRLF is part of the searched text, so "Numero=15" does not match
    // "Numero=150". Each search starts at the header but is not bounded by the section's end.
    for (std::size_t a = s.find("\r\n") + 2, b; (b = s.find("\r\n", a)) != std::string::npos; a = b + 2)
      EXPECT_NE(escrito.find(s.substr(a, b + 2 - a), inicio), std::string::npos) << s.substr(a, b - a) << "\n" << escrito;
  }
  TNFSe outra;
  LerIniNFSe(escrito, outra);
  EXPECT_EQ(GerarIniNFSe(outra), escrito);

  // A default note is the counterpart: fields that hold nothing must leave no key behind, nor the
  // infoCompl section itself.
  const std::string sem = GerarIniNFSe(TNFSe());
  for (const char* chave : {"cMotivoEmisTI", "chNFSeRej", "inscImobFisc", "cCIB", "infoCompl", "xPed", "xItemPed"})
    EXPECT_EQ(sem.find(chave), std::string::npos) << chave << "\n" << sem;
}

// The deductions of the 2.04 declaration, one section each with the layout's element names,
// in every time zone: each branch of the choices as the note states it.
TEST(FormaIni, DeductionsRoundTripFuso) {
  // The first deduction names a municipal note and a supplier by CpfCnpj; the second fills the NFe
  // branch, the free document and a foreign supplier together. Keys are in the order the writer
  // uses, because the whole text is later searched as one block.
  const std::string ini =
      "[Deducao001]\r\nTipoDeducao=2\r\nDescricaoDeducao=Mao de obra\r\nCodigoMunicipioGerador=3550308\r\n"
      "NumeroNfse=9876\r\nCodigoVerificacao=AB12CD\r\nCpfCnpj=06157250000116\r\n"
      "DataEmissao=2026-02-20T00:00:00\r\nValorDedutivel=40\r\nValorUtilizadoDeducao=12.5\r\n\r\n"
      "[Deducao002]\r\nTipoDeducao=99\r\nNumeroNfe=123\r\nUfNfe=SP\r\n"
      "ChaveAcessoNfe=35260311222333000181550010001234561000123458\r\nIdentificacaoDocumento=Recibo 1\r\n"
      "NifFornecedor=DE-1\r\nCodigoPais=132\r\nDataEmissao=2026-02-21T00:00:00\r\nValorDedutivel=1\r\n"
      "ValorUtilizadoDeducao=1\r\n";
  TNFSe n;
  LerIniNFSe(ini, n);
  ASSERT_EQ(n.DeducaoDeclaracao.Count(), 2);
  const TDeducaoDeclaracaoCollectionItem& a = *n.DeducaoDeclaracao.Items(0);
  EXPECT_EQ(a.TipoDeducao, 2);
  EXPECT_EQ(a.IdentificacaoDocumentoDeducao.IdentificacaoNfse.NumeroNfse, "9876");
  EXPECT_EQ(a.DadosFornecedor.CpfCnpj, "06157250000116");
  // The INI states midnight, which equals a date encoded without a time.
  EXPECT_EQ(a.DataEmissao, EncodeDate(2026, 2, 20));
  EXPECT_DOUBLE_EQ(a.ValorUtilizadoDeducao, 12.5);
  const TDeducaoDeclaracaoCollectionItem& b = *n.DeducaoDeclaracao.Items(1);
  EXPECT_EQ(b.IdentificacaoDocumentoDeducao.IdentificacaoNfe.ChaveAcessoNfe,
            "35260311222333000181550010001234561000123458");
  EXPECT_EQ(b.IdentificacaoDocumentoDeducao.IdentificacaoDocumento, "Recibo 1");
  EXPECT_EQ(b.DadosFornecedor.CodigoPais, 132);
  const std::string escrito = GerarIniNFSe(n);
  // One search for the full text checks order, section numbering and the blank line between
  // sections along with the values.
  EXPECT_NE(escrito.find(ini), std::string::npos) << escrito;
  TNFSe outra;
  LerIniNFSe(escrito, outra);
  EXPECT_EQ(GerarIniNFSe(outra), escrito);
}

// The tax reform's group handed as an INI, with every key of the form's group: the note holds
// each value where the writers take it, and is written back to the same keys, in every time
// zone. A note without the group writes none of its sections.
TEST(FormaIni, TaxReformGroupRoundTripFuso) {
  // The text comes from the shared constant kIniIBSCBS. Changing a value there means changing the
  // matching expectation here, and its key order must stay the writer's for the block search
  // below.
  TNFSe n;
  LerIniNFSe(kIniIBSCBS, n);
  const TIBSCBSDPS& g = n.IBSCBS;
  EXPECT_EQ(g.indFinal, TindFinal::ifNao);
  EXPECT_EQ(g.cIndOp, "030101");
  // Enumerations have two spellings in this group: tpOper and tpEnteGov are given by code, here 3
  // and 4, while fields such as indFinal are given by member name.
  EXPECT_EQ(g.tpOper, TtpOperGov::togFornecimentoPagoAntes);
  EXPECT_EQ(g.tpEnteGov, TtpEnteGov::tcgMunicipios);
  EXPECT_EQ(g.indDest, TindDest::idTomadorAdquirenteIguais);
  EXPECT_EQ(g.modoPrestServ, "2");
  ASSERT_EQ(g.gRefNFSe.Count(), 2);
  EXPECT_EQ(g.gRefNFSe.Items(1)->refNFSe, "35503082211222333000181000000000000226030000012346");
  // The section has separate CNPJ and CPF keys, but both end in this one field; the acquirer below
  // arrives through CPF.
  EXPECT_EQ(g.dest.CNPJCPF, "11222333000181");
  EXPECT_EQ(g.dest.cNaoNIF, TNaoNIF::tnnDispensado);
  EXPECT_EQ(g.dest.xNome, "Destinatario = Ltda");
  // The national and foreign parts of the address are both stated in the section, and the reader
  // keeps both instead of choosing one.
  EXPECT_EQ(g.dest.ender.endNac.cMun, 3550308);
  EXPECT_EQ(g.dest.ender.endExt.cPais, 6076);
  EXPECT_EQ(g.dest.ender.TipoLogradouro, "Pca");
  EXPECT_EQ(g.adq.CNPJCPF, "12345678909");
  EXPECT_EQ(g.adq.ender.xCpl, "Bloco 1\nApto 2 \\ fundos");
  EXPECT_EQ(g.imovel.cCIB, "1234567A");
  EXPECT_EQ(g.imovel.ender.endExt.cEndPost, "1250-096");
  EXPECT_EQ(g.condominios.dVencOrig, EncodeDate(2026, 4, 10));
  ASSERT_EQ(g.condominios.gCobranca.Count(), 2);
  // Details are tied to their charge by the section name: [gCobranca001.gDetCobranca002] is the
  // second detail of the first charge. The second charge has no such section and must end up with
  // none.
  const TgCobrancaCollectionItem& cobranca = *g.condominios.gCobranca.Items(0);
  ASSERT_EQ(cobranca.gDetCobranca.Count(), 2);
  EXPECT_EQ(cobranca.gDetCobranca.Items(1)->tpDetCobranca, "036");
  EXPECT_DOUBLE_EQ(cobranca.gDetCobranca.Items(1)->vDetCobranca, 50.5);
  EXPECT_EQ(g.condominios.gCobranca.Items(1)->gDetCobranca.Count(), 0);
  ASSERT_EQ(g.condominios.gDesconto.Count(), 1);
  EXPECT_EQ(g.condominios.gDesconto.Items(0)->tpDesconto, 2);
  const TdocumentosCollection& docs = g.valores.gReeRepRes.documentos;
  ASSERT_EQ(docs.Count(), 2);
  EXPECT_EQ(docs.Items(0)->dFeNacional.tipoChaveDFe, TtipoChaveDFe::tcNFe);
  EXPECT_EQ(docs.Items(0)->docFiscalOutro.cMunDocFiscal, 3550308);
  // The supplier has no section of its own; its keys sit among those of the document and are
  // sorted into fornec.
  EXPECT_EQ(docs.Items(0)->fornec.CNPJCPF, "06157250000116");
  EXPECT_EQ(docs.Items(0)->fornec.cNaoNIF, TNaoNIF::tnnNaoExigencia);
  EXPECT_EQ(docs.Items(0)->dtCompDoc, EncodeDate(2026, 3, 2));
  EXPECT_EQ(docs.Items(0)->tpReeRepRes, TtpReeRepRes::trrr99);
  EXPECT_DOUBLE_EQ(docs.Items(0)->vlrReeRepRes, 120.75);
  EXPECT_EQ(docs.Items(1)->fornec.xNome, "");
  const TgIBSCBS& t = g.valores.trib.gIBSCBS;
  EXPECT_EQ(t.CST, TCSTIBSCBS::cst200);
  EXPECT_EQ(t.cClassTrib, "200001");
  EXPECT_EQ(t.cCredPres, TcCredPres::cp01);
  EXPECT_EQ(t.gTribRegular.CSTReg, TCSTIBSCBS::cst000);
  EXPECT_EQ(t.gTribRegular.cClassTribReg, "000001");
  EXPECT_TRUE(t.gDif.Informado);
  EXPECT_DOUBLE_EQ(t.gDif.pDifCBS, 5.5);

  const std::string escrito = GerarIniNFSe(n);
  EXPECT_NE(escrito.find(kIniIBSCBS), std::string::npos) << escrito;
  TNFSe outra;
  LerIniNFSe(escrito, outra);
  EXPECT_EQ(GerarIniNFSe(outra), escrito);

  // The numbered sections are searched without the closing bracket, so "[gCobranca" also catches
  // [gCobranca001] and its details.
  const std::string sem = GerarIniNFSe(TNFSe());
  for (const char* secao : {"[IBSCBS]", "[gRefNFSe]", "[dest]", "[adq]", "[imovel]", "[condominios]", "[gCobranca",
                            "[gDesconto", "[documentos", "[gIBSCBS]", "[gTribRegular]", "[gDif]"})
    EXPECT_EQ(sem.find(secao), std::string::npos) << secao << "\n" << sem;
}

// The group's other forms, each given alone and written back as given: a section stated by one
// key holds its enumerations too, a CST the table lacks keeps its text, a deferral stated with
// zeros stays stated, a person abroad goes by its NIF, and a country alone states an address.
TEST(FormaIni, TaxReformGroupFormsRoundTripFuso) {
  // Each case pairs a text with a check of the note read from it. The text must reappear unbroken
  // in the export, so it has to list every key the writer puts in that section, in the writer's
  // order.
  const struct {
    const char* Caso;
    std::string Ini;
    std::function<void(const TIBSCBSDPS&)> Conferir;
  } casos[] = {
      {"the classification alone: the group's enumerations with it",
       "[IBSCBS]\r\nfinNFSe=fnfsRegular\r\nindFinal=ifSim\r\ncIndOp=030101\r\n"
       "indDest=idTomadorAdquirenteDestinatarioIguais\r\n",
       [](const TIBSCBSDPS& g) { EXPECT_EQ(g.cIndOp, "030101"); }},
      {"a CST the table lacks", "[gIBSCBS]\r\nCST=999\r\ncClassTrib=999001\r\n\r\n[gTribRegular]\r\nCSTReg=998\r\n",
       [](const TIBSCBSDPS& g) {
         // An unlisted code such as 999 does not raise: the enumeration falls to cstNenhum and the
         // text field keeps the digits, from which the export can restore them.
         EXPECT_EQ(g.valores.trib.gIBSCBS.CST, TCSTIBSCBS::cstNenhum);
         EXPECT_EQ(g.valores.trib.gIBSCBS.CSTTexto, "999");
         EXPECT_EQ(g.valores.trib.gIBSCBS.gTribRegular.CSTRegTexto, "998");
       }},
      {"a deferral of zeros", "[gDif]\r\npDifUF=0\r\npDifMun=0\r\npDifCBS=0\r\n",
       [](const TIBSCBSDPS& g) {
         // Zero percentages look the same as an absent group, so Informado is what tells the two
         // apart and keeps [gDif] in the export.
         EXPECT_TRUE(g.valores.trib.gIBSCBS.gDif.Informado);
         EXPECT_EQ(g.valores.trib.gIBSCBS.gDif.pDifUF, 0);
       }},
      {"a recipient abroad by its NIF, the acquirer's country alone",
       "[dest]\r\nNIF=PT501234567\r\ncNaoNIF=tnnNaoInformado\r\nxNome=Destinataria Lda\r\ncPais=6076\r\n"
       "cEndPost=1000-001\r\n\r\n[adq]\r\ncNaoNIF=tnnNaoExigencia\r\ncPais=6076\r\n",
       [](const TIBSCBSDPS& g) {
         EXPECT_EQ(g.dest.CNPJCPF, "");
         EXPECT_EQ(g.dest.NIF, "PT501234567");
         EXPECT_EQ(g.adq.cNaoNIF, TNaoNIF::tnnNaoExigencia);
         // The acquirer has neither name nor document, yet the section must still be written
         // because of the country.
         EXPECT_EQ(g.adq.xNome, "");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    TNFSe n;
    LerIniNFSe(c.Ini, n);
    c.Conferir(n.IBSCBS);
    const std::string escrito = GerarIniNFSe(n);
    EXPECT_NE(escrito.find(c.Ini), std::string::npos) << escrito;
  }
}

// A value of the group that its field does not take is refused, naming the section and key.
TEST(FormaIni, TaxReformGroupValueOutsideItsTableRaises) {
  // The messages carry the section name with its number, such as documentos001, so the faulty
  // entry of a list can be found. In the last case the charge and the discount before the document
  // are accepted, and only the document's key is refused.
  const struct {
    const char* Ini;
    const char* Mensagem;
  } casos[] = {
      {"[IBSCBS]\r\ntpOper=9\r\n", "Valor inválido para IBSCBS.tpOper: 9"},
      {"[IBSCBS]\r\ntpEnteGov=Municipio\r\n", "Valor inválido para IBSCBS.tpEnteGov: Municipio"},
      {"[dest]\r\ncNaoNIF=1\r\n", "Valor inválido para dest.cNaoNIF: 1"},
      {"[gIBSCBS]\r\ncCredPres=99\r\n", "Valor inválido para gIBSCBS.cCredPres: 99"},
      {"[documentos001]\r\ntipoChaveDFe=tcNFe\r\ntpReeRepRes=05\r\n",
       "Valor inválido para documentos001.tpReeRepRes: 05"},
      {"[gCobranca001]\r\ntpCobranca=01\r\n\r\n[gDesconto001]\r\ntpDesconto=1\r\n\r\n[documentos001]\r\n"
       "tipoChaveDFe=tcMDFe\r\n",
       "Valor inválido para documentos001.tipoChaveDFe: tcMDFe"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Ini);
    TNFSe n;
    // The exception is caught by hand because its text is compared; a read that succeeds reaches
    // ADD_FAILURE, and another exception type leaves the handler and fails the test.
    try {
      LerIniNFSe(c.Ini, n);
      ADD_FAILURE() << "no exception";
    } catch (const EZUReException& e) {
      EXPECT_EQ(std::string(e.what()), c.Mensagem);
    }
  }
}

// A name outside the enumeration raises, while letter case does not matter: TRCUPOM is read as
// trCupom. The second read uses the same note, showing that it can still be filled after a refused
// text.
TEST(FormaIni, UnknownMemberNameRaises) {
  TNFSe n;
  EXPECT_THROW(LerIniNFSe("[IdentificacaoRps]\r\nTipo=trOutro\r\n", n), EZUReException);
  LerIniNFSe("[IdentificacaoRps]\r\nTipo=TRCUPOM\r\nNumero=9\r\n", n);
  EXPECT_EQ(n.IdentificacaoRps.Tipo, TTipoRPS::trCupom);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "9");
}

}  // namespace

}  // namespace tarvo::nfse::teste
