/*
 * Builds a filled CT-e document for a chosen model and layout, runs the XML writer over it and
 * hands back the result flag, the text and the alerts as one value. A test usually takes a
 * document, changes the fields it is about and compares one element of the text with an expected
 * string. Two further helpers put XML in a temporary folder and call the xmlsec1 program to sign
 * or verify it. The zone guard changes the TZ variable of the whole process for as long as the
 * object lives.
 */
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeTestSupport.h"
#include "cte/model/CTeXmlWriter.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/XmlTestSupport.h"
#include "support/TestFiles.h"

// Shared by the writer tests: documents filled for each model, the writer's text and alerts,
// and the machine's zone changed for one test.
namespace tarvo::cte::teste {

inline constexpr const char* kCNPJEmitente = "11222333000181";
inline constexpr const char* kCNPJTerceiro = "34028316000103";
inline constexpr const char* kCPF = "11144477735";
// The key of an NF-e the documents carry.
inline const std::string kChaveNFe = "35240311222333000181550010000012341123456781";

// CEP is held as a number, so a leading zero is not kept: 1310100 stands for the eight digits
// 01310100.
inline void EnderecoSP(TEndereco& e, const std::string& xLgr) {
  e.xLgr = xLgr;
  e.nro = "100";
  e.xBairro = "CENTRO";
  e.cMun = 3550308;
  e.xMun = "SAO PAULO";
  e.CEP = 1310100;
  e.UF = "SP";
}

// A document of the model and layout given, in production, with the head, the parties, the
// values, an ICMS 00 and the road modal filled as its layout asks.
inline TCTe Documento(TModeloCTe modelo = TModeloCTe::moCTe, double versao = 4.00) {
  TCTe c;
  c.infCTe.versao = versao;
  TIde& ide = c.ide;
  ide.cUF = 35;
  ide.cCT = 12345678;
  ide.CFOP = 6353;
  ide.natOp = "PRESTACAO DE SERVICO DE TRANSPORTE";
  // The simplified CT-e has no branch of its own and falls to 57, the code it shares with the
  // ordinary CT-e; tpCTe below sets the two apart.
  ide.modelo = modelo == TModeloCTe::moCTeOS ? 67 : modelo == TModeloCTe::moGTVe ? 64 : 57;
  ide.serie = 1;
  ide.nCT = 1234;
  ide.dhEmi = EncodeDateTime(2024, 3, 5, 10, 20, 30);
  ide.tpImp = TZUReTipoImpressao::tiRetrato;
  ide.tpAmb = TZUReTipoAmbiente::taProducao;
  ide.tpCTe = modelo == TModeloCTe::moGTVe     ? TcteTipoCTe::tcGTVe
              : modelo == TModeloCTe::moCTeSimp ? TcteTipoCTe::tcCTeSimp
                                                : TcteTipoCTe::tcNormal;
  ide.verProc = "Tarvo 1.0";
  ide.cMunEnv = 3550308;
  ide.xMunEnv = "SAO PAULO";
  ide.UFEnv = "SP";
  ide.tpServ = modelo == TModeloCTe::moCTeOS ? TcteTipoServico::tsTranspPessoas
               : modelo == TModeloCTe::moGTVe ? TcteTipoServico::tsGTV
                                              : TcteTipoServico::tsNormal;
  ide.cMunIni = 3550308;
  ide.xMunIni = "SAO PAULO";
  ide.UFIni = "SP";
  ide.cMunFim = 3304557;
  ide.xMunFim = "RIO DE JANEIRO";
  ide.UFFim = "RJ";
  ide.retira = TcteRetira::rtNao;
  ide.toma03.Toma = TcteTomador::tmRemetente;
  ide.dhSaidaOrig = EncodeDateTime(2024, 3, 5, 11, 0, 0);
  ide.dhChegadaDest = EncodeDateTime(2024, 3, 5, 18, 0, 0);
  c.Compl.Entrega.TipoData = TcteTipoDataPeriodo::tdNaoInformado;
  c.Compl.Entrega.TipoHora = TcteTipoHorarioIntervalo::thNaoInformado;

  TEmit& emit = c.emit;
  emit.CNPJ = kCNPJEmitente;
  emit.IE = "110042490114";
  emit.xNome = "TRANSPORTADORA EMITENTE LTDA";
  emit.enderEmit.xLgr = "RUA DAS FLORES";
  emit.enderEmit.nro = "100";
  emit.enderEmit.xBairro = "CENTRO";
  emit.enderEmit.cMun = 3550308;
  emit.enderEmit.xMun = "SAO PAULO";
  emit.enderEmit.CEP = 1001000;
  emit.enderEmit.UF = "SP";
  emit.CRT = TCRT::crtRegimeNormal;

  c.rem.CNPJCPF = kCNPJTerceiro;
  c.rem.IE = "ISENTO";
  c.rem.xNome = "REMETENTE SA";
  EnderecoSP(c.rem.enderReme, "RUA DO REMETENTE");
  c.dest.CNPJCPF = kCPF;
  c.dest.xNome = "DESTINATARIO";
  EnderecoSP(c.dest.enderDest, "RUA DO DESTINATARIO");
  c.toma.CNPJCPF = kCNPJTerceiro;
  c.toma.IE = "ISENTO";
  c.toma.xNome = "TOMADOR SA";
  EnderecoSP(c.toma.enderToma, "RUA DO TOMADOR");
  // Both ends are copied after enderEmit is complete; assigned earlier they would carry a partly
  // filled address.
  c.origem = emit.enderEmit;
  c.destino = emit.enderEmit;

  c.vPrest.vTPrest = Currency(100);
  c.vPrest.vRec = Currency(100);
  // SituTrib selects the ICMS group to be written, so a test that changes it must fill the
  // matching group as well. Base 100 at 12% gives the 12.00 of vICMS.
  c.imp.ICMS.SituTrib = TCSTIcms::cst00;
  c.imp.ICMS.ICMS00.CST = TCSTIcms::cst00;
  c.imp.ICMS.ICMS00.vBC = Currency(100);
  c.imp.ICMS.ICMS00.pICMS = Currency(12);
  c.imp.ICMS.ICMS00.vICMS = Currency(12);
  c.infCTeNorm.infCarga.vCarga = Currency(5000);
  c.infCTeNorm.infCarga.proPred = "MOVEIS";
  // Copied once vCarga and proPred are set, so both places start with the same cargo.
  c.infCarga = c.infCTeNorm.infCarga;
  c.infCTeNorm.infServico.xDescServ = "FRETAMENTO";
  c.infCTeNorm.rodo.RNTRC = "12345678";
  c.infCTeNorm.rodoOS.TAF = "123456789012";
  c.infModal.rodo.RNTRC = "12345678";
  c.total.vTPrest = Currency(100);
  c.total.vTRec = Currency(100);
  return c;
}

struct TEscrito {
  bool Resultado = false;
  std::string Xml;
  std::string Alertas;  // one line each
};

// The optional callback runs after the writer is built on the document and before GerarXml, so its
// settings take part in the generation.
inline TEscrito Escrever(TCTe& c, const std::function<void(TCTeXmlWriter&)>& ajustar = {}) {
  TCTeXmlWriter w(c);
  if (ajustar) ajustar(w);
  TEscrito r;
  r.Resultado = w.GerarXml();
  r.Xml = w.Document().Xml();
  // Each alert ends in a line break, which an exact comparison must include; a run without alerts
  // gives the empty text.
  for (const auto& a : w.ListaDeAlertas) r.Alertas += a + "\n";
  return r;
}

// The text of the first element of that name in the written document, empty when absent.
inline std::string Grupo(TCTe c, const std::string& nome) { return tarvo::teste::Elemento(Escrever(c).Xml, nome); }

inline bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// The text ends in a space because callers append the next argument directly. The id-attr option
// tells xmlsec1 that Id on infCte is an identifier, without which the signature's reference to it
// could not be resolved.
inline const std::string& CertificadoDeTeste() {
  static const std::string c = "--pkcs12 '" + tarvo::teste::SharedPath("fixtures/certs/cnpj-06157250000116.pfx") +
                               "' --pwd minhasenha --id-attr:Id infCte ";
  return c;
}

// The signature template the writer puts in, filled by xmlsec1 with the test certificate;
// empty when xmlsec1 refuses it.
inline std::string Assinar(const std::string& xml) {
  tarvo::teste::TTempFolder pasta;
  const std::string modelo = pasta.Write("modelo.xml", xml);
  const std::string assinada = pasta.Path("assinada.xml");
  // Any non-zero status gives the empty text, so a machine without xmlsec1 looks the same as a
  // refused template; the tool's messages are discarded.
  if (std::system(("xmlsec1 --sign " + CertificadoDeTeste() + "--output '" + assinada + "' '" + modelo +
                   "' >/dev/null 2>&1")
                      .c_str()) != 0)
    return {};
  return tarvo::teste::ReadFile(assinada);
}

// xmlsec1's verdict on the signature of the text.
inline bool Verifica(const std::string& xml) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  // The insecure option leaves the certificate chain out of the verdict, so a test certificate can
  // be used.
  return std::system(("xmlsec1 --verify --insecure " + CertificadoDeTeste() + "'" + arquivo + "' >/dev/null 2>&1")
                         .c_str()) == 0;
}

// The machine's zone set for one test, put back after it.
class FusoDaMaquina {
public:
  explicit FusoDaMaquina(const char* tz) {
    if (const char* antes = std::getenv("TZ")) {
      // Copied into a string at once, because the pointer from getenv may no longer hold the old
      // value after setenv.
      FAntes = antes;
      FHavia = true;
    }
    setenv("TZ", tz, 1);
    // The C library takes up the new TZ value here; the destructor needs the same call after
    // restoring it.
    tzset();
  }
  ~FusoDaMaquina() {
    if (FHavia)
      setenv("TZ", FAntes.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // A copy would restore the zone a second time, possibly in the middle of another test.
  FusoDaMaquina(const FusoDaMaquina&) = delete;
  FusoDaMaquina& operator=(const FusoDaMaquina&) = delete;

private:
  std::string FAntes;
  // Tells a TZ that was set but empty from one that was not set at all, which must be removed
  // again.
  bool FHavia = false;
};

}  // namespace tarvo::cte::teste
