#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlWriter.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFe.h"

namespace tarvo::nfe {

// The options of the NF-e writer; the note collection copies the configuration into them
// before every generation.
// The recipient's name an NF-e issued in homologation carries in place of the real one.
inline constexpr const char* kNFeDestinatarioHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

class TNFeXmlWriterOptions : public TZUReXmlWriterOptions {
public:
  TNFeXmlWriterOptions();
  ~TNFeXmlWriterOptions() override;

  bool AjustarTagNro = false;                // a numeric nro of one or two digits gets leading zeros
  bool GerarTagIPIparaNaoTributado = true;   // the IPI group also for the non-taxed situations
  bool NormatizarMunicipios = false;         // complete a missing city code or name from the city table
  std::string PathArquivoMunicipios;         // folder of the city table (empty: the embedded one)
  bool ValidarInscricoes = false;            // state registration and SUFRAMA checks
  bool ValidarListaServicos = false;         // the service-list check of ISSQN
  bool CamposFatObrigatorios = true;         // the fat fields are required
  TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
  TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;

  bool operator==(const TNFeXmlWriterOptions&) const = default;
};

// Writes one TNFe (model 55 or 65, layouts 2.00 to 4.00 with the tax-reform groups) as the
// layout's XML: NFe, or nfeProc with protNFe when the note holds a protocol number.
//
// Every group of the layout has its own Gerar… routine returning the group's element, new and
// unattached, or nullptr when the group is not to be written; a list routine returns one
// element per entry. Callers append what they get (appending nullptr does nothing). Broken
// field rules never stop the writer: they become lines of ListaDeAlertas.
//
// GerarXml writes back into the model what it computes: the access key (infNFe.ID, Ide.cDV and
// Ide.cNF, so that a drawn numeric code stays and the next run gives the same key), the
// signature reference, the homologation texts (while Opcoes().Emissao says the writing is an
// issue) and the "SEM GTIN" substitutions.
class TNFeXmlWriter : public TZUReXmlWriter {
public:
  using TNoXml = std::unique_ptr<TZUReXmlNode>;
  using TNosXml = std::vector<TNoXml>;

  explicit TNFeXmlWriter(TNFe& ANFe);
  ~TNFeXmlWriter() override;

  TNFeXmlWriterOptions& Opcoes();
  const TNFeXmlWriterOptions& Opcoes() const;
  // Takes the values of the given options.
  void SetOpcoes(const TNFeXmlWriterOptions& AOpcoes);

  // The note being written; not owned.
  TNFe& NFe() const { return *FNFe; }

  int IdCSRT = 0;
  std::string CSRT;
  // Carried for the callers; the writer reads version, model, environment and emission type
  // from the note itself.
  TdfeVersaoDF VersaoDF = TdfeVersaoDF::ve400;
  TdfeModeloDF ModeloDF = TdfeModeloDF::moNFe;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  TZUReTipoEmissao tpEmis = TZUReTipoEmissao::teNormal;

  // Clears and rebuilds Document and ListaDeAlertas from the note; always true.
  bool GerarXml() override;
  // The digits of infNFe.ID followed by "-nfe.xml".
  std::string ObterNomeArquivo() const override;

  // A foreign address (country other than 1058) becomes 9999999 / "EXTERIOR" / "EX"; with
  // NormatizarMunicipios a missing city code or city name is completed from the city table.
  void AjustarMunicipioUF(int cPais, std::string& UF, std::string& xMun, int& cMun) const;

  // --- Frame -----------------------------------------------------------------------------------
  TNoXml GerarInfNFe();
  TNoXml GerarInfNFeSupl();

  // --- Identification and parties --------------------------------------------------------------
  TNoXml GerarIde();
  TNosXml GerarIdeNFref();
  TNoXml GerarRefNFe(int Index);  // refNFe, or refNFeSig when refNFe is empty
  TNoXml GerarRefNF(int Index);
  TNoXml GerarRefNFP(int Index);
  TNoXml GerarRefCTe(int Index);
  TNoXml GerarRefECF(int Index);
  TNoXml GerarEmit();
  TNoXml GerarEnderEmit();
  TNoXml GerarAvulsa();
  TNoXml GerarDest();
  // UF receives the state written (empty when the address was not written).
  TNoXml GerarEnderDest(std::string& UF);
  TNoXml GerarRetirada();
  TNoXml GerarEntrega();
  TNosXml GerarAutXML();

