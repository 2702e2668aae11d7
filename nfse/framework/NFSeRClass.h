#pragma once

// The base of every NFS-e document reader. A provider makes one reader per text through
// TNFSeRClass::Criar, gives it the text (an RPS, a DPS or an NFS-e as received or stored) and the
// note to fill, and runs LerXml. The base repairs the text before it is parsed, tells an NFS-e
// from an RPS, normalises city codes, service codes and rates, reads the service items back out
// of a structured description, finds the note's public link and the service-code descriptions.
//
// What a reader learns from one note (whether its description held items, whether the place of
// service is printed) stays in the reader: nothing it reads changes how the provider writes or
// reads the next note.

#include <memory>
#include <string>
#include <vector>

#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlReader.h"
#include "nfse/framework/TabServicosNFSe.h"
#include "nfse/model/NFSe.h"

namespace tarvo {
class TZUReIniFile;
}

namespace tarvo::nfse {

class TZUReNFSeXProvider;

class TNFSeRClass : public TZUReXmlReader {
public:
  // The provider is not owned and must outlive the reader.
  explicit TNFSeRClass(TZUReNFSeXProvider* AOwner);
  ~TNFSeRClass() override;

  // Constructs the reader and runs its Configuracao, the most derived one.
  template <class R>
  static std::unique_ptr<R> Criar(TZUReNFSeXProvider* AOwner) {
    auto r = std::make_unique<R>(AOwner);
    static_cast<TNFSeRClass&>(*r).Configuracao();
    return r;
  }

  // The base reads nothing: it raises EZUReDFeException "<class>.LerXml, não implementado".
  bool LerXml() override;

  // Reads Arquivo, a note in its INI form (NFSeIni.h), into NFSe; true when it finishes.
  virtual bool LerIni();

  // Fills NFSe.Link, when empty, from the first web address of OutrasInformacoes, else from the
  // provider's link template.
  void LerCampoLink();

  // The decimal mark of the layout read: the point, or the comma where the provider's layout
  // writes it (the provider parameter "DecimalComVirgula", taken by Configuracao). A number in the
  // other form is refused, never guessed.
  TSeparadorDecimal SeparadorDecimal = TSeparadorDecimal::sdPonto;

  // What the last reading met that the note cannot hold as it came (a code kept empty because
  // it names nothing): one line each, for the note's Alertas and the operation's alerts.
  std::vector<std::string> ListaDeAlertas;

  // The note being filled; not owned.
  TNFSe* NFSe = nullptr;
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TtpXML tpXML = TtpXML::txmlRPS;
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taProducao;
  // The component's city and provider table (one section per IBGE code); not owned.
  const TZUReIniFile* IniParams = nullptr;

  // The text of the service-code table; a new one is parsed at the next lookup.
  const std::vector<std::string>& ParamsTab() const { return FTabServicos.ParamsTab(); }
  void SetParamsTab(std::vector<std::string> v) { FTabServicos.SetParamsTab(std::move(v)); }

  // What the last note told: its description held service items; the place of service is
  // printed (true unless the provider's parameters hold "NaoImprimirLocalPrestServ").
  bool DetalharServico() const { return FDetalharServico; }
  bool ImprimirLocalPrestServ() const { return FImprimirLocalPrestServ; }

  // The tax-reform groups: of a DPS and of a returned NFS-e. An absent node changes nothing; an
  // absent element of a present group reads as empty.
  void LerIBSCBS(const TZUReXmlNode* ANode, TIBSCBSDPS& IBSCBS);
  void LerIBSCBSNfse(const TZUReXmlNode* ANode, TIBSCBSNfse& IBSCBS);

  // The normalisers; they never fail (a text that is no number counts as 0).
  // A code of up to 6 characters: its first two, then the rest as a 5-digit number.
  static std::string NormatizarCodigoMunicipio(const std::string& Codigo);
  // "NN.NN"; an item without subitem means its first subitem; codes above 5 characters unchanged.
  static std::string NormatizarItemListaServico(const std::string& Codigo);

protected:
  TZUReNFSeXProvider& Provider() const { return *FpAOwner; }

  virtual void Configuracao();
  // Whether the text is an NFS-e (an element InfNfse, of any prefix and letter case, is
  // closed in it) rather than an RPS.
  virtual bool VerificarXmlNFSe(const std::string& AXml) const;
  // The text made fit to parse: its bytes as UTF-8 (else Windows-1252), the accented letters
  // that HTML names ("&aacute;") as letters, and every "&" that starts no XML reference escaped.
  // An escaped "<" or ">" stays escaped, so no text of an answer becomes markup.
  virtual std::string NormatizarXml(const std::string& AXml) const;

  // The decimals of the layouts' amounts and of their rates.
  static constexpr int kCasasValor = 2;
  static constexpr int kCasasAliquota = 4;
  // A decimal element of the layout: digits, then the layout's mark (SeparadorDecimal) and up to
  // Casas decimals; 0 when the element is absent or empty (not informed). Any other text raises
  // EConvertError naming the element and the text.
  double DecimalDoTexto(const std::string& Texto, const std::string& Elemento, int Casas) const;
  double DecimalFilho(const TZUReXmlNode* APai, const std::string& ANome, int Casas = kCasasValor) const;
  // DecimalFilho, its text kept in Lidos under Grupo/Nome with the value (nothing kept without the
  // child), so the note written back says it the same way.
  double DecimalLido(const TZUReXmlNode* APai, const std::string& AGrupo, const std::string& ANome, TTextosLidos& Lidos,
                     int Casas = kCasasValor) const;

