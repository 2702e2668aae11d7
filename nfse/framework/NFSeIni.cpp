/*
 * Turns a note into INI text and fills a note from such text, driven by tables that pair a section
 * and key with functions that write and read one field. GerarIniNFSe and LerIniNFSe walk the same
 * tables, so an entry added to one works in both directions. The note's single fields carry their
 * section in the table, whereas groups and lists get it from the caller, lists with a number such
 * as Item001. Reading touches a field just when its key is present. The tables are built on first
 * use and shared, unchanged, by later calls.
 */
#include "nfse/framework/NFSeIni.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

// A line break, whether CR, LF or CR LF, becomes the two characters \n so that the value stays on
// one line. The backslash is doubled, so a text that already holds a backslash and an n stays
// distinct from a break. The style is not kept: CR LF comes back as a lone LF.
std::string Escapar(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') r += "\\\\";
    else if (s[i] == '\r') {
      r += "\\n";
      // The LF of a CR LF pair is skipped here, or one break would come out as two.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') r += "\\n";
    else r += s[i];
  }
  return r;
}

// Undoes Escapar in one pass from left to right. A pair is consumed whole, so an escaped backslash
// followed by n yields a backslash and the letter n, which two separate replacements would get
// wrong.
std::string Desescapar(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash before another character, or at the very end, is kept as it stands: a
    // hand-written C:\temp is unchanged, while C:\notas gets a line break after the colon.
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      r += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 goes out as 0.3, not
// 0.30000000000000004. std::to_chars ignores the locale, so the mark is a point, and a very small
// or large value gets an exponent (0.00001 as 1e-05).
std::string Numero(double v) {
  char buf[64];
  // A sign, fifteen digits, a point and an exponent such as e-308 stay far below 64 characters, so
  // r.ec needs no test. to_chars adds no terminating zero, hence the string is cut at r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// One key of the form: how its field is written (empty: not written) and read back (false: the
// value is none the field takes), and, for a group's section, whether its field states
// something (none given: its text is not empty).
template <class O>
struct TCampo {
  // Empty in the tables of groups and list entries, whose section the caller passes; filled in the
  // note's own table. This pointer and the key's are kept without copying the text, so the text
  // must outlive the static tables, as string literals do.
  const char* Secao;
  const char* Chave;
  std::function<std::string(O&)> Escrever;
  std::function<bool(O&, const std::string&)> Ler;
  // Needed where a non-empty text proves nothing, as with an enumeration whose first member is
  // written too, or a percentage written as 0. EscreverGrupo tests it for null before calling it.
  std::function<bool(O&)> Informado = nullptr;
};

// The accessor campo returns a reference to the field, so one function serves for reading and for
// assigning. It is captured by value because the entry outlives this call. Reading accepts
// whatever text is there; an empty one clears the field.
template <class O, class F>
TCampo<O> Texto(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return Escapar(campo(o)); },
          [campo](O& o, const std::string& v) {
            campo(o) = Desescapar(v);
            return true;
          }};
}

}  // namespace

// Zero and "not informed" are one and the same here: a zero gives no text, so its key is left out
// and a later import leaves the target's value alone. A field where a stated zero matters needs
// Numero directly, as the percentages of gDif do.
std::string ValorIniNFSe(double AValor) { return AValor == 0 ? std::string() : Numero(AValor); }

// The T is quoted in the mask so that it is taken as a letter, and the minutes are nn because mm
// is the month.
std::string DataIniNFSe(TDateTime AData) {
  return AData == 0 ? std::string() : FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", AData);
}

namespace {

template <class O, class F>
TCampo<O> Valor(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return ValorIniNFSe(campo(o)); },
          [campo](O& o, const std::string& v) {
            campo(o) = LerDecimal(v);
            return true;
          }};
}

template <class O, class F>
TCampo<O> Inteiro(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return campo(o) == 0 ? std::string() : std::to_string(campo(o)); },
          [campo](O& o, const std::string& v) {
            // A text that is no whole number reads as 0, the same value that writing treats as not
            // given, and raises nothing.
            campo(o) = StrToIntDef(v, 0);
            return true;
          }};
}

template <class O, class F>
TCampo<O> Data(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return DataIniNFSe(campo(o)); },
          [campo](O& o, const std::string& v) {
            campo(o) = LerDataHora(v);
            return true;
          }};
}

// The enumeration's type comes from the accessor's result with the reference stripped, so an entry
// names just its field. Unlike a number, a member is written even when it is the first one, so
// such an entry in the note's table puts its key into the text of an empty note too.
template <class O, class F>
TCampo<O> Membro(const char* secao, const char* chave, F campo) {
  return {secao, chave, [campo](O& o) { return NomeMembro(campo(o)); },
          [campo](O& o, const std::string& v) {
            using E = std::remove_reference_t<decltype(campo(o))>;
            auto m = MembroPorNome<E>(v, true);
            // An unknown name leaves the field as it was and returns false, which LerChave turns
            // into an error with the section, the key and the text.
            if (m) campo(o) = *m;
            return m.has_value();
          }};
}

