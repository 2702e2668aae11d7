// The DadosNota reader of the four REST systems: an issued NFS-e and an RPS read whole, the
// texts kept as UTF-8 with their accents, the totals from the same note's values, the taker's
// kinds, the cancellation states, what tells the two shapes apart, the JSON errors, and the
// table of what the four readers do differently.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/dadosnota/DadosNotaTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// The values come in mixed forms on purpose: one Cep is a number and the other a string, one unit
// price is a string with a decimal comma, and the link holds an escaped ampersand. The tab inside
// Observacoes is a raw character, which strict JSON does not allow in a string; an editor that
// turns tabs into blanks would empty that check of its meaning.
const char* const kNFSeDadosNota = R"({"DadosNfse":{
  "MunicipioPrestacao":"3550308","NumeroNfse":321,"CodigoValidacao":"AB-12","LinkNfse":"https://nfse.example/v?n=321&amp;c=AB12",
  "DataEmissao":"2024-03-05T10:30:00","Competencia":"2024-03-01","SituacaoNfse":-2,"Motivo":"Erro de digitação",
  "Cancelamento":{"Data":"2024-03-06"},"Observacoes":"Linha um;Linha dois	com tab","IssRetido":"S",
  "Valores":{"ValorServicos":100.0,"ValorDeducoes":1,"ValorPis":0.65,"ValorCofins":3,"ValorInss":1,"ValorIr":1.5,
             "ValorCsll":1,"DescontoIncondicionado":2,"DescontoCondicionado":1,"BaseCalculo":97,"Aliquota":5,
             "ValorIss":4.85,"ValorTotalTributos":12,"ValorCredito":0.5},
  "Prestador":{"RazaoSocial":"Prestação Ágil Ltda","NomeFantasia":"Ágil","Cnpj":"11.222.333/0001-81","InscricaoMunicipal":"123456",
               "Endereco":{"Logradouro":"Rua A","Numero":"1","Bairro":"Centro","Municipio":"3550308","Cep":1310100},
               "Contato":{"Telefone":"1133334444","Email":"p@example.com"}},
  "Tomador":{"RazaoSocial":"João da Conceição","NrDocumento":"123.456.789-09","TipoPessoa":"F",
             "Endereco":{"Logradouro":"Rua B","Municipio":"9999999","Cep":"13010-000"}},
  "Rps":{"DataEmissao":"2024-03-04","Numero":"15","Serie":"1"},
  "Servicos":[{"Unidade":"HR","Descricao":"Consultoria;técnica","Quantidade":3,"ValorUnitario":10.5},
              {"Unidade":"UN","Descricao":"Suporte","Quantidade":2,"ValorUnitario":"1,23456"}]}})";

