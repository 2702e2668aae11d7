#pragma once

// The tests of the DadosNota REST systems (Bauhaus, XTRTecnologia, Aspec, eISS): a component on
// the own-layout row of the class for the test city, every address at the municipal stand-in,
// and the outside verifiers of the JSON they send (jq).

#include <string>
#include <vector>

#include "nfse/providers/dadosnota/ZUReNFSeProviderDadosNota.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"
#include "support/Comando.h"

namespace tarvo::nfse::teste {

// A note every writer of these systems fills: a company taker of another city with its address
// and contact, two items, the federal values, accents in the texts.
inline void NovaNotaDadosNota(TNotasFiscais& notas, const std::string& numero = "15", const std::string& serie = "1") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.IdentificacaoRps.Serie = serie;
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.DataEmissaoRps = n.DataEmissao;
  n.Competencia = EncodeDate(2024, 3, 1);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.OutrasInformacoes = "Observação \"única\"";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123.456";
  n.Prestador.Endereco.CodigoMunicipio = "3550308";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaMunicipio;
  t.IdentificacaoTomador.CpfCnpj = "98765432000110";
  t.IdentificacaoTomador.InscricaoMunicipal = "777";
  t.RazaoSocial = "Tomadora São João & Cia";
  t.NomeFantasia = "São João";
  t.Endereco.Endereco = "Avenida Paulista";
  t.Endereco.Numero = "1000";
  t.Endereco.Complemento = "Sala 5";
  t.Endereco.Bairro = "Bela Vista";
  t.Endereco.CodigoMunicipio = "3509502";
  t.Endereco.xMunicipio = "Campinas";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "01310-100";
  t.Endereco.CodigoPais = 1058;
  t.Endereco.xPais = "Brasil";
  t.Contato.Telefone = "(19) 98765-4321";
  t.Contato.Email = "tomador@example.com";
  TDadosServico& s = n.Servico;
  s.CodigoMunicipio = "3550308";
  s.MunicipioPrestacaoServico = "São Paulo";
  s.ItemListaServico = "01.07";
  s.CodigoCnae = "6201501";
  s.CodigoTributacaoMunicipio = "107";
  s.Discriminacao = "Suporte técnico";
  s.Tributacao = TTributacao::ttTributavel;
  TValores& v = s.Valores;
  v.ValorServicos = 150.5;
  v.ValorDeducoes = 0.5;
  v.BaseCalculo = 150;
  v.Aliquota = 5;
  v.ValorIss = 7.5;
  v.ValorPis = 1.25;
  v.ValorIr = 2;
  v.ValorLiquidoNfse = 146.75;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  for (const auto& [descricao, valor] : {std::pair{"Desenvolvimento", 100.0}, std::pair{"Suporte", 50.5}}) {
    TItemServicoCollectionItem& i = *s.ItemServico.New();
    i.Descricao = descricao;
    i.Quantidade = 1;
    i.ValorUnitario = valor;
    i.ValorTotal = valor;
  }
}

// A JSON answer of the stand-in.
inline TScriptedAnswer JsonDadosNota(const std::string& corpo, int status = 200) {
  return tarvo::teste::TRespostaMunicipal::Json(corpo, status);
}

// jq's verdict on the text (its exit code 0 and "true"); the output otherwise.
inline std::string JqDadosNota(const std::string& json, const std::string& filtro) {
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("corpo.json", json);
  pasta.Write("filtro.jq", filtro);
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando("jq -e -f '" + pasta.Path("filtro.jq") + "' '" + arquivo + "'", &saida);
  return rc == 0 ? std::string() : "jq " + std::to_string(rc) + ": " + saida + "\n" + json;
}

// The output of a jq filter over the text, trimmed.
inline std::string JqSaidaDadosNota(const std::string& json, const std::string& filtro) {
  TTempFolder pasta;
  const std::string arquivo = pasta.Write("corpo.json", json);
  pasta.Write("filtro.jq", filtro);
  std::string saida;
  tarvo::teste::ExecutarComando("jq -r -c -f '" + pasta.Path("filtro.jq") + "' '" + arquivo + "'", &saida);
  return Trim(saida);
}

class DadosNotaTest : public ProvedorProprioSoapTest {
public:
  void Novo(TClasseProvedorNFSe AClasse, const std::vector<std::string>& AExtras = {}) {
    NovoNaCidade(AClasse, AExtras);
    auto& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = "usuario";
    e.WSSenha = "senha";
    e.WSChaveAcesso = "chave-de-acesso";
    e.WSChaveAutoriz = "chave-autorizacao-123";
  }
  // The note of the text as the provider's reader leaves it, with the kind it reported.
  bool Ler(const std::string& texto, TNFSe& n, TtpXML& tipo) {
    std::string tratado;
    return C->P().LerXML(texto, n, tipo, tratado);
  }
  TNFSeConsultaNFSeResponse& ConsultarNumero(const std::string& numero, TtpRetorno retorno = TtpRetorno::trXml) {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
    r.InfConsultaNFSe.NumeroIniNFSe = numero;
    r.InfConsultaNFSe.tpRetorno = retorno;
    C->P().ConsultaNFSe();
    return r;
  }
  TNFSeSubstituiNFSeResponse& Substituir(const std::string& numero, const std::string& substituta,
                                          const std::string& motivo) {
    auto& r = C->WebService().SubstituiNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.NumeroNFSeSubst = substituta;
    r.InfCancelamento.MotCancelamento = motivo;
    C->P().SubstituiNFSe();
    return r;
  }
  TNFSeGerarTokenResponse& GerarToken() {
    auto& r = C->WebService().GerarToken;
    r.Clear();
    C->P().GerarToken();
    return r;
  }
};

}  // namespace tarvo::nfse::teste
