// SmarAPD 1.00: the nfd RPS as written and read back, the NFS-e record of the batch query, the
// password digest against openssl, and the provider against the municipal stand-in (golden
// requests, xmlsec1 over the signed batch and cancellation, the answers good and bad).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/smarapd/NFSeR_SmarAPD.h"
#include "nfse/providers/smarapd/SmarAPDTestSupport.h"
#include "nfse/providers/smarapd/ZUReNFSeProviderSmarAPD.h"

namespace tarvo::nfse::teste {
namespace {

// A note as the layout carries it: not yet numbered, a taker with a CNPJ, two parcels, one item.
void NovaNotaSmarAPD(TNotasFiscais& notas, const std::string& rps = "15") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = rps;
  n.IdentificacaoRps.Serie = "1";
  // The time of 10:30 is there to be dropped: the layout writes the date alone, and the round trip
  // below gets back midnight.
  n.DataEmissao = n.DataEmissaoRps = EncodeDateTime(2024, 5, 7, 10, 30, 0);
  n.Competencia = EncodeDate(2024, 5, 1);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribnoMun;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456";
  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = "Tomador & Filhos Ltda";
  t.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.xMunicipio = "Serra";
  t.Endereco.UF = "ES";
  t.Endereco.xPais = "Brasil";
  t.Endereco.CEP = "29160-000";
  t.Contato.Email = "tomador@example.com";
  t.Contato.Telefone = "2733334444";
  n.OutrasInformacoes = "Primeira;Segunda";
  TValores& v = n.Servico.Valores;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  v.ValorPis = 1.5;
  for (int i = 1; i <= 2; ++i) {
    // Two parcels of 750 add up to the item's 2 x 750 = 1500. They fall due on 10 June and 10
    // July, so a reader that mixed them up would show it in the date.
    TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
    p.Parcela = std::to_string(i);
    p.DataVencimento = EncodeDate(2024, 5 + i, 10);
    p.Valor = 750;
  }
  TItemServicoCollectionItem& s = *n.Servico.ItemServico.New();
  s.Quantidade = 2;
  s.Descricao = "Consultoria";
  // The total of the item is left unset; the round trip expects the reader to work it out.
  s.CodServ = "0107";
  s.ValorUnitario = 750;
  s.Aliquota = 2;
}

// Counts occurrences that do not overlap, resuming after the end of each match. The searched text
// must not be empty: an empty one is found again at the same position and the loop would not end.
// With the angle brackets included, "<servico>" counts neither the closing tag nor "<tbservico>".
std::size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + trecho.size())) ++n;
  return n;
}

using SmarAPDEscritorTest = SmarAPDTest;
using SmarAPDLeitorTest = SmarAPDTest;

std::string XmlDaNota(TNotaFiscal& nota) { return nota.GerarXML(); }

TEST_F(SmarAPDEscritorTest, RpsNaoNumerado) {
  // With no note number, the RPS goes out with numeronfd 0 and its own number in numerort. The
  // fragments below also fix the formats: dates as dd/mm/yyyy, amounts with a decimal comma and
  // two digits, the unit value with four, and postal code and CNPJ as digits only.
  NovaNotaSmarAPD(Notas());
  const std::string xml = XmlDaNota(*Notas().Items(0));
  for (const char* trecho :
       {"<nfd xmlns=\"http://nfse.teste/smarapd\"><numeronfd>0</numeronfd><codseriedocumento>1</codseriedocumento>"
        "<codnaturezaoperacao>1</codnaturezaoperacao><codigocidade>3</codigocidade>",
        "<dataemissao>07/05/2024</dataemissao><razaotomador>Tomador &amp; Filhos Ltda</razaotomador>"
        "<nomefantasiatomador",
        "<enderecotomador>Rua das Flores</enderecotomador><cidadetomador>Serra</cidadetomador>",
        "<ceptomador>29160000</ceptomador>", "<cpfcnpjtomador>98765432000110</cpfcnpjtomador>",
        "<tbfatura><fatura><numfatura>1</numfatura><vencimentofatura>10/06/2024</vencimentofatura>"
        "<valorfatura>750,00</valorfatura></fatura>",
        "<tbservico><servico><unidade>UN</unidade><quantidade>2,00</quantidade><descricao>Consultoria</descricao>"
        "<codatividade>0107</codatividade><valorunitario>750,0000</valorunitario><aliquota>2,00</aliquota>"
        "<impostoretido>false</impostoretido></servico></tbservico>",
        "<tipofrete>2</tipofrete><quantidade></quantidade><especie></especie><pesoliquido>0</pesoliquido><pesobruto>0</pesobruto><pis>1,50</pis>"
        "<cofins>0,00</cofins>",
        "<inss>0,00</inss>", "<totaldeducoesconstrucao>0,00</totaldeducoesconstrucao>",
        "<tributadonomunicipio>true</tributadonomunicipio><numerort>15</numerort>"
        "<codigoseriert>1</codigoseriert><dataemissaort>07/05/2024</dataemissaort></nfd>"})
    EXPECT_NE(xml.find(trecho), std::string::npos) << trecho << "\n" << xml;
  // What the layout's schema requires is there, empty when the note has nothing for it; what
  // the schema does not have is not.
  for (const char* presente : {"<faxtomador", "<inscricaomunicipaltomador", "<razaotransportadora",
                               "<quantidade", "<especie", "<descdeducoesconstrucao"})
    EXPECT_NE(xml.find(presente), std::string::npos) << presente;
  // The opening bracket without the closing one matches a filled element as well as an empty one.
  for (const char* ausente : {"<tppessoa", "<numeroendereco", "<fatorgerador"})
    EXPECT_EQ(xml.find(ausente), std::string::npos) << ausente;
  // The identifier is the RPS number followed by its series: "15" and "1" give "151".
  EXPECT_EQ(Notas().Items(0)->NFSe().InfID.ID, "151");
}

