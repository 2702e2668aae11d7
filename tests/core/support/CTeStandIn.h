#pragma once

// DMCTe's own component pointed at the stand-in authority of tests/support, and a road CT-e of
// the test certificate's company stored as the cycle leaves it after sending.

#include "core/support/CTeStandInBase.h"
#include <QVariant>

#include "core/support/AmbienteTeste.h"

namespace tarvo::teste {

// A database of the CT-e's issuer in homologation with DMCTe created over it (as the start-up
// makes it, then pointed at the stand-in) and the signed CT-e stored as sent: NOTA 10, FILE_REC
// the signed text.
class TBancoCTe {
public:
  TBancoCTe(const std::string& nome, const TStandInServer& ws, const std::string& iniExtra = "")
      : Banco(nome, "[WebService]\nAmbiente=1\n[Emitente]\nCNPJ=" + std::string(TCTeAssinado::Emissor) + "\n" + iniExtra) {
    Emitente.HomologacaoRetorno = Banco.Pasta + "/retorno/";
    Geral.Envio_por_usuario = false;
    Modulo = std::make_unique<TDMCTe>();
    DMCTe = Modulo.get();
    DMCTe->DataModuleCreate();
    Geral.PathAplicativo = Banco.Pasta + "/arqs_homologacao";
    ApontarCTeParaStandIn(DMCTe->ZUReCTe(), Pasta, ws);
    CTe = AssinarCTe(1234);
    Nota_Open(CTe.Chave);
    Nota_Gravar(*DMCTe->DocumentoCarregado(), 10, "", 57, 0);
    Nota_Close();
    DMCTe->ZUReCTe().Conhecimentos().Clear();
  }
  ~TBancoCTe() {
    Modulo.reset();
    DMCTe = nullptr;
  }
  TBancoCTe(const TBancoCTe&) = delete;
  TBancoCTe& operator=(const TBancoCTe&) = delete;

  // A column of the CT-e's row, as text ("<null>" for none).
  std::string Coluna(const std::string& coluna) const {
    const QVariant v = ValorSQL("SELECT " + coluna + " FROM NOTA WHERE CHNFE = '" + CTe.Chave + "'");
    return v.isNull() ? "<null>" : v.toString().toStdString();
  }

  TBancoTeste Banco;
  TTempFolder Pasta;
  TCTeAssinado CTe;
  std::unique_ptr<TDMCTe> Modulo;
};

}  // namespace tarvo::teste
