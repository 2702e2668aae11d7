/*
 * Fills the note held in NFSe from an XML document or from an INI text. For XML, LerXmlRps and
 * LerXmlNfse each find the declaration and pass it to LerDeclaracao, which calls the readers of
 * items, addresses and contacts; LerIni sets the note's fields itself, section by section. FCnae
 * and FItemListaServico carry the codes of the last item from LerListaServico back to
 * LerDeclaracao, so the list has to be read before the service's own codes are set. What the
 * fields alone cannot tell, such as whether a number came as Cpf or as Cnpj, goes into the note's
 * Lidos under group names that the writer uses too.
 */
#include "nfse/providers/agili/NFSeR_Agili.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// Calls are nested below, as for IdentificacaoOrgaoGerador and its Municipio, so pai may be the
// null result of an earlier search. Whatever does the search here has to accept that.
const TZUReXmlNode* FilhoAgili(const TZUReXmlNode* pai, const std::string& nome) { return ObterFilho(pai, nome); }

// The local name of the document's first element; empty when it has none.
std::string RaizDoTextoAgili(const std::string& xml) {
  // Walks from one '<' to the next until one opens an element, passing over the XML declaration,
  // comments, DOCTYPE and closing tags. For <?xml version="1.0"?><ns2:Nfse a="1"> the first '<' is
  // skipped for its '?', and the second gives "ns2:Nfse".
  for (std::size_t lt = xml.find('<'); lt != std::string::npos; lt = xml.find('<', lt + 1)) {
    if (lt + 1 >= xml.size() || xml[lt + 1] == '?' || xml[lt + 1] == '!' || xml[lt + 1] == '/') continue;
    // The name ends at white space, '/' or '>', so <Nfse/>, <Nfse> and <Nfse xmlns="..."> give the
    // same one. Without such an end the rest of the text is the name.
    const std::size_t fim = xml.find_first_of(" \t\r\n/>", lt + 1);
    std::string nome = xml.substr(lt + 1, fim == std::string::npos ? std::string::npos : fim - lt - 1);
    const std::size_t dois = nome.find(':');
    // The prefix is dropped up to the colon: "ns2:Nfse" becomes "Nfse", so the prefix a document
    // picks does not change how it is classified.
    return dois == std::string::npos ? nome : nome.substr(dois + 1);
  }
  return {};
}

// The CPF or CNPJ of a CpfCnpj group: its Cpf, else its Cnpj, or the other way round.
std::string CpfCnpjAgili(const TZUReXmlNode* grupo, bool CpfPrimeiro) {
  // The order matters only when both elements have text. An empty first choice falls through to
  // the second, and the result is empty when neither has any.
  const char* primeiro = CpfPrimeiro ? "Cpf" : "Cnpj";
  const char* segundo = CpfPrimeiro ? "Cnpj" : "Cpf";
  std::string r = ObterTextoFilho(grupo, primeiro);
  return r.empty() ? ObterTextoFilho(grupo, segundo) : r;
}

// A service code of the RPS item: "NN.NN", an item without subitem its first subitem.
std::string ItemLei116LidoAgili(const std::string& texto) {
  if (texto.empty()) return {};
  // Punctuation goes first, then the number decides: "7.02" gives 702, padded to "0702" and split
  // as "07.02". A bare "14" is below 100, so it becomes 1401 and then "14.01".
  std::int64_t n = StrToInt64Def(OnlyNumbers(texto), 0);
  if (n < 100) n = n * 100 + 1;
  const std::string t = IntToStrZero(n, 4);
  return t.substr(0, 2) + "." + t.substr(2);
}

// The INI's own date form, or a day-first one; zero when it is no date.
TDateTime DataIniLidaAgili(const std::string& texto) {
  try {
    // A conversion error becomes the zero date, so one bad date does not stop the reading of the
    // INI; other exceptions still pass to the caller.
    return LerDataHora(texto, "DD/MM/YYYY");
  } catch (const EConvertError&) {
    return 0;
  }
}

}  // namespace

TNFSeR_Agili::~TNFSeR_Agili() = default;

// The comparison is exact in its case, and looks at the root alone: an Nfse element deeper in the
// document does not count.
bool TNFSeR_Agili::VerificarXmlNFSe(const std::string& AXml) const { return RaizDoTextoAgili(AXml) == "Nfse"; }

