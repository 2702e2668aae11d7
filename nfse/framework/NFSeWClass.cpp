/*
 * Supplies the steps NFS-e writers share: choosing the layout's formats, building Ids and taxpayer
 * elements, and folding service items into the note's totals. Configuracao has to run before
 * writing, because the formats it sets steer later steps such as ConsolidarServicos. State lives
 * in the writer's settings and in the note that NFSe points to; several helpers dereference that
 * pointer unchecked, so the note must be set first. For a note read from a document, the texts
 * held in NFSe->Lidos take precedence over freshly formatted values while they still match the
 * note.
 */
#include "nfse/framework/NFSeWClass.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "dfe/base/NomeDaClasse.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/NFSeIni.h"
#include "nfse/framework/TabelaCidadesNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

// Up to 15 significant digits, no trailing zeros, no group separators.
std::string NumeroGeral(double valor, char separador) {
  // The longest result at 15 digits, sign and exponent included, is about 22 characters, so 64
  // bytes cannot run out and the error code needs no check. to_chars ignores the locale, which is
  // why the decimal separator is swapped by hand: 1234.50 with ',' gives "1234,5". From 1e15
  // upwards the general format switches to an exponent.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
  std::string texto(buf, r.ptr);
  if (separador != '.')
    for (char& c : texto)
      if (c == '.') c = separador;
  return texto;
}

// The JSON number of the same value: whole amounts without decimals ("50", not "50.0"), the
// others at 15 significant digits, so that 0.1 + 0.2 is written 0.3.
nlohmann::ordered_json NumeroJson(double valor) {
  const double v = std::strtod(NumeroGeral(valor, '.').c_str(), nullptr);
  // The 1e15 bound keeps the cast within int64 and the integer exact. NaN and infinity fail the
  // first comparison and stay doubles, which the library writes as null.
  if (std::abs(v) < 1e15 && v == std::trunc(v)) return static_cast<std::int64_t>(v);
  return v;
}

// One item as a bracketed record; ConsolidarServicos joins the records without a separator and
// wraps them in braces. Numbers take the caller's separator, while the JSON form below keeps the
// point.
std::string ItemTabulado(const TItemServicoCollectionItem& i, char separador) {
  auto n = [separador](double v) { return NumeroGeral(v, separador); };
  return "[[Descricao=" + i.Descricao + "][ItemServico=" + i.ItemListaServico + "][Quantidade=" + n(i.Quantidade) +
         "][ValorUnitario=" + n(i.ValorUnitario) + "][ValorServico=" + n(i.ValorTotal) +
         "][ValorBaseCalculo=" + n(i.BaseCalculo) + "][Aliquota=" + n(i.Aliquota) +
         "][DescontoIncondicionado=" + n(i.DescontoIncondicionado) + "]]";
}

// The library escapes every text, so a description holding quotes or backslashes stays valid.
std::string ItemJson(const TItemServicoCollectionItem& i) {
  // ordered_json writes keys in the order they are assigned, so moving these lines changes the
  // text sent.
  nlohmann::ordered_json j;
  j["Descricao"] = i.Descricao;
  j["ItemServico"] = i.ItemListaServico;
  j["ValorUnitario"] = NumeroJson(i.ValorUnitario);
  j["Quantidade"] = NumeroJson(i.Quantidade);
  j["ValorServico"] = NumeroJson(i.ValorTotal);
  j["ValorBaseCalculo"] = NumeroJson(i.BaseCalculo);
  j["Aliquota"] = NumeroJson(i.Aliquota);
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Rates are compared exactly, with no tolerance, so 2 and 2.0001 count as different. The result
// decides whether ConsolidarServicos raises its rate alert and changes no value.
bool MesmasAliquotas(const TItemServicoCollectionItem& a, const TItemServicoCollectionItem& b) {
  return a.Aliquota == b.Aliquota && a.AliqRetPIS == b.AliqRetPIS && a.AliqRetCOFINS == b.AliqRetCOFINS &&
         a.AliqRetINSS == b.AliqRetINSS && a.AliqRetIRRF == b.AliqRetIRRF && a.AliqRetCSLL == b.AliqRetCSLL;
}

}  // namespace

