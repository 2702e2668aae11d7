/*
 * Turns a note, an event or an invalidation into a rendered report, then shows it, prints it or
 * writes it as a PDF. A preparation loads the template, points FNFe, FEvento or FInutilizacao at
 * its source, fills the named data sets, applies the margins and renders; Exibir or Exportar
 * follows. The sets take their fields from one table, and a loader defines its set before adding
 * rows. Options come from FOwner, and its dynamic type decides between DANFE and DANFC-e
 * behaviour. The note loaders other than CarregaDadosParametros need FNFe set first.
 */
#include "printouts/nfe/RAVuZEvFRClass.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/model/DescricaoNFe.h"
#include "nfe/model/NFe.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/InutNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "printouts/base/SaidaRelatorio.h"
#include "printouts/base/TextoNumero.h"
#include "printouts/nfe/RAVuZEvDANFCEClass.h"
#include "printouts/nfe/RAVuZEvDANFEClass.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"
#include "printouts/report/ErroRelatorio.h"

namespace tarvo::printouts {

using nfe::TNFe;

// CriarConjuntos and the clearing loop of PrepareReportEvento walk this list. A new name also
// needs an entry in DefinicoesDANFE, since DefinirCampos looks it up with at(), which throws for
// an unknown key.
const char* const kConjuntosDANFE[20] = {
    "Identificacao", "Emitente",      "Destinatario", "DadosProdutos",         "CalculoImposto", "Transportador",
    "Veiculo",       "Volumes",       "Eventos",      "ISSQN",                 "Fatura",         "LocalRetirada",
    "LocalEntrega",  "InformacoesAdicionais", "Pagamento", "Parametros",       "Duplicatas",     "Inutilizacao",
    "TotalIBSCBS",   "TotalMonofasico",
};

// Reads a template stored in the program as a Qt resource. The text returned can be given as
// FastFile, because CarregarModelo treats a setting that does not end in .FR3 as the template
// itself.
std::string ModeloDoPrograma(const std::string& nome) {
  QFile f(QString::fromStdString(":/relatorios/" + nome));
  if (!f.open(QIODevice::ReadOnly)) throw ERelatorio("Modelo de relatório \"" + nome + "\" não existe no programa");
  return f.readAll().toStdString();
}

namespace {

// Fields of each data set, in order: name:type[size]; T text, F float, I integer, D date-time,
// B Boolean, X blob, G graphic.
const std::map<std::string, const char*>& DefinicoesDANFE() {
  // Built on the first call and shared from then on. The pointers lead to string literals, so they
  // stay valid for the whole run.
  static const std::map<std::string, const char*> d = {
      {"Identificacao",
       "Id:T44 Versao:F Chave:T60 cUF:T2 cNF:T9 NatOp:T60 IndPag:T1 Mod_:T2 Serie:T3 NNF:T11 DEmi:T19 DSaiEnt:T10 "
       "TpNF:T1 CMunFG:T7 TpImp:T1 TpEmis:T1 CDV:T1 TpAmb:T1 FinNFe:T1 ProcEmi:T1 VerProc:T6 HoraSaida:T10 "
       "MensagemFiscal:T200 URL:T1000 xPed:T20 TituloSimplificado:T40"},
      {"Emitente",
       "CNPJ:T18 XNome:T60 XFant:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 CEP:T9 CPais:T4 "
       "XPais:T60 Fone:T17 IE:T18 IM:T15 IEST:T18 CRT:T1 DESCR_CST:T30 DADOS_ENDERECO:T1000"},
      {"Destinatario",
       "CNPJCPF:T20 XNome:T60 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 CEP:T9 CPais:T4 XPais:T60 "
       "Fone:T17 IE:T18 Consumidor:T400"},
      {"DadosProdutos",
       "CProd:T60 cEAN:T60 XProd:T120 infAdProd:T1000 NCM:T9 EXTIPI:T8 genero:T8 CFOP:T4 UCom:T6 QCom:F VUnCom:F "
       "VProd:T18 cEANTrib:T60 UTrib:T6 QTrib:F vUnTrib:F vFrete:T18 vOutro:T18 vSeg:T18 vDesc:T18 ORIGEM:T1 CST:T3 "
       "vBC:T18 pICMS:T18 vICMS:T18 vIPI:T18 vIPIDevol:T18 pIPI:T18 VTotTrib:T18 ChaveNFe:T50 vISSQN:T18 "
       "vBcISSQN:T18 vBcST:T18 pMVAST:T18 pICMSST:T18 vICMSST:T18 DescricaoProduto:T10000 Unidade:T14 "
       "Quantidade:T50 ValorUnitario:T50 ValorLiquido:T18 ValorAcrescimos:T18 ValorDescontos:T18 xPed:T15 "
       "nItemPed:T6"},
      // Mensagem0 holds every message it joins: a cut in the middle of one would print half a
      // legal mark.
      {"Parametros",
       "poscanhoto:T1 ResumoCanhoto:T200 Mensagem0:T0 Imagem:T256 Sistema:T300 Usuario:T60 Site:T60 Email:T60 "
       "Desconto:T60 TotalLiquido:T60 ChaveAcesso_Descricao:T90 Contingencia_ID:T36 Contingencia_Descricao:T60 "
       "Contingencia_Valor:T60 LinhasPorPagina:I LogoExpandido:T1 DESCR_CST:T30 ConsultaAutenticidade:T300 "
       "sDisplayFormat:T25 iFormato:I Casas_qCom:I Casas_vUnCom:I Mask_qCom:T30 Mask_vUnCom:T30 LogoCarregado:X "
       "QrCodeCarregado:G QrCodeLateral:T1 ImprimeEm1Linha:T1 ImprimeEmDuasLinhas:T1 DescricaoViaEstabelec:T30 "
       "QtdeItens:I ExpandirDadosAdicionaisAuto:T1 ImprimeDescAcrescItem:I nProt:T30 dhRecbto:D "
       "poscanhotolayout:T1 ExibeICMSDesoneradoComoDesconto:B"},
      {"Duplicatas", "NDup:T60 DVenc:T10 VDup:F ChaveNFe:T50"},
      {"CalculoImposto",
       "VBC:F VICMS:F VBCST:F VST:F VProd:F VFrete:F VSeg:F VDesc:F vICMSDeson:F VII:F VIPI:F VPIS:F VCOFINS:F "
       "VOutro:F VNF:F VTotTrib:F VTribPerc:F VTribFonte:T100 vTotPago:F vTroco:F ValorApagar:F VFCP:F VFCPST:F "
       "VFCPSTRet:F VIPIDevol:F"},
      // The reform's totals: a row only for a note that carries them (the single-phase one only
      // for a note with its group), so that an older note prints as before.
      {"TotalIBSCBS", "VCBS:F VIBSUF:F VIBSMun:F VIS:F"},
      {"TotalMonofasico", "VIBSMono:F VCBSMono:F VIBSMonoReten:F VCBSMonoReten:F"},
      {"Transportador", "ModFrete:T20 CNPJCPF:T18 XNome:T60 IE:T18 XEnder:T60 XMun:T60 UF:T2"},
      {"Veiculo", "PLACA:T8 UF:T2 RNTC:T20"},
      {"Volumes", "QVol:F Esp:T60 Marca:T60 NVol:T60 PesoL:F PesoB:F"},
      {"Eventos",
       "DescricaoTipoEvento:T150 Modelo:T2 Serie:T3 Numero:T9 MesAno:T5 Barras:T44 ChaveAcesso:T60 cOrgao:I "
       "tpAmb:T100 dhEvento:D TipoEvento:T6 DescEvento:T100 nSeqEvento:I versaoEvento:T10 cStat:I xMotivo:T100 "
       "nProt:T20 dhRegEvento:D xJust:X xCondUso:X xCorrecao:X"},
      {"ISSQN", "vSERV:F vBC:F vISS:F vDescIncond:F vISSRet:F"},
      {"Fatura", "iForma:I Pagamento:T20 nFat:T60 vOrig:F vDesc:F vLiq:F"},
      {"LocalRetirada",
       "CNPJ:T18 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 XNome:T60 CEP:T9 CPais:T4 XPais:T60 "
       "Fone:T17 IE:T15"},
      {"LocalEntrega",
       "CNPJ:T18 XLgr:T60 Nro:T60 XCpl:T60 XBairro:T60 CMun:T7 XMun:T60 UF:T2 XNome:T60 CEP:T9 CPais:T4 XPais:T60 "
       "Fone:T17 IE:T15"},
      {"InformacoesAdicionais", "OBS:T6900 LinhasOBS:I MensagemSEFAZ:T200"},
      {"Pagamento", "tPag:T50 vPag:F vTroco:F CNPJ:T50 tBand:T50 cAut:T20"},
      {"Inutilizacao",
       "ID:T44 CNPJ:T20 nProt:T20 Modelo:I Serie:I Ano:I nNFIni:I nNFFin:I xJust:T50 versao:T20 TpAmb:T32 "
       "verAplic:T20 cStat:I xMotivo:T50 cUF:T2 dhRecbto:D"},
  };
  return d;
}

// Writes the fields of one row; the data set cuts a text to its field's size (in characters,
// never in the middle of one).
class TLinhaDANFE {
public:
  // Constructing the object already appends the row. A loader that wants no row must therefore
  // return before it creates a TLinhaDANFE.
  explicit TLinhaDANFE(TConjuntoDados& c) : C(c) { C.Anexar(); }
  TLinhaDANFE& T(const char* campo, const std::string& v) {
    C.Definir(campo, v);
    return *this;
  }
  // Chosen for temporaries, so that long texts such as descriptions and additional information are
  // moved on instead of being bound as constants.
  TLinhaDANFE& T(const char* campo, std::string&& v) {
    C.Definir(campo, std::move(v));
    return *this;
  }
  TLinhaDANFE& F(const char* campo, double v) { C.Definir(campo, v); return *this; }
  TLinhaDANFE& F(const char* campo, const Currency& v) { C.Definir(campo, v.ToDouble()); return *this; }
  TLinhaDANFE& I(const char* campo, std::int64_t v) { C.Definir(campo, v); return *this; }
  TLinhaDANFE& D(const char* campo, TDateTime v) { C.Definir(campo, v); return *this; }
  TLinhaDANFE& B(const char* campo, bool v) { C.Definir(campo, v); return *this; }
  TLinhaDANFE& X(const char* campo, const std::string& v) { C.Definir(campo, v); return *this; }

private:
  TConjuntoDados& C;
};

// A zero counts as no time, so exact midnight also gives an empty text. In the mask, nn stands for
// minutes, as mm would be the month.
std::string Hora(TDateTime d) { return d == 0 ? std::string() : FormatDateTime("hh:nn:ss", d); }
// The postal code is held as a number and has lost its leading zeros: 1310100 is padded to
// 01310100 before the mask is applied. Zero means none and prints blank.
std::string CepDANFE(int cep) { return cep == 0 ? std::string() : FormatarCEP(IntToStrZero(cep, 8)); }

// "dd/mm/yyyy hh:nn:ss"; 0 when the text is not one.
TDateTime LerDataHora(const std::string& s) {
  int d, m, a, h = 0, n = 0, seg = 0;
  char resto = 0;
  // The count tells the forms apart: "05/03/2024" reads 3 fields and "05/03/2024 10:20:30" reads
  // 6. A time without seconds stops at 5, and a character after the seconds is caught by the final
  // %c and makes 7; both are refused.
  int lidos = std::sscanf(s.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d, &m, &a, &h, &n, &seg, &resto);
  if (lidos != 3 && lidos != 6) return 0;
  TDateTime data = 0, hora = 0;
  // The scan checks digits alone, so a date such as 31/02/2024 gets this far and is turned down
  // here.
  if (!TryEncodeDate(a, m, d, data) || !TryEncodeTime(h, n, seg, 0, hora)) return 0;
  return data + hora;
}

// Decides between the protocol labels in CarregaDadosParametros, together with the owner's
// Cancelada flag.
bool Cancelamento(int cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }
bool Denegacao(int cStat) { return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303; }

// The Id attribute of a note is the letters NFe followed by the 44-digit access key; dropping the
// letters leaves the key for the bar code, the mask and the file name.
std::string ChaveDoId(const std::string& id) { return OnlyNumbers(id); }

// Every line-break character of the note's texts replaced.
std::string TrocarQuebras(const std::string& s, const std::string& brk, const std::string& por) {
  // An empty setting means that the texts use no special break character, and the text comes back
  // unchanged.
  std::string r = brk.empty() ? s : StringReplace(s, brk, por, true, true);
  return r;
}

constexpr int kLarguraBobinaPadrao = 302;
const char* const kPortalNFe = "www.nfe.fazenda.gov.br/portal";
const char* const kSistemaPadrao = "Tarvo - Documentos Fiscais Eletrônicos";

// A note with an item of IBS/CBS or of the selective tax: the one the reform's print-out
// fields are printed for (nothing is printed the note does not carry).
bool NotaComReforma(const TNFe& n) {
  // The items decide, not the totals, and one item with either group is enough. The totals of the
  // reform and the tax regime line of the issuer both depend on this answer.
  for (const auto& d : n.Det)
    if (d->Imposto.IBSCBS.CST != TCSTIBSCBS::cstNenhum || d->Imposto.ISel.CSTIS != nfe::TCSTIS::cstisNenhum)
      return true;
  return false;
}

std::string DescricaoCRT(nfe::TdfeCRT crt) {
  switch (crt) {
    case nfe::TdfeCRT::crtSimplesNacional: return "Simples Nacional";
    case nfe::TdfeCRT::crtSimplesExcessoReceita: return "Simples Nacional - excesso de sublimite";
    case nfe::TdfeCRT::crtRegimeNormal: return "Regime Normal";
    case nfe::TdfeCRT::crtMEI: return "Simples Nacional - MEI";
  }
  // Reached for a value outside the four cases; the caller then prints the regime's code with no
  // description.
  return {};
}

// An item's IBS, CBS and IS as the print-out line under its description gives them: cClassTrib,
// the base, each share's rate (the effective one where the rate is reduced) and value, and the
// selective tax's base, rate and value; empty for an item without them.
std::string TributosReformaDoItem(const nfe::TImposto& imp) {
  auto taxa = [](double nominal, const TgRed& red) {
    // Both fields are tested because a full reduction leaves an effective rate of 0, which must
    // print as 0 and not as the nominal rate. With a nominal rate of 0.1, a reduction of 60 and an
    // effective rate of 0.04, the result shows 0.04.
    const bool reduzida = red.pRedAliq > 0 || red.pAliqEfet > 0;
    return FormatarNumeroBR(reduzida ? red.pAliqEfet : nominal, ",0.00##") + "%";
  };
  std::string s;
  const auto& t = imp.IBSCBS;
  if (t.CST != TCSTIBSCBS::cstNenhum) {
    const auto& g = t.gIBSCBS;
    s = "cClassTrib " + t.cClassTrib + " | BC IBS/CBS " + FormatarDinheiro(g.vBC) + " | IBS UF " +
        taxa(g.gIBSUF.pIBSUF, g.gIBSUF.gRed) + " " + FormatarDinheiro(g.gIBSUF.vIBSUF) + " | IBS Mun " +
        taxa(g.gIBSMun.pIBSMun, g.gIBSMun.gRed) + " " + FormatarDinheiro(g.gIBSMun.vIBSMun) + " | CBS " +
        taxa(g.gCBS.pCBS, g.gCBS.gRed) + " " + FormatarDinheiro(g.gCBS.vCBS);
  }
  const auto& is = imp.ISel;
  if (is.CSTIS != nfe::TCSTIS::cstisNenhum) {
    // The separator is needed when the IBS/CBS part came first; an item with the selective tax
    // alone starts directly with its base.
    if (!s.empty()) s += " | ";
    s += "BC IS " + FormatarDinheiro(is.vBCIS) + " | IS " + FormatarNumeroBR(is.pIS, ",0.00##") + "% " +
         FormatarDinheiro(is.vIS);
  }
  return s;
}

}  // namespace

// The owner is kept as a plain pointer and must outlive this object; TImpressaoFR ensures that by
// owning the module. It passes itself while still under construction, so nothing here may ask for
// its final class: the dynamic_casts wait until loading.
TRAVuZEvFRClass::TRAVuZEvFRClass(TZUReDFeDANFeReport* AOwner) : FOwner(AOwner) {
  if (!AOwner) throw nfe::ERAVuZEvException("AOwner deve ser do tipo TZUReDFeDANFeReport");
  FRelatorio = std::make_unique<TRelatorio>();
  FRelatorio->OnAntesImprimir = [this](const TObjetoModelo& o, std::string& texto, bool& visivel) {
    AntesDeImprimir(o, texto, visivel);
  };
  CriarConjuntos();
}

TRAVuZEvFRClass::~TRAVuZEvFRClass() = default;

// Used both to create a set and to define it again before loading. The name must be a key of
// DefinicoesDANFE, or at() throws std::out_of_range.
void TRAVuZEvFRClass::DefinirCampos(const std::string& nome) { Dados().Definir(nome, DefinicoesDANFE().at(nome)); }

void TRAVuZEvFRClass::CriarConjuntos() {
  for (const char* nome : kConjuntosDANFE) {
    // A set that is already there is left alone, which makes repeated calls harmless to its fields
    // and rows.
    if (Dados().Localizar(nome)) continue;
    // The event and invalidation sets get their fields when one is loaded.
    if (std::string(nome) == "Eventos" || std::string(nome) == "Inutilizacao") Dados().Criar(nome);
    else DefinirCampos(nome);
  }
}

// CarregarModelo calls this before it reads a template, so that the data sets named in the
// template already exist.
void TRAVuZEvFRClass::SetDataSetsToFrxReport() { CriarConjuntos(); }

// Raises an error for a missing set instead of returning null, so the callers can use the
// reference at once.
TConjuntoDados& TRAVuZEvFRClass::Conjunto(const std::string& nome) {
  TConjuntoDados* c = Dados().Localizar(nome);
  if (!c) throw ERelatorio("Conjunto de dados \"" + nome + "\" não existe");
  return *c;
}

// Gives the town name in capitals without accents. ASCII letters, digits, spaces, apostrophes and
// hyphens stay and other ASCII characters are dropped, so "São João (SC)" becomes "SAO JOAO SC".
// The text is read as UTF-8.
std::string TRAVuZEvFRClass::TratarNomeMunicipio(const std::string& nome) {
  std::string r;
  std::size_t i = 0;
  while (i < nome.size()) {
    unsigned char c = static_cast<unsigned char>(nome[i]);
    if (c < 0x80) {
      ++i;
      if (c == ' ' || c == '\'' || c == '-' || std::isalnum(c)) r += static_cast<char>(std::toupper(c));
      continue;
    }
    // The lead byte gives the length of the character: 0xC3, which begins "ã", matches the first
    // test and takes 2 bytes. A byte that fits no pattern is consumed alone, so the loop always
    // advances.
    std::size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    std::string ch = nome.substr(i, n);
    i += n;
    std::string semAcento = RemoverAcentos(ch);
    unsigned char b = semAcento.empty() ? 0 : static_cast<unsigned char>(semAcento[0]);
    // A character that does not reduce to one plain letter becomes a space, which keeps the words
    // on either side of it apart.
    if (semAcento.size() == 1 && std::isalpha(b)) r += static_cast<char>(std::toupper(b));
    else r += ' ';
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Loading.

void TRAVuZEvFRClass::CarregaDadosNFe() {
  // The loaders read the note and the owner and write sets of their own; none reads a set filled
  // by another, so their order carries no dependency. FNFe must be set before the first one that
  // needs a note.
  CarregaDadosParametros();
  CarregaDadosIdentificacao();
  CarregaDadosEmitente();
  CarregaDadosDestinatario();
  CarregaDadosProdutos();
  CarregaDadosCalculoImposto();
  CarregaDadosTotalIBSCBS();
  CarregaDadosTransportador();
  CarregaDadosVeiculo();
  CarregaDadosVolumes();
  CarregaDadosDuplicatas();
  CarregaDadosISSQN();
  CarregaDadosLocalRetirada();
  CarregaDadosLocalEntrega();
  CarregaDadosFatura();
  CarregaDadosPagamento();
  CarregaDadosInformacoesAdicionais();
}

// Also runs for an invalidation, or for an event whose note was not found. FNFe is then null: the
// fields about the note stay blank, while the logo, the system name and the number masks are still
// loaded.
void TRAVuZEvFRClass::CarregaDadosParametros() {
  DefinirCampos("Parametros");
  // The casts find out which print-out owns the module. At most one of danfe and danfce is set; fr
  // is the concrete DANFE, needed for its watermark text. With another kind of owner all three are
  // null and the shared parameters alone are written.
  auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner);
  auto* danfce = dynamic_cast<TRAVuZEvDANFCEClass*>(FOwner);
  auto* fr = dynamic_cast<TRAVuZEvDANFEFR*>(FOwner);
  TLinhaDANFE l(Conjunto("Parametros"));
  std::string consulta = std::string("Consulta de autenticidade no portal nacional da NF-e\r") + kPortalNFe +
                         " ou no site da Sefaz autorizadora";
  std::string poscanhoto, poscanhotolayout, resumo, mensagem, contId, chaveDesc, contDesc, contValor, nProt;
  TDateTime dhRecbto = 0;
  l.B("ExibeICMSDesoneradoComoDesconto", FOwner->ExibeICMSDesoneradoComoDesconto);
  if (danfe) {
    // The position in the enumeration is handed over as text, so a template compares numbers and
    // depends on the order of the values.
    poscanhoto = std::to_string(static_cast<int>(danfe->PosCanhoto));
    poscanhotolayout = std::to_string(static_cast<int>(danfe->PosCanhotoLayout));
  }
  if (danfce) l.T("DescricaoViaEstabelec", danfce->ViaConsumidor ? "Via Consumidor" : "Via Estabelecimento");
  if (FNFe && !FNFe->infNFe.ID.empty()) {
    const TNFe& n = *FNFe;
    int cStat = n.procNFe.cStat;
    if (danfe && danfe->ExibeResumoCanhoto)
      resumo = !danfe->TextoResumoCanhoto.empty()
                   ? danfe->TextoResumoCanhoto
                   : "Emissão: " + FormatarData(n.Ide.dEmi) + "  Dest/Reme: " + n.Dest.xNome +
                         "  Valor Total: " + FormatarDinheiro(n.Total.ICMSTot.vNF);
    // Puts each message on its own line, in the order of the calls below. A test note without a
    // protocol gets "SEM VALOR FISCAL" and, under it, "Sem Autorização de Uso da SEFAZ".
    auto acrescentar = [&](const std::string& m) { mensagem = Trim(mensagem.empty() ? m : mensagem + "\r\n" + m); };
    if (n.Ide.tpAmb == TZUReTipoAmbiente::taHomologacao) acrescentar("SEM VALOR FISCAL");
    // The Cancelada flag lets the caller mark a note as cancelled although the status stored in it
    // says otherwise.
    if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155 || FOwner->Cancelada) acrescentar("NFE CANCELADA");
    if (Denegacao(cStat)) acrescentar("NFe DENEGADA pelo Fisco");
    // Both sources must be empty: a protocol given by the owner counts as an authorization even
    // when the note carries none.
    if (FOwner->Protocolo.empty() && n.procNFe.nProt.empty()) acrescentar("Sem Autorização de Uso da SEFAZ");
    if (n.Ide.tpImp == TZUReTipoImpressao::tiSimplificado) acrescentar("EMISSÃO NORMAL");

    auto protocoloDaNota = [&] {
      return n.procNFe.nProt + " " + FormatarDataHora(n.procNFe.dhRecbto);
    };
    // The emission type decides what the protocol area shows: a label, its value and, for some
    // types, the protocol number and date as separate fields. What a case does not set stays
    // blank.
    switch (n.Ide.tpEmis) {
      case TZUReTipoEmissao::teContingencia:
      case TZUReTipoEmissao::teFSDA: {
        // In these two modes the area shows a second key, made by the linked component, instead of
        // a protocol. Without a component the key is empty. The invitation to consult the portal
        // is removed as well.
        std::string chave = FOwner->RAVuZEv() ? FOwner->RAVuZEv()->GerarChaveContingencia(n) : std::string();
        contId = chave;
        chaveDesc = "CHAVE DE ACESSO";
        contDesc = "DADOS DA NF-E";
        contValor = FormatarChaveAcesso(chave);
        consulta.clear();
        break;
      }
      case TZUReTipoEmissao::teDPEC:
        // The authorization takes precedence once the note has one; until then the registration
        // number comes from the owner's Protocolo.
        if (!n.procNFe.nProt.empty()) {
          contDesc = "PROTOCOLO DE AUTORIZAÇÃO DE USO";
          contValor = protocoloDaNota();
        } else {
          contDesc = "NÚMERO DE REGISTRO DPEC";
          if (!FOwner->Protocolo.empty()) contValor = FOwner->Protocolo;
        }
        break;
      case TZUReTipoEmissao::teOffLine:
        contValor = protocoloDaNota();
        nProt = n.procNFe.nProt;
        dhRecbto = n.procNFe.dhRecbto;
        break;
      default:
        chaveDesc = "CHAVE DE ACESSO";
        if (FOwner->Cancelada || Cancelamento(cStat)) contDesc = "PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO";
        else if (Denegacao(cStat)) contDesc = "PROTOCOLO DE DENEGAÇÃO DE USO";
        else contDesc = "PROTOCOLO DE AUTORIZAÇÃO DE USO";
        // The owner's Protocolo wins over the protocol stored in the note, which is used when the
        // owner gives none.
        if (FOwner->Protocolo.empty()) {
          if (n.procNFe.nProt.empty()) {
            contValor = "NFe sem Autorização de Uso da SEFAZ";
          } else {
            contValor = protocoloDaNota();
            nProt = n.procNFe.nProt;
            dhRecbto = n.procNFe.dhRecbto;
          }
        } else {
          contValor = FOwner->Protocolo;
          // The text is split at its first hyphen. "123 - 05/03/2024 10:20:30" gives nProt "123"
          // and that date and time; without a hyphen the whole text is the number and the date
          // stays unset.
          auto traco = FOwner->Protocolo.find('-');
          if (traco != std::string::npos) {
            nProt = Trim(FOwner->Protocolo.substr(0, traco));
            dhRecbto = LerDataHora(Trim(FOwner->Protocolo.substr(traco + 1)));
          } else {
            nProt = Trim(FOwner->Protocolo);
          }
        }
        break;
    }
    l.I("QtdeItens", n.Det.Count());
  }
  // The separator is added when there are messages above, so that a watermark text standing alone
  // does not begin with an empty line.
  if (!mensagem.empty()) mensagem += "\n\r";
  if (fr) mensagem += fr->MarcaDaguaMSG;
  l.T("poscanhoto", poscanhoto).T("poscanhotolayout", poscanhotolayout).T("ResumoCanhoto", resumo);
  l.T("Mensagem0", mensagem).T("Contingencia_ID", contId).T("ChaveAcesso_Descricao", chaveDesc);
  l.T("Contingencia_Descricao", contDesc).T("Contingencia_Valor", contValor).T("ConsultaAutenticidade", consulta);
  l.T("nProt", nProt);
  // A zero TDateTime is itself a day, in 1899, so the field is left unset instead of printing it.
  if (dhRecbto != 0) l.D("dhRecbto", dhRecbto);

  // This flag is written as 1 or 0, while several others below use S or N. Templates compare the
  // literal text, so the forms must not be mixed.
  l.T("LogoExpandido", FOwner->ExpandeLogoMarca() ? "1" : "0");
  l.T("Sistema", FOwner->Sistema().empty() ? kSistemaPadrao : FOwner->Sistema());
  l.T("Usuario", FOwner->Usuario().empty() ? std::string() : " - " + FOwner->Usuario());
  l.T("Site", FOwner->Site()).T("Email", FOwner->Email());
  l.T("Desconto", danfe && danfe->ImprimeDescPorPercentual ? "%" : "VALOR");
  l.T("TotalLiquido", FOwner->ImprimeTotalLiquido ? "LÍQUIDO" : "TOTAL");
  l.I("LinhasPorPagina", 0);
  l.T("ExpandirDadosAdicionaisAuto", danfe && danfe->ExpandirDadosAdicionaisAuto ? "S" : "N");
  const auto& casas = FOwner->CasasDecimais();
  l.T("sDisplayFormat", ",0.%.*d").I("iFormato", static_cast<int>(casas.Formato()));
  l.T("Mask_qCom", casas.MaskqCom()).T("Mask_vUnCom", casas.MaskvUnCom());
  l.I("Casas_qCom", casas.qCom()).I("Casas_vUnCom", casas.vUnCom());
  // ImprimeDescAcrescItem means different things by model: the DANFC-e writes 1 to print and 0 not
  // to, while the DANFE writes its enumeration, where 0 is always and 1 is never.
  if (danfce) {
    l.T("ImprimeEm1Linha", danfce->ImprimeEmUmaLinha() ? "S" : "N");
    l.T("ImprimeEmDuasLinhas", danfce->ImprimeEmDuasLinhas() ? "S" : "N");
    l.T("QrCodeLateral", danfce->ImprimeQRCodeLateral ? "S" : "N");
    l.I("ImprimeDescAcrescItem", danfce->ImprimeDescAcrescItem ? 1 : 0);
  } else if (danfe) {
    l.I("ImprimeDescAcrescItem", static_cast<int>(danfe->ImprimeDescAcrescItem));
  }
  if (!FOwner->Logo().empty()) {
    // AntesDeImprimir tests this field to decide whether the logo is shown, so it must be filled
    // whenever there is a logo.
    l.T("Imagem", FOwner->Logo());
    std::error_code ec;
    // The setting holds either a path or the image data itself. The error code form is used
    // because image data is no valid path, and the question must then answer false instead of
    // throwing.
    if (std::filesystem::is_regular_file(FOwner->Logo(), ec)) {
      // Binary mode keeps the bytes of the image as they are; text mode would alter line ends on
      // Windows.
      std::ifstream f(FOwner->Logo(), std::ios::binary);
      std::ostringstream ss;
      ss << f.rdbuf();
      l.X("LogoCarregado", ss.str());
    } else {
      l.X("LogoCarregado", FOwner->Logo());
    }
  }
}

void TRAVuZEvFRClass::CarregaDadosIdentificacao() {
  DefinirCampos("Identificacao");
  const TNFe& n = *FNFe;
  auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner);
  TLinhaDANFE l(Conjunto("Identificacao"));
  l.T("Id", ChaveDoId(n.infNFe.ID)).F("Versao", n.infNFe.Versao).T("Chave", FormatarChaveAcesso(ChaveDoId(n.infNFe.ID)));
  l.T("cUF", std::to_string(n.Ide.cUF)).T("cNF", std::to_string(n.Ide.cNF)).T("Mod_", std::to_string(n.Ide.modelo));
  l.T("Serie", std::to_string(n.Ide.serie)).T("CMunFG", std::to_string(n.Ide.cMunFG));
  l.T("CDV", std::to_string(n.Ide.cDV));
  l.T("NatOp", n.Ide.natOp).T("VerProc", n.Ide.verProc);
  l.T("IndPag", nfe::IndicadorPagamentoToStr(n.Ide.indPag)).T("TpNF", tpNFToStr(n.Ide.tpNF));
  // The simplified layout's title: the retail note of tpImp 6 is the "Tipo 2".
  l.T("TituloSimplificado", n.Ide.tpImp == TZUReTipoImpressao::tiSimplificadoTipo2 ? "DANFE SIMPLIFICADO TIPO 2"
                                                                                  : "DANFE SIMPLIFICADO");
  l.T("TpImp", TpImpToStr(n.Ide.tpImp)).T("TpEmis", TpEmisToStr(n.Ide.tpEmis)).T("TpAmb", TpAmbToStr(n.Ide.tpAmb));
  l.T("FinNFe", nfe::FinalidadeNFeToStr(n.Ide.finNFe)).T("ProcEmi", procEmiToStr(n.Ide.procEmi));
  // The formatted number is an option of the DANFE; with another owner the plain digits are
  // printed.
  l.T("NNF", danfe && danfe->FormatarNumeroDocumento ? FormatarNumeroDocumentoFiscal(std::to_string(n.Ide.nNF))
                                                     : std::to_string(n.Ide.nNF));
  l.T("DEmi", FormatarData(n.Ide.dEmi)).T("DSaiEnt", FormatarData(n.Ide.dSaiEnt));
  // The version is a floating-point number, so 2.00 is recognised by a range instead of by
  // equality. That layout has a separate field for the departure time; for the others the time is
  // taken out of the departure date.
  bool versao200 = n.infNFe.Versao > 1.99 && n.infNFe.Versao < 2.01;
  TDateTime hora = versao200 ? n.Ide.hSaiEnt : TimeOf(n.Ide.dSaiEnt);
  l.T("HoraSaida", hora == 0 ? std::string() : Hora(hora));
  if (n.Ide.modelo == 65) {
    // Replaces the plain date written above: the retail note shows the time of issue too.
    // "dd/mm/yyyy hh:nn:ss" has 19 characters, exactly the size of DEmi.
    l.T("DEmi", FormatarDataHora(n.Ide.dEmi));
    std::string msg;
    if (n.Ide.tpEmis != TZUReTipoEmissao::teNormal && n.procNFe.nProt.empty())
      msg = "EMITIDA EM CONTINGÊNCIA\r\nPendente de autorização";
    if (n.Ide.tpAmb == TZUReTipoAmbiente::taHomologacao)
      msg += "\r\n\r\nEMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";
    // The test-environment text begins with blank lines to stand apart from the contingency text.
    // When it is the only message, Trim removes them.
    l.T("MensagemFiscal", Trim(msg));
    // The address stored in the note comes first; the component is asked when the note has none,
    // and without a component the field stays empty.
    std::string url = n.infNFeSupl.urlChave;
    if (url.empty() && FOwner->RAVuZEv())
      url = FOwner->RAVuZEv()->GetURLConsultaNFCe(n.Ide.cUF, n.Ide.tpAmb, n.infNFe.Versao);
    l.T("URL", url);
  } else {
    l.T("MensagemFiscal", "").T("URL", "").T("xPed", n.compra.xPed);
  }
}

