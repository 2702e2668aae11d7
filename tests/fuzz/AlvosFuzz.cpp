#include "fuzz/AlvosFuzz.h"

#include <exception>
#include <memory>
#include <string>

#include "cte/model/CTe.h"
#include "cte/model/CTeXmlReader.h"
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

namespace tarvo::teste::fuzz {

namespace {

template <class F>
void Tentar(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
    // A refusal is an answer.
  }
}

std::size_t Percorrer(const TZUReXmlNode* no, int profundidade = 0) {
  std::size_t n = no->Name().size() + no->LocalName().size() + no->Content().size();
  for (const TZUReXmlAttribute* a : no->Attributes()) n += a->Name().size() + a->Content().size();
  for (const TZUReXmlNamespace* ns : no->Namespaces()) n += ns->Prefixo().size() + ns->Content().size();
  if (profundidade < 300)
    for (const TZUReXmlNode* f : no->Childrens()) n += Percorrer(f, profundidade + 1);
  return n;
}

}  // namespace

void Dom(std::string_view dados) {
  Tentar([&] {
    TZUReXmlDocument doc;
    doc.LoadFromXml(std::string(dados));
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
    Tentar([&] {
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

const std::vector<TAlvoFuzz>& Alvos() {
  static const std::vector<TAlvoFuzz> alvos = {
      {"Dom", Dom},           {"Leitor", Leitor},
      {"LeitorNFe", LeitorNFe}, {"LeitorCTe", LeitorCTe},
      {"ColecaoNotas", ColecaoNotas}, {"Respostas", Respostas},
  };
  return alvos;
}

}  // namespace tarvo::teste::fuzz
