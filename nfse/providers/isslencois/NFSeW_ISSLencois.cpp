/*
 * Builds the "Nota" request from the note in memory. GerarXml creates the root, adds the fields in
 * the layout's order with GerarTomador supplying the taker, and hands the finished tree to
 * DefinirRaiz. A few elements are written from what an earlier reading kept, so that a document
 * read and written again repeats its own texts. The same amounts feed both the note's PIS and
 * COFINS and their retentions.
 */
#include "nfse/providers/isslencois/NFSeW_ISSLencois.h"

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

TNFSeW_ISSLencois::TNFSeW_ISSLencois(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ISSLencois::~TNFSeW_ISSLencois() = default;

bool TNFSeW_ISSLencois::GerarXml() {
  using enum TZUReTipoCampo;
  Configuracao();
  // Alerts and document are emptied first, so that a second call does not add to the result of the
  // first.
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  TNoXml raiz = CreateElement("Nota");
  const std::string& xmlns = Provider().ConfigMsgDados().XmlRps.xmlns;
  // The namespace comes from the provider's configuration; when that is empty the root is written
  // with none.
  if (!xmlns.empty()) raiz->SetNamespace(xmlns, "");
  // Only the number is reduced to digits; the series is joined as it stands, so number "0-12" and
  // series "A" give "012A".
  n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;

  // This helper and the next write straight into the root through a reference, so they can be used
  // only until the root is moved away at the end.
  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*raiz, tcStr, tag, min, max, ocorrencia, valor, {}, "#");
  };
  auto valor = [&](TZUReTipoCampo tipo, const char* tag, int max, double d) {
    Campo(*raiz, tipo, tag, 1, max, 1, d, {}, "#");
  };

  texto("Versao", 1, 3, 1, "1.1");
  texto("InscricaoMunicipal", 1, 5, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal);
  TNoXml pas = CreateElement("PASNF");
  // The PAS number is the note's own number, not the one in IdentificacaoRps. LerXmlRps puts it
  // back in the same field.
  pas->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 5, 1, n.Numero));
  pas->AppendChild(AddNode(tcDat, "#1", "Data", 10, 10, 1, Variant::FromDateTime(n.DataEmissao)));
  raiz->AppendChild(std::move(pas));
  // Added in every case: a note with no taker data still gets an empty "Tomador".
  raiz->AppendChild(GerarTomador());
  texto("CidadeExecucao", 1, 7, 0, n.Servico.CodigoMunicipio);
  texto("Descricao", 1, 1000, 1, ComQuebrasDeLinha(n.Servico.Discriminacao));
  valor(tcDe2, "ValorTotal", 15, v.ValorServicos);
  valor(tcDe2, "ValorDeducao", 15, v.ValorDeducoes);
  valor(tcDe6, "Aliquota", 7, v.Aliquota);
  // Goes with the GuardarLido calls in the reader: the amount is the withheld one, unless the
  // document read had stated another text for it.
  raiz->AppendChild(AddNodeLido("Nota", tcDe2, "#", "ValorPIS", 1, 15, 1, v.ValorPis));
  raiz->AppendChild(AddNodeLido("Nota", tcDe2, "#", "ValorCOFINS", 1, 15, 1, v.ValorCofins));
  valor(tcDe2, "RetencaoIRRF", 15, v.ValorIr);
  valor(tcDe2, "RetencaoINSS", 15, v.ValorInss);
  valor(tcDe2, "RetencaoPIS", 15, v.ValorPis);
  valor(tcDe2, "RetencaoCOFINS", 15, v.ValorCofins);
  valor(tcDe2, "RetencaoCSLL", 15, v.ValorCsll);
  // Fixed for an issued note; a note read says what its document said.
  texto("EnviarEmail", 1, 1, 1, TextoDoGrupoLido("EnviarEmail", "1"));
  texto("TributacaoISS", 1, 1, 1, TextoDoGrupoLido("TributacaoISS", "0"));
  // A city of 0 is how the reader marks a missing or unusable code, and it leaves the group out.
  if (n.Servico.MunicipioIncidencia >= 1) {
    TNoXml fora = CreateElement("RecolhimentoFora");
    fora->AppendChild(AddNode(tcDe6, "#1", "Aliquota", 1, 8, 1, v.Aliquota));
    // Any responsible party other than the taker is written as 0.
    fora->AppendChild(AddNode(tcInt, "#1", "Obrigacao", 1, 1, 1,
                              n.Servico.ResponsavelRetencao == TnfseResponsavelRetencao::rtTomador ? 1 : 0));
    raiz->AppendChild(std::move(fora));
  }
  // Has to run while the tree is still held here, because the next line gives up its ownership and
  // leaves raiz empty.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

// Returns the "Tomador" element for the caller to attach. With no document, name, street, phone or
// e-mail it comes back without children; one of these is enough to have the address and the
// remaining fields written.
TNFSeWClass::TNoXml TNFSeW_ISSLencois::GerarTomador() {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  const TDadosTomador& t = n.Tomador;
  const TEndereco& e = t.Endereco;
  TNoXml no = CreateElement("Tomador");
  if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && e.Endereco.empty() &&
      t.Contato.Telefone.empty() && t.Contato.Email.empty())
    return no;
  // A taker abroad has no Brazilian document.
  if (e.UF != "EX") no->AppendChild(AddNode(tcStr, "#1", "CPF_CNPJ", 11, 14, 1, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj)));
  no->AppendChild(AddNode(tcStr, "#1", "Nome", 1, 50, 0, t.RazaoSocial));
  TNoXml endereco = CreateElement("Endereco");
  endereco->AppendChild(AddNode(tcStr, "#1", "Logradouro", 1, 55, 1, e.Endereco));
  endereco->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 15, 1, e.Numero));
  endereco->AppendChild(AddNode(tcStr, "#1", "Complemento", 1, 25, 1, e.Complemento));
  endereco->AppendChild(AddNode(tcStr, "#1", "Bairro", 1, 75, 1, e.Bairro));
  // Punctuation is dropped to fit the fixed length of 7. LerXmlRps uses this code to find the
  // city's name and state.
  endereco->AppendChild(AddNode(tcStr, "#1", "Municipio", 7, 7, 1, OnlyNumbers(e.CodigoMunicipio)));
  no->AppendChild(std::move(endereco));
  no->AppendChild(AddNode(tcStr, "#1", "Email", 1, 50, 1, t.Contato.Email));
  // Whether the provider is a person: a company's document has more than 11 digits.
  const bool empresa = OnlyNumbers(n.Prestador.IdentificacaoPrestador.CpfCnpj).size() > 11;
  // Looks at the provider, not the taker: 14 digits give "0", while 11 digits, or no document at
  // all, give "1". A text kept from a document read takes precedence over this result.
  no->AppendChild(AddNode(tcStr, "#1", "Particular", 1, 1, 1, TextoDoGrupoLido("Tomador/Particular", empresa ? "0" : "1")));
  return no;
}

}  // namespace tarvo::nfse
