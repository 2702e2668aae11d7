#include "nfse/providers/isssaopaulo/NFSeW_ISSSaoPaulo.h"

#include <cmath>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosPais.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

std::string TipoRPSSaoPaulo(TTipoRPS t) {
  switch (t) {
    case TTipoRPS::trRPS: return "RPS";
    case TTipoRPS::trNFConjugada: return "RPS-M";
    case TTipoRPS::trCupom: return "RPS-C";
    default: return {};
  }
}

std::string Logico(TnfseSituacaoTributaria s) {
  switch (s) {
    case TnfseSituacaoTributaria::stRetencao: return "true";
    case TnfseSituacaoTributaria::stNormal: return "false";
    default: return {};
  }
}

// The layout's "0" and "1" of a yes-or-no the note may leave unsaid (then empty).
std::string ZeroUm(TSimNaoInformado s) {
  if (!s.Informado()) return {};
  return s == TnfseSimNao::snSim ? "1" : "0";
}

}  // namespace

TNFSeW_ISSSaoPaulo::TNFSeW_ISSSaoPaulo(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ISSSaoPaulo::~TNFSeW_ISSSaoPaulo() = default;

bool TNFSeW_ISSSaoPaulo::Versao2() const { return VersaoNFSe == TVersaoNFSe::ve200; }

bool TNFSeW_ISSSaoPaulo::Lido(const std::string& Caminho) const { return NFSe->Lidos.Grupo().count(Caminho) > 0; }

void TNFSeW_ISSSaoPaulo::Configuracao() {
  TNFSeWClass::Configuracao();
  FNrOcorr = Versao2() ? 1 : 0;
}

std::string TNFSeW_ISSSaoPaulo::AliquotaFracao(double Aliquota) {
  if (Aliquota <= 0) return "0";
  std::string t = FormatFloatFixed(Aliquota / 100, 4);
  while (t.size() > 4 && t.back() == '0' && t[t.size() - 3] != '.') t.pop_back();
  return t;
}

std::string TNFSeW_ISSSaoPaulo::Documento(const std::string& CpfCnpj, bool Versao2) {
  return Versao2 ? OnlyAlphaNum(CpfCnpj) : OnlyNumbers(CpfCnpj);
}

bool TNFSeW_ISSSaoPaulo::GerarXml() {
  Configuracao();
  Opcoes().SuprimirDecimais = true;
  Opcoes().DecimalChar = '.';
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  const bool v2 = Versao2();
  n.InfID.ID = n.IdentificacaoRps.Numero;

  TNoXml raiz = CreateElement("RPS");
  const std::string& xmlns = Provider().ConfigMsgDados().LoteRps.xmlns;
  if (!xmlns.empty()) raiz->SetNamespace(xmlns, "");

  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*raiz, tcStr, tag, min, max, ocorrencia, valor);
  };
  // An optional element the document read had is written again, a zero too.
  auto valor = [&](TZUReTipoCampo tipo, const char* tag, int min, int max, int ocorrencia, double d) {
    Campo(*raiz, tipo, tag, min, max, ocorrencia == 0 && Lido(tag) ? 1 : ocorrencia, d);
  };
  // TiposNFe_v02.xsd: a municipal registration has up to 12 digits (version 1's, 8).
  const int inscricao = v2 ? 12 : 8;

  texto("Assinatura", 1, 2000, 1, n.Assinatura);
  raiz->AppendChild(GerarChaveRPS());
  texto("TipoRPS", 1, 5, 1, TipoRPSSaoPaulo(n.IdentificacaoRps.Tipo));
  raiz->AppendChild(AddNode(tcDat, "#1", "DataEmissao", 1, 10, 1, Variant::FromDateTime(n.DataEmissao)));
  texto("StatusRPS", 1, 1, 1, n.StatusRps == TStatusRPS::srCancelado ? "C" : "N");
  texto("TributacaoRPS", 1, 1, 1, Provider().TipoTributacaoRPSToStr(n.TipoTributacaoRPS));
  // TiposNFe_v02.xsd keeps the services' value in version 2, beside the amount charged.
  valor(tcDe2, "ValorServicos", 1, 15, 1, v.ValorServicos);
  valor(tcDe2, "ValorDeducoes", 1, 15, 1, v.ValorDeducoes);
  // A note read has the federal values its document had; an issued one, in version 2, all five.
  const int federais = NotaLida() ? 0 : FNrOcorr;
  valor(tcDe2, "ValorPIS", 1, 15, federais, v.ValorPis);
  valor(tcDe2, "ValorCOFINS", 1, 15, federais, v.ValorCofins);
  valor(tcDe2, "ValorINSS", 1, 15, federais, v.ValorInss);
  valor(tcDe2, "ValorIR", 1, 15, federais, v.ValorIr);
  valor(tcDe2, "ValorCSLL", 1, 15, federais, v.ValorCsll);
  texto("CodigoServico", 1, 5, 1, OnlyNumbers(n.Servico.ItemListaServico));
  texto("AliquotaServicos", 1, 6, 1, AliquotaFracao(v.Aliquota));
  texto("ISSRetido", 1, 5, 1, Logico(v.IssRetido));

  const TDadosTomador& t = n.Tomador;
  raiz->AppendChild(GerarGrupoCPFCNPJ("CPFCNPJTomador", t.IdentificacaoTomador.CpfCnpj));
  texto("InscricaoMunicipalTomador", 1, inscricao, 0, InscricaoMunicipalTomador());
  texto("InscricaoEstadualTomador", 1, 19, 0, OnlyNumbers(t.IdentificacaoTomador.InscricaoEstadual));
  texto("RazaoSocialTomador", 1, 75, 0, t.RazaoSocial);
  raiz->AppendChild(GerarEnderecoTomador());
  texto("EmailTomador", 1, 75, 0, t.Contato.Email);

  const TDadosIntermediario& i = n.Intermediario;
  if (!Documento(i.Identificacao.CpfCnpj, v2).empty()) {
    raiz->AppendChild(GerarGrupoCPFCNPJ("CPFCNPJIntermediario", i.Identificacao.CpfCnpj));
    texto("InscricaoMunicipalIntermediario", 1, inscricao, 0, OnlyNumbers(i.Identificacao.InscricaoMunicipal));
    texto("ISSRetidoIntermediario", 1, 5, 0, Logico(i.IssRetido));
    texto("EmailIntermediario", 1, 75, 0, i.Contato.Email);
  }

  texto("Discriminacao", 1, 2000, 1, ComQuebrasDeLinha(n.Servico.Discriminacao));
  valor(tcDe2, "ValorCargaTributaria", 1, 15, 0, n.Servico.ValorCargaTributaria);
  valor(tcDe4, "PercentualCargaTributaria", 1, 5, 0, n.Servico.PercentualCargaTributaria);
  texto("FonteCargaTributaria", 1, 10, 0, n.Servico.FonteCargaTributaria);
  texto("CodigoCEI", 1, 12, 0, n.ConstrucaoCivil.nCei);
  texto("MatriculaObra", 1, 12, 0, n.ConstrucaoCivil.nMatri);
  using TT = TTipoTributacaoRPS;
  const TT tt = n.TipoTributacaoRPS;
  if ((tt != TT::ttTribnoMun && tt != TT::ttTribnoMunIsento && tt != TT::ttTribnoMunImune) || Lido("MunicipioPrestacao"))
    texto("MunicipioPrestacao", 1, 7, 0, n.Servico.CodigoMunicipio);
  texto("NumeroEncapsulamento", 1, 12, 0, n.ConstrucaoCivil.nNumeroEncapsulamento);
  valor(tcDe2, "ValorTotalRecebido", 1, 15, 0, n.Servico.ValorTotalRecebido);
  if (v2) {
    // TiposNFe_v02.xsd: one amount charged, the initial one (before the taxes, the fine and the
    // interest) or the final one (with them all). The one the note states; a note that states
    // neither charges its services' value, as the initial amount when there is one.
    const bool inicial = v.ValorInicialCobrado > 0 || Lido("ValorInicialCobrado");
    const bool definitivo = v.ValorFinalCobrado > 0 || Lido("ValorFinalCobrado");
    if (inicial && definitivo)
      wAlerta("#1", "ValorFinalCobrado", "Valor final cobrado",
              "O leiaute do provedor leva um só dos valores cobrados: o valor final não foi gerado");
    if (inicial) valor(tcDe2, "ValorInicialCobrado", 1, 15, 1, v.ValorInicialCobrado);
    else if (definitivo) valor(tcDe2, "ValorFinalCobrado", 1, 15, 1, v.ValorFinalCobrado);
    else valor(tcDe2, v.ValorServicos > 0 ? "ValorInicialCobrado" : "ValorFinalCobrado", 1, 15, 1, v.ValorServicos);
  }
  if (v2) {
    valor(tcDe2, "ValorMulta", 1, 15, 0, v.ValorMulta);
    valor(tcDe2, "ValorJuros", 1, 15, 0, v.ValorJuros);
    GerarVersao2(*raiz);
  } else {
    AlertarSemLugarNaVersao1();
  }
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

