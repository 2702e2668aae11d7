/*
 * Prints one correction letter of a note. A single query brings the letter, its note and whether
 * it is the latest valid one; the issuer's data then come from the settings for an issued note, or
 * from the stored XML for a received one. Everything is copied into a one-row "Carta" data set of
 * the report, which ends as a PDF file or in the preview. The silencioso flag decides whether a
 * missing letter or protocol stops the caller with an exception.
 */
#include "core/documents/ImpressaoCCe.h"

#include <fstream>
#include <iterator>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/Leitor.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/report/Relatorio.h"

namespace tarvo {

namespace {

// 11 digits in the CPF layout, 14 in the CNPJ one; anything else is not a document and shows "0".
std::string FormatarDocumentoCCe(const std::string& documento) {
  // Only the length is tested, so the number must come as bare digits: 11122233344 gives
  // 111.222.333-44 and 11222333000144 gives 11.222.333/0001-44. A CPF that already has its
  // punctuation is 14 characters long and would be cut up as a CNPJ.
  const std::string d = Trim(documento);
  if (d.size() == 11) return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
  if (d.size() == 14)
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
  return "0";
}

// The registration time as the authority wrote it (its own offset, not shifted to ours).
std::string EmitidoCCe(const std::string& xml) {
  if (Trim(xml).empty()) return "";
  TLeitor leitor;
  leitor.Arquivo = xml;
  // The groups are opened from the outside in, retEvento and then infEvento within it, before the
  // date is read; when either is absent there is no registration time to show.
  if (leitor.rExtrai(1, "retEvento").empty() || leitor.rExtrai(2, "infEvento").empty()) return "";
  const std::string dh = Trim(leitor.rCampo(TZUReTipoCampo::tcStr, "dhRegEvento").AsString());
  // The length and separators are checked first so that the fixed positions cut below exist.
  // "2024-03-05T14:07:09-03:00" becomes "05/03/2024 - 14:07:09", with the offset left out.
  if (dh.size() < 19 || dh[4] != '-' || dh[7] != '-' || dh[10] != 'T') return "";
  return dh.substr(8, 2) + "/" + dh.substr(5, 2) + "/" + dh.substr(0, 4) + " - " + dh.substr(11, 8);
}

}  // namespace

void ImprimirCCe(int notaId, int sequencia, const std::string& pathPDF, TDateTime dtSefaz, bool silencioso) {
  if (!DmConnect) throw EZUReException("Módulos de dados não criados");
  // MAXSEQ is TRUE only for the highest sequence that has a protocol. With letters 1 and 2
  // registered and 3 not, letter 2 gets TRUE, 1 and 3 get FALSE. If no letter of the note has a
  // protocol, the MAX is null, the comparison does not hold and the result is FALSE.
  TRowSet carta(DmConnect->dbxConexao, "CDSNOTACCE", "NOTACCE", {"CCE_ID"},
                "SELECT C.CCE_PROTOCOLO, N.CHNFE, N.NUMERO, C.CCE_SEQUENCIA, C.CCE_TEXTO, "
                "CASE WHEN C.CCE_SEQUENCIA = (SELECT MAX(M.CCE_SEQUENCIA) FROM NOTACCE M WHERE M.NOTA_ID = C.NOTA_ID "
                "AND M.CCE_PROTOCOLO IS NOT NULL AND M.CCE_PROTOCOLO <> '') THEN 'TRUE' ELSE 'FALSE' END AS MAXSEQ, "
                "N.CNPJ_DESTINATARIO, N.RAZAO_DESTINATARIO, C.CCE_XML, N.FILE_XML, N.ENV_REC "
                "FROM NOTACCE C JOIN NOTA N ON N.ID = C.NOTA_ID "
                "WHERE C.NOTA_ID = :PRNOTA_ID AND C.CCE_SEQUENCIA = :PR_SEQ");
  carta.SetParametro("PRNOTA_ID", notaId);
  carta.SetParametro("PR_SEQ", sequencia);
  carta.Open();
  if (carta.IsEmpty()) {
    carta.Close();
    if (!silencioso) throw EZUReException("Erro ao abrir registro da carta de correção, entre em contato com o suporte técnico");
    return;
  }
  const std::string protocolo = carta.FieldByName("CCE_PROTOCOLO").AsString();
  // The log entries are written in both modes. With silencioso the method carries on and prints
  // the letter with an empty protocol; its MAXSEQ is then FALSE, so it also bears the warning set
  // further down.
  if (protocolo.empty()) {
    GravarLog(1, "Nota: " + std::to_string(notaId));
    GravarLog(1, "Seq: " + std::to_string(sequencia));
    if (!silencioso) {
      carta.Close();
      throw EZUReException("Esta carta não possui protocolo de autorização");
    }
  }

  // On a received note the issuer is another company, so its data cannot come from the program's
  // own settings and are taken from the note's XML; no logo is loaded for it.
  const bool recebida = carta.FieldByName("ENV_REC").AsString() == "R";
  std::string doc, nome, lgr, nro, bairro, cep, cidade, uf, logo;
  if (!recebida) {
    doc = LerValorIni("Emitente", "CNPJ");
    nome = LerValorIni("Emitente", "RazaoSocial");
    lgr = LerValorIni("Emitente", "Logradouro");
    nro = LerValorIni("Emitente", "Numero");
    bairro = LerValorIni("Emitente", "Bairro");
    cep = LerValorIni("Emitente", "CEP");
    cidade = LerValorIni("Emitente", "Cidade");
    uf = LerValorIni("Emitente", "UF");
    // Read in binary mode so the image bytes arrive unchanged; without the file the logo stays
    // empty and its field is not set.
    std::ifstream arquivo(PastaPrograma() + "LOGO.BMP", std::ios::binary);
    if (arquivo) logo.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
  } else {
    // A component of the letter's own, so that the program's note list is left as it was.
    auto componente = TZUReDFe::Criar<nfe::TRAVuZEv>();
    try {
      componente->NotasFiscais().LoadFromString(carta.FieldByName("FILE_XML").AsString());
    } catch (const std::exception&) {
      // Empties the list after a failed load, so the count test below cannot pick up a half-read
      // note. The letter still prints, with blank issuer fields and "0" as the document.
      componente->NotasFiscais().Clear();
    }
    if (componente->NotasFiscais().Count() > 0) {
      const nfe::TEmit& emitente = componente->NotasFiscais().Items(0)->NFe().Emit;
      doc = emitente.CNPJCPF;
      nome = emitente.xNome;
      lgr = emitente.EnderEmit.xLgr;
      nro = emitente.EnderEmit.nro;
      bairro = emitente.EnderEmit.xBairro;
      cep = std::to_string(emitente.EnderEmit.CEP);
      cidade = emitente.EnderEmit.xMun;
      uf = emitente.EnderEmit.UF;
    }
  }

  printouts::TRelatorio relatorio;
  relatorio.CarregarDeRecurso("CartaCorrecao.xml");
  printouts::TConjuntoDados& dados = relatorio.Dados().Criar("Carta");
  // The fields are declared before the row is appended, and each Definir below uses one of these
  // names; a new value needs its name added here too.
  dados.DefinirCampos(
      "CHNFE:X CCE_PROTOCOLO:X ID:X CCE_SEQUENCIA:X ORGAO:X CCE_TEXTO:X RotuloDocumento:X Documento:X Razao:X "
      "Logradouro:X Cep:X Logo:X Aviso1:X Aviso2:X Emitido:X Destinatario:X");
  dados.Anexar();
  const std::string chave = carta.FieldByName("CHNFE").AsString();
  dados.Definir("CHNFE", chave);
  dados.Definir("CCE_PROTOCOLO", protocolo);
  dados.Definir("ID", carta.FieldByName("NUMERO").AsString());
  dados.Definir("CCE_SEQUENCIA", carta.FieldByName("CCE_SEQUENCIA").AsString());
  // The first two digits of an access key are the state code of the issuer. An empty key gives an
  // empty text here, not an exception.
  dados.Definir("ORGAO", chave.substr(0, 2));
  // The letter's text is stored with its ampersands escaped, as the event carries it.
  dados.Definir("CCE_TEXTO", StringReplace(carta.FieldByName("CCE_TEXTO").AsString(), "&amp;", "&"));
  dados.Definir("RotuloDocumento", std::string(Trim(doc).size() == 14 ? " CNPJ:" : " CPF:"));
  dados.Definir("Documento", " " + FormatarDocumentoCCe(doc));
  dados.Definir("Razao", " " + nome);
  if (!logo.empty()) dados.Definir("Logo", logo);
  dados.Definir("Logradouro", " " + lgr + "," + nro + " - " + bairro);
  dados.Definir("Cep", " " + cep + " - " + cidade + " - " + uf);
  // A letter replaced by a later registered one still prints, but with the notice that it has no
  // fiscal validity.
  if (Trim(carta.FieldByName("MAXSEQ").AsString()) == "FALSE") {
    dados.Definir("Aviso1", PadRight("  Atenção ....", 68));
    dados.Definir("Aviso2", std::string("Sem Validade Fiscal"));
  }
  std::string emitido = EmitidoCCe(carta.FieldByName("CCE_XML").AsString());
  // The caller's time stands in for a letter whose stored answer holds none.
  if (emitido.empty() && dtSefaz != 0) emitido = FormatDateTime("dd/mm/yyyy - hh:nn:ss", dtSefaz);
  dados.Definir("Emitido", emitido);
  dados.Definir("Destinatario", FormatarDocumentoCCe(carta.FieldByName("CNPJ_DESTINATARIO").AsString()) + " - " +
                                    carta.FieldByName("RAZAO_DESTINATARIO").AsString());
  // The last value has been read from the row, and the report works from its own data set, so the
  // query need not stay open while it is drawn.
  carta.Close();

  if (!pathPDF.empty()) {
    relatorio.GravarPDF(pathPDF);
  } else {
    relatorio.MostrarPreview();
  }
}

}  // namespace tarvo
