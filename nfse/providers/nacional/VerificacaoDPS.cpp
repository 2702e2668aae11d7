#include "nfse/providers/nacional/VerificacaoDPS.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "dfe/base/StrUtils.h"
#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"

namespace tarvo::nfse {

namespace {

// A group's children in the layout's order: name, the first release it belongs to (0 always),
// the release it leaves at (0 never) and whether it is required.
struct TCampo {
  std::string_view Nome;
  int Desde;
  int Ate;
  bool Obrigatorio;
};

// infDPS (release 1: finNFSe right after tpEmit; release 2: indDest and dest after toma).
constexpr TCampo kInfDPS[] = {
    {"tpAmb", 0, 0, true},        {"dhEmi", 0, 0, true},        {"verAplic", 0, 0, true},
    {"serie", 0, 0, true},        {"nDPS", 0, 0, true},         {"dCompet", 0, 0, true},
    {"tpEmit", 0, 0, true},       {"finNFSe", 1, 0, true},      {"cMotivoEmisTI", 0, 0, false},
    {"chNFSeRej", 0, 0, false},   {"cLocEmi", 0, 0, true},      {"subst", 0, 0, false},
    {"prest", 0, 0, true},        {"toma", 0, 0, false},        {"indDest", 2, 0, true},
    {"dest", 2, 0, false},        {"interm", 0, 0, false},      {"serv", 0, 0, true},
    {"valores", 0, 0, true},      {"IBSCBS", 0, 0, false},
};

// IBSCBS: finNFSe leaves at release 1, indDest and dest at release 2.
constexpr TCampo kIBSCBS[] = {
    {"finNFSe", 0, 1, true},      {"indFinal", 0, 0, true},     {"cIndOp", 0, 0, false},
    {"tpOper", 0, 0, false},      {"gRefNFSe", 0, 0, false},    {"tpEnteGov", 0, 0, false},
    {"indDest", 0, 2, true},      {"dest", 0, 2, false},        {"imovel", 0, 0, false},
    {"bensMoveis", 1, 0, false},  {"condominios", 2, 0, false}, {"valores", 0, 0, true},
};

// IBSCBS/valores/trib: CST and cClassTrib before gIBSCBS from release 1.
constexpr TCampo kTribIBSCBS[] = {
    {"CST", 1, 0, true},
    {"cClassTrib", 1, 0, true},
    {"gIBSCBS", 0, 0, false},
};

// cServ: xDescServ the last child from release 1.
constexpr TCampo kCServ[] = {
    {"cTribNac", 0, 0, true},     {"cTribMun", 0, 0, false},    {"cNBS", 0, 0, false},
    {"cIntContrib", 0, 0, false}, {"xDescServ", 1, 0, true},
};

// valores: vAjusteBC in the place of vDedRed from release 1.
constexpr TCampo kValores[] = {
    {"vServPrest", 0, 0, true},
    {"vDescCondIncond", 0, 0, false},
    {"vAjusteBC", 1, 0, false},
    {"trib", 0, 0, true},
};

// comExt of release 2.
constexpr TCampo kComExt[] = {
    {"mdPrestacao", 0, 0, true}, {"vincPrest", 0, 0, true},   {"tpMoeda", 0, 0, true},
    {"nFatura", 2, 0, false},    {"vFatura", 2, 0, false},    {"mecAFComexP", 0, 0, true},
    {"mecAFComexT", 0, 0, true}, {"movTempBens", 0, 0, true}, {"nDUIMP", 2, 0, false},
    {"nDUE", 2, 0, false},       {"mdic", 0, 0, true},        {"nContCambio", 2, 0, false},
};

// regTrib: regApIBSCBSSN and cAtvSN from release 4.
constexpr TCampo kRegTrib[] = {
    {"opSimpNac", 0, 0, true},       {"regApTribSN", 0, 0, false}, {"regApIBSCBSSN", 4, 0, false},
    {"cAtvSN", 4, 0, false},         {"regEspTrib", 0, 0, true},
};

bool Vale(const TCampo& c, int release) { return release >= c.Desde && (c.Ate == 0 || release < c.Ate); }

constexpr std::string_view kFalhaEsquema = "Falha no esquema XML do DF-e.";

class TVerificacao {
public:
  TVerificacao(const TLinhaCalendario& linha) : FLinha(linha), FRelease(linha.Regras.ReleaseDPS) {}