// TiposNFe_v01.xsd's tpRPS ends at ValorTotalRecebido: the fine, the interest and the NCM are
// version 2's. A note that states them (a document read with them too, which that schema would
// refuse) is written without them, and the writer says so; the note keeps them.
void TNFSeW_ISSSaoPaulo::AlertarSemLugarNaVersao1() {
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  AlertarSemLugar({
      {v.ValorMulta > 0 || Lido("ValorMulta"), "ValorMulta", "o valor da multa"},
      {v.ValorJuros > 0 || Lido("ValorJuros"), "ValorJuros", "o valor dos juros"},
      {!n.Servico.CodigoNCM.empty(), "NCM", "o código NCM"},
  });
}

void TNFSeW_ISSSaoPaulo::AlertarSemLugar(std::initializer_list<TSemLugar> Valores) {
  for (const TSemLugar& s : Valores)
    if (s.Informado)
      wAlerta("#1", s.Tag, "", std::string("O leiaute do provedor não tem ") + s.Descricao + ": o valor não foi gerado");
}

void TNFSeW_ISSSaoPaulo::GerarVersao2(TZUReXmlNode& Raiz) {
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(Raiz, tcStr, tag, min, max, ocorrencia, valor);
  };
  Campo(Raiz, tcDe2, "ValorDeducaoCIBS", 1, 15, Lido("ValorDeducaoCIBS") ? 1 : 0, v.ValorDeducaoIBSCBS);
  // TiposNFe_v02.xsd makes the IPI optional: a note read has it where its document had it.
  Campo(Raiz, tcDe2, "ValorIPI", 1, 15, NotaLida() ? (Lido("ValorIPI") ? 1 : 0) : 1, v.ValorIPI);
  // TiposNFe_v02.xsd: whether the collection is suspended, by a judicial decision or by an
  // administrative proceeding alike.
  using E = TnfseExigibilidadeISS;
  const E e = n.Servico.ExigibilidadeISS;
  texto("ExigibilidadeSuspensa", 1, 1, 1,
        e == E::exiSuspensaProcessoAdministrativo || e == E::exiSuspensaDecisaoJudicial ? "1" : "0");
  // TiposNFe_v02.xsd requires whether the service is onerous: a note that does not say gets the
  // empty element and its alert.
  texto("Onerosidade", 1, 1, 1, ZeroUm(n.Servico.Onerosa));
  // A note that does not say was not paid ahead in instalments.
  const std::string parcelado = ZeroUm(n.PagamentoParceladoAntecipado);
  texto("PagamentoParceladoAntecipado", 1, 1, 1, parcelado.empty() ? "0" : parcelado);
  // TiposNFe_v02.xsd: the NCM has 8 digits, and the NBS, 9, is optional.
  texto("NCM", 8, 8, 0, n.Servico.CodigoNCM);
  texto("NBS", 9, 9, 0, n.Servico.CodigoNBS);
  Raiz.AppendChild(GerarNotaReferenciada());
  // TiposNFe_v02.xsd requires the tax reform's group in every RPS.
  Raiz.AppendChild(GerarIBSCBS());
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarNotaReferenciada() {
  const TNotaReferenciada& r = NFSe->NotaReferenciada;
  if (r.NumeroNFe.empty()) return nullptr;
  TNoXml no = CreateElement("NotaReferenciada");
  Campo(*no, tcStr, "TipoReferencia", 1, 1, 1, r.TipoReferencia);
  Campo(*no, tcStr, "TipoNotaReferenciada", 1, 1, 1, r.TipoNotaReferenciada);
  Campo(*no, tcStr, "NumeroNFe", 1, 12, 1, r.NumeroNFe);
  Campo(*no, tcStr, "CodigoVerificacao", 8, 8, 1, r.CodigoVerificacao);
  return no;
}

