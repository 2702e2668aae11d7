// The provider's set-up from the city and provider table, its message pieces and the archive
// routines that keep returned notes, PDFs, events and cancellations.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::ReadTestFile;
using tarvo::teste::TTempFolder;

// A small table in the form of INI lines. A city section names its provider, whose section
// supplies what the city leaves out. Cidade A has just a production address, so its homologation
// addresses, link, namespace and parameters must come from Ginfes. The two national cities are
// built alike and differ in the letter case of their parameter, which decides whether their own
// addresses count.
const std::vector<std::string> kTabela = {
    "[9999901]", "Nome=Cidade A", "UF=SP", "Provedor=Ginfes", "Versao=1.00",
    "ProRecepcionar=https://a.prod/ws",
    "[Ginfes]", "ProRecepcionar=https://ginfes.prod/ws", "HomRecepcionar=https://ginfes.hom/ws",
    "HomConsultarLote=*", "ProLinkURL=https://ginfes.link", "ProNameSpace=http://ginfes/ns",
    "ProSoapAction=http://ginfes/acao", "Params=Dividir100:",
    "[9999902]", "Nome=Cidade B", "UF=SP", "Provedor=PadraoNacional", "Versao=1.00", "Params=APIPropria:",
    "ProRecepcionar=https://b.prod/api", "ProLinkURL=https://b.link",
    "[9999903]", "Nome=Cidade C", "UF=SP", "Provedor=PadraoNacional", "Versao=1.00", "Params=apipropria:",
    "ProRecepcionar=https://c.prod/api", "ProLinkURL=https://c.link",
    "[PadraoNacional]", "ProRecepcionar=https://nacional.prod", "HomRecepcionar=https://nacional.hom",
    "ProLinkURL=https://nacional.link",
};

// A provider that reads a note's number out of its text and writes its RPS back.
class TProvedorArquivos : public TZUReNFSeXProvider {
public:
  using TZUReNFSeXProvider::TZUReNFSeXProvider;
  // Counts the set-ups, so a test can tell one run from two.
  int Configuracoes = 0;
  // Runs the base set-up first, as its values are what the tests look at.
  void Configuracao() override {
    TZUReNFSeXProvider::Configuracao();
    ++Configuracoes;
  }
  // The element "<Nfse>" alone decides the kind, and the numbers are fixed: a text with 71 in it
  // still gives note number 70. The text is passed on unchanged, so what is stored can be compared
  // with what was given.
  bool LerXML(const std::string& AXml, TNFSe& ANFSe, TtpXML& ATipo, std::string& AXmlTratado,
              std::string& AAlertas) override {
    const bool nfse = AXml.find("<Nfse>") != std::string::npos;
    ANFSe.IdentificacaoRps.Numero = "7";
    ANFSe.IdentificacaoRps.Serie = "1";
    if (nfse) ANFSe.Numero = "70";
    ATipo = nfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
    AXmlTratado = AXml;
    AAlertas.clear();
    return true;
  }
  // Ignores the note and returns a fixed text.
  bool GerarXml(TNFSe&, std::string& AXml, std::string& AAlertas) override {
    AXml = "<Rps><Numero>7</Numero></Rps>";
    AAlertas.clear();
    return true;
  }
};

class TComponenteArquivos : public TZUReNFSeX {
public:
  // The cast holds because CriarProvider below creates no other class of provider.
  TProvedorArquivos* P() const { return static_cast<TProvedorArquivos*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    // Made through Criar because the set-up is virtual: called from the base constructor it would
    // not reach the override above. Criar returns a provider whose set-up has run, as the count of
    // 1 in the first test shows.
    return TZUReNFSeXProvider::Criar<TProvedorArquivos>(this);
  }
};

