// Barueri against the municipal stand-in: the remessa file decoded with base64 and looked at
// with od, record by record and against its golden file; the upload, state, download and
// cancellation requests and the received-NFS-e query; the service's catalogue of codes; the
// return file read back (errors after its records, NFS-e records with their items and values,
// Windows-1252 bytes, the XML of the city's link) and the inputs refused.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/issbarueri/NFSeR_ISSBarueri.h"
#include "nfse/providers/issbarueri/NFSeW_ISSBarueri.h"
#include "nfse/providers/issbarueri/ZUReNFSeProviderISSBarueri.h"

namespace tarvo::nfse::teste {
namespace {

// The municipality code used in two ways: the fixture gives it to Novo, and the last test gives it
// to SetCodigoMunicipio so that SetProvider has to find the class from the city's registered data.
constexpr int kBarueri = 3505708;
const std::string kNsBarueri = "http://nfse.teste/ws";
using P = TZUReNFSeProviderISSBarueri;

// The worked RPS: series A, number 123, 5 March 2024 at 14:35:20, 1234.50 of activity 0107 to
// a company, no withholding given.
void NovaNotaBarueri(TNotasFiscais& notas, const std::string& numero = "123") {
  // Returns nothing: the caller reaches the note by its index in the collection, so a test that
  // calls this in a loop clears the collection first.
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Serie = "A";
  n.IdentificacaoRps.Numero = numero;
  // Both dates carry a time that is not midnight, which is what makes the six zeros after the date
  // in the RPS record a real check and not a coincidence.
  n.DataEmissao = n.DataEmissaoRps = EncodeDateTime(2024, 3, 5, 14, 35, 20);
  n.StatusRps = TStatusRPS::srNormal;
  TDadosServico& s = n.Servico;
  s.CodigoTributacaoMunicipio = "0107";
  s.Endereco.Endereco = "Alameda Rio Negro";
  s.Endereco.Numero = "500";
  s.Endereco.Bairro = "Alphaville";
  s.Endereco.xMunicipio = "Barueri";
  s.Endereco.UF = "SP";
  // Given with its hyphen, while the record's field is eight columns wide: "06454-000" has to come
  // out as "06454000".
  s.Endereco.CEP = "06454-000";
  // Amounts travel as whole cents in 15 columns, so 1234.5 becomes 000000000123450.
  s.Valores.ValorServicos = 1234.5;
  // The bar is the file's own line separator inside a description. Writing leaves it as it is;
  // reading a returned file turns it into CR LF.
  s.Discriminacao = "Desenvolvimento|Suporte";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "98765432000110";
  t.RazaoSocial = "Tomador & Filhos Ltda";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.xMunicipio = "Barueri";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "06401-000";
  t.Contato.Email = "tomador@example.com";
}

// The characters from the 1-based position.
std::string Pos(const std::string& linha, std::size_t pos, std::size_t n) { return Utf8Substr(linha, pos - 1, n); }

// A line of the return file: fields at their positions, blanks between them.
std::string LinhaRetorno(std::size_t tamanho, const std::map<std::size_t, std::string>& campos) {
  // Positions count characters: each cell holds one.
  std::vector<std::string> celulas(tamanho, " ");
  // A field at position p fills the cells from p - 1 on: {13, "20240305"} takes cells 12 to 19.
  // Fields go in by rising position, so one that overlaps an earlier one overwrites it, and at()
  // throws when a field runs past the end of the line.
  for (const auto& [pos, texto] : campos)
    for (std::size_t k = 0; k < Utf8Length(texto); ++k) celulas.at(pos - 1 + k) = Utf8Substr(texto, k, 1);
  // The result has tamanho characters but more bytes if a field has accents, as the cells hold
  // UTF-8. A test that needs one byte per position converts the finished file to Windows-1252.
  std::string l;
  for (const std::string& c : celulas) l += c;
  return l;
}

// An NFS-e record of the return file for the RPS number (ten digits), the note's number and
// its verification code, with the taker's document.
std::string RegistroNFSe(const std::string& rps, const std::string& nota, const std::string& codigo,
                         const std::string& hora = "143520") {
  // The length follows from the last field: the description starts at 629 and has 1000 columns,
  // 629 + 1000 - 1 = 1628. An empty nota or codigo leaves its columns blank.
  return LinhaRetorno(1628, {{1, "2"},
                             {2, "E    "},
                             {7, nota},
                             {13, "20240305"},
                             {21, hora},
                             {27, codigo},
                             {51, "A"},
                             {55, rps},
                             {65, "1"},
                             {66, "N"},
                             {67, "E"},
                             {94, "98765432000110"},
                             {108, "Tomador & Filhos Ltda"},
                             {629, "Desenvolvimento|Suporte"}});
}
// Record type 1, the seven digits of the municipal registration, PMB002 and an identification of
// 11 digits: 1 + 7 + 6 + 11 = 25 characters. The identification is one digit longer than the RPS
// number of a type 2 record, which shows in a result which of the two was read.
const std::string kCabecalhoRetorno = "11234567PMB00200000000123";

// The answer of an operation: its result holding the answer document's elements.
TScriptedAnswer RespostaBarueri(const std::string& operacao, const std::string& conteudo) {
  // The element names are derived from the operation, so the same name must be the one the
  // provider calls. The content goes in as markup, not escaped and not in CDATA, unlike the
  // message of the request.
  return tarvo::teste::TRespostaMunicipal::Soap12("<" + operacao + "Response xmlns=\"" + kNsBarueri + "\"><" +
                                                  operacao + "Result>" + conteudo + "</" + operacao + "Result></" +
                                                  operacao + "Response>");
}
// Put before the payload of the good answers. The provider must not list OK200 as an error: an
// answer with this message and nothing else is reported as empty, not as refused by the service.
const std::string kOk = "<ListaMensagemRetorno><Codigo>OK200</Codigo><Mensagem>Sucesso</Mensagem></ListaMensagemRetorno>";

// The message a call carried: the CDATA of MensagemXML.
std::string MensagemBarueri(const tarvo::teste::TRecordedRequest& r) {
  const std::string a = "<nfe:MensagemXML><![CDATA[";
  const std::size_t i = r.Body.find(a);
  const std::size_t f = r.Body.find("]]></nfe:MensagemXML>");
  // Without both marks the result is an empty string and not an exception, so a request of another
  // shape shows up as a failed comparison in the test that called.
  if (i == std::string::npos || f == std::string::npos) return {};
  return r.Body.substr(i + a.size(), f - i - a.size());
}

// The remessa file of an upload, decoded by base64 -d, and od's view of its bytes.
struct TRemessa {
  // The decoded bytes as they are, CR LF included; LinhasCRLF takes them apart.
  std::string Texto;
  // One text of escapes, where a carriage return appears as a backslash followed by r; the batch
  // test counts these.
  std::string Od;
};
TRemessa Remessa(const std::string& mensagem) {
  // Decoding is left to the system's base64 command, so that a mistake in the program's own
  // encoder cannot be hidden by the same mistake in its decoder. The tests that call this need
  // base64 and od on the machine.
  const std::string b64 = TextoDe(mensagem, "ArquivoRPSBase64");
  TTempFolder pasta;
  pasta.Write("remessa.b64", b64 + "\n");
  TRemessa r;
  EXPECT_EQ(tarvo::teste::ExecutarComando("base64 -d '" + pasta.Path("remessa.b64") + "' > '" +
                                          pasta.Path("remessa.txt") + "'"),
            0);
  r.Texto = tarvo::teste::ReadTestFile(pasta.Path("remessa.txt"));
  // -An leaves out the offsets, so the text has nothing but the file's bytes, and -c prints
  // control characters as escapes.
  tarvo::teste::ExecutarComando("od -An -c '" + pasta.Path("remessa.txt") + "'", &r.Od);
  return r;
}

// The lines of a text whose every line ends in CR LF; a line without it is reported.
std::vector<std::string> LinhasCRLF(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t i = 0;
  // An empty text gives an empty vector without a failure, so callers check the count or use at(),
  // which throws on a missing line.
  while (i < texto.size()) {
    const std::size_t f = texto.find("\r\n", i);
    // The unfinished rest is not added to the result: the count of lines is then short as well,
    // and the loop has to stop here because i would no longer advance.
    if (f == std::string::npos) {
      ADD_FAILURE() << "última linha sem CR LF";
      break;
    }
    const std::string l = texto.substr(i, f - i);
    // Catches a lone CR or LF inside a record, which a split at CR LF alone would let through as
    // part of the line.
    EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
    linhas.push_back(l);
    i = f + 2;
  }
  return linhas;
}

// Fixture with a component set up for Barueri. The helpers that run an operation clear its
// response object, fill in the request, call the provider and return a reference to that same
// object. Two calls of one helper therefore share one result: check the first before making the
// second.
class ISSBarueriTest : public ProvedorDSFTest {
public:
  void SetUp() override {
    Novo(TClasseProprio::TZUReNFSeProviderISSBarueri, kBarueri, "");
    // The registration comes back in the header record and in InscricaoMunicipal, the CNPJ in
    // CPFCNPJContrib. Several tests compare these literally, so changing them here means changing
    // the expected texts and golden files.
    C->Configuracoes().Geral().Emitente().InscMun = "1234567";
    C->Configuracoes().Geral().Emitente().CNPJ = "11222333000181";
    TZUReIniFile ini;
    // The section name and the code passed to LoadLinkUrlHomologacao must agree. The address
    // points to the test's own server, so the XML of each returned NFS-e is fetched there and its
    // requests can be counted.
    ini.SetText("[9999999]\nHomLinkURL=" + Servidor->URL("/nfe/xmlNFe.ashx") + "\n");
    C->P().ConfigWebServices().LoadLinkUrlHomologacao(ini, "9999999");
  }
  // An unchecked cast, valid because SetUp names this provider class when it creates the
  // component.
  P& B() const { return static_cast<P&>(C->P()); }

