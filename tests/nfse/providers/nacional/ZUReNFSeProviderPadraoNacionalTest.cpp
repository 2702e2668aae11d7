// The national provider against the municipal stand-in (client certificate required): the
// routes of the queries, the JSON answers with their message lists, the event request (its
// schema, its signature, its packing) and the event, distribution and print-out answers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/nacional/NacionalTestSupport.h"
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"
#include "nfse/providers/ProvedoresProprio.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

// Fifty digits: it begins with 3550308, the city code the parameter tests ask for, and holds
// 11222333000181, the CNPJ the event tests use as author. The key inside the fixture NFS-e has the
// same first 49 digits but ends in 9 where this one ends in 5. That is how a test can tell a name
// taken from the document's own Id from one taken from the key in the JSON answer.
const std::string kChave = "35503082211222333000181000000000000126030000012345";
const char* const kNsNacional = "http://www.sped.fazenda.gov.br/nfse";

// Puts the national provider into the component without going through a provider chosen by name.
// CriarProvider and P() belong together: the static_cast in P() checks nothing at run time, so it
// holds just as long as CriarProvider builds this very class. The fixture calls P() after
// SetProvider.
class TComponenteNacional : public TZUReNFSeX {
public:
  TZUReNFSeProviderPadraoNacional& P() const { return *static_cast<TZUReNFSeProviderPadraoNacional*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    return CriarProvedorProprio(this, TClasseProprio::TZUReNFSeProviderPadraoNacional);
  }
};

// The order matters: gzip first, then Base64 over the compressed bytes. The tests undo it in
// reverse, with base64 -d and then gunzip, so both directions check the same packing.
std::string Empacotar(const std::string& xml) { return EncodeBase64(CompactarGZip(xml)); }

// The national NFS-e of the fixtures, with its Id "NFS" + its 50 digits and its nNFSe 12.
std::string NFSeDaFixture() {
  return tarvo::teste::ReadTestFile(tarvo::teste::SourceDir() + "/tests/nfse/providers/nacional/fixtures/nfse_v1.01.xml");
}

// Replaces the first occurrence and leaves later ones alone. When the text is missing the test
// fails but the original comes back unchanged, so the caller goes on. EXPECT is used because the
// ASSERT macros return without a value and can't stand in a function that returns a string.
std::string TrocarTexto(std::string texto, const std::string& de, const std::string& para) {
  const std::size_t p = texto.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) texto.replace(p, de.size(), para);
  return texto;
}

// An event as the API returns it: "EVT" + key + type + sequence.
std::string Evento(const std::string& codigo, int seq = 1) {
  // The Id takes the sequence padded to three digits while nSeqEvento takes it plain: for 1 they
  // are "001" and "1". With the key's 50 digits and the type's 6, the Id has 59 digits after
  // "EVT".
  const std::string s = IntToStrZero(seq, 3);
  return std::string("<evento xmlns=\"") + kNsNacional + "\" versao=\"1.01\"><infEvento Id=\"EVT" + kChave + codigo +
         s + "\"><verAplic>SefinNac</verAplic><ambGer>2</ambGer><nSeqEvento>" + std::to_string(seq) +
         "</nSeqEvento><dhProc>2026-01-06T09:30:00-03:00</dhProc><nDFe>7</nDFe><pedRegEvento versao=\"1.01\">"
         "<infPedReg Id=\"PRE" + kChave + codigo + s + "\"><chNFSe>" + kChave +
         "</chNFSe></infPedReg></pedRegEvento></infEvento></evento>";
}

// Every file under the folder whose name ends with the text.
std::vector<std::string> Arquivos(const std::string& pasta, const std::string& fim) {
  std::vector<std::string> r;
  // recursive_directory_iterator throws on a folder that does not exist. A test that expects no
  // file may run before anything has created the save folder, so a missing folder counts as no
  // files.
  if (!fs::exists(pasta)) return r;
  for (const auto& f : fs::recursive_directory_iterator(pasta)) {
    const std::string n = f.path().filename().string();
    // The length is compared first because the sizes are unsigned: for a name shorter than the
    // ending, the subtraction would wrap round to a huge position and compare would throw.
    if (n.size() >= fim.size() && n.compare(n.size() - fim.size(), fim.size(), fim) == 0) r.push_back(f.path());
  }
  return r;
}

class ProvedorNacionalTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Servidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  void SetUp() override { Novo(); }

  // Starts over with a cleared server, an empty folder and a new component. Assigning C destroys
  // the former component, so a response reference taken before this call must not be used after
  // it; tests that call Novo halfway take a new reference under another name. Settings a test
  // changed, such as a schema folder or a calendar, are gone too and have to be set again.
  void Novo() {
    Servidor->ClearRequests();
    // The default answer is an empty JSON object. A test that needs something else calls
    // SetAnswers after Novo, since this line would overwrite an answer set earlier.
    Servidor->SetAnswers({TRespostaMunicipal::Json("{}")});
    Pasta = std::make_unique<TTempFolder>();
    C = TZUReDFe::Criar<TComponenteNacional>();
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    cfg.Arquivos().SetPathSalvar(Pasta->Path("salvar"));
    CopiarSchemasNacionais("1.01", Pasta->Path("xsd"));
    cfg.Arquivos().SetPathSchemas(Pasta->Path("xsd"));
    cfg.Geral().SetMontarPathSchema(false);
    cfg.Geral().SetSalvar(true);
    cfg.Geral().SetVersao(TVersaoNFSe::ve101);
    cfg.Geral().SetProvedor(TnfseProvedor::proPadraoNacional);
    cfg.Geral().Emitente().CNPJ = tarvo::teste::TTestCertificates::IcpCnpj;
    cfg.WebServices().SetUF("SP");
    LigarAoStandIn(*C);
    C->SetProvider();
    // The address is loaded through the provider, so SetProvider has to come first. The section in
    // the text and the code passed to LoadUrlHomologacao are the same, 9999999; change them
    // together. The base ends in /SefinNacional, which is why the expected request paths are that
    // prefix followed by the route.
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomRecepcionar=" + Servidor->URL("/SefinNacional") + "\n");
    C->P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
  }

  std::string PastaSalvar() const { return Pasta->Path("salvar"); }

  static TStandInServer* Servidor;
  std::unique_ptr<TTempFolder> Pasta;
  std::unique_ptr<TComponenteNacional> C;
};
TStandInServer* ProvedorNacionalTest::Servidor = nullptr;

TEST_F(ProvedorNacionalTest, Configuracao) {
  const TZUReNFSeProviderPadraoNacional& p = C->P();
  EXPECT_EQ(p.ConfigGeral().QuebradeLinha, "|");
  EXPECT_EQ(p.ConfigGeral().ModoEnvio, TmodoEnvio::meUnitario);
  EXPECT_FALSE(p.ConfigGeral().ConsultaLote);
  EXPECT_EQ(p.ConfigGeral().FormatoArqEnvio, TFormatoArq::tfaJson);
  EXPECT_EQ(p.ConfigGeral().FormatoArqRetornoSoap, TFormatoArq::tfaJson);
  EXPECT_TRUE(p.ConfigGeral().ServicosDisponibilizados.EnviarUnitario);
  EXPECT_TRUE(p.ConfigGeral().ServicosDisponibilizados.ObterDANFSE);
  // Cancelling has no service of its own here although the provider can cancel: it goes as an
  // event through EnviarEvento, as EventoDeCancelamento shows.
  EXPECT_FALSE(p.ConfigGeral().ServicosDisponibilizados.CancelarNfse);
  EXPECT_TRUE(p.ConfigGeral().Particularidades.AtendeReformaTributaria);
  EXPECT_EQ(p.ConfigWebServices().VersaoDados, "1.01");
  EXPECT_EQ(p.ConfigWebServices().AtribVerLote, "versao");
  EXPECT_EQ(p.ConfigMsgDados().XmlRps.DocElemento, "DPS");
  EXPECT_EQ(p.ConfigMsgDados().EnviarEvento.InfElemento, "infPedReg");
  EXPECT_EQ(p.ConfigMsgDados().ConsultarDFe.xmlns, kNsNacional);
  EXPECT_TRUE(p.ConfigAssinar().RpsGerarNFSe);
  EXPECT_TRUE(p.ConfigAssinar().EnviarEvento);
  EXPECT_EQ(p.ConfigSchemas().GerarNFSe, "DPS_v1.01.xsd");
  EXPECT_EQ(p.ConfigSchemas().EnviarEvento, "pedRegEvento_v1.01.xsd");
  EXPECT_EQ(p.ConfigSchemas().CancelarNFSe, "***");
  // Starts as false so that the check after the conversion proves StrToRegimeEspecialTributacao
  // set it. The two conversions are tested in opposite directions with different values, 1 for the
  // cooperative and 6 for the professional partnership, so a fixed result would not pass both.
  bool ok = false;
  EXPECT_EQ(C->P().RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retCooperativa), "1");
  EXPECT_EQ(C->P().StrToRegimeEspecialTributacao(ok, "6"), TnfseRegimeEspecialTributacao::retSociedadeProfissionais);
  EXPECT_TRUE(ok);
}

