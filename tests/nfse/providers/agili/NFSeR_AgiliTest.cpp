// Agili's reader: an Nfse as the system returns it, its situation by code, an RPS told from an
// NFS-e by its root, the service code of the items; and the INI form read from text or file.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/providers/agili/AgiliTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// A component with its provider and no server, enough for reading and writing XML and INI in
// memory.
struct TLeitorAgili {
  std::unique_ptr<TComponenteProprioLinha> C;
  TLeitorAgili() {
    // Classe is a static member shared by the whole program, so it is set for each reader, before
    // the component is created.
    TComponenteProprioLinha::Classe = TClasseProprio::TZUReNFSeProviderAgili;
    C = TZUReDFe::Criar<TComponenteProprioLinha>();
    C->Configuracoes().Geral().SetCodigoMunicipio(5107602);
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = kChaveAgili;
    // Comes after the municipality and the key, so that the provider is set over a complete
    // configuration.
    C->SetProvider();
  }
  TtpXML Ler(const std::string& xml, TNFSe& n) {
    std::string tratado, alertas;
    // Starts as a value none of the tests expects, so an answer of txmlNFSe or txmlRPS shows that
    // LerXML set it. The treated text and the alerts are dropped, and an exception passes on to
    // the caller.
    TtpXML tipo = TtpXML::txmlEspelho;
    C->P().LerXML(xml, n, tipo, tratado, alertas);
    return tipo;
  }
};

// Reads the complete Nfse of the test support once and compares it group by group; the expected
// values come from NfseAgili and DeclaracaoAgili, some of them derived rather than copied.
TEST(NFSeR_Agili, NfseComoOSistemaDevolve) {
  TLeitorAgili l;
  TNFSe n;
  ASSERT_EQ(l.Ler(NfseAgili("321", "15"), n), TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  // Ends in the first two digits of the number 321.
  EXPECT_EQ(n.CodigoVerificacao, "ABCDEFABCDEFABCDEFABCDEFABCDEF32");
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2024, 3, 5, 11, 0, 0));
  EXPECT_EQ(n.OrgaoGerador.CodigoMunicipio, "5107602");
  EXPECT_EQ(n.Prestador.RazaoSocial, "Prestadora Ltda");
  EXPECT_EQ(n.Prestador.Endereco.xPais, "Brasil");
  EXPECT_EQ(n.Prestador.Contato.Email, "p@example.com");
  // Comes from the declaration's IdentificacaoPrestador, since DadosPrestador in this answer has
  // no number.
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.IdentificacaoRps.Tipo, TTipoRPS::trRPS);
  // The RPS's number and series joined: 15 and A1.
  EXPECT_EQ(n.InfID.ID, "15A1");
  // The RPS states a date without a time, so it reads as midnight, apart from the NFS-e's own
  // 11:00.
  EXPECT_EQ(n.DataEmissaoRps, EncodeDate(2024, 3, 5));
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "98765432000110");
  EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador & Filhos Ltda");
  EXPECT_EQ(n.Tomador.Endereco.CEP, "78700000");
  const TDadosServico& s = n.Servico;
  EXPECT_EQ(s.ResponsavelRetencao, TnfseResponsavelRetencao::rtPrestador);
  // The code that writes -8 reads back as itself.
  EXPECT_EQ(s.ExigibilidadeISS, TnfseExigibilidadeISS::exiISSFixo);
  // Taken from CodigoCnaeAtividadeEconomica, with its punctuation kept.
  EXPECT_EQ(s.CodigoTributacaoMunicipio, "62.0.1-5.01");
  // The service's code is found through the item, whose ItemLei116 is a bare 7.
  EXPECT_EQ(s.ItemListaServico, "07.01");
  EXPECT_EQ(s.CodigoMunicipio, "5107602");
  EXPECT_EQ(s.MunicipioIncidencia, 5107602);
  EXPECT_EQ(s.CodigoPais, 1058);
  // The semicolon of Observacao becomes a line break.
  EXPECT_EQ(n.OutrasInformacoes, "Linha 1\r\nLinha 2");
  const TValores& v = s.Valores;
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  // The answer has no element for the withheld ISS: with ISSQNRetido at 1, the calculated 3.01
  // counts as withheld.
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 3.01);
  // PIS 1.00 plus COFINS 2.00.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 3);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 144.49);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 150.5);
  ASSERT_EQ(s.ItemServico.Count(), 1);
  const TItemServicoCollectionItem& i = *s.ItemServico.Items(0);
  EXPECT_DOUBLE_EQ(i.Quantidade, 2);
  // Worked out as 2 times 75.25, since the item states no total.
  EXPECT_DOUBLE_EQ(i.ValorTotal, 150.5);
  EXPECT_EQ(i.DadosProfissionalParceiro.IdentificacaoParceiro.CpfCnpj, "12345678000195");
  EXPECT_EQ(i.DadosProfissionalParceiro.RazaoSocial, "Parceira");
}

