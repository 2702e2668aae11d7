/*
 * Fills the shared NFSe from one parsed note document. LerXmlNfse takes the root's own fields,
 * then hands the same root to LerServicos, LerPrestador and LerTomador, each of which looks up its
 * own child and leaves the note alone when that child is missing. A root without "prestador" is
 * taken for an RPS, and LerRps then adds the issuer and the remaining fields. LerRps comes last
 * because it reuses the series already read and may replace the option for the simple regime.
 */
#include "nfse/providers/rlz/NFSeR_RLZ.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

TNFSeR_RLZ::~TNFSeR_RLZ() = default;

bool TNFSeR_RLZ::VerificarXmlNFSe(const std::string&) const { return true; }

bool TNFSeR_RLZ::LerXmlNfse(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  n.Numero = ObterTextoFilho(ANode, "numero");
  n.DataEmissao = ObterDataHoraFilho(ANode, "data", TZUReTipoCampo::tcDat);
  n.SeriePrestacao = ObterTextoFilho(ANode, "serie");
  bool ok = false;
  // The result in ok is not looked at, so a text StrToSimNao does not recognise is not reported
  // here. LerRps may still replace the value from "optante".
  n.OptanteSimplesNacional = Provider().StrToSimNao(ok, ObterTextoFilho(ANode, "optantesimples"));
  n.CodigoVerificacao = ObterTextoFilho(ANode, "codigoverificacao");
  // Only an issued note says so; any other situation leaves the note's as it is.
  if (ObterTextoFilho(ANode, "situacao") == "Emitida") n.SituacaoNfse = TStatusNFSe::snNormal;
  // The address can come escaped twice: parsing undoes one level, and this undoes the one left on
  // "&".
  n.Link = StringReplace(ObterTextoFilho(ANode, "url"), "&amp;", "&");
  LerServicos(ANode);
  LerPrestador(ANode);
  LerTomador(ANode);
  if (!ObterFilho(ANode, "prestador")) LerRps(ANode);
  return true;
}

// What the RPS the writer writes states beyond what a note the system returns has: the issuer
// at the root, the withholdings, the due date, the option for the simple regime, the rate and
// the text, and the taker's other fields.
void TNFSeR_RLZ::LerRps(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  TDadosPrestador& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(ANode, "cpfcnpj");
  p.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(ANode, "inscricao");
  p.Endereco.CEP = ObterTextoFilho(ANode, "cep");
  // The writer puts the RPS series in "serie", which LerXmlNfse has already stored in
  // SeriePrestacao, so this copy depends on running after it.
  n.IdentificacaoRps.Serie = n.SeriePrestacao;
  n.Vencimento = DataOuDataHoraFilho(ANode, "vencimento");
  TValores& v = n.Servico.Valores;
  v.ValorPis = DecimalFilho(ANode, "pis");
  v.ValorCsll = DecimalFilho(ANode, "csll");
  v.ValorCofins = DecimalFilho(ANode, "cofins");
  v.ValorIr = DecimalFilho(ANode, "irff");
  // Without "optante" the value taken from "optantesimples" stays. With it, only the exact text
  // "Sim" counts as yes.
  if (ObterFilho(ANode, "optante"))
    n.OptanteSimplesNacional = ObterTextoFilho(ANode, "optante") == "Sim" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  v.Aliquota = DecimalFilho(ANode, "aliquota", kCasasAliquota);
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(ANode, "texto"));
  if (const TZUReXmlNode* t = ObterFilho(ANode, "tomador")) {
    TDadosTomador& d = n.Tomador;
    d.NomeFantasia = ObterTextoFilho(t, "nomefantasia");
    d.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "rgie");
    d.Contato.Email = ObterTextoFilho(t, "email");
    d.Contato.DDD = ObterTextoFilho(t, "ddd");
    d.Contato.Telefone = ObterTextoFilho(t, "fone");
  }
}

void TNFSeR_RLZ::LerServicos(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* servicos = ANode ? ObterFilho(ANode, "servicos") : nullptr;
  if (!servicos) return;
  for (const TZUReXmlNode* s : servicos->Childrens()) {
    if (s->LocalName() != "servico") continue;
    // New() adds to the note's list and nothing here empties it first, so reading twice into the
    // same note would repeat the items.
    TItemServicoCollectionItem& it = *NFSe->Servico.ItemServico.New();
    it.Quantidade = DecimalFilho(s, "quantidade", 6);
    const std::string atividade = ObterTextoFilho(s, "atividade");
    // With "|" as the mark, "Corte|Pintura" becomes two lines; with no mark set the text is kept
    // as it came.
    it.Descricao = FpQuebradeLinha.empty() ? atividade : StringReplace(atividade, FpQuebradeLinha, "\r\n");
    it.ValorUnitario = DecimalFilho(s, "valor");
    // The layout's "deducao" is held as the unconditional discount, the same field the writer
    // takes it from.
    it.DescontoIncondicionado = DecimalFilho(s, "deducao");
    it.ItemListaServico = ObterTextoFilho(s, "codigoservico");
    it.xItemListaServico = ItemListaServicoDescricao(it.ItemListaServico);
    it.Aliquota = DecimalFilho(s, "aliquota");
    it.ValorINSS = DecimalFilho(s, "inss");
    it.ValorTotal = DecimalFilho(s, "total");
  }
}

void TNFSeR_RLZ::LerEnderecoRLZ(const TZUReXmlNode* AParte, TEndereco& e) {
  e.Endereco = ObterTextoFilho(AParte, "endereco");
  e.Numero = ObterTextoFilho(AParte, "numero");
  e.Complemento = ObterTextoFilho(AParte, "complemento");
  e.Bairro = ObterTextoFilho(AParte, "bairro");
  e.CEP = ObterTextoFilho(AParte, "cep");
  // The answers name the city by its IBGE code, the RPS by its name: a name is kept as the
  // city's name, so a note written here reads back with its city.
  const std::string cidade = ObterTextoFilho(AParte, "cidade");
  e.UF = ObterTextoFilho(AParte, "uf");
  // Only a text of one to nine digits is taken as a code: "3550308" goes on to the lookup,
  // "Campinas" is kept as a name. The limit of nine keeps std::stoi below within the range of a
  // 32-bit int, as 999999999 still fits.
  if (cidade.empty() || OnlyNumbers(cidade) != cidade || cidade.size() > 9) {
    e.xMunicipio = cidade;
    return;
  }
  e.CodigoMunicipio = cidade;
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(std::stoi(cidade), uf);
  // The state the party gives wins; the one found with the city's code only fills a gap, which is
  // why "uf" is read before this point.
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_RLZ::LerPrestador(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* p = ANode ? ObterFilho(ANode, "prestador") : nullptr;
  // In an RPS the issuer's data sits at the root, so LerRps fills it instead.
  if (!p) return;
  TDadosPrestador& d = NFSe->Prestador;
  LerEnderecoRLZ(p, d.Endereco);
  d.RazaoSocial = ObterTextoFilho(p, "nome");
  d.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "inscricao");
  d.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "cpfcnpj");
}

void TNFSeR_RLZ::LerTomador(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* t = ANode ? ObterFilho(ANode, "tomador") : nullptr;
  if (!t) return;
  TDadosTomador& d = NFSe->Tomador;
  LerEnderecoRLZ(t, d.Endereco);
  d.RazaoSocial = ObterTextoFilho(t, "nome");
  d.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(t, "inscricao");
  d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "cpfcnpj");
}

}  // namespace tarvo::nfse
