#pragma once

// Enumerations of the NFS-e family (municipal layouts, the national layout and the tax reform,
// the provider list and the component's own states) and the conversions between a member and
// the code text of its layout field.
//
// Two forms of conversion:
// - lookup form, "…ToStr" and "StrTo…(ok, text)": never raises. The text is compared with the
//   codes as whole strings without regard to letter case (accented letters included) and
//   without trimming; the last equal code wins; no equal code gives ok false and the member with
//   ordinal 0. A member without a code gives the empty text.
// - indexed form, "StrTo…(text)" without a flag: the text must equal a member's code exactly
//   (case and blanks count), else EZUReException "Valor string inválido para <type>: <text>".

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/enums/ZUReDFeConversao.h"
#include "nfse/model/EnumeradosNFSe.h"

namespace tarvo::nfse {

// ---------------------------------------------------------------------------------------------
// Generic lookups. Members travel as their ordinals. Both walk the pairs that the two lists
// have in common (the lists are meant to be equally long).

// Every pair is visited; where the text equals the pair's code (case ignored, accented
// letters too; accents and blanks significant) the result becomes its value, so the last equal
// pair wins. ok tells whether one was equal; none gives the first value (0 for no values).
int StrToEnumeradoNFSe(bool& ok, std::string_view texto, std::span<const std::string_view> textos,
                       std::span<const int> valores);
// The code of the last pair whose value equals valor; the empty text when none does.
std::string EnumeradoToStrNFSe(int valor, std::span<const std::string_view> textos,
                               std::span<const int> valores);

template <class E>
E StrToEnumeradoNFSe(bool& ok, std::string_view texto, std::initializer_list<std::string_view> textos,
                     std::initializer_list<E> valores) {
  std::vector<int> v;
  v.reserve(valores.size());
  for (E e : valores) v.push_back(static_cast<int>(e));
  return static_cast<E>(StrToEnumeradoNFSe(ok, texto, std::span(textos.begin(), textos.size()), v));
}

template <class E>
std::string EnumeradoToStrNFSe(E valor, std::initializer_list<std::string_view> textos,
                               std::initializer_list<E> valores) {
  std::vector<int> v;
  v.reserve(valores.size());
  for (E e : valores) v.push_back(static_cast<int>(e));
  return EnumeradoToStrNFSe(static_cast<int>(valor), std::span(textos.begin(), textos.size()), v);
}

// Whether two texts are equal without regard to letter case, accented letters included.
bool MesmoTextoNFSe(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------------------------
// Municipal layouts: enumerations with a code text

TARVO_ENUMERADO_NFSE(TStatusNFSe, snNormal, snCancelado, snSubstituido)
TARVO_ENUMERADO_NFSE(TTipoEmissao, teNormalNFSe, teContigenciaNFSe)
TARVO_ENUMERADO_NFSE(TEmpreitadaGlobal, EgConstrucaoCivil, EgOutros)
TARVO_ENUMERADO_NFSE(TVersaoNFSe, ve100, ve101, ve102, ve103, ve200, ve201, ve202, ve203, ve204)
TARVO_ENUMERADO_NFSE(TnfseFrete, tfPrestador, tfTomador)
TARVO_ENUMERADO_NFSE(TnfseCanhoto, tcNenhum, tcCabecalho, tcRodape)
TARVO_ENUMERADO_NFSE(TRegRec, regNenhum, regMovimento, regCancelado, regIsento, regImune,
                     regNaoIncidencia, regEstimativa, regSocLiberal, regSimplesNacional, regMEI)
TARVO_ENUMERADO_NFSE(TFrmRec, frmNenhum, frmNormal, frmRetidoNaFonte, frmSimplesNacional,
                     frmFixoAnual, frmSemRecolhimento, frmDevidoOutroMunicipio, frmFixoMensal)
TARVO_ENUMERADO_NFSE(TOperacao, toSemDeducao, toComDeducaoMateriais, toImuneIsenta,
                     toDevolucaoSimplesRemessa, toIntermediacao)
TARVO_ENUMERADO_NFSE(TUnidade, tuHora, tuQtde, tuMetroQuadrado, tuMetro, tuUnidadeMigrada5,
                     tuMetroCubico, tuQuilo)
TARVO_ENUMERADO_NFSE(TtpConsulta, tcPorNumero, tcPorFaixa, tcPorPeriodo, tcServicoPrestado,
                     tcServicoTomado, tcPorCodigoVerificacao, tcPorChave)
TARVO_ENUMERADO_NFSE(TtpPeriodo, tpEmissao, tpCompetencia)
TARVO_ENUMERADO_NFSE(TtpRetorno, trXml, trPDF)
TARVO_ENUMERADO_NFSE(TTipoLancamento, tlDevidoNoMunicPrestador, tlDevidoNoMunicTomador,
                     tlSimplesNacional, tlIsentoImune, tlCancelado)
TARVO_ENUMERADO_NFSE(TParamMunic, pmAliquota, pmHistoricoAliquota, pmConvenio, pmRegimesEspeciais,
                     pmRetencoes, pmBeneficios)
TARVO_ENUMERADO_NFSE(TLocalPrestacao, lpMunicipio, lpForaMunicipio)
TARVO_ENUMERADO_NFSE(TLogradouroLocalPrestacaoServico, llpTomador, llpPrestador)

// The code of each member but noNenhum is its name without "no".
TARVO_ENUMERADO_NFSE(TnfseNaturezaOperacao,
    no0, no1, no2, no3, no4, no5, no6, no7, no8, no9, no10, no11, no12, no13, no14, no15, no17,
    no18, no50, no51, no52, no53, no54, no55, no56, no57, no58, no59, no60, no61, no62, no63, no64,
    no65, no66, no67, no68, no69, no70, no71, no72, no78, no79, no81, no91, no101, no102, no103,
    no104, no105, no106, no107, no108, no109, no110, no111, no112, no113, no114, no115, no116,
    no117, no118, no119, no121, no200, no201, no300, no301, no400, no501, no511, no512, no515,
    no521, no522, no539, no541, no549, no551, no601, no611, no612, no613, no615, no616, no621,
    no622, no701, no711, no712, no901, no902, no911, no912, no921, no931, no951, no952, no971,
    no981, no991, noNenhum)

// The municipal NFS-e systems. "pro" + the provider name of the city list.
TARVO_ENUMERADO_NFSE(TnfseProvedor,
    proNenhum, proPadraoNacional, proAbaco, proABase, proActcon, proAdm, proADPM, proAEG, proAgili,
    proAspec, proAssessorPublico, proAsten, proBauhaus, proBetha, proBHISS, proCenti, proCIGA,
    proCitta, proConam, proContass, proCoplan, proCTA, proCTAConsult, proDataSmart, proDBSeller,
    proDeISS, proDesenvolve, proDigifred, proDSF, proeGoverneISS, proeISS, proEL, proElmar,
    proEloTech, proEquiplano, proeReceita, proEtherium, proFacundo, proFGMaiss, profintelISS,
    proFiorilli, proFisco, proFISSLex, proFuturize, proGeisWeb, progeNFe, proGestaoISS, proGiap,
    proGinfes, proGiss, proGovBR, proGovDigital, proGoverna, proHorus, proiiBrasil, proInfisc,
    proIntertec, proIPM, proIsaneto, proISSBarueri, proISSCamacari, proISSCambe, proISSCampinas,
    proISSCuritiba, proISSDigital, proISSDSF, proISSe, proISSFortaleza, proISSGoiania, proISSIntel,
    proISSJoinville, proISSLegal, proISSLencois, proISSMap, proISSNatal, proISSNet,
    proISSPortoVelho, proISSRecife, proISSRio, proISSSalvador, proISSSaoPaulo, proISSSJP,
    proISSVitoria, proKalana, proLexsom, proLibre, proLink3, proMegaSoft, proMetropolisWeb,
    proMitra, proModernizacaoPublica, proNEAInformatica, proNFEletronica, proNFSeBrasil,
    proNotaInteligente, proPrescon, proPriMax, proProdata, proPRODAUB, proPronim, proPublica,
    proPublicSoft, proRLZ, proSam, proSaatri, proSafeWeb, proSH3, proSiam, proSiapNet, proSiappa,
    proSiapSistemas, proSiat, proSigCorp, proSigep, proSigISS, proSigISSWeb, proSilTecnologia,
    proSimple, proSimplISS, proSintese, proSisPMJP, proSistemas4R, proSmarAPD, proSmart4,
    proSoftPlan, proSpeedGov, proSSInformatica, proSudoeste, proSysISS, proSystemPro, proTcheInfo,
    proTecnos, proThema, proTinus, proTiplan, proTributus, proVersaTecnologia, proVirtual,
    proWebFisco, proWebISS, proXTRTecnologia)

// ---------------------------------------------------------------------------------------------
// Municipal enumerations whose code conversions are operations of the provider

TARVO_ENUMERADO_NFSE(TStatusRPS, srNormal, srCancelado)
TARVO_ENUMERADO_NFSE(TnfseExigibilidadeISS, exiExigivel, exiNaoIncidencia, exiIsencao,
                     exiExportacao, exiImunidade, exiSuspensaDecisaoJudicial,
                     exiSuspensaProcessoAdministrativo, exiISSFixo)
TARVO_ENUMERADO_NFSE(TnfseRegimeEspecialTributacao,
    retNenhum, retMicroempresaMunicipal, retEstimativa, retSociedadeProfissionais, retCooperativa,
    retMicroempresarioIndividual, retMicroempresarioEmpresaPP, retLucroReal, retLucroPresumido,
    retSimplesNacional, retImune, retEmpresaIndividualRELI, retEmpresaPP, retMicroEmpresario,
    retOutros, retMovimentoMensal, retISSQNAutonomos, retISSQNSociedade, retNotarioRegistrador,
    retTribFaturamentoVariavel, retFixo, retIsencao, retExigibSuspensaJudicial,
    retExigibSuspensaAdm)
TARVO_ENUMERADO_NFSE(TnfseSimNao, snSim, snNao)
TARVO_ENUMERADO_NFSE(TnfseSimNaoOpc, snoSim, snoNao, snoNenhum)
TARVO_ENUMERADO_NFSE(TnfseCondicaoPagamento, cpAVista, cpNaApresentacao, cpAPrazo, cpCartaoCredito,
                     cpCartaoDebito, cpDeposito, cpCheque, cpPIX)
TARVO_ENUMERADO_NFSE(TTipoRPS, trRPS, trNFConjugada, trCupom, trNone)
TARVO_ENUMERADO_NFSE(TSituacaoLoteRps, sLoteNaoRecibo, sLoteNaoProcessado, sLoteProcessadoErro,
                     sLoteProcessadoSucesso, sLoteProcessadoAviso, sLoteEmProcessamento,
                     sLoteValidado, sLoteImportado)
TARVO_ENUMERADO_NFSE(TDeducaoPor, dpNenhum, dpPercentual, dpValor)
TARVO_ENUMERADO_NFSE(TTipoDeducao, tdNenhum, tdMateriais, tdSubEmpreitada, tdValor, tdVeiculacao,
                     tdPercentual, tdPercMateriais, tdIntermediacao, tdEquipamento)
TARVO_ENUMERADO_NFSE(TnfseSituacaoTributaria, stRetencao, stNormal, stSubstituicao, stNenhum,
                     stRetidoForaMunicipio, stDevidoForaMunicipioNaoRetido)
TARVO_ENUMERADO_NFSE(TnfseResponsavelRetencao, rtTomador, rtPrestador, rtIntermediario, rtNenhum)
TARVO_ENUMERADO_NFSE(TTipoTributacaoRPS, ttTribnoMun, ttTribforaMun, ttTribnoMunIsento,
                     ttTribforaMunIsento, ttTribnoMunImune, ttTribforaMunImune, ttTribnoMunSuspensa,
                     ttTribforaMunSuspensa, ttExpServicos, ttSimplesNacional, ttRetidonoMun)
TARVO_ENUMERADO_NFSE(TTributacao, ttIsentaISS, ttNaoIncidencianoMunic, ttImune,
                     ttExigibilidadeSusp, ttNaoTributavel, ttTributavel, ttTributavelFixo,
                     ttTributavelSN, ttMEI)
TARVO_ENUMERADO_NFSE(TSituacaoTrib, tsTributadaNoPrestador, tsTibutadaNoTomador, tsIsenta, tsImune,
                     tsNaoTributada, tsFixo, tsOutroMunicipio)
TARVO_ENUMERADO_NFSE(TTipoPessoa, tpPFNaoIdentificada, tpPF, tpPJdoMunicipio, tpPJforaMunicipio,
                     tpPJforaPais)

// ---------------------------------------------------------------------------------------------
// States and settings of the component, the providers and the print-out; no code text

TARVO_ENUMERADO_NFSE(TStatusZUReNFSe,
    stNFSeIdle, stNFSeRecepcao, stNFSeConsultaSituacao, stNFSeConsulta, stNFSeCancelamento,
    stNFSeSubstituicao, stNFSeImprimir, stNFSeEmail, stNFSeAbrirSessao, stNFSeFecharSessao,
    stNFSeAguardaProcesso, stNFSeEnvioWebService, stNFSeGerarToken, stNFSeConsultarEvento,
    stNFSeConsultarDFe, stNFSeConsultarParam, stNFSeConsultarSeqRps, stNFSeConsultarLinkNFSe,
    stNFSEObterDANFSE)
TARVO_ENUMERADO_NFSE(TLayout, loABRASF, loProprio)
TARVO_ENUMERADO_NFSE(TtpXML, txmlRPS, txmlNFSe, txmlEspelho)
TARVO_ENUMERADO_NFSE(TFormatoArq, tfaXml, tfaJson, tfaTxt)
TARVO_ENUMERADO_NFSE(TAssinaturas, taConfigProvedor, taAssinar, taNaoAssinar)
TARVO_ENUMERADO_NFSE(TTipoDANFSE, tpPadrao, tpISSDSF, tpFiorilli)
TARVO_ENUMERADO_NFSE(TFormatoItemListaServico, filsComFormatacao, filsSemFormatacao,
                     filsComFormatacaoSemZeroEsquerda, filsSemFormatacaoSemZeroEsquerda,
                     filsNaoSeAplica)
// The operation of a provider call: it picks the service address, schema, signing namespace,
// web-service method and the names of the saved files.
TARVO_ENUMERADO_NFSE(TMetodo,
    tmRecepcionar, tmConsultarSituacao, tmConsultarLote, tmConsultarNFSePorRps, tmConsultarNFSe,
    tmConsultarNFSePorFaixa, tmConsultarNFSeServicoPrestado, tmConsultarNFSeServicoTomado,
    tmCancelarNFSe, tmGerar, tmGerarLote, tmRecepcionarSincrono, tmSubstituirNFSe, tmAbrirSessao,
    tmFecharSessao, tmTeste, tmTodos, tmGerarToken, tmEnviarEvento, tmConsultarEvento,
    tmConsultarDFe, tmConsultarParam, tmConsultarSeqRps, tmConsultarLinkNFSe,
    tmConsultarNFSePorChave, tmObterDANFSE)
TARVO_ENUMERADO_NFSE(TmodoEnvio, meAutomatico, meLoteAssincrono, meLoteSincrono, meUnitario, meTeste)
TARVO_ENUMERADO_NFSE(TFormatoDiscriminacao, fdNenhum, fdConsolidado, fdTabulado, fdJson)
TARVO_ENUMERADO_NFSE(TLayoutNFSe, lnfsProvedor, lnfsPadraoNacionalv1, lnfsPadraoNacionalv101)

// ---------------------------------------------------------------------------------------------
// National layout (DPS and the NFS-e of the national API). The element that carries each code
// is in the comment.

TARVO_ENUMERADO_NFSE(TtpEmit, tePrestador, teTomador, teIntermediario)                // tpEmit
TARVO_ENUMERADO_NFSE(TOptanteSN, osnNaoOptante, osnOptanteMEI, osnOptanteMEEPP, osnOptantePendente)  // opSimpNac
TARVO_ENUMERADO_NFSE(TRegimeApuracaoSN, raFederaisMunicipalpeloSN, raFederaisSN,
                     raFederaisMunicipalforaSN)                                        // regApTribSN
TARVO_ENUMERADO_NFSE(TcMotivo, cmDesenquadramento, cmEnquadramento, cmInclusao, cmExclusao,
                     cmRejeicao, cmOutros)                                             // cMotivo
TARVO_ENUMERADO_NFSE(TNaoNIF, tnnNaoInformado, tnnDispensado, tnnNaoExigencia)        // cNaoNIF
TARVO_ENUMERADO_NFSE(TambGer, agPrefeitura, agSistemaNacional)                        // ambGer
TARVO_ENUMERADO_NFSE(TtpEmis, tePadraoNacional, teProprio)                            // tpEmis
TARVO_ENUMERADO_NFSE(TprocEmi, peWebService, peWebFisco, peAppFisco)                  // procEmi
TARVO_ENUMERADO_NFSE(TmdPrestacao, mpDesconhecido, mpTransfronteirico, mpConsumoBrasil,
                     mpMovimentoTempPessoasFisicas, mpConsumoExterior)                 // mdPrestacao
TARVO_ENUMERADO_NFSE(TvincPrest, vpSemVinculo, vpControlada, vpControladora, vpColigada, vpMatriz,
                     vpFilial, vpOutro)                                                // vincPrest
TARVO_ENUMERADO_NFSE(TmecAFComexP, mapsDesconhecido, mapsNenhum, mapsACC, mapsACE, mapsBNDESPos,
                     mapsBNDESPre, mapsFGE, mapsPROEXEqual, mapsPROEXFinanc)           // mecAFComexP
// mecAFComexT: the code of each member is its ordinal in two digits.
TARVO_ENUMERADO_NFSE(TmecAFComexT,
    matsDesconhecido, matsNenhum, matsAdmPublica, matsAlugueis, matsArredondamento, matsComissao,
    matsDespesas, matsEventosFIFASubsidiaria, matsEventosFIFA, matsFretes, matsMaterialAeronautico,
    matsPromocaoBens, matsPromocaoTuristicos, matsPromocaoBrasilExt, matsPromocaoServicoExt,
    matsRECINE, matsRECOPA, matsPatentes, matsREICOMP, matsREIDI, matsREPENEC, matsREPES,
    matsRETAERO, matsRETID, matsRoyalties, matsServicosAvaliacao, matsZPE)
TARVO_ENUMERADO_NFSE(TMovTempBens, mtDesconhecido, mtNao, mtVincDeclImport, mtVincDeclExport)  // movTempBens
TARVO_ENUMERADO_NFSE(Tcateg, cLocacao, cSubLocacao, cArrendamento, cDireitoPassagem, cPermissao)  // categ
TARVO_ENUMERADO_NFSE(Tobjeto, oFerrovia, oRodovia, oPostes, oCabos, oDutos, oCondutos)   // objeto
TARVO_ENUMERADO_NFSE(TcategVeic, cvDesconhecido, cvAutomovel, cvCaminhao, cvAutomovelComSemiReboque,
                     cvCaminhaoComSemiReboque, cvAutomovelComReboque, cvCaminhaoComReboque,
                     cvCaminhaoTratorComSemiReboque, cvMotocicleta, cvVeiculoEspecial,
                     cvVeiculoIsento)                                                  // categVeic
TARVO_ENUMERADO_NFSE(Trodagem, trSimples, trDupla)                                    // rodagem
TARVO_ENUMERADO_NFSE(TtpDedRed, drAlimentacao, drMateriais, drProducaoExt, drReembolso,
                     drRepasseConsorciado, drRepassePlanoSaude, drServicos, drSubEmpreitada,
                     drOutrasDeducoes)                                                 // tpDedRed
TARVO_ENUMERADO_NFSE(TtribISSQN, tiOperacaoTributavel, tiImunidade, tiExportacao, tiNaoIncidencia)  // tribISSQN
TARVO_ENUMERADO_NFSE(TtpImunidade, timNenhum, timImunidade, timPatrimonio, timTemplos,
                     timPatrimonioPartidos, timLivros, timFonogramas)                  // tpImunidade
TARVO_ENUMERADO_NFSE(TtpRetISSQN, trNaoRetido, trRetidoPeloTomador, trRetidoPeloIntermediario)  // tpRetISSQN
TARVO_ENUMERADO_NFSE(TtpBM, tbIsencao, tbReducaoBCperc, tbReducaoBCvalor, tbAliquota)  // no element
TARVO_ENUMERADO_NFSE(TtpSusp, tsNenhum, tsDecisaoJudicial, tsProcessoAdm)             // tpSusp
TARVO_ENUMERADO_NFSE(TCST, cst00, cst01, cst02, cst03, cst04, cst05, cst06, cst07, cst08, cst09)  // CST
TARVO_ENUMERADO_NFSE(TtpRetPisCofins, trpcRetido, trpcNaoRetido, trpcNenhum)          // tpRetPisCofins
TARVO_ENUMERADO_NFSE(TindTotTrib, indNao, indSim)                                     // indTotTrib

// Events of an NFS-e; teNenhum has neither code nor description.
TARVO_ENUMERADO_NFSE(TtpEvento,
    teCancelamento, teCancelamentoSubstituicao, teAnaliseParaCancelamento, teCancelamentoDeferido,
    teCancelamentoIndeferido, teConfirmacaoPrestador, teConfirmacaoTomador,
    teConfirmacaoIntermediario, teConfirmacaoTacita, teRejeicaoPrestador, teRejeicaoTomador,
    teRejeicaoIntermediario, teAnulacaoRejeicao, teCancelamentoPorOficio, teBloqueioPorOficio,
    teDesbloqueioPorOficio, teNenhum)

// Tax reform (indexed form).
TARVO_ENUMERADO_NFSE(TcMotivoEmisTI, meNenhum, meImportacao, meObrigadoEmitir, meEmitidoPorRecusa,
                     meEmitidoPorRejeitar)                                             // cMotivoEmisTI
TARVO_ENUMERADO_NFSE(TfinNFSe, fnfsRegular)                                           // finNFSe
TARVO_ENUMERADO_NFSE(TindFinal, ifSim, ifNao)                                         // indFinal
TARVO_ENUMERADO_NFSE(TindDest, idTomadorAdquirenteDestinatarioIguais, idTomadorAdquirenteIguais)  // indDest
TARVO_ENUMERADO_NFSE(TtipoChaveDFe, tcNFSe, tcNFe, tcCTe, tcOutro)                    // tipoChaveDFe
TARVO_ENUMERADO_NFSE(TtpReeRepRes, trrr01, trrr02, trrr03, trrr04, trrr99)            // tpReeRepRes

// ---------------------------------------------------------------------------------------------
// Converters of the municipal layouts (lookup form unless said otherwise)

std::string StatusNFSeToStr(TStatusNFSe v);
TStatusNFSe StrToStatusNFSe(bool& ok, std::string_view s);

std::string TipoEmissaoNFSeToStr(TTipoEmissao v);
TTipoEmissao StrToTipoEmissaoNFSe(bool& ok, std::string_view s);

std::string EmpreitadaGlobalToStr(TEmpreitadaGlobal v);
TEmpreitadaGlobal StrToEmpreitadaGlobal(bool& ok, std::string_view s);

// "1.00" … "2.04"; also the version folder of the schema path.
std::string VersaoNFSeToStr(TVersaoNFSe v);
TVersaoNFSe StrToVersaoNFSe(bool& ok, std::string_view s);
// The version of that exact text; any other raises EZUReException
// "Valor string inválido para TVersaoNFSe: <text>", so a mistyped version is never taken for 1.00.
TVersaoNFSe StrToVersaoNFSe(std::string_view s);

std::string FreteToStr(TnfseFrete v);
TnfseFrete StrToFrete(bool& ok, std::string_view s);

std::string CanhotoToStr(TnfseCanhoto v);
TnfseCanhoto StrToCanhoto(bool& ok, std::string_view s);

std::string RegRecToStr(TRegRec v);
TRegRec StrToRegRec(bool& ok, std::string_view s);

std::string FrmRecToStr(TFrmRec v);
TFrmRec StrToFrmRec(bool& ok, std::string_view s);

std::string OperacaoToStr(TOperacao v);
TOperacao StrToOperacao(bool& ok, std::string_view s);

std::string UnidadeToStr(TUnidade v);
TUnidade StrToUnidade(bool& ok, std::string_view s);

std::string TpConsultaToStr(TtpConsulta v);
TtpConsulta StrToTpConsulta(bool& ok, std::string_view s);

TtpPeriodo StrToTpPeriodo(bool& ok, std::string_view s);
TtpRetorno StrToTpRetorno(bool& ok, std::string_view s);

std::string TipoLancamentoToStr(TTipoLancamento v);
TTipoLancamento StrToTipoLancamento(bool& ok, std::string_view s);

std::string ParamMunicToStr(TParamMunic v);

std::string LocalPrestacaoToStr(TLocalPrestacao v);
TLocalPrestacao StrToLocalPrestacao(bool& ok, std::string_view s);

std::string NaturezaOperacaoToStr(TnfseNaturezaOperacao v);
TnfseNaturezaOperacao StrToNaturezaOperacao(bool& ok, std::string_view s);

// Indexed form.
TLogradouroLocalPrestacaoServico StrToLogradouroLocalPrestacaoServico(std::string_view s);

// The member named "pro" + nome (letter case ignored, blanks kept); proNenhum when none is.
TnfseProvedor StrToProvedor(std::string_view nome);

// ---------------------------------------------------------------------------------------------
// Converters of the national layout and the tax reform

std::string TpEmitToStr(TtpEmit v);
TtpEmit StrToTpEmit(bool& ok, std::string_view s);

std::string OptanteSNToStr(TOptanteSN v);
TOptanteSN StrToOptanteSN(bool& ok, std::string_view s);

std::string RegimeApuracaoSNToStr(TRegimeApuracaoSN v);
TRegimeApuracaoSN StrToRegimeApuracaoSN(bool& ok, std::string_view s);

std::string CMotivoToStr(TcMotivo v);
TcMotivo StrToCMotivo(bool& ok, std::string_view s);

std::string NaoNIFToStr(TNaoNIF v);
TNaoNIF StrToNaoNIF(bool& ok, std::string_view s);

std::string AmbGerToStr(TambGer v);
TambGer StrToAmbGer(bool& ok, std::string_view s);

std::string TpEmisNFSeToStr(TtpEmis v);
TtpEmis StrToTpEmisNFSe(bool& ok, std::string_view s);

std::string ProcEmiNFSeToStr(TprocEmi v);
TprocEmi StrToProcEmiNFSe(bool& ok, std::string_view s);

std::string MdPrestacaoToStr(TmdPrestacao v);
TmdPrestacao StrToMdPrestacao(bool& ok, std::string_view s);

std::string VincPrestToStr(TvincPrest v);
TvincPrest StrToVincPrest(bool& ok, std::string_view s);

std::string MecAFComexPToStr(TmecAFComexP v);
TmecAFComexP StrToMecAFComexP(bool& ok, std::string_view s);

std::string MecAFComexTToStr(TmecAFComexT v);
TmecAFComexT StrToMecAFComexT(bool& ok, std::string_view s);

std::string MovTempBensToStr(TMovTempBens v);
TMovTempBens StrToMovTempBens(bool& ok, std::string_view s);

std::string CategToStr(Tcateg v);
Tcateg StrToCateg(bool& ok, std::string_view s);

std::string ObjetoToStr(Tobjeto v);
Tobjeto StrToObjeto(bool& ok, std::string_view s);

std::string CategVeicToStr(TcategVeic v);
TcategVeic StrToCategVeic(bool& ok, std::string_view s);

std::string RodagemToStr(Trodagem v);
Trodagem StrToRodagem(bool& ok, std::string_view s);

std::string TpDedRedToStr(TtpDedRed v);
TtpDedRed StrToTpDedRed(bool& ok, std::string_view s);

std::string TribISSQNToStr(TtribISSQN v);
TtribISSQN StrToTribISSQN(bool& ok, std::string_view s);

std::string TpImunidadeToStr(TtpImunidade v);
TtpImunidade StrToTpImunidade(bool& ok, std::string_view s);

std::string TpRetISSQNToStr(TtpRetISSQN v);
TtpRetISSQN StrToTpRetISSQN(bool& ok, std::string_view s);

std::string TpBMToStr(TtpBM v);

std::string TpSuspToStr(TtpSusp v);
TtpSusp StrToTpSusp(bool& ok, std::string_view s);

std::string CSTNFSeToStr(TCST v);
TCST StrToCSTNFSe(bool& ok, std::string_view s);

// trpcNenhum has the empty code, but a text that matches no code still gives trpcRetido.
std::string TpRetPisCofinsToStr(TtpRetPisCofins v);
TtpRetPisCofins StrToTpRetPisCofins(bool& ok, std::string_view s);

std::string IndTotTribToStr(TindTotTrib v);
TindTotTrib StrToIndTotTrib(bool& ok, std::string_view s);

// The event code ("e101101"), its description, and the reverse (unknown: teCancelamento).
std::string TpEventoNFSeToStr(TtpEvento v);
std::string TpEventoNFSeToDescricao(TtpEvento v);
TtpEvento StrToTpEventoNFSe(bool& ok, std::string_view s);

// Indexed form.
std::string CMotivoEmisTIToStr(TcMotivoEmisTI v);
TcMotivoEmisTI StrToCMotivoEmisTI(std::string_view s);
std::string FinNFSeToStr(TfinNFSe v);
TfinNFSe StrToFinNFSe(std::string_view s);
std::string IndFinalToStr(TindFinal v);
TindFinal StrToIndFinal(std::string_view s);
std::string IndDestToStr(TindDest v);
TindDest StrToIndDest(std::string_view s);
std::string TipoChaveDFeToStr(TtipoChaveDFe v);
TtipoChaveDFe StrToTipoChaveDFe(std::string_view s);
std::string TpReeRepResToStr(TtpReeRepRes v);
TtpReeRepRes StrToTpReeRepRes(std::string_view s);

}  // namespace tarvo::nfse

// The indexed tables of the foundation check their length against the member count.
namespace tarvo {
template <> constexpr std::size_t QuantidadeMembros<nfse::TVersaoNFSe>() { return nfse::QuantidadeMembrosNFSe<nfse::TVersaoNFSe>(); }
template <> constexpr std::size_t QuantidadeMembros<nfse::TLogradouroLocalPrestacaoServico>() { return nfse::QuantidadeMembrosNFSe<nfse::TLogradouroLocalPrestacaoServico>(); }
template <> constexpr std::size_t QuantidadeMembros<nfse::TcMotivoEmisTI>() { return nfse::QuantidadeMembrosNFSe<nfse::TcMotivoEmisTI>(); }
template <> constexpr std::size_t QuantidadeMembros<nfse::TfinNFSe>() { return nfse::QuantidadeMembrosNFSe<nfse::TfinNFSe>(); }
template <> constexpr std::size_t QuantidadeMembros<nfse::TindFinal>() { return nfse::QuantidadeMembrosNFSe<nfse::TindFinal>(); }
template <> constexpr std::size_t QuantidadeMembros<nfse::TindDest>() { return nfse::QuantidadeMembrosNFSe<nfse::TindDest>(); }
template <> constexpr std::size_t QuantidadeMembros<nfse::TtipoChaveDFe>() { return nfse::QuantidadeMembrosNFSe<nfse::TtipoChaveDFe>(); }
template <> constexpr std::size_t QuantidadeMembros<nfse::TtpReeRepRes>() { return nfse::QuantidadeMembrosNFSe<nfse::TtpReeRepRes>(); }
}  // namespace tarvo
