/*
 * Holds NFS-e notes in memory and moves them between XML text, files, print and e-mail. A note
 * pairs a data model with its XML texts: the selected provider fills the model from XML in LerXML
 * and writes the RPS XML from it in GerarXML, while saving, printing and mailing go through the
 * owning component. The list owns its notes and loads them one at a time through LoadFromString,
 * which a batch load calls for each piece it cuts out. Searches sort the list in place and then
 * bisect it, and FOrdem remembers the current order so that a repeated search does not sort again.
 * A provider must be selected before XML is read or generated, and a DANFSE component associated
 * before printing.
 */
#include "nfse/framework/NotasFiscais.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/LimiteEntrada.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/EmailDocumento.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXDANFSeClass.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace fs = std::filesystem;

namespace {

// The cast gives null for a null owner as well as for one of another type, so both end in the
// exception. The constructors call this while initializing their members, so no note or list
// exists without its component.
TZUReNFSeX* ComponenteNFSe(TZUReDFe* AOwner) {
  auto* c = dynamic_cast<TZUReNFSeX*>(AOwner);
  if (!c) throw EZUReNFSeException("AOwner deve ser do tipo TZUReNFSeX");
  return c;
}

TZUReNFSeXProvider& ProvedorSelecionado(const TZUReNFSeX& c) {
  if (!c.Provider()) throw EZUReNFSeException(SemProvedorSelecionado(c.Configuracoes().Geral()));
  return *c.Provider();
}

TZUReNFSeXDANFSeClass& DANFSeObrigatorio(const TZUReNFSeX& c) {
  if (!c.DANFSE()) throw EZUReNFSeException("Componente DANFSE não associado.");
  return *c.DANFSE();
}

std::string LerBytes(std::istream& s) { return std::string(std::istreambuf_iterator<char>(s), {}); }

std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw EZUReNFSeException("Arquivo não encontrado ou sem permissão de leitura: " + caminho);
  std::string bytes = LerBytes(f);
  // The size is checked before the bytes are converted to text, so a refused file is not
  // converted.
  VerificarTamanhoTextoExterno(bytes.size(), caminho);
  return TextoDeArquivo(bytes);
}

// A decimal integer and nothing else (sign allowed, blanks around it not).
template <class I>
std::optional<I> Inteiro(const std::string& s) {
  // The branch is chosen at compile time by the width of I: 8 bytes use the 64-bit parser,
  // otherwise the int one. Text that is not a number gives an empty optional, which callers can
  // tell apart from a real 0.
  if constexpr (sizeof(I) == 8) {
    return TryStrToInt64(s);
  } else {
    return TryStrToInt(s);
  }
}

// The text left-padded with "0" to the width, or cut to its first characters.
std::string Ajustar(const std::string& s, std::size_t largura) {
  return s.size() >= largura ? s.substr(0, largura) : std::string(largura - s.size(), '0') + s;
}

// The parts have fixed widths (14 + 5 + 15 = 34 characters), so comparing two keys as text
// compares the CNPJ/CPF first, then the series, then the number. Series "1" and RPS "27" become
// "00001" and "000000000000027", which also makes 27 sort before 103.
std::string ChaveCnpjCpfSerieRps(const std::string& cnpj, const std::string& serie, const std::string& rps) {
  return Ajustar(cnpj, 14) + Ajustar(serie, 5) + Ajustar(rps, 15);
}

// The answers' element names that open and close one NFS-e, tried in this order.
struct TMarcaNFSe {
  std::string_view Abertura;
  std::string_view Fechamento;
};
// The order is a priority: "<CompNfse>" stands before "<Nfse>", so where one wraps the other the
// outer element is taken. "<nfdok " ends in a blank because it matches a tag followed by
// attributes. The array size must equal the number of rows, since a left-over empty marker would
// be found at position 0 of any text.
constexpr std::array<TMarcaNFSe, 15> kMarcasNFSe = {{
    {"<CompNfse>", "</CompNfse>"},
    {"<ComplNfse>", "</ComplNfse>"},
    {"<NFS-e>", "</NFS-e>"},
    {"<Nfse>", "</Nfse>"},
    {"<nfse>", "</nfse>"},
    {"<Nota>", "</Nota>"},
    {"<NFe>", "</NFe>"},
    {"<nfdok ", "</nfdok>"},
    {"<nfs>", "</nfs>"},
    {"<nfeRpsNotaFiscal>", "</nfeRpsNotaFiscal>"},
    {"<notasFiscais>", "</notasFiscais>"},
    {"<notaFiscal>", "</notaFiscal>"},
    {"<NOTA>", "</NOTA>"},
    {"<NOTA_FISCAL>", "</NOTA_FISCAL>"},
    {"<tcCompNfse>", "</tcCompNfse>"},
}};

}  // namespace

