// The NFS-e component: operations reach the provider with their inputs, the follow-up
// consultation of an emission on the test's clock, the cancellation's defaults, the key of a
// note, the integrity code (against sha512sum) and the public link.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXDANFSeClass.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"
#include "support/Comando.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using S = TStatusZUReNFSe;

// Records the operations it is asked to run; the situation poll answers from a script.
class TProvedorRegistro : public TZUReNFSeXProvider {
public:
  using TZUReNFSeXProvider::TZUReNFSeXProvider;
  // One text per operation, in the order run. Tests compare the whole list, so a missing, extra or
  // misplaced call fails as surely as a wrong input.
  std::vector<std::string> Chamadas;
  std::vector<std::string> Situacoes;  // one per poll; the last repeats
  // Handed back by `Emite`. Clearing it imitates a reply without a protocol, which, together with
  // an empty batch number, leaves nothing to follow up.
  std::string Protocolo = "P1";
  bool Rejeitar = false;

  // Plays the service's reply: stores the protocol, adds an error when `Rejeitar` is set, and
  // confirms the first note only. With two notes in the list, the printing test can thus tell
  // confirmed notes from the rest.
  void Emite() override {
    auto& r = EmiteResponse();
    Chamadas.push_back("Emite " + r.NumeroLote);
    r.Protocolo = Protocolo;
    if (Rejeitar) r.Erros.New()->Codigo = "E1";
    for (int i = 0; i < Owner()->NotasFiscais().Count(); ++i) Owner()->NotasFiscais().Items(i)->SetConfirmada(i == 0);
  }
  // The position in the script is the number of polls already logged, so clearing `Chamadas` also
  // restarts the script. With {"1", "2", "4"} the third poll counts 2 earlier ones and answers
  // "4"; a fourth would count 3, be capped at index 2 and answer "4" again.
  void ConsultaSituacao() override {
    auto& r = ConsultaSituacaoResponse();
    const std::size_t n = std::count_if(Chamadas.begin(), Chamadas.end(),
                                        [](const std::string& c) { return c.starts_with("Situacao"); });
    // The empty script is handled first because `size() - 1` would wrap round to a huge index.
    r.Situacao = Situacoes.empty() ? "" : Situacoes[std::min(n, Situacoes.size() - 1)];
    // Logged after the count; otherwise the first poll would count itself and skip the first
    // answer.
    Chamadas.push_back("Situacao " + r.Protocolo + "/" + r.NumeroLote);
  }
  // Both fields are logged with a slash between them, so an omitted batch number shows as "Lote
  // P1/".
  void ConsultaLoteRps() override {
    auto& r = ConsultaLoteRpsResponse();
    Chamadas.push_back("Lote " + r.Protocolo + "/" + r.NumeroLote);
  }
  // The kind of consultation is logged as the enum's integer, followed by the first and last
  // number and the page.
  void ConsultaNFSe() override {
    const TInfConsultaNFSe& i = ConsultaNFSeResponse().InfConsultaNFSe;
    Chamadas.push_back("ConsultaNFSe " + std::to_string(static_cast<int>(i.tpConsulta)) + " " + i.NumeroIniNFSe +
                       "-" + i.NumeroFinNFSe + " p" + std::to_string(i.Pagina));
  }
  void CancelaNFSe() override {
    const TInfCancelamento& i = CancelaNFSeResponse().InfCancelamento;
    Chamadas.push_back("Cancela " + i.NumeroNFSe + " " + std::to_string(i.CodMunicipio) + " " + i.MotCancelamento);
  }
  void SubstituiNFSe() override { Chamadas.push_back("Substitui " + SubstituiNFSeResponse().InfCancelamento.NumeroNFSe); }
  void ConsultarEvento() override {
    Chamadas.push_back("Evento " + ConsultarEventoResponse().ChaveNFSe + " " +
                       std::to_string(ConsultarEventoResponse().nSeqEvento));
  }
};

// Replaces the creation of the provider, so selecting one installs the recorder while the rest of
// the component runs unchanged.
class TComponenteRegistro : public TZUReNFSeX {
public:
  // The cast holds because `CriarProvider` makes nothing but recorders. A provider must have been
  // selected first, as `SetUp` does, or this dereferences null.
  TProvedorRegistro& P() const { return *static_cast<TProvedorRegistro*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return TZUReNFSeXProvider::Criar<TProvedorRegistro>(this);
  }
};