  // The note's RPS text as the writer writes it.
  std::string Rps(TNFSe& n) {
    // Warnings are collected and dropped. The text is the type 2 record followed by its type 3
    // retention records, with no header or trailer: those belong to the file, not to the note.
    std::string xml, alertas;
    C->P().GerarXml(n, xml, alertas);
    return xml;
  }
  std::string Registro2(TNFSe& n) { return LinhasCRLF(Rps(n)).at(0); }

  TNFSeConsultaSituacaoResponse& Situacao(const std::string& protocolo = "PROT-1") {
    auto& r = C->WebService().ConsultaSituacao;
    r.Clear();
    // Goes out as ProtocoloRemessa. The answer then overwrites the field with the name of the
    // return file, which is the value Baixar needs.
    r.Protocolo = protocolo;
    C->P().ConsultaSituacao();
    return r;
  }
  TNFSeConsultaLoteRpsResponse& Baixar(const std::string& nome = "RET-1.txt") {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    // The download takes the return file's name in Protocolo, not the protocol of the upload.
    // After a successful read the field holds the verification code of an NFS-e instead.
    r.Protocolo = nome;
    C->P().ConsultaLoteRps();
    return r;
  }
  TNFSeCancelaNFSeResponse& CancelarBarueri(const std::string& nfse, int rps = 0) {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    // The note to cancel is looked up among the component's own notes, by NFS-e number or, when
    // rps is not zero, by RPS number; it must therefore have been added before the call.
    r.InfCancelamento.NumeroNFSe = nfse;
    r.InfCancelamento.NumeroRps = rps;
    r.InfCancelamento.CodCancelamento = "02";
    r.InfCancelamento.MotCancelamento = "Dados incorretos";
    C->P().CancelaNFSe();
    return r;
  }
  TNFSeConsultaNFSeResponse& Recebidas(const std::function<void(TInfConsultaNFSe&)>& preencher) {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    // Set after Clear, which would wipe it, and before preencher, so that a caller can still
    // change the kind of query.
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcServicoTomado;
    preencher(r.InfConsultaNFSe);
    C->P().ConsultaNFSe();
    return r;
  }
  std::string ArquivoRetorno(const std::vector<std::string>& linhas) {
    std::string t;
    for (const std::string& l : linhas) t += l + "\r\n";
    return t;
  }
  TScriptedAnswer RespostaDownload(const std::string& arquivo) {
    // The bytes are encoded as given: a file with accents has to be converted to Windows-1252 by
    // the caller first.
    return RespostaBarueri("NFeLoteBaixarArquivo", kOk + "<ArquivoRPSBase64>" + EncodeBase64(arquivo) +
                                                       "</ArquivoRPSBase64>");
  }
};

// Checks the fixed layout of the type 2 record, first for the plain note and then for one change
// at a time. Positions are 1-based and count characters.
TEST_F(ISSBarueriTest, RegistroDoRps) {
  NovaNotaBarueri(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  const std::string l = Registro2(n);
  // The description is the last field: it starts at 971 and has 1000 columns, so the record ends
  // at 971 + 1000 - 1 = 1970.
  ASSERT_EQ(Utf8Length(l), 1970u);
  // Record type (1 column), RPS type (5) and series (4), the texts left-aligned and padded with
  // blanks.
  EXPECT_EQ(Pos(l, 1, 10), "2RPS  A   ");
  EXPECT_EQ(Pos(l, 11, 5), "     ");
  EXPECT_EQ(Pos(l, 16, 10), "0000000123");
  // Eight columns of date, six of time and the situation at column 40: E for a normal RPS, C for a
  // cancelled one.
  EXPECT_EQ(Pos(l, 26, 15), "20240305000000E");  // the time is never sent
  // The 202 columns from 41 to 242 belong to a cancellation: code (2), NFS-e number (7), series
  // (5), date (8) and reason (180). They stay blank for a normal RPS.
  EXPECT_EQ(Pos(l, 41, 202), std::string(202, ' '));
  // Nine columns of activity code, then two flags: column 252 is 1 for a service inside the
  // municipality and 2 outside it, column 253 is 1 in public roads and 2 otherwise.
  EXPECT_EQ(Pos(l, 243, 11), "0107     12");
  EXPECT_EQ(Pos(l, 450, 8), "06454000");  // the postal code's eight digits, its hyphen left out
  // Quantity in six columns. A note without items counts as 1; with items, the first one's
  // quantity is used.
  EXPECT_EQ(Pos(l, 458, 6), "000001");
  EXPECT_EQ(Pos(l, 464, 15), "000000000123450");
  EXPECT_EQ(Pos(l, 479, 5), "     ");
  // Total of the federal retentions in cents, filled with zeros and not blanks when nothing is
  // withheld.
  EXPECT_EQ(Pos(l, 484, 15), std::string(15, '0'));
  // Column 499 is 2 for a taker with a document and 1 for one without. The country takes 500 to
  // 502, column 504 tells a CNPJ (2) from a CPF (1), and the document is right-aligned in 14
  // columns, so a CPF has three blanks before it.
  EXPECT_EQ(Pos(l, 499, 20), "2   22" "98765432000110");
  EXPECT_EQ(Pos(l, 935, 36), std::string(36, ' '));
  EXPECT_EQ(Pos(l, 971, 23), "Desenvolvimento|Suporte");

  // Each case changes one thing and compares as many characters at Posicao as Esperado has.
  // Amounts are rounded to cents, so 0.1 + 0.2 gives 30 and 10.006 gives 1001, and a minus sign
  // takes one of the 15 columns: -10.5 is 0000000000-1050.
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    std::size_t Posicao;
    std::string Esperado;
  } casos[] = {
      {"0,1 + 0,2 em centavos inteiros", [](TNFSe& x) { x.Servico.Valores.ValorServicos = 0.1 + 0.2; }, 464,
       "000000000000030"},
      {"valor negativo mantém o sinal", [](TNFSe& x) { x.Servico.Valores.ValorServicos = -10.5; }, 464,
       "0000000000-1050"},
      {"CEP só com dígitos", [](TNFSe& x) { x.Tomador.Endereco.CEP = "06401000"; }, 775, "06401000"},
      {"CEP vazio: brancos", [](TNFSe& x) { x.Tomador.Endereco.CEP.clear(); }, 775, std::string(8, ' ')},
      {"fração de centavo arredondada", [](TNFSe& x) { x.Servico.Valores.ValorServicos = 10.006; }, 464,
       "000000000001001"},
      {"CPF de 11 dígitos", [](TNFSe& x) { x.Tomador.IdentificacaoTomador.CpfCnpj = "123.456.789-09"; }, 499,
       "2   21   12345678909"},
      {"sem documento: estrangeiro", [](TNFSe& x) { x.Tomador.IdentificacaoTomador.CpfCnpj.clear(); }, 499,
       "1   21" + std::string(14, ' ')},
      {"CNPJ formatado vai pelos dígitos", [](TNFSe& x) { x.Tomador.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10"; },
       499, "2   22" "98765432000110"},
      {"país 1058", [](TNFSe& x) { x.Tomador.Endereco.CodigoPais = 1058; }, 500, "105"},
      {"fora do município, em vias públicas", [](TNFSe& x) {
         // Both flags of columns 252 and 253 turn over, from 12 to 21.
         x.Servico.LocalPrestacao = TLocalPrestacao::lpForaMunicipio;
         x.Servico.PrestadoEmViasPublicas = true;
       },
       252, "21"},
      {"quantidade do primeiro de dois itens", [](TNFSe& x) {
         // The fraction is cut and not rounded, 3.9 to 000003, and the second item adds nothing to
         // the field.
         x.Servico.ItemServico.New()->Quantidade = 3.9;
         x.Servico.ItemServico.New()->Quantidade = 1;
       },
       458, "000003"},
      {"quebras de linha da descrição viram |", [](TNFSe& x) { x.Servico.Discriminacao = "Linha 1\r\nLinha 2\nLinha 3"; },
       971, "Linha 1|Linha 2|Linha 3 "},
      {"quebra de linha num campo não abre registro", [](TNFSe& x) { x.Tomador.RazaoSocial = "Tomador\r\nLtda"; }, 519,
       "Tomador  Ltda "},
      {"descrição de 1001 caracteres", [](TNFSe& x) { x.Servico.Discriminacao = std::string(1000, 'a') + "b"; }, 1970,
       "a"},
      {"acentos contam como um caractere", [](TNFSe& x) { x.Tomador.RazaoSocial = std::string(59, 'a') + "ção"; }, 519,
       std::string(59, 'a') + "ç"},
      {"cancelado", [](TNFSe& x) {
         // From column 40: C, code 02, number 55 in seven columns, series E in five, then the date
         // and the reason. The date in this block is the note's DataEmissao, changed here to 6
         // March, while DataEmissaoRps stays on the 5th.
         x.StatusRps = TStatusRPS::srCancelado;
         x.CodigoCancelamento = "02";
         x.Numero = "55";
         x.SeriePrestacao = "E";
         x.DataEmissao = EncodeDate(2024, 3, 6);
         x.MotivoCancelamento = "Dados incorretos";
       },
       40, "C0255     E    20240306Dados incorretos "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // A copy for each case, so that no change carries over into the next one.
    TNFSe x = n;
    c.Ajustar(x);
    const std::string r = Registro2(x);
    // The length is checked for every case because a field that is not cut or padded to its width
    // would shift all the columns after it.
    EXPECT_EQ(Utf8Length(r), 1970u);
    EXPECT_EQ(Pos(r, c.Posicao, Utf8Length(c.Esperado)), c.Esperado);
  }
}

TEST_F(ISSBarueriTest, Retencoes) {
  NovaNotaBarueri(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  TValores& v = n.Servico.Valores;
  // A retention record needs two things: the flag set to yes and an amount other than zero. Of the
  // three taxes here just IR has both.
  v.RetidoIr = TnfseSimNao::snSim;
  v.ValorIr = 10;
  v.ValorPis = 5;  // not withheld
  v.RetidoCofins = TnfseSimNao::snSim;
  v.ValorCofins = 0;  // withheld, but nothing to withhold
  const std::vector<std::string> linhas = LinhasCRLF(Rps(n));
  ASSERT_EQ(linhas.size(), 2u);
  // Record type 3, tax code 01 and the amount in 15 columns of cents: 1 + 2 + 15 = 18 characters,
  // 10.00 being 1000.
  EXPECT_EQ(linhas[1], "301000000000001000");
  // The RPS record repeats the sum of its retention records, so PIS must be missing from this
  // total too.
  EXPECT_EQ(Pos(linhas[0], 484, 15), "000000000001000");
}

// A federal tax is withheld only when its flag was set to yes: values with flags nobody gave,
// or set to no, give no retention record and no retention total.
TEST_F(ISSBarueriTest, RetidoSoQuandoInformado) {
  // Retencoes holds the type 3 lines expected after the RPS record, in the order of their tax
  // codes: 01 IR, 02 PIS, 03 COFINS, 04 CSLL.
  const struct {
    const char* Nome;
    std::function<void(TValores&)> Ajustar;
    std::vector<std::string> Retencoes;
  } casos[] = {
      {"nenhuma bandeira dada", [](TValores&) {}, {}},
      {"todas dadas como não", [](TValores& v) {
         v.RetidoIr = v.RetidoPis = v.RetidoCofins = v.RetidoCsll = TnfseSimNao::snNao;
       },
       {}},
      {"PIS e CSLL dados como sim", [](TValores& v) {
         v.RetidoPis = TnfseSimNao::snSim;
         v.RetidoCsll = TnfseSimNao::snSim;
       },
       {"302000000000000500", "304000000000000100"}},
      {"dada como sim e depois como não", [](TValores& v) {
         // The last value given decides; an earlier yes leaves no trace.
         v.RetidoIr = TnfseSimNao::snSim;
         v.RetidoIr = TnfseSimNao::snNao;
       },
       {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Without this, Items(0) would still be the note of the previous case, with its flags.
    Notas().Clear();
    NovaNotaBarueri(Notas());
    TNFSe& n = Notas().Items(0)->NFSe();
    TValores& v = n.Servico.Valores;
    // All four taxes get an amount before the case runs, so the flags alone decide what is
    // written.
    v.ValorIr = 10;
    v.ValorPis = 5;
    v.ValorCofins = 3;
    v.ValorCsll = 1;
    c.Ajustar(v);
    TNFSe copia = n;  // a copy keeps what was given
    const std::vector<std::string> linhas = LinhasCRLF(Rps(copia));
    // Stops the test before begin() + 1 below could step past the end of an empty list.
    ASSERT_EQ(linhas.size(), 1 + c.Retencoes.size());
    EXPECT_EQ(std::vector<std::string>(linhas.begin() + 1, linhas.end()), c.Retencoes);
    // 600 is 5.00 of PIS plus 1.00 of CSLL, the one case that withholds anything. A new case with
    // other retentions needs its own total here.
    EXPECT_EQ(Pos(linhas[0], 484, 15), c.Retencoes.empty() ? std::string(15, '0') : "000000000000600");
  }
}

// The header's identification is right-aligned with zeros and, longer than its 11 characters,
// keeps its first 11; the trailer's totals keep a negative sign.
TEST_F(ISSBarueriTest, CabecalhoERodape) {
  const struct {
    const char* Identificacao;
    const char* Cabecalho;
  } casos[] = {
      {"77", "11234567PMB00200000000077"},
      {"12345678901", "11234567PMB00212345678901"},
      {"1234567890123", "11234567PMB00212345678901"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Identificacao);
    // Both functions are static and build their line from their arguments, so they are checked
    // without a note or a request.
    EXPECT_EQ(TNFSeW_ISSBarueri::RegistroCabecalho("1234567", c.Identificacao), c.Cabecalho);
  }
  // Record type 9, the count left-aligned in seven columns and two totals of 15 columns each,
  // services and then retentions: 1 + 7 + 15 + 15 = 38 characters. -20 becomes 0000000000-2000.
  EXPECT_EQ(TNFSeW_ISSBarueri::RegistroRodape(3, -20, 0), "93      " "0000000000-2000" "000000000000000");
}

// Follows a batch from the notes to the bytes of the file: the SOAP envelope, the message inside
// its CDATA, the decoded file with its records, and the totals of the trailer.
TEST_F(ISSBarueriTest, LoteDeDoisRps) {
  NovaNotaBarueri(Notas(), "123");
  NovaNotaBarueri(Notas(), "124");
  TValores& v = Notas().Items(0)->NFSe().Servico.Valores;
  // 18.52 and 37.04 give two retention records of 1852 and 3704 cents, both of the first RPS; the
  // second has none.
  v.RetidoIr = v.RetidoCofins = TnfseSimNao::snSim;
  v.ValorIr = 18.52;
  v.ValorCofins = 37.04;
  Notas().Items(1)->NFSe().Servico.Valores.ValorServicos = 100;
  // Set on the first note, it identifies the whole file: padded to 11 digits in the header and to
  // three in the file name, Rps-077.txt.
  Notas().Items(0)->NFSe().IdentificacaoRemessa = "77";
  // The answer has to be queued before Emitir makes its call.
  Responder({RespostaBarueri("NFeLoteEnviarArquivo", kOk + "<ProtocoloRemessa>PROT-1</ProtocoloRemessa>")});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "PROT-1");

  const auto pedido = Pedido();
  // SOAP 1.2 carries the action as a parameter of Content-Type and not in a SOAPAction header, so
  // this line checks both the version and the operation.
  EXPECT_EQ(pedido.Header("Content-Type").value_or(""),
            "application/soap+xml;action=\"" + kNsBarueri + "/NFeLoteEnviarArquivo\"; charset=utf-8");
  // The inner message is a document of its own with its own namespace, carried as text in CDATA;
  // this is the place MensagemBarueri looks for.
  EXPECT_NE(pedido.Body.find("<nfe:NFeLoteEnviarArquivo><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>"
                             "<![CDATA[<NFeLoteEnviarArquivo xmlns=\"" + kNsBarueri + "\">"),
            std::string::npos)
      << pedido.Body;
  ConferirGolden(pedido, "ISSBarueri_NFeLoteEnviarArquivo.txt", "issbarueri");
  const std::string msg = MensagemBarueri(pedido);
  EXPECT_EQ(TextoDe(msg, "InscricaoMunicipal"), "1234567");
  EXPECT_EQ(TextoDe(msg, "CPFCNPJContrib"), "11222333000181");
  EXPECT_EQ(TextoDe(msg, "NomeArquivoRPS"), "Rps-077.txt");
  EXPECT_EQ(TextoDe(msg, "ApenasValidaArq"), "false");

  const TRemessa remessa = Remessa(msg);
  const std::vector<std::string> linhas = LinhasCRLF(remessa.Texto);
  std::vector<std::size_t> tamanhos;
  for (const std::string& l : linhas) tamanhos.push_back(l.size());
  // Sizes in bytes, equal to the characters because these notes have no accents. The order matters
  // as well: header, first RPS, its two retentions, second RPS, trailer. A retention belongs to
  // the RPS record above it.
  EXPECT_EQ(tamanhos, (std::vector<std::size_t>{25, 1970, 18, 18, 1970, 38}));
  EXPECT_EQ(linhas.front(), "11234567PMB00200000000077");
  EXPECT_EQ(linhas[2], "301000000000001852");
  EXPECT_EQ(linhas[3], "303000000000003704");
  // Six lines, with header and trailer counted; 1234.50 + 100.00 = 1334.50 of services and 18.52 +
  // 37.04 = 55.56 withheld.
  EXPECT_EQ(linhas.back(), "96      000000000133450000000000005556");
  // od shows every record closed by CR LF, and no lone line feed.
  std::size_t crlf = 0;
  // Rows that repeat the one before are folded by od into an asterisk. The long blank stretches
  // are folded that way, but no row with a carriage return is, so the count stays one for each
  // record.
  for (std::size_t p = remessa.Od.find("\\r"); p != std::string::npos; p = remessa.Od.find("\\r", p + 1)) ++crlf;
  EXPECT_EQ(crlf, 6u);
  // With this variable set, to whatever value, the golden file is rewritten from the current
  // output and the comparison below it is then bound to pass. Set it only for an intended change
  // of layout, and look at the difference in the file.
  if (std::getenv("TARVO_REGRAVAR_GOLDEN"))
    tarvo::teste::WriteTestFile(Golden("ISSBarueri_remessa.txt", "issbarueri"), remessa.Texto);
  EXPECT_EQ(remessa.Texto, tarvo::teste::ReadTestFile(Golden("ISSBarueri_remessa.txt", "issbarueri")));
}

// Input the provider turns down by itself. The requests are cleared once at the start and counted
// once at the end, so the zero covers all four operations.
TEST_F(ISSBarueriTest, EntradasRecusadas) {
  // An RPS number of eight digits is refused before sending, with a code from the service's own
  // catalogue, and the correction text names the number so that the user can find the RPS.
  NovaNotaBarueri(Notas(), "12345678");
  Servidor->ClearRequests();
  TNFSeEmiteResponse& r = Emitir();
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "204");
  EXPECT_NE(r.Erros.Items(0)->Correcao.find("12345678"), std::string::npos);

  // The same code answers for a missing protocol here and for a missing file name in the download.
  EXPECT_EQ(Situacao("").Erros.Items(0)->Codigo, "X101");
  EXPECT_EQ(Baixar("").Erros.Items(0)->Codigo, "X101");
  TNFSeCancelaNFSeResponse& c = CancelarBarueri("");
  // Lista writes each error as code, description and correction with bars between them and a line
  // feed at the end; here the correction is empty.
  EXPECT_EQ(Lista(c.Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0);
}

TEST_F(ISSBarueriTest, CodigosDeErro) {
  // The lookup has two steps: the code becomes an index, and the index gives both texts. Codes
  // that are not in the catalogue, not numeric or empty share the index of the unknown entry, so a
  // text always comes back.
  const struct {
    const char* Codigo;
    const char* Descricao;
    const char* Correcao;
  } casos[] = {
      {"201", "Tipo de RPS Inválido", "Informar Tipo Especificado: RPS / RPS-C"},
      {"100", "Tipo de Registro Inválido", "Informar Tipo Especificado: 1"},
      {"200", "Tipo de Registro Inválido", "Informar Tipo Especificado: 2"},
      {"300", "Tipo de Registro Inválido", "Informar Tipo Especificado: 3"},
      {"400", "Tipo de Registro Inválido", "Informar Tipo Especificado: 9"},
      {"500", "Lay-Out do arquivo fora dos padrões", "Os registros válidos esperados no arquivo são tipo: 1,2,3 e 9"},
      {"600", "Lay-Out do arquivo fora dos padrões",
       "Deve haver apenas 1 registro tipo 9 e esse deve ser o último registro do arquivo"},
      {"700", "Quantidade de RPS superior ao padrão", "Enviar um arquivo com no máximo 1000 RPS"},
      {"999", "Desconhecido", "Desconhecido"},
      {"abc", "Desconhecido", "Desconhecido"},
      {"", "Desconhecido", "Desconhecido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    bool ok = true;
    const int i = P::StrToCodigoErro(ok, c.Codigo);
    EXPECT_EQ(P::CodigoErroToDescr(i), c.Descricao);
    EXPECT_EQ(P::CodigoErroToCorrecao(i), c.Correcao);
  }
  // Starts as false to show that a known code sets it to true, and not merely leaves it alone.
  bool ok = false;
  EXPECT_EQ(P::StrToCodigoErro(ok, "100"), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(P::StrToCodigoErro(ok, "901"), 80);
  EXPECT_EQ(P::StrToCodigoErro(ok, "999"), 81);
  EXPECT_EQ(P::StrToCodigoErro(ok, "7"), 81);
  // Holds for the code 7 of the line above: an unknown code gives index 81 and clears the flag, so
  // a caller can tell that the index was a fallback.
  EXPECT_FALSE(ok);
  // One below the first index and one above that of the unknown entry: both are answered with a
  // text and read nothing outside the table.
  EXPECT_EQ(P::CodigoErroToDescr(-1), "Desconhecido");
  EXPECT_EQ(P::CodigoErroToDescr(82), "Desconhecido");

  EXPECT_EQ(B().StrToSituacaoLoteRps(ok, "2"), TSituacaoLoteRps::sLoteProcessadoErro);
  EXPECT_EQ(B().SituacaoLoteRpsToDescr(TSituacaoLoteRps::sLoteProcessadoErro), "Arquivo com Erros");
  // A state the city does not define counts as not processed, with the flag cleared.
  EXPECT_EQ(B().StrToSituacaoLoteRps(ok, "7"), TSituacaoLoteRps::sLoteNaoProcessado);
  EXPECT_FALSE(ok);
  EXPECT_EQ(B().SituacaoLoteRpsToStr(TSituacaoLoteRps::sLoteValidado), "0");
  // States and kinds of taxation that the service has no code for become an empty string, not a
  // default code.
  EXPECT_EQ(B().SituacaoLoteRpsToStr(TSituacaoLoteRps::sLoteProcessadoSucesso), "");
  EXPECT_EQ(B().TipoTributacaoRPSToStr(TTipoTributacaoRPS::ttTribnoMunSuspensa), "4");
  EXPECT_EQ(B().TipoTributacaoRPSToStr(TTipoTributacaoRPS::ttExpServicos), "");
}

TEST_F(ISSBarueriTest, SituacaoDoArquivo) {
  // Builds one status answer; the state is the part that changes between the calls.
  const auto resposta = [](const std::string& situacao) {
    return RespostaBarueri("NFeLoteStatusArquivo",
                           kOk + "<ListaNfeArquivosRPS><DataEnvioArq>2024-03-05T15:42:44.123</DataEnvioArq>"
                                 "<CodigoRemessa>77</CodigoRemessa><NomeArqRetorno>RET-77.txt</NomeArqRetorno>"
                                 "<SituacaoArq>" + situacao + "</SituacaoArq></ListaNfeArquivosRPS>");
  };
  // Answers are served in this order, one for each call of Situacao below; the fourth has the
  // success message but no file entry.
  Responder({resposta("2"), resposta("1"), resposta("9"),
             RespostaBarueri("NFeLoteStatusArquivo", kOk)});
  TNFSeConsultaSituacaoResponse& r = Situacao("PROT-1");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(TextoDe(MensagemBarueri(Pedido()), "ProtocoloRemessa"), "PROT-1");
  EXPECT_EQ(Pedido().Header("Content-Type").value_or("").find("NFeLoteStatusArquivo") != std::string::npos, true);
  // The name of the return file has replaced the protocol that was sent, ready to be passed to the
  // download.
  EXPECT_EQ(r.Protocolo, "RET-77.txt");
  EXPECT_EQ(r.NumeroRps, "77");
  EXPECT_EQ(r.DescSituacao, "Arquivo com Erros");
  // The milliseconds of the answer, .123, are accepted and dropped.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2024-03-05 15:42:44");
  // This call clears and refills the object that r refers to, so what was checked above is gone
  // from here on.
  EXPECT_EQ(Situacao().DescSituacao, "Arquivo Importado");
  EXPECT_EQ(Situacao().DescSituacao, "Aguardando Processamento");
  TNFSeConsultaSituacaoResponse& vazia = Situacao();
  EXPECT_FALSE(vazia.Sucesso);
  // Success without a file entry is treated as an empty answer, not as a state.
  EXPECT_EQ(Lista(vazia.Erros), "X201|WebService retornou um XML vazio.|\n");
}

TEST_F(ISSBarueriTest, RetornoComErros) {
  // The error codes of a line start after column 1970, the full length of an RPS record, so the
  // record is padded from 1628 to 1970 first. Semicolons and blanks both separate codes.
  const std::string linha2 = std::string(RegistroNFSe("0000000123", "", "")).append(1970 - 1628, ' ') + " 201;208 ";
  // One blank past column 1970 is not an error: the line adds nothing to the list below.
  const std::string exata = std::string(1971, ' ').replace(0, 1, "3");
  const std::string arquivo = ArquivoRetorno({kCabecalhoRetorno, linha2, exata,
                                              LinhaRetorno(1970, {{1, "9"}}) + "999 777"});
  Responder({RespostaDownload(arquivo)});
  TNFSeConsultaLoteRpsResponse& r = Baixar("RET-77.txt");
  EXPECT_EQ(TextoDe(MensagemBarueri(Pedido()), "NomeArqRetorno"), "RET-77.txt");
  EXPECT_FALSE(r.Sucesso);
  // The codes come in file order, trailer included. The service sends bare codes, and the texts
  // come from the catalogue; unknown codes keep their own number next to the unknown text.
  EXPECT_EQ(Lista(r.Erros),
            "201|Tipo de RPS Inválido|Informar Tipo Especificado: RPS / RPS-C\n"
            "208|Data Inválida|A data informada deverá estar no formato AAAAMMDD, ou seja, 4 dígitos para ano seguido "
            "de 2 dígitos para o mês seguido de 2 dígitos para o dia.\n"
            "999|Desconhecido|Desconhecido\n"
            "777|Desconhecido|Desconhecido\n");
  // Eleven digits, so it was read from the header's identification and not from the ten-digit RPS
  // number of the type 2 record.
  EXPECT_EQ(r.NumeroRps, "00000000123");
  // A file with errors creates no notes, even though it has a record with an RPS number.
  EXPECT_EQ(Notas().Count(), 0);
}

TEST_F(ISSBarueriTest, RetornoComNotas) {
  NovaNotaBarueri(Notas(), "123");
  NovaNotaBarueri(Notas(), "124");
  // The second note's XML comes from the link; the first's link answers nothing.
  const std::string xmlLink =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><ConsultarNfeServPrestadoResposta><ListaNfeServPrestado>"
      "<CompNfeServPrestado><NfeServPrestado><InfNfeServPrestado><NumeroNfe>556</NumeroNfe>"
      "<CodigoVerificacao>XYZ/9+1</CodigoVerificacao><DataEmissao>2024-03-05T14:35:21</DataEmissao>"
      "</InfNfeServPrestado></NfeServPrestado></CompNfeServPrestado></ListaNfeServPrestado>"
      "</ConsultarNfeServPrestadoResposta>";
  // Type 3 in the return file is an item, not a retention: quantity in 2 to 7, description from 8,
  // activity code from 68, unit value in cents from 77 and rate in hundredths from 92, so 0500 is
  // 5 percent.
  const std::string item = LinhaRetorno(95, {{1, "3"}, {2, "     2"}, {8, "Suporte técnico"}, {68, "0107"},
                                             {77, "000000000001500"}, {92, "0500"}});
  // The type 4 line belongs to the item above it: tax code 02 and 250 cents, 2.50 of PIS. The
  // first record has a blank time, the second 14:35:20.
  const std::string arquivo =
      ArquivoRetorno({kCabecalhoRetorno, RegistroNFSe("0000000123", "555", "ABC 123", "      "), item,
                      "402000000000000250", RegistroNFSe("0000000124", "556", "XYZ/9+1"), "9"});
  // Converted after it is built: é is then one byte and the columns behind it stay in place. The
  // answers follow the order of the calls: the file, then one link request for each NFS-e, the
  // first of them empty.
  Responder({RespostaDownload(Utf8ToWin1252(arquivo)), tarvo::teste::TScriptedAnswer::Text("", "text/html"),
             tarvo::teste::TScriptedAnswer::Text(xmlLink, "text/xml")});
  TNFSeConsultaLoteRpsResponse& r = Baixar();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Situacao, "1");
  EXPECT_EQ(r.DescSituacao, "Arquivo Importado");
  // With several NFS-e in the file the response keeps the data of the first one, link included;
  // the others are found in their notes.
  EXPECT_EQ(r.Protocolo, "ABC 123");
  EXPECT_EQ(r.NumeroNota, "555");
  EXPECT_EQ(r.SerieNota, "E");
  EXPECT_EQ(r.SerieRps, "A");
  // A blank time is read as midnight and does not fail the record.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2024-03-05 00:00:00");
  ASSERT_EQ(Servidor->RequestCount(), 3);
  const auto get = Servidor->Request(1);
  EXPECT_EQ(get.Method, "GET");
  // The link is built from the verification code and the taker's document. The code is
  // percent-encoded: a blank becomes %20, and in the next request the slash becomes %2F and the
  // plus sign %2B, which would otherwise change the meaning of the address.
  EXPECT_EQ(get.Path, "/nfe/xmlNFe.ashx?codigoautenticidade=ABC%20123&numdoc=98765432000110");
  EXPECT_EQ(Servidor->Request(2).Path, "/nfe/xmlNFe.ashx?codigoautenticidade=XYZ%2F9%2B1&numdoc=98765432000110");
  EXPECT_EQ(r.Link, Servidor->URL(get.Path));

  // Every NFS-e of the file reaches its note.
  ASSERT_EQ(Notas().Count(), 2);
  // The link for this note answered nothing, so all its values come from the file's records.
  const TNFSe& a = Notas().Items(0)->NFSe();
  EXPECT_EQ(a.Numero, "555");
  EXPECT_EQ(a.CodigoVerificacao, "ABC 123");
  EXPECT_EQ(a.Servico.Discriminacao, "Desenvolvimento\r\nSuporte");
  ASSERT_EQ(a.Servico.ItemServico.Count(), 1);
  const TItemServicoCollectionItem& i = *a.Servico.ItemServico.Items(0);
  EXPECT_EQ(i.Descricao, "Suporte técnico");
  EXPECT_DOUBLE_EQ(i.Quantidade, 2);
  EXPECT_DOUBLE_EQ(i.ValorUnitario, 15);
  // Quantity times unit value, 2 x 15.00; the file's item line has no total of its own here.
  EXPECT_DOUBLE_EQ(i.ValorTotal, 30);
  EXPECT_DOUBLE_EQ(i.ValorPIS, 2.5);
  // The value of the type 4 line goes both to its item and to the note's total for the tax.
  EXPECT_DOUBLE_EQ(a.Servico.Valores.ValorPis, 2.5);
  EXPECT_DOUBLE_EQ(a.Servico.Valores.Aliquota, 5);
  EXPECT_EQ(a.Servico.CodigoTributacaoMunicipio, "0107");
  EXPECT_TRUE(a.Servico.CodigoMunicipio.empty());
  EXPECT_TRUE(Notas().Items(0)->Confirmada());
  const TNFSe& b = Notas().Items(1)->NFSe();
  EXPECT_EQ(b.Numero, "556");
  // One second later than the 14:35:20 of the file, so the XML of the link was read over the
  // record.
  EXPECT_EQ(FormatDateTime("hh:nn:ss", b.DataEmissao), "14:35:21");
  EXPECT_TRUE(Notas().Items(1)->Confirmada());
}

TEST_F(ISSBarueriTest, RetornosInvalidos) {
  const struct {
    const char* Nome;
    std::string Conteudo;
    const char* Trecho;
  } casos[] = {
      {"não é Base64", kOk + "<ArquivoRPSBase64>@@não@@</ArquivoRPSBase64>", "não está em Base64"},
      {"sem arquivo", kOk, "WebService retornou um XML vazio."},
      {"linha curta", kOk + "<ArquivoRPSBase64>" + EncodeBase64(kCabecalhoRetorno + "\r\n2   123\r\n") +
                          "</ArquivoRPSBase64>",
       "Linha 2 do arquivo de retorno (registro tipo 2) menor que o leiaute"},
      {"valor antes do item",
       kOk + "<ArquivoRPSBase64>" +
           EncodeBase64(kCabecalhoRetorno + "\r\n" + RegistroNFSe("0000000001", "1", "A") + "\r\n402000000000000250\r\n") +
           "</ArquivoRPSBase64>",
       "Linha 3 do arquivo de retorno: registro de valores (tipo 4) antes de qualquer item"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Each case starts without notes, so nothing read for the one before can affect it.
    C->NotasFiscais().Clear();
    Responder({RespostaBarueri("NFeLoteBaixarArquivo", c.Conteudo)});
    TNFSeConsultaLoteRpsResponse& r = Baixar();
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
    // Exactly one error for each bad file: reading stops at the first problem, and the message
    // names the line to look at.
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(c.Trecho), std::string::npos) << r.Erros.Items(0)->Descricao;
  }
  // A page instead of an answer is one error.
  Responder({tarvo::teste::TScriptedAnswer::Text("<html><body><h1>Serviço indisponível</h1></body></html>",
                                                 "text/html", 503)});
  TNFSeConsultaLoteRpsResponse& r = Baixar();
  EXPECT_FALSE(r.Sucesso);
  EXPECT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
}

TEST_F(ISSBarueriTest, Cancelamento) {
  NovaNotaBarueri(Notas(), "123");
  NovaNotaBarueri(Notas(), "124");
  // The second note gets a number and a date of its own, which shows in the file that it was the
  // one chosen and not the first.
  Notas().Items(1)->NFSe().Numero = "55";
  Notas().Items(1)->NFSe().DataEmissao = EncodeDate(2024, 3, 6);
  // A request that names no note of the component cancels none.
  Servidor->ClearRequests();
  TNFSeCancelaNFSeResponse& nenhuma = CancelarBarueri("99");
  EXPECT_EQ(Lista(nenhuma.Erros), "X210|Nfse do Cancelamento não encontrada.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0);
  // A failed lookup must leave the notes untouched; a status changed here would go out as a
  // cancellation in the next file.
  EXPECT_EQ(Notas().Items(0)->NFSe().StatusRps, TStatusRPS::srNormal);

  Responder({RespostaBarueri("NFeLoteEnviarArquivo", kOk + "<ProtocoloRemessa>PROT-C</ProtocoloRemessa>")});
  TNFSeCancelaNFSeResponse& r = CancelarBarueri("55");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "PROT-C");
  const std::string msg = MensagemBarueri(Pedido());
  // A cancellation is an upload like the others and uses the same operation, told apart by its
  // file name and by the C of its record.
  EXPECT_EQ(TextoDe(msg, "NomeArquivoRPS"), "Rps-Canc-55.txt");
  const std::vector<std::string> linhas = LinhasCRLF(Remessa(msg).Texto);
  // Header, the one cancelled RPS and trailer: the other note of the component is not sent along.
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[0].size(), 25u);
  EXPECT_EQ(Pos(linhas[1], 16, 10), "0000000124");
  // The note has no series, so the five columns after the number stay blank and the date still
  // starts at column 55.
  EXPECT_EQ(Pos(linhas[1], 40, 39), "C0255          20240306Dados incorretos");
  EXPECT_EQ(linhas[2], "93      000000000123450000000000000000");

  Responder({RespostaBarueri("NFeLoteEnviarArquivo", kOk + "<ProtocoloRemessa>PROT-D</ProtocoloRemessa>")});
  // No note has the NFS-e number 1, so the RPS number 123 finds it, and it also names the file.
  EXPECT_TRUE(CancelarBarueri("1", 123).Sucesso);
  EXPECT_EQ(TextoDe(MensagemBarueri(Pedido()), "NomeArquivoRPS"), "Rps-Canc-123.txt");
}

TEST_F(ISSBarueriTest, NotasRecebidas) {
  NovaNotaBarueri(Notas(), "123");
  // A function called on the spot with the number 900. The element Cnpj is there but empty, so the
  // reader has to go on to Cpf, and the empty cancellation date must not make the note a cancelled
  // one.
  const std::string comp = [](const std::string& numero) {
    return "<CompNfe><Nfe><InfNFe><NumeroNfe>" + numero + "</NumeroNfe><CodigoVerificacao>K" + numero +
           "</CodigoVerificacao><DataEmissao>2024-03-01T10:00:00</DataEmissao><DeclaracaoPrestacaoServico>"
           "<InfDeclaracaoPrestacaoServico><TomadorServico><RazaoSocial>Nós</RazaoSocial><IdentificacaoTomador>"
           "<CpfCnpj><Cnpj></Cnpj><Cpf>12345678909</Cpf></CpfCnpj></IdentificacaoTomador></TomadorServico>"
           "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico><CancelamentoNFe><DataCancelamento>"
           "</DataCancelamento></CancelamentoNFe></InfNFe></Nfe></CompNfe>";
  }("900");
  Responder({RespostaBarueri("ConsultaNFeRecebidaPeriodo", kOk + "<ListaNfe>" + comp + "</ListaNfe>"),
             RespostaBarueri("ConsultaNFeRecebidaPeriodo", kOk + "<ListaNfe></ListaNfe>")});
  TNFSeConsultaNFSeResponse& r = Recebidas([](TInfConsultaNFSe&) {});
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  // Without filters the message has just the page, which starts at 1; filters that were not given
  // leave no empty elements.
  EXPECT_EQ(MensagemBarueri(Pedido()), "<NFeRecebidaPeriodo xmlns=\"" + kNsBarueri + "\"><Pagina>1</Pagina></NFeRecebidaPeriodo>");
  EXPECT_NE(Pedido().Header("Content-Type").value_or("").find("/ConsultaNFeRecebidaPeriodo"), std::string::npos);
  // The caller's note stays; the received one is added.
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().IdentificacaoRps.Numero, "123");
  const TNFSe& n = Notas().Items(1)->NFSe();
  EXPECT_EQ(n.Numero, "900");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  EXPECT_FALSE(n.NfseCancelamento.Sucesso);

  // Refills the object that r refers to. The filters are written before the page: the taker's
  // document, then the two dates without a time.
  TNFSeConsultaNFSeResponse& vazia = Recebidas([](TInfConsultaNFSe& i) {
    i.CNPJTomador = "11222333000181";
    i.DataInicial = EncodeDate(2024, 3, 1);
    i.DataFinal = EncodeDate(2024, 3, 31);
  });
  EXPECT_EQ(Lista(vazia.Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
  EXPECT_EQ(MensagemBarueri(Pedido()),
            "<NFeRecebidaPeriodo xmlns=\"" + kNsBarueri + "\"><CPFCNPJTomador>11222333000181</CPFCNPJTomador>"
            "<DataInicial>2024-03-01</DataInicial><DataFinal>2024-03-31</DataFinal><Pagina>1</Pagina>"
            "</NFeRecebidaPeriodo>");
}

TEST_F(ISSBarueriTest, Leitor) {
  TNFSe n;
  TtpXML tipo;
  std::string tratado;
  // The unit value in columns 77 to 91 is left blank, so the item's total has to come from the
  // type 4 line.
  const std::string item = LinhaRetorno(95, {{1, "3"}, {2, "     1"}, {8, "Serviço"}, {68, "0107"}, {92, "0200"}});
  // An empty line between the header and the first record is skipped.
  const std::string texto = ArquivoRetorno({kCabecalhoRetorno, "", RegistroNFSe("0000000124", "7", "K", "083000"), item,
                                            "4VN000000000001000"});
  ASSERT_TRUE(C->P().LerXML(texto, n, tipo, tratado));
  // The kind of document is told by the reader from the content: this file is an NFS-e, while the
  // RPS file of a later test starts with the same kind of header and is an RPS.
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "1234567");
  // The zeros on the left are kept when a return file is read; the RPS file gives the bare number.
  EXPECT_EQ(n.IdentificacaoRps.Numero, "0000000124");  // the record, read after the header
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2024-03-05 08:30:00");
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->ValorTotal, 10);  // a "VN" value

  // The namespace is one the provider does not know, and the answer must be read all the same. The
  // blanks around the RPS number are there to be trimmed.
  const std::string xml =
      "<ConsultarNfeServPrestadoResposta xmlns=\"http://x\"><ListaNfeServPrestado><CompNfeServPrestado>"
      "<NfeServPrestado><InfNfeServPrestado><NumeroNfe>9</NumeroNfe><SerieNfe>E</SerieNfe>"
      "<PrestadorServico><RazaoSocial>Prestadora</RazaoSocial><IdentificacaoPrestador><CpfCnpj><Cnpj>11222333000181"
      "</Cnpj></CpfCnpj><InscricaoMunicipal>1234567</InscricaoMunicipal></IdentificacaoPrestador></PrestadorServico>"
      "<DeclaracaoServicoPrestado><InfDeclaracaoServicoPrestado><Competencia>2024-03-01T00:00:00</Competencia>"
      "<Rps><IdentificacaoRps><Numero> 124 </Numero><Serie>A</Serie></IdentificacaoRps>"
      "<DataEmissao>2024-03-05T00:00:00</DataEmissao></Rps><ServicoPrestado><CodigoServico>0107</CodigoServico>"
      "<Discriminacao>Um|Dois</Discriminacao><ValoresServicoPrestado><ValorServicos>1234.50</ValorServicos>"
      "<ValorPis>2.50</ValorPis></ValoresServicoPrestado></ServicoPrestado></InfDeclaracaoServicoPrestado>"
      "</DeclaracaoServicoPrestado><ValoresNfe><BaseCalculo>1234.50</BaseCalculo><ValorIss>24.69</ValorIss>"
      "</ValoresNfe><CancelamentoNFe><DataCancelamento>2024-03-07T10:00:00</DataCancelamento>"
      "<MotivoCancelamento>Erro</MotivoCancelamento></CancelamentoNFe></InfNfeServPrestado></NfeServPrestado>"
      "</CompNfeServPrestado></ListaNfeServPrestado></ConsultarNfeServPrestadoResposta>";
  // Reads into the note already filled from the text file; the fields checked below must be
  // replaced by those of the XML.
  ASSERT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
  EXPECT_EQ(n.Numero, "9");
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "124");
  EXPECT_EQ(n.Servico.CodigoTributacaoMunicipio, "0107");
  EXPECT_EQ(n.Servico.Discriminacao, "Um\r\nDois");
  // ValorPis is the one federal tax in the document, so the sum of the retentions is its 2.50.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 2.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorTotalNotaFiscal, 1234.5);
  // The cancellation date is filled in here, and that makes the note a cancelled one; in the
  // received note above it was empty.
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.MotivoCancelamento, "Erro");

  // The city's own text, "XML" in capitals, for a text that is missing.
  try {
    C->P().LerXML("", n, tipo, tratado);
    // Reached only if no exception was thrown; without it the test would pass when the empty text
    // is accepted.
    ADD_FAILURE() << "an empty text was read";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "Arquivo XML não carregado.");
  }
}

// The RPS file the program sends, read back: the RPS of its record (not the file's
// identification in the header), with the withholdings of its retention records, as an RPS.
TEST_F(ISSBarueriTest, ArquivoDeRpsLidoComoRps) {
  NovaNotaBarueri(Notas(), "123");
  TNFSe& emitida = Notas().Items(0)->NFSe();
  emitida.Servico.Valores.RetidoIr = TnfseSimNao::snSim;
  emitida.Servico.Valores.ValorIr = 18.52;
  // Differs from the RPS number, so that a reader taking the number from the header would give 77
  // and not 123.
  emitida.IdentificacaoRemessa = "77";
  Responder({RespostaBarueri("NFeLoteEnviarArquivo", kOk + "<ProtocoloRemessa>PROT-1</ProtocoloRemessa>")});
  ASSERT_TRUE(Emitir().Sucesso);
  // The file goes through the whole upload and an outside decoder before it is read back, so
  // writer and reader are checked against each other.
  const std::string arquivo = Remessa(MensagemBarueri(Pedido())).Texto;

  TNFSe n;
  TtpXML tipo{};
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(arquivo, n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "1234567");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "123");
  EXPECT_EQ(n.IdentificacaoRps.Serie, emitida.IdentificacaoRps.Serie);
  // Compared without punctuation, as the file carries the bare document.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, OnlyAlphaNum(emitida.Tomador.IdentificacaoTomador.CpfCnpj));
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, emitida.Servico.Valores.ValorServicos);
  // The RPS record has just the total withheld; the amount of each tax and its flag are rebuilt
  // from the type 3 records.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIr, 18.52);
  EXPECT_EQ(TnfseSimNao(n.Servico.Valores.RetidoIr), TnfseSimNao::snSim);
  // A tax without a retention record is not withheld, whatever a new note would say.
  EXPECT_FALSE(n.Servico.Valores.RetidoPis.Informado());

