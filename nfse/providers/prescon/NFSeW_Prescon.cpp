/*
 * Turns the note object into the JSON invoice for Prescon: an array holding one flat object.
 * GerarXml is the entry point; it applies the configuration, empties the previous output and
 * stores the text from GerarJson as the only line of LinhasTxt, leaving the XML document empty.
 * GerarJson changes nothing in the note: it first derives the coded values, then lists the
 * members. TNFSeR_Prescon reads the same names and codes back.
 */
#include "nfse/providers/prescon/NFSeW_Prescon.h"

#include <nlohmann/json.hpp>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

// The trim removes the joining space when one part is empty: no kind and "Central" give "Central",
// and two empty parts give an empty text.
std::string ComEspacosAparados(const std::string& tipo, const std::string& endereco) { return Trim(tipo + " " + endereco); }

}  // namespace

TNFSeW_Prescon::TNFSeW_Prescon(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_Prescon::~TNFSeW_Prescon() = default;

void TNFSeW_Prescon::Configuracao() {
  TNFSeWClass::Configuracao();
  // Set after the base configuration so that this format is the one that stays; GerarJson uses it
  // for the activity code.
  FormatoItemListaServico = TFormatoItemListaServico::filsSemFormatacaoSemZeroEsquerda;
}

std::string TNFSeW_Prescon::GerarJson() const {
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  const TDadosTomador& t = n.Tomador;
  const TEndereco& et = t.Endereco;
  const TEndereco& eo = n.ConstrucaoCivil.Endereco;

  // "J" is the fallback for every taker type other than the two tested below.
  std::string tipoDoc = "J";
  if (t.IdentificacaoTomador.Tipo == TTipoPessoa::tpPF) tipoDoc = "F";
  else if (t.IdentificacaoTomador.Tipo == TTipoPessoa::tpPJforaPais) tipoDoc = "E";
  const bool normal = v.IssRetido == TnfseSituacaoTributaria::stNormal;
  // Stays "0" without withholding, and also when the taker withholds and its municipality differs
  // from the provider's. Withheld by the taker with both in the same municipality gives "1", as
  // does withholding by anyone else.
  std::string devido = "0";
  if (!normal && (n.Servico.ResponsavelRetencao != TnfseResponsavelRetencao::rtTomador ||
                  et.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio))
    devido = "1";
  double deducaoMaterial = 0;
  if (n.DeducaoMateriais == TnfseSimNao::snSim)
    for (int i = 0; i < n.Servico.Deducao.Count(); ++i)
      if (n.Servico.Deducao.Items(i)->TipoDeducao == TTipoDeducao::tdMateriais) {
        // Only the first materials item is sent, because the loop stops there: items of 100 and 50
        // give 100.
        deducaoMaterial = n.Servico.Deducao.Items(i)->ValorDeduzir;
        break;
      }
  std::string enquadramento;
  // Simples Nacional is tested first, so a note with both flags gets "N"; with neither, the text
  // stays empty.
  if (n.OptanteSimplesNacional == TnfseSimNao::snSim) enquadramento = "N";
  else if (n.OptanteMEISimei == TnfseSimNao::snSim) enquadramento = "E";

  // ordered_json keeps the members in the order they are added; the plain json type would sort
  // them by name.
  nlohmann::ordered_json o;
  o["im"] = n.Prestador.IdentificacaoPrestador.InscricaoMunicipal;
  o["NumeroNota"] = n.Numero;
  o["DataEmissao"] = n.DataEmissao > 0 ? FormatDateTime("yyyy-mm-dd", n.DataEmissao) : std::string();
  o["NomeTomador"] = t.RazaoSocial;
  o["tipoDocTomador"] = tipoDoc;
  o["documentoTomador"] = t.IdentificacaoTomador.CpfCnpj;
  o["InscricaoEstadualTomador"] = t.IdentificacaoTomador.InscricaoEstadual;
  o["logradouroTomador"] = ComEspacosAparados(et.TipoLogradouro, et.Endereco);
  o["numeroTomador"] = et.Numero;
  o["complementoTomador"] = et.Complemento;
  o["bairroTomador"] = et.Bairro;
  o["cidadeTomador"] = et.xMunicipio;
  o["ufTomador"] = et.UF;
  o["PAISTomador"] = et.xPais;
  o["emailTomador"] = t.Contato.Email;
  o["logradouroServico"] = ComEspacosAparados(eo.TipoLogradouro, eo.Endereco);
  o["CEPTomador"] = et.CEP;
  o["numeroServico"] = eo.Numero;
  o["complementoServico"] = eo.Complemento;
  o["bairroServico"] = eo.Bairro;
  o["cidadeServico"] = eo.xMunicipio;
  o["ufServico"] = eo.UF;
  o["issRetido"] = normal ? "0" : "1";
  // A value kept from a read invoice wins over the computed one, but only while the withholding
  // flag matches the one it was stored with. If the flag has changed since, the computed value is
  // used.
  o["devidoNoLocal"] = n.Lidos.Texto(kDevidoNoLocal, normal ? "0" : "1").value_or(devido);
  o["observacao"] = n.OutrasInformacoes;
  // Amounts go out as JSON numbers, not text; the reader's ValorPrescon would take a quoted amount
  // as 0.
  o["INSS"] = v.ValorInss;
  o["IRPJ"] = v.ValorIr;
  o["CSLL"] = v.ValorCsll;
  o["COFINS"] = v.ValorCofins;
  o["PISPASEP"] = v.ValorPis;
  o["CEPServico"] = eo.CEP;
  o["PAISServico"] = eo.xPais;
  o["descricao"] = n.Servico.Discriminacao;
  o["atividade"] = n.Lidos.Texto(kAtividade, n.Servico.ItemListaServico)
                       .value_or(FormatarItemServico(n.Servico.ItemListaServico, FormatoItemListaServico));
  o["valor"] = v.ValorServicos;
  o["aliquota"] = v.Aliquota;
  o["deducaoMaterial"] = deducaoMaterial;
  o["descontoCondicional"] = v.DescontoCondicionado;
  o["descontoIncondicional"] = v.DescontoIncondicionado;
  o["valorDeducao"] = v.ValorDeducoes;
  o["baseCalculo"] = v.BaseCalculo;
  o["valorIss"] = v.ValorIss;
  o["valorTotalNota"] = v.ValorLiquidoNfse;
  o["tipoEnquadramento"] = enquadramento;
  o["tipoIss"] = n.FrmRec == TFrmRec::frmFixoMensal ? "M" : "F";
  o["hashMd5"] = "";
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  a.push_back(std::move(o));
  // Text that is not UTF-8 is written with the replacement character rather than refused.
  return a.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool TNFSeW_Prescon::GerarXml() {
  // Must run before GerarJson, which reads the item format set there.
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  // Emptied first, so that a second run on the same writer replaces the earlier invoice instead of
  // adding a line to it.
  LinhasTxt().clear();
  LinhasTxt().push_back(GerarJson());
  return true;
}

}  // namespace tarvo::nfse
