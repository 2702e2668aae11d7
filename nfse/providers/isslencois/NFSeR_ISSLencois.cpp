/*
 * Fills one note from either of two "Nota" layouts that share an element name but not their
 * content. VerificarXmlNFSe tells them apart by the text alone, and LerXmlRps or LerXmlNfse then
 * copies the node's children into the note, both using LerEnderecoTomador for the street part of
 * the taker's address. In the request the PASNF number becomes the note's own number, while in the
 * returned document the PAS becomes the RPS identification. LerXmlNfse depends on its order: the
 * provider's city is read before the taker is classified, and the amounts before the totals worked
 * out from them.
 */
#include "nfse/providers/isslencois/NFSeR_ISSLencois.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// Turns a city code into a number, with 0 standing for "no city". The limit of nine digits keeps
// std::stoi from throwing, since 999999999 still fits a 32-bit int and ten digits might not.
// "12-34" gives 1234, while an empty text or one of ten digits gives 0.
int CodigoLencois(const std::string& codigo) {
  const std::string d = OnlyNumbers(codigo);
  return d.empty() || d.size() > 9 ? 0 : std::stoi(d);
}

}  // namespace

TNFSeR_ISSLencois::TNFSeR_ISSLencois(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_ISSLencois::~TNFSeR_ISSLencois() = default;

// The search covers the whole text, not the element names, so "PASNF" inside a description would
// also make the document an RPS.
bool TNFSeR_ISSLencois::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("PASNF") == std::string::npos;
}

// Reads just the four elements both layouts name alike. The city is left to the callers, because
// the RPS gives it as "Municipio" and the NFS-e as "CidadeIBGE". A null node leaves the address as
// it was.
void TNFSeR_ISSLencois::LerEnderecoTomador(const TZUReXmlNode* e) {
  if (!e) return;
  TEndereco& et = NFSe->Tomador.Endereco;
  et.Endereco = ObterTextoFilho(e, "Logradouro");
  et.Numero = ObterTextoFilho(e, "Numero");
  et.Complemento = ObterTextoFilho(e, "Complemento");
  et.Bairro = ObterTextoFilho(e, "Bairro");
}

bool TNFSeR_ISSLencois::LerXmlRps(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(ANode, "InscricaoMunicipal");
  if (const TZUReXmlNode* pas = ANode->Childrens().FindAnyNs("PASNF")) {
    // The PAS number is stored as the note's number. The writer sends PASNF from this same field,
    // and the provider looks for it there when the NFS-e comes back.
    n.Numero = ObterTextoFilho(pas, "Numero");
    n.DataEmissao = DataOuDataHoraFilho(pas, "Data");
  }
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Tomador")) {
    n.Tomador.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "CPF_CNPJ");
    n.Tomador.RazaoSocial = ObterTextoFilho(t, "Nome");
    if (const TZUReXmlNode* e = t->Childrens().FindAnyNs("Endereco")) {
      LerEnderecoTomador(e);
      TEndereco& et = n.Tomador.Endereco;
      et.CodigoMunicipio = ObterTextoFilho(e, "Municipio");
      std::string uf;
      // The request carries only the city's code, so its name and state come from the lookup. A
      // state already in the note is kept, and the looked-up one fills the gap only when it is
      // empty.
      et.xMunicipio = ObterNomeMunicipioUF(CodigoLencois(et.CodigoMunicipio), uf);
      if (et.UF.empty()) et.UF = uf;
    }
    n.Tomador.Contato.Email = ObterTextoFilho(t, "Email");
  }
  n.Servico.CodigoMunicipio = ObterTextoFilho(ANode, "CidadeExecucao");
  // The writer sends the note's description here.
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(ANode, "Descricao"));
  v.ValorServicos = DecimalFilho(ANode, "ValorTotal");
  v.ValorDeducoes = DecimalFilho(ANode, "ValorDeducao");
  // Read with 6 decimals, matching the tcDe6 field the writer uses for the rate.
  v.Aliquota = DecimalFilho(ANode, "Aliquota", 6);
  v.ValorPis = DecimalFilho(ANode, "ValorPIS");
  v.ValorCofins = DecimalFilho(ANode, "ValorCOFINS");
  // The retention elements come after and win.
  v.ValorIr = DecimalFilho(ANode, "RetencaoIRRF");
  v.ValorInss = DecimalFilho(ANode, "RetencaoINSS");
  // Replaces the amount read from "ValorPIS" above, as the next line does for COFINS. With
  // ValorPIS 6.50 and RetencaoPIS 0.00 the note ends with 0.00, and the 6.50 survives only through
  // the GuardarLido call below.
  v.ValorPis = DecimalFilho(ANode, "RetencaoPIS");
  v.ValorCofins = DecimalFilho(ANode, "RetencaoCOFINS");
  v.ValorCsll = DecimalFilho(ANode, "RetencaoCSLL");
  if (const TZUReXmlNode* fora = ANode->Childrens().FindAnyNs("RecolhimentoFora")) {
    // Only "1" makes the taker responsible; any other text falls to the provider. The writer
    // applies the same rule in reverse.
    n.Servico.ResponsavelRetencao = ObterTextoFilho(fora, "Obrigacao") == "1" ? TnfseResponsavelRetencao::rtTomador
                                                                           : TnfseResponsavelRetencao::rtPrestador;
    // The rate inside the group replaces the one read from the root, so the group has to be read
    // after it.
    v.Aliquota = DecimalFilho(fora, "Aliquota", 6);
    // Collected elsewhere: in the city where the service was done.
    n.Servico.MunicipioIncidencia = CodigoLencois(n.Servico.CodigoMunicipio);
  }
  // The writer repeats the withheld PIS and COFINS as the note's: a document that stated others
  // is kept while the values are the ones read.
  GuardarLido(ANode, "Nota", "ValorPIS", n.Lidos, v.ValorPis);
  GuardarLido(ANode, "Nota", "ValorCOFINS", n.Lidos, v.ValorCofins);
  GuardarGrupoLido(ANode, ANode, n.Lidos);
  return true;
}

