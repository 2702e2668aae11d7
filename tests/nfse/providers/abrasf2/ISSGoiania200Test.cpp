// ISSGoiania 2.00 against the municipal stand-in: the unit emission signed whole with its
// signature inside Rps, verified there; the consultation by RPS; "L000" as an alert; the city
// names of the addresses from the optional city list.

#include <gtest/gtest.h>

#include "nfse/providers/abrasf2/CredenciaisAbrasf2TestSupport.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSGoiania200.h"

namespace tarvo::nfse::teste {
namespace {

// Covers the emission, the reading of answers and the city names for the ISSGoiania provider. The
// service returns its document as escaped text inside a Result element, which ResponderDocumento
// reproduces, and the tests then follow that document into the response object and the notes. The
// city names depend on a static path, ArquivoCidades, shared by the whole process: a test sets it
// before reading an RPS and TearDown clears it. The namespace below ends in its own separator as
// far as the actions go, since the operation is appended to it directly.
const std::string kNsGoiania = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;

class ISSGoiania200 : public TTesteCredenciais {
protected:
  void SetUp() override { Usar(TClasseAbrasf2::TZUReNFSeProviderISSGoiania200); }
  // The path is static and outlives the fixture; left set, it would point later tests at a
  // temporary folder that is gone. GoogleTest also runs this after a fatal assertion.
  void TearDown() override { TNFSeR_ISSGoiania200::ArquivoCidades.clear(); }
  // Both wrapper names derive from the operation: GerarNfse gives GerarNfseResponse around
  // GerarNfseResult.
  void ResponderDocumento(const std::string& operacao, const std::string& documento) {
    Responder("<" + operacao + "Response xmlns=\"" + kNsGoiania + "\"><" + operacao + "Result>" +
              EscaparValorXml(documento) + "</" + operacao + "Result></" + operacao + "Response>");
  }
};

TEST_F(ISSGoiania200, EmissaoComAAssinaturaDentroDoRps) {
  Responder("<r/>");
  const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meAutomatico);
  const std::string& envio = r.ArquivoEnvio;
  // There are two nested Rps elements. The outer one has no attributes, while the inner one,
  // inside the declaration, carries the Id.
  EXPECT_TRUE(envio.starts_with("<GerarNfseEnvio xmlns=\"" + std::string(kNamespaceAbrasf2) +
                                "\"><Rps><InfDeclaracaoPrestacaoServico><Rps Id=\"rps1U\"><IdentificacaoRps>"))
      << envio;
  // Looks for the signature directly behind the declaration, so it cannot have been placed inside
  // it.
  const std::size_t assinatura = envio.find("</InfDeclaracaoPrestacaoServico><Signature ");
  ASSERT_NE(assinatura, std::string::npos) << envio;
  // With the previous check this puts the signature last within the outer Rps, not after it.
  EXPECT_TRUE(envio.ends_with("</Signature></Rps></GerarNfseEnvio>")) << envio;
  // Equal first and last positions mean a single signature; the fatal check above has already
  // ruled out none.
  EXPECT_EQ(envio.find("<Signature "), envio.rfind("<Signature "));
  EXPECT_EQ(VerificarAssinaturaXmlsec(envio, "Rps"), "");
  // Stops at the T: the issue date must carry a time, whose value is left open.
  EXPECT_NE(envio.find("<DataEmissao>2026-01-02T"), std::string::npos) << envio;
  // Each of these must be left out altogether; an empty element would fail too.
  for (const char* ausente : {"<Competencia>", "<IssRetido>", "<ItemListaServico>", "<ExigibilidadeISS>",
                              "<OptanteSimplesNacional>", "<IncentivoFiscal>", "<ResponsavelRetencao>"})
    EXPECT_EQ(envio.find(ausente), std::string::npos) << ausente;
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsGoiania + "GerarNfse");
  EXPECT_NE(pedido.Body.find("<ws:GerarNfse><ws:ArquivoXML>" + EscaparValorXml(envio) + "</ws:ArquivoXML></ws:GerarNfse>"),
            std::string::npos)
      << pedido.Body;
  EXPECT_EQ(pedido.Body.find("cabecalho"), std::string::npos);
  // Undoing the escaping must give back the very same text, since a changed character could
  // invalidate the signature.
  EXPECT_EQ(Dentro(pedido.Body, "ws:ArquivoXML"), envio);
}

