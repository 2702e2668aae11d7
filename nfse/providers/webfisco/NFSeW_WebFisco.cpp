#include "nfse/providers/webfisco/NFSeW_WebFisco.h"

#include <cctype>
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
    const TParcelasCollectionItem* p = i <= parcelas.Count() ? parcelas.Items(i - 1) : nullptr;
    const std::string f = "f" + std::to_string(i);
    texto(f + "n", 15, p ? p->Parcela : std::string());
    texto(f + "d", 10, p ? DataWebFisco(p->DataVencimento) : std::string());
    decimalPositivo(f + "v", 12, p ? p->Valor : 0);
  }
  for (int i = 1; i <= 3; ++i) texto("item" + std::to_string(i), 5, i <= itens.Count() ? itens.Items(i - 1)->ItemListaServico : "");
  for (int i = 1; i <= 3; ++i) decimal("aliq" + std::to_string(i), 5, i <= itens.Count() ? itens.Items(i - 1)->Aliquota : 0);
  for (int i = 1; i <= 3; ++i) decimal("val" + std::to_string(i), 12, i <= itens.Count() ? itens.Items(i - 1)->ValorUnitario : 0);
  const bool mesmaCidade = Trim(n.Prestador.Endereco.CodigoMunicipio) == std::to_string(n.Servico.MunicipioIncidencia);
  texto("loc", 4, mesmaCidade ? std::string("0000") : n.Servico.CodigoMunicipio);
  texto("ret", 3, v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "SIM" : "NAO");
  texto("txt", 720, itens.Count() > 0 ? itens.Items(0)->Descricao : std::string());
  decimal("val", 12, v.ValorServicos);
  decimal("valtrib", 12, v.ValorServicos);
  decimal("iss", 12, v.ValorIss);
  decimal("issret", 12, v.ValorIssRetido);
  decimal("desci", 12, v.DescontoIncondicionado);
  decimal("desco", 12, v.DescontoCondicionado);
  for (const char* b : {"binss", "birrf", "bcsll", "bpis", "bcofins"}) decimal(b, 12, 0);
  for (const char* a : {"ainss", "airrf", "acsll", "apis", "acofins"}) decimal(a, 6, 0);
  decimal("inss", 12, v.ValorInss);
  decimal("irrf", 12, v.ValorIr);
  decimal("csll", 12, v.ValorCsll);
  decimal("pis", 12, v.ValorPis);
  decimal("cofins", 12, v.ValorCofins);
  for (int i = 4; i <= 8; ++i) texto("item" + std::to_string(i), 5, "");
  for (int i = 4; i <= 8; ++i) decimal("aliq" + std::to_string(i), 5, 0);
  for (int i = 4; i <= 8; ++i) decimal("val" + std::to_string(i), 5, 0);
  for (int i = 1; i <= 8; ++i) texto("iteser" + std::to_string(i), 5, i == 1 && optante ? n.Servico.ItemListaServico : "");
  for (int i = 1; i <= 8; ++i) decimal("alqser" + std::to_string(i), 5, i == 1 && optante ? v.Aliquota : 0);
  for (int i = 1; i <= 8; ++i) decimal("valser" + std::to_string(i), 12, i == 1 && optante ? v.ValorServicos : 0);
  texto("paisest", 60, "");
  decimal("ssrecbr", 12, optante ? n.Prestador.ValorReceitaBruta : 0);
  texto("ssanexo", 15, optante ? n.Prestador.Anexo : std::string());
  texto("ssdtini", 10, optante ? DataWebFisco(n.Prestador.DataInicioAtividade) : std::string());
  texto("percded", 6, "");
  for (int i = 1; i <= 5; ++i)
    for (const char* s : {"itemsac", "itemsaq", "itemsav", "itemsat"}) texto(s + std::to_string(i), 60, "");
  texto("sslimite", 6, "NAO");
  decimalPositivo("descoutros", 12, v.OutrosDescontos);
  for (int i = 7; i <= 12; ++i) {
    const std::string f = "f" + std::to_string(i);
    texto(f + "n", 15, "");
    texto(f + "d", 10, "");
    texto(f + "v", 12, "");
  }
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
