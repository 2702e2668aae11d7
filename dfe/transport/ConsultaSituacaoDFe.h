#pragma once

// The situation query of one document by its access key (consSit… / retConsSit…), one shape for
// the document families: the key, the choice of extracting the events, and the answer's common
// fields. The family gives the address, the request, the reading of its answer and what the
// answer does to the documents of its list.

#include <cstddef>
#include <initializer_list>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/messages/RetornoDFe.h"
#include "dfe/transport/DFeWebService.h"

namespace tarvo {

// TServico: the family's web service (derived from TDFeWebService).
template <class TServico>
class TConsultaSituacaoDFe : public TServico, public TRespostaDFe {
public:
  // The key asked for: letters and digits, upper case.
  const std::string& ChaveDFe() const { return FChaveDFe; }
  bool ExtrairEventos() const { return FExtrairEventos; }
  void SetExtrairEventos(bool v) { FExtrairEventos = v; }

  const std::string& Protocolo() const { return FProtocolo; }
  TDateTime DhRecbto() const { return FRetorno.dhRecbto; }
  const std::string& XMotivo() const { return FRetorno.xMotivo; }

protected:
  using TServico::TServico;

  // The file-name stems and the answer emptied, the environment and state of the settings in
  // its place; the key and ExtrairEventos stay.
  void LimparResposta() {
    this->FPArqEnv = "ped-sit";
    this->FPArqResp = "sit";
    FRetorno.LimparRetorno(this->FPConfiguracoes);
    FProtocolo.clear();
  }

  // AValue's letters and digits, upper case, become the key; false (the key unchanged) when
  // they form no valid access key. A value equal to the key is taken as it stands.
  bool DefinirChave(const std::string& AValue) {
    if (AValue == FChaveDFe) return true;
    if (!ValidarChave(AValue)) return false;
    FChaveDFe = UpperCase(LimparChaveAcesso(AValue));
    return true;
  }

  // The file name of an event the answer brings: its Id without the "ID" letters (type, key,
  // sequence), letters and digits only, at most AComprimento characters (the family's Id
  // length); the time stamp when it has none.
  static std::string NomeDoEvento(const std::string& AId, std::size_t AComprimento) {
    std::string id = Trim(AId);
    if (StartsText("ID", id)) id = id.substr(2);
    id = OnlyAlphaNum(id);
    if (id.size() > AComprimento) id.resize(AComprimento);
    return id.empty() ? FormatDateTime("yyyymmddhhnnss", Now()) : id;
  }

  // What a processed document's envelope holds between its start and end tags, for the first
  // of AEnvelopes (its root's names: "nfeProc", "cteProc"…) the text has; empty without one.
  static std::string ConteudoDoEnvelope(const std::string& AXml, std::initializer_list<const char*> AEnvelopes) {
    for (const char* envelope : AEnvelopes) {
      const std::size_t ini = AXml.find(std::string("<") + envelope);
      if (ini == std::string::npos) continue;
      const std::size_t fimAbre = AXml.find('>', ini);
      const std::size_t fim = AXml.rfind(std::string("</") + envelope + ">");
      if (fimAbre == std::string::npos || fim == std::string::npos || fim < fimAbre) return {};
      return AXml.substr(fimAbre + 1, fim - fimAbre - 1);
    }
    return {};
  }

  std::string FChaveDFe;
  bool FExtrairEventos = false;
  std::string FProtocolo;
};

}  // namespace tarvo
