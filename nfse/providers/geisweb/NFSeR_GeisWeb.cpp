#include "nfse/providers/geisweb/NFSeR_GeisWeb.h"

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/geisweb/NFSeW_GeisWeb.h"

namespace tarvo::nfse {

namespace {

std::string TextoGeisWeb(const TZUReXmlNode* pai, const std::string& nome) { return ObterTextoFilho(pai, nome); }

const TZUReXmlNode* FilhoGeisWeb(const TZUReXmlNode* pai, const std::string& nome) {
  return pai ? pai->Childrens().FindAnyNs(nome) : nullptr;
}

}  // namespace

TNFSeR_GeisWeb::TNFSeR_GeisWeb(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {}
TNFSeR_GeisWeb::~TNFSeR_GeisWeb() = default;

bool TNFSeR_GeisWeb::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("Nfse") != std::string::npos; }

bool TNFSeR_GeisWeb::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  const bool ok = tpXML == TtpXML::txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  FDocument.reset();
  return ok;
}

TDateTime TNFSeR_GeisWeb::LerData(const TZUReXmlNode* APai, const std::string& ANome) {
  try {
    return ObterDataHoraFilho(APai, ANome, TZUReTipoCampo::tcDatVcto);
  } catch (const EConvertError&) {
    ListaDeAlertas.push_back(ANome + ": data inválida [" + TextoGeisWeb(APai, ANome) + "]");
    return 0;
  }
}

void TNFSeR_GeisWeb::LerIdentificacaoNfse(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* id = FilhoGeisWeb(ARaiz, "IdentificacaoNfse");
  if (!id) return;
  NFSe->Numero = TextoGeisWeb(id, "Numero");
  if (NFSe->Numero.empty()) NFSe->Numero = TextoGeisWeb(id, "NumeroNfse");
  NFSe->CodigoVerificacao = TextoGeisWeb(id, "CodigoVerificacao");
  NFSe->IdentificacaoRps.Numero = TextoGeisWeb(id, "NumeroRps");
}

void TNFSeR_GeisWeb::LerIdentificacaoRps(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* id = FilhoGeisWeb(ARaiz, "IdentificacaoRps");
  if (id) NFSe->IdentificacaoRps.Numero = TextoGeisWeb(id, "NumeroRps");
}

void TNFSeR_GeisWeb::LerServico(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* s = FilhoGeisWeb(ARaiz, "Servico");
  if (!s) return;
  TDadosServico& sv = NFSe->Servico;
  if (const TZUReXmlNode* v = FilhoGeisWeb(s, "Valores")) {
    sv.Valores.ValorServicos = DecimalFilho(v, "ValorServicos");
    sv.Valores.BaseCalculo = DecimalFilho(v, "BaseCalculo");
    sv.Valores.Aliquota = DecimalFilho(v, "Aliquota");
    sv.Valores.ValorIss = DecimalFilho(v, "IssDevido");
    sv.Valores.ValorIssRetido = DecimalFilho(v, "IssRetido");
  }
  sv.ItemListaServico = TextoGeisWeb(s, "CodigoServico");
  sv.xItemListaServico = ItemListaServicoDescricao(sv.ItemListaServico);
  sv.Discriminacao = FpQuebradeLinha.empty() ? TextoGeisWeb(s, "Discriminacao")
                                             : StringReplace(TextoGeisWeb(s, "Discriminacao"), FpQuebradeLinha, "\r\n");
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = TextoGeisWeb(s, "MunicipioPrestacaoServico");
  sv.CodigoTributacaoMunicipio = sv.ItemListaServico;
  sv.xCodigoTributacaoMunicipio = sv.xItemListaServico;
  bool ok = false;
  sv.TipoLancamento = StrToTipoLancamentoGeisWeb(ok, TextoGeisWeb(s, "TipoLancamento"));
  NFSe->SituacaoNfse =
      sv.TipoLancamento == TTipoLancamento::tlCancelado ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
}

void TNFSeR_GeisWeb::LerPrestador(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* p = FilhoGeisWeb(ARaiz, "PrestadorServico");
  if (!p) return;
  TDadosPrestador& pr = NFSe->Prestador;
  if (const TZUReXmlNode* id = FilhoGeisWeb(p, "IdentificacaoPrestador")) {
    pr.IdentificacaoPrestador.CpfCnpj = TextoGeisWeb(id, "CnpjCpf");
    pr.IdentificacaoPrestador.InscricaoMunicipal = TextoGeisWeb(id, "InscricaoMunicipal");
  }
  pr.RazaoSocial = TextoGeisWeb(p, "RazaoSocial");
  if (const TZUReXmlNode* e = FilhoGeisWeb(p, "Endereco")) {
    pr.Endereco.Endereco = TextoGeisWeb(e, "Rua");
    pr.Endereco.Numero = TextoGeisWeb(e, "Numero");
    pr.Endereco.Bairro = TextoGeisWeb(e, "Bairro");
    pr.Endereco.xMunicipio = TextoGeisWeb(e, "Cidade");
    pr.Endereco.UF = TextoGeisWeb(e, "Estado");
    pr.Endereco.CEP = TextoGeisWeb(e, "Cep");
  }
  if (const TZUReXmlNode* c = FilhoGeisWeb(p, "Contato")) {
    pr.Contato.Telefone = TextoGeisWeb(c, "Telefone");
    pr.Contato.Email = TextoGeisWeb(c, "Email");
  }
}