// Each query is a GET on its route under the city's address, over TLS with the company's
// certificate, JSON and no authorization header; the route is what the request file keeps.
TEST_F(ProvedorNacionalTest, RotasDasConsultas) {
  const std::string dps = "DPS355030821122233300018100001000000000000001";
  // Each entry fills the request fields of one operation, runs it and hands back that operation's
  // response as the common base type, so a single loop can check them all. The lambdas state their
  // return type because otherwise they would yield a copy of the response and not the object
  // inside the component.
  const struct {
    const char* Nome;
    std::function<TNFSeWebserviceResponse&(TComponenteNacional&)> Executar;
    std::string Rota;
  } casos[] = {
      {"DPS pelo Id",
       [&](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.WebService().ConsultaNFSeporRps.NumeroRps = dps;
         c.P().ConsultaNFSeporRps();
         return c.WebService().ConsultaNFSeporRps;
       },
       "/dps/" + dps},
      {"NFS-e pela chave",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         // The query serves several kinds of search, so the kind has to be chosen along with the
         // key. tcPorChave is what leads to the route /nfse/ plus the key.
         c.WebService().ConsultaNFSe.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorChave;
         c.WebService().ConsultaNFSe.InfConsultaNFSe.ChaveNFSe = kChave;
         c.P().ConsultaNFSe();
         return c.WebService().ConsultaNFSe;
       },
       "/nfse/" + kChave},
      {"todos os eventos",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.WebService().ConsultarEvento.ChaveNFSe = kChave;
         // teNenhum stands for no type: the route stops at /eventos. With teCancelamento the code
         // 101101 is added, and with a sequence set as well, the sequence follows it.
         c.WebService().ConsultarEvento.tpEvento = TtpEvento::teNenhum;
         c.P().ConsultarEvento();
         return c.WebService().ConsultarEvento;
       },
       "/nfse/" + kChave + "/eventos"},
      {"eventos de um tipo",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.WebService().ConsultarEvento.ChaveNFSe = kChave;
         c.WebService().ConsultarEvento.tpEvento = TtpEvento::teCancelamento;
         c.P().ConsultarEvento();
         return c.WebService().ConsultarEvento;
       },
       "/nfse/" + kChave + "/eventos/101101"},
      {"um evento por tipo e sequência",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.WebService().ConsultarEvento.ChaveNFSe = kChave;
         c.WebService().ConsultarEvento.tpEvento = TtpEvento::teCancelamento;
         // The sequence goes into the route with three digits, so 2 becomes 002. The case before
         // this one leaves nSeqEvento untouched and its route ends at the type.
         c.WebService().ConsultarEvento.nSeqEvento = 2;
         c.P().ConsultarEvento();
         return c.WebService().ConsultarEvento;
       },
       "/nfse/" + kChave + "/eventos/101101/002"},
      {"distribuição pela chave",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         // This route is spelled /NFSe/ and /Eventos with capitals, unlike the /nfse/ and /eventos
         // of the event query. The test compares the path exactly, so the two spellings can't be
         // merged.
         c.WebService().ConsultarDFe.ChaveNFSe = kChave;
         c.P().ConsultarDFe();
         return c.WebService().ConsultarDFe;
       },
       "/NFSe/" + kChave + "/Eventos"},
      {"distribuição pelo NSU",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         // No key is given here, and the route becomes the one by NSU. The number is written
         // without padding: 15 gives /DFe/15.
         c.WebService().ConsultarDFe.NSU = 15;
         c.P().ConsultarDFe();
         return c.WebService().ConsultarDFe;
       },
       "/DFe/15"},
      {"alíquota",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         TNFSeConsultarParamResponse& r = c.WebService().ConsultarParam;
         r.tpParamMunic = TParamMunic::pmAliquota;
         r.CodigoMunicipio = 3550308;
         r.CodigoServico = "010203004";
         r.Competencia = EncodeDate(2025, 7, 1);
         c.P().ConsultarParam();
         return r;
       },
       "/parametrizacao/3550308/01.02.03.004/07-01-2025/aliquota"},
      {"convênio",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         TNFSeConsultarParamResponse& r = c.WebService().ConsultarParam;
         r.tpParamMunic = TParamMunic::pmConvenio;
         // The agreement depends on the city alone, so neither service code nor date is set and
         // the route has no place for them.
         r.CodigoMunicipio = 3550308;
         c.P().ConsultarParam();
         return r;
       },
       "/parametrizacao/3550308/convenio"},
      {"benefício",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         TNFSeConsultarParamResponse& r = c.WebService().ConsultarParam;
         r.tpParamMunic = TParamMunic::pmBeneficios;
         r.CodigoMunicipio = 3550308;
         r.NumeroBeneficio = "12";
         // The 31st settles the order of the date: 12-31-2025 can only be month, day, year,
         // whereas 07-01-2025 in the rate case could be read both ways. The benefit number stands
         // before the date.
         r.Competencia = EncodeDate(2025, 12, 31);
         c.P().ConsultarParam();
         return r;
       },
       "/parametrizacao/3550308/12/12-31-2025/beneficio"},
      {"DANFSe",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.WebService().ObterDANFSE.ChaveNFSe = kChave;
         c.P().ObterDANFSE();
         return c.WebService().ObterDANFSE;
       },
       "/danfse/" + kChave},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // A new start per case keeps the count of requests at one and stops the fields of an earlier
    // query, such as the event type, from leaking into the next route.
    Novo();
    TNFSeWebserviceResponse& r = caso.Executar(*C);
    // An empty answer names no NFS-e (only the query by key reads one) and is no print-out.
    const char* esperado = std::string(caso.Nome) == "DANFSe" ? "X214" : "X203";
    // The loop demands nothing when the list is empty: a query may end without errors on the "{}"
    // answer, but where it reports one, the code has to be the expected one.
    for (int i = 0; i < r.Erros.Count(); ++i) EXPECT_EQ(r.Erros.Items(i)->Codigo, esperado);
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    const auto req = Servidor->Request(0);
    EXPECT_EQ(req.Method, "GET");
    EXPECT_EQ(req.Path, "/SefinNacional" + caso.Rota);
    EXPECT_TRUE(req.Body.empty());
    EXPECT_FALSE(req.ClientCertSubject.empty());
    // rfind with position 0 tests the beginning of the text, so a charset after the media type is
    // accepted. A missing header becomes an empty string, which does not match and fails the check
    // instead of throwing.
    EXPECT_EQ(req.Header("Content-Type").value_or("").rfind("application/json", 0), 0u);
    EXPECT_FALSE(req.Header("Authorization").has_value());
    // What is kept as the request is the route alone, without the /SefinNacional prefix that went
    // over the wire.
    EXPECT_EQ(r.ArquivoEnvio, caso.Rota);
  }
}

// The DPS goes signed, schema-valid, gzip-packed and in Base64 inside its JSON member; the
// answer's NFS-e is read into the note of its DPS and kept.
TEST_F(ProvedorNacionalTest, Emissao) {
  const std::string nfse = tarvo::teste::ReadTestFile(tarvo::teste::SourceDir() + "/tests/nfse/providers/nacional/fixtures/nfse_v1.01.xml");
  // The answer carries the key twice with different last digits: chaveAcesso is kChave, ending in
  // 5, and the packed NFS-e has its own, ending in 9. The checks below rely on it to tell which of
  // the two fills a field or names a file.
  Servidor->SetAnswers({TRespostaMunicipal::Json(
      R"({"tipoAmbiente":2,"dataHoraProcessamento":"2026-03-10T14:05:30-03:00","idDps":"DPS1","chaveAcesso":")" +
      kChave + R"(","nfseXmlGZipB64":")" + Empacotar(nfse) + "\"}")});
  C->NotasFiscais().New()->NFSe() = NotaCompleta();
  TNFSeEmiteResponse& r = C->WebService().Emite;
  r.NumeroLote = "1";
  r.ModoEnvio = TmodoEnvio::meAutomatico;
  C->P().Emite();
  // The text after << is evaluated only if the assertion fails, which here means that the list has
  // at least one item. Items(0) is therefore not touched on an empty list. The same form is used
  // in the other tests.
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  EXPECT_TRUE(r.Sucesso);

  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto req = Servidor->Request(0);
  EXPECT_EQ(req.Method, "POST");
  EXPECT_EQ(req.Path, "/SefinNacional/nfse");
  EXPECT_FALSE(req.ClientCertSubject.empty());
  TTempFolder t;
  const std::string corpo = t.Write("corpo.json", req.Body);
  std::string dps;
  // The body goes through a file so that its quotes don't meet the shell's. External tools unpack
  // it, not the project's own functions, so an error made alike in packing and unpacking would
  // still show. gunzip gives back the exact bytes, which the comparison with XmlRps further down
  // needs.
  ASSERT_EQ(tarvo::teste::ExecutarComando("jq -r .dpsXmlGZipB64 '" + corpo + "' | base64 -d | gunzip", &dps), 0) << dps;
  EXPECT_EQ(ErrosDeSchemaDPS(dps, "1.01"), "");
  const std::string arquivo = t.Write("dps.xml", dps);
  std::string saida;
  // The signature refers to infDPS by its Id, and without a DTD xmlsec1 doesn't know that this
  // attribute is an identifier; --id-attr tells it, or the reference would not be found. With
  // --insecure the certificate is not checked against an authority, so what is proved is that the
  // digest and the signature match the document.
  EXPECT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infDPS '" + arquivo + "'", &saida), 0)
      << saida;
  EXPECT_EQ(dps.find('\n'), std::string::npos);

  // Three sources meet in the response: idNota comes from idDps and Link from chaveAcesso, both in
  // the JSON, while the number 12 appears just inside the packed NFS-e.
  EXPECT_EQ(r.idNota, "DPS1");
  EXPECT_EQ(r.Link, kChave);
  EXPECT_EQ(r.NumeroNota, "12");
  ASSERT_EQ(C->NotasFiscais().Count(), 1);
  const TNotaFiscal& nota = *C->NotasFiscais().Items(0);
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_NE(nota.XmlNfseArmazenado().find("<nNFSe>12</nNFSe>"), std::string::npos);
  // The note keeps the DPS exactly as it was sent, signature included. A copy formatted again or
  // saved before signing would differ here.
  EXPECT_EQ(nota.XmlRps(), dps);
  // The name ends in 12349, the key in the NFS-e's own Id, and not in the 12345 of the answer's
  // chaveAcesso.
  EXPECT_EQ(Arquivos(PastaSalvar(), "35503082211222333000181000000000000126030000012349-nfse.xml").size(), 1u);
  // The check before this one doesn't stop the test when it fails, so the list may be empty here;
  // at(0) then throws and the test ends in a failure, where [0] would read past the end.
  EXPECT_EQ(nota.NomeArq(), Arquivos(PastaSalvar(), "-nfse.xml").at(0));
}