// Overwrites a note that may already hold the data it was issued with, so fields this layout does
// not supply are cleared or set to a fixed value instead of being left alone.
bool TNFSeR_ISSLencois::LerXmlNfse(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  // Only "0" means cancelled, and any other text leaves the note normal. Both statuses are set
  // from the one test so that they cannot disagree.
  const bool cancelada = ObterTextoFilho(ANode, "Situacao") == "0";
  n.SituacaoNfse = cancelada ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.StatusRps = cancelada ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  n.Numero = ObterTextoFilho(ANode, "Numero");
  n.DataEmissao = DataOuDataHoraFilho(ANode, "EmissaoData");
  // The competence is not read from the document; it takes the date of issue, which must therefore
  // be set first.
  n.Competencia = n.DataEmissao;
  n.CodigoVerificacao = ObterTextoFilho(ANode, "CodigoValidacao");
  n.NfseSubstituida.clear();
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum;
  n.RpsSubstituido.Numero.clear();
  n.RpsSubstituido.Serie.clear();
  n.RpsSubstituido.Tipo = TTipoRPS::trRPS;

  if (const TZUReXmlNode* p = ANode->Childrens().FindAnyNs("Prestador")) {
    TDadosPrestador& pr = n.Prestador;
    pr.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "Inscricao");
    pr.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "InscricaoMunicipal");
    pr.RazaoSocial = ObterTextoFilho(p, "RazaoSocial");
    pr.NomeFantasia = ObterTextoFilho(p, "NomeFantasia");
    // Only "0" means outside the regime; any other text counts as opting for it.
    n.OptanteSimplesNacional = ObterTextoFilho(p, "SuperSimples") == "0" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
    if (const TZUReXmlNode* e = p->Childrens().FindAnyNs("Endereco")) {
      TEndereco& ep = pr.Endereco;
      ep.Endereco = ObterTextoFilho(e, "Logradouro");
      ep.Numero = ObterTextoFilho(e, "Numero");
      ep.Complemento = ObterTextoFilho(e, "Complemento");
      ep.Bairro = ObterTextoFilho(e, "Bairro");
      ep.CodigoMunicipio = ObterTextoFilho(e, "CidadeIBGE");
      ep.xMunicipio = ObterTextoFilho(e, "Cidade");
      ep.UF = ObterTextoFilho(e, "Estado");
      ep.CEP = ObterTextoFilho(e, "Cep");
      ep.CodigoPais = 1058;
      ep.xPais = "BRASIL";
      // The issuing body is taken to be the provider's own city, so it is set only when the
      // address is there.
      n.OrgaoGerador.CodigoMunicipio = ep.CodigoMunicipio;
      n.OrgaoGerador.Uf = ep.UF;
    }
    // Uses the code stored by the address block just above. Without an address in the document,
    // the code the note already held decides the city of incidence.
    n.Servico.MunicipioIncidencia = CodigoLencois(pr.Endereco.CodigoMunicipio);
    if (const TZUReXmlNode* a = p->Childrens().FindAnyNs("Atividade")) {
      n.Servico.ItemListaServico = ObterTextoFilho(a, "Codigo");
      n.Servico.xItemListaServico = ObterTextoFilho(a, "Descricao");
      n.Servico.CodigoMunicipio = ObterTextoFilho(a, "CidadeExecucao");
    }
  }
  if (const TZUReXmlNode* pas = ANode->Childrens().FindAnyNs("PAS")) {
    // The PAS plays the part of the RPS. It has no series here, so an earlier one is cleared, and
    // its number is what a later search by RPS will match.
    n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
    n.IdentificacaoRps.Serie.clear();
    n.IdentificacaoRps.Numero = ObterTextoFilho(pas, "Numero");
    n.DataEmissaoRps = DataOuDataHoraFilho(pas, "DataGeracao");
    n.dhRecebimento = DataOuDataHoraFilho(pas, "DataProcessamento");
  }
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(ANode, "Descricao"));
  // Works on the description just stored, so it must follow that assignment.
  LerItensDiscriminacao(n.Servico.Discriminacao);
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Tomador")) {
    TDadosTomador& tom = n.Tomador;
    tom.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "Inscricao");
    tom.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(t, "InscricaoMunicipal");
    tom.RazaoSocial = ObterTextoFilho(t, "Nome");
    tom.Contato.Email = ObterTextoFilho(t, "Email");
    tom.Contato.Telefone.clear();
    if (const TZUReXmlNode* e = t->Childrens().FindAnyNs("Endereco")) {
      TEndereco& et = tom.Endereco;
      et.TipoLogradouro.clear();
      et.CodigoMunicipio = ObterTextoFilho(e, "CidadeIBGE");
      LerEnderecoTomador(e);
      et.xMunicipio = ObterTextoFilho(e, "Cidade");
      et.UF = ObterTextoFilho(e, "Estado");
      et.CEP = ObterTextoFilho(e, "Cep");
      // Anything but "1" is a person. A company is outside the city only when its code is present
      // and differs from the provider's: codes 1234567 and 7654321 give tpPJforaMunicipio, while a
      // missing taker code gives tpPJdoMunicipio. The comparison needs the provider read before
      // the taker.
      if (ObterTextoFilho(e, "TipoPessoa") != "1")
        tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
      else if (!et.CodigoMunicipio.empty() && et.CodigoMunicipio != n.Prestador.Endereco.CodigoMunicipio)
        tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaMunicipio;
      else
        tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
    }
  }
  v.BaseCalculo = DecimalFilho(ANode, "BaseDeCalculo");
  v.ValorIss = DecimalFilho(ANode, "ValorISS");
  v.ValorServicos = DecimalFilho(ANode, "ValorTotal");
  v.ValorDeducoes = DecimalFilho(ANode, "ValorDeducao");
  v.Aliquota = DecimalFilho(ANode, "Aliquota", 6);
  v.ValorPis = DecimalFilho(ANode, "ValorPIS");
  v.ValorCofins = DecimalFilho(ANode, "ValorCOFINS");
  // The retentions are amounts, as in the note issued: read as such, each present one winning
  // over the value above.
  auto retencao = [&](const char* nome, double& destino) {
    // Testing for the element keeps an absent retention from wiping a value. If ValorPIS is 6.50
    // and there is no RetencaoPIS, 6.50 stays; if RetencaoPIS is there with 0.00, the result is
    // 0.00.
    if (ObterFilho(ANode, nome)) destino = DecimalFilho(ANode, nome);
  };
  retencao("RetencaoIRRF", v.ValorIr);
  retencao("RetencaoINSS", v.ValorInss);
  retencao("RetencaoPIS", v.ValorPis);
  retencao("RetencaoCOFINS", v.ValorCofins);
  retencao("RetencaoCSLL", v.ValorCsll);
  // The totals are computed here, not read, so they must come after the retentions. With services
  // of 1000.00, PIS 6.50, COFINS 30.00, IR 15.00, CSLL 10.00 and no INSS, the federal sum is 61.50
  // and the net value 938.50, provided the other deductions below are zero.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  // The total takes off the discounts but not the retentions, so in the same example it stays at
  // 1000.00.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  if (const TZUReXmlNode* c = ANode->Childrens().FindAnyNs("Cancelamento")) {
    n.NfseCancelamento.DataHora = DataOuDataHoraFilho(c, "DataCancelamento");
    // A cancellation counts as done only when its date was read, because a date of 0 means none.
    n.NfseCancelamento.Sucesso = n.NfseCancelamento.DataHora > 0;
    n.NfseCancelamento.Pedido.CodigoCancelamento = ObterTextoFilho(c, "MotivoCodigo");
  }
  if (const TZUReXmlNode* info = ANode->Childrens().FindAnyNs("Informacoes")) {
    std::string texto;
    // Each text is added with a line break before it, and the Trim below removes the first one:
    // "A" and "B" become "A", a break, then "B". Children with other names are skipped.
    for (const TZUReXmlNode* i : info->Childrens())
      if (i->LocalName() == "Informacao") texto += "\r\n" + i->Content();
    n.InformacoesComplementares = ComQuebras(Trim(texto));
  }
  n.NomeArq = n.Numero + "-nfse.xml";
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
