/*
 * Builds the eGoverneISS note from the shared NFSe object, for a note being issued as well as for
 * one read earlier by TNFSeR_eGoverneISS. GerarXml creates the root, appends the fields in a fixed
 * sequence, calls GerarTomador for the taker and hands the finished tree over as the document's
 * root. PrefixoPadrao is shared state that decides the prefix of the elements created next, so
 * both methods switch it at precise points. Texts recorded in Lidos take precedence over derived
 * ones while the values behind them are unchanged.
 */
#include "nfse/providers/egoverneiss/NFSeW_eGoverneISS.h"

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/egoverneiss/ZUReNFSeProvidereGoverneISS.h"

namespace tarvo::nfse {

namespace {

// Lower case matters: the reader compares these flags with exactly "true".
const char* LogicoEGov(bool b) { return b ? "true" : "false"; }

}  // namespace

TNFSeW_eGoverneISS::TNFSeW_eGoverneISS(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_eGoverneISS::~TNFSeW_eGoverneISS() = default;

// A blank country counts as Brazil, so a note without one is not marked foreign: "" and " Brasil "
// give false, "URUGUAI" gives true.
bool TNFSeW_eGoverneISS::TomadorEstrangeiro(const TNFSe& ANFSe) {
  const std::string& pais = ANFSe.Tomador.Endereco.xPais;
  return !Trim(pais).empty() && !SameText(Trim(pais), "BRASIL");
}

bool TNFSeW_eGoverneISS::GerarXml() {
  using enum TZUReTipoCampo;
  Configuracao();
  // Alerts and nodes of a previous generation are dropped first, so that they do not mix with this
  // note's.
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  const TEndereco& e = n.Tomador.Endereco;
  // Only the number is reduced to digits; the series is appended as it stands, so number "12-3"
  // with series "A" gives "123A".
  n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;

  // The root alone is created under "eis"; the prefix changes to "eis1" right after it, before any
  // field is created.
  PrefixoPadrao = "eis";
  TNoXml raiz = CreateElement("NotaFiscal");
  // A prefix whose address is blank is left undeclared.
  for (const auto& [prefixo, uri] : NameSpacesDadoseGoverneISS(Provider()))
    if (!Trim(uri).empty()) raiz->SetNamespace(uri, prefixo);
  PrefixoPadrao = "eis1";

  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*raiz, tcStr, tag, min, max, ocorrencia, valor);
  };
  // An optional value the document read stated is written again, a zero too.
  auto valor = [&](TZUReTipoCampo tipo, const char* tag, int ocorrencia, double d) {
    // An optional amount is raised to required when the document read contained its element. Thus
    // ValorIR 0.00 is written again if it was stated, and otherwise follows the optional rule.
    Campo(*raiz, tipo, tag, 1, 15, ocorrencia == 0 && n.Lidos.Grupo().count(tag) ? 1 : ocorrencia, d);
  };
  // A value the writer makes for an issued note, as the document read stated it while the
  // value it came from is unchanged.
  auto lido = [&](const char* tag, int min, int max, const std::string& valor, const std::string& escrito) {
    raiz->AppendChild(AddNodeLido("NotaFiscal", "#1", tag, min, max, 1, valor, escrito));
  };
  const TEndereco& p = n.Prestador.Endereco;
  const bool estrangeiro = TomadorEstrangeiro(n);

