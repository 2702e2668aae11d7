/*
 * Turns one note into the DSF layout's RPS document. GerarXml sets the writing options, builds the
 * root, settles the digest and then appends the fields in order, with the deduction and item lists
 * last, each built by its own private method. The small functions ahead of the class translate
 * enumerations into the layout's letters and phrases. TextoDigest and GerarXml read the same note
 * separately, so a change to how a covered field is written has to be weighed in both.
 */
#include "nfse/providers/comum/NFSeW_ISSDSF.h"

#include <openssl/evp.h>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosMunicipio.h"
#include "nfse/providers/comum/CamposFixos.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Limit shared by the deduction and the item lists. It does not cut them: both methods append
// their entries before AlertarOcorrencias receives the count, so a list of 12 is still written
// with 12 entries.
constexpr int kMaximoOcorrencias = 10;



// A text that is no number becomes 0 through StrToIntDef, so a blank municipality is looked up as
// code 0.
std::string CodigoTOM(const std::string& codigoIBGE) { return CodIBGEToCodTOM(StrToIntDef(Trim(codigoIBGE), 0)); }

// A status outside the two cases falls out of the switch and gives an empty text, which also
// leaves the digest's text one character short.
std::string Situacao(TStatusRPS s) {
  switch (s) {
    case TStatusRPS::srNormal: return "N";
    case TStatusRPS::srCancelado: return "C";
  }
  return {};
}

// The ISS-withheld letter of the digest and the collection letter of the document.
std::string IssRetidoDigest(TnfseSituacaoTributaria s) {
  // This function and TipoRecolhimento test the same condition but use different letters: withheld
  // tax is "S" here and "R" there, normal tax "N" here and "A" there. Any other situation gives an
  // empty text in both.
  switch (s) {
    case TnfseSituacaoTributaria::stRetencao: return "S";
    case TnfseSituacaoTributaria::stNormal: return "N";
    default: return {};
  }
}
std::string TipoRecolhimento(TnfseSituacaoTributaria s) {
  switch (s) {
    case TnfseSituacaoTributaria::stRetencao: return "R";
    case TnfseSituacaoTributaria::stNormal: return "A";
    default: return {};
  }
}

// The SHA-1 of the bytes as 40 lower-case hexadecimal digits: a plain digest, which asks
// nothing of the certificate layer.
std::string Sha1Hexa(const std::string& bytes) {
  // The buffer has room for the largest digest the library makes. The length really written, 20
  // bytes for SHA-1, comes back in tamanho, and the loop goes by that and not by the buffer's
  // size.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &tamanho, EVP_sha1(), nullptr) != 1)
    throw EZUReDFeException("Falha ao calcular o SHA-1 da assinatura do RPS");
  static const char* const kHexa = "0123456789abcdef";
  std::string r;
  for (unsigned int i = 0; i < tamanho; ++i) {
    // High half first, then the low half: the byte 0xA7 gives index 10, "a", and then index 7,
    // "7".
    r += kHexa[md[i] >> 4];
    r += kHexa[md[i] & 15];
  }
  return r;
}

// Any value other than snSim is written as "N".
std::string Tributavel(TnfseSimNao s) { return s == TnfseSimNao::snSim ? "S" : "N"; }

// The deduction types as the layout's schema names them.
std::string TipoDeducao(TTipoDeducao t) {
  // A type without a phrase gives an empty text, which GerarDeducoes passes on with a minimum
  // length of 0.
  switch (t) {
    case TTipoDeducao::tdMateriais: return "Despesas com Materiais";
    case TTipoDeducao::tdSubEmpreitada: return "Despesas com Subempreitada";
    case TTipoDeducao::tdValor: return "Deducao de Valor";
    case TTipoDeducao::tdVeiculacao: return "Servicos de Veiculacao e Divulgacao";
    default: return {};
  }
}

}  // namespace

