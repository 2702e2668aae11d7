#include "core/base/LeiautesEmVigor.h"

#include <exception>

#include "core/base/Log.h"
#include "dfe/component/CalendarioLeiautes.h"

namespace tarvo {

TLeiautesEmVigor LeiautesEmVigor(const std::string& pastaSchemas, const std::string& pastaSchemasNFSe,
                                 TZUReTipoAmbiente ambiente, TDateTime hoje) {
  TLeiautesEmVigor r;
  try {
    const TCalendarioLeiautes& calendario = TCalendarioLeiautes::DoPrograma();
    for (const std::string& documento : calendario.Documentos())
      r.Linhas.push_back(calendario.Situacao(documento, ambiente, hoje).Texto);
    if (pastaSchemas.empty()) {
      // Without the folder, every package would be "looked for" beside the program.
      r.Faltas.push_back("Pasta dos Schemas XML não informada");
    } else {
      for (const char* familia : {"nfe", "cte", "mdfe"})
        for (std::string& f : PacotesAusentes(calendario, pastaSchemas, familia, hoje))
          r.Faltas.push_back(std::move(f));
    }
    if (!pastaSchemasNFSe.empty())
      for (std::string& f : PacotesAusentes(calendario, pastaSchemasNFSe, "nfse", hoje))
        r.Faltas.push_back(std::move(f));
  } catch (const std::exception& e) {
    // A calendar beside the program that does not read is said where the rows would be.
    r.Faltas.push_back(e.what());
  }
  return r;
}

void RegistrarLeiautesNoLog(const TLeiautesEmVigor& leiautes) {
  for (const std::string& l : leiautes.Linhas) GravarLog(1, "Leiaute em vigor: " + l);
  for (const std::string& f : leiautes.Faltas) GravarLog(1, "ATENÇÃO: " + f);
}

}  // namespace tarvo
