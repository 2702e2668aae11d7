/*
 * Fits two departures from the ABRASF layout into the family's reading. The note reader gathers
 * the provider from two separate elements, and the emission step rewrites a bare error code as an
 * ABRASF message list before the base class reads the answer, so that such an error is reported by
 * the usual path.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderLibre204.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

using No = const TZUReXmlNode*;

namespace {

// The first element of the name at any depth below the node, in document order.
No Descendente(No n, const std::string& nome) {
  // Depth first: a child is tested before its own descendants, and those before its next sibling.
  // The starting node itself is not tested.
  if (!n) return nullptr;
  for (No f : n->Childrens()) {
    if (f->LocalName() == nome) return f;
    if (No d = Descendente(f, nome)) return d;
  }
  return nullptr;
}

}  // namespace

void TNFSeR_Libre204::LerPrestadorServico(No e) {
  TDadosPrestador& prestador = NFSe->Prestador;
  if (No pr = ObterFilho(e, "PrestadorServico")) {
    // An "&amp;" still in the text becomes a plain "&", so "A &amp; B" is kept as "A & B".
    prestador.RazaoSocial = StringReplace(ObterTextoFilho(pr, "RazaoSocial"), "&amp;", "&");
    prestador.NomeFantasia = ObterTextoFilho(pr, "NomeFantasia");
    LerEnderecoPrestador(pr, "Endereco");
    LerContatoPrestador(pr);
  }
  // Independent of the block above: an answer with only one of the two elements fills only its
  // half of the provider.
  if (No pr = ObterFilho(e, "Prestador")) {
    TIdentificacao& id = prestador.IdentificacaoPrestador;
    if (No doc = ObterFilho(pr, "CpfCnpj")) {
      id.CpfCnpj = ObterTextoFilho(doc, "Cnpj");
      // Cnpj is preferred; Cpf is read only when Cnpj gave no text.
      if (id.CpfCnpj.empty()) id.CpfCnpj = ObterTextoFilho(doc, "Cpf");
    }
    GuardarCpfOuCnpjLido(pr, "Prestador", NFSe->Lidos, id.CpfCnpj);
    id.InscricaoMunicipal = ObterTextoFilho(pr, "InscricaoMunicipal");
  }
}

TZUReNFSeProviderLibre204::~TZUReNFSeProviderLibre204() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderLibre204::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderLibre204>(AOwner, Linha);
}

void TZUReNFSeProviderLibre204::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  // A cheap text search that spares the other answers a second parse; the tree below makes the
  // actual decision.
  if (R.ArquivoRetorno.find("CodigoErro") != std::string::npos) {
    TZUReXmlDocument doc;
    try {
      doc.LoadFromXml(R.ArquivoRetorno);
    } catch (const std::exception&) {
      // Not XML: the family's reading reports it.
    }
    No raiz = doc.Root();
    // Without a root all the searches give null, and the answer goes on unchanged.
    No lista = raiz ? Descendente(raiz, "ListaMensagemRetorno") : nullptr;
    No codigo = raiz ? Descendente(raiz, "CodigoErro") : nullptr;
    const bool listaVazia = lista && Trim(lista->InnerXml()).empty();
    // The rewrite replaces the whole answer, so it is done only when the list is there and blank;
    // a list with messages would be lost by it.
    if (codigo && listaVazia) {
      No mensagem = Descendente(raiz, "MensagemErro");
      // A CodigoErro of 12 becomes one MensagemRetorno with Codigo 12, the text of MensagemErro
      // and an empty Correcao. Without a MensagemErro the text is empty and the code is still
      // reported.
      R.ArquivoRetorno = TElementoXml("EnviarLoteRpsResposta")
                             .Xml(TElementoXml("ListaMensagemRetorno")
                                      .Xml(TElementoXml("MensagemRetorno")
                                               .Xml(TElementoXml("Codigo").Texto(Trim(codigo->Content())) +
                                                    TElementoXml("Mensagem").Texto(mensagem ? Trim(mensagem->Content())
                                                                                            : std::string()) +
                                                    TElementoXml("Correcao").Vazio())));
    }
  }
  // Must come after the rewrite, since this is the step that reads ArquivoRetorno.
  TZUReNFSeProviderAbrasf2Linha::TratarRetornoEmitir(R);
}

}  // namespace tarvo::nfse
