/*
 * Writes a note as the INI text of Bauhaus or Aspec and fills a note from such a text, both
 * directions driven by one table of rows per form. A row gives section, key, kind of value, the
 * kinds of note that write and read it and, for plain values, an accessor to the note's field.
 * GerarIniDadosNota and LerIniDadosNota get the table from CamposIniDN, walk it in order and
 * convert each value in a switch over its kind. TipoXML, written first and read first, decides
 * which rows apply; reading ends by working out the totals from the values just read.
 */
#include "nfse/providers/dadosnota/IniDadosNota.h"

#include <charconv>
#include <filesystem>
#include <span>
#include <string_view>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/dadosnota/JsonDadosNota.h"

namespace tarvo::nfse {

namespace {

// How a row's value is converted. Texto, Quebra, Decimal and Data reach their field through the
// row's accessor; the other five carry no accessor, since the switches of both directions name the
// note's field themselves. A new kind needs a case in GerarIniDadosNota and in LerIniDadosNota.
enum class TTipoIniDN { Texto, Quebra, Decimal, Data, Pais, Status, TipoPessoa, Natureza, IssRetido };

// Which kinds of note write and read a key.
constexpr unsigned kRpsIniDN = 1, kNFSeIniDN = 2, kAmbosIniDN = 3;

using TTextoIniDN = std::string& (*)(TNFSe&);
using TDecimalIniDN = double& (*)(TNFSe&);
using TDataIniDN = TDateTime& (*)(TNFSe&);

// One key of a form. The tables fill it by position, so the order of the members is part of their
// syntax: a Decimal row has to pass one nullptr before its accessor and a Data row two.
struct TCampoIniDN {
  const char* Secao;
  const char* Chave;
  TTipoIniDN Tipo;
  // Bit masks tested against the note's kind, 1 for an RPS and 2 for an NFS-e: 3 passes for both,
  // 0 for neither. The two masks are apart because a form may read what it does not write: Bauhaus
  // takes DadosPrestador from an NFS-e but writes none of it, and writes ValorLiquidoNfse without
  // reading it, as the totals are recalculated.
  unsigned Escrita;
  unsigned Leitura;
  // Just the accessor that fits Tipo is set. The switches call it without a null check, so a
  // Texto, Quebra, Decimal or Data row lacking its own would call a null function pointer.
  TTextoIniDN Texto = nullptr;
  TDecimalIniDN Decimal = nullptr;
  TDataIniDN Data = nullptr;
};

// Each macro makes a lambda without captures, which converts to the plain function pointer the row
// holds. It returns a reference to the field, so the same accessor serves for reading the value
// when writing the INI and for assigning it when reading one.
#define TXT_DN(expr) [](TNFSe& n) -> std::string& { return expr; }
#define DEC_DN(expr) [](TNFSe& n) -> double& { return expr; }
#define DAT_DN(expr) [](TNFSe& n) -> TDateTime& { return expr; }

using T = TTipoIniDN;

// Bauhaus: the taker and the RPS for any note, the identification of an NFS-e; the provider's
// registration of an RPS. What is written is read back (the RPS's observations, its credit and
// its provider's registration too).
const TCampoIniDN kCamposBauhausIni[] = {
    {"IdentificacaoNFSe", "Numero", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Numero)},
    {"IdentificacaoNFSe", "CodigoVerificacao", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.CodigoVerificacao)},
    {"IdentificacaoNFSe", "Link", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Link)},
    {"IdentificacaoNFSe", "StatusNFSe", T::Status, kNFSeIniDN, kNFSeIniDN},
    {"IdentificacaoNFSe", "SeriePrestacao", T::Texto, 0, kNFSeIniDN, TXT_DN(n.SeriePrestacao)},
    {"IdentificacaoNFSe", "ValorCredito", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.ValorCredito)},
    {"Prestador", "InscricaoMunicipal", T::Texto, kRpsIniDN, kRpsIniDN,
     TXT_DN(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"Prestador", "CNPJ", T::Texto, 0, kRpsIniDN, TXT_DN(n.Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"DadosPrestador", "RazaoSocial", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.RazaoSocial)},
    {"DadosPrestador", "NomeFantasia", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.NomeFantasia)},
    {"DadosPrestador", "CNPJ", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"DadosPrestador", "InscricaoMunicipal", T::Texto, 0, kNFSeIniDN,
     TXT_DN(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"DadosPrestador", "Logradouro", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Endereco)},
    {"DadosPrestador", "Numero", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Numero)},
    {"DadosPrestador", "Complemento", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Complemento)},
    {"DadosPrestador", "Bairro", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Bairro)},
    {"DadosPrestador", "CodigoMunicipio", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.CodigoMunicipio)},
    {"DadosPrestador", "xMunicipio", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.xMunicipio)},
    {"DadosPrestador", "UF", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.UF)},
    {"DadosPrestador", "CEP", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.CEP)},
    {"DadosPrestador", "Telefone", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Contato.Telefone)},
    {"DadosPrestador", "Email", T::Texto, 0, kNFSeIniDN, TXT_DN(n.Prestador.Contato.Email)},
    {"NFSeCancelamento", "MotivoCancelamento", T::Texto, 0, kNFSeIniDN, TXT_DN(n.MotivoCancelamento)},
    {"Tomador", "Tipo", T::TipoPessoa, kAmbosIniDN, kAmbosIniDN},
    {"Tomador", "CNPJCPF", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.IdentificacaoTomador.CpfCnpj)},
    {"Tomador", "InscricaoMunicipal", T::Texto, 0, kAmbosIniDN,
     TXT_DN(n.Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"Tomador", "RazaoSocial", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.RazaoSocial)},
    {"Tomador", "NomeFantasia", T::Texto, 0, kAmbosIniDN, TXT_DN(n.Tomador.NomeFantasia)},
    {"Tomador", "Logradouro", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Endereco)},
    {"Tomador", "Numero", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Numero)},
    {"Tomador", "Complemento", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Complemento)},
    {"Tomador", "Bairro", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Bairro)},
    {"Tomador", "CodigoMunicipio", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.CodigoMunicipio)},
    {"Tomador", "CodigoPais", T::Pais, 0, kAmbosIniDN},
    {"Tomador", "CEP", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.CEP)},
    {"Tomador", "Telefone", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Contato.Telefone)},
    {"Tomador", "Email", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Contato.Email)},
    {"IdentificacaoRps", "NaturezaOperacao", T::Natureza, kAmbosIniDN, kAmbosIniDN},
    {"IdentificacaoRps", "OutrasInformacoes", T::Quebra, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.OutrasInformacoes)},
    {"IdentificacaoRps", "Numero", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.IdentificacaoRps.Numero)},
    {"IdentificacaoRps", "Serie", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.IdentificacaoRps.Serie)},
    {"IdentificacaoRps", "DataEmissaoRps", T::Data, kAmbosIniDN, kAmbosIniDN, nullptr, nullptr, DAT_DN(n.DataEmissaoRps)},
    {"IdentificacaoRps", "SeriePrestacao", T::Texto, 0, kNFSeIniDN, TXT_DN(n.SeriePrestacao)},
    {"IdentificacaoRps", "DataEmissao", T::Data, 0, kNFSeIniDN, nullptr, nullptr, DAT_DN(n.DataEmissao)},
    {"IdentificacaoRps", "Competencia", T::Data, 0, kNFSeIniDN, nullptr, nullptr, DAT_DN(n.Competencia)},
    {"Servico", "CodigoMunicipio", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Servico.CodigoMunicipio)},
    {"Servico", "CodigoCnae", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Servico.CodigoCnae)},
    {"Servico", "CodigoTributacaoMunicipio", T::Texto, kAmbosIniDN, kAmbosIniDN,
     TXT_DN(n.Servico.CodigoTributacaoMunicipio)},
    {"Servico", "ItemListaServico", T::Texto, 0, kAmbosIniDN, TXT_DN(n.Servico.ItemListaServico)},
    {"Servico", "xItemListaServico", T::Texto, 0, kAmbosIniDN, TXT_DN(n.Servico.xItemListaServico)},
    {"Valores", "ISSRetido", T::IssRetido, kAmbosIniDN, kAmbosIniDN},
    {"Valores", "ValorServicos", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorServicos)},
    {"Valores", "ValorDeducoes", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorDeducoes)},
    {"Valores", "ValorPis", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorPis)},
    {"Valores", "ValorCofins", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorCofins)},
    {"Valores", "ValorInss", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorInss)},
    {"Valores", "ValorIr", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorIr)},
    {"Valores", "ValorCsll", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorCsll)},
    {"Valores", "OutrasRetencoes", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr,
     DEC_DN(n.Servico.Valores.OutrasRetencoes)},
    {"Valores", "DescontoCondicionado", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr,
     DEC_DN(n.Servico.Valores.DescontoCondicionado)},
    {"Valores", "DescontoIncondicionado", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr,
     DEC_DN(n.Servico.Valores.DescontoIncondicionado)},
    {"Valores", "Aliquota", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.Aliquota)},
    {"Valores", "BaseCalculo", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.BaseCalculo)},
    {"Valores", "ValorIss", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorIss)},
    {"Valores", "ValorTotalTributos", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr,
     DEC_DN(n.Servico.Valores.ValorTotalTributos)},
    {"Valores", "ValorLiquidoNfse", T::Decimal, kAmbosIniDN, 0, nullptr, DEC_DN(n.Servico.Valores.ValorLiquidoNfse)},
};