  std::vector<TFalhaDPS> Falhas;

  void Falhar(std::string codigo, std::string descricao) {
    Falhas.push_back({std::move(codigo), std::move(descricao)});
  }
  void FalharNacional(const std::string& codigo, const std::string& detalhe) {
    std::string texto = MensagemNacional(codigo);
    Falhar(codigo, texto.empty() ? detalhe : texto + " (" + detalhe + ")");
  }

  // The group's element children against its table: each known in this release, in order,
  // the required ones present. The faults are the national system's schema failure, E1235.
  template <std::size_t N>
  void Estrutura(const TZUReXmlNode* grupo, const TCampo (&tabela)[N], const std::string& caminho) {
    if (!grupo) return;
    std::size_t posicao = 0;
    std::vector<bool> visto(N, false);
    for (const TZUReXmlNode* filho : grupo->Childrens()) {
      if (filho->NodeType() != TZUReXmlNodeType::ntElement) continue;
      const std::string nome = filho->LocalName();
      const auto it = std::find_if(std::begin(tabela), std::end(tabela),
                                   [&](const TCampo& c) { return c.Nome == nome && Vale(c, FRelease); });
      if (it == std::end(tabela)) {
        Falhar("E1235", std::string(kFalhaEsquema) + " " + caminho + "/" + nome +
                            " não existe neste grupo na release " + std::to_string(FRelease) + " do leiaute");
        continue;
      }
      const std::size_t i = static_cast<std::size_t>(it - std::begin(tabela));
      if (i < posicao) {
        Falhar("E1235", std::string(kFalhaEsquema) + " " + caminho + "/" + nome + " fora de ordem (esperado depois de " +
                            std::string(tabela[posicao].Nome) + ")");
      } else {
        posicao = i;
      }
      visto[i] = true;
    }
    for (std::size_t i = 0; i < N; ++i)
      if (tabela[i].Obrigatorio && Vale(tabela[i], FRelease) && !visto[i])
        Falhar("E1235", std::string(kFalhaEsquema) + " " + caminho + "/" + std::string(tabela[i].Nome) +
                            " é obrigatório na release " + std::to_string(FRelease) + " do leiaute");
  }