// Each row changes one thing of the note and names what the RPS then says.
TEST_F(SmarAPDEscritorTest, Casos) {
  // Among the less obvious rows, a number that is "0" or not numeric counts as no number, so the
  // RPS fields are still filled. A withholding state of stNenhum is written as "true", and
  // operation nature 400 writes "i" whatever that state is in the sample note.
  const struct {
    const char* Nome;
    // A plain function pointer is enough, since none of the lambdas captures anything.
    void (*Mudar)(TNFSe&);
    const char* Presente;
    // A null pointer means that the row has nothing to check for absence.
    const char* Ausente;
  } casos[] = {
      {"numerada", [](TNFSe& n) { n.Numero = "15"; }, "<numeronfd>15</numeronfd>", "<numerort>15"},
      {"número zero", [](TNFSe& n) { n.Numero = "0"; }, "<numeronfd>0</numeronfd>", nullptr},
      {"número que não é número", [](TNFSe& n) { n.Numero = "ABC"; }, "<numerort>15</numerort>", nullptr},
      {"exterior", [](TNFSe& n) { n.Tomador.Endereco.CodigoMunicipio = "9999999"; }, "<cpfcnpjtomador>",
       "<tppessoa>"},
      {"CPF formatado", [](TNFSe& n) { n.Tomador.IdentificacaoTomador.CpfCnpj = "123.456.789-09"; },
       "<cpfcnpjtomador>12345678909</cpfcnpjtomador>", "<tppessoa>"},
      {"natureza 400", [](TNFSe& n) { n.NaturezaOperacao = TnfseNaturezaOperacao::no400; },
       "<impostoretido>i</impostoretido>", nullptr},
      {"ISS de situação nenhuma",
       [](TNFSe& n) { n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNenhum; },
       "<impostoretido>true</impostoretido>", nullptr},
      {"sem parcelas nem itens",
       [](TNFSe& n) {
         // The two lists differ when empty: the service table stays as an empty element, while the
         // invoice table is left out altogether.
         n.CondicaoPagamento.Parcelas.Clear();
         n.Servico.ItemServico.Clear();
       },
       "<tbservico></tbservico>", "<tbfatura>"},
      {"sem competência", [](TNFSe& n) { n.Competencia = 0; }, "</dataemissaort></nfd>", "<fatorgerador>"},
      {"deduções", [](TNFSe& n) { n.Servico.Valores.ValorDeducoes = 1500; },
       "<totaldeducoesconstrucao>1500,00</totaldeducoesconstrucao>", nullptr},
      {"fora do município", [](TNFSe& n) { n.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribforaMun; },
       "<tributadonomunicipio>false</tributadonomunicipio>", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Each row starts from a new sample note, so its change is the only difference and index 0 is
    // the note just added.
    Notas().Clear();
    NovaNotaSmarAPD(Notas());
    c.Mudar(Notas().Items(0)->NFSe());
    const std::string xml = XmlDaNota(*Notas().Items(0));
    EXPECT_NE(xml.find(c.Presente), std::string::npos) << xml;
    // The test for null has to come first, because find needs a real string.
    if (c.Ausente) {
      EXPECT_EQ(xml.find(c.Ausente), std::string::npos) << xml;
    }
  }
}

TEST_F(SmarAPDEscritorTest, MaisDeDezParcelasEItensSaoAlertas) {
  NovaNotaSmarAPD(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  // Ten copies of the first entries bring the note to 2 + 10 = 12 parcels and 1 + 10 = 11 items,
  // both above the limit of 10.
  for (int i = 0; i < 10; ++i) {
    *n.CondicaoPagamento.Parcelas.New() = *n.CondicaoPagamento.Parcelas.Items(0);
    *n.Servico.ItemServico.New() = *n.Servico.ItemServico.Items(0);
  }
  TNotaFiscal& nota = *Notas().Items(0);
  const std::string xml = XmlDaNota(nota);
  // Going over the limit does not cut the lists: the 12 and the 11 are written in full, and the
  // excess is reported through the alerts of the note.
  EXPECT_EQ(Ocorrencias(xml, "<fatura>"), 12u);
  EXPECT_EQ(Ocorrencias(xml, "<servico>"), 11u);
  const std::string alertas = nota.Alertas();
  EXPECT_NE(alertas.find("fatura"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("servico"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos)
      << alertas;
}

// What the writer writes, the reader reads back.
TEST_F(SmarAPDLeitorTest, RpsIdaEVolta) {
  NovaNotaSmarAPD(Notas());
  // The sample note is not withheld; changing that makes the value that comes back distinct from
  // the sample's own.
  Notas().Items(0)->NFSe().Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
  const std::string xml = XmlDaNota(*Notas().Items(0));
  // Taken before the reading on purpose: the reference points into the note that the next line
  // fills, so the checks below see what was read.
  TNFSe& lida = Notas().New()->NFSe();
  Notas().Items(1)->LerXML(xml);
  EXPECT_EQ(lida.tpXML, TtpXML::txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(lida.IdentificacaoRps.Serie, "1");
  EXPECT_EQ(lida.DataEmissaoRps, EncodeDate(2024, 5, 7));
  // The layout has no month of the taxable event.
  EXPECT_EQ(lida.Competencia, 0);
  EXPECT_EQ(lida.NaturezaOperacao, TnfseNaturezaOperacao::no1);
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador & Filhos Ltda");
  // The layout carries the city by name, and the sample has no code for it. The reader gives "0"
  // here, not an empty string.
  EXPECT_EQ(lida.Tomador.Endereco.CodigoMunicipio, "0");
  // The ";" of the source text comes back as a line break, so this field is not equal to what was
  // first assigned.
  EXPECT_EQ(lida.OutrasInformacoes, "Primeira\r\nSegunda");
  ASSERT_EQ(lida.CondicaoPagamento.Parcelas.Count(), 2);
  EXPECT_EQ(lida.CondicaoPagamento.Parcelas.Items(1)->DataVencimento, EncodeDate(2024, 7, 10));
  EXPECT_DOUBLE_EQ(lida.CondicaoPagamento.Parcelas.Items(1)->Valor, 750);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  // The layout has no total per item; the reader multiplies 2 by 750.
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico.Items(0)->ValorTotal, 1500);
  EXPECT_EQ(lida.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorPis, 1.5);
}

// A numbered note taxed outside the city, its item in hours, a text of two lines: the number,
// the place of taxation, the unit and the city's line-break marker come back, and the RPS's
// fields the schema requires stay empty.
TEST_F(SmarAPDLeitorTest, NumeradaForaDoMunicipioIdaEVolta) {
  NovaNotaSmarAPD(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  // Once the note has a number, it goes to numeronfd and the three RPS elements are written empty,
  // which the fragment below checks in their order.
  n.Numero = "15";
  n.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribforaMun;
  n.Servico.ItemServico.Items(0)->Unidade = "H";
  n.Servico.ItemServico.Items(0)->Descricao = "Consultoria;Suporte";
  const std::string xml = XmlDaNota(*Notas().Items(0));
  EXPECT_NE(xml.find("<numerort></numerort><codigoseriert></codigoseriert><dataemissaort></dataemissaort>"),
            std::string::npos)
      << xml;
  TNFSe& lida = Notas().New()->NFSe();
  Notas().Items(1)->LerXML(xml);
  EXPECT_EQ(lida.Numero, "15");
  EXPECT_EQ(lida.TipoTributacaoRPS, TTipoTributacaoRPS::ttTribforaMun);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(lida.Servico.ItemServico.Items(0)->Unidade, "H");
  // Compares the whole text, so a value lost or reformatted in reading would show even where no
  // single check above covers it, the ";" in the item's description included.
  EXPECT_EQ(XmlDaNota(*Notas().Items(1)), xml);
}

TEST_F(SmarAPDLeitorTest, ImpostoRetidoSoComTrue) {
  // The comparison is exact: "True" with a capital does not count as withheld. Neither does "i",
  // which the writer uses for operation nature 400, so that value does not survive a round trip as
  // a withholding.
  for (const auto& [texto, esperado] : {std::pair{"true", TnfseSituacaoTributaria::stRetencao},
                                        std::pair{"True", TnfseSituacaoTributaria::stNormal},
                                        std::pair{"i", TnfseSituacaoTributaria::stNormal}}) {
    SCOPED_TRACE(texto);
    Notas().Clear();
    Notas().New()->LerXML(std::string("<nfd><tbservico><servico><quantidade>1</quantidade><impostoretido>") + texto +
                          "</impostoretido></servico></tbservico></nfd>");
    EXPECT_EQ(Notas().Items(0)->NFSe().Servico.Valores.IssRetido, esperado);
  }
}

TEST(SmarAPDTimbre, Endereco) {
  // The street is what precedes the comma, the number lies between the comma and the dash, and the
  // district follows the dash, each trimmed. Without a comma there is no street and the whole part
  // before the dash becomes the number, as the third row shows. An empty line gives three empty
  // parts.
  const struct {
    const char* Linha;
    const char* Rua;
    const char* Numero;
    const char* Bairro;
  } casos[] = {
      {"Rua das Flores , 100 - Centro", "Rua das Flores", "100", "Centro"},
      {"Avenida Central, 5 -  Jardim Limoeiro ", "Avenida Central", "5", "Jardim Limoeiro"},
      {"Sem virgula 12 - Bairro", "", "Sem virgula 12", "Bairro"},
      {"", "", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Linha);
    const auto e = TNFSeR_SmarAPD::LerTimbreEndereco(c.Linha);
    EXPECT_EQ(e.Endereco, c.Rua);
    EXPECT_EQ(e.Numero, c.Numero);
    EXPECT_EQ(e.Bairro, c.Bairro);
  }
  std::string cidade, uf;
  TNFSeR_SmarAPD::LerTimbreCidade("CEP 29160-000 - Serra - ES", cidade, uf);
  // The first "-" is the CEP's: what follows it is split at its own first "-".
  EXPECT_EQ(cidade, "000");
  EXPECT_EQ(uf, "Serra - ES");
  // Here the first dash follows the label, so the label is dropped and the rest splits into
  // "Serra" and "ES".
  TNFSeR_SmarAPD::LerTimbreCidade("Telefone - Serra - ES", cidade, uf);
  EXPECT_EQ(cidade, "Serra");
  EXPECT_EQ(uf, "ES");
}

TEST(SmarAPDTimbre, Documentos) {
  // The same two variables serve the three calls, so a value left from one call is visible in the
  // next unless the function overwrites it.
  std::string im, doc;
  TNFSeR_SmarAPD::LerTimbreDocumentos("Inscrição Municipal: 123456 CPF/CNPJ: 11.222.333/0001-81", im, doc);
  EXPECT_EQ(im, "123456");
  EXPECT_EQ(doc, "11.222.333/0001-81");
  // A label without accents and a document that follows the colon with no blank are accepted too.
  TNFSeR_SmarAPD::LerTimbreDocumentos("Inscricao Municipal: 123456 CPF/CNPJ:11222333000181", im, doc);
  EXPECT_EQ(doc, "11222333000181");
  // Without the marker nothing of the line passes for a document.
  TNFSeR_SmarAPD::LerTimbreDocumentos("Inscricao Municipal: 123456 Documento 11222333000181", im, doc);
  // Both variables held values from the earlier calls, so the empty results also show that the
  // function resets its outputs.
  EXPECT_EQ(im, "");
  EXPECT_EQ(doc, "");
}

// A returned note as the batch query gives it, which has a layout of its own, unlike the nfd that
// the writer produces. {SITUACAO} must be replaced before use, which NotaFiscal does. The first
// item writes its amounts as plain numbers and the second with a decimal comma, so both forms have
// to be read for the total to be right.
const std::string kNotaFiscalSmarAPD =
    "<tbnfd><nfdok numeronfd=\"321\"><NewDataSet><NOTA_FISCAL><NumeroNota>321</NumeroNota>"
    "<ChaveValidacao>ABC123DEF456</ChaveValidacao><DataEmissao>2024-05-07T10:31:00</DataEmissao>"
    "<NaturezaOperacao>1</NaturezaOperacao><Observacao>Linha 1;Linha 2</Observacao><SituacaoNf>{SITUACAO}</SituacaoNf>"
    "<NumeroRps>15</NumeroRps><TimbreContribuinteLinha1>Prestadora Ltda</TimbreContribuinteLinha1>"
    "<TimbreContribuinteLinha2>Rua A, 10 - Centro</TimbreContribuinteLinha2>"
    "<TimbreContribuinteLinha3>Fone 2733334444 - Serra - ES</TimbreContribuinteLinha3>"
    "<TimbreContribuinteLinha4>Inscrição Municipal: 123456 CPF/CNPJ: 11222333000181</TimbreContribuinteLinha4>"
    "<TelefoneTomador>2733334444</TelefoneTomador><ClienteNomeRazaoSocial>Tomador SA</ClienteNomeRazaoSocial>"
    "<ClienteCNPJCPF>98765432000110</ClienteCNPJCPF><ClienteCidade>Serra</ClienteCidade><ClienteUF>ES</ClienteUF>"
    "<CodigoAtividade>0107</CodigoAtividade><Aliquota>2</Aliquota><ImpostoRetido>false</ImpostoRetido>"
    "<ISSQNCliente>3.00</ISSQNCliente><Pis>1.50</Pis><Cofins>0</Cofins><Inss>0</Inss><Irrf>0</Irrf><Csll>0</Csll>"
    "<ITENS><Quantidade>1</Quantidade><CodigoAtividade>0107</CodigoAtividade><Servico>Primeiro</Servico>"
    "<ValorUnitario>100</ValorUnitario><ValorTotal>100</ValorTotal><Aliquota>2</Aliquota>"
    "<ImpostoRetido>false</ImpostoRetido></ITENS>"
    "<ITENS><Quantidade>1</Quantidade><CodigoAtividade>0107</CodigoAtividade><Servico>Segundo</Servico>"
    "<ValorUnitario>50,00</ValorUnitario><ValorTotal>50,00</ValorTotal><Aliquota>2</Aliquota>"
    "<ImpostoRetido>false</ImpostoRetido></ITENS></NOTA_FISCAL></NewDataSet></nfdok></tbnfd>";

std::string NotaFiscal(const std::string& situacao) { return StringReplace(kNotaFiscalSmarAPD, "{SITUACAO}", situacao); }

TEST_F(SmarAPDLeitorTest, NotaFiscal) {
  Notas().New()->LerXML(NotaFiscal("Normal"));
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "ABC123DEF456");
  EXPECT_EQ(n.InfID.ID, "321");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  // Unlike the RPS, this record carries a time, and it is kept.
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2024, 5, 7, 10, 31, 0));
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  EXPECT_EQ(n.OutrasInformacoes, "Linha 1\r\nLinha 2");
  EXPECT_EQ(n.Prestador.RazaoSocial, "Prestadora Ltda");
  // The provider's data come from the letterhead lines: "Rua A, 10 - Centro" splits into street,
  // number and district, the third line gives city and state, and the fourth the registration and
  // the CNPJ.
  EXPECT_EQ(n.Prestador.Endereco.Endereco, "Rua A");
  EXPECT_EQ(n.Prestador.Endereco.Numero, "10");
  EXPECT_EQ(n.Prestador.Endereco.Bairro, "Centro");
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Serra");
  EXPECT_EQ(n.Prestador.Endereco.UF, "ES");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "123456");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador SA");
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "0");
  const TValores& v = n.Servico.Valores;
  // The sum of the two items, 100 + 50. The ISS of 3 agrees with 2% of that.
  EXPECT_DOUBLE_EQ(v.ValorServicos, 150);
  EXPECT_DOUBLE_EQ(v.ValorIss, 3);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 1.5);
  // 150 less the 1.50 of PIS, the one federal amount that is not zero. The ISS of 3 is not
  // subtracted because the note says it was not withheld, which is also why the withheld ISS below
  // is 0.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 148.5);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 0);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  // The description of the service is put together from those of the items, one per line.
  EXPECT_EQ(n.Servico.Discriminacao, "Primeiro\r\nSegundo");
  EXPECT_EQ(n.Servico.ItemServico.Items(0)->Tributavel, TnfseSimNao::snSim);

  // The status text is compared exactly: in capitals, the same word reads as a normal note.
  for (const auto& [situacao, esperado] :
       {std::pair{"Cancelada", TStatusNFSe::snCancelado}, std::pair{"CANCELADA", TStatusNFSe::snNormal}}) {
    SCOPED_TRACE(situacao);
    Notas().Clear();
    Notas().New()->LerXML(NotaFiscal(situacao));
    const TNFSe& c = Notas().Items(0)->NFSe();
    EXPECT_EQ(c.SituacaoNfse, esperado);
    if (esperado == TStatusNFSe::snCancelado) {
      // The record has no cancellation date, so the issue date takes its place.
      EXPECT_EQ(c.NfseCancelamento.DataHora, c.DataEmissao);
    }
  }
}

