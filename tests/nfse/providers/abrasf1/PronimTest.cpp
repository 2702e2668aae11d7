// Pronim against the municipal stand-in, its three versions in one table: every operation as
// recorded, the header as tem:cabecalho inside soapenv:Header, the message in tem:xmlEnvio
// (escaped in 1.00, in CDATA after), built and sent without a namespace; the schema check sees
// it with the layout's namespace on its root and the signatures verify over what is sent. The
// 2.x writer's amounts and conditional elements.

#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/V03TestSupport.h"
#include "nfse/providers/comum/ZUReNFSeProviderPronim.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// Runs each row of kVersoes through the operations its version offers: Usar puts the component on
// the row, Responder queues one answer, ExecutarMetodo makes the call, and the captured request is
// compared with a golden file, the expected wrappers and the schema. Two further tests take one
// row each, one searching the XML written for a note, the other feeding in an escaped answer and
// reading back the parsed result. They share the fixture's component, which Usar must configure
// before anything is sent or written.
struct TVersaoPronim {
  const char* Nome;
  TClasseProvedorNFSe Classe;
  const char* Schema;  // under schemas/nfse
  // Expected to be absent from what is sent; the test adds it to a copy for the schema check.
  const char* NameSpace;
  // Matched as literal text, so attribute order and spacing count. In 2.x the attribute drops the
  // dot that versaoDados keeps: 202 beside 2.02.
  const char* Cabecalho;
};

// Order matters: EscritorDe202 takes index 1 and RespostaDaFaixa index 2, so a new row belongs at
// the end.
const TVersaoPronim kVersoes[] = {
    {"1.00", TClasseAbrasf1::TZUReNFSeProviderPronim, "pronim-1.00/nfse.xsd", "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
     "<tem:cabecalho versao=\"1.00\"><tem:versaoDados>1.00</tem:versaoDados></tem:cabecalho>"},
    {"2.02", TClasseAbrasf2::TZUReNFSeProviderPronim202, "abrasf-2.02/nfse_v2_02.xsd", "http://www.abrasf.org.br/nfse.xsd",
     "<tem:cabecalho versao=\"202\"><tem:versaoDados>2.02</tem:versaoDados></tem:cabecalho>"},
    {"2.03", TClasseAbrasf2::TZUReNFSeProviderPronim203, "pronim-2.03/nfse_v2-03.xsd", "http://www.abrasf.org.br/nfse.xsd",
     "<tem:cabecalho versao=\"203\"><tem:versaoDados>2.03</tem:versaoDados></tem:cabecalho>"},
};

class PronimTest : public ProvedorAbrasf1Test {
protected:
  void Usar(const TVersaoPronim& v) {
    UsarLinha(v.Classe);
    // The path is split for the component: pronim-1.00/nfse.xsd becomes a folder ending in
    // pronim-1.00 and the file name nfse.xsd.
    const fs::path xsd = tarvo::teste::SharedPath(std::string("schemas/nfse/") + v.Schema);
    C->Configuracoes().Arquivos().SetPathSchemas(xsd.parent_path().string());
    C->P().SetNomeXSD(xsd.filename().string());
    // 1.00 presents no client certificate; the stand-in asks for one.
    EXPECT_EQ(C->P().ConfigGeral().UseCertificateHTTP, v.Classe.Familia() == TFamiliaProvedorNFSe::Abrasf2);
    // Must stay after the check above: forced to true any earlier, the setting of the 1.00 row
    // could no longer be seen as false.
    C->P().ConfigGeral().UseCertificateHTTP = true;
  }
  // Pronim's 1.00 schema knows the nature codes 1 to 6.
  void NovaNotaDaFamilia(bool abrasf2, const std::string& numero = "1") override {
    // The base adds the note first, so Count() - 1 below is the index of the one just added.
    ProvedorAbrasf1Test::NovaNotaDaFamilia(abrasf2, numero);
    if (!abrasf2) Notas().Items(Notas().Count() - 1)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
  }
};

