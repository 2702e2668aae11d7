/*
 * Issues one NFS-e and queries it by RPS for ISSGoiania 2.00, with the provider, XML writer and
 * XML reader this variant needs. The service table gives the SOAP shape of both operations, and
 * ValidarSchema rearranges the signed emission message before the base validates it. On the way
 * back each handler loads the answer, collects its messages, looks up the matching local note,
 * loads the returned CompNfse into it and saves it. The writer switches off a set of fields of the
 * common layout, and the reader completes addresses with city name and UF from a text list.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSGoiania200.h"

#include <fstream>

#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

using enum TZUReTipoCampo;

const TServicoWSNFSe& ServicoISSGoiania200() {
  // Built once, on the first call, and kept for the life of the program, so callers may hold the
  // reference.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.UseOuterXml = true;
    // No web-service namespace of its own is published: the city's, else the family's.
    r.NameSpacePadrao = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
    r.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
    const struct {
      TMetodo Metodo;
      const char* Nome;
      const char* Raiz;
    } operacoes[] = {{TMetodo::tmGerar, "GerarNfse", "GerarNfseResposta"},
                     {TMetodo::tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"}};
    // For tmGerar this yields the action "{NameSpace}GerarNfse", the element "ws:GerarNfse" and
    // the return tags "GerarNfseResult" then "GerarNfseResposta". No separator is put between the
    // namespace and the name, so the namespace has to end with its own.
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      op.SoapAction = std::string("{NameSpace}") + o.Nome;
      op.Elemento = std::string("ws:") + o.Nome;
      op.Parametros = {ParametroMensagemNFSe("ws:ArquivoXML")};
      op.TagsRetorno = {std::string(o.Nome) + "Result", o.Raiz};
      r.Operacoes.push_back(std::move(op));
    }
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe,  &DecodificarRetornoNFSe,
                           &ExcluirDeclaracaoRetornoNFSe, &RemoverIdentacao, &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderISSGoiania200::~TZUReNFSeProviderISSGoiania200() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSGoiania200::New(TZUReNFSeX* AOwner,
                                                                        const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderISSGoiania200>(AOwner, Linha);
}

void TZUReNFSeProviderISSGoiania200::Configuracao() {
  // The base goes first so that the setting below has the last word.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  ConfigGeral().ConsultaNFSe = false;
}

void TZUReNFSeProviderISSGoiania200::ValidarSchema(TNFSeWebserviceResponse& R, TMetodo AMetodo) {
  if (AMetodo == TMetodo::tmGerar) {
    std::string& xml = R.ArquivoEnvio;
    std::string assinatura;
    // The signature is copied out whole before the message is cut; 12 is the length of
    // "</Signature>", so the copy includes its closing tag. An unsigned message leaves the copy
    // empty and gets just the closing tags.
    if (const std::size_t ini = xml.find("<Signature"); ini != std::string::npos) {
      const std::size_t fim = xml.find("</Signature>", ini);
      if (fim != std::string::npos) assinatura = xml.substr(ini, fim + 12 - ini);
    }
    if (!assinatura.empty()) xml = StringReplace(xml, assinatura, "");
    const std::string marca = "</InfDeclaracaoPrestacaoServico>";
    // Everything after the declaration goes, the old closing tags included, because the next line
    // writes them again behind the signature. A message ending
    // "</InfDeclaracaoPrestacaoServico></Rps></GerarNfseEnvio><Signature>…</Signature>" becomes
    // "</InfDeclaracaoPrestacaoServico><Signature>…</Signature></Rps></GerarNfseEnvio>".
    if (const std::size_t p = xml.find(marca); p != std::string::npos) xml.erase(p + marca.size());
    xml += assinatura + "</Rps></GerarNfseEnvio>";
  }
  TZUReNFSeProviderAbrasf2Linha::ValidarSchema(R, AMetodo);
}

bool TZUReNFSeProviderISSGoiania200::VerificarAlerta(const std::string& Codigo, const std::string& Mensagem,
                                                     const std::string& Correcao) {
  // Paired with the same test in VerificarErro: change both together, or "L000" would count as
  // both alert and error, or as neither.
  if (Codigo == "L000") return true;
  return TZUReNFSeProviderAbrasf2Linha::VerificarAlerta(Codigo, Mensagem, Correcao);
}

bool TZUReNFSeProviderISSGoiania200::VerificarErro(const std::string& Codigo, const std::string& Mensagem,
                                                   const std::string& Correcao) {
  if (Codigo == "L000") return false;
  return TZUReNFSeProviderAbrasf2Linha::VerificarErro(Codigo, Mensagem, Correcao);
}

bool TZUReNFSeProviderISSGoiania200::GuardarCompNfse(const TZUReXmlNode* Comp, TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* inf = ObterFilho(ObterFilho(Comp, "Nfse"), "InfNfse");
  const TZUReXmlNode* id = ObterFilho(ObterFilho(inf, "DeclaracaoPrestacaoServico"), "IdentificacaoRps");
  if (!id) return false;
  R.NumeroNota = ObterTextoFilho(inf, "Numero");
  R.CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
  // The pointer that CarregarXmlNfse returns is the one to save, not the result of the search,
  // which may have found no note.
  TNotaFiscal* nota = CarregarXmlNfse(FAOwner->NotasFiscais().FindByRps(ObterTextoFilho(id, "Numero")), Comp->OuterXml());
  SalvarXmlNfse(*nota);
  return true;
}

void TZUReNFSeProviderISSGoiania200::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    R.Data = ObterDataHoraFilho(raiz, "DataRecebimento", tcDatHor);
    R.Protocolo = ObterTextoFilho(raiz, "Protocolo");
    // The other sending modes end here with date and protocol, as no note is expected in their
    // answer.
    if (R.ModoEnvio != TmodoEnvio::meLoteSincrono && R.ModoEnvio != TmodoEnvio::meUnitario) return;
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse");
    // Messages already read do not stop the handler, so a refusal without ListaNfse carries X202
    // besides the messages of the city.
    if (!lista) {
      AdicionarMensagem(R.Erros, X202);
      return;
    }
    LerMensagensRetorno(lista, R);
    const TZUReXmlNodeArray comps = lista->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    // GuardarCompNfse rewrites NumeroNota and CodigoVerificacao for each note, so after several
    // notes R holds those of the last one stored.
    for (const TZUReXmlNode* comp : comps)
      if (!GuardarCompNfse(comp, R)) {
        // The notes before it stay stored; this one is reported.
        AdicionarMensagem(R.Erros, X203);
        return;
      }
  });
}

void TZUReNFSeProviderISSGoiania200::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    const TZUReXmlNode* comp = ObterFilho(raiz, "CompNfse");
    if (!comp) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    if (const TZUReXmlNode* canc = ObterFilho(comp, "NfseCancelamento")) {
      const TZUReXmlNode* conf = ObterFilho(canc, "Confirmacao");
      if (!conf) throw EZUReNFSeException("NfseCancelamento sem Confirmacao no retorno.");
      R.Data = ObterDataHoraFilho(conf, "DataHora", tcDatHor);
      R.DescSituacao = "Nota Cancelada";
    }
    const TZUReXmlNode* nfse = ObterFilho(comp, "Nfse");
    if (!nfse) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    const TZUReXmlNode* inf = ObterFilho(nfse, "InfNfse");
    if (!inf) throw EZUReNFSeException("Nfse sem InfNfse no retorno.");
    R.NumeroNota = ObterTextoFilho(inf, "Numero");
    R.CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
    R.Data = ObterDataHoraFilho(inf, "DataEmissao", FpFormatoDataEmissao);
    TNotasFiscais& notas = FAOwner->NotasFiscais();
    // The NFS-e number is tried first and the RPS number is the fallback. IdentificacaoRps is
    // therefore required just when no local note has that number yet, and its absence throws in
    // that case alone.
    TNotaFiscal* nota = notas.FindByNFSe(R.NumeroNota);
    if (!nota) {
      const TZUReXmlNode* id = ObterFilho(ObterFilho(inf, "DeclaracaoPrestacaoServico"), "IdentificacaoRps");
      if (!id) throw EZUReNFSeException("DeclaracaoPrestacaoServico sem IdentificacaoRps no retorno.");
      nota = notas.FindByRps(ObterTextoFilho(id, "Numero"));
    }
    nota = CarregarXmlNfse(nota, comp->OuterXml());
    SalvarXmlNfse(*nota);
  });
}

// -- Writer -----------------------------------------------------------------------------------

TNFSeW_ISSGoiania200::~TNFSeW_ISSGoiania200() = default;

// Adjusts the common layout after the base has set its own values; in the other order the base
// could undo these.
void TNFSeW_ISSGoiania200::Configuracao() {
  TNFSeW_ABRASFv2::Configuracao();
  FormatoEmissao = tcDatHor;
  FormatoCompetencia = tcDatHor;
  NrOcorrCodTribMun_1 = 1;
  // The value -1 marks a field as never written, as the name of the loop variable says. A field to
  // be sent again has to leave this list.
  for (int* nunca : {&NrOcorrValorIss, &NrOcorrDescCond, &NrOcorrIssRetido, &NrOcorrRespRetencao,
                     &NrOcorrItemListaServico, &NrOcorrCodigoCNAE, &NrOcorrExigibilidadeISS, &NrOcorrMunIncid,
                     &NrOcorrCompetencia, &NrOcorrOptanteSimplesNacional, &NrOcorrIncentCultural})
    *nunca = -1;
  GerarIDDeclaracao = false;
  GerarIDRps = true;
  PrefixoIDRps = "rps";
}

// -- Reader -----------------------------------------------------------------------------------

TNFSeR_ISSGoiania200::~TNFSeR_ISSGoiania200() = default;

// Opens and scans the list on each call and stops at the first line with the code. For "5208707"
// the first digit is dropped and "208707" is sought; the line "208707;Goiania;GO" has its
// separators at 6 and 14, which gives the name "Goiania" and the UF "GO".
std::string TNFSeR_ISSGoiania200::ObterCidadeGoiania(const std::string& ACodigo, std::string& AUF) const {
  const std::string arquivo = ArquivoCidades.empty() ? PastaDoPrograma() + "CidadesISSGoiania.txt" : ArquivoCidades;
  std::ifstream f(arquivo);
  // A code of fewer than two characters has nothing left once its first digit is dropped.
  if (!f || ACodigo.size() < 2) return {};
  const std::string codigo = ACodigo.substr(1);
  std::string linha;
  while (std::getline(f, linha)) {
    // A list saved with CRLF line ends may keep the carriage return after getline.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    const std::size_t p1 = linha.find(';');
    if (p1 == std::string::npos || linha.substr(0, p1) != codigo) continue;
    const std::size_t p2 = linha.find(';', p1 + 1);
    // A line without a second ";" still gives the name and leaves AUF as it was.
    if (p2 == std::string::npos) return Trim(linha.substr(p1 + 1));
    AUF = Trim(linha.substr(p2 + 1));
    return Trim(linha.substr(p1 + 1, p2 - p1 - 1));
  }
  return {};
}

void TNFSeR_ISSGoiania200::LerEnderecoPrestador(const TZUReXmlNode* ANode, const std::string& ANome) {
  const TZUReXmlNode* a = ObterFilho(ANode, ANome);
  if (!a) return;
  TEndereco& e = NFSe->Prestador.Endereco;
  LerCamposEndereco(a, e, "", "", "");
  e.CodigoPais = ObterInteiroFilho(a, "CodigoPais");
  std::string uf;
  e.xMunicipio = ObterCidadeGoiania(e.CodigoMunicipio, uf);
  // A UF that came in the XML wins; the one from the list just fills a gap.
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_ISSGoiania200::LerEnderecoTomador(const TZUReXmlNode* ANode) {
  TEndereco& e = NFSe->Tomador.Endereco;
  if (const TZUReXmlNode* a = ObterFilho(ANode, "Endereco")) {
    LerCamposEndereco(a, e, "", "", "");
    std::string uf;
    e.xMunicipio = ObterCidadeGoiania(e.CodigoMunicipio, uf);
    if (e.UF.empty()) e.UF = uf;
  }
  // Read after Endereco on purpose: when both blocks are present, the foreign address text and
  // country replace what the first block gave.
  if (const TZUReXmlNode* x = ObterFilho(ANode, "EnderecoExterior")) {
    if (const std::string completo = ObterTextoFilho(x, "EnderecoCompletoExterior"); !completo.empty())
      e.Endereco = completo;
    e.CodigoPais = ObterInteiroFilho(x, "CodigoPais");
    // Unlike the UF of the list, "EX" overwrites a UF already read. Country code 0 or 1058 leaves
    // the UF alone.
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

}  // namespace tarvo::nfse
