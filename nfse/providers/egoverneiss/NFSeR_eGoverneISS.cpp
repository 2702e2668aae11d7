/*
 * Fills the shared NFSe object from an eGoverneISS document. VerificarXmlNFSe tells the two kinds
 * apart by the raw text: LerXmlRps copies a note's elements into the object's fields, while an
 * NFS-e gets only its link. Once the values are in place, LerXmlRps also records in Lidos what the
 * document literally stated, and TNFSeW_eGoverneISS consults that record when it writes the note
 * again. The recording has to come last, because it pairs stated texts with the values as finally
 * read.
 */
#include "nfse/providers/egoverneiss/NFSeR_eGoverneISS.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

TNFSeR_eGoverneISS::TNFSeR_eGoverneISS(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_eGoverneISS::~TNFSeR_eGoverneISS() = default;

// The match includes the prefix, so it relies on the writer creating its root under "eis";
// renaming that prefix there would send notes down the NFS-e path.
bool TNFSeR_eGoverneISS::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("eis:NotaFiscal") == std::string::npos;
}

bool TNFSeR_eGoverneISS::LerXmlNfse(const TZUReXmlNode*) {
  LerCampoLink();
  return true;
}

bool TNFSeR_eGoverneISS::LerXmlRps(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  auto texto = [&](const TZUReXmlNode* pai, const char* nome) { return ObterTextoFilho(pai, nome); };
  auto valor = [&](const char* nome) { return DecimalFilho(ANode, nome); };
  const std::string quebra = FpQuebradeLinha;
  // With no line-break mark configured the text passes unchanged, which avoids a replacement with
  // an empty search string.
  auto comQuebras = [&](const std::string& t) { return quebra.empty() ? t : StringReplace(t, quebra, "\r\n"); };

  // The sense is inverted: "true" gives snNao, and a missing element or any other text counts as
  // production.
  n.Producao = texto(ANode, "Homologacao") == "true" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  n.OutrasInformacoes = comQuebras(texto(ANode, "InformacoesAdicionais"));
  // The writer sends the service's code as "Atividade".
  n.Servico.CodigoTributacaoMunicipio = n.Servico.ItemListaServico = texto(ANode, "Atividade");
  n.ConstrucaoCivil.CodigoObra = texto(ANode, "CodObra");
  n.DataEmissaoRps = DataOuDataHoraFilho(ANode, "DataRecibo");
  n.EqptoRecibo = texto(ANode, "EqptoRecibo");
  n.NfseSubstituida = texto(ANode, "NotaSubstituida");
  n.ConstrucaoCivil.Art = texto(ANode, "NumeroCDC");
  n.ConstrucaoCivil.nCei = texto(ANode, "NumeroCei");
  n.IdentificacaoRps.Numero = texto(ANode, "NumeroRecibo");
  n.OptanteSimplesNacional = texto(ANode, "SimplesNacional") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  v.IssRetido = texto(ANode, "SubstituicaoTributaria") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                                : TnfseSituacaoTributaria::stNormal;
  v.ValorRepasse = valor("ValorRepasse");
  // The rate takes its own number of decimals, since the writer emits it with four and the amounts
  // with two.
  v.Aliquota = DecimalFilho(ANode, "Aliquota", kCasasAliquota);
  v.ValorServicos = valor("Valor");
  v.ValorCsll = valor("ValorCSLL");
  v.ValorCofins = valor("ValorCOFINS");
  v.ValorDeducoes = valor("ValorDeducao");
  v.ValorInss = valor("ValorINSS");
  v.ValorIr = valor("ValorIR");
  v.OutrasRetencoes = valor("ValorOutrosImpostos");
  v.ValorPis = valor("ValorPisPasep");
  // The document has no total for this, so it is summed here. PIS 6.50, COFINS 30.00, IR 15.00 and
  // CSLL 10.00 with no INSS give 61.50; OutrasRetencoes stays out of the sum.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // The place of the service is kept in the provider's address, where the writer looks for it when
  // it compares against the recorded texts.
  TEndereco& ep = n.Prestador.Endereco;
  ep.Endereco = texto(ANode, "EnderecoPrestacaoServico");
  ep.CEP = texto(ANode, "CEPPrestacaoServico");
  ep.xMunicipio = texto(ANode, "CidadePrestacaoServico");
  ep.UF = texto(ANode, "EstadoPrestacaoServico");

  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Tomador")) {
    TDadosTomador& tomador = n.Tomador;
    tomador.RazaoSocial = texto(t, "Nome");
    tomador.IdentificacaoTomador.CpfCnpj = ObterCNPJCPFNode(t);
    tomador.IdentificacaoTomador.InscricaoMunicipal = texto(t, "InscricaoMunicipal");
    tomador.Contato.Email = texto(t, "Email");
    // The writer splits the area code from the number, so both parts are joined again: "11" and
    // "33334444" become "1133334444".
    tomador.Contato.Telefone = texto(t, "DDD") + texto(t, "Telefone");
    if (const TZUReXmlNode* e = t->Childrens().FindAnyNs("Endereco")) {
      TEndereco& et = tomador.Endereco;
      et.Bairro = texto(e, "Bairro");
      et.CEP = texto(e, "CEP");
      et.xMunicipio = texto(e, "Cidade");
      et.Complemento = texto(e, "Complemento");
      et.UF = texto(e, "Estado");
      et.Endereco = texto(e, "Logradouro");
      et.Numero = texto(e, "Numero");
      et.xPais = texto(e, "Pais");
      et.TipoLogradouro = texto(e, "TipoLogradouro");
    }
  }
  // A taker stated as not foreign but without a country becomes Brazilian. This must precede the
  // recording below, which stores the country as the value behind two of the flags.
  if (texto(ANode, "TomadorEstrangeiro") == "false" && Trim(n.Tomador.Endereco.xPais).empty())
    n.Tomador.Endereco.xPais = "BRASIL";
  // What the writer makes of other values for a note it issues (the place of the service from the
  // taker's address, the flags from the taker's e-mail and country), kept as the document stated
  // it while the values read are the same.
  TTextosLidos& lidos = n.Lidos;
  GuardarLido(ANode, "NotaFiscal", "EnderecoPrestacaoServico", lidos, ep.Endereco);
  GuardarLido(ANode, "NotaFiscal", "CEPPrestacaoServico", lidos, ep.CEP);
  GuardarLido(ANode, "NotaFiscal", "CidadePrestacaoServico", lidos, ep.xMunicipio);
  GuardarLido(ANode, "NotaFiscal", "EstadoPrestacaoServico", lidos, ep.UF);
  GuardarLido(ANode, "NotaFiscal", "NotificarTomadorPorEmail", lidos, n.Tomador.Contato.Email);
  GuardarLido(ANode, "NotaFiscal", "SemIncidenciaISS", lidos, n.Tomador.Endereco.xPais);
  GuardarLido(ANode, "NotaFiscal", "TomadorEstrangeiro", lidos, n.Tomador.Endereco.xPais);
  // The writer checks this record to learn which optional amounts the document contained, so that
  // a stated zero is not dropped.
  GuardarGrupoLido(ANode, ANode, lidos);
  return true;
}

}  // namespace tarvo::nfse
