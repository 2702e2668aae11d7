/*
 * Turns one note into the "GerarNota" document. GerarXml drives the work: it sets the number
 * format, clears what an earlier run left, derives the RPS's ID and then calls the virtual
 * GerarDescricaoRps, so a layout supplies just its own list of fields. Both layouts append through
 * the same two helpers and share the blocks for the taker and for the RPS identification. Elements
 * land in the document in the order of the calls, so moving a statement changes the layout. The
 * note, Usuario and Senha are read from the object and must be in place before GerarXml runs.
 */
#include "nfse/providers/sigiss/NFSeW_SigISS.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

using enum TZUReTipoCampo;

TNFSeW_SigISS::TNFSeW_SigISS(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_SigISS::~TNFSeW_SigISS() = default;
TNFSeW_SigISS101::~TNFSeW_SigISS101() = default;
TNFSeW_SigISS103::~TNFSeW_SigISS103() = default;

void TNFSeW_SigISS::DefinirIDRps() {
  const TIdentificacaoRps& rps = NFSe->IdentificacaoRps;
  // The 15 zeros in front make the text at least 15 characters long, so the subtraction below
  // cannot go under zero even with an empty number and series. Number "123" with series "A" gives
  // "00000000000123A"; when number and series together pass 15 characters, the leading digits of
  // the number are the ones cut.
  const std::string id = std::string(15, '0') + OnlyNumbers(rps.Numero) + rps.Serie;
  NFSe->InfID.ID = id.substr(id.size() - 15);
}

void TNFSeW_SigISS::AdicionarTexto(TZUReXmlNode& APai, const char* ATag, int AMin, int AMax, int AOcorrencia,
                                   const std::string& AValor, std::string_view ADescricao) {
  APai.AppendChild(AddNode(tcStr, "#1", ATag, AMin, AMax, AOcorrencia, AValor, ADescricao));
}

void TNFSeW_SigISS::AdicionarDecimal(TZUReXmlNode& APai, TZUReTipoCampo ATipo, const char* ATag, int AOcorrencia,
                                     double AValor) {
  APai.AppendChild(AddNodeLido("DescricaoRps", ATipo, "#1", ATag, 1, 15, AOcorrencia, AValor));
}

bool TNFSeW_SigISS::GerarXml() {
  Configuracao();
  // Set after Configuracao, so these two values stand whatever it chose. With them 1234.5 in a
  // four-decimal field is written "1234,5000", the zeros kept.
  Opcoes().DecimalChar = ',';
  Opcoes().SuprimirDecimais = false;
  // Alerts and tree of an earlier run go first, so the same writer can generate again without
  // mixing two documents.
  ListaDeAlertas.clear();
  Document().Clear();
  DefinirIDRps();

  TNoXml raiz = CreateElement("GerarNota", Provider().ConfigMsgDados().XmlRps.xmlns);
  TNoXml descricao = CreateElement("DescricaoRps");
  // The virtual call picks the layout: 1.03 has its own list, 1.01 inherits that of 1.00. The
  // element is filled before it is moved into the root, since the local handle must not be used
  // afterwards.
  GerarDescricaoRps(*descricao);
  raiz->AppendChild(std::move(descricao));
  DefinirRaiz(std::move(raiz));
  return true;
}

void TNFSeW_SigISS::GerarIdentificacaoRps(TZUReXmlNode& d) {
  const TNFSe& n = *NFSe;
  AdicionarTexto(d, "rps_num", 1, 15, 0, OnlyNumbers(n.IdentificacaoRps.Numero));
  AdicionarTexto(d, "rps_serie", 1, 3, 0, n.IdentificacaoRps.Serie);
  AdicionarTexto(d, "rps_tipo", 1, 1, 0, Provider().TipoRPSToStr(n.IdentificacaoRps.Tipo));
  // The date travels as three separate elements: 10 May 2023 becomes "10", "05" and "2023". In
  // FormatDateTime "mm" is the month here, not the minutes.
  AdicionarTexto(d, "rps_dia", 1, 2, 0, FormatDateTime("dd", n.DataEmissaoRps));
  AdicionarTexto(d, "rps_mes", 1, 2, 0, FormatDateTime("mm", n.DataEmissaoRps));
  AdicionarTexto(d, "rps_ano", 1, 4, 0, FormatDateTime("yyyy", n.DataEmissaoRps));
}

void TNFSeW_SigISS::GerarTomador(TZUReXmlNode& d, bool AComFantasia) {
  const TDadosTomador& t = NFSe->Tomador;
  AdicionarTexto(d, "tomador_tipo", 1, 1, 1, Provider().TipoPessoaToStr(t.IdentificacaoTomador.Tipo));
  AdicionarTexto(d, "tomador_cnpj", 1, 15, 1, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj));
  AdicionarTexto(d, "tomador_email", 1, 100, 0, t.Contato.Email);
  AdicionarTexto(d, "tomador_ie", 1, 15, 0, t.IdentificacaoTomador.InscricaoEstadual);
  AdicionarTexto(d, "tomador_im", 1, 15, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  AdicionarTexto(d, "tomador_razao", 1, 100, 1, t.RazaoSocial);
  // Layout 1.00 passes true and 1.03 false. Where it is written, the trade name sits between the
  // legal name and the address.
  if (AComFantasia) AdicionarTexto(d, "tomador_fantasia", 1, 100, 1, t.NomeFantasia);
  AdicionarTexto(d, "tomador_endereco", 1, 100, 1, t.Endereco.Endereco);
  AdicionarTexto(d, "tomador_numero", 1, 100, 1, t.Endereco.Numero);
  AdicionarTexto(d, "tomador_complemento", 1, 50, 0, t.Endereco.Complemento);
  AdicionarTexto(d, "tomador_bairro", 1, 100, 1, t.Endereco.Bairro);
  AdicionarTexto(d, "tomador_CEP", 1, 8, 1, OnlyNumbers(t.Endereco.CEP));
  AdicionarTexto(d, "tomador_cod_cidade", 1, 7, 1, OnlyNumbers(t.Endereco.CodigoMunicipio));
  AdicionarTexto(d, "tomador_fone", 1, 15, 0, t.Contato.Telefone);
}

void TNFSeW_SigISS::GerarDescricaoRps(TZUReXmlNode& d) {
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  // Decides between two exclusive blocks below: the rps_* identification for an ordinary RPS, or
  // the three *_prest_servico elements at the end for a conjugated note.
  const bool conjugada = n.IdentificacaoRps.Tipo == TTipoRPS::trNFConjugada;

  AdicionarTexto(d, "ccm", 1, 15, 0, OnlyNumbers(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));
  AdicionarTexto(d, "cnpj", 1, 14, 1, OnlyNumbers(n.Prestador.IdentificacaoPrestador.CpfCnpj));
  AdicionarTexto(d, "senha", 1, 10, 1, Senha, "Senha");
  AdicionarTexto(d, "crc", 1, 10, 1, n.Prestador.crc);
  AdicionarTexto(d, "crc_estado", 1, 2, 1, n.Prestador.crc_estado);
  AdicionarDecimal(d, tcDe4, "aliquota_simples", 0, v.AliquotaSN);
  d.AppendChild(AddNode(tcInt, "#1", "id_sis_legado", 1, 15, 0, n.id_sis_legado));
  // Only the digits of the service item travel, so "01.07" goes out as "0107".
  AdicionarTexto(d, "servico", 1, 15, 1, OnlyNumbers(n.Servico.ItemListaServico));
  AdicionarTexto(d, "codigo_obra", 1, 15, 0, n.ConstrucaoCivil.CodigoObra, "Código da Obra");
  AdicionarTexto(d, "obra_art", 1, 15, 0, n.ConstrucaoCivil.Art, "Arte");
  AdicionarTexto(d, "situacao", 1, 2, 1, Provider().SituacaoTribToStr(n.SituacaoTrib));
  AdicionarDecimal(d, tcDe4, "valor", 1, v.ValorServicos);
  AdicionarDecimal(d, tcDe4, "base", 1, v.BaseCalculo);
  // Line breaks in the service description are converted before the text is added, because the
  // system takes its own separator instead of real ones.
  AdicionarTexto(d, "descricaoNF", 1, 150, 1, ComQuebrasDeLinha(n.Servico.Discriminacao));
  GerarTomador(d, true);
  if (!conjugada) GerarIdentificacaoRps(d);
  AdicionarTexto(d, "rps_substituido", 1, 15, 1, OnlyNumbers(n.RpsSubstituido.Numero), "Numero do RPS Substituido");
  AdicionarTexto(d, "outro_municipio", 1, 60, 0, n.Servico.xMunicipioIncidencia);
  AdicionarTexto(d, "cod_outro_municipio", 1, 7, 0, OnlyNumbers(n.Servico.CodigoMunicipio));
  // The withheld taxes are passed with occurrence 1 here, where 1.03 passes 0 and so drops those
  // that are zero.
  AdicionarDecimal(d, tcDe4, "retencao_iss", 1, v.ValorIssRetido);
  AdicionarDecimal(d, tcDe4, "pis", 1, v.ValorPis);
  AdicionarDecimal(d, tcDe4, "cofins", 1, v.ValorCofins);
  AdicionarDecimal(d, tcDe4, "inss", 1, v.ValorInss);
  AdicionarDecimal(d, tcDe4, "irrf", 1, v.ValorIr);
  AdicionarDecimal(d, tcDe4, "csll", 1, v.ValorCsll);
  if (conjugada) {
    // A conjugated note has no service date of its own in this writer: the RPS's issue date is
    // split into day, month and year and used for it.
    AdicionarTexto(d, "dia_prest_servico", 1, 2, 0, FormatDateTime("dd", n.DataEmissaoRps));
    AdicionarTexto(d, "mes_prest_servico", 1, 2, 0, FormatDateTime("mm", n.DataEmissaoRps));
    AdicionarTexto(d, "ano_prest_servico", 1, 4, 0, FormatDateTime("yyyy", n.DataEmissaoRps));
  }
}

// Replaces the 1.00 list completely instead of extending it, because the order and several names
// differ: the tax on income is "ir" rather than "irrf", and the taxes come before the description.
// A field added to the 1.00 list therefore does not appear here by itself.
void TNFSeW_SigISS103::GerarDescricaoRps(TZUReXmlNode& d) {
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;

  AdicionarTexto(d, "ccm", 1, 15, 0, OnlyNumbers(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal));
  AdicionarTexto(d, "cnpj", 1, 14, 1, OnlyNumbers(n.Prestador.IdentificacaoPrestador.CpfCnpj));
  // The user's login serves as the CPF, reduced to its digits, so a login typed with dots and a
  // dash gives the same element.
  AdicionarTexto(d, "cpf", 1, 14, 1, OnlyNumbers(Usuario));
  AdicionarTexto(d, "senha", 1, 10, 1, Senha, "Senha");
  // The rate is the one value of this layout added as tcDe2; the amounts below use tcDe4.
  AdicionarDecimal(d, tcDe2, "aliquota", 1, v.Aliquota);
  AdicionarTexto(d, "servico", 1, 15, 1, OnlyNumbers(n.Servico.ItemListaServico));
  AdicionarTexto(d, "codigo_obra", 1, 15, 0, n.ConstrucaoCivil.CodigoObra, "Código da Obra");
  AdicionarTexto(d, "obra_art", 1, 15, 0, n.ConstrucaoCivil.Art, "Arte");
  AdicionarTexto(d, "situacao", 1, 2, 1, Provider().SituacaoTribToStr(n.SituacaoTrib));
  AdicionarDecimal(d, tcDe4, "valor", 1, v.ValorServicos);
  AdicionarDecimal(d, tcDe4, "base", 1, v.BaseCalculo);
  AdicionarDecimal(d, tcDe4, "ir", 0, v.ValorIr);
  AdicionarDecimal(d, tcDe4, "pis", 0, v.ValorPis);
  AdicionarDecimal(d, tcDe4, "cofins", 0, v.ValorCofins);
  AdicionarDecimal(d, tcDe4, "csll", 0, v.ValorCsll);
  AdicionarDecimal(d, tcDe4, "inss", 0, v.ValorInss);
  AdicionarDecimal(d, tcDe4, "retencao_iss", 0, v.ValorIssRetido);
  AdicionarTexto(d, "cod_municipio_prestacao_servico", 1, 7, 0, OnlyNumbers(n.Servico.CodigoMunicipio),
                 "Código IBGE do município");
  // The country and the municipality of incidence are integer fields of fixed length, 4 and 7
  // digits, and may be absent.
  d.AppendChild(AddNode(tcInt, "#1", "cod_pais_prestacao_servico", 4, 4, 0, n.Servico.CodigoPais, "Código do País"));
  d.AppendChild(
      AddNode(tcInt, "#1", "cod_municipio_incidencia", 7, 7, 0, n.Servico.MunicipioIncidencia, "Municipio de Incidencia"));
  AdicionarTexto(d, "descricaoNF", 1, 150, 1, ComQuebrasDeLinha(n.Servico.Discriminacao));
  GerarTomador(d, false);
  // Called without looking at the kind of RPS, unlike in the 1.00 list, so a conjugated note is
  // identified too.
  GerarIdentificacaoRps(d);
  AdicionarTexto(d, "rps_substituido", 1, 15, 1, OnlyNumbers(n.RpsSubstituido.Numero), "Numero do RPS Substituido");
}

}  // namespace tarvo::nfse
