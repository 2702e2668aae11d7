/*
 * Prints service notes: it loads a report template, copies one note at a time into named data sets
 * and has the report engine lay out pages that are shown, printed or written as PDF. The printing
 * calls refresh Provedor first; Preparar then loads the template, and PrepararNota fills the data
 * sets, adjusts the margins and lays out the note, in that order. During layout AntesDeImprimir is
 * called back to hide objects or replace their text, reading the same data sets. FRelatorio holds
 * template, data and pages for every run, and FIndexImpressaoIndividual chooses between one note
 * of the list and all of them.
 */
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"

#include <filesystem>

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "printouts/base/SaidaRelatorio.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

using nfse::TNFSe;

EZUReNFSeXDANFSeFR::~EZUReNFSeXDANFSeFR() = default;

// CriarDataSets and CarregarModelo both walk this list, so a new name also needs its entry in
// Definicao and a new array size here and in the header. The header's extern declaration is what
// gives this const array external linkage.
const char* const kConjuntosDANFSe[15] = {
    "Identificacao", "Prestador",    "Tomador",          "Intermediario",     "Transportadora",
    "Servicos",      "Parametros",   "ItensServico",     "CondicaoPagamento", "CondicaoPagamentoParcelas",
    "NFSeNacional",  "Destinatario", "SemDestinatario",  "IntermediarioNacional", "SemIntermediario",
};

std::string ModeloDANFSe(nfse::TnfseProvedor AProvedor) {
  return AProvedor == nfse::TnfseProvedor::proPadraoNacional ? "DANFSeNacional.xml" : "DANFSe.xml";
}

