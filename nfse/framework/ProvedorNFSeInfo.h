#pragma once

// The provider classes and the one row type every provider family keeps its providers in.
//
// How a provider is added:
// 1. Its class is already an enumerator of its family's class list below (the provider table,
//    nfse/providers/ZUReNFSeXProviderManager.cpp, names it by that enumerator, so a misspelt
//    class does not compile).
// 2. Add ONE row to the family's table (ProvedoresAbrasf1.cpp, ProvedoresAbrasf2.cpp,
//    ProvedoresProprio.cpp) naming only what differs from the family, with designated
//    initializers in the order of the members:
//        {.Classe = TClasseAbrasf2::TZUReNFSeProviderExemplo203,
//         .ModoEnvio = TmodoEnvio::meLoteAssincrono,
//         .Assinar = TAssinarNFSe::Rps | TAssinarNFSe::LoteRps,
//         .VersaoDados = "2.03"}
//    Every member left out keeps the family's value; the family's generic row class serves it.
// 3. Only where the system's messages or answers differ in shape, write one small class on the
//    family's row class, overriding a hook or two, and name its factory in the row's Fabrica.
//    A note writer or reader of its own is a column, not an override: .Escritor =
//    &EscritorNFSe<TNFSeW_Exemplo> (&EscritorAbrasf2<…> in the ABRASF 2.x family, with the row's
//    adjustments), .Leitor = &LeitorNFSe<TNFSeR_Exemplo>.
//    A method copied between two such classes means a column is missing here: add the column.
//
// A row is applied by AplicarLinhaNFSe after the family's set-up, that is after the base has
// loaded the city's addresses; a row never touches an address.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dfe/enums/ZUReTipoCampo.h"
#include "nfse/framework/ConfigProvedorNFSe.h"

