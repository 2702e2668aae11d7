/*
 * Builds the "nfse" element of a CTAConsult RPS from the note. GerarXml starts from a clean
 * document, asks one method for each large group, appends the results in a fixed order and hands
 * the root over at the end. Each group is a node owned by its maker until it is moved into its
 * parent, so it is filled first and not touched afterwards. Values that the layout wants twice go
 * through AddNodeLido, under the same keys with which the reader stores them.
 */
#include "nfse/providers/ctaconsult/NFSeW_CTAConsult.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosMunicipio.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// One limit serves both the service items and the federal taxes. It is only given to
// AlertarOcorrencias; the loops themselves run to the list's end and cut nothing off.
constexpr int kMaximoItensCTAConsult = 99;

// A blank or non-numeric code becomes 0 before the table is asked, so the conversion to a number
// does not fail here.
std::string TomCTAConsult(const std::string& codigoIBGE) { return CodIBGEToCodTOM(StrToIntDef(Trim(codigoIBGE), 0)); }

}  // namespace

TNFSeW_CTAConsult::TNFSeW_CTAConsult(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_CTAConsult::~TNFSeW_CTAConsult() = default;

// AParte is the party's element name and serves only the key of the state's name; the address is
// written alike for every party.
TNFSeWClass::TNoXml TNFSeW_CTAConsult::GerarEndereco(const TEndereco& e, const std::string& AParte) {
  TNoXml no = CreateElement("endereco");
  auto texto = [&](const char* tag, int min, int max, const std::string& valor) {
    Campo(*no, tcStr, tag, min, max, 1, valor);
  };
  // The reader splits this text at its last ", ", so the separator must stay the same on both
  // sides. "Rua A" and "10" give "Rua A, 10", and the limit of 60 is for the joined text.
  texto("logradouro", 1, 60, e.Endereco + ", " + e.Numero);
  texto("complemento", 1, 60, e.Complemento);
  texto("bairro", 1, 60, e.Bairro);
  // A CEP such as "12345-678" has nine characters; without its hyphen it fits the eight allowed.
  texto("cep", 1, 8, OnlyNumbers(e.CEP));
  texto("codigoMunipio", 1, 5, TomCTAConsult(e.CodigoMunicipio));
  texto("descricaoMunicipio", 1, 60, e.xMunicipio);
  texto("codigoEstado", 2, 2, e.UF);
  // The key, for example "tomador/endereco", must equal the one LerParte builds from the element's
  // name, or a state name kept on reading would not be found again.
  no->AppendChild(AddNodeLido(AParte + "/endereco", "#1", "descricaoEstado", 2, 2, 1, e.UF, e.UF));
  return no;
}

// One method writes all three parties; ATomador switches on what only the taker has: the
// identification flag, the optional contacts and the "apelido".
TNFSeWClass::TNoXml TNFSeW_CTAConsult::GerarParte(const std::string& ANome, const TIdentificacao& AId,
                                                   const std::string& ARazao, const TEndereco& AEndereco,
                                                   const TContato& AContato, bool ATomador) {
  TNoXml no = CreateElement(ANome);
  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, min, max, ocorrencia, valor);
  };
  // Punctuation goes but letters stay, so "12.345.678/0001-95" becomes the 14 characters
  // "12345678000195" and a CNPJ with letters keeps them.
  const std::string documento = OnlyAlphaNum(AId.CpfCnpj);
  if (ATomador) {
    texto("tomadorIdentificado", 1, 1, 1, documento.empty() ? "2" : "1");
    // A taker without a document is complete with "tomadorIdentificado" as "2"; its name, address
    // and contacts are not written even when the note has them.
    if (documento.empty()) return no;
  }
  // A person's CPF has 11 digits, whatever punctuation it was given with.
  const bool pessoaFisica = documento.size() == 11;
  // Any length other than 11 counts as a company, and the document is then written as "cnpj" with
  // an expected length of exactly 14.
  texto("tipoPessoa", 1, 1, 1, pessoaFisica ? "1" : "2");
  if (pessoaFisica)
    texto("cpf", 11, 11, 1, documento);
  else
    texto("cnpj", 14, 14, 1, documento);
  const int contato = ATomador ? 0 : 1;
  texto("inscricaoMunicipal", 1, 16, contato, AId.InscricaoMunicipal);
  texto("razaoSocial", 1, 60, 1, ARazao);
  // The element's name doubles as the key's first part, so a renamed party also changes where its
  // kept state name is looked up.
  no->AppendChild(GerarEndereco(AEndereco, ANome));
  texto("email", 1, 100, contato, AContato.Email);
  texto("telefoneDdd", 1, 2, contato, AContato.DDD);
  texto("telefoneNumero", 1, 10, contato, AContato.Telefone);
  // Taken from the note itself, since the method's parameters do not carry the trade name.
  if (ATomador) texto("apelido", 1, 60, 0, NFSe->Tomador.NomeFantasia);
  return no;
}

