/*
 * Turns template XML into a TModeloRelatorio in one forward pass over a QXmlStreamReader. Control
 * goes down from Ler through LerPagina and LerBanda to LerObjeto; each checks and reads its
 * element's attributes, then reads on until that element's end tag is consumed. The attributes
 * belong to the current start tag, so they must be read before the reader moves. Tokens all come
 * through Avancar, which refuses what a template may not hold. An error throws with the origin and
 * the reader's current line, so the caller gets a whole model or none.
 */
#include "printouts/report/ModeloRelatorio.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "dfe/base/StrUtils.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

namespace {

const char* const kSoLayout = " (um modelo só descreve layout, dados e formatação)";

struct TNomeBanda {
  const char* Nome;
  TTipoBanda Tipo;
};
// Matched exactly, case included; LerBanda refuses a type that has no entry here.
constexpr TNomeBanda kBandas[] = {
    {"titulo", TTipoBanda::tbTitulo},
    {"cabecalhoPagina", TTipoBanda::tbCabecalhoPagina},
    {"dadosMestre", TTipoBanda::tbDadosMestre},
    {"dadosDetalhe", TTipoBanda::tbDadosDetalhe},
    {"cabecalhoGrupo", TTipoBanda::tbCabecalhoGrupo},
    {"cabecalhoColunas", TTipoBanda::tbCabecalhoColunas},
    {"rodapeGrupo", TTipoBanda::tbRodapeGrupo},
    {"filho", TTipoBanda::tbFilho},
    {"sumario", TTipoBanda::tbSumario},
    {"rodapePagina", TTipoBanda::tbRodapePagina},
    {"rodapeTitulo", TTipoBanda::tbRodapeTitulo},
    {"sobreposicao", TTipoBanda::tbSobreposicao},
};

struct TNomeObjeto {
  const char* Nome;
  TTipoObjeto Tipo;
};
constexpr TNomeObjeto kObjetos[] = {
    {"texto", TTipoObjeto::toTexto},         {"linha", TTipoObjeto::toLinha},
    {"retangulo", TTipoObjeto::toRetangulo}, {"imagem", TTipoObjeto::toImagem},
    {"codigo128", TTipoObjeto::toCodigo128}, {"qrcode", TTipoObjeto::toQRCode},
};

// One object serves one call of Ler: the stream only moves forward and is used up by it.
class TLeitor {
public:
  TLeitor(const std::string& xml, const std::string& origem)
      : FXml(QByteArray::fromStdString(xml)), FOrigem(origem) {}

  TModeloRelatorio Ler() {
    TModeloRelatorio m;
    if (!ProximoElemento()) Erro("não há elemento \"relatorio\"");
    if (Nome() != "relatorio") Erro("o elemento raiz é \"" + Nome() + "\", não \"relatorio\"");
    Atributos({"nome"});
    m.Nome = Texto("nome");
    while (FilhoSeguinte()) {
      if (Nome() != "pagina") Recusar();
      m.Paginas.push_back(LerPagina());
    }
    if (m.Paginas.empty()) Erro("o modelo não tem página");
    while (!FLeitor.atEnd()) Avancar();
    // The loop above also took what follows the root through Avancar, so stray text or a second
    // root element is an error instead of being ignored.
    return m;
  }

private:
  [[noreturn]] void Erro(const std::string& motivo) const {
    throw ERelatorio("Modelo de relatório " + FOrigem + ", linha " + std::to_string(FLeitor.lineNumber()) + ": " +
                     motivo);
  }
  [[noreturn]] void Recusar() const { Erro("elemento \"" + Nome() + "\" não é permitido" + kSoLayout); }

  std::string Nome() const { return FLeitor.name().toString().toStdString(); }

