/*
 * Builds complete sample manifests in memory and turns them into text that outside tools can
 * judge. Each sample function takes the common part from Cabecalho and then fills in its own
 * modal's group, changing the shared part where that modal needs it. The text comes from Escrever,
 * or from EscreverAssinado when a signature is wanted, and goes on to xmlsec1 or xmllint through
 * temporary files. The verdicts rest on the exit status of those programs, so both must be
 * installed where the tests run.
 */
#pragma once

// Shared by the MDF-e tests: a manifest of each modal, as a company of the test certificate
// issues it in homologation, and the outside verifiers over the official package.

#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/model/MDFeXmlWriter.h"
#include "support/Comando.h"
#include "support/TestFiles.h"

namespace tarvo::mdfe::teste {

// The company of the test certificate (fixtures/certs/cnpj-06157250000116.pfx), issuing in SP.
inline constexpr const char* kCNPJEmitente = "06157250000116";
// Relative to the shared test folder; XmllintValida appends a schema's file name to it, so moving
// to another package means changing only this path.
inline constexpr const char* kPacote = "schemas/mdfe/PL_MDFe_300b_NT012025_1.05";
// A CT-e and an NF-e the manifests carry (valid keys of the issuer).
inline const std::string kChaveCTe = "35250906157250000116570010000001231000001230";
inline const std::string kChaveNFe = "35240311222333000181550010000012341123456781";

// Expects a freshly constructed manifest. The lists are filled with New(), which adds entries, so
// a second call on the same object would leave two unloading cities with a CT-e each while qCTe
// still said 1.
inline void Cabecalho(TMDFe& m, TModalMDFe modal) {
  TIde& i = m.ide;
  i.cUF = 35;
  i.tpAmb = TZUReTipoAmbiente::taHomologacao;
  i.tpEmit = TTipoEmitente::teTransportadora;
  i.serie = 1;
  // These numbers end up in the access key: series 1, number 321 and code 12345678 become 001,
  // 000000321 and 12345678, and the issue date of December 2026 becomes 2612. The key test checks
  // those positions, so a change here must be repeated there.
  i.nMDF = 321;
  i.cMDF = 12345678;
  i.modal = modal;
  i.dhEmi = EncodeDateTime(2026, 12, 1, 10, 15, 0);
  i.verProc = "Tarvo 1.0";
  i.UFIni = "SP";
  i.UFFim = "RJ";
  auto* c = i.infMunCarrega.New();
  c->cMunCarrega = 3550308;
  c->xMunCarrega = "SÃO PAULO";
  m.emit.CNPJCPF = kCNPJEmitente;
  m.emit.IE = "111222333444";
  m.emit.xNome = "TRANSPORTES TESTE LTDA";
  m.emit.xFant = "TESTE";
  TEnderEmit& e = m.emit.enderEmit;
  e.xLgr = "RUA DAS FLORES";
  e.nro = "100";
  e.xBairro = "CENTRO";
  e.cMun = 3550308;
  e.xMun = "SAO PAULO";
  e.CEP = "01310100";
  e.UF = "SP";
  e.fone = "1133334444";
  auto* d = m.infDoc.infMunDescarga.New();
  d->cMunDescarga = 3304557;
  d->xMunDescarga = "RIO DE JANEIRO";
  d->infCTe.New()->chave = kChaveCTe;
  // Must equal the number of CT-e entries added above. A count that differs from the documents
  // raises an alert, and the round trip of each modal expects none.
  m.tot.qCTe = 1;
  m.tot.vCarga = Currency::FromString("15000.50");
  m.tot.cUnid = TUnidadeCarga::ucKG;
  // Uses all four decimal places of this element. A fifth, as in 1250.12345, is refused when the
  // text is read.
  m.tot.qCarga = Currency::FromString("1250.1234");
  auto* s = m.seg.New();
  s->respSeg = TResponsavelSeguro::rsEmitente;
  s->xSeg = "SEGURADORA TESTE";
  s->CNPJ = "34028316000103";
  s->nApol = "APOLICE1";
  s->nAver.New()->nAver = "AVERBACAO0001";
  m.prodPred.tpCarga = "05";
  m.prodPred.xProd = "CARGA GERAL";
  m.infAdic.infCpl = "Entrega no período da manhã";
}

// A road manifest with vehicles, drivers, CIOT, a toll voucher, the contracting party, the
// payment of the operation in instalments and a trailer.
inline TMDFe Rodoviario() {
  // Built anew on each call and returned by value, so a test may change its copy freely. The table
  // of modals stores this function's address, which is why the sample functions take no
  // parameters.
  TMDFe m;
  Cabecalho(m, TModalMDFe::moRodoviario);
  m.ide.infPercurso.New()->UFPer = "MG";
  TRodo& r = m.rodo;
  r.infANTT.RNTRC = "12345678";
  auto* ciot = r.infANTT.infCIOT.New();
  ciot->CIOT = "123456789012";
  ciot->CNPJCPF = kCNPJEmitente;
  auto* disp = r.infANTT.valePed.disp.New();
  disp->CNPJForn = "34028316000103";
  disp->nCompra = "998877";
  disp->vValePed = Currency::FromString("85.30");
  disp->tpValePed = "01";
  r.infANTT.valePed.categCombVeic = "02";
  auto* cont = r.infANTT.infContratante.New();
  cont->xNome = "CONTRATANTE SA";
  cont->CNPJCPF = "34028316000103";
  auto* pag = r.infANTT.infPag.New();
  pag->xNome = "CONTRATANTE SA";
  pag->CNPJCPF = "34028316000103";
  auto* comp = pag->Comp.New();
  comp->tpComp = "04";
  // The one component, the contract value and the one instalment all carry 2000, so the sums
  // agree; change the three together.
  comp->vComp = Currency::FromString("2000");
  pag->vContrato = Currency::FromString("2000");
  pag->indPag = 1;
  auto* prazo = pag->infPrazo.New();
  prazo->nParcela = 1;
  prazo->dVenc = EncodeDate(2026, 12, 20);
  prazo->vParcela = Currency::FromString("2000");
  pag->infBanc.PIX = "pix@transportes.com.br";
  TVeiculo& v = r.veicTracao;
  v.cInt = "V01";
  v.placa = "ABC1D23";
  v.RENAVAM = "123456789";
  v.tara = 8000;
  v.capKG = 25000;
  // The traction vehicle needs at least one driver: with this list emptied the writer gives an
  // alert about condutores.
  auto* cond = v.condutor.New();
  cond->xNome = "JOSÉ DA SILVA";
  cond->CPF = "11144477735";
  v.tpRod = "03";
  v.tpCar = "02";
  v.UF = "SP";
  auto* reb = r.veicReboque.New();
  reb->placa = "XYZ9A87";
  reb->tara = 5000;
  reb->capKG = 30000;
  reb->prop.CNPJCPF = "11144477735";
  reb->prop.RNTRC = "87654321";
  reb->prop.xNome = "PROPRIETARIO AUTONOMO";
  reb->prop.IE = "ISENTO";
  reb->prop.UF = "SP";
  reb->prop.tpProp = "0";
  reb->tpCar = "02";
  reb->UF = "SP";
  r.lacRodo.New()->nLacre = "LACRE01";
  m.prodPred.NCM = "84713012";
  // The loading place is given by its CEP and the unloading place by coordinates, so this sample
  // holds both forms.
  m.prodPred.infLocalCarrega.CEP = "01310100";
  m.prodPred.infLocalDescarrega.latitude = "-22.906800";
  m.prodPred.infLocalDescarrega.longitude = "-43.172900";
  return m;
}

// Adds only the aereo group to the common part. The time zone test uses it too, expecting the
// 10:15 of Cabecalho to be written with offset -03:00.
inline TMDFe Aereo() {
  TMDFe m;
  Cabecalho(m, TModalMDFe::moAereo);
  m.aereo.nac = "PR";
  m.aereo.matr = "ABCD";
  m.aereo.nVoo = "AB1234";
  m.aereo.cAerEmb = "GRU";
  m.aereo.cAerDes = "GIG";
  m.aereo.dVoo = EncodeDate(2026, 12, 1);
  return m;
}

inline TMDFe Aquaviario() {
  TMDFe m;
  Cabecalho(m, TModalMDFe::moAquaviario);
  TAquav& a = m.aquav;
  a.irin = "PP1234";
  a.tpEmb = "01";
  a.cEmbar = "EMB01";
  a.xEmbar = "NAVIO TESTE";
  a.nViag = 4567;
  a.cPrtEmb = "BRSSZ";
  a.cPrtDest = "BRRIO";
  a.tpNav = "1";
  auto* t = a.infTermCarreg.New();
  t->cTerm = "T1";
  t->xTerm = "TERMINAL SANTOS";
  auto* comb = a.infEmbComb.New();
  comb->cEmbComb = "BAL01";
  comb->xBalsa = "BALSA UM";
  auto* vazia = a.infUnidCargaVazia.New();
  vazia->id = "CONT1234567";
  vazia->tp = "1";
  a.MMSI = "123456789";
  // Reaches into the city and CT-e that Cabecalho created, so Cabecalho has to run first. The
  // decimal test follows the same path of first entries down to qtdRat.
  auto& doc = *m.infDoc.infMunDescarga.Items(0)->infCTe.Items(0);
  auto* ut = doc.infUnidTransp.New();
  ut->tpUnidTransp = "3";
  ut->idUnidTransp = "NAVIO01";
  auto* uc = ut->infUnidCarga.New();
  uc->tpUnidCarga = "1";
  uc->idUnidCarga = "CONT7654321";
  uc->lacUnidCarga.New()->nLacre = "L99";
  uc->qtdRat = Currency::FromString("1.5");
  return m;
}

inline TMDFe Ferroviario() {
  TMDFe m;
  Cabecalho(m, TModalMDFe::moFerroviario);
  m.ide.tpEmit = TTipoEmitente::teCargaPropria;
  auto* mun = m.infDoc.infMunDescarga.Items(0);
  // The common CT-e gives way to an NF-e with dangerous goods. The two totals below change with
  // it, to 0 and 1, or the counts would no longer match the documents.
  mun->infCTe.Clear();
  auto* nfe = mun->infNFe.New();
  nfe->chave = kChaveNFe;
  auto* p = nfe->peri.New();
  p->nONU = "1203";
  p->xNomeAE = "GASOLINA";
  p->qTotProd = "1000 L";
  m.tot.qCTe = 0;
  m.tot.qNFe = 1;
  m.seg.Clear();
  TFerrov& f = m.ferrov;
  f.trem.xPref = "PRF01";
  f.trem.dhTrem = EncodeDateTime(2026, 12, 1, 12, 0, 0);
  f.trem.xOri = "SPO";
  f.trem.xDest = "RIO";
  // One wagon, matching the single vag entry added below.
  f.trem.qVag = 1;
  auto* vag = f.vag.New();
  vag->pesoBC = Currency::FromString("80.5");
  vag->pesoR = Currency::FromString("75.25");
  vag->tpVag = "HFE";
  vag->serie = "ABC";
  vag->nVag = 1234567;
  vag->nSeq = 1;
  vag->TU = Currency::FromString("60.125");
  return m;
}

// The writer's text of the manifest.
inline std::string Escrever(TMDFe& m, std::vector<std::string>* alertas = nullptr) {
  // The manifest is not const because writing updates it: the key test reads the key and cDV from
  // the model after this call. The alerts replace whatever the caller's vector held, and a null
  // pointer means they are not wanted.
  TMDFeXmlWriter w(m);
  // Keeps accented text such as SÃO PAULO as it stands, so that the manifest read back can equal
  // the one written.
  w.Opcoes().RetirarAcentos = false;
  w.GerarXml();
  if (alertas) *alertas = w.ListaDeAlertas;
  return w.Document().Xml();
}

inline const std::string& CertificadoDeTeste() {
  // Built once and reused. The --id-attr option tells xmlsec1 that Id on infMDFe is an identifier,
  // without which the signature's reference would not resolve. The closing space matters, as
  // callers append the next argument directly.
  static const std::string c = "--pkcs12 '" + tarvo::teste::SharedPath("fixtures/certs/cnpj-06157250000116.pfx") +
                               "' --pwd minhasenha --id-attr:Id infMDFe ";
  return c;
}

// The manifest written with the signature template, signed by xmlsec1 with the test
// certificate; empty when xmlsec1 refuses it.
inline std::string EscreverAssinado(TMDFe& m) {
  TMDFeXmlWriter w(m);
  w.Opcoes().RetirarAcentos = false;
  // xmlsec1 does not create a signature element; it fills in the digest, value and certificate of
  // one already present, so the template must always be written.
  w.Opcoes().GerarTagAssinatura = TZUReTagAssinatura::taSempre;
  w.GerarXml();
  tarvo::teste::TTempFolder pasta;
  const std::string modelo = pasta.Write("modelo.xml", w.Document().Xml());
  const std::string assinada = pasta.Path("assinada.xml");
  if (tarvo::teste::ExecutarComando("xmlsec1 --sign " + CertificadoDeTeste() + "--output '" + assinada + "' '" +
                                    modelo + "'") != 0)
    return {};
  // Both files live in pasta, so the result is read into a string while that folder is still in
  // scope.
  return tarvo::teste::ReadFile(assinada);
}

// xmlsec1's verdict on the signature of the text.
inline bool XmlsecVerifica(const std::string& xml) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  // Exit status 0 means the digest and the signature value match; --insecure leaves the
  // certificate's chain out of the verdict.
  return tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure " + CertificadoDeTeste() + "'" + arquivo + "'") == 0;
}