  // An RPS record cut before its description is named with its line.
  const std::vector<std::string> linhas = LinhasCRLF(arquivo);
  try {
    C->P().LerXML(linhas[0] + "\r\n" + linhas[1].substr(0, 900) + "\r\n", n, tipo, tratado);
    ADD_FAILURE() << "a short RPS record was read";
  } catch (const EZUReNFSeException& e) {
    EXPECT_NE(std::string(e.what()).find("Linha 2 do arquivo de RPS (registro tipo 2)"), std::string::npos) << e.what();
  }
}

TEST(ProvedoresBarueri, ACidadeChegaAoSeuProvedor) {
  // The city's row reaches the class with its addresses; the table gives it no namespace, so
  // nothing is built or sent.
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  // The creator and the registered city data both have to be in place before SetProvider, which
  // picks the class from the municipality code alone.
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->Configuracoes().Geral().SetCodigoMunicipio(kBarueri);
  c->SetProvider();
  // Checked before the provider is used, since the calls below go through this pointer.
  ASSERT_NE(dynamic_cast<TZUReNFSeProviderISSBarueri*>(c->Provider()), nullptr);
  NovaNotaBarueri(c->NotasFiscais());
  auto& r = c->WebService().Emite;
  r.Clear();
  r.NumeroLote = "1";
  c->Provider()->Emite();
  ASSERT_EQ(r.Erros.Count(), 1);
  // The missing namespace is reported as an error in the response and not thrown, and it is the
  // only one: the check comes before the RPS are built.
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("Não informado o NameSpace"), std::string::npos)
      << r.Erros.Items(0)->Descricao;
  // The upload address comes from the city's data and can be read without a namespace; nothing is
  // sent to it here.
  EXPECT_EQ(c->Provider()->GetWebServiceURL(TMetodo::tmRecepcionar),
            "https://testeeiss.barueri.sp.gov.br/nfeservice/wsrps.asmx");
  DefinirCriadorDeProvedores(anterior);
}

}  // namespace
}  // namespace tarvo::nfse::teste
