#pragma once

// The request of a CT-e event (eventoCTe): the component's event list, which the application
// fills, and the writer of one event of it. The authority's event reception takes one event a
// call, so the writer writes the first event of its list; the event service gives each event
// of the component's list a writer of its own.
//
// Broken field rules, an invalid key or document, a short Id and list overflows are alerts in
// ListaDeAlertas; the XML is written all the same.

#include <cstdint>
#include <memory>
#include <string>

#include "cte/model/ConversaoCTe.h"
#include "cte/services/InfEvento.h"
#include "dfe/messages/EventoDFe.h"

namespace tarvo::cte {

// idLote is used only in file names; Versao ("3.00" or "4.00") is eventoCTe's versao and
// detEvento's versaoEvento.
class TEventoCTe : public TEventoDFe {
public:
  TEventoCTe();
  ~TEventoCTe() override;

  TInfEventoCollection Evento;
  // From Versao by GerarXml.
  TVersaoCTe VersaoDF = TVersaoCTe::ve200;

  // Writes the first event of the list into Document and XmlEnvio and refills ListaDeAlertas;
  // true. An empty list raises EventoException "Nenhum Evento adicionado ao Lote".
  bool GerarXml() override;

  // The file name of an event of that type ("<idLote>-cce.xml", "<key>-comp-entr.xml" …).
  // Raises EventoException "Obter nome do arquivo de Evento não Implementado!" for a type
  // without one.
  std::string ObterNomeArquivo(TZUReTipoEvento tpEvento) const;
  using TZUReXmlWriter::ObterNomeArquivo;

private:
  using TNo = std::unique_ptr<TZUReXmlNode>;

  TNo GerarInfEvento(TInfEvento& AEvento);
  void GerarDetalhe(TZUReXmlNode& ADet, const TInfEvento& AEvento);
  void GerarCCe(TZUReXmlNode& AGrupo, const TDetEvento& d);
  void GerarEPEC(TZUReXmlNode& AGrupo, const TInfEvento& e);
  void GerarGTV(TZUReXmlNode& AGrupo, const TDetEvento& d);
  void GerarEntrega(TZUReXmlNode& AGrupo, const TDetEvento& d);
  void GerarInsucesso(TZUReXmlNode& AGrupo, const TDetEvento& d);
  void GerarInfEntrega(TZUReXmlNode& AGrupo, const TDetEvento& d);
  void GerarTributacaoSN(TZUReXmlNode& AGrupo, const TDetEvento& d);
  void GerarParte(TZUReXmlNode& AGrupo, const TInfRemDest& p, const char* idCNPJ, const char* idCPF,
                  const char* idIE, const char* idUF, const char* idxNome);
  void GerarIE(TZUReXmlNode& AGrupo, const char* id, const std::string& IE, const std::string& UF);
};

// The detail schema of an event type; schErro for a type the writer writes no detail for.
TSchemaCTe SchemaDoDetalheEventoCTe(TZUReTipoEvento ATipo);
// The detail group's element of a detail schema ("evCCeCTe" …); empty for schErro.
std::string GrupoDoDetalheEventoCTe(TSchemaCTe ASchema);
// The events the tax administration registers itself (the Simples Nacional's taxation and its
// cancellation): the issuer receives them in consultation and distribution answers, and never
// sends them.
bool EventoDaAdministracaoTributaria(TZUReTipoEvento ATipo);

}  // namespace tarvo::cte