// Refuses a name made only of dots, such as "..", and one holding a slash, a backslash or a NUL,
// so the result stays a single path component. An empty name passes. The return value is the
// argument itself, so with a temporary it must be used within the same expression.
const std::string& VerificarNomeArquivoNFSe(const std::string& ANome) {
  const bool soPontos = !ANome.empty() && ANome.find_first_not_of('.') == std::string::npos;
  // The explicit length 3 keeps the NUL in the set; without it the literal would end before that
  // character.
  if (soPontos || ANome.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    throw EZUReNFSeException("Nome de arquivo inválido: " + ANome);
  return ANome;
}

// -- TNotaFiscal -------------------------------------------------------------------------------

TNotaFiscal::TNotaFiscal(TZUReDFe* AOwner) : FZUReNFSe(ComponenteNFSe(AOwner)), FNFSe(std::make_unique<TNFSe>()) {}

TNotaFiscal::~TNotaFiscal() = default;

TConfiguracoesNFSe& TNotaFiscal::Configuracoes() const { return FZUReNFSe->Configuracoes(); }

std::string TNotaFiscal::XmlNfse() const {
  if (FXmlNfse.empty()) return {};
  return ConverterXmlParaUTF8(FXmlNfse);
}

// LerXML may put the provider's treated text into FXmlNfse, so the assignment comes second: the
// field ends up with the text exactly as given.
void TNotaFiscal::SetXmlNfse(const std::string& AXml) {
  LerXML(AXml);
  FXmlNfse = AXml;
}

// The provider fills the model and reports which kind of document it found. The treated text
// replaces the one XML field of that kind, whatever the result, and the other two keep their
// content. If the provider leaves tipo alone, the text counts as an RPS.
bool TNotaFiscal::LerXML(const std::string& AXML) {
  TZUReNFSeXProvider& p = ProvedorSelecionado(*FZUReNFSe);
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  const bool ok = p.LerXML(AXML, *FNFSe, tipo, tratado, FAlertas);
  switch (tipo) {
    case TtpXML::txmlNFSe: FXmlNfse = std::move(tratado); break;
    case TtpXML::txmlEspelho: FXmlEspelho = std::move(tratado); break;
    default: FXmlRps = std::move(tratado); break;
  }
  return ok;
}

std::string TNotaFiscal::GerarXML() {
  TZUReNFSeXProvider& p = ProvedorSelecionado(*FZUReNFSe);
  // The provider writes into locals, so if it throws, the note keeps its earlier XML and alerts.
  std::string xml;
  std::string alertas;
  p.GerarXml(*FNFSe, xml, alertas);
  FXmlRps = std::move(xml);
  FAlertas = std::move(alertas);
  return FXmlRps;
}

// A given name is used as it is, and an empty one is built from the note's id: id "15" gives
// "15-rps.xml". An empty path becomes the configured RPS folder, dated by the RPS emission or by
// the current time according to EmissaoPathNFSe.
std::string TNotaFiscal::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo) const {
  if (NomeArquivo.empty()) {
    const std::string id = FZUReNFSe->GetNumID(FNFSe.get());
    if (id.empty()) throw EZUReNFSeException("ID Inválido. Impossível Salvar XML");
    NomeArquivo = VerificarNomeArquivoNFSe(id) + "-rps.xml";
  }
  if (PathArquivo.empty()) {
    const TIdentificacao& prestador = FNFSe->Prestador.IdentificacaoPrestador;
    const TDateTime data = Configuracoes().Arquivos().EmissaoPathNFSe() ? FNFSe->DataEmissaoRps : Now();
    PathArquivo = Configuracoes().Arquivos().GetPathRPS(prestador.CpfCnpj, prestador.InscricaoEstadual, data);
  }
  // Trimming comes after the test for an empty path, so a path of blanks does not select the
  // configured folder; it leaves the file name alone.
  PathArquivo = Trim(PathArquivo);
  if (!PathArquivo.empty()) PathArquivo = IncluirSeparador(PathArquivo);
  return PathArquivo + NomeArquivo;
}

