// What the systems of ISSNet, Pronim, DBSeller and Abaco may answer that is not a plain answer,
// over every class set, in one table: an HTML page is one error with its text; an escaped answer
// is decoded once, so an escaped "&" of a message reads as "&"; a CompNfse without its note is
// one error and the notes beside it are kept. And ISSNet 1.00 builds well-formed messages for an
// issuer without a municipal registration.

#include "dfe/base/StrUtils.h"
#include "nfse/providers/abrasf1/V03TestSupport.h"

namespace tarvo::nfse::teste {
// Named, not anonymous: a unity batch puts this table beside the family's other tables of bad answers.
namespace mistos {

// How a system wraps the answer of the batch query.
enum class TFormaResposta { Resultado, Cru, Return, Outputxml };

struct TSistema {
  TClasseProvedorNFSe Classe;
  TFormaResposta Forma;
  const char* Operacao;  // of the batch query
};

const TSistema kSistemas[] = {
    {TClasseAbrasf1::TZUReNFSeProviderISSNet, TFormaResposta::Resultado, "ConsultarLoteRps"},
    {TClasseAbrasf2::TZUReNFSeProviderISSNet204, TFormaResposta::Cru, "ConsultarLoteRps"},
    {TClasseAbrasf1::TZUReNFSeProviderPronim, TFormaResposta::Resultado, "ConsultarLoteRps"},
    {TClasseAbrasf2::TZUReNFSeProviderPronim202, TFormaResposta::Resultado, "ConsultarLoteRps"},
    {TClasseAbrasf2::TZUReNFSeProviderPronim203, TFormaResposta::Resultado, "ConsultarLoteRps"},
    {TClasseAbrasf1::TZUReNFSeProviderDBSeller, TFormaResposta::Return, "ConsultarLoteRps"},
    {TClasseAbrasf1::TZUReNFSeProviderContass, TFormaResposta::Return, "ConsultarLoteRps"},
    {TClasseAbrasf2::TZUReNFSeProviderDBSeller204, TFormaResposta::Return, "ConsultarLoteRps"},
    {TClasseAbrasf1::TZUReNFSeProviderAbaco, TFormaResposta::Outputxml, "ConsultarLoteRps"},
    {TClasseAbrasf1::TZUReNFSeProviderAbaco101, TFormaResposta::Outputxml, "ConsultarLoteRps"},
    {TClasseAbrasf2::TZUReNFSeProviderAbaco204, TFormaResposta::Outputxml, "A24_ConsultarLoteRps"},
};

// The system's answer around the message: escaped under its element, or as markup.
TScriptedAnswer RespostaDoSistema(const TSistema& s, const std::string& mensagem) {
  const std::string op = s.Operacao;
  switch (s.Forma) {
    case TFormaResposta::Resultado:
      return TRespostaMunicipal::Soap11("<" + op + "Response xmlns=\"http://nfse.teste/ws\"><" + op + "Result>" +
                                        EscaparValorXml(mensagem) + "</" + op + "Result></" + op + "Response>");
    case TFormaResposta::Cru:
      return TRespostaMunicipal::Soap11("<" + op + "Response xmlns=\"http://nfse.abrasf.org.br\">" + mensagem + "</" + op +
                                        "Response>");
    case TFormaResposta::Return:
      return TRespostaMunicipal::Soap11("<ns1:" + op + "Response xmlns:ns1=\"http://nfse.teste/ws\"><return>" +
                                        EscaparValorXml(mensagem) + "</return></ns1:" + op + "Response>");
    case TFormaResposta::Outputxml:
      return TRespostaMunicipal::Soap11("<e:" + op + ".ExecuteResponse xmlns:e=\"http://nfse.teste/ws\"><e:Outputxml>" +
                                        EscaparValorXml(mensagem) + "</e:Outputxml></e:" + op + ".ExecuteResponse>");
  }
  return {};
}

// A returned note of the family's layout: the NFS-e number and its RPS.
std::string NotaRetornada(bool abrasf2, const std::string& numero, const std::string& rps) {
  if (!abrasf2) return CompNfseAbrasf1(numero, rps);
  return "<CompNfse><Nfse><InfNfse Id=\"n" + numero + "\"><Numero>" + numero + "</Numero><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><DataEmissao>2026-02-05T08:15:30</DataEmissao><DeclaracaoPrestacaoServico>"
         "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" +
         rps + "</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
               "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
}

class EntradasRuinsMistosTest : public ProvedorAbrasf1Test {
protected:
  void Usar(const TSistema& s) {
    UsarLinha(s.Classe);
    C->P().ConfigSchemas().Validar = false;
    // Some of them present no client certificate; the stand-in asks for one.
    C->P().ConfigGeral().UseCertificateHTTP = true;
  }
};

TEST_F(EntradasRuinsMistosTest, RespostasQueNaoSaoAResposta) {
  const std::string pagina =
      "<!DOCTYPE html><html><head><title>Erro 503</title></head><body><h1>Servi&ccedil;o indispon&iacute;vel</h1>"
      "</body></html>";
  for (const TSistema& s : kSistemas) {
    const bool v2 = s.Classe.Familia() == TFamiliaProvedorNFSe::Abrasf2;
    SCOPED_TRACE(s.Classe.Nome());
    {
      SCOPED_TRACE("página HTML");
      Usar(s);
      Responder({TScriptedAnswer::Text(pagina, "text/html; charset=utf-8", 503)});
      auto& r = ConsultarLote();
      ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
      EXPECT_EQ(r.Erros.Items(0)->Descricao, "Serviço indisponível");
    }
    {
      SCOPED_TRACE("escapada uma vez");
      Usar(s);
      Responder({RespostaDoSistema(s, "<ConsultarLoteRpsResposta><ListaMensagemRetorno>" +
                                          Mensagem("E4", "Lote P&amp;D em processamento") +
                                          "</ListaMensagemRetorno></ConsultarLoteRpsResposta>")});
      auto& r = ConsultarLote();
      ASSERT_EQ(r.Erros.Count(), 1) << Erros(r);
      EXPECT_EQ(r.Erros.Items(0)->Codigo, "E4");
      EXPECT_EQ(r.Erros.Items(0)->Descricao, "Lote P&D em processamento");
    }
    {
      SCOPED_TRACE("CompNfse sem Nfse");
      Usar(s);
      Responder({RespostaDoSistema(s, "<ConsultarLoteRpsResposta><ListaNfse>" + NotaRetornada(v2, "701", "1") +
                                          "<CompNfse><NfseCancelamento/></CompNfse>" + NotaRetornada(v2, "703", "3") +
                                          "</ListaNfse></ConsultarLoteRpsResposta>")});
      auto& r = ConsultarLote();
      EXPECT_EQ(Codigos(r.Erros), "X203\n");
      ASSERT_EQ(r.Resumos.Count(), 2);
      EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "701");
      EXPECT_EQ(r.Resumos.Items(1)->NumeroNota, "703");
      EXPECT_NE(Notas().FindByNFSe("703"), nullptr);
    }
  }
}

// An issuer without a municipal registration: the messages stay well formed and valid where the
// schema lets the registration out; the batch, which requires it, is refused before it goes.
TEST_F(EntradasRuinsMistosTest, ISSNetSemInscricaoMunicipal) {
  Usar(kSistemas[0]);
  C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/issnet-1.0-previous"));
  C->P().ConfigSchemas().Validar = true;
  C->Configuracoes().Geral().Emitente().InscMun = "";
  Responder({TRespostaMunicipal::Soap11("<r/>"), TRespostaMunicipal::Soap11("<r/>")});
  auto& s = ConsultarSituacao();
  ASSERT_EQ(Servidor->RequestCount(), 1u) << Erros(s);
  const std::string consulta = ArgumentoDoPedido(Servidor->Request(0), "xml");
  EXPECT_NE(consulta.find("<Prestador><tc:CpfCnpj><tc:Cnpj>11222333000181</tc:Cnpj></tc:CpfCnpj></Prestador>"),
            std::string::npos)
      << consulta;
  NovaNota(Notas(), "1");
  TNFSe& n = Notas().Items(0)->NFSe();
  n.NaturezaOperacao = TnfseNaturezaOperacao::no1;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal.clear();
  n.Tomador.RazaoSocial = "Tomador";
  auto& e = Emitir("7");
  EXPECT_EQ(Codigos(e.Erros), "X800\n") << Erros(e);
  EXPECT_EQ(Servidor->RequestCount(), 1u);
  TZUReXmlDocument doc;
  EXPECT_NO_THROW(doc.LoadFromXml(e.ArquivoEnvio));
  EXPECT_NE(e.ArquivoEnvio.find("<tc:NumeroLote>7</tc:NumeroLote><tc:CpfCnpj><tc:Cnpj>11222333000181</tc:Cnpj>"
                                "</tc:CpfCnpj><tc:QuantidadeRps>"),
            std::string::npos)
      << e.ArquivoEnvio;
}

}  // namespace mistos
}  // namespace tarvo::nfse::teste
