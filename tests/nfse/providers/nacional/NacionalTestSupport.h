#pragma once

// What the national writer and reader tests share: a provider with the national layout's
// settings (Id attribute "Id", line break "|", the layout's namespace and its regime codes),
// a note that fills every group of the DPS, and the schema check against the published sets.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "dfe/component/CalendarioLeiautes.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/ssl/DFeXmlSignLibXml2.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/providers/nacional/ConversaoPadraoNacional.h"
#include "support/Comando.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

class TProvedorNacionalDeTeste : public TZUReNFSeXProvider {
public:
  explicit TProvedorNacionalDeTeste(TZUReNFSeX* AOwner) : TZUReNFSeXProvider(AOwner) {
    ConfigGeral().Identificador = "Id";
    ConfigGeral().QuebradeLinha = "|";
    ConfigMsgDados().XmlRps.xmlns = kNamespaceNFSeNacional;
  }
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override {
    return RegimeEspecialTributacaoNacionalToStr(t);
  }
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override {
    return StrToRegimeEspecialTributacaoNacional(ok, s);
  }
};

// A calendar in which every national DPS and event, of any date and environment, is of that
// layout version and of no release of the reform layout: the tests of one version's layout
// give it to the component, since the writer follows the calendar, not the settings.
inline const TCalendarioLeiautes& CalendarioDaVersao(TVersaoNFSe versao) {
  static std::map<TVersaoNFSe, TCalendarioLeiautes> calendarios;
  auto it = calendarios.find(versao);
  if (it == calendarios.end()) {
    const std::string v = VersaoNFSeToStr(versao);
    it = calendarios
             .emplace(versao, TCalendarioLeiautes::Ler("[NFSeNacional Producao,Homologacao 2000-01-01]\nPacote = nacional-" +
                                                       v + "\nVersoes = Documento " + v + ", Evento " + v +
                                                       "\nFonte = teste do leiaute " + v + "\n"))
             .first;
  }
  return it->second;
}

struct TProvedorNacional {
  std::unique_ptr<TZUReNFSeX> Componente = TZUReDFe::Criar<TZUReNFSeX>();
  std::unique_ptr<TProvedorNacionalDeTeste> Provedor = std::make_unique<TProvedorNacionalDeTeste>(Componente.get());
  TProvedorNacionalDeTeste* get() const { return Provedor.get(); }
};

// The smallest DPS the schemas take: provider, service and the municipal tax.
inline TNFSe NotaMinima() {
  TNFSe n;
  n.IdentificacaoRps.Numero = "1";
  n.IdentificacaoRps.Serie = "1";
  n.DataEmissao = EncodeDateTime(2026, 1, 5, 8, 0, 0);
  n.Competencia = EncodeDate(2026, 1, 5);
  n.verAplic = "Tarvo";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.Endereco.CodigoMunicipio = "3550308";
  n.Prestador.Endereco.UF = "SP";
  n.Servico.CodigoMunicipio = "3550308";
  n.Servico.ItemListaServico = "010101";
  n.Servico.Discriminacao = "Consultoria";
  n.Servico.Valores.ValorServicos = 100;
  return n;
}

// The smallest DPS with the tax reform's group (IBSCBS): the national API takes it in 2026 and
// requires it from 2027 on, so that a DPS of a test that is dated the day it runs is sent on
// either side of that date.
inline TNFSe NotaReforma() {
  TNFSe n = NotaMinima();
  TIBSCBSDPS& g = n.IBSCBS;
  g.finNFSe = TfinNFSe::fnfsRegular;
  g.indFinal = TindFinal::ifNao;
  g.cIndOp = "030101";
  g.indDest = TindDest::idTomadorAdquirenteDestinatarioIguais;
  g.valores.trib.gIBSCBS.CST = TCSTIBSCBS::cst000;
  g.valores.trib.gIBSCBS.cClassTrib = "000001";
  return n;
}

