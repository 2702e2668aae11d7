/*
 * Consults, prints, exports to PDF and cancels one stored NFS-e, identified by its RPS number and
 * series. The routines share the state behind DMNFSe: cdsNota holds the open row, and the
 * component's note list holds what was last loaded or answered, so a later step can replace what
 * an earlier one left there. A routine configures the component, opens the row, loads or requests
 * the note, then prints it or writes the row and a history entry. Which request goes to the city
 * depends on the methods its provider offers. Consulting and printing raise on failure, while
 * cancelling turns a failed request into a history entry.
 */
#include "core/nfse/RotinasNFSe.h"

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/datamodules/DMNFSe.h"
#include "core/persistence/DmView.h"
#include "dfe/base/Currency.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"

namespace tarvo {

nfse::TNotasFiscais& NotasNFSe() { return DMNFSe->ZUReNFSeX().NotasFiscais(); }

nfse::TNotaFiscal* PrimeiraNotaNFSe() { return NotasNFSe().Count() > 0 ? NotasNFSe().Items(0) : nullptr; }

namespace {

// Empty both when there is no note and when the note has no NFS-e XML, so callers need one test
// for "nothing came back".
std::string XmlDaPrimeira() {
  nfse::TNotaFiscal* n = PrimeiraNotaNFSe();
  return n ? n->XmlNfse() : std::string();
}

// The row of the key, opened on DMNFSe->cdsNota.
bool AbrirNota(int numeroRps, int serie) { return DMNFSe->AbrirNota(AmbienteNFSe(), numeroRps, serie); }

std::string Campo(const char* nome) { return Trim(DMNFSe->cdsNota.FieldByName(nome).AsString()); }

// Also false while no provider is set, which sends callers down the branch for a method that is
// not offered.
bool Oferecida(nfse::TMetodo metodo) {
  const nfse::TZUReNFSeXProvider* p = DMNFSe->ZUReNFSeX().Provider();
  return p && p->ConfigGeral().Oferecidas.Contem(metodo);
}

// The city answers the consultation by NFS-e number (the national API does not: it answers by
// access key and by declaration Id).
bool ConsultaPorNumeroOferecida() {
  return Oferecida(nfse::TMetodo::tmConsultarNFSe) || Oferecida(nfse::TMetodo::tmConsultarNFSePorFaixa);
}

// The city's errors of the last answer, one a line, after a line break; empty without any.
std::string ErrosDaResposta(const nfse::TNFSeWebserviceResponse& r) {
  std::string t;
  for (int i = 0; i < r.Erros.Count(); ++i)
    t += "\r\n" + Trim(r.Erros.Items(i)->Codigo + " - " + r.Erros.Items(i)->Descricao);
  return t;
}

// The access key of the row's NFS-e: the stored one, else the one the city gives for the
// declaration as it was sent (its Id made, as at the emission, from the configured issuer).
std::string ChaveDaNota(int numeroRps) {
  // Works on the row already open in cdsNota, so AbrirNota must have succeeded first. Without a
  // stored key it replaces the note list with the declaration from FILE_REC and makes a request to
  // the city.
  const std::string guardada = Campo("CHNFE");
  if (!guardada.empty()) return guardada;
  NotasNFSe().Clear();
  NotasNFSe().LoadFromString(DMNFSe->cdsNota.FieldByName("FILE_REC").AsString(), true);
  nfse::TNotaFiscal* n = PrimeiraNotaNFSe();
  if (!n) throw EZUReException("RPS " + std::to_string(numeroRps) + ": o XML gravado não contém RPS");
  PrestadorDoEmitente(n->NFSe().Prestador);
  n->GerarXML();
  nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
  c.ConsultarDPSPorChave(n->NFSe().InfID.ID);
  const nfse::TNFSeConsultaNFSeporRpsResponse& r = c.WebService().ConsultaNFSeporRps;
  const std::string chave = Trim(r.idNota);
  if (chave.empty())
    throw EZUReException("Número RPS <" + std::to_string(numeroRps) +
                         "> não encontrado no WebService da Prefeitura..\r\n..: CNFSe-002 :.." + ErrosDaResposta(r));
  return chave;
}

// The guard of one routine's work on the global transaction: a failure rolls it back and
// reaches the caller as a plain error with its message.
template <class F>
void EmTransacao(F&& trabalho) {
  try {
    // The work must call Commit itself. The guard lives inside the try, so on an exception it is
    // destroyed, and the rollback done, before the handler raises the new error. The original
    // exception type is lost on the way: callers can rely on EZUReException and its text.
    TTransacaoGlobal t;
    trabalho(t);
  } catch (const std::exception& e) {
    throw EZUReException(e.what());
  }
}

// The stored NFS-e of the row loaded as it is, for the print-out.
void CarregarNFSeArmazenada(const std::string& xml) {
  // Emptied first, so a failed load cannot leave an earlier note in the list to be printed in
  // place of this one.
  NotasNFSe().Clear();
  bool lida = false;
  try {
    lida = NotasNFSe().LoadFromString(xml, false);
  } catch (const std::exception&) {
    lida = false;
  }
  // A parse exception, a refused load and an empty list all end in the same advice to the user:
  // update the status, then print.
  if (!lida || NotasNFSe().Count() == 0)
    throw EZUReException("Por gentileza clique no botão Atualizar Status e depois no botão Imprimir...");
}

// A note stored as cancelled prints as cancelled.
void MarcarCancelada(nfse::TNFSe& nota) {
  if (DMNFSe->cdsNota.FieldByName("STSCOD").AsInteger() == 35) nota.SituacaoNfse = nfse::TStatusNFSe::snCancelado;
  // Assigned in both directions, because the DANFSe component is shared and would otherwise keep
  // the mark of the note handled before.
  DMNFSe->ZUReNFSeXDANFSeFR().Cancelada = nota.SituacaoNfse == nfse::TStatusNFSe::snCancelado;
}

}  // namespace

void PrestadorDoEmitente(nfse::TDadosPrestador& p) {
  p.RazaoSocial = Emitente.xNome;
  p.NomeFantasia = Emitente.xFant;
  p.IdentificacaoPrestador.CpfCnpj = Emitente.CNPJCPF;
  p.IdentificacaoPrestador.InscricaoMunicipal = Emitente.IM;
  p.IdentificacaoPrestador.InscricaoEstadual = Emitente.IE;
  p.Endereco.Endereco = Emitente.xLgr;
  p.Endereco.Numero = Emitente.nro;
  p.Endereco.Complemento = Emitente.xCpl;
  p.Endereco.Bairro = Emitente.xBairro;
  p.Endereco.CodigoMunicipio = Emitente.cMun;
  p.Endereco.UF = Emitente.UF;
  p.Endereco.CEP = Emitente.CEP;
  p.Endereco.xMunicipio = Emitente.xMun;
}

std::int64_t NumeroNFSeInteiro(const std::string& texto) {
  const std::string t = Trim(texto);
  // Eighteen digits always fit in 64 bits; the national number has up to 13.
  if (t.empty() || OnlyNumbers(t) != t || t.size() > 18) throw EZUReException("Número da NFS-e inválido: \"" + t + "\"");
  // Leading zeros vanish: "000123" becomes 123. Signs, dots and inner spaces were refused above,
  // since OnlyNumbers would have changed the text.
  return std::stoll(t);
}

std::string ChaveDeAcessoGuardada(const nfse::TNFSe& nota) {
  // The empty result tells ConsultaNFSe to leave CHNFE as it is.
  if (!Oferecida(nfse::TMetodo::tmConsultarNFSePorChave)) return {};
  return Utf8Substr(Trim(nota.ChaveAcesso), 0, 50);
}

std::string& NumeroNFSeAtual() {
  // One value for the whole process, created at the first call. Callers assign through the
  // returned reference, so a number found by RPS is there for the consultation by number that
  // follows.
  static std::string numero;
  return numero;
}

bool NFSeCancelada(const nfse::TNFSe& nota) {
  return nota.SituacaoNfse == nfse::TStatusNFSe::snCancelado ||
         !nota.NfseCancelamento.Pedido.IdentificacaoNfse.Numero.empty();
}

std::string DescricaoServicoCNAE(std::string_view codigo) {
  static const struct {
    const char* Codigo;
    const char* Descricao;
  } kCodigosInteiros[] = {
      {"331210200", "manutencao e reparacao de aparelhos e instrumentos de medida, teste e controle"},
      {"331210300",
       "manutencao e reparacao de aparelhos eletromedicos e eletroterapeuticos e equipamentos de irradiacao"},
      {"461840200",
       "representantes comerciais e agentes do comercio de instrumentos e materiais odonto-medico-hospitalares"},
      {"829979901", "outras atividades de servicos prestados principalmente as empresas nao especificadas anteriormente"},
  },
    kSubclasses[] = {
        {"4664800",
         "Comércio atacadista de máquinas, aparelhos e equipamentos para uso odonto-médico-hospitalar; partes e peças"},
        {"3312103", "Manutenção e reparação de aparelhos eletromédicos e eletroterapêuticos e equipamentos de irradiação"},
        {"3321000", "Instalação de máquinas e equipamentos industriais"},
        {"4618402",
         "Representantes comerciais e agentes do comércio de instrumentos e materiais odonto-médico-hospitalares"},
        {"7739002", "Aluguel de equipamentos científicos, médicos e hospitalares, sem operador"},
    };
  const std::string digitos = OnlyNumbers(codigo);
  // Whole codes go first because some also begin with a listed subclass: "331210300" matches here,
  // although its first seven digits, "3312103", would give the differently written text of the
  // second table.
  for (const auto& c : kCodigosInteiros)
    if (digitos == c.Codigo) return c.Descricao;
  // Punctuation is already gone, so "3312-1/03" arrives as "3312103" and matches. A code shorter
  // than seven digits is compared as it is and finds nothing.
  const std::string sete = digitos.substr(0, 7);
  for (const auto& c : kSubclasses)
    if (sete == c.Codigo) return c.Descricao;
  return {};
}

void BuscarNumeroNFSePorRps(const std::string& numeroRps, int serie) {
  // Series 1 goes out as "00001". The answer stays in the note list, where the caller reads it.
  DMNFSe->ZUReNFSeX().ConsultarNFSePorRps(numeroRps, PadLeft(std::to_string(serie), 5, '0'),
                                          std::to_string(AmbienteNFSe()), "", "", "");
  if (NotasNFSe().Count() == 0)
    throw EZUReException("RPS <" + numeroRps + "> não encontrado no WebService da Prefeitura de Santos..\r\r\n" +
                         "..: CNFSe-001 :..");
  NumeroNFSeAtual() = NotasNFSe().Items(0)->NFSe().Numero;
}

// Takes one of three routes to the note: by access key where the city does not consult by number,
// by stored number or else by RPS in other cities, and for kMunicipioSantos by number in any case,
// after finding it by RPS if need be. The routes meet again at the reopened row, which is then
// updated from the first note of the list.
void ConsultaNFSe(int numeroRps, int serie) {
  ConfigurarNFSe();
  if (numeroRps <= 0) return;
  nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
  EmTransacao([&](TTransacaoGlobal& t) {
    if (!AbrirNota(numeroRps, serie) || Campo("FILE_REC").empty()) {
      // Nothing to consult: the untouched transaction is closed normally, and the return leaves
      // only the lambda.
      t.Commit();
      return;
    }
    TRowSet& nota = DMNFSe->cdsNota;
    NotasNFSe().Clear();
    NotasNFSe().LoadFromString(nota.FieldByName("FILE_REC").AsString(), true);
    const std::string numeroNFSe = Campo("NFS_NUMERO_NFSE");
    if (!ConsultaPorNumeroOferecida()) {
      const std::string chave = ChaveDaNota(numeroRps);
      c.ConsultarNFSePorChave(chave);
      // The RPS loaded above may itself sit in the list, so an answer is recognised by its NFS-e
      // XML and not by the note count.
      if (XmlDaPrimeira().empty())
        throw EZUReException("Chave NFSe <" + chave + "> não encontrada no WebService da Prefeitura..\r\n" +
                             "..: CNFSe-003 :.." + ErrosDaResposta(c.WebService().ConsultaNFSe));
      NumeroNFSeAtual() = PrimeiraNotaNFSe()->NFSe().Numero;
    } else if (Emitente.cMun != kMunicipioSantos) {
      // A stored "0" counts as no number yet, just like an empty field.
      if (!numeroNFSe.empty() && numeroNFSe != "0") {
        NumeroNFSeAtual() = numeroNFSe;
        c.ConsultarNFSePorNumero(numeroNFSe, 1);
        if (XmlDaPrimeira().empty())
          throw EZUReException("Numero NFSe <" + numeroNFSe + "> não encontrado no WebService da Prefeitura..\r\n" +
                               "..: CNFSe-003 :..");
      } else {
        BuscarNumeroNFSePorRps(std::to_string(numeroRps), serie);
        if (XmlDaPrimeira().empty())
          throw EZUReException("Número RPS <" + std::to_string(numeroRps) +
                               "> não encontrado no WebService da Prefeitura..\r\n..: CNFSe-002 :..");
      }
    } else {
      if (!numeroNFSe.empty() && numeroNFSe != "0")
        NumeroNFSeAtual() = numeroNFSe;
      else
        BuscarNumeroNFSePorRps(std::to_string(numeroRps), serie);
      // Asked by number even when the RPS was consulted a moment ago; the note must then also be
      // confirmed, not merely present.
      c.ConsultarNFSePorNumero(NumeroNFSeAtual(), 1);
      if (!PrimeiraNotaNFSe() || !PrimeiraNotaNFSe()->Confirmada())
        throw EZUReException("Nota Fiscal de Serviço <" + numeroNFSe +
                             "> não encontrada no WebService da Prefeitura de Santos..\r\r\n..: ConsultaNFSe-002 :..");
    }
    // The consultation's answer may have been read into a new list: the row is the key.
    if (!AbrirNota(numeroRps, serie)) throw EZUReException("RPS " + std::to_string(numeroRps) + " não localizado");
    const nfse::TNFSe& nfse = PrimeiraNotaNFSe()->NFSe();
    const std::string xml = PrimeiraNotaNFSe()->XmlNfse();
    const bool cancelada = NFSeCancelada(nfse);
    nota.Edit();
    nota.FieldByName("FILE_XML").SetAsString(xml);
    // Both cancellation fields are rewritten on each consultation, so a note the city now reports
    // as valid loses marks left from before.
    if (cancelada) {
      nota.FieldByName("FILE_CAN").SetAsString(xml);
      nota.FieldByName("NPROTCAN").SetAsString("ERRO DE EMISSÃO");
    } else {
      nota.FieldByName("FILE_CAN").Clear();
      nota.FieldByName("NPROTCAN").Clear();
    }
    // A number that is not plain digits raises here, before Post, and EmTransacao undoes the edit.
    nota.FieldByName("NFS_NUMERO_NFSE").SetAsInteger(NumeroNFSeInteiro(nfse.Numero));
    // The national NFS-e's verification code is its whole key, which CHNFE keeps.
    nota.FieldByName("NPROT").SetAsString(Utf8Substr(nfse.CodigoVerificacao, 0, 25));
    // Written only when there is a key, so a key stored earlier is not wiped by an answer without
    // one.
    if (const std::string chave = ChaveDeAcessoGuardada(nfse); !chave.empty())
      nota.FieldByName("CHNFE").SetAsString(chave);
    // The net value arrives as a double and is stored with two decimals: 99.999 becomes 100.00.
    nota.FieldByName("VLNOTA").SetAsCurrency(Currency::FromDouble(nfse.Servico.Valores.ValorLiquidoNfse).Round(2));
    nota.Post();
    if (cancelada)
      DMNFSe->GravaLog("CANCELADA", 35, numeroRps);
    else
      DMNFSe->GravaLog("AUTORIZADA", 25, numeroRps);
    t.Commit();
  });
}

// Printing and PDF run in two separate transactions, and GerarPDFNFSe loads the stored XML anew,
// so the provider data replaced here for the paper does not reach the PDF. A row without XML
// passes through both without output.
void ImprimirNFSe(int numeroRps, int serie) {
  ConfigurarNFSe();
  if (numeroRps > 0) {
    EmTransacao([&](TTransacaoGlobal& t) {
      if (AbrirNota(numeroRps, serie) && !Campo("FILE_XML").empty()) {
        CarregarNFSeArmazenada(DMNFSe->cdsNota.FieldByName("FILE_XML").AsString());
        nfse::TNFSe& n = NotasNFSe().Items(0)->NFSe();
        MarcarCancelada(n);
        // The provider is printed as the company is configured, whatever the city answered.
        PrestadorDoEmitente(n.Prestador);
        // PrestadorDoEmitente does not fill the telephone, so it is set apart.
        n.Prestador.Contato.Telefone = Emitente.fone;
        if (Emitente.cMun == "3550308") DMNFSe->ZUReNFSeXDANFSeFR().Prefeitura = Emitente.xMun;
        // For this municipality the table text replaces the one in the XML; a code outside the
        // table gives an empty description.
        if (Emitente.cMun == "3509502")
          n.Servico.xItemListaServico = DescricaoServicoCNAE(n.Servico.CodigoTributacaoMunicipio);
        DMNFSe->ImprimirNotas(NotasNFSe());
      }
      t.Commit();
    });
  }
  GerarPDFNFSe(numeroRps, serie);
}

void GerarPDFNFSe(int numeroRps, int serie) {
  ConfigurarNFSe();
  if (numeroRps <= 0) return;
  EmTransacao([&](TTransacaoGlobal& t) {
    if (AbrirNota(numeroRps, serie) && !Campo("FILE_XML").empty()) {
      CarregarNFSeArmazenada(DMNFSe->cdsNota.FieldByName("FILE_XML").AsString());
      // The mark follows the note being written, not the last one printed.
      MarcarCancelada(NotasNFSe().Items(0)->NFSe());
      // The folder follows the issuer and issue date of the row, not today's date, so writing the
      // PDF again later targets the same folder.
      const std::string pasta = TDMNFSe::PastaArquivoNFSe("pdf", Campo("CNPJ_EMITENTE"),
                                                          DMNFSe->cdsNota.FieldByName("EMISSAO").AsDateTime());
      // Creates missing parent folders too and accepts one that already exists.
      std::filesystem::create_directories(pasta);
      DMNFSe->ZUReNFSeXDANFSeFR().SetPathPDF(pasta);
      NotasNFSe().ImprimirPDF();
    }
    t.Commit();
  });
}

namespace {

// The cancellation as an event of the note's key, for a city that registers it so (the
// national API has no cancellation of its own). The event the city returns is the proof
// FILE_CAN keeps: the NFS-e document itself does not change when it is cancelled.
void CancelarPorEvento(int numeroRps, const std::string& motivo, int serie, const std::string& codigo) {
  // The request runs outside any transaction opened here; only the storing of its result is
  // wrapped in one. Exceptions go up to CancelarNFSe, which logs them.
  nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
  nfse::TInfEvento evento;
  nfse::TpedRegEvento& p = evento.pedRegEvento;
  p.tpAmb = AmbienteNFSe();
  p.verAplic = "Tarvo";
  // Written with the state's offset: the state's clock, whatever the machine's zone.
  p.dhEvento = DataHoraAtualTimeZone(c.Configuracoes().WebServices().TimeZoneConf(), c.Configuracoes().WebServices().UF());
  // May need a request of its own when CHNFE is empty, and raises if the city knows no key for the
  // declaration.
  p.chNFSe = ChaveDaNota(numeroRps);
  p.nPedRegEvento = 1;
  p.tpEvento = nfse::TtpEvento::teCancelamento;
  // The caller passes "1", which gives 1; a text that is not a number falls back to 1 as well.
  p.cMotivo = StrToIntDef(codigo, 1);
  p.xMotivo = motivo;
  c.EnviarEvento(evento);
  // A reference into the component, read again when FILE_CAN is written, so no other request
  // should be put between the two.
  const nfse::TNFSeEnviarEventoResponse& r = c.WebService().EnviarEvento;
  // A refusal is an ordinary outcome: it is logged with status 31 and the row keeps its fields.
  if (!r.SucessoCanc) {
    const std::string erros = Trim(ErrosDaResposta(r));
    DMNFSe->GravaLog(erros.empty() ? "NFS-e não cancelada" : erros, 31, numeroRps);
    return;
  }
  EmTransacao([&](TTransacaoGlobal& t) {
    if (!AbrirNota(numeroRps, serie)) throw EZUReException("RPS " + std::to_string(numeroRps) + " não localizado");
    TRowSet& nota = DMNFSe->cdsNota;
    nota.Edit();
    nota.FieldByName("FILE_CAN").SetAsString(r.ArquivoRetorno);
    nota.FieldByName("NPROTCAN").SetAsString(codigo);
    nota.Post();
    DMNFSe->GravaLog("CANCELADA", 35, numeroRps);
    t.Commit();
  });
}

}  // namespace

void CancelarNFSe(int numeroRps, const std::string& motivo, int serie) {
  ConfigurarNFSe();
  nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
  // Nothing stored, nothing to cancel.
  if (!AbrirNota(numeroRps, serie)) return;
  NotasNFSe().Clear();
  NotasNFSe().NumeroLote = Campo("NFS_NUMERO_RPS");
  // Copied out now, because the row is opened again later and the requests below need these values
  // as they were stored.
  const std::string numeroNFSe = Campo("NFS_NUMERO_NFSE");
  const std::string chave = Campo("CHNFE");
  const std::string codigoVerificacao = Campo("NPROT");
  // Logged before any request goes out, so the attempt is on record even if the city never
  // answers.
  DMNFSe->GravaLog("Solicitado o cancelamento", 30, numeroRps);
  try {
    // The direct cancellation is preferred; the event is used where only the event is offered.
    if (!Oferecida(nfse::TMetodo::tmCancelarNFSe) && Oferecida(nfse::TMetodo::tmEnviarEvento)) {
      CancelarPorEvento(numeroRps, motivo, serie, "1");
      return;
    }
    nfse::TInfCancelamento pedido;
    pedido.NumeroNFSe = numeroNFSe;
    // Key and verification code are optional: without a stored value the field is left unset.
    if (!chave.empty()) pedido.ChaveNFSe = chave;
    pedido.CodCancelamento = "1";
    pedido.MotCancelamento = motivo;
    pedido.NumeroLote = std::to_string(numeroRps);
    if (!codigoVerificacao.empty()) pedido.CodVerificacao = codigoVerificacao;
    c.CancelarNFSe(pedido);
    // Success is judged by asking for the note again and looking at its state, not by the reply to
    // the cancellation. That reply is still read below for the reason of a refusal.
    c.ConsultarNFSePorNumero(numeroNFSe, 1);
    // Every history row above was applied at once: no transaction of the connection is open.
    if (PrimeiraNotaNFSe() && NFSeCancelada(PrimeiraNotaNFSe()->NFSe())) {
      EmTransacao([&](TTransacaoGlobal& t) {
        // Opened again inside the transaction; if the row is gone, the exception ends in the
        // handler below as a status-31 entry.
        if (!AbrirNota(numeroRps, serie)) throw EZUReException("RPS " + std::to_string(numeroRps) + " não localizado");
        TRowSet& nota = DMNFSe->cdsNota;
        nota.Edit();
        nota.FieldByName("FILE_CAN").SetAsString(PrimeiraNotaNFSe()->XmlNfse());
        nota.FieldByName("NPROTCAN").SetAsString(pedido.CodCancelamento);
        nota.Post();
        DMNFSe->GravaLog("CANCELADA", 35, numeroRps);
        t.Commit();
      });
    } else {
      const nfse::TNFSeCancelaNFSeResponse& r = c.WebService().CancelaNFSe;
      std::string mensagem = r.RetCancelamento.MsgCanc;
      // Without the city's message, the errors it gave tell why.
      for (int i = 0; mensagem.empty() && i < r.Erros.Count(); ++i)
        mensagem = Trim(r.Erros.Items(i)->Codigo + " - " + r.Erros.Items(i)->Descricao);
      DMNFSe->GravaLog(mensagem.empty() ? "NFS-e não cancelada" : mensagem, 31, numeroRps);
    }
  } catch (const std::exception& e) {
    // The caller gets no exception for a failed request, so the history is where the failure
    // shows.
    DMNFSe->GravaLog(e.what(), 31, numeroRps);
  }
}

}  // namespace tarvo
