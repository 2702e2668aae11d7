#include "cte/services/Conhecimentos.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "cte/model/CTe.h"
#include "cte/model/CTeTestSupport.h"
#include "cte/services/CTeServicesTestSupport.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeSSL.h"

namespace tarvo::cte::teste {
namespace {

namespace fs = std::filesystem;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;

struct TModelo {
  TModeloCTe Modelo;
  const char* Fixture;  // empty: CTeRodoviario
  const char* Schema;
};

const TModelo kModelos[] = {
    {TModeloCTe::moCTe, "", "cte_v4.00.xsd"},
    {TModeloCTe::moCTeOS, "cteos_v400.xml", "cteOS_v4.00.xsd"},
    {TModeloCTe::moGTVe, "gtve_v400.xml", "GTVe_v4.00.xsd"},
    {TModeloCTe::moCTeSimp, "ctesimp_v400.xml", "cteSimp_v4.00.xsd"},
};

// xmlsec1's verdict with the certificate the document carries.
// The fixture without its signature: a document to be signed here.
std::string SemAssinatura(std::string xml) {
  const std::size_t ini = xml.find("<Signature");
  const std::size_t fim = xml.find("</Signature>");
  if (ini != std::string::npos && fim != std::string::npos) xml.erase(ini, fim + 12 - ini);
  return xml;
}

class ConhecimentosTest : public ::testing::Test {
protected:
  void SetUp() override {
    FCTe = NovoComponente(FPasta);
    TConfiguracoesCTe& c = FCTe->Configuracoes();
    c.Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/cte/PL_CTe_400_RTC"));
    c.WebServices().SetUF("SP");
    c.WebServices().SetAmbiente(TZUReTipoAmbiente::taHomologacao);
    c.Geral().SetSSLLib(libOpenSSL);
    c.Geral().SetSSLXmlSignLib(xsLibXml2);
    c.Certificados().SetArquivoPFX(TTestCertificates::Get().IcpPfx());
    c.Certificados().SetSenha(TTestCertificates::Get().PfxPassword);
  }

  Conhecimento& Novo(const TCTe& c) {
    Conhecimento& doc = *FCTe->Conhecimentos().Add();
    doc.CTe() = c;
    doc.GerarXML();
    return doc;
  }

  Conhecimento& Carregar(const std::string& xml) {
    EXPECT_TRUE(FCTe->Conhecimentos().LoadFromString(xml));
    return *FCTe->Conhecimentos().Items(FCTe->Conhecimentos().Count() - 1);
  }

  // Two documents of their own keys loaded, and the folder where they are to be saved.
  std::string DoisDocumentosEUmaPasta() {
    Carregar(tarvo::teste::FixtureCTe("cte_v400.xml"));
    Carregar(tarvo::teste::Trocar(tarvo::teste::FixtureCTe("cte_v400.xml"), "CTe35240311222333000181570010000012341123456789",
                                  "CTe35240311222333000181570010000012351123456785"));
    const std::string pasta = FPasta.Path("saida");
    fs::create_directories(pasta);
    return pasta;
  }

