/*
 * Fills the note held in NFSe from the XML tree of an Infisc document, an RPS or an issued note
 * alike. The entry point finds the infNFSe node and hands it to one reader per group, and a group
 * the document lacks is skipped. Order matters in places: the identification is read before the
 * lines, which fall back on its city, and the observations before the additional information,
 * which falls back on them. Beside the converted values, some original texts go into NFSe->Lidos
 * under element paths, which the writer of this layout looks up to give a note back as it was
 * stated.
 */
#include "nfse/providers/infisc/NFSeR_Infisc.h"

#include <initializer_list>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

// An integer of the layout: its digits, 0 when it has none.
int InteiroInfisc(const TZUReXmlNode* pai, const std::string& nome) {
  // Non-digits are dropped before the conversion, so "43.05108" gives 4305108, and a minus sign is
  // lost as well.
  return StrToIntDef(OnlyNumbers(ObterTextoFilho(pai, nome)), 0);
}

// The text of the first of the children named that the document has.
std::string TextoDeUm(const TZUReXmlNode* pai, std::initializer_list<const char*> nomes) {
  // Presence decides, not content: an element that is there but empty ends the search, so an empty
  // motCanc is returned as it is and motAnul is not tried.
  for (const char* nome : nomes)
    if (ObterFilho(pai, nome)) return ObterTextoFilho(pai, nome);
  return {};
}

// The infNFSe whose groups the document holds: the root itself, its child, or the child of its
// NFS-e (a wrapper around the document); none without any.
const TZUReXmlNode* InfNFSeInfisc(const TZUReXmlNode* raiz) {
  // Tried from the innermost form outwards. A tree whose root is the NFS-e matches at the second
  // test; a wrapper needs the third, which goes down two levels. Nothing deeper is searched, and a
  // null root gives null.
  if (!raiz) return nullptr;
  if (raiz->LocalName() == "infNFSe") return raiz;
  if (const TZUReXmlNode* inf = ObterFilho(raiz, "infNFSe")) return inf;
  if (const TZUReXmlNode* nfse = ObterFilho(raiz, "NFS-e")) return ObterFilho(nfse, "infNFSe");
  return nullptr;
}

}  // namespace

TNFSeR_Infisc::~TNFSeR_Infisc() = default;

// A plain search of the raw text, done without parsing, so the name also matches inside a longer
// one or within a wrapping answer.
bool TNFSeR_Infisc::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("NFS-e") != std::string::npos; }

// An RPS has the same groups as an issued note here, so both take the same path.
bool TNFSeR_Infisc::LerXmlRps(const TZUReXmlNode* ANode) { return LerXmlNfse(ANode); }

// Returns true even when no infNFSe is found; in that case the groups are skipped and the result
// does not tell the caller that nothing was read.
bool TNFSeR_Infisc::LerXmlNfse(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* n = InfNFSeInfisc(ANode);
  // Cleared before anything else because the member outlives the call: a reader used for a second
  // document would otherwise give it the observations of the first.
  FObservacoes.clear();
  if (n) {
    LerId(n);
    LerPrestador(n);
    LerTomador(n);
    LerObra(n);
    LerDetalhes(n);
    LerTotal(n);
    if (const TZUReXmlNode* obs = ObterFilho(n, "Observacoes")) {
      // The layout names it xinf; some documents write xInf.
      FObservacoes = ObterTextoFilho(obs, "xinf");
      if (FObservacoes.empty()) FObservacoes = ObterTextoFilho(obs, "xInf");
    }
    LerDespesas(n);
    LerTransportadora(n);
    LerFaturas(n);
    LerInformacoesAdicionais(n);
    // What the document said, so that the note written back says the same.
    GuardarGrupoLido(n, n, NFSe->Lidos);
  }
  // Stands outside the test above, so it runs for a document without infNFSe too.
  LerCampoLink();
  return true;
}