// Only direct printing moves the counter; the two PDF variants do nothing.
class TDANFSeContador : public TZUReNFSeXDANFSeClass {
public:
  int Impressas = 0;
  void ImprimirDANFSe(const TNFSe*) override { ++Impressas; }
  void ImprimirDANFSePDF(const TNFSe*) override {}
  void ImprimirDANFSePDF(std::string&, const TNFSe*) override {}
};

class ZUReNFSeXTest : public ::testing::Test {
protected:
  // The provider is selected before the status handler is attached, so `Estados` starts with what
  // the test itself causes. The wait handler stores the milliseconds asked for instead of
  // sleeping, which lets tests check long waits at once.
  void SetUp() override {
    C->SetProvedor(TnfseProvedor::proGinfes, TVersaoNFSe::ve100);
    C->SetAguardar([this](unsigned ms) { Pausas.push_back(ms); });
    C->SetOnStatusChange([this](TZUReDFe&) { Estados.push_back(C->Status()); });
  }
  TProvedorRegistro& P() { return C->P(); }

  std::unique_ptr<TComponenteRegistro> C = TZUReDFe::Criar<TComponenteRegistro>();
  std::vector<unsigned> Pausas;
  std::vector<S> Estados;
};

// The note and the filled-in cancellation matter: substitution rejects a missing number, code or
// note with messages of its own, and here the absent provider has to be the cause.
TEST(ZUReNFSeXSemProvedor, EveryOperationNeedsAProvider) {
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  c->NotasFiscais().New();
  TInfCancelamento canc;
  canc.NumeroNFSe = "1";
  canc.CodCancelamento = "1";
  const std::vector<std::function<void(TZUReNFSeX&)>> operacoes = {
      [](TZUReNFSeX& x) { x.GerarLote("1"); },
      [](TZUReNFSeX& x) { x.Emitir("1"); },
      [](TZUReNFSeX& x) { x.ConsultarSituacao("p"); },
      [](TZUReNFSeX& x) { x.ConsultarLoteRps("p"); },
      [](TZUReNFSeX& x) { x.ConsultarNFSePorRps("1", "1"); },
      [](TZUReNFSeX& x) { x.ConsultarNFSePorNumero("1"); },
      [](TZUReNFSeX& x) { x.ConsultarNFSeServicoTomadoPorPeriodo(1, 2); },
      [](TZUReNFSeX& x) { x.ConsultarLinkNFSe({}); },
      [&](TZUReNFSeX& x) { x.CancelarNFSe(canc); },
      [&](TZUReNFSeX& x) { x.SubstituirNFSe(canc); },
      [](TZUReNFSeX& x) { x.GerarToken(); },
      [](TZUReNFSeX& x) { x.EnviarEvento({}); },
      [](TZUReNFSeX& x) { x.ConsultarEvento("k"); },
      [](TZUReNFSeX& x) { x.ConsultarDFe(1); },
      [](TZUReNFSeX& x) { x.ConsultarParametros(TParamMunic::pmAliquota); },
      [](TZUReNFSeX& x) { x.ConsultarSeqRps(); },
      [](TZUReNFSeX& x) { x.ObterDANFSE("k"); },
      [](TZUReNFSeX& x) { x.LinkNFSe("1", "c"); },
  };
  for (std::size_t i = 0; i < operacoes.size(); ++i) {
    // Adds the position in the list to a failure message, the only clue to which operation went
    // wrong.
    SCOPED_TRACE(i);
    try {
      operacoes[i](*c);
      ADD_FAILURE() << "no exception";
    } catch (const EZUReNFSeException& e) {
      EXPECT_STREQ(e.what(), "Nenhum provedor selecionado");
    }
  }
  // SetProvedor with no provider keeps the pair and installs nothing.
  c->SetProvedor(TnfseProvedor::proNenhum, TVersaoNFSe::ve202);
  EXPECT_EQ(c->Configuracoes().Geral().Versao(), TVersaoNFSe::ve202);
  EXPECT_EQ(c->Provider(), nullptr);
}

