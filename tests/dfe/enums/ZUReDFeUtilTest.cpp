/*
 * Checks the functions that build, validate and take apart 44-character access keys, the
 * validators for fiscal codes and registrations, and the helpers that format numbers and search
 * XML text. The key tests work as a round trip: GerarChaveAcesso lays out the fields, ValidarChave
 * accepts or refuses the result, and the Extrair functions read the fields back. Most validators
 * are driven by tables of inputs with the expected answers, with SCOPED_TRACE naming the row that
 * fails. The tests share no mutable state and can run in any order, but two of them read sample
 * documents or the IBGE list from disk, and the export test depends on the current year.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReValidador.h"
#include "dfe/ssl/XmlSignTestSupport.h"
#include "dfe/xml/XmlTestSupport.h"
#include "support/TestFiles.h"

using namespace tarvo;

namespace {

// A key with a valid check digit for a 43-character body.
std::string ComDigito(const std::string& corpo) {
  // EXPECT_TRUE is used because ASSERT_TRUE returns from the function and so compiles only where
  // the return type is void. If the body is refused, the failure is recorded and the caller goes
  // on with whatever dv holds.
  int dv = -1;
  EXPECT_TRUE(CalcularDigitoChaveAcesso(dv, corpo));
  return corpo + std::to_string(dv);
}

}  // namespace

TEST(ChaveAcessoTest, MontaChaveNFe) {
  std::string chave = GerarChaveAcesso(35, EncodeDate(2024, 3, 15), "06.157.250/0001-16", 1, 123, 1,
                                       12345678, 55);
  // The length has to be asserted first, since the substr calls and chave[43] below rely on it. By
  // offset the layout is state 0, year and month 2, issuer 6, model 20, series 22, number 25,
  // emission type 34, code 35 and check digit 43.
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(0, 43), "3524030615725000011655001000000123112345678");
  EXPECT_EQ(chave.substr(22, 3), "001");
  EXPECT_EQ(chave.substr(25, 9), "000000123");
  EXPECT_TRUE(ValidarChave(chave));
  EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), 12345678);
  EXPECT_EQ(ExtrairDigitoChaveAcesso(chave), chave[43] - '0');

  // A CPF issuer is padded to 14; an extra digit shortens the code to 7 digits.
  std::string cpf = GerarChaveAcesso(43, EncodeDate(2024, 1, 1), "904.839.260-86", 920, 5, 1, 7654321, 55, 3);
  // The eleven CPF digits get three zeros in front. From offset 34 the text "137654321" reads as
  // emission type 1, extra digit 3 and code 7654321, so the extra digit takes one of the eight
  // code places and the key keeps its length.
  EXPECT_EQ(cpf.substr(6, 14), "00090483926086");
  EXPECT_EQ(cpf.substr(34, 9), "137654321");
  // Too long values keep their leftmost digits.
  std::string longo = GerarChaveAcesso(35, EncodeDate(2024, 3, 1), "06157250000116", 1234, 1234567890, 1, 1, 55);
  // Series 1234 becomes 123 and number 1234567890 becomes 123456789. Cutting keeps the later
  // fields at their offsets, but different values can then give the same field.
  EXPECT_EQ(longo.substr(22, 12), "123123456789");
}

TEST(ChaveAcessoTest, CodigoNumerico) {
  // 0 and -1 draw a random code; -2 and below give zeros.
  for (std::int64_t pedido : {0, -1}) {
    for (int i = 0; i < 200; ++i) {
      // The document number is 12345678 so that the draw has a value to avoid. The code is read
      // back from the finished key and must pass the same check that refuses listed codes and
      // codes equal to the number.
      std::string chave = GerarChaveAcesso(35, EncodeDate(2024, 3, 15), "06157250000116", 1, 12345678, 1, pedido, 55);
      std::int64_t codigo = ExtrairCodigoChaveAcesso(chave);
      ASSERT_TRUE(ValidarCodigoDFe(codigo, 12345678, 8)) << codigo;
      ASSERT_TRUE(ValidarChave(chave));
    }
  }
  EXPECT_EQ(GerarChaveAcesso(35, EncodeDate(2024, 3, 15), "06157250000116", 1, 1, 1, -2, 55).substr(35, 8),
            "00000000");

  std::set<std::int64_t> vistos;
  // The draws are random, so a few repeats are tolerated: at least 46 of the 50 must differ. A
  // generator stuck on one value or on a small cycle would fail here.
  for (int i = 0; i < 50; ++i) vistos.insert(GerarCodigoDFe(1, 8));
  EXPECT_GT(vistos.size(), 45u);
  EXPECT_THROW(GerarCodigoDFe(1, 1), EZUReDFeException);
}

TEST(ChaveAcessoTest, CodigosProibidos) {
  // The list holds zero, the repeated digits and the ascending runs, which wrap from 9 to 0. The
  // last entry, 1234567, stands for 01234567 once padded to eight digits.
  const std::int64_t proibidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                                    77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                                    56789012, 67890123, 78901234, 89012345, 90123456, 1234567};
  for (auto c : proibidos) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(ValidarCodigoDFe(c, 1, 8));
  }
  // A code equal to the document number is refused even though 4711 is not a listed value; with
  // number 4712 the same code passes.
  EXPECT_FALSE(ValidarCodigoDFe(4711, 4711, 8));
  EXPECT_TRUE(ValidarCodigoDFe(4711, 4712, 8));
  EXPECT_TRUE(ValidarCodigoDFe(12345679, 1, 8));
  // The refused values depend on the digit count: 1234567 is a run at seven digits, while 12345678
  // is refused at eight digits but passes at seven.
  EXPECT_FALSE(ValidarCodigoDFe(1234567, 1, 7));
  EXPECT_TRUE(ValidarCodigoDFe(12345678, 1, 7));
}

TEST(ChaveAcessoTest, DigitoVerificador) {
  int dv = -1;
  // The body must have exactly 43 characters. A full 44-character key is refused too, so the old
  // check digit has to be removed before a new one is calculated.
  EXPECT_FALSE(CalcularDigitoChaveAcesso(dv, std::string(42, '1')));
  EXPECT_FALSE(CalcularDigitoChaveAcesso(dv, std::string(44, '1')));
  EXPECT_TRUE(CalcularDigitoChaveAcesso(dv, std::string(43, '0')));  // remainder 0
  EXPECT_EQ(dv, 0);
  EXPECT_TRUE(CalcularDigitoChaveAcesso(dv, std::string(42, '0') + "6"));  // 6 × 2 = 12, remainder 1
  EXPECT_EQ(dv, 0);
  // The last body digit has weight 2, so a final 1 gives the sum 2, and 11 - 2 = 9. Remainders 0
  // and 1 would give 11 and 10, which do not fit in one digit, and so both become 0.
  EXPECT_TRUE(CalcularDigitoChaveAcesso(dv, std::string(42, '0') + "1"));  // remainder 2
  EXPECT_EQ(dv, 9);
}

TEST(ChaveAcessoTest, ChavesDasAmostras) {
  // Each sample's key is rebuilt from its identification group and issuer. Some public samples
  // carry a made-up key (a wrong check digit, or one copied from another sample): those must
  // be refused, since a key from outside is trusted only after ValidarChave.
  struct Amostra {
    // The flag idValido says whether the key passes ValidarChave on its own, and coerente whether
    // it equals the key rebuilt from the document's fields. They are separate because a
    // well-formed key can still disagree with its document, as in nfce.xml.
    const char *arquivo, *prefixo, *codigo, *numero;
    bool idValido, coerente;
  };
  const Amostra amostras[] = {
      {"nfe_layout4.xml", "NFe", "cNF", "nNF", true, true},
      {"nfe_layout4_com_prot.xml", "NFe", "cNF", "nNF", true, true},
      {"nfe_layout4_contingencia_sem_assinatura.xml", "NFe", "cNF", "nNF", true, true},
      {"signNFe_modelo_55.xml", "NFe", "cNF", "nNF", true, true},
      {"NFe.xml", "NFe", "cNF", "nNF", true, true},
      {"req_envialote.xml", "NFe", "cNF", "nNF", true, true},
      {"2017nfe_antiga_v310.xml", "NFe", "cNF", "nNF", true, true},
      {"cte.xml", "CTe", "cCT", "nCT", true, true},
      {"nfce.xml", "NFe", "cNF", "nNF", true, false},  // key of type 1, document rewritten as type 7
      {"nfce_com_qrcode.xml", "NFe", "cNF", "nNF", false, false},
      {"signNFe_modelo_65.xml", "NFe", "cNF", "nNF", false, false},
      {"nfe_4.0.xml", "NFe", "cNF", "nNF", false, false},
      {"exemplo_xml_envia_lote_modelo_55.xml", "NFe", "cNF", "nNF", false, false},
      {"exemplo_xml_envia_lote_modelo_65.xml", "NFe", "cNF", "nNF", false, false},
  };
  // Returns the text of the first element with this exact tag and no attributes, or an empty
  // string when there is none. The first match wins, so a tag that occurs in several groups needs
  // a text cut to start at the right one.
  auto campo = [](const std::string& xml, const std::string& tag) {
    std::smatch m;
    std::regex re("<" + tag + ">([^<]*)</" + tag + ">");
    return std::regex_search(xml, m, re) ? m[1].str() : std::string();
  };
  int coerentes = 0;
  for (const auto& a : amostras) {
    SCOPED_TRACE(a.arquivo);
    std::string xml = tarvo::teste::ReadFile(tarvo::teste::ArquivoNFe(a.arquivo));
    ASSERT_FALSE(xml.empty());
    std::smatch m;
    // Letters are allowed because an issuer's CNPJ may be alphanumeric. The closing quote in the
    // pattern makes the identifier exactly 44 characters long after its prefix.
    ASSERT_TRUE(std::regex_search(xml, m, std::regex(std::string("Id=\"") + a.prefixo + "([0-9A-Z]{44})\"")));
    std::string id = m[1].str();
    EXPECT_EQ(ValidarChave(id), a.idValido);
    EXPECT_EQ(ValidarChave(std::string(a.prefixo) + id), a.idValido);

    std::string data = campo(xml, "dhEmi");
    // Samples without the date and time field dhEmi carry the plain date in dEmi. Both begin with
    // year, dash and month, so the same offsets serve for either.
    if (data.empty()) data = campo(xml, "dEmi");
    std::size_t emit = xml.find("<emit>");
    ASSERT_NE(emit, std::string::npos);
    // The search starts at the issuer's group so that a CNPJ placed earlier in the document is not
    // taken for the issuer's.
    std::string emitente = campo(xml.substr(emit), "CNPJ");
    if (emitente.empty()) emitente = campo(xml.substr(emit), "CPF");
    // The key holds only the year and month, so the day is fixed at 1 and has no effect on the
    // result.
    TDateTime dt = EncodeDate(std::stoi(data.substr(0, 4)), std::stoi(data.substr(5, 2)), 1);

    std::string chave = GerarChaveAcesso(std::stoi(campo(xml, "cUF")), dt, emitente, std::stoi(campo(xml, "serie")),
                                         std::stoll(campo(xml, a.numero)), std::stoi(campo(xml, "tpEmis")),
                                         std::stoll(campo(xml, a.codigo)), std::stoi(campo(xml, "mod")));
    // Here the rebuilt key has to differ from the one in the file. This keeps the flag honest: if
    // a sample were corrected, the test would fail until its row was updated. The extractor checks
    // are skipped because the fields would not match.
    if (!a.coerente) {
      EXPECT_NE(chave, id);
      continue;
    }
    ++coerentes;
    EXPECT_EQ(chave, id);
    EXPECT_TRUE(ValidarChave(chave));
    EXPECT_EQ(ExtrairDigitoChaveAcesso(id), id.back() - '0');
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(id), emitente);
    EXPECT_EQ(ExtrairModeloChaveAcesso(id), campo(xml, "mod"));
    EXPECT_EQ(ExtrairSerieChaveAcesso(id), std::stoi(campo(xml, "serie")));
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(id), std::stoi(campo(xml, "tpEmis")));
    EXPECT_EQ(ExtrairUFChaveAcesso(id), std::stoi(campo(xml, "cUF")));
    EXPECT_EQ(ExtrairCodigoChaveAcesso(id), std::stoll(campo(xml, a.codigo)));
  }
  // Confirms that the eight coherent rows reached the extractor checks, so a change to the table
  // cannot quietly skip them.
  EXPECT_EQ(coerentes, 8);
}

TEST(ChaveAcessoTest, ValidarChave) {
  // For the first 43 digits, weights 2 to 9 repeated from the right give the sum 527. The
  // remainder by 11 is 10, and 11 - 10 = 1, the last digit of this key.
  const std::string boa = "43180906929383000163550010000000261000010301";
  // The alphanumeric CNPJ of the published example, in a key.
  const std::string chaveAlfa = ComDigito("35" "2403" "12ABC34501DE35" "55" "001" "000000123" "1" "12345678");
  // ComDigito recalculates the final digit for the rows with a bad month, state or CNPJ, so the
  // changed field alone causes the refusal. Groups separated by spaces are accepted, as
  // FormatarChaveAcesso writes them, but dots, a path in front and lower-case letters are not.
  struct Caso {
    std::string chave;
    bool valida;
  } casos[] = {
      {boa, true},
      {"NFe" + boa, true},
      {FormatarChaveAcesso(boa), true},
      {chaveAlfa, true},
      {ComDigito("4318130692938300016355001000000026100001030"), false},  // month 13
      {ComDigito("0018090692938300016355001000000026100001030"), false},  // state 00
      {ComDigito("4318090692938300016455001000000026100001030"), false},  // CNPJ check digits
      {boa.substr(0, 43) + "2", false},                                   // check digit
      {boa.substr(0, 43), false},
      {boa + "1", false},
      {"4318.0906.9293.8300.0163.5500.1000.0000.2610.0001.0301", false},
      {"../" + boa, false},
      {LowerCase(chaveAlfa), false},
      {"", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    EXPECT_EQ(ValidarChave(c.chave), c.valida);
  }
  EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(chaveAlfa), "12ABC34501DE35");
}

TEST(ChaveAcessoTest, Extratores) {
  // Model 55: series 920 names a CPF issuer in positions 10–20, series 900 a CNPJ.
  std::string cpf = GerarChaveAcesso(35, EncodeDate(2024, 3, 1), "90483926086", 920, 1, 1, 1234, 55);
  EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(cpf), "90483926086");
  EXPECT_TRUE(ValidarChave(cpf));
  std::string cnpj = GerarChaveAcesso(35, EncodeDate(2024, 3, 1), "06157250000116", 900, 1, 1, 1234, 55);
  EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(cnpj), "06157250000116");
  // In SCAN the flag digit 30 tells a CPF issuer; CT-e in type 3 has a CPF.
  std::string scan = GerarChaveAcesso(35, EncodeDate(2024, 3, 1), "90483926086", 1, 20000, 3, 1234, 55);
  // The number 20000 fills offsets 25 to 33 as 000020000, so its digit 2 falls at offset 29, the
  // thirtieth character.
  EXPECT_EQ(scan[29], '2');
  EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(scan), "90483926086");
  std::string cte = GerarChaveAcesso(35, EncodeDate(2024, 3, 1), "90483926086", 1, 1, 3, 1234, 57);
  EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(cte), "90483926086");
  std::string mdfe = GerarChaveAcesso(35, EncodeDate(2024, 3, 1), "90483926086", 930, 1, 1, 1234, 58);
  EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(mdfe), "90483926086");

  // Models 59 and 62 lay the series and the code out differently.
  std::string k59 = "3524030615725000011659123456789012345678901";
  EXPECT_EQ(ExtrairSerieChaveAcesso(k59), 123456789);
  EXPECT_EQ(ExtrairCodigoChaveAcesso(k59), 678901);
  EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(k59), 0);
  std::string k62 = "3524030615725000011662001000000123112345678";
  // The eight digits before the check digit position are 12345678, and the code is only the last
  // seven of them, 2345678.
  EXPECT_EQ(ExtrairCodigoChaveAcesso(k62), 2345678);

  // These extractors turn empty or non-numeric text into 0, so 0 can mean unreadable.
  // ExtrairCodigoChaveAcesso raises EConvertError for the text below instead, so callers have to
  // be ready for both outcomes.
  EXPECT_EQ(ExtrairDigitoChaveAcesso(""), 0);
  EXPECT_EQ(ExtrairUFChaveAcesso("XX"), 0);
  EXPECT_EQ(ExtrairSerieChaveAcesso(""), 0);
  EXPECT_THROW(ExtrairCodigoChaveAcesso("35240306157250000116AB"), EConvertError);

  std::string k44(44, '1'), k45(45, '1');
  EXPECT_EQ(FormatarChaveAcesso(k44), "1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111");
  EXPECT_EQ(FormatarChaveAcesso(k45), "1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1");
  // The letters of the prefix are dropped before grouping, and the last group may be shorter than
  // four.
  EXPECT_EQ(FormatarChaveAcesso("NFe1234567"), "1234 567");
}

TEST(ValidadoresTest, EstadosEDatas) {
  // These are the 27 state codes plus 90 and 91. The gaps in the numbering, such as 18, 30 and 34,
  // are tested below because a plain range check would let them through.
  for (int c : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 35, 41, 42, 43,
                50, 51, 52, 53, 90, 91})
    EXPECT_TRUE(ValidarCodigoUF(c)) << c;
  for (int c : {0, 10, 18, 30, 34, 99}) EXPECT_FALSE(ValidarCodigoUF(c)) << c;
  EXPECT_TRUE(ValidarUF("SP"));
  EXPECT_TRUE(ValidarUF("EX"));
  EXPECT_FALSE(ValidarUF("sp"));
  EXPECT_FALSE(ValidarUF("S"));
  EXPECT_FALSE(ValidarUF("C.A"));
  EXPECT_TRUE(ValidarAAMM("2412"));
  EXPECT_FALSE(ValidarAAMM("2413"));
  EXPECT_FALSE(ValidarAAMM("2400"));
  EXPECT_FALSE(ValidarAAMM("241"));
  // Model 2 is allowed as a referenced document at layout 4.0 but not at 3.10, so the answer
  // depends on the version as well as the model.
  EXPECT_TRUE(ValidarModRefNF(2, 4.0));
  EXPECT_FALSE(ValidarModRefNF(2, 3.10));
  EXPECT_TRUE(ValidarModRefNF(1, 3.10));
  EXPECT_FALSE(ValidarModRefNF(3, 4.0));
}

TEST(ValidadoresTest, Municipios) {
  // Every municipality of the IBGE list has a valid code.
  std::istringstream lista(tarvo::teste::ReadFile(tarvo::teste::SharedDir() + "/reference/ibge/municipios.csv"));
  std::string linha;
  // The first line holds the column titles and would make stoi throw, so it is read and dropped.
  std::getline(lista, linha);
  int n = 0;
  while (std::getline(lista, linha)) {
    int codigo = std::stoi(linha.substr(0, 7));
    EXPECT_TRUE(ValidarMunicipio(codigo)) << codigo;
    EXPECT_EQ(CompletarCodigoMunicipio(linha.substr(0, 6)), linha.substr(0, 7));
    ++n;
  }
  // The exact count also catches a list that could not be read, since the loop would then check
  // nothing and pass.
  EXPECT_EQ(n, 5571);

  // The usual digit doubles every second figure and adds the digits of the products: 355030 gives
  // 3+1+5+0+3+0 = 12, so the digit is 8. For 220191 the sum is 19 and the rule gives 1, yet the
  // IBGE code ends in 9, so it needs an exception. The value 9999999 is accepted although 99 is
  // not a state.
  const struct {
    int codigo;
    bool valido;
  } casos[] = {{9999999, true}, {2201919, true}, {2201910, false}, {3550308, true}, {3550309, false},
               {3500005, false}, {9950308, false}, {355030, false}, {0, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(ValidarMunicipio(c.codigo), c.valido);
  }
  EXPECT_EQ(CompletarCodigoMunicipio("355030"), "3550308");
  EXPECT_EQ(CompletarCodigoMunicipio("220191"), "2201919");
  EXPECT_EQ(CompletarCodigoMunicipio("9999999"), "9999999");
  // A wrong state, municipality number 000 or a wrong length is reported by the returned text, not
  // by an exception, so callers have to compare the result. Only the input with a letter raises an
  // error here.
  EXPECT_EQ(CompletarCodigoMunicipio("995030"), "Codigo Invalido");
  EXPECT_EQ(CompletarCodigoMunicipio("350000"), "Codigo Invalido");
  EXPECT_EQ(CompletarCodigoMunicipio("3550"), "Codigo Invalido");
  EXPECT_THROW(CompletarCodigoMunicipio("35A030"), EConvertError);
}

TEST(ValidadoresTest, PaisesEServicos) {
  // There are three answers: 1 for a listed country, 0 for a correct check digit on an unlisted
  // code, and -1 for a wrong digit. For 1058, weights 4, 3 and 2 give 4+0+10 = 14, remainder 3,
  // and 11 - 3 = 8.
  EXPECT_EQ(ValidarCodigoPais(1058), 1);
  EXPECT_EQ(ValidarCodigoPais(132), 1);
  EXPECT_EQ(ValidarCodigoPais(11058), 1);  // keeps the last four digits
  EXPECT_EQ(ValidarCodigoPais(1007), 0);   // unlisted, 1 0 0 → 4 → 11 - 4 = 7
  EXPECT_EQ(ValidarCodigoPais(1008), -1);
  // The item and subitem are joined into one number, so 101 is item 1.01 and 4001 is 40.01. Items
  // 3.01 and 7.14 are vetoed in the law's list, which is why numbers inside the range are refused.
  EXPECT_TRUE(ValidarCListServ(101));
  EXPECT_TRUE(ValidarCListServ(4001));
  EXPECT_FALSE(ValidarCListServ(301));
  EXPECT_FALSE(ValidarCListServ(714));
}

TEST(ValidadoresTest, ExportacaoEDrawback) {
  // The accepted years move with the calendar, so the inputs are built from today's year. Fixed
  // numbers would stop passing after a few years.
  int ano = YearOf(Now()) % 100;
  // Adding 100 before the remainder keeps the result from going negative near the turn of a
  // century: year 01 minus 3 gives 98. Padding keeps the two digits that the formats need.
  auto yy = [](int a) { return IntToStrZero((a + 100) % 100, 2); };
  // An empty or all-zero export registration is accepted, so this validator cannot be used to
  // require one. Otherwise the number has twelve digits, a recent year and a final group other
  // than 000.
  EXPECT_TRUE(ValidarNumeroRE(""));
  EXPECT_TRUE(ValidarNumeroRE("000000000000"));
  EXPECT_TRUE(ValidarNumeroRE(yy(ano) + "1234567001"));
  EXPECT_TRUE(ValidarNumeroRE(yy(ano - 1) + "1234567001"));
  EXPECT_FALSE(ValidarNumeroRE(yy(ano - 3) + "1234567001"));
  EXPECT_FALSE(ValidarNumeroRE(yy(ano) + "1234567000"));
  EXPECT_FALSE(ValidarNumeroRE(yy(ano) + "123456700"));

  // Drawback act: year within two, modulo-11 digit of the first eight (weights 2 … 9 from the
  // right).
  auto drawback = [](const std::string& oito) {
    int soma = 0;
    // For 24123456 the sum is 18+32+7+12+15+16+15+12 = 127. The remainder by 11 is 6, so the digit
    // is 5 and the full number is 241234565.
    for (int i = 0; i < 8; ++i) soma += (oito[i] - '0') * (9 - i);
    int r = soma % 11;
    return oito + std::to_string(r < 2 ? 0 : 11 - r);
  };
  std::string atual = drawback(yy(ano) + "123456");
  EXPECT_TRUE(ValidarNumeroDrawback(atual));
  EXPECT_TRUE(ValidarNumeroDrawback("20" + atual));  // 11 digits: digits 3–11 count
  EXPECT_TRUE(ValidarNumeroDrawback(drawback(yy(ano - 2) + "000001")));
  EXPECT_FALSE(ValidarNumeroDrawback(drawback(yy(ano - 3) + "000001")));
  std::string errado = atual;
  // The digit moves to its neighbour and 9 wraps to 0, so the text stays nine digits long and only
  // the check digit can cause the refusal.
  errado[8] = errado[8] == '9' ? '0' : static_cast<char>(errado[8] + 1);
  EXPECT_FALSE(ValidarNumeroDrawback(errado));

  EXPECT_TRUE(ValidarRECOPI("12345678901234567837"));
  EXPECT_TRUE(ValidarRECOPI("1234.5678.9012.3456.7837"));
  EXPECT_FALSE(ValidarRECOPI("12345678901234567838"));
  EXPECT_FALSE(ValidarRECOPI("1234567890123456783"));
}

TEST(ValidadoresTest, NVESuframa) {
  EXPECT_TRUE(ValidarNVE("AA0001"));
  EXPECT_TRUE(ValidarNVE("zb1234"));
  EXPECT_FALSE(ValidarNVE("AA00011"));
  EXPECT_FALSE(ValidarNVE("A10001"));
  EXPECT_FALSE(ValidarNVE("AA00A1"));
  // Weights 9 … 2 over the first eight digits.
  EXPECT_TRUE(ValidarSUFRAMA("200106023"));
  EXPECT_TRUE(ValidarSUFRAMA("20.0106.023"));
  EXPECT_FALSE(ValidarSUFRAMA("200106024"));
  EXPECT_FALSE(ValidarSUFRAMA("20010602"));
}

TEST(ValidadoresTest, CNPJeCPF) {
  // In an alphanumeric CNPJ a character counts as its ASCII code minus 48, so A is 17. For
  // 12ABC34501DE the first sum is 459, remainder 8, digit 3; the second is 424, remainder 6, digit
  // 5. The check digits themselves must be numeric. Repeated digits such as 11111111111 satisfy
  // the CPF arithmetic and need their own refusal. Short input is padded with zeros, so 191 passes
  // as both documents.
  const struct {
    const char* doc;
    bool cnpj, cpf, qualquer;
  } casos[] = {
      {"06.157.250/0001-16", true, false, true},
      {"6157250000116", true, false, true},  // padded on the left
      {"61572500001160", false, false, false},
      {"12.ABC.345/01DE-35", true, false, true},
      {"12abc34501de35", true, false, true},
      {"12ABC34501DE36", false, false, false},
      {"12ABC34501DEA5", false, false, false},
      {"00000000000000", false, false, false},
      {"", false, false, false},
      {"904.839.260-86", false, true, true},
      {"90483926087", false, false, false},
      {"11111111111", false, false, false},
      {"4839260-86", false, false, false},
      {"000.000.001-91", true, true, true},  // also CNPJ 00.000.000/0001-91
      {"191", true, true, true},
      {"123456789012345", false, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.doc);
    EXPECT_EQ(ValidarCNPJ(c.doc), c.cnpj);
    EXPECT_EQ(ValidarCPF(c.doc), c.cpf);
    EXPECT_EQ(ValidarCNPJouCPF(c.doc), c.qualquer);
  }
}

TEST(ValidadoresTest, InscricaoEstadual) {
  // The example registration each state publishes, and the same with its last digit changed.
  const struct {
    // The field errada is needed where the check digit is not the last character. In the rural São
    // Paulo number it stands before the slash, so changing the final digit would not test it.
    const char *uf, *ie, *errada = nullptr;  // errada: the last digit changed unless given
  } casos[] = {
      {"AC", "01.004.823/001-12"}, {"AL", "240000048"},        {"AP", "030123459"},
      {"AM", "04.145.871-0"},      {"BA", "123456-63"},        {"BA", "612345-57"},
      {"BA", "1000003-06"},        {"CE", "06000001-5"},       {"DF", "07.300001.001-09"},
      {"ES", "999999990"},         {"GO", "10.987.654-7"},     {"MA", "12000038-5"},
      {"MT", "0013000001-9"},      {"MS", "28.311.594-7"},     {"MG", "062.307.904/0081"},
      {"PA", "15-999999-5"},       {"PB", "06000001-5"},       {"PR", "123.45678-50"},
      {"PE", "0321418-40"},        {"PE", "18.1.001.0000004-9"}, {"PI", "012345679"},
      {"RJ", "99.999.99-3"},       {"RN", "20.040.040-1"},     {"RN", "20.0.040.040-0"},
      {"RS", "224/3658792"},       {"RO", "0000000062521-3"},  {"RO", "101.62521-3"},
      {"RR", "24006628-1"},        {"SC", "251.040.852"},      {"SP", "110.042.490.114"},
      {"SP", "P-01100424.3/002", "P-01100424.4/002"},  {"SE", "27123456-3"},       {"TO", "29010227836"},
      {"TO", "290227836"},
  };
  std::set<std::string> estados;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.uf) + " " + c.ie);
    estados.insert(c.uf);
    EXPECT_TRUE(ValidarIE(c.ie, c.uf));
    std::string errada(c.errada ? c.errada : c.ie);
    if (!c.errada) {
      char& ultimo = errada.back();
      // The reference points into errada, so the altered copy is changed in place while the table
      // row stays intact.
      ultimo = ultimo == '9' ? '0' : static_cast<char>(ultimo + 1);
    }
    EXPECT_FALSE(ValidarIE(errada, c.uf));
  }
  // The set ignores repeated states, so this shows that the 26 states and the Federal District
  // each have at least one row.
  EXPECT_EQ(estados.size(), 27u);

  // The word for an exempt taxpayer is accepted in either letter case, and so is the state, but an
  // unknown state is refused even then.
  EXPECT_TRUE(ValidarIE("ISENTO", "SP"));
  EXPECT_TRUE(ValidarIE("isento", "rj"));
  EXPECT_FALSE(ValidarIE("ISENTO", "XX"));
  EXPECT_FALSE(ValidarIE("", "SP"));
  EXPECT_FALSE(ValidarIE("110042490114", "RJ"));
  EXPECT_FALSE(ValidarIE("11004249011A", "SP"));
  EXPECT_FALSE(ValidarIE("250000048", "AL"));  // AL begins with 24
  EXPECT_FALSE(ValidarIE("241000044", "AL"));  // AL kind 1 does not exist
  // The class method returns a message that is non-empty when the number is refused, the opposite
  // sense of the free function's true.
  EXPECT_NE(TZUReValidador::ValidarIE("1", "SP"), "");
}

TEST(ValidadoresTest, GTIN) {
  // The two answers are independent: 7891000315508 has a wrong check digit but a good prefix, and
  // 2000000000008 the reverse. For 789100031550, weights 1 and 3 in turn give 73, and 7 more reach
  // 80, so the digit is 7.
  const struct {
    const char* gtin;
    bool valido, prefixo;
  } casos[] = {
      {"7891000315507", true, true},  {"7891000315508", false, true}, {"7891000315", false, false},
      {"17891000315504", true, true}, {"012345678905", true, true},   {"96385074", true, true},
      {"4006381333931", true, true},  {"2000000000008", true, false}, {"9780306406157", true, true},
      {"0212345678909", true, false}, {"", false, false},             {"789100031550A", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.gtin);
    EXPECT_EQ(ValidarGTIN(c.gtin), c.valido);
    EXPECT_EQ(ValidarPrefixoGTIN(c.gtin), c.prefixo);
  }
}

TEST(TextosTest, NumerosELogradouro) {
  EXPECT_EQ(FormatarNumeroDocumentoFiscal("123"), "000.000.123");
  EXPECT_EQ(FormatarNumeroDocumentoFiscal(" 123456789 "), "123.456.789");
  // Ten digits are cut to the leftmost nine, so the last one is lost without an error.
  EXPECT_EQ(FormatarNumeroDocumentoFiscal("1234567890"), "123.456.789");
  // The number is padded to fifteen digits and split after the fourth.
  EXPECT_EQ(FormatarNumeroDocumentoFiscalNFSe("2024123"), "0000.00002024123");
  EXPECT_EQ(AjustarNumeroLogradouro(true, " 5 "), "005");
  EXPECT_EQ(AjustarNumeroLogradouro(true, "12"), "012");
  EXPECT_EQ(AjustarNumeroLogradouro(true, "123"), "123");
  // Padding to three places applies only to purely numeric text; 1A is just trimmed. With false as
  // the first argument the number is trimmed and not padded.
  EXPECT_EQ(AjustarNumeroLogradouro(true, " 1A "), "1A");
  EXPECT_EQ(AjustarNumeroLogradouro(false, " 5"), "5");
}

TEST(TextosTest, AssinaturaEIdentificador) {
  EXPECT_TRUE(XmlEstaAssinado("<NFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></NFe>"));
  EXPECT_FALSE(XmlEstaAssinado("<NFe><ds:Signature/></NFe>"));
  EXPECT_FALSE(XmlEstaAssinado("<NFe/>"));

  std::string xml = "<NFe><infNFe versao=\"4.00\" Id=\"NFe123\"><det nItem=\"1\"/></infNFe></NFe>";
  // With no element named, the Id is taken from the text as a whole. Naming an element or
  // attribute narrows the search. A missing one gives an empty string, and attribute names are
  // case-sensitive, so ID does not find Id.
  EXPECT_EQ(ExtrairURI(xml), "NFe123");
  EXPECT_EQ(ExtrairURI(xml, "infNFe"), "NFe123");
  EXPECT_EQ(ExtrairURI(xml, "det", "nItem"), "1");
  EXPECT_EQ(ExtrairURI(xml, "infEvento"), "");
  EXPECT_EQ(ExtrairURI(xml, "infNFe", "ID"), "");
  // The try block is used here because EXPECT_THROW would not check the message. FAIL makes the
  // test fail if nothing is thrown.
  try {
    ExtrairURI("<a Id=\"abc></a>");
    FAIL() << "no exception";
  } catch (const EZUReDFeException& e) {
    EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas final");
  }
  EXPECT_THROW(ExtrairURI("<a Id=abc></a>"), EZUReDFeException);
}

// The signature's tag found at every place of a text, across the blocks the search takes at
// once, in any letter case, and not when only part of its name fits before the end.
TEST(TextosTest, AssinaturaEmQualquerPosicao) {
  // Each step moves the tag one byte further, so over 40 offsets it starts at different places
  // within a block and also straddles block borders. The texts with no filler behind the tag check
  // that the search stops at the end.
  for (std::size_t antes = 0; antes < 40; ++antes) {
    const std::string folga(antes, 'x');
    SCOPED_TRACE(antes);
    EXPECT_TRUE(XmlEstaAssinado(folga + "<Signature/>"));
    EXPECT_TRUE(XmlEstaAssinado(folga + "<sIgNaTuRe"));
    EXPECT_TRUE(XmlEstaAssinado(folga + "<a><s/><SIGNATURE>" + folga));
    EXPECT_FALSE(XmlEstaAssinado(folga + "<Signatur"));
    EXPECT_FALSE(XmlEstaAssinado(folga + "<ds:Signature/><ds:SignatureValue" + folga));
    // Near misses: several tag openings with the right first letter, the name without its opening
    // bracket, two bytes outside ASCII, and a bracket as the last byte.
    EXPECT_FALSE(XmlEstaAssinado(folga + "<s<S<serie>Signature</serie>\xC3\xA7<"));
  }
}

TEST(TextosTest, ElementoComNameSpace) {
  const std::string ns = "http://www.portalfiscal.inf.br/nfe";
  // An element that declares its namespace is taken as it stands.
  std::string comNs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env><NFe xmlns=\"" + ns +
                      "\"><infNFe Id=\"X\"/></NFe></env>";
  EXPECT_EQ(ExtrairElementoComNameSpace(comNs, "NFe", ns),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"" + ns + "\"><infNFe Id=\"X\"/></NFe>");
  // A prefixed element, or one with its declaration after other attributes, gets the
  // namespace anew and keeps its unprefixed attributes.
  std::string prefixado =
      "<soap:Body><n:nfeProc xmlns:n=\"" + ns + "\" versao=\"4.00\" n:x='1'><n:NFe>a</n:NFe></n:nfeProc></soap:Body>";
  // Only the outer element loses its prefix. The prefixed attribute is dropped, while the content
  // is copied as it stands, so n:NFe keeps a prefix whose declaration is no longer in the result.
  EXPECT_EQ(ExtrairElementoComNameSpace(prefixado, "nfeProc", ns),
            "<nfeProc xmlns=\"" + ns + "\" versao=\"4.00\"><n:NFe>a</n:NFe></nfeProc>");
  EXPECT_EQ(ExtrairElementoComNameSpace("<r><retEnviNFe versao=\"4.00\" xmlns=\"" + ns + "\"><a/></retEnviNFe></r>",
                                        "retEnviNFe", ns),
            "<retEnviNFe xmlns=\"" + ns + "\" versao=\"4.00\"><a/></retEnviNFe>");
  // A self-closing element comes back with separate start and end tags, so the result is not
  // always a literal piece of the input.
  EXPECT_EQ(ExtrairElementoComNameSpace("<r><nfeProc Id=\"x\"/></r>", "nfeProc", ns),
            "<nfeProc xmlns=\"" + ns + "\" Id=\"x\"></nfeProc>");
  // The element is found in any letter case and written with the requested spelling. The name must
  // match as a whole, so nfeProcX is not found, and a missing element gives an empty string even
  // when the text has an XML declaration.
  EXPECT_EQ(ExtrairElementoComNameSpace("<A><NFEPROC>b</NFEPROC></A>", "nfeProc", ns),
            "<nfeProc xmlns=\"" + ns + "\">b</nfeProc>");
  EXPECT_EQ(ExtrairElementoComNameSpace("<A><nfeProcX>b</nfeProcX></A>", "nfeProc", ns), "");
  EXPECT_EQ(ExtrairElementoComNameSpace("<?xml version=\"1.0\"?><A/>", "nfeProc", ns), "");

  // The text that is the element already is known as such, without a cut of it: exactly when
  // the cut would give it back.
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string nfe = "<NFe xmlns=\"" + ns + "\"><infNFe Id=\"X\"/></NFe>";
  const std::string textos[] = {
      decl + nfe, nfe, decl + nfe + "\n", decl + " " + nfe, decl + "<env>" + nfe + "</env>",
      decl + "<NFe xmlns=\"" + ns + "\"><a></NFe><b/></NFe>", decl + "<NFe versao=\"4.00\"><a/></NFe>",
      decl + "<n:NFe xmlns:n=\"" + ns + "\"></n:NFe>", "<?xml?>" + nfe, decl, nfe + "<?x?>", "<a/><?x" + nfe,
  };
  // Each text is judged by comparing it with the cut itself. A trailing line break or an enclosing
  // element is left out of the cut, so the result differs from the text and the predicate must
  // answer false.
  for (const std::string& t : textos)
    EXPECT_EQ(TextoEhElementoComNameSpace(t, "NFe"), ExtrairElementoComNameSpace(t, "NFe", ns) == t) << t;
  EXPECT_TRUE(TextoEhElementoComNameSpace(decl + nfe, "NFe"));
  // The empty text is kept out of the loop because a missing element also gives an empty cut,
  // which would equal it; the predicate must still answer false.
  EXPECT_FALSE(TextoEhElementoComNameSpace("", "NFe"));
}

TEST(TextosTest, HashCSRT) {
  // The example of the technical note on the technical responsible, and one with accented
  // characters, whose hash is taken over their Windows-1252 bytes (openssl sha1 | base64).
  EXPECT_EQ(CalcularHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", "41180678393592000146558900000006041028190697"),
            "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
  // In UTF-8 the two accented letters take four bytes, in Windows-1252 only two, so hashing the
  // text without conversion would give a different result.
  EXPECT_EQ(CalcularHashCSRT("çãoTOKEN", "35240306157250000116550010000001231123456780"),
            "BURl5LVtMQdyOVdy9nqs0TjuFyw=");
  // A SHA-1 hash has 20 bytes, which Base64 writes as 28 characters with padding. Empty arguments
  // are hashed like others and do not give an empty result.
  EXPECT_EQ(CalcularHashCSRT("", "").size(), 28u);
}
