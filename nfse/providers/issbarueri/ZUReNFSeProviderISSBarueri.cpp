#include "nfse/providers/issbarueri/ZUReNFSeProviderISSBarueri.h"

#include <optional>
#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/LeituraProprio.h"
#include "nfse/providers/issbarueri/NFSeR_ISSBarueri.h"
#include "nfse/providers/issbarueri/NFSeW_ISSBarueri.h"

namespace tarvo::nfse {

namespace {

TOperacaoWSNFSe OperacaoBarueri(TMetodo metodo, const std::string& nome) {
  TOperacaoWSNFSe o;
  o.Metodo = metodo;
  o.SoapAction = "{NameSpace}/" + nome;
  o.Elemento = "nfe:" + nome;
  o.TagsRetorno = {nome + "Result"};
  o.Parametros = {{"nfe:VersaoSchema", ValorTextoNFSe("1"), TDadosMsgNFSe::dmTexto, ""},
                  ParametroMensagemNFSe("nfe:MensagemXML", TDadosMsgNFSe::dmCDATA)};
  return o;
}

std::string CampoBarueri(const std::string& nome, const std::string& valor) {
  return TElementoXml(nome).Texto(valor);
}

// The element that holds an answer's elements: the answer's root when it holds them, the one
// document inside it otherwise, or the document its text carries (escaped, decoded once by the
// parser).
const TZUReXmlNode* RaizRespostaBarueri(const std::string& resposta, TZUReXmlDocument& doc,
                                        TZUReXmlDocument& interno) {
  doc.LoadFromXml(resposta);
  const TZUReXmlNode* raiz = doc.Root();
  if (!raiz) return nullptr;
  const TZUReXmlNode* unico = nullptr;
  int elementos = 0;
  for (const TZUReXmlNode* f : raiz->Childrens()) {
    ++elementos;
    unico = f;
  }
  if (elementos == 0) {
    const std::string texto = Trim(raiz->Content());
    if (texto.empty() || texto.front() != '<') return raiz;
    interno.LoadFromXml(texto);
    return interno.Root();
  }
  if (elementos == 1 && unico->Childrens().Count() > 0 && unico->LocalName() != "ListaMensagemRetorno" &&
      unico->LocalName() != "ListaNfeArquivosRPS" && unico->LocalName() != "ListaNfe")
    return unico;
  return raiz;
}

// The return file as text: its bytes are the ANSI code page of the service's machines.
std::string TextoRetornoBarueri(const std::string& bytes) { return Win1252ToUtf8(bytes); }

}  // namespace

const TServicoWSNFSe& ServicoISSBarueri() {
  using M = TMetodo;
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap12;
    r.MimeType = "application/soap+xml";
    r.NameSpaces = {"xmlns:nfe=\"{NameSpace}\""};
    // The actions and the messages' namespace are the city's: none is sent without it.
    r.ExigeNameSpace = true;
    r.Operacoes = {
        OperacaoBarueri(M::tmRecepcionar, "NFeLoteEnviarArquivo"),
        OperacaoBarueri(M::tmConsultarLote, "NFeLoteBaixarArquivo"),
        OperacaoBarueri(M::tmConsultarSituacao, "NFeLoteStatusArquivo"),
        OperacaoBarueri(M::tmConsultarNFSeServicoTomado, "ConsultaNFeRecebidaPeriodo"),
        OperacaoBarueri(M::tmCancelarNFSe, "NFeLoteEnviarArquivo"),
    };
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe, &ExtrairBodyNFSe};
    return r;
  }();
  return s;
}

TZUReNFSeProviderISSBarueri::TZUReNFSeProviderISSBarueri(TZUReNFSeX* AOwner) : TZUReNFSeProviderProprio(AOwner) {}
TZUReNFSeProviderISSBarueri::~TZUReNFSeProviderISSBarueri() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderISSBarueri::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderISSBarueri>(AOwner);
}