class ProvedorConfiguracaoTest : public ::testing::Test {
protected:
  // Puts the small table in place of the embedded one and sends every kind of file to the
  // temporary folder. This comes before a city is chosen, since choosing one reads the table.
  void SetUp() override {
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    cfg.WebServices().SetParams(kTabela);
    cfg.Arquivos().SetPathSalvar(Pasta.Path("salvar"));
    // The folder is named like an XML file on purpose: changing a file's extension must not touch
    // the folder's name.
    cfg.Arquivos().SetPathNFSe(Pasta.Path("notas.xml"));
    cfg.Arquivos().SetPathRPS(Pasta.Path("rps"));
    cfg.Arquivos().SetPathCan(Pasta.Path("can"));
    cfg.Arquivos().SetSalvar(true);
    cfg.Geral().Emitente().CNPJ = "11222333000181";
  }
  // Setting the city code is what gives the component its provider, set up from that city's
  // section. Tests call this again for another city instead of keeping the earlier reference.
  TProvedorArquivos& Cidade(int codigo) {
    C->Configuracoes().Geral().SetCodigoMunicipio(codigo);
    return *C->P();
  }

  // Declared ahead of the component and so destroyed after it.
  TTempFolder Pasta;
  std::unique_ptr<TComponenteArquivos> C = TZUReDFe::Criar<TComponenteArquivos>();
};

TEST_F(ProvedorConfiguracaoTest, TheSetUpRunsOnceWithTheBaseValues) {
  // Set before the city is chosen, so that the set-up copies it into the provider's own
  // configuration, checked below.
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  TProvedorArquivos& p = Cidade(9999901);
  EXPECT_EQ(p.Configuracoes, 1);
  const TConfigGeral& g = p.ConfigGeral();
  EXPECT_TRUE(g.UseCertificateHTTP);
  EXPECT_EQ(g.NumMaxRpsEnviar, 50);
  EXPECT_EQ(g.Identificador, "Id");
  EXPECT_TRUE(g.ConsultaLote);
  EXPECT_FALSE(g.ConsultaSitLote);
  EXPECT_TRUE(g.ImprimirOptanteSN);
  EXPECT_TRUE(g.Autenticacao.RequerCertificado);
  // From here on the values come from the table and the component, no longer from the base
  // defaults.
  EXPECT_EQ(g.Provedor, TnfseProvedor::proGinfes);
  EXPECT_EQ(g.CodIBGE, "9999901");
  EXPECT_EQ(g.xMunicipio, "Cidade A");
  EXPECT_EQ(g.Ambiente, TZUReTipoAmbiente::taHomologacao);

  const TConfigMsgDados& m = p.ConfigMsgDados();
  const struct {
    const TDocElement* Elemento;
    const char* Inf;
    const char* Doc;
  } elementos[] = {
      {&m.XmlRps, "InfRps", "Rps"},
      {&m.LoteRps, "LoteRps", "EnviarLoteRpsEnvio"},
      {&m.LoteRpsSincrono, "LoteRps", "EnviarLoteRpsSincronoEnvio"},
      {&m.CancelarNFSe, "InfPedidoCancelamento", "Pedido"},
      {&m.SubstituirNFSe, "SubstituicaoNfse", "SubstituirNfseEnvio"},
      {&m.ConsultarSituacao, "", "ConsultarSituacaoLoteRpsEnvio"},
      {&m.ConsultarNFSePorFaixa, "", "ConsultarNfseFaixaEnvio"},
      {&m.GerarNFSe, "", "GerarNfseEnvio"},
      {&m.ConsultarNFSePorChave, "", ""},
      {&m.ObterDANFSE, "", ""},
  };
  // An empty inner element marks a request that has none, and where both names are empty the base
  // defines no message for the operation.
  for (const auto& e : elementos) {
    SCOPED_TRACE(e.Doc);
    EXPECT_EQ(e.Elemento->InfElemento, e.Inf);
    EXPECT_EQ(e.Elemento->DocElemento, e.Doc);
  }
  EXPECT_TRUE(p.ConfigAssinar().IncluirURI);
  EXPECT_FALSE(p.ConfigAssinar().LoteRps);
  EXPECT_EQ(p.ConfigSchemas().Recepcionar, "nfse.xsd");
  EXPECT_EQ(p.ConfigSchemas().ObterDANFSE, "nfse.xsd");
  EXPECT_TRUE(p.ConfigSchemas().Validar);

  // One call spreads the namespace over the messages and the default; two of the messages are
  // checked as samples.
  p.SetXmlNameSpace("urn:ns");
  EXPECT_EQ(p.ConfigMsgDados().ObterDANFSE.xmlns, "urn:ns");
  EXPECT_EQ(p.ConfigMsgDados().XmlRps.xmlns, "urn:ns");
  EXPECT_EQ(p.DefaultNameSpaceURI, "urn:ns");
}