  TTempFolder FPasta;
  std::unique_ptr<TZUReCTe> FCTe;
};

// Each model written, signed, checked by the outside verifier (also once written again from
// the model), valid for its schema and saved as signed, whatever the machine's zone.
TEST_F(ConhecimentosTest, CadaModeloAssinaValidaEGravaEmQualquerFuso) {
  FCTe->Configuracoes().Arquivos().SetSalvar(true);
  for (const TModelo& m : kModelos) {
    SCOPED_TRACE(m.Fixture);
    FCTe->Configuracoes().Geral().SetModeloDF(m.Modelo);
    FCTe->Conhecimentos().Clear();
    Conhecimento& doc = std::string(m.Fixture).empty() ? Novo(CTeRodoviario())
                                                       : Carregar(SemAssinatura(tarvo::teste::FixtureCTe(m.Fixture)));
    EXPECT_TRUE(doc.XMLAssinado().size() > 0);  // reading it signs the unsigned document
    const std::string assinado = doc.XMLAssinado();
    EXPECT_TRUE(XmlsecVerifica(assinado)) << assinado;
    EXPECT_TRUE(doc.VerificarAssinatura()) << doc.ErroValidacao();
    EXPECT_NE(assinado.find("<infCTeSupl><qrCodCTe>"), std::string::npos);
    EXPECT_NO_THROW(doc.Validar()) << doc.ErroValidacaoCompleto();
    EXPECT_EQ(tarvo::teste::Xmllint(assinado, tarvo::teste::SchemaCTe(m.Schema)), 0);

    const std::string arquivo = doc.CalcularNomeArquivoCompleto();
    EXPECT_EQ(fs::path(arquivo).filename().string(), doc.NumID() + "-cte.xml");
    EXPECT_EQ(tarvo::teste::ReadFile(arquivo), assinado);

    EXPECT_EQ(doc.GerarXML(), assinado);
    EXPECT_TRUE(XmlsecVerifica(doc.XMLOriginal()));
  }
}

// A document read in homologation and written back keeps the names it has: the homologation
// names are the rule of its issue, applied when it is signed, not when it is only read or
// written again. The CT-e OS has no party that takes them.
TEST_F(ConhecimentosTest, LidoEmHomologacaoGuardaOsNomesAteSerAssinado) {
  const struct {
    const char* Fixture;
    std::vector<std::string> Nomes;
    bool NomesDeHomologacao;
  } casos[] = {
      {"cte_v400.xml",
       {"<xNome>REMETENTE INDUSTRIA SA</xNome>", "<xNome>EXPEDIDOR PESSOA FISICA</xNome>",
        "<xNome>RECEBEDOR ARMAZENS LTDA</xNome>", "<xNome>DESTINATARIO COMERCIO LTDA</xNome>"},
       true},
      {"gtve_v400.xml", {"<xNome>BANCO REMETENTE SA</xNome>", "<xNome>AGENCIA DESTINO</xNome>"}, true},
      {"ctesimp_v400.xml", {"<xNome>REMETENTE INDUSTRIA SA</xNome>"}, true},
      {"cteos_v400.xml", {"<xNome>ESCOLA DE TESTES</xNome>"}, false},
  };
  const std::string homologacao = "EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Fixture);
    FCTe->Conhecimentos().Clear();
    Conhecimento& doc = Carregar(SemAssinatura(tarvo::teste::FixtureCTe(c.Fixture)));
    ASSERT_EQ(doc.CTe().ide.tpAmb, TZUReTipoAmbiente::taHomologacao);
    const std::string reescrito = doc.GerarXML();
    for (const std::string& nome : c.Nomes) EXPECT_NE(reescrito.find(nome), std::string::npos) << nome << reescrito;
    EXPECT_EQ(reescrito.find(homologacao), std::string::npos) << reescrito;

    const std::string assinado = doc.XMLAssinado();
    EXPECT_EQ(assinado.find(homologacao) != std::string::npos, c.NomesDeHomologacao) << assinado;
    EXPECT_TRUE(XmlsecVerifica(assinado));
  }
}

// The technical responsible's hash is a rule of the issue too: a document read with the hash
// of another code than the configured one keeps it while it is only read and written again, and
// takes the configured code's when it is signed.
TEST_F(ConhecimentosTest, HashDoCSRTLidoFicaAteSerAssinado) {
  const std::string codigo = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  FCTe->Configuracoes().RespTec().SetIdCSRT(1);
  FCTe->Configuracoes().RespTec().SetCSRT(codigo);
  const std::string lido = "<hashCSRT>aGFzaGNzcnQxMjM0NTY3ODkwMTI=</hashCSRT>";
  const std::string texto = SemAssinatura(tarvo::teste::FixtureCTe("cte_v400.xml"));
  ASSERT_NE(texto.find(lido), std::string::npos);
  Conhecimento& doc = Carregar(texto);
  const std::string reescrito = doc.GerarXML();
  EXPECT_NE(reescrito.find(lido), std::string::npos) << reescrito;
  const std::string assinado = doc.XMLAssinado();
  const std::string emitido = "<hashCSRT>" + CalcularHashCSRT(codigo, doc.NumID()) + "</hashCSRT>";
  EXPECT_NE(assinado.find(emitido), std::string::npos) << assinado;
  EXPECT_TRUE(XmlsecVerifica(assinado));
}

// The signed text of each model is, byte for byte, the reference signed once with the same
// document, certificate and key (the supplement outside the signed group, the line break the
// writer ends with), whichever model the component is set for: a document is signed under its
// own root.
TEST_F(ConhecimentosTest, AssinadoIgualAoDeReferenciaEmQualquerFuso) {
  struct TReferencia {
    const char* Entrada;
    const char* Assinado;
    const char* Schema;
  };
  const TReferencia referencias[] = {
      {"cte_v400.xml", "assinado-cte.xml", "cte_v4.00.xsd"},
      {"cteos_v400.xml", "assinado-cteos.xml", "cteOS_v4.00.xsd"},
      {"gtve_v400.xml", "assinado-gtve.xml", "GTVe_v4.00.xsd"},
      {"ctesimp_v400.xml", "assinado-ctesimp.xml", "cteSimp_v4.00.xsd"},
  };
  TConfiguracoesCTe& c = FCTe->Configuracoes();
  c.Certificados().SetArquivoPFX(tarvo::teste::SharedPath(kPfx));
  c.Certificados().SetSenha(kSenhaPfx);
  // The reference documents are of the tax-reform layout and dated 2024, before that layout was
  // received: a calendar of the test gives their date the layout they were made to.
  const TCalendarioLeiautes calendario = TCalendarioLeiautes::Ler(
      "[CTe,CTeOS,GTVe Producao,Homologacao 2024-01-01]\nPacote = PL_CTe_400_RTC\n"
      "Fonte = layout of the reference documents\n");
  FCTe->SetCalendario(&calendario);
  for (const TReferencia& r : referencias) {
    const std::string esperado = tarvo::teste::ReadFile(FixtureServicos(r.Assinado));
    ASSERT_FALSE(esperado.empty()) << r.Assinado;
    EXPECT_TRUE(XmlsecVerifica(esperado)) << r.Assinado;
    EXPECT_EQ(tarvo::teste::Xmllint(esperado, tarvo::teste::SchemaCTe(r.Schema)), 0) << r.Assinado;
    for (const TModelo& configurado : kModelos) {
      SCOPED_TRACE(std::string(r.Entrada) + " under model " + ModeloCTeToStr(configurado.Modelo));
      c.Geral().SetModeloDF(configurado.Modelo);
      FCTe->Conhecimentos().Clear();
      Conhecimento& doc = Carregar(SemAssinatura(tarvo::teste::FixtureCTe(r.Entrada)));
      doc.CTe().emit.CNPJ = "06157250000116";
      doc.Assinar();
      EXPECT_EQ(doc.XMLAssinado(), esperado);
      EXPECT_EQ(doc.XMLOriginal(), esperado);
      EXPECT_NO_THROW(doc.Validar()) << doc.ErroValidacaoCompleto();
      EXPECT_TRUE(doc.VerificarAssinatura()) << doc.ErroValidacao();
    }
  }
}

TEST_F(ConhecimentosTest, UmTextoComVariosDocumentosSeparaNosFechamentos) {
  const std::string cte = RemoverDeclaracaoXml(tarvo::teste::FixtureCTe("cte_v400.xml"));
  const std::string prot =
      "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-1</verAplic>"
      "<chCTe>35240311222333000181570010000012341123456789</chCTe><dhRecbto>2024-03-05T10:21:00-03:00</dhRecbto>"
      "<nProt>135240000000001</nProt><digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e"
      "</xMotivo></infProt></protCTe>";
  const std::string proc =
      "<cteProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" + cte + prot + "</cteProc>";

  struct TCaso {
    const char* Nome;
    std::string Texto;
    int Documentos;
    const char* FimDoPrimeiro;
  };
  const TCaso casos[] = {
      {"bare then processed", std::string(kDeclaracaoUTF8) + cte + "\n" + proc, 2, "</CTe>"},
      {"two processed", proc + "\r\n" + proc, 2, "</cteProc>"},
      {"no document", "<outro/>", 0, ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    FCTe->Conhecimentos().Clear();
    EXPECT_EQ(FCTe->Conhecimentos().LoadFromString(c.Texto), c.Documentos > 0);
    ASSERT_EQ(FCTe->Conhecimentos().Count(), c.Documentos);
    if (c.Documentos < 2) continue;
    const Conhecimento& primeiro = *FCTe->Conhecimentos().Items(0);
    const Conhecimento& segundo = *FCTe->Conhecimentos().Items(1);
    const std::string fim = c.FimDoPrimeiro;
    EXPECT_EQ(primeiro.XMLOriginal().substr(primeiro.XMLOriginal().size() - fim.size()), fim);
    EXPECT_TRUE(segundo.Confirmado());
    EXPECT_EQ(segundo.CTe().procCTe.nProt, "135240000000001");
    EXPECT_NE(segundo.XMLOriginal().find("</cteProc>"), std::string::npos);
  }
}

// A signed document signed again after its key changed (here the contingency form, whose QR
// code also carries the key's signature) carries one supplement, naming the new key, and is
// the text the model writes.
TEST_F(ConhecimentosTest, AssinarDeNovoTrocaOQRCodeEmQualquerFuso) {
  FCTe->Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTe);
  Conhecimento& doc = Novo(CTeRodoviario());
  doc.Assinar();
  const std::string primeiro = doc.XMLAssinado();
  const std::string chaveAntes = doc.NumID();

  doc.CTe().ide.tpEmis = TZUReTipoEmissao::teFSDA;
  doc.CTe().ide.dhCont = EncodeDateTime(2024, 3, 9, 13, 30, 0);
  doc.CTe().ide.xJust = "SEFAZ FORA DO AR DESDE AS 13H";
  doc.Assinar();
  const std::string segundo = doc.XMLAssinado();
  ASSERT_NE(doc.NumID(), chaveAntes);
  std::size_t supl = segundo.find("<infCTeSupl>");
  ASSERT_NE(supl, std::string::npos);
  EXPECT_EQ(segundo.find("<infCTeSupl>", supl + 1), std::string::npos);
  const std::string qr = doc.CTe().infCTeSupl.qrCodCTe;
  EXPECT_NE(qr.find("chCTe=" + doc.NumID() + "&tpAmb=2&sign="), std::string::npos) << qr;
  const std::string esperado = "</infCte><infCTeSupl><qrCodCTe><![CDATA[" + qr + "]]></qrCodCTe></infCTeSupl><Signature";
  EXPECT_EQ(segundo.substr(segundo.find("</infCte>"), esperado.size()), esperado);
  EXPECT_TRUE(XmlsecVerifica(segundo)) << segundo;
  EXPECT_EQ(tarvo::teste::Xmllint(segundo, tarvo::teste::SchemaCTe("cte_v4.00.xsd")), 0) << segundo;
  EXPECT_EQ(doc.GerarXML(), segundo);
  EXPECT_NE(primeiro, segundo);
}

// Signed means a signature that verifies: an altered text is not, an unsigned one is never
// signed by the check.
TEST_F(ConhecimentosTest, SoUmaAssinaturaQueConfereContaComoAssinada) {
  const std::string original = tarvo::teste::FixtureCTe("cteos_v400.xml");
  FCTe->Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);

