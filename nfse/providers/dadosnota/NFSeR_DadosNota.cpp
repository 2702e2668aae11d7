/*
 * Turns a JSON note into the model's TNFSe, either from a "DadosNfse" or "DadosNota" root or from
 * a flat or nested RPS form that one of the systems writes for itself. LerXml parses the text,
 * checks it against the layout's member names, offers it to the virtual LerRpsProprio and, when
 * that declines, passes it to LerRaiz. The readers share the note behind NFSe, the reader's tpXML
 * and the line-break marker, which has to be loaded from the configuration before a text is
 * converted. Beside the model's values they fill Lidos with members as they stood, paired with the
 * value taken from them, so that a writer can put an unchanged member back.
 */
#include "nfse/providers/dadosnota/NFSeR_DadosNota.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/dadosnota/IniDadosNota.h"
#include "nfse/providers/dadosnota/JsonDadosNota.h"

namespace tarvo::nfse {

namespace {

// The document number of a person: its digits, left-padded with zeros (or cut) to the width.
std::string DocumentoDadosNota(const std::string& ATexto, std::size_t ALargura) {
  // With width 11, "123.456.789-01" gives "12345678901"; with width 14 the same text gives
  // "00012345678901". A longer number keeps its leading digits, and a text without digits comes
  // out as a full row of zeros, not as an empty text.
  const std::string d = OnlyNumbers(ATexto);
  return d.size() >= ALargura ? d.substr(0, ALargura) : PadLeft(d, ALargura, '0');
}

// A CEP written as a JSON number loses its leading zero ("01310100" is 1310100): its digits are
// brought back to eight.
std::string CepDadosNota(const std::string& ATexto) {
  // Only a text made of digits alone is padded. One with any other character, such as "1310-100",
  // goes back as it came, and so do an empty text and one that already has eight digits.
  const std::string d = OnlyNumbers(ATexto);
  if (d.empty() || d.size() >= 8 || d != ATexto) return ATexto;
  return PadLeft(d, 8, '0');
}

// Searches a lowered copy but copies from the original, so the text between markers keeps its
// case. Offsets of one string are used on the other, which requires LowerCase to keep the byte
// length. With marker "br", "xBRy" is found at 1: "x" is copied, the replacement added, and the
// copy resumes at 3 with "y".
std::string TrocarSemCaixaDadosNota(const std::string& ATexto, const std::string& ADe, const std::string& APara) {
  // An empty marker would match at the current position again and again without moving forward,
  // and the loop would never end.
  if (ADe.empty()) return ATexto;
  const std::string baixo = LowerCase(ATexto);
  const std::string de = LowerCase(ADe);
  std::string r;
  std::size_t i = 0;
  for (std::size_t p = baixo.find(de); p != std::string::npos; p = baixo.find(de, i)) {
    r.append(ATexto, i, p - i);
    r += APara;
    // The search resumes behind the marker in the source text, so a replacement is not itself
    // searched.
    i = p + de.size();
  }
  // The rest behind the last marker, or the whole text when none was found; i may equal the
  // length, which appends nothing.
  r.append(ATexto, i, std::string::npos);
  return r;
}

}  // namespace

// The variant is copied into FVariante, so the derived constructors can pass a temporary braced
// row.
TNFSeR_DadosNota::TNFSeR_DadosNota(TZUReNFSeXProvider* AOwner, const TVarianteDadosNota& AVariante)
    : TNFSeRClass(AOwner), FVariante(AVariante) {}
TNFSeR_DadosNota::~TNFSeR_DadosNota() = default;

// The byte position in the message counts in the text as parsed, after the BOM is dropped and the
// encoding converted, so it can differ from the position in the file received.
nlohmann::json TNFSeR_DadosNota::AnalisarJson(const std::string& ATexto) {
  std::string texto = EnsureUtf8(StripUtf8Bom(ATexto));
  // A blank replaces the control character one for one, so the length stays the same. The cast to
  // unsigned char matters where char is signed: the bytes of accented UTF-8 letters would be
  // negative there, count as below 0x20 and be blanked.
  for (char& c : texto)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\b' && c != '\n' && c != '\r') c = ' ';
  try {
    return nlohmann::json::parse(texto);
  } catch (const nlohmann::json::parse_error& e) {
    // The library's exception is turned into the framework's own, so callers need to handle one
    // kind of error only.
    throw EZUReNFSeException("Arquivo Json inválido: erro na posição " + std::to_string(e.byte) + " (" + e.what() +
                             ")");
  }
}

// Uses the marker in FpQuebradeLinha, so each public JSON entry point sets that field before it
// reads a text. An empty marker or a case-sensitive variant goes to the base class's conversion.
std::string TNFSeR_DadosNota::ComQuebras(const std::string& ATexto) const {
  if (FpQuebradeLinha.empty() || !FVariante.QuebraSemCaixa) return TNFSeRClass::ComQuebras(ATexto);
  return TrocarSemCaixaDadosNota(ATexto, FpQuebradeLinha, "\r\n");
}

// One known member is enough to accept the object; the values are not looked at. A layout that
// names no members turns the check off. For an array its first element decides, while an empty
// array stands for itself and is refused as a text without an object.
void TNFSeR_DadosNota::VerificarLeiauteJson(const nlohmann::json& AJson) const {
  const std::vector<std::string>& membros = Provider().ConfigGeral().LeiauteLido.Elementos;
  if (membros.empty()) return;
  const nlohmann::json& o = AJson.is_array() && !AJson.empty() ? AJson.front() : AJson;
  std::string recebido = "um texto JSON sem objeto";
  if (o.is_object()) {
    for (const std::string& m : membros)
      if (o.contains(m)) return;
    recebido = "um objeto JSON com";
    int n = 0;
    // At most three names are quoted, to keep the message short. nlohmann::json holds its members
    // sorted by name, so these are the first in that order and not in the document's. With members
    // a, b, c and d the message names a, b and c and ends in the ellipsis.
    for (auto it = o.begin(); it != o.end() && n < 3; ++it, ++n) recebido += (n ? ", \"" : " \"") + it.key() + "\"";
    if (o.size() > 3) recebido += ", …";
    if (o.empty()) recebido = "um objeto JSON vazio";
  }
  RecusarLeiaute(recebido);
}

// The base answer sends LerXml on to LerRaiz; a system without a form of its own simply does not
// override this.
bool TNFSeR_DadosNota::LerRpsProprio(const nlohmann::json&) { return false; }

void TNFSeR_DadosNota::LimparNota(TNFSe& ANota) {
  // The note's kind is the caller's to keep or take (TipoNaNota).
  const TtpXML tipo = ANota.tpXML;
  // Clear is expected to reset the kind along with the rest, hence the copy taken before it and
  // put back after. The overrides of LerRpsProprio call this only once they have recognised their
  // form, so a text they decline leaves the note as it was.
  ANota.Clear();
  ANota.tpXML = tipo;
}

// The order matters: the marker is loaded before any text is converted, the layout check comes
// before anything is written to the note, and the system's own form is tried before the common
// roots.
bool TNFSeR_DadosNota::LerXml() {
  if (Arquivo().empty()) throw EZUReNFSeException("Arquivo Json não carregado.");
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  ListaDeAlertas.clear();
  // An XML document is of another layout: its root names what came.
  if (const std::string t = Trim(std::string(StripUtf8Bom(Arquivo())));
      !t.empty() && t.front() == '<' && !Provider().ConfigGeral().LeiauteLido.Elementos.empty()) {
    TZUReXmlDocument doc;
    doc.LoadFromXml(NormatizarXml(t));
    // The description is taken from the root element, so a document without one gets a fixed
    // wording instead.
    RecusarLeiaute(doc.Root() ? DescreverRecebido(doc.Root()) : "um documento XML vazio");
  }
  const nlohmann::json j = AnalisarJson(Arquivo());
  VerificarLeiauteJson(j);
  // An own form is by definition an RPS, so the kind is settled here without looking for the
  // common roots.
  if (LerRpsProprio(j)) {
    tpXML = TtpXML::txmlRPS;
    if (FVariante.TipoNaNota) NFSe->tpXML = tpXML;
    return true;
  }
  // The root's members tell the kind: a "DadosNfse" written inside an observation is a text.
  const bool nfse = j.is_object() ? j.contains("DadosNfse") : Arquivo().find("DadosNfse") != std::string::npos;
  // LerRaiz sets the reader's tpXML itself, which is why the line after it can copy the kind to
  // the note.
  const bool ok = LerRaiz(j, nfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS);
  if (FVariante.TipoNaNota) NFSe->tpXML = tpXML;
  return ok;
}

// Reads the issued shape directly: neither the layout check nor the system's own form is tried,
// and the note's tpXML is not changed, whatever the variant says. The marker is loaded here
// because this call does not pass through LerXml.
bool TNFSeR_DadosNota::LerJsonNfse(const std::string& ATexto) {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  return LerRaiz(AnalisarJson(ATexto), TtpXML::txmlNFSe);
}

// The counterpart for the "DadosNota" root, with the same limits as LerJsonNfse; a system's own
// RPS form yields false here.
bool TNFSeR_DadosNota::LerJsonRps(const std::string& ATexto) {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  return LerRaiz(AnalisarJson(ATexto), TtpXML::txmlRPS);
}

// Serves both kinds: the root's name and the identification members depend on ATipo, while
// observations, values, taker, RPS and services are read alike. The pointers and references into
// AJson are used only during the call, so a temporary is a fine argument.
bool TNFSeR_DadosNota::LerRaiz(const nlohmann::json& AJson, TtpXML ATipo) {
  using namespace json_dadosnota;
  tpXML = ATipo;
  const bool nfse = ATipo == TtpXML::txmlNFSe;
  const nlohmann::json* raiz = Objeto(AJson, nfse ? "DadosNfse" : "DadosNota");
  // Leaves before the note is cleared, so a missing root keeps the old content; the reader's tpXML
  // has already been set by then.
  if (!raiz) return false;
  const nlohmann::json& r = *raiz;

  TNFSe& n = *NFSe;
  // The note's kind is the caller's to keep or take (TipoNaNota).
  const TtpXML tipoDaNota = n.tpXML;
  n.Clear();
  n.tpXML = tipoDaNota;
  TDadosServico& s = n.Servico;
  s.CodigoMunicipio = Texto(r, "MunicipioPrestacao");
  if (!nfse) {
    bool ok = false;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(r, "NaturezaOperacao"));
    if (const nlohmann::json* a = Objeto(r, "Atividade")) {
      s.CodigoTributacaoMunicipio = Texto(*a, "Codigo");
      s.CodigoCnae = Texto(*a, "CodigoCnae");
      s.ItemListaServico = Texto(*a, "CodigoLc116");
      if (FVariante.DescricaoItemLista) s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
    }
  } else {
    n.Numero = Texto(r, "NumeroNfse");
    n.CodigoVerificacao = Texto(r, "CodigoValidacao");
    // The service may send the link with its ampersands escaped as in XML; they are put back so
    // that the query parameters are separated properly.
    n.Link = StringReplace(Texto(r, "LinkNfse"), "&amp;", "&");
    if (const nlohmann::json* rps = Objeto(r, "Rps")) n.SeriePrestacao = Texto(*rps, "Serie");
    n.DataEmissao = DataIso(Texto(r, "DataEmissao"));
    n.Competencia = DataIso(Texto(r, "Competencia"));
    // The presence of the "Cancelamento" object is the gate, while the code and the reason are
    // read from the root. Code -8 gives a normal note and -2 a cancelled one with its reason; any
    // other number is kept in Situacao without touching SituacaoNfse, and an unreadable one
    // becomes 0.
    if (Objeto(r, "Cancelamento")) {
      n.Situacao = static_cast<int>(StrToInt64Def(Trim(Texto(r, "SituacaoNfse")), 0));
      if (n.Situacao == -8) n.SituacaoNfse = TStatusNFSe::snNormal;
      if (n.Situacao == -2) {
        n.SituacaoNfse = TStatusNFSe::snCancelado;
        n.MotivoCancelamento = Texto(r, "Motivo");
      }
    }
  }
  n.OutrasInformacoes = ComQuebras(Texto(r, "Observacoes"));
  // Keeps the raw text, markers included, next to the converted one. If the program later changes
  // OutrasInformacoes, the two no longer agree and the raw text is not written back.
  GuardarLido(n.Lidos, "Observacoes", r, "Observacoes", n.OutrasInformacoes);

