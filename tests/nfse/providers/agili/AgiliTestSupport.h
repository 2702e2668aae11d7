/*
 * Prepares what Agili's tests need on both sides of a call: the note and configuration that go
 * out, and the XML that comes back. NfseAgili places DeclaracaoAgili's text inside one Nfse, and
 * RespostaAgili wraps such a body in a root element as a scripted answer. AgiliTest builds the
 * component anew for a test and points it at the corrected schema folder, which is shared by the
 * whole run; PedidoValido then checks the sent document against that same folder. The key and the
 * UnidadeGestora number are constants because the configuration and the answers must agree on
 * them.
 */
#pragma once

// Agili's tests: a component on the own-layout family's row of Agili against the municipal
// stand-in, a note that fills every group of its RPS, the system's answers, and its schema
// nfse_v_1.00.xsd copied with the one type reference libxml2 refuses written without the blanks
// inside its quotes.

#include <filesystem>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/agili/ZUReNFSeProviderAgili.h"
#include "nfse/providers/comum/DSFTestSupport.h"

namespace tarvo::nfse::teste {

// Goes into the configuration as WSChaveAcesso and comes back as ChaveDigital in DeclaracaoAgili.
inline const std::string kChaveAgili = "0123456789ABCDEF0123456789abcdef";
// The bare digits of the number NovoAgili configures with punctuation, 03.347.101/0001-21; change
// the two together.
inline const std::string kUnidadeGestoraAgili = "03347101000121";

// The shared schema folder, copied with the blanks around " tcIdentificacaoProfissionalParceiro "
// removed (XSD collapses a QName's blanks, libxml2 does not).
class TSchemaAgili {
public:
  // The corrected file goes into a temporary folder, so the shared one is never written to. Its
  // neighbours are copied along with it under their own names.
  TSchemaAgili() {
    namespace fs = std::filesystem;
    const fs::path origem = tarvo::teste::SharedPath("schemas/nfse/agili-1.00");
    // The iteration does not descend into subfolders, and copy_file throws on a directory, so the
    // source folder has to stay flat.
    for (const auto& e : fs::directory_iterator(origem))
      fs::copy_file(e.path(), fs::path(FPasta.Path()) / e.path().filename());
    const std::string xsd = Xsd();
    std::string texto = tarvo::teste::ReadTestFile(xsd);
    texto = StringReplace(texto, "type=\" tcIdentificacaoProfissionalParceiro \"",
                          "type=\"tcIdentificacaoProfissionalParceiro\"");
    // copy_file carries the source's permissions over where the platform has them, so a read-only
    // schema gives a read-only copy. Write permission for the owner is added, leaving the others
    // as they are, before the file is rewritten.
    std::filesystem::permissions(xsd, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    tarvo::teste::WriteTestFile(xsd, texto);
  }
  std::string Pasta() const { return FPasta.Path(); }
  std::string Xsd() const { return FPasta.Path("nfse_v_1.00.xsd"); }

private:
  TTempFolder FPasta;
};

// An RPS with every group the layout writes for a company taker in Brazil.
inline TNFSe& NovaNotaAgili(TNotasFiscais& notas, const std::string& numero = "15") {
  // The note belongs to the collection and the caller gets a reference to it. A test that wants to
  // change it without touching the collection has to copy it into a TNFSe of its own.
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.IdentificacaoRps.Serie = "A1";
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.DataEmissao = n.DataEmissaoRps = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456";
  n.OptanteSimplesNacional = TnfseSimNao::snNao;
  n.OptanteMEISimei = TnfseSimNao::snNao;
  n.OutrasInformacoes = "Pedido 42";
  TDadosTomador& t = n.Tomador;
  // Punctuated here, as is the CEP below, while the answers carry bare digits: 98.765.432/0001-10
  // against 98765432000110.
  t.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
  t.RazaoSocial = "Tomador & Filhos Ltda";
  t.Endereco.TipoLogradouro = "Rua";
  t.Endereco.Endereco = "das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "5107602";
  // The accent does not survive writing and reading back: the reader's test expects Rondonopolis.
  t.Endereco.xMunicipio = "Rondonópolis";
  t.Endereco.UF = "MT";
  t.Endereco.CodigoPais = 1058;
  t.Endereco.xPais = "Brasil";
  t.Endereco.CEP = "78700-000";
  t.Contato.Telefone = "(66) 3421-0000";
  t.Contato.Email = "tomador@example.com";
  TDadosServico& s = n.Servico;
  s.CodigoCnae = "6201501";
  s.ItemListaServico = "01.07";
  s.CodigoTributacaoMunicipio = "620150100";
  s.ExigibilidadeISS = TnfseExigibilidadeISS::exiExigivel;
  s.MunicipioIncidencia = 5107602;
  TValores& v = s.Valores;
  // The amounts have to agree with one another: 2% of 150.50 is the 3.01 of ISS, and one unit at
  // 150.50 makes the item's total. Nothing is withheld, so the net value equals the value of the
  // services.
  v.ValorServicos = v.BaseCalculo = v.ValorLiquidoNfse = 150.5;
  v.Aliquota = 2;
  v.ValorIss = 3.01;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  TItemServicoCollectionItem& i = *s.ItemServico.New();
  i.Descricao = "Desenvolvimento";
  // The undotted form of the service's 01.07.
  i.CodServ = "107";
  i.Quantidade = 1;
  i.ValorUnitario = i.ValorTotal = 150.5;
  return n;
}

// The declaration of an RPS as the system returns it inside its Nfse.
inline std::string DeclaracaoAgili(const std::string& rps) {
  // Unlike NovaNotaAgili's note, this one has withholdings: 150.50 less 1.00 of PIS, 2.00 of
  // COFINS and 3.01 of ISS leaves the net 144.49. The item gives 2 units at 75.25 and no total,
  // which the reader has to supply as 150.50. The semicolon in Observacao stands for a line break.
  // Tests replace the text of ItemLei116 literally, so its spelling here matters to them.
  return "<DeclaracaoPrestacaoServico><IdentificacaoPrestador><ChaveDigital>" + kChaveAgili +
         "</ChaveDigital><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>123456"
         "</InscricaoMunicipal></IdentificacaoPrestador><Rps><IdentificacaoRps><Numero>" +
         rps +
         "</Numero><Serie>A1</Serie><Tipo>-2</Tipo></IdentificacaoRps><DataEmissao>2024-03-05</DataEmissao></Rps>"
         "<DadosTomador><IdentificacaoTomador><CpfCnpj><Cnpj>98765432000110</Cnpj></CpfCnpj></IdentificacaoTomador>"
         "<RazaoSocial>Tomador &amp; Filhos Ltda</RazaoSocial><LocalEndereco>1</LocalEndereco><Endereco>"
         "<TipoLogradouro>Rua</TipoLogradouro><Logradouro>das Flores</Logradouro><Numero>100</Numero>"
         "<Municipio><CodigoMunicipioIBGE>5107602</CodigoMunicipioIBGE></Municipio><Pais><CodigoPaisBacen>1058"
         "</CodigoPaisBacen></Pais><Cep>78700000</Cep></Endereco></DadosTomador><OptanteSimplesNacional>0"
         "</OptanteSimplesNacional><OptanteMEISimei>0</OptanteMEISimei><ISSQNRetido>1</ISSQNRetido>"
         "<ResponsavelISSQN><Codigo>-3</Codigo></ResponsavelISSQN><CodigoCnaeAtividadeEconomica>62.0.1-5.01"
         "</CodigoCnaeAtividadeEconomica><ExigibilidadeISSQN><Codigo>-8</Codigo></ExigibilidadeISSQN>"
         "<MunicipioIncidencia><CodigoMunicipioIBGE>5107602</CodigoMunicipioIBGE></MunicipioIncidencia>"
         "<ValorServicos>150.50</ValorServicos><ValorPis>1.00</ValorPis><ValorCofins>2.00</ValorCofins>"
         "<ValorBaseCalculoISSQN>150.50</ValorBaseCalculoISSQN><AliquotaISSQN>2.00</AliquotaISSQN>"
         "<ValorISSQNCalculado>3.01</ValorISSQNCalculado><ValorLiquido>144.49</ValorLiquido>"
         "<Observacao>Linha 1;Linha 2</Observacao><ListaServico><DadosServico><Discriminacao>Desenvolvimento"
         "</Discriminacao><ItemLei116>7</ItemLei116><Quantidade>2.0000</Quantidade><ValorServico>75.25"
         "</ValorServico><DadosProfissionalParceiro><IdentificacaoProfissionalParceiro><CpfCnpj><Cnpj>"
         "12345678000195</Cnpj></CpfCnpj><InscricaoMunicipal>77</InscricaoMunicipal>"
         "</IdentificacaoProfissionalParceiro><RazaoSocial>Parceira</RazaoSocial></DadosProfissionalParceiro>"
         "</DadosServico></ListaServico><Versao>1.00</Versao></DeclaracaoPrestacaoServico>";
}

// One Nfse of an answer: its number, situation and, unless sem declaration, the declaration of
// the RPS.
inline std::string NfseAgili(const std::string& numero, const std::string& rps, const std::string& situacao = "-8",
                             bool comDeclaracao = true) {
  // The authenticity code is 30 fixed characters plus the first two of the number, so 321 ends it
  // in 32 and makes 32 characters; a one-digit number gives 31. The cancellation reason is written
  // whatever the situation, which lets a test see that the reader drops it for a note that is not
  // cancelled.
  return "<Nfse><Numero>" + numero + "</Numero><CodigoAutenticidade>ABCDEFABCDEFABCDEFABCDEFABCDEF" + numero.substr(0, 2) +
         "</CodigoAutenticidade><DataEmissao>2024-03-05T11:00:00</DataEmissao><SituacaoNfse><Codigo>" + situacao +
         "</Codigo><MotivoCancelamento>Erro de digitação</MotivoCancelamento></SituacaoNfse>"
         "<IdentificacaoOrgaoGerador><Municipio><CodigoMunicipioIBGE>5107602</CodigoMunicipioIBGE><Uf>MT</Uf>"
         "</Municipio></IdentificacaoOrgaoGerador><DadosPrestador><RazaoSocial>Prestadora Ltda</RazaoSocial>"
         "<Endereco><TipoLogradouro>Av</TipoLogradouro><Logradouro>Central</Logradouro><Municipio>"
         "<CodigoMunicipioIBGE>5107602</CodigoMunicipioIBGE></Municipio><Pais><CodigoPaisBacen>1058</CodigoPaisBacen>"
         "<Descricao>Brasil</Descricao></Pais><Cep>78700000</Cep></Endereco><Contato><Email>p@example.com</Email>"
         "</Contato></DadosPrestador>" +
         (comDeclaracao ? DeclaracaoAgili(rps) : std::string()) + "</Nfse>";
}

inline std::string RespostaAgiliXml(const std::string& raiz, const std::string& corpo) {
  // The root and the body are joined in as they are, without escaping, so the caller passes
  // finished XML. The body's elements carry no prefix and take the namespace from the root.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + raiz + " xmlns=\"" +
         TZUReNFSeProviderAgili::NameSpaceAgili + "\"><UnidadeGestora>" + kUnidadeGestoraAgili + "</UnidadeGestora>" +
         corpo + "</" + raiz + ">";
}

inline TScriptedAnswer RespostaAgili(const std::string& raiz, const std::string& corpo) {
  // The XML document itself is the answer's body, with no SOAP envelope around it.
  return TScriptedAnswer::Text(RespostaAgiliXml(raiz, corpo), "application/xml");
}

// Made once for the test program, at its first use.
inline const TSchemaAgili& SchemaAgili() {
  // As a static it lasts until the program ends, so each caller gets the same folder and its path
  // stays good between tests.
  static const TSchemaAgili s;
  return s;
}

// The RPS's declaration as the system takes one note alone.
inline std::string GerarNfseEnvioAgili(const std::string& rps) {
  // The opening tag is searched for without attributes; with one in it, or with either tag absent,
  // the result is an empty string.
  const std::string abre = "<InfDeclaracaoPrestacaoServico>";
  const std::size_t a = rps.find(abre);
  const std::size_t b = rps.rfind("</InfDeclaracaoPrestacaoServico>");
  if (a == std::string::npos || b == std::string::npos) return {};
  // Only what lies between the two tags is kept, and it is placed under a new element: the first
  // opening and the last closing tag bound it. The namespace is declared on the new root and the
  // UnidadeGestora goes before the declaration.
  return "<GerarNfseEnvio xmlns=\"" + std::string(TZUReNFSeProviderAgili::NameSpaceAgili) + "\"><UnidadeGestora>" +
         kUnidadeGestoraAgili + "</UnidadeGestora><DeclaracaoPrestacaoServico>" +
         rps.substr(a + abre.size(), b - a - abre.size()) + "</DeclaracaoPrestacaoServico></GerarNfseEnvio>";
}

// Fixture for tests that send requests; each test starts with its own configured component.
class AgiliTest : public ProvedorDSFTest {
public:
  void SetUp() override { NovoAgili(); }
  // Separate from SetUp so that a test can set the component up again under another version.
  void NovoAgili(TVersaoNFSe versao = TVersaoNFSe::ve100) {
    Novo(TClasseProprio::TZUReNFSeProviderAgili, 5107602, "agili-1.00", versao);
    // Replaces the shared folder with the corrected copy, so the component validates against a
    // schema libxml2 can load.
    C->Configuracoes().Arquivos().SetPathSchemas(SchemaAgili().Pasta());
    // The system asks for no certificate; the stand-in asks every client for one.
    EXPECT_FALSE(C->P().ConfigGeral().UseCertificateHTTP);
    C->P().ConfigGeral().UseCertificateHTTP = true;
    C->Configuracoes().Geral().SetCNPJPrefeitura("03.347.101/0001-21");
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = kChaveAgili;
    C->Configuracoes().WebServices().SetSalvar(true);
  }
  // The document the last request carried, checked against the system's schema.
  std::string PedidoValido() {
    // A schema error is reported without ending the test, and the document is returned either way,
    // so the caller's own checks still run.
    const std::string corpo = Pedido().Body;
    EXPECT_EQ(ErrosDeSchema(corpo, SchemaAgili().Xsd()), "") << corpo;
    return corpo;
  }
  TNFSeCancelaNFSeResponse& CancelarAgili(const std::string& numero = "321", const std::string& codigo = "2",
                                          const std::string& motivo = "Erro de digitação no valor") {
    auto& r = C->WebService().CancelaNFSe;
    // Clear has to come before the fields are filled, or it would take the new cancellation data
    // away with the old. The returned reference is to the web service's own response, which the
    // next cancellation overwrites.
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.CodCancelamento = codigo;
    r.InfCancelamento.MotCancelamento = motivo;
    C->P().CancelaNFSe();
    return r;
  }

};

}  // namespace tarvo::nfse::teste