// Reads the identification of both versions. It has to come before LerDetalhes, which uses the
// city set here, and before LerObra, whose work registrations replace the ones taken here.
void TNFSeR_Infisc::LerId(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* id = ObterFilho(ANode, "Id");
  if (!id) return;
  TNFSe& n = *NFSe;
  n.cNFSe = InteiroInfisc(id, "cNFS-e");
  // Built from the converted number, not from the text, so leading zeros go: "000123" gives 123
  // and then "123". A document without cNFS-e gets "0".
  n.CodigoVerificacao = std::to_string(n.cNFSe);
  // The ok flags of the conversions in this method are not tested; an unknown code leaves in the
  // note whatever the conversion returns for it.
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(id, "natOp"));
  n.SeriePrestacao = ObterTextoFilho(id, "serie");
  n.Numero = ObterTextoFilho(id, "nNFS-e");
  // The issue date alone, without a time. DataEmissao below adds the hour to it, so this must be
  // set first.
  n.Competencia = ObterDataHoraFilho(id, "dEmi", TZUReTipoCampo::tcDat);
  n.refNF = ObterTextoFilho(id, "refNF");
  n.infNFSe.ID = OnlyNumbers(n.CodigoVerificacao);
  // Hour and minute are cut by position from "hh:mm": "14:35" gives 14 and 35, added to the date
  // as a fraction of a day. A text shorter than five characters counts as minute 0, seconds are
  // ignored, and a time that cannot be encoded leaves the date at midnight.
  const std::string hora = ObterTextoFilho(id, "hEmi");
  const int h = StrToIntDef(hora.substr(0, 2), 0);
  const int m = hora.size() >= 5 ? StrToIntDef(hora.substr(3, 2), 0) : 0;
  TDateTime t = 0;
  n.DataEmissao = n.Competencia + (TryEncodeTime(h, m, 0, 0, t) ? t : 0);
  // Version 1.0 flags the cancellation as anulada and 1.1 as cancelada; "S" in either one is
  // enough, and any other text or a missing element means a normal note.
  n.SituacaoNfse = ObterTextoFilho(id, "anulada") == "S" || ObterTextoFilho(id, "cancelada") == "S"
                       ? TStatusNFSe::snCancelado
                       : TStatusNFSe::snNormal;
  // LerDetalhes falls back on this city when no line names the place of taxation.
  n.Servico.CodigoMunicipio = ObterTextoFilho(id, "cMunFG");
  n.ModeloNFSe = ObterTextoFilho(id, "mod");
  // 1.0 names the reason motAnul and states the replaced note and the work's registrations here.
  n.MotivoCancelamento = TextoDeUm(id, {"motCanc", "motAnul"});
  n.NfseSubstituida = ObterTextoFilho(id, "notaSub");
  // 1.1 names the RPS the note came from.
  if (ObterFilho(id, "rps")) n.IdentificacaoRps.Numero = ObterTextoFilho(id, "rps");
  if (ObterFilho(id, "serierps")) n.IdentificacaoRps.Serie = ObterTextoFilho(id, "serierps");
  bool okEmissao = false;
  n.TipoEmissao = StrToTipoEmissaoNFSe(okEmissao, ObterTextoFilho(id, "tpEmis"));
  bool okCanhoto = false;
  n.Canhoto = StrToCanhoto(okCanhoto, ObterTextoFilho(id, "canhoto"));
  TDadosConstrucaoCivil& c = n.ConstrucaoCivil;
  // Each registration is assigned only when its element is present, so that a document without it
  // does not blank what the note already holds. Layout 1.1 states them in dadosDaObra instead,
  // read by LerObra.
  if (ObterFilho(id, "numeroArt")) c.Art = ObterTextoFilho(id, "numeroArt");
  if (ObterFilho(id, "numeroCei")) c.nCei = ObterTextoFilho(id, "numeroCei");
  if (ObterFilho(id, "numeroProj")) c.nProj = ObterTextoFilho(id, "numeroProj");
  if (ObterFilho(id, "numeroMatri")) c.nMatri = ObterTextoFilho(id, "numeroMatri");
  // Only "1" means production; a missing element, as in layout 1.0, reads as no.
  n.Producao = ObterTextoFilho(id, "ambienteEmi") == "1" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.EmpreitadaGlobal = ObterTextoFilho(id, "empreitadaGlobal") == "1" ? TEmpreitadaGlobal::EgConstrucaoCivil
                                                                      : TEmpreitadaGlobal::EgOutros;
}

