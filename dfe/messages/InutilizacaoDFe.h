#pragma once

// The range a number-range invalidation service asks for and the common part of its answer,
// held by the NF-e and CT-e invalidation services: the inputs stay between calls, the answer
// is emptied by each call's reset.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {

class TInutilizacaoDFe : public TRespostaDFe {
public:
  explicit TInutilizacaoDFe(int AModelo) : FModelo(AModelo) {}

  // -- The request.
  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v) { FCNPJ = v; }
  int Modelo() const { return FModelo; }
  void SetModelo(int v) { FModelo = v; }
  int Serie() const { return FSerie; }
  void SetSerie(int v) { FSerie = v; }
  int Ano() const { return FAno; }
  void SetAno(int v) { FAno = v; }
  int NumeroInicial() const { return FNumeroInicial; }
  void SetNumeroInicial(int v) { FNumeroInicial = v; }
  int NumeroFinal() const { return FNumeroFinal; }
  void SetNumeroFinal(int v) { FNumeroFinal = v; }
  const std::string& Justificativa() const { return FJustificativa; }
  // The request's Id, set when the request is written.
  const std::string& ID() const { return FID; }

  // -- The answer.
  const std::string& Protocolo() const { return FProtocolo; }
  // The full name of the processed invalidation's file.
  const std::string& NomeArquivo() const { return FNomeArquivo; }

protected:
  // What is wrong with a trimmed justification of the document named ("da Nota Fiscal
  // Eletronica", "do Conhecimento Eletronico"): the message to raise, empty when it will do.
  static std::string ProblemaDaJustificativa(const std::string& AJustificativa, const std::string& ADocumento);
  // The letters and digits of the Id after "ID": the request, answer and processed files of
  // one range share them.
  std::string PrefixoDoId() const;

  std::string FCNPJ;
  int FModelo;
  int FSerie = 0;
  int FAno = 0;
  int FNumeroInicial = 0;
  int FNumeroFinal = 0;
  std::string FJustificativa;
  std::string FID;
  std::string FProtocolo;
  std::string FNomeArquivo;
};

}  // namespace tarvo
