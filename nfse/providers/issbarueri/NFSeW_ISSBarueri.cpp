#include "nfse/providers/issbarueri/NFSeW_ISSBarueri.h"

#include <cmath>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

namespace {

// A line break inside a value would end the record where the service reads a new one: each
// becomes a blank (the description's become the provider's line-break text before this).
std::string SemQuebrasBarueri(const std::string& texto) {
  std::string r = texto;
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}

// The widths count characters, not bytes: a value keeps its first characters and is filled up
// to the width.
std::string EsquerdaBarueri(const std::string& texto, std::size_t largura, char preenchimento = ' ') {
  const std::string v = Utf8Substr(SemQuebrasBarueri(texto), 0, largura);
  return v + std::string(largura - Utf8Length(v), preenchimento);
}
std::string DireitaBarueri(const std::string& texto, std::size_t largura, char preenchimento = '0') {
  const std::string v = Utf8Substr(SemQuebrasBarueri(texto), 0, largura);
  return std::string(largura - Utf8Length(v), preenchimento) + v;
}

struct TRetencaoBarueri {
  const char* Codigo;
  TSimNaoInformado TValores::*Retido;
  double TValores::*Valor;
};
constexpr TRetencaoBarueri kRetencoesBarueri[] = {
    {"01", &TValores::RetidoIr, &TValores::ValorIr},
    {"02", &TValores::RetidoPis, &TValores::ValorPis},
    {"03", &TValores::RetidoCofins, &TValores::ValorCofins},
    {"04", &TValores::RetidoCsll, &TValores::ValorCsll},
};
// A tax is withheld only when its flag was set to yes: a new note's flags read yes, and a note
// whose withholdings nobody gave would otherwise withhold every federal tax it carries.
bool RetidoBarueri(const TValores& v, const TRetencaoBarueri& r) {
  const TSimNaoInformado& retido = v.*r.Retido;
  return retido.Informado() && retido == TnfseSimNao::snSim && v.*r.Valor > 0;
}

}  // namespace

