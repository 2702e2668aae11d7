/*
 * Turns one electronic manifest (MDF-e) into its printed document by filling named data sets and
 * running a report layout over them. GerarPDF, GravarPDF and Imprimir all go through Preparar,
 * which loads the layout, loads the data, writes the margins into the layout's pages and then runs
 * the report. Shared state lives in FRelatorio: its data sets are created once in the constructor,
 * then emptied and refilled at each run, so one object can serve several manifests in turn. The
 * set and field names are the contract between the loading code and the layout.
 */
#include "printouts/mdfe/ZUReMDFeDAMDFe.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/services/ZUReMDFe.h"
#include "printouts/base/SaidaRelatorio.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

using mdfe::TMDFe;
using mdfe::TModalMDFe;
using mdfe::TTipoEmissaoMDFe;

EZUReMDFeDAMDFe::~EZUReMDFeDAMDFe() = default;

// Drives both the creation of the sets in the constructor and their clearing in CarregarDados. A
// name added here needs an entry in DefinicoesDAMDFe too, or the constructor's at() throws
// std::out_of_range.
const char* const kConjuntosDAMDFe[11] = {
    "Identificacao", "Emitente",   "Parametros", "Totais",     "Veiculos",    "Condutores",
    "ValePedagio",   "CIOT",       "Modal",      "Documentos", "Observacoes",
};