// Shared by issuer and taker. A null node leaves the address as it was, while a node that is
// present overwrites each field, with empty text where an element is missing.
void TNFSeR_Infisc::LerEnderecoInfisc(const TZUReXmlNode* AEndereco, TEndereco& e) {
  if (!AEndereco) return;
  e.Endereco = ObterTextoFilho(AEndereco, "xLgr");
  e.Numero = ObterTextoFilho(AEndereco, "nro");
  e.Complemento = ObterTextoFilho(AEndereco, "xCpl");
  e.Bairro = ObterTextoFilho(AEndereco, "xBairro");
  e.CodigoMunicipio = ObterTextoFilho(AEndereco, "cMun");
  e.xMunicipio = ObterTextoFilho(AEndereco, "xMun");
  e.UF = ObterTextoFilho(AEndereco, "UF");
  e.CEP = ObterTextoFilho(AEndereco, "CEP");
  // Without a city name, the name is looked up from the city code. The state found along with it
  // is used only when the document gave none, so a stated UF wins over the looked-up one.
  if (e.xMunicipio.empty()) {
    std::string uf;
    e.xMunicipio = ObterNomeMunicipioUF(StrToIntDef(e.CodigoMunicipio, 0), uf);
    if (e.UF.empty()) e.UF = uf;
  }
  e.CodigoPais = InteiroInfisc(AEndereco, "cPais");
  e.xPais = ObterTextoFilho(AEndereco, "xPais");
}

void TNFSeR_Infisc::LerPrestador(const TZUReXmlNode* ANode) {
  // Layout 1.0 calls the issuer emit and 1.1 calls it prest.
  const TZUReXmlNode* p = ObterFilho(ANode, "emit");
  if (!p) p = ObterFilho(ANode, "prest");
  if (!p) return;
  TDadosPrestador& d = NFSe->Prestador;
  d.RazaoSocial = ObterTextoFilho(p, "xNome");
  d.NomeFantasia = ObterTextoFilho(p, "xFant");
  d.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "CNPJ");
  d.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "IM");
  // 1.0 states the telephone and the state registration in end.
  const TZUReXmlNode* end = ObterFilho(p, "end");
  d.IdentificacaoPrestador.InscricaoEstadual = ObterFilho(p, "IE") ? ObterTextoFilho(p, "IE") : ObterTextoFilho(end, "IE");
  LerEnderecoInfisc(end, d.Endereco);
  // The codes as the writer gives them: 1 Simples Nacional, 2 small business, 3 the normal
  // regime, which is no special regime at all; a document without one says Simples Nacional.
  using R = TnfseRegimeEspecialTributacao;
  const std::string regime = ObterTextoFilho(p, "regimeTrib");
  // A missing or non-numeric code counts as 1. For example "2" gives the small business, "3" no
  // special regime, and any other number, such as "7", falls to the default.
  switch (regime.empty() ? 1 : StrToIntDef(regime, 1)) {
    case 1: NFSe->RegimeEspecialTributacao = R::retSimplesNacional; break;
    case 2: NFSe->RegimeEspecialTributacao = R::retMicroempresarioEmpresaPP; break;
    case 3: NFSe->RegimeEspecialTributacao = R::retNenhum; break;
    default: NFSe->RegimeEspecialTributacao = R::retLucroReal; break;
  }
  // Keeps the stated code together with the number of the regime it became. The writer looks
  // regimeTrib up under "prest" with that same number, so the path and the conversion must stay
  // equal on both sides. The path is "prest" even when the issuer was read from emit.
  if (ObterFilho(p, "regimeTrib"))
    NFSe->Lidos.Guardar("prest/regimeTrib", regime, std::to_string(static_cast<int>(NFSe->RegimeEspecialTributacao)));
  d.Contato.Telefone = ObterFilho(p, "fone") ? ObterTextoFilho(p, "fone") : ObterTextoFilho(end, "fone");
  d.Contato.Email = ObterTextoFilho(p, "xEmail");
  d.Contato.xSite = ObterTextoFilho(p, "xSite");
}