// Tries three places for the declaration, in order: each of the two child names, then raiz itself.
// The result is true even when none is found, so it tells the caller nothing about whether a
// declaration was read. raiz must not be null, as its name is looked at directly.
bool TNFSeR_Agili::LerXmlRps(const TZUReXmlNode* raiz) {
  const TZUReXmlNode* declaracao = FilhoAgili(raiz, "DeclaracaoPrestacaoServico");
  if (!declaracao) declaracao = FilhoAgili(raiz, "InfDeclaracaoPrestacaoServico");
  // The declaration as a batch carries it stands as the root itself.
  if (!declaracao &&
      (raiz->LocalName() == "DeclaracaoPrestacaoServico" || raiz->LocalName() == "InfDeclaracaoPrestacaoServico"))
    declaracao = raiz;
  // Has to come before the copy below, since LerDeclaracao is what sets DataEmissaoRps.
  if (declaracao) LerDeclaracao(declaracao);
  // The RPS's date is the one the writer writes for the note.
  NFSe->DataEmissao = NFSe->DataEmissaoRps;
  return true;
}

// Reads what the system adds around the declaration (number, code, status, issuing body,
// provider's data) and then the declaration itself. A missing group leaves its part of the note as
// it was.
bool TNFSeR_Agili::LerXmlNfse(const TZUReXmlNode* raiz) {
  TNFSe& n = *NFSe;
  // LerListaServico sets these two only when it meets an item. Without the clearing, a document
  // with no items would take the codes of the one read before it.
  FCnae.clear();
  FItemListaServico.clear();
  n.Numero = ObterTextoFilho(raiz, "Numero");
  n.CodigoVerificacao = ObterTextoFilho(raiz, "CodigoAutenticidade");
  // This is the date of the NFS-e itself. The RPS's date goes to DataEmissaoRps in LerDeclaracao,
  // so here, unlike in LerXmlRps, the two stay apart.
  n.DataEmissao = DataOuDataHoraFilho(raiz, "DataEmissao");
  if (const TZUReXmlNode* s = FilhoAgili(raiz, "SituacaoNfse")) {
    // The code is kept as a number in Situacao whatever it is, 0 standing for a missing or
    // non-numeric one. Only -8 and -2 are turned into a status; another code leaves SituacaoNfse
    // untouched, and the reason is read only for -2.
    n.Situacao = StrToIntDef(ObterTextoFilho(s, "Codigo"), 0);
    if (n.Situacao == -8) {
      n.SituacaoNfse = TStatusNFSe::snNormal;
    } else if (n.Situacao == -2) {
      n.SituacaoNfse = TStatusNFSe::snCancelado;
      n.MotivoCancelamento = ObterTextoFilho(s, "MotivoCancelamento");
    }
  }
  if (const TZUReXmlNode* m = FilhoAgili(FilhoAgili(raiz, "IdentificacaoOrgaoGerador"), "Municipio")) {
    n.OrgaoGerador.CodigoMunicipio = ObterTextoFilho(m, "CodigoMunicipioIBGE");
    n.OrgaoGerador.Uf = ObterTextoFilho(m, "Uf");
  }
  // Gives the provider's names, address and contact. Its number and municipal registration are in
  // the declaration's IdentificacaoPrestador and are set by LerDeclaracao.
  if (const TZUReXmlNode* p = FilhoAgili(raiz, "DadosPrestador")) {
    n.Prestador.RazaoSocial = ObterTextoFilho(p, "RazaoSocial");
    n.Prestador.NomeFantasia = ObterTextoFilho(p, "NomeFantasia");
    LerEndereco(FilhoAgili(p, "Endereco"), n.Prestador.Endereco);
    LerContato(FilhoAgili(p, "Contato"), n.Prestador.Contato);
  }
  if (const TZUReXmlNode* d = FilhoAgili(raiz, "DeclaracaoPrestacaoServico")) LerDeclaracao(d);
  LerCampoLink();
  return true;
}

