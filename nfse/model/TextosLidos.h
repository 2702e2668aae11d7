#pragma once

// What a document said, element by element, as the reader found it: the text of an element and
// the value the note took from it. A writer that finds the note's value unchanged writes the
// text back as it stood (a code "0102" stays "0102", a value "100.0" keeps its one decimal, a
// zero the document wrote is written again), so a note read and written back says the same
// thing; a value changed since, or one the document left out, is written by the layout's rules
// for a note the program issues.
//
// A path names the element inside its group, as the layouts do: "Valores/ValorDeducoes",
// "Servico/ItemListaServico".

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "dfe/xml/TextosXmlLidos.h"

namespace tarvo::nfse {

class TTextosLidos {
public:
  void Guardar(const std::string& Caminho, std::string Texto, double Valor);
  void Guardar(const std::string& Caminho, std::string Texto, std::string Valor);

  // Whether the document wrote the element.
  bool Tem(const std::string& Caminho) const { return FTextos.count(Caminho) > 0; }
  // The text as read, while the note's value is still the one taken from it.
  std::optional<std::string> Texto(const std::string& Caminho, double ValorAtual) const;
  std::optional<std::string> Texto(const std::string& Caminho, const std::string& ValorAtual) const;

  // The Id attribute of an element ("InfRps", "Rps"…) as read, while the note's RPS is still the
  // one of that number and series: an Id is built from them, and a document may have built it
  // another way.
  void GuardarId(const std::string& Elemento, std::string Id, const std::string& NumeroRps,
                 const std::string& SerieRps);
  std::optional<std::string> Id(const std::string& Elemento, const std::string& NumeroRps,
                                const std::string& SerieRps) const;
  // Whether the element had an Id attribute.
  bool TemId(const std::string& Elemento) const;

  // Every element below the group a writer makes again (an RPS's InfRps, a declaration's
  // InfDeclaracaoPrestacaoServico) with its text as it stood, blanks and accents, and whether the
  // document carried its signature there: the writer brings the group it makes back to them.
  void GuardarGrupo(TTextosXmlLidos Elementos, bool Assinado);
  const TTextosXmlLidos& Grupo() const { return FGrupo; }
  bool Assinado() const { return FAssinado; }

  bool Vazio() const { return FTextos.empty() && FGrupo.empty(); }
  void Clear() {
    FTextos.clear();
    FGrupo.clear();
    FAssinado = false;
  }

private:
  struct TTextoLido {
    std::string Texto;
    std::variant<double, std::string> Valor;
  };
  std::map<std::string, TTextoLido> FTextos;
  TTextosXmlLidos FGrupo;
  bool FAssinado = false;
};

}  // namespace tarvo::nfse