// TiposNFe_v02.xsd's tpIBSCBS: the recipient and the acquirer, the service (how and where it is
// provided, the property, a government purchase) and the classification of the taxation.
TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarIBSCBS() {
  const TIBSCBSDPS& g = NFSe->IBSCBS;
  TNoXml no = CreateElement("IBSCBS");
  if (!g.dest.xNome.empty()) no->AppendChild(GerarPessoa("dest", g.dest));
  if (!g.adq.xNome.empty()) no->AppendChild(GerarPessoa("adq", g.adq));
  no->AppendChild(GerarServicoIBSCBS());
  const TgIBSCBS& trib = g.valores.trib.gIBSCBS;
  TNoXml gIBSCBS = CreateElement("gIBSCBS");
  Campo(*gIBSCBS, tcStr, "cClassTribIBSCBS", 6, 6, 1, trib.cClassTrib);
  Campo(*gIBSCBS, tcStr, "CClassTribReg", 6, 6, 0, trib.gTribRegular.cClassTribReg);
  TNoXml tribNo = CreateElement("trib");
  tribNo->AppendChild(std::move(gIBSCBS));
  TNoXml valores = CreateElement("valores");
  valores->AppendChild(std::move(tribNo));
  no->AppendChild(std::move(valores));
  AlertarIBSCBSSemLugar();
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarPessoa(const std::string& Nome, const TDadosdaPessoa& p) {
  TNoXml no = CreateElement(Nome);
  // One of CPF, CNPJ, NIF and the reason for no NIF (NaoNIF).
  if (const std::string documento = Documento(p.CNPJCPF, true); !documento.empty())
    no->AppendChild(AddNodeCNPJCPF("#1", "#1", documento));
  else if (!p.NIF.empty())
    Campo(*no, tcStr, "NIF", 1, 40, 1, p.NIF);
  else
    Campo(*no, tcStr, "NaoNIF", 1, 1, 1, NaoNIFToStr(p.cNaoNIF));
  Campo(*no, tcStr, "xNome", 1, 75, 1, p.xNome);
  const Tender& e = p.ender;
  TEnderecoSP end{e.TipoLogradouro, e.xLgr, e.nro, e.xCpl, e.xBairro,
                  e.endNac.cMun != 0 ? std::to_string(e.endNac.cMun) : std::string(), e.UF, OnlyNumbers(e.endNac.CEP),
                  nullptr};
  if (e.endExt.cPais != 0 || !e.endExt.cEndPost.empty()) end.Exterior = &e.endExt;
  if (end.Exterior || !(end.TipoLogradouro + end.Logradouro + end.Numero + end.Complemento + end.Bairro + end.Cidade +
                        end.UF + end.CEP)
                           .empty())
    no->AppendChild(GerarEndereco("end", end));
  Campo(*no, tcStr, "email", 1, 75, 0, p.email);
  if (!p.fone.empty())
    wAlerta("#1", Nome + "/fone", "Telefone", "O leiaute do provedor não tem o telefone do " +
                                                  std::string(Nome == "dest" ? "destinatário" : "adquirente") +
                                                  ": o valor não foi gerado");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarServicoIBSCBS() {
  const TNFSe& n = *NFSe;
  const TIBSCBSDPS& g = n.IBSCBS;
  TNoXml no = CreateElement("serv");
  Campo(*no, tcStr, "modoPrestServ", 1, 1, 1, g.modoPrestServ);
  // The place of the service: its city, else its country (a note that names neither gets the
  // country's empty element and its alert).
  if (!n.Servico.CodigoMunicipio.empty())
    Campo(*no, tcStr, "clocalPrestServ", 7, 7, 1, n.Servico.CodigoMunicipio);
  else
    Campo(*no, tcStr, "cPaisPrestServ", 2, 2, 1,
          n.Servico.CodigoPais != 0 ? CodPaisToSiglaISO(n.Servico.CodigoPais) : std::string());
  Campo(*no, tcStr, "cCIB", 8, 8, 0, g.imovel.cCIB);
  // A purchase by a government entity is told by the entity's kind; a note read says it as its
  // document did while the kind is still the one read.
  const std::string ente = tpEnteGovToStr(g.tpEnteGov);
  const std::string compra = g.tpEnteGov != TtpEnteGov::tcgNenhum ? "1" : "0";
  Campo(*no, tcStr, "indCompGov", 1, 1, 1,
        TextoDoGrupoLido("IBSCBS/serv/tpEnteGov", "") == ente ? TextoDoGrupoLido("IBSCBS/serv/indCompGov", compra)
                                                               : compra);
  Campo(*no, tcStr, "tpEnteGov", 1, 1, 0, ente);
  return no;
}

void TNFSeW_ISSSaoPaulo::AlertarIBSCBSSemLugar() {
  const TIBSCBSDPS& g = NFSe->IBSCBS;
  const TgIBSCBS& trib = g.valores.trib.gIBSCBS;
  const TDadosimovel& m = g.imovel;
  // The CST goes in the classification's first three digits; the rest has no place in tpIBSCBS.
  AlertarSemLugar({
      {g.finNFSe != TfinNFSe::fnfsRegular, "finNFSe", "a finalidade da NFS-e"},
      {!g.cIndOp.empty(), "cIndOp", "o indicador da operação"},
      {g.tpOper != TtpOperGov::togNenhum, "tpOper", "o tipo de operação com o ente governamental"},
      {g.gRefNFSe.Count() > 0, "gRefNFSe", "as NFS-e referenciadas do IBS/CBS"},
      {!m.inscImobFisc.empty() || !m.ender.CEP.empty() || !m.ender.endExt.cEndPost.empty(), "imovel",
       "a inscrição e o endereço do imóvel"},
      {g.condominios.gCobranca.Count() > 0, "condominios", "as cobranças do condomínio"},
      {g.valores.gReeRepRes.documentos.Count() > 0, "gReeRepRes",
       "os documentos de reembolso, repasse ou ressarcimento"},
      {trib.cCredPres != TcCredPres::cpNenhum, "cCredPres", "o crédito presumido"},
      {trib.gDif.Informado || trib.gDif.pDifUF > 0 || trib.gDif.pDifMun > 0 || trib.gDif.pDifCBS > 0, "gDif",
       "o diferimento"},
  });
}

// TiposNFe_v01.xsd and TiposNFe_v02.xsd: the taker's municipal registration goes only for a
// taker established in the city (its CCM), and the system then takes the taker from its own
// register, before the CPF or CNPJ. A registration of a taker of another city or abroad would
// name some other taker there: it is not sent, and the writer says so.
std::string TNFSeW_ISSSaoPaulo::InscricaoMunicipalTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  const std::string inscricao = OnlyNumbers(t.IdentificacaoTomador.InscricaoMunicipal);
  const std::string cidade = OnlyNumbers(t.Endereco.CodigoMunicipio);
  const int pais = t.Endereco.CodigoPais;
  const bool deFora = cidade.empty() ? pais != 0 && pais != 1058
                                     : CodMunEmit != 0 && cidade != std::to_string(CodMunEmit);
  if (inscricao.empty() || !deFora) return inscricao;
  wAlerta("#1", "InscricaoMunicipalTomador", "Inscrição Municipal do Tomador",
          "O leiaute do provedor leva a inscrição municipal só do tomador estabelecido no município: o valor não "
          "foi gerado");
  return {};
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarChaveRPS() {
  const TNFSe& n = *NFSe;
  TNoXml no = CreateElement("ChaveRPS");
  no->AppendChild(AddNode(tcStr, "#1", "InscricaoPrestador", 1, Versao2() ? 12 : 11, 1,
                          n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "Inscrição Municipal"));
  // TiposNFe_v01.xsd and TiposNFe_v02.xsd: an RPS may have no series, and an empty element fails
  // tpSerieRPS.
  no->AppendChild(AddNode(tcStr, "#1", "SerieRPS", 1, 5, 0, n.IdentificacaoRps.Serie, "Serie do RPS"));
  no->AppendChild(AddNode(tcStr, "#1", "NumeroRPS", 1, 12, 1, n.IdentificacaoRps.Numero, "Numero do RPS"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarGrupoCPFCNPJ(const std::string& Nome, const std::string& Numero) {
  const std::string documento = Documento(Numero, Versao2());
  if (documento.empty()) return nullptr;
  TNoXml no = CreateElement(Nome);
  no->AppendChild(AddNodeCNPJCPF("#1", "#1", documento));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarEnderecoTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  TEnderecoSP end{e.TipoLogradouro, e.Endereco, e.Numero, e.Complemento, e.Bairro, e.CodigoMunicipio, e.UF,
                  OnlyNumbers(e.CEP), nullptr};
  // TiposNFe_v02.xsd: an address abroad goes in EnderecoExterior, its postcode, city and region
  // there.
  TendExt exterior;
  if (Versao2() && e.CodigoPais != 0 && e.CodigoPais != 1058) {
    exterior = {e.CodigoPais, e.CEP, e.xMunicipio, e.UF};
    end.Exterior = &exterior;
    end.UF.clear();
    end.CEP.clear();
  }
  return GerarEndereco("EnderecoTomador", end);
}

TNFSeWClass::TNoXml TNFSeW_ISSSaoPaulo::GerarEndereco(const std::string& Nome, const TEnderecoSP& e) {
  // TiposNFe_v02.xsd's lengths in version 2 (version 1 keeps its own).
  const bool v2 = Versao2();
  TNoXml no = CreateElement(Nome);
  auto texto = [&](const char* tag, int max, const std::string& valor) { Campo(*no, tcStr, tag, 1, max, 0, valor); };
  texto("TipoLogradouro", v2 ? 3 : 10, e.TipoLogradouro);
  texto("Logradouro", 50, e.Logradouro);
  texto("NumeroEndereco", v2 ? 10 : 9, e.Numero);
  texto("ComplementoEndereco", 30, e.Complemento);
  texto("Bairro", v2 ? 30 : 50, e.Bairro);
  texto("Cidade", v2 ? 7 : 10, e.Cidade);
  texto("UF", 2, e.UF);
  texto("CEP", 8, e.CEP);
  if (e.Exterior) {
    TNoXml ext = CreateElement("EnderecoExterior");
    Campo(*ext, tcStr, "cPais", 2, 2, 1, CodPaisToSiglaISO(e.Exterior->cPais));
    Campo(*ext, tcStr, "cEndPost", 1, 11, 1, e.Exterior->cEndPost);
    Campo(*ext, tcStr, "xCidade", 1, 60, 1, e.Exterior->xCidade);
    Campo(*ext, tcStr, "xEstProvReg", 1, 60, 1, e.Exterior->xEstProvReg);
    no->AppendChild(std::move(ext));
  }
  return no;
}

}  // namespace tarvo::nfse
