/*
 * Builds the XML record of one RPS, a Reg20Item, from the note model. GerarXml fills the record
 * field by field and then hangs on it the group of taxes and the group of additional fields, which
 * private helpers build and return as nodes that the parent takes over. Two words in the taker's
 * document, CONSUMIDOR and EXTERIOR, change how the taker's address, postcode and registration are
 * filled. Amounts and some texts go through helpers that give preference to what a record read had
 * stated, so they need the model value as well as the text to write.
 */
#include "nfse/providers/conam/NFSeW_Conam.h"

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/conam/NFSeR_Conam.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// The system's city names: no apostrophe, no accent, upper case.
std::string CidadeConam(const std::string& nome) {
  // The apostrophe becomes a space and is not simply dropped: "Santa Bárbara d'Oeste" gives "SANTA
  // BARBARA D OESTE".
  return UpperCase(RemoverAcentosAscii(StringReplace(nome, "'", " ")));
}

// The text's line breaks, and the writer's line-break text, as the system's marker.
std::string ComMarcadorConam(const std::string& texto, const std::string& quebraEscritor, const std::string& marcador) {
  // CR LF pairs are first reduced to LF, so that a Windows line break gives one marker and leaves
  // no stray CR behind. The writer's own break text is replaced last, and skipped when empty, as
  // there is then nothing to search for.
  std::string r = StringReplace(StringReplace(texto, "\r\n", "\n"), "\n", marcador);
  return quebraEscritor.empty() ? r : StringReplace(r, quebraEscritor, marcador);
}

}  // namespace