void TNFSeR_GeisWeb::LerTomador(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* t = FilhoGeisWeb(ARaiz, "TomadorServico");
  if (!t) return;
  TDadosTomador& tom = NFSe->Tomador;
  if (const TZUReXmlNode* id = FilhoGeisWeb(t, "IdentificacaoTomador"))
    tom.IdentificacaoTomador.CpfCnpj = TextoGeisWeb(id, "CnpjCpf");
  tom.RazaoSocial = TextoGeisWeb(t, "RazaoSocial");
  if (const TZUReXmlNode* e = FilhoGeisWeb(t, "Endereco")) {
    tom.Endereco.Endereco = TextoGeisWeb(e, "Rua");
    tom.Endereco.Numero = TextoGeisWeb(e, "Numero");
    tom.Endereco.Bairro = TextoGeisWeb(e, "Bairro");
    tom.Endereco.xMunicipio = OnlyNumbers(TextoGeisWeb(e, "Cidade"));
    tom.Endereco.UF = TextoGeisWeb(e, "Estado");
    tom.Endereco.CEP = TextoGeisWeb(e, "Cep");
  }
}

void TNFSeR_GeisWeb::LerOrgaoGerador(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* o = FilhoGeisWeb(ARaiz, "OrgaoGerador");
  if (!o) return;
  NFSe->OrgaoGerador.CodigoMunicipio = TextoGeisWeb(o, "CodigoMunicipio");
  NFSe->OrgaoGerador.Uf = TextoGeisWeb(o, "Uf");
}

void TNFSeR_GeisWeb::LerOutrosImpostos(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* o = FilhoGeisWeb(ARaiz, "OutrosImpostos");
  if (!o) return;
  TValores& v = NFSe->Servico.Valores;
  v.ValorPis = DecimalFilho(o, "Pis");
  v.ValorCofins = DecimalFilho(o, "Cofins");
  v.ValorCsll = DecimalFilho(o, "Csll");
  v.ValorIr = DecimalFilho(o, "Irrf");
  v.ValorInss = DecimalFilho(o, "Inss");
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorCsll + v.ValorIr + v.ValorInss;
}

void TNFSeR_GeisWeb::CompletarValores() {
  TValores& v = NFSe->Servico.Valores;
  v.ValorLiquidoNfse = v.ValorServicos - v.ValorInss - v.ValorIssRetido;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

bool TNFSeR_GeisWeb::LerXmlNfse(const TZUReXmlNode* ARaiz) {
  LerIdentificacaoNfse(ARaiz);
  LerIdentificacaoRps(ARaiz);
  NFSe->DataEmissao = LerData(ARaiz, "DataEmissao");
  NFSe->dhRecebimento = LerData(ARaiz, "DataLancamento");
  NFSe->Competencia = LerData(ARaiz, "Competencia");
  if (FilhoGeisWeb(ARaiz, "Regime")) {
    bool ok = false;
    NFSe->RegimeEspecialTributacao = Provider().StrToRegimeEspecialTributacao(ok, TextoGeisWeb(ARaiz, "Regime"));
  }
  LerServico(ARaiz);
  LerPrestador(ARaiz);
  LerTomador(ARaiz);
  LerOrgaoGerador(ARaiz);
  LerOutrosImpostos(ARaiz);
  NFSe->Link = StringReplace(TextoGeisWeb(ARaiz, "LinkConsulta"), "&amp;", "&");
  CompletarValores();
  return true;
}

bool TNFSeR_GeisWeb::LerXmlRps(const TZUReXmlNode* ARaiz) {
  NFSe->DataEmissao = LerData(ARaiz, "DataEmissao");
  LerIdentificacaoRps(ARaiz);
  LerServico(ARaiz);
  LerPrestador(ARaiz);
  // The RPS states the regime with the provider's identification, where the writer puts it.
  const TZUReXmlNode* id = ObterFilho(ObterFilho(ARaiz, "PrestadorServico"), "IdentificacaoPrestador");
  if (const TZUReXmlNode* regime = ObterFilho(id, "Regime")) {
    bool ok = false;
    const TnfseRegimeEspecialTributacao r = Provider().StrToRegimeEspecialTributacao(ok, regime->ContentAparado());
    if (ok) NFSe->RegimeEspecialTributacao = r;
  }
  LerTomador(ARaiz);
  LerOrgaoGerador(ARaiz);
  LerOutrosImpostos(ARaiz);
  CompletarValores();
  return true;
}

}  // namespace tarvo::nfse