// The DPS is validated against the package the calendar gives for its own dhEmi and tpAmb,
// below the folder of packages; a missing package or a date before the first row sends nothing.
TEST_F(ProvedorNacionalTest, DpsValidadaContraOPacoteDaSuaData) {
  // Issues one DPS from a clean start and returns the descriptions of its errors, one per line.
  // The answer names a key but carries no NFS-e, so a DPS that passes validation and is sent comes
  // back with that complaint, while one refused here shows the reason instead. The schema folder
  // is set after Novo, which would put its own back.
  auto emitir = [&](const std::string& pastaSchemas, TDateTime dhEmi) {
    Novo();
    Servidor->SetAnswers({TRespostaMunicipal::Json(R"({"idDps":"DPS1","chaveAcesso":")" + kChave + "\"}")});
    C->Configuracoes().Arquivos().SetPathSchemas(pastaSchemas);
    C->NotasFiscais().New()->NFSe() = NotaCompleta();
    // The date is changed on the note inside the list, since that is the object Emite reads.
    C->NotasFiscais().Items(0)->NFSe().DataEmissao = dhEmi;
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.NumeroLote = "1";
    r.ModoEnvio = TmodoEnvio::meAutomatico;
    C->P().Emite();
    std::string erros;
    for (int i = 0; i < r.Erros.Count(); ++i) erros += r.Erros.Items(i)->Descricao + "\n";
    return erros;
  };
  // The shared folder of packages: nfse/nacional-1.01 holds DPS_v1.01.xsd, and the DPS goes
  // (the stand-in's answer holds no NFS-e).
  EXPECT_EQ(emitir(tarvo::teste::SharedPath("schemas"), EncodeDateTime(2026, 3, 10, 14, 5, 9)),
            "Não foi retornado nenhuma NFSe.\n");
  EXPECT_EQ(Servidor->RequestCount(), 1u);

  const std::string vazia = Pasta->Path("vazia");
  fs::create_directories(vazia);
  const std::string falta = emitir(vazia, EncodeDateTime(2026, 3, 10, 14, 5, 9));
  EXPECT_NE(falta.find("Pacote de schemas nacional-1.01 (NFS-e nacional, em vigor a partir de 10/12/2025) não encontrado: "
                       "procurado em " + vazia + "/nfse/nacional-1.01/"),
            std::string::npos)
      << falta;
  // Novo, called inside emitir, cleared the earlier requests, so this zero speaks of the last
  // issue alone.
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // The last second of 31 August 2023. Just the year is looked for in the message, so its wording
  // may change without breaking this check.
  const std::string antes = emitir(tarvo::teste::SharedPath("schemas"), EncodeDateTime(2023, 8, 31, 23, 59, 59));
  EXPECT_NE(antes.find("2023"), std::string::npos) << antes;
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The reform layout's dates: the IBS/CBS group is refused missing before anything is sent from
// 01/01/2027 and not on 31/12/2026; a DPS of a release without a package is checked by the
// program's own tables, goes signed, and the answer and the log say it was checked without its
// official schema.
TEST_F(ProvedorNacionalTest, GrupoIbsCbsExigidoNaDataDaDps) {
  // Holds the log lines of the latest issue: emitir empties it each time and connects it to the
  // new component, because the handler set on the former one is lost with it.
  std::vector<std::string> log;
  // Issues the minimal note with a chosen date, tax group and kind of issuer, and returns the
  // error codes, each followed by a space. Comparing the whole text, as in "X203 ", also catches
  // an extra error. X203 means here that the DPS was sent and the answer had no NFS-e; another
  // code means that it was refused on the way.
  auto emitir = [&](TDateTime dhEmi, bool comIbsCbs, TOptanteSN simples) {
    Novo();
    log.clear();
    C->SetOnGerarLog([&](const std::string& linha, bool&) { log.push_back(linha); });
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas"));
    Servidor->SetAnswers({TRespostaMunicipal::Json(R"({"idDps":"DPS1","chaveAcesso":")" + kChave + "\"}")});
    TNFSe n = NotaMinima();
    n.DataEmissao = dhEmi;
    // A TDateTime counts days and keeps the time of day in its fraction, so floor leaves the date
    // alone: 31/12/2026 23:59 becomes 31/12/2026 00:00. The competence thus follows the day of
    // issue in each case.
    n.Competencia = std::floor(dhEmi);
    n.OptanteSN = simples;
    // An issuer under Simples Nacional has to state its regimes and its activity as well. The
    // values 1 and 7 are looked for later in the XML as regApIBSCBSSN and cAtvSN.
    if (simples != TOptanteSN::osnNaoOptante) {
      n.RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisMunicipalpeloSN;
      n.RegimeApuracaoIBSCBSSN = 1;
      n.AtividadeSN = 7;
    }
    // The smallest group the tests need: the same values, 0 for indFinal, 030101 and 000, are then
    // searched in this order in the DPS that was sent.
    if (comIbsCbs) {
      n.IBSCBS.indFinal = TindFinal::ifNao;
      n.IBSCBS.cIndOp = "030101";
      n.IBSCBS.valores.trib.gIBSCBS.CST = TCSTIBSCBS::cst000;
      n.IBSCBS.valores.trib.gIBSCBS.cClassTrib = "000001";
    }
    C->NotasFiscais().New()->NFSe() = n;
    TNFSeEmiteResponse& r = C->WebService().Emite;
    r.NumeroLote = "1";
    r.ModoEnvio = TmodoEnvio::meAutomatico;
    C->P().Emite();
    std::string codigos;
    for (int i = 0; i < r.Erros.Count(); ++i) codigos += r.Erros.Items(i)->Codigo + " ";
    return codigos;
  };
  // Unpacks the DPS from the first recorded request, so it must follow an issue that reached the
  // server. Since emitir clears the requests through Novo, the first is also the one just made.
  auto dpsEnviada = [&]() {
    TTempFolder t;
    const std::string corpo = t.Write("corpo.json", Servidor->Request(0).Body);
    std::string dps;
    EXPECT_EQ(tarvo::teste::ExecutarComando("jq -r .dpsXmlGZipB64 '" + corpo + "' | base64 -d | gunzip", &dps), 0);
    return dps;
  };
  // Checks the signature as Emissao does but returns the result, so that the caller can print the
  // DPS when it fails. The Id of infDPS has to be announced to xmlsec1 here too.
  auto assinaturaConfere = [&](const std::string& dps) {
    TTempFolder t;
    const std::string arquivo = t.Write("dps.xml", dps);
    std::string saida;
    return tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infDPS '" + arquivo + "'", &saida) == 0;
  };

  // 31/12/2026: the group may be missing; the answer names no NFS-e (X203), but the DPS went.
  EXPECT_EQ(emitir(EncodeDateTime(2026, 12, 31, 23, 59, 0), false, TOptanteSN::osnNaoOptante), "X203 ");
  // This has to stop the test, because dpsEnviada reads the first request right after it.
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  std::string dps = dpsEnviada();
  EXPECT_TRUE(assinaturaConfere(dps)) << dps;
  // finNFSe directly after tpEmit shows that the DPS was written in the reform layout, even though
  // its IBS/CBS group is absent.
  EXPECT_NE(dps.find("<tpEmit>1</tpEmit><finNFSe>0</finNFSe>"), std::string::npos) << dps;
  // Taken after emitir and not before: the component is replaced inside it, and an earlier
  // reference would point into the destroyed one.
  const TNFSeEmiteResponse& r = C->WebService().Emite;
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_NE(r.Alertas.Items(0)->Descricao.find("verificada sem o seu schema oficial"), std::string::npos);
  bool registrado = false;
  // The flag keeps a match once found, so one line with the text is enough, wherever it stands in
  // the log.
  for (const std::string& l : log) registrado = registrado || l.find("verificada sem o seu schema oficial") != std::string::npos;
  EXPECT_TRUE(registrado);

  // 01/01/2027: refused here, nothing sent.
  EXPECT_EQ(emitir(EncodeDateTime(2027, 1, 1, 0, 0, 0), false, TOptanteSN::osnNaoOptante), "E0855 ");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // With the group, a general issuer and a Simples Nacional issuer go, signed.
  for (TOptanteSN simples : {TOptanteSN::osnNaoOptante, TOptanteSN::osnOptanteMEEPP}) {
    SCOPED_TRACE(OptanteSNToStr(simples));
    EXPECT_EQ(emitir(EncodeDateTime(2027, 1, 4, 10, 0, 0), true, simples), "X203 ");
    ASSERT_EQ(Servidor->RequestCount(), 1u);
    dps = dpsEnviada();
    EXPECT_TRUE(assinaturaConfere(dps)) << dps;
    EXPECT_NE(dps.find("<IBSCBS><indFinal>0</indFinal><cIndOp>030101</cIndOp><valores><trib><CST>000</CST>"), std::string::npos) << dps;
    if (simples != TOptanteSN::osnNaoOptante) {
      EXPECT_NE(dps.find("<regApIBSCBSSN>1</regApIBSCBSSN><cAtvSN>7</cAtvSN>"), std::string::npos) << dps;
    }
  }

  // Before the releases (Produção Restrita: release 1 from 20/10/2026) the DPS is validated
  // against the package of its date, as ever.
  EXPECT_EQ(emitir(EncodeDateTime(2026, 10, 19, 10, 0, 0), true, TOptanteSN::osnNaoOptante), "X203 ");
  // No alert here marks the difference from the dates above: the official schema was available and
  // used, and the next check repeats that validation from outside the provider.
  EXPECT_EQ(C->WebService().Emite.Alertas.Count(), 0);
  EXPECT_EQ(ErrosDeSchemaDPS(dpsEnviada(), "1.01"), "");
}