  // The rate in percent: a layout that sends fractions ("Dividir100") has a rate below 1
  // multiplied by 100; the others are taken as they come.
  double NormatizarAliquota(double Aliquota) const;
  std::string ObterNomeMunicipioUF(int CodigoMunicipio, std::string& UF) const;
  // Appends the items of a description written in the tabular or the JSON form. Their numbers
  // are read in the forms the writer base writes them: JSON numbers; in the tabular form an
  // optional "-", digits, the layout's mark (SeparadorDecimal) and digits, and an exponent for
  // the very small or large. An empty or absent number is not informed (0); any other text
  // raises EConvertError naming the item's field and the text.
  void LerItensDiscriminacao(const std::string& Texto);

  void CarregarIniServicos(bool ApenasSeNaoCarregado) { FTabServicos.CarregarIniServicos(ApenasSeNaoCarregado); }
  // The table is parsed at the first lookup when the family reader has not done it.
  std::string ItemListaServicoDescricao(const std::string& Codigo) {
    FTabServicos.CarregarIniServicos(true);
    return FTabServicos.ItemListaServicoDescricao(Codigo);
  }

  // The steps every family reader's LerXml shares, in order: IniciarLeitura, then
  // CarregarDocumento. Returns the root.
  const TZUReXmlNode* PrepararLeitura();
  // The line-break text, the alerts cleared, the empty text refused (MensagemNaoCarregado) and
  // the service table: what a layout whose answer is not always XML does before it looks.
  void IniciarLeitura();
  // The repair, the kind of document (VerificarXmlNFSe), the parse (a text without a root
  // refused with MensagemVazio), the layout check and the note cleared. Returns the root.
  const TZUReXmlNode* CarregarDocumento();
  // The texts of a missing text and of one without a root.
  std::string MensagemNaoCarregado = "Arquivo xml não carregado.";
  std::string MensagemVazio = "Arquivo xml vazio.";
  // Refuses, naming what was expected and what came, a document that is not of the provider's
  // layout (its TLeiauteLidoNFSe): a document of another layout would be read as an empty note.
  void VerificarLeiaute(const TZUReXmlNode* ARaiz) const;
  // The refusal of a document not of the layout: what the layout expects and what came (the
  // description given). For a reader of a text that is no XML.
  [[noreturn]] void RecusarLeiaute(const std::string& ARecebido) const;
  // The description of an XML document's root, as a refusal names what came.
  static std::string DescreverRecebido(const TZUReXmlNode* ANo);

  std::string FpQuebradeLinha;
  // The text with the layout's line-break text (FpQuebradeLinha) as CR LF; unchanged when the
  // layout has none.
  std::string ComQuebras(const std::string& Texto) const;

  // The recipient group (dest), inside IBSCBS or, in the national layout's later releases, at the
  // root of the DPS.
  void LerDestinatario(const TZUReXmlNode* ANode, TDadosdaPessoa& Pessoa);

private:
  void LerImovel(const TZUReXmlNode* ANode, TDadosimovel& Imovel);
  void LerReeRepRes(const TZUReXmlNode* ANode, TgReeRepRes& Grupo);
  void LerTribIBSCBS(const TZUReXmlNode* ANode, TgIBSCBS& Grupo);
  void LerItensJson(const std::string& Bloco);
  void LerItensTabulados(std::string Bloco);
  // The item's code, description and derived values (total, base, ISS) completed.
  void CompletarItem(TItemServicoCollectionItem& Item, const std::string& Codigo);

  TZUReNFSeXProvider* FpAOwner;
  TTabServicosNFSe FTabServicos;
  bool FDetalharServico = false;
  bool FImprimirLocalPrestServ = true;
};

// The reader of a layout that holds a note in one of its documents, the NFS-e, the RPS (and, in
// some, the mirror of a note): LerXml prepares the text, takes the kind (TipoDoDocumento), reads
// the tree with the reader of that kind and releases the tree. Its answer is the kind's reader's.
class TNFSeRPorTipo : public TNFSeRClass {
public:
  using TNFSeRClass::TNFSeRClass;
  ~TNFSeRPorTipo() override;

  // Raises "Arquivo xml não carregado." for an empty text and "Arquivo xml vazio." for one
  // without a root.
  bool LerXml() override;

protected:
  // The document's kind, as the layout tells it; by default the one PrepararLeitura told.
  virtual TtpXML TipoDoDocumento(const TZUReXmlNode* ARaiz) const;
  // Each reads the document's root into NFSe and gives LerXml its answer; the mirror is read as
  // an RPS unless the layout has one.
  virtual bool LerXmlNfse(const TZUReXmlNode* ANode) = 0;
  virtual bool LerXmlRps(const TZUReXmlNode* ANode) = 0;
  virtual bool LerXmlEspelho(const TZUReXmlNode* ANode) { return LerXmlRps(ANode); }
};

}  // namespace tarvo::nfse