  // The next token that matters; a document type, an entity, a processing instruction or text
  // where only elements belong is refused.
  QXmlStreamReader::TokenType Avancar() {
    for (;;) {
      auto t = FLeitor.readNext();
      switch (t) {
        // Covers malformed XML and a document that ends too early; the reason given is Qt's own.
        case QXmlStreamReader::Invalid:
          Erro(FLeitor.errorString().toStdString());
        case QXmlStreamReader::DTD:
          Erro("declaração de tipo de documento não é permitida" + std::string(kSoLayout));
        case QXmlStreamReader::EntityReference:
          Erro("referência a entidade não é permitida");
        case QXmlStreamReader::ProcessingInstruction:
          Erro("instrução de processamento \"" + FLeitor.processingInstructionTarget().toString().toStdString() +
               "\" não é permitida" + kSoLayout);
        // Indentation between elements is skipped. Inside an object the text is appended, not
        // assigned, because a comment in the middle splits it into several tokens.
        case QXmlStreamReader::Characters:
          if (!FLeitor.isWhitespace() && !FTextoPermitido)
            Erro("texto fora de um objeto: \"" + FLeitor.text().toString().trimmed().toStdString() + "\"");
          if (FTextoPermitido) FTexto += FLeitor.text().toString().toStdString();
          continue;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::NoToken:
          // The end of the document is handed back so that the callers' loops can stop; a comment
          // or the XML declaration is passed over.
          if (FLeitor.atEnd()) return t;
          continue;
        default:
          return t;
      }
    }
  }

  bool ProximoElemento() {
    while (!FLeitor.atEnd())
      if (Avancar() == QXmlStreamReader::StartElement) return true;
    return false;
  }

  // The next child element of the current one; false at its end tag.
  bool FilhoSeguinte() {
    // Relies on each child having been read through its own end tag: the next end tag met is then
    // the parent's, and the next start tag a sibling's. A child left half read would shift every
    // level above it.
    for (;;) {
      auto t = Avancar();
      if (t == QXmlStreamReader::StartElement) return true;
      if (t == QXmlStreamReader::EndElement || FLeitor.atEnd()) return false;
    }
  }

  // An unknown attribute stops the load, so a misspelt "largua" is reported instead of quietly
  // leaving the default width.
  void Atributos(std::initializer_list<std::string_view> permitidos) {
    for (const auto& a : FLeitor.attributes()) {
      std::string nome = a.qualifiedName().toString().toStdString();
      if (std::find(permitidos.begin(), permitidos.end(), nome) == permitidos.end())
        Erro("atributo \"" + nome + "\" de \"" + Nome() + "\" não é permitido" + kSoLayout);
    }
  }

  bool Tem(const char* nome) const { return FLeitor.attributes().hasAttribute(QString::fromLatin1(nome)); }
  std::string Texto(const char* nome, const std::string& padrao = {}) const {
    if (!Tem(nome)) return padrao;
    return FLeitor.attributes().value(QString::fromLatin1(nome)).toString().toStdString();
  }
  // A missing attribute gives the default unchecked; one that is present must lie from 0 to 10000,
  // so "-1" is refused. Font points go through the same range as millimetres.
  double Numero(const char* nome, double padrao) const {
    if (!Tem(nome)) return padrao;
    auto v = TryStrToFloat(Trim(Texto(nome)));
    if (!v || *v < 0 || *v > 10000) Erro("\"" + std::string(nome) + "\" não é uma medida: \"" + Texto(nome) + "\"");
    return *v;
  }
  // The match is exact: "Sim" or "1" is an error, not a false.
  bool Logico(const char* nome, bool padrao) const {
    if (!Tem(nome)) return padrao;
    std::string v = Texto(nome);
    if (v == "sim") return true;
    if (v == "nao" || v == "não") return false;
    Erro("\"" + std::string(nome) + "\" deve ser \"sim\" ou \"não\", não \"" + v + "\"");
  }
  // Empty text passes, which is how an object goes without a fill; "#FFF" fails because seven
  // characters are required.
  std::string Cor(const char* nome, const std::string& padrao) const {
    std::string v = Texto(nome, padrao);
    bool ok = v.empty() || (v.size() == 7 && v[0] == '#' &&
                            v.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos);
    if (!ok) Erro("cor \"" + v + "\" não está na forma #RRGGBB");
    return v;
  }
  std::string Onde() const { return "Modelo de relatório " + FOrigem + ", linha " + std::to_string(FLeitor.lineNumber()); }

