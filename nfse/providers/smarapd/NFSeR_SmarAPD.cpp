/*
 * Fills one TNFSe from either of two SmarAPD documents: the RPS the writer produces or the NFS-e
 * record the service returns. VerificarXmlNFSe tells them apart by the raw text, and LerXmlRps or
 * LerXmlNfse then copies the fields through shared helpers for decimals, dates and nested
 * elements. The record gives the provider only as printed letterhead lines, which the LerTimbre
 * methods cut into address, city and documents. LerXmlNfse also sums its items and derives the
 * note's totals from them, so those calculations must stay after the item loop.
 */
#include "nfse/providers/smarapd/NFSeR_SmarAPD.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// The layout's decimals come with a comma (as its writer puts them) or with a point (as the
// service's own records do).
double DecimalSmarAPD(const TZUReXmlNode* pai, const std::string& nome) {
  // The separator is chosen per value: "1234,56" and "1234.56" both give 1234.56. When the reader
  // yields no number the result is 0.
  const std::string t = ObterTextoFilho(pai, nome);
  const TSeparadorDecimal s = t.find(',') != std::string::npos ? TSeparadorDecimal::sdVirgula : TSeparadorDecimal::sdPonto;
  return LerDecimalLeiaute(t, nome, kCasasQuaisquer, false, s).value_or(0);
}

TDateTime DataSmarAPD(const TZUReXmlNode* pai, const std::string& nome) {
  // This is the field type TNFSeW_SmarAPD writes its dates with, so both sides agree on the form.
  return ObterDataHoraFilho(pai, nome, TZUReTipoCampo::tcDatVcto);
}

// The month of the taxable event as the writer puts it ("MMYYYY"): its first day. A date
// written day first, as older files carry it, is read as such.
TDateTime CompetenciaSmarAPD(const TZUReXmlNode* pai) {
  const std::string t = ObterTextoFilho(pai, "fatorgerador");
  // Documents from TNFSeW_SmarAPD have no such element and so give 0, meaning no month is known.
  if (t.empty()) return 0;
  if (t.find('/') != std::string::npos) return DataSmarAPD(pai, "fatorgerador");
  // "032024" gives month 3 and year 2024, hence 1 March 2024. A text of another length leaves both
  // at 0 and is rejected below.
  const int mes = t.size() == 6 ? StrToIntDef(t.substr(0, 2), 0) : 0;
  const int ano = t.size() == 6 ? StrToIntDef(t.substr(2), 0) : 0;
  // A present but unreadable month, such as "132024" or "2024-03", stops the reading with an
  // exception instead of passing as an empty date.
  if (mes < 1 || mes > 12 || ano < 1) throw EConvertError("Valor inválido para fatorgerador (mês e ano): " + t);
  return EncodeDate(ano, mes, 1);
}

// The child of each name in turn; null when one is missing.
const TZUReXmlNode* CaminhoSmarAPD(const TZUReXmlNode* no, std::initializer_list<const char*> nomes) {
  // The test comes before each step, so a null start or a gap midway ends the walk without a
  // dereference; the last lookup may itself give null.
  for (const char* nome : nomes) {
    if (!no) return nullptr;
    no = no->Childrens().FindAnyNs(nome);
  }
  return no;
}

}  // namespace

TNFSeR_SmarAPD::TNFSeR_SmarAPD(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_SmarAPD::~TNFSeR_SmarAPD() = default;

// A plain search of the text, done without parsing. The RPS root "nfd" does not contain the word,
// so it is not mistaken for a record.
bool TNFSeR_SmarAPD::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("nfdok") != std::string::npos;
}

