#include "nfse/providers/isscambe/NFSeR_ISSCambe.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/proprio/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

std::string TextoCambe(const TZUReXmlNode* pai, const std::string& nome) { return ObterTextoFilho(pai, nome); }

// The city code's digits as a number; 0 when it is none.
int CodigoCambe(const std::string& codigo) {
  const std::string d = OnlyNumbers(codigo);
  return d.empty() || d.size() > 9 ? 0 : std::stoi(d);
}

}  // namespace

TNFSeR_ISSCambe::TNFSeR_ISSCambe(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {}
TNFSeR_ISSCambe::~TNFSeR_ISSCambe() = default;

bool TNFSeR_ISSCambe::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("DadosNFSe") != std::string::npos;
}

std::string TNFSeR_ISSCambe::ComQuebras(const std::string& Texto) const {
  return FpQuebradeLinha.empty() ? Texto : StringReplace(Texto, FpQuebradeLinha, "\r\n");
}

bool TNFSeR_ISSCambe::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  const bool ok = tpXML == TtpXML::txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  FDocument.reset();
  return ok;
}

bool TNFSeR_ISSCambe::LerXmlRps(const TZUReXmlNode*) { return true; }

bool TNFSeR_ISSCambe::LerXmlNfse(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* no = ANode;
  for (const char* nivel : {"ListaDadosNFSeInfo", "DadosNFSe", "EspelhoXML", "NFSe"}) {
    if (!no) return true;
    no = no->LocalName() == nivel ? no : no->Childrens().FindAnyNs(nivel);
  }
  if (!no) return true;
  LerIdentificacao(no->Childrens().FindAnyNs("identificacaoNFSe"));
  if (const TZUReXmlNode* s = no->Childrens().FindAnyNs("substituicaoNFSe")) {
    NFSe->NfseSubstituidora = TextoCambe(s, "NFSeSubstituta");
    NFSe->NfseSubstituida = TextoCambe(s, "NFSeSubstituida");
  }
  if (const TZUReXmlNode* dados = no->Childrens().FindAnyNs("dadosNFSe")) {
    LerPrestador(dados->Childrens().FindAnyNs("dadosPrestador"));
    LerTomador(dados->Childrens().FindAnyNs("dadosTomador"));
  }
  LerDemaisDados(no->Childrens().FindAnyNs("demaisDados"));
  return true;
}

void TNFSeR_ISSCambe::LerIdentificacao(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  n.Numero = TextoCambe(no, "numero");
  n.CodigoVerificacao = TextoCambe(no, "codigoVerificacao");
  n.Link = StringReplace(TextoCambe(no, "linkImpressao"), "&amp;", "&");
  n.DataEmissao = DataOuDataHoraFilho(no, "dataEmissao");
  const std::string ano = OnlyNumbers(TextoCambe(no, "anoCompetencia"));
  const std::string mes = OnlyNumbers(TextoCambe(no, "mesCompetencia"));
  if (!ano.empty() && !mes.empty() && ano.size() <= 4 && mes.size() <= 2) {
    TDateTime c = 0;
    if (TryEncodeDate(std::stoi(ano), std::stoi(mes), 1, c)) n.Competencia = c;
  }
  n.dhRecebimento = Now();
  n.SituacaoNfse = TextoCambe(no, "statusNFSe") == "CANCELADA" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
}

void TNFSeR_ISSCambe::LerPrestador(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosPrestador& p = NFSe->Prestador;
  p.IdentificacaoPrestador.InscricaoMunicipal = TextoCambe(no, "prestadorCMC");
  p.IdentificacaoPrestador.CpfCnpj = TextoCambe(no, "prestadorCNPJ");
  p.RazaoSocial = TextoCambe(no, "prestadorRazaoSocial");
  p.NomeFantasia = TextoCambe(no, "prestadorNomeFantasia");
  TEndereco& e = p.Endereco;
  e.Endereco = TextoCambe(no, "prestadorLogradouro");
  e.Numero = TextoCambe(no, "prestadorNumero");
  e.Complemento = TextoCambe(no, "prestadorComplemento");
  e.Bairro = TextoCambe(no, "prestadorBairro");
  e.CEP = TextoCambe(no, "prestadorCEP");
  e.CodigoMunicipio = TextoCambe(no, "prestadorMunicipio");
  e.UF = TextoCambe(no, "prestadorUF");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(CodigoCambe(e.CodigoMunicipio), uf);
  if (e.UF.empty()) e.UF = uf;
  p.Contato.Telefone = TextoCambe(no, "prestadorTelefone");
  p.Contato.Email = TextoCambe(no, "prestadorEmail");
}