// Reads one full NFS-e and compares the note field by field, including values that are not in the
// JSON and have to be worked out or looked up by the reader.
TEST_F(DadosNotaTest, NFSeLidaInteira) {
  Novo(TClasseProprio::TZUReNFSeProviderBauhaus);
  C->P().ConfigGeral().QuebradeLinha = ";";
  TNFSe n;
  // A value left in the note from before must not change this note's totals.
  n.Servico.Valores.ValorIssRetido = 99;
  // Starts at the opposite kind, so the NFS-e kind checked below can only have come from the
  // reader.
  TtpXML tipo = TtpXML::txmlRPS;
  ASSERT_TRUE(Ler(kNFSeDadosNota, n, tipo));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.CodigoVerificacao, "AB-12");
  // The "&amp;" of the JSON text is decoded to a plain "&".
  EXPECT_EQ(n.Link, "https://nfse.example/v?n=321&c=AB12");
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2024, 3, 5, 10, 30, 0));
  EXPECT_EQ(n.Competencia, EncodeDate(2024, 3, 1));
  // The code -2 together with the Cancelamento object marks the note as cancelled; the cases in
  // CasosDoLeitor show what happens when one of the two differs.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.MotivoCancelamento, "Erro de digitação");
  // Accents stay, the tab is a blank, the marker a line break.
  EXPECT_EQ(n.OutrasInformacoes, "Linha um\r\nLinha dois com tab");
  EXPECT_EQ(n.Prestador.RazaoSocial, "Prestação Ágil Ltda");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  // As a number, the Cep 1310100 has lost its leading zero, and the reader pads it back to eight
  // digits. The taker's Cep came as a string and keeps its hyphen.
  EXPECT_EQ(n.Prestador.Endereco.CEP, "01310100");
  EXPECT_EQ(n.Tomador.RazaoSocial, "João da Conceição");
  // Punctuation is dropped from the document of a person, "123.456.789-09", while a foreign
  // document is kept as it came.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "9999999");
  // The JSON gives just the code 9999999 for the taker's city; the name and the state are looked
  // up from it.
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Cidade de Teste");
  EXPECT_EQ(n.Tomador.Endereco.UF, "SP");
  EXPECT_EQ(n.Tomador.Endereco.CEP, "13010-000");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.DataEmissaoRps, EncodeDate(2024, 3, 4));
  const TValores& v = n.Servico.Valores;
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  // The sum of PIS 0.65, COFINS 3, INSS 1, IR 1.5 and CSLL 1.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 7.15);
  // The JSON has no field for the withheld amount: IssRetido "S" makes the whole ValorIss, 4.85,
  // withheld, and this replaces the 99 placed in the note before reading.
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 4.85);
  // 100 - (7.15 + 1 + 1 + 2 + 4.85)
  EXPECT_NEAR(v.ValorLiquidoNfse, 84.0, 1e-9);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 97);
  EXPECT_DOUBLE_EQ(n.ValorCredito, 0.5);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(n.Servico.ItemServico.Items(0)->Descricao, "Consultoria\r\ntécnica");
  // The items carry no total, so it is quantity times unit price: 3 x 10.5 = 31.5.
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->ValorTotal, 31.5);
  // A unit price is a currency value of four decimals.
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(1)->ValorUnitario, 1.2346);
}

