// The ABRASF 2.x family's sendings and the answers that bring NFS-e back into the note list:
// the batches (their checks, their text, the schema, the signature of each RPS), the unit
// sending, the lot, RPS and range consultations and the substitution.

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TTempFolder;

// The tests compare sent text as plain strings, so this must match, byte for byte, the namespace
// the provider writes. It also goes into the root of the answers built here and onto each RPS cut
// out of a batch.
const std::string kNsAbrasf = "http://www.abrasf.org.br/nfse.xsd";

// Counts occurrences that do not overlap, as the search resumes after the whole match: "aa" in
// "aaaa" gives 2. The searched text must not be empty, or the position would never advance and the
// loop would not end.
std::size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + trecho.size())) ++n;
  return n;
}

// A returned NFS-e: its number and, when given, the RPS it was issued from; Extra follows Nfse
// inside CompNfse (a cancellation, a substitution).
std::string CompNfseAbrasf2(const std::string& numero, const std::string& rps, const std::string& extra = "") {
  // An empty rps leaves out the whole Rps block, which is how the tests get an NFS-e that names no
  // RPS. Series U and type 1 are fixed, so a consultation by RPS has to ask for U to match.
  const std::string idRps =
      rps.empty() ? ""
                  : "<Rps><IdentificacaoRps><Numero>" + rps +
                        "</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps>"
                        "<DataEmissao>2026-01-02</DataEmissao><Status>1</Status></Rps>";
  // The Id and the verification code derive from the number: "501" gives N501 and CV501. That lets
  // a test tell which NFS-e of an answer a field was taken from.
  return "<CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"N" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><DataEmissao>2026-01-02T10:20:30-03:00</DataEmissao><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico>" +
         idRps +
         "<Competencia>2026-01-02</Competencia><Servico><Valores><ValorServicos>100.00</ValorServicos></Valores>"
         "<ItemListaServico>01.01</ItemListaServico><Discriminacao>Servico</Discriminacao>"
         "<CodigoMunicipio>3550308</CodigoMunicipio></Servico><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj>"
         "</CpfCnpj></Prestador></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse>" +
         extra + "</CompNfse>";
}

// Base of the sending tests and, through inheritance, of the consultation and substitution ones.
// Tests with a table of cases call SetUp again inside the loop, because each case counts on an
// empty note list and default settings; without it the notes of one case would be counted in the
// next.
class EnvioAbrasf2 : public TesteAbrasf2 {
protected:
  // Notes of the list with these RPS numbers.
  void AdicionarNotas(std::initializer_list<const char*> numeros) {
    for (const char* n : numeros) {
      // The minimal note is assigned whole and only then gets its RPS number; in the other order
      // the assignment would overwrite the number.
      TNotaFiscal* nota = Notas().New();
      nota->NFSe() = NotaMinimaAbrasf2();
      nota->NFSe().IdentificacaoRps.Numero = n;
    }
  }
  // Runs one sending against a single prepared answer. The response object holds the inputs as
  // well as the results, so it is cleared before the lot and mode are set. The reference returned
  // is to the component's own object: the next call reuses it, so check it before sending again.
  // Requests are cleared first so that RequestCount covers this sending alone.
  TNFSeEmiteResponse& Emitir(TmodoEnvio modo, const std::string& resposta, const std::string& lote = "15") {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaAbrasf2("RecepcionarLoteRps", resposta)});
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = lote;
    r.ModoEnvio = modo;
    P().Emite();
    return r;
  }
  // The body is written without prefixes and takes the default namespace declared on the root, so
  // callers pass bare elements.
  static std::string Retorno(const std::string& raiz, const std::string& corpo) {
    return "<" + raiz + " xmlns=\"" + kNsAbrasf + "\">" + corpo + "</" + raiz + ">";
  }
};