void TNFSeR_Infisc::LerTomador(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* t = ObterFilho(ANode, "TomS");
  if (!t) return;
  TDadosTomador& d = NFSe->Tomador;
  d.RazaoSocial = ObterTextoFilho(t, "xNome");
  d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "CNPJ");
  // Company and person share one field of the note: CNPJ is tried first, and CPF is taken when
  // that is missing or empty.
  if (d.IdentificacaoTomador.CpfCnpj.empty()) d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "CPF");
  d.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(t, "IM");
  d.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "IE");
  const TZUReXmlNode* ender = ObterFilho(t, "ender");
  LerEnderecoInfisc(ender, d.Endereco);
  // 1.0 states the taker's telephone in ender.
  d.Contato.Telefone = ObterFilho(t, "fone") ? ObterTextoFilho(t, "fone") : ObterTextoFilho(ender, "fone");
  d.Contato.Email = ObterTextoFilho(t, "xEmail");
}

// Runs after LerId and assigns without testing for presence, so when dadosDaObra exists its four
// registrations replace those read from Id, even by empty texts.
void TNFSeR_Infisc::LerObra(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* o = ObterFilho(ANode, "dadosDaObra");
  if (!o) return;
  TDadosConstrucaoCivil& c = NFSe->ConstrucaoCivil;
  TEndereco& e = c.Endereco;
  e.Endereco = ObterTextoFilho(o, "xLogObra");
  e.Complemento = ObterTextoFilho(o, "xComplObra");
  e.Numero = ObterTextoFilho(o, "vNumeroObra");
  e.Bairro = ObterTextoFilho(o, "xBairroObra");
  e.CEP = ObterTextoFilho(o, "xCepObra");
  e.CodigoMunicipio = ObterTextoFilho(o, "cCidadeObra");
  e.xMunicipio = ObterTextoFilho(o, "xCidadeObra");
  e.UF = ObterTextoFilho(o, "xUfObra");
  e.CodigoPais = InteiroInfisc(o, "cPaisObra");
  e.xPais = ObterTextoFilho(o, "xPaisObra");
  c.Art = ObterTextoFilho(o, "numeroArt");
  c.nCei = ObterTextoFilho(o, "numeroCei");
  c.nProj = ObterTextoFilho(o, "numeroProj");
  c.nMatri = ObterTextoFilho(o, "numeroMatri");
}