// A DPS with every group the 1.01 schema knows: substitution, a foreign taker, an
// intermediary, foreign trade, a work, an event, complementary data, discounts, deduction
// documents, federal taxes and approximate totals.
inline TNFSe NotaCompleta() {
  TNFSe n;
  n.IdentificacaoRps.Numero = "123";
  n.IdentificacaoRps.Serie = "1";
  n.DataEmissao = EncodeDateTime(2026, 3, 10, 14, 5, 9);
  n.Competencia = EncodeDate(2026, 3, 10);
  n.verAplic = "Tarvo 1.0";
  n.tpEmit = TtpEmit::tePrestador;
  n.subst.chSubstda = "35503082211222333000181000000000000126030000012345";
  n.subst.cMotivo = TcMotivo::cmOutros;
  n.subst.xMotivo = "Valor informado errado";
  TDadosPrestador& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  p.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  p.RazaoSocial = "Prestadora de Servicos Ltda";
  p.Endereco.Endereco = "Avenida Paulista";
  p.Endereco.Numero = "1000";
  p.Endereco.Bairro = "Bela Vista";
  p.Endereco.CodigoMunicipio = "3550308";
  p.Endereco.UF = "SP";
  p.Endereco.CEP = "01310100";
  p.Contato.Telefone = "1133334444";
  p.Contato.Email = "contato@prestadora.com.br";
  n.OptanteSN = TOptanteSN::osnOptanteMEEPP;
  n.RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisSN;
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retCooperativa;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.Nif = "US123456789";
  t.RazaoSocial = "Foreign Buyer Inc";
  t.Endereco.CodigoPais = 2496;  // United States
  t.Endereco.CEP = "10001";
  t.Endereco.xMunicipio = "New York";
  t.Endereco.UF = "NY";
  t.Endereco.Endereco = "Fifth Avenue";
  t.Endereco.Numero = "350";
  t.Endereco.Bairro = "Midtown";
  t.Contato.Email = "buyer@example.com";
  TDadosIntermediario& i = n.Intermediario;
  i.Identificacao.CpfCnpj = "12345678909";
  i.RazaoSocial = "Fulano Intermediario";
  i.Endereco.CodigoMunicipio = "4106902";
  i.Endereco.CEP = "80010000";
  i.Endereco.Endereco = "Rua XV de Novembro";
  i.Endereco.Numero = "10";
  i.Endereco.Complemento = "Sala 2";
  i.Endereco.Bairro = "Centro";
  TDadosServico& s = n.Servico;
  s.CodigoMunicipio = "3550308";
  s.ItemListaServico = "010101";
  s.CodigoTributacaoMunicipio = "001";
  s.Discriminacao = "Desenvolvimento de sistemas;Suporte mensal";
  s.CodigoNBS = "115021000";
  s.CodigoInterContr = "SRV01";
  s.comExt.mdPrestacao = TmdPrestacao::mpTransfronteirico;
  s.comExt.vincPrest = TvincPrest::vpSemVinculo;
  s.comExt.tpMoeda = 220;
  s.comExt.vServMoeda = 250.5;
  s.comExt.mecAFComexP = TmecAFComexP::mapsNenhum;
  s.comExt.mecAFComexT = TmecAFComexT::matsNenhum;
  s.comExt.movTempBens = TMovTempBens::mtNao;
  s.comExt.mdic = 1;
  n.ConstrucaoCivil.CodigoObra = "OBRA-77";
  s.Evento.xNome = "Feira de Tecnologia";
  s.Evento.dtIni = EncodeDate(2026, 3, 1);
  s.Evento.dtFim = EncodeDate(2026, 3, 3);
  s.Evento.Endereco.CEP = "01310100";
  s.Evento.Endereco.Endereco = "Avenida Paulista";
  s.Evento.Endereco.Numero = "2000";
  s.Evento.Endereco.Bairro = "Bela Vista";
  s.infoCompl.docRef = "Contrato 45/2026";
  s.infoCompl.xInfComp = "Pagamento em 30 dias";
  TValores& v = s.Valores;
  v.ValorServicos = 1500.5;
  v.ValorRecebido = 1400;
  v.DescontoIncondicionado = 10;
  v.DescontoCondicionado = 5;
  TDocDeducaoCollectionItem& d = *v.DocDeducao.New();
  d.chNFe = "35260311222333000181550010000001231000001234";
  d.tpDedRed = TtpDedRed::drMateriais;
  d.dtEmiDoc = EncodeDate(2026, 3, 2);
  d.vDedutivelRedutivel = 300;
  d.vDeducaoReducao = 250;
  d.fornec.Identificacao.CpfCnpj = "11222333000181";
  d.fornec.RazaoSocial = "Fornecedor de Materiais";
  d.fornec.Endereco.CodigoMunicipio = "3550308";
  d.fornec.Endereco.CEP = "01001000";
  d.fornec.Endereco.Endereco = "Praca da Se";
  d.fornec.Endereco.Numero = "1";
  d.fornec.Endereco.Bairro = "Se";
  TDocDeducaoCollectionItem& d2 = *v.DocDeducao.New();
  d2.NFSeMun.cMunNFSeMun = "4106902";
  d2.NFSeMun.nNFSeMun = "000000000004567";
  d2.NFSeMun.cVerifNFSeMun = "AB12CD";
  d2.tpDedRed = TtpDedRed::drOutrasDeducoes;
  d2.xDescOutDed = "Repasse";
  d2.dtEmiDoc = EncodeDate(2026, 2, 20);
  d2.vDedutivelRedutivel = 100;
  d2.vDeducaoReducao = 100;
  v.tribMun.tribISSQN = TtribISSQN::tiOperacaoTributavel;
  v.tribMun.nBM = "35503080100001";
  v.tribMun.pRedBCBM = 10;
  v.tribMun.tpRetISSQN = TtpRetISSQN::trRetidoPeloTomador;
  v.tribMun.pAliq = 2;
  v.tribFed.CST = TCST::cst01;
  v.tribFed.vBCPisCofins = 1000;
  v.tribFed.pAliqPis = 0.65;
  v.tribFed.pAliqCofins = 3;
  v.tribFed.vPis = 6.5;
  v.tribFed.vCofins = 30;
  v.tribFed.tpRetPisCofins = TtpRetPisCofins::trpcNaoRetido;
  v.tribFed.vRetIRRF = 15;
  v.tribFed.vRetCSLL = 10;
  v.totTrib.vTotTribFed = 61.5;
  v.totTrib.vTotTribEst = 0;
  v.totTrib.vTotTribMun = 30;
  return n;
}