TEST_F(PronimTest, CadaOperacaoDeCadaVersao) {
  using M = TMetodo;
  // Of the twelve rows four serve both families, two only 1.00 and six only 2.x, so 1.00 runs 6
  // operations and each 2.x version 10.
  const struct TCaso {
    const char* Nome;
    TMetodo Metodo;
    const char* Operacao;
    bool So1x;  // an operation of 1.00 only; else of both unless So2x
    bool So2x;
    const char* Assinado;  // the element whose Id the signature names, or none
  } casos[] = {
      {"lote", M::tmRecepcionar, "RecepcionarLoteRps", false, false, "LoteRps"},
      {"lote síncrono", M::tmRecepcionarSincrono, "EnviarLoteRpsSincrono", false, true, "LoteRps"},
      {"unitário", M::tmGerar, "GerarNfse", false, true, "InfDeclaracaoPrestacaoServico"},
      {"situação", M::tmConsultarSituacao, "ConsultarSituacaoLoteRps", true, false, nullptr},
      {"lote consultado", M::tmConsultarLote, "ConsultarLoteRps", false, false, nullptr},
      {"rps", M::tmConsultarNFSePorRps, "ConsultarNfsePorRps", false, false, nullptr},
      {"nfse", M::tmConsultarNFSe, "ConsultarNfse", true, false, nullptr},
      {"faixa", M::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", false, true, nullptr},
      {"prestados", M::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", false, true, nullptr},
      {"tomados", M::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", false, true, nullptr},
      {"cancelamento", M::tmCancelarNFSe, "CancelarNfse", false, false, nullptr},
      {"substituição", M::tmSubstituirNFSe, "SubstituirNfse", false, true, nullptr},
  };
  for (const TVersaoPronim& v : kVersoes) {
    const bool v2 = v.Classe.Familia() == TFamiliaProvedorNFSe::Abrasf2;
    for (const auto& caso : casos) {
      if ((caso.So1x && v2) || (caso.So2x && !v2)) continue;
      SCOPED_TRACE(std::string(v.Nome) + ", " + caso.Nome);
      Usar(v);
      // The answer carries no result because only the request is judged; errors in the response
      // are printed if the count below fails, not asserted.
      Responder({TRespostaMunicipal::Soap11("<r/>")});
      TNFSeWebserviceResponse& r = ExecutarMetodo(caso.Metodo, v2);
      // Exactly one request in each pass: those of earlier cases must not carry over, or
      // Request(0) would be the wrong one.
      ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(r);
      const auto pedido = Servidor->Request(0);
      const std::string op = caso.Operacao;
      // One recorded file per version and operation, such as pronim-2.02-CancelarNfse.txt.
      ConferirGolden(pedido, "pronim-" + std::string(v.Nome) + "-" + op + ".txt");
      EXPECT_NE(pedido.Body.find("<soapenv:Header>" + std::string(v.Cabecalho) + "</soapenv:Header>"), std::string::npos)
          << pedido.Body;
      // The last character of each expected opening is the message's own first bracket, raw inside
      // CDATA and escaped in 1.00, so nothing may stand between xmlEnvio and the message.
      EXPECT_NE(pedido.Body.find("<tem:" + op + "><tem:xmlEnvio>" + std::string(v2 ? "<![CDATA[<" : "&lt;")),
                std::string::npos)
          << pedido.Body;
      const std::string enviado = TextoDoPedido(pedido, "tem:xmlEnvio");
      // The XML declaration is dropped from both sides, so its presence in only one of them does
      // not count as a difference.
      EXPECT_EQ(RemoverDeclaracaoXml(enviado), RemoverDeclaracaoXml(r.ArquivoEnvio));
      EXPECT_EQ(enviado.find(v.NameSpace), std::string::npos) << enviado;
      // Valid once the layout's namespace is declared on its root, and nothing else changed.
      const std::size_t nome = enviado.find_first_of(" >", 1);
      ASSERT_NE(nome, std::string::npos);
      // The search above starts at 1 to pass the opening bracket and stops where the root's name
      // ends. For <Raiz> it gives 5, and the attribute goes in there: <Raiz xmlns="...">.
      const std::string comNameSpace =
          enviado.substr(0, nome) + " xmlns=\"" + v.NameSpace + "\"" + enviado.substr(nome);
      EXPECT_EQ(ErrosDeSchema(comNameSpace, tarvo::teste::SharedPath(std::string("schemas/nfse/") + v.Schema)), "");
      // Assinado serves here only as a flag. Cancellation leaves it null because the row is shared
      // and its signature is checked in 2.x alone.
      if (caso.Assinado || (op == "CancelarNfse" && v2)) {
        const char* id = v2 ? "Id" : "id";
        // The signature is verified over the sent text, not over the copy with the namespace: a
        // declaration added to the root changes the canonical form, and the digest would no longer
        // match.
        EXPECT_EQ(VerificarAssinatura(enviado, "(//*[local-name()='Signature'])[1]", id,
                                      {"LoteRps", "InfDeclaracaoPrestacaoServico", "InfPedidoCancelamento"}),
                  "");
      }
    }
  }
}

// 2.02: a whole amount without decimals unless the city keeps them; the rate and the
// withholding party for a withheld ISS, neither for a normal one of a non-optant.
TEST_F(PronimTest, EscritorDe202) {
  // Tem and NaoTem are searched as plain substrings, so a full element pins its value while an
  // opening tag alone rules the element out.
  const struct {
    const char* Nome;
    const char* Params;
    TnfseSituacaoTributaria Iss;
    std::vector<std::string> Tem;
    std::vector<std::string> NaoTem;
  } casos[] = {
      {"retido", "", TnfseSituacaoTributaria::stRetencao,
       {"<ValorServicos>150</ValorServicos>", "<Aliquota>0</Aliquota>", "<ResponsavelRetencao>1</ResponsavelRetencao>"},
       {}},
      {"normal", "", TnfseSituacaoTributaria::stNormal, {"<ValorServicos>150</ValorServicos>"},
       {"<Aliquota>", "<ResponsavelRetencao>", "<CodigoPais>"}},
      {"com decimais", "NaoSuprimirDecimais:", TnfseSituacaoTributaria::stNormal,
       {"<ValorServicos>150.00</ValorServicos>"}, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    Usar(kVersoes[1]);
    C->P().ConfigGeral().Params().SetAsString(caso.Params);
    TNFSe n = NotaMinimaAbrasf2();
    n.Servico.Valores.ValorServicos = 150;
    n.Servico.Valores.IssRetido = caso.Iss;
    // Set in every case, so its absence from the normal ISS note shows that IssRetido decides
    // whether it is written.
    n.Servico.ResponsavelRetencao = TnfseResponsavelRetencao::rtTomador;
    n.OptanteSimplesNacional = TnfseSimNao::snNao;
    TNotaFiscal* nota = Notas().New();
    nota->NFSe() = n;
    const std::string xml = nota->GerarXML();
    for (const std::string& t : caso.Tem) EXPECT_NE(xml.find(t), std::string::npos) << t << "\n" << xml;
    for (const std::string& t : caso.NaoTem) EXPECT_EQ(xml.find(t), std::string::npos) << t << "\n" << xml;
  }
}

// The range answer under ConsultarNfseResult and ConsultarNfseFaixaResposta: its note stored.
TEST_F(PronimTest, RespostaDaFaixa) {
  Usar(kVersoes[2]);
  const std::string nota =
      "<CompNfse><Nfse><InfNfse Id=\"n1\"><Numero>55</Numero><CodigoVerificacao>CV55</CodigoVerificacao>"
      "<DataEmissao>2026-02-05T08:15:30</DataEmissao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
      "<Rps><IdentificacaoRps><Numero>1</Numero><Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps>"
      "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  // The inner document is escaped into the result as text, so the component must unescape it
  // before it can read the note.
  Responder({TRespostaMunicipal::Soap11(
      "<ConsultarNfsePorFaixaResponse xmlns=\"http://nfse.teste/ws\"><ConsultarNfseResult>" +
      EscaparValorXml("<ConsultarNfseFaixaResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaNfse>" + nota +
                      "</ListaNfse></ConsultarNfseFaixaResposta>") +
      "</ConsultarNfseResult></ConsultarNfsePorFaixaResponse>")});
  // A range of a single number, from 55 to 55, matching the note in the queued answer.
  auto& r = ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.tpConsulta = TtpConsulta::tcPorFaixa;
    i.NumeroIniNFSe = "55";
    i.NumeroFinNFSe = "55";
    i.Pagina = 1;
  });
  EXPECT_EQ(Erros(r), "");
  EXPECT_EQ(r.NumeroNota, "55");
  // The test adds no note itself, so the one counted comes from the answer.
  ASSERT_EQ(Notas().Count(), 1);
}

}  // namespace
}  // namespace tarvo::nfse::teste
