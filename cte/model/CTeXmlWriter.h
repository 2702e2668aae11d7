#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cte/model/CTe.h"
#include "cte/model/ConversaoCTe.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlWriter.h"

namespace tarvo::cte {

// The options of the CT-e writer; the document list copies the component's settings into them
// before every generation.
class TCTeXmlWriterOptions : public TZUReXmlWriterOptions {
public:
  TCTeXmlWriterOptions();
  ~TCTeXmlWriterOptions() override;

  bool AjustarTagNro = false;         // a numeric nro of one or two digits gets leading zeros
  bool NormatizarMunicipios = false;  // complete a missing municipality code or name from the table
  std::string PathArquivoMunicipios;  // folder of the municipality table (empty: the embedded one)
  bool ValidarInscricoes = false;             // state-registration and SUFRAMA checks
  bool GerarTagIPIparaNaoTributado = true;    // carried for the callers; no CT-e group reads it
  bool ValidarListaServicos = false;          // carried for the callers; no CT-e group reads it
};

// Writes one TCTe as the XML of the CT-e family: CTe, CTeOS, GTVe or CTeSimp, inside its
// processed envelope (cteProc, cteOSProc, GTVeProc, cteSimpProc) with protCTe when the
// document holds a protocol number. Layouts 2.00, 3.00 and 4.00; any other version is refused.
//
// Every layout group has its own Gerar… routine returning the group's element, new and
// unattached, or nullptr when the group is not written; a list routine returns one element per
// item. Broken field rules never stop the writer: they become lines of ListaDeAlertas.
//
// GerarXml writes back into the model what it computes: the access key (infCTe.Id, ide.cDV and
// ide.cCT, so that a drawn numeric code stays and the next run gives the same bytes), the
// signature reference, and the country 1058 of a party address that had none. A signed
// document keeps its key.
//
// A document read (infCTe.TextosLidos) is written back saying what it said: its numbers with
// the decimals, its date-times with the offsets and its texts with the blanks they were read
// with, and the optional zeros it wrote, wherever the model still holds the same values (see
// RestaurarTextosLidos); the rules of an issue (the homologation names) apply only while
// Opcoes().Emissao says the writing is an issue and never touch a signed document, and accent
// removal stays the writer's setting for a document without signature.
class TCTeXmlWriter : public TZUReXmlWriter {
public:
  using TNoXml = std::unique_ptr<TZUReXmlNode>;
  using TNosXml = std::vector<TNoXml>;

  // The writer reads and partly writes back ACTe, which stays with its owner.
  explicit TCTeXmlWriter(TCTe& ACTe);
  ~TCTeXmlWriter() override;

  TCTeXmlWriterOptions& Opcoes();
  const TCTeXmlWriterOptions& Opcoes() const;
  // Takes the values of the given options.
  void SetOpcoes(const TCTeXmlWriterOptions& AOpcoes);

  TCTe& CTe() const { return *FCTe; }

  // The technical responsible's security code; only its hash with the key enters the document.
  int IdCSRT = 0;
  std::string CSRT;

  // Set by GerarXml from the document before any group is written.
  TVersaoCTe VersaoDF = TVersaoCTe::ve400;
  TModeloCTe ModeloDF = TModeloCTe::moCTe;

  // Clears and rebuilds Document and ListaDeAlertas from the document. False, with an empty
  // Document and one alert, for a layout version the writer does not know.
  bool GerarXml() override;
  // The digits of infCTe.Id followed by "-cte.xml".
  std::string ObterNomeArquivo() const override;
  // Appends the supplement group (the QR code) to the document element of the tree GerarXml
  // wrote, where GerarXml puts it, and returns the group's text. The QR code names the key,
  // known only once the document is written; the group lies outside the signed infCte, so it
  // goes in, into the tree and its text alike, before the signature. Empty, the tree as it
  // was, when the document has no QR code or the field breaks its rule: GerarXml then gives
  // the document whole with the alert.
  std::string AnexarInfCTeSupl();

protected:
  std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const override;

  // --- Frame ------------------------------------------------------------------------------------
  TNoXml GerarInfCTe();
  TNoXml GerarInfCTeSupl();
  TNoXml GerarProtCTe();
  TNosXml GerarAutXML();
  TNoXml GerarInfRespTec();

  // --- Identification and complement ------------------------------------------------------------
  TNoXml GerarIde();
  TNoXml GerarToma03();
  TNoXml GerarToma4();
  TNosXml GerarInfPercurso();
  TNoXml GerarGCompraGov();
  TNoXml GerarGPagAntecipado();
  TNoXml GerarGMultaJuros();
  TNoXml GerarCompl();
  TNoXml GerarFluxo();
  TNosXml GerarPass();
  TNoXml GerarEntrega();
  TNosXml GerarObsCont();
  TNosXml GerarObsFisco();