TXmlWriterOptions::TXmlWriterOptions() = default;
TXmlWriterOptions::~TXmlWriterOptions() = default;

TNFSeWClass::TNFSeWClass(TZUReNFSeXProvider* AOwner) : FpAOwner(AOwner) {
  // Rejecting null here is what lets Provider() dereference the pointer without a check.
  if (!FpAOwner) throw EZUReNFSeException("Provedor não informado para o gerador de NFS-e");
}

TNFSeWClass::~TNFSeWClass() = default;

// Opcoes() downcasts the stored options with an unchecked static_cast, so an override must return
// TXmlWriterOptions or a class derived from it.
std::unique_ptr<TZUReXmlWriterOptions> TNFSeWClass::CreateOptions() const {
  return std::make_unique<TXmlWriterOptions>();
}

bool TNFSeWClass::GerarXml() {
  // typeid on a polymorphic object yields the dynamic type, so the message names the derived
  // writer that has no GerarXml of its own.
  throw EZUReNFSeException(NomeDaClasse(typeid(*this)) + ".GerarXml, não implementado");
}

std::string TNFSeWClass::ConteudoTxt() const {
  std::string texto;
  for (const std::string& linha : FConteudoTxt) texto += linha + "\r\n";
  return texto;
}

std::string TNFSeWClass::GerarIni() { return GerarIniNFSe(*NFSe); }

std::string TNFSeWClass::ObterNomeArquivo() const {
  // Without a note, or with an Id that has no digits, the name is just ".xml". Digits of the
  // series count too: "Rps_101" from number 10 and series 1 gives "101.xml".
  return OnlyNumbers(NFSe ? NFSe->InfID.ID : std::string()) + ".xml";
}

// Every setting below is assigned unconditionally, so a value put in one of them before this call
// is lost. Callers and derived writers make their changes afterwards.
void TNFSeWClass::Configuracao() {
  FormatoEmissao = TZUReTipoCampo::tcDatHor;
  FormatoCompetencia = TZUReTipoCampo::tcDatHor;
  FormatoDiscriminacao = TFormatoDiscriminacao::fdNenhum;
  FormatoItemListaServico = TFormatoItemListaServico::filsComFormatacao;

  const TZUReNFSeXConfigParams& params = Provider().ConfigGeral().Params();
  // In this order: a later key wins.
  const std::pair<const char*, TFormatoItemListaServico> formatos[] = {
      {"NaoFormatarItemServico", TFormatoItemListaServico::filsSemFormatacao},
      {"NaoFormatarItemServicoSemZeroEsquerda", TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda},
      {"FormatarItemServicoSemZeroEsquerda", TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda},
      {"FormatarItemServicoNaoSeAplica", TFormatoItemListaServico::filsNaoSeAplica},
  };
  // A provider listing both "NaoFormatarItemServico" and "FormatarItemServicoNaoSeAplica" ends
  // with filsNaoSeAplica, and its codes pass through unchanged.
  for (const auto& [chave, formato] : formatos)
    if (params.TemParametro(chave)) FormatoItemListaServico = formato;

  FormatoAliq = params.TemParametro("Aliquota2Casas") ? TZUReTipoCampo::tcDe2 : TZUReTipoCampo::tcDe4;
  DivAliq100 = params.TemParametro("Dividir100");
  AliquotaEmPercentual = false;

  NrMinExigISS = 1;
  NrMaxExigISS = 1;
  NrOcorrItemListaServico = 1;
  GerarIDRps = false;
  GerarNSRps = true;
  NrOcorrtpOper = 0;
  NrOcorrindDest = 1;
  NrOcorrCST = 1;
  NrOcorrcCredPres = 0;
  NrOcorrCSTReg = 1;
  GerarDest = true;
  GerargReeRepRes = true;
  GerargDif = true;
}

