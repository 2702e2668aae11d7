/*
 * Posts batches of RPS to Elmar over REST and reads what comes back. PrepararEmitir checks the
 * notes and the user, then writes a bare LoteRps around the generated RPS; the service description
 * supplies the address, the authorization and, for the synchronous send, a wrapping element.
 * TratarRetornoEmitir accepts either a protocol or the notes themselves as a result.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderElmar202.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

const TServicoWSNFSe& ServicoElmar202() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enRest;
    s.MimeType = "application/xml";
    // The RPS carry no declaration: the body is the UTF-8 that XML reads by default.
    s.CorpoUtf8 = true;
    // The access key from the configuration is sent as a bearer token with the requests.
    s.CabecalhosHttp = {{"Authorization", {ValorTextoNFSe("Bearer "), ValorDeNFSe(TFonteValorNFSe::fvWSChaveAcesso)}}};
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &JsonComoMensagemNFSe, &DecodificarRetornoEscapadoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &TextoComoMensagemNFSe};
    // The path is put together from the configured user and the CNPJ: user "abc" gives
    // /abc/api/Rps/Xml/ followed by the CNPJ.
    const std::vector<TValorNFSe> rota = {ValorTextoNFSe("/"), ValorDeNFSe(TFonteValorNFSe::fvWSUser),
                                          ValorTextoNFSe("/api/Rps/Xml/"), ValorDeNFSe(TFonteValorNFSe::fvCNPJ)};
    // These two set no element of their own, unlike the synchronous operation below, which carries
    // header and message as escaped text and has its answer unwrapped from outputXML.
    for (M m : {M::tmRecepcionar, M::tmGerar}) {
      TOperacaoWSNFSe op;
      op.Metodo = m;
      op.Rota = rota;
      s.Operacoes.push_back(std::move(op));
    }
    TOperacaoWSNFSe sincrono;
    sincrono.Metodo = M::tmRecepcionarSincrono;
    sincrono.Elemento = "nfse:RecepcionarLoteRpsSincronoRequest";
    sincrono.ElementoCabecalho = "nfseCabecMsg";
    sincrono.ElementoDados = "nfseDadosMsg";
    sincrono.Dados = TDadosMsgNFSe::dmTexto;
    sincrono.TagsRetorno = {"outputXML", "EnviarLoteRpsSincronoResposta"};
    sincrono.Rota = rota;
    s.Operacoes.push_back(std::move(sincrono));
    return s;
  }();
  return servico;
}

TZUReNFSeProviderElmar202::~TZUReNFSeProviderElmar202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderElmar202::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderElmar202>(AOwner, Linha);
}

void TZUReNFSeProviderElmar202::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  const int n = notas.Count();
  // The checks add up before the return, so an empty list and a missing user are reported together
  // as X002 and X119.
  if (n == 0) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  // The user names the route: without it the batch would go to another taxpayer's address.
  if (Trim(FAOwner->Configuracoes().Geral().Emitente().WSUser).empty()) AdicionarMensagem(R.Erros, X119);
  if (R.Erros.Count() > 0) return;
  const TConfigAssinar& a = ConfigAssinar();
  const bool lote = R.ModoEnvio == TmodoEnvio::meLoteAssincrono || R.ModoEnvio == TmodoEnvio::meLoteSincrono;
  // Batches and the single send each follow their own signing setting; in any other mode the RPS
  // are left unsigned.
  const bool assinar = (a.Rps && lote) || (a.RpsGerarNFSe && R.ModoEnvio == TmodoEnvio::meUnitario);
  std::vector<TNotaFiscal*> lista;
  for (int i = 0; i < n; ++i) lista.push_back(notas.Items(i));
  std::string rps;
  // On failure ArquivoEnvio is not filled.
  if (!GerarRpsDoEnvio(R, lista, assinar, rps)) return;
  R.ArquivoEnvio = "<LoteRps>" + rps + "</LoteRps>";
}

void TZUReNFSeProviderElmar202::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    R.Data = ObterDataHoraFilho(raiz, "DataRecebimento", FpFormatoDataRecebimento);
    R.Protocolo = Trim(ObterTextoFilho(raiz, "Protocolo"));
    int notasLidas = 0;
    if (const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse")) {
      LerMensagensRetorno(lista, R);
      notasLidas = LerCompNfses(lista->Childrens().FindAllAnyNs("CompNfse"), R);
    }
    // X202 is for an answer that says nothing: a protocol, one note read or an earlier error is
    // enough to avoid it.
    if (R.Erros.Count() == 0 && R.Protocolo.empty() && notasLidas == 0) AdicionarMensagem(R.Erros, X202);
  });
}

}  // namespace tarvo::nfse