namespace {

// The fields of each data set (ConjuntoDados.h's list: Tn text of n characters, X text of any
// length, I whole number, F number, C money, D date-time).
const std::map<std::string, const char*>& DefinicoesDAMDFe() {
  // Built on the first call and shared by later ones. The field names must match those given to
  // Definir in the Carrega methods.
  static const std::map<std::string, const char*> d = {
      {"Identificacao",
       "Id:T44 Chave:T60 Modelo:T2 Serie:T3 Numero:T11 dhEmi:D dhIniViagem:D UFIni:T2 UFFim:T2 Modal:T20 "
       "TpAmb:T40 TpEmis:T40 MunCarrega:X Percurso:X QRCode:X"},
      {"Emitente",
       "CNPJCPF:T18 IE:T20 XNome:T60 XFant:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 XMun:T60 UF:T2 CEP:T9 "
       "Fone:T20 Email:T60 RNTRC:T8"},
      {"Parametros",
       "Mensagem0:X Protocolo_Descricao:T60 Protocolo_Valor:T120 Sistema:T150 Usuario:T60 LogoCarregado:X"},
      {"Totais", "qCTe:I qNFe:I qMDFe:I vCarga:C qCarga:F Unidade:T3"},
      {"Veiculos", "Tipo:T8 Placa:T7 UF:T2 RNTRC:T8 Renavam:T11 Tara:I Proprietario:T60"},
      {"Condutores", "CPF:T14 XNome:T60"},
      {"ValePedagio", "Fornecedor:T18 Pagador:T18 Comprovante:T20 Valor:C"},
      {"CIOT", "CIOT:T12 Responsavel:T18"},
      {"Modal", "Rotulo:T40 Valor:T200"},
      {"Documentos", "Tipo:T6 Chave:T60 Municipio:T60"},
      {"Observacoes", "infCpl:X infAdFisco:X"},
  };
  return d;
}

// Formats a value as a CNPJ or CPF when 11 or 14 characters remain after OnlyAlphaNum. Another
// length, including empty, comes back exactly as it was given, so an identifier of some other kind
// is still printed.
std::string DocumentoDAMDFe(const std::string& v) {
  std::string d = OnlyAlphaNum(v);
  return d.size() == 11 || d.size() == 14 ? FormatarCNPJouCPF(d) : v;
}

// Joins the non-empty parts. Skipping the empty ones avoids stray separators: {"", "Santos"} with
// " - " gives "Santos". When every part is empty the result is empty, which lets CarregaModal drop
// the row.
std::string JuntarDAMDFe(const std::vector<std::string>& partes, const char* entre) {
  std::string r;
  for (const auto& p : partes) {
    if (p.empty()) continue;
    if (!r.empty()) r += entre;
    r += p;
  }
  return r;
}

// The logo: a file's bytes, or the image data itself when no such file exists.
std::string LogoDAMDFe(const std::string& logo) {
  // The text may be raw image bytes that make no valid path. With an error_code the check then
  // answers false instead of throwing, and the bytes are returned as they came.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(logo, ec)) return logo;
  // Binary mode keeps Windows from translating line ends inside the image.
  std::ifstream f(logo, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A vehicle's RNTRC: its owner's when another's, else the issuer's of the road group.
std::string RNTRCDoVeiculo(const mdfe::TVeiculo& v, const TMDFe& m) {
  return !v.prop.RNTRC.empty() ? v.prop.RNTRC : m.rodo.infANTT.RNTRC;
}

}  // namespace

TZUReMDFeDAMDFe::TZUReMDFeDAMDFe() : FRelatorio(std::make_unique<TRelatorio>()) {
  for (const char* nome : kConjuntosDAMDFe) FRelatorio->Dados().Criar(nome).DefinirCampos(DefinicoesDAMDFe().at(nome));
  // An empty bar code or QR code is no symbol: its place stays blank.
  FRelatorio->OnAntesImprimir = [](const TObjetoModelo& o, std::string& texto, bool& visivel) {
    // The hook can hide an object but never shows one: other objects keep the visibility they came
    // with.
    if ((o.Tipo == TTipoObjeto::toCodigo128 || o.Tipo == TTipoObjeto::toQRCode) && Trim(texto).empty())
      visivel = false;
  };
}

TZUReMDFeDAMDFe::~TZUReMDFeDAMDFe() = default;

// Returns the report's own set, so writes through the reference go straight to what will be
// printed. An unknown name throws instead of handing back a null pointer.
TConjuntoDados& TZUReMDFeDAMDFe::Conjunto(const std::string& nome) {
  TConjuntoDados* c = FRelatorio->Dados().Localizar(nome);
  if (!c) throw ERelatorio("Conjunto de dados \"" + nome + "\" não existe");
  return *c;
}

// ---------------------------------------------------------------------------------------------
// Data.

void TZUReMDFeDAMDFe::CarregarDados(const TMDFe& AMDFe) {
  // The sets outlive a run. Without this, a second manifest would add its rows to those of the
  // first, and road rows would stay behind when the next manifest is of another mode.
  for (const char* nome : kConjuntosDAMDFe) Conjunto(nome).Limpar();
  CarregaIdentificacao(AMDFe);
  CarregaEmitente(AMDFe);
  CarregaParametros(AMDFe);
  CarregaTotais(AMDFe);
  CarregaModal(AMDFe);
  CarregaDocumentos(AMDFe);
  CarregaObservacoes(AMDFe);
}

void TZUReMDFeDAMDFe::CarregaIdentificacao(const TMDFe& m) {
  const mdfe::TIde& ide = m.ide;
  auto& c = Conjunto("Identificacao");
  c.Anexar();
  const std::string chave = m.Chave();
  c.Definir("Id", chave);
  c.Definir("Chave", FormatarChaveAcesso(chave));
  c.Definir("Modelo", std::to_string(ide.mod));
  c.Definir("Serie", std::to_string(ide.serie));
  c.Definir("Numero", FormatarNumeroDocumentoFiscal(std::to_string(ide.nMDF)));
  // Zero stands for no date here: the field is then left unset.
  if (ide.dhEmi != 0) c.Definir("dhEmi", ide.dhEmi);
  if (ide.dhIniViagem != 0) c.Definir("dhIniViagem", ide.dhIniViagem);
  c.Definir("UFIni", ide.UFIni);
  c.Definir("UFFim", ide.UFFim);
  c.Definir("Modal", AnsiUpperCase(mdfe::DescricaoModal(ide.modal)));
  c.Definir("TpAmb", ide.tpAmb == TZUReTipoAmbiente::taHomologacao ? "HOMOLOGAÇÃO" : "PRODUÇÃO");
  c.Definir("TpEmis", ide.tpEmis == TTipoEmissaoMDFe::teNormal          ? "NORMAL"
                      : ide.tpEmis == TTipoEmissaoMDFe::teContingencia ? "CONTINGÊNCIA"
                                                                       : "REGIME ESPECIAL NFF");
  std::vector<std::string> municipios, ufs;
  for (const auto& mc : ide.infMunCarrega) municipios.push_back(mc->xMunCarrega);
  for (const auto& p : ide.infPercurso) ufs.push_back(p->UFPer);
  c.Definir("MunCarrega", JuntarDAMDFe(municipios, ", "));
  c.Definir("Percurso", JuntarDAMDFe(ufs, " / "));
  // A manifest signed by the component holds its QR code; one that does not takes it from the
  // linked component's table (signed with its certificate in contingency).
  std::string qr = m.qrCodMDFe;
  // With no linked component the text stays empty, and the constructor's hook then hides the
  // symbol.
  if (Trim(qr).empty() && ZUReMDFe) qr = ZUReMDFe->GetURLQRCode(m);
  c.Definir("QRCode", qr);
}

void TZUReMDFeDAMDFe::CarregaEmitente(const TMDFe& m) {
  const mdfe::TEmit& e = m.emit;
  auto& c = Conjunto("Emitente");
  c.Anexar();
  c.Definir("CNPJCPF", DocumentoDAMDFe(e.CNPJCPF));
  c.Definir("IE", e.IE);
  c.Definir("XNome", e.xNome);
  c.Definir("XFant", e.xFant);
  c.Definir("XLgr", e.enderEmit.xLgr);
  c.Definir("Nro", e.enderEmit.nro);
  c.Definir("XCpl", e.enderEmit.xCpl);
  c.Definir("XBairro", e.enderEmit.xBairro);
  c.Definir("XMun", e.enderEmit.xMun);
  c.Definir("UF", e.enderEmit.UF);
  c.Definir("CEP", FormatarCEP(e.enderEmit.CEP));
  c.Definir("Fone", FormatarFone(e.enderEmit.fone));
  c.Definir("Email", e.enderEmit.email);
  // Read from the road group whatever the transport mode is.
  c.Definir("RNTRC", m.rodo.infANTT.RNTRC);
}

void TZUReMDFeDAMDFe::CarregaParametros(const TMDFe& m) {
  const mdfe::TIde& ide = m.ide;
  const int cStat = m.procMDFe.cStat;
  auto& c = Conjunto("Parametros");
  c.Anexar();
  // The marks across the page, one a line.
  std::vector<std::string> marcas;
  if (ide.tpAmb == TZUReTipoAmbiente::taHomologacao) marcas.push_back("SEM VALOR FISCAL\r\nAMBIENTE DE HOMOLOGAÇÃO");
  // Cancellation wins over closing, so a manifest with both flags gets the cancelled mark alone.
  // The caller's flag or the status code is enough by itself.
  if (Cancelado || cStat == 101) marcas.push_back("MDF-e CANCELADO");
  else if (Encerrado || cStat == 132) marcas.push_back("MDF-e ENCERRADO");
  // A protocol supplied by the caller counts as authorisation even when the manifest carries none.
  // This decides both the mark across the page and the protocol box below.
  const bool autorizado = !Protocolo.empty() || !m.procMDFe.nProt.empty();
  if (ide.tpEmis == TTipoEmissaoMDFe::teContingencia && !autorizado) marcas.push_back("CONTINGÊNCIA");
  else if (!autorizado) marcas.push_back("MDF-e sem Autorização de Uso da SEFAZ");
  // The marks add up. An unauthorised manifest of normal issue in the test environment gets "SEM
  // VALOR FISCAL", "AMBIENTE DE HOMOLOGAÇÃO" and "MDF-e sem Autorização de Uso da SEFAZ", on three
  // lines.
  c.Definir("Mensagem0", JuntarDAMDFe(marcas, "\r\n"));

  if (autorizado) {
    c.Definir("Protocolo_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO");
    c.Definir("Protocolo_Valor",
              !Protocolo.empty() ? Protocolo
                                 : JuntarDAMDFe({m.procMDFe.nProt, FormatarDataHora(m.procMDFe.dhRecbto)}, " - "));
  } else if (ide.tpEmis == TTipoEmissaoMDFe::teContingencia) {
    // Issued off-line: it must still be sent, within 168 hours of its issue.
    c.Definir("Protocolo_Descricao", "EMISSÃO EM CONTINGÊNCIA");
    c.Definir("Protocolo_Valor", "Obrigatória a autorização em 168 horas após esta emissão (" +
                                     FormatarDataHora(ide.dhEmi) + ")");
  } else {
    // The heading is kept but Protocolo_Valor stays unset; the mark across the page tells the
    // reader why.
    c.Definir("Protocolo_Descricao", "PROTOCOLO DE AUTORIZAÇÃO DE USO");
  }
  c.Definir("Sistema", Sistema());
  // The separator travels with the user name, so an empty user leaves no dangling dash.
  c.Definir("Usuario", Usuario().empty() ? std::string() : " - " + Usuario());
  if (!Logo().empty()) c.Definir("LogoCarregado", LogoDAMDFe(Logo()));
}

void TZUReMDFeDAMDFe::CarregaTotais(const TMDFe& m) {
  auto& c = Conjunto("Totais");
  c.Anexar();
  // The braces widen the count to 64 bits and would refuse to compile if the conversion could lose
  // digits.
  c.Definir("qCTe", std::int64_t{m.tot.qCTe});
  c.Definir("qNFe", std::int64_t{m.tot.qNFe});
  c.Definir("qMDFe", std::int64_t{m.tot.qMDFe});
  c.Definir("vCarga", m.tot.vCarga);
  c.Definir("qCarga", m.tot.qCarga.ToDouble());
  c.Definir("Unidade", m.tot.cUnid == mdfe::TUnidadeCarga::ucTON ? "TON" : "KG");
}

// Road transport fills sets of its own (vehicles, drivers, toll vouchers, CIOT). The other modes
// write label and value pairs into Modal, in the order of the calls below, and so share one table.
void TZUReMDFeDAMDFe::CarregaModal(const TMDFe& m) {
  // Adds one labelled row, or none when the value is blank, so callers can pass optional fields
  // without testing them first.
  auto par = [this](const char* rotulo, const std::string& valor) {
    if (Trim(valor).empty()) return;
    auto& c = Conjunto("Modal");
    c.Anexar();
    c.Definir("Rotulo", rotulo);
    c.Definir("Valor", valor);
  };
  switch (m.ide.modal) {
    case TModalMDFe::moRodoviario: {
      // Writes the vehicle's row and then its drivers. Drivers of all vehicles land in one set,
      // with no field linking them back to their vehicle.
      auto veiculo = [&](const mdfe::TVeiculo& v, const char* tipo) {
        auto& c = Conjunto("Veiculos");
        c.Anexar();
        c.Definir("Tipo", tipo);
        c.Definir("Placa", v.placa);
        c.Definir("UF", v.UF);
        c.Definir("RNTRC", RNTRCDoVeiculo(v, m));
        c.Definir("Renavam", v.RENAVAM);
        c.Definir("Tara", std::int64_t{v.tara});
        c.Definir("Proprietario", v.prop.xNome);
        for (const auto& d : v.condutor) {
          auto& cd = Conjunto("Condutores");
          cd.Anexar();
          cd.Definir("CPF", FormatarCNPJouCPF(d->CPF));
          cd.Definir("XNome", d->xNome);
        }
      };
      // The tractor comes first and always gets a row, even if its fields are empty; trailers
      // follow in the manifest's order.
      veiculo(m.rodo.veicTracao, "Tração");
      for (const auto& r : m.rodo.veicReboque) veiculo(*r, "Reboque");
      for (const auto& d : m.rodo.infANTT.valePed.disp) {
        auto& c = Conjunto("ValePedagio");
        c.Anexar();
        c.Definir("Fornecedor", DocumentoDAMDFe(d->CNPJForn));
        c.Definir("Pagador", DocumentoDAMDFe(d->CNPJCPFPg));
        c.Definir("Comprovante", d->nCompra);
        c.Definir("Valor", d->vValePed);
      }
      for (const auto& i : m.rodo.infANTT.infCIOT) {
        auto& c = Conjunto("CIOT");
        c.Anexar();
        c.Definir("CIOT", i->CIOT);
        c.Definir("Responsavel", DocumentoDAMDFe(i->CNPJCPF));
      }
      break;
    }
    case TModalMDFe::moAereo:
      par("NACIONALIDADE DA AERONAVE", m.aereo.nac);
      par("MATRÍCULA DA AERONAVE", m.aereo.matr);
      par("NÚMERO DO VOO", m.aereo.nVoo);
      par("AERÓDROMO DE EMBARQUE", m.aereo.cAerEmb);
      par("AERÓDROMO DE DESTINO", m.aereo.cAerDes);
      par("DATA DO VOO", FormatarData(m.aereo.dVoo));
      break;
    case TModalMDFe::moAquaviario:
      par("IRIN", m.aquav.irin);
      par("TIPO DE EMBARCAÇÃO", m.aquav.tpEmb);
      par("EMBARCAÇÃO", JuntarDAMDFe({m.aquav.cEmbar, m.aquav.xEmbar}, " - "));
      // Zero becomes an empty text so that par drops the row; to_string alone would print "0". The
      // wagon count below is treated the same way.
      par("NÚMERO DA VIAGEM", m.aquav.nViag ? std::to_string(m.aquav.nViag) : std::string());
      par("PORTO DE EMBARQUE", m.aquav.cPrtEmb);
      par("PORTO DE DESTINO", m.aquav.cPrtDest);
      par("PORTO DE TRANSBORDO", m.aquav.prtTrans);
      for (const auto& t : m.aquav.infTermCarreg) par("TERMINAL DE CARREGAMENTO", JuntarDAMDFe(std::vector<std::string>{t->cTerm, t->xTerm}, " - "));
      for (const auto& t : m.aquav.infTermDescarreg)
        par("TERMINAL DE DESCARREGAMENTO", JuntarDAMDFe(std::vector<std::string>{t->cTerm, t->xTerm}, " - "));
      for (const auto& b : m.aquav.infEmbComb) par("EMBARCAÇÃO DO COMBOIO", JuntarDAMDFe(std::vector<std::string>{b->cEmbComb, b->xBalsa}, " - "));
      break;
    case TModalMDFe::moFerroviario:
      par("PREFIXO DO TREM", m.ferrov.trem.xPref);
      par("DATA E HORA DE LIBERAÇÃO", FormatarDataHora(m.ferrov.trem.dhTrem));
      par("ORIGEM", m.ferrov.trem.xOri);
      par("DESTINO", m.ferrov.trem.xDest);
      par("QUANTIDADE DE VAGÕES", m.ferrov.trem.qVag ? std::to_string(m.ferrov.trem.qVag) : std::string());
      // Empty parts fall out: series "A", number 12 and no type give "A 12". The number is always
      // text, so every wagon gets a row.
      for (const auto& v : m.ferrov.vag)
        par("VAGÃO", JuntarDAMDFe(std::vector<std::string>{v->serie, std::to_string(v->nVag), v->tpVag}, " "));
      break;
  }
}

// Writes one row per document, grouped by unloading municipality and, within it, CT-e, then NF-e,
// then MDF-e. The municipality's name is repeated on each row; one without documents gives no row.
void TZUReMDFeDAMDFe::CarregaDocumentos(const TMDFe& m) {
  auto& c = Conjunto("Documentos");
  for (const auto& mun : m.infDoc.infMunDescarga) {
    // A generic lambda, since the lists may hold different types; an element just needs to point
    // to something with a chave.
    auto lista = [&](const auto& docs, const char* tipo) {
      for (const auto& d : docs) {
        c.Anexar();
        c.Definir("Tipo", tipo);
        c.Definir("Chave", FormatarChaveAcesso(d->chave));
        c.Definir("Municipio", mun->xMunDescarga);
      }
    };
    lista(mun->infCTe, "CT-e");
    lista(mun->infNFe, "NF-e");
    lista(mun->infMDFeTransp, "MDF-e");
  }
}

void TZUReMDFeDAMDFe::CarregaObservacoes(const TMDFe& m) {
  // With both texts blank the set stays without rows; one filled text is enough for a row.
  if (Trim(m.infAdic.infCpl).empty() && Trim(m.infAdic.infAdFisco).empty()) return;
  auto& c = Conjunto("Observacoes");
  c.Anexar();
  c.Definir("infCpl", m.infAdic.infCpl);
  c.Definir("infAdFisco", m.infAdic.infAdFisco);
}

// ---------------------------------------------------------------------------------------------
// Layout and output.

void TZUReMDFeDAMDFe::CarregarModelo() {
  // A blank path selects the built-in layout. A path that is given must exist: there is no
  // fall-back to the built-in one, so a mistyped name is reported instead of printing another
  // design.
  if (Trim(ArquivoModelo).empty()) {
    FRelatorio->CarregarDeRecurso("DAMDFe.xml");
    return;
  }
  if (!ArquivoExiste(ArquivoModelo))
    throw EZUReMDFeDAMDFe("Caminho do arquivo de impressão do DAMDFE \"" + ArquivoModelo + "\" inválido.");
  FRelatorio->CarregarDeArquivo(ArquivoModelo);
}

// The order matters: the margins are written into the loaded layout's pages, so they must follow
// CarregarModelo, and the report must run after both margins and data are in place. Returns false
// when the run yields no pages.
bool TZUReMDFeDAMDFe::Preparar(const TMDFe& AMDFe) {
  CarregarModelo();
  CarregarDados(AMDFe);
  for (auto& p : FRelatorio->Modelo().Paginas) {
    p.MargemSuperior = MargemSuperior();
    p.MargemInferior = MargemInferior();
    p.MargemEsquerda = MargemEsquerda();
    p.MargemDireita = MargemDireita();
  }
  FRelatorio->Preparar(false);
  return FRelatorio->TotalPaginas() > 0;
}

std::string TZUReMDFeDAMDFe::GerarPDF(const TMDFe& AMDFe) {
  // A copy count of zero or below is raised to 1. No pages gives an empty string here, whereas
  // GravarPDF throws.
  return Preparar(AMDFe) ? FRelatorio->GerarPDF(std::max(1, NumCopias())) : std::string();
}

// Saves the PDF and returns its path. A document name set by the caller is used as given, without
// adding an extension; otherwise the access key names the file, and a manifest without a key is
// refused before any report work.
std::string TZUReMDFeDAMDFe::GravarPDF(const TMDFe& AMDFe) {
  std::string nome = Trim(NomeDocumento());
  if (nome.empty()) {
    const std::string chave = AMDFe.Chave();
    if (chave.empty()) throw EZUReMDFeDAMDFe("MDF-e sem chave de acesso para nomear o PDF");
    nome = chave + "-mdfe.pdf";
  }
  // Done before the folder is created, so a failed preparation leaves nothing on disk.
  if (!Preparar(AMDFe)) throw EZUReMDFeDAMDFe("O DAMDFE não tem páginas");
  std::string pasta = Trim(PathPDF());
  // Either kind of slash counts as an ending: "saida" becomes "saida/", while "saida/" and
  // "saida\" stay as they are.
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  const std::string arquivo = pasta + nome;
  std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path());
  FRelatorio->GravarPDF(arquivo, std::max(1, NumCopias()));
  // Recorded after the write, so if that throws, the earlier path is kept.
  SetArquivoPDFBase(arquivo);
  return arquivo;
}

// Passes this object along with the prepared report. With no pages it returns quietly, without an
// error.
void TZUReMDFeDAMDFe::Imprimir(const TMDFe& AMDFe) {
  if (Preparar(AMDFe)) ExibirOuImprimir(*FRelatorio, *this);
}

}  // namespace tarvo::printouts
