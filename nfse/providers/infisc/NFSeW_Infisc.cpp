#include "nfse/providers/infisc/NFSeW_Infisc.h"

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// The text left-padded with zeros to the width, its first characters kept when longer.
std::string ZerosInfisc(const std::string& s, std::size_t largura) {
  if (s.size() >= largura) return s.substr(0, largura);
  return std::string(largura - s.size(), '0') + s;
}

// The code of the issuer's regime as Infisc reads it: 3 the normal regimes, 2 the small
// business, 1 the Simples Nacional and every other special regime.
std::string RegimeTribInfisc(TnfseRegimeEspecialTributacao r) {
  using R = TnfseRegimeEspecialTributacao;
  switch (r) {
    case R::retNenhum:
    case R::retLucroReal:
    case R::retLucroPresumido: return "3";
    case R::retMicroempresarioEmpresaPP: return "2";
    default: return "1";
  }
}

}  // namespace

TNFSeW_Infisc::~TNFSeW_Infisc() = default;
TNFSeW_Infisc101::~TNFSeW_Infisc101() = default;

void TNFSeW_Infisc::Configuracao() {
  TNFSeWClass::Configuracao();
  FPVersao = TVersaoNFSe::ve100;
}

void TNFSeW_Infisc101::Configuracao() {
  TNFSeW_Infisc::Configuracao();
  FPVersao = TVersaoNFSe::ve101;
}

std::string TNFSeW_Infisc::ChaveAcessoInfisc(const TNFSe& n) {
  const int uf = UFParaCodigo(n.Prestador.Endereco.UF);
  return (uf == 0 ? std::string("-1") : ZerosInfisc(std::to_string(uf), 2)) +
         ZerosInfisc(OnlyNumbers(n.Prestador.IdentificacaoPrestador.CpfCnpj), 14) + n.ModeloNFSe +
         ZerosInfisc(Trim(UpperCase(n.SeriePrestacao)), 3) + ZerosInfisc(Trim(n.Numero), 9) +
         ZerosInfisc(std::to_string(n.cNFSe), 9);
}

void TNFSeW_Infisc::AlertaOcorrencias(int Quantidade, const std::string& Tag) {
  AlertarOcorrencias(Quantidade, MaxOcorrencias, "#54", Tag);
}