// Shared by both XML forms; d must not be null. Groups that are missing leave their fields alone,
// but the values read straight from d, such as the amounts and the yes/no options, are assigned on
// every call, present or not.
void TNFSeR_Agili::LerDeclaracao(const TZUReXmlNode* d) {
  TNFSe& n = *NFSe;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  if (const TZUReXmlNode* id = FilhoAgili(d, "IdentificacaoPrestador")) {
    n.Prestador.IdentificacaoPrestador.CpfCnpj = CpfCnpjAgili(FilhoAgili(id, "CpfCnpj"), false);
    // The number is stored without saying which element held it, so that is noted in Lidos under
    // "Prestador". The writer passes the same name to GerarCPFCNPJ, so a change here has to be
    // made there as well; the same goes for "Tomador" and "Intermediario".
    GuardarCpfOuCnpjLido(id, "Prestador", n.Lidos, n.Prestador.IdentificacaoPrestador.CpfCnpj);
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
  }
  if (const TZUReXmlNode* rps = FilhoAgili(d, "Rps")) {
    n.DataEmissaoRps = DataOuDataHoraFilho(rps, "DataEmissao");
    if (const TZUReXmlNode* id = FilhoAgili(rps, "IdentificacaoRps")) {
      n.IdentificacaoRps.Numero = ObterTextoFilho(id, "Numero");
      n.IdentificacaoRps.Serie = ObterTextoFilho(id, "Serie");
      n.IdentificacaoRps.Tipo = p.StrToTipoRPS(ok, ObterTextoFilho(id, "Tipo"));
    }
    // Built as GerarXml builds it, the digits of the number followed by the series: number 15 of
    // series A1 gives "15A1".
    n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
  }
  if (const TZUReXmlNode* t = FilhoAgili(d, "DadosTomador")) {
    TDadosTomador& tomador = n.Tomador;
    tomador.RazaoSocial = ObterTextoFilho(t, "RazaoSocial");
    // The state registration is a child of DadosTomador itself, not of its identification group;
    // GerarDadosTomador writes it there too.
    tomador.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "InscricaoEstadual");
    if (const TZUReXmlNode* id = FilhoAgili(t, "IdentificacaoTomador")) {
      tomador.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
      // A person is looked for first here, while the provider's number above is looked for as a
      // CNPJ first.
      tomador.IdentificacaoTomador.CpfCnpj = CpfCnpjAgili(FilhoAgili(id, "CpfCnpj"), true);
      GuardarCpfOuCnpjLido(id, "Tomador", n.Lidos, tomador.IdentificacaoTomador.CpfCnpj);
    }
    LerEndereco(FilhoAgili(t, "Endereco"), tomador.Endereco);
    LerContato(FilhoAgili(t, "Contato"), tomador.Contato);
  }
  // nfse_v_1.00.xsd's tcDadosIntermediario.
  if (const TZUReXmlNode* i = FilhoAgili(d, "DadosIntermediario")) {
    TDadosIntermediario& in = n.Intermediario;
    if (const TZUReXmlNode* id = FilhoAgili(i, "IdentificacaoIntermediario")) {
      in.Identificacao.CpfCnpj = CpfCnpjAgili(FilhoAgili(id, "CpfCnpj"), true);
      in.Identificacao.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
      GuardarCpfOuCnpjLido(id, "Intermediario", n.Lidos, in.Identificacao.CpfCnpj);
    }
    in.RazaoSocial = ObterTextoFilho(i, "RazaoSocial");
  }
  if (const TZUReXmlNode* r = FilhoAgili(d, "RegimeEspecialTributacao"))
    n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, ObterTextoFilho(r, "Codigo"));
  n.OptanteSimplesNacional = p.StrToSimNao(ok, ObterTextoFilho(d, "OptanteSimplesNacional"));
  n.NfseSubstituida = ObterTextoFilho(d, "NfseSubstituida");
  n.OptanteMEISimei = p.StrToSimNao(ok, ObterTextoFilho(d, "OptanteMEISimei"));
  TDadosServico& s = n.Servico;
  if (const TZUReXmlNode* r = FilhoAgili(d, "ResponsavelISSQN"))
    s.ResponsavelRetencao = p.StrToResponsavelRetencao(ok, ObterTextoFilho(r, "Codigo"));
  if (const TZUReXmlNode* e = FilhoAgili(d, "ExigibilidadeISSQN"))
    s.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, ObterTextoFilho(e, "Codigo"));
  // Has to run before FCnae and FItemListaServico are used below, because it is what fills them.
  LerListaServico(FilhoAgili(d, "ListaServico"));
  // The activity may come under any of three names, and the first one with text wins. The writer
  // puts out one of them, chosen by its configuration, so a document that carries just
  // CodigoCnaeAtividadeEconomica ends with the CNAE as its CodigoTributacaoMunicipio.
  s.CodigoTributacaoMunicipio = ObterTextoFilho(d, "CodigoAtividadeEconomica");
  if (s.CodigoTributacaoMunicipio.empty())
    s.CodigoTributacaoMunicipio = ObterTextoFilho(d, "CodigoCnaeAtividadeEconomica");
  if (s.CodigoTributacaoMunicipio.empty())
    s.CodigoTributacaoMunicipio = ObterTextoFilho(d, "ItemLei116AtividadeEconomica");
  // The CNAE of the items, else the activity's as the writer writes it.
  s.CodigoCnae = FCnae.empty() ? ObterTextoFilho(d, "CodigoCnaeAtividadeEconomica") : FCnae;
  // The note has one service code while each item has its own: the last item read gives it. Items
  // 07.02 and 14.01 in that order leave "14.01".
  s.ItemListaServico = FItemListaServico;
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  s.NumeroProcesso = ObterTextoFilho(d, "BeneficioProcesso");

  TValores& v = s.Valores;
  v.ValorServicos = DecimalFilho(d, "ValorServicos");
  v.DescontoIncondicionado = DecimalFilho(d, "ValorDescontos");
  v.ValorPis = DecimalFilho(d, "ValorPis");
  v.ValorCofins = DecimalFilho(d, "ValorCofins");
  v.ValorInss = DecimalFilho(d, "ValorInss");
  v.ValorIr = DecimalFilho(d, "ValorIrrf");
  v.ValorCsll = DecimalFilho(d, "ValorCsll");
  v.valorOutrasRetencoes = DecimalFilho(d, "ValorOutrasRetencoes");
  // Two fields hold this amount and both are needed: the XML writer sends OutrasRetencoes, and the
  // INI writer sends valorOutrasRetencoes.
  v.OutrasRetencoes = v.valorOutrasRetencoes;
  v.BaseCalculo = DecimalFilho(d, "ValorBaseCalculoISSQN");
  v.Aliquota = DecimalFilho(d, "AliquotaISSQN", kCasasAliquota);
  v.ValorIss = DecimalFilho(d, "ValorISSQNCalculado");
  // The ISS to collect, which the writer computes from the ISS for a note it issues, as stated
  // beside that ISS.
  if (const TZUReXmlNode* r = FilhoAgili(d, "ValorISSQNRecolher"))
    n.Lidos.Guardar(std::string(kGrupoDeclaracaoAgili) + "/ValorISSQNRecolher", Trim(r->Content()), v.ValorIss);
  // Sums the five federal amounts alone: 6.50 + 30.00 + 0 + 15.00 + 10.00 gives 61.50. The ISS and
  // the other withholdings are not part of it.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // The document states only whether the ISS is withheld, so the amount is taken from the
  // calculated ISS, which must already be set. An ISS of 50.00 gives 50.00 withheld on a yes and 0
  // otherwise.
  if (p.StrToSimNao(ok, ObterTextoFilho(d, "ISSQNRetido")) == TnfseSimNao::snSim) {
    v.ValorIssRetido = v.ValorIss;
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  } else {
    v.ValorIssRetido = 0;
    v.IssRetido = TnfseSituacaoTributaria::stNormal;
  }
  v.ValorLiquidoNfse = DecimalFilho(d, "ValorLiquido");
  // Services less discounts: 1000.00 with 100.00 off gives 900.00. Withholdings do not lower this
  // total; they concern the net amount, which is taken from the document as stated. The
  // declaration gives no value for DescontoCondicionado, so the one already in the note counts.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(d, "Observacao"));
  if (const TZUReXmlNode* m = FilhoAgili(d, "MunicipioIncidencia")) {
    s.CodigoMunicipio = ObterTextoFilho(m, "CodigoMunicipioIBGE");
    s.CodigoPais = 1058;
    // The same code is kept as text in CodigoMunicipio and as a number here, 0 when it is not
    // numeric. The writer's MunicipioIncidencia group uses the number.
    s.MunicipioIncidencia = StrToIntDef(s.CodigoMunicipio, 0);
  }
}

