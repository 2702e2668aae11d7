/*
 * Prints CT-e documents, their events and number invalidations by filling named data sets and
 * running them through a report template. A job loads its template, fills the data sets, adapts
 * bands and margins to that data, and has the report engine build the pages; only then are they
 * shown, returned or exported as PDF. One report object is shared by the three kinds of job, so
 * each preparation replaces what the previous one left. The CT-e in preparation is held only while
 * pages are built, while the last one prepared is kept longer because the PDF's name and folder
 * depend on it.
 */
#include "printouts/cte/ZUReCTeDACTEFR.h"

#include <filesystem>
#include <map>

#include "cte/model/CTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "printouts/base/SaidaRelatorio.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

using cte::TCTe;

EZUReCTeDACTEFR::~EZUReCTeDACTEFR() = default;

// These names drive both the creation and the clearing of the data sets. Each one needs an entry
// in DefinicoesDACTE, whose lookup throws for an unknown name, so a set added here without its
// fields makes the constructor fail.
const char* const kConjuntosDACTE[31] = {
    "Identificacao", "Emitente",       "Destinatario",   "DadosNotasFiscais", "Parametros",
    "Volumes",       "InformacoesAdicionais", "Tomador", "Expedidor",         "Recebedor",
    "Remetente",     "CalculoImposto", "ComponentesPrestacao", "Seguro",      "ModalRodoviario",
    "ModalAquaviario", "ModalAereo",   "MultiModal",     "Veiculos",          "ValePedagio",
    "Motorista",     "DocAnterior",    "AnuladoComple",  "Eventos",           "ProdutosPerigosos",
    "VeiculosNovos", "Inutilizacao",   "InfServico",     "InfTribFed",        "Percurso",
    "IBSCBS",
};

