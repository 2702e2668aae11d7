/*
 * Builds the "nota" document from the note held in NFSe. GerarXml resets the writer, appends the
 * root's fields in a fixed order, then adds the "servicos" group from GerarServicos and the
 * "tomador" group from GerarTomador, and last hands the finished tree to DefinirRaiz. The element
 * names match those the RLZ reader looks for, so a name changed here has to change there too.
 */
#include "nfse/providers/rlz/NFSeW_RLZ.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

TNFSeW_RLZ::~TNFSeW_RLZ() = default;

bool TNFSeW_RLZ::GerarXml() {
  using enum TZUReTipoCampo;
  // Settings, alerts and document are renewed before anything is built, so a second call on the
  // same writer does not carry over the alerts or the tree of the first.
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();

  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  TNoXml raiz = CreateElement("nota");
  // This and the next two helpers hold raiz by reference and write to the root, so they can be
  // used only until raiz is moved into DefinirRaiz.
  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*raiz, tcStr, tag, min, max, ocorrencia, valor);
  };
  auto valor = [&](TZUReTipoCampo tipo, const char* tag, int max, int ocorrencia, double d) {
    Campo(*raiz, tipo, tag, 1, max, ocorrencia, d);
  };
  auto data = [&](const char* tag, TDateTime d) {
    Campo(*raiz, tcDat, tag, 1, 10, 1, Variant::FromDateTime(d));
  };

  // Punctuation is dropped before the length is checked: "12.345.678/0001-95" becomes 14 digits,
  // within the 11 to 14 stated.
  texto("cpfcnpj", 11, 14, 1, OnlyNumbers(n.Prestador.IdentificacaoPrestador.CpfCnpj));
  texto("inscricao", 1, 20, 1, OnlyNumbers(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));
  // The access key comes from the writer's own settings, not from the note.
  texto("chave", 1, 50, 1, ChaveAcesso);
  texto("cep", 1, 10, 1, n.Prestador.Endereco.CEP);
  data("data", n.DataEmissao);
  texto("modelo", 1, 10, 1, "Eletronica");
  // This is the series of the RPS; on reading, LerRps copies "serie" back to the same field.
  texto("serie", 1, 5, 1, n.IdentificacaoRps.Serie);
  // The system has fields for an invoice and a quotation that the note never fills.
  texto("fatura", 1, 10, 0, "");
  texto("orcamento", 1, 10, 0, "");
  data("vencimento", n.Vencimento);
  valor(tcDe2, "pis", 15, 1, v.ValorPis);
  valor(tcDe2, "csll", 15, 1, v.ValorCsll);
  valor(tcDe2, "cofins", 15, 1, v.ValorCofins);
  valor(tcDe2, "irff", 15, 1, v.ValorIr);
  // Fixed text, whatever SituacaoNfse holds; it is the word the reader turns into a normal note.
  texto("situacao", 1, 10, 1, "Emitida");
  // Any value other than snSim is written as "Nao", so an option left unset reads back as no.
  texto("optante", 1, 3, 1, n.OptanteSimplesNacional == TnfseSimNao::snSim ? "Sim" : "Nao");
  valor(tcDe4, "aliquota", 6, 0, v.Aliquota);
  texto("texto", 1, 3200, 0, n.OutrasInformacoes);
  raiz->AppendChild(GerarServicos());
  raiz->AppendChild(GerarTomador());
  // Gives the tree away, so it has to follow the last append.
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_RLZ::GerarServicos() {
  TNoXml no = CreateElement("servicos");
  GerarItensServico(*no);
  return no;
}

void TNFSeW_RLZ::GerarItensServico(TZUReXmlNode& Servicos) {
  using enum TZUReTipoCampo;
  const auto& itens = NFSe->Servico.ItemServico;
  for (int i = 0; i < itens.Count(); ++i) {
    const TItemServicoCollectionItem& it = *itens.Items(i);
    TNoXml no = CreateElement("servico");
    no->AppendChild(AddNode(tcDe2, "#1", "quantidade", 1, 18, 1, it.Quantidade));
    no->AppendChild(AddNode(tcStr, "#1", "atividade", 1, 320, 1, it.Descricao));
    no->AppendChild(AddNode(tcDe2, "#1", "valor", 1, 18, 1, it.ValorUnitario));
    no->AppendChild(AddNode(tcDe2, "#1", "deducao", 1, 18, 1, it.DescontoIncondicionado));
    no->AppendChild(AddNode(tcStr, "#1", "codigoservico", 1, 5, 1, it.ItemListaServico));
    no->AppendChild(AddNode(tcDe2, "#1", "aliquota", 1, 6, 0, it.Aliquota));
    no->AppendChild(AddNode(tcDe2, "#1", "inss", 1, 18, 0, it.ValorINSS));
    no->AppendChild(AddNode(tcDe2, "#1", "total", 1, 18, 0, it.ValorTotal));
    Servicos.AppendChild(std::move(no));
  }
  // The check runs after the loop and cuts nothing: with 12 items, all 12 are already in the group
  // when the count is compared with 10.
  AlertarOcorrencias(itens.Count(), MaxItensServico, "#1", "servico");
}

TNFSeWClass::TNoXml TNFSeW_RLZ::GerarTomador() {
  using enum TZUReTipoCampo;
  const TDadosTomador& t = NFSe->Tomador;
  const TEndereco& e = t.Endereco;
  TNoXml no = CreateElement("tomador");
  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*no, tcStr, tag, min, max, ocorrencia, valor, {}, "#2");
  };
  texto("endereco", 1, 40, 1, e.Endereco);
  texto("numero", 1, 10, 0, e.Numero);
  texto("complemento", 1, 20, 0, e.Complemento);
  texto("bairro", 1, 40, 1, e.Bairro);
  texto("cep", 1, 10, 1, e.CEP);
  // The city goes by name, not by code; the reader tells the two apart by whether the text is all
  // digits.
  texto("cidade", 1, 50, 1, e.xMunicipio);
  texto("uf", 1, 2, 1, e.UF);
  texto("nome", 1, 80, 1, t.RazaoSocial);
  texto("nomefantasia", 1, 40, 0, t.NomeFantasia);
  texto("inscricao", 1, 20, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  texto("cpfcnpj", 11, 14, 1, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj));
  texto("rgie", 1, 20, 0, OnlyNumbers(t.IdentificacaoTomador.InscricaoEstadual));
  texto("email", 1, 40, 0, t.Contato.Email);
  texto("ddd", 1, 2, 0, t.Contato.DDD);
  // The area code has its own "ddd" field, so only the local number belongs here: "3232-1234"
  // becomes "32321234", which just fills the 8 places.
  texto("fone", 1, 8, 0, OnlyNumbers(t.Contato.Telefone));
  return no;
}

}  // namespace tarvo::nfse