  if (const nlohmann::json* val = Objeto(r, "Valores")) {
    TValores& v = s.Valores;
    // The withholding flag stands at the root, outside "Valores". It has to be set before
    // CalcularTotais, which counts the note's ISS as withheld or not by it.
    v.IssRetido = IssRetido(Texto(r, "IssRetido"));
    v.ValorServicos = Decimal(*val, "ValorServicos");
    v.ValorDeducoes = Decimal(*val, "ValorDeducoes");
    v.ValorPis = Decimal(*val, "ValorPis");
    v.ValorCofins = Decimal(*val, "ValorCofins");
    v.ValorInss = Decimal(*val, "ValorInss");
    v.ValorIr = Decimal(*val, "ValorIr");
    v.ValorCsll = Decimal(*val, "ValorCsll");
    v.OutrasRetencoes = Decimal(*val, "OutrasRetencoes");
    v.DescontoIncondicionado = Decimal(*val, "DescontoIncondicionado");
    v.DescontoCondicionado = Decimal(*val, "DescontoCondicionado");
    v.BaseCalculo = Decimal(*val, "BaseCalculo");
    v.Aliquota = Decimal(*val, "Aliquota");
    v.ValorIss = Decimal(*val, "ValorIss");
    v.ValorTotalTributos = Decimal(*val, "ValorTotalTributos");
    n.ValorCredito = Decimal(*val, "ValorCredito");
    // Runs after all the values it adds up have been read, and before the stated net value, which
    // would otherwise be overwritten.
    CalcularTotais(v);
    // A net value the document states is the note's, whatever its values give.
    if (Membro(*val, "ValorLiquidoNota")) v.ValorLiquidoNfse = Decimal(*val, "ValorLiquidoNota");
    GuardarLido(n.Lidos, "Valores/ValorOutrasDeducoes", *val, "ValorOutrasDeducoes");
    // Tied to the net value in its final state, stated or calculated, so this has to stay after
    // both steps.
    GuardarLido(n.Lidos, "Valores/ValorTotalNota", *val, "ValorTotalNota", v.ValorLiquidoNfse);
  }

