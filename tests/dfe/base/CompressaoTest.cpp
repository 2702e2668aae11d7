// Unpacking checked against the trailers of each form: gzip's CRC-32 and length, zlib's
// Adler-32, a ZIP entry's recorded CRC-32 and length; cut data is damaged data, and the
// documents of one answer share one bound besides each one's own.

#include "dfe/base/Compressao.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dfe/base/CompressaoTestSupport.h"
#include "dfe/base/Exceptions.h"

namespace tarvo {
namespace {

using teste::Crc32DoTexto;
using teste::Zip;

const std::string kTexto = std::string(3000, 'x') + "<fim>ação</fim>";

std::string Trocar(std::string s, std::size_t posDoFim) {
  s[s.size() - posDoFim] ^= 0x55;
  return s;
}
std::string Cortar(const std::string& s, std::size_t n) { return s.substr(0, s.size() - n); }

TEST(CompressaoTest, CadaFormaLidaPorInteiro) {
  const struct {
    const char* Nome;
    std::string Dados;
  } casos[] = {
      {"gzip", CompactarGZip(kTexto)},
      {"zlib", CompactarZLib(kTexto)},
      {"deflate", CompactarDeflate(kTexto)},
      {"ZIP deflated", Zip(kTexto)},
      {"ZIP stored", Zip(kTexto, 0)},
      {"ZIP with a data descriptor", Zip(kTexto, 8, true)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    EXPECT_EQ(DescompactarDados(c.Dados), kTexto);
  }
}

TEST(CompressaoTest, TrailerOuTamanhoErradoOuDadosCortados) {
  const std::string gz = CompactarGZip(kTexto);
  const std::string zl = CompactarZLib(kTexto);
  const std::uint32_t tamanho = static_cast<std::uint32_t>(kTexto.size());
  const struct {
    const char* Nome;
    std::string Dados;
    const char* Motivo;
  } casos[] = {
      {"gzip CRC-32", Trocar(gz, 5), "incorrect data check"},
      {"gzip length", Trocar(gz, 1), "incorrect length check"},
      {"gzip cut by 6 bytes", Cortar(gz, 6), "dados incompletos"},
      {"gzip cut inside the data", gz.substr(0, gz.size() / 2), "dados incompletos"},
      {"zlib Adler-32", Trocar(zl, 1), "incorrect data check"},
      {"zlib cut by 2 bytes", Cortar(zl, 2), "dados incompletos"},
      {"deflate cut", Cortar(CompactarDeflate(kTexto), 3), "dados incompletos"},
      {"ZIP CRC", Zip(kTexto, {8, false, Crc32DoTexto(kTexto) ^ 1, tamanho}), "CRC divergente"},
      {"ZIP length", Zip(kTexto, {8, false, Crc32DoTexto(kTexto), tamanho + 1}), "tamanho divergente"},
      {"ZIP stored CRC", Zip(kTexto, {0, false, Crc32DoTexto(kTexto) ^ 1, tamanho}), "CRC divergente"},
      {"ZIP descriptor CRC", Zip(kTexto, {8, true, Crc32DoTexto(kTexto) ^ 1, tamanho}), "CRC divergente"},
      {"ZIP cut before its descriptor", Zip(kTexto, 8, true).substr(0, Zip(kTexto, 8, true).size() - 14), "incompleto"},
      {"ZIP cut inside the data", Zip(kTexto).substr(0, 60), "dados incompletos"},
      {"not packed", "lixo", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    try {
      const std::string r = DescompactarDados(c.Dados);
      ADD_FAILURE() << "read as good: " << r.size() << " bytes";
    } catch (const EZUReException& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind("Erro ao descompactar", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.Motivo), std::string::npos) << msg;
    }
  }
}

TEST(CompressaoTest, LimitePorEntradaEDaResposta) {
  const std::string mega(1 << 20, '\0');
  EXPECT_THROW(DescompactarDados(CompactarGZip(mega), 1000), EZUReException);
  EXPECT_THROW(DescompactarDados(Zip(mega, {0, false, Crc32DoTexto(mega), 1 << 20}), 1000), EZUReException);
  EXPECT_EQ(DescompactarDados(CompactarGZip(mega), 1 << 20).size(), mega.size());

  // A ZIP entry whose header declares more than the bound is refused before it is unpacked: a
  // short stream declaring a megabyte is refused for its size, not for the length it would be
  // found not to have once unpacked. Under a bound the declared size fits, it is damaged data.
  const std::string declarado = Zip("abc", {8, false, Crc32DoTexto("abc"), 1u << 20});
  try {
    DescompactarDados(declarado, 1000);
    ADD_FAILURE() << "the declared size was let through";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Erro ao descompactar: conteúdo maior que o limite");
  }
  try {
    DescompactarDados(declarado, 2u << 20);
    ADD_FAILURE() << "a damaged entry was read as good";
  } catch (const EZUReException& e) {
    EXPECT_NE(std::string(e.what()).find("tamanho divergente"), std::string::npos) << e.what();
  }

  // Four documents each under the per-document bound, together over the answer's.
  TDescompactador d(1 << 20, 3 << 20);
  const std::string gz = CompactarGZip(mega);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.Descompactar(gz).size(), mega.size()) << i;
  try {
    d.Descompactar(gz);
    ADD_FAILURE() << "the answer's bound was passed";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Erro ao descompactar: os documentos da resposta passam do limite de 3 MB");
  }

  // With the answer's size, its documents unpack to no more than the ratio times as much (never
  // less than a megabyte): four documents of 4 MB, each packed to a few kilobytes, in an answer
  // of some 20 KB, are refused within the first, whatever the bounds in megabytes.
  const std::string quatro(4 << 20, ' ');
  const std::string pacote = CompactarGZip(quatro);
  const std::size_t resposta = 4 * pacote.size() * 4 / 3;
  TDescompactador r(256u << 20, 256u << 20, resposta, 100);
  try {
    r.Descompactar(pacote);
    ADD_FAILURE() << "the ratio was passed";
  } catch (const EZUReException& e) {
    EXPECT_EQ(std::string(e.what()), "Erro ao descompactar: os documentos da resposta passam de 100 vezes o tamanho dela (" +
                                         std::to_string((resposta + 1023) / 1024) + " KB)");
  }
  // An answer that packs as XML does (some tenths) stays well within it.
  TDescompactador x(256u << 20, 256u << 20, mega.size() / 10, 100);
  EXPECT_EQ(x.Descompactar(gz).size(), mega.size());
  // One document past its own bound is named so.
  TDescompactador um(1000, 256u << 20);
  try {
    um.Descompactar(gz);
    ADD_FAILURE() << "the document's bound was passed";
  } catch (const EZUReException& e) {
    EXPECT_STREQ(e.what(), "Erro ao descompactar: um documento da resposta passa do limite de 1000 bytes");
  }
}

}  // namespace
}  // namespace tarvo
