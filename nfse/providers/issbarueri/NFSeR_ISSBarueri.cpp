/*
 * Fills one note object from a Barueri document, which may be an NFS-e in XML or a text file of
 * fixed-width records. LerXml clears the note and picks the reader by the first visible character:
 * "<" leads to LerXmlNfse, anything else to LerRegistros. The record path splits the text into
 * lines, tells the RPS file the program sends from the service's return file, checks each known
 * record's length and hands it to the reader of its type. Records are taken in file order and
 * share the one note, so later ones build on, or overwrite, what earlier ones stored. Positions
 * are counted in characters from 1, as in a printed layout.
 */
#include "nfse/providers/issbarueri/NFSeR_ISSBarueri.h"

#include <cmath>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// The value at the 1-based position, of that many characters, trimmed; empty past the line.
std::string CampoRetornoBarueri(const std::string& linha, std::size_t posicao, std::size_t largura) {
  // Utf8Substr counts from 0, hence the minus one; it counts characters, not bytes, so an accented
  // letter earlier in the line does not shift the fields after it. A position of 0 would wrap
  // round, as the type is unsigned.
  return Trim(Utf8Substr(linha, posicao - 1, largura));
}

// A YYYYMMDD date; 0 for a blank or impossible one.
TDateTime DataRetornoBarueri(const std::string& texto) {
  // The length and digit test comes first because the fixed cuts and std::stoi below depend on it.
  // "20240315" is cut into 2024, 3 and 15; "20240231" passes this test and is turned down by
  // TryEncodeDate.
  if (texto.size() != 8 || !IsAllDigits(texto)) return 0;
  TDateTime d = 0;
  if (!TryEncodeDate(std::stoi(texto.substr(0, 4)), std::stoi(texto.substr(4, 2)), std::stoi(texto.substr(6, 2)), d))
    return 0;
  return d;
}

// A number of the file written as digits; Padrao when the field holds none.
double NumeroRetornoBarueri(const std::string& texto, double padrao) {
  // A sign, a comma or a point makes the field count as no number, since the layout's figures are
  // bare digits. Decimals are implied, so callers divide by 100 where the field has them.
  if (!IsAllDigits(texto)) return padrao;
  return std::stod(texto);
}

// Goes down one child per name and returns the last one, or null as soon as a step is missing. A
// null start also gives null, so callers test just the final result.
const TZUReXmlNode* CaminhoBarueri(const TZUReXmlNode* no, std::initializer_list<const char*> nomes) {
  for (const char* n : nomes) {
    if (!no) return nullptr;
    no = ObterFilho(no, n);
  }
  return no;
}

// How long each record must be to hold the fields read from it. The NFS-e record's description
// is its last field, which the service may send without its trailing blanks; so is the RPS
// record's in the RPS file.
std::size_t TamanhoMinimoBarueri(char tipo, bool remessa) {
  // Each figure is the end of the last field that must be there. In the return file's record 2 the
  // e-mail starts at 477 and is 152 wide, so it ends at 628, and the description from 629 may be
  // short or absent. Zero means that the record type is not read in that kind of file, and
  // LerRegistros skips it. Moving or adding a field means changing its figure here as well.
  switch (tipo) {
    case '1': return 14;
    case '2': return remessa ? 970 : 628;
    case '3': return remessa ? 18 : 95;
    case '4': return remessa ? 0 : 18;
    default: return 0;
  }
}

// The RPS file the program sends (PMB002) rather than the return file: its RPS record has the
// layout's fixed RPS kind, "RPS" and two blanks, where the return file's NFS-e record has the
// note's series.
bool RemessaBarueri(const std::vector<std::string>& linhas) {
  // The first line of type 2 with at least six characters settles the question for the whole file.
  // A file with no such line is treated as a return file.
  for (const std::string& l : linhas)
    if (l.size() >= 6 && l[0] == '2') return l.compare(1, 5, "RPS  ") == 0;
  return false;
}

