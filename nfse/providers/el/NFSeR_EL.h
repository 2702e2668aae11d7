#pragma once

// The reader of EL's own layout: an RPS (root "Rps") or an NFS-e document (an "Nfse", also
// inside the "notasFiscais" the provider composes from an answer). A text holding "<Nfse" is an
// NFS-e; every other one an RPS.

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

class TNFSeR_EL : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_EL() override;

  bool LerXmlNfse(const TZUReXmlNode* ARaiz) override;
  bool LerXmlRps(const TZUReXmlNode* ARaiz) override;

  // Where the texts of a document read are kept (TNFSe::Lidos) for what an issued note computes:
  // the group of the service item of that index, and the values the place of the service and the
  // replaced RPS's Id stand for.
  static std::string GrupoDoServico(int Indice);
  static std::string ChaveLocalPrestacao(const TNFSe& ANFSe);
  static std::string ChaveRpsSubstituido(const TIdentificacaoRps& ARps);

protected:
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  void LerIdentificacaoRps(const TZUReXmlNode* ANo);
  // DadosPrestador, DadosTomador, Servicos and Valores of the document's element.
  void LerGrupos(const TZUReXmlNode* ANo);
  void LerPrestador(const TZUReXmlNode* ANo);
  void LerTomador(const TZUReXmlNode* ANo);
  void LerIntermediario(const TZUReXmlNode* ANo);
  void LerIdentificacao(const TZUReXmlNode* ANo, const std::string& AGrupo, TIdentificacao& Identificacao);
  void LerEndereco(const TZUReXmlNode* ANo, TEndereco& Endereco);
  void LerContato(const TZUReXmlNode* ANo, TContato& Contato);
  void LerServicos(const TZUReXmlNode* ANo);
  void LerValores(const TZUReXmlNode* ANo);
};

}  // namespace tarvo::nfse
