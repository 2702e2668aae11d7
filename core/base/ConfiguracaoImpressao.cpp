/*
 * Builds the settings for the DANFE, DANFC-e and DACTE print-outs. Each function opens Tarvo.ini
 * afresh, fills a record that starts from the header's defaults and returns it by value. The
 * system text and, for the DANFE, the layout and the receipt stub's position come from the global
 * records instead, so CarregarConfiguracao has to run first for those to reflect the file.
 */
#include "core/base/ConfiguracaoImpressao.h"

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "dfe/base/Exceptions.h"
#include "dfe/enums/DFeConversao.h"

namespace tarvo {

namespace {

// A code that StrToTpImp does not accept gives portrait.
TZUReTipoImpressao TipoDoCodigo(int codigo) {
  bool ok = false;
  TZUReTipoImpressao t = StrToTpImp(ok, std::to_string(codigo));
  return ok ? t : TZUReTipoImpressao::tiRetrato;
}

// The masks follow the digit counts: the default 4 for the price gives "%2.4n".
TCasasDecimais Decimais(const TIniFile& ini, bool comMascara) {
  TCasasDecimais c;
  c.qCom = ini.ReadInteger("DANFE", "DecimalQtd", 3);
  c.vUnCom = ini.ReadInteger("DANFE", "DecimalPreco", 4);
  if (comMascara) {
    c.MaskqCom = "%2." + std::to_string(c.qCom) + "n";
    c.MaskvUnCom = "%2." + std::to_string(c.vUnCom) + "n";
  }
  return c;
}

std::string TextoSistema() { return Sistema.Nome + " " + Sistema.Versao; }

}  // namespace

TConfiguracaoDANFE ConfigurarDANFE() {
  TIniFile ini(ArquivoIni());
  TConfiguracaoDANFE c;
  c.Sistema = TextoSistema();
  c.ExibeResumoCanhoto = ini.ReadInteger("DANFE", "CANHOTORESUMO", 0) == 1;
  c.TipoDANFE = TipoDoCodigo(ini.ReadInteger("Geral", "DANFE", 0) + 1);
  c.ImprimeDescPorPercentual = ini.ReadInteger("DANFE", "Desconto", 0) == 1;
  // Tested against 0, so an absent ImpLote turns the detail on, while the switches above need an
  // explicit 1.
  c.ImprimeDetalhamentoEspecifico = ini.ReadInteger("DANFE", "ImpLote", 0) == 0;
  switch (ini.ReadInteger("DANFE", "ImpFormaPgto", 0)) {
    case 1: c.ExibeCampoDePagamento = TCampoPagamentoDANFE::eipAdicionais; break;
    case 2: c.ExibeCampoDePagamento = TCampoPagamentoDANFE::eipQuadro; break;
    default: c.ExibeCampoDePagamento = TCampoPagamentoDANFE::eipNunca; break;
  }
  // The layout comes from the loaded record, not from ini; a value such as 3 raises and no
  // settings are returned.
  switch (Geral.TIPO_DANFE) {
    case 0: c.FastFile = PastaPrograma() + "DANFeRetrato.fr3"; break;
    case 2: c.FastFile = PastaPrograma() + "DANFeSimplificado.fr3"; break;
    case 1:
    case 5:
    case 7: c.FastFile = PastaPrograma() + "DANFePaisagem.fr3"; break;
    default: throw EZUReException("Informe o tipo do danfe, paissagem ou retrato");
  }
  c.CasasDecimais = Decimais(ini, true);
  c.PosCanhoto = Geral.Canhoto != 0 ? TPosRecibo::prRodape : TPosRecibo::prCabecalho;
  return c;
}

TConfiguracaoDANFE ConfigurarDANFCe() {
  TIniFile ini(ArquivoIni());
  TConfiguracaoDANFE c;
  std::error_code ec;
  // logo.JPG wins when both exist, and only the other one sets ExpandeLogoMarca. With the
  // error_code form a failed lookup counts as an absent file instead of raising.
  if (std::filesystem::exists(PastaPrograma() + "logo.JPG", ec)) {
    c.Logo = PastaPrograma() + "logo.JPG";
  } else if (std::filesystem::exists(PastaPrograma() + "logo_expandido.JPG", ec)) {
    c.Logo = PastaPrograma() + "logo_expandido.JPG";
    c.ExpandeLogoMarca = true;
  }
  c.Sistema = TextoSistema();
  c.TipoDANFE = TipoDoCodigo(ini.ReadInteger("Geral", "DANFE", 0) + 1);
  // One fixed template: TIPO_DANFE is not consulted, so an unknown layout does not raise here.
  c.FastFile = PastaPrograma() + "DANFeNFCe5_00.fr3";
  c.CasasDecimais = Decimais(ini, true);
  return c;
}

TConfiguracaoDANFE ConfigurarDACTe() {
  TIniFile ini(ArquivoIni());
  TConfiguracaoDANFE c;
  c.Sistema = TextoSistema();
  c.TipoDANFE = TipoDoCodigo(ini.ReadInteger("Geral", "DANFE", 0) + 1);
  c.ImprimeDescPorPercentual = ini.ReadInteger("DANFE", "Desconto", 0) == 1;
  c.CasasDecimais = Decimais(ini, false);
  return c;
}

}  // namespace tarvo
