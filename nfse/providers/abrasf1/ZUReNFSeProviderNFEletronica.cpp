/*
 * Speaks to a system whose operations take loose parameters and answer mostly with plain text, on
 * top of the ABRASF 1 family. The service table says how each message and the two access tokens
 * are laid in the SOAP operation; the writer reshapes the RPS, and the reader takes in the
 * system's own NFSE document. Most answers pass through LerResultado, which finds the result
 * element and lets a test given by the caller decide whether its text is a refusal. The note query
 * walks the XML nodes itself, because it has to store whole notes.
 */
#include "nfse/providers/abrasf1/ZUReNFSeProviderNFEletronica.h"

#include <functional>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"

namespace tarvo::nfse {

namespace {

using No = const TZUReXmlNode*;
using enum TZUReTipoCampo;

}  // namespace

// The table is built on the first call and then shared; callers hold a reference to a static that
// lasts as long as the program.
const TServicoWSNFSe& ServicoNFEletronica() {
  static const TServicoWSNFSe servico = [] {
    using M = TMetodo;
    using F = TFonteValorNFSe;
    const TParametroWSNFSe nick = {"ws:token_nick", ValorDeNFSe(F::fvWSChaveAcesso), TDadosMsgNFSe::dmTexto, {}};
    const TParametroWSNFSe pass = {"ws:token_pass", ValorDeNFSe(F::fvWSChaveAutoriz), TDadosMsgNFSe::dmTexto, {}};
    // The message's parameters as markup, right inside the operation.
    const TParametroWSNFSe mensagem = {"", ValorDeNFSe(F::fvMensagem), TDadosMsgNFSe::dmXml, {}};
    // The order of the parameters is part of each row: the tokens follow the message, except in
    // ConsultaXmlNota, where they precede it. UploadArquivo alone wraps its message in an element,
    // ws:doc.
    const struct {
      M Metodo;
      const char* Nome;
      std::vector<TParametroWSNFSe> Parametros;
    } operacoes[] = {
        {M::tmRecepcionar, "UploadArquivo", {{"ws:doc", ValorDeNFSe(F::fvMensagem), TDadosMsgNFSe::dmXml, {}}, nick, pass}},
        {M::tmConsultarNFSePorRps, "Consulta_Ref_Detalhe", {mensagem, nick, pass}},
        {M::tmConsultarNFSe, "ConsultaXmlNota", {nick, pass, mensagem}},
        {M::tmConsultarLinkNFSe, "Consulta_Link", {mensagem, nick, pass}},
        {M::tmCancelarNFSe, "Cancela_NFe", {mensagem, nick, pass}},
    };
    TServicoWSNFSe s;
    s.Envelope = TEnvelopeNFSe::enSoap11;
    s.MimeType = "text/xml";
    s.NameSpaces = {"xmlns:ws=\"{NameSpace}\""};
    // The system publishes no service URI: the city's table gives it, else the family's.
    s.NameSpacePadrao = TZUReNFSeProviderABRASFv1::NameSpaceAbrasf1;
    s.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe, &DecodificarRetornoEscapadoNFSe,
                           &TextoComoMensagemNFSe};
    for (const auto& o : operacoes) {
      TOperacaoWSNFSe op;
      op.Metodo = o.Metodo;
      // One name gives both forms: Consulta_Link becomes the action {NameSpace}/Consulta_Link and
      // the element ws:Consulta_Link. The placeholder stays in the text here, so the namespace is
      // not fixed by this table.
      op.SoapAction = std::string("{NameSpace}/") + o.Nome;
      op.Elemento = std::string("ws:") + o.Nome;
      op.Parametros = o.Parametros;
      s.Operacoes.push_back(std::move(op));
    }
    return s;
  }();
  return servico;
}

// -- Writer -----------------------------------------------------------------------------------

void TNFSeW_NFEletronica::Configuracao() {
  // The family's settings come first; the lines below replace some of them.
  TNFSeW_ABRASFv1::Configuracao();
  DividirAliquotaSalvoNaoDividir100 = true;
  FormatoEmissao = tcDat;
  FormatoItemListaServico = TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda;
  NrOcorrOutrasInformacoes = NrOcorrInscMunTomador = NrOcorrInscEstTomador = NrOcorrFoneTomador =
      NrOcorrEmailTomador = 1;
}

