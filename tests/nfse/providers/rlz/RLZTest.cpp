// RLZ's own layout against the municipal stand-in: the bare nota sent through gravaNotaXML as a
// golden request, its access key masked in the files saved, the month's listing, each nota of an
// answer judged by its own status, the bad answers, and the nota written and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/rlz/NFSeR_RLZ.h"
#include "nfse/providers/rlz/NFSeW_RLZ.h"

namespace tarvo::nfse::teste {
namespace {

// The same value is loaded as the city's namespace, used in the scripted answers and expected in
// the SOAPAction, so the three must stay equal.
const std::string kNsRLZ = "urn:rlz-teste";
// The tests search whole requests and saved files for this text, so it has to be distinctive
// enough not to turn up there by chance.
const std::string kChaveRLZ = "CHAVE-SECRETA-RLZ-77";

// Appends one nota with the given number of equal items. Documents, registrations and telephone
// carry punctuation, and two texts carry "&", so that the tests can tell what the writer strips,
// what it escapes and what it leaves, such as the hyphen of the CEP.
void NovaNotaRLZ(TNotasFiscais& notas, int itens = 1) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = "15";
  n.IdentificacaoRps.Serie = "E";
  n.DataEmissao = EncodeDate(2024, 3, 5);
  n.Vencimento = EncodeDate(2024, 4, 5);
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.OutrasInformacoes = "Pedido 12 & 13";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123.456";
  n.Prestador.Endereco.CEP = "14780-000";
  // The only tax given a value: the written nota shows 1.50 here and 0.00 for the others.
  n.Servico.Valores.ValorPis = 1.5;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  t.IdentificacaoTomador.InscricaoEstadual = "12.345-6";
  t.RazaoSocial = "Tomador & Filhos";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CEP = "14780-000";
  t.Endereco.xMunicipio = "Barretos";
  t.Endereco.CodigoMunicipio = "3505500";
  t.Endereco.UF = "SP";
  t.Contato.Telefone = "3322-1100";
  // Each item is consistent in itself: 2 units at 50 make the total of 100.
  for (int i = 0; i < itens; ++i) {
    TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
    it.Quantidade = 2;
    it.Descricao = "Consultoria";
    it.ValorUnitario = 50;
    it.ItemListaServico = "1.01";
    it.ValorTotal = 100;
  }
}

// The SOAP answer: the document escaped as the text of return.
TScriptedAnswer RespostaRLZ(const std::string& operacao, const std::string& documento) {
  // The caller passes the plain document, since the escaping is done here; one already escaped
  // would be escaped twice. The operation must be the one being called, as it names the response
  // element.
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"" + kNsRLZ +
                                                  "\"><return>" + EscaparValorXml(documento) + "</return></ns1:" +
                                                  operacao + "Response>");
}

// Builds one nota of an answer. An empty argument leaves its element out altogether, which lets a
// test tell a missing codigo or numero from a refused one.
std::string NotaRespostaRLZ(const std::string& codigo, const std::string& numero, const std::string& mensagem = "") {
  std::string r = "<nota>";
  if (!codigo.empty()) r += "<codigo>" + codigo + "</codigo>";
  if (!mensagem.empty()) r += "<mensagem>" + mensagem + "</mensagem>";
  // Everything that identifies the nota derives from its number: "901" gives guia G901 and
  // codigoverificacao CV901. The address holds "&amp;" because this is XML in its own right,
  // before RespostaRLZ escapes it once more.
  if (!numero.empty())
    r += "<numero>" + numero + "</numero><guia>G" + numero + "</guia><codigoverificacao>CV" + numero +
         "</codigoverificacao><url>https://rlz.example/nota?n=" + numero + "&amp;c=CV" + numero +
         "</url><situacao>Emitida</situacao><data>2024-03-05</data>";
  return r + "</nota>";
}

// Every file the component saved, as one text.
std::string ArquivosSalvos(const std::string& pasta) {
  std::string tudo;
  // The directory iterator throws on a path that does not exist, so a folder never created reads
  // as no files.
  if (!std::filesystem::exists(pasta)) return tudo;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
    if (!e.is_regular_file()) continue;
    // Binary mode keeps the bytes as they were written, with no line-end translation on any
    // platform.
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // File names are included, so a search of the result covers them as well as the contents.
    tudo += e.path().filename().string() + "\n" + s.str() + "\n";
  }
  return tudo;
}

