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
  // A text the seeds a mutation starts from must hold, for a target that reads one kind of
  // document only; empty: every seed. Any seed can still be spliced in.
  const char* Marca = "";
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
// An NFS-e note (an RPS, a DPS or an NFS-e) read by the provider of each family, through the
// entry the component's note list uses: the ABRASF 1.x, the ABRASF 2.x and the national layout.
void NFSeAbrasf1(std::string_view dados);
void NFSeAbrasf2(std::string_view dados);
void NFSeNacional(std::string_view dados);
// The text as each family's answer to each operation, through the step the operation runs on
// what it received: a step that lets an exception out aborts the target.
void RespostasNFSe(std::string_view dados);
// A CT-e read, written and read again: what the writer keeps (the access key, the service
// amounts, the issue and receipt instants, the protocol) must read back as it was, else the
// target aborts naming the field and both values.
void IdaEVoltaCTe(std::string_view dados);

const std::vector<TAlvoFuzz>& Alvos();

}  // namespace tarvo::teste::fuzz
