#include "nfse/providers/issbarueri/NFSeR_ISSBarueri.h"

#include <cmath>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// The value at the 1-based position, of that many characters, trimmed; empty past the line.
std::string CampoRetornoBarueri(const std::string& linha, std::size_t posicao, std::size_t largura) {
  return Trim(Utf8Substr(linha, posicao - 1, largura));
}

// A YYYYMMDD date; 0 for a blank or impossible one.
TDateTime DataRetornoBarueri(const std::string& texto) {
  if (texto.size() != 8 || !IsAllDigits(texto)) return 0;
  TDateTime d = 0;
  if (!TryEncodeDate(std::stoi(texto.substr(0, 4)), std::stoi(texto.substr(4, 2)), std::stoi(texto.substr(6, 2)), d))
    return 0;
  return d;
}

// A number of the file written as digits; Padrao when the field holds none.
double NumeroRetornoBarueri(const std::string& texto, double padrao) {
  if (!IsAllDigits(texto)) return padrao;
  return std::stod(texto);
}

const TZUReXmlNode* CaminhoBarueri(const TZUReXmlNode* no, std::initializer_list<const char*> nomes) {
  for (const char* n : nomes) {
    if (!no) return nullptr;
    no = ObterFilho(no, n);
  }
  return no;
}

// How long each record must be to hold the fields read from it. The NFS-e record's description
// is its last field, which the service may send without its trailing blanks.
std::size_t TamanhoMinimoBarueri(char tipo) {
  switch (tipo) {
    case '1': return 14;
    case '2': return 628;
    case '3': return 95;
    case '4': return 18;
    default: return 0;
  }
}

}  // namespace