void TNFSeWClass::DefinirIDRps() { NFSe->InfID.ID = IdRps("Rps_"); }

void TNFSeWClass::DefinirIDDeclaracao() { NFSe->InfID.ID = IdRps("Dec_"); }

std::string TNFSeWClass::IdRps(std::string_view Prefixo, TComposicaoIdRps Composicao) const {
  using enum TComposicaoIdRps;
  const TIdentificacaoRps& rps = NFSe->IdentificacaoRps;
  std::string id(Prefixo);
  // For number "10-2", series "A" and prefix "Rps_", cirDigitosSerie gives "Rps_102A",
  // cirNumeroSerie "Rps_10-2A" and cirDigitos "Rps_102".
  id += Composicao == cirNumeroSerie ? rps.Numero : OnlyNumbers(rps.Numero);
  if (Composicao != cirDigitos) id += rps.Serie;
  if (Composicao == cirDigitosSerieTipo) id += Provider().TipoRPSToStr(rps.Tipo);
  return id;
}

bool TNFSeWClass::ComoCpf(const std::string& Numero, const std::string& AGrupoLido) const {
  // The document's own element decides first, and the number is passed as the note stores it,
  // punctuation included. Length is the fallback for an issued note or a number that no longer
  // matches.
  if (!AGrupoLido.empty() && NFSe) {
    if (NFSe->Lidos.Texto(AGrupoLido + "/Cpf", Numero)) return true;
    if (NFSe->Lidos.Texto(AGrupoLido + "/Cnpj", Numero)) return false;
  }
  // Letters are kept, so an alphanumeric CNPJ still counts 14 characters and is not mistaken for a
  // CPF. An empty number answers false.
  const std::string numero = OnlyAlphaNum(Numero);
  return !numero.empty() && numero.size() <= 11;
}

TNFSeWClass::TNoXml TNFSeWClass::GerarCNPJ(const std::string& CNPJ, const std::string& AGrupoLido) {
  const std::string numero = OnlyAlphaNum(CNPJ);
  // ComoCpf answers false for an empty number, so here it falls through to an empty "Cnpj";
  // GerarCPFCNPJ puts an empty number in "Cpf" instead.
  if (ComoCpf(CNPJ, AGrupoLido)) return AddNode(TZUReTipoCampo::tcStr, "#34", "Cpf", 11, 11, 1, numero, "CPF");
  return AddNode(TZUReTipoCampo::tcStr, "#34", "Cnpj", 14, 14, 1, numero, "CNPJ(MF)");
}

TNFSeWClass::TNoXml TNFSeWClass::GerarCPFCNPJ(const std::string& CPFCNPJ, const std::string& AGrupoLido) {
  const std::string numero = OnlyAlphaNum(CPFCNPJ);
  TNoXml no = CreateElement("CpfCnpj");
  // The emptiness test comes first because ComoCpf also answers false for an empty number, which
  // would otherwise select "Cnpj".
  if (!numero.empty() && !ComoCpf(CPFCNPJ, AGrupoLido))
    no->AppendChild(AddNode(TZUReTipoCampo::tcStr, "#34", "Cnpj", 14, 14, 1, numero, "CNPJ(MF)"));
  else
    no->AppendChild(AddNode(TZUReTipoCampo::tcStr, "#34", "Cpf", 11, 11, 1, numero, "CPF"));
  return no;
}

