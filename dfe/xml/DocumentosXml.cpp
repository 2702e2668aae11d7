#include "dfe/xml/DocumentosXml.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/Leitor.h"
#include "dfe/xml/Signature.h"

namespace tarvo {

namespace {

// The start of the element <nome (followed by a blank, ">" or "/") at or before limite; npos
// when there is none. The text is walked forward through memmem, which skips ahead: a search
// back from "<" to "<" stops at every tag of a long note.
std::size_t InicioDoElemento(std::string_view texto, const std::string& nome, std::size_t limite) {
  const std::string abre = "<" + nome;
  std::size_t achado = std::string::npos;
  for (std::size_t p = Procurar(texto, abre); p != std::string::npos && p <= limite; p = Procurar(texto, abre, p + 1)) {
    const std::size_t depois = p + abre.size();
    if (depois < texto.size()) {
      const char c = texto[depois];
      if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') achado = p;
    }
  }
  return achado;
}

}  // namespace

std::vector<std::string_view> SepararDocumentosXmlVistas(std::string_view resto, const std::string& ATagDocumento,
                                                         const std::vector<std::string>& AEnvelopes) {
  std::vector<std::string_view> documentos;
  const std::string fechaDocumento = "</" + ATagDocumento + ">";
  while (true) {
    const std::size_t fimDoc = Procurar(resto, fechaDocumento);
    if (fimDoc == std::string::npos) break;

    std::size_t inicio = std::string::npos;
    std::size_t fim = std::string::npos;
    for (const std::string& envelope : AEnvelopes) {
      const std::string fecha = "</" + envelope + ">";
      const std::size_t f = Procurar(resto, fecha, fimDoc);
      if (f == std::string::npos) continue;
      const std::size_t i = InicioDoElemento(resto, envelope, fimDoc);
      if (i == std::string::npos) continue;
      // The envelope must not be closed before our document ends.
      if (Procurar(resto, fecha, i) != f) continue;
      inicio = i;
      fim = f + fecha.size();
      break;
    }
    if (fim == std::string::npos) {
      inicio = InicioDoElemento(resto, ATagDocumento, fimDoc);
      if (inicio == std::string::npos) inicio = 0;
      fim = fimDoc + fechaDocumento.size();
    }
    documentos.push_back(resto.substr(inicio, fim - inicio));
    resto.remove_prefix(fim);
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