namespace {

// The fields of each data set, in order (see ConjuntoDados.h for the letters).
const char* Definicao(std::string_view nome) {
  // Static storage keeps the table alive for the whole program, so the returned pointer never
  // dangles.
  static const struct {
    const char* Nome;
    const char* Campos;
  } kDefinicoes[] = {
      {"Identificacao",
       "id:T10 Numero:T16 Serie:T5 Tipo:T1 Competencia:T20 NumeroNFSe:T16 NFSeSubstituida:T16 DataEmissao:T19 "
       "CodigoVerificacao:T50 LinkNFSe:T500"},
      {"Prestador",
       "Cnpj:T18 InscricaoMunicipal:T15 InscricaoEstadual:T20 RazaoSocial:T60 NomeFantasia:T60 Endereco:T60 "
       "Numero:T60 Complemento:T60 Bairro:T60 CodigoMunicipio:T7 UF:T2 CEP:T9 xMunicipio:T60 CodigoPais:T4 "
       "Telefone:T15 Email:T60"},
      {"Tomador",
       "CpfCnpj:T18 InscricaoMunicipal:T15 InscricaoEstadual:T20 RazaoSocial:T60 NomeFantasia:T60 Endereco:T60 "
       "Numero:T60 Complemento:T60 Bairro:T60 CodigoMunicipio:T7 UF:T2 CEP:T9 xMunicipio:T60 CodigoPais:T4 "
       "Telefone:T15 Email:T60"},
      {"Intermediario", "RazaoSocial:T150"},
      {"Transportadora",
       "Cnpj:T18 InscicaoEstadual:T15 RazaoSocial:T60 Placa:T7 Endereco:T60 CodigoMunicipio:I NomeMunicipio:T60 "
       "Sigla:T2 BacenPais:I NomePais:T60 TipoFrete:I"},
      {"Servicos",
       "ItemListaServico:T6 CodigoCnae:T15 CodigoNbs:T9 CodigoTributacaoMunicipio:T20 Discriminacao:T4000 "
       "ExigibilidadeISS:T60 CodigoMunicipio:T60 MunicipioIncidencia:T60 CodigoPais:T4 NumeroProcesso:T10 "
       "xItemListaServico:T300 ResponsavelRetencao:T1 Descricao:T80 ValorServicos:C ValorDeducoes:C ValorPis:C "
       "ValorCofins:C ValorInss:C ValorIr:C ValorCsll:C IssRetido:T1 ValorIss:C OutrasRetencoes:C BaseCalculo:C "
       "Aliquota:C ValorLiquidoNfse:C ValorIssRetido:C DescontoCondicionado:C DescontoIncondicionado:C "
       "TotalServicos:C TotalNota:C Tributacao:T1 OutrosDescontos:C DescricaoTotalRetDemo:T19 "
       "DescriçãoTributosFederais:T35 ValorTotalNotaFiscal:C ValorCargaTributaria:C PercentualCargaTributaria:C "
       "FonteCargaTributaria:T10"},
      {"ItensServico",
       "DiscriminacaoServico:T4000 Quantidade:T10 ValorUnitario:T30 ValorTotal:T30 Tributavel:T1 Unidade:T3 "
       "Aliquota:T30 AliquotaISSST:T30 ValorISSST:T30 DescontoIncondicionado:T30"},
      {"CondicaoPagamento", "Condicao:T30 Parcela:T10"},
      {"CondicaoPagamentoParcelas", "Condicao:T30 Parcela:T10 DataVencimento:T19 Valor:C"},
      // The national DANFSe v2.0 (one row); the recipient and the intermediary have a row only
      // when the note names them, their sentences only when it does not.
      {"NFSeNacional",
       "Chave:T50 QRCode:T200 LocalEmissao:T80 AmbienteGerador:T40 TipoAmbiente:T20 Situacao:T40 Finalidade:T40 "
       "NumeroNFSe:T15 Competencia:T10 DataHoraNFSe:T19 NumeroDPS:T15 SerieDPS:T5 DataHoraDPS:T19 "
       "SimplesNacional:T60 RegimeApuracaoSN:T100 RegimeApuracaoIBSCBSSN:T100 RegimeEspecial:T60 "
       "CodigoTribNacional:T300 CodigoTribMunicipal:T300 CodigoNBS:T300 LocalPrestacao:T80 PaisPrestacao:T40 "
       "DescricaoServico:T2000 TributacaoISSQN:T60 MunicipioIncidencia:T80 RetencaoISSQN:T60 "
       "ValorServico:T20 DescontoIncondicionado:T20 DescontoCondicionado:T20 Deducoes:T20 BaseISSQN:T20 "
       "AliquotaISSQN:T10 ValorISSQN:T20 IRRF:T20 CP:T20 CSLL:T20 PIS:T20 COFINS:T20 RetencaoPisCofins:T40 "
       "TotalRetencoes:T20 ValorLiquido:T20 ValorLiquidoIbsCbs:T20 CST:T3 cClassTrib:T6 cIndOp:T6 "
       "LocalidadeIncidencia:T80 ReducaoBC:T20 BaseIbsCbs:T20 AliquotaIBSUF:T10 AliquotaIBSMun:T10 AliquotaCBS:T10 "
       "ReducaoIBSUF:T10 ReducaoIBSMun:T10 ReducaoCBS:T10 EfetivaIBSUF:T10 EfetivaIBSMun:T10 EfetivaCBS:T10 "
       "ValorIBSUF:T20 ValorIBSMun:T20 ValorCBS:T20 TotalApurado:T20 IBSSN:T40 CBSSN:T40 VersaoCalculadora:T20 "
       "TributosAproximados:T200 Marca:T40 SemValidade:T40"},
      {"Destinatario", "CpfCnpj:T20 Nome:T300 Endereco:T300 Municipio:T80 CEP:T10 Telefone:T20 Email:T80"},
      {"SemDestinatario", "Texto:T80"},
      {"IntermediarioNacional", "CpfCnpj:T20 Nome:T300 Municipio:T80 Telefone:T20 Email:T80"},
      {"SemIntermediario", "Texto:T80"},
      {"Parametros",
       "ExigibilidadeISS:T60 CodigoMunicipio:T60 MunicipioIncidencia:T60 MunicipioPrestacao:T60 "
       "OutrasInformacoes:T4000 InformacoesComplementares:T1000 CodigoObra:T60 Art:T60 Imagem:T256 "
       "LogoExpandido:T1 LogoCarregado:G imgPrefeitura:T256 LogoPrefExpandido:T1 LogoPrefCarregado:G "
       "Nome_Prefeitura:T256 Mensagem0:T60 Sistema:T150 Usuario:T50 Site:T50 NaturezaOperacao:T50 "
       "RegimeEspecialTributacao:T80 OptanteSimplesNacional:T30 IncentivadorCultural:T10 TipoRecolhimento:T15 "
       "id_sis_legado:I ValorCredito:C"},
  };
  // The comparison is by content, since nome is a string_view, and it is case-sensitive. A name
  // without an entry falls through to an empty definition instead of an error.
  for (const auto& d : kDefinicoes)
    if (d.Nome == nome) return d.Campos;
  return "";
}

// Objects of the templates that only the stub shows.
const char* const kObjetosCanhoto[] = {"Memo23", "Memo75", "Memo77", "Memo68", "Memo73"};

}  // namespace