// Every type other than txmlNFSe saves the RPS. The target name is stored in the note before the
// XML is checked, because the error message uses it, so it is set even when nothing is written.
bool TNotaFiscal::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo, TtpXML aTipo) {
  if (FXmlRps.empty()) GerarXML();
  if (aTipo == TtpXML::txmlNFSe) {
    // A name without an extension gets ".xml": "nota" becomes "nota.xml", while "nota.txt" stays.
    if (NomeArquivo.empty())
      FNomeArq = VerificarNomeArquivoNFSe(FZUReNFSe->GetNumID(FNFSe.get())) + "-nfse.xml";
    else
      FNomeArq = fs::path(NomeArquivo).has_extension() ? NomeArquivo : NomeArquivo + ".xml";
    // Only the returned NFS-e is saved under an NFS-e name: an RPS is never passed for one.
    if (FXmlNfse.find('<') == std::string::npos || FXmlNfse.find('>') == std::string::npos) {
      FZUReNFSe->GerarException("A nota não tem o XML da NFS-e para salvar em " + FNomeArq);
      return false;
    }
    return FZUReNFSe->Gravar(FNomeArq, FXmlNfse, PathArquivo);
  }
  FNomeArqRps = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  if (FXmlRps.find('<') == std::string::npos || FXmlRps.find('>') == std::string::npos) {
    FZUReNFSe->GerarException("A nota não tem o XML do RPS para salvar em " + FNomeArqRps);
    return false;
  }
  // FNomeArqRps already includes the folder, so no path is passed, unlike in the NFS-e branch.
  return FZUReNFSe->Gravar(FNomeArqRps, FXmlRps);
}

// Replaces the content of AStream with the NFS-e if the note has one, otherwise with the RPS,
// which is generated first if missing.
bool TNotaFiscal::GravarStream(std::string& AStream) {
  if (FXmlRps.empty()) GerarXML();
  AStream = FXmlNfse.empty() ? FXmlRps : FXmlNfse;
  return true;
}

// Writes to the component's DANFSE object, which its notes share, so it has to run before each
// print. With ComProducao false, Producao keeps the value it had.
void TNotaFiscal::PrepararImpressao(bool ComProducao) const {
  TZUReNFSeXDANFSeClass& d = DANFSeObrigatorio(*FZUReNFSe);
  d.Provedor = Configuracoes().Geral().Provedor();
  if (ComProducao)
    d.Producao = Configuracoes().WebServices().AmbienteCodigo() == 1 ? TnfseSimNao::snSim : TnfseSimNao::snNao;
}

void TNotaFiscal::Imprimir() {
  PrepararImpressao(true);
  FZUReNFSe->DANFSE()->ImprimirDANFSe(FNFSe.get());
}

void TNotaFiscal::ImprimirPDF() {
  PrepararImpressao(true);
  FZUReNFSe->DANFSE()->ImprimirDANFSePDF(FNFSe.get());
}

void TNotaFiscal::ImprimirPDF(std::string& AStream) {
  // The check for the DANFSE component comes first, so when it throws, the caller's AStream is
  // still untouched.
  PrepararImpressao(false);
  AStream.clear();
  FZUReNFSe->DANFSE()->ImprimirDANFSePDF(AStream, FNFSe.get());
}

void TNotaFiscal::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                              const std::vector<std::string>& sMensagem, bool EnviaPDF,
                              const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                              const std::vector<std::string>& sReplyTo, bool ManterPDFSalvo,
                              const std::vector<std::string>& sBCC) {
  if (!FZUReNFSe->MAIL()) throw EZUReNFSeException("Componente ZUReMail não associado");
  std::string xml;
  GravarStream(xml);
  std::string pdf;
  // Without a DANFSE component the mail still goes out and pdf stays empty. The path is read after
  // printing, since printing is what produces the file.
  if (EnviaPDF && FZUReNFSe->DANFSE()) {
    FZUReNFSe->DANFSE()->ImprimirDANFSePDF(FNFSe.get());
    pdf = FZUReNFSe->DANFSE()->ArquivoPDF();
  }
  EnviarEmailDocumento(*FZUReNFSe, sPara, sAssunto, sMensagem, sCC, Anexos, xml,
                       FZUReNFSe->GetNumID(FNFSe.get()) + "-nfse.xml", pdf, ManterPDFSalvo, sReplyTo, sBCC);
}