// The taker's fields of a record: where each stands and how wide it is.
struct TCampoTomadorBarueri {
  // Campo is a plain function pointer that returns a reference into the taker, so one loop can
  // assign fields that sit at different depths of the structure.
  std::string& (*Campo)(TDadosTomador&);
  std::size_t Posicao;
  std::size_t Largura;
};
// These lambdas capture nothing, which is what lets them convert to the function pointer in
// TCampoTomadorBarueri and stand in constexpr tables.
constexpr auto kDocumentoBarueri = [](TDadosTomador& t) -> std::string& { return t.IdentificacaoTomador.CpfCnpj; };
constexpr auto kNomeBarueri = [](TDadosTomador& t) -> std::string& { return t.RazaoSocial; };
constexpr auto kLogradouroBarueri = [](TDadosTomador& t) -> std::string& { return t.Endereco.Endereco; };
constexpr auto kNumeroBarueri = [](TDadosTomador& t) -> std::string& { return t.Endereco.Numero; };
constexpr auto kComplementoBarueri = [](TDadosTomador& t) -> std::string& { return t.Endereco.Complemento; };
constexpr auto kBairroBarueri = [](TDadosTomador& t) -> std::string& { return t.Endereco.Bairro; };
constexpr auto kCidadeBarueri = [](TDadosTomador& t) -> std::string& { return t.Endereco.xMunicipio; };
constexpr auto kUFBarueri = [](TDadosTomador& t) -> std::string& { return t.Endereco.UF; };
constexpr auto kCEPBarueri = [](TDadosTomador& t) -> std::string& { return t.Endereco.CEP; };
// The return file's NFS-e record and the RPS file's RPS record.
constexpr TCampoTomadorBarueri kTomadorRetornoBarueri[] = {
    {kDocumentoBarueri, 94, 14},  {kNomeBarueri, 108, 100}, {kLogradouroBarueri, 208, 100},
    {kNumeroBarueri, 308, 9},     {kComplementoBarueri, 317, 20}, {kBairroBarueri, 337, 40},
    {kCidadeBarueri, 377, 40},    {kUFBarueri, 417, 2},     {kCEPBarueri, 419, 8}};
// The fields follow each other without gaps: 505 + 14 = 519, 519 + 60 = 579, and so on to the CEP,
// which ends at 782, just before the e-mail at 783. The widths differ from the return file's, so
// the two tables cannot be swapped.
constexpr TCampoTomadorBarueri kTomadorRemessaBarueri[] = {
    {kDocumentoBarueri, 505, 14}, {kNomeBarueri, 519, 60},  {kLogradouroBarueri, 579, 75},
    {kNumeroBarueri, 654, 9},     {kComplementoBarueri, 663, 30}, {kBairroBarueri, 693, 40},
    {kCidadeBarueri, 733, 40},    {kUFBarueri, 773, 2},     {kCEPBarueri, 775, 8}};

// N is deduced from the table, so a row added to either table is read with no change here. Every
// listed field is overwritten, and a blank one becomes an empty string.
template <std::size_t N>
void LerCamposBarueri(const std::string& linha, const TCampoTomadorBarueri (&campos)[N], TDadosTomador& t) {
  for (const TCampoTomadorBarueri& c : campos) c.Campo(t) = CampoRetornoBarueri(linha, c.Posicao, c.Largura);
}

// A money field of the RPS file: whole cents.
double ValorRemessaBarueri(const std::string& linha, std::size_t posicao) {
  // "000000000012345" becomes 123.45. Fifteen digits still fit exactly in a double, so nothing is
  // lost before the division. A field with a character that is not a digit gives 0.
  return NumeroRetornoBarueri(CampoRetornoBarueri(linha, posicao, 15), 0) / 100;
}

}  // namespace

