/*
 * Keeps the four variable texts of an XML signature and writes them as a Signature element through
 * a TGerador that each object owns. GerarXML empties the generator's text, then opens, fills and
 * closes the groups in their nested order, with the algorithms taken from constants. The markup
 * stays in the generator, and the result is true when its list of alerts is empty.
 */
#include "dfe/xml/Signature.h"

#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/Gerador.h"

namespace tarvo {

TSignature::TSignature() : FGerador(std::make_unique<TGerador>()) {}
TSignature::~TSignature() = default;

// The copy gets a generator of its own, and Assign brings over only the four texts, so markup
// already generated by the source is not carried along.
TSignature::TSignature(const TSignature& outra) : FGerador(std::make_unique<TGerador>()) { Assign(outra); }

TSignature& TSignature::operator=(const TSignature& outra) {
  Assign(outra);
  return *this;
}

void TSignature::Clear() {
  URI.clear();
  DigestValue.clear();
  SignatureValue.clear();
  X509Certificate.clear();
}

void TSignature::Assign(const TSignature& origem) {
  if (&origem == this) return;
  URI = origem.URI;
  DigestValue = origem.DigestValue;
  SignatureValue = origem.SignatureValue;
  X509Certificate = origem.X509Certificate;
}

bool TSignature::GerarXML() {
  using T = TZUReTipoCampo;
  // Held once because the indentation entry below and the Transform group have to spell the same
  // text; changing the algorithm in only one of them would leave the entry naming a group that is
  // not written.
  const std::string c14n = DSIG_C14N;
  TGerador& g = *FGerador;
  g.ArquivoFormatoXML.clear();
  g.Opcoes().TagVaziaNoFormatoResumido = false;
  // The self-closing groups raise the indentation like open ones; these entries take the
  // surplus back.
  g.IgnorarTagIdentacao =
      "|Reference URI|SignatureMethod|Transform Algorithm=\"" + c14n + "\"|/Transforms|/Reference|";

  // The values come from outside (a parsed document, the signer); escaping keeps a stray
  // markup character from breaking the message, and leaves base64 untouched.
  g.wGrupo(std::string("Signature xmlns=\"") + NAMESPACE_DSIG + "\"", "XS01");
  g.wGrupo("SignedInfo", "XS02");
  g.wGrupo("CanonicalizationMethod Algorithm=\"" + c14n + "\"/", "XS03");
  g.wGrupo(std::string("SignatureMethod Algorithm=\"") + DSIG_RSA_SHA1 + "\"/", "XS05");
  g.wGrupo("Reference" + AtributoXml("URI", URI), "XS07");
  g.wGrupo("Transforms", "XS10");
  g.wGrupo(std::string("Transform Algorithm=\"") + DSIG_ENVELOPED + "\"/", "SX12");
  g.wGrupo("Transform Algorithm=\"" + c14n + "\"/", "SX12");
  g.wGrupo("/Transforms");
  g.wGrupo(std::string("DigestMethod Algorithm=\"") + DSIG_SHA1 + "\"/", "XS15");
  g.wCampo(T::tcStr, "XS17", "DigestValue", 0, 999, 1, EscaparValorXml(DigestValue), "Digest Value", false);
  g.wGrupo("/Reference");
  g.wGrupo("/SignedInfo");
  g.wCampo(T::tcStr, "XS18", "SignatureValue", 0, 999, 1, EscaparValorXml(SignatureValue), "Signature Value", false);
  g.wGrupo("KeyInfo", "XS19");
  g.wGrupo("X509Data", "XS20");
  g.wCampo(T::tcStr, "XS21", "X509Certificate", 0, 999, 1, EscaparValorXml(X509Certificate), "X509 Certificate",
           false);
  g.wGrupo("/X509Data");
  g.wGrupo("/KeyInfo");
  g.wGrupo("/Signature");
  return g.ListaDeAlertas.empty();
}

}  // namespace tarvo
