// The readers of cancellations around a consultation: the cancellation cut out of a
// consultation answer, and a stored cancellation document read into the event record.
#include "core/cycle/Consulta.h"

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"

namespace tarvo::teste {
namespace {

// The XML under test is put together from small builders that nest: RetEvento goes into
// ProcEvento, and that into RetConsSit. ExtrairEventoCancelamento is checked on the exact text it
// cuts out, LerCancelamentoNFe on the fields it sets in a TEvento. No server or database takes
// part. The expected values come from the same pieces as the input, so a change to a builder moves
// both sides, except for the literal tags in Normalizado.
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The key agrees with the documents built below: after 35 and 2503 comes the CNPJ 11222333000181,
// which ProcEvento also writes, then model 55. Constants of one file are initialised in order, so
// this one must stay above kRetCanc, which is built from it.
const std::string kChave = "35250311222333000181550010000001011000202402";

std::string RetEvento(const std::string& tpEvento, int cStat, const std::string& xEvento, const std::string& nProt) {
  return "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" +
         kChave + "</chNFe><tpEvento>" + tpEvento + "</tpEvento><xEvento>" + xEvento +
         "</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2025-03-11T09:00:05-03:00</dhRegEvento><nProt>" + nProt +
         "</nProt></infEvento></retEvento>";
}

// A processed event as the authority's consultation answer carries it.
std::string ProcEvento(const std::string& tpEvento, const std::string& descricao, const std::string& nProt) {
  // Id is "ID", the six digits of the event type, the 44 of the key and the sequence as two
  // digits: 2 + 6 + 44 + 2 = 54 characters. Here versao stands before xmlns on the root, and
  // evento declares the namespace again; Normalizado undoes both.
  return "<procEventoNFe versao=\"1.00\" xmlns=\"" + kNs + "\"><evento xmlns=\"" + kNs +
         "\" versao=\"1.00\"><infEvento Id=\"ID" + tpEvento + kChave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
         "<CNPJ>11222333000181</CNPJ><chNFe>" + kChave + "</chNFe><dhEvento>2025-03-11T09:00:00-03:00</dhEvento><tpEvento>" +
         tpEvento + "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
         "<descEvento>" + descricao + "</descEvento></detEvento></infEvento></evento>" +
         RetEvento(tpEvento, 135, descricao + " registrado", nProt) + "</procEventoNFe>";
}

// The older form of cancellation, with a status and protocol of its own and no event around it. It
// declares no namespace, and its date has no zone offset.
const std::string kRetCanc =
    "<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_006</verAplic><cStat>101</cStat>"
    "<xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35</cUF><chNFe>" + kChave +
    "</chNFe><dhRecbto>2012-01-05T10:00:00</dhRecbto><nProt>135120000000055</nProt></infCanc></retCancNFe>";

std::string RetConsSit(const std::string& conteudo) {
  return "<retConsSitNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>101</cStat>"
         "<xMotivo>Cancelamento de NF-e homologado</xMotivo><chNFe>" + kChave + "</chNFe>" + conteudo + "</retConsSitNFe>";
}

// The event document as the archive keeps it: the namespace on the root only.
std::string Normalizado(const std::string& procEvento) {
  std::string r = procEvento;
  // The searched text must match what ProcEvento writes, attribute order included. If it is not
  // found, find gives npos and replace throws std::out_of_range, so a change to those tags has to
  // be made here too.
  r.replace(r.find("<procEventoNFe versao=\"1.00\" xmlns=\"" + kNs + "\">"),
            std::string("<procEventoNFe versao=\"1.00\" xmlns=\"" + kNs + "\">").size(),
            "<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\">");
  r.replace(r.find("<evento xmlns=\"" + kNs + "\" versao=\"1.00\">"),
            std::string("<evento xmlns=\"" + kNs + "\" versao=\"1.00\">").size(), "<evento versao=\"1.00\">");
  // The single space between the declaration and the root is part of the expected text.
  return kDecl + " " + r;
}

TEST(ExtrairEventoCancelamento, TheCancellationOfAConsultationAnswerAsADocumentOfItsOwn) {
  const std::string cce = ProcEvento("110110", "Carta de Correcao", "135250000000050");
  const std::string cancelamento = ProcEvento("110111", "Cancelamento", "135250000000099");
  struct TCaso {
    const char* Nome;
    std::string Resposta;
    std::string Esperado;
  };
  // The correction letter comes first in the first case, so taking the first event would fail.
  // RetConsSit states 101 even when it holds only the letter, and the result is still empty: the
  // event type decides, not the status of the answer. A cancellation under another root is not
  // taken either.
  const TCaso casos[] = {
      {"carta e cancelamento", RetConsSit(cce + cancelamento), Normalizado(cancelamento)},
      {"so a carta", RetConsSit(cce), ""},
      {"cancelamento antigo", RetConsSit(kRetCanc), kDecl + " " + kRetCanc},
      // The legacy group an answer keeps beside the event is not the cancellation.
      {"evento com grupo antigo vazio", RetConsSit("<retCancNFe versao=\"2.00\"></retCancNFe>" + cancelamento),
       Normalizado(cancelamento)},
      {"outra resposta", "<retConsReciNFe>" + cancelamento + "</retConsReciNFe>", ""},
      {"vazio", "", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(ExtrairEventoCancelamento(c.Resposta), c.Esperado);
  }
}

TEST(LerCancelamentoNFe, StoredCancellationsOfEveryShapeAndOthersLeftAlone) {
  struct TCaso {
    const char* Nome;
    std::string Texto;
    std::string cStat, xMotivo, nProt, Recebido;
  };
  // Two protocols stand in this document: 135120000000001 in the request, and 135120000000055 in
  // the return. The reader must give the second, the cancellation's own.
  const std::string procCanc = "<procCancNFe versao=\"2.00\" xmlns=\"" + kNs + "\"><cancNFe versao=\"2.00\"><infCanc>"
                               "<tpAmb>2</tpAmb><xServ>CANCELAR</xServ><chNFe>" + kChave +
                               "</chNFe><nProt>135120000000001</nProt><xJust>Erro de digitacao</xJust></infCanc></cancNFe>" +
                               kRetCanc + "</procCancNFe>";
  // An event registered with 135 is read as 101 with the text of a homologated cancellation, so
  // old and new forms give the same status. The date is that of the registration, 09:00:05, not
  // the 09:00:00 of dhEvento.
  const TCaso casos[] = {
      {"evento registrado", ProcEvento("110111", "Cancelamento", "135250000000099"), "101",
       "Cancelamento de NF-e homologado", "135250000000099", "2025-03-11 09:00:05"},
      {"retorno do evento", RetEvento("110111", 135, "Cancelamento registrado", "135250000000098"), "101",
       "Cancelamento de NF-e homologado", "135250000000098", "2025-03-11 09:00:05"},
      {"carta de correcao", RetEvento("110110", 135, "Carta de Correcao registrada", "135250000000050"), "", "", "", ""},
      {"consulta com evento", RetConsSit(ProcEvento("110110", "Carta de Correcao", "135250000000050") +
                                         ProcEvento("110111", "Cancelamento", "135250000000097")),
       "101", "Cancelamento de NF-e homologado", "135250000000097", "2025-03-11 09:00:05"},
      {"cancelamento antigo", procCanc, "101", "Cancelamento de NF-e homologado", "135120000000055", "2012-01-05 10:00:00"},
      {"outro documento", "<nfeProc><NFe/></nfeProc>", "", "", "", ""},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TEvento e;
    // A date found in none of the documents, so that a record left alone can be told from one
    // written with an empty or current date.
    e.dhRecbto = EncodeDateTime(2020, 1, 2, 3, 4, 5, 0);
    LerCancelamentoNFe(c.Texto, e);
    EXPECT_EQ(e.cStat, c.cStat);
    EXPECT_EQ(e.xMotivo, c.xMotivo);
    EXPECT_EQ(e.nProt, c.nProt);
    // An empty cStat marks the texts that are no cancellation: the type stays EvNormal and the
    // date set above survives.
    if (c.cStat.empty()) {
      EXPECT_EQ(e.TypeEv, TTypeEvento::EvNormal);
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", e.dhRecbto), "2020-01-02 03:04:05");
      continue;
    }
    EXPECT_EQ(e.TypeEv, TTypeEvento::EvCancelamento);
    EXPECT_EQ(e.chNFe, kChave);
    EXPECT_EQ(e.tpAmb, "2");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", e.dhRecbto), c.Recebido);
  }
}

}  // namespace
}  // namespace tarvo::teste