void TZUReNFSeProviderISSBarueri::Configuracao() {
  TZUReNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "|";
  g.Identificador.clear();
  g.UseCertificateHTTP = true;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaNFSe = false;
  g.FormatoArqRecibo = TFormatoArq::tfaTxt;
  g.NumMaxRpsEnviar = 1000;
  g.Particularidades.PermiteMaisDeUmServico = true;
  // After an upload the file's state is asked, which names the return file; the download needs
  // that name, not the upload's protocol, so it is left to the caller with the state's answer.
  g.ConsultaSitLote = true;
  g.ConsultaLote = false;
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  d.EnviarLoteAssincrono = d.ConsultarSituacao = d.ConsultarLote = d.ConsultarServicoTomado = d.CancelarNfse = true;
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionar, M::tmConsultarSituacao, M::tmConsultarLote, M::tmConsultarNFSeServicoTomado,
                  M::tmCancelarNFSe};

  TConfigMsgDados& m = ConfigMsgDados();
  m.Prefixo = "nfe";
  m.LoteRps.DocElemento = "NFeLoteEnviarArquivo";
  m.ConsultarSituacao.DocElemento = "NFeLoteStatusArquivo";
  m.ConsultarLote.DocElemento = "NFeLoteBaixarArquivo";
  m.ConsultarNFSe.DocElemento = "ConsultaNFeRecebidaPeriodo";
  m.GerarNSLoteRps = m.GerarPrestadorLoteRps = m.UsarNumLoteConsLote = false;
  ConfigSchemas().Validar = false;
}

std::string TZUReNFSeProviderISSBarueri::PrepararRpsParaLote(const std::string& xml) { return xml; }
std::string TZUReNFSeProviderISSBarueri::AjustarQuebraDeLinha(const std::string& Texto, const std::string&) {
  return Texto;
}

bool TZUReNFSeProviderISSBarueri::LinhaRetornoComErro(const std::string& ALinha) {
  return Utf8Length(ALinha) > 1971 && !ALinha.empty() &&
         (ALinha[0] == '1' || ALinha[0] == '2' || ALinha[0] == '3' || ALinha[0] == '9');
}

// -- Requests ------------------------------------------------------------------------------------

std::string TZUReNFSeProviderISSBarueri::NameSpaceBarueri() const {
  const bool producao = ConfigGeral().Ambiente == TZUReTipoAmbiente::taProducao;
  return producao ? ConfigWebServices().Producao().NameSpace : ConfigWebServices().Homologacao().NameSpace;
}

std::string TZUReNFSeProviderISSBarueri::MensagemEnvioArquivo(const std::string& ANomeArquivo,
                                                              const std::string& AArquivo) const {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  return TElementoXml(ConfigMsgDados().LoteRps.DocElemento)
      .Atributo("xmlns", NameSpaceBarueri())
      .Xml(CampoBarueri("InscricaoMunicipal", e.InscMun) + CampoBarueri("CPFCNPJContrib", e.CNPJ) +
           CampoBarueri("NomeArquivoRPS", ANomeArquivo) + CampoBarueri("ApenasValidaArq", "false") +
           CampoBarueri("ArquivoRPSBase64", EncodeBase64(AArquivo)));
}

namespace {

// The service's own code and texts for a note whose values do not fit the file.
void ErroDoArquivoBarueri(TNFSeWebserviceResponse& R, const std::string& codigo, const std::string& detalhe) {
  bool ok = false;
  const int i = TZUReNFSeProviderISSBarueri::StrToCodigoErro(ok, codigo);
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  e.Codigo = codigo;
  e.Descricao = TZUReNFSeProviderISSBarueri::CodigoErroToDescr(i);
  e.Correcao = detalhe;
}

}  // namespace

std::string TZUReNFSeProviderISSBarueri::GerarArquivoRemessa(const std::vector<TNotaFiscal*>& Notas,
                                                             const std::string& AIdentificacao) {
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  const std::string cabecalho = TNFSeW_ISSBarueri::RegistroCabecalho(e.InscMun, AIdentificacao);
  int linhas = 2;
  double servicos = 0;
  double retencoes = 0;
  std::string corpo;
  for (TNotaFiscal* nota : Notas) {
    const TNFSe& n = nota->NFSe();
    corpo += nota->XmlRps();
    linhas += 1 + TNFSeW_ISSBarueri::QuantidadeRetencoes(n);
    servicos += n.Servico.Valores.ValorServicos;
    retencoes += TNFSeW_ISSBarueri::TotalRetencoes(n);
  }
  return cabecalho + "\r\n" + corpo + TNFSeW_ISSBarueri::RegistroRodape(linhas, servicos, retencoes) + "\r\n";
}