std::string TNFSeWClass::FormatarItemServico(const std::string& Codigo, TFormatoItemListaServico Formato) {
  using F = TFormatoItemListaServico;
  if (Formato == F::filsNaoSeAplica) return Codigo;
  std::string pontuado = Codigo;
  // Up to five characters the code is rebuilt: "7.02" becomes 702, then "0702", then "07.02".
  // Longer codes keep their own punctuation and go straight to the switch.
  if (Codigo.size() <= 5) {
    // Item and subitem: the last two digits are the subitem, every digit before them the item.
    std::string numero = std::to_string(TryStrToInt64(OnlyNumbers(Codigo)).value_or(0));
    // Four digits at least guarantee two on either side of the point: "1" becomes "00.01", and an
    // empty code "00.00".
    if (numero.size() < 4) numero.insert(0, 4 - numero.size(), '0');
    pontuado = numero.substr(0, numero.size() - 2) + "." + numero.substr(numero.size() - 2);
  }
  // Removes a single leading zero, not all of them. From "07.02" the four formats give "07.02",
  // "0702", "7.02" and "702"; "00.01" becomes "0.01".
  auto semZero = [](std::string s) { return !s.empty() && s.front() == '0' ? s.substr(1) : s; };
  switch (Formato) {
    case F::filsSemFormatacao: return OnlyNumbers(pontuado);
    case F::filsComFormatacaoSemZeroEsquerda: return semZero(pontuado);
    case F::filsSemFormatacaoSemZeroEsquerda: return semZero(OnlyNumbers(pontuado));
    default: return pontuado;
  }
}

double TNFSeWClass::NormatizarAliquota(double Aliquota, bool Dividir, bool EmPercentual) {
  if (!Dividir) return Aliquota;
  // A fraction is first raised to a percentage so both forms share one division: 5 gives 0.05 and
  // 0.05 stays 0.05. A rate of 0.5 stays 0.5, but with EmPercentual it gives 0.005. Exactly 1
  // counts as a percentage and gives 0.01.
  return (Aliquota < 1 && !EmPercentual ? Aliquota * 100 : Aliquota) / 100;
}

std::string TNFSeWClass::ObterNomeMunicipioUF(int CodigoMunicipio, std::string& UF) const {
  return nfse::ObterNomeMunicipioUF(IniParams, CodigoMunicipio, UF);
}

TNFSeWClass::TNoXml TNFSeWClass::AddNodeLido(const std::string& Grupo, TZUReTipoCampo Tipo, const std::string& ID,
                                             const std::string& Tag, int Min, int Max, int Ocorrencia, double Valor,
                                             const std::string& Descricao, std::optional<double> Escrito) {
  // The match is made on Valor, the note's own value, not on Escrito. The text found goes out as
  // tcStr so it is not reformatted as a number, with occurrence 1, and Max is widened to its
  // length so that extra decimals in the source still fit.
  if (Ocorrencia >= 0)
    if (const std::optional<std::string> lido = NFSe->Lidos.Texto(Grupo + "/" + Tag, Valor))
      return AddNode(TZUReTipoCampo::tcStr, ID, Tag, Min, std::max(Max, static_cast<int>(lido->size())), 1, *lido,
                     Descricao);
  return AddNode(Tipo, ID, Tag, Min, Max, Ocorrencia, Escrito.value_or(Valor), Descricao);
}

TNFSeWClass::TNoXml TNFSeWClass::AddNodeLido(const std::string& Grupo, const std::string& ID, const std::string& Tag,
                                             int Min, int Max, int Ocorrencia, const std::string& Valor,
                                             const std::string& Escrito, const std::string& Descricao) {
  // Valor is the model's text and Escrito its layout form, so a changed format alone does not
  // discard the text read. Unlike the numeric overload, Max stays as the layout gives it.
  if (Ocorrencia >= 0)
    if (const std::optional<std::string> lido = NFSe->Lidos.Texto(Grupo + "/" + Tag, Valor))
      return AddNode(TZUReTipoCampo::tcStr, ID, Tag, Min, Max, 1, *lido, Descricao);
  return AddNode(TZUReTipoCampo::tcStr, ID, Tag, Min, Max, Ocorrencia, Escrito, Descricao);
}

