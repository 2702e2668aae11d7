/*
 * Imports the fiscal documents and events left as XML files in an entry folder. Each step
 * (LoadXMLEntrada, LoadXMLCCeEntrada, LoadNFeXML) gives Passagem a handler, which classifies a
 * file with PrcVerificXML, acts on the kinds it knows and leaves the others in place. Documents go
 * through ImportarXML, which picks the NF-e or the CT-e path; both check the document, may consult
 * the authority and store the row through GravarRecebido, and the file is moved after that. Events
 * update a note that is already stored. The steps share the row sets of DmDao and the component of
 * dmNfeRec, so the note is opened by key before it is changed and closed afterwards.
 */
#include "core/cycle/ImportacaoXML.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/Mensagem.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/base/UserControl.h"
#include "core/cycle/Cancelamento.h"
#include "core/cycle/Consulta.h"
#include "core/cycle/ConsultaCTe.h"
#include "core/cycle/EnvioNotas.h"
#include "core/datamodules/CTeRecebido.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/services/ConsSitNFe.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RetEnvEventoNFe.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// Limits the files acted on, not the files looked at: 20 files of another step's kind ahead of 15
// of this one's cost nothing, and the pass stops after eleven of the 15.
constexpr int kArquivosPorPassagem = 11;

// Callers append "/..." themselves, so ending slashes are dropped: "/dados/xml//" gives
// "/dados/xml", while a lone "/" is kept. An empty result means that no folder is configured, and
// passes then do nothing.
std::string PastaEntradaXML() {
  std::string p = Trim(CaminhoLocal(Geral.PathEntradaXML));
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The result is joined directly to relative paths, so it has to end with a separator.
std::string RaizArquivos() {
  std::string raiz = IncluirBarra(CaminhoLocal(Geral.PathAplicativo));
  return raiz.empty() ? PastaPrograma() : raiz;
}

std::string PastaErrosClassificacao() { return RaizArquivos() + "nfe_entrada/xml/Erros/"; }

std::string Dia(const std::string& formato) { return FormatDateTime(formato, Now()); }

// A received file's bytes; one above the limit is refused before it is read.
std::string LerBytes(const std::string& arquivo) {
  std::error_code ec;
  const auto tamanho = fs::file_size(arquivo, ec);
  // Any failure to read the size is reported as a missing file, a denied access included.
  if (ec) throw EZUReException("Arquivo não encontrado! " + arquivo);
  if (tamanho > kTamanhoMaximoXMLRecebido)
    throw EZUReException("Arquivo maior que o limite de " + std::to_string(kTamanhoMaximoXMLRecebido / (1024 * 1024)) +
                         " MB: " + arquivo);
  // Binary mode keeps the line ends as they are in the file, so the text that is verified and
  // stored is not altered by the reading.
  std::ifstream in(arquivo, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The document's text as the program keeps it: UTF-8 without a byte-order mark, the bytes
// themselves whenever they are UTF-8 already.
std::string TextoRecebido(const std::string& bytes) {
  // This is a view into bytes, so it is copied into a string of its own before it is returned.
  const std::string_view semBom = StripUtf8Bom(bytes);
  if (IsValidUtf8(semBom)) return std::string(semBom);
  return TextoDeArquivo(bytes);
}

// Moves a file under its own name; false (the file left where it was) when it fails.
bool Mover(const std::string& origem, const std::string& pasta) {
  std::error_code ec;
  fs::create_directories(pasta, ec);
  const fs::path destino = fs::path(pasta) / fs::path(origem).filename();
  // A file of the same name already in the folder gives way to the new one; MoverXMLImportado, in
  // contrast, keeps the earlier file under another name.
  if (fs::exists(destino, ec)) fs::remove(destino, ec);
  fs::rename(origem, destino, ec);
  if (!ec) return true;
  GravarLog(2, "Erro ao mover " + origem + " para " + pasta + ": " + ec.message());
  return false;
}

// Searches depth first in document order, starting with the node itself, and compares names
// without their namespace prefix. The first match wins, at any depth. The pointer returned belongs
// to the document and is good only while that document lives.
const TZUReXmlNode* PrimeiroElemento(const TZUReXmlNode* no, const std::string& nome, bool semCaixa = false) {
  if (!no) return nullptr;
  const std::string local = no->LocalName();
  if (semCaixa ? SameText(local, nome) : local == nome) return no;
  for (const TZUReXmlNode* filho : no->Childrens()) {
    if (filho->NodeType() != TZUReXmlNodeType::ntElement) continue;
    if (const TZUReXmlNode* r = PrimeiroElemento(filho, nome, semCaixa)) return r;
  }
  return nullptr;
}

// Looks only at the direct children of the first group with that name, so a CNPJ nested deeper is
// not taken for the group's own. A missing group and a party without a CNPJ both give an empty
// text.
std::string CNPJDoGrupo(const TZUReXmlNode* raiz, const std::string& tag) {
  const TZUReXmlNode* grupo = PrimeiroElemento(raiz, tag);
  if (!grupo) return "";
  for (const TZUReXmlNode* filho : grupo->Childrens())
    if (filho->LocalName() == "CNPJ") return Trim(filho->Content());
  return "";
}

void ListaDeErros(const std::string& pastaEntrada, const std::string& arquivo, const std::string& mensagem) {
  const std::string pasta = pastaEntrada + "/ERROS/";
  std::error_code ec;
  fs::create_directories(pasta, ec);
  const std::string lista = pasta + "ListaDeXML.txt";
  // The list is kept in Windows-1252, so each line is converted from the program's UTF-8 before it
  // is added.
  const auto linha = [&](const std::string& texto) { GravarLinhaArquivo(Utf8ToWin1252(texto), lista); };
  linha("########## " + Dia("dd/mm/yyyy") + " As " + Dia("hh:nn:ss") + " ##########");
  linha("   " + arquivo);
  linha("       " + mensagem);
}

void ApagarListaDeErros(const std::string& pastaEntrada) {
  const std::string lista = pastaEntrada + "/ERROS/ListaDeXML.txt";
  std::error_code ec;
  if (!fs::exists(lista, ec)) return;
  // Raising here ends the caller before it looks at any file, so new errors are not added to a
  // list that should have been emptied.
  if (!fs::remove(lista, ec) || ec) throw EZUReException("Erro ao apagar: " + lista);
}

// A document imported whose file could not be filed: it stays in the folder.
class EArquivamento : public EZUReException {
public:
  using EZUReException::EZUReException;
};

// True while a TListaDeErrosDoCiclo exists. Passagem then leaves the list alone, so that the
// errors of all the cycle's passes add up; otherwise each pass starts by deleting it. The
// reference lets that class set the flag.
bool& ListaDoCicloIniciada() {
  static bool iniciada = false;
  return iniciada;
}

// The files waiting in the folder: "*.xml" in name order.
std::vector<std::string> ArquivosDaPasta(const std::string& pasta) {
  std::vector<std::string> nomes, arquivos;
  ListarArquivos(pasta + "/", "*.xml", nomes);
  for (const std::string& nome : nomes) {
    std::error_code ec;
    const std::string caminho = pasta + "/" + nome;
    // A folder can carry a name ending in ".xml" too, and must not be read as a document.
    if (!fs::is_directory(caminho, ec)) arquivos.push_back(caminho);
  }
  return arquivos;
}

// The log line is written in any case; the message row needs the data module of the document's
// family and is left out when that module does not exist.
void Mensagem(bool cte, int numero, const std::string& tipo, const std::string& texto, const std::string& arquivo) {
  GravarLog(2, tipo + ": " + texto + " (" + arquivo + ")");
  if (cte) {
    if (DMCTe) DMCTe->GravaMSG(numero, tipo, texto, arquivo);
  } else if (dmNfeRec) {
    dmNfeRec->GravaMSG(numero, tipo, texto, arquivo);
  }
}

// The key already stored, or empty.
std::string ChaveNoBanco(const std::string& chave) {
  // Without a connection object the answer is empty too, which callers read as "not stored".
  if (chave.empty() || !DmConnect) return "";
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  PrepararOuErro(q, "SELECT CHNFE FROM NOTA WHERE CHNFE = :CHNFE");
  q.bindValue(":CHNFE", ParaQString(chave));
  ExecutarOuErro(q);
  return q.next() ? DeQString(q.value(0).toString()) : "";
}

// Hands back cdsNota ready to be written: in edit when the key is stored, otherwise on an appended
// row. The caller has to post or cancel it, since the row set is shared by the whole import.
TRowSet& NotaAbertaOuNova(const std::string& chave) {
  TRowSet& nota = DmDao->cdsNota;
  if (Nota_Open(chave)) {
    nota.Edit();
    return nota;
  }
  // Append needs an open set, so when Nota_Open left it closed it is opened here for the same key.
  if (!nota.Active()) {
    nota.SetParametro("chNFe", ParaQString(chave));
    nota.Open();
  }
  nota.Append();
  return nota;
}

// The history of a received document the authority answered for, and its cancellation when the
// answer says it is cancelled: the cancellation's protocol and its processed event.
void LogsDaConsulta(TRowSet& nota, int cStat, TDateTime recebido, const std::string& protocoloCanc,
                    const std::string& cancelamento) {
  Save_Log(13, "Consulta Sefaz", recebido);
  if (NotaAutorizada(cStat)) Save_Log(25, "", recebido);
  else if (NotaDenegada(cStat)) Save_Log(27, "", recebido);
  if (!NotaCancelada(cStat)) return;
  Save_Log(35, "", recebido);
  // Fields can be written only in edit or insert state, so a set found in browse state is put back
  // in edit first.
  if (nota.State() == TEstadoRowSet::dsBrowse) nota.Edit();
  nota.FieldByName("NPROTCAN").SetAsString(protocoloCanc);
  nota.FieldByName("FILE_CAN").SetAsString(cancelamento);
  nota.FieldByName("CSTAT").SetAsInteger(cStat);
  // A review date already there is kept, so importing the document again does not move it.
  if (nota.FieldByName("DTREVISADO").IsNull()) nota.FieldByName("DTREVISADO").SetAsDateTime(Today());
}

// Used when the authority gave no usable answer: the situation comes from the protocol inside the
// file, the history text says that it was not consulted, and no receipt time is passed.
void LogsSemConsulta(int cStat) {
  const std::string texto = "Não consultado na sefaz!";
  if (NotaAutorizada(cStat)) Save_Log(25, texto, 0);
  else if (NotaDenegada(cStat)) Save_Log(27, texto, 0);
  else if (NotaCancelada(cStat)) Save_Log(35, texto, 0);
}

// The received-notes component consults at the note's state and goes back to the issuer's.
class TEstadoRecebida {
public:
  // An unknown state code leaves the component at the state it already had.
  TEstadoRecebida(nfe::TRAVuZEv& c, int cUF) : FComponente(c) {
    const std::string sigla = CodigoUFParaSigla(cUF);
    if (!sigla.empty()) FComponente.Configuracoes().WebServices().SetUF(sigla);
  }
  // Goes back to the configured issuer's state, with the web-service setting as the fallback, not
  // to the value found by the constructor. Exceptions are swallowed because this also runs while a
  // failed consultation is unwinding, where a second one would end the program.
  ~TEstadoRecebida() {
    try {
      FComponente.Configuracoes().WebServices().SetUF(UpperCase(Trim(Emitente.UF.empty() ? WebService.UF : Emitente.UF)));
    } catch (...) {
    }
  }
  TEstadoRecebida(const TEstadoRecebida&) = delete;
  TEstadoRecebida& operator=(const TEstadoRecebida&) = delete;

private:
  nfe::TRAVuZEv& FComponente;
};

}  // namespace

// ----------------------------------------------------------------------- classification

std::string ExtrairCNPJGrupo(const std::string& xml, const std::string& tag) {
  // Text that cannot be parsed gives the same empty answer as a missing group, so callers cannot
  // tell the two apart.
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(xml);
    return CNPJDoGrupo(doc.Root(), tag);
  } catch (const std::exception&) {
    return "";
  }
}

// Classifies a document from xml, or from the file when xml is blank. Types are appended, so tipos
// must come in empty, or the test for an unrecognised document would not work. Standard exceptions
// do not leave this function: they empty tipos and chave and, when a file was given, move it to
// the classification errors folder. Callers therefore have to check tipos and whether the file
// still exists.
void PrcVerificXML(std::vector<std::string>& tipos, const std::string& arquivo, const std::string& xml,
                   std::string& chave, const std::string& tagAlternativa, const std::string& tagChave) {
  chave.clear();
  const std::string rotulo = !Trim(xml).empty()       ? "RegistXML: " + xml.substr(0, 200)
                             : !Trim(arquivo).empty() ? "filePath: " + arquivo
                                                      : "Nenhum";
  bool semTipo = false;
  try {
    TZUReXmlDocument doc;
    doc.LoadFromXml(!Trim(xml).empty() ? xml : TextoRecebido(LerBytes(arquivo)));
    const TZUReXmlNode* raiz = doc.Root();
    if (!raiz) throw EZUReException("Documento XML vazio");
    const std::string nome = raiz->LocalName();
    if (nome == "procEventoNFe") {
      // The type is read from the authority's answer, at retEvento/infEvento/tpEvento, and only in
      // the first retEvento. Codes other than the two below add no type, so such an event ends as
      // an unrecognised document.
      for (const TZUReXmlNode* ret : raiz->Childrens()) {
        if (ret->LocalName() != "retEvento") continue;
        for (const TZUReXmlNode* inf : ret->Childrens())
          for (const TZUReXmlNode* tp : inf->Childrens()) {
            if (tp->LocalName() != "tpEvento") continue;
            const std::string codigo = Trim(tp->Content());
            if (codigo == "110110") tipos.push_back("CCe");
            if (codigo == "110111") tipos.push_back("Canc");
          }
        break;
      }
    } else if (PrimeiroElemento(raiz, "infCte") || PrimeiroElemento(raiz, "infCTe")) {
      // Tested before infNFe because a CT-e may list the notes it carries in elements of that same
      // name; the opposite order would take it for an NF-e.
      tipos.push_back("CTe");
    } else if (PrimeiroElemento(raiz, "infNFe")) {
      tipos.push_back("NFe");
    }
    if (tipos.empty()) {
      // An unrecognised document is moved like the other failures but shows no message box.
      semTipo = true;
      throw EZUReException("\r\nEste XML não é do tipo NF-e ou CT-e\r\r\n..: Importar XML-001 :..");
    }
    if (tipos.front() == "NFe" || tipos.front() == "CTe") {
      // A document between other parties loses its type without being an error, so its file stays
      // in the folder. With issuer A and recipient B, company C gets no type, while company B
      // keeps it. When a party is missing the type is kept, as nothing proves that the document
      // belongs to somebody else.
      const std::string empresa = OnlyAlphaNum(LerValorIni("Emitente", "CNPJ"));
      const std::string emitente = CNPJDoGrupo(raiz, "emit");
      if (!empresa.empty() && !emitente.empty() && emitente != empresa) {
        std::string outro = CNPJDoGrupo(raiz, "dest");
        // For a CT-e the recipient may be a third party although the company is concerned, so the
        // group named by the caller ("toma" in LoadXMLEntrada) decides. When that group has no
        // CNPJ, the type is kept.
        if (tipos.front() == "CTe" && !outro.empty() && outro != empresa && !tagAlternativa.empty())
          outro = CNPJDoGrupo(raiz, tagAlternativa);
        if (!outro.empty() && outro != empresa) tipos.clear();
      }
    }
    if (!tagChave.empty())
      if (const TZUReXmlNode* no = PrimeiroElemento(raiz, tagChave, true)) chave = UpperCase(Trim(no->Content()));
  } catch (const std::exception& e) {
    tipos.clear();
    chave.clear();
    if (!Trim(arquivo).empty()) {
      std::error_code ec;
      if (fs::exists(arquivo, ec)) Mover(arquivo, PastaErrosClassificacao());
    }
    if (!semTipo)
      MostrarMensagem("<PrcVerificXML> :\rRetorno: " + rotulo + "\r:: ERRO ::" + e.what(), "ATENÇÃO",
                      TIconeMensagem::imInformacao, TBotoesMensagem::bmOK);
  }
}

// ----------------------------------------------------------------------- filing

std::string ObterModelo(const std::string& xml) {
  // A plain text search, with no parsing: in "<mod>55</mod>" the tag takes five characters and the
  // next two give "55". The first occurrence counts, and a text without the tag gives an empty
  // model.
  const std::size_t p = xml.find("<mod>");
  return p == std::string::npos ? "" : xml.substr(p + 5, 2);
}

std::string PastaXML(const std::string& direcao, TDateTime data) {
  return RaizArquivos() + direcao + "/xml/" + FormatDateTime("yyyy", data) + "/" + FormatDateTime("mm", data) + "/" +
         FormatDateTime("dd", data) + "/";
}

// Files an imported document under the day of the filing, not of its issue. With levantarErro a
// failed move is raised as EArquivamento, otherwise it is only logged; in both cases the source
// file stays where it was.
void MoverXMLImportado(const std::string& caminho, bool levantarErro) {
  const fs::path origem(caminho);
  const std::string pastaOrigem = origem.parent_path().string();
  // The folder the file came from, not its content, decides between the two trees: any path
  // containing "CCe" goes to the correction letters.
  const std::string alvo = RaizArquivos() + (pastaOrigem.find("CCe") != std::string::npos ? "nfe_entrada/xml/CCe/"
                                                                                             : "nfe_entrada/xml/") +
                           Dia("yyyy") + "/" + Dia("mm") + "/" + Dia("dd") + "/";
  std::vector<std::string> nomes;
  ListarArquivos(pastaOrigem + "/", origem.filename().string(), nomes);
  for (const std::string& nome : nomes) {
    std::error_code ec;
    fs::create_directories(alvo, ec);
    const fs::path fonte = fs::path(pastaOrigem) / nome;
    const fs::path destino = fs::path(alvo) / nome;
    if (fs::exists(destino, ec)) {
      // The earlier file keeps its place under the time of this filing.
      fs::path guardado = destino;
      // The time takes the place of the extension, so the earlier "nota.xml" becomes "nota."
      // followed by day, month, year and time, and no longer matches "*.xml".
      guardado.replace_extension("." + Dia("ddmmyyyyhhnnss"));
      // If this rename fails the destination still exists, and the check below turns that into an
      // error instead of overwriting the earlier file.
      fs::rename(destino, guardado, ec);
    }
    // A file that cannot be filed stays where it is; it is never deleted.
    if (!fs::exists(destino, ec)) fs::rename(fonte, destino, ec);
    else ec = std::make_error_code(std::errc::file_exists);
    if (ec && levantarErro) throw EArquivamento("Erro ao Mover: " + pastaOrigem + "/" + nome);
    if (ec) GravarLog(2, "Erro ao Mover: " + pastaOrigem + "/" + nome + ": " + ec.message());
  }
}

// ----------------------------------------------------------------------- documents

std::string NormalizarNome(const std::string& nome) {
  // Prepares a party's name for its column: no accents, upper case, one line. The multi-byte
  // entries are whole UTF-8 sequences, replaced as units. The cut to 60 characters comes before
  // the trim, so the result can be shorter than 60 even for a long name.
  std::string r = AnsiUpperCase(RemoverAcentos(nome));
  for (const char* de : {"\n", "\r", "'", "|", "\xC2\xA0", "\xE2\x80\x93"}) r = StringReplace(r, de, " ");
  for (const char* de : {"\xC2\xAA", "\xC2\xBA", "\xC2\xB0"}) r = StringReplace(r, de, ".");
  return Trim(Utf8Substr(r, 0, 60));
}

namespace {

void PreencherComuns(TRowSet& nota, const TDadosDocumento& d, int modelo, const std::string& razaoEmit,
                     const std::string& razaoDest) {
  nota.FieldByName("TPAMB").SetAsInteger(d.tpAmb);
  nota.FieldByName("CNPJ_EMITENTE").SetAsString(d.EmitCNPJCPF);
  // "E" marks a document issued by the configured company itself and "R" one received from anybody
  // else; the comparison is exact, so both numbers must be written alike.
  nota.FieldByName("ENV_REC").SetAsString(d.EmitCNPJCPF == Emitente.CNPJCPF ? "E" : "R");
  nota.FieldByName("SERIE").SetAsInteger(d.Serie);
  nota.FieldByName("NUMERO").SetAsInteger(d.Numero);
  nota.FieldByName("EMISSAO").SetAsDateTime(d.dEmi);
  nota.FieldByName("CNPJ_DESTINATARIO").SetAsString(d.DestCNPJCPF);
  nota.FieldByName("RAZAO_DESTINATARIO").SetAsString(Utf8Substr(razaoDest, 0, 60));
  nota.FieldByName("VLNOTA").SetAsCurrency(d.vNF);
  nota.FieldByName("TPEMIS").SetAsInteger(d.tpEmis);
  nota.FieldByName("RAZAO_EMITENTE").SetAsString(Utf8Substr(razaoEmit, 0, 60));
  nota.FieldByName("MODELO").SetAsInteger(modelo);
}

// The key a received document names; it must be a valid access key before it names a row.
std::string ChaveVerificada(const std::string& protocolo, const std::string& id) {
  std::string chave = Trim(protocolo);
  // Without a key in the protocol, the last 44 characters of the Id are used: "NFe" plus 44 digits
  // makes 47, so the text from position 3 is taken. A shorter Id is used whole and left to the
  // check below.
  if (chave.empty()) chave = OnlyAlphaNum(id).substr(OnlyAlphaNum(id).size() > 44 ? OnlyAlphaNum(id).size() - 44 : 0);
  if (!ChaveDeAcessoValida(chave)) throw EZUReException("Chave de acesso inválida no documento: \"" + chave + "\"");
  return chave;
}

// The received document's row, opened or appended, filled and stored with its history in one
// transaction; status adds the rows and columns that depend on the situation.
template <typename F>
void GravarRecebido(const std::string& chave, const TDadosDocumento& d, int modelo, const std::string& razaoEmit,
                    const std::string& razaoDest, const std::string& texto, const std::string& nProt, int cStat,
                    F status) {
  TRowSet& nota = DmDao->cdsNota;
  try {
    TTransacaoGlobal transacao;
    // The set must be in edit or insert state before the fields below are written, hence this call
    // first.
    NotaAbertaOuNova(chave);
    PreencherComuns(nota, d, modelo, razaoEmit, razaoDest);
    nota.FieldByName("CHNFE").SetAsString(chave);
    nota.FieldByName("FILE_XML").SetAsString(texto);
    nota.FieldByName("NPROT").SetAsString(nProt);
    nota.FieldByName("CSTAT").SetAsInteger(cStat);
    Save_Log(12, "XML Importado", 0);
    // Runs after the common columns and before the post, so that what it changes, such as the
    // CSTAT of a cancelled document, replaces the file's values in the same save.
    status(nota);
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    transacao.Commit();
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    // The row set outlives this call, so half-filled changes are dropped here; otherwise the next
    // document would meet them.
    if (nota.Active()) nota.CancelUpdates();
    throw EZUReException("ERRO AO SALVAR TABELA NOTA: " + erro);
  }
}

}  // namespace

// Stores one received NF-e. A load failure, a bad signature, an invalid key or another environment
// raises before any row is written, while validation alerts and a failed consultation are only
// reported and the note is still stored. The row takes its status from the file's own protocol
// first, and a cancellation found by the consultation then replaces it.
void ImportarNFe(const std::string& arquivo, bool consultar, const std::string& texto) {
  if (!dmNfeRec || !DmDao) throw EZUReException("Módulos de dados não criados");
  nfe::TRAVuZEv& c = dmNfeRec->RAVuZEv();
  nfe::TNotasFiscais& notas = c.NotasFiscais();
  // The component is shared between imports, so notes left from an earlier file would otherwise be
  // mixed with this one.
  notas.Clear();
  try {
    if (!notas.LoadFromString(texto) || notas.Count() == 0) throw EZUReException("nenhuma NF-e no arquivo");
  } catch (const std::exception& e) {
    throw EZUReException(std::string("NFe::ERRO AO CARREGAR ARQUIVO XML PARA DENTRO DA ZURE: ") + e.what());
  }
  // Only the first note is imported, even if the file holds several.
  nfe::NotaFiscal& n = *notas.Items(0);
  // A supplier's note whose signature does not verify is stored nowhere.
  if (!n.VerificarAssinatura()) throw EZUReException("Assinatura digital da NF-e inválida: " + n.ErroValidacao());
  const nfe::TNFe& nfe = n.NFe();
  const std::string chave = ChaveVerificada(nfe.procNFe.chNFe, nfe.infNFe.ID);
  const std::string nProt = nfe.procNFe.nProt;
  const int cStatArquivo = nfe.procNFe.cStat;
  if (nfe.Ide.tpAmb != c.Configuracoes().WebServices().Ambiente())
    throw EZUReException("Ambiente da nota fiscal diferente do configurado");
  // A schema failure does not stop the import, so the exception is dropped here; the alerts
  // gathered on the note are recorded just below.
  try {
    n.Validar();
  } catch (const std::exception&) {
  }
  if (!Trim(n.Alertas()).empty()) Mensagem(false, nfe.Ide.nNF, "ALERTA", n.Alertas(), arquivo);

  bool consultou = false;
  nfe::TNFeConsulta& consulta = c.WebServices().Consulta();
  if (consultar) {
    try {
      // Its scope ends with this block, so the issuer's state is restored when the consultation
      // raises as well.
      TEstadoRecebida estado(c, nfe.Ide.cUF);
      consulta.SetNFeChave(chave);
      consulta.Executar();
      consultou = true;
    } catch (const std::exception& e) {
      // consultou stays false after this, so the note is stored from its own protocol, with a
      // history text saying that it was not consulted.
      Mensagem(false, nfe.Ide.nNF, "ERRO", std::string("NÃO FOI POSSÍVEL CONSULTAR A SEFAZ: ") + e.what(), arquivo);
    }
  }
  const int cStatSefaz = consultou ? consulta.cStat() : 0;
  if (consultou && NotaCancelada(cStatSefaz) && nfe.Emit.CNPJCPF != Emitente.CNPJCPF)
    Mensagem(false, nfe.Ide.nNF, "ERRO", "NOTA CANCELADA NA SEFAZ, VERIFIQUE JUNTO AO FORNECEDOR " + nfe.Emit.xNome,
             arquivo);
  if (consultou && cStatSefaz == 656)
    Mensagem(false, nfe.Ide.nNF, "ERRO", "656 - " + consulta.XMotivo(), arquivo);
  // Over-use says nothing of the note: it is stored from its own protocol.
  const bool respondeu = consultou && cStatSefaz != 656 && cStatSefaz != 0;

  GravarRecebido(chave, DocumentoDaNFe(n), nfe.Ide.modelo, NormalizarNome(nfe.Emit.xNome), NormalizarNome(nfe.Dest.xNome),
                 texto, nProt, cStatArquivo, [&](TRowSet& nota) {
                   if (!respondeu) {
                     LogsSemConsulta(cStatArquivo);
                     return;
                   }
                   // The cancellation's own protocol is preferred; when the answer does not carry
                   // one, the protocol of the consultation is used.
                   const std::string protocoloCanc = Trim(consulta.retCancNFe().nProt);
                   LogsDaConsulta(nota, cStatSefaz, consulta.DhRecbto(),
                                  protocoloCanc.empty() ? consulta.Protocolo() : protocoloCanc,
                                  NotaCancelada(cStatSefaz) ? ExtrairEventoCancelamento(consulta.RetWS()) : std::string());
                 });
  // Comes after the note is stored, because letters can be added only to a note that Nota_Open
  // finds. An error here is recorded and not raised: the note is already committed and its file
  // can be filed.
  if (consultou && cStatSefaz != 0) {
    try {
      PrcConsultaEventoCartaCorrecao(c);
    } catch (const std::exception& e) {
      Mensagem(false, nfe.Ide.nNF, "ERRO", e.what(), arquivo);
    }
  }
}

// Follows the same order as ImportarNFe: read, signature, key, environment, consultation, storage.
// The differences are that the alerts come from the reader, that the key has no Id to fall back
// on, and that names are only put in upper case.
void ImportarCTe(const std::string& arquivo, bool consultar, const std::string& texto) {
  if (!DmDao || !dmNfeRec) throw EZUReException("Módulos de dados não criados");
  TCTeRecebido ct;
  try {
    ct = LerCTeRecebido(texto);
  } catch (const std::exception& e) {
    throw EZUReException(std::string("CTe::ERRO AO CARREGAR ARQUIVO XML PARA DENTRO DA ZURE: ") + e.what());
  }
  for (const std::string& alerta : ct.Alertas) Mensagem(true, ct.Dados.Numero, "ALERTA", alerta, arquivo);
  // The carrier's signature is checked like a supplier's; a CT-e that fails is stored nowhere.
  std::string erroAssinatura;
  if (!dmNfeRec->RAVuZEv().SSL().VerificarAssinatura(texto, erroAssinatura, "infCte"))
    throw EZUReException("Assinatura digital do CT-e inválida: " + erroAssinatura);
  const std::string chave = ChaveVerificada(ct.Chave, "");
  // The setting is reduced to the two values a document can carry: 1 stays 1 and anything else
  // counts as 2.
  if (ct.Dados.tpAmb != (WebService.Ambiente == 1 ? 1 : 2))
    throw EZUReException("Ambiente da nota fiscal diferente do configurado");
  bool consultou = false;
  TRespostaConsultaCTe resposta;
  if (consultar) {
    try {
      resposta = ConsultarCTeCarregado(chave, true);
      consultou = true;
    } catch (const std::exception& e) {
      // As for a note, a failed consultation is reported and the CT-e is then stored from its own
      // protocol.
      Mensagem(true, ct.Dados.Numero, "ERRO", std::string("NÃO FOI POSSÍVEL CONSULTAR A SEFAZ: ") + e.what(), arquivo);
    }
  }
  const int cStatSefaz = consultou ? resposta.cStat : 0;
  if (consultou && NotaCancelada(cStatSefaz) && ct.Dados.EmitCNPJCPF != Emitente.CNPJCPF)
    Mensagem(true, ct.Dados.Numero, "ERRO",
             "NOTA CANCELADA NA SEFAZ, VERIFIQUE JUNTO AO FORNECEDOR " + ct.Dados.EmitxNome, arquivo);
  if (consultou && cStatSefaz == 656)
    Mensagem(true, ct.Dados.Numero, "ERRO", "656 - Rejeição: Consumo Indevido", arquivo);
  // Over-use says nothing of the CT-e: it is stored from its own protocol.
  const bool respondeu = consultou && cStatSefaz != 656 && cStatSefaz != 0;

  GravarRecebido(chave, ct.Dados, ct.Modelo, AnsiUpperCase(ct.Dados.EmitxNome), AnsiUpperCase(ct.Dados.DestxNome), texto,
                 ct.nProt, ct.cStat, [&](TRowSet& nota) {
                   if (!respondeu) {
                     LogsSemConsulta(ct.cStat);
                     return;
                   }
                   LogsDaConsulta(nota, cStatSefaz, resposta.dhRecbto, resposta.nProtCancelamento,
                                  resposta.Cancelamento);
                 });
}

// Reads the file, sends its text to the importer of its model and leaves the moving of the file to
// the caller. Returning normally means that the document was stored; every failure is raised.
void ImportarXML(const std::string& arquivo, bool consultar) {
  std::error_code ec;
  if (!fs::is_regular_file(arquivo, ec)) throw EZUReException("Arquivo não encontrado! " + arquivo);
  const std::string texto = TextoRecebido(LerBytes(arquivo));
  // Empties the component's note list however the import ends, so a document that failed does not
  // stay loaded in it.
  struct TLimpa {
    ~TLimpa() {
      if (dmNfeRec) dmNfeRec->RAVuZEv().NotasFiscais().Clear();
    }
  } limpa;
  // The CT-e OS and the GTV-e are of the CT-e family: read, verified and consulted as a CT-e.
  const std::string modelo = ObterModelo(texto);
  // Whatever is not one of these three models goes to the NF-e path, including a text without a
  // model tag.
  if (modelo == "57" || modelo == "64" || modelo == "67") ImportarCTe(arquivo, consultar, texto);
  else ImportarNFe(arquivo, consultar, texto);
  Nota_Close();
}

void ImportarXMLCCe(const std::string&, bool) {}

// ----------------------------------------------------------------------- passes

namespace {

// One pass of a step over the folder: up to eleven files that the step acts on (imports,
// files or sets aside); a file of another step's kind is left for it and not counted, so that
// no kind waits behind another. A file that fails is listed and, once classified, moved to
// "ERROS"; the pass goes on.
template <typename F>
void Passagem(F tratar) {
  const std::string pasta = PastaEntradaXML();
  // Without a configured folder the step ends before touching the disk.
  if (pasta.empty()) return;
  std::error_code ec;
  // Creates the last level only: when the parent folder is missing nothing is made, and the
  // listing below has nothing to work on.
  fs::create_directory(pasta, ec);
  if (!ListaDoCicloIniciada()) ApagarListaDeErros(pasta);
  int tratados = 0;
  for (const std::string& arquivo : ArquivosDaPasta(pasta)) {
    if (tratados >= kArquivosPorPassagem) break;
    // Lets the interface repaint and react between files, as each of them may wait for the
    // authority.
    QCoreApplication::processEvents();
    std::vector<std::string> tipos;
    try {
      // A file that is gone counts even when the handler returned false: PrcVerificXML has then
      // moved it to the classification errors.
      if (tratar(pasta, arquivo, tipos) || !fs::exists(arquivo, ec)) ++tratados;
    } catch (const EArquivamento& e) {
      // The document is already stored and only its move failed, so the file is not sent to
      // "ERROS". In a later LoadXMLEntrada its key is found in the database and the file goes to
      // the duplicates.
      ++tratados;
      ListaDeErros(pasta, arquivo, e.what());
      AvisarNoCiclo(std::string("Importar XML: ") + e.what());
    } catch (const std::exception& e) {
      ++tratados;
      ListaDeErros(pasta, arquivo, e.what());
      // An empty tipos means that the failure came before the kind was known; such a file is
      // listed but stays in the folder.
      if (!tipos.empty() && fs::exists(arquivo, ec)) Mover(arquivo, pasta + "/ERROS/");
      AvisarNoCiclo(std::string("Importar XML: ") + e.what());
    }
  }
}

std::string PastaDuplicados(const std::string& pasta) { return pasta + "/ArqDuplic/" + Dia("ddmmyyyy") + "/"; }

}  // namespace

// Lives for one cycle: the list is emptied once here and then grows through all the passes. The
// flag is raised last, so if the deletion raises, later passes still try to delete the list
// themselves.
TListaDeErrosDoCiclo::TListaDeErrosDoCiclo() {
  const std::string pasta = PastaEntradaXML();
  if (!pasta.empty()) ApagarListaDeErros(pasta);
  ListaDoCicloIniciada() = true;
}

TListaDeErrosDoCiclo::~TListaDeErrosDoCiclo() { ListaDoCicloIniciada() = false; }

// Imports the NF-e and CT-e files whose key is not stored yet, consulting the authority for each,
// and sets the already stored ones aside as duplicates. Other kinds are left for the other steps.
void LoadXMLEntrada() {
  GravarLog(1, "LoadXMLEntrada");
  Passagem([](const std::string& pasta, const std::string& arquivo, std::vector<std::string>& tipos) {
    std::string chave;
    PrcVerificXML(tipos, arquivo, "", chave, "toma", "chNFe");
    if (chave.empty() && !tipos.empty() && tipos.front() == "CTe") {
      // The first call looked for chNFe and a CT-e names its key chCTe, so the file is classified
      // again; tipos is emptied first because types are appended.
      tipos.clear();
      PrcVerificXML(tipos, arquivo, "", chave, "toma", "chCTe");
    }
    for (const std::string& tipo : tipos) {
      if (tipo != "NFe" && tipo != "CTe") continue;
      // A key from outside is looked up only when it is a valid one.
      const std::string guardada = ChaveDeAcessoValida(chave) ? ChaveNoBanco(chave) : "";
      std::error_code ec;
      if (guardada.empty()) {
        // The import comes before the move, so a file is filed only when its document is stored. A
        // document with an invalid key also gets here and is refused by the import, which sends it
        // to "ERROS".
        ImportarXML(arquivo, true);
        MoverXMLImportado(arquivo, true);
      } else if (fs::exists(arquivo, ec)) {
        Mover(arquivo, PastaDuplicados(pasta));
      }
      return true;
    }
    return false;
  });
}

void LoadXMLCCeEntrada() {
  GravarLog(1, "LoadXMLCCeEntrada");
  Passagem([](const std::string&, const std::string& arquivo, std::vector<std::string>& tipos) {
    std::string chave;
    PrcVerificXML(tipos, arquivo, "", chave, "", "");
    // A file that holds no correction letter makes the handler return false, so it stays in the
    // folder for the other steps and does not use up the pass's limit.
    for (const std::string& tipo : tipos) {
      if (tipo != "CCe") continue;
      ImportarXMLCCe(arquivo, true);
      MoverXMLImportado(arquivo, true);
      return true;
    }
    return false;
  });
}

// Imports cancellation events and clears away what the other steps no longer need: a document
// already stored goes to the duplicates, one not stored yet remains in the folder for
// LoadXMLEntrada.
bool LoadNFeXML() {
  GravarLog(1, "LoadNFeXML");
  Passagem([](const std::string& pasta, const std::string& arquivo, std::vector<std::string>& tipos) {
    std::string chave;
    PrcVerificXML(tipos, arquivo, "", chave, "", "chNFe");
    // Covers documents between other parties, which lose their type but stay in the folder.
    if (tipos.empty()) return false;
    for (const std::string& tipo : tipos) {
      if (tipo != "Canc") continue;
      ImportarXMLEvento(arquivo);
      MoverXMLImportado(arquivo, true);
      return true;
    }
    // A document is set aside only once it is stored, and a correction letter only when no
    // step files it: nothing leaves the folder unimported.
    const std::string& tipo = tipos.front();
    const bool documento = tipo == "NFe" || tipo == "CTe";
    // Both conditions are needed: a key that is not valid is never looked up, and its document
    // stays where it is.
    if (documento && !(ChaveDeAcessoValida(chave) && !ChaveNoBanco(chave).empty())) return false;
    // While the correction-letter step is switched on, the file is left for it.
    if (tipo == "CCe" && ExecutaAoEnviar.LoadXMLCCeEntrada) return false;
    Mover(arquivo, PastaDuplicados(pasta));
    return true;
  });
  return false;
}

// ----------------------------------------------------------------------- events

namespace {

// Walks the letters loaded for the open note and moves the set's cursor, leaving it on the match
// or at the end. The sequence number identifies a letter within its note, which is what keeps a
// repeated import from adding it twice.
bool CartaGuardada(TRowSet& cartas, int sequencia) {
  for (cartas.First(); !cartas.Eof(); cartas.Next())
    if (cartas.FieldByName("CCE_SEQUENCIA").AsInteger() == sequencia) return true;
  return false;
}

// A registered correction letter of the note open in DmDao->cdsNota: its history row (65) and
// its NOTACCE row, with the event document as xml.
void GuardarCarta(const std::string& correcao, const nfe::TRetInfEvento& r, const std::string& xml) {
  TRowSet& nota = DmDao->cdsNota;
  TRowSet& cartas = DmDao->cdsNotaCCE;
  // Expects the note to be open, since its ID is copied into the new row, and a transaction
  // started by the caller, so that the history line and the letter are stored together.
  Save_Log(65, r.nProt, r.dhRegEvento);
  cartas.Append();
  cartas.FieldByName("CCE_ID").SetAsInteger(0);
  cartas.FieldByName("NOTA_ID").SetAsInteger(nota.FieldByName("ID").AsInt64());
  cartas.FieldByName("CCE_SEQUENCIA").SetAsInteger(r.nSeqEvento);
  // Cut to the lengths kept for these columns, counted in characters and not in bytes, so an
  // accented letter is never split.
  cartas.FieldByName("CCE_TEXTO").SetAsString(Utf8Substr(correcao, 0, 1000));
  cartas.FieldByName("CCE_USULOGIN").SetAsString(Utf8Substr(LoginUsuarioAtivo(), 0, 30));
  cartas.FieldByName("CCE_DATA").SetAsDateTime(DateOf(r.dhRegEvento));
  cartas.FieldByName("CCE_HORA").SetAsDateTime(r.dhRegEvento);
  cartas.FieldByName("STSCOD").SetAsInteger(65);
  cartas.FieldByName("CCE_PROTOCOLO").SetAsString(r.nProt);
  cartas.FieldByName("CCE_XML").SetAsString(xml);
  cartas.Post();
}

}  // namespace

// Applies the events of one file to the stored note: a registered correction letter is added once,
// and a cancellation fills the note's cancellation columns. A note already marked "CANCELADA" is
// left as it is, so reading the same file again changes nothing in it.
void ImportarXMLEvento(const std::string& arquivo) {
  if (!DmDao) throw EZUReException("Módulo de dados DmDao não criado");
  const std::string texto = TextoRecebido(LerBytes(arquivo));
  TRowSet& nota = DmDao->cdsNota;
  // Closes the note on every way out, the early return included; errors of the closing are
  // swallowed so that they cannot replace the one being raised.
  struct TFecha {
    ~TFecha() {
      try {
        Nota_Close();
      } catch (...) {
      }
    }
  } fecha;
  try {
    nfe::TRetEventoNFe evento;
    evento.XmlRetorno = texto;
    if (!evento.LerXml() || evento.retEvento.Count() == 0) throw EZUReException("Nenhum evento no arquivo");
    // The event's signature is checked like a note's; a forged one changes nothing.
    std::string erroAssinatura;
    if (dmNfeRec && !dmNfeRec->RAVuZEv().SSL().VerificarAssinatura(texto, erroAssinatura, "infEvento"))
      throw EZUReException("Assinatura digital do evento inválida: " + erroAssinatura);
    const std::string chave = evento.InfEvento.chNFe;
    if (!ChaveDeAcessoValida(chave)) throw EZUReException("Chave de acesso inválida no evento: \"" + chave + "\"");
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) {
      // An unknown note is recorded as a message and not raised, so the caller treats the event as
      // handled and files it. The commit keeps that message.
      if (dmNfeRec) dmNfeRec->GravaMSG(0, "ERRO", "NFe do Evento(s) Inexistente(s)!", arquivo);
      transacao.Commit();
      return;
    }
    for (int i = 0; i < evento.retEvento.Count(); ++i) {
      const nfe::TRetInfEvento& r = evento.retEvento.Items(i)->RetInfEvento;
      // The file is tied to one note by its key, and an answer that names another key is skipped.
      if (r.chNFe != chave) continue;
      // A registered correction letter the note lacks is stored as the consultation stores one.
      if (r.tpEvento == TZUReTipoEvento::teCCe && (r.cStat == 135 || r.cStat == 136) &&
          nota.FieldByName("ID").AsInt64() > 0 && !CartaGuardada(DmDao->cdsNotaCCE, r.nSeqEvento)) {
        GuardarCarta(evento.InfEvento.detEvento.xCorrecao, r, texto);
        continue;
      }
      if (r.tpEvento != TZUReTipoEvento::teCancelamento) continue;
      if (Trim(nota.FieldByName("SITUACAO").AsString()) == "CANCELADA") continue;
      nota.Edit();
      nota.FieldByName("NPROTCAN").SetAsString(r.nProt);
      nota.FieldByName("CSTAT").SetAsInteger(r.cStat);
      nota.FieldByName("FILE_CAN").SetAsString(texto);
      if (nota.FieldByName("DTREVISADO").IsNull()) nota.FieldByName("DTREVISADO").SetAsDateTime(Today());
      Save_Log(35, "", r.dhRegEvento);
      nota.Post();
    }
    // The set is posted here if a step above left it in edit, so that nothing stays pending at the
    // commit.
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    transacao.Commit();
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    if (nota.Active()) nota.CancelUpdates();
    throw EZUReException("ERRO AO INSERIR A CCE: " + erro);
  }
}

