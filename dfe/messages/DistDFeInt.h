#pragma once

// The document-distribution request distDFeInt, shared by NF-e and CT-e: the family is fixed
// by the texts given at creation.

#include <string>
#include <vector>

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

class TRetDistDFeInt;

// What a distribution query asks for (the party, and the last NSU or one NSU; the key is named
// by each family) and the names the documents of its answer got, held by the NF-e and CT-e
// distribution services.
class TConsultaDistribuicaoDFe {
public:
  int cUFAutor() const { return FcUFAutor; }
  void SetcUFAutor(int v) { FcUFAutor = v; }
  const std::string& CNPJCPF() const { return FCNPJCPF; }
  void SetCNPJCPF(const std::string& v) { FCNPJCPF = v; }
  const std::string& ultNSU() const { return FultNSU; }
  void SetultNSU(const std::string& v) { FultNSU = v; }
  const std::string& NSU() const { return FNSU; }
  void SetNSU(const std::string& v) { FNSU = v; }

  // The name given to the last document of the answer that got one.
  const std::string& NomeArq() const { return FNomeArq; }
  // The names of the documents of the last answer, in answer order.
  const std::vector<std::string>& ListaArqs() const { return FListaArqs; }

protected:
  // The query into the request, trimmed, with the key given.
  void PreencherPedido(TDistDFeInt& ADist, TZUReTipoAmbiente ATpAmb, const std::string& AChave) const;
  // The log lines of an answer, and the text of a failed exchange.
  static std::string TextoLogDistribuicao(const TRetDistDFeInt& ARet);
  static std::string TextoErroDistribuicao();

  std::string FNomeArq;
  std::vector<std::string> FListaArqs;

private:
  int FcUFAutor = 0;
  std::string FCNPJCPF;
  std::string FultNSU;
  std::string FNSU;
};

}  // namespace tarvo