// Aspec: the NFS-e's provider in full, the cancellation's reason, the description.
const TCampoIniDN kCamposAspecIni[] = {
    {"IdentificacaoNFSe", "Numero", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Numero)},
    {"IdentificacaoNFSe", "CodigoVerificacao", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.CodigoVerificacao)},
    {"IdentificacaoNFSe", "Link", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Link)},
    {"IdentificacaoNFSe", "ValorCredito", T::Decimal, kNFSeIniDN, kNFSeIniDN, nullptr, DEC_DN(n.ValorCredito)},
    {"IdentificacaoNFSe", "StatusNFSe", T::Status, kNFSeIniDN, kNFSeIniDN},
    {"NFSeCancelamento", "MotivoCancelamento", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.MotivoCancelamento)},
    {"DadosPrestador", "RazaoSocial", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.RazaoSocial)},
    {"DadosPrestador", "NomeFantasia", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.NomeFantasia)},
    {"DadosPrestador", "CNPJ", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"DadosPrestador", "InscricaoMunicipal", T::Texto, kNFSeIniDN, kNFSeIniDN,
     TXT_DN(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"DadosPrestador", "Logradouro", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Endereco)},
    {"DadosPrestador", "Numero", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Numero)},
    {"DadosPrestador", "Complemento", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Complemento)},
    {"DadosPrestador", "Bairro", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.Bairro)},
    {"DadosPrestador", "CodigoMunicipio", T::Texto, kNFSeIniDN, kNFSeIniDN,
     TXT_DN(n.Prestador.Endereco.CodigoMunicipio)},
    {"DadosPrestador", "xMunicipio", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.xMunicipio)},
    {"DadosPrestador", "UF", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.UF)},
    {"DadosPrestador", "CEP", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Endereco.CEP)},
    {"DadosPrestador", "Telefone", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Contato.Telefone)},
    {"DadosPrestador", "Email", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Prestador.Contato.Email)},
    {"Prestador", "CNPJ", T::Texto, kRpsIniDN, kRpsIniDN, TXT_DN(n.Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"Tomador", "CNPJCPF", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.IdentificacaoTomador.CpfCnpj)},
    {"Tomador", "InscricaoMunicipal", T::Texto, kAmbosIniDN, kAmbosIniDN,
     TXT_DN(n.Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"Tomador", "InscricaoEstadual", T::Texto, kAmbosIniDN, kAmbosIniDN,
     TXT_DN(n.Tomador.IdentificacaoTomador.InscricaoEstadual)},
    {"Tomador", "RazaoSocial", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.RazaoSocial)},
    {"Tomador", "NomeFantasia", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.NomeFantasia)},
    {"Tomador", "CodigoMunicipio", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.CodigoMunicipio)},
    {"Tomador", "Bairro", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Bairro)},
    {"Tomador", "Logradouro", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Endereco)},
    {"Tomador", "Numero", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Numero)},
    {"Tomador", "Complemento", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Endereco.Complemento)},
    {"Tomador", "CodigoPais", T::Pais, kAmbosIniDN, kAmbosIniDN},
    {"Tomador", "Telefone", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Contato.Telefone)},
    {"Tomador", "Email", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Tomador.Contato.Email)},
    {"IdentificacaoRps", "Numero", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.IdentificacaoRps.Numero)},
    {"IdentificacaoRps", "Serie", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.IdentificacaoRps.Serie)},
    {"IdentificacaoRps", "DataEmissaoRps", T::Data, kAmbosIniDN, kAmbosIniDN, nullptr, nullptr, DAT_DN(n.DataEmissaoRps)},
    {"IdentificacaoRps", "NaturezaOperacao", T::Natureza, kNFSeIniDN, kNFSeIniDN},
    {"IdentificacaoRps", "SeriePrestacao", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.SeriePrestacao)},
    {"IdentificacaoRps", "OutrasInformacoes", T::Quebra, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.OutrasInformacoes)},
    {"IdentificacaoRps", "Competencia", T::Data, kNFSeIniDN, kNFSeIniDN, nullptr, nullptr, DAT_DN(n.Competencia)},
    {"Servico", "ItemListaServico", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Servico.ItemListaServico)},
    {"Servico", "xItemListaServico", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Servico.xItemListaServico)},
    {"Servico", "Discriminacao", T::Quebra, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Servico.Discriminacao)},
    {"Servico", "CodigoTributacaoMunicipio", T::Texto, kAmbosIniDN, kAmbosIniDN,
     TXT_DN(n.Servico.CodigoTributacaoMunicipio)},
    {"Servico", "CodigoCnae", T::Texto, kAmbosIniDN, kAmbosIniDN, TXT_DN(n.Servico.CodigoCnae)},
    {"Servico", "CodigoMunicipio", T::Texto, kNFSeIniDN, kNFSeIniDN, TXT_DN(n.Servico.CodigoMunicipio)},
    {"Valores", "Aliquota", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.Aliquota)},
    {"Valores", "ISSRetido", T::IssRetido, kAmbosIniDN, kAmbosIniDN},
    {"Valores", "ValorServicos", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorServicos)},
    {"Valores", "ValorDeducoes", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorDeducoes)},
    {"Valores", "DescontoCondicionado", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr,
     DEC_DN(n.Servico.Valores.DescontoCondicionado)},
    {"Valores", "DescontoIncondicionado", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr,
     DEC_DN(n.Servico.Valores.DescontoIncondicionado)},
    {"Valores", "BaseCalculo", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.BaseCalculo)},
    {"Valores", "ValorCofins", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorCofins)},
    {"Valores", "ValorCsll", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorCsll)},
    {"Valores", "ValorInss", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorInss)},
    {"Valores", "ValorIr", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorIr)},
    {"Valores", "ValorPis", T::Decimal, kAmbosIniDN, kAmbosIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorPis)},
    {"Valores", "OutrasRetencoes", T::Decimal, kNFSeIniDN, kNFSeIniDN, nullptr,
     DEC_DN(n.Servico.Valores.OutrasRetencoes)},
    {"Valores", "ValorIss", T::Decimal, kNFSeIniDN, kNFSeIniDN, nullptr, DEC_DN(n.Servico.Valores.ValorIss)},
    {"Valores", "ValorTotalTributos", T::Decimal, kNFSeIniDN, kNFSeIniDN, nullptr,
     DEC_DN(n.Servico.Valores.ValorTotalTributos)},
};