// "Rua A, 120 - Centro" gives the street "Rua A", the number "120" and the district "Centro".
TNFSeR_SmarAPD::TEnderecoTimbre TNFSeR_SmarAPD::LerTimbreEndereco(const std::string& Linha) {
  TEnderecoTimbre r;
  const std::size_t virgula = Linha.find(',');
  const std::size_t traco = Linha.find('-');
  // Without a comma the number is taken from the start of the line and the street stays empty:
  // "120 - Centro" still gives "120" and "Centro".
  const std::size_t inicio = virgula == std::string::npos ? 0 : virgula + 1;
  if (virgula != std::string::npos) r.Endereco = Trim(Linha.substr(0, virgula));
  // The number is cut only when the dash lies at or after its start; otherwise traco - inicio
  // would wrap round, being unsigned.
  if (traco == std::string::npos)
    r.Numero = Trim(Linha.substr(inicio));
  else if (traco >= inicio)
    r.Numero = Trim(Linha.substr(inicio, traco - inicio));
  if (traco != std::string::npos) r.Bairro = Trim(Linha.substr(traco + 1));
  return r;
}

// What stands before the first dash is dropped: "Sala 2 - Campinas - SP" gives "Campinas" and
// "SP". A line without a dash is taken whole as the city, with an empty UF.
void TNFSeR_SmarAPD::LerTimbreCidade(const std::string& Linha, std::string& Cidade, std::string& UF) {
  const std::size_t traco = Linha.find('-');
  const std::string resto = Trim(traco == std::string::npos ? Linha : Linha.substr(traco + 1));
  const std::size_t segundo = resto.find('-');
  Cidade = Trim(resto.substr(0, segundo));
  UF = segundo == std::string::npos ? std::string() : Trim(resto.substr(segundo + 1));
}

void TNFSeR_SmarAPD::LerTimbreDocumentos(const std::string& Linha, std::string& InscricaoMunicipal,
                                         std::string& CpfCnpj) {
  static constexpr std::string_view kMarca = "CPF/CNPJ:";
  // Cleared before the marker is looked for, so the early return cannot leave values from an
  // earlier note in the caller's fields.
  InscricaoMunicipal.clear();
  CpfCnpj.clear();
  const std::size_t p = Linha.find(kMarca);
  // Without the marker the line names neither: nothing of it is taken for a document.
  if (p == std::string::npos) return;
  // The registration starts at the 22nd character (after "Inscrição Municipal: ") and ends one
  // character before the marker; characters, not bytes: the label has accented letters.
  auto inicioDoCaractere = [&](std::size_t i) {
    while (i > 0 && (static_cast<unsigned char>(Linha[i]) & 0xC0) == 0x80) --i;
    return i;
  };
  // Skips 21 characters but never passes the marker. In UTF-8 the label "Inscrição Municipal: "
  // takes 23 bytes, since "ç" and "ã" have two each, so inicio ends at 23.
  std::size_t inicio = 0;
  for (int caracteres = 0; inicio < p && caracteres < 21; ++caracteres) {
    // One step is a lead byte plus the continuation bytes (10xxxxxx) that follow it, so the cut
    // never falls inside an accented letter.
    ++inicio;
    while (inicio < p && (static_cast<unsigned char>(Linha[inicio]) & 0xC0) == 0x80) ++inicio;
  }
  // With "12345" and a blank after the label, the marker is at byte 29 and fim is 28, which leaves
  // the five bytes from 23 on. With nothing between label and marker, fim falls below inicio and
  // the registration stays empty.
  const std::size_t fim = p > 0 ? inicioDoCaractere(p - 1) : 0;
  if (fim > inicio) InscricaoMunicipal = Trim(Linha.substr(inicio, fim - inicio));
  CpfCnpj = Trim(Linha.substr(p + kMarca.size()));
}