// The city's own texts write "XML" in capitals.
TNFSeR_ISSBarueri::TNFSeR_ISSBarueri(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {
  MensagemNaoCarregado = "Arquivo XML não carregado.";
  MensagemVazio = "Arquivo XML vazio.";
}
TNFSeR_ISSBarueri::~TNFSeR_ISSBarueri() = default;

// Looks at the first character after a byte order mark and blanks, and does not check that the XML
// is well formed. Empty text is not XML, so LerXml sends it to the record reader.
bool TNFSeR_ISSBarueri::EhRetornoXml(const std::string& ATexto) {
  const std::string t = Trim(std::string(StripUtf8Bom(ATexto)));
  return !t.empty() && t.front() == '<';
}

// Adds the time to the date as a fraction of a day. "20240315" with "143000" gives 14:30 on that
// day; a missing or impossible time leaves midnight. Without a valid date the result is 0 whatever
// the time says, so a time does not stand alone.
TDateTime TNFSeR_ISSBarueri::DataHoraRetorno(const std::string& AData, const std::string& AHora) {
  TDateTime d = DataRetornoBarueri(AData);
  TDateTime t = 0;
  if (d > 0 && AHora.size() == 6 && IsAllDigits(AHora) &&
      TryEncodeTime(std::stoi(AHora.substr(0, 2)), std::stoi(AHora.substr(2, 2)), std::stoi(AHora.substr(4, 2)), 0, t))
    d += t;
  return d;
}

// Accepts CR LF, a lone LF or a lone CR as the end of a line. Empty lines are kept, so that an
// index plus one is the line number of the file: "A", CR LF, CR LF, "B" gives "A", "" and "B".
std::vector<std::string> TNFSeR_ISSBarueri::LinhasRetorno(const std::string& ATexto) {
  std::vector<std::string> linhas;
  std::string atual;
  for (std::size_t i = 0; i < ATexto.size(); ++i) {
    const char c = ATexto[i];
    if (c == '\r' || c == '\n') {
      linhas.push_back(atual);
      atual.clear();
      // The LF of a CR LF pair is skipped here; otherwise each such pair would add an empty line
      // and throw off the line numbers in the error messages.
      if (c == '\r' && i + 1 < ATexto.size() && ATexto[i + 1] == '\n') ++i;
    } else {
      atual += c;
    }
  }
  // The last line may come without a line end, and it is still a record.
  if (!atual.empty()) linhas.push_back(atual);
  return linhas;
}

bool TNFSeR_ISSBarueri::LerXml() {
  IniciarLeitura();
  // NFS-e is the starting assumption. LerRegistros changes both this field and the note's copy to
  // RPS when it finds the program's own RPS file. The copy is set after Clear, so that clearing
  // the note cannot undo it.
  tpXML = TtpXML::txmlNFSe;
  NFSe->Clear();
  NFSe->tpXML = tpXML;
  // The return file of fixed-width records is read before any parse.
  if (!EhRetornoXml(FArquivo)) {
    LerRegistros();
    return true;
  }
  const TZUReXmlNode* raiz = CarregarDocumento();
  const TZUReXmlNode* nfse = nullptr;
  if (const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfeServPrestado"))
    nfse = CaminhoBarueri(lista, {"CompNfeServPrestado", "NfeServPrestado", "InfNfeServPrestado"});
  else
    nfse = CaminhoBarueri(raiz, {"Nfe", "InfNFe"});
  // Two XML shapes lead to the same inner element, and LerXmlNfse reads both. When neither path is
  // found the note stays as Clear left it, and the method still returns true.
  if (nfse) LerXmlNfse(nfse);
  FDocument.reset();
  return true;
}

// -- The return file -------------------------------------------------------------------------

void TNFSeR_ISSBarueri::LerRegistros() {
  // Reads every line in one pass. A short record throws in the middle of it, and the note then
  // keeps what the earlier lines had already put there.
  const std::vector<std::string> linhas = LinhasRetorno(FArquivo);
  const bool remessa = RemessaBarueri(linhas);
  if (remessa) {
    tpXML = TtpXML::txmlRPS;
    NFSe->tpXML = tpXML;
  }
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    // Skipped after it has been counted, so later line numbers stay right; it also ensures that
    // front() below has a character to read.
    if (Trim(linha).empty()) continue;
    const char tipo = linha.front();
    const std::size_t minimo = TamanhoMinimoBarueri(tipo, remessa);
    if (minimo == 0) continue;
    // Measured in characters, like the positions themselves. A byte count would let a short line
    // with accented letters pass, as each takes two bytes or more in UTF-8.
    if (Utf8Length(linha) < minimo)
      throw EZUReNFSeException("Linha " + std::to_string(i + 1) +
                               (remessa ? " do arquivo de RPS" : " do arquivo de retorno") + " (registro tipo " +
                               std::string(1, tipo) + ") menor que o leiaute: " +
                               std::to_string(Utf8Length(linha)) + " caracteres, mínimo " + std::to_string(minimo) +
                               ".");
    if (remessa) {
      // The header's identification is the file's, not the RPS's: its record says its own.
      if (tipo == '1') NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = CampoRetornoBarueri(linha, 2, 7);
      else if (tipo == '2') LerRegistroRps(linha);
      else if (tipo == '3') LerRegistroRetencao(linha);
      continue;
    }
    switch (tipo) {
      case '1': {
        NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = CampoRetornoBarueri(linha, 2, 7);
        // Whatever follows the mark in the header is taken as the RPS number. It is provisional: a
        // record of type 2 later in the file replaces it with its own field at 55, even when that
        // field is blank.
        const std::size_t p = linha.find("PMB002");
        if (p != std::string::npos) NFSe->IdentificacaoRps.Numero = Trim(StringReplace(linha.substr(p), "PMB002", ""));
        break;
      }
      case '2': LerRegistroTipo2(linha); break;
      case '3': LerRegistroTipo3(linha); break;
      case '4': LerRegistroTipo4(linha, i + 1); break;
    }
  }
}

// Reads the return file's NFS-e record. It assigns rather than adds, so a second record of this
// type would overwrite the first one's fields.
void TNFSeR_ISSBarueri::LerRegistroTipo2(const std::string& l) {
  TNFSe& n = *NFSe;
  n.Numero = CampoRetornoBarueri(l, 7, 6);
  n.DataEmissao = DataHoraRetorno(CampoRetornoBarueri(l, 13, 8), CampoRetornoBarueri(l, 21, 6));
  n.CodigoVerificacao = CampoRetornoBarueri(l, 27, 24);
  n.IdentificacaoRps.Serie = CampoRetornoBarueri(l, 51, 4);
  n.IdentificacaoRps.Numero = CampoRetornoBarueri(l, 55, 10);
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, CampoRetornoBarueri(l, 65, 1));
  // Just "S" means withheld and, below, just "C" means cancelled; any other letter, or a blank,
  // gives the normal state.
  n.Servico.Valores.IssRetido = CampoRetornoBarueri(l, 66, 1) == "S" ? TnfseSituacaoTributaria::stRetencao
                                                                     : TnfseSituacaoTributaria::stNormal;
  n.SituacaoNfse = CampoRetornoBarueri(l, 67, 1) == "C" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  // The cancellation date is judged apart from the status letter above: a blank or impossible date
  // gives 0 and leaves NfseCancelamento untouched, even when the letter says cancelled.
  const TDateTime cancelamento = DataRetornoBarueri(CampoRetornoBarueri(l, 68, 8));
  if (cancelamento > 0) {
    n.NfseCancelamento.Sucesso = true;
    n.NfseCancelamento.DataHora = cancelamento;
  }
  TDadosTomador& t = n.Tomador;
  LerCamposBarueri(l, kTomadorRetornoBarueri, t);
  t.Endereco.xPais = CampoRetornoBarueri(l, 427, 50);
  t.Contato.Email = CampoRetornoBarueri(l, 477, 152);
  // The file keeps the description on one line, with "|" where a line breaks, because a real line
  // end would end the record.
  n.Servico.Discriminacao = StringReplace(CampoRetornoBarueri(l, 629, 1000), "|", "\r\n");
}

