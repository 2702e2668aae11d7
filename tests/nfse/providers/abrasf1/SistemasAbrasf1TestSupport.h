#pragma once

// The family's systems with operations of their own, against the municipal stand-in: a
// component on a system's row with its schemas, every operation's request in one golden file
// per system, the shared schemas checked by xmllint.

#include <string>

#include "dfe/component/ZUReIniFile.h"
#include "nfse/providers/abrasf1/Abrasf1TestSupport.h"

namespace tarvo::nfse::teste {

// xmllint's verdict on the document against the schema: empty when valid.
inline std::string ConferirSchema(const std::string& xml, const std::string& xsd) {
  TTempFolder pasta;
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando(
      "xmllint --noout --nonet --schema '" + xsd + "' '" + pasta.Write("mensagem.xml", xml) + "' 2>&1", &saida);
  return rc == 0 ? std::string() : saida;
}

class SistemaAbrasf1Test : public ProvedorAbrasf1Test {
protected:
  // The component in production, on the same stand-in, with no namespace or action of the city.
  void EmProducao() {
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    TZUReIniFile ini;
    ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/nfse") + "\n");
    C->P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
  }

  void SetUp() override {}
  void TearDown() override { TComponenteAbrasf1::Linha = nullptr; }

  // A component on the row of the class; its schemas read from the folder, copied there under
  // the names the row gives them (the published file ADe as ANome), or none.
  void NovoNaLinha(TClasseAbrasf1 AClasse, const std::string& APastaShared = "", const std::string& ADe = "",
                   const std::string& ANome = "") {
    TComponenteAbrasf1::Linha = LinhaDaClasse(ProvedoresAbrasf1(), AClasse);
    ASSERT_NE(TComponenteAbrasf1::Linha, nullptr);
    Novo();
    // The stand-in asks every client for its certificate; whether the system wants one is the
    // row's, which the tests read from the row.
    C->P().ConfigGeral().UseCertificateHTTP = true;
    if (APastaShared.empty()) {
      C->P().ConfigSchemas().Validar = false;
      return;
    }
    const fs::path origem = tarvo::teste::SharedPath("schemas/nfse/" + APastaShared);
    const fs::path destino = Pasta.Path("schemas-" + APastaShared);
    fs::create_directories(destino);
    for (const auto& e : fs::directory_iterator(origem)) {
      const std::string nome = e.path().filename().string();
      fs::copy_file(e.path(), destino / (nome == ADe ? ANome : nome), fs::copy_options::overwrite_existing);
    }
    C->Configuracoes().Arquivos().SetPathSchemas(destino.string());
  }

  // Every operation once, with a note in the batch: the requests as the stand-in recorded them.
  // The note of the nature its system's schema takes.
  std::vector<tarvo::teste::TRecordedRequest> TodasAsOperacoes(
      TnfseNaturezaOperacao ANatureza = TnfseNaturezaOperacao::no1) {
    Notas().Clear();
    NovaNota(Notas(), "1");
    Notas().Items(0)->NFSe().NaturezaOperacao = ANatureza;
    Servidor->ClearRequests();
    Responder({TRespostaMunicipal::Soap11("<r/>")});
    Emitir("7");
    ConsultarSituacao();
    ConsultarLote();
    ConsultarRps("15");
    ConsultarNFSe([](TInfConsultaNFSe& i) {
      i.tpConsulta = TtpConsulta::tcPorNumero;
      i.NumeroIniNFSe = "45";
      i.NumeroFinNFSe = "45";
      i.Pagina = 1;
    });
    Cancelar("45", "1", "Emitida com erro");
    std::vector<tarvo::teste::TRecordedRequest> r;
    for (std::size_t i = 0; i < Servidor->RequestCount(); ++i) r.push_back(Servidor->Request(i));
    return r;
  }

  // The requests, one after another, against the golden file.
  static void ConferirGoldenDasOperacoes(const std::vector<tarvo::teste::TRecordedRequest>& AReqs,
                                         const std::string& AArquivo) {
    std::string obtido;
    for (const auto& r : AReqs) obtido += DescricaoRequisicao(r) + "\n\n";
    if (std::getenv("TARVO_REGRAVAR_GOLDEN")) tarvo::teste::WriteTestFile(Golden(AArquivo), obtido);
    EXPECT_EQ(obtido, tarvo::teste::ReadTestFile(Golden(AArquivo)));
  }
};

}  // namespace tarvo::nfse::teste
