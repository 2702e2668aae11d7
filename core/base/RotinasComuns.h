#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarvo {

// Small routines the core shares. Lists of lines are vectors of UTF-8 strings.

// The XML declaration the core puts before the documents it keeps and writes.
inline const std::string kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The authority's status code (cStat) of an NF-e: authorised, denied, cancelled; and the codes
// with which it accepts a cancellation (the legacy request's or the event's).
inline bool NotaAutorizada(int cStat) { return cStat == 100 || cStat == 150; }
inline bool NotaDenegada(int cStat) { return cStat == 110 || cStat == 301 || cStat == 302; }
inline bool NotaCancelada(int cStat) { return cStat == 101 || cStat == 135 || cStat == 151; }
inline bool CancelamentoAceito(int cStat) { return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155; }

// Writes a text file that begins with the UTF-8 byte-order mark, replacing one of the same
// path; a blank folder means PastaTemp. The folder is joined with a "/" when it lacks one.
// Never raises; the result is the path in all cases.
std::string GravarArquivoTexto(const std::string& nomeArquivo, const std::string& conteudo,
                               const std::string& pasta);
// Appends one line (and a line end) to a text file, creating it when missing; never raises.
void GravarLinhaArquivo(const std::string& linha, const std::string& arquivo);

bool IntInArray(int valor, std::initializer_list<int> valores);
bool IntInArray(int valor, const std::vector<int>& valores);
// Keeps only "0" to "9".
std::string SomenteNumeros(const std::string& texto);
// The temporary folder (TMPDIR, else /tmp) with a trailing "/".
std::string PastaTemp();
void SubstituirNaLista(const std::string& antigo, const std::string& novo, std::vector<std::string>& lista);
// Upper-cased content of the first element of that name (no attributes on the opening tag).
std::string ExtrairValorTag(const std::string& xml, const std::string& tag);
// IBGE state code → abbreviation; empty for any other code.
std::string CodigoUFParaSigla(int codigo);
// Abbreviation → IBGE state code; 0 for any other text.
int SiglaParaCodigoUF(const std::string& sigla);

// CPF check digits, the text padded with zeros on the left to 11; raises EConvertError on a
// character that is not a digit.
bool ValidaCPF(const std::string& cpf);
// CNPJ check digits (the alphanumeric CNPJ of the layout in force: 12 letters or digits and 2
// check digits, each character worth its code minus 48), padded with zeros on the left to 14.
// An empty text is not a valid CNPJ. Raises EConvertError on any other character.
bool ValidaCNPJ(const std::string& cnpj);

// A plain upper-case ASCII field of exactly the width (the ERP return file's fields).
std::string FormatarCampo(const std::string& texto, int largura, bool alinharEsquerda, char preenchimento);

// Folder listings, sorted by name; masks match without regard to case ("*" and "?").
void ListarSubpastas(const std::string& pasta, std::vector<std::string>& lista);
void ListarArquivos(const std::string& pasta, const std::string& mascara, std::vector<std::string>& lista);
void CopiarLinhas(const std::vector<std::string>& origem, std::vector<std::string>& destino);
void BuscarArquivos(std::vector<std::string>& resultado, const std::string& pasta, const std::string& mascara,
                    bool caminhoCompleto, bool recursivo);
bool MascaraConfere(const std::string& nome, const std::string& mascara);

}  // namespace tarvo