// Reads the RPS file's record into the note. The two Lidos.Guardar calls take the raw text through
// Utf8Substr, whose offsets count from 0: offset 457 is position 458, just after the CEP, and
// offset 502 is position 503, just after the country code. The other fields use positions counted
// from 1.
void TNFSeR_ISSBarueri::LerRegistroRps(const std::string& l) {
  TNFSe& n = *NFSe;
  TDadosServico& s = n.Servico;
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.IdentificacaoRps.Serie = CampoRetornoBarueri(l, 7, 4);
  // Positions 16 to 25 are the ten digits of the number, whose first three are always zero.
  const std::string numero = CampoRetornoBarueri(l, 16, 10);
  // Leading zeros are dropped without losing a number that is all zeros: "0000001234" gives
  // "1234", "0000000000" gives "0" and a blank field stays empty.
  const std::size_t digito = numero.find_first_not_of('0');
  n.IdentificacaoRps.Numero = digito != std::string::npos ? numero.substr(digito) : numero.empty() ? "" : "0";
  n.DataEmissaoRps = DataRetornoBarueri(CampoRetornoBarueri(l, 26, 8));
  // Positions 41 to 242 describe the NFS-e being cancelled: reason code, number, series, issue
  // date and reason text. They are read just for a cancelled RPS, so for any other the note's own
  // number and issue date stay as Clear left them.
  if (CampoRetornoBarueri(l, 40, 1) == "C") {
    n.StatusRps = TStatusRPS::srCancelado;
    n.CodigoCancelamento = CampoRetornoBarueri(l, 41, 2);
    n.Numero = CampoRetornoBarueri(l, 43, 7);
    n.SeriePrestacao = CampoRetornoBarueri(l, 50, 5);
    n.DataEmissao = DataRetornoBarueri(CampoRetornoBarueri(l, 55, 8));
    n.MotivoCancelamento = CampoRetornoBarueri(l, 63, 180);
  } else {
    n.StatusRps = TStatusRPS::srNormal;
  }
  s.CodigoTributacaoMunicipio = CampoRetornoBarueri(l, 243, 9);
  // Just "2" places the service outside the city; a blank or any other value counts as inside it.
  s.LocalPrestacao = CampoRetornoBarueri(l, 252, 1) == "2" ? TLocalPrestacao::lpForaMunicipio : TLocalPrestacao::lpMunicipio;
  s.PrestadoEmViasPublicas = CampoRetornoBarueri(l, 253, 1) == "1";
  s.Endereco.Endereco = CampoRetornoBarueri(l, 254, 75);
  s.Endereco.Numero = CampoRetornoBarueri(l, 329, 9);
  s.Endereco.Complemento = CampoRetornoBarueri(l, 338, 30);
  s.Endereco.Bairro = CampoRetornoBarueri(l, 368, 40);
  s.Endereco.xMunicipio = CampoRetornoBarueri(l, 408, 40);
  s.Endereco.UF = CampoRetornoBarueri(l, 448, 2);
  s.Endereco.CEP = CampoRetornoBarueri(l, 450, 8);
  // The service's quantity, which the writer takes from the items for a note it issues: the
  // RPS file has none.
  n.Lidos.Guardar("2/Quantidade", Utf8Substr(l, 457, 6), std::string());
  s.Valores.ValorServicos = ValorRemessaBarueri(l, 464);
  // Whether the service is exported, which an RPS the program issues says it is not.
  n.Lidos.Guardar("2/Exportado", Utf8Substr(l, 502, 1), std::string());
  TDadosTomador& t = n.Tomador;
  // The test for an empty field matters, as std::stoi throws on empty text. A blank or non-numeric
  // country leaves CodigoPais unchanged.
  if (const std::string pais = CampoRetornoBarueri(l, 500, 3); IsAllDigits(pais) && !pais.empty())
    t.Endereco.CodigoPais = std::stoi(pais);
  LerCamposBarueri(l, kTomadorRemessaBarueri, t);
  t.Contato.Email = CampoRetornoBarueri(l, 783, 152);
  s.Discriminacao = ComQuebras(CampoRetornoBarueri(l, 971, 1000));
}

