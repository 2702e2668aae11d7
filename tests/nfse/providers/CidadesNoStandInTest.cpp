// A city of each family issues in homologation the way the program reaches it: the program's own
// city table, the registry and the city's selection, against the municipal stand-in at the
// table's address. Only the addresses of the city's and its provider's sections move to the
// stand-in on 127.0.0.1 (scheme, host and port; the path and query as the table has them); the
// SOAP actions and namespaces stay as the table gives them. The request goes to the table's path
// with the SOAP action the public configuration gives the city's service.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"
#include "nfse/providers/abrasf1/ZUReNFSeProviderTinus.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ZUReNFSeProviderISSNet204.h"
#include "nfse/providers/sigiss/ZUReNFSeProviderSigISS.h"
#include "support/StandInMunicipal.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInOptions;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

// The fields of a CSV line, quoted fields read as the format writes them.
std::vector<std::string> CamposCsv(const std::string& linha) {
  std::vector<std::string> r(1);
  bool aspas = false;
  for (std::size_t i = 0; i < linha.size(); ++i) {
    const char ch = linha[i];
    if (aspas && ch == '"' && i + 1 < linha.size() && linha[i + 1] == '"') {
      r.back() += '"';
      ++i;
    } else if (ch == '"') {
      aspas = !aspas;
    } else if (ch == ',' && !aspas) {
      r.emplace_back();
    } else {
      r.back() += ch;
    }
  }
  return r;
}

// The SOAP action the public configuration gives the city's service in homologation; empty
// when it gives none.
std::string AcaoDaReferencia(const std::string& ACodigo, const std::string& AServico) {
  std::ifstream csv(tarvo::teste::SharedPath("reference/nfse/enderecos-municipais.csv"));
  std::string linha;
  std::getline(csv, linha);
  EXPECT_EQ(linha.rfind("codigo_ibge,nome,uf,padrao_fonte,versao_fonte,servico,ambiente,url,soap_action,", 0), 0u);
  while (std::getline(csv, linha)) {
    const std::vector<std::string> c = CamposCsv(linha);
    if (c.size() > 8 && c[0] == ACodigo && c[5] == AServico && c[6] == "homologacao") return c[8];
  }
  return {};
}

// The program's city table with the address keys of the sections named (not their SOAP actions
// or namespaces) on the stand-in's base; the addresses the table had, by key of the city's.
struct TTabelaNoStandIn {
  std::string Texto;
  std::vector<std::pair<std::string, std::string>> Movidos;  // section/key, the table's address
};

TTabelaNoStandIn TabelaNoStandIn(const std::vector<std::string>& ALinhas, const std::vector<std::string>& ASecoes,
                                 const std::string& ABase) {
  const std::regex endereco(R"(^((?:Pro|Hom)[A-Za-z]+)=https?://[^/?#]+(.*)$)");
  TTabelaNoStandIn r;
  std::string secao;
  for (const std::string& l : ALinhas) {
    std::string linha = l;
    if (!linha.empty() && linha.front() == '[') secao = linha.substr(1, linha.find(']') - 1);
    std::smatch m;
    const bool daSecao = std::find(ASecoes.begin(), ASecoes.end(), secao) != ASecoes.end();
    if (daSecao && std::regex_match(l, m, endereco) && !m[1].str().ends_with("NameSpace") &&
        !m[1].str().ends_with("SoapAction")) {
      r.Movidos.push_back({secao + "/" + m[1].str(), l.substr(m[1].length() + 1)});
      linha = m[1].str() + "=" + ABase + m[2].str();
    }
    r.Texto += linha + "\n";
  }
  return r;
}

// The messages of a response, one a line, for a failure's text.
std::string Lista(const TNFSeEventoCollection& l) {
  std::string r;
  for (int i = 0; i < l.Count(); ++i) r += l.Items(i)->Codigo + " " + l.Items(i)->Descricao + "\n";
  return r;
}

// The path and query of an address.
std::string CaminhoDe(const std::string& AEndereco) {
  const std::size_t inicio = AEndereco.find("://");
  const std::size_t barra = AEndereco.find('/', inicio == std::string::npos ? 0 : inicio + 3);
  return barra == std::string::npos ? "/" : AEndereco.substr(barra);
}