// Adds one service item for each det that has a serv, and collects on the way the values the note
// holds once for all its lines.
void TNFSeR_Infisc::LerDetalhes(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  int linha = 0;
  for (const TZUReXmlNode* det : ANode->Childrens().FindAllAnyNs("det")) {
    // The path the writer builds for the same line: the first is "det/serv", the second
    // "det[1]/serv", the third "det[2]/serv". The counter moves for a det without serv as well, so
    // the index stays the position in the document.
    const std::string caminho = linha == 0 ? "det/serv" : "det[" + std::to_string(linha) + "]/serv";
    ++linha;
    // The tax-reform group belongs to the note, not to the line: every det reads into the same
    // object, just as the writer repeats one group in all lines.
    LerIBSCBS(ObterFilho(det, "IBSCBS"), n.IBSCBS);
    const TZUReXmlNode* s = ObterFilho(det, "serv");
    if (!s) continue;
    TItemServicoCollectionItem& it = *n.Servico.ItemServico.New();
    it.CodServ = ObterTextoFilho(s, "cServ");
    // Code and text are joined, so cServ "7" with xServ "Pintura" becomes "7 - Pintura". The call
    // below keeps the original xServ beside this joined value, and the writer passes the
    // description when it looks the text up; it must therefore be final before that call.
    it.Descricao = it.CodServ + " - " + ObterTextoFilho(s, "xServ");
    GuardarLido(s, caminho, "xServ", n.Lidos, it.Descricao);
    it.Unidade = ObterTextoFilho(s, "uTrib");
    it.Quantidade = DecimalFilho(s, "qTrib", 4);
    // vUnit is TDec_1303 in NFSe-Infisc-v1.xsd (1.0) but TDec_1304 in SchemaCaxias-NFSe.xsd, the
    // schema of the 1.1 elements: one reader serves both, so the fourth decimal is kept.
    it.ValorUnitario = DecimalFilho(s, "vUnit", 4);
    it.DescontoIncondicionado = DecimalFilho(s, "vDesc");
    it.Aliquota = DecimalFilho(s, "pISS");
    it.ValorISS = DecimalFilho(s, "vISS");
    it.BaseCalculo = DecimalFilho(s, "vBCISS");
    it.ValorReducao = DecimalFilho(s, "vRed");
    // 1.0 names the IRRF vRetIRF, and each law's withholding has its rate.
    it.ValorIRRF = ObterFilho(s, "vRetIR") ? DecimalFilho(s, "vRetIR") : DecimalFilho(s, "vRetIRF");
    it.AliqRetIRRF = ObterFilho(s, "pRetIR") ? DecimalFilho(s, "pRetIR") : DecimalFilho(s, "pRetIRF");
    it.ValorDeducoes = DecimalFilho(s, "vDed");
    it.AliqReducao = DecimalFilho(s, "pRed");
    it.ValorBCRetIRRF = DecimalFilho(s, "vBCRetIR");
    // 1.0 names the withholdings after the law, 1.1 after the tax.
    auto retencao = [&](const char* lei, const char* tag) {
      // Here the value decides, not the presence: a zero or missing element under the law's name
      // passes on to the tax's name. LerTotal tests for presence instead.
      const double v = DecimalFilho(s, lei);
      return v != 0 ? v : DecimalFilho(s, tag);
    };
    it.ValorPIS = retencao("vRetLei10833-PIS-PASEP", "vRetPISPASEP");
    it.AliqRetPIS = retencao("pRetLei10833-PIS-PASEP", "pRetPISPASEP");
    it.ValorBCPIS = DecimalFilho(s, "vBCPISPASEP");
    it.ValorCOFINS = retencao("vRetLei10833-COFINS", "vRetCOFINS");
    it.AliqRetCOFINS = retencao("pRetLei10833-COFINS", "pRetCOFINS");
    it.ValorBCCOFINS = DecimalFilho(s, "vBCCOFINS");
    it.ValorCSLL = retencao("vRetLei10833-CSLL", "vRetCSLL");
    it.AliqRetCSLL = retencao("pRetLei10833-CSLL", "pRetCSLL");
    it.ValorBCCSLL = DecimalFilho(s, "vBCCSLL");
    it.ValorINSS = DecimalFilho(s, "vRetINSS");
    it.AliqRetINSS = DecimalFilho(s, "pRetINSS");
    it.ValorBCINSS = DecimalFilho(s, "vBCINSS");
    it.CodLCServ = ObterTextoFilho(s, "cLCServ");
    it.ValorTotal = DecimalFilho(s, "vServ", 3);
    // ISSST is a sibling of serv inside det, hence the search from det. The writer leaves vBCISS
    // out of a line that has a substitution value, so the base of such a line comes from vBCST.
    if (const TZUReXmlNode* st = ObterFilho(det, "ISSST")) {
      it.AliqISSST = DecimalFilho(st, "pISSST");
      it.ValorISSST = DecimalFilho(st, "vISSST");
      // Only a base the group states replaces the line's.
      if (ObterFilho(st, "vBCST")) it.BaseCalculo = DecimalFilho(st, "vBCST");
    }
    it.totalAproxTribServ = DecimalFilho(s, "totalAproxTribServ");
    // One city and one NBS code serve the whole note: the first line that states a non-zero city
    // sets it, and the first non-empty NBS code likewise; later lines do not change them.
    if (n.Servico.MunicipioIncidencia == 0) n.Servico.MunicipioIncidencia = InteiroInfisc(s, "localTributacao");
    if (n.Servico.CodigoNBS.empty()) n.Servico.CodigoNBS = ObterTextoFilho(s, "cNBS");
  }
  // When no line named a city, the cMunFG read by LerId stands in. If that is missing too the
  // value stays 0, which the writer treats as no city.
  if (n.Servico.MunicipioIncidencia == 0) n.Servico.MunicipioIncidencia = StrToIntDef(n.Servico.CodigoMunicipio, 0);
}