void TNFSeW_NFEletronica::DefinirIDRps() {
  // The Id has no prefix: number 12 with series A gives 12A. Only the number is reduced to digits,
  // the series goes in as it is.
  NFSe->InfID.ID = OnlyNumbers(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
}

// Replaces the family's group without calling it, so an element added to the inherited version
// does not appear here. The order of the AppendChild calls is the order in the XML.
TNFSeWClass::TNoXml TNFSeW_NFEletronica::GerarServico() {
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("Servico");
  no->AppendChild(GerarValores());
  no->AppendChild(AddNodeLido("Servico", "#29", "ItemListaServico", 1, 5, 1, s.ItemListaServico,
                              FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                              "Código do Item da Lista Prestação de Serviços"));
  no->AppendChild(AddNode(tcStr, "#30", "CodigoCnae", 1, 7, 1, OnlyNumbers(s.CodigoCnae),
                          "Classificação Nacional de Atividades Econômicas"));
  no->AppendChild(AddNode(tcStr, "#32", "Discriminacao", 1, 4000, 1, ComQuebrasDeLinha(s.Discriminacao),
                          "Discriminação do Serviço"));
  no->AppendChild(AddNode(tcStr, "#33", "CodigoMunicipio", 1, 7, 1, OnlyNumbers(s.CodigoMunicipio),
                          "Código IBGE do município"));
  return no;
}

// The elements follow this system's sequence and not that of their # codes, so sorting them by
// code would change the message.
TNFSeWClass::TNoXml TNFSeW_NFEletronica::GerarValores() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("Valores");
  auto valor = [this](const char* id, const char* tag, double x, const char* descricao) {
    return AddNode(tcDe2, id, tag, 1, 15, 1, x, descricao);
  };
  no->AppendChild(valor("#13", "ValorServicos", v.ValorServicos, "Valor do Serviço"));
  // IssRetido carries the amount withheld here, where the ABRASF 1 layout uses that name for a
  // yes/no code.
  no->AppendChild(valor("#20", "IssRetido", v.ValorIssRetido, "Valor do ISS Retido"));
  no->AppendChild(valor("#18", "ValorIR", v.ValorIr, "Valor do IR"));
  no->AppendChild(valor("#15", "ValorPis", v.ValorPis, "Valor do PIS"));
  no->AppendChild(valor("#16", "ValorCofins", v.ValorCofins, "Valor do COFINS"));
  no->AppendChild(valor("#19", "ValorCsll", v.ValorCsll, "Valor do CSLL"));
  no->AppendChild(valor("#17", "ValorINSS", v.ValorInss, "Valor do INSS"));
  no->AppendChild(valor("#21", "ValorIss", v.ValorIss, "Valor do Imposto sobre Serviço"));
  no->AppendChild(valor("#24", "BaseCalculo", v.BaseCalculo, "Valor da Base de Cálculo do ISSQN"));
  // The rate is the one value that skips the helper above: it passes through NormatizarAliquota
  // and is written in FormatoAliq instead of tcDe2.
  no->AppendChild(AddNode(FormatoAliq, "#25", "Aliquota", 1, 5, 1, NormatizarAliquota(v.Aliquota, DivAliq100), "Alíquota"));
  no->AppendChild(valor("#26", "ValorLiquidoNfse", v.ValorLiquidoNfse, "Valor Liquido da NFS-e"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_NFEletronica::GerarTomador() {
  TNoXml no = TNFSeW_ABRASFv1::GerarTomador();
  // The payment condition has its place only inside the taker.
  if (!no) return no;
  const TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  // Nothing tests the payment data, so the group is added whenever there is a taker. It goes after
  // the children the family has already written, and the move hands the node over to the taker.
  TNoXml cond = CreateElement("CondicaoPagamento");
  cond->AppendChild(AddNode(tcDat, "#1", "DataVencimento", 10, 10, 1, Variant::FromDateTime(c.DataVencimento),
                            "Data de Vencimento"));
  cond->AppendChild(AddNode(tcStr, "#2", "InstrucaoPagamento", 1, 1000, 1, c.InstrucaoPagamento, "Instrução de Pagamento"));
  cond->AppendChild(AddNode(tcInt, "#3", "CodigoVencimento", 3, 3, 1, c.CodigoVencimento, "Código de Vencimento"));
  no->AppendChild(std::move(cond));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_NFEletronica::GerarIdentificacaoTomador() {
  const TIdentificacao& id = NFSe->Tomador.IdentificacaoTomador;
  // A state registration alone does not open the group: without a document and a municipal
  // registration the taker gets no identification.
  if (id.CpfCnpj.empty() && id.InscricaoMunicipal.empty()) return nullptr;
  TNoXml no = CreateElement("IdentificacaoTomador");
  if (!id.CpfCnpj.empty()) {
    TNoXml doc = CreateElement("CpfCnpj");
    // CPF and CNPJ share the element Cnpj, hence the length of 11 to 14: 111.222.333-44 is written
    // as 11122233344.
    doc->AppendChild(AddNode(tcStr, "#36", "Cnpj", 11, 14, 1, OnlyNumbers(id.CpfCnpj), "CPF/CNPJ do Tomador"));
    no->AppendChild(std::move(doc));
  }
  no->AppendChild(AddNode(tcStr, "#37", "InscricaoMunicipal", 1, 15, 1, id.InscricaoMunicipal, "Inscrição Municipal"));
  no->AppendChild(AddNode(tcStr, "#38", "InscricaoEstadual", 1, 20, 1, id.InscricaoEstadual, "Inscrição Estadual"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_NFEletronica::GerarEndereco() {
  const TEndereco& e = NFSe->Tomador.Endereco;
  // One filled field among these six is enough to write the group, and then all six are passed to
  // AddNode. Complemento is neither tested nor written.
  if (e.Endereco.empty() && e.Numero.empty() && e.Bairro.empty() && e.CodigoMunicipio.empty() && e.UF.empty() &&
      e.CEP.empty())
    return nullptr;
  TNoXml no = CreateElement("Endereco");
  no->AppendChild(AddNode(tcStr, "#39", "Logradouro", 1, 60, 1, e.Endereco, "Logradouro"));
  no->AppendChild(AddNode(tcStr, "#40", "Numero", 1, 60, 1, e.Numero, "Número do Logradouro"));
  no->AppendChild(AddNode(tcStr, "#42", "Bairro", 1, 60, 1, e.Bairro, "Bairro"));
  no->AppendChild(AddNode(tcStr, "#43", "CodigoMunicipio", 7, 7, 1, OnlyNumbers(e.CodigoMunicipio),
                          "Código IBGE do município"));
  no->AppendChild(AddNode(tcStr, "#44", "Uf", 2, 2, 1, e.UF, "Sigla da UF"));
  no->AppendChild(AddNode(tcStr, "#45", "Cep", 8, 8, 1, OnlyNumbers(e.CEP), "CEP"));
  return no;
}

// -- Reader -----------------------------------------------------------------------------------

TtpXML TNFSeR_NFEletronica::TipoDoDocumento(const TZUReXmlNode*) const {
  // The decision rests on the raw text, not on the node, and the search is case-sensitive: a
  // document closing with </Nfse> counts as an RPS.
  return Arquivo().find("</NFSE>") != std::string::npos ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

// Each group is read only if it is present, so what NFSe already holds survives an absent one. The
// order matters in two places: Aliquota is read before Retencao, which may replace it, and the
// totals at the end need the values of Totais. The result is true even when no group is found.
bool TNFSeR_NFEletronica::LerXmlNfse(No raiz) {
  TValores& v = NFSe->Servico.Valores;
  TDadosServico& sv = NFSe->Servico;
  if (No nf = ObterFilho(raiz, "NF")) {
    NFSe->Numero = ObterTextoFilho(nf, "Numero");
    NFSe->DataEmissao = ObterDataHoraFilho(nf, "Data_Emissao", tcDat);
    NFSe->IdentificacaoRps.Numero = ObterTextoFilho(nf, "Referencia");
    const std::string codigo = ObterTextoFilho(nf, "codigo_servico");
    // An absent code leaves both the item and its description empty, without asking for the
    // normalisation or the lookup.
    sv.ItemListaServico = codigo.empty() ? std::string() : NormatizarItemListaServico(codigo);
    sv.xItemListaServico = sv.ItemListaServico.empty() ? std::string() : ItemListaServicoDescricao(sv.ItemListaServico);
  }
  if (No t = ObterFilho(raiz, "Totais")) {
    v.ValorServicos = DecimalFilho(t, "Valor_Total", kCasasAliquota);
    v.ValorDeducoes = DecimalFilho(t, "Deducao_Base", kCasasAliquota);
    v.ValorIss = DecimalFilho(t, "ISS_incluso", kCasasAliquota);
  }
  // The ISS rate of the note; the retention group's, when it has one, replaces it.
  if (ObterFilho(raiz, "aliq_iss")) v.Aliquota = DecimalFilho(raiz, "aliq_iss", kCasasAliquota);
  if (No r = ObterFilho(raiz, "Retencao")) {
    v.Aliquota = DecimalFilho(r, "ISS", kCasasAliquota);
    v.AliquotaIr = DecimalFilho(r, "IRRF", kCasasAliquota);
    v.AliquotaPis = DecimalFilho(r, "PIS", kCasasAliquota);
    v.AliquotaCofins = DecimalFilho(r, "COFINS", kCasasAliquota);
    v.AliquotaCsll = DecimalFilho(r, "CSLL", kCasasAliquota);
    v.AliquotaInss = DecimalFilho(r, "INSS", kCasasAliquota);
  }
  TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  if (ObterFilho(raiz, "InstrucaoPagamento")) c.InstrucaoPagamento = ObterTextoFilho(raiz, "InstrucaoPagamento");
  if (ObterFilho(raiz, "dt_cria")) c.DataCriacao = ObterDataHoraFilho(raiz, "dt_cria", tcDat);
  if (ObterFilho(raiz, "dt_vecto")) c.DataVencimento = ObterDataHoraFilho(raiz, "dt_vecto", tcDat);
  if (ObterFilho(raiz, "num_parc")) c.QtdParcela = ObterInteiroFilho(raiz, "num_parc");
  if (No p = ObterFilho(raiz, "Prestador")) {
    TDadosPrestador& d = NFSe->Prestador;
    d.RazaoSocial = ObterTextoFilho(p, "Nome");
    d.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "CNPJ");
    d.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "InscricaoMunicipal");
    d.IdentificacaoPrestador.InscricaoEstadual = ObterTextoFilho(p, "InscricaoEstadual");
    d.Endereco.Endereco = ObterTextoFilho(p, "xLgr");
    d.Endereco.Numero = ObterTextoFilho(p, "Numero");
    d.Endereco.Complemento = ObterTextoFilho(p, "Complemento");
    d.Endereco.Bairro = ObterTextoFilho(p, "Bairro");
    d.Endereco.xMunicipio = ObterTextoFilho(p, "Municipio");
    d.Endereco.UF = ObterTextoFilho(p, "UF");
    d.Contato.Email = ObterTextoFilho(p, "Email");
  }
  // The taker's tags are spelled differently from the issuer's, such as numero for Numero and
  // Inscr_Municipal for InscricaoMunicipal, so the two blocks cannot be folded into one.
  if (No t = ObterFilho(raiz, "Tomador")) {
    TDadosTomador& d = NFSe->Tomador;
    d.RazaoSocial = ObterTextoFilho(t, "Nome");
    d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "CNPJ");
    d.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(t, "Inscr_Municipal");
    d.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "Inscr_Estadual");
    d.Endereco.Endereco = ObterTextoFilho(t, "xLgr");
    d.Endereco.Numero = ObterTextoFilho(t, "numero");
    d.Endereco.Complemento = ObterTextoFilho(t, "complemento");
    d.Endereco.Bairro = ObterTextoFilho(t, "bairro");
    d.Endereco.xMunicipio = ObterTextoFilho(t, "municipio");
    d.Endereco.UF = ObterTextoFilho(t, "UF");
    d.Contato.Email = ObterTextoFilho(t, "email_tomador");
  }
  if (No s = ObterFilho(raiz, "servico")) {
    // Cleared first, so that reading into a note that already has items does not list them twice.
    sv.ItemServico.Clear();
    for (No i : s->Childrens().FindAllAnyNs("item")) {
      TItemServicoCollectionItem& item = *sv.ItemServico.New();
      item.Quantidade = DecimalFilho(i, "qtde", kCasasAliquota);
      item.Unidade = ObterTextoFilho(i, "unid");
      // The line break mark used in the XML is turned back into CR LF.
      item.Descricao = StringReplace(ObterTextoFilho(i, "descricao"), FpQuebradeLinha, "\r\n");
      item.ValorUnitario = DecimalFilho(i, "valor_unit", 6);
      item.ValorTotal = DecimalFilho(i, "valor", 10);
    }
  }
  if (ObterFilho(raiz, "Assinatura")) NFSe->Assinatura = ObterTextoFilho(raiz, "Assinatura");
  // The document brings no net value that is read here, so it is worked out: services of 1000,
  // deductions of 100 and 50 of ISS withheld give 850. The discounts and the withheld ISS are not
  // read above and count with whatever NFSe already holds. The total below ignores deductions and
  // withheld ISS, and stays at 1000 in this example.
  v.ValorLiquidoNfse = v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderNFEletronica::~TZUReNFSeProviderNFEletronica() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderNFEletronica::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha) {
  return std::make_unique<TZUReNFSeProviderNFEletronica>(AOwner, ALinha);
}

bool TZUReNFSeProviderNFEletronica::TextoEhEndereco(const std::string& ATexto) {
  const std::string t = LowerCase(Trim(ATexto));
  return t.starts_with("http://") || t.starts_with("https://");
}

// True means that the result element was found, not that the operation succeeded: a refusal also
// returns true, with its text in both ATexto and R.Erros. False means there is no result to use,
// the reason being the messages read or X201, and ATexto is left untouched. Callers must therefore
// test the text again before they take it for a success.
bool TZUReNFSeProviderNFEletronica::LerResultado(TNFSeWebserviceResponse& R, const std::string& AResultado,
                                                 const std::function<bool(const std::string&)>& EhMensagem,
                                                 std::string& ATexto, const std::string& AAntes) {
  TZUReXmlDocument doc;
  // The stored answer itself is changed, before it is parsed. With "&b=" as AAntes, x=1&b=2
  // becomes x=1&amp;b=2; an ampersand already escaped does not match and is not escaped twice.
  if (!AAntes.empty()) R.ArquivoRetorno = StringReplace(R.ArquivoRetorno, AAntes, StringReplace(AAntes, "&", "&amp;"));
  No raiz = CarregarRespostaAbrasf(doc, R);
  // A text the answer steps made a message list of (a page, a refusal) is read as it is.
  if (raiz->Name() == "a") {
    LerMensagensRetorno(raiz, R.Erros);
    return false;
  }
  // The result element may be the root itself or a child of it.
  No resultado = raiz->LocalName() == AResultado ? raiz : ObterFilho(raiz, AResultado);
  if (!resultado) {
    AdicionarMensagem(R.Erros, X201);
    return false;
  }
  bool elementos = false;
  for (const TZUReXmlNode* f : resultado->Childrens()) elementos = elementos || f->NodeType() == TZUReXmlNodeType::ntElement;
  // A document answered stays markup; a value is its text, its escapes undone by the parser.
  ATexto = Trim(elementos ? resultado->InnerXml() : resultado->Content());
  const bool temElementos = !resultado->Childrens().FindAllAnyNs("ListaMensagemRetorno").empty();
  // EhMensagem is asked last and only about plain text. The test used on emission also stores the
  // number it parses, so for markup or a message list that number stays 0.
  if (!TextoEhXml(ATexto) && !temElementos && EhMensagem(ATexto)) {
    // An empty refusal adds no message; the caller has to deal with it.
    if (!ATexto.empty()) R.Erros.New()->Descricao = ATexto;
  } else {
    // A message list inside the result is read from there; otherwise the messages are looked for
    // from the root.
    LerMensagensRetorno(temElementos ? resultado : raiz, R.Erros);
  }
  return true;
}

void TZUReNFSeProviderNFEletronica::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    std::string texto;
    int numero = 0;
    const bool lido = LerResultado(R, "UploadArquivoResult", [&](const std::string& t) {
      // A positive integer is the number of the note: "123" is accepted, while "0" or a text that
      // is no number makes the answer a refusal, reported in its own words.
      numero = TryStrToInt(t).value_or(0);
      return numero <= 0;
    }, texto);
    // A refusal gives no number: none is reported as the note's.
    if (lido && numero > 0) R.NumeroNota = std::to_string(numero);
  });
}

void TZUReNFSeProviderNFEletronica::GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                                     TNFSeParamsResponse&) {
  // The message is a fragment without a root or namespace declaration; the prefix ws is declared
  // on the envelope.
  R.ArquivoEnvio = TElementoXml("ws:referencia").Texto(R.NumeroRps);
}

