/*
 * Builds the RPS as one flat element whose values are encrypted one by one, and offers the same
 * cipher in both directions to other classes. GerarXml first makes sure there is a key, picks a
 * plain text for each field, lets AddNode check it and then swaps the node for one that carries
 * the output of CifrarValor. CifraDaChave chooses the AES variant for encrypting and decrypting
 * alike, so both sides derive the same key bytes. Amounts and the status first look in the note's
 * Lidos, where an earlier read of an RPS may have left their texts.
 */
#include "nfse/providers/issmap/NFSeW_ISSMap.h"

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/providers/issmap/NFSeR_ISSMap.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Lets a unique_ptr free the OpenSSL context on every way out, the throw after a failed step
// included.
struct TLiberarCifraISSMap {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

TNFSeW_ISSMap::TNFSeW_ISSMap(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ISSMap::~TNFSeW_ISSMap() = default;

namespace {

// The cipher of a key and the key's bytes, filled with zero bytes to its size.
const EVP_CIPHER* CifraDaChave(std::string& chave) {
  // Without this test an empty key would be filled up to sixteen zero bytes and accepted as a key.
  if (chave.empty()) throw EZUReNFSeException("Emitente.WSChaveAutoriz não informada.");
  // The size counts bytes and the caller's string is changed in place, so its data may be handed
  // to OpenSSL only after this call. A key of 10 bytes gets six zero bytes and AES-128; one of 20
  // gets four and AES-192.
  if (chave.size() <= 16) {
    chave.resize(16, '\0');
    return EVP_aes_128_ecb();
  }
  if (chave.size() <= 24) {
    chave.resize(24, '\0');
    return EVP_aes_192_ecb();
  }
  chave.resize(32, '\0');
  return EVP_aes_256_ecb();
}

}  // namespace

std::string TNFSeW_ISSMap::CifrarValor(const std::string& AValor, const std::string& AChave) {
  // Returns before the key is looked at, so an empty value raises nothing even when there is no
  // key.
  if (AValor.empty()) return {};
  // Converted before its size is judged: an accented letter counts as one byte here and not as the
  // two of UTF-8, which could move the key to another AES variant.
  std::string chave = Utf8ToWin1252(AChave);
  const EVP_CIPHER* cifra = CifraDaChave(chave);
  const std::string claro = Utf8ToWin1252(AValor);
  // PKCS #7 adds 1 to 16 bytes, so 32 spare ones are enough: 5 bytes of text become 16 and 16
  // bytes become 32.
  std::vector<unsigned char> saida(claro.size() + 32);
  int n1 = 0, n2 = 0;
  std::unique_ptr<EVP_CIPHER_CTX, TLiberarCifraISSMap> ctx(EVP_CIPHER_CTX_new());
  // The chain stops at the first step that fails. ECB takes no initialisation vector, hence the
  // last nullptr of the init call, and the final block is written right after the n1 bytes already
  // produced.
  const bool ok =
      ctx &&
      EVP_EncryptInit_ex(ctx.get(), cifra, nullptr, reinterpret_cast<const unsigned char*>(chave.data()), nullptr) == 1 &&
      EVP_EncryptUpdate(ctx.get(), saida.data(), &n1, reinterpret_cast<const unsigned char*>(claro.data()),
                        static_cast<int>(claro.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), saida.data() + n1, &n2) == 1;
  if (!ok) throw EZUReNFSeException("Falha ao cifrar um valor do RPS (AES).");
  // Built from an explicit length because the encrypted bytes may contain zeros, which would end a
  // C string early.
  return EncodeBase64(std::string(reinterpret_cast<const char*>(saida.data()), static_cast<std::size_t>(n1 + n2)));
}

std::string TNFSeW_ISSMap::DecifrarValor(const std::string& ACifrado, const std::string& AChave) {
  const std::string cifrado = DecodeBase64(Trim(ACifrado));
  // As in CifrarValor, nothing to decrypt means an empty text and no look at the key.
  if (cifrado.empty()) return {};
  std::string chave = Utf8ToWin1252(AChave);
  const EVP_CIPHER* cifra = CifraDaChave(chave);
  std::vector<unsigned char> saida(cifrado.size() + 32);
  int n1 = 0, n2 = 0;
  std::unique_ptr<EVP_CIPHER_CTX, TLiberarCifraISSMap> ctx(EVP_CIPHER_CTX_new());
  // A wrong key as a rule shows only in the last call, which checks the padding of the final
  // block; the steps before it accept arbitrary bytes.
  const bool ok =
      ctx &&
      EVP_DecryptInit_ex(ctx.get(), cifra, nullptr, reinterpret_cast<const unsigned char*>(chave.data()), nullptr) == 1 &&
      EVP_DecryptUpdate(ctx.get(), saida.data(), &n1, reinterpret_cast<const unsigned char*>(cifrado.data()),
                        static_cast<int>(cifrado.size())) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), saida.data() + n1, &n2) == 1;
  if (!ok) throw EZUReNFSeException("Valor do RPS que não se decifra com a chave de autorização (AES): " + ACifrado);
  return Win1252ToUtf8(std::string(reinterpret_cast<const char*>(saida.data()), static_cast<std::size_t>(n1 + n2)));
}