// Two ways to end without a note. In the first the DPS is sent and the answer lacks the NFS-e,
// giving X203; in the second the list holds two notes, over the limit of one, and X003 comes
// before anything is sent.
TEST_F(ProvedorNacionalTest, EmissaoSemNFSeOuComDuasNotas) {
  Servidor->SetAnswers({TRespostaMunicipal::Json(R"({"idDps":"DPS9","chaveAcesso":")" + kChave + "\"}")});
  C->NotasFiscais().New()->NFSe() = NotaMinima();
  TNFSeEmiteResponse& r = C->WebService().Emite;
  r.NumeroLote = "1";
  C->P().Emite();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X203");
  // The identifiers of the answer are kept even though the issue counts as failed, so the caller
  // still has the key with which to query the note.
  EXPECT_EQ(r.idNota, "DPS9");
  EXPECT_EQ(r.Link, kChave);
  EXPECT_FALSE(r.Sucesso);

  Novo();
  C->NotasFiscais().New()->NFSe() = NotaMinima();
  C->NotasFiscais().New()->NFSe() = NotaMinima();
  // A new name on purpose: r belonged to the component that Novo has just destroyed.
  TNFSeEmiteResponse& d = C->WebService().Emite;
  d.NumeroLote = "1";
  C->P().Emite();
  ASSERT_EQ(d.Erros.Count(), 1);
  EXPECT_EQ(d.Erros.Items(0)->Codigo, "X003");
  EXPECT_EQ(d.Erros.Items(0)->Descricao, "Conjunto de DPS transmitidos (máximo de 1 DPS) excedido. Quantidade atual: 2");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// A note the list does not hold arrives as a new note; the PDF form is kept as the answer's bytes.
TEST_F(ProvedorNacionalTest, ConsultaPelaChave) {
  const std::string nfse = tarvo::teste::ReadTestFile(tarvo::teste::SourceDir() + "/tests/nfse/providers/nacional/fixtures/nfse_v1.01.xml");
  Servidor->SetAnswers({TRespostaMunicipal::Json(R"({"nfseXmlGZipB64":")" + Empacotar(nfse) + "\"}")});
  TNFSeConsultaNFSeResponse& r = C->WebService().ConsultaNFSe;
  r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorChave;
  r.InfConsultaNFSe.ChaveNFSe = kChave;
  C->P().ConsultaNFSe();
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  ASSERT_EQ(C->NotasFiscais().Count(), 1);
  // The number 123 comes from the DPS inside the NFS-e, since the list was empty and the request
  // gave nothing but a key. That is how a note issued elsewhere can later be found by its DPS.
  EXPECT_EQ(C->NotasFiscais().Items(0)->NFSe().IdentificacaoRps.Numero, "123");
  // Unlike Emite, this query leaves NumeroNota empty although the NFS-e read has the number 12;
  // the number has to be taken from the note.
  EXPECT_TRUE(r.NumeroNota.empty());

  Novo();
  const std::string pdf = "%PDF-1.7 conteúdo";
  Servidor->SetAnswers({tarvo::teste::TScriptedAnswer::Text(pdf, "application/pdf")});
  TNFSeConsultaNFSeResponse& p = C->WebService().ConsultaNFSe;
  p.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorChave;
  // The kind of return changes how the body is treated: it is not parsed as JSON but saved as it
  // is. The file is named by the key asked for, as a PDF offers no Id to read.
  p.InfConsultaNFSe.tpRetorno = TtpRetorno::trPDF;
  p.InfConsultaNFSe.ChaveNFSe = kChave;
  C->P().ConsultaNFSe();
  EXPECT_EQ(p.Erros.Count(), 0);
  const auto arquivos = Arquivos(PastaSalvar(), kChave + "-nfse.pdf");
  ASSERT_EQ(arquivos.size(), 1u);
  EXPECT_EQ(tarvo::teste::ReadFile(arquivos[0]), pdf);
}

// Each operation is called without the one field it can't do without, and refuses with a single
// error before sending. The codes differ: X126 for the Id of the DPS, X118 for the key in a query
// and X004 for the key of an event to be sent.
TEST_F(ProvedorNacionalTest, EntradasAusentes) {
  const struct {
    const char* Nome;
    std::function<TNFSeWebserviceResponse&(TComponenteNacional&)> Executar;
    const char* Codigo;
  } casos[] = {
      {"DPS sem Id",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.P().ConsultaNFSeporRps();
         return c.WebService().ConsultaNFSeporRps;
       },
       "X126"},
      {"NFS-e sem chave",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.WebService().ConsultaNFSe.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorChave;
         c.P().ConsultaNFSe();
         return c.WebService().ConsultaNFSe;
       },
       "X118"},
      {"eventos sem chave",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.P().ConsultarEvento();
         return c.WebService().ConsultarEvento;
       },
       "X118"},
      {"DANFSe sem chave",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.P().ObterDANFSE();
         return c.WebService().ObterDANFSE;
       },
       "X118"},
      {"evento sem chave",
       [](TComponenteNacional& c) -> TNFSeWebserviceResponse& {
         c.P().EnviarEvento();
         return c.WebService().EnviarEvento;
       },
       "X004"},
  };
  // Novo is not called between cases. That works because the five cases use five different
  // responses, so no error count carries over, and the zero at the end covers the whole table.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TNFSeWebserviceResponse& r = caso.Executar(*C);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Codigo);
    EXPECT_FALSE(r.Sucesso);
  }
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The message lists of a JSON answer, whatever the HTTP status: an error list becomes the
// response's errors with the API's codes; an answer outside 2xx without one is an error too.
TEST_F(ProvedorNacionalTest, MensagensDaResposta) {
  // The query by Id of the DPS serves as the vehicle. The table fixes several rules: the lists are
  // accepted under names with and without a capital, as an array or as a single object; an entry
  // with an empty code is skipped, so that answer still succeeds; alerts don't spoil success; and
  // HTTP 400 without a list gives X999, while a body that isn't JSON gives X803 even with HTTP
  // 200.
  const struct {
    const char* Nome;
    std::string Corpo;
    int Status;
    std::vector<std::string> Erros;
    std::vector<std::string> Alertas;
    bool Sucesso;
    std::string idNota;
  } casos[] = {
      {"sucesso", R"({"dataHoraProcessamento":"2026-01-05T10:11:12-03:00","chaveAcesso":")" + kChave + "\"}", 200,
       {}, {}, true, kChave},
      {"lista de erros com HTTP 400",
       R"({"erros":[{"Codigo":"E0014","Descricao":"DPS já existe","Complemento":"id"},{"codigo":"E0020","descricao":"outro"}]})",
       400, {"E0014", "E0020"}, {}, false, ""},
      {"um erro como objeto", R"({"erros":{"codigo":"E1","descricao":"d","complemento":"c"}})", 400, {"E1"}, {}, false,
       ""},
      {"erros em Erros e erro", R"({"Erros":[{"Codigo":"E2"}],"erro":{"Codigo":"E3"}})", 400, {"E2", "E3"}, {}, false,
       ""},
      {"código sem texto recebe o do sistema nacional", R"({"erros":[{"Codigo":"E0390"}]})", 400,
       {"E0390"}, {}, false, ""},
      {"códigos vazios", R"({"erros":[{"Codigo":"","codigo":""}]})", 200, {}, {}, true, ""},
      {"alertas", R"({"alertas":[{"Codigo":"A1","Descricao":"al"}],"Alertas":{"codigo":"A2"}})", 200, {},
       {"A2", "A1"}, true, ""},
      {"HTTP 400 sem lista", R"({"title":"Bad Request","status":400})", 400, {"X999"}, {}, false, ""},
      {"campos ausentes", "{}", 200, {}, {}, true, ""},
      {"texto que não é JSON", "nada aqui", 200, {"X803"}, {}, false, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Novo();
    Servidor->SetAnswers({TRespostaMunicipal::Json(caso.Corpo, caso.Status)});
    TNFSeConsultaNFSeporRpsResponse& r = C->WebService().ConsultaNFSeporRps;
    // A value is needed for the query to be sent at all; left empty, it would end in X126 and no
    // answer would be read.
    r.NumeroRps = "DPS1";
    C->P().ConsultaNFSeporRps();
    std::vector<std::string> erros, alertas;
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i)->Codigo);
    for (int i = 0; i < r.Alertas.Count(); ++i) alertas.push_back(r.Alertas.Items(i)->Codigo);
    // The comparison includes the order. In the alerts case the document has "alertas" before
    // "Alertas", yet A2 is expected before A1: the capitalised list is read first, whatever the
    // order in the JSON.
    EXPECT_EQ(erros, caso.Erros);
    EXPECT_EQ(alertas, caso.Alertas);
    EXPECT_EQ(r.Sucesso, caso.Sucesso);
    EXPECT_EQ(r.idNota, caso.idNota);
    // Picks the case with two errors out of the table, to check the texts as well. Complemento
    // ends up in Correcao, not in the description.
    if (caso.Status == 400 && caso.Erros.size() == 2 && caso.Erros[0] == "E0014") {
      EXPECT_EQ(r.Erros.Items(0)->Descricao, "DPS já existe");
      EXPECT_EQ(r.Erros.Items(0)->Correcao, "id");
    }
    // The answer sent a code and no text, so this description has to come from the provider's own
    // knowledge of the national codes.
    if (caso.Erros == std::vector<std::string>{"E0390"}) {
      EXPECT_EQ(r.Erros.Items(0)->Descricao,
                "O grupo de informações de Atividade/Evento é obrigatório quando o código de tributação nacional "
                "pertencer ao item 12 da lista de serviços.");
    }
  }
  // C is still the component of the last case, whose body was not JSON: the date stays at zero
  // when none could be read.
  EXPECT_EQ(C->WebService().ConsultaNFSeporRps.Data, 0);
  Novo();
  // The first body again, for its date. 10:11:12-03:00 is expected as 10:11:12: the time is kept
  // as written, without converting the offset.
  Servidor->SetAnswers({TRespostaMunicipal::Json(casos[0].Corpo)});
  C->WebService().ConsultaNFSeporRps.NumeroRps = "DPS1";
  C->P().ConsultaNFSeporRps();
  EXPECT_EQ(C->WebService().ConsultaNFSeporRps.Data, EncodeDateTime(2026, 1, 5, 10, 11, 12));
}