  Conhecimento& integro = Carregar(original);
  EXPECT_EQ(integro.XMLAssinado(), integro.XMLOriginal());
  EXPECT_TRUE(integro.VerificarAssinatura());

  Conhecimento& alterado = Carregar(tarvo::teste::Trocar(original, "<nCT>77</nCT>", "<nCT>78</nCT>"));
  EXPECT_FALSE(alterado.VerificarAssinatura());
  EXPECT_NE(alterado.ErroValidacao().find("Falha na validação da assinatura do Conhecimento: 78"), std::string::npos);

  Conhecimento& semAssinatura = Carregar(SemAssinatura(original));
  EXPECT_FALSE(semAssinatura.VerificarAssinatura());
  EXPECT_EQ(semAssinatura.XMLOriginal().find("<Signature"), std::string::npos);  // not signed by the check

  std::string erros;
  EXPECT_FALSE(FCTe->Conhecimentos().VerificarAssinatura(erros));
  FCTe->Conhecimentos().Clear();
  EXPECT_FALSE(FCTe->Conhecimentos().VerificarAssinatura(erros));
  EXPECT_EQ(erros, "Nenhum CTe carregado");
}

// The certificate must be the issuer's, whatever hook is set; signing for another company is
// the setting's to allow.
TEST_F(ConhecimentosTest, OCertificadoDeveSerDoEmitente) {
  FCTe->Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTe);
  FCTe->SetOnAntesDeAssinar([](std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&) {});
  TCTe deOutro = CTeRodoviario();
  deOutro.emit.CNPJ = "58716523000119";
  Conhecimento& doc = Novo(deOutro);
  EXPECT_THROW(doc.Assinar(), std::exception);
  EXPECT_EQ(doc.XMLOriginal().find("<Signature"), std::string::npos);

  FCTe->Configuracoes().Geral().SetValidarEmitenteCertificado(false);
  EXPECT_NO_THROW(doc.Assinar());
  EXPECT_TRUE(XmlsecVerifica(doc.XMLOriginal()));
}