  TPaginaModelo LerPagina() {
    Atributos({"nome", "largura", "altura", "margemEsquerda", "margemDireita", "margemSuperior", "margemInferior"});
    TPaginaModelo p;
    p.Nome = Texto("nome");
    p.Largura = Numero("largura", p.Largura);
    // The default is the structure's own value: a page without "altura" is 297 mm high, and a roll
    // has to say altura="0".
    p.Altura = Numero("altura", p.Altura);
    p.MargemEsquerda = Numero("margemEsquerda", p.MargemEsquerda);
    p.MargemDireita = Numero("margemDireita", p.MargemDireita);
    p.MargemSuperior = Numero("margemSuperior", p.MargemSuperior);
    // With every default, 210 - 6 - 5.1 leaves 198.9 mm of usable width; margins that use up the
    // whole width are refused next.
    p.MargemInferior = Numero("margemInferior", p.MargemInferior);
    // Height 0 is a roll: each page is as long as what it holds.
    if (p.Largura <= p.MargemEsquerda + p.MargemDireita ||
        (p.Altura != 0 && p.Altura <= p.MargemSuperior + p.MargemInferior))
      Erro("a página não tem área útil");
    while (FilhoSeguinte()) {
      if (Nome() != "banda") Recusar();
      p.Bandas.push_back(LerBanda());
    }
    return p;
  }

  TBandaModelo LerBanda() {
    Atributos({"tipo", "nome", "altura", "visivel", "dados", "ligacao", "condicao", "filho", "novaPagina", "topo"});
    TBandaModelo b;
    std::string tipo = Texto("tipo");
    // A missing "tipo" reads as empty text, matches no entry and is refused as well.
    auto it = std::find_if(std::begin(kBandas), std::end(kBandas), [&](const auto& k) { return tipo == k.Nome; });
    if (it == std::end(kBandas)) Erro("tipo de banda \"" + tipo + "\" desconhecido");
    b.Tipo = it->Tipo;
    b.Nome = Texto("nome");
    b.Altura = Numero("altura", 0);
    b.Visivel = Logico("visivel", true);
    b.Dados = Texto("dados");
    b.Ligacao = Texto("ligacao");
    // Only the "=" is checked here; the two field names are looked up when the rows are linked.
    if (!b.Ligacao.empty() && b.Ligacao.find('=') == std::string::npos)
      Erro("ligação \"" + b.Ligacao + "\" não está na forma CampoDetalhe=CampoMestre");
    b.Condicao = LerExpressao(Texto("condicao"), Onde());
    // A condition without parts would give the same empty value for each row, so the group would
    // open at the first row and never change.
    if (b.Tipo == TTipoBanda::tbCabecalhoGrupo && b.Condicao.Vazia()) Erro("cabeçalho de grupo sem condição");
    b.Filho = Texto("filho");
    b.NovaPagina = Logico("novaPagina", false);
    b.Topo = Numero("topo", 0);
    while (FilhoSeguinte()) b.Objetos.push_back(LerObjeto());
    return b;
  }

