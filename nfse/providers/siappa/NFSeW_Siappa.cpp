/*
 * Builds the input record of the procedure that generates a note, as one flat element. GerarXml
 * works out the taker's kind and the place of the tax, then appends login, provider, taker,
 * service and values in a fixed order. Plain fields go through Texto. Fields whose text may have
 * been stated by a document read earlier go through AddNodeLido, with the group and tags that
 * LerXmlRps uses for Lidos, and with the computed value to write otherwise.
 */
#include "nfse/providers/siappa/NFSeW_Siappa.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/siappa/ZUReNFSeProviderSiappa.h"

namespace tarvo::nfse {

TNFSeW_Siappa::TNFSeW_Siappa(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_Siappa::~TNFSeW_Siappa() = default;

void TNFSeW_Siappa::Texto(TZUReXmlNode& APai, const char* ATag, int AMin, int AMax, int AOcorrencia,
                          const std::string& AValor) {
  // AddNode can return no node, and then nothing is appended and the element is absent from the
  // record.
  if (auto no = AddNode(TZUReTipoCampo::tcStr, "#1", ATag, AMin, AMax, AOcorrencia, AValor))
    APai.AppendChild(std::move(no));
}

void TNFSeW_Siappa::Decimal(TZUReXmlNode& APai, const char* ATag, int AMax, int AOcorrencia, double AValor) {
  if (auto no = AddNode(TZUReTipoCampo::tcDe2, "#1", ATag, 1, AMax, AOcorrencia, AValor))
    APai.AppendChild(std::move(no));
}

bool TNFSeW_Siappa::GerarXml() {
  // The alerts and the tree of an earlier call are dropped before building, so the writer can be
  // used again.
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  // Writing changes the note itself: its identifier becomes the RPS number.
  n.InfID.ID = n.IdentificacaoRps.Numero;
  const TDadosTomador& t = n.Tomador;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const std::string tomador = OnlyNumbers(t.IdentificacaoTomador.CpfCnpj);
  // The place of the tax: the service's city when the note names one, else the taker's,
  // against the provider's.
  const std::string& local = s.CodigoMunicipio.size() == 7 ? n.Prestador.Endereco.CodigoMunicipio
                                                             : t.Endereco.CodigoMunicipio;
  // When the service's seven-digit city equals the provider's, this is true, and it decides two
  // fields below: the place is written as "S" and the rate as 0.
  const bool noLocal = s.CodigoMunicipio == local;

  TNoXml raiz = CreateElement("Sdt_ws_001_in_gera_nfse_token");
  TZUReXmlNode& r = *raiz;
  // What a note read stated where this writer computes or leaves out a value for a note the
  // program issues: the taker's kind, the place of the tax, the values and rate as written.
  const std::string& g = TZUReNFSeProviderSiappa::kGrupoRps;
  // Does for AddNodeLido what Texto does for AddNode: an empty result adds nothing. It writes
  // through r, so it serves only while raiz still owns the tree.
  auto lido = [&](TNoXml no) {
    if (no) r.AppendChild(std::move(no));
  };
  // The sequence number, password and token come from the writer's settings; the CNPJ between them
  // is the note's.
  Texto(r, "ws_001_in_prest_insc_seq", 1, 8, 1, Usuario);
  Texto(r, "ws_001_in_prest_cnpj", 14, 14, 1, OnlyNumbers(n.Prestador.IdentificacaoPrestador.CpfCnpj));
  Texto(r, "ws_001_in_prest_ws_senha", 1, 20, 1, Senha);
  Texto(r, "ws_001_in_prest_ws_token", 1, 20, 1, ChaveAutoriz);
  // The length of the document tells the kind: 11 digits give "F" and 14 give "J". A kind kept
  // from a document read is tied to the taker's CpfCnpj, passed here unstripped, just as LerXmlRps
  // stored it.
  lido(AddNodeLido(g, "#1", "ws_001_in_tom_nat", 1, 1, 1, t.IdentificacaoTomador.CpfCnpj,
                   tomador.size() < 12 ? "F" : "J"));
  Texto(r, "ws_001_in_tom_cpf_cnpj", 11, 14, 1, tomador);
  Texto(r, "ws_001_in_tom_nome_rso", 1, 50, 1, t.RazaoSocial);
  Texto(r, "ws_001_in_tom_end_log_tip", 1, 3, 1, t.Endereco.TipoLogradouro);
  Texto(r, "ws_001_in_tom_end_log_des", 1, 50, 1, t.Endereco.Endereco);
  Texto(r, "ws_001_in_tom_end_nro", 1, 5, 1, t.Endereco.Numero);
  Texto(r, "ws_001_in_tom_end_compl", 1, 20, 1, t.Endereco.Complemento);
  Texto(r, "ws_001_in_tom_end_bairro", 1, 20, 1, t.Endereco.Bairro);
  Texto(r, "ws_001_in_tom_end_cidade", 1, 50, 1, t.Endereco.xMunicipio);
  Texto(r, "ws_001_in_tom_end_uf", 2, 2, 1, t.Endereco.UF);
  Texto(r, "ws_001_in_tom_end_cep", 8, 8, 1, t.Endereco.CEP);
  Texto(r, "ws_001_in_tom_e_mail", 1, 100, 0, t.Contato.Email);
  Texto(r, "ws_001_in_nfse_cod_atividade", 1, 4, 1, s.ItemListaServico);
  // The short description is required, so an empty one is replaced by a phrase that points to the
  // detailed text.
  Texto(r, "ws_001_in_nfse_desc_resumida", 1, 100, 1,
        n.OutrasInformacoes.empty() ? std::string("VIDE DESCRICAO DETALHADA") : ComQuebrasDeLinha(n.OutrasInformacoes));
  Texto(r, "ws_001_in_nfse_desc_detalhada", 1, 1000, 1, ComQuebrasDeLinha(s.Discriminacao));
  lido(AddNodeLido(g, TZUReTipoCampo::tcDe2, "#1", "ws_001_in_nfse_valor_bruto", 1, 18, 1, v.ValorServicos));
  lido(AddNodeLido(g, TZUReTipoCampo::tcDe2, "#1", "ws_001_in_nfse_valor_deducoes", 1, 18, 0, v.ValorDeducoes));
  // The cities are passed as the text the stated place depends on, built by the same
  // CidadesDoLocal the reader calls, so both sides compare like with like.
  lido(AddNodeLido(g, "#1", "ws_001_in_nfse_local_retencao", 1, 1, 1, TZUReNFSeProviderSiappa::CidadesDoLocal(n),
                   noLocal ? "S" : "N"));
  // The note's own rate goes in beside the one to write: 5.00 is written as 0 when noLocal is true
  // and as 5.00 otherwise.
  lido(AddNodeLido(g, TZUReTipoCampo::tcDe2, "#1", "ws_001_in_nfse_aliquota_aplicada", 1, 8, 0, v.Aliquota, {},
                   noLocal ? 0.0 : v.Aliquota));
  // Follows the optional e-mail field above: sending is asked for only when there is an address.
  Texto(r, "ws_001_in_nfse_opcao_envio_e_mail", 1, 1, 1, t.Contato.Email.empty() ? "N" : "S");
  Texto(r, "ws_001_in_opcao_execucao", 1, 1, 1, TZUReNFSeProviderSiappa::OpcaoExecucao(Ambiente));
  // Moves the tree out of raiz, so it has to come after the last use of r.
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