bool TNFSeR_SmarAPD::LerXmlRps(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  // A numbered note's number; "0" is the RPS's "not yet numbered".
  const std::string numero = Trim(ObterTextoFilho(no, "numeronfd"));
  // For "0", an empty text or one that is no number, n.Numero is left as it was instead of being
  // overwritten.
  if (TryStrToInt64(numero).value_or(0) > 0) n.Numero = numero;
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "codseriedocumento");
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "numerort");
  n.DataEmissaoRps = DataSmarAPD(no, "dataemissaort");
  n.Competencia = CompetenciaSmarAPD(no);
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(no, "codnaturezaoperacao"));
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "inscricaomunicipalemissor");
  n.DataEmissao = DataSmarAPD(no, "dataemissao");
  const std::string noMunicipio = ObterTextoFilho(no, "tributadonomunicipio");
  // Only the exact words decide; with another text or no element the taxation keeps its previous
  // value.
  if (noMunicipio == "true") n.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribnoMun;
  else if (noMunicipio == "false") n.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribforaMun;

  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(no, "razaotomador");
  t.NomeFantasia = ObterTextoFilho(no, "nomefantasiatomador");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "cpfcnpjtomador");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(no, "inscricaoestadualtomador");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "inscricaomunicipaltomador");
  // The code is not read from the document but set from the kind of person. TNFSeW_SmarAPD writes
  // no "tppessoa", so its documents give "0".
  t.Endereco.CodigoMunicipio = ObterTextoFilho(no, "tppessoa") == "O" ? "9999999" : "0";
  t.Endereco.Endereco = ObterTextoFilho(no, "enderecotomador");
  t.Endereco.Numero = ObterTextoFilho(no, "numeroendereco");
  t.Endereco.xMunicipio = ObterTextoFilho(no, "cidadetomador");
  t.Endereco.UF = ObterTextoFilho(no, "estadotomador");
  t.Endereco.xPais = ObterTextoFilho(no, "paistomador");
  t.Endereco.CEP = ObterTextoFilho(no, "ceptomador");
  t.Endereco.Bairro = ObterTextoFilho(no, "bairrotomador");
  t.Contato.Telefone = ObterTextoFilho(no, "fonetomador");
  t.Contato.Email = ObterTextoFilho(no, "emailtomador");
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(no, "observacao"));

  // The instalments are replaced only when the group is present. The writer leaves "tbfatura" out
  // for a note without instalments, and the list then stays untouched.
  if (const TZUReXmlNode* faturas = no->Childrens().FindAnyNs("tbfatura")) {
    n.CondicaoPagamento.Parcelas.Clear();
    for (const TZUReXmlNode* f : faturas->Childrens().FindAllAnyNs("fatura")) {
      TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
      p.Parcela = ObterTextoFilho(f, "numfatura");
      p.DataVencimento = DataSmarAPD(f, "vencimentofatura");
      p.Valor = DecimalSmarAPD(f, "valorfatura");
    }
  }
  TValores& v = n.Servico.Valores;
  if (const TZUReXmlNode* servicos = no->Childrens().FindAnyNs("tbservico")) {
    n.Servico.ItemServico.Clear();
    for (const TZUReXmlNode* s : servicos->Childrens().FindAllAnyNs("servico")) {
      TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
      // The unit is assigned only when the element exists, so an item without one keeps the
      // default of a new item.
      if (s->Childrens().FindAnyNs("unidade")) i.Unidade = ObterTextoFilho(s, "unidade");
      i.Quantidade = DecimalSmarAPD(s, "quantidade");
      i.Descricao = ComQuebras(ObterTextoFilho(s, "descricao"));
      i.CodServ = ObterTextoFilho(s, "codatividade");
      i.ValorUnitario = DecimalSmarAPD(s, "valorunitario");
      i.Aliquota = DecimalSmarAPD(s, "aliquota");
      // The flag belongs to the whole note, so each item sets it again; the writer gives the same
      // word to all items. Its "i" is not "true" and therefore reads as stNormal.
      v.IssRetido = ObterTextoFilho(s, "impostoretido") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                                : TnfseSituacaoTributaria::stNormal;
      // The item's total is worked out, not read: 2 units at 150,50 give 301.
      i.ValorTotal = i.Quantidade * i.ValorUnitario;
    }
  }
  n.Transportadora.xNomeTrans = ObterTextoFilho(no, "razaotransportadora");
  n.Transportadora.xCpfCnpjTrans = ObterTextoFilho(no, "cpfcnpjtransportadora");
  n.Transportadora.xEndTrans = ObterTextoFilho(no, "enderecotransportadora");
  v.ValorPis = DecimalSmarAPD(no, "pis");
  v.ValorCofins = DecimalSmarAPD(no, "cofins");
  v.ValorCsll = DecimalSmarAPD(no, "csll");
  v.ValorIr = DecimalSmarAPD(no, "irrf");
  v.ValorInss = DecimalSmarAPD(no, "inss");
  v.JustificativaDeducao = ObterTextoFilho(no, "descdeducoesconstrucao");
  v.ValorDeducoes = DecimalSmarAPD(no, "totaldeducoesconstrucao");
  return true;
}