namespace tarvo::nfse {

class TZUReNFSeX;
class TZUReNFSeXProvider;
struct TServicoWSNFSe;

// The family bases every provider class derives from.
enum class TFamiliaProvedorNFSe : std::uint8_t { Abrasf1, Abrasf2, Proprio };

// The provider classes of each family: X(name after "TZUReNFSeProvider"). The enumerator is the
// class name; its text is the enumerator's, stringized. The last entries of the two ABRASF lists
// are the families' test classes, which serve no city.
#define TARVO_CLASSES_ABRASF1(X)                                                                     \
  X(BHISS) X(CIGA) X(Contass) X(FISSLex) X(geNFe) X(Ginfes) X(GovBr) X(Horus) X(ISSCuritiba)         \
  X(ISSFortaleza) X(ISSIntel) X(ISSNatal) X(ISSRecife) X(ISSRio) X(ISSSalvador) X(ISSSJP) X(Kalana)   \
  X(Lexsom) X(MetropolisWeb) X(NFEletronica) X(NFSeBrasil) X(Publica) X(SpeedGov) X(Thema) X(Abaco)   \
  X(Abaco101) X(Betha) X(DBSeller) X(DSF) X(Giap101) X(ISSNet) X(Pronim) X(SilTecnologia)            \
  X(SimplISS) X(Tinus) X(Tinus102) X(Tiplan) X(WebISS)                                               \
  X(TesteABRASFv1)

#define TARVO_CLASSES_ABRASF2(X)                                                                     \
  X(ABase201) X(Adm201) X(ADPM203) X(AEG202) X(Asten202) X(Centi202) X(Citta203) X(Coplan201)        \
  X(DataSmart202) X(DeISS203) X(Desenvolve203) X(Digifred200) X(Elmar202) X(EloTech203)              \
  X(eReceita202) X(Fiorilli200) X(Fisco203) X(Futurize202) X(GestaoISS202) X(Giss204) X(iiBrasil204) \
  X(Isaneto203) X(ISSCamacari201) X(ISSDigital200) X(ISSe201) X(ISSGoiania200) X(ISSJoinville204)    \
  X(ISSLegal203) X(ISSPortoVelho200) X(ISSVitoria200) X(Libre204) X(Link3200) X(MegaSoft200)         \
  X(Mitra200) X(ModernizacaoPublica202) X(NEAInformatica200) X(NotaInteligente200) X(Prodata201)     \
  X(PRODAUB204) X(PublicSoft203) X(SafeWeb200) X(SH3200) X(Siam200) X(SiapNet200)                    \
  X(SiapSistemas203) X(Sigep200) X(Sintese204) X(SisPMJP202) X(4R200) X(SSInformatica203)            \
  X(Sudoeste202) X(SysISS202) X(SystemPro201) X(TcheInfo204) X(Tecnos201) X(Tributus204)             \
  X(Virtual202) X(Abaco204) X(Actcon201) X(Actcon202) X(Betha202) X(DBSeller204) X(DSF200) X(DSF203) \
  X(EL204) X(Etherium203) X(Etherium204) X(fintelISS200) X(fintelISS202) X(fintelISS204)             \
  X(GovDigital200) X(GovDigital201) X(Infisc201) X(Infisc203) X(IPM204) X(ISSCampinas203)            \
  X(ISSNet204) X(Pronim202) X(Pronim203) X(RLZ203) X(Saatri201) X(Saatri203) X(SigCorp203)          \
  X(SigCorp204) X(SilTecnologia203) X(SimplISS203) X(SmarAPD203) X(SmarAPD204) X(Tiplan203)         \
  X(VersaTecnologia200) X(VersaTecnologia201) X(VersaTecnologia202) X(WebISS202)                     \
  X(Abrasf2Teste)

#define TARVO_CLASSES_PROPRIO(X)                                                                     \
  X(PadraoNacional) X(Agili) X(Aspec) X(AssessorPublico) X(Bauhaus) X(Conam) X(CTA200) X(CTAConsult) \
  X(eGoverneISS) X(eISS) X(Equiplano) X(Facundo) X(FGMaiss) X(GeisWeb) X(Governa) X(Intertec)        \
  X(ISSBarueri) X(ISSCambe) X(ISSDSF) X(ISSLencois) X(ISSMap) X(ISSSaoPaulo) X(Prescon) X(PriMax)    \
  X(Sam) X(Siappa) X(Siat) X(SigISSWeb) X(Simple) X(Smart4) X(SoftPlan) X(WebFisco) X(XTRTecnologia) \
  X(EL) X(Giap) X(Infisc) X(Infisc101) X(IPM) X(IPM101) X(ISSCampinas) X(RLZ) X(SigISS) X(SigISS101) \
  X(SigISS103) X(SmarAPD)

#define TARVO_CLASSE_ENUMERADOR(n) TZUReNFSeProvider##n,
enum class TClasseAbrasf1 : std::uint16_t { TARVO_CLASSES_ABRASF1(TARVO_CLASSE_ENUMERADOR) };
enum class TClasseAbrasf2 : std::uint16_t { TARVO_CLASSES_ABRASF2(TARVO_CLASSE_ENUMERADOR) };
enum class TClasseProprio : std::uint16_t { TARVO_CLASSES_PROPRIO(TARVO_CLASSE_ENUMERADOR) };
#undef TARVO_CLASSE_ENUMERADOR

// One provider class of any family: the family is the type of the enumerator it was made from,
// so a class cannot be given another family.
class TClasseProvedorNFSe {
public:
  constexpr TClasseProvedorNFSe(TClasseAbrasf1 c)
      : FFamilia(TFamiliaProvedorNFSe::Abrasf1), FIndice(static_cast<std::uint16_t>(c)) {}
  constexpr TClasseProvedorNFSe(TClasseAbrasf2 c)
      : FFamilia(TFamiliaProvedorNFSe::Abrasf2), FIndice(static_cast<std::uint16_t>(c)) {}
  constexpr TClasseProvedorNFSe(TClasseProprio c)
      : FFamilia(TFamiliaProvedorNFSe::Proprio), FIndice(static_cast<std::uint16_t>(c)) {}

  constexpr TFamiliaProvedorNFSe Familia() const { return FFamilia; }
  // The class name ("TZUReNFSeProviderGinfes").
  std::string_view Nome() const;
  // Where text is wanted (a creator hook written for names), a class reads as its name.
  operator std::string_view() const { return Nome(); }
  constexpr bool operator==(const TClasseProvedorNFSe&) const = default;

