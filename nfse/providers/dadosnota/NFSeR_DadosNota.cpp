#include "nfse/providers/dadosnota/NFSeR_DadosNota.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/dadosnota/IniDadosNota.h"
#include "nfse/providers/dadosnota/JsonDadosNota.h"

namespace tarvo::nfse {

namespace {

// The document number of a person: its digits, left-padded with zeros (or cut) to the width.
std::string DocumentoDadosNota(const std::string& ATexto, std::size_t ALargura) {
  const std::string d = OnlyNumbers(ATexto);
  return d.size() >= ALargura ? d.substr(0, ALargura) : PadLeft(d, ALargura, '0');
}

// A CEP written as a JSON number loses its leading zero ("01310100" is 1310100): its digits are
// brought back to eight.
std::string CepDadosNota(const std::string& ATexto) {
  const std::string d = OnlyNumbers(ATexto);
  if (d.empty() || d.size() >= 8 || d != ATexto) return ATexto;
  return PadLeft(d, 8, '0');
}

std::string TrocarSemCaixaDadosNota(const std::string& ATexto, const std::string& ADe, const std::string& APara) {
  if (ADe.empty()) return ATexto;
  const std::string baixo = LowerCase(ATexto);
  const std::string de = LowerCase(ADe);
  std::string r;
  std::size_t i = 0;
  for (std::size_t p = baixo.find(de); p != std::string::npos; p = baixo.find(de, i)) {
    r.append(ATexto, i, p - i);
    r += APara;
    i = p + de.size();
  }
  r.append(ATexto, i, std::string::npos);
  return r;
}

}  // namespace

TNFSeR_DadosNota::TNFSeR_DadosNota(TZUReNFSeXProvider* AOwner, const TVarianteDadosNota& AVariante)
    : TNFSeRClass(AOwner), FVariante(AVariante) {}
TNFSeR_DadosNota::~TNFSeR_DadosNota() = default;

nlohmann::json TNFSeR_DadosNota::AnalisarJson(const std::string& ATexto) {
  std::string texto = EnsureUtf8(StripUtf8Bom(ATexto));
  for (char& c : texto)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\b' && c != '\n' && c != '\r') c = ' ';
  try {
    return nlohmann::json::parse(texto);
  } catch (const nlohmann::json::parse_error& e) {
    throw EZUReNFSeException("Arquivo Json inválido: erro na posição " + std::to_string(e.byte) + " (" + e.what() +
                             ")");
  }
}

std::string TNFSeR_DadosNota::ComQuebras(const std::string& ATexto) const {
  if (FpQuebradeLinha.empty() || !FVariante.QuebraSemCaixa) return TNFSeRClass::ComQuebras(ATexto);
  return TrocarSemCaixaDadosNota(ATexto, FpQuebradeLinha, "\r\n");
}

bool TNFSeR_DadosNota::LerXml() {
  if (Arquivo().empty()) throw EZUReNFSeException("Arquivo Json não carregado.");
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  ListaDeAlertas.clear();
  const nlohmann::json j = AnalisarJson(Arquivo());
  // The root's members tell the kind: a "DadosNfse" written inside an observation is a text.
  const bool nfse = j.is_object() ? j.contains("DadosNfse") : Arquivo().find("DadosNfse") != std::string::npos;
  const bool ok = LerRaiz(j, nfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS);
  if (FVariante.TipoNaNota) NFSe->tpXML = tpXML;
  return ok;
}

bool TNFSeR_DadosNota::LerJsonNfse(const std::string& ATexto) {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  return LerRaiz(AnalisarJson(ATexto), TtpXML::txmlNFSe);
}

bool TNFSeR_DadosNota::LerJsonRps(const std::string& ATexto) {
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  return LerRaiz(AnalisarJson(ATexto), TtpXML::txmlRPS);
}

bool TNFSeR_DadosNota::LerRaiz(const nlohmann::json& AJson, TtpXML ATipo) {
  using namespace json_dadosnota;
  tpXML = ATipo;
  const bool nfse = ATipo == TtpXML::txmlNFSe;
  const nlohmann::json* raiz = Objeto(AJson, nfse ? "DadosNfse" : "DadosNota");
  if (!raiz) return false;
  const nlohmann::json& r = *raiz;

  TNFSe& n = *NFSe;
  // The note's kind is the caller's to keep or take (TipoNaNota).
  const TtpXML tipoDaNota = n.tpXML;
  n.Clear();
  n.tpXML = tipoDaNota;
  TDadosServico& s = n.Servico;
  s.CodigoMunicipio = Texto(r, "MunicipioPrestacao");
  if (!nfse) {
    bool ok = false;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(r, "NaturezaOperacao"));
    if (const nlohmann::json* a = Objeto(r, "Atividade")) {
      s.CodigoTributacaoMunicipio = Texto(*a, "Codigo");
      s.CodigoCnae = Texto(*a, "CodigoCnae");
      s.ItemListaServico = Texto(*a, "CodigoLc116");
      if (FVariante.DescricaoItemLista) s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
    }
  } else {
    n.Numero = Texto(r, "NumeroNfse");
    n.CodigoVerificacao = Texto(r, "CodigoValidacao");
    n.Link = StringReplace(Texto(r, "LinkNfse"), "&amp;", "&");
    if (const nlohmann::json* rps = Objeto(r, "Rps")) n.SeriePrestacao = Texto(*rps, "Serie");
    n.DataEmissao = DataIso(Texto(r, "DataEmissao"));
    n.Competencia = DataIso(Texto(r, "Competencia"));
    if (Objeto(r, "Cancelamento")) {
      n.Situacao = static_cast<int>(StrToInt64Def(Trim(Texto(r, "SituacaoNfse")), 0));
      if (n.Situacao == -8) n.SituacaoNfse = TStatusNFSe::snNormal;
      if (n.Situacao == -2) {
        n.SituacaoNfse = TStatusNFSe::snCancelado;
        n.MotivoCancelamento = Texto(r, "Motivo");
      }
    }
  }
  n.OutrasInformacoes = ComQuebras(Texto(r, "Observacoes"));