TNFSeW_ISSDSF::TNFSeW_ISSDSF(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_ISSDSF::~TNFSeW_ISSDSF() = default;

// Both outputs are overwritten on each call, so GerarXml can use one pair of variables for the
// provider and then for the customer. Punctuation is dropped before counting: "(19) 3234-5678" has
// ten digits and gives "19" and "32345678", while "3234-5678" gives an empty area code and its
// eight digits.
void TNFSeW_ISSDSF::DividirTelefone(const std::string& Telefone, std::string& DDD, std::string& Numero) {
  const std::string d = OnlyNumbers(Telefone);
  DDD = d.size() == 11 ? d.substr(0, 3) : d.size() == 10 ? d.substr(0, 2) : std::string();
  // The size test keeps the unsigned subtraction from wrapping: with eight digits or fewer the
  // text is taken whole.
  Numero = d.size() > 8 ? d.substr(d.size() - 8) : d;
}

// Goes through the static overload, so the text is the same whether it is asked of a writer or of
// a note with its provider.
std::string TNFSeW_ISSDSF::TextoDigest() const { return TextoDigest(*NFSe, Provider()); }

// The pieces stand side by side with no separator, so a changed width, order or filler moves what
// follows and gives another digest. The widths are 11, 5, 12, 8, 2, 1, 1, 15, 15, 10 and 14, which
// add up to 94. The two single letters are not padded, so an empty one shortens the text.
std::string TNFSeW_ISSDSF::TextoDigest(const TNFSe& n, TZUReNFSeXProvider& AProvedor) {
  const TValores& v = n.Servico.Valores;
  // Padding to nine comes before the punctuation is dropped, so separators count towards the nine.
  // Swapping the two calls would change the digest of a code written with separators.
  const std::string cnae = OnlyNumbers(CampoAEsquerda(n.Servico.CodigoCnae, 9, '0'));
  // The first amount is net of deductions: services of 1000.00 with deductions of 200.00 go in as
  // 800.00 and then 200.00, each in its own 15-wide piece.
  return CampoADireita(Trim(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal), 11, '0') +
         CampoAEsquerda(n.IdentificacaoRps.Serie, 5, ' ') + CampoADireita(Trim(n.IdentificacaoRps.Numero), 12, '0') +
         FormatDateTime("yyyymmdd", n.DataEmissaoRps) +
         CampoAEsquerda(AProvedor.TributacaoToStr(n.Servico.Tributacao), 2, ' ') + Situacao(n.StatusRps) +
         IssRetidoDigest(v.IssRetido) + CampoADireita(CentavosDe(v.ValorServicos - v.ValorDeducoes), 15, '0') +
         CampoADireita(CentavosDe(v.ValorDeducoes), 15, '0') + CampoADireita(cnae, 10, '0') +
         CampoADireita(OnlyNumbers(n.Tomador.IdentificacaoTomador.CpfCnpj), 14, '0');
}

bool TNFSeW_ISSDSF::GerarXml() {
  Configuracao();
  // Set after Configuracao, so these values win over whatever it left in the same options.
  Opcoes().SuprimirDecimais = true;
  Opcoes().DecimalChar = '.';
  // Alerts and document are emptied first, so the same writer can run again without keeping
  // results of the earlier run.
  ListaDeAlertas.clear();
  Document().Clear();

  TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  // An identifier read with the note wins; otherwise it is made from the RPS number, "Rps_15" for
  // number 15. It is stored in the note itself, so writing changes the note even when no attribute
  // is configured to carry the identifier.
  n.InfID.ID = IdLido("RPS").value_or("Rps_" + n.IdentificacaoRps.Numero);

  TNoXml raiz = CreateElement("RPS");
  const std::string& identificador = Provider().ConfigGeral().Identificador;
  if (!identificador.empty()) raiz->SetAttribute(identificador, n.InfID.ID);

  FPSituacao = Situacao(n.StatusRps);
  FPTipoRecolhimento = TipoRecolhimento(v.IssRetido);
  // The digest is the issuer's: an RPS only read and written again keeps the one it carries while
  // the fields it covers are those read; at issue it is computed, over the ANSI bytes of its text.
  const std::string coberto = TextoDigest();
  std::string digest;
  if (!Opcoes().Emissao) digest = NFSe->Lidos.Texto(kCaminhoDigestLido, coberto).value_or("");
  // An empty digest means none was carried or its text no longer matches. The conversion matters
  // because an accented letter is two bytes in UTF-8 and one in Windows-1252, so hashing the
  // unconverted text would give another value.
  if (digest.empty()) digest = Sha1Hexa(Utf8ToWin1252(coberto));

  // Both helpers hold raiz by reference and dereference it at each call, so they serve only until
  // raiz is moved into DefinirRaiz at the end.
  auto texto = [&](const char* tag, int min, int max, int ocorrencia, const std::string& valor) {
    Campo(*raiz, tcStr, tag, min, max, ocorrencia, valor);
  };
  // The occurrence is fixed at 1, so a tax of zero is handed on in the same way as any other
  // amount.
  auto decimal = [&](TZUReTipoCampo tipo, const char* tag, int min, int max, double valor) {
    Campo(*raiz, tipo, tag, min, max, 1, valor);
  };
  const std::string serie = n.IdentificacaoRps.Serie.empty() ? "NF" : n.IdentificacaoRps.Serie;

  texto("Assinatura", 1, 2000, 1, digest);
  texto("InscricaoMunicipalPrestador", 1, 11, 1, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal);
  texto("RazaoSocialPrestador", 1, 120, 1, n.Prestador.RazaoSocial);
  texto("TipoRPS", 1, 3, 1, "RPS");
  texto("SerieRPS", 1, 2, 1, serie);
  texto("NumeroRPS", 1, 12, 1, n.IdentificacaoRps.Numero);
  // Added directly because the two helpers pass only text or a double, while this field needs a
  // date-time.
  raiz->AppendChild(AddNode(tcDatHor, "#1", "DataEmissaoRPS", 1, 21, 1, Variant::FromDateTime(n.DataEmissaoRps)));
  texto("SituacaoRPS", 1, 1, 1, FPSituacao);
  // The whole group hangs on the replaced RPS's number: without it none of the three fields is
  // added, even if the note names a replaced NFS-e.
  if (!n.RpsSubstituido.Numero.empty()) {
    // Kept in the order of the layout's schema (dsf-1.0 Tipos.xsd, tpRPS): the replaced RPS's
    // number comes before the replaced NFS-e's.
    texto("SerieRPSSubstituido", 0, 2, 1, n.RpsSubstituido.Serie.empty() ? "NF" : n.RpsSubstituido.Serie);
    texto("NumeroRPSSubstituido", 0, 12, 1, n.RpsSubstituido.Numero);
    // The replaced NFS-e's number as the note states it; a note that names only the replaced
    // RPS gives that number, as the system takes it.
    texto("NumeroNFSeSubstituida", 0, 12, 1, n.NfseSubstituida.empty() ? n.RpsSubstituido.Numero : n.NfseSubstituida);
  }
  // A note without a series of its own is written with "99".
  texto("SeriePrestacao", 1, 2, 1, n.SeriePrestacao.empty() ? "99" : n.SeriePrestacao);

  const TDadosTomador& t = n.Tomador;
  texto("InscricaoMunicipalTomador", 1, 11, 1, t.IdentificacaoTomador.InscricaoMunicipal);
  // A punctuated CNPJ has 18 characters and the field takes 14, so only the digits are passed.
  texto("CPFCNPJTomador", 1, 14, 1, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj));
  texto("RazaoSocialTomador", 1, 120, 1, t.RazaoSocial);
  texto("DocTomadorEstrangeiro", 0, 20, 0, t.IdentificacaoTomador.DocEstrangeiro);
  texto("TipoLogradouroTomador", 0, 10, 1, t.Endereco.TipoLogradouro);
  texto("LogradouroTomador", 1, 50, 1, t.Endereco.Endereco);
  texto("NumeroEnderecoTomador", 1, 9, 1, t.Endereco.Numero);
  texto("ComplementoEnderecoTomador", 1, 30, 0, t.Endereco.Complemento);
  texto("TipoBairroTomador", 0, 10, 1, t.Endereco.TipoBairro);
  texto("BairroTomador", 1, 50, 1, t.Endereco.Bairro);
  // The city code is converted from the IBGE code, while the description after it is the note's
  // own text; nothing here compares the two.
  texto("CidadeTomador", 1, 10, 0, CodigoTOM(t.Endereco.CodigoMunicipio));
  texto("CidadeTomadorDescricao", 1, 50, 1, t.Endereco.xMunicipio);
  texto("CEPTomador", 1, 8, 1, OnlyNumbers(t.Endereco.CEP));
  texto("EmailTomador", 1, 60, 1, t.Contato.Email);

  texto("InscricaoMunicipalObra", 1, 11, 0, n.ConstrucaoCivil.Endereco.CodigoMunicipio);
  texto("ServicoObra", 1, 2, 0, n.ConstrucaoCivil.CodigoObra);
  // Same nine-wide form that TextoDigest starts from; a change to the padding here has to be made
  // there too.
  texto("CodigoAtividade", 1, 9, 1, CampoAEsquerda(n.Servico.CodigoCnae, 9, '0'));
  if (VersaoNFSe == TVersaoNFSe::ve101)
    texto("CodigoServico", 4, 5, 0, OnlyNumbers(n.Servico.ItemListaServico));
  decimal(tcDe4, "AliquotaAtividade", 1, 11, v.Aliquota);
  texto("TipoRecolhimento", 1, 1, 1, FPTipoRecolhimento);
  texto("MunicipioPrestacao", 1, 10, 1, CodigoTOM(n.Servico.CodigoMunicipio));
  texto("MunicipioPrestacaoDescricao", 1, 30, 1, n.Prestador.Endereco.xMunicipio);
  texto("Operacao", 1, 1, 1, OperacaoToStr(n.Servico.Operacao));
  // Asks the provider for the letter, as TextoDigest does, so the document and the digest show the
  // same taxation.
  texto("Tributacao", 1, 1, 1, Provider().TributacaoToStr(n.Servico.Tributacao));
  decimal(tcDe2, "ValorPIS", 1, 15, v.ValorPis);
  decimal(tcDe2, "ValorCOFINS", 1, 15, v.ValorCofins);
  decimal(tcDe2, "ValorINSS", 1, 15, v.ValorInss);
  decimal(tcDe2, "ValorIR", 1, 15, v.ValorIr);
  decimal(tcDe2, "ValorCSLL", 1, 15, v.ValorCsll);
  decimal(tcDe4, "AliquotaPIS", 1, 6, v.AliquotaPis);
  decimal(tcDe4, "AliquotaCOFINS", 1, 6, v.AliquotaCofins);
  decimal(tcDe4, "AliquotaINSS", 1, 6, v.AliquotaInss);
  decimal(tcDe4, "AliquotaIR", 1, 6, v.AliquotaIr);
  decimal(tcDe4, "AliquotaCSLL", 1, 6, v.AliquotaCsll);
  // Line breaks travel as the layout's "<br >", which the reader turns back.
  texto("DescricaoRPS", 1, 1500, 1, ComQuebrasDeLinha(n.OutrasInformacoes));

  std::string ddd, fone;
  DividirTelefone(n.Prestador.Contato.Telefone, ddd, fone);
  texto("DDDPrestador", 0, 3, 1, ddd);
  texto("TelefonePrestador", 0, 8, 1, fone);
  DividirTelefone(t.Contato.Telefone, ddd, fone);
  texto("DDDTomador", 0, 3, 1, ddd);
  texto("TelefoneTomador", 0, 8, 1, fone);

  // A cancelled RPS has to state its reason, so the field is asked for with a minimum of 1 and
  // occurrence 1; otherwise both are 0.
  if (n.StatusRps == TStatusRPS::srCancelado)
    texto("MotCancelamento", 1, 80, 1, n.MotivoCancelamento);
  else
    texto("MotCancelamento", 0, 80, 0, n.MotivoCancelamento);
  texto("CPFCNPJIntermediario", 0, 14, 0, OnlyNumbers(n.Intermediario.Identificacao.CpfCnpj));

  raiz->AppendChild(GerarDeducoes());
  raiz->AppendChild(GerarItens());
  DefinirRaiz(std::move(raiz));
  return true;
}