// A signature that fails (here the certificate's password) leaves the document as written:
// unsigned, without a QR code, and signed whole by the next attempt.
TEST_F(ConhecimentosTest, AssinaturaQueFalhaDeixaODocumentoComoEscrito) {
  FCTe->Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTe);
  FCTe->Configuracoes().Geral().SetValidarEmitenteCertificado(false);
  Conhecimento& doc = Novo(CTeRodoviario());
  const std::string escrito = doc.XMLOriginal();
  FCTe->Configuracoes().Certificados().SetSenha("outra");
  EXPECT_THROW(doc.Assinar(), std::exception);
  EXPECT_EQ(doc.XMLOriginal(), escrito);
  EXPECT_TRUE(doc.CTe().infCTeSupl.qrCodCTe.empty());
  EXPECT_EQ(doc.GerarXML(), escrito);

  FCTe->Configuracoes().Certificados().SetSenha(TTestCertificates::Get().PfxPassword);
  doc.Assinar();
  EXPECT_TRUE(XmlsecVerifica(doc.XMLAssinado()));
  EXPECT_NO_THROW(doc.Validar()) << doc.ErroValidacaoCompleto();
}

TEST_F(ConhecimentosTest, RegrasDeNegocio) {
  struct TCaso {
    const char* Nome;
    void (*Alterar)(TCTe&);
    const char* Rejeicao;  // empty: the rules pass
  };
  const TCaso casos[] = {
      {"as authorised", [](TCTe&) {}, ""},
      {"series 890", [](TCTe& c) { c.ide.serie = 890; }, "503-Rejeição"},
      {"another month", [](TCTe& c) { c.ide.dhEmi = EncodeDateTime(2024, 4, 5, 10, 0, 0); }, "502-Rejeição"},
      {"production", [](TCTe& c) { c.ide.tpAmb = TZUReTipoAmbiente::taProducao; }, "252-Rejeição"},
      {"issuer of another state", [](TCTe& c) { c.emit.enderEmit.cMun = 3304557; }, "226-Rejeição"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    FCTe->Conhecimentos().Clear();
    Conhecimento& doc = Novo(CTeRodoviario());
    c.Alterar(doc.CTe());
    std::string erros;
    const bool ok = FCTe->Conhecimentos().ValidarRegrasdeNegocios(erros);
    EXPECT_EQ(ok, std::string(c.Rejeicao).empty()) << erros;
    if (!ok) {
      EXPECT_EQ(erros.rfind("Erro(s) nas Regras de negócios do Conhecimento: 1234\r\n", 0), 0u) << erros;
      EXPECT_NE(erros.find(c.Rejeicao), std::string::npos) << erros;
    }
  }
}

// TotaisIncluemIbsCbs: a CT-e issued up to 31/12/2026 23:59:59 has vTotDFe = vTPrest; from
// 01/01/2027 00:00:00 the row's formula (added to the value) makes it vTPrest + vIBS + vCBS;
// anything else is rejection 365.
TEST_F(ConhecimentosTest, TotaisIncluemIbsCbsPelaDataDeEmissao) {
  struct TCaso {
    TDateTime dhEmi;
    double Soma;  // added to vTPrest in vTotDFe
    bool Aceito;
  };
  const TCaso casos[] = {
      {EncodeDateTime(2026, 12, 31, 23, 59, 59), 0, true},
      {EncodeDateTime(2026, 12, 31, 23, 59, 59), 10, false},
      {EncodeDateTime(2027, 1, 1, 0, 0, 0), 10, true},
      {EncodeDateTime(2027, 1, 1, 0, 0, 0), 0, false},
  };
  for (const TCaso& k : casos) {
    SCOPED_TRACE(FormatDateTime("dd/mm/yyyy hh:nn:ss", k.dhEmi) + " +" + std::to_string(k.Soma));
    FCTe->Conhecimentos().Clear();
    TCTe cte = CTeRodoviario();
    cte.ide.dhEmi = k.dhEmi;
    cte.imp.IBSCBS.gIBSCBS.vIBS = 1;
    cte.imp.IBSCBS.gIBSCBS.gCBS.vCBS = 9;
    cte.imp.vTotDFe = cte.vPrest.vTPrest.ToDouble() + k.Soma;
    Novo(cte);
    std::string erros;
    EXPECT_EQ(FCTe->Conhecimentos().ValidarRegrasdeNegocios(erros), k.Aceito) << erros;
    EXPECT_EQ(erros.find("365-Rejeição: Total do DFe inválido") != std::string::npos, !k.Aceito) << erros;
  }
  EXPECT_EQ(Conhecimento::ValorTotalDoDFeEsperado(CTeRodoviario(), TRegrasLeiaute{}),
            CTeRodoviario().vPrest.vTPrest.ToDouble());
}

TEST_F(ConhecimentosTest, ModalForaDoSchemaFalhaAntesDoDocumento) {
  TCTe c = CTeRodoviario();
  c.infCTeNorm.rodo.RNTRC = "ABC";
  Conhecimento& doc = Novo(c);
  FCTe->Configuracoes().Geral().SetExibirErroSchema(false);
  const std::string msg = tarvo::teste::Mensagem<EZUReCTeException>([&] { doc.Validar(); });
  EXPECT_EQ(msg.rfind("Falha na validação do Modal do Conhecimento: 1234", 0), 0u) << msg;
  EXPECT_NE(doc.ErroValidacaoCompleto().find("Element '{http://www.portalfiscal.inf.br/cte}RNTRC'"), std::string::npos)
      << doc.ErroValidacaoCompleto();
  EXPECT_EQ(msg.find("Element '"), std::string::npos);
}

// A signed document that breaks its schema fails alike whether the tree just signed is
// validated or the signed text read back.
TEST_F(ConhecimentosTest, AssinadoForaDoSchemaFalhaComoOTextoLido) {
  FCTe->Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTe);
  TCTe c = CTeRodoviario();
  c.ide.CFOP = 12;
  Conhecimento& assinado = Novo(c);
  assinado.Assinar();
  Conhecimento& lido = Carregar(assinado.XMLAssinado());
  ASSERT_TRUE(lido.VerificarAssinatura()) << lido.ErroValidacao();
  for (Conhecimento* doc : {&assinado, &lido}) {
    const std::string msg = tarvo::teste::Mensagem<EZUReCTeException>([&] { doc->Validar(); });
    EXPECT_EQ(msg.rfind("Falha na validação dos dados do Conhecimento: 1234", 0), 0u) << msg;
    EXPECT_NE(doc->ErroValidacaoCompleto().find("Element '{http://www.portalfiscal.inf.br/cte}CFOP'"),
              std::string::npos)
        << doc->ErroValidacaoCompleto();
  }
  EXPECT_EQ(assinado.ErroValidacaoCompleto(), lido.ErroValidacaoCompleto());
}