namespace {

// Fields of each data set, in order: name:type; Tn text of n characters, F float, C currency,
// I integer, D date-time, X blob (a text). A name holds no blank ("CPF/CNPJ" holds a slash).
const std::map<std::string, const char*>& DefinicoesDACTE() {
  // Built once, on the first call, and shared by every print-out object afterwards.
  static const std::map<std::string, const char*> d = {
      {"Identificacao",
       "Versao:T4 Id:T44 Chave:T60 CUF:T2 CCT:T9 CFOP:T4 NatOp:T60 forPag:T50 Mod_:T2 Serie:T3 NCT:T11 dhEmi:D "
       "TpImp:T1 TpEmis:T50 CDV:T1 TpAmb:T1 TpCT:T50 ProcEmi:T1 VerProc:T20 cMunEmi:T7 xMunEmi:T60 UFEmi:T2 "
       "modal:T2 tpServ:T50 indGlobalizado:T3 ObsGlobalizado:T256 cMunIni:T7 xMunIni:T60 UFIni:T2 cMunFim:T7 "
       "xMunFim:T60 UFFim:T2 retira:T1 xDetRetira:T160 toma:T50 refCTE:T44 URL:T1000"},
      {"Emitente",
       "CNPJ:T18 XNome:T60 XFant:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 CEP:T9 CPais:T4 "
       "XPais:T60 Fone:T15 IE:T20 IM:T15 IEST:T20 CRT:T1"},
      {"Destinatario",
       "CNPJCPF:T18 XNome:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 CEP:T9 CPais:T4 "
       "XPais:T60 Fone:T15 IE:T20 ISUF:T9"},
      {"DadosNotasFiscais", "tpDoc:T5 CNPJCPF:T18 Serie:T3 ChaveAcesso:T44 NotaFiscal:T9 TextoImpressao:T100"},
      {"Parametros",
       "ResumoCanhoto:T200 Mensagem0:T60 Versao:T5 Imagem:T256 Sistema:T150 Usuario:T60 Site:T60 Email:T60 "
       "Desconto:T60 ChaveAcesso_Descricao:T90 Contingencia_ID:T36 Contingencia_Descricao:T60 "
       "Contingencia_Valor:T60 PrintCanhoto:T1 LinhasPorPagina:I LogoCarregado:X"},
      {"InformacoesAdicionais",
       "OBS:T2000 infAdFisco:T2000 ObsCont:T1800 Fluxo_xOrig:T15 Fluxo_xDest:T15 Fluxo_xRota:T15 "
       "Entrega_tpPer:T50 Entrega_dProg:T10 Entrega_dIni:T10 Entrega_dFim:T10"},
      {"Volumes", "Produto:T100 CaracteristicaCarga:T100 ValorServico:F DescTipo:T60 UnMedida:T6 QMedida:F MCub:F QVol:F"},
      {"Tomador",
       "CNPJ:T18 IE:T20 XNome:T60 XFant:T60 Fone:T15 XLgr:T255 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 "
       "CEP:T9 CPais:T4 XPais:T60 Email:T60"},
      {"Expedidor",
       "CNPJ:T18 XNome:T60 XFant:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 CEP:T9 CPais:T4 "
       "XPais:T60 Fone:T15 IE:T20 IM:T15 IEST:T20 CRT:T1"},
      {"Recebedor",
       "CNPJ:T18 XNome:T60 XFant:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 CEP:T9 CPais:T4 "
       "XPais:T60 Fone:T15 IE:T20 IM:T15 IEST:T20 CRT:T1"},
      {"Remetente",
       "CNPJ:T18 XNome:T60 XFant:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 CEP:T9 CPais:T4 "
       "XPais:T60 Fone:T15 IE:T20 IM:T15 IEST:T20 CRT:T1"},
      {"CalculoImposto", "TXTSITTRIB:T60 VBC:F PICMS:F VICMS:F pRedBC:F VICMSST:F VCREDITO:F vIndSN:I"},
      {"IBSCBS",
       "Classificacao:T12 vBC:F IBSUF:T40 IBSMun:T40 CBS:T40 vIBS:F vTPrestLiq:T20 vTotDFe:F SimplesNacional:T120"},
      {"ComponentesPrestacao", "Nome:T60 Valor:F TotalServico:F TotalReceber:F"},
      {"Seguro", "RESPONSAVEL:T60 NOMESEGURADORA:T60 NUMEROAPOLICE:T60 NUMEROAVERBACAO:T60"},
      {"ModalRodoviario", "RNTRC:T60 DATAPREVISTA:T60 LOTACAO:T60 CIOT:T12 LACRES:T255"},
      {"Veiculos", "tpVeic:T10 placa:T7 UF:T2 RNTRC:T8 RENAVAM:T11 TAF:T12 NroRegEstadual:T25 CPF/CNPJ:T18"},
      {"ValePedagio", "CNPJPg:T18 CNPJForn:T18 nCompra:T14 vValePed:F"},
      {"Motorista", "xNome:T60 CPF:T11"},
      {"ModalAquaviario",
       "vPrest:F vAFRMM:F nBooking:T10 nCtrl:T10 xNavio:T60 nViag:I direc:T8 prtEmb:T60 prtTrans:T60 prtDest:T60 "
       "tpNav:T10 irin:T10 xBalsa:T190"},
      {"ModalAereo",
       "nMinu:I nOCA:T11 dPrevAereo:D xLAgEmi:T20 IdT:T14 CL:T1 cTar:T4 vTar:C xDime:T14 cInfManu:T30 cIMP:T3 "
       "xOrig:T15 xDest:T15 xRota:T15"},
      {"MultiModal", "COTM:T20 indNegociavel:T1"},
      {"DocAnterior", "CNPJCPF:T18 xNome:T60 UF:T2 IE:T20 Tipo:T33 Serie:T3 nDoc:T20 dEmi:T10 Chave:T44"},
      {"AnuladoComple", "Chave:T44"},
      {"Eventos",
       "DescricaoTipoEvento:T150 Modelo:T2 Serie:T3 Numero:T9 MesAno:T5 Barras:T44 ChaveAcesso:T60 cOrgao:I "
       "tpAmb:T100 dhEvento:D TipoEvento:T6 DescEvento:T100 nSeqEvento:I versaoEvento:T10 cStat:I xMotivo:T100 "
       "nProt:T20 dhRegEvento:D xJust:X xCondUso:X grupoAlterado:X campoAlterado:X valorAlterado:X "
       "nroItemAlterado:I dhEntrega:D nDoc:T20 xNome:T60 latitude:F longitude:F nProtCE:T15 xDetalhe:X"},
      {"ProdutosPerigosos", "nONU:T4 xNomeAE:T150 xClaRisco:T40 grEmb:T6 qTotProd:T20 qVolTipo:T60 pontoFulgor:T6"},
      {"VeiculosNovos", "Chassi:T17 cCor:T4 xCor:T40 cMod:T6 vUnit:F vFrete:F"},
      {"Inutilizacao",
       "ID:T44 CNPJ:T20 nProt:T20 Modelo:I Serie:I Ano:I nCTIni:I nCTFin:I xJust:T50 versao:T20 TpAmb:T32 "
       "verAplic:T20 cStat:I xMotivo:T50 cUF:T2 dhRecbto:D"},
      {"InfServico", "xDescServ:T30 qCarga:F"},
      {"InfTribFed", "vPIS:F vCOFINS:F vIR:F vINSS:F vCSLL:F"},
      {"Percurso", "UFsPer:T110"},
  };
  return d;
}

}  // namespace

