#pragma once

// The municipal NFS-e stand-in: the HTTPS stand-in of StandInServer.h (127.0.0.1 only, test
// certificates, scripted answers, every request recorded) answers any method and content type,
// so a municipal server is that server with the answers and readings here: SOAP 1.1 and 1.2
// envelopes and faults, JSON answers, and the parts of a recorded multipart form.
//
//   TStandInServer ws({TRespostaMunicipal::Soap11("<RecepcionarLoteRpsResponse>…")});
//   … the provider calls ws.URL("/nfse") …
//   auto partes = PartesMultipart(ws.Request(0));

#include <string>
#include <vector>

#include "support/StandInServer.h"

namespace tarvo::teste {

struct TRespostaMunicipal {
  // The body inside a SOAP 1.1 / 1.2 envelope, text/xml or application/soap+xml, UTF-8.
  static TScriptedAnswer Soap11(const std::string& corpo, int status = 200);
  static TScriptedAnswer Soap12(const std::string& corpo, int status = 200);
  // A SOAP 1.1 fault in the Body, with the XML declaration of that encoding (the bytes are
  // ASCII, so any declaration reads them).
  static TScriptedAnswer FaultSoap11(const std::string& codigo, const std::string& mensagem, int status = 500,
                                     const std::string& encoding = "utf-8");
  // A fault element as the answer's root, as some systems answer.
  static TScriptedAnswer FaultNaRaiz(const std::string& codigo, const std::string& mensagem, int status = 500);
  static TScriptedAnswer Json(const std::string& json, int status = 200);
};

// One part of a recorded multipart/form-data body: its header lines and its content.
struct TParteMultipart {
  THeaderList Headers;
  std::string Content;
};
// The parts of the request's form, by the boundary its Content-Type names; empty when it has none.
std::vector<TParteMultipart> PartesMultipart(const TRecordedRequest& req);

}  // namespace tarvo::teste
