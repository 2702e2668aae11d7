#pragma once

// The base of every NF-e and NFC-e print-out: the NF-e component's print-out (linked both
// ways through the component's DANFE) with the print-out base's settings, the options that
// shape item lines and additional information, the text builders that apply them to one note,
// and the item value calculations. It prints nothing: every print entry point raises until a
// concrete print-out implements it.

#include <set>
#include <string>

#include "dfe/base/Currency.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/ZUReDFeDANFeReport.h"
#include "printouts/base/ZUReDFeReport.h"

namespace tarvo::nfe {
struct TDetCollectionItem;
}

namespace tarvo::printouts {

// The note's item of index i (from 0); null outside its items.
const nfe::TDetCollectionItem* ItemDaNota(const nfe::TNFe& ANFe, int i);

enum class TdfeTributos { trbNenhum, trbNormal, trbSeparadamente };
enum class TinfAdcProd { infNenhum, infDescricao, infSeparadamente };
enum class TValorLiquido { TVLFrete, TVLDesconto, TVLOutros, TVLSeguros };
using TValorLiquidoFlag = std::set<TValorLiquido>;

class TZUReDFeDANFeReport : public nfe::TZUReDFeDANFeReport, public TZUReDFeReport {
public:
  TZUReDFeDANFeReport() = default;
  std::string ClassName() const override { return "TZUReDFeDANFeReport"; }

  // The file the last PDF operation wrote, on both sides of the link.
  const std::string& ArquivoPDF() const { return nfe::TZUReDFeDANFeReport::ArquivoPDF(); }

  bool QuebraLinhaEmDetalhamentos = true;
  bool ImprimeTotalLiquido = false;
  TdfeTributos ImprimeTributos = TdfeTributos::trbNormal;
  bool ExibeICMSDesoneradoComoDesconto = false;
  bool ExibeTotalTributosItem = false;
  TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
  bool ImprimeCodigoEan = false;
  bool ImprimeInfContr = true;
  bool ImprimeNomeFantasia = false;
  bool ImprimeXPedNItemPed = false;

  std::string Protocolo;
  bool Cancelada = false;
  Currency vTribFed, vTribEst, vTribMun;
  std::string FonteTributos;
  std::string ChaveTributos;

  // -- Print entry points: each raises "<operation> não implementado em: <class>" here.
  void ImprimirDANFE(const nfe::TNFe* ANFe = nullptr) override;
  // Prints with Cancelada set, and clears it afterwards, also when printing fails.
  void ImprimirDANFECancelado(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEResumido(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEResumidoPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirDANFEResumidoPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirEVENTOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAO(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(std::string& AStream, const nfe::TNFe* ANFe = nullptr) override;
  void ImprimirCupomVerde(const std::string& QRCode, const std::string& MsgRodape,
                          const nfe::TNFe* ANFe = nullptr) override;

  // -- Texts.
  // CR LF with QuebraLinhaEmDetalhamentos, else " - ".
  virtual std::string SeparadorDetalhamentos() const;
  // The text standing for a line break in the note's free texts: the linked component's
  // setting, "|" without one.
  std::string CaractereQuebraDeLinha() const;
  virtual std::string ManterCodigo(const std::string& scEAN, const std::string& scProd) const;
  virtual std::string ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const;
  virtual std::string ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const;
  virtual std::string ManterQuantidades(double dQCom, double dQTrib) const;
  virtual std::string ManterValoresUnitarios(double dVCom, double dVTrib) const;
  virtual std::string ManterInfAdFisco(const nfe::TNFe& ANFe) const;
  virtual std::string TrataDocumento(const std::string& sCNPJCPF) const;
  virtual std::string ManterinfAdProd(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterXPedNItemPed(const nfe::TNFe& aNFE, int inItem) const;
  virtual std::string ManterInfCompl(const nfe::TNFe& ANFe) const;
  virtual std::string ManterInfContr(const nfe::TNFe& ANFe) const;
  virtual std::string ManterObsFisco(const nfe::TNFe& ANFe) const;
  virtual std::string ManterProcreferenciado(const nfe::TNFe& ANFe) const;
  virtual std::string ManterVprod(double dVProd, double dvDesc) const;
  virtual std::string ManterCst(nfe::TdfeCRT dCRT, TCSOSNIcms dCSOSN, TCSTIcms dCST) const;
  virtual std::string ManterdvTotTrib(double dvTotTrib) const;
  std::string ManterXProd(const nfe::TNFe& aNFE, int inItem) const;

  // -- Values (an index outside the items gives 0).
  double CalcularValorLiquidoItem(const nfe::TNFe& ANFE, int ANItem, const TValorLiquidoFlag& ATipoCalculo) const;
  double CalcularValorLiquidoItem(const nfe::TNFe& ANFE, int ANItem) const;
  double CalcularValorDescontoItem(const nfe::TNFe& ANFE, int ANItem) const;
  double CalcularValorDescontoTotal(const nfe::TNFe& ANFE) const;

  // The PDF folder with the sub-folders the component's file settings ask for (by CNPJ, IE,
  // model, date, literal) for the note being exported.
  std::string PastaPDFDocumento(const std::string& APath) override;

protected:
  void SetArquivoPDF(const std::string& v) {
    nfe::TZUReDFeDANFeReport::SetArquivoPDF(v);
    SetArquivoPDFBase(v);
  }

private:
  [[noreturn]] void NaoImplementado(const char* operacao) const;
};

}  // namespace tarvo::printouts