  TObjetoModelo LerObjeto() {
    // Kept because Nome() follows the reader: once a child element is met it gives the child's
    // name, and the message needs both.
    std::string nome = Nome();
    auto it = std::find_if(std::begin(kObjetos), std::end(kObjetos), [&](const auto& k) { return nome == k.Nome; });
    if (it == std::end(kObjetos)) Recusar();
    // One list serves all object types, so a line may carry "fonte" and the value is read and
    // checked all the same.
    Atributos({"nome", "x", "y", "largura", "altura", "visivel", "campo", "fonte", "tamanho", "negrito", "italico",
               "alinhamento", "alinhamentoVertical", "quebraLinha", "cresce", "moldura", "espessura", "cor",
               "preenchimento", "manterProporcao"});
    TObjetoModelo o;
    o.Tipo = it->Tipo;
    o.Nome = Texto("nome");
    o.X = Numero("x", 0);
    o.Y = Numero("y", 0);
    o.Largura = Numero("largura", 0);
    o.Altura = Numero("altura", 0);
    o.Visivel = Logico("visivel", true);
    o.Campo = Texto("campo");
    o.Fonte.Familia = Texto("fonte", o.Fonte.Familia);
    o.Fonte.Tamanho = Numero("tamanho", o.Fonte.Tamanho);
    // Numero lets 0 through, as other measures need it, so the font size has its own check.
    if (o.Fonte.Tamanho <= 0) Erro("tamanho de fonte zero");
    o.Fonte.Negrito = Logico("negrito", false);
    o.Fonte.Italico = Logico("italico", false);
    std::string al = Texto("alinhamento", "esquerda");
    if (al == "esquerda") o.Alinhamento = TAlinhamento::taEsquerda;
    else if (al == "centro") o.Alinhamento = TAlinhamento::taCentro;
    else if (al == "direita") o.Alinhamento = TAlinhamento::taDireita;
    else if (al == "justificado") o.Alinhamento = TAlinhamento::taJustificado;
    else Erro("alinhamento \"" + al + "\" desconhecido");
    std::string av = Texto("alinhamentoVertical", "topo");
    if (av == "topo") o.AlinhamentoVertical = TAlinhamentoVertical::tavTopo;
    else if (av == "centro") o.AlinhamentoVertical = TAlinhamentoVertical::tavCentro;
    else if (av == "base") o.AlinhamentoVertical = TAlinhamentoVertical::tavBase;
    else Erro("alinhamento vertical \"" + av + "\" desconhecido");
    // These defaults are written here and replace the ones in TObjetoModelo; changing them there
    // alone does not change how a template reads. Font, line width and colour do take theirs from
    // the structure.
    o.QuebraLinha = Logico("quebraLinha", true);
    o.Cresce = Logico("cresce", false);
    o.Moldura = Logico("moldura", false);
    o.Espessura = Numero("espessura", o.Espessura);
    o.Cor = Cor("cor", o.Cor);
    o.Preenchimento = Cor("preenchimento", "");
    o.ManterProporcao = Logico("manterProporcao", true);
    // Taken before the content is read: afterwards the reader stands at the end tag, which may be
    // lines further down.
    std::string onde = Onde();

    FTextoPermitido = true;
    // Without this the text of the previous object would run into this one's.
    FTexto.clear();
    // One call gathers all the text up to the object's end tag; true means that a child element
    // came first.
    bool filho = FilhoSeguinte();
    FTextoPermitido = false;
    if (filho) Erro("\"" + nome + "\" não pode conter o elemento \"" + Nome() + "\"");
    // Kept as typed: line breaks and indentation inside the element become part of the literal
    // text.
    o.Texto = FTexto;
    bool temConteudo = o.Tipo == TTipoObjeto::toTexto || o.Tipo == TTipoObjeto::toCodigo128 ||
                       o.Tipo == TTipoObjeto::toQRCode;
    // Blank text is accepted, so a line, rectangle or image may have its end tag on another line.
    if (!temConteudo && !Trim(o.Texto).empty()) Erro("\"" + nome + "\" não tem texto");
    if (temConteudo) o.Conteudo = LerExpressao(o.Texto, onde);
    if (o.Tipo == TTipoObjeto::toImagem) {
      // The brackets let the expression reader check the field: Emitente."Logo" becomes
      // [Emitente."Logo"] and must give exactly one field part. The layout takes Partes[0] as a
      // field without looking again. An empty "campo" becomes "[]", which LerExpressao refuses.
      TExpressao e = LerExpressao("[" + o.Campo + "]", onde);
      if (e.Partes.size() != 1 || e.Partes[0].Tipo != TParteExpressao::peCampo)
        Erro("imagem sem campo na forma Conjunto.\"Campo\"");
      o.Conteudo = e;
    }
    return o;
  }

  // Must stay declared before FLeitor, which is initialised from it: members are built in order of
  // declaration.
  QByteArray FXml;
  QXmlStreamReader FLeitor{FXml};
  std::string FOrigem;
  // True only while LerObjeto reads an object's content; elsewhere Avancar treats text other than
  // white space as an error.
  bool FTextoPermitido = false;
  std::string FTexto;
};

}  // namespace

// The origin serves only to label error messages. Font families are not checked here;
// TRelatorio::Validar does that after the read.
TModeloRelatorio LerModeloRelatorio(const std::string& xml, const std::string& origem) {
  return TLeitor(xml, origem).Ler();
}

}  // namespace tarvo::printouts