TZUReNFSeXDANFSeFR::TZUReNFSeXDANFSeFR() : FRelatorio(std::make_unique<TRelatorio>()) {
  // The callback captures this. That holds because FRelatorio is owned by this object, and the
  // unique_ptr member together with the declared destructor leaves the class neither copyable nor
  // movable.
  FRelatorio->OnAntesImprimir = [this](const TObjetoModelo& o, std::string& texto, bool& visivel) {
    AntesDeImprimir(o, texto, visivel);
  };
  CriarDataSets();
}

TZUReNFSeXDANFSeFR::~TZUReNFSeXDANFSeFR() = default;

void TZUReNFSeXDANFSeFR::CriarDataSets() {
  for (const char* nome : kConjuntosDANFSe) FRelatorio->Dados().Criar(nome).DefinirCampos(Definicao(nome));
}

// Gives a reference and throws on an unknown name, so the loaders can chain calls on the result
// without a null test. Localizar is used directly where a missing set is to be tolerated, as in
// AntesDeImprimir.
TConjuntoDados& TZUReNFSeXDANFSeFR::Conjunto(const std::string& nome) {
  TConjuntoDados* c = FRelatorio->Dados().Localizar(nome);
  if (!c) throw ERelatorio("Conjunto de dados \"" + nome + "\" não existe");
  return *c;
}

// Turns an unassigned component into a readable error before the null pointer would be
// dereferenced.
nfse::TZUReNFSeX& TZUReNFSeXDANFSeFR::Componente() const {
  if (!ZUReNFSe()) throw EZUReNFSeXDANFSeFR("Propriedade ZUReNFSe não assinalada.");
  return *ZUReNFSe();
}

nfse::TZUReNFSeXProvider& TZUReNFSeXDANFSeFR::ProvedorDaCidade() const {
  nfse::TZUReNFSeXProvider* p = Componente().Provider();
  // The descriptions on the page are the city's provider's: none means no city was selected.
  if (!p) throw EZUReNFSeXDANFSeFR("Nenhum provedor selecionado");
  return *p;
}

// Provedor is a copy of the configured value, read later by CarregarModelo, AntesDeImprimir and
// the loaders. It has to be refreshed before Preparar, or a provider changed in the configuration
// would still print by the old one's rules.
void TZUReNFSeXDANFSeFR::AtualizarProvedor() { Provedor = Componente().Configuracoes().Geral().Provedor(); }

// ---------------------------------------------------------------------------------------------
// Preparation.

void TZUReNFSeXDANFSeFR::CarregarModelo() {
  // Called only for its exception: a data set missing from the report stops the run before any
  // template is loaded.
  for (const char* nome : kConjuntosDANFSe) Conjunto(nome);
  const std::string modelo = Trim(FastFile);
  if (modelo.empty()) throw EZUReNFSeXDANFSeFR("Caminho do arquivo de impressão do DANFSe não assinalado.");
  // The size test guards the subtraction, which would wrap around for a text shorter than four
  // characters. For example "nota.fr3" ends in ".FR3" once upper-cased and is opened as a file,
  // while a text with any other ending is taken as the template itself.
  if (modelo.size() >= 4 && UpperCase(modelo.substr(modelo.size() - 4)) == ".FR3") {
    if (!ArquivoExiste(modelo))
      throw EZUReNFSeXDANFSeFR("Caminho do arquivo de impressão do DANFSe \"" + FastFile + "\" inválido.");
    FRelatorio->CarregarDeArquivo(modelo);
  } else {
    FRelatorio->CarregarDeTexto(FastFile);
  }
  // Without the stub its band takes no room either; a provider that draws its own keeps it.
  if (TBandaModelo* canhoto = FRelatorio->Banda("Canhoto"); canhoto && Provedor != nfse::TnfseProvedor::proEL)
    canhoto->Visivel = ImprimeCanhoto;
  // The original text is saved because CarregaIdentificacao overwrites this object note by note.
  // Without the copy, a numbered note that follows an RPS in the same report would keep the RPS
  // label.
  const TObjetoModelo* memo12 = FRelatorio->Objeto("Memo12");
  FTemMemo12 = memo12 != nullptr;
  FTextoMemo12 = memo12 ? memo12->Texto : std::string();
}

