#include "nfse/providers/smarapd/NFSeW_SmarAPD.h"

#include <cstdint>
#include <optional>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

constexpr int kMaximoOcorrenciasSmarAPD = 10;

// "i" when the operation is of nature 400 (the system's code for it); otherwise whether the
// ISS is withheld, where only the normal and the substitute situations are not.
std::string ImpostoRetidoSmarAPD(const TNFSe& n) {
  if (n.NaturezaOperacao == TnfseNaturezaOperacao::no400) return "i";
  const TnfseSituacaoTributaria s = n.Servico.Valores.IssRetido;
  return s == TnfseSituacaoTributaria::stNormal || s == TnfseSituacaoTributaria::stSubstituicao ? "false" : "true";
}

bool NumeradaSmarAPD(const TNFSe& n) {
  const std::optional<std::int64_t> numero = TryStrToInt64(Trim(n.Numero));
  return numero && *numero > 0;
}

}  // namespace

TNFSeW_SmarAPD::TNFSeW_SmarAPD(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_SmarAPD::~TNFSeW_SmarAPD() = default;

bool TNFSeW_SmarAPD::GerarXml() {
  Configuracao();
  Opcoes().DecimalChar = ',';
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;

  TNoXml raiz = CreateElement("nfd");
  const std::string& ns = Provider().ConfigMsgDados().XmlRps.xmlns;
  if (!ns.empty()) raiz->SetNamespace(ns, PrefixoPadrao);

  auto texto = [&](const char* id, const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*raiz, tcStr, tag, min, max, ocorrencia, valor, {}, id);
  };
  auto valor = [&](const char* tag, int ocorrencia, double v) {
    Campo(*raiz, tcDe2, tag, 1, 15, ocorrencia, v, {}, "#2");
  };
  const bool numerada = NumeradaSmarAPD(n);
  const TDadosTomador& t = n.Tomador;
  const TValores& v = n.Servico.Valores;

  texto("#1", "numeronfd", 1, 12, 1, numerada ? Trim(n.Numero) : std::string("0"));
  texto("#2", "codseriedocumento", 1, 12, 1, n.IdentificacaoRps.Serie);
  texto("#2", "codnaturezaoperacao", 1, 12, 1, NaturezaOperacaoToStr(n.NaturezaOperacao));
  texto("#2", "codigocidade", 1, 1, 1, "3");
  texto("#2", "inscricaomunicipalemissor", 1, 11, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal);
  raiz->AppendChild(AddNode(tcDatVcto, "#2", "dataemissao", 1, 21, 1, Variant::FromDateTime(n.DataEmissao)));
  texto("#2", "razaotomador", 1, 120, 1, t.RazaoSocial);
  // WSEntradaNfd.xsd has no kind of person (tppessoa) nor a number of the taker's address
  // (numeroendereco): the document holds only what its schema has.
  texto("#2", "nomefantasiatomador", 1, 120, 1, t.NomeFantasia);
  texto("#2", "enderecotomador", 1, 50, 1, t.Endereco.Endereco);
  texto("#2", "cidadetomador", 1, 50, 1, t.Endereco.xMunicipio);
  texto("#2", "estadotomador", 1, 50, 1, t.Endereco.UF);
  texto("#2", "paistomador", 1, 50, 1, t.Endereco.xPais);
  texto("#2", "fonetomador", 1, 50, 1, t.Contato.Telefone);
  // WSEntradaNfd.xsd requires faxtomador, inscricaomunicipaltomador, the carrier's three
  // fields, quantidade, especie and the construction's deductions, empty when the note has none.
  texto("#2", "faxtomador", 1, 60, 1, "");
  texto("#2", "ceptomador", 1, 8, 1, OnlyNumbers(t.Endereco.CEP));
  texto("#2", "bairrotomador", 1, 50, 1, t.Endereco.Bairro);
  texto("#2", "emailtomador", 1, 50, 1, t.Contato.Email);
  texto("#2", "cpfcnpjtomador", 1, 14, 1, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj));
  texto("#2", "inscricaoestadualtomador", 1, 14, 1, OnlyNumbers(t.IdentificacaoTomador.InscricaoEstadual));
  texto("#2", "inscricaomunicipaltomador", 1, 14, 1, OnlyNumbers(t.IdentificacaoTomador.InscricaoMunicipal));
  // A note read holds line breaks where the document had the city's marker: the marker again.
  texto("#2", "observacao", 1, 50, 1, ComQuebrasDeLinha(n.OutrasInformacoes));
  raiz->AppendChild(GerarFaturas());
  raiz->AppendChild(GerarServicos());
  texto("#2", "razaotransportadora", 1, 255, 1, n.Transportadora.xNomeTrans);
  texto("#2", "cpfcnpjtransportadora", 1, 20, 1, OnlyNumbers(n.Transportadora.xCpfCnpjTrans));
  texto("#2", "enderecotransportadora", 1, 255, 1, n.Transportadora.xEndTrans);
  texto("#2", "tipofrete", 1, 1, 1, "2");
  texto("#2", "quantidade", 1, 1, 1, "");
  texto("#2", "especie", 1, 1, 1, "");
  texto("#2", "pesoliquido", 1, 1, 1, "0");
  texto("#2", "pesobruto", 1, 1, 1, "0");
  valor("pis", 1, v.ValorPis);
  valor("cofins", 1, v.ValorCofins);
  valor("csll", 1, v.ValorCsll);
  valor("irrf", 1, v.ValorIr);
  valor("inss", 1, v.ValorInss);
  texto("#2", "descdeducoesconstrucao", 1, 500, 1, v.JustificativaDeducao);
  valor("totaldeducoesconstrucao", 1, v.ValorDeducoes);
  texto("#1", "tributadonomunicipio", 1, 5, 1,
        n.TipoTributacaoRPS == TTipoTributacaoRPS::ttTribnoMun ? "true" : "false");
  // WSEntradaNfd.xsd requires the RPS's three fields; a numbered note has them empty. The
  // schema has no month of the taxable event (fatorgerador).
  if (numerada) {
    for (const char* tag : {"numerort", "codigoseriert", "dataemissaort"}) texto("#2", tag, 1, 2, 1, "");
  } else {
    texto("#2", "numerort", 1, 2, 1, n.IdentificacaoRps.Numero);
    texto("#2", "codigoseriert", 1, 2, 1, n.IdentificacaoRps.Serie);
    raiz->AppendChild(AddNode(tcDatVcto, "#2", "dataemissaort", 1, 21, 1, Variant::FromDateTime(n.DataEmissaoRps)));
  }

  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_SmarAPD::GerarFaturas() {
  const TParcelasCollection& lista = NFSe->CondicaoPagamento.Parcelas;
  if (lista.Count() == 0) return nullptr;
  TNoXml no = CreateElement("tbfatura");
  for (int i = 0; i < lista.Count(); ++i) {
    const TParcelasCollectionItem& p = *lista.Items(i);
    TNoXml fatura = CreateElement("fatura");
    fatura->AppendChild(AddNode(tcStr, "#55", "numfatura", 1, 12, 1, p.Parcela));
    fatura->AppendChild(AddNode(tcDatVcto, "#56", "vencimentofatura", 1, 12, 1, Variant::FromDateTime(p.DataVencimento)));
    fatura->AppendChild(AddNode(tcDe2, "#57", "valorfatura", 1, 12, 1, p.Valor));
    no->AppendChild(std::move(fatura));
  }
  AlertarOcorrencias(lista.Count(), kMaximoOcorrenciasSmarAPD, "#54", "fatura");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_SmarAPD::GerarServicos() {
  const TItemServicoCollection& lista = NFSe->Servico.ItemServico;
  TNoXml no = CreateElement("tbservico");
  const std::string retido = ImpostoRetidoSmarAPD(*NFSe);
  for (int i = 0; i < lista.Count(); ++i) {
    const TItemServicoCollectionItem& s = *lista.Items(i);
    TNoXml servico = CreateElement("servico");
    // WSEntradaNfd.xsd has the item's unit first.
    servico->AppendChild(AddNode(tcStr, "#55", "unidade", 1, 5, 1, s.Unidade));
    servico->AppendChild(AddNode(tcDe2, "#55", "quantidade", 1, 15, 1, s.Quantidade));
    servico->AppendChild(AddNode(tcStr, "#56", "descricao", 1, 255, 1, ComQuebrasDeLinha(s.Descricao)));
    servico->AppendChild(AddNode(tcStr, "#57", "codatividade", 1, 20, 1, s.CodServ));
    servico->AppendChild(AddNode(tcDe4, "#57", "valorunitario", 1, 15, 1, s.ValorUnitario));
    servico->AppendChild(AddNode(tcDe2, "#57", "aliquota", 1, 15, 1, s.Aliquota));
    // WSEntradaNfd.xsd allows one character here, but names no code for "withheld" or "not
    // withheld": the words the service has always taken stay.
    servico->AppendChild(AddNode(tcStr, "#57", "impostoretido", 1, 5, 1, retido));
    no->AppendChild(std::move(servico));
  }
  AlertarOcorrencias(lista.Count(), kMaximoOcorrenciasSmarAPD, "#54", "servico");
  return no;
}

}  // namespace tarvo::nfse