// The digest that stands for the password, against openssl's: the letters made upper case
// first, the empty password the digest of no bytes.
TEST(SmarAPDHashSenha, ComoOpenssl) {
  // The two spellings of one word must give the same digest, and the third entry mixes case, a
  // symbol and a digit. The text is placed between single quotes in a shell command, so an entry
  // added here must not contain one.
  for (const char* senha : {"senha", "SENHA", "Senha@1", ""}) {
    SCOPED_TRACE(senha);
    std::string saida;
    // printf with '%s' adds no line end, which would otherwise be hashed along with the password.
    // The -binary option makes base64 encode the raw digest, not its hexadecimal text. The test
    // needs a shell with openssl and base64.
    ASSERT_EQ(tarvo::teste::ExecutarComando(std::string("printf '%s' '") + UpperCase(senha) +
                                                "' | openssl sha1 -binary | base64",
                                            &saida),
              0);
    // base64 ends its output with a line break, which Trim removes.
    EXPECT_EQ(HashSenhaSHA1NFSe(senha), Trim(saida));
  }
  EXPECT_EQ(HashSenhaSHA1NFSe(""), "2jmj7l5rSw0yVb/vlWAYkK/YBwk=");
  EXPECT_EQ(HashSenhaSHA1NFSe("senha"), HashSenhaSHA1NFSe("SENHA"));
}