// Small texts, one rule of the reader at a time. The outer member decides the kind: DadosNota
// gives an RPS and DadosNfse an NFS-e. The first case guards against finding the kind by a search
// in the text, since its remark mentions DadosNfse inside an RPS.
TEST_F(DadosNotaTest, CasosDoLeitor) {
  Novo(TClasseProprio::TZUReNFSeProviderBauhaus);
  const struct {
    const char* Nome;
    const char* Json;
    bool Lido;
    TtpXML Tipo;
    std::function<void(const TNFSe&)> Conferir;
  } casos[] = {
      {"uma observação que cita DadosNfse é de um RPS", R"({"DadosNota":{"Observacoes":"ver DadosNfse 1"}})", true,
       TtpXML::txmlRPS, [](const TNFSe& n) { EXPECT_EQ(n.OutrasInformacoes, "ver DadosNfse 1"); }},
      {"IssRetido desconhecido não é retido", R"({"DadosNota":{"IssRetido":"X","Valores":{"ValorServicos":10,"ValorIss":1}}})",
       true, TtpXML::txmlRPS,
       [](const TNFSe& n) {
         EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
         // Had "X" been taken as withheld, the ISS of 1 would have come off and left 9.
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 10);
       }},
      {"IssRetido N", R"({"DadosNota":{"IssRetido":"N","Valores":{}}})", true, TtpXML::txmlRPS,
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal); }},
      {"tomador J de 12 dígitos no município do prestador",
       R"({"DadosNfse":{"Prestador":{"Endereco":{"Municipio":"3509502"}},"Tomador":{"TipoPessoa":"J","NrDocumento":"123456789012","Endereco":{"Municipio":"3509502"}}}})",
       true, TtpXML::txmlNFSe,
       [](const TNFSe& n) {
         // The document of a company is padded with zeros on the left up to the 14 digits of a
         // CNPJ.
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "00123456789012");
         // "J" alone does not tell a local company from one of another city: the taker's Municipio
         // equals the provider's here, and differs in the next case.
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJdoMunicipio);
       }},
      {"tomador 2 de outro município",
       R"({"DadosNfse":{"Prestador":{"Endereco":{"Municipio":"3550308"}},"Tomador":{"TipoPessoa":"2","NrDocumento":"98765432000110","Endereco":{"Municipio":"3509502"}}}})",
       true, TtpXML::txmlNFSe,
       [](const TNFSe& n) { EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJforaMunicipio); }},
      {"tomador do exterior guarda o documento",
       R"({"DadosNota":{"Tomador":{"TipoPessoa":"E","NrDocumento":"AB-998877"}}})", true, TtpXML::txmlRPS,
       [](const TNFSe& n) {
         // Letters and the hyphen survive for the kind "E", because a foreign document need not be
         // made of digits.
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "AB-998877");
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJforaPais);
       }},
      {"SituacaoNfse 2 só a situação", R"({"DadosNfse":{"SituacaoNfse":"2","Motivo":"x","Cancelamento":{}}})", true,
       TtpXML::txmlNFSe,
       [](const TNFSe& n) {
         // The number is stored in Situacao, but 2 does not set the cancelled status, and so the
         // Motivo in the text is left unread too.
         EXPECT_EQ(n.Situacao, 2);
         EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
         EXPECT_EQ(n.MotivoCancelamento, "");
       }},
      {"sem Cancelamento a situação não é lida", R"({"DadosNfse":{"SituacaoNfse":-2}})", true, TtpXML::txmlNFSe,
       [](const TNFSe& n) { EXPECT_EQ(n.Situacao, 0); }},
      {"RPS com Atividade e natureza", R"({"DadosNota":{"NaturezaOperacao":1,"Atividade":{"Codigo":107,"CodigoCnae":"6201501","CodigoLc116":"01.07"},"Prestador":{"InscricaoMunicipal":"123","RazaoSocial":"não lido"}}})",
       true, TtpXML::txmlRPS,
       [](const TNFSe& n) {
         // Codigo came as the number 107 and is kept as text.
         EXPECT_EQ(n.Servico.CodigoTributacaoMunicipio, "107");
         EXPECT_EQ(n.Servico.ItemListaServico, "01.07");
         // The description is not in the JSON; the reader finds it from the service code 01.07.
         EXPECT_NE(n.Servico.xItemListaServico, "");
         EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "123");
         // From the provider of an RPS the municipal registration is read and the name is passed
         // over, although the text has both.
         EXPECT_EQ(n.Prestador.RazaoSocial, "");
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TNFSe n;
    // Starts at a kind that no case expects, so a reader that left it untouched would fail the
    // check on the kind.
    TtpXML tipo = TtpXML::txmlEspelho;
    EXPECT_EQ(Ler(caso.Json, n, tipo), caso.Lido);
    EXPECT_EQ(tipo, caso.Tipo);
    // A fresh note per case keeps one case's values out of the checks of the next.
    caso.Conferir(n);
  }
}

// Each system's reader reads the RPS its writer writes: written again from what was read, the
// JSON is the same, member for member.
TEST_F(DadosNotaTest, CadaLeitorLeOProprioRps) {
  for (TClasseProvedorNFSe classe : {TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderBauhaus),
                                     TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderAspec),
                                     TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProvidereISS),
                                     TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderXTRTecnologia)}) {
    SCOPED_TRACE(std::string(classe.Nome()));
    Novo(classe);
    NovaNotaDadosNota(Notas());
    std::string json, alertas;
    ASSERT_TRUE(C->P().GerarXml(Notas().Items(0)->NFSe(), json, alertas));
    TNFSe lida;
    // Set to the other kind first, so that the RPS kind below is the reader's own report.
    TtpXML tipo = TtpXML::txmlNFSe;
    ASSERT_TRUE(Ler(json, lida, tipo)) << json;
    EXPECT_EQ(tipo, TtpXML::txmlRPS);
    EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
    // Eight bytes cover the plain ASCII word; the rest of the name has accents and "&", and this
    // check stays clear of how a writer puts those out.
    EXPECT_EQ(lida.Tomador.RazaoSocial.substr(0, 8), "Tomadora");
    EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 150.5);
    std::string outra;
    ASSERT_TRUE(C->P().GerarXml(lida, outra, alertas));
    // Parsed values are compared, so spacing and the order of members do not count here. A field
    // that the writer leaves out of both texts does not show either; the tests of the single
    // providers check the content sent.
    EXPECT_EQ(nlohmann::json::parse(outra), nlohmann::json::parse(json)) << outra << "\n" << json;
  }
}