// The base's defaults leave the template's own margins.
void TZUReNFSeXDANFSeFR::AjustarMargens() {
  // Zero, negative values and the compared defaults keep the template's margin; a top margin of 10
  // replaces it on every page, one of 8 does not. The values are assigned, not added, so repeating
  // this for each note changes nothing further.
  for (auto& p : FRelatorio->Modelo().Paginas) {
    if (MargemSuperior() > 0 && MargemSuperior() != 8) p.MargemSuperior = MargemSuperior();
    if (MargemInferior() > 0 && MargemInferior() != 8) p.MargemInferior = MargemInferior();
    if (MargemEsquerda() > 0 && MargemEsquerda() != 6) p.MargemEsquerda = MargemEsquerda();
    if (MargemDireita() > 0 && MargemDireita() != 5.1) p.MargemDireita = MargemDireita();
  }
}

void TZUReNFSeXDANFSeFR::AntesDeImprimir(const TObjetoModelo& o, std::string& texto, bool& visivel) const {
  // For proEL the stub's objects keep the visibility they arrive with, matching the band that
  // CarregarModelo leaves alone.
  if (Provedor != nfse::TnfseProvedor::proEL)
    for (const char* nome : kObjetosCanhoto)
      if (SameText(o.Nome, nome)) visivel = ImprimeCanhoto;
  // This object disappears only when the template has a page named "Page2" and the note has item
  // rows. With "Page2" and three items it is hidden; with no items, or without that page, it is
  // shown.
  if (SameText(o.Nome, "Memo13")) {
    bool temPagina2 = false;
    for (const auto& p : FRelatorio->Modelo().Paginas) temPagina2 = temPagina2 || SameText(p.Nome, "Page2");
    const auto* itens = FRelatorio->Dados().Localizar("ItensServico");
    visivel = !(temPagina2 && itens && itens->Linhas() > 0);
  }
  if (SameText(o.Nome, "imgQrCode")) {
    // Row 0 is read only after checking that it exists, and get_if yields null when the field
    // holds something other than a string, so the link then stays empty.
    const auto* id = FRelatorio->Dados().Localizar("Identificacao");
    std::string link;
    if (id && id->Linhas() > 0)
      if (auto* v = std::get_if<std::string>(&id->Valor(0, id->IndiceCampo("LinkNFSe")))) link = *v;
    // The national note's QR code is the public query of its key, whatever link it carries.
    const auto* nac = FRelatorio->Dados().Localizar("NFSeNacional");
    if (Provedor == nfse::TnfseProvedor::proPadraoNacional && nac && nac->Linhas() > 0)
      if (auto* v = std::get_if<std::string>(&nac->Valor(0, nac->IndiceCampo("QRCode"))); v && !v->empty()) link = *v;
    // A blank link hides the code altogether; otherwise the link becomes the text of the object.
    visivel = !Trim(link).empty();
    if (visivel) texto = link;
  }
}

bool TZUReNFSeXDANFSeFR::PrepararNota(const TNFSe& ANFSe, bool acrescentar) {
  // The data must be loaded before the layout, which reads the data sets, the text of "Memo12" and
  // the margins. With acrescentar the new pages join those of the notes before.
  CarregaDados(ANFSe);
  AjustarMargens();
  FRelatorio->Preparar(acrescentar);
  return FRelatorio->TotalPaginas() > 0;
}