// -- TNotasFiscais -----------------------------------------------------------------------------

TNotasFiscais::TNotasFiscais(TZUReDFe* AOwner) : FZUReNFSe(ComponenteNFSe(AOwner)) {}

TNotasFiscais::~TNotasFiscais() = default;

TConfiguracoesNFSe& TNotasFiscais::Configuracoes() const { return FZUReNFSe->Configuracoes(); }

// The list owns the new note and the caller gets a plain pointer to it. A note appended at the end
// can break the sorted order, so FOrdem is reset and the next search sorts again; Add and Insert
// do the same.
TNotaFiscal* TNotasFiscais::New() {
  FOrdem = TOrdem::Nenhuma;
  return TZUReObjectList::Add(std::make_unique<TNotaFiscal>(FZUReNFSe));
}

int TNotasFiscais::Add(std::unique_ptr<TNotaFiscal> ANota) {
  FOrdem = TOrdem::Nenhuma;
  TZUReObjectList::Add(std::move(ANota));
  return Count() - 1;
}

void TNotasFiscais::Insert(int Index, std::unique_ptr<TNotaFiscal> ANota) {
  FOrdem = TOrdem::Nenhuma;
  TZUReObjectList::Insert(Index, std::move(ANota));
}

namespace {

// A number that does not parse sorts as 0, next to notes really numbered 0. The searches therefore
// parse the number again before they accept a note.
std::int32_t ChaveRps(const TNotaFiscal& n) { return Inteiro<int>(n.NFSe().IdentificacaoRps.Numero).value_or(0); }
std::int64_t ChaveNFSe(const TNotaFiscal& n) { return Inteiro<std::int64_t>(n.NFSe().Numero).value_or(0); }
std::string ChaveCnpjCpfSerieRps(const TNotaFiscal& n) {
  return ChaveCnpjCpfSerieRps(n.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj, n.NFSe().IdentificacaoRps.Serie,
                              n.NFSe().IdentificacaoRps.Numero);
}

// Reorders the list's notes by a key; notes of equal keys keep their order.
template <class L, class F>
void OrdenarPor(L& lista, F chave) {
  // The notes leave the list as owning pointers and return in sorted order, so pointers to notes
  // stay valid while their indexes change.
  std::vector<std::unique_ptr<TNotaFiscal>> notas;
  notas.reserve(static_cast<std::size_t>(lista.Count()));
  while (lista.Count() > 0) notas.push_back(lista.Extract(0));
  std::stable_sort(notas.begin(), notas.end(), [&](const auto& a, const auto& b) { return chave(*a) < chave(*b); });
  for (auto& n : notas) lista.TZUReObjectList<TNotaFiscal>::Add(std::move(n));
}

// The first note (in the sorted list) whose key is not below the given one.
template <class L, class K, class F>
int PrimeiroNaoMenor(const L& lista, const K& k, F chave) {
  // Bisection that needs the list already sorted by the same key. With keys 3, 5, 5, 9 and k = 5,
  // hi drops from 4 to 2 and then to 1, lo rises to 1, and the result is 1, the first 5. If all
  // keys are below k the result is Count(), so callers must test the index before using it.
  int lo = 0;
  int hi = lista.Count();
  while (lo < hi) {
    const int meio = lo + (hi - lo) / 2;
    if (chave(*lista.Items(meio)) < k)
      lo = meio + 1;
    else
      hi = meio;
  }
  return lo;
}

}  // namespace

// Sorting moves the notes inside the list, so an index taken before a search may mean another note
// after it. Nenhuma moves nothing and only drops the mark.
void TNotasFiscais::Ordenar(TOrdem AOrdem) {
  if (FOrdem == AOrdem) return;
  switch (AOrdem) {
    case TOrdem::Rps: OrdenarPor(*this, ChaveRps); break;
    case TOrdem::NFSe: OrdenarPor(*this, ChaveNFSe); break;
    case TOrdem::CnpjCpfSerieRps:
      OrdenarPor(*this, [](const TNotaFiscal& n) { return ChaveCnpjCpfSerieRps(n); });
      break;
    case TOrdem::Nenhuma: break;
  }
  FOrdem = AOrdem;
}

