#pragma once

// The NF-e/NFC-e tables the program carries (resources/nfe/, written by scripts/gerar-tabelas-nfe
// from the public lists): the authorities' answers by code and date, and the IBS/CBS
// classification (CST and cClassTrib) an item is checked against before it is sent. A file of
// the same name beside the program replaces the embedded one.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/base/DateTime.h"

namespace tarvo::nfe {

class TRespostasNFe {
public:
  static const TRespostasNFe& DoPrograma();
  static TRespostasNFe Ler(std::string_view Texto);

  // The text of the code as worded on that civil date: the latest wording not after it, or the
  // first one for a date before the code existed; empty when the code is unknown.
  std::string Texto(int cStat, TDateTime Data) const;
  // "code-text", the item's number in place of the text's "[nItem: 999]" when one is given.
  std::string Rejeicao(int cStat, TDateTime Data, int nItem = 0) const;

private:
  // By code, the wordings in date order (0 for the manual's).
  std::map<int, std::vector<std::pair<TDateTime, std::string>>> FTextos;
};

struct TCSTIBSCBSInfo {
  bool gIBSCBS = false;
  bool gIBSCBSMono = false;
  bool gRed = false;
  bool gDif = false;
  bool gTransfCred = false;
  bool gCredPresIBSZFM = false;
  bool gAjusteCompet = false;
  TDateTime Inicio = 0;
  TDateTime Fim = 0;  // 0: open
};

struct TcClassTribInfo {
  std::string CST;
  bool NFe = false;
  bool NFCe = false;
  bool gTribRegular = false;
  bool gCredPresOper = false;
  bool gEstornoCred = false;
  std::string tpRBSN;
  TDateTime Inicio = 0;
  TDateTime Fim = 0;
};

class TClassificacaoIBSCBS {
public:
  static const TClassificacaoIBSCBS& DoPrograma();
  static TClassificacaoIBSCBS Ler(std::string_view Texto);

  // Not found is an answer: nullopt.
  std::optional<TCSTIBSCBSInfo> CST(const std::string& cst) const;
  std::optional<TcClassTribInfo> cClassTrib(const std::string& codigo) const;

private:
  std::map<std::string, TCSTIBSCBSInfo> FCST;
  std::map<std::string, TcClassTribInfo> FClasses;
};

}  // namespace tarvo::nfe
