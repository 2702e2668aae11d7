#pragma once

// SigISS: one RPS per call ("GerarNota", TNFSeW_SigISS), the NFS-e query by number and the
// cancellation, each an RPC-style operation of the namespace "urn:sigiss_ws" whose request is
// the message itself, the action that namespace followed by "#" and the operation's name. The
// answer's elements carry RPC type attributes, which are dropped before it is read; its
// messages are the "item" entries of "DescricaoErros". Version 1.01 cancels with the issuer's
// data apart; 1.03 identifies the issuer's user by CPF, queries the mirror of the note and
// cancels by a code, in the namespace of its own service that the city's table gives.

#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo::nfse {

struct TProvedorNFSeInfo;
struct TServicoWSNFSe;

// The service of versions 1.00 and 1.01, and that of 1.03 (its query is another operation).
const TServicoWSNFSe& ServicoSigISS();
const TServicoWSNFSe& ServicoSigISS103();

// The answer as the provider reads it: its RPC type attributes and encoding declarations
// gone, whatever their quoting or order, and every bare "&" escaped.
std::string LimparRetornoSigISS(const std::string& ARetorno);

class TZUReNFSeProviderSigISS : public TZUReNFSeProviderProprio {
public:
  // What the reader takes, in every version: the RPS's description, the queried note's data,
  // the note's mirror, and the query's answer kept as the note even without its data.
  static constexpr std::string_view kElementosLidos[] = {"DescricaoRps", "DadosNota", "EspelhoNfse", "RetornoNota"};
  explicit TZUReNFSeProviderSigISS(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderSigISS() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:

  // The RPS travels as the writer made it: GerarNota is the request itself.
  std::string PrepararRpsParaLote(const std::string& xml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The "item" entries of the list (the root's DescricaoErros, else its Mensagens, else the
  // root): errors, alerts (an id beginning with "A", or a success text), or nothing.
  void LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

  // The answer step's frame: X201 for an empty answer, the answer cleaned and parsed, its
  // messages read, then Ler with the root; X803 for whatever fails.
  void LerRespostaSigISS(TNFSeWebserviceResponse& Response, const std::function<void(const TZUReXmlNode*)>& Ler);
  // A RetornoNota whose Resultado is other than "1" and that came without any message is a
  // refusal all the same.
  void ConferirResultado(const TZUReXmlNode* ARetorno, TNFSeWebserviceResponse& Response) const;
  // The issuer's identification of the query and cancellation messages (ccm, cnpj, senha).
  std::string DadosEmitente(bool AComCpf) const;
  // The namespace of the 1.03 service, from the city's table (its XMLNameSpace of the
  // environment); empty with X999 in the response when the table has none.
  std::string NameSpace103(TNFSeWebserviceResponse& Response) const;
};

class TZUReNFSeProviderSigISS101 : public TZUReNFSeProviderSigISS {
public:
  using TZUReNFSeProviderSigISS::TZUReNFSeProviderSigISS;
  ~TZUReNFSeProviderSigISS101() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

protected:
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

class TZUReNFSeProviderSigISS103 : public TZUReNFSeProviderSigISS {
public:
  using TZUReNFSeProviderSigISS::TZUReNFSeProviderSigISS;
  ~TZUReNFSeProviderSigISS103() override;

  static std::unique_ptr<TZUReNFSeXProvider> New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha);

  void Configuracao() override;

protected:
  void PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace tarvo::nfse
