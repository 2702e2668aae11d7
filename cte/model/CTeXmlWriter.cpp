/*
 * Turns a TCTe model into the XML tree of a CT-e, CT-e OS, GTV-e or simplified CT-e. GerarXml
 * settles model, version and access key, has the group methods build infCte, puts back the texts
 * kept from a read document, then adds QR-code supplement, signature and, when the protocol has a
 * number, the processed envelope. The group methods lean on state GerarXml sets first (ModeloDF,
 * VersaoDF, FAssinado, FChaveCTe, FZerosLidos). The model is also an output: Id, cDV, cCT and the
 * signature's URI are written back into it. Doubtful values go to ListaDeAlertas and do not stop
 * the writing.
 */
#include "cte/model/CTeXmlWriter.h"

#include "cte/model/CTeTextosLidos.h"
#include "cte/model/CTeXmlEscrita.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo::cte {

using escrita::kCodigoPaisBrasil;

namespace {

using T = TZUReTipoCampo;
using TNoXml = TCTeXmlWriter::TNoXml;
using TNosXml = TCTeXmlWriter::TNosXml;

// The three values stand together: AjustarLocalidade writes them over code, name and state of any
// address whose country is not Brazil, and also compares against them to leave such an address out
// of the municipality lookup.
constexpr int kCodigoMunicipioExterior = 9999999;
constexpr const char* kMunicipioExterior = "EXTERIOR";
constexpr const char* kUFExterior = "EX";
// NomeParte puts one of these in place of a party's name. They differ in spelling by layout, "CTE"
// for 4.00 and "CT-E" before it, so they cannot be merged.
constexpr const char* kNomeHomologacao400 = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
constexpr const char* kNomeHomologacao300 = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
// The field types whose zero is a value (an amount, a quantity), not an empty text.
bool EhTipoNumerico(TZUReTipoCampo t) {
  // The range test relies on tcDe1 to tcDe10 being declared in a row: a member inserted between
  // them would count as numeric too.
  return t == T::tcInt || t == T::tcInt64 || (t >= T::tcDe1 && t <= T::tcDe10);
}

// AlertaLimite appends the limit, so the trailing space belongs to the message.
constexpr const char* kMsgLimite = "Número de ocorrências maior que o máximo permitido - Máximo ";

// What differs between the models outside infCte. VersaoNaRaiz tells whether the root repeats the
// version that infCte carries in any case: a GTVe root has it, a CTe root does not.
struct TRaizCTe {
  const char* Raiz;
  bool VersaoNaRaiz;
  const char* Envelope;
};

// Indexed by TModeloCTe: moCTe, moGTVe, moCTeOS, moCTeSimp.
constexpr TRaizCTe kRaizes[] = {
    {"CTe", false, "cteProc"},
    {"GTVe", true, "GTVeProc"},
    {"CTeOS", true, "cteOSProc"},
    {"CTeSimp", false, "cteSimpProc"},
};

}  // namespace

TCTeXmlWriterOptions::TCTeXmlWriterOptions() = default;
TCTeXmlWriterOptions::~TCTeXmlWriterOptions() = default;

// The model is kept by address, not copied: it must outlive the writer, and GerarXml changes it.
TCTeXmlWriter::TCTeXmlWriter(TCTe& ACTe) : FCTe(&ACTe) { DefinirOpcoesPadrao(Opcoes()); }

TCTeXmlWriter::~TCTeXmlWriter() = default;

// The type made here is what makes the unchecked casts in both Opcoes() valid; an override must
// return this type or one derived from it.
std::unique_ptr<TZUReXmlWriterOptions> TCTeXmlWriter::CreateOptions() const {
  return std::make_unique<TCTeXmlWriterOptions>();
}

TCTeXmlWriterOptions& TCTeXmlWriter::Opcoes() {
  return static_cast<TCTeXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
}

const TCTeXmlWriterOptions& TCTeXmlWriter::Opcoes() const {
  return static_cast<const TCTeXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
}

