/*
 * Turns ABRASF answers into the component's model. CarregarRespostaAbrasf comes first: it vets the
 * envelope, parses the answer and checks its root against the response being filled. NoDaNfse then
 * locates the note, and the Ler functions copy child texts into the structures given. The Guardar
 * functions put the text as received, with the value taken from it, into TTextosLidos. Nodes
 * handed around belong to the caller's document, so they last only as long as it does.
 */
#include "nfse/providers/comum/LeituraAbrasf.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/xml/TextosXmlLidos.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

void LerSubstituicaoNfse(const TZUReXmlNode* AContainer, TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* substituicao = ObterFilho(AContainer, "NfseSubstituicao");
  if (!substituicao) return;
  if (const TZUReXmlNode* s = ObterFilho(substituicao, "SubstituicaoNfse"))
    R.NumNotaSubstituidora = ObterTextoFilho(s, "NfseSubstituidora");
  // The response is tested, not the node, so a number already there also sets the description when
  // SubstituicaoNfse is absent.
  if (!R.NumNotaSubstituidora.empty()) R.DescSituacao = "Nota Substituida";
}

// Other entities stay: "A &amp; B" gives "A & B", while "&lt;" is untouched.
std::string SemAmpEscapado(const std::string& Texto) { return StringReplace(Texto, "&amp;", "&"); }

namespace {

// Shared body of both GuardarLido overloads. With AGrupo "Servico" and ANome "Aliquota" the key is
// "Servico/Aliquota". A child that is present but empty is still kept, with an empty text.
template <class V>
void GuardarTextoLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome,
                      TTextosLidos& Lidos, const V& Valor) {
  if (const TZUReXmlNode* n = ObterFilho(APai, ANome)) Lidos.Guardar(AGrupo + "/" + ANome, Trim(n->Content()), Valor);
}

}  // namespace

void GuardarLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos,
                 double Valor) {
  GuardarTextoLido(APai, AGrupo, ANome, Lidos, Valor);
}

void GuardarLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos,
                 const std::string& Valor) {
  GuardarTextoLido(APai, AGrupo, ANome, Lidos, Valor);
}

void GuardarGrupoLido(const TZUReXmlNode* AGrupo, const TZUReXmlNode* ARps, TTextosLidos& Lidos) {
  // The signature is looked for as a direct child of ARps, not inside the group.
  if (AGrupo) Lidos.GuardarGrupo(TextosXmlLidos(*AGrupo), ObterFilho(ARps, "Signature") != nullptr);
}

// Numero and Serie are taken from Rps at this moment, so the RPS identification has to be read
// before this call.
void GuardarIdLido(const TZUReXmlNode* AElemento, const std::string& AIdentificador, TTextosLidos& Lidos,
                   const TIdentificacaoRps& Rps) {
  if (!AElemento || AIdentificador.empty()) return;
  if (const TZUReXmlAttribute* a = AElemento->Attributes().Items(AIdentificador))
    Lidos.GuardarId(AElemento->LocalName(), ObterConteudoAtributo(a), Rps.Numero, Rps.Serie);
}

std::string CpfOuCnpj(const TZUReXmlNode* APai) {
  const TZUReXmlNode* doc = ObterFilho(APai, "CpfCnpj");
  std::string s = ObterTextoFilho(doc, "Cpf");
  return s.empty() ? ObterTextoFilho(doc, "Cnpj") : s;
}

void GuardarCpfOuCnpjLido(const TZUReXmlNode* AIdentificacao, const std::string& AGrupo, TTextosLidos& Lidos,
                          const std::string& ANumero) {
  if (ANumero.empty()) return;
  const TZUReXmlNode* doc = ObterFilho(AIdentificacao, "CpfCnpj");
  // CpfCnpj is tried before the bare elements, and the first one with text wins. An empty Cpf
  // beside a filled Cnpj is passed over, so the key ends in "/Cnpj".
  for (const TZUReXmlNode* onde : {doc, AIdentificacao}) {
    if (!onde) continue;
    for (const char* nome : {"Cpf", "Cnpj"})
      if (const TZUReXmlNode* n = ObterFilho(onde, nome); n && !Trim(n->Content()).empty()) {
        Lidos.Guardar(AGrupo + "/" + nome, Trim(n->Content()), ANumero);
        return;
      }
  }
}