// Spreads one retention record over the tax its two-digit code names, setting the amount and its
// withheld flag together. A code outside 01 to 04 is ignored, and a repeated code replaces the
// earlier amount.
void TNFSeR_ISSBarueri::LerRegistroRetencao(const std::string& l) {
  TValores& v = NFSe->Servico.Valores;
  const std::string codigo = CampoRetornoBarueri(l, 2, 2);
  const double valor = ValorRemessaBarueri(l, 4);
  // A retention record says the tax is withheld; a tax without one is not.
  if (codigo == "01") {
    v.ValorIr = valor;
    v.RetidoIr = TnfseSimNao::snSim;
  } else if (codigo == "02") {
    v.ValorPis = valor;
    v.RetidoPis = TnfseSimNao::snSim;
  } else if (codigo == "03") {
    v.ValorCofins = valor;
    v.RetidoCofins = TnfseSimNao::snSim;
  } else if (codigo == "04") {
    v.ValorCsll = valor;
    v.RetidoCsll = TnfseSimNao::snSim;
  }
}

// Adds one item per record, while the service's own description, code and rate are overwritten
// each time and so end up with those of the last item.
void TNFSeR_ISSBarueri::LerRegistroTipo3(const std::string& l) {
  TDadosServico& s = NFSe->Servico;
  TItemServicoCollectionItem& item = *s.ItemServico.New();
  // A quantity that is not a number counts as 1, so that the total below still equals the unit
  // price.
  item.Quantidade = NumeroRetornoBarueri(CampoRetornoBarueri(l, 2, 6), 1);
  const std::string descricao = CampoRetornoBarueri(l, 8, 60);
  item.Descricao = ComQuebras(descricao);
  s.Descricao = descricao;
  item.CodServ = CampoRetornoBarueri(l, 68, 9);
  s.CodigoTributacaoMunicipio = item.CodServ;
  // Price and rate both have two implied decimals: "000000000015000" is 150.00 and "0500" is 5.00.
  // With a quantity of 2 the total below comes to 300.00.
  item.ValorUnitario = NumeroRetornoBarueri(CampoRetornoBarueri(l, 77, 15), 0) / 100;
  item.Aliquota = NumeroRetornoBarueri(CampoRetornoBarueri(l, 92, 4), 0) / 100;
  s.Valores.Aliquota = item.Aliquota;
  item.ValorTotal = item.Quantidade * item.ValorUnitario;
  if (s.Valores.IssRetido == TnfseSituacaoTributaria::stRetencao) s.Valores.ValorIssRetido = 0;
}