void TRAVuZEvFRClass::CarregaDadosEmitente() {
  DefinirCampos("Emitente");
  const auto& e = FNFe->Emit;
  const auto& end = e.EnderEmit;
  TLinhaDANFE l(Conjunto("Emitente"));
  // These three are kept in variables because they are printed twice, as fields of their own and
  // inside DADOS_ENDERECO.
  std::string xMun = TratarNomeMunicipio(end.xMun), cep = CepDANFE(end.CEP), fone = FormatarFone(end.fone);
  l.T("CNPJ", FormatarCNPJouCPF(e.CNPJCPF)).T("XNome", FOwner->ManterNomeImpresso(e.xNome, e.xFant)).T("XFant", e.xFant);
  l.T("XLgr", end.xLgr).T("Nro", end.nro).T("XCpl", end.xCpl).T("XBairro", end.xBairro).T("UF", end.UF);
  // The registrations in their state's layout; the substitute's is the one of the state the
  // goods go to.
  l.T("XPais", end.xPais).T("IE", MascararInscricaoEstadual(e.IE, end.UF)).T("IM", e.IM);
  l.T("IEST", MascararInscricaoEstadual(e.IEST, FNFe->Dest.EnderDest.UF));
  l.T("CMun", std::to_string(end.cMun)).T("CPais", std::to_string(end.cPais)).T("XMun", xMun).T("CEP", cep);
  l.T("Fone", fone);
  l.T("CRT", nfe::CRTToStr(e.CRT));
  // Decides the heading of the tax situation column: these two regimes print CST, while the
  // remaining ones print "CSOSN / CST".
  bool normal = e.CRT == nfe::TdfeCRT::crtSimplesExcessoReceita || e.CRT == nfe::TdfeCRT::crtRegimeNormal;
  l.T("DESCR_CST", normal ? "CST" : "CSOSN / CST");
  // Builds the address block as one text, with CR as its line break. Complement, site and e-mail
  // are added when they are not blank, so that no stray comma or empty line appears.
  std::string ender = Trim(end.xLgr) + ", " + Trim(end.nro);
  if (!Trim(end.xCpl).empty()) ender += ", " + Trim(end.xCpl);
  ender += " - " + Trim(end.xBairro) + " - " + Trim(xMun) + " - " + Trim(end.UF) + " - CEP: " + cep + "\r Fone: " + fone;
  if (!Trim(FOwner->Site()).empty()) ender += "\r" + Trim(FOwner->Site());
  if (!Trim(FOwner->Email()).empty()) ender += "\r" + Trim(FOwner->Email());
  // The reform's print-out names the issuer's tax regime.
  if (NotaComReforma(*FNFe)) ender += "\rCRT: " + nfe::CRTToStr(e.CRT) + " - " + DescricaoCRT(e.CRT);
  l.T("DADOS_ENDERECO", ender);
}