// The city's own texts write "XML" in capitals.
TNFSeR_ISSBarueri::TNFSeR_ISSBarueri(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {
  MensagemNaoCarregado = "Arquivo XML não carregado.";
  MensagemVazio = "Arquivo XML vazio.";
}
TNFSeR_ISSBarueri::~TNFSeR_ISSBarueri() = default;

bool TNFSeR_ISSBarueri::EhRetornoXml(const std::string& ATexto) {
  const std::string t = Trim(std::string(StripUtf8Bom(ATexto)));
  return !t.empty() && t.front() == '<';
}

TDateTime TNFSeR_ISSBarueri::DataHoraRetorno(const std::string& AData, const std::string& AHora) {
  TDateTime d = DataRetornoBarueri(AData);
  TDateTime t = 0;
  if (d > 0 && AHora.size() == 6 && IsAllDigits(AHora) &&
      TryEncodeTime(std::stoi(AHora.substr(0, 2)), std::stoi(AHora.substr(2, 2)), std::stoi(AHora.substr(4, 2)), 0, t))
    d += t;
  return d;
}

std::vector<std::string> TNFSeR_ISSBarueri::LinhasRetorno(const std::string& ATexto) {
  std::vector<std::string> linhas;
  std::string atual;
  for (std::size_t i = 0; i < ATexto.size(); ++i) {
    const char c = ATexto[i];
    if (c == '\r' || c == '\n') {
      linhas.push_back(atual);
      atual.clear();
      if (c == '\r' && i + 1 < ATexto.size() && ATexto[i + 1] == '\n') ++i;
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) linhas.push_back(atual);
  return linhas;
}

bool TNFSeR_ISSBarueri::LerXml() {
  IniciarLeitura();
  tpXML = TtpXML::txmlNFSe;
  NFSe->Clear();
  NFSe->tpXML = tpXML;
  // The return file of fixed-width records is read before any parse.
  if (!EhRetornoXml(FArquivo)) {
    LerRegistros();
    return true;
  }
  const TZUReXmlNode* raiz = CarregarDocumento();
  const TZUReXmlNode* nfse = nullptr;
  if (const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfeServPrestado"))
    nfse = CaminhoBarueri(lista, {"CompNfeServPrestado", "NfeServPrestado", "InfNfeServPrestado"});
  else
    nfse = CaminhoBarueri(raiz, {"Nfe", "InfNFe"});
  if (nfse) LerXmlNfse(nfse);
  FDocument.reset();
  return true;
}

// -- The return file -------------------------------------------------------------------------

void TNFSeR_ISSBarueri::LerRegistros() {
  const std::vector<std::string> linhas = LinhasRetorno(FArquivo);
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    if (Trim(linha).empty()) continue;
    const char tipo = linha.front();
    const std::size_t minimo = TamanhoMinimoBarueri(tipo);
    if (minimo == 0) continue;
    if (Utf8Length(linha) < minimo)
      throw EZUReNFSeException("Linha " + std::to_string(i + 1) + " do arquivo de retorno (registro tipo " +
                               std::string(1, tipo) + ") menor que o leiaute: " +
                               std::to_string(Utf8Length(linha)) + " caracteres, mínimo " + std::to_string(minimo) +
                               ".");
    switch (tipo) {
      case '1': {
        NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = CampoRetornoBarueri(linha, 2, 7);
        const std::size_t p = linha.find("PMB002");
        if (p != std::string::npos) NFSe->IdentificacaoRps.Numero = Trim(StringReplace(linha.substr(p), "PMB002", ""));
        break;
      }
      case '2': LerRegistroTipo2(linha); break;
      case '3': LerRegistroTipo3(linha); break;
      case '4': LerRegistroTipo4(linha, i + 1); break;
    }
  }
}

void TNFSeR_ISSBarueri::LerRegistroTipo2(const std::string& l) {
  TNFSe& n = *NFSe;
  n.Numero = CampoRetornoBarueri(l, 7, 6);
  n.DataEmissao = DataHoraRetorno(CampoRetornoBarueri(l, 13, 8), CampoRetornoBarueri(l, 21, 6));
  n.CodigoVerificacao = CampoRetornoBarueri(l, 27, 24);
  n.IdentificacaoRps.Serie = CampoRetornoBarueri(l, 51, 4);
  n.IdentificacaoRps.Numero = CampoRetornoBarueri(l, 55, 10);
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, CampoRetornoBarueri(l, 65, 1));
  n.Servico.Valores.IssRetido = CampoRetornoBarueri(l, 66, 1) == "S" ? TnfseSituacaoTributaria::stRetencao
                                                                     : TnfseSituacaoTributaria::stNormal;
  n.SituacaoNfse = CampoRetornoBarueri(l, 67, 1) == "C" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  const TDateTime cancelamento = DataRetornoBarueri(CampoRetornoBarueri(l, 68, 8));
  if (cancelamento > 0) {
    n.NfseCancelamento.Sucesso = true;
    n.NfseCancelamento.DataHora = cancelamento;
  }
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = CampoRetornoBarueri(l, 94, 14);
  t.RazaoSocial = CampoRetornoBarueri(l, 108, 100);
  t.Endereco.Endereco = CampoRetornoBarueri(l, 208, 100);
  t.Endereco.Numero = CampoRetornoBarueri(l, 308, 9);
  t.Endereco.Complemento = CampoRetornoBarueri(l, 317, 20);
  t.Endereco.Bairro = CampoRetornoBarueri(l, 337, 40);
  t.Endereco.xMunicipio = CampoRetornoBarueri(l, 377, 40);
  t.Endereco.UF = CampoRetornoBarueri(l, 417, 2);
  t.Endereco.CEP = CampoRetornoBarueri(l, 419, 8);
  t.Endereco.xPais = CampoRetornoBarueri(l, 427, 50);
  t.Contato.Email = CampoRetornoBarueri(l, 477, 152);
  n.Servico.Discriminacao = StringReplace(CampoRetornoBarueri(l, 629, 1000), "|", "\r\n");
}

void TNFSeR_ISSBarueri::LerRegistroTipo3(const std::string& l) {
  TDadosServico& s = NFSe->Servico;
  TItemServicoCollectionItem& item = *s.ItemServico.New();
  item.Quantidade = NumeroRetornoBarueri(CampoRetornoBarueri(l, 2, 6), 1);
  const std::string descricao = CampoRetornoBarueri(l, 8, 60);
  item.Descricao = ComQuebras(descricao);
  s.Descricao = descricao;
  item.CodServ = CampoRetornoBarueri(l, 68, 9);
  s.CodigoTributacaoMunicipio = item.CodServ;
  item.ValorUnitario = NumeroRetornoBarueri(CampoRetornoBarueri(l, 77, 15), 0) / 100;
  item.Aliquota = NumeroRetornoBarueri(CampoRetornoBarueri(l, 92, 4), 0) / 100;
  s.Valores.Aliquota = item.Aliquota;
  item.ValorTotal = item.Quantidade * item.ValorUnitario;
  if (s.Valores.IssRetido == TnfseSituacaoTributaria::stRetencao) s.Valores.ValorIssRetido = 0;
}

void TNFSeR_ISSBarueri::LerRegistroTipo4(const std::string& l, std::size_t ANumeroLinha) {
  TDadosServico& s = NFSe->Servico;
  // A value belongs to the item before it: without one, the file is not what the service writes.
  if (s.ItemServico.Count() == 0)
    throw EZUReNFSeException("Linha " + std::to_string(ANumeroLinha) +
                             " do arquivo de retorno: registro de valores (tipo 4) antes de qualquer item (tipo 3).");
  TItemServicoCollectionItem& item = *s.ItemServico.Items(0);
  const std::string codigo = CampoRetornoBarueri(l, 2, 2);
  const double valor = NumeroRetornoBarueri(CampoRetornoBarueri(l, 4, 15), 0) / 100;
  if (codigo == "01") {
    s.Valores.ValorIr = valor;
    item.ValorIRRF = valor;
  } else if (codigo == "02") {
    s.Valores.ValorPis = valor;
    item.ValorPIS = valor;
  } else if (codigo == "03") {
    s.Valores.ValorCofins = valor;
    item.ValorCOFINS = valor;
  } else if (codigo == "04") {
    s.Valores.ValorCsll = valor;
    item.ValorCSLL = valor;
  } else {
    item.ValorTotal = valor;
  }
}

// -- The NFS-e XML ---------------------------------------------------------------------------

void TNFSeR_ISSBarueri::LerXmlNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.Numero = ObterTextoFilho(no, "NumeroNfe");
  n.SeriePrestacao = ObterTextoFilho(no, "SerieNfe");
  n.CodigoVerificacao = ObterTextoFilho(no, "CodigoVerificacao");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissao");

  if (const TZUReXmlNode* p = ObterFilho(no, "PrestadorServico")) {
    n.Prestador.RazaoSocial = ObterTextoFilho(p, "RazaoSocial");
    if (const TZUReXmlNode* id = ObterFilho(p, "IdentificacaoPrestador")) {
      n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
      if (const TZUReXmlNode* doc = ObterFilho(id, "CpfCnpj"))
        n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(doc, "Cnpj");
    }
    if (const TZUReXmlNode* e = ObterFilho(p, "Endereco")) {
      TEndereco& d = n.Prestador.Endereco;
      d.Endereco = ObterTextoFilho(e, "Endereco");
      d.Numero = ObterTextoFilho(e, "NumeroEndereco");
      d.Bairro = ObterTextoFilho(e, "Bairro");
      d.CEP = ObterTextoFilho(e, "Cep");
      d.UF = ObterTextoFilho(e, "Uf");
      d.xMunicipio = ObterTextoFilho(e, "Cidade");
    }
  }

  const TZUReXmlNode* dec = CaminhoBarueri(no, {"DeclaracaoServicoPrestado", "InfDeclaracaoServicoPrestado"});
  if (!dec) dec = CaminhoBarueri(no, {"DeclaracaoPrestacaoServico", "InfDeclaracaoPrestacaoServico"});
  if (dec) {
    if (ObterFilho(dec, "Competencia")) n.Competencia = DataOuDataHoraFilho(dec, "Competencia");
    if (const TZUReXmlNode* rps = ObterFilho(dec, "Rps")) {
      n.DataEmissaoRps = DataOuDataHoraFilho(rps, "DataEmissao");
      n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
      if (const TZUReXmlNode* id = ObterFilho(rps, "IdentificacaoRps")) {
        n.IdentificacaoRps.Numero = Trim(ObterTextoFilho(id, "Numero"));
        n.IdentificacaoRps.Serie = Trim(ObterTextoFilho(id, "Serie"));
      }
    }
    const TZUReXmlNode* serv = ObterFilho(dec, "ServicoPrestado");
    if (!serv) serv = ObterFilho(dec, "Servico");
    if (serv) {
      TDadosServico& s = n.Servico;
      s.CodigoTributacaoMunicipio = ObterTextoFilho(serv, "CodigoServico");
      s.Descricao = ComQuebras(ObterTextoFilho(serv, "DescricaoServico"));
      s.Discriminacao = ComQuebras(ObterTextoFilho(serv, "Discriminacao"));
      n.InformacoesComplementares = ObterTextoFilho(serv, "ObservacaoLocalTributado");
      bool ok = false;
      if (ObterFilho(serv, "IssRetido"))
        s.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, ObterTextoFilho(serv, "IssRetido"));
      const TZUReXmlNode* val = ObterFilho(serv, "ValoresServicoPrestado");
      if (!val) val = serv;
      TValores& v = s.Valores;
      v.ValorIss = DecimalFilho(val, "ValorIss");
      v.Aliquota = DecimalFilho(val, "Aliquota", kCasasAliquota);
      v.ValorServicos = DecimalFilho(val, "ValorServicos");
      v.ValorPis = DecimalFilho(val, "ValorPis");
      v.ValorCofins = DecimalFilho(val, "ValorCofins");
      v.ValorIr = DecimalFilho(val, "ValorIr");
      v.ValorCsll = DecimalFilho(val, "ValorCsll");
      v.ValorTotalTributos = DecimalFilho(val, "ValTotTributos");
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
      if (const TZUReXmlNode* f = ObterFilho(serv, "Fatura")) {
        n.FormaPagamento = StrToIntDef(ObterTextoFilho(f, "FormaPagamentoFatura"), 0);
        TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
        p.Parcela = ObterTextoFilho(f, "NumeroFatura");
        p.Valor = DecimalFilho(f, "ValorFatura");
      }
    }
    if (const TZUReXmlNode* t = ObterFilho(dec, "TomadorServico")) {
      TDadosTomador& d = n.Tomador;
      d.RazaoSocial = ObterTextoFilho(t, "RazaoSocial");
      if (const TZUReXmlNode* id = ObterFilho(t, "IdentificacaoTomador")) {
        d.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
        if (const TZUReXmlNode* doc = ObterFilho(id, "CpfCnpj")) {
          d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(doc, "Cnpj");
          if (d.IdentificacaoTomador.CpfCnpj.empty()) d.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(doc, "Cpf");
        }
      }
      if (const TZUReXmlNode* c = ObterFilho(t, "Contato")) d.Contato.Email = ObterTextoFilho(c, "Email");
      if (const TZUReXmlNode* e = ObterFilho(t, "Endereco")) {
        d.Endereco.Endereco = ObterTextoFilho(e, "Endereco");
        d.Endereco.Numero = ObterTextoFilho(e, "NumeroEndereco");
        d.Endereco.Complemento = ObterTextoFilho(e, "ComplementoEndereco");
        d.Endereco.Bairro = ObterTextoFilho(e, "Bairro");
        d.Endereco.CEP = ObterTextoFilho(e, "Cep");
        d.Endereco.UF = ObterTextoFilho(e, "Uf");
        d.Endereco.xMunicipio = ObterTextoFilho(e, "Cidade");
      }
    }
    if (ObterFilho(dec, "RegimeEspecialTributacao")) {
      bool ok = false;
      n.RegimeEspecialTributacao =
          Provider().StrToRegimeEspecialTributacao(ok, ObterTextoFilho(dec, "RegimeEspecialTributacao"));
    }
  }

  if (const TZUReXmlNode* val = ObterFilho(no, "ValoresNfe")) {
    TValores& v = n.Servico.Valores;
    v.BaseCalculo = DecimalFilho(val, "BaseCalculo");
    v.Aliquota = DecimalFilho(val, "Aliquota", kCasasAliquota);
    v.ValorIss = DecimalFilho(val, "ValorIss");
    v.ValorLiquidoNfse = DecimalFilho(val, "ValorLiquidoNfe");
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }

  if (const TZUReXmlNode* c = ObterFilho(no, "CancelamentoNFe")) {
    n.NfseCancelamento.Sucesso = false;
    if (!ObterTextoFilho(c, "DataCancelamento").empty()) {
      n.NfseCancelamento.Sucesso = true;
      n.NfseCancelamento.DataHora = DataOuDataHoraFilho(c, "DataCancelamento");
      n.MotivoCancelamento = ObterTextoFilho(c, "MotivoCancelamento");
      n.SituacaoNfse = TStatusNFSe::snCancelado;
    }
  }
  LerCampoLink();
}

}  // namespace tarvo::nfse
