/*
 * Fills a TMDFe from the XML of an MDF-e, with one helper for each larger group that takes the
 * group's node and the member to fill. LerXml drives the whole read: it parses the text, resets
 * the model, finds infMDFe, hands the child groups to their helpers, then reads the QR code and
 * the signature, which sit beside infMDFe and not inside it. The small functions at the top turn
 * an element into a text, number, flag or code; an absent element leaves an empty or zero value,
 * while a malformed integer or an unknown code throws. Lists are appended to, so a target must
 * come in empty.
 */
#include "mdfe/model/MDFeXmlReader.h"

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ElementoAssinado.h"
#include "dfe/xml/LeituraElementos.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "mdfe/model/MDFe.h"

namespace tarvo::mdfe {

namespace {

using N = const TZUReXmlNode*;

using elementos::CNPJCPF;
using elementos::Data;
using elementos::DataHora;
using elementos::Filho;
using elementos::Filhos;

// Texts are kept as they stand: what the signature covers is written back byte for byte.
std::string Texto(N no, const char* nome) {
  // An absent element and one without text both give an empty string, so the model does not tell
  // them apart. Nothing is trimmed here; Inteiro, Indicador and Codigo trim for themselves because
  // they interpret the text.
  N f = Filho(no, nome);
  return f ? f->Content() : std::string();
}
// Reads an unsigned integer. Absent, empty or blank text gives 0, so a zero in the model may be
// either a written "0" or nothing at all. Any character other than a digit throws with the
// element's name: " 58 " gives 58, while "-5", "1.0" and "12a" are refused.
long long Inteiro(N no, const char* nome) {
  const std::string t = Trim(Texto(no, nome));
  if (t.empty()) return 0;
  if (t.find_first_not_of("0123456789") != std::string::npos)
    throw EConvertError("Valor inválido para " + std::string(nome) + " (número inteiro): " + t);
  // At most 18 digits reach stoll. The largest long long has 19 digits, so any number of 18 fits
  // and the conversion cannot throw out_of_range.
  return std::stoll(t.substr(0, 18));
}
// A decimal element with the places its layout gives it (2 for amounts, 3 for weights and the
// apportioned quantity, 4 for the quantities of cargo), as the writer writes it: a text with more
// would be read as one number and written as another, rounded.
Currency Decimal(N no, const char* nome, int casas) {
  // When the text yields no value the result is a zero Currency, which the model treats as a field
  // not written.
  return LerMoedaLeiaute(Texto(no, nome), nome, casas).value_or(Currency());
}
// Just "1" means true, blanks around it allowed; "0", an empty text or an absent element gives
// false. The writer mirrors this: it puts out "1" for a true flag and no element for a false one.
bool Indicador(N no, const char* nome) { return Trim(Texto(no, nome)) == "1"; }

// The UTC offset a date-time was written with ("-03:00"), or empty.
std::string FusoDe(const std::string& texto) {
  // The offset is the last six characters, accepted when they begin with a sign and have a colon
  // in fourth place. "2024-05-10T08:30:00-03:00" gives "-03:00". The colon test matters for a bare
  // date: "2024-05-10" ends in "-05-10", which begins with a sign but is no offset, so the result
  // is empty. A time ending in "Z" also gives empty.
  const std::string t = Trim(texto);
  if (t.size() < 6) return {};
  const std::string f = t.substr(t.size() - 6);
  return (f[0] == '-' || f[0] == '+') && f[3] == ':' ? f : std::string();
}

// Converts a coded element through the StrTo function passed in, which reports success through ok.
// A text that is not empty and not recognised throws with the element's name; for an absent or
// empty one the failure is ignored and the converter's own result for an empty text is what the
// model gets.
template <class E, class F>
E Codigo(N no, const char* nome, F conversor) {
  bool ok = false;
  const std::string t = Trim(Texto(no, nome));
  E v = conversor(ok, t);
  if (!ok && !t.empty()) throw EZUReException("Código inválido para " + std::string(nome) + ": " + t);
  return v;
}

// Reads one kind of seal list. The group's name changes with the place (lacRodo, lacUnidTransp,
// lacUnidCarga, lacres) but the child is nLacre in each, so the caller passes just the group. Each
// group element adds one entry, even when its nLacre is empty.
void LerLacres(N no, const char* grupo, TColecaoCopiavel<TLacre>& lista) {
  for (N l : Filhos(no, grupo)) lista.New()->nLacre = Texto(l, "nLacre");
}

// Serves both the traction vehicle and the trailers. A trailer has neither condutor nor tpRod, so
// those members simply stay empty for it. A null node leaves v as it came.
void LerVeiculo(N no, TVeiculo& v) {
  if (!no) return;
  v.cInt = Texto(no, "cInt");
  v.placa = Texto(no, "placa");
  v.RENAVAM = Texto(no, "RENAVAM");
  v.tara = static_cast<int>(Inteiro(no, "tara"));
  v.capKG = static_cast<int>(Inteiro(no, "capKG"));
  v.capM3 = static_cast<int>(Inteiro(no, "capM3"));
  if (N p = Filho(no, "prop")) {
    v.prop.CNPJCPF = CNPJCPF(p);
    v.prop.RNTRC = Texto(p, "RNTRC");
    v.prop.xNome = Texto(p, "xNome");
    v.prop.IE = Texto(p, "IE");
    v.prop.UF = Texto(p, "UF");
    v.prop.tpProp = Texto(p, "tpProp");
  }
  for (N c : Filhos(no, "condutor")) {
    TCondutor* cond = v.condutor.New();
    cond->xNome = Texto(c, "xNome");
    cond->CPF = Texto(c, "CPF");
  }
  v.tpRod = Texto(no, "tpRod");
  v.tpCar = Texto(no, "tpCar");
  v.UF = Texto(no, "UF");
}

// Reads the road group. The subgroups are looked up one by one, so an absent infANTT, valePed or
// infContrato leaves its members at their defaults instead of failing.
void LerRodo(N no, TRodo& r) {
  if (!no) return;
  if (N a = Filho(no, "infANTT")) {
    TinfANTT& antt = r.infANTT;
    antt.RNTRC = Texto(a, "RNTRC");
    for (N c : Filhos(a, "infCIOT")) {
      TinfCIOT* ciot = antt.infCIOT.New();
      ciot->CIOT = Texto(c, "CIOT");
      ciot->CNPJCPF = CNPJCPF(c);
    }
    if (N v = Filho(a, "valePed")) {
      for (N d : Filhos(v, "disp")) {
        TdispValePed* disp = antt.valePed.disp.New();
        disp->CNPJForn = Texto(d, "CNPJForn");
        // The payer comes as CPFPg or CNPJPg and both land in one member. The tag is not
        // remembered: the writer chooses it again from the length, 11 characters making a CPFPg.
        disp->CNPJCPFPg = Filho(d, "CPFPg") ? Texto(d, "CPFPg") : Texto(d, "CNPJPg");
        disp->nCompra = Texto(d, "nCompra");
        disp->vValePed = Decimal(d, "vValePed", 2);
        disp->tpValePed = Texto(d, "tpValePed");
      }
      antt.valePed.categCombVeic = Texto(v, "categCombVeic");
    }
    for (N c : Filhos(a, "infContratante")) {
      TinfContratante* cont = antt.infContratante.New();
      cont->xNome = Texto(c, "xNome");
      cont->CNPJCPF = CNPJCPF(c);
      cont->idEstrangeiro = Texto(c, "idEstrangeiro");
      if (N k = Filho(c, "infContrato")) {
        cont->NroContrato = Texto(k, "NroContrato");
        cont->vContratoGlobal = Decimal(k, "vContratoGlobal", 2);
      }
    }
    for (N p : Filhos(a, "infPag")) TMDFeXmlReader::LerInfPag(p, *antt.infPag.New());
  }
  LerVeiculo(Filho(no, "veicTracao"), r.veicTracao);
  for (N v : Filhos(no, "veicReboque")) LerVeiculo(v, *r.veicReboque.New());
  r.codAgPorto = Texto(no, "codAgPorto");
  LerLacres(no, "lacRodo", r.lacRodo);
}

// Like the other modal readers, returns at once on a null node. That is the normal case for the
// modals the document does not use, whose groups then keep their defaults.
void LerAereo(N no, TAereo& a) {
  if (!no) return;
  a.nac = Texto(no, "nac");
  a.matr = Texto(no, "matr");
  a.nVoo = Texto(no, "nVoo");
  a.cAerEmb = Texto(no, "cAerEmb");
  a.cAerDes = Texto(no, "cAerDes");
  a.dVoo = Data(no, "dVoo");
}

void LerAquav(N no, TAquav& a) {
  if (!no) return;
  a.irin = Texto(no, "irin");
  a.tpEmb = Texto(no, "tpEmb");
  a.cEmbar = Texto(no, "cEmbar");
  a.xEmbar = Texto(no, "xEmbar");
  a.nViag = Inteiro(no, "nViag");
  a.cPrtEmb = Texto(no, "cPrtEmb");
  a.cPrtDest = Texto(no, "cPrtDest");
  a.prtTrans = Texto(no, "prtTrans");
  a.tpNav = Texto(no, "tpNav");
  // Loading and unloading terminals share TTerminal although their tags differ. The list an entry
  // sits in is what tells the two apart, and the writer picks the tags from it.
  for (N t : Filhos(no, "infTermCarreg")) {
    TTerminal* term = a.infTermCarreg.New();
    term->cTerm = Texto(t, "cTermCarreg");
    term->xTerm = Texto(t, "xTermCarreg");
  }
  for (N t : Filhos(no, "infTermDescarreg")) {
    TTerminal* term = a.infTermDescarreg.New();
    term->cTerm = Texto(t, "cTermDescarreg");
    term->xTerm = Texto(t, "xTermDescarreg");
  }
  for (N c : Filhos(no, "infEmbComb")) {
    TinfEmbComb* comb = a.infEmbComb.New();
    comb->cEmbComb = Texto(c, "cEmbComb");
    comb->xBalsa = Texto(c, "xBalsa");
  }
  for (N u : Filhos(no, "infUnidCargaVazia")) {
    TUnidadeVazia* v = a.infUnidCargaVazia.New();
    v->id = Texto(u, "idUnidCargaVazia");
    v->tp = Texto(u, "tpUnidCargaVazia");
  }
  for (N u : Filhos(no, "infUnidTranspVazia")) {
    TUnidadeVazia* v = a.infUnidTranspVazia.New();
    v->id = Texto(u, "idUnidTranspVazia");
    v->tp = Texto(u, "tpUnidTranspVazia");
  }
  a.MMSI = Texto(no, "MMSI");
}

void LerFerrov(N no, TFerrov& f) {
  if (!no) return;
  if (N t = Filho(no, "trem")) {
    f.trem.xPref = Texto(t, "xPref");
    f.trem.dhTrem = DataHora(t, "dhTrem");
    f.trem.xOri = Texto(t, "xOri");
    f.trem.xDest = Texto(t, "xDest");
    f.trem.qVag = static_cast<int>(Inteiro(t, "qVag"));
  }
  for (N v : Filhos(no, "vag")) {
    TVagao* vag = f.vag.New();
    // Weights take three places here and are written with tcDe3, so the two sides must change
    // together. "12.500" is read, while "12.5001" raises EConvertError.
    vag->pesoBC = Decimal(v, "pesoBC", 3);
    vag->pesoR = Decimal(v, "pesoR", 3);
    vag->tpVag = Texto(v, "tpVag");
    vag->serie = Texto(v, "serie");
    vag->nVag = static_cast<int>(Inteiro(v, "nVag"));
    vag->nSeq = static_cast<int>(Inteiro(v, "nSeq"));
    vag->TU = Decimal(v, "TU", 3);
  }
}

// One reader for the three kinds of document carried; tagChave names the element with the access
// key (chCTe, chNFe or chMDFe). Elements that belong to just one kind are looked up for all of
// them and stay empty where absent, so the kind is known afterwards by the list that holds the
// document.
void LerDocumento(N no, const char* tagChave, TDocumentoTransportado& d) {
  d.chave = Texto(no, tagChave);
  d.SegCodBarra = Texto(no, "SegCodBarra");
  d.indReentrega = Indicador(no, "indReentrega");
  for (N u : Filhos(no, "infUnidTransp")) {
    TinfUnidTransp* ut = d.infUnidTransp.New();
    ut->tpUnidTransp = Texto(u, "tpUnidTransp");
    ut->idUnidTransp = Texto(u, "idUnidTransp");
    LerLacres(u, "lacUnidTransp", ut->lacUnidTransp);
    for (N c : Filhos(u, "infUnidCarga")) {
      TinfUnidCarga* uc = ut->infUnidCarga.New();
      uc->tpUnidCarga = Texto(c, "tpUnidCarga");
      uc->idUnidCarga = Texto(c, "idUnidCarga");
      LerLacres(c, "lacUnidCarga", uc->lacUnidCarga);
      uc->qtdRat = Decimal(c, "qtdRat", 3);
    }
    ut->qtdRat = Decimal(u, "qtdRat", 3);
  }
  for (N p : Filhos(no, "peri")) {
    TPeri* peri = d.peri.New();
    peri->nONU = Texto(p, "nONU");
    peri->xNomeAE = Texto(p, "xNomeAE");
    peri->xClaRisco = Texto(p, "xClaRisco");
    peri->grEmb = Texto(p, "grEmb");
    peri->qTotProd = Texto(p, "qTotProd");
    peri->qVolTipo = Texto(p, "qVolTipo");
  }
  // Without this group both quantities stay zero, which is also how the writer knows to leave the
  // group out.
  if (N e = Filho(no, "infEntregaParcial")) {
    d.qtdTotal = Decimal(e, "qtdTotal", 4);
    d.qtdParcial = Decimal(e, "qtdParcial", 4);
  }
  d.indPrestacaoParcial = Indicador(no, "indPrestacaoParcial");
  for (N n : Filhos(no, "infNFePrestParcial")) d.infNFePrestParcial.New()->chNFe = Texto(n, "chNFe");
}

// Takes the whole model and not just its TIde, because the offset found in dhEmi is kept in
// infMDFe.Fuso.
void LerIde(N no, TMDFe& d) {
  TIde& i = d.ide;
  i.cUF = static_cast<int>(Inteiro(no, "cUF"));
  i.tpAmb = Codigo<TZUReTipoAmbiente>(no, "tpAmb", [](bool& ok, std::string_view s) { return StrToTpAmb(ok, s); });
  i.tpEmit = Codigo<TTipoEmitente>(no, "tpEmit", StrToTipoEmitente);
  i.tpTransp = Codigo<TTipoTransportador>(no, "tpTransp", StrToTipoTransportador);
  i.mod = static_cast<int>(Inteiro(no, "mod"));
  i.serie = static_cast<int>(Inteiro(no, "serie"));
  i.nMDF = static_cast<int>(Inteiro(no, "nMDF"));
  i.cMDF = static_cast<int>(Inteiro(no, "cMDF"));
  i.cDV = static_cast<int>(Inteiro(no, "cDV"));
  i.modal = Codigo<TModalMDFe>(no, "modal", StrToModalMDFe);
  i.dhEmi = DataHora(no, "dhEmi");
  // dhEmi is read a second time as text, since a TDateTime has no room for the offset. The
  // writer's DataHora adds this offset to the date-times it formats, so a document read with
  // "-03:00" is written with "-03:00" whatever the state or the configuration says.
  d.infMDFe.Fuso = FusoDe(Texto(no, "dhEmi"));
  i.tpEmis = Codigo<TTipoEmissaoMDFe>(no, "tpEmis", StrToTipoEmissaoMDFe);
  i.procEmi = Codigo<TProcessoEmissaoMDFe>(no, "procEmi", StrToProcessoEmissaoMDFe);
  i.verProc = Texto(no, "verProc");
  i.UFIni = Texto(no, "UFIni");
  i.UFFim = Texto(no, "UFFim");
  for (N m : Filhos(no, "infMunCarrega")) {
    TinfMunCarrega* c = i.infMunCarrega.New();
    c->cMunCarrega = static_cast<int>(Inteiro(m, "cMunCarrega"));
    c->xMunCarrega = Texto(m, "xMunCarrega");
  }
  for (N p : Filhos(no, "infPercurso")) i.infPercurso.New()->UFPer = Texto(p, "UFPer");
  i.dhIniViagem = DataHora(no, "dhIniViagem");
  i.indCanalVerde = Indicador(no, "indCanalVerde");
  i.indCarregaPosterior = Indicador(no, "indCarregaPosterior");
}

void LerEmit(N no, TEmit& e) {
  if (!no) return;
  e.CNPJCPF = CNPJCPF(no);
  e.IE = Texto(no, "IE");
  e.xNome = Texto(no, "xNome");
  e.xFant = Texto(no, "xFant");
  if (N a = Filho(no, "enderEmit")) {
    TEnderEmit& x = e.enderEmit;
    x.xLgr = Texto(a, "xLgr");
    x.nro = Texto(a, "nro");
    x.xCpl = Texto(a, "xCpl");
    x.xBairro = Texto(a, "xBairro");
    x.cMun = static_cast<int>(Inteiro(a, "cMun"));
    x.xMun = Texto(a, "xMun");
    x.CEP = Texto(a, "CEP");
    x.UF = Texto(a, "UF");
    x.fone = Texto(a, "fone");
    x.email = Texto(a, "email");
  }
}

// Receives infMDFe itself, as seg is a repeated child of it with no group around the list.
void LerSeg(N no, TMDFe& d) {
  for (N s : Filhos(no, "seg")) {
    TSeg* seg = d.seg.New();
    if (N r = Filho(s, "infResp")) {
      seg->respSeg = Codigo<TResponsavelSeguro>(r, "respSeg", StrToResponsavelSeguro);
      seg->CNPJCPF = CNPJCPF(r);
    }
    if (N i = Filho(s, "infSeg")) {
      seg->xSeg = Texto(i, "xSeg");
      seg->CNPJ = Texto(i, "CNPJ");
    }
    seg->nApol = Texto(s, "nApol");
    // nAver is a repeated element that holds its text directly, so the content comes from the node
    // in the loop and not from a child looked up by name.
    for (N a : Filhos(s, "nAver")) seg->nAver.New()->nAver = a->Content();
  }
}

void LerLocal(N no, TLocalLotacao& l) {
  if (!no) return;
  l.CEP = Texto(no, "CEP");
  l.latitude = Texto(no, "latitude");
  l.longitude = Texto(no, "longitude");
}

// Copies the signature's values without checking them. A SignatureValue that is not empty has an
// effect later: together with an Id of full length it makes the writer treat the document as
// signed and keep its key and texts.
void LerSignature(N no, TSignature& s) {
  if (!no) return;
  if (N ref = Filho(Filho(no, "SignedInfo"), "Reference")) {
    const TZUReXmlAttribute* uri = ref->Attributes().Items("URI");
    s.URI = uri ? uri->Content() : std::string();
    s.DigestValue = Texto(ref, "DigestValue");
  }
  s.SignatureValue = Texto(no, "SignatureValue");
  if (N x509 = Filho(Filho(no, "KeyInfo"), "X509Data")) s.X509Certificate = Texto(x509, "X509Certificate");
}

}  // namespace

void LerProtMDFe(N no, TProtMDFe& p) {
  // Accepts either the wrapping protMDFe or the infProt itself, so callers can pass whichever node
  // they hold. With neither, p is left untouched.
  N inf = no && no->LocalName() == "infProt" ? no : Filho(no, "infProt");
  if (!inf) return;
  bool ok = false;
  p.tpAmb = StrToTpAmb(ok, Trim(Texto(inf, "tpAmb")));
  p.verAplic = Texto(inf, "verAplic");
  p.chMDFe = Texto(inf, "chMDFe");
  p.dhRecbto = DataHora(inf, "dhRecbto");
  p.Fuso = FusoDe(Texto(inf, "dhRecbto"));
  p.nProt = Texto(inf, "nProt");
  p.digVal = Texto(inf, "digVal");
  p.cStat = static_cast<int>(Inteiro(inf, "cStat"));
  p.xMotivo = Texto(inf, "xMotivo");
}

// Fills one payment group. Comp and infPrazo are appended to and nothing is cleared first, so the
// caller must pass a fresh TinfPag, as LerRodo does with New().
void TMDFeXmlReader::LerInfPag(N no, TinfPag& p) {
  p.xNome = Texto(no, "xNome");
  p.CNPJCPF = CNPJCPF(no);
  p.idEstrangeiro = Texto(no, "idEstrangeiro");
  for (N c : Filhos(no, "Comp")) {
    TCompPag* comp = p.Comp.New();
    comp->tpComp = Texto(c, "tpComp");
    comp->vComp = Decimal(c, "vComp", 2);
    comp->xComp = Texto(c, "xComp");
  }
  p.vContrato = Decimal(no, "vContrato", 2);
  p.indAltoDesemp = Indicador(no, "indAltoDesemp");
  p.indPag = static_cast<int>(Inteiro(no, "indPag"));
  p.vAdiant = Decimal(no, "vAdiant", 2);
  p.indAntecipaAdiant = Indicador(no, "indAntecipaAdiant");
  for (N pr : Filhos(no, "infPrazo")) {
    TinfPrazo* prazo = p.infPrazo.New();
    prazo->nParcela = static_cast<int>(Inteiro(pr, "nParcela"));
    prazo->dVenc = Data(pr, "dVenc");
    prazo->vParcela = Decimal(pr, "vParcela", 2);
  }
  p.tpAntecip = Texto(no, "tpAntecip");
  if (N b = Filho(no, "infBanc")) {
    p.infBanc.codBanco = Texto(b, "codBanco");
    p.infBanc.codAgencia = Texto(b, "codAgencia");
    p.infBanc.CNPJIPEF = Texto(b, "CNPJIPEF");
    p.infBanc.PIX = Texto(b, "PIX");
  }
}

TMDFeXmlReader::TMDFeXmlReader(TMDFe* AOwner) : FMDFe(AOwner) {}
TMDFeXmlReader::~TMDFeXmlReader() = default;

bool TMDFeXmlReader::LerXml() {
  if (!FMDFe) throw EZUReException("Destino não informado, informe a classe [TMDFe] de destino.");
  if (FArquivo.empty()) throw EZUReException("Arquivo Xml do MDFe não carregado.");
  FDocument->Clear();
  // Parsing comes before the reset of the model on purpose: if the text does not parse, the
  // exception leaves the caller's document as it was. A failure from there on leaves the model
  // partly filled.
  FDocument->LoadFromXml(FArquivo);
  *FMDFe = TMDFe();
  TMDFe& d = *FMDFe;

  N raiz = FDocument->Root();
  // A bare MDFe is its own root, while in an mdfeProc the document is a child with the protocol
  // beside it. From here on documento is the MDFe element in both cases.
  N documento = raiz;
  if (raiz->LocalName() == "mdfeProc") {
    documento = ElementoAssinado(raiz, "MDFe");
    LerProtMDFe(Filho(raiz, "protMDFe"), d.procMDFe);
  }
  // The presence of infMDFe is tested first, so that a file without one ends in the message below.
  N inf = Filho(documento, "infMDFe") ? ElementoAssinado(documento, "infMDFe") : nullptr;
  if (!inf) throw EZUReException("Arquivo Xml incorreto.");
  const TZUReXmlAttribute* id = inf->Attributes().Items("Id");
  if (!id) throw EZUReException("Não encontrei o atributo: Id.");
  d.infMDFe.Id = id->Content();
  // An absent attribute leaves the model's 3.00, while one that is not a number gives 0.
  if (const TZUReXmlAttribute* v = inf->Attributes().Items("versao")) d.infMDFe.versao = StrToFloatDef(v->Content(), 0);

  LerIde(Filho(inf, "ide"), d);
  LerEmit(Filho(inf, "emit"), d.emit);
  // All four modal groups are tried whatever ide.modal says; those absent come as null and are
  // skipped. This relies on Filho accepting a null parent, since infModal itself may be missing.
  N modal = Filho(inf, "infModal");
  LerRodo(Filho(modal, "rodo"), d.rodo);
  LerAereo(Filho(modal, "aereo"), d.aereo);
  LerAquav(Filho(modal, "aquav"), d.aquav);
  LerFerrov(Filho(modal, "ferrov"), d.ferrov);
  for (N m : Filhos(Filho(inf, "infDoc"), "infMunDescarga")) {
    TinfMunDescarga* mun = d.infDoc.infMunDescarga.New();
    mun->cMunDescarga = static_cast<int>(Inteiro(m, "cMunDescarga"));
    mun->xMunDescarga = Texto(m, "xMunDescarga");
    for (N c : Filhos(m, "infCTe")) LerDocumento(c, "chCTe", *mun->infCTe.New());
    for (N n : Filhos(m, "infNFe")) LerDocumento(n, "chNFe", *mun->infNFe.New());
    for (N t : Filhos(m, "infMDFeTransp")) LerDocumento(t, "chMDFe", *mun->infMDFeTransp.New());
  }
  LerSeg(inf, d);
  if (N p = Filho(inf, "prodPred")) {
    d.prodPred.tpCarga = Texto(p, "tpCarga");
    d.prodPred.xProd = Texto(p, "xProd");
    d.prodPred.cEAN = Texto(p, "cEAN");
    d.prodPred.NCM = Texto(p, "NCM");
    N lot = Filho(p, "infLotacao");
    LerLocal(Filho(lot, "infLocalCarrega"), d.prodPred.infLocalCarrega);
    LerLocal(Filho(lot, "infLocalDescarrega"), d.prodPred.infLocalDescarrega);
  }
  if (N t = Filho(inf, "tot")) {
    d.tot.qCTe = static_cast<int>(Inteiro(t, "qCTe"));
    d.tot.qNFe = static_cast<int>(Inteiro(t, "qNFe"));
    d.tot.qMDFe = static_cast<int>(Inteiro(t, "qMDFe"));
    d.tot.vCarga = Decimal(t, "vCarga", 2);
    d.tot.cUnid = Codigo<TUnidadeCarga>(t, "cUnid", StrToUnidadeCarga);
    d.tot.qCarga = Decimal(t, "qCarga", 4);
  }
  LerLacres(inf, "lacres", d.lacres);
  for (N a : Filhos(inf, "autXML")) d.autXML.New()->CNPJCPF = CNPJCPF(a);
  if (N a = Filho(inf, "infAdic")) {
    d.infAdic.infAdFisco = Texto(a, "infAdFisco");
    d.infAdic.infCpl = Texto(a, "infCpl");
  }
  if (N r = Filho(inf, "infRespTec")) {
    d.infRespTec.CNPJ = Texto(r, "CNPJ");
    d.infRespTec.xContato = Texto(r, "xContato");
    d.infRespTec.email = Texto(r, "email");
    d.infRespTec.fone = Texto(r, "fone");
    d.infRespTec.idCSRT = static_cast<int>(Inteiro(r, "idCSRT"));
    d.infRespTec.hashCSRT = Texto(r, "hashCSRT");
  }
  d.xSolicNFF = Texto(Filho(inf, "infSolicNFF"), "xSolic");
  if (N p = Filho(inf, "infPAA")) {
    d.infPAA.CNPJPAA = Texto(p, "CNPJPAA");
    N s = Filho(p, "PAASignature");
    d.infPAA.SignatureValue = Texto(s, "SignatureValue");
    d.infPAA.Modulus = Texto(Filho(s, "RSAKeyValue"), "Modulus");
    d.infPAA.Exponent = Texto(Filho(s, "RSAKeyValue"), "Exponent");
  }
  d.qrCodMDFe = Texto(Filho(documento, "infMDFeSupl"), "qrCodMDFe");
  LerSignature(Filho(documento, "Signature"), d.signature);
  // False is never returned: each failure leaves this method as an exception.
  return true;
}

}  // namespace tarvo::mdfe