  if (const nlohmann::json* val = Objeto(r, "Valores")) {
    TValores& v = s.Valores;
    v.IssRetido = IssRetido(Texto(r, "IssRetido"));
    v.ValorServicos = Decimal(*val, "ValorServicos");
    v.ValorDeducoes = Decimal(*val, "ValorDeducoes");
    v.ValorPis = Decimal(*val, "ValorPis");
    v.ValorCofins = Decimal(*val, "ValorCofins");
    v.ValorInss = Decimal(*val, "ValorInss");
    v.ValorIr = Decimal(*val, "ValorIr");
    v.ValorCsll = Decimal(*val, "ValorCsll");
    v.OutrasRetencoes = Decimal(*val, "OutrasRetencoes");
    v.DescontoIncondicionado = Decimal(*val, "DescontoIncondicionado");
    v.DescontoCondicionado = Decimal(*val, "DescontoCondicionado");
    v.BaseCalculo = Decimal(*val, "BaseCalculo");
    v.Aliquota = Decimal(*val, "Aliquota");
    v.ValorIss = Decimal(*val, "ValorIss");
    v.ValorTotalTributos = Decimal(*val, "ValorTotalTributos");
    n.ValorCredito = Decimal(*val, "ValorCredito");
    CalcularTotais(v);
  }

  auto lerEndereco = [&](const nlohmann::json& pai, TEndereco& e, TContato& c) {
    if (const nlohmann::json* o = Objeto(pai, "Endereco")) {
      e.Endereco = Texto(*o, "Logradouro");
      e.Numero = Texto(*o, "Numero");
      e.Complemento = Texto(*o, "Complemento");
      e.Bairro = Texto(*o, "Bairro");
      e.CodigoMunicipio = NormatizarCodigoMunicipio(Texto(*o, "Municipio"));
      std::string uf;
      e.xMunicipio = ObterNomeMunicipioUF(static_cast<int>(StrToInt64Def(e.CodigoMunicipio, 0)), uf);
      if (e.UF.empty()) e.UF = uf;
      e.CEP = CepDadosNota(Texto(*o, "Cep"));
    }
    if (const nlohmann::json* o = Objeto(pai, "Contato")) {
      c.Telefone = Texto(*o, "Telefone");
      c.Email = Texto(*o, "Email");
    }
  };

