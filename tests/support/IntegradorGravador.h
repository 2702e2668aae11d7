/*
 * The setters fill public fields that a test reads afterwards, and Enviar returns the same
 * Resposta on each call until the test changes it.
 */
#pragma once

// An integrator that records what the services hand it and answers from a script.

#include <string>
#include <utility>
#include <vector>

#include "dfe/component/ZUReMail.h"

namespace tarvo::teste {

class TIntegradorGravador : public TZUReIntegrador {
public:
  std::vector<std::pair<std::string, std::string>> Parametros;
  std::string NomeComponente, Metodo;
  bool Homologacao = false;
  std::vector<std::string> Resposta;
  // Drops the parameters alone; the names, Homologacao and Resposta survive.
  void Clear() override { Parametros.clear(); }
  void SetParametro(const std::string& n, const std::string& v) override { Parametros.emplace_back(n, v); }
  void SetNomeComponente(const std::string& n) override { NomeComponente = n; }
  void SetMetodo(const std::string& n, bool h) override {
    Metodo = n;
    Homologacao = h;
  }
  std::vector<std::string> Enviar() override { return Resposta; }
  // The first match wins, so a name set twice gives its older value; an unset name gives an empty
  // string.
  std::string Parametro(const std::string& n) const {
    for (const auto& p : Parametros)
      if (p.first == n) return p.second;
    return {};
  }
};

}  // namespace tarvo::teste