struct TCidadeDaFamilia {
  const char* Familia;
  const char* Codigo;
  const char* Servico;  // the public configuration's service the sending goes through
  TmodoEnvio Modo;
  std::function<bool(const TZUReNFSeXProvider*)> DaClasse;
  std::function<void(TNotasFiscais&)> Nota;
  TScriptedAnswer Resposta;
  const char* Protocolo;  // of a batch sent, as the answer gives it
  const char* Numero;     // of an NFS-e issued, as the answer gives it
};

void NotaSigISS(TNotasFiscais& notas) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = "1";
  n.IdentificacaoRps.Serie = "1";
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.DataEmissaoRps = n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.SituacaoTrib = TSituacaoTrib::tsTributadaNoPrestador;
  n.Servico.ItemListaServico = "01.07";
  n.Servico.Discriminacao = "Servico";
  n.Servico.CodigoMunicipio = "3505500";
  n.Servico.Valores.ValorServicos = 100;
  n.Servico.Valores.BaseCalculo = 100;
  n.Servico.Valores.Aliquota = 2;
  n.Tomador.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
  n.Tomador.IdentificacaoTomador.CpfCnpj = "98765432000110";
  n.Tomador.RazaoSocial = "Tomador Ltda";
  n.Tomador.Endereco.CodigoMunicipio = "3505500";
}

