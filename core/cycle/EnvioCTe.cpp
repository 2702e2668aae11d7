/*
 * Takes one CT-e through loading, checking and sending on the list held by DMCTe's component.
 * CarregarCTeDoERP has to come first, because the other two steps receive no document and work on
 * the first item of that list. Sending turns ordinary failures into a field of the answer, while
 * the earlier steps raise them.
 */
#include "core/cycle/EnvioCTe.h"

#include "core/datamodules/DMCTe.h"
#include "cte/model/CTe.h"
#include "cte/services/CTeRecepcao.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/WebServicesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo {

namespace {

cte::TZUReCTe& ComponenteDoEnvioCTe() {
  if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
  return DMCTe->ZUReCTe();
}

cte::Conhecimento& CTeCarregadoNoComponente() {
  cte::TConhecimentos& lista = ComponenteDoEnvioCTe().Conhecimentos();
  if (lista.Count() == 0) throw EZUReException("Nenhum CT-e carregado no componente");
  return *lista.Items(0);
}

}  // namespace

TCTeCarregado CarregarCTeDoERP(const std::string& texto) {
  cte::TZUReCTe& c = ComponenteDoEnvioCTe();
  DMCTe->CarregarCTe(texto);
  if (c.Conhecimentos().Count() != 1) throw EZUReException("O arquivo tem mais de um CT-e");
  cte::Conhecimento& documento = *c.Conhecimentos().Items(0);
  const cte::TModeloCTe modelo = cte::ModeloDoDocumento(documento.CTe());
  if (modelo != cte::TModeloCTe::moCTe && modelo != cte::TModeloCTe::moCTeOS)
    throw EZUReException("O arquivo não contém um CT-e nem um CT-e OS");
  c.Configuracoes().Geral().SetModeloDF(modelo);
  TCTeCarregado r;
  r.Chave = documento.NumID();
  r.Modelo = modelo == cte::TModeloCTe::moCTeOS ? 67 : 57;
  r.tpAmb = documento.CTe().ide.tpAmb == TZUReTipoAmbiente::taProducao ? 1 : 2;
  r.Numero = documento.CTe().ide.nCT;
  r.CNPJEmitente = documento.CTe().emit.CNPJ;
  r.Nome = std::string(r.Modelo == 67 ? "CT-e OS " : "CT-e ") + std::to_string(r.Numero);
  return r;
}

void ConferirCTeCarregado() {
  cte::TConhecimentos& lista = ComponenteDoEnvioCTe().Conhecimentos();
  CTeCarregadoNoComponente();
  // Signing comes before validation because the CT-e schema requires the signature element.
  lista.Assinar();
  lista.Validar();
  std::string regras;
  if (!lista.ValidarRegrasdeNegocios(regras)) throw EZUReException(regras);
}

TRespostaEnvioCTe EnviarCTeCarregado(std::int64_t lote) {
  cte::TZUReCTe& c = ComponenteDoEnvioCTe();
  cte::Conhecimento& documento = CTeCarregadoNoComponente();
  TRespostaEnvioCTe r;
  try {
    c.Enviar(lote, false, true);
  } catch (const EZUReDFeExceptionDispositivo&) {
    // Not turned into Erro: the caller would store a certificate device failure as a request
    // without an answer.
    throw;
  } catch (const std::exception& e) {
    r.Erro = e.what();
  }
  // A refusal of the whole request leaves the CT-e without a status of its own: the request's
  // is the answer.
  const int cStatPedido = c.WebServices().Enviar().cStat();
  // With the document at 0 and the request at 656, r.cStat is 656. Callers go by this status, so
  // one that came despite an exception still counts as an answer, even with Erro filled.
  r.cStat = documento.cStat() != 0 ? documento.cStat() : cStatPedido;
  r.xMotivo = documento.cStat() != 0 ? documento.Msg() : c.WebServices().Enviar().xMotivo();
  // A confirmation without a protocol number is not taken as authorised, since the caller stores
  // that number as NPROT.
  r.Autorizado = documento.Confirmado() && !documento.CTe().procCTe.nProt.empty();
  r.nProt = documento.CTe().procCTe.nProt;
  r.dhRecbto = documento.CTe().procCTe.dhRecbto;
  // Keeps the rule that a cStat of 0 comes with a reason, which GuardarRespostaCTe writes to the
  // history.
  if (r.cStat == 0 && r.Erro.empty()) r.Erro = "sem resposta da autoridade";
  return r;
}

}  // namespace tarvo
