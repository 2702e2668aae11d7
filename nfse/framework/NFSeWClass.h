#pragma once

// The base of every NFS-e document writer. A provider makes one writer per note through
// TNFSeWClass::Criar, hands it the note and the city's settings, runs GerarXml and takes back the
// document (ConteudoTxt for plain-text layouts, else the DOM) with the alerts.
//
// What differs between the ~140 municipal layouts is kept as data wherever it can be: the
// provider's parameter list (ConfigGeral.Params) picks the service-code format
// ("NaoFormatarItemServico", "NaoFormatarItemServicoSemZeroEsquerda",
// "FormatarItemServicoSemZeroEsquerda", "FormatarItemServicoNaoSeAplica") and the rate convention
// ("Aliquota2Casas": two decimals; "Dividir100": the layout sends rates as fractions), and the
// occurrence settings NrOcorr… decide for each optional element whether it is written always
// (1), only with a value (0) or never (-1). A family writer adds its own settings the same way,
// so a provider is a row of its family's table and a subclass only where the layout's shape
// differs.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/TextosXmlLidos.h"
#include "dfe/xml/ZUReXmlWriter.h"
#include "nfse/model/NFSe.h"

namespace tarvo {
class TZUReIniFile;
}

namespace tarvo::nfse {

class TZUReNFSeXProvider;

// The options of the NFS-e writers. The six settings added here are carried for the callers;
// the NFS-e writers read only the inherited DecimalChar, SuprimirDecimais, RetirarEspacos,
// IdentarXML and QuebraLinha.
class TXmlWriterOptions : public TZUReXmlWriterOptions {
public:
  TXmlWriterOptions();
  ~TXmlWriterOptions() override;

  bool AjustarTagNro = true;
  bool NormatizarMunicipios = false;
  TZUReTagAssinatura GerarTagAssinatura = TZUReTagAssinatura::taSempre;
  std::string PathArquivoMunicipios;
  bool ValidarInscricoes = false;
  bool ValidarListaServicos = false;
};

// What follows the prefix in an RPS's Id ("Rps_" + "10" + "A").
enum class TComposicaoIdRps {
  cirDigitosSerie,      // the number's digits and the series
  cirNumeroSerie,       // the number as stored and the series
  cirDigitosSerieTipo,  // the number's digits, the series and the code of the RPS type
  cirDigitos,           // the number's digits alone
};

class TNFSeWClass : public TZUReXmlWriter {
public:
  using TNoXml = std::unique_ptr<TZUReXmlNode>;
  using TNosXml = std::vector<TNoXml>;

  // The provider is not owned and must outlive the writer.
  explicit TNFSeWClass(TZUReNFSeXProvider* AOwner);
  ~TNFSeWClass() override;

  // Constructs the writer and runs its Configuracao, the most derived one (C++ does not
  // dispatch to a derived class from a constructor).
  template <class W>
  static std::unique_ptr<W> Criar(TZUReNFSeXProvider* AOwner) {
    auto w = std::make_unique<W>(AOwner);
    static_cast<TNFSeWClass&>(*w).Configuracao();
    return w;
  }

  TXmlWriterOptions& Opcoes() { return static_cast<TXmlWriterOptions&>(TZUReXmlWriter::Opcoes()); }
  const TXmlWriterOptions& Opcoes() const {
    return static_cast<const TXmlWriterOptions&>(TZUReXmlWriter::Opcoes());
  }

  // The base writes nothing: it raises EZUReNFSeException "<class>.GerarXml, não implementado".
  bool GerarXml() override;

  // The lines of ConteudoTxt each followed by CR LF; empty when the writer wrote XML.
  std::string ConteudoTxt() const;
  std::vector<std::string>& LinhasTxt() { return FConteudoTxt; }
  // The note in its INI form (NFSeIni.h).
  virtual std::string GerarIni();
  // The digits of NFSe.InfID.ID followed by ".xml".
  std::string ObterNomeArquivo() const override;

