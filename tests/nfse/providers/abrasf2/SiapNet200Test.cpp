// SiapNet's reader over returned notes: municipality codes taken to their seven digits, a code
// that names no municipality kept empty with an alert (of the note and of the operation), each
// element read by its one name, the withheld ISS and the net value as the system computes them;
// and its batch answer read under the operation's own name.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/providers/abrasf2/PedidosAbrasf2.h"

namespace tarvo::nfse::teste {
namespace {

// A returned note whose declaration holds the service and the taker given.
std::string NotaSiapNet(const std::string& Servico, const std::string& Tomador = "",
                        const std::string& Prestador = "") {
  return "<CompNfse xmlns=\"" + kNsPedidos + "\"><Nfse versao=\"2.00\"><InfNfse Id=\"N501\"><Numero>501</Numero>"
         "<CodigoVerificacao>CV501</CodigoVerificacao><DataEmissao>2026-01-02T10:20:30</DataEmissao>" + Prestador +
         "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero>"
         "<Serie>U</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2026-01-02</DataEmissao></Rps>"
         "<Competencia>2026-01-02</Competencia><Servico>" + Servico + "</Servico><Prestador><CpfCnpj><Cnpj>"
         "11222333000181</Cnpj></CpfCnpj></Prestador>" + Tomador +
         "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

std::string ServicoSiapNet(const std::string& Valores, const std::string& Demais) {
  return "<Valores><ValorServicos>1000.00</ValorServicos>" + Valores + "</Valores><IssRetido>2</IssRetido>"
         "<ItemListaServico>01.01</ItemListaServico><Discriminacao>Servico</Discriminacao>" + Demais;
}

class SiapNet200 : public PedidosAbrasf2 {
protected:
  // A new component of SiapNet, without a namespace from the city's table, with the two cities
  // the notes name in it.
  void UsarSiapNet() {
    Usar(TClasseAbrasf2::TZUReNFSeProviderSiapNet200, "2.01");
    C->Configuracoes().Geral().PIniParams().SetText(
        "[3550308]\nNome=São Paulo\nUF=SP\n[3304557]\nNome=Rio de Janeiro\nUF=RJ\n");
  }
  TNotaFiscal& Ler(const std::string& xml) {
    TNotaFiscal* n = Notas().New();
    EXPECT_TRUE(n->LerXML(xml));
    return *n;
  }
};

TEST_F(SiapNet200, CodigosDeMunicipioCompletados) {
  UsarSiapNet();
  const struct {
    const char* Lido;
    const char* Codigo;
    const char* Municipio;  // MunicipioPrestacaoServico
    bool Alerta;
  } casos[] = {
      {"355030", "3550308", "São Paulo/SP", false},
      {"3550300", "3550308", "São Paulo/SP", false},  // the check digit computed again
      {"9999999", "9999999", "", false},
      {"995030", "", "", true},  // no state 99
      {"35A030", "", "", true},
      {"3550", "", "", true},
      {"", "", "", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Lido);
    const std::string codigo = *caso.Lido ? std::string("<CodigoMunicipio>") + caso.Lido + "</CodigoMunicipio>" : "";
    const std::string incidencia =
        *caso.Lido ? std::string("<MunicipioIncidencia>") + caso.Lido + "</MunicipioIncidencia>" : "";
    TNotaFiscal& n = Ler(NotaSiapNet(ServicoSiapNet("", codigo + incidencia)));
    const TDadosServico& s = n.NFSe().Servico;
    EXPECT_EQ(s.CodigoMunicipio, caso.Codigo);
    EXPECT_EQ(s.MunicipioPrestacaoServico, caso.Municipio);
    EXPECT_EQ(s.MunicipioIncidencia, TryStrToInt(caso.Codigo).value_or(0));
    EXPECT_EQ(s.xMunicipioIncidencia, caso.Municipio);
    if (caso.Alerta) {
      EXPECT_EQ(n.Alertas(), std::string("Servico/CodigoMunicipio: código do município \"") + caso.Lido +
                                 "\" inválido, a nota fica sem ele\r\nServico/MunicipioIncidencia: código do município \"" +
                                 caso.Lido + "\" inválido, a nota fica sem ele\r\n");
    } else {
      EXPECT_EQ(n.Alertas(), "");
    }
  }
}

// The family's fallbacks are not SiapNet's: no Logradouro for the street, no
// MunicipioPrestacaoServico for the code, no CodigoTributacaoMunicipio for the item; the taker's
// Brazilian address leaves its country as it was, and a foreign one in Brazil is not "EX".
TEST_F(SiapNet200, EnderecosSemAlternativas) {
  UsarSiapNet();
  const std::string tomador =
      "<Tomador><IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj></IdentificacaoTomador>"
      "<RazaoSocial>Fulano</RazaoSocial><Endereco><Logradouro>Rua L</Logradouro><Numero>10</Numero>"
      "<CodigoMunicipio>330455</CodigoMunicipio><CodigoPais>1058</CodigoPais><Cep>20000000</Cep></Endereco>"
      "<EnderecoExterior><CodigoPais>1058</CodigoPais><EnderecoCompletoExterior>Av. X, 1</EnderecoCompletoExterior>"
      "</EnderecoExterior></Tomador>";
  const std::string prestador =
      "<PrestadorServico><RazaoSocial>Empresa</RazaoSocial><Endereco><Endereco>Rua P</Endereco><Numero>5</Numero>"
      "<CodigoMunicipio>355030</CodigoMunicipio><CodigoPais>1058</CodigoPais><Cep>01001000</Cep></Endereco>"
      "</PrestadorServico>";
  TNotaFiscal& n = Ler(NotaSiapNet(
      ServicoSiapNet("", "<CodigoTributacaoMunicipio>0107</CodigoTributacaoMunicipio>"
                         "<MunicipioPrestacaoServico>3550308</MunicipioPrestacaoServico>"),
      tomador, prestador));
  const TNFSe& nota = n.NFSe();
  EXPECT_EQ(nota.Servico.CodigoMunicipio, "");
  EXPECT_EQ(nota.Servico.ItemListaServico, "01.01");
  const TEndereco& t = nota.Tomador.Endereco;
  EXPECT_EQ(t.Endereco, "Av. X, 1");
  EXPECT_EQ(t.CodigoMunicipio, "3304557");
  EXPECT_EQ(t.xMunicipio, "Rio de Janeiro");
  EXPECT_EQ(t.UF, "RJ");
  EXPECT_EQ(t.CodigoPais, 1058);  // from EnderecoExterior only
  const TEndereco& p = nota.Prestador.Endereco;
  EXPECT_EQ(p.Endereco, "Rua P");
  EXPECT_EQ(p.CodigoMunicipio, "3550308");
  EXPECT_EQ(p.xMunicipio, "São Paulo");
  EXPECT_EQ(p.UF, "SP");
  EXPECT_EQ(p.CodigoPais, 1058);

  // A Brazilian address alone: its street is Endereco or nothing, its country never read.
  TNotaFiscal& m = Ler(NotaSiapNet(ServicoSiapNet("", ""),
                                   "<Tomador><Endereco><Logradouro>Rua L</Logradouro><CodigoPais>1058</CodigoPais>"
                                   "</Endereco></Tomador>"));
  EXPECT_EQ(m.NFSe().Tomador.Endereco.Endereco, "");
  EXPECT_EQ(m.NFSe().Tomador.Endereco.CodigoPais, 0);
}

TEST_F(SiapNet200, IssRetidoEValorLiquido) {
  UsarSiapNet();
  // The withheld ISS is the note's ISS, which it keeps.
  TNotaFiscal& r = Ler(NotaSiapNet("<Valores><ValorServicos>1000.00</ValorServicos><ValorIss>50.00</ValorIss>"
                                   "</Valores><IssRetido>1</IssRetido><ItemListaServico>01.01</ItemListaServico>"));
  EXPECT_DOUBLE_EQ(r.NFSe().Servico.Valores.ValorIssRetido, 50);
  EXPECT_DOUBLE_EQ(r.NFSe().Servico.Valores.ValorIss, 50);
  EXPECT_DOUBLE_EQ(r.NFSe().Servico.Valores.ValorLiquidoNfse, 950);
  // A net value left out or above what the note yields is the computed one; one below it stays.
  const struct {
    const char* Lido;
    double Liquido;
  } casos[] = {{"", 990}, {"<ValorLiquidoNfse>0.00</ValorLiquidoNfse>", 990},
               {"<ValorLiquidoNfse>500.00</ValorLiquidoNfse>", 500}, {"<ValorLiquidoNfse>2000.00</ValorLiquidoNfse>", 990}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Lido);
    TNotaFiscal& n =
        Ler(NotaSiapNet(ServicoSiapNet(std::string("<DescontoIncondicionado>10.00</DescontoIncondicionado>") + caso.Lido, "")));
    const TValores& v = n.NFSe().Servico.Valores;
    EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, caso.Liquido);
    EXPECT_DOUBLE_EQ(v.ValorIssRetido, 0);
    EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 990);
  }
}