bool TNFSeR_SmarAPD::LerXmlNfse(const TZUReXmlNode* raiz) {
  TNFSe& n = *NFSe;
  // Set before the record is looked up, so a note that was cancelled in memory starts again as
  // normal.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  // The root may either contain "nfdok" or directly hold its "NewDataSet"; both paths end at the
  // same "NOTA_FISCAL".
  const TZUReXmlNode* nf = raiz->Childrens().FindAnyNs("nfdok") ? CaminhoSmarAPD(raiz, {"nfdok", "NewDataSet", "NOTA_FISCAL"})
                                                               : CaminhoSmarAPD(raiz, {"NewDataSet", "NOTA_FISCAL"});
  if (!nf) return true;

  n.Numero = ObterTextoFilho(nf, "NumeroNota");
  n.CodigoVerificacao = ObterTextoFilho(nf, "ChaveValidacao");
  n.DataEmissaoRps = DataOuDataHoraFilho(nf, "DataEmissao");
  // One date of the record serves for the note, its RPS, the month of the taxable event and the
  // receipt.
  n.DataEmissao = n.Competencia = n.dhRecebimento = n.DataEmissaoRps;
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(nf, "NaturezaOperacao"));
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(nf, "Observacao"));
  // This reading takes no value for these fields, so they are emptied to keep data already in the
  // TNFSe from passing as the record's.
  n.MotivoCancelamento.clear();
  n.Intermediario.Identificacao.CpfCnpj.clear();
  if (ObterTextoFilho(nf, "SituacaoNf") == "Cancelada") {
    n.SituacaoNfse = TStatusNFSe::snCancelado;
    // The issue date stands in for the cancellation's, so this must come after DataEmissao is set.
    n.NfseCancelamento.DataHora = n.DataEmissao;
  }
  n.IdentificacaoRps.Numero = ObterTextoFilho(nf, "NumeroRps");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.InfID.ID = OnlyNumbers(n.Numero);

  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = ObterTextoFilho(nf, "TimbreContribuinteLinha1");
  const TEnderecoTimbre e = LerTimbreEndereco(ObterTextoFilho(nf, "TimbreContribuinteLinha2"));
  p.Endereco.Endereco = e.Endereco;
  p.Endereco.Numero = e.Numero;
  p.Endereco.Bairro = e.Bairro;
  p.Endereco.Complemento.clear();
  // The city and UF are written straight into the provider's address, after the second line has
  // given its other parts.
  LerTimbreCidade(ObterTextoFilho(nf, "TimbreContribuinteLinha3"), p.Endereco.xMunicipio, p.Endereco.UF);
  p.Contato.Email.clear();
  p.Contato.Telefone = ObterTextoFilho(nf, "TelefoneTomador");
  LerTimbreDocumentos(ObterTextoFilho(nf, "TimbreContribuinteLinha4"), p.IdentificacaoPrestador.InscricaoMunicipal,
                      p.IdentificacaoPrestador.CpfCnpj);

  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(nf, "ClienteNomeRazaoSocial");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(nf, "ClienteInscricaoMunicipal");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(nf, "ClienteCNPJCPF");
  t.Endereco.Endereco = ObterTextoFilho(nf, "ClienteEndereco");
  t.Endereco.Numero = ObterTextoFilho(nf, "ClienteNumeroLogradouro");
  t.Endereco.Bairro = ObterTextoFilho(nf, "ClienteBairro");
  t.Endereco.xMunicipio = ObterTextoFilho(nf, "ClienteCidade");
  t.Endereco.UF = ObterTextoFilho(nf, "ClienteUF");
  t.Endereco.CEP = ObterTextoFilho(nf, "ClienteCEP");
  t.Endereco.TipoLogradouro.clear();
  t.Endereco.Complemento.clear();
  t.Endereco.TipoBairro.clear();
  t.Endereco.CodigoMunicipio = "0";
  t.Contato.Email = ObterTextoFilho(nf, "ClienteEmail");
  t.Contato.Telefone = ObterTextoFilho(nf, "ClienteFone");

  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  s.CodigoCnae = s.CodigoTributacaoMunicipio = ObterTextoFilho(nf, "CodigoAtividade");
  s.CodigoMunicipio.clear();
  // Rate and withholding are first taken from the note itself, which is what remains when there
  // are no "ITENS"; otherwise the loop below sets them again.
  v.Aliquota = DecimalSmarAPD(nf, "Aliquota");
  const bool retido = ObterTextoFilho(nf, "ImpostoRetido") == "true";
  v.IssRetido = retido ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  if (retido) v.ValorIssRetido = DecimalSmarAPD(nf, "ISSQNCliente");
  v.ValorPis = DecimalSmarAPD(nf, "Pis");
  v.ValorCofins = DecimalSmarAPD(nf, "Cofins");
  v.ValorInss = DecimalSmarAPD(nf, "Inss");
  v.ValorIr = DecimalSmarAPD(nf, "Irrf");
  v.ValorCsll = DecimalSmarAPD(nf, "Csll");
  // Only amounts are read for the federal taxes, so the rates are zeroed to keep old ones from
  // standing beside new amounts.
  v.AliquotaPis = v.AliquotaCofins = v.AliquotaInss = v.AliquotaIr = v.AliquotaCsll = 0;

  // The loop appends to the list and the text and adds to the sum, so all three must start empty
  // or a second reading would double them.
  s.ItemServico.Clear();
  s.Discriminacao.clear();
  v.ValorServicos = 0;
  for (const TZUReXmlNode* it : nf->Childrens().FindAllAnyNs("ITENS")) {
    TItemServicoCollectionItem& i = *s.ItemServico.New();
    i.Quantidade = DecimalSmarAPD(it, "Quantidade");
    i.ItemListaServico = ObterTextoFilho(it, "CodigoAtividade");
    i.xItemListaServico = ItemListaServicoDescricao(i.ItemListaServico);
    i.Descricao = ComQuebras(ObterTextoFilho(it, "Servico"));
    // The break goes only between texts: items "A" and "B" give "A", a line break and "B".
    if (!s.Discriminacao.empty()) s.Discriminacao += "\r\n";
    s.Discriminacao += i.Descricao;
    i.ValorUnitario = DecimalSmarAPD(it, "ValorUnitario");
    i.ValorTotal = DecimalSmarAPD(it, "ValorTotal");
    i.Aliquota = DecimalSmarAPD(it, "Aliquota");
    i.Tributavel = TnfseSimNao::snSim;
    if (ObterTextoFilho(it, "ImpostoRetido") == "true") {
      v.IssRetido = TnfseSituacaoTributaria::stRetencao;
      // The amount comes from the note, not from the item, so it is assigned and not summed;
      // several withheld items do not multiply it.
      v.ValorIssRetido = DecimalSmarAPD(nf, "ISSQNCliente");
    } else {
      v.IssRetido = TnfseSituacaoTributaria::stNormal;
    }
    // Each item replaces the note's rate, so ValorIss below uses the last item's.
    v.Aliquota = i.Aliquota;
    v.ValorServicos += i.ValorTotal;
  }

  // The rate is a percentage: services of 1000 at 5 give an ISS of 50.
  v.ValorIss = v.ValorServicos * v.Aliquota / 100;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Needs the federal sum from the line above. With services of 1000, a withheld ISS of 50,
  // federal withholdings of 61.50 and no deductions or discounts, the net value is 888.50.
  v.ValorLiquidoNfse = v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado +
                                          v.ValorIssRetido + v.RetencoesFederais);
  v.BaseCalculo = v.ValorLiquidoNfse;
  // Only the discounts lower this total, so in that same example it stays at 1000.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