// Batches at and beyond the limits, with the full list of errors each must give. With no notes two
// errors come together, X002 for the empty list and X005 because 0 is below the minimum of 1. The
// unit mode ignores the minimum: one note with a minimum of 2 is still sent.
TEST_F(EnvioAbrasf2, ChecagensDoLote) {
  const struct {
    const char* Nome;
    int Notas;
    const char* Lote;
    TmodoEnvio Modo;
    int Minimo;
    std::vector<std::string> Erros;  // code: text
  } casos[] = {
      {"51 RPS", 51, "15", TmodoEnvio::meLoteAssincrono, 1,
       {"X003: Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51"}},
      {"sem lote e sem notas", 0, "", TmodoEnvio::meLoteSincrono, 1,
       {"X111: Número do Lote não informado.", "X002: Nenhum RPS adicionado ao componente.",
        "X005: Conjunto de RPS transmitidos (mínimo de 1 RPS). Quantidade atual: 0"}},
      {"abaixo do mínimo", 1, "15", TmodoEnvio::meLoteSincrono, 2,
       {"X005: Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1"}},
      {"unitário não tem mínimo", 1, "15", TmodoEnvio::meUnitario, 2, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    // The pointer from the temporary string stays valid until the end of the full expression,
    // which covers the whole call; AdicionarNotas must therefore not keep it, and it does not.
    for (int i = 1; i <= caso.Notas; ++i) AdicionarNotas({std::to_string(i).c_str()});
    // Set after SetUp, which prepares the provider again for each case.
    P().ConfigGeral().NumMinRpsEnviar = caso.Minimo;
    // The same answer is prepared for every case, but only the unit sending gets as far as reading
    // it; the others stop at their checks.
    TNFSeEmiteResponse& r = Emitir(caso.Modo, Retorno("GerarNfseResposta", "<ListaNfse>" + CompNfseAbrasf2("9", "1") + "</ListaNfse>"),
                                   caso.Lote);
    std::vector<std::string> erros;
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i)->Codigo + ": " + r.Erros.Items(i)->Descricao);
    // The whole list is compared, so a missing, extra or reordered error fails too.
    EXPECT_EQ(erros, caso.Erros);
    // A batch that fails its checks must not reach the server at all; an accepted one makes
    // exactly one request.
    EXPECT_EQ(Servidor->RequestCount(), caso.Erros.empty() ? 1u : 0u);
  }
}