  valor(tcDe4, "Aliquota", 1, v.Aliquota);
  texto("Atividade", 1, 9, 1, n.Servico.ItemListaServico);
  lido("CEPPrestacaoServico", 1, 36, p.CEP, e.CEP);
  texto("ChaveAutenticacao", 1, 36, 1, ChaveAcesso);
  lido("CidadePrestacaoServico", 1, 36, p.xMunicipio, e.xMunicipio);
  texto("CodObra", 1, 15, 0, n.ConstrucaoCivil.CodigoObra);
  // The date belongs to the receipt, so it is left out when the note has no receipt number.
  if (!n.IdentificacaoRps.Numero.empty())
    raiz->AppendChild(AddNode(tcDat, "#1", "DataRecibo", 1, 10, 0, Variant::FromDateTime(n.DataEmissaoRps)));
  lido("EnderecoPrestacaoServico", 1, 36, p.Endereco, e.Endereco);
  texto("EqptoRecibo", 1, 5, 0, n.EqptoRecibo);
  lido("EstadoPrestacaoServico", 2, 2, p.UF, e.UF);
  // Inverse of Producao, matching the reader: a note with snNao is written as "true".
  texto("Homologacao", 4, 5, 1, LogicoEGov(n.Producao == TnfseSimNao::snNao));
  texto("InformacoesAdicionais", 1, 2300, 0, n.OutrasInformacoes);
  texto("NotaSubstituida", 1, 10, 0, n.NfseSubstituida);
  lido("NotificarTomadorPorEmail", 4, 5, n.Tomador.Contato.Email, LogicoEGov(!n.Tomador.Contato.Email.empty()));
  texto("NumeroCDC", 1, 15, 0, n.ConstrucaoCivil.Art);
  texto("NumeroCei", 1, 15, 0, n.ConstrucaoCivil.nCei);
  texto("NumeroRecibo", 1, 15, 0, n.IdentificacaoRps.Numero);
  // Both this flag and TomadorEstrangeiro come from the taker's country, so changing the country
  // replaces the recorded text of the two together.
  lido("SemIncidenciaISS", 4, 5, e.xPais, LogicoEGov(estrangeiro));
  texto("SimplesNacional", 4, 5, 1, LogicoEGov(n.OptanteSimplesNacional == TnfseSimNao::snSim));
  const bool retido = v.IssRetido == TnfseSituacaoTributaria::stRetencao;
  // The minimum length follows the word written: four letters for "true", five for "false".
  texto("SubstituicaoTributaria", retido ? 4 : 5, 5, 1, LogicoEGov(retido));
  // Without a CPF or CNPJ the whole taker group is omitted, including any name or address filled
  // in.
  if (!n.Tomador.IdentificacaoTomador.CpfCnpj.empty()) raiz->AppendChild(GerarTomador());
  lido("TomadorEstrangeiro", 4, 5, e.xPais, LogicoEGov(estrangeiro));
  valor(tcDe2, "Valor", 1, v.ValorServicos);
  valor(tcDe2, "ValorCSLL", 0, v.ValorCsll);
  valor(tcDe2, "ValorCOFINS", 0, v.ValorCofins);
  valor(tcDe2, "ValorDeducao", 1, v.ValorDeducoes);
  valor(tcDe2, "ValorINSS", 0, v.ValorInss);
  valor(tcDe2, "ValorIR", 0, v.ValorIr);
  valor(tcDe2, "ValorOutrosImpostos", 0, v.OutrasRetencoes);
  valor(tcDe2, "ValorPisPasep", 0, v.ValorPis);
  valor(tcDe2, "ValorRepasse", 0, v.ValorRepasse);
  // Runs after the last field, when the tree is complete, and before the root is moved away, since
  // raiz is empty from then on.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

// The group element itself is created under the caller's "eis1", and only its contents, the
// address included, under "eis2". The prefix must be back to "eis1" on return, because GerarXml
// goes on to write the remaining fields.
TNFSeWClass::TNoXml TNFSeW_eGoverneISS::GerarTomador() {
  using enum TZUReTipoCampo;
  const TDadosTomador& t = NFSe->Tomador;
  const TEndereco& e = t.Endereco;
  TNoXml tomador = CreateElement("Tomador");
  PrefixoPadrao = "eis2";
  auto texto = [&](TZUReXmlNode& pai, const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(pai, tcStr, tag, min, max, ocorrencia, valor);
  };
  const std::string& documento = t.IdentificacaoTomador.CpfCnpj;
  // The length picks the tag: 11 characters give CPF, 14 give CNPJ. An empty document does not
  // reach this point, as GerarXml skips the group.
  texto(*tomador, documento.size() <= 11 ? "CPF" : "CNPJ", 1, 14, 1, documento);
  const std::string telefone = OnlyNumbers(t.Contato.Telefone);
  // Ten digits carry a two-digit area code and eleven a three-digit one: "1133334444" gives "11",
  // "01133334444" gives "011". With other lengths no DDD is written.
  if (telefone.size() == 11 || telefone.size() == 10)
    texto(*tomador, "DDD", 1, 3, 0, telefone.substr(0, telefone.size() == 11 ? 3 : 2));
  texto(*tomador, "Email", 1, 120, 0, t.Contato.Email);
  TNoXml endereco = CreateElement("Endereco");
  texto(*endereco, "Bairro", 1, 50, 1, e.Bairro);
  texto(*endereco, "CEP", 1, 8, 1, OnlyNumbers(e.CEP));
  texto(*endereco, "Cidade", 1, 50, 1, e.xMunicipio);
  texto(*endereco, "Complemento", 1, 30, 0, e.Complemento);
  texto(*endereco, "Estado", 2, 2, 1, e.UF);
  texto(*endereco, "Logradouro", 1, 50, 1, e.Endereco);
  texto(*endereco, "Numero", 1, 9, 1, e.Numero);
  texto(*endereco, "Pais", 1, 8, 1, e.xPais);
  texto(*endereco, "TipoLogradouro", 1, 10, 0, e.TipoLogradouro);
  tomador->AppendChild(std::move(endereco));
  texto(*tomador, "InscricaoMunicipal", 1, 11, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  texto(*tomador, "Nome", 1, 120, 0, t.RazaoSocial);
  // The last eight digits are the part left after the area code: "01133334444" gives "33334444". A
  // shorter number goes whole.
  texto(*tomador, "Telefone", 1, 8, 0, telefone.size() > 8 ? telefone.substr(telefone.size() - 8) : telefone);
  PrefixoPadrao = "eis1";
  return tomador;
}

}  // namespace tarvo::nfse