  // --- Items (Index: the item's position in NFe().Det) ------------------------------------------
  TNosXml GerarDet();
  TNoXml GerarProd(int Index);
  TNosXml GerarNVE(int Index);
  TNosXml GerarDI(int Index);
  TNosXml GerarAdi(int Index, int IndexDI);
  TNosXml GerarDetExport(int Index);
  TNosXml GerarRastro(int Index);
  TNoXml GerarVeicProd(int Index);
  TNosXml GerarMed(int Index);
  TNosXml GerarArma(int Index);
  TNoXml GerarComb(int Index);
  TNoXml GerarCIDE(int Index);
  TNoXml GerarEncerrante(int Index);
  TNosXml GerarOrigComb(int Index);
  TNoXml GerarICMSComb(int Index);
  TNoXml GerarICMSInter(int Index);
  TNoXml GerarICMSCons(int Index);
  TNoXml GerarImposto(int Index);

  // --- Item taxes ------------------------------------------------------------------------------
  TNoXml GerarGrupoICMS(int Index);
  TNoXml GerarIPI(int Index);
  TNoXml GerarII(int Index);
  TNoXml GerarPIS(int Index);
  TNoXml GerarPISST(int Index);
  TNoXml GerarCOFINS(int Index);
  TNoXml GerarCOFINSST(int Index);
  TNoXml GerarISSQN(int Index);
  TNoXml GerarICMSUFDest(int Index);
  TNoXml GerarImpostoDevol(int Index);
  TNoXml GerarObsItem(int Index);
  // Lista is cleared, then receives one gCred per presumed-credit entry of the product.
  void GerarCredPresumido(int Index, TNosXml& Lista);

  // --- Item tax-reform groups ------------------------------------------------------------------
  TNoXml GerarIS(const TgIS& IS);
  TNoXml GerarIBSCBS(const TIBSCBS& IBSCBS);
  TNoXml GerarGIBSCBS(const TgIBSCBS& gIBSCBS);
  TNoXml GerarGIBSUF(const TgIBSUF& gIBSUF);
  TNoXml GerarGIBSMun(const TgIBSMun& gIBSMun);
  TNoXml GerarGCBS(const TgCBS& gCBS);
  TNoXml GerarGDif(const TgDif& gDif);
  TNoXml GerarGDevTrib(const TgDevTrib& gDevTrib);
  TNoXml GerarGRed(const TgRed& gRed);
  TNoXml GerarGTribRegular(const TgTribRegular& gTribRegular);
  TNoXml GerarGTribCompraGov(const TgTribCompraGov& gTribCompraGov);
  TNoXml GerarGIBSCBSMono(const TgIBSCBSMono& gIBSCBSMono);
  TNoXml GerarGMonoPadrao(const TgMonoPadrao& gMonoPadrao);
  TNoXml GerarGMonoReten(const TgMonoReten& gMonoReten);
  TNoXml GerarGMonoRet(const TgMonoRet& gMonoRet);
  TNoXml GerarGMonoDif(const TgMonoDif& gMonoDif);
  TNoXml GerarGIBSMonoAdRem(const TgIBSMonoAdRem& g);
  TNoXml GerarGIBSMonoAdValorem(const TgIBSMonoAdValorem& g);
  TNoXml GerarGCBSMonoAdRem(const TgCBSMonoAdRem& g);
  TNoXml GerarGCBSMonoAdValorem(const TgCBSMonoAdValorem& g);
  TNoXml GerarGTribSN(const TgTribSN& g);
  TNoXml GerarGTransfCred(const TgTransfCred& gTransfCred);
  TNoXml GerarGAjusteCompet(const TgAjusteCompet& gAjusteCompet);
  TNoXml GerarGEstornoCred(const TgEstornoCred& gEstornoCred);
  TNoXml GerarGCredPresOper(const TgCredPresOper& gCredPresOper);
  // Grupo: "gIBSCredPres" or "gCBSCredPres".
  TNoXml GerarGIBSCBSCredPres(const TgIBSCBSCredPres& CredPres, const std::string& Grupo);
  TNoXml GerarGCredPresIBSZFM(const TCredPresIBSZFM& CredPresIBSZFM);
  TNoXml GerarDFeReferenciado(const TDFeReferenciado& DFeReferenciado);

