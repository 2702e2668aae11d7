#pragma once

// The IBS/CBS groups the NF-e and CT-e layouts share (dfe/model/ReformaTributaria.h), written by
// one routine for both writers; what the layouts number or word apart is data.

#include <memory>
#include <string>

#include "dfe/model/ReformaTributaria.h"
#include "dfe/xml/ZUReXmlWriter.h"

namespace tarvo {

// The element IDs a layout gives the shared groups' fields (the alerts carry them) and the
// wording of pDif's description, which the layouts differ on.
struct TLeiauteReformaTributaria {
  const char* IdAliquotaIBS;  // pIBSUF and pIBSMun
  const char* IdValorIBS;     // vIBSUF and vIBSMun
  const char* IdAliquotaCBS;
  const char* IdValorCBS;
  const char* IdPDif;
  const char* IdVDif;
  const char* DescricaoPDif;
  const char* IdVDevTrib;
  const char* IdPRedAliq;
  const char* IdPAliqEfet;
};

// Makes the groups' elements through the writer, which collects their alerts.
class TEscritaReformaTributaria {
public:
  using TNoXml = std::unique_ptr<TZUReXmlNode>;

  TEscritaReformaTributaria(TZUReXmlWriter& AWriter, const TLeiauteReformaTributaria& ALeiaute)
      : FWriter(AWriter), FLeiaute(ALeiaute) {}

  // A share: its rate, gDif and gDevTrib when they hold a value, gRed when it does or when
  // ComReducao says the document asks for it (a government purchase), its value.
  TNoXml GerarGIBSUF(const TgIBSUF& g, bool ComReducao);
  TNoXml GerarGIBSMun(const TgIBSMun& g, bool ComReducao);
  TNoXml GerarGCBS(const TgCBS& g, bool ComReducao);
  TNoXml GerarGALCZFMCBS(const TgALCZFMCBS& g);
  TNoXml GerarGDif(const TgDif& g);
  TNoXml GerarGDevTrib(const TgDevTrib& g);
  TNoXml GerarGRed(const TgRed& g);
  // CSTReg: the code to write (the table's, or the one a document was read with).
  TNoXml GerarGTribRegular(const TgTribRegular& g, const std::string& CSTReg);
  TNoXml GerarGTribCompraGov(const TgTribCompraGov& g);
  // Both values have thirteen integer digits in the layouts.
  TNoXml GerarGEstornoCred(const TgEstornoCred& g);

private:
  template <class TParcela>
  TNoXml GerarParcela(const char* Grupo, const TParcela& p, bool ComReducao, const char* TagAliquota,
                      const char* IdAliquota, const char* DescricaoAliquota, double Aliquota, const char* TagValor,
                      const char* IdValor, const char* DescricaoValor, double Valor);
  void Anexar(TZUReXmlNode& Pai, TNoXml No) { Pai.AppendChild(std::move(No)); }

  TZUReXmlWriter& FWriter;
  const TLeiauteReformaTributaria& FLeiaute;
};

}  // namespace tarvo
