#pragma once

// The batch of NF-e events to send (the component's EventoNFe, which the application fills) and
// the writer of its request envEvento. The event service copies the events it sends into a
// fresh writer, so that each carries only the fields its type uses, and signs every evento of
// the written text.
//
// Broken field rules, invalid documents and keys, a short Id and list overflows are alerts in
// ListaDeAlertas; the XML is written all the same.

#include <cstdint>
#include <memory>
#include <string>

#include "dfe/messages/EventoDFe.h"
#include "nfe/services/InfEvento.h"

namespace tarvo::nfe {

// The key's letters and digits, upper case (the CNPJ inside a key in force may hold letters):
// the form the event's Id is written with and the results are matched by.
std::string ChaveLimpa(const std::string& chave);

// One event of the batch.
using TInfEventoCollectionItem = TItemEventoDFe<TInfEvento, TRetInfEvento>;
class TInfEventoCollection final : public TNFeCollection<TInfEventoCollectionItem> {};

// Versao is written in envEvento, every evento, verEvento and detEvento.
class TEventoNFe : public TEventoDFe {
public:
  TEventoNFe();
  ~TEventoNFe() override;

  TInfEventoCollection Evento;

  void SetXmlEnvio(const std::string& AValue) { FXmlEnvio = AValue; }

  // Writes the batch into Document and XmlEnvio (without line breaks) and refills
  // ListaDeAlertas; always true. The writer options hold the configured values again when it
  // returns: the events whose descriptions carry accents are written with accents kept, the
  // others as configured.
  bool GerarXml() override;

  // The file name of a batch of that type ("<idLote>-cce.xml", "<key>-ped-epec.xml" …).
  // Raises EventoException "Obter nome do arquivo de Evento não Implementado!" for a type
  // without one.
  std::string ObterNomeArquivo(TZUReTipoEvento ATipoEvento) const;
  using TZUReXmlWriter::ObterNomeArquivo;

  // Whether the writer knows the detail layout of the type. An event of a type without one
  // cannot be sent: its evento would carry no detail (or no infEvento at all).
  static bool PossuiLeiauteDetalhe(TZUReTipoEvento ATipoEvento);
  // The types whose detail carries accents that the layout requires as they are.
  static bool DetalheComAcentos(TZUReTipoEvento ATipoEvento);

private:
  using TNo = std::unique_ptr<TZUReXmlNode>;

  TNo GerarEvento(TInfEventoCollectionItem& AItem);
  TNo GerarInfEvento(TInfEvento& AEvento);
  TNo GerarDetEvento(const TInfEvento& AEvento);
  void GerarAutor(TZUReXmlNode& ADet, const TDetEvento& ADetEvento, bool AutorFixo);
  void GerarEPEC(TZUReXmlNode& ADet, const TInfEvento& AEvento);
  void GerarEntrega(TZUReXmlNode& ADet, const TDetEvento& ADetEvento);
  void GerarAtorInteressado(TZUReXmlNode& ADet, const TDetEvento& ADetEvento);
  void GerarInsucessoEntrega(TZUReXmlNode& ADet, const TDetEvento& ADetEvento);
  void GerarConcFinanceira(TZUReXmlNode& ADet, const TDetEvento& ADetEvento);
  void GerarReformaTributaria(TZUReXmlNode& ADet, const TInfEvento& AEvento);
};

// The component's correction letters: a batch of its own, sent by EnviarCartaCorrecao.
class TCartaCorrecao {
public:
  TCartaCorrecao();
  ~TCartaCorrecao();
  TCartaCorrecao(const TCartaCorrecao&) = delete;
  TCartaCorrecao& operator=(const TCartaCorrecao&) = delete;

  TEventoNFe& CCe() const { return *FCCe; }

private:
  std::unique_ptr<TEventoNFe> FCCe;
};

}  // namespace tarvo::nfe
