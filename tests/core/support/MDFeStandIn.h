#pragma once

// The MDF-e of the ERP against the stand-in authority of the transport documents: the one
// authority of a test program, a CT-e it authorised for the manifests to carry, and the
// manifest file the ERP writes into the entry folder.

#include <stdexcept>
#include <string>

#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/Conhecimentos.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "mdfe/services/MDFeStandInTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::teste {

inline TStandInServer& AutoridadeDeTransporte() {
  static TStandInServer ws({}, mdfe::teste::AutoridadeTransporte());
  return ws;
}

// A CT-e of the test certificate's company authorised by the authority; its key.
inline std::string CTeAutorizadoPelaAutoridade(int nCT) {
  TTempFolder pasta;
  auto c = cte::teste::NovoComponenteStandIn(pasta, AutoridadeDeTransporte());
  cte::Conhecimento& ct = *c->Conhecimentos().Add();
  ct.CTe() = cte::teste::CTeRodoviario(nCT);
  if (!c->Enviar(1, false, true) || !ct.Confirmado()) throw std::runtime_error("CT-e não autorizado");
  return ct.NumID();
}

// The road manifest of the test certificate's company, number nMDF, issued now and carrying the
// CT-e given, written where the ERP writes it; the file.
inline std::string EscreverManifestoDeEntrada(const std::string& arquivo, int nMDF, const std::string& chaveCTe) {
  mdfe::TMDFe m = mdfe::teste::RodoviarioIcp();
  m.ide.nMDF = nMDF;
  m.ide.dhEmi = Now();
  // One truck per manifest: the authority keeps the trips of every test open until closed.
  m.rodo.veicTracao.placa = "MDF" + IntToStrZero(nMDF, 4);
  m.infDoc.infMunDescarga.Items(0)->infCTe.Items(0)->chave = chaveCTe;
  WriteTestFile(arquivo, mdfe::teste::Escrever(m));
  return arquivo;
}

}  // namespace tarvo::teste