// A code the answer's note cannot keep reaches the operation's alerts; the note is stored without
// it, whole.
TEST_F(SiapNet200, AlertaDaNotaNaConsulta) {
  UsarSiapNet();
  const std::string resposta = "<ConsultarLoteRpsResposta xmlns=\"" + kNsPedidos + "\"><Situacao>4</Situacao><ListaNfse>" +
                               NotaSiapNet(ServicoSiapNet("", "<CodigoMunicipio>995030</CodigoMunicipio>")) +
                               "</ListaNfse></ConsultarLoteRpsResposta>";
  Servidor->SetAnswers({RespostaDoServico("outputXML", "ConsultarLoteRpsRequest", resposta)});
  AdicionarNota();
  Notas().Items(0)->NFSe().IdentificacaoRps.Numero = "1";
  TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
  r.Clear();
  r.Protocolo = "P1";
  P().ConsultaLoteRps();
  EXPECT_EQ(r.Erros.Count(), 0);
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_EQ(r.Alertas.Items(0)->Codigo, "X802");
  EXPECT_EQ(r.Alertas.Items(0)->Descricao,
            "Alerta de Leitura: Servico/CodigoMunicipio: código do município \"995030\" inválido, a nota fica sem ele");
  TNotaFiscal* n = Notas().FindByRps("1");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->NFSe().Numero, "501");
  EXPECT_EQ(n->NFSe().Servico.CodigoMunicipio, "");
  EXPECT_TRUE(n->Confirmada());
}