// An enumeration whose first member means "not given": that member is not written.
template <class O, class F>
TCampo<O> MembroInformado(const char* secao, const char* chave, F campo) {
  // Starts from Membro and replaces the writing half alone, so a first member named in a hand-made
  // text is still read.
  TCampo<O> c = Membro<O>(secao, chave, campo);
  c.Escrever = [campo](O& o) {
    using E = std::remove_reference_t<decltype(campo(o))>;
    return campo(o) == E{} ? std::string() : NomeMembro(campo(o));
  };
  return c;
}

// An enumeration of a group, written whenever its section is: it states something of the group
// only when it is not the first member, the model's default.
template <class O, class F>
TCampo<O> MembroDoGrupo(const char* chave, F campo) {
  // The section is left empty for the caller to supply. Escrever stays that of Membro, so without
  // Informado a group at its defaults would look stated just because the enumeration has a name.
  TCampo<O> c = Membro<O>("", chave, campo);
  c.Informado = [campo](O& o) {
    using E = std::remove_reference_t<decltype(campo(o))>;
    return campo(o) != E{};
  };
  return c;
}

// A code of the tax reform that the other documents share (tpOper, tpEnteGov, cCredPres), as the
// layouts write it ("1", "01"); empty for none. A code outside its table raises.
template <class O, class F, class E>
TCampo<O> Codigo(const char* chave, F campo, std::string (*texto)(E), bool (*membro)(std::string_view, E&)) {
  return {"", chave, [campo, texto](O& o) { return texto(campo(o)); },
          [campo, membro](O& o, const std::string& v) {
            // Parsed into a local first, so a refused code leaves the field untouched whatever
            // membro did to its output.
            E e{};
            if (!membro(v, e)) return false;
            campo(o) = e;
            return true;
          }};
}

// A CST of the IBS/CBS by its three digits; one the table lacks is kept as its text, as the
// readers keep it.
template <class O, class F, class T>
TCampo<O> CST(const char* chave, F campo, T texto) {
  // Two fields share one key: the enumeration goes first, and the kept text is written just when
  // the enumeration is cstNenhum. Reading refuses nothing, so a code the table lacks survives an
  // import and the next export.
  return {"", chave,
          [campo, texto](O& o) { return campo(o) != TCSTIBSCBS::cstNenhum ? CSTIBSCBSToStr(campo(o)) : texto(o); },
          [campo, texto](O& o, const std::string& v) {
            TCSTIBSCBS cst = TCSTIBSCBS::cstNenhum;
            // A text that the table maps to cstNenhum is kept in texto as well. Each branch resets
            // the other field, so a value left from an earlier reading cannot win on the next
            // export.
            if (TryStrToCSTIBSCBS(v, cst) && cst != TCSTIBSCBS::cstNenhum) {
              campo(o) = cst;
              texto(o).clear();
            } else {
              campo(o) = TCSTIBSCBS::cstNenhum;
              texto(o) = v;
            }
            return true;
          }};
}

// A person's number, under the layout's element of its kind: CPF for eleven characters, CNPJ
// for any other; either key is read into the one field.
template <class O, class F>
TCampo<O> CpfOuCnpj(const char* chave, F campo) {
  // Compared as string_view, since comparing two const char* would compare addresses.
  const bool cpf = std::string_view(chave) == "CPF";
  return {"", chave,
          [campo, cpf](O& o) {
            const std::string& v = campo(o);
            // Punctuation is ignored for the count but kept in the output: 000.000.000-00 leaves
            // eleven characters, so the CPF entry writes it and the CNPJ entry gives an empty
            // text. An empty number falls to the CNPJ entry, whose text is then empty too, so
            // neither key appears.
            return (OnlyAlphaNum(v).size() == 11) == cpf ? Escapar(v) : std::string();
          },
          [campo](O& o, const std::string& v) {
            // With both keys in a section the entry later in the table wins; the tables here list
            // CPF after CNPJ.
            campo(o) = Desescapar(v);
            return true;
          }};
}

// Makes an accessor from a member path, as in C(Tomador.Endereco.UF). The return type auto& hands
// out the field itself and not a copy, which is what lets Ler assign through it. So short a macro
// name clashes easily, hence the #undef after the last table.
#define C(expr) [](auto& o) -> auto& { return o.expr; }

