#include "cte/model/CTeR.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cte/model/CTeXmlReader.h"
#include "cte/model/CTeXmlWriterTestSupport.h"
#include "dfe/base/Exceptions.h"
#include "dfe/xml/XmlTestSupport.h"

namespace tarvo::cte::teste {
namespace {

using tarvo::teste::Elemento;
using tarvo::teste::FixtureCTe;
using tarvo::teste::ReadFile;
using tarvo::teste::SharedPath;
using tarvo::teste::Trocar;

TCTe LerComTCTeR(const std::string& xml, std::vector<std::string>* alertas = nullptr) {
  TCTe c;
  TCTeR leitor(&c);
  leitor.Leitor.Arquivo = xml;
  leitor.LerXml();
  if (alertas) *alertas = leitor.ListaDeAlertas;
  return c;
}

// The groups in which two models differ, by name.
std::vector<std::string> Diferencas(const TCTe& a, const TCTe& b) {
  std::vector<std::string> d;
  auto g = [&](const char* nome, const auto& x, const auto& y) {
    if (!(x == y)) d.push_back(nome);
  };
  g("infCTe", a.infCTe, b.infCTe);
  g("ide", a.ide, b.ide);
  g("compl", a.Compl, b.Compl);
  g("emit", a.emit, b.emit);
  g("toma", a.toma, b.toma);
  g("rem", a.rem, b.rem);
  g("exped", a.exped, b.exped);
  g("receb", a.receb, b.receb);
  g("dest", a.dest, b.dest);
  g("vPrest", a.vPrest, b.vPrest);
  g("imp", a.imp, b.imp);
  g("infCTeNorm", a.infCTeNorm, b.infCTeNorm);
  g("infCteComp", a.infCteComp, b.infCteComp);
  g("infCteComp10", a.infCteComp10, b.infCteComp10);
  g("infCteAnu", a.infCteAnu, b.infCteAnu);
  g("autXML", a.autXML, b.autXML);
  g("infRespTec", a.infRespTec, b.infRespTec);
  g("infCTeSupl", a.infCTeSupl, b.infCTeSupl);
  g("origem", a.origem, b.origem);
  g("destino", a.destino, b.destino);
  g("detGTV", a.detGTV, b.detGTV);
  g("infCarga", a.infCarga, b.infCarga);
  g("det", a.det, b.det);
  g("infModal", a.infModal, b.infModal);
  g("cobr", a.cobr, b.cobr);
  g("infCteSub", a.infCteSub, b.infCteSub);
  g("total", a.total, b.total);
  const TProcCTe &p = a.procCTe, &q = b.procCTe;
  if (p.tpAmb != q.tpAmb || p.verAplic != q.verAplic || p.chCTe != q.chCTe || p.dhRecbto != q.dhRecbto ||
      p.nProt != q.nProt || p.digVal != q.digVal || p.cStat != q.cStat || p.xMotivo != q.xMotivo ||
      p.cMsg != q.cMsg || p.xMsg != q.xMsg)
    d.push_back("procCTe");
  const TSignature &s = a.signature, &t = b.signature;
  if (s.URI != t.URI || s.DigestValue != t.DigestValue || s.SignatureValue != t.SignatureValue ||
      s.X509Certificate != t.X509Certificate)
    d.push_back("signature");
  return d;
}

std::string Juntar(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += (r.empty() ? "" : ", ") + s;
  return r;
}

struct TAmostra {
  std::string Nome;
  std::string Xml;
};

// The samples of the DOM reader, the authorised documents of other programs, and what the
// writer makes of its documents in every model and layout.
std::vector<TAmostra> Amostras() {
  std::vector<TAmostra> a;
  for (const char* f : {"cte_v400.xml", "cteos_v400.xml", "gtve_v400.xml", "ctesimp_v400.xml"})
    a.push_back({f, FixtureCTe(f)});
  const std::string cte = FixtureCTe("cte_v400.xml");
  for (const char* f : {"modal_aereo.xml", "modal_aquav.xml", "modal_ferrov.xml", "modal_duto.xml",
                        "modal_multimodal.xml"})
    a.push_back({f, Trocar(cte, Elemento(cte, "rodo"), FixtureCTe(f))});
  for (const char* f : {"fixtures/outside/cte200-procCTe.xml", "fixtures/outside/cteos300-procCTe.xml",
                        "fixtures/nfe/cte.xml"})
    a.push_back({f, ReadFile(SharedPath(f))});
  const struct {
    const char* Nome;
    TModeloCTe Modelo;
  } modelos[] = {{"CTe", TModeloCTe::moCTe}, {"CTeOS", TModeloCTe::moCTeOS}, {"GTVe", TModeloCTe::moGTVe},
                 {"CTeSimp", TModeloCTe::moCTeSimp}};
  for (const auto& m : modelos)
    for (double versao : {2.0, 3.0, 4.0}) {
      TCTe c = Documento(m.Modelo, versao);
      TEscrito e = Escrever(c);
      if (e.Resultado) a.push_back({std::string("escrito ") + m.Nome + " " + std::to_string(versao), e.Xml});
    }
  // The samples as the writer writes them back, in every layout.
  for (const char* f : {"cte_v400.xml", "cteos_v400.xml", "gtve_v400.xml", "ctesimp_v400.xml"})
    for (double versao : {2.0, 3.0, 4.0}) {
      TCTe c = tarvo::teste::LerCTe(FixtureCTe(f));
      c.infCTe.versao = versao;
      TEscrito e = Escrever(c);
      if (e.Resultado) a.push_back({std::string("reescrito ") + f + " " + std::to_string(versao), e.Xml});
    }
  return a;
}

// Where the two readers part, and why; each row takes the DOM reader's value into the tag
// reader's model.
struct TDiferenca {
  const char* Nome;
  const char* Motivo;
  std::function<void(const TCTe& dom, TCTe& tag)> Igualar;
};

const TDiferenca kDiferencas[] = {
    {"ide.gCompraGov", "the tag reader does not read the government purchase of ide",
     [](const TCTe& d, TCTe& t) { t.ide.gCompraGov = d.ide.gCompraGov; }},
    {"imp.IBSCBS, imp.vTotDFe", "the tag reader does not read the tax-reform group nor the document's total",
     [](const TCTe& d, TCTe& t) {
       t.imp.IBSCBS = d.imp.IBSCBS;
       t.imp.vTotDFe = d.imp.vTotDFe;
     }},
    {"Compl.Entrega kinds", "the DOM reader marks a missing delivery schedule as not informed in a CT-e only",
     [](const TCTe& d, TCTe& t) {
       t.Compl.Entrega.TipoData = d.Compl.Entrega.TipoData;
       t.Compl.Entrega.TipoHora = d.Compl.Entrega.TipoHora;
     }},
    {"origem.fone, destino.fone", "the tag reader reads the GTV-e places without their telephone",
     [](const TCTe& d, TCTe& t) {
       t.origem.fone = d.origem.fone;
       t.destino.fone = d.destino.fone;
     }},
    {"toma in layout 2.00", "the tag reader takes the taker group from layout 3.00 on",
     [](const TCTe& d, TCTe& t) {
       if (d.infCTe.versao == 2) t.toma = d.toma;
     }},
    {"toma.Toma, toma.ISUF", "the DOM reader reads neither the simplified CT-e's taker code nor its ISUF",
     [](const TCTe& d, TCTe& t) {
       t.toma.Toma = d.toma.Toma;
       t.toma.ISUF = d.toma.ISUF;
     }},
    {"duto of layout 4.00", "the tag reader does not read classDuto, tpContratacao, the points and the contract",
     [](const TCTe& d, TCTe& t) {
       TDuto& u = t.infCTeNorm.duto;
       const TDuto& v = d.infCTeNorm.duto;
       u.classDuto = v.classDuto;
       u.tpContratacao = v.tpContratacao;
       u.codPontoEntrada = v.codPontoEntrada;
       u.codPontoSaida = v.codPontoSaida;
       u.nContrato = v.nContrato;
     }},
    {"rodo.veic.cInt", "the DOM reader keeps only the digits of a vehicle's internal code (\"C 001\" gives \"1\")",
     [](const TCTe& d, TCTe& t) {
       for (int i = 0; i < t.infCTeNorm.rodo.veic.Count() && i < d.infCTeNorm.rodo.veic.Count(); ++i)
         t.infCTeNorm.rodo.veic[i]->cInt = d.infCTeNorm.rodo.veic[i]->cInt;
     }},
};

// The tag reader's model with the rows of the table applied, all but the one skipped.
TCTe Igualado(const TCTe& dom, TCTe tag, const TDiferenca* saltar = nullptr) {
  for (const TDiferenca& d : kDiferencas)
    if (&d != saltar) d.Igualar(dom, tag);
  return tag;
}

TEST(CTeRTest, BothReadersGiveTheSameModel) {
  struct TLido {
    std::string Nome;
    TCTe Dom, Tag;
  };
  std::vector<TLido> lidos;
  for (const TAmostra& amostra : Amostras()) {
    SCOPED_TRACE(amostra.Nome);
    TLido l{amostra.Nome, tarvo::teste::LerCTe(amostra.Xml), LerComTCTeR(amostra.Xml)};
    EXPECT_EQ(Juntar(Diferencas(l.Dom, Igualado(l.Dom, l.Tag))), "");
    lidos.push_back(std::move(l));
  }
  ASSERT_GE(lidos.size(), 36u);
  // Every row of the table is a difference some sample shows.
  for (const TDiferenca& d : kDiferencas) {
    SCOPED_TRACE(d.Nome);
    bool mostrada = false;
    for (const TLido& l : lidos) mostrada = mostrada || !Diferencas(l.Dom, Igualado(l.Dom, l.Tag, &d)).empty();
    EXPECT_TRUE(mostrada) << d.Motivo;
  }
}

}  // namespace
}  // namespace tarvo::cte::teste