// eISS's taker kinds, as the layout codes them: read as the model's kind and written back with the
// code they came with.
TEST_F(DadosNotaTest, TipoDoTomadorDoeISS) {
  // The code alone has to settle the kind here, since the JSON names no city: "2" is read as a
  // company of the same city, and "3" as a foreign one whose document keeps its letters.
  Novo(TClasseProprio::TZUReNFSeProvidereISS);
  const struct {
    const char* Codigo;
    const char* Documento;
    TTipoPessoa Tipo;
  } casos[] = {
      {"1", "12345678909", TTipoPessoa::tpPF},
      {"2", "98765432000110", TTipoPessoa::tpPJdoMunicipio},
      {"3", "AB-998877", TTipoPessoa::tpPJforaPais},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    const std::string json = std::string(R"({"NotaFiscal":{"Valor":10,"Tomador":{"Documento":{"Tipo":")") + c.Codigo +
                             R"(","Valor":")" + c.Documento + R"("},"Nome":"Tomador"}}})";
    TNFSe lida;
    TtpXML tipo = TtpXML::txmlNFSe;
    ASSERT_TRUE(Ler(json, lida, tipo)) << json;
    EXPECT_EQ(lida.Tomador.IdentificacaoTomador.Tipo, c.Tipo);
    std::string escrito, alertas;
    ASSERT_TRUE(C->P().GerarXml(lida, escrito, alertas));
    const nlohmann::json lido = nlohmann::json::parse(escrito);
    const nlohmann::json* nota = &lido;
    // The writer's text is accepted with or without the outer NotaFiscal object. The contains call
    // must come first, because reading a missing key of a const json object with [] is not
    // defined. The pointer refers into lido, which has to outlive it.
    if (lido.contains("NotaFiscal")) nota = &lido["NotaFiscal"];
    // The whole object is compared, so an extra member, or a Tipo written as a number in place of
    // a string, fails as well.
    EXPECT_EQ((*nota)["Tomador"]["Documento"], nlohmann::json({{"Tipo", c.Codigo}, {"Valor", c.Documento}})) << escrito;
  }
}

// A text without the object the layout names, or an XML document, is of another layout: refused
// with what was expected and what came, never read as an empty note.
TEST_F(DadosNotaTest, OutroLeiauteRecusado) {
  // The last part of the message describes what came: up to three member names with an ellipsis
  // for further ones, an empty object, JSON that is no object, or the root element and namespace
  // of an XML document.
  Novo(TClasseProprio::TZUReNFSeProviderBauhaus);
  const struct {
    const char* Texto;
    const char* Recebido;
  } casos[] = {
      {R"({"Outra":{}})", "um objeto JSON com \"Outra\""},
      {R"({"a":1,"b":2,"c":3,"d":4})", "um objeto JSON com \"a\", \"b\", \"c\", …"},
      {R"({})", "um objeto JSON vazio"},
      {R"([1,2])", "um texto JSON sem objeto"},
      {"<Rps xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><InfDeclaracaoPrestacaoServico/></Rps>",
       "<Rps> no namespace \"http://www.abrasf.org.br/nfse.xsd\""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Texto);
    TNFSe n;
    TtpXML tipo = TtpXML::txmlRPS;
    try {
      Ler(caso.Texto, n, tipo);
      // Reached when Ler returns without throwing; the loop then still goes on to the other texts.
      ADD_FAILURE() << "lido sem erro";
    } catch (const EZUReNFSeException& e) {
      // The full message is compared, so the provider's name, its layout version and both expected
      // objects are part of what this test fixes.
      EXPECT_EQ(std::string(e.what()), std::string("Documento de outro leiaute para o provedor Bauhaus 1.00: esperado "
                                                   "<DadosNota> ou <DadosNfse>, recebido ") +
                                           caso.Recebido);
    }
  }
}