// Assigns into the existing object instead of replacing it, so a reference taken earlier from
// Opcoes() sees the new values.
void TCTeXmlWriter::SetOpcoes(const TCTeXmlWriterOptions& AOpcoes) {
  if (&AOpcoes != &Opcoes()) Opcoes() = AOpcoes;
}

// Ownership passes to the parent. A group method may answer null for a group that does not apply,
// as GerarInfRespTec does, and its caller hands that on untested.
void TCTeXmlWriter::Anexar(TZUReXmlNode& Pai, TNoXml No) { Pai.AppendChild(std::move(No)); }

// The vector's order becomes the order of the elements in the document.
void TCTeXmlWriter::Anexar(TZUReXmlNode& Pai, TNosXml Nos) {
  for (auto& no : Nos) Pai.AppendChild(std::move(no));
}

// An Id of "CTe" and 44 digits gives those 44 digits followed by "-cte.xml". The Id is settled by
// GerarXml, so for a new document ask for the name after it.
std::string TCTeXmlWriter::ObterNomeArquivo() const { return OnlyNumbers(FCTe->infCTe.Id) + "-cte.xml"; }

// Two fixed places, as the version attributes need: 4 becomes "4.00".
std::string TCTeXmlWriter::VersaoTexto() const { return FormatFloatFixed(FCTe->infCTe.versao, 2); }

// ---------------------------------------------------------------------------------------------
// Frame