// The request's number names its file (ID) but, as both published layouts have it, stays out
// of the document: the Id is "PRE", the key and the type.
TEST_F(ProvedorNacionalTest, PedidoDeEvento) {
  // The closing quote is part of the text searched, so a sequence after the type 101101 would
  // break the match. This is the positive half of the rule; the search for nPedRegEvento is the
  // negative one.
  const std::string id = "Id=\"PRE" + kChave + "101101\"";
  // Contem lists what the XML must have and NaoContem what it must not. The author's element
  // depends on the length: 11 characters give CPFAutor, and "123.456.789-01", with 14, goes as
  // CNPJAutor, punctuation included. The sequence is padded to at least three digits, so 1 gives
  // 001 and 1000 stays whole. Layout 1.00 wraps the reason of a rejection in infRej and 1.01 does
  // not.
  const struct {
    const char* Nome;
    TVersaoNFSe Versao;
    TtpEvento Tipo;
    int Sequencia;
    const char* Autor;
    const char* Motivo;
    std::string ID;
    std::vector<std::string> Contem;
    std::vector<std::string> NaoContem;
  } casos[] = {
      {"cancelamento, sequência 1", TVersaoNFSe::ve101, TtpEvento::teCancelamento, 1, "11222333000181",
       "Erro no valor", kChave + "101101001",
       {id, "<CNPJAutor>11222333000181</CNPJAutor>",
        "<e101101><xDesc>Cancelamento de NFS-e</xDesc><cMotivo>2</cMotivo><xMotivo>Erro no valor</xMotivo></e101101>"},
       {"CPFAutor", "nPedRegEvento"}},
      {"sequência 1000", TVersaoNFSe::ve101, TtpEvento::teCancelamento, 1000, "11222333000181", "x",
       kChave + "1011011000", {id}, {"nPedRegEvento"}},
      {"CPF", TVersaoNFSe::ve101, TtpEvento::teConfirmacaoTomador, 1, "12345678901", "", kChave + "203202001",
       {"<CPFAutor>12345678901</CPFAutor>", "<e203202><xDesc>Manifestação de NFS-e - Confirmação do Tomador</xDesc></e203202>"},
       {"CNPJAutor", "cMotivo"}},
      {"CPF com pontuação conta caracteres", TVersaoNFSe::ve101, TtpEvento::teConfirmacaoPrestador, 1,
       "123.456.789-01", "", kChave + "202201001", {"<CNPJAutor>123.456.789-01</CNPJAutor>"}, {}},
      {"rejeição em 1.01", TVersaoNFSe::ve101, TtpEvento::teRejeicaoTomador, 1, "11222333000181", "A & B <c>",
       kChave + "203206001",
       {"<e203206><xDesc>Manifestação de NFS-e - Rejeição do Tomador</xDesc><cMotivo>2</cMotivo><xMotivo>A &amp; B &lt;c&gt;</xMotivo></e203206>"},
       {"infRej"}},
      {"rejeição em 1.00", TVersaoNFSe::ve100, TtpEvento::teRejeicaoPrestador, 1, "11222333000181", "Nao",
       kChave + "202205001",
       {"versao=\"1.00\"", "<e202205><xDesc>Rejeição do Prestador</xDesc><infRej><cMotivo>2</cMotivo><xMotivo>Nao</xMotivo></infRej></e202205>"},
       {}},
      {"substituição", TVersaoNFSe::ve101, TtpEvento::teCancelamentoSubstituicao, 3, "11222333000181", "Troca",
       kChave + "105102003", {"<chSubstituta>" + kChave + "</chSubstituta>"}, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Version and calendar are changed first and Configuracao runs after them, so that the
    // provider takes up the layout of this case; the component itself stays the same through the
    // table, since nothing is sent.
    C->Configuracoes().Geral().SetVersao(caso.Versao);
    C->SetCalendario(&CalendarioDaVersao(caso.Versao));
    C->P().Configuracao();
    // The author of the request is taken from the configured issuer and is no field of the event,
    // so each case changes the configuration to get its CPF or CNPJ.
    C->Configuracoes().Geral().Emitente().CNPJ = caso.Autor;
    TpedRegEvento p;
    p.tpAmb = 2;
    p.verAplic = "Tarvo";
    p.dhEvento = EncodeDateTime(2026, 1, 6, 9, 0, 0);
    p.chNFSe = kChave;
    p.nPedRegEvento = caso.Sequencia;
    p.tpEvento = caso.Tipo;
    p.cMotivo = 2;
    p.xMotivo = caso.Motivo;
    // Filled in for all the cases, though just the substitution is expected to write it, as
    // chSubstituta.
    p.chSubstituta = kChave;
    // Besides returning the XML, the call fills p.ID, which is checked next. That ID includes the
    // sequence, so it differs from the Id inside the document by more than the "PRE".
    const std::string xml = C->P().GerarPedidoEvento(p);
    EXPECT_EQ(p.ID, caso.ID);
    // A match at position 0 means that nothing stands before the XML declaration, and that the
    // namespace is the first attribute of the root.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedRegEvento xmlns=\"", 0), 0u) << xml;
    EXPECT_NE(xml.find("<dhEvento>2026-01-06T09:00:00-03:00</dhEvento>"), std::string::npos) << xml;
    for (const std::string& t : caso.Contem) EXPECT_NE(xml.find(t), std::string::npos) << t << "\n" << xml;
    for (const std::string& t : caso.NaoContem) EXPECT_EQ(xml.find(t), std::string::npos) << t;
    EXPECT_EQ(xml.find('\n'), std::string::npos);
  }
}

// The request travels signed, schema-valid, gzip-packed and in Base64 inside its JSON member;
// the answer's event is read and kept.
TEST_F(ProvedorNacionalTest, EventoDeCancelamento) {
  Servidor->SetAnswers({TRespostaMunicipal::Json(
      R"({"dataHoraProcessamento":"2026-01-06T09:30:00-03:00","eventoXmlGZipB64":")" + Empacotar(Evento("101101")) +
      "\"}")});
  TNFSeEnviarEventoResponse& r = C->WebService().EnviarEvento;
  // A reference into the response itself: EnviarEvento has no parameters and reads the request
  // from there, so a copy filled in here would be ignored.
  TpedRegEvento& p = r.InfEvento.pedRegEvento;
  p.tpAmb = 2;
  p.verAplic = "Tarvo 1.0";
  p.dhEvento = EncodeDateTime(2026, 1, 6, 9, 0, 0);
  p.chNFSe = kChave;
  p.nPedRegEvento = 1;
  p.tpEvento = TtpEvento::teCancelamento;
  p.cMotivo = 1;
  p.xMotivo = "Erro na emissão & no valor";
  C->P().EnviarEvento();
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  EXPECT_TRUE(r.Sucesso);

  ASSERT_EQ(Servidor->RequestCount(), 1u);
  const auto req = Servidor->Request(0);
  EXPECT_EQ(req.Method, "POST");
  EXPECT_EQ(req.Path, "/SefinNacional/nfse/" + kChave + "/eventos");
  EXPECT_FALSE(req.ClientCertSubject.empty());
  TTempFolder t;
  const std::string corpo = t.Write("corpo.json", req.Body);
  std::string xml;
  ASSERT_EQ(tarvo::teste::ExecutarComando(
                "jq -r .pedidoRegistroEventoXmlGZipB64 '" + corpo + "' | base64 -d | gunzip", &xml),
            0)
      << xml;
  const std::string arquivo = t.Write("pedido.xml", xml);
  std::string saida;
  // The schema comes from the shared package and is applied by xmllint, apart from the validation
  // the provider does before sending.
  EXPECT_EQ(tarvo::teste::ExecutarComando(
                "xmllint --noout --schema '" +
                    tarvo::teste::SharedPath("schemas/nfse/nacional-1.01/pedRegEvento_v1.01.xsd") + "' '" + arquivo + "'",
                &saida),
            0)
      << saida;
  // Here the signed element is infPedReg, so its Id is the one xmlsec1 has to be told about; with
  // infDPS, as in the DPS, the reference would not resolve.
  EXPECT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infPedReg '" + arquivo + "'", &saida),
            0)
      << saida;
  EXPECT_NE(xml.find("<xMotivo>Erro na emissão &amp; no valor</xMotivo>"), std::string::npos);

  // The event's Id without its "EVT": the 50 digits of the key, 101101 for the type and 001 for
  // the sequence. The two files saved below carry the same number and differ in their ending, one
  // for the request and one for the event received.
  EXPECT_EQ(r.idEvento, kChave + "101101001");
  EXPECT_EQ(r.nSeqEvento, 1);
  EXPECT_EQ(r.tpEvento, TtpEvento::teCancelamento);
  EXPECT_TRUE(r.SucessoCanc);
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(r.idNota, kChave);
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 1, 6, 9, 30, 0));
  // The response keeps the event unpacked, byte for byte as it was before gzip and Base64, and not
  // the JSON around it.
  EXPECT_EQ(r.ArquivoRetorno, Evento("101101"));
  ASSERT_EQ(Arquivos(PastaSalvar(), kChave + "101101001-procEveNFSe.xml").size(), 1u);
  EXPECT_EQ(r.PathNome, Arquivos(PastaSalvar(), kChave + "101101001-procEveNFSe.xml")[0]);
  EXPECT_EQ(Arquivos(PastaSalvar(), kChave + "101101001-pedRegEvento.xml").size(), 1u);
}

