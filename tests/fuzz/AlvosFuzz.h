#pragma once

// The readers of outside text, each as one function of the bytes it is given, for the fuzzing
// loop of the test suite and for libFuzzer. An error a reader is allowed to raise (any
// std::exception) is the reader's answer; what a target must never do is crash, leak or show
// undefined behaviour, which the sanitizers report.

#include <string>
#include <string_view>
#include <vector>

namespace tarvo::teste::fuzz {

using TAlvo = void (*)(std::string_view dados);

struct TAlvoFuzz {
  const char* Nome;
  TAlvo Alvo;
};

// The DOM: parsed, walked whole (names, texts, attributes, namespaces) and written back.
void Dom(std::string_view dados);
// The text-searching reader of the older answers: the fields of a status, a receipt and an event.
void Leitor(std::string_view dados);
void LeitorNFe(std::string_view dados);
void LeitorCTe(std::string_view dados);
// The note collection's load of a note, a processed note or a batch.
void ColecaoNotas(std::string_view dados);
// The answer readers of the authorities' services.
void Respostas(std::string_view dados);

const std::vector<TAlvoFuzz>& Alvos();

}  // namespace tarvo::teste::fuzz
