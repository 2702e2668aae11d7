/*
 * Lets Giap's system work through the ABRASF 1 family: the writer builds an issued note as a
 * CompNfse, and the provider limits the operations and reads Giap's answers. Sending a batch,
 * querying and cancelling each hand the parsed root to a shared Giap helper. LerMensagensGiap101
 * is the common reader of refusals, called directly by the query and passed as a callback by the
 * other two. Errors gather in the response object, which also carries the request text from the
 * Preparar methods and the answer text to the Tratar ones.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderGiap101.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/SistemaGiap.h"

namespace tarvo::nfse {

// -- Writer ------------------------------------------------------------------------------------

TNFSeW_Giap101::~TNFSeW_Giap101() = default;

// Only an issued note is built here; an RPS goes to the family's writer. The tree grows from the
// inside out: InfNfse is filled, moved into Nfse, and that into CompNfse, which becomes the
// document's root. The order of the AppendChild calls is the order of the elements in the XML.
bool TNFSeW_Giap101::GerarXml() {
  if (NFSe->tpXML != TtpXML::txmlNFSe) return TNFSeW_ABRASFv1::GerarXml();
  using enum TZUReTipoCampo;
  // This path does not pass through the family's GerarXml, so the rate settings are made here,
  // before GerarServico runs. The city's NaoDividir100 parameter turns the division off.
  if (DividirAliquotaSalvoNaoDividir100)
    DivAliq100 = !Provider().ConfigGeral().Params().TemParametro("NaoDividir100");
  if (AliquotaSempreNoSimples && NFSe->OptanteSimplesNacional == TnfseSimNao::snSim) NrOcorrAliquota = 1;
  // Alerts and tree of an earlier run are dropped, so that one writer can be used again.
  ListaDeAlertas.clear();
  Document().Clear();
  const TNFSe& n = *NFSe;
  TNoXml inf = CreateElement("InfNfse");
  inf->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 15, 1, n.Numero));
  inf->AppendChild(AddNode(tcStr, "#1", "CodigoVerificacao", 1, 15, 1, n.CodigoVerificacao));
  inf->AppendChild(AddNode(FormatoEmissao, "#1", "DataEmissao", 19, 19, 1, Variant::FromDateTime(n.DataEmissao)));
  inf->AppendChild(GerarIdentificacaoRps());
  // The RPS's own date, which the system's form of the note would give as the NFS-e's.
  const TDateTime dataRps = n.DataEmissaoRps != 0 ? n.DataEmissaoRps : n.DataEmissao;
  inf->AppendChild(AddNode(FormatoEmissao, "#1", "DataEmissaoRps", 19, 19, 1, Variant::FromDateTime(dataRps)));
  inf->AppendChild(AddNode(tcStr, "#1", "NaturezaOperacao", 1, 3, NrOcorrNaturezaOperacao,
                           NaturezaOperacaoToStr(n.NaturezaOperacao)));
  inf->AppendChild(AddNode(tcStr, "#1", "OptanteSimplesNacional", 1, 1, NrOcorrOptanteSN,
                           Provider().SimNaoToStr(n.OptanteSimplesNacional)));
  inf->AppendChild(AddNode(tcStr, "#1", "IncentivadorCultural", 1, 1, NrOcorrIncentCult,
                           Provider().SimNaoToStr(n.IncentivadorCultural)));
  inf->AppendChild(AddNode(FormatoEmissao, "#1", "Competencia", 19, 19, 1, Variant::FromDateTime(n.Competencia)));
  inf->AppendChild(GerarServico());
  inf->AppendChild(GerarPrestadorServico());
  inf->AppendChild(GerarTomador());
  inf->AppendChild(GerarOrgaoGerador());
  inf->AppendChild(GerarConstrucaoCivil());
  TNoXml nfse = CreateElement("Nfse");
  // The move hands the node over; inf must not be used after it.
  nfse->AppendChild(std::move(inf));
  TNoXml raiz = CreateElement("CompNfse");
  raiz->AppendChild(std::move(nfse));
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_Giap101::GerarPrestadorServico() {
  using enum TZUReTipoCampo;
  const TDadosPrestador& p = NFSe->Prestador;
  TNoXml no = CreateElement("PrestadorServico");
  TNoXml id = CreateElement("IdentificacaoPrestador");
  // The CPF or CNPJ is left out when empty, while IdentificacaoPrestador itself is still created.
  if (!p.IdentificacaoPrestador.CpfCnpj.empty()) id->AppendChild(GerarCPFCNPJ(p.IdentificacaoPrestador.CpfCnpj, "Prestador"));
  id->AppendChild(AddNode(tcStr, "#1", "InscricaoMunicipal", 1, 15, 0, p.IdentificacaoPrestador.InscricaoMunicipal));
  no->AppendChild(std::move(id));
  no->AppendChild(AddNode(tcStr, "#1", "RazaoSocial", 1, 60, 1, p.RazaoSocial));
  no->AppendChild(AddNode(tcStr, "#1", "NomeFantasia", 1, 60, 1, p.NomeFantasia));
  const TEndereco& e = p.Endereco;
  TNoXml end = CreateElement("Endereco");
  end->AppendChild(AddNode(tcStr, "#1", "Endereco", 1, 125, 0, e.Endereco));
  end->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 10, 0, e.Numero));
  end->AppendChild(AddNode(tcStr, "#1", "Complemento", 1, 60, 0, e.Complemento));
  end->AppendChild(AddNode(tcStr, "#1", "Bairro", 1, 60, 0, e.Bairro));
  end->AppendChild(AddNode(tcStr, "#1", "CodigoMunicipio", 7, 7, 0, OnlyNumbers(e.CodigoMunicipio)));
  end->AppendChild(AddNode(tcStr, "#1", "Uf", 2, 2, 0, e.UF));
  // The punctuation has to go for the value to fit its exact length: 01310-100 has 9 characters,
  // 01310100 the 8 asked for. The municipality code is treated the same way for its 7 digits.
  end->AppendChild(AddNode(tcStr, "#1", "Cep", 8, 8, 0, OnlyNumbers(e.CEP)));
  no->AppendChild(std::move(end));
  // Either value is enough to create Contato; with neither, no empty element is written.
  if (!p.Contato.Telefone.empty() || !p.Contato.Email.empty()) {
    TNoXml contato = CreateElement("Contato");
    // At most 11 digits fit: (11) 98765-4321 becomes 11987654321, exactly 11.
    contato->AppendChild(AddNode(tcStr, "#1", "Telefone", 1, 11, 0, OnlyNumbers(p.Contato.Telefone)));
    contato->AppendChild(AddNode(tcStr, "#1", "Email", 1, 80, 0, p.Contato.Email));
    no->AppendChild(std::move(contato));
  }
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Giap101::GerarOrgaoGerador() {
  using enum TZUReTipoCampo;
  const auto& o = NFSe->OrgaoGerador;
  // Null means that there is no issuing body to write. One of the two values is enough for the
  // element, and both fields are then asked for as mandatory.
  if (o.CodigoMunicipio.empty() && o.Uf.empty()) return nullptr;
  TNoXml no = CreateElement("OrgaoGerador");
  no->AppendChild(AddNode(tcStr, "#1", "CodigoMunicipio", 7, 7, 1, o.CodigoMunicipio));
  no->AppendChild(AddNode(tcStr, "#1", "Uf", 2, 2, 1, o.Uf));
  return no;
}

// -- Provider ----------------------------------------------------------------------------------

TZUReNFSeProviderGiap101::~TZUReNFSeProviderGiap101() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderGiap101::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderGiap101>(AOwner, ALinha);
}

void TZUReNFSeProviderGiap101::Configuracao() {
  TZUReNFSeProviderABRASFv1::Configuracao();
  TConfigGeral& g = ConfigGeral();
  // The system answers the batch with its notes; it has no situation nor lot query to poll.
  g.ConsultaSitLote = false;
  g.ConsultaLote = false;
  g.UseCertificateHTTP = false;
  g.Autenticacao.RequerChaveAutorizacao = true;
  // Clears what the family declared, so that only the services switched on below remain. This set
  // and Oferecidas name the same three operations and should be changed together.
  g.ServicosDisponibilizados = {};
  g.ServicosDisponibilizados.EnviarLoteAssincrono = g.ServicosDisponibilizados.ConsultarRps =
      g.ServicosDisponibilizados.CancelarNfse = true;
  g.Oferecidas = {TMetodo::tmRecepcionar, TMetodo::tmConsultarNFSePorRps, TMetodo::tmCancelarNFSe};
}

// Turns a refusal into entries of R.Erros. A null node or an accepted note adds nothing, so
// callers may pass the node without testing it and judge success by the error count.
void TZUReNFSeProviderGiap101::LerMensagensGiap101(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R) {
  if (!ANode || NotaAceitaGiap(ANode)) return;
  const std::string status = Trim(ObterTextoFilho(ANode, "statusEmissao"));
  const TZUReXmlNode* primeira = ANode->Childrens().FindAnyNs("messages");
  // True when the first messages element has no code or message, either as a child or as an
  // attribute, so that its content is the message itself.
  const bool soTexto = primeira && !primeira->Childrens().FindAnyNs("code") &&
                      !primeira->Childrens().FindAnyNs("message") && !primeira->Attributes()["code"] &&
                      !primeira->Attributes()["message"];
  if (soTexto && !Trim(primeira->Content()).empty()) {
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    // The bare text has no code of its own, so the status takes its place: statusEmissao 400
    // beside the text "CNPJ inválido" gives Codigo 400 with that description.
    e.Codigo = status;
    e.Descricao = Trim(primeira->Content());
    return;
  }
  for (const TZUReXmlNode* m : ANode->Childrens()) {
    if (m->LocalName() != "messages") continue;
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    const TZUReXmlAttribute* codigo = m->Attributes()["code"];
    const TZUReXmlAttribute* mensagem = m->Attributes()["message"];
    // Code and text may each come as an attribute or as a child element; the attribute wins, and
    // the two are decided separately.
    e.Codigo = codigo ? ObterConteudoAtributo(codigo) : ObterTextoFilho(m, "code");
    e.Descricao = mensagem ? ObterConteudoAtributo(mensagem) : ObterTextoFilho(m, "message");
  }
}

void TZUReNFSeProviderGiap101::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    // The helper walks the answer and calls back for what belongs to this provider: reading a
    // refusal, loading a note from its XML and saving it. The callbacks capture R by reference, so
    // they are valid only during this call.
    LerNotasEmitidasGiap(
        doc.Root(), R, Owner()->NotasFiscais(), [&](const TZUReXmlNode* no) { LerMensagensGiap101(no, R); },
        [&](TNotaFiscal* nota, const std::string& xml) { return CarregarXmlNfse(nota, xml, R); },
        [&](TNotaFiscal& nota) { SalvarXmlNfse(nota); });
  });
}

// Despite the method's name, the query goes by verification code together with the issuer's
// municipal registration. Without the code no request is built and X117 is recorded.
void TZUReNFSeProviderGiap101::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.CodigoVerificacao.empty()) {
    AdicionarMensagem(R.Erros, X117);
    return;
  }
  R.ArquivoEnvio = PedidoConsultaGiap(Owner()->Configuracoes().Geral().Emitente().InscMun, R.CodigoVerificacao);
}

void TZUReNFSeProviderGiap101::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    const TZUReXmlNode* raiz = doc.Root();
    const TZUReXmlNode* nf = raiz->Childrens().FindAnyNs("notaFiscal");
    // The refusal is read from notaFiscal when the answer has one, otherwise from the root.
    LerMensagensGiap101(nf ? nf : raiz, R);
    // Success is decided from the messages alone, before LerConsultaGiap receives the response;
    // that call gets the root, not notaFiscal.
    R.Sucesso = R.Erros.Count() == 0;
    LerConsultaGiap(raiz, R, "codigoVerificacao", false);
  });
}

void TZUReNFSeProviderGiap101::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  R.ArquivoEnvio = PedidoCancelamentoGiap(R);
}

void TZUReNFSeProviderGiap101::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    LerCancelamentoGiap(doc.Root(), R, [&](const TZUReXmlNode* no) { LerMensagensGiap101(no, R); });
  });
}

}  // namespace tarvo::nfse
