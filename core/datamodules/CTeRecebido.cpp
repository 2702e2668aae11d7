/*
 * Turns the text of a CT-e into the plain structures the rest of the program stores:
 * LerCTeRecebido parses it, takes key, protocol and status, and has DadosDoCTe copy the document's
 * own fields.
 */
#include "core/datamodules/CTeRecebido.h"

#include "cte/model/CTe.h"
#include "cte/model/CTeR.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"

namespace tarvo {

TDadosDocumento DadosDoCTe(const cte::TCTe& ct, const std::string& xml) {
  TDadosDocumento d;
  d.Id = ct.infCTe.Id;
  d.tpAmb = ct.ide.tpAmb == TZUReTipoAmbiente::taProducao ? 1 : 2;
  d.Serie = ct.ide.serie;
  d.Numero = ct.ide.nCT;
  d.dEmi = ct.ide.dhEmi;
  // An emission form whose text is not a number counts as 1.
  d.tpEmis = StrToIntDef(TpEmisToStr(ct.ide.tpEmis), 1);
  d.EmitCNPJCPF = ct.emit.CNPJ;
  d.EmitxNome = ct.emit.xNome;
  d.DestCNPJCPF = ct.dest.CNPJCPF;
  d.DestxNome = ct.dest.xNome;
  d.vNF = ct.vPrest.vTPrest;
  d.XMLOriginal = xml;
  return d;
}

TCTeRecebido LerCTeRecebido(const std::string& texto) {
  cte::TCTe ct;
  cte::TCTeR leitor(&ct);
  leitor.Leitor.Arquivo = texto;
  if (!leitor.LerXml()) throw EZUReException("documento não lido");
  TCTeRecebido r;
  r.Alertas = leitor.ListaDeAlertas;
  r.Modelo = ct.ide.modelo;
  r.Chave = Trim(ct.procCTe.chCTe);
  // Without a protocol key the Id serves: "CTe" plus 44 characters makes 47, and the last 44 are
  // kept.
  if (r.Chave.empty()) {
    const std::string id = OnlyAlphaNum(ct.infCTe.Id);
    r.Chave = id.size() > 44 ? id.substr(id.size() - 44) : id;
  }
  r.nProt = ct.procCTe.nProt;
  r.cStat = ct.procCTe.cStat;
  r.Dados = DadosDoCTe(ct, texto);
  return r;
}

}  // namespace tarvo