void TRAVuZEvFRClass::CarregaDadosDestinatario() {
  DefinirCampos("Destinatario");
  const auto& d = FNFe->Dest;
  const auto& end = d.EnderDest;
  TLinhaDANFE l(Conjunto("Destinatario"));
  // A foreign identification takes precedence and is printed as given; the CNPJ or CPF mask is
  // applied to the national document.
  std::string doc = !d.idEstrangeiro.empty() ? d.idEstrangeiro : FormatarCNPJouCPF(d.CNPJCPF);
  std::string xMun = TratarNomeMunicipio(end.xMun);
  l.T("CNPJCPF", doc).T("IE", MascararInscricaoEstadual(d.IE, end.UF)).T("XNome", d.xNome).T("XLgr", end.xLgr).T("Nro", end.nro).T("XCpl", end.xCpl);
  l.T("XBairro", end.xBairro).T("UF", end.UF).T("XPais", end.xPais).T("CMun", std::to_string(end.cMun));
  l.T("CPais", std::to_string(end.cPais)).T("XMun", xMun).T("CEP", CepDANFE(end.CEP)).T("Fone", FormatarFone(end.fone));
  std::string consumidor;
  // The one-text description of the buyer belongs to the retail note; for other models the field
  // is written empty.
  if (FNFe->Ide.modelo == 65) {
    // The order matters: a foreign buyer has no CNPJ or CPF and would otherwise be printed as not
    // identified. For the rest, 11 characters mean a CPF and any other length a CNPJ.
    if (!d.idEstrangeiro.empty()) consumidor = "ESTRANGEIRO: " + Trim(doc) + " " + Trim(d.xNome);
    else if (d.CNPJCPF.empty()) consumidor = "CONSUMIDOR NÃO IDENTIFICADO";
    else
      consumidor = std::string(d.CNPJCPF.size() == 11 ? "CONSUMIDOR CPF: " : "CONSUMIDOR CNPJ: ") + Trim(doc) + " " +
                   Trim(d.xNome);
    // Each address line depends on its own main field, so a buyer identified by document alone
    // gets a single line.
    if (!Trim(end.xLgr).empty()) consumidor += "\r" + Trim(end.xLgr) + ", " + Trim(end.nro);
    if (!Trim(end.xCpl).empty()) consumidor += "\r" + Trim(end.xCpl);
    if (!Trim(xMun).empty()) consumidor += "\r" + Trim(end.xBairro) + " - " + Trim(xMun) + "/" + Trim(end.UF);
  }
  l.T("Consumidor", consumidor);
}