#undef TXT_DN
#undef DEC_DN
#undef DAT_DN

// The span points at the static tables and stays valid for the whole run. Every form other than
// Bauhaus gets Aspec's table, so a third form would need its own test here.
std::span<const TCampoIniDN> CamposIniDN(TFormaIniDadosNota AForma) {
  if (AForma == TFormaIniDadosNota::Bauhaus) return kCamposBauhausIni;
  return kCamposAspecIni;
}

// Formats without regard to the locale, so the decimal separator is "." on any machine. Fifteen
// significant digits drop the binary tail of a sum and no trailing zeros are kept: 0.1 + 0.2 gives
// "0.3" and 1234.50 gives "1234.5". Very large or very small values come out with an exponent, as
// 1e15 does ("1e+15"). The 64 bytes exceed the longest such text, which is why the result's error
// code is not looked at.
std::string NumeroIniDN(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// A date of zero or less counts as not set and becomes an empty value, which LerIniDadosNota later
// skips. "nn" stands for the minutes in this mask, "mm" being the month. The result, such as
// "05/01/2024 14:30:00", has the positions that DataBrasileira cuts apart when reading.
std::string DataParaIniDN(TDateTime d) { return d > 0 ? FormatDateTime("dd/mm/yyyy hh:nn:ss", d) : std::string(); }

// Puts the marker in place of each line break, since an INI value has to fit on one line. "\r\n"
// must be reduced first: with the marker "|", "a\r\nb" becomes "a\nb" and then "a|b", while
// replacing "\r" first would leave two breaks and give "a||b". A text of nothing but white space
// is returned as it came.
std::string ComMarcadorIniDN(const std::string& ATexto, const std::string& AMarcador) {
  if (Trim(ATexto).empty()) return ATexto;
  return StringReplace(StringReplace(StringReplace(ATexto, "\r\n", "\n"), "\r", "\n"), "\n", AMarcador);
}

}  // namespace