// The first wait is the configured 3000 ms, then polls follow until the situation is "3" or "4" or
// the five tries are used up. The batch is consulted afterwards in all four cases, even when the
// situation never showed it as processed.
TEST_F(ZUReNFSeXTest, TheSituationIsPolledWithinTheConfiguredTries) {
  TWebServicesConf& ws = C->Configuracoes().WebServices();
  ws.SetAguardarConsultaRet(3000);
  ws.SetTentativas(5);
  // `Consultas` is the expected number of polls and `Pausa` the wait between two of them.
  // Intervals of 0 and 500 both give 1000, while 2500 is used as it stands.
  const struct {
    const char* Nome;
    unsigned Intervalo;
    std::vector<std::string> Situacoes;
    int Consultas;
    unsigned Pausa;
  } casos[] = {
      {"never processed", 0, {"2"}, 5, 1000},
      {"not a number", 500, {"x"}, 5, 1000},
      {"processed at once", 2500, {"3"}, 1, 2500},
      {"processed with errors at the third", 2500, {"1", "2", "4"}, 3, 2500},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    P().Chamadas.clear();
    P().Situacoes = caso.Situacoes;
    P().ConfigGeral().ConsultaSitLote = true;
    Pausas.clear();
    ws.SetIntervaloTentativas(caso.Intervalo);
    C->Emitir("15", TmodoEnvio::meLoteAssincrono);

    std::vector<std::string> esperadas = {"Emite 15"};
    std::vector<unsigned> pausas = {3000};
    for (int i = 0; i < caso.Consultas; ++i) {
      esperadas.push_back("Situacao P1/15");
      // No pause precedes the first poll beyond the initial wait, so three polls at 2500 give
      // {3000, 2500, 2500}.
      if (i > 0) pausas.push_back(caso.Pausa);
    }
    esperadas.push_back("Lote P1/");  // the batch number only when the provider asks for it
    EXPECT_EQ(P().Chamadas, esperadas);
    EXPECT_EQ(Pausas, pausas);
  }
}