  // Every class of the family, in the order of its list.
  static std::span<const TClasseProvedorNFSe> DaFamilia(TFamiliaProvedorNFSe AFamilia);

private:
  TFamiliaProvedorNFSe FFamilia;
  std::uint16_t FIndice;
};

// Adjustments of a family's RPS writer (rows of TAjusteLeiaute<L> for the family's layout L),
// carried by a row without the row knowing the writer: the family's writer takes them back
// by its own adjustment type, and adjustments of another writer are refused.
class TAjustesEscritorNFSe {
public:
  constexpr TAjustesEscritorNFSe() = default;
  template <class A>
  constexpr TAjustesEscritorNFSe(std::span<const A> AAjustes)
      : FDados(AAjustes.data()), FTamanho(AAjustes.size()), FTipo(&kTipo<A>) {}
  template <class A, std::size_t N>
  constexpr TAjustesEscritorNFSe(const A (&AAjustes)[N]) : TAjustesEscritorNFSe(std::span<const A>(AAjustes)) {}

  bool Vazio() const { return FTamanho == 0; }
  template <class A>
  bool SaoDe() const {
    return Vazio() || FTipo == &kTipo<A>;
  }
  // The adjustments as the writer of type A reads them; raises std::logic_error when they were
  // written for another writer.
  template <class A>
  std::span<const A> De() const {
    if (!SaoDe<A>()) RecusarTipo();
    return {static_cast<const A*>(FDados), FTamanho};
  }

private:
  template <class A>
  static constexpr char kTipo = 0;
  [[noreturn]] static void RecusarTipo();
  const void* FDados = nullptr;
  std::size_t FTamanho = 0;
  const char* FTipo = nullptr;
};

// What a row puts into the messages' DadosCabecalho.
enum class TCabecalhoNFSe : std::uint8_t {
  Nenhum,  // no header
  Abrasf,  // the ABRASF cabecalho of GetCabecalho, in the row's header namespace
  Provedor,  // the header the provider's set-up made (a layout's version text), kept as it is
};

// The form of an ABRASF 1.x cancellation request.
enum class TCancelamentoNFSe : std::uint8_t {
  Familia,   // the family's: prefixes, Id, the code as given
  // The schema set with one file per message: no prefix and no Id, CancelarNfseEnvio in the
  // default namespace of its schema, Pedido in none and InfPedidoCancelamento in that of the
  // types; the code, a number, in four digits.
  Separado,
  // The older form of that set: the issuer's Prestador and the note's NumeroNfse under the
  // message prefix, no code, the types namespace without the version ending of its file name;
  // the answer states Sucesso and DataHora at its root.
  PrestadorENumero,
};

// Where the messages' namespace comes from when the city's table gives it (its XMLNameSpace).
enum class TNameSpaceCidadeNFSe : std::uint8_t {
  Nenhum,    // the row's or the family's
  Ambiente,  // the city's of the current environment
  Producao,  // the city's production one, in both environments
};

// A namespace of one message element, written after the row's NameSpaceBase.
struct TNameSpaceMensagemNFSe {
  TDocElement TConfigMsgDados::*Mensagem;
  std::string_view NameSpace;
};

// The system's own description of an operation nature, in place of the table's.
struct TDescricaoNaturezaNFSe {
  TnfseNaturezaOperacao Natureza;
  std::string_view Descricao;
};

// The schema file of one message; "***" for a message the system does not offer.
struct TSchemaMensagemNFSe {
  std::string TConfigSchemas::*Mensagem;
  std::string_view Arquivo;
};

struct TProvedorNFSeInfo;
class TNFSe;
class TNFSeWClass;
class TNFSeRClass;
using TFabricaProvedorNFSe = std::unique_ptr<TZUReNFSeXProvider> (*)(TZUReNFSeX* AOwner,
                                                                   const TProvedorNFSeInfo& ALinha);
// The note writer and reader of a row's provider: EscritorNFSe<W> and LeitorNFSe<R> below, or a
// family's own form of them (the ABRASF families give their writers the row's adjustments).
using TFabricaEscritorNFSe = std::unique_ptr<TNFSeWClass> (*)(TZUReNFSeXProvider& AProvedor,
                                                             const TProvedorNFSeInfo& ALinha, TNFSe& ANFSe);
using TFabricaLeitorNFSe = std::unique_ptr<TNFSeRClass> (*)(TZUReNFSeXProvider& AProvedor,
                                                           const TProvedorNFSeInfo& ALinha, TNFSe& ANFSe);

// The writer W of the provider, set up (its Configuracao run) and given the note.
template <class W>
std::unique_ptr<TNFSeWClass> EscritorNFSe(TZUReNFSeXProvider& AProvedor, const TProvedorNFSeInfo&, TNFSe& ANFSe) {
  auto w = W::template Criar<W>(&AProvedor);
  w->NFSe = &ANFSe;
  return w;
}
// The reader R of the provider, set up and given the note.
template <class R>
std::unique_ptr<TNFSeRClass> LeitorNFSe(TZUReNFSeXProvider& AProvedor, const TProvedorNFSeInfo&, TNFSe& ANFSe) {
  auto r = R::template Criar<R>(&AProvedor);
  r->NFSe = &ANFSe;
  return r;
}

// One provider of a family: an empty optional (or an empty list) keeps the family's value.
struct TProvedorNFSeInfo {
  TClasseProvedorNFSe Classe;
  // A row of the family's tests, which no provider of the table names.
  bool Teste = false;
  // The provider's class; none: the family's generic row class.
  TFabricaProvedorNFSe Fabrica = nullptr;
  // The note writer and reader; none: the class's (else the family's).
  TFabricaEscritorNFSe Escritor = nullptr;
  TFabricaLeitorNFSe Leitor = nullptr;
  // How the system is called; none: the family's.
  const TServicoWSNFSe* Servico = nullptr;