bool TCTeXmlWriter::GerarXml() {
  TCTe& cte = *FCTe;
  // Alerts and tree of an earlier run go first, so the list speaks of this run alone.
  ListaDeAlertas.clear();
  Document().Clear();

  bool ok = false;
  ModeloDF = StrToModeloCTe(ok, std::to_string(cte.ide.modelo));
  VersaoDF = DblToVersaoCTe(ok, cte.infCTe.versao);
  // Writing another version's rules under this version's number would give a document the
  // authority refuses for reasons nobody sees here.
  if (!ok) {
    wAlerta("", "versao", "Versão do leiaute", "Versão de leiaute não suportada [" + VersaoTexto() + "]");
    AbandonarDocumento();
    // The one path that answers false. Limits exceeded and invalid contents still end in true, so
    // a caller has to look at ListaDeAlertas as well.
    return false;
  }
  // The CT-e type overrides the model number here. It must come before kRaizes is indexed and
  // before GerarInfCTe branches on ModeloDF, or a simplified CT-e would get the root and groups of
  // an ordinary one.
  if (cte.ide.tpCTe == TcteTipoCTe::tcCTeSimp || cte.ide.tpCTe == TcteTipoCTe::tcSubstCTeSimpl)
    ModeloDF = TModeloCTe::moCTeSimp;

  const TIde& ide = cte.ide;
  // 47 is "CTe" plus the 44 digits of the key, which makes the substr(3) below yield exactly the
  // key. A signed document keeps its Id, because a new one would no longer match what was signed.
  FAssinado = !cte.signature.SignatureValue.empty() && cte.infCTe.Id.size() == 47;
  // The set holds addresses of nodes of one run; those of an earlier run may no longer exist.
  FZerosLidos.clear();
  if (FAssinado) {
    FChaveCTe = cte.infCTe.Id.substr(3);
  } else {
    // Without a signature the key is rebuilt on every run, so a change to state, issue date,
    // issuer, series, number or emission type changes the Id too.
    FChaveCTe = GerarChaveAcesso(ide.cUF, ide.dhEmi, cte.emit.CNPJ, ide.serie, ide.nCT,
                                 StrToIntDef(TpEmisToStr(ide.tpEmis), 0), ide.cCT, ide.modelo);
    // Id and key have to be in place before GerarInfCTe: it writes the Id as an attribute, and the
    // hash in GerarInfRespTec is computed over FChaveCTe.
    cte.infCTe.Id = "CTe" + FChaveCTe;
    // Taken from the finished key, so that ide and Id agree.
    cte.ide.cDV = ExtrairDigitoChaveAcesso(FChaveCTe);
    // A drawn code stays in the document, so the next run gives the same key.
    cte.ide.cCT = static_cast<int>(ExtrairCodigoChaveAcesso(FChaveCTe));
  }

  // The enum value is the index, so a new model needs its row at the same position. For moGTVe
  // this gives root GTVe, with its own version attribute, and envelope GTVeProc.
  const TRaizCTe& r = kRaizes[static_cast<int>(ModeloDF)];
  TNoXml raiz = CreateElement(r.Raiz, NAMESPACE_CTE);
  if (r.VersaoNaRaiz) raiz->SetAttribute("versao", VersaoTexto());
  TNoXml envelope;
  const TProcCTe& prot = cte.procCTe;
  if (!prot.nProt.empty()) {
    // Only created here. It is filled at the end, when the finished document can go in ahead of
    // protCTe.
    envelope = CreateElement(r.Envelope, NAMESPACE_CTE);
    envelope->SetAttribute("versao", VersaoTexto());
  } else if (DocumentoLido() && (!prot.chCTe.empty() || prot.cStat != 0 || prot.dhRecbto != 0)) {
    // Only a protocol with its number makes a processed document; a read one that has none
    // (its nProt empty or blank) is left out, and told.
    wAlerta("", "protCTe", "Protocolo do CT-e", "Grupo protCTe lido não gerado: o protocolo não tem nProt");
  }

  TNoXml infCte = GerarInfCTe();
  if (!cte.infCTe.TextosLidos.empty()) {
    // Runs once all groups of infCte exist and before it joins the root, so supplement, signature
    // and protocol stay out of its reach. FZerosLidos goes along to tell which zeros were written
    // only because the document was read.
    TRegraTextosLidos regra;
    regra.Assinado = FAssinado;
    regra.RetirarAcentos = Opcoes().RetirarAcentos;
    regra.UF = SiglaDaUF(ide.cUF);
    regra.Tratar = [this](const std::string& texto) { return TratarConteudoXml(texto); };
    RestaurarTextosLidos(*infCte, cte.infCTe.TextosLidos, FZerosLidos, regra);
  }
  // Their use ends with the restoring; later AddNode calls, such as the supplement's, start from
  // an empty set.
  FZerosLidos.clear();
  Anexar(*raiz, std::move(infCte));
  if (!cte.infCTeSupl.qrCodCTe.empty()) Anexar(*raiz, GerarInfCTeSupl());

  if (EscreverAssinatura(cte.signature)) {
    // The signature's reference has to name the Id attribute of infCte: an Id "CTe" plus 44 digits
    // gives "#CTe" plus the same digits.
    cte.signature.URI = "#CTe" + OnlyNumbers(cte.infCTe.Id);
    Anexar(*raiz, GerarSignature(cte.signature));
  }

  if (envelope) {
    envelope->AppendChild(std::move(raiz));
    Anexar(*envelope, GerarProtCTe());
    DefinirRaiz(std::move(envelope));
  } else {
    DefinirRaiz(std::move(raiz));
  }
  return true;
}