TZUReCTeDACTEFR::TZUReCTeDACTEFR() : FRelatorio(std::make_unique<TRelatorio>()) {
  // The hook captures this object, which therefore must stay at the same address for as long as
  // the report lives; the base class forbids copying.
  FRelatorio->OnAntesImprimir = [this](const TObjetoModelo& o, std::string& texto, bool& visivel) {
    AntesDeImprimir(o, texto, visivel);
  };
  // The fields are defined once per object; later jobs only empty and refill the rows.
  CriarDataSets();
}

TZUReCTeDACTEFR::~TZUReCTeDACTEFR() = default;

void TZUReCTeDACTEFR::DefinirCampos(const std::string& nome) {
  FRelatorio->Dados().Definir(nome, DefinicoesDACTE().at(nome));
}

void TZUReCTeDACTEFR::CriarDataSets() {
  for (const char* nome : kConjuntosDACTE) DefinirCampos(nome);
}

TConjuntoDados& TZUReCTeDACTEFR::Conjunto(const std::string& nome) {
  TConjuntoDados* c = FRelatorio->Dados().Localizar(nome);
  // Turns a missing set into a named error, so callers can use the reference without a null test.
  if (!c) throw ERelatorio("Conjunto de dados \"" + nome + "\" não existe");
  return *c;
}

void TZUReCTeDACTEFR::LimparDataSets() {
  // The invalidation's rows are left alone here. The string_view makes the comparison go by
  // content; two char pointers would be compared by address.
  for (const char* nome : kConjuntosDACTE)
    if (std::string_view(nome) != "Inutilizacao") Conjunto(nome).Limpar();
}

// ---------------------------------------------------------------------------------------------
// Preparation.

void TZUReCTeDACTEFR::CarregarModelo(TTipoModelo tipo) {
  // An invalidation template can only be a file, while the other two kinds may also hold the
  // template text itself.
  if (tipo == TTipoModelo::tmInutilizacao) {
    if (Trim(FastFileInutilizacao).empty())
      throw EZUReCTeDACTEFR("Caminho do arquivo de impressão do INUTILIZAÇÃO não assinalado.");
    if (!ArquivoExiste(FastFileInutilizacao))
      throw EZUReCTeDACTEFR("Caminho do arquivo de impressão de INUTILIZAÇÃO \"" + FastFileInutilizacao +
                            "\" inválido.");
    FRelatorio->CarregarDeArquivo(FastFileInutilizacao);
    return;
  }
  const std::string& ajuste = tipo == TTipoModelo::tmDACTE ? FastFile : FastFileEvento;
  const char* que = tipo == TTipoModelo::tmDACTE ? "DACTE" : "EVENTO";
  if (Trim(ajuste).empty())
    throw EZUReCTeDACTEFR(std::string("Caminho do arquivo de impressão do ") + que + " não assinalado.");
  // The ending is read as stored: "x.fr3 " is template text, not a file name.
  if (ajuste.size() < 4 || UpperCase(ajuste.substr(ajuste.size() - 4)) != ".FR3") {
    // Anything not ending in ".fr3", in either letter case, is handed over as template text, so a
    // mistyped file ending reaches the template reader and not the missing-file error below.
    FRelatorio->CarregarDeTexto(ajuste);
    return;
  }
  if (!ArquivoExiste(ajuste))
    throw EZUReCTeDACTEFR(std::string("Caminho do arquivo de impressão do ") + que + " \"" + ajuste + "\" inválido.");
  FRelatorio->CarregarDeArquivo(ajuste);
}

void TZUReCTeDACTEFR::AjustarMargens() {
  // The margins set on the print-out replace the template's own on each page, so editing them in
  // the template has no effect.
  for (auto& p : FRelatorio->Modelo().Paginas) {
    p.MargemSuperior = MargemSuperior();
    p.MargemInferior = MargemInferior();
    p.MargemEsquerda = MargemEsquerda();
    p.MargemDireita = MargemDireita();
  }
}

