#pragma once

#include <string>

#include "dfe/base/DateTime.h"

namespace tarvo {

// The mail of one registered correction letter: its processed event as "<key>CCe.xml" and its
// print-out as "<key>CCe.pdf", from the current account of the Email record. The letter-list
// window drives it with a person watching; the cycle, after a letter was registered, in silent
// mode, where the recipients are gathered from the note and no box waits for anybody.
class TEmailCCe {
public:
  std::string AStrSeq;      // the letter's CCE_SEQUENCIA
  std::string AStrNota_ID;  // the letter's NOTA_ID
  std::string AStrLstPara;  // the recipients gathered in silent mode
  bool BlnSilentMode = false;
  // The print-out goes along (always in silent mode).
  bool EnviaPDF = false;

  // Sends the letter to para (addresses separated by ";"; replaced in silent mode by those
  // gathered) with the text as its only line, a copy to cc, under the subject. A letter not
  // found, or no recipient or sender, sends nothing. Unless silent, a failure before the send
  // raises "Erro ao enviar o e-mail\r\r" + reason and the result is told in a box; in silent
  // mode the failure is only logged, and a failed send is told through the message box the
  // cycle turns into its status text.
  void PrcEnviaEmailCCe(const std::string& mensagem, const std::string& para, TDateTime momento, const std::string& cc,
                        const std::string& assunto);
  // AStrLstPara: the addresses the note was mailed to (status 55), in their order, then the
  // note's EMAIL when it is none of them (compared without case); empty unless silent.
  void PrcSilentMode();
};

// The subject of a correction letter's mail: [Email] AssuntoCCe, "Carta de Correção" when empty.
std::string AssuntoCCe();

}  // namespace tarvo
