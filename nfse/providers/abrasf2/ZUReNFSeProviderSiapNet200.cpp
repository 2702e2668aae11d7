/*
 * Reads the service, the provider's address and the taker's address from SiapNet's answers into
 * the note. Each municipality code passes through one helper that completes and checks it, and the
 * names and states are then looked up from the checked code. The service reader also works out the
 * withheld ISS, the federal withholdings, the net value and the total from the amounts already in
 * the note. A bad code adds an alert and the reading goes on.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderSiapNet200.h"

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

using No = const TZUReXmlNode*;

std::string TNFSeR_SiapNet200::CodigoMunicipioCompleto(No p, const std::string& AGrupo, const std::string& ANome) {
  const std::string lido = Trim(ObterTextoFilho(p, ANome));
  if (lido.empty()) return {};
  // Stays empty when the completion throws, so that case fails the check below and ends in the
  // same alert as a malformed result.
  std::string codigo;
  try {
    codigo = CompletarCodigoMunicipio(lido);
  } catch (const EConvertError&) {
    // Letters among its first six characters: no municipality either.
  }
  // The completion can return without throwing and still not give a code, so the result counts
  // only with exactly seven characters, all digits.
  if (codigo.size() == 7 && IsAllDigits(codigo)) return codigo;
  ListaDeAlertas.push_back(AGrupo + "/" + ANome + ": código do município \"" + lido +
                           "\" inválido, a nota fica sem ele");
  return {};
}

// A code that is empty or not a number is looked up as 0. The lookup returns the name and fills
// the state through its second argument.
std::string TNFSeR_SiapNet200::MunicipioUF(const std::string& ACodigo) const {
  std::string uf;
  const std::string nome = ObterNomeMunicipioUF(TryStrToInt(ACodigo).value_or(0), uf);
  return nome.empty() ? std::string() : nome + "/" + uf;
}

// The code is set before the name because the name is looked up from it. A state given in the
// answer wins; the table's state only fills an empty one.
void TNFSeR_SiapNet200::LerEndereco(No a, const std::string& AGrupo, TEndereco& e) {
  LerCamposEndereco(a, e, "", "", "");
  e.CodigoMunicipio = CodigoMunicipioCompleto(a, AGrupo, "CodigoMunicipio");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(TryStrToInt(e.CodigoMunicipio).value_or(0), uf);
  if (e.UF.empty()) e.UF = uf;
}

// Without the element the address is left as it was. ANome also goes into the path an alert shows,
// as in "Prestador/Endereco".
void TNFSeR_SiapNet200::LerEnderecoPrestador(No pr, const std::string& ANome) {
  No a = ObterFilho(pr, ANome);
  if (!a) return;
  TEndereco& e = NFSe->Prestador.Endereco;
  LerEndereco(a, "Prestador/" + ANome, e);
  e.CodigoPais = ObterInteiroFilho(a, "CodigoPais");
}

void TNFSeR_SiapNet200::LerEnderecoTomador(No t) {
  TEndereco& e = NFSe->Tomador.Endereco;
  // The country of a Brazilian address is not read: it keeps what the note held.
  if (No a = ObterFilho(t, "Endereco")) LerEndereco(a, "Tomador/Endereco", e);
  // Read after the national address, so when both are present the foreign street line and country
  // replace what was there.
  if (No x = ObterFilho(t, "EnderecoExterior")) {
    if (const std::string completo = ObterTextoFilho(x, "EnderecoCompletoExterior"); !completo.empty())
      e.Endereco = completo;
    e.CodigoPais = ObterInteiroFilho(x, "CodigoPais");
    // A country code of 0 or 1058 leaves the state as it is; any other positive code marks the
    // address as foreign with "EX".
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

void TNFSeR_SiapNet200::LerServico(No e) {
  No s = ObterFilho(e, "Servico");
  if (!s) return;
  TZUReNFSeXProvider& p = Provider();
  TDadosServico& sv = NFSe->Servico;
  TValores& v = sv.Valores;
  bool ok = false;
  // Comes before the calculations at the end, which work on the amounts in the note's Valores, the
  // object v refers to.
  LerValores(s);

  const std::string item = ObterTextoFilho(s, "ItemListaServico");
  sv.ItemListaServico = item.empty() ? std::string() : NormatizarItemListaServico(item);
  GuardarLido(s, "Servico", "ItemListaServico", NFSe->Lidos, sv.ItemListaServico);
  sv.xItemListaServico = sv.ItemListaServico.empty() ? std::string() : ItemListaServicoDescricao(sv.ItemListaServico);
  const std::string responsavel = ObterTextoFilho(s, "ResponsavelRetencao");
  sv.ResponsavelRetencao =
      responsavel.empty() ? TnfseResponsavelRetencao::rtNenhum : p.StrToResponsavelRetencao(ok, responsavel);
  sv.CodigoCnae = ObterTextoFilho(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = ObterTextoFilho(s, "CodigoTributacaoMunicipio");
  sv.CodigoNBS = ObterTextoFilho(s, "CodigoNbs");
  sv.Discriminacao = ComQuebras(ObterTextoFilho(s, "Discriminacao"));
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = CodigoMunicipioCompleto(s, "Servico", "CodigoMunicipio");
  sv.MunicipioPrestacaoServico = MunicipioUF(sv.CodigoMunicipio);
  sv.CodigoPais = ObterInteiroFilho(s, "CodigoPais");
  sv.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, ObterTextoFilho(s, "ExigibilidadeISS"));
  sv.IdentifNaoExigibilidade = ObterTextoFilho(s, "IdentifNaoExigibilidade");
  const std::string incidencia = CodigoMunicipioCompleto(s, "Servico", "MunicipioIncidencia");
  // The place of incidence is kept as a number, unlike the place of service above, so a missing or
  // rejected code becomes 0.
  sv.MunicipioIncidencia = TryStrToInt(incidencia).value_or(0);
  sv.xMunicipioIncidencia = MunicipioUF(incidencia);
  sv.NumeroProcesso = ObterTextoFilho(s, "NumeroProcesso");
  // The element directly under Servico is consulted only when the values have left the withholding
  // undefined.
  if (v.IssRetido == TnfseSituacaoTributaria::stNenhum)
    v.IssRetido = p.StrToSituacaoTributaria(ok, ObterTextoFilho(s, "IssRetido"));

  // The ISS the taker withholds is the note's ISS, which the note keeps as well.
  v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // Summed again from the six taxes, replacing any total already held, because the net value below
  // subtracts it.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll + v.ValorCpp;
  // A net value the system leaves out or states above what the note can yield is the computed one.
  const double liquido = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
  // With services of 1000, federal withholdings of 50 and withheld ISS of 30, the computed net is
  // 920: a stated 0 or 950 becomes 920, while a stated 900 is kept.
  if (v.ValorLiquidoNfse == 0 || v.ValorLiquidoNfse > liquido) v.ValorLiquidoNfse = liquido;
  // Only the discounts reduce this total, not the withholdings: 1000 with discounts of 50 and 20
  // gives 930.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

TZUReNFSeProviderSiapNet200::~TZUReNFSeProviderSiapNet200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderSiapNet200::New(TZUReNFSeX* AOwner,
                                                                     const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderSiapNet200>(AOwner, Linha);
}

}  // namespace tarvo::nfse