  void Executar(const TZUReXmlNode& infDps);

private:
  const TLinhaCalendario& FLinha;
  int FRelease;
};

const TZUReXmlNode* Filho(const TZUReXmlNode* no, std::string_view nome) {
  return no ? no->Childrens().FindAnyNs(nome) : nullptr;
}

std::string Texto(const TZUReXmlNode* no, std::string_view nome) {
  const TZUReXmlNode* f = Filho(no, nome);
  return f ? f->ContentAparado() : std::string();
}

void TVerificacao::Executar(const TZUReXmlNode& infDps) {
  const TZUReXmlNode* prest = Filho(&infDps, "prest");
  const TZUReXmlNode* regTrib = Filho(prest, "regTrib");
  const TZUReXmlNode* serv = Filho(&infDps, "serv");
  const TZUReXmlNode* cServ = Filho(serv, "cServ");
  const TZUReXmlNode* ibscbs = Filho(&infDps, "IBSCBS");
  const TZUReXmlNode* valoresIbs = Filho(ibscbs, "valores");

  Estrutura(&infDps, kInfDPS, "infDPS");
  Estrutura(regTrib, kRegTrib, "infDPS/prest/regTrib");
  Estrutura(cServ, kCServ, "infDPS/serv/cServ");
  Estrutura(Filho(&infDps, "valores"), kValores, "infDPS/valores");
  if (FRelease >= 2) Estrutura(Filho(serv, "comExt"), kComExt, "infDPS/serv/comExt");
  Estrutura(ibscbs, kIBSCBS, "infDPS/IBSCBS");
  Estrutura(Filho(valoresIbs, "trib"), kTribIBSCBS, "infDPS/IBSCBS/valores/trib");

  // Series 90000 to 99999 are reserved (rule E0010 with the ranges of the issuers).
  if (const std::string serie = Texto(&infDps, "serie"); !serie.empty()) {
    const long numero = std::strtol(serie.c_str(), nullptr, 10);
    if (numero >= 90000) FalharNacional("E0010", "série " + serie + ": as séries 90000 a 99999 são reservadas");
  }

  // The recipient at the root from release 2: E0908 dest with indDest 0, E0910 indDest 1 without dest.
  if (FRelease >= 2) {
    const std::string indDest = Texto(&infDps, "indDest");
    const bool dest = Filho(&infDps, "dest") != nullptr;
    if (indDest == "0" && dest)
      Falhar("E0908", "Destinatário informado com indDest = 0 (o destinatário é o próprio tomador/adquirente).");
    if (indDest == "1" && !dest) Falhar("E0910", "indDest = 1 e o grupo do destinatário (dest) não foi informado.");
  }

  // The event group for item 12 and, from release 2, subitem 17.10 (E0390).
  const std::string cTribNac = Texto(cServ, "cTribNac");
  const bool evento = Filho(serv, "atvEvento") != nullptr;
  if (!evento && cTribNac.size() >= 4 &&
      (cTribNac.compare(0, 2, "12") == 0 || (FRelease >= 2 && cTribNac.compare(0, 4, "1710") == 0)))
    FalharNacional("E0390", "cTribNac " + cTribNac);

  // The IBS/CBS group where the row of the date requires it.
  const bool posterior = SubitemDeObrigacaoPosterior(cTribNac);
  const bool exige = posterior ? FLinha.Regras.ExigeGrupoIbsCbsPlataformas : FLinha.Regras.ExigeGrupoIbsCbs;
  if (!ibscbs && exige)
    Falhar("E0855", std::string("O grupo IBSCBS é obrigatório na DPS a partir de ") + FLinha.InicioTexto() +
                        (posterior ? " para o subitem " + cTribNac.substr(0, 2) + "." + cTribNac.substr(2, 2) : "") +
                        " (" + FLinha.Fonte + ").");

  // The Simples Nacional of release 4: regApIBSCBSSN required for opSimpNac 3 and 4 (rule 313)
  // and forbidden for 1 and 2 (rule 314); the annex gives them no code yet.
  if (FRelease >= 4 && regTrib) {
    const std::string op = Texto(regTrib, "opSimpNac");
    const bool regAp = Filho(regTrib, "regApIBSCBSSN") != nullptr;
    if ((op == "3" || op == "4") && !regAp)
      Falhar("RN313", "O regime de apuração do IBS/CBS no Simples Nacional (regApIBSCBSSN) é obrigatório para "
                      "opSimpNac " + op + ".");
    if ((op == "1" || op == "2") && regAp)
      Falhar("RN314", "O regime de apuração do IBS/CBS no Simples Nacional (regApIBSCBSSN) não pode ser informado "
                      "para opSimpNac " + op + ".");
  }
}

}  // namespace

bool SubitemDeObrigacaoPosterior(const std::string& cTribNac) {
  // Ato Conjunto RFB/CGIBS nº 7/2026 art. 1, III, a-c: the subitems whose IBS/CBS is due later.
  static constexpr std::string_view kSubitens[] = {"0103", "0105", "0109", "1601"};
  if (cTribNac.size() < 4) return false;
  return std::find(std::begin(kSubitens), std::end(kSubitens), std::string_view(cTribNac).substr(0, 4)) !=
         std::end(kSubitens);
}

std::vector<TFalhaDPS> VerificarDPS(const std::string& Xml, const TLinhaCalendario& Linha) {
  TVerificacao v(Linha);
  TZUReXmlDocument doc;
  try {
    doc.LoadFromXml(Xml);
  } catch (const std::exception& e) {
    v.Falhar("E1235", std::string(kFalhaEsquema) + " " + e.what());
    return v.Falhas;
  }
  const TZUReXmlNode* raiz = doc.Root();
  const TZUReXmlNode* infDps = raiz ? raiz->Childrens().FindAnyNs("infDPS") : nullptr;
  if (!raiz || raiz->LocalName() != "DPS" || !infDps) {
    v.Falhar("E1235", std::string(kFalhaEsquema) + " DPS sem infDPS");
    return v.Falhas;
  }
  v.Executar(*infDps);
  return v.Falhas;
}

}  // namespace tarvo::nfse
