// The DPS of the national layout: the root, the Id, the top of infDPS and the parties.

#include "nfse/providers/nacional/NFSeW_PadraoNacional.h"

#include <algorithm>

#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/TextosXmlLidos.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosPais.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Trimmed, then zero-padded on the left or cut to its first characters.
std::string Peca(const std::string& texto, std::size_t largura) {
  const std::string t = Trim(texto);
  return t.size() >= largura ? t.substr(0, largura) : PadLeft(t, largura, '0');
}

// The DPS number as the layout takes it (TSNumDPS): digits only, up to 15, the first not a zero.
bool NumeroDpsDoLeiaute(const std::string& numero) {
  return !numero.empty() && numero.size() <= 15 && numero.front() != '0' &&
         std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The DPS series as the layout takes it: the Id (TSIdDPS, "DPS" and 42 digits) carries it in
// five digits, so digits alone, up to 5 (TSSerieDPS allows the leading zeros).
bool SerieDpsDoLeiaute(const std::string& serie) {
  return serie.size() <= 5 && IsAllDigits(serie);
}

}  // namespace

TNFSeW_PadraoNacional::TNFSeW_PadraoNacional(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_PadraoNacional::~TNFSeW_PadraoNacional() = default;

const TLeiauteDPS& TNFSeW_PadraoNacional::Leiaute() const { return LeiauteDPS(VersaoNFSe); }

const TLinhaCalendario* LinhaDaDPS(const TZUReNFSeXProvider& provedor, const TNFSe& nota, TZUReTipoAmbiente ambiente) {
  const TZUReNFSeX* componente = provedor.Owner();
  if (!componente) return nullptr;
  std::string fuso;
  if (nota.DPSLida.Lida && nota.DPSLida.Tem("dhEmi")) fuso = FusoDoTexto(nota.DPSLida.Texto("dhEmi"));
  return componente->Calendario().Procurar(documento::NFSeNacional, ambiente,
                                           DataHoraComoEscrita(nota.DataEmissao, fuso));
}

bool TNFSeW_PadraoNacional::Lido(const std::string& Caminho) const {
  return NFSe->DPSLida.Lida && NFSe->DPSLida.Tem(Caminho);
}

int TNFSeW_PadraoNacional::Ocorrencia(const std::string& Caminho) const { return Lido(Caminho) ? 1 : 0; }

std::string TNFSeW_PadraoNacional::GerarIdDps(const std::string& CodigoMunicipio, const std::string& CpfCnpj,
                                             const std::string& Numero, const std::string& Serie) {
  const std::string documento = OnlyNumbers(CpfCnpj);
  return Peca(CodigoMunicipio, 7) + (documento.size() == 11 ? "1" : "2") + Peca(documento, 14) + Peca(Serie, 5) +
         Peca(Numero, 15);
}

bool TNFSeW_PadraoNacional::GerarXml() {
  TNFSeWClass::Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  if (NFSe->DPSLida.Lida && NFSe->DPSLida.Tem("tpAmb"))
    Ambiente = NFSe->DPSLida.Texto("tpAmb") == "1" ? TZUReTipoAmbiente::taProducao : TZUReTipoAmbiente::taHomologacao;
  FRelease = {};
  if (const TLinhaCalendario* linha = LinhaDaDPS(Provider(), *NFSe, Ambiente)) {
    bool ok = false;
    const TVersaoNFSe versao = StrToVersaoNFSe(ok, linha->Versao("Documento"));
    if (ok) VersaoNFSe = versao;
    if (VersaoNFSe != TVersaoNFSe::ve100) FRelease.Numero = linha->Regras.ReleaseDPS;
  }
  FVersao = VersaoNFSeToStr(VersaoNFSe);

  // The Id is made of the number, and the national system checks it against the DPS's content:
  // a number the layout does not take is refused, never made into digits behind the issuer's back.
  // A missing number is the alert of a required field.
  const std::string& numero = NFSe->IdentificacaoRps.Numero;
  if (!numero.empty() && !NumeroDpsDoLeiaute(numero))
    throw EZUReNFSeException("Número da DPS \"" + numero +
                             "\" inválido: o leiaute aceita só algarismos, até 15, sem zero à esquerda.");
  // The series too is part of the Id. A DPS without one is of series 0, as its Id's zeros say.
  const std::string& serie = NFSe->IdentificacaoRps.Serie;
  if (!serie.empty() && !SerieDpsDoLeiaute(serie))
    throw EZUReNFSeException("Série da DPS \"" + serie + "\" inválida: o leiaute aceita só algarismos, até 5.");
  const TDadosPrestador& p = NFSe->Prestador;
  NFSe->InfID.ID = "DPS" + GerarIdDps(p.Endereco.CodigoMunicipio, p.IdentificacaoPrestador.CpfCnpj,
                                      NFSe->IdentificacaoRps.Numero, NFSe->IdentificacaoRps.Serie);

  TNoXml raiz = CreateElement("DPS");
  const std::string& xmlns = Provider().ConfigMsgDados().XmlRps.xmlns;
  if (!xmlns.empty()) raiz->SetNamespace(xmlns, PrefixoPadrao);
  raiz->SetAttribute("versao", FVersao);
  TNoXml infDps = GerarInfDps();
  if (NFSe->DPSLida.Lida) RestaurarDPSLida(*infDps);
  raiz->AppendChild(std::move(infDps));
  DefinirRaiz(std::move(raiz));
  return true;
}

void TNFSeW_PadraoNacional::RestaurarDPSLida(TZUReXmlNode& InfDps) {
  RestaurarTextosXmlLidos(InfDps, NFSe->DPSLida.Elementos, {}, RegraTextosLidos(NFSe->DPSLida.Assinada));
}

// The offset is the issuer's state's at that moment, never the machine's zone; a DPS read keeps
// the one it wrote, as an offset of hours. The layout has no "Z": the reader kept such a clock
// as written, so it takes the state's offset unless it is still the one read (RestaurarDPSLida).
std::string TNFSeW_PadraoNacional::DataHoraEmissao() const {
  std::string fuso = Lido("dhEmi") ? FusoDoTexto(NFSe->DPSLida.Texto("dhEmi")) : std::string();
  if (fuso == "Z") fuso.clear();
  return DataHoraComFuso(NFSe->DataEmissao, fuso, NFSe->Prestador.Endereco.UF);
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarInfDps() {
  const TNFSe& n = *NFSe;
  TNoXml no = CreateElement("infDPS");
  const std::string& identificador = Provider().ConfigGeral().Identificador;
  if (!identificador.empty()) no->SetAttribute(identificador, n.InfID.ID);

  const std::string tpAmb = Lido("tpAmb") ? n.DPSLida.Texto("tpAmb") : TipoAmbienteToStr(Ambiente);
  no->AppendChild(AddNode(tcStr, "#1", "tpAmb", 1, 1, 1, tpAmb, "Identificação do Ambiente"));
  no->AppendChild(AddNode(tcStr, "#1", "dhEmi", 25, 25, 1, DataHoraEmissao(), "Data de emissão"));
  no->AppendChild(AddNode(tcStr, "#1", "verAplic", 1, 20, 1, n.verAplic, "Versão do aplicativo"));
  // The series as stated (its leading zeros kept); none is series 0.
  const std::string serie = n.IdentificacaoRps.Serie.empty() ? std::string("0") : n.IdentificacaoRps.Serie;
  no->AppendChild(AddNode(tcStr, "#1", "serie", 1, 5, 1, serie, "Série da DPS"));
  // Up to 15 digits without leading zeros: a shorter number is the rule, not a fault.
  no->AppendChild(AddNode(tcStr, "#1", "nDPS", 1, 15, 1, n.IdentificacaoRps.Numero, "Número da DPS"));
  no->AppendChild(
      AddNode(tcDat, "#1", "dCompet", 10, 10, 1, Variant::FromDateTime(n.Competencia), "Data de competência"));
  no->AppendChild(AddNode(tcStr, "#1", "tpEmit", 1, 1, 1, TpEmitToStr(n.tpEmit), "Tipo de emitente"));
  if (FRelease.Raiz())
    no->AppendChild(AddNode(tcStr, "#1", "finNFSe", 1, 1, 1, FinNFSeToStr(n.IBSCBS.finNFSe), "Finalidade da NFS-e"));
  if (Leiaute().MotivoEmissaoTI) {
    no->AppendChild(AddNode(tcStr, "#1", "cMotivoEmisTI", 1, 1, 0, CMotivoEmisTIToStr(n.cMotivoEmisTI),
                            "Motivo da emissão pelo tomador ou intermediário"));
    no->AppendChild(AddNode(tcStr, "#1", "chNFSeRej", 50, 50, 0, n.chNFSeRej, "Chave da NFS-e rejeitada"));
  }

  const std::string* cLocEmi = &n.Prestador.Endereco.CodigoMunicipio;
  if (n.tpEmit == TtpEmit::teTomador) cLocEmi = &n.Tomador.Endereco.CodigoMunicipio;
  else if (n.tpEmit == TtpEmit::teIntermediario) cLocEmi = &n.Intermediario.Endereco.CodigoMunicipio;
  no->AppendChild(AddNode(tcStr, "#1", "cLocEmi", 7, 7, 1, *cLocEmi, "Município emissor"));

  no->AppendChild(GerarSubstituicao());
  no->AppendChild(GerarPrestador());
  no->AppendChild(GerarTomador());
  if (FRelease.Destinatario()) {
    no->AppendChild(AddNode(tcStr, "#1", "indDest", 1, 1, 1, IndDestToStr(n.IBSCBS.indDest), "Indicador do destinatário"));
    no->AppendChild(GerarDestinatario());
  }
  no->AppendChild(GerarIntermediario());
  no->AppendChild(GerarServico());
  no->AppendChild(GerarValores());

  const TIBSCBSDPS& ibs = n.IBSCBS;
  const bool comIBSCBS = !ibs.dest.xNome.empty() || !ibs.imovel.cCIB.empty() || !ibs.imovel.ender.CEP.empty() ||
                         !ibs.imovel.ender.endExt.cEndPost.empty() ||
                         ibs.valores.trib.gIBSCBS.CST != TCSTIBSCBS::cstNenhum ||
                         !ibs.valores.trib.gIBSCBS.CSTTexto.empty();
  if (comIBSCBS && Leiaute().IBSCBS) no->AppendChild(FRelease.Raiz() ? GerarIBSCBSRelease(ibs) : GerarIBSCBS(ibs));
  return no;
}

// The recipient when it is another person than the taker (indDest 1).
TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarDestinatario() {
  const TDadosdaPessoa& d = NFSe->IBSCBS.dest;
  if (d.xNome.empty()) return nullptr;
  return GerarGrupoPessoa("dest", d);
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarSubstituicao() {
  const TSubstituicao& s = NFSe->subst;
  if (s.chSubstda.empty()) return nullptr;
  TNoXml no = CreateElement("subst");
  no->AppendChild(AddNode(tcStr, "#1", "chSubstda", 1, 50, 1, s.chSubstda, "Chave da NFS-e substituída"));
  no->AppendChild(AddNode(tcStr, "#1", "cMotivo", 2, 2, 1, CMotivoToStr(s.cMotivo), "Motivo da substituição"));
  no->AppendChild(AddNode(tcStr, "#1", "xMotivo", 15, 255, 0, s.xMotivo, "Descrição do motivo"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarIdentidade(const TIdentificacao& id) {
  return GerarIdentificacaoPessoa(id.CpfCnpj, id.Nif, id.cNaoNIF);
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarPrestador() {
  const TDadosPrestador& p = NFSe->Prestador;
  const TIdentificacao& id = p.IdentificacaoPrestador;
  // The issuer of an NFS-e read filled the note's provider: the DPS inside it writes these as
  // it gave them, and an address only where it had one.
  const bool doEmitente = NFSe->DPSLida.Lida && NFSe->tpXML == TtpXML::txmlNFSe;
  auto campo = [&](const char* nome, int minimo, int maximo, const std::string& valor, const char* descricao) {
    const std::string texto = doEmitente ? NFSe->DPSLida.Texto(std::string("prest/") + nome) : valor;
    return AddNode(tcStr, "#1", nome, minimo, maximo, 0, texto, descricao);
  };
  TNoXml no = CreateElement("prest");
  no->AppendChild(GerarIdentidade(id));
  no->AppendChild(AddNode(tcStr, "#1", "CAEPF", 1, 14, 0, id.CAEPF));
  no->AppendChild(campo("IM", 1, 15, id.InscricaoMunicipal, "Inscrição Municipal"));
  no->AppendChild(campo("xNome", 1, 300, p.RazaoSocial, "Razão Social"));
  // The national register holds the address of a provider that issues its own DPS.
  const bool endereco = Lido("prest/end") ||
                        (!doEmitente && NFSe->tpEmit != TtpEmit::tePrestador && !p.Endereco.Endereco.empty());
  if (endereco)
    no->AppendChild(GerarEndereco(p.Endereco, !p.Endereco.CodigoMunicipio.empty(), !p.Endereco.CEP.empty()));
  no->AppendChild(campo("fone", 6, 20, p.Contato.Telefone, "Telefone"));
  no->AppendChild(campo("email", 1, 80, p.Contato.Email, "E-mail"));
  no->AppendChild(GerarRegimeTributacao());
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarRegimeTributacao() {
  TNoXml no = CreateElement("regTrib");
  const TNFSe& n = *NFSe;
  // A pending option exists only from release 4; before it the issuer is told and the DPS says ME/EPP.
  TOptanteSN opcao = n.OptanteSN;
  if (opcao == TOptanteSN::osnOptantePendente && !FRelease.Simples()) {
    wAlerta("#1", "opSimpNac", "Indicador do Optante pelo Simples Nacional",
            "Opção pendente (4) só é aceita a partir da release 4 do leiaute");
    opcao = TOptanteSN::osnOptanteMEEPP;
  }
  no->AppendChild(AddNode(tcStr, "#1", "opSimpNac", 1, 1, 1, OptanteSNToStr(opcao),
                          "Indicador do Optante pelo Simples Nacional"));
  if (opcao == TOptanteSN::osnOptanteMEEPP || opcao == TOptanteSN::osnOptantePendente)
    no->AppendChild(AddNode(tcStr, "#1", "regApTribSN", 1, 1, 1, RegimeApuracaoSNToStr(n.RegimeApuracaoSN),
                            "Regime de apuração do Simples Nacional"));
  if (FRelease.Simples()) {
    if (n.RegimeApuracaoIBSCBSSN > 0)
      no->AppendChild(AddNode(tcInt, "#1", "regApIBSCBSSN", 1, 1, 1, n.RegimeApuracaoIBSCBSSN,
                              "Regime de apuração do IBS e da CBS no Simples Nacional"));
    if (n.AtividadeSN > 0)
      no->AppendChild(AddNode(tcInt, "#1", "cAtvSN", 1, 2, 1, n.AtividadeSN, "Atividade do Simples Nacional"));
  }
  no->AppendChild(AddNode(tcStr, "#1", "regEspTrib", 1, 1, 1,
                          Provider().RegimeEspecialTributacaoToStr(NFSe->RegimeEspecialTributacao),
                          "Regime Especial de Tributação do ISSQN"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  if (t.RazaoSocial.empty()) return nullptr;
  return GerarPessoa("toma", t.IdentificacaoTomador, t.RazaoSocial, t.Endereco, t.Contato);
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarIntermediario() {
  const TDadosIntermediario& i = NFSe->Intermediario;
  if (i.RazaoSocial.empty()) return nullptr;
  return GerarPessoa("interm", i.Identificacao, i.RazaoSocial, i.Endereco, i.Contato);
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarPessoa(const std::string& Nome, const TIdentificacao& id,
                                                      const std::string& RazaoSocial, const TEndereco& e,
                                                      const TContato& c) {
  TNoXml no = CreateElement(Nome);
  no->AppendChild(GerarIdentidade(id));
  no->AppendChild(AddNode(tcStr, "#1", "CAEPF", 1, 14, 0, id.CAEPF));
  no->AppendChild(AddNode(tcStr, "#1", "IM", 1, 15, 0, id.InscricaoMunicipal, "Inscrição Municipal"));
  no->AppendChild(AddNode(tcStr, "#1", "xNome", 1, 300, 1, RazaoSocial, "Razão Social"));
  if (!e.CodigoMunicipio.empty() || e.CodigoPais != 0)
    no->AppendChild(GerarEndereco(e, !e.CodigoMunicipio.empty(), true));
  no->AppendChild(AddNode(tcStr, "#1", "fone", 6, 20, 0, c.Telefone, "Telefone"));
  no->AppendChild(AddNode(tcStr, "#1", "email", 1, 80, 0, c.Email, "E-mail"));
  return no;
}

// Nacional picks endNac over endExt; a national address without its national part (a
// provider's without CEP) has neither.
TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarEndereco(const TEndereco& e, bool Nacional, bool ComParteNacional) {
  TNoXml no = CreateElement("end");
  if (Nacional) {
    if (ComParteNacional) {
      TNoXml nac = CreateElement("endNac");
      nac->AppendChild(AddNode(tcStr, "#1", "cMun", 7, 7, 1, e.CodigoMunicipio, "Código do município"));
      nac->AppendChild(AddNode(tcStr, "#1", "CEP", 8, 8, 1, e.CEP, "CEP"));
      no->AppendChild(std::move(nac));
    }
  } else {
    TendExt ext;
    ext.cPais = e.CodigoPais;
    ext.cEndPost = e.CEP;
    ext.xCidade = e.xMunicipio;
    ext.xEstProvReg = e.UF;
    no->AppendChild(GerarEnderecoExterior(ext, true));
  }
  GerarLogradouro(*no, e.Endereco, e.Numero, e.Complemento, e.Bairro);
  return no;
}

TNFSeWClass::TNoXml TNFSeW_PadraoNacional::GerarEnderecoSimples(const TEndereco& e, bool Exterior) {
  TNoXml no = CreateElement("end");
  if (Exterior) {
    TendExt ext;
    ext.cEndPost = e.CEP;
    ext.xCidade = e.xMunicipio;
    ext.xEstProvReg = e.UF;
    no->AppendChild(GerarEnderecoExterior(ext, false));
  } else {
    no->AppendChild(AddNode(tcStr, "#1", "CEP", 8, 8, 1, e.CEP, "CEP"));
  }
  GerarLogradouro(*no, e.Endereco, e.Numero, e.Complemento, e.Bairro);
  return no;
}

}  // namespace tarvo::nfse