  // --- Totals ----------------------------------------------------------------------------------
  TNoXml GerarTotal();
  TNoXml GerarICMSTot();
  TNoXml GerarISSQNTot();
  TNoXml GerarRetTrib();

  // --- Transport, billing and payment ------------------------------------------------------------
  TNoXml GerarTransp();
  TNoXml GerarTransporta();
  TNoXml GerarRetTransp();
  TNoXml GerarVeicTransp();
  TNosXml GerarReboque();
  TNosXml GerarVol();
  TNosXml GerarLacres(int IndexVol);
  TNoXml GerarCobr();
  TNoXml GerarFat();
  TNosXml GerarDup();
  // From layout 4.00 one pag element; before, one per payment entry.
  TNosXml GerarPag();

  // --- Intermediary, additional information and the last groups -----------------------------------
  TNoXml GerarInfIntermed();
  TNoXml GerarGPgtoVinc();
  TNoXml GerarInfAdic();
  TNosXml GerarObsCont();
  TNosXml GerarObsFisco();
  TNosXml GerarProcRef();
  TNoXml GerarExporta();
  TNoXml GerarCompra();
  TNoXml GerarCana();
  TNosXml GerarForDia();
  TNosXml GerarDeduc();
  TNoXml GerarInfRespTec();
  TNoXml GerarAgropecuario();
  TNosXml GerarDefensivo();
  TNoXml GerarProtNFe();

  // --- Document tax-reform groups ----------------------------------------------------------------
  TNoXml GerarGCompraGov();
  TNoXml GerarGPagAntecipado();
  TNoXml GerarISTot(const TISTot& ISTot);
  TNoXml GerarIBSCBSTot(const TIBSCBSTot& IBSCBSTot);
  TNoXml GerarGIBSTot(const TgIBSTot& gIBS);
  TNoXml GerarGIBSUFTot(const TgIBSUFTot& gIBSUF);
  TNoXml GerarGIBSMunTot(const TgIBSMunTot& gIBSMun);
  TNoXml GerarGCBSTot(const TgCBSTot& gCBS);
  TNoXml GerarGMonoTot(const TgMono& gMono);
  TNoXml GerarGEstornoCredTot(const TgEstornoCred& gEstornoCred);

protected:
  std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const override;

private:
  // Helpers of each group area, defined in that area's source file; being nested, they reach
  // the writer's private state.
  struct TAjudanteICMS;
  struct TAjudanteImpostos;
  struct TAjudanteTotais;
  struct TAjudanteTransporte;
  struct TAjudanteOutros;

  // The children obsCont and obsFisco of an item's obsItem.
  TNoXml GerarObsContItem(int Index);
  TNoXml GerarObsFiscoItem(int Index);
  // 1 when the option forces the fields of rejection 938 (906) for this note, else 0.
  int OcorrenciaRejeicao938() const;
  int OcorrenciaRejeicao906() const;

  // retirada and entrega: the same fields, Ids beginning with F or G.
  template <class TLocal>
  TNoXml GerarLocal(const TLocal& Local, const std::string& Grupo, const std::string& Letra);

  TNFe* FNFe;
  bool FpUsar_tcDe4 = false;                               // layout 3.10 or later
  TZUReTipoCampo FormatoValor4ou2 = TZUReTipoCampo::tcDe2;  // percentages
  TZUReTipoCampo FormatoValor10ou4 = TZUReTipoCampo::tcDe4; // vUnCom and vUnTrib
  std::string FpChaveNFe;                                  // the key of the last GerarXml
  bool FpNotaAssinada = false;                             // the note carries its signature
  bool FpGerarGrupoIBSCBSTot = false;                      // set by GerarIBSCBS

  // The homologation texts: for a note in homologation that is being issued, never for a signed
  // one.
  bool RegrasDeEmissao() const {
    return FNFe->Ide.tpAmb == TZUReTipoAmbiente::taHomologacao && !FpNotaAssinada && Opcoes().Emissao;
  }
};

}  // namespace tarvo::nfe