TNFSeW_ISSBarueri::TNFSeW_ISSBarueri(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ISSBarueri::~TNFSeW_ISSBarueri() = default;

std::string TNFSeW_ISSBarueri::CampoValor(double Valor) {
  // Whole cents, whatever the process's number format: a fraction of a cent is rounded away
  // rather than written with a separator the service cannot read. A negative value keeps its
  // sign, laid out right with zeros as any other text of the field.
  const long long centavos = std::llround(Valor * 100);
  return DireitaBarueri(std::to_string(centavos), 15);
}

double TNFSeW_ISSBarueri::TotalRetencoes(const TNFSe& n) {
  double total = 0;
  for (const TRetencaoBarueri& r : kRetencoesBarueri)
    if (RetidoBarueri(n.Servico.Valores, r)) total += n.Servico.Valores.*r.Valor;
  return total;
}

int TNFSeW_ISSBarueri::QuantidadeRetencoes(const TNFSe& n) {
  int q = 0;
  for (const TRetencaoBarueri& r : kRetencoesBarueri)
    if (RetidoBarueri(n.Servico.Valores, r)) ++q;
  return q;
}

std::string TNFSeW_ISSBarueri::RegistroCabecalho(const std::string& AInscricao, const std::string& AIdentificacao) {
  // A longer identification keeps its first 11 characters, as every right-aligned field.
  return "1" + EsquerdaBarueri(AInscricao, 7) + "PMB002" + DireitaBarueri(AIdentificacao, 11);
}

std::string TNFSeW_ISSBarueri::RegistroRodape(int ALinhas, double AValorServicos, double ARetencoes) {
  return "9" + EsquerdaBarueri(std::to_string(ALinhas), 7) + CampoValor(AValorServicos) + CampoValor(ARetencoes);
}

bool TNFSeW_ISSBarueri::GerarXml() {
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  LinhasTxt().clear();
  LinhasTxt().push_back(GerarRegistroTipo2());
  GerarRegistrosTipo3();
  return true;
}

std::string TNFSeW_ISSBarueri::GerarRegistroTipo2() const {
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TDadosTomador& t = n.Tomador;

  // The RPS number is ten digits of which the first three are always zero: a longer number
  // would be another RPS once cut, so it is refused.
  const std::string numero = Trim(n.IdentificacaoRps.Numero);
  if (numero.size() > 7 || !IsAllDigits(numero))
    throw EZUReNFSeException("Número do RPS inválido para o arquivo de Barueri (até 7 dígitos): " + numero);
  const TDateTime emissao = n.DataEmissaoRps > 0 ? n.DataEmissaoRps : n.DataEmissao;

  const bool cancelado = n.StatusRps == TStatusRPS::srCancelado;
  std::string cancelamento;
  if (cancelado)
    cancelamento = EsquerdaBarueri(n.CodigoCancelamento, 2) + EsquerdaBarueri(n.Numero, 7) +
                   EsquerdaBarueri(n.SeriePrestacao, 5) +
                   EsquerdaBarueri(n.DataEmissao > 0 ? FormatDateTime("yyyymmdd", n.DataEmissao) : "", 8) +
                   EsquerdaBarueri(n.MotivoCancelamento, 180);
  else
    cancelamento = std::string(202, ' ');

  int quantidade = 1;
  if (s.ItemServico.Count() > 1) quantidade = static_cast<int>(std::trunc(s.ItemServico.Items(0)->Quantidade));

  // The taker's document is its letters and digits (a CNPJ may hold letters); the count tells
  // a foreigner (none or fewer than 11) from a CPF (11) and a CNPJ (more).
  const std::string documento = UpperCase(OnlyAlphaNum(t.IdentificacaoTomador.CpfCnpj));
  const std::string pais = t.Endereco.CodigoPais > 0 ? DireitaBarueri(std::to_string(t.Endereco.CodigoPais), 3)
                                                     : std::string(3, ' ');

  std::string descricao = s.Discriminacao;
  const std::string& marcador = Opcoes().QuebraLinha;
  const std::string& quebra = Provider().ConfigGeral().QuebradeLinha;
  if (!marcador.empty()) descricao = StringReplace(descricao, marcador, quebra);
  // The description's own line breaks are line breaks too.
  descricao = TrocarQuebrasDeLinha(descricao, quebra);

  std::string r;
  r.reserve(kTamanhoRps + 64);
  r += "2";
  r += "RPS  ";
  r += EsquerdaBarueri(n.IdentificacaoRps.Serie, 4);
  r += std::string(5, ' ');
  r += "000";
  r += DireitaBarueri(numero, 7);
  r += emissao > 0 ? FormatDateTime("yyyymmdd", emissao) : std::string(8, '0');
  r += "000000";
  r += cancelado ? "C" : "E";
  r += cancelamento;
  r += EsquerdaBarueri(s.CodigoTributacaoMunicipio, 9);
  r += s.LocalPrestacao == TLocalPrestacao::lpForaMunicipio ? "2" : "1";
  r += s.PrestadoEmViasPublicas ? "1" : "2";
  r += EsquerdaBarueri(s.Endereco.Endereco, 75);
  r += EsquerdaBarueri(s.Endereco.Numero, 9);
  r += EsquerdaBarueri(s.Endereco.Complemento, 30);
  r += EsquerdaBarueri(s.Endereco.Bairro, 40);
  r += EsquerdaBarueri(s.Endereco.xMunicipio, 40);
  r += EsquerdaBarueri(s.Endereco.UF, 2);
  r += EsquerdaBarueri(OnlyNumbers(s.Endereco.CEP), 8);  // the digits of the postal code: a hyphen would push one out
  r += NFSe->Lidos.Texto("2/Quantidade", std::string())
           .value_or(DireitaBarueri(std::to_string(quantidade < 0 ? 0 : quantidade), 6));
  r += CampoValor(s.Valores.ValorServicos);
  r += std::string(5, ' ');
  r += CampoValor(TotalRetencoes(n));
  r += documento.size() < 11 ? "1" : "2";
  r += pais;
  r += NFSe->Lidos.Texto("2/Exportado", std::string()).value_or("2");
  r += documento.size() > 11 ? "2" : "1";
  r += DireitaBarueri(documento, 14, ' ');
  r += EsquerdaBarueri(t.RazaoSocial, 60);
  r += EsquerdaBarueri(t.Endereco.Endereco, 75);
  r += EsquerdaBarueri(t.Endereco.Numero, 9);
  r += EsquerdaBarueri(t.Endereco.Complemento, 30);
  r += EsquerdaBarueri(t.Endereco.Bairro, 40);
  r += EsquerdaBarueri(t.Endereco.xMunicipio, 40);
  r += EsquerdaBarueri(t.Endereco.UF, 2);
  r += EsquerdaBarueri(OnlyNumbers(t.Endereco.CEP), 8);
  r += EsquerdaBarueri(t.Contato.Email, 152);
  r += std::string(6 + 15 + 15, ' ');
  r += EsquerdaBarueri(descricao, 1000);
  return r;
}

void TNFSeW_ISSBarueri::GerarRegistrosTipo3() {
  const TValores& v = NFSe->Servico.Valores;
  for (const TRetencaoBarueri& r : kRetencoesBarueri)
    if (RetidoBarueri(v, r)) LinhasTxt().push_back(std::string("3") + r.Codigo + CampoValor(v.*r.Valor));
}

}  // namespace tarvo::nfse
