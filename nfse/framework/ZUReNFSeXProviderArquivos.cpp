// The provider's archive: returned notes kept in the component's note list, and the NFS-e, RPS,
// PDF, event and cancellation files in the configured folders.

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ValoresDaResposta.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

std::string Extensao(TFormatoArq f) {
  switch (f) {
    case TFormatoArq::tfaJson: return ".json";
    case TFormatoArq::tfaTxt: return ".txt";
    default: return ".xml";
  }
}

// The format's extension in place of every ".xml" of the file's name; the folder stays as it
// is, so the file goes where the folder operations made room for it.
std::string TrocarExtensao(const std::string& arquivo, TFormatoArq f) {
  const std::size_t barra = arquivo.find_last_of('/');
  const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
  return arquivo.substr(0, inicio) + StringReplace(arquivo.substr(inicio), ".xml", Extensao(f));
}

// The texts are carried as the program holds them (UTF-8), so a JSON or plain-text answer is
// written byte for byte as it came. An empty text is refused: an old file must never pass for
// the new one.
void GravarTexto(const std::string& arquivo, const std::string& conteudo) {
  if (conteudo.empty()) throw EZUReNFSeException("Conteúdo vazio: o arquivo " + arquivo + " não foi gravado");
  try {
    GravarArquivoDuravel(arquivo, conteudo);
  } catch (const EGravacaoArquivo& e) {
    throw EZUReNFSeException("Não foi possível gravar o arquivo: " + arquivo + " (" + e.what() + ")");
  }
}

}  // namespace

TNotaFiscal* TZUReNFSeXProvider::CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml) {
  TNotaFiscal* n = ANota;
  if (n) {
    n->SetXmlNfse(AXml);
  } else {
    TNotasFiscais& notas = FAOwner->NotasFiscais();
    notas.LoadFromString(AXml, false);
    n = notas.Items(notas.Count() - 1);
    if (!n->XmlRps().empty() && n->XmlNfseArmazenado().empty()) n->SetXmlNfseArmazenado(n->XmlRps());
  }
  // The number names the note's file: the layout's digits, or the note is refused.
  n->NFSe().Numero = NumeroDaResposta(n->NFSe().Numero, ConfigGeral().DigitosNumeroNFSe, "Número da NFS-e");
  return n;
}

TNotaFiscal* TZUReNFSeXProvider::CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml,
                                                 TNFSeWebserviceResponse& Response) {
  TNotaFiscal* n = CarregarXmlNfse(ANota, AXml);
  const std::string& alertas = n->Alertas();
  for (std::size_t i = 0; i < alertas.size();) {
    std::size_t f = alertas.find("\r\n", i);
    if (f == std::string::npos) f = alertas.size();
    if (f > i) AdicionarMensagem(Response.Alertas, X802, std::string_view(alertas).substr(i, f - i));
    i = f + 2;
  }
  return n;
}

void TZUReNFSeXProvider::SalvarXmlNfse(TNotaFiscal& ANota) {
  TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TEmitenteConfNFSe& e = cfg.Geral().Emitente();
  const TDateTime data = cfg.Arquivos().EmissaoPathNFSe() ? ANota.NFSe().DataEmissao : Now();
  ANota.SetNomeArq(IncluirSeparador(cfg.Arquivos().GetPathNFSe(e.CNPJ, e.DadosEmitente.InscricaoEstadual, data)) +
                   VerificarNomeArquivoNFSe(FAOwner->GetNumID(&ANota.NFSe())) + "-nfse.xml");
  ANota.SetConfirmada(true);
  if (!cfg.Arquivos().Salvar()) return;
  // The note's own RPS is never kept under an NFS-e name.
  const std::string& conteudo =
      ANota.XmlNfseArmazenado().empty() ? ANota.XmlEspelho() : ANota.XmlNfseArmazenado();
  if (conteudo.empty())
    throw EZUReNFSeException("A nota não tem o XML da NFS-e: o arquivo " + ANota.NomeArq() + " não foi gravado");
  const TFormatoArq formato = ConfigGeral().FormatoArqNota;
  if (formato == TFormatoArq::tfaXml) {
    FAOwner->Gravar(ANota.NomeArq(), conteudo);
    return;
  }
  ANota.SetNomeArq(TrocarExtensao(ANota.NomeArq(), formato));
  GravarTexto(ANota.NomeArq(), RemoverDeclaracaoXml(conteudo));
}

