/*
 * Calls made through the TZUReMail interface end up in public fields for a test to read; bodies,
 * copies and reply addresses are dropped, so a test can't check them here.
 */
#pragma once

// A mail link that records what a component hands it instead of sending it.

#include <string>
#include <utility>
#include <vector>

#include "dfe/component/ZUReMail.h"

namespace tarvo::teste {

class TMailGravado : public TZUReMail {
public:
  std::vector<std::pair<std::string, std::string>> Anexos;  // name, bytes
  std::vector<std::string> Arquivos;                        // attached files
  std::vector<std::string> Para;
  std::string Assunto;
  int Envios = 0;

  // Empties the recipients alone: attachments stay until ClearAttachments, and Assunto and Envios
  // carry over.
  void Clear() override { Para.clear(); }
  void AddAddress(const std::string& a, const std::string&) override { Para.push_back(a); }
  void SetSubject(const std::string& s) override { Assunto = s; }
  void SetBody(const std::vector<std::string>&) override {}
  void SetAltBody(const std::vector<std::string>&) override {}
  void ClearAttachments() override {
    Anexos.clear();
    Arquivos.clear();
  }
  // The pair holds the name first, the reverse of the argument order.
  void AddAttachment(const std::string& dados, const std::string& nome) override { Anexos.emplace_back(nome, dados); }
  void AddAttachmentFile(const std::string& caminho) override { Arquivos.push_back(caminho); }
  void AddCC(const std::string&, const std::string&) override {}
  void AddBCC(const std::string&, const std::string&) override {}
  void AddReplyTo(const std::string&, const std::string&) override {}
  // Keeps no copy of the message: after two sends with no Clear between them, Envios is 2 and Para
  // holds the addresses of both.
  void Send() override { ++Envios; }
};

}  // namespace tarvo::teste