  // Shared by provider and taker. A missing "Endereco" or "Contato" object leaves the matching
  // fields alone. City name and state are not read from the JSON: both come from a lookup by the
  // normalised city code, and the state found fills UF only when it is still empty.
  auto lerEndereco = [&](const nlohmann::json& pai, TEndereco& e, TContato& c) {
    if (const nlohmann::json* o = Objeto(pai, "Endereco")) {
      e.Endereco = Texto(*o, "Logradouro");
      e.Numero = Texto(*o, "Numero");
      e.Complemento = Texto(*o, "Complemento");
      e.Bairro = Texto(*o, "Bairro");
      e.CodigoMunicipio = NormatizarCodigoMunicipio(Texto(*o, "Municipio"));
      std::string uf;
      e.xMunicipio = ObterNomeMunicipioUF(static_cast<int>(StrToInt64Def(e.CodigoMunicipio, 0)), uf);
      if (e.UF.empty()) e.UF = uf;
      e.CEP = CepDadosNota(Texto(*o, "Cep"));
    }
    if (const nlohmann::json* o = Objeto(pai, "Contato")) {
      c.Telefone = Texto(*o, "Telefone");
      c.Email = Texto(*o, "Email");
    }
  };

  // Read before the taker, whose company kind depends on the provider's city. An RPS takes just
  // the municipal registration from here; name, document and address are filled for an issued note
  // only.
  if (const nlohmann::json* p = Objeto(r, "Prestador")) {
    TDadosPrestador& pr = n.Prestador;
    pr.IdentificacaoPrestador.InscricaoMunicipal = Texto(*p, "InscricaoMunicipal");
    if (nfse) {
      pr.RazaoSocial = Texto(*p, "RazaoSocial");
      pr.NomeFantasia = Texto(*p, "NomeFantasia");
      pr.IdentificacaoPrestador.CpfCnpj = DocumentoDadosNota(Texto(*p, "Cnpj"), 14);
      lerEndereco(*p, pr.Endereco, pr.Contato);
    }
  }
  if (const nlohmann::json* t = Objeto(r, "Tomador")) {
    TDadosTomador& tom = n.Tomador;
    tom.RazaoSocial = Texto(*t, "RazaoSocial");
    tom.NomeFantasia = Texto(*t, "NomeFantasia");
    // Compared trimmed and in upper case. "J" and "2" mean a company with a 14-digit number, "E" a
    // taker abroad, and any other text, an empty one included, a person with 11 digits.
    const std::string tipo = UpperCase(Trim(Texto(*t, "TipoPessoa")));
    const bool juridica = tipo == "J" || tipo == "2";
    const std::string documento = Texto(*t, "NrDocumento");
    if (tipo == "E") {
      // A taker abroad has a foreign number, which neither width of a Brazilian one fits.
      tom.IdentificacaoTomador.CpfCnpj = Trim(documento);
      tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaPais;
    } else if (juridica) {
      tom.IdentificacaoTomador.CpfCnpj = DocumentoDadosNota(documento, 14);
    } else {
      tom.IdentificacaoTomador.CpfCnpj = DocumentoDadosNota(documento, 11);
      tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
    }
    lerEndereco(*t, tom.Endereco, tom.Contato);
    // Waits until lerEndereco has filled the taker's city code. The same code as the provider's
    // gives a company of the city, a different one a company from outside it.
    if (juridica)
      tom.IdentificacaoTomador.Tipo = tom.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio
                                          ? TTipoPessoa::tpPJdoMunicipio
                                          : TTipoPessoa::tpPJforaMunicipio;
  }
  if (const nlohmann::json* rps = Objeto(r, "Rps")) {
    n.DataEmissaoRps = DataIso(Texto(*rps, "DataEmissao"));
    n.IdentificacaoRps.Numero = Texto(*rps, "Numero");
    n.IdentificacaoRps.Serie = Texto(*rps, "Serie");
    // Kept without a value, since the model takes nothing from this member.
    GuardarLido(n.Lidos, "Rps/Tipo", *rps, "Tipo");
  }
  if (const nlohmann::json* itens = Membro(r, "Servicos"); itens && itens->is_array()) {
    for (const nlohmann::json& i : *itens) {
      // Elements that are no objects are passed over. The path below therefore counts the items
      // created and not the array's positions: in an array of a number followed by an object, the
      // object is item 0, which matches its place in the collection.
      if (!i.is_object()) continue;
      TItemServicoCollectionItem& item = *s.ItemServico.New();
      item.Unidade = Texto(i, "Unidade");
      item.Descricao = ComQuebras(Texto(i, "Descricao"));
      GuardarLido(n.Lidos, CaminhoItem("Servicos", s.ItemServico.Count() - 1, "Descricao"), i, "Descricao",
                  item.Descricao);
      item.Quantidade = Decimal(i, "Quantidade");
      // A unit price is a currency value: four decimal places.
      item.ValorUnitario = std::round(Decimal(i, "ValorUnitario") * 10000.0) / 10000.0;
      // Worked out from the rounded price, not read from the document. A price of 0.33333 becomes
      // 0.3333, and a quantity of 3 then gives 0.9999.
      item.ValorTotal = item.ValorUnitario * item.Quantidade;
    }
  }
  // A root was found, so the read counts as done even when some of its inner objects were missing;
  // their fields stay as Clear left them.
  return true;
}