TEST_F(ISSGoiania200, RespostasEAlertas) {
  const std::string comp =
      "<CompNfse><Nfse><InfNfse><Numero>900</Numero><CodigoVerificacao>CV</CodigoVerificacao><DataEmissao>"
      "2026-02-03T10:00:00</DataEmissao><DeclaracaoPrestacaoServico><IdentificacaoRps><Numero>1</Numero>"
      "</IdentificacaoRps></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  const struct {
    const char* Codigo;
    const char* Mensagem;
    // L000 is an alert even with no text, and XL000 is one too, so the code need not equal L000
    // exactly. E10 stays an error.
    bool Alerta;
  } casos[] = {{"L000", "", true}, {"XL000", "Aviso", true}, {"E10", "Recusado", false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Codigo);
    SetUp();
    ResponderDocumento("GerarNfse", std::string("<GerarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>") +
                                        caso.Codigo + "</Codigo><Mensagem>" + caso.Mensagem +
                                        "</Mensagem></MensagemRetorno></ListaMensagemRetorno><ListaNfse>" + comp +
                                        "</ListaNfse></GerarNfseResposta>");
    const TNFSeEmiteResponse& r = Emitir(TmodoEnvio::meUnitario);
    EXPECT_EQ(r.Alertas.Count(), caso.Alerta ? 1 : 0);
    EXPECT_EQ(r.Erros.Count(), caso.Alerta ? 0 : 1);
    // Expected in the three cases: the note beside the message is read even when the message is an
    // error.
    EXPECT_EQ(r.NumeroNota, "900");
    EXPECT_FALSE(Notas().Items(0)->XmlNfse().empty());
  }
  // The consultation by RPS of a cancelled note: the issue date in Data.
  SetUp();
  // The closing Nfse tag occurs once in comp, so the cancellation lands right after the note and
  // inside the same CompNfse.
  const std::string cancelada = StringReplace(
      comp, "</Nfse>",
      "</Nfse><NfseCancelamento><Confirmacao><DataHora>2026-02-04T11:00:00</DataHora></Confirmacao></NfseCancelamento>");
  ResponderDocumento("ConsultarNfseRps", "<ConsultarNfseRpsResposta>" + cancelada + "</ConsultarNfseRpsResposta>");
  const TNFSeConsultaNFSeporRpsResponse& c = ConsultarRps();
  EXPECT_EQ(c.Erros.Count(), 0);
  EXPECT_EQ(c.DescSituacao, "Nota Cancelada");
  // The issue date of 3 February, not the cancellation's 4 February that the answer also carries.
  EXPECT_EQ(c.Data, EncodeDateTime(2026, 2, 3, 10, 0, 0, 0));
  EXPECT_EQ(c.NumeroNota, "900");
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), kNsGoiania + "ConsultarNfseRps");
}

TEST_F(ISSGoiania200, NomesDasCidadesDaLista) {
  // The taker's address gives the city code 5208707 but neither a city name nor a state, so
  // whatever is read for those two has to come from the list.
  const std::string rps =
      "<Rps xmlns=\"" + std::string(kNamespaceAbrasf2) +
      "\"><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo>"
      "</IdentificacaoRps><DataEmissao>2026-01-02T10:00:00</DataEmissao><Status>1</Status></Rps><Servico><Valores>"
      "<ValorServicos>10.00</ValorServicos></Valores><Discriminacao>x</Discriminacao><CodigoMunicipio>5208707"
      "</CodigoMunicipio></Servico><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador><Tomador>"
      "<RazaoSocial>T</RazaoSocial><Endereco><Endereco>Rua A</Endereco><Numero>1</Numero><CodigoMunicipio>5208707"
      "</CodigoMunicipio><Cep>74000000</Cep></Endereco></Tomador></InfDeclaracaoPrestacaoServico></Rps>";
  const struct {
    const char* Nome;
    const char* Lista;  // none: no file
    const char* Cidade;
    const char* UF;
  } casos[] = {
      {"na lista", "5208707;Errado;XX\r\n208707;  Goiânia ;GO \r\n", "Goiânia", "GO"},
      {"fora da lista", "1234;Outra;GO\n", "", ""},
      {"lista vazia", "", "", ""},
      {"sem lista", nullptr, "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // Lives for one pass, so the list still exists while LerXML reads it, and a case without a
    // list finds no file left by an earlier one.
    tarvo::teste::TTempFolder t;
    // Null and empty differ here: an empty list writes a file with nothing in it, while null sets
    // a path to a file that was not written.
    TNFSeR_ISSGoiania200::ArquivoCidades =
        caso.Lista ? t.Write("CidadesISSGoiania.txt", caso.Lista) : t.Path("CidadesISSGoiania.txt");
    TNFSe n;
    TtpXML tipo;
    std::string tratado;
    // Reading must succeed in each case, as an absent or unmatched list just leaves the name and
    // the state empty.
    ASSERT_TRUE(P().LerXML(rps, n, tipo, tratado));
    EXPECT_EQ(n.Tomador.Endereco.xMunicipio, caso.Cidade);
    EXPECT_EQ(n.Tomador.Endereco.UF, caso.UF);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