  // The operations added to and taken from the family's set (taking wins).
  TOperacoesNFSe Oferecidas = {};
  TOperacoesNFSe NaoOferecidas = {};

  // Signing: TAssinarNFSe bits, one per message switch (the row's bits replace the family's).
  std::optional<unsigned> Assinar = {};
  std::optional<bool> IncluirURI = {};
  // The Id attribute of the signed elements; "" is a value: no Id attributes.
  std::optional<std::string_view> Identificador = {};
  // What the batch's Id holds before the batch number ("Lote_" unless the row says).
  std::optional<std::string_view> PrefixoIdLote = {};

  // Prefixes of the message and of the type elements.
  std::optional<std::string_view> Prefixo = {};
  std::optional<std::string_view> PrefixoTS = {};
  // One namespace for every message (SetXmlNameSpace), then each message's own: NameSpaceBase
  // followed by the entry's text, as a system whose namespaces are its schema files' names
  // writes them. NameSpaceTipos is that of the RPS and the types (XmlRps).
  std::optional<std::string_view> NameSpace = {};
  std::string_view NameSpaceBase = {};
  std::span<const TNameSpaceMensagemNFSe> NameSpaces = {};
  std::optional<std::string_view> NameSpaceTipos = {};
  // The city's XMLNameSpace for every message (SetXmlNameSpace), after all of the above.
  std::optional<TNameSpaceCidadeNFSe> NameSpaceDaCidade = {};

  // The header and its namespace (after NameSpaceBase; empty: that of XmlRps). Whatever the
  // form, a header is built again after the row's versions and namespaces are in place.
  std::optional<TCabecalhoNFSe> Cabecalho = {};
  std::string_view NameSpaceCabecalho = {};
  // A header element under its own prefix, which it declares for the header namespace ("" for
  // the default namespace), and the text of its versao and versaoDados (none: VersaoAtrib and
  // VersaoDados, which the batch keeps).
  std::string_view PrefixoCabecalho = {};
  std::optional<std::string_view> VersaoCabecalho = {};
  // A header made anew for every call from the settings of that moment (a login, the
  // environment, the city inside it), in place of the one built here.
  TGeradorCabecalhoNFSe GeradorCabecalho = nullptr;

  // Schemas: one file for every message (SetNomeXSD), then each message's own.
  std::optional<std::string_view> NomeXSD = {};
  std::span<const TSchemaMensagemNFSe> Schemas = {};
  std::optional<bool> Validar = {};
  std::optional<TPastaSchemasNFSe> PastaSchemas = {};
  // The message validated with its namespace, then sent without the default declarations of
  // its messages' namespace (an unsigned message: the declarations are part of what is signed).
  std::optional<bool> SemNameSpaceNoEnvio = {};
  // How the dates of the answers are written (tcDatVcto day/month/year, tcDatUSA
  // month/day/year); none: the family's date and time.
  std::optional<TZUReTipoCampo> FormatoDataRetorno = {};

