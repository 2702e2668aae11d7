/*
 * Reads an RPS whose element texts are ciphered, and leaves other documents to the Smart4 reader
 * it derives from. LerXmlRps chooses by the root's name, and LerRpsCifrado deciphers each element
 * with the issuer's key before storing it. Amounts and the status also keep their original texts
 * in Lidos, for the writer to use again.
 */
#include "nfse/providers/issmap/NFSeR_ISSMap.h"

#include <cstdio>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/issmap/NFSeW_ISSMap.h"

namespace tarvo::nfse {

namespace {

// "yyyy-mm-ddThh:nn:ss"; 0 when the text is not one.
TDateTime DataHoraISSMap(const std::string& Texto) {
  // All six parts must be present: "2024-03-05T14:07:09" is accepted, while "2024-03-05" alone
  // gives 0. Text after the seconds is ignored. The date is tested apart, so that 30 February
  // gives 0 instead of reaching EncodeDateTime.
  int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  TDateTime data = 0;
  if (std::sscanf(Texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &a, &m, &d, &h, &n, &s) != 6 ||
      !TryEncodeDate(a, m, d, data))
    return 0;
  return EncodeDateTime(a, m, d, h, n, s);
}

}  // namespace

TNFSeR_ISSMap::TNFSeR_ISSMap(TZUReNFSeXProvider* AOwner) : TNFSeR_Smart4(AOwner) {}
TNFSeR_ISSMap::~TNFSeR_ISSMap() = default;

bool TNFSeR_ISSMap::LerXmlRps(const TZUReXmlNode* ANode) {
  // The comparison is exact and in lower case. A null node is not handled here but passed on to
  // the base reader.
  if (ANode && ANode->LocalName() == "rps") {
    LerRpsCifrado(ANode);
    return true;
  }
  return TNFSeR_Smart4::LerXmlRps(ANode);
}

void TNFSeR_ISSMap::LerRpsCifrado(const TZUReXmlNode* ARps) {
  // The key is the one configured for the issuer, held by reference because both helpers below use
  // it in every call.
  const std::string& chave = Provider().Owner()->Configuracoes().Geral().Emitente().WSChaveAutoriz;
  auto texto = [&](const char* tag) { return TNFSeW_ISSMap::DecifrarValor(ObterTextoFilho(ARps, tag), chave); };
  TNFSe& n = *NFSe;
  // An amount as the system writes it (".50" below one); its text kept for the writer.
  auto valor = [&](const char* tag) {
    const std::string t = texto(tag);
    // The zero is added only for the conversion: ".50" is converted as "0.50", but the text kept
    // on the next line is still ".50".
    const double v = DecimalDoTexto(t.starts_with(".") ? "0" + t : t, tag, kCasasValor);
    // Stored only when the element exists, so that an absent amount is not taken later for one the
    // document stated.
    if (ObterFilho(ARps, tag)) n.Lidos.Guardar(std::string(kGrupoLido) + "/" + tag, t, v);
    return v;
  };
  TDadosServico& s = n.Servico;
  // From here on, v and t are the note's values and taker; inside the helper above, the same names
  // are a number and a text.
  TValores& v = s.Valores;
  TDadosPrestador& p = n.Prestador;
  TDadosTomador& t = n.Tomador;
  v.Aliquota = valor("aliquota");
  // The status fills no field of the note here, so its deciphered text is kept only in Lidos.
  n.Lidos.Guardar(std::string(kGrupoLido) + "/status", texto("status"), std::string());
  p.Endereco.CEP = texto("cepPrestador");
  t.Endereco.CEP = texto("cepTomador");
  p.Endereco.xMunicipio = texto("cidadePrestador");
  t.Endereco.xMunicipio = texto("cidadeTomador");
  s.ItemListaServico = texto("codigoServicoPrestado");
  p.IdentificacaoPrestador.CpfCnpj = texto("cpfCnpjPrestador");
  t.IdentificacaoTomador.CpfCnpj = texto("cpfCnpjTomador");
  n.Numero = texto("numeroNfse");
  n.DataEmissaoRps = DataHoraISSMap(texto("dataHoraEmissao"));
  // The document has a single date and time, which serves for both the RPS and the note. If it
  // cannot be read, both are 0.
  n.DataEmissao = n.DataEmissaoRps;
  s.Discriminacao = ComQuebras(texto("descServico"));
  p.Contato.Email = texto("emailPrestador");
  t.Contato.Email = texto("emailTomador");
  p.Endereco.Endereco = texto("enderecoPrestador");
  t.Endereco.Endereco = texto("enderecoTomador");
  p.Endereco.UF = texto("estadoPrestador");
  t.Endereco.UF = texto("estadoTomador");
  p.IdentificacaoPrestador.InscricaoEstadual = texto("ieRgPrestador");
  t.IdentificacaoTomador.InscricaoEstadual = texto("ieRgTomador");
  p.IdentificacaoPrestador.InscricaoMunicipal = texto("imPrestador");
  t.IdentificacaoTomador.InscricaoMunicipal = texto("imTomador");
  s.MunicipioPrestacaoServico = texto("localExecucao");
  n.MotivoCancelamento = texto("motivoCancelamento");
  p.RazaoSocial = texto("nomeRazaoPrestador");
  t.RazaoSocial = texto("nomeRazaoTomador");
  n.IdentificacaoRps.Numero = texto("numeroRPS");
  v.IssRetido =
      texto("retidoNaFonte") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  s.xItemListaServico = texto("servicoPrestado");
  v.BaseCalculo = valor("valorBaseCalculo");
  v.ValorDeducoes = valor("valorDeducoes");
  v.ValorIss = valor("valorIss");
  // The note's stated value is taken as the net one; it is not worked out from the other amounts.
  v.ValorLiquidoNfse = valor("valorNota");
  bool ok = false;
  n.NaturezaOperacao = StrToNaturezaOperacao(ok, texto("naturezaOperacao"));
  n.ValorCredito = valor("valorCredito");
  n.NumeroLote = texto("resposta");
}

}  // namespace tarvo::nfse
