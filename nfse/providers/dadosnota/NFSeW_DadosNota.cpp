/*
 * Turns one note into the JSON text of four different services. GerarXml is the shared entry: it
 * empties the previous output, asks the concrete class for its text through GerarJson and keeps
 * that text as the only line of LinhasTxt. Each GerarJson reads the same TNFSe without changing it
 * and fills an ordered JSON object, so members are written in the order of the assignments and
 * moving a line changes the layout. Texts that must be integers pass through one of two helpers,
 * one giving 0 and one throwing EConvertError, and such an exception leaves GerarXml uncaught.
 */
#include "nfse/providers/dadosnota/NFSeW_DadosNota.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/dadosnota/IniDadosNota.h"
#include "nfse/providers/dadosnota/JsonDadosNota.h"

namespace tarvo::nfse {

namespace {

using JsonDadosNota = nlohmann::ordered_json;
using json_dadosnota::CaminhoItem;
using json_dadosnota::Lido;

// The integer a text stands for; 0 when it is no whole number.
long long InteiroOuZeroDadosNota(const std::string& ATexto) {
  // Inteiro's result decides, not v: on failure 0 is returned whatever v holds. "3550308" gives
  // 3550308, while "" and "12A" give 0.
  long long v = 0;
  return json_dadosnota::Inteiro(ATexto, v) ? v : 0;
}

// The integer of a field the service cannot go without the right value of: a text that is no
// whole number is refused, never sent as 0.
long long InteiroExigidoDadosNota(const std::string& ATexto, const std::string& ACampo) {
  long long v = 0;
  // Tested apart from the conversion so that an empty or blank text is reported as missing, and
  // not as an invalid value shown between empty quotes.
  if (Trim(ATexto).empty()) throw EConvertError(ACampo + " não informado(a): o serviço o(a) recebe como número.");
  // The refused text is quoted in the message: a series "A1" gives Série do RPS "A1" não é um
  // número inteiro.
  if (!json_dadosnota::Inteiro(ATexto, v))
    throw EConvertError(ACampo + " \"" + ATexto + "\" não é um número inteiro, como o serviço o(a) recebe.");
  return v;
}

// A CEP as the services' integer: its digits ("01310-100" is 1310100).
long long CepInteiroDadosNota(const std::string& ACep) { return InteiroOuZeroDadosNota(OnlyNumbers(ACep)); }

}  // namespace

TNFSeW_DadosNota::~TNFSeW_DadosNota() = default;

// The result is true or an exception: when a required integer is missing, GerarJson throws, the
// caller gets the EConvertError and LinhasTxt stays empty, because it was cleared before the
// writer ran.
bool TNFSeW_DadosNota::GerarXml() {
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  LinhasTxt().clear();
  // The whole document is one entry of the list, so nothing that joins the lines can put a break
  // inside the JSON.
  LinhasTxt().push_back(GerarJson());
  return true;
}

// -- Bauhaus -------------------------------------------------------------------------------------

TNFSeW_Bauhaus::TNFSeW_Bauhaus(TZUReNFSeXProvider* AOwner) : TNFSeW_DadosNota(AOwner) {}
TNFSeW_Bauhaus::~TNFSeW_Bauhaus() = default;

std::string TNFSeW_Bauhaus::GerarIni() { return GerarIniDadosNota(TFormaIniDadosNota::Bauhaus, *NFSe, Provider()); }

// Builds the "DadosNota" object in parts (taker, items, values), each finished and then moved into
// d at its place in the layout. Amounts are copied from the note as they stand; no total, base or
// tax is calculated here.
std::string TNFSeW_Bauhaus::GerarJson() const {
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const TDadosTomador& t = n.Tomador;

  JsonDadosNota d;
  // The tolerant helper is used: an empty city code goes as 0 and does not stop the note.
  d["MunicipioPrestacao"] = InteiroOuZeroDadosNota(s.CodigoMunicipio);
  d["NaturezaOperacao"] = InteiroOuZeroDadosNota(NaturezaOperacaoToStr(n.NaturezaOperacao));
  // Only stRetencao gives "S"; each other situation is sent as "N".
  d["IssRetido"] = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "S" : "N";
  // Lido's third argument is the note's present content for the member and the fourth the value
  // worked out from it. For members the note has no field for, such as "Rps/Tipo" below, the third
  // is empty and the fourth is a constant.
  d["Observacoes"] = Lido(n.Lidos, "Observacoes", n.OutrasInformacoes, n.OutrasInformacoes);
  d["Atividade"] = {{"Codigo", InteiroOuZeroDadosNota(s.CodigoTributacaoMunicipio)},
                    {"CodigoCnae", s.CodigoCnae},
                    {"CodigoLc116", s.ItemListaServico}};
  // The double braces matter: the JSON library reads a list of pairs that begin with a string as
  // an object, here one with a single member. With one pair of braces the same text would become a
  // two-element array.
  d["Prestador"] = {{"InscricaoMunicipal", OnlyNumbers(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)}};
  // "J" is the fallback, so a taker whose type is neither tpPF nor tpPJforaPais also goes as a
  // company.
  std::string tipo = "J";
  if (t.IdentificacaoTomador.Tipo == TTipoPessoa::tpPF) tipo = "F";
  else if (t.IdentificacaoTomador.Tipo == TTipoPessoa::tpPJforaPais) tipo = "E";
  JsonDadosNota tom;
  tom["TipoPessoa"] = tipo;
  tom["NrDocumento"] = t.IdentificacaoTomador.CpfCnpj;
  tom["RazaoSocial"] = t.RazaoSocial;
  tom["Endereco"] = {{"Logradouro", t.Endereco.Endereco},
                     {"Numero", t.Endereco.Numero},
                     {"Complemento", t.Endereco.Complemento},
                     {"Bairro", t.Endereco.Bairro},
                     {"Municipio", InteiroOuZeroDadosNota(t.Endereco.CodigoMunicipio)},
                     {"Cep", CepInteiroDadosNota(t.Endereco.CEP)}};
  tom["Contato"] = {{"Telefone", t.Contato.Telefone}, {"Email", t.Contato.Email}};
  d["Tomador"] = std::move(tom);
  // Number and series both have to be whole numbers here, so a series with letters stops the note
  // before it is sent. Aspec's writer, in contrast, sends the series as text.
  d["Rps"] = {{"Numero", InteiroExigidoDadosNota(n.IdentificacaoRps.Numero, "Número do RPS")},
              {"Serie", InteiroExigidoDadosNota(n.IdentificacaoRps.Serie, "Série do RPS")},
              {"Tipo", Lido(n.Lidos, "Rps/Tipo", "", 1)},
              {"DataEmissao", n.DataEmissaoRps > 0 ? FormatDateTime("yyyy-mm-dd", n.DataEmissaoRps) : std::string()}};
  // Created explicitly as an array so that a note without items writes []; a default-constructed
  // JSON value would be written as null.
  JsonDadosNota itens = JsonDadosNota::array();
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    // The same zero-based i picks the item and builds its path for Lido, so the two must keep
    // counting alike.
    const TItemServicoCollectionItem& it = *s.ItemServico.Items(i);
    itens.push_back({{"Unidade", it.Unidade},
                     {"Quantidade", it.Quantidade},
                     {"Descricao", Lido(n.Lidos, CaminhoItem("Servicos", i, "Descricao"), it.Descricao, it.Descricao)},
                     {"ValorUnitario", it.ValorUnitario}});
  }
  d["Servicos"] = std::move(itens);
  JsonDadosNota val;
  val["ValorServicos"] = v.ValorServicos;
  val["ValorDeducoes"] = v.ValorDeducoes;
  val["ValorOutrasDeducoes"] = Lido(n.Lidos, "Valores/ValorOutrasDeducoes", "", 0);
  val["ValorPis"] = v.ValorPis;
  val["ValorCofins"] = v.ValorCofins;
  val["ValorInss"] = v.ValorInss;
  val["ValorIr"] = v.ValorIr;
  val["ValorCsll"] = v.ValorCsll;
  val["OutrasRetencoes"] = v.OutrasRetencoes;
  val["DescontoIncondicionado"] = v.DescontoIncondicionado;
  val["DescontoCondicionado"] = v.DescontoCondicionado;
  val["BaseCalculo"] = v.BaseCalculo;
  val["Aliquota"] = v.Aliquota;
  val["ValorIss"] = v.ValorIss;
  val["ValorLiquidoNota"] = v.ValorLiquidoNfse;
  val["ValorTotalTributos"] = v.ValorTotalTributos;
  val["ValorCredito"] = n.ValorCredito;
  // The system's total of the note is the net value, not the value of the services.
  val["ValorTotalNota"] = Lido(n.Lidos, "Valores/ValorTotalNota", v.ValorLiquidoNfse, v.ValorLiquidoNfse);
  d["Valores"] = std::move(val);
  // The note is wrapped last, when d is complete, since the move leaves d without its content.
  JsonDadosNota raiz;
  raiz["DadosNota"] = std::move(d);
  return json_dadosnota::Escrever(raiz);
}