  // Sending.
  std::optional<TmodoEnvio> ModoEnvio = {};
  std::optional<int> NumMaxRpsGerar = {};
  std::optional<int> NumMaxRpsEnviar = {};
  std::optional<int> NumMinRpsEnviar = {};
  std::optional<std::string_view> QuebradeLinha = {};
  std::optional<bool> UseCertificateHTTP = {};
  std::optional<bool> UseAuthorizationHeader = {};
  std::optional<TZUReNFSeXAutenticacao> Autenticacao = {};

  // Messages.
  std::optional<bool> CancPreencherMotivo = {};
  std::optional<bool> CancPreencherSerieNfse = {};
  std::optional<bool> CancPreencherCodVerificacao = {};
  std::optional<bool> ConsultaPorFaixaPreencherNumNfseFinal = {};
  std::optional<bool> ConsultaSitLote = {};
  std::optional<bool> ConsultaLote = {};
  // Whether the component queries the NFS-e after a cancellation.
  std::optional<bool> ConsultaNFSe = {};
  std::optional<bool> GerarPrestadorLoteRps = {};
  std::optional<bool> GerarNSLoteRps = {};
  std::optional<bool> UsarNumLoteConsLote = {};
  std::optional<std::string_view> VersaoDados = {};
  std::optional<std::string_view> VersaoAtrib = {};
  std::optional<std::string_view> AtribVerLote = {};
  // ABRASF 1.x: the unit generation carries its RPS inside a LoteRps of the batch's form (else
  // the RPS alone); the query by number travels as the range query; the cancellation's form.
  std::optional<bool> LoteNaGeracao = {};
  std::optional<bool> ConsultaNumeroPorFaixa = {};
  std::optional<TCancelamentoNFSe> Cancelamento = {};
  // ABRASF 1.x: the issuer's CNPJ of the batch and of Prestador inside CpfCnpj, as the schemas
  // whose issuer is either a company or a person hold it (else the layout's bare Cnpj).
  std::optional<bool> CpfCnpjEmitente = {};

  // The codes of a returned message that make it an alert rather than an error (a code holding
  // one of them); an empty list keeps the family's.
  std::span<const std::string_view> CodigosAlerta = {};

  // The adjustments of the family's RPS writer.
  TAjustesEscritorNFSe Ajustes = {};
  // The writer's settings that depend on the note (rows of the family writer's rule type,
  // TRegraNotaAbrasf2), decided again for every note written.
  TAjustesEscritorNFSe RegrasDaNota = {};

  // The operation natures the system describes in its own words; the others keep the table's.
  std::span<const TDescricaoNaturezaNFSe> DescricoesNatureza = {};

  // The document the reader takes (TLeiauteLidoNFSe): the elements of its RPS and its NFS-e, their
  // namespace and the major number of their version; "" is a value: not checked.
  std::span<const std::string_view> ElementosLidos = {};
  std::optional<std::string_view> NameSpaceLido = {};
  std::optional<std::string_view> VersaoLida = {};
  // The documents also come without that namespace (TLeiauteLidoNFSe::SemNameSpace).
  std::optional<bool> SemNameSpaceLido = {};
  // The namespace read is the one the RPS is written in, as set up (the city's, for a row that
  // takes it from the city's table).
  std::optional<bool> NameSpaceLidoDoRps = {};
};

// The row's values over the provider's parameter groups, in the order of the members; the
// addresses the base loaded are left as they are.
void AplicarLinhaNFSe(TZUReNFSeXProvider& AProvedor, const TProvedorNFSeInfo& ALinha);

// The schema folder of the rule, from the provider and version folder.
std::string PastaSchemasNFSe(TPastaSchemasNFSe ARegra, const TConfigGeral& AGeral, const std::string& APastaProvedor);

// A provider of the row, made by its factory (else AFabricaDaFamilia) and set up, the services
// its settings show cut to the operations it offers; none when the factory makes none.
std::unique_ptr<TZUReNFSeXProvider> CriarProvedorDaLinha(TZUReNFSeX* AOwner, const TProvedorNFSeInfo& ALinha,
                                                         TFabricaProvedorNFSe AFabricaDaFamilia);
// The row of the class in a family's table; none when the table holds no such row.
const TProvedorNFSeInfo* LinhaDaClasse(std::span<const TProvedorNFSeInfo> ATabela, TClasseProvedorNFSe AClasse);

}  // namespace tarvo::nfse