void TNFSeR_Infisc::LerTotal(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* t = ObterFilho(ANode, "total");
  if (!t) return;
  TValores& v = NFSe->Servico.Valores;
  // The services and the discount must be read before the note's total, which is computed from
  // them when vtNF is missing: 1000.00 less 50.00 gives 950.00 when the note holds no conditional
  // discount.
  v.ValorServicos = DecimalFilho(t, "vServ");
  v.DescontoIncondicionado = DecimalFilho(t, "vDesc");
  v.ValorLiquidoNfse = DecimalFilho(t, "vtLiq");
  v.OutrosDescontos = DecimalFilho(t, "vOutro");
  // The total the document states, else the services less the discounts.
  v.ValorTotalNotaFiscal = ObterFilho(t, "vtNF") ? DecimalFilho(t, "vtNF")
                                                 : v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  v.ValorDespesasNaoTributaveis = DecimalFilho(t, "vtDespesas");
  v.totalAproxTrib = DecimalFilho(t, "totalAproxTrib");
  // vtLiqFaturas is not put into a field; its text is kept against the net value, which is what
  // the writer passes when it writes that element back. The same is done below for vBCSTISS
  // against the services' value.
  GuardarLido(t, "total", "vtLiqFaturas", NFSe->Lidos, v.ValorLiquidoNfse);
  if (const TZUReXmlNode* iss = ObterFilho(t, "ISS")) {
    v.BaseCalculo = DecimalFilho(iss, "vBCISS");
    v.ValorIss = DecimalFilho(iss, "vISS");
    v.ValorIssRetido = DecimalFilho(iss, "vSTISS");
    GuardarLido(iss, "total/ISS", "vBCSTISS", NFSe->Lidos, v.ValorServicos);
    // The writer chooses by this flag between the normal ISS elements and the withheld ones. A
    // value of zero does not reset the flag; it keeps what the note had.
    if (v.ValorIssRetido > 0) v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  }
  if (const TZUReXmlNode* ret = ObterFilho(t, "Ret")) {
    // 1.0 names them as in its lines, with their rates, and the INSS vtRetINSS.
    auto valor = [&](const char* de101, const char* de100) {
      // Presence decides: a 1.1 name stated as 0.00 is taken as zero and the 1.0 name is not
      // tried.
      return ObterFilho(ret, de101) ? DecimalFilho(ret, de101) : DecimalFilho(ret, de100);
    };
    v.ValorIr = valor("vRetIR", "vRetIRF");
    v.ValorPis = valor("vRetPISPASEP", "vRetLei10833-PIS-PASEP");
    v.ValorCofins = valor("vRetCOFINS", "vRetLei10833-COFINS");
    v.ValorCsll = valor("vRetCSLL", "vRetLei10833-CSLL");
    v.ValorInss = valor("vRetINSS", "vtRetINSS");
    // The rates are read under their 1.0 names alone, as the writer states rates in this group
    // only for 1.0.
    v.AliquotaIr = DecimalFilho(ret, "pRetIRF");
    v.AliquotaPis = DecimalFilho(ret, "pRetLei10833-PIS-PASEP");
    v.AliquotaCofins = DecimalFilho(ret, "pRetLei10833-COFINS");
    v.AliquotaCsll = DecimalFilho(ret, "pRetLei10833-CSLL");
    // Summed here from the five values above, so it has to follow them: PIS 6.50, COFINS 30.00,
    // INSS 0, IR 15.00 and CSLL 10.00 give 61.50.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  }
}

void TNFSeR_Infisc::LerDespesas(const TZUReXmlNode* ANode) {
  // Each call appends one expense to the note, whichever node holds its fields.
  auto ler = [this](const TZUReXmlNode* d) {
    TDespesaCollectionItem& item = *NFSe->Despesa.New();
    item.nItemDesp = ObterTextoFilho(d, "nItemDesp");
    item.xDesp = ObterTextoFilho(d, "xDesp");
    item.dDesp = ObterDataHoraFilho(d, "dDesp", TZUReTipoCampo::tcDat);
    item.vDesp = DecimalFilho(d, "vDesp");
  };
  // The writer nests each expense in a despesa of its own; a group that holds the fields
  // directly is one expense.
  for (const TZUReXmlNode* despesas : ANode->Childrens().FindAllAnyNs("despesas")) {
    const TZUReXmlNodeArray itens = despesas->Childrens().FindAllAnyNs("despesa");
    // Decided for each despesas group on its own, so one document may mix both forms. An empty
    // group also takes this branch and adds an expense without data.
    if (itens.empty()) {
      ler(despesas);
      continue;
    }
    for (const TZUReXmlNode* d : itens) ler(d);
  }
}

void TNFSeR_Infisc::LerTransportadora(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* t = ObterFilho(ANode, "transportadora");
  if (!t) return;
  TDadosTransportadora& d = NFSe->Transportadora;
  d.xNomeTrans = ObterTextoFilho(t, "xNomeTrans");
  d.xCpfCnpjTrans = ObterTextoFilho(t, "xCpfCnpjTrans");
  d.xInscEstTrans = ObterTextoFilho(t, "xInscEstTrans");
  d.xPlacaTrans = ObterTextoFilho(t, "xPlacaTrans");
  d.xEndTrans = ObterTextoFilho(t, "xEndTrans");
  d.cMunTrans = InteiroInfisc(t, "cMunTrans");
  d.xMunTrans = ObterTextoFilho(t, "xMunTrans");
  // The spelling differs by version: xUfTrans in 1.1, xUFTrans in 1.0. Names are matched as
  // written, so both are tried.
  d.xUFTrans = TextoDeUm(t, {"xUfTrans", "xUFTrans"});
  d.cPaisTrans = InteiroInfisc(t, "cPaisTrans");
  d.xPaisTrans = ObterTextoFilho(t, "xPaisTrans");
  bool ok = false;
  d.vTipoFreteTrans = StrToFrete(ok, ObterTextoFilho(t, "vTipoFreteTrans"));
}

void TNFSeR_Infisc::LerFaturas(const TZUReXmlNode* ANode) {
  // 1.0 states the instalments as cobr/dup.
  if (const TZUReXmlNode* cobr = ObterFilho(ANode, "cobr"))
    for (const TZUReXmlNode* dup : cobr->Childrens().FindAllAnyNs("dup")) {
      TParcelasCollectionItem& p = *NFSe->CondicaoPagamento.Parcelas.New();
      p.Parcela = ObterTextoFilho(dup, "nDup");
      p.DataVencimento = ObterDataHoraFilho(dup, "dVenc", TZUReTipoCampo::tcDat);
      p.Valor = DecimalFilho(dup, "vDup");
    }
  // Layout 1.1 states the instalments as faturas/fat. They go into the same list as those of cobr,
  // after them, and the early return must stay below the cobr loop or 1.0 would lose its
  // instalments.
  const TZUReXmlNode* f = ObterFilho(ANode, "faturas");
  if (!f) return;
  for (const TZUReXmlNode* fat : f->Childrens().FindAllAnyNs("fat")) {
    TParcelasCollectionItem& p = *NFSe->CondicaoPagamento.Parcelas.New();
    p.Parcela = ObterTextoFilho(fat, "nFat");
    p.DataVencimento = ObterDataHoraFilho(fat, "dVenc", TZUReTipoCampo::tcDat);
    p.Valor = DecimalFilho(fat, "vFat");
  }
}

// Needs FObservacoes already filled by LerXmlNfse, since that text is used when the document has
// no infAdic.
void TNFSeR_Infisc::LerInformacoesAdicionais(const TZUReXmlNode* ANode) {
  TNFSe& n = *NFSe;
  const TZUReXmlNodeArray pedacos = ANode->Childrens().FindAllAnyNs("infAdic");
  std::string texto;
  // The pieces are joined with nothing between them, because the writer cuts the text by length
  // and not at words: 600 characters leave as 250, 250 and 100. The line-break mark is replaced
  // after joining, so a mark split between two pieces is still found.
  for (const TZUReXmlNode* p : pedacos) texto += p->Content();
  // Only the pieces of infAdic carry the layout's line-break mark; the observations are kept as
  // they stand.
  if (pedacos.empty())
    n.OutrasInformacoes = FObservacoes;
  else
    n.OutrasInformacoes = FpQuebradeLinha.empty() ? texto : StringReplace(texto, FpQuebradeLinha, "\r\n");
  // Only "1" means yes; a missing element reads as no.
  n.infAdicAT = ObterTextoFilho(ANode, "infAdicAT") == "1" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
}

}  // namespace tarvo::nfse
