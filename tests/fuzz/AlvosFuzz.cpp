/*
 * Drives the XML readers and the service-answer handlers with arbitrary bytes, and aborts where a
 * promise is broken that a sanitizer could not see. Alvos() hands the drivers a table of targets,
 * each a function of one input. Plain readers run inside Tentar, which accepts a std::exception as
 * an answer; the NFS-e answer steps and the CT-e round trip report through Falhar instead. The
 * NFS-e components and the note collection are built once and kept between inputs, so their note
 * lists are cleared after use to keep one input from affecting the next.
 */
#include "fuzz/AlvosFuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlReader.h"
#include "cte/model/CTeXmlWriter.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/messages/ConsCad.h"
#include "dfe/messages/ConsReciDFe.h"
#include "dfe/messages/ConsStatServ.h"
#include "dfe/messages/RetEnvDFe.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlReader.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RetEnvEventoNFe.h"
#include "nfe/services/RetEnvNFe.h"
#include "nfe/services/RetInutNFe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf1/ProvedoresAbrasf1.h"
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv1.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/nacional/ZUReNFSeProviderPadraoNacional.h"

namespace tarvo::teste::fuzz {

namespace {

// Only std::exception is absorbed; anything else thrown goes on to the caller. The callable runs
// before Tentar returns, so its lambdas may capture locals by reference.
template <class F>
void Tentar(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
    // A refusal is an answer.
  }
}

// Adding up the sizes makes the walk call the accessors of the nodes, attributes and namespaces it
// reaches; the total itself has no meaning. The node must not be null.
std::size_t Percorrer(const TZUReXmlNode* no, int profundidade = 0) {
  std::size_t n = no->Name().size() + no->LocalName().size() + no->Content().size();
  for (const TZUReXmlAttribute* a : no->Attributes()) n += a->Name().size() + a->Content().size();
  for (const TZUReXmlNamespace* ns : no->Namespaces()) n += ns->Prefixo().size() + ns->Content().size();
  // Caps the recursion so that deeply nested input cannot exhaust the stack here. Nodes at depth
  // 300 are still counted, their children are not.
  if (profundidade < 300)
    for (const TZUReXmlNode* f : no->Childrens()) n += Percorrer(f, profundidade + 1);
  return n;
}

// Aborts instead of throwing, so no surrounding catch can take the failure for a refusal. The test
// loop handles SIGABRT by saving the input under way.
[[noreturn]] void Falhar(const std::string& texto) {
  std::fprintf(stderr, "%s\n", texto.c_str());
  std::abort();
}

// --- The NFS-e families -----------------------------------------------------------------------

// A family's provider with its answer steps open to the target. Each step is what the
// operation runs on the text it received; whatever it meets, it must end in the response's
// errors, never in an exception.
template <class P>
class TProvedorFuzz final : public P {
public:
  using P::P;

  void Responder(const std::string& texto) {
    // The steps are named through this class because the address of a protected member may only be
    // taken that way from a derived class.
    Passo("Emitir", texto, &TProvedorFuzz::TratarRetornoEmitir);
    Passo("ConsultarSituacao", texto, &TProvedorFuzz::TratarRetornoConsultarSituacao);
    Passo("ConsultarLoteRps", texto, &TProvedorFuzz::TratarRetornoConsultarLoteRps);
    Passo("ConsultarNFSeporRps", texto, &TProvedorFuzz::TratarRetornoConsultarNFSeporRps);
    Passo("ConsultarNFSe", texto, &TProvedorFuzz::TratarRetornoConsultarNFSe);
    Passo("CancelarNFSe", texto, &TProvedorFuzz::TratarRetornoCancelarNFSe);
    Passo("SubstituirNFSe", texto, &TProvedorFuzz::TratarRetornoSubstituirNFSe);
    Passo("EnviarEvento", texto, &TProvedorFuzz::TratarRetornoEnviarEvento);
    Passo("ConsultarEvento", texto, &TProvedorFuzz::TratarRetornoConsultarEvento);
    Passo("ConsultarDFe", texto, &TProvedorFuzz::TratarRetornoConsultarDFe);
  }

private:
  // R comes from the handler's parameter, so each operation gets its own response type. B is
  // separate because a pointer to an inherited member has the type of the class that declares it,
  // which may be a base of P.
  template <class R, class B>
  void Passo(const char* operacao, const std::string& texto, void (B::*tratar)(R&)) {
    R resposta;
    // Both members get the text, so the step meets it whichever of the two it reads.
    resposta.EnvelopeRetorno = texto;
    resposta.ArquivoRetorno = texto;
    try {
      (this->*tratar)(resposta);
    } catch (const std::exception& e) {
      Falhar(std::string("TratarRetorno") + operacao + " let an exception out: " + e.what());
    }
    // Notes a step added to the component would otherwise still be there for the next step and the
    // next input, and a failure could then depend on what ran before.
    this->Owner()->NotasFiscais().Clear();
  }
};

// A component whose provider is the family's, with nothing saved: made once for the whole
// run, since the readers the provider makes for each note hold nothing of the notes before.
class TComponenteFuzz final : public nfse::TZUReNFSeX {
public:
  using TCriador = std::unique_ptr<nfse::TZUReNFSeXProvider> (*)(nfse::TZUReNFSeX*);
  // A plain function pointer, so only lambdas without captures fit. It is null until TFamiliaFuzz
  // sets it, and CriarProvider calls it without a check.
  TCriador Criador = nullptr;

protected:
  std::unique_ptr<nfse::TZUReNFSeXProvider> CriarProvider() override { return Criador(this); }
};

template <class P>
class TFamiliaFuzz {
public:
  explicit TFamiliaFuzz(TComponenteFuzz::TCriador criador) : FComponente(TZUReDFe::Criar<TComponenteFuzz>()) {
    // The creator has to be in place before SetProvider, which needs CriarProvider to supply the
    // provider. Saving is switched off first as well, so that a long run does not fill the disk.
    FComponente->Criador = criador;
    FComponente->Configuracoes().Arquivos().SetSalvar(false);
    FComponente->Configuracoes().Geral().SetSalvar(false);
    FComponente->SetProvider();
  }

