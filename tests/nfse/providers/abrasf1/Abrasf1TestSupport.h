#pragma once

// The ABRASF 1.x family's tests against the municipal stand-in: a component on a row of the
// family, the system's answers as the layout's SOAP answers, small notes, golden requests and
// the signature check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/GoldenNFSe.h"
#include "support/Comando.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

namespace fs = std::filesystem;
using tarvo::teste::TRespostaMunicipal;
using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

inline constexpr TClasseProvedorNFSe kClasse = TClasseAbrasf1::TZUReNFSeProviderTesteABRASFv1;
inline const std::string kNsAbrasf1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// A component on the family's test row, or on the row a test names (of either ABRASF family).
class TComponenteAbrasf1 : public TZUReNFSeX {
public:
  TZUReNFSeXProvider& P() const { return *Provider(); }
  static inline const TProvedorNFSeInfo* Linha = nullptr;

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override {
    if (!Linha) return CriarProvedorAbrasf1(this, kClasse);
    // A row of the 2.x family, for the providers that have a class set in each.
    if (Linha->Classe.Familia() == TFamiliaProvedorNFSe::Abrasf2) return CriarProvedorAbrasf2(this, *Linha);
    return CriarProvedorAbrasf1(this, *Linha);
  }
};

// The answer of the system inside the layout's SOAP answer: the message as text of outputXML.
inline TScriptedAnswer Resposta(const std::string& operacao, const std::string& mensagem) {
  return TRespostaMunicipal::Soap11("<ws:" + operacao + "Response xmlns:ws=\"http://nfse.teste/ws\"><outputXML>" +
                                    EscaparValorXml(mensagem) + "</outputXML></ws:" + operacao + "Response>");
}

inline std::string Mensagens(const std::string& raiz, const std::string& itens) {
  return "<" + raiz + " xmlns=\"" + kNsAbrasf1 + "\">" + itens + "</" + raiz + ">";
}

inline std::string Mensagem(const std::string& codigo, const std::string& texto, const std::string& correcao = "") {
  return "<MensagemRetorno><Codigo>" + codigo + "</Codigo><Mensagem>" + texto + "</Mensagem><Correcao>" + correcao +
         "</Correcao></MensagemRetorno>";
}

// The data message of a recorded request: the CDATA of nfseDadosMsg.
inline std::string DadosDaRequisicao(const tarvo::teste::TRecordedRequest& r) {
  const std::string inicio = "<nfseDadosMsg><![CDATA[";
  const std::size_t a = r.Body.find(inicio);
  const std::size_t b = r.Body.find("]]></nfseDadosMsg>");
  if (a == std::string::npos || b == std::string::npos) return {};
  return r.Body.substr(a + inicio.size(), b - a - inicio.size());
}

// A returned note: the NFS-e number, its RPS (none when empty) and what follows Nfse in its
// container (cancellation, substitution).
inline std::string CompNfseAbrasf1(const std::string& numero, const std::string& rps, const std::string& depois = "",
                     const std::string& nome = "CompNfse") {
  return "<" + nome + "><Nfse><InfNfse id=\"nfse" + numero + "\"><Numero>" + numero + "</Numero><CodigoVerificacao>CV" +
         numero + "</CodigoVerificacao><DataEmissao>2026-02-05T08:15:30</DataEmissao>" +
         (rps.empty() ? std::string()
                      : "<IdentificacaoRps><Numero>" + rps + "</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>") +
         "</InfNfse></Nfse>" + depois + "</" + nome + ">";
}

// One RPS of the sending, as little as the schema takes.
inline void NovaNota(TNotasFiscais& notas, const std::string& numero) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.IdentificacaoRps.Serie = "A";
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.NaturezaOperacao = TnfseNaturezaOperacao::no51;
  n.Servico.Valores.ValorServicos = 100;
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
  n.Servico.ItemListaServico = "101";
  n.Servico.Discriminacao = "Servico & suporte";
  n.Servico.CodigoMunicipio = "3550308";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
}

// The row of the class in its family's table (either ABRASF family); none without one.
inline const TProvedorNFSeInfo* LinhaDasFamilias(TClasseProvedorNFSe c) {
  return LinhaDaClasse(c.Familia() == TFamiliaProvedorNFSe::Abrasf1 ? ProvedoresAbrasf1() : ProvedoresAbrasf2(), c);
}