// The one table whose entries name their sections. The names are the file format: after renaming a
// key, texts exported before lose that field on import without an error, because LerChave skips
// absent keys.
const std::vector<TCampo<TNFSe>>& CamposDaNota() {
  using N = TNFSe;
  // Built on the first call and kept until the program ends; C++ makes this construction happen
  // once even with several threads. The entries hold no note, so one table serves for many.
  static const std::vector<TCampo<N>> campos = {
      Texto<N>("IdentificacaoRps", "Numero", C(IdentificacaoRps.Numero)),
      Texto<N>("IdentificacaoRps", "Serie", C(IdentificacaoRps.Serie)),
      Membro<N>("IdentificacaoRps", "Tipo", C(IdentificacaoRps.Tipo)),
      Data<N>("IdentificacaoRps", "DataEmissao", C(DataEmissao)),
      Data<N>("IdentificacaoRps", "Competencia", C(Competencia)),
      Membro<N>("IdentificacaoRps", "NaturezaOperacao", C(NaturezaOperacao)),
      Membro<N>("IdentificacaoRps", "RegimeEspecialTributacao", C(RegimeEspecialTributacao)),
      Membro<N>("IdentificacaoRps", "OptanteSimplesNacional", C(OptanteSimplesNacional)),
      Membro<N>("IdentificacaoRps", "IncentivadorCultural", C(IncentivadorCultural)),
      Membro<N>("IdentificacaoRps", "StatusRps", C(StatusRps)),
      Texto<N>("IdentificacaoRps", "OutrasInformacoes", C(OutrasInformacoes)),
      Texto<N>("IdentificacaoRps", "InformacoesComplementares", C(InformacoesComplementares)),
      MembroInformado<N>("IdentificacaoRps", "cMotivoEmisTI", C(cMotivoEmisTI)),
      Texto<N>("IdentificacaoRps", "chNFSeRej", C(chNFSeRej)),
      Texto<N>("RpsSubstituido", "Numero", C(RpsSubstituido.Numero)),
      Texto<N>("RpsSubstituido", "Serie", C(RpsSubstituido.Serie)),
      Membro<N>("RpsSubstituido", "Tipo", C(RpsSubstituido.Tipo)),
      Texto<N>("Prestador", "CNPJ", C(Prestador.IdentificacaoPrestador.CpfCnpj)),
      Texto<N>("Prestador", "InscricaoMunicipal", C(Prestador.IdentificacaoPrestador.InscricaoMunicipal)),
      Texto<N>("Prestador", "RazaoSocial", C(Prestador.RazaoSocial)),
      Texto<N>("Prestador", "NomeFantasia", C(Prestador.NomeFantasia)),
      Texto<N>("Tomador", "CNPJCPF", C(Tomador.IdentificacaoTomador.CpfCnpj)),
      Texto<N>("Tomador", "InscricaoMunicipal", C(Tomador.IdentificacaoTomador.InscricaoMunicipal)),
      Texto<N>("Tomador", "InscricaoEstadual", C(Tomador.IdentificacaoTomador.InscricaoEstadual)),
      Texto<N>("Tomador", "RazaoSocial", C(Tomador.RazaoSocial)),
      Texto<N>("Tomador", "Logradouro", C(Tomador.Endereco.Endereco)),
      Texto<N>("Tomador", "Numero", C(Tomador.Endereco.Numero)),
      Texto<N>("Tomador", "Complemento", C(Tomador.Endereco.Complemento)),
      Texto<N>("Tomador", "Bairro", C(Tomador.Endereco.Bairro)),
      Texto<N>("Tomador", "CodigoMunicipio", C(Tomador.Endereco.CodigoMunicipio)),
      Texto<N>("Tomador", "UF", C(Tomador.Endereco.UF)),
      Inteiro<N>("Tomador", "CodigoPais", C(Tomador.Endereco.CodigoPais)),
      Texto<N>("Tomador", "CEP", C(Tomador.Endereco.CEP)),
      Texto<N>("Tomador", "Telefone", C(Tomador.Contato.Telefone)),
      Texto<N>("Tomador", "Email", C(Tomador.Contato.Email)),
      Texto<N>("Intermediario", "RazaoSocial", C(Intermediario.RazaoSocial)),
      Texto<N>("Intermediario", "CNPJCPF", C(Intermediario.Identificacao.CpfCnpj)),
      Texto<N>("Intermediario", "InscricaoMunicipal", C(Intermediario.Identificacao.InscricaoMunicipal)),
      Texto<N>("ConstrucaoCivil", "CodigoObra", C(ConstrucaoCivil.CodigoObra)),
      Texto<N>("ConstrucaoCivil", "Art", C(ConstrucaoCivil.Art)),
      Texto<N>("ConstrucaoCivil", "inscImobFisc", C(ConstrucaoCivil.inscImobFisc)),
      Texto<N>("ConstrucaoCivil", "cCIB", C(ConstrucaoCivil.cCIB)),
      Texto<N>("Servico", "ItemListaServico", C(Servico.ItemListaServico)),
      Texto<N>("Servico", "CodigoCnae", C(Servico.CodigoCnae)),
      Texto<N>("Servico", "CodigoTributacaoMunicipio", C(Servico.CodigoTributacaoMunicipio)),
      Texto<N>("Servico", "Discriminacao", C(Servico.Discriminacao)),
      Texto<N>("Servico", "CodigoMunicipio", C(Servico.CodigoMunicipio)),
      Membro<N>("Servico", "ExigibilidadeISS", C(Servico.ExigibilidadeISS)),
      Inteiro<N>("Servico", "MunicipioIncidencia", C(Servico.MunicipioIncidencia)),
      Valor<N>("Valores", "ValorServicos", C(Servico.Valores.ValorServicos)),
      Valor<N>("Valores", "ValorDeducoes", C(Servico.Valores.ValorDeducoes)),
      Valor<N>("Valores", "ValorPis", C(Servico.Valores.ValorPis)),
      Valor<N>("Valores", "ValorCofins", C(Servico.Valores.ValorCofins)),
      Valor<N>("Valores", "ValorInss", C(Servico.Valores.ValorInss)),
      Valor<N>("Valores", "ValorIr", C(Servico.Valores.ValorIr)),
      Valor<N>("Valores", "ValorCsll", C(Servico.Valores.ValorCsll)),
      Membro<N>("Valores", "IssRetido", C(Servico.Valores.IssRetido)),
      Valor<N>("Valores", "ValorIss", C(Servico.Valores.ValorIss)),
      Valor<N>("Valores", "ValorIssRetido", C(Servico.Valores.ValorIssRetido)),
      Valor<N>("Valores", "OutrasRetencoes", C(Servico.Valores.OutrasRetencoes)),
      Valor<N>("Valores", "BaseCalculo", C(Servico.Valores.BaseCalculo)),
      Valor<N>("Valores", "BaseCalculoInss", C(Servico.Valores.BaseCalculoInss)),
      Valor<N>("Valores", "Aliquota", C(Servico.Valores.Aliquota)),
      Valor<N>("Valores", "ValorLiquidoNfse", C(Servico.Valores.ValorLiquidoNfse)),
      Valor<N>("Valores", "DescontoIncondicionado", C(Servico.Valores.DescontoIncondicionado)),
      Valor<N>("Valores", "DescontoCondicionado", C(Servico.Valores.DescontoCondicionado)),
      Texto<N>("infoCompl", "idDocTec", C(Servico.infoCompl.idDocTec)),
      Texto<N>("infoCompl", "docRef", C(Servico.infoCompl.docRef)),
      Texto<N>("infoCompl", "xPed", C(Servico.infoCompl.xPed)),
      Texto<N>("infoCompl", "xInfComp", C(Servico.infoCompl.xInfComp)),
      Texto<N>("NFSe", "Numero", C(Numero)),
      Texto<N>("NFSe", "CodigoVerificacao", C(CodigoVerificacao)),
      Texto<N>("NFSe", "Link", C(Link)),
  };
  return campos;
}

