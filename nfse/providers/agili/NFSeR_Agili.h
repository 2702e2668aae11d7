#pragma once

// Agili's documents read into a note: an NFS-e ("Nfse", as the system returns it, its
// declaration inside) or an RPS ("Rps" around InfDeclaracaoPrestacaoServico as TNFSeW_Agili
// writes it, or a DeclaracaoPrestacaoServico as a batch carries it); and the note's INI form.

#include <string>

#include "nfse/framework/NFSeRClass.h"

namespace tarvo::nfse {

// The group of the declaration's own elements a note read keeps as they were written.
inline constexpr const char* kGrupoDeclaracaoAgili = "Declaracao";
// The group under which a note read keeps the element, Cpf or Cnpj, of the professional partner's
// number of its item at APosicao (from 0), so that the writer puts it back there.
inline std::string GrupoParceiroAgili(int APosicao) { return "DadosServico" + std::to_string(APosicao) + "/Parceiro"; }

class TNFSeR_Agili : public TNFSeRPorTipo {
public:
  using TNFSeRPorTipo::TNFSeRPorTipo;
  ~TNFSeR_Agili() override;

  // The INI text, or the name of a file that holds it.
  bool LerIni() override;

protected:
  // An NFS-e is a document whose root is Nfse: an RPS that names the note it replaces
  // (NfseSubstituida) is still an RPS.
  bool VerificarXmlNFSe(const std::string& AXml) const override;

private:
  bool LerXmlNfse(const TZUReXmlNode* ANode) override;
  // The declaration under the root, or the root itself.
  bool LerXmlRps(const TZUReXmlNode* ANode) override;
  void LerDeclaracao(const TZUReXmlNode* ANode);
  void LerListaServico(const TZUReXmlNode* ANode);
  void LerEndereco(const TZUReXmlNode* ANode, TEndereco& Endereco);
  void LerContato(const TZUReXmlNode* ANode, TContato& Contato);

  std::string FCnae;
  std::string FItemListaServico;
};

}  // namespace tarvo::nfse