  // The method is const although it works on the component: the constness of the unique_ptr does
  // not extend to what it points to. The note and the other outputs are locals and are dropped
  // after the read.
  void Ler(std::string_view dados) const {
    Tentar([&] {
      nfse::TNFSe nota;
      nfse::TtpXML tipo = nfse::TtpXML::txmlRPS;
      std::string tratado;
      Provedor().LerXML(std::string(dados), nota, tipo, tratado);
    });
  }
  // There is no Tentar here, because for an answer step an exception is a failure, which Passo
  // reports with the name of the operation.
  void Responder(std::string_view dados) const { Provedor().Responder(std::string(dados)); }

private:
  // The cast is unchecked. It relies on the creator given to the constructor building a
  // TProvedorFuzz of this same P; any other type would be undefined behaviour.
  TProvedorFuzz<P>& Provedor() const { return static_cast<TProvedorFuzz<P>&>(*FComponente->Provider()); }

  std::unique_ptr<TComponenteFuzz> FComponente;
};

// Passed to CriarProvedorDaLinha as the factory, so that the provider made for a table row is the
// wrapped one the cast in Provedor() expects.
template <class P>
std::unique_ptr<nfse::TZUReNFSeXProvider> ProvedorDaLinha(nfse::TZUReNFSeX* c, const nfse::TProvedorNFSeInfo& linha) {
  return std::make_unique<TProvedorFuzz<P>>(c, linha);
}

const TFamiliaFuzz<nfse::TZUReNFSeProviderABRASFv1>& Abrasf1() {
  // Built on the first call and kept until exit, so only the first input pays for it. The first
  // row of the table stands for the whole family, and front() needs that table not to be empty.
  static const TFamiliaFuzz<nfse::TZUReNFSeProviderABRASFv1> familia([](nfse::TZUReNFSeX* c) {
    return nfse::CriarProvedorDaLinha(c, nfse::ProvedoresAbrasf1().front(),
                                      &ProvedorDaLinha<nfse::TZUReNFSeProviderABRASFv1>);
  });
  return familia;
}

const TFamiliaFuzz<nfse::TZUReNFSeProviderAbrasf2Linha>& Abrasf2() {
  static const TFamiliaFuzz<nfse::TZUReNFSeProviderAbrasf2Linha> familia([](nfse::TZUReNFSeX* c) {
    return nfse::CriarProvedorDaLinha(c, nfse::ProvedoresAbrasf2().front(),
                                      &ProvedorDaLinha<nfse::TZUReNFSeProviderAbrasf2Linha>);
  });
  return familia;
}

const TFamiliaFuzz<nfse::TZUReNFSeProviderPadraoNacional>& Nacional() {
  static const TFamiliaFuzz<nfse::TZUReNFSeProviderPadraoNacional> familia(
      [](nfse::TZUReNFSeX* c) -> std::unique_ptr<nfse::TZUReNFSeXProvider> {
        // The return type is spelled out because the lambda must convert to TCriador, which
        // demands exactly a unique_ptr to the base provider.
        return nfse::TZUReNFSeXProvider::Criar<TProvedorFuzz<nfse::TZUReNFSeProviderPadraoNacional>>(c);
      });
  return familia;
}

// --- The CT-e round trip ----------------------------------------------------------------------

[[noreturn]] void Divergencia(const char* campo, const std::string& lido, const std::string& relido) {
  Falhar(std::string("IdaEVoltaCTe: ") + campo + " read \"" + lido + "\", written and read again \"" + relido + "\"");
}

// The TextoDe overloads must stay above Conferir: for std::string and double, argument-dependent
// lookup does not search this namespace, so the template sees only those declared before it.
std::string TextoDe(const std::string& s) { return s; }
// Shows the stored integer, so no rounding can hide a difference: 1.50 appears as 15000
// ten-thousandths.
std::string TextoDe(Currency v) { return std::to_string(v.Raw()) + " ten-thousandths"; }
std::string TextoDe(double v) {
  char texto[64];
  // Seventeen significant digits tell any two different doubles apart; with fewer, two unequal
  // instants could print as the same text.
  std::snprintf(texto, sizeof texto, "%.17g", v);
  return texto;
}

template <class T>
void Conferir(const char* campo, const T& lido, const T& relido) {
  // The comparison is exact, with no tolerance, even for instants held as double. A NaN equals
  // nothing, itself included, so it would be reported.
  if (!(lido == relido)) Divergencia(campo, TextoDe(lido), TextoDe(relido));
}

// The fields no writing may change: the key, the amounts of the service, the instants and
// the protocol. A protocol without its number makes no processed document: the writer leaves
// it out, and must say so.
void ConferirCTe(const cte::TCTe& a, const cte::TCTe& b, const std::vector<std::string>& alertas) {
  Conferir("infCte/Id", a.infCTe.Id, b.infCTe.Id);
  Conferir("ide/dhEmi", a.ide.dhEmi, b.ide.dhEmi);
  Conferir("vPrest/vTPrest", a.vPrest.vTPrest, b.vPrest.vTPrest);
  Conferir("vPrest/vRec", a.vPrest.vRec, b.vPrest.vRec);
  Conferir("imp/vTotTrib", a.imp.vTotTrib, b.imp.vTotTrib);
  const cte::TProcCTe& p = a.procCTe;
  if (!p.nProt.empty()) {
    Conferir("protCTe/chCTe", p.chCTe, b.procCTe.chCTe);
    Conferir("protCTe/nProt", p.nProt, b.procCTe.nProt);
    Conferir("protCTe/dhRecbto", p.dhRecbto, b.procCTe.dhRecbto);
  } else if (!p.chCTe.empty() || p.cStat != 0 || p.dhRecbto != 0) {
    // Reached when the protocol holds something but no number, for example a cStat of 100 alone.
    // One alert naming protCTe is enough; a wholly empty protocol needs none.
    const bool dito = std::any_of(alertas.begin(), alertas.end(),
                                  [](const std::string& a) { return a.find("protCTe") != std::string::npos; });
    if (!dito) Divergencia("protCTe", "a protocol without nProt", "left out without an alert");
  }
}

// Exceptions pass through, because IdaEVoltaCTe judges them differently: the first read may refuse
// its text, the second may not.
bool LerCTe(const std::string& xml, cte::TCTe& c) {
  cte::TCTeXmlReader leitor(&c);
  leitor.SetArquivo(xml);
  return leitor.LerXml();
}

}  // namespace

