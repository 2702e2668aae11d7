#pragma once

// What the readers, writers and answer steps of the DadosNota systems share over their JSON:
// members read whatever JSON kind the service sent them in, the dates, the ISS withholding and
// the totals a note's values give. Included by sources only.

#include <nlohmann/json.hpp>

#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace json_dadosnota {

// The member of an object; none for another value or a missing or null member.
const nlohmann::json* Membro(const nlohmann::json& AObjeto, const char* ANome);
// The member when it is an object.
const nlohmann::json* Objeto(const nlohmann::json& AObjeto, const char* ANome);
// A member as text: a string as it is, a number in its decimal form, a boolean as "true" or
// "false"; empty when missing or null.
std::string Texto(const nlohmann::json& AObjeto, const char* ANome);
// A member as a number: a JSON number, or a string in the services' decimal forms; 0 otherwise.
double Decimal(const nlohmann::json& AObjeto, const char* ANome);
// An ISO 8601 date or date-time ("2024-03-05", "2024-03-05T10:30:00", with fraction or zone,
// which are left out); 0 for an empty or unreadable text.
TDateTime DataIso(const std::string& ATexto);
// A date of the form "dd/mm/yyyy", with " hh:nn:ss" after it, or ISO 8601; anything else is no
// date (0).
TDateTime DataBrasileira(const std::string& ATexto);
// "S", "SIM" or "1" (any case) is withheld; every other text, unknown ones included, is not.
TnfseSituacaoTributaria IssRetido(const std::string& ATexto);
// The totals the values of one note give: the federal withholdings, the ISS withheld (the
// note's own ISS when it is withheld), the net value and the note's total.
void CalcularTotais(TValores& V);
// The text as a JSON integer: its value when it is a whole number, else nothing (the caller
// says what that means).
bool Inteiro(const std::string& ATexto, long long& AValor);
// A JSON text in one line; texts that are no UTF-8 are written with the replacement character.
std::string Escrever(const nlohmann::ordered_json& AJson);

// What a document read wrote in a member, kept in the note (TNFSe.Lidos, under the path) with
// the value the note took from it, so that the writer writes it back as it stood: a text with
// the layout's line-break marker, a flag or a number the writer computes for a note the program
// issues, a member the model keeps no value of (Valor empty). Nothing is kept for a missing
// member.
void GuardarLido(TTextosLidos& ALidos, const std::string& ACaminho, const nlohmann::json& AObjeto, const char* ANome,
                 std::string AValor = {});
void GuardarLido(TTextosLidos& ALidos, const std::string& ACaminho, const nlohmann::json& AObjeto, const char* ANome,
                 double AValor);
// The member as the document read wrote it, while the note's value is still the one taken from
// it; otherwise Emitido, what the layout writes for a note the program issues.
nlohmann::ordered_json Lido(const TTextosLidos& ALidos, const std::string& ACaminho, const std::string& AValorAtual,
                            nlohmann::ordered_json AEmitido);
nlohmann::ordered_json Lido(const TTextosLidos& ALidos, const std::string& ACaminho, double AValorAtual,
                            nlohmann::ordered_json AEmitido);
// The path of a member of the n-th element of an array ("Servicos/2/Descricao").
std::string CaminhoItem(const char* ALista, int AIndice, const char* ANome);

}  // namespace json_dadosnota

}  // namespace tarvo::nfse
