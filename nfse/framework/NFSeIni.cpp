#include "nfse/framework/NFSeIni.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

std::string Escapar(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') r += "\\\\";
    else if (s[i] == '\r') {
      r += "\\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') r += "\\n";
    else r += s[i];
  }
  return r;
}

std::string Desescapar(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      r += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

std::string Numero(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// One key of the form: how its field is written (empty: not written) and read back.
template <class O>
struct TCampo {
  const char* Secao;
  const char* Chave;
  std::function<std::string(O&)> Escrever;
  std::function<void(O&, const std::string&)> Ler;
};

template <class O, class F>
TCampo<O> Texto(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return Escapar(campo(o)); },
          [campo](O& o, const std::string& v) { campo(o) = Desescapar(v); }};
}

}  // namespace

std::string ValorIniNFSe(double AValor) { return AValor == 0 ? std::string() : Numero(AValor); }

std::string DataIniNFSe(TDateTime AData) {
  return AData == 0 ? std::string() : FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", AData);
}

namespace {

template <class O, class F>
TCampo<O> Valor(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return ValorIniNFSe(campo(o)); },
          [campo](O& o, const std::string& v) { campo(o) = LerDecimal(v); }};
}

template <class O, class F>
TCampo<O> Inteiro(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return campo(o) == 0 ? std::string() : std::to_string(campo(o)); },
          [campo](O& o, const std::string& v) { campo(o) = StrToIntDef(v, 0); }};
}

template <class O, class F>
TCampo<O> Data(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return DataIniNFSe(campo(o)); },
          [campo](O& o, const std::string& v) { campo(o) = LerDataHora(v); }};
}

template <class O, class F>
TCampo<O> Membro(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return NomeMembro(campo(o)); },
          [campo, secao, chave](O& o, const std::string& v) {
            using E = std::remove_reference_t<decltype(campo(o))>;
            auto m = MembroPorNome<E>(v, true);
            if (!m) throw EZUReException("Valor inválido para " + std::string(secao) + "." + chave + ": " + v);
            campo(o) = *m;
          }};
}

// An enumeration whose first member means "not given": that member is not written.
template <class O, class F>
TCampo<O> MembroInformado(const char* secao, const char* chave, F campo) {
  TCampo<O> c = Membro<O>(secao, chave, campo);
  c.Escrever = [campo](O& o) {
    using E = std::remove_reference_t<decltype(campo(o))>;
    return campo(o) == E{} ? std::string() : NomeMembro(campo(o));
  };
  return c;
}

#define C(expr) [](auto& o) -> auto& { return o.expr; }

