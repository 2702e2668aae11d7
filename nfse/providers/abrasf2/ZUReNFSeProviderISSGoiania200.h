#pragma once

// ISSGoiania 2.00: one NFS-e per request and the consultation by RPS, each message escaped in
// ws:ArquivoXML of its ws operation. The emission message is signed whole and its signature then
// placed inside Rps, after InfDeclaracaoPrestacaoServico; the enveloped signature covers the
// document without itself, so it holds there. The inner Rps carries its "rps" Id; the reader
// names the cities of the addresses from the optional list "CidadesISSGoiania.txt".

#include <memory>
#include <string>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"
#include "nfse/providers/comum/NFSeW_ABRASFv2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoISSGoiania200();

class TZUReNFSeProviderISSGoiania200 : public TZUReNFSeProviderAbrasf2Linha {
public:
  using TZUReNFSeProviderAbrasf2Linha::TZUReNFSeProviderAbrasf2Linha;
  ~TZUReNFSeProviderISSGoiania200() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:

  // The emission's signature moved into Rps; then the base validation.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // A message whose code is exactly "L000" is an alert, whatever its text.
  bool VerificarAlerta(const std::string& Codigo, const std::string& Mensagem, const std::string& Correcao) override;
  bool VerificarErro(const std::string& Codigo, const std::string& Mensagem, const std::string& Correcao) override;

private:
  // A CompNfse into its note (by its RPS number) and saved; false when it lacks a level.
  bool GuardarCompNfse(const TZUReXmlNode* CompNfse, TNFSeWebserviceResponse& Response);
};

class TNFSeW_ISSGoiania200 : public TNFSeW_ABRASFv2 {
public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
  ~TNFSeW_ISSGoiania200() override;

protected:
  void Configuracao() override;
};

class TNFSeR_ISSGoiania200 : public TNFSeR_ABRASFv2 {
public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
  ~TNFSeR_ISSGoiania200() override;

  // The city list: "CidadesISSGoiania.txt" beside the program unless set (a test points it
  // elsewhere). Each line: the city code without its first digit, ";", the name, ";", the UF.
  inline static std::string ArquivoCidades;

protected:
  void LerEnderecoPrestador(const TZUReXmlNode* ANode, const std::string& ANome) override;
  void LerEnderecoTomador(const TZUReXmlNode* ANode) override;
  // The name and UF of the city of the code from the list; empty name (UF untouched) when the
  // list is absent, empty or does not hold the city.
  virtual std::string ObterCidadeGoiania(const std::string& ACodigo, std::string& AUF) const;
};

}  // namespace tarvo::nfse
