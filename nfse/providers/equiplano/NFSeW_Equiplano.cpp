/*
 * Builds the "rps" element for one note and sets it as the document's root. GerarXml adds the
 * fields in order, gets the service codes from CodigosDeServico and calls GerarServico once per
 * code, while GerarTomador and GerarRetencoes fill their own blocks. The two static methods need
 * no writer object: the provider calls them to refuse a bad code before sending, so both sides
 * judge the same codes by the same rule. A bad code or an unsendable discount raises an alert here
 * and does not stop the document.
 */
#include "nfse/providers/equiplano/NFSeW_Equiplano.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

}  // namespace

TNFSeW_Equiplano::TNFSeW_Equiplano(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_Equiplano::~TNFSeW_Equiplano() = default;

bool TNFSeW_Equiplano::DividirCodigoServico(const std::string& Codigo, int& Item, int& SubItem) {
  const std::string d = OnlyNumbers(Codigo);
  // Set before any check, so a false result leaves 0 and 0 in both outputs.
  Item = SubItem = 0;
  if (d.size() < 2) return false;
  const std::optional<std::int64_t> n = TryStrToInt64(d);
  // Going through a number drops leading zeros: "01.05" becomes 105. "05" has two digits but a
  // value of 5, so it is refused like a single digit.
  if (!n || *n < 10) return false;
  const std::string t = std::to_string(*n);
  // Up to 999 the item is one digit: 105 gives 1 and 5, and 10 gives 1 and 0. From 1000 on it is
  // two: 1401 gives 14 and 1, and digits past the fourth play no part.
  if (*n <= 999) {
    Item = t[0] - '0';
    SubItem = StrToIntDef(t.substr(1, 2), 0);
  } else {
    Item = StrToIntDef(t.substr(0, 2), 0);
    SubItem = StrToIntDef(t.substr(2, 2), 0);
  }
  return true;
}

std::vector<std::string> TNFSeW_Equiplano::CodigosDeServico(const TNFSe& n) {
  const TItemServicoCollection& itens = n.Servico.ItemServico;
  // The limit of two items must stay the same as in GerarXml, which indexes this result by item.
  // With no item or just one, the note's own code is used, even if that item has a CodServ.
  if (itens.Count() < 2) return {n.Servico.ItemListaServico};
  std::vector<std::string> r;
  for (int i = 0; i < itens.Count(); ++i) {
    const std::string& c = itens.Items(i)->CodServ;
    // An item without a code of its own goes under the note's.
    r.push_back(c.empty() ? n.Servico.ItemListaServico : c);
  }
  return r;
}

bool TNFSeW_Equiplano::GerarXml() {
  Configuracao();
  // Drops the alerts and nodes of an earlier call, so a writer used twice does not mix two notes.
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  // Number "123" and series "1" give "1231". The ID is stored in the note; no element below
  // carries it.
  n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;

  TNoXml raiz = CreateElement("rps");
  const std::string& ns = Provider().ConfigMsgDados().XmlRps.xmlns;
  if (!ns.empty()) raiz->SetNamespace(ns, PrefixoPadrao);

  // The elements leave in the order they are appended, so moving one of these lines changes the
  // layout of the document.
  raiz->AppendChild(AddNode(tcInt, "#1", "nrRps", 1, 15, 1, OnlyNumbers(n.IdentificacaoRps.Numero), "Numero do RPS"));
  raiz->AppendChild(AddNode(tcStr, "#1", "nrEmissorRps", 1, 1, 1, n.IdentificacaoRps.Serie, "Serie do RPS"));
  // Taken from DataEmissao, not DataEmissaoRps; the reader's LerXmlRps makes up for this by
  // copying the date back to DataEmissao.
  raiz->AppendChild(
      AddNode(tcDatHor, "#1", "dtEmissaoRps", 19, 19, 1, Variant::FromDateTime(n.DataEmissao), "Data e Hora de Emissão"));
  raiz->AppendChild(AddNode(tcStr, "#1", "stRps", 1, 1, 1, "1"));
  raiz->AppendChild(AddNode(tcStr, "#1", "tpTributacao", 1, 1, 1, NaturezaOperacaoToStr(n.NaturezaOperacao)));
  raiz->AppendChild(AddNode(tcStr, "#1", "nrCidadeIbgeServico", 0, 7, 0, n.Servico.CodigoMunicipio));
  raiz->AppendChild(AddNode(tcStr, "#1", "isIssRetido", 1, 1, 1, Provider().SituacaoTributariaToStr(v.IssRetido)));
  // The taker needs both a CPF or CNPJ and a name; with either one empty the whole block is left
  // out.
  if (!n.Tomador.IdentificacaoTomador.CpfCnpj.empty() && !n.Tomador.RazaoSocial.empty())
    raiz->AppendChild(GerarTomador());

  TNoXml lista = CreateElement("listaServicos");
  const TItemServicoCollection& itens = n.Servico.ItemServico;
  const std::vector<std::string> codigos = CodigosDeServico(n);
  // With fewer than two items the note's totals make up the single service; from two on, each item
  // gives its own values. codigos[0] exists even without items, since CodigosDeServico then
  // returns the note's code.
  if (itens.Count() < 2) {
    // The writer's line-break text becomes the system's.
    const std::string discriminacao =
        StringReplace(n.Servico.Discriminacao, Opcoes().QuebraLinha, Provider().ConfigGeral().QuebradeLinha);
    lista->AppendChild(GerarServico(codigos[0], v.ValorServicos, v.Aliquota, v.BaseCalculo, v.ValorIss, discriminacao));
  } else {
    for (int i = 0; i < itens.Count(); ++i) {
      const TItemServicoCollectionItem& s = *itens.Items(i);
      lista->AppendChild(GerarServico(codigos[i], s.ValorUnitario, s.Aliquota, s.BaseCalculo, s.ValorISS, s.Descricao));
    }
  }
  // The list is handed over here and must not be used after this line.
  raiz->AppendChild(std::move(lista));
  raiz->AppendChild(AddNode(tcDe2, "#1", "vlTotalRps", 1, 15, 1, v.ValorServicos));
  raiz->AppendChild(AddNode(tcDe2, "#1", "vlLiquidoRps", 1, 15, 1, v.ValorLiquidoNfse));
  raiz->AppendChild(GerarRetencoes());
  // The schema's rps (TiposEsnfs_v01.xsd, tcRps) has no element for a discount: a discount the
  // note states is not sent, and the writer says so.
  if (v.DescontoIncondicionado > 0)
    wAlerta("#1", "vlDesconto", "Desconto incondicionado",
            "O leiaute do provedor não tem o desconto incondicionado: o valor não foi gerado");
  raiz->AppendChild(AddNode(tcStr, "#1", "dsImpostos", 1, 500, 0, v.dsImpostos));
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_Equiplano::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  TNoXml no = CreateElement("tomador");
  TNoXml documento = CreateElement("documento");
  const std::string digitos = OnlyNumbers(t.IdentificacaoTomador.CpfCnpj);
  const std::string estrangeiro = Trim(t.IdentificacaoTomador.DocEstrangeiro);
  documento->AppendChild(AddNode(tcStr, "#1", "nrDocumento", 1, 14, 1, digitos));
  // A foreign document comes first and gives "3"; otherwise 14 digits, a CNPJ, give "2" and any
  // other length "1". The foreign number was trimmed for this test, so one made of blanks does not
  // count.
  documento->AppendChild(
      AddNode(tcStr, "#1", "tpDocumento", 1, 1, 1, !estrangeiro.empty() ? "3" : digitos.size() == 14 ? "2" : "1"));
  documento->AppendChild(AddNode(tcStr, "#1", "dsDocumentoEstrangeiro", 0, 20, 1, t.IdentificacaoTomador.DocEstrangeiro));
  no->AppendChild(std::move(documento));
  // Appends to the taker's element in call order. The fourth argument is 1 for a required field
  // and 0 for an optional one.
  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, min, max, ocorrencia, valor);
  };
  texto("nmTomador", 1, 80, 1, t.RazaoSocial);
  texto("dsEmail", 1, 80, 0, t.Contato.Email);
  texto("nrInscricaoEstadual", 1, 20, 0, t.IdentificacaoTomador.InscricaoEstadual);
  texto("nrInscricaoMunicipal", 1, 20, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  // The address's parts the layout's schema leaves optional go only when given: an empty CEP or
  // telephone is no CEP or telephone to the schema, and the batch would be refused for it.
  texto("dsEndereco", 1, 40, 0, t.Endereco.Endereco);
  texto("nrEndereco", 0, 10, 0, t.Endereco.Numero);
  texto("dsComplemento", 0, 60, 0, t.Endereco.Complemento);
  texto("nmBairro", 0, 25, 0, t.Endereco.Bairro);
  texto("nrCidadeIbge", 0, 7, 1, t.Endereco.CodigoMunicipio);
  texto("nmUf", 0, 2, 1, t.Endereco.UF);
  texto("nmPais", 0, 40, 1, t.Endereco.xPais);
  // Sent without punctuation: "12345-678" goes as "12345678".
  texto("nrCep", 0, 15, 0, OnlyNumbers(t.Endereco.CEP));
  texto("nrTelefone", 0, 20, 0, t.Contato.Telefone);
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Equiplano::GerarServico(const std::string& Codigo, double Valor, double Aliquota,
                                                   double BaseCalculo, double ValorIss,
                                                   const std::string& Discriminacao) {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("servico");
  int item = 0;
  int subItem = 0;
  // The provider refuses such an RPS before it is written; a note written for another purpose
  // still gets its document, with the alert.
  if (!DividirCodigoServico(Codigo, item, subItem))
    wAlerta("#1", "nrServicoItem", "", "Código de serviço sem item e subitem [" + Codigo + "]");
  // After a failed split both numbers are 0, and they are still written.
  no->AppendChild(AddNode(tcInt, "#1", "nrServicoItem", 1, 2, 1, item));
  no->AppendChild(AddNode(tcInt, "#1", "nrServicoSubItem", 1, 2, 1, subItem));
  no->AppendChild(AddNode(tcDe2, "#1", "vlServico", 1, 15, 1, Valor));
  no->AppendChild(AddNode(tcDe2, "#1", "vlAliquota", 1, 2, 1, Aliquota));
  // The deduction is the note's, not one of the arguments, so each service of the RPS repeats it.
  // This is why the reader takes it from the first service instead of summing.
  if (v.ValorDeducoes > 0) {
    TNoXml deducao = CreateElement("deducao");
    deducao->AppendChild(AddNode(tcDe2, "#1", "vlDeducao", 1, 15, 1, v.ValorDeducoes));
    deducao->AppendChild(AddNode(tcStr, "#1", "dsJustificativaDeducao", 1, 255, 1, v.JustificativaDeducao));
    no->AppendChild(std::move(deducao));
  }
  no->AppendChild(AddNode(tcDe2, "#1", "vlBaseCalculo", 1, 15, 1, BaseCalculo));
  no->AppendChild(AddNode(tcDe2, "#1", "vlIssServico", 1, 15, 1, ValorIss));
  no->AppendChild(AddNode(tcStr, "#1", "dsDiscriminacaoServico", 1, 1024, 1, Discriminacao));
  return no;
}

// Two names can mislead: vlIrrf carries ValorIr, and vlIss carries the ISS withheld, not the ISS
// due that GerarServico writes as vlIssServico. Amounts allow a size of 15, rates of 2.
TNFSeWClass::TNoXml TNFSeW_Equiplano::GerarRetencoes() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("retencoes");
  auto valor = [&](const char* tag, int max, double x) { Campo(*no, tcDe2, tag, 1, max, 1, x); };
  valor("vlCofins", 15, v.ValorCofins);
  valor("vlCsll", 15, v.ValorCsll);
  valor("vlInss", 15, v.ValorInss);
  valor("vlIrrf", 15, v.ValorIr);
  valor("vlPis", 15, v.ValorPis);
  valor("vlIss", 15, v.ValorIssRetido);
  valor("vlAliquotaCofins", 2, v.AliquotaCofins);
  valor("vlAliquotaCsll", 2, v.AliquotaCsll);
  valor("vlAliquotaInss", 2, v.AliquotaInss);
  valor("vlAliquotaIrrf", 2, v.AliquotaIr);
  valor("vlAliquotaPis", 2, v.AliquotaPis);
  return no;
}

}  // namespace tarvo::nfse