// Picks from a consultation answer the event document of the correction letter with this sequence
// number. With events 1, 2 and 3 in the answer, sequence 2 returns the second alone; when nothing
// matches, the whole answer comes back, so a caller cannot take the result as proof of a match.
std::string FiltraEventoCCe(const std::string& resposta, int sequencia) {
  GravarLog(1, "FiltraEventoCCe");
  std::string resultado = resposta;
  TLeitor leitor;
  leitor.Arquivo = resposta;
  if (!leitor.rExtrai(1, "retConsSitNFe").empty()) {
    for (int i = 1;; ++i) {
      std::string grupo = leitor.rExtrai(2, "procEventoNFe", "", i);
      // Both spellings of the group name are tried at each position, and the loop ends at the
      // first position where neither exists.
      if (grupo.empty()) grupo = leitor.rExtrai(2, "ProcEventoNFe", "", i);
      if (grupo.empty()) break;
      // The declaration is added when the extracted group lacks one, so the stored letter is a
      // complete XML document.
      const std::string documento = grupo.find("<?xml") != std::string::npos ? grupo : kDeclaracaoUTF8 + grupo;
      nfe::TRetEventoNFe ev;
      ev.XmlRetorno = documento;
      if (!ev.LerXml()) continue;
      if (ev.InfEvento.tpEvento == TZUReTipoEvento::teCCe && ev.InfEvento.nSeqEvento == sequencia) resultado = documento;
    }
  }
  GravarLog(3, "FiltraEventoCCe");
  return resultado;
}