// The asynchronous batch's receipt comes under RecepcionarLoteRpsResposta; the synchronous one
// under the family's EnviarLoteRpsSincronoResposta.
TEST_F(SiapNet200, RespostaDoLote) {
  UsarSiapNet();
  const struct {
    TmodoEnvio Modo;
    const char* Raiz;
  } casos[] = {{TmodoEnvio::meLoteAssincrono, "RecepcionarLoteRpsResposta"},
               {TmodoEnvio::meLoteSincrono, "EnviarLoteRpsSincronoResposta"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Raiz);
    UsarSiapNet();
    const std::string resposta = std::string("<") + caso.Raiz + " xmlns=\"" + kNsPedidos + "\"><NumeroLote>15</NumeroLote>"
                                 "<Protocolo>P-15</Protocolo><ListaNfse>" + NotaSiapNet(ServicoSiapNet("", "")) +
                                 "</ListaNfse></" + caso.Raiz + ">";
    Servidor->SetAnswers({RespostaDoServico("outputXML", "Resposta", resposta)});
    Emitir(caso.Modo);
    const TNFSeEmiteResponse& r = W().Emite;
    EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? r.Erros.Items(0)->Descricao : "");
    EXPECT_EQ(r.Protocolo, "P-15");
  }
  // The header in the family's form, at 2.00.
  EXPECT_EQ(P().ConfigMsgDados().DadosCabecalho,
            "<cabecalho versao=\"2.00\" xmlns=\"" + kNsPedidos + "\"><versaoDados>2.00</versaoDados></cabecalho>");
}

}  // namespace
}  // namespace tarvo::nfse::teste