void TRAVuZEvFRClass::CarregaDadosProdutos() {
  DefinirCampos("DadosProdutos");
  auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner);
  auto* danfce = dynamic_cast<TRAVuZEvDANFCEClass*>(FOwner);
  // Leaves after the fields are defined: the template still finds the data set, just without rows.
  if (danfce && !danfce->ImprimeItens) return;
  const TNFe& n = *FNFe;
  auto& c = Conjunto("DadosProdutos");
  std::string brk = FOwner->CaractereQuebraDeLinha();
  for (int i = 0; i < n.Det.Count(); ++i) {
    const auto& it = *n.Det.Items(i);
    const auto& p = it.Prod;
    const auto& icms = it.Imposto.ICMS;
    TLinhaDANFE l(c);
    l.T("ChaveNFe", n.infNFe.ID).T("CProd", FOwner->ManterCodigo(p.cEAN, p.cProd)).T("cEAN", p.cEAN);
    // The description uses CR alone as its line break. The note's own break character is replaced
    // first and LF afterwards, which also covers a break setting or text that contains LF.
    std::string xProd = StringReplace(TrocarQuebras(p.xProd, brk, "\r"), "\n", "\r");
    l.T("XProd", xProd);
    l.T("VProd", FOwner->ManterVprod(p.vProd.ToDouble(), p.vDesc.ToDouble()));
    l.T("VTotTrib", FOwner->ManterdvTotTrib(it.Imposto.vTotTrib.ToDouble()));
    std::string descricao = FOwner->ManterXProd(n, i);
    // The reform's taxes go on a line of their own below the description; an item without them
    // keeps its description unchanged.
    if (const std::string reforma = TributosReformaDoItem(it.Imposto); !reforma.empty()) descricao += "\r" + reforma;
    l.T("infAdProd", FOwner->ManterinfAdProd(n, i)).T("DescricaoProduto", descricao);
    l.T("NCM", p.NCM).T("EXTIPI", p.EXTIPI).T("CFOP", p.CFOP).T("UCom", p.uCom).T("cEANTrib", p.cEANTrib);
    l.T("UTrib", p.uTrib).T("genero", "");
    l.F("QCom", p.qCom).F("VUnCom", p.vUnCom).F("QTrib", p.qTrib).F("vUnTrib", p.vUnTrib);
    l.T("vFrete", FormatarDinheiro(p.vFrete)).T("vSeg", FormatarDinheiro(p.vSeg));
    l.T("vOutro", FormatarDinheiro(p.vOutro));
    // Starts from the commercial values, which stay in place unless the DANFE asks for the taxable
    // ones or for both.
    std::string un = p.uCom, qt = FOwner->FormatarQuantidade(p.qCom.ToDouble(), true),
                vu = FOwner->FormatarValorUnitario(p.vUnCom);
    if (danfe && danfe->ImprimeValor == TImprimirUnidQtdeValor::iuTributavel) {
      un = p.uTrib;
      qt = FOwner->FormatarQuantidade(p.qTrib.ToDouble(), true);
      vu = FOwner->FormatarValorUnitario(p.vUnTrib);
    } else if (danfe && danfe->ImprimeValor == TImprimirUnidQtdeValor::iuComercialETributavel && p.uCom != p.uTrib) {
      un = FOwner->ManterUnidades(p.uCom, p.uTrib);
      qt = FOwner->ManterQuantidades(p.qCom.ToDouble(), p.qTrib.ToDouble());
      vu = FOwner->ManterValoresUnitarios(p.vUnCom, p.vUnTrib);
    }
    l.T("Unidade", un).T("Quantidade", qt).T("ValorUnitario", vu);
    // The DANFE hands over price and quantity along with the discount, so that its ManterVDesc can
    // work on the item's gross value; another owner prints the discount as it is in the note.
    l.T("vDesc", danfe ? FormatarDinheiro(danfe->ManterVDesc(p.vDesc, p.vUnCom, p.qCom.ToDouble()))
                       : FormatarDinheiro(p.vDesc));
    l.T("ORIGEM", OrigToStr(icms.orig)).T("CST", FOwner->ManterCst(n.Emit.CRT, icms.CSOSN, icms.CST));
    l.T("vBC", FormatarDinheiro(icms.vBC)).T("pICMS", FormatarDinheiro(icms.pICMS));
    l.T("vICMS", FormatarDinheiro(icms.vICMS)).T("vBcST", FormatarDinheiro(icms.vBCST));
    l.T("pMVAST", FormatarDinheiro(icms.pMVAST)).T("pICMSST", FormatarDinheiro(icms.pICMSST));
    l.T("vICMSST", FormatarDinheiro(icms.vICMSST)).T("vIPI", FormatarDinheiro(it.Imposto.IPI.vIPI));
    l.T("vIPIDevol", FormatarDinheiro(it.vIPIDevol)).T("pIPI", FormatarDinheiro(it.Imposto.IPI.pIPI));
    l.T("vISSQN", FormatarDinheiro(it.Imposto.ISSQN.vISSQN)).T("vBcISSQN", FormatarDinheiro(it.Imposto.ISSQN.vBC));
    l.T("ValorDescontos", FormatarDinheiro(FOwner->CalcularValorDescontoItem(n, i)));
    l.T("ValorLiquido", FormatarDinheiro(FOwner->CalcularValorLiquidoItem(n, i)));
    // Adds the three charges that raise the item's price: other expenses 1.00, freight 2.00 and
    // insurance 0.50 print as 3.50.
    l.T("ValorAcrescimos", FormatarDinheiro(p.vOutro + p.vFrete + p.vSeg));
    l.T("xPed", p.xPed).T("nItemPed", p.nItemPed);
  }
}

