/*
 * Turns model fields into unattached XML elements and gathers rule violations as text lines
 * instead of stopping. AddNode formats a value through FormatarConteudoCampo, makes the element,
 * then passes what AlertaCampo finds to wAlerta. Alerts whose format asks for the group path wait
 * in FAlertasPendentes, because an element has no ancestors until the caller appends it;
 * DefinirRaiz then walks the finished tree and fills them in. A concrete writer therefore appends
 * its elements first and sets the root last, or calls AbandonarDocumento when it gives up.
 */
#include "dfe/xml/ZUReXmlWriter.h"

#include <unordered_map>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/Signature.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo {

namespace {

// "name=value": split at each "=" outside double quotes; the quotes around a part go.
bool SepararAtributo(const std::string& atributo, std::string& nome, std::string& valor) {
  // With Id="a=b" the quoted equals sign does not split, so the name is Id and the value a=b.
  // Unquoted, x=1=2 gives three parts, of which only x and 1 are used.
  std::vector<std::string> partes(1);
  bool entreAspas = false;
  for (char c : atributo) {
    if (c == '"') entreAspas = !entreAspas;
    if (c == '=' && !entreAspas) partes.emplace_back();
    else partes.back() += c;
  }
  if (partes.size() < 2) return false;
  // Trimmed twice, so that blanks outside and inside the quotes both go; an opening quote without
  // its closing one is dropped too.
  auto limpar = [](const std::string& parte) {
    std::string t = Trim(parte);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    else if (!t.empty() && t.front() == '"') t.erase(0, 1);
    return Trim(t);
  };
  nome = limpar(partes[0]);
  valor = limpar(partes[1]);
  return !nome.empty();
}

// A text shorter than the minimum is reported from two characters on.
constexpr std::size_t kMenorAPartirDe = 2;
// The empty namespace and prefix of the fields' elements.
const std::string kSemTexto;

}  // namespace

TZUReXmlWriterOptions::TZUReXmlWriterOptions() : FormatoAlerta(FormatoAlertaPadrao) {}
TZUReXmlWriterOptions::~TZUReXmlWriterOptions() = default;

// Sets each base option, so it also undoes earlier changes; options added by a derived type stay
// as they are.
void DefinirOpcoesPadrao(TZUReXmlWriterOptions& o) {
  o.DecimalChar = '.';
  o.SomenteValidar = false;
  o.RetirarEspacos = true;
  o.RetirarAcentos = true;
  o.IdentarXML = false;
  o.SuprimirDecimais = false;
  o.FormatoAlerta = FormatoAlertaPadrao;
  o.QuebraLinha = ";";
  o.GerarTagAssinatura = TZUReTagAssinatura::taSomenteSeAssinada;
  o.Emissao = true;
}

TZUReXmlWriter::TZUReXmlWriter() : FDocument(std::make_unique<TZUReXmlDocument>()) {
  FDocument->SetSaveOptions(TSaveOptions{TSaveOption::soNoDecl, TSaveOption::soNoEmpty});
}

TZUReXmlWriter::~TZUReXmlWriter() = default;

// C++ does not dispatch to the concrete writer from the base's constructor, so the options
// are made on first use, when the concrete writer exists.
TZUReXmlWriterOptions& TZUReXmlWriter::Opcoes() {
  if (!FOpcoes) FOpcoes = CreateOptions();
  return *FOpcoes;
}

const TZUReXmlWriterOptions& TZUReXmlWriter::Opcoes() const {
  // FOpcoes is mutable so that a const writer can make its options here too.
  if (!FOpcoes) FOpcoes = CreateOptions();
  return *FOpcoes;
}

std::unique_ptr<TZUReXmlNode> TZUReXmlWriter::CreateElement(const std::string& AName, const std::string& ANamespace,
                                                            const std::string& APrefix) {
  // A new element means that building has resumed, so the next alerts wait for the next root
  // instead of being looked up under the present one.
  FRaizDefinida = false;
  if (PrefixoPadrao.empty()) return FDocument->CreateElement(AName, ANamespace, APrefix);
  return FDocument->CreateElement(PrefixoPadrao + ":" + AName, ANamespace, APrefix);
}

namespace {

// Printable ASCII with single inner blanks and none at the ends: a text every step of the
// treatment leaves as it is (most field texts are like this).
bool JaTratado(const std::string& s) {
  if (s.empty() || s.front() == ' ' || s.back() == ' ') return false;
  char anterior = 0;
  for (char c : s) {
    // A UTF-8 byte beyond ASCII fails here whether char is signed (negative, so below the blank)
    // or unsigned (above the tilde).
    if (c < ' ' || c > '~' || (c == ' ' && anterior == ' ')) return false;
    anterior = c;
  }
  return true;
}

}  // namespace