// -- XTRTecnologia -------------------------------------------------------------------------------

TNFSeW_XTRTecnologia::TNFSeW_XTRTecnologia(TZUReNFSeXProvider* AOwner) : TNFSeW_DadosNota(AOwner) {}
TNFSeW_XTRTecnologia::~TNFSeW_XTRTecnologia() = default;

// Writes one flat object that also carries the credentials, so user and token are part of the
// note's text itself. The only required integer is the RPS number; the RPS series is not written.
std::string TNFSeW_XTRTecnologia::GerarJson() const {
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const TDadosTomador& t = n.Tomador;
  // The access key is the default. It is replaced only in homologation and only when the city
  // parameter has a value, so an absent parameter keeps the configured key and production never
  // looks at the parameter.
  std::string token = ChaveAcesso;
  if (Ambiente == TZUReTipoAmbiente::taHomologacao) {
    const std::string teste = Provider().ConfigGeral().Params().ValorParametro(kParametroTokenHomologacao);
    if (!teste.empty()) token = teste;
  }
  // Both stay 0 when the note has no competence date; the emission date is not used in its place.
  int ano = 0, mes = 0;
  if (n.Competencia > 0) {
    // The fixed-width mask makes the cuts valid: "2024-03" gives "2024" at position 0 and "03" at
    // position 5, and stoi turns these into 2024 and 3.
    const std::string c = FormatDateTime("yyyy-mm", n.Competencia);
    ano = std::stoi(c.substr(0, 4));
    mes = std::stoi(c.substr(5, 2));
  }

  JsonDadosNota o;
  o["userid"] = Usuario;
  o["token"] = token;
  o["id"] = Lido(n.Lidos, "id", "", 0);
  o["nr_nota"] = Lido(n.Lidos, "nr_nota", "", 0);
  o["ano"] = ano;
  o["mes"] = mes;
  // In this mask "nn" stands for minutes, because "mm" is already the month. A date of 0 means
  // none and is sent as an empty text.
  o["data_emissao"] = n.DataEmissao > 0 ? FormatDateTime("dd/mm/yyyy hh:nn:ss", n.DataEmissao) : std::string();
  // The note's value here is the value of the services, unlike Bauhaus's ValorTotalNota, which
  // falls back on the net value.
  o["valor_nota"] = v.ValorServicos;
  o["obs"] = Lido(n.Lidos, "obs", n.OutrasInformacoes, n.OutrasInformacoes);
  // Sent as a text of digits, so a leading zero survives: "07.02" becomes "0702".
  o["cod_issqn"] = OnlyNumbers(s.ItemListaServico);
  o["cod_cnae"] = s.CodigoCnae;
  // The code comes from the provider's table; a taxation type that is not in it gives an empty
  // text.
  o["modalidade"] = Provider().TipoTributacaoRPSToStr(n.TipoTributacaoRPS);
  o["nrrps"] = InteiroExigidoDadosNota(n.IdentificacaoRps.Numero, "Número do RPS");
  o["nrnotasub"] = Lido(n.Lidos, "nrnotasub", "", "");
  o["local"] = s.MunicipioPrestacaoServico;
  o["nome_tomador"] = t.RazaoSocial;
  o["tinscricao"] = t.IdentificacaoTomador.InscricaoMunicipal;
  o["tcnpjcpf"] = t.IdentificacaoTomador.CpfCnpj;
  o["tlogradouro"] = t.Endereco.Endereco;
  o["tnumero"] = t.Endereco.Numero;
  o["tcomplemento"] = t.Endereco.Complemento;
  o["tbairro"] = t.Endereco.Bairro;
  o["tcidade"] = t.Endereco.xMunicipio;
  o["tuf"] = t.Endereco.UF;
  // Goes as an integer, so an empty CEP is sent as 0.
  o["tcep"] = CepInteiroDadosNota(t.Endereco.CEP);
  o["temail"] = t.Contato.Email;
  o["tfone"] = t.Contato.Telefone;
  o["valor_base"] = v.BaseCalculo;
  // The layout's two discounts: the conditional one, and ("i") the unconditional one. The IR and
  // the PIS have members of their own below.
  o["valor_desc"] = v.DescontoCondicionado;
  o["valor_desci"] = v.DescontoIncondicionado;
  o["aliquota_iss"] = v.Aliquota;
  o["valor_iss"] = v.ValorIss;
  // This member carries the note's deductions; the value of materials has a member of its own
  // below.
  o["valor_outros"] = v.ValorDeducoes;
  o["valor_inss"] = v.ValorInss;
  o["valor_ir"] = v.ValorIr;
  o["valor_pis"] = v.ValorPis;
  o["valor_cofins"] = v.ValorCofins;
  o["valor_csll"] = v.ValorCsll;
  o["valor_materiais"] = Lido(n.Lidos, "valor_materiais", "", 0);
  o["codigo_obra"] = n.ConstrucaoCivil.CodigoObra;
  o["nr_art"] = n.ConstrucaoCivil.Art;
  o["motivo_canc"] = Lido(n.Lidos, "motivo_canc", "", "");
  JsonDadosNota itens = JsonDadosNota::array();
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& it = *s.ItemServico.Items(i);
    // The service counts items from 1 while the path for Lido counts from 0: the first item is
    // written with "item" 1 and looked up at index 0.
    itens.push_back({{"item", i + 1},
                     {"descricao", Lido(n.Lidos, CaminhoItem("itens", i, "descricao"), it.Descricao, it.Descricao)},
                     {"valor_total", it.ValorTotal},
                     {"tributavel", it.Tributavel == TnfseSimNao::snSim ? "S" : "N"}});
  }
  o["itens"] = std::move(itens);
  return json_dadosnota::Escrever(o);
}