TEST(CidadesNoStandIn, UmaCidadeDeCadaFamiliaEmiteNoEnderecoDaTabela) {
  const std::string nsTinus = TZUReNFSeProviderTinus::NameSpace;
  const TCidadeDaFamilia casos[] = {
      {"ABRASF 1.x: Mossoró, Tinus 1.00", "2408003", "RecepcionarLoteRps", TmodoEnvio::meLoteAssincrono,
       [](const TZUReNFSeXProvider* p) { return dynamic_cast<const TZUReNFSeProviderTinus*>(p) != nullptr; },
       [](TNotasFiscais& n) {
         NovaNota(n, "1");
         n.Items(0)->NFSe().NaturezaOperacao = TnfseNaturezaOperacao::no1;
       },
       TRespostaMunicipal::Soap11("<RecepcionarLoteRpsResponse xmlns=\"" + nsTinus +
                                  "\"><RecepcionarLoteRpsResult><NumeroLote>1</NumeroLote><DataRecebimento>"
                                  "2026-03-10T14:05:09</DataRecebimento><Protocolo>P-1</Protocolo>"
                                  "</RecepcionarLoteRpsResult></RecepcionarLoteRpsResponse>"),
       "P-1", ""},
      {"ABRASF 2.x: Ribeirão Preto, ISSNet 2.04", "3543402", "RecepcionarLoteRps", TmodoEnvio::meLoteAssincrono,
       [](const TZUReNFSeXProvider* p) { return dynamic_cast<const TZUReNFSeProviderISSNet204*>(p) != nullptr; },
       [](TNotasFiscais& n) {
         TNFSe& nota = n.New()->NFSe();
         nota = NotaMinimaAbrasf2();
         nota.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
         nota.Servico.CodigoMunicipio = "3543402";
       },
       // The system's answer: the message right inside the operation's answer.
       TRespostaMunicipal::Soap11("<RecepcionarLoteRpsResponse xmlns=\"http://nfse.abrasf.org.br\"><EnviarLoteRpsResposta "
                                  "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>1</NumeroLote><DataRecebimento>"
                                  "2026-03-10T14:05:09</DataRecebimento><Protocolo>P-2</Protocolo></EnviarLoteRpsResposta>"
                                  "</RecepcionarLoteRpsResponse>"),
       "P-2", ""},
      {"leiaute próprio: Barretos, SigISS 1.00", "3505500", "GerarNfse", TmodoEnvio::meUnitario,
       [](const TZUReNFSeXProvider* p) { return dynamic_cast<const TZUReNFSeProviderSigISS*>(p) != nullptr; },
       &NotaSigISS,
       TRespostaMunicipal::Soap11("<ns1:GerarNotaResponse xmlns:ns1=\"urn:sigiss_ws\"><RetornoNota><Resultado>1"
                                  "</Resultado><Nota>321</Nota><autenticidade>AB12CD</autenticidade></RetornoNota>"
                                  "<DescricaoErros/></ns1:GerarNotaResponse>"),
       "", "321"},
  };
  RegistrarRecursosNFSe();
  TZUReNFSeXProviderManager::Instalar();
  std::vector<std::string> linhas;
  {
    auto c = TZUReDFe::Criar<TZUReNFSeX>();
    c->Configuracoes().Arquivos().SetIniServicos("/nonexistent/ZUReNFSeXServicos.ini");
    c->LerCidades();
    linhas = c->Configuracoes().WebServices().Params();
  }
  ASSERT_FALSE(linhas.empty());
  for (const TCidadeDaFamilia& caso : casos) {
    SCOPED_TRACE(caso.Familia);
    TTempFolder pasta;
    auto c = TZUReDFe::Criar<TZUReNFSeX>();
    TGeralConfNFSe& g = c->Configuracoes().Geral();
    // Where the city takes its addresses from: its section, and its provider's for what it lacks.
    TZUReIniFile original;
    original.SetStrings(linhas);
    const std::string provedor = original.ReadString(caso.Codigo, "Provedor");
    const std::string hom = original.ReadString(caso.Codigo, "HomRecepcionar", original.ReadString(provedor, "HomRecepcionar"));
    ASSERT_TRUE(hom.starts_with("http")) << hom;
    TStandInServer servidor({caso.Resposta}, hom.starts_with("https://") ? TStandInOptions::NoClientCertificate()
                                                                          : TStandInOptions::Plain());
    const TTabelaNoStandIn tabela = TabelaNoStandIn(linhas, {caso.Codigo, provedor}, servidor.BaseURL());
    ASSERT_FALSE(tabela.Movidos.empty());
    const std::string arquivo = pasta.Write("ZUReNFSeXServicos.ini", tabela.Texto);

    // The program's path: the table beside the program, the city chosen, homologation.
    c->Configuracoes().Arquivos().SetIniServicos(arquivo);
    c->Configuracoes().Arquivos().SetPathSalvar(pasta.Path("salvar"));
    LigarAoStandIn(*c);
    c->Configuracoes().Geral().Emitente().CNPJ = "11222333000181";
    c->Configuracoes().Geral().Emitente().InscMun = "123456";
    c->Configuracoes().Geral().Emitente().WSUser = "usuario";
    c->Configuracoes().Geral().Emitente().WSSenha = "senha";
    g.SetCodigoMunicipio(std::stoi(caso.Codigo));
    EXPECT_TRUE(g.RotaMunicipal().Emite()) << g.RotaMunicipal().Motivo;
    EXPECT_FALSE(g.RotaNacionalAutomatica());
    ASSERT_TRUE(caso.DaClasse(c->Provider()));
    // The route is what is checked here, not the messages against their schemas.
    c->Provider()->ConfigSchemas().Validar = false;
    c->SetAguardar([](unsigned) {});
    // Only the sending: the batch's query after it goes to another service.
    g.SetConsultaLoteAposEnvio(false);

    caso.Nota(c->NotasFiscais());
    c->Emitir("1", caso.Modo);
    const TNFSeEmiteResponse& r = c->WebService().Emite;
    ASSERT_EQ(servidor.RequestCount(), 1u) << Lista(r.Erros);
    const auto pedido = servidor.Request(0);
    EXPECT_EQ(pedido.Path, CaminhoDe(hom));
    const std::string acao = AcaoDaReferencia(caso.Codigo, caso.Servico);
    if (!acao.empty()) {
      EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), acao);
    }
    EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
    if (*caso.Protocolo) {
      EXPECT_EQ(r.Protocolo, caso.Protocolo);
    }
    if (*caso.Numero) {
      EXPECT_EQ(r.NumeroNota, caso.Numero);
    }
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