TNoXml TCTeXmlWriter::GerarInfCTe() {
  // The order of the calls is the order of the elements, which the layout fixes; moving a call
  // produces a document its schema refuses.
  TNoXml inf = CreateElement("infCte");
  inf->SetAttribute("Id", FCTe->infCTe.Id);
  inf->SetAttribute("versao", VersaoTexto());
  TZUReXmlNode& e = *inf;

  Anexar(e, GerarIde());
  Anexar(e, GerarCompl());
  Anexar(e, GerarEmit());
  // An ordinary CT-e names sender, dispatcher, receiver and recipient, while the OS and simplified
  // ones have the taker instead. A GTV-e has neither service values, taxes nor payment linkage at
  // this level.
  switch (ModeloDF) {
    case TModeloCTe::moCTe:
      Anexar(e, GerarRem());
      Anexar(e, GerarExped());
      Anexar(e, GerarReceb());
      Anexar(e, GerarDest());
      Anexar(e, GerarVPrest());
      Anexar(e, GerarImp());
      Anexar(e, GerarPgtoVinc());
      Anexar(e, GerarInfCTeNorm());
      AnexarComplementoAnulacao(e);
      break;
    case TModeloCTe::moCTeOS:
      Anexar(e, GerarToma());
      Anexar(e, GerarVPrest());
      Anexar(e, GerarImp());
      Anexar(e, GerarPgtoVinc());
      Anexar(e, GerarInfCTeNorm());
      AnexarComplementoAnulacao(e);
      break;
    case TModeloCTe::moGTVe:
      Anexar(e, GerarRem());
      Anexar(e, GerarDest());
      Anexar(e, GerarOrigem());
      Anexar(e, GerarDestino());
      Anexar(e, GerarDetGTV());
      break;
    case TModeloCTe::moCTeSimp:
      Anexar(e, GerarToma());
      Anexar(e, GerarInfCarga(FCTe->infCarga));
      Anexar(e, GerarDet());
      Anexar(e, GerarInfModal());
      Anexar(e, GerarCobr(FCTe->cobr));
      Anexar(e, GerarInfCteSub(FCTe->infCteSub));
      Anexar(e, GerarImp());
      Anexar(e, GerarPgtoVinc());
      Anexar(e, GerarTotal());
      break;
  }
  if (ModeloDF != TModeloCTe::moGTVe) AlertarModaisNaoGerados();
  Anexar(e, GerarAutXML());
  if (APartirDe300()) Anexar(e, GerarInfRespTec());
  return inf;
}

// The complemented CT-e are a list from layout 4.00, which has no annulment CT-e any more.
void TCTeXmlWriter::AnexarComplementoAnulacao(TZUReXmlNode& InfCte) {
  if (Versao400()) {
    Anexar(InfCte, GerarInfCTeComp10());
  } else {
    Anexar(InfCte, GerarInfCTeComp());
    Anexar(InfCte, GerarInfCTeAnu());
  }
}

TNoXml TCTeXmlWriter::GerarInfCTeSupl() {
  // The markers add 12 characters to the checked length, so the address itself may have up to 988.
  // ParseTextoXML is passed as false so that the markers go out as markup and not as escaped text.
  TNoXml supl = CreateElement("infCTeSupl");
  // The QR-code address holds "&": it stands in a CDATA section, whose markers the authority
  // counts in the length.
  Anexar(*supl, AddNode(T::tcStr, "ZX02", "qrCodCTe", 50, 1000, 1,
                        "<![CDATA[" + FCTe->infCTeSupl.qrCodCTe + "]]>", "Texto com o QR-Code impresso no DACTE",
                        false));
  return supl;
}

std::string TCTeXmlWriter::AnexarInfCTeSupl() {
  // Adds the supplement to a tree already generated and returns its XML. For use when GerarXml ran
  // with qrCodCTe still empty, since it writes the group itself otherwise. An empty answer means
  // nothing was added: no address, no document, an unexpected root or an alert about the content.
  TZUReXmlNode* documento = Document().Root();
  if (FCTe->infCTeSupl.qrCodCTe.empty() || !documento) return {};
  // Inside the processed envelope the document is the envelope's first child.
  const std::string raiz = kRaizes[static_cast<int>(ModeloDF)].Raiz;
  if (documento->Name() != raiz) {
    documento = documento->Childrens().Count() > 0 ? documento->Childrens().Items(0) : nullptr;
    if (!documento || documento->Name() != raiz) return {};
  }
  // The growth of the list is how a rejected address is noticed: the supplement is then dropped
  // before it touches the tree.
  const std::size_t alertas = ListaDeAlertas.size();
  TNoXml supl = GerarInfCTeSupl();
  if (ListaDeAlertas.size() != alertas) return {};
  // Taken before the move, which leaves supl empty.
  std::string texto = supl->OuterXml();
  documento->AppendChild(std::move(supl));
  return texto;
}

