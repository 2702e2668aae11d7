/*
 * Writes the services of an RPS as a list and switches on the settings that allow several services
 * in a note. Each item of the note becomes one Servico, which joins the item's own values and
 * description with fields shared by the whole note. The totals go into a separate element, taken
 * from the note's values and not added up from the items. Configuracao applies the settings after
 * the family's own.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderfintelISS202.h"

#include <optional>

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

using enum TZUReTipoCampo;

// Null means no element: the services come out through GerarListaServicos instead, and writing one
// here as well would state them twice.
TNFSeWClass::TNoXml TNFSeW_fintelISS202::GerarServico() { return nullptr; }

// The nodes are moved into the list in the order of the note's items. A note without items gives
// an empty ListaServicos.
TNFSeWClass::TNoXml TNFSeW_fintelISS202::GerarListaServicos() {
  TNoXml no = CreateElement("ListaServicos");
  for (TNoXml& s : GerarServicosDaLista()) no->AppendChild(std::move(s));
  return no;
}

// The index has to lie between 0 and Count() - 1, which the loop in GerarServicosDaLista ensures.
// All five values have a minimum occurrence of 1, unlike most of the service's fields, whose
// occurrence is configurable.
TNFSeWClass::TNoXml TNFSeW_fintelISS202::GerarValoresItem(int i) {
  const auto* item = NFSe->Servico.ItemServico.Items(i);
  TNoXml no = CreateElement("Valores");
  no->AppendChild(AddNode(tcDe2, "#13", "ValorServicos", 1, 15, 1, item->ValorTotal, "Valor dos Serviços"));
  no->AppendChild(AddNode(tcDe2, "#14", "ValorDeducoes", 1, 15, 1, item->ValorDeducoes, "Valor das Deduções"));
  no->AppendChild(AddNode(tcDe2, "#21", "ValorIss", 1, 15, 1, item->ValorISS, "Valor do ISS"));
  // The rate takes the writer's configurable format, while the amounts around it are fixed at two
  // decimals.
  no->AppendChild(AddNode(FormatoAliq, "#25", "Aliquota", 1, 5, 1, item->Aliquota, "Alíquota"));
  no->AppendChild(AddNode(tcDe2, "#25", "BaseCalculo", 1, 15, 1, item->BaseCalculo, "Base de Cálculo"));
  return no;
}

TNFSeWClass::TNosXml TNFSeW_fintelISS202::GerarServicosDaLista() {
  const TDadosServico& s = NFSe->Servico;
  TZUReNFSeXProvider& p = Provider();
  // The code belongs to the note and not to an item, so it is converted once before the loop. The
  // field is written as an integer, so a code that isn't a number raises EConvertError, even when
  // the note has no items.
  const std::string exigibilidade = p.ExigibilidadeISSToStr(s.ExigibilidadeISS);
  const std::optional<int> codigo = TryStrToInt(exigibilidade);
  if (!codigo) throw EConvertError("'" + exigibilidade + "' não é um valor inteiro válido");
  TNosXml r;
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    TNoXml no = CreateElement("Servico");
    // Valores is the first child of Servico; the order of these AppendChild calls is the order of
    // the elements in the message.
    no->AppendChild(GerarValoresItem(i));
    // The withholding flag is read from the note's values, so it is the same in every Servico of
    // the list.
    no->AppendChild(AddNode(tcStr, "#20", "IssRetido", 1, 1, NrOcorrIssRetido,
                            p.SituacaoTributariaToStr(s.Valores.IssRetido), "Indicador de ISS Retido"));
    no->AppendChild(AddNode(tcStr, "#29", "ItemListaServico", 1, 5, NrOcorrItemListaServico, s.ItemListaServico,
                            "Código do Item da Lista Prestação de Serviços"));
    no->AppendChild(AddNode(tcStr, "#30", "CodigoCnae", 1, 7, NrOcorrCodigoCNAE, OnlyNumbers(s.CodigoCnae),
                            "Classificação Nacional de Atividades Econômicas"));
    no->AppendChild(AddNode(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, NrOcorrCodTribMun_1,
                            s.CodigoTributacaoMunicipio, "Codigo de tributação pelo ISSQN do municipio"));
    // Besides Valores, this is the only field taken from the item. Two items described "A" and "B"
    // give two Servico elements that differ only in their values and in this text.
    no->AppendChild(AddNode(tcStr, "#32", "Discriminacao", 1, 2000, NrOcorrDiscriminacao_1,
                            ComQuebrasDeLinha(s.ItemServico.Items(i)->Descricao), "Discriminação do Serviço"));
    no->AppendChild(AddNode(tcStr, "#33", "CodigoMunicipio", 1, 7, 1, OnlyNumbers(s.CodigoMunicipio),
                            "Código IBGE do município"));
    no->AppendChild(AddNode(tcInt, "#34", "CodigoPais", 4, 4, NrOcorrCodigoPaisServico, s.CodigoPais,
                            "Código do País"));
    no->AppendChild(AddNode(tcInt, "#35", "ExigibilidadeISS", NrMinExigISS, NrMaxExigISS, NrOcorrExigibilidadeISS,
                            *codigo, "Indicador da Exigibilidade do ISS"));
    no->AppendChild(AddNode(tcInt, "#36", "MunicipioIncidencia", 7, 7, NrOcorrMunIncid, s.MunicipioIncidencia,
                            "Municipio de Incidencia"));
    no->AppendChild(
        AddNode(tcStr, "#37", "NumeroProcesso", 1, 30, NrOcorrNumProcesso, s.NumeroProcesso, "Número do Processo"));
    r.push_back(std::move(no));
  }
  return r;
}

// The totals are read as the note holds them. For items of 100 and 50, ValorServicos comes out as
// 150 only if the note's own ValorServicos was filled with 150 beforehand.
TNFSeWClass::TNoXml TNFSeW_fintelISS202::GerarValoresServico() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("ValoresServico");
  // Gives the totals one shared format: two decimals and a size of 1 to 15. Only the id, the tag,
  // the occurrence and the amount vary.
  auto valor = [&](const char* id, const char* tag, int ocorrencia, double x) {
    return AddNode(tcDe2, id, tag, 1, 15, ocorrencia, x);
  };
  no->AppendChild(valor("#15", "ValorPis", NrOcorrValorPis, v.ValorPis));
  no->AppendChild(valor("#16", "ValorCofins", NrOcorrValorCofins, v.ValorCofins));
  no->AppendChild(valor("#17", "ValorInss", NrOcorrValorInss, v.ValorInss));
  no->AppendChild(valor("#18", "ValorIr", NrOcorrValorIr, v.ValorIr));
  no->AppendChild(valor("#19", "ValorCsll", NrOcorrValorCsll, v.ValorCsll));
  no->AppendChild(valor("#21", "ValorIss", NrOcorrValorIss, v.ValorIss));
  // The net value and the services' value below have a fixed occurrence of 1, while the taxes
  // above follow their configured occurrences.
  no->AppendChild(valor("#21", "ValorLiquidoNfse", 1, v.ValorLiquidoNfse));
  no->AppendChild(valor("#13", "ValorServicos", 1, v.ValorServicos));
  return no;
}

TZUReNFSeProviderfintelISS202::~TZUReNFSeProviderfintelISS202() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderfintelISS202::New(TZUReNFSeX* AOwner,
                                                                       const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderfintelISS202>(AOwner, Linha);
}

void TZUReNFSeProviderfintelISS202::Configuracao() {
  // Has to come first, so that the family's defaults can't overwrite the settings made below.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // Its notes hold several services, each described on its own.
  TConfigGeral& g = ConfigGeral();
  g.DetalharServico = true;
  g.Particularidades.PermiteMaisDeUmServico = true;
  g.Particularidades.PermiteTagOutrasInformacoes = true;
}

}  // namespace tarvo::nfse