// Reads one amount, whole cents in 15 digits, and its two-digit code. ANumeroLinha serves just for
// the error message and counts from 1.
void TNFSeR_ISSBarueri::LerRegistroTipo4(const std::string& l, std::size_t ANumeroLinha) {
  TDadosServico& s = NFSe->Servico;
  // A value belongs to the item before it: without one, the file is not what the service writes.
  if (s.ItemServico.Count() == 0)
    throw EZUReNFSeException("Linha " + std::to_string(ANumeroLinha) +
                             " do arquivo de retorno: registro de valores (tipo 4) antes de qualquer item (tipo 3).");
  TItemServicoCollectionItem& item = *s.ItemServico.Items(0);
  const std::string codigo = CampoRetornoBarueri(l, 2, 2);
  const double valor = NumeroRetornoBarueri(CampoRetornoBarueri(l, 4, 15), 0) / 100;
  // Codes 01 to 04 are the same taxes as in the RPS file's retention record, but here the amount
  // is stored for the service and for the item, and no withheld flag is set.
  if (codigo == "01") {
    s.Valores.ValorIr = valor;
    item.ValorIRRF = valor;
  } else if (codigo == "02") {
    s.Valores.ValorPis = valor;
    item.ValorPIS = valor;
  } else if (codigo == "03") {
    s.Valores.ValorCofins = valor;
    item.ValorCOFINS = valor;
  } else if (codigo == "04") {
    s.Valores.ValorCsll = valor;
    item.ValorCSLL = valor;
  } else {
    // Any other code carries a total, which replaces the one LerRegistroTipo3 worked out from
    // quantity and unit price.
    item.ValorTotal = valor;
  }
}

// -- The NFS-e XML ---------------------------------------------------------------------------