// The first entry doubles as the marker key that EscreverLista writes for an item, even one with
// no description. Whatever stands first must therefore accept an empty text when read back, as
// Texto does.
const std::vector<TCampo<TItemServicoCollectionItem>>& CamposDoItem() {
  using I = TItemServicoCollectionItem;
  static const std::vector<TCampo<I>> campos = {
      Texto<I>("", "Descricao", C(Descricao)),
      Texto<I>("", "ItemListaServico", C(ItemListaServico)),
      Valor<I>("", "Quantidade", C(Quantidade)),
      Valor<I>("", "ValorUnitario", C(ValorUnitario)),
      Valor<I>("", "ValorTotal", C(ValorTotal)),
      Valor<I>("", "ValorDeducoes", C(ValorDeducoes)),
      Valor<I>("", "DescontoCondicionado", C(DescontoCondicionado)),
      Valor<I>("", "DescontoIncondicionado", C(DescontoIncondicionado)),
      Valor<I>("", "BaseCalculo", C(BaseCalculo)),
      Valor<I>("", "Aliquota", C(Aliquota)),
      Valor<I>("", "ValorISS", C(ValorISS)),
      Valor<I>("", "ValorISSRetido", C(ValorISSRetido)),
  };
  return campos;
}

const std::vector<TCampo<TDeducaoDeclaracaoCollectionItem>>& CamposDaDeducao() {
  using D = TDeducaoDeclaracaoCollectionItem;
  // A TipoDeducao of 0 leaves the marker key empty, and StrToIntDef turns that empty text back
  // into 0. The keys flatten nested structures, so one section holds the service note, the NF-e
  // and the supplier side by side.
  static const std::vector<TCampo<D>> campos = {
      Inteiro<D>("", "TipoDeducao", C(TipoDeducao)),
      Texto<D>("", "DescricaoDeducao", C(DescricaoDeducao)),
      Texto<D>("", "CodigoMunicipioGerador", C(IdentificacaoDocumentoDeducao.IdentificacaoNfse.CodigoMunicipioGerador)),
      Texto<D>("", "NumeroNfse", C(IdentificacaoDocumentoDeducao.IdentificacaoNfse.NumeroNfse)),
      Texto<D>("", "CodigoVerificacao", C(IdentificacaoDocumentoDeducao.IdentificacaoNfse.CodigoVerificacao)),
      Texto<D>("", "NumeroNfe", C(IdentificacaoDocumentoDeducao.IdentificacaoNfe.NumeroNfe)),
      Texto<D>("", "UfNfe", C(IdentificacaoDocumentoDeducao.IdentificacaoNfe.UfNfe)),
      Texto<D>("", "ChaveAcessoNfe", C(IdentificacaoDocumentoDeducao.IdentificacaoNfe.ChaveAcessoNfe)),
      Texto<D>("", "IdentificacaoDocumento", C(IdentificacaoDocumentoDeducao.IdentificacaoDocumento)),
      Texto<D>("", "CpfCnpj", C(DadosFornecedor.CpfCnpj)),
      Texto<D>("", "NifFornecedor", C(DadosFornecedor.NifFornecedor)),
      Inteiro<D>("", "CodigoPais", C(DadosFornecedor.CodigoPais)),
      Data<D>("", "DataEmissao", C(DataEmissao)),
      Valor<D>("", "ValorDedutivel", C(ValorDedutivel)),
      Valor<D>("", "ValorUtilizadoDeducao", C(ValorUtilizadoDeducao)),
  };
  return campos;
}