// The receipt code becomes the protocol of the response and the datahora its date.
const std::string kReciboSmarAPD = "<nfd><recibo><codrecibo>98765</codrecibo><datahora>07/05/2024</datahora></recibo></nfd>";

TEST_F(SmarAPDTest, LoteDeDoisRps) {
  // Two notes with different RPS numbers, so that the batch shows how several go into one message.
  NovaNotaSmarAPD(Notas(), "15");
  NovaNotaSmarAPD(Notas(), "16");
  Responder({RespostaSmarAPD("nfdEntrada", kReciboSmarAPD)});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "98765");
  EXPECT_EQ(r.Data, EncodeDate(2024, 5, 7));

  const auto pedido = Pedido();
  ConferirGolden(pedido, "SmarAPD_nfdEntrada.txt", "smarapd");
  // The login travels as elements ahead of the message, with the digest in place of the password,
  // and the batch itself is escaped text inside the nfd parameter.
  EXPECT_NE(pedido.Body.find("<sil:nfdEntrada xmlns:sil=\"http://nfse.teste/smarapd\"><cpfUsuario>12345678909"
                             "</cpfUsuario><hashSenha>" +
                                 HashSenhaSHA1NFSe("Senha@1") + "</hashSenha><nfd>&lt;tbnfd&gt;&lt;nfd&gt;"),
            std::string::npos)
      << pedido.Body;
  // Undoes the escaping of that parameter; the remaining checks need the batch as XML.
  const std::string lote = MensagemEscapada(pedido, "nfd");
  // Counts the bare tag, so both notes must be in the batch without attributes. Written alone, a
  // note declares the namespace on this element; inside the batch it must not, as the next line
  // confirms.
  EXPECT_EQ(Ocorrencias(lote, "<nfd>"), 2u) << lote;
  EXPECT_EQ(lote.find("<nfd xmlns"), std::string::npos) << lote;
  // An empty string means that the signature verified; otherwise the text says what went wrong.
  EXPECT_EQ(VerificarAssinaturaDSF(lote), "") << lote;
}