void TNFSeR_ISSBarueri::LerXmlNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.Numero = ObterTextoFilho(no, "NumeroNfe");
  n.SeriePrestacao = ObterTextoFilho(no, "SerieNfe");
  n.CodigoVerificacao = ObterTextoFilho(no, "CodigoVerificacao");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissao");

  if (const TZUReXmlNode* p = ObterFilho(no, "PrestadorServico")) {
    n.Prestador.RazaoSocial = ObterTextoFilho(p, "RazaoSocial");
    if (const TZUReXmlNode* id = ObterFilho(p, "IdentificacaoPrestador")) {
      n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
      if (const TZUReXmlNode* doc = ObterFilho(id, "CpfCnpj"))
        n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(doc, "Cnpj");
    }
    if (const TZUReXmlNode* e = ObterFilho(p, "Endereco")) {
      TEndereco& d = n.Prestador.Endereco;
      d.Endereco = ObterTextoFilho(e, "Endereco");
      d.Numero = ObterTextoFilho(e, "NumeroEndereco");
      d.Bairro = ObterTextoFilho(e, "Bairro");
      d.CEP = ObterTextoFilho(e, "Cep");
      d.UF = ObterTextoFilho(e, "Uf");
      d.xMunicipio = ObterTextoFilho(e, "Cidade");
    }
  }

  // The declaration comes under either of two pairs of names; the second pair is tried just when
  // the first is not complete.
  const TZUReXmlNode* dec = CaminhoBarueri(no, {"DeclaracaoServicoPrestado", "InfDeclaracaoServicoPrestado"});
  if (!dec) dec = CaminhoBarueri(no, {"DeclaracaoPrestacaoServico", "InfDeclaracaoPrestacaoServico"});
  if (dec) {
    // Tested first so that a missing element leaves the cleared value in place instead of storing
    // the result of reading nothing. IssRetido and RegimeEspecialTributacao below follow the same
    // rule.
    if (ObterFilho(dec, "Competencia")) n.Competencia = DataOuDataHoraFilho(dec, "Competencia");
    if (const TZUReXmlNode* rps = ObterFilho(dec, "Rps")) {
      n.DataEmissaoRps = DataOuDataHoraFilho(rps, "DataEmissao");
      n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
      if (const TZUReXmlNode* id = ObterFilho(rps, "IdentificacaoRps")) {
        n.IdentificacaoRps.Numero = Trim(ObterTextoFilho(id, "Numero"));
        n.IdentificacaoRps.Serie = Trim(ObterTextoFilho(id, "Serie"));
      }
    }
    const TZUReXmlNode* serv = ObterFilho(dec, "ServicoPrestado");
    if (!serv) serv = ObterFilho(dec, "Servico");
    if (serv) {
      TDadosServico& s = n.Servico;
      s.CodigoTributacaoMunicipio = ObterTextoFilho(serv, "CodigoServico");
      s.Descricao = ComQuebras(ObterTextoFilho(serv, "DescricaoServico"));
      s.Discriminacao = ComQuebras(ObterTextoFilho(serv, "Discriminacao"));
      n.InformacoesComplementares = ObterTextoFilho(serv, "ObservacaoLocalTributado");
      bool ok = false;
      if (ObterFilho(serv, "IssRetido"))
        s.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, ObterTextoFilho(serv, "IssRetido"));
      const TZUReXmlNode* val = ObterFilho(serv, "ValoresServicoPrestado");
      // The amounts may sit in their own group or directly under the service; falling back to the
      // service element lets the same reads cover both.
      if (!val) val = serv;
      TValores& v = s.Valores;
      v.ValorIss = DecimalFilho(val, "ValorIss");
      v.Aliquota = DecimalFilho(val, "Aliquota", kCasasAliquota);
      v.ValorServicos = DecimalFilho(val, "ValorServicos");
      v.ValorPis = DecimalFilho(val, "ValorPis");
      v.ValorCofins = DecimalFilho(val, "ValorCofins");
      v.ValorIr = DecimalFilho(val, "ValorIr");
      v.ValorCsll = DecimalFilho(val, "ValorCsll");
      v.ValorTotalTributos = DecimalFilho(val, "ValTotTributos");
      // ValorInss is not read from this XML, so it adds what Clear left there. PIS 6.50, COFINS
      // 30.00, IR 15.00 and CSLL 10.00 contribute 61.50.
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
      if (const TZUReXmlNode* f = ObterFilho(serv, "Fatura")) {
        // A payment form that is missing or not a number becomes 0. The invoice is kept as a
        // single instalment carrying its own number and amount.
        n.FormaPagamento = StrToIntDef(ObterTextoFilho(f, "FormaPagamentoFatura"), 0);
        TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
        p.Parcela = ObterTextoFilho(f, "NumeroFatura");
        p.Valor = DecimalFilho(f, "ValorFatura");
      }
    }
    if (const TZUReXmlNode* t = ObterFilho(dec, "TomadorServico")) {
      TDadosTomador& d = n.Tomador;
      d.RazaoSocial = ObterTextoFilho(t, "RazaoSocial");
      if (const TZUReXmlNode* id = ObterFilho(t, "IdentificacaoTomador")) {
        d.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
        if (const TZUReXmlNode* doc = ObterFilho(id, "CpfCnpj")) {
          d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(doc, "Cnpj");
          // A taker may be a company or a person: the CPF is looked at just when there is no CNPJ.
          if (d.IdentificacaoTomador.CpfCnpj.empty()) d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(doc, "Cpf");
        }
      }
      if (const TZUReXmlNode* c = ObterFilho(t, "Contato")) d.Contato.Email = ObterTextoFilho(c, "Email");
      if (const TZUReXmlNode* e = ObterFilho(t, "Endereco")) {
        d.Endereco.Endereco = ObterTextoFilho(e, "Endereco");
        d.Endereco.Numero = ObterTextoFilho(e, "NumeroEndereco");
        d.Endereco.Complemento = ObterTextoFilho(e, "ComplementoEndereco");
        d.Endereco.Bairro = ObterTextoFilho(e, "Bairro");
        d.Endereco.CEP = ObterTextoFilho(e, "Cep");
        d.Endereco.UF = ObterTextoFilho(e, "Uf");
        d.Endereco.xMunicipio = ObterTextoFilho(e, "Cidade");
      }
    }
    if (ObterFilho(dec, "RegimeEspecialTributacao")) {
      bool ok = false;
      n.RegimeEspecialTributacao =
          Provider().StrToRegimeEspecialTributacao(ok, ObterTextoFilho(dec, "RegimeEspecialTributacao"));
    }
  }

  // Must come after the declaration: its rate and ISS replace those read there, and the total
  // below starts from the ValorServicos stored there. The discounts are not read from this XML, so
  // they enter the total as Clear left them.
  if (const TZUReXmlNode* val = ObterFilho(no, "ValoresNfe")) {
    TValores& v = n.Servico.Valores;
    v.BaseCalculo = DecimalFilho(val, "BaseCalculo");
    v.Aliquota = DecimalFilho(val, "Aliquota", kCasasAliquota);
    v.ValorIss = DecimalFilho(val, "ValorIss");
    v.ValorLiquidoNfse = DecimalFilho(val, "ValorLiquidoNfe");
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }

  if (const TZUReXmlNode* c = ObterFilho(no, "CancelamentoNFe")) {
    n.NfseCancelamento.Sucesso = false;
    // The element alone does not cancel the note; it counts just when it carries a date. With an
    // empty date Sucesso stays false and the status stays normal.
    if (!ObterTextoFilho(c, "DataCancelamento").empty()) {
      n.NfseCancelamento.Sucesso = true;
      n.NfseCancelamento.DataHora = DataOuDataHoraFilho(c, "DataCancelamento");
      n.MotivoCancelamento = ObterTextoFilho(c, "MotivoCancelamento");
      n.SituacaoNfse = TStatusNFSe::snCancelado;
    }
  }
  LerCampoLink();
}

}  // namespace tarvo::nfse