// -- Aspec ---------------------------------------------------------------------------------------

namespace {

// The taker's telephone as the area code and the number: its digits, a trunk "0" before the area
// code dropped; ten or more digits are two of area code and the rest, fewer are the number alone.
void TelefoneAspec(const std::string& ATelefone, std::string& ADdd, std::string& ANumero) {
  // Worked example: "(085) 3222-1111" has the digits 08532221111, which lose the leading 0 and
  // become 8532221111, giving area code "85" and number "32221111". "3222-1111" has only eight
  // digits, so the area code stays empty.
  std::string d = OnlyNumbers(ATelefone);
  // The zero goes only when at least ten digits remain after it, which is the length the split
  // below needs.
  if (d.size() >= 11 && d[0] == '0') d.erase(0, 1);
  ADdd.clear();
  if (d.size() >= 10) {
    ADdd = d.substr(0, 2);
    d.erase(0, 2);
  }
  // Limits the number to 11 digits; substr accepts a shorter text, and an empty telephone gives
  // two empty results.
  ANumero = d.substr(0, 11);
}

// The document's key: a CPF has exactly 11 digits, whatever punctuation it is written with.
const char* ChaveDocumentoAspec(const std::string& ADocumento, const char* ACpf, const char* ACnpj) {
  // Anything that does not have exactly 11 digits, an empty document included, takes the CNPJ key.
  return OnlyNumbers(ADocumento).size() == 11 ? ACpf : ACnpj;
}

}  // namespace