// City A gives one production address, so both production operations use it although Ginfes has
// its own, while homologation falls back to Ginfes. City B, with its own API, keeps its production
// address and link but takes the national homologation address, having none itself. City C writes
// the parameter in small letters, so its address and link are passed over for the national ones.
TEST_F(ProvedorConfiguracaoTest, AddressesComeFromTheCityElseFromItsProvider) {
  const struct {
    const char* Nome;
    int Cidade;
    const char* ProRecepcionar;
    const char* ProConsultarNFSe;
    const char* HomRecepcionar;
    const char* ProLink;
    const char* ProNameSpace;
    const char* Params;
  } casos[] = {
      // The city's one production address serves every operation; the rest is the provider's.
      {"city with one address", 9999901, "https://a.prod/ws", "https://a.prod/ws", "https://ginfes.hom/ws",
       "https://ginfes.link", "http://ginfes/ns", "Dividir100:"},
      {"national city with its own API", 9999902, "https://b.prod/api", "https://b.prod/api", "https://nacional.hom",
       "https://b.link", "", "APIPropria:"},
      // Letter case counts: this city speaks to the national addresses.
      {"national city in another letter case", 9999903, "https://nacional.prod", "https://nacional.prod",
       "https://nacional.hom", "https://nacional.link", "", "apipropria:"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TProvedorArquivos& p = Cidade(caso.Cidade);
    const TConfigWebServices& ws = p.ConfigWebServices();
    EXPECT_EQ(ws.Producao().Recepcionar, caso.ProRecepcionar);
    EXPECT_EQ(ws.Producao().ConsultarNFSe, caso.ProConsultarNFSe);
    EXPECT_EQ(ws.Homologacao().Recepcionar, caso.HomRecepcionar);
    EXPECT_EQ(ws.Producao().LinkURL, caso.ProLink);
    EXPECT_EQ(ws.Producao().NameSpace, caso.ProNameSpace);
    EXPECT_EQ(p.ConfigGeral().Params().AsString(), caso.Params);
  }
}

TEST_F(ProvedorConfiguracaoTest, TheAddressOfAnOperationInTheCurrentEnvironment) {
  TProvedorArquivos& p = Cidade(9999901);
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
  // The provider's own entry for this operation is returned as it stands; the reception address
  // does not replace it.
  EXPECT_EQ(p.GetWebServiceURL(TMetodo::tmConsultarLote), "*");
  EXPECT_EQ(p.GetWebServiceURL(TMetodo::tmRecepcionar), "https://ginfes.hom/ws");
  // The reception address does not stand in for this operation, which has no entry of its own and
  // stays empty.
  EXPECT_EQ(p.GetWebServiceURL(TMetodo::tmGerarLote), "");
  // The environment is looked up at each call, so the same provider answers with the other address
  // without a new set-up.
  C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(p.GetWebServiceURL(TMetodo::tmConsultarLote), "https://a.prod/ws");
}

TEST_F(ProvedorConfiguracaoTest, MessagePieces) {
  TProvedorArquivos& p = Cidade(9999901);
  p.ConfigWebServices().VersaoDados = "1.00";
  p.ConfigMsgDados().XmlRps.xmlns = "urn:rps";
  // With no argument the header takes the namespace of the RPS; the version attribute is written
  // even when empty.
  EXPECT_EQ(p.GetCabecalho(), "<cabecalho versao=\"\" xmlns=\"urn:rps\"><versaoDados>1.00</versaoDados></cabecalho>");
  p.ConfigWebServices().VersaoAtrib = "3";
  // A namespace passed in replaces the RPS one and is escaped, "&" becoming "&amp;".
  EXPECT_EQ(p.GetCabecalho("urn:a&b"),
            "<cabecalho versao=\"3\" xmlns=\"urn:a&amp;b\"><versaoDados>1.00</versaoDados></cabecalho>");

  // The digits are picked out first and their number chooses the element: 14 give a Cnpj, while 11
  // and the short 7 both give a Cpf. Without digits no element is written at all.
  const struct {
    const char* Documento;
    const char* Prefixo;
    const char* Elemento;
  } documentos[] = {
      {"11.222.333/0001-81", "", "<Cnpj>11222333000181</Cnpj>"},
      {"123.456.789-09", "tc:", "<tc:Cpf>12345678909</tc:Cpf>"},
      {"1234567", "", "<Cpf>1234567</Cpf>"},
      {"sem dígitos", "", ""},
  };
  for (const auto& d : documentos) {
    SCOPED_TRACE(d.Documento);
    EXPECT_EQ(p.GetCpfCnpj(d.Documento, d.Prefixo), d.Elemento);
  }
  // The municipal registration keeps its characters and is escaped, unlike the document number,
  // which is reduced to digits.
  EXPECT_EQ(p.GetInscMunic("12<3", "tc:"), "<tc:InscricaoMunicipal>12&lt;3</tc:InscricaoMunicipal>");
  EXPECT_EQ(p.GetInscMunic(""), "");
}

// The namespace rule every family builds its requests by escapes what the city table gives;
// the Id attribute name follows IncluirURI; the base refuses no operation of its own.
TEST_F(ProvedorConfiguracaoTest, NamespacesIdAndOfferedOperationsOfTheBase) {
  TProvedorArquivos& p = Cidade(9999901);
  EXPECT_EQ(p.ConfigGeral().Oferecidas, TOperacoesNFSe::Todas());
  EXPECT_EQ(p.ConfigGeral().RecusadasComX001, TOperacoesNFSe{});

  TConfigMsgDados& m = p.ConfigMsgDados();
  m.Prefixo = "p";
  m.PrefixoTS = "t";
  // Holds both an ampersand and quotes, which would break the attribute if they were written as
  // they are.
  m.XmlRps.xmlns = "urn:t?a=1&b=\"2\"";
  const TDocElement mensagem{"urn:m&x", "", "Lote"};
  TNFSeParamsResponse params;
  p.MontarNameSpaces(mensagem, mensagem, params);
  // The first prefix is bound to the namespace of the message, the second to that of the RPS. The
  // text begins with a blank so that it can follow an element name directly.
  EXPECT_EQ(params.NameSpace, " xmlns:p=\"urn:m&amp;x\" xmlns:t=\"urn:t?a=1&amp;b=&quot;2&quot;\"");
  EXPECT_EQ(params.Prefixo, "p:");
  EXPECT_EQ(params.Prefixo2, "t:");

  p.ConfigGeral().Identificador = "id";
  EXPECT_EQ(p.AtributoId(), "id");
  p.ConfigAssinar().IncluirURI = false;
  // Without the URI the name is "ID", whatever Identificador says.
  EXPECT_EQ(p.AtributoId(), "ID");
}

TEST_F(ProvedorConfiguracaoTest, ReturnedNotesAreKeptInTheList) {
  TProvedorArquivos& p = Cidade(9999901);
  // A null note asks for a new one, which goes into the component's list.
  TNotaFiscal* n = p.CarregarXmlNfse(nullptr, "<Nfse>70</Nfse>");
  ASSERT_EQ(C->NotasFiscais().Count(), 1);
  EXPECT_EQ(n->XmlNfseArmazenado(), "<Nfse>70</Nfse>");
  EXPECT_EQ(n->NFSe().Numero, "70");
  // An answer the reader took for an RPS is still the answer's text.
  TNotaFiscal* r = p.CarregarXmlNfse(nullptr, "<Outro/>");
  // The reader called this text an RPS, yet it has to land in the NFS-e slot.
  EXPECT_EQ(r->XmlNfseArmazenado(), "<Outro/>");
  // A note passed in is filled again and returned, so the list does not grow; the final count of 2
  // comes from the two null calls.
  EXPECT_EQ(p.CarregarXmlNfse(n, "<Nfse>71</Nfse>"), n);
  EXPECT_EQ(n->XmlNfseArmazenado(), "<Nfse>71</Nfse>");
  EXPECT_EQ(C->NotasFiscais().Count(), 2);
}

TEST_F(ProvedorConfiguracaoTest, SavesTheReturnedNFSe) {
  TProvedorArquivos& p = Cidade(9999901);
  TConfiguracoesNFSe& cfg = C->Configuracoes();
  TNotaFiscal* n = p.CarregarXmlNfse(nullptr, "<Nfse>70</Nfse>");
  // Fixes the issue date, from which the month folder "202603" is made; with another source for
  // the month the expected path would change with the day of the run.
  n->NFSe().DataEmissao = EncodeDate(2026, 3, 9) + EncodeTime(10, 0, 0);
  cfg.Arquivos().SetEmissaoPathNFSe(true);
  cfg.Arquivos().SetSepararPorMes(true);

  cfg.Arquivos().SetSalvar(false);
  p.SalvarXmlNfse(*n);
  // With saving switched off the note is still confirmed and named, and just the file is left out.
  EXPECT_TRUE(n->Confirmada());
  EXPECT_EQ(n->NomeArq(), Pasta.Path("notas.xml") + "/202603/70-nfse.xml");
  EXPECT_FALSE(fs::exists(n->NomeArq()));

  cfg.Arquivos().SetSalvar(true);
  p.SalvarXmlNfse(*n);
  // The stored text has no declaration; the saving puts it in front.
  EXPECT_EQ(ReadTestFile(n->NomeArq()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Nfse>70</Nfse>");

  // Another format: the file's extension changes, not the folder (which the 8-bit write would
  // not create).
  p.ConfigGeral().FormatoArqNota = TFormatoArq::tfaJson;
  // The declaration here has to be dropped, as the file is JSON and must hold the bare content.
  n->SetXmlNfseArmazenado("<?xml version=\"1.0\"?>{\"n\":70}");
  p.SalvarXmlNfse(*n);
  // The extension changed to "json" while the folder "notas.xml" kept its name.
  EXPECT_EQ(n->NomeArq(), Pasta.Path("notas.xml") + "/202603/70-nfse.json");
  EXPECT_EQ(ReadTestFile(n->NomeArq()), "{\"n\":70}");

  // A note holding only its own RPS has no NFS-e to keep: an error, never an RPS under that name.
  TNotaFiscal* rps = C->NotasFiscais().New();
  rps->SetXmlRps("<Rps/>");
  rps->NFSe().IdentificacaoRps.Numero = "8";
  EXPECT_THROW(p.SalvarXmlNfse(*rps), EZUReNFSeException);
  // The note is confirmed before the saving fails, so a caller that catches the error finds it
  // confirmed.
  EXPECT_TRUE(rps->Confirmada());
  EXPECT_FALSE(fs::exists(Pasta.Path("notas.xml") + "/202603/8-nfse.json"));
}

TEST_F(ProvedorConfiguracaoTest, SavesRpsPdfEventsAndCancellations) {
  TProvedorArquivos& p = Cidade(9999901);
  TConfiguracoesNFSe& cfg = C->Configuracoes();
  TNotaFiscal* n = C->NotasFiscais().New();
  n->NFSe().IdentificacaoRps.Numero = "12";
  n->NFSe().IdentificacaoRps.Serie = "A";
  n->SetXmlRps("<Rps>12</Rps>");
  p.SalvarXmlRps(*n);
  EXPECT_EQ(n->NomeArqRps(), Pasta.Path("rps") + "/12A-rps.xml");
  EXPECT_EQ(ReadTestFile(n->NomeArqRps()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Rps>12</Rps>");

  // Off for the next checks, which separate the routines that obey this switch from the PDF one,
  // which does not.
  cfg.Arquivos().SetSalvar(false);
  p.SalvarPDFNfse("70", "%PDF-1.4\x01\xff");  // always written, byte for byte
  EXPECT_EQ(ReadTestFile(Pasta.Path("notas.xml") + "/70-nfse.pdf"), "%PDF-1.4\x01\xff");
  // The returned note's text does obey the switch, so no file appears.
  p.SalvarArquivoNfse("71", "<a/>");
  EXPECT_FALSE(fs::exists(Pasta.Path("notas.xml") + "/71-nfse.xml"));

  // The full path is returned even when nothing is written, so a result is no proof that the file
  // exists.
  const std::string can = p.SalvarXmlCancelamento("70-can", "<Canc/>");
  EXPECT_EQ(can, Pasta.Path("can") + "/70-can.xml");
  EXPECT_FALSE(fs::exists(can));
  const std::string evento = p.SalvarXmlEvento("70-ev", "<Ev/>");
  EXPECT_FALSE(evento.empty());
  EXPECT_FALSE(fs::exists(evento));

  cfg.Arquivos().SetSalvar(true);
  // The event format also rules the cancellation file: it gets the extension "txt" and loses the
  // XML declaration.
  p.ConfigGeral().FormatoArqEvento = TFormatoArq::tfaTxt;
  const std::string txt = p.SalvarXmlCancelamento("70-can", "<?xml version=\"1.0\"?>cancelada");
  EXPECT_EQ(txt, Pasta.Path("can") + "/70-can.txt");
  EXPECT_EQ(ReadTestFile(txt), "cancelada");
  EXPECT_THROW(p.SalvarXmlCancelamento("70-can", ""), EZUReNFSeException);
  // The empty text was refused before the file was opened for writing, so the earlier content is
  // still there.
  EXPECT_EQ(ReadTestFile(txt), "cancelada");
  p.ConfigGeral().FormatoArqEvento = TFormatoArq::tfaXml;
  // An event is written as given, without the declaration that a returned NFS-e receives.
  EXPECT_EQ(ReadTestFile(p.SalvarXmlEvento("70-ev", "<Ev>ç</Ev>")), "<Ev>ç</Ev>");
}

// Names made of an answer's values never reach outside their folder.
TEST_F(ProvedorConfiguracaoTest, NamesFromOutsideStayInTheirFolder) {
  TProvedorArquivos& p = Cidade(9999901);
  TNotaFiscal* n = C->NotasFiscais().New();
  // Gives the note a text to save, so the refusal can be caused by its name and not by a missing
  // NFS-e.
  n->SetXmlNfseArmazenado("<Nfse/>");
  // Every entry takes one name and carries it to a different saving routine: cancellation, event,
  // PDF, returned text, and the note saved by the provider and by itself. In the last two the name
  // enters as the note's number, from which the file name is built.
  const std::vector<std::function<void(const std::string&)>> gravacoes = {
      [&](const std::string& nome) { p.SalvarXmlCancelamento(nome, "<Canc/>"); },
      [&](const std::string& nome) { p.SalvarXmlEvento(nome, "<Ev/>"); },
      [&](const std::string& nome) { p.SalvarPDFNfse(nome, "%PDF"); },
      [&](const std::string& nome) { p.SalvarArquivoNfse(nome, "<a/>"); },
      [&](const std::string& nome) {
        n->NFSe().Numero = nome;
        p.SalvarXmlNfse(*n);
      },
      [&](const std::string& nome) {
        n->NFSe().Numero = nome;
        n->GravarXML("", Pasta.Path("notas"));
      },
  };
  // A step to the parent folder, both kinds of separator and the bare two dots; each must be
  // refused by all the routines.
  for (const char* nome : {"../fora", "a/b", "a\\b", ".."}) {
    for (std::size_t i = 0; i < gravacoes.size(); ++i) {
      SCOPED_TRACE(std::string(nome) + " #" + std::to_string(i));
      try {
        gravacoes[i](nome);
        ADD_FAILURE() << "no exception";
      } catch (const EZUReNFSeException& e) {
        // The message quotes the name as it was given, not a shortened or corrected form.
        EXPECT_EQ(std::string(e.what()), std::string("Nome de arquivo inválido: ") + nome);
      }
    }
  }
  // Where "../fora" would land if it were simply joined to the cancellation folder.
  EXPECT_FALSE(fs::exists(Pasta.Path("fora.xml")));
  // Where it would land if the name were cut down to "fora" instead of being refused.
  EXPECT_FALSE(fs::exists(Pasta.Path("notas.xml") + "/fora-nfse.xml"));
}

}  // namespace
}  // namespace tarvo::nfse::teste
