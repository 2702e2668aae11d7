#pragma once

// What the command line does with CT-e files (CT-e, CT-e OS, GTV-e, simplified CT-e), apart from
// Qt: the CT-e model has a member named like one of Qt's macros. Each routine raises with the
// reason of a refusal, and gives back what it found as named fields of the file's result.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/component/CalendarioLeiautes.h"

namespace tarvo {

class TDMCTe;

// The named fields of a file's result, in order ("chave", "pacote", "pdf"...).
using TCamposResultado = std::vector<std::pair<std::string, std::string>>;

// Whether the text holds a CT-e of any model (its signed group, infCte), rather than a note.
bool EhArquivoCTe(const std::string& texto);

// Validated against the package of the calendar's row of its issue date (the schemas below
// pastaSchemas): "pacote".
void ValidarArquivoCTe(const std::string& arquivo, const std::string& pastaSchemas, TCamposResultado& campos);
// The signature checked: "chave".
void VerificarArquivoCTe(const std::string& arquivo, TCamposResultado& campos);
// The DACTE drawn to PDF into the folder: "pdf".
void ImprimirArquivoCTe(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos);

// The answer of an authority's status service.
struct TRespostaStatus {
  std::string UF;
  std::string Ambiente;
  int cStat = 0;
  std::string xMotivo;
  std::string dhRecbto;  // "yyyy-mm-ddThh:nn:ss" as the authority wrote its clock
};

// What the status service of a component (NF-e, CT-e, MDF-e) says of the configured state and
// environment; raises when the authority does not answer.
template <class TComponente>
TRespostaStatus PerguntarStatus(TComponente& c) {
  auto& status = c.WebServices().StatusServico();
  TRespostaStatus r;
  r.UF = c.Configuracoes().WebServices().UF();
  r.Ambiente = NomeAmbiente(c.Configuracoes().WebServices().Ambiente());
  status.Executar();
  r.cStat = status.cStat();
  r.xMotivo = status.xMotivo();
  r.dhRecbto = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", status.dhRecbto());
  return r;
}

// A data module made as the program makes it, its global reference set while it lives, without
// the handler that records each step of a sending: the command line records nothing.
template <class TModulo, class TComponenteDoModulo>
std::unique_ptr<TModulo> CriarModuloSemRegistro(TModulo*& global, TComponenteDoModulo componente) {
  auto modulo = std::make_unique<TModulo>();
  global = modulo.get();
  try {
    modulo->DataModuleCreate();
    componente(*modulo).SetOnStatusChange(nullptr);
  } catch (...) {
    global = nullptr;
    throw;
  }
  return modulo;
}

// The outcome of sending one document and waiting for its answer.
struct TRespostaEnvio {
  std::string Chave;
  bool Autorizado = false;
  int cStat = 0;          // 0 when the authority gave none
  std::string Motivo;     // the authority's reason, or why nothing came
  std::string nProt;
  std::string Xml;        // the authorised document as stored, with its protocol
};

// The CT-e component as the program sets it up from the settings (state, environment,
// certificate, addresses), without the database: the handler that records each step of a sending
// in it is taken off. The NF-e module must exist while it is made (it reads the settings).
class TModuloCTe {
public:
  TModuloCTe();
  ~TModuloCTe();
  TModuloCTe(const TModuloCTe&) = delete;
  TModuloCTe& operator=(const TModuloCTe&) = delete;

  // Signed with the settings' certificate, validated, written as <key>-cte.xml in the folder:
  // "assinado".
  void Assinar(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos);
  // Raises when the authority does not answer.
  TRespostaStatus Status();
  // Signs, validates and sends the file's only CT-e synchronously; what the authority said. A
  // file that holds no CT-e, or more than one, raises.
  TRespostaEnvio Enviar(const std::string& arquivo);

private:
  std::unique_ptr<TDMCTe> FModulo;
};

}  // namespace tarvo