TNFSeW_Conam::TNFSeW_Conam(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_Conam::~TNFSeW_Conam() = default;

// Alerts and document are cleared first, so a second run starts without the former record's
// content. The comma is set after Configuracao() so that it is the separator in force when the
// amounts are formatted below.
bool TNFSeW_Conam::GerarXml() {
  Configuracao();
  Opcoes().DecimalChar = ',';
  ListaDeAlertas.clear();
  Document().Clear();

  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  const TDadosTomador& t = n.Tomador;
  const TDadosPrestador& p = n.Prestador;
  const std::string documento = Trim(t.IdentificacaoTomador.CpfCnpj);
  // The comparison ignores outer spaces but not case: "consumidor" in lower case is handled as an
  // ordinary document number, of which OnlyNumbers keeps nothing.
  const bool consumidor = documento == "CONSUMIDOR";
  const bool exterior = documento == "EXTERIOR";
  const std::string& quebra = Provider().ConfigGeral().QuebradeLinha;

  TNoXml raiz = CreateElement("Reg20Item");
  auto texto = [&](const char* tag, int max, const std::string& valor, std::string_view descricao = {}) {
    Campo(*raiz, tcStr, tag, 1, max, 1, valor, descricao);
  };
  auto uf = [&](const char* tag, const std::string& valor) {
    Campo(*raiz, tcStr, tag, 2, 2, 1, valor);
  };
  // An amount a record read stated is written as it stood (with its point, its decimals); an
  // issued note's with the layout's comma and two places.
  const std::string grupo = TNFSeR_Conam::GrupoRegistro;
  auto decimal = [&](const char* tag, int max, double valor) {
    raiz->AppendChild(AddNodeLido(grupo, tcDe2, "#1", tag, 1, max, 1, valor));
  };
  // A text an issued note's writer makes from the model value Chave, as a record read stated it.
  auto declarado = [&](const char* tag, int max, const std::string& chave, const std::string& escrito,
                       const std::string& descricao = {}) {
    raiz->AppendChild(AddNodeLido(grupo, "#1", tag, 1, max, 1, chave, escrito, descricao));
  };

  declarado("TipoNFS", 3, TNFSeR_Conam::ChaveTipoNFS(n), TNFSeR_Conam::ChaveTipoNFS(n));
  texto("NumRps", 9, n.IdentificacaoRps.Numero, "Numero do RPS");
  // An empty series is written as "001", but the key handed over stays the model's own empty
  // value, since the default was made here and not read.
  declarado("SerRps", 3, n.IdentificacaoRps.Serie,
            n.IdentificacaoRps.Serie.empty() ? std::string("001") : n.IdentificacaoRps.Serie, "Serie do RPS");
  texto("DtEmi", 10, FormatDateTime("dd/mm/yyyy", n.DataEmissaoRps));
  // Two situations mean that the tax is not withheld; any other value of IssRetido is written as
  // "SIM".
  texto("RetFonte", 3,
        v.IssRetido == TnfseSituacaoTributaria::stNormal ||
                v.IssRetido == TnfseSituacaoTributaria::stDevidoForaMunicipioNaoRetido
            ? "NAO"
            : "SIM");
  texto("CodSrv", 5, n.Servico.ItemListaServico);
  // The marker comes from the provider's QuebradeLinha, two backslashes in its configuration, so
  // the lines A and B go out as the single text A\\B.
  texto("DiscrSrv", 4000, ComMarcadorConam(n.Servico.Discriminacao, Opcoes().QuebraLinha, quebra));
  decimal("VlNFS", 16, v.ValorServicos);
  decimal("VlDed", 16, v.ValorDeducoes);
  texto("DiscrDed", 4000, ComMarcadorConam(v.JustificativaDeducao, Opcoes().QuebraLinha, quebra));
  decimal("VlBasCalc", 16, v.BaseCalculo);
  decimal("AlqIss", 5, v.Aliquota);
  decimal("VlIss", 16, v.ValorIss);
  decimal("VlIssRet", 16, v.ValorIssRetido);
  // The two special words must bypass OnlyNumbers, which would strip them to an empty text.
  declarado("CpfCnpTom", 14, t.IdentificacaoTomador.CpfCnpj, consumidor || exterior ? documento : OnlyNumbers(documento));
  texto("RazSocTom", 60, t.RazaoSocial);
  texto("TipoLogtom", 10, t.Endereco.TipoLogradouro);
  texto("LogTom", 60, t.Endereco.Endereco);
  texto("NumEndTom", 10, t.Endereco.Numero);
  texto("ComplEndTom", 60, t.Endereco.Complemento);
  texto("BairroTom", 60, t.Endereco.Bairro);
  // A foreign taker gets the fixed pair EXTERIOR and EX. An unidentified consumer has no address
  // of its own to rely on, so the provider's city and state stand in for it.
  texto("MunTom", 60,
        exterior ? std::string("EXTERIOR") : CidadeConam(consumidor ? p.Endereco.xMunicipio : t.Endereco.xMunicipio));
  uf("SiglaUFTom", exterior ? std::string("EX") : consumidor ? p.Endereco.UF : t.Endereco.UF);
  declarado("CepTom", 8, t.Endereco.CEP, consumidor || exterior ? std::string("00000000") : OnlyNumbers(t.Endereco.CEP));
  // The layout takes the telephone's last eight digits: a longer number is cut with an alert.
  const std::string fone = consumidor ? std::string() : OnlyNumbers(t.Contato.Telefone);
  // Example: the digits 12345678901 are eleven, so the first three are cut and 45678901 is
  // written. When the telephone still matches a text kept from a record read, nothing is cut and
  // no alert is raised, because that text is written as it stood.
  const bool cortado = fone.size() > MaxDigitosTelefone && !NFSe->Lidos.Texto(grupo + "/Telefone", t.Contato.Telefone);
  declarado("Telefone", 10, t.Contato.Telefone, cortado ? fone.substr(fone.size() - MaxDigitosTelefone) : fone);
  if (cortado)
    wAlerta("#1", "Telefone", "", "Telefone com mais de " + std::to_string(MaxDigitosTelefone) + " dígitos (" + fone +
                                      "): enviados os " + std::to_string(MaxDigitosTelefone) + " últimos");
  texto("InscricaoMunicipal", 20, consumidor || exterior ? std::string() : t.IdentificacaoTomador.InscricaoMunicipal);
  // The place of service is written as a whole group or not at all: with any other value of this
  // field none of its eight elements appears.
  if (n.LogradouLocalPrestacaoServico == TLogradouroLocalPrestacaoServico::llpPrestador) {
    texto("TipoLogLocPre", 10, p.Endereco.TipoLogradouro);
    texto("LogLocPre", 60, p.Endereco.Endereco);
    texto("NumEndLocPre", 10, p.Endereco.Numero);
    texto("ComplEndLocPre", 60, p.Endereco.Complemento);
    texto("BairroLocPre", 60, p.Endereco.Bairro);
    texto("MunLocPre", 60, CidadeConam(p.Endereco.xMunicipio));
    uf("SiglaUFLocpre", p.Endereco.UF);
    texto("CepLocPre", 8, p.Endereco.CEP);
  }
  texto("Email1", 120, t.Contato.Email);
  // The list holds the further addresses after the taker's own; its first two entries are used,
  // and from the third on they are not sent.
  if (n.email.Count() >= 1) texto("Email2", 120, n.email.Items(0)->emailCC);
  if (n.email.Count() >= 2) texto("Email3", 120, n.email.Items(1)->emailCC);
  // The condition mirrors what GerarReg30 writes, so that no empty Reg30 is appended. A change to
  // the filter there has to be made here too.
  if (v.AliquotaPis > 0 || v.AliquotaCofins > 0 || v.AliquotaCsll > 0 || v.AliquotaInss > 0 || v.AliquotaIr > 0 ||
      n.Servico.Imposto.Count() > 0)
    raiz->AppendChild(GerarReg30());
  if (n.Genericos.Count() > 0) raiz->AppendChild(GerarReg40());
  // Done once all children are in place and before the move, after which raiz no longer holds the
  // record.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

// The five federal taxes come first, in the order of the table, and are chosen by their rate: one
// with a value but a rate of zero is left out. The collection's taxes follow without such a
// filter.
TNFSeWClass::TNoXml TNFSeW_Conam::GerarReg30() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("Reg30");
  const struct {
    const char* Sigla;
    double Aliquota;
    double Valor;
  } tributos[] = {{"PIS", v.AliquotaPis, v.ValorPis},
                  {"COFINS", v.AliquotaCofins, v.ValorCofins},
                  {"CSLL", v.AliquotaCsll, v.ValorCsll},
                  {"INSS", v.AliquotaInss, v.ValorInss},
                  {"IR", v.AliquotaIr, v.ValorIr}};
  for (const auto& t : tributos)
    if (t.Aliquota > 0) no->AppendChild(GerarReg30Item(t.Sigla, t.Aliquota, t.Valor));
  // The other taxes of the service, each by its acronym (the layout's TributoSigla is free text).
  const TImpostoCollection& outros = NFSe->Servico.Imposto;
  for (int i = 0; i < outros.Count(); ++i) {
    const TImpostoCollectionItem& t = *outros.Items(i);
    no->AppendChild(GerarReg30Item(t.Descricao, t.Aliquota, t.Valor));
  }
  return no;
}

// The acronym is both the text of TributoSigla and, through GrupoDoTributo, the key to the amounts
// read for that tax, which keeps the rate of PIS apart from that of COFINS. The size limit of six
// is just what "COFINS" needs.
TNFSeWClass::TNoXml TNFSeW_Conam::GerarReg30Item(const std::string& Sigla, double Aliquota, double Valor) {
  TNoXml no = CreateElement("Reg30Item");
  no->AppendChild(AddNode(tcStr, "#1", "TributoSigla", 1, 6, 1, Sigla));
  const std::string grupo = TNFSeR_Conam::GrupoDoTributo(Sigla);
  no->AppendChild(AddNodeLido(grupo, tcDe2, "#1", "TributoAliquota", 1, 5, 1, Aliquota));
  no->AppendChild(AddNodeLido(grupo, tcDe2, "#1", "TributoValor", 1, 16, 1, Valor));
  return no;
}

// Writes one item for each additional field, in the collection's order. The caller checks that
// there is at least one, otherwise the result would be an empty Reg40.
TNFSeWClass::TNoXml TNFSeW_Conam::GerarReg40() {
  TNoXml no = CreateElement("Reg40");
  const TGenericosCollection& campos = NFSe->Genericos;
  for (int i = 0; i < campos.Count(); ++i) {
    const TGenericosCollectionItem& c = *campos.Items(i);
    TNoXml item = CreateElement("Reg40Item");
    // The layout states no size for them.
    item->AppendChild(AddNode(tcStr, "#1", "SiglaCpoAdc", 1, 0xFFFF, 1, c.Titulo));
    item->AppendChild(AddNode(tcStr, "#1", "ConteudoCpoAdc", 1, 0xFFFF, 1, c.Descricao));
    no->AppendChild(std::move(item));
  }
  return no;
}

}  // namespace tarvo::nfse