// -- The RPS of the systems' own forms ---------------------------------------------------------

bool TNFSeR_Aspec::LerRpsProprio(const nlohmann::json& AJson) {
  using namespace json_dadosnota;
  // Takes the object bare or as the first element of an array; further elements are not read. An
  // empty array fails the object test below and is declined.
  const nlohmann::json& o = AJson.is_array() && !AJson.empty() ? AJson.front() : AJson;
  if (!o.is_object() || !o.contains("rpsNumero")) return false;
  TNFSe& n = *NFSe;
  LimparNota(n);
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  TDadosTomador& t = n.Tomador;
  // The member's name says which document it is, never the number's length; the writer puts
  // the number back under the member it came in.
  const char* prestador = o.contains("cpfPessoaPrestador") ? "cpfPessoaPrestador" : "cnpjPessoaPrestador";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = Texto(o, prestador);
  // The member's name is stored together with the number, so the choice between CPF and CNPJ holds
  // only while the number is unchanged.
  n.Lidos.Guardar("membroPrestador", prestador, n.Prestador.IdentificacaoPrestador.CpfCnpj);
  const char* tomador = o.contains("cpfPessoaTomador") ? "cpfPessoaTomador" : "cnpjPessoaTomador";
  t.IdentificacaoTomador.CpfCnpj = Texto(o, tomador);
  if (o.contains("cpfPessoaTomador")) t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
  n.Lidos.Guardar("membroTomador", tomador, t.IdentificacaoTomador.CpfCnpj);
  t.RazaoSocial = Texto(o, "razaoSocialPessoaTomador");
  // The company name comes first, and the person's name serves only when it is empty. The next
  // line keeps the person's member tied to whichever name was taken.
  if (t.RazaoSocial.empty()) t.RazaoSocial = Texto(o, "nomePessoaTomador");
  GuardarLido(n.Lidos, "nomePessoaTomador", o, "nomePessoaTomador", t.RazaoSocial);
  t.NomeFantasia = Texto(o, "nomeFantasiaTomador");
  // The system's own ids of the district and the street: the model has no place for them.
  GuardarLido(n.Lidos, "bairroId", o, "bairroId");
  GuardarLido(n.Lidos, "logradouroId", o, "logradouroId");
  t.Endereco.Bairro = Texto(o, "bairroEnderecoTomador");
  t.Endereco.Endereco = Texto(o, "logradouroEnderecoTomador");
  t.Endereco.Numero = Texto(o, "numeroEnderecoTomador");
  t.Endereco.Complemento = Texto(o, "complementoEnderecoTomador");
  t.IdentificacaoTomador.InscricaoEstadual = Texto(o, "inscricaoEstadualTomador");
  t.IdentificacaoTomador.InscricaoMunicipal = Texto(o, "inscricaoMunicipalTomador");
  // Area code and number are joined without a separator: "11" and "33334444" give "1133334444".
  t.Contato.Telefone = Texto(o, "dddFixoTomador") + Texto(o, "telefoneFixoTomador");
  t.Contato.Email = Texto(o, "emailTomador");
  if (const nlohmann::json* pais = Objeto(o, "paisLocalPrestacaoServico"))
    t.Endereco.CodigoPais = static_cast<int>(Decimal(*pais, "codigoBacen"));
  // The writer names the taker's city as the place, unless the note puts it at the provider's.
  if (const nlohmann::json* local = Objeto(o, "localPrestacaoServico")) t.Endereco.CodigoMunicipio = Texto(*local, "codIBGE");
  if (const nlohmann::json* servico = Objeto(o, "servico")) s.ItemListaServico = Texto(*servico, "codigo");
  if (Variante().DescricaoItemLista) s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  v.Aliquota = Decimal(o, "aliquota");
  v.IssRetido = IssRetido(Texto(o, "issRetidoPeloTomador"));
  s.Discriminacao = ComQuebras(Texto(o, "discriminacaoServico"));
  // Must follow the conversion above, because the converted text is the value the writer's
  // comparison needs.
  GuardarLido(n.Lidos, "discriminacaoServico", o, "discriminacaoServico", s.Discriminacao);
  v.ValorServicos = Decimal(o, "valorTotal");
  v.ValorDeducoes = Decimal(o, "valorDeducoes");
  v.DescontoCondicionado = Decimal(o, "descontoCondicionado");
  v.DescontoIncondicionado = Decimal(o, "descontoIncondicionado");
  v.BaseCalculo = Decimal(o, "valorBaseCalculo");
  v.ValorCofins = Decimal(o, "cofins");
  v.ValorCsll = Decimal(o, "csll");
  v.ValorInss = Decimal(o, "inss");
  v.ValorIr = Decimal(o, "irrf");
  v.ValorPis = Decimal(o, "pisPasep");
  n.DataEmissaoRps = DataBrasileira(Texto(o, "rpsDataEmissaoStr"));
  n.IdentificacaoRps.Serie = Texto(o, "rpsSerie");
  n.IdentificacaoRps.Numero = Texto(o, "rpsNumero");
  return true;
}