class RLZTest : public ProvedorDSFTest {
public:
  // Novo() comes first because the other lines configure the component it creates. One test calls
  // SetUp() again to start a table row with a new component, so everything a row depends on has to
  // be set here.
  void SetUp() override {
    Novo(TClasseProprio::TZUReNFSeProviderRLZ, 3505500, "", TVersaoNFSe::ve100);
    TZUReIniFile ini;
    // The section is the city's code, the same one passed to Novo() and to the load below.
    ini.SetText("[3505500]\nHomNameSpace=" + kNsRLZ + "\n");
    C->P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "3505500");
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = kChaveRLZ;
    // Saving is switched on so that there are files in which to look for the access key.
    C->Configuracoes().WebServices().SetSalvar(true);
  }
  TNFSeEmiteResponse& EmitirRLZ() { return Emitir("", TmodoEnvio::meAutomatico); }
};

// One accepted nota is followed from the request to the response fields and back into the nota
// that was sent.
TEST_F(RLZTest, EmissaoDaNotaNuaEmGravaNotaXML) {
  NovaNotaRLZ(Notas());
  Responder({RespostaRLZ("gravaNotaXML", "<notas>" + NotaRespostaRLZ("1", "901") + "</notas>")});
  TNFSeEmiteResponse& r = EmitirRLZ();
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  // The request is read right below, so the test stops here unless exactly one was received.
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  ConferirGolden(Pedido(), "RLZ_gravaNotaXML.txt", "rlz");
  EXPECT_EQ(r.NumeroNota, "901");
  // The protocol is taken from the guia element.
  EXPECT_EQ(r.Protocolo, "G901");
  EXPECT_EQ(r.CodigoVerificacao, "CV901");
  // The address was escaped twice on its way, once in the nota and once as the text of return; a
  // plain "&" shows that both layers were undone.
  EXPECT_EQ(r.Link, "https://rlz.example/nota?n=901&c=CV901");
  EXPECT_EQ(r.Situacao, "Emitida");
  // The answer fills the nota that was sent, found still alone in the list, and does not append
  // another.
  ASSERT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
  EXPECT_NE(Notas().Items(0)->XmlNfse().find("<numero>901</numero>"), std::string::npos);
  // The key travels, as the system asks; no file kept beside the documents holds it.
  EXPECT_NE(Pedido().Body.find(kChaveRLZ), std::string::npos);
  // The text must first mention the operation: without that, an empty folder would pass the search
  // for the key.
  const std::string salvos = ArquivosSalvos(Pasta.Path("salvar"));
  EXPECT_NE(salvos.find("gravaNotaXML"), std::string::npos);
  EXPECT_EQ(salvos.find(kChaveRLZ), std::string::npos) << salvos;
}