// Stores the correction letters found in the answer the component already holds; it makes no call
// itself, so a consultation has to come first. Letters already stored are skipped, which makes it
// harmless to run again after each consultation.
void PrcConsultaEventoCartaCorrecao(nfe::TRAVuZEv& componente) {
  GravarLog(1, "PrcConsultaEventoCartaCorrecao");
  nfe::TNFeConsulta& consulta = componente.WebServices().Consulta();
  struct TFim {
    ~TFim() {
      try {
        Nota_Close();
      } catch (...) {
      }
      GravarLog(3, "Fim PrcConsultaEventoCartaCorrecao");
    }
  } fim;
  if (consulta.RetWS().empty()) return;
  // Only an authorised (100) or a cancelled (101) note is searched for letters. Over-use (656)
  // leaves a message, and other codes end here without one.
  if (consulta.cStat() != 100 && consulta.cStat() != 101) {
    if (consulta.cStat() == 656 && dmNfeRec)
      dmNfeRec->GravaMSG(0, "ERRO", "656 - " + consulta.XMotivo(), consulta.NFeChave());
    return;
  }
  nfe::TRetConsSitNFe ret("4.00");
  ret.XmlRetorno = consulta.RetWS();
  ret.LerXml();
  TRowSet& nota = DmDao->cdsNota;
  TRowSet& cartas = DmDao->cdsNotaCCE;
  try {
    TTransacaoGlobal transacao;
    // The key comes from the answer itself and is checked before it is used to open a row.
    if (!ChaveDeAcessoValida(ret.chNfe) || !Nota_Open(ret.chNfe)) {
      if (dmNfeRec) dmNfeRec->GravaMSG(0, "ERRO", "NFe do Evento(\"CCe\") Inexistente!", consulta.NFeChave());
      transacao.Commit();
      return;
    }
    if (nota.FieldByName("ID").AsInt64() > 0) {
      for (int i = 0; i < ret.procEventoNFe().Count(); ++i) {
        const nfe::TRetEventoNFe& ev = ret.procEventoNFe().Items(i)->RetEventoNFe;
        if (ev.InfEvento.tpEvento != TZUReTipoEvento::teCCe || ev.retEvento.Count() == 0) continue;
        const nfe::TRetInfEvento& r = ev.retEvento.Items(0)->RetInfEvento;
        if (CartaGuardada(cartas, r.nSeqEvento)) continue;
        // A letter registered and linked to the note is stored with its own event document; with
        // any other status only the code and reason go to the history, and no letter row is made.
        if (r.cStat == 135) {
          GuardarCarta(ev.InfEvento.detEvento.xCorrecao, r, FiltraEventoCCe(consulta.RetWS(), r.nSeqEvento));
        } else {
          Save_Log(63, std::to_string(r.cStat) + " - " + r.xMotivo, 0);
        }
      }
      if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    }
    transacao.Commit();
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    if (nota.Active()) nota.CancelUpdates();
    throw EZUReException("ERRO AO INSERIR A CCE: " + erro);
  }
}

}  // namespace tarvo