void TZUReNFSeProviderISSBarueri::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = Owner()->NotasFiscais();
  const int n = notas.Count();
  if (R.NumeroLote.empty()) AdicionarMensagem(R.Erros, X111);
  if (n < 1) AdicionarMensagem(R.Erros, X002);
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (n < R.MinRps) AdicionarMensagem(R.Erros, X005, DescricaoX005(R.MinRps, n));
  if (R.Erros.Count() > 0) return;

  // Every RPS is written before any file is saved: a note that does not fit leaves nothing.
  std::vector<TNotaFiscal*> lista;
  std::vector<std::string> rps;
  for (int i = 0; i < n; ++i) {
    TNotaFiscal& nota = *notas.Items(i);
    if (nota.NFSe().NumeroLote.empty()) nota.NFSe().NumeroLote = R.NumeroLote;
    try {
      nota.GerarXML();
    } catch (const EZUReNFSeException& x) {
      ErroDoArquivoBarueri(R, "204", x.what());
      return;
    }
    lista.push_back(&nota);
    rps.push_back(nota.XmlRps());
  }
  if (!AssinarRpsDasNotas(R, lista, rps, false)) return;

  const TNFSe& primeira = notas.Items(0)->NFSe();
  std::string identificacao = primeira.IdentificacaoRemessa;
  if (identificacao.empty()) identificacao = Trim(primeira.IdentificacaoRps.Numero);
  if (primeira.StatusRps == TStatusRPS::srCancelado) identificacao = FormatDateTime("yyyymmddzzz", Now());
  R.ArquivoEnvio = MensagemEnvioArquivo("Rps-0" + identificacao + ".txt", GerarArquivoRemessa(lista, identificacao));
}

void TZUReNFSeProviderISSBarueri::PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  R.ArquivoEnvio = TElementoXml(ConfigMsgDados().ConsultarSituacao.DocElemento)
                       .Atributo("xmlns", NameSpaceBarueri())
                       .Xml(CampoBarueri("InscricaoMunicipal", e.InscMun) + CampoBarueri("CPFCNPJContrib", e.CNPJ) +
                            CampoBarueri("ProtocoloRemessa", R.Protocolo));
}

void TZUReNFSeProviderISSBarueri::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  const TEmitenteConfNFSe& e = Owner()->Configuracoes().Geral().Emitente();
  R.ArquivoEnvio = TElementoXml(ConfigMsgDados().ConsultarLote.DocElemento)
                       .Atributo("xmlns", NameSpaceBarueri())
                       .Xml(CampoBarueri("InscricaoMunicipal", e.InscMun) + CampoBarueri("CPFCNPJContrib", e.CNPJ) +
                            CampoBarueri("NomeArqRetorno", R.Protocolo));
}

void TZUReNFSeProviderISSBarueri::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  TNotasFiscais& notas = Owner()->NotasFiscais();
  if (c.NumeroNFSe.empty()) AdicionarMensagem(R.Erros, X108);
  if (c.CodCancelamento.empty()) AdicionarMensagem(R.Erros, X109);
  if (c.MotCancelamento.empty()) AdicionarMensagem(R.Erros, X110);
  if (notas.Count() == 0) AdicionarMensagem(R.Erros, X002);
  if (R.Erros.Count() > 0) {
    R.Sucesso = false;
    return;
  }
  // The cancellation names the note it cancels: a request that matches none is refused, never
  // turned into the cancellation of another note.
  TNotaFiscal* nota = nullptr;
  std::string chave;
  if (c.NumeroRps > 0) {
    chave = std::to_string(c.NumeroRps);
    nota = notas.FindByRps(chave);
  } else {
    chave = c.NumeroNFSe;
    nota = notas.FindByNFSe(c.NumeroNFSe);
  }
  if (!nota) {
    AdicionarMensagem(R.Erros, X210);
    R.Sucesso = false;
    return;
  }
  VerificarNomeArquivoNFSe(chave);
  TNFSe& n = nota->NFSe();
  n.StatusRps = TStatusRPS::srCancelado;
  n.MotivoCancelamento = c.MotCancelamento;
  n.CodigoCancelamento = c.CodCancelamento;
  try {
    nota->GerarXML();
  } catch (const EZUReNFSeException& x) {
    ErroDoArquivoBarueri(R, "204", x.what());
    return;
  }
  std::vector<std::string> rps = {nota->XmlRps()};
  if (!AssinarRpsDasNotas(R, {nota}, rps, false)) return;
  R.ArquivoEnvio =
      MensagemEnvioArquivo("Rps-Canc-" + chave + ".txt", GerarArquivoRemessa({nota}, FormatDateTime("yyyymmddzzz", Now())));
}

