/*
 * Registers at the authority the payment that settled an authorised note. A request file's line is
 * split into a TPedidoVinculacaoPagamento, its fields are checked, the note is opened, and the
 * event is sent with the note's protocol and next sequence. The answer is stored in the note's
 * history before anything else is done with it: a refusal is then raised as ERecusaPedido, while a
 * registration is archived and its protocol returned. The steps share the open row of cdsNota, so
 * the protocol and the sequence are read before the event is sent.
 */
#include "core/cycle/VinculacaoPagamento.h"

#include <QSqlQuery>
#include <QVariant>

#include <vector>

#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/cycle/Cancelamento.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/services/InfEvento.h"

namespace tarvo {

namespace {

// The layout's lengths of the transaction's identifier.
constexpr std::size_t kMinimoIdTransacao = 2;
constexpr std::size_t kMaximoIdTransacao = 35;

// Closes the note on every way out of VincularPagamento, including a refusal raised before it was
// opened. Errors are swallowed because the destructor may run while another exception is on its
// way.
struct TFechaNotaVinculada {
  ~TFechaNotaVinculada() {
    try {
      Nota_Close();
    } catch (...) {
    }
  }
};

bool SoDigitos(const std::string& s) { return !s.empty() && OnlyNumbers(s) == s; }

// The refusals of the request's own fields, before the note is looked at.
void VerificarCampos(const TPedidoVinculacaoPagamento& p) {
  // Counted in characters, not bytes: "ção" is 3 characters but 5 bytes in UTF-8.
  const std::size_t id = Utf8Length(p.idTransacao);
  if (id < kMinimoIdTransacao || id > kMaximoIdTransacao)
    throw ERecusaPedido("Identificador da transação (idTransacao) deve ter de 2 a 35 caracteres \r" + p.Chave);
  if (p.tpMeioPgto.size() != 2 || !SoDigitos(p.tpMeioPgto))
    throw ERecusaPedido("Meio de pagamento (tpMeioPgto) deve ter dois dígitos: " + p.tpMeioPgto + " \r" + p.Chave);
  if (p.CNPJReceb.size() != 14 || !ValidarCNPJ(p.CNPJReceb))
    throw ERecusaPedido("CNPJ do recebedor (CNPJReceb) inválido: " + p.CNPJReceb + " \r" + p.Chave);
  // Lower case is refused, not converted: "12ABC345" passes, "12abc345" does not.
  if (p.CNPJBasePSP.size() != 8 || OnlyAlphaNum(p.CNPJBasePSP) != p.CNPJBasePSP ||
      UpperCase(p.CNPJBasePSP) != p.CNPJBasePSP)
    throw ERecusaPedido("CNPJ base da instituição de pagamento (CNPJBasePSP) deve ter 8 letras maiúsculas ou dígitos: " +
                        p.CNPJBasePSP + " \r" + p.Chave);
}

// The sequence of the note's next linkage: one after those registered.
int ProximaSequencia(std::int64_t notaId) {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  // Only registered linkages count: with two of them and one refusal the answer is 3, so a refused
  // attempt gives its number to the next one.
  PrepararOuErro(q, "SELECT COUNT(*) FROM NOTALOG WHERE NOTA_ID = :NOTA AND STSCOD = :STATUS");
  q.bindValue(":NOTA", QVariant::fromValue<qlonglong>(notaId));
  q.bindValue(":STATUS", kStatusVinculacaoRegistrada);
  ExecutarOuErro(q);
  const int n = q.next() ? q.value(0).toInt() : 0;
  q.finish();
  return n + 1;
}

// The history row of the answer, with its return line, in one transaction.
void GuardarHistorico(const std::string& chave, int status, const std::string& texto, TDateTime quando) {
  // Kept outside the block because the archive step needs it after the transaction has ended.
  bool entregaAgendada = false;
  {
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    TRowSet& nota = DmDao->cdsNota;
    nota.Edit();
    // Cut by characters, so a multi-byte letter at the limit is not split.
    entregaAgendada = Save_Log(status, Utf8Substr(texto, 0, 255), quando);
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    transacao.Commit();
  }
  DmDao->ArquivarAposCommit(entregaAgendada);
}

}  // namespace

TPedidoVinculacaoPagamento LerPedidoVinculacaoPagamento(const std::string& linha) {
  std::vector<std::string> c;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t barra = linha.find('|', inicio);
    c.push_back(Trim(linha.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio)));
    if (barra == std::string::npos) break;
    inicio = barra + 1;
  }
  // A closing "|" leaves a sixth, empty part, which is dropped here. With just five parts an empty
  // last one stays, so "a|b|c|d|" still counts as five fields and is refused later for its empty
  // CNPJBasePSP.
  if (c.size() > 5 && c.back().empty()) c.pop_back();
  if (c.size() != 5)
    throw ERecusaPedido("Pedido de vinculação do pagamento deve ter uma linha: "
                        "chave|idTransacao|tpMeioPgto|CNPJReceb|CNPJBasePSP");
  // Punctuation is taken out of the payee's CNPJ only, so a formatted one of 18 characters arrives
  // as the 14 that VerificarCampos demands. The values follow the field order of the struct.
  return {c[0], c[1], c[2], OnlyAlphaNum(c[3]), c[4]};
}