// Each row after the first changes the mode, the identifiers, the answer or the switch, and
// expects the emission to stand alone, with no wait. The first row is the positive case, with one
// wait of 700 ms and one batch consultation.
TEST_F(ZUReNFSeXTest, FollowUpOnlyForAnAcceptedAsynchronousBatch) {
  C->Configuracoes().WebServices().SetAguardarConsultaRet(700);
  const struct {
    const char* Nome;
    TmodoEnvio Modo;
    bool Rejeitar;
    const char* Protocolo;
    std::string Lote;
    // Decides whether the batch number goes along with the protocol: true gives "Lote P1/15",
    // whereas the polling test above leaves it off and sees "Lote P1/".
    bool UsarNumLote;
    bool ConsultaLoteAposEnvio;
    std::vector<std::string> Chamadas;
    std::vector<unsigned> Pausas;
  } casos[] = {
      {"batch consulted after the wait", TmodoEnvio::meLoteAssincrono, false, "P1", "15", true, true,
       {"Emite 15", "Lote P1/15"}, {700}},
      {"synchronous", TmodoEnvio::meLoteSincrono, false, "P1", "15", false, true, {"Emite 15"}, {}},
      {"unit", TmodoEnvio::meUnitario, false, "P1", "15", false, true, {"Emite 15"}, {}},
      {"neither protocol nor batch", TmodoEnvio::meLoteAssincrono, false, "", "", false, true, {"Emite "}, {}},
      {"rejected", TmodoEnvio::meLoteAssincrono, true, "P1", "15", false, true, {"Emite 15"}, {}},
      {"switched off", TmodoEnvio::meLoteAssincrono, false, "P1", "15", false, false, {"Emite 15"}, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    P().Chamadas.clear();
    Pausas.clear();
    P().Rejeitar = caso.Rejeitar;
    P().Protocolo = caso.Protocolo;
    P().ConfigMsgDados().UsarNumLoteConsLote = caso.UsarNumLote;
    C->Configuracoes().Geral().SetConsultaLoteAposEnvio(caso.ConsultaLoteAposEnvio);
    C->Emitir(caso.Lote, caso.Modo);
    EXPECT_EQ(P().Chamadas, caso.Chamadas);
    EXPECT_EQ(Pausas, caso.Pausas);
  }
}

TEST_F(ZUReNFSeXTest, TheConfirmedNotesArePrintedAfterTheEmission) {
  TDANFSeContador d;
  C->SetDANFSE(&d);
  C->NotasFiscais().New();
  C->NotasFiscais().New();
  // With no protocol and an empty batch number there is no follow-up, so the recorded states come
  // from the emission alone.
  P().Protocolo.clear();
  C->Emitir("", TmodoEnvio::meLoteAssincrono, false);
  EXPECT_EQ(d.Impressas, 0);
  // The printing state is passed through even with printing switched off; only the counter shows
  // that nothing was printed.
  EXPECT_EQ(Estados, (std::vector<S>{S::stNFSeImprimir, S::stNFSeIdle}));
  C->Emitir("", TmodoEnvio::meLoteAssincrono, true);
  EXPECT_EQ(d.Impressas, 1);  // only the confirmed one
  // A rejected emission prints nothing, although the recorder still marks the first note as
  // confirmed: the counter stays at 1.
  P().Rejeitar = true;
  C->Emitir("", TmodoEnvio::meLoteAssincrono, true);
  EXPECT_EQ(d.Impressas, 1);
  // The printer is a local while the component belongs to the fixture and outlives it, so the
  // pointer is withdrawn before it dangles.
  C->SetDANFSE(nullptr);
}

// Covers what the component fills in before the provider runs: the number taken from the key, the
// configured city and the tidied reason. It also covers the consultation that follows, whose range
// starts and ends at the same number.
TEST_F(ZUReNFSeXTest, CancellationDefaults) {
  // Describes the city in memory and must come before the municipality is set, because that step
  // looks up the provider to install.
  C->Configuracoes().WebServices().SetParams({"[3550308]", "Nome=Cidade", "UF=SP", "Provedor=Ginfes", "Versao=1.00"});
  C->Configuracoes().Geral().SetCodigoMunicipio(3550308);  // selects the city's provider anew
  C->Configuracoes().Geral().SetConsultaAposCancelar(true);
  // In the first key 21 characters come before "000000123", so the number is characters 22 to 30,
  // leading zeros kept. A key as short as "123" yields an empty number and the call still goes
  // out. In the reason, CR LF becomes one semicolon, as does a lone CR or LF, and accents are
  // dropped; a reason of blanks passes unchanged.
  const struct {
    const char* Nome;
    std::string Numero;
    std::string Chave;
    std::string Motivo;
    bool PorFaixa;
    std::vector<std::string> Chamadas;
  } casos[] = {
      {"number from the key", "", "355030821122233300018" "000000123" "45678901234567890", "Erro na\r\nemissão", false,
       {"Cancela 000000123 3550308 Erro na;emissao", "ConsultaNFSe 0 000000123-000000123 p1"}},
      {"number given, key not looked at", "77", "35503082211222333000181000000123456789", "a\rb\nc", true,
       {"Cancela 77 3550308 a;b;c", "ConsultaNFSe 1 77-77 p1"}},
      {"short key", "", "123", "  ", false, {"Cancela  3550308   ", "ConsultaNFSe 0 - p1"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    P().Chamadas.clear();
    // `P()` is asked again on each use because setting the municipality replaced the provider. By
    // range the consultation is logged as kind 1, otherwise as kind 0.
    P().ConfigGeral().ConsultaPorFaixa = caso.PorFaixa;
    TInfCancelamento pedido;
    pedido.NumeroNFSe = caso.Numero;
    pedido.ChaveNFSe = caso.Chave;
    pedido.MotCancelamento = caso.Motivo;
    C->CancelarNFSe(pedido);
    // The configured city, written back into the caller's request.
    EXPECT_EQ(pedido.CodMunicipio, 3550308);
    EXPECT_EQ(P().Chamadas, caso.Chamadas);
  }
  P().Chamadas.clear();
  // Without this capability the provider is not consulted after cancelling, though the option is
  // still on. The request also names its own city, 4106902, which must win over the configured
  // 3550308.
  P().ConfigGeral().ConsultaNFSe = false;
  TInfCancelamento pedido;
  pedido.NumeroNFSe = "5";
  pedido.CodMunicipio = 4106902;
  C->CancelarNFSe(pedido);
  EXPECT_EQ(P().Chamadas, (std::vector<std::string>{"Cancela 5 4106902 "}));
}

// Each row lacks exactly one input, so the message identifies the check that fired. The call log
// must still be empty afterwards: a refused request never reaches the provider.
TEST_F(ZUReNFSeXTest, SubstitutionChecksItsInputsFirst) {
  const struct {
    const char* Numero;
    const char* Codigo;
    bool ComRps;
    const char* Mensagem;
  } casos[] = {
      {"", "1", true, "Numero da NFS-e não informada"},
      {"9", "", true, "Código de Cancelamento não informado"},
      {"9", "1", false, "Nenhum RPS adicionado ao Lote"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Mensagem);
    // The list survives from one row to the next, so it is emptied before deciding whether this
    // row has a note.
    C->NotasFiscais().Clear();
    if (caso.ComRps) C->NotasFiscais().New();
    try {
      C->SubstituirNFSe(caso.Numero, "1", caso.Codigo, "motivo", "1", "abc");
      ADD_FAILURE() << "no exception";
    } catch (const EZUReDFeException& e) {
      EXPECT_STREQ(e.what(), caso.Mensagem);
    }
  }
  EXPECT_TRUE(P().Chamadas.empty());
  // The last row left the list empty, and a substitution needs a note to put in place of the old
  // one.
  C->NotasFiscais().New();
  C->SubstituirNFSe("9", "1", "1", "motivo", "1", "abc", "10");
  EXPECT_EQ(P().Chamadas, (std::vector<std::string>{"Substitui 9"}));
  EXPECT_EQ(C->WebService().SubstituiNFSe.InfCancelamento.NumeroNFSeSubst, "10");
}

// Leaving out the sequence and passing 0 are different: omitted, it is sent as 0, with or without
// an event type; an explicit 0 is raised to 1, and 3 goes as 3.
TEST_F(ZUReNFSeXTest, EventQueriesSendTheirSequence) {
  C->ConsultarEvento("K");
  C->ConsultarEvento("K", TtpEvento::teCancelamento);
  C->ConsultarEvento("K", TtpEvento::teCancelamento, 0);
  C->ConsultarEvento("K", TtpEvento::teCancelamento, 3);
  EXPECT_EQ(P().Chamadas, (std::vector<std::string>{"Evento K 0", "Evento K 0", "Evento K 1", "Evento K 3"}));
  EXPECT_EQ(C->WebService().ConsultarEvento.tpEvento, TtpEvento::teCancelamento);
  // A query without a type must reset the stored one, or the previous cancellation type would
  // linger in the request.
  C->ConsultarEvento("K");
  EXPECT_EQ(C->WebService().ConsultarEvento.tpEvento, TtpEvento::teNenhum);
}

TEST_F(ZUReNFSeXTest, TheKeyOfANote) {
  TNFSe n;
  try {
    C->GetNumID(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const EZUReNFSeException& e) {
    EXPECT_STREQ(e.what(), "Não foi informado o objeto TNFSe para gerar a chave!");
  }
  n.IdentificacaoRps.Numero = "45";
  n.IdentificacaoRps.Serie = "A1";
  // Without a note number the key is the RPS number and series, "45" + "A1". Once the note has its
  // own number, that and its series take over: "123" + "1".
  EXPECT_EQ(C->GetNumID(&n), "45A1");
  n.Numero = "123";
  n.SeriePrestacao = "1";
  EXPECT_EQ(C->GetNumID(&n), "1231");

  // The long name is built from the state code, the provider's CNPJ, the date and the number. The
  // CNPJ is entered with punctuation and must arrive as digits only.
  C->Configuracoes().Arquivos().SetNomeLongoNFSe(true);
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.DataEmissao = EncodeDate(2026, 3, 9);
  EXPECT_EQ(C->GetNumID(&n), GerarNomeNFSe(C->Configuracoes().WebServices().UFCodigo(), "11222333000181", 56,
                                           n.DataEmissao, 123));

  // The national standard names the files by the digits of the note's Id.
  C->Configuracoes().Geral().SetProvedor(TnfseProvedor::proPadraoNacional);
  n.infNFSe.ID = "NFS35503082211222333000181000000000012326030000000001";
  // The long name is still switched on here, yet the Id decides, without its "NFS" prefix. With
  // the Id empty and long names off, the key falls back to number and series.
  EXPECT_EQ(C->GetNumID(&n), "35503082211222333000181000000000012326030000000001");
  n.infNFSe.ID.clear();
  C->Configuracoes().Arquivos().SetNomeLongoNFSe(false);
  EXPECT_EQ(C->GetNumID(&n), "1231");
}

// The text loses blanks, tabs, line breaks and accented letters before hashing, so "a b\r\nç"
// counts as "ab". The access key is appended afterwards and escapes that filter: "chave é" keeps
// its space and its accent, the latter as a single Windows-1252 byte.
TEST_F(ZUReNFSeXTest, TheIntegrityCodeIsTheSha512OfTheVisibleText) {
  const struct {
    std::string Texto;
    std::string Chave;
    std::string Hasheado;  // what sha512sum is given
  } casos[] = {
      {"a b\r\nç", "", "ab"},
      {"<Rps>\t<Numero>1</Numero></Rps>\n", "segredo", "<Rps><Numero>1</Numero></Rps>segredo"},
      {"x", "chave é", Utf8ToWin1252("xchave é")},
  };
  C->Configuracoes().Geral().SetSSLLib(libOpenSSL);
  tarvo::teste::TTempFolder pasta;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Hasheado);
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = caso.Chave;
    const std::string arquivo = pasta.Write("texto", caso.Hasheado);
    std::string saida;
    // An assertion, because without the command's output there is nothing to compare. The quotes
    // keep a path with spaces as one argument.
    ASSERT_EQ(tarvo::teste::ExecutarComando("sha512sum '" + arquivo + "'", &saida), 0);
    const std::string codigo = C->GerarIntegridade(caso.Texto);
    EXPECT_EQ(codigo.size(), 128u);
    // The command prints the digest and then the file name. A 512-bit digest takes 128 hexadecimal
    // digits, so only those are compared, in lower case as the command writes them.
    EXPECT_EQ(codigo, saida.substr(0, 128));
  }
}

// The expected link comes from the note's own `LinkNFSe`, so this checks which template, number,
// code, CNPJ and environment the component passes on, not how the placeholders are replaced.
TEST_F(ZUReNFSeXTest, TheLinkOfANote) {
  TZUReIniFile ini;
  ini.SetText(
      "[Ginfes]\nProLinkURL=https://p/%NumeroNFSe%/%CodVerif%/%Cnpj%\n"
      "HomLinkURL=https://h/%NumeroNFSe%\n");
  // Both templates are loaded into the installed provider, so the environment set later is what
  // selects one.
  P().ConfigWebServices().LoadLinkUrlProducao(ini, "Ginfes");
  P().ConfigWebServices().LoadLinkUrlHomologacao(ini, "Ginfes");
  C->Configuracoes().Geral().Emitente().CNPJ = "11222333000181";
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  TLinkNFSeParam esperado;
  esperado.ProLinkURL = "https://p/%NumeroNFSe%/%CodVerif%/%Cnpj%";
  esperado.HomLinkURL = "https://h/%NumeroNFSe%";
  esperado.NumNFSe = "12";
  esperado.CodVerificacao = "ABC";
  esperado.CNPJ = "11222333000181";
  EXPECT_EQ(C->LinkNFSe("12", "ABC"), TNFSe().LinkNFSe(&esperado));
  EXPECT_EQ(C->NotasFiscais().Count(), 0);  // the empty note it used is gone

  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  // Only the environment changes; the other parameters stay as they were for production.
  esperado.Ambiente = 1;
  EXPECT_EQ(C->LinkNFSe("12", "ABC"), TNFSe().LinkNFSe(&esperado));
  // Two numbers must give two links; a template returned with its placeholder untouched would make
  // them equal.
  EXPECT_NE(C->LinkNFSe("12", "ABC"), C->LinkNFSe("13", "ABC"));
}

}  // namespace
}  // namespace tarvo::nfse::teste