// Builds the INI in memory and returns its text. Each row meant for this kind of note is converted
// to a string and written, even when that string is empty, except for the cancellation section of
// Aspec. P supplies the line-break marker and the provider's own codes for the type of person and
// the withholding of ISS.
std::string GerarIniDadosNota(TFormaIniDadosNota AForma, const TNFSe& ANFSe, TZUReNFSeXProvider& P) {
  // The accessors take a note that can be changed because reading assigns through them. Here they
  // are only read from, which keeps the promise of the const parameter; nothing in the loop may
  // assign through n.
  TNFSe& n = const_cast<TNFSe&>(ANFSe);
  // Any kind other than txmlRPS is written as an NFS-e.
  const bool rps = n.tpXML == TtpXML::txmlRPS;
  const unsigned tipo = rps ? kRpsIniDN : kNFSeIniDN;
  const std::string& marcador = P.ConfigGeral().QuebradeLinha;
  TZUReIniFile ini;
  // No table holds this key, yet LerIniDadosNota depends on it: without "NFSE" here an NFS-e would
  // be read back with the rows of an RPS.
  ini.WriteString("IdentificacaoNFSe", "TipoXML", rps ? "RPS" : "NFSE");
  for (const TCampoIniDN& c : CamposIniDN(AForma)) {
    // For an RPS tipo is 1, so a row with mask 2 is skipped (2 & 1 = 0) and one with mask 3 is
    // written (3 & 1 = 1).
    if (!(c.Escrita & tipo)) continue;
    std::string v;
    switch (c.Tipo) {
      case T::Texto: v = c.Texto(n); break;
      // A provider without a marker gets the text unchanged, line breaks included.
      case T::Quebra: v = marcador.empty() ? c.Texto(n) : ComMarcadorIniDN(c.Texto(n), marcador); break;
      case T::Decimal: v = NumeroIniDN(c.Decimal(n)); break;
      case T::Data: {
        // Taken as a copy, so that the current day filled in for a missing competence goes to the
        // INI alone and the caller's note keeps its empty date.
        TDateTime d = c.Data(n);
        // Aspec's form always states a competence: the day it is written when the note has none.
        if (AForma == TFormaIniDadosNota::Aspec && std::string_view(c.Chave) == "Competencia" && d <= 0) d = Today();
        v = DataParaIniDN(d);
        break;
      }
      // The country is written as its bare number, 0 included; reading turns it back with
      // StrToInt64Def.
      case T::Pais: v = std::to_string(n.Tomador.Endereco.CodigoPais); break;
      case T::Status: v = StatusNFSeToStr(n.SituacaoNfse); break;
      // Person type and ISS withholding go through P because their codes may differ between
      // providers, while status and nature of operation use the common conversions. Reading has to
      // use the matching pair, or the codes would not come back as the same values.
      case T::TipoPessoa: v = P.TipoPessoaToStr(n.Tomador.IdentificacaoTomador.Tipo); break;
      case T::Natureza: v = NaturezaOperacaoToStr(n.NaturezaOperacao); break;
      case T::IssRetido: v = P.SituacaoTributariaToStr(n.Servico.Valores.IssRetido); break;
    }
    // Aspec writes the cancellation only for a cancelled note.
    if (AForma == TFormaIniDadosNota::Aspec && std::string_view(c.Secao) == "NFSeCancelamento" && v.empty()) continue;
    ini.WriteString(c.Secao, c.Chave, v);
  }
  // Turns a doubled line end into a single one, which takes out the empty lines between sections.
  return StringReplace(ini.Text(), "\r\n\r\n", "\r\n");
}