// Must run after the data sets are filled, because it reads their rows, and before the engine
// builds the pages, because it changes the template's bands. Each band is looked up first, so a
// template may leave out the ones it does not need.
void TZUReCTeDACTEFR::AjustarBandas() {
  if (PosCanhoto == TPosRecibo::prRodape) FRelatorio->MoverTituloParaPe("Canhoto");
  if (TBandaModelo* proc = FRelatorio->Banda("ChildProcEvento")) {
    const char* filho = nullptr;
    // Picks the detail band that hangs below the event's process band. A type not listed keeps the
    // link the template came with, and so does a listed one whose band the template lacks.
    switch (FTipoEventoAtual) {
      case TZUReTipoEvento::teCCe: filho = "ChildCorrecao"; break;
      case TZUReTipoEvento::teCancelamento:
      case TZUReTipoEvento::tePrestDesacordo: filho = "ChildJustificativa"; break;
      case TZUReTipoEvento::teComprEntrega: filho = "ChildComprovanteEntrega"; break;
      case TZUReTipoEvento::teCancComprEntrega: filho = "ChildCancComp"; break;
      case TZUReTipoEvento::teVinculacaoPagamento:
      case TZUReTipoEvento::teCancVinculacaoPagamento:
      case TZUReTipoEvento::teTributacaoSimplesNacional:
      case TZUReTipoEvento::teCancTributacaoSimplesNacional: filho = "ChildDetalhe"; break;
      default: break;
    }
    if (filho && FRelatorio->Banda(filho)) proc->Filho = filho;
  }
  if (TBandaModelo* b = FRelatorio->Banda("DadosCorrecao")) b->Visivel = FTipoEventoAtual == TZUReTipoEvento::teCCe;
  // The Simples Nacional's line only for a CT-e that carries its shares.
  if (TBandaModelo* b = FRelatorio->Banda("ReformaTributariaSN")) {
    auto& ibscbs = Conjunto("IBSCBS");
    // get_if gives null for a value that is not text, so no row, no text and an empty text all
    // hide the band.
    const auto* sn = ibscbs.Linhas() > 0 ? std::get_if<std::string>(&ibscbs.Valor(0, ibscbs.IndiceCampo("SimplesNacional")))
                                         : nullptr;
    b->Visivel = sn && !sn->empty();
  }
  // The service description belongs to the CT-e OS only.
  if (TBandaModelo* b = FRelatorio->Banda("InfServico"); b && FCTe) b->Visivel = FCTe->ide.modelo == 67;
  auto& rodo = Conjunto("ModalRodoviario");
  int lotacao = rodo.IndiceCampo("LOTACAO");
  if (TBandaModelo* b = FRelatorio->Banda("ChildRodoviarioLotacao"); b && rodo.Linhas() > 0) {
    // With several rows only the last one counts.
    auto* v = std::get_if<std::string>(&rodo.Valor(rodo.Linhas() - 1, lotacao));
    if (v && *v == "Não") b->Visivel = false;
  }
}

void TZUReCTeDACTEFR::AntesDeImprimir(const TObjetoModelo& o, std::string& texto, bool& visivel) const {
  // An empty bar code or QR code is no symbol: the place stays blank.
  if ((o.Tipo == TTipoObjeto::toCodigo128 || o.Tipo == TTipoObjeto::toQRCode) && Trim(texto).empty()) visivel = false;
  // This comes after the general test on purpose: the CT-e's own QR text decides visibility here,
  // so an object left empty in the template still shows when the CT-e carries a code. It depends
  // on FCTe still being set while the pages are built.
  if (FCTe && o.Tipo == TTipoObjeto::toQRCode && SameText(o.Nome, "ImgQrCode")) {
    const std::string& q = FCTe->infCTeSupl.qrCodCTe;
    visivel = !Trim(q).empty();
    if (visivel) texto = q;
  }
}

// Prepares one CT-e. The pointers are set first because the band rules and the print hook read
// FCTe; the data is loaded before the bands are adjusted to it. With acrescentar the pages join
// those already prepared, so the result tells whether the report has pages in total.
bool TZUReCTeDACTEFR::Preparar(const TCTe& ACTe, bool acrescentar) {
  FCTe = &ACTe;
  FUltimoCTe = &ACTe;
  CarregaDadosCTe(ACTe);
  AjustarBandas();
  AjustarMargens();
  FRelatorio->Preparar(acrescentar);
  return FRelatorio->TotalPaginas() > 0;
}