// With no deductions it returns null instead of an empty element, and GerarXml hands that result
// straight to AppendChild. The entries keep the order of the note's list.
TNFSeWClass::TNoXml TNFSeW_ISSDSF::GerarDeducoes() {
  const TDeducaoCollection& lista = NFSe->Servico.Deducao;
  if (lista.Count() == 0) return nullptr;
  TNoXml no = CreateElement("Deducoes");
  for (int i = 0; i < lista.Count(); ++i) {
    const TDeducaoCollectionItem& d = *lista.Items(i);
    TNoXml item = CreateElement("Deducao");
    item->AppendChild(AddNode(tcStr, "#1", "DeducaoPor", 1, 20, 1, Provider().DeducaoPorToStr(d.DeducaoPor)));
    item->AppendChild(AddNode(tcStr, "#1", "TipoDeducao", 0, 30, 1, TipoDeducao(d.TipoDeducao)));
    item->AppendChild(AddNode(tcStr, "#1", "CPFCNPJReferencia", 0, 14, 0, OnlyNumbers(d.CpfCnpjReferencia)));
    item->AppendChild(AddNode(tcStr, "#1", "NumeroNFReferencia", 0, 10, 0, d.NumeroNFReferencia));
    item->AppendChild(AddNode(tcDe2, "#1", "ValorTotalReferencia", 0, 18, 0, d.ValorTotalReferencia));
    item->AppendChild(AddNode(tcDe2, "#1", "PercentualDeduzir", 0, 18, 1, d.PercentualDeduzir));
    item->AppendChild(AddNode(tcDe2, "#1", "ValorDeduzir", 0, 18, 1, d.ValorDeduzir));
    no->AppendChild(std::move(item));
  }
  AlertarOcorrencias(lista.Count(), kMaximoOcorrencias, "#1", "Deducao");
  return no;
}

