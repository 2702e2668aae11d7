/*
 * Writes one RPS as a "notaFiscal" element. GerarXml settles the rate's format, empties the
 * results of an earlier run, builds the four groups from the note and hands the finished tree to
 * the document. The groups only read the note and do not depend on one another, but they must all
 * be in place before the texts kept by the reader are restored over them. Codes such as the one
 * for withheld ISS come from the provider.
 */
#include "nfse/providers/giap/NFSeW_Giap.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

TNFSeW_Giap::~TNFSeW_Giap() = default;
TNFSeW_Intertec::~TNFSeW_Intertec() = default;

void TNFSeW_Giap::Configuracao() {
  TNFSeWClass::Configuracao();
  // The rate goes out with two decimals unless the provider's parameters contain "Aliquota4Casas";
  // a rate of 2.0125 needs that parameter to keep its last digits.
  FormatoAliq = Provider().ConfigGeral().Params().TemParametro("Aliquota4Casas") ? TZUReTipoCampo::tcDe4
                                                                                  : TZUReTipoCampo::tcDe2;
}

bool TNFSeW_Giap::GerarXml() {
  // Has to run before the groups are built, because GerarDetalheServico uses the FormatoAliq set
  // there.
  Configuracao();
  Opcoes().DecimalChar = '.';
  // Alerts and document belong to the object, so they are emptied here; a second call would
  // otherwise add to the results of the first.
  ListaDeAlertas.clear();
  Document().Clear();
  // The digits of the RPS number followed by its series: number 12 and series "A" give "12A". This
  // changes the note itself, not only the XML.
  NFSe->InfID.ID = OnlyNumbers(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
  TNoXml raiz = CreateElement("notaFiscal");
  raiz->AppendChild(GerarDadosPrestador());
  raiz->AppendChild(GerarDadosServico());
  raiz->AppendChild(GerarDadosTomador());
  raiz->AppendChild(GerarDetalheServico());
  // Restores the texts NFSeR_Giap kept, for a note that was read before. It needs the complete
  // tree, and it must precede the next line, which moves the root away.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_Giap::GerarDadosPrestador() {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  TNoXml no = CreateElement("dadosPrestador");
  // The date written is the RPS's; the reader puts this same element into both the issue date and
  // the RPS date.
  no->AppendChild(AddNode(tcDatVcto, "#1", "dataEmissao", 1, 21, 1, Variant::FromDateTime(n.DataEmissaoRps)));
  no->AppendChild(AddNode(tcStr, "#1", "im", 1, 11, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));
  no->AppendChild(AddNode(tcStr, "#1", "numeroRps", 1, 11, 1, n.IdentificacaoRps.Numero));
  // The batch, the NFS-e number, the code and the link belong to a note already issued. They are
  // written here too because one layout serves both the RPS and the NFS-e.
  no->AppendChild(AddNode(tcStr, "#1", "loteRps", 1, 11, 0, n.NumeroLote));
  no->AppendChild(AddNode(tcStr, "#1", "numeroNota", 1, 11, 0, n.Numero));
  no->AppendChild(AddNode(tcStr, "#1", "codigoVerificacao", 1, 11, 0, n.CodigoVerificacao));
  no->AppendChild(AddNode(tcStr, "#1", "link", 1, 11, 0, n.Link));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Giap::GerarDadosServico() {
  using enum TZUReTipoCampo;
  const TEndereco& e = NFSe->Servico.Endereco;
  TNoXml no = CreateElement("dadosServico");
  // The elements of this group follow the alphabetical order of their names, as do those of the
  // taker, the values and the item; a new one should be placed accordingly.
  no->AppendChild(AddNode(tcStr, "#1", "bairro", 1, 25, 1, e.Bairro));
  no->AppendChild(AddNode(tcStr, "#1", "cep", 1, 9, 1, e.CEP));
  no->AppendChild(AddNode(tcStr, "#1", "cidade", 1, 30, 1, e.xMunicipio));
  no->AppendChild(AddNode(tcStr, "#1", "complemento", 1, 30, 0, e.Complemento));
  no->AppendChild(AddNode(tcStr, "#1", "logradouro", 1, 50, 1, e.Endereco));
  no->AppendChild(AddNode(tcStr, "#1", "numero", 1, 10, 1, e.Numero));
  no->AppendChild(AddNode(tcStr, "#1", "pais", 1, 9, 1, e.xPais));
  no->AppendChild(AddNode(tcStr, "#1", "uf", 1, 2, 1, e.UF));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Giap::GerarDadosTomador() {
  using enum TZUReTipoCampo;
  const TDadosTomador& t = NFSe->Tomador;
  const TEndereco& e = t.Endereco;
  // Reduced to digits once, as both the "documento" element and the choice of "tipoDoc" depend on
  // it.
  const std::string documento = OnlyNumbers(t.IdentificacaoTomador.CpfCnpj);
  TNoXml no = CreateElement("dadosTomador");
  no->AppendChild(AddNode(tcStr, "#1", "bairro", 1, 25, 1, e.Bairro));
  no->AppendChild(AddNode(tcStr, "#1", "cep", 1, 9, 1, e.CEP));
  no->AppendChild(AddNode(tcStr, "#1", "cidade", 1, 50, 1, e.xMunicipio));
  no->AppendChild(AddNode(tcStr, "#1", "complemento", 1, 30, 0, e.Complemento));
  no->AppendChild(AddNode(tcStr, "#1", "documento", 1, 14, 1, documento));
  no->AppendChild(AddNode(tcStr, "#1", "email", 1, 14, 1, t.Contato.Email));
  no->AppendChild(AddNode(tcStr, "#1", "ie", 1, 14, 0, OnlyNumbers(t.IdentificacaoTomador.InscricaoEstadual)));
  no->AppendChild(AddNode(tcStr, "#1", "logradouro", 1, 50, 1, e.Endereco));
  no->AppendChild(AddNode(tcStr, "#1", "nomeTomador", 1, 120, 1, t.RazaoSocial));
  no->AppendChild(AddNode(tcStr, "#1", "numero", 1, 10, 1, e.Numero));
  no->AppendChild(AddNode(tcStr, "#1", "pais", 1, 9, 1, e.xPais));
  // The kind follows from the length alone: 11 digits are a CPF and give "F". Any other length
  // gives "J", a 14-digit CNPJ as well as an empty document.
  no->AppendChild(AddNode(tcStr, "#1", "tipoDoc", 1, 1, 1, documento.size() == 11 ? "F" : "J"));
  no->AppendChild(AddNode(tcStr, "#1", "uf", 1, 2, 1, e.UF));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Giap::GerarDetalheServico() {
  using enum TZUReTipoCampo;
  const TDadosServico& s = NFSe->Servico;
  const TValores& v = s.Valores;
  TNoXml no = CreateElement("detalheServico");
  // Amounts share one format with two decimals; only the rate has its own, so it is written
  // separately below.
  auto valor = [&](TZUReXmlNode& pai, const char* tag, double d) {
    Campo(pai, tcDe2, tag, 1, 15, 1, d);
  };
  valor(*no, "cofins", v.ValorCofins);
  valor(*no, "csll", v.ValorCsll);
  valor(*no, "deducaoMaterial", v.ValorDeducoes);
  valor(*no, "descontoIncondicional", v.DescontoIncondicionado);
  valor(*no, "inss", v.ValorInss);
  valor(*no, "ir", v.ValorIr);
  // Written as the provider's code, "1" for withheld and "0" for normal; the reader turns it back
  // through the same provider.
  no->AppendChild(AddNode(tcStr, "#1", "issRetido", 1, 1, 1, Provider().SituacaoTributariaToStr(v.IssRetido)));
  TNoXml item = CreateElement("item");
  item->AppendChild(AddNode(FormatoAliq, "#1", "aliquota", 1, 15, 1, v.Aliquota));
  item->AppendChild(AddNode(tcStr, "#1", "cnae", 1, 8, 0, OnlyNumbers(s.CodigoCnae)));
  // The dot is dropped to fit the four characters: "14.01" goes as "1401".
  item->AppendChild(AddNode(tcStr, "#1", "codigo", 1, 4, 1, OnlyNumbers(s.ItemListaServico)));
  // The texts go as written: the system keeps their accents, blanks and line breaks.
  item->AppendChild(AddNode(tcStrOrig, "#1", "descricao", 1, 4000, 1, ComQuebrasDeLinha(s.Discriminacao), {}, false));
  valor(*item, "valor", v.ValorServicos);
  // The item is moved into the group and cannot be used afterwards, so its last element, "valor",
  // is added just before.
  no->AppendChild(std::move(item));
  no->AppendChild(AddNode(tcStrOrig, "#1", "obs", 1, 4000, 1, ComQuebrasDeLinha(NFSe->OutrasInformacoes), {}, false));
  valor(*no, "pisPasep", v.ValorPis);
  return no;
}

}  // namespace tarvo::nfse