void TRAVuZEvFRClass::CarregaDadosCalculoImposto() {
  DefinirCampos("CalculoImposto");
  const TNFe& n = *FNFe;
  const auto& t = n.Total.ICMSTot;
  auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner);
  auto* danfce = dynamic_cast<TRAVuZEvDANFCEClass*>(FOwner);
  TLinhaDANFE l(Conjunto("CalculoImposto"));
  l.F("VBC", t.vBC).F("VICMS", t.vICMS).F("VBCST", t.vBCST).F("VST", t.vST).F("VProd", t.vProd).F("VFrete", t.vFrete);
  l.F("VSeg", t.vSeg).F("VDesc", t.vDesc).F("vICMSDeson", t.vICMSDeson).F("VII", t.vII).F("VIPI", t.vIPI);
  l.F("VPIS", t.vPIS).F("VCOFINS", t.vCOFINS).F("VOutro", t.vOutro).F("VNF", t.vNF).F("VFCP", t.vFCP);
  l.F("VFCPST", t.vFCPST).F("VFCPSTRet", t.vFCPSTRet).F("VIPIDevol", t.vIPIDevol);
  // The retail note fills the approximate taxes whatever ImprimeTributos says; for the other model
  // the field stays unset unless the mode is trbNormal.
  if (FOwner->ImprimeTributos == TdfeTributos::trbNormal || n.Ide.modelo == 65) l.F("VTotTrib", t.vTotTrib);
  l.F("ValorApagar", t.vNF);
  // The percentage depends on the options of the DANFE, so with another owner the field is left
  // unset.
  if (danfe) l.F("VTribPerc", danfe->ManterVTribPerc(t.vTotTrib.ToDouble(), t.vProd.ToDouble(), t.vNF.ToDouble()));
  if (!FOwner->FonteTributos.empty()) l.T("VTribFonte", "(Fonte: " + FOwner->FonteTributos + ")");
  Currency troco = n.pag.vTroco;
  // The change stored in the note counts first. The DANFC-e may supply its own when the note has
  // zero.
  if (troco.IsZero() && danfce) troco = danfce->vTroco;
  // The amount handed over is worked back from the change: a note of 87.50 with 12.50 of change
  // gives 100.00 paid.
  l.F("vTroco", troco).F("vTotPago", troco + t.vNF);
}

void TRAVuZEvFRClass::CarregaDadosTotalIBSCBS() {
  // Both sets are defined before the first return, so that they exist without rows when the note
  // has nothing for them.
  DefinirCampos("TotalIBSCBS");
  DefinirCampos("TotalMonofasico");
  const TNFe& n = *FNFe;
  if (!NotaComReforma(n)) return;
  const auto& t = n.Total.IBSCBSTot;
  TLinhaDANFE(Conjunto("TotalIBSCBS"))
      .F("VCBS", t.gCBS.vCBS)
      .F("VIBSUF", t.gIBS.gIBSUFTot.vIBSUF)
      .F("VIBSMun", t.gIBS.gIBSMunTot.vIBSMun)
      .F("VIS", n.Total.ISTot.vIS);
  // The group is compared with a default one, so a group whose fields all hold their defaults
  // counts as absent and adds no row.
  if (t.gMono == nfe::TgMono{}) return;
  TLinhaDANFE(Conjunto("TotalMonofasico"))
      .F("VIBSMono", t.gMono.vIBSMono)
      .F("VCBSMono", t.gMono.vCBSMono)
      .F("VIBSMonoReten", t.gMono.vIBSMonoReten)
      .F("VCBSMonoReten", t.gMono.vCBSMonoReten);
}

void TRAVuZEvFRClass::CarregaDadosTransportador() {
  DefinirCampos("Transportador");
  const auto& t = FNFe->Transp;
  bool ok = false;
  TLinhaDANFE l(Conjunto("Transportador"));
  // The wording of the freight mode depends on the layout version, so the version number is first
  // converted to its enumeration.
  l.T("ModFrete", nfe::ModalidadeFreteToDescricao(t.modFrete, nfe::DblToVersaoDF(ok, FNFe->infNFe.Versao)));
  l.T("CNPJCPF", FormatarCNPJouCPF(t.Transporta.CNPJCPF)).T("XNome", t.Transporta.xNome);
  l.T("IE", MascararInscricaoEstadual(t.Transporta.IE, t.Transporta.UF));
  l.T("XEnder", t.Transporta.xEnder).T("UF", t.Transporta.UF).T("XMun", TratarNomeMunicipio(t.Transporta.xMun));
}

void TRAVuZEvFRClass::CarregaDadosVeiculo() {
  DefinirCampos("Veiculo");
  const auto& v = FNFe->Transp.veicTransp;
  // The row is written even when the note names no vehicle; its fields are then blank. The
  // temporary TLinhaDANFE lives until the end of the statement, which covers the whole chain.
  TLinhaDANFE(Conjunto("Veiculo")).T("PLACA", v.placa).T("UF", v.UF).T("RNTC", v.RNTC);
}

void TRAVuZEvFRClass::CarregaDadosVolumes() {
  DefinirCampos("Volumes");
  auto& c = Conjunto("Volumes");
  // One row for each group of volumes; a note without volumes leaves the set empty.
  for (int i = 0; i < FNFe->Transp.Vol.Count(); ++i) {
    const auto& v = *FNFe->Transp.Vol.Items(i);
    TLinhaDANFE(c).F("QVol", v.qVol).T("Esp", v.esp).T("Marca", v.marca).T("NVol", v.nVol).F("PesoL", v.pesoL).F("PesoB", v.pesoB);
  }
}

void TRAVuZEvFRClass::CarregaDadosDuplicatas() {
  DefinirCampos("Duplicatas");
  auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner);
  // Instalments are a block of the DANFE: another owner, or the option turned off, leaves the set
  // defined but empty.
  if (!danfe || !danfe->ExibeCampoDuplicata) return;
  auto& c = Conjunto("Duplicatas");
  for (int i = 0; i < FNFe->Cobr.Dup.Count(); ++i) {
    const auto& d = *FNFe->Cobr.Dup.Items(i);
    TLinhaDANFE(c).T("ChaveNFe", FNFe->infNFe.ID).T("NDup", d.nDup).T("DVenc", FormatarData(d.dVenc)).F("VDup", d.vDup);
  }
}

void TRAVuZEvFRClass::CarregaDadosISSQN() {
  DefinirCampos("ISSQN");
  const auto& t = FNFe->Total.ISSQNtot;
  TLinhaDANFE(Conjunto("ISSQN")).F("vSERV", t.vServ).F("vBC", t.vBC).F("vISS", t.vISS).F("vDescIncond", t.vDescIncond).F("vISSRet", t.vISSRet);
}

namespace {

// A template, so that the pick-up and the delivery place can share this code whatever their types,
// as long as they have the same field names.
template <class TLocal>
void CarregarLocal(TConjuntoDados& c, const TLocal& r) {
  // The street stands for the whole address. Without it no row is added, and this must be decided
  // before TLinhaDANFE appends one.
  if (r.xLgr.empty()) return;
  TLinhaDANFE l(c);
  l.T("CNPJ", FormatarCNPJouCPF(r.CNPJCPF)).T("XLgr", r.xLgr).T("Nro", r.nro).T("XCpl", r.xCpl).T("XBairro", r.xBairro);
  l.T("UF", r.UF).T("XNome", r.xNome).T("XPais", r.xPais).T("IE", r.IE).T("CMun", std::to_string(r.cMun));
  l.T("XMun", TRAVuZEvFRClass::TratarNomeMunicipio(r.xMun)).T("CEP", CepDANFE(r.CEP)).T("Fone", FormatarFone(r.fone));
}

}  // namespace