TNFSeW_Aspec::TNFSeW_Aspec(TZUReNFSeXProvider* AOwner) : TNFSeW_DadosNota(AOwner) {}
TNFSeW_Aspec::~TNFSeW_Aspec() = default;

std::string TNFSeW_Aspec::GerarIni() { return GerarIniDadosNota(TFormaIniDadosNota::Aspec, *NFSe, Provider()); }

// Writes a flat object and puts it into an array of one. Two member names are chosen at run time
// from the documents, and the place of service and the RPS number must be whole numbers or the
// note is refused.
std::string TNFSeW_Aspec::GerarJson() const {
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const TDadosTomador& t = n.Tomador;
  const std::string& prestador = n.Prestador.IdentificacaoPrestador.CpfCnpj;
  const std::string& tomador = t.IdentificacaoTomador.CpfCnpj;
  std::string ddd, fone;
  TelefoneAspec(t.Contato.Telefone, ddd, fone);
  // Both branches are strings of the note, so local refers to one of them without a copy. Any
  // value other than llpPrestador takes the taker's city.
  const std::string& local = n.LogradouLocalPrestacaoServico == TLogradouroLocalPrestacaoServico::llpPrestador
                                 ? n.Prestador.Endereco.CodigoMunicipio
                                 : t.Endereco.CodigoMunicipio;

  JsonDadosNota o;
  // A number read keeps the member it came in, whatever its length.
  o[n.Lidos.Texto("membroPrestador", prestador)
        .value_or(ChaveDocumentoAspec(prestador, "cpfPessoaPrestador", "cnpjPessoaPrestador"))] = prestador;
  o[n.Lidos.Texto("membroTomador", tomador)
        .value_or(ChaveDocumentoAspec(tomador, "cpfPessoaTomador", "cnpjPessoaTomador"))] = tomador;
  o["nomePessoaTomador"] = Lido(n.Lidos, "nomePessoaTomador", t.RazaoSocial, Trim(t.RazaoSocial));
  o["razaoSocialPessoaTomador"] = Trim(t.RazaoSocial);
  o["nomeFantasiaTomador"] = Trim(t.NomeFantasia);
  // The system's own ids of the district and the street, which the note does not hold: a city
  // code there would name another district or street.
  o["bairroId"] = Lido(n.Lidos, "bairroId", "", "");
  o["logradouroId"] = Lido(n.Lidos, "logradouroId", "", "");
  o["bairroEnderecoTomador"] = Trim(t.Endereco.Bairro);
  o["logradouroEnderecoTomador"] = Trim(t.Endereco.Endereco);
  o["numeroEnderecoTomador"] = t.Endereco.Numero;
  o["complementoEnderecoTomador"] = Trim(t.Endereco.Complemento);
  o["inscricaoEstadualTomador"] = t.IdentificacaoTomador.InscricaoEstadual;
  o["inscricaoMunicipalTomador"] = t.IdentificacaoTomador.InscricaoMunicipal;
  o["dddFixoTomador"] = ddd;
  o["telefoneFixoTomador"] = fone;
  o["emailTomador"] = Trim(t.Contato.Email);
  o["paisLocalPrestacaoServico"] = {{"codigoBacen", t.Endereco.CodigoPais}};
  // Required, since a 0 here would name no city: an empty or non-numeric code throws with this
  // field's name in the message.
  o["localPrestacaoServico"] = {{"codIBGE", InteiroExigidoDadosNota(local, "Código do município da prestação")}};
  o["servico"] = {{"codigo", s.ItemListaServico}};
  o["aliquota"] = v.Aliquota;
  o["issRetidoPeloTomador"] = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "SIM" : "NAO";
  o["discriminacaoServico"] = Lido(n.Lidos, "discriminacaoServico", s.Discriminacao, s.Discriminacao);
  o["valorTotal"] = v.ValorServicos;
  o["valorDeducoes"] = v.ValorDeducoes;
  o["descontoCondicionado"] = v.DescontoCondicionado;
  o["descontoIncondicionado"] = v.DescontoIncondicionado;
  o["valorBaseCalculo"] = v.BaseCalculo;
  o["cofins"] = v.ValorCofins;
  o["csll"] = v.ValorCsll;
  o["inss"] = v.ValorInss;
  o["irrf"] = v.ValorIr;
  o["pisPasep"] = v.ValorPis;
  o["rpsDataEmissaoStr"] = n.DataEmissaoRps > 0 ? FormatDateTime("dd/mm/yyyy", n.DataEmissaoRps) : std::string();
  // A text here, so a series with letters is accepted.
  o["rpsSerie"] = n.IdentificacaoRps.Serie;
  o["rpsNumero"] = InteiroExigidoDadosNota(n.IdentificacaoRps.Numero, "Número do RPS");
  // The access key travels inside the note; ServicoAspec declares no header for it.
  o["tokenRPS"] = ChaveAcesso;
  JsonDadosNota a = JsonDadosNota::array();
  // The move empties o, so every member has to be set before this line.
  a.push_back(std::move(o));
  return json_dadosnota::Escrever(a);
}