TRegraTextosXmlLidos TNFSeWClass::RegraTextosLidos(bool Assinado) const {
  TRegraTextosXmlLidos regra;
  regra.Assinado = Assinado;
  regra.RetirarAcentos = Opcoes().RetirarAcentos;
  if (NFSe) regra.UF = NFSe->Prestador.Endereco.UF;
  // The lambda holds this writer's pointer, so the returned rule must not be used after the writer
  // is destroyed.
  regra.Tratar = [this](const std::string& texto) { return TratarConteudoXml(texto); };
  return regra;
}

void TNFSeWClass::RestaurarGrupoLido(TZUReXmlNode& Grupo) const {
  // An issued note has no group texts, so the group stays as the writer built it.
  if (!NFSe || NFSe->Lidos.Grupo().empty()) return;
  RestaurarTextosXmlLidos(Grupo, NFSe->Lidos.Grupo(), {}, RegraTextosLidos(NFSe->Lidos.Assinado()));
}

std::string TNFSeWClass::TextoDoGrupoLido(const std::string& Caminho, const std::string& Emitido) const {
  if (!NFSe) return Emitido;
  const auto lido = NFSe->Lidos.Grupo().find(Caminho);
  return lido == NFSe->Lidos.Grupo().end() ? Emitido : lido->second;
}

std::optional<std::string> TNFSeWClass::IdLido(const std::string& Elemento) const {
  return NFSe->Lidos.Id(Elemento, NFSe->IdentificacaoRps.Numero, NFSe->IdentificacaoRps.Serie);
}

void TNFSeWClass::Campo(TZUReXmlNode& Pai, TZUReTipoCampo Tipo, std::string_view Tag, int Min, int Max,
                        int Ocorrencia, const Variant& Valor, std::string_view Descricao, std::string_view ID) {
  Pai.AppendChild(AddNode(Tipo, ID, Tag, Min, Max, Ocorrencia, Valor, Descricao));
}

