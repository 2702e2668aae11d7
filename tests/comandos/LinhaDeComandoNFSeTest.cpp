// The command line over files of the national NFS-e: the signature the national system puts on
// an NFS-e checked as xmlsec1 checks it, its DANFSe drawn to PDF, and a DPS the ERP wrote
// validated by its date's row and signed with the settings' certificate.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "comandos/LinhaDeComandoTestSupport.h"
#include "support/Comando.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo {
namespace {

using ::tarvo::teste::Tarvo;
using ::tarvo::teste::TResultado;

constexpr const char* kChave = "35503082211222333000181000000000000126030000012349";

class LinhaDeComandoNFSeTest : public ::testing::Test, public ::tarvo::teste::TLinhaDeComandoTeste {
protected:
  static std::string Xmlsec(const std::string& operacao) {
    return "xmlsec1 " + operacao + " --id-attr:Id http://www.sped.fazenda.gov.br/nfse:infNFSe ";
  }
  // The national NFS-e of the reader's tests signed by xmlsec1 with the test certificate, as the
  // national system signs it.
  std::string Assinada() {
    std::string modelo = ::tarvo::teste::ReadFile(::tarvo::teste::SourceDir() +
                                                  "/tests/nfse/providers/nacional/fixtures/nfse_v1.01.xml");
    const std::string certificado = "<X509Certificate>AAAA</X509Certificate>";
    EXPECT_NE(modelo.find(certificado), std::string::npos);
    modelo.replace(modelo.find(certificado), certificado.size(), "");
    const std::string molde = pasta.Write("molde.xml", modelo);
    const auto& certs = ::tarvo::teste::TTestCertificates::Get();
    const std::string assinada = pasta.Path("nfse.xml");
    std::string relato;
    EXPECT_EQ(::tarvo::teste::ExecutarComando(Xmlsec("--sign --privkey-pem '" + certs.IcpKey() + "," + certs.IcpCert() +
                                                     "'") + "--output '" + assinada + "' '" + molde + "'",
                                              &relato),
              0)
        << relato;
    return assinada;
  }
};

// Signed, the NFS-e verifies; with its service value changed, or with the reader's placeholder
// signature, it does not; xmlsec1 says the same of each.
TEST_F(LinhaDeComandoNFSeTest, VerifiesTheNationalSystemsSignatureAsXmlsecDoes) {
  const std::string assinada = Assinada();
  std::string texto = ::tarvo::teste::ReadFile(assinada);
  const std::string valor = "<vServ>1000.00</vServ>";
  ASSERT_NE(texto.find(valor), std::string::npos);
  texto.replace(texto.find(valor), valor.size(), "<vServ>9000.00</vServ>");
  const std::string alterada = pasta.Write("alterada.xml", texto);
  struct TCaso {
    std::string Arquivo;
    int Codigo;
    const char* Texto;
  } const casos[] = {
      {assinada, 0, "1 assinatura(s) válida(s), 0 recusada(s)"},
      {alterada, 1, "Falha na validação da assinatura da NFS-e: DigestValue não confere"},
      {::tarvo::teste::SourceDir() + "/tests/nfse/providers/nacional/fixtures/nfse_v1.01.xml", 1,
       "Falha na validação da assinatura da NFS-e"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Arquivo);
    const TResultado r = Tarvo("verificar" + Pasta() + " '" + c.Arquivo + "'");
    EXPECT_EQ(r.Codigo, c.Codigo) << r.Saida;
    EXPECT_NE(r.Saida.find(c.Texto), std::string::npos) << r.Saida;
    std::string relato;
    const int xmlsec = ::tarvo::teste::ExecutarComando(Xmlsec("--verify --insecure") + "'" + c.Arquivo + "'", &relato);
    EXPECT_EQ(xmlsec == 0, c.Codigo == 0) << relato;
  }
  const TResultado r = Tarvo("verificar --json" + Pasta() + " '" + assinada + "'",
                             " | jq -r '.[0] | [.chave, (.assinaturaValida|tostring)] | join(\" \")'");
  EXPECT_EQ(r.Saida, std::string(kChave) + " true\n");
}

// The DANFSe of the national layout, named by the key; pdftotext reads the note back from it.
TEST_F(LinhaDeComandoNFSeTest, DrawsTheDanfseOfANationalNFSe) {
  const std::string saida = pasta.Path("pdf");
  const TResultado r = Tarvo("imprimir --json --saida '" + saida + "'" + Pasta() + " '" + Assinada() + "'", " | jq -r '.[].pdf'");
  EXPECT_EQ(r.Codigo, 0) << r.Saida;
  const std::string pdf = saida + "/" + kChave + "-nfse.pdf";
  ASSERT_EQ(r.Saida, pdf + "\n");
  std::string danfse;
  ASSERT_EQ(::tarvo::teste::ExecutarComando("pdftotext -layout '" + pdf + "' -", &danfse), 0);
  for (const char* t : {"DANFSe", kChave, "Prestadora de Serviços Ltda", "Fulano de Tal", "1.000,00"})
    EXPECT_NE(danfse.find(t), std::string::npos) << t << "\n" << danfse;
}

// A DPS the ERP wrote: valid against the package of its date; signed with the settings'
// certificate, xmlsec1 verifies it and verificar agrees; dated where the reform's IBS/CBS group is
// required and written without it, validar and assinar refuse it with the national system's code.
TEST_F(LinhaDeComandoNFSeTest, ValidatesAndSignsADps) {
  const std::string dados = ConfigurarCertificado();
  const std::string original = ::tarvo::teste::ReadFile(::tarvo::teste::SourceDir() +
                                                        "/tests/nfse/providers/nacional/fixtures/dps-emissor-externo_v1.01.xml");
  const std::string dps = pasta.Write("dps.xml", original);
  const std::string id = "DPS355030821122233300018100900000000000004567";
  std::string semGrupo = original;
  const std::size_t ini = semGrupo.find("<IBSCBS>");
  const std::size_t fim = semGrupo.find("</IBSCBS>");
  ASSERT_TRUE(ini != std::string::npos && fim != std::string::npos);
  semGrupo.erase(ini, fim + 9 - ini);
  for (const auto& [de, para] : {std::pair<std::string, std::string>{"<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>"},
                                 {"2026-02-20T09:30:00-03:00", "2027-01-04T10:00:00-03:00"},
                                 {"<dCompet>2026-02-20</dCompet>", "<dCompet>2027-01-04</dCompet>"}}) {
    ASSERT_NE(semGrupo.find(de), std::string::npos) << de;
    semGrupo.replace(semGrupo.find(de), de.size(), para);
  }
  const std::string recusada = pasta.Write("sem-ibscbs.xml", semGrupo);

  const std::string saida = pasta.Path("saida");
  const std::string assinada = saida + "/" + id + "-dps.xml";
  struct TCaso {
    std::string Argumentos;
    int Codigo;
    std::string Texto;
  } const casos[] = {
      {"validar --json" + Pasta() + " '" + dps + "' | jq -r '.[0] | [(.valido|tostring), .chave] | join(\" \")'", 0,
       "true " + id + "\n"},
      {"validar" + Pasta() + " '" + recusada + "'", 1, "E0855"},
      {"assinar --saida '" + saida + "'" + Pasta() + " '" + recusada + "'", 1, "E0855"},
      {"assinar --json --saida '" + saida + "'" + Pasta() + " '" + dps + "' | jq -r '.[0].assinado'", 0, assinada + "\n"},
      {"verificar --json" + Pasta() + " '" + assinada + "' | jq -r '.[0] | [(.assinaturaValida|tostring), .chave] | join(\" \")'",
       0, "true " + id + "\n"},
      {"verificar" + Pasta() + " '" + dps + "'", 1, "Falha na validação da assinatura da DPS"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Argumentos);
    const TResultado r = Tarvo(c.Argumentos, "", dados);
    EXPECT_EQ(r.Codigo, c.Codigo) << r.Saida;
    EXPECT_NE(r.Saida.find(c.Texto), std::string::npos) << r.Saida;
  }
  std::string relato;
  EXPECT_EQ(::tarvo::teste::ExecutarComando(
                "xmlsec1 --verify --insecure --id-attr:Id http://www.sped.fazenda.gov.br/nfse:infDPS '" + assinada + "'",
                &relato),
            0)
      << relato;
  const std::string texto = ::tarvo::teste::ReadFile(assinada);
  for (const char* t : {"<nDPS>4567</nDPS>", "<vServ>500.00</vServ>", "<cIndOp>030101</cIndOp>"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
}

}  // namespace
}  // namespace tarvo
