#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Secret.h"
#include "nfe/model/NFe.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "nfe/services/RAVuZEv.h"
#include "support/Comando.h"
#include "support/StandInServer.h"

namespace tarvo::nfe::teste {

using tarvo::teste::SharedPath;

inline const char* kPfx = "fixtures/certs/cnpj-06157250000116.pfx";
inline const char* kSenhaPfx = "minhasenha";
inline const char* kCNPJCertificado = "06157250000116";

// Runs a command line of the test's own making; see tarvo::teste::ExecutarComando.
inline int Executar(const std::string& comando, std::string* saida = nullptr) {
  return tarvo::teste::ExecutarComando(comando, saida);
}

// The upper-case SHA-1 of the bytes, as openssl computes it.
inline std::string Sha1Openssl(const tarvo::teste::TTempFolder& pasta, const std::string& bytes) {
  const std::string arq = pasta.Path("hash-entrada.bin");
  tarvo::teste::WriteTestFile(arq, bytes);
  std::string out;
  if (Executar("openssl dgst -sha1 -r '" + arq + "'", &out) != 0) return "falhou: " + out;
  std::string hex = out.substr(0, out.find(' '));
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// An NF-e component whose folders and key file live in the test's own temporary folder.
inline std::unique_ptr<TRAVuZEv> NovoComponente(const tarvo::teste::TTempFolder& pasta) {
  DefinirArquivoChaveSegredos(pasta.Path("Tarvo.key"));
  auto c = TZUReDFe::Criar<TRAVuZEv>();
  c->Configuracoes().Arquivos().SetPathSalvar(pasta.Path("Docs"));
  c->Configuracoes().Arquivos().SetPathSchemas(SharedPath("schemas/nfe/PL_010_V1.30"));
  c->Configuracoes().Arquivos().SetIniServicos(pasta.Path("sem-tabela.ini"));
  return c;
}

// The test certificate loaded through the configuration.
inline void CarregarCertificado(TRAVuZEv& c) {
  c.Configuracoes().Geral().SetSSLLib(libOpenSSL);
  c.Configuracoes().Certificados().SetArquivoPFX(SharedPath(kPfx));
  c.Configuracoes().Certificados().SetSenha(kSenhaPfx);
  // The libxml2 signer and validator, also where the facade does not pick it by itself.
  if (c.SSL().SSLXmlSignClass().ClassName() != "TDFeSSLXmlSignLibXml2")
    c.SSL().SubstituirSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignLibXml2>(c.SSL()));
}

// Signature check and schema validation by the outside tools; their output goes to saida.
inline int VerificarComXmlsec(const tarvo::teste::TTempFolder& pasta, const std::string& xml, std::string* saida = nullptr) {
  const std::string arq = pasta.Path("verificar.xml");
  tarvo::teste::WriteTestFile(arq, xml);
  return Executar("xmlsec1 --verify --insecure --id-attr:Id infNFe '" + arq + "'", saida);
}
inline int ValidarComXmllint(const tarvo::teste::TTempFolder& pasta, const std::string& xml, const std::string& schema,
                             std::string* saida = nullptr) {
  const std::string arq = pasta.Path("validar.xml");
  tarvo::teste::WriteTestFile(arq, xml);
  // The schemas PL_010h brought (the payment-link event's) are only in its package.
  std::string esquema = SharedPath("schemas/nfe/PL_010_V1.30/" + schema);
  if (!std::filesystem::exists(esquema)) esquema = SharedPath("schemas/nfe/PL_010h_v1.03/" + schema);
  return Executar("xmllint --noout --nonet --schema '" + esquema + "' '" +
                      arq + "'",
                  saida);
}

// A note of the certificate's company, in homologation, with itens items, complete for the
// layout schema: an NF-e (55) to a company in SP, or an NFC-e (65) to a consumer.
inline void PreencherNota(TNFe& nfe, int modelo = 55, int itens = 1) {
  nfe.infNFe.Versao = 4.00;
  TIde& ide = nfe.Ide;
  ide.cUF = 35;
  ide.cNF = 20240;
  ide.natOp = "VENDA DE MERCADORIA";
  ide.modelo = modelo;
  ide.serie = 1;
  ide.nNF = 1234;
  ide.dEmi = IncMinute(Now(), -10);
  ide.tpNF = TTipoNFe::tnSaida;
  ide.idDest = TdfeDestinoOperacao::doInterna;
  ide.cMunFG = 3550308;
  ide.tpImp = modelo == 65 ? TZUReTipoImpressao::tiNFCe : TZUReTipoImpressao::tiRetrato;
  ide.tpEmis = TZUReTipoEmissao::teNormal;
  ide.tpAmb = TZUReTipoAmbiente::taHomologacao;
  ide.finNFe = TdfeFinalidadeNFe::fnNormal;
  ide.indFinal = modelo == 65 ? TdfeConsumidorFinal::cfConsumidorFinal : TdfeConsumidorFinal::cfNao;
  ide.indPres = TdfePresencaComprador::pcPresencial;
  ide.procEmi = TZUReProcessoEmissao::peAplicativoContribuinte;
  ide.verProc = "Tarvo 1.0";

  TEmit& emit = nfe.Emit;
  emit.CNPJCPF = kCNPJCertificado;
  emit.xNome = "EMPRESA DE TESTE LTDA";
  emit.EnderEmit.xLgr = "Rua das Notas";
  emit.EnderEmit.nro = "100";
  emit.EnderEmit.xBairro = "Centro";
  emit.EnderEmit.cMun = 3550308;
  emit.EnderEmit.xMun = "SAO PAULO";
  emit.EnderEmit.UF = "SP";
  emit.EnderEmit.CEP = 1001000;
  emit.IE = "111111111119";
  emit.CRT = TdfeCRT::crtSimplesNacional;

  if (modelo == 55) {
    TDest& dest = nfe.Dest;
    dest.CNPJCPF = "58716523000119";
    dest.xNome = "CLIENTE DE TESTE";
    dest.EnderDest.xLgr = "Av. Teste";
    dest.EnderDest.nro = "2040";
    dest.EnderDest.xBairro = "Centro";
    dest.EnderDest.cMun = 3550308;
    dest.EnderDest.xMun = "SAO PAULO";
    dest.EnderDest.UF = "SP";
    dest.EnderDest.CEP = 4207040;
    dest.indIEDest = TindIEDest::inNaoContribuinte;
  }

  Currency total;
  for (int i = 1; i <= itens; ++i) {
    TDetCollectionItem& det = *nfe.Det.New();
    TProd& prod = det.Prod;
    prod.nItem = i;
    prod.cProd = "P" + std::to_string(i);
    prod.cEAN = "SEM GTIN";
    prod.cEANTrib = "SEM GTIN";
    prod.xProd = "PRODUTO DE TESTE " + std::to_string(i);
    prod.NCM = "64011000";
    prod.CFOP = "5102";
    prod.uCom = "UN";
    prod.qCom = Currency(2);
    prod.vUnCom = 12.5;
    prod.vProd = Currency(25);
    prod.uTrib = "UN";
    prod.qTrib = Currency(2);
    prod.vUnTrib = 12.5;
    prod.IndTot = TdfeIndicadorTotal::itSomaTotalNFe;
    det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    det.Imposto.PIS.CST = TCSTPis::pis07;
    det.Imposto.COFINS.CST = TCSTCofins::cof07;
    total += Currency(25);
  }
  nfe.Total.ICMSTot.vProd = total;
  nfe.Total.ICMSTot.vNF = total;
  nfe.Transp.modFrete = TdfeModalidadeFrete::mfSemFrete;
  TpagCollectionItem& pag = *nfe.pag.New();
  pag.tPag = TdfeFormaPagamento::fpDinheiro;
  pag.vPag = total;
}

}  // namespace tarvo::nfe::teste