void TZUReNFSeXProvider::SalvarArquivoNfse(const std::string& ANome, const std::string& ATexto) {
  TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TEmitenteConfNFSe& e = cfg.Geral().Emitente();
  std::string arquivo =
      IncluirSeparador(cfg.Arquivos().GetPathNFSe(e.CNPJ, e.DadosEmitente.InscricaoEstadual, 0)) + VerificarNomeArquivoNFSe(ANome) + "-nfse.xml";
  if (!cfg.Arquivos().Salvar()) return;
  const std::string texto = RemoverDeclaracaoXml(ATexto);
  const TFormatoArq formato = ConfigGeral().FormatoArqNota;
  if (formato == TFormatoArq::tfaXml) {
    if (Trim(texto).empty()) throw EZUReNFSeException("Conteúdo vazio: o arquivo " + arquivo + " não foi gravado");
    FAOwner->Gravar(arquivo, texto);
    return;
  }
  GravarTexto(TrocarExtensao(arquivo, formato), texto);
}

void TZUReNFSeXProvider::SalvarPDFNfse(const std::string& ANome, const std::string& ABytes) {
  TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TEmitenteConfNFSe& e = cfg.Geral().Emitente();
  GravarTexto(
      IncluirSeparador(cfg.Arquivos().GetPathNFSe(e.CNPJ, e.DadosEmitente.InscricaoEstadual, 0)) + VerificarNomeArquivoNFSe(ANome) + "-nfse.pdf",
      ABytes);
}

void TZUReNFSeXProvider::SalvarXmlRps(TNotaFiscal& ANota) {
  TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  if (!cfg.Arquivos().Salvar()) return;
  const TFormatoArq formato = ConfigGeral().FormatoArqRecibo;
  if (formato != TFormatoArq::tfaXml) ANota.SetXmlRps(RemoverDeclaracaoXml(ANota.XmlRps()));
  if (ANota.NomeArqRps().empty()) ANota.SetNomeArqRps(ANota.CalcularNomeArquivoCompleto());
  if (ANota.XmlRps().empty())
    throw EZUReNFSeException("A nota não tem o XML do RPS: o arquivo " + ANota.NomeArqRps() + " não foi gravado");
  // Some systems take a token, a password or a pass phrase inside the RPS: the note keeps them
  // for the sending, the file never does.
  const std::string conteudo = MascararSegredosNFSe(ANota.XmlRps(), SegredosNFSe(cfg));
  if (formato == TFormatoArq::tfaXml) {
    FAOwner->Gravar(ANota.NomeArqRps(), conteudo);
    return;
  }
  ANota.SetNomeArqRps(TrocarExtensao(ANota.NomeArqRps(), formato));
  GravarTexto(ANota.NomeArqRps(), conteudo);
}

namespace {

// An event's or a cancellation's file: "<name>.xml" (the format's extension for the other
// formats, without the XML declaration) in the folder, written when the archive is switched on.
std::string SalvarNaPasta(const std::string& pasta, const std::string& nome, const std::string& texto,
                          TFormatoArq formato, bool salvar) {
  std::string arquivo = IncluirSeparador(pasta) + VerificarNomeArquivoNFSe(nome) + ".xml";
  if (formato != TFormatoArq::tfaXml) arquivo = TrocarExtensao(arquivo, formato);
  if (salvar) GravarTexto(arquivo, formato == TFormatoArq::tfaXml ? texto : RemoverDeclaracaoXml(texto));
  return arquivo;
}

}  // namespace

std::string TZUReNFSeXProvider::SalvarXmlEvento(const std::string& ANome, const std::string& ABytes) {
  TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TEmitenteConfNFSe& e = cfg.Geral().Emitente();
  return SalvarNaPasta(cfg.Arquivos().GetPathEvento(e.CNPJ, e.DadosEmitente.InscricaoEstadual, 0), ANome, ABytes,
                       ConfigGeral().FormatoArqEvento, cfg.Arquivos().Salvar());
}

std::string TZUReNFSeXProvider::SalvarXmlCancelamento(const std::string& ANome, const std::string& ATexto) {
  TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TEmitenteConfNFSe& e = cfg.Geral().Emitente();
  return SalvarNaPasta(cfg.Arquivos().GetPathCan(e.CNPJ, e.DadosEmitente.InscricaoEstadual, 0), ANome, ATexto,
                       ConfigGeral().FormatoArqEvento, cfg.Arquivos().Salvar());
}

}  // namespace tarvo::nfse