// The tax reform's group (TIBSCBSDPS), by its elements' names: its own section "IBSCBS", one
// section per group below it ("dest", "adq", "imovel", "condominios", "gIBSCBS",
// "gTribRegular", "gDif") and one per entry of its lists ("gCobranca001" with its
// "gCobranca001.gDetCobranca001", "gDesconto001", "documentos001"); the NFS-e referred to are
// the keys "refNFSe001", … of "gRefNFSe". An address's elements are keys of its person's or
// property's section.

const std::vector<TCampo<TIBSCBSDPS>>& CamposDoIBSCBS() {
  using G = TIBSCBSDPS;
  // With indFinal alone away from its default, the section is written with finNFSe and indDest as
  // well, because their names are not empty, while cIndOp and the other empty ones stay out.
  static const std::vector<TCampo<G>> campos = {
      MembroDoGrupo<G>("finNFSe", C(finNFSe)),
      MembroDoGrupo<G>("indFinal", C(indFinal)),
      Texto<G>("", "cIndOp", C(cIndOp)),
      Codigo<G>("tpOper", C(tpOper), &tpOperGovToStr, &TryStrTotpOperGov),
      Codigo<G>("tpEnteGov", C(tpEnteGov), &tpEnteGovToStr, &TryStrTotpEnteGov),
      MembroDoGrupo<G>("indDest", C(indDest)),
      Texto<G>("", "modoPrestServ", C(modoPrestServ)),
  };
  return campos;
}

// The recipient (dest) and the acquirer (adq).
const std::vector<TCampo<TDadosdaPessoa>>& CamposDaPessoa() {
  using P = TDadosdaPessoa;
  // The address is flattened into the person's section. cMun and CEP go to its national part,
  // while cPais, cEndPost, xCidade and xEstProvReg go to the foreign part; nothing here makes the
  // two exclude each other.
  static const std::vector<TCampo<P>> campos = {
      CpfOuCnpj<P>("CNPJ", C(CNPJCPF)),
      CpfOuCnpj<P>("CPF", C(CNPJCPF)),
      Texto<P>("", "NIF", C(NIF)),
      MembroDoGrupo<P>("cNaoNIF", C(cNaoNIF)),
      Texto<P>("", "xNome", C(xNome)),
      Inteiro<P>("", "cMun", C(ender.endNac.cMun)),
      Texto<P>("", "CEP", C(ender.endNac.CEP)),
      Inteiro<P>("", "cPais", C(ender.endExt.cPais)),
      Texto<P>("", "cEndPost", C(ender.endExt.cEndPost)),
      Texto<P>("", "xCidade", C(ender.endExt.xCidade)),
      Texto<P>("", "xEstProvReg", C(ender.endExt.xEstProvReg)),
      Texto<P>("", "xLgr", C(ender.xLgr)),
      Texto<P>("", "nro", C(ender.nro)),
      Texto<P>("", "xCpl", C(ender.xCpl)),
      Texto<P>("", "xBairro", C(ender.xBairro)),
      Texto<P>("", "TipoLogradouro", C(ender.TipoLogradouro)),
      Texto<P>("", "UF", C(ender.UF)),
      Texto<P>("", "fone", C(fone)),
      Texto<P>("", "email", C(email)),
  };
  return campos;
}

const std::vector<TCampo<TDadosimovel>>& CamposDoImovel() {
  using M = TDadosimovel;
  // CEP sits directly in ender here, not in an endNac as for a person, so entries copied between
  // the two tables need that path changed.
  static const std::vector<TCampo<M>> campos = {
      Texto<M>("", "inscImobFisc", C(inscImobFisc)),
      Texto<M>("", "cCIB", C(cCIB)),
      Texto<M>("", "CEP", C(ender.CEP)),
      Inteiro<M>("", "cPais", C(ender.endExt.cPais)),
      Texto<M>("", "cEndPost", C(ender.endExt.cEndPost)),
      Texto<M>("", "xCidade", C(ender.endExt.xCidade)),
      Texto<M>("", "xEstProvReg", C(ender.endExt.xEstProvReg)),
      Texto<M>("", "xLgr", C(ender.xLgr)),
      Texto<M>("", "nro", C(ender.nro)),
      Texto<M>("", "xCpl", C(ender.xCpl)),
      Texto<M>("", "xBairro", C(ender.xBairro)),
  };
  return campos;
}

const std::vector<TCampo<TCondominios>>& CamposDosCondominios() {
  // Holds just the date. The charges and discounts below condominios have sections of their own
  // and are written even when this date, and with it the section condominios, is missing.
  static const std::vector<TCampo<TCondominios>> campos = {Data<TCondominios>("", "dVencOrig", C(dVencOrig))};
  return campos;
}

const std::vector<TCampo<TgCobrancaCollectionItem>>& CamposDaCobranca() {
  using B = TgCobrancaCollectionItem;
  static const std::vector<TCampo<B>> campos = {
      Texto<B>("", "tpCobranca", C(tpCobranca)),
      Valor<B>("", "vCobranca", C(vCobranca)),
  };
  return campos;
}

const std::vector<TCampo<TgDetCobrancaCollectionItem>>& CamposDoDetalheDaCobranca() {
  using D = TgDetCobrancaCollectionItem;
  static const std::vector<TCampo<D>> campos = {
      Texto<D>("", "tpDetCobranca", C(tpDetCobranca)),
      Valor<D>("", "vDetCobranca", C(vDetCobranca)),
  };
  return campos;
}