TEST(NFSeR_Agili, SituacaoPeloCodigo) {
  // Each answer carries the same cancellation reason, and just the -2 row expects to keep it. A
  // code that is not a number reads as 0 and leaves the note normal instead of failing.
  const struct {
    const char* Codigo;
    int Situacao;
    TStatusNFSe Status;
    const char* Motivo;
  } casos[] = {
      {"-8", -8, TStatusNFSe::snNormal, ""},
      {"-2", -2, TStatusNFSe::snCancelado, "Erro de digitação"},
      {"-1", -1, TStatusNFSe::snNormal, ""},
      {"x", 0, TStatusNFSe::snNormal, ""},
  };
  TLeitorAgili l;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Codigo);
    // A new note for each case, so that a cancelled one leaves no status or reason behind for the
    // next.
    TNFSe n;
    l.Ler(NfseAgili("321", "15", c.Codigo), n);
    EXPECT_EQ(n.Situacao, c.Situacao);
    EXPECT_EQ(n.SituacaoNfse, c.Status);
    EXPECT_EQ(n.MotivoCancelamento, c.Motivo);
  }
}

TEST(NFSeR_Agili, RpsPelaRaiz) {
  TLeitorAgili l;
  // A copy, so the changes below do not reach the component's own collection.
  TNFSe escrita = NovaNotaAgili(l.C->NotasFiscais());
  // The RPS now names an NFS-e, which must not make the reader take it for one.
  escrita.NfseSubstituida = "321";
  // Differs from the service's own 01.07, so the 14.01 expected below shows that the item's code
  // is the one that survives the round trip.
  escrita.Servico.ItemServico.Items(0)->CodServ = "1401";
  std::string rps, alertas;
  l.C->P().GerarXml(escrita, rps, alertas);
  // The same content under two roots: the RPS as GerarXml writes it, and its declaration cut out
  // and placed under DeclaracaoPrestacaoServico, as a batch holds it.
  const struct {
    const char* Nome;
    std::string Xml;
  } casos[] = {
      {"Rps que nomeia a NFS-e substituída", rps},
      {"declaração de um lote",
       "<DeclaracaoPrestacaoServico xmlns=\"http://www.agili.com.br/nfse_v_1.00.xsd\">" +
           rps.substr(rps.find("<IdentificacaoPrestador>"),
                      rps.rfind("</InfDeclaracaoPrestacaoServico>") - rps.find("<IdentificacaoPrestador>")) +
           "</DeclaracaoPrestacaoServico>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFSe n;
    EXPECT_EQ(l.Ler(c.Xml, n), TtpXML::txmlRPS);
    EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
    EXPECT_EQ(n.NfseSubstituida, "321");
    // The replaced note's 321 must not end up as the number of this one, which has none yet.
    EXPECT_EQ(n.Numero, "");
    EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
    EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "Rondonopolis");  // as the RPS states it, not the table's
    EXPECT_EQ(n.Servico.ItemListaServico, "14.01");
    EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 150.5);
  }
  TNFSe n;
  // Empty text raises an exception rather than coming back as some document type.
  EXPECT_THROW(l.Ler("", n), std::exception);
}

