#include "dfe/xml/LeituraElementos.h"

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
TDateTime DataHora(N no, std::string_view nome) {
  return ObterConteudoNode(Filho(no, nome), TZUReTipoCampo::tcDatHor).AsDateTime();
}

std::string CNPJCPF(N no) { return ObterCNPJCPFNode(no); }

}  // namespace tarvo::elementos