TEST_F(SmarAPDTest, RespostasDoEnvio) {
  // An answer without a receipt and without an error counts as success with an empty protocol. In
  // the row with the escaped tag the answer has both a receipt and an error: the issue fails, yet
  // the protocol "1" is still kept. An HTML page gives its heading as the error, with "Erro: " in
  // front.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
    const char* Protocolo;
  } casos[] = {
      {"sem recibo", RespostaSmarAPD("nfdEntrada", "<nfd></nfd>"), "", ""},
      {"Erro:", RespostaSmarAPD("nfdEntrada", "Erro: Usuário ou senha inválidos"), "|Erro: Usuário ou senha inválidos|\n",
       ""},
      {"código e descrição",
       RespostaSmarAPD("nfdEntrada", "<Codigo>E12</Codigo><Descricao>Inscrição inválida</Descricao>"),
       "E12|Inscrição inválida|\n", ""},
      // The element a validation error names, in a text not escaped again, reads "[name]"; every
      // other "&gt;" of the answer is undone as it should be.
      {"tag escapada",
       RespostaNoElemento("nfdEntrada", "return",
                          "&lt;nfd&gt;&lt;recibo&gt;&lt;codrecibo&gt;1&lt;/codrecibo&gt;&lt;/recibo&gt;&lt;/nfd&gt;"
                          "</return><return>Erro: tag &lt;numeronfd&gt; inválida",
                          false),
       "|Erro: tag [numeronfd] inválida|\n", "1"},
      // A reference the message escapes is a character of its text, never markup.
      {"referência numérica",
       RespostaSmarAPD("nfdEntrada", "<Codigo>E1</Codigo><Descricao>valor &#60;b&#62; inválido</Descricao>"),
       "E1|valor <b> inválido|\n", ""},
      {"vazia", tarvo::teste::TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.|\n", ""},
      {"página HTML",
       TScriptedAnswer::Text("<html><body><h1>Servidor fora do ar</h1></body></html>", "text/html"),
       "|Erro: Servidor fora do ar|\n", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The component is shared by the rows, so without this the batch would grow by one note per
    // row.
    Notas().Clear();
    NovaNotaSmarAPD(Notas());
    Responder({c.Resposta});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_EQ(r.Sucesso, std::string(c.Erros).empty());
    EXPECT_EQ(r.Protocolo, c.Protocolo);
  }
}

TEST_F(SmarAPDTest, ConsultaDoLote) {
  NovaNotaSmarAPD(Notas(), "15");
  // Makes the second note from the same text. The opening tag is part of each searched text, so
  // the attribute numeronfd="321" stays as it was; the 322 expected below therefore has to come
  // from NumeroNota.
  const std::string outra = StringReplace(StringReplace(NotaFiscal("Normal"), "<NumeroRps>15", "<NumeroRps>99"),
                                          "<NumeroNota>321", "<NumeroNota>322");
  Responder({RespostaSmarAPD("nfdSaida", NotaFiscal("Normal") + outra)});
  TNFSeConsultaLoteRpsResponse& r = ConsultarLote("98765");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ConferirGolden(Pedido(), "SmarAPD_nfdSaida.txt", "smarapd");
  EXPECT_EQ(MensagemEscapada(Pedido(), "recibo"), "<recibo><codrecibo>98765</codrecibo></recibo>");
  // With two notes in the answer, the response keeps the number of the last one.
  EXPECT_EQ(r.NumeroNota, "322");
  ASSERT_EQ(Notas().Count(), 2);
  // The returned note with RPS 15 filled the loaded one; RPS 99 matched none and was added at the
  // end.
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "321");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "322");
  EXPECT_EQ(Notas().Items(1)->NFSe().IdentificacaoRps.Numero, "99");

  Responder({RespostaSmarAPD("nfdSaida", "<nada/>")});
  EXPECT_EQ(Lista(ConsultarLote().Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
  // An empty protocol is refused with its own code, distinct from the X203 of an answer that holds
  // no note.
  EXPECT_EQ(Lista(ConsultarLote("").Erros), "X101|Número do Protocolo não informado.|\n");
}

TEST_F(SmarAPDTest, Link) {
  // The return type is spelled out so that the response comes back by reference. Each call clears
  // and refills the same object, so what an earlier call returned has to be checked before the
  // next one.
  auto consultar = [&](const std::string& numero, const std::string& serie) -> TNFSeConsultaLinkNFSeResponse& {
    auto& r = C->WebService().ConsultaLinkNFSe;
    r.Clear();
    r.InfConsultaLinkNFSe.NumeroNFSe = numero;
    r.InfConsultaLinkNFSe.SerieNFSe = serie;
    C->P().ConsultaLinkNFSe();
    return r;
  };
  Responder({RespostaSmarAPD(
      "urlNfd", "<util><urlAutenticidade>https://nfse.teste/autentica?nf=321&amp;chave=ABCDEF123456XYZ"
                "</urlAutenticidade></util>")});
  TNFSeConsultaLinkNFSeResponse& r = consultar("321", "1");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ConferirGolden(Pedido(), "SmarAPD_urlNfd.txt", "smarapd");
  // The address is XML text inside the message, so its "&amp;" comes back as a plain "&".
  EXPECT_EQ(r.Link, "https://nfse.teste/autentica?nf=321&chave=ABCDEF123456XYZ");
  // The protocol is taken from the chave parameter of the address and cut to its first 12
  // characters: "ABCDEF123456XYZ" loses "XYZ". An address without that parameter, as below, gives
  // an empty protocol and still counts as an answer.
  EXPECT_EQ(r.Protocolo, "ABCDEF123456");

  Responder({RespostaSmarAPD("urlNfd", "<util><urlAutenticidade>https://nfse.teste/a</urlAutenticidade></util>")});
  EXPECT_EQ(consultar("321", "1").Protocolo, "");
  Responder({RespostaSmarAPD("urlNfd", "<nada/>")});
  EXPECT_EQ(Lista(consultar("321", "1").Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
  EXPECT_EQ(Lista(consultar("", "1").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Lista(consultar("321", "").Erros), "X112|Série da NFSe não informada.|\n");
}

TEST_F(SmarAPDTest, Cancelamento) {
  // Code 0 with an empty description means success, so the mere presence of a Codigo element is
  // not an error.
  Responder({RespostaSmarAPD("nfdEntradaCancelar", "<Codigo>0</Codigo><Descricao></Descricao>")});
  // The series is empty and the cancellation still goes through, whereas the link query refuses a
  // missing series.
  TNFSeCancelaNFSeResponse& r = Cancelar("321", "", "Erro de digitação");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  const auto pedido = Pedido();
  EXPECT_NE(pedido.Body.find("<sil:nfdEntradaCancelar xmlns:sil=\"http://nfse.teste/smarapd\"><cpfUsuario>"),
            std::string::npos);
  const std::string msg = MensagemEscapada(pedido, "nfd");
  // Today's date, not the note's.
  EXPECT_NE(msg.find("<nfd><inscricaomunicipalemissor>123456</inscricaomunicipalemissor><numeronf>321</numeronf>"
                     "<motivocancelamento>Erro de digitação</motivocancelamento><datacancelamento>" +
                     FormatDateTime("dd/mm/yyyy", DateOf(Now())) + "</datacancelamento><Signature"),
            std::string::npos)
      << msg;
  EXPECT_EQ(VerificarAssinaturaDSF(msg), "") << msg;

  // Counted after the cancellation that was sent, so an equal count at the end shows that the two
  // refusals made no request.
  const int antes = Servidor->RequestCount();
  EXPECT_EQ(Lista(Cancelar("321", "", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("", "", "x").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

// What the system does not offer is refused before anything is sent; a city without the
// system's namespace is refused too.
TEST_F(SmarAPDTest, Recusas) {
  const int antes = Servidor->RequestCount();
  // A query the system does not have throws; it does not fill the error list of a response, so a
  // caller has to catch it.
  EXPECT_THROW(ConsultarRps(), std::exception);
  EXPECT_THROW(ConsultarNotas(), std::exception);
  // Builds the component again without the namespace. This refusal does arrive in the error list,
  // and its text names the missing parameter.
  NovoSmarAPD(false);
  NovaNotaSmarAPD(Notas());
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_FALSE(r.Sucesso);
  EXPECT_NE(Lista(r.Erros).find("XMLNameSpace"), std::string::npos) << Lista(r.Erros);
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

// The saved request never holds the password's digest.
TEST_F(SmarAPDTest, DigestMascaradoNosArquivos) {
  // Switched on so that there are files to look at.
  C->Configuracoes().WebServices().SetSalvar(true);
  NovaNotaSmarAPD(Notas());
  Responder({RespostaSmarAPD("nfdEntrada", kReciboSmarAPD)});
  ASSERT_TRUE(Emitir().Sucesso);
  const std::string hash = HashSenhaSHA1NFSe("Senha@1");
  // Counts the files examined. The loop would pass on an empty folder, so the check after it
  // requires at least one file.
  int arquivos = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(Pasta.Path(""))) {
    if (!e.is_regular_file()) continue;
    ++arquivos;
    EXPECT_EQ(tarvo::teste::ReadTestFile(e.path().string()).find(hash), std::string::npos) << e.path();
  }
  EXPECT_GT(arquivos, 0);
}

// The table's SmarAPD cities of version 1.00 reach the class.
TEST(SmarAPDCidades, ChegamAClasse) {
  // Finds the row of the provider table by its class and compares the name as std::string, by
  // content and not by pointer.
  EXPECT_EQ(std::string(LinhaDaClasse(ProvedoresProprio(), TClasseProprio::TZUReNFSeProviderSmarAPD)->Classe.Nome()),
            "TZUReNFSeProviderSmarAPD");
}

}  // namespace
}  // namespace tarvo::nfse::teste
