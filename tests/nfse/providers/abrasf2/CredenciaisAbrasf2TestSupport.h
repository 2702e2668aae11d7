#pragma once

// The providers of the family whose systems take the issuer's credentials inside the messages,
// against the municipal stand-in: a component of the class the test names, with credentials
// that hold the characters XML reserves, the exchanges and RPS saved, and the checks their
// tests share (what went inside a request element, well-formedness, the secrets in the files).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "support/FormasSegredo.h"

namespace tarvo::nfse::teste {

// The issuer's credentials of the tests; every secret holds "<", "&" and a double quote.
inline constexpr const char* kUsuarioTeste = "usuario.teste";
inline constexpr const char* kSenhaTeste = "Se<nh&a\"42";
inline constexpr const char* kChaveAcessoTeste = "Ch<ave&Acesso\"9";
inline constexpr const char* kChaveAutorizTeste = "Au<to&riz\"7";
inline constexpr const char* kFraseSecretaTeste = "Fr<ase &secreta\"";
inline constexpr const char* kChaveNFSeTeste = "0123456789abcdef0123456789ABCDEF";

class TComponenteCredenciais : public TZUReNFSeX {
public:
  inline static TClasseProvedorNFSe Classe = kProvedorAbrasf2Teste;
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return CriarProvedorAbrasf2(this, Classe); }
};

class TTesteCredenciais : public TTesteAbrasf2Com<TComponenteCredenciais> {
public:
  // A new component of the class, its credentials set, its exchanges saved, no namespace or
  // action from the city's table and no schema validation (a test that validates turns it on).
  void Usar(TClasseProvedorNFSe classe) {
    TComponenteCredenciais::Classe = classe;
    TTesteAbrasf2Com::SetUp();
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomNameSpace=\nHomSoapAction=\n");
    P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
    P().ConfigSchemas().Validar = false;
    // Several of these systems take no client certificate; the stand-in asks every client for
    // one (what a provider presents is checked from its settings).
    SemCertificado = !P().ConfigGeral().UseCertificateHTTP;
    P().ConfigGeral().UseCertificateHTTP = true;
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    e.WSUser = kUsuarioTeste;
    e.WSSenha = kSenhaTeste;
    e.WSChaveAcesso = kChaveAcessoTeste;
    e.WSChaveAutoriz = kChaveAutorizTeste;
    e.WSFraseSecr = kFraseSecretaTeste;
    C->Configuracoes().Geral().SetSalvar(true);
    C->Configuracoes().WebServices().SetSalvar(true);
    Servidor->ClearRequests();
  }
  // The city of the settings, whose table's section may name addresses of its own: the
  // stand-in's stay.
  void UsarCidade(int codigo) {
    C->Configuracoes().Geral().SetCodigoMunicipio(codigo);
    P().ConfigGeral().UseCertificateHTTP = true;
    P().ConfigSchemas().Validar = false;
    CarregarEnderecos(P(), Servidor->URL("/nfse"));
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomNameSpace=\nHomSoapAction=\n");
    P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    P().ConfigWebServices().LoadSoapActionHomologacao(ini, "9999999");
  }
  // The production environment, its addresses at the stand-in.
  void UsarProducao() {
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    TZUReIniFile ini;
    ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/nfse") + "\n");
    P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
  }
  // Validation against the schema file of a folder of the shared schemas.
  void Validar(const std::string& pasta, const std::string& arquivo) {
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/" + pasta));
    P().SetNomeXSD(arquivo);
  }
  bool SemCertificado = false;
  TEmitenteConfNFSe& Emitente() { return C->Configuracoes().Geral().Emitente(); }
  void Responder(const std::string& corpo) { Servidor->SetAnswers({tarvo::teste::TRespostaMunicipal::Soap11(corpo)}); }

  // What a test changes in the notes Emitir sends.
  std::function<void(TNFSe&)> AjustarNota;
  TNFSeEmiteResponse& Emitir(TmodoEnvio modo, int notas = 1) {
    for (int i = 0; i < notas; ++i) {
      TNotaFiscal* n = Notas().New();
      n->NFSe() = NotaMinimaAbrasf2();
      n->NFSe().IdentificacaoRps.Numero = std::to_string(1 + i);
      if (AjustarNota) AjustarNota(n->NFSe());
    }
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = modo;
    P().Emite();
    return r;
  }
  TNFSeConsultaLoteRpsResponse& ConsultarLote() {
    TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
    r.Clear();
    r.Protocolo = "P1";
    r.NumeroLote = "15";
    P().ConsultaLoteRps();
    return r;
  }
  TNFSeConsultaNFSeporRpsResponse& ConsultarRps() {
    TNFSeConsultaNFSeporRpsResponse& r = W().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = "5";
    r.SerieRps = "A";
    r.TipoRps = "1";
    P().ConsultaNFSeporRps();
    return r;
  }
  TNFSeConsultaNFSeResponse& ConsultarNFSe(TtpConsulta tipo) {
    TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = tipo;
    r.InfConsultaNFSe.NumeroIniNFSe = "7";
    r.InfConsultaNFSe.NumeroFinNFSe = "9";
    r.InfConsultaNFSe.Pagina = 1;
    P().ConsultaNFSe();
    return r;
  }
  TNFSeCancelaNFSeResponse& Cancelar() {
    TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "10";
    r.InfCancelamento.CodCancelamento = "1";
    r.InfCancelamento.MotCancelamento = "Erro de digitação";
    r.InfCancelamento.CodVerificacao = "ABC123";
    r.InfCancelamento.ChaveNFSe = kChaveNFSeTeste;
    r.InfCancelamento.CodMunicipio = 3550308;
    P().CancelaNFSe();
    return r;
  }

  // The one request the stand-in received.
  tarvo::teste::TRecordedRequest Pedido() {
    EXPECT_EQ(Servidor->RequestCount(), 1u);
    return Servidor->Request(Servidor->RequestCount() - 1);
  }
  // The text of the request's element of that name (its first), entities decoded once: the
  // message as it travelled escaped.
  static std::string Dentro(const std::string& corpo, const std::string& elemento) {
    return DecodificarTextoXml(ExtrairConteudoTag(corpo, elemento, false, false, true), true, true);
  }
  // The forms of the test's secrets that a file of the test's folder holds.
  std::vector<std::string> SegredosNosArquivos() const {
    std::vector<tarvo::teste::TFormaSegredoTeste> formas;
    for (const char* s : {kSenhaTeste, kChaveAcessoTeste, kChaveAutorizTeste, kFraseSecretaTeste})
      for (auto& f : tarvo::teste::FormasDeSegredo(s)) formas.push_back({std::string(s) + " " + f.Nome, f.Texto});
    return tarvo::teste::FormasNosArquivos(Pasta.Path(), formas);
  }
};

// What xmllint says of the text as a document; empty when it is well formed.
inline std::string ErrosDeForma(const std::string& xml) {
  tarvo::teste::TTempFolder t;
  const std::string arq = t.Write("doc.xml", xml);
  std::string saida;
  return tarvo::teste::ExecutarComando("xmllint --noout --nonet '" + arq + "'", &saida) == 0 ? std::string() : saida;
}

}  // namespace tarvo::nfse::teste
