#pragma once

// The document-distribution request distDFeInt, shared by NF-e and CT-e: the family is fixed
// by the texts given at creation.

#include <string>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

class TDistDFeInt {
public:
  // ANameSpace is the whole attribute (xmlns="…"); AtagGrupoMsg, when not empty, wraps the
  // request ("nfeDadosMsg", "cteDadosMsg"); AtagconsChDFe/AtagchDFe name the query by key.
  TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, std::string AtagconsChDFe,
              std::string AtagchDFe, bool AGerarcUFAutor);
  virtual ~TDistDFeInt();

  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  int cUFAutor = 0;
  std::string CNPJCPF;
  std::string ultNSU;  // query by range: the last NSU already received
  std::string NSU;     // one NSU
  std::string Chave;   // one access key

  // One query group, in this order of choice: NSU, Chave, ultNSU. NSUs are written with 15
  // digits.
  std::string GerarXML() const;
  // "yyyymmddhhnnss-con-dist-dfe.xml" at the current local time.
  std::string ObterNomeArquivo() const;

  const std::string& Versao() const { return FpVersao; }

private:
  std::string FpVersao, FpNameSpace, FptagGrupoMsg, FptagconsChDFe, FptagchDFe;
  bool FpGerarcUFAutor;
};

}  // namespace tarvo