bool TNFSeW_Infisc::GerarXml() {
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  NFSe->InfID.ID = NFSe->Numero;

  TNoXml raiz = CreateElement("NFS-e");
  TNoXml inf = CreateElement("infNFSe");
  inf->SetAttribute("versao", Provider().ConfigWebServices().VersaoDados);
  inf->AppendChild(GerarId());
  inf->AppendChild(GerarPrestador());
  inf->AppendChild(GerarTomador());
  if (!NFSe->ConstrucaoCivil.Endereco.Endereco.empty()) inf->AppendChild(GerarObra());
  if (!NFSe->Transportadora.xCpfCnpjTrans.empty()) inf->AppendChild(GerarTransportadora());
  GerarDetalhes(*inf);
  if (Versao101() && NFSe->Despesa.Count() > 0) inf->AppendChild(GerarDespesas());
  inf->AppendChild(GerarTotal());
  if (NFSe->CondicaoPagamento.Parcelas.Count() > 0) inf->AppendChild(Versao101() ? GerarFaturas() : GerarCobranca());
  GerarInformacoesAdicionais(*inf);
  raiz->AppendChild(std::move(inf));
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarId() {
  TNFSe& n = *NFSe;
  const bool v101 = Versao101();
  TNoXml no = CreateElement("Id");
  auto texto = [&](const char* tag, int max, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, 1, valor);
  };
  no->AppendChild(AddNode(tcInt, "#1", "cNFS-e", 1, 9, 1, n.cNFSe));
  if (!v101) texto("natOp", 50, NaturezaOperacaoToStr(n.NaturezaOperacao));
  texto("mod", 2, n.ModeloNFSe);
  texto("serie", 2, n.SeriePrestacao);
  texto("nNFS-e", 9, n.Numero);
  texto("dEmi", 10, FormatDateTime("yyyy-mm-dd", n.DataEmissao));
  texto("hEmi", 10, FormatDateTime("hh:nn", n.DataEmissao));
  texto("tpNF", 1, "1");
  if (!v101) texto("cMunFG", 7, n.Servico.CodigoMunicipio);
  n.refNF = ChaveAcessoInfisc(n);
  texto("refNF", 39, n.refNF);
  texto("tpImp", 1, "1");
  texto("tpEmis", 1, TipoEmissaoNFSeToStr(n.TipoEmissao));
  if (!v101) {
    texto("anulada", 1, "N");
    return no;
  }
  texto("cancelada", 1, n.StatusRps == TStatusRPS::srCancelado ? "S" : "N");
  texto("canhoto", 1, CanhotoToStr(n.Canhoto));
  texto("ambienteEmi", 1, n.Producao == TnfseSimNao::snSim ? "1" : "2");
  texto("formaEmi", 1, "2");
  texto("empreitadaGlobal", 1, EmpreitadaGlobalToStr(n.EmpreitadaGlobal));
  if (!n.Prestador.Endereco.CodigoMunicipio.empty()) texto("cLocPrestacao", 15, n.Prestador.Endereco.CodigoMunicipio);
  no->AppendChild(AddNode(tcInt, "#1", "cPaisPrestacao", 1, 4, 1, n.Prestador.Endereco.CodigoPais));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarPrestador() {
  const TNFSe& n = *NFSe;
  const TDadosPrestador& p = n.Prestador;
  const bool v101 = Versao101();
  TNoXml no = CreateElement(v101 ? "prest" : "emit");
  auto texto = [&](const char* tag, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, ocorrencia, valor);
  };
  // The schema takes the digits alone; a CNPJ kept with its punctuation would be refused.
  texto("CNPJ", 14, 1, OnlyNumbers(p.IdentificacaoPrestador.CpfCnpj));
  texto("xNome", 100, 1, p.RazaoSocial);
  texto("xFant", 60, 0, p.NomeFantasia);
  texto("IM", 15, 1, p.IdentificacaoPrestador.InscricaoMunicipal);
  if (v101) {
    texto("xEmail", 50, 0, p.Contato.Email);
    texto("xSite", 50, 0, p.Contato.xSite);
  }
  no->AppendChild(GerarEnderecoPrestador());
  texto("fone", 100, 1, p.Contato.Telefone);
  texto("IE", 15, 0, p.IdentificacaoPrestador.InscricaoEstadual);
  texto("regimeTrib", 1, 1, RegimeTribInfisc(n.RegimeEspecialTributacao));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarEnderecoPrestador() {
  const TEndereco& e = NFSe->Prestador.Endereco;
  TNoXml no = CreateElement("end");
  auto texto = [&](const char* tag, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, ocorrencia, valor);
  };
  texto("xLgr", 100, 1, e.Endereco);
  texto("nro", 15, 1, e.Numero);
  texto("xCpl", 100, 0, e.Complemento);
  texto("xBairro", 100, 1, e.Bairro);
  texto("cMun", 7, 1, e.CodigoMunicipio);
  texto("xMun", 60, 1, e.xMunicipio);
  texto("UF", 2, 1, e.UF);
  texto("CEP", 8, 1, e.CEP);
  no->AppendChild(AddNode(tcInt, "#1", "cPais", 1, 10, 1, e.CodigoPais));
  texto("xPais", 100, 1, e.xPais);
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarTomador() {
  const TNFSe& n = *NFSe;
  const TDadosTomador& t = n.Tomador;
  TNoXml no = CreateElement("TomS");
  auto texto = [&](const char* tag, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, ocorrencia, valor);
  };
  // Infisc tells a person from a company by the element: the count of digits decides, so a CPF
  // typed with its punctuation is still a CPF.
  const std::string documento = OnlyNumbers(t.IdentificacaoTomador.CpfCnpj);
  if (documento.size() == 11)
    texto("CPF", 11, 1, documento);
  else
    texto("CNPJ", 14, 1, documento);
  texto("xNome", 100, 0, t.RazaoSocial);
  if (!t.Endereco.Endereco.empty()) no->AppendChild(GerarEnderecoTomador());
  texto("xEmail", 100, 0, t.Contato.Email);
  texto("IE", 15, 0, t.IdentificacaoTomador.InscricaoEstadual);
  texto("IM", 15, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  texto("fone", 100, 0, t.Contato.Telefone);
  if (!Versao101() && n.Servico.MunicipioIncidencia != 0) {
    std::string uf;
    const std::string cidade = ObterNomeMunicipioUF(n.Servico.MunicipioIncidencia, uf);
    texto("Praca", 60, 1, cidade + "-" + uf);
  }
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarEnderecoTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  TNoXml no = CreateElement("ender");
  auto texto = [&](const char* tag, int max, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, 0, valor);
  };
  texto("xLgr", 100, e.Endereco);
  texto("nro", 15, e.Numero);
  texto("xCpl", 100, e.Complemento);
  texto("xBairro", 100, e.Bairro);
  texto("cMun", 7, e.CodigoMunicipio);
  texto("xMun", 60, e.xMunicipio);
  texto("UF", 2, e.UF);
  texto("CEP", 8, e.CEP);
  no->AppendChild(AddNode(tcInt, "#1", "cPais", 1, 10, 0, 1058));
  texto("xPais", 100, "Brasil");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarObra() {
  const TDadosConstrucaoCivil& c = NFSe->ConstrucaoCivil;
  const TEndereco& e = c.Endereco;
  TNoXml no = CreateElement("dadosDaObra");
  auto texto = [&](const char* tag, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, ocorrencia, valor);
  };
  texto("xLogObra", 100, 1, e.Endereco);
  texto("xComplObra", 100, 1, e.Complemento);
  texto("vNumeroObra", 6, 1, e.Numero);
  texto("xBairroObra", 100, 1, e.Bairro);
  texto("xCepObra", 8, 1, e.CEP);
  texto("cCidadeObra", 7, 1, e.CodigoMunicipio);
  texto("xCidadeObra", 60, 1, e.xMunicipio);
  texto("xUfObra", 2, 1, e.UF);
  no->AppendChild(AddNode(tcInt, "#1", "cPaisObra", 1, 10, 1, e.CodigoPais));
  texto("xPaisObra", 100, 1, e.xPais);
  texto("numeroArt", 12, 0, c.Art);
  texto("numeroCei", 12, 0, c.nCei);
  texto("numeroProj", 15, 0, c.nProj);
  texto("numeroMatri", 15, 0, c.nMatri);
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarTransportadora() {
  const TDadosTransportadora& t = NFSe->Transportadora;
  TNoXml no = CreateElement("transportadora");
  auto texto = [&](const char* tag, int max, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, 1, valor);
  };
  texto("xNomeTrans", 100, t.xNomeTrans);
  texto("xCpfCnpjTrans", 14, t.xCpfCnpjTrans);
  texto("xInscEstTrans", 15, t.xInscEstTrans);
  texto("xPlacaTrans", 7, t.xPlacaTrans);
  texto("xEndTrans", 100, t.xEndTrans);
  no->AppendChild(AddNode(tcInt, "#1", "cMunTrans", 1, 7, 1, t.cMunTrans));
  texto("xMunTrans", 60, t.xMunTrans);
  texto("xUfTrans", 2, t.xUFTrans);
  no->AppendChild(AddNode(tcInt, "#1", "cPaisTrans", 1, 4, 1, t.cPaisTrans));
  texto("xPaisTrans", 100, t.xPaisTrans);
  texto("vTipoFreteTrans", 1, FreteToStr(t.vTipoFreteTrans));
  return no;
}