const std::vector<TCampo<TgDescontoCollectionItem>>& CamposDoDesconto() {
  using D = TgDescontoCollectionItem;
  static const std::vector<TCampo<D>> campos = {
      Inteiro<D>("", "tpDesconto", C(tpDesconto)),
      Valor<D>("", "vDesconto", C(vDesconto)),
  };
  return campos;
}

// A document of reimbursement, transfer or resale (gReeRepRes), its supplier's keys beside its own.
const std::vector<TCampo<TdocumentosCollectionItem>>& CamposDoDocumento() {
  using D = TdocumentosCollectionItem;
  // Its enumerations use plain Membro, as EscreverLista does not consult Informado: an existing
  // entry is written in any case. tipoChaveDFe stands first, so the empty marker is at once
  // overwritten by the member's name; left empty, it would be looked up as a member name on
  // import.
  static const std::vector<TCampo<D>> campos = {
      Membro<D>("", "tipoChaveDFe", C(dFeNacional.tipoChaveDFe)),
      Texto<D>("", "xTipoChaveDFe", C(dFeNacional.xtipoChaveDFe)),
      Texto<D>("", "chaveDFe", C(dFeNacional.ChaveDFe)),
      Inteiro<D>("", "cMunDocFiscal", C(docFiscalOutro.cMunDocFiscal)),
      Texto<D>("", "nDocFiscal", C(docFiscalOutro.nDocFiscal)),
      Texto<D>("", "xDocFiscal", C(docFiscalOutro.xDocFiscal)),
      Texto<D>("", "nDoc", C(docOutro.nDoc)),
      Texto<D>("", "xDoc", C(docOutro.xDoc)),
      CpfOuCnpj<D>("CNPJ", C(fornec.CNPJCPF)),
      CpfOuCnpj<D>("CPF", C(fornec.CNPJCPF)),
      Texto<D>("", "NIF", C(fornec.NIF)),
      Membro<D>("", "cNaoNIF", C(fornec.cNaoNIF)),
      Texto<D>("", "xNome", C(fornec.xNome)),
      Data<D>("", "dtEmiDoc", C(dtEmiDoc)),
      Data<D>("", "dtCompDoc", C(dtCompDoc)),
      Membro<D>("", "tpReeRepRes", C(tpReeRepRes)),
      Texto<D>("", "xTpReeRepRes", C(xTpReeRepRes)),
      Valor<D>("", "vlrReeRepRes", C(vlrReeRepRes)),
  };
  return campos;
}

const std::vector<TCampo<TgIBSCBS>>& CamposDaTributacao() {
  using T = TgIBSCBS;
  static const std::vector<TCampo<T>> campos = {
      CST<T>("CST", C(CST), C(CSTTexto)),
      Texto<T>("", "cClassTrib", C(cClassTrib)),
      Codigo<T>("cCredPres", C(cCredPres), &cCredPresToStr, &TryStrTocCredPres),
  };
  return campos;
}

const std::vector<TCampo<TgTribRegular>>& CamposDaTributacaoRegular() {
  using R = TgTribRegular;
  // The model nests this group in gIBSCBS, but its section stands on its own and can appear
  // without the other.
  static const std::vector<TCampo<R>> campos = {
      CST<R>("CSTReg", C(CSTReg), C(CSTRegTexto)),
      Texto<R>("", "cClassTribReg", C(cClassTribReg)),
  };
  return campos;
}

// The deferral: a group stated (a read document's, its percentages zero too) has all three,
// zeros written as "0"; the section read states the group.
const std::vector<TCampo<TgDif>>& CamposDoDiferimento() {
  // Built by hand because Valor would drop a zero. As Numero gives a text even for 0, these
  // entries need an Informado, or a note without deferral would get a gDif section too.
  auto percentual = [](const char* chave, auto campo) {
    return TCampo<TgDif>{"", chave, [campo](TgDif& d) { return Numero(campo(d)); },
                         [campo](TgDif& d, const std::string& v) {
                           campo(d) = LerDecimal(v);
                           return true;
                         },
                         [](TgDif& d) { return d.Informado || d.pDifUF > 0 || d.pDifMun > 0 || d.pDifCBS > 0; }};
  };
  static const std::vector<TCampo<TgDif>> campos = {
      percentual("pDifUF", C(pDifUF)),
      percentual("pDifMun", C(pDifMun)),
      percentual("pDifCBS", C(pDifCBS)),
  };
  return campos;
}

#undef C

// "Item001", "xItemPed001": the i-th entry of a list, from 0.
std::string Numerado(const std::string& nome, int i) {
  // Three digits are a minimum, not a limit: index 0 gives 001 and index 999 gives 1000. The ten
  // digits of the largest int fit the buffer.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", i + 1);
  return nome + buf;
}

// The key's value into its field, when the section has the key; a value the field does not take
// raises.
template <class O>
void LerChave(const TZUReIniFile& ini, const std::string& secao, O& o, const TCampo<O>& c) {
  // An absent key is no error and keeps the field's value, which lets a partial text update a note
  // that is already filled.
  if (!ini.ValueExists(secao, c.Chave)) return;
  const std::string v = ini.ReadString(secao, c.Chave);
  if (!c.Ler(o, v)) throw EZUReException("Valor inválido para " + secao + "." + c.Chave + ": " + v);
}