const TZUReXmlNode* NoDaNfse(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* comp = ObterFilho(ARaiz, "tcCompNfse");
  const TZUReXmlNode* nfse = ObterFilho(comp ? comp : ARaiz, "Nfse");
  return nfse ? nfse : ARaiz;
}

void LerCamposEndereco(const TZUReXmlNode* A, TEndereco& E, const char* OutroEndereco, const char* OutraCidade,
                       const char* OutraUf) {
  // The alternative name is dereferenced to see whether it is empty, so callers pass "" for none
  // and never a null pointer.
  auto texto = [A](const char* nome, const char* outro) {
    std::string t = ObterTextoFilho(A, nome);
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

// Without the group C keeps what it had; with it, both fields are overwritten.
void LerContato(const TZUReXmlNode* APai, TContato& C) {
  const TZUReXmlNode* c = ObterFilho(APai, "Contato");
  if (!c) return;
  C.Telefone = ObterTextoFilho(c, "Telefone");
  C.Email = ObterTextoFilho(c, "Email");
}

void LerIdentificacaoRps(const TZUReXmlNode* APai, const std::string& ANome, TZUReNFSeXProvider& AProvedor,
                         TIdentificacaoRps& Rps) {
  const TZUReXmlNode* i = ObterFilho(APai, ANome);
  if (!i) return;
  bool ok = false;
  Rps.Numero = ObterTextoFilho(i, "Numero");
  Rps.Serie = ObterTextoFilho(i, "Serie");
  Rps.Tipo = AProvedor.StrToTipoRPS(ok, ObterTextoFilho(i, "Tipo"));
}

namespace {

// The answers the ABRASF layouts define, each with the response of the service it answers.
struct TRespostaAbrasf {
  // A root may stand in several rows, one for each response it may answer.
  std::string_view Raiz;
  std::type_index Resposta;
};

// The row count is part of the type here and in the static below, so a new row changes both.
const std::array<TRespostaAbrasf, 13>& RespostasAbrasf() {
  static const std::array<TRespostaAbrasf, 13> respostas{{
      {"EnviarLoteRpsResposta", typeid(TNFSeEmiteResponse)},
      {"EnviarLoteRpsSincronoResposta", typeid(TNFSeEmiteResponse)},
      {"GerarNfseResposta", typeid(TNFSeEmiteResponse)},
      {"ConsultarSituacaoLoteRpsResposta", typeid(TNFSeConsultaSituacaoResponse)},
      {"ConsultarLoteRpsResposta", typeid(TNFSeConsultaLoteRpsResponse)},
      {"ConsultarNfseRpsResposta", typeid(TNFSeConsultaNFSeporRpsResponse)},
      {"ConsultarNfseResposta", typeid(TNFSeConsultaNFSeResponse)},
      // Cities of the first versions answer the query by RPS under the query's root.
      {"ConsultarNfseResposta", typeid(TNFSeConsultaNFSeporRpsResponse)},
      {"ConsultarNfseFaixaResposta", typeid(TNFSeConsultaNFSeResponse)},
      {"ConsultarNfseServicoPrestadoResposta", typeid(TNFSeConsultaNFSeResponse)},
      {"ConsultarNfseServicoTomadoResposta", typeid(TNFSeConsultaNFSeResponse)},
      {"CancelarNfseResposta", typeid(TNFSeCancelaNFSeResponse)},
      {"SubstituirNfseResposta", typeid(TNFSeSubstituiNFSeResponse)},
  }};
  return respostas;
}

// An answer the layouts define for another service (a misrouted address, a server answering
// for another method) raises before anything is read from it; a root of the city's own passes.
void VerificarTipoDaResposta(const TZUReXmlNode* ARaiz, const TNFSeWebserviceResponse& R) {
  if (!ARaiz) return;
  const std::string raiz = ARaiz->LocalName();
  // typeid gives the object's concrete class through this base reference only while the base is
  // polymorphic. The match is exact: a class derived from a listed response would not match its
  // row.
  const std::type_index servico(typeid(R));
  bool conhecida = false;
  for (const TRespostaAbrasf& r : RespostasAbrasf()) {
    // A mismatch does not end the search. For a query by RPS, ConsultarNfseResposta fails on its
    // first row and matches on the second; for a cancellation both rows fail and the exception
    // follows.
    if (r.Raiz != raiz) continue;
    if (r.Resposta == servico) return;
    conhecida = true;
  }
  if (conhecida) throw EZUReNFSeException("Resposta de outro serviço: " + raiz + ".");
}

}  // namespace

const TZUReXmlNode* CarregarRespostaAbrasf(TZUReXmlDocument& doc, const TNFSeWebserviceResponse& R) {
  // The envelope as received: the answer taken out of its Body has lost the declaration, and
  // with it the means of telling damaged UTF-8 from Windows-1252.
  if (XmlDeclaraUTF8(R.EnvelopeRetorno) && !IsValidUtf8(R.EnvelopeRetorno))
    throw EZUReNFSeException("Retorno declarado em UTF-8 com bytes que não são UTF-8.");
  doc.LoadFromXml(R.ArquivoRetorno);
  VerificarTipoDaResposta(doc.Root(), R);
  return doc.Root();
}

// Returns the argument itself, so the string passed must outlive the use of the result. Letters
// are compared by byte range, which refuses accented ones whatever the locale.
const std::string& IdDoRetornoComoNome(const std::string& AId) {
  const bool permitidos = std::all_of(AId.begin(), AId.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
  // "." and ".." would name directories, so names of dots alone are refused, while "1..2" passes.
  // An empty Id also passes.
  if (!permitidos || (!AId.empty() && AId.find_first_not_of('.') == std::string::npos))
    throw EZUReNFSeException("Identificação do retorno inválida como nome de arquivo: \"" + std::string(CortarUtf8(AId, 64)) + "\"");
  return AId;
}

bool NotaDoRpsConsultado(const std::string& ANumero, const std::string& ASerie,
                         TNFSeConsultaNFSeporRpsResponse& R) {
  // Leading zeros do not matter: "000123" equals "123". Text that is not an integer counts as 0.
  auto inteiro = [](const std::string& t) { return TryStrToInt(Trim(t)).value_or(0); };
  const std::string serie = Trim(ASerie), pedida = Trim(R.SerieRps);
  // Series go out padded by some cities ("00001") and come back as the city keeps them ("1").
  const auto s1 = TryStrToInt(serie), s2 = TryStrToInt(pedida);
  // "00001" and "1" agree as numbers; "A1" and "1" are compared as text and differ, because one of
  // them is not a number.
  const bool mesmaSerie = s1 && s2 ? *s1 == *s2 : serie == pedida;
  // A note without a number contradicts nothing. An empty requested number is not excused: it
  // counts as 0, so a note of RPS 5 is refused.
  const bool outroNumero = !Trim(ANumero).empty() && inteiro(ANumero) != inteiro(R.NumeroRps);
  const bool outraSerie = !serie.empty() && !pedida.empty() && !mesmaSerie;
  if (!outroNumero && !outraSerie) return true;
  // The message quotes NumeroNota, so the caller sets it in the response before asking.
  AdicionarMensagem(R.Erros, X203, " A NFSe " + R.NumeroNota + " retornada é do RPS " + ANumero + " série " + ASerie +
                                       ", não do RPS " + R.NumeroRps + " série " + R.SerieRps + ".");
  return false;
}

}  // namespace tarvo::nfse