// Follows the pattern of GerarDeducoes, with null for a note without items. ValorTotal is the
// item's own figure and is not worked out from the other two: 3 units at 10.00 with a total of
// 25.00 are written with 25.00.
TNFSeWClass::TNoXml TNFSeW_ISSDSF::GerarItens() {
  const TItemServicoCollection& lista = NFSe->Servico.ItemServico;
  if (lista.Count() == 0) return nullptr;
  TNoXml no = CreateElement("Itens");
  for (int i = 0; i < lista.Count(); ++i) {
    const TItemServicoCollectionItem& s = *lista.Items(i);
    TNoXml item = CreateElement("Item");
    item->AppendChild(AddNode(tcStr, "#1", "DiscriminacaoServico", 1, 80, 1, ComQuebrasDeLinha(s.Descricao)));
    item->AppendChild(AddNode(tcDe4, "#1", "Quantidade", 1, 15, 1, s.Quantidade));
    item->AppendChild(AddNode(tcDe4, "#1", "ValorUnitario", 1, 20, 1, s.ValorUnitario));
    item->AppendChild(AddNode(tcDe2, "#1", "ValorTotal", 1, 18, 1, s.ValorTotal));
    item->AppendChild(AddNode(tcStr, "#1", "Tributavel", 1, 1, 0, Tributavel(s.Tributavel)));
    no->AppendChild(std::move(item));
  }
  AlertarOcorrencias(lista.Count(), kMaximoOcorrencias, "#1", "Item");
  return no;
}

}  // namespace tarvo::nfse