void Dom(std::string_view dados) {
  Tentar([&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(std::string(dados));
    // The volatile target keeps the compiler from dropping the walk as unused work.
    volatile std::size_t n = Percorrer(doc.Root());
    (void)n;
    const std::string xml = doc.Xml();
    TZUReXmlDocument outro;
    outro.LoadFromXml(xml);
  });
}

void Leitor(std::string_view dados) {
  using T = TZUReTipoCampo;
  TLeitor l;
  l.Arquivo = std::string(dados);
  for (const char* grupo : {"retConsStatServ", "retEnviNFe", "infProt", "infEvento", "retInutNFe"}) {
    // Guarded group by group, so an exception in one does not keep the others from being tried.
    Tentar([&] {
      // rExtrai comes first because it selects the group the field reads below work on. The return
      // leaves only the lambda, and the loop goes on to the next group.
      if (l.rExtrai(1, grupo).empty()) return;
      l.rCampo(T::tcInt, "cStat");
      l.rCampo(T::tcInt64, "nProt");
      l.rCampo(T::tcStr, "xMotivo");
      l.rCampo(T::tcDatHor, "dhRecbto");
      l.rCampo(T::tcDe2, "vNF");
      l.rAtributo("versao");
    });
  }
}

void LeitorNFe(std::string_view dados) {
  Tentar([&] {
    nfe::TNFe nfe;
    nfe::TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(std::string(dados));
    leitor.LerXml();
  });
}