bool TNFSeR_eISS::LerRpsProprio(const nlohmann::json& AJson) {
  using namespace json_dadosnota;
  // The form is recognised by this member alone; without it the note is not cleared and LerXml
  // goes on to the common roots.
  const nlohmann::json* o = Objeto(AJson, "NotaFiscal");
  if (!o) return false;
  TNFSe& n = *NFSe;
  LimparNota(n);
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  TDadosTomador& t = n.Tomador;
  bool ok = false;
  n.DataEmissao = DataBrasileira(Texto(*o, "Vencimento"));
  // The month of the service, which the writer takes from the due date's for a note it issues.
  const std::string mesDoVencimento = n.DataEmissao > 0 ? FormatDateTime("yyyy-mm", n.DataEmissao) : std::string();
  // Month and year are both tied to the same "yyyy-mm" text. A due date of 05/03/2024 gives
  // "2024-03", so moving it to another month or year makes both kept members lapse, while another
  // day in March 2024 keeps them. Without a readable date the text is empty.
  GuardarLido(n.Lidos, "MesPrestacao", *o, "MesPrestacao", mesDoVencimento);
  GuardarLido(n.Lidos, "AnoPrestacao", *o, "AnoPrestacao", mesDoVencimento);
  GuardarLido(n.Lidos, "PercentualIbpt", *o, "PercentualIbpt");
  s.ItemListaServico = Texto(*o, "CodigoServico");
  if (Variante().DescricaoItemLista) s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  // A "0" stands for no city and is not stored as a code.
  if (const std::string m = Texto(*o, "CodigoIbgeMunicipioPrestacao"); m != "0") n.Prestador.Endereco.CodigoMunicipio = m;
  v.ValorServicos = Decimal(*o, "Valor");
  v.ValorDeducoes = Decimal(*o, "ValorDeducao");
  v.DescontoCondicionado = Decimal(*o, "ValorDescontoCondicional");
  v.DescontoIncondicionado = Decimal(*o, "ValorDescontoIncondicional");
  v.ValorPis = Decimal(*o, "ValorPis");
  v.ValorCofins = Decimal(*o, "ValorCofins");
  v.ValorIr = Decimal(*o, "ValorIrrf");
  v.ValorInss = Decimal(*o, "ValorInss");
  v.ValorCsll = Decimal(*o, "ValorCsll");
  v.OutrasRetencoes = Decimal(*o, "ValorOutrasRetencoes");
  v.Aliquota = Decimal(*o, "Aliquota");
  s.Tributacao = Provider().StrToTributacao(ok, Texto(*o, "Tributacao"));
  n.OutrasInformacoes = ComQuebras(Texto(*o, "Observacoes"));
  GuardarLido(n.Lidos, "Observacoes", *o, "Observacoes", n.OutrasInformacoes);
  s.CodigoPais = static_cast<int>(Decimal(*o, "PaisPrestacao"));
  n.ConstrucaoCivil.Art = Texto(*o, "CodigoArt");
  n.ConstrucaoCivil.nCei = Texto(*o, "MatriculaCei");
  n.IdentificacaoRps.Numero = Texto(*o, "Correlacao");
  if (const nlohmann::json* tom = Objeto(*o, "Tomador")) {
    t.IdentificacaoTomador.InscricaoMunicipal = Texto(*tom, "Ccm");
    if (const nlohmann::json* d = Objeto(*tom, "Documento")) {
      // Texto gives the same text for a JSON number and a string, so 1 and "1" both match below.
      // Another code leaves the taker's kind as it was.
      const std::string tipo = Texto(*d, "Tipo");
      t.IdentificacaoTomador.CpfCnpj = Texto(*d, "Valor");
      // The layout's codes: 1 a person, 2 a company in Brazil (the writer's "2" for every
      // company kind), 3 a taker from abroad.
      if (tipo == "1") t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
      else if (tipo == "2") t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
      else if (tipo == "3") t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaPais;
    }
    t.RazaoSocial = Texto(*tom, "Nome");
    t.IdentificacaoTomador.InscricaoEstadual = Texto(*tom, "RgIe");
    t.Contato.Telefone = Texto(*tom, "Telefone");
    t.Contato.Email = Texto(*tom, "Email");
    if (const nlohmann::json* e = Objeto(*tom, "Endereco")) {
      t.Endereco.Endereco = Texto(*e, "Logradouro");
      t.Endereco.Numero = Texto(*e, "Numero");
      t.Endereco.Complemento = Texto(*e, "Complemento");
      t.Endereco.Bairro = Texto(*e, "Bairro");
      t.Endereco.CEP = CepDadosNota(Texto(*e, "Cep"));
      t.Endereco.xMunicipio = Texto(*e, "Cidade");
      t.Endereco.UF = Texto(*e, "Estado");
      t.Endereco.xPais = Texto(*e, "Pais");
    }
  }
  // Placed after the taker's block because it is tied to the country read there; without an
  // address that country is empty.
  GuardarLido(n.Lidos, "TomadorPais", *o, "TomadorPais", t.Endereco.xPais);
  // Whether the service is outside the city, which the writer tells from the two cities' codes
  // for a note it issues.
  GuardarLido(n.Lidos, "ForaDoMunicipio", *o, "ForaDoMunicipio",
              n.Prestador.Endereco.CodigoMunicipio + "|" + t.Endereco.CodigoMunicipio);
  if (const nlohmann::json* itens = Membro(*o, "Itens"); itens && itens->is_array())
    for (const nlohmann::json& i : *itens) {
      if (!i.is_object()) continue;
      TItemServicoCollectionItem& item = *s.ItemServico.New();
      item.Quantidade = Decimal(i, "Quantidade");
      item.ValorUnitario = Decimal(i, "ValorUnitario");
      item.Descricao = ComQuebras(Texto(i, "Descricao"));
      GuardarLido(n.Lidos, CaminhoItem("Itens", s.ItemServico.Count() - 1, "Descricao"), i, "Descricao",
                  item.Descricao);
    }
  return true;
}