// The synchronous batch: one default declaration, LoteRps with Id then versao, the issuer in
// Prestador, each RPS a bare Rps signed on its own; it passes the schema and each signature
// verifies inside the batch.
TEST_F(EnvioAbrasf2, LoteSincronoAssinadoSegundoOSchemaFuso) {
  AdicionarNotas({"1", "2"});
  TNFSeEmiteResponse& r =
      Emitir(TmodoEnvio::meLoteSincrono,
             Retorno("EnviarLoteRpsSincronoResposta",
                     "<NumeroLote>15</NumeroLote>"
                     "<DataRecebimento>2026-01-02T10:00:00</DataRecebimento><Protocolo>P9"
                     "</Protocolo><ListaNfse>" +
                         CompNfseAbrasf2("501", "1") + CompNfseAbrasf2("502", "2") + "</ListaNfse>"));
  // The message after << is evaluated only when the assertion fails, so Items(0) is not touched on
  // an empty error list.
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  const std::string& envio = r.ArquivoEnvio;
  // The Ids are built from the data: Lote_15 from lot 15, Dec_1U from RPS number 1 and series U.
  // The comparison stops inside the first RPS, before the content that varies.
  EXPECT_TRUE(envio.starts_with("<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsAbrasf +
                                "\"><LoteRps Id=\"Lote_15\" versao=\"2.04\"><NumeroLote>15</NumeroLote><Prestador>"
                                "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
                                "</InscricaoMunicipal></Prestador><QuantidadeRps>2</QuantidadeRps><ListaRps><Rps>"
                                "<InfDeclaracaoPrestacaoServico Id=\"Dec_1U\">"))
      << envio;
  EXPECT_TRUE(envio.ends_with("</Rps></ListaRps></LoteRps></EnviarLoteRpsSincronoEnvio>"));
  // Holds for the whole text, signatures included: base64 values must not be wrapped into lines
  // either.
  EXPECT_EQ(envio.find('\n'), std::string::npos);
  // ErrosDeSchema gives the validation errors as text, so an empty string means the message is
  // valid.
  EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasf204()), "");
  EXPECT_NE(Servidor->Request(0).Body.find("RecepcionarLoteRpsSincronoRequest"), std::string::npos);
  // Each RPS out of the batch, with the namespace it inherits there.
  std::size_t de = 0;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The search starts where the previous RPS ended, so the second turn finds the second RPS of
    // the list and not some Rps element nested in the first.
    de = envio.find("<Rps>", de);
    ASSERT_NE(de, std::string::npos);
    // 18 is the length of "</Signature></Rps>" (12 + 6), so ate falls just past the closing tag of
    // this RPS.
    const std::size_t ate = envio.find("</Signature></Rps>", de) + 18;
    TTempFolder t;
    // The 5 characters of "<Rps>" are dropped and replaced by a tag that declares the namespace.
    // In the batch the RPS inherits it from the root, and canonicalization writes it into the
    // signed element; without it here the digest would differ and a good signature would fail.
    const std::string arq =
        t.Write("rps.xml", "<Rps xmlns=\"" + kNsAbrasf + "\">" + envio.substr(de + 5, ate - de - 5));
    std::string saida;
    // xmlsec1 has no DTD to tell it which attribute is an ID, so --id-attr names it; otherwise the
    // signature's reference to the declaration could not be resolved. --insecure leaves out the
    // validation of the certificate, while digest and signature are still checked. Exit code 0
    // means verified, and the tool's output is shown on failure.
    EXPECT_EQ(tarvo::teste::ExecutarComando(
                  "xmlsec1 --verify --insecure --id-attr:Id InfDeclaracaoPrestacaoServico '" + arq + "'", &saida),
              0)
        << saida;
    de = ate;
  }
  // The answer: receipt, and each NFS-e into the note of its RPS.
  EXPECT_EQ(r.Protocolo, "P9");
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(1)->NumeroNota, "502");
  EXPECT_EQ(r.Resumos.Items(1)->NumeroRps, "2");
  // With several NFS-e in the answer the fields of the response itself keep the last one, here
  // 502; the summaries hold one entry for each.
  EXPECT_EQ(r.NumeroNota, "502");
  EXPECT_EQ(r.CodigoVerificacao, "CV502");
  // The date is the issue date of the last NFS-e, not the 10:00:00 of the receipt, and keeps the
  // clock time as written beside its -03:00 offset.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2026-01-02 10:20:30");
  // Still two notes: the returned NFS-e are merged into the notes sent, not added beside them.
  ASSERT_EQ(Notas().Count(), 2);
  TNotaFiscal* n2 = Notas().FindByRps("2");
  ASSERT_NE(n2, nullptr);
  EXPECT_EQ(n2->NFSe().Numero, "502");
  EXPECT_TRUE(n2->Confirmada());
  // The summary and the note must point to the same file, the one that holds the returned NFS-e.
  EXPECT_EQ(r.Resumos.Items(1)->NomeArq, n2->NomeArq());
  EXPECT_EQ(tarvo::teste::ReadTestFile(n2->NomeArq()).find("<Numero>502</Numero>") != std::string::npos, true);
  // The RPS files as signed.
  EXPECT_NE(tarvo::teste::ReadTestFile(n2->NomeArqRps()).find("<SignatureValue>"), std::string::npos);
}