// Two inputs that fail before any layout question arises: JSON broken by a trailing comma, and an
// empty text.
TEST_F(DadosNotaTest, TextoQueNaoEJson) {
  Novo(TClasseProprio::TZUReNFSeProviderBauhaus);
  TNFSe n;
  TtpXML tipo = TtpXML::txmlRPS;
  try {
    Ler(R"({"DadosNota":{"Observacoes":"x",}})", n, tipo);
    // FAIL leaves the test at once, so the empty text below is tried only after the broken JSON
    // was refused.
    FAIL() << "sem exceção";
  } catch (const std::exception& e) {
    // Counted from 1, character 33 is the brace right after the trailing comma, the place where a
    // member name was due.
    EXPECT_NE(std::string(e.what()).find("posição 33"), std::string::npos) << e.what();
  }
  try {
    Ler("", n, tipo);
    FAIL() << "sem exceção";
  } catch (const std::exception& e) {
    // Nothing was parsed here, so the message is a fixed one without a position.
    EXPECT_EQ(std::string(e.what()), "Arquivo Json não carregado.");
  }
}

// What the four readers do differently, over one RPS: the kind copied into the note, the
// line-break marker found in any letter case, the service code's description.
TEST_F(DadosNotaTest, TabelaDosQuatroLeitores) {
  const struct {
    TClasseProvedorNFSe Classe;
    // Whether the reader also copies the kind into the note's tpXML, or reports it just through
    // the tipo argument.
    bool TipoNaNota;
    const char* Observacoes;
    // Whether the description of the service code is filled in.
    bool Descricao;
  } casos[] = {
      {TClasseProprio::TZUReNFSeProviderBauhaus, true, "a|br|b\r\nc", true},
      {TClasseProprio::TZUReNFSeProviderAspec, false, "a\r\nb\r\nc", true},
      {TClasseProprio::TZUReNFSeProvidereISS, true, "a|br|b\r\nc", true},
      {TClasseProprio::TZUReNFSeProviderXTRTecnologia, true, "a|br|b\r\nc", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.Classe.Nome()));
    Novo(caso.Classe);
    // The marker is in capitals while the text below holds it in both cases. A reader that
    // compares exactly turns "a|br|b|BR|c" into two lines, and Aspec, which ignores case, into
    // three.
    C->P().ConfigGeral().QuebradeLinha = "|BR|";
    TNFSe n;
    // A kind the text cannot produce, so a reader that does not touch the field leaves it visible.
    n.tpXML = TtpXML::txmlEspelho;
    TtpXML tipo = TtpXML::txmlEspelho;
    ASSERT_TRUE(Ler(R"({"DadosNota":{"Observacoes":"a|br|b|BR|c","Atividade":{"CodigoLc116":"01.07"}}})", n, tipo));
    EXPECT_EQ(tipo, TtpXML::txmlRPS);
    EXPECT_EQ(n.tpXML, caso.TipoNaNota ? TtpXML::txmlRPS : TtpXML::txmlEspelho);
    EXPECT_EQ(n.OutrasInformacoes, caso.Observacoes);
    // XTRTecnologia reads the same code 01.07 and leaves the description empty.
    EXPECT_EQ(n.Servico.xItemListaServico.empty(), !caso.Descricao);
    // An empty marker leaves the text as it is.
    C->P().ConfigGeral().QuebradeLinha = "";
    ASSERT_TRUE(Ler(R"({"DadosNota":{"Observacoes":"a|BR|b"}})", n, tipo));
    // The note is the one used above, so the new text must also replace the earlier remark.
    EXPECT_EQ(n.OutrasInformacoes, "a|BR|b");
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