bool TNFSeR_XTRTecnologia::LerRpsProprio(const nlohmann::json& o) {
  using namespace json_dadosnota;
  // Only a bare object is accepted here, with no look into an array, and the check comes before
  // the note is cleared.
  if (!o.is_object() || !o.contains("nrrps")) return false;
  TNFSe& n = *NFSe;
  LimparNota(n);
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  TDadosTomador& t = n.Tomador;
  bool ok = false;
  n.DataEmissao = DataBrasileira(Texto(o, "data_emissao"));
  const int ano = static_cast<int>(Decimal(o, "ano"));
  const int mes = static_cast<int>(Decimal(o, "mes"));
  // The competence is the first day of the month: ano 2024 and mes 3 give 1 March 2024. A missing
  // year reads as 0, and a month such as 13 fails TryEncodeDate; in both cases Competencia keeps
  // its cleared value.
  if (TDateTime c = 0; ano > 0 && TryEncodeDate(ano, mes, 1, c)) n.Competencia = c;
  v.ValorServicos = Decimal(o, "valor_nota");
  n.OutrasInformacoes = ComQuebras(Texto(o, "obs"));
  GuardarLido(n.Lidos, "obs", o, "obs", n.OutrasInformacoes);
  // The system's id and number of the note, the substituted note, the materials' value and the
  // cancellation's reason, which an RPS the program issues sends empty or zero.
  for (const char* semValor : {"id", "nr_nota", "nrnotasub", "valor_materiais", "motivo_canc"})
    GuardarLido(n.Lidos, semValor, o, semValor);
  s.ItemListaServico = Texto(o, "cod_issqn");
  s.CodigoCnae = Texto(o, "cod_cnae");
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, Texto(o, "modalidade"));
  n.IdentificacaoRps.Numero = Texto(o, "nrrps");
  s.MunicipioPrestacaoServico = Texto(o, "local");
  t.RazaoSocial = Texto(o, "nome_tomador");
  t.IdentificacaoTomador.InscricaoMunicipal = Texto(o, "tinscricao");
  t.IdentificacaoTomador.CpfCnpj = Texto(o, "tcnpjcpf");
  t.Endereco.Endereco = Texto(o, "tlogradouro");
  t.Endereco.Numero = Texto(o, "tnumero");
  t.Endereco.Complemento = Texto(o, "tcomplemento");
  t.Endereco.Bairro = Texto(o, "tbairro");
  t.Endereco.xMunicipio = Texto(o, "tcidade");
  t.Endereco.UF = Texto(o, "tuf");
  t.Endereco.CEP = CepDadosNota(Texto(o, "tcep"));
  t.Contato.Email = Texto(o, "temail");
  t.Contato.Telefone = Texto(o, "tfone");
  v.BaseCalculo = Decimal(o, "valor_base");
  // The two discount members differ by one letter: "valor_desc" is the conditional discount and
  // "valor_desci" the unconditional one.
  v.DescontoCondicionado = Decimal(o, "valor_desc");
  v.DescontoIncondicionado = Decimal(o, "valor_desci");
  v.Aliquota = Decimal(o, "aliquota_iss");
  v.ValorIss = Decimal(o, "valor_iss");
  v.ValorDeducoes = Decimal(o, "valor_outros");
  v.ValorInss = Decimal(o, "valor_inss");
  v.ValorIr = Decimal(o, "valor_ir");
  v.ValorPis = Decimal(o, "valor_pis");
  v.ValorCofins = Decimal(o, "valor_cofins");
  v.ValorCsll = Decimal(o, "valor_csll");
  n.ConstrucaoCivil.CodigoObra = Texto(o, "codigo_obra");
  n.ConstrucaoCivil.Art = Texto(o, "nr_art");
  if (const nlohmann::json* itens = Membro(o, "itens"); itens && itens->is_array())
    for (const nlohmann::json& i : *itens) {
      if (!i.is_object()) continue;
      TItemServicoCollectionItem& item = *s.ItemServico.New();
      item.Descricao = ComQuebras(Texto(i, "descricao"));
      GuardarLido(n.Lidos, CaminhoItem("itens", s.ItemServico.Count() - 1, "descricao"), i, "descricao",
                  item.Descricao);
      // The line total is taken as stated; quantity and unit price are not read in this form.
      item.ValorTotal = Decimal(i, "valor_total");
      // Only "N", in either case, marks an item as not taxable; a missing member or any other text
      // counts as taxable.
      item.Tributavel = UpperCase(Texto(i, "tributavel")) == "N" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
    }
  return true;
}

