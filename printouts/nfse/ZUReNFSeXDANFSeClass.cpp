/*
 * Supplies what concrete DANFSe print-outs share: which notes to print, the taker's data, the file
 * key of a note and its PDF folder. The linked component is optional, and the methods that consult
 * it test the link first, falling back to the print-out's own list, the plain key or the unchanged
 * path. Note selection has one source, DocumentosAImprimir, which both the indexed taker update
 * and the folder choice use. The print entry points raise until overridden.
 */
#include "printouts/nfse/ZUReNFSeXDANFSeClass.h"

#include <cerrno>
#include <cstdlib>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"

namespace tarvo::printouts {

using nfse::TNFSe;

TZUReNFSeXDANFSeClass::TZUReNFSeXDANFSeClass() = default;
TZUReNFSeXDANFSeClass::~TZUReNFSeXDANFSeClass() = default;

void TZUReNFSeXDANFSeClass::SetZUReNFSe(TZUReDFe* AValue) {
  auto* componente = dynamic_cast<nfse::TZUReNFSeX*>(AValue);
  // The cast gives null both for a null argument and for a component of another kind, so AValue is
  // tested as well: null passes and clears the link, a wrong kind raises before the link is
  // touched.
  if (AValue && !componente) throw EZUReException("ZUReDANFSeX.ZUReNFSe deve ser do tipo TZUReNFSeX");
  nfse::TZUReNFSeXDANFSeClass::SetZUReNFSe(componente);
}

void TZUReNFSeXDANFSeClass::Notification(const TZUReDFe* AComponente) {
  if (AComponente && AComponente == ZUReNFSe()) nfse::TZUReNFSeXDANFSeClass::SetZUReNFSe(nullptr);
}

std::vector<const TNFSe*> TZUReNFSeXDANFSeClass::DocumentosAImprimir() const {
  // Notes set explicitly win over the component's list; without a link the own list is returned
  // even when empty.
  if (!NotasFiscais.empty() || !ZUReNFSe()) return NotasFiscais;
  std::vector<const TNFSe*> notas;
  const nfse::TNotasFiscais& lista = ZUReNFSe()->NotasFiscais();
  for (int i = 0; i < lista.Count(); ++i) notas.push_back(&lista.Items(i)->NFSe());
  return notas;
}

void TZUReNFSeXDANFSeClass::VisualizarDANFSe(const TNFSe*) { throw EZUReException("VisualizarDANFSe"); }
void TZUReNFSeXDANFSeClass::ImprimirDANFSe(const TNFSe*) { throw EZUReException("ImprimirDANFSe"); }
void TZUReNFSeXDANFSeClass::ImprimirDANFSePDF(const TNFSe*) { throw EZUReException("ImprimirDANFSePDF"); }
void TZUReNFSeXDANFSeClass::ImprimirDANFSePDF(std::string&, const TNFSe*) {
  throw EZUReException("ImprimirDANFSePDF");
}

void TZUReNFSeXDANFSeClass::SetDadosTomador(const TNFSe& ANFSe) {
  auto trocar = [](std::string& configurado, const std::string& daNota) {
    if (!daNota.empty()) configurado = daNota;
  };
  const auto& t = ANFSe.Tomador;
  trocar(FTomador.InscricaoEstadual, t.IdentificacaoTomador.InscricaoEstadual);
  trocar(FTomador.InscricaoMunicipal, t.IdentificacaoTomador.InscricaoMunicipal);
  trocar(FTomador.Endereco, t.Endereco.Endereco);
  trocar(FTomador.Complemento, t.Endereco.Complemento);
  trocar(FTomador.Fone, t.Contato.Telefone);
  trocar(FTomador.Email, t.Contato.Email);
}

void TZUReNFSeXDANFSeClass::SetDadosTomador(int AIndex) {
  const auto notas = DocumentosAImprimir();
  // The index applies to the list DocumentosAImprimir returns. The negative test comes first
  // because the cast would turn -1 into a huge position; a null entry is skipped too.
  if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= notas.size() || !notas[static_cast<std::size_t>(AIndex)])
    return;
  SetDadosTomador(*notas[static_cast<std::size_t>(AIndex)]);
}

std::string TZUReNFSeXDANFSeClass::GetNumID(const TNFSe& ANFSe) const {
  if (ZUReNFSe() && ZUReNFSe()->Configuracoes().Geral().Provedor() == nfse::TnfseProvedor::proPadraoNacional) {
    // An identifier without digits falls through to the number and series below.
    std::string id = OnlyNumbers(ANFSe.infNFSe.ID);
    if (!id.empty()) return id;
  }
  // Number and series are chosen together, so an NFS-e number is never paired with an RPS series.
  // Number "15" with series "A" gives "15A".
  const bool temNFSe = !ANFSe.Numero.empty();
  const std::string& numero = temNFSe ? ANFSe.Numero : ANFSe.IdentificacaoRps.Numero;
  const std::string& serie = temNFSe ? ANFSe.SeriePrestacao : ANFSe.IdentificacaoRps.Serie;
  if (ZUReNFSe() && ZUReNFSe()->Configuracoes().Arquivos().NomeLongoNFSe()) {
    errno = 0;
    char* fim = nullptr;
    long long n = std::strtoll(numero.c_str(), &fim, 10);
    // The long key needs a number, so text that is empty, out of range or followed by other
    // characters, such as "12A", counts as 0.
    if (errno != 0 || numero.empty() || *fim != '\0') n = 0;
    return nfse::GerarNomeNFSe(ZUReNFSe()->Configuracoes().WebServices().UFCodigo(),
                               OnlyAlphaNum(ANFSe.Prestador.IdentificacaoPrestador.CpfCnpj), 56, ANFSe.DataEmissao, n);
  }
  return numero + serie;
}

std::string TZUReNFSeXDANFSeClass::PastaPDFDocumento(const std::string& APath) {
  // While a note is being printed it decides the folder, and the list is not built at all.
  const auto notas = FNFSeImpressa ? std::vector<const TNFSe*>{} : DocumentosAImprimir();
  const TNFSe* nota = FNFSeImpressa ? FNFSeImpressa : (notas.empty() ? nullptr : notas.front());
  if (!ZUReNFSe() || !nota) return APath;
  auto& arquivos = ZUReNFSe()->Configuracoes().Arquivos();
  TDateTime data = arquivos.EmissaoPathNFSe() ? nota->DataEmissao : Now();
  std::string literal = arquivos.AdicionarLiteral() ? ZUReNFSe()->GetNomeModeloDFe() : std::string();
  const auto& id = nota->Prestador.IdentificacaoPrestador;
  return arquivos.GetPath(APath, literal, OnlyAlphaNum(id.CpfCnpj), OnlyNumbers(id.InscricaoEstadual), data);
}

}  // namespace tarvo::printouts