TEST_F(EnvioAbrasf2, PrefixoDaMensagemNoLote) {
  // Must be set before Emitir, since the prefix goes into the message as it is built.
  P().ConfigMsgDados().Prefixo = "nfse";
  AdicionarNotas({"1"});
  TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteAssincrono, Retorno("EnviarLoteRpsResposta", "<Protocolo>P</Protocolo>"));
  // Only the root and LoteRps take the prefix, and the namespace is declared as xmlns:nfse instead
  // of as the default. NumeroLote, Prestador and the RPS list stay bare.
  EXPECT_TRUE(r.ArquivoEnvio.starts_with("<nfse:EnviarLoteRpsEnvio xmlns:nfse=\"" + kNsAbrasf +
                                         "\"><nfse:LoteRps Id=\"Lote_15\" versao=\"2.04\"><NumeroLote>15</NumeroLote>"
                                         "<Prestador><CpfCnpj><Cnpj>"))
      << r.ArquivoEnvio;
  EXPECT_NE(r.ArquivoEnvio.find("<QuantidadeRps>1</QuantidadeRps><ListaRps><Rps>"), std::string::npos);
  EXPECT_TRUE(r.ArquivoEnvio.ends_with("</ListaRps></nfse:LoteRps></nfse:EnviarLoteRpsEnvio>"));
}

TEST_F(EnvioAbrasf2, RespostasDoEnvio) {
  // Shared by two cases on purpose: a receipt without a list is a success for the asynchronous
  // batch, which gets its NFS-e later, but X202 for the synchronous one, which must bring them at
  // once.
  const std::string recibo = "<NumeroLote>15</NumeroLote><DataRecebimento>2026-01-02T10:00:00</DataRecebimento>"
                             "<Protocolo>PROT1</Protocolo>";
  // The codes separate the ways an answer can fall short: X201 for an empty one, X803 for XML that
  // does not parse (here ListaNfse is never closed), X202 for a missing list, X203 for a list with
  // no usable NFS-e. An error sent by the municipality keeps its own code, such as E10.
  const struct {
    const char* Nome;
    TmodoEnvio Modo;
    std::string Resposta;
    const char* Erro;  // empty: success
    int Resumos;
  } casos[] = {
      {"assíncrono só com recibo", TmodoEnvio::meLoteAssincrono, Retorno("EnviarLoteRpsResposta", recibo), "", 0},
      {"síncrono sem lista", TmodoEnvio::meLoteSincrono, Retorno("EnviarLoteRpsSincronoResposta", recibo), "X202", 0},
      {"lista vazia", TmodoEnvio::meLoteSincrono, Retorno("R", "<ListaNfse/>"), "X203", 0},
      {"unitário", TmodoEnvio::meUnitario, Retorno("GerarNfseResposta", "<ListaNfse>" + CompNfseAbrasf2("77", "1") + "</ListaNfse>"),
       "", 1},
      {"nfse sem InfNfse", TmodoEnvio::meUnitario, Retorno("R", "<ListaNfse><CompNfse><Nfse/></CompNfse></ListaNfse>"),
       "X203", 0},
      {"vazia", TmodoEnvio::meLoteSincrono, "", "X201", 0},
      {"malformada", TmodoEnvio::meLoteSincrono, "<R><ListaNfse>", "X803", 0},
      {"erro do município", TmodoEnvio::meLoteSincrono,
       Retorno("R", "<ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo><Mensagem>RPS já informado"
                    "</Mensagem></MensagemRetorno></ListaMensagemRetorno>"),
       "E10", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNotas({"1"});
    TNFSeEmiteResponse& r = Emitir(caso.Modo, caso.Resposta);
    // Tests the first character: an empty string is the mark of an expected success.
    if (*caso.Erro) {
      // At least one error is asked for, and only the first has its code checked, so further
      // errors after it do not fail the case.
      ASSERT_GE(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      EXPECT_FALSE(r.Sucesso);
    } else {
      EXPECT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
      EXPECT_TRUE(r.Sucesso);
    }
    EXPECT_EQ(r.Resumos.Count(), caso.Resumos);
  }
  // The unit sending is the RPS in its root.
  SetUp();
  AdicionarNotas({"1"});
  // The empty list in the answer does not matter here: only the text sent is checked, and it is
  // kept in the response whatever comes back.
  TNFSeEmiteResponse& u = Emitir(TmodoEnvio::meUnitario, Retorno("GerarNfseResposta", "<ListaNfse/>"));
  EXPECT_TRUE(u.ArquivoEnvio.starts_with("<GerarNfseEnvio xmlns=\"" + kNsAbrasf +
                                         "\"><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_1U\">"))
      << u.ArquivoEnvio;
  EXPECT_EQ(ErrosDeSchema(u.ArquivoEnvio, SchemaAbrasf204()), "");
}

// The second NFS-e names no RPS: it goes to the note of its NFS-e number, not to the first's.
TEST_F(EnvioAbrasf2, NfseSemRpsPeloNumero) {
  AdicionarNotas({"1", "2"});
  // Gives the second note its NFS-e number beforehand, as that number is the only link left when
  // the answer names no RPS.
  Notas().Items(1)->NFSe().Numero = "502";
  TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meLoteSincrono,
                                 Retorno("R", "<ListaNfse>" + CompNfseAbrasf2("501", "1") + CompNfseAbrasf2("502", "") + "</ListaNfse>"));
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().FindByRps("1")->NFSe().Numero, "501");
  TNotaFiscal* segunda = Notas().FindByNFSe("502");
  ASSERT_NE(segunda, nullptr);
  EXPECT_NE(segunda->XmlNfseArmazenado().find("<Numero>502</Numero>"), std::string::npos);
  // The summary leaves the RPS number empty, as in the answer, even though the note found has one.
  EXPECT_EQ(r.Resumos.Items(1)->NumeroRps, "");
}