bool TZUReCTeDACTEFR::PrepareReport(const TCTe* ACTE) {
  CarregarModelo(TTipoModelo::tmDACTE);
  // The event type belongs to the event print job that loaded it.
  FTipoEventoAtual = TZUReTipoEvento::teNaoMapeado;
  FUltimoCTe = nullptr;
  bool r = false;
  try {
    // A given CT-e is printed alone and needs no linked component; only the list form insists on
    // one.
    if (ACTE) {
      r = Preparar(*ACTE, false);
    } else {
      if (!ZUReCTE()) throw EZUReCTeDACTEFR("Propriedade ZUReCTe não assinalada.");
      const std::vector<const TCTe*> documentos = DocumentosAImprimir();
      // For three documents the first starts a new report and the next two append to it. Null
      // entries are skipped, and an empty list returns false, so the callers output nothing.
      for (std::size_t i = 0; i < documentos.size(); ++i)
        if (documentos[i]) r = Preparar(*documentos[i], i > 0);
    }
  } catch (...) {
    // Clears the pointer on failure too, so the hook and the band rules cannot later see a CT-e
    // that may be gone.
    FCTe = nullptr;
    throw;
  }
  FCTe = nullptr;
  return r;
}

bool TZUReCTeDACTEFR::PrepareReportEvento() {
  CarregarModelo(TTipoModelo::tmEvento);
  if (!ZUReCTE()) throw EZUReCTeDACTEFR("Propriedade ZUReCTe não assinalada.");
  // Also guarantees the first event that Exportar takes the file name from.
  if (!EventoCTe || EventoCTe->Count() == 0) throw EZUReCTeDACTEFR("Evento não foi assinalado.");
  FUltimoCTe = nullptr;
  try {
    const std::vector<const TCTe*> documentos = DocumentosAImprimir();
    // Only the first CT-e accompanies the events. Having none is accepted: its data sets are then
    // not loaded here and the rules that need a CT-e are passed over.
    FCTe = !documentos.empty() ? documentos.front() : nullptr;
    if (FCTe) CarregaDadosCTe(*FCTe);
    // Has to precede AjustarBandas, whose choices depend on the loaded data and on the event type.
    CarregaDadosEventos();
    AjustarBandas();
    AjustarMargens();
    FRelatorio->Preparar(false);
  } catch (...) {
    FCTe = nullptr;
    throw;
  }
  FCTe = nullptr;
  return FRelatorio->TotalPaginas() > 0;
}

bool TZUReCTeDACTEFR::PrepareReportInutilizacao() {
  CarregarModelo(TTipoModelo::tmInutilizacao);
  if (!ZUReCTE()) throw EZUReCTeDACTEFR("Propriedade ZUReCTe não assinalada.");
  if (!InutCTe) throw EZUReCTeDACTEFR("INUTILIZAÇÃO não foi assinalada.");
  FUltimoCTe = nullptr;
  // With no CT-e set, the hook applies only its rule for empty symbols.
  FCTe = nullptr;
  CarregaDadosInutilizacao();
  AjustarMargens();
  FRelatorio->Preparar(false);
  return FRelatorio->TotalPaginas() > 0;
}

