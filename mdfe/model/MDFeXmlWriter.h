#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/xml/ZUReXmlWriter.h"

namespace tarvo::mdfe {

class TMDFe;
struct TinfPag;
struct TVeiculo;
struct TDocumentoTransportado;

class TMDFeXmlWriterOptions : public TZUReXmlWriterOptions {
public:
  TMDFeXmlWriterOptions();
  ~TMDFeXmlWriterOptions() override;
};

// Writes one TMDFe as the MDFe element of layout 3.00, inside mdfeProc with protMDFe when the
// document holds a protocol number. Broken field rules never stop the writer: they become lines
// of ListaDeAlertas.
//
// GerarXml writes back into the model the access key it computes (infMDFe.Id, ide.cDV and a
// drawn ide.cMDF, so that the next run gives the same bytes). A signed document keeps its key,
// and its texts are written as held, never treated by the options: what the signature covers is
// written back unchanged.
class TMDFeXmlWriter : public TZUReXmlWriter {
public:
  using TNoXml = std::unique_ptr<TZUReXmlNode>;

  explicit TMDFeXmlWriter(TMDFe& AMDFe);
  ~TMDFeXmlWriter() override;

  TMDFeXmlWriterOptions& Opcoes();
  void SetOpcoes(const TMDFeXmlWriterOptions& AOpcoes);

  // The technical responsible's security code; only its hash with the key enters the document.
  int IdCSRT = 0;
  std::string CSRT;

  bool GerarXml() override;
  // The key's characters followed by "-mdfe.xml".
  std::string ObterNomeArquivo() const override;

  // The payment group of the road modal and of the payment events (110116, 110118).
  TNoXml GerarInfPag(const TinfPag& Pag, bool Modal);
  // A date-time with the document's offset: the one it was read with, else its state's.
  std::string DataHora(TDateTime Valor) const;

protected:
  std::unique_ptr<TZUReXmlWriterOptions> CreateOptions() const override;

  // A text field; a signed document's texts go as held.
  TNoXml Texto(const char* Tag, int Min, int Max, int Ocorrencias, const std::string& Valor);
  TNoXml Inteiro(const char* Tag, int Min, int Max, int Ocorrencias, long long Valor);
  TNoXml Decimal(TZUReTipoCampo Tipo, const char* Tag, int Ocorrencias, const Currency& Valor);
  TNoXml Documento(const std::string& CNPJCPF, bool Obrigatorio = true);
  static void Anexar(TZUReXmlNode& Pai, TNoXml No);

  TMDFe* FMDFe;
  bool FAssinado = false;

private:
  TNoXml GerarInfMDFe();
  TNoXml GerarIde();
  TNoXml GerarEmit();
  TNoXml GerarInfModal();
  TNoXml GerarRodo();
  TNoXml GerarVeiculo(const char* Grupo, const TVeiculo& Veiculo, bool Tracao);
  TNoXml GerarAereo();
  TNoXml GerarAquav();
  TNoXml GerarFerrov();
  TNoXml GerarInfDoc();
  TNoXml GerarDocumento(const char* Grupo, const char* TagChave, const TDocumentoTransportado& Doc);
  void GerarSeg(TZUReXmlNode& Inf);
  TNoXml GerarProdPred();
  TNoXml GerarTot();
  TNoXml GerarInfAdic();
  TNoXml GerarInfRespTec();
  TNoXml GerarInfPAA();
  TNoXml GerarProtMDFe();

  std::string FChave;
};

}  // namespace tarvo::mdfe