// -- eISS ----------------------------------------------------------------------------------------

TNFSeW_eISS::TNFSeW_eISS(TZUReNFSeXProvider* AOwner) : TNFSeW_DadosNota(AOwner) {}
TNFSeW_eISS::~TNFSeW_eISS() = default;

// Builds the "NotaFiscal" object for the batch route. The text returned is one note only; the
// provider's GerarMsgDadosEmitir later joins the notes and encodes the batch.
std::string TNFSeW_eISS::GerarJson() const {
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const TDadosTomador& t = n.Tomador;
  int ano = 0, mes = 0;
  // Month and year of service come from the emission date, not from the competence. An emission on
  // 2024-03-15 gives ano 2024 and mes 3; without a date both are 0.
  if (n.DataEmissao > 0) {
    const std::string c = FormatDateTime("yyyy-mm", n.DataEmissao);
    ano = std::stoi(c.substr(0, 4));
    mes = std::stoi(c.substr(5, 2));
  }
  // "2" is the fallback for each type other than tpPF and tpPJforaPais.
  std::string tipo = "2";
  if (t.IdentificacaoTomador.Tipo == TTipoPessoa::tpPF) tipo = "1";
  else if (t.IdentificacaoTomador.Tipo == TTipoPessoa::tpPJforaPais) tipo = "3";

  JsonDadosNota o;
  // One "yyyy-mm" text accompanies both members below, so month and year are tied to the same date
  // content.
  const std::string mesDoVencimento = n.DataEmissao > 0 ? FormatDateTime("yyyy-mm", n.DataEmissao) : std::string();
  o["MesPrestacao"] = Lido(n.Lidos, "MesPrestacao", mesDoVencimento, mes);
  o["AnoPrestacao"] = Lido(n.Lidos, "AnoPrestacao", mesDoVencimento, ano);
  o["CodigoServico"] = s.ItemListaServico;
  o["CodigoIbgeMunicipioPrestacao"] = InteiroOuZeroDadosNota(n.Prestador.Endereco.CodigoMunicipio);
  o["Vencimento"] = n.DataEmissao > 0 ? FormatDateTime("dd/mm/yyyy", n.DataEmissao) : std::string();
  // Both city codes are joined with "|" so that a change of either one changes the text given to
  // Lido. With "3550308" and "3304557" the value is true; two equal codes, even two empty ones,
  // give false.
  o["ForaDoMunicipio"] = Lido(n.Lidos, "ForaDoMunicipio",
                              n.Prestador.Endereco.CodigoMunicipio + "|" + t.Endereco.CodigoMunicipio,
                              n.Prestador.Endereco.CodigoMunicipio != t.Endereco.CodigoMunicipio);
  o["Valor"] = v.ValorServicos;
  o["ValorDeducao"] = v.ValorDeducoes;
  o["ValorDescontoCondicional"] = v.DescontoCondicionado;
  o["ValorDescontoIncondicional"] = v.DescontoIncondicionado;
  o["ValorPis"] = v.ValorPis;
  o["ValorCofins"] = v.ValorCofins;
  o["ValorIrrf"] = v.ValorIr;
  o["ValorInss"] = v.ValorInss;
  o["ValorCsll"] = v.ValorCsll;
  o["ValorOutrasRetencoes"] = v.OutrasRetencoes;
  o["Aliquota"] = v.Aliquota;
  o["Tributacao"] = Provider().TributacaoToStr(s.Tributacao);
  o["PercentualIbpt"] = Lido(n.Lidos, "PercentualIbpt", "", 0);
  o["Observacoes"] = Lido(n.Lidos, "Observacoes", n.OutrasInformacoes, n.OutrasInformacoes);
  o["PaisPrestacao"] = s.CodigoPais;
  o["CodigoArt"] = n.ConstrucaoCivil.Art;
  o["MatriculaCei"] = n.ConstrucaoCivil.nCei;
  // Carries the RPS number as text, so it is not checked for being an integer as in the other
  // writers.
  o["Correlacao"] = n.IdentificacaoRps.Numero;
  JsonDadosNota tom;
  tom["Ccm"] = t.IdentificacaoTomador.InscricaoMunicipal;
  tom["Documento"] = {{"Tipo", tipo}, {"Valor", t.IdentificacaoTomador.CpfCnpj}};
  tom["Nome"] = t.RazaoSocial;
  tom["RgIe"] = t.IdentificacaoTomador.InscricaoEstadual;
  tom["Telefone"] = t.Contato.Telefone;
  tom["Email"] = t.Contato.Email;
  tom["Endereco"] = {{"Logradouro", t.Endereco.Endereco}, {"Numero", t.Endereco.Numero},
                     {"Complemento", t.Endereco.Complemento}, {"Bairro", t.Endereco.Bairro},
                     {"Cep", CepInteiroDadosNota(t.Endereco.CEP)},  {"Cidade", t.Endereco.xMunicipio},
                     {"Estado", t.Endereco.UF},              {"Pais", t.Endereco.xPais}};
  o["Tomador"] = std::move(tom);
  o["TomadorPais"] = Lido(n.Lidos, "TomadorPais", t.Endereco.xPais, t.Endereco.xPais);
  JsonDadosNota itens = JsonDadosNota::array();
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& it = *s.ItemServico.Items(i);
    itens.push_back({{"Quantidade", it.Quantidade},
                     {"ValorUnitario", it.ValorUnitario},
                     {"Descricao", Lido(n.Lidos, CaminhoItem("Itens", i, "Descricao"), it.Descricao, it.Descricao)}});
  }
  o["Itens"] = std::move(itens);
  // The accents are removed from the finished text, after escaping, so the change covers every
  // member at once and cannot be missed for a new one.
  JsonDadosNota raiz;
  raiz["NotaFiscal"] = std::move(o);
  // The import route reads its batch in Windows-1252 and takes no accented letters: the note
  // goes in plain ASCII.
  return RemoverAcentosAscii(json_dadosnota::Escrever(raiz));
}

}  // namespace tarvo::nfse