std::string TNFSeW_ISSMap::ValorISSMap(double AValor) {
  std::string t = FormatFloatFixed(AValor, 2);
  // Works on the formatted text: 0.5 gives "0.50" and then ".50", -0.5 gives "-.50" and zero gives
  // ".00". "10.50" stays whole, because the test includes the point.
  if (t.rfind("0.", 0) == 0) t.erase(0, 1);
  else if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
  return t;
}

std::string TNFSeW_ISSMap::TextoDoStatusLido() const {
  return NFSe->Lidos.Texto(std::string(TNFSeR_ISSMap::kGrupoLido) + "/status", std::string()).value_or("normal");
}

bool TNFSeW_ISSMap::GerarXml() {
  // The key is checked before anything is written: a document without it would carry nothing.
  if (Trim(ChaveAutoriz).empty()) throw EZUReNFSeException("Emitente.WSChaveAutoriz não informada.");
  Configuracao();
  // Alerts and document are emptied so that a second call on the same writer does not add to the
  // first one's result.
  ListaDeAlertas.clear();
  Document().Clear();
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const TDadosPrestador& p = n.Prestador;
  const TDadosTomador& t = n.Tomador;

  TNoXml raiz = CreateElement("rps");
  // The plain value is checked against its sizes; the element then carries it encrypted.
  auto campo = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor, bool cifrar = true) {
    // The sizes hold for the plain text only. Encrypted, even the two letters of a state fill a
    // block of 16 bytes, which is 24 characters in Base64.
    TNoXml no = AddNode(tcStr, "#1", tag, min, max, ocorrencia, valor);
    if (!no) return;
    if (cifrar) {
      // Encrypts the content of the checked node and not the argument, so whatever AddNode made of
      // the text is what travels.
      const std::string cifrado = CifrarValor(no->Content(), ChaveAutoriz);
      no = CreateElement(tag);
      if (!cifrado.empty()) no->SetContent(cifrado);
    }
    raiz->AppendChild(std::move(no));
  };
  // An amount as the rps read stated it while the note's value is the one read; else the
  // system's form, an empty one where the layout writes only an amount above zero.
  auto lido = [&](const char* tag, double x) {
    return n.Lidos.Texto(std::string(TNFSeR_ISSMap::kGrupoLido) + "/" + tag, x);
  };
  auto positivo = [&](const char* tag, double x) {
    // The empty text for an amount of zero passes through CifrarValor as empty, so no encrypted
    // zero is sent; "sempre" below sends ".00" instead.
    return lido(tag, x).value_or(x > 0 ? ValorISSMap(x) : std::string());
  };
  auto sempre = [&](const char* tag, double x) { return lido(tag, x).value_or(ValorISSMap(x)); };
  auto dataHora = [](TDateTime d) { return d > 0 ? DateTimeToISO(d) : std::string(); };
  std::string descricao = s.Discriminacao;
  if (!Opcoes().QuebraLinha.empty())
    descricao = StringReplace(descricao, Opcoes().QuebraLinha, Provider().ConfigGeral().QuebradeLinha);

  campo("aliquota", 1, 5, 1, positivo("aliquota", v.Aliquota));
  campo("status", 1, 10, 1, TextoDoStatusLido());
  campo("cepPrestador", 1, 8, 1, p.Endereco.CEP);
  campo("cepTomador", 1, 8, 1, t.Endereco.CEP);
  campo("cidadePrestador", 1, 100, 1, p.Endereco.xMunicipio);
  campo("cidadeTomador", 1, 100, 1, t.Endereco.xMunicipio);
  campo("codigoServicoPrestado", 1, 5, 1, s.ItemListaServico);
  campo("cpfCnpjPrestador", 1, 14, 1, p.IdentificacaoPrestador.CpfCnpj);
  campo("cpfCnpjTomador", 1, 14, 1, t.IdentificacaoTomador.CpfCnpj);
  campo("numeroNfse", 1, 15, 1, n.Numero);
  campo("dataHoraEmissao", 1, 19, 1, dataHora(n.DataEmissaoRps));
  campo("descServico", 1, 4000, 1, descricao);
  campo("emailPrestador", 1, 60, 0, p.Contato.Email);
  campo("emailTomador", 1, 60, 0, t.Contato.Email);
  campo("enderecoPrestador", 1, 120, 1, p.Endereco.Endereco);
  campo("enderecoTomador", 1, 120, 1, t.Endereco.Endereco);
  campo("estadoPrestador", 1, 2, 1, p.Endereco.UF);
  campo("estadoTomador", 1, 2, 1, t.Endereco.UF);
  campo("ieRgPrestador", 1, 30, 0, p.IdentificacaoPrestador.InscricaoEstadual);
  campo("ieRgTomador", 1, 30, 0, t.IdentificacaoTomador.InscricaoEstadual);
  campo("imPrestador", 1, 30, 0, p.IdentificacaoPrestador.InscricaoMunicipal);
  campo("imTomador", 1, 30, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  // Passed with cifrar false, so the node AddNode returned goes into the document as it is.
  campo("Key", 1, 19, 1, ChaveAcesso, false);
  campo("localExecucao", 1, 32, 1, s.MunicipioPrestacaoServico);
  campo("motivoCancelamento", 1, 500, 0, n.MotivoCancelamento);
  campo("nomeRazaoPrestador", 1, 120, 1, p.RazaoSocial);
  campo("nomeRazaoTomador", 1, 120, 1, t.RazaoSocial);
  campo("numeroRPS", 1, 19, 1, n.IdentificacaoRps.Numero);
  campo("retidoNaFonte", 1, 1, 1, v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "S" : "N");
  campo("servicoPrestado", 1, 1000, 0, s.xItemListaServico);
  campo("valorBaseCalculo", 1, 15, 1, positivo("valorBaseCalculo", v.BaseCalculo));
  campo("valorDeducoes", 1, 15, 1, sempre("valorDeducoes", v.ValorDeducoes));
  campo("valorIss", 1, 15, 1, positivo("valorIss", v.ValorIss));
  // The amount of the note is the net value, after deductions and withholdings, and not the value
  // of the services.
  campo("valorNota", 1, 15, 1, positivo("valorNota", v.ValorLiquidoNfse));
  campo("naturezaOperacao", 1, 100, 1, NaturezaOperacaoToStr(n.NaturezaOperacao));
  campo("valorCredito", 1, 15, 1, sempre("valorCredito", n.ValorCredito));
  campo("numeroNFSE", 1, 19, 1, n.Numero);
  campo("dataHoraEmissaoRPS", 1, 19, 1, dataHora(n.DataEmissaoRps));
  campo("resposta", 1, 3, 1, n.NumeroLote);
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