const std::vector<TCampo<TNFSe>>& CamposDaNota() {
  using N = TNFSe;
  static const std::vector<TCampo<N>> campos = {
      Texto<N>("IdentificacaoRps", "Numero", C(IdentificacaoRps.Numero)),
      Texto<N>("IdentificacaoRps", "Serie", C(IdentificacaoRps.Serie)),
      Membro<N>("IdentificacaoRps", "Tipo", C(IdentificacaoRps.Tipo)),
      Data<N>("IdentificacaoRps", "DataEmissao", C(DataEmissao)),
      Data<N>("IdentificacaoRps", "Competencia", C(Competencia)),
      Membro<N>("IdentificacaoRps", "NaturezaOperacao", C(NaturezaOperacao)),
      Membro<N>("IdentificacaoRps", "RegimeEspecialTributacao", C(RegimeEspecialTributacao)),
      Membro<N>("IdentificacaoRps", "OptanteSimplesNacional", C(OptanteSimplesNacional)),
      Membro<N>("IdentificacaoRps", "IncentivadorCultural", C(IncentivadorCultural)),
      Membro<N>("IdentificacaoRps", "StatusRps", C(StatusRps)),
      Texto<N>("IdentificacaoRps", "OutrasInformacoes", C(OutrasInformacoes)),
      Texto<N>("IdentificacaoRps", "InformacoesComplementares", C(InformacoesComplementares)),
      MembroInformado<N>("IdentificacaoRps", "cMotivoEmisTI", C(cMotivoEmisTI)),
      Texto<N>("IdentificacaoRps", "chNFSeRej", C(chNFSeRej)),
      Texto<N>("RpsSubstituido", "Numero", C(RpsSubstituido.Numero)),
      Texto<N>("RpsSubstituido", "Serie", C(RpsSubstituido.Serie)),
      Membro<N>("RpsSubstituido", "Tipo", C(RpsSubstituido.Tipo)),
      Texto<N>("Prestador", "CNPJ", C(Prestador.IdentificacaoPrestador.CpfCnpj)),
      Texto<N>("Prestador", "InscricaoMunicipal", C(Prestador.IdentificacaoPrestador.InscricaoMunicipal)),
      Texto<N>("Prestador", "RazaoSocial", C(Prestador.RazaoSocial)),
      Texto<N>("Prestador", "NomeFantasia", C(Prestador.NomeFantasia)),
      Texto<N>("Tomador", "CNPJCPF", C(Tomador.IdentificacaoTomador.CpfCnpj)),
      Texto<N>("Tomador", "InscricaoMunicipal", C(Tomador.IdentificacaoTomador.InscricaoMunicipal)),
      Texto<N>("Tomador", "InscricaoEstadual", C(Tomador.IdentificacaoTomador.InscricaoEstadual)),
      Texto<N>("Tomador", "RazaoSocial", C(Tomador.RazaoSocial)),
      Texto<N>("Tomador", "Logradouro", C(Tomador.Endereco.Endereco)),
      Texto<N>("Tomador", "Numero", C(Tomador.Endereco.Numero)),
      Texto<N>("Tomador", "Complemento", C(Tomador.Endereco.Complemento)),
      Texto<N>("Tomador", "Bairro", C(Tomador.Endereco.Bairro)),
      Texto<N>("Tomador", "CodigoMunicipio", C(Tomador.Endereco.CodigoMunicipio)),
      Texto<N>("Tomador", "UF", C(Tomador.Endereco.UF)),
      Inteiro<N>("Tomador", "CodigoPais", C(Tomador.Endereco.CodigoPais)),
      Texto<N>("Tomador", "CEP", C(Tomador.Endereco.CEP)),
      Texto<N>("Tomador", "Telefone", C(Tomador.Contato.Telefone)),
      Texto<N>("Tomador", "Email", C(Tomador.Contato.Email)),
      Texto<N>("Intermediario", "RazaoSocial", C(Intermediario.RazaoSocial)),
      Texto<N>("Intermediario", "CNPJCPF", C(Intermediario.Identificacao.CpfCnpj)),
      Texto<N>("Intermediario", "InscricaoMunicipal", C(Intermediario.Identificacao.InscricaoMunicipal)),
      Texto<N>("ConstrucaoCivil", "CodigoObra", C(ConstrucaoCivil.CodigoObra)),
      Texto<N>("ConstrucaoCivil", "Art", C(ConstrucaoCivil.Art)),
      Texto<N>("ConstrucaoCivil", "inscImobFisc", C(ConstrucaoCivil.inscImobFisc)),
      Texto<N>("ConstrucaoCivil", "cCIB", C(ConstrucaoCivil.cCIB)),
      Texto<N>("Servico", "ItemListaServico", C(Servico.ItemListaServico)),
      Texto<N>("Servico", "CodigoCnae", C(Servico.CodigoCnae)),
      Texto<N>("Servico", "CodigoTributacaoMunicipio", C(Servico.CodigoTributacaoMunicipio)),
      Texto<N>("Servico", "Discriminacao", C(Servico.Discriminacao)),
      Texto<N>("Servico", "CodigoMunicipio", C(Servico.CodigoMunicipio)),
      Membro<N>("Servico", "ExigibilidadeISS", C(Servico.ExigibilidadeISS)),
      Inteiro<N>("Servico", "MunicipioIncidencia", C(Servico.MunicipioIncidencia)),
      Valor<N>("Valores", "ValorServicos", C(Servico.Valores.ValorServicos)),
      Valor<N>("Valores", "ValorDeducoes", C(Servico.Valores.ValorDeducoes)),
      Valor<N>("Valores", "ValorPis", C(Servico.Valores.ValorPis)),
      Valor<N>("Valores", "ValorCofins", C(Servico.Valores.ValorCofins)),
      Valor<N>("Valores", "ValorInss", C(Servico.Valores.ValorInss)),
      Valor<N>("Valores", "ValorIr", C(Servico.Valores.ValorIr)),
      Valor<N>("Valores", "ValorCsll", C(Servico.Valores.ValorCsll)),
      Membro<N>("Valores", "IssRetido", C(Servico.Valores.IssRetido)),
      Valor<N>("Valores", "ValorIss", C(Servico.Valores.ValorIss)),
      Valor<N>("Valores", "ValorIssRetido", C(Servico.Valores.ValorIssRetido)),
      Valor<N>("Valores", "OutrasRetencoes", C(Servico.Valores.OutrasRetencoes)),
      Valor<N>("Valores", "BaseCalculo", C(Servico.Valores.BaseCalculo)),
      Valor<N>("Valores", "BaseCalculoInss", C(Servico.Valores.BaseCalculoInss)),
      Valor<N>("Valores", "Aliquota", C(Servico.Valores.Aliquota)),
      Valor<N>("Valores", "ValorLiquidoNfse", C(Servico.Valores.ValorLiquidoNfse)),
      Valor<N>("Valores", "DescontoIncondicionado", C(Servico.Valores.DescontoIncondicionado)),
      Valor<N>("Valores", "DescontoCondicionado", C(Servico.Valores.DescontoCondicionado)),
      Texto<N>("infoCompl", "idDocTec", C(Servico.infoCompl.idDocTec)),
      Texto<N>("infoCompl", "docRef", C(Servico.infoCompl.docRef)),
      Texto<N>("infoCompl", "xPed", C(Servico.infoCompl.xPed)),
      Texto<N>("infoCompl", "xInfComp", C(Servico.infoCompl.xInfComp)),
      Texto<N>("NFSe", "Numero", C(Numero)),
      Texto<N>("NFSe", "CodigoVerificacao", C(CodigoVerificacao)),
      Texto<N>("NFSe", "Link", C(Link)),
  };
  return campos;
}

