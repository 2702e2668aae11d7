#pragma once

// An authorised NF-e of the shared fixtures stored as the cycle leaves it: a NOTA row with its
// processed XML, its protocol and history row 25, archived in the dated tree.

#include <memory>
#include <string>

#include "core/base/Configuracao.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/support/AmbienteTeste.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "support/SmtpStandIn.h"
#include "support/StandInServer.h"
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
  const TDadosDocumento doc = DocumentoDaNFe(*c.NotasFiscais().Items(0));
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

// The one SMTP stand-in of the test process (its start is the slow part).
inline TSmtpStandIn& SmtpDosTestes() {
  static TSmtpStandIn s;
  return s;
}

// The same, emptied and set back to its defaults, for the start of a test.
inline TSmtpStandIn& SmtpLimpo() {
  TSmtpStandIn& s = SmtpDosTestes();
  s.Limpar();
  s.Configurar({});
  return s;
}

// A database and a Tarvo.ini that mail the note's issuer's documents through the stand-in:
// homologation, the issuer of the note, the default account padrao@emissor.com.br trusting the
// test CA; emitente and email add keys to their sections. The note is stored.
inline std::unique_ptr<TBancoTeste> BancoDeEmail(const std::string& nome, const std::string& pastaErros,
                                                 const std::string& emitente, const std::string& email,
                                                 const std::string& resto, TNotaAutorizada& nota) {
  auto banco = std::make_unique<TBancoTeste>(
      nome, "[WebService]\nAmbiente=1\n[Emitente]\nCNPJ=" + std::string(TNotaAutorizada::Emissor) + "\n" + emitente +
                "[Email]\nHost=127.0.0.1\nPort=" + std::to_string(SmtpDosTestes().PortaSmtp()) +
                "\nUser=padrao@emissor.com.br\nArquivoCA=" + TTestCertificates::Get().CA() + "\n" + email +
                "[SERVICES]\nPASTA_ERROS=" + pastaErros + "\n" + resto);
  Emitente.HomologacaoRetorno = banco->Pasta + "/retorno/";
  Geral.PathAplicativo = banco->Pasta + "/arqs_homologacao";
  Geral.Envio_por_usuario = false;
  nota = ArmazenarNotaAutorizada();
  return banco;
}

}  // namespace tarvo::teste
