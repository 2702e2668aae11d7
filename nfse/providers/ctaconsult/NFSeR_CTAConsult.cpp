/*
 * Fills a TNFSe from a CTAConsult document and keeps what the note has no field for. LerXmlRps
 * walks the "nfse" element group by group; LerParte reads each party and hands its address to
 * LerEndereco. The values come from the tags that NFSeW_CTAConsult.cpp writes, so a tag changed
 * there must change here too. Where the writer repeats one field under a second tag, the field is
 * read first and GuardarLido is then given the second tag and the field's value. Both kinds of
 * text are stored in the Lidos of the same note.
 */
#include "nfse/providers/ctaconsult/NFSeR_CTAConsult.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosMunicipio.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

// The layout's city codes are the TOM's; the note holds the IBGE's.
std::string IbgeCTAConsult(const std::string& ACodigoTOM) {
  // A blank code is answered before the table is asked.
  if (Trim(ACodigoTOM).empty()) return {};
  const std::string c = CodTOMToCodIBGE(Trim(ACodigoTOM));
  // "-1" is the table's answer for a code without a match; it becomes an empty text, so the note
  // never holds "-1" as its city.
  return c == "-1" ? std::string() : c;
}

}  // namespace

TNFSeR_CTAConsult::TNFSeR_CTAConsult(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_CTAConsult::~TNFSeR_CTAConsult() = default;

// Both searches are case-sensitive and run over the whole text. An RPS whose description says
// "NOTA FISCAL" is still no NFS-e, because its "<nfse>" tag decides first.
bool TNFSeR_CTAConsult::VerificarXmlNFSe(const std::string& AXml) const {
  // The RPS is the "nfse" element, whatever its texts say.
  return AXml.find("<nfse>") == std::string::npos && AXml.find("NOTA") != std::string::npos;
}

// The root is not used: no field is read from the document, and the answer is true whatever it
// holds.
bool TNFSeR_CTAConsult::LerXmlNfse(const TZUReXmlNode*) {
  LerCampoLink();
  return true;
}

void TNFSeR_CTAConsult::LerEndereco(const TZUReXmlNode* ANo, TEndereco& AEndereco) {
  if (!ANo) return;
  // The writer joins the street and its number as "street, number".
  const std::string logradouro = ObterTextoFilho(ANo, "logradouro");
  // The last ", " is the cut, because a street may hold commas itself: "Rua A, Bloco 2, 10" gives
  // the street "Rua A, Bloco 2" and the number "10". Without the separator the whole text is the
  // street and the number stays empty.
  const std::size_t virgula = logradouro.rfind(", ");
  AEndereco.Endereco = virgula == std::string::npos ? logradouro : logradouro.substr(0, virgula);
  AEndereco.Numero = virgula == std::string::npos ? std::string() : logradouro.substr(virgula + 2);
  AEndereco.Complemento = ObterTextoFilho(ANo, "complemento");
  AEndereco.Bairro = ObterTextoFilho(ANo, "bairro");
  AEndereco.CEP = ObterTextoFilho(ANo, "cep");
  // The tag is spelled as the writer spells it; changed on one side only, the city would be lost
  // on reading.
  AEndereco.CodigoMunicipio = IbgeCTAConsult(ObterTextoFilho(ANo, "codigoMunipio"));
  AEndereco.xMunicipio = ObterTextoFilho(ANo, "descricaoMunicipio");
  AEndereco.UF = ObterTextoFilho(ANo, "codigoEstado");
}

void TNFSeR_CTAConsult::LerParte(const TZUReXmlNode* ANo, TIdentificacao& AId, std::string& ARazao,
                                 TEndereco& AEndereco, TContato& AContato) {
  // An absent party leaves the note's fields as they were, so callers may pass the result of
  // ObterFilho unchecked.
  if (!ANo) return;
  // The element read says which document it is, never the number's length.
  AId.CpfCnpj = ObterFilho(ANo, "cpf") ? ObterTextoFilho(ANo, "cpf") : ObterTextoFilho(ANo, "cnpj");
  // Only a "cpf" element sets the kind of person; with a "cnpj" the Tipo already in the note
  // stays.
  if (ObterFilho(ANo, "cpf")) AId.Tipo = TTipoPessoa::tpPF;
  AId.InscricaoMunicipal = ObterTextoFilho(ANo, "inscricaoMunicipal");
  ARazao = ObterTextoFilho(ANo, "razaoSocial");
  LerEndereco(ObterFilho(ANo, "endereco"), AEndereco);
  // The writer repeats the state's code where its name goes: a document that named it is kept.
  GuardarLido(ObterFilho(ANo, "endereco"), ANo->LocalName() + "/endereco", "descricaoEstado", NFSe->Lidos,
              AEndereco.UF);
  AContato.Email = ObterTextoFilho(ANo, "email");
  AContato.DDD = ObterTextoFilho(ANo, "telefoneDdd");
  AContato.Telefone = ObterTextoFilho(ANo, "telefoneNumero");
}

// The RPS as the writer writes it.
bool TNFSeR_CTAConsult::LerXmlRps(const TZUReXmlNode* ARaiz) {
  // ARaiz must not be null. It may be the "nfse" element itself or an element that has it as a
  // child.
  const TZUReXmlNode* raiz = ARaiz->LocalName() == "nfse" ? ARaiz : ObterFilho(ARaiz, "nfse");
  // A document without the element is no failure: the note is left unchanged.
  if (!raiz) return true;
  TNFSe& n = *NFSe;
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  bool ok = false;
  LerParte(ObterFilho(raiz, "prestador"), n.Prestador.IdentificacaoPrestador, n.Prestador.RazaoSocial,
           n.Prestador.Endereco, n.Prestador.Contato);
  // The taker has a test of its own because "apelido" is read from the same node, outside
  // LerParte.
  if (const TZUReXmlNode* t = ObterFilho(raiz, "tomador")) {
    LerParte(t, n.Tomador.IdentificacaoTomador, n.Tomador.RazaoSocial, n.Tomador.Endereco, n.Tomador.Contato);
    n.Tomador.NomeFantasia = ObterTextoFilho(t, "apelido");
  }
  // The writer leaves this group out when the intermediary has no document; LerParte then returns
  // at once.
  LerParte(ObterFilho(raiz, "intermediador"), n.Intermediario.Identificacao, n.Intermediario.RazaoSocial,
           n.Intermediario.Endereco, n.Intermediario.Contato);
  if (const TZUReXmlNode* a = ObterFilho(raiz, "atividadeExecutada")) {
    // The writer sends only the digits, so an item given as "14.01" comes back as "1401".
    s.ItemListaServico = ObterTextoFilho(a, "codigoServico");
    s.Discriminacao = ComQuebras(ObterTextoFilho(a, "descricaoServico"));
    s.CodigoCnae = ObterTextoFilho(a, "codigoAtividade");
    s.Descricao = ObterTextoFilho(a, "descricaoAtividade");
    if (const TZUReXmlNode* local = ObterFilho(a, "localPrestacao")) {
      s.UFPrestacao = ObterTextoFilho(local, "codigoEstado");
      s.CodigoMunicipio = IbgeCTAConsult(ObterTextoFilho(local, "codigoMunipio"));
      s.MunicipioPrestacaoServico = ObterTextoFilho(local, "descricaoMunicipio");
      GuardarLido(local, "localPrestacao", "descricaoEstado", n.Lidos, s.UFPrestacao);
    }
    s.Tributacao = Provider().StrToTributacao(ok, ObterTextoFilho(a, "tipoTributacao"));
    n.TipoRecolhimento = ObterTextoFilho(a, "tipoRecolhimento");
    v.Aliquota = DecimalFilho(a, "aliquota", kCasasAliquota);
  }
  if (const TZUReXmlNode* d = ObterFilho(raiz, "deducoes"))
    v.TipoDeducao = Provider().StrToTipoDeducao(ok, ObterTextoFilho(d, "tipo"));
  if (const TZUReXmlNode* det = ObterFilho(raiz, "detalhamentoNota")) {
    if (const TZUReXmlNode* itens = ObterFilho(det, "itensServico"))
      for (const TZUReXmlNode* i : itens->Childrens()) {
        // Other children are skipped. The items keep the document's order and their "nItem" is not
        // read; New() adds to the note's list, which this method does not empty first.
        if (i->LocalName() != "item") continue;
        TItemServicoCollectionItem& it = *s.ItemServico.New();
        it.Tributavel = Provider().StrToSimNao(ok, ObterTextoFilho(i, "tributavel"));
        it.Descricao = ObterTextoFilho(i, "descricao");
        it.Quantidade = DecimalFilho(i, "quantidade");
        it.ValorUnitario = DecimalFilho(i, "valorUnitario");
        it.ValorTotal = DecimalFilho(i, "valorTotal");
      }
    // The deductions must be read before GuardarLido gets them for "valorReducaoBC"; in the same
    // way "descricaoNota", after this group, relies on the Discriminacao read from
    // "atividadeExecutada".
    if (const TZUReXmlNode* t = ObterFilho(det, "totais")) {
      v.ValorLiquidoNfse = DecimalFilho(t, "valotTotalNota");
      v.ValorServicos = DecimalFilho(t, "valorTotalServico");
      v.ValorDeducoes = DecimalFilho(t, "valorTotalDeducao");
      v.ValorIss = DecimalFilho(t, "valorTotalISS");
      // The writer repeats the deductions as the base's reduction: a document that stated
      // another is kept.
      GuardarLido(t, "totais", "valorReducaoBC", n.Lidos, v.ValorDeducoes);
    }
    // The writer repeats the service's description as the note's.
    GuardarLido(det, "detalhamentoNota", "descricaoNota", n.Lidos, s.Discriminacao);
    // The group is optional, as the writer makes it only for a note with taxes; without it the
    // note's Imposto list gets nothing.
    if (const TZUReXmlNode* impostos = ObterFilho(det, "impostosFederais"))
      for (const TZUReXmlNode* i : impostos->Childrens()) {
        if (i->LocalName() != "imposto") continue;
        TImpostoCollectionItem& im = *s.Imposto.New();
        im.Codigo = ObterInteiroFilho(i, "codigoImposto");
        im.Descricao = ObterTextoFilho(i, "descricaoImposto");
        im.Aliquota = DecimalFilho(i, "aliquota", kCasasAliquota);
        im.Valor = DecimalFilho(i, "valorImposto");
      }
  }
  // The counterpart of the writer's RestaurarGrupoLido, which is applied to the finished root.
  GuardarGrupoLido(raiz, raiz, n.Lidos);
  return true;
}

}  // namespace tarvo::nfse
