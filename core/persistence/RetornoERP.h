#pragma once

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// The state of a return file before it was rewritten, so that a save that fails afterwards
// can put it back.
struct TRetornoAnterior {
  std::string Arquivo;  // empty: nothing was written
  bool Existia = false;
  std::string Conteudo;
};

// The fields of one return line.
struct TDadosRetorno {
  std::string TPAMB, CNPJ_EMITENTE, SERIE, NUMERO, CHNFE, Protocolo, CNPJ_DESTINATARIO;
  TDateTime EMISSAO = 0;
  int Status = 0;
};

// The 120-character line and its CR LF.
std::string LinhaArquivoRetorno(const TDadosRetorno& dados);
// TPAMB_CNPJ_SERIE_NUMERO.RET
std::string NomeArquivoRetorno(const TDadosRetorno& dados);
// The return folder of an environment (with the login's subfolder when the entry is per user),
// ending with "/".
std::string PastaRetorno(int tpAmb);

// Appends a history row to the note open in DmDao->cdsNota and writes its return file.
void Save_Log(int status, const std::string& texto, TDateTime momento, TRetornoAnterior* anterior = nullptr);
// Only the history row (a note save writes the return file once the row is applied).
void RegistrarLogNota(int status, const std::string& texto, TDateTime momento);
// Writes the return file of the open note for the status (nothing for a received note or a
// correction-letter status).
void GerarArquivoRetorno(int status, TRetornoAnterior* anterior = nullptr);
void RestaurarArquivoRetorno(const TRetornoAnterior& anterior);

}  // namespace tarvo