// Each party's number is written back in the element it came in, Cpf or Cnpj, whatever its
// length: the provider, the taker, the intermediary and each item's partner (whose number of more
// than 11 digits the reader fills to 14); a note the program issues (nothing read) takes the
// element by the number's length.
TEST(NFSeR_Agili, CpfOuCnpjComoLido) {
  TLeitorAgili l;
  TNFSe escrita = NovaNotaAgili(l.C->NotasFiscais());
  escrita.Intermediario.RazaoSocial = "Intermediária";
  escrita.Intermediario.Identificacao.InscricaoMunicipal = "4455";
  TItemServicoCollectionItem& segundo = *escrita.Servico.ItemServico.New();
  // The copy gives two items with a partner each. With the provider, the taker and the
  // intermediary that makes five numbers in the document, the count checked at the end.
  segundo = *escrita.Servico.ItemServico.Items(0);
  std::string modelo, alertas;
  // Every number a CNPJ's 14 digits for now: each is replaced below by the case's element.
  for (std::string* d : {&escrita.Prestador.IdentificacaoPrestador.CpfCnpj, &escrita.Tomador.IdentificacaoTomador.CpfCnpj,
                         &escrita.Intermediario.Identificacao.CpfCnpj})
    *d = "11222333000181";
  for (int i = 0; i < escrita.Servico.ItemServico.Count(); ++i) {
    TIdentificacao& p = escrita.Servico.ItemServico.Items(i)->DadosProfissionalParceiro.IdentificacaoParceiro;
    p.CpfCnpj = "11222333000181";
    p.InscricaoMunicipal = "77";
  }
  ASSERT_TRUE(l.C->P().GerarXml(escrita, modelo, alertas));
  // The cases replace the Cnpj element alone, so a number already written as Cpf would escape them
  // and spoil the count.
  ASSERT_EQ(modelo.find("<Cpf>"), std::string::npos) << modelo;
  // Elemento and Numero form what is read; Esquecer clears the record of what was read before
  // writing; Escrito is the element expected back.
  struct TCaso {
    const char* Elemento;
    const char* Numero;
    bool Esquecer;
    const char* Escrito;
  };
  // The first two rows pair an element with a length that does not suit it: 11 digits in Cnpj and
  // 14 in Cpf both return unchanged. The last row reads the same Cnpj as the first but forgets it,
  // so the 11 digits decide and it is written as Cpf.
  const TCaso casos[] = {
      {"Cnpj", "12345678909", false, "<Cnpj>12345678909</Cnpj>"},
      {"Cpf", "00012345678909", false, "<Cpf>00012345678909</Cpf>"},
      {"Cpf", "12345678909", false, "<Cpf>12345678909</Cpf>"},
      {"Cnpj", "11222333000181", false, "<Cnpj>11222333000181</Cnpj>"},
      {"Cnpj", "12345678909", true, "<Cpf>12345678909</Cpf>"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::string(c.Elemento) + " " + c.Numero);
    const std::string doc = std::string("<") + c.Elemento + ">" + c.Numero + "</" + c.Elemento + ">";
    TNFSe n;
    ASSERT_EQ(l.Ler(StringReplace(modelo, "<Cnpj>11222333000181</Cnpj>", doc), n), TtpXML::txmlRPS);
    // The number itself must come through as it stood, neither filled with zeros nor stripped of
    // them.
    ASSERT_EQ(n.Intermediario.Identificacao.CpfCnpj, c.Numero);
    // Without Lidos the note is in the state of one the program issues itself.
    if (c.Esquecer) n.Lidos.Clear();
    std::string escrito;
    ASSERT_TRUE(l.C->P().GerarXml(n, escrito, alertas));
    std::size_t vezes = 0;
    for (std::size_t p = escrito.find(c.Escrito); p != std::string::npos; p = escrito.find(c.Escrito, p + 1)) ++vezes;
    // All five have to match; a party written in the other element would lower the count.
    EXPECT_EQ(vezes, 5u) << escrito;
  }
}

TEST(NFSeR_Agili, ItemLei116DoItem) {
  TLeitorAgili l;
  // The forms the item's code may come in: one digit, a missing leading zero, complete, and
  // without the dot. 107 gets both its zero and its dot, 01.07, while 14.01 stays as it is.
  for (const auto& [lido, codigo] : {std::pair{"7", "07.01"}, std::pair{"1.07", "01.07"}, std::pair{"14.01", "14.01"},
                                     std::pair{"107", "01.07"}}) {
    TNFSe n;
    // The searched text has to match DeclaracaoAgili's exactly; otherwise each round would read
    // the 7 again.
    l.Ler(StringReplace(NfseAgili("321", "15"), "<ItemLei116>7</ItemLei116>",
                        std::string("<ItemLei116>") + lido + "</ItemLei116>"),
          n);
    EXPECT_EQ(n.Servico.ItemListaServico, codigo) << lido;
  }
}