// A copy of the published schema set of the version in the folder, as published (the 1.01
// simple types write the series pattern "^…$"; the program's schema loader reads it without
// the two characters).
inline void CopiarSchemasNacionais(const std::string& versao, const std::string& destino) {
  namespace fs = std::filesystem;
  const fs::path origem = tarvo::teste::SharedPath("schemas/nfse/nacional-" + versao);
  fs::create_directories(destino);
  for (const auto& f : fs::directory_iterator(origem))
    fs::copy_file(f.path(), fs::path(destino) / f.path().filename(), fs::copy_options::overwrite_existing);
}

// The program's validation of the text against the published DPS schema of the version;
// empty when the text validates.
inline std::string ErrosDeSchemaDPS(const std::string& xml, const std::string& versao) {
  TDFeSSL ssl;
  AtivarSSLXmlSignLib(ssl, xsLibXml2);
  std::string erro;
  const std::string xsd = tarvo::teste::SharedPath("schemas/nfse/nacional-" + versao + "/DPS_v" + versao + ".xsd");
  return ssl.Validar(xml, xsd, erro) ? std::string() : (erro.empty() ? std::string("inválido") : erro);
}

// xmllint's verdict on the text against the published DPS schema of the version; empty when it
// validates, else xmllint's messages. The published 1.01 simple types write a pattern as
// "^…$", which XML Schema reads as two more characters: xmllint gets a copy without them.
inline std::string ErrosXmllintDPS(const std::string& xml, const std::string& versao) {
  namespace fs = std::filesystem;
  static tarvo::teste::TTempFolder pasta;
  const std::string destino = pasta.Path("nacional-" + versao);
  if (!fs::exists(destino)) {
    CopiarSchemasNacionais(versao, destino);
    for (const auto& f : fs::directory_iterator(destino)) {
      std::string texto = tarvo::teste::ReadTestFile(f.path().string());
      for (std::size_t p = texto.find("value=\"^"); p != std::string::npos; p = texto.find("value=\"^", p)) {
        const std::size_t fim = texto.find('"', p + 8);
        if (fim != std::string::npos && texto[fim - 1] == '$') texto.erase(fim - 1, 1);
        texto.erase(p + 7, 1);
      }
      tarvo::teste::WriteTestFile(f.path().string(), texto);
    }
  }
  tarvo::teste::TTempFolder doc;
  const std::string arquivo = doc.Write("dps.xml", xml);
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando(
      "xmllint --noout --nonet --schema '" + destino + "/DPS_v" + versao + ".xsd' '" + arquivo + "'", &saida);
  return rc == 0 ? std::string() : saida;
}

}  // namespace tarvo::nfse::teste
