#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/LibXml2Util.h"
#include "dfe/ssl/SSLTypes.h"

struct _xmlDoc;
struct _xmlNode;

namespace tarvo {

struct TErroLibXml2;

// ---------------------------------------------------------------------------------------------
// Text routines the signers share.

// The empty enveloped XML-DSig Signature element the signers fill in: reference "#" + the
// identifier (an empty URI without one), C14N 1.0, the enveloped-signature transform, and
// RSA-SHA256 / RSA-SHA512 for those digests, RSA-SHA1 for any other. idSignature is put as
// given right after the namespace declaration of the Signature start tag, idSignatureValue
// right after "<SignatureValue" (callers pass ' Id="…"').
std::string SignatureElement(std::string_view uri, bool addX509Data, std::string_view idSignature = {},
                             std::string_view idSignatureValue = {}, TSSLDgst digest = dgstSHA1);
// The XML with the empty signature template (the facade's SSLDgst) inserted right before the
// last closing tag of docElement; raises "Não encontrei final do elemento: </docElement>".
std::string AdicionarSignatureElement(TDFeSSL& DFeSSL, const std::string& ConteudoXML, bool AddX509Data,
                                      const std::string& docElement, const std::string& IdSignature = "",
                                      const std::string& IdAttr = "", const std::string& IdSignatureValue = "");
// The signed XML cleaned: a declaration that does not name UTF-8 removed, no line breaks,
// KeyInfo holding one X509Certificate (the given one, or else the last of the text), and no
// blanks in the character data from the last SignatureValue to the end of KeyInfo.
std::string AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509Certificado = "");
// The digest of the SignatureMethod found in the text; raises "Não foi possivel recuperar o
// "Digest Algorithm" do XML" or "Digest Algorithm, "name" não suportado".
TSSLDgst ObterDigestAlgorithm(const std::string& ConteudoXML);

// ---------------------------------------------------------------------------------------------
// Enveloped XML-DSig over libxml2 (canonical form, parsing, schema validation) with the
// digests and RSA signatures of the facade's certificate back-end.
//
// Signing writes, as the last child of docElement, one Signature whose Reference designates
// the element that carries the identifier (the IdAttr attribute, "Id" by default, found
// first after the start of docElement) or, without one, the whole document. The signed
// document is the text given without its line breaks (they go before the digest, so the
// signature covers the text delivered), with the signature put in; its Base64 values have
// no blanks. A text that is not UTF-8 is re-serialised as UTF-8. A check recomputes the
// digest of the element the Reference designates (which must be infElement when one is
// named) and the RSA signature of SignedInfo under the certificate of KeyInfo, and, with a
// CA bundle set, checks that certificate's chain. Validation compiles each schema file once
// per process (TSchemaCache).
class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
  explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL);
  ~TDFeSSLXmlSignLibXml2() override;

  std::string ClassName() const override;
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode,
                      const std::string& SelectionNamespaces, const std::string& IdSignature,
                      const std::string& IdAttr, const std::string& IdSignatureValue) override;
  // The tree is taken when its text is what the text road would sign as it stands (UTF-8, no
  // line break before its last tag, no character reference) and the tree is what a parse of
  // that text gives (elements, texts and CDATA sections; no prefixed names; the elements made
  // without a namespace are put into the default one in scope, as a parse puts them): the
  // signature goes in as the last child of docElement, which must be the root, and is put
  // into the text before its last end tag, giving the bytes the text road gives. A tree
  // already signed, or any other, is left alone and the text signed.
  std::string AssinarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& docElement,
                            const std::string& infElement, const std::string& IdSignature, const std::string& IdAttr,
                            const std::string& IdSignatureValue, bool& ArvoreAssinada) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
  // The tree under the same conditions as AssinarArvore, else the text.
  bool ValidarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& ArqSchema,
                     std::string& MsgErro) override;
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                           const std::string& SignatureNode, const std::string& SelectionNamespaces,
                           const std::string& IdSignature, const std::string& IdAttr) override;

  // PEM file of trusted authorities (with the intermediate ones) to which the certificate of
  // a checked signature must chain; empty: the chain is not checked. Validity dates are not
  // checked: a document is checked long after it was signed.
  const std::string& ArquivoCA() const { return FArquivoCA; }
  void SetArquivoCA(const std::string& v) { FArquivoCA = v; }

  void InicializarLibXml2();
  bool LibXml2Inicializada() const { return FLibXml2Inicializada; }

  // The signature of the document near infElement: after it among its siblings (from the
  // last), or the root's last child; null when none.
  _xmlNode* LocalizarNoAssinatura(_xmlDoc* doc, const std::string& infElement, std::string SignatureNode = "",
                                  std::string SelectionNamespaces = "");
  // Appends the elements of the text as the last children of docElement (the root when
  // blank); the first of them. Raises "Nenhum elemento encontrado".
  static _xmlNode* InserirAssinatura(_xmlDoc* doc, const std::string& assinatura, const std::string& docElement);

