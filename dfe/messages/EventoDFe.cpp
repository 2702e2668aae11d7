/*
 * Shared steps for writing a family's event request: the opening fields of each event, the alert
 * for an overlong list and the copy of the finished text. The family's writer calls them while it
 * builds its own document, and GuardarXmlEnvio only once that document is complete, as it copies
 * the text as it then stands. Invalid data raises alerts and does not stop the writing.
 */
#include "dfe/messages/EventoDFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ZUReXmlDocument.h"

namespace tarvo {

TEventoDFe::TEventoDFe() = default;
TEventoDFe::~TEventoDFe() = default;

std::unique_ptr<TZUReXmlWriterOptions> TEventoDFe::CreateOptions() const {
  return std::make_unique<TZUReXmlWriterOptions>();
}

void TEventoDFe::AlertaLimite(const std::string& ATag, int AQuantidade, int AMaximo) {
  if (AQuantidade > AMaximo)
    wAlerta("#1", ATag, "", "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(AMaximo));
}

void TEventoDFe::GuardarXmlEnvio() {
  std::string xml = Document().Xml();
  xml = StringReplace(xml, "\r\n", "");
  xml = StringReplace(xml, "\r", "");
  FXmlEnvio = StringReplace(xml, "\n", "");
}

void TEventoDFe::GerarCamposEvento(TZUReXmlNode& AInf, const TCamposEventoDFe& c) {
  using T = TZUReTipoCampo;
  constexpr const char* kConteudoInvalido = "Conteúdo inválido";
  // Ownership of each new node passes to AInf; the calls below therefore fix the order of the
  // elements.
  auto anexar = [&AInf](std::unique_ptr<TZUReXmlNode> no) { AInf.AppendChild(std::move(no)); };
  anexar(AddNode(T::tcInt, "HP08", "cOrgao", 1, 2, 1, c.cOrgao));
  anexar(AddNode(T::tcStr, "HP09", "tpAmb", 1, 1, 1, TpAmbToStr(c.tpAmb), "Identificação do Ambiente"));
  // Only the length decides, so an empty or short document is written and checked as a CPF.
  if (c.Documento.size() == 14) {
    anexar(AddNode(T::tcStr, "HP10", "CNPJ", 14, 14, 1, c.Documento, "CNPJ(MF)"));
    if (!ValidarCNPJ(c.Documento)) wAlerta("HP10", "CNPJ", "CNPJ(MF)", kConteudoInvalido);
  } else {
    anexar(AddNode(T::tcStr, "HP11", "CPF", 11, 11, 1, c.Documento, "CPF"));
    if (!ValidarCPF(c.Documento)) wAlerta("HP11", "CPF", "CPF", kConteudoInvalido);
  }
  anexar(AddNode(T::tcStr, "HP12", c.TagChave, 44, 44, 1, c.Chave, "Chave do DFe"));
  // The element is already appended here; an invalid key adds the family's own alert text and
  // nothing is removed.
  if (!ValidarChave(c.Chave)) wAlerta("HP12", c.TagChave, "", c.AlertaChave);
  anexar(AddNode(T::tcStr, "HP13", "dhEvento", 1, 50, 1, c.dhEvento));
  anexar(AddNode(T::tcInt, "HP14", "tpEvento", 6, 6, 1, c.tpEvento));
  anexar(AddNode(T::tcInt, "HP15", "nSeqEvento", 1, 2, 1, c.nSeqEvento));
}

}  // namespace tarvo
