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

// "O" for a taker abroad, "F" for a person's document, "J" for anything else (no document too).
std::string TipoPessoaSmarAPD(const TDadosTomador& t) {
  if (Trim(t.Endereco.CodigoMunicipio) == "9999999") return "O";
  return OnlyNumbers(t.IdentificacaoTomador.CpfCnpj).size() == 11 ? "F" : "J";
}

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
  texto("#2", "tppessoa", 1, 1, 1, TipoPessoaSmarAPD(t));
  texto("#2", "nomefantasiatomador", 1, 120, 1, t.NomeFantasia);
  texto("#2", "enderecotomador", 1, 50, 1, t.Endereco.Endereco);
  texto("#2", "numeroendereco", 1, 50, 1, t.Endereco.Numero);
  texto("#2", "cidadetomador", 1, 50, 1, t.Endereco.xMunicipio);
  texto("#2", "estadotomador", 1, 50, 1, t.Endereco.UF);
  texto("#2", "paistomador", 1, 50, 1, t.Endereco.xPais);
  texto("#2", "fonetomador", 1, 50, 1, t.Contato.Telefone);
  texto("#2", "faxtomador", 1, 60, 0, "");
  texto("#2", "ceptomador", 1, 8, 1, OnlyNumbers(t.Endereco.CEP));
  texto("#2", "bairrotomador", 1, 50, 1, t.Endereco.Bairro);
  texto("#2", "emailtomador", 1, 50, 1, t.Contato.Email);
  texto("#2", "cpfcnpjtomador", 1, 14, 1, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj));
  texto("#2", "inscricaoestadualtomador", 1, 14, 1, OnlyNumbers(t.IdentificacaoTomador.InscricaoEstadual));
  texto("#2", "inscricaomunicipaltomador", 1, 14, 0, OnlyNumbers(t.IdentificacaoTomador.InscricaoMunicipal));
  texto("#2", "observacao", 1, 50, 1, n.OutrasInformacoes);
  raiz->AppendChild(GerarFaturas());
  raiz->AppendChild(GerarServicos());
  texto("#2", "razaotransportadora", 1, 255, 0, n.Transportadora.xNomeTrans);
  texto("#2", "cpfcnpjtransportadora", 1, 20, 0, OnlyNumbers(n.Transportadora.xCpfCnpjTrans));
  texto("#2", "enderecotransportadora", 1, 255, 0, n.Transportadora.xEndTrans);
  texto("#2", "tipofrete", 1, 1, 1, "2");
  texto("#2", "quantidade", 1, 1, 0, "");
  texto("#2", "especie", 1, 1, 0, "");
  texto("#2", "pesoliquido", 1, 1, 1, "0");
  texto("#2", "pesobruto", 1, 1, 1, "0");
  valor("pis", 1, v.ValorPis);
  valor("cofins", 1, v.ValorCofins);
  valor("csll", 1, v.ValorCsll);
  valor("irrf", 1, v.ValorIr);
  valor("inss", 1, v.ValorInss);
  texto("#2", "descdeducoesconstrucao", 1, 500, 0, v.JustificativaDeducao);
  valor("totaldeducoesconstrucao", 0, v.ValorDeducoes);
  texto("#1", "tributadonomunicipio", 1, 5, 1,
        n.TipoTributacaoRPS == TTipoTributacaoRPS::ttTribnoMun ? "true" : "false");
  if (!numerada) {
    texto("#2", "numerort", 1, 2, 1, n.IdentificacaoRps.Numero);
    texto("#2", "codigoseriert", 1, 2, 1, n.IdentificacaoRps.Serie);
    raiz->AppendChild(AddNode(tcDatVcto, "#2", "dataemissaort", 1, 21, 1, Variant::FromDateTime(n.DataEmissaoRps)));
  }
  // The month of the taxable event, as the system takes it: two digits of the month, four of
  // the year.
  if (n.Competencia != 0) texto("#2", "fatorgerador", 1, 21, 1, FormatDateTime("mmyyyy", n.Competencia));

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
    servico->AppendChild(AddNode(tcDe2, "#55", "quantidade", 1, 15, 1, s.Quantidade));
    servico->AppendChild(AddNode(tcStr, "#56", "descricao", 1, 255, 1, s.Descricao));
    servico->AppendChild(AddNode(tcStr, "#57", "codatividade", 1, 20, 1, s.CodServ));
    servico->AppendChild(AddNode(tcDe4, "#57", "valorunitario", 1, 15, 1, s.ValorUnitario));
    servico->AppendChild(AddNode(tcDe2, "#57", "aliquota", 1, 15, 1, s.Aliquota));
    servico->AppendChild(AddNode(tcStr, "#57", "impostoretido", 1, 5, 1, retido));
    no->AppendChild(std::move(servico));
  }
  AlertarOcorrencias(lista.Count(), kMaximoOcorrenciasSmarAPD, "#54", "servico");
  return no;
}

}  // namespace tarvo::nfse