  // --- Issuer and parties -----------------------------------------------------------------------
  TNoXml GerarEmit();
  TNoXml GerarEnderEmit();
  TNoXml GerarRem();
  TNoXml GerarExped();
  TNoXml GerarReceb();
  TNoXml GerarDest();
  TNoXml GerarToma();
  TNoXml GerarOrigem();
  TNoXml GerarDestino();

  // --- Service values and taxes -----------------------------------------------------------------
  TNoXml GerarVPrest();
  // One Comp per item with a name and a value; shared with the simplified CT-e's items.
  TNosXml GerarComp(const TCompCollection& Comp);
  TNoXml GerarImp();
  TNoXml GerarICMS();
  TNoXml GerarCST00();
  TNoXml GerarCST20();
  TNoXml GerarCST45();
  TNoXml GerarCST60();
  TNoXml GerarCST90();
  TNoXml GerarICMSOutraUF();
  TNoXml GerarICMSSN();
  TNoXml GerarICMSUFFim();
  TNoXml GerarInfTribFed();
  TNoXml GerarIBSCBS(const TIBSCBS& IBSCBS);
  // CSTRegLido: the regular situation's code as read, written when the table lacks it.
  TNoXml GerarGIBSCBS(const TgIBSCBS& gIBSCBS, const std::string& CSTRegLido);
  TNoXml GerarGIBSUF(const TgIBSUF& gIBSUF);
  TNoXml GerarGIBSMun(const TgIBSMun& gIBSMun);
  TNoXml GerarGCBS(const TgCBS& gCBS);
  TNoXml GerarGDif(const TgDif& gDif);
  TNoXml GerarGDevTrib(const TgDevTrib& gDevTrib);
  TNoXml GerarGRed(const TgRed& gRed);
  TNoXml GerarGTribRegular(const TgTribRegular& gTribRegular, const std::string& CSTReg);
  TNoXml GerarGTribCompraGov(const TgTribCompraGov& gTribCompraGov);
  TNoXml GerarGEstornoCred(const TgEstornoCred& gEstornoCred);
  TNoXml GerarGTribSN(const TgTribSN& gTribSN);
  TNoXml GerarGICMSPrevistoPagtoAntecip();
  TNoXml GerarPgtoVinc();
  TNoXml GerarTotal();
  TNoXml GerarIBSCBSTot(const TIBSCBSTot& Tot);

  // --- Normal CT-e and CT-e OS content -----------------------------------------------------------
  TNoXml GerarInfCTeNorm();
  // The cargo of a CT-e (infCTeNorm.infCarga) or of a simplified CT-e (TCTe.infCarga).
  TNoXml GerarInfCarga(const TInfCarga& InfCarga);
  TNoXml GerarInfDoc();
  TNosXml GerarInfNF();
  // The NF-e carried by a CT-e (infDoc.infNFe) or by a simplified CT-e's item.
  TNosXml GerarInfNFe(const TInfNFeCollection& Lista);
  TNosXml GerarInfOutros();
  TNosXml GerarInfUnidCarga(const TinfUnidCargaCollection& Lista);
  TNosXml GerarInfUnidTransp(const TinfUnidTranspCollection& Lista);
  TNosXml GerarLacres(const std::string& Grupo, const std::string& ID, const TLacreCollection& Lacres);
  TNoXml GerarDocAnt();
  TNosXml GerarSeg();
  TNosXml GerarVeicNovos();
  TNoXml GerarInfGlobalizado();
  TNoXml GerarInfServVinc();
  TNoXml GerarInfServico();
  TNosXml GerarInfDocRef();
  TNosXml GerarInfGTVe();