void TZUReNFSeProviderISSBarueri::PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  const TInfConsultaNFSe& i = R.InfConsultaNFSe;
  std::string filhos;
  if (!i.CNPJTomador.empty()) filhos += CampoBarueri("CPFCNPJTomador", i.CNPJTomador);
  if (i.DataInicial > 0 && i.DataFinal > 0)
    filhos += CampoBarueri("DataInicial", FormatDateTime("yyyy-mm-dd", i.DataInicial)) +
              CampoBarueri("DataFinal", FormatDateTime("yyyy-mm-dd", i.DataFinal));
  if (!i.CNPJPrestador.empty()) filhos += CampoBarueri("CPFCNPJPrestador", i.CNPJPrestador);
  filhos += CampoBarueri("Pagina", std::to_string(i.Pagina));
  R.ArquivoEnvio = TElementoXml("NFeRecebidaPeriodo").Atributo("xmlns", NameSpaceBarueri()).Xml(filhos);
  R.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
}

// -- Answers -------------------------------------------------------------------------------------

void TZUReNFSeProviderISSBarueri::LerMensagensRetorno(const TZUReXmlNode* ANode, TNFSeWebserviceResponse& R,
                                                      const std::string&, const std::string&) {
  const TZUReXmlNode* lista = ObterFilho(ANode, "ListaMensagemRetorno");
  if (!lista) return;
  const std::string codigo = ObterTextoFilho(lista, "Codigo");
  if (codigo == "OK200") return;
  TNFSeEventoCollectionItem& e = *R.Erros.New();
  e.Codigo = codigo;
  e.Descricao = ObterTextoFilho(lista, "Mensagem");
  e.Correcao = ObterTextoFilho(lista, "Correcao");
}

void TZUReNFSeProviderISSBarueri::LerResposta(TNFSeWebserviceResponse& R,
                                              const std::function<void(const TZUReXmlNode*)>& Ler) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc, interno;
    const TZUReXmlNode* raiz = RaizRespostaBarueri(R.ArquivoRetorno, doc, interno);
    if (!raiz) {
      AdicionarMensagem(R.Erros, X201);
      return;
    }
    LerMensagensRetorno(raiz, R, "ListaMensagemRetorno", "");
    R.Sucesso = R.Erros.Count() == 0;
    Ler(raiz);
  });
}

void TZUReNFSeProviderISSBarueri::TratarRetornoEnvioArquivo(TNFSeWebserviceResponse& R) {
  LerResposta(R, [&](const TZUReXmlNode* raiz) {
    R.Data = Now();
    R.Protocolo = ObterTextoFilho(raiz, "ProtocoloRemessa");
  });
}

void TZUReNFSeProviderISSBarueri::TratarRetornoEmitir(TNFSeEmiteResponse& R) { TratarRetornoEnvioArquivo(R); }
void TZUReNFSeProviderISSBarueri::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  TratarRetornoEnvioArquivo(R);
}

void TZUReNFSeProviderISSBarueri::TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& R) {
  LerResposta(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* arquivos = ObterFilho(raiz, "ListaNfeArquivosRPS");
    if (!arquivos) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X201);
      R.Sucesso = false;
      return;
    }
    R.Data = DataOuDataHoraFilho(arquivos, "DataEnvioArq");
    R.NumeroRps = ObterTextoFilho(arquivos, "CodigoRemessa");
    R.Protocolo = ObterTextoFilho(arquivos, "NomeArqRetorno");
    R.Situacao = ObterTextoFilho(arquivos, "SituacaoArq");
    bool ok = false;
    R.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, R.Situacao));
  });
}

void TZUReNFSeProviderISSBarueri::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerResposta(R, [&](const TZUReXmlNode* raiz) {
    const std::string base64 = Trim(ObterTextoFilho(raiz, "ArquivoRPSBase64"));
    if (base64.empty()) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X201);
      R.Sucesso = false;
      return;
    }
    const std::optional<std::string> bytes = TryDecodeBase64(base64);
    if (!bytes) throw EZUReNFSeException("O arquivo de retorno (ArquivoRPSBase64) não está em Base64.");
    const std::vector<std::string> linhas = TNFSeR_ISSBarueri::LinhasRetorno(TextoRetornoBarueri(*bytes));

    for (const std::string& linha : linhas) {
      if (!LinhaRetornoComErro(linha)) continue;
      const std::string codigos = StringReplace(Trim(Utf8Substr(linha, 1970)), ";", " ");
      for (const std::string& codigo : Split(codigos, ' ')) {
        if (codigo.empty()) continue;
        bool ok = false;
        const int i = StrToCodigoErro(ok, codigo);
        TNFSeEventoCollectionItem& e = *R.Erros.New();
        e.Codigo = codigo;
        e.Descricao = CodigoErroToDescr(i);
        e.Correcao = CodigoErroToCorrecao(i);
      }
    }
    R.Sucesso = R.Erros.Count() == 0;
    if (linhas.empty()) return;
    const std::size_t p = linhas[0].find("PMB002");
    if (p != std::string::npos) R.NumeroRps = Trim(StringReplace(linhas[0].substr(p), "PMB002", ""));
    // The NFS-e records follow a header as long as the one sent (25 characters).
    if (!R.Sucesso || Utf8Length(linhas[0]) < TNFSeW_ISSBarueri::kTamanhoCabecalho) return;
    CarregarNotasDoRetorno(R, linhas);
  });
}

