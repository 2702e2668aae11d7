#include "dfe/xml/LeituraElementos.h"

#include <cmath>

#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo::elementos {

N Filho(N no, std::string_view nome) { return no ? no->Childrens().FindAnyNs(nome) : nullptr; }
N FilhoExato(N no, std::string_view nome) { return no ? no->Childrens().Find(nome) : nullptr; }
TZUReXmlNodeArray Filhos(N no, std::string_view nome) {
  return no ? no->Childrens().FindAllAnyNs(nome) : TZUReXmlNodeArray();
}

std::string TextoNo(N no) { return no ? no->ContentAparado() : std::string(); }
std::string Texto(N no, std::string_view nome) { return TextoNo(Filho(no, nome)); }
std::string TextoExato(N no, std::string_view nome) { return TextoNo(FilhoExato(no, nome)); }

TDateTime Data(N no, std::string_view nome) {
  return ObterConteudoNode(Filho(no, nome), TZUReTipoCampo::tcDat).AsDateTime();
}
// The layouts write a date-time with its day: a time alone, which the general reader takes as a
// time of the day that stands for no date, is refused rather than read as a date-time that would
// be written as none.
TDateTime DataHora(N no, std::string_view nome) {
  N filho = Filho(no, nome);
  const TDateTime valor = ObterConteudoNode(filho, TZUReTipoCampo::tcDatHor).AsDateTime();
  if (valor != 0 && std::trunc(valor) == 0)
    throw EConvertError("'" + TextoNo(filho) + "' não é uma data e hora válida");
  return valor;
}

std::string CNPJCPF(N no) { return ObterCNPJCPFNode(no); }

}  // namespace tarvo::elementos