void TRAVuZEvFRClass::CarregaDadosLocalRetirada() {
  DefinirCampos("LocalRetirada");
  CarregarLocal(Conjunto("LocalRetirada"), FNFe->Retirada);
}

void TRAVuZEvFRClass::CarregaDadosLocalEntrega() {
  DefinirCampos("LocalEntrega");
  CarregarLocal(Conjunto("LocalEntrega"), FNFe->Entrega);
}

void TRAVuZEvFRClass::CarregaDadosFatura() {
  DefinirCampos("Fatura");
  auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner);
  if (!danfe || !danfe->ExibeCampoFatura) return;
  const TNFe& n = *FNFe;
  // Compares with 3.99 because the version is a floating-point number; this takes in 4.00 and
  // later.
  bool v4 = n.infNFe.Versao >= 3.99;
  std::string pagamento;
  // From layout 4.00 on the title is fixed. Earlier layouts name the form of payment given by
  // indPag.
  if (v4) pagamento = "DADOS DA FATURA";
  else if (n.Ide.indPag == nfe::TdfeIndicadorPagamento::ipVista) pagamento = "PAGAMENTO À VISTA";
  else if (n.Ide.indPag == nfe::TdfeIndicadorPagamento::ipPrazo) pagamento = "PAGAMENTO A PRAZO";
  else if (n.Ide.indPag == nfe::TdfeIndicadorPagamento::ipOutras) pagamento = "OUTROS";
  const auto& f = n.Cobr.Fat;
  // Without an invoice number there is nothing to show from 4.00 on or for ipOutras. An older note
  // paid at once or by instalments still gets a row, for its title alone.
  if (f.nFat.empty() && (v4 || n.Ide.indPag == nfe::TdfeIndicadorPagamento::ipOutras)) return;
  TLinhaDANFE l(Conjunto("Fatura"));
  l.I("iForma", static_cast<int>(n.Ide.indPag)).T("Pagamento", pagamento);
  // Without an invoice number the amounts stay unset, so they are not written as zeros.
  if (!f.nFat.empty()) l.T("nFat", f.nFat).F("vOrig", f.vOrig).F("vDesc", f.vDesc).F("vLiq", f.vLiq);
}

void TRAVuZEvFRClass::CarregaDadosPagamento() {
  DefinirCampos("Pagamento");
  auto* fr = dynamic_cast<TRAVuZEvDANFEFR*>(FOwner);
  auto* danfce = dynamic_cast<TRAVuZEvDANFCEClass*>(FOwner);
  // This condition concerns the DANFE. For the DANFC-e fr is null, so its payments are always
  // listed.
  if (fr && fr->ExibeCampoDePagamento != TdfeInformacoesDePagamento::eipQuadro) return;
  auto& c = Conjunto("Pagamento");
  for (int i = 0; i < FNFe->pag.Count(); ++i) {
    const auto& p = *FNFe->pag.Items(i);
    TLinhaDANFE l(c);
    // The DANFC-e has its own wording for a payment; other owners print the standard description,
    // with the note's xPag passed along.
    l.T("tPag", danfce ? danfce->ManterDescricaoPagamentos(p) : nfe::FormaPagamentoToDescricao(p.tPag, p.xPag));
    l.F("vPag", p.vPag).T("CNPJ", FormatarCNPJouCPF(p.CNPJ)).T("tBand", nfe::BandeiraCartaoToDescricao(p.tBand));
    l.T("cAut", p.cAut);
  }
  Currency troco = FNFe->pag.vTroco;
  if (troco.IsZero() && danfce) troco = danfce->vTroco;
  // The change is listed as one more payment row, after the real ones, and only when it is above
  // zero.
  if (troco > Currency()) TLinhaDANFE(c).T("tPag", "Troco R$").F("vPag", troco);
}

void TRAVuZEvFRClass::CarregaDadosInformacoesAdicionais() {
  DefinirCampos("InformacoesAdicionais");
  const TNFe& n = *FNFe;
  auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner);
  std::string texto;
  if (danfe) {
    // A note issued through one of the two SVC contingency services opens with a bold line giving
    // when the contingency began and why.
    if (n.Ide.tpEmis == TZUReTipoEmissao::teSVCAN || n.Ide.tpEmis == TZUReTipoEmissao::teSVCRS)
      texto = "<b>CONTINGÊNCIA " + std::string(n.Ide.tpEmis == TZUReTipoEmissao::teSVCAN ? "SVC-AN" : "SVC-RS") +
              " Entrada em contingência em: " + FormatarDataHora(n.Ide.dhCont) + " com justificativa: " + n.Ide.xJust +
              ".</b>\r\n";
    // The order of the calls is the order on paper. The pieces are joined without a separator, so
    // the line breaks between them come from the pieces themselves.
    texto += danfe->ManterDocreferenciados(n) + danfe->ManterPagamentos(n) + danfe->ManterSuframa(n) +
             danfe->ManterInfAdFisco(n) + danfe->ManterObsFisco(n) + danfe->ManterProcreferenciado(n) +
             danfe->ManterInfContr(n) + danfe->ManterInfCompl(n) + danfe->ManterContingencia(n);
  } else {
    texto = FOwner->ManterInfAdFisco(n) + FOwner->ManterObsFisco(n) + FOwner->ManterProcreferenciado(n) +
            FOwner->ManterInfContr(n) + FOwner->ManterInfCompl(n);
  }
  TLinhaDANFE l(Conjunto("InformacoesAdicionais"));
  if (!Trim(texto).empty()) {
    // The break character is replaced before the lines are joined, so that the text reaches the
    // template with CR LF throughout. LinhasOBS is a flag, 1 with text and 0 without, not a count
    // of lines.
    l.T("OBS", JuntarLinhasCRLF(TrocarQuebras(texto, FOwner->CaractereQuebraDeLinha(), "\r\n"))).I("LinhasOBS", 1);
  } else {
    l.T("OBS", "").I("LinhasOBS", 0);
  }
  std::string msg = n.procNFe.xMsg;
  // An off-line retail note without a protocol is still pending, and that has to be printed beside
  // whatever message the authority returned.
  if (dynamic_cast<TRAVuZEvDANFCEFR*>(FOwner) && n.Ide.tpEmis == TZUReTipoEmissao::teOffLine && n.procNFe.nProt.empty())
    msg += "\r\n<b>EMITIDA EM CONTINGÊNCIA</b>\r\nPendente de Autorização";
  l.T("MensagemSEFAZ", msg);
}

namespace {

// The authority's Simples Nacional taxation as the event print-out shows it: each item, then the
// totals; the values as sent.
std::string TextoTributacaoSimplesNacional(const nfe::TDetEvento& d) {
  // An absent value gives an empty text, so it is not mistaken for a zero that was sent. The
  // leading space lets the parts be joined directly, and the label "=" places an amount after its
  // rate.
  auto valor = [](const char* rotulo, const std::optional<double>& v, bool aliquota = false) {
    if (!v) return std::string();
    return std::string(" ") + rotulo + " " + (aliquota ? FormatarNumeroBR(*v, ",0.00##") + "%" : FormatarDinheiro(*v));
  };
  std::string s;
  // Each item ends with CR and so takes a line of its own; the totals follow on the last line.
  for (const auto& i : d.gTribItemSN) {
    s += "Item " + std::to_string(i->nItem) + ": receita bruta " + FormatarDinheiro(i->vRBSNitem) + " (tipo " +
         i->tpRBSN + ")" + valor("IBS", i->pIBSSN, true) + valor("=", i->vIBSSN) + valor("CBS", i->pCBSSN, true) +
         valor("=", i->vCBSSN) + valor("IBS pendente/suspenso", i->vIBSPendSusp) +
         valor("CBS pendente/suspensa", i->vCBSPendSusp) + "\r";
  }
  const auto& t = d.gTotalSN;
  s += "Total: receita bruta " + FormatarDinheiro(t.vRBSNtot) + valor("IBS", t.vIBSSNtot) +
       valor("IBS pendente/suspenso", t.vIBSSNtotPendSusp) + valor("CBS", t.vCBSSNtot) +
       valor("CBS pendente/suspensa", t.vCBSSNtotPendSusp);
  return s;
}

}  // namespace