// The releases left the events as they were: a request of a release's date, whose row has no
// package for the DPS, is validated against the events' package of the row and goes; with no
// package for the events either it is refused before sending, never sent unchecked.
TEST_F(ProvedorNacionalTest, EventoNaDataDeUmaRelease) {
  // A calendar of one row: from 07/12/2026 in Homologação there is no package, and the row names
  // none for the events either. The component receives its address, so it is declared outside the
  // loop and outlives the issue that uses it.
  const TCalendarioLeiautes semPacoteDeEventos = TCalendarioLeiautes::Ler(
      "[NFSeNacional Homologacao 2026-12-07]\nPacote = Nenhum\nVersoes = Documento 1.01, Evento 1.01\n"
      "ReleaseDPS = 3\nFonte = release 3 sem pacote\n");
  for (const bool comPacoteDeEventos : {true, false}) {
    SCOPED_TRACE(comPacoteDeEventos ? "the program's calendar" : "no package for the events");
    Novo();
    // Has to follow Novo, since the calendar is set on the component that Novo creates.
    if (!comPacoteDeEventos) C->SetCalendario(&semPacoteDeEventos);
    Servidor->SetAnswers({TRespostaMunicipal::Json(
        R"({"dataHoraProcessamento":"2026-12-10T09:30:00-03:00","eventoXmlGZipB64":")" + Empacotar(Evento("101101")) +
        "\"}")});
    TNFSeEnviarEventoResponse& r = C->WebService().EnviarEvento;
    TpedRegEvento& p = r.InfEvento.pedRegEvento;
    p.tpAmb = 2;
    p.verAplic = "Tarvo 1.0";
    // Three days after the row's 07/12/2026, so the row applies; tpAmb 2 is what matches its
    // Homologacao, which the error message names too.
    p.dhEvento = EncodeDateTime(2026, 12, 10, 9, 0, 0);
    p.chNFSe = kChave;
    p.nPedRegEvento = 1;
    p.tpEvento = TtpEvento::teCancelamento;
    p.cMotivo = 1;
    p.xMotivo = "Erro na emissão";
    C->P().EnviarEvento();
    if (comPacoteDeEventos) {
      ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
      ASSERT_EQ(Servidor->RequestCount(), 1u);
      TTempFolder t;
      const std::string corpo = t.Write("corpo.json", Servidor->Request(0).Body);
      std::string xml;
      ASSERT_EQ(tarvo::teste::ExecutarComando(
                    "jq -r .pedidoRegistroEventoXmlGZipB64 '" + corpo + "' | base64 -d | gunzip", &xml),
                0);
      // The request still goes in layout 1.01 on a date when the DPS already has a new release.
      EXPECT_NE(xml.find("versao=\"1.01\""), std::string::npos) << xml;
    } else {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, "X800");
      EXPECT_NE(r.Erros.Items(0)->Descricao.find("Não há pacote oficial de schemas para NFS-e nacional a partir de "
                                                 "07/12/2026 (Homologação)"),
                std::string::npos)
          << r.Erros.Items(0)->Descricao;
      EXPECT_EQ(Servidor->RequestCount(), 0u);
    }
  }
}

TEST_F(ProvedorNacionalTest, RespostasDeEvento) {
  // Tipo needs attention: the request is a rejection by the customer, yet the cases without a
  // readable event expect teCancelamento. The response's type is thus read from the returned event
  // and not copied from the request. A missing member is no error, an empty one gives X211, and
  // one that can't be decoded gives X803.
  const struct {
    const char* Nome;
    std::string Corpo;
    bool SucessoCanc;
    const char* DescSituacao;
    const char* Erro;
    TtpEvento Tipo;
  } casos[] = {
      {"rejeição do tomador", R"({"eventoXmlGZipB64":")" + Empacotar(Evento("203206")) + "\"}", false, "", "",
       TtpEvento::teRejeicaoTomador},
      {"sem evento", R"({"dataHoraProcessamento":"2026-01-06T09:30:00"})", false, "", "", TtpEvento::teCancelamento},
      {"evento vazio", R"({"eventoXmlGZipB64":""})", false, "", "X211", TtpEvento::teCancelamento},
      {"evento que não é Base64", R"({"eventoXmlGZipB64":"@@@"})", false, "", "X803", TtpEvento::teCancelamento},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Novo();
    Servidor->SetAnswers({TRespostaMunicipal::Json(caso.Corpo)});
    TNFSeEnviarEventoResponse& r = C->WebService().EnviarEvento;
    TpedRegEvento& p = r.InfEvento.pedRegEvento;
    p.tpAmb = 2;
    p.verAplic = "Tarvo";
    p.dhEvento = EncodeDateTime(2026, 1, 6, 9, 0, 0);
    p.chNFSe = kChave;
    p.nPedRegEvento = 1;
    p.tpEvento = TtpEvento::teRejeicaoTomador;
    p.cMotivo = 1;
    p.xMotivo = "Serviço não prestado";
    C->P().EnviarEvento();
    // Unlike the other assertions, this one can fail with an empty error list, so the message asks
    // for the count before reading Items(0).
    ASSERT_EQ(Servidor->RequestCount(), 1u) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
    EXPECT_EQ(r.SucessoCanc, caso.SucessoCanc);
    EXPECT_EQ(r.DescSituacao, caso.DescSituacao);
    EXPECT_EQ(r.tpEvento, caso.Tipo);
    // Looks at the first character: an empty text in the table means that no error is expected.
    if (*caso.Erro) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      EXPECT_FALSE(r.Sucesso);
    } else {
      EXPECT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
      EXPECT_TRUE(r.Sucesso);
    }
  }
}

// One event asked by type and sequence comes wrapped in Base64 twice.
TEST_F(ProvedorNacionalTest, ConsultaDeEventoPorSequencia) {
  // Empacotar gives one layer of Base64 and EncodeBase64 adds the second. The outer layer belongs
  // to the query with a sequence; EventoComIdQuebrado asks without one and packs its event once.
  Servidor->SetAnswers({TRespostaMunicipal::Json(R"({"eventos":[{"chaveAcesso":")" + kChave +
                                                 R"(","tipoEvento":"101101","arquivoXml":")" +
                                                 EncodeBase64(Empacotar(Evento("101101", 2))) + "\"}]}")});
  TNFSeConsultarEventoResponse& r = C->WebService().ConsultarEvento;
  r.ChaveNFSe = kChave;
  r.tpEvento = TtpEvento::teCancelamento;
  r.nSeqEvento = 2;
  C->P().ConsultarEvento();
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  ASSERT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(r.Resumos.Items(0)->ChaveDFe, kChave);
  EXPECT_EQ(r.Resumos.Items(0)->TipoDoc, "Evento de Cancelamento de NFS-e");
  // With the sequence asked for, the data of the event are expected in the response itself as well
  // as in its summary list.
  EXPECT_EQ(r.idEvento, kChave + "101101002");
  EXPECT_EQ(r.nSeqEvento, 2);
  EXPECT_EQ(r.idNota, kChave);
  EXPECT_EQ(Arquivos(PastaSalvar(), kChave + "101101002-procEveNFSe.xml").size(), 1u);
}

TEST_F(ProvedorNacionalTest, DownloadDoDANFSe) {
  // Control characters and the byte 0xFF are there to show that the body is not handled as text.
  // The space after \xff is needed: a hexadecimal escape takes as many digits as follow, and the b
  // of "binario" is one.
  const char bytes[] = "%PDF-1.4\n\x01\x02\xff binario\n%%EOF";
  // The length is given explicitly, less the terminator that sizeof counts, so the string doesn't
  // depend on where a zero byte stands.
  const std::string pdf(bytes, sizeof bytes - 1);
  // Both the status and the body decide. A PDF is accepted with 200 and refused with 502; a page
  // that has %PDF- in the middle is refused with 200, so the mark must be at the beginning. An
  // error list from the API gives its own code even with 200.
  const struct {
    const char* Nome;
    std::string Corpo;
    int Status;
    const char* Erro;
    bool Pdf;
  } casos[] = {
      {"PDF", pdf, 200, "", true},
      {"não encontrado", R"({"type":"x","title":"Not Found","status":404})", 404, "X214", false},
      // Only a PDF is kept: a proxy's page is no print-out, whatever the status says.
      {"página HTML com 200", "<html><body>Manutenção programada %PDF-</body></html>", 200, "X214", false},
      {"página HTML com 502", "<html><body>502 Bad Gateway</body></html>", 502, "X999", false},
      {"PDF com 502", pdf, 502, "X999", false},
      {"erro da API com 200", R"({"erros":[{"Codigo":"E0404","Descricao":"NFS-e não encontrada"}]})", 200, "E0404",
       false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Novo();
    // Each body is announced as application/pdf, the JSON and HTML ones too, so the declared type
    // can't be what tells a print-out from the rest.
    Servidor->SetAnswers({tarvo::teste::TScriptedAnswer::Text(caso.Corpo, "application/pdf", caso.Status)});
    TNFSeObterDANFSEResponse& r = C->WebService().ObterDANFSE;
    r.ChaveNFSe = kChave;
    C->P().ObterDANFSE();
    const auto arquivos = Arquivos(PastaSalvar(), kChave + "-nfse.pdf");
    if (caso.Pdf) {
      EXPECT_EQ(r.Erros.Count(), 0);
      EXPECT_TRUE(r.Sucesso);
      ASSERT_EQ(arquivos.size(), 1u);
      EXPECT_EQ(tarvo::teste::ReadFile(arquivos[0]), pdf);
    } else {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, caso.Erro);
      EXPECT_TRUE(arquivos.empty());
    }
  }
}

// A key with separators reaches no other route of the API; one that is not a national key
// names no file either: it is refused before anything is sent, not cut down to its digits.
TEST_F(ProvedorNacionalTest, ChaveComSeparadores) {
  TNFSeConsultarEventoResponse& e = C->WebService().ConsultarEvento;
  e.ChaveNFSe = "../a/b?c=1";
  e.tpEvento = TtpEvento::teNenhum;
  C->P().ConsultarEvento();
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  // The slashes, the question mark and the equals sign are escaped, so the whole key stays one
  // segment of the path: the dots climb to no other route and nothing becomes a query string.
  EXPECT_EQ(Servidor->Request(0).Path, "/SefinNacional/nfse/..%2Fa%2Fb%3Fc%3D1/eventos");

  // Four ways to miss the 50 digits: a path, 49 digits with a slash, 49 digits with a letter, and
  // 51 digits. The second and third have the right length, so counting characters would let them
  // through; the last has digits alone, so checking the characters would.
  const std::string quebradas[] = {"../a/b?c=1", kChave.substr(0, 49) + "/", kChave.substr(0, 49) + "x", kChave + "0"};
  for (const std::string& chave : quebradas) {
    SCOPED_TRACE(chave);
    Novo();
    // The server is ready to answer with a PDF, so if a bad key did get through, a file would
    // appear and the checks below would notice.
    Servidor->SetAnswers({tarvo::teste::TScriptedAnswer::Text("%PDF-1.4", "application/pdf")});
    TNFSeObterDANFSEResponse& r = C->WebService().ObterDANFSE;
    r.ChaveNFSe = chave;
    C->P().ObterDANFSE();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
    EXPECT_EQ(r.Erros.Items(0)->Descricao, "Erro de Conexão: Chave da NFS-e inválida: \"" + chave + "\"");
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Servidor->RequestCount(), 0u);
    EXPECT_TRUE(Arquivos(PastaSalvar(), ".pdf").empty());

    // The same component goes on with another operation, whose response has its own error list.
    // The zero requests checked after it therefore cover both attempts.
    TNFSeEnviarEventoResponse& ev = C->WebService().EnviarEvento;
    ev.InfEvento.pedRegEvento.chNFSe = chave;
    ev.InfEvento.pedRegEvento.tpEvento = TtpEvento::teCancelamento;
    C->P().EnviarEvento();
    ASSERT_EQ(ev.Erros.Count(), 1);
    EXPECT_EQ(ev.Erros.Items(0)->Codigo, "X999");
    EXPECT_EQ(Servidor->RequestCount(), 0u);
    EXPECT_TRUE(Arquivos(PastaSalvar(), "-pedRegEvento.xml").empty());
    // The folder that "../a" would reach from the save folder, which is named salvar and lies
    // beside it.
    EXPECT_FALSE(fs::exists(Pasta->Path("a")));
  }
}