void LeitorCTe(std::string_view dados) {
  Tentar([&] {
    cte::TCTe c;
    cte::TCTeXmlReader leitor(&c);
    leitor.SetArquivo(std::string(dados));
    leitor.LerXml();
  });
}

void ColecaoNotas(std::string_view dados) {
  static const std::unique_ptr<nfe::TRAVuZEv> componente = TZUReDFe::Criar<nfe::TRAVuZEv>();
  Tentar([&] {
    componente->NotasFiscais().Clear();
    componente->NotasFiscais().LoadFromString(std::string(dados));
  });
  // Outside Tentar, so it also runs when the load threw halfway and left some notes behind.
  componente->NotasFiscais().Clear();
}

void Respostas(std::string_view dados) {
  const std::string texto(dados);
  // These never raise: an answer they cannot judge reads as false.
  TRetConsStatServ status("NFe");
  status.XmlRetorno = texto;
  status.LerXml();
  TretEnvDFe envio;
  envio.XmlRetorno = texto;
  envio.LerXml();
  TRetConsReciDFe recibo("NFe");
  recibo.XmlRetorno = texto;
  recibo.LerXML();
  TRetConsCad cadastro;
  cadastro.XmlRetorno = texto;
  cadastro.LerXML();
  nfe::TRetEventoNFe evento;
  evento.XmlRetorno = texto;
  evento.LerXml();
  nfe::TRetInutNFe inutilizacao;
  inutilizacao.XmlRetorno = texto;
  inutilizacao.LerXml();
  nfe::TretEnvNFe lote;
  lote.Leitor().Arquivo = texto;
  lote.LerXml();
}

void NFSeAbrasf1(std::string_view dados) { Abrasf1().Ler(dados); }
void NFSeAbrasf2(std::string_view dados) { Abrasf2().Ler(dados); }
void NFSeNacional(std::string_view dados) { Nacional().Ler(dados); }

void RespostasNFSe(std::string_view dados) {
  // One input runs thirty steps, ten in each of three families, and the first that lets an
  // exception out ends the run.
  Abrasf1().Responder(dados);
  Abrasf2().Responder(dados);
  Nacional().Responder(dados);
}

void IdaEVoltaCTe(std::string_view dados) {
  cte::TCTe lido;
  std::string escrito;
  std::vector<std::string> alertas;
  try {
    if (!LerCTe(std::string(dados), lido)) return;
    cte::TCTeXmlWriter escritor(lido);
    if (!escritor.GerarXml()) return;
    // The text and the alerts are copied out because the writer is destroyed at the end of this
    // block, before the second read.
    escrito = escritor.Document().Xml();
    alertas = escritor.ListaDeAlertas;
  } catch (const std::exception&) {
    return;  // a refusal of the text or of the document is an answer
  }
  // What the writer wrote from a document it took must read again.
  cte::TCTe relido;
  try {
    // Divergencia aborts and does not throw, so the catch below sees only what the reader raised.
    if (!LerCTe(escrito, relido)) Divergencia("the document", "read", "not read again");
  } catch (const std::exception& e) {
    Divergencia("the document", "read", std::string("refused when read again: ") + e.what());
  }
  ConferirCTe(lido, relido, alertas);
}

// The names also become test names and part of the saved input's file name, so they must be unique
// and hold only letters, digits or underscores. IdaEVoltaCTe asks for seeds with <infCte, since
// other documents would mostly end at its first read and compare nothing.
const std::vector<TAlvoFuzz>& Alvos() {
  static const std::vector<TAlvoFuzz> alvos = {
      {"Dom", Dom},           {"Leitor", Leitor},
      {"LeitorNFe", LeitorNFe}, {"LeitorCTe", LeitorCTe},
      {"ColecaoNotas", ColecaoNotas}, {"Respostas", Respostas},
      {"NFSeAbrasf1", NFSeAbrasf1}, {"NFSeAbrasf2", NFSeAbrasf2},
      {"NFSeNacional", NFSeNacional}, {"RespostasNFSe", RespostasNFSe},
      {"IdaEVoltaCTe", IdaEVoltaCTe, "<infCte"},
  };
  return alvos;
}

}  // namespace tarvo::teste::fuzz