// xmllint's verdict on the text against a schema of the package (its messages in saida).
inline bool XmllintValida(const std::string& xml, const std::string& esquema, std::string* saida = nullptr) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  const std::string xsd = tarvo::teste::SharedPath(std::string(kPacote) + "/" + esquema);
  // With --nonet the schemas that this one includes must be found on disk, and --noout keeps the
  // document itself out of saida, leaving only the messages.
  return tarvo::teste::ExecutarComando("xmllint --noout --nonet --schema '" + xsd + "' '" + arquivo + "'", saida) == 0;
}

// The modal's element out of infModal, with the MDF-e namespace, as its own schema takes it.
inline std::string ModalIsolado(const std::string& xml, const std::string& elemento) {
  // Matches only an opening tag without attributes. If either tag is absent the result is empty,
  // which the caller has to check.
  const std::size_t ini = xml.find("<" + elemento + ">");
  const std::size_t fim = xml.find("</" + elemento + ">");
  if (ini == std::string::npos || fim == std::string::npos) return {};
  // The 3 counts the characters around the name in the closing tag: for rodo, the length is 4 + 3
  // = 7, so the cut ends just after it.
  std::string s = xml.substr(ini, fim + elemento.size() + 3 - ini);
  // Inside the manifest the element inherits its namespace from the root; cut out, it would have
  // none and the schema would not recognise it. For rodo the text goes in at position 5, right
  // after the name.
  s.insert(elemento.size() + 1, " xmlns=\"http://www.portalfiscal.inf.br/mdfe\"");
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + s;
}

}  // namespace tarvo::mdfe::teste