void TNFSeWClass::AlertarOcorrencias(int Quantidade, int Maximo, const std::string& ID, const std::string& Tag,
                                     const std::string& Descricao) {
  if (Quantidade > Maximo)
    wAlerta(ID, Tag, Descricao, "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(Maximo));
}

std::string TNFSeWClass::ComQuebrasDeLinha(const std::string& Texto) const {
  const std::string& deLinha = Opcoes().QuebraLinha;
  const std::string& cidade = Provider().ConfigGeral().QuebradeLinha;
  // The options' marker goes first, then CR LF is reduced to a single LF before the city's break
  // is put in; otherwise one CR LF would count as two breaks. With marker ";" and city break "|",
  // "a;b" and "a" CR LF "b" both become "a|b". When the city has no break, the marker is removed
  // and real line breaks stay.
  std::string s = deLinha.empty() ? Texto : StringReplace(Texto, deLinha, cidade);
  // A note read back holds CR LF where the city's text had its line break; written again, it
  // must carry the city's break, not the options' one.
  if (!cidade.empty()) s = StringReplace(StringReplace(StringReplace(s, "\r\n", "\n"), "\r", "\n"), "\n", cidade);
  return s;
}

void TNFSeWClass::ConsolidarServicos() {
  TDadosServico& servico = NFSe->Servico;
  const TItemServicoCollection& itens = servico.ItemServico;
  // Leaving here keeps a description and totals filled in directly on the note; past this point
  // they are overwritten.
  if (itens.Count() == 0) return;

  const TItemServicoCollectionItem& primeiro = *itens.Items(0);
  // Totals build up in a local and replace the note's values at the end, so a second run gives the
  // same sums instead of doubling them.
  TValores soma;
  std::string texto;
  bool codigosDiferentes = false;
  bool aliquotasDiferentes = false;
  for (int i = 0; i < itens.Count(); ++i) {
    const TItemServicoCollectionItem& item = *itens.Items(i);
    // Codes are compared as text before any formatting, so "7.02" and "07.02" count as different
    // and raise the alert.
    codigosDiferentes = codigosDiferentes || item.ItemListaServico != primeiro.ItemListaServico;
    aliquotasDiferentes = aliquotasDiferentes || !MesmasAliquotas(item, primeiro);

    soma.ValorDeducoes += item.ValorDeducoes;
    soma.ValorServicos += item.ValorTotal;
    soma.DescontoCondicionado += item.DescontoCondicionado;
    soma.DescontoIncondicionado += item.DescontoIncondicionado;
    soma.BaseCalculo += item.BaseCalculo;
    soma.ValorPis += item.ValorPIS;
    soma.ValorCofins += item.ValorCOFINS;
    soma.ValorInss += item.ValorINSS;
    soma.ValorIr += item.ValorIRRF;
    soma.ValorCsll += item.ValorCSLL;
    soma.ValorIss += item.ValorISS;
    soma.ValorIssRetido += item.ValorISSRetido;

    // The plain form puts the provider's break before every description, the first included: items
    // A and B with break "|" give "|A|B". The JSON form puts its comma between items.
    switch (FormatoDiscriminacao) {
      case TFormatoDiscriminacao::fdTabulado: texto += ItemTabulado(item, Opcoes().DecimalChar); break;
      case TFormatoDiscriminacao::fdJson: texto += (i > 0 ? "," : "") + ItemJson(item); break;
      default: texto += Provider().ConfigGeral().QuebradeLinha + item.Descricao; break;
    }
  }

  // The note carries one code and one set of rates: items that differ in them cannot be
  // told apart in the layout, and the issuer must know.
  servico.ItemListaServico = primeiro.ItemListaServico;
  if (codigosDiferentes)
    wAlerta("#29", "ItemListaServico", "Código do Item da Lista Prestação de Serviços",
            "Itens de serviço com códigos diferentes: usado o código do primeiro item");
  TValores& v = servico.Valores;
  // Only the rates come from the first item; amounts are summed over all. Two items with base 100
  // and ISS of 5 and 2 give Aliquota 5, BaseCalculo 200 and ValorIss 7, which is why differing
  // rates are reported.
  v.Aliquota = primeiro.Aliquota;
  v.AliquotaPis = primeiro.AliqRetPIS;
  v.AliquotaCofins = primeiro.AliqRetCOFINS;
  v.AliquotaInss = primeiro.AliqRetINSS;
  v.AliquotaIr = primeiro.AliqRetIRRF;
  v.AliquotaCsll = primeiro.AliqRetCSLL;
  if (aliquotasDiferentes)
    wAlerta("#25", "Aliquota", "Alíquota", "Itens de serviço com alíquotas diferentes: usadas as do primeiro item");

  // The records gathered in the loop become one value here: "{[[…]][[…]]}" for the tabulated form,
  // "[{…},{…}]" for JSON.
  if (FormatoDiscriminacao == TFormatoDiscriminacao::fdTabulado) servico.Discriminacao = "{" + texto + "}";
  else if (FormatoDiscriminacao == TFormatoDiscriminacao::fdJson) servico.Discriminacao = "[" + texto + "]";
  else servico.Discriminacao = texto;

  // Copied field by field because soma carries sums alone: assigning the whole structure would
  // wipe the rates set above and any other field of the note's values. A new summed field needs a
  // line in the loop and one here.
  v.ValorDeducoes = soma.ValorDeducoes;
  v.ValorServicos = soma.ValorServicos;
  v.DescontoCondicionado = soma.DescontoCondicionado;
  v.DescontoIncondicionado = soma.DescontoIncondicionado;
  v.BaseCalculo = soma.BaseCalculo;
  v.ValorPis = soma.ValorPis;
  v.ValorCofins = soma.ValorCofins;
  v.ValorInss = soma.ValorInss;
  v.ValorIr = soma.ValorIr;
  v.ValorCsll = soma.ValorCsll;
  v.ValorIss = soma.ValorIss;
  v.ValorIssRetido = soma.ValorIssRetido;
}

}  // namespace tarvo::nfse