TEST(NFSeR_Agili, IniLido) {
  // Ends inside the Valores section, so a key appended without a header, such as ISSRetido,
  // belongs to that section.
  const std::string base =
      "[IdentificacaoNFSe]\nTipoXML=RPS\n[Prestador]\nCNPJ=11222333000181\n[IdentificacaoRps]\nNumero=15\n"
      "DataEmissao=05/03/2024 10:30:00\n[Valores]\nValorServicos=1.234,56\n";
  // Each case adds to or alters the base text and checks the note with its own function. The
  // Windows-1252 case holds the single byte E3, which is not valid UTF-8 there, and expects it
  // converted to the letter it stands for.
  const struct {
    const char* Nome;
    std::string Ini;
    void (*Conferir)(const TNFSe&);
  } casos[] = {
      {"o segundo item sem descrição encerra a lista",
       base + "[Itens001]\nDescricao=Um\n[Itens002]\nCodServico=107\n[Itens003]\nDescricao=Três\n",
       [](const TNFSe& n) {
         // Itens002 exists but has no Descricao, so reading stops there and Itens003 is not
         // reached.
         ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
         EXPECT_EQ(n.Servico.ItemServico.Items(0)->Descricao, "Um");
       }},
      {"FIM encerra a lista", base + "[Itens001]\nDescricao=FIM\n",
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.ItemServico.Count(), 0); }},
      {"os padrões",
       base,
       [](const TNFSe& n) {
         // These values come partly from absent keys: the series becomes 0 and
         // OptanteSimplesNacional becomes yes, so an INI that means no has to say so.
         EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
         EXPECT_EQ(n.IdentificacaoRps.Serie, "0");
         EXPECT_EQ(n.IdentificacaoRps.Tipo, TTipoRPS::trRPS);
         EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
         EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retNenhum);
         // The day comes first: 05/03/2024 is the 5th of March.
         EXPECT_EQ(n.DataEmissao, EncodeDateTime(2024, 3, 5, 10, 30, 0));
         // The dot groups thousands and the comma marks the decimals.
         EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1234.56);
         // A withholding the text does not state is none.
         EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
       }},
      {"retenção por código desconhecido", base + "ISSRetido=0\n",
       [](const TNFSe& n) { EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal); }},
      {"nfse em minúsculas é RPS", StringReplace(base, "TipoXML=RPS", "TipoXML=nfse") + "[OrgaoGerador]\nUF=MT\n",
       [](const TNFSe& n) {
         // The type is compared with regard to case, so nfse is not NFSe and falls to RPS; the
         // OrgaoGerador section is then left unread, though the text gives its UF.
         EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
         EXPECT_EQ(n.OrgaoGerador.Uf, "");
       }},
      {"Windows-1252", base + "[Tomador]\nRazaoSocial=Jo\xe3o\n",
       [](const TNFSe& n) { EXPECT_EQ(n.Tomador.RazaoSocial, "João"); }},
  };
  TLeitorAgili l;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    TNFSe n;
    ASSERT_TRUE(l.C->P().LerIni(c.Ini, n));
    c.Conferir(n);
  }

  TNFSe n;
  TTempFolder pasta;
  // LerIni takes a path as well as the text itself; the name read back shows that the file's
  // content was used.
  const std::string arquivo = pasta.Write("nota.ini", base + "[Tomador]\nRazaoSocial=Do arquivo\n");
  ASSERT_TRUE(l.C->P().LerIni(arquivo, n));
  EXPECT_EQ(n.Tomador.RazaoSocial, "Do arquivo");
  // Text without a section and the path of a file that does not exist fail with different
  // messages, and the second names the path.
  for (const auto& [entrada, mensagem] :
       {std::pair{std::string("sem seções\ncom linhas"), std::string("String INI informada não é válida.")},
        std::pair{pasta.Path("falta.ini"), "Arquivo: " + pasta.Path("falta.ini") + " não encontrado."}}) {
    try {
      l.C->P().LerIni(entrada, n);
      // Reached when nothing was thrown, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << entrada;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), mensagem);
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
