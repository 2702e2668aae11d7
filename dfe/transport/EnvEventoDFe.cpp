/*
 * Builds a processed event by joining text, with no XML parse or escaping here, so names, version
 * and result must arrive as valid markup.
 */
#include "dfe/transport/EnvEventoDFe.h"

#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/messages/TextoMensagem.h"
#include "dfe/xml/Signature.h"

namespace tarvo {

// The Signature start tag is written anew with its namespace declared; only its content comes from
// AEnviado.
std::string MontarProcEventoDFe(const TNomesProcEvento& ANomes, const std::string& AVersao,
                                const std::string& AEnviado, const std::string& AResultado) {
  // A std::string, since the joining below starts with a literal and two char pointers cannot be
  // added.
  const std::string raiz = ANomes.Raiz;
  const std::string evento = ANomes.Evento;
  const std::string retorno = ANomes.Retorno;
  return "<" + raiz + " versao=\"" + AVersao + "\" xmlns=\"" + ANomes.Namespace + "\"><" + evento + " versao=\"" +
         AVersao + "\">" + ElementoNoTexto(AEnviado, "infEvento") + "<Signature xmlns=\"" + NAMESPACE_DSIG + "\">" +
         ConteudoDoElemento(ElementoNoTexto(AEnviado, "Signature")) + "</Signature></" + evento + "><" + retorno +
         " versao=\"" + AVersao + "\">" + AResultado + "</" + retorno + "></" + raiz + ">";
}

// AProc must not already carry a declaration, or the result would have two.
std::string ProcEventoComDeclaracao(const std::string& AProc) { return std::string(kDeclaracaoUTF8) + AProc; }

}  // namespace tarvo