// Appends one item for each DadosServico, in document order and whatever its namespace. Items
// already in the note stay, and a null ANode changes nothing.
void TNFSeR_Agili::LerListaServico(const TZUReXmlNode* ANode) {
  if (!ANode) return;
  for (const TZUReXmlNode* d : ANode->Childrens().FindAllAnyNs("DadosServico")) {
    TItemServicoCollectionItem& item = *NFSe->Servico.ItemServico.New();
    item.Descricao = ComQuebras(ObterTextoFilho(d, "Discriminacao"));
    // Overwritten by every item, even with an empty text. When the last item has no CNAE,
    // LerDeclaracao therefore falls back on the activity's.
    FCnae = ObterTextoFilho(d, "CodigoCnae");
    FItemListaServico = ItemLei116LidoAgili(ObterTextoFilho(d, "ItemLei116"));
    // The item's own codes too, as the writer writes them for it.
    item.CodigoCnae = FCnae;
    // The item keeps the code as written while FItemListaServico holds the normalised form: "702"
    // stays "702" here and is "07.02" there.
    item.CodServ = ObterTextoFilho(d, "ItemLei116");
    item.Quantidade = DecimalFilho(d, "Quantidade", 6);
    item.ValorUnitario = DecimalFilho(d, "ValorServico");
    // ValorServico is the price of one unit: 3 units at 150.00 give 450.00. The item's discount is
    // kept in its own field and is not taken off this total.
    item.ValorTotal = item.ValorUnitario * item.Quantidade;
    item.DescontoIncondicionado = DecimalFilho(d, "ValorDesconto");
    const TZUReXmlNode* parceiro = FilhoAgili(d, "DadosProfissionalParceiro");
    // Most of the item is already stored by now. Everything after this line concerns the partner,
    // so a field of the item itself must be read above it.
    if (!parceiro) continue;
    TDadosProfissionalParceiro& dp = item.DadosProfissionalParceiro;
    if (const TZUReXmlNode* id = FilhoAgili(parceiro, "IdentificacaoProfissionalParceiro")) {
      // Two layouts are accepted: a Cnpj directly under the identification, or a CpfCnpj group
      // inside it.
      std::string doc = ObterTextoFilho(id, "Cnpj");
      if (doc.empty()) doc = CpfCnpjAgili(FilhoAgili(id, "CpfCnpj"), true);
      // More than 11 characters cannot be a CPF, so the number is filled up to the 14 of a CNPJ.
      // One of 13 digits gets a single zero in front; 11 or fewer stay as they came.
      if (doc.size() > 11) doc = PadLeft(doc, 14, '0');
      dp.IdentificacaoParceiro.CpfCnpj = doc;
      // The item was appended at the top of the loop, so its position is Count() - 1. The first
      // item gives "DadosServico0/Parceiro", the same key that GerarDadosServico builds from its
      // position.
      GuardarCpfOuCnpjLido(id, GrupoParceiroAgili(NFSe->Servico.ItemServico.Count() - 1), NFSe->Lidos, doc);
      dp.IdentificacaoParceiro.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
    }
    dp.RazaoSocial = ObterTextoFilho(parceiro, "RazaoSocial");
    // The writer puts the percentage inside the partner's group; an answer may carry it beside.
    const TZUReXmlNode* percentual =
        FilhoAgili(parceiro, "PercentualProfissionalParceiro") ? parceiro : d;
    dp.PercentualProfissionalParceiro = DecimalFilho(percentual, "PercentualProfissionalParceiro");
  }
}