TEST_F(ConhecimentosTest, GravarComNomeGravaCadaUmComOProprio) {
  const std::string pasta = DoisDocumentosEUmaPasta();
  ASSERT_TRUE(FCTe->Conhecimentos().GravarXML(pasta + "/lote.xml"));
  for (int i = 0; i < 2; ++i) {
    const Conhecimento& d = *FCTe->Conhecimentos().Items(i);
    EXPECT_EQ(d.NomeArq(), pasta + "/" + d.NumID() + "-cte.xml");
    EXPECT_EQ(tarvo::teste::ReadFile(d.NomeArq()), d.XMLOriginal());
  }
  EXPECT_FALSE(fs::exists(pasta + "/lote.xml"));
}

// The documents of one save are flushed together: one whose flush fails is named in the
// error, and the others are in place.
TEST_F(ConhecimentosTest, GravarUmLoteDizQualDocumentoFalhouEGuardaOsOutros) {
  const std::string pasta = DoisDocumentosEUmaPasta();
  const std::string falha = pasta + "/35240311222333000181570010000012351123456785-cte.xml";
  DefinirFalhaGravacao([&](const std::string& arquivo, const std::string& etapa) {
    return arquivo == falha && etapa == "descarga" ? ENOSPC : 0;
  });
  std::string erro;
  try {
    FCTe->Conhecimentos().GravarXML(pasta + "/lote.xml");
  } catch (const EZUReCTeException& e) {
    erro = e.what();
  }
  DefinirFalhaGravacao({});
  EXPECT_EQ(erro.rfind("Não foi possível gravar o arquivo: Erro ao gravar o arquivo " + falha + " (escrita)", 0), 0u)
      << erro;
  const Conhecimento& primeiro = *FCTe->Conhecimentos().Items(0);
  EXPECT_EQ(tarvo::teste::ReadFile(primeiro.NomeArq()), primeiro.XMLOriginal());
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().string());
  EXPECT_EQ(nomes, std::vector<std::string>{primeiro.NomeArq()});
}

}  // namespace
}  // namespace tarvo::cte::teste