// The braces fill TVarianteDadosNota by position: TipoNaNota, QuebraSemCaixa, DescricaoItemLista.
// Reordering the struct's fields would silently change all four systems. Here the note takes the
// kind read, the marker is matched through the base class, and service codes bring their
// description.
TNFSeR_Bauhaus::TNFSeR_Bauhaus(TZUReNFSeXProvider* AOwner) : TNFSeR_DadosNota(AOwner, {true, false, true}) {}
TNFSeR_Bauhaus::~TNFSeR_Bauhaus() = default;
// The kind flows the other way than in LerXml: the INI reader works on the note, and the reader
// then takes its tpXML from there.
bool TNFSeR_Bauhaus::LerIni() {
  LerIniDadosNota(TFormaIniDadosNota::Bauhaus, Arquivo(), *NFSe, Provider());
  tpXML = NFSe->tpXML;
  return true;
}
// The kind read stays with the reader and the note keeps its own, which is why clearing has to
// preserve it. The line-break marker is matched in any letter case.
TNFSeR_Aspec::TNFSeR_Aspec(TZUReNFSeXProvider* AOwner) : TNFSeR_DadosNota(AOwner, {false, true, true}) {}
TNFSeR_Aspec::~TNFSeR_Aspec() = default;
// The reader takes the note's kind here as well, although this variant does not pass the kind from
// reader to note on a JSON read.
bool TNFSeR_Aspec::LerIni() {
  LerIniDadosNota(TFormaIniDadosNota::Aspec, Arquivo(), *NFSe, Provider());
  tpXML = NFSe->tpXML;
  return true;
}
TNFSeR_eISS::TNFSeR_eISS(TZUReNFSeXProvider* AOwner) : TNFSeR_DadosNota(AOwner, {true, false, true}) {}
TNFSeR_eISS::~TNFSeR_eISS() = default;
// The last flag is off, so a service code from an RPS is stored without looking up its
// description.
TNFSeR_XTRTecnologia::TNFSeR_XTRTecnologia(TZUReNFSeXProvider* AOwner)
    : TNFSeR_DadosNota(AOwner, {true, false, false}) {}
TNFSeR_XTRTecnologia::~TNFSeR_XTRTecnologia() = default;

}  // namespace tarvo::nfse