  // --- Modal groups ------------------------------------------------------------------------------
  // The infModal of the document: of infCTeNorm for a CT-e or CT-e OS, of TCTe.infModal for a
  // simplified CT-e; with the one group ide.modal names.
  TNoXml GerarInfModal();
  void AlertarModaisNaoGerados();
  // The road, air and water groups serve infCTeNorm and the simplified CT-e's infModal alike.
  TNoXml GerarRodo(const TRodo& Rodo);
  TNosXml GerarOcc(const TOccCollection& Lista);
  TNoXml GerarEmiOcc(const TEmiOCC& EmiOcc);
  TNosXml GerarValePed(const TValePedCollection& Lista);
  TNosXml GerarVeic(const TVeicCollection& Lista);
  TNoXml GerarProp(const TProp& Prop);
  TNosXml GerarMoto(const TMotoCollection& Lista);
  TNoXml GerarRodoOS();
  TNoXml GerarVeicOS(const TVeicOS& Veic);
  TNoXml GerarPropOS(const TPropOS& Prop);
  TNoXml GerarInfFretamento(const TinfFretamento& InfFretamento);
  TNoXml GerarAereo(const TAereo& Aereo);
  // OcorrenciaCIMP: 1 writes cIMP as a required field (layout 2.00), -1 leaves it out.
  TNoXml GerarNatCarga(const TNatCarga& NatCarga, int OcorrenciaCIMP);
  TNoXml GerarTarifa(const TTarifa& Tarifa);
  // The dangerous goods of the air modal, and of infCTeNorm in layout 2.00.
  TNosXml GerarPeri(const TPeriCollection& Lista);
  TNoXml GerarAquav(const TAquav& Aquav);
  TNosXml GerarBalsa(const TBalsaCollection& Lista);
  TNosXml GerarDetCont(const TdetContCollection& Lista);
  TNoXml GerarInfDocAquav(const TInfDocAquav& InfDoc);
  TNoXml GerarFerrov(const TFerrov& Ferrov);
  TNoXml GerarTrafMut(const TFerrov& Ferrov);
  TNosXml GerarFerroEnv(const TFerroEnvCollection& Lista);
  TNoXml GerarEnderFerro(const TEnderFerro& EnderFerro);
  TNosXml GerarDetVag(const TDetVagCollection& Lista);
  TNoXml GerarDuto(const TDuto& Duto);
  TNoXml GerarMultimodal();

  // --- Complement, annulment and GTV-e ---------------------------------------------------------
  // Layouts 2.00 and 3.00: the one complemented CT-e.
  TNoXml GerarInfCTeComp();
  // Layout 4.00: one infCteComp per complemented CT-e.
  TNosXml GerarInfCTeComp10();
  TNoXml GerarInfCTeAnu();
  TNoXml GerarDetGTV();
  TNosXml GerarInfEspecie();
  TNosXml GerarInfVeiculo();

  // --- Items of the simplified CT-e --------------------------------------------------------------
  TNosXml GerarDet();
  TNosXml GerarInfDocAnt(const TinfDocAntCollection& Lista);
  TNosXml GerarInfNFeTranspParcial(const TinfNFeTranspParcialCollection& Lista);

  // --- Billing and substitution (inside infCTeNorm, or directly in a simplified CT-e) ----------
  TNoXml GerarCobr(const TCobr& Cobr);
  TNoXml GerarFat(const TFat& Fat);
  TNosXml GerarDup(const TDupCollection& Dup);
  TNoXml GerarInfCteSub(const TInfCteSub& InfCteSub);
  TNoXml GerarTomaICMS(const TTomaICMS& TomaICMS);
  TNoXml GerarRefNF(const TRefNF& RefNF);
  TNoXml GerarTomaNaoICMS(const TTomaNaoICMS& TomaNaoICMS);

  // --- Rules the group writers share ------------------------------------------------------------
  // IE: "ISENTO" as it is, any other registration by its digits (left out when none); the
  // registration check against the state when ValidarInscricoes is set.
  TNoXml GerarCampoIE(const std::string& IE, const std::string& UF);
  // The address of a party other than the issuer, under the element name given.
  TNoXml GerarGrupoEndereco(const std::string& Grupo, const TEndereco& Endereco);
  // The country an address is written under: its own, but Brazil for an address of a Brazilian
  // state whatever code it holds (the address is then written as held, with an alert), so that
  // no Brazilian address becomes "EXTERIOR" or its party's document zeros.
  int PaisDoEndereco(const TEndereco& Endereco) const;
  // A telephone by its digits; one holding a letter is told, as the digits alone are another
  // number than the one the model holds.
  TNoXml GerarFone(const std::string& ID, const std::string& Fone);
  // A foreign address becomes 9999999 / "EXTERIOR" / "EX"; with NormatizarMunicipios a missing
  // municipality code or name is completed from the municipality table.
  void AjustarLocalidade(int& cMun, std::string& xMun, std::string& UF, int cPais) const;
  // The decimal type of qtdRat: three places in layout 4.00, two before.
  TZUReTipoCampo TipoCampoQtdRat() const;
  // A date-time with the UTC offset of the issuer's state: 25 characters, or empty for the
  // zero date. Every offset the writer puts in a document comes from here.
  std::string DataHoraUTC(TDateTime DataHora) const;
  // Appends what a group writer gave; nothing for an empty slot.
  static void Anexar(TZUReXmlNode& Pai, TNoXml No);
  static void Anexar(TZUReXmlNode& Pai, TNosXml Nos);
  // The name a party is written with: in homologation the authorities' fixed text, for a
  // document the program issues (never for a signed one).
  std::string NomeParte(const std::string& xNome) const;
  // Whether the document was read with that group (a path below infCte, as TTextosLidos has
  // it): a group the read document wrote with zeros alone is written back.
  bool GrupoLido(const std::string& Caminho) const;
  // The document was read (it holds the texts it was read with).
  bool DocumentoLido() const { return !FCTe->infCTe.TextosLidos.empty(); }
  // The homologation names: for a document in homologation that is being issued, never for a
  // signed one.
  bool RegrasDeEmissao() const {
    return FCTe->ide.tpAmb == TZUReTipoAmbiente::taHomologacao && !FAssinado && Opcoes().Emissao;
  }