std::string VincularPagamento(const TPedidoVinculacaoPagamento& p) {
  if (!DmDao) throw EZUReException("Módulos de dados não criados");
  GravarLog(1, "VincularPagamento -> CHAVE: " + p.Chave);
  TFechaNotaVinculada fecha;
  VerificarCampos(p);
  AbrirNotaAutorizada(p.Chave);
  TRowSet& nota = DmDao->cdsNota;
  const std::string protocolo = Trim(nota.FieldByName("NPROT").AsString());
  const int sequencia = ProximaSequencia(nota.FieldByName("ID").AsInt64());

  const nfe::TRetInfEvento r = EnviarEventoDaNotaAberta(p.Chave, [&](nfe::TInfEvento& ev) {
    ev.chNFe = p.Chave;
    ev.tpEvento = TZUReTipoEvento::teVinculacaoPagamento;
    ev.nSeqEvento = sequencia;
    nfe::TDetEvento& d = ev.detEvento;
    // The first two digits of the key, the issuer's state code: a key starting with "35" gives 35.
    d.cOrgaoAutor = StrToIntDef(p.Chave.substr(0, 2), 0);
    d.verAplic = "Tarvo";
    d.nProt = protocolo;
    d.gPgto.idTransacao = p.idTransacao;
    d.gPgto.tpMeioPgto = p.tpMeioPgto;
    d.gPgto.CNPJReceb = p.CNPJReceb;
    d.gPgto.CNPJBasePSP = p.CNPJBasePSP;
  });

  // Both are needed: an accepting code without a protocol is stored and raised as a refusal.
  if (!IntInArray(r.cStat, {135, 136}) || Trim(r.nProt).empty()) {
    const std::string motivo = std::to_string(r.cStat) + " - " + r.xMotivo;
    GuardarHistorico(p.Chave, kStatusVinculacaoRejeitada, motivo, 0);
    // A settled answer: the request is set aside with it, and the step goes on.
    throw ERecusaPedido(motivo + " \r" + p.Chave);
  }
  // For sequence 3 the text begins with "Sequencia 03 " and the archived file's name ends in
  // "_03-vinc.xml".
  GuardarHistorico(p.Chave, kStatusVinculacaoRegistrada, "Sequencia " + IntToStrZero(sequencia, 2) + " " + p.idTransacao,
                   r.dhRegEvento);
  // The registration is stored: an archive copy that fails is reported, not raised.
  try {
    ArquivarEventoNFe("vinculacao", p.Chave, "_" + IntToStrZero(sequencia, 2) + "-vinc.xml", r.dhRegEvento, r.XML);
  } catch (const std::exception& e) {
    GravarLog(2, "Vinculação do pagamento não arquivada: " + p.Chave + " -> " + e.what());
  }
  return r.nProt;
}

void ProcessarArquivoVPG(const std::string& arquivo) {
  // The line is read and split inside the callback, so a malformed request fails within
  // ProcessarPedidoERP just as a refused linkage does.
  ProcessarPedidoERP(arquivo, [&] { VincularPagamento(LerPedidoVinculacaoPagamento(PrimeiraLinhaPedido(arquivo))); });
}

void LoadVPGDir() { PercorrerPedidosERP("*.VPG", &ProcessarArquivoVPG); }

}  // namespace tarvo