// Returned events whose Id is not "EVT" and 59 digits are refused, not named by their digits:
// two broken Ids would otherwise share one file.
TEST_F(ProvedorNacionalTest, EventoComIdQuebrado) {
  const std::string bom = "EVT" + kChave + "101101001";
  // One broken Id for each part of the rule: a letter among the digits, a slash, a wrong prefix,
  // 60 digits instead of 59, and 5,000 digits.
  for (const std::string& id : {"EVT" + kChave + "10110100x", "EVT" + kChave + "1011010/1", "EVX" + kChave + "101101001",
                                "EVT" + kChave + "1011010011", "EVT" + std::string(5000, '7')}) {
    // Cut to 70 characters, or the Id of 5,000 digits would fill the output of a failing test.
    SCOPED_TRACE(id.substr(0, 70));
    Novo();
    std::string evento = Evento("101101");
    // replace throws if the Id isn't found, so this line depends on Evento going on to build
    // exactly this Id for sequence 1.
    evento.replace(evento.find(bom), bom.size(), id);
    Servidor->SetAnswers({TRespostaMunicipal::Json(R"({"eventos":[{"chaveAcesso":")" + kChave +
                                                   R"(","tipoEvento":"101101","arquivoXml":")" + Empacotar(evento) +
                                                   "\"}]}")});
    TNFSeConsultarEventoResponse& r = C->WebService().ConsultarEvento;
    r.ChaveNFSe = kChave;
    C->P().ConsultarEvento();
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X803");
    EXPECT_NE(r.Erros.Items(0)->Descricao.find("Id do evento inválido"), std::string::npos) << r.Erros.Items(0)->Descricao;
    // The message has to quote the Id shortened: with the 5,000 digits in full it would be far
    // beyond 200 characters.
    EXPECT_LT(r.Erros.Items(0)->Descricao.size(), 200u);
    EXPECT_TRUE(Arquivos(PastaSalvar(), "-procEveNFSe.xml").empty());
  }
}

// Hostile distribution answers end as an error of the operation (X999 with the reason), never
// as an exception out of it.
TEST_F(ProvedorNacionalTest, DistribuicaoComRespostaHostil) {
  // The beginning shared by most cases, left open inside the array; each case adds its item and
  // closes the array and the object, except the truncated one, which stops in the middle of a
  // name.
  const std::string lote = R"({"StatusProcessamento":"DOCUMENTOS_LOCALIZADOS","LoteDFe":[)";
  std::string eventoLongo = Evento("101101");
  const std::string id = "EVT" + kChave + "101101001";
  eventoLongo.replace(eventoLongo.find(id), id.size(), "EVT" + std::string(5000, '1'));
  // Motivo is a fragment of the expected message, so each case has to fail for its own reason and
  // not just fail. In the Id with a path, "../../" and four digits replace ten digits: the length
  // stays at 50 and just the content is wrong.
  const struct {
    const char* Nome;
    std::string Corpo;
    int Status;
    const char* Motivo;
  } casos[] = {
      {"JSON cortado", lote + R"({"NSU":1,"TipoDocumento":"NFSE","Arqu)", 200, "parse error"},
      {"página HTML", "<html><body><h1>502 Bad Gateway</h1></body></html>", 502, "parse error"},
      {"NSU fora de qualquer número", lote + R"({"NSU":1e400,"TipoDocumento":"EVENTO"}]})", 200, "number overflow"},
      {"Id de evento de 5.000 dígitos",
       lote + R"({"NSU":1,"TipoDocumento":"EVENTO","ArquivoXml":")" + Empacotar(eventoLongo) + "\"}]}", 200,
       "Id do evento inválido"},
      {"documento com o CRC errado",
       lote + R"({"NSU":1,"TipoDocumento":"EVENTO","ArquivoXml":")" +
           [] {
             std::string gz = CompactarGZip(Evento("101101"));
             // A gzip stream ends in eight bytes, four of CRC and four of length, so the sixth
             // from the end lies in the CRC. Flipping one bit there leaves the compressed data
             // intact: the event unpacks in full and the fault shows only if the checksum is
             // compared.
             gz[gz.size() - 6] ^= 1;
             return EncodeBase64(gz);
           }() +
           "\"}]}",
       200, "incorrect data check"},
      {"aninhamento sem fim", std::string(50000, '[') + std::string(50000, ']'), 200, "níveis de aninhamento"},
      // NSUs, numbers and Ids by the one rule: digits within the layout's size, whole.
      {"NSU de 40 dígitos", lote + R"({"NSU":")" + std::string(40, '4') + R"(","TipoDocumento":"EVENTO"}]})", 200,
       "NSU inválido na resposta"},
      {"NSU com caminho", lote + R"({"NSU":"../1","TipoDocumento":"EVENTO"}]})", 200,
       "NSU inválido na resposta: \"../1\" (somente dígitos, até 9)"},
      {"Id da NFS-e com caminho",
       lote + R"({"NSU":1,"TipoDocumento":"NFSE","ArquivoXml":")" +
           Empacotar(TrocarTexto(NFSeDaFixture(), "Id=\"NFS" + kChave.substr(0, 10), "Id=\"NFS../../" + kChave.substr(6, 4))) +
           "\"}]}",
       200, "Id da NFS-e inválido na resposta: \"NFS../../"},
      {"número da NFS-e de 40 dígitos",
       lote + R"({"NSU":1,"TipoDocumento":"NFSE","ArquivoXml":")" +
           Empacotar(TrocarTexto(NFSeDaFixture(), "<nNFSe>12</nNFSe>", "<nNFSe>" + std::string(40, '1') + "</nNFSe>")) +
           "\"}]}",
       200, "Número da NFS-e inválido na resposta"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Novo();
    Servidor->SetAnswers({tarvo::teste::TScriptedAnswer::Text(caso.Corpo, "application/json", caso.Status)});
    TNFSeConsultarDFeResponse& r = C->WebService().ConsultarDFe;
    r.NSU = 1;
    ASSERT_NO_THROW(C->P().ConsultarDFe());
    // At least one error, since an answer may add others; the first has to be the reading error,
    // X803, even where the HTTP status is 502.
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X803");
    EXPECT_NE(r.Erros.Items(0)->Descricao.find(caso.Motivo), std::string::npos) << r.Erros.Items(0)->Descricao;
    EXPECT_FALSE(r.Sucesso);
    EXPECT_TRUE(Arquivos(PastaSalvar(), "-procEveNFSe.xml").empty());
  }
}

// The documents of one distribution answer share one bound besides each one's own.
TEST_F(ProvedorNacionalTest, DistribuicaoComLimiteDaResposta) {
  // The bounds are set so that just one can be met. Each document has 921,600 bytes of padding and
  // fits in 1 MB; two make 1,843,200 and fit in 2 MB; three make 2,764,800 and don't. The ratio is
  // raised because blanks pack so well that its usual value would stop the reading first.
  C->Configuracoes().Arquivos().DownloadDFe().SetLimiteDocumentoMB(1);
  C->Configuracoes().Arquivos().DownloadDFe().SetLimiteRespostaMB(2);
  C->Configuracoes().Arquivos().DownloadDFe().SetLimiteRazao(100000);  // this answer packs far better
  // An event padded to about 0.9 MB: each under the per-document bound, three over the answer's.
  std::string grande = Evento("101101");
  // The padding goes in as an XML comment, so the event stays well formed and its fields read the
  // same.
  grande.insert(grande.find("<verAplic>"), "<!--" + std::string(900 * 1024, ' ') + "-->");
  std::string itens;
  for (int i = 1; i <= 3; ++i)
    itens += std::string(i > 1 ? "," : "") + R"({"NSU":)" + std::to_string(i) +
             R"(,"TipoDocumento":"EVENTO","ArquivoXml":")" + Empacotar(grande) + "\"}";
  Servidor->SetAnswers(
      {TRespostaMunicipal::Json(R"({"StatusProcessamento":"DOCUMENTOS_LOCALIZADOS","LoteDFe":[)" + itens + "]}")});
  TNFSeConsultarDFeResponse& r = C->WebService().ConsultarDFe;
  r.NSU = 1;
  C->P().ConsultarDFe();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X803");
  EXPECT_EQ(r.Erros.Items(0)->Descricao,
            "Resposta Inválida: Erro ao descompactar: os documentos da resposta passam do limite de 2 MB");
  // The third item has its summary although its document was refused, and the second was read
  // completely before the bound was passed: what came earlier is not thrown away.
  EXPECT_EQ(r.Resumos.Count(), 3);
  EXPECT_EQ(r.Resumos.Items(1)->idEvento, kChave + "101101001");
}