void TNFSeR_ISSCambe::LerTomador(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosTomador& t = NFSe->Tomador;
  bool ok = false;
  t.IdentificacaoTomador.Tipo = Provider().StrToTipoPessoa(ok, TextoCambe(no, "tipoTomador"));
  t.IdentificacaoTomador.CpfCnpj = TextoCambe(no, "tomadorCPFCNPJ");
  t.IdentificacaoTomador.InscricaoEstadual = TextoCambe(no, "tomadorInscricaoEstadual");
  t.IdentificacaoTomador.InscricaoMunicipal = TextoCambe(no, "tomadorCMC");
  t.RazaoSocial = TextoCambe(no, "tomadorRazaoSocial");
  TEndereco& e = t.Endereco;
  e.Endereco = TextoCambe(no, "tomadorLogradouro");
  e.Numero = TextoCambe(no, "tomadorNumero");
  e.Complemento = TextoCambe(no, "tomadorComplemento");
  e.Bairro = TextoCambe(no, "tomadorBairro");
  e.CEP = TextoCambe(no, "tomadorCEP");
  e.CodigoMunicipio = TextoCambe(no, "tomadorMunicipio");
  e.UF = TextoCambe(no, "tomadorUF");
  e.CodigoPais = ObterInteiroFilho(no, "tomadorPais");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(CodigoCambe(e.CodigoMunicipio), uf);
  if (e.UF.empty()) e.UF = uf;
  NFSe->Servico.CodigoMunicipio = e.CodigoMunicipio;
  t.Contato.Email = TextoCambe(no, "tomadorEmail");
}

void TNFSeR_ISSCambe::LerDemaisDados(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  n.OptanteSimplesNacional = TextoCambe(no, "optanteSimplesNacional") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.IncentivadorCultural = TextoCambe(no, "incentivoFiscal") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  s.ItemListaServico = NormatizarItemListaServico(TextoCambe(no, "servicoISS"));
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  s.Discriminacao = ComQuebras(TextoCambe(no, "servicoDiscriminacao"));
  LerItensDiscriminacao(s.Discriminacao);
  v.ValorServicos = DecimalFilho(no, "servicoValor");
  n.ValoresNfse.ValorLiquidoNfse = v.ValorServicos;
  v.BaseCalculo = DecimalFilho(no, "valorBaseCalculo");
  n.ValoresNfse.BaseCalculo = v.BaseCalculo;
  // The service answers the rate as a fraction (0.05): made a percentage here, once.
  v.Aliquota = DecimalFilho(no, "aliquota", kCasasAliquota) * 100;
  n.ValoresNfse.Aliquota = v.Aliquota;
  v.ValorIss = DecimalFilho(no, "valorISS");
  n.ValoresNfse.ValorIss = v.ValorIss;
  v.ValorDeducoes = DecimalFilho(no, "valorDeducao");
  v.ValorIr = DecimalFilho(no, "valorIR");
  v.ValorPis = DecimalFilho(no, "valorPIS");
  v.ValorCofins = DecimalFilho(no, "valorCOFINS");
  v.ValorCsll = DecimalFilho(no, "valorCSLL");
  v.ValorInss = DecimalFilho(no, "valorINSS");
  v.IssRetido = TextoCambe(no, "ISSRetido") == "false" ? TnfseSituacaoTributaria::stNormal
                                                       : TnfseSituacaoTributaria::stRetencao;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = DecimalFilho(no, "valorLiquidoNFSe");
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  if (ObterFilho(no, "municipioPrestacao")) s.CodigoMunicipio = TextoCambe(no, "municipioPrestacao");
  const std::string incidencia = TextoCambe(no, "municipioIncidencia");
  const std::string digitos = OnlyNumbers(incidencia);
  if (!incidencia.empty() && digitos == incidencia && digitos.size() <= 9) {
    s.MunicipioIncidencia = std::stoi(digitos);
  } else {
    // The note is kept whole; only the city of incidence is unknown.
    s.MunicipioIncidencia = 0;
    ListaDeAlertas.push_back("Município de incidência não informado ou inválido: \"" + incidencia + "\"");
  }
  n.OutrasInformacoes = ComQuebras(TextoCambe(no, "outrasInformacoes"));
  bool ok = false;
  n.SituacaoTrib = Provider().StrToSituacaoTrib(ok, TextoCambe(no, "ISSDevido"));
  n.OrgaoGerador.CodigoMunicipio = TextoCambe(no, "municipioOrgaoGerador");
  n.OrgaoGerador.Uf = TextoCambe(no, "UFOrgaoGerador");
}

}  // namespace tarvo::nfse