TNoXml TCTeXmlWriter::GerarProtCTe() {
  // These children are set directly and not through AddNode, so no size is checked and an empty
  // value still gets its element. A zero dhRecbto goes to DataHoraUTC in every layout, because
  // that answers an empty text instead of formatting the zero.
  const TProcCTe& p = FCTe->procCTe;
  TNoXml prot = CreateElement("protCTe");
  prot->SetAttribute("versao", VersaoTexto());
  TZUReXmlNode* inf = prot->AppendChild(CreateElement("infProt"));
  // A protocol received keeps the authority's identifier and message, so that the processed
  // document is written back as it was received.
  if (!p.Id.empty()) inf->SetAttribute("Id", p.Id);
  auto filho = [](TZUReXmlNode* pai, const char* tag, const std::string& valor) {
    pai->AddChild(tag)->SetContent(valor);
  };
  filho(inf, "tpAmb", TpAmbToStr(p.tpAmb));
  filho(inf, "verAplic", p.verAplic);
  filho(inf, "chCTe", p.chCTe);
  // The layout 2.00 knows no offset, in the protocol as in the document.
  filho(inf, "dhRecbto", APartirDe300() || p.dhRecbto == 0 ? DataHoraUTC(p.dhRecbto)
                                                            : FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", p.dhRecbto));
  filho(inf, "nProt", p.nProt);
  filho(inf, "digVal", p.digVal);
  filho(inf, "cStat", std::to_string(p.cStat));
  filho(inf, "xMotivo", p.xMotivo);
  // Either value is enough for the group, and then both are written: a message without a code
  // comes out with cMsg 0.
  if (p.cMsg != 0 || !p.xMsg.empty()) {
    TZUReXmlNode* fisco = prot->AppendChild(CreateElement("infFisco"));
    filho(fisco, "cMsg", std::to_string(p.cMsg));
    filho(fisco, "xMsg", p.xMsg);
  }
  return prot;
}

TNosXml TCTeXmlWriter::GerarAutXML() {
  const TautXMLCollection& lista = FCTe->autXML;
  TNosXml nos;
  for (int i = 0; i < lista.Count(); ++i) {
    TNoXml no = CreateElement("autXML");
    Anexar(*no, AddNodeCNPJCPF("F02", "F03", lista.Items(i)->CNPJCPF, true, true));
    nos.push_back(std::move(no));
  }
  // The limit only warns: with 11 entries all 11 are written and one alert is added.
  AlertaLimite(lista.Count(), 10, "F01", "autXML", "");
  return nos;
}

TNoXml TCTeXmlWriter::GerarInfRespTec() {
  const TinfRespTec& r = FCTe->infRespTec;
  // The CNPJ decides for the whole group; without it contact, e-mail and phone are left out too.
  if (r.CNPJ.empty()) return nullptr;
  TNoXml no = CreateElement("infRespTec");
  TZUReXmlNode& e = *no;
  Anexar(e, AddNodeCNPJ("#82", r.CNPJ, kCodigoPaisBrasil, true));
  Anexar(e, AddNode(T::tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada"));
  Anexar(e, AddNode(T::tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de E-mail"));
  Anexar(e, AddNode(T::tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone"));
  // The security code itself never enters the document, only its hash with this key. The hash
  // is the issuer's: computed when the CT-e is issued, while a CT-e read and written back (or
  // signed already) keeps the hash it carries, so that it says what it said.
  int id = 0;
  std::string hash;
  // All four conditions are needed to compute a new hash; if one fails, the pair the model carries
  // is used. Id and hash come from the same source, as a hash is of no use beside another code's
  // id.
  if (Opcoes().Emissao && !FAssinado && IdCSRT != 0 && !CSRT.empty()) {
    id = IdCSRT;
    hash = CalcularHashCSRT(CSRT, FChaveCTe);
  } else if (r.idCSRT != 0 && !r.hashCSRT.empty()) {
    id = r.idCSRT;
    hash = r.hashCSRT;
  }
  // Still zero when neither source was complete, and then both elements are left out together.
  if (id != 0) {
    Anexar(e, AddNode(T::tcInt, "#086", "idCSRT", 3, 3, 1, id,
                      "Identificador do código de segurança do responsável técnico"));
    Anexar(e, AddNode(T::tcStr, "#087", "hashCSRT", 28, 28, 1, hash,
                      "Hash do token do código de segurança do responsável técnico"));
  }
  return no;
}

// ---------------------------------------------------------------------------------------------
// Shared rules

TNoXml TCTeXmlWriter::GerarCampoIE(const std::string& IE, const std::string& UF) {
  // "ISENTO" is matched in capitals, apart from surrounding blanks, and is written as a required
  // text. Anything else is reduced to its digits, so "123.456-7" gives "1234567". The check of the
  // registration receives the text as typed, and a failure only adds an alert.
  const char* descricao = "Inscrição Estadual";
  TNoXml no;
  if (Trim(IE) == "ISENTO")
    no = AddNode(T::tcStr, "#041", "IE", 0, 14, 1, "ISENTO", descricao);
  else
    no = AddNode(T::tcStr, "#041", "IE", 0, 14, 0, OnlyNumbers(IE), descricao);
  // A party without a registration (a person, a foreign company) has nothing to check.
  if (Opcoes().ValidarInscricoes && !Trim(IE).empty() && !ValidarIE(IE, UF))
    wAlerta("#041", "IE", descricao, MsgConteudoInvalido);
  return no;
}

// The fields every address of the layout shares, from xLgr to UF, with the municipality already
// resolved. The parties' CEP is optional: a zero one is no CEP, not "00000000".
void TCTeXmlWriter::GerarCamposEndereco(TZUReXmlNode& Grupo, const std::string& xLgr, const std::string& nro,
                                        const std::string& xCpl, const std::string& xBairro, int cMun,
                                        const std::string& xMun, int CEP, const std::string& UF,
                                        int OcorrenciaCEP) {
  Anexar(Grupo, AddNode(T::tcStr, "C05", "xLgr", 2, 60, 1, xLgr, "Logradouro"));
  Anexar(Grupo, AddNode(T::tcStr, "C06", "nro", 1, 60, 1, AjustarNumeroLogradouro(Opcoes().AjustarTagNro, nro),
                        "Número do Logradouro"));
  Anexar(Grupo, AddNode(T::tcStr, "C07", "xCpl", 1, 60, 0, xCpl, "Complemento"));
  Anexar(Grupo, AddNode(T::tcStr, "C08", "xBairro", 2, 60, 1, xBairro, "Bairro"));
  Anexar(Grupo, AddNode(T::tcInt, "C09", "cMun", 7, 7, 1, cMun, "Código IBGE do município"));
  // Having seven digits does not make a code valid, hence this check besides the size given to
  // AddNode. The element stays in the document either way.
  if (!ValidarMunicipio(cMun)) wAlerta("C09", "cMun", "Código IBGE do município", MsgConteudoInvalido);
  Anexar(Grupo, AddNode(T::tcStr, "C10", "xMun", 2, 60, 1, xMun, "Nome do município"));
  // CEP goes before UF although their IDs, C12 and C11, suggest the reverse: what counts is the
  // sequence of the elements.
  Anexar(Grupo, AddNode(T::tcInt, "C12", "CEP", 8, 8, OcorrenciaCEP, CEP, "CEP"));
  Anexar(Grupo, AddNode(T::tcStr, "C11", "UF", 2, 2, 1, UF, "Sigla da UF"));
  if (!ValidarUF(UF)) wAlerta("C11", "UF", "Sigla da UF", MsgConteudoInvalido);
}

TNoXml TCTeXmlWriter::GerarGrupoEndereco(const std::string& Grupo, const TEndereco& Endereco) {
  // Copies, because AjustarLocalidade changes its arguments: the adjusted municipality reaches the
  // document while the model keeps what was typed.
  int cMun = Endereco.cMun;
  std::string xMun = Endereco.xMun, uf = Endereco.UF;
  const int pais = PaisDoEndereco(Endereco);
  AjustarLocalidade(cMun, xMun, uf, pais);
  TNoXml no = CreateElement(Grupo);
  GerarCamposEndereco(*no, Endereco.xLgr, Endereco.nro, Endereco.xCpl, Endereco.xBairro, cMun, xMun, Endereco.CEP, uf);
  Anexar(*no, AddNode(T::tcInt, "C13", "cPais", 4, 4, 0, Endereco.cPais, "Código do País"));
  // True when PaisDoEndereco let the state win over the country. For UF "SP" with a foreign cPais
  // the address is written as Brazilian, cPais goes out as given, and the alert shows the two side
  // by side.
  if (pais != Endereco.cPais && Endereco.cPais != 0)
    wAlerta("C13", "cPais", "Código do País",
            "País estrangeiro em endereço de UF brasileira [" + std::to_string(Endereco.cPais) + " / " + Trim(uf) + "]");
  Anexar(*no, AddNode(T::tcStr, "C15", "xPais", 2, 60, 0, Endereco.xPais, "Nome do País"));
  return no;
}

TNoXml TCTeXmlWriter::GerarEnderecoNacional(const std::string& Grupo, const TEnderEmit& Endereco,
                                            const std::string& IdFone) {
  // With the country fixed as Brazil the replacement by the foreign values does not apply; only
  // the optional municipality lookup can change these copies.
  int cMun = Endereco.cMun;
  std::string xMun = Endereco.xMun, uf = Endereco.UF;
  AjustarLocalidade(cMun, xMun, uf, kCodigoPaisBrasil);
  TNoXml no = CreateElement(Grupo);
  GerarCamposEndereco(*no, Endereco.xLgr, Endereco.nro, Endereco.xCpl, Endereco.xBairro, cMun, xMun, Endereco.CEP, uf);
  Anexar(*no, GerarFone(IdFone, Endereco.fone));
  return no;
}

int TCTeXmlWriter::PaisDoEndereco(const TEndereco& Endereco) const {
  // An address that names no country is Brazilian, as a party's is.
  if (Endereco.cPais == 0) return kCodigoPaisBrasil;
  // A valid Brazilian state outweighs a foreign country code, which keeps its municipality from
  // being overwritten with EXTERIOR. With UF empty, "EX" or unknown the country stands as given.
  const std::string uf = Trim(Endereco.UF);
  if (Endereco.cPais != kCodigoPaisBrasil && uf != kUFExterior && !uf.empty() && ValidarUF(uf))
    return kCodigoPaisBrasil;
  return Endereco.cPais;
}

TCTeXmlWriter::TNoXml TCTeXmlWriter::GerarFone(const std::string& ID, const std::string& Fone) {
  // "(11) 5555-0100" becomes "1155550100". In "3333-4444 ramal 12" the extension runs into the
  // number, giving "3333444412", and this is what the alert about letters brings to notice.
  TNoXml no = AddNode(T::tcStr, ID, "fone", 7, 12, 0, OnlyNumbers(Fone), "Telefone");
  for (const char c : Fone)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      // One alert per phone is enough, so the scan ends at the first letter.
      wAlerta(ID, "fone", "Telefone", "Telefone com letras, gerado só com os dígitos [" + Fone + "]");
      break;
    }
  return no;
}

void TCTeXmlWriter::AjustarLocalidade(int& cMun, std::string& xMun, std::string& UF, int cPais) const {
  // Done first and whatever the options say. The values it sets then match neither lookup below,
  // so a foreign address is not searched in the municipality table.
  if (cPais != kCodigoPaisBrasil) {
    cMun = kCodigoMunicipioExterior;
    xMun = kMunicipioExterior;
    UF = kUFExterior;
  }
  const TCTeXmlWriterOptions& o = Opcoes();
  if (!o.NormatizarMunicipios) return;
  // Only the missing half is looked up: the code from name and state, or the name from the code.
  // When both are given they are left as they are, even if they disagree.
  if (cMun == 0 && xMun != kMunicipioExterior) {
    cMun = ObterCodigoMunicipio(xMun, UF, o.PathArquivoMunicipios);
  } else if (xMun.empty() && cMun != kCodigoMunicipioExterior) {
    // An unknown code leaves the typed state as it was rather than blanking it.
    std::string uf;
    // The state comes back in a variable of its own, to be taken over only together with a name
    // that was found.
    std::string nome = ObterNomeMunicipio(cMun, uf, o.PathArquivoMunicipios);
    if (!nome.empty()) {
      xMun = nome;
      UF = uf;
    }
  }
}

// The decimal type of these quantities changes with the layout, so it is decided here once.
TZUReTipoCampo TCTeXmlWriter::TipoCampoQtdRat() const { return Versao400() ? T::tcDe3 : T::tcDe2; }

std::string TCTeXmlWriter::DataHoraUTC(TDateTime DataHora) const {
  // Zero means no date, and an empty text lets the caller treat the field as not filled.
  if (DataHora == 0) return {};
  // The offset is the issuer state's (or the fixed one configured), never the machine's: a
  // server abroad or in another Brazilian zone must not change the document.
  const TTimeZoneConf& conf = TimeZoneConf();
  // Manual mode with no offset configured falls back to the state's. The time itself is not
  // converted: 14:30:00 with offset "-03:00" is written as 14:30:00-03:00, so DataHora must
  // already be in the issuer's local time.
  std::string offset = conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzManual && !conf.TimeZoneStr().empty()
                           ? conf.TimeZoneStr()
                           : TimeZoneDaUF(SiglaDaUF(FCTe->ide.cUF), DataHora);
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", DataHora) + offset;
}

std::string TCTeXmlWriter::NomeParte(const std::string& xNome) const {
  // Outside the emission rules the name passes through unchanged.
  if (!RegrasDeEmissao()) return xNome;
  return Versao400() ? kNomeHomologacao400 : kNomeHomologacao300;
}

// Looks the path up among the texts kept from reading; for a model that has none the answer is
// false for any path.
bool TCTeXmlWriter::GrupoLido(const std::string& Caminho) const { return FCTe->infCTe.TextosLidos.count(Caminho) > 0; }

std::unique_ptr<TZUReXmlNode> TCTeXmlWriter::AddNode(TZUReTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                                     int min, int max, int ocorrencias, const Variant& valor,
                                                     std::string_view Descricao, bool ParseTextoXML,
                                                     std::string_view Atributo) {
  // An optional number of zero would normally be left out, but in a read document it may have been
  // there. It is therefore asked for as required: occurrences 0 becomes 1 for a zero amount, while
  // texts and documents not read pass through unchanged.
  const bool zeroLido = ocorrencias == 0 && DocumentoLido() && EhTipoNumerico(Tipo) &&
                        valor.IsNumeric() && valor.AsDouble() == 0;
  std::unique_ptr<TZUReXmlNode> no = TZUReXmlWriter::AddNode(Tipo, ID, TAG, min, max, zeroLido ? 1 : ocorrencias,
                                                             valor, Descricao, ParseTextoXML, Atributo);
  // Bare addresses, not ownership. Moving the node into its parent does not change its address, so
  // the entry still finds it when the texts are restored.
  if (zeroLido && no) FZerosLidos.insert(no.get());
  return no;
}

// Reports and cuts nothing. The limit itself is allowed: with 10, the eleventh entry raises the
// alert. TextoLimite, when given, replaces the number in the message but not in the comparison.
void TCTeXmlWriter::AlertaLimite(int Quantidade, int Limite, const std::string& ID, const std::string& TAG,
                                 const std::string& Descricao, const char* TextoLimite) {
  if (Quantidade > Limite)
    wAlerta(ID, TAG, Descricao, kMsgLimite + (TextoLimite ? std::string(TextoLimite) : std::to_string(Limite)));
}

}  // namespace tarvo::cte