template <class O>
void EscreverChaves(TZUReIniFile& ini, const std::string& secao, O& o, const std::vector<TCampo<O>>& campos) {
  // Skipping an empty value makes the text smaller at a price: after an import into a filled note,
  // a field that was empty at export keeps the old value there.
  for (const auto& c : campos)
    if (std::string v = c.Escrever(o); !v.empty()) ini.WriteString(secao, c.Chave, v);
}
template <class O>
void LerChaves(const TZUReIniFile& ini, const std::string& secao, O& o, const std::vector<TCampo<O>>& campos) {
  // Goes in table order and stops at the first refused value; the fields before it are already
  // changed by then.
  for (const auto& c : campos) LerChave(ini, secao, o, c);
}

// A group of the note in its section, written when the note states something of it: then with
// each key whose value is not empty (an enumeration's, its first member too).
template <class O>
void EscreverGrupo(TZUReIniFile& ini, const std::string& secao, O& o, const std::vector<TCampo<O>>& campos) {
  // An entry without Informado is judged by its text, so Escrever runs here and once more in
  // EscreverChaves. It must therefore have no side effects.
  const bool informado = std::any_of(campos.begin(), campos.end(), [&o](const TCampo<O>& c) {
    return c.Informado ? c.Informado(o) : !c.Escrever(o).empty();
  });
  if (informado) EscreverChaves(ini, secao, o, campos);
}

// A list of the note, one section per entry ("Item001", "Deducao001", …) that always holds its
// first key, so an entry of defaults still has its section; Depois writes and reads what an entry
// holds of its own (its section's name given).
template <class L, class I>
void EscreverLista(TZUReIniFile& ini, const std::string& nome, L& lista, const std::vector<TCampo<I>>& campos,
                   const std::function<void(I&, const std::string&)>& Depois = nullptr) {
  // Numbers run without gaps from 001, because LerLista stops at the first missing section.
  for (int i = 0; i < lista.Count(); ++i) {
    const std::string secao = Numerado(nome, i);
    // Written before the entry's own keys, so that EscreverChaves replaces it when the field has a
    // value; in the other order it would wipe that value.
    ini.WriteString(secao, campos.front().Chave, "");
    EscreverChaves(ini, secao, *lista.Items(i), campos);
    if (Depois) Depois(*lista.Items(i), secao);
  }
}
template <class L, class I>
void LerLista(const TZUReIniFile& ini, const std::string& nome, L& lista, const std::vector<TCampo<I>>& campos,
              const std::function<void(I&, const std::string&)>& Depois = nullptr) {
  // A gap ends the list: with Item001 and Item003 present, one item is read. A section without a
  // known key still creates an entry, left at its defaults.
  for (int i = 0; ini.SectionExists(Numerado(nome, i)); ++i) {
    const std::string secao = Numerado(nome, i);
    I& item = *lista.New();
    LerChaves(ini, secao, item, campos);
    if (Depois) Depois(item, secao);
  }
}

// A repeated element of one value (gItemPed's xItemPed, gRefNFSe's refNFSe): one key each in the
// section, numbered in order. Read, they replace the list; none read leaves it.
void EscreverNumeradas(TZUReIniFile& ini, const char* secao, const char* nome, const std::vector<std::string>& valores) {
  // Unlike EscreverChaves, an empty value gets its key too; leaving it out would make a gap, and
  // LerNumeradas would drop what follows.
  for (std::size_t i = 0; i < valores.size(); ++i)
    ini.WriteString(secao, Numerado(nome, static_cast<int>(i)), Escapar(valores[i]));
}
std::optional<std::vector<std::string>> LerNumeradas(const TZUReIniFile& ini, const char* secao, const char* nome) {
  // nullopt tells the caller to keep its own list. The first key alone decides: with xItemPed002
  // but no xItemPed001 the result is nullopt.
  if (!ini.ValueExists(secao, Numerado(nome, 0))) return std::nullopt;
  std::vector<std::string> valores;
  for (int i = 0; ini.ValueExists(secao, Numerado(nome, i)); ++i)
    valores.push_back(Desescapar(ini.ReadString(secao, Numerado(nome, i))));
  return valores;
}

// The items of the order (gItemPed) are keys of infoCompl.
constexpr const char* kSecaoInfoCompl = "infoCompl";