// -- Answers of the consultations -------------------------------------------------------------

class ConsultaAbrasf2 : public EnvioAbrasf2 {
protected:
  // Counterpart of Emitir for the lot consultation. Notes must be added before the call, since it
  // fills those already in the list.
  TNFSeConsultaLoteRpsResponse& ConsultarLote(const std::string& resposta) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaAbrasf2("ConsultarLoteRps", resposta)});
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.Protocolo = "P1";
    P().ConsultaLoteRps();
    return r;
  }
  // The range 1 to 9 is set for every type of search, and the prepared answer uses the range
  // operation's name for all of them; tipo is what changes how the answer is read.
  TNFSeConsultaNFSeResponse& ConsultarFaixa(const std::string& resposta, TtpConsulta tipo = TtpConsulta::tcPorFaixa) {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaAbrasf2("ConsultarNfsePorFaixa", resposta)});
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    r.InfConsultaNFSe.NumeroIniNFSe = "1";
    r.InfConsultaNFSe.NumeroFinNFSe = "9";
    P().ConsultaNFSe();
    return r;
  }
};

TEST_F(ConsultaAbrasf2, SituacaoDoLote) {
  // The situation may come from Situacao or SituacaoLoteRps. The last case carries neither, yet 4
  // is expected, since the list brings an NFS-e; its second entry, without Nfse, still gives X203.
  // A situation of 4 without a list is X202, so the situation alone is not enough.
  const struct {
    const char* Nome;
    std::string Corpo;
    const char* Situacao;
    const char* Erro;
  } casos[] = {
      {"processado", "<Situacao>4</Situacao><ListaNfse>" + CompNfseAbrasf2("501", "1") + "</ListaNfse>", "4", ""},
      {"só a situação do lote", "<SituacaoLoteRps>4</SituacaoLoteRps>", "4", "X202"},
      {"nada", "", "", "X202"},
      {"segunda sem Nfse", "<ListaNfse>" + CompNfseAbrasf2("501", "1") + "<CompNfse/></ListaNfse>", "4", "X203"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNotas({"1"});
    auto& r = ConsultarLote(Retorno("ConsultarLoteRpsResposta", caso.Corpo));
    EXPECT_EQ(r.Situacao, caso.Situacao);
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
    } else {
      EXPECT_EQ(r.Erros.Count(), 0);
      EXPECT_EQ(Notas().FindByRps("1")->NFSe().Numero, "501");
      EXPECT_EQ(r.Resumos.Items(0)->CodigoVerificacao, "CV501");
    }
  }
}

