/*
 * Helpers that pull common ABRASF pieces out of a parsed XML node: addresses, contacts, CPF or
 * CNPJ, RPS identification, substitution data. Missing groups mostly leave the caller's struct as
 * it was. The functions taking a TTextosLidos also record what the document wrote beside the value
 * taken from it, all through one template, so a writer can later put the same text back.
 */
#include "nfse/providers/LeituraAbrasf.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

void LerSubstituicaoNfse(const TZUReXmlNode* AContainer, TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* substituicao = ObterFilho(AContainer, "NfseSubstituicao");
  if (!substituicao) return;
  if (const TZUReXmlNode* s = ObterFilho(substituicao, "SubstituicaoNfse"))
    R.NumNotaSubstituidora = ObterTextoFilho(s, "NfseSubstituidora");
  // The description follows the number held in the response, so an NfseSubstituicao without a
  // number adds no status.
  if (!R.NumNotaSubstituidora.empty()) R.DescSituacao = "Nota Substituida";
}

std::string SemAmpEscapado(const std::string& Texto) { return StringReplace(Texto, "&amp;", "&"); }

std::string RestaurarQuebrasDeLinha(const std::string& Texto, const std::string& Quebra) {
  // An empty marker returns early, so StringReplace is not asked to search for an empty pattern.
  return Quebra.empty() ? Texto : StringReplace(Texto, Quebra, "\r\n");
}

double DecimalFilho(const TZUReXmlNode* APai, const std::string& ANome) {
  return ObterConteudoFilho(APai, ANome, TZUReTipoCampo::tcDe2).AsDouble();
}

namespace {

template <class V>
void GuardarTextoLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome,
                      TTextosLidos& Lidos, const V& Valor) {
  // The key joins group and name, so "Valores" and "ValorDeducoes" give "Valores/ValorDeducoes",
  // which a writer must ask for exactly. An absent element records nothing, while an empty one is
  // recorded with empty text.
  if (const TZUReXmlNode* n = ObterFilho(APai, ANome)) Lidos.Guardar(AGrupo + "/" + ANome, Trim(n->Content()), Valor);
}

}  // namespace

double DecimalLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos) {
  const double valor = DecimalFilho(APai, ANome);
  GuardarTextoLido(APai, AGrupo, ANome, Lidos, valor);
  return valor;
}

void GuardarLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos,
                 double Valor) {
  GuardarTextoLido(APai, AGrupo, ANome, Lidos, Valor);
}

void GuardarLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos,
                 const std::string& Valor) {
  GuardarTextoLido(APai, AGrupo, ANome, Lidos, Valor);
}

void GuardarIdLido(const TZUReXmlNode* AElemento, const std::string& AIdentificador, TTextosLidos& Lidos,
                   const TIdentificacaoRps& Rps) {
  if (!AElemento || AIdentificador.empty()) return;
  // Rps must already hold its number and series, because the Id is stored against them and given
  // back only for the same pair.
  if (const TZUReXmlAttribute* a = AElemento->Attributes().Items(AIdentificador))
    Lidos.GuardarId(AElemento->LocalName(), ObterConteudoAtributo(a), Rps.Numero, Rps.Serie);
}

std::string CpfOuCnpj(const TZUReXmlNode* APai) {
  const TZUReXmlNode* doc = ObterFilho(APai, "CpfCnpj");
  std::string s = ObterTextoFilho(doc, "Cpf");
  // Cpf wins when filled; Cnpj is read only when it is empty.
  return s.empty() ? ObterTextoFilho(doc, "Cnpj") : s;
}

const TZUReXmlNode* NoDaNfse(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* comp = ObterFilho(ARaiz, "tcCompNfse");
  const TZUReXmlNode* nfse = ObterFilho(comp ? comp : ARaiz, "Nfse");
  // Accepts tcCompNfse/Nfse, a direct Nfse, or a root that is itself the note.
  return nfse ? nfse : ARaiz;
}

void LerCamposEndereco(const TZUReXmlNode* A, TEndereco& E, const char* OutroEndereco, const char* OutraCidade,
                       const char* OutraUf) {
  auto texto = [A](const char* nome, const char* outro) {
    std::string t = ObterTextoFilho(A, nome);
    // The alternative name is tried only when the first gives no text. Pass "" for no alternative,
    // not null, since the pointer is dereferenced.
    return t.empty() && *outro ? ObterTextoFilho(A, outro) : t;
  };
  E.Endereco = texto("Endereco", OutroEndereco);
  E.Numero = ObterTextoFilho(A, "Numero");
  E.Complemento = ObterTextoFilho(A, "Complemento");
  E.Bairro = ObterTextoFilho(A, "Bairro");
  E.CodigoMunicipio = texto("CodigoMunicipio", OutraCidade);
  E.UF = texto("Uf", OutraUf);
  E.CEP = ObterTextoFilho(A, "Cep");
}

void LerContato(const TZUReXmlNode* APai, TContato& C) {
  const TZUReXmlNode* c = ObterFilho(APai, "Contato");
  if (!c) return;
  C.Telefone = ObterTextoFilho(c, "Telefone");
  C.Email = ObterTextoFilho(c, "Email");
}

void LerIdentificacaoRps(const TZUReXmlNode* APai, const std::string& ANome, TZUReNFSeXProvider& AProvedor,
                         TIdentificacaoRps& Rps) {
  const TZUReXmlNode* i = ObterFilho(APai, ANome);
  // Without the group, Rps keeps its previous values.
  if (!i) return;
  bool ok = false;
  Rps.Numero = ObterTextoFilho(i, "Numero");
  Rps.Serie = ObterTextoFilho(i, "Serie");
  Rps.Tipo = AProvedor.StrToTipoRPS(ok, ObterTextoFilho(i, "Tipo"));
}

}  // namespace tarvo::nfse