std::string TZUReXmlWriter::TratarConteudoXml(const std::string& Conteudo) const {
  const TZUReXmlWriterOptions& o = Opcoes();
  if (JaTratado(Conteudo)) return Conteudo;
  std::string s = Conteudo;
  if (o.RetirarAcentos) s = RemoverAcentosAscii(s);
  if (o.RetirarEspacos)
    while (s.find("  ") != std::string::npos) s = StringReplace(s, "  ", " ");
  // A text that trims to nothing skips this step, or its line breaks would turn into QuebraLinha
  // and survive the final trim.
  if (!Trim(s).empty()) {
    // The pair goes first, so that it counts as one break: with ";" as QuebraLinha, a CR LF b
    // gives a;b and not a;;b.
    s = StringReplace(s, "\r\n", "\n");
    s = StringReplace(s, "\r", "\n");
    if (o.QuebraLinha != "\n") s = StringReplace(s, "\n", o.QuebraLinha);
  }
  return Trim(s);
}

std::unique_ptr<TZUReXmlNode> TZUReXmlWriter::AddNode(TZUReTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                                      int min, int max, int ocorrencias, const Variant& valor,
                                                      std::string_view Descricao, bool ParseTextoXML,
                                                      std::string_view Atributo) {
  // Leaves before FUltimoCampo is touched, so the field made earlier is still the last one.
  if (ocorrencias < 0) return nullptr;
  const TZUReXmlWriterOptions& o = Opcoes();
  const TRegraCampo regra{o.DecimalChar, o.SuprimirDecimais};
  // An optional field left empty, as most are: nothing to write and nothing to say.
  if (ocorrencias == 0 && CampoOpcionalSemConteudo(Tipo, valor, min, max, regra, kMenorAPartirDe)) {
    // Forgetting the last field keeps a later alert on this tag from being tied to an earlier
    // element of the same name.
    FUltimoCampo = nullptr;
    FUltimoCampoNome.clear();
    return nullptr;
  }
  const std::string_view id = TrimView(ID);
  const std::string tag(TrimView(TAG));

  TConteudoCampo campo = FormatarConteudoCampo(Tipo, valor, min, max, ocorrencias, regra);

  // The element is made before the alerts, so that they know which element they name.
  std::unique_ptr<TZUReXmlNode> no;
  // With ocorrencias 1 an empty field still gets its element, left without content. Under
  // SomenteValidar no element is made, yet the alerts below still run.
  if (!o.SomenteValidar && (!campo.Vazio || ocorrencias == 1)) no = CreateElement(tag, kSemTexto, kSemTexto);
  if (no && !campo.Vazio) {
    // The treated text replaces campo.Conteudo, so AlertaCampo below measures what is really
    // written.
    if (ParseTextoXML && !JaTratado(campo.Conteudo)) campo.Conteudo = TratarConteudoXml(campo.Conteudo);
    no->SetContent(campo.Conteudo);
    if (const std::string_view atributo = TrimView(Atributo); !atributo.empty()) {
      std::string nome, conteudo;
      if (SepararAtributo(std::string(atributo), nome, conteudo)) no->SetAttribute(nome, conteudo);
    }
  }

  // Set only while the alerts are raised: wAlerta prefers it to FUltimoCampo, which still holds
  // the previous field at this point.
  FNoDoCampo = no.get();
  if (campo.Invalido) wAlerta(std::string(id), tag, Descricao, MsgConteudoInvalido);
  if (std::string alerta = AlertaCampo(campo, ocorrencias, valor, kMenorAPartirDe); !alerta.empty())
    wAlerta(std::string(id), tag, Descricao, alerta);
  FNoDoCampo = nullptr;
  // Kept for alerts raised after the return, such as the check-digit ones of AddNodeCNPJCPF.
  FUltimoCampo = no.get();
  // The element's local name, as LocalName would give it: the part after the first ":" of its
  // name, which is the tag behind the default prefix.
  if (!no) FUltimoCampoNome.clear();
  else if (!PrefixoPadrao.empty()) FUltimoCampoNome = tag;
  else if (std::size_t p = tag.find(':'); p != std::string::npos) FUltimoCampoNome.assign(tag, p + 1);
  else FUltimoCampoNome = tag;
  return no;
}