void TRAVuZEvFRClass::CarregaDadosEventos() {
  DefinirCampos("Eventos");
  if (!FEvento) return;
  // The index counts from 1. With 0, or with a number past the last event, the set stays without a
  // row.
  int indice = FOwner->FIndexImpressaoEventosIndividual - 1;
  if (indice < 0 || indice >= FEvento->Evento.Count()) return;
  const auto& item = *FEvento->Evento.Items(indice);
  const auto& ev = item.InfEvento;
  const auto& ret = item.RetInfEvento;
  std::string chave = ev.chNFe;
  // Cuts n characters from position de, counted from 1 as in the description of the access key,
  // and returns an empty text when the key is too short. For parte(21, 2) the key needs at least
  // 22 characters.
  auto parte = [&](std::size_t de, std::size_t n) { return chave.size() >= de + n - 1 ? chave.substr(de - 1, n) : std::string(); };
  TLinhaDANFE l(Conjunto("Eventos"));
  l.T("DescricaoTipoEvento", nfe::TInfEvento::DescricaoTipoEvento(ev.tpEvento));
  l.T("Modelo", parte(21, 2)).T("Serie", parte(23, 3)).T("Numero", parte(26, 9));
  // The key carries the year before the month: "2403" in positions 3 to 6 is printed as "03/24".
  l.T("MesAno", parte(5, 2) + "/" + parte(3, 2)).T("Barras", chave).T("ChaveAcesso", FormatarChaveAcesso(chave));
  l.I("cOrgao", ev.cOrgao());
  l.T("tpAmb", ev.tpAmb == TZUReTipoAmbiente::taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL");
  l.D("dhEvento", ev.dhEvento).T("TipoEvento", ev.TipoEvento()).T("DescEvento", ev.DescEvento());
  l.I("nSeqEvento", ev.nSeqEvento).T("versaoEvento", ev.versaoEvento);
  l.I("cStat", ret.cStat).T("xMotivo", ret.xMotivo).T("nProt", ret.nProt);
  if (ret.dhRegEvento != 0) l.D("dhRegEvento", ret.dhRegEvento);
  const auto& det = ev.detEvento;
  // These two events carry conditions of use, which are printed along with the correction text;
  // the other events use xJust alone.
  if (ev.tpEvento == TZUReTipoEvento::teCCe || ev.tpEvento == TZUReTipoEvento::teAtorInteressadoNFe) {
    std::string brk = FOwner->CaractereQuebraDeLinha();
    std::string cond = StringReplace(det.xCondUso(), "com: I", "com:\r I");
    // In the conditions the break character is kept and a CR added after it, while in the
    // correction text the character is replaced by the CR.
    if (!brk.empty()) cond = StringReplace(cond, brk, brk + "\r");
    l.X("xCondUso", cond).X("xCorrecao", TrocarQuebras(det.xCorrecao, brk, "\r"));
    if (ev.tpEvento == TZUReTipoEvento::teAtorInteressadoNFe && det.autXML.Count() > 0) {
      std::string doc = det.autXML.Items(0)->CNPJCPF;
      // The length tells the documents apart: a CPF has 11 digits and a CNPJ 14. The first
      // authorised party is the one printed.
      std::string just = (!doc.empty() && doc.size() < 14 ? "CPF: " : "CNPJ: ") + doc;
      if (det.tpAutorizacao != nfe::TAutorizacao::taNaoInformar)
        just += " - Tipo Autorização: " + nfe::AutorizacaoToStr(det.tpAutorizacao);
      l.X("xJust", just);
    }
  } else if (ev.tpEvento == TZUReTipoEvento::teInsucessoEntregaNFe) {
    l.X("xJust", det.xJustMotivo);
  } else if (ev.tpEvento == TZUReTipoEvento::teVinculacaoPagamento) {
    const auto& g = det.gPgto;
    // The set has no fields for payment data, so the details are put together as lines of the
    // justification text.
    l.X("xJust", "Protocolo da nota: " + det.nProt + "\rTransação: " + g.idTransacao + "\rMeio de pagamento: " +
                     g.tpMeioPgto + "\rRecebedor: " + FormatarCNPJouCPF(g.CNPJReceb) +
                     "\rInstituição de pagamento (CNPJ base): " + g.CNPJBasePSP);
  } else if (ev.tpEvento == TZUReTipoEvento::teTributacaoSimplesNacional) {
    l.X("xJust", TextoTributacaoSimplesNacional(det));
  } else {
    l.X("xJust", det.xJust);
  }
}

void TRAVuZEvFRClass::CarregaDadosInutilizacao() {
  // Fills the shared parameters first, since the invalidation template prints the logo and the
  // system name as well. PrepareReportInutilizacao has set FNFe to null by then, so nothing about
  // a note is included.
  CarregaDadosParametros();
  DefinirCampos("Inutilizacao");
  if (!FInutilizacao) return;
  const auto& r = *FInutilizacao;
  TLinhaDANFE l(Conjunto("Inutilizacao"));
  l.T("ID", OnlyNumbers(r.Id)).T("CNPJ", FormatarCNPJouCPF(r.CNPJ)).T("nProt", r.nProt).I("Modelo", r.Modelo);
  l.I("Serie", r.Serie).I("Ano", r.ano).I("nNFIni", r.nNFIni).I("nNFFin", r.nNFFin).T("xJust", r.xJust);
  l.T("versao", r.versao).T("verAplic", r.verAplic).I("cStat", r.cStat).T("xMotivo", r.xMotivo);
  // The state arrives as a numeric code, and the field has room for its two letters.
  l.T("cUF", CodigoParaUF(r.cUF));
  l.T("TpAmb", r.tpAmb == TZUReTipoAmbiente::taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL");
  // Without an answer from the authority there is no receipt date, and the field stays unset.
  if (r.dhRecbto != 0) l.D("dhRecbto", r.dhRecbto);
}

// ---------------------------------------------------------------------------------------------
// Preparation.

void TRAVuZEvFRClass::CarregarModelo(TTipoModelo tipo) {
  SetDataSetsToFrxReport();
  const std::string& ajuste = tipo == TTipoModelo::tmNota ? FastFile
                              : tipo == TTipoModelo::tmEvento ? FastFileEvento
                                                              : FastFileInutilizacao;
  const char* que = tipo == TTipoModelo::tmNota     ? "do DANFE"
                    : tipo == TTipoModelo::tmEvento ? "do EVENTO"
                                                    : "de INUTILIZAÇÃO";
  std::string modelo = Trim(ajuste);
  // An empty setting is reported here with the kind of print-out concerned, before any attempt to
  // load a template.
  if (modelo.empty())
    throw nfe::ERAVuZEvException(std::string("Caminho do arquivo de impressão ") + que + " não assinalado.");
  // The ending decides, in capitals or not: "danfe.fr3" is a file that must exist, while anything
  // else is taken as the text of a template, such as the one ModeloDoPrograma returns.
  if (modelo.size() >= 4 && UpperCase(modelo.substr(modelo.size() - 4)) == ".FR3") {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ajuste, ec))
      throw nfe::ERAVuZEvException(std::string("Caminho do arquivo de impressão ") + que + " \"" + ajuste +
                                   "\" inválido.");
    FRelatorio->CarregarDeArquivo(ajuste);
  } else {
    FRelatorio->CarregarDeTexto(ajuste);
  }
  // A roll template is drawn for the 80 mm roll (302 pixels); on a narrower roll everything
  // across the roll, letters included, shrinks in proportion, so that the lines stay whole.
  auto* danfce = dynamic_cast<TRAVuZEvDANFCEClass*>(FOwner);
  // A width of 0 means that none was set. From 302 pixels up the template is used as drawn and is
  // never enlarged.
  if (danfce && danfce->LarguraBobina > 0 && danfce->LarguraBobina < kLarguraBobinaPadrao) {
    // On a roll of 151 pixels the factor is 0.5, so an object at X 100 with width 60 moves to 50
    // and gets width 30. The template has just been read again, so the factor is not applied
    // twice.
    double f = static_cast<double>(danfce->LarguraBobina) / kLarguraBobinaPadrao;
    auto& modelo = FRelatorio->Modelo();
    for (auto& p : modelo.Paginas) {
      // A height of 0 marks the page of a continuous roll; sheets with a fixed height keep their
      // size. Vertical positions and heights are left alone.
      if (p.Altura != 0) continue;
      p.Largura *= f;
      p.MargemEsquerda *= f;
      p.MargemDireita *= f;
      for (auto& b : p.Bandas)
        for (auto& o : b.Objetos) {
          o.X *= f;
          o.Largura *= f;
          o.Fonte.Tamanho *= f;
        }
    }
  }
}

// The owner's margins replace those drawn in the template and those CarregarModelo scaled for a
// narrow roll, so this has to run after the template is loaded.
void TRAVuZEvFRClass::AplicarMargens() {
  auto& modelo = FRelatorio->Modelo();
  for (auto& p : modelo.Paginas) {
    p.MargemSuperior = FOwner->MargemSuperior();
    p.MargemInferior = FOwner->MargemInferior();
    p.MargemEsquerda = FOwner->MargemEsquerda();
    p.MargemDireita = FOwner->MargemDireita();
  }
}

void TRAVuZEvFRClass::AjustarBandasDaNota() {
  if (!FNFe) return;
  // The templates draw the receipt stub as the first page's title; asked at the foot, it goes
  // to the edge of the first sheet, where it is torn off.
  if (auto* danfe = dynamic_cast<TRAVuZEvDANFEClass*>(FOwner))
    if (danfe->PosCanhoto == TPosRecibo::prRodape) FRelatorio->MoverTituloParaPe("Canhoto");
  // A band left visible without a logo would print as empty space, so the bands meant for it
  // follow the presence of the logo.
  bool temLogo = !FOwner->Logo().empty();
  if (FNFe->Ide.modelo == 55 && (FNFe->Ide.tpImp == TZUReTipoImpressao::tiSimplificado ||
                                 FNFe->Ide.tpImp == TZUReTipoImpressao::tiSimplificadoTipo2))
    if (auto* b = FRelatorio->Banda("PageHeader1")) b->Visivel = temLogo;
  if (FNFe->Ide.modelo == 65) {
    if (auto* b = FRelatorio->Banda("ReportTitle1")) b->Visivel = temLogo;
    // The contingency bands are set both ways for each note, because the same loaded template may
    // serve several notes in one run.
    bool contingencia = FNFe->Ide.tpEmis != TZUReTipoEmissao::teNormal;
    for (const char* nome : {"ChildContingenciaCabecalho", "ChildContingenciaIdentificacao"})
      if (auto* b = FRelatorio->Banda(nome)) b->Visivel = contingencia;
  }
}

// Called by the report for an object about to be printed; it may change the text and the
// visibility. It has to stay cheap and must not alter the data sets, which are being read at that
// moment.
void TRAVuZEvFRClass::AntesDeImprimir(const TObjetoModelo& o, std::string& texto, bool& visivel) const {
  // An empty bar code or QR code is no symbol: the place stays blank.
  if ((o.Tipo == TTipoObjeto::toCodigo128 || o.Tipo == TTipoObjeto::toQRCode) && Trim(texto).empty()) visivel = false;
  if (!FNFe) return;
  // Whether a parameter has a value, asked only of the objects that depend on it: this runs for
  // every object of every item row, and the logo's value is the whole image.
  auto preenchido = [this](const char* nome) {
    // Conjunto is not const, hence the cast; the set is only read. A missing field, a set without
    // rows or a value that is not text all count as not filled.
    const auto& p = const_cast<TRAVuZEvFRClass*>(this)->Conjunto("Parametros");
    int i = p.IndiceCampo(nome);
    if (i < 0 || p.Linhas() == 0) return false;
    auto* s = std::get_if<std::string>(&p.Valor(0, i));
    return s && !s->empty();
  };
  // The visibility is combined with what came in, so an object hidden earlier is not brought back.
  if (FNFe->Ide.modelo == 55 && FNFe->Ide.tpImp == TZUReTipoImpressao::tiSimplificado && SameText(o.Nome, "ImgLogo"))
    visivel = visivel && preenchido("Imagem");
  if (FNFe->Ide.modelo != 65) return;
  if (SameText(o.Nome, "ImgLogo")) visivel = visivel && preenchido("Imagem");
  if (o.Tipo == TTipoObjeto::toQRCode && StartsText("ImgQrCode", o.Nome)) {
    // The template's own text for the QR code is replaced by the one in the note or, failing that,
    // by the one the component builds. The visibility is assigned anew because the test at the top
    // judged the old text.
    texto = Trim(FNFe->infNFeSupl.qrCode);
    if (texto.empty() && FOwner->RAVuZEv()) texto = FOwner->RAVuZEv()->GetURLQRCode(*FNFe);
    visivel = !texto.empty();
  }
  // These names tie the code to objects in the template: renaming one there ends its handling
  // here, and it would then be printed even with nothing to show.
  if (SameText(o.Nome, "Memo25")) visivel = visivel && preenchido("Contingencia_Valor");
  if (SameText(o.Nome, "ValorTributos")) visivel = visivel && FNFe->Total.ICMSTot.vTotTrib > Currency();
}