// A null ANode leaves the address as it was. The city is worked out in steps that depend on one
// another: code, then table lookup, then the gaps filled from that lookup.
void TNFSeR_Agili::LerEndereco(const TZUReXmlNode* ANode, TEndereco& e) {
  if (!ANode) return;
  e.TipoLogradouro = ObterTextoFilho(ANode, "TipoLogradouro");
  e.Endereco = ObterTextoFilho(ANode, "Logradouro");
  e.Numero = ObterTextoFilho(ANode, "Numero");
  e.Complemento = ObterTextoFilho(ANode, "Complemento");
  e.Bairro = ObterTextoFilho(ANode, "Bairro");
  if (const TZUReXmlNode* m = FilhoAgili(ANode, "Municipio")) {
    e.CodigoMunicipio = ObterTextoFilho(m, "CodigoMunicipioIBGE");
    // A code shorter than 7 characters is normalised before the lookup below uses it. An empty one
    // stays empty and is looked up as 0.
    if (!e.CodigoMunicipio.empty() && e.CodigoMunicipio.size() < 7)
      e.CodigoMunicipio = NormatizarCodigoMunicipio(e.CodigoMunicipio);
    e.UF = ObterTextoFilho(m, "Uf");
    // The city's name as the document states it, else the table's.
    std::string uf;
    // The lookup returns the name and puts the state in uf. Both are used only where the document
    // leaves Descricao or Uf empty, so what the document says wins.
    const std::string nome = ObterNomeMunicipioUF(StrToIntDef(e.CodigoMunicipio, 0), uf);
    e.xMunicipio = ObterTextoFilho(m, "Descricao");
    if (e.xMunicipio.empty()) e.xMunicipio = nome;
    if (e.UF.empty()) e.UF = uf;
  }
  if (const TZUReXmlNode* pais = FilhoAgili(ANode, "Pais")) {
    e.CodigoPais = StrToIntDef(ObterTextoFilho(pais, "CodigoPaisBacen"), 0);
    e.xPais = ObterTextoFilho(pais, "Descricao");
  }
  e.CEP = ObterTextoFilho(ANode, "Cep");
}

