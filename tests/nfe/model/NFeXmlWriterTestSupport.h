#pragma once

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeXmlWriter.h"
#include "support/TestFiles.h"

// Shared by the writer tests: a note that is complete for the layout, a compact text of an
// element's tree to compare with, and the schema verdict of xmllint.
namespace tarvo::nfe::teste {

// An amount written as a double in the test.
inline Currency C(double v) { return Currency::FromDouble(v); }

// The start of the alert of a list beyond its layout limit; the limit follows.
inline constexpr const char* kLimite = "Número de ocorrências maior que o máximo permitido - Máximo ";

// How many times sub occurs in s, overlapping occurrences included.
inline std::size_t Ocorrencias(const std::string& s, const std::string& sub) {
  std::size_t n = 0;
  for (auto p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++n;
  return n;
}

inline constexpr const char* kCNPJEmitente = "11222333000181";
inline constexpr const char* kCNPJDestinatario = "34028316000103";
inline constexpr const char* kCPF = "11144477735";

// The key of another note, with its check digit.
inline std::string ChaveValida(int numero = 77) {
  return GerarChaveAcesso(35, EncodeDate(2025, 1, 5), kCNPJDestinatario, 1, numero, 1, 12345670, 55);
}

// A complete, schema-valid note of the layout and model given: one item taxed by ICMS 00, PIS
// and COFINS 01, freight "no transport", one cash payment, homologation, and a signature
// with placeholder values.
inline TNFe NotaCompleta(double versao = 4.00, int modelo = 55) {
  TNFe n;
  n.infNFe.Versao = versao;
  TIde& ide = n.Ide;
  ide.cUF = 35;
  ide.cNF = 12345678;
  ide.natOp = "VENDA";
  ide.modelo = modelo;
  ide.serie = 1;
  ide.nNF = 1001;
  ide.dEmi = EncodeDateTime(2025, 3, 10, 10, 30, 0);
  ide.dSaiEnt = modelo == 55 ? EncodeDateTime(2025, 3, 10, 11, 0, 0) : 0;
  ide.tpNF = TTipoNFe::tnSaida;
  ide.idDest = TdfeDestinoOperacao::doInterna;
  ide.cMunFG = 3550308;
  ide.tpImp = modelo == 55 ? TZUReTipoImpressao::tiRetrato : TZUReTipoImpressao::tiNFCe;
  ide.tpEmis = TZUReTipoEmissao::teNormal;
  ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ide.finNFe = TdfeFinalidadeNFe::fnNormal;
  ide.indFinal = modelo == 55 ? TdfeConsumidorFinal::cfNao : TdfeConsumidorFinal::cfConsumidorFinal;
  ide.indPres = TdfePresencaComprador::pcPresencial;
  ide.indIntermed = TindIntermed::iiOperacaoSemIntermediador;
  ide.procEmi = TZUReProcessoEmissao::peAplicativoContribuinte;
  ide.verProc = "Tarvo 1.0";
  ide.indPag = TdfeIndicadorPagamento::ipVista;

  TEmit& emit = n.Emit;
  emit.CNPJCPF = kCNPJEmitente;
  emit.xNome = "EMPRESA EMITENTE LTDA";
  emit.xFant = "EMITENTE";
  emit.EnderEmit.xLgr = "RUA DAS FLORES";
  emit.EnderEmit.nro = "100";
  emit.EnderEmit.xBairro = "CENTRO";
  emit.EnderEmit.cMun = 3550308;
  emit.EnderEmit.xMun = "SAO PAULO";
  emit.EnderEmit.UF = "SP";
  emit.EnderEmit.CEP = 1001000;
  emit.EnderEmit.fone = "1133334444";
  emit.IE = "110042490114";
  emit.CRT = TdfeCRT::crtRegimeNormal;

  if (modelo == 55) {
    TDest& dest = n.Dest;
    dest.CNPJCPF = kCNPJDestinatario;
    dest.xNome = "CLIENTE DESTINATARIO SA";
    dest.EnderDest.xLgr = "AVENIDA BRASIL";
    dest.EnderDest.nro = "2000";
    dest.EnderDest.xBairro = "JARDIM";
    dest.EnderDest.cMun = 3550308;
    dest.EnderDest.xMun = "SAO PAULO";
    dest.EnderDest.UF = "SP";
    dest.EnderDest.CEP = 1310100;
    dest.indIEDest = TindIEDest::inNaoContribuinte;
  }

  TDetCollectionItem* det = n.Det.New();
  TProd& prod = det->Prod;
  prod.nItem = 1;
  prod.cProd = "P001";
  // "SEM GTIN" exists from layout 4.00 on; before, an empty code.
  prod.cEAN = versao >= 4.00 ? "SEM GTIN" : "";
  prod.cEANTrib = prod.cEAN;
  prod.xProd = "PRODUTO DE TESTE";
  prod.NCM = "84713012";
  prod.CFOP = "5102";
  prod.uCom = "UN";
  prod.qCom = Currency(1);
  prod.vUnCom = 100;
  prod.vProd = Currency(100);
  prod.uTrib = "UN";
  prod.qTrib = Currency(1);
  prod.vUnTrib = 100;
  prod.IndTot = TdfeIndicadorTotal::itSomaTotalNFe;

  TICMS& icms = det->Imposto.ICMS;
  icms.orig = TOrigemMercadoria::oeNacional;
  icms.CST = TCSTIcms::cst00;
  icms.modBC = TdfeDeterminacaoBaseIcms::dbiValorOperacao;
  icms.vBC = Currency(100);
  icms.pICMS = Currency(18);
  icms.vICMS = Currency(18);
  det->Imposto.PIS.CST = TCSTPis::pis01;
  det->Imposto.PIS.vBC = Currency(100);
  det->Imposto.PIS.pPIS = Currency::FromDouble(1.65);
  det->Imposto.PIS.vPIS = Currency::FromDouble(1.65);
  det->Imposto.COFINS.CST = TCSTCofins::cof01;
  det->Imposto.COFINS.vBC = Currency(100);
  det->Imposto.COFINS.pCOFINS = Currency::FromDouble(7.6);
  det->Imposto.COFINS.vCOFINS = Currency::FromDouble(7.6);
  det->Imposto.IPI.CST = TdfeCstIpi::ipi53;  // not taxed

  TICMSTot& tot = n.Total.ICMSTot;
  tot.vBC = Currency(100);
  tot.vICMS = Currency(18);
  tot.vProd = Currency(100);
  tot.vPIS = Currency::FromDouble(1.65);
  tot.vCOFINS = Currency::FromDouble(7.6);
  tot.vNF = Currency(100);

  n.Transp.modFrete = TdfeModalidadeFrete::mfSemFrete;
  TpagCollectionItem* pag = n.pag.New();
  pag->indPag = TdfeIndicadorPagamento::ipVista;
  pag->tPag = TdfeFormaPagamento::fpDinheiro;
  pag->vPag = Currency(100);

  // Placeholder values: the schemas want a signature, and these make the writer put one.
  n.signature.DigestValue = "ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=";
  n.signature.SignatureValue = "c2lnbmF0dXJl";
  n.signature.X509Certificate = "Y2VydGlmaWNhZG8=";
  return n;
}

// The element as "name=text" for a leaf and "name(child child …)" for a group, attributes left
// out: short enough to write the expected order and values of a whole group in one line.
inline std::string Resumo(const TZUReXmlNode* no) {
  if (!no) return "(nada)";
  std::string filhos;
  bool temElementos = false;
  for (const TZUReXmlNode* f : no->Childrens()) {
    if (f->NodeType() != TZUReXmlNodeType::ntElement) continue;
    if (temElementos) filhos += " ";
    filhos += Resumo(f);
    temElementos = true;
  }
  if (temElementos) return no->Name() + "(" + filhos + ")";
  return no->Name() + "=" + no->Content();
}

inline std::string Resumo(const std::unique_ptr<TZUReXmlNode>& no) { return Resumo(no.get()); }

// The first descendant element of that name, depth first; nullptr when none.
inline const TZUReXmlNode* Procurar(const TZUReXmlNode* no, const std::string& nome) {
  if (!no) return nullptr;
  for (const TZUReXmlNode* f : no->Childrens()) {
    if (f->NodeType() != TZUReXmlNodeType::ntElement) continue;
    if (f->Name() == nome) return f;
    if (const TZUReXmlNode* r = Procurar(f, nome)) return r;
  }
  return nullptr;
}

// Every alert joined by line breaks, for expectations and for failure messages.
inline std::string Alertas(const TNFeXmlWriter& w) {
  std::string s;
  for (const auto& a : w.ListaDeAlertas) s += a + "\n";
  return s;
}

inline std::string Esquema(const std::string& pacote, double versao) {
  return tarvo::teste::SharedDir() + "/schemas/nfe/" + pacote + (versao >= 4.00 ? "/nfe_v4.00.xsd" : "/nfe_v3.10.xsd");
}
inline constexpr const char* kPL010 = "PL_010h_v1.03";
inline constexpr const char* kPL009 = "PL_009_V4";

// A file of the schema package in force.
inline std::string Schema(const std::string& nome) {
  return tarvo::teste::SharedPath("schemas/nfe/PL_010_V1.30/" + nome);
}

// xmllint's messages on the document against the schema; empty when it is valid.
inline std::string ErrosDeSchema(const std::string& xml, const std::string& esquema) {
  std::string modelo = (std::filesystem::temp_directory_path() / "tarvo-nfe-XXXXXX").string();
  int fd = mkstemp(modelo.data());
  if (fd < 0) return "mkstemp falhou";
  close(fd);
  {
    std::ofstream f(modelo, std::ios::binary);
    f << xml;
  }
  std::string saida;
  std::string cmd = "xmllint --noout --nonet --schema '" + esquema + "' '" + modelo + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen falhou";
  std::array<char, 512> buf;
  while (std::fgets(buf.data(), buf.size(), p)) saida += buf.data();
  int rc = pclose(p);
  std::filesystem::remove(modelo);
  return rc == 0 ? std::string() : saida;
}

}  // namespace tarvo::nfe::teste