TEST_F(ConsultaAbrasf2, FaixaSubstituiAsNotas) {
  // Three notes go in and two come out: a range consultation replaces the list with what the
  // answer holds, unlike the lot consultation, which fills the existing notes.
  AdicionarNotas({"1", "2", "3"});
  // The second CompNfse, without Nfse, is one error; the notes beside it are stored.
  auto& r =
      ConsultarFaixa(Retorno("ConsultarNfseFaixaResposta", "<ListaNfse>" + CompNfseAbrasf2("501", "1") + "<CompNfse/>" +
                                                               CompNfseAbrasf2("503", "3") + "</ListaNfse>"));
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X203");
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "501");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "503");
  // The response keeps the last NFS-e that could be read, so the broken entry between the two does
  // not disturb it.
  EXPECT_EQ(r.NumeroNota, "503");
  EXPECT_EQ(r.NumeroRps, "3");

  // The taker's search takes the CompNfse of the root when the list is missing.
  auto& t = ConsultarFaixa(Retorno("ConsultarNfseServicoTomadoResposta", CompNfseAbrasf2("600", "")),
                           TtpConsulta::tcServicoTomado);
  EXPECT_EQ(t.Erros.Count(), 0);
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "600");
  // The same answer that served the taker's search is refused for a range, which needs ListaNfse.
  // The list is empty afterwards: the old notes are gone even though the consultation failed. r, t
  // and f are one and the same object, so each group of checks has to come before the next call.
  auto& f = ConsultarFaixa(Retorno("ConsultarNfseFaixaResposta", CompNfseAbrasf2("600", "")));
  ASSERT_EQ(f.Erros.Count(), 1);
  EXPECT_EQ(f.Erros.Items(0)->Codigo, "X202");
  EXPECT_EQ(Notas().Count(), 0);
}

TEST_F(ConsultaAbrasf2, CanceladaESubstituidaNaConsultaPorRpsFuso) {
  const std::string cancelamento =
      "<NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento><IdentificacaoNfse><Numero>501</Numero>"
      "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
      "<DataHora>2026-01-03T08:00:00-03:00</DataHora></Confirmacao></NfseCancelamento>";
  // The second case has a confirmation without a date, which does not count as cancelled. In the
  // third both blocks are present and the substitution wins: the description is the substituted
  // one and 777 is kept as the substitute's number.
  const struct {
    const char* Nome;
    std::string Extra;
    const char* Descricao;
    const char* Substituidora;
  } casos[] = {
      {"cancelada", cancelamento, "Nota Cancelada", ""},
      {"cancelada sem data", "<NfseCancelamento><Confirmacao/></NfseCancelamento>", "", ""},
      {"cancelada e substituída",
       cancelamento + "<NfseSubstituicao><SubstituicaoNfse><NfseSubstituidora>777</NfseSubstituidora>"
                      "</SubstituicaoNfse></NfseSubstituicao>",
       "Nota Substituida", "777"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNotas({"1"});
    Servidor->SetAnswers(
        {RespostaAbrasf2("ConsultarNfsePorRps", Retorno("ConsultarNfseRpsResposta", CompNfseAbrasf2("501", "1", caso.Extra)))});
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    // A leftover value from an earlier consultation. The case without a date expects an empty
    // description, so the provider has to overwrite the field even when it has nothing to say.
    r.DescSituacao = "anterior";
    r.NumeroRps = "1";
    r.SerieRps = "U";
    r.TipoRps = "1";
    P().ConsultaNFSeporRps();
    ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
    EXPECT_EQ(r.DescSituacao, caso.Descricao);
    EXPECT_EQ(r.NumNotaSubstituidora, caso.Substituidora);
    EXPECT_EQ(r.NumeroNota, "501");
    // The issue date, not the date of the cancellation block, which goes to DataCanc.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2026-01-02 10:20");
    // Turned into std::string because comparing two const char* would compare addresses, not text.
    if (std::string(caso.Descricao) == "Nota Cancelada") {
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", r.DataCanc), "2026-01-03 08:00");
    }
    ASSERT_EQ(Notas().Count(), 1);
    EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "501");
    EXPECT_TRUE(Notas().Items(0)->Confirmada());
  }
}

