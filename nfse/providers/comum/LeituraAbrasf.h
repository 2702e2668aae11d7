#pragma once

// Small reading rules the ABRASF readers of both layout generations share.

#include <string>

#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/model/NFSeIdentificacao.h"
#include "nfse/model/TextosLidos.h"

namespace tarvo::nfse {

// The text with "&amp;" read as "&": names and links the cities escape twice.
std::string SemAmpEscapado(const std::string& Texto);
// (Decimals are read by the reader's own DecimalFilho and DecimalLido, which know its layout's mark.)
// The child's text kept in Lidos under Grupo/Nome with the value the note took from it (a code
// or a rate brought to the note's form); nothing without the child.
void GuardarLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos,
                 double Valor);
void GuardarLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos,
                 const std::string& Valor);

// The texts of the group the writer makes again (InfRps, InfDeclaracaoPrestacaoServico), as
// they stood, kept in Lidos, and whether its element ARps carries the signature.
void GuardarGrupoLido(const TZUReXmlNode* AGrupo, const TZUReXmlNode* ARps, TTextosLidos& Lidos);

// The element's Id attribute (named by the provider's Identificador) kept in Lidos for the RPS
// the note now holds; nothing without the attribute.
void GuardarIdLido(const TZUReXmlNode* AElemento, const std::string& AIdentificador, TTextosLidos& Lidos,
                   const TIdentificacaoRps& Rps);

class TZUReNFSeXProvider;
class TNFSeWebserviceResponse;

// The substitution mark of a returned note's container: NumNotaSubstituidora from
// NfseSubstituicao/SubstituicaoNfse/NfseSubstituidora, and DescSituacao "Nota Substituida" when
// the response holds a substituting note.
void LerSubstituicaoNfse(const TZUReXmlNode* AContainer, TNFSeWebserviceResponse& Response);

class TNFSeConsultaNFSeporRpsResponse;

// The response's answer parsed into doc; its root (never null: a text without one raises). One
// rule reads the answers of every ABRASF version: an envelope that declares UTF-8 but holds
// bytes that are not UTF-8 is damaged and refused (EZUReNFSeException), never read as
// Windows-1252, so no note number or file name is made of letters the city never sent. An
// answer the layouts define for another service (a CancelarNfseResposta to a consultation) is
// refused the same way ("Resposta de outro serviço: <raiz>."), before anything is read from it.
const TZUReXmlNode* CarregarRespostaAbrasf(TZUReXmlDocument& doc, const TNFSeWebserviceResponse& Response);

// Whether the note a consultation by RPS returned belongs to the RPS asked: its RPS number, read
// as a number, and its series, when both are given. A note of another RPS is not the answer:
// X203 naming both RPS goes into the errors and the note is not to be kept.
bool NotaDoRpsConsultado(const std::string& ANumero, const std::string& ASerie,
                         TNFSeConsultaNFSeporRpsResponse& Response);

// An Id of the answer as it names a file: it holds only letters, digits, "_", "-" and "." (and
// not only dots), else EZUReNFSeException names it. A broken Id is refused, never rewritten into
// a name that another Id may share.
const std::string& IdDoRetornoComoNome(const std::string& AId);

// The Cpf, else the Cnpj, of the child CpfCnpj.
std::string CpfOuCnpj(const TZUReXmlNode* APai);
// The element the party's number ANumero (as the note took it) came in, Cpf or Cnpj, inside
// CpfCnpj or bare, kept in Lidos under AGrupo ("Tomador/Cpf"), so the note written back puts it
// in the same element whatever its length.
void GuardarCpfOuCnpjLido(const TZUReXmlNode* AIdentificacao, const std::string& AGrupo, TTextosLidos& Lidos,
                          const std::string& ANumero);
// The element that holds InfNfse: the Nfse of the root's tcCompNfse (or of the root itself),
// else the root.
const TZUReXmlNode* NoDaNfse(const TZUReXmlNode* ARaiz);

// The street, number, complement, district, city code, state and post code of an address
// element into E; each Outro… name is read where the first name is empty ("" for none).
void LerCamposEndereco(const TZUReXmlNode* A, TEndereco& E, const char* OutroEndereco, const char* OutraCidade,
                       const char* OutraUf);
// Telefone and Email of the child Contato into C; nothing without the child.
void LerContato(const TZUReXmlNode* APai, TContato& C);
// Numero, Serie and Tipo (the provider's code) of the child of that name; nothing without it.
void LerIdentificacaoRps(const TZUReXmlNode* APai, const std::string& ANome, TZUReNFSeXProvider& AProvedor,
                         TIdentificacaoRps& Rps);

}  // namespace tarvo::nfse