// The length picks the element: 1 to 11 characters go out as CPF, the rest, empty included, as
// CNPJ. With PreencheZeros, 123 becomes 00000000123 and a number of 13 characters gains one zero.
// An empty number is padded only when Obrigatorio; the fourteen zeros are then refused by
// CNPJValido as one repeated character, so the field is written and reported.
std::unique_ptr<TZUReXmlNode> TZUReXmlWriter::AddNodeCNPJCPF(const std::string& IDCNPJ, const std::string& IDCPF,
                                                             const std::string& CNPJCPF, bool Obrigatorio,
                                                             bool PreencheZeros) {
  std::string numero = OnlyAlphaNum(Trim(CNPJCPF));
  int ocorrencias = Obrigatorio ? 1 : 0;
  std::unique_ptr<TZUReXmlNode> no;
  if (!numero.empty() && numero.size() <= 11) {
    if (PreencheZeros && numero.size() != 11) numero = PreencherZerosAte(numero, 11);
    no = AddNode(TZUReTipoCampo::tcStr, IDCPF, "CPF", 0, 11, ocorrencias, numero, "", true, "");
    if (!CPFValido(numero)) wAlerta(IDCPF, "CPF", "CPF", MsgConteudoInvalido);
  } else {
    if (PreencheZeros && numero.size() != 14 && (Obrigatorio || !numero.empty()))
      numero = PreencherZerosAte(numero, 14);
    no = AddNode(TZUReTipoCampo::tcStr, IDCNPJ, "CNPJ", 0, 14, ocorrencias, numero, "", true, "");
    if (!numero.empty() && !CNPJValido(numero)) wAlerta(IDCNPJ, "CNPJ", "CNPJ", MsgConteudoInvalido);
  }
  // Without padding, or beyond 14 characters, the length can still be neither 11 nor 14; this
  // alert then comes on top of the check-digit one.
  std::size_t len = numero.size();
  if (len != 0 && len != 11 && len != 14)
    wAlerta(IDCNPJ + "-" + IDCPF, "CNPJ-CPF", "CNPJ/CPF", MsgConteudoInvalido);
  return no;
}

std::unique_ptr<TZUReXmlNode> TZUReXmlWriter::AddNodeCNPJ(const std::string& ID, const std::string& CNPJ, int cPais,
                                                          bool obrigatorio) {
  // A minimum and maximum of 0 let the empty required element pass without a missing-value alert.
  if (cPais != 1058) return AddNode(TZUReTipoCampo::tcStr, ID, "CNPJ", 0, 0, 1, "");
  std::string numero = OnlyAlphaNum(Trim(CNPJ));
  // A CNPJ with letters goes as plain text, since tcEsp would mark it as invalid.
  auto no = AddNode(TipoCampoCNPJ(numero), ID, "CNPJ", 14, 14, obrigatorio ? 1 : 0, numero, "CNPJ(MF)", true, "");
  if (!CNPJValido(numero)) wAlerta(ID, "CNPJ", "CNPJ(MF)", MsgConteudoInvalido);
  return no;
}

void TZUReXmlWriter::wAlerta(const std::string& ID, const std::string& TAG, std::string_view Descricao,
                             const std::string& Alerta) {
  if (Trim(Alerta).empty()) return;
  std::string linha = StringReplace(Opcoes().FormatoAlerta, "%TAG%", TAG);
  linha = StringReplace(linha, "%ID%", ID);
  linha = StringReplace(linha, "%MSG%", Alerta);
  linha = StringReplace(linha, "%DESCRICAO%", Trim(Descricao));
  // A list cleared for a new document drops what waited from the last one.
  if (!FAlertasPendentes.empty() && FAlertasPendentes.back().Linha >= ListaDeAlertas.size()) FAlertasPendentes.clear();
  if (linha.find("%TAGNIVEL%") != std::string::npos) {
    const TZUReXmlNode* no = FNoDoCampo;
    std::string nome = no ? no->Name() : std::string();
    // The name must match, so that an alert on another tag, such as CNPJ-CPF, does not borrow the
    // last field's path.
    if (!no && FUltimoCampo && FUltimoCampoNome == Trim(TAG)) {
      no = FUltimoCampo;
      // The last element may already be gone, so its name is rebuilt from the stored text instead
      // of being read from it.
      nome = PrefixoPadrao.empty() ? FUltimoCampoNome : PrefixoPadrao + ":" + FUltimoCampoNome;
    }
    // The list's size is the index the line is about to take, so this must come before the
    // push_back below.
    FAlertasPendentes.push_back({ListaDeAlertas.size(), no, nome});
  }
  ListaDeAlertas.push_back(linha);
  // With the root already set the tree can be searched at once, and no later DefinirRaiz is needed
  // for this line.
  if (FRaizDefinida) ResolverNiveisDosAlertas();
}