// Fills n from INI text or from the file named in AIni. Fields whose section is missing, or that
// have no row for this kind of note, keep what n held before, so a caller who wants only the INI's
// data should pass a fresh note. Within a section that exists, a missing key still assigns its
// default (an empty text, 0 or a default code), save for dates and the status. When two rows share
// a field, the later one that applies decides.
void LerIniDadosNota(TFormaIniDadosNota AForma, const std::string& AIni, TNFSe& n, TZUReNFSeXProvider& P) {
  std::string texto = AIni;
  // A "[" anywhere marks the argument as INI content, since its keys need a section header; only a
  // text without one is tried as a file name.
  if (texto.find('[') == std::string::npos) {
    const std::string nome = Trim(texto);
    std::error_code ec;
    // A name is a single line. Text with a line break inside is more likely broken INI content, so
    // it gets the message about an invalid string rather than the one about a missing file. Trim
    // has already removed a break at the end.
    if (nome.empty() || nome.find('\n') != std::string::npos)
      throw EZUReNFSeException("String INI informada não é válida.");
    // With the error_code argument a failed file query gives false instead of a filesystem_error,
    // so the caller gets the framework's own exception. A directory is refused as well.
    if (!std::filesystem::is_regular_file(nome, ec)) throw EZUReNFSeException("Arquivo: " + nome + " não encontrado.");
    // The file is loaded only for its text, which then takes the same path as text passed
    // directly, conversion to UTF-8 included.
    TZUReIniFile arquivo(nome);
    texto = arquivo.Text();
  }
  TZUReIniFile ini;
  ini.SetText(EnsureUtf8(texto));
  // The comparison is exact: a missing TipoXML, or one spelled "nfse", makes the note an RPS.
  const bool nfse = ini.ReadString("IdentificacaoNFSe", "TipoXML", "") == "NFSE";
  n.tpXML = nfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  const unsigned tipo = nfse ? kNFSeIniDN : kRpsIniDN;
  const std::string& marcador = P.ConfigGeral().QuebradeLinha;
  for (const TCampoIniDN& c : CamposIniDN(AForma)) {
    // The section test protects the note: without it, an INI with no "Tomador" section would blank
    // the taker's fields instead of leaving them alone.
    if (!(c.Leitura & tipo) || !ini.SectionExists(c.Secao)) continue;
    // Needed apart from the value because ReadString gives the default for an absent key, which
    // then looks like one that was written. Dates and the status use it to leave the note's value
    // in place.
    const bool existe = ini.ValueExists(c.Secao, c.Chave);
    std::string padrao;
    // Codes handed to the conversions when the key is absent, and "0" as the series of an RPS
    // without one. The test goes by the key's name alone, whatever its section. A key that is
    // present but empty does not become "0" through this default.
    if (std::string_view(c.Chave) == "Serie" || std::string_view(c.Chave) == "NaturezaOperacao" ||
        std::string_view(c.Chave) == "ISSRetido")
      padrao = "0";
    if (c.Tipo == T::TipoPessoa) padrao = "1";
    const std::string v = ini.ReadString(c.Secao, c.Chave, padrao);
    bool ok = false;
    switch (c.Tipo) {
      case T::Texto: c.Texto(n) = v; break;
      // The reverse of ComMarcadorIniDN, with every break coming back as "\r\n" whatever it was
      // before: "a\nb" written as "a|b" is read as "a\r\nb". An empty marker is ruled out first,
      // as there would be nothing to search for.
      case T::Quebra: c.Texto(n) = marcador.empty() ? v : StringReplace(v, marcador, "\r\n"); break;
      // An amount that is missing or cannot be converted becomes 0.
      case T::Decimal: c.Decimal(n) = ConverterTextoParaDecimal(v, 0); break;
      case T::Data:
        // An absent or blank date leaves the field as it was, but a filled one that DataBrasileira
        // cannot read sets it to 0, the value of a date not set.
        if (existe && !Trim(v).empty()) c.Data(n) = json_dadosnota::DataBrasileira(v);
        break;
      // A country code that is empty or not numeric becomes 0.
      case T::Pais: n.Tomador.Endereco.CodigoPais = static_cast<int>(StrToInt64Def(Trim(v), 0)); break;
      case T::Status:
        if (existe) n.SituacaoNfse = StrToStatusNFSe(ok, v);
        break;
      case T::TipoPessoa: n.Tomador.IdentificacaoTomador.Tipo = P.StrToTipoPessoa(ok, v); break;
      case T::Natureza: n.NaturezaOperacao = StrToNaturezaOperacao(ok, v); break;
      case T::IssRetido: n.Servico.Valores.IssRetido = P.StrToSituacaoTributaria(ok, v); break;
    }
  }
  // Has to follow the loop, since it needs the amounts and the ISS withholding already in place.
  // It overwrites the net value, the federal withholdings, the withheld ISS and the note's total,
  // so those never come from the INI.
  json_dadosnota::CalcularTotais(n.Servico.Valores);
}

}  // namespace tarvo::nfse