// Numbers are compared as integers, so "007" finds RPS 7. An empty ASerie accepts any series;
// otherwise both sides are trimmed and padded, so "1" equals "00001".
TNotaFiscal* TNotasFiscais::FindByRps(const std::string& ANumRPS, const std::string& ASerie) {
  if (Empty()) return nullptr;
  // A note without a numeric RPS number is no note of any RPS.
  const std::optional<int> numero = Inteiro<int>(ANumRPS);
  if (!numero) return nullptr;
  Ordenar(TOrdem::Rps);
  // Notes of different series can share a number, so the loop walks through the run of equal keys
  // and stops at the first other key.
  for (int i = PrimeiroNaoMenor(*this, *numero, ChaveRps); i < Count(); ++i) {
    TNotaFiscal* n = Items(i);
    if (ChaveRps(*n) != *numero) break;
    if (!Inteiro<int>(n->NFSe().IdentificacaoRps.Numero)) continue;
    if (ASerie.empty() || Ajustar(Trim(n->NFSe().IdentificacaoRps.Serie), 5) == Ajustar(Trim(ASerie), 5)) return n;
  }
  return nullptr;
}

TNotaFiscal* TNotasFiscais::FindByNFSe(const std::string& ANumNFSe) {
  if (Empty()) return nullptr;
  const std::optional<std::int64_t> numero = Inteiro<std::int64_t>(ANumNFSe);
  if (!numero) return nullptr;
  Ordenar(TOrdem::NFSe);
  for (int i = PrimeiroNaoMenor(*this, *numero, ChaveNFSe); i < Count(); ++i) {
    TNotaFiscal* n = Items(i);
    if (ChaveNFSe(*n) != *numero) break;
    // A search for 0 also meets the notes whose number does not parse; this test passes over them.
    if (Inteiro<std::int64_t>(n->NFSe().Numero)) return n;
  }
  return nullptr;
}

// The number must parse, but the match is made on the padded text: "27" and "0027" give the same
// key. Punctuation in CnpjCpf is not removed, so it must be written as in the note.
TNotaFiscal* TNotasFiscais::FindByCnpjCpfSerieRps(const std::string& CnpjCpf, const std::string& Serie,
                                                  const std::string& ANumRPS) {
  if (Empty() || !Inteiro<std::int64_t>(ANumRPS)) return nullptr;
  Ordenar(TOrdem::CnpjCpfSerieRps);
  const std::string k = ChaveCnpjCpfSerieRps(CnpjCpf, Serie, ANumRPS);
  auto chave = [](const TNotaFiscal& n) { return ChaveCnpjCpfSerieRps(n); };
  const int i = PrimeiroNaoMenor(*this, k, chave);
  return i < Count() && chave(*Items(i)) == k ? Items(i) : nullptr;
}

// The note joins the list before it is read and stays there even if LerXML returns false, so
// Count() grows by one either way. With AGerarNFSe the RPS XML is then generated from the model
// just read.
bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFSe) {
  TNotaFiscal* n = New();
  const bool lido = n->LerXML(AXMLString);
  if (AGerarNFSe) n->GerarXML();
  return lido;
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFSe) {
  // A stream already read to its end may carry a fail state, in which seekg would do nothing;
  // clearing it first lets the read start from the beginning.
  AStream.clear();
  AStream.seekg(0);
  std::string bytes = LerBytes(AStream);
  VerificarTamanhoTextoExterno(bytes.size(), "stream");
  return LoadFromString(TextoDeArquivo(bytes), AGerarNFSe);
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFSe) {
  const bool ok = LoadFromString(LerArquivo(CaminhoArquivo), AGerarNFSe);
  if (ok) {
    // New appends, so the last item is the note just loaded.
    TNotaFiscal* n = Items(Count() - 1);
    if (CaminhoArquivo.find("-rps.xml") != std::string::npos)
      n->SetNomeArqRps(CaminhoArquivo);
    else
      n->SetNomeArq(CaminhoArquivo);
  }
  return ok;
}