// Only codigo 1 with a number counts as issued. Another codigo is an error even when a number
// comes with it, a missing one is reported with an empty code, and codigo 1 without a number
// becomes X203. An answer that is not XML is reported as the error's description.
TEST_F(RLZTest, CadaNotaDaRespostaPeloSeuProprioStatus) {
  const struct {
    const char* Nome;
    std::string Resposta;  // the text of return; empty: no return at all
    std::string Erros;
    bool Guardada;
  } casos[] = {
      {"emitida", "<notas>" + NotaRespostaRLZ("1", "901") + "</notas>", "", true},
      {"recusada com número", "<notas>" + NotaRespostaRLZ("2", "901", "Tomador inválido") + "</notas>",
       "2|Tomador inválido|\n", false},
      {"sem codigo", "<notas>" + NotaRespostaRLZ("", "", "Chave de acesso inválida") + "</notas>",
       "|Chave de acesso inválida|\n", false},
      {"sem número", "<notas>" + NotaRespostaRLZ("1", "") + "</notas>",
       "X203|Não foi retornado nenhuma NFSe.|\n", false},
      {"vazia", "", "X201|WebService retornou um XML vazio.|\n", false},
      {"texto", "Serviço indisponível", "|Serviço indisponível|\n", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // A new component for each row, so that notas, errors and stored XML from the row before
    // cannot affect it.
    SetUp();
    NovaNotaRLZ(Notas());
    Responder({RespostaRLZ("gravaNotaXML", caso.Resposta)});
    TNFSeEmiteResponse& r = EmitirRLZ();
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_EQ(r.Sucesso, caso.Erros.empty());
    // The answer's XML is kept in the nota only when it was accepted: the refused row carries
    // number 901 and still leaves XmlNfse empty.
    EXPECT_EQ(!Notas().Items(0)->XmlNfse().empty(), caso.Guardada);
  }
}

// The limit is checked before anything is sent, so no answer is scripted and the server must see
// no request. Two notas against a maximum of 1 give the count in the message.
TEST_F(RLZTest, UmaNotaPorChamada) {
  NovaNotaRLZ(Notas());
  NovaNotaRLZ(Notas());
  TNFSeEmiteResponse& r = EmitirRLZ();
  EXPECT_EQ(Lista(r.Erros), "X003|Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(RLZTest, ListagemDoMes) {
  Responder({RespostaRLZ("listarNotasXML", "<notas>" + NotaRespostaRLZ("1", "901") + NotaRespostaRLZ("1", "902") +
                                               NotaRespostaRLZ("3", "903", "Nota cancelada") + "</notas>")});
  // Only the year and month of the date are used: 20 March 2024 goes out as ano 2024 and mes 3,
  // without a leading zero. No nota exists yet, so the CNPJ and registration in the request do not
  // come from one.
  TNFSeConsultaNFSeResponse& r = ConsultarNotas(EncodeDate(2024, 3, 20));
  ASSERT_EQ(Servidor->RequestCount(), 1u);
  // The action is the city's namespace, "#" and the operation, here
  // "urn:rlz-teste#listarNotasXML".
  EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), kNsRLZ + "#listarNotasXML");
  // The inner document travels as escaped text inside params, so the expected text is escaped in
  // the same way before the search.
  EXPECT_NE(Pedido().Body.find("<urn:listarNotasXML><params>" +
                               EscaparValorXml("<notas><ano>2024</ano><mes>3</mes><cpfcnpj>11222333000181</cpfcnpj>"
                                               "<inscricao>123456</inscricao><chave>" + kChaveRLZ + "</chave></notas>") +
                               "</params></urn:listarNotasXML>"),
            std::string::npos)
      << Pedido().Body;
  // The refused one is an error and no NFS-e; the two others new notes.
  EXPECT_EQ(Lista(r.Erros), "3|Nota cancelada|\n");
  // The list started empty, so its two entries are the accepted notas, in the order of the answer.
  ASSERT_EQ(Notas().Count(), 2);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "901");
  EXPECT_EQ(Notas().Items(1)->NFSe().Numero, "902");
}

