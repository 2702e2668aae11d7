#pragma once

// An authorised NF-e of the shared fixtures stored as the cycle leaves it: a NOTA row with its
// processed XML, its protocol and history row 25, archived in the dated tree.

#include <string>

#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/startup/DmNfe.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

struct TNotaAutorizada {
  static constexpr const char* Chave = "41170706117473000150550010000463201612756527";
  static constexpr const char* Emissor = "06117473000150";
  static constexpr const char* Protocolo = "141170000487910";
  static constexpr int Numero = 46320;
  std::string Xml;
  int Id = 0;
};

// Stores the note; Emitente.CNPJCPF, the return folder and Geral.PathAplicativo must be set.
inline TNotaAutorizada ArmazenarNotaAutorizada() {
  nfe::RegistrarConversoesNFe();
  TNotaAutorizada n;
  n.Xml = ReadTestFile(SharedPath("fixtures/outside/nfe400-hom-procNFe.xml"));
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  c.NotasFiscais().Clear();
  c.NotasFiscais().LoadFromString(n.Xml, false);
  const TDadosDocumento doc = DadosDaNota(*c.NotasFiscais().Items(0));
  Nota_Open(TNotaAutorizada::Chave);
  Nota_Gravar(doc, 25, "", 55, 0);
  TRowSet& nota = DmDao->cdsNota;
  nota.Edit();
  nota.FieldByName("FILE_XML").SetAsString(n.Xml);
  nota.FieldByName("NPROT").SetAsString(TNotaAutorizada::Protocolo);
  nota.Post();
  n.Id = nota.FieldByName("ID").AsInteger();
  Nota_Close();
  c.NotasFiscais().Clear();
  return n;
}

}  // namespace tarvo::teste