// The tax reform's group, each of its groups by one routine in both directions.
void EscreverIBSCBS(TZUReIniFile& ini, TIBSCBSDPS& g) {
  // Each group decides for itself whether its section appears, so IBSCBS may be missing while dest
  // is there. The section names are repeated in LerIBSCBS and nothing checks that they agree, so
  // change them in both places.
  EscreverGrupo(ini, "IBSCBS", g, CamposDoIBSCBS());
  std::vector<std::string> referenciadas;
  for (int i = 0; i < g.gRefNFSe.Count(); ++i) referenciadas.push_back(g.gRefNFSe.Items(i)->refNFSe);
  EscreverNumeradas(ini, "gRefNFSe", "refNFSe", referenciadas);
  EscreverGrupo(ini, "dest", g.dest, CamposDaPessoa());
  EscreverGrupo(ini, "adq", g.adq, CamposDaPessoa());
  EscreverGrupo(ini, "imovel", g.imovel, CamposDoImovel());
  TCondominios& c = g.condominios;
  EscreverGrupo(ini, "condominios", c, CamposDosCondominios());
  // The template arguments are given because the compiler cannot derive the entry's type from a
  // lambda passed for a std::function; the lists without a callback do not need them.
  EscreverLista<TgCobrancaCollection, TgCobrancaCollectionItem>(
      ini, "gCobranca", c.gCobranca, CamposDaCobranca(), [&ini](TgCobrancaCollectionItem& b, const std::string& secao) {
        // The charge's numbered name keeps the details apart: the first detail of the second
        // charge goes to gCobranca002.gDetCobranca001.
        EscreverLista(ini, secao + ".gDetCobranca", b.gDetCobranca, CamposDoDetalheDaCobranca());
      });
  EscreverLista(ini, "gDesconto", c.gDesconto, CamposDoDesconto());
  EscreverLista(ini, "documentos", g.valores.gReeRepRes.documentos, CamposDoDocumento());
  TgIBSCBS& t = g.valores.trib.gIBSCBS;
  EscreverGrupo(ini, "gIBSCBS", t, CamposDaTributacao());
  EscreverGrupo(ini, "gTribRegular", t.gTribRegular, CamposDaTributacaoRegular());
  EscreverGrupo(ini, "gDif", t.gDif, CamposDoDiferimento());
}

void LerIBSCBS(const TZUReIniFile& ini, TIBSCBSDPS& g) {
  LerChaves(ini, "IBSCBS", g, CamposDoIBSCBS());
  if (auto referenciadas = LerNumeradas(ini, "gRefNFSe", "refNFSe")) {
    // Emptied just when the text gives references, since these replace the list, while charges,
    // discounts and documents are appended.
    g.gRefNFSe.Clear();
    for (const std::string& r : *referenciadas) g.gRefNFSe.New()->refNFSe = r;
  }
  LerChaves(ini, "dest", g.dest, CamposDaPessoa());
  LerChaves(ini, "adq", g.adq, CamposDaPessoa());
  LerChaves(ini, "imovel", g.imovel, CamposDoImovel());
  TCondominios& c = g.condominios;
  LerChaves(ini, "condominios", c, CamposDosCondominios());
  LerLista<TgCobrancaCollection, TgCobrancaCollectionItem>(
      ini, "gCobranca", c.gCobranca, CamposDaCobranca(), [&ini](TgCobrancaCollectionItem& b, const std::string& secao) {
        LerLista(ini, secao + ".gDetCobranca", b.gDetCobranca, CamposDoDetalheDaCobranca());
      });
  LerLista(ini, "gDesconto", c.gDesconto, CamposDoDesconto());
  LerLista(ini, "documentos", g.valores.gReeRepRes.documentos, CamposDoDocumento());
  TgIBSCBS& t = g.valores.trib.gIBSCBS;
  LerChaves(ini, "gIBSCBS", t, CamposDaTributacao());
  LerChaves(ini, "gTribRegular", t.gTribRegular, CamposDaTributacaoRegular());
  LerChaves(ini, "gDif", t.gDif, CamposDoDiferimento());
  // The section's presence counts, not its numbers: with three zeros read, the percentages alone
  // would look like no deferral, and the next export would drop the group.
  if (ini.SectionExists("gDif")) t.gDif.Informado = true;
}

}  // namespace

std::string GerarIniNFSe(const TNFSe& ANFSe) {
  // The tables' accessors serve both directions; writing only reads through them.
  TNFSe& nota = const_cast<TNFSe&>(ANFSe);
  TZUReIniFile ini;
  // EscreverChaves does not fit here, as it writes a whole table to one section, while these
  // entries name their own.
  for (const auto& c : CamposDaNota())
    if (std::string v = c.Escrever(nota); !v.empty()) ini.WriteString(c.Secao, c.Chave, v);
  EscreverLista(ini, "Item", nota.Servico.ItemServico, CamposDoItem());
  EscreverLista(ini, "Deducao", nota.DeducaoDeclaracao, CamposDaDeducao());
  EscreverNumeradas(ini, kSecaoInfoCompl, "xItemPed", nota.Servico.infoCompl.xItemPed);
  EscreverIBSCBS(ini, nota.IBSCBS);
  return ini.Text();
}

// Does not clear the note first, so the caller decides whether it starts empty; reading the same
// text twice into one note doubles its items and deductions. An exception partway leaves in the
// note what was read up to then.
void LerIniNFSe(const std::string& AIni, TNFSe& ANFSe) {
  TZUReIniFile ini;
  ini.SetText(AIni);
  for (const auto& c : CamposDaNota()) LerChave(ini, c.Secao, ANFSe, c);
  LerLista(ini, "Item", ANFSe.Servico.ItemServico, CamposDoItem());
  LerLista(ini, "Deducao", ANFSe.DeducaoDeclaracao, CamposDaDeducao());
  if (auto pedido = LerNumeradas(ini, kSecaoInfoCompl, "xItemPed")) ANFSe.Servico.infoCompl.xItemPed = std::move(*pedido);
  LerIBSCBS(ini, ANFSe.IBSCBS);
}

}  // namespace tarvo::nfse