// The text of the request's first element of that name (escaped or in CDATA), as the parser
// reads it; its prefix, if any, is declared for the parse.
inline std::string TextoDoPedido(const tarvo::teste::TRecordedRequest& r, const std::string& elemento) {
  const std::size_t a = r.Body.find("<" + elemento + ">");
  const std::size_t b = r.Body.find("</" + elemento + ">");
  if (a == std::string::npos || b == std::string::npos) return {};
  const std::size_t dois = elemento.find(':');
  const std::string ns = dois == std::string::npos ? "" : " xmlns:" + elemento.substr(0, dois) + "=\"urn:pedido\"";
  TZUReXmlDocument doc;
  const std::size_t ini = a + elemento.size() + 2;
  doc.LoadFromXml("<a" + ns + ">" + r.Body.substr(ini, b - ini) + "</a>");
  return doc.Root()->Content();
}

inline std::string Xsd() { return tarvo::teste::SharedPath("schemas/nfse/abrasf-1.00/nfse.xsd"); }

// xmlsec1's verdict on the signature that the XPath selects; the signed elements carry "id".
// Elsewhere the attribute and the elements (namespace, ":", name) are given.
inline std::string VerificarAssinatura(const std::string& xml, const std::string& xpath,
                                       const std::string& atributo = "id",
                                       const std::vector<std::string>& elementos = {
                                           kNsAbrasf1 + ":InfRps", kNsAbrasf1 + ":LoteRps",
                                           kNsAbrasf1 + ":InfPedidoCancelamento"}) {
  TTempFolder pasta;
  const std::string arq = pasta.Write("assinado.xml", xml);
  std::string ids;
  for (const std::string& e : elementos) ids += " --id-attr:" + atributo + " '" + e + "'";
  std::string saida;
  const int rc =
      tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure" + ids + " --node-xpath \"" + xpath + "\" '" + arq + "'",
                                    &saida);
  return rc == 0 ? std::string() : saida;
}