void TNFSeW_Infisc::GerarDetalhes(TZUReXmlNode& Inf) {
  FPdTotBCISS = 0;
  FPdTotISS = 0;
  const TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  const TIBSCBSDPS& ibscbs = NFSe->IBSCBS;
  // The tax-reform group goes in every line, once the note says anything of it.
  const bool comIBSCBS = !ibscbs.dest.xNome.empty() || !ibscbs.imovel.cCIB.empty() ||
                         !ibscbs.imovel.ender.CEP.empty() || !ibscbs.imovel.ender.endExt.cEndPost.empty();
  for (int i = 0; i < itens.Count(); ++i) {
    const TItemServicoCollectionItem& item = *itens.Items(i);
    TNoXml det = CreateElement("det");
    det->AppendChild(AddNode(tcStr, "#1", "nItem", 1, 2, 1, std::to_string(i + 1)));
    det->AppendChild(GerarServico(item));
    if (item.ValorISSST > 0) det->AppendChild(GerarISSST(item));
    if (comIBSCBS) det->AppendChild(GerarIBSCBS(ibscbs));
    Inf.AppendChild(std::move(det));
  }
  AlertaOcorrencias(itens.Count(), "det");
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarServico(const TItemServicoCollectionItem& I) {
  const TNFSe& n = *NFSe;
  const bool v101 = Versao101();
  // A Simples Nacional issuer states its ISS even when it is zero.
  const int S = n.RegimeEspecialTributacao == TnfseRegimeEspecialTributacao::retSimplesNacional ||
                        n.OptanteSimplesNacional == TnfseSimNao::snSim
                    ? 1
                    : 0;
  TNoXml no = CreateElement("serv");
  auto texto = [&](const char* tag, int max, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, 1, valor);
  };
  auto valor = [&](const char* tag, int ocorrencia, double v, TZUReTipoCampo tipo = tcDe2) {
    Campo(*no, tipo, tag, 1, 15, ocorrencia, v);
  };
  texto("cServ", 2, I.CodServ);
  if (v101) texto("cLCServ", 2, I.CodLCServ);
  texto("xServ", 12, I.ItemListaServico.empty() ? I.Descricao : I.Descricao + " (Class.: " + I.ItemListaServico + ")");
  if (v101) {
    texto("localTributacao", 4, std::to_string(n.Servico.MunicipioIncidencia));
    texto("localVerifResServ", 4, "1");
  }
  texto("uTrib", 6, I.Unidade);
  valor("qTrib", 1, I.Quantidade);
  valor("vUnit", 1, I.ValorUnitario, v101 ? tcDe4 : tcDe3);
  valor("vServ", 0, I.ValorTotal);
  valor("vDesc", 0, I.DescontoIncondicionado);
  if (v101) valor("vDed", 0, I.ValorDeducoes);
  if (I.ValorISSST == 0) valor("vBCISS", S, I.BaseCalculo);
  valor("pISS", S, I.Aliquota);
  valor("vISS", S, I.ValorISS);
  FPdTotBCISS += I.BaseCalculo;
  FPdTotISS += I.ValorISS;
  valor("pRed", 0, I.AliqReducao);
  valor("vRed", 0, I.ValorReducao);
  if (I.ValorINSS > 0) {
    if (v101) {
      valor("vBCINSS", 1, I.ValorBCINSS);
      valor("pRetINSS", 1, I.AliqRetINSS);
    }
    valor("vRetINSS", 1, I.ValorINSS);
  }
  auto retencao101 = [&](double v, const char* base, double vBase, const char* aliq, double vAliq, const char* tag) {
    if (v <= 0) return;
    valor(base, 1, vBase);
    valor(aliq, 1, vAliq);
    valor(tag, 1, v);
  };
  auto retencao100 = [&](double v, const char* descricao, const char* texto100, const char* tag) {
    if (v <= 0) return;
    no->AppendChild(AddNode(tcStr, "#1", descricao, 1, 100, 1, std::string(texto100)));
    valor(tag, 1, v);
  };
  if (v101) {
    retencao101(I.ValorIRRF, "vBCRetIR", I.ValorBCRetIRRF, "pRetIR", I.AliqRetIRRF, "vRetIR");
    retencao101(I.ValorCOFINS, "vBCCOFINS", I.ValorBCCOFINS, "pRetCOFINS", I.AliqRetCOFINS, "vRetCOFINS");
    retencao101(I.ValorCSLL, "vBCCSLL", I.ValorBCCSLL, "pRetCSLL", I.AliqRetCSLL, "vRetCSLL");
    retencao101(I.ValorPIS, "vBCPISPASEP", I.ValorBCPIS, "pRetPISPASEP", I.AliqRetPIS, "vRetPISPASEP");
  } else {
    retencao100(I.ValorIRRF, "xRetIRF", "Retenção IRRF", "vRetIRF");
    retencao100(I.ValorPIS, "xRetLei10833-PIS-PASEP", "Retenção PIS", "vRetLei10833-PIS-PASEP");
    retencao100(I.ValorCOFINS, "xRetLei10833-COFINS", "Retenção COFINS", "vRetLei10833-COFINS");
    retencao100(I.ValorCSLL, "xRetLei10833-CSLL", "Retenção CSLL", "vRetLei10833-CSLL");
  }
  valor("totalAproxTribServ", 1, I.totalAproxTribServ);
  no->AppendChild(AddNode(tcStr, "#1", "cNBS", 9, 9, 0, n.Servico.CodigoNBS));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarISSST(const TItemServicoCollectionItem& I) {
  TNoXml no = CreateElement("ISSST");
  if (Versao101()) {
    no->AppendChild(AddNode(tcDe2, "#1", "vRedBCST", 1, 15, 1, 0.0));
    no->AppendChild(AddNode(tcDe2, "#1", "vBCST", 1, 15, 0, I.BaseCalculo));
    no->AppendChild(AddNode(tcDe2, "#1", "pISSST", 1, 5, 0, I.AliqISSST));
  }
  no->AppendChild(AddNode(tcDe2, "#1", "vISSST", 1, 15, 0, I.ValorISSST));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarDespesas() {
  const TDespesaCollection& despesas = NFSe->Despesa;
  TNoXml no = CreateElement("despesas");
  for (int i = 0; i < despesas.Count(); ++i) {
    const TDespesaCollectionItem& d = *despesas.Items(i);
    TNoXml despesa = CreateElement("despesa");
    despesa->AppendChild(AddNode(tcStr, "#1", "nItemDesp", 1, 100, 1, d.nItemDesp));
    despesa->AppendChild(AddNode(tcStr, "#1", "xDesp", 1, 100, 1, d.xDesp));
    despesa->AppendChild(AddNode(tcDat, "#1", "dDesp", 1, 15, 1, Variant::FromDateTime(d.dDesp)));
    despesa->AppendChild(AddNode(tcDe2, "#1", "vDesp", 1, 15, 1, d.vDesp));
    no->AppendChild(std::move(despesa));
  }
  AlertaOcorrencias(despesas.Count(), "despesa");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarTotal() {
  const TValores& v = NFSe->Servico.Valores;
  const bool v101 = Versao101();
  TNoXml no = CreateElement("total");
  auto valor = [&](TZUReXmlNode& pai, const char* tag, int ocorrencia, double d) {
    Campo(pai, tcDe2, tag, 1, 15, ocorrencia, d);
  };
  if (!v101) valor(*no, "vReemb", 1, 0.0);
  valor(*no, "vServ", 0, v.ValorServicos);
  valor(*no, "vDesc", 0, v.DescontoIncondicionado);
  if (!v101) valor(*no, "vOutro", 0, v.OutrosDescontos);
  valor(*no, "vtNF", 1, v.ValorServicos);
  valor(*no, "vtLiq", 1, v.ValorLiquidoNfse);
  valor(*no, "totalAproxTrib", 0, v.totalAproxTrib);
  if (v.ValorIr + v.ValorPis + v.ValorCofins + v.ValorCsll + v.ValorInss > 0) {
    TNoXml ret = CreateElement("Ret");
    const struct {
      const char* Descricao;
      const char* Texto;
      const char* Tag;
      double Valor;
    } retencoes[] = {
        {"xRetIRF", "Retenção IRRF", "vRetIR", v.ValorIr},
        {"xRetLei10833-PIS-PASEP", "Retenção PIS", "vRetPISPASEP", v.ValorPis},
        {"xRetLei10833-COFINS", "Retenção COFINS", "vRetCOFINS", v.ValorCofins},
        {"xRetLei10833-CSLL", "Retenção CSLL", "vRetCSLL", v.ValorCsll},
        {"xRetINSS", "Retenção INSS", "vRetINSS", v.ValorInss},
    };
    for (const auto& r : retencoes) {
      if (r.Valor <= 0) continue;
      if (!v101) ret->AppendChild(AddNode(tcStr, "#1", r.Descricao, 1, 100, 1, std::string(r.Texto)));
      valor(*ret, r.Tag, 1, r.Valor);
    }
    no->AppendChild(std::move(ret));
  }
  if (v101) valor(*no, "vtLiqFaturas", 0, v.ValorLiquidoNfse);
  TNoXml iss = CreateElement("ISS");
  if (v.IssRetido == TnfseSituacaoTributaria::stNormal) {
    valor(*iss, "vBCISS", 0, FPdTotBCISS);
    valor(*iss, "vISS", 0, FPdTotISS);
  } else if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) {
    valor(*iss, "vBCSTISS", 0, v.ValorServicos);
    valor(*iss, "vSTISS", 0, v.ValorIssRetido);
  }
  no->AppendChild(std::move(iss));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarCobranca() {
  const TParcelasCollection& parcelas = NFSe->CondicaoPagamento.Parcelas;
  TNoXml no = CreateElement("cobr");
  for (int i = 0; i < parcelas.Count(); ++i) {
    const TParcelasCollectionItem& p = *parcelas.Items(i);
    TNoXml dup = CreateElement("dup");
    dup->AppendChild(AddNode(tcStr, "#1", "nDup", 1, 9, 1, p.Parcela));
    dup->AppendChild(AddNode(tcDat, "#1", "dVenc", 1, 10, 1, Variant::FromDateTime(p.DataVencimento)));
    dup->AppendChild(AddNode(tcDe2, "#1", "vDup", 1, 15, 1, p.Valor));
    dup->AppendChild(AddNode(tcStr, "#1", "bBol", 1, 1, 1, std::string("2")));
    no->AppendChild(std::move(dup));
  }
  AlertaOcorrencias(parcelas.Count(), "dup");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarFaturas() {
  const TParcelasCollection& parcelas = NFSe->CondicaoPagamento.Parcelas;
  TNoXml no = CreateElement("faturas");
  for (int i = 0; i < parcelas.Count(); ++i) {
    const TParcelasCollectionItem& p = *parcelas.Items(i);
    TNoXml fat = CreateElement("fat");
    fat->AppendChild(AddNode(tcStr, "#1", "nItem", 1, 9, 1, std::to_string(i + 1)));
    fat->AppendChild(AddNode(tcStr, "#1", "nFat", 1, 9, 1, p.Parcela));
    fat->AppendChild(AddNode(tcDat, "#1", "dVenc", 1, 10, 1, Variant::FromDateTime(p.DataVencimento)));
    fat->AppendChild(AddNode(tcDe2, "#1", "vFat", 1, 15, 1, p.Valor));
    no->AppendChild(std::move(fat));
  }
  AlertaOcorrencias(parcelas.Count(), "fat");
  return no;
}

void TNFSeW_Infisc::GerarInformacoesAdicionais(TZUReXmlNode& Inf) {
  const TNFSe& n = *NFSe;
  const std::string outras = ComQuebrasDeLinha(n.OutrasInformacoes);
  if (!Versao101()) {
    if (Trim(outras).empty()) return;
    TNoXml obs = CreateElement("Observacoes");
    obs->AppendChild(AddNode(tcStr, "#1", "xinf", 1, 100, 1, outras.substr(0, 100)));
    Inf.AppendChild(std::move(obs));
    return;
  }
  Inf.AppendChild(AddNode(tcStr, "#1", "infAdicLT", 1, 100, 1, std::to_string(n.Servico.MunicipioIncidencia)));
  // The service takes the text in pieces of 250 characters, one infAdic each.
  constexpr std::size_t kPedaco = 250;
  for (std::size_t i = 0; i < outras.size(); i += kPedaco)
    Inf.AppendChild(AddNode(tcStr, "#1", "infAdic", 1, 100, 1, outras.substr(i, kPedaco)));
  Inf.AppendChild(AddNode(tcStr, "#1", "infAdicAT", 1, 1, 1, std::string(n.infAdicAT == TnfseSimNao::snSim ? "1" : "0")));
}

}  // namespace tarvo::nfse
