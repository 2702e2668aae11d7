#include "nfse/providers/webfisco/NFSeW_WebFisco.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

std::string SoLetrasEDigitosWebFisco(const std::string& s) {
  std::string r;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c))) r += c;
  return r;
}

// dd.ddd.ddd/dddd-dd
std::string ComoCnpjWebFisco(const std::string& d) {
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
}

// A CPF (11 letters or digits) or a CNPJ (14) punctuated; anything else as it is.
std::string DocumentoWebFisco(const std::string& documento) {
  const std::string d = SoLetrasEDigitosWebFisco(documento);
  if (d.size() == 11) return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
  if (d.size() == 14) return ComoCnpjWebFisco(d);
  return documento;
}

std::string DataWebFisco(TDateTime d) { return d > 0 ? FormatDateTime("dd/mm/yyyy", d) : std::string(); }

std::string DecimalWebFisco(double v) { return FormatFloatFixed(v, 2); }

}  // namespace

TNFSeW_WebFisco::TNFSeW_WebFisco(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_WebFisco::~TNFSeW_WebFisco() = default;

bool TNFSeW_WebFisco::GerarXml() {
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();

  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  const TItemServicoCollection& itens = n.Servico.ItemServico;
  const bool optante = n.OptanteSimplesNacional == TnfseSimNao::snSim;
  // A note read says again what its document said: its Simples fields, every parcel and item it
  // had, the values the layout fixes or the writer computes as they were stated. The issuing
  // rules (the first six parcels and three items, the Simples fields of an optant, zero bases and
  // rates, the taxable value of the services) make the EnvNfe of a note the program issues.
  const bool lida = NotaLida();
  const bool simples = optante || lida;
  const int maxParcelas = lida ? 12 : 6;
  const int maxItens = lida ? 8 : 3;

  TNoXml raiz = CreateElement("EnvNfe");
  // The parameters name their type under the xsi prefix: declared here, the RPS is a document of
  // its own as it is saved, and the envelope's declaration covers it as it is sent.
  raiz->SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  raiz->SetAttribute("xmlns:xsd", "http://www.w3.org/2001/XMLSchema");
  auto texto = [&](const std::string& tag, int max, const std::string& valor) {
    raiz->AppendChild(AddNode(tcStr, "#1", tag, 1, max, 1, valor, {}, true, "xsi:type=xsd:string"));
  };
  auto decimal = [&](const std::string& tag, int max, double valor) { texto(tag, max, DecimalWebFisco(valor)); };
  auto decimalPositivo = [&](const std::string& tag, int max, double valor) {
    texto(tag, max, valor > 0 ? DecimalWebFisco(valor) : std::string());
  };
  // A fixed parameter, as the document read had it.
  auto fixo = [&](const std::string& tag, int max, const std::string& emitido) {
    texto(tag, max, TextoDoGrupoLido(tag, emitido));
  };
  // A parameter the writer takes from the services' value, as the document read had it while
  // that value is still the one read.
  auto doValor = [&](const std::string& tag, int max, double emitido) {
    const std::optional<std::string> l = n.Lidos.Texto("EnvNfe/" + tag, v.ValorServicos);
    texto(tag, max, l ? *l : DecimalWebFisco(emitido));
  };

  if (Ambiente == TZUReTipoAmbiente::taProducao) {
    texto("usuario", 6, Usuario);
    texto("pass", 6, Senha);
  }
  const std::string prf = SoLetrasEDigitosWebFisco(CNPJPrefeitura);
  texto("prf", 18, ComoCnpjWebFisco(prf.size() < 14 ? std::string(14 - prf.size(), '0') + prf : prf));
  texto("usr", 18, DocumentoWebFisco(n.Prestador.IdentificacaoPrestador.CpfCnpj));
  texto("ctr", 8, n.IdentificacaoRps.Numero);
  const TDadosTomador& t = n.Tomador;
  texto("cnpj", 18, DocumentoWebFisco(t.IdentificacaoTomador.CpfCnpj));
  texto("cnpjn", 60, t.RazaoSocial);
  texto("ie", 20, t.IdentificacaoTomador.InscricaoEstadual);
  texto("im", 15, t.IdentificacaoTomador.InscricaoMunicipal);
  texto("lgr", 60, t.Endereco.Endereco);
  texto("num", 6, t.Endereco.Numero);
  texto("cpl", 20, t.Endereco.Complemento);
  texto("bai", 40, t.Endereco.Bairro);
  texto("cid", 40, t.Endereco.xMunicipio);
  texto("est", 2, t.Endereco.UF);
  texto("cep", 8, t.Endereco.CEP);
  texto("fon", 12, t.Contato.Telefone);
  texto("mail", 50, t.Contato.Email);
  texto("dat", 10, DataWebFisco(n.DataEmissao));
  const TParcelasCollection& parcelas = n.CondicaoPagamento.Parcelas;
  for (int i = 1; i <= 6; ++i) {
    const TParcelasCollectionItem* p = i <= std::min(parcelas.Count(), maxParcelas) ? parcelas.Items(i - 1) : nullptr;
    const std::string f = "f" + std::to_string(i);
    texto(f + "n", 15, p ? p->Parcela : std::string());
    texto(f + "d", 10, p ? DataWebFisco(p->DataVencimento) : std::string());
    decimalPositivo(f + "v", 12, p ? p->Valor : 0);
  }
  const int nItens = std::min(itens.Count(), maxItens);
  auto itens1 = [&](int de, int ate, int maxValor) {
    for (int i = de; i <= ate; ++i) texto("item" + std::to_string(i), 5, i <= nItens ? itens.Items(i - 1)->ItemListaServico : "");
    for (int i = de; i <= ate; ++i) decimal("aliq" + std::to_string(i), 5, i <= nItens ? itens.Items(i - 1)->Aliquota : 0);
    for (int i = de; i <= ate; ++i)
      decimal("val" + std::to_string(i), maxValor, i <= nItens ? itens.Items(i - 1)->ValorUnitario : 0);
  };
  itens1(1, 3, 12);
  // The service's city when it is not the issuer's; a note read keeps the one it stated.
  const bool mesmaCidade = Trim(n.Prestador.Endereco.CodigoMunicipio) == std::to_string(n.Servico.MunicipioIncidencia);
  texto("loc", 4, mesmaCidade && !lida ? std::string("0000") : n.Servico.CodigoMunicipio);
  texto("ret", 3, v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "SIM" : "NAO");
  texto("txt", 720, itens.Count() > 0 ? ComQuebrasDeLinha(itens.Items(0)->Descricao) : std::string());
  decimal("val", 12, v.ValorServicos);
  doValor("valtrib", 12, v.ValorServicos);
  decimal("iss", 12, v.ValorIss);
  decimal("issret", 12, v.ValorIssRetido);
  decimal("desci", 12, v.DescontoIncondicionado);
  decimal("desco", 12, v.DescontoCondicionado);
  for (const char* b : {"binss", "birrf", "bcsll", "bpis", "bcofins"}) fixo(b, 12, DecimalWebFisco(0));
  const double aliquotas[] = {v.AliquotaInss, v.AliquotaIr, v.AliquotaCsll, v.AliquotaPis, v.AliquotaCofins};
  int a = 0;
  for (const char* tag : {"ainss", "airrf", "acsll", "apis", "acofins"}) decimal(tag, 6, lida ? aliquotas[a++] : 0);
  decimal("inss", 12, v.ValorInss);
  decimal("irrf", 12, v.ValorIr);
  decimal("csll", 12, v.ValorCsll);
  decimal("pis", 12, v.ValorPis);
  decimal("cofins", 12, v.ValorCofins);
  itens1(4, 8, 5);
  // The Simples services: the first the note's, the others as the layout fixes them.
  auto servicosSimples = [&](const char* prefixo, int max, const std::string& vazio, auto primeiro) {
    primeiro();
    for (int i = 2; i <= 8; ++i) fixo(prefixo + std::to_string(i), max, vazio);
  };
  servicosSimples("iteser", 5, "", [&] { texto("iteser1", 5, simples ? n.Servico.ItemListaServico : ""); });
  servicosSimples("alqser", 5, DecimalWebFisco(0), [&] { decimal("alqser1", 5, simples ? v.Aliquota : 0); });
  servicosSimples("valser", 12, DecimalWebFisco(0), [&] { doValor("valser1", 12, simples ? v.ValorServicos : 0); });
  fixo("paisest", 60, "");
  decimal("ssrecbr", 12, simples ? n.Prestador.ValorReceitaBruta : 0);
  texto("ssanexo", 15, simples ? n.Prestador.Anexo : std::string());
  texto("ssdtini", 10, simples ? DataWebFisco(n.Prestador.DataInicioAtividade) : std::string());
  fixo("percded", 6, "");
  for (int i = 1; i <= 5; ++i)
    for (const char* s : {"itemsac", "itemsaq", "itemsav", "itemsat"}) fixo(s + std::to_string(i), 60, "");
  fixo("sslimite", 6, "NAO");
  // A zero stated stays; none is added.
  if (lida && n.Lidos.Grupo().count("descoutros"))
    decimal("descoutros", 12, v.OutrosDescontos);
  else
    decimalPositivo("descoutros", 12, v.OutrosDescontos);
  for (int i = 7; i <= 12; ++i) {
    const TParcelasCollectionItem* p = i <= std::min(parcelas.Count(), maxParcelas) ? parcelas.Items(i - 1) : nullptr;
    const std::string f = "f" + std::to_string(i);
    texto(f + "n", 15, p ? p->Parcela : std::string());
    texto(f + "d", 10, p ? DataWebFisco(p->DataVencimento) : std::string());
    decimalPositivo(f + "v", 12, p ? p->Valor : 0);
  }
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