  if (const nlohmann::json* p = Objeto(r, "Prestador")) {
    TDadosPrestador& pr = n.Prestador;
    pr.IdentificacaoPrestador.InscricaoMunicipal = Texto(*p, "InscricaoMunicipal");
    if (nfse) {
      pr.RazaoSocial = Texto(*p, "RazaoSocial");
      pr.NomeFantasia = Texto(*p, "NomeFantasia");
      pr.IdentificacaoPrestador.CpfCnpj = DocumentoDadosNota(Texto(*p, "Cnpj"), 14);
      lerEndereco(*p, pr.Endereco, pr.Contato);
    }
  }
  if (const nlohmann::json* t = Objeto(r, "Tomador")) {
    TDadosTomador& tom = n.Tomador;
    tom.RazaoSocial = Texto(*t, "RazaoSocial");
    tom.NomeFantasia = Texto(*t, "NomeFantasia");
    const std::string tipo = UpperCase(Trim(Texto(*t, "TipoPessoa")));
    const bool juridica = tipo == "J" || tipo == "2";
    const std::string documento = Texto(*t, "NrDocumento");
    if (tipo == "E") {
      // A taker abroad has a foreign number, which neither width of a Brazilian one fits.
      tom.IdentificacaoTomador.CpfCnpj = Trim(documento);
      tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaPais;
    } else if (juridica) {
      tom.IdentificacaoTomador.CpfCnpj = DocumentoDadosNota(documento, 14);
    } else {
      tom.IdentificacaoTomador.CpfCnpj = DocumentoDadosNota(documento, 11);
      tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
    }
    lerEndereco(*t, tom.Endereco, tom.Contato);
    if (juridica)
      tom.IdentificacaoTomador.Tipo = tom.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio
                                          ? TTipoPessoa::tpPJdoMunicipio
                                          : TTipoPessoa::tpPJforaMunicipio;
  }
  if (const nlohmann::json* rps = Objeto(r, "Rps")) {
    n.DataEmissaoRps = DataIso(Texto(*rps, "DataEmissao"));
    n.IdentificacaoRps.Numero = Texto(*rps, "Numero");
    n.IdentificacaoRps.Serie = Texto(*rps, "Serie");
  }
  if (const nlohmann::json* itens = Membro(r, "Servicos"); itens && itens->is_array()) {
    for (const nlohmann::json& i : *itens) {
      if (!i.is_object()) continue;
      TItemServicoCollectionItem& item = *s.ItemServico.New();
      item.Unidade = Texto(i, "Unidade");
      item.Descricao = ComQuebras(Texto(i, "Descricao"));
      item.Quantidade = Decimal(i, "Quantidade");
      // A unit price is a currency value: four decimal places.
      item.ValorUnitario = std::round(Decimal(i, "ValorUnitario") * 10000.0) / 10000.0;
      item.ValorTotal = item.ValorUnitario * item.Quantidade;
    }
  }
  return true;
}

TNFSeR_Bauhaus::TNFSeR_Bauhaus(TZUReNFSeXProvider* AOwner) : TNFSeR_DadosNota(AOwner, {true, false, true}) {}
TNFSeR_Bauhaus::~TNFSeR_Bauhaus() = default;
bool TNFSeR_Bauhaus::LerIni() {
  LerIniDadosNota(TFormaIniDadosNota::Bauhaus, Arquivo(), *NFSe, Provider());
  tpXML = NFSe->tpXML;
  return true;
}
TNFSeR_Aspec::TNFSeR_Aspec(TZUReNFSeXProvider* AOwner) : TNFSeR_DadosNota(AOwner, {false, true, true}) {}
TNFSeR_Aspec::~TNFSeR_Aspec() = default;
bool TNFSeR_Aspec::LerIni() {
  LerIniDadosNota(TFormaIniDadosNota::Aspec, Arquivo(), *NFSe, Provider());
  tpXML = NFSe->tpXML;
  return true;
}
TNFSeR_eISS::TNFSeR_eISS(TZUReNFSeXProvider* AOwner) : TNFSeR_DadosNota(AOwner, {true, false, true}) {}
TNFSeR_eISS::~TNFSeR_eISS() = default;
TNFSeR_XTRTecnologia::TNFSeR_XTRTecnologia(TZUReNFSeXProvider* AOwner)
    : TNFSeR_DadosNota(AOwner, {true, false, false}) {}
TNFSeR_XTRTecnologia::~TNFSeR_XTRTecnologia() = default;

}  // namespace tarvo::nfse