// The note of another RPS is not the answer to a consultation by RPS: an error, and the note of
// the RPS asked stays as it was.
TEST_F(ConsultaAbrasf2, ConsultaPorRpsComANotaDeOutroRps) {
  // The NFS-e built here always has series U, so the mismatch of series is made by asking for V.
  // Numbers are compared without their leading zeros: 0001 in the answer matches the 1 asked for.
  const struct {
    const char* Nome;
    const char* RpsDaNota;
    const char* SerieAsked;
    bool Aceita;
  } casos[] = {
      {"o mesmo RPS", "1", "U", true},
      {"o mesmo número com zeros", "0001", "U", true},
      {"outro número", "2", "U", false},
      {"outra série", "1", "V", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNotas({"1"});
    Servidor->SetAnswers({RespostaAbrasf2("ConsultarNfsePorRps",
                                          Retorno("ConsultarNfseRpsResposta", CompNfseAbrasf2("501", caso.RpsDaNota)))});
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = "1";
    r.SerieRps = caso.SerieAsked;
    r.TipoRps = "1";
    P().ConsultaNFSeporRps();
    ASSERT_EQ(Notas().Count(), 1);
    if (caso.Aceita) {
      EXPECT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
      EXPECT_TRUE(Notas().Items(0)->Confirmada());
      continue;
    }
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X203");
    // The message must name the RPS the answer brought, not the one asked for; for number 2 it
    // contains "do RPS 2 série U".
    EXPECT_NE(r.Erros.Items(0)->Descricao.find("retornada é do RPS " + std::string(caso.RpsDaNota) + " série U"),
              std::string::npos)
        << r.Erros.Items(0)->Descricao;
    EXPECT_FALSE(r.Sucesso);
    // After a refusal the note is neither confirmed nor given any XML, so a wrong answer leaves no
    // trace in the list.
    EXPECT_FALSE(Notas().Items(0)->Confirmada());
    EXPECT_TRUE(Notas().Items(0)->XmlNfseArmazenado().empty());
  }
}

// An answer declared UTF-8 whose bytes are not is refused: no note number, no file of it.
TEST_F(ConsultaAbrasf2, RespostaComUtf8InvalidoRecusada) {
  AdicionarNotas({"1"});
  // C3 opens a two-byte sequence but "(" cannot continue it, and FF never occurs in UTF-8. The
  // literal is split before 987 because those digits would otherwise be read as part of the
  // hexadecimal escape.
  Servidor->SetAnswers({RespostaAbrasf2(
      "ConsultarNfsePorRps", Retorno("ConsultarNfseRpsResposta", CompNfseAbrasf2("\xC3(\xFF" "987", "1")))});
  auto& r = C->WebService().ConsultaNFSeporRps;
  r.Clear();
  r.NumeroRps = "1";
  r.SerieRps = "U";
  r.TipoRps = "1";
  P().ConsultaNFSeporRps();
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  // The same code as for malformed XML: bad bytes make the answer unreadable as a whole, rather
  // than only the field that holds them.
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X803");
  EXPECT_EQ(r.NumeroNota, "");
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_TRUE(Notas().Items(0)->XmlNfseArmazenado().empty());
}

// -- Substitution -----------------------------------------------------------------------------

class SubstituicaoAbrasf2 : public EnvioAbrasf2 {
protected:
  // Runs one substitution of the NFS-e given by numero, with the RPS in the note list as the
  // substitute. PedCanc is emptied apart from Clear, so that no earlier cancellation request is
  // carried into this one. An empty numero is passed to exercise the check of the missing number.
  TNFSeSubstituiNFSeResponse& Substituir(const std::string& resposta, const std::string& numero = "501") {
    Servidor->ClearRequests();
    Servidor->SetAnswers({RespostaAbrasf2("SubstituirNfse", resposta)});
    auto& r = C->WebService().SubstituiNFSe;
    r.Clear();
    r.PedCanc.clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.CodCancelamento = "2";
    P().SubstituiNFSe();
    return r;
  }
  static std::string Resposta(const std::string& corpo) {
    return Retorno("SubstituirNfseResposta", "<RetSubstituicao>" + corpo + "</RetSubstituicao>");
  }
};

TEST_F(SubstituicaoAbrasf2, PedidoERetorno) {
  AdicionarNotas({"8"});
  auto& r =
      Substituir(Resposta("<NfseSubstituida>" + CompNfseAbrasf2("501", "") + "</NfseSubstituida><NfseSubstituidora>" +
                          CompNfseAbrasf2("502", "8") + "</NfseSubstituidora>"));
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  const std::string& envio = r.ArquivoEnvio;
  // Sub_8 comes from the number of the substitute RPS. The cancellation Id joins CNPJ
  // 11222333000181, municipal registration 12345 and NFS-e number 501.
  EXPECT_TRUE(envio.starts_with("<SubstituirNfseEnvio xmlns=\"" + kNsAbrasf +
                                "\"><SubstituicaoNfse Id=\"Sub_8\"><Pedido><InfPedidoCancelamento "
                                "Id=\"Canc_1122233300018112345501\""))
      << envio;
  EXPECT_NE(envio.find("</Pedido><Rps><InfDeclaracaoPrestacaoServico Id=\"Dec_8U\">"), std::string::npos);
  EXPECT_EQ(ErrosDeSchema(envio, SchemaAbrasf204()), "");
  // The cancellation inside it and the substitute RPS are each signed.
  EXPECT_EQ(Ocorrencias(envio, "<SignatureValue>"), 2u);
  EXPECT_EQ(r.NumNotaSubstituida, "501");
  EXPECT_EQ(r.NumNotaSubstituidora, "502");
  // The verification code is that of the substituted NFS-e, 501, not of the new one.
  EXPECT_EQ(r.CodigoVerificacao, "CV501");
  // Both NFS-e are taken by their numbers: new notes beside the RPS sent.
  EXPECT_EQ(Notas().Count(), 3);
  EXPECT_NE(Notas().FindByNFSe("501"), nullptr);
  EXPECT_NE(Notas().FindByNFSe("502"), nullptr);
}

TEST_F(SubstituicaoAbrasf2, ChecagensERespostasIncompletas) {
  AdicionarNotas({"8", "9"});
  auto& duas = Substituir("");
  ASSERT_EQ(duas.Erros.Count(), 1);
  EXPECT_EQ(duas.Erros.Items(0)->Descricao, "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
  // The list still has two notes, yet only X108 is expected: the missing number is checked before
  // the count of RPS and ends the checks.
  auto& semNumero = Substituir("", "");
  ASSERT_EQ(semNumero.Erros.Count(), 1);
  EXPECT_EQ(semNumero.Erros.Items(0)->Codigo, "X108");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // Each case cuts the answer one level higher or lower: X205 without RetSubstituicao, X206
  // without NfseSubstituida, X207 without NfseSubstituidora, and X203 when the element is there
  // but holds no NFS-e. With X207 the substituted note has already been read, so its number is
  // filled in despite the error.
  const struct {
    const char* Nome;
    std::string Resposta;
    const char* Erro;
    const char* Substituida;
  } casos[] = {
      {"sem substituidora", Resposta("<NfseSubstituida>" + CompNfseAbrasf2("501", "") + "</NfseSubstituida>"), "X207",
       "501"},
      {"substituída vazia", Resposta("<NfseSubstituida/>"), "X203", ""},
      {"sem substituída", Resposta(""), "X206", ""},
      {"sem retorno", Retorno("SubstituirNfseResposta", ""), "X205", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    SetUp();
    AdicionarNotas({"8"});
    auto& r = Substituir(caso.Resposta);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
    EXPECT_EQ(r.NumNotaSubstituida, caso.Substituida);
    // When the substituted NFS-e was read, it must also be in the list, even though the
    // substitution as a whole ended in an error.
    if (*caso.Substituida) {
      EXPECT_NE(Notas().FindByNFSe(caso.Substituida), nullptr);
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