class ProvedorAbrasf1Test : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Servidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  void SetUp() override { Novo(); }
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // A new component on the row of the class (of either ABRASF family).
  void UsarLinha(TClasseProvedorNFSe AClasse) {
    TComponenteAbrasf1::Linha = LinhaDasFamilias(AClasse);
    ASSERT_NE(TComponenteAbrasf1::Linha, nullptr);
    Novo();
  }
  // One RPS of the sending in the family's layout: NovaNota's for 1.x, the 2.x family's least.
  virtual void NovaNotaDaFamilia(bool AAbrasf2, const std::string& ANumero = "1") {
    if (AAbrasf2)
      Notas().New()->NFSe() = NotaMinimaAbrasf2();
    else
      NovaNota(Notas(), ANumero);
  }
  // One operation of the template with the data the request tests send: the batch of one RPS
  // (its number ANumero, in any sending mode), the queries of protocol 778899, RPS 15 and NFS-e
  // 55 (alone, in its range and among the services), the cancellation and the substitution of
  // NFS-e 123.
  TNFSeWebserviceResponse& ExecutarMetodo(TMetodo AMetodo, bool AAbrasf2, const std::string& ALote = "7",
                                          const std::string& ANumero = "1") {
    using M = TMetodo;
    auto consulta = [this](TtpConsulta tipo) -> TNFSeWebserviceResponse& {
      return ConsultarNFSe([tipo](TInfConsultaNFSe& i) {
        i.tpConsulta = tipo;
        i.NumeroIniNFSe = "55";
        if (tipo == TtpConsulta::tcPorFaixa) i.NumeroFinNFSe = "55";
        i.Pagina = 1;
      });
    };
    switch (AMetodo) {
      case M::tmRecepcionar:
      case M::tmRecepcionarSincrono:
      case M::tmGerar:
        NovaNotaDaFamilia(AAbrasf2, ANumero);
        return Emitir(ALote, AMetodo == M::tmRecepcionar          ? TmodoEnvio::meLoteAssincrono
                             : AMetodo == M::tmRecepcionarSincrono ? TmodoEnvio::meLoteSincrono
                                                                   : TmodoEnvio::meUnitario);
      case M::tmConsultarSituacao: return ConsultarSituacao();
      case M::tmConsultarLote: return ConsultarLote();
      case M::tmConsultarNFSePorRps: return ConsultarRps("15");
      case M::tmConsultarNFSePorFaixa: return consulta(TtpConsulta::tcPorFaixa);
      case M::tmConsultarNFSeServicoPrestado: return consulta(TtpConsulta::tcServicoPrestado);
      case M::tmConsultarNFSeServicoTomado: return consulta(TtpConsulta::tcServicoTomado);
      case M::tmCancelarNFSe: return Cancelar("123", "1");
      case M::tmSubstituirNFSe:
        NovaNotaDaFamilia(AAbrasf2, ANumero);
        return Substituir();
      default: return consulta(TtpConsulta::tcPorNumero);
    }
  }
  TNFSeSubstituiNFSeResponse& Substituir(const std::string& numero = "123", const std::string& codigo = "1") {
    auto& r = C->WebService().SubstituiNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.CodCancelamento = codigo;
    C->P().SubstituiNFSe();
    return r;
  }

  void Novo() {
    Servidor->ClearRequests();
    C = TZUReDFe::Criar<TComponenteAbrasf1>();
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    cfg.Arquivos().SetPathSalvar(Pasta.Path("salvar"));
    cfg.Arquivos().SetPathCan(Pasta.Path("canc"));
    cfg.Arquivos().SetPathSchemas(fs::path(Xsd()).parent_path().string());
    cfg.Geral().SetMontarPathSchema(false);
    cfg.Geral().SetSalvar(true);
    cfg.Arquivos().SetSalvar(true);
    cfg.WebServices().SetSalvar(false);
    cfg.Geral().Emitente().CNPJ = "11.222.333/0001-81";
    cfg.Geral().Emitente().InscMun = "12345";
    LigarAoStandIn(*C);
    C->SetProvider();
    ASSERT_NE(C->Provider(), nullptr);
    C->P().ConfigGeral().CodIBGE = "3550308";
    CarregarEnderecos(C->P(), Servidor->URL("/nfse"));
    C->SetAguardar([](unsigned) {});
  }

  void Responder(const std::vector<TScriptedAnswer>& respostas) { Servidor->SetAnswers(respostas); }

  TNFSeEmiteResponse& Emitir(const std::string& lote = "7", TmodoEnvio modo = TmodoEnvio::meAutomatico) {
    auto& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = lote;
    r.ModoEnvio = modo;
    C->P().Emite();
    return r;
  }
  TNFSeConsultaLoteRpsResponse& ConsultarLote() {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.Protocolo = "778899";
    C->P().ConsultaLoteRps();
    return r;
  }
  TNFSeConsultaNFSeporRpsResponse& ConsultarRps(const std::string& numero = "1", const std::string& serie = "A") {
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = numero;
    r.SerieRps = serie;
    r.TipoRps = "1";
    C->P().ConsultaNFSeporRps();
    return r;
  }
  TNotasFiscais& Notas() const { return C->NotasFiscais(); }
  static std::string Codigos(const TNFSeEventoCollection& l) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i) s += l.Items(i)->Codigo + "\n";
    return s;
  }
  TNFSeConsultaSituacaoResponse& ConsultarSituacao(const std::string& protocolo = "778899") {
    auto& r = C->WebService().ConsultaSituacao;
    r.Clear();
    r.Protocolo = protocolo;
    C->P().ConsultaSituacao();
    return r;
  }
  TNFSeConsultaNFSeResponse& ConsultarNFSe(const std::function<void(TInfConsultaNFSe&)>& preencher) {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    preencher(r.InfConsultaNFSe);
    C->P().ConsultaNFSe();
    return r;
  }
  TNFSeCancelaNFSeResponse& Cancelar(const std::string& numero = "123", const std::string& codigo = "1",
                                     const std::string& motivo = "") {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.CodCancelamento = codigo;
    r.InfCancelamento.MotCancelamento = motivo;
    C->P().CancelaNFSe();
    return r;
  }
  std::string Erros(const TNFSeWebserviceResponse& r) const {
    std::string s;
    for (int i = 0; i < r.Erros.Count(); ++i) s += r.Erros.Items(i)->Codigo + " " + r.Erros.Items(i)->Descricao + "\n";
    return s;
  }

  static inline TStandInServer* Servidor = nullptr;
  TTempFolder Pasta;
  std::unique_ptr<TComponenteAbrasf1> C;
};

// The tests of one row of the family's table after another: the component on the class's row,
// against a stand-in that takes a client certificate without asking for one (some systems are
// called without).
class LinhaAbrasf1Test : public ProvedorAbrasf1Test {
protected:
  static void SetUpTestSuite() {
    tarvo::teste::TStandInOptions opcoes;
    opcoes.ClientCertificate = "optional";
    Servidor = new TStandInServer({}, opcoes);
  }
  void SetUp() override {}
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // The component on the row of the class; its schemas from the shared folder given, else the
  // general 1.00 one.
  void NovoNaLinha(TClasseAbrasf1 AClasse, const std::string& APastaSchemas = {}) {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), AClasse);
    ASSERT_NE(TComponenteAbrasf1::Linha, nullptr);
    Novo();
    if (!APastaSchemas.empty())
      C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/" + APastaSchemas));
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = "CHAVE-123";
  }
};

}  // namespace tarvo::nfse::teste