// Gives null for an unset template or a report without pages, where PrepareReport would throw for
// the first; its other errors still reach the caller. The report stays owned by this object, and
// the next preparation overwrites it.
TRelatorio* TZUReCTeDACTEFR::PreparedReport() {
  return !Trim(FastFile).empty() && PrepareReport() ? FRelatorio.get() : nullptr;
}
TRelatorio* TZUReCTeDACTEFR::PreparedReportEvento() {
  return !Trim(FastFileEvento).empty() && PrepareReportEvento() ? FRelatorio.get() : nullptr;
}
TRelatorio* TZUReCTeDACTEFR::PreparedReportInutilizacao() {
  return !Trim(FastFileInutilizacao).empty() && PrepareReportInutilizacao() ? FRelatorio.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Output.

void TZUReCTeDACTEFR::Exibir() { ExibirOuImprimir(*FRelatorio, *this); }

void TZUReCTeDACTEFR::ImprimirDACTe(const TCTe* ACTE) {
  bool ok = PrepareReport(ACTE);
  // Showing the pages needs only the prepared report, so the CT-e is let go before the output
  // starts.
  FUltimoCTe = nullptr;
  if (ok) Exibir();
}

// The argument is ignored: events come from EventoCTe and the CT-e from DocumentosAImprimir.
void TZUReCTeDACTEFR::ImprimirEVENTO(const TCTe*) {
  if (PrepareReportEvento()) Exibir();
}

void TZUReCTeDACTEFR::ImprimirINUTILIZACAO(const TCTe*) {
  if (PrepareReportInutilizacao()) Exibir();
}

// Writes the prepared pages either into the caller's string or to a file. It relies on a
// successful preparation of the same kind, which has already checked that the event or
// invalidation it names the file after exists.
void TZUReCTeDACTEFR::Exportar(TTipoModelo tipo, std::string* AStream) {
  // The string form needs no name or folder, and leaves ArquivoPDF as it was.
  if (AStream) {
    *AStream = FRelatorio->GerarPDF();
    return;
  }
  std::string nome = Trim(NomeDocumento());
  // A name set by the caller wins. Otherwise it comes from the document's digits: an Id of
  // "CTe123" gives "123-cte.pdf". For several CT-e in one report, the last one prepared supplies
  // it.
  if (nome.empty()) {
    if (tipo == TTipoModelo::tmDACTE) {
      nome = OnlyNumbers(FUltimoCTe ? FUltimoCTe->infCTe.Id : std::string()) + "-cte.pdf";
    } else if (tipo == TTipoModelo::tmEvento) {
      nome = OnlyNumbers(EventoCTe->Items(0)->InfEvento.Id) + "-procEventoCTe.pdf";
    } else {
      nome = OnlyNumbers(InutCTe->Id) + "-procInutCTe.pdf";
    }
    // A name of no digits is no document's: better a clear error than a file called "-cte.pdf".
    if (nome.front() == '-') throw EZUReCTeDACTEFR("Documento sem identificação para nomear o PDF: " + nome);
  }
  // The folder follows the CT-e being printed.
  FCTeImpresso = FUltimoCTe;
  std::string pasta;
  try {
    // PathPDF may call PastaPDFDocumento, which reads FCTeImpresso; that is why the pointer is set
    // just before this call and cleared right after it, on failure as well. For events and
    // invalidations it is null, and the first loaded CT-e decides the sub-folders.
    pasta = Trim(PathPDF());
  } catch (...) {
    FCTeImpresso = nullptr;
    throw;
  }
  FCTeImpresso = nullptr;
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  std::string arquivo = pasta + nome;
  // Creates the missing levels of the folder; levels that already exist are no error.
  std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path());
  FRelatorio->GravarPDF(arquivo);
  // Recorded only once the file is written, so an exception before this point keeps the previous
  // name.
  SetArquivoPDF(arquivo);
}

void TZUReCTeDACTEFR::ImprimirDACTePDF(const TCTe* ACTE) {
  bool ok = PrepareReport(ACTE);
  try {
    // Unlike the string form, this one must keep FUltimoCTe until the export is over, since both
    // file name and folder are taken from it.
    if (ok) Exportar(TTipoModelo::tmDACTE, nullptr);
  } catch (...) {
    FUltimoCTe = nullptr;
    throw;
  }
  FUltimoCTe = nullptr;
}

void TZUReCTeDACTEFR::ImprimirDACTePDF(std::string& AStream, const TCTe* ACTE) {
  bool ok = PrepareReport(ACTE);
  FUltimoCTe = nullptr;
  // Emptied after the preparation: a report without pages leaves an empty string, while an
  // exception during preparation leaves the caller's content untouched.
  AStream.clear();
  if (ok) Exportar(TTipoModelo::tmDACTE, &AStream);
}

void TZUReCTeDACTEFR::ImprimirEVENTOPDF(const TCTe*) {
  if (PrepareReportEvento()) Exportar(TTipoModelo::tmEvento, nullptr);
}

void TZUReCTeDACTEFR::ImprimirEVENTOPDF(std::string& AStream, const TCTe*) {
  bool ok = PrepareReportEvento();
  // Cleared even when there is nothing to print, so the caller never takes old bytes for this
  // event's PDF.
  AStream.clear();
  if (ok) Exportar(TTipoModelo::tmEvento, &AStream);
}

void TZUReCTeDACTEFR::ImprimirINUTILIZACAOPDF(const TCTe*) {
  // The preparation has set FUltimoCTe to null, so the name is built from the invalidation's Id
  // alone.
  if (PrepareReportInutilizacao()) Exportar(TTipoModelo::tmInutilizacao, nullptr);
}

}  // namespace tarvo::printouts
