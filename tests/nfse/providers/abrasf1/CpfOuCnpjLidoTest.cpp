// The rows of both ABRASF families whose writers place a party's number themselves: a note the
// program issues takes Cpf or Cnpj by the number's length; a note read and written back keeps the
// element the number came in, whatever its length.

#include <functional>
#include <regex>
#include <string>

#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {
namespace {

class CpfOuCnpjLido : public ProvedorAbrasf1Test {};

// The element holding the number, with whatever prefix the layout gives it.
std::regex Elemento(const std::string& nome, const std::string& numero) {
  return std::regex("<([A-Za-z0-9]+:)?" + nome + ">" + numero + "</([A-Za-z0-9]+:)?" + nome + ">");
}

TEST_F(CpfOuCnpjLido, WrittenBackInTheElementRead) {
  struct TCaso {
    const char* Nome;
    TClasseProvedorNFSe Classe;
    std::function<void(TNFSe&)> Preparar;  // the note issued, with a CPF where the element goes
    const char* Numero;
    const char* Emitido;  // the element as issued, by length
    const char* Lido;     // the other element, as a document may hold it
  };
  const TCaso casos[] = {
      {"ISSNet's provider", TClasseAbrasf1::TZUReNFSeProviderISSNet,
       [](TNFSe& n) { n.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678909"; }, "12345678909", "Cpf", "Cnpj"},
      {"Giap101's provider, in the note it rebuilds", TClasseAbrasf1::TZUReNFSeProviderGiap101,
       [](TNFSe& n) {
         n.tpXML = TtpXML::txmlNFSe;
         n.Numero = "901";
         n.CodigoVerificacao = "CV9";
         n.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678909";
       },
       "12345678909", "Cpf", "Cnpj"},
      {"EloTech's deduction of an item", TClasseAbrasf2::TZUReNFSeProviderEloTech203,
       [](TNFSe& n) {
         TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
         i.Descricao = "Obra";
         i.ItemListaServico = "0702";
         i.Quantidade = 1;
         i.ValorUnitario = 100;
         i.ValorTotal = 100;
         i.DadosDeducao.TipoDeducao = TTipoDeducao::tdMateriais;
         i.DadosDeducao.CpfCnpj = "06157250000116";
         i.DadosDeducao.ValorTotalNotaFiscal = 40;
       },
       "06157250000116", "Cnpj", "Cpf"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    UsarLinha(c.Classe);
    const bool abrasf2 = c.Classe.Familia() == TFamiliaProvedorNFSe::Abrasf2;
    NovaNotaDaFamilia(abrasf2, "1");
    c.Preparar(Notas().Items(0)->NFSe());
    const std::string emitido = Notas().Items(0)->GerarXML();
    ASSERT_TRUE(std::regex_search(emitido, Elemento(c.Emitido, c.Numero))) << emitido;

    const std::string documento = std::regex_replace(emitido, Elemento(c.Emitido, c.Numero),
                                                     std::string("<$1") + c.Lido + ">" + c.Numero + "</$2" + c.Lido + ">");
    Notas().Clear();
    ASSERT_TRUE(Notas().LoadFromString(documento));
    const std::string reescrito = Notas().Items(0)->GerarXML();
    EXPECT_TRUE(std::regex_search(reescrito, Elemento(c.Lido, c.Numero))) << reescrito;
    EXPECT_FALSE(std::regex_search(reescrito, Elemento(c.Emitido, c.Numero))) << reescrito;
    Notas().Clear();
  }
}

// Libre's notes name the provider by its Prestador right under InfNfse: a CPF sent in a Cnpj
// element goes back in it.
TEST_F(CpfOuCnpjLido, LibreKeepsTheProvidersElementOfTheNoteRead) {
  UsarLinha(TClasseAbrasf2::TZUReNFSeProviderLibre204);
  ASSERT_TRUE(Notas().LoadFromString(
      "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse><Numero>901</Numero>"
      "<CodigoVerificacao>CV9</CodigoVerificacao><DataEmissao>2026-03-10T14:05:09</DataEmissao>"
      "<Prestador><CpfCnpj><Cnpj>12345678909</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
      "</Prestador></InfNfse></Nfse></CompNfse>"));
  EXPECT_EQ(Notas().Items(0)->NFSe().Prestador.IdentificacaoPrestador.CpfCnpj, "12345678909");
  const std::string escrito = Notas().Items(0)->GerarXML();
  EXPECT_NE(escrito.find("<Prestador><CpfCnpj><Cnpj>12345678909</Cnpj></CpfCnpj>"), std::string::npos) << escrito;
}

}  // namespace
}  // namespace tarvo::nfse::teste
