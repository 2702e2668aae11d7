// The loaders of the DANFSe data sets: one note into the ten data sets, with the city provider's
// descriptions of its codes.

#include <fstream>
#include <sstream>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"

namespace tarvo::printouts {

namespace {

// Appends one row and writes its fields.
class TLinhaDANFSe {
public:
  // The row is appended on construction because the setters name no row. Building this object
  // twice for one note would therefore give two rows.
  explicit TLinhaDANFSe(TConjuntoDados& c) : C(c) { C.Anexar(); }
  // Each setter returns the object itself, so a row can be written as one chain, even on a
  // temporary, which lives until the end of the statement. Writing a field again replaces its
  // value, which CarregaIdentificacao and CarregaServicos rely on.
  TLinhaDANFSe& T(const char* campo, const std::string& v) { C.Definir(campo, v); return *this; }
  // Amounts pass from double to Currency here, so the fields declared with the letter C receive
  // the type they hold.
  TLinhaDANFSe& M(const char* campo, double v) { C.Definir(campo, Currency::FromDouble(v)); return *this; }
  TLinhaDANFSe& I(const char* campo, std::int64_t v) { C.Definir(campo, v); return *this; }
  // Stores exactly as T does; the separate name marks raw bytes, such as an image, at the place of
  // the call.
  TLinhaDANFSe& X(const char* campo, const std::string& v) { C.Definir(campo, v); return *this; }

private:
  TConjuntoDados& C;
};

std::string Decimal(int v) { return std::to_string(v); }
std::string Taxa(double v) { return FormatarNumeroBR(v, "0.00"); }

// The bytes of the file the text names or, when there is no such file, of the text itself.
std::string BytesDaImagem(const std::string& logo) {
  // Binary mode keeps the image bytes unchanged on platforms that translate line ends. A logo
  // given as content rather than as a path simply fails to open and is returned as it came.
  std::ifstream f(logo, std::ios::binary);
  if (!f) return logo;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool NotaCancelada(const nfse::TNFSe& n, bool forcada) {
  // One sign is enough: the caller's flag, a cancellation date, or the status of either the NFS-e
  // or the RPS. CarregaParametros and CarregaNacional both ask here, so the municipal and the
  // national layout agree on what counts as cancelled.
  return forcada || n.NfseCancelamento.DataHora != 0 || n.SituacaoNfse == nfse::TStatusNFSe::snCancelado ||
         n.StatusRps == nfse::TStatusRPS::srCancelado;
}

// A party of the note as its data set shows it.
struct TParte {
  std::string RazaoSocial;
  std::string NomeFantasia;
  nfse::TIdentificacao Id;
  nfse::TEndereco Endereco;
  nfse::TContato Contato;
};

// The fields the provider's and the taker's data sets share; the document and the state
// registration are each set's own.
void EscreverParte(TLinhaDANFSe& l, const TParte& p) {
  // The field names must exist in both the "Prestador" and the "Tomador" definitions. A country
  // code of 0 is written as "0", not as a blank.
  l.T("RazaoSocial", p.RazaoSocial)
      .T("NomeFantasia", p.NomeFantasia)
      .T("InscricaoMunicipal", p.Id.InscricaoMunicipal)
      .T("Endereco", p.Endereco.Endereco)
      .T("Numero", p.Endereco.Numero)
      .T("Complemento", p.Endereco.Complemento)
      .T("Bairro", p.Endereco.Bairro)
      .T("CodigoMunicipio", p.Endereco.CodigoMunicipio)
      .T("UF", p.Endereco.UF)
      .T("CEP", MascararCEP(p.Endereco.CEP))
      .T("xMunicipio", p.Endereco.xMunicipio)
      .T("CodigoPais", Decimal(p.Endereco.CodigoPais))
      .T("Telefone", MascararFone(p.Contato.Telefone))
      .T("Email", p.Contato.Email);
}

}  // namespace

void TZUReNFSeXDANFSeFR::CarregaDados(const nfse::TNFSe& ANFSe) {
  // Every description comes from the city's provider: a missing one fails before any data set
  // is touched.
  ProvedorDaCidade();
  // The loaders dereference this pointer without a test, so they may run only between here and the
  // end of this call. It refers to the caller's note and owns nothing.
  FNFSe = &ANFSe;
  try {
    // Each loader empties the data sets it fills, so one note's rows never mix with those of the
    // note before. This first one also changes the template's "Memo12", which is why the template
    // must already be loaded.
    CarregaIdentificacao();
    CarregaPrestador();
    CarregaTomador();
    CarregaIntermediario();
    CarregaServicos();
    CarregaItensServico();
    CarregaParametros();
    CarregaTransportadora();
    CarregaCondicaoPagamento();
    CarregaCondicaoPagamentoParcelas();
    CarregaNacional();
  } catch (...) {
    // Cleared before rethrowing, so a failed load leaves no pointer to a note the caller may
    // destroy.
    FNFSe = nullptr;
    throw;
  }
  FNFSe = nullptr;
}

void TZUReNFSeXDANFSeFR::CarregaIdentificacao() {
  const nfse::TNFSe& n = *FNFSe;
  auto& c = Conjunto("Identificacao");
  c.Limpar();
  // Grouping is a display option applied to the RPS number, the replaced note and the NFS-e number
  // alike, so the three look the same on the page.
  auto agrupado = [this](const std::string& v) { return FormatarNumeroDocumentoNFSe ? NumeroDocumentoAgrupado(v) : v; };
  TLinhaDANFSe l(c);
  // The id joins number and series with nothing between them: number "12" and series "A" give
  // "12A". The period is blank when the note has none, a full date for proISSNet and month with
  // year for other providers.
  l.T("id", n.IdentificacaoRps.Numero + n.IdentificacaoRps.Serie)
      .T("Numero", agrupado(n.IdentificacaoRps.Numero))
      .T("Serie", n.IdentificacaoRps.Serie)
      .T("Competencia",
         n.Competencia == 0
             ? std::string()
             : FormatDateTime(Provedor == nfse::TnfseProvedor::proISSNet ? "dd/mm/yyyy" : "mm/yyyy", n.Competencia))
      .T("NFSeSubstituida", agrupado(n.NfseSubstituida))
      .T("NumeroNFSe", agrupado(n.Numero));
  // The time parts start at zero and stay so when there is no issue date. The time is printed only
  // when its hour is not zero: 14:05 gives date and time, 00:30 the date alone.
  int hora = 0, minuto = 0, segundo = 0, ms = 0;
  if (n.DataEmissao != 0) DecodeTime(n.DataEmissao, hora, minuto, segundo, ms);
  l.T("DataEmissao", hora != 0 ? FormatarDataHora(n.DataEmissao) : FormatarData(n.DataEmissao));
  // An RPS that has no NFS-e yet shows the date of the RPS under its own label.
  const bool semNFSe = Trim(n.Numero).empty();
  // Set for every note in both directions, because the changed text stays in the template while
  // more notes are appended. The flag avoids addressing an object the template does not have.
  if (FTemMemo12) FRelatorio->DefinirTexto("Memo12", semNFSe ? "Data do RPS" : FTextoMemo12);
  // Replaces the issue date written just above, to agree with the label.
  if (semNFSe) l.T("DataEmissao", FormatarData(n.DataEmissaoRps));
  l.T("CodigoVerificacao", n.CodigoVerificacao).T("LinkNFSe", n.Link);
}

void TZUReNFSeXDANFSeFR::CarregaPrestador() {
  const auto& p = FNFSe->Prestador;
  TParte parte{p.RazaoSocial, p.NomeFantasia, p.IdentificacaoPrestador, p.Endereco, p.Contato};
  // The issuer configured in the program stands for the note's provider, but for the country.
  const auto& emitente = Componente().Configuracoes().Geral().Emitente();
  const auto& dados = emitente.DadosEmitente;
  nfse::TIdentificacao id;
  nfse::TEndereco endereco;
  nfse::TContato contato;
  // The configured street alone decides. Once it is filled the whole party is replaced, so a blank
  // configured phone prints blank and does not fall back to the note's phone. With no street
  // configured, all the data stays the note's.
  if (!dados.Endereco.empty()) {
    id.CpfCnpj = emitente.CNPJ;
    id.InscricaoMunicipal = emitente.InscMun;
    id.InscricaoEstadual = dados.InscricaoEstadual;
    endereco.Endereco = dados.Endereco;
    endereco.Numero = dados.Numero;
    endereco.Complemento = dados.Complemento;
    endereco.Bairro = dados.Bairro;
    endereco.CodigoMunicipio = dados.CodigoMunicipio;
    endereco.UF = dados.UF;
    endereco.CEP = dados.CEP;
    endereco.xMunicipio = dados.Municipio;
    // The country code is the one value still taken from the note.
    endereco.CodigoPais = p.Endereco.CodigoPais;
    contato.Telefone = dados.Telefone;
    contato.Email = dados.Email;
    parte = TParte{emitente.RazSocial, dados.NomeFantasia, id, endereco, contato};
  }
  auto& c = Conjunto("Prestador");
  c.Limpar();
  TLinhaDANFSe l(c);
  EscreverParte(l, parte);
  // The state registration is masked by the state of the party finally chosen, so this must come
  // after the issuer's data has replaced the note's.
  l.T("Cnpj", MascararCPFouCNPJ(parte.Id.CpfCnpj))
      .T("InscricaoEstadual", MascararInscricaoEstadual(parte.Id.InscricaoEstadual, parte.Endereco.UF));
}

void TZUReNFSeXDANFSeFR::CarregaTomador() {
  const auto& t = FNFSe->Tomador;
  auto& c = Conjunto("Tomador");
  c.Limpar();
  TLinhaDANFSe l(c);
  // The taker's structure goes in with an empty trade name, so that field is written blank. Unlike
  // the provider's, its state registration is printed as received, without a mask.
  EscreverParte(l, {t.RazaoSocial, std::string(), t.IdentificacaoTomador, t.Endereco, t.Contato});
  l.T("CpfCnpj", MascararCPFouCNPJ(t.IdentificacaoTomador.CpfCnpj))
      .T("InscricaoEstadual", t.IdentificacaoTomador.InscricaoEstadual);
}

void TZUReNFSeXDANFSeFR::CarregaIntermediario() {
  auto& c = Conjunto("Intermediario");
  c.Limpar();
  TLinhaDANFSe(c).T("RazaoSocial", FNFSe->Intermediario.RazaoSocial);
}

void TZUReNFSeXDANFSeFR::CarregaServicos() {
  const nfse::TNFSe& n = *FNFSe;
  const auto& s = n.Servico;
  const auto& v = s.Valores;
  nfse::TZUReNFSeXProvider& prov = ProvedorDaCidade();
  auto& c = Conjunto("Servicos");
  c.Limpar();
  TLinhaDANFSe l(c);
  std::string item, xItem;
  // The first item of the list stands for the service. Count is tested before Items(0) is read,
  // since a note may have no items.
  if (s.ItemServico.Count() > 0) {
    item = s.ItemServico.Items(0)->ItemListaServico;
    xItem = s.ItemServico.Items(0)->xItemListaServico;
  }
  // Code and description are replaced together, so they always come from the same source. If the
  // first item has code "01.07" but no description, both values are taken from the service and the
  // item's code is dropped.
  if (xItem.empty()) {
    item = s.ItemListaServico;
    xItem = s.xItemListaServico;
  }
  // The provider's own line-break marker is turned into a carriage return for the page. With the
  // marker ";" the text "a;b" becomes "a" and "b" on two lines; an empty marker leaves the text as
  // it is.
  const std::string& quebra = prov.ConfigGeral().QuebradeLinha;
  // These are the note's own values. Some amounts are written again further down when the city
  // returned totals, so that part has to stay after this chain.
  l.T("ItemListaServico", item)
      .T("xItemListaServico", xItem)
      .T("CodigoCnae", s.CodigoCnae)
      .T("CodigoNbs", s.CodigoNBS)
      .T("CodigoTributacaoMunicipio", s.CodigoTributacaoMunicipio)
      .T("Discriminacao", quebra.empty() ? s.Discriminacao : StringReplace(s.Discriminacao, quebra, "\r", true, true))
      .T("CodigoPais", Decimal(s.CodigoPais))
      .T("NumeroProcesso", s.NumeroProcesso)
      .T("Descricao", s.Descricao)
      .T("ResponsavelRetencao", prov.ResponsavelRetencaoToStr(s.ResponsavelRetencao))
      .T("Tributacao", prov.TributacaoToStr(s.Tributacao))
      .M("ValorServicos", v.ValorServicos)
      .M("ValorDeducoes", v.ValorDeducoes)
      .M("ValorPis", v.ValorPis)
      .M("ValorCofins", v.ValorCofins)
      .M("ValorInss", v.ValorInss)
      .M("ValorIr", v.ValorIr)
      .M("ValorCsll", v.ValorCsll)
      .M("ValorIss", v.ValorIss)
      .M("OutrasRetencoes", v.OutrasRetencoes)
      .M("BaseCalculo", v.BaseCalculo)
      .M("Aliquota", v.Aliquota)
      .M("ValorLiquidoNfse", v.ValorLiquidoNfse)
      .M("ValorIssRetido", v.ValorIssRetido)
      .M("DescontoCondicionado", v.DescontoCondicionado)
      .M("DescontoIncondicionado", v.DescontoIncondicionado)
      .M("OutrosDescontos", v.OutrosDescontos)
      .M("ValorTotalNotaFiscal", v.ValorTotalNotaFiscal)
      .T("IssRetido", prov.SituacaoTributariaDescricao(v.IssRetido));
  // Only stRetencao selects the headings for withheld taxes; every other situation gets the
  // demonstrative ones. The two headings change together.
  const bool retido = v.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao;
  l.T("DescricaoTotalRetDemo", retido ? "TOTAL RETENÇÕES" : "TOTAL DEMONSTRATIVO")
      .T("DescriçãoTributosFederais", retido ? "RETENÇÕES DOS TRIBUTOS FEDERAIS" : "DEMONSTRATIVO DOS TRIBUTOS FEDERAIS")
      .M("ValorCargaTributaria", s.ValorCargaTributaria)
      .M("PercentualCargaTributaria", s.PercentualCargaTributaria)
      .T("FonteCargaTributaria", s.FonteCargaTributaria);
  // The totals the city returned prevail. The net value the city left out is worked out for
  // the page only: the note keeps what it holds.
  const auto& vn = n.ValoresNfse;
  // A positive ISS amount is the sign that the city returned totals. Without it the whole block is
  // skipped, even if the base or the net value is filled.
  if (vn.ValorIss > 0) {
    l.M("ValorServicos", v.ValorServicos).M("ValorIss", vn.ValorIss).M("BaseCalculo", vn.BaseCalculo);
    // A returned rate of zero counts as not given, and the note's rate written above stays.
    if (vn.Aliquota != 0) l.M("Aliquota", vn.Aliquota);
    double liquido = vn.ValorLiquidoNfse;
    // The net value has three sources in turn: the city's, the note's, the city's base. With a
    // base of 1000 and no net value from the city, a note stating 950 prints 950, and a note
    // stating 0 prints 1000.
    if (liquido == 0) {
      if (v.ValorLiquidoNfse == 0) liquido = vn.BaseCalculo;
      else if (v.ValorLiquidoNfse > 0) liquido = v.ValorLiquidoNfse;
    }
    l.M("ValorLiquidoNfse", liquido);
  }
}

void TZUReNFSeXDANFSeFR::CarregaItensServico() {
  const auto& itens = FNFSe->Servico.ItemServico;
  nfse::TZUReNFSeXProvider& prov = ProvedorDaCidade();
  auto& c = Conjunto("ItensServico");
  c.Limpar();
  // An empty list leaves the data set with no rows, and AntesDeImprimir reads that row count to
  // decide on "Memo13".
  for (int i = 0; i < itens.Count(); ++i) {
    const auto& it = *itens.Items(i);
    // Numbers are stored as finished text because these fields are declared as text. The quantity
    // shows up to ten decimals without padding zeros, while rates have two.
    TLinhaDANFSe(c)
        .T("DiscriminacaoServico", it.Descricao)
        .T("Quantidade", FormatarNumeroBR(it.Quantidade, "0.##########"))
        .T("ValorUnitario", FormatarDinheiro(it.ValorUnitario))
        .T("ValorTotal", FormatarDinheiro(it.ValorTotal))
        .T("Tributavel", prov.SimNaoDescricao(it.Tributavel))
        .T("Unidade", it.Unidade)
        .T("Aliquota", Taxa(it.Aliquota))
        .T("AliquotaISSST", Taxa(it.AliqISSST))
        .T("ValorISSST", Taxa(it.ValorISSST))
        .T("DescontoIncondicionado", Taxa(it.DescontoIncondicionado));
  }
}

void TZUReNFSeXDANFSeFR::CarregaParametros() {
  const nfse::TNFSe& n = *FNFSe;
  const auto& s = n.Servico;
  nfse::TZUReNFSeXProvider& prov = ProvedorDaCidade();
  auto& c = Conjunto("Parametros");
  c.Limpar();
  TLinhaDANFSe l(c);
  // The municipality code comes from the place where the tax is due, not from the party's address,
  // and prints "0" when the service has none.
  l.I("id_sis_legado", n.id_sis_legado)
      .T("OutrasInformacoes", n.OutrasInformacoes)
      .T("NaturezaOperacao", prov.NaturezaOperacaoDescricao(n.NaturezaOperacao))
      .T("RegimeEspecialTributacao", prov.RegimeEspecialTributacaoDescricao(n.RegimeEspecialTributacao))
      .T("OptanteSimplesNacional", prov.SimNaoDescricao(n.OptanteSimplesNacional))
      .T("IncentivadorCultural", prov.SimNaoDescricao(n.IncentivadorCultural))
      .T("CodigoMunicipio", Decimal(s.MunicipioIncidencia))
      .T("ExigibilidadeISS", prov.ExigibilidadeISSDescricao(s.ExigibilidadeISS))
      .T("MunicipioIncidencia", s.xMunicipioIncidencia)
      .T("TipoRecolhimento", n.TipoRecolhimento)
      .T("MunicipioPrestacao", s.MunicipioPrestacaoServico)
      .T("CodigoObra", n.ConstrucaoCivil.CodigoObra)
      .T("Art", n.ConstrucaoCivil.Art)
      .T("InformacoesComplementares", n.InformacoesComplementares)
      .M("ValorCredito", n.ValorCredito);
  // One value serves both logos: "0" when ExpandeLogoMarca() is true, "1" when it is false.
  const char* expandido = ExpandeLogoMarca() ? "0" : "1";
  l.T("LogoPrefExpandido", expandido).T("Nome_Prefeitura", Prefeitura);
  // Without a logo neither field is written. Otherwise the text field gets the configured value
  // and the other field the image bytes, read from the file when that value names one.
  if (!Logo().empty()) l.T("imgPrefeitura", Logo()).X("LogoPrefCarregado", BytesDaImagem(Logo()));
  l.T("LogoExpandido", expandido);
  if (!Prestador().Logo.empty()) l.T("Imagem", Prestador().Logo).X("LogoCarregado", BytesDaImagem(Prestador().Logo));
  // A blank system name falls back to the one of the TZUReDFeReport base, called by its qualified
  // name.
  l.T("Sistema", Sistema().empty() ? TZUReDFeReport().Sistema() : Sistema())
      .T("Usuario", Usuario())
      .T("Site", Site());
  std::string mensagem = NotaCancelada(n, Cancelada) ? "NFSe CANCELADA" : "";
  // Code 2 is the test environment, as the added message says. A cancelled note then shows both
  // messages on separate lines; for one not cancelled the text starts with the line break, leaving
  // the first line empty.
  if (Componente().Configuracoes().WebServices().AmbienteCodigo() == 2)
    mensagem = Trim(mensagem) + "\r\nAMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
  l.T("Mensagem0", mensagem);
}

void TZUReNFSeXDANFSeFR::CarregaTransportadora() {
  const auto& t = FNFSe->Transportadora;
  auto& c = Conjunto("Transportadora");
  c.Limpar();
  // The field names must match the definition letter for letter, including "InscicaoEstadual". The
  // municipality, the country and the freight type go in as integers because their fields are
  // declared so.
  TLinhaDANFSe(c)
      .T("Cnpj", t.xCpfCnpjTrans)
      .T("RazaoSocial", t.xNomeTrans)
      .T("InscicaoEstadual", t.xInscEstTrans)
      .T("Placa", t.xPlacaTrans)
      .T("Endereco", t.xEndTrans)
      .I("CodigoMunicipio", t.cMunTrans)
      .T("NomeMunicipio", t.xMunTrans)
      .T("Sigla", t.xUFTrans)
      .T("NomePais", t.xPaisTrans)
      .I("BacenPais", t.cPaisTrans)
      .I("TipoFrete", static_cast<int>(t.vTipoFreteTrans));
}

void TZUReNFSeXDANFSeFR::CarregaCondicaoPagamento() {
  const auto& cp = FNFSe->CondicaoPagamento;
  auto& c = Conjunto("CondicaoPagamento");
  c.Limpar();
  // One row is written even when the note has no payment terms, unlike the instalments, which get
  // a row each.
  TLinhaDANFSe(c).T("Condicao", ProvedorDaCidade().CondicaoPagToStr(cp.Condicao)).T("Parcela", Decimal(cp.QtdParcela));
}

void TZUReNFSeXDANFSeFR::CarregaCondicaoPagamentoParcelas() {
  const auto& parcelas = FNFSe->CondicaoPagamento.Parcelas;
  nfse::TZUReNFSeXProvider& prov = ProvedorDaCidade();
  auto& c = Conjunto("CondicaoPagamentoParcelas");
  c.Limpar();
  // One row per instalment, in the note's order; a note without instalments leaves the set empty.
  // Here the amount is stored as a currency value rather than as formatted text.
  for (int i = 0; i < parcelas.Count(); ++i) {
    const auto& p = *parcelas.Items(i);
    TLinhaDANFSe(c)
        .T("Condicao", prov.CondicaoPagToStr(p.Condicao))
        .T("Parcela", p.Parcela)
        .T("DataVencimento", FormatarData(p.DataVencimento))
        .M("Valor", p.Valor);
  }
}

// ---------------------------------------------------------------------------------------------
// The national DANFSe v2.0.

namespace {

// The pattern groups thousands and keeps two decimals. A zero is printed as a zero here;
// ValorOuTraco is the variant that replaces it.
std::string Valor(double v) { return FormatarNumeroBR(v, "#,0.00"); }
// The number is not scaled: 5 stands for five percent, so a fraction such as 0.05 would print as
// five hundredths of a percent.
std::string Percentual(double v) { return FormatarNumeroBR(v, "0.00") + "%"; }
// A value the note does not carry is shown as a dash, never as a zero it did not state.
std::string ValorOuTraco(double v) { return v == 0 ? std::string("-") : Valor(v); }

// The separator appears only between two filled parts: "01.07" and "Suporte" give "01.07 -
// Suporte", one part alone is returned as it is, and two empty parts give an empty text.
std::string Codigo(const std::string& codigo, const std::string& descricao) {
  if (codigo.empty()) return descricao;
  return descricao.empty() ? codigo : codigo + " - " + descricao;
}

std::string TextoSimples(nfse::TOptanteSN o) {
  using O = nfse::TOptanteSN;
  // There is no default, so a value outside the four cases leaves the switch and prints as blank.
  switch (o) {
    case O::osnNaoOptante: return "Não Optante";
    case O::osnOptanteMEI: return "Optante - Microempreendedor Individual (MEI)";
    case O::osnOptanteMEEPP: return "Optante - Microempresa ou Empresa de Pequeno Porte (ME/EPP)";
    case O::osnOptantePendente: return "Optante - Opção pendente";
  }
  return {};
}

std::string TextoRegimeApuracaoSN(nfse::TOptanteSN o, nfse::TRegimeApuracaoSN r) {
  // The assessment regime is shown for osnOptanteMEEPP and osnOptantePendente only; for other
  // options a dash is returned whatever the regime holds.
  if (o != nfse::TOptanteSN::osnOptanteMEEPP && o != nfse::TOptanteSN::osnOptantePendente) return "-";
  using R = nfse::TRegimeApuracaoSN;
  switch (r) {
    case R::raFederaisMunicipalpeloSN: return "Regime de apuração dos tributos federais e municipal pelo Simples Nacional";
    case R::raFederaisSN: return "Regime de apuração dos tributos federais pelo SN e o ISSQN pela NFS-e conforme respectiva legislação municipal do tributo";
    // Takes every regime other than the two above, so a value added to the enumeration would print
    // this sentence until it gets its own case.
    default: return "Regime de apuração dos tributos federais e municipal pela NFS-e conforme respectivas legilações federal e municipal de cada tributo";
  }
}

std::string TextoRegimeIbsCbsSN(int r) {
  // The regime arrives as a plain number; anything but 1, 2 or 3, including the 0 of an unset
  // field, prints a dash.
  switch (r) {
    case 1: return "IBS e CBS apurados pelo Simples Nacional";
    case 2: return "CBS apurada pelo Simples Nacional e IBS pelo regime regular";
    case 3: return "IBS e CBS apurados pelo regime regular";
    default: return "-";
  }
}

std::string TextoTribISSQN(nfse::TtribISSQN t) {
  using T = nfse::TtribISSQN;
  // As in TextoSimples, a value without a case gives a blank text.
  switch (t) {
    case T::tiOperacaoTributavel: return "Operação Tributável";
    case T::tiImunidade: return "Imunidade";
    case T::tiExportacao: return "Exportação de Serviço";
    case T::tiNaoIncidencia: return "Não Incidência";
  }
  return {};
}

}  // namespace

void TZUReNFSeXDANFSeFR::CarregaNacional() {
  const nfse::TNFSe& n = *FNFSe;
  const nfse::TinfNFSe& inf = n.infNFSe;
  const auto& v = n.Servico.Valores;
  const nfse::TIBSCBSNfse& ibs = inf.IBSCBS;
  // All five are emptied before any is filled, because a note fills just one set of each pair: the
  // party itself or the sentence in its place. A row left from the previous note would print both.
  for (const char* nome : {"NFSeNacional", "Destinatario", "SemDestinatario", "IntermediarioNacional", "SemIntermediario"})
    Conjunto(nome).Limpar();

  // The row of the DPS's own date and environment: the totals rule and the Simples fields of
  // release 4 are the row's, never today's.
  const std::string tpAmbLido = n.DPSLida.Texto("tpAmb");
  // The environment stated in the DPS wins, and the configuration is asked only when the DPS
  // states none. An old test note thus stays a test note after the program is switched to
  // production.
  const bool homologacao = tpAmbLido.empty() ? Componente().Configuracoes().WebServices().AmbienteCodigo() == 2
                                             : tpAmbLido == "2";
  const TLinhaCalendario* linha = Componente().Calendario().Procurar(
      documento::NFSeNacional, homologacao ? TZUReTipoAmbiente::taHomologacao : TZUReTipoAmbiente::taProducao,
      n.DataEmissao);
  // Procurar can return null when no row fits. The rules then take their default values, so the
  // code below can read them without testing the pointer.
  const TRegrasLeiaute regras = linha ? linha->Regras : TRegrasLeiaute{};

  // Only the digits of the identifier form the key. An identifier without digits is replaced by
  // the verification code, which can have another length and so matters for the QR code below.
  const std::string chave = OnlyNumbers(inf.ID).empty() ? n.CodigoVerificacao : OnlyNumbers(inf.ID);
  std::string situacao = "NFS-e Gerada";
  std::string marca;
  // Cancellation is tested before substitution, so a note that is both appears as cancelled.
  // Situation and mark are set together; a plain note has an empty mark.
  if (NotaCancelada(n, Cancelada)) {
    situacao = "NFS-e Cancelada";
    marca = "CANCELADA";
  } else if (n.SituacaoNfse == nfse::TStatusNFSe::snSubstituido || !n.NfseSubstituidora.empty()) {
    situacao = "NFS-e Substituída";
    marca = "SUBSTITUÍDA";
  }
  // Zero means no municipality, and the empty text lets Codigo print the name without a leading "0
  // - ".
  const std::string cMunIncid = n.Servico.MunicipioIncidencia == 0 ? std::string() : std::to_string(n.Servico.MunicipioIncidencia);

  // IBS/CBS: assessed amounts per sphere, from the NFS-e's totals.
  const auto& tot = ibs.totCIBS;
  const double vIBSUF = tot.gIBS.gIBSUFTot.vIBSUF, vIBSMun = tot.gIBS.gIBSMunTot.vIBSMun, vCBS = tot.gCBS.vCBS;
  // The stated IBS total is preferred; when it is zero, the state and municipal parts are added,
  // for example 9 and 1 give 10.
  const double vIBSTot = tot.gIBS.vIBSTot != 0 ? tot.gIBS.vIBSTot : vIBSUF + vIBSMun;
  // The net value of the NFS-e prevails, and the one in the service values is used when it is
  // zero.
  const double liquido = inf.valores.ValorLiquidoNfse != 0 ? inf.valores.ValorLiquidoNfse : v.ValorLiquidoNfse;
  // "Valor líquido + IBS/CBS" is the total of the note once IBS and CBS are charged (vTotNF =
  // vLiq + vCBS + vIBSTot by the row of its date); before that it is left blank.
  std::string liquidoIbsCbs;
  // A total stated by the note is used first. Otherwise it is worked out: a net value of 950 with
  // CBS 9 and IBS 1 gives 960.
  if (regras.TotaisIncluemIbsCbs) liquidoIbsCbs = Valor(tot.vTotNF != 0 ? tot.vTotNF : liquido + vCBS + vIBSTot);
  const auto& g = n.IBSCBS.valores.trib.gIBSCBS;
  // A code missing from the enumeration is still shown, through the text kept beside it.
  const std::string cst = g.CST != TCSTIBSCBS::cstNenhum ? CSTIBSCBSToStr(g.CST) : g.CSTTexto;
  // One sign of IBS/CBS is enough: a CST, a base or an assessed amount. It lets a rate of zero
  // print as a percentage on a taxed note, while a note without these taxes gets dashes.
  const bool temIbsCbs = !cst.empty() || ibs.valores.vBC != 0 || vIBSTot != 0 || vCBS != 0;

  const auto& tt = v.totTrib;
  std::string aproximados;
  // Amounts come before percentages, and one filled sphere selects the whole sentence, so the
  // other two print as zero. With neither amounts nor percentages the text stays empty.
  if (tt.vTotTribFed != 0 || tt.vTotTribEst != 0 || tt.vTotTribMun != 0)
    aproximados = "Tributos aproximados (Lei 12.741/2012): Federais R$ " + Valor(tt.vTotTribFed) + " | Estaduais R$ " +
                  Valor(tt.vTotTribEst) + " | Municipais R$ " + Valor(tt.vTotTribMun);
  else if (tt.pTotTribFed != 0 || tt.pTotTribEst != 0 || tt.pTotTribMun != 0)
    aproximados = "Tributos aproximados (Lei 12.741/2012): Federais " + Percentual(tt.pTotTribFed) + " | Estaduais " +
                  Percentual(tt.pTotTribEst) + " | Municipais " + Percentual(tt.pTotTribMun);

  const std::string xLocEmi = !inf.xLocEmi.empty() ? inf.xLocEmi : n.Prestador.Endereco.xMunicipio;
  // Despite its name, this is taken from the rule of the calendar row and not from a date
  // comparison. Without a row it is true, so PIS and COFINS are still shown.
  const bool ateDezembro2026 = linha ? !regras.TotaisIncluemIbsCbs : true;
  const auto& f = v.tribFed;
  TLinhaDANFSe l(Conjunto("NFSeNacional"));
  // The QR code needs a key of exactly 50 characters. With any other length the field is empty,
  // and AntesDeImprimir falls back to the note's own link. If the provider has no line-break
  // marker, the description is searched for a control character in place of an empty text. The
  // fields tied to release 4 depend on the rules found above, not on whether the note carries
  // them.
  l.T("Chave", chave)
      .T("QRCode", chave.size() == 50 ? "https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=" + chave : std::string())
      .T("LocalEmissao", xLocEmi + (n.Prestador.Endereco.UF.empty() ? "" : " - " + n.Prestador.Endereco.UF))
      .T("AmbienteGerador", inf.ambGer == nfse::TambGer::agSistemaNacional ? "Sistema Nacional NFS-e" : "Prefeitura")
      .T("TipoAmbiente", homologacao ? "Homologação" : "Produção")
      .T("Situacao", situacao)
      .T("Finalidade", "NFS-e regular")
      .T("NumeroNFSe", n.Numero)
      .T("Competencia", FormatarData(n.Competencia))
      .T("DataHoraNFSe", inf.dhProc != 0 ? FormatarDataHora(inf.dhProc) : std::string())
      .T("NumeroDPS", n.IdentificacaoRps.Numero)
      .T("SerieDPS", n.IdentificacaoRps.Serie)
      .T("DataHoraDPS", n.DataEmissao != 0 ? FormatarDataHora(n.DataEmissao) : std::string())
      .T("SimplesNacional", TextoSimples(n.OptanteSN))
      .T("RegimeApuracaoSN", TextoRegimeApuracaoSN(n.OptanteSN, n.RegimeApuracaoSN))
      .T("RegimeApuracaoIBSCBSSN", regras.ReleaseDPS >= 4 ? TextoRegimeIbsCbsSN(n.RegimeApuracaoIBSCBSSN) : std::string())
      .T("RegimeEspecial", ProvedorDaCidade().RegimeEspecialTributacaoDescricao(n.RegimeEspecialTributacao))
      .T("CodigoTribNacional", Codigo(n.Servico.ItemListaServico, inf.xTribNac))
      .T("CodigoTribMunicipal", Codigo(n.Servico.CodigoTributacaoMunicipio, inf.xTribMun))
      .T("CodigoNBS", Codigo(n.Servico.CodigoNBS, inf.xNBS))
      .T("LocalPrestacao", inf.xLocPrestacao)
      .T("DescricaoServico", StringReplace(n.Servico.Discriminacao, ProvedorDaCidade().ConfigGeral().QuebradeLinha.empty()
                                                                          ? std::string("\x01")
                                                                          : ProvedorDaCidade().ConfigGeral().QuebradeLinha,
                                           "\r", true, true))
      .T("TributacaoISSQN", TextoTribISSQN(v.tribMun.tribISSQN))
      .T("MunicipioIncidencia", Codigo(cMunIncid, n.Servico.xMunicipioIncidencia))
      .T("RetencaoISSQN", v.tribMun.tpRetISSQN == nfse::TtpRetISSQN::trNaoRetido ? "Não Retido" : "Retido")
      .T("ValorServico", Valor(v.ValorServicos))
      .T("DescontoIncondicionado", ValorOuTraco(v.DescontoIncondicionado))
      .T("DescontoCondicionado", ValorOuTraco(v.DescontoCondicionado))
      .T("Deducoes", ValorOuTraco(v.ValorDeducoes))
      .T("BaseISSQN", ValorOuTraco(inf.valores.BaseCalculo))
      .T("AliquotaISSQN", inf.valores.Aliquota != 0 ? Percentual(inf.valores.Aliquota) : std::string("-"))
      .T("ValorISSQN", ValorOuTraco(inf.valores.ValorIss))
      .T("IRRF", ValorOuTraco(f.vRetIRRF))
      .T("CP", ValorOuTraco(f.vRetCP))
      .T("CSLL", ValorOuTraco(f.vRetCSLL))
      // PIS and COFINS end with 2026, replaced by the CBS.
      .T("PIS", ateDezembro2026 ? ValorOuTraco(f.vPis) : std::string("-"))
      .T("COFINS", ateDezembro2026 ? ValorOuTraco(f.vCofins) : std::string("-"))
      .T("RetencaoPisCofins", ateDezembro2026 && (f.vPis != 0 || f.vCofins != 0)
                                  ? (f.tpRetPisCofins == nfse::TtpRetPisCofins::trpcNaoRetido ? "Não Retido" : "Retido")
                                  : std::string("-"))
      .T("TotalRetencoes", ValorOuTraco(inf.valores.vTotalRet))
      .T("ValorLiquido", Valor(liquido))
      .T("ValorLiquidoIbsCbs", liquidoIbsCbs)
      .T("CST", temIbsCbs ? cst : std::string())
      .T("cClassTrib", g.cClassTrib)
      .T("cIndOp", n.IBSCBS.cIndOp)
      .T("LocalidadeIncidencia", Codigo(ibs.cLocalidadeIncid == 0 ? std::string() : std::to_string(ibs.cLocalidadeIncid),
                                        ibs.xLocalidadeIncid))
      .T("ReducaoBC", ValorOuTraco(ibs.valores.vCalcReeRepRes))
      .T("BaseIbsCbs", ValorOuTraco(ibs.valores.vBC))
      .T("AliquotaIBSUF", temIbsCbs ? Percentual(ibs.valores.uf.pIBSUF) : "-")
      .T("AliquotaIBSMun", temIbsCbs ? Percentual(ibs.valores.mun.pIBSMun) : "-")
      .T("AliquotaCBS", temIbsCbs ? Percentual(ibs.valores.fed.pCBS) : "-")
      .T("ReducaoIBSUF", temIbsCbs ? Percentual(ibs.valores.uf.pRedAliqUF) : "-")
      .T("ReducaoIBSMun", temIbsCbs ? Percentual(ibs.valores.mun.pRedAliqMun) : "-")
      .T("ReducaoCBS", temIbsCbs ? Percentual(ibs.valores.fed.pRedAliqCBS) : "-")
      .T("EfetivaIBSUF", temIbsCbs ? Percentual(ibs.valores.uf.pAliqEfetUF) : "-")
      .T("EfetivaIBSMun", temIbsCbs ? Percentual(ibs.valores.mun.pAliqEfetMun) : "-")
      .T("EfetivaCBS", temIbsCbs ? Percentual(ibs.valores.fed.pAliqEfetCBS) : "-")
      .T("ValorIBSUF", ValorOuTraco(vIBSUF))
      .T("ValorIBSMun", ValorOuTraco(vIBSMun))
      .T("ValorCBS", ValorOuTraco(vCBS))
      .T("TotalApurado", ValorOuTraco(vIBSTot + vCBS))
      .T("IBSSN", regras.ReleaseDPS >= 4 && tot.gTribSN.vIBSSN != 0
                      ? Percentual(tot.gTribSN.pIBSSN) + " - R$ " + Valor(tot.gTribSN.vIBSSN)
                      : std::string("-"))
      .T("CBSSN", regras.ReleaseDPS >= 4 && tot.gTribSN.vCBSSN != 0
                      ? Percentual(tot.gTribSN.pCBSSN) + " - R$ " + Valor(tot.gTribSN.vCBSSN)
                      : std::string("-"))
      .T("VersaoCalculadora", inf.verCalcIBSCBS.empty() ? std::string("-") : inf.verCalcIBSCBS)
      .T("TributosAproximados", aproximados)
      .T("Marca", marca)
      .T("SemValidade", homologacao ? "NFS-e SEM VALIDADE JURÍDICA" : std::string());

  // Recipient: the taker itself when indDest is 0 (NT 008 item 2.3.2).
  const nfse::TDadosdaPessoa& d = n.IBSCBS.dest;
  if (n.IBSCBS.indDest == nfse::TindDest::idTomadorAdquirenteIguais && !d.xNome.empty()) {
    // A domestic address is shown by its municipality code; a code of 0 means there is none, and
    // the foreign city name is used.
    const std::string municipio = d.ender.endNac.cMun != 0 ? std::to_string(d.ender.endNac.cMun) : d.ender.endExt.xCidade;
    TLinhaDANFSe(Conjunto("Destinatario"))
        .T("CpfCnpj", !d.CNPJCPF.empty() ? MascararCPFouCNPJ(d.CNPJCPF) : d.NIF)
        .T("Nome", d.xNome)
        .T("Endereco", Trim(d.ender.xLgr + (d.ender.nro.empty() ? "" : ", " + d.ender.nro) + " " + d.ender.xCpl +
                            (d.ender.xBairro.empty() ? "" : " - " + d.ender.xBairro)))
        .T("Municipio", municipio)
        .T("CEP", MascararCEP(d.ender.endNac.CEP))
        .T("Telefone", MascararFone(d.fone))
        .T("Email", d.email);
  } else {
    TLinhaDANFSe(Conjunto("SemDestinatario")).T("Texto", "O DESTINATÁRIO É O PRÓPRIO TOMADOR/ADQUIRENTE DA OPERAÇÃO");
  }
  // Intermediary: absent, a sentence stands for it (NT 008 item 2.3.1).
  const auto& i = n.Intermediario;
  // The name alone decides: an intermediary with a document but no name gets the sentence. The
  // state is joined to the city only when it is filled, as in "Campinas - SP".
  if (!i.RazaoSocial.empty()) {
    TLinhaDANFSe(Conjunto("IntermediarioNacional"))
        .T("CpfCnpj", MascararCPFouCNPJ(i.Identificacao.CpfCnpj))
        .T("Nome", i.RazaoSocial)
        .T("Municipio", Trim(i.Endereco.xMunicipio + (i.Endereco.UF.empty() ? "" : " - " + i.Endereco.UF)))
        .T("Telefone", MascararFone(i.Contato.Telefone))
        .T("Email", i.Contato.Email);
  } else {
    TLinhaDANFSe(Conjunto("SemIntermediario")).T("Texto", "INTERMEDIÁRIO DA OPERAÇÃO NÃO IDENTIFICADO NA NFS-e");
  }
}

}  // namespace tarvo::printouts
