/*
 * Fills a service description from a form and a table, so providers that share this SOAP shape
 * differ only in data; each table row becomes one operation, in the table's order.
 */
#include "nfse/providers/comum/ServicoAbrasf2.h"

#include <string>
#include <utility>

namespace tarvo::nfse {

TServicoWSNFSe ServicoAbrasf2(const TFormaServicoAbrasf2& AForma, std::span<const TOperacaoServicoAbrasf2> AOperacoes,
                              std::vector<TPassoRetornoNFSe> ATratamento) {
  const std::string prefixo(AForma.Prefixo);
  TServicoWSNFSe s;
  s.Envelope = TEnvelopeNFSe::enSoap11;
  s.MimeType = "text/xml";
  s.NameSpaces = {"xmlns:" + prefixo + "=\"{NameSpace}\""};
  s.NameSpacePadrao = AForma.NameSpacePadrao;
  // The answer is followed down to its root element, which the readers take whole.
  s.UseOuterXml = true;
  for (const TOperacaoServicoAbrasf2& o : AOperacoes) {
    TOperacaoWSNFSe op;
    op.Metodo = o.Metodo;
    // With the form's "{NameSpace}/" and the name "GerarNfse" the action is
    // "{NameSpace}/GerarNfse"; a row's own Acao replaces the name here but not in the element
    // below.
    op.SoapAction = AForma.Acao ? std::string(*AForma.Acao) + std::string(o.Acao.empty() ? o.Nome : o.Acao) : std::string();
    op.Elemento = prefixo + ":" + std::string(o.Nome) + std::string(AForma.Sufixo);
    op.ElementoCabecalho = "nfseCabecMsg";
    op.ElementoDados = "nfseDadosMsg";
    op.Dados = o.Dados.value_or(AForma.Dados);
    op.TagsRetorno = {std::string(AForma.Resposta), std::string(o.Raiz)};
    s.Operacoes.push_back(std::move(op));
  }
  s.TratamentoRetorno = std::move(ATratamento);
  return s;
}

}  // namespace tarvo::nfse
