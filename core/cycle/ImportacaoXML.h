#pragma once

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"

namespace tarvo::nfe {
class TRAVuZEv;
}

namespace tarvo {

// The import of documents and events received from suppliers and carriers through the
// received-XML folder ([Geral] PastaEntradaXML).

// Received files above this size are refused before they are read.
constexpr std::size_t kTamanhoMaximoXMLRecebido = 5 * 1024 * 1024;

// Classifies one XML document (the text, or the file when the text is blank) into kinds:
// "NFe", "CTe", "CCe" (event 110110) and "Canc" (event 110111), from its elements. A note or
// CT-e that is neither issued by nor addressed to [Emitente] CNPJ gets no kind. With a key tag,
// chave gets that element's content (upper case). A file that is not XML, or of no kind, is
// moved to the classification error folder; a message is shown unless it was only of no kind.
// Never raises an ordinary error.
void PrcVerificXML(std::vector<std::string>& tipos, const std::string& arquivo, const std::string& xml,
                   std::string& chave, const std::string& tagAlternativa, const std::string& tagChave);

// The CNPJ of the first element of that name (any namespace) of the document; empty when the
// element or its CNPJ is missing or the text is not XML.
std::string ExtrairCNPJGrupo(const std::string& xml, const std::string& tag);

// The correction letter of that sequence cut out of a consultation answer, as a document of
// its own; the whole answer when it holds none.
std::string FiltraEventoCCe(const std::string& resposta, int sequencia);

// Stores the correction letters of the component's last consultation answer that the note
// lacks (status 65 and a NOTACCE row for a registered one, status 63 for a refused one).
void PrcConsultaEventoCartaCorrecao(nfe::TRAVuZEv& componente);

// The cycle step over the received event files: cancellations imported and filed; documents
// already stored (and correction letters when no step files them) set aside in "ArqDuplic";
// documents not yet imported left for the import. Always false.
bool LoadNFeXML();
// The events of one event file for its note: a cancellation (status 35, NPROTCAN, FILE_CAN)
// and a registered correction letter the note lacks (status 65 and its NOTACCE row).
void ImportarXMLEvento(const std::string& arquivo);

// The received-XML steps of one cycle share one error list ("ERROS/ListaDeXML.txt"): the
// guard starts it (a list that cannot be deleted raises "Erro ao apagar: " + path) and each
// step appends to it while the guard lives. Outside a cycle each step starts its own.
class TListaDeErrosDoCiclo {
public:
  TListaDeErrosDoCiclo();
  ~TListaDeErrosDoCiclo();
  TListaDeErrosDoCiclo(const TListaDeErrosDoCiclo&) = delete;
  TListaDeErrosDoCiclo& operator=(const TListaDeErrosDoCiclo&) = delete;
};

// The cycle steps over the received documents: up to eleven files a pass.
void LoadXMLEntrada();
void LoadXMLCCeEntrada();

// Imports one NF-e or CT-e file (a CT-e OS and a GTV-e as a CT-e); raises "Arquivo não encontrado! " + path when it is missing.
void ImportarXML(const std::string& arquivo, bool consultar);
// Received correction-letter files are only filed.
void ImportarXMLCCe(const std::string& arquivo, bool consultar);
void ImportarNFe(const std::string& arquivo, bool consultar, const std::string& texto);
void ImportarCTe(const std::string& arquivo, bool consultar, const std::string& texto);

// The two characters after the first "<mod>" of the text.
std::string ObterModelo(const std::string& xml);

// Files the documents matching the path (a name or a mask) into today's archive folder of
// received XML; an archived file of the same name is first renamed with the time as its
// extension. With levantarErro a failed move raises "Erro ao Mover: " + folder + name.
void MoverXMLImportado(const std::string& caminho, bool levantarErro);

// Geral.PathAplicativo + direction + "/xml/yyyy/mm/dd/" of the date.
std::string PastaXML(const std::string& direcao, TDateTime data);

// A name normalised for NOTA: upper case, without accents and the characters that break the
// ERP's files, cut to 60 characters.
std::string NormalizarNome(const std::string& nome);

}  // namespace tarvo
