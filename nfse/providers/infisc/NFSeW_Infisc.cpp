#include "nfse/providers/infisc/NFSeW_Infisc.h"

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/xml/TextosXmlLidos.h"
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

// The path of the I-th element of that name among its siblings, as a document read keeps it.
std::string Repetido(const std::string& Nome, int I) {
  return I == 0 ? Nome : Nome + "[" + std::to_string(I) + "]";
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

void TNFSeW_Infisc::Valor(TZUReXmlNode& Pai, const char* Tag, int Ocorrencia, double V, TZUReTipoCampo Tipo) {
  if (NotaLida() && V == 0 && Ocorrencia >= 0) {
    TNoXml no = AddNode(Tipo, "#1", Tag, 1, 15, 1, V);
    if (!no) return;
    FZerosLidos.insert(no.get());
    Pai.AppendChild(std::move(no));
    return;
  }
  Campo(Pai, Tipo, Tag, 1, 15, Ocorrencia, V);
}

bool TNFSeW_Infisc::Escrever(const std::string& Caminho) const {
  return !NotaLida() || NFSe->Lidos.Grupo().count(Caminho) > 0;
}

void TNFSeW_Infisc::Lido(TZUReXmlNode& Pai, const std::string& Caminho, const char* Tag) {
  const std::string texto = TextoDoGrupoLido(Caminho.empty() ? Tag : Caminho + "/" + Tag, {});
  if (!texto.empty()) Pai.AppendChild(AddNode(tcStr, "#1", Tag, 1, static_cast<int>(texto.size()), 1, texto));
}

void TNFSeW_Infisc::GruposLidos(TZUReXmlNode& Pai, const std::string& Caminho, const char* Grupo,
                                std::initializer_list<const char*> Tags) {
  if (!NotaLida()) return;
  const TTextosXmlLidos& lidos = NFSe->Lidos.Grupo();
  for (int i = 0;; ++i) {
    const std::string grupo = (Caminho.empty() ? "" : Caminho + "/") + Repetido(Grupo, i);
    if (!lidos.count(grupo)) return;
    TNoXml no = CreateElement(Grupo);
    for (const char* tag : Tags)
      for (int j = 0;; ++j) {
        const auto lido = lidos.find(grupo + "/" + Repetido(tag, j));
        if (lido == lidos.end()) break;
        if (!lido->second.empty()) Campo(*no, tcStr, tag, 1, static_cast<int>(lido->second.size()), 1, lido->second);
      }
    Pai.AppendChild(std::move(no));
  }
}

bool TNFSeW_Infisc::GerarXml() {
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  FZerosLidos.clear();
  NFSe->InfID.ID = NFSe->Numero;
  const bool v101 = Versao101();

  TNoXml raiz = CreateElement("NFS-e");
  TNoXml inf = CreateElement("infNFSe");
  inf->SetAttribute("versao", Provider().ConfigWebServices().VersaoDados);
  inf->AppendChild(GerarId());
  inf->AppendChild(GerarPrestador());
  inf->AppendChild(GerarTomador());
  // NFSe-Infisc-v1.xsd has no dadosDaObra: layout 1.0 states the work's registrations in Id,
  // and has the place of delivery where 1.1 has the work.
  if (v101 && !NFSe->ConstrucaoCivil.Endereco.Endereco.empty()) inf->AppendChild(GerarObra());
  if (!v101)
    GruposLidos(*inf, "", "localEntrega",
                {"xLogEntr", "xComplEntr", "vNumeroEntr", "xBairroEntr", "xCepEntr", "xCidadeEntr", "xUFEntr"});
  if (!NFSe->Transportadora.xCpfCnpjTrans.empty()) inf->AppendChild(GerarTransportadora());
  GerarDetalhes(*inf);
  if (v101 && NFSe->Despesa.Count() > 0) inf->AppendChild(GerarDespesas());
  inf->AppendChild(GerarTotal());
  if (NFSe->CondicaoPagamento.Parcelas.Count() > 0) inf->AppendChild(v101 ? GerarFaturas() : GerarCobranca());
  GerarInformacoesAdicionais(*inf);
  if (!v101)
    GruposLidos(*inf, "", "reemb",
                {"nItemReemb", "nTit", "cReemb", "xReemb", "uReemb", "qReemb", "vReemb", "vRepass", "vLiquid", "tPagto",
                 "nLote", "dPagto", "vDesc"});
  // A note read says again what its document said: each number in the form it was written, and
  // a zero only where it was stated.
  if (NotaLida())
    RestaurarTextosXmlLidos(*inf, NFSe->Lidos.Grupo(), FZerosLidos, RegraTextosLidos(NFSe->Lidos.Assinado()));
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
  if (!v101) Lido(*no, "Id", "dSaiEnt");
  texto("tpNF", 1, TextoDoGrupoLido("Id/tpNF", "1"));
  if (!v101) texto("cMunFG", 7, n.Servico.CodigoMunicipio);
  // The key is the note's own once it has one from a document read; an issued note gets it
  // from its fields.
  if (!NotaLida() || n.refNF.empty()) n.refNF = ChaveAcessoInfisc(n);
  texto("refNF", 39, n.refNF);
  if (Escrever("Id/tpImp")) texto("tpImp", 1, TextoDoGrupoLido("Id/tpImp", "1"));
  texto("tpEmis", 1, TipoEmissaoNFSeToStr(n.TipoEmissao));
  const bool cancelada = n.StatusRps == TStatusRPS::srCancelado || n.SituacaoNfse == TStatusNFSe::snCancelado;
  if (!v101) {
    if (Escrever("Id/anulada")) texto("anulada", 1, cancelada ? "S" : "N");
    Lido(*no, "Id", "notadebito");
    Campo(*no, tcStr, "motAnul", 1, 100, 0, n.MotivoCancelamento);
    Lido(*no, "Id", "dataAnul");
    Campo(*no, tcStr, "notaSub", 1, 9, 0, n.NfseSubstituida);
    for (const char* tag : {"serieSub", "descDesconto", "descCondEsp"}) Lido(*no, "Id", tag);
    // NFSe-Infisc-v1.xsd: the work's registrations are in Id.
    const TDadosConstrucaoCivil& c = n.ConstrucaoCivil;
    Campo(*no, tcStr, "numeroArt", 1, 15, 0, c.Art);
    Campo(*no, tcStr, "numeroCei", 1, 15, 0, c.nCei);
    Campo(*no, tcStr, "numeroProj", 1, 15, 0, c.nProj);
    Campo(*no, tcStr, "numeroMatri", 1, 15, 0, c.nMatri);
    return no;
  }
  if (Escrever("Id/cancelada")) texto("cancelada", 1, cancelada ? "S" : "N");
  Campo(*no, tcStr, "motCanc", 1, 1, 0, n.MotivoCancelamento);
  Lido(*no, "Id", "dataCanc");
  Campo(*no, tcStr, "notaSub", 1, 9, 0, n.NfseSubstituida);
  if (Escrever("Id/canhoto")) texto("canhoto", 1, CanhotoToStr(n.Canhoto));
  texto("ambienteEmi", 1, n.Producao == TnfseSimNao::snSim ? "1" : "2");
  texto("formaEmi", 1, TextoDoGrupoLido("Id/formaEmi", "2"));
  texto("empreitadaGlobal", 1, EmpreitadaGlobalToStr(n.EmpreitadaGlobal));
  // SchemaCaxias-NFSe.xsd, the schema of layout 1.1: the paper RPS the note came from (which
  // only a note read can name) closes Id, and there is no place (cLocPrestacao) or country
  // (cPaisPrestacao) of the service.
  Lido(*no, "Id", "codRPS");
  if (NotaLida()) {
    Campo(*no, tcStr, "rps", 1, 9, 0, n.IdentificacaoRps.Numero);
    Campo(*no, tcStr, "serierps", 1, 3, 0, n.IdentificacaoRps.Serie);
  }
  Lido(*no, "Id", "dataEmissaoRpsPapel");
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
  // NFSe-Infisc-v1.xsd: the telephone and the state registration are in end, and emit has no
  // regime.
  if (!v101) return no;
  texto("fone", 100, 1, p.Contato.Telefone);
  Lido(*no, "prest", "fone2");
  texto("IE", 15, 0, p.IdentificacaoPrestador.InscricaoEstadual);
  no->AppendChild(AddNodeLido("prest", "#1", "regimeTrib", 1, 1, 1,
                              std::to_string(static_cast<int>(n.RegimeEspecialTributacao)),
                              RegimeTribInfisc(n.RegimeEspecialTributacao)));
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
  if (!Versao101()) {
    const TDadosPrestador& p = NFSe->Prestador;
    texto("fone", 13, 0, p.Contato.Telefone);
    texto("IE", 15, 0, p.IdentificacaoPrestador.InscricaoEstadual);
    Lido(*no, "emit/end", "IEST");
    Lido(*no, "emit/end", "IMSTS");
  }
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
  // typed with its punctuation is still a CPF; a note read keeps the element its document chose.
  const std::string documento = OnlyNumbers(t.IdentificacaoTomador.CpfCnpj);
  const bool cpf = TextoDoGrupoLido("TomS/CPF", {}) == t.IdentificacaoTomador.CpfCnpj && !documento.empty()
                       ? true
                   : TextoDoGrupoLido("TomS/CNPJ", {}) == t.IdentificacaoTomador.CpfCnpj && !documento.empty()
                       ? false
                       : documento.size() == 11;
  if (cpf)
    texto("CPF", 11, 1, documento);
  else
    texto("CNPJ", 14, 1, documento);
  const bool v101 = Versao101();
  // Both schemas require the taker's address; NFSe-Infisc-v1.xsd its name too, and has the
  // telephone in ender.
  texto("xNome", 100, v101 ? 0 : 1, t.RazaoSocial);
  no->AppendChild(GerarEnderecoTomador());
  texto("xEmail", 100, 0, t.Contato.Email);
  texto("IE", 15, 0, t.IdentificacaoTomador.InscricaoEstadual);
  texto("IM", 15, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  if (v101) {
    Lido(*no, "TomS", "IME");
    texto("fone", 100, 0, t.Contato.Telefone);
    Lido(*no, "TomS", "fone2");
    return no;
  }
  Lido(*no, "TomS", "IMSTS");
  if (n.Servico.MunicipioIncidencia != 0 || NotaLida()) {
    std::string uf;
    const std::string cidade =
        n.Servico.MunicipioIncidencia != 0 ? ObterNomeMunicipioUF(n.Servico.MunicipioIncidencia, uf) + "-" + uf : "";
    texto("Praca", 60, 0, TextoDoGrupoLido("TomS/Praca", cidade));
  }
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarEnderecoTomador() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  const bool v101 = Versao101();
  TNoXml no = CreateElement("ender");
  // NFSe-Infisc-v1.xsd requires the street, number, district and city of the taker's address,
  // SchemaCaxias-NFSe.xsd the city.
  auto texto = [&](const char* tag, int max, const std::string& valor, int requerido = 0) {
    Campo(*no, tcStr, tag, 1, max, requerido > (v101 ? 1 : 0) ? 1 : 0, valor);
  };
  texto("xLgr", 100, e.Endereco, 1);
  texto("nro", 15, e.Numero, 1);
  texto("xCpl", 100, e.Complemento);
  texto("xBairro", 100, e.Bairro, 1);
  texto("cMun", 7, e.CodigoMunicipio, 2);
  texto("xMun", 60, e.xMunicipio, 2);
  texto("UF", 2, e.UF, 2);
  texto("CEP", 8, e.CEP);
  // A note issued names Brazil; one read, the country its document named.
  if (NotaLida()) {
    Campo(*no, tcInt, "cPais", 1, 10, 0, e.CodigoPais);
    texto("xPais", 100, e.xPais);
  } else {
    no->AppendChild(AddNode(tcInt, "#1", "cPais", 1, 10, 0, 1058));
    texto("xPais", 100, "Brasil");
  }
  if (!v101) texto("fone", 13, NFSe->Tomador.Contato.Telefone);
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarObra() {
  const TDadosConstrucaoCivil& c = NFSe->ConstrucaoCivil;
  const TEndereco& e = c.Endereco;
  TNoXml no = CreateElement("dadosDaObra");
  auto texto = [&](const char* tag, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, ocorrencia, valor);
  };
  // SchemaCaxias-NFSe.xsd leaves the complement, number, district and postcode out when unknown.
  texto("xLogObra", 100, 1, e.Endereco);
  texto("xComplObra", 100, 0, e.Complemento);
  texto("vNumeroObra", 6, 0, e.Numero);
  texto("xBairroObra", 100, 0, e.Bairro);
  texto("xCepObra", 8, 0, e.CEP);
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
  const bool v101 = Versao101();
  texto("xNomeTrans", 100, t.xNomeTrans);
  texto("xCpfCnpjTrans", 14, t.xCpfCnpjTrans);
  texto("xInscEstTrans", 15, t.xInscEstTrans);
  texto("xPlacaTrans", 7, t.xPlacaTrans);
  texto("xEndTrans", 100, t.xEndTrans);
  // NFSe-Infisc-v1.xsd: no city or country codes, no country, and the state as xUFTrans.
  if (v101) no->AppendChild(AddNode(tcInt, "#1", "cMunTrans", 1, 7, 1, t.cMunTrans));
  texto("xMunTrans", 60, t.xMunTrans);
  texto(v101 ? "xUfTrans" : "xUFTrans", 2, t.xUFTrans);
  if (v101) {
    no->AppendChild(AddNode(tcInt, "#1", "cPaisTrans", 1, 4, 1, t.cPaisTrans));
    texto("xPaisTrans", 100, t.xPaisTrans);
  }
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
    FPCaminhoDet = Repetido("det", i);
    det->AppendChild(GerarServico(item));
    if (item.ValorISSST > 0 || (NotaLida() && NFSe->Lidos.Grupo().count(FPCaminhoDet + "/ISSST")))
      det->AppendChild(GerarISSST(item));
    if (comIBSCBS) det->AppendChild(GerarIBSCBS(ibscbs));
    Inf.AppendChild(std::move(det));
  }
  AlertaOcorrencias(itens.Count(), "det");
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarServico(const TItemServicoCollectionItem& I) {
  const TNFSe& n = *NFSe;
  const bool v101 = Versao101();
  const std::string caminho = FPCaminhoDet + "/serv";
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
    Valor(*no, tag, ocorrencia, v, tipo);
  };
  // Whether the document the note was read from stated the element in this line.
  auto lido = [&](const char* tag) { return NotaLida() && NFSe->Lidos.Grupo().count(caminho + "/" + tag) > 0; };
  texto("cServ", 2, I.CodServ);
  if (v101) texto("cLCServ", 2, I.CodLCServ);
  // An issued note names the service's class after its description; a note read keeps the text
  // its document had.
  no->AppendChild(AddNodeLido(caminho, "#1", "xServ", 1, 12, 1, I.Descricao,
                              I.ItemListaServico.empty() ? I.Descricao
                                                         : I.Descricao + " (Class.: " + I.ItemListaServico + ")"));
  if (v101) {
    // SchemaCaxias-NFSe.xsd takes a city's code or nothing.
    if (n.Servico.MunicipioIncidencia != 0 && Escrever(caminho + "/localTributacao"))
      texto("localTributacao", 7, std::to_string(n.Servico.MunicipioIncidencia));
    texto("localVerifResServ", 4, TextoDoGrupoLido(caminho + "/localVerifResServ", "1"));
  }
  // NFSe-Infisc-v1.xsd leaves the unit out as the document read may have.
  Campo(*no, tcStr, "uTrib", 1, 6, !v101 && NotaLida() ? 0 : 1, I.Unidade);
  valor("qTrib", 1, I.Quantidade);
  valor("vUnit", 1, I.ValorUnitario, v101 ? tcDe4 : tcDe3);
  // Both schemas require the line's value.
  valor("vServ", 1, I.ValorTotal);
  valor("vDesc", 0, I.DescontoIncondicionado);
  if (v101) valor("vDed", 0, I.ValorDeducoes);
  if (I.ValorISSST == 0) valor("vBCISS", S, I.BaseCalculo);
  valor("pISS", S, I.Aliquota);
  valor("vISS", S, I.ValorISS);
  FPdTotBCISS += I.BaseCalculo;
  FPdTotISS += I.ValorISS;
  // A withholding is written when it has a value, or when the document read stated it.
  const bool inss = I.ValorINSS > 0 || lido("vRetINSS");
  if (!v101) {
    // NFSe-Infisc-v1.xsd: the INSS before the reduction, each withholding with its rate, the
    // IRRF as vRetIRF and the law's withholdings in the order COFINS, CSLL, PIS.
    if (inss) {
      valor("pRetINSS", 0, I.AliqRetINSS);
      valor("vRetINSS", 1, I.ValorINSS);
    }
    valor("pRed", 0, I.AliqReducao);
    valor("vRed", 0, I.ValorReducao);
    auto retencao = [&](double v, const char* descricao, const char* texto100, const char* aliq, double vAliq,
                        const char* tag) {
      if (v <= 0 && !lido(tag)) return;
      no->AppendChild(AddNode(tcStr, "#1", descricao, 1, 100, 1, TextoDoGrupoLido(caminho + "/" + descricao, texto100)));
      valor(aliq, 0, vAliq);
      valor(tag, 1, v);
    };
    retencao(I.ValorIRRF, "xRetIRF", "Retenção IRRF", "pRetIRF", I.AliqRetIRRF, "vRetIRF");
    retencao(I.ValorCOFINS, "xRetLei10833-COFINS", "Retenção COFINS", "pRetLei10833-COFINS", I.AliqRetCOFINS,
             "vRetLei10833-COFINS");
    retencao(I.ValorCSLL, "xRetLei10833-CSLL", "Retenção CSLL", "pRetLei10833-CSLL", I.AliqRetCSLL,
             "vRetLei10833-CSLL");
    retencao(I.ValorPIS, "xRetLei10833-PIS-PASEP", "Retenção PIS", "pRetLei10833-PIS-PASEP", I.AliqRetPIS,
             "vRetLei10833-PIS-PASEP");
    valor("totalAproxTribServ", 1, I.totalAproxTribServ);
    return no;
  }
  // SchemaCaxias-NFSe.xsd: the INSS before the reduction, which has no rate there (the rate, the
  // deduction and the NBS code go only when the note states them).
  if (inss) {
    valor("vBCINSS", 1, I.ValorBCINSS);
    valor("pRetINSS", 1, I.AliqRetINSS);
    valor("vRetINSS", 1, I.ValorINSS);
  }
  valor("pRed", 0, I.AliqReducao);
  valor("vRed", 0, I.ValorReducao);
  auto retencao101 = [&](double v, const char* base, double vBase, const char* aliq, double vAliq, const char* tag) {
    if (v <= 0 && !lido(tag)) return;
    valor(base, 1, vBase);
    valor(aliq, 1, vAliq);
    valor(tag, 1, v);
  };
  retencao101(I.ValorIRRF, "vBCRetIR", I.ValorBCRetIRRF, "pRetIR", I.AliqRetIRRF, "vRetIR");
  retencao101(I.ValorCOFINS, "vBCCOFINS", I.ValorBCCOFINS, "pRetCOFINS", I.AliqRetCOFINS, "vRetCOFINS");
  retencao101(I.ValorCSLL, "vBCCSLL", I.ValorBCCSLL, "pRetCSLL", I.AliqRetCSLL, "vRetCSLL");
  retencao101(I.ValorPIS, "vBCPISPASEP", I.ValorBCPIS, "pRetPISPASEP", I.AliqRetPIS, "vRetPISPASEP");
  valor("totalAproxTribServ", 1, I.totalAproxTribServ);
  no->AppendChild(AddNode(tcStr, "#1", "cNBS", 9, 9, 0, n.Servico.CodigoNBS));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Infisc::GerarISSST(const TItemServicoCollectionItem& I) {
  TNoXml no = CreateElement("ISSST");
  const std::string caminho = FPCaminhoDet + "/ISSST";
  // NFSe-Infisc-v1.xsd has the reduction, the base and the rate in 1.0 as well.
  if (!Versao101()) Lido(*no, caminho, "pRedBCST");
  if (Versao101() && !NotaLida())
    no->AppendChild(AddNode(tcDe2, "#1", "vRedBCST", 1, 15, 1, 0.0));
  else
    Lido(*no, caminho, "vRedBCST");
  // SchemaCaxias-NFSe.xsd requires the base, the rate and the value.
  const int requerido = Versao101() ? 1 : 0;
  Valor(*no, "vBCST", requerido, I.BaseCalculo);
  Valor(*no, "pISSST", requerido, I.AliqISSST);
  Valor(*no, "vISSST", requerido, I.ValorISSST);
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
  const bool lida = NotaLida();
  TNoXml no = CreateElement("total");
  auto valor = [&](TZUReXmlNode& pai, const char* tag, int ocorrencia, double d) { Valor(pai, tag, ocorrencia, d); };
  if (!v101) Campo(*no, tcStr, "vReemb", 1, 15, lida ? 0 : 1, TextoDoGrupoLido("total/vReemb", lida ? "" : "0.00"));
  // SchemaCaxias-NFSe.xsd requires the services' value.
  valor(*no, "vServ", v101 ? 1 : 0, v.ValorServicos);
  if (v101) Lido(*no, "total", "vRedBCCivil");
  valor(*no, "vDesc", 0, v.DescontoIncondicionado);
  if (!v101) valor(*no, "vOutro", 0, v.OutrosDescontos);
  // The note's total: its services for a note issued, what its document stated for one read.
  valor(*no, "vtNF", 1, lida ? v.ValorTotalNotaFiscal : v.ValorServicos);
  valor(*no, "vtLiq", 1, v.ValorLiquidoNfse);
  valor(*no, "totalAproxTrib", 0, v.totalAproxTrib);
  const bool lidoRet = lida && NFSe->Lidos.Grupo().count("total/Ret") > 0;
  if (v.ValorIr + v.ValorPis + v.ValorCofins + v.ValorCsll + v.ValorInss > 0 || lidoRet) {
    TNoXml ret = CreateElement("Ret");
    // NFSe-Infisc-v1.xsd names the values of 1.0 as in its lines (vRetIRF, the law's
    // withholdings) and the INSS vtRetINSS, each after its rate.
    const struct {
      const char* Descricao;
      const char* Texto;
      const char* Aliquota100;
      const char* Tag100;
      const char* Tag;
      double Aliquota;
      double Valor;
    } retencoes[] = {
        {"xRetIRF", "Retenção IRRF", "pRetIRF", "vRetIRF", "vRetIR", v.AliquotaIr, v.ValorIr},
        {"xRetLei10833-PIS-PASEP", "Retenção PIS", "pRetLei10833-PIS-PASEP", "vRetLei10833-PIS-PASEP",
         "vRetPISPASEP", v.AliquotaPis, v.ValorPis},
        {"xRetLei10833-COFINS", "Retenção COFINS", "pRetLei10833-COFINS", "vRetLei10833-COFINS", "vRetCOFINS",
         v.AliquotaCofins, v.ValorCofins},
        {"xRetLei10833-CSLL", "Retenção CSLL", "pRetLei10833-CSLL", "vRetLei10833-CSLL", "vRetCSLL", v.AliquotaCsll,
         v.ValorCsll},
        {"xRetINSS", "Retenção INSS", nullptr, "vtRetINSS", "vRetINSS", 0, v.ValorInss},
    };
    for (const auto& r : retencoes) {
      const char* tag = v101 ? r.Tag : r.Tag100;
      if (r.Valor <= 0 && !(lidoRet && NFSe->Lidos.Grupo().count(std::string("total/Ret/") + tag))) continue;
      if (!v101) {
        ret->AppendChild(AddNode(tcStr, "#1", r.Descricao, 1, 100, 1,
                                 TextoDoGrupoLido(std::string("total/Ret/") + r.Descricao, r.Texto)));
        if (r.Aliquota100) valor(*ret, r.Aliquota100, 0, r.Aliquota);
      }
      valor(*ret, tag, 1, r.Valor);
    }
    no->AppendChild(std::move(ret));
  }
  if (!v101) GruposLidos(*no, "total", "fat", {"nFat", "vOrig", "vDesc", "vLiq"});
  if (v101 && Escrever("total/vtLiqFaturas"))
    no->AppendChild(AddNodeLido("total", tcDe2, "#1", "vtLiqFaturas", 1, 15, 0, v.ValorLiquidoNfse));
  TNoXml iss = CreateElement("ISS");
  // A note issued sums its lines; one read keeps the totals its document stated.
  if (v.IssRetido == TnfseSituacaoTributaria::stNormal) {
    valor(*iss, "vBCISS", 0, lida ? v.BaseCalculo : FPdTotBCISS);
    valor(*iss, "vISS", 0, lida ? v.ValorIss : FPdTotISS);
  } else if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) {
    iss->AppendChild(AddNodeLido("total/ISS", tcDe2, "#1", "vBCSTISS", 1, 15, 0, v.ValorServicos));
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
    const std::string caminho = "cobr/" + Repetido("dup", i);
    TNoXml dup = CreateElement("dup");
    dup->AppendChild(AddNode(tcStr, "#1", "nDup", 1, 9, 1, p.Parcela));
    dup->AppendChild(AddNode(tcDat, "#1", "dVenc", 1, 10, 1, Variant::FromDateTime(p.DataVencimento)));
    Valor(*dup, "vDup", 1, p.Valor);
    Lido(*dup, caminho, "urlBol");
    if (Escrever(caminho + "/bBol"))
      dup->AppendChild(AddNode(tcStr, "#1", "bBol", 1, 1, 1, TextoDoGrupoLido(caminho + "/bBol", "2")));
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
    const std::string caminho = "faturas/" + Repetido("fat", i);
    fat->AppendChild(AddNode(tcStr, "#1", "nItem", 1, 9, 1, std::to_string(i + 1)));
    fat->AppendChild(AddNode(tcStr, "#1", "nFat", 1, 9, 1, p.Parcela));
    fat->AppendChild(AddNode(tcDat, "#1", "dVenc", 1, 10, 1, Variant::FromDateTime(p.DataVencimento)));
    Valor(*fat, "vFat", 1, p.Valor);
    Lido(*fat, caminho, "tipoVencFat");
    Lido(*fat, caminho, "descTipoVencFat");
    no->AppendChild(std::move(fat));
  }
  AlertaOcorrencias(parcelas.Count(), "fat");
  return no;
}

void TNFSeW_Infisc::GerarInformacoesAdicionais(TZUReXmlNode& Inf) {
  const TNFSe& n = *NFSe;
  const std::string outras = ComQuebrasDeLinha(n.OutrasInformacoes);
  // The service takes the text in pieces of 250 characters, one infAdic each; a note read keeps
  // the pieces its document had while its text is theirs.
  constexpr std::size_t kPedaco = 250;
  std::vector<std::string> pedacos;
  if (NotaLida()) {
    std::string lido;
    for (int i = 0;; ++i) {
      const auto p = NFSe->Lidos.Grupo().find(Repetido("infAdic", i));
      if (p == NFSe->Lidos.Grupo().end()) break;
      pedacos.push_back(p->second);
      lido += p->second;
    }
    if (lido != outras) pedacos.clear();
  }
  if (pedacos.empty())
    for (std::size_t i = 0; i < outras.size(); i += kPedaco) pedacos.push_back(outras.substr(i, kPedaco));
  if (!Versao101()) {
    // An issued note states its text as the observation. NFSe-Infisc-v1.xsd also has infAdic,
    // which a note read from a document that had it gets back with the text, its observation
    // kept as it was.
    if (NotaLida() && NFSe->Lidos.Grupo().count("infAdic")) {
      for (const std::string& p : pedacos) Inf.AppendChild(AddNode(tcStr, "#1", "infAdic", 1, 256, 1, p));
      GruposLidos(Inf, "", "Observacoes", {"xinf"});
      return;
    }
    if (Trim(outras).empty()) return;
    TNoXml obs = CreateElement("Observacoes");
    obs->AppendChild(AddNode(tcStr, "#1", "xinf", 1, 100, 1, outras.substr(0, 100)));
    Inf.AppendChild(std::move(obs));
    return;
  }
  // SchemaCaxias-NFSe.xsd takes a city's code or nothing.
  if (n.Servico.MunicipioIncidencia != 0)
    Inf.AppendChild(AddNode(tcStr, "#1", "infAdicLT", 1, 100, 1, std::to_string(n.Servico.MunicipioIncidencia)));
  Lido(Inf, "", "infAdicES");
  for (const std::string& p : pedacos) Inf.AppendChild(AddNode(tcStr, "#1", "infAdic", 1, 100, 1, p));
  if (Escrever("infAdicAT"))
    Inf.AppendChild(
        AddNode(tcStr, "#1", "infAdicAT", 1, 1, 1, std::string(n.infAdicAT == TnfseSimNao::snSim ? "1" : "0")));
}

}  // namespace tarvo::nfse