TEST_F(RLZTest, ListagemSemPeriodoOuSemNotas) {
  // The query by number has no month: it names the missing date and sends nothing.
  C->ConsultarNFSePorNumero("10");
  EXPECT_EQ(Lista(C->WebService().ConsultaNFSe.Erros), "X115|Data Inicial não informada.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
  // A root of another name and an empty list end in the same error. The exact comparison also
  // shows that errors do not pile up: neither the X115 above nor the X203 of the first round is
  // still there.
  for (const std::string& resposta : {std::string("<resultado/>"), std::string("<notas/>")}) {
    SCOPED_TRACE(resposta);
    Responder({RespostaRLZ("listarNotasXML", resposta)});
    TNFSeConsultaNFSeResponse& r = ConsultarNotas();
    EXPECT_EQ(Lista(r.Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
  }
}

// Loading the section again with a blank value replaces the namespace SetUp() loaded. If the old
// one survived, the request would go out and the count below would be 1.
TEST_F(RLZTest, SemNameSpaceDaCidadeNadaEEnviado) {
  TZUReIniFile ini;
  ini.SetText("[3505500]\nHomNameSpace=\n");
  C->P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "3505500");
  NovaNotaRLZ(Notas());
  TNFSeEmiteResponse& r = EmitirRLZ();
  EXPECT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(RLZTest, NotaEscritaELida) {
  // Eleven items, one more than the ten the alert mentions.
  NovaNotaRLZ(Notas(), 11);
  TNotaFiscal& nota = *Notas().Items(0);
  const std::string xml = nota.GerarXML();
  // The CNPJ and registration lose their punctuation while the CEP keeps its hyphen; dates are
  // year first, amounts have two decimals, and snSim is written as "Sim". The text compared ends
  // with the first servico, as the others repeat it.
  EXPECT_NE(xml.find("<nota><cpfcnpj>11222333000181</cpfcnpj><inscricao>123456</inscricao><chave>" + kChaveRLZ +
                     "</chave><cep>14780-000</cep><data>2024-03-05</data><modelo>Eletronica</modelo><serie>E</serie>"
                     "<vencimento>2024-04-05</vencimento><pis>1.50</pis><csll>0.00</csll><cofins>0.00</cofins>"
                     "<irff>0.00</irff><situacao>Emitida</situacao><optante>Sim</optante>"
                     "<texto>Pedido 12 &amp; 13</texto><servicos><servico><quantidade>2.00</quantidade>"
                     "<atividade>Consultoria</atividade><valor>50.00</valor><deducao>0.00</deducao>"
                     "<codigoservico>1.01</codigoservico><total>100.00</total></servico>"),
            std::string::npos)
      << xml;
  // The state registration 12.345-6 goes out as rgie 123456 and the telephone as digits only. The
  // city is written by its name although its code is also set.
  EXPECT_NE(xml.find("</servicos><tomador><endereco>Rua das Flores</endereco><numero>100</numero><bairro>Centro"
                     "</bairro><cep>14780-000</cep><cidade>Barretos</cidade><uf>SP</uf><nome>Tomador &amp; Filhos"
                     "</nome><cpfcnpj>12345678909</cpfcnpj><rgie>123456</rgie><fone>33221100</fone></tomador></nota>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("<fatura>"), std::string::npos);
  int servicos = 0;
  // The closing bracket in the search keeps "<servicos>" from being counted. All eleven are
  // written: exceeding the limit raises an alert but cuts nothing off.
  for (std::size_t p = xml.find("<servico>"); p != std::string::npos; p = xml.find("<servico>", p + 1)) ++servicos;
  EXPECT_EQ(servicos, 11);
  // Trim removes the final line break; one left inside would mean a second alert, and the excess
  // is to be reported once, not once per item.
  EXPECT_EQ(Trim(nota.Alertas()).find('\n'), std::string::npos) << nota.Alertas();
  EXPECT_NE(nota.Alertas().find("Máximo 10"), std::string::npos) << nota.Alertas();

  // An answer's nota: the city by its code, the description's marker as a line break.
  const std::string resposta =
      "<x:nota xmlns:x=\"urn:x\"><numero>901</numero><data>2024-03-05</data><serie>E</serie><optantesimples>S"
      "</optantesimples><codigoverificacao>CV901</codigoverificacao><situacao>Cancelada</situacao>"
      "<url>https://rlz.example/n?a=1&amp;amp;b=2</url><servicos><servico><quantidade>1.5</quantidade>"
      "<atividade>Linha 1|Linha 2</atividade><valor>10.00</valor><codigoservico>1.01</codigoservico></servico>"
      "</servicos><tomador><cidade>3505500</cidade><nome>Tomador</nome><cpfcnpj>12345678909</cpfcnpj></tomador>"
      "<prestador><cidade>Barretos</cidade><uf>SP</uf></prestador></x:nota>";
  TNotaFiscal& lida = *Notas().New();
  // Set to cancelled beforehand, so that the normal status expected below can only come from the
  // read and not from a default.
  lida.NFSe().SituacaoNfse = TStatusNFSe::snCancelado;
  // The root carries a namespace prefix and its children none; the read has to accept both.
  ASSERT_TRUE(lida.LerXML(resposta));
  const TNFSe& n = lida.NFSe();
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  // Parsing the XML turns "&amp;amp;" into "&amp;", and a second decoding gives the plain "&".
  EXPECT_EQ(n.Link, "https://rlz.example/n?a=1&b=2");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);  // cleared by the read, and left by "Cancelada"
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico.Items(0)->Quantidade, 1.5);
  EXPECT_EQ(n.Servico.ItemServico.Items(0)->Descricao, "Linha 1\r\nLinha 2");
  // The customer's city holds a code and no uf, so both the name and the state expected here are
  // derived from 3505500.
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "3505500");
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Barretos");
  EXPECT_EQ(n.Tomador.Endereco.UF, "SP");
  // A city written by its name, as the RPS writes it, reads back as that name.
  EXPECT_EQ(n.Prestador.Endereco.xMunicipio, "Barretos");
  // The derivation works one way only: a name is not turned into a code, which stays empty.
  EXPECT_EQ(n.Prestador.Endereco.CodigoMunicipio, "");
}

}  // namespace
}  // namespace tarvo::nfse::teste