// Renders a given note, or else the component's notes chosen by FIndexImpressaoIndividual. False
// means that no page was made, and the callers then show or write nothing.
bool TRAVuZEvFRClass::PrepareReport(const TNFe* ANFE) {
  CarregarModelo(TTipoModelo::tmNota);
  auto preparar = [&](const TNFe& n, bool acrescentar) {
    // The address is kept after the return: Exportar takes the file name from this note, so the
    // note must still exist then.
    FNFe = &n;
    CarregaDadosNFe();
    // Bands and margins are changed on the loaded template and must be ready before Preparar,
    // which renders the pages.
    AjustarBandasDaNota();
    AplicarMargens();
    FRelatorio->Preparar(acrescentar);
    return FRelatorio->TotalPaginas() > 0;
  };
  if (ANFE) return preparar(*ANFE, false);
  nfe::TRAVuZEv* c = FOwner->RAVuZEv();
  if (!c) throw nfe::ERAVuZEvException("Propriedade RAVuZEv não assinalada.");
  auto& notas = c->NotasFiscais();
  bool r = false;
  // Zero or a negative index means all notes in one report; a positive one selects a single note,
  // counted from 1.
  if (FOwner->FIndexImpressaoIndividual <= 0) {
    // The first note starts a new report and the following ones add their pages to it. Without
    // notes r stays false.
    for (int i = 0; i < notas.Count(); ++i) r = preparar(notas.Items(i)->NFe(), i > 0);
  } else {
    int i = FOwner->FIndexImpressaoIndividual - 1;
    // An index past the last note prepares nothing and returns false.
    if (i < notas.Count()) r = preparar(notas.Items(i)->NFe(), false);
  }
  return r;
}

bool TRAVuZEvFRClass::PrepareReportEvento(const TNFe* ANFE) {
  // 0 means that the caller chose no event, so the first one is taken.
  if (FOwner->FIndexImpressaoEventosIndividual == 0) FOwner->FIndexImpressaoEventosIndividual = 1;
  // Each event is a job of its own: the pages of an earlier event are never carried along.
  const bool acrescentar = false;
  CarregarModelo(TTipoModelo::tmEvento);
  nfe::TRAVuZEv* c = FOwner->RAVuZEv();
  if (!c) throw nfe::ERAVuZEvException("Propriedade RAVuZEv não assinalada.");
  // The pointer leads into the component, which has to live as long as the event is used,
  // including the naming of the PDF.
  FEvento = &c->EventoNFe();
  if (FEvento->Evento.Count() == 0) throw nfe::ERAVuZEvException("Evento não foi assinalado.");
  CarregaDadosEventos();
  FNFe = ANFE;
  if (!FNFe) {
    int i = FOwner->FIndexImpressaoEventosIndividual - 1;
    std::string id = i < FEvento->Evento.Count() ? OnlyNumbers(FEvento->Evento.Items(i)->InfEvento.id) : std::string();
    // The digits of an event's id are 6 for the type, 44 for the note's key and then the sequence
    // number. Skipping 6 and taking 44 gives the key; an id with fewer than 50 digits gives none,
    // and the search is skipped.
    std::string chave = id.size() >= 50 ? id.substr(6, 44) : std::string();
    auto& notas = c->NotasFiscais();
    for (int k = 0; !chave.empty() && k < notas.Count(); ++k)
      if (SameText(OnlyNumbers(notas.Items(k)->NFe().infNFe.ID), chave)) {
        FNFe = &notas.Items(k)->NFe();
        // Records the position of the matching note, counted from 1 as the other methods expect.
        FOwner->FIndexImpressaoIndividual = k + 1;
        break;
      }
  }
  // Each job starts from its own data: a note of an earlier job is not printed with this one.
  FRelatorio->LimparVariaveis();
  // The inner quotes belong to the value, which makes it a text constant for the template.
  FRelatorio->DefinirVariavel("PossuiNFe", FNFe ? "'S'" : "'N'");
  if (FNFe) {
    CarregaDadosNFe();
  } else {
    CarregaDadosParametros();
    // Eventos and Parametros have just been filled for this job and are spared; the other sets may
    // still hold rows of an earlier note.
    for (const char* nome : kConjuntosDANFE)
      if (std::string(nome) != "Eventos" && std::string(nome) != "Parametros") Conjunto(nome).Limpar();
  }
  AplicarMargens();
  FRelatorio->Preparar(acrescentar);
  return FRelatorio->TotalPaginas() > 0;
}

bool TRAVuZEvFRClass::PrepareReportInutilizacao() {
  CarregarModelo(TTipoModelo::tmInutilizacao);
  nfe::TRAVuZEv* c = FOwner->RAVuZEv();
  if (!c) throw nfe::ERAVuZEvException("Propriedade RAVuZEv não assinalada.");
  // One of the three is enough: the request's own id, or the id or protocol of the authority's
  // answer.
  if (c->InutNFe().ID.empty() && c->InutNFe().RetInutNFe.Id.empty() && c->InutNFe().RetInutNFe.nProt.empty())
    throw nfe::ERAVuZEvException("INUTILIZAÇÃO não foi assinalada.");
  FInutilizacao = &c->InutNFe().RetInutNFe;
  // Drops the note of an earlier job, so that neither the parameters nor AntesDeImprimir take it
  // into account.
  FNFe = nullptr;
  CarregaDadosInutilizacao();
  AplicarMargens();
  FRelatorio->Preparar(false);
  return FRelatorio->TotalPaginas() > 0;
}

TRelatorio* TRAVuZEvFRClass::GetPreparedReport() {
  // The template setting is tested first because CarregarModelo throws when it is empty, while a
  // caller of this method gets null. The report still belongs to this object, and the next
  // preparation changes it.
  return !Trim(FastFile).empty() && PrepareReport() ? FRelatorio.get() : nullptr;
}
TRelatorio* TRAVuZEvFRClass::GetPreparedReportEvento() {
  return !Trim(FastFileEvento).empty() && PrepareReportEvento() ? FRelatorio.get() : nullptr;
}
TRelatorio* TRAVuZEvFRClass::GetPreparedReportInutilizacao() {
  return !Trim(FastFileInutilizacao).empty() && PrepareReportInutilizacao() ? FRelatorio.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Output.

void TRAVuZEvFRClass::Exibir() { ExibirOuImprimir(*FRelatorio, *FOwner); }

void TRAVuZEvFRClass::ImprimirDANFE(const TNFe* ANFE) {
  // A negative index selects all notes, so a single note chosen in an earlier PDF run does not
  // limit this print-out.
  FOwner->FIndexImpressaoIndividual = -1;
  if (PrepareReport(ANFE)) Exibir();
}

void TRAVuZEvFRClass::ImprimirDANFEResumido(const TNFe* ANFE) {
  // The index is left as it stands, so a note selected through FIndexImpressaoIndividual is still
  // respected here.
  if (PrepareReport(ANFE)) Exibir();
}

void TRAVuZEvFRClass::ImprimirEVENTO(const TNFe*) {
  // The note that goes with the event is looked up through the key in the event's id, not taken
  // from the argument.
  if (PrepareReportEvento(nullptr)) Exibir();
}

void TRAVuZEvFRClass::ImprimirINUTILIZACAO(const TNFe*) {
  if (PrepareReportInutilizacao()) Exibir();
}

void TRAVuZEvFRClass::Exportar(TTipoModelo tipo, bool preparado, std::string* AStream) {
  if (!preparado) {
    // Clears the name, so that the caller does not take the file of an earlier job for the result
    // of this one.
    FArquivoExportado.clear();
    return;
  }
  // With a target string the PDF stays in memory: no folder is created, and the last exported name
  // is left as it was.
  if (AStream) {
    *AStream = FRelatorio->GerarPDF();
    return;
  }
  std::string padrao;
  if (tipo == TTipoModelo::tmNota) {
    // FNFe is the note prepared last, so a PDF that holds several notes gets its default name from
    // the last of them.
    padrao = OnlyNumbers(FNFe ? FNFe->infNFe.ID : std::string()) + "-nfe.pdf";
  } else if (tipo == TTipoModelo::tmEvento) {
    int i = FOwner->FIndexImpressaoEventosIndividual - 1;
    // The position is checked against the events because the index belongs to the owner and can be
    // changed from outside.
    std::string id = FEvento && i >= 0 && i < FEvento->Evento.Count() ? FEvento->Evento.Items(i)->InfEvento.id : "";
    padrao = OnlyNumbers(id) + "-procEventoNFe.pdf";
  } else {
    padrao = OnlyNumbers(FOwner->RAVuZEv()->InutNFe().ID) + "-procInutNFe.pdf";
  }
  // The name comes from the note, an event or the settings: only its last part names the file.
  std::string nome = UsarNomeDocumento ? Trim(FOwner->NomeDocumento()) : std::string();
  if (nome.empty()) nome = padrao;
  std::filesystem::path caminho(nome);
  // A folder written in the name wins over PathPDF: "saida/nota.pdf" goes to "saida", while
  // "nota.pdf" goes to the configured folder.
  std::filesystem::path pasta = caminho.has_parent_path() ? caminho.parent_path() : std::filesystem::path(FOwner->PathPDF());
  std::filesystem::create_directories(pasta);
  std::string arquivo = (pasta / caminho.filename()).string();
  FRelatorio->GravarPDF(arquivo);
  // Set after the file has been written, so a failed write does not leave the name of a file that
  // was never finished.
  FArquivoExportado = arquivo;
}

void TRAVuZEvFRClass::ImprimirDANFEPDF(const TNFe* ANFE, std::string* AStream) {
  // Without a note and with an index of 0 or less, the component's notes all go into this one PDF;
  // TRAVuZEvDANFEFR sets the index note by note to get separate files.
  bool ok = PrepareReport(ANFE);
  Exportar(TTipoModelo::tmNota, ok, AStream);
}

void TRAVuZEvFRClass::ImprimirEVENTOPDF(const TNFe* ANFE, std::string* AStream) {
  // The result is passed on instead of being tested here, because Exportar also has work to do
  // when nothing was prepared: it clears the last file name.
  bool ok = PrepareReportEvento(ANFE);
  Exportar(TTipoModelo::tmEvento, ok, AStream);
}

void TRAVuZEvFRClass::ImprimirINUTILIZACAOPDF(const TNFe*, std::string* AStream) {
  bool ok = PrepareReportInutilizacao();
  Exportar(TTipoModelo::tmInutilizacao, ok, AStream);
}

}  // namespace tarvo::printouts
