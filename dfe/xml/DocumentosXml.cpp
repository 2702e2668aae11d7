#include "dfe/xml/DocumentosXml.h"

#include <string>
#include <utility>
#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/Signature.h"

namespace tarvo {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The starts of the element <nome (followed by a blank, ">" or "/"), walked forward as the
// limits of the documents grow.
class TInicios {
public:
  TInicios(std::string_view texto, const std::string& nome) : FTexto(texto), FAbre("<" + nome), FProcura(FAbre) {}

  // The last start at or before limite that is not before de; npos when there is none. The
  // limits asked for never go back.
  std::size_t Ultimo(std::size_t de, std::size_t limite) {
    while (true) {
      if (!FTemProximo) {
        FProximo = ProximoValido(FVarrido);
        FTemProximo = true;
      }
      if (FProximo == npos || FProximo > limite) break;
      FUltimo = FProximo;
      FVarrido = FProximo + 1;
      FTemProximo = false;
    }
    return FUltimo != npos && FUltimo >= de ? FUltimo : npos;
  }

private:
  std::size_t ProximoValido(std::size_t de) {
    for (std::size_t p = FProcura.Achar(FTexto, de); p != npos; p = FProcura.Achar(FTexto, p + 1)) {
      const std::size_t depois = p + FAbre.size();
      if (depois < FTexto.size()) {
        const char c = FTexto[depois];
        if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') return p;
      }
    }
    return npos;
  }

  std::string_view FTexto;
  std::string FAbre;
  TBuscaLembrada FProcura;
  std::size_t FVarrido = 0;
  bool FTemProximo = false;
  std::size_t FProximo = npos;
  std::size_t FUltimo = npos;
};

// An envelope's starts and closings: the closing after a document's end and the one after the
// envelope's start are two series of searches, each going forward.
struct TEnvelope {
  TEnvelope(std::string_view texto, const std::string& nome)
      : Fecha("</" + nome + ">"), Inicios(texto, nome), FechaAposDocumento(Fecha), FechaAposInicio(Fecha) {}
  std::string Fecha;
  TInicios Inicios;
  TBuscaLembrada FechaAposDocumento;
  TBuscaLembrada FechaAposInicio;
};

}  // namespace

std::vector<std::string_view> SepararDocumentosXmlVistas(std::string_view texto, const std::string& ATagDocumento,
                                                         const std::vector<std::string>& AEnvelopes) {
  std::vector<std::string_view> documentos;
  const std::string fechaDocumento = "</" + ATagDocumento + ">";
  // Every search goes forward from where the last of its series stood: the searches of all the
  // documents walk the text once between them (a search from each document to the text's end
  // would walk it once for every document).
  TBuscaLembrada fimDoDocumento(fechaDocumento);
  TInicios iniciosDoDocumento(texto, ATagDocumento);
  std::vector<TEnvelope> envelopes;
  envelopes.reserve(AEnvelopes.size());
  for (const std::string& e : AEnvelopes) envelopes.emplace_back(texto, e);
  // Positions are in the whole text; the rest to split starts at resto.
  std::size_t resto = 0;
  while (true) {
    const std::size_t fimDoc = fimDoDocumento.Achar(texto, resto);
    if (fimDoc == npos) break;

    std::size_t inicio = npos;
    std::size_t fim = npos;
    for (TEnvelope& envelope : envelopes) {
      const std::size_t f = envelope.FechaAposDocumento.Achar(texto, fimDoc);
      if (f == npos) continue;
      const std::size_t i = envelope.Inicios.Ultimo(resto, fimDoc);
      if (i == npos) continue;
      // The envelope must not be closed before our document ends.
      if (envelope.FechaAposInicio.Achar(texto, i) != f) continue;
      inicio = i;
      fim = f + envelope.Fecha.size();
      break;
    }
    if (fim == npos) {
      inicio = iniciosDoDocumento.Ultimo(resto, fimDoc);
      if (inicio == npos) inicio = resto;
      fim = fimDoc + fechaDocumento.size();
    }
    documentos.push_back(texto.substr(inicio, fim - inicio));
    resto = fim;
  }
  return documentos;
}

std::vector<std::string> SepararDocumentosXml(std::string_view ATexto, const std::string& ATagDocumento,
                                              const std::vector<std::string>& AEnvelopes) {
  std::vector<std::string> documentos;
  for (std::string_view d : SepararDocumentosXmlVistas(ATexto, ATagDocumento, AEnvelopes)) documentos.emplace_back(d);
  return documentos;
}

void LerSignatureDoTexto(std::string_view assinado, TSignature& s) {
  // The reader takes the first Signature group, whose tags start at or after the first
  // "<Signature" or "</Signature": what comes before is no part of its answer. (The group
  // stands at the end of a note: the text before it is skipped through memmem.)
  std::size_t inicio = std::string::npos;
  for (std::size_t p = Procurar(assinado, "Signature"); p != std::string::npos; p = Procurar(assinado, "Signature", p + 1)) {
    if (p >= 1 && assinado[p - 1] == '<') inicio = p - 1;
    else if (p >= 2 && assinado[p - 1] == '/' && assinado[p - 2] == '<') inicio = p - 2;
    if (inicio != std::string::npos) break;
  }
  if (inicio == std::string::npos) return;
  TLeitor leitor;
  leitor.Arquivo = std::string(assinado.substr(inicio));
  leitor.Grupo = leitor.rExtrai(1, "Signature");
  if (leitor.Grupo.empty()) return;
  s.URI = leitor.rAtributo("Reference URI=").AsString();
  s.DigestValue = leitor.rCampo(TZUReTipoCampo::tcStr, "DigestValue").AsString();
  s.SignatureValue = leitor.rCampo(TZUReTipoCampo::tcStr, "SignatureValue").AsString();
  s.X509Certificate = leitor.rCampo(TZUReTipoCampo::tcStr, "X509Certificate").AsString();
}

}  // namespace tarvo