  // The note being written; not owned.
  TNFSe* NFSe = nullptr;
  TVersaoNFSe VersaoNFSe = TVersaoNFSe::ve100;
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taProducao;
  int CodMunEmit = 0;
  // The issuer's web-service credentials, for layouts that carry them inside the message.
  std::string Usuario;
  std::string Senha;
  std::string ChaveAcesso;
  std::string ChaveAutoriz;
  std::string FraseSecreta;
  std::string CNPJPrefeitura;
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TZUReTipoCampo FormatoEmissao = TZUReTipoCampo::tcDatHor;
  TZUReTipoCampo FormatoCompetencia = TZUReTipoCampo::tcDatHor;
  TFormatoItemListaServico FormatoItemListaServico = TFormatoItemListaServico::filsComFormatacao;
  TFormatoDiscriminacao FormatoDiscriminacao = TFormatoDiscriminacao::fdNenhum;
  TZUReTipoCampo FormatoAliq = TZUReTipoCampo::tcDe4;
  bool DivAliq100 = false;
  // With DivAliq100: the note's rate is a percentage whatever its size (0.5 is 0.5 %), divided
  // by 100 once; without it a rate below 1 is taken as a fraction already.
  bool AliquotaEmPercentual = false;
  int NrMinExigISS = 1;
  int NrMaxExigISS = 1;
  int NrOcorrItemListaServico = 1;
  bool GerarIDRps = false;
  bool GerarNSRps = true;
  // The component's city and provider table (one section per IBGE code); not owned.
  const TZUReIniFile* IniParams = nullptr;
  // The tax-reform group.
  int NrOcorrtpOper = 0;
  int NrOcorrindDest = 1;
  int NrOcorrCST = 1;
  int NrOcorrcCredPres = 0;
  int NrOcorrCSTReg = 1;
  bool GerarDest = true;
  bool GerargReeRepRes = true;
  bool GerargDif = true;

  // The service-list code as the layout writes it (see FormatoItemListaServico). Every digit
  // of the code is kept.
  static std::string FormatarItemServico(const std::string& Codigo, TFormatoItemListaServico Formato);
  // The rate as the layout takes it: unchanged for a layout that sends percentages; for one that
  // sends fractions (Dividir), divided by 100, a rate below 1 being taken as a fraction already
  // unless EmPercentual.
  static double NormatizarAliquota(double Aliquota, bool Dividir, bool EmPercentual = false);

  // The tax-reform group of a DPS ("IBSCBS"), for the caller to append.
  TNoXml GerarIBSCBS(const TIBSCBSDPS& IBSCBS);

protected:
  std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const override;

  TZUReNFSeXProvider& Provider() const { return *FpAOwner; }

  // Sets the defaults and reads the provider's parameters; a family or provider writer calls
  // the one it derives from first and changes what its layout needs.
  virtual void Configuracao();
  // NFSe.InfID.ID := "Rps_" (or "Dec_") + the digits of the RPS number + the series.
  virtual void DefinirIDRps();
  virtual void DefinirIDDeclaracao();
  // The note's RPS Id: the prefix, then the pieces of its identification the layout names.
  std::string IdRps(std::string_view Prefixo, TComposicaoIdRps Composicao = TComposicaoIdRps::cirDigitosSerie) const;
  // "Cnpj" with the digits; an issuer identified by CPF gets "Cpf". A number the document read
  // gave under AGrupoLido ("Tomador": its Lidos "Tomador/Cpf" or "Tomador/Cnpj") keeps the element
  // it came in, whatever its length.
  virtual TNoXml GerarCNPJ(const std::string& CNPJ, const std::string& AGrupoLido = {});
  // "CpfCnpj" holding "Cnpj" (more than 11 digits) or "Cpf"; the element read as above.
  virtual TNoXml GerarCPFCNPJ(const std::string& CPFCNPJ, const std::string& AGrupoLido = {});
  // Whether the number goes in "Cpf": as the document read wrote it, else by its length.
  bool ComoCpf(const std::string& Numero, const std::string& AGrupoLido) const;