// The argument is either a file path or the XML text itself. The error_code form of the test
// returns false instead of throwing when the text is no usable path.
bool TNotasFiscais::LoadFromLoteNfse(const std::string& CaminhoArquivo) {
  std::error_code ec;
  const bool arquivo = fs::is_regular_file(CaminhoArquivo, ec);
  std::string texto = arquivo ? LerArquivo(CaminhoArquivo) : CaminhoArquivo;
  // Most opening markers have no room for attributes, so these declarations must go before the
  // search: with one inside it, the "<CompNfse" tag would not match.
  texto = StringReplace(texto, " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"", "");
  texto = StringReplace(texto, " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"", "");
  texto = RemoverCaracteresDesnecessarios(texto);

  // A view into texto, which must not change from here on. Whatever precedes the first marker
  // found, such as the batch's envelope, is cut off.
  std::string_view resto = texto;
  for (const TMarcaNFSe& m : kMarcasNFSe) {
    const std::size_t p = resto.find(m.Abertura);
    if (p != std::string_view::npos) {
      resto.remove_prefix(p);
      break;
    }
  }

  // Returns the position just after a closing marker: in "<Nfse>A</Nfse>" the marker starts at 7
  // and has 7 characters, so the result is 14. The table's order decides, not which marker comes
  // first in the text.
  auto proximoFim = [&]() -> std::size_t {
    for (const TMarcaNFSe& m : kMarcasNFSe) {
      const std::size_t p = resto.find(m.Fechamento);
      if (p != std::string_view::npos) return p + m.Fechamento.size();
    }
    return std::string_view::npos;
  };

  const int antes = Count();
  bool ok = false;
  // Each turn removes at least the closing marker from resto, so the loop ends. If there is no
  // closing marker, no note is added and the result is false.
  for (std::size_t fim = proximoFim(); fim != std::string_view::npos; fim = proximoFim()) {
    const std::string nota(resto.substr(0, fim));
    std::string_view depois = resto.substr(fim);
    while (!depois.empty() && static_cast<unsigned char>(depois.front()) <= ' ') depois.remove_prefix(1);
    while (!depois.empty() && static_cast<unsigned char>(depois.back()) <= ' ') depois.remove_suffix(1);
    resto = depois;
    ok = LoadFromString(nota, false);
  }

  if (ok) {
    const bool rps = CaminhoArquivo.find("-rps.xml") != std::string::npos;
    // Starts at the count taken before the load, so notes that were already in the list keep their
    // file names.
    for (int i = antes; i < Count(); ++i) {
      TNotaFiscal* n = Items(i);
      if (rps)
        n->SetNomeArqRps(CaminhoArquivo);
      else if (arquivo)
        n->SetNomeArq(CaminhoArquivo);
      else
        n->SetNomeArq(VerificarNomeArquivoNFSe(FZUReNFSe->GetNumID(&n->NFSe())) + "-nfse.xml");
    }
  }
  return ok;
}

void TNotasFiscais::GerarNFSe() {
  for (int i = 0; i < Count(); ++i) Items(i)->GerarXML();
}

// The file name in the path goes to the first note only; the others are named by their ids in the
// same folder. "/out/a.xml" saves the first as a.xml, while "/out/" names them all by id. The
// first failure stops the loop, and files already written remain.
bool TNotasFiscais::GravarXML(const std::string& PathNomeArquivo) {
  const fs::path caminho(PathNomeArquivo);
  const std::string nome = caminho.filename().string();
  const std::string pasta = nome.empty() ? PathNomeArquivo : caminho.parent_path().string();
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->GravarXML(i == 0 ? nome : std::string(), pasta, TtpXML::txmlNFSe)) return false;
  return true;
}

void TNotasFiscais::Imprimir() { DANFSeObrigatorio(*FZUReNFSe).ImprimirDANFSe(nullptr); }

void TNotasFiscais::ImprimirPDF() { DANFSeObrigatorio(*FZUReNFSe).ImprimirDANFSePDF(nullptr); }

void TNotasFiscais::ImprimirPDF(std::string& AStream) {
  TZUReNFSeXDANFSeClass& d = DANFSeObrigatorio(*FZUReNFSe);
  // Cleared only after the component is known to exist, as in the single note's version.
  AStream.clear();
  d.ImprimirDANFSePDF(AStream, nullptr);
}

}  // namespace tarvo::nfse
