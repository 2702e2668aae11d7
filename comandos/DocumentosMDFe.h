#pragma once

// What the command line does with MDF-e files, apart from Qt as the CT-e's (the manifest's model
// has a member named like one of Qt's macros): the same routines, fields and answers.

#include <memory>
#include <string>

#include "comandos/DocumentosCTe.h"

namespace tarvo {

class TDMMDFe;

// Whether the text holds a transport manifest (its signed group, infMDFe).
bool EhArquivoMDFe(const std::string& texto);

// Validated against the package of the calendar's row of its issue date: "chave", "pacote".
void ValidarArquivoMDFe(const std::string& arquivo, const std::string& pastaSchemas, TCamposResultado& campos);
// The signature checked: "chave".
void VerificarArquivoMDFe(const std::string& arquivo, TCamposResultado& campos);
// The DAMDFE drawn to PDF into the folder: "pdf".
void ImprimirArquivoMDFe(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos);

// The MDF-e component as the program sets it up from the settings, without the database. The
// NF-e module must exist while it is made (it reads the settings).
class TModuloMDFe {
public:
  TModuloMDFe();
  ~TModuloMDFe();
  TModuloMDFe(const TModuloMDFe&) = delete;
  TModuloMDFe& operator=(const TModuloMDFe&) = delete;

  // Signed with the settings' certificate, validated, written as <key>-mdfe.xml: "assinado".
  void Assinar(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos);
  // Raises when the authority does not answer.
  TRespostaStatus Status();
  // Signs, validates and sends the file's only manifest; what the authority said.
  TRespostaEnvio Enviar(const std::string& arquivo);

private:
  std::unique_ptr<TDMMDFe> FModulo;
};

}  // namespace tarvo