// Describes the service, the place where it is done and how it is taxed; the reader takes the same
// tags back from "atividadeExecutada".
TNFSeWClass::TNoXml TNFSeW_CTAConsult::GerarAtividade() {
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("atividadeExecutada");
  auto texto = [&](TZUReXmlNode& pai, const char* tag, int min, int max, const std::string& valor) {
    Campo(pai, tcStr, tag, min, max, 1, valor);
  };
  // The dot of the service list goes: "14.01" is sent as "1401".
  texto(*no, "codigoServico", 1, 5, OnlyNumbers(s.ItemListaServico));
  texto(*no, "descricaoServico", 1, 100, ComQuebrasDeLinha(s.Discriminacao));
  texto(*no, "codigoAtividade", 1, 20, s.CodigoCnae);
  texto(*no, "descricaoAtividade", 1, 100, s.Descricao);
  TNoXml local = CreateElement("localPrestacao");
  texto(*local, "codigoEstado", 2, 2, s.UFPrestacao);
  local->AppendChild(AddNodeLido("localPrestacao", "#1", "descricaoEstado", 2, 2, 1, s.UFPrestacao, s.UFPrestacao));
  texto(*local, "codigoMunipio", 1, 5, TomCTAConsult(s.CodigoMunicipio));
  texto(*local, "descricaoMunicipio", 1, 60, s.MunicipioPrestacaoServico);
  // Ownership passes to the parent, so the place must be complete before this line.
  no->AppendChild(std::move(local));
  texto(*no, "tipoTributacao", 1, 1, Provider().TributacaoToStr(s.Tributacao));
  texto(*no, "tipoRecolhimento", 1, 1, NFSe->TipoRecolhimento);
  no->AppendChild(AddNode(tcDe4, "#1", "aliquota", 1, 7, 1, s.Valores.Aliquota));
  return no;
}