// With the settings as they come, a small answer whose documents unpack to a great size is
// refused once they pass a hundred times the answer's size, long before the bounds in megabytes:
// four documents of 4 MB in an answer of some kilobytes stop after the first megabyte.
TEST_F(ProvedorNacionalTest, DistribuicaoComRazaoDaRespostaExcedida) {
  std::string grande = Evento("101101");
  grande.insert(grande.find("<verAplic>"), "<!--" + std::string(4 * 1024 * 1024, ' ') + "-->");
  // Packed once and used four times: the content is the same, and only the NSU changes from item
  // to item.
  const std::string pacote = Empacotar(grande);
  std::string itens;
  for (int i = 1; i <= 4; ++i)
    itens += std::string(i > 1 ? "," : "") + R"({"NSU":)" + std::to_string(i) +
             R"(,"TipoDocumento":"EVENTO","ArquivoXml":")" + pacote + "\"}";
  const std::string resposta = R"({"StatusProcessamento":"DOCUMENTOS_LOCALIZADOS","LoteDFe":[)" + itens + "]}";
  // Guards the premise of the test. Below 102,400 bytes, a hundred times the answer is at most
  // 10,240,000, and the four documents together have over 16,777,216, so the ratio is certain to
  // be passed.
  ASSERT_LT(resposta.size(), 100u * 1024u);
  Servidor->SetAnswers({TRespostaMunicipal::Json(resposta)});
  TNFSeConsultarDFeResponse& r = C->WebService().ConsultarDFe;
  r.NSU = 1;
  C->P().ConsultarDFe();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X803");
  // Just the beginning is compared, because the message goes on with figures in parentheses that
  // depend on how well the data packed.
  EXPECT_TRUE(r.Erros.Items(0)->Descricao.starts_with(
      "Resposta Inválida: Erro ao descompactar: os documentos da resposta passam de 100 vezes o tamanho dela ("))
      << r.Erros.Items(0)->Descricao;
  // One summary means that the reading stopped inside the first document: the other three were not
  // unpacked.
  EXPECT_EQ(r.Resumos.Count(), 1);
  EXPECT_FALSE(r.Sucesso);
  EXPECT_TRUE(Arquivos(PastaSalvar(), "-procEveNFSe.xml").empty());
}

// A parameter answer nested past any the API sends is refused with the reason.
TEST_F(ProvedorNacionalTest, ParametrosComAninhamentoSemFim) {
  // The nesting sits deep inside an otherwise ordinary answer and is closed properly, so the text
  // is valid JSON and can be refused for its depth alone.
  Servidor->SetAnswers({TRespostaMunicipal::Json(R"({"retencoes":{"artigoSexto":{"habilitado":1,"historico":)" +
                                                 std::string(50000, '[') + std::string(50000, ']') + "}}}")});
  TNFSeConsultarParamResponse& r = C->WebService().ConsultarParam;
  r.tpParamMunic = TParamMunic::pmRetencoes;
  r.CodigoMunicipio = 3550308;
  r.Competencia = EncodeDate(2025, 7, 1);
  ASSERT_NO_THROW(C->P().ConsultarParam());
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0)->Descricao, "Resposta Inválida: Resposta JSON com mais de 64 níveis de aninhamento");
  EXPECT_FALSE(r.Sucesso);
}

TEST_F(ProvedorNacionalTest, Distribuicao) {
  // The status rules over the list: the answer says that no document was found, so the item with
  // NSU 1 gives no summary, and the result is still a success.
  Servidor->SetAnswers({TRespostaMunicipal::Json(
      R"({"StatusProcessamento":"NENHUM_DOCUMENTO_LOCALIZADO","DataHoraProcessamento":"2026-01-06T10:00:00","LoteDFe":[{"NSU":1}]})")});
  TNFSeConsultarDFeResponse& r = C->WebService().ConsultarDFe;
  r.NSU = 1;
  C->P().ConsultarDFe();
  EXPECT_EQ(r.Situacao, "NENHUM_DOCUMENTO_LOCALIZADO");
  EXPECT_EQ(r.Resumos.Count(), 0);
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 1, 6, 10, 0, 0));
  EXPECT_TRUE(r.Sucesso);

  // An NFS-e goes into the note of its issuer, series and DPS number.
  Novo();
  const std::string nfse = tarvo::teste::ReadTestFile(tarvo::teste::SourceDir() +
                                                      "/tests/nfse/providers/nacional/fixtures/nfse_v1.01.xml");
  Servidor->SetAnswers({TRespostaMunicipal::Json(
      R"({"StatusProcessamento":"DOCUMENTOS_LOCALIZADOS","LoteDFe":[{"NSU":42,"ChaveAcesso":")" + kChave +
      R"(","TipoDocumento":"EVENTO","TipoEvento":"CANCELAMENTO","ArquivoXml":")" + Empacotar(Evento("101101")) +
      R"("},{"NSU":43,"TipoDocumento":"NFSE","ArquivoXml":")" + Empacotar(nfse) + "\"}]}")});
  // Two notes are waiting and just the second, number 123 of series 1, matches the NFS-e in the
  // answer. The count below stays at two: the document is put into the existing note, where
  // ConsultaPelaChave, with an empty list, gains a new one.
  C->NotasFiscais().New()->NFSe() = NotaMinima();
  C->NotasFiscais().New()->NFSe() = NotaCompleta();
  TNFSeConsultarDFeResponse& d = C->WebService().ConsultarDFe;
  d.NSU = 41;
  C->P().ConsultarDFe();
  ASSERT_EQ(d.Erros.Count(), 0) << d.Erros.Items(0)->Descricao;
  ASSERT_EQ(d.Resumos.Count(), 2);
  EXPECT_EQ(d.Resumos.Items(1)->NSU, 43);
  ASSERT_EQ(C->NotasFiscais().Count(), 2);
  const TNotaFiscal* recebida = C->NotasFiscais().FindByRps("123", "1");
  ASSERT_NE(recebida, nullptr);
  EXPECT_TRUE(recebida->Confirmada());
  EXPECT_NE(recebida->XmlNfseArmazenado().find("<nNFSe>12</nNFSe>"), std::string::npos);
  // The summary joins two sources. NSU, ChaveDFe and TipoEvento stand in the JSON item; idEvento
  // and the sequence do not, and come from the event packed in it.
  const TNFSeResumoCollectionItem& i = *d.Resumos.Items(0);
  EXPECT_EQ(i.NSU, 42);
  EXPECT_EQ(i.ChaveDFe, kChave);
  EXPECT_EQ(i.TipoEvento, "CANCELAMENTO");
  EXPECT_EQ(i.idEvento, kChave + "101101001");
  EXPECT_EQ(i.tpEvento, TtpEvento::teCancelamento);
  EXPECT_EQ(i.idNota, kChave);
  EXPECT_EQ(i.nSeqEvento, 1);
}

TEST_F(ProvedorNacionalTest, ParametrosMunicipais) {
  // One answer with both the rates and the agreement, though only the rate is asked for: the two
  // blocks are expected in the result, so what is listed depends on what came and not on
  // tpParamMunic.
  Servidor->SetAnswers({TRespostaMunicipal::Json(
      R"({"mensagem":"ok","dataHoraProcessamento":"06/01/2026 10:00:00","aliquotas":{"01.02.03.004":[{"Incidencia":"Local","Aliq":2.5,"DtIni":"2025-01-01T00:00:00","DtFim":null}]},"parametrosConvenio":{"aderenteAmbienteNacional":1,"aderenteEmissorNacional":0,"aderenteMAN":1,"origCad":2,"permiteAproveitametoDeCreditos":true}})")});
  TNFSeConsultarParamResponse& r = C->WebService().ConsultarParam;
  r.tpParamMunic = TParamMunic::pmAliquota;
  r.CodigoMunicipio = 3550308;
  r.CodigoServico = "010203004";
  r.Competencia = EncodeDate(2025, 7, 1);
  C->P().ConsultarParam();
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  // This date comes day first, 06/01/2026, and not in the ISO form of the other answers; it has to
  // be read as 6 January.
  EXPECT_EQ(r.Data, EncodeDateTime(2026, 1, 6, 10, 0, 0));
  // The lines are compared as whole texts in this order, labels and their spelling included. A
  // null end date leaves the label with nothing after it, and the flags 1 and 0 gain Sim and Não.
  const std::vector<std::string> esperado = {
      "Mensagem: ok",
      "Insidencia: Local",
      "Alíquota: 2.5",
      "Data Inicial: 01/01/2025 00:00:00",
      "Data Final: ",
      "Aderente ao Ambiente Nacional: 1 - Sim",
      "Aderente ao Emissor Nacional: 0 - Não",
      "Aderente ao MAN: 1 - Sim",
      "orig Cad: 2",
      "Permite Aproveitameto de Créditos: true",
  };
  EXPECT_EQ(r.Parametros, esperado);

  // The agreement as the current contract answers it (HTTP 200, 400 and 404 alike): the kind of
  // agreement, the RFB issuers' situation, -1 shown as it came.
  Servidor->SetAnswers({TRespostaMunicipal::Json(
      R"({"mensagem":null,"parametrosConvenio":{"tipoConvenio":2,"aderenteAmbienteNacional":1,"aderenteEmissorNacional":-1,"situacaoEmissaoPadraoContribuintesRFB":0,"aderenteMAN":1,"permiteAproveitametoDeCreditos":false}})")});
  // The same response is used again without Novo: the city set above still holds, and the list
  // must be replaced by the new answer, since leftover lines of the first would break the
  // comparison.
  r.tpParamMunic = TParamMunic::pmConvenio;
  C->P().ConsultarParam();
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0)->Descricao;
  // The server still keeps the first request, so the one to check is the last: index count minus
  // one.
  EXPECT_EQ(Servidor->Request(Servidor->RequestCount() - 1).Path, "/SefinNacional/parametrizacao/3550308/convenio");
  // A value other than 0 and 1 goes without a word beside it, so -1 stays bare. The answer has no
  // origCad and no line stands for it: absent members are left out, while the null mensagem keeps
  // its empty line.
  const std::vector<std::string> convenio = {
      "Mensagem: ",
      "Tipo de Convênio: 2",
      "Aderente ao Ambiente Nacional: 1 - Sim",
      "Aderente ao Emissor Nacional: -1",
      "Situação da Emissão Padrão dos Contribuintes RFB: 0 - Não",
      "Aderente ao MAN: 1 - Sim",
      "Permite Aproveitameto de Créditos: false",
  };
  EXPECT_EQ(r.Parametros, convenio);
}

}  // namespace
}  // namespace tarvo::nfse::teste