void TZUReXmlWriter::DefinirRaiz(std::unique_ptr<TZUReXmlNode> ARaiz) {
  // The root goes in first, because ResolverNiveisDosAlertas searches from it.
  FDocument->SetRoot(std::move(ARaiz));
  FRaizDefinida = true;
  ResolverNiveisDosAlertas();
}

void TZUReXmlWriter::AbandonarDocumento() {
  FDocument->Clear();
  ResolverNiveisDosAlertas();
}

namespace {

// Maps each element to the path of the groups above it, itself left out: the root gets an empty
// path, its child elements the root's name in angle brackets, and so on down.
void ColetarNiveis(const TZUReXmlNode* no, const std::string& nivel,
                   std::unordered_map<const TZUReXmlNode*, std::string>& niveis) {
  niveis.emplace(no, nivel);
  const std::string abaixo = nivel + "<" + no->Name() + ">";
  for (const TZUReXmlNode* filho : no->Childrens())
    if (filho->NodeType() == TZUReXmlNodeType::ntElement) ColetarNiveis(filho, abaixo, niveis);
}

}  // namespace

// Walks the tree once for all waiting alerts. The stored pointer serves only as a lookup key; the
// name is read from the tree's own element, so an alert whose element was dropped simply gets an
// empty path.
void TZUReXmlWriter::ResolverNiveisDosAlertas() {
  if (FAlertasPendentes.empty()) return;
  std::unordered_map<const TZUReXmlNode*, std::string> niveis;
  if (const TZUReXmlNode* raiz = FDocument->Root()) ColetarNiveis(raiz, "", niveis);
  for (const TAlertaPendente& p : FAlertasPendentes) {
    // The list is public and may have been shortened since the alert was raised.
    if (p.Linha >= ListaDeAlertas.size()) continue;
    std::string nivel;
    if (auto i = niveis.find(p.No); p.No && i != niveis.end() && i->first->Name() == p.Nome) nivel = i->second;
    ListaDeAlertas[p.Linha] = StringReplace(ListaDeAlertas[p.Linha], "%TAGNIVEL%", nivel);
  }
  FAlertasPendentes.clear();
}

bool TZUReXmlWriter::EscreverAssinatura(const TSignature& s) const {
  switch (Opcoes().GerarTagAssinatura) {
    case TZUReTagAssinatura::taSempre: return true;
    case TZUReTagAssinatura::taNunca: return false;
    // A record holding only one or two of the three values is neither signed nor unsigned, so
    // neither this case nor the next writes it.
    case TZUReTagAssinatura::taSomenteSeAssinada:
      return !s.DigestValue.empty() && !s.SignatureValue.empty() && !s.X509Certificate.empty();
    case TZUReTagAssinatura::taSomenteParaNaoAssinada:
      return s.DigestValue.empty() && s.SignatureValue.empty() && s.X509Certificate.empty();
  }
  return false;
}

std::unique_ptr<TZUReXmlNode> TZUReXmlWriter::GerarSignature(const TSignature& Signature) {
  // No prefix: the signature lives in its own default namespace, whatever the writer's.
  auto assinatura = FDocument->CreateElement("Signature", NAMESPACE_DSIG);
  // The calls follow the order XML-DSig requires: SignedInfo, SignatureValue, KeyInfo, and within
  // Reference the transforms, the digest method and the digest value.
  TZUReXmlNode* signedInfo = assinatura->AddChild("SignedInfo");
  signedInfo->AddChild("CanonicalizationMethod")->SetAttribute("Algorithm", DSIG_C14N);
  signedInfo->AddChild("SignatureMethod")->SetAttribute("Algorithm", DSIG_RSA_SHA1);
  TZUReXmlNode* reference = signedInfo->AddChild("Reference");
  reference->SetAttribute("URI", Signature.URI);
  TZUReXmlNode* transforms = reference->AddChild("Transforms");
  // Transforms run in order, each on the result of the one before: the signature element is taken
  // out first, then the rest is canonicalized for the digest.
  transforms->AddChild("Transform")->SetAttribute("Algorithm", DSIG_ENVELOPED);
  transforms->AddChild("Transform")->SetAttribute("Algorithm", DSIG_C14N);
  reference->AddChild("DigestMethod")->SetAttribute("Algorithm", DSIG_SHA1);
  reference->AddChild("DigestValue")->SetContent(Signature.DigestValue);
  assinatura->AddChild("SignatureValue")->SetContent(Signature.SignatureValue);
  assinatura->AddChild("KeyInfo")->AddChild("X509Data")->AddChild("X509Certificate")->SetContent(
      Signature.X509Certificate);
  return assinatura;
}

std::string TZUReXmlWriter::ObterNomeArquivo() const { return {}; }

}  // namespace tarvo
