/*
 * Runs the shared table of digest cases through the comparison of a document's digest with the
 * protocol's, building both sides from one signed value, and checks the mismatch message.
 */
#include "dfe/messages/ConferenciaDigest.h"

#include <gtest/gtest.h>

#include "support/CasosDigest.h"

using namespace tarvo;

TEST(ConferenciaDigestTest, ProtocoloConfereComODocumentoPelaTabela) {
  const std::string assinado = "q7Wf0K2PZcd+3Y/8sbJ1xQmR4eA=";
  for (const teste::TCasoDigest& k : teste::CasosDigest()) {
    SCOPED_TRACE(k.Nome);
    if (!k.Validar) continue;  // the switch belongs to each family's settings
    EXPECT_EQ(DigestDoProtocoloConfere(k.DoDocumento(assinado), k.DoProtocolo(assinado)), k.Aceito);
  }
  EXPECT_EQ(TextoDigestNaoConfere("3525"), "DigestValue do documento 3525 não confere.");
}