protected:
  // The check proper; VerificarAssinatura turns whatever it raises into false and a message.
  virtual bool VerificarTexto(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                              const std::string& SignatureNode, const std::string& SelectionNamespaces,
                              const std::string& IdSignature, const std::string& IdAttr);
  // The libxml2 signer finds its signature by name and namespace, whatever the caller passes.
  virtual void VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces);
  // The signature element that a check verifies.
  virtual _xmlNode* LocalizarAssinatura(_xmlDoc* doc, const std::string& infElement, std::string SignatureNode,
                                        std::string SelectionNamespaces);
  // Checks SignatureValue over the canonical SignedInfo under one of the certificates of
  // KeyInfo (Base64 DER); the index of the one that verifies, -1 when none does (MsgErro
  // set when the reason is not the signature itself).
  virtual int VerificarValorAssinatura(const std::string& signedInfo, TSSLDgst digest,
                                       const std::string& valor, const std::vector<std::string>& certificados,
                                       std::string& MsgErro);
  // MsgErro of a validation whose text does not parse.
  virtual std::string TextoFalhaCarregar(const TErroLibXml2& erro) const;
  // Empty-element form of the signed output.
  virtual bool SalvarSemTagsVazias() const { return true; }
  // A schema file that does not compile raises instead of giving false.
  virtual bool SchemaInvalidoLevanta() const { return false; }

  // Fills the Signature element: digest of what its Reference designates, RSA signature of
  // its SignedInfo, one X509Certificate in KeyInfo. The algorithms are the element's own.
  void PreencherAssinatura(_xmlDoc* doc, _xmlNode* assinatura, const std::string& IdAttr, bool criarKeyInfo);
  // The whole check of one signature element.
  bool VerificarNo(_xmlDoc* doc, _xmlNode* assinatura, const std::string& infElement, const std::string& IdAttr,
                   std::string& MsgErro);
  std::string Serializar(_xmlDoc* doc, bool comDeclaracao) const;
  std::string SerializarNo(_xmlNode* no) const;

  bool FLibXml2Inicializada = false;
  std::string FArquivoCA;

private:
  // What a signature starts with: libxml2 set up, the last signed tree dropped, the
  // certificate loaded.
  void PrepararAssinatura();
  // Schema validation of a parsed document.
  bool ValidarDocumento(_xmlDoc* doc, const std::string& ArqSchema, std::string& MsgErro);

  // The tree of the last document signed by putting the signature into the text given, and
  // the text that signing returned: parsing that text again gives the same tree, so a
  // validation of exactly that text (compared whole) validates the tree instead. Taken by
  // the validation; replaced or dropped by the next signature.
  TDocXml FUltimoDoc;
  std::string FUltimoAssinado;
};

// The signer chosen as xsMsXml: the template is written into the text (or, when the text is
// already signed and SignatureNode is the default, the signature there is filled in place);
// SignatureNode is an XPath under SelectionNamespaces; infElement only restricts what a check
// accepts. The signature check uses the certificate of KeyInfo without touching the facade's.
class TDFeSSLXmlSignMsXml : public TDFeSSLXmlSignLibXml2 {
public:
  using TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2;
  ~TDFeSSLXmlSignMsXml() override;

  std::string ClassName() const override;
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode,
                      const std::string& SelectionNamespaces, const std::string& IdSignature,
                      const std::string& IdAttr, const std::string& IdSignatureValue) override;
  // Signs the text: the signature of this signer is written as a template into the text.
  std::string AssinarArvore(_xmlDoc* Arvore, const std::string& ConteudoXML, const std::string& docElement,
                            const std::string& infElement, const std::string& IdSignature, const std::string& IdAttr,
                            const std::string& IdSignatureValue, bool& ArvoreAssinada) override;

protected:
  bool VerificarTexto(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                      const std::string& SignatureNode, const std::string& SelectionNamespaces,
                      const std::string& IdSignature, const std::string& IdAttr) override;
  void VerificarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces) override;
  _xmlNode* LocalizarAssinatura(_xmlDoc* doc, const std::string& infElement, std::string SignatureNode,
                                std::string SelectionNamespaces) override;
  int VerificarValorAssinatura(const std::string& signedInfo, TSSLDgst digest, const std::string& valor,
                               const std::vector<std::string>& certificados, std::string& MsgErro) override;
  std::string TextoFalhaCarregar(const TErroLibXml2& erro) const override;
  bool SalvarSemTagsVazias() const override { return false; }
  bool SchemaInvalidoLevanta() const override { return true; }

  virtual void VerificarConfiguracao();
  virtual std::string TextoSemNoAssinatura() const;
  virtual std::string TextoSemChavePrivada() const;
  // The certificate text AjustarXMLAssinado writes into KeyInfo (empty: keep the last).
  virtual std::string CertificadoParaAjuste();
};

// The signer chosen as xsMsXmlCapicom: as xsMsXml, over the cryCapicom certificate back-end.
class TDFeSSLXmlSignMsXmlCapicom : public TDFeSSLXmlSignMsXml {
public:
  using TDFeSSLXmlSignMsXml::TDFeSSLXmlSignMsXml;
  ~TDFeSSLXmlSignMsXmlCapicom() override;
  std::string ClassName() const override;

protected:
  void VerificarConfiguracao() override;
  std::string TextoSemNoAssinatura() const override;
  std::string TextoSemChavePrivada() const override;
  std::string CertificadoParaAjuste() override;
};

// The signer of a library value (xsLibXml2, xsMsXml, xsMsXmlCapicom); null for the others.
std::unique_ptr<TDFeSSLXmlSignClass> NovoSSLXmlSignClass(TSSLXmlSignLib lib, TDFeSSL& DFeSSL);
// Chooses the library on the facade and puts its signer in place.
void AtivarSSLXmlSignLib(TDFeSSL& DFeSSL, TSSLXmlSignLib lib);

}  // namespace tarvo