const std::vector<TCampo<TItemServicoCollectionItem>>& CamposDoItem() {
  using I = TItemServicoCollectionItem;
  static const std::vector<TCampo<I>> campos = {
      Texto<I>("", "Descricao", C(Descricao)),
      Texto<I>("", "ItemListaServico", C(ItemListaServico)),
      Valor<I>("", "Quantidade", C(Quantidade)),
      Valor<I>("", "ValorUnitario", C(ValorUnitario)),
      Valor<I>("", "ValorTotal", C(ValorTotal)),
      Valor<I>("", "ValorDeducoes", C(ValorDeducoes)),
      Valor<I>("", "DescontoCondicionado", C(DescontoCondicionado)),
      Valor<I>("", "DescontoIncondicionado", C(DescontoIncondicionado)),
      Valor<I>("", "BaseCalculo", C(BaseCalculo)),
      Valor<I>("", "Aliquota", C(Aliquota)),
      Valor<I>("", "ValorISS", C(ValorISS)),
      Valor<I>("", "ValorISSRetido", C(ValorISSRetido)),
  };
  return campos;
}

const std::vector<TCampo<TDeducaoDeclaracaoCollectionItem>>& CamposDaDeducao() {
  using D = TDeducaoDeclaracaoCollectionItem;
  static const std::vector<TCampo<D>> campos = {
      Inteiro<D>("", "TipoDeducao", C(TipoDeducao)),
      Texto<D>("", "DescricaoDeducao", C(DescricaoDeducao)),
      Texto<D>("", "CodigoMunicipioGerador", C(IdentificacaoDocumentoDeducao.IdentificacaoNfse.CodigoMunicipioGerador)),
      Texto<D>("", "NumeroNfse", C(IdentificacaoDocumentoDeducao.IdentificacaoNfse.NumeroNfse)),
      Texto<D>("", "CodigoVerificacao", C(IdentificacaoDocumentoDeducao.IdentificacaoNfse.CodigoVerificacao)),
      Texto<D>("", "NumeroNfe", C(IdentificacaoDocumentoDeducao.IdentificacaoNfe.NumeroNfe)),
      Texto<D>("", "UfNfe", C(IdentificacaoDocumentoDeducao.IdentificacaoNfe.UfNfe)),
      Texto<D>("", "ChaveAcessoNfe", C(IdentificacaoDocumentoDeducao.IdentificacaoNfe.ChaveAcessoNfe)),
      Texto<D>("", "IdentificacaoDocumento", C(IdentificacaoDocumentoDeducao.IdentificacaoDocumento)),
      Texto<D>("", "CpfCnpj", C(DadosFornecedor.CpfCnpj)),
      Texto<D>("", "NifFornecedor", C(DadosFornecedor.NifFornecedor)),
      Inteiro<D>("", "CodigoPais", C(DadosFornecedor.CodigoPais)),
      Data<D>("", "DataEmissao", C(DataEmissao)),
      Valor<D>("", "ValorDedutivel", C(ValorDedutivel)),
      Valor<D>("", "ValorUtilizadoDeducao", C(ValorUtilizadoDeducao)),
  };
  return campos;
}