void TZUReNFSeProviderISSBarueri::CarregarNotasDoRetorno(TNFSeConsultaLoteRpsResponse& R,
                                                        const std::vector<std::string>& linhas) {
  auto campo = [](const std::string& l, std::size_t pos, std::size_t n) { return Trim(Utf8Substr(l, pos - 1, n)); };
  // Each NFS-e record with the item and value records that follow it is one NFS-e.
  std::vector<std::string> blocos;
  std::vector<std::string> primeiras;
  for (const std::string& l : linhas) {
    if (l.empty()) continue;
    if (l[0] == '2') {
      blocos.push_back(linhas[0] + "\r\n");
      primeiras.push_back(l);
    }
    if (blocos.empty() || l[0] == '1' || l[0] == '9') continue;
    blocos.back() += l + "\r\n";
  }
  if (primeiras.empty()) return;

  const std::string& l2 = primeiras.front();
  R.Situacao = "1";
  R.DescSituacao = "Arquivo Importado";
  R.Protocolo = campo(l2, 27, 24);
  R.NumeroNota = campo(l2, 7, 6);
  R.SerieRps = campo(l2, 51, 4);
  R.SerieNota = campo(l2, 2, 5);
  R.Data = TNFSeR_ISSBarueri::DataHoraRetorno(campo(l2, 13, 8), campo(l2, 21, 6));

  const bool producao = ConfigGeral().Ambiente == TZUReTipoAmbiente::taProducao;
  const std::string endpoint = producao ? ConfigWebServices().Producao().LinkURL : ConfigWebServices().Homologacao().LinkURL;
  TNotasFiscais& notas = Owner()->NotasFiscais();
  for (std::size_t i = 0; i < primeiras.size(); ++i) {
    const std::string& l = primeiras[i];
    std::string texto = blocos[i];
    // The NFS-e's XML comes from the city's link, where the city gives one; without it the
    // return file's records are the note.
    if (!endpoint.empty()) {
      const std::string link = endpoint + "?codigoautenticidade=" + CodificarSegmentoURLNFSe(campo(l, 27, 24)) +
                               "&numdoc=" + CodificarSegmentoURLNFSe(campo(l, 94, 14));
      if (i == 0) R.Link = link;
      const std::string xml = Owner()->SSL().HTTPGet(link);
      if (!xml.empty() && xml.find("<ConsultarNfeServPrestadoResposta") != std::string::npos)
        texto = ConverterXmlParaUTF8(xml);
    }
    const std::string numeroRps = campo(l, 55, 10);
    TNotaFiscal* nota = notas.FindByRps(numeroRps);
    if (!nota) {
      // The service writes the RPS number in ten digits; the note may keep it without its zeros.
      std::string semZeros = numeroRps;
      while (semZeros.size() > 1 && semZeros.front() == '0') semZeros.erase(0, 1);
      nota = notas.FindByRps(semZeros);
    }
    if (TNotaFiscal* carregada = CarregarXmlNfse(nota, texto, R)) SalvarXmlNfse(*carregada);
  }
}

void TZUReNFSeProviderISSBarueri::TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  LerResposta(R, [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNode* no = ObterFilho(raiz, "ListaNfe");
    if (no) LerMensagensRetorno(no, R, "ListaMensagemRetorno", "");
    else no = raiz;
    R.Sucesso = R.Erros.Count() == 0;
    TNotasFiscais& notas = Owner()->NotasFiscais();
    bool alguma = false;
    for (const TZUReXmlNode* comp : no->Childrens()) {
      if (comp->LocalName() != "CompNfe") continue;
      alguma = true;
      const TZUReXmlNode* inf = ObterFilho(ObterFilho(comp, "Nfe"), "InfNFe");
      const std::string numero = ObterTextoFilho(inf, "NumeroNfe");
      // The notes the caller holds stay; a received NFS-e already among them is read again.
      TNotaFiscal* nota = numero.empty() ? nullptr : notas.FindByNFSe(numero);
      if (TNotaFiscal* carregada = CarregarXmlNfse(nota, comp->OuterXml(), R)) SalvarXmlNfse(*carregada);
    }
    if (!alguma) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      R.Sucesso = false;
    }
  });
}

}  // namespace tarvo::nfse