void TZUReNFSeProviderNFEletronica::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    std::string texto;
    const bool emitida = [&] {
      // EMITIDA is tested twice: first to tell a refusal, which LerResultado records as an error,
      // and again on the text, because the call returns true for that refusal as well.
      return LerResultado(R, "Consulta_Ref_DetalheResult",
                          [](const std::string& t) { return t.find("EMITIDA") == std::string::npos; }, texto) &&
             texto.find("EMITIDA") != std::string::npos;
    }();
    if (!emitida) return;
    // The number is made of the digits in the text, so "NF 123 EMITIDA" gives 123, while Situacao
    // keeps the full sentence.
    R.NumeroNota = OnlyNumbers(texto);
    R.Situacao = texto;
  });
}

void TZUReNFSeProviderNFEletronica::GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse&) {
  // The query is for a single note: only the first number of the range is sent.
  R.ArquivoEnvio = TElementoXml("ws:numNota").Texto(OnlyNumbers(R.InfConsultaNFSe.NumeroIniNFSe));
}

void TZUReNFSeProviderNFEletronica::TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    No raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R.Erros);
    No resultado = raiz->LocalName() == "ConsultaXmlNotaResult" ? raiz : ObterFilho(raiz, "ConsultaXmlNotaResult");
    if (!resultado) {
      // X203 is added only when the answer gave no message of its own, so a stated reason is not
      // buried under a general one.
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    No xml = ObterFilho(resultado, "XML");
    // The notes are expected under XML inside the result; a missing XML gives an empty list and
    // ends like an answer without notes.
    const TZUReXmlNodeArray notas = xml ? xml->Childrens().FindAllAnyNs("NFSE") : TZUReXmlNodeArray();
    if (notas.empty()) {
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    TNotasFiscais& lista = FAOwner->NotasFiscais();
    for (No n : notas) {
      No nf = ObterFilho(n, "NF");
      // A note without its NF is reported; the notes beside it are still stored.
      if (!nf) {
        AdicionarMensagem(R.Erros, X203);
        continue;
      }
      const std::string numero = Trim(ObterTextoFilho(nf, "Numero"));
      // The count taken here tells, if reading or saving fails, whether this note was added to the
      // list.
      const int antes = lista.Count();
      try {
        TNotaFiscal* nota = CarregarXmlNfse(lista.FindByNFSe(numero), n->OuterXml(), R);
        SalvarXmlNfse(*nota);
        // Set only after the note is saved; with several notes the last one saved remains.
        R.NumeroNota = numero;
      } catch (const std::exception& e) {
        // Removes just the note that this pass added: with 2 before and 3 now, index 2 goes. If
        // the count has not grown, the list keeps its entries. The loop then goes on with the next
        // note.
        if (lista.Count() > antes) lista.Delete(lista.Count() - 1);
        AdicionarMensagem(R.Erros, X803, "NFS-e " + numero + ": " + e.what());
      }
    }
  });
}