  // A document read keeps the optional zeros it wrote: each optional number of value zero is
  // made as a required one, and GerarXml takes out again those the read document did not have.
  std::unique_ptr<TZUReXmlNode> AddNode(TZUReTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min,
                                        int max, int ocorrencias, const Variant& valor,
                                        std::string_view Descricao = {}, bool ParseTextoXML = true,
                                        std::string_view Atributo = {}) override;

private:
  // rem, exped, receb and dest: the same fields, xFant only for rem and ISUF only for dest
  // (nullptr where the group has none).
  struct TParteCTe {
    const std::string& CNPJCPF;
    const std::string& IE;
    std::string& xNome;  // the homologation name goes into the model, as the document says it
    const std::string* xFant;
    const std::string& fone;
    const std::string* ISUF;
    TEndereco& Endereco;
    const std::string& email;
  };
  TNoXml GerarParte(const std::string& Grupo, const std::string& GrupoEndereco, const TParteCTe& Parte);
  void AnexarPIN(TZUReXmlNode& Grupo, const std::string& ID, const std::string& PIN);
  void AnexarDesoneracao(TZUReXmlNode& Grupo, double vICMSDeson, const std::string& cBenef);
  // OcorrenciaCEP: 0 for the parties' addresses, where the CEP is optional; 1 where it is not.
  void GerarCamposEndereco(TZUReXmlNode& Grupo, const std::string& xLgr, const std::string& nro,
                           const std::string& xCpl, const std::string& xBairro, int cMun, const std::string& xMun,
                           int CEP, const std::string& UF, int OcorrenciaCEP = 0);
  // UF of a group, checked against the states' list (an optional one only when given).
  TNoXml GerarCampoUF(const std::string& ID, const std::string& UF, int Ocorrencias = 1);
  // RNTRC: "ISENTO" as it is, any other registration by its eight digits; always written.
  TNoXml GerarRNTRC(const std::string& ID, const std::string& RNTRC);
  // enderEmit, origem and destino: a Brazilian address with its telephone and no country.
  TNoXml GerarEnderecoNacional(const std::string& Grupo, const TEnderEmit& Endereco, const std::string& IdFone);
  // The CNPJ or CPF of a party; abroad the layout's fourteen zeros.
  TNoXml GerarDocumentoParte(const std::string& IdCNPJ, const std::string& IdCPF, const std::string& CNPJCPF,
                             int cPais);
  void AnexarComplementoAnulacao(TZUReXmlNode& InfCte);
  // A required access key by its digits, checked when there are any; a failed check is told
  // with DescricaoAlerta when one is given.
  TNoXml GerarChave(const std::string& ID, const std::string& TAG, const std::string& Chave,
                    const std::string& Descricao, const std::string& DescricaoAlerta = {});
  // ObsCont or ObsFisco.
  TNosXml GerarObservacoes(const std::string& Grupo, const TObsContCollection& Lista, const std::string& Descricao);
  // TextoLimite: the maximum as the message shows it, when not its plain number ("02").
  void AlertaLimite(int Quantidade, int Limite, const std::string& ID, const std::string& TAG,
                    const std::string& Descricao, const char* TextoLimite = nullptr);

  bool APartirDe300() const { return VersaoDF != TVersaoCTe::ve200; }
  bool Versao400() const { return VersaoDF == TVersaoCTe::ve400; }
  std::string VersaoTexto() const;

  TCTe* FCTe;
  std::string FChaveCTe;  // the key of the last GerarXml
  // The document carries its signature: its key and texts are what the signature covers (and
  // what was authorised), so neither is computed again.
  bool FAssinado = false;
  // The optional zeros made only because the document was read with texts (see AddNode).
  std::set<const TZUReXmlNode*> FZerosLidos;
};

// One payment linked to its financial transaction (pgto), as the document's payment linkage and
// the payment-linkage event write it; w collects the alerts.
std::unique_ptr<TZUReXmlNode> GerarPgto(TZUReXmlWriter& w, const TpgtoCollectionItem& p);

}  // namespace tarvo::cte