// Writes the description, the items, the totals and the federal taxes, in that order.
TNFSeWClass::TNoXml TNFSeW_CTAConsult::GerarDetalhamento() {
  const TDadosServico& s = NFSe->Servico;
  const TValores& v = s.Valores;
  TNoXml no = CreateElement("detalhamentoNota");
  no->AppendChild(AddNodeLido("detalhamentoNota", "#1", "descricaoNota", 1, 256, 1, s.Discriminacao,
                              ComQuebrasDeLinha(s.Discriminacao)));

  TNoXml itens = CreateElement("itensServico");
  AlertarOcorrencias(s.ItemServico.Count(), kMaximoItensCTAConsult, "#1", "item");
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& it = *s.ItemServico.Items(i);
    TNoXml item = CreateElement("item");
    // The numbering starts at 1, so the item at index 0 has nItem "1".
    item->SetAttribute("nItem", std::to_string(i + 1));
    item->AppendChild(AddNode(tcStr, "#1", "tributavel", 1, 5, 1, Provider().SimNaoToStr(it.Tributavel)));
    item->AppendChild(AddNode(tcStr, "#1", "descricao", 1, 60, 1, it.Descricao));
    // The layout counts whole units; the provider refuses a fraction before the note is written.
    item->AppendChild(AddNode(tcInt, "#1", "quantidade", 1, 4, 1, static_cast<int>(std::llround(it.Quantidade))));
    item->AppendChild(AddNode(tcDe2, "#1", "valorUnitario", 1, 15, 1, it.ValorUnitario));
    item->AppendChild(AddNode(tcDe2, "#1", "valorTotal", 1, 15, 1, it.ValorTotal));
    itens->AppendChild(std::move(item));
  }
  // Appended even when the note has no items, unlike "impostosFederais", which is left out when
  // empty.
  no->AppendChild(std::move(itens));

  TNoXml totais = CreateElement("totais");
  // The first tag is spelled as the reader looks for it; both sides must change together.
  for (const auto& [tag, valor] : {std::pair{"valotTotalNota", v.ValorLiquidoNfse}, std::pair{"valorTotalServico", v.ValorServicos},
                                   std::pair{"valorTotalDeducao", v.ValorDeducoes}, std::pair{"valorTotalISS", v.ValorIss}})
    totais->AppendChild(AddNode(tcDe2, "#1", tag, 1, 15, 1, valor));
  // There is no field for the base's reduction: the deductions are sent in its place, unless the
  // document read had stated another amount.
  totais->AppendChild(AddNodeLido("totais", tcDe2, "#1", "valorReducaoBC", 1, 15, 1, v.ValorDeducoes));
  no->AppendChild(std::move(totais));

  // An empty group is not written; the reader accepts its absence.
  if (s.Imposto.Count() > 0) {
    TNoXml impostos = CreateElement("impostosFederais");
    AlertarOcorrencias(s.Imposto.Count(), kMaximoItensCTAConsult, "#1", "imposto");
    for (int i = 0; i < s.Imposto.Count(); ++i) {
      const TImpostoCollectionItem& im = *s.Imposto.Items(i);
      TNoXml imposto = CreateElement("imposto");
      imposto->SetAttribute("nItem", std::to_string(i + 1));
      imposto->AppendChild(AddNode(tcInt, "#1", "codigoImposto", 1, 4, 1, im.Codigo));
      imposto->AppendChild(AddNode(tcStr, "#1", "descricaoImposto", 1, 60, 1, im.Descricao));
      imposto->AppendChild(AddNode(tcDe4, "#1", "aliquota", 1, 8, 1, im.Aliquota));
      imposto->AppendChild(AddNode(tcDe2, "#1", "valorImposto", 1, 15, 1, im.Valor));
      impostos->AppendChild(std::move(imposto));
    }
    no->AppendChild(std::move(impostos));
  }
  return no;
}

// Returns true in every case, so the result does not tell whether alerts were raised.
bool TNFSeW_CTAConsult::GerarXml() {
  Configuracao();
  // The alerts and the document are emptied before any group is built, so a writer used again does
  // not carry over the previous note's.
  ListaDeAlertas.clear();
  Document().Clear();
  DefinirIDRps();
  const TNFSe& n = *NFSe;

  TNoXml raiz = CreateElement("nfse");
  raiz->AppendChild(GerarParte("prestador", n.Prestador.IdentificacaoPrestador, n.Prestador.RazaoSocial,
                               n.Prestador.Endereco, n.Prestador.Contato, false));
  // The taker's group is always there, if only to say that it is not identified; the
  // intermediary's depends on its document.
  raiz->AppendChild(GerarParte("tomador", n.Tomador.IdentificacaoTomador, n.Tomador.RazaoSocial, n.Tomador.Endereco,
                               n.Tomador.Contato, true));
  if (!Trim(n.Intermediario.Identificacao.CpfCnpj).empty())
    raiz->AppendChild(GerarParte("intermediador", n.Intermediario.Identificacao, n.Intermediario.RazaoSocial,
                                 n.Intermediario.Endereco, n.Intermediario.Contato, false));
  raiz->AppendChild(GerarAtividade());
  TNoXml deducoes = CreateElement("deducoes");
  deducoes->AppendChild(AddNode(tcStr, "#1", "tipo", 1, 1, 1, Provider().TipoDeducaoToStr(n.Servico.Valores.TipoDeducao)));
  raiz->AppendChild(std::move(deducoes));
  raiz->AppendChild(GerarDetalhamento());
  // Must come after all groups are in place and before the root is moved away on the next line.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