void TZUReNFSeProviderNFEletronica::PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  const TInfConsultaLinkNFSe& i = R.InfConsultaLinkNFSe;
  // The link needs the number of the note and that of the RPS. The first one missing ends the
  // preparation with its error, and no message is built.
  if (Trim(i.NumeroNFSe).empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (i.NumeroRps == 0) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  TNFSeParamsResponse P;
  GerarMsgDadosConsultarLinkNFSe(R, P);
}

void TZUReNFSeProviderNFEletronica::GerarMsgDadosConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R,
                                                                   TNFSeParamsResponse&) {
  const TInfConsultaLinkNFSe& i = R.InfConsultaLinkNFSe;
  R.ArquivoEnvio = TElementoXml("ws:referencia").Texto(std::to_string(i.NumeroRps)) +
                   TElementoXml("ws:num_NF").Texto(Trim(i.NumeroNFSe));
}

void TZUReNFSeProviderNFEletronica::TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  LerRetorno(R, [&] {
    std::string texto;
    // The link's query string is written with a bare "&" before b: escaped before it is parsed.
    const bool lido = LerResultado(R, "Consulta_LinkResult", [](const std::string& t) {
      // Only a text that is no address and has no digit is taken as a refusal; "Nota inexistente"
      // becomes an error, an https address does not.
      return !TextoEhEndereco(t) && OnlyNumbers(t).empty();
    }, texto, "&b=");
    if (lido) R.Link = texto;
  });
}

void TZUReNFSeProviderNFEletronica::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse&) {
  const TInfCancelamento& i = R.InfCancelamento;
  R.ArquivoEnvio = TElementoXml("ws:nNF").Texto(i.NumeroNFSe) + TElementoXml("ws:motivo").Texto(i.MotCancelamento);
}

void TZUReNFSeProviderNFEletronica::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    std::string texto;
    // The test accepts any plain text as a message, so the system's words go to R.Erros as they
    // came. An empty text adds nothing there, which is why it is checked next.
    if (!LerResultado(R, "Cancela_NFeResult", [](const std::string&) { return true; }, texto)) return;
    // An empty result says nothing of the cancellation: it is not taken for its confirmation.
    if (texto.empty()) AdicionarMensagem(R.Erros, X204);
  });
}

}  // namespace tarvo::nfse