  // Builds the note's description, service code, rates and values from its service items
  // (FormatoDiscriminacao); a note without items is left as it is. The code and rates are the
  // first item's; items that differ in them get an alert.
  void ConsolidarServicos();
  // The city name of the IBGE code in IniParams, and its state in UF; empty when unknown.
  std::string ObterNomeMunicipioUF(int CodigoMunicipio, std::string& UF) const;
  // A value's element as the document the note was read from wrote it (NFSe.Lidos, under
  // Grupo/Tag), while the note's value is still the one read: the same text, and written even
  // where the layout leaves a zero out for a note the program issues. Otherwise, and always when
  // Ocorrencia is negative (the layout has no such element there), AddNode as for an issued note,
  // with Escrito where the layout writes the value in another form (a rate as a fraction).
  TNoXml AddNodeLido(const std::string& Grupo, TZUReTipoCampo Tipo, const std::string& ID, const std::string& Tag,
                     int Min, int Max, int Ocorrencia, double Valor, const std::string& Descricao = {},
                     std::optional<double> Escrito = std::nullopt);
  // How a group made from a document read is brought back to its texts (RestaurarTextosXmlLidos):
  // every text as it stood in a signed document, else with the accents removed as the options
  // ask (RetirarAcentos, the same setting for every note), its blanks kept either way.
  TRegraTextosXmlLidos RegraTextosLidos(bool Assinado) const;
  // The group the writer made from a note read (NFSe.Lidos.Grupo) brought back to the texts the
  // document wrote there, wherever the note still says the same thing.
  void RestaurarGrupoLido(TZUReXmlNode& Grupo) const;
  // Whether the note was read from a document (it holds the document's texts).
  bool NotaLida() const { return NFSe && !NFSe->Lidos.Vazio(); }
  // The text the document the note was read from had at that path of its group (NFSe.Lidos.Grupo)
  // for an element the model keeps no value of (a fixed code, a kind); Emitido, what the layout
  // writes for a note the program issues, when the note was not read or the document had none.
  std::string TextoDoGrupoLido(const std::string& Caminho, const std::string& Emitido) const;
  // The Id attribute of that element as the document the note was read from wrote it, while the
  // note's RPS is the one it named.
  std::optional<std::string> IdLido(const std::string& Elemento) const;
  // The same for a text, Escrito being what the layout writes for a note the program issues.
  TNoXml AddNodeLido(const std::string& Grupo, const std::string& ID, const std::string& Tag, int Min, int Max,
                     int Ocorrencia, const std::string& Valor, const std::string& Escrito,
                     const std::string& Descricao = {});
  // The field AddNode makes, appended under Pai (nothing when AddNode makes none: an optional
  // empty value, a negative occurrence, a writer only checking).
  void Campo(TZUReXmlNode& Pai, TZUReTipoCampo Tipo, std::string_view Tag, int Min, int Max, int Ocorrencia,
             const Variant& Valor, std::string_view Descricao = {}, std::string_view ID = "#1");
  // The text with the options' line-break text, and every line break, replaced by the
  // provider's (line breaks stay when the provider has none).
  std::string ComQuebrasDeLinha(const std::string& Texto) const;
  // When Quantidade passes Maximo, the alert of a group written more often than its layout
  // allows: "Número de ocorrências maior que o máximo permitido - Máximo <Maximo>".
  void AlertarOcorrencias(int Quantidade, int Maximo, const std::string& ID, const std::string& Tag,
                          const std::string& Descricao = {});

  // The tax-reform sub-groups.
  TNoXml GerarGrupoPessoa(const std::string& Nome, const TDadosdaPessoa& Pessoa);
  TNoXml GerarIdentificacaoPessoa(const std::string& CNPJCPF, const std::string& NIF, TNaoNIF cNaoNIF);
  TNoXml GerarEnderecoPessoa(const Tender& Endereco);
  TNoXml GerarImovel(const TDadosimovel& Imovel);
  TNoXml GerarEnderecoImovel(const TenderImovel& Endereco);
  TNoXml GerarEnderecoExterior(const TendExt& Endereco, bool ComPais);
  void GerarLogradouro(TZUReXmlNode& Pai, const std::string& xLgr, const std::string& nro,
                       const std::string& xCpl, const std::string& xBairro);
  TNoXml GerarValoresIBSCBS(const Tvalorestrib& Valores);
  TNoXml GerarReeRepRes(const TgReeRepRes& Grupo);
  TNoXml GerarDocumento(const TdocumentosCollectionItem& Documento);
  // Without the classification, CST and cClassTrib are left to the caller (the national
  // layout's releases write them in trib, before the group).
  TNoXml GerarTribIBSCBS(const TgIBSCBS& Grupo, bool ComClassificacao = true);

private:
  TZUReNFSeXProvider* FpAOwner;
  std::vector<std::string> FConteudoTxt;
};

}  // namespace tarvo::nfse
