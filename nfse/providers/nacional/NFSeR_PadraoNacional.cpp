// The national layout's reader: the entry, the NFS-e level, the top of the DPS and its parties.

#include "nfse/providers/nacional/NFSeR_PadraoNacional.h"

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/TextosXmlLidos.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ValoresDaResposta.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosPais.h"
#include "nfse/providers/nacional/NFSeR_PadraoNacionalCampos.h"

namespace tarvo::nfse {

using namespace nacional;

// Turns a national NFS-e, or a DPS on its own, into the NFSe model. The framework hands the root
// node to LerXmlNfse or LerXmlRps, and both end in LerDPS, which reads infDPS and then reports
// unknown CST codes. For an NFS-e, the issuer and the stated values are read before the DPS inside
// it, because the DPS groups complete or reuse what those left in the model. The totals are worked
// out after the DPS, from the amounts its groups supplied. A group's method takes a null node as
// an absent group and returns without touching the model.
TNFSeR_PadraoNacional::TNFSeR_PadraoNacional(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_PadraoNacional::~TNFSeR_PadraoNacional() = default;

bool TNFSeR_PadraoNacional::LerXml() {
  try {
    // The base class does the reading; this override exists to put the position into the parser's
    // message.
    return TNFSeRPorTipo::LerXml();
  } catch (const EZUReXmlException& e) {
    // An error without a position is passed on unchanged. The bare throw keeps the original
    // exception object.
    if (e.Line() <= 0) throw;
    // Line and column go into the new exception as well as its text, so a caller can still ask for
    // them as numbers.
    throw EZUReXmlException(std::string(e.what()) + " (linha " + std::to_string(e.Line()) + ", coluna " +
                                std::to_string(e.Column()) + ")",
                            e.Line(), e.Column());
  }
}

std::string TNFSeR_PadraoNacional::NormatizarXml(const std::string& AXml) const { return EnsureUtf8(AXml); }

bool TNFSeR_PadraoNacional::VerificarXmlNFSe(const std::string& AXml) const {
  // The search is case-sensitive and runs over the whole text, not just the root tag: an infNFSe
  // tag followed by its Id attribute matches too.
  return AXml.find("NFSe ") != std::string::npos;
}

bool TNFSeR_PadraoNacional::LerXmlNfse(const TZUReXmlNode* ANode) {
  // Without infNFSe the model keeps what it had, the link step still runs and the answer is still
  // true.
  LerInfNFSe(Filho(ANode, "infNFSe"));
  LerCampoLink();
  return true;
}

// Here the root is the DPS itself, so alert paths start at DPS/infDPS instead of
// NFSe/infNFSe/DPS/infDPS, and the totals step of LerInfNFSe does not run.
bool TNFSeR_PadraoNacional::LerXmlRps(const TZUReXmlNode* ANode) { LerDPS(ANode, "DPS/infDPS");   return true;
}

void TNFSeR_PadraoNacional::LerInfNFSe(const TZUReXmlNode* no) {
  if (!no) return;
  TinfNFSe& inf = NFSe->infNFSe;
  inf.ID = IdentificadorDaResposta(ObterConteudoAtributo(no->Attributes().Items("Id")), "NFS", kDigitosChaveNacional,
                                   "Id da NFS-e");
  inf.xLocEmi = Texto(no, "xLocEmi");
  inf.xLocPrestacao = Texto(no, "xLocPrestacao");
  inf.nNFSe = NumeroDaResposta(Texto(no, "nNFSe"), kDigitosNumeroNacional, "Número da NFS-e");
  inf.cLocIncid = Inteiro(no, "cLocIncid");
  inf.xLocIncid = Texto(no, "xLocIncid");
  // Must be in the model before LerDPS: LerCServ prefers this description to the one from the
  // service list table.
  inf.xTribNac = Texto(no, "xTribNac");
  inf.xTribMun = Texto(no, "xTribMun");
  inf.xNBS = Texto(no, "xNBS");
  inf.verAplic = Texto(no, "verAplic");
  inf.ambGer = Codigo(no, "ambGer", StrToAmbGer);
  inf.tpEmis = Codigo(no, "tpEmis", StrToTpEmisNFSe);
  inf.procEmi = Codigo(no, "procEmi", StrToProcEmiNFSe);
  inf.cStat = Inteiro(no, "cStat");
  inf.dhProc = DataHora(no, "dhProc");
  inf.nDFSe = Texto(no, "nDFSe");
  inf.verCalcIBSCBS = Texto(no, "verCalcIBSCBS");

  // The place of incidence is stated by the NFS-e, not by the DPS groups, so it is copied to the
  // service here.
  NFSe->Servico.MunicipioIncidencia = inf.cLocIncid;
  NFSe->Servico.xMunicipioIncidencia = inf.xLocIncid;

  // The order of these three matters. LerEmit fills the provider that LerPrest later completes;
  // LerValoresNFSe sets the ISS that LerTribMun takes as withheld and starts OutrasInformacoes, to
  // which LerSubst and LerInfoCompl append. Reading the DPS first would lose those texts and give
  // a stale withheld ISS.
  LerEmit(Filho(no, "emit"));
  LerValoresNFSe(no);
  LerDPS(Filho(no, "DPS"), "NFSe/infNFSe/DPS/infDPS");

  NFSe->Numero = inf.nNFSe;
  NFSe->CodigoVerificacao = inf.ID;
  // The Id's digits are the access key, by which the API consults and cancels a note.
  NFSe->ChaveAcesso = inf.ID;

  TValores& v = NFSe->Servico.Valores;
  // Services of 1000.00 with deductions of 200.00 and an unconditional discount of 50.00 give a
  // base of 750.00. A conditional discount does not lower it. The base the note itself states
  // stays apart, in infNFSe.valores.
  v.BaseCalculo = v.ValorServicos - v.ValorDeducoes - v.DescontoIncondicionado;
  // PIS and COFINS that are not withheld are the provider's to pay, not the taker's to hold back.
  v.RetencoesFederais = v.ValorInss + v.ValorIr + v.ValorCsll;
  // INSS 110.00, IR 15.00 and CSLL 10.00 make 135.00; PIS 6.50 and COFINS 30.00 raise it to 171.50
  // unless the code says they are not withheld.
  if (v.tribFed.tpRetPisCofins != TtpRetPisCofins::trpcNaoRetido) v.RetencoesFederais += v.ValorPis + v.ValorCofins;
  // Deductions lower the ISS base but not the net. With services of 1000.00, federal withholdings
  // of 171.50, withheld ISS of 50.00, an unconditional discount of 50.00 and nothing else, the net
  // is 728.50.
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  // Discounts lower the note's total, withholdings do not: the same figures give 950.00.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

  // The NFS-e's own IBS/CBS group goes to infNFSe.IBSCBS, apart from the DPS's group, which
  // LerInfDPS reads into NFSe.IBSCBS.
  LerIBSCBSNfse(Filho(no, "IBSCBS"), inf.IBSCBS);
}

// Keeps the issuer twice: as the note states it in infNFSe.emit, and as the model's provider. Both
// are overwritten, so nothing of an earlier provider remains in the fields copied here.
void TNFSeR_PadraoNacional::LerEmit(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosPessoa& e = NFSe->infNFSe.emit;
  e.Identificacao.CpfCnpj = ObterCNPJCPFNode(no);
  e.Identificacao.InscricaoMunicipal = Texto(no, "IM");
  e.RazaoSocial = Texto(no, "xNome");
  e.NomeFantasia = Texto(no, "xFant");
  LerEnderNacEmit(Filho(no, "enderNac"));
  e.Contato.Telefone = Texto(no, "fone");
  e.Contato.Email = Texto(no, "email");

  // Copied after LerEnderNacEmit, so that the city name and the UF found in the city table reach
  // the provider too.
  TDadosPrestador& p = NFSe->Prestador;
  p.IdentificacaoPrestador.CpfCnpj = e.Identificacao.CpfCnpj;
  p.IdentificacaoPrestador.InscricaoMunicipal = e.Identificacao.InscricaoMunicipal;
  p.RazaoSocial = e.RazaoSocial;
  p.NomeFantasia = e.NomeFantasia;
  p.Endereco.Endereco = e.Endereco.Endereco;
  p.Endereco.Numero = e.Endereco.Numero;
  p.Endereco.Complemento = e.Endereco.Complemento;
  p.Endereco.Bairro = e.Endereco.Bairro;
  p.Endereco.UF = e.Endereco.UF;
  p.Endereco.CEP = e.Endereco.CEP;
  p.Endereco.CodigoMunicipio = e.Endereco.CodigoMunicipio;
  p.Endereco.xMunicipio = e.Endereco.xMunicipio;
  p.Contato.Telefone = e.Contato.Telefone;
  p.Contato.Email = e.Contato.Email;
}

void TNFSeR_PadraoNacional::LerEnderNacEmit(const TZUReXmlNode* no) {
  if (!no) return;
  TEndereco& e = NFSe->infNFSe.emit.Endereco;
  e.Endereco = Texto(no, "xLgr");
  e.Numero = Texto(no, "nro");
  e.Complemento = Texto(no, "xCpl");
  e.Bairro = Texto(no, "xBairro");
  e.CodigoMunicipio = Texto(no, "cMun");
  e.UF = Texto(no, "UF");
  e.CEP = Texto(no, "CEP");
  std::string uf;
  // The group is read for the city's code, not its name; the name comes from the table. The
  // table's UF serves only when the element UF is empty.
  e.xMunicipio = ObterNomeMunicipioUF(CodigoInteiro(e.CodigoMunicipio), uf);
  if (e.UF.empty()) e.UF = uf;
}

// Layout 1.00 keeps xOutInf in the values; 1.01 moved it up beside them.
void TNFSeR_PadraoNacional::LerValoresNFSe(const TZUReXmlNode* infNFSe) {
  const TZUReXmlNode* no = Filho(infNFSe, "valores");
  if (!no) return;
  TValoresNfse& v = NFSe->infNFSe.valores;
  v.vCalcDR = Decimal(no, "vCalcDR");
  v.tpBM = Texto(no, "tpBM");
  v.vCalcBM = Decimal(no, "vCalcBM");
  v.BaseCalculo = Decimal(no, "vBC");
  v.Aliquota = Decimal(no, "pAliqAplic");
  v.ValorIss = Decimal(no, "vISSQN");
  v.vTotalRet = Decimal(no, "vTotalRet");
  v.ValorLiquidoNfse = Decimal(no, "vLiq");
  const TZUReXmlNode* xOutInf = Filho(no, "xOutInf");
  if (!xOutInf) xOutInf = Filho(infNFSe, "xOutInf");
  // This assigns, it does not append: the note's text starts over here, and the DPS's additions
  // follow it.
  NFSe->OutrasInformacoes = ComQuebras(ObterConteudoNode(xOutInf, TZUReTipoCampo::tcStr).AsString());

  // The rate and ISS of the service are those the NFS-e applied. The rate the DPS declares stays
  // in tribMun.pAliq and does not replace this one.
  NFSe->Servico.Valores.Aliquota = v.Aliquota;
  NFSe->Servico.Valores.ValorIss = v.ValorIss;
}

void TNFSeR_PadraoNacional::LerDPS(const TZUReXmlNode* no, const std::string& CaminhoInfDPS) {
  const TZUReXmlNode* infDPS = Filho(no, "infDPS");
  if (!infDPS) return;
  LerInfDPS(infDPS);
  // The signature is a sibling of infDPS, so it is sought in the DPS element. It must be noted
  // after LerInfDPS, whose LerDPSLida resets the whole record and would wipe the flag.
  NFSe->DPSLida.Assinada = Filho(no, "Signature") != nullptr;
  // Reads the codes from the model, so it has to follow LerInfDPS.
  AlertarCodigosForaDaTabela(CaminhoInfDPS);
}

void TNFSeR_PadraoNacional::LerDPSLida(const TZUReXmlNode* no) {
  TDPSLida& lida = NFSe->DPSLida;
  // Starts from a fresh record, so that nothing of a DPS read earlier into the same model is
  // written back with this one.
  lida = TDPSLida{};
  lida.Lida = true;
  lida.Elementos = TextosXmlLidos(*no);
}

void TNFSeR_PadraoNacional::AlertarCodigosForaDaTabela(const std::string& infDPS) {
  const TgIBSCBS& g = NFSe->IBSCBS.valores.trib.gIBSCBS;
  auto alertar = [&](TCSTIBSCBS cst, const std::string& texto, const char* caminho) {
    // cstNenhum alone does not tell an absent code from an unknown one; the kept text does. Empty
    // text means no code was given and raises no report. If the table lacked 999, a DPS on its own
    // would report "DPS/infDPS/IBSCBS/valores/trib/gIBSCBS/CST: código 999 ...".
    if (cst == TCSTIBSCBS::cstNenhum && !texto.empty())
      ListaDeAlertas.push_back(infDPS + "/IBSCBS/valores/trib/gIBSCBS/" + caminho + ": código " + texto +
                               " fora da tabela de códigos, lido e mantido como está");
  };
  alertar(g.CST, g.CSTTexto, "CST");
  alertar(g.gTribRegular.CSTReg, g.gTribRegular.CSTRegTexto, "gTribRegular/CSTReg");
}

void TNFSeR_PadraoNacional::LerInfDPS(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  LerDPSLida(no);
  n.InfID.ID = IdentificadorDaResposta(ObterConteudoAtributo(no->Attributes().Items("Id")), "DPS", 42, "Id da DPS");
  n.DataEmissao = DataHora(no, "dhEmi");
  n.verAplic = Texto(no, "verAplic");
  n.IdentificacaoRps.Serie = Texto(no, "serie");
  n.IdentificacaoRps.Numero = Texto(no, "nDPS");
  n.Competencia = Data(no, "dCompet");
  n.tpEmit = Codigo(no, "tpEmit", StrToTpEmit);
  // Converted without Codigo, because an unknown reason is to raise and not fall back to a first
  // value. When it does, the fields above are already in the model and the parties, service and
  // values below are not read.
  n.cMotivoEmisTI = StrToCMotivoEmisTI(Texto(no, "cMotivoEmisTI"));
  n.chNFSeRej = Texto(no, "chNFSeRej");
  n.cLocEmi = Texto(no, "cLocEmi");
  LerSubst(Filho(no, "subst"));
  LerPrest(Filho(no, "prest"));
  // A provider that issues its own DPS writes no address; its city is the issuing city, and the
  // Id and the emission time's offset are made from it when the note is written again.
  TEndereco& endPrest = n.Prestador.Endereco;
  // Runs after LerPrest, so an address given by the issuer or by prest wins. With cLocEmi 3550308
  // and no city code, the provider gets that code, and name and UF from the table where they are
  // still empty.
  if (n.tpEmit == TtpEmit::tePrestador && endPrest.CodigoMunicipio.empty() && !n.cLocEmi.empty()) {
    endPrest.CodigoMunicipio = n.cLocEmi;
    std::string uf;
    const std::string nome = ObterNomeMunicipioUF(CodigoInteiro(n.cLocEmi), uf);
    if (endPrest.xMunicipio.empty()) endPrest.xMunicipio = nome;
    if (endPrest.UF.empty()) endPrest.UF = uf;
  }
  LerToma(Filho(no, "toma"));
  LerInterm(Filho(no, "interm"));
  LerServ(Filho(no, "serv"));
  LerValoresDPS(Filho(no, "valores"));
  LerIBSCBS(Filho(no, "IBSCBS"), n.IBSCBS);
  // The reform layout's releases: finNFSe (release 1) and the recipient (release 2) at the root.
  if (const std::string fin = Texto(no, "finNFSe"); !fin.empty()) n.IBSCBS.finNFSe = StrToFinNFSe(fin);
  // The root's element replaces what the IBSCBS group may have set, and only when it has text;
  // converting an empty one would overwrite that value.
  if (const std::string ind = Texto(no, "indDest"); !ind.empty()) n.IBSCBS.indDest = StrToIndDest(ind);
  LerDestinatario(Filho(no, "dest"), n.IBSCBS.dest);
}

void TNFSeR_PadraoNacional::LerSubst(const TZUReXmlNode* no) {
  if (!no) return;
  TSubstituicao& s = NFSe->subst;
  s.chSubstda = Texto(no, "chSubstda");
  s.cMotivo = Codigo(no, "cMotivo", StrToCMotivo);
  s.xMotivo = Texto(no, "xMotivo");
  // The replaced note's number sits at positions 24 to 36 of its access key.
  NFSe->NfseSubstituida = s.chSubstda.size() > 23 ? s.chSubstda.substr(23, 13) : std::string();
  NFSe->OutrasInformacoes += "\r\nChave da NFSe Substituida: " + s.chSubstda;
}

// ---------------------------------------------------------------------------------------------
// Parties

namespace {

// With somenteSeVazio false the value replaces the field even when it is empty, so an absent
// element clears the field.
void Completar(std::string& campo, const std::string& valor, bool somenteSeVazio) {
  if (!somenteSeVazio || campo.empty()) campo = valor;
}

}  // namespace

// The identifiers go by precedence: CPF or CNPJ, then the foreign NIF, then the code for having no
// NIF. NIF is looked for only when the first is missing.
void TNFSeR_PadraoNacional::LerIdentidade(const TZUReXmlNode* no, TIdentificacao& id) {
  id.CpfCnpj = ObterCNPJCPFNode(no);
  if (id.CpfCnpj.empty()) id.Nif = Texto(no, "NIF");
  if (id.Nif.empty()) id.cNaoNIF = Codigo(no, "cNaoNIF", StrToNaoNIF);
  id.CAEPF = Texto(no, "CAEPF");
}

void TNFSeR_PadraoNacional::LerPrest(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosPrestador& p = NFSe->Prestador;
  TIdentificacao& id = p.IdentificacaoPrestador;
  // An NFS-e's issuer was read first: the declaration only fills what it left empty.
  Completar(id.CpfCnpj, ObterCNPJCPFNode(no), true);
  // Tests the completed field, not the element: a CNPJ taken from the NFS-e's issuer is enough to
  // leave NIF unread.
  if (id.CpfCnpj.empty()) id.Nif = Texto(no, "NIF");
  if (id.Nif.empty()) id.cNaoNIF = Codigo(no, "cNaoNIF", StrToNaoNIF);
  // LerEmit reads no CAEPF, so there is nothing to preserve and this one is taken directly.
  id.CAEPF = Texto(no, "CAEPF");
  Completar(id.InscricaoMunicipal, Texto(no, "IM"), true);
  Completar(p.RazaoSocial, Texto(no, "xNome"), true);
  LerEndPrest(no);
  Completar(p.Contato.Telefone, Texto(no, "fone"), true);
  Completar(p.Contato.Email, Texto(no, "email"), true);
  LerRegTrib(Filho(no, "regTrib"));
}

void TNFSeR_PadraoNacional::LerRegTrib(const TZUReXmlNode* no) {
  if (!no) return;
  NFSe->OptanteSN = Codigo(no, "opSimpNac", StrToOptanteSN);
  NFSe->RegimeApuracaoSN = Codigo(no, "regApTribSN", StrToRegimeApuracaoSN);
  NFSe->RegimeApuracaoIBSCBSSN = Inteiro(no, "regApIBSCBSSN");
  NFSe->AtividadeSN = Inteiro(no, "cAtvSN");
  bool ok = false;
  // Goes through the provider, whose table has the national numbering, and not through a
  // conversion function as the codes above do. The ok flag is dropped: a code the table lacks
  // simply counts as no special regime.
  NFSe->RegimeEspecialTributacao = Provider().StrToRegimeEspecialTributacao(ok, Texto(no, "regEspTrib"));
}

// Shared by taker, intermediary and supplier, who have no earlier source: fields are overwritten,
// unlike the provider's in LerPrest. The address is left to the caller, because its rule differs
// by party.
void TNFSeR_PadraoNacional::LerPessoa(const TZUReXmlNode* no, TIdentificacao& id, std::string& RazaoSocial,
                                      TContato& c) {
  LerIdentidade(no, id);
  id.InscricaoMunicipal = Texto(no, "IM");
  RazaoSocial = Texto(no, "xNome");
  c.Telefone = Texto(no, "fone");
  c.Email = Texto(no, "email");
}

void TNFSeR_PadraoNacional::LerToma(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosTomador& t = NFSe->Tomador;
  LerPessoa(no, t.IdentificacaoTomador, t.RazaoSocial, t.Contato);
  LerEndToma(no);
}

void TNFSeR_PadraoNacional::LerInterm(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosIntermediario& i = NFSe->Intermediario;
  LerPessoa(no, i.Identificacao, i.RazaoSocial, i.Contato);
  LerEndInterm(no);
}

// Fills the supplier inside one deduction document; LerDocumentos passes the target, as there may
// be many.
void TNFSeR_PadraoNacional::LerFornec(const TZUReXmlNode* no, TInfoPessoa& f) {
  if (!no) return;
  LerPessoa(no, f.Identificacao, f.RazaoSocial, f.Contato);
  LerEndFornec(no, f.Endereco);
}

// The address methods receive the party's node and look for its end themselves; passing end would
// find nothing.
void TNFSeR_PadraoNacional::LerEndPrest(const TZUReXmlNode* pai) {
  LerEndereco(Filho(pai, "end"), NFSe->Prestador.Endereco, {true, true});
}
void TNFSeR_PadraoNacional::LerEndToma(const TZUReXmlNode* pai) {
  LerEndereco(Filho(pai, "end"), NFSe->Tomador.Endereco, {false, true});
}
void TNFSeR_PadraoNacional::LerEndInterm(const TZUReXmlNode* pai) {
  LerEndereco(Filho(pai, "end"), NFSe->Intermediario.Endereco, {false, true});
}
void TNFSeR_PadraoNacional::LerEndFornec(const TZUReXmlNode* pai, TEndereco& e) {
  LerEndereco(Filho(pai, "end"), e, {false, false});
}
void TNFSeR_PadraoNacional::LerEndObra(const TZUReXmlNode* pai) {
  LerEnderecoSimples(Filho(pai, "end"), NFSe->ConstrucaoCivil.Endereco);
}
void TNFSeR_PadraoNacional::LerEndAtvEvento(const TZUReXmlNode* pai) {
  LerEnderecoSimples(Filho(pai, "end"), NFSe->Servico.Evento.Endereco);
}

// City and postcode come from endNac or endExt, while street, number, complement and district sit
// directly under end and serve both. With SomenteSeVazio, a CEP already taken from the issuer
// stays whatever prest says.
void TNFSeR_PadraoNacional::LerEndereco(const TZUReXmlNode* end, TEndereco& e, TRegraEndereco r) {
  if (!end) return;
  const bool v = r.SomenteSeVazio;
  if (const TZUReXmlNode* nac = Filho(end, "endNac")) {
    Completar(e.CodigoMunicipio, Texto(nac, "cMun"), v);
    Completar(e.CEP, Texto(nac, "CEP"), v);
    if (r.ComNomeCidade) {
      std::string uf;
      // The name follows the code that ended up in the model, which may be the issuer's and not
      // this element's, so name and code agree.
      e.xMunicipio = ObterNomeMunicipioUF(CodigoInteiro(e.CodigoMunicipio), uf);
      if (e.UF.empty()) e.UF = uf;
    }
  }
  if (const TZUReXmlNode* ext = Filho(end, "endExt")) {
    // A country code of 0 counts as not filled, the numeric counterpart of the empty text
    // Completar tests.
    if (!v || e.CodigoPais == 0) e.CodigoPais = SiglaISOToCodPais(Texto(ext, "cPais"));
    // Foreign postcode, city and state share the fields of the domestic address; CodigoPais tells
    // them apart.
    Completar(e.CEP, Texto(ext, "cEndPost"), v);
    Completar(e.xMunicipio, Texto(ext, "xCidade"), v);
    Completar(e.UF, Texto(ext, "xEstProvReg"), v);
  }
  Completar(e.Endereco, Texto(end, "xLgr"), v);
  Completar(e.Numero, Texto(end, "nro"), v);
  Completar(e.Complemento, Texto(end, "xCpl"), v);
  Completar(e.Bairro, Texto(end, "xBairro"), v);
}

void TNFSeR_PadraoNacional::LerEnderecoSimples(const TZUReXmlNode* end, TEndereco& e) {
  if (!end) return;
  e.CEP = Texto(end, "CEP");
  if (const TZUReXmlNode* ext = Filho(end, "endExt")) {
    // Replaces the CEP read above, since a foreign address carries its postcode inside endExt.
    // City and UF are set only in this branch; a domestic address leaves them as they were.
    e.CEP = Texto(ext, "cEndPost");
    e.xMunicipio = Texto(ext, "xCidade");
    e.UF = Texto(ext, "xEstProvReg");
  }
  e.Endereco = Texto(end, "xLgr");
  e.Numero = Texto(end, "nro");
  e.Complemento = Texto(end, "xCpl");
  e.Bairro = Texto(end, "xBairro");
}

}  // namespace tarvo::nfse