void TNFSeR_Agili::LerContato(const TZUReXmlNode* ANode, TContato& c) {
  if (!ANode) return;
  c.Telefone = ObterTextoFilho(ANode, "Telefone");
  c.Email = ObterTextoFilho(ANode, "Email");
}

// -- The INI form --------------------------------------------------------------------------------

bool TNFSeR_Agili::LerIni() {
  // Arquivo() may hold the INI text itself or the name of a file with it. An opening "[" at the
  // start of the text or of a later line marks it as INI, so lines before the first section do no
  // harm.
  std::string entrada = Trim(Arquivo());
  const bool textoIni = entrada.starts_with("[") || entrada.find("\n[") != std::string::npos;
  if (!textoIni) {
    // A file name is one non-empty line. Anything else that has no section is neither form.
    if (entrada.empty() || entrada.find_first_of("\r\n") != std::string::npos)
      throw EZUReNFSeException("String INI informada não é válida.");
    std::error_code erro;
    // With an error code given, this test does not throw: a path that cannot be examined is
    // reported as not found, and so is a directory.
    if (!std::filesystem::is_regular_file(entrada, erro))
      throw EZUReNFSeException("Arquivo: " + entrada + " não encontrado.");
    // The loaded text replaces the file name in Arquivo(), so it has to be fetched again before it
    // is parsed.
    CarregarArquivo(entrada);
    entrada = Arquivo();
  }
  TZUReIniFile ini;
  // Text that is not UTF-8 is read as Windows-1252, as every file from outside.
  ini.SetText(EnsureUtf8(entrada));
  // The marker that GerarIni puts in place of line breaks. It is set before the texts of several
  // lines are read below.
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  TNFSe& n = *NFSe;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  auto texto = [&](const char* secao, const char* chave, const char* padrao = "") {
    return ini.ReadString(secao, chave, padrao);
  };
  auto inteiro = [&](const char* secao, const char* chave) { return ini.ReadInteger(secao, chave, 0); };
  // Amounts are taken as text and go through LerDecimal, not through a number reader of the INI
  // class. A missing key arrives as an empty text.
  auto decimal = [&](const std::string& secao, const char* chave) {
    return LerDecimal(ini.ReadString(secao, chave, ""), 0);
  };
  // Only the exact text "NFSE" makes it an NFS-e. Any other value, or none, is read as an RPS,
  // which decides which sections count below.
  const bool nfse = texto("IdentificacaoNFSe", "TipoXML") == "NFSE";
  tpXML = nfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  n.tpXML = tpXML;

  if (ini.SectionExists("IdentificacaoNFSe")) {
    n.NfseSubstituida = texto("IdentificacaoNFSe", "NfseSubstituida");
    if (nfse) {
      n.Numero = texto("IdentificacaoNFSe", "Numero");
      n.CodigoVerificacao = texto("IdentificacaoNFSe", "CodigoVerificacao");
      n.SituacaoNfse = StrToStatusNFSe(ok, texto("IdentificacaoNFSe", "StatusNFSe"));
      n.MotivoCancelamento = texto("IdentificacaoNFSe", "MotivoCancelamento");
    }
  }
  if (nfse && ini.SectionExists("OrgaoGerador")) {
    n.OrgaoGerador.CodigoMunicipio = texto("OrgaoGerador", "CodigoMunicipio");
    n.OrgaoGerador.Uf = texto("OrgaoGerador", "UF");
  }
  if (nfse && ini.SectionExists("DadosPrestador")) {
    TDadosPrestador& d = n.Prestador;
    TEndereco& e = d.Endereco;
    d.RazaoSocial = texto("DadosPrestador", "RazaoSocial");
    d.NomeFantasia = texto("DadosPrestador", "NomeFantasia");
    e.TipoLogradouro = texto("DadosPrestador", "TipoLogradouro");
    e.Endereco = texto("DadosPrestador", "Logradouro");
    e.Numero = texto("DadosPrestador", "Numero");
    e.Complemento = texto("DadosPrestador", "Complemento");
    e.Bairro = texto("DadosPrestador", "Bairro");
    e.CodigoMunicipio = texto("DadosPrestador", "CodigoMunicipio");
    e.xMunicipio = texto("DadosPrestador", "xMunicipio");
    e.UF = texto("DadosPrestador", "UF");
    e.CodigoPais = inteiro("DadosPrestador", "CodigoPais");
    e.xPais = texto("DadosPrestador", "xPais");
    e.CEP = texto("DadosPrestador", "CEP");
    d.Contato.Telefone = texto("DadosPrestador", "Telefone");
    d.Contato.Email = texto("DadosPrestador", "Email");
  }
  if (ini.SectionExists("Prestador")) {
    n.RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, texto("Prestador", "Regime", "0"));
    // A missing OptanteSN is read as code "1", while a missing OptanteMEISimei goes to the
    // converter as an empty text.
    n.OptanteSimplesNacional = p.StrToSimNao(ok, texto("Prestador", "OptanteSN", "1"));
    n.OptanteMEISimei = p.StrToSimNao(ok, texto("Prestador", "OptanteMEISimei"));
    n.Prestador.IdentificacaoPrestador.CpfCnpj = texto("Prestador", "CNPJ");
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = texto("Prestador", "InscricaoMunicipal");
  }
  if (ini.SectionExists("IdentificacaoRps")) {
    n.OutrasInformacoes = ComQuebras(texto("IdentificacaoRps", "OutrasInformacoes"));
    n.IdentificacaoRps.Numero = texto("IdentificacaoRps", "Numero", "0");
    n.IdentificacaoRps.Serie = texto("IdentificacaoRps", "Serie", "0");
    n.IdentificacaoRps.Tipo = p.StrToTipoRPS(ok, texto("IdentificacaoRps", "Tipo", "1"));
    const std::string data = texto("IdentificacaoRps", "DataEmissao");
    // No date leaves the note's DataEmissao as it is, whereas one that cannot be read sets it to
    // zero.
    if (!data.empty()) n.DataEmissao = DataIniLidaAgili(data);
  }
  if (ini.SectionExists("Tomador")) {
    TDadosTomador& t = n.Tomador;
    TEndereco& e = t.Endereco;
    t.IdentificacaoTomador.CpfCnpj = texto("Tomador", "CNPJCPF");
    t.IdentificacaoTomador.InscricaoMunicipal = texto("Tomador", "InscricaoMunicipal");
    t.IdentificacaoTomador.InscricaoEstadual = texto("Tomador", "InscricaoEstadual");
    t.RazaoSocial = texto("Tomador", "RazaoSocial");
    e.TipoLogradouro = texto("Tomador", "TipoLogradouro");
    e.Endereco = texto("Tomador", "Logradouro");
    e.Numero = texto("Tomador", "Numero");
    e.Complemento = texto("Tomador", "Complemento");
    e.Bairro = texto("Tomador", "Bairro");
    e.CodigoMunicipio = texto("Tomador", "CodigoMunicipio");
    e.xMunicipio = texto("Tomador", "xMunicipio");
    e.UF = texto("Tomador", "UF");
    e.CodigoPais = inteiro("Tomador", "CodigoPais");
    e.CEP = texto("Tomador", "CEP");
    e.xPais = texto("Tomador", "xPais");
    t.Contato.Telefone = texto("Tomador", "Telefone");
    t.Contato.Email = texto("Tomador", "Email");
  }
  auto itens = [&] {
    for (int i = 1;; ++i) {
      const std::string numero = IntToStrZero(i, 3);
      const std::string secao = "Itens" + numero;
      // The description also ends the list: reading stops at the first section that lacks it or
      // says "FIM". With Itens001 and Itens003 present, only the first is read, so the numbers
      // must run without gaps.
      const std::string descricao = ini.ReadString(secao, "Descricao", "FIM");
      if (descricao == "FIM") break;
      TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
      item.CodServ = ini.ReadString(secao, "CodServico", "");
      item.Descricao = ComQuebras(descricao);
      item.CodigoCnae = ini.ReadString(secao, "CodigoCnae", "");
      item.Quantidade = decimal(secao, "Quantidade");
      item.ValorUnitario = decimal(secao, "ValorUnitario");
      item.DescontoIncondicionado = decimal(secao, "DescontoIncondicionado");
      // The spelling is the one GerarIni writes. Correcting it on one side alone would lose the
      // partner.
      const std::string parceiro = "DadosProssionalParceiro" + numero;
      if (!ini.SectionExists(parceiro)) continue;
      TDadosProfissionalParceiro& d = item.DadosProfissionalParceiro;
      d.IdentificacaoParceiro.CpfCnpj = ini.ReadString(parceiro, "CpfCnpj", "");
      d.IdentificacaoParceiro.InscricaoMunicipal = ini.ReadString(parceiro, "InscricaoMunicipal", "");
      d.RazaoSocial = ini.ReadString(parceiro, "RazaoSocial", "");
      d.PercentualProfissionalParceiro = decimal(parceiro, "PercentualProfissionalParceiro");
    }
  };
  // Items are read here for an NFS-e and after Valores for an RPS, the order in which GerarIni
  // writes them. The result is the same either way, as the items share no field with the sections
  // in between.
  if (nfse) itens();
  if (!nfse && ini.SectionExists("Intermediario")) {
    n.Intermediario.Identificacao.CpfCnpj = texto("Intermediario", "CNPJCPF");
    n.Intermediario.Identificacao.InscricaoMunicipal = texto("Intermediario", "InscricaoMunicipal");
    n.Intermediario.RazaoSocial = texto("Intermediario", "RazaoSocial");
  }
  if (!nfse && ini.SectionExists("ConstrucaoCivil")) {
    n.ConstrucaoCivil.CodigoObra = texto("ConstrucaoCivil", "CodigoObra");
    n.ConstrucaoCivil.Art = texto("ConstrucaoCivil", "Art");
  }
  TDadosServico& s = n.Servico;
  if (ini.SectionExists("Servico")) {
    s.CodigoCnae = texto("Servico", "CodigoCnae");
    s.CodigoTributacaoMunicipio = texto("Servico", "CodigoTributacaoMunicipio");
    s.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, texto("Servico", "ExigibilidadeISS", "1"));
    s.MunicipioIncidencia = inteiro("Servico", "MunicipioIncidencia");
    s.NumeroProcesso = texto("Servico", "NumeroProcesso");
    s.ResponsavelRetencao = p.StrToResponsavelRetencao(ok, texto("Servico", "ResponsavelRetencao"));
    if (nfse) {
      s.CodigoMunicipio = texto("Servico", "CodigoMunicipio");
      s.CodigoPais = inteiro("Servico", "CodigoPais");
    }
  }
  TValores& v = s.Valores;
  if (ini.SectionExists("Valores")) {
    v.ValorServicos = decimal("Valores", "ValorServicos");
    v.ValorPis = decimal("Valores", "ValorPis");
    v.ValorCofins = decimal("Valores", "ValorCofins");
    v.ValorInss = decimal("Valores", "ValorInss");
    v.ValorIr = decimal("Valores", "ValorIr");
    v.ValorCsll = decimal("Valores", "ValorCsll");
    // A withholding the text does not state, or states by no code of the table, is none: the
    // table's first value is the withholding itself.
    const TnfseSituacaoTributaria retido = p.StrToSituacaoTributaria(ok, texto("Valores", "ISSRetido"));
    // ok belongs to the conversion just above. Another converter call between the two lines would
    // overwrite it and could change the outcome.
    v.IssRetido = ok && ini.ValueExists("Valores", "ISSRetido") ? retido : TnfseSituacaoTributaria::stNormal;
    v.valorOutrasRetencoes = decimal("Valores", "valorOutrasRetencoes");
    v.DescontoIncondicionado = decimal("Valores", "DescontoIncondicionado");
    v.BaseCalculo = decimal("Valores", "BaseCalculo");
    v.Aliquota = decimal("Valores", "Aliquota");
    v.ValorIss = decimal("Valores", "ValorIss");
    v.ValorLiquidoNfse = decimal("Valores", "ValorLiquidoNfse");
  }
  if (!nfse) itens();
  // These totals are not keys of the INI, so for an NFS-e they are worked out as LerDeclaracao
  // does. They need Valores to have been read, and a withholding state other than the two tested
  // keeps the ValorIssRetido already there.
  if (nfse) {
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) v.ValorIssRetido = v.ValorIss;
    if (v.IssRetido == TnfseSituacaoTributaria::stNormal) v.ValorIssRetido = 0;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
  return true;
}

}  // namespace tarvo::nfse