#undef C

// "Item001", "xItemPed001": the i-th entry of a list, from 0.
std::string Numerado(const char* nome, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%03d", nome, i + 1);
  return buf;
}

// A list of the note, one section per entry ("Item001", "Deducao001", …) that always holds its
// first key, so an entry of defaults still has its section.
template <class L, class I>
void EscreverLista(TZUReIniFile& ini, const char* nome, L& lista, const std::vector<TCampo<I>>& campos) {
  for (int i = 0; i < lista.Count(); ++i) {
    const std::string secao = Numerado(nome, i);
    ini.WriteString(secao, campos.front().Chave, "");
    for (const auto& c : campos)
      if (std::string v = c.Escrever(*lista.Items(i)); !v.empty()) ini.WriteString(secao, c.Chave, v);
  }
}
template <class L, class I>
void LerLista(const TZUReIniFile& ini, const char* nome, L& lista, const std::vector<TCampo<I>>& campos) {
  for (int i = 0; ini.SectionExists(Numerado(nome, i)); ++i) {
    const std::string secao = Numerado(nome, i);
    I& item = *lista.New();
    for (const auto& c : campos)
      if (ini.ValueExists(secao, c.Chave)) c.Ler(item, ini.ReadString(secao, c.Chave));
  }
}
// The items of the order (gItemPed) are keys of infoCompl, one per item in order.
constexpr const char* kSecaoInfoCompl = "infoCompl";
std::string ChaveDoItemPedido(int i) { return Numerado("xItemPed", i); }

}  // namespace

std::string GerarIniNFSe(const TNFSe& ANFSe) {
  // The table's accessors serve both directions; writing only reads through them.
  TNFSe& nota = const_cast<TNFSe&>(ANFSe);
  TZUReIniFile ini;
  for (const auto& c : CamposDaNota())
    if (std::string v = c.Escrever(nota); !v.empty()) ini.WriteString(c.Secao, c.Chave, v);
  EscreverLista(ini, "Item", nota.Servico.ItemServico, CamposDoItem());
  EscreverLista(ini, "Deducao", nota.DeducaoDeclaracao, CamposDaDeducao());
  const std::vector<std::string>& pedido = nota.Servico.infoCompl.xItemPed;
  for (std::size_t i = 0; i < pedido.size(); ++i)
    ini.WriteString(kSecaoInfoCompl, ChaveDoItemPedido(static_cast<int>(i)), Escapar(pedido[i]));
  return ini.Text();
}

void LerIniNFSe(const std::string& AIni, TNFSe& ANFSe) {
  TZUReIniFile ini;
  ini.SetText(AIni);
  for (const auto& c : CamposDaNota())
    if (ini.ValueExists(c.Secao, c.Chave)) c.Ler(ANFSe, ini.ReadString(c.Secao, c.Chave));
  LerLista(ini, "Item", ANFSe.Servico.ItemServico, CamposDoItem());
  LerLista(ini, "Deducao", ANFSe.DeducaoDeclaracao, CamposDaDeducao());
  if (ini.ValueExists(kSecaoInfoCompl, ChaveDoItemPedido(0))) {
    std::vector<std::string>& pedido = ANFSe.Servico.infoCompl.xItemPed;
    pedido.clear();
    for (int i = 0; ini.ValueExists(kSecaoInfoCompl, ChaveDoItemPedido(i)); ++i)
      pedido.push_back(Desescapar(ini.ReadString(kSecaoInfoCompl, ChaveDoItemPedido(i))));
  }
}

}  // namespace tarvo::nfse