bool TZUReNFSeXDANFSeFR::Preparar(const TNFSe* ANFSe) {
  // The template comes first because the margins and "Memo12" are changed on the loaded template
  // for each note.
  CarregarModelo();
  if (ANFSe) return PrepararNota(*ANFSe, false);
  // Called only for its exception, so a missing component is reported even when the list has no
  // notes.
  Componente();
  const auto notas = DocumentosAImprimir();
  if (FIndexImpressaoIndividual > 0) {
    // The position counts from 1: position 3 reads index 2. A position past the end, or a null
    // entry, prepares nothing and returns false.
    auto i = static_cast<std::size_t>(FIndexImpressaoIndividual - 1);
    return i < notas.size() && notas[i] && PrepararNota(*notas[i], false);
  }
  // The first note that is not null starts the report and later ones are appended, so for null, A,
  // B the flag is false for A and true for B. An empty list returns false.
  bool r = false, primeira = true;
  for (const TNFSe* n : notas) {
    if (!n) continue;
    r = PrepararNota(*n, !primeira);
    primeira = false;
  }
  return r;
}

TRelatorio* TZUReNFSeXDANFSeFR::PreparedReport() {
  // A blank template gives null here instead of the exception CarregarModelo would throw. The
  // pointer still belongs to this object and must not be deleted by the caller.
  return !Trim(FastFile).empty() && Preparar(nullptr) ? FRelatorio.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Output.

void TZUReNFSeXDANFSeFR::ImprimirDANFSe(const TNFSe* ANFSe) {
  AtualizarProvedor();
  // Any value below 1 selects the whole list; this also undoes the position left by an earlier PDF
  // export.
  FIndexImpressaoIndividual = -1;
  if (Preparar(ANFSe)) ExibirOuImprimir(*FRelatorio, *this);
}

void TZUReNFSeXDANFSeFR::ImprimirDANFSePDF(std::string& AStream, const TNFSe* ANFSe) {
  AtualizarProvedor();
  // Cleared before preparing, so a run that prepares nothing leaves no old bytes behind.
  AStream.clear();
  if (Preparar(ANFSe)) AStream = FRelatorio->GerarPDF();
}

void TZUReNFSeXDANFSeFR::ExportarArquivo(const TNFSe& ANFSe, bool nomeDoDocumento) {
  std::string nome = nomeDoDocumento ? Trim(NomeDocumento()) : std::string();
  if (nome.empty()) {
    // The key is needed only when no document name applies: key "12A" gives "12A-nfse.pdf", while
    // "12/A" or an empty key throws.
    std::string chave = GetNumID(ANFSe);
    // The key becomes a file name: only letters and digits of it, and never none at all.
    if (OnlyAlphaNum(chave) != chave || chave.empty())
      throw EZUReNFSeXDANFSeFR("Nota sem identificação válida para nomear o PDF: \"" + chave + "\"");
    nome = chave + "-nfse.pdf";
  }
  // The folder follows the note being printed.
  FNFSeImpressa = &ANFSe;
  std::string pasta;
  try {
    pasta = Trim(PathPDF());
  } catch (...) {
    // The pointer is cleared on both ways out, since it refers to the caller's note and must not
    // outlive this call.
    FNFSeImpressa = nullptr;
    throw;
  }
  FNFSeImpressa = nullptr;
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  const std::string arquivo = pasta + nome;
  // Creates missing parent folders as well; folders that already exist are no error.
  std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path());
  FRelatorio->GravarPDF(arquivo);
  // Recorded after the write, so an exception while writing leaves the previous path in place.
  SetArquivoPDF(arquivo);
}

void TZUReNFSeXDANFSeFR::ImprimirDANFSePDF(const TNFSe* ANFSe) {
  AtualizarProvedor();
  if (ANFSe) {
    // A note given is written even when the list holds none: it is the note asked for.
    FIndexImpressaoIndividual = 1;
    if (Preparar(ANFSe)) ExportarArquivo(*ANFSe, true);
    return;
  }
  const auto notas = DocumentosAImprimir();
  // One PDF per note: a given document name names the file only when one note is printed.
  const bool umaNota = notas.size() == 1;
  for (std::size_t i = 0; i < notas.size(); ++i) {
    // Preparar rebuilds the report for this position alone, so each file holds one note. Three
    // notes use positions 1, 2 and 3 and are named by their keys. Preparar fetches the list again,
    // so the list must not change during the loop.
    FIndexImpressaoIndividual = static_cast<int>(i) + 1;
    if (notas[i] && Preparar(nullptr)) ExportarArquivo(*notas[i], umaNota);
  }
}

}  // namespace tarvo::printouts
